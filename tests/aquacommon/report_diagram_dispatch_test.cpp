// The report's diagram elements: every diagram type placed on a page and
// read back with poppler (texts, embedded pictures, rendered pixels).
#include "report_test_support.h"

#include <aquacommon/report/report_diagram_factory.h>

#include <regex>

using namespace pdftest;
using namespace reporttest;

namespace {

/// Builds one report page from the body XML and writes the PDF.
std::filesystem::path BuildPage(const std::string& body, const testsupport::TempDir& dir,
                                DelvarisReportConfig config = FixtureConfig(), const std::string& name = "out.pdf") {
    TableProvider provider;
    TestReport report(std::move(config), provider);
    report.PrepareReportSettings();
    auto doc = Parse("<report><page/>" + body + "</report>");
    report.CreateReportPartFromXML(doc->GetRoot());
    return Save(report, dir, name);
}

/// Embedded pictures of the given pixel size, from pdfimages -list.
int Pictures(const std::filesystem::path& pdf, int width, int height) {
    const std::string list = Shell("pdfimages -list " + Quote(pdf));
    const std::regex row(R"(^\s*\d+\s+\d+\s+image\s+(\d+)\s+(\d+)\s)");
    int n = 0;
    std::istringstream in(list);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, row) && std::stoi(m[1]) == width && std::stoi(m[2]) == height) ++n;
    }
    return n;
}

const std::string kPass = R"(<diagram type="{t}" x="{x}" y="{y}" width="{w}">
    <parameter name="stage.count" value="3"/>
    <parameter name="throttling.perm" value="true"/>
    <parameter name="throttling.stages" value="5"/>
    <parameter name="booster" value="true"/>
    <parameter name="booster.stage" value="2"/>
    <parameter name="erd.type" value="TURBO"/>
    <parameter name="erd.bp.stage" value="3"/>
  </diagram>)";

std::string Pass(int x, int y, const std::string& width, const std::string& type = "pass") {
    return fmt::format(fmt::runtime(kPass), fmt::arg("t", type), fmt::arg("x", x), fmt::arg("y", y),
                       fmt::arg("w", width));
}

std::string Overview(int x, int y, int width) {
    return fmt::format(R"(<diagram type="overview" x="{}" y="{}" width="{}">
    <parameter name="pass.count" value="2"/>
    <parameter name="permeate.blending" value="true" pass="1"/>
    <parameter name="concentrate.recirculation.local" value="true" pass="2"/>
    <parameter name="adjust.ph" value="true" pass="1"/>
    <parameter name="chemical" value="NaOH" pass="1"/>
  </diagram>)",
                       x, y, width);
}

std::string UF(const std::string& type, int x, int y, int width, const std::string& feed = "120") {
    return fmt::format(R"(<diagram type="{}" x="{}" y="{}" width="{}">
    <parameter name="feed" value="{}" unit="m&lt;sup&gt;3&lt;/sup&gt;/h"/>
    <parameter name="bw" value="35" unit="m3/h"/>
    <parameter name="treated" value="110" unit="m3/h"/>
    <parameter name="airscour" value="12" unit="Nm3/h"/>
    <parameter name="acid" value="HCl"/><parameter name="acidtank" value="2" unit="m3"/>
    <parameter name="acidflow" value="3" unit="l/h"/>
    <parameter name="base" value="NaOH"/><parameter name="basetank" value="4" unit="m3"/>
    <parameter name="baseflow" value="5" unit="l/h"/>
    <parameter name="chlorite" value="NaOCl"/><parameter name="chloritetank" value="6" unit="m3"/>
    <parameter name="chloriteflow" value="7" unit="l/h"/>
  </diagram>)",
                       type, x, y, width, feed);
}

/// A point of a diagram drawn on a canvas of canvasWidth, placed at (x, y)
/// with the given width, in page millimetres.
struct Placed {
    double x, y, width, canvasWidth;
    double X(double u) const { return x + u * width / canvasWidth; }
    double Y(double v) const { return y + v * width / canvasWidth; }
};

bool IsCyan(const wxColour& c) { return Near(c, 0, 255, 255, 60); }
bool IsBlue(const wxColour& c) { return Near(c, 0, 0, 255, 60); }
bool IsGrey(const wxColour& c) { return Near(c, 128, 128, 128, 40); }
bool IsWhite(const wxColour& c) { return Near(c, 255, 255, 255, 20); }

} // namespace

// One page with every diagram type, as the report places them.
TEST(ReportDiagrams, EveryDiagramTypeOnOnePage) {
    testsupport::TempDir dir;
    const std::string body = R"(<setxy x="10" y="30"/><cell height="5">Every diagram type</cell>)" +
                             Pass(10, 37, "135") + Overview(150, 37, 135) + UF("uf_design", 10, 100, 66) +
                             UF("uf_backwash", 80, 100, 66) + UF("UF_Overview", 150, 100, 66) +
                             UF("uf_overview_seawater", 220, 100, 66);
    const auto pdf = BuildPage(body, dir, FixtureConfig(), "every-diagram.pdf");

    // The RO diagrams are vector drawings with real text.
    const auto words = Words(pdf);
    for (const char* text : {"ERD", "Pass", "F1.1", "F2.1", "P1.3", "C2.3", "P2.1", "NaOH"})
        EXPECT_NE(FindWord(words, text), nullptr) << text;
    const Word* pass2 = nullptr;
    for (const Word& w : words)
        if (w.text == "2" && w.xMin > (150 + 350 * 0.25) * kMm && w.yMax < (37 + 50 * 0.25) * kMm) pass2 = &w;
    EXPECT_NE(pass2, nullptr) << "the title of pass 2";

    // The four UF pictures are embedded each at its 640 x 360 pixels.
    EXPECT_EQ(Pictures(pdf, 640, 360), 4);

    const wxImage page = Render(pdf, 1, dir);
    ASSERT_TRUE(page.IsOk());
    // The pass diagram: stage 1 from (50, 12), 80 x 24, on its 460 canvas.
    const Placed pass{10, 37, 135, 460};
    EXPECT_TRUE(IsCyan(PixelMm(page, pass.X(120), pass.Y(16))));
    EXPECT_TRUE(IsBlue(PixelMm(page, pass.X(60), pass.Y(32))));
    EXPECT_TRUE(IsCyan(PixelMm(page, pass.X(290), pass.Y(88))));   // stage 3
    EXPECT_FALSE(IsCyan(PixelMm(page, pass.X(390), pass.Y(124)))); // no stage 4
    // The overview: pass 1 from (110, 50), pass 2 from (350, 50), 80 x 40.
    const Placed overview{150, 37, 135, 540};
    EXPECT_TRUE(IsCyan(PixelMm(page, overview.X(180), overview.Y(55))));
    EXPECT_TRUE(IsBlue(PixelMm(page, overview.X(120), overview.Y(85))));
    EXPECT_TRUE(IsCyan(PixelMm(page, overview.X(420), overview.Y(55))));
    // The UF pictures fill their templates: the module (290..350, 90..270)
    // and the air-scour box (170..230, 180..240) of the 640 x 360 picture.
    for (const double x : {10.0, 80.0, 150.0, 220.0}) {
        SCOPED_TRACE(x);
        const Placed uf{x, 100, 66, 640};
        EXPECT_TRUE(IsCyan(PixelMm(page, uf.X(300), uf.Y(110))));
        EXPECT_TRUE(IsBlue(PixelMm(page, uf.X(340), uf.Y(250))));
        EXPECT_TRUE(IsWhite(PixelMm(page, uf.X(620), uf.Y(20))));
        EXPECT_EQ(IsGrey(PixelMm(page, uf.X(200), uf.Y(200))), x >= 150) << "air-scour box";
    }
}

TEST(ReportDiagrams, ClosedCircuitProjectsDrawClosedCircuitPasses) {
    testsupport::TempDir dir;
    const auto pdf = BuildPage(Pass(10, 35, "200") + "<projecttype>ROCC</projecttype>" + Pass(10, 120, "200"), dir);
    const wxImage page = Render(pdf, 1, dir);
    // The longer closed-circuit feed line moves stage 1 from 50..130 to 70..150.
    const Placed plain{10, 35, 200, 460};
    const Placed closed{10, 120, 200, 460};
    EXPECT_TRUE(IsBlue(PixelMm(page, plain.X(53), plain.Y(30))));
    EXPECT_FALSE(IsCyan(PixelMm(page, plain.X(147), plain.Y(17))));
    EXPECT_FALSE(IsBlue(PixelMm(page, closed.X(53), closed.Y(30))));
    EXPECT_TRUE(IsCyan(PixelMm(page, closed.X(147), closed.Y(17))));
}

TEST(ReportDiagrams, TypesIgnoreCaseAndAWidthWithADecimalPointReadsAsZero) {
    testsupport::TempDir dir;
    // Width 0: the pass diagram at its template size, one millimetre per unit.
    const auto pdf =
        BuildPage(Pass(5, 30, "12.5", "PaSs") + R"(<diagram type="unknown" x="1" y="1" width="100"/>)", dir);
    const wxImage page = Render(pdf, 1, dir);
    EXPECT_TRUE(IsCyan(PixelMm(page, 5 + 120, 30 + 16)));
    EXPECT_TRUE(IsBlue(PixelMm(page, 5 + 141, 30 + 69))); // stage 2: 138..218, 48..72
}

// The factory is stateless: a report configured without one still draws
// its UF pictures.
TEST(ReportDiagrams, UFPicturesWithoutAConfiguredFactory) {
    testsupport::TempDir dir;
    DelvarisReportConfig withFactory = FixtureConfig();
    withFactory.diagramFactory = std::make_unique<DelvarisReportDiagramFactory>();
    const auto with = BuildPage(UF("uf_design", 10, 40, 100), dir, std::move(withFactory), "with.pdf");
    const auto without = BuildPage(UF("uf_design", 10, 40, 100), dir, FixtureConfig(), "without.pdf");
    for (const auto& pdf : {with, without}) {
        EXPECT_EQ(Pictures(pdf, 640, 360), 1);
        const wxImage page = Render(pdf, 1, dir);
        EXPECT_TRUE(IsCyan(PixelMm(page, Placed{10, 40, 100, 640}.X(300), Placed{10, 40, 100, 640}.Y(110))));
    }
}

// Two pictures of one kind with different labels keep their own pictures.
TEST(ReportDiagrams, EachPlacedPictureIsItsOwnImage) {
    testsupport::TempDir dir;
    const auto pdf = BuildPage(UF("uf_design", 10, 40, 100, "120") + UF("uf_design", 150, 40, 100, "980"), dir);
    EXPECT_EQ(Pictures(pdf, 640, 360), 2);
}

// Diagrams placed before any page, or with out-of-range parameters, draw
// what exists and nothing else.
TEST(ReportDiagrams, OutOfRangeParametersDrawNothingForThatItem) {
    testsupport::TempDir dir;
    const std::string body = R"(<diagram type="pass" x="10" y="40" width="230">
        <parameter name="stage.count" value="9"/><parameter name="booster" value="true"/>
        <parameter name="booster.stage" value="5"/><parameter name="erd.type" value="TURBO"/>
        <parameter name="erd.bp.stage" value="0"/></diagram>
      <diagram type="overview" x="10" y="130" width="170">
        <parameter name="pass.count" value="7"/></diagram>)";
    const auto pdf = BuildPage(body, dir);
    const auto words = Words(pdf);
    EXPECT_EQ(FindWord(words, "ERD"), nullptr);
    EXPECT_NE(FindWord(words, "P2.1"), nullptr);
    const wxImage page = Render(pdf, 1, dir);
    const Placed pass{10, 40, 230, 460};
    EXPECT_TRUE(IsCyan(PixelMm(page, pass.X(384), pass.Y(124)))); // stage 4 of 9
    const Placed overview{10, 130, 170, 540};
    EXPECT_TRUE(IsCyan(PixelMm(page, overview.X(420), overview.Y(55))));  // pass 2
    EXPECT_TRUE(IsWhite(PixelMm(page, overview.X(520), overview.Y(55)))); // nothing beyond
}
