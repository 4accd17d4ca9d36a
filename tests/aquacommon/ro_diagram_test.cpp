// RO pass and overview diagrams: configuration, layout and the bounds of
// the stage and pass records. The drawings go through a graphics-context
// device context onto a cairo SVG surface, which needs no display.
#include "ro_diagram_layouts.h"

#include <testsupport/paths.h>

#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <climits>

using namespace rolayout;

namespace {

/// Draws the diagram on a canvas of width x height and reads the shapes back.
std::vector<Shape> Drawn(BaseDiagram& diagram, int width, int height, bool labels = false) {
    // The directory has to live until the file has been read back, so it is declared outside the
    // drawing's scope.
    testsupport::TempDir dir;
    const std::string file = dir.File("diagram.svg").string();
    {
        svgtest::CairoSvg svg(file, width, height);
        wxGraphicsContext* gc = svg.Context();
        {
            // The inner scope ends the device context, and with it the graphics context it took,
            // before the surface is finished. Otherwise drawing could still be pending when the
            // file is closed.
            wxGCDC dc(gc); // takes the context
            diagram.Draw(dc, width, height, labels);
        }
        svg.Finish();
    }
    // Read only after the surface object is gone too, so the shapes come from a complete file.
    return svgtest::Read(file);
}

// The two canvas sizes belong to the coordinate tables in the layout header: another size would
// move the shapes and fail those expectations.
std::vector<Shape> DrawnPass(BaseDiagram& d) { return Drawn(d, 460, 180); }
std::vector<Shape> DrawnOverview(BaseDiagram& d) { return Drawn(d, 540, 200); }

/// Texts drawn by cairo are glyph runs; their count is enough here.
size_t CountTexts(const std::vector<Shape>& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](const Shape& x) { return x.kind == "glyphs"; }));
}

// A copy of the marks of all four stage entries, whatever the stage count, so that a mark on an
// entry past the count shows up as well.
struct Stages {
    bool booster[4];
    bool throttle[4];
};

Stages StagesOf(const ROPassInfo& pass) {
    Stages s{};
    for (size_t i = 0; i < 4; ++i) s.booster[i] = pass.stages[i].booster, s.throttle[i] = pass.stages[i].throttle;
    return s;
}

// Three characters per stage: B or "-" for the booster, T or "-" for the throttle, then a space.
// Throttles in stages 1 and 3 give "-T -- -T -- ", and the expected strings need that trailing
// space.
std::string Describe(const Stages& s) {
    std::string out;
    for (size_t i = 0; i < 4; ++i) out += std::string(s.booster[i] ? "B" : "-") + (s.throttle[i] ? "T " : "- ");
    return out;
}

} // namespace

// ---- Pass diagram: configuration ---------------------------------------------------------

TEST(ROPassDiagram, ReadsTheReportParameters) {
    // Stage numbers in the parameters start at 1, while erdStage starts at 0: "erd.bp.stage" 2 is
    // expected as 1. Without a turbocharger it stays 0.
    struct Case {
        const char* name;
        Element element;
        int stageCount;
        const char* stages; // per stage: booster B, throttle T
        bool erd, erdIsobaric;
        int erdStage;
    };
    // "throttling.stages" is a bit mask with stage 1 in the lowest bit. 5 is binary 101, so stages
    // 1 and 3 get a throttle; 15 sets four bits, but with two stages only the first two count. A
    // turbocharger also marks a booster on its stage, as the PELTON case shows.
    const std::vector<Case> cases{
        {"throttles 5 in three stages",
         Element({{"stage.count", "3"}, {"throttling.perm", "true"}, {"throttling.stages", "5"}, {"erd.type", "NO"}}),
         3, "-T -- -T -- ", false, false, 0},
        {"throttle bits without throttling.perm",
         Element({{"stage.count", "3"}, {"throttling.stages", "5"}, {"erd.type", "NO"}}), 3, "-- -- -- -- ", false,
         false, 0},
        {"throttle bits beyond the stage count mark nothing",
         Element({{"stage.count", "2"}, {"throttling.perm", "true"}, {"throttling.stages", "15"}, {"erd.type", "NO"}}),
         2, "-T -T -- -- ", false, false, 0},
        {"isobaric device clears the first booster",
         Element({{"stage.count", "2"}, {"booster", "true"}, {"booster.stage", "1"}, {"erd.type", "ISOBARIC"}}), 2,
         "-- -- -- -- ", true, true, 0},
        {"other device types are turbochargers",
         Element({{"stage.count", "3"}, {"erd.type", "PELTON"}, {"erd.bp.stage", "2"}}), 3, "-- B- -- -- ", true, false,
         1},
        {"two boosters",
         Element({{"stage.count", "4"},
                  {"booster", "true"},
                  {"booster.stage", "2"},
                  {"booster2", "true"},
                  {"booster2.stage", "4"},
                  {"erd.type", "NO"}}),
         4, "-- B- -- B- ", false, false, 0},
        {"booster flag false marks nothing",
         Element({{"stage.count", "2"}, {"booster", "false"}, {"booster.stage", "2"}, {"erd.type", "NO"}}), 2,
         "-- -- -- -- ", false, false, 0},
        {"names are case-sensitive and flags only true",
         Element({{"Stage.Count", "3"},
                  {"stage.count", "2"},
                  {"booster", "TRUE"},
                  {"booster.stage", "2"},
                  {"erd.type", "NO"}}),
         2, "-- -- -- -- ", false, false, 0},
        {"later parameters win, numbers are their leading digits",
         Element({{"stage.count", "1"}, {"stage.count", "3.7"}, {"erd.type", "ISOBARIC"}, {"erd.type", "NO"}}), 3,
         "-- -- -- -- ", false, false, 0},
        {"no stage count", Element({{"erd.type", "NO"}}), 0, "-- -- -- -- ", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ROPassDiagram diagram(c.element.Node(), false);
        const ROPassInfo& pass = diagram.GetPassInfo();
        // The constructor that reads report parameters leaves the pass without a number.
        EXPECT_EQ(pass.passIndex, -1);
        EXPECT_EQ(pass.stageCount, c.stageCount);
        EXPECT_EQ(Describe(StagesOf(pass)), c.stages);
        EXPECT_EQ(pass.erd, c.erd);
        EXPECT_EQ(pass.erdIsobaric, c.erdIsobaric);
        EXPECT_EQ(pass.erdStage, c.erdStage);
    }
}

TEST(ROPassDiagram, ReadsTheRecirculationFlags) {
    const Element element({{"blending.perm", "true"},
                           {"recirculation.perm", "true"},
                           {"recirculation.conc", "true"},
                           {"recirculation.conc.local", "true"},
                           {"recirculation.interpass", "true"},
                           {"partial", "true"},
                           {"split.partial", "true"},
                           {"erd.type", "NO"}});
    const ROPassDiagram all(element.Node(), true);
    const ROPassInfo& pass = all.GetPassInfo();
    EXPECT_TRUE(pass.permeateBlending && pass.permeateRecirculation && pass.concentrateRecirculation &&
                pass.concentrateRecirculationLocal && pass.interPassConcentrateRecirculation && pass.partialPass2 &&
                pass.splitPartial);
    // The element holds no "adjust.ph", so this flag shows that the others were set by their own
    // parameters.
    EXPECT_FALSE(pass.phAdjust);
    // The Element is a temporary that dies at the end of this statement, so the checks below read
    // what the constructor took from it.
    const ROPassDiagram plain(Element({{"erd.type", "NO"}}).Node(), true);
    const ROPassInfo& none = plain.GetPassInfo();
    EXPECT_FALSE(none.permeateBlending || none.permeateRecirculation || none.concentrateRecirculation ||
                 none.concentrateRecirculationLocal || none.interPassConcentrateRecirculation || none.partialPass2 ||
                 none.splitPartial);
}

TEST(ROPassDiagram, InitializePassFromTheConfiguration) {
    // The expected passIndex counts from 0 and the configuration's passNumber from 1, so pass 2 is
    // expected as 1. The cases that leave the pass number alone expect index 0.
    struct Case {
        const char* name;
        ROPassInitConfig config;
        int passIndex, stageCount;
        const char* stages;
        bool erd, erdIsobaric, interPass;
        int erdStage;
    };
    // Starts from a default configuration and lets the case change it, so each case names only the
    // settings it depends on.
    auto config = [](auto&& set) {
        ROPassInitConfig c;
        set(c);
        return c;
    };
    // A second booster not above the first moves to the stage after it: 3 and 2 become stages 3
    // and 4. A first booster on stage 0 is raised to 2. In the throttle case 0.5 and 2 mark their
    // stages and 0 does not, while the fourth value lies past the three stages and is ignored.
    const std::vector<Case> cases{
        {"booster pumps, second number not above the first", config([](ROPassInitConfig& c) {
             c.stageCount = 4, c.erdType = wxS("BP"), c.boosterStage = 3, c.secondBooster = true,
             c.secondBoosterStage = 2;
         }),
         0, 4, "-- -- B- B- ", false, false, false, 0},
        {"booster pumps, first at least stage 2", config([](ROPassInitConfig& c) {
             c.stageCount = 3, c.erdType = wxS("BP"), c.boosterStage = 0, c.secondBooster = true,
             c.secondBoosterStage = 3;
         }),
         0, 3, "-- B- B- -- ", false, false, false, 0},
        {"turbocharger",
         config([](ROPassInitConfig& c) { c.passNumber = 2, c.stageCount = 2, c.erdType = wxS("HT"), c.erdStage = 2; }),
         1, 2, "-- B- -- -- ", true, false, false, 1},
        {"turbocharger at least stage 1", config([](ROPassInitConfig& c) { c.erdType = wxS("HT"), c.erdStage = -4; }),
         0, 1, "B- -- -- -- ", true, false, false, 0},
        {"isobaric", config([](ROPassInitConfig& c) { c.stageCount = 2, c.erdType = wxS("IB"); }), 0, 2, "-- -- -- -- ",
         true, true, false, 0},
        {"device types are case-sensitive", config([](ROPassInitConfig& c) { c.erdType = wxS("ht"); }), 0, 1,
         "-- -- -- -- ", false, false, false, 0},
        {"throttles within the stage count and the list", config([](ROPassInitConfig& c) {
             c.stageCount = 3, c.throttling = true, c.stageThrottles = {0.5, 0, 2, 1};
         }),
         0, 3, "-T -- -T -- ", false, false, false, 0},
        {"throttles need throttling", config([](ROPassInitConfig& c) {
             c.stageCount = 2, c.stageThrottles = {1, 1};
         }),
         0, 2, "-- -- -- -- ", false, false, false, 0},
        {"interpass needs more than one pass and both switches", config([](ROPassInitConfig& c) {
             c.passCount = 2, c.interPassRecirculationEnabled = true, c.interPassRecirculation = true;
         }),
         0, 1, "-- -- -- -- ", false, false, true, 0},
        {"interpass of a single pass", config([](ROPassInitConfig& c) {
             c.passCount = 1, c.interPassRecirculationEnabled = true, c.interPassRecirculation = true;
         }),
         0, 1, "-- -- -- -- ", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ROPassDiagram diagram;
        // Starts from a marked stage: if InitializePass did not reset the entries, stage 1 would
        // show "BT" in the cases that expect "--".
        diagram.UpdateStage(0, true, true); // cleared by the configuration
        diagram.InitializePass(c.config);
        const ROPassInfo& pass = diagram.GetPassInfo();
        EXPECT_EQ(pass.passIndex, c.passIndex);
        EXPECT_EQ(pass.stageCount, c.stageCount);
        EXPECT_EQ(Describe(StagesOf(pass)), c.stages);
        EXPECT_EQ(pass.erd, c.erd);
        EXPECT_EQ(pass.erdIsobaric, c.erdIsobaric);
        EXPECT_EQ(pass.erdStage, c.erdStage);
        EXPECT_EQ(pass.interPassConcentrateRecirculation, c.interPass);
    }
}

TEST(ROPassDiagram, CopiesOwnTheirPass) {
    ROPassDiagram original(ThreeStagesWithTurbocharger().Node(), false);
    ROPassDiagram copy(original);
    ROPassDiagram assigned;
    assigned = original;
    // Both changes go to the original after copying. Stage index 1 is stage 2, which loses its
    // booster and gains a throttle there, so a shared record would fail the checks on the copies.
    original.UpdateStageCount(1);
    original.UpdateStage(1, false, true);
    for (const ROPassDiagram* d : {&copy, &assigned}) {
        EXPECT_EQ(d->GetPassInfo().stageCount, 3);
        EXPECT_TRUE(d->GetPassInfo().stages[1].booster);
        EXPECT_FALSE(d->GetPassInfo().stages[1].throttle);
        EXPECT_NE(&d->GetPassInfo(), &original.GetPassInfo());
    }
    // Drawing the copy shows that the whole layout came along, not just the fields compared above.
    ExpectThreeStagesWithTurbocharger(DrawnPass(copy));
}

// ---- Pass diagram: layout ----------------------------------------------------------------------

TEST(ROPassDiagram, ReportLayoutOfThreeStagesWithATurbocharger) {
    ROPassDiagram diagram(ThreeStagesWithTurbocharger().Node(), false);
    ExpectThreeStagesWithTurbocharger(DrawnPass(diagram));
}

TEST(ROPassDiagram, IsobaricDeviceTakesThePlaceOfTheFeedPump) {
    ROPassDiagram diagram(TwoStagesIsobaric().Node(), false);
    const auto shapes = DrawnPass(diagram);
    ExpectTwoStagesIsobaric(shapes);
    // Labels are off here, so the device's caption is the one text left.
    EXPECT_EQ(CountTexts(shapes), 1u); // "ERD"
}

TEST(ROPassDiagram, ClosedCircuitNarrowsTheGaps) {
    // The second constructor argument turns on the closed circuit. Stage 1 then starts at 10 + 60
    // = 70 and stage 2 at 70 + 80 + 4 = 154, against 50 and 138 in the open layout.
    ROPassDiagram diagram(Element({{"stage.count", "2"}, {"erd.type", "NO"}}).Node(), true);
    ExpectClosedCircuitStages(DrawnPass(diagram));
}

// The report never draws the closed-circuit return: its passes have index -1.
TEST(ROPassDiagram, ClosedCircuitModesOfTheFirstPass) {
    // The turbineWheel column stands for the wheel and the return line together, because they
    // appear in the same modes. The two drain columns tell apart the arrow at the return line, x
    // 57, and the one below the stage, x 110.
    struct Case {
        const char* name;
        DiagramMode mode;
        bool turbineWheel, drainAtReturn, drainAtStage;
    };
    // One stage, pass 1, closed circuit: stage at x 70, outlet at xc 110,
    // yb 36, yc 51, CO 18; the return line at PX + 5 XD = 57.
    const std::vector<Case> cases{
        {"default: return with wheel and drain", DiagramMode::Default, true, true, false},
        {"CC: return with wheel, no drain", DiagramMode::CC, true, false, false},
        {"PF: only the drain below the stage", DiagramMode::PF, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ROPassDiagram diagram(Element({{"stage.count", "1"}, {"erd.type", "NO"}}).Node(), true);
        // Without this the index would still be the constructor's -1, and no return would be drawn
        // in any mode.
        diagram.SetPassIndex(1);
        diagram.SetIsClosedCircuit(true, c.mode);
        const auto s = DrawnPass(diagram);
        // The line ends at 51 + 18 = 69, the height at which the return line and the wheel are
        // looked for below.
        ExpectLine(s, {110, 37}, {110, 69}); // outgoing line to yc + CO, no arrow
        EXPECT_EQ(HasCircle(s, {81, 69}, 8), c.turbineWheel);
        EXPECT_EQ(HasSegment(s, {57, 69}, {57, 24}), c.turbineWheel);
        EXPECT_EQ(HasDownArrow(s, 57, 88), c.drainAtReturn);
        EXPECT_EQ(HasDownArrow(s, 110, 88), c.drainAtStage);
    }
}

// ---- Bounds of the four stage entries --------------------------------------------------------------

// Stage numbers and counts from report parameters outside the four stage
// entries draw nothing for that stage and read or write no entry beyond them.
TEST(ROPassDiagram, OutOfRangeStagesDrawNothingForThatStage) {
    // Three counts tell the outcomes apart: boxes for the stages drawn, circles for the pumps, and
    // a text when a device is drawn. The feed pump is there even without a stage, so a count of -3
    // still gives one circle.
    struct Case {
        const char* name;
        Element element;
        size_t stageBoxes;
        size_t pumps; // circles of radius 8: feed pump, boosters, turbine wheel
        size_t texts; // "ERD"
    };
    // "erd.type" is spelled out as "NO" where no device is meant, since a missing type counts as a
    // turbocharger. In the last case the device is valid: feed pump, driven booster and turbine
    // wheel make three circles, and its caption makes one text.
    const std::vector<Case> cases{
        {"stage count above four", Element({{"stage.count", "7"}, {"erd.type", "NO"}}), 4, 1, 0},
        {"very large stage count", Element({{"stage.count", "99999999999"}, {"erd.type", "NO"}}), 4, 1, 0},
        {"negative stage count", Element({{"stage.count", "-3"}, {"erd.type", "NO"}}), 0, 1, 0},
        {"booster stage 0",
         Element({{"stage.count", "3"}, {"booster", "true"}, {"booster.stage", "0"}, {"erd.type", "NO"}}), 3, 1, 0},
        {"booster stage 5",
         Element({{"stage.count", "4"},
                  {"booster", "true"},
                  {"booster.stage", "5"},
                  {"booster2", "true"},
                  {"booster2.stage", "-2"},
                  {"erd.type", "NO"}}),
         4, 1, 0},
        {"turbocharger on stage 0", Element({{"stage.count", "3"}, {"erd.type", "TURBO"}, {"erd.bp.stage", "0"}}), 3, 1,
         0},
        {"turbocharger on stage 5", Element({{"stage.count", "4"}, {"erd.type", "TURBO"}, {"erd.bp.stage", "5"}}), 4, 1,
         0},
        {"device type missing: a turbocharger without a stage", Element({{"stage.count", "2"}}), 2, 1, 0},
        {"numbers at the bottom of the int range",
         Element({{"stage.count", "3"},
                  {"booster", "true"},
                  {"booster.stage", "-99999999999"},
                  {"erd.type", "TURBO"},
                  {"erd.bp.stage", "-2147483648"}}),
         3, 1, 0},
        {"turbocharger on stage 4 of four",
         Element({{"stage.count", "4"}, {"erd.type", "TURBO"}, {"erd.bp.stage", "4"}}), 4, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same constructor and drawing path as for a report, so the numbers pass through both
        // the parsing and the layout.
        ROPassDiagram diagram(c.element.Node(), false);
        const auto s = DrawnPass(diagram);
        EXPECT_EQ(CountFilled(s, kCyan), c.stageBoxes);
        EXPECT_EQ(CountCircles(s, 8), c.pumps);
        EXPECT_EQ(CountTexts(s), c.texts);
    }
}

TEST(ROPassDiagram, StageCountAboveFourEndsAtTheFourthStage) {
    ROPassDiagram diagram(Element({{"stage.count", "6"}, {"erd.type", "NO"}}).Node(), false);
    const auto s = DrawnPass(diagram);
    // Stages step by 88 across and 36 down, so the fourth box is at 50 + 3 x 88 = 314 and 12 + 3 x
    // 36 = 120.
    ExpectStage(s, 314, 120);
    // The outlet of stage 4 (xc 354, bottom 144), not of a stage beyond.
    ExpectLine(s, {354, 145}, {354, 177});
    // The tip lies below the stage's bottom by the last-stage line and the concentrate offset: 144
    // + 15 + 18 = 177.
    ExpectDownArrow(s, 354, 177);
    EXPECT_EQ(diagram.GetPassInfo().stageCount, 6); // kept as read
}

TEST(ROPassDiagram, SettersOutsideTheStageEntriesChangeNothing) {
    ROPassDiagram diagram;
    // The setters take indexes from 0, so 0 to 3 are valid and 4 is the first one outside.
    diagram.UpdateStage(4, true, true);
    diagram.UpdateStage(-1, true, true);
    diagram.UpdateStageBooster(7, true);
    diagram.UpdateStageThrottle(-9, true);
    diagram.UpdateERD(true, 5, false);
    EXPECT_EQ(Describe(StagesOf(diagram.GetPassInfo())), "-- -- -- -- ");
    // The device flag is kept although its stage 5 is outside the entries; the drawing further
    // down then leaves the device out.
    EXPECT_TRUE(diagram.GetPassInfo().erd);
    // With nine stages asked for, the drawing still stops at the four entries.
    diagram.UpdateStageCount(9);
    const auto s = DrawnPass(diagram);
    EXPECT_EQ(CountFilled(s, kCyan), 4u);
    EXPECT_EQ(CountTexts(s), 0u); // a device without a stage is not drawn

    ROPassInitConfig config;
    config.stageCount = 4;
    config.erdType = wxS("BP");
    config.boosterStage = 4;
    config.secondBooster = true; // the stage after 4 does not exist
    diagram.InitializePass(config);
    // The first booster lands on stage 4. The second would move to stage 5 and is dropped, not put
    // on another stage.
    EXPECT_EQ(Describe(StagesOf(diagram.GetPassInfo())), "-- -- -- B- ");

    // Numbers at the ends of the int range.
    config.passNumber = INT_MIN;
    // secondBooster is still set from above, so the stage after INT_MAX is asked for too. Plain
    // addition would overflow there; the expected outcome is no mark at all.
    config.boosterStage = INT_MAX;
    diagram.InitializePass(config);
    // The index is normally the pass number less one, which INT_MIN cannot give, so the result
    // stays at INT_MIN.
    EXPECT_EQ(diagram.GetPassInfo().passIndex, INT_MIN);
    EXPECT_EQ(Describe(StagesOf(diagram.GetPassInfo())), "-- -- -- -- ");
    config.erdType = wxS("HT");
    config.erdStage = INT_MIN;
    diagram.InitializePass(config);
    // A turbocharger stage below 1 is raised to stage 1, index 0, even from the lowest int.
    EXPECT_EQ(diagram.GetPassInfo().erdStage, 0);
    diagram.SetPassIndex(INT_MIN);
    EXPECT_EQ(diagram.GetPassInfo().passIndex, INT_MIN);
}

TEST(ROPassDiagram, LabelsNumberTheStreams) {
    ROPassInitConfig config;
    config.stageCount = 4;
    ROPassDiagram diagram;
    diagram.InitializePass(config);
    // feed, 1; permeates 2, 4, 6, 8; concentrates 3, 5, 7 and 9; the three captions.
    EXPECT_EQ(CountTexts(Drawn(diagram, 460, 180, true)), 2u + 4 + 4 + 2);
    // The same diagram without labels has no text at all, so the twelve counted above depend on
    // the labels argument.
    EXPECT_EQ(CountTexts(Drawn(diagram, 460, 180, false)), 0u);
    EXPECT_EQ(ROPassDiagram::FormatLabel(-12), wxS("-12"));
}

// ---- Overview diagram --------------------------------------------------------------------------------

TEST(ROOverviewDiagram, ReadsTheReportParametersPerPass) {
    // The second list pairs with the parameters by position and gives each its "pass" attribute;
    // an empty entry leaves the attribute out. So blending belongs to pass 2, concentrate
    // recirculation to pass 3, and the pH adjustment and its chemical to pass 2.
    const Element element({{"pass.count", "2"},
                           {"permeate.blending", "true"},
                           {"concentrate.recirculation", "true"},
                           {"partial", "true"},
                           {"adjust.ph", "true"},
                           {"chemical", "NaOH"},
                           {"split.partial", "true"},
                           {"permeate.recirculation", "true"},
                           {"pass.count", "2.5"}},
                          {"", "2", "3", "x", "2", "2", "1", "1", "1"});
    const ROOverviewDiagram diagram(element.Node());
    // The later "2.5" is ignored and the earlier 2 stays. The pass diagram differs here: it reads
    // "3.7" as 3.
    EXPECT_EQ(diagram.GetPassCount(), 2); // "2.5" is no whole number
    const ROPassInfo& first = diagram.GetPassInfo(1);
    const ROPassInfo& second = diagram.GetPassInfo(2);
    EXPECT_FALSE(first.permeateBlending);
    EXPECT_TRUE(second.permeateBlending);
    EXPECT_FALSE(first.concentrateRecirculation); // pass 3 is no pass the drawing shows
    EXPECT_FALSE(second.concentrateRecirculation);
    EXPECT_TRUE(first.partialPass2); // "x" counts as 1
    EXPECT_TRUE(second.phAdjust);
    EXPECT_EQ(second.phAdjustChemical, wxS("NaOH"));
    EXPECT_FALSE(first.phAdjust);
    EXPECT_TRUE(first.splitPartial);
    EXPECT_TRUE(first.permeateRecirculation);
    // A pass number without a record of its own gives the first record, not an error, so a caller
    // cannot tell a wrong number from pass 1.
    EXPECT_EQ(&diagram.GetPassInfo(7), &first);
}

// The drawing shows two passes: the values of a third or fourth pass are
// none of theirs, and a report's pass 3 chemical is not drawn as pass 1's.
TEST(ROOverviewDiagram, ValuesOfPassesItDoesNotDrawAreLeftOut) {
    // Each row gives a "pass" attribute and the chemical expected in each of the two records. A
    // missing attribute and one that is no number both mean pass 1, while 0, -1, 3 and 4 reach
    // neither record.
    const struct {
        const char* pass;
        const char* first;
        const char* second;
    } cases[] = {
        {"", "NaOH", ""}, {"1", "NaOH", ""}, {"2", "", "NaOH"}, {"3", "", ""},
        {"4", "", ""},    {"0", "", ""},     {"-1", "", ""},    {"x", "NaOH", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        // The pass count carries no attribute; the flag and the chemical share the one under test,
        // so they must land in the same record or in none.
        const Element element({{"pass.count", "4"}, {"adjust.ph", "true"}, {"chemical", "NaOH"}}, {"", c.pass, c.pass});
        const ROOverviewDiagram diagram(element.Node());
        EXPECT_EQ(diagram.GetPassCount(), 4);
        EXPECT_EQ(diagram.GetPassInfo(1).phAdjustChemical, wxString::FromUTF8(c.first));
        // An empty expected chemical also means that the flag stays off: the comparison is true
        // just where the row names a chemical.
        EXPECT_EQ(diagram.GetPassInfo(1).phAdjust, *c.first != 0);
        EXPECT_EQ(diagram.GetPassInfo(2).phAdjustChemical, wxString::FromUTF8(c.second));
        EXPECT_EQ(diagram.GetPassInfo(2).phAdjust, *c.second != 0);
    }
    // A report's four passes, each with its chemical: the first two are drawn.
    const Element four({{"pass.count", "4"},
                        {"adjust.ph", "true"},
                        {"chemical", "NaOH"},
                        {"adjust.ph", "true"},
                        {"chemical", "H2SO4"},
                        {"adjust.ph", "true"},
                        {"chemical", "HCl"},
                        {"adjust.ph", "true"},
                        {"chemical", "CO2"}},
                       {"", "1", "1", "2", "2", "3", "3", "4", "4"});
    const ROOverviewDiagram diagram(four.Node());
    // Were passes 3 and 4 folded into pass 1, the later values would overwrite this one and CO2
    // would be read here.
    EXPECT_EQ(diagram.GetPassInfo(1).phAdjustChemical, wxS("NaOH"));
    EXPECT_EQ(diagram.GetPassInfo(2).phAdjustChemical, wxS("H2SO4"));
}

TEST(ROOverviewDiagram, InitializePassFromTheConfiguration) {
    ROOverviewInitConfig config;
    // A count of 0 is raised to one pass, so the first entries of the lists still reach a record.
    config.passCount = 0;
    config.permeateBlending = {true};
    config.phAdjustChemical = {wxS("HCl")};
    ROOverviewDiagram diagram;
    diagram.InitializePass(config);
    EXPECT_EQ(diagram.GetPassCount(), 1);
    EXPECT_TRUE(diagram.GetPassInfo(1).permeateBlending);
    EXPECT_EQ(diagram.GetPassInfo(1).phAdjustChemical, wxS("HCl"));

    // The configuration is reused with its one-entry lists. Pass 2 has no entry in them and must
    // get the defaults, without a read past their end.
    config.passCount = 2;
    config.interPassRecirculationEnabled = true;
    config.interPassRecirculation = true;
    diagram.InitializePass(config);
    // GetPassInfo takes pass numbers from 1, while the stored passIndex counts from 0.
    EXPECT_EQ(diagram.GetPassInfo(2).passIndex, 1);
    EXPECT_TRUE(diagram.GetPassInfo(2).interPassConcentrateRecirculation);
    EXPECT_FALSE(diagram.GetPassInfo(2).permeateBlending); // missing entry
    EXPECT_TRUE(diagram.GetPassInfo(2).phAdjustChemical.empty());
}

TEST(ROOverviewDiagram, TwoPassesWithInterpassRecirculation) {
    ROOverviewDiagram diagram(TwoPassesInterpass().Node());
    // The shared table also checks that the second pass has no drain arrow, because its
    // concentrate goes back to the feed.
    ExpectTwoPassesInterpass(DrawnOverview(diagram));
}

TEST(ROOverviewDiagram, OnePassWithBlending) {
    ROOverviewDiagram diagram(OnePassBlending().Node());
    ExpectOnePassBlending(DrawnOverview(diagram));
}

TEST(ROOverviewDiagram, DefaultDrawsFeedAndPermeateOnly) {
    ROOverviewDiagram diagram;
    const auto s = DrawnOverview(diagram);
    // No pass box is drawn, yet the feed line still ends at 110 and the permeate line starts at
    // 190, the edges a first pass box would have.
    EXPECT_EQ(CountFilled(s, kCyan), 0u);
    ExpectLine(s, {0, 70}, {110, 70});
    ExpectLine(s, {190, 70}, {270, 70});
    // The names of the two points appear although Drawn passes false for labels, unlike the stream
    // numbers of the pass diagram.
    EXPECT_EQ(CountTexts(s), 2u); // F1.1, P1.1
}

// Pass counts beyond the two pass records draw the two passes and nothing more.
TEST(ROOverviewDiagram, PassCountsAboveTwoDrawTwoPasses) {
    for (const char* count : {"3", "5", "2147483647"}) {
        SCOPED_TRACE(count);
        ROOverviewDiagram diagram(TwoPassesInterpass(count).Node());
        // The count is kept as given, up to the largest int; the limit of two applies to the
        // drawing.
        EXPECT_EQ(diagram.GetPassCount(), std::stoi(count));
        ExpectTwoPassesInterpass(DrawnOverview(diagram));
    }
    ROOverviewInitConfig config;
    config.passCount = 4;
    // Four entries for two records: those of passes 3 and 4 have nowhere to go.
    config.permeateBlending = {true, true, true, true};
    ROOverviewDiagram configured;
    configured.InitializePass(config);
    configured.UpdateSplitPartial(4, true); // selects pass 1
    EXPECT_TRUE(configured.GetPassInfo(1).splitPartial);
    EXPECT_EQ(CountFilled(DrawnOverview(configured), kCyan), 2u);
}

TEST(ROOverviewDiagram, CopiesOwnTheirPasses) {
    ROOverviewDiagram original(TwoPassesInterpass().Node());
    ROOverviewDiagram copy(original);
    ROOverviewDiagram assigned;
    assigned = original;
    // Taking away the recirculation and then a pass from the original would remove the return line
    // and the second box from any drawing that shared its records. The table expects both, so it
    // fails unless each copy has its own.
    original.UpdateInterPassConcentrateRecirculation(2, false);
    original.SetPassCount(1);
    ExpectTwoPassesInterpass(DrawnOverview(copy));
    ExpectTwoPassesInterpass(DrawnOverview(assigned));
}
