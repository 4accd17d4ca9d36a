/*
 * Checks how a set of feed waters becomes one blend water, from the entered configuration to the
 * computed result. Small Water records are expanded by Input and Config into a full configuration,
 * a FeedCalculator runs Calculate on it, and the assertions read its FeedResult. Text tags travel
 * in the sodium unit and the water type, so a test can tell which input a result came from. Two
 * tests call MixFeeds again by hand; they run Calculate first, because the mixing works on the
 * feeds already held in the result.
 */
#include <aquaproject/chemistry/feedcalculator.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The defaults describe a water without ions or flow, so a test names just the fields that matter
// to it. Ion values are in meq/l.
struct Water {
    double flow = 0.0;
    double celsius = 20.0;
    double ph = 7.5;
    double na = 0.0, ca = 0.0, cl = 0.0, hco3 = 0.0;
    const char* tag = "";
};

PerLiquidInput Input(const Water& w) {
    PerLiquidInput input;
    Liquid& l = input.liquid;
    l.flowRate = w.flow;
    l.temperature = Temperature(w.celsius, TemperatureUnit::Celsius);
    l.ph = w.ph;
    l.ions.na.value = w.na;
    l.ions.ca.value = w.ca;
    l.ions.cl.value = w.cl;
    l.ions.hco3.value = w.hco3;
    // Carbon dioxide follows hydrogen carbonate at a tenth, 0.3 for 3.0 meq/l, so the carbonate pH
    // has a usable ratio to work with; without CO2 it would run to its upper limit.
    l.ions.co2.value = 0.1 * w.hco3;
    // Has to come after the ion assignments above, since the mg/l record is derived from them.
    l.mglIons = l.ions.ToMgl();
    input.waterType = std::string("type ") + w.tag;
    input.units.na = w.tag;
    return input;
}

FeedConfig Config(const std::vector<Water>& feeds, const Water& blend, bool calculateBlend) {
    FeedConfig config;
    config.calculateBlend = calculateBlend;
    for (const Water& w : feeds) config.feeds.push_back(Input(w));
    config.blendInput = Input(blend);
    return config;
}

// Takes the configuration by value, so a test can change and reuse its own copy between runs. The
// result is copied out too, because the calculator ends with this function.
FeedResult Blend(FeedConfig config) {
    FeedCalculator calculator(std::move(config));
    calculator.Calculate();
    return calculator.GetResult();
}

// Reads back the tags that Input put in the sodium unit, in result order, which shows both the
// unit sets taken over and their sequence.
std::vector<std::string> UnitTags(const FeedResult& r) {
    std::vector<std::string> tags;
    for (const LiquidUnits& u : r.units) tags.push_back(u.na);
    return tags;
}

// Both feeds are charge-balanced at 6 meq/l: A has 2 + 4 against 3 + 3, B has 6 against 5 + 1.
// Flows of 30 and 10 give weights of 0.75 and 0.25.
const Water kFeedA{.flow = 30.0, .celsius = 20.0, .ph = 7.0, .na = 2.0, .ca = 4.0, .cl = 3.0, .hco3 = 3.0, .tag = "A"};
const Water kFeedB{.flow = 10.0, .celsius = 30.0, .ph = 8.0, .na = 6.0, .ca = 0.0, .cl = 5.0, .hco3 = 1.0, .tag = "B"};
// Without ions this counts as no entered blend. Its 10 °C lies outside the 20 to 30 °C of the
// feeds, so a temperature taken from here cannot be mistaken for a mixed one.
const Water kNoBlend{.flow = 0.0, .celsius = 10.0, .ph = 0.0, .tag = "blend"};

// A single feed is not mixed, even when a calculated blend is asked for: Calculate resets that
// flag in the calculator's configuration. The two fractions are the blend's and the feed's, while
// the units hold one entry.
TEST(ChemistryFeedCalculator, OneFeedIsTheBlend) {
    FeedConfig config = Config({kFeedA}, kFeedA, true);
    FeedCalculator calculator(config);
    calculator.Calculate();
    const FeedResult& r = calculator.GetResult();

    EXPECT_FALSE(r.blendCalculated);
    EXPECT_FALSE(calculator.GetConfig().calculateBlend);
    EXPECT_EQ(r.flowFractions, (std::vector<double>{100.0, 100.0}));
    EXPECT_EQ(UnitTags(r), (std::vector<std::string>{"A"}));
    EXPECT_EQ(r.waterType, "type A");
    ASSERT_EQ(r.feeds.size(), 1u);
    EXPECT_EQ(r.blend.flowRate, 30.0);
    EXPECT_EQ(r.blend.ph, 7.0);
    EXPECT_EQ(r.blend.ions.na.value, 2.0);
    EXPECT_EQ(r.blend.temperature, Temperature(20.0, 1));
    EXPECT_NEAR(r.blend.tds, r.feeds[0].tds, 1e-9);
    EXPECT_NEAR(r.blend.gh, 4.0, 1e-12);
}

// The entered flow of 10 and pH of 8.0 come out as 0, while ions and water type are taken from the
// blend input. The fraction list still carries the blend's own 100.
TEST(ChemistryFeedCalculator, NoFeedGivesTheBlendInputWithoutFlow) {
    Water blend = kFeedB;
    blend.tag = "blend";
    const FeedResult r = Blend(Config({}, blend, true));
    EXPECT_FALSE(r.blendCalculated);
    EXPECT_EQ(r.flowFractions, std::vector<double>{100.0});
    EXPECT_TRUE(r.units.empty());
    EXPECT_TRUE(r.feeds.empty());
    EXPECT_EQ(r.blend.flowRate, 0.0);
    EXPECT_EQ(r.blend.ph, 0.0);
    EXPECT_EQ(r.blend.ions.na.value, 6.0);
    EXPECT_EQ(r.waterType, "type blend");
}

TEST(ChemistryFeedCalculator, TwoFeedsMixByTheirFlows) {
    const FeedResult r = Blend(Config({kFeedA, kFeedB}, kNoBlend, true));
    EXPECT_TRUE(r.blendCalculated);
    // Index 0 belongs to the blend and the feeds follow in input order, so feed i sits at i + 1.
    // The shares are 30 / 40 and 10 / 40 in percent.
    EXPECT_EQ(r.flowFractions, (std::vector<double>{100.0, 75.0, 25.0}));
    EXPECT_EQ(UnitTags(r), (std::vector<std::string>{"blend", "A", "B"}));
    EXPECT_EQ(r.waterType, "type blend");
    EXPECT_EQ(r.blend.flowRate, 40.0);
    EXPECT_NEAR(r.blend.ions.na.value, 0.75 * 2.0 + 0.25 * 6.0, 1e-12);
    EXPECT_NEAR(r.blend.ions.ca.value, 3.0, 1e-12);
    EXPECT_NEAR(r.blend.ions.cl.value, 3.5, 1e-12);
    EXPECT_NEAR(r.blend.ions.hco3.value, 2.5, 1e-12);
    EXPECT_NEAR(r.blend.mglIons.na.value, 3.0 * 22.99, 1e-9);
    EXPECT_NEAR(r.blend.gh, 3.0, 1e-12);
    EXPECT_NEAR(r.blend.tds, r.blend.ions.GetTds(), 1e-9);
    // The mixture is also the blend's entered analysis.
    EXPECT_NEAR(r.blend.origIons.na.value, 3.0, 1e-12);
}

TEST(ChemistryFeedCalculator, FeedsWithoutFlowMixAsTheirMean) {
    Water a = kFeedA;
    Water b = kFeedB;
    a.flow = 0.0;
    b.flow = 0.0;
    b.celsius = 20.0;
    FeedCalculator calculator(Config({a, b}, kNoBlend, true));
    calculator.Calculate();
    FeedResult& r = calculator.GetResult();
    // A total flow of zero leaves nothing to divide by, so the feeds get equal shares: sodium
    // becomes (2 + 6) / 2 = 4 meq/l.
    EXPECT_EQ(r.flowFractions, (std::vector<double>{100.0, 50.0, 50.0}));
    EXPECT_NEAR(r.blend.ions.na.value, 4.0, 1e-12);
    EXPECT_NEAR(r.blend.ions.cl.value, 4.0, 1e-12);

    // The mixing itself: two 20 °C feeds give 20 °C, not 40 °C.
    r.blend = Liquid();
    // Calculate puts the blend input's 10 °C on the finished blend, so the mixed temperature is
    // checked after a direct call. Resetting r.blend works because r refers to the calculator's
    // own result.
    calculator.MixFeeds();
    EXPECT_EQ(r.blend.temperature.GetUnit(), TemperatureUnit::Celsius);
    EXPECT_NEAR(r.blend.temperature.GetValue(), 20.0, 1e-12);
    EXPECT_NEAR(r.blend.toc, 0.0, 1e-12);

    // Entered blend kept: the pH of the mixture is the mean pH.
    Water blend = kFeedA;
    blend.tag = "blend";
    const FeedResult kept = Blend(Config({a, b}, blend, false));
    EXPECT_FALSE(kept.blendCalculated);
    // The entered pH of 7.0 does not survive: (7.0 + 8.0) / 2 comes from the feeds although the
    // blend is not calculated.
    EXPECT_NEAR(kept.blend.ph, 7.5, 1e-12);
}

TEST(ChemistryFeedCalculator, MixingWeighsTemperatureInCelsius) {
    Water a = kFeedA;
    Water b = kFeedB;
    FeedCalculator calculator(Config({a, b}, kNoBlend, true));
    calculator.Calculate();
    FeedResult& r = calculator.GetResult();
    // Changing the feeds inside the result is enough for the next mixing to see them. Weighing the
    // raw number 86 would give 0.75 * 20 + 0.25 * 86 = 36.5 instead of 22.5.
    r.feeds[1].temperature = Temperature(86.0, TemperatureUnit::Fahrenheit); // 30 °C
    r.feeds[0].toc = 4.0;
    r.blend = Liquid();
    calculator.MixFeeds();
    EXPECT_NEAR(r.blend.temperature.GetValue(), 0.75 * 20.0 + 0.25 * 30.0, 1e-12);
    EXPECT_NEAR(r.blend.toc, 3.0, 1e-12);
    // A calculated blend gets its pH from the mixed ions at the mixed temperature; the weighted
    // mean of 7.0 and 8.0 would be 7.25.
    EXPECT_NEAR(r.blend.ph, r.blend.ions.CalculatePh(r.blend.temperature.GetKelvin()), 1e-12);
}

// A blend is calculated when it is asked for or when the blend input has no ions. Entered ions are
// kept as long as the flag is off.
TEST(ChemistryFeedCalculator, BlendDecision) {
    Water entered = kFeedA;
    entered.tag = "blend";
    EXPECT_TRUE(Blend(Config({kFeedA, kFeedB}, kNoBlend, false)).blendCalculated); // nothing entered
    EXPECT_FALSE(Blend(Config({kFeedA, kFeedB}, entered, false)).blendCalculated); // entered and wanted
    EXPECT_TRUE(Blend(Config({kFeedA, kFeedB}, entered, true)).blendCalculated);   // asked for

    // One anion is enough to count as entered, so the decision must not look at cations alone.
    Water anionsOnly = kNoBlend;
    anionsOnly.cl = 1.0;
    EXPECT_FALSE(Blend(Config({kFeedA, kFeedB}, anionsOnly, false)).blendCalculated);
}

TEST(ChemistryFeedCalculator, CalculatedBlendTakesTheBlendInputsTemperature) {
    // The carbonate pH comes from the mixing, at the flow-weighted 22.5 °C.
    const double mixedKelvin = 0.75 * 20.0 + 0.25 * 30.0 + 273.15;
    const FeedResult r = Blend(Config({kFeedA, kFeedB}, kNoBlend, true));
    // The pH is fixed during mixing, and the finished blend then carries the input's 10 °C.
    // Recomputing the pH from the final blend would use the wrong temperature.
    EXPECT_EQ(r.blend.temperature, Temperature(10.0, 1));
    EXPECT_NEAR(r.blend.ph, r.blend.ions.CalculatePh(mixedKelvin), 1e-12);

    // Free acid in the mixture sets the pH unless the blend suppresses it.
    Water acid = kFeedB;
    FeedConfig config = Config({kFeedA, acid}, kNoBlend, true);
    // Free acid is diluted by the mixing like an ordinary ion: 0.25 * 0.4 = 0.1 meq/l is 1e-4
    // mol/l, hence pH 4.
    config.feeds[1].liquid.ions.hPlus.value = 0.4; // 0.1 meq/l in the blend
    const FeedResult withAcid = Blend(config);
    EXPECT_NEAR(withAcid.blend.ph, 4.0, 1e-9);

    config.blendInput.config.suppressPhFromFreeAcidOrBase = true;
    const FeedResult suppressed = Blend(config);
    EXPECT_NEAR(suppressed.blend.ph, suppressed.blend.ions.CalculatePh(mixedKelvin), 1e-12);
}

TEST(ChemistryFeedCalculator, FeedsNeedingAFlowGetTheInitialFlow) {
    FeedConfig config = Config({kFeedA, kFeedB}, kNoBlend, true);
    config.flowRateInit = 10.0;
    // The flag decides, not the value: 999 is overwritten with 10. This must happen before the
    // shares are formed, or the second feed would get about 1 % instead of 50 %.
    config.feeds[0].liquid.flowRate = 999.0;
    config.feeds[0].flowNeedsInit = true;
    const FeedResult r = Blend(config);
    EXPECT_EQ(r.feeds[0].flowRate, 10.0);
    EXPECT_EQ(r.blend.flowRate, 20.0);
    EXPECT_EQ(r.flowFractions, (std::vector<double>{100.0, 50.0, 50.0}));
}

TEST(ChemistryFeedCalculator, FeedsAreCompletedAndRecalculated) {
    Water shortWater = kNoBlend;
    shortWater.flow = 10.0;
    shortWater.ph = 7.0;
    shortWater.celsius = 25.0;
    FeedConfig config = Config({kFeedA, shortWater}, kNoBlend, true);
    // The short analysis must become sodium and chloride before the mixing, or this feed would
    // only dilute the blend.
    config.feeds[1].liquid.analysisType = AnalysisType::SHORT_TDS;
    config.feeds[1].liquid.tdsShort = 500.0;
    config.feeds[0].config.balanceAutomatically = true;
    config.feeds[0].config.calculateCo2 = true;
    // Anions are then 3.5 + 3.0 = 6.5 against cations of 2 + 4 = 6, so balancing adds 0.5 as
    // sodium make-up and the cation total reaches 6.5.
    config.feeds[0].liquid.ions.cl.value = 3.5; // anion excess 0.5 meq/l

    const FeedResult r = Blend(config);
    const Liquid& a = r.feeds[0];
    EXPECT_TRUE(a.calculationConfig.balanceAutomatically);
    EXPECT_NEAR(a.ions.naPlus.value, 0.5, 1e-12);
    EXPECT_NEAR(a.gsc, 6.5, 1e-12);
    EXPECT_GT(a.cond, 0.0);
    EXPECT_GT(a.osmoticPressure, 0.0);
    EXPECT_NEAR(a.tds, a.ions.GetTds(), 1e-9);
    EXPECT_NEAR(a.khGsc, 3.0 / 6.5 * 100.0, 1e-9);
    // Free CO2 from hydrogen carbonate and pH.
    EXPECT_GT(a.ions.co2.value, 0.0);
    EXPECT_NEAR(a.mglIons.co2.value, a.ions.co2.value * 44.01, 1e-12);

    const Liquid& b = r.feeds[1];
    EXPECT_NEAR(b.mglIons.na.value, 196.7, 0.05);
    EXPECT_NEAR(b.mglIons.cl.value, 303.3, 0.05);
    EXPECT_NEAR(b.tds, 500.0, 0.01);
    EXPECT_EQ(b.ions.naPlus.value, 0.0);
    // The blend mixes the completed water.
    EXPECT_NEAR(r.blend.ions.na.value, 0.75 * 2.0 + 0.25 * 196.7 / 22.99, 1e-3);
}

TEST(ChemistryFeedCalculator, BalancedBlendCarriesTheMakeUpAsSodiumAndChloride) {
    Water entered = kNoBlend;
    entered.na = 1.0;
    entered.cl = 1.3;
    entered.tag = "blend";
    FeedConfig config = Config({kFeedA, kFeedB}, entered, false);
    config.blendInput.config.balanceAutomatically = true;
    const FeedResult r = Blend(config);

    ASSERT_FALSE(r.blendCalculated);
    EXPECT_NEAR(r.blend.ions.naPlus.value, 0.3, 1e-12);
    EXPECT_NEAR(r.blend.gsc, 1.3, 1e-12);
    // The blend keeps the make-up in its own entry; balancedBlend folds it into the ion, 1.0 +
    // 0.3, and empties that entry so it cannot count twice.
    EXPECT_NEAR(r.balancedBlend.ions.na.value, 1.3, 1e-12);
    EXPECT_EQ(r.balancedBlend.ions.naPlus.value, 0.0);
    EXPECT_NEAR(r.balancedBlend.ions.cl.value, 1.3, 1e-12);
    // The make-up is counted once: same TDS, now also conducting.
    EXPECT_NEAR(r.balancedBlend.tds, r.blend.tds, 1e-9);
    EXPECT_NEAR(r.balancedBlend.mglIons.na.value, 1.3 * 22.99, 1e-9);
    EXPECT_GT(r.balancedBlend.cond, r.blend.cond);
    EXPECT_GT(r.balancedBlend.ionicStrength, r.blend.ionicStrength);
    EXPECT_EQ(r.balancedBlend.gsc, r.blend.gsc);

    Water cationExcess = entered;
    cationExcess.na = 1.5;
    cationExcess.cl = 1.0;
    config = Config({kFeedA, kFeedB}, cationExcess, false);
    config.blendInput.config.balanceAutomatically = true;
    const FeedResult c = Blend(config);
    EXPECT_NEAR(c.balancedBlend.ions.cl.value, 1.5, 1e-12);
    EXPECT_EQ(c.balancedBlend.ions.clPlus.value, 0.0);
    EXPECT_NEAR(c.blend.ions.clPlus.value, 0.5, 1e-12);
}

// A single feed passes its own values on, overriding the 9.0 entered for the blend. With two feeds
// the blend input's 9.0 stands.
TEST(ChemistryFeedCalculator, CopiesWaterQualityWhenAsked) {
    FeedConfig config = Config({kFeedA}, kFeedA, false);
    config.copyWaterQuality = true;
    config.feeds[0].liquid.tss = 1.0;
    config.feeds[0].liquid.turbidity = 2.0;
    config.feeds[0].liquid.toc = 3.0;
    config.blendInput.liquid.tss = 9.0;
    FeedResult r = Blend(config);
    EXPECT_EQ(r.blend.tss, 1.0);
    EXPECT_EQ(r.blend.turbidity, 2.0);
    EXPECT_EQ(r.blend.toc, 3.0);

    config = Config({kFeedA, kFeedB}, kNoBlend, true);
    config.copyWaterQuality = true;
    config.blendInput.liquid.tss = 9.0;
    config.feeds[0].liquid.tss = 1.0;
    r = Blend(config);
    EXPECT_EQ(r.blend.tss, 9.0);
}

// Each feed's own flag decides. The first feed spreads its sodium unit to sulfate, in the stored
// configuration as well as in the result; the second has no flag, so its sulfate keeps the
// default.
TEST(ChemistryFeedCalculator, UniformInputUnitRewritesTheEnteredUnits) {
    FeedConfig config = Config({kFeedA, kFeedB}, kNoBlend, true);
    config.feeds[0].config.uniformInputUnit = true;
    config.feeds[0].liquid.origIons.na.unit = "mg/l";
    config.feeds[1].liquid.origIons.na.unit = "ppm";
    FeedCalculator calculator(config);
    calculator.Calculate();
    EXPECT_EQ(calculator.GetConfig().feeds[0].liquid.origIons.so4.unit, "mg/l");
    EXPECT_EQ(calculator.GetConfig().feeds[1].liquid.origIons.so4.unit, "meq/l");
    EXPECT_EQ(calculator.GetResult().feeds[0].origIons.so4.unit, "mg/l");
}

TEST(ChemistryFeedCalculator, MixedUnitsPassTheErrorThrough) {
    FeedConfig config = Config({kFeedA, kFeedB}, kNoBlend, true);
    // Magnesium is zero in both feeds, yet its unit text is still compared, so a wrong unit stops
    // the calculation even where there is nothing to add.
    config.feeds[1].liquid.ions.mg.unit = "mg/l";
    FeedCalculator calculator(config);
    try {
        calculator.Calculate();
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot add ions with different units: meq/l vs mg/l");
    }
}

} // namespace
