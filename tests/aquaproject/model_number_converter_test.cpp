/*
 * Fixes how numbers become text and text becomes numbers under different decimal and group
 * separators. Most tests drive four constant converters through tables of cases, and SCOPED_TRACE
 * names the failing row. Output is checked in fixed, scientific, magnitude-dependent and exact
 * form; parsing is checked both strictly, over the whole text, and leniently, for a leading
 * number. The remaining tests cover state outside a single converter: the global locale, which
 * must have no influence, and the shared instances, whose separators can change under a caller
 * holding the pointer.
 */
#include <aquashared/number_converter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>

namespace {

const NumberConverter kPlain; // '.', ',' and grouping off
const NumberConverter kGrouped(true, '.', ',');
const NumberConverter kGerman(false, ',', '.');
const NumberConverter kGermanGrouped(true, ',', '.');

TEST(NumberConverterTest, FixedStrings) {
    struct Case {
        const char* name;
        // A reference suffices because the converters in the table are namespace-scope constants
        // that outlive it.
        const NumberConverter& conv;
        double value;
        int decimals;
        bool trim;
        const char* expected;
    };
    // Trimming removes zeros only behind the decimal separator: 100 without decimals stays "100",
    // and 1000.0 with two decimals goes from "1,000.00" to "1,000". A negative count of decimals
    // acts as 0, so 2.6 becomes "3". The sign is not counted as a digit when grouping, hence
    // "-123" without a separator.
    const Case cases[] = {
        {"no trim keeps zeros", kPlain, 2.0, 3, false, "2.000"},
        {"trim removes zeros and point", kPlain, 2.0, 3, true, "2"},
        {"trim partial", kPlain, 12.5, 3, true, "12.5"},
        {"no separator unchanged", kPlain, 100.0, 0, true, "100"},
        {"rounding", kPlain, 2.345678, 2, false, "2.35"},
        {"negative decimals as zero", kPlain, 2.6, -3, false, "3"},
        {"grouping with fraction", kGrouped, 1234567.25, 2, false, "1,234,567.25"},
        {"grouping negative", kGrouped, -123456.0, 0, false, "-123,456"},
        {"grouping short", kGrouped, -123.0, 0, false, "-123"},
        {"grouping then trim", kGrouped, 1000.0, 2, true, "1,000"},
        {"german separator", kGerman, 3.25, 2, false, "3,25"},
        {"german grouping", kGermanGrouped, 1234567.5, 1, false, "1.234.567,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.conv.ToFixedString(c.value, c.decimals, c.trim), c.expected);
    }
}

TEST(NumberConverterTest, FixedStringsOfExtremeValues) {
    const std::string huge = kPlain.ToFixedString(std::numeric_limits<double>::max(), 2, false);
    // The largest double has 309 digits before the point; the point and two decimals add 3. A
    // fixed-size buffer for ordinary numbers would be too short here.
    EXPECT_EQ(huge.size(), 309u + 3u);
    EXPECT_EQ(huge.substr(0, 6), "179769");
    // The value rounds to zero, but its sign survives the trimming.
    EXPECT_EQ(kPlain.ToFixedString(-1e-300, 3, true), "-0");
    EXPECT_EQ(kGrouped.ToFixedString(1e9, 0, false), "1,000,000,000");
}

TEST(NumberConverterTest, ToStringChoosesNotationByMagnitude) {
    struct Case {
        const char* name;
        double value;
        int precision;
        const char* expected;
    };
    // Values from 10^precision upwards switch to the exponential form, and so do very small ones:
    // 0.00001234 stays fixed while 0.000001234 does not. The choice follows the value before
    // rounding: 999999.96 lies below 10^6, so it stays fixed although it is rounded up to 1000000.
    // The fixed form drops trailing zeros, the exponential form keeps them, as in "1.000000e+15".
    const Case cases[] = {
        {"fixed below 10^p", 123456.7, 6, "123456.7"},
        {"exponential from 10^p", 1234567.8, 6, "1.234568e+06"},
        {"small fixed", 0.001234, 6, "0.001234"},
        {"e=-6 after reduction stays fixed", 0.00001234, 6, "0.000012"},
        {"e=-7 exponential", 0.000001234, 6, "1.234000e-06"},
        {"zero", 0.0, 6, "0"},
        {"negative", -2.5, 6, "-2.5"},
        {"1e15", 1e15, 6, "1.000000e+15"},
        {"precision above 15 clamps", 0.1 + 0.2, 16, "0.3"},
        {"precision 0 means 6", 3.14159265, 0, "3.141593"},
        {"precision negative means 6", 3.14159265, -4, "3.141593"},
        {"one half", 0.5, 6, "0.5"},
        {"rounds up to next power", 999999.96, 6, "1000000"},
        {"largest double", std::numeric_limits<double>::max(), 15, "1.797693134862316e+308"},
        {"smallest subnormal", std::numeric_limits<double>::denorm_min(), 6, "4.940656e-324"},
        {"infinity", std::numeric_limits<double>::infinity(), 6, "inf"},
        {"minus infinity", -std::numeric_limits<double>::infinity(), 6, "-inf"},
        {"nan", std::numeric_limits<double>::quiet_NaN(), 6, "nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kPlain.ToString(c.value, c.precision), c.expected);
    }
    // The decimal separator also applies to the mantissa. Grouping shows only in the fixed form,
    // since a mantissa has a single digit before the separator.
    EXPECT_EQ(kGerman.ToString(1234567.8, 6), "1,234568e+06");
    EXPECT_EQ(kGrouped.ToString(123456.7, 6), "123,456.7");
    EXPECT_EQ(kGrouped.ToString(1234567.8, 6), "1.234568e+06");
}

TEST(NumberConverterTest, ScientificString) {
    // The second argument counts the decimals of the mantissa: 1234.5 is 1.2345e+03, cut to 1.23
    // by rounding.
    EXPECT_EQ(kPlain.ToScientificString(1234.5, 2), "1.23e+03");
    EXPECT_EQ(kGerman.ToScientificString(0.00012, 1), "1,2e-04");
}

TEST(NumberConverterTest, ParsingWholeTexts) {
    struct Case {
        const char* name;
        const NumberConverter& conv;
        const char* text;
        bool ok;
        double value;
    };
    // Group separators are accepted even by a converter that does not write them, but only in a
    // regular pattern: one to three leading digits, then blocks of exactly three, all before the
    // decimal separator. So "1,234.5" is read as 1234.5, while "1234,567" and "1.234,5" are
    // refused under the '.' convention.
    const Case cases[] = {
        {"blanks around", kPlain, " 12.5 ", true, 12.5},
        {"trailing garbage", kPlain, "12.5abc", false, 0.0},
        {"empty", kPlain, "", false, 0.0},
        {"letters", kPlain, "abc", false, 0.0},
        {"exponent", kPlain, "1.5e3", true, 1500.0},
        {"plus sign", kPlain, "+7", true, 7.0},
        {"negative", kPlain, "-0.25", true, -0.25},
        {"grouped thousands", kPlain, "1,234.5", true, 1234.5},
        {"grouped millions", kPlain, "-1,234,567", true, -1234567.0},
        // A decimal comma typed under a '.' convention is no number, never 15.
        {"comma is not a group", kPlain, "1,5", false, 0.0},
        {"group of two", kPlain, "1,23", false, 0.0},
        {"leading group too long", kPlain, "1234,567", false, 0.0},
        {"separator in fraction", kPlain, "1.234,5", false, 0.0},
        {"leading separator", kPlain, ",123", false, 0.0},
        {"german decimal", kGerman, "3,25", true, 3.25},
        {"german grouped", kGerman, "1.234,5", true, 1234.5},
        {"german: a dot is a group separator", kGerman, "1.5", false, 0.0},
        {"old fixed form", kPlain, "0.000000000001235", true, 0.000000000001235},
        {"infinity text is no number", kPlain, "inf", false, 0.0},
        {"only sign", kPlain, "-", false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The odd start value proves that a refused text sets the output to 0.0 instead of leaving
        // it alone.
        double v = 99.0;
        EXPECT_EQ(c.conv.ToDouble(c.text, v), c.ok);
        EXPECT_EQ(v, c.value);
    }
    // Both separators the same: the character is the decimal separator.
    double v = 0.0;
    EXPECT_TRUE(NumberConverter(false, ',', ',').ToDouble("3,25", v));
    EXPECT_EQ(v, 3.25);
}

TEST(NumberConverterTest, ParsingIgnoresGlobalLocale) {
    // A default-constructed locale is a copy of the current global one. It has to be put back at
    // the end, or later tests in the process would run under the German locale.
    std::locale previous;
    try {
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        // The constructor throws before the global locale is replaced, so nothing needs restoring
        // on this path.
        GTEST_SKIP() << "de_DE.UTF-8 not installed";
    }
    double v = 0.0;
    EXPECT_TRUE(kPlain.ToDouble("2.5", v));
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(kPlain.ToString(2.5, 6), "2.5");
    EXPECT_EQ(DotDecimalToDouble("0.75 mg/l"), 0.75);
    std::locale::global(previous);
}

TEST(NumberConverterTest, ExactStringsRoundTrip) {
    const double values[] = {0.0,
                             -0.0,
                             0.1,
                             1.234567e-12,
                             1.0 / 3.0,
                             123456789.123456789,
                             1e15,
                             1e-300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             -2.5,
                             100.0};
    for (const double v : values) {
        SCOPED_TRACE(v);
        const std::string text = NumberConverter::ToExactString(v);
        // A comma would mean a separator of some converter had slipped into the exact form.
        EXPECT_EQ(text.find(','), std::string::npos);
        double back = 42.0;
        ASSERT_TRUE(kPlain.ToDouble(text, back)) << text;
        EXPECT_EQ(back, v);
        // -0.0 == 0.0 holds, so the comparison above can't notice a lost sign.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    EXPECT_EQ(NumberConverter::ToExactString(1.234567e-12), "1.234567e-12");
    EXPECT_EQ(NumberConverter::ToExactString(0.1), "0.1");
    EXPECT_EQ(NumberConverter::ToExactString(100.0), "100");
}

TEST(NumberConverterTest, DotDecimalLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"0.75 mg/l", 0.75}, {"", 0.0}, {"  3.5", 3.5}, {"3,5", 3.0}, {"1,234", 1.0}, {"abc", 0.0}, {"-2e2x", -200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DotDecimalToDouble(c.text), c.value);
    }
}

TEST(NumberConverterTest, SharedInstancesTakeTheLatestSeparators) {
    NumberConverter* a = NumberConverter::GetInstance(',', '.');
    EXPECT_FALSE(a->IsGrouping());
    EXPECT_EQ(a->ToFixedString(1234.5, 1, false), "1234,5");
    NumberConverter* b = NumberConverter::GetInstance('.', ',');
    // Both calls return the same object, so the second one also changes the separators seen
    // through the first pointer.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetDecimalSeparator(), '.');
    NumberConverter* g = NumberConverter::GetGroupingInstance(',', '.');
    // The grouping converter is a separate object and leaves the separators of the plain one
    // alone.
    EXPECT_NE(g, a);
    EXPECT_EQ(g->ToFixedString(1234.5, 1, false), "1.234,5");
}

} // namespace
