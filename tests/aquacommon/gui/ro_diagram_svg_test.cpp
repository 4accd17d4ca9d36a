// The RO diagrams' layout tables read back from the toolkit's SVG device
// context. wxSVGFileDC measures text through a screen device context, so
// these tests need a display.
#include "../ro_diagram_layouts.h"

#include <testsupport/paths.h>

#include <wx/dcsvg.h>

using namespace rolayout;

namespace {

std::vector<Shape> SvgDrawn(BaseDiagram& diagram, int width, int height, bool labels = false) {
    testsupport::TempDir dir;
    const std::string file = dir.File("diagram.svg").string();
    {
        wxSVGFileDC dc(wxString::FromUTF8(file), width, height);
        diagram.Draw(dc, width, height, labels);
    }
    return svgtest::Read(file);
}

/// A text starting at x whose top is at y: the SVG DC writes the baseline,
/// one ascent below the top.
void ExpectText(const std::vector<Shape>& s, const std::string& text, double x, double top) {
    const Shape* found = svgtest::FindText(s, text);
    ASSERT_NE(found, nullptr) << text;
    EXPECT_NEAR(found->at.x, x, 0.6) << text;
    EXPECT_GT(found->at.y, top) << text;
    EXPECT_LT(found->at.y, top + 12) << text;
}

} // namespace

TEST(ROPassDiagramSvg, ReportLayoutOfThreeStagesWithATurbocharger) {
    ROPassDiagram diagram(ThreeStagesWithTurbocharger().Node(), false);
    const auto s = SvgDrawn(diagram, 460, 180);
    ExpectThreeStagesWithTurbocharger(s);
    // "ERD" right of x 0, a text width left of the shaft, at y 104.
    const Shape* erd = svgtest::FindText(s, "ERD");
    ASSERT_NE(erd, nullptr);
    EXPECT_LT(erd->at.x, 202 - 3);
    EXPECT_GT(erd->at.y, 104);
}

TEST(ROPassDiagramSvg, IsobaricDevice) {
    ROPassDiagram diagram(TwoStagesIsobaric().Node(), false);
    const auto s = SvgDrawn(diagram, 460, 180);
    ExpectTwoStagesIsobaric(s);
    ExpectText(s, "ERD", 14, 48);
}

TEST(ROPassDiagramSvg, ClosedCircuit) {
    ROPassDiagram diagram(Element({{"stage.count", "2"}, {"erd.type", "NO"}}).Node(), true);
    ExpectClosedCircuitStages(SvgDrawn(diagram, 460, 180));
}

// The defaults of a diagram configured outside the report, with labels:
// margins 10, stages 70 x 20, feed 70; on 460 x 180 both gaps are 11.
TEST(ROPassDiagramSvg, LabelsOfTheStreamsOfTheFirstPass) {
    ROPassInitConfig config;
    config.stageCount = 2;
    ROPassDiagram diagram;
    diagram.InitializePass(config);
    const auto s = SvgDrawn(diagram, 460, 180, true);
    EXPECT_TRUE(HasFilledOutline(s, kCyan, {{80, 10}, {150, 10}, {150, 30}}));
    EXPECT_TRUE(HasFilledOutline(s, kCyan, {{161, 41}, {231, 41}, {231, 61}}));
    ExpectText(s, "feed", 10, 8);
    ExpectText(s, "1", 72, 8);
    ExpectText(s, "2", 154, 8);
    ExpectText(s, "3", 107, 33);
    ExpectText(s, "4", 235, 39);
    ExpectText(s, "5", 188, 64);
    ExpectText(s, "permeate", 233, 8);
    ExpectText(s, "concentrate", 198, 79);
    // The first pass's outgoing concentrate ends with an arrow half an offset lower.
    ExpectLine(s, {196, 62}, {196, 96});
    ExpectDownArrow(s, 196, 96);
}

TEST(ROOverviewDiagramSvg, TwoPassesWithInterpassRecirculation) {
    ROOverviewDiagram diagram(TwoPassesInterpass().Node());
    const auto s = SvgDrawn(diagram, 540, 200);
    ExpectTwoPassesInterpass(s);
    ExpectText(s, "Pass 1", 130, 34);
    ExpectText(s, "Pass 2", 370, 34);
    ExpectText(s, "F1.1", 40, 54);
    ExpectText(s, "F1.2", 80, 54);
    ExpectText(s, "P1.1", 200, 54);
    ExpectText(s, "F2.1", 280, 54);
    ExpectText(s, "P2.1", 440, 54);
    ExpectText(s, "C1.1", 160, 105); // label offset -2 from report XML
    ExpectText(s, "C2.1", 400, 105);
}

TEST(ROOverviewDiagramSvg, OnePassWithBlending) {
    ROOverviewDiagram diagram(OnePassBlending().Node());
    const auto s = SvgDrawn(diagram, 540, 200);
    ExpectOnePassBlending(s);
    ExpectText(s, "P1.3", 240, 40);
    ExpectText(s, "P1.2", 240, 54);
}
