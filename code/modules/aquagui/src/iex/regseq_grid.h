#pragma once
// The table of the regeneration-sequence sub-panel: one row per step, ten
// fixed columns (type, medium, velocity, flow rate in m3/h and in bed
// volumes per hour, time in h and in min, volume in m3 and in bed volumes,
// flow direction).
//
// The grid keeps its own copy of the steps. An edit goes straight into that
// copy: the id of a chosen type, medium or direction, or a number converted
// from the display unit system into ISO units, and the step's `lastInput`
// becomes the code of the column. Nothing else of the row is recomputed or
// redrawn: the cell-changed event then travels on to the parent, whose
// controller stores the steps, lets the module recalculate and hands the
// result back (SetSequenceRows), which rebuilds the grid. A cell text that is
// not a number is refused before it reaches the copy: the cell keeps its old
// text and the frame's status bar says why.
//
// Which cells accept input follows each step's flags (active, removeable,
// velocityInputAllowed, timeInputAllowed). The part of a row the grid does
// not show (its reserved and kept parts) is copied unchanged. GUI thread only.
#include "iex/regseq_columns.h"

#include <aquaproject/iex_project_data.h>
#include <aquaproject/selection_choice.h>

#include <wx/grid.h>

#include <string>
#include <vector>

class DVRegSeqGrid : public wxGrid {
public:
    /// An empty grid (its ten labelled columns, no rows) showing numbers and
    /// units in `unitSystem`.
    DVRegSeqGrid(const std::vector<SelectionChoice>& typeChoices, const std::vector<SelectionChoice>& mediumChoices,
                 const std::vector<SelectionChoice>& directionChoices, const wxString& unitSystem, wxWindow* parent,
                 int id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxWANTS_CHARS);
    ~DVRegSeqGrid() override;

    /// The next rebuild uses the new list; cells and editors stay as they are.
    void SetChoicesType(const std::vector<SelectionChoice>& choices);
    void SetChoicesMedium(const std::vector<SelectionChoice>& choices);
    void SetChoicesDirection(const std::vector<SelectionChoice>& choices);
    std::vector<SelectionChoice> GetChoicesType() const { return m_typeChoices; }
    std::vector<SelectionChoice> GetChoicesMedium() const { return m_mediumChoices; }
    std::vector<SelectionChoice> GetChoicesDirection() const { return m_directionChoices; }

    /// Replaces the rows and rebuilds the grid. An edit still open in a
    /// cell is taken into the old rows first (and reported as usual).
    void SetSequenceRows(const std::vector<RegSeqStep>& rows);
    /// The rows with every edit made since the last SetSequenceRows.
    std::vector<RegSeqStep> GetSequenceRows() const { return m_rows; }
    /// The fully selected rows in the toolkit's order whose step is
    /// removeable; the scan ends at the first index beyond the rows.
    std::vector<unsigned> GetSelectedAndRemoveableRows() const;

    /// Shows numbers and column units in `unitSystem` from now on: labels
    /// and cells are made anew from the rows (edits survive, in ISO units).
    /// Also re-translates labels and choice texts after a language switch.
    void SetUnitSystem(const std::string& unitSystem);

private:
    void Rebuild();
    void FillRow(int row);
    void ApplyRowState(int row);
    void FinishOpenEdit();
    void OnCellChanging(wxGridEvent& event);
    void OnCellChanged(wxGridEvent& event);
    /// The cell's text or choice into the row.
    void StoreEdit(int row, int column);

    std::vector<RegSeqStep> m_rows;
    std::vector<SelectionChoice> m_typeChoices;
    std::vector<SelectionChoice> m_mediumChoices;
    std::vector<SelectionChoice> m_directionChoices;
    wxString m_unitSystem;
};
