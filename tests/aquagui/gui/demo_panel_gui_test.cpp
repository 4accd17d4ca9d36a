// The demonstration module panel driven as a user drives it: typed numbers
// land in the details in ISO units, the panel and the controls tell the host
// with their change events, the unit system goes to "us" and back, the
// language to German; screenshots before and after are kept in
// build/screenshots/.
#include "demo_panel_fixture.h"

#include <aquaproject/detail_data.h>

#include "log_capture.h"

#include <wx/log.h>
#include <wx/statbox.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

using guitest::CLocaleScope;
using guitest::DemoPanelFixture;
using guitest::GermanTranslations;
namespace keys = demo::keys;
using Ids = demo::DemoModulePanel;

std::filesystem::path Screenshot(const char* name) { return testsupport::BinaryDir() / "screenshots" / name; }

wxString IdList(const std::vector<int>& ids) {
    wxString out;
    for (int id : ids) out << (out.empty() ? "" : " ") << id;
    return out;
}

class DemoPanel : public DemoPanelFixture {
protected:
    /// Puts a text into the field as pasting it does (the key filter stops
    /// letters typed one by one); the field counts as edited.
    static void Paste(wxTextCtrl* field, const char* text) {
        field->ChangeValue(wxString::FromUTF8(text));
        field->MarkDirty();
    }
};

TEST_F(DemoPanel, ShowingThePanelChangesNothingInTheProject) {
    const auto before = Snapshot();
    project->ResetChanged();
    ShowPanel();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(project->GetChanged());
    EXPECT_EQ(project->GetStatus(), 0) << "showing does not raise the status";
    EXPECT_EQ(panel->StatusResets(), 0);
    // The empty choices show no selection.
    EXPECT_EQ(panel->MembraneChoice()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(panel->PretreatmentChoice()->GetSelection(), wxNOT_FOUND);
    // Shown in ISO units.
    EXPECT_EQ(panel->FlowCtrl()->GetValue(), wxS("50"));
    EXPECT_EQ(panel->PressureCtrl()->GetValue(), wxS("1500"));
    EXPECT_EQ(panel->PermeateCtrl()->GetValue(), wxS("37.5"));
    EXPECT_EQ(panel->Silica()->GetUnitChoice()->GetStringSelection(), wxS("mg/l"));
    EXPECT_FALSE(panel->AcidBox()->IsEnabled()) << "the cleaning group is off";
}

TEST_F(DemoPanel, ScriptedEditsUnitSystemsAndLanguage) {
    CLocaleScope locale("C.UTF-8");
    ShowPanel();
    testsupport::PumpEvents(300);
    ASSERT_TRUE(demo::SaveScreenshot(frame, Screenshot("demo_panel_before.png")));

    // 1. A feed flow typed in ISO units: the detail holds it, the design is
    //    calculated, the project is changed and the panel says so once.
    project->ResetChanged();
    ASSERT_TRUE(TypeAndEnter(panel->FlowCtrl(), "120"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    guitest::Settle();
    EXPECT_DOUBLE_EQ(Iso(keys::kFeedFlow), 120.0);
    EXPECT_DOUBLE_EQ(Iso(keys::kPermeateFlow), 90.0);
    EXPECT_EQ(panel->PermeateCtrl()->GetValue(), wxS("90"));
    EXPECT_TRUE(project->GetChanged());
    EXPECT_EQ(project->GetStatus(), Ids::kPanelStatus);
    EXPECT_EQ(changeIds, std::vector<int>({-1})) << IdList(changeIds);

    // 2. To "us": the fields show US units, the details stay ISO.
    SwitchUnitSystem("us");
    guitest::Settle();
    EXPECT_EQ(panel->FlowCtrl()->GetValue(), wxS("528.34"));
    EXPECT_DOUBLE_EQ(Iso(keys::kFeedFlow), 120.0);
    ASSERT_FALSE(messageUnitSystems.empty());
    EXPECT_EQ(messageUnitSystems.back(), wxS("us"));

    // 3. A pressure typed in psi is stored in kPa.
    ClearRecords();
    ASSERT_TRUE(TypeAndEnter(panel->PressureCtrl(), "200"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    guitest::Settle();
    EXPECT_EQ(panel->PressureCtrl()->GetValue(), wxS("200"));
    EXPECT_NEAR(Iso(keys::kFeedPressure), 200.0 * 6.894757, 1e-6);
    EXPECT_EQ(changeIds, std::vector<int>({-1})) << IdList(changeIds);

    // 4. A membrane chosen: the choice's own event, then the panel's.
    ClearRecords();
    Choose(panel->MembraneChoice(), 1);
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_EQ(project->Detail(keys::kMembrane).GetStringValue(), wxS("Hollow fibre"));
    EXPECT_EQ(changeIds, std::vector<int>({Ids::kMembraneId, -1})) << IdList(changeIds);

    // 5. The cleaning box clicked with the mouse enables the acid cleaning.
    ClearRecords();
    Click(panel->CleaningBox());
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_TRUE(project->Detail(keys::kCleaning).GetBoolValue());
    EXPECT_TRUE(panel->AcidBox()->IsEnabled());
    EXPECT_EQ(changeIds, std::vector<int>({Ids::kCleaningId, -1})) << IdList(changeIds);

    // 6. Silica in ppm: the unit changes, the number does not.
    ClearRecords();
    Choose(panel->Silica()->GetUnitChoice(), 1);
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_EQ(project->Detail(keys::kSilica).GetUnit(), wxS("ppm"));
    EXPECT_EQ(project->Detail(keys::kSilicaUnit).GetStringValue(), wxS("ppm"));
    EXPECT_DOUBLE_EQ(Iso(keys::kSilica), 12.0);
    EXPECT_EQ(unitChanges, std::vector<wxString>({wxS("ppm")}));
    EXPECT_EQ(changeIds, std::vector<int>({Ids::kSilicaId, -1})) << IdList(changeIds);

    // 7. A recovery above 85 % gives the panel's message to the host.
    ClearRecords();
    ASSERT_TRUE(TypeAndEnter(panel->RecoveryCtrl(), "90"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    ASSERT_FALSE(messageEvents.empty());
    ASSERT_EQ(messageEvents.back().size(), 1u);
    EXPECT_NE(messageEvents.back().front().find("Recovery above 85"), std::string::npos);

    // 8. Back to "iso": the same details, the ISO numbers again.
    SwitchUnitSystem("iso");
    EXPECT_EQ(panel->FlowCtrl()->GetValue(), wxS("120"));
    EXPECT_EQ(panel->PressureCtrl()->GetValue(), wxS("1378.95"));

    // 9. German: the labels follow the catalogue, the details do not move.
    const auto beforeLanguage = Snapshot();
    {
        GermanTranslations german;
        ASSERT_TRUE(german.Ok());
        SwitchLanguage();
        EXPECT_EQ(panel->FlowLabel()->GetLabel(), wxS("Zulaufstrom:"));
        EXPECT_EQ(panel->FeedBox()->GetStaticBox()->GetLabel(), wxS("Zulauf"));
        EXPECT_EQ(panel->MembraneChoice()->GetString(1), wxS("Hohlfaser"));
        EXPECT_EQ(panel->CleaningBox()->GetLabel(), wxS("Chemische Reinigung"));
        host->Layout();
        testsupport::PumpEvents(200);
        ASSERT_TRUE(demo::SaveScreenshot(frame, Screenshot("demo_panel_after.png")));
        EXPECT_EQ(Snapshot(), beforeLanguage);
    }
    SwitchLanguage();
    EXPECT_EQ(panel->FlowLabel()->GetLabel(), wxS("Feed flow:"));
}

// A text the field rejects is never committed: pressing Enter on it does
// what leaving the field does, it leaves the project as it was.
TEST_F(DemoPanel, ARejectedTextCommitsNothing) {
    enum class Commit { Enter, Leave };
    struct Case {
        const char* name;
        const char* text;
        Commit commit;
    };
    const Case cases[] = {
        {"letters, Enter", "abc", Commit::Enter},
        {"letters, field left", "abc", Commit::Leave},
        {"a sign at the end, Enter", "3-", Commit::Enter},
        {"two decimal points, Enter", "1.2.3", Commit::Enter},
        {"two decimal points, field left", "1.2.3", Commit::Leave},
    };
    CLocaleScope locale("C.UTF-8");
    ShowPanel();
    DvTextCtrl* flow = panel->FlowCtrl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Above the panel's status, so that an edit would lower it.
        project->ResetStatus(Ids::kPanelStatus + 3);
        project->ResetChanged();
        const auto before = Snapshot();
        const int calculations = project->Calculations();
        const int statusResets = panel->StatusResets();
        ClearRecords();

        ASSERT_TRUE(guitest::FocusAndWait(flow));
        Paste(flow, c.text);
        if (c.commit == Commit::Enter)
            wxUIActionSimulator().Char(WXK_RETURN);
        else
            ASSERT_TRUE(guitest::FocusAndWait(panel->PermeateCtrl())); // a field without hints
        // The field shows the stored value again once it rejected the text.
        ASSERT_TRUE(testsupport::RunLoopUntil([&] { return flow->GetValue() == wxS("50"); })) << flow->GetValue();
        guitest::Settle();

        EXPECT_EQ(statusBar->GetStatusText(0), wxS("Not a number: ") + wxString::FromUTF8(c.text));
        EXPECT_EQ(Snapshot(), before);
        EXPECT_FALSE(project->GetChanged());
        EXPECT_EQ(project->GetStatus(), Ids::kPanelStatus + 3);
        EXPECT_EQ(panel->StatusResets(), statusResets);
        EXPECT_EQ(project->Calculations(), calculations);
        EXPECT_TRUE(changeIds.empty()) << IdList(changeIds);
    }
}

// The project's unsaved-changes mark, once an edit set it, stays through
// commits that change nothing.
TEST_F(DemoPanel, CommitsThatChangeNothingKeepTheChangedMark) {
    CLocaleScope locale("C.UTF-8");
    ShowPanel();
    project->ResetChanged();
    ASSERT_TRUE(TypeAndEnter(panel->FlowCtrl(), "120"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    ASSERT_TRUE(project->GetChanged());

    wxUIActionSimulator simulator;
    struct Case {
        const char* name;
        std::function<bool()> commit; // false when the user's action did not arrive
    };
    const Case cases[] = {
        {"tabbing through the fields",
         [&] {
             if (!guitest::FocusAndWait(panel->PressureCtrl())) return false;
             for (int i = 0; i < 3; ++i) {
                 wxWindow* from = wxWindow::FindFocus();
                 simulator.Char(WXK_TAB);
                 if (!testsupport::RunLoopUntil([&] { return wxWindow::FindFocus() != from; })) return false;
             }
             return true;
         }},
        {"Enter on an untouched field",
         [&] {
             const size_t changes = PanelChanges();
             if (!guitest::FocusAndWait(panel->PressureCtrl())) return false;
             simulator.Char(WXK_RETURN);
             return WaitForPanelChanges(changes + 1);
         }},
        {"the same value typed again",
         [&] {
             const size_t changes = PanelChanges();
             return TypeAndEnter(panel->FlowCtrl(), "120") && WaitForPanelChanges(changes + 1);
         }},
        {"a rejected text",
         [&] {
             DvTextCtrl* flow = panel->FlowCtrl();
             if (!guitest::FocusAndWait(flow)) return false;
             Paste(flow, "abc");
             simulator.Char(WXK_RETURN);
             return testsupport::RunLoopUntil([&] { return flow->GetValue() == wxS("120"); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.commit());
        guitest::Settle();
        EXPECT_TRUE(project->GetChanged());
        EXPECT_DOUBLE_EQ(Iso(keys::kFeedFlow), 120.0);
    }
}

// The limits a field shows in the status bar while it has the focus follow
// a unit-system switch at once, written as the focus writes them.
TEST_F(DemoPanel, FocusedFieldsHintsFollowTheUnitSystem) {
    struct Case {
        const char* name;
        DvTextCtrl* (demo::DemoModulePanel::*field)() const;
        const char* system;
        const char* min;
        const char* max;
    };
    const Case cases[] = {
        {"pressure in psi", &demo::DemoModulePanel::PressureCtrl, "us", "Min: 14.503774", "Max: 1160.302"},
        {"pressure in kPa again", &demo::DemoModulePanel::PressureCtrl, "iso", "Min: 100", "Max: 8000"},
        {"temperature in degrees Fahrenheit", &demo::DemoModulePanel::TemperatureCtrl, "us", "Min: 41", "Max: 113"},
        {"temperature in degrees Celsius again", &demo::DemoModulePanel::TemperatureCtrl, "iso", "Min: 5", "Max: 45"},
    };
    CLocaleScope locale("C.UTF-8");
    ShowPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DvTextCtrl* field = (panel->*c.field)();
        ASSERT_TRUE(guitest::FocusAndWait(field));
        SwitchUnitSystem(c.system);
        EXPECT_EQ(statusBar->GetStatusText(0), wxString::FromUTF8(c.min));
        EXPECT_EQ(statusBar->GetStatusText(1), wxString::FromUTF8(c.max));
    }
}

TEST_F(DemoPanel, FailedSynchronisationIsReportedAndNotAChange) {
    ShowPanel();
    // A feed flow detail with its unit but without limits: the limits cannot
    // be converted, so the synchronisation fails.
    DetailData& flow = project->Detail(keys::kFeedFlow);
    flow = DetailData(flow.GetClass(), flow.GetName(), flow.GetType(), flow.GetUnit());
    flow.SetValue(50.0);
    project->ResetChanged();
    testsupport::LogCapture log;

    ASSERT_TRUE(TypeAndEnter(panel->FlowCtrl(), "70"));
    testsupport::RunLoopUntil([&] { return !log.Messages().empty(); });
    guitest::Settle();

    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_TRUE(log.Messages()[0].StartsWith(wxS("ModulePanelBase::SynchronizeProject: "))) << log.Messages()[0];
    EXPECT_FALSE(project->GetChanged());
    EXPECT_EQ(PanelChanges(), 0u) << IdList(changeIds);
    EXPECT_FALSE(panel->IsFrozen());
}

TEST_F(DemoPanel, FailedCalculationIsLoggedAndThePanelGoesOn) {
    ShowPanel();
    project->FailCalculation(true);
    testsupport::LogCapture log;
    ASSERT_TRUE(TypeAndEnter(panel->FlowCtrl(), "80"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], wxS("An exception occured: the demonstration calculation failed"));
    EXPECT_DOUBLE_EQ(Iso(keys::kFeedFlow), 80.0) << "the entry is kept";
    EXPECT_DOUBLE_EQ(Iso(keys::kPermeateFlow), 37.5) << "what the calculation left";

    project->FailCalculation(false);
    ASSERT_TRUE(TypeAndEnter(panel->FlowCtrl(), "100"));
    ASSERT_TRUE(WaitForPanelChanges(2));
    EXPECT_DOUBLE_EQ(Iso(keys::kPermeateFlow), 75.0);
}

TEST_F(DemoPanel, RecreatedPanelHandlesEachEditOnce) {
    ShowPanel();
    DvTextCtrl* oldFlow = panel->FlowCtrl();
    wxWeakRef<wxWindow> watch(oldFlow);
    panel->RecreatePanel();
    testsupport::PumpEvents(50);
    EXPECT_FALSE(watch) << "the old controls are gone";
    ASSERT_NE(panel->FlowCtrl(), nullptr);
    EXPECT_EQ(panel->FlowCtrl()->GetValue(), wxS("50"));

    const int before = project->Calculations();
    ClearRecords();
    Choose(panel->Silica()->GetUnitChoice(), 1);
    ASSERT_TRUE(WaitForPanelChanges(1));
    guitest::Settle();
    EXPECT_EQ(PanelChanges(), 1u) << IdList(changeIds);
    EXPECT_EQ(project->Calculations(), before + 1);
}

} // namespace
