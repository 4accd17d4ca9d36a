// The feed-water flow panel on the ion-exchange sample project: typed
// values land in the project details in ISO units, within the limits, every
// commit lets the module recalculate, and only a real change marks and
// reports the project.
#include <aquagui/compounds/feed_water_flow.h>
#include <aquagui/controls/dv_text_controls.h>

#include "gui_helpers.h"
#include "gui_support.h"
#include "project_panel_fixture.h"

#include <aquaproject/detail_data.h>
#include <aquaproject/project.h>
#include <aquaproject/project_data.h>
#include <aquaproject/unit_system_manager.h>

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// A module whose calculation only counts its runs, so that what the panel
// stored stays to be seen (the ion-exchange test module derives flow, time
// and volume from its feed).
class FlowProject : public Project {
public:
    // Sets up everything the panel needs, because Create and Init do nothing here. The details are
    // added under "project/" plus their name, the same keys the tests look up.
    explicit FlowProject(const LoggerRef& logger) : Project(UserProfile(), logger) {
        SetModuleType(wxS("TST"));
        SetUnitSystems();
        const auto add = [this](const char* name, const char* type, const char* unit, double value) {
            DetailData detail(wxS("project"), wxString::FromUTF8(name), wxString::FromUTF8(type),
                              wxString::FromUTF8(unit));
            detail.SetValue(value);
            GetProjectData()->GetDetails()->AddDetail(wxS("project/") + wxString::FromUTF8(name), detail);
        };
        // The starting values agree with each other: 50 m3/h for 20 h gives 1000 m3. Since
        // Calculate derives nothing, they stop agreeing once a test changes one of them.
        add("qbrutto", "double", "m3/h", 50.0);
        add("lz", "double", "h", 20.0);
        add("wbrutto", "double", "m3", 1000.0);
        add("nlines", "long", "", 1.0);
        add("status", "long", "", 0.0);
        add("status.high", "long", "", 0.0);
    }
    void Create() override {}
    void Init() override {}
    void Calculate() override { ++calculations; }

    // Lets a test see that a commit reached the module, and that it did so once and not twice.
    int calculations = 0;
};

class FeedWaterSpecificationTest : public guitest::ProjectPanelFixture {
protected:
    // Reads the stored detail, not the text on the screen, so the result is in ISO units whatever
    // the panel displays. Needs `project`, which Show sets.
    double Value(const char* key) {
        return project->FindDetail(wxString::FromUTF8(key), -1, -1, -1, -1)->GetDoubleValue();
    }
    long Lines() { return project->FindDetail(wxS("project/nlines"), -1, -1, -1, -1)->GetLongValue(); }
    // Builds a fresh FlowProject and shows a panel on it. The unit system is switched before the
    // panel is made, so the panel comes up in those units.
    FeedWaterSpecification* Show(bool hideVolumeRows = false, const char* units = "iso") {
        // Replaces and thereby destroys the project of an earlier call. A panel still pointing to
        // that project has to be gone by then.
        m_flow = std::make_unique<FlowProject>(LoggerRef(log));
        m_flow->ChangeUnitSystemDisplay(wxString::FromUTF8(units));
        project = m_flow.get();
        return ShowPanel(new FeedWaterSpecification(project, 0, PanelParent(), wxID_ANY, wxDefaultPosition,
                                                    wxDefaultSize, wxTAB_TRAVERSAL, hideVolumeRows),
                         *project);
    }
    // The panel was given a plain pointer to the project, so the base fixture cleans up first and
    // the project is freed last.
    void TearDown() override {
        guitest::ProjectPanelFixture::TearDown();
        m_flow.reset();
    }

    // Points into m_flow after Show. It stays null in the tests that use the ion-exchange sample
    // instead.
    Project* project = nullptr;
    std::unique_ptr<FlowProject> m_flow;
};

TEST_F(FeedWaterSpecificationTest, ShowingThePanelLeavesTheProjectAlone) {
    Project& sample = CreateIexProject();
    sample.SetChanged(false);
    // Status and flow are noted before the panel exists, so that creating the panel is covered by
    // the comparison as well as showing it.
    const long status = sample.GetStatus();
    const double flow = sample.FindDetail(wxS("project/qbrutto"), -1, -1, -1, -1)->GetDoubleValue();
    auto* panel = ShowPanel(new FeedWaterSpecification(&sample, 0, PanelParent()), sample);
    EXPECT_FALSE(sample.GetChanged());
    EXPECT_EQ(sample.GetStatus(), status);
    EXPECT_EQ(sample.FindDetail(wxS("project/qbrutto"), -1, -1, -1, -1)->GetDoubleValue(), flow);
    EXPECT_TRUE(changeIds.empty());
    // Flow rate, running time, water volume and number of lines. With the volume rows hidden only
    // two remain.
    EXPECT_EQ(panel->GetTransferCount(), 4u);
    EXPECT_EQ(panel->GetFlowRateLabel()->GetLabel(), wxS("Source flow rate:"));
}

TEST_F(FeedWaterSpecificationTest, TypedValuesAreKeptWithinTheLimitsAndStored) {
    auto* panel = Show();
    struct Case {
        const char* name;
        DvTextCtrl* field;
        const char* typed;
        const char* key;
        double stored;
        // Null where the text in the field is not checked.
        const char* shown;
    };
    // Storing and showing round differently: "1.239" is stored as 1.239 while the field shows
    // 1.24, so the display must not be read back into the detail. "2000000" is cut to 999999 as a
    // flow rate but kept as a running time. The cases share one panel and do not disturb each
    // other, because this project's calculation changes no values.
    const Case cases[] = {
        {"flow rate below 0", panel->GetFlowRateCtrl(), "-5", "project/qbrutto", 0.0, "0"},
        {"flow rate above the maximum", panel->GetFlowRateCtrl(), "2000000", "project/qbrutto", 999999.0, "999999"},
        {"flow rate shown with two decimals", panel->GetFlowRateCtrl(), "1.239", "project/qbrutto", 1.239, "1.24"},
        {"running time below 0", panel->GetRunningTimeCtrl(), "-3", "project/lz", 0.0, "0"},
        {"running time has no upper limit", panel->GetRunningTimeCtrl(), "2000000", "project/lz", 2000000.0, nullptr},
        {"water volume", panel->GetWaterVolumeCtrl(), "150", "project/wbrutto", 150.0, "150"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TypeAndEnter(c.field, c.typed));
        // Enter arrives from the display; the stored value shows it was handled.
        EXPECT_TRUE(testsupport::RunLoopUntil([&] { return std::abs(Value(c.key) - c.stored) < 1e-9; }));
        // Checks the same condition as the wait before it, but prints the actual value when the
        // wait ran out.
        EXPECT_NEAR(Value(c.key), c.stored, 1e-9);
        if (c.shown != nullptr) {
            EXPECT_EQ(c.field->GetValue(), wxString::FromUTF8(c.shown));
        }
    }
}

TEST_F(FeedWaterSpecificationTest, NumberOfLinesIsAtLeastOne) {
    auto* panel = Show();
    struct Case {
        const char* typed;
        long stored;
    };
    // The order matters a little: after the empty entry the stored number is already 1, so "0" and
    // "-2" mainly show that the field itself is put back to "1".
    const Case cases[] = {{"3", 3}, {"", 1}, {"0", 1}, {"-2", 1}, {"12", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // TypeAndEnter cannot empty a field: with no keys to type the old text would just stay
        // selected, and its wait for an empty field would fail.
        if (*c.typed != '\0') {
            ASSERT_TRUE(TypeAndEnter(panel->GetLinesCtrl(), c.typed));
        } else {
            // Emptied as a user's Delete leaves it, then Enter.
            panel->GetLinesCtrl()->SetValue(wxString());
            // Setting a value from code leaves the control unmodified. The flag makes the empty
            // text look like the user's own edit.
            panel->GetLinesCtrl()->MarkDirty();
            wxCommandEvent enter(wxEVT_TEXT_ENTER, panel->GetLinesCtrl()->GetId());
            enter.SetEventObject(panel->GetLinesCtrl());
            panel->GetLinesCtrl()->GetEventHandler()->ProcessEvent(enter);
        }
        const wxString shown = wxString::Format(wxS("%ld"), c.stored);
        // Waits for the stored number and the shown text together. For "0" the detail holds 1 from
        // the start, so waiting for the detail alone would end before Enter was handled.
        EXPECT_TRUE(testsupport::RunLoopUntil(
            [&] { return Lines() == c.stored && panel->GetLinesCtrl()->GetValue() == shown; }));
        EXPECT_EQ(Lines(), c.stored);
        EXPECT_EQ(panel->GetLinesCtrl()->GetValue(), wxString::Format(wxS("%ld"), c.stored));
    }
}

TEST_F(FeedWaterSpecificationTest, AChangeMarksReportsAndRecalculatesTheProject) {
    auto* panel = Show();
    // Cleared after the panel is shown, so that the mark can only come from the typed value.
    project->SetChanged(false);
    ASSERT_TRUE(TypeAndEnter(panel->GetFlowRateCtrl(), "42"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_TRUE(project->GetChanged());
    // The typed change has to leave the status at 2. The test for an Enter without a change starts
    // from 1 and must find 1 again.
    EXPECT_EQ(project->GetStatus(), 2);
    EXPECT_NEAR(Value("project/qbrutto"), 42.0, 1e-9);
    // One Enter means one run, even though a commit stores a value, reports it and recalculates.
    EXPECT_EQ(m_flow->calculations, 1);
}

TEST_F(FeedWaterSpecificationTest, TheModulesRecalculatedValuesAreShown) {
    // The ion-exchange test module derives the source flow from its feed.
    Project& sample = CreateIexProject();
    sample.SetChanged(false);
    auto* panel = ShowPanel(new FeedWaterSpecification(&sample, 0, PanelParent()), sample);
    DetailData* flow = sample.FindDetail(wxS("project/qbrutto"), -1, -1, -1, -1);
    // Noted before typing, because the calculation is expected to bring the flow back to exactly
    // this value.
    const double derived = flow->GetDoubleValue();
    ASSERT_TRUE(TypeAndEnter(panel->GetFlowRateCtrl(), "4321"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    // The project counts as changed although the stored flow ends where it began: the typed 4321
    // was a change when it was committed.
    EXPECT_TRUE(sample.GetChanged());
    EXPECT_NEAR(flow->GetDoubleValue(), derived, 1e-9);
    // The field has to be refreshed after the calculation, otherwise it would go on showing the
    // typed number.
    EXPECT_NE(panel->GetFlowRateCtrl()->GetValue(), wxS("4321"));
}

TEST_F(FeedWaterSpecificationTest, EnterWithoutAChangeRecalculatesButKeepsTheMarkAndReportsNothing) {
    // Whether or not an edit elsewhere is still unsaved, a commit that
    // changes no value lets the module recalculate (the results follow the
    // inputs as they stand) and leaves the mark and the status alone.
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "not marked");
        auto* panel = Show();
        // The first entry is a real change, from 50 to 42, and brings the project to the value
        // that the second entry then repeats.
        ASSERT_TRUE(TypeAndEnter(panel->GetFlowRateCtrl(), "42"));
        ASSERT_TRUE(WaitForPanelChanges(1));
        ASSERT_EQ(m_flow->calculations, 1);
        // Mark, status and reports are set by hand between the two entries, so that whatever the
        // second one touches stands out.
        project->SetChanged(marked);
        project->ResetStatus(1);
        changeIds.clear();
        ASSERT_TRUE(TypeAndEnter(panel->GetFlowRateCtrl(), "42"));
        EXPECT_TRUE(testsupport::RunLoopUntil([&] { return m_flow->calculations == 2; }));
        // Something that must not happen cannot be waited for. The extra time lets a late report
        // or a third calculation show itself before the checks.
        guitest::Settle();
        testsupport::PumpEvents(100);
        EXPECT_EQ(m_flow->calculations, 2);
        EXPECT_EQ(project->GetChanged(), marked);
        EXPECT_EQ(project->GetStatus(), 1);
        EXPECT_TRUE(changeIds.empty());
        EXPECT_NEAR(Value("project/qbrutto"), 42.0, 1e-9);
        // The next round's Show frees the project this panel points to, so the panel has to go
        // first.
        panel->Destroy();
        guitest::Settle();
    }
}

TEST_F(FeedWaterSpecificationTest, UsUnitsShowTheirLabelsAndStoreIso) {
    auto* panel = Show(false, "us");
    EXPECT_EQ(panel->GetFlowRateUnit()->GetLabel(),
              wxString::FromUTF8(UnitSystemManager::GetUnit(std::string("m3/h"), "us", true)));
    ASSERT_TRUE(TypeAndEnter(panel->GetFlowRateCtrl(), "100"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    // The typed 100 is in the displayed US unit, and the expected value is the same number
    // converted to m3/h. The tolerance is wider than elsewhere because of the conversion.
    EXPECT_NEAR(Value("project/qbrutto"), UnitSystemManager::ToISO(std::string("m3/h"), "us", 100.0), 1e-6);
    panel->UpdateUnit("iso");
    EXPECT_EQ(panel->GetFlowRateUnit()->GetLabel(),
              wxString::FromUTF8(UnitSystemManager::GetUnit(std::string("m3/h"), "iso", true)));
}

TEST_F(FeedWaterSpecificationTest, HiddenVolumeRowsLeaveFlowAndLinesAndCheckOnlyTheFlow) {
    auto* panel = Show(true);
    EXPECT_EQ(panel->GetTransferCount(), 2u);
    EXPECT_EQ(panel->GetRunningTimeCtrl(), nullptr);
    EXPECT_EQ(panel->GetWaterVolumeCtrl(), nullptr);
    // With the volume rows hidden the flow alone decides: 0 makes Check fail and 5 lets it pass.
    ASSERT_TRUE(TypeAndEnter(panel->GetFlowRateCtrl(), "0"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_FALSE(panel->Check());
    ASSERT_TRUE(TypeAndEnter(panel->GetFlowRateCtrl(), "5"));
    // The number of changes counts from the start of the test, so the second edit waits for 2.
    ASSERT_TRUE(WaitForPanelChanges(2));
    EXPECT_TRUE(panel->Check());
}

TEST_F(FeedWaterSpecificationTest, CheckNeedsTheWaterVolumeWhenItIsShown) {
    auto* panel = Show();
    ASSERT_TRUE(TypeAndEnter(panel->GetWaterVolumeCtrl(), "0"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    // Gives the panel a valid flow before Check is called, so that the volume of 0 is the only
    // reason left for it to fail. Raising the volume to 10 then makes it pass.
    ASSERT_TRUE(TypeAndEnter(panel->GetFlowRateCtrl(), "5"));
    ASSERT_TRUE(WaitForPanelChanges(2));
    EXPECT_FALSE(panel->Check());
    ASSERT_TRUE(TypeAndEnter(panel->GetWaterVolumeCtrl(), "10"));
    ASSERT_TRUE(WaitForPanelChanges(3));
    EXPECT_TRUE(panel->Check());
    // Disabling is limited to the flow rate; the number of lines must stay editable.
    panel->EnableFlowRate(false);
    EXPECT_FALSE(panel->GetFlowRateCtrl()->IsEnabled());
    EXPECT_TRUE(panel->GetLinesCtrl()->IsEnabled());
}

} // namespace
