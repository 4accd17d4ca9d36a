#pragma once
// The grid of the what-if dialog and its table, which also keeps the undo
// history of the searches. Not exported: only the dialog builds them.
#include <aquagui/views/what_if_loader.h>

#include <aquaproject/display_conversion.h>
#include <aquaproject/undo_redo.h>

#include <wx/grid.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

/// Six columns: name, found value, unit (varied detail); name, entered
/// value, unit (target detail). Values in the display unit system.
class WifTable : public wxGridTableBase {
public:
    enum Column : int { kFoundName, kFoundValue, kFoundUnit, kTargetName, kTargetValue, kTargetUnit, kColumns };
    /// The type name under which a value cell hands out its detail.
    static constexpr const char* kDetailType = "DetailData";

    /// The pass-through units are copied.
    WifTable(WifRows rows, std::string unitSystem, PassThroughUnits passThroughUnits);
    ~WifTable() override;

    int GetNumberRows() override;
    int GetNumberCols() override;
    /// Labels; values and units of the details ("" without a detail).
    wxString GetValue(int row, int col) override;
    /// Only the two name columns take a text.
    void SetValue(int row, int col, const wxString& value) override;
    /// The value columns: the detail's type ("double", "long", "bool") or
    /// "string"; the others "string".
    wxString GetTypeName(int row, int col) override;
    /// The value columns give a number for a double detail, and their
    /// detail; the others text.
    bool CanGetValueAs(int row, int col, const wxString& typeName) override;
    /// A number in the entered-value column, text elsewhere.
    bool CanSetValueAs(int row, int col, const wxString& typeName) override;
    long GetValueAsLong(int row, int col) override;
    bool GetValueAsBool(int row, int col) override;
    /// The double detail's value in the display unit system; 0 otherwise.
    double GetValueAsDouble(int row, int col) override;
    /// Stores a value entered in the display unit system into the target
    /// detail in ISO units (pass-through units as entered).
    void SetValueAsDouble(int row, int col, double value) override;
    /// The DetailData* of a value column for kDetailType; null otherwise.
    void* GetValueAsCustom(int row, int col, const wxString& typeName) override;
    wxString GetColLabelValue(int col) override;

    /// Remembers the detail's current state for Undo.
    void PushToUndoStack(DetailData* detail);
    void Undo() { m_history.Undo(); }
    void Redo() { m_history.Redo(); }
    bool UndoPossible() const { return m_history.UndoPossible(); }
    bool RedoPossible() const { return m_history.RedoPossible(); }
    /// Undo while possible.
    void UndoAll();

private:
    /// The point of a value column (1: varied, 4: target), else null.
    const WifDataPoint* ValuePoint(int row, int col) const;
    static bool IsDouble(const DetailData* detail);

    WifRows m_rows;
    UndoRedoDetailStack m_history;
    std::string m_unitSystem;
    std::optional<std::vector<wxString>> m_passThroughUnits;
    DisplayFromDetail m_display;
    SetDetailFromDisplay m_writer;
    // Translated once per table: a language change does not rename them.
    std::array<wxString, kColumns> m_labels;
};

class WWhatIfGrid : public wxGrid {
public:
    /// Without row labels; an entry in a value column must be a number
    /// above 0.
    WWhatIfGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS, const wxString& name = wxGridNameStr);
    ~WWhatIfGrid() override;

    /// Every column read-only but the entered value; both value columns
    /// show three decimals, the entered values on the input colour, which
    /// no row colour covers.
    void SetUpColumns();
    /// The detail of a value column, or null.
    DetailData* GetDetail(int row, int col) const;
    DetailData* GetDetailToAdjust(int row) const { return GetDetail(row, WifTable::kFoundValue); }
    DetailData* GetFixedDetail(int row) const { return GetDetail(row, WifTable::kTargetValue); }
    /// The row's background (a cell colour of its own outranks it).
    void SetRowColour(int row, const wxColour& colour);
    WifTable* GetWifTable() const;

private:
    void OnCellChanging(wxGridEvent& event);
};
