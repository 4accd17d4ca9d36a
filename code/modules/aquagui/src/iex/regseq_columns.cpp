/*
 * Holds the column records of the two regeneration grids, turns them into headers, and converts
 * between numbers and cell text. SetColumnLabels writes the labels and ends with
 * FitColumnsToLabels, which can also be called alone after the cells have changed the widths.
 * FormatQuantity and ReadQuantity both use the locale's number form, but only the first converts
 * units: whoever reads a cell must turn the number back into ISO units. ShowNotANumber reports
 * text that could not be read.
 */
#include "iex/regseq_columns.h"

#include "controls/dv_display_numbers.h"
#include "controls/dv_translate.h"

#include <aquaproject/unit_system_manager.h>
#include <aquashared/number_converter.h>

#include <wx/font.h>
#include <wx/frame.h>
#include <wx/arrstr.h>
#include <wx/grid.h>
#include <wx/statusbr.h>

#include <algorithm>

// The records in the order of their ids 0, 1, 2, 3, 5, 6, 7, 8, 4, 9: the
// flow rate in bed volumes stands beside the flow rate, although it was the
// last quantity the step got.
const std::vector<RegSeqColumnDef> RegSeqGridColumns = {
    {0, wxS("Type"), wxString()},           {1, wxS("Medium"), wxString()}, {2, wxS("Velocity"), wxS("m/h")},
    {3, wxS("Flow rate"), wxS("m3/h")},     {5, wxS("Time"), wxS("h")},     {6, wxS("Time"), wxS("min")},
    {7, wxS("Volume"), wxS("m3")},          {8, wxS("Volume"), wxS("BV")},  {4, wxS("Flow rate"), wxS("BV/h")},
    {9, wxS("Flow direction"), wxString()},
};

const std::vector<RegSeqColumnDef> RegSeqMediumsGridColumns = {
    {0, wxS("Medium"), wxString()},
    {1, wxS("Volume"), wxS("m3")},
};

namespace regseq_detail {

// The grid must already have a column for each record, since the record's id serves as the column
// index.
void SetColumnLabels(wxGrid& grid, const std::vector<RegSeqColumnDef>& columns, const std::string& unitSystem,
                     UnitPlace unitPlace) {
    bool twoLines = false;
    for (const RegSeqColumnDef& column : columns) {
        wxString text = aquagui_detail::Translate(column.label);
        if (!column.unit.empty()) {
            text += unitPlace == UnitPlace::Below ? wxS("\n") : wxS(" ");
            text += wxString::FromUTF8(UnitSystemManager::GetUnit(column.unit.utf8_string(), unitSystem, true));
            twoLines = twoLines || unitPlace == UnitPlace::Below;
        }
        grid.SetColLabelValue(column.id, text);
        grid.AutoSizeColLabelSize(column.id);
        grid.SetColMinimalWidth(column.id, grid.GetColSize(column.id));
    }
    // The header height is recalculated only if some label got a second line; otherwise it stays
    // as it was.
    if (twoLines) grid.SetColLabelSize(wxGRID_AUTOSIZE);
    FitColumnsToLabels(grid);
}

// With a padding of 20 and a widest line of 80, a column of 90 grows to 100, while one of 120
// stays at 120. Either width then becomes the minimum, so a column that was widened for its cells
// cannot be dragged narrower than that.
void FitColumnsToLabels(wxGrid& grid) {
    // The native header's margins and separator around the label text.
    const int padding = grid.FromDIP(20);
    const wxFont font = grid.GetLabelFont();
    for (int column = 0; column < grid.GetNumberCols(); ++column) {
        int widest = 0;
        // The '\0' switches off wxSplit's escape character, so a backslash in a label stays an
        // ordinary character. Each line is measured by itself because the widest one decides.
        for (const wxString& line : wxSplit(grid.GetColLabelValue(column), '\n', '\0')) {
            int width = 0;
            int height = 0;
            grid.GetTextExtent(line, &width, &height, nullptr, nullptr, &font);
            widest = std::max(widest, width);
        }
        const int needed = widest + padding;
        if (grid.GetColSize(column) < needed) grid.SetColSize(column, needed);
        grid.SetColMinimalWidth(column, grid.GetColSize(column));
    }
}

wxString FormatQuantity(double isoValue, const wxString& unit, const std::string& unitSystem) {
    const double shown = UnitSystemManager::FromISO(unit.utf8_string(), unitSystem, isoValue);
    return wxString::FromUTF8(aquagui_detail::DisplayNumberConverter(false).ToFixedString(shown, 2, true));
}

bool ReadQuantity(const wxString& text, double& value) {
    return aquagui_detail::DisplayNumberConverter(false).ToDouble(text.utf8_string(), value);
}

void ShowNotANumber(wxWindow* window, const wxString& text) {
    for (wxWindow* w = window; w != nullptr; w = w->GetParent()) {
        auto* frame = dynamic_cast<wxFrame*>(w);
        wxStatusBar* bar = frame != nullptr ? frame->GetStatusBar() : nullptr;
        // A frame without a usable status bar does not end the search; the loop climbs on to the
        // windows around it.
        if (bar == nullptr || bar->GetFieldsCount() < 1) continue;
        // The validators' words, so that every rejected number reads alike;
        // like theirs, the text is not kept for a language switch.
        bar->wxStatusBarBase::SetStatusText(aquagui_detail::Translate(wxS("Not a number")) + wxS(": ") + text, 0);
        return;
    }
}

} // namespace regseq_detail
