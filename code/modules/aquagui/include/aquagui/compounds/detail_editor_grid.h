#pragma once
// The table of the detail editor (detail_editor.h): rows in the map's key
// order, labelled with the translated name and the unit of the unit system.
// "double" details show 2 decimals (trailing zeros removed) and are edited
// with a float editor; "string" details as text; filling stops at a detail
// of any other type (later rows stay blank and take no edits).
#include <aquagui/aquagui_export.h>

#include <wx/grid.h>

#include <map>

class DetailData;

class AQUAGUI_EXPORT DetailEditorGrid : public wxGrid {
public:
    /// `details` must outlive the grid.
    DetailEditorGrid(std::map<wxString, DetailData>& details, const wxString& unitSystem, wxWindow* parent, int id,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxWANTS_CHARS);

    /// Row labels, cell texts and editors from the details.
    void FillCells();
    wxString GetRowLabel(const wxString& name, const DetailData& detail) const;
    /// The cell text of a "double" detail.
    wxString FormatValue(const DetailData& detail) const;
    /// The detail shown in `row`; null for a row without one.
    DetailData* GetRowDetail(int row) const;

private:
    void OnCellChanged(wxGridEvent& event);

    std::map<wxString, DetailData>* m_details;
    wxString m_unitSystem;
    std::map<int, DetailData*> m_rowDetails;
};
