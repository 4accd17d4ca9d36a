// Check boxes bound to boolean details (a click writes, marks changed and
// posts one change event), enabling groups, option boxes and the date
// picker that never stores a future date.
#include <aquagui/controls/dv_checkbox.h>
#include <aquagui/controls/dv_events.h>

#include "../aquagui_test_units.h"
#include "controls_fixture.h"
#include "demo_panel_fixture.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <vector>

namespace {

using guitest::ControlsFixture;
using guitest::MakeDetail;

// Starts from the MakeDetail detail of type bool and sets the value on top. It is returned by
// value, so each caller keeps its own detail and passes its address to the control under test.
DetailData BoolDetail(bool value) {
    DetailData detail = MakeDetail("box", "bool", "n/a");
    detail.SetValue(value);
    return detail;
}

// The listener sits on the panel, the parent of the controls, so an event is counted only if it
// travels up as a command event does. Each event adds one id to changes, so comparing the whole
// vector checks both the sender and the number of events.
class CheckBoxes : public ControlsFixture {
protected:
    void SetUp() override {
        // The base set-up must run first, because the panel bound on the next line comes from it.
        ControlsFixture::SetUp();
        panel->Bind(dvCHANGE_EVENT, [this](wxCommandEvent& e) { changes.push_back(e.GetId()); });
    }
    static void Click(wxWindow* window) { guitest::ClickCentre(window); }
    std::vector<int> changes;
};

TEST_F(CheckBoxes, ClickWritesMarksAndPostsOnce) {
    DetailData detail = BoolDetail(false);
    auto* box = new DvCheckBox(panel, 5001, wxS("Neutralization"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, wxCheckBoxNameStr, &detail, wxS(":"));
    sizer->Add(box);
    panel->Layout();
    // Lets the new layout take effect before the click aims at the box's centre.
    testsupport::PumpEvents(50);
    Click(box);
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !changes.empty(); }));
    // The wait above ends at the first event. Pumping on gives a surplus second one time to
    // arrive, which the comparison with exactly one id would then catch.
    testsupport::PumpEvents(100);
    EXPECT_TRUE(detail.GetBoolValue());
    EXPECT_TRUE(detail.HasChanged());
    EXPECT_EQ(changes, std::vector<int>({5001}));
}

TEST_F(CheckBoxes, LabelAndSuffix) {
    guitest::GermanTranslations german;
    ASSERT_TRUE(german.Ok());
    auto* box = new DvCheckBox(panel, wxID_ANY, wxS("Neutralization"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, wxCheckBoxNameStr, nullptr, wxS(":"));
    sizer->Add(box);
    panel->Layout();
    // The z turned into an s comes from the translation, and the colon is the suffix given to the
    // constructor.
    EXPECT_EQ(box->GetLabel(), wxS("Neutralisation:"));
}

TEST_F(CheckBoxes, PlainBoxWithoutDetailStillPosts) {
    auto* box = new DvCheckBox(panel, 5002, wxS("Free"));
    // The event is built by hand, so no native click changes the box. IsChecked can be true at the
    // end only if handling the event takes the state over from its int value.
    wxCommandEvent click(wxEVT_CHECKBOX, 5002);
    click.SetEventObject(box);
    click.SetInt(1);
    box->ProcessWindowEvent(click);
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !changes.empty(); }));
    EXPECT_TRUE(box->IsChecked());
}

TEST_F(CheckBoxes, EnablingGroup) {
    DetailData detail = BoolDetail(false);
    auto* group = new DvEnablingGroup(panel, 5003, wxS("Cleaning"), wxDefaultPosition, wxDefaultSize, 0,
                                      wxDefaultValidator, wxCheckBoxNameStr, &detail);
    auto* a = new wxTextCtrl(panel, wxID_ANY);
    auto* b = new wxTextCtrl(panel, wxID_ANY);
    // Add applies the group's current state at once: the detail is false, so both text fields are
    // disabled before any click.
    group->Add(a);
    group->Add(b);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(b->IsEnabled());

    wxCommandEvent click(wxEVT_CHECKBOX, 5003);
    click.SetEventObject(group);
    click.SetInt(1);
    group->ProcessWindowEvent(click);
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_TRUE(b->IsEnabled());
    EXPECT_TRUE(detail.GetBoolValue());

    // Showing the detail moves the check, not the group.
    detail.SetValue(false);
    group->TransferDetailToWindow();
    EXPECT_FALSE(group->IsChecked());
    EXPECT_TRUE(a->IsEnabled());

    // The check is already off here while the fields are still enabled. SetValue must therefore
    // apply its value to the group even when the check itself does not change.
    group->SetValue(false);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(detail.GetBoolValue());
}

TEST_F(CheckBoxes, ProcessOption) {
    // detailAfter is expected of the detail and of the box's check alike, so the two may not drift
    // apart.
    struct Case {
        const char* name;
        DBObjects::ProcessOption option;
        bool detailBefore;
        bool shown;
        bool enabled;
        bool detailAfter;
    };
    auto option = [](bool allowed, bool changeable, bool value) {
        DBObjects::ProcessOption o;
        o.allowed = allowed;
        o.changeable = changeable;
        o.defaultvalue = value;
        return o;
    };
    // The last two cases share the default true and a detail of false. Not changeable, the default
    // overwrites the detail and the box is disabled; changeable, the detail stays false. The
    // hidden case shows that hiding does not disable.
    const Case cases[] = {
        {"hidden", option(false, true, false), false, false, true, false},
        {"forced true", option(true, false, true), false, true, false, true},
        {"changeable keeps the value", option(true, true, true), false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailData detail = BoolDetail(c.detailBefore);
        // Every box starts out allowed and changeable, so a hidden or disabled state seen below is
        // the work of UpdateOption.
        auto* box = new DvProcessOptionCheckBox(panel, wxID_ANY, wxS("Degasser"), option(true, true, false), &detail);
        detail.SetChanged(false);
        box->UpdateOption(c.option);
        EXPECT_EQ(box->IsShown(), c.shown);
        EXPECT_EQ(box->IsEnabled(), c.enabled);
        EXPECT_EQ(detail.GetBoolValue(), c.detailAfter);
        EXPECT_EQ(box->IsChecked(), c.detailAfter);
        EXPECT_FALSE(box->Enable(true));
        EXPECT_EQ(box->IsEnabled(), c.enabled) << "only the option enables";
        // The detail ends with this pass and the box was given its address, so the box has to go
        // first. Destroy deletes a child window at once.
        box->Destroy();
    }
}

TEST_F(CheckBoxes, OptionBoxesDoNotWriteWhenShown) {
    DetailData detail = BoolDetail(false);
    DBObjects::ProcessOption forced;
    forced.changeable = false;
    forced.defaultvalue = true;
    // The option is not changeable and defaults to true, yet construction only disables the box.
    // The detail stays false until UpdateOption is called, as the second half shows for the other
    // class.
    auto* processBox = new DvProcessOptionCheckBox(panel, wxID_ANY, wxS("Degasser"), forced, &detail);
    EXPECT_FALSE(detail.GetBoolValue());
    EXPECT_FALSE(processBox->IsEnabled());

    auto* optionBox =
        new DvOptionCheckBox(panel, wxID_ANY, wxS("Softener"), DvOptionCheckBox::Option{true, false, true}, &detail);
    EXPECT_FALSE(detail.GetBoolValue());
    EXPECT_FALSE(optionBox->IsEnabled());
    optionBox->UpdateOption(DvOptionCheckBox::Option{true, false, true});
    EXPECT_TRUE(detail.GetBoolValue()) << "an option given by the program forces its value";
    EXPECT_FALSE(optionBox->IsChecked()) << "shown from the next transfer";
    optionBox->TransferDetailToWindow();
    EXPECT_TRUE(optionBox->IsChecked());
}

TEST_F(CheckBoxes, DatePickerNeverStoresAFutureDate) {
    DetailData detail = MakeDetail("date", "date", "n/a");
    detail.SetValue(wxDateTime(5, wxDateTime::Mar, 2024));
    auto* picker = new DvDatePickerCtrl(&detail, panel, 5004);
    EXPECT_TRUE(picker->GetValue().IsSameDate(wxDateTime(5, wxDateTime::Mar, 2024)));

    struct Case {
        const char* name;
        wxDateSpan offset;
        bool expectNow;
    };
    // Tomorrow must be replaced by the current time, while yesterday is stored as picked.
    const Case cases[] = {{"tomorrow", wxDateSpan::Day(), true}, {"yesterday", -wxDateSpan::Day(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes.clear();
        const wxDateTime picked = wxDateTime::Today() + c.offset;
        // Taken before the event, this is the lower bound for a replaced date; the upper bound is
        // read after it.
        const wxDateTime before = wxDateTime::Now();
        wxDateEvent event(picker, picked, wxEVT_DATE_CHANGED);
        picker->ProcessWindowEvent(event);
        const wxDateTime stored = detail.GetDateValue();
        if (c.expectNow) {
            // The second of slack accepts a stored time that has lost its milliseconds and so
            // seems slightly older than before.
            EXPECT_FALSE(stored.IsEarlierThan(before - wxTimeSpan::Seconds(1)));
            EXPECT_FALSE(stored.IsLaterThan(wxDateTime::Now()));
        } else {
            EXPECT_TRUE(stored.IsSameDate(picked));
        }
        // The picker has to show what was stored: after picking tomorrow it shows today.
        EXPECT_TRUE(picker->GetValue().IsSameDate(stored));
        ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !changes.empty(); }));
        EXPECT_EQ(changes.front(), 5004);
    }
}

TEST_F(CheckBoxes, DatePickerNeedsItsDetail) {
    // Unlike the check box, the picker refuses a null detail. When the constructor throws, the new
    // expression releases the memory itself, so there is no pointer to clean up.
    EXPECT_THROW(new DvDatePickerCtrl(nullptr, panel, wxID_ANY), std::invalid_argument);
}

} // namespace
