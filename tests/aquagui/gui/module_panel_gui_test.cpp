// The module panel base: the order of its hooks, the project status, unit
// and language changes, limits from details, validation and the yes/no box.
// A small probe panel records what the base asks of it; the demonstration
// panel serves where a full panel is needed.
#include "demo_panel_fixture.h"

#include "log_capture.h"

#include <aquagui/controls/dv_validators.h>
#include <aquaproject/detail_data.h>

#include <wx/textctrl.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using guitest::DemoPanelFixture;
using guitest::MakeDoubleDetail;
namespace keys = demo::keys;

// Records every hook the base calls, in order; one number field bound to
// the project's feed flow.
class ProbePanel : public ModulePanelBase {
public:
    // Create runs here and not in the base constructor, where virtual calls would not yet reach
    // this class's hooks. With build false no hook runs: field and unit stay null, and a null
    // project is never dereferenced.
    ProbePanel(demo::DemoProject* project, wxWindow* parent, long status, bool build = true)
        : ModulePanelBase(project, parent), m_status(status) {
        if (build) Create();
    }

    // Filled from construction on; tests that look at a later action clear it first.
    std::vector<std::string> calls;
    // What DoValidate answers, so a test can make the panel refuse.
    bool valid = true;
    DvTextCtrl* field = nullptr;
    DvUnitLabel* unit = nullptr;
    // The transfer detail and the validator both point at this number, so it lives in the panel
    // beside the field they serve.
    double value = 0.0;

    using ModulePanelBase::GetCurrentDisplayUnitSystem;
    using ModulePanelBase::ShowYesNoDialog;
    using ModulePanelBase::UpdateLimitsFromDetail;

private:
    // The fixed status this panel stands for, which the base compares with the project's or sets
    // after an edit.
    long GetPanelProjectStatus() const override { return m_status; }
    void DoResetProjectStatus() override { calls.push_back("ResetProjectStatus"); }
    void DoResetMessages() override { calls.push_back("ResetMessages"); }
    void DoCreateControls() override {
        calls.push_back("CreateControls");
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        field = new DvTextCtrl(this, wxID_ANY);
        unit = new DvUnitLabel(this, wxS("m3/h"), false, true);
        // Registers the label with the base, so that the base's Localize reaches it without any
        // code in DoLocalize.
        AddLocalizableControl(unit);
        sizer->Add(field);
        sizer->Add(unit);
        SetSizer(sizer);
    }
    // Ties three things together: the member value, the field on screen and the feed flow in the
    // project. Through this tie an entry of 75 ends up in the project and 50 appears in the field.
    // The cast holds because the constructor accepts only a DemoProject.
    void DoSetTransferDetails() override {
        calls.push_back("SetTransferDetails");
        AddTransfer(TransferDetail(TransferFlags::FromWindow | TransferFlags::MarksChanged, &value, field,
                                   &static_cast<demo::DemoProject*>(GetProject())->Detail(keys::kFeedFlow)));
    }
    // Infinite limits keep range checks out of these tests. Two decimals with trimmed zeros show
    // 50 as "50", and 50 m3/h converted to gpm as "220.14".
    void DoSetValidators() override {
        calls.push_back("SetValidators");
        const double inf = std::numeric_limits<double>::infinity();
        field->SetValidator(
            DoubleValidator(&value, DvTextCtrlFormat::Fixed, 2, ValidatorFlags::TrimZeros, -inf, inf, 0.0));
    }
    void DoBindEvents() override { calls.push_back("BindEvents"); }
    void DoPrepare() override { calls.push_back("Prepare"); }
    void DoUpdateUnits() override { calls.push_back("UpdateUnits"); }
    void DoLocalize() override { calls.push_back("Localize"); }
    void DoUpdateValues() override { calls.push_back("UpdateValues"); }
    void DoConnectDvTextCtrlsToStatusbar() override {
        calls.push_back("ConnectStatusbar");
        SetupInputControl(field);
    }
    void DoSendVisualizeMessageEvent() override { calls.push_back("Messages"); }
    void DoUpdateValidators() override { calls.push_back("UpdateValidators"); }
    // Recorded before answering, so a refusal shows up in calls as well.
    bool DoValidate() override {
        calls.push_back("Validate");
        return valid;
    }

    long m_status;
};

// A validator that counts how often it is asked to validate.
class CountingValidator : public wxValidator {
public:
    // The counter is borrowed from the test and must outlive the validator and its clones.
    explicit CountingValidator(int* count) : m_count(count) {}
    // SetValidator stores a clone, not the object passed in. The clone shares the pointer, so its
    // calls still reach the test's counter.
    wxObject* Clone() const override { return new CountingValidator(m_count); }
    bool Validate(wxWindow*) override {
        ++*m_count;
        return true;
    }
    // Both transfers report success without moving data; only Validate matters to the test.
    bool TransferToWindow() override { return true; }
    bool TransferFromWindow() override { return true; }

private:
    int* m_count;
};

class ModulePanel : public DemoPanelFixture {
protected:
    // The probe's constructor runs the creation hooks, so calls is already filled on return. The
    // host owns the probe as its parent.
    ProbePanel* MakeProbe(long status) {
        auto* probe = new ProbePanel(project.get(), host, status);
        host->GetSizer()->Add(probe, 1, wxEXPAND);
        return probe;
    }
};

// Fixes the whole creation sequence. "Messages" is due three times: after the controls exist,
// after the events are bound and after the units are set. Neither ResetProjectStatus nor
// ResetMessages may appear, since building a panel is no edit.
TEST_F(ModulePanel, CreateRunsTheHooksInTheirOrder) {
    ASSERT_TRUE(testsupport::ShowAndWait(frame));
    ProbePanel* probe = MakeProbe(2);
    const std::vector<std::string> expected = {
        "CreateControls", "Messages", "SetTransferDetails", "SetValidators", "ConnectStatusbar", "BindEvents",
        "Messages",       "Prepare",  "UpdateValidators",   "UpdateUnits",   "Messages",
    };
    EXPECT_EQ(probe->calls, expected);
    EXPECT_EQ(probe->field->GetValue(), wxS("50")) << "the binding made in its hook is shown by Prepare";
}

// One edit confirmed with Enter must run the same hooks and end at the panel's status 2 from any
// start: 0 is raised, 2 stays and 5 is lowered.
TEST_F(ModulePanel, SynchronisationRunsTheHooksAndSetsTheStatus) {
    struct Case {
        const char* name;
        long projectStatus;
    };
    const Case cases[] = {{"lower", 0}, {"equal", 2}, {"higher", 5}};
    ASSERT_TRUE(testsupport::ShowAndWait(frame));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project->ResetStatus(c.projectStatus);
        ProbePanel* probe = MakeProbe(2);
        // Drops the hooks recorded during creation, so only those of the edit are compared.
        probe->calls.clear();
        // Forgets changes recorded in earlier rounds, or the wait for one change below could be
        // met by an old one.
        guitest::DemoPanelFixture::ClearRecords();
        probe->field->ChangeValue(wxS("75"));
        // ChangeValue sends no text event and leaves the control unmodified. MarkDirty makes the
        // text count as typed by the user.
        probe->field->MarkDirty();
        wxCommandEvent enter(wxEVT_TEXT_ENTER, probe->field->GetId());
        // A hand-made event names no sender by itself; handlers need this to tell which control
        // was confirmed.
        enter.SetEventObject(probe->field);
        probe->field->ProcessWindowEvent(enter);
        ASSERT_TRUE(WaitForPanelChanges(1));
        EXPECT_DOUBLE_EQ(Iso(keys::kFeedFlow), 75.0);
        EXPECT_EQ(project->GetStatus(), 2) << "an edit sets the panel's status";
        // The validators are refreshed both before and after the values, and the status is reset
        // before the closing messages.
        const std::vector<std::string> expected = {"ResetMessages",    "UpdateValidators",   "UpdateValues",
                                                   "UpdateValidators", "ResetProjectStatus", "Messages",
                                                   "Messages"};
        EXPECT_EQ(probe->calls, expected);
        probe->Destroy();
        // Back to the starting value, so that 75 is a real change in the next round too.
        project->Detail(keys::kFeedFlow).SetValue(50.0);
    }
}

// Unlike an edit, this call never lowers: 1 becomes 3 for a panel with status 3, while 6 stays 6.
// The reset hook may run only where the status really changes.
TEST_F(ModulePanel, UpdateProjectStatusOnlyRaises) {
    struct Case {
        const char* name;
        long before;
        long after;
        int resets;
    };
    const Case cases[] = {{"lower is raised", 1, 3, 1}, {"equal stays", 3, 3, 0}, {"higher stays", 6, 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project->ResetStatus(c.before);
        ProbePanel* probe = MakeProbe(3);
        EXPECT_EQ(project->GetStatus(), c.before) << "building the panel leaves the status";
        // Leaves only what UpdateProjectStatus itself triggers for the count below.
        probe->calls.clear();
        probe->UpdateProjectStatus();
        EXPECT_EQ(project->GetStatus(), c.after);
        EXPECT_EQ(std::count(probe->calls.begin(), probe->calls.end(), "ResetProjectStatus"), c.resets);
        probe->Destroy();
    }
}

// Shows the two halves of a unit change apart: label first, number second.
TEST_F(ModulePanel, UnitChangeWithAndWithoutTransfer) {
    ASSERT_TRUE(testsupport::ShowAndWait(frame));
    ProbePanel* probe = MakeProbe(2);
    project->ChangeUnitSystemDisplay(wxS("us"));
    // Without a transfer the label already says gpm while the field still shows the number in
    // m3/h, so a caller passing false has to bring the values up to date separately.
    probe->UpdateUnits(false);
    EXPECT_EQ(probe->unit->GetLabel(), wxS("gpm")) << "re-unitised";
    EXPECT_EQ(probe->field->GetValue(), wxS("50")) << "not transferred";
    // The transfer converts the stored number for display: 50 / 0.2271247 = 220.143, shown with
    // two decimals.
    probe->UpdateUnits(true);
    EXPECT_EQ(probe->field->GetValue(), wxS("220.14"));
}

// The argument says "us" while the project displays iso, and the project wins.
TEST_F(ModulePanel, LocalizeUsesTheProjectsUnitSystem) {
    ASSERT_TRUE(testsupport::ShowAndWait(frame));
    ProbePanel* probe = MakeProbe(2);
    probe->calls.clear();
    probe->Localize("us");
    EXPECT_EQ(probe->unit->GetLabel(), wxString::FromUTF8(guitest::kCubicPerHour)) << "iso, as the project says";
    // Localising runs its own hook alone, with no unit, value or message hooks beside it.
    EXPECT_EQ(probe->calls, std::vector<std::string>({"Localize"}));
}

TEST_F(ModulePanel, WithoutProjectTheDisplayUnitSystemIsIso) {
    // Must be built with false: the transfer hook would dereference the null project.
    auto* probe = new ProbePanel(nullptr, host, 2, false);
    EXPECT_EQ(probe->GetCurrentDisplayUnitSystem(), "iso");
}

// Limits are kept in the detail's unit and converted to the displayed one for the validator. A
// detail without a unit, or a validator that is not for doubles, leaves the limits as they were.
TEST_F(ModulePanel, UpdateLimitsFromDetailChangesOnlyDoubleValidatorsOfDetailsWithAUnit) {
    ASSERT_TRUE(testsupport::ShowAndWait(frame));
    ProbePanel* probe = MakeProbe(2);
    // With us on display a missing conversion shows: 10 and 100 m3/h must arrive as about 44.03
    // and 440.29 gpm.
    project->ChangeUnitSystemDisplay(wxS("us"));
    double number = 0.0;
    long whole = 0;
    struct Case {
        const char* name;
        bool integerValidator;
        const char* unit;
        double expectMin;
        double expectMax;
    };
    // The validators start with -1 and 1, so finding these again means that nothing was changed.
    const Case cases[] = {
        {"flow in us", false, "m3/h", 10.0 / 0.2271247, 100.0 / 0.2271247},
        {"no unit", false, "", -1.0, 1.0},
        {"integer validator", true, "m3/h", -1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* ctrl = new DvTextCtrl(probe, wxID_ANY);
        if (c.integerValidator)
            ctrl->SetValidator(IntegerValidator(&whole, DvTextCtrlFormat::Automatic, 0, -1, 1, 0));
        else
            ctrl->SetValidator(DoubleValidator(&number, DvTextCtrlFormat::Automatic, 4, 0, -1.0, 1.0, 0.0));
        // The limits 10 and 100 are set in each round, so the unchanged rows cannot pass merely
        // because the detail had none.
        DetailData detail = MakeDoubleDetail("limited", c.unit, 20.0);
        detail.SetMinValue(10.0);
        detail.SetMaxValue(100.0);
        probe->UpdateLimitsFromDetail(ctrl, &detail);
        // GetValidator returns the base type; the cast finds out which kind the control holds and
        // so which expectations apply.
        if (auto* v = dynamic_cast<DoubleValidator*>(ctrl->GetValidator())) {
            EXPECT_NEAR(v->GetMinValue(), c.expectMin, 1e-9);
            EXPECT_NEAR(v->GetMaxValue(), c.expectMax, 1e-9);
        } else {
            auto* iv = dynamic_cast<IntegerValidator*>(ctrl->GetValidator());
            ASSERT_NE(iv, nullptr);
            EXPECT_EQ(iv->GetMinValue(), -1);
            EXPECT_EQ(iv->GetMaxValue(), 1);
        }
    }
    probe->UpdateLimitsFromDetail(nullptr, nullptr); // nothing happens
}

// The panel's own check comes first, and its refusal ends the validation before the children are
// reached.
TEST_F(ModulePanel, ValidateAsksThePanelFirst) {
    ASSERT_TRUE(testsupport::ShowAndWait(frame));
    ProbePanel* probe = MakeProbe(2);
    int asked = 0;
    auto* extra = new wxTextCtrl(probe, wxID_ANY);
    // The control keeps a clone, which counts into asked through the shared pointer.
    extra->SetValidator(CountingValidator(&asked));
    probe->valid = false;
    EXPECT_FALSE(probe->Validate());
    EXPECT_EQ(asked, 0) << "the children's validators are not asked";
    probe->valid = true;
    EXPECT_TRUE(probe->Validate());
    EXPECT_EQ(asked, 1);
}

TEST_F(ModulePanel, YesNoDialogAnswers) {
    ASSERT_TRUE(testsupport::ShowAndWait(frame));
    ProbePanel* probe = MakeProbe(2);
    struct Case {
        int answer;
        bool expect;
    };
    // The answerer must exist before the dialog opens, because ShowYesNoDialog returns only when
    // the box is answered. A new one per round ties LastMessage to that round.
    for (const Case c : {Case{wxID_YES, true}, Case{wxID_NO, false}}) {
        SCOPED_TRACE(c.answer);
        testsupport::ModalAnswerer answerer(c.answer);
        EXPECT_EQ(probe->ShowYesNoDialog(wxS("Delete the stage?"), wxS("Stages")), c.expect);
        EXPECT_EQ(answerer.LastMessage(), wxS("Delete the stage?"));
    }
}

// The panel sits below the host and has no bar of its own; it must return the very object that
// belongs to the frame.
TEST_F(ModulePanel, StatusBarIsFoundInTheFrameAbove) {
    ShowPanel();
    EXPECT_EQ(panel->GetStatusBar(), statusBar);
}

} // namespace
