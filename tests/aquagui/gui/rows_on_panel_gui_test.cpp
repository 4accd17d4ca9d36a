// The detail rows on a module panel: the panel's field update stores and
// recalculates, its transfer shows changes made elsewhere in every row, and
// a unit-system switch reaches the value rows.
#include <aquagui/controls/dv_autocombobox.h>
#include <aquagui/controls/dv_choice_combinations.h>
#include <aquagui/controls/dv_data_combination.h>

#include "demo_panel_fixture.h"
#include "gui_support.h"

#include <wx/app.h>

#include <algorithm>
#include <memory>

namespace {

using guitest::Settle;

using guitest::DemoPanelFixture;

// The keys join a detail's group and name with a slash. SetUp adds the "design" and "level" detail
// under kLevel, and the panel finds the same entry through Detail(kLevel).
const wxString kLevel = wxS("design/level");
const wxString kCountry = wxS("design/country");

/// A module panel made of detail rows over the demonstration project.
class RowsPanel : public ModulePanelBase {
public:
    enum Ids : int { kLevelId = 7501, kCountryId, kFlowId };

    // m_project is set before the body runs, so DoCreateControls can already read it during
    // Create(). The call sits in this body because virtual calls made from a base constructor
    // would not reach the overrides of this class.
    explicit RowsPanel(demo::DemoProject* project, wxWindow* parent)
        : ModulePanelBase(project, parent), m_project(project) {
        Create();
    }

    // The panel owns the rows, while the base is handed plain pointers to them. As members they
    // are destroyed before the base destructor runs, and none may be reset while the panel is
    // still in use.
    std::unique_ptr<DvChoiceCombination> level;
    std::unique_ptr<dvAutoComboBoxCombination> country;
    std::unique_ptr<InputCombination<double>> flow;
    std::unique_ptr<OutputCombination<double>> permeate;

private:
    long GetPanelProjectStatus() const override { return 1; }
    void DoResetProjectStatus() override {}
    void DoResetMessages() override {}
    void DoCreateControls() override {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        SetSizer(sizer);
        // The level and country details are looked up while the panel is being built, so SetUp
        // puts them in the project's list before it creates a RowsPanel.
        DetailData& levelDetail = m_project->Detail(kLevel);
        // Each item pairs the stored number with its label: a stored 2 shows "high", and picking
        // index 0 stores 1.
        level = std::make_unique<DvChoiceCombination>(this, kLevelId, wxS("Level"), &levelDetail, nullptr,
                                                      DvChoiceCombination::Items{{1, wxS("low")}, {2, wxS("high")}});
        country = std::make_unique<dvAutoComboBoxCombination>(
            this, kCountryId, wxS("Country"), &m_project->Detail(kCountry), nullptr,
            dvAutoComboBoxCombination::Items{{wxS("DE"), wxS("Germany")}, {wxS("FR"), wxS("France")}});
        DataCombinationConfig config;
        config.parent = this;
        config.labelSuffix = wxS(":");
        config.maximum = 1000.0;
        flow = std::make_unique<InputCombination<double>>(kFlowId, wxS("Feed flow"), wxS("m3/h"),
                                                          &m_project->Detail(demo::keys::kFeedFlow), config);
        permeate = std::make_unique<OutputCombination<double>>(wxS("Permeate flow"), wxS("m3/h"),
                                                               &m_project->Detail(demo::keys::kPermeateFlow), config);
        // The four rows have different types, so the element type must be spelled out; bare braces
        // would not deduce one. The sizer loop below can use them because its elements share a
        // type.
        for (DataBaseCombination* row :
             std::initializer_list<DataBaseCombination*>{level.get(), country.get(), flow.get(), permeate.get()})
            AddToDetailContainerWindows(row);
        for (wxSizer* row : {level->GetSizer(), country->GetSizer(), flow->GetSizer(), permeate->GetSizer()})
            sizer->Add(row, 0, wxALL, 4);
        AddLocalizableControl(level.get());
        AddLocalizableControl(country.get());
        AddLocalizableControl(flow.get());
        AddLocalizableControl(permeate.get());
    }
    void DoSetTransferDetails() override {}
    void DoSetValidators() override {}
    // The permeate row is left out because it only shows a result. A new input row has to be added
    // to this list, or its edits never reach the panel's field update.
    void DoBindEvents() override {
        for (DataBaseCombination* row :
             std::initializer_list<DataBaseCombination*>{level.get(), country.get(), flow.get()})
            BindControlToOnFieldUpdate(row, dvCHANGE_EVENT);
    }
    void DoPrepare() override {}
    void DoUpdateUnits() override {}
    void DoLocalize() override {}
    void DoConnectDvTextCtrlsToStatusbar() override {}
    void DoSendVisualizeMessageEvent() override {}

    demo::DemoProject* m_project;
};

class RowsOnPanel : public DemoPanelFixture {
protected:
    // The order matters: the base fixture supplies project, host and frame, the details must exist
    // before the panel looks them up, and the records are cleared last so that nothing noted
    // during building and showing counts in a test.
    void SetUp() override {
        DemoPanelFixture::SetUp();
        DetailList& details = *project->GetProjectData()->GetDetails();
        DetailData levelDetail(wxS("design"), wxS("level"), wxS("long"), wxS("n/a"));
        // The starting values are level 2 and country "FR", which the rows show as "high" and
        // "France". Each test that picks or transfers another value relies on them.
        levelDetail.SetValue(2L);
        details.AddDetail(kLevel, levelDetail);
        DetailData countryDetail(wxS("design"), wxS("country"), wxS("string"), wxS("n/a"));
        countryDetail.SetValue(wxString(wxS("FR")));
        details.AddDetail(kCountry, countryDetail);
        // The host window owns the panel as its parent and deletes it, so the tests keep a plain
        // pointer.
        rows = new RowsPanel(project.get(), host);
        host->GetSizer()->Add(rows, 1, wxEXPAND);
        ASSERT_TRUE(testsupport::ShowAndWait(frame));
        host->Layout();
        testsupport::PumpEvents(100);
        ClearRecords();
    }
    guitest::UnitSystemsScope units;
    RowsPanel* rows = nullptr;
};

TEST_F(RowsOnPanel, TransferShowsChangesMadeElsewhereInEveryRow) {
    EXPECT_EQ(rows->level->GetChoice()->GetStringSelection(), wxS("high"));
    EXPECT_EQ(rows->country->GetBox()->GetValue(), wxS("France"));
    // An undo or a what-if changes the details behind the panel's back.
    project->Detail(kLevel).SetValue(1L);
    project->Detail(kCountry).SetValue(wxString(wxS("DE")));
    project->Detail(demo::keys::kFeedFlow).SetValue(80.0);
    rows->TransferDetailsToWindow();
    EXPECT_EQ(rows->level->GetChoice()->GetStringSelection(), wxS("low"));
    EXPECT_EQ(rows->country->GetBox()->GetValue(), wxS("Germany"));
    EXPECT_EQ(rows->flow->GetTextCtrl()->GetValue(), wxS("80"));
    // Queued events get their turn here; without this the empty check could pass before a late
    // change event had arrived.
    Settle();
    EXPECT_TRUE(changeIds.empty()) << "showing is no change";
    EXPECT_EQ(project->Detail(kLevel).GetLongValue(), 1L);
}

TEST_F(RowsOnPanel, CommittedFlowRecalculatesAndTheOutputRowShowsIt) {
    const int before = project->Calculations();
    ASSERT_TRUE(TypeAndEnter(rows->flow->GetTextCtrl(), "100"));
    // Waits until -1 has been recorded exactly once; other ids may stand beside it. The stored
    // value and the calculation count are read only after that.
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return std::ranges::count(changeIds, -1) == 1; }));
    EXPECT_DOUBLE_EQ(project->Detail(demo::keys::kFeedFlow).GetDoubleValue(), 100.0);
    EXPECT_GT(project->Calculations(), before);
    const double permeate = project->Detail(demo::keys::kPermeateFlow).GetDoubleValue();
    double shown = 0.0;
    ASSERT_TRUE(rows->permeate->GetTextCtrl()->GetValue().ToDouble(&shown));
    // The row holds the number as text with limited digits, while the detail keeps the full
    // double, hence the tolerance.
    EXPECT_NEAR(shown, permeate, 1e-4);
}

// Both picks differ from the starting values, so a stored result proves that the pick arrived:
// level goes from 2 to 1, and country from "FR" to "DE", the code and not the label "Germany".
TEST_F(RowsOnPanel, PickedItemIsStoredThroughThePanel) {
    Choose(rows->level->GetChoice(), 0);
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !changeIds.empty(); }));
    EXPECT_EQ(project->Detail(kLevel).GetLongValue(), 1L);
    rows->country->GetBox()->SelectWithEvent(0);
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return changeIds.size() >= 2; }));
    EXPECT_EQ(project->Detail(kCountry).GetStringValue(), wxS("DE"));
}

// The project's unit system changes first and the event follows, since the rows read the new
// system when they are told. The feed flow of 50 m3/h, divided by 0.2271247 m3/h per gpm, must
// show as about 220.143.
TEST_F(RowsOnPanel, UnitSystemSwitchReachesTheValueRows) {
    project->ChangeUnitSystemDisplay(wxS("us"));
    wxCommandEvent change(dvCHANGEUNITSYSTEM_EVENT);
    rows->GetEventHandler()->ProcessEvent(change);
    Settle();
    double shown = 0.0;
    ASSERT_TRUE(rows->flow->GetTextCtrl()->GetValue().ToDouble(&shown));
    EXPECT_NEAR(shown, 50.0 / 0.2271247, 1e-3);
    EXPECT_EQ(rows->flow->GetUnitLabel()->GetLabel(), wxS("[gpm]"));
}

} // namespace
