#include "feed_composition_grids.h"

#include "../controls/dv_display_numbers.h"
#include "../controls/dv_translate.h"
#include "concentration_text.h"
#include "feed_composition_events.h"

#include <aquagui/controls/image_loader.h>
#include <aquashared/number_converter.h>

#include <wx/dc.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

wxDEFINE_EVENT(FeedCompositionChangedEvent, wxGridEvent);
wxDEFINE_EVENT(EffluentCompositionChangedEvent, wxGridEvent);
wxDEFINE_EVENT(RemoveEntryEvent, wxCommandEvent);
wxDEFINE_EVENT(ImportCompoundEvent, wxCommandEvent);

using namespace compounds_detail;

namespace {

// Untranslated headers by column; the effluent grid has the first twelve.
const std::array<const wxChar*, 14> kHeaders = {
    wxS("Name"),  wxS("Formula"), wxS("Acid/Base"), wxS("Ionic charge"), wxS("Valency"), wxS("mg/l"), wxS("mmol/l"),
    wxS("meq/l"), wxS("mg/kg"),   wxS("µeq/l"),     wxS("ppb"),          wxS("ppt"),     wxS("pH"),   wxS("")};
constexpr int kEffluentColumns = 12;
constexpr int kFeedColumns = 14;
constexpr int kFirstUnitColumn = 5;
constexpr int kLastUnitColumn = 11;

// The decimals a unit column shows: ppt, the smallest unit, one more.
int DecimalsOf(int column) { return column == kLastUnitColumn ? 5 : 4; }

const wxColour& InputColour() {
    static const wxColour colour(255, 248, 208);
    return colour;
}

wxString Fixed(const NumberConverter& converter, double value, int decimals) {
    return wxString::FromUTF8(converter.ToFixedString(value, decimals, true));
}

// The width the column's label needs (the native header's margins included).
int LabelWidth(wxGrid& grid, int column) {
    const int padding = grid.FromDIP(20);
    const wxFont font = grid.GetLabelFont();
    int width = 0;
    int height = 0;
    grid.GetTextExtent(grid.GetColLabelValue(column), &width, &height, nullptr, nullptr, &font);
    return width + padding;
}

// Every header readable in full: a column is at least as wide as its label.
// A hidden column (the pH while it is adjusted) stays hidden.
void FitColumnsToLabels(wxGrid& grid) {
    for (int column = 0; column < grid.GetNumberCols(); ++column) {
        if (grid.GetColSize(column) == 0) continue;
        const int width = LabelWidth(grid, column);
        if (grid.GetColSize(column) < width) grid.SetColSize(column, width);
        grid.SetColMinimalWidth(column, grid.GetColSize(column));
    }
}

// The width that shows every value of the column in full, never less than
// its label needs. The numbers are as long as the values make them (a feed
// in ppt has twelve digits), and a cut number would read as another.
int ValuesWidth(wxGrid& grid, int column) {
    const wxFont font = grid.GetDefaultCellFont();
    // The cell renderer's margins around the text, and some air.
    const int padding = grid.FromDIP(12);
    int widest = LabelWidth(grid, column);
    for (int row = 0; row < grid.GetNumberRows(); ++row) {
        int width = 0;
        int height = 0;
        grid.GetTextExtent(grid.GetCellValue(row, column), &width, &height, nullptr, nullptr, &font);
        widest = std::max(widest, width + padding);
    }
    return widest;
}

// Builds the empty grid: columns, headers, native header, alignment, and
// the column attributes that every row shares (read-only text columns,
// editable unit columns in the input colour).
void Build(wxGrid& grid, int columns) {
    grid.Freeze();
    grid.CreateGrid(0, 0, wxGrid::wxGridSelectCells);
    grid.SetRowLabelSize(0);
    grid.AppendCols(columns);
    for (int column = 0; column < columns; ++column) {
        grid.SetColLabelValue(column, aquagui_detail::Translate(kHeaders[column]));
        auto* attr = new wxGridCellAttr;
        if (column >= kFirstUnitColumn && column <= kLastUnitColumn)
            attr->SetBackgroundColour(InputColour());
        else
            attr->SetReadOnly(true);
        grid.SetColAttr(column, attr);
    }
    grid.Thaw();
    grid.UseNativeColHeader(true);
    grid.SetDefaultCellAlignment(wxALIGN_CENTRE, wxALIGN_BOTTOM);
    FitColumnsToLabels(grid);
}

void Relabel(wxGrid& grid) {
    for (int column = 0; column < grid.GetNumberCols(); ++column)
        grid.SetColLabelValue(column, aquagui_detail::Translate(kHeaders[column]));
    FitColumnsToLabels(grid);
}

// The rows of `entries` with the values of one side (feed or effluent).
void FillRows(wxGrid& grid, const std::vector<FeedComposition::CompoundEntry>& entries, bool feedSide) {
    if (grid.GetNumberRows() > 0) grid.DeleteRows(0, grid.GetNumberRows());
    if (!entries.empty()) grid.InsertRows(0, static_cast<int>(entries.size()));
    const NumberConverter& converter = aquagui_detail::DisplayNumberConverter(false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FeedComposition::CompoundEntry& entry = entries[i];
        const Compound& compound = entry.compound;
        const int row = static_cast<int>(i);
        grid.SetCellValue(row, 0, aquagui_detail::Translate(wxString::FromUTF8(compound.GetName())));
        grid.SetCellValue(row, 1, wxString::FromUTF8(compound.GetFormula()));
        grid.SetCellValue(row, 2, aquagui_detail::Translate(wxString::FromUTF8(compound.GetAcidBaseString())));
        grid.SetCellValue(row, 3, aquagui_detail::Translate(wxString::FromUTF8(compound.GetIonicChargeString())));
        grid.SetCellValue(row, 4, wxString::Format("%u", static_cast<unsigned>(compound.GetValency())));
        const FeedComposition::Values& values = feedSide ? entry.feed : entry.effluent;
        for (int column = kFirstUnitColumn; column <= kLastUnitColumn; ++column) {
            grid.SetCellValue(row, column, Fixed(converter, values[column - kFirstUnitColumn], DecimalsOf(column)));
        }
    }
    // The text columns as wide as their longest text (the name column never
    // narrower again).
    for (int column = 0; column < 4 && column < grid.GetNumberCols(); ++column)
        grid.AutoSizeColumn(column, column == 0);
    for (int column = 4; column <= kLastUnitColumn; ++column) grid.SetColSize(column, ValuesWidth(grid, column));
}

wxStatusBar* StatusBarOf(wxWindow* window, wxStatusBar* given) {
    if (given != nullptr) return given;
    auto* frame = wxDynamicCast(wxGetTopLevelParent(window), wxFrame);
    return frame != nullptr ? frame->GetStatusBar() : nullptr;
}

void ShowReason(wxWindow* grid, wxStatusBar* given, const wxString& reason) {
    wxStatusBar* bar = StatusBarOf(grid, given);
    if (bar != nullptr && bar->GetFieldsCount() > 0) bar->wxStatusBarBase::SetStatusText(reason, 0);
}

// The greatest feed value the column takes, in the column's own format,
// rounded down where rounding up would leave the bound: typed back, it is
// taken.
wxString MaximumText(const FeedComposition::CompoundEntry& entry, FeedComposition::Unit unit, double density,
                     double maximum, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double shown = std::round(maximum * scale) / scale;
    if (shown > maximum && !ConcentrationWithinLimits(entry, entry.feed, unit, shown, density))
        shown = std::max(0.0, std::floor(maximum * scale) / scale);
    return Fixed(aquagui_detail::DisplayNumberConverter(false), shown, decimals);
}

// The concentration typed, when the text is a number of 0 or more; otherwise
// the reason is shown in the status bar.
std::optional<double> TypedConcentration(wxWindow* grid, wxStatusBar* given, const wxString& text) {
    double value = 0.0;
    if (!ParseConcentration(text, value)) {
        // The validators' words, so that every rejected number reads alike.
        ShowReason(grid, given, aquagui_detail::Translate(wxS("Not a number")) + wxS(": ") + text);
        return std::nullopt;
    }
    if (value < 0.0) {
        ShowReason(grid, given, wxS("Min: 0"));
        return std::nullopt;
    }
    return value;
}

// Whether a feed concentration typed into `row`, `column` keeps every unit
// of the row within what water holds; otherwise the greatest value the cell
// takes is shown in the status bar. (The effluent needs no such check: it is
// held within the feed.)
bool FeedWithinWhatWaterHolds(wxWindow* grid, wxStatusBar* given, double value,
                              const std::vector<FeedComposition::CompoundEntry>& entries, int row, int column,
                              double density) {
    // A cell without an entry or a unit is left to the controller, which
    // changes no concentration for it.
    const bool unitCell = column >= kFirstUnitColumn && column <= kLastUnitColumn;
    if (!unitCell || row < 0 || static_cast<std::size_t>(row) >= entries.size()) return true;
    const FeedComposition::CompoundEntry& entry = entries[static_cast<std::size_t>(row)];
    const auto unit = static_cast<FeedComposition::Unit>(column - kFirstUnitColumn);
    double maximum = 0.0;
    if (ConcentrationWithinLimits(entry, entry.feed, unit, value, density, &maximum)) return true;
    ShowReason(grid, given, wxS("Max: ") + MaximumText(entry, unit, density, maximum, DecimalsOf(column)));
    return false;
}

void PostChanged(wxGrid* grid, wxEventType type, int row, int column, const wxString& text) {
    wxGridEvent changed(grid->GetId(), type, grid, row, column, -1, -1, true);
    changed.SetString(text);
    wxPostEvent(grid, changed);
}

void PostRow(wxGrid* grid, wxEventType type, int row) {
    wxCommandEvent event(type, grid->GetId());
    event.SetEventObject(grid);
    event.SetInt(row);
    wxPostEvent(grid, event);
}

bool ConfirmRemoval() {
    return wxMessageBox(aquagui_detail::Translate(wxS("Do you really want to remove this entry?")),
                        aquagui_detail::Translate(wxS("Remove entry")), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION,
                        nullptr) == wxYES;
}

} // namespace

// ---- BitmapGridCellRenderer ---------------------------------------------------------

void BitmapGridCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                                  bool isSelected) {
    // Background and selection colours only: the cell's text is not drawn.
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    if (m_bitmap.IsOk())
        dc.DrawBitmap(m_bitmap, rect.GetTopLeft(), false);
    else if (grid.GetCellValue(row, col) != wxS("Bitmap error"))
        grid.SetCellValue(row, col, wxS("Bitmap error"));
}

// ---- FeedCompositionGrid ------------------------------------------------------------

FeedCompositionGrid::FeedCompositionGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style)
    : wxGrid(parent, id, pos, size, style) {
    Build(*this, kFeedColumns);
    DisableColResize(kDeleteColumn);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &FeedCompositionGrid::OnLeftClick, this);
    Bind(wxEVT_GRID_COL_AUTO_SIZE, &FeedCompositionGrid::OnColAutoSize, this);
    Bind(wxEVT_GRID_CELL_CHANGING, &FeedCompositionGrid::OnCellChanging, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &FeedCompositionGrid::OnRightClick, this);
    Bind(wxEVT_MENU, &FeedCompositionGrid::OnImportCompound, this, kImportCompoundItem);
    Bind(wxEVT_MENU, &FeedCompositionGrid::OnRemove, this, kRemoveItem);
}

void FeedCompositionGrid::SetComposition(const std::vector<FeedComposition::CompoundEntry>& entries) {
    if (&entries != &m_entries) m_entries = entries;
    Refill();
}

void FeedCompositionGrid::Localize(const std::string&) {
    ClearGrid();
    Relabel(*this);
    Refill();
}

void FeedCompositionGrid::ShowPhColumn(bool show) {
    if (show) {
        if (GetColSize(kPhColumn) == 0)
            SetColSize(kPhColumn, m_phColumnWidth > 0 ? m_phColumnWidth : GetDefaultColSize());
    } else if (GetColSize(kPhColumn) > 0) {
        m_phColumnWidth = GetColSize(kPhColumn);
        SetColSize(kPhColumn, 0);
    }
}

void FeedCompositionGrid::Refill() {
    wxWindowUpdateLocker freeze(this);
    FillRows(*this, m_entries, true);
    const NumberConverter& converter = aquagui_detail::DisplayNumberConverter(false);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        SetCellValue(static_cast<int>(i), kPhColumn, Fixed(converter, m_entries[i].ph, 2));
    // A hidden pH column comes back as wide as its values then need.
    if (GetColSize(kPhColumn) > 0)
        SetColSize(kPhColumn, ValuesWidth(*this, kPhColumn));
    else
        m_phColumnWidth = ValuesWidth(*this, kPhColumn);
    // One load per refill: the archive is opened anew on every load.
    const wxBitmap icon = ImageLoader::LoadBitmapResource(wxS("/icons/i16/delete.png"));
    auto* attr = new wxGridCellAttr;
    attr->SetReadOnly(true);
    attr->SetRenderer(new BitmapGridCellRenderer(icon));
    SetColAttr(kDeleteColumn, attr);
    const int iconWidth = icon.IsOk() ? icon.GetWidth() : 16;
    SetColSize(kDeleteColumn, std::max(iconWidth + FromDIP(8), FromDIP(24)));
}

void FeedCompositionGrid::OnLeftClick(wxGridEvent& event) {
    if (event.GetCol() != kDeleteColumn) {
        event.Skip();
        return;
    }
    const int row = event.GetRow();
    if (!ConfirmRemoval()) return;
    PostRow(this, RemoveEntryEvent, row);
    PostChanged(this, FeedCompositionChangedEvent, row, kDeleteColumn, wxString());
}

void FeedCompositionGrid::OnRightClick(wxGridEvent& event) {
    m_contextRow = event.GetRow();
    const wxArrayInt selected = GetSelectedRows();
    if (selected.Index(m_contextRow) == wxNOT_FOUND) {
        ClearSelection();
        SelectRow(m_contextRow);
    }
    wxMenu menu;
    menu.Append(kImportCompoundItem, aquagui_detail::Translate(wxS("Import compound")));
    menu.Append(kRemoveItem, aquagui_detail::Translate(wxS("Remove")));
    PopupMenu(&menu, event.GetPosition());
}

void FeedCompositionGrid::OnCellChanging(wxGridEvent& event) {
    const wxString text = event.GetString();
    const std::optional<double> value = TypedConcentration(this, m_statusBar, text);
    if (value && FeedWithinWhatWaterHolds(this, m_statusBar, *value, m_entries, event.GetRow(), event.GetCol(), m_density))
        PostChanged(this, FeedCompositionChangedEvent, event.GetRow(), event.GetCol(), text);
    // The cell keeps its text until the controller has changed the model.
    event.Veto();
}

void FeedCompositionGrid::OnColAutoSize(wxGridSizeEvent& event) { AutoSizeColumn(event.GetRowOrCol(), true); }

void FeedCompositionGrid::OnImportCompound(wxCommandEvent&) {
    if (m_contextRow >= 0) PostRow(this, ImportCompoundEvent, m_contextRow);
}

void FeedCompositionGrid::OnRemove(wxCommandEvent&) {
    if (m_contextRow < 0) return;
    // Every selected row goes, the clicked one included, highest first so
    // that the rows still to remove keep their positions.
    std::vector<int> rows{m_contextRow};
    for (int row : GetSelectedRows())
        if (row >= 0 && row < GetNumberRows()) rows.push_back(row);
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (!ConfirmRemoval()) return;
    for (int row : rows) PostRow(this, RemoveEntryEvent, row);
    // Saved like a removal through the icon.
    PostChanged(this, FeedCompositionChangedEvent, m_contextRow, kDeleteColumn, wxString());
}

// ---- EffluentCompositionGrid --------------------------------------------------------

EffluentCompositionGrid::EffluentCompositionGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                 const wxSize& size, long style)
    : wxGrid(parent, id, pos, size, style) {
    Build(*this, kEffluentColumns);
    Bind(wxEVT_GRID_CELL_CHANGING, &EffluentCompositionGrid::OnCellChanging, this);
}

void EffluentCompositionGrid::SetComposition(const std::vector<FeedComposition::CompoundEntry>& entries) {
    if (&entries != &m_entries) m_entries = entries;
    Refill();
}

void EffluentCompositionGrid::Localize(const std::string&) {
    ClearGrid();
    Relabel(*this);
    Refill();
}

void EffluentCompositionGrid::Refill() {
    wxWindowUpdateLocker freeze(this);
    FillRows(*this, m_entries, false);
}

void EffluentCompositionGrid::OnCellChanging(wxGridEvent& event) {
    const wxString text = event.GetString();
    if (TypedConcentration(this, m_statusBar, text))
        PostChanged(this, EffluentCompositionChangedEvent, event.GetRow(), event.GetCol(), text);
    event.Veto();
}
