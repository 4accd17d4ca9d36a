/*
 * Pins down DetailData, a named value whose type text decides how text is parsed, which kind of
 * number is stored and how the value is written. The plain tests build a detail, feed it through
 * SetValue, SetValueFromString or SetValueLimited and read it back through the typed getters or
 * GetValueAsString. A getter that asks for another kind than the one held is expected to throw.
 * The display tests at the end convert units as well, so their fixture holds a UnitSystemsScope.
 * Tables of cases run under SCOPED_TRACE, so a failure names its row.
 */
#include "model_fake_units.h"

#include <aquaproject/detail_data.h>

#include <gtest/gtest.h>
#include <log_capture.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <variant>

using namespace modeltest;
using testsupport::LogCapture;

namespace {

// The u8 literals consist of char8_t, while FromUTF8 takes char. The cast hands over the same
// bytes, and decoding them as UTF-8 doesn't depend on the current locale.
wxString U8(const char8_t* s) { return wxString::FromUTF8(reinterpret_cast<const char*>(s)); }

// Class and name don't matter to the tests that use this. The type text does, as it picks the
// parsing and the writing.
DetailData Make(const char* type, const wxString& unit = wxString()) { return DetailData("project", "x", type, unit); }

TEST(DetailDataTest, DefaultAndFourTextDetailsHoldFalse) {
    const DetailData empty;
    EXPECT_FALSE(empty.IsOk());
    EXPECT_FALSE(empty.GetBoolValue());
    EXPECT_EQ(empty.GetRangeFlag(), 0);
    EXPECT_FALSE(empty.HasLimitsSet());
    EXPECT_FALSE(empty.HasLimitUnit());
    EXPECT_EQ(empty.GetValueAsString(), "");

    // The four-text constructor sets the type but no number. The detail still holds the bool
    // false, so GetBoolValue works on a "double" detail while GetDoubleValue and GetValueAsString
    // throw.
    const DetailData d("project", "flow", "double", "m3/h");
    EXPECT_TRUE(d.IsDouble());
    EXPECT_FALSE(d.IsLong());
    EXPECT_FALSE(d.GetBoolValue());
    // The handlers go from the more derived standard types to std::exception. If std::exception
    // came first it would catch them all, and the two checks on the base class would never run.
    try {
        d.GetDoubleValue();
        FAIL() << "no exception";
    } catch (const std::logic_error&) {
        FAIL() << "must not be a logic_error";
    } catch (const std::runtime_error&) {
        FAIL() << "must not be a runtime_error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Detail flow is not from type double");
    }
    EXPECT_THROW(d.GetValueAsString(), std::exception);
}

TEST(DetailDataTest, WrongTypeTextsNameTheKind) {
    // The kind is the word expected at the end of the message. It names what the getter asked for,
    // not what the detail holds, and both string getters report wxString.
    struct Case {
        const char* kind;
        std::function<void(const DetailData&)> read;
    };
    DetailData d("c", "n", "string", "");
    // The number is kept as a double although the type text says "string", so each getter in the
    // table meets the wrong kind, the string ones included.
    d.SetValue(1.5);
    const Case cases[] = {
        {"bool", [](const DetailData& x) { x.GetBoolValue(); }},
        {"long", [](const DetailData& x) { x.GetLongValue(); }},
        {"wxDateTime", [](const DetailData& x) { x.GetDateValue(); }},
        {"wxString", [](const DetailData& x) { x.GetStringValue(); }},
        {"wxString", [](const DetailData& x) { x.GetStdStringValue(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        try {
            c.read(d);
            ADD_FAILURE() << "no exception";
        } catch (const DetailTypeError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Detail n is not from type ") + c.kind);
        }
    }
}

TEST(DetailDataTest, ParsingByTypeText) {
    // The written text is what GetValueAsString returns after the parse. An empty debugMessage
    // means that nothing may be logged.
    struct Case {
        const char* name;
        const char* type;
        wxString text;
        wxString written;
        wxString debugMessage;
    };
    // A bad number becomes 0 and is logged, while an empty one becomes 0 in silence. A long has to
    // fit 32 bits, so 2147483648 is one too many. In a double a comma counts only as a group
    // separator before three digits: "1,234.5" gives 1234.5, but "1,5" is refused instead of being
    // read as 15.
    const Case cases[] = {
        {"bool TRUE", "bool", "TRUE", "true", ""},
        {"bool leading blank", "bool", " true", "false", ""},
        {"bool 1", "bool", "1", "true", ""},
        {"bool yes", "bool", "yes", "false", ""},
        {"bool empty", "bool", "", "false", ""},
        {"long trailing blank", "long", "12 ", "0", "Invalid long value: 12 "},
        {"long leading blank", "long", " 12", "12", ""},
        {"long negative", "long", "-2147483648", "-2147483648", ""},
        {"long beyond 32 bits", "long", "2147483648", "0", "Invalid long value: 2147483648"},
        {"long decimal", "long", "2.5", "0", "Invalid long value: 2.5"},
        {"long empty", "long", "", "0", ""},
        {"double exponent", "double", "1.5e3", "1500", ""},
        {"double grouped", "double", "1,234.5", "1234.5", ""},
        {"double decimal comma is not 15", "double", "1,5", "0", "Invalid double value: 1,5"},
        {"double letters", "double", "abc", "0", "Invalid double value: abc"},
        {"double blanks", "double", " 2.5 ", "2.5", ""},
        {"double empty", "double", "", "0", ""},
        {"double old fixed form", "double", "0.300000000000000", "0.3", ""},
        {"string kept raw", "string", "a\vb\x7f", "a\vb\x7f", ""},
        {"date with time", "date", "2024-03-07T10:00", "2024-03-07", ""},
        {"unknown type", "text", "abc", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture per row keeps the messages of earlier rows out of the count below.
        LogCapture log;
        DetailData d = Make(c.type);
        d.SetValueFromString(c.text);
        EXPECT_EQ(d.GetValueAsString(), c.written);
        if (c.debugMessage.empty()) {
            EXPECT_TRUE(log.Messages().empty());
        } else {
            // ASSERT rather than EXPECT, because the next line reads element 0 and needs it to
            // exist.
            ASSERT_EQ(log.Messages().size(), 1u);
            EXPECT_EQ(log.Messages()[0], c.debugMessage);
        }
    }
}

TEST(DetailDataTest, DatesParseAtMidnightOrFallBackToNow) {
    DetailData d = Make("date");
    d.SetValueFromString("2024-03-07T10:00");
    const wxDateTime date = d.GetDateValue();
    EXPECT_EQ(date.GetYear(), 2024);
    EXPECT_EQ(date.GetMonth(), wxDateTime::Mar);
    EXPECT_EQ(date.GetDay(), 7);
    // The time in the text is dropped, so the hour is 0 and not 10.
    EXPECT_EQ(date.GetHour(), 0);
    // Empty, blank and non-ISO texts don't give an invalid date or keep the old one; they set the
    // current date and time.
    for (const wxString& text : {wxString(""), wxString("   "), wxString("07.03.2024")}) {
        SCOPED_TRACE(text);
        const wxDateTime before = wxDateTime::Now();
        d.SetValueFromString(text);
        // The clock is read again inside the parse, later than before was taken, so the two may
        // lie up to two seconds apart.
        EXPECT_LE(std::abs((d.GetDateValue() - before).GetSeconds().ToLong()), 2);
        EXPECT_EQ(d.GetValueAsString(), wxDateTime::Now().FormatISODate());
    }
}

TEST(DetailDataTest, NumbersThatAreNotFiniteKeepTheirTextForms) {
    // The text of a number without a value (NaN) is empty; infinities are
    // written as the exact form writes them and read back.
    DetailData d = Make("double");
    d.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(d.GetValueAsString(), "");
    const struct {
        const char* text;
        double value;
    } cases[] = {{"inf", std::numeric_limits<double>::infinity()},
                 {"-inf", -std::numeric_limits<double>::infinity()},
                 {"1e+300", 1e300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        d.SetValue(c.value);
        EXPECT_EQ(d.GetValueAsString(), c.text);
        // Another value goes in first. Otherwise a parse that left the detail untouched would
        // still pass, thanks to the value set above.
        d.SetValue(0.0);
        d.SetValueFromString(c.text);
        EXPECT_EQ(d.GetDoubleValue(), c.value);
    }
    for (const char* text : {"nan", "-nan"}) {
        d.SetValueFromString(text);
        // NaN is unequal to everything, itself included, so only isnan can check it.
        EXPECT_TRUE(std::isnan(d.GetDoubleValue())) << text;
    }
    // The empty text itself reads as 0, as it always has.
    d.SetValueFromString("");
    EXPECT_EQ(d.GetDoubleValue(), 0.0);
}

TEST(DetailDataTest, NumbersKeepTheDetailsNumericType) {
    DetailData l = Make("long");
    // A half is rounded away from zero: 2.5 gives 3, where rounding to even would give 2.
    l.SetValue(2.5);
    EXPECT_EQ(l.GetLongValue(), 3);
    EXPECT_EQ(l.GetValueAsString(), "3");
    // A double beyond the 32-bit range is held at its end, here -2147483648. The expected value is
    // written as a subtraction because 2147483648 doesn't fit a 32-bit long, so its negation
    // couldn't be written as a plain long literal.
    l.SetValue(-1e12);
    EXPECT_EQ(l.GetLongValue(), -2147483647L - 1);
    l.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(l.GetLongValue(), 0);

    DetailData d = Make("double");
    // The long is widened to a double on the way in, so GetDoubleValue finds the kind it asks for.
    d.SetValue(5L);
    EXPECT_EQ(d.GetDoubleValue(), 5.0);
    EXPECT_EQ(d.GetValueAsString(), "5");

    // Other types take whatever kind they are given.
    DetailData b = Make("bool");
    b.SetValue(2.5);
    EXPECT_THROW(b.GetBoolValue(), DetailTypeError);
    EXPECT_EQ(b.GetDoubleValue(), 2.5);
}

TEST(DetailDataTest, DoubleTextsRoundTripEveryDigit) {
    // These values show lost digits quickly: 0.1 + 0.2 needs 17 significant digits, and 5e-324 is
    // the smallest positive double. The comparison is exact on purpose, since the text has to lead
    // back to the very same number.
    for (const double v : {1.234567e-12, 0.1 + 0.2, 1.0 / 3.0, -98765.4321e100, 5e-324}) {
        SCOPED_TRACE(v);
        DetailData d = Make("double");
        d.SetValue(v);
        DetailData back = Make("double");
        back.SetValueFromString(d.GetValueAsString());
        EXPECT_EQ(back.GetDoubleValue(), v);
    }
    // Exact doesn't mean padded: the text stops at the digits needed and has no tail of zeros or
    // rounding noise.
    DetailData d = Make("double");
    d.SetValue(1.234567e-12);
    EXPECT_EQ(d.GetValueAsString(), "1.234567e-12");
}

TEST(DetailDataTest, ControlCharactersAreDroppedOnlyBySetValue) {
    // Takes codes from both control ranges, 1 to 31 and 127 to 159, plus 160, the first code after
    // the second range. Tab, line feed, carriage return and 133 are the control codes expected to
    // survive SetValue.
    const wxString text = wxString("a\x01\x08\t\n\v\f\r") + wxUniChar(127) + wxUniChar(133) + wxUniChar(134) +
                          wxUniChar(159) + wxUniChar(160) + "z";
    DetailData d = Make("string");
    d.SetValue(text);
    EXPECT_EQ(d.GetStringValue(), wxString("a\t\n\r") + wxUniChar(133) + wxUniChar(160) + "z");
    // The same text keeps all its codes when it comes through the parser, so a caller who needs
    // them filtered has to use SetValue.
    d.SetValueFromString(text);
    EXPECT_EQ(d.GetStringValue(), text);
    // The narrow overload has to decode UTF-8: without the trailing control code, the six bytes
    // given leave five, which make the four characters of m³/h.
    d.SetValue(reinterpret_cast<const char*>(u8"m³/h\x0b"));
    EXPECT_EQ(d.GetStringValue(), U8(u8"m³/h"));
    EXPECT_EQ(d.GetStdStringValue(), reinterpret_cast<const char*>(u8"m³/h"));
}

TEST(DetailDataTest, RangeFlagsAndValidity) {
    // The constructor turns the unusable flag 2 into 0, whereas SetRangeFlag ignores such a flag
    // and keeps the one in place: after 1, neither 5 nor -2 changes anything.
    EXPECT_EQ(DetailData("c", "n", "long", "", "1", 2, "").GetRangeFlag(), 0);
    EXPECT_EQ(DetailData("c", "n", "long", "", "1", -1, "").GetRangeFlag(), -1);
    DetailData d = Make("long");
    d.SetRangeFlag(1);
    d.SetRangeFlag(5);
    EXPECT_EQ(d.GetRangeFlag(), 1);
    d.SetRangeFlag(-2);
    EXPECT_EQ(d.GetRangeFlag(), 1);

    struct Case {
        const char* cls;
        const char* name;
        bool ok;
    };
    const Case cases[] = {{"c", "?", false}, {"c", "", false}, {"", "n", false}, {"c", "n", true}, {"c", "??", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "/" + c.name);
        EXPECT_EQ(DetailData(c.cls, c.name, "long", "").IsOk(), c.ok);
    }
}

TEST(DetailDataTest, DefaultsAndReset) {
    // Value and default start apart, 1.5 and 4.25, so that the reset has a visible effect.
    DetailData d("c", "n", "double", "", "1.5", 0, "4.25");
    EXPECT_EQ(d.GetDoubleValue(), 1.5);
    d.ResetToDefault();
    EXPECT_EQ(d.GetDoubleValue(), 4.25);
    d.SetDefaultValueFromString("7");
    d.ResetToDefault();
    EXPECT_EQ(d.GetDoubleValue(), 7.0);
}

TEST(DetailDataTest, LimitsAndClamping) {
    DetailData longLimits = Make("long");
    // Limits keep the kind they were set with. HasMinValue asks about a double limit and is false
    // here, although HasLimitsSet is true, and reading the long limit as a double throws.
    longLimits.SetMinValue(0L);
    longLimits.SetMaxValue(10L);
    EXPECT_TRUE(longLimits.HasLimitsSet());
    EXPECT_FALSE(longLimits.HasMinValue());
    EXPECT_EQ(longLimits.GetMaxLong(), 10);
    EXPECT_THROW(longLimits.GetMaxValue(), std::bad_variant_access);
    longLimits.SetValueLimited(15L);
    EXPECT_EQ(longLimits.GetLongValue(), 10);
    longLimits.SetValueLimited(-3L);
    EXPECT_EQ(longLimits.GetLongValue(), 0);
    // The argument has to be of the same kind as the limits. A long detail would round 15.0 if it
    // came through SetValue, but here the limits are longs and the call throws.
    EXPECT_THROW(longLimits.SetValueLimited(15.0), std::bad_variant_access);

    // Without limits a double passes unchanged, but the kind still counts: unset limits act as
    // double ones, so a long is refused.
    DetailData none = Make("double");
    none.SetValueLimited(15.0);
    EXPECT_EQ(none.GetDoubleValue(), 15.0);
    EXPECT_THROW(none.SetValueLimited(15L), std::bad_variant_access);

    DetailData doubles = Make("double");
    doubles.SetMinValue(1.0);
    doubles.SetMaxValue(5.0);
    EXPECT_TRUE(doubles.HasMinValue());
    EXPECT_THROW(doubles.GetMinLong(), std::bad_variant_access);
    struct Case {
        double in;
        double out;
    };
    for (const Case c : {Case{7.0, 5.0}, Case{0.5, 1.0}, Case{3.0, 3.0}}) {
        doubles.SetValueLimited(c.in);
        EXPECT_EQ(doubles.GetDoubleValue(), c.out);
    }
    // NaN compares false with both limits, so neither end of the range takes hold of it.
    doubles.SetValueLimited(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(doubles.GetDoubleValue()));

    // A long detail with double limits stays a long detail.
    DetailData count = Make("long");
    count.SetMinValue(1.0);
    count.SetMaxValue(5.0);
    // 7.4 is first held at the double limit 5.0 and then stored as the long 5.
    count.SetValueLimited(7.4);
    EXPECT_EQ(count.GetLongValue(), 5);
}

TEST(DetailDataTest, CopiesCarryEveryMember) {
    // The members get values unlike those of a new detail, so that one forgotten in the copy shows
    // up below.
    DetailData d("step", "velocity", "double", "m/h", "12.5", -1, "3");
    d.SetRange("0..40");
    d.SetMinValue(1.0);
    d.SetMaxValue(40.0);
    d.SetChanged(true);
    d.SetNeedsInit(true);
    d.SetLimitUnit("m/h");
    const DetailData c = d;
    EXPECT_EQ(c.GetClass(), "step");
    EXPECT_EQ(c.GetName(), "velocity");
    EXPECT_EQ(c.GetUnit(), "m/h");
    EXPECT_EQ(c.GetRange(), "0..40");
    EXPECT_EQ(c.GetRangeFlag(), -1);
    EXPECT_EQ(c.GetDoubleValue(), 12.5);
    EXPECT_EQ(c.GetMinValue(), 1.0);
    EXPECT_EQ(c.GetMaxValue(), 40.0);
    EXPECT_TRUE(c.HasChanged());
    EXPECT_TRUE(c.NeedsInit());
    EXPECT_TRUE(c.HasLimitsSet());
    EXPECT_EQ(c.GetLimitUnit(), "m/h");
    DetailData r;
    // Assignment is checked apart from the copy constructor, and in two steps. The reset then
    // brings out the default, 3, which shows that it travelled along with the value.
    r = c;
    r.ResetToDefault();
    EXPECT_EQ(r.GetDoubleValue(), 3.0);
    EXPECT_TRUE(r.HasLimitsSet());
}

TEST(DetailDataTest, PrecisionShrinking) {
    struct Case {
        const char* name;
        double value;
        double decimals;
        int maxDigits;
        const char* text;
    };
    // The decimals aren't a fixed count of places. 123.456789 with 4 decimals gives 123.46 without
    // a cap and 123.5 under a cap of six digits. 12345678 has more than six digits before the
    // point, so no shrinking helps and it is written with an exponent.
    const Case cases[] = {
        {"shrunk to fit six digits", 123.456789, 4, 6, "123.5"},
        {"no limit", 123.456789, 4, 0, "123.46"},
        {"small value keeps decimals", 0.5123456, 4, 6, "0.5123"},
        {"decimals truncated toward zero", 0.5123456, 4.9, 6, "0.5123"},
        {"too many digits", 12345678.0, 2, 6, "1.234568e+07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailData d = Make("double");
        d.SetValue(c.value);
        EXPECT_EQ(d.GetValueAsString(c.decimals, c.maxDigits), c.text);
    }
    DetailData l = Make("long");
    // A long has no decimals to give up, so both arguments leave 42 as it is.
    l.SetValue(42L);
    EXPECT_EQ(l.GetValueAsString(2.0, 3), "42");

    const DetailData d;
    // Counts the digits before the point, so 12345.6 gives 5. For 0.5 the result is only bounded
    // from above, because zero or less both mean that there are none.
    EXPECT_EQ(d.GetNumberLength(12345.6), 5);
    EXPECT_EQ(d.GetNumberLength(1.0), 1);
    EXPECT_LE(d.GetNumberLength(0.5), 0);
    EXPECT_EQ(d.GetNumberLength(0.0), 0);
    // With the arguments read as decimals, cap and number length, shrinking applies when decimals
    // and length together exceed the cap: 4 + 5 is over 6, 4 + 2 just fits. A cap of 0 means no
    // cap, so there is nothing to shrink for.
    EXPECT_TRUE(d.IsPrecisionShrinkingPossible(4, 6, 5));
    EXPECT_FALSE(d.IsPrecisionShrinkingPossible(4, 6, 2));
    EXPECT_FALSE(d.IsPrecisionShrinkingPossible(4, 0, 5));
}

// The test main runs under the "C" locale: unit texts must still match.
class DetailDisplayTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so the scope begins and ends with the test.
    UnitSystemsScope m_units;
};

TEST_F(DetailDisplayTest, UnitsMatchAsUtf8UnderTheCLocale) {
    // Ends the test if the locale has been changed, since the matches below would then prove
    // nothing about the "C" locale.
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    DetailData t("liquid", "temperature", "double", U8(u8"°C"));
    t.SetValue(100.0);
    // 100 * 9/5 + 32 is 212, while "iso" gives the number as stored.
    EXPECT_EQ(t.GetDisplayValueAsString("us"), "212");
    EXPECT_EQ(t.GetDisplayValueAsString("iso"), "100");
    EXPECT_EQ(t.GetDisplayUnit("us"), U8(u8"°F"));
    // Unlike GetDisplayUnit, the label starts with a blank, so it can be put straight behind a
    // number.
    EXPECT_EQ(t.CreateUnitLabel("iso"), U8(u8" °C"));
    EXPECT_EQ(t.DoubleToStringWithUnit("us", 4, 0), U8(u8"212 °F"));
    EXPECT_EQ(t.GetValueAsStringWithUnit("us", 4, 0), U8(u8"212 °F"));

    DetailData flow("liquid", "flow", "double", "m3/h");
    flow.SetValue(10.0);
    // The label isn't the stored unit text: m3/h is shown as m³/h even where the number needs no
    // conversion.
    EXPECT_EQ(flow.GetDisplayUnit("iso"), U8(u8"m³/h"));
    // One cubic metre per hour is about 4.402868 US gallons per minute, so 10 gives 44.02868,
    // written with seven significant digits.
    EXPECT_EQ(flow.GetDisplayValueAsString("us"), "44.02868");
}

TEST_F(DetailDisplayTest, WholeNumbersAreConvertedForTheirLabel) {
    DetailData t("liquid", "temperature", "long", U8(u8"°C"));
    t.SetValue(100L);
    // A long is converted too. If it weren't, the stored 100 would stand in front of °F.
    EXPECT_EQ(t.GetDisplayValueAsString("us"), "212");
    EXPECT_EQ(t.LongToStringWithUnit("us"), U8(u8"212 °F"));
    EXPECT_EQ(t.GetValueAsStringWithUnit("iso", 2, 6), U8(u8"100 °C"));
    // -18 * 9/5 + 32 is -0.4. Cut toward zero this is "0" without a minus sign, where rounding
    // down would give -1.
    t.SetValue(-18L);
    EXPECT_EQ(t.GetDisplayValueAsString("us"), "0"); // -0.4 truncated toward zero
}

TEST_F(DetailDisplayTest, OtherTypesAndMissingUnits) {
    DetailData s("project", "title", "string", "");
    s.SetValue(wxString("Plant"));
    EXPECT_EQ(s.GetDisplayValueAsString("us"), "Plant");
    EXPECT_EQ(s.GetValueAsStringWithUnit("us", 2, 6), "Plant");
    // Without a unit the label is still the separating blank, yet GetValueAsStringWithUnit above
    // returns "Plant" with nothing behind it.
    EXPECT_EQ(s.CreateUnitLabel("us"), " ");

    // An unknown unit is no error: the number stays as it is and the label is empty. An unknown
    // unit system makes the value throw, but the unit lookup still answers with an empty text.
    DetailData d("project", "x", "double", "furlong");
    d.SetValue(2.0);
    EXPECT_EQ(d.GetDisplayValueAsString("us"), "2");
    EXPECT_EQ(d.GetDisplayUnit("us"), "");
    EXPECT_THROW(d.GetDisplayValueAsString("metric"), std::out_of_range);
    EXPECT_EQ(d.GetDisplayUnit("metric"), "");
}

} // namespace
