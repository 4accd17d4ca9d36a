/*
 * Pins down the layout of the temperature types and their conversions between the unit codes 0
 * (kelvin), 1 (Celsius) and 2 (Fahrenheit), including what happens with other codes. The layout
 * checks fail the build, not a test run. One case table drives both the getters of Temperature and
 * the methods of TemperatureConverter, so the two have to agree. The remaining tests cover the
 * inverse conversion, bit-exact rounding, the label ConvertTemperature puts on its result, and
 * value semantics.
 */
#include <aquashared/temperature.h>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Shared layout: every library compiles these types itself and passes them
// to the others by value.
static_assert(std::is_standard_layout_v<Temperature>);
// An 8-byte double and a 4-byte int take 12 bytes, which 8-byte alignment rounds up to 16. A
// change of size would break callers compiled against the old layout.
static_assert(sizeof(Temperature) == 16);
// A virtual method would add a hidden pointer to each object and change what is passed by value.
static_assert(!std::is_polymorphic_v<Temperature>);
static_assert(std::is_polymorphic_v<TemperatureConverter>);
// Needed so that deleting a derived converter through a base pointer is well defined.
static_assert(std::has_virtual_destructor_v<TemperatureConverter>);

// One input, value and unit code, with the result expected in each scale. For 68 with code 2: (68
// - 32) * 5 / 9 = 20 Celsius, and 20 + 273.15 = 293.15 kelvin.
struct TemperatureCase {
    const char* name;
    double value;
    int unit;
    double kelvin;
    double celsius;
    double fahrenheit;
};

// The same physical temperatures in each unit, plus codes outside 0..2:
// an unknown code reads as Celsius for ToCelsius and passes through
// ToKelvin and ToFahrenheit unchanged.
const TemperatureCase kCases[] = {
    {"20 C", 20.0, 1, 293.15, 20.0, 68.0},       {"68 F", 68.0, 2, 293.15, 20.0, 68.0},
    {"293.15 K", 293.15, 0, 293.15, 20.0, 68.0}, {"-40 C", -40.0, 1, 233.15, -40.0, -40.0},
    {"-40 F", -40.0, 2, 233.15, -40.0, -40.0},   {"373.15 K", 373.15, 0, 373.15, 100.0, 212.0},
    {"212 F", 212.0, 2, 373.15, 100.0, 212.0},   {"0 K", 0.0, 0, 0.0, -273.15, -459.67},
    {"300 K", 300.0, 0, 300.0, 26.85, 80.33},    {"code 7", 300.0, 7, 300.0, 300.0, 300.0},
    {"code -1", 12.5, -1, 12.5, 12.5, 12.5},
};

TEST(ChemistryTemperature, ConvertsEachUnitToKelvinCelsiusAndFahrenheit) {
    const TemperatureConverter converter;
    for (const TemperatureCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Temperature t(c.value, c.unit);
        EXPECT_EQ(t.GetValue(), c.value);
        EXPECT_EQ(t.GetUnit(), c.unit);
        // A tolerance is needed because decimals such as 273.15 have no exact binary form.
        EXPECT_NEAR(t.GetKelvin(), c.kelvin, 1e-9);
        EXPECT_NEAR(t.GetCelsius(), c.celsius, 1e-9);
        EXPECT_NEAR(converter.ToKelvin(c.value, c.unit), c.kelvin, 1e-9);
        EXPECT_NEAR(converter.ToCelsius(c.value, c.unit), c.celsius, 1e-9);
        EXPECT_NEAR(converter.ToFahrenheit(c.value, c.unit), c.fahrenheit, 1e-9);
    }
}

TEST(ChemistryTemperature, FromCelsiusIsTheInverseOfToCelsius) {
    const TemperatureConverter converter;
    EXPECT_DOUBLE_EQ(converter.FromCelsius(25.0, 2), 77.0);
    EXPECT_DOUBLE_EQ(converter.FromCelsius(25.0, 0), 298.15);
    EXPECT_DOUBLE_EQ(converter.FromCelsius(25.0, 1), 25.0);
    // An unknown code returns the Celsius value unchanged, which mirrors ToCelsius.
    EXPECT_DOUBLE_EQ(converter.FromCelsius(25.0, 9), 25.0);
    for (int unit = 0; unit <= 2; ++unit) {
        for (double value : {-50.0, 0.0, 4.0, 36.6, 1000.0}) {
            SCOPED_TRACE(testing::Message() << "unit " << unit << " value " << value);
            EXPECT_NEAR(converter.FromCelsius(converter.ToCelsius(value, unit), unit), value, 1e-9);
        }
    }
}

TEST(ChemistryTemperature, FahrenheitArithmeticMultipliesBeforeDividing) {
    // (x - 32) * 5 / 9 and x * 9 / 5 + 32 in that order: every library must
    // round identically, so results compare bit for bit.
    const TemperatureConverter converter;
    for (double x : {0.1, 33.3, 98.6, 451.0}) {
        SCOPED_TRACE(x);
        // Compared exactly, without a tolerance: a rewrite such as multiplying by a precomputed 5
        // / 9 is equal on paper but can differ in the last bit.
        EXPECT_EQ(converter.ToCelsius(x, 2), (x - 32.0) * 5.0 / 9.0);
        EXPECT_EQ(converter.ToKelvin(x, 2), (x - 32.0) * 5.0 / 9.0 + 273.15);
        EXPECT_EQ(converter.FromCelsius(x, 2), x * 9.0 / 5.0 + 32.0);
    }
}

TEST(ChemistryTemperature, ConvertTemperatureLabelsTheResultWithTheWantedCode) {
    const Temperature fromF = ConvertTemperature(Temperature(77.0, 2), 1);
    EXPECT_DOUBLE_EQ(fromF.GetValue(), 25.0);
    EXPECT_EQ(fromF.GetUnit(), 1);

    const Temperature toK = ConvertTemperature(Temperature(25.0, 1), 0);
    EXPECT_DOUBLE_EQ(toK.GetValue(), 298.15);
    EXPECT_EQ(toK.GetUnit(), 0);

    const Temperature toF = ConvertTemperature(Temperature(373.15, 0), 2);
    // Kelvin to Fahrenheit rounds in several steps, 373.15 - 273.15 and then * 9 / 5 + 32, hence
    // the tolerance.
    EXPECT_NEAR(toF.GetValue(), 212.0, 1e-9);
    EXPECT_EQ(toF.GetUnit(), 2);

    // Unknown wanted code: the value in degrees Celsius, labelled as asked.
    const Temperature other = ConvertTemperature(Temperature(300.0, 0), 5);
    EXPECT_NEAR(other.GetValue(), 26.85, 1e-9);
    EXPECT_EQ(other.GetUnit(), 5);
}

// Code 42 is stored without a range check, and changing t afterwards must not reach the copy.
TEST(ChemistryTemperature, StoresAnyCodeAndCopiesAsAValue) {
    Temperature t(10.0, 42);
    const Temperature copy = t;
    t.SetValue(11.0);
    t.SetUnit(0);
    EXPECT_EQ(copy, Temperature(10.0, 42));
    EXPECT_EQ(t, Temperature(11.0, 0));
}

} // namespace
