#pragma once
// The feed and effluent composition grids of the feed composition panel: one
// row per compound of the composition, the concentrations in seven units
// (mg/l, mmol/l, meq/l, mg/kg, µeq/l, ppb, ppt) in columns 5 to 11, where
// the user types new values. The grids never change their rows themselves:
// an accepted edit, a removal or an import request becomes an event
// (feed_composition_events.h) for the controller, which changes the
// composition and hands the new entries back through SetComposition. An
// edit is always vetoed, so the cell keeps its old text until then.
//
// Rejected input (not a number, a negative number, a feed value that makes
// any unit of the row more than water holds) changes nothing and is explained in
// field 0 of the status bar: the one given with SetStatusBar, else the
// status bar of the grid's frame.
#include <aquashared/feed_composition.h>

#include <wx/grid.h>

#include <string>
#include <vector>

class wxStatusBar;

namespace compounds_detail {

/// Column of the feed grid's pH and of its delete icon.
inline constexpr int kPhColumn = 12;
inline constexpr int kDeleteColumn = 13;
/// Menu items of the feed grid's context menu.
inline constexpr int kImportCompoundItem = 6001;
inline constexpr int kRemoveItem = 6002;

} // namespace compounds_detail

/// A string renderer that draws a bitmap at the cell's top-left corner over
/// the cell's background (the delete icon); an invalid bitmap leaves the cell
/// text "Bitmap error".
class BitmapGridCellRenderer : public wxGridCellStringRenderer {
public:
    explicit BitmapGridCellRenderer(const wxBitmap& bitmap) : m_bitmap(bitmap) {}
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override { return new BitmapGridCellRenderer(m_bitmap); }

private:
    wxBitmap m_bitmap;
};

/// Columns 0-11 of both grids, then the compound's pH and the delete icon.
class FeedCompositionGrid : public wxGrid {
public:
    FeedCompositionGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS);

    void SetComposition(const std::vector<FeedComposition::CompoundEntry>& entries);
    /// Headers translated again; rows refilled.
    void Localize(const std::string& unitSystem);
    /// Column 12 shown, or hidden (width 0).
    void ShowPhColumn(bool show);
    /// Where rejected input is explained (not owned).
    void SetStatusBar(wxStatusBar* statusBar) { m_statusBar = statusBar; }
    /// The medium's density (g/cm3) that typed values are converted with,
    /// to check them against what water holds.
    void SetDensity(double density) { m_density = density; }

private:
    void Refill();
    void OnLeftClick(wxGridEvent& event);
    void OnRightClick(wxGridEvent& event);
    void OnCellChanging(wxGridEvent& event);
    void OnColAutoSize(wxGridSizeEvent& event);
    void OnImportCompound(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);

    std::vector<FeedComposition::CompoundEntry> m_entries;
    int m_contextRow = -1;
    int m_phColumnWidth = -1;
    wxStatusBar* m_statusBar = nullptr;
    double m_density = 0.0;
};

/// Columns 0-11 with the effluent concentrations.
class EffluentCompositionGrid : public wxGrid {
public:
    EffluentCompositionGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS);

    bool Enable(bool enable = true) override { return wxWindow::Enable(enable); }
    void SetComposition(const std::vector<FeedComposition::CompoundEntry>& entries);
    void Localize(const std::string& unitSystem);
    void SetStatusBar(wxStatusBar* statusBar) { m_statusBar = statusBar; }

private:
    void Refill();
    void OnCellChanging(wxGridEvent& event);

    std::vector<FeedComposition::CompoundEntry> m_entries;
    wxStatusBar* m_statusBar = nullptr;
};
