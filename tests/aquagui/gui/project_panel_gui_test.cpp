// A panel on the sample project of the test ion-exchange module, made through
// the module factory, in the example host's frame: the project is the one the
// host shows, the panel follows the host's unit systems, and a value typed
// into it runs the module's own calculation.
#include "project_panel_fixture.h"

#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_modulepanelbase.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>

#include <aquacommon/work_meter.h>
#include <aquaproject/project_data.h>

#include <testsupport/allowance_scale.h>
#include <testsupport/paths.h>

#include <wx/mstream.h>
#include <wx/sizer.h>

#include <limits>

namespace {

using guitest::ProjectPanelFixture;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The smallest panel on a module's project: the flow of feed 1 to type, and
// the blend's flow, which the module's feed calculation gives.
class FlowPanel : public ModulePanelBase {
public:
    FlowPanel(Project* project, wxWindow* parent)
        : ModulePanelBase(project, parent),
          m_feed(project->FindLiquidDetail("liquid/flow.rate", 1)),
          m_blend(project->FindLiquidDetail("liquid/flow.rate", 0)) {
        Create();
    }

    DvTextCtrl* FeedCtrl() const { return m_feedCtrl; }
    DvTextCtrl* BlendCtrl() const { return m_blendCtrl; }
    DvUnitLabel* FeedUnit() const { return m_feedUnit; }

private:
    long GetPanelProjectStatus() const override { return 1; }
    void DoResetProjectStatus() override {}
    void DoResetMessages() override {}
    void DoCreateControls() override {
        auto* grid = new wxFlexGridSizer(2, FromDIP(4), FromDIP(8));
        m_feedCtrl = new DvTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(FromDIP(120), -1));
        m_feedUnit = new DvUnitLabel(this, wxS("m3/h"), false, true);
        AddLocalizableControl(m_feedUnit);
        m_blendCtrl =
            new DvTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(FromDIP(120), -1), wxTE_READONLY);
        auto* blendUnit = new DvUnitLabel(this, wxS("m3/h"), false, true);
        AddLocalizableControl(blendUnit);
        grid->Add(m_feedCtrl);
        grid->Add(m_feedUnit, wxSizerFlags().CentreVertical());
        grid->Add(m_blendCtrl);
        grid->Add(blendUnit, wxSizerFlags().CentreVertical());
        SetSizer(grid);
    }
    void DoSetTransferDetails() override {
        AddTransfer(
            TransferDetail(TransferFlags::FromWindow | TransferFlags::MarksChanged, &m_feedValue, m_feedCtrl, m_feed));
        AddTransfer(TransferDetail(0, &m_blendValue, m_blendCtrl, m_blend));
    }
    void DoSetValidators() override {
        const int flags = ValidatorFlags::TrimZeros;
        m_feedCtrl->SetValidator(
            DoubleValidator(&m_feedValue, DvTextCtrlFormat::Fixed, 2, flags, -kInfinity, kInfinity, 0));
        m_blendCtrl->SetValidator(
            DoubleValidator(&m_blendValue, DvTextCtrlFormat::Fixed, 2, flags, -kInfinity, kInfinity, 0));
    }
    void DoBindEvents() override {}
    void DoPrepare() override {}
    void DoUpdateUnits() override {}
    void DoLocalize() override {}
    void DoConnectDvTextCtrlsToStatusbar() override { SetupInputControl(m_feedCtrl); }
    void DoSendVisualizeMessageEvent() override {}

    DetailData* m_feed;
    DetailData* m_blend;
    double m_feedValue = 0.0;
    double m_blendValue = 0.0;
    DvTextCtrl* m_feedCtrl = nullptr;
    DvTextCtrl* m_blendCtrl = nullptr;
    DvUnitLabel* m_feedUnit = nullptr;
};

class ProjectPanel : public ProjectPanelFixture {};

TEST_F(ProjectPanel, TheFactoryMakesTheHostsSampleProjectOfTheIonExchangeModule) {
    iex::IEXProject& project = CreateIexProject();
    EXPECT_EQ(project.GetModuleType(), "IX");
    EXPECT_GT(project.GetProjectId(), 0) << "stored and opened again";
    EXPECT_EQ(project.GetTitle(), wxS("SAMPLE-IX - Sample plant"));
    // The design tree and both regeneration sequences came back from storage.
    const IEXProjectData& tree = *project.GetProjectData();
    ASSERT_EQ(tree.NumberSteps(), 1u);
    ASSERT_EQ(tree.NumberComponents(1, 1, 1), 1u);
    EXPECT_EQ(tree.GetStep(1)->GetFilter(1)->GetCompartment(1)->GetComponentData(1)->GetRegSeqSteps().size(), 2u);
    std::vector<std::string> types;
    for (const RegSeqStep& row : project.GetRegSeqData().steps) types.push_back(row.values.type);
    EXPECT_EQ(types, (std::vector<std::string>{"REGSEQ_BW", "REGSEQ_REG"}));
    // Calculated: the feed calculation's sums of the sample water (8.2 meq/l
    // of cations), and the blend takes the feed's flow.
    EXPECT_NEAR(project.FindLiquidDetail("summary/gsc", 0)->GetDoubleValue(), 8.2, 0.01);
    EXPECT_DOUBLE_EQ(project.FindLiquidDetail("liquid/flow.rate", 0)->GetDoubleValue(), 50.0);
    // The module made it and took it back once, then made the stored one.
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), "created IX project 0"), 1);
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(),
                         "destroyed IX project " + std::to_string(project.GetProjectId())),
              1);
}

TEST_F(ProjectPanel, TheSampleProjectsOfTheModulesLoadWithHalfTheirAllowance) {
    // The sample project of each test module the host shows, stored and
    // opened again through the factory (a load of the stored form), and
    // kept in an exchange file and in memory, loads far from the ceiling of
    // processor time beneath its load's meter: also with half its
    // allowance, as on a machine twice as slow.
    testsupport::TempDir dir;
    const wxString file = wxString::FromUTF8(dir.File("sample.dvx").string());
    for (const char* type : {"IX", "RO", "CP"}) {
        for (const double scale : testsupport::kHonestScales) {
            SCOPED_TRACE(std::string(type) + " at " + std::to_string(scale) + " of the allowance");
            const testsupport::AllowanceScale allowance(scale);
            Project& project = CreateProject(type);
            EXPECT_GT(project.GetProjectId(), 0) << "stored and opened again";
            ProjectData& data = *project.GetProjectData();
            const std::unique_ptr<ProjectData> fromFile = data.Clone();
            const std::unique_ptr<ProjectData> fromMemory = data.Clone();
            wxString error;
            ASSERT_TRUE(data.SaveToFile(file));
            EXPECT_TRUE(fromFile->LoadFromFile(file, 0, error)) << error;
            wxMemoryOutputStream memory;
            ASSERT_TRUE(data.SaveToMemory(memory));
            EXPECT_TRUE(fromMemory->LoadFromMemory(memory));
        }
    }
    EXPECT_EQ(aquacommon::WorkMeter::CeilingsReached(), 0u);
}

TEST_F(ProjectPanel, ThePanelShowsTheProjectInTheHostsUnitSystems) {
    iex::IEXProject& project = CreateIexProject();
    FlowPanel* panel = ShowPanel(new FlowPanel(&project, PanelParent()), project);
    struct Case {
        const char* system;
        const char* flow;
        const char* unit;
    };
    // 50 m3/h is 220.14 gpm (1 gpm = 0.2271247 m3/h).
    const Case cases[] = {{"iso", "50", "m³/h"}, {"us", "220.14", "gpm"}, {"iso", "50", "m³/h"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        SwitchUnits(c.system);
        EXPECT_EQ(project.GetUnitSystemDisplay(), wxString(c.system));
        EXPECT_EQ(panel->FeedCtrl()->GetValue(), wxString(c.flow));
        EXPECT_EQ(panel->BlendCtrl()->GetValue(), wxString(c.flow));
        EXPECT_EQ(panel->FeedUnit()->GetLabel(), wxString::FromUTF8(c.unit));
    }
    // Switching units is no change to the project.
    EXPECT_TRUE(changeIds.empty());
    EXPECT_DOUBLE_EQ(project.FindLiquidDetail("liquid/flow.rate", 1)->GetDoubleValue(), 50.0);
}

TEST_F(ProjectPanel, ATypedValueRunsTheModulesCalculation) {
    iex::IEXProject& project = CreateIexProject();
    FlowPanel* panel = ShowPanel(new FlowPanel(&project, PanelParent()), project);
    SwitchUnits("us");
    ASSERT_TRUE(TypeAndEnter(panel->FeedCtrl(), "440.28"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    // Stored in ISO units; the module's feed calculation gave the blend the
    // new flow, which the panel shows.
    EXPECT_NEAR(project.FindLiquidDetail("liquid/flow.rate", 1)->GetDoubleValue(), 100.0, 0.01);
    EXPECT_NEAR(project.FindLiquidDetail("liquid/flow.rate", 0)->GetDoubleValue(), 100.0, 0.01);
    EXPECT_EQ(panel->BlendCtrl()->GetValue(), wxS("440.28"));
    EXPECT_TRUE(project.GetChanged());
    EXPECT_TRUE(SaveScreenshot("project_panel_us"));
}

} // namespace
