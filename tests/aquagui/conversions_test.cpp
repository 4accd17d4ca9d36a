// The number-text, ion-unit and temperature conversions the GUI layer uses.
#include <aquashared/number_converter.h>
#include <aquashared/temperature.h>
#include <aquashared/unitconverter.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const std::string kDegD = "\xC2\xB0"
                          "d";
const std::string kDegF = "\xC2\xB0"
                          "f";
const std::string kDegA = "\xC2\xB0"
                          "a";
const std::string kDegE = "\xC2\xB0"
                          "e";

TEST(SharedNumberConverters, EveryRequestSetsTheSeparators) {
    NumberConverter* plain = NumberConverter::GetInstance('.', ',');
    EXPECT_EQ(plain->GetDecimalSeparator(), '.');
    EXPECT_EQ(NumberConverter::GetInstance(',', '.'), plain);
    EXPECT_EQ(plain->GetDecimalSeparator(), ',');
    EXPECT_EQ(plain->GetGroupingSeparator(), '.');
    EXPECT_FALSE(plain->IsGrouping());

    NumberConverter* grouping = NumberConverter::GetGroupingInstance(',', '.');
    EXPECT_NE(grouping, plain);
    EXPECT_TRUE(grouping->IsGrouping());
    EXPECT_EQ(grouping->ToFixedString(1234567.5, 1, false), "1.234.567,5");
    // Never grouped in exponent form.
    EXPECT_EQ(grouping->ToScientificString(1234.5678, 2), "1,23e+03");
    NumberConverter::GetGroupingInstance('.', ','); // leave the shared state as the next test expects
    NumberConverter::GetInstance('.', ',');
}

TEST(SharedNumberConverters, ScientificText) {
    const struct {
        double value;
        int precision;
        char decimal;
        const char* text;
    } cases[] = {
        {1234.5678, 2, '.', "1.23e+03"}, {1234.5678, 2, ',', "1,23e+03"}, {0.0, 3, '.', "0.000e+00"},
        {-0.00042, 1, '.', "-4.2e-04"},  {1e100, 2, '.', "1.00e+100"},    {4.76, 16, '.', "4.7599999999999998e+00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberConverter(false, c.decimal, ' ').ToScientificString(c.value, c.precision), c.text);
    }
}

// A negative precision is no precision at all: the formatting library's own
// error reaches the caller instead of a text with some other precision.
TEST(SharedNumberConverters, ANegativePrecisionIsAFormatError) {
    for (const int precision : {-1, -16}) {
        SCOPED_TRACE(precision);
        EXPECT_THROW(NumberConverter(false, ',', '.').ToScientificString(1234.5678, precision), fmt::format_error);
    }
}

// Ion concentrations between units through meq/l. The factors are the
// table's: equivalent weight of calcium 20.04 mg/meq, degrees German 0.357143
// meq/l, French 0.2, English 0.29, American 0.34, "ppm CaCO3" 0.02.
TEST(UnitConverterConvert, ConcentrationUnitPairs) {
    const UnitConverter& table = UnitConverter::Instance();
    const struct {
        const char* ion;
        double value;
        std::string from;
        std::string to;
        double expected;
    } cases[] = {
        {"ca", 3.0, "meq/l", "meq/l", 3.0},
        {"ca", 3.0, "mol/m3", "mol/m3", 3.0}, // outside the table both ways
        {"ca", 1000.0, "ppb", "mg/l", 1.0},
        {"zz", 1000.0, "ppb", "mg/l", 1.0}, // unknown ion: weight 1
        {"na", 1000.0, "ppb", "mg/l", 1.0},
        {"ca", 50.0, "ppm CaCO3", kDegD, 50.0 * 0.02 / 0.357143},
        {"ca", 20.04, "mg/l", "meq/l", 1.0},
        {"ca", 1.0, "meq/l", "g/l", 0.02004},
        {"ca", 1.0, "g/l", "mg/l", 1000.0},
        {"ca", 40.08, "g/m3", "ppm", 40.08},
        {"ca", 10.0, kDegF, "mgCaCO3/l", 100.0},
        {"mg", 1.0, kDegA, kDegE, 0.34 / 0.29},
        {"ca", 1.0, kDegD, "mg/l", 0.357143 * 20.04},
        {"ca", 7.0, "meq/l", "Mg/L", 7.0}, // texts compare exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to + " (" + c.ion + ")");
        EXPECT_NEAR(table.Convert(c.value, c.ion, c.from, c.to), c.expected, 1e-12 * std::fabs(c.expected));
    }
}

// The Part's temperature examples, exact within double rounding.
TEST(TemperatureConversions, FromCelsiusToFahrenheitAndBetweenUnits) {
    const TemperatureConverter converter;
    EXPECT_DOUBLE_EQ(converter.FromCelsius(25.0, 2), 77.0);
    EXPECT_DOUBLE_EQ(converter.FromCelsius(25.0, 0), 298.15);
    EXPECT_DOUBLE_EQ(converter.FromCelsius(25.0, 1), 25.0);
    EXPECT_DOUBLE_EQ(converter.FromCelsius(25.0, 7), 25.0);
    EXPECT_NEAR(converter.ToFahrenheit(373.15, 0), 212.0, 1e-12);
    EXPECT_DOUBLE_EQ(converter.ToFahrenheit(100.0, 1), 212.0);
    EXPECT_DOUBLE_EQ(converter.ToFahrenheit(50.0, 2), 50.0);

    const struct {
        Temperature from;
        int unit;
        double value;
    } cases[] = {
        {{77.0, 2}, 1, 25.0},   {{25.0, 1}, 0, 298.15}, {{298.15, 0}, 2, 77.0},
        {{-40.0, 2}, 1, -40.0}, {{0.0, 0}, 1, -273.15}, {{20.0, 1}, 1, 20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Temperature converted = ConvertTemperature(c.from, c.unit);
        EXPECT_EQ(converted.GetUnit(), c.unit);
        EXPECT_NEAR(converted.GetValue(), c.value, 1e-12);
    }
}

} // namespace
