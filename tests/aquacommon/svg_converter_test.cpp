// The SVG-to-PDF converter seen through the operations it records on the
// page (call sequences), and a few rendered pixels where only colour tells.
#include "svg_test_support.h"

#include <aquacommon/replacement.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquacommon/svg/svg_values.h>

#include <testsupport/allowance_scale.h>
#include <testsupport/hostile_drawings.h>
#include <testsupport/paths.h>

#include <fmt/format.h>

#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>

using namespace svgtest;

namespace {

/// The index of the first operation equal to `op` at or after `from`; -1 when none.
int Find(const std::vector<std::string>& ops, const std::string& op, int from = 0) {
    for (int i = from; i < static_cast<int>(ops.size()); ++i)
        if (ops[static_cast<std::size_t>(i)] == op) return i;
    return -1;
}

bool Balanced(const std::vector<std::string>& ops) { return Count(ops, "q") == Count(ops, "Q"); }

/// Renders the SVG into the 100 x 100 mm rectangle at (20, 30) mm of an
/// A4 page at 72 dpi.
wxImage RenderSvg(const std::string& svg, const testsupport::TempDir& dir, double x = 0, double y = 0, double w = 100,
                  double h = 100) {
    PlainReport report;
    report.AddPage();
    report.SetXY(20, 30);
    auto doc = ParseSvg(svg);
    SvgToPdfConverter converter;
    EXPECT_TRUE(converter.ConvertSvgToPdf(doc->GetRoot(), &report, x, y, w, h));
    return pdftest::Render(pdftest::Save(report, dir), 1, dir);
}

/// Processor seconds for a child process in which the report reads a
/// drawing that costs far more than its size (60 under the address
/// sanitizer).
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kReadingSeconds = 60;
#else
constexpr unsigned kReadingSeconds = 10;
#endif

} // namespace

// ---- The conversion as a whole -------------------------------------------------------

TEST(SvgConverter, NothingWithoutRootOrReport) {
    PlainReport report;
    report.AddPage();
    const std::size_t before = report.GetOperationLog(1).size();
    auto doc = ParseSvg(Svg("<rect width='10' height='10'/>"));
    SvgToPdfConverter converter;
    EXPECT_FALSE(converter.ConvertSvgToPdf(nullptr, &report, 0, 0, 100, 100));
    EXPECT_FALSE(converter.ConvertSvgToPdf(doc->GetRoot(), nullptr, 0, 0, 100, 100));
    EXPECT_EQ(report.GetOperationLog(1).size(), before);
}

TEST(SvgConverter, LeavesPositionUnitFontAndStateAsTheyWere) {
    PlainReport report;
    report.AddPage();
    report.SetFont(wxS("Arial"), wxS("B"), 9);
    report.SetXY(33.3, 44.4);
    const double k = report.GetScaleFactor();
    auto doc = ParseSvg(Svg("<g transform='translate(5 5)' clip-path='url(#c)'><clipPath id='c'><rect width='50' "
                            "height='50'/></clipPath><text font-size='30' font-family='Serif' font-style='italic' "
                            "fill='none' stroke='red'>T</text><rect width='10' height='10' fill-opacity='0.2'/></g>"));
    SvgToPdfConverter converter;
    EXPECT_TRUE(converter.ConvertSvgToPdf(doc->GetRoot(), &report, 5, 5, 50, 50));
    EXPECT_DOUBLE_EQ(report.GetX(), 33.3);
    EXPECT_DOUBLE_EQ(report.GetY(), 44.4);
    EXPECT_DOUBLE_EQ(report.GetScaleFactor(), k);
    EXPECT_EQ(report.GetFontFamily(), wxS("Arial"));
    EXPECT_EQ(report.GetFontStyle(), wxS("B"));
    EXPECT_DOUBLE_EQ(report.GetFontSize(), 9);
    EXPECT_EQ(report.GetTextRenderMode(), PDF_TEXT_RENDER_FILL);
    EXPECT_TRUE(Balanced(report.GetOperationLog(1)));
    // A report in centimetres gets its own unit back, not millimetres.
    PlainReport cm(wxS("cm"));
    cm.AddPage();
    EXPECT_TRUE(converter.ConvertSvgToPdf(doc->GetRoot(), &cm, 0, 0, 5, 5));
    EXPECT_DOUBLE_EQ(cm.GetScaleFactor(), 72 / 2.54);
}

TEST(SvgConverter, PlacesTheDrawingIntoTheRectangleOnce) {
    struct Case {
        const char* name;
        const char* root;
        std::vector<std::string> expected; ///< in this order
    };
    const Case cases[] = {
        {"viewBox 200 x 100 into 100 x 100 mm: uniform scale, centred",
         "width='400' height='200' viewBox='0 0 200 100'",
         {"q", "cm 1 0 0 1 56.69 85.04", "q", "q", "re 0 0 283.5 283.5", "W n", "cm 1 0 0 1 0 70.87",
          "cm 1.417 0 0 1.417 0 0"}},
        {"aligned top-left",
         "viewBox='0 0 200 100' preserveAspectRatio='xMinYMin meet'",
         {"re 0 0 283.5 283.5", "W n", "cm 1.417 0 0 1.417 0 0"}},
        {"the viewBox's origin is applied",
         "viewBox='50 50 100 100'",
         {"cm 2.835 0 0 2.835 0 0", "cm 1 0 0 1 -50 -50"}},
        {"stretched", "viewBox='0 0 200 100' preserveAspectRatio='none'", {"cm 1.417 0 0 2.835 0 0"}},
        {"width and height in millimetres without viewBox", "width='50mm' height='50mm'", {"cm 1.5 0 0 1.5 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion conv = Convert(Svg("<rect width='1' height='1'/>", c.root), 0, 0, 100, 100);
        ASSERT_TRUE(conv.result);
        int at = 0;
        for (const std::string& op : c.expected) {
            const int found = Find(conv.ops, op, at);
            EXPECT_GE(found, at) << op << "\n" << Joined(conv.ops);
            if (found >= 0) at = found + 1;
        }
    }
}

TEST(SvgConverter, WithoutATargetSizeAUserUnitIsThreeQuartersOfAPoint) {
    // 96 user units to the inch, as SVG sizes them, at 72 points to the inch.
    struct Case {
        const char* name;
        const char* root;
        const char* scale;
    };
    const Case cases[] = {
        {"width and height", "width='200' height='100'", "cm 0.75 0 0 0.75 0 0"},
        {"a viewBox alone", "viewBox='0 0 200 100'", "cm 0.75 0 0 0.75 0 0"},
        {"a viewBox half the size", "width='200' height='100' viewBox='0 0 100 50'", "cm 1.5 0 0 1.5 0 0"},
        {"nothing", "", "cm 0.75 0 0 0.75 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion conv = Convert(Svg("<rect width='1' height='1'/>", c.root), 0, 0, 0, 0);
        EXPECT_EQ(Count(conv.ops, c.scale), 1) << Joined(conv.ops);
    }
}

TEST(SvgConverter, StyleSheetsAndIdsCountWhereverTheyStand) {
    // A style sheet in a group after the element it styles, and a "use" of
    // an element inside a group.
    const Conversion conv =
        Convert(Svg("<rect class='k' width='5' height='5'/><g><style>.k{fill:none;stroke:#000}</style>"
                    "<circle id='c' r='2'/></g><use href='#c' x='10'/>",
                    "viewBox='0 0 100 100' preserveAspectRatio='none'"),
                0, 0, 100 * 25.4 / 72, 100 * 25.4 / 72);
    const std::vector<std::string> expected{
        "re 0 0 5 5", "S", "ellipse 0 0 2 2", "f", "q", "cm 1 0 0 1 10 0", "ellipse 0 0 2 2", "f", "Q"};
    EXPECT_EQ(DrawingOps(conv.ops), expected) << Joined(conv.ops);
}

TEST(SvgConverter, DrawingFillsExactlyTheGivenRectangle) {
    // A red drawing of the rectangle's proportions, 10 mm right and 20 mm
    // down from the current position (20, 30), 50 x 30 mm.
    testsupport::TempDir dir;
    const wxImage page =
        RenderSvg(Svg("<rect width='100' height='60' fill='#f00'/>", "viewBox='0 0 100 60'"), dir, 10, 20, 50, 30);
    for (const auto& [x, y] : {std::pair{31.0, 51.0}, {79.0, 51.0}, {31.0, 79.0}, {79.0, 79.0}, {55.0, 65.0}})
        EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(page, x, y), 255, 0, 0)) << x << "," << y;
    for (const auto& [x, y] : {std::pair{28.0, 65.0}, {82.0, 65.0}, {55.0, 48.0}, {55.0, 82.0}})
        EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(page, x, y), 255, 255, 255)) << x << "," << y;
}

TEST(SvgConverter, ADrawingNeverTakesTheRestOfThePage) {
    // Texts before and after the drawing on the same page, and one in the
    // drawing after the troublesome element, read back from the PDF.
    std::string down, up, closing;
    for (int i = 0; i < 35; ++i) {
        down += "<g transform='scale(1e-5)'>";
        up += "<g transform='scale(1e5)'>";
        closing += "</g>";
    }
    struct Case {
        const char* name;
        std::string svg;
        bool inside; ///< whether the drawing's own text is drawn
    };
    const Case cases[] = {
        {"a tiny circle", Svg("<circle cx='50' cy='50' r='1e-300'/><text x='10' y='90'>inside</text>"), true},
        {"a huge circle", Svg("<circle cx='50' cy='50' r='1e300'/><text x='10' y='90'>inside</text>"), true},
        {"a tiny ellipse", Svg("<ellipse cx='50' cy='50' rx='1e-300' ry='1e-300'/><text x='10' y='90'>inside</text>"),
         true},
        {"scales nested down",
         Svg(down + "<rect width='1' height='1'/>" + closing + "<text x='10' y='90'>inside</text>"), true},
        {"scales nested up", Svg(up + "<rect width='1' height='1'/>" + closing + "<text x='10' y='90'>inside</text>"),
         true},
        {"a viewBox of almost no size",
         Svg("<rect width='1e-300' height='1e-300'/><text>inside</text>", "viewBox='0 0 1e-300 1e-300'"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        PlainReport report;
        report.AddPage();
        report.SetFont(wxS("Arial"), wxString(), 12);
        report.SetXY(20, 20);
        report.Cell(0, 10, wxS("before"), 0, 1);
        auto doc = ParseSvg(c.svg);
        SvgToPdfConverter converter;
        EXPECT_TRUE(converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 10, 100, 100));
        report.SetXY(20, 200);
        report.Cell(0, 10, wxS("after"), 0, 1);
        const std::string text = pdftest::PageText(pdftest::Save(report, dir), 1);
        EXPECT_NE(text.find("before"), std::string::npos) << text;
        EXPECT_NE(text.find("after"), std::string::npos) << text;
        EXPECT_EQ(text.find("inside") != std::string::npos, c.inside) << text;
    }
}

TEST(SvgConverter, AnEmptyViewBoxDrawsNothing) {
    const Conversion conv = Convert(Svg("<rect width='10' height='10'/>", "viewBox='0 0 0 0'"));
    EXPECT_TRUE(conv.result);
    EXPECT_EQ(Count(conv.ops, "re 0 0 10 10"), 0);
    EXPECT_TRUE(Balanced(conv.ops));
}

// ---- Paths ---------------------------------------------------------------------------

TEST(SvgConverter, PathCallSequences) {
    struct Case {
        const char* name;
        const char* element;
        std::vector<std::string> ops; ///< the drawing's operations, exactly
    };
    const Case cases[] = {
        {"a closed path: one close, one paint",
         "<path d='M 10 10 L 20 10 L 20 20 Z'/>",
         {"q", "m 10 10", "l 20 10", "l 20 20", "h", "f", "Q"}},
        {"a path with a hole is painted once",
         "<path fill-rule='evenodd' d='M0 0H30V30H0Z M10 10H20V20H10Z'/>",
         {"q", "m 0 0", "l 30 0", "l 30 30", "l 0 30", "h", "m 10 10", "l 20 10", "l 20 20", "l 10 20", "h", "f*",
          "Q"}},
        {"fill and stroke", "<path d='M0 0 L5 5' fill='red' stroke='blue'/>", {"q", "m 0 0", "l 5 5", "B", "Q"}},
        {"no d draws nothing", "<path/>", {}},
        {"no moveto draws nothing", "<path d='L 5 5 L 6 6'/>", {"q", "Q"}},
        {"quadratic as cubic",
         "<path d='M 0 0 Q 30 30 60 0' fill='none' stroke='#000'/>",
         {"q", "m 0 0", "c 20 20 40 20 60 0", "S", "Q"}},
        {"smooth cubic reflects the control point",
         "<path d='M 0 0 C 10 10 20 10 30 0 S 50 -10 60 0' fill='none' stroke='#000'/>",
         {"q", "m 0 0", "c 10 10 20 10 30 0", "c 40 -10 50 -10 60 0", "S", "Q"}},
        {"smooth cubic after a line starts at the current point",
         "<path d='M 0 0 L 30 0 S 50 -10 60 0' fill='none' stroke='#000'/>",
         {"q", "m 0 0", "l 30 0", "c 30 0 50 -10 60 0", "S", "Q"}},
        {"after Z the current point is the subpath start",
         "<path d='M 0 0 L 10 0 L 10 10 Z H 5' fill='none' stroke='#000'/>",
         {"q", "m 0 0", "l 10 0", "l 10 10", "h", "l 5 0", "S", "Q"}},
        {"a zero radius arc is a line",
         "<path d='M 0 0 A 0 5 0 0 1 10 0' fill='none' stroke='#000'/>",
         {"q", "m 0 0", "l 10 0", "S", "Q"}},
        {"fill none and no stroke paints nothing", "<path d='M 0 0 L 10 0' fill='none'/>", {"q", "Q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion conv = Convert(Svg(c.element, "viewBox='0 0 100 100' preserveAspectRatio='none'"), 0, 0,
                                        100 * 25.4 / 72, 100 * 25.4 / 72); // one unit = one point
        EXPECT_EQ(DrawingOps(conv.ops), c.ops) << Joined(conv.ops);
    }
}

TEST(SvgConverter, ArcsAreCurvesThroughTheirEndPoint) {
    // The end points of the curves an arc from (0, 0) becomes.
    struct Case {
        const char* name;
        const char* arc;
        std::vector<std::string> ends;
    };
    const Case cases[] = {
        {"half circle, sweep 1 passes above (y grows downwards)", "A 5 5 0 0 1 10 0", {"5 -5", "10 0"}},
        {"half circle, sweep 0 passes below", "A 5 5 0 0 0 10 0", {"5 5", "10 0"}},
        {"radii too small grow until they fit", "A 1 1 0 0 1 10 0", {"5 -5", "10 0"}},
        {"the large arc: three quarters round (10, 0)", "A 10 10 0 1 1 10 10", {"10 -10", "20 0", "10 10"}},
        {"the small arc: one quarter", "A 10 10 0 0 1 10 10", {"10 10"}},
        {"rotated ellipse, half of it", "A 10 5 90 0 1 0 20", {"5 10", "0 20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion conv = Convert(Svg(std::string("<path d='M 0 0 ") + c.arc + "' fill='none' stroke='#000'/>",
                                            "viewBox='0 0 100 100' preserveAspectRatio='none'"),
                                        0, 0, 100 * 25.4 / 72, 100 * 25.4 / 72);
        std::vector<std::string> ends;
        for (const std::string& op : DrawingOps(conv.ops)) {
            if (op.rfind("c ", 0) != 0) continue;
            const std::size_t last = op.rfind(' ');
            const std::size_t before = op.rfind(' ', last - 1);
            const double x = std::stod(op.substr(before + 1, last - before - 1)), y = std::stod(op.substr(last + 1));
            auto round = [](double v) { return std::fabs(v) < 1e-9 ? 0.0 : v; };
            ends.push_back(fmt::format("{:g} {:g}", round(x), round(y)));
        }
        EXPECT_EQ(ends, c.ends) << Joined(conv.ops);
    }
}

TEST(SvgConverter, GeometryBeyondTheRangeOfNumbersIsPassedOver) {
    // Each drawing holds one element whose numbers overflow, then a small
    // square: the element is not drawn, the square is.
    struct Case {
        const char* name;
        const char* element;
        int paints; ///< fills and strokes, the square's included
    };
    const Case cases[] = {
        {"an arc to a point beyond the range", "<path d='M -1e308 0 A 5 5 0 0 1 1e308 0' stroke='#000'/>", 1},
        {"an arc of radii -1e308", "<path d='M -1e308 -1e308 A -1e308 -1e308 0 1 0 1e308 1e308' stroke='#000'/>", 1},
        {"an arc inside a path", "<path d='M 0 0 L 5 5 A 5 5 0 0 1 1e308 0 L -1e308 0 A 5 5 0 1 1 1e308 0'/>", 1},
        {"a rectangle reaching beyond", "<rect x='1e308' width='1e308' height='1'/>", 1},
        {"a circle reaching beyond", "<circle cx='-1e308' r='1e308'/>", 1},
        {"an ellipse reaching beyond", "<ellipse cy='1e308' rx='1' ry='1e308'/>", 1},
        {"text moved beyond", "<text x='1e308' dx='1e308'>far</text>", 1},
        // The clip keeps no piece, so the clipped square shows nothing.
        {"a clip piece transformed beyond",
         "<clipPath id='c'><path d='M 0 0 L 1e300 0 L 0 1e300 Z' transform='scale(1e300)'/></clipPath>"
         "<rect width='9' height='9' clip-path='url(#c)'/>",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion conv = Convert(Svg(std::string(c.element) + "<rect width='1' height='1'/>",
                                            "viewBox='0 0 100 100' preserveAspectRatio='none'"),
                                        0, 0, 100 * 25.4 / 72, 100 * 25.4 / 72);
        const std::vector<std::string> ops = DrawingOps(conv.ops);
        for (const std::string& op : ops) {
            EXPECT_EQ(op.find("nan"), std::string::npos) << Joined(ops);
            EXPECT_EQ(op.find("inf"), std::string::npos) << Joined(ops);
        }
        EXPECT_EQ(Count(ops, "text far"), 0);
        EXPECT_EQ(Count(ops, "re 0 0 1 1"), 1) << Joined(ops);
        EXPECT_EQ(Count(ops, "f") + Count(ops, "S") + Count(ops, "B"), c.paints) << Joined(ops);
        EXPECT_TRUE(Balanced(conv.ops));
    }
}

// ---- Shapes --------------------------------------------------------------------------

TEST(SvgConverter, ShapeCallSequences) {
    struct Case {
        const char* name;
        const char* element;
        std::vector<std::string> ops;
    };
    const Case cases[] = {
        {"rectangle", "<rect x='1' y='2' width='3' height='4'/>", {"re 1 2 3 4", "f"}},
        {"one radius serves both", "<rect width='20' height='10' rx='0' ry='4'/>", {"roundedrect 0 0 20 10 4", "f"}},
        {"radii are at most half the side: 8 across, 5 down",
         "<rect width='20' height='10' rx='8'/>",
         {"m 8 0", "l 12 0", "c 16.42 0 20 2.239 20 5", "l 20 5", "c 20 7.761 16.42 10 12 10", "l 8 10",
          "c 3.582 10 0 7.761 0 5", "l 0 5", "c 0 2.239 3.582 0 8 0", "h", "f"}},
        {"no size, no drawing", "<rect width='0' height='10'/><rect width='-5' height='10'/>", {}},
        {"circle", "<circle cx='5' cy='6' r='7' stroke='#000'/>", {"ellipse 5 6 7 7", "B"}},
        {"circle without radius", "<circle cx='5' cy='6'/>", {}},
        {"ellipse keeps its radii",
         "<ellipse cx='5' cy='6' rx='10' ry='5' fill='none' stroke='#000'/>",
         {"ellipse 5 6 10 5", "S"}},
        {"ellipse with a zero radius", "<ellipse cx='5' cy='6' rx='10' ry='0'/>", {}},
        {"line with a stroke", "<line x1='1' y1='2' x2='3' y2='4' stroke='#000'/>", {"m 1 2", "l 3 4", "S"}},
        {"line without a stroke shows nothing", "<line x1='1' y1='2' x2='3' y2='4'/>", {}},
        {"polygon", "<polygon points='10,20 30,40 50,60'/>", {"polygon 3", "f"}},
        {"points with blanks and commas, odd last number", "<polygon points='10, 20, 30, 40 50'/>", {"polygon 2", "f"}},
        {"polyline stays open",
         "<polyline points='0,0 10,0 10,10' fill='none' stroke='#000'/>",
         {"m 0 0", "l 10 0", "l 10 10", "S"}},
        {"polyline filled: its fill closes it, its stroke does not",
         "<polyline points='0,0 10,0 10,10' stroke='#000'/>",
         {"m 0 0", "l 10 0", "l 10 10", "B"}},
        {"display none", "<rect width='5' height='5' display='none'/><g style='display:none'><rect/></g>", {}},
        {"unknown elements draw nothing, nor do their children", "<foo><rect width='5' height='5'/></foo>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion conv = Convert(Svg(c.element, "viewBox='0 0 100 100' preserveAspectRatio='none'"), 0, 0,
                                        100 * 25.4 / 72, 100 * 25.4 / 72);
        std::vector<std::string> ops = DrawingOps(conv.ops);
        // A path's own q/Q pair is kept; shapes drawn by the report have none.
        EXPECT_EQ(ops, c.ops) << Joined(conv.ops);
    }
}

// ---- Structure: groups, transforms, references -----------------------------------------

TEST(SvgConverter, TransformsWrapTheirElement) {
    const Conversion conv = Convert(Svg("<g transform='translate(10 20) rotate(90)'><rect width='5' height='5'/></g>"
                                        "<rect width='1' height='1' transform='scale(0)'/>"
                                        "<rect width='2' height='2' transform='nonsense'/>",
                                        "viewBox='0 0 100 100' preserveAspectRatio='none'"),
                                    0, 0, 100 * 25.4 / 72, 100 * 25.4 / 72);
    const auto ops = DrawingOps(conv.ops);
    const std::vector<std::string> expected{"q", "cm 0 1 -1 0 10 20", "re 0 0 5 5", "f", "Q",
                                            // scale(0) shows nothing; an unreadable transform is the identity
                                            "q", "cm 1 0 0 1 0 0", "re 0 0 2 2", "f", "Q"};
    EXPECT_EQ(ops, expected) << Joined(conv.ops);
}

TEST(SvgConverter, UseDrawsItsTargetShifted) {
    struct Case {
        const char* name;
        const char* body;
        std::vector<std::string> ops;
    };
    const Case cases[] = {
        {"target in defs",
         "<defs><rect id='r' width='5' height='5'/></defs><use xlink:href='#r' x='10'/>",
         {"q", "cm 1 0 0 1 10 0", "re 0 0 5 5", "f", "Q"}},
        {"target anywhere, plain href",
         "<g><rect id='r' width='5' height='5'/></g><use href='#r' y='3'/>",
         {"re 0 0 5 5", "f", "q", "cm 1 0 0 1 0 3", "re 0 0 5 5", "f", "Q"}},
        {"unknown target", "<use xlink:href='#nothing'/>", {}},
        {"not a local reference", "<defs><rect id='r' width='5' height='5'/></defs><use xlink:href='r'/>", {}},
        {"a symbol draws its children",
         "<symbol id='s'><rect width='5' height='5'/></symbol><use href='#s'/>",
         {"q", "cm 1 0 0 1 0 0", "re 0 0 5 5", "f", "Q"}},
        {"a use of its own ancestor ends",
         "<defs><g id='a'><rect width='1' height='1'/><use href='#a' x='1'/></g></defs><use href='#a'/>",
         {"q", "cm 1 0 0 1 0 0", "re 0 0 1 1", "f", "q", "cm 1 0 0 1 1 0", "re 0 0 1 1", "f", "Q", "Q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion conv = Convert(Svg(c.body, "viewBox='0 0 100 100' preserveAspectRatio='none'"), 0, 0,
                                        100 * 25.4 / 72, 100 * 25.4 / 72);
        EXPECT_EQ(DrawingOps(conv.ops), c.ops) << Joined(conv.ops);
    }
}

TEST(SvgConverter, SwitchesAndNestedDrawingsAreDrawnAsSvgDrawsThem) {
    struct Case {
        const char* name;
        const char* body;
        std::vector<std::string> ops;
    };
    const Case cases[] = {
        {"a switch draws its first child",
         "<switch><rect width='1' height='1'/><rect width='2' height='2'/></switch>",
         {"re 0 0 1 1", "f"}},
        {"a switch passes over what needs an extension and what is no drawing",
         "<switch><title>t</title><foreignObject requiredExtensions='http://example.org/x'/>"
         "<g requiredExtensions=''><rect width='1' height='1'/></g><g><rect width='2' height='2'/></g></switch>",
         {"re 0 0 2 2", "f"}},
        {"a switch chooses the drawing's own language, English",
         "<switch><rect systemLanguage='de' width='1' height='1'/><rect systemLanguage='fr, en-GB' width='2' "
         "height='2'/><rect width='3' height='3'/></switch>",
         {"re 0 0 2 2", "f"}},
        {"a switch without a child that holds draws nothing",
         "<switch><rect systemLanguage='de' width='1' height='1'/></switch>",
         {}},
        {"a switch whose chosen child is no shape draws nothing",
         "<switch><image width='1' height='1'/><rect width='2' height='2'/></switch>",
         {}},
        {"a nested drawing at its place, clipped to its size",
         "<svg x='10' y='20' width='30' height='40'><rect width='5' height='5'/></svg>",
         {"q", "cm 1 0 0 1 10 20", "q", "re 0 0 30 40", "W n", "re 0 0 5 5", "f", "Q", "Q"}},
        {"a nested drawing fits its viewBox into its size",
         "<svg x='10' width='50' height='20' viewBox='0 0 100 100'><rect width='5' height='5'/></svg>",
         {"q", "cm 1 0 0 1 10 0", "q", "re 0 0 50 20", "W n", "cm 0.2 0 0 0.2 15 0", "re 0 0 5 5", "f", "Q", "Q"}},
        {"a nested drawing without a size takes the drawing's",
         "<svg viewBox='0 0 10 10'><rect width='5' height='5'/></svg>",
         {"q", "q", "re 0 0 100 100", "W n", "cm 10 0 0 10 0 0", "re 0 0 5 5", "f", "Q", "Q"}},
        {"a nested drawing of no size draws nothing",
         "<svg width='0' height='10'><rect width='5' height='5'/></svg>",
         {}},
        {"a nested drawing's size in shares of the drawing's",
         "<svg x='10' width='50%' height='25%'><rect width='5' height='5'/></svg>",
         {"q", "cm 1 0 0 1 10 0", "q", "re 0 0 50 25", "W n", "re 0 0 5 5", "f", "Q", "Q"}},
        {"a nested drawing's viewBox covers its size from its lower left corner",
         "<svg width='50' height='20' viewBox='0 0 100 100' preserveAspectRatio='xMinYMax slice'><rect width='5' "
         "height='5'/></svg>",
         {"q", "q", "re 0 0 50 20", "W n", "cm 0.5 0 0 0.5 0 -30", "re 0 0 5 5", "f", "Q", "Q"}},
        {"a nested drawing's viewBox stretched to its size",
         "<svg width='50' height='20' viewBox='0 0 100 100' preserveAspectRatio='none'><rect width='5' "
         "height='5'/></svg>",
         {"q", "q", "re 0 0 50 20", "W n", "cm 0.5 0 0 0.2 0 0", "re 0 0 5 5", "f", "Q", "Q"}},
        {"lengths that do not read are none, or the drawing's",
         "<svg x='a' width='b' height='50'><rect width='5' height='5'/></svg>",
         {"q", "q", "re 0 0 100 50", "W n", "re 0 0 5 5", "f", "Q", "Q"}},
        {"a nested drawing of a viewBox of no size draws nothing",
         "<svg width='50' height='50' viewBox='0 0 0 10'><rect width='5' height='5'/></svg>",
         {}},
        {"a nested drawing's share is of the viewport around it",
         "<svg width='40' height='40' viewBox='0 0 10 10'><svg width='50%' height='50%'/></svg>",
         {"q", "q", "re 0 0 40 40", "W n", "cm 4 0 0 4 0 0", "q", "q", "re 0 0 5 5", "W n", "Q", "Q", "Q", "Q"}},
        {"a nested drawing drawn through a reference",
         "<defs><svg id='n' width='50%' height='50%'/></defs><use href='#n'/>",
         {"q", "cm 1 0 0 1 0 0", "q", "q", "re 0 0 50 50", "W n", "Q", "Q", "Q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion conv = Convert(Svg(c.body, "viewBox='0 0 100 100' preserveAspectRatio='none'"), 0, 0,
                                        100 * 25.4 / 72, 100 * 25.4 / 72);
        EXPECT_EQ(DrawingOps(conv.ops), c.ops) << Joined(conv.ops);
    }
}

TEST(SvgConverter, ReferencesThatMultiplyEnd) {
    // 24 levels of two references each would draw 2^24 rectangles; the
    // conversion stops at its budget of work instead, which a drawing of a
    // kilobyte spends on some 10,000 elements. Padded with a description of
    // a mebibyte, the drawing's budget is at its most, and still spent long
    // before the most elements one drawing may draw: each rectangle takes
    // four of them (its "use", itself, and half a group with its "use"
    // above), each charged as the element it is.
    std::string body = "<defs><rect id='l0' width='1' height='1'/>";
    for (int i = 1; i <= 24; ++i)
        body += fmt::format("<g id='l{}'><use href='#l{}'/><use href='#l{}' x='1'/></g>", i, i - 1, i - 1);
    body += "</defs><use href='#l24'/>";
    const std::string padded = body + "<desc>" + std::string(1 << 20, 'x') + "</desc>";
    struct Case {
        const char* name;
        std::string svg;
        int least, most; ///< rectangles drawn
        std::string warning;
    };
    const Case cases[] = {
        {"a kilobyte", Svg(body), 1000, 20000, WorkStop(Svg(body))},
        {"padded to a mebibyte", Svg(padded), 25000, static_cast<int>(SvgToPdfConverter::kMaxDrawnElements / 4),
         WorkStop(Svg(padded))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        pdftest::WarningLog warnings;
        const Conversion conv = Convert(c.svg);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(conv.result);
        EXPECT_TRUE(Balanced(conv.ops));
        const int drawn = Count(conv.ops, "re 0 0 1 1");
        EXPECT_GT(drawn, c.least);
        EXPECT_LE(drawn, c.most);
        EXPECT_EQ(warnings.warnings, std::vector<std::string>{c.warning});
        EXPECT_LT(seconds, 120);
    }
}

TEST(SvgConverter, TheWorkOfOneDrawingIsBounded) {
    // Drawings whose work multiplies, each converted in a child process
    // with 512 MiB and 60 s of processor time at hand: unbounded, each took
    // minutes or gigabytes. A small square follows what is refused; it is
    // drawn when an element was passed over, not when the drawing stopped.
    std::string nested = "<defs><clipPath id='c'><rect width='5' height='5'/></clipPath>"
                         "<rect id='l0' width='1' height='1' stroke='#000' clip-path='url(#c)'/>";
    for (int i = 1; i <= 10; ++i) {
        nested += fmt::format("<g id='l{}'>", i);
        for (int j = 0; j < 10; ++j) nested += fmt::format("<use href='#l{}' x='{}'/>", i - 1, j);
        nested += "</g>";
    }
    nested += "</defs><use href='#l10'/>";
    std::string classes = "<style>";
    for (int i = 0; i < 30000; ++i) classes += fmt::format(".a{{fill:#{:06x};stroke:none}} ", i);
    classes += "</style>";
    for (int i = 0; i < 10000; ++i) classes += "<rect class='a' width='2' height='2'/>";
    std::string attributes = "<defs><rect id='many' width='2' height='2'";
    for (int i = 0; i < 100000; ++i) attributes += fmt::format(" a{}='1'", i);
    attributes += "/></defs>";
    for (int i = 0; i < 10000; ++i) attributes += "<use href='#many'/>";
    std::string path = "M 0 0"; // just below the most path data of an element
    while (path.size() + 5 <= SvgToPdfConverter::kMaxPathData) path += " L1 1";
    std::string reused = "<defs><path id='p' fill='none' stroke='#000' d='" + path + "'/></defs>";
    for (int i = 0; i < 100; ++i) reused += "<use href='#p'/>";
    std::string inherited = "<g font-family='" + std::string(1 << 20, 'F') + "'>";
    for (int i = 0; i < 10000; ++i) inherited += "<text>t</text>";
    inherited += "</g>";
    std::string shifts;
    for (int i = 0; i < 100000; ++i) shifts += "translate(0) ";
    std::string shaded = "<linearGradient id='g' gradientTransform='" + shifts +
                         "'><stop stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>";
    for (int i = 0; i < 10000; ++i) shaded += "<rect width='2' height='2' fill='url(#g)'/>";

    // A small square follows each drawing.
    const std::string square = "<rect width='0.5' height='0.5'/>";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> warnings;
        int squares;
        int big; ///< 2 x 2 rectangles painted (a colour or a gradient); -1: some, not all
    };
    const Case cases[] = {
        {"references that multiply ten times over ten levels", nested, {WorkStop(Svg(nested + square))}, 0, 0},
        {"30,000 rules of one class on 10,000 elements", classes, {}, 1, 10000},
        {"an element of 100,000 attributes used 10,000 times",
         attributes,
         {"SVG drawing: elements with more than 256 attributes are not drawn"},
         1,
         0},
        {"the longest path data used 100 times", reused, {WorkStop(Svg(reused + square))}, 0, 0},
        // No font has a name that long: the name is cut where the readers
        // take it, and what the texts inherit is short.
        {"a font family of a megabyte inherited by 10,000 texts", inherited, {}, 1, 0},
        // The gradient's transform is read once, with the gradient.
        {"a gradient of a megabyte of transforms on 10,000 shapes", shaded, {}, 1, 10000},
        {"path data beyond the most an element may have",
         "<path fill='none' stroke='#000' d='" + path + path + "'/>",
         {"SVG drawing: shapes with more than 262144 characters of path data are not drawn"},
         1,
         0},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            pdftest::RunWithin(512, 60,
                               [&] {
                                   pdftest::WarningLog log;
                                   const Conversion conv = Convert(Svg(c.body + square));
                                   const int squares = Count(conv.ops, "re 0 0 0.5 0.5");
                                   const int big = Count(conv.ops, "re 0 0 2 2") + Count(conv.ops, "gradient 1");
                                   for (const std::string& w : log.warnings) std::cerr << w << "\n";
                                   std::cerr << squares << " squares, " << big << " big" << std::endl;
                                   const bool bigDrawn = c.big >= 0 ? big == c.big : big > 0 && big < 10000;
                                   return conv.result && log.warnings == c.warnings && squares == c.squares && bigDrawn;
                               }),
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(SvgConverter, EveryLoopOfADrawingIsChargedToItsBudget) {
    // Drawings whose work grows with the square of their parts, or with
    // what each part refers to, each in a child process with 1 GiB and 20 s
    // of processor time (60 s under the address sanitizer). Unbounded, each
    // took from 14 s to more than 90 s, or from 1 to 4 GB; charged to the
    // drawing's budget they take a second or two: drawn whole where that
    // fits the budget, stopped with the reason where it does not.
    using namespace testsupport::hostile;
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSeconds = 60;
#else
    constexpr unsigned kSeconds = 20;
#endif
    struct Case {
        const char* name;
        std::string svg;
        bool stops;                             ///< the budget ends the drawing
        std::vector<std::string> refusals = {}; ///< the warnings of other bounds, before the budget's
    };
    const Case cases[] = {
        {"20,000 stops taken by 10,000 gradients that refer to them", Svg(GradientReferences(20000, 10000)), false},
        {"a rule of 60,000 selectors and values of 1,000 characters",
         Svg(ManySelectors(60000)),
         false,
         {"SVG drawing: values of more than 128 characters are not read"}},
        // The class list is read once, with the group.
        {"a group naming 100,000 classes, drawn 20 times", Svg(LongClassList(100000, 20)), false},
        {"a text of 40,000 children, drawn 60,000 times", Svg(TextChildren(40000, 60000)), true},
        {"a text that switches its font 256 times, drawn 770 times", Svg(FontSwitches(770)), true},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings = c.refusals;
        if (c.stops) warnings.push_back(WorkStop(c.svg));
        EXPECT_EXIT(pdftest::RunWithin(1024, kSeconds,
                                       [&] {
                                           pdftest::WarningLog log;
                                           const Conversion conv = Convert(c.svg);
                                           for (const std::string& w : log.warnings) std::cerr << w << "\n";
                                           return conv.result && Balanced(conv.ops) && log.warnings == warnings;
                                       }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(SvgConverter, WorkThatCostsFarMoreThanItWasChargedEndsInTime) {
    // Drawings that drove loops nothing charged, or work priced at a tenth
    // of what it costs, each put through the report's reading (its values
    // put in, then converted) in a child process with 1 GiB and 10 s of
    // processor time (60 s under the address sanitizer). Before each loop
    // charged what it costs they took from 12 s to several minutes here; now
    // a second or two: stopped where their budget ends, drawn whole, or
    // refused by a bound of each element.
    using namespace testsupport::hostile;
    enum Ending { kWhole, kWorkStop };
    struct Case {
        const char* name;
        std::function<std::string()> body; ///< made in the child only
        Ending ending;
        std::vector<std::string> refusals = {}; ///< the warnings of other bounds, before the ending's
    };
    const Case cases[] = {
        {"10,000 children no reader draws, reached through five levels of ten references",
         [] { return SkippedChildren(10000, 5); }, kWorkStop},
        {"a display of a megabyte in a class rule of 300,000 elements",
         [] { return ClassValue("display", std::string(1 << 20, 'x'), 300000); },
         kWorkStop,
         {"SVG drawing: values of more than 128 characters are not read"}},
        {"a font size of a megabyte in a class rule of 10,000 elements",
         [] { return ClassValue("font-size", std::string(1 << 20, '1'), 10000); },
         kWhole,
         {"SVG drawing: values of more than 128 characters are not read"}},
        {"a switch whose first child names 500,000 languages, drawn 1,000 times",
         [] { return SwitchLanguages(500000, 1000); }, kWhole},
        {"a text in a list of 150,000 families", [] { return FamilyList(150000); }, kWhole},
        {"a value put into 500 nested elements around a million others", [] { return NestedIds("t1", 500, 1000000); },
         kWorkStop},
        {"a path of a million characters drawn 100 times",
         [] { return LongPath(1000000, 100); },
         kWhole,
         {"SVG drawing: shapes with more than 262144 characters of path data are not drawn"}},
        {"the longest path data an element may have, drawn 100 times",
         [] { return LongPath(SvgToPdfConverter::kMaxPathData, 100); }, kWorkStop},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(pdftest::RunWithin(1024, kReadingSeconds,
                                       [&] {
                                           const std::string svg = Svg(c.body(), "width='1000' height='1000'");
                                           const std::vector<std::shared_ptr<TextReplaceMapping>> mappings{
                                               std::make_shared<StaticReplaceMapping>(wxS("t1"), wxS("12.5"))};
                                           std::vector<std::string> expected = c.refusals;
                                           pdftest::WarningLog log;
                                           auto doc = ParseSvg(svg);
                                           if (c.ending == kWorkStop) expected.push_back(WorkStop(doc->GetRoot()));
                                           aquacommon::svg::ReplaceTexts(doc->GetRoot(), mappings, wxS("iso"));
                                           const Conversion conv = ConvertRoot(doc->GetRoot());
                                           for (const std::string& w : log.warnings) std::cerr << w << "\n";
                                           return conv.result && Balanced(conv.ops) && log.warnings == expected;
                                       }),
                    ::testing::ExitedWithCode(0), "");
        std::cerr << c.name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
}

TEST(SvgConverter, AReadingBeyondItsAllowanceOfProcessorTimeStopsThereWithItsWarning) {
    // The ceiling beneath the units holds whatever the prices: 100,000
    // small texts, read with a budget of a billion units that are meant to
    // cost 0.05 ns each, so that to the ceiling every price is two hundred
    // times too low. The budget would let the reading go on to the bound of
    // elements (1.3 s here); the ceiling stops it once it has taken its
    // allowance (0.2 s), within a few hundredths of a second after, says so
    // in one warning that names it, and the drawing keeps what it drew. In
    // a child process with 1 GiB and 10 s of processor time (60 s under the
    // address sanitizer), which measures the reading. (pdftest::RunWithin
    // ends a child whose reading reached its ceiling with 4.)
    constexpr aquacommon::WorkRate kRate{0, 1e9, 1e9, 0.05e-9, 2};
    const std::string svg = Svg(testsupport::hostile::Fanout("<text id='l0' x='1' y='5' font-size='4'>ab</text>", 5));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(1024, kReadingSeconds,
                                   [&] {
                                       const auto doc = ParseSvg(svg);
                                       pdftest::WarningLog log;
                                       PlainReport report;
                                       report.AddPage();
                                       SvgToPdfConverter converter;
                                       const double start = aquacommon::WorkMeter::ThreadSeconds();
                                       aquacommon::WorkMeter meter(0, kRate);
                                       converter.SetWorkMeter(&meter);
                                       const bool converted =
                                           converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 100);
                                       const double seconds = aquacommon::WorkMeter::ThreadSeconds() - start;
                                       const std::vector<std::string>& ops = report.GetOperationLog(1);
                                       const int texts = Count(ops, "text ab");
                                       for (const std::string& w : log.warnings) std::cerr << w << "\n";
                                       std::cerr << texts << " texts in " << seconds << " s" << std::endl;
                                       const std::vector<std::string> expected{
                                           fmt::format("SVG drawing: stopped after {:.2f} s of processor time, the "
                                                       "most this drawing may take",
                                                       meter.Allowance())};
                                       return converted && Balanced(ops) && meter.OverTime() &&
                                              log.warnings == expected && seconds >= meter.Allowance() &&
                                              seconds <= 1.1 * meter.Allowance() + 0.05 && texts > 1000;
                                   }),
                ::testing::ExitedWithCode(4), "");
}

TEST(SvgConverter, AReadingThatGrowsBeyondItsAllowanceOfMemoryStopsThereWithItsWarning) {
    // The ceiling of memory beside the units holds whatever the prices: the
    // 100,000 small texts again, each of which the page keeps, read with a
    // budget of a billion units and an allowance of memory scaled down to
    // 8 MiB, as if every price kept far more than it was charged for. The
    // budget would let the reading go on to the bound of elements; the
    // ceiling stops it once the process's memory grew by more than the
    // allowance, says so in one warning that names it, and the drawing
    // keeps what it drew, in a document that is written. In a child process
    // with 1 GiB (the free heap it inherits taken up first, so that what
    // the reading keeps grows the process) and 10 s of processor time (60 s
    // under the address sanitizer). (pdftest::RunWithin ends a child whose
    // reading reached its ceiling with 4.)
    constexpr aquacommon::WorkRate kRate{0, 1e9, 1e9, 0, 0, 1};
    constexpr double kAllowanceMiB = 8;
    const std::string svg = Svg(testsupport::hostile::Fanout("<text id='l0' x='1' y='5' font-size='4'>ab</text>", 5));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(
                    1024, kReadingSeconds,
                    [&] {
                        const auto doc = ParseSvg(svg);
                        pdftest::WarningLog log;
                        PlainReport report;
                        report.AddPage();
                        SvgToPdfConverter converter;
                        testsupport::TakeFreeHeap();
                        aquacommon::WorkMeter::SetMemoryAllowanceScale(
                            kAllowanceMiB * (1 << 20) / aquacommon::WorkMeter(0, kRate).MemoryAllowance());
                        aquacommon::WorkMeter meter(0, kRate);
                        converter.SetWorkMeter(&meter);
                        const bool converted = converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 100);
                        const std::vector<std::string>& ops = report.GetOperationLog(1);
                        const int texts = Count(ops, "text ab");
                        const bool written = report.CloseAndGetBuffer().GetLength() > 0;
                        for (const std::string& w : log.warnings) std::cerr << w << "\n";
                        std::cerr << texts << " texts" << std::endl;
                        const std::vector<std::string> expected{
                            "SVG drawing: stopped after 8 MiB of memory, the most this drawing may "
                            "take"};
                        return converted && Balanced(ops) && meter.OverMemory() && !meter.OverTime() &&
                               log.warnings == expected && texts > 0 && texts < 100000 && written;
                    }),
                ::testing::ExitedWithCode(4), "");
}

TEST(SvgConverter, ValuesPaintAndNamesCostWhatTheyAreCharged) {
    // Drawings whose work the report's reading takes for a small part of
    // what it costs: blanks looked through again for every id around them,
    // long values copied into every run or into every gradient that takes
    // them, clips of a deep chain written out again at every change,
    // stroked glyphs, names that all have one hash in the maps of ids and of
    // class rules, and opacities the document's writer looks up among all
    // those of the page before. Each is read as the report
    // reads a drawing (its values put in, converted into a rectangle and at
    // its own size, the document written) in a child process with 1 GiB and
    // 10 s of processor time (60 s under the address sanitizer), and says in
    // one line why it ended, if it did not end whole. With every loop
    // charged for what it does, each takes a second or two. Before, on a
    // machine busy with other builds, the whole reading took from 22 s (the
    // viewports with the squares at the bottom) to four minutes (the blanks)
    // of processor time.
    using namespace testsupport::hostile;
    const std::string kLongValues = "SVG drawing: values of more than 128 characters are not read";
    enum Ending { kWhole, kWorkStop };
    struct Case {
        const char* name;
        std::function<std::string()> body; ///< made in the child only
        Ending ending;
        std::string bound = {}; ///< the warning of a bound of values, before the ending's
    };
    const Case cases[] = {
        // Each text node is known blank or not once: the values go in whole.
        {"a value put into 500 nested groups around 15 MiB of blanks",
         [] { return NestedIdsAroundBlanks("t1", 500, std::size_t{15} << 20); }, kWhole},
        // A fill that long is not read; the runs themselves spend the budget.
        {"a fill of 64 KiB inherited by 256 runs of a text drawn 116 times",
         [] { return LongInheritedFill(std::size_t{64} << 10, 256, 116); }, kWorkStop, kLongValues},
        // Every square pays for the chain of clips it is written out with.
        {"240 nested viewports each turned by a degree, 12,000 pairs of squares at the bottom, one under a clip",
         [] { return TurnedViewports(240, 12000); }, kWorkStop},
        {"240 nested viewports each turned by a degree, a square at each on the way down and up, drawn 200 times",
         [] { return TurnedViewportsWalked(240, 200); }, kWorkStop},
        // A stroked glyph pays for the points of its outline.
        {"a text of 4,096 stroked snowmen drawn 64 times", [] { return StrokedGlyphs(4096, 64); }, kWorkStop},
        // Names of one toolkit hash spread under the keyed hash.
        {"32,768 ids of one hash", [] { return CollidingIds(32768); }, kWhole},
        {"8,191 ids of one hash and 1,000 references to a missing one, through two levels of ten references",
         [] { return MissingReferences(8191, 1000, 2); }, kWhole},
        {"8,191 class rules of one hash and 20,000 groups naming a missing one",
         [] { return MissingClass(8191, 20000, "g"); }, kWhole},
        // A rule keeps its values once for the classes it names, and a class
        // its name and its rule: what a list of selectors costs to read.
        {"a rule of 2,017 declarations naming 100,000 classes", [] { return ClassFanout(100000, "c", 2000); }, kWhole},
        {"a rule of 57 declarations naming 2,000,000 classes", [] { return ClassFanout(2000000, "", 40); }, kWhole},
        // A gradient's own values are looked at in place, once.
        {"a gradient of coordinates of 2 MB each, taken by 5,000 gradients",
         [] { return LongGradientChain(2000000, 5000); }, kWhole, kLongValues},
        // The page keeps no more than 256 opacities to look one up among.
        {"60,000 squares, each of an opacity of its own", [] { return DistinctOpacities(60000); }, kWhole},
        // A character no installed font has is drawn as a box of its code,
        // and its text tries every installed font once in each font.
        {"720 texts of 364 ideographs each at a size of 1", [] { return BoxedCharacters(720, 364, 1); }, kWorkStop},
        {"256 texts at sizes of their own, a letter and a pictograph no font has by turns, and a mebibyte of "
         "description",
         [] { return FallbackInEveryFont(256, 1024) + Description(std::size_t{1} << 20); }, kWorkStop},
        // Each change to another font is a piece laid out apart.
        {"64 texts of 4,096 characters, a letter and an arrow only another font has by turns",
         [] { return FontAlternation(64, 4096, "Liberation Serif"); }, kWorkStop},
        {"64 texts of 4,096 characters, a letter and a right-to-left mark by turns",
         [] { return DirectionMarks(64, 4096); }, kWorkStop},
        // Each character of a question mark between letters is a run of its
        // own direction, though of no script: the text library says so.
        {"64 texts of 4,096 characters, a letter and an Arabic question mark by turns",
         [] { return AlternatingDirections(64, 4096); }, kWorkStop},
        // Each turn of a text is a face of its own, its glyphs rendered anew.
        {"one text of 364 letters at a size of 4 drawn through 800 references each turned by an angle of its own",
         [] { return TurnedLetters(4, 800) + Description(800000); }, kWorkStop},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(pdftest::RunWithin(1024, kReadingSeconds,
                                       [&] {
                                           const std::string svg = Svg(c.body(), "width='1000' height='1000'");
                                           const std::vector<std::shared_ptr<TextReplaceMapping>> mappings{
                                               std::make_shared<StaticReplaceMapping>(wxS("t1"), wxS("12.5"))};
                                           std::set<std::string> expected;
                                           if (!c.bound.empty()) expected.insert(c.bound);
                                           if (c.ending == kWorkStop) expected.insert(WorkStop(svg));
                                           pdftest::WarningLog log;
                                           auto doc = ParseSvg(svg);
                                           aquacommon::svg::ReplaceTexts(doc->GetRoot(), mappings, wxS("iso"));
                                           PlainReport report;
                                           report.AddPage();
                                           report.SetXY(20, 30);
                                           SvgToPdfConverter converter;
                                           bool drawn =
                                               converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 80);
                                           report.AddPage();
                                           drawn =
                                               drawn && converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 0, 0);
                                           report.CloseAndGetBuffer();
                                           // The replacement and each conversion say once why they stopped.
                                           const std::set<std::string> said(log.warnings.begin(), log.warnings.end());
                                           for (const std::string& w : said) std::cerr << w << "\n";
                                           return drawn && Balanced(report.GetOperationLog(1)) &&
                                                  Balanced(report.GetOperationLog(2)) && said == expected;
                                       }),
                    ::testing::ExitedWithCode(0), "");
        std::cerr << c.name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
}

TEST(SvgConverter, DrawingCallsUnderAClipKeptAsBoxesCostItsBoxes) {
    // A clip whose edges run along the page's axes is kept by the graphics
    // library as the boxes its area is cut into, however it was built, and
    // every drawing call under it copies and keeps them; each run of a text
    // is a call of its own. Each drawing is read as the report reads it
    // (converted into a rectangle and at its own size, the document
    // written) in a child process with 1 GiB and 10 s of processor time (60
    // s under the address sanitizer). Before, a text of 4,096 runs under 200
    // bars across and 200 down (40,200 boxes) took 10.5 s and 4.6 GB, under
    // 100 each way 2.9 s and 1.2 GB, and 3,200 texts under two nested clips
    // of 200 bars each 7.7 s and 3 GB (the ceiling stopped it). Now a clip
    // of more boxes than the document may keep clips away what it holds, and
    // the calls under one within the bound pay for its boxes until the
    // budget ends them. A square is drawn before and after.
    using namespace testsupport::hostile;
    const std::string kBoxes = fmt::format("PDF document: a clip of more than {} boxes clips away everything it holds",
                                           PdfDocument::kMaxClipBoxes);
    struct Case {
        const char* name;
        std::function<std::string()> body; ///< made in the child only
        bool refused;                      ///< the clip is beyond the bound
        bool spent;                        ///< the budget ends the drawing
        bool after;                        ///< the square after it is drawn
    };
    const Case cases[] = {
        {"a text of 4,096 runs under a clip of 200 bars across and 200 down, in a drawing of a megabyte",
         [] { return TextUnderBars(200, 4096) + Description(900000); }, true, false, true},
        {"a text of 4,096 runs under a clip of 100 bars across and 100 down, in a drawing of 216 KB",
         [] { return TextUnderBars(100, 4096) + Description(185000); }, true, false, true},
        // The texts under a clip that clips away everything draw nothing and
        // cost nothing more: the square after them is drawn.
        {"3,200 texts under a clip of 200 bars across inside one of 200 bars down, in a drawing of a megabyte",
         [] { return TextsUnderCrossedClips(200, 3200) + Description(800000); }, true, false, true},
        {"a text of 4,096 runs drawn 8 times under a clip of 60 bars across inside one of 60 bars down",
         [] {
             std::string uses;
             for (int i = 0; i < 8; ++i) uses += "<use href='#t'/>";
             return "<defs><clipPath id='across'>" + Bars(60, true) + "</clipPath><clipPath id='down'>" +
                    Bars(60, false) + "</clipPath>" + AlternatingDirectionsText(4096, 0.4, 10, "id='t'") +
                    "</defs><g clip-path='url(#across)'><g clip-path='url(#down)'>" + uses + "</g></g>";
         },
         false, true, false},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(pdftest::RunWithin(
                        1024, kReadingSeconds,
                        [&] {
                            const std::string svg =
                                Svg("<rect width='5' height='5'/>" + c.body() + "<rect x='7' width='3' height='3'/>",
                                    "width='1000' height='1000'");
                            std::set<std::string> expected;
                            if (c.spent) expected.insert(WorkStop(svg));
                            if (c.refused) expected.insert(kBoxes);
                            pdftest::WarningLog log;
                            auto doc = ParseSvg(svg);
                            PlainReport report;
                            report.AddPage();
                            report.SetXY(20, 30);
                            SvgToPdfConverter converter;
                            bool drawn = converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 80);
                            report.AddPage();
                            drawn = drawn && converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 0, 0);
                            const bool written = report.CloseAndGetBuffer().GetLength() > 0;
                            const std::vector<std::string>& ops = report.GetOperationLog(1);
                            const bool before = Count(ops, "re 0 0 5 5") == 1;
                            const bool after = Count(ops, "re 7 0 3 3") == (c.after ? 1 : 0);
                            const std::set<std::string> said(log.warnings.begin(), log.warnings.end());
                            for (const std::string& w : said) std::cerr << w << "\n";
                            return drawn && written && before && after && Balanced(ops) && said == expected;
                        }),
                    ::testing::ExitedWithCode(0), "");
        std::cerr << c.name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
}

TEST(SvgConverter, TheCeilingStopsALongTextUnderAClipBetweenItsRuns) {
    // Two texts of 4,096 runs under a clip of 3,600 boxes, then a square,
    // read with a budget of a billion units meant to cost so little that the
    // ceiling of processor time comes first (0.05 s): each text is measured
    // and drawn in pieces, each charged as it goes, so the ceiling stops it
    // within a piece of its allowance (a few milliseconds, up to 33 seen
    // with every core busy; 50 allowed) and the drawing
    // keeps the pieces drawn, if any (measuring the first text takes most of
    // the allowance; the sanitizers' build, whose allowance is sixteen times
    // as large, draws the first text whole). Before, a text
    // was charged once and drawn whole, the ceiling read only at the next
    // (0.13 s). In a child process with 1 GiB and 10 s of processor time (60
    // s under the address sanitizer); pdftest::RunWithin ends a child whose
    // reading reached its ceiling with 4.
    using namespace testsupport::hostile;
    constexpr aquacommon::WorkRate kRate{0, 1e9, 1e9, 0.0125e-9, 2};
    const std::string svg =
        Svg("<defs><clipPath id='across'>" + Bars(60, true) + "</clipPath><clipPath id='down'>" + Bars(60, false) +
                "</clipPath></defs><g clip-path='url(#across)'>" +
                AlternatingDirectionsText(4096, 0.4, 10, "clip-path='url(#down)'") +
                AlternatingDirectionsText(4096, 0.4, 20, "clip-path='url(#down)'") + "</g><rect width='5' height='5'/>",
            "width='1000' height='1000'");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(
                    1024, kReadingSeconds,
                    [&] {
                        const auto doc = ParseSvg(svg);
                        pdftest::WarningLog log;
                        PlainReport report;
                        report.AddPage();
                        SvgToPdfConverter converter;
#if defined(__SANITIZE_ADDRESS__)
                        // There both texts were once drawn whole within the
                        // sixteen-fold allowance (0.76 of 0.8 s): at half of
                        // it the ceiling comes first on a quick machine too.
                        const testsupport::AllowanceScale half(0.5);
#endif
                        const double start = aquacommon::WorkMeter::ThreadSeconds();
                        aquacommon::WorkMeter meter(0, kRate);
                        converter.SetWorkMeter(&meter);
                        const bool converted = converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 100);
                        const double seconds = aquacommon::WorkMeter::ThreadSeconds() - start;
                        const std::vector<std::string>& ops = report.GetOperationLog(1);
                        const auto pieces = std::count_if(ops.begin(), ops.end(),
                                                          [](const auto& op) { return op.rfind("text ", 0) == 0; });
                        const std::vector<std::string> expected{aquacommon::svg::SpentWarning("SVG drawing", meter)};
                        for (const std::string& w : log.warnings) std::cerr << w << "\n";
                        std::cerr << "allowance " << meter.Allowance() << " s, took " << seconds << " s, " << pieces
                                  << " pieces drawn" << std::endl;
                        return converted && Balanced(ops) && meter.OverTime() && log.warnings == expected &&
                               seconds >= meter.Allowance() &&
                               seconds <= meter.Allowance() + 0.05 * aquacommon::kSlowBuildAllowance && pieces < 128;
                    }),
                ::testing::ExitedWithCode(4), "");
}

TEST(SvgConverter, WhatAReadingKeepsIsChargedForItsSize) {
    // What a reading keeps for the rest of a drawing, for each class of its
    // rules, each rule and each id, is charged at least a unit a byte, so
    // that the drawing's budget bounds the memory of its reading: the heap a
    // reading holds when it is done is no larger than the units it charged.
    // (The address sanitizer's allocator is not the one the C library
    // counts: there is nothing to compare under it.)
    using namespace testsupport::hostile;
    auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<double>(info.uordblks + info.hblkhd);
    };
    std::string rules = "<style>";
    for (int i = 0; i < 5000; ++i) rules += fmt::format(".a{{fill:#{:06x};stroke-width:{}}}", i, i % 10);
    rules += "</style>";
    std::string ids;
    for (int i = 0; i < 50000; ++i) ids += fmt::format("<g id='group{}'/>", i);
    struct Case {
        const char* name;
        std::string svg;
        wxString classes; ///< the classes of an element that takes the rules' values
    };
    const Case cases[] = {
        {"a rule of 100,000 classes", Svg(ClassFanout(100000, "c", 0)), wxString()},
        {"5,000 rules of one class, taken by an element", Svg(rules), wxS("a")},
        {"50,000 ids", Svg(ids), wxString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = ParseSvg(c.svg);
        const wxXmlNode* root = doc->GetRoot();
        aquacommon::WorkMeter meter(aquacommon::svg::DrawingBytes(root), aquacommon::svg::kDrawingWork);
        const auto work = [&](double units) { return meter.Charge(units); };
        const double before = heapInUse();
        auto sheet = std::make_shared<aquacommon::svg::SvgStyleSheet>();
        aquacommon::svg::SvgDrawing drawing(work, sheet);
        ASSERT_TRUE(sheet->AddAll(root, work));
        ASSERT_TRUE(drawing.IndexIds(root));
        std::vector<const aquacommon::svg::ClassValue*> taken;
        ASSERT_TRUE(sheet->Declarations(c.classes, work, taken));
        EXPECT_EQ(taken.empty(), c.classes.empty());
        const double kept = heapInUse() - before;
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_GT(kept, 0);
#endif
        EXPECT_LE(kept, meter.Used());
    }
}

TEST(SvgConverter, WhatADrawingHandsTheDocumentsWriterCostsWhatItIsCharged) {
    // Drawings whose writing out costs the document's writer far more than
    // their reading: shapes apart from each other, which the writer's
    // analysis of a page collected at a cost growing with the square of
    // their number (with the pieces of lines between their crossings where
    // lines cross), and gradients of colours of their own, each of which the
    // writer looks up among all the document's gradients before it. Each is
    // drawn at its own size three times on one page, as a report draws
    // several drawings, and the document written (its log of operations
    // off), in a child process with 1 GiB and 10 s of processor time (90 s
    // under the address sanitizer). Before, the cases took from 13 to 39 s of
    // processor time on a busy machine; now from 3 to 4 s, every drawing
    // stopped by its budget, and the gradients beyond the bound of the
    // colours a drawing brings in left out. Circles and rounded corners
    // scaled far beyond the page were written as millions of curves each
    // (the graphics library splits an arc by its size on the page): 20 s and
    // 76 MB of document for one circle; now four curves, whatever its size;
    // lying beyond the reach of the graphics library's coordinates, where
    // they wrapped around onto the page, they are left out, with a warning.
    using namespace testsupport::hostile;
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSeconds = 90;
#else
    constexpr unsigned kSeconds = 10;
#endif
    const std::string kGradientColours = fmt::format("SVG drawing: gradients beyond {} pairs of colours are not drawn",
                                                     aquacommon::svg::kMaxGradientColours);
    struct Case {
        const char* name;
        std::function<std::string()> body; ///< made in the child only
        std::string bound = {};            ///< the warning of a bound, besides the budget's
        bool spent = true;                 ///< stopped by its budget
    };
    const Case cases[] = {
        {"72,000 dots one unit apart, 285 a row", [] { return ScatteredDots(72000, 285); }},
        {"a grid of 285 by 400 lines drawn 200 times, and a mebibyte of description",
         [] { return LineGrid(285, 400, 200) + Description(std::size_t{1} << 20); }},
        {"40,000 gradients, each from a colour of its own, filling a dot each", [] { return DistinctGradients(40000); },
         kGradientColours},
        {"circles, an ellipse and a rounded rectangle of 1e15 units under a scale of 1e20",
         [] {
             return "<g transform='scale(1e20)'><circle r='1e15'/><circle r='2e15' fill='none' stroke='red'/>"
                    "<ellipse rx='1e15' ry='3e15'/><rect x='-1e15' y='-1e15' width='2e15' height='2e15' "
                    "rx='1e15'/></g>";
         },
         // They lie far beyond the reach of the graphics library's
         // coordinates, which wrapped them around onto the page: left out,
         // the rest drawn, and the budget not spent on them.
         "PDF document: shapes and texts farther than 8000000 points from the page, and gradients of numbers beyond "
         "1e+30, are not drawn",
         false},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(
            pdftest::RunWithin(1024, kSeconds,
                               [&] {
                                   pdftest::WarningLog log;
                                   const auto doc = ParseSvg(Svg(c.body(), kDotGridCanvas));
                                   // Every conversion spends the budget the drawing's size gives it.
                                   const aquacommon::WorkMeter meter(aquacommon::svg::DrawingBytes(doc->GetRoot()),
                                                                     aquacommon::svg::kDrawingWork);
                                   std::set<std::string> expected;
                                   if (c.spent)
                                       expected.insert(fmt::format("SVG drawing: stopped after {:.0f} units of work, "
                                                                   "the most this drawing may cost",
                                                                   meter.Budget()));
                                   if (!c.bound.empty()) expected.insert(c.bound);
                                   PlainReport report;
                                   // What the writer does is measured, not what the log of operations costs.
                                   report.EnableOperationLog(false);
                                   report.AddPage();
                                   bool drawn = true;
                                   for (int i = 0; i < 3; ++i) {
                                       report.SetXY(20, 30);
                                       SvgToPdfConverter converter;
                                       drawn = converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 0, 0) && drawn;
                                   }
                                   const bool written = report.CloseAndGetBuffer().GetSize() > 0;
                                   const std::set<std::string> said(log.warnings.begin(), log.warnings.end());
                                   for (const std::string& w : said) std::cerr << w << "\n";
                                   return drawn && written && said == expected;
                               }),
            ::testing::ExitedWithCode(0), "");
        std::cerr << c.name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
}

TEST(SvgConverter, EveryDrawingOfTheModulesAndReportsIsDrawnWhole) {
    // The drawings the image archive and the report fixtures hold, and those
    // of the drawing tests, cost a small part of their budget of work: each
    // is drawn whole, without a warning, also with half its allowance of
    // processor time (as on a machine twice as slow): far from its ceiling.
    std::vector<std::pair<std::string, std::shared_ptr<wxXmlDocument>>> drawings;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testsupport::SourceDir() / "tests/fixtures"))
        if (entry.path().extension() == ".svg")
            drawings.emplace_back(entry.path().string(),
                                  FileLoadPolicy::Load(wxString::FromUTF8(entry.path().filename().string()),
                                                       wxString::FromUTF8(entry.path().parent_path().string())));
    const wxString data = wxString::FromUTF8((testsupport::SourceDir() / "data").string() + "/");
    for (const char* entry : {"svg/plant.svg", "svg/iex_plant.svg"})
        drawings.emplace_back(entry, ArchiveLoadPolicy::Load(wxString::FromUTF8(entry), data));
    ASSERT_GE(drawings.size(), 10u);
    for (const auto& [name, doc] : drawings) {
        for (const double scale : testsupport::kHonestScales) {
            SCOPED_TRACE(name + " at " + std::to_string(scale) + " of the allowance");
            const testsupport::AllowanceScale allowance(scale);
            ASSERT_TRUE(doc && doc->GetRoot());
            pdftest::WarningLog log;
            PlainReport report;
            report.AddPage();
            SvgToPdfConverter converter;
            EXPECT_TRUE(converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 100));
            const double budget =
                aquacommon::WorkMeter(aquacommon::svg::DrawingBytes(doc->GetRoot()), aquacommon::svg::kDrawingWork)
                    .Budget();
            EXPECT_GT(converter.WorkUsed(), 0);
            // A small drawing painted all over with gradients costs more: each
            // pixel of a gradient is worked out on its own.
            EXPECT_LT(converter.WorkUsed(), budget / (name.ends_with("gradients.svg") ? 4 : 8));
            EXPECT_EQ(log.warnings, std::vector<std::string>{});
        }
    }
    EXPECT_EQ(aquacommon::WorkMeter::CeilingsReached(), 0u);
}

TEST(SvgConverter, ThePaintedAreaOfOneDrawingIsBounded) {
    // What a drawing paints counts as the share of the drawing's area that
    // each fill or stroke covers, whatever the number of elements: 10,000
    // see-through rectangles over the whole drawing, made of a 2 KB file by
    // references, stop after the bound (a thousand areas); pieces of the
    // drawing, and shapes mostly outside it, count for what of them shows.
    // Each case in a child process with 512 MiB and 60 s of processor time.
    const std::string painted = "SVG drawing: stopped after painting 1000 times the drawing's area, the most one "
                                "drawing may paint";
    // The bound of the painted area on its own: the drawings get a budget of
    // work far beyond the largest, which would end them first (see
    // EveryLoopOfADrawingIsChargedToItsBudget).
    constexpr aquacommon::WorkRate kBeyondAnyBudget{0, 1e12, 1e12};
    struct Case {
        const char* name;
        std::string body;
        const char* shape; ///< the operation of the shape that is multiplied
        int drawn;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"see-through rectangles over the whole drawing",
         testsupport::hostile::Fanout("<rect id='l0' width='100' height='100' fill='red' fill-opacity='0.01'/>", 4),
         "re 0 0 100 100",
         1000,
         {painted}},
        {"a small rectangle scaled over the whole drawing",
         testsupport::hostile::Fanout(
             "<rect id='l0' width='1' height='1' transform='scale(1000)' fill-opacity='0.01'/>", 4),
         "re 0 0 1 1",
         1000,
         {painted}},
        {"stroked rectangles over the whole drawing",
         testsupport::hostile::Fanout(
             "<rect id='l0' width='98' height='98' fill='none' stroke='red' stroke-width='4'/>", 4),
         "re 0 0 98 98",
         1000,
         {painted}},
        {"rectangles of a hundredth of the drawing",
         testsupport::hostile::Fanout("<rect id='l0' x='20' y='20' width='10' height='10' fill-opacity='0.01'/>", 4),
         "re 20 20 10 10",
         10000,
         {}},
        {"rectangles mostly outside the drawing",
         testsupport::hostile::Fanout(
             "<rect id='l0' x='-1000' y='-1000' width='1010' height='1010' fill-opacity='0.01'/>", 4),
         "re -1000 -1000 1010 1010",
         10000,
         {}},
        // Two thousand: counted as whole areas they would cross the bound
        // twice over.
        {"lines across the drawing",
         testsupport::hostile::Fanout("<g id='l0'><line x1='0' y1='50' x2='100' y2='50' stroke='#000' "
                                      "stroke-width='0.5'/><line x1='0' y1='50' x2='100' y2='50' stroke='#000' "
                                      "stroke-width='0.5'/></g>",
                                      3),
         "l 100 50",
         2000,
         {}},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(512, 60,
                                       [&] {
                                           pdftest::WarningLog log;
                                           aquacommon::WorkMeter meter(0, kBeyondAnyBudget);
                                           auto doc = ParseSvg(Svg(c.body));
                                           const Conversion conv =
                                               ConvertRoot(doc->GetRoot(), 0, 0, 100, 100, 20, 30, &meter);
                                           const int drawn = Count(conv.ops, c.shape);
                                           for (const std::string& w : log.warnings) std::cerr << w << "\n";
                                           std::cerr << drawn << " drawn" << std::endl;
                                           return conv.result && Balanced(conv.ops) && drawn == c.drawn &&
                                                  log.warnings == c.warnings;
                                       }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(SvgConverter, TheTextWorkOfOneDrawingIsBounded) {
    // Every font a drawing names costs a look-up that the font library keeps
    // (a few milliseconds and kilobytes each), and every character of text
    // is laid out: fonts, the length of one text and the text of one
    // drawing are bounded, texts in one font are not. Each case in a child
    // process with 512 MiB and 60 s of processor time.
    auto texts = [](int count, const std::function<std::string(int)>& attributes, const std::string& content) {
        std::string body;
        for (int i = 0; i < count; ++i) body += "<text " + attributes(i) + ">" + content + "</text>";
        return body;
    };
    const std::string fonts = "SVG drawing: texts in more than 256 fonts are not drawn";
    const std::string cut = "SVG drawing: texts are cut after 4096 characters";
    const std::string laidOut = "SVG drawing: texts beyond 262144 characters are not drawn";
    struct Case {
        const char* name;
        std::string body;
        int texts;           ///< text operations
        std::size_t longest; ///< characters of the longest text drawn
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"50,000 texts, each in a family of its own",
         texts(
             50000, [](int i) { return fmt::format("font-family='family{}'", i); }, "a"),
         256,
         1,
         {fonts}},
        // A unit apart: sizes within one whole size are dearer to look up
        // (each compared with those before it, aquacommon::svg::FontsAlike).
        {"20,000 texts, each in a size of its own a unit apart, with a description of 4 KB (the budget's room for "
         "laying out and drawing the 256 whose fonts are looked up)",
         texts(
             20000, [](int i) { return fmt::format("font-size='{:.4f}'", 8 + i * 1.0001); }, "a") +
             "<desc>" + std::string(4096, 'x') + "</desc>",
         256,
         1,
         {fonts}},
        {"20,000 texts in one font, with a description that gives the drawing the largest budget",
         texts(
             20000, [](int) { return std::string("font-size='8'"); }, "a") +
             "<desc>" + std::string(1 << 20, 'x') + "</desc>",
         20000,
         1,
         {}},
        {"one text of 15 MB",
         texts(
             1, [](int) { return std::string(); }, std::string(15 << 20, 'x')),
         1,
         4096,
         {cut}},
        {"a thousand texts of 4096 characters",
         texts(
             1000, [](int) { return std::string(); }, std::string(4096, 'x')),
         64,
         4096,
         {laidOut}},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(512, 60,
                                       [&] {
                                           pdftest::WarningLog log;
                                           const Conversion conv = Convert(Svg(c.body));
                                           int texts = 0;
                                           std::size_t longest = 0;
                                           for (const std::string& op : conv.ops) {
                                               if (op.rfind("text ", 0) != 0) continue;
                                               ++texts;
                                               longest = std::max(longest, op.size() - 5);
                                           }
                                           for (const std::string& w : log.warnings) std::cerr << w << "\n";
                                           std::cerr << texts << " texts, the longest " << longest << std::endl;
                                           return conv.result && texts == c.texts && longest == c.longest &&
                                                  log.warnings == c.warnings;
                                       }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(SvgConverter, DeepNestingDrawsTheReachableLevels) {
    std::string body;
    for (int i = 0; i < 5000; ++i) body += "<g>";
    body += "<rect width='1' height='1'/>";
    for (int i = 0; i < 5000; ++i) body += "</g>";
    // Deeper than the load policies read a drawing, but another reader could
    // hand the converter such a tree: the toolkit's loader builds it.
    const std::string text = Svg("<rect width='2' height='2'/>" + body);
    wxXmlDocument doc;
    wxMemoryInputStream in(text.data(), text.size());
    ASSERT_TRUE(doc.Load(in));
    const Conversion conv = ConvertRoot(doc.GetRoot());
    EXPECT_TRUE(conv.result);
    EXPECT_EQ(Count(conv.ops, "re 0 0 1 1"), 0);
    EXPECT_TRUE(Balanced(conv.ops));
}

// ---- Clipping --------------------------------------------------------------------------

TEST(SvgConverter, ClipPathsAreUnionsAndUnwindInOrder) {
    struct Case {
        const char* name;
        const char* body;
        std::vector<std::string> ops;
    };
    const Case cases[] = {
        {"two rectangles make one clip",
         "<clipPath id='c'><rect width='5' height='5'/><rect x='3' y='3' width='5' height='5'/></clipPath>"
         "<rect width='10' height='10' clip-path='url(#c)'/><rect width='1' height='1'/>",
         {"q", "re 0 0 5 5", "re 3 3 5 5", "W n", "re 0 0 10 10", "f", "Q", "re 0 0 1 1", "f"}},
        {"shapes of every kind, transformed",
         "<clipPath id='c'><circle r='2'/><path d='M 0 0 L 4 0 L 4 4 Z' transform='translate(1 1)'/></clipPath>"
         "<rect width='10' height='10' clip-path='url(#c)'/>",
         {"q", "m 2 0", "c 2 1.105 1.105 2 0 2", "c -1.105 2 -2 1.105 -2 0", "c -2 -1.105 -1.105 -2 0 -2",
          "c 1.105 -2 2 -1.105 2 0", "h", "m 1 1", "l 5 1", "l 5 5", "h", "W n", "re 0 0 10 10", "f", "Q"}},
        {"nested clips each end once",
         "<clipPath id='a'><rect width='8' height='8'/></clipPath><clipPath id='b'><rect width='4' height='4'/>"
         "</clipPath><g clip-path='url(#a)'><rect width='10' height='10' clip-path='url(#b)'/>"
         "<rect width='9' height='9'/></g><rect width='1' height='1'/>",
         {"q", "re 0 0 8 8", "W n", "q", "re 0 0 4 4", "W n", "re 0 0 10 10", "f", "Q", "re 0 0 9 9", "f", "Q",
          "re 0 0 1 1", "f"}},
        {"an unknown clip draws unclipped",
         "<rect width='10' height='10' clip-path='url(#none)'/>",
         {"re 0 0 10 10", "f"}},
        {"a clip of only a line clips everything away",
         "<clipPath id='c'><line x2='5' y2='5'/></clipPath><rect width='10' height='10' clip-path='url(#c)'/>",
         {"q", "W n", "re 0 0 10 10", "f", "Q"}},
        {"clip-rule evenodd of every child",
         "<clipPath id='c'><path clip-rule='evenodd' d='M0 0H9V9H0Z M3 3H6V6H3Z'/>"
         "</clipPath><rect width='10' height='10' clip-path='url(#c)'/>",
         {"q", "m 0 0", "l 9 0", "l 9 9", "l 0 9", "h", "m 3 3", "l 6 3", "l 6 6", "l 3 6", "h", "W* n", "re 0 0 10 10",
          "f", "Q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion conv = Convert(Svg(c.body, "viewBox='0 0 100 100' preserveAspectRatio='none'"), 0, 0,
                                        100 * 25.4 / 72, 100 * 25.4 / 72);
        EXPECT_EQ(DrawingOps(conv.ops), c.ops) << Joined(conv.ops);
        EXPECT_TRUE(Balanced(conv.ops));
    }
}

// ---- Gradients ----------------------------------------------------------------------------

TEST(SvgConverter, GradientFillsArePaintedInsideTheShape) {
    struct Case {
        const char* name;
        const char* body;
        std::vector<std::string> ops;
    };
    const char* defs = "<defs><linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' "
                       "stop-color='blue'/></linearGradient><linearGradient id='empty'/>"
                       "<linearGradient id='one'><stop stop-color='#0f0'/></linearGradient>"
                       "<linearGradient id='ref' href='#g' gradientUnits='userSpaceOnUse' x2='20'/></defs>";
    const Case cases[] = {
        {"clip, the gradient over the bounding box, then the stroke",
         "<rect x='10' y='20' width='30' height='40' fill='url(#g)' stroke='#000'/>",
         {"q", "m 10 20", "l 40 20", "l 40 60", "l 10 60", "h", "W n", "cm 30 0 0 40 10 20", "gradient 1", "Q",
          "re 10 20 30 40", "S"}},
        {"user space: a square of that space",
         "<rect x='10' y='20' width='30' height='40' fill='url(#ref)'/>",
         {"q", "m 10 20", "l 40 20", "l 40 60", "l 10 60", "h", "W n", "cm 1 0 0 1 0 0", "gradient 1", "Q"}},
        {"a gradient without stops paints nothing", "<rect width='5' height='5' fill='url(#empty)'/>", {}},
        {"one stop is a plain colour", "<rect width='5' height='5' fill='url(#one)'/>", {"re 0 0 5 5", "f"}},
        {"an unknown gradient with a fallback colour",
         "<rect width='5' height='5' fill='url(#nothing) red'/>",
         {"re 0 0 5 5", "f"}},
        {"an unknown gradient without one", "<rect width='5' height='5' fill='url(#nothing)'/>", {}},
        {"no area, no gradient",
         "<path d='M 0 0 H 10' fill='url(#g)' stroke='#000'/>",
         {"q", "m 0 0", "l 10 0", "S", "Q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion conv = Convert(Svg(std::string(defs) + c.body, "viewBox='0 0 100 100' "
                                                                        "preserveAspectRatio='none'"),
                                        0, 0, 100 * 25.4 / 72, 100 * 25.4 / 72);
        EXPECT_EQ(DrawingOps(conv.ops), c.ops) << Joined(conv.ops);
    }
}

TEST(SvgConverter, ADrawingsGradientsBringTheDocumentFewNewColoursAndPayForTheirLookUp) {
    // The document's writer keeps a colour function for each pair of
    // colours its gradients run between and looks every gradient painted up
    // among all of them. A drawing brings at most kMaxGradientColours new
    // pairs; gradients of pairs the document keeps are drawn beyond them,
    // and another drawing of the document brings its own.
    const std::size_t bound = aquacommon::svg::kMaxGradientColours;
    auto gradients = [](std::size_t first, std::size_t count, std::size_t again) {
        std::string body;
        for (std::size_t i = first; i < first + count; ++i)
            body += fmt::format("<linearGradient id='g{0}'><stop stop-color='#{0:06x}'/><stop offset='1' "
                                "stop-color='#fff'/></linearGradient><rect width='1' height='1' fill='url(#g{0})'/>",
                                i);
        for (std::size_t i = 0; i < again; ++i)
            body += fmt::format("<rect width='1' height='1' fill='url(#g{})'/>", first);
        return Svg(body);
    };
    const std::string kBound = fmt::format("SVG drawing: gradients beyond {} pairs of colours are not drawn", bound);
    struct Step {
        const char* name;
        std::string svg;
        std::size_t painted;               ///< gradients painted
        std::vector<std::string> warnings; ///< logged
    };
    const Step steps[] = {
        {"one pair beyond the bound, then the first pair twice again", gradients(0, bound + 1, 2), bound + 2, {kBound}},
        {"another drawing brings pairs of its own", gradients(bound + 1, 2, 0), 2, {}},
        {"the first again: its last pair is new to the document, the others known",
         gradients(0, bound + 1, 0),
         bound + 1,
         {}},
    };
    PlainReport report;
    report.AddPage();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const auto doc = ParseSvg(step.svg);
        const std::size_t before = report.GetOperationLog(1).size();
        pdftest::WarningLog log;
        SvgToPdfConverter converter;
        EXPECT_TRUE(converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 100));
        const auto& ops = report.GetOperationLog(1);
        const auto painted = std::count_if(ops.begin() + static_cast<std::ptrdiff_t>(before), ops.end(),
                                           [](const std::string& op) { return op.rfind("gradient ", 0) == 0; });
        EXPECT_EQ(static_cast<std::size_t>(painted), step.painted);
        EXPECT_EQ(log.warnings, step.warnings);
    }
    EXPECT_EQ(report.ColourFunctions(), bound + 3);

    // Each gradient painted pays for the look-up among all the pairs the
    // document keeps.
    const auto one = ParseSvg(gradients(0, 1, 0));
    SvgToPdfConverter converter;
    PlainReport fresh;
    fresh.AddPage();
    converter.ConvertSvgToPdf(one->GetRoot(), &fresh, 0, 0, 100, 100);
    const double alone = converter.WorkUsed();
    converter.ConvertSvgToPdf(one->GetRoot(), &report, 0, 0, 100, 100);
    EXPECT_NEAR(converter.WorkUsed() - alone,
                aquacommon::svg::kWorkPerColourFunction * static_cast<double>(report.ColourFunctions() - 1), 1e-3);
}

TEST(SvgConverter, GradientColoursAndStopsAsDrawn) {
    // Left end, middle and right end of gradient bands 100 mm wide.
    struct Case {
        const char* name;
        const char* stops;
        int left[3], middle[3], right[3];
    };
    const Case cases[] = {
        {"red to blue",
         "<stop offset='0%' stop-color='#ff0000'/><stop offset='100%' stop-color='#0000ff'/>",
         {255, 0, 0},
         {128, 0, 128},
         {0, 0, 255}},
        {"three stops: first and last count",
         "<stop offset='0' stop-color='red'/><stop offset='0.5' "
         "stop-color='#0f0'/><stop offset='1' stop-color='blue'/>",
         {255, 0, 0},
         {128, 0, 128},
         {0, 0, 255}},
        {"the style's stop colour wins",
         "<stop offset='0' stop-color='#ff0000' style='stop-color:#00ff00'/>"
         "<stop offset='1' stop-color='#00ff00'/>",
         {0, 255, 0},
         {0, 255, 0},
         {0, 255, 0}},
        {"offsets are kept",
         "<stop offset='0.5' stop-color='#000'/><stop offset='1' stop-color='#fff'/>",
         {0, 0, 0},
         {0, 0, 0},
         {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const wxImage page = RenderSvg(Svg(std::string("<linearGradient id='g'>") + c.stops +
                                               "</linearGradient><rect width='100' height='10' fill='url(#g)'/>",
                                           "viewBox='0 0 100 10'"),
                                       dir, 0, 0, 100, 10);
        EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(page, 21, 35), c.left[0], c.left[1], c.left[2]));
        EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(page, 70, 35), c.middle[0], c.middle[1], c.middle[2], 50));
        EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(page, 119, 35), c.right[0], c.right[1], c.right[2]));
    }
}

// ---- Paint ---------------------------------------------------------------------------------

TEST(SvgConverter, PaintAsSvgMeansIt) {
    // Each case draws a 10 mm square at x = 20 + 15 i mm after a red one
    // that leaves the red fill in the document.
    struct Case {
        const char* name;
        const char* attributes;
        int rgb[3];
    };
    const Case cases[] = {
        {"no fill is black", "", {0, 0, 0}},
        {"short red", "fill='#f00'", {255, 0, 0}},
        {"short white", "fill='#fff'", {255, 255, 255}},
        {"a colour name", "fill='DarkOrange'", {255, 140, 0}},
        {"rgb() clamped", "fill='rgb(300, 0, 0)'", {255, 0, 0}},
        {"fill from the group", "fill='inherit'", {0, 0, 255}},
        {"the style attribute beats the attribute", "fill='red' style='fill:lime'", {0, 255, 0}},
        {"fill none shows what is below", "fill='none'", {255, 0, 0}},
        {"an opacity", "fill='#000' fill-opacity='0.5'", {128, 0, 0}},
    };
    std::string body = "<g fill='blue'>";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        body += fmt::format("<rect x='{}' y='0' width='10' height='10' fill='red'/><rect x='{}' y='0' width='10' "
                            "height='10' {}/>",
                            15 * i, 15 * i, cases[i].attributes);
    body += "</g>";
    // The group's blue is what "inherit" reaches; the rest set their own paint
    // or none (then the initial black, not the blue: a case without fill is
    // drawn outside the group).
    body += "<rect x='0' y='20' width='10' height='10' fill='red'/><rect x='0' y='20' width='10' height='10'/>";
    testsupport::TempDir dir;
    const wxImage page = RenderSvg(Svg(body, "viewBox='0 0 200 40'"), dir, 0, 0, 200, 40);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (i == 0) continue; // inside the group "no fill" is the group's blue; see below
        EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(page, 25 + 15.0 * i, 35), cases[i].rgb[0], cases[i].rgb[1],
                                  cases[i].rgb[2], 30));
    }
    EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(page, 25, 35), 0, 0, 255, 30)) << "inherited from the group";
    EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(page, 25, 55), 0, 0, 0, 30)) << "no fill anywhere: black";
}

// ---- Text ---------------------------------------------------------------------------------

TEST(SvgConverter, TextCallSequences) {
    struct Case {
        const char* name;
        const char* element;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"content once", "<text x='1' y='2'>Hello</text>", {"text Hello"}},
        {"blanks collapse and the ends go", "<text>  a \n  b\tc  </text>", {"text a b c"}},
        {"a span and the text around it",
         "<text>Flow: <tspan font-weight='bold'>12.5</tspan> m3/h</text>",
         {"text Flow: ", "text 12.5", "text  m3/h"}},
        {"character data", "<text><![CDATA[a<b]]></text>", {"text a<b"}},
        {"nested spans", "<text><tspan>a<tspan>b</tspan></tspan></text>", {"text a", "text b"}},
        {"spans in other elements are not text", "<text>a<foo>b</foo></text>", {"text a"}},
        {"empty text draws nothing", "<text>   </text>", {}},
        {"a hidden span", "<text>a<tspan display='none'>b</tspan></text>", {"text a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion conv = Convert(Svg(c.element));
        std::vector<std::string> texts;
        for (const std::string& op : conv.ops)
            if (op.rfind("text ", 0) == 0) texts.push_back(op);
        EXPECT_EQ(texts, c.texts) << Joined(conv.ops);
    }
}

TEST(SvgConverter, TextPlacementAndPaint) {
    // Words found back with their boxes: anchors, spans continuing the line,
    // dx, absolute spans, sizes and colours.
    testsupport::TempDir dir;
    PlainReport report;
    report.AddPage();
    report.SetXY(0, 0);
    auto doc = ParseSvg(Svg("<g font-family='DejaVu Sans' font-size='10'>"
                            "<text x='100' y='20' text-anchor='middle'>Centre</text>"
                            "<text x='100' y='40' text-anchor='end'>Right</text>"
                            "<text x='10' y='60'>Flow <tspan fill='red'>12.5</tspan> <tspan dx='20'>m3</tspan></text>"
                            "<text x='10' y='80'><tspan x='50'>Moved</tspan></text>"
                            "<text x='10' y='100' font-size='20' style='font-size:5'>small</text>"
                            "<text x='10' y='120' fill='none'>invisible</text>"
                            "</g>",
                            "viewBox='0 0 200 200'"));
    SvgToPdfConverter converter;
    // 1 unit = 1 mm
    ASSERT_TRUE(converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 200, 200));
    const auto words = pdftest::Words(pdftest::Save(report, dir));
    auto mm = [](double pt) { return pt * 25.4 / 72; };
    const pdftest::Word* centre = pdftest::FindWord(words, "Centre");
    ASSERT_TRUE(centre);
    EXPECT_NEAR(mm((centre->xMin + centre->xMax) / 2), 100, 0.5);
    const pdftest::Word* right = pdftest::FindWord(words, "Right");
    ASSERT_TRUE(right);
    EXPECT_NEAR(mm(right->xMax), 100, 0.5);
    const pdftest::Word* flow = pdftest::FindWord(words, "Flow");
    const pdftest::Word* value = pdftest::FindWord(words, "12.5");
    const pdftest::Word* unit = pdftest::FindWord(words, "m3");
    ASSERT_TRUE(flow && value && unit);
    EXPECT_GT(value->xMin, flow->xMax); // the span follows, it does not overlap
    EXPECT_NEAR(mm(unit->xMin - value->xMax), 20 + mm(value->xMax - value->xMin) * 0 + 2.8, 1.5);
    const pdftest::Word* moved = pdftest::FindWord(words, "Moved");
    ASSERT_TRUE(moved);
    EXPECT_NEAR(mm(moved->xMin), 50, 0.5);
    const pdftest::Word* small = pdftest::FindWord(words, "small");
    ASSERT_TRUE(small);
    EXPECT_LT(mm(small->yMax - small->yMin), 7); // drawn at 5, not 20
    EXPECT_FALSE(pdftest::FindWord(words, "invisible"));
}

namespace {

/// Whether the document has two pages, the report's texts around the
/// drawing on the first, and the drawing's `drawn` texts; what is missing
/// goes to the standard error.
bool HasReportAround(const std::filesystem::path& pdf, const std::vector<std::string>& drawn) {
    const std::string info = pdftest::PdfInfo(pdf);
    const std::string first = pdftest::PageText(pdf, 1);
    bool whole = info.find("Pages:           2") != std::string::npos;
    std::vector<std::string> expected = drawn;
    expected.insert(expected.end(), {"before", "after"});
    for (const std::string& text : expected)
        if (first.find(text) == std::string::npos) {
            std::cerr << "missing on the first page: " << text << "\n";
            whole = false;
        }
    whole = whole && pdftest::PageText(pdf, 2).find("second") != std::string::npos;
    if (!whole) std::cerr << info << first << std::endl;
    return whole;
}

/// A drawing put into a report between texts of the report's own, on the
/// first of two pages (100 x 80 mm, 20 mm right of and 30 mm below the
/// position after the first text), the document saved and
/// read back. `value`, when given, is put into the drawing's element "t1"
/// first. In the child of a death test: true when it was written with the
/// report's texts and the drawing's `drawn` texts (and, with `redSquare`,
/// the square of a viewBox of 100 from 60 to 90 red, and blue at each of the
/// points `blue` of that viewBox), and the warnings were `expected`.
bool ReportAround(const std::string& svg, const std::vector<std::string>& drawn,
                  const std::vector<std::string>& expected, const wxString& value = wxString(), bool redSquare = false,
                  const std::vector<std::pair<double, double>>& blue = {}) {
    pdftest::WarningLog log;
    auto doc = ParseSvg(svg);
    if (!value.empty())
        aquacommon::svg::ReplaceTexts(doc->GetRoot(), {std::make_shared<StaticReplaceMapping>(wxS("t1"), value)},
                                      wxS("iso"));
    PlainReport report;
    report.AddPage();
    report.SetFont(wxS("Arial"), wxString(), 12);
    report.Text(20, 20, wxS("before"));
    // The drawing's rectangle, at (20, 30) mm from the current position.
    const double left = report.GetX() + 20, top = report.GetY() + 30;
    SvgToPdfConverter converter;
    converter.ConvertSvgToPdf(doc->GetRoot(), &report, 20, 30, 100, 80);
    report.SetFont(wxS("Arial"), wxString(), 12);
    report.Text(20, 150, wxS("after"));
    report.AddPage();
    report.Text(20, 20, wxS("second"));
    testsupport::TempDir dir;
    const auto pdf = dir.File("report.pdf");
    const bool saved = report.SaveAsFile(wxString::FromUTF8(pdf.string()));
    for (const std::string& w : log.warnings) std::cerr << w << "\n";
    std::cerr << (saved ? "saved" : "not saved") << std::endl;
    if (!saved || !HasReportAround(pdf, drawn)) return false;
    // No value the writer can't print as a number reaches the document.
    if (const std::string none = pdftest::NotANumber(pdf); !none.empty()) {
        std::cerr << "the document holds what is no number: " << none << std::endl;
        return false;
    }
    // 0.8 mm a unit, the drawing centred across the rectangle.
    const wxImage page = redSquare || !blue.empty() ? pdftest::Render(pdf, 1, dir) : wxImage();
    if (redSquare && !pdftest::Near(pdftest::PixelMm(page, left + 10 + 0.8 * 75, top + 0.8 * 75), 255, 0, 0)) {
        std::cerr << "the red square is missing" << std::endl;
        return false;
    }
    for (const auto& [x, y] : blue)
        if (const wxColour c = pdftest::PixelMm(page, left + 10 + 0.8 * x, top + 0.8 * y);
            !pdftest::Near(c, 0, 0, 255, 80)) {
            std::cerr << "no blue at " << x << ", " << y << ": " << c.GetAsString(wxC2S_HTML_SYNTAX) << std::endl;
            return false;
        }
    return log.warnings == expected;
}

} // namespace

TEST(SvgConverter, ATextBeyondTheLargestGlyphSizeCostsItsDocumentNothing) {
    // The font library takes glyphs up to 65,535 pixels a side; a larger one
    // made the document's writer refuse the whole report (0 bytes, every page
    // lost), however the size reached the text, and also when only one axis
    // of the text's transform is that large. Such a text is not drawn, with
    // a warning; the drawing's other texts, the report's texts around it and
    // its other page are written. Each drawing in a child process with
    // 512 MiB and 60 s of processor time.
    const std::string larger = "PDF document: texts larger than 32768 points are not drawn";
    const std::string small = "<text x='5' y='15' font-size='12'>small</text>";
    const std::string last = "<text x='5' y='95' font-size='12'>last</text>";
    struct Case {
        const char* name;
        std::string svg;
        std::vector<std::string> drawn; ///< the drawing's texts written
    };
    const auto around = [&](const std::string& big) { return Svg(small + big + last); };
    const Case cases[] = {
        {"an attribute", around("<text x='5' y='50' font-size='70000'>big</text>"), {"small", "last"}},
        {"a style attribute", around("<text x='5' y='50' style='font-size:70000px'>big</text>"), {"small", "last"}},
        {"a class rule",
         around("<style>.big{font-size:70000px}</style><text class='big' x='5' y='50'>big</text>"),
         {"small", "last"}},
        {"inherited from a group", around("<g font-size='70000'><text x='5' y='50'>big</text></g>"), {"small", "last"}},
        {"a span",
         around("<text x='5' y='50' font-size='12'>in <tspan font-size='70000'>big</tspan></text>"),
         {"small", "in", "last"}},
        {"through use",
         around("<defs><text id='t' x='5' y='50' font-size='70000'>big</text></defs><use xlink:href='#t'/>"),
         {"small", "last"}},
        {"in inches", around("<text x='5' y='50' font-size='1000in'>big</text>"), {"small", "last"}},
        {"in em", around("<g font-size='16'><text x='5' y='50' font-size='5000em'>big</text></g>"), {"small", "last"}},
        {"in percent",
         around("<g font-size='16'><text x='5' y='50' font-size='500000%'>big</text></g>"),
         {"small", "last"}},
        {"a scaling transform",
         around("<text x='0.005' y='0.05' font-size='12' transform='scale(10000)'>big</text>"),
         {"small", "last"}},
        {"a viewBox",
         Svg("<text x='0.0005' y='0.005' font-size='12'>big</text>",
             "width='100' height='100' viewBox='0 0 0.01 0.01'"),
         {}},
        // Along one axis: a bound of the size by the square root of the
        // transform's determinant sees a size of 100 here.
        {"a transform that scales one axis",
         around("<text x='0.005' y='50000' font-size='100' transform='scale(1000 0.001)'>big</text>"),
         {"small", "last"}},
        {"a viewBox stretched along one axis",
         Svg("<text x='0.01' y='20' font-size='0.01'>Q</text><text x='0' y='100' font-size='100'>big</text>",
             "width='100' height='80' viewBox='0 0 0.4 300' preserveAspectRatio='none'"),
         {"Q"}},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(512, 60, [&] { return ReportAround(c.svg, c.drawn, {larger}); }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(SvgConverter, ACharacterTheWriterRefusesEndsNoDrawing) {
    // A noncharacter in a drawing's text (legal XML, so a drawing or the
    // project value put into it carries it) put the drawing's state out of
    // order: the drawing ended there, its later texts and shapes missing.
    // It is written as U+FFFD and the drawing goes on: the text after it and
    // the red square at the bottom right are drawn. Each drawing in a child
    // process with 512 MiB and 60 s of processor time.
    const std::string replaced =
        "PDF document: characters the document's writer refuses (noncharacters) are written as U+FFFD";
    const std::string after = "<rect x='60' y='60' width='30' height='30' fill='#ff0000'/>"
                              "<text x='5' y='95' font-size='12'>last</text>";
    struct Case {
        const char* name;
        std::string body;
        wxString value; ///< put into the element "t1"
    };
    const Case cases[] = {
        {"in a text", "<text x='5' y='20'>a\uFDD0b</text>", {}},
        {"in a span", "<text x='5' y='20'>a<tspan>\U0001FFFEb</tspan></text>", {}},
        {"through use", "<defs><text id='d' x='5' y='20'>a\uFDEFb</text></defs><use xlink:href='#d'/>", {}},
        {"in a project value put into the drawing", "<text id='t1' x='5' y='20'>x</text>",
         wxS("12.5 m3/h ") + wxString(wxUniChar(0x10FFFF))},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            pdftest::RunWithin(512, 60,
                               [&] { return ReportAround(Svg(c.body + after), {"last"}, {replaced}, c.value, true); }),
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(SvgConverter, DashesAreCountedWhereTheGraphicsLibraryStepsThem) {
    // The graphics library steps a stroke's dashes along the line in the
    // line's own units, however the line is shrunk on the page: a line 75
    // points long under scale(1e-9 1e9) is 1e11 of its units long, 5e10
    // dashes, which took the document's writer 8 to 16 s and 940 MB after
    // every reading had ended, and the drawing was missing from the
    // document. A stroke of more dashes than one stroke may have is drawn
    // solid (in its colour: blue here), whatever way its shrinking reached
    // it; one the writer can't take at all (shrunk a billion times more
    // along one axis than along the other) is left out. Either way the
    // drawing's texts before and after it and its red square are written,
    // and nothing that is no number. Each drawing in a child process with
    // 512 MiB and 20 s of processor time (90 s under the address sanitizer).
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSeconds = 90;
#else
    constexpr unsigned kSeconds = 20;
#endif
    const std::string solid = fmt::format("SVG drawing: strokes of more than {:.0f} dashes are drawn solid",
                                          aquacommon::svg::kMaxStrokeDashes);
    const std::string flat = "PDF document: strokes under a transform that shrinks one axis a billion times more "
                             "than the other are not drawn";
    const std::string small = "<text x='5' y='15' font-size='12'>small</text>";
    const std::string after = "<rect x='60' y='60' width='30' height='30' fill='#ff0000'/>"
                              "<text x='5' y='95' font-size='12'>last</text>";
    // A line 1e8 of its units long, shrunk to the drawing's width, 2 units thick.
    const std::string line = "<path d='M0 0 L1e8 0' stroke='#00f' stroke-width='0.02' stroke-dasharray='1 1'/>";
    const std::string shrink = "scale(1e-6 1e2)";
    struct Case {
        const char* name;
        std::string body;
        std::string warning;
        std::vector<std::pair<double, double>> blue; ///< points of the stroke
    };
    const Case cases[] = {
        {"a line 75 points long, 1e11 of its units",
         "<g transform='translate(0 50) scale(1e-9 1e9)'><path d='M0 0 L1e11 0' stroke='#000' stroke-width='1e-9' "
         "stroke-dasharray='1 1'/></g>",
         flat,
         {}},
        {"shrunk 1e15 times",
         "<g transform='translate(0 50) scale(1e-15 1e15)'><path d='M0 0 L1e17 0' stroke='#000' "
         "stroke-width='1e-15' stroke-dasharray='1 1'/></g>",
         flat,
         {}},
        {"shrunk along itself",
         "<g transform='translate(0 50) " + shrink + "'>" + line + "</g>",
         solid,
         {{20, 50}, {50, 50}}},
        {"turned by 30 degrees",
         "<g transform='translate(50 50) rotate(30) translate(-50 0) " + shrink + "'>" + line + "</g>",
         solid,
         {{50, 50}}},
        {"a rectangle",
         "<g transform='translate(10 40) " + shrink +
             "'><rect width='8e7' height='0.2' fill='none' stroke='#00f' stroke-width='0.02' "
             "stroke-dasharray='1 1'/></g>",
         solid,
         {{30, 40}, {30, 60}}},
        {"a curve",
         "<g transform='translate(0 50) " + shrink +
             "'><path d='M0 0 C3e7 0.01 6e7 -0.01 1e8 0' fill='none' stroke='#00f' stroke-width='0.02' "
             "stroke-dasharray='1 1'/></g>",
         solid,
         {{4, 50}}},
        {"nested shrinks",
         "<g transform='translate(0 50)'><g transform='scale(1e-2 2)'><g transform='scale(1e-2 2)'><g "
         "transform='scale(1e-2 2)'><path d='M0 0 L1e8 0' stroke='#00f' stroke-width='0.25' stroke-dasharray='1 1'/>"
         "</g></g></g></g>",
         solid,
         {{50, 50}}},
        {"a viewport stretched out of its proportions",
         "<svg y='45' width='100' height='10' viewBox='0 0 1e8 1' preserveAspectRatio='none'><path d='M0 0.5 "
         "L1e8 0.5' stroke='#00f' stroke-width='0.2' stroke-dasharray='1 1'/></svg>",
         solid,
         {{50, 50}}},
        {"a reference",
         "<defs>" + std::string(line).insert(5, " id='p'") + "</defs><use href='#p' transform='translate(0 50) " +
             shrink + "'/>",
         solid,
         {{50, 50}}},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(512, kSeconds,
                                       [&] {
                                           return ReportAround(Svg(small + c.body + after), {"small", "last"},
                                                               {c.warning}, wxString(), true, c.blue);
                                       }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(SvgConverter, DashesFinerThanTheLibrarysToleranceCountAsTheDashesItSteps) {
    // A period of dashes shorter on the page than the graphics library's
    // tolerance (a tenth of a point) it steps as one dash a tenth of a point
    // long: such a line is counted by its length on the page, not by its
    // dash list, and is not drawn solid within the bound of a stroke's
    // dashes. The drawing's unit is 0.8 mm (2.27 points): a line of 1,000
    // units dashed every 0.0002 units makes 5 million periods of its list
    // but 22,700 dashes of the library's. Coarser dashes are counted by
    // their list, and written with it within the bound. (The drawings have
    // the largest budget of work: a dash costs what it is charged.)
    const std::string solid = fmt::format("SVG drawing: strokes of more than {:.0f} dashes are drawn solid",
                                          aquacommon::svg::kMaxStrokeDashes);
    struct Case {
        const char* name;
        std::string line;
        bool dashed; ///< not drawn solid by the reader (no warning)
        bool coarse; ///< its dash list written as it is
    };
    const Case cases[] = {
        {"finer than the tolerance, 22,700 dashes stepped",
         "<path d='M0 50 L1000 50' stroke='#000' stroke-dasharray='0.0001'/>", true, false},
        {"finer than the tolerance, 113,000 dashes stepped",
         "<path d='M0 50 L5000 50' stroke='#000' stroke-dasharray='0.0001'/>", false, false},
        {"coarser, 50,000 dashes", "<path d='M0 50 L100000 50' stroke='#000' stroke-dasharray='1 1'/>", true, true},
        {"coarser, 100,000 dashes", "<path d='M0 50 L200000 50' stroke='#000' stroke-dasharray='1 1'/>", false, true},
        // 0.0002 units are 0.45 points across the line: the library steps
        // 5e10 dashes along it, not the 2,270 its length on the page holds.
        {"finer than the tolerance along the line, not across it",
         "<path d='M0 0 L1e7 0' stroke='#000' stroke-dasharray='0.0001' transform='translate(0 50) scale(1e-5 1e3)'/>",
         false, false},
    };
    static const std::regex dashes("\\[ ?[0-9.]+[^\\]]*\\] [0-9.]+ d");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        pdftest::WarningLog log;
        PlainReport report;
        report.AddPage();
        report.SetXY(20, 30);
        auto doc = ParseSvg(Svg(testsupport::hostile::Description(std::size_t{1} << 20) + c.line));
        SvgToPdfConverter converter;
        EXPECT_TRUE(converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 80));
        const auto pdf = pdftest::Save(report, dir);
        EXPECT_EQ(log.warnings, c.dashed ? std::vector<std::string>{} : std::vector<std::string>{solid});
        if (!c.coarse) continue;
        bool written = false;
        for (const std::string& stream : pdftest::Streams(pdf)) written = written || std::regex_search(stream, dashes);
        EXPECT_EQ(written, c.dashed);
    }
}

/// A path of `turns` lines `length` units long, there and back along x,
/// each a step of `step` further along y.
std::string Zigzag(int turns, double length, double step) {
    std::string d = "M0 0";
    for (int i = 1; i <= turns; ++i) d += fmt::format(" L{} {}", i % 2 ? length : 0.0, i * step);
    return d;
}

TEST(SvgValues, AStrokeTracesWhatLiesInTheDrawingsAreaWidenedByItsMargin) {
    // The area is 100 x 50 (sides of 100), widened by a margin of 10; the
    // matrix doubles x. Lengths in sides.
    const SvgMatrix twice{2, 0, 0, 1, 0, 0};
    const double inf = HUGE_VAL, nan = std::nan("");
    struct Case {
        const char* name;
        std::vector<double> points;
        double sides;
    };
    const Case cases[] = {
        {"within", {10, 10, 40, 10}, 0.6},
        {"across, cut at both sides of the margin", {-1000, 20, 1000, 20}, 1.2},
        {"into the margin and out", {20, -100, 20, 100}, 0.7},
        {"past a corner", {-15, -5, -5, -15}, 0},
        {"beyond the area", {0, 100, 5000, 100}, 0},
        {"a polyline, in and out and in", {0, 10, 0, 200, 10, 200, 10, 10}, 1.0},
        {"beyond the library's reach: the widened diagonal", {0, 10, 1e9, 10}, std::hypot(120, 70) / 100},
        {"no number: the widened diagonal", {0, 10, inf, 10, nan, 10}, 2 * std::hypot(120, 70) / 100},
        {"one point", {10, 10}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(aquacommon::svg::TracedSidesWithin(twice, c.points, 0, 0, 100, 50, 10), c.sides, 1e-9);
    }
    EXPECT_EQ(aquacommon::svg::TracedSidesWithin(twice, {0, 0, 10, 0}, 0, 0, 0, 0, 10), 0) << "an area of no size";
}

/// Whether the drawing's document holds a dash list with an entry of
/// more than 1e9 (the writer writes an entry on the page times the
/// transform's largest entry).
bool WritesALongGap(const std::string& svg) {
    testsupport::TempDir dir;
    PlainReport report;
    report.AddPage();
    auto doc = ParseSvg(svg);
    SvgToPdfConverter converter;
    converter.ConvertSvgToPdf(doc->GetRoot(), &report, 20, 30, 100, 80);
    static const std::regex list("\\[([0-9. ]+)\\] [0-9.]+ d");
    for (const std::string& stream : pdftest::Streams(pdftest::Save(report, dir)))
        for (auto m = std::sregex_iterator(stream.begin(), stream.end(), list); m != std::sregex_iterator(); ++m) {
            std::istringstream entries((*m)[1].str());
            for (double entry = 0; entries >> entry;)
                if (entry > 1e9) return true;
        }
    std::cerr << "no dash list of a gap longer than 1e9 is written" << std::endl;
    return false;
}

TEST(SvgConverter, StrokesCostWhatTheLibraryDoesWithThemAndSpoilNothingElse) {
    // A dash list is handed to the graphics library cut where an entry
    // covers any line it draws. Cut along the page's largest axis, a gap of
    // 1e12 units under scale(1.2e-6 1e3) became some 7,000 units: a line
    // 6.6e7 units long along the small axis (80 units on the drawing) then
    // stepped 9,000 dashes where it had one, for each of its 900 lines,
    // after the meter had counted the list as it was (a drawing of 400 such
    // lines drawn four times took 7 s and 130 MB writing, and its document
    // 28 s and 720 MB to show).
    // Strokes were charged for their whole length on the target, whatever
    // of it lies beyond the drawing's area: an honest crop of a plan (150
    // lines 10,000 units long in a drawing 100 wide) or one stroked circle
    // far larger than the drawing spent the drawing's work, and everything
    // after it was lost. Each drawing is written whole, without a warning
    // (but that a circle beyond the reach of the graphics library's
    // coordinates, which wrapped it around onto the page, is left out), in
    // a child process with 512 MiB and 20 s of processor time (90 s under
    // the address sanitizer).
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSeconds = 90;
#else
    constexpr unsigned kSeconds = 20;
#endif
    const std::string small = "<text x='5' y='15' font-size='12'>small</text>";
    const std::string after = "<rect x='60' y='60' width='30' height='30' fill='#ff0000'/>"
                              "<text x='5' y='95' font-size='12'>last</text>";
    std::string crop;
    for (int i = 0; i < 150; ++i)
        crop += fmt::format("<line x1='0' y1='{0}' x2='10000' y2='{0}' stroke='#00f' stroke-width='0.1'/>", i * 0.25);
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::pair<double, double>> blue; ///< points of the stroke
        bool longGap = false;                        ///< its gap of 1e12 units is written as it is
        bool beyond = false;                         ///< left out: beyond the library's reach
    };
    const std::string beyond = "PDF document: shapes and texts farther than 8000000 points from the page, and "
                               "gradients of numbers beyond 1e+30, are not drawn";
    const Case cases[] = {
        {"a gap of 1e12 units under scale(1.2e-6 1e3), 900 lines",
         "<g transform='translate(10 40) scale(1.2e-6 1e3)'><path d='" + Zigzag(900, 6.6e7, 1e-5) +
             "' fill='none' stroke='#00f' stroke-width='1e-4' stroke-dasharray='1 1e12'/></g>",
         {},
         true},
        {"150 lines beyond the drawing's area", crop, {{50, 10}}},
        {"a circle of radius 1e5", "<circle cx='50' cy='50' r='1e5' fill='none' stroke='#00f'/>", {}},
        {"a circle of radius 1e30", "<circle cx='50' cy='50' r='1e30' fill='none' stroke='#00f'/>", {}, false, true},
        {"a circle of radius 1e307", "<circle cx='50' cy='50' r='1e307' fill='none' stroke='#00f'/>", {}, false, true},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(512, kSeconds,
                                       [&] {
                                           return ReportAround(Svg(small + c.body + after), {"small", "last"},
                                                               c.beyond ? std::vector<std::string>{beyond}
                                                                        : std::vector<std::string>{},
                                                               wxString(), true, c.blue) &&
                                                  (!c.longGap || WritesALongGap(Svg(c.body)));
                                       }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(SvgConverter, AStrokeTheWriterCannotWriteIsLeftOutAndNothingElse) {
    // The document's writer writes a stroke in the space of its transform
    // divided by the transform's largest entry: under scale(1e-160 1e160)
    // that leaves a transform of 1e-320, whose inverse made the stroke's
    // outline "-nan" in the document (readers stop at it, so the rest of
    // the drawing was not shown, and the document was counted as written);
    // under scale(1e-170 1e170) the writer refused the whole drawing, its
    // texts before the stroke with it; under scale(1 1e-20) it wrote the
    // transform as one that maps the page onto a line. However the
    // transform reaches the stroke (a group, a nested drawing stretched out
    // of its proportions, references of references, the drawing's own
    // viewBox), the stroke is left out with a warning and everything else
    // is written: the drawing's texts and its red square, and no value
    // that is no number. Each in a child process with 512 MiB and 60 s of
    // processor time.
    const std::string flat = "PDF document: strokes under a transform that shrinks one axis a billion times more "
                             "than the other are not drawn";
    const std::string small = "<text x='5' y='15' font-size='12'>small</text>";
    const std::string after = "<rect x='60' y='60' width='30' height='30' fill='#ff0000'/>"
                              "<text x='5' y='95' font-size='12'>last</text>";
    // Reached by transforms whose every entry the writer takes (a scale of
    // 10^20 at most, nested); a transform of an entry beyond them (10^40,
    // 10^160) is not taken at all, and what it would draw is left out with
    // the warning of what lies beyond reach.
    const std::string beyond = "PDF document: shapes and texts farther than 8000000 points from the page, and "
                               "gradients of numbers beyond 1e+30, are not drawn";
    const auto rect = [](int exponent, int levels) {
        std::string open, close;
        const int each = exponent / levels;
        for (int i = 0; i < levels; ++i) {
            open += fmt::format("<g transform='scale(1e-{0} 1e{0})'>", each);
            close += "</g>";
        }
        return fmt::format("<g transform='translate(50 50)'>{0}<rect width='1e{1}' height='1e-{1}' fill='none' "
                           "stroke='black'/>{2}</g>",
                           open, exponent, close);
    };
    struct Case {
        const char* name;
        std::string svg;
        std::vector<std::string> drawn;
        bool refused = false; ///< the transform is beyond the writer's numbers
    };
    const Case cases[] = {
        {"scale(1e-20 1e20) nested 8 deep", Svg(small + rect(160, 8) + after), {"small", "last"}},
        {"scale(1e-17 1e17) nested 10 deep", Svg(small + rect(170, 10) + after), {"small", "last"}},
        {"scale(1e-160 1e160)", Svg(small + rect(160, 1) + after), {"small", "last"}, true},
        {"scale(1 1e-10) twice",
         Svg(small +
             "<g transform='translate(0 50) scale(1 1e-10)'><path d='M10 0 L90 0' stroke='#000' "
             "transform='scale(1 1e-10)'/></g>" +
             after),
         {"small", "last"}},
        {"a nested drawing stretched out of its proportions",
         Svg(small +
             "<svg x='20' y='40' width='50' height='10' viewBox='0 0 1e16 1e-16' preserveAspectRatio='none'>"
             "<g transform='scale(1e-20 1e20)'><rect width='1e36' height='1e-36' fill='none' stroke='#000'/></g>"
             "</svg>" +
             after),
         {"small", "last"}},
        {"a nested drawing stretched beyond the writer's numbers",
         Svg(small +
             "<svg x='20' y='40' width='50' height='10' viewBox='0 0 1e160 1e-160' preserveAspectRatio='none'>"
             "<rect width='1e160' height='1e-160' fill='none' stroke='#000'/></svg>" +
             after),
         {"small", "last"},
         true},
        {"eight references of scale(1e-20 1e20)",
         Svg(small + "<defs><rect id='u0' width='1e160' height='1e-160' fill='none' stroke='#000'/>" +
             [] {
                 std::string uses;
                 for (int i = 1; i < 8; ++i)
                     uses += fmt::format("<use id='u{}' href='#u{}' transform='scale(1e-20 1e20)'/>", i, i - 1);
                 return uses;
             }() +
             "</defs><use href='#u7' transform='translate(50 50) scale(1e-20 1e20)'/>" + after),
         {"small", "last"}},
        {"four references of scale(1e-40 1e40)",
         Svg(small +
             "<defs><rect id='r' width='1e160' height='1e-160' fill='none' stroke='#000'/>"
             "<use id='u1' href='#r' transform='scale(1e-40 1e40)'/><use id='u2' href='#u1' "
             "transform='scale(1e-40 1e40)'/><use id='u3' href='#u2' transform='scale(1e-40 1e40)'/></defs>"
             "<use href='#u3' transform='translate(50 50) scale(1e-40 1e40)'/>" +
             after),
         {"small", "last"},
         true},
        {"the drawing's own viewBox",
         Svg("<rect width='1e16' height='1e-16' fill='none' stroke='#000'/>",
             "width='100' height='100' viewBox='0 0 1e16 1e-16' preserveAspectRatio='none'"),
         {}},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(
                        512, 60,
                        [&] {
                            return ReportAround(c.svg, c.drawn, {c.refused ? beyond : flat}, wxString(),
                                                !c.drawn.empty());
                        }),
                    ::testing::ExitedWithCode(0), "");
    }
}

namespace {

/// Page 1 of a report with the drawing `svg` in the 100 x 80 mm rectangle
/// at (20, 30) mm, as poppler shows it, and its text; the warnings logged.
struct Shown {
    wxImage page;
    std::string text;
    std::vector<std::string> warnings;
};

Shown ShowDrawing(const std::string& svg, const testsupport::TempDir& dir, const std::string& name) {
    Shown shown;
    pdftest::WarningLog log;
    PlainReport report;
    report.AddPage();
    report.SetXY(20, 30);
    auto doc = ParseSvg(svg);
    SvgToPdfConverter converter;
    converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 80);
    report.SetFont(wxS("Arial"), wxString(), 12);
    report.Text(20, 150, wxS("after"));
    const auto pdf = dir.File(name + ".pdf");
    if (!report.SaveAsFile(wxString::FromUTF8(pdf.string()))) return shown;
    shown.page = pdftest::Render(pdf, 1, dir);
    shown.text = pdftest::PageText(pdf, 1);
    shown.warnings = log.warnings;
    return shown;
}

} // namespace

TEST(SvgConverter, TinyTextsUnderLargeScalesAreWrittenAsThePageShowsThem) {
    // The text library keeps font sizes and the places of letters in whole
    // 1/1024 of a unit: a text of font-size 0.0024 under scale(1e4), 24
    // units on the page, was written in a font 20 % smaller with its
    // letters up to ten points out of place ("Tny  t ext   her e"), and one
    // of 2.4e-5 under scale(1e6) not at all, without a warning. Each is
    // written as the same text at its size on the page is, letter for
    // letter (filled and stroked, under a transform or a viewBox); a text
    // smaller on the page than any reader shows is left out with a warning.
    // Each in a child process with 512 MiB and 60 s of processor time.
    const std::string text = "Tiny text here";
    const std::string tiny = "PDF document: texts smaller than 0.001 points along an axis of the page are not drawn";
    struct Case {
        const char* name;
        std::string svg;
        std::string same; ///< the text at its size on the page
        std::vector<std::string> warnings;
    };
    const auto at = [&](const std::string& scale, const std::string& size, const std::string& x, const std::string& y,
                        const std::string& paint = "") {
        return Svg(fmt::format("<g transform='scale({})'><text x='{}' y='{}' font-size='{}'{}>{}</text></g>", scale, x,
                               y, size, paint, text));
    };
    const std::string plain = at("1", "24", "5", "50");
    const Case cases[] = {
        {"0.0024 under scale(1e4)", at("1e4", "0.0024", "5e-4", "5e-3"), plain, {}},
        {"2.4e-5 under scale(1e6)", at("1e6", "2.4e-5", "5e-6", "5e-5"), plain, {}},
        {"2.4e-9 under scale(1e10)", at("1e10", "2.4e-9", "5e-10", "5e-9"), plain, {}},
        {"0.5 under scale(48)", at("48", "0.5", "0.10416666666666667", "1.0416666666666667"), plain, {}},
        {"stroked, 0.0024 under scale(1e4)",
         at("1e4", "0.0024", "5e-4", "5e-3", " fill='none' stroke='#00f' stroke-width='1e-4'"),
         at("1", "24", "5", "50", " fill='none' stroke='#00f' stroke-width='1'"),
         {}},
        {"under a viewBox",
         Svg("<text x='5e-4' y='5e-3' font-size='0.0024'>" + text + "</text>",
             "width='100' height='100' viewBox='0 0 0.01 0.01'"),
         plain,
         {}},
        {"smaller than any reader shows", at("1e-6", "12", "5", "50"), Svg(""), {tiny}},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(512, 60,
                                       [&] {
                                           testsupport::TempDir dir;
                                           const Shown shown = ShowDrawing(c.svg, dir, "shown");
                                           const Shown same = ShowDrawing(c.same, dir, "same");
                                           const Difference d = Compare(shown.page, same.page, 32);
                                           std::cerr << shown.text << "\n"
                                                     << d.differingShare * 100 << " % of the page differs\n";
                                           for (const std::string& w : shown.warnings) std::cerr << w << "\n";
                                           return shown.text == same.text && d.differingShare < 0.001 &&
                                                  shown.warnings == c.warnings;
                                       }),
                    ::testing::ExitedWithCode(0), "");
    }
}
