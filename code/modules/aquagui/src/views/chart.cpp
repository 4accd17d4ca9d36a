#include <aquagui/views/chart.h>

#include <aquadata/file_replacement.h>
#include <aquashared/number_converter.h>

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/imaggif.h>
#include <wx/palette.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "../controls/dv_display_numbers.h"
#include "../string_output.h"

namespace chart {

namespace {

constexpr int kMinimumSize = 100;
constexpr double kPad = 10.0;
constexpr double kTickLength = 5.0;
constexpr double kGap = 4.0;
// Ticks the automatic axes aim at; the round steps give 4 to 10.
constexpr int kTargetTicks = 6;

wxColour ToWx(Colour c) {
    return wxColour(static_cast<unsigned char>((c >> 16) & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
                    static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>(255 - ((c >> 24) & 0xFF)));
}

wxFont MakeFont(const TextStyle& style) {
    wxFontInfo info(style.pointSize);
    if (style.face.empty())
        info.Family(wxFONTFAMILY_SWISS);
    else
        info.FaceName(style.face);
    info.Bold(style.bold).Italic(style.italic);
    return wxFont(info);
}

const TextStyle kTitleStyle{wxString(), 12, true, false, 0x000000};
const TextStyle kAxisTitleStyle{wxString(), 10, true, false, 0x000000};
const TextStyle kLabelStyle{wxString(), 9, false, false, 0x000000};
const TextStyle kLegendStyle{wxString(), 9, false, false, 0x000000};

wxSize Extent(wxGraphicsContext& gc, const wxString& text, const TextStyle& style) {
    if (text.empty()) return {0, 0};
    gc.SetFont(MakeFont(style), ToWx(style.colour));
    double w = 0.0;
    double h = 0.0;
    gc.GetTextExtent(text, &w, &h);
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
}

void DrawTextAt(wxGraphicsContext& gc, const wxString& text, const TextStyle& style, double x, double y,
                double angle = 0.0) {
    if (text.empty()) return;
    gc.SetFont(MakeFont(style), ToWx(style.colour));
    gc.DrawText(text, x, y, angle);
}

// Pixels beyond this distance from the plot are never seen; the graphics
// context's own coordinates end a few million pixels out.
constexpr double kFarOutside = 1e6;

// Labels in fixed notation while they stay short: up to this many decimals
// and below this size. Beyond, a fixed label would run to hundreds of
// digits, most of them the noise of the binary number (1e308 is
// "1000000000000000010979..."), and crowd the plot out of the picture.
constexpr int kMostFixedDecimals = 6;
constexpr double kLargestFixed = 1e9;

// One axis: its range, the distance of its ticks and how their labels are
// written. Every number is finite, the step above 0.
struct Axis {
    double minimum = 0.0;
    double maximum = 1.0;
    double step = 0.2;
    // The power of ten of the step's last digit (-1 for 0.2, -2 for 0.25).
    int stepDigit = -1;
    int decimals = 1;
    bool scientific = false;

    // To be called once the range is set.
    void ChooseNotation() {
        const double largest = std::max(std::abs(minimum), std::abs(maximum));
        scientific = decimals > kMostFixedDecimals || largest >= kLargestFixed;
    }

    std::vector<double> Ticks() const {
        std::vector<double> ticks;
        const double first = std::ceil(minimum / step - 1e-9) * step;
        for (int i = 0;; ++i) {
            double t = first + i * step;
            // Near the largest numbers i * step alone may overflow.
            if (!std::isfinite(t)) t = 2 * (first / 2 + i * (step / 2));
            // Past the largest number the end is infinite: no tick is.
            if (!std::isfinite(t) || !(t <= maximum + step * 1e-9) || i > 100) break;
            // Rounding leaves -0 or 1e-17 where zero is meant.
            ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
        }
        return ticks;
    }
    // Where `value` lies between minimum (0) and maximum (1). The span of
    // two finite numbers may be infinite; their halves' span never is.
    double Fraction(double value) const {
        const double span = maximum - minimum;
        if (std::isfinite(span)) return (value - minimum) / span;
        return (value / 2 - minimum / 2) / (maximum / 2 - minimum / 2);
    }
    wxString Label(double value) const {
        const NumberConverter& numbers = aquagui_detail::DisplayNumberConverter(false);
        std::string text;
        if (!scientific) {
            text = numbers.ToFixedString(value, decimals, false);
        } else if (value == 0.0 || !std::isfinite(value)) {
            text = numbers.ToString(value, 1);
        } else {
            // As many digits as reach down to the step's last one.
            const int top = static_cast<int>(std::floor(std::log10(std::abs(value))));
            text = numbers.ToScientificString(value, std::clamp(top - stepDigit, 0, 14));
        }
        return wxString::FromUTF8(text.data(), text.size());
    }
};

// A pixel coordinate the graphics context can take.
double OnCanvas(double pixel) { return std::clamp(pixel, -kFarOutside, kFarOutside); }

// A step of 1, 2, 2.5 or 5 times a power of ten that divides the range from
// `low` to `high` (finite, in order) into about kTargetTicks parts. The
// span is taken in halves, so that it is finite for any two finite ends; a
// span too small for a power of ten of its own gets the smallest one.
Axis RoundStep(double low, double high) {
    Axis axis;
    double raw = (high / 2 - low / 2) / (kTargetTicks / 2.0);
    if (!(raw >= std::numeric_limits<double>::min())) raw = std::numeric_limits<double>::min();
    const int exponent = static_cast<int>(std::floor(std::log10(raw)));
    const double magnitude = std::pow(10.0, exponent);
    const double normal = raw / magnitude;
    double factor = 10.0;
    if (normal <= 1.0)
        factor = 1.0;
    else if (normal <= 2.0)
        factor = 2.0;
    else if (normal <= 2.5)
        factor = 2.5;
    else if (normal <= 5.0)
        factor = 5.0;
    axis.step = factor * magnitude;
    axis.stepDigit = (factor == 10.0 ? exponent + 1 : exponent) - (factor == 2.5 ? 1 : 0);
    axis.decimals = std::max(0, -axis.stepDigit);
    return axis;
}

// The abscissa: exactly the given range, which IsScalable.
Axis FixedAxis(double minimum, double maximum) {
    Axis axis = RoundStep(minimum, maximum);
    axis.minimum = minimum;
    axis.maximum = maximum;
    axis.ChooseNotation();
    return axis;
}

// The ordinate: from 0, or a round value below the lowest point, to a round
// value at or above the highest point (both finite). Where rounding outwards
// would leave the numbers, the axis ends at the point itself.
Axis RoundAxis(double lowest, double highest) {
    const double low = std::min(0.0, lowest);
    double high = std::max(highest, low);
    if (!(high > low)) high = low + 1.0;
    // Beyond 2^53 adding 1 changes nothing; low is at most 0 here.
    if (!(high > low)) high = low / 2;
    Axis axis = RoundStep(low, high);
    axis.minimum = std::floor(low / axis.step + 1e-9) * axis.step;
    axis.maximum = std::ceil(high / axis.step - 1e-9) * axis.step;
    if (!std::isfinite(axis.minimum)) axis.minimum = low;
    if (!std::isfinite(axis.maximum)) axis.maximum = high;
    if (axis.maximum <= axis.minimum) axis.maximum = axis.minimum + axis.step;
    axis.ChooseNotation();
    return axis;
}

// A range an axis can be drawn over: both ends finite, in order, and a span
// that is a finite number too (each tick and each point's place divide by it).
bool IsScalable(double minimum, double maximum) {
    return std::isfinite(minimum) && std::isfinite(maximum) && maximum > minimum && std::isfinite(maximum - minimum);
}

bool Finite(const std::pair<double, double>& p) { return std::isfinite(p.first) && std::isfinite(p.second); }

} // namespace

// ---------------------------------------------------------------------------
// DrawArea

void DrawArea::SetSize(int width, int height, Colour background) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == 0 || height == 0) {
        m_image = wxImage();
        return;
    }
    m_image.Create(width, height, false);
    m_image.InitAlpha();
    const wxColour c = ToWx(background);
    m_image.SetRGB(wxRect(0, 0, width, height), c.Red(), c.Green(), c.Blue());
    std::fill_n(m_image.GetAlpha(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height), c.Alpha());
}

int DrawArea::GetWidth() const { return m_image.IsOk() ? m_image.GetWidth() : 0; }

int DrawArea::GetHeight() const { return m_image.IsOk() ? m_image.GetHeight() : 0; }

void DrawArea::SetPixel(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return;
    const wxColour c = ToWx(colour);
    m_image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
    m_image.SetAlpha(x, y, c.Alpha());
}

Colour DrawArea::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return 0xFF000000;
    const Colour transparency = 255u - m_image.GetAlpha(x, y);
    return (transparency << 24) | (Colour{m_image.GetRed(x, y)} << 16) | (Colour{m_image.GetGreen(x, y)} << 8) |
           Colour{m_image.GetBlue(x, y)};
}

void DrawArea::Resize(int width, int height, ResizeFilter filter, double blur) {
    if (!m_image.IsOk() || width < 1 || height < 1) return;
    m_image.Rescale(width, height,
                    filter == ResizeFilter::Nearest ? wxIMAGE_QUALITY_NEAREST : wxIMAGE_QUALITY_BILINEAR);
    const long radius = std::lround(blur);
    if (radius > 0) m_image = m_image.Blur(static_cast<int>(radius));
}

// ---------------------------------------------------------------------------
// LineChart

struct LineChart::Layout {
    wxRect2DDouble plot;
    double headerBottom = 0.0;
    Axis x;
    Axis y;
};

LineChart::LineChart(int width, int height)
    : m_width(std::max(width, kMinimumSize)), m_height(std::max(height, kMinimumSize)) {}

void LineChart::SetXAxis(const wxString& title, double minimum, double maximum) {
    m_xTitle = title;
    if (IsScalable(minimum, maximum)) {
        m_xMinimum = minimum;
        m_xMaximum = maximum;
    } else {
        m_xMinimum = 0.0;
        m_xMaximum = 1.0;
    }
}

void LineChart::AddSeries(Series series) {
    std::erase_if(series.points, [](const auto& p) { return !Finite(p); });
    m_series.push_back(std::move(series));
}

void LineChart::SetNoDataText(const wxString& text, const TextStyle& style) {
    m_noDataText = text;
    m_noDataStyle = style;
}

void LineChart::AddLogo(const DrawArea& logo, Corner corner, int height) {
    if (logo.GetWidth() == 0 || logo.GetHeight() == 0 || height < 1) return;
    m_logos.push_back({logo.GetImage().Copy(), corner, height});
}

bool LineChart::HasData() const {
    return std::any_of(m_series.begin(), m_series.end(), [](const Series& s) { return !s.points.empty(); });
}

LineChart::Layout LineChart::ComputeLayout(wxGraphicsContext& gc) const {
    Layout layout;
    layout.x = FixedAxis(m_xMinimum, m_xMaximum);
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    for (const Series& s : m_series)
        for (const auto& [px, py] : s.points) {
            lowest = std::min(lowest, py);
            highest = std::max(highest, py);
        }
    layout.y = HasData() ? RoundAxis(lowest, highest) : RoundAxis(0.0, 1.0);

    double header = Extent(gc, m_title, kTitleStyle).y;
    for (const Logo& logo : m_logos) header = std::max(header, static_cast<double>(logo.height));
    layout.headerBottom = kPad + header;

    int yLabelWidth = 0;
    for (double t : layout.y.Ticks()) yLabelWidth = std::max(yLabelWidth, Extent(gc, layout.y.Label(t), kLabelStyle).x);
    const wxSize labelExtent = Extent(gc, wxS("0"), kLabelStyle);
    const double yTitleHeight = Extent(gc, m_yTitle, kAxisTitleStyle).y;
    const double xTitleHeight = Extent(gc, m_xTitle, kAxisTitleStyle).y;
    const double lastXLabel = Extent(gc, layout.x.Label(layout.x.maximum), kLabelStyle).x;

    const double left = kPad + yTitleHeight + 2 * kGap + yLabelWidth + kTickLength;
    // Room above the plot for the upper half of the top ordinate label.
    const double top = layout.headerBottom + kPad + labelExtent.y / 2.0;
    const double right = m_width - kPad - std::max(lastXLabel / 2.0, kGap);
    const double bottom = m_height - kPad - xTitleHeight - 2 * kGap - labelExtent.y - kTickLength;
    layout.plot = wxRect2DDouble(left, top, std::max(right - left, 10.0), std::max(bottom - top, 10.0));
    return layout;
}

void LineChart::DrawHeader(wxGraphicsContext& gc, const Layout& layout) const {
    const wxSize title = Extent(gc, m_title, kTitleStyle);
    DrawTextAt(gc, m_title, kTitleStyle, (m_width - title.x) / 2.0,
               kPad + (layout.headerBottom - kPad - title.y) / 2.0);
    for (const Logo& logo : m_logos) {
        const double width = static_cast<double>(logo.image.GetWidth()) * logo.height / logo.image.GetHeight();
        const double x = logo.corner == Corner::TopLeft ? kPad : m_width - kPad - width;
        const wxGraphicsBitmap bitmap = gc.CreateBitmapFromImage(logo.image);
        gc.DrawBitmap(bitmap, x, kPad, width, logo.height);
    }
}

void LineChart::DrawAxes(wxGraphicsContext& gc, const Layout& layout) const {
    const wxRect2DDouble& plot = layout.plot;
    const auto xAt = [&](double v) { return OnCanvas(plot.m_x + layout.x.Fraction(v) * plot.m_width); };
    const auto yAt = [&](double v) { return OnCanvas(plot.GetBottom() - layout.y.Fraction(v) * plot.m_height); };
    // Lines of one pixel sit on pixel centres.
    const auto crisp = [](double v) { return std::floor(v) + 0.5; };

    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(ToWx(m_gridColour)).Width(1.0)));
    const std::vector<double> xTicks = layout.x.Ticks();
    const std::vector<double> yTicks = layout.y.Ticks();
    for (double t : xTicks) gc.StrokeLine(crisp(xAt(t)), plot.m_y, crisp(xAt(t)), plot.GetBottom());
    if (HasData())
        for (double t : yTicks) gc.StrokeLine(plot.m_x, crisp(yAt(t)), plot.GetRight(), crisp(yAt(t)));

    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(*wxBLACK).Width(1.0)));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.DrawRectangle(crisp(plot.m_x), crisp(plot.m_y), std::floor(plot.m_width), std::floor(plot.m_height));

    // A label that would run into the one before it is left out: long
    // labels of a narrow range would otherwise print over each other.
    double labelsEnd = -std::numeric_limits<double>::infinity();
    for (double t : xTicks) {
        const double x = crisp(xAt(t));
        gc.StrokeLine(x, plot.GetBottom(), x, plot.GetBottom() + kTickLength);
        const wxString label = layout.x.Label(t);
        const wxSize extent = Extent(gc, label, kLabelStyle);
        const double left = x - extent.x / 2.0;
        if (left < labelsEnd + kGap) continue;
        DrawTextAt(gc, label, kLabelStyle, left, plot.GetBottom() + kTickLength + kGap / 2);
        labelsEnd = left + extent.x;
    }
    labelsEnd = std::numeric_limits<double>::infinity();
    if (HasData())
        for (double t : yTicks) {
            const double y = crisp(yAt(t));
            gc.StrokeLine(plot.m_x - kTickLength, y, plot.m_x, y);
            const wxString label = layout.y.Label(t);
            const wxSize extent = Extent(gc, label, kLabelStyle);
            const double top = y - extent.y / 2.0;
            if (top + extent.y > labelsEnd) continue;
            DrawTextAt(gc, label, kLabelStyle, plot.m_x - kTickLength - kGap - extent.x, top);
            labelsEnd = top;
        }

    const wxSize xTitle = Extent(gc, m_xTitle, kAxisTitleStyle);
    DrawTextAt(gc, m_xTitle, kAxisTitleStyle, plot.m_x + (plot.m_width - xTitle.x) / 2.0, m_height - kPad - xTitle.y);
    const wxSize yTitle = Extent(gc, m_yTitle, kAxisTitleStyle);
    // Turned a quarter to the left: the text runs upwards from its start.
    DrawTextAt(gc, m_yTitle, kAxisTitleStyle, kPad, plot.m_y + (plot.m_height + yTitle.x) / 2.0, M_PI / 2.0);
}

void LineChart::DrawCurves(wxGraphicsContext& gc, const Layout& layout) const {
    const wxRect2DDouble& plot = layout.plot;
    gc.Clip(plot.m_x, plot.m_y, plot.m_width, plot.m_height);
    for (const Series& s : m_series) {
        if (s.points.empty()) continue;
        wxGraphicsPath path = gc.CreatePath();
        bool first = true;
        for (const auto& [vx, vy] : s.points) {
            const double x = OnCanvas(plot.m_x + layout.x.Fraction(vx) * plot.m_width);
            const double y = OnCanvas(plot.GetBottom() - layout.y.Fraction(vy) * plot.m_height);
            if (first)
                path.MoveToPoint(x, y);
            else
                path.AddLineToPoint(x, y);
            first = false;
        }
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(ToWx(s.colour)).Width(2.0).Join(wxJOIN_ROUND).Cap(wxCAP_ROUND)));
        gc.StrokePath(path);
    }
    gc.ResetClip();
}

void LineChart::DrawLegend(wxGraphicsContext& gc, const Layout& layout) const {
    std::vector<const Series*> named;
    for (const Series& s : m_series)
        if (!s.name.empty()) named.push_back(&s);
    if (named.empty()) return;
    constexpr double kSample = 24.0;
    double nameWidth = 0.0;
    double rowHeight = 0.0;
    for (const Series* s : named) {
        const wxSize extent = Extent(gc, s->name, kLegendStyle);
        nameWidth = std::max(nameWidth, static_cast<double>(extent.x));
        rowHeight = std::max(rowHeight, extent.y + 4.0);
    }
    const double width = kGap * 3 + kSample + nameWidth + kGap;
    const double height = rowHeight * named.size() + kGap * 2;
    const double left = layout.plot.m_x + 8.0;
    const double top = layout.plot.m_y + 8.0;
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(128, 128, 128)).Width(1.0)));
    gc.SetBrush(*wxWHITE_BRUSH);
    gc.DrawRectangle(std::floor(left) + 0.5, std::floor(top) + 0.5, std::floor(width), std::floor(height));
    for (std::size_t i = 0; i < named.size(); ++i) {
        const double rowTop = top + kGap + rowHeight * i;
        const double middle = rowTop + rowHeight / 2.0;
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(ToWx(named[i]->colour)).Width(2.0)));
        gc.StrokeLine(left + kGap, middle, left + kGap + kSample, middle);
        const wxSize extent = Extent(gc, named[i]->name, kLegendStyle);
        DrawTextAt(gc, named[i]->name, kLegendStyle, left + kGap * 2 + kSample, middle - extent.y / 2.0);
    }
}

void LineChart::DrawNoData(wxGraphicsContext& gc, const Layout& layout) const {
    const wxSize extent = Extent(gc, m_noDataText, m_noDataStyle);
    DrawTextAt(gc, m_noDataText, m_noDataStyle, layout.plot.m_x + (layout.plot.m_width - extent.x) / 2.0,
               layout.plot.m_y + (layout.plot.m_height - extent.y) / 2.0);
}

wxImage LineChart::Render() const {
    wxImage image(m_width, m_height, false);
    image.SetRGB(wxRect(0, 0, m_width, m_height), 255, 255, 255);
    {
        // The context writes into the image when it goes.
        const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        if (!gc) return image;
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        const Layout layout = ComputeLayout(*gc);
        DrawHeader(*gc, layout);
        DrawAxes(*gc, layout);
        if (HasData()) {
            DrawCurves(*gc, layout);
            DrawLegend(*gc, layout);
        } else {
            DrawNoData(*gc, layout);
        }
    }
    return image;
}

bool LineChart::MakeChart(const wxString& path) const { return SaveChartImage(Render(), path); }

// ---------------------------------------------------------------------------
// Export

wxBitmapType ChartImageType(const wxString& path) {
    const wxString extension = wxFileName(path).GetExt().Lower();
    if (extension == wxS("png")) return wxBITMAP_TYPE_PNG;
    if (extension == wxS("jpg") || extension == wxS("jpeg")) return wxBITMAP_TYPE_JPEG;
    if (extension == wxS("bmp")) return wxBITMAP_TYPE_BMP;
    if (extension == wxS("gif")) return wxBITMAP_TYPE_GIF;
    return wxBITMAP_TYPE_INVALID;
}

namespace {

void EnsureHandler(wxBitmapType type) {
    if (wxImage::FindHandler(type) != nullptr) return;
    switch (type) {
    case wxBITMAP_TYPE_PNG: wxImage::AddHandler(new wxPNGHandler); break;
    case wxBITMAP_TYPE_JPEG: wxImage::AddHandler(new wxJPEGHandler); break;
    case wxBITMAP_TYPE_BMP: wxImage::AddHandler(new wxBMPHandler); break;
    case wxBITMAP_TYPE_GIF: wxImage::AddHandler(new wxGIFHandler); break;
    default: break;
    }
}

// Every channel to the nearest of six levels (0, 51, ... 255), over white
// where the picture is transparent: at most 216 colours, which a GIF holds.
// The toolkit's own colour reduction is not used: it writes past its buffer.
wxImage ToFixedPalette(const wxImage& image) {
    wxImage out(image.GetWidth(), image.GetHeight(), false);
    const auto level = [](int v) { return static_cast<unsigned char>((v + 25) / 51 * 51); };
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int alpha = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
            const auto over = [alpha](int v) { return (v * alpha + 255 * (255 - alpha)) / 255; };
            out.SetRGB(x, y, level(over(image.GetRed(x, y))), level(over(image.GetGreen(x, y))),
                       level(over(image.GetBlue(x, y))));
        }
    // The toolkit's GIF writer looks every pixel up in the image's palette.
    std::array<unsigned char, 216> red{};
    std::array<unsigned char, 216> green{};
    std::array<unsigned char, 216> blue{};
    for (std::size_t i = 0; i < 216; ++i) {
        red[i] = static_cast<unsigned char>(i / 36 * 51);
        green[i] = static_cast<unsigned char>(i / 6 % 6 * 51);
        blue[i] = static_cast<unsigned char>(i % 6 * 51);
    }
    out.SetPalette(wxPalette(216, red.data(), green.data(), blue.data()));
    return out;
}

} // namespace

bool SaveChartImage(const wxImage& image, const wxString& path) {
    const wxBitmapType type = ChartImageType(path);
    if (type == wxBITMAP_TYPE_INVALID || !image.IsOk()) return false;
    EnsureHandler(type);
    const wxImage picture = type == wxBITMAP_TYPE_GIF ? ToFixedPalette(image) : image;
    std::string bytes;
    {
        aquagui_detail::StringOutput stream(bytes);
        if (!picture.SaveFile(stream, type)) return false;
    }
    return aquadata::ReplaceFileContent(std::filesystem::path(path.utf8_string()), bytes);
}

// ---------------------------------------------------------------------------
// ChartView

ChartView::ChartView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                     const wxString& name)
    : wxWindow(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ChartView::OnPaint, this);
}

void ChartView::SetChart(const LineChart* chart) {
    m_chart = chart;
    m_picture = chart != nullptr ? chart->Render() : wxImage();
    m_bitmap = m_picture.IsOk() ? wxBitmap(m_picture) : wxBitmap();
    InvalidateBestSize();
    SetMinSize(GetBestSize());
    Refresh();
}

wxSize ChartView::DoGetBestSize() const {
    if (m_chart != nullptr) return {m_chart->GetWidth(), m_chart->GetHeight()};
    return {kDefaultWidth, kDefaultHeight};
}

void ChartView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (!m_bitmap.IsOk()) return;
    const int x = std::max(0, (GetClientSize().x - m_bitmap.GetWidth()) / 2);
    dc.DrawBitmap(m_bitmap, x, 0);
}

} // namespace chart
