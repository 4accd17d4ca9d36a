// Bindings between control variables and details: conversions, change
// detection, flags and failures, without any window.
#include <aquagui/controls/dv_transfer_detail.h>

#include "aquagui_test_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using guitest::MakeDetail;
using guitest::MakeDoubleDetail;

// gtest builds a fresh fixture object for each test, so the scope member is constructed before a
// test body runs and destroyed after it. No body refers to the member by name; its lifetime is all
// the tests rely on.
class TransferDetailTest : public ::testing::Test {
protected:
    guitest::UnitSystemsScope units;
};

// One binding per detail type: a value that differs from the detail is a
// change, the same value is none; either way the value is stored and the
// detail's changed flag is set to the result.
TEST_F(TransferDetailTest, ChangeDetectionPerType) {
    const wxDateTime day1(1, wxDateTime::Jan, 2024, 10, 0, 0);
    const wxDateTime day2(2, wxDateTime::Jan, 2024, 10, 0, 0);
    // The callables let one table hold five value types. The variable comes back as void* because
    // the untyped binding takes a bare pointer and learns the type from the detail's type text, so
    // type and pointee must agree in each row: the compiler cannot catch a "long" row that points
    // at a double.
    struct Case {
        const char* name;
        const char* type;
        std::function<void(DetailData&)> store; // the detail's value before
        std::function<void*(void)> variable;    // the control's value
        bool expectChanged;
        std::function<bool(const DetailData&)> stored; // the detail's value after
    };
    // These locals are captured by reference and their addresses go into the bindings, so they
    // must outlive the loop below.
    double dSame = 4.5, dOther = 4.6;
    long lSame = 7, lOther = 8;
    bool bSame = true, bOther = false;
    wxString sSame = wxS("Feed"), sCase = wxS("feed");
    wxDateTime tSame = day1, tOther = day2;
    // Values are compared exactly, as "iso" with a rate of 1.0 passes them through unconverted.
    // The case row pins that "Feed" and "feed" count as different strings.
    const std::vector<Case> cases = {
        {"double same", "double", [](DetailData& d) { d.SetValue(4.5); }, [&] { return static_cast<void*>(&dSame); },
         false, [](const DetailData& d) { return d.GetDoubleValue() == 4.5; }},
        {"double other", "double", [](DetailData& d) { d.SetValue(4.5); }, [&] { return static_cast<void*>(&dOther); },
         true, [](const DetailData& d) { return d.GetDoubleValue() == 4.6; }},
        {"long same", "long", [](DetailData& d) { d.SetValue(7L); }, [&] { return static_cast<void*>(&lSame); }, false,
         [](const DetailData& d) { return d.GetLongValue() == 7; }},
        {"long other", "long", [](DetailData& d) { d.SetValue(7L); }, [&] { return static_cast<void*>(&lOther); }, true,
         [](const DetailData& d) { return d.GetLongValue() == 8; }},
        {"bool same", "bool", [](DetailData& d) { d.SetValue(true); }, [&] { return static_cast<void*>(&bSame); },
         false, [](const DetailData& d) { return d.GetBoolValue(); }},
        {"bool other", "bool", [](DetailData& d) { d.SetValue(true); }, [&] { return static_cast<void*>(&bOther); },
         true, [](const DetailData& d) { return !d.GetBoolValue(); }},
        {"string same", "string", [](DetailData& d) { d.SetValue(wxString(wxS("Feed"))); },
         [&] { return static_cast<void*>(&sSame); }, false,
         [](const DetailData& d) { return d.GetStringValue() == wxS("Feed"); }},
        {"string differing in case", "string", [](DetailData& d) { d.SetValue(wxString(wxS("Feed"))); },
         [&] { return static_cast<void*>(&sCase); }, true,
         [](const DetailData& d) { return d.GetStringValue() == wxS("feed"); }},
        {"date same", "date", [&](DetailData& d) { d.SetValue(day1); }, [&] { return static_cast<void*>(&tSame); },
         false, [&](const DetailData& d) { return d.GetDateValue() == day1; }},
        {"date other", "date", [&](DetailData& d) { d.SetValue(day1); }, [&] { return static_cast<void*>(&tOther); },
         true, [&](const DetailData& d) { return d.GetDateValue() == day2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailData detail = MakeDetail("value", c.type, "");
        c.store(detail);
        // Presetting the opposite result exposes a transfer that leaves the flag alone: in "double
        // same" it starts as true and must end as false. It has to follow the store call, so that
        // nothing done there can replace the preset.
        detail.SetChanged(!c.expectChanged); // the transfer must overwrite it
        TransferDetail transfer(TransferFlags::FromWindow | TransferFlags::MarksChanged, c.variable(), nullptr,
                                &detail);
        bool changed = false;
        EXPECT_EQ(transfer.TransferFromWindow(wxS("iso"), changed, 1.0), c.expectChanged);
        EXPECT_EQ(changed, c.expectChanged);
        EXPECT_EQ(detail.HasChanged(), c.expectChanged);
        EXPECT_TRUE(c.stored(detail));
    }
}

// The two flags act in steps. Without FromWindow the edit is dropped and false is returned,
// although 2.0 differs from 1.0; with it the detail takes the value and the call returns true;
// only MarksChanged in addition raises the caller's flag.
TEST_F(TransferDetailTest, FlagsDecideWhatIsWrittenAndReported) {
    struct Case {
        const char* name;
        int flags;
        bool expectReturn;
        bool expectChanged;
        double expectStored;
    };
    const Case cases[] = {
        {"display only", 0, false, false, 1.0},
        {"written back, caller not marked", TransferFlags::FromWindow, true, false, 2.0},
        {"written back and marks the caller", TransferFlags::FromWindow | TransferFlags::MarksChanged, true, true, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailData detail = MakeDoubleDetail("flow", "m3/h", 1.0);
        // A start value that differs from the detail's 1.0 shows that the transfer really filled
        // the variable, even in the row with flags 0.
        double variable = -1.0;
        TransferDetail transfer(c.flags, &variable, nullptr, &detail);
        transfer.TransferToWindow(wxS("iso"), 1.0);
        EXPECT_EQ(variable, 1.0) << "every binding fills its variable";
        // Stands in for the user's edit in the control; it must differ from the 1.0 just shown, or
        // no row could report a change.
        variable = 2.0;
        bool changed = false;
        EXPECT_EQ(transfer.TransferFromWindow(wxS("iso"), changed, 1.0), c.expectReturn);
        EXPECT_EQ(changed, c.expectChanged);
        EXPECT_EQ(detail.GetDoubleValue(), c.expectStored);
    }
}

// The comparison is strict: a difference has to be greater than 1e-8. Undefined values need
// handling of their own, because any difference with NaN is NaN and NaN > 1e-8 is false, so going
// from 5.0 to undefined would otherwise pass as no change.
TEST_F(TransferDetailTest, NumbersChangeOnlyBeyondTheThreshold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double stored;
        double entered;
        bool expectChanged;
    };
    // The threshold rows start from 0.0 so that the difference is exactly the entered double. From
    // 5.0, adding and subtracting 1e-8 would round and could land on either side of the limit.
    const Case cases[] = {
        {"moved by exactly 1e-8", 0.0, 1e-8, false},       {"moved by 2e-8", 0.0, 2e-8, true},
        {"emptied to an undefined value", 5.0, nan, true}, {"filled from an undefined value", nan, 5.0, true},
        {"undefined stays undefined", nan, nan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each binding gets its own detail, because a transfer stores the value. With a shared
        // one, the first binding would turn 0.0 into 2e-8 and the second would compare 2e-8 with
        // itself and report nothing.
        DetailData detailA = MakeDoubleDetail("a", "kPa", c.stored);
        DetailData detailB = MakeDoubleDetail("b", "kPa", c.stored);
        double variable = c.entered;
        // The same rows run through the binding that takes its type from the detail and the one
        // typed at compile time, so both must keep the same threshold and NaN rules.
        TransferDetail runtime(TransferFlags::FromWindow, &variable, nullptr, &detailA);
        TransferDetailT<double> typed(TransferFlags::FromWindow, &variable, nullptr, &detailB);
        bool changed = false;
        EXPECT_EQ(runtime.TransferFromWindow(wxS("iso"), changed, 1.0), c.expectChanged);
        EXPECT_EQ(typed.TransferFromWindow(wxS("iso"), changed, 1.0), c.expectChanged);
        for (const DetailData* d : {&detailA, &detailB}) {
            // NaN is unequal to itself, so EXPECT_EQ would fail even when the right value was
            // stored.
            if (std::isnan(c.entered))
                EXPECT_TRUE(std::isnan(d->GetDoubleValue()));
            else
                EXPECT_EQ(d->GetDoubleValue(), c.entered) << "stored whether changed or not";
        }
    }
}

// Details hold ISO values; the binding shows the display unit system and
// converts back, money values through the rate.
TEST_F(TransferDetailTest, UnitAndCurrencyConversionBothWays) {
    struct Case {
        const char* name;
        std::string unit;
        const char* unitSystem;
        int flags;
        double rate;
        double iso;   // stored in the detail
        double shown; // in the variable
    };
    // One US gallon per minute in m3/h, so a flow is divided by it for display: 10 m3/h shows as
    // about 44.03.
    const double gpm = 0.2271247;
    // Gallons in one cubic metre. A price per volume goes the other way from a volume: 5 EUR/m3 is
    // 5 / 264.172052, about 0.0189 per gallon, and the rate of 2 doubles that to about 0.0379.
    const double eurPerGal = 264.172052;
    // The rate multiplies on the way to the display and divides on the way back, only for units
    // with upper-case EUR. A rate of 0 has to act as 1, since it would otherwise blank the price
    // and then divide by zero.
    const Case cases[] = {
        {"flow in iso", "m3/h", "iso", 0, 1.0, 10.0, 10.0},
        {"flow in us", "m3/h", "us", 0, 1.0, 10.0, 10.0 / gpm},
        {"temperature in us", guitest::kDegC, "us", 0, 1.0, 100.0, 212.0},
        {"flag 4 keeps iso while us is shown", "m3/h", "us", TransferFlags::AlwaysIso, 1.0, 10.0, 10.0},
        {"money with rate 2 in iso", "EUR/m3", "iso", 0, 2.0, 5.0, 10.0},
        {"money with rate 2 in us", "EUR/m3", "us", 0, 2.0, 5.0, 5.0 / eurPerGal * 2.0},
        {"lower-case eur is no money unit", "eur/m3", "iso", 0, 2.0, 5.0, 5.0},
        {"a rate of 0 counts as 1", "EUR/m3", "iso", 0, 0.0, 5.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Into the variable.
        DetailData detail = MakeDoubleDetail("value", c.unit, c.iso);
        double variable = 0.0;
        TransferDetail transfer(c.flags | TransferFlags::FromWindow, &variable, nullptr, &detail);
        transfer.TransferToWindow(wxString::FromUTF8(c.unitSystem), c.rate);
        // The tolerance scales with the shown value, which suits both 212 and 0.0379. A row that
        // shows 0 would get a tolerance of 0 and demand an exact match.
        EXPECT_NEAR(variable, c.shown, 1e-9 * std::fabs(c.shown));
        double typedVariable = 0.0;
        TransferDetailT<double> typed(c.flags | TransferFlags::FromWindow, &typedVariable, nullptr, &detail);
        typed.TransferToWindow(wxString::FromUTF8(c.unitSystem), c.rate);
        EXPECT_NEAR(typedVariable, c.shown, 1e-9 * std::fabs(c.shown));

        // Back into the detail: the shown value round-trips without a change,
        // twice the shown value stores twice the ISO value.
        bool changed = false;
        // Converting there and back may leave a rounding error, which the 1e-8 threshold must
        // absorb so that an untouched field is not reported. The back-converted value is stored
        // all the same, hence the near comparison on the next line.
        EXPECT_FALSE(transfer.TransferFromWindow(wxString::FromUTF8(c.unitSystem), changed, c.rate));
        EXPECT_NEAR(detail.GetDoubleValue(), c.iso, 1e-9);
        variable = 2.0 * c.shown;
        typedVariable = 2.0 * c.shown;
        // Fahrenheit has an offset, so doubling the shown value does not double the stored one:
        // 212 becomes 424, and (424 - 32) * 5 / 9 gives about 217.8 rather than 200. The other
        // units are pure factors.
        const bool isTemperature = c.unit == guitest::kDegC && std::string(c.unitSystem) == "us";
        const double expected = isTemperature ? (2.0 * c.shown - 32.0) * 5.0 / 9.0 : 2.0 * c.iso;
        EXPECT_TRUE(transfer.TransferFromWindow(wxString::FromUTF8(c.unitSystem), changed, c.rate));
        EXPECT_NEAR(detail.GetDoubleValue(), expected, 1e-9 * std::fabs(expected));
        // The untyped binding has just stored the doubled value; without this reset the typed one
        // would find nothing to change and return false.
        detail.SetValue(c.iso);
        EXPECT_TRUE(typed.TransferFromWindow(wxString::FromUTF8(c.unitSystem), changed, c.rate));
        EXPECT_NEAR(detail.GetDoubleValue(), expected, 1e-9 * std::fabs(expected));
    }
}

// The list call clears the caller's flag on entry, then runs through the bindings, so the flag
// tells about this call alone. A caller that wants to collect changes over several lists has to
// combine the results itself.
TEST_F(TransferDetailTest, ListOperationsReportThisCallOnlyAndVisitEveryBinding) {
    std::vector<std::unique_ptr<TransferDetail>> empty;
    bool changed = true;
    EXPECT_FALSE(TransferDetail::TransferFromWindow(empty, wxS("iso"), changed, 1.0));
    EXPECT_FALSE(changed) << "a changed flag that comes in set is cleared first";

    DetailData first = MakeDoubleDetail("first", "kPa", 1.0);
    DetailData second = MakeDoubleDetail("second", "kPa", 1.0);
    double a = 2.0, b = 3.0;
    std::vector<std::unique_ptr<TransferDetail>> list;
    // Only this binding marks the caller, so the flag checked after the call comes from it; the
    // second one changes its detail without touching that flag.
    list.push_back(
        std::make_unique<TransferDetail>(TransferFlags::FromWindow | TransferFlags::MarksChanged, &a, nullptr, &first));
    list.push_back(std::make_unique<TransferDetail>(TransferFlags::FromWindow, &b, nullptr, &second));
    EXPECT_TRUE(TransferDetail::TransferFromWindow(list, wxS("iso"), changed, 1.0));
    EXPECT_TRUE(changed);
    EXPECT_EQ(second.GetDoubleValue(), 3.0) << "no early stop after the first change";

    // Transferred again unchanged: nothing reported, both changed flags cleared.
    changed = true;
    // The first call left 2.0 and 3.0 in the details, equal to the variables, so this pass
    // compares equal values.
    EXPECT_FALSE(TransferDetail::TransferFromWindow(list, wxS("iso"), changed, 1.0));
    EXPECT_FALSE(changed);
    EXPECT_FALSE(first.HasChanged());
    EXPECT_FALSE(second.HasChanged());

    // The container takes over the binding through the unique_ptr, but the binding holds plain
    // pointers to the variable and the detail, which stay with the test and must remain alive
    // while transfers run.
    TransferContainer container;
    double c = 4.0;
    container.AddTransfer(
        std::make_unique<TransferDetail>(TransferFlags::FromWindow | TransferFlags::MarksChanged, &c, nullptr, &first));
    // Set beforehand so that the call has to arrive at true by itself after the clearing; the
    // detail holds 2.0 from the list above and c is 4.0.
    changed = true;
    EXPECT_TRUE(container.TransferFromWindow(wxS("iso"), changed, 1.0));
    EXPECT_TRUE(changed);
    // After clearing, the container behaves like the empty list at the top: it returns false and
    // still resets the incoming flag.
    container.Clear();
    changed = true;
    EXPECT_FALSE(container.TransferFromWindow(wxS("iso"), changed, 1.0));
    EXPECT_FALSE(changed);
}

TEST_F(TransferDetailTest, AnUnknownUnitSystemStopsTheListAtThatBinding) {
    DetailData first = MakeDoubleDetail("first", "kPa", 1.0);
    DetailData second = MakeDoubleDetail("second", "kPa", 1.0);
    double a = 2.0, b = 3.0;
    TransferContainer container;
    container.AddTransfer(std::make_unique<TransferDetail>(TransferFlags::FromWindow, &a, nullptr, &first));
    container.AddTransfer(std::make_unique<TransferDetail>(TransferFlags::FromWindow, &b, nullptr, &second));
    bool changed = false;
    EXPECT_THROW(container.TransferFromWindow(wxS("imperial"), changed, 1.0), std::out_of_range);
    EXPECT_EQ(second.GetDoubleValue(), 1.0);
}

// An unrecognised type text is skipped silently in both directions rather than thrown on.
// MarksChanged is set so that the unraised flag results from the skipped transfer and not from a
// missing bit.
TEST_F(TransferDetailTest, UnknownTypeTextTransfersNothing) {
    DetailData detail = MakeDetail("odd", "decimal", "");
    detail.SetValue(1.0);
    double variable = 5.0;
    TransferDetail transfer(TransferFlags::FromWindow | TransferFlags::MarksChanged, &variable, nullptr, &detail);
    transfer.TransferToWindow(wxS("iso"), 1.0);
    EXPECT_EQ(variable, 5.0);
    bool changed = false;
    EXPECT_FALSE(transfer.TransferFromWindow(wxS("iso"), changed, 1.0));
    EXPECT_FALSE(changed);
    EXPECT_EQ(detail.GetDoubleValue(), 1.0);
}

// A null detail is accepted by the constructor and fails only on use. Each direction names its own
// conversion step in the text, and the texts are compared in full, so rewording either one breaks
// this test.
TEST_F(TransferDetailTest, ABindingWithoutDetailThrowsItsText) {
    double variable = 0.0;
    TransferDetail transfer(TransferFlags::FromWindow, &variable, nullptr, nullptr);
    bool changed = false;
    // A try block is used instead of EXPECT_THROW to get at the message. ADD_FAILURE records a
    // missing exception without leaving the test, so the other direction is still checked.
    try {
        transfer.TransferFromWindow(wxS("iso"), changed, 1.0);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TransferDetail::ConvertDetailFromDisplay: TransferDetail doesn't exist");
    }
    try {
        transfer.TransferToWindow(wxS("iso"), 1.0);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TransferDetail::ConvertDetailToDisplay: TransferDetail doesn't exist");
    }
    EXPECT_THROW(transfer.TransferRangeFlags(), std::exception);
}

TEST_F(TransferDetailTest, TypedBindingsOfTheOtherTypes) {
    DetailData count = MakeDetail("count", "long", "");
    count.SetValue(3L);
    long countVar = 0;
    TransferDetailT<long> countBinding(TransferFlags::FromWindow | TransferFlags::MarksChanged, &countVar, nullptr,
                                       &count);
    // "us" and a rate of 2.0 are passed on purpose: a conversion applied by mistake would show up
    // as something other than 3.
    countBinding.TransferToWindow(wxS("us"), 2.0);
    EXPECT_EQ(countVar, 3) << "no unit or rate applies to whole numbers";
    countVar = 4;
    bool changed = false;
    EXPECT_TRUE(countBinding.TransferFromWindow(wxS("us"), changed, 2.0));
    EXPECT_TRUE(changed);
    EXPECT_EQ(count.GetLongValue(), 4);

    DetailData name = MakeDetail("name", "string", "");
    name.SetValue(wxString(wxS("Plant")));
    wxString nameVar;
    TransferDetailT<wxString> nameBinding(TransferFlags::FromWindow, &nameVar, nullptr, &name);
    nameBinding.TransferToWindow(wxS("iso"), 1.0);
    EXPECT_EQ(nameVar, wxS("Plant"));
    nameVar = wxS("PLANT");
    // The long binding left this set; it is cleared so that the check below shows that the string
    // binding did not raise it.
    changed = false;
    EXPECT_TRUE(nameBinding.TransferFromWindow(wxS("iso"), changed, 1.0));
    EXPECT_FALSE(changed) << "without bit 2 the caller's flag stays";
    EXPECT_TRUE(name.HasChanged());

    DetailData flag = MakeDetail("flag", "bool", "");
    flag.SetValue(false);
    // Differs from the detail's false, so a write by the display-only binding would be visible.
    bool flagVar = true;
    TransferDetailT<bool> flagBinding(0, &flagVar, nullptr, &flag);
    EXPECT_FALSE(flagBinding.TransferFromWindow(wxS("iso"), changed, 1.0));
    EXPECT_FALSE(flag.GetBoolValue()) << "display-only bindings never write";

    const wxDateTime day(5, wxDateTime::Mar, 2023);
    DetailData date = MakeDetail("date", "date", "");
    date.SetValue(day);
    // A default-constructed wxDateTime is invalid, so validity is tested first below and the
    // comparison runs only on a date that was filled in.
    wxDateTime dateVar;
    TransferDetailT<wxDateTime> dateBinding(TransferFlags::FromWindow, &dateVar, nullptr, &date);
    dateBinding.TransferToWindow(wxS("iso"), 1.0);
    EXPECT_TRUE(dateVar.IsValid() && dateVar.IsEqualTo(day));
    // The date just shown comes back unedited, which must not count as a change.
    EXPECT_FALSE(dateBinding.TransferFromWindow(wxS("iso"), changed, 1.0));
}

} // namespace
