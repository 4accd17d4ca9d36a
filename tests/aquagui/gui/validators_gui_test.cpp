// Validators on real text controls: key filter, parsing and formatting in
// the C, en_US and de_DE locales, rejected texts, limit colours, status-bar
// hints and the text-enter event that a focus loss raises.
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>

#include "controls_fixture.h"
#include "visible_text.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

namespace F = ValidatorFlags;
using guitest::CLocaleScope;

// Drives text controls with attached validators on a real panel and checks four results together:
// the bound variable, the shown text, the status bar and the number of text-enter events. A test
// binds a local variable to a validator by pointer, adds the field through the shared helper,
// usually shows the variable with TransferDataToWindow, then enters a text and commits it by
// leaving the field, by Enter or by Validate. An accepted text reaches the variable; a rejected
// one leaves it alone and the field shows the old value again. The event counter is shared by the
// fields of a test, so it is reset before a commit is counted.
class ValidatorGuiTest : public guitest::ControlsFixture {
protected:
    // Callers pass a temporary validator that is gone after the call, so later questions must go
    // to the validator the control holds, through NumericOf. The bound variable is used through
    // its pointer and has to outlive the field.
    template <class V>
    DvTextCtrl* AddField(const V& validator, long style = 0) {
        auto* control =
            new DvTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxSize(160, -1), style, validator);
        sizer->Add(control, 0, wxALL, 4);
        control->SetStatusBar(statusBar);
        // wxWidgets offers an event to a window's validator before the window's own handlers, so
        // an Enter the validator keeps for itself is not counted here. Skip lets an accepted one
        // travel on.
        control->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent& event) {
            ++textEnters;
            event.Skip();
        });
        panel->Layout();
        return control;
    }

    // Gives null if the control has no validator or one that is not numeric. The tests dereference
    // the result directly, so call it only for number fields.
    NumericValidator* NumericOf(wxWindow* control) { return dynamic_cast<NumericValidator*>(control->GetValidator()); }

    int textEnters = 0;
};

TEST_F(ValidatorGuiTest, NumericKeyFilterDropsLettersAndLetsEditingKeysThrough) {
    double value = 0.0;
    DvTextCtrl* field = AddField(DoubleValidator(&value, DvTextCtrlFormat::Automatic, 6, 0, 0, 0, 0));
    field->ChangeValue(wxString());
    // The filter judges single characters, not the whole text: a, b, x and q are dropped, while
    // digits, both separators, signs and both forms of the exponent letter stay. What remains here
    // is no number; that is found out only when the text is committed.
    ASSERT_TRUE(TypeInto(field, "1a2b.5x,e+E-3q", wxS("12.5,e+E-3")));

    // Navigation and control keys reach the control.
    wxUIActionSimulator simulator;
    field->ChangeValue(wxS("12"));
    // From the end of "12" the Left key puts the caret between 1 and 2, so 7 gives "172", and
    // Backspace takes the 7 away again. If the filter swallowed Left, the text would become "127".
    field->SetInsertionPointEnd();
    simulator.Char(WXK_LEFT);
    simulator.Char('7');
    // Simulated keys arrive through the event loop, so the text has to be waited for; reading it
    // at once could still give "12".
    EXPECT_TRUE(testsupport::RunLoopUntil([&] { return field->GetValue() == wxS("172"); })) << field->GetValue();
    simulator.Char(WXK_BACK);
    EXPECT_TRUE(testsupport::RunLoopUntil([&] { return field->GetValue() == wxS("12"); })) << field->GetValue();
}

TEST_F(ValidatorGuiTest, FreeTextAcceptsEveryKey) {
    wxString text;
    DvTextCtrl* field = AddField(TextEnterValidator(&text));
    ASSERT_TRUE(TypeInto(field, "Plant 1: abc!", wxS("Plant 1: abc!")));
    ASSERT_TRUE(LeaveField());
    EXPECT_EQ(text, wxS("Plant 1: abc!"));
    // The typed keys mark the field as modified, and that is why leaving it commits and raises one
    // event.
    EXPECT_EQ(textEnters, 1);
}

// The separators come from the current C locale; grouping is accepted only
// in groups of three, so a text that the locale would read differently is
// rejected instead of misread.
TEST_F(ValidatorGuiTest, ParseAndFormatFollowTheLocale) {
    // A rejected case expects 7, the value loaded before typing, and its shown text is that 7 in
    // the format of the locale.
    struct Case {
        const char* locale;
        const char* typed;
        bool accepted;
        double expect;
        const char* shown; // fixed, 2 digits, with grouping
    };
    // In en_US the comma groups digits, and "1,5" has one digit after it instead of three, so it
    // is rejected. "1.5" fails in de_DE for the same reason, as the point groups there. The C
    // locale has no grouping, so its comma is never valid. "0,126" is shown as "0,13", but the
    // variable keeps 0.126: rounding affects the text alone.
    const Case cases[] = {
        {"C", "1234.5", true, 1234.5, "1234.50"},
        {"C", "-0.25e1", true, -2.5, "-2.50"},
        {"C", "1,5", false, 7.0, "7.00"},
        {"C", "1.2.3", false, 7.0, "7.00"},
        {"en_US.UTF-8", "1,234.5", true, 1234.5, "1,234.50"},
        {"en_US.UTF-8", "1234567", true, 1234567.0, "1,234,567.00"},
        {"en_US.UTF-8", "1,5", false, 7.0, "7.00"},
        {"de_DE.UTF-8", "1.234,5", true, 1234.5, "1.234,50"},
        {"de_DE.UTF-8", "0,126", true, 0.126, "0,13"},
        {"de_DE.UTF-8", "1.5", false, 7.0, "7,00"},
        {"de_DE.UTF-8", "12,5e2", true, 1250.0, "1.250,00"},
    };
    // scripts/setup.sh generates both locales; a system without them skips.
    for (const char* name : {"en_US.UTF-8", "de_DE.UTF-8"}) {
        // Both locales are probed before the first case, because a skip ends the whole test;
        // probing inside the case loop would stop it halfway.
        const CLocaleScope probe(name);
        if (!probe.Ok()) GTEST_SKIP() << "locale " << name << " is not installed (see `locale -a`)";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " '" + c.typed + "'");
        const CLocaleScope locale(c.locale);
        ASSERT_TRUE(locale.Ok());
        double value = 7.0;
        DvTextCtrl* field = AddField(DoubleValidator(&value, DvTextCtrlFormat::Fixed, 2, F::DigitGrouping, 0, 0, 0));
        // Shows 7 first, so that a rejected text has an earlier value to go back to.
        field->TransferDataToWindow();
        Enter(field, wxString::FromUTF8(c.typed));
        textEnters = 0;
        // The commit comes from losing the focus, so the field must have it before it can be left.
        ASSERT_TRUE(Focus(field));
        ASSERT_TRUE(LeaveField());
        EXPECT_EQ(value, c.expect);
        EXPECT_EQ(textEnters, c.accepted ? 1 : 0) << "only an accepted text is committed";
        if (!c.accepted) {
            EXPECT_EQ(statusBar->GetStatusText(0), wxS("Not a number: ") + wxString::FromUTF8(c.typed));
            EXPECT_EQ(field->GetValue(), wxString::FromUTF8(c.shown)) << "the old value is shown again";
        }
        // An accepted text is brought into the configured format by this transfer: "1234.5"
        // becomes "1234.50".
        field->TransferDataToWindow();
        EXPECT_EQ(field->GetValue(), wxString::FromUTF8(c.shown));
        // The validator points to a variable that lives for one pass of the loop, so the field has
        // to go before that variable does.
        field->Destroy();
    }
}

// Enter commits what leaving the field commits: an accepted text goes on to
// the owner's handlers, a rejected one stops at the validator.
TEST_F(ValidatorGuiTest, EnterCommitsOnlyAnAcceptedText) {
    struct Case {
        const char* typed;
        bool accepted;
        double expect;
    };
    // "3-" and "1.2.3" consist of characters the key filter lets through, so only parsing can
    // reject them. "abc" would not survive the filter; it reaches the field because the Enter
    // helper does not go through it.
    const Case cases[] = {
        {"12.5", true, 12.5},
        {"abc", false, 7.0},
        {"3-", false, 7.0},
        {"1.2.3", false, 7.0},
    };
    const CLocaleScope locale("C");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        double value = 7.0;
        DvTextCtrl* field = AddField(DoubleValidator(&value, DvTextCtrlFormat::Automatic, 6, 0, 0, 0, 0));
        field->TransferDataToWindow();
        ASSERT_TRUE(Focus(field));
        Enter(field, wxString::FromUTF8(c.typed));
        textEnters = 0;
        wxUIActionSimulator().Char(WXK_RETURN);
        // The owner hears the Enter, or the field shows the kept value again.
        ASSERT_TRUE(testsupport::RunLoopUntil([&] { return textEnters > 0 || !field->IsModified(); }));
        // Handles events still pending, so that a second text-enter for the same key would be
        // counted too.
        guitest::Settle();
        EXPECT_EQ(textEnters, c.accepted ? 1 : 0);
        EXPECT_EQ(value, c.expect);
        if (!c.accepted) {
            EXPECT_EQ(field->GetValue(), wxS("7"));
            EXPECT_EQ(statusBar->GetStatusText(0), wxS("Not a number: ") + wxString::FromUTF8(c.typed));
        }
        field->Destroy();
    }
}

// An edit is committed once, however often the field loses the focus
// afterwards (its window losing the focus to another one and getting it back
// does that too).
TEST_F(ValidatorGuiTest, AnEditIsCommittedOnce) {
    enum class First { Leave, Enter };
    struct Case {
        const char* name;
        const char* typed;
        First first;
        int expectCommits;
        double expect;
    };
    // The modified flag decides: a commit clears it, and so does a rejection, which puts 7 back.
    // Later focus losses then find nothing to commit, which gives one event for "12.5" and none
    // for "1.2.3".
    const Case cases[] = {
        {"left, back and left again", "12.5", First::Leave, 1, 12.5},
        {"Enter, then left", "12.5", First::Enter, 1, 12.5},
        {"rejected, left twice", "1.2.3", First::Leave, 0, 7.0},
    };
    const CLocaleScope locale("C");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double value = 7.0;
        DvTextCtrl* field = AddField(DoubleValidator(&value, DvTextCtrlFormat::Automatic, 6, 0, 0, 0, 0));
        field->TransferDataToWindow();
        ASSERT_TRUE(Focus(field));
        Enter(field, wxString::FromUTF8(c.typed));
        textEnters = 0;
        if (c.first == First::Enter) {
            wxUIActionSimulator().Char(WXK_RETURN);
            // The Enter must be finished before the field is left. Otherwise the focus loss could
            // find the edit still open and commit it in place of the key.
            ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !field->IsModified(); }));
        }
        // Two rounds of leaving and returning plus the last leave make three focus losses, of
        // which at most the first may commit.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(LeaveField());
            ASSERT_TRUE(Focus(field));
        }
        ASSERT_TRUE(LeaveField());
        guitest::Settle();
        EXPECT_EQ(textEnters, c.expectCommits);
        EXPECT_EQ(value, c.expect);
        field->Destroy();
    }
}

TEST_F(ValidatorGuiTest, ARejectedTextFailsValidationOnce) {
    double value = 3.0;
    DvTextCtrl* field = AddField(DoubleValidator(&value, DvTextCtrlFormat::Automatic, 6, F::Common, 0, 10, 0));
    field->TransferDataToWindow();
    Enter(field, wxS("3-"));
    // Validate parses the text itself, without focus or Enter. The rejection puts "3" back into
    // the field, and so the second call below succeeds with nothing typed in between.
    EXPECT_FALSE(field->Validate());
    EXPECT_EQ(value, 3.0);
    EXPECT_EQ(field->GetValue(), wxS("3"));
    EXPECT_EQ(statusBar->GetStatusText(0), wxS("Not a number: 3-"));
    EXPECT_TRUE(field->Validate()) << "the control holds the accepted value again";
}

TEST_F(ValidatorGuiTest, LimitColoursRangeFlagsAndValidation) {
    struct Case {
        const char* name;
        int flags;
        const char* typed;
        double expectValue;
        int expectRangeFlag;
        wxColour expectColour;
    };
    const int flagging = F::BelowMinimum | F::AboveMaximum;
    // The same 12 against a maximum of 10 has two outcomes. With the two flagging bits it is
    // stored as 12, coloured and given range flag 1. With Common it is cut to 10, which lies
    // inside the range, so the flag stays 0 and the colour is the normal one.
    const Case cases[] = {
        {"above the maximum, flagged", flagging, "12", 12.0, 1, ValidatorColours::AboveMaximum()},
        {"below the minimum, flagged", flagging, "-1", -1.0, -1, ValidatorColours::BelowMinimum()},
        {"inside", flagging, "5", 5.0, 0, ValidatorColours::Input()},
        {"above the maximum, clamped", F::Common, "12", 10.0, 0, ValidatorColours::Input()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double value = 5.0;
        DvTextCtrl* field = AddField(DoubleValidator(&value, DvTextCtrlFormat::Automatic, 6, c.flags, 0, 10, 0));
        field->TransferDataToWindow();
        Enter(field, wxString::FromUTF8(c.typed));
        ASSERT_TRUE(Focus(field));
        ASSERT_TRUE(LeaveField());
        EXPECT_EQ(value, c.expectValue);
        EXPECT_EQ(NumericOf(field)->GetRangeFlag(), c.expectRangeFlag);
        EXPECT_EQ(field->GetBackgroundColour(), c.expectColour);
        // A flagged value is stored, yet it still fails validation, so a dialog can refuse to
        // close on it although the variable already holds 12 or -1.
        EXPECT_EQ(field->Validate(), c.expectRangeFlag == 0);
        field->TransferDataToWindow();
        EXPECT_EQ(field->GetValue(), wxString::Format("%g", c.expectValue)) << "a clamped value shows the limit";
        field->Destroy();
    }
}

TEST_F(ValidatorGuiTest, StatusBarHintsWhileTheFieldHasTheFocus) {
    double value = 5.26;
    DvTextCtrl* field =
        AddField(DoubleValidator(&value, DvTextCtrlFormat::Fixed, 1, F::Common | F::PreciseValueInStatus, 0.5, 10, 0));
    field->TransferDataToWindow();
    EXPECT_EQ(field->GetValue(), wxS("5.3"));
    ASSERT_TRUE(Focus(field));
    // The three hints have fixed places: minimum in field 0, maximum in field 1, value in field 2.
    // The value hint is made from the variable and not from the shown "5.3", which has already
    // lost the 6.
    EXPECT_EQ(statusBar->GetStatusText(0), wxS("Min: 0.5"));
    EXPECT_EQ(statusBar->GetStatusText(1), wxS("Max: 10"));
    EXPECT_EQ(statusBar->GetStatusText(2), wxS("Value: 5.26")) << "two more digits than shown";

    ASSERT_TRUE(LeaveField());
    EXPECT_EQ(textEnters, 0) << "an unmodified field commits nothing";
    // All three hints go when the focus does, so none is left standing for a field that is no
    // longer active.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(statusBar->GetStatusText(i).empty()) << i;
}

TEST_F(ValidatorGuiTest, ZeroAsEmptyAndUndefinedValues) {
    double zero = 0.0;
    // ZeroAsEmpty applies wherever the number is written: in the field, in the full text and
    // behind the "Value: " label of the hint.
    DvTextCtrl* zeroField = AddField(
        DoubleValidator(&zero, DvTextCtrlFormat::Automatic, 6, F::ZeroAsEmpty | F::PreciseValueInStatus, 0, 0, 0));
    zeroField->TransferDataToWindow();
    EXPECT_TRUE(zeroField->GetValue().empty());
    EXPECT_TRUE(NumericOf(zeroField)->GetFullText().empty());
    ASSERT_TRUE(Focus(zeroField));
    EXPECT_EQ(statusBar->GetStatusText(2), wxS("Value: "));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    double undefined = 4.0;
    // The last argument is the value an empty text stands for. Two blanks count as empty, so 4 is
    // replaced by NaN, and NaN in turn is shown as an empty field.
    DvTextCtrl* nanField = AddField(DoubleValidator(&undefined, DvTextCtrlFormat::Automatic, 6, 0, 0, 0, nan));
    nanField->TransferDataToWindow();
    Enter(nanField, wxS("  "));
    ASSERT_TRUE(Focus(nanField));
    ASSERT_TRUE(LeaveField());
    // NaN is unequal to itself, so an equality check would fail here even for the right result.
    EXPECT_TRUE(std::isnan(undefined));
    nanField->TransferDataToWindow();
    EXPECT_TRUE(nanField->GetValue().empty());
    EXPECT_TRUE(NumericOf(nanField)->GetFullText().empty());

    Temperature temperature(25.0, TemperatureUnit::Celsius);
    // Here an empty text stands for 0 K, which is -273.15 °C and below the minimum of 0 °C. With
    // flags 0 it is stored all the same, and the field shows "0", the number in kelvin.
    DvTextCtrl* tField = AddField(TemperatureValidator(
        &temperature, DvTextCtrlFormat::Automatic, 6, 0, Temperature(0.0, TemperatureUnit::Celsius),
        Temperature(100.0, TemperatureUnit::Celsius), Temperature(0.0, TemperatureUnit::Kelvin)));
    Enter(tField, wxString());
    ASSERT_TRUE(Focus(tField));
    ASSERT_TRUE(LeaveField());
    EXPECT_EQ(temperature, Temperature(0.0, TemperatureUnit::Kelvin));
    tField->TransferDataToWindow();
    EXPECT_EQ(tField->GetValue(), wxS("0"));
}

TEST_F(ValidatorGuiTest, WholeNumbersStayWithin32Bits) {
    struct Case {
        const char* typed;
        bool accepted;
        long expect;
    };
    // Fractions are cut towards zero, so -12.7 gives -12 and not -13. Numbers beyond 32 bits stop
    // at the nearest end of the range, even "99999999999999999999", which would not fit into 64
    // bits either. The lowest value is written as -2147483647L - 1 because 2147483648 does not fit
    // a 32-bit long.
    const Case cases[] = {
        {"12", true, 12},
        {"12.7", true, 12},
        {"-12.7", true, -12},
        {"1e3", true, 1000},
        {"3000000000", true, 2147483647L},
        {"-3000000000", true, -2147483647L - 1},
        {"99999999999999999999", true, 2147483647L},
        {"2147483647", true, 2147483647L},
        {"1-2", false, 5},
    };
    CLocaleScope locale("C");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        long value = 5;
        DvTextCtrl* field = AddField(IntegerValidator(&value, DvTextCtrlFormat::Automatic, 0, 0, 0, 0));
        Enter(field, wxString::FromUTF8(c.typed));
        EXPECT_EQ(field->Validate(), c.accepted);
        EXPECT_EQ(value, c.expect);
        field->TransferDataToWindow();
        EXPECT_EQ(field->GetValue(), wxString::Format("%ld", c.expect));
        field->Destroy();
    }
}

TEST_F(ValidatorGuiTest, AStatusBarWithOneFieldGetsOnlyTheFirstHint) {
    auto* single = new DvStatusBar(frame);
    frame->SetStatusBar(single);
    double value = 1.0;
    DvTextCtrl* field = AddField(
        DoubleValidator(&value, DvTextCtrlFormat::Automatic, 6, F::Common | F::PreciseValueInStatus, 0, 10, 0));
    field->SetStatusBar(single);
    ASSERT_TRUE(Focus(field));
    // With one field there is room for the minimum alone; the maximum and the precise value are
    // dropped without an error.
    EXPECT_EQ(single->GetStatusText(0), wxS("Min: 0"));
    ASSERT_TRUE(LeaveField());
    EXPECT_TRUE(single->GetStatusText(0).empty());

    // The validator does not own the status bar; once it is gone the hints
    // have nowhere to go.
    frame->SetStatusBar(statusBar);
    // The frame has to let go of the bar before it is deleted. The field was given this bar and is
    // not told, and the steps below pass the moments at which it would write there: gaining the
    // focus, rejecting "x" and losing the focus.
    delete single;
    ASSERT_TRUE(Focus(field));
    Enter(field, wxS("x"));
    ASSERT_TRUE(LeaveField());
    EXPECT_EQ(value, 1.0);
}

} // namespace

namespace {

// A value the validator shows is no user entry: leaving the field afterwards
// commits nothing, and a field that is frozen with its panel shows the value
// without painting each one.
TEST_F(ValidatorGuiTest, ShownValueIsNoEntry) {
    double value = 0.0;
    DvTextCtrl* field = AddField(DoubleValidator(&value, DvTextCtrlFormat::Fixed, 2, 0, 0.0, 100.0, 0.0));
    struct Case {
        const char* name;
        bool frozen;
        double value;
        const wchar_t* shown;
    };
    for (const Case& c : {Case{"painted", false, 12.5, L"12.50"}, Case{"frozen", true, 40.0, L"40.00"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Focus(field));
        textEnters = 0;
        // The program changes the variable while the field has the focus, the case in which a
        // shown value could most easily be taken for typing.
        value = c.value;
        // Freeze calls are counted, so each needs its Thaw. Both stand close around the transfer,
        // and the text is checked after painting is allowed again.
        if (c.frozen) panel->Freeze();
        field->TransferDataToWindow();
        if (c.frozen) panel->Thaw();
        EXPECT_EQ(field->GetValue(), c.shown);
        EXPECT_FALSE(field->IsModified());
        ASSERT_TRUE(LeaveField());
        EXPECT_EQ(textEnters, 0);
    }
}

// A number longer than its field is shown in a shorter text of the same
// number, the most precise one that fits, instead of being cut: of
// "2.500000e+06" an 80-pixel field showed "2.500000", which reads as 2.5.
TEST_F(ValidatorGuiTest, ANumberLongerThanItsFieldShowsAShorterTextOfIt) {
    struct Case {
        const char* name;
        DvTextCtrlFormat format;
        int digits;
        int flags;
        double value;
    };
    const auto automatic = DvTextCtrlFormat::Automatic;
    const auto fixed = DvTextCtrlFormat::Fixed;
    const auto exponential = DvTextCtrlFormat::Exponential;
    // The cases cover the ways a text gets too long: mantissa digits, a sign, a long exponent,
    // fixed decimals and grouping separators.
    const Case cases[] = {
        {"whole mantissa zeros", automatic, 6, F::TrimZeros, 2.5e6},
        {"many digits", automatic, 6, F::TrimZeros, 2512345.678},
        {"negative", automatic, 6, F::TrimZeros, -2512345.678},
        {"small", automatic, 6, F::TrimZeros, -1.234567e-7},
        {"three-digit exponent", automatic, 6, F::TrimZeros, -1.234567e300},
        {"fixed range, seven digits", automatic, 6, 0, -123456.7},
        {"fixed format", fixed, 4, F::TrimZeros, 98765432.1234},
        {"fixed format with grouping", fixed, 2, F::DigitGrouping, 1234567.891},
        {"exponential format", exponential, 6, 0, 6.02214076e23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double value = c.value;
        // The limits of ±1e308 lie near the largest double, so no case meets a limit and
        // shortening is the only thing that can change the text.
        DvTextCtrl* field = AddField(DoubleValidator(&value, c.format, c.digits, c.flags, -1e308, 1e308, 0.0));
        // The minimum size keeps the sizer at 80 pixels in later layouts, while SetSize applies
        // the width at once.
        field->SetMinSize(wxSize(80, -1));
        field->SetSize(wxSize(80, -1));
        panel->Layout();
        field->TransferDataToWindow();
        EXPECT_TRUE(guitest::ShowsWholeText(field));
        EXPECT_TRUE(guitest::ReadsAs(field, c.value));
        EXPECT_FALSE(field->IsModified());
        // The validator still gives the number with all its digits.
        const wxString full = NumericOf(field)->GetFullText();
        // If both texts were equal, the number would have fitted and the case would not test
        // shortening.
        EXPECT_NE(field->GetValue(), full);

        // Wide enough again, the field shows the configured text.
        field->SetMinSize(wxSize(400, -1));
        panel->Layout();
        guitest::Settle();
        double configured = 0.0;
        // The reference field starts with 0 and gets the long number only after it is 400 pixels
        // wide, so its text was never shortened.
        DvTextCtrl* wide = AddField(DoubleValidator(&configured, c.format, c.digits, c.flags, -1e308, 1e308, 0.0));
        wide->SetMinSize(wxSize(400, -1));
        panel->Layout();
        configured = c.value;
        wide->TransferDataToWindow();
        EXPECT_EQ(field->GetValue(), wide->GetValue());
        EXPECT_EQ(full, wide->GetValue());
        EXPECT_FALSE(field->IsModified());
        field->Destroy();
        wide->Destroy();
    }
}

// The shorter text is only shown: leaving the field or pressing Enter
// without typing keeps the precise value.
TEST_F(ValidatorGuiTest, AShortenedNumberIsNoEntry) {
    double value = 2512345.678;
    DvTextCtrl* field =
        AddField(DoubleValidator(&value, DvTextCtrlFormat::Automatic, 6, F::TrimZeros, -1e308, 1e308, 0.0));
    field->SetMinSize(wxSize(80, -1));
    panel->Layout();
    field->TransferDataToWindow();
    ASSERT_TRUE(guitest::ShowsWholeText(field));
    ASSERT_TRUE(Focus(field));
    wxUIActionSimulator simulator;
    // The field is unmodified, so Enter must not read the short text back. Parsing something like
    // "2.5e+06" would turn 2512345.678 into 2500000.
    simulator.Char(WXK_RETURN);
    guitest::Settle();
    EXPECT_EQ(value, 2512345.678);
    // Whether that Enter raised an event is left open here; the count starts again for the focus
    // loss.
    textEnters = 0;
    ASSERT_TRUE(LeaveField());
    EXPECT_EQ(value, 2512345.678);
    EXPECT_EQ(textEnters, 0) << "leaving it commits nothing";
}

} // namespace
