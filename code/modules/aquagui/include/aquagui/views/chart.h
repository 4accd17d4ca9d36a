#pragma once
// A small chart layer of our own: pictures that can be built pixel by pixel
// (logos), a line chart over two numeric axes drawn with the toolkit's
// graphics context into an image, the control that shows such a chart, and
// the export of a picture to an image file. GUI thread only: drawing uses
// the toolkit's fonts.
#include <aquagui/aquagui_export.h>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>
#include <wx/window.h>

#include <cstdint>
#include <utility>
#include <vector>

class wxGraphicsContext;
class wxPaintEvent;

namespace chart {

/// A colour as 0xTTRRGGBB: red, green and blue, and in the top byte the
/// transparency (0 opaque, 0xFF invisible).
using Colour = std::uint32_t;

/// How DrawArea::Resize computes the new pixels.
enum class ResizeFilter : int {
    Nearest = 0, ///< the nearest pixel
    Linear = 1,  ///< interpolated between the neighbouring pixels
};

/// A picture with transparency, set pixel by pixel. Empty (0 x 0) at first.
class AQUAGUI_EXPORT DrawArea {
public:
    /// Makes the area `width` x `height` (negative counts as 0), every pixel
    /// `background`.
    void SetSize(int width, int height, Colour background = 0xFFFFFF);
    int GetWidth() const;
    int GetHeight() const;
    /// A pixel outside the area is ignored.
    void SetPixel(int x, int y, Colour colour);
    /// Fully transparent black outside the area.
    Colour GetPixel(int x, int y) const;
    /// Scales the picture to `width` x `height` and then softens it with a
    /// box blur of radius `blur` (rounded; 0 or less: none). Nothing for an
    /// empty area or a size below 1.
    void Resize(int width, int height, ResizeFilter filter, double blur);
    /// The picture with an alpha channel (opaque 255); invalid while empty.
    const wxImage& GetImage() const { return m_image; }

private:
    wxImage m_image;
};

/// How a text is drawn.
struct TextStyle {
    wxString face; ///< font face; empty: the toolkit's sans-serif face
    int pointSize = 9;
    bool bold = false;
    bool italic = false;
    Colour colour = 0x000000;
};

/// One curve: its legend name, colour and points (x, y) in drawing order.
struct Series {
    wxString name;
    Colour colour = 0x000000;
    std::vector<std::pair<double, double>> points;
};

/// Where a logo sits in the chart's header band.
enum class Corner : int { TopLeft, TopRight };

/// A line chart: a title, a header band with optional logos, a plot area
/// with a grid at the axis ticks, curves clipped to the plot area, a legend
/// of the curves' names in its upper left corner, and axis titles (which
/// carry the units, such as "Flow velocity [m/h]"). The abscissa spans the
/// range it is given; the ordinate runs from 0 (or a round value below the
/// lowest point) to a round value at or above the highest point. A chart
/// whose curves have no point shows its no-data text in the plot area.
/// Numbers on the axes use the display locale's decimal separator; from
/// 1e9 up, or with more than 6 decimals, they are written as d.de+XX with
/// the digits that tell the ticks apart. A tick label that would overlap
/// the one before it is left out. Any finite data and range is scaled.
class AQUAGUI_EXPORT LineChart {
public:
    /// The picture's size in pixels (at least 100 x 100).
    LineChart(int width, int height);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    void SetTitle(const wxString& title) { m_title = title; }
    /// The abscissa: its title and range. A range that is empty, not finite
    /// or whose span is no finite number (-1e308 to 1e308) is drawn from 0
    /// to 1.
    void SetXAxis(const wxString& title, double minimum, double maximum);
    void SetYAxisTitle(const wxString& title) { m_yTitle = title; }
    /// Points that are not finite are left out of the curve.
    void AddSeries(Series series);
    const std::vector<Series>& GetSeries() const { return m_series; }
    void SetNoDataText(const wxString& text, const TextStyle& style);
    /// The colour of the grid lines (light grey unless set).
    void SetGridColour(Colour colour) { m_gridColour = colour; }
    /// Draws a copy of `logo` in the header band, scaled to `height` pixels
    /// (keeping its proportions); an empty logo is left out.
    void AddLogo(const DrawArea& logo, Corner corner, int height);

    /// The chart as an opaque picture of its size.
    wxImage Render() const;
    /// Writes the picture to `path`, in the type its extension names
    /// (SaveChartImage). False when it could not be written.
    bool MakeChart(const wxString& path) const;

private:
    struct Logo {
        wxImage image;
        Corner corner;
        int height;
    };
    struct Layout;

    bool HasData() const;
    Layout ComputeLayout(wxGraphicsContext& gc) const;
    void DrawHeader(wxGraphicsContext& gc, const Layout& layout) const;
    void DrawAxes(wxGraphicsContext& gc, const Layout& layout) const;
    void DrawCurves(wxGraphicsContext& gc, const Layout& layout) const;
    void DrawLegend(wxGraphicsContext& gc, const Layout& layout) const;
    void DrawNoData(wxGraphicsContext& gc, const Layout& layout) const;

    int m_width;
    int m_height;
    wxString m_title;
    wxString m_xTitle;
    wxString m_yTitle;
    double m_xMinimum = 0.0;
    double m_xMaximum = 1.0;
    std::vector<Series> m_series;
    wxString m_noDataText;
    TextStyle m_noDataStyle;
    Colour m_gridColour = 0xCCCCCC;
    std::vector<Logo> m_logos;
};

/// The picture file type of a path's extension (case-insensitive): "png",
/// "jpg" or "jpeg", "bmp", "gif"; wxBITMAP_TYPE_INVALID for any other.
AQUAGUI_EXPORT wxBitmapType ChartImageType(const wxString& path);

/// Writes `image` to `path` in the type its extension names, as one step
/// (aquadata::FileReplacement): the file is either the complete new picture
/// or as it was before. A GIF gets the colours of a fixed palette of 216
/// (a GIF holds at most 256). False for another extension, an invalid image
/// or a failed write.
AQUAGUI_EXPORT bool SaveChartImage(const wxImage& image, const wxString& path);

/// The control that shows a chart: the chart's picture at the top, centred
/// across the control's width, on white. The chart is not owned; it must
/// stay alive while it is shown or be replaced first.
class AQUAGUI_EXPORT ChartView : public wxWindow {
public:
    ChartView(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxS("chartView"));

    /// Shows `chart` (null: nothing); the control asks for the chart's size.
    void SetChart(const LineChart* chart);
    const LineChart* GetChart() const { return m_chart; }
    /// What the control shows: the chart's picture, invalid without a chart.
    const wxImage& GetPicture() const { return m_picture; }

    /// The size the control asks for without a chart.
    static constexpr int kDefaultWidth = 720;
    static constexpr int kDefaultHeight = 420;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);

    const LineChart* m_chart = nullptr;
    wxImage m_picture;
    wxBitmap m_bitmap;
};

} // namespace chart
