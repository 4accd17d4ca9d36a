#pragma once
// What the two regeneration grids share: their column records and column
// labels, and how a quantity held in ISO units is shown.
#include <wx/string.h>

#include <string>
#include <vector>

class wxGrid;
class wxWindow;

/// One column of a regeneration grid: its position in the grid, its label
/// as written in the source language and the ISO unit key of its numbers
/// (empty for a column without a unit).
struct RegSeqColumnDef {
    int id;
    wxString label;
    wxString unit;
};

/// The sequence grid's ten columns, built once when the library is loaded.
/// The records are not in position order: place a column by its id.
extern const std::vector<RegSeqColumnDef> RegSeqGridColumns;
/// The mediums grid's two columns.
extern const std::vector<RegSeqColumnDef> RegSeqMediumsGridColumns;

namespace regseq_detail {

/// Where a column label puts its unit.
enum class UnitPlace {
    Beside, ///< "Volume [m³]"
    /// "Volume" over "[m³]": a header half as wide, so that many columns fit
    /// side by side.
    Below,
};

/// Each column's label: the translated label, followed by the unit of
/// `unitSystem` in brackets when the column has a unit (after a blank, or on
/// a second line); the column is widened to its label, and that width
/// becomes its minimal width. Labels with a second line make the header two
/// lines high.
void SetColumnLabels(wxGrid& grid, const std::vector<RegSeqColumnDef>& columns, const std::string& unitSystem,
                     UnitPlace unitPlace = UnitPlace::Beside);

/// An ISO value in `unitSystem` with two decimals, the locale's decimal
/// point, no grouping, and trailing zeros (then a bare decimal point)
/// removed: 2.50 shows as "2.5", 3.00 as "3".
wxString FormatQuantity(double isoValue, const wxString& unit, const std::string& unitSystem);

/// Widens every column that is narrower than its label (its widest line) as
/// the native column header draws it (the toolkit's own fitting leaves out
/// the header's padding), and makes that width its minimum; after any
/// fitting to the cells.
void FitColumnsToLabels(wxGrid& grid);

/// Reads a whole cell text as a number of the locale (its decimal point,
/// grouping allowed); false for any other text.
bool ReadQuantity(const wxString& text, double& value);

/// Status-bar field 0 of the first frame above `window` that has a status
/// bar says that `text` is not a number; nothing when there is none.
void ShowNotANumber(wxWindow* window, const wxString& text);

} // namespace regseq_detail
