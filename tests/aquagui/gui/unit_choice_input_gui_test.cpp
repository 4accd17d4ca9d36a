// The number input with a choice of units and the two-state bitmap button.
#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_unit_choice_input.h>

#include "../aquagui_test_units.h"
#include "controls_fixture.h"

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using guitest::ControlsFixture;
using guitest::MakeDetail;
using guitest::MakeDoubleDetail;

// Fixture for a row of label, number field and unit choice that works on two details, one for the
// number and one for the unit's text. Both kinds of event go into one list, so a test can check
// their order as well as their number.
class UnitChoiceInput : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        panel->Bind(dvCHANGE_EVENT, [this](wxCommandEvent& e) {
            events.push_back({e.GetEventType(), e.GetId(), e.GetString()});
        });
        panel->Bind(dvUNITCHANGED_EVENT, [this](wxCommandEvent& e) {
            events.push_back({e.GetEventType(), e.GetId(), e.GetString()});
        });
        // Set before a row is made, because the row picks its selected unit by looking this text
        // up among its units.
        unitDetail.SetValue(wxString(wxS("m3/h")));
    }

    // Builds a row on the fixture's two details. The caller owns the row object, but its windows
    // are children of the panel and stay there when the row is destroyed.
    std::unique_ptr<InputCombinationUnitChoice> Make(int transferFlags, double minValue = 0.0,
                                                     double maxValue = 100.0) {
        auto row = std::make_unique<InputCombinationUnitChoice>(
            panel, kFieldId, wxS("Flow"), units, &value, &unitDetail, nullptr, minValue, maxValue,
            ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum, DvTextCtrlFormat::Fixed, 2, wxSize(120, -1),
            ValidatorColours::Input(), 0, transferFlags, wxS(":"));
        // Adding the row's sizer hands it to the outer sizer, which deletes it. The row must not
        // delete it too.
        sizer->Add(row->GetSizer());
        panel->Layout();
        return row;
    }
    // Reads the validator the field holds at the moment of the call, so a check after a change of
    // limits sees the current ones.
    DoubleValidator* Limits(const InputCombinationUnitChoice& row) {
        return dynamic_cast<DoubleValidator*>(row.GetTextCtrl()->GetValidator());
    }

    // A copy of what the tests compare, since the wxCommandEvent itself is valid only while its
    // handler runs.
    struct Event {
        wxEventType type;
        int id;
        wxString text;
    };
    static constexpr int kFieldId = 6001;
    guitest::UnitSystemsScope unitsScope;
    const InputCombinationUnitChoice::Units units{{0, wxS("m3/h")}, {1, wxS("kPa")}};
    DetailData value = MakeDoubleDetail("flow", "m3/h", 20.0);
    DetailData unitDetail = MakeDetail("flow.unit", "string", "n/a");
    std::vector<Event> events;
};

TEST_F(UnitChoiceInput, ShowsTheIsoValueInItsUnit) {
    auto row = Make(TransferFlags::FromWindow);
    EXPECT_EQ(row->GetTextCtrl()->GetValue(), wxS("20.00"));
    EXPECT_EQ(row->GetUnitChoice()->GetStringSelection(), wxS("m3/h"));
    EXPECT_EQ(row->GetLabelCtrl()->GetLabel(), wxS("Flow:"));
    EXPECT_EQ(row->GetId(), kFieldId);
    // A conversion to gpm would turn 20 m3/h into about 88.06, so the unchanged text shows that
    // the panel's system is ignored here.
    row->Localize("us");
    EXPECT_EQ(row->GetTextCtrl()->GetValue(), wxS("20.00")) << "the unit choice, not the unit system, decides";
}

TEST_F(UnitChoiceInput, UnknownUnitTextShowsNoUnitAndWritesNothing) {
    unitDetail.SetValue(wxString(wxS("l/s")));
    auto row = Make(TransferFlags::FromWindow);
    EXPECT_EQ(row->GetUnitChoice()->GetSelection(), wxNOT_FOUND);
    // Building the row must not write its empty selection back. The stored text would be lost just
    // by showing it.
    EXPECT_EQ(unitDetail.GetStringValue(), wxS("l/s"));
    EXPECT_EQ(value.GetUnit(), wxS("m3/h"));
}

TEST_F(UnitChoiceInput, ChoosingAUnitChangesUnitsNotTheNumber) {
    auto row = Make(TransferFlags::FromWindow);
    dvChoice* choice = row->GetUnitChoice();
    // Both events are sent although the row has no MarksChanged flag. That flag decides only
    // whether a typed number is announced, as TransferFlagsDecideTheChangeEvent shows.
    guitest::Choose(choice, 1);
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return events.size() >= 2; }));
    // The wait above ends at two events. This gives a surplus third one time to arrive before the
    // exact count.
    testsupport::PumpEvents(50);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, dvCHANGE_EVENT);
    EXPECT_EQ(events[0].id, kFieldId);
    EXPECT_EQ(events[1].type, dvUNITCHANGED_EVENT);
    EXPECT_EQ(events[1].id, kFieldId);
    EXPECT_EQ(events[1].text, wxS("kPa"));
    EXPECT_EQ(value.GetUnit(), wxS("kPa"));
    EXPECT_EQ(unitDetail.GetStringValue(), wxS("kPa"));
    // The number keeps its value and only its unit is replaced, so 20 m3/h becomes 20 kPa.
    EXPECT_DOUBLE_EQ(value.GetDoubleValue(), 20.0);
}

TEST_F(UnitChoiceInput, TransferFlagsDecideTheChangeEvent) {
    struct Case {
        const char* name;
        int flags;
        size_t events;
    };
    const Case cases[] = {{"stored only", TransferFlags::FromWindow, 0},
                          {"stored and told", TransferFlags::FromWindow | TransferFlags::MarksChanged, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The case before stored 42. Without the reset, typing 42 again would be no change and the
        // second case could not expect an event.
        value.SetValue(20.0);
        auto row = Make(c.flags);
        row->GetTextCtrl()->ChangeValue(wxS("42"));
        // ChangeValue leaves the control unmodified, so the flag is set by hand to make the text
        // count as typed by the user.
        row->GetTextCtrl()->MarkDirty();
        wxCommandEvent enter(wxEVT_TEXT_ENTER, kFieldId);
        enter.SetEventObject(row->GetTextCtrl());
        row->GetTextCtrl()->ProcessWindowEvent(enter);
        testsupport::PumpEvents(100);
        EXPECT_DOUBLE_EQ(value.GetDoubleValue(), 42.0);
        EXPECT_EQ(events.size(), c.events);
        // The row ends with this pass but its windows stay on the panel, so they are hidden before
        // the next row is built.
        row->Show(false);
    }
}

TEST_F(UnitChoiceInput, LimitsFollowTheChosenUnitAndMissingLimitsAreNone) {
    auto row = Make(TransferFlags::FromWindow);
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        bool hasMin;
        bool hasMax;
        double min;
        double max;
    };
    const Case cases[] = {
        {"both", true, true, 5.0, 50.0},
        {"minimum only", true, false, 5.0, inf},
        {"maximum only", false, true, -inf, 50.0},
        {"none", false, false, -inf, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailData replacement = MakeDoubleDetail("flow", "m3/h", 20.0);
        if (c.hasMin) replacement.SetMinValue(5.0);
        if (c.hasMax) replacement.SetMaxValue(50.0);
        // Assigned into the same object, because the row holds its address. A fresh replacement
        // for each case carries no limits over from the one before, and a missing limit must
        // become an infinity, not the 0 or 100 given to Make.
        value = replacement;
        row->UpdateLimitsFromDetail();
        EXPECT_EQ(Limits(*row)->GetMinValue(), c.min);
        EXPECT_EQ(Limits(*row)->GetMaxValue(), c.max);
    }
    // The number is shown in "iso" whatever the panel's system, so are the
    // limits, for the unit the value has now.
    value.SetMinValue(5.0);
    value.SetMaxValue(50.0);
    row->Localize("us");
    row->UpdateLimitsFromDetail();
    EXPECT_DOUBLE_EQ(Limits(*row)->GetMaxValue(), 50.0);
    // Converted to gpm, the limit of 50 m3/h would be about 220, and 60 would pass as inside. The
    // flag of 1 therefore shows that value and limit are compared in the same unit.
    value.SetValue(60.0);
    row->TransferDetailToWindow();
    EXPECT_EQ(value.GetRangeFlag(), 1) << "60 m3/h lies above 50 m3/h whatever the unit system";
}

TEST_F(UnitChoiceInput, EnableAndShowWholeRow) {
    auto row = Make(TransferFlags::FromWindow);
    row->EnableCtrl(false);
    EXPECT_FALSE(row->GetTextCtrl()->IsEnabled());
    EXPECT_FALSE(row->GetUnitChoice()->IsEnabled());
    // Disabling leaves the label readable, while hiding takes all three windows.
    EXPECT_TRUE(row->GetLabelCtrl()->IsEnabled());
    row->Show(false);
    EXPECT_FALSE(row->GetTextCtrl()->IsShown());
    EXPECT_FALSE(row->GetUnitChoice()->IsShown());
    EXPECT_FALSE(row->GetLabelCtrl()->IsShown());
}

TEST_F(UnitChoiceInput, RowNeedsBothDetails) {
    // The number's detail is given and the unit's is null. One missing detail is enough for the
    // constructor to throw.
    EXPECT_THROW(InputCombinationUnitChoice(panel, wxID_ANY, wxS("Flow"), units, &value, nullptr, nullptr, 0, 1, 0,
                                            DvTextCtrlFormat::Fixed, 2, wxDefaultSize, *wxWHITE, 0, 1),
                 std::invalid_argument);
}

TEST_F(UnitChoiceInput, RowDestroyedBeforeItsWindows) {
    auto row = Make(TransferFlags::FromWindow | TransferFlags::MarksChanged);
    DvTextCtrl* field = row->GetTextCtrl();
    // The windows outlive the row here, so the row has to detach its handlers when it is
    // destroyed. The Enter sent below would otherwise call into freed memory.
    row.reset();
    field->ChangeValue(wxS("7"));
    field->MarkDirty();
    wxCommandEvent enter(wxEVT_TEXT_ENTER, kFieldId);
    enter.SetEventObject(field);
    field->ProcessWindowEvent(enter); // reaches no dead row
    EXPECT_TRUE(field->TransferDataFromWindow());
    // The field still validates its text, but nothing carries the 7 on to the detail once the row
    // is gone.
    EXPECT_DOUBLE_EQ(value.GetDoubleValue(), 20.0);
}

class TwoStateButton : public ControlsFixture {};

TEST_F(TwoStateButton, BitmapFollowsTheDetailAndAClickTurnsIt) {
    DetailData detail = MakeDetail("locked", "bool", "n/a");
    detail.SetValue(true);
    wxImage red(8, 8), green(8, 8);
    red.SetRGB(wxRect(0, 0, 8, 8), 255, 0, 0);
    green.SetRGB(wxRect(0, 0, 8, 8), 0, 255, 0);
    auto* button = new TwoStateBitmapButton(panel, 6100, &detail, {wxBitmap(red), wxBitmap(green)});
    // Judges by one pixel in the middle, which is enough because each bitmap has a single colour.
    // The first bitmap stands for true and the second for false.
    auto shownRed = [&] { return button->GetBitmap().ConvertToImage().GetRed(4, 4) == 255; };
    button->TransferDetailToWindow();
    EXPECT_TRUE(shownRed());
    detail.SetValue(false);
    // Changing the detail alone does not repaint the button. The transfer is what picks the bitmap
    // for the new value.
    button->TransferDetailToWindow();
    EXPECT_FALSE(shownRed());
    EXPECT_FALSE(button->GetStateValue());

    int clicks = 0;
    panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    wxCommandEvent click(wxEVT_BUTTON, 6100);
    click.SetEventObject(button);
    // The button's own handler turns the detail from false to true and swaps the bitmap without a
    // separate transfer call.
    button->ProcessWindowEvent(click);
    EXPECT_TRUE(detail.GetBoolValue());
    EXPECT_TRUE(shownRed());
    EXPECT_EQ(clicks, 1) << "the click goes on to the parents";
}

} // namespace
