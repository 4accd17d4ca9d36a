// The chart layer: draw areas, what a line chart draws, and its export into
// image files.
#include <aquagui/views/chart.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace {

using chart::Colour;

// Pixels are the measure here: the tests read single ones from a draw area, count coloured ones in
// a rendered chart, and count them again in exported files that are loaded back. No window is
// involved; Line and SampleChart build the pictures from fixed points. The export tests also check
// that a refused file name creates no file and leaves existing content alone. The NaN constant
// stands for an undefined coordinate, which must never become part of a curve.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// How many pixels of `image` have the colour (each channel within 40).
int CountColour(const wxImage& image, Colour colour) {
    // The channels sit in the lower three bytes, red highest: 0xF11A29 gives 241, 26 and 41. The
    // masks drop the top byte, so transparency plays no part in the comparison.
    const int r = (colour >> 16) & 0xFF;
    const int g = (colour >> 8) & 0xFF;
    const int b = colour & 0xFF;
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (std::abs(image.GetRed(x, y) - r) <= 40 && std::abs(image.GetGreen(x, y) - g) <= 40 &&
                std::abs(image.GetBlue(x, y) - b) <= 40)
                ++count;
    return count;
}

// How many pixels of `image` are clearly blue (a JPEG blurs thin lines'
// colours, but not their hue).
int CountBluish(const wxImage& image) {
    // Blue must lead the stronger of red and green by more than 60. White and greys have equal
    // channels and a lead of 0, so background, grid and black text do not count; pure blue has a
    // lead of 255.
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetBlue(x, y) - std::max(image.GetRed(x, y), image.GetGreen(x, y)) > 60) ++count;
    return count;
}

// Makes 21 points from 0 to 20, the x range that SampleChart gives its axis. A slope of 0.5 ends
// at 10. The name is read as UTF-8 because the callers pass a degree sign.
chart::Series Line(const char* name, Colour colour, double slope) {
    chart::Series series{wxString::FromUTF8(name), colour, {}};
    for (int v = 0; v <= 20; ++v) series.points.emplace_back(v, slope * v);
    return series;
}

// The no-data text is set although there are curves, so an export of this picture must not show
// it.
chart::LineChart SampleChart() {
    chart::LineChart picture(480, 320);
    picture.SetTitle(wxS("Pressure drop"));
    picture.SetXAxis(wxS("Flow velocity [m/h]"), 0.0, 20.0);
    picture.SetYAxisTitle(wxS("Pressure drop [kPa/m]"));
    picture.AddSeries(Line("10 °C", 0x0000FF, 0.5));
    picture.AddSeries(Line("20 °C", 0x00C000, 0.8));
    picture.SetNoDataText(wxS("No data available"), {wxS("Times New Roman"), 16, false, true, 0xF11A29});
    return picture;
}

// The top byte of a colour is its transparency, the reverse of alpha in wxImage: 0 is opaque and
// 0xFF invisible. The background 0x80102030 is thus half transparent over the channels 16, 32 and
// 48.
TEST(ChartDrawAreaTest, KeepsPixelsWithTheirTransparency) {
    chart::DrawArea area;
    EXPECT_EQ(area.GetWidth(), 0);
    area.SetSize(4, 3, 0x80102030);
    EXPECT_EQ(area.GetWidth(), 4);
    EXPECT_EQ(area.GetHeight(), 3);
    // A `set` of 0 means that no pixel is written, so these cases cannot write opaque black. In an
    // area 4 wide the last valid x is 3, which puts x = 4 just outside.
    struct Case {
        const char* name;
        int x;
        int y;
        Colour set;
        Colour read;
    };
    const Case cases[] = {
        {"the background where nothing was set", 1, 1, 0, 0x80102030},
        {"an opaque pixel", 0, 0, 0x00FF8000, 0x00FF8000},
        {"a fully transparent pixel", 3, 2, 0xFF0000FF, 0xFF0000FF},
        {"outside the area: transparent black, nothing set", 4, 0, 0x00FFFFFF, 0xFF000000},
        {"left of the area", -1, 0, 0x00FFFFFF, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.set != 0) area.SetPixel(c.x, c.y, c.set);
        EXPECT_EQ(area.GetPixel(c.x, c.y), c.read);
    }
    ASSERT_TRUE(area.GetImage().HasAlpha());
    // Relies on the third case, which wrote this pixel in the same area.
    EXPECT_EQ(area.GetImage().GetAlpha(3, 2), 0) << "transparency 0xFF is alpha 0";

    area.Resize(8, 6, chart::ResizeFilter::Linear, 1.0);
    EXPECT_EQ(area.GetWidth(), 8);
    EXPECT_EQ(area.GetHeight(), 6);
    chart::DrawArea empty;
    // There is nothing to scale from, so Resize must leave the size at 0 and not create 8 by 6
    // pixels.
    empty.Resize(8, 6, chart::ResizeFilter::Linear, 1.0);
    EXPECT_EQ(empty.GetWidth(), 0) << "an empty area stays empty";
}

// Curves and no-data text exclude each other, so the one flag `curves` decides all three colour
// checks. The grid has to be there in each case.
TEST(LineChartTest, DrawsTheCurvesOrTheNoDataText) {
    struct Case {
        const char* name;
        bool addCurves;
        bool undefinedOnly;
        bool curves;
    };
    const Case cases[] = {
        {"curves in their colours", true, false, true},
        {"no curves: the no-data text", false, false, false},
        {"a curve of undefined points only counts as none", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart::LineChart picture(480, 320);
        picture.SetXAxis(wxS("Flow velocity [m/h]"), 0.0, 20.0);
        picture.SetNoDataText(wxS("No data available"), {wxS("Times New Roman"), 16, false, true, 0xF11A29});
        if (c.addCurves) {
            picture.AddSeries(Line("10 °C", 0x0000FF, 0.5));
            picture.AddSeries(Line("20 °C", 0x00C000, 0.8));
        }
        // Each of the two points lacks a different coordinate, so one undefined value, x or y, is
        // enough to drop a point. The series is then empty and the text appears.
        if (c.undefinedOnly) picture.AddSeries({wxS("nothing"), 0x0000FF, {{kNaN, 1.0}, {2.0, kNaN}}});
        const wxImage image = picture.Render();
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetWidth(), 480);
        EXPECT_EQ(image.GetHeight(), 320);
        // Comparing two truth values checks both directions: enough pixels where a curve is
        // expected, and too few where it is not.
        EXPECT_EQ(CountColour(image, 0x0000FF) > 50, c.curves) << "blue curve";
        EXPECT_EQ(CountColour(image, 0x00C000) > 50, c.curves) << "green curve";
        EXPECT_EQ(CountColour(image, 0xF11A29) > 30, !c.curves) << "red no-data text";
        // With the tolerance of 40 this grey covers 164 to 244 in each channel, so the white
        // background at 255 is not counted as grid.
        EXPECT_GT(CountColour(image, 0xCCCCCC), 100) << "grid lines";
    }
}

// An infinite y is dropped like a NaN x. Of the four points (0, 1) and (3, 4) remain, and the
// series itself stays in the chart.
TEST(LineChartTest, LeavesUndefinedPointsOutOfACurve) {
    chart::LineChart picture(480, 320);
    picture.AddSeries({wxS("curve"), 0x0000FF, {{0.0, 1.0}, {kNaN, 2.0}, {2.0, HUGE_VAL}, {3.0, 4.0}}});
    ASSERT_EQ(picture.GetSeries().size(), 1u);
    EXPECT_EQ(picture.GetSeries()[0].points.size(), 2u);
}

// The extension alone chooses the format, in upper or lower case. An unknown or absent one makes
// MakeChart return false and create no file.
TEST(ChartExportTest, WritesThePictureInTheTypeOfTheExtension) {
    testsupport::TempDir dir;
    const chart::LineChart picture = SampleChart();
    struct Case {
        const char* name;
        const char* file;
        wxBitmapType type; // wxBITMAP_TYPE_INVALID: refused
    };
    const Case cases[] = {
        {"PNG", "chart.png", wxBITMAP_TYPE_PNG},
        {"JPEG, upper-case extension", "chart.JPG", wxBITMAP_TYPE_JPEG},
        {"JPEG, long extension", "chart.jpeg", wxBITMAP_TYPE_JPEG},
        {"BMP", "chart.bmp", wxBITMAP_TYPE_BMP},
        {"GIF", "chart.gif", wxBITMAP_TYPE_GIF},
        {"another extension", "chart.txt", wxBITMAP_TYPE_INVALID},
        {"no extension", "chart", wxBITMAP_TYPE_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir.File(c.file);
        const bool written = picture.MakeChart(wxString::FromUTF8(path.string()));
        EXPECT_EQ(written, c.type != wxBITMAP_TYPE_INVALID);
        EXPECT_EQ(std::filesystem::exists(path), written);
        if (!written) continue;
        wxImage back;
        // Naming the type makes the matching decoder read the file, so a PNG stored under a .gif
        // name would fail here.
        ASSERT_TRUE(back.LoadFile(wxString::FromUTF8(path.string()), c.type));
        EXPECT_EQ(back.GetWidth(), picture.GetWidth());
        EXPECT_EQ(back.GetHeight(), picture.GetHeight());
        EXPECT_GT(CountBluish(back), 50) << "the blue curve is in the file";
    }
}

// A GIF picture refers to a palette of at most 256 entries, so the export has to reduce the
// chart's colours.
TEST(ChartExportTest, AGifHoldsAtMost256Colours) {
    testsupport::TempDir dir;
    const std::filesystem::path path = dir.File("chart.gif");
    ASSERT_TRUE(SampleChart().MakeChart(wxString::FromUTF8(path.string())));
    const std::string bytes = testsupport::ReadFileBytes(path);
    EXPECT_EQ(bytes.substr(0, 3), "GIF");
    wxImage back(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_GIF);
    ASSERT_TRUE(back.IsOk());
    std::set<unsigned long> colours;
    // Each colour is packed into one number, so the set keeps one entry per distinct colour.
    for (int y = 0; y < back.GetHeight(); ++y)
        for (int x = 0; x < back.GetWidth(); ++x)
            colours.insert((static_cast<unsigned long>(back.GetRed(x, y)) << 16) |
                           (static_cast<unsigned long>(back.GetGreen(x, y)) << 8) | back.GetBlue(x, y));
    EXPECT_LE(colours.size(), 256u);
}

// A refused type must be noticed before the target is opened for writing; opening it first would
// already have emptied the old file.
TEST(ChartExportTest, AnExistingFileIsReplacedWholeOrLeftAsItWas) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        const char* file;
        bool replaced;
    };
    const Case cases[] = {
        {"a picture type: replaced", "kept.png", true},
        {"no picture type: the old content stays", "kept.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir.File(c.file);
        ASSERT_TRUE(testsupport::WriteFileBytes(path, "old content"));
        EXPECT_EQ(SampleChart().MakeChart(wxString::FromUTF8(path.string())), c.replaced);
        EXPECT_EQ(testsupport::ReadFileBytes(path) != "old content", c.replaced);
    }
}

} // namespace
