// UF plant drawings: the layout record, the arrow heads and every drawing
// element, read back from a cairo SVG surface under the graphics context.
#include "svg_shapes.h"

#include <aquacommon/report/uf_graphs.h>

#include <testsupport/paths.h>

#include <wx/graphics.h>
#include <wx/pen.h>

#include <functional>
#include <memory>

using svgtest::HasFilledOutline;
using svgtest::HasSegment;
using svgtest::Point;
using svgtest::Shape;

namespace {

const std::string kBlue = "#0000ff";
const std::string kCyan = "#00ffff";
const std::string kBrown = "#a52a2a";
const std::string kGrey = "#808080";
const std::string kBlack = "#000000";

/// Paints through a graphics context on a cairo SVG surface of width x
/// height and reads the shapes back.
std::vector<Shape> Painted(double width, double height, const std::function<void(wxGraphicsContext*)>& paint) {
    // The directory object is declared first so that it outlives both the surface and the read in
    // the return statement, which is evaluated before any local is destroyed.
    testsupport::TempDir dir;
    const std::string file = dir.File("uf.svg").string();
    {
        // Order matters in this block: the context is released before the surface is finished, and
        // the surface object is gone before the file is read back.
        svgtest::CairoSvg svg(file, width, height);
        std::unique_ptr<wxGraphicsContext> gc(svg.Context());
        paint(gc.get());
        gc.reset();
        svg.Finish();
    }
    return svgtest::Read(file);
}

/// A flow line through the points with its head at the last one (head
/// length 10, 45 degrees; the head points worked out by hand).
void ExpectArrowLine(const std::vector<Shape>& s, const std::vector<Point>& points, const Point& head1,
                     const Point& head2, const std::string& colour, double scale = 1) {
    // Only the coordinates are scaled. The 0.01 tolerance stays absolute, and the failure messages
    // print the unscaled reference points.
    const auto at = [scale](const Point& p) { return Point{p.x * scale, p.y * scale}; };
    // Each pair of neighbouring points must appear as a segment. The list must not be empty,
    // because the head checks below take its last point as the tip.
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_TRUE(HasSegment(s, at(points[i - 1]), at(points[i]), colour, 0.01))
            << colour << " " << points[i - 1].x << "," << points[i - 1].y << " - " << points[i].x << "," << points[i].y;
    EXPECT_TRUE(HasSegment(s, at(points.back()), at(head1), colour, 0.01)) << "head " << head1.x << "," << head1.y;
    EXPECT_TRUE(HasSegment(s, at(points.back()), at(head2), colour, 0.01)) << "head " << head2.x << "," << head2.y;
}

// x and y are the top left corner, with y growing downwards. A box at 515, 30 therefore ends at
// 575, 90.
void ExpectBox(const std::vector<Shape>& s, const std::string& fill, double x, double y, double side = 60) {
    EXPECT_TRUE(HasFilledOutline(s, fill, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, 0.01))
        << fill << " box at " << x << "," << y;
}

// The module is the 60 x 180 rectangle centred on 320, 180, split by the diagonal from 290, 270 to
// 350, 90: cyan above it on the left, blue below it on the right.
void ExpectModule(const std::vector<Shape>& s) {
    EXPECT_TRUE(HasFilledOutline(s, kCyan, {{290, 90}, {290, 270}, {350, 90}}, 0.01));
    EXPECT_TRUE(HasFilledOutline(s, kBlue, {{290, 270}, {350, 90}, {350, 270}}, 0.01));
}

/// A label's glyph run starts at the label's x and has its baseline below
/// the label's top.
bool HasLabelAt(const std::vector<Shape>& s, double x, double top) {
    // The baseline window is open at both ends: for a top of 295 it must lie strictly between 295
    // and 311. Only position is checked, never the text itself.
    for (const Shape& shape : s)
        if (shape.kind == "glyphs" && svgtest::Near(shape.at.x, x, 1.5) && shape.at.y > top && shape.at.y < top + 16)
            return true;
    return false;
}

size_t GlyphRuns(const std::vector<Shape>& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](const Shape& x) { return x.kind == "glyphs"; }));
}

// The flow lines of the table with their hand-computed heads.
void ExpectFeedInlet(const std::vector<Shape>& s, double scale = 1) {
    // The tip is the middle of the module's bottom edge. A head side of 10 at 45 degrees reaches
    // 7.07 along and across the line, cut to 7, hence 320 ± 7 and 270 + 7.
    ExpectArrowLine(s, {{0, 315}, {320, 315}, {320, 270}}, {327, 277}, {313, 277}, kBlue, scale);
}
void ExpectDesignPermeate(const std::vector<Shape>& s) {
    ExpectArrowLine(s, {{320, 90}, {320, 60}, {515, 60}}, {508, 53}, {508, 67}, kCyan);
}

} // namespace

TEST(UFGraphGeometry, LayoutOnTheReferenceCanvas) {
    // The layout needs no context, so the numbers can be checked without drawing anything.
    const uf::GraphGeometry g(nullptr, 640, 360);
    EXPECT_EQ(g.context, nullptr);
    EXPECT_EQ(g.referenceWidth, 640);
    EXPECT_EQ(g.referenceHeight, 360);
    EXPECT_EQ(g.moduleHeight, 180);
    EXPECT_EQ(g.moduleWidth, 60);
    EXPECT_EQ(g.boxSize, 60);
    struct Named {
        const char* name;
        wxPoint2DDouble actual;
        double x, y;
    };
    // The dosing boxes stand 75 apart, which leaves a gap of 15 between boxes 60 wide. The third
    // shares its x with the top tank.
    for (const Named& p : {Named{"centre", g.centre, 320, 180}, Named{"top tank", g.topTank, 515, 30},
                           Named{"left anchor", g.leftAnchor, 140, 90}, Named{"left box", g.leftBox, 170, 180},
                           Named{"first dosing box", g.firstDosingBox, 365, 180},
                           Named{"second dosing box", g.secondDosingBox, 440, 180},
                           Named{"third dosing box", g.thirdDosingBox, 515, 180}}) {
        SCOPED_TRACE(p.name);
        EXPECT_DOUBLE_EQ(p.actual.m_x, p.x);
        EXPECT_DOUBLE_EQ(p.actual.m_y, p.y);
    }
    EXPECT_DOUBLE_EQ(g.feedLineY, 315);
    // The top line runs through the middle of the top tank: 30 + 60 / 2 = 60.
    EXPECT_DOUBLE_EQ(g.topLineY, 60);
    EXPECT_DOUBLE_EQ(g.dosingOffset, 10);
    EXPECT_DOUBLE_EQ(g.scale, 1);
}

TEST(UFGraphGeometry, ScaleIsTheSmallerRatio) {
    struct Case {
        double width, height, scale;
    };
    // The scale is the smaller of width / 640 and height / 360. For 1280 x 360 that is min(2, 1) =
    // 1, for 320 x 360 it is min(0.5, 1) = 0.5, and a width of 0 gives 0.
    for (const Case& c : {Case{640, 360, 1}, Case{1280, 360, 1}, Case{640, 720, 1}, Case{320, 360, 0.5},
                          Case{1280, 720, 2}, Case{0, 360, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_DOUBLE_EQ(std::make_unique<uf::GraphGeometry>(nullptr, c.width, c.height)->scale, c.scale);
    }
}

TEST(UFDrawUtilities, ArrowHeadsAreCutToWholeOffsets) {
    struct Case {
        const char* name;
        Point from, to;
        double length;
        Point head1, head2;
    };
    // In the first case the offset of 7.07 is cut to 7, so the tip at 10, 0 gives 3, 7 and 3, -7.
    // The last two cases collapse both head points onto the tip.
    const std::vector<Case> cases{
        {"to the right", {0, 0}, {10, 0}, 10, {3, 7}, {3, -7}},
        {"upwards", {320, 315}, {320, 270}, 10, {327, 277}, {313, 277}},
        {"head length 0 stays on the tip", {0, 0}, {10, 0}, 0, {10, 0}, {10, 0}},
        {"a line without length gets no head", {5, 5}, {5, 5}, 10, {5, 5}, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = Painted(640, 360, [&](wxGraphicsContext* gc) {
            wxGraphicsPath path = gc->CreatePath();
            drawUtilities::AddArrowToPath(&path, {c.from.x, c.from.y}, {c.to.x, c.to.y}, c.length, 45);
            gc->SetPen(wxPen(*wxBLACK, 1));
            gc->StrokePath(path);
        });
        // This has to be an ASSERT because s[0] is read next. A failure ends the whole test, so
        // later cases do not run.
        ASSERT_EQ(s.size(), 1u);
        // move to from, line to the tip, line to the first head point; move
        // to the tip, line to the second head point.
        const auto& sub = s[0].subpaths;
        // The subpaths are flattened because only the presence of the head points matters here,
        // not which subpath holds them or in what order.
        std::vector<Point> all;
        for (const auto& part : sub) all.insert(all.end(), part.begin(), part.end());
        const auto has = [&](const Point& p) {
            return std::any_of(all.begin(), all.end(), [&](const Point& q) { return svgtest::Near(p, q, 1e-9); });
        };
        EXPECT_TRUE(has(c.head1));
        EXPECT_TRUE(has(c.head2));
        // A line without length has no direction, and dividing by its length would give NaN or
        // infinity. This check keeps such values out of the path.
        for (const Point& p : all) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST(UFDesignGraph, ModuleFeedAndPermeate) {
    // Constructing the drawing is what paints it, so the temporary can be dropped at once.
    const auto s = Painted(640, 360, [](wxGraphicsContext* gc) { uf::DesignGraph(gc, 640, 360, wxS("Feed: 1 m3/h")); });
    ExpectModule(s);
    ExpectFeedInlet(s);
    ExpectDesignPermeate(s);
    EXPECT_TRUE(HasLabelAt(s, 15, 295));
    EXPECT_EQ(GlyphRuns(s), 1u);
}

TEST(UFBackwashGraph, TankFeedsTheModuleFromAbove) {
    const auto s = Painted(
        640, 360, [](wxGraphicsContext* gc) { uf::BackwashGraph(gc, 640, 360, wxS("not drawn"), wxS("BW: 7 1")); });
    ExpectModule(s);
    ExpectFeedInlet(s);
    ExpectBox(s, kCyan, 515, 30);
    // The flow runs opposite to the design permeate: from the tank's left edge along the top line
    // and down onto the module, so the head points lie above the tip at 90 - 7 = 83.
    ExpectArrowLine(s, {{515, 60}, {320, 60}, {320, 90}}, {313, 83}, {327, 83}, kCyan);
    EXPECT_TRUE(HasLabelAt(s, 320, 40));
    EXPECT_EQ(GlyphRuns(s), 1u); // the first text is not drawn
}

TEST(UFOverviewGraph, EveryElementOfThePlant) {
    const auto s = Painted(640, 360, [](wxGraphicsContext* gc) {
        uf::OverviewGraph(gc, 640, 360, wxS("Feed: 1"), wxS("BW"), wxS("Permeate: 2"), wxS("Air scour:\n3 1"),
                          wxS("HCl:\n4 m3"), wxS("5 l/h"), wxS("NaOH:\n6 m3"), wxS("7 l/h"), wxS("NaOCl:\n8 m3"),
                          wxS("9 l/h"));
    });
    ExpectModule(s);
    // Feed in and drain out along the feed line.
    ExpectArrowLine(s, {{0, 315}, {305, 315}, {305, 270}}, {312, 277}, {298, 277}, kBlue);
    // Feed and drain meet the module 15 to either side of its centre line, at 305 and 335, so the
    // two lines do not overlap.
    ExpectArrowLine(s, {{335, 270}, {335, 315}, {635, 315}}, {628, 308}, {628, 322}, kBrown);
    // Backwash tank; permeate into it without a visible head, on out of it.
    ExpectBox(s, kCyan, 515, 30);
    // Both head points equal the tip, as with head length 0 in the arrow test, so the head checks
    // ask for segments of no length at 320, 90.
    ExpectArrowLine(s, {{515, 60}, {320, 60}, {320, 90}}, {320, 90}, {320, 90}, kCyan);
    ExpectArrowLine(s, {{575, 60}, {635, 60}}, {628, 67}, {628, 53}, kCyan);
    // Air scour and the three dosing tanks with their lines to the top line.
    ExpectBox(s, kGrey, 170, 180);
    ExpectArrowLine(s, {{200, 240}, {200, 315}}, {193, 308}, {207, 308}, kGrey);
    ExpectBox(s, kGrey, 365, 180);
    ExpectBox(s, kGrey, 440, 180);
    ExpectBox(s, kGrey, 515, 180);
    ExpectArrowLine(s, {{395, 180}, {395, 60}}, {402, 67}, {388, 67}, kGrey);
    ExpectArrowLine(s, {{470, 180}, {470, 165}, {420, 165}, {420, 60}}, {427, 67}, {413, 67}, kGrey);
    // This line turns left at 150, above the 165 where the second tank's line turns, so it passes
    // over that line's riser at 470 without crossing it.
    ExpectArrowLine(s, {{545, 180}, {545, 150}, {445, 150}, {445, 60}}, {452, 67}, {438, 67}, kGrey);
    EXPECT_TRUE(HasLabelAt(s, 15, 295));
    EXPECT_TRUE(HasLabelAt(s, 320, 40));
    // Feed, permeate, three flow labels, and the five box texts (the
    // two-line ones count once per line).
    EXPECT_GE(GlyphRuns(s), 10u);
}

TEST(UFOverviewGraphSeawater, NoAcidAndNoBase) {
    const auto s = Painted(640, 360, [](wxGraphicsContext* gc) {
        uf::OverviewGraphSeawater(gc, 640, 360, wxS("Feed"), wxS("BW"), wxS("Permeate"), wxS("Air"), wxS("NaOCl"),
                                  wxS("9 l/h"));
    });
    ExpectModule(s);
    ExpectBox(s, kGrey, 170, 180);
    // The remaining dosing tank keeps the third position and its bent line instead of moving up to
    // the first.
    ExpectBox(s, kGrey, 515, 180);
    ExpectArrowLine(s, {{545, 180}, {545, 150}, {445, 150}, {445, 60}}, {452, 67}, {438, 67}, kGrey);
    // The two grey fills are the air scour box and the one dosing tank.
    EXPECT_EQ(svgtest::Filled(s, "#808080").size(), 2u); // no acid or base tank
    EXPECT_FALSE(HasSegment(s, {395, 180}, {395, 60}));
}

TEST(UFDesignGraph, ScalesUniformlyToTheSizeGiven) {
    // Twice as wide: the height limits, nothing moves.
    const auto wide = Painted(1280, 360, [](wxGraphicsContext* gc) { uf::DesignGraph(gc, 1280, 360, wxString()); });
    ExpectFeedInlet(wide);
    // Half size in both directions.
    const auto half = Painted(320, 180, [](wxGraphicsContext* gc) { uf::DesignGraph(gc, 320, 180, wxString()); });
    // The head points are halved too, 327, 277 becoming 163.5, 138.5, so offsets are cut to whole
    // numbers before scaling, not after.
    ExpectFeedInlet(half, 0.5);
    EXPECT_EQ(GlyphRuns(half), 0u); // an empty label draws nothing
}

TEST(UFDesignGraph, LeavesTheContextAsItWas) {
    wxImage image(64, 36);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    ASSERT_TRUE(gc);
    // The shift makes the starting transform differ from identity, so a drawing that merely reset
    // the transform would fail as well.
    gc->Translate(3, 4);
    // At 64 x 36 the drawing scale is 0.1, which would show up in a and d if it were left behind.
    // The object is still alive when the transform is read, so the restoring cannot depend on its
    // destructor.
    const uf::OverviewGraph drawing(gc.get(), 64, 36, wxS("a"), wxS("b"), wxS("c"), wxS("d"), wxS("e"), wxS("f"),
                                    wxS("g"), wxS("h"), wxS("i"), wxS("j"));
    wxDouble a, b, c, d, tx, ty;
    gc->GetTransform().Get(&a, &b, &c, &d, &tx, &ty);
    EXPECT_DOUBLE_EQ(a, 1);
    EXPECT_DOUBLE_EQ(d, 1);
    EXPECT_DOUBLE_EQ(tx, 3);
    EXPECT_DOUBLE_EQ(ty, 4);
}

TEST(UFDesignGraph, SizeQueriesFollowTheScale) {
    uf::DesignGraph graph(nullptr, 640, 360, wxS("not drawn without a context"));
    EXPECT_EQ(graph.GetSize(), wxSize(640, 360));
    // The size reported is the reference canvas times the scale, not the size requested: min(0.5,
    // 1) = 0.5 gives 320 x 180.
    graph.SetSize(320, 360);
    EXPECT_EQ(graph.GetWidth(), 320);
    EXPECT_EQ(graph.GetHeight(), 180);
    graph.SetSize(wxSize(8, 1000)); // 360 x 8/640 = 4.5: halves away from zero
    EXPECT_EQ(graph.GetSize(), wxSize(8, 5));

    uf::DesignGraph moved(std::move(graph));
    EXPECT_EQ(moved.GetSize(), wxSize(8, 5));
    EXPECT_EQ(graph.GetSize(), wxSize(0, 0)); // NOLINT(bugprone-use-after-move): a moved-from drawing is empty

    uf::BackwashGraph backwash(nullptr, 1280, 720, wxString(), wxString());
    uf::OverviewGraph overview(nullptr, 64, 36, {}, {}, {}, {}, {}, {}, {}, {}, {}, {});
    uf::OverviewGraphSeawater seawater(nullptr, 640, 180, {}, {}, {}, {}, {}, {});
    EXPECT_EQ(backwash.GetSize(), wxSize(1280, 720));
    EXPECT_EQ(overview.GetSize(), wxSize(64, 36));
    // 640 x 180 is limited by its height: min(1, 0.5) = 0.5, so the width comes back as 320.
    EXPECT_EQ(seawater.GetSize(), wxSize(320, 180));
    seawater.SetSize(wxSize(1280, 720));
    EXPECT_EQ(seawater.GetWidth(), 1280);
}
