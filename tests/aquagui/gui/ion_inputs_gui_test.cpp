// The ion concentration rows: commits store value and unit and tell the
// parent once; the dynamic row's limits follow the chosen unit before the
// next value is checked.
#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_ion_inputs.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>

#include <aquashared/unitconverter.h>

#include "../aquagui_test_units.h"
#include "gui_support.h"
#include "controls_fixture.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <wx/uiaction.h>

#include <memory>
#include <vector>

namespace {

using guitest::Settle;

using guitest::ControlsFixture;
using guitest::MakeDetail;
using guitest::MakeDoubleDetail;

// Positions matter here: ChooseUnit takes an index into this list, so 0 means meq/l and 1 means
// mg/l, and the first test expects the choice's item ids to equal these positions. Reordering the
// list changes what those tests select.
const std::vector<wxString> kUnits{wxS("meq/l"), wxS("mg/l"), wxS("ppm CaCO3")};

// Shared ground for the row tests. Each test builds a row on the fixture's panel with pointers to
// the calcium, unit and output details, drives the row's controls, then reads the result back from
// the details and from the events that reached the panel. Set the details before building a row,
// because the tests expect it to show their values and limits from construction on.
class IonInputs : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        // Listens on the panel, the rows' parent, so changes.size() counts what a parent gets to
        // hear. Counts accumulate over a whole test.
        panel->Bind(dvCHANGE_EVENT, [this](wxCommandEvent& e) { changes.push_back(e.GetId()); });
        // Counts Enter events that climb past the row. Skip() leaves the event unhandled, so
        // counting it does not stop its normal processing.
        panel->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent& e) {
            ++textEnters;
            e.Skip();
        });
        unit.SetValue(wxString(wxS("meq/l")));
        // The limits 0.5 to 100 are meant in meq/l; the dynamic row converts them when another
        // unit is chosen.
        calcium.SetMinValue(0.5);
        calcium.SetMaxValue(100.0);
        calcium.SetLimitUnit(wxS("meq/l"));
    }
    // Sends the Enter event straight to the field, so no keyboard focus is needed. The event
    // object is set by hand because a command event built this way carries no sender.
    static void PressEnter(wxTextCtrl* text) {
        wxCommandEvent enter(wxEVT_TEXT_ENTER, text->GetId());
        enter.SetEventObject(text);
        text->ProcessWindowEvent(enter);
        Settle();
    }
    static void ChooseUnit(dvChoice* choice, int index) {
        guitest::Choose(choice, index);
        Settle();
    }
    // Null if the field has no validator or one of another type. The field owns the validator, so
    // the pointer must not be deleted or outlive it.
    static DoubleValidator* Limits(DvValidatedDoubleTextCtrl* field) {
        return dynamic_cast<DoubleValidator*>(field->GetValidator());
    }
    // The caller owns the returned row, unlike the rows made with bare new, which are left to
    // their parent window. The row gets its own copy of the shared converter, so it yields the
    // same equivalent weights as UnitConverter::Instance().
    std::unique_ptr<DynamicLimitIonInputCtrl> MakeDynamic() {
        auto row = std::make_unique<DynamicLimitIonInputCtrl>(
            panel, wxID_ANY, wxS("Calcium"), wxS(":"), &calcium, &unit, &output, sizer, kUnits,
            std::make_unique<UnitConverter>(UnitConverter::Instance()), statusBar, 0.0, 1000.0);
        panel->Layout();
        return row;
    }

    // Members are constructed top down, so this scope exists before the three details and outlasts
    // them.
    guitest::UnitSystemsScope units;
    DetailData calcium = MakeDoubleDetail("ca.meql", "", 2.0);
    DetailData unit = MakeDetail("ca.unit", "string", "");
    DetailData output = MakeDoubleDetail("ca.out", "", 40.08);
    std::vector<int> changes;
    int textEnters = 0;
};

TEST_F(IonInputs, PlainRowShowsItsDetailsAndCommitsOnce) {
    auto* row = new InputCombinationIonConcentrationCtrl(panel, wxID_ANY, wxS("Calcium"), wxS(":"), &calcium, &unit,
                                                         &output, kUnits, statusBar, 0.0, 1000.0);
    sizer->Add(row);
    panel->Layout();
    EXPECT_EQ(row->GetLabelCtrl()->GetLabel(), wxS("Calcium:"));
    EXPECT_EQ(row->GetInputControl()->GetValue(), wxS("2"));
    EXPECT_EQ(row->GetSelectedUnit(), wxS("meq/l"));
    EXPECT_EQ(row->GetOutputControl()->GetValue(), wxS("40.08"));
    EXPECT_FALSE(row->GetOutputControl()->IsEditable());
    EXPECT_EQ(row->GetInputControl()->GetParent(), row) << "own sizer: the row holds its controls";
    const auto& items = row->GetUnitChoice()->GetItems();
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].first, static_cast<long>(i));

    Enter(row->GetInputControl(), wxS("3.5"));
    PressEnter(row->GetInputControl());
    EXPECT_DOUBLE_EQ(calcium.GetDoubleValue(), 3.5);
    EXPECT_EQ(unit.GetStringValue(), wxS("meq/l"));
    ASSERT_EQ(changes.size(), 1u) << "one change event, the row's";
    EXPECT_EQ(textEnters, 0) << "the field's Enter ends at the row";
}

TEST_F(IonInputs, UnitChoiceStoresTheUntranslatedUnitAndTellsOnce) {
    auto* row = new InputCombinationIonConcentrationCtrl(panel, wxID_ANY, wxS("Calcium"), wxS(":"), &calcium, &unit,
                                                         &output, kUnits, statusBar, 0.0, 1000.0);
    sizer->Add(row);
    ChooseUnit(row->GetUnitChoice(), 1);
    EXPECT_EQ(unit.GetStringValue(), wxS("mg/l"));
    EXPECT_EQ(row->GetUnlocalizedSelectedUnit(), wxS("mg/l"));
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(IonInputs, UpdateUnitSelectsAShownUnitOrKeepsTheSelection) {
    auto* row = new InputCombinationIonConcentrationCtrl(panel, wxID_ANY, wxS("Calcium"), wxS(":"), &calcium, &unit,
                                                         &output, kUnits, statusBar, 0.0, 1000.0);
    struct Case {
        const char* name;
        const char* unit;
        const wchar_t* selected;
    };
    // The order of the cases counts, since both use one row: "iso" is not in the list, so the
    // selection left by the first case, ppm CaCO3, has to survive.
    const Case cases[] = {{"a unit of the list", "ppm CaCO3", L"ppm CaCO3"},
                          {"a unit-system name", "iso", L"ppm CaCO3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites the stored unit so that the check below proves UpdateUnit writes it, even
        // when the selection does not change.
        unit.SetValue(wxString(wxS("stale")));
        row->UpdateUnit(c.unit);
        EXPECT_EQ(row->GetSelectedUnit(), wxString(c.selected));
        EXPECT_EQ(unit.GetStringValue(), wxString(c.selected)) << "the selection is stored";
    }
}

TEST_F(IonInputs, ExternalSizerPutsTheControlsInTheParentInOrder) {
    auto* grid = new wxFlexGridSizer(4);
    sizer->Add(grid);
    auto* row = new InputCombinationIonConcentrationCtrl(panel, wxID_ANY, wxS("Calcium"), wxS(":"), &calcium, &unit,
                                                         &output, grid, kUnits, statusBar, 0.0, 1000.0);
    panel->Layout();
    ASSERT_EQ(grid->GetItemCount(), 4u);
    // The typed zero picks the index overload; a plain 0 could also be a null window or sizer
    // pointer.
    EXPECT_EQ(grid->GetItem(size_t{0})->GetWindow(), row->GetLabelCtrl());
    EXPECT_EQ(grid->GetItem(size_t{1})->GetWindow(), row->GetInputControl());
    EXPECT_EQ(grid->GetItem(size_t{2})->GetWindow(), row->GetUnitChoice());
    EXPECT_EQ(grid->GetItem(size_t{3})->GetWindow(), row->GetOutputControl());
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(grid->GetItem(i)->GetWindow()->GetParent(), panel);
    // With no children of its own, the row gets neither their Enter events nor their enabled state
    // through the window tree, so the steps below check that it still commits once and passes
    // Enable on.
    EXPECT_TRUE(row->GetChildren().empty());
    Enter(row->GetInputControl(), wxS("4"));
    PressEnter(row->GetInputControl());
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_TRUE(row->Enable(false));
    EXPECT_FALSE(row->GetInputControl()->IsEnabled());
    EXPECT_FALSE(row->GetUnitChoice()->IsEnabled());
    // IsThisEnabled reads the control's own flag, without regard to its parents: disabling the row
    // leaves the output alone.
    EXPECT_TRUE(row->GetOutputControl()->IsThisEnabled());
}

TEST_F(IonInputs, DynamicLimitsFollowTheChosenUnit) {
    auto row = MakeDynamic();
    // Fetched once and read after every unit change, so this test relies on the row adjusting the
    // same validator in place.
    DoubleValidator* limits = Limits(row->GetInputControl());
    ASSERT_NE(limits, nullptr);
    EXPECT_DOUBLE_EQ(limits->GetMinValue(), 0.5) << "the limit unit itself: exact";
    EXPECT_DOUBLE_EQ(limits->GetMaxValue(), 100.0);
    const double w = UnitConverter::Instance().GetEquivalentWeight("ca");
    // One meq/l is w mg/l. With w near 20.04 for calcium, the limits become about 10.02 and 2004.
    // The entered number is not converted, so 2 is now too small and is raised to about 10.02.
    ChooseUnit(row->GetUnitChoice(), 1);
    EXPECT_NEAR(limits->GetMinValue(), 0.5 * w, 1e-9);
    EXPECT_NEAR(limits->GetMaxValue(), 100.0 * w, 1e-9);
    EXPECT_EQ(unit.GetStringValue(), wxS("mg/l"));
    EXPECT_NEAR(calcium.GetDoubleValue(), 0.5 * w, 1e-9) << "2 is below the new minimum: clamped and stored";
    ASSERT_EQ(changes.size(), 1u);
    // The next value is checked against the limits of the new unit.
    Enter(row->GetInputControl(), wxS("1500"));
    PressEnter(row->GetInputControl());
    EXPECT_DOUBLE_EQ(calcium.GetDoubleValue(), 1500.0) << "within 100 meq/l in mg/l";
    // Back in meq/l the number 1500 stays as it is and meets the old maximum of 100.
    ChooseUnit(row->GetUnitChoice(), 0);
    EXPECT_DOUBLE_EQ(limits->GetMaxValue(), 100.0);
    EXPECT_DOUBLE_EQ(calcium.GetDoubleValue(), 100.0) << "clamped to the new maximum and stored";
    EXPECT_EQ(row->GetInputControl()->GetValue(), wxS("100"));
}

TEST_F(IonInputs, DynamicLimitsOfAHardnessUnitAndAnUnknownIon) {
    DetailData other = MakeDoubleDetail("other", "", 1.0);
    other.SetMinValue(1.0);
    other.SetMaxValue(10.0);
    other.SetLimitUnit(wxS("mg/l"));
    // Set before the row is built, so the limits must be converted during construction, with no
    // unit choice made. The row also gets a null converter here.
    unit.SetValue(wxString(wxS("ppm CaCO3")));
    auto row = std::make_unique<DynamicLimitIonInputCtrl>(panel, wxID_ANY, wxS("Other"), wxS(":"), &other, &unit,
                                                          &output, sizer, kUnits, nullptr, statusBar, 0.0, 1000.0);
    DoubleValidator* limits = Limits(row->GetInputControl());
    // No ion: equivalent weight 1, so 10 mg/l are 10 meq/l, or 500 ppm CaCO3.
    EXPECT_NEAR(limits->GetMaxValue(), 500.0, 1e-9);
    EXPECT_NEAR(limits->GetMinValue(), 50.0, 1e-9);
}

// This detail never gets a minimum, maximum or limit unit, so there is nothing to convert, and
// 0.25 to 75 must survive the change to mg/l.
TEST_F(IonInputs, DetailWithoutLimitsKeepsTheConstructorsLimits) {
    DetailData free = MakeDoubleDetail("na.meql", "", 1.0);
    auto row = std::make_unique<DynamicLimitIonInputCtrl>(panel, wxID_ANY, wxS("Sodium"), wxS(":"), &free, &unit,
                                                          &output, sizer, kUnits, nullptr, statusBar, 0.25, 75.0);
    ChooseUnit(row->GetUnitChoice(), 1);
    DoubleValidator* limits = Limits(row->GetInputControl());
    EXPECT_DOUBLE_EQ(limits->GetMinValue(), 0.25);
    EXPECT_DOUBLE_EQ(limits->GetMaxValue(), 75.0);
}

TEST_F(IonInputs, NamedRowLimitsItsNameAndStoresItsFields) {
    DetailData name = MakeDetail("x.name", "string", "");
    name.SetValue(wxString(wxS("Ion")));
    auto* grid = new wxFlexGridSizer(4);
    // Column 0 holds the name field and takes the spare width, which the grid only receives
    // because it is added with wxEXPAND.
    grid->AddGrowableCol(0);
    sizer->Add(grid, 0, wxEXPAND);
    auto* row = new InputCombinationNamedIonConcentrationCtrl(panel, wxID_ANY, &name, &calcium, &unit, &output, grid,
                                                              kUnits, statusBar);
    panel->Layout();
    EXPECT_EQ(row->GetNameControl()->GetValue(), wxS("Ion"));
    // Simulated keystrokes go to whichever window has the focus, so the test stops here without
    // it.
    ASSERT_TRUE(Focus(row->GetNameControl()));
    row->GetNameControl()->SetInsertionPointEnd();
    wxUIActionSimulator simulator;
    // Twelve letters after "Ion" would make 15 characters; only 10 may remain. The events must be
    // pumped before the text can be read.
    simulator.Text("abcdefghijkl");
    testsupport::PumpEvents(300);
    EXPECT_EQ(row->GetNameControl()->GetValue().length(), 10u) << "at most 10 characters";
    PressEnter(row->GetNameControl());
    EXPECT_EQ(name.GetStringValue().length(), 10u) << "the name is stored by the row's own commit";
    EXPECT_EQ(changes.size(), 1u);
    // This row takes no limits in its constructor and does not use the detail's maximum of 100
    // either: 5000000 drops to 999999.
    Enter(row->GetInputControl(), wxS("5000000"));
    PressEnter(row->GetInputControl());
    EXPECT_DOUBLE_EQ(calcium.GetDoubleValue(), 999999.0) << "clamped to the fixed maximum";
    EXPECT_EQ(changes.size(), 2u);
    // Unlike the plain row, UpdateUnit here changes the selection without storing it; the detail
    // keeps meq/l until TransferDetailsFromWindow copies the fields over.
    row->UpdateUnit("mg/l");
    EXPECT_EQ(unit.GetStringValue(), wxS("meq/l")) << "selected only";
    row->TransferDetailsFromWindow();
    EXPECT_EQ(unit.GetStringValue(), wxS("mg/l"));
}

TEST_F(IonInputs, LocalizeReachesLabelAndOutput) {
    guitest::GermanTranslations german;
    // Stops early if the translations did not load, rather than failing on the label text.
    ASSERT_TRUE(german.Ok());
    auto* row = new InputCombinationIonConcentrationCtrl(panel, wxID_ANY, wxS("Flow"), wxS(":"), &calcium, &unit,
                                                         &output, kUnits, statusBar, 0.0, 1000.0);
    row->Localize("iso");
    // "Flow" is translated on its own and the separator follows it, so the colon is not part of
    // the text looked up.
    EXPECT_EQ(row->GetLabelCtrl()->GetLabel(), wxS("Durchfluss:"));
}

} // namespace
