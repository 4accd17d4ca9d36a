// Feed media: effective temperature and the viscosity curves.
#include <aquashared/feed_medium.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Builds a request with its three temperatures in Celsius. The default limits of -50 to 200 are
// wide on purpose: 0 and -5 degrees lie inside them, so a viscosity of 0 at those temperatures
// comes from the curve itself and not from the range check.
ViscosityCalculator::Request Request(const std::string& key, double celsius, double minimum = -50.0,
                                     double maximum = 200.0) {
    ViscosityCalculator::Request request;
    request.key = key;
    request.minimum = Temperature(minimum, TemperatureUnit::Celsius);
    request.maximum = Temperature(maximum, TemperatureUnit::Celsius);
    request.temperature = Temperature(celsius, TemperatureUnit::Celsius);
    return request;
}

// The limits are given in Celsius while the temperature brings its own unit, so a test can set 50
// degrees Fahrenheit against a range of 15 to 40 Celsius. Neither the viscosity nor its given flag
// is set here, which leaves the medium free to calculate one.
FeedMedium::Data Record(const std::string& key, Temperature temperature, double minimumC, double maximumC) {
    FeedMedium::Data data;
    data.id = 4;
    data.key = key;
    data.name = "Medium";
    data.minimumTemperature = Temperature(minimumC, TemperatureUnit::Celsius);
    data.maximumTemperature = Temperature(maximumC, TemperatureUnit::Celsius);
    data.temperature = temperature;
    data.density = 1.0;
    return data;
}

// Runs a record through a temporary medium and returns a copy of the data it derived, so the
// result outlives the medium. With calculator set to false the medium gets a null calculator, but
// still a converter.
FeedMedium::Data Derived(const FeedMedium::Data& record, bool calculator = true) {
    const FeedMedium medium(record, calculator ? std::make_unique<ViscosityCalculator>() : nullptr,
                            std::make_unique<TemperatureConverter>());
    return medium.GetData();
}

// The fourteen curves at 20 degrees Celsius: the values listed with the
// curves (six decimals), "FM_ETHYL_ACE" as the polynomial in powers of ten
// (-2e-9 T^4 - 2e-7 T^3 + 1e-4 T^2 - 0.009 T + 0.5878 = 0.44588 at 20).
TEST(ViscosityCalculator, FourteenCurvesAtTwentyDegrees) {
    const struct {
        const char* key;
        double cP;
    } curves[] = {
        {"FM_WATER", 0.937572},     {"FM_PHENO", 10.585320},  {"FM_AIR", 0.018},        {"FM_ACETONE", 0.331917},
        {"FM_ETHANO", 1.222624},    {"FM_ET_O_ET", 0.233229}, {"FM_HEPTANE", 0.422947}, {"FM_HEXANE", 0.349669},
        {"FM_METHYL_O", 7.491402},  {"FM_BRINE", 2.448379},   {"FM_METHANO", 0.5891},   {"FM_ETHYL_ACE", 0.445880},
        {"FM_TRIGLYC", 118.688356}, {"FM_ISOPROP", 2.3999},
    };
    // Comparing the counts first makes a curve that is added to the calculator without a row here
    // fail the test. The loop alone would not notice it.
    EXPECT_EQ(ViscosityCalculator::FluidMediums().size(), std::size(curves));
    const ViscosityCalculator calculator;
    for (const auto& c : curves) {
        SCOPED_TRACE(c.key);
        // The listed values are rounded to six decimals, so a correct curve may differ by up to
        // half of the last decimal, 5e-7.
        EXPECT_NEAR(calculator.Calculate(Request(c.key, 20.0)), c.cP, 5e-7);
    }
}

TEST(ViscosityCalculator, EthylAcetateStaysPositiveNearZero) {
    const ViscosityCalculator calculator;
    // 0.5878 - 0.009 + 1e-4 - 2e-7 - 2e-9 at 1 degree; 0.5878 at 0.
    EXPECT_NEAR(calculator.Calculate(Request("FM_ETHYL_ACE", 0.0)), 0.5878, 1e-12);
    // The expected value is the exact decimal sum, not a rounded listing, so the tolerance can be
    // 1e-12: 0.5788 after the linear term, 0.5789 after the square, 0.5788998 after the cube and
    // 0.578899798 after the fourth power.
    EXPECT_NEAR(calculator.Calculate(Request("FM_ETHYL_ACE", 1.0)), 0.578899798, 1e-12);
}

// A viscosity of exactly 0.0 is how the calculator reports that it has none, and callers get no
// exception. The rows cover the range, the key and the domain of the formula. NaN needs its own
// row because it compares false with both limits, so a check for below or above would let it pass.
TEST(ViscosityCalculator, NoViscosityOutsideTheRangeOrTheTable) {
    const ViscosityCalculator calculator;
    const struct {
        const char* name;
        ViscosityCalculator::Request request;
    } cases[] = {
        {"below the range", Request("FM_WATER", 4.9, 5.0, 40.0)},
        {"above the range", Request("FM_WATER", 40.1, 5.0, 40.0)},
        {"minimum above maximum", Request("FM_WATER", 20.0, 30.0, 10.0)},
        {"not in the table", Request("FM_SUGAR", 20.0)},
        {"empty key", Request("", 20.0)},
        {"case counts", Request("fm_water", 20.0)},
        {"not a number", Request("FM_WATER", std::nan(""))},
        // The logarithm and the negative powers have no value at 0 degrees.
        {"log at 0", Request("FM_METHYL_O", 0.0)},
        {"log below 0", Request("FM_METHYL_O", -5.0)},
        {"negative power at 0", Request("FM_BRINE", 0.0)},
        {"negative power below 0", Request("FM_TRIGLYC", -5.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calculator.Calculate(c.request), 0.0);
    }
    // The range ends belong to the range; limits in other units are compared in Celsius.
    ViscosityCalculator::Request fahrenheit = Request("FM_AIR", 20.0);
    // 68 °F and 293.15 K are both 20 °C, so the range shrinks to the single point that is asked
    // for. Comparing raw numbers (20 against 68) or leaving out the range ends would give 0
    // instead of 0.018.
    fahrenheit.minimum = Temperature(68.0, TemperatureUnit::Fahrenheit);
    fahrenheit.maximum = Temperature(293.15, TemperatureUnit::Kelvin);
    EXPECT_EQ(calculator.Calculate(fahrenheit), 0.018);
}

// The unit numbers used below are 0 for kelvin, 1 for Celsius and 2 for Fahrenheit. Clamping fills
// effectiveTemperature and leaves the entered temperature as it is, and the viscosity follows the
// effective one.
TEST(FeedMedium, EffectiveTemperatureIsClampedIntoTheRange) {
    // 120 degrees Celsius with a range 0..100: the water curve at 100.
    const FeedMedium::Data hot = Derived(Record("FM_WATER", Temperature(120.0, 1), 0.0, 100.0));
    EXPECT_EQ(hot.effectiveTemperature, Temperature(100.0, 1));
    EXPECT_EQ(hot.temperature, Temperature(120.0, 1));
    EXPECT_NEAR(hot.viscosity, 0.277524, 5e-7);

    // 50 degrees Fahrenheit (10 C) with a range of 15..40 C: 15 C shown as 59 F.
    const FeedMedium::Data cold = Derived(Record("FM_WATER", Temperature(50.0, 2), 15.0, 40.0));
    EXPECT_EQ(cold.effectiveTemperature.GetUnit(), 2);
    // 15 °C is 15 * 9 / 5 + 32 = 59 °F: the limit is converted into the unit of the record's
    // temperature, not the other way round.
    EXPECT_NEAR(cold.effectiveTemperature.GetValue(), 59.0, 1e-12);
    EXPECT_GT(cold.viscosity, 0.0);

    // Kelvin stays kelvin.
    const FeedMedium::Data kelvin = Derived(Record("FM_AIR", Temperature(300.0, 0), 0.0, 20.0));
    EXPECT_EQ(kelvin.effectiveTemperature.GetUnit(), 0);
    // 300 K is 26.85 °C and so above the maximum of 20 °C, which is 293.15 K.
    EXPECT_NEAR(kelvin.effectiveTemperature.GetValue(), 293.15, 1e-12);

    // Inside the range nothing is clamped.
    const FeedMedium::Data inside = Derived(Record("FM_WATER", Temperature(20.0, 1), 0.0, 100.0));
    EXPECT_EQ(inside.effectiveTemperature, Temperature(20.0, 1));
    EXPECT_NEAR(inside.viscosity, 0.937572, 5e-7);
}

// The two checks exclude each other, and the maximum comes first. 50 is above 30 and becomes 30,
// without then being raised to 40. 25 is not above 30 but below 40 and becomes 40. Applying both
// limits in turn would change one of the two results.
TEST(FeedMedium, MinimumAboveMaximum) {
    // Above the maximum the maximum wins; otherwise the minimum; the viscosity
    // is then 0, since the range holds no temperature.
    const FeedMedium::Data above = Derived(Record("FM_WATER", Temperature(50.0, 1), 40.0, 30.0));
    EXPECT_EQ(above.effectiveTemperature, Temperature(30.0, 1));
    EXPECT_EQ(above.viscosity, 0.0);
    const FeedMedium::Data below = Derived(Record("FM_WATER", Temperature(25.0, 1), 40.0, 30.0));
    EXPECT_EQ(below.effectiveTemperature, Temperature(40.0, 1));
    EXPECT_EQ(below.viscosity, 0.0);
}

// A viscosity marked as given is kept, yet the effective temperature is still derived beside it.
// Without the mark the value survives only if there is no calculator; with one it is overwritten
// by the curve.
TEST(FeedMedium, GivenViscosityAndMissingCalculatorKeepTheRecordValue) {
    FeedMedium::Data record = Record("FM_WATER", Temperature(120.0, 1), 0.0, 100.0);
    record.viscosity = 3.5;
    record.viscosityGiven = true;
    const FeedMedium::Data given = Derived(record);
    EXPECT_EQ(given.viscosity, 3.5);
    EXPECT_EQ(given.effectiveTemperature, Temperature(100.0, 1));

    record.viscosityGiven = false;
    EXPECT_EQ(Derived(record, false).viscosity, 3.5);
    EXPECT_NE(Derived(record, true).viscosity, 3.5);

    // An unknown medium has no viscosity.
    EXPECT_EQ(Derived(Record("", Temperature(20.0, 1), 0.0, 100.0)).viscosity, 0.0);
}

// With a null converter the medium must still clamp across units: 50 °F lies below 15 °C and comes
// out as 59 °F, just as with a converter passed in.
TEST(FeedMedium, WorksWithoutAConverterOfItsOwn) {
    const FeedMedium medium(Record("FM_WATER", Temperature(50.0, 2), 15.0, 40.0),
                            std::make_unique<ViscosityCalculator>(), nullptr);
    EXPECT_NEAR(medium.GetData().effectiveTemperature.GetValue(), 59.0, 1e-12);
    EXPECT_EQ(medium.GetData().id, 4);
    EXPECT_EQ(medium.GetData().name, "Medium");
}

// Both limits start at 0 °C, so a record that is not filled in has the single point 0 as its
// range, and unit 1 is Celsius throughout.
TEST(FeedMedium, DefaultRecord) {
    const FeedMedium::Data data;
    EXPECT_EQ(data.id, 0);
    EXPECT_TRUE(data.key.empty());
    EXPECT_EQ(data.minimumTemperature, Temperature(0.0, 1));
    EXPECT_EQ(data.maximumTemperature, Temperature(0.0, 1));
    EXPECT_EQ(data.temperature, Temperature(0.0, 1));
    EXPECT_EQ(data.effectiveTemperature, Temperature(0.0, 1));
    EXPECT_EQ(data.temperatureUnit, 1);
    EXPECT_EQ(data.previousTemperatureUnit, 1);
    EXPECT_FALSE(data.densityGiven);
    EXPECT_FALSE(data.viscosityGiven);
}

} // namespace
