/*
 * Pins the numbers of the water chemistry, from adding two ion concentrations up to completing a
 * short analysis. Ion records hold meq/l and give sums, pH and ionic strength as return values;
 * Liquid stores such results in its own fields when its Calculate, Balance and Convert methods
 * run. Tests therefore set ions, temperature and pH first, call the steps, and then read the
 * fields. Many expected values are worked out again from equivalent weights and conductances. The
 * make-up entries naPlus and clPlus appear in several cases, because some quantities count them
 * and others must not.
 */
#include <aquashared/liquid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Sodium and chloride carry one charge each, so their molar masses are also the factors from meq/l
// to mg/l.
constexpr double kWNa = 22.99;
constexpr double kWCl = 35.45;

// Equal amounts on both sides keep this water charge-balanced.
Liquid SodiumChloride(double meql, double celsius = 25.0) {
    Liquid l;
    l.ions.na.value = meql;
    l.ions.cl.value = meql;
    l.temperature = Temperature(celsius, TemperatureUnit::Celsius);
    return l;
}

TEST(ChemistryIonConcentration, AddsOnlyEqualUnitTexts) {
    IonConcentration a(1.5, "meq/l");
    a += IonConcentration(2.0, "meq/l");
    EXPECT_EQ(a.value, 3.5);
    EXPECT_EQ((a + IonConcentration(0.5, "meq/l")).value, 4.0);
    EXPECT_EQ(a.value, 3.5);

    try {
        a += IonConcentration(1.0, "mg/l");
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot add ions with different units: meq/l vs mg/l");
    }
    EXPECT_EQ(a.value, 3.5);
    EXPECT_THROW(a + IonConcentration(1.0, "meq/L"), std::invalid_argument);
    EXPECT_THROW(a + IonConcentration(1.0, ""), std::invalid_argument);
}

// An empty record must give numbers and not NaN, although the shares have totals of zero to divide
// by; comparing with 0.0 would fail on NaN. The two pH functions differ here: no free acid or base
// means 7, while no carbonate means the lower limit of 2.
TEST(ChemistryIons, AllZeroRecordGivesNeutralResults) {
    Liquid l;
    EXPECT_EQ(l.ions.GetCationSum(), 0.0);
    EXPECT_EQ(l.ions.GetAnionSum(), 0.0);
    EXPECT_EQ(l.ions.GetTds(), 0.0);
    EXPECT_EQ(l.ions.GetIonicStrength(), 0.0);
    EXPECT_EQ(l.ions.GetConductivity(25.0, 0.0), 0.0);
    EXPECT_EQ(l.ions.GetOsmoticPressure(25.0), 0.0);
    EXPECT_EQ(l.ions.GetPhFromFreeAcidOrBase(), 7.0);
    EXPECT_EQ(l.ions.CalculatePh(298.15), 2.0);
    l.CalculateSummary();
    l.CalculateSummaryShares();
    for (double v : {l.gh, l.a1, l.a2, l.gsc, l.gsa, l.gs, l.a1A3, l.monoGsc, l.naGsc, l.khGsc, l.caGsc, l.khGh, l.mgGh,
                     l.so4A1, l.so4Gsa, l.sio2A2, l.a2A1a2, l.alk})
        EXPECT_EQ(v, 0.0);
}

TEST(ChemistryIons, SumsUseTheirGroupsAndCheckUnits) {
    Ions ions;
    ions.na.value = 1.0;
    ions.x2.value = 0.5;
    ions.hPlus.value = 7.0;  // not a cation of the sum
    ions.naPlus.value = 9.0; // nor the make-up
    ions.cl.value = 2.0;
    ions.y2.value = 0.25;
    ions.sio2.value = 4.0; // weak acids without charge: not in the anion sum
    ions.b.value = 4.0;
    ions.co2.value = 3.0;
    // Sodium and x2 give 1.0 + 0.5, chloride and y2 give 2.0 + 0.25. If the free acid or the
    // make-up slipped into the cations, balancing would work from a wrong difference.
    EXPECT_DOUBLE_EQ(ions.GetCationSum(), 1.5);
    EXPECT_DOUBLE_EQ(ions.GetAnionSum(), 2.25);

    ions.co3.value = 1.0;
    ions.hco3.value = 2.0;
    // Inorganic carbon counts molecules, not charges, so divalent carbonate enters at half its
    // meq/l and the total is 5.5 mmol/l.
    EXPECT_DOUBLE_EQ(ions.GetTotalInorganicCarbon(), 0.5 + 2.0 + 3.0);

    // Aluminium is zero, but its unit is checked all the same. The anion sum still works, as it
    // does not touch the cation entries.
    ions.al.unit = "mg/l";
    EXPECT_THROW(ions.GetCationSum(), std::invalid_argument);
    EXPECT_NO_THROW(ions.GetAnionSum());
}

TEST(ChemistryIons, PhFromFreeAcidOrBaseIsLimited) {
    struct Case {
        double h, oh, ph;
    };
    // Dividing meq/l by 1000 gives mol/l: h = 1 is pH 3, and oh = 0.1 is 14 - 4 = 10. Results are
    // held between 2 and 11, so 1000 of acid gives 2 rather than 0. If both are present the acid
    // decides: 0.01 of it beside 5 of base is pH 5.
    const Case cases[] = {{1.0, 0.0, 3.0},  {0.0, 1.0, 11.0},   {1000.0, 0.0, 2.0}, {0.01, 5.0, 5.0},
                          {0.0, 0.1, 10.0}, {0.0, 100.0, 11.0}, {0.0, 0.0, 7.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << " oh " << c.oh);
        Ions ions;
        ions.hPlus.value = c.h;
        ions.ohMinus.value = c.oh;
        EXPECT_NEAR(ions.GetPhFromFreeAcidOrBase(), c.ph, 1e-12);
    }
}

// Carbonate equilibrium written out independently, with the pK2 temperature
// coefficient as a parameter.
double CarbonatePh(double hco3, double co3, double co2, double t, double ionicStrength, double pk2Coefficient) {
    // Here t is in kelvin and hco3 and co3 are in meq/l. The ionic strength lowers both pK values
    // through s / d, with a factor of 0.5 for the first dissociation and 2.0 for the second.
    const double s = std::sqrt(ionicStrength);
    const double d = 1.0 + 1.4 * s;
    const double pk1 =
        1684915.0 / (t * t) + 0.06091964 * t + 356.3094 - 21834.37 / t - 126.8339 * std::log10(t) - 0.5 * s / d;
    const double pk2 =
        pk2Coefficient * t + 107.8871 - 5151.79 / t - 38.92561 * std::log10(t) + 563713.9 / (t * t) - 2.0 * s / d;
    const double k1 = std::pow(10.0, -pk1);
    const double k2 = std::pow(10.0, -pk2);
    const double sum = 0.5 * co3 + hco3;
    // Writing hydrogen carbonate as k1 * co2 / h and carbonate as k1 * k2 * co2 / h² and adding
    // them up to sum gives h² - a * h - k1 * k2 * co2 / sum = 0. The return line takes the
    // positive root. Concentrations enter as the ratio co2 / sum, so they need no scaling to
    // mol/l.
    const double a = k1 * co2 / sum;
    return -std::log10(a / 2.0 + std::sqrt(a * a / 4.0 + k1 * k2 * co2 / sum));
}

TEST(ChemistryIons, CarbonatePh) {
    Ions ions;
    ions.hco3.value = 5.0;
    ions.co2.value = 0.5;
    // Half of 0.005 mol/l of a single-charged ion; CO2 has no charge and adds nothing.
    EXPECT_NEAR(ions.GetIonicStrength(), 0.0025, 1e-15);
    // The first pK is about 6.35 at 25 °C, less 0.02 for the ionic strength, and the ratio 5.0 /
    // 0.5 adds log10(10) = 1.
    EXPECT_NEAR(ions.CalculatePh(298.15), 7.33, 0.01);

    ions.hco3.value = 0.0;
    EXPECT_EQ(ions.CalculatePh(298.15), 2.0);
    // The carbon total becomes 0.5 * -1 = -0.5, which has no valid logarithm, so it is answered
    // like an empty record.
    ions.co3.value = -1.0;
    EXPECT_EQ(ions.CalculatePh(298.15), 2.0);

    ions.co3.value = 0.0;
    ions.hco3.value = 1.0;
    // The ratio of 1e8 would put the pH near 6.35 - 8, below zero, so the lower limit applies.
    ions.co2.value = 1e8;
    EXPECT_EQ(ions.CalculatePh(298.15), 2.0); // strongly acid: limited
    // Without CO2 the hydrogen ion concentration works out as zero and its negative logarithm has
    // no bound; the upper limit catches this.
    ions.co2.value = 0.0;
    EXPECT_EQ(ions.CalculatePh(298.15), 11.0); // no CO2 at all: limited
}

TEST(ChemistryIons, CarbonatePhKeepsTheStoredPk2Coefficient) {
    // Little CO2 beside much hydrogen carbonate: the pH then depends on K2.
    Ions ions;
    ions.hco3.value = 10.0;
    ions.co3.value = 0.4;
    ions.co2.value = 1e-4;
    const double strength = ions.GetIonicStrength();
    const double t = 288.15;
    // The coefficients differ by 5.641e-6, which at 288.15 K shifts the second pK by about 0.0016.
    const double stored = CarbonatePh(10.0, 0.4, 1e-4, t, strength, 0.032522849);
    const double published = CarbonatePh(10.0, 0.4, 1e-4, t, strength, 0.03252849);
    // Guards the test itself: if the two pH values nearly agreed, the comparison below could not
    // tell which coefficient is in use.
    ASSERT_GT(std::fabs(stored - published), 1e-4);
    EXPECT_NEAR(ions.CalculatePh(t), stored, 1e-9);
}

TEST(ChemistryIons, ConversionsOfARecord) {
    Ions ions;
    ions.na.value = 2.0;
    ions.x1.value = 1.0;
    ions.naPlus.value = 0.5;
    ions.clPlus.value = 0.25;
    ions.etaPlus.value = 3.0;
    ions.ca.value = 1.0;

    // The factors are equivalent weights: calcium uses 20.04, half its molar mass, and x1 is
    // weighed as sodium. Make-up entries are converted like their ions, 0.5 to 11.495 for sodium,
    // but etaPlus has no weight and becomes 0.
    const Ions mgl = ions.ToMgl();
    EXPECT_DOUBLE_EQ(mgl.na.value, 2.0 * kWNa);
    EXPECT_DOUBLE_EQ(mgl.x1.value, kWNa);
    EXPECT_DOUBLE_EQ(mgl.naPlus.value, 0.5 * kWNa);
    EXPECT_DOUBLE_EQ(mgl.clPlus.value, 0.25 * kWCl);
    EXPECT_DOUBLE_EQ(mgl.ca.value, 20.04);
    EXPECT_EQ(mgl.etaPlus.value, 0.0);
    // mg/l values under the default record's unit text in every entry, so
    // the record still adds to a default-constructed one.
    for (const Ions::Entry& e : Ions::Entries()) EXPECT_EQ((mgl.*e.member).unit, "meq/l") << e.key;
    Ions sum;
    EXPECT_NO_THROW(sum += mgl);
    EXPECT_DOUBLE_EQ(sum.na.value, 2.0 * kWNa);

    // Here the roles swap: etaPlus conducts and the make-up entries do not, so conductivity built
    // on these terms ignores the make-up.
    const Ions terms = ions.ToConductanceTerms();
    EXPECT_DOUBLE_EQ(terms.na.value, 2.0 * 50.1);
    EXPECT_DOUBLE_EQ(terms.etaPlus.value, 3.0 * 42.2);
    EXPECT_EQ(terms.naPlus.value, 0.0);
    EXPECT_EQ(terms.clPlus.value, 0.0);

    // Clearing zeroes the make-up along with the ions but leaves etaPlus and the unit texts, so a
    // cleared record can still be added to others.
    ions.Clear();
    EXPECT_EQ(ions.na.value, 0.0);
    EXPECT_EQ(ions.naPlus.value, 0.0);
    EXPECT_EQ(ions.etaPlus.value, 3.0);
    EXPECT_EQ(ions.na.unit, "meq/l");
}

TEST(ChemistryIons, UniformUnitReachesTheMainIonsOnly) {
    Ions ions;
    ions.na.unit = "mg/l";
    // Sodium is the source of the unit. The entries in the second list keep their own text, so a
    // record can hold two units afterwards and adding it to a default one would throw.
    ions.SetUniformUnit();
    for (const char* key : {"ca",  "mg",   "k",   "sr", "ba",   "nh4", "fe2", "mn", "al",  "cl", "so4",
                            "co3", "hco3", "no3", "f",  "sio2", "b",   "po4", "br", "as3", "as5"})
        EXPECT_EQ(ions.Find(key)->unit, "mg/l") << key;
    for (const char* key :
         {"x1", "x2", "eta.plus", "mor.plus", "h.plus", "na.plus", "y1", "y2", "oh.minus", "co2", "cl.plus"})
        EXPECT_EQ(ions.Find(key)->unit, "meq/l") << key;
}

TEST(ChemistryIons, ScalingAndAddingSkipMakeUpAndAgentEntries) {
    Ions ions;
    // Setting each entry to 2.0 through the member table means an entry added later is tested
    // without changing this loop.
    for (const Ions::Entry& e : Ions::Entries()) (ions.*e.member).value = 2.0;
    const Ions half = Ions::Scaled(0.5, ions);
    Ions sum = ions;
    sum += half;
    for (const Ions::Entry& e : Ions::Entries()) {
        SCOPED_TRACE(std::string(e.key));
        // These four are copied unscaled by Scaled and left alone by +=, so they stay at 2.0. Free
        // acid and base are not among them: h.plus and oh.minus scale to 1.0 and add up to 3.0.
        const bool fixed = e.key == "na.plus" || e.key == "cl.plus" || e.key == "eta.plus" || e.key == "mor.plus";
        EXPECT_EQ((half.*e.member).value, fixed ? 2.0 : 1.0);
        EXPECT_EQ((sum.*e.member).value, fixed ? 2.0 : 3.0);
    }

    // A unit mismatch stops the addition where it is found.
    Ions target;
    Ions other;
    other.na.value = 1.0;
    other.ca.value = 1.0;
    other.ca.unit = "mg/l";
    // There is no rollback. Sodium comes before calcium and is already added when the throw
    // happens, so a caller should not go on using the target.
    EXPECT_THROW(target += other, std::invalid_argument);
    EXPECT_EQ(target.na.value, 1.0);
    EXPECT_EQ(target.ca.value, 0.0);
}

TEST(ChemistryLiquid, BalanceThresholds) {
    struct Case {
        const char* name;
        double cations, anions, h, oh;
        bool withFreeAcidOrBase;
        double naPlus, clPlus;
    };
    // A difference of 0.0001 at 10 meq/l is left alone, while 0.001 is balanced. The missing side
    // gets the make-up: 10 against 9 gives clPlus 1.0. With the flag set, free acid joins the
    // cations, 10 + 1 against 10, and free base joins the anions.
    const Case cases[] = {
        {"within tolerance", 10.0, 9.9999, 0.0, 0.0, false, 0.0, 0.0},
        {"cation excess", 10.0, 9.0, 0.0, 0.0, false, 0.0, 1.0},
        {"anion excess", 9.0, 10.0, 0.0, 0.0, false, 1.0, 0.0},
        {"just outside", 10.0, 9.999, 0.0, 0.0, false, 0.0, 0.001},
        {"free acid ignored", 10.0, 10.0, 1.0, 0.0, false, 0.0, 0.0},
        {"free acid counted", 10.0, 10.0, 1.0, 0.0, true, 0.0, 1.0},
        {"free base counted", 10.0, 10.0, 0.0, 0.5, true, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Liquid l;
        l.ions.na.value = c.cations;
        l.ions.cl.value = c.anions;
        l.ions.hPlus.value = c.h;
        l.ions.ohMinus.value = c.oh;
        l.ions.naPlus.value = 7.0; // stale make-up is replaced
        l.ions.clPlus.value = 7.0;
        l.BalanceIons(c.withFreeAcidOrBase);
        EXPECT_NEAR(l.ions.naPlus.value, c.naPlus, 1e-12);
        EXPECT_NEAR(l.ions.clPlus.value, c.clPlus, 1e-12);
        // The stored sums are the plain ion sums, without make-up and without free acid or base,
        // even when the flag is set.
        EXPECT_EQ(l.ions.cationSum, c.cations);
        EXPECT_EQ(l.ions.anionSum, c.anions);
        // TDS includes the new make-up, so it must be computed after balancing. For the cation
        // excess this is 10 * 22.99 + 10 * 35.45 = 584.4.
        const double tds = (c.cations + c.naPlus) * kWNa + (c.anions + c.clPlus) * kWCl;
        EXPECT_NEAR(l.tds, tds, 1e-9);
    }
}

TEST(ChemistryLiquid, DerivedValuesOfASodiumChlorideWater) {
    Liquid l = SodiumChloride(10.0, 15.0);
    l.CalculateTds();
    l.CalculateIonicStrength();
    l.CalculateConductivity();
    l.CalculateOsmoticPressure();
    EXPECT_NEAR(l.tds, 10.0 * (kWNa + kWCl), 1e-9);
    // Both ions are at 0.01 mol/l with one charge: 0.5 * (0.01 + 0.01).
    EXPECT_NEAR(l.ionicStrength, 0.01, 1e-15);

    // 1264 µS/cm of limiting conductance, corrected to 15 °C and for the
    // concentration.
    const double sum = 10.0 * (50.1 + 76.3);
    const double at25 = sum * (1.0783 - 0.075 * std::log10(sum));
    EXPECT_NEAR(l.cond25, at25, 1e-9);
    EXPECT_NEAR(l.cond25, 1068.9, 0.1);
    // The temperature divisor comes before the concentration correction: 1264 / 1.22 = 1036.1
    // gives about 883. Dividing the corrected 1068.9 instead would give about 876.
    const double kappa15 = sum / 1.22;
    EXPECT_NEAR(l.cond, kappa15 * (1.0783 - 0.075 * std::log10(kappa15)), 1e-9);

    // Two monovalent ions of 0.01 mol/l at their Davies activity.
    const double gamma = std::exp(-0.509 * (0.1 / 1.1 - 0.002));
    EXPECT_NEAR(l.osmoticPressure, 288.15 * 0.09 * 2.0 * 0.01 * gamma * 100.0, 1e-9);
}

TEST(ChemistryLiquid, MakeUpIonsCountOnlyWhereTheyShould) {
    Liquid base = SodiumChloride(1.0);
    base.ions.k.value = 0.5;
    base.ions.cl.value = 2.0;
    base.ions.hco3.value = 1.0;
    // Works on a copy, so the base water stays unchanged for the variants that follow.
    const auto evaluate = [](Liquid l) {
        l.CalculateTds();
        l.CalculateIonicStrength();
        l.CalculateConductivity();
        l.CalculateOsmoticPressure();
        l.CalculateSummary();
        l.CalculateSummaryShares();
        return l;
    };
    const Liquid without = evaluate(base);

    Liquid withNa = base;
    withNa.ions.naPlus.value = 0.5;
    const Liquid na = evaluate(withNa);
    EXPECT_NEAR(na.tds, without.tds + 0.5 * kWNa, 1e-9);
    EXPECT_NEAR(na.gsc, without.gsc + 0.5, 1e-12);
    // Make-up counts as sodium in the shares: with 0.5 of it the cation total is 1.0 + 0.5 + 0.5 =
    // 2.0, so the monovalent share is 100 % and the sodium share 75 %.
    EXPECT_NEAR(na.monoGsc, (1.0 + 0.5 + 0.5) / 2.0 * 100.0, 1e-9);
    EXPECT_NEAR(na.naGsc, 1.5 / 2.0 * 100.0, 1e-9);
    // Exact equality is intended from here on: the make-up must not enter these calculations at
    // all, so not even a rounding difference is allowed.
    EXPECT_EQ(na.summaryCationSum, without.summaryCationSum);
    EXPECT_EQ(na.cond, without.cond);
    EXPECT_EQ(na.ionicStrength, without.ionicStrength);
    EXPECT_EQ(na.osmoticPressure, without.osmoticPressure);
    EXPECT_EQ(na.a1, without.a1);

    Liquid withCl = base;
    withCl.ions.clPlus.value = 0.5;
    const Liquid cl = evaluate(withCl);
    EXPECT_NEAR(cl.tds, without.tds + 0.5 * kWCl, 1e-9);
    // Chloride make-up raises the strong anions from 2.0 to 2.5, the counterpart of sodium make-up
    // in gsc.
    EXPECT_NEAR(cl.a1, without.a1 + 0.5, 1e-12);
    EXPECT_EQ(cl.gsc, without.gsc);
    EXPECT_EQ(cl.summaryAnionSum, without.summaryAnionSum);
    EXPECT_EQ(cl.cond, without.cond);
    EXPECT_EQ(cl.ionicStrength, without.ionicStrength);
    EXPECT_EQ(cl.osmoticPressure, without.osmoticPressure);
}

TEST(ChemistryLiquid, SummaryValues) {
    Liquid l;
    l.ions.ca.value = 2.0;
    l.ions.mg.value = 1.0;
    l.ions.na.value = 1.5;
    l.ions.k.value = 0.5;
    l.ions.cl.value = 1.0;
    l.ions.so4.value = 1.5;
    l.ions.hco3.value = 2.5;
    l.ions.co3.value = 0.2;
    l.ions.sio2.value = 0.2;
    l.ions.co2.value = 0.3;
    l.CalculateSummary();
    l.CalculateSummaryShares();

    EXPECT_NEAR(l.gh, 3.0, 1e-12);
    EXPECT_NEAR(l.a1, 2.5, 1e-12);
    // Carbonate counts half here, 0.5 * 0.2 = 0.1, and silica and CO2 are included, which gives
    // 3.1. Together with a1 this makes the 5.6 of gsa.
    EXPECT_NEAR(l.a2, 0.1 + 2.5 + 0.2 + 0.3, 1e-12);
    EXPECT_NEAR(l.gsc, 5.0, 1e-12);
    EXPECT_NEAR(l.gsa, 5.6, 1e-12);
    EXPECT_NEAR(l.gs, 5.6, 1e-12);
    EXPECT_NEAR(l.a1A3, 2.5 / 5.6 * 100.0, 1e-9);
    EXPECT_NEAR(l.summaryCationSum, 5.0, 1e-12);
    // This sum counts charges instead: carbonate enters in full and silica and CO2 are left out,
    // so it is 5.2 and not 5.6.
    EXPECT_NEAR(l.summaryAnionSum, 1.0 + 1.5 + 0.2 + 2.5, 1e-12);

    // Shares are in percent, here (1.5 + 0.5) / 5.0. They follow CalculateSummary, which sets the
    // totals they relate to.
    EXPECT_NEAR(l.monoGsc, 40.0, 1e-9);
    EXPECT_NEAR(l.naGsc, 30.0, 1e-9);
    EXPECT_NEAR(l.khGsc, 50.0, 1e-9);
    EXPECT_NEAR(l.caGsc, 40.0, 1e-9);
    EXPECT_NEAR(l.khGh, 2.5 / 3.0 * 100.0, 1e-9);
    EXPECT_NEAR(l.mgGh, 1.0 / 3.0 * 100.0, 1e-9);
    EXPECT_NEAR(l.so4A1, 60.0, 1e-9);
    EXPECT_NEAR(l.so4Gsa, 1.5 / 5.6 * 100.0, 1e-9);
    EXPECT_NEAR(l.sio2A2, 0.2 / 3.1 * 100.0, 1e-9);
    EXPECT_NEAR(l.a2A1a2, 3.1 / 5.6 * 100.0, 1e-9);
    EXPECT_NEAR(l.alk, 3.0 / 2.5, 1e-12);

    l.ions.mn.unit = "mg/l";
    EXPECT_THROW(l.CalculateSummary(), std::invalid_argument);
}

TEST(ChemistryLiquid, CationConcentrationsAsPpm) {
    Liquid l;
    l.ions.ca.value = 2.0;
    l.ions.mg.value = 1.0;
    l.ions.sr.value = 0.1;
    l.ions.ba.value = 0.01;
    l.CalculateCalciumMagnesiumPpm();
    l.CalculateStrontiumPpm();
    l.CalculateBariumPpm();
    // Calcium and magnesium share one field: 40.08 + 12.16 = 52.24. The factors are equivalent
    // weights, so the meq/l of these divalent ions turn directly into mg/l.
    EXPECT_NEAR(l.concCaMg, 2.0 * 20.04 + 12.16, 1e-9);
    EXPECT_NEAR(l.concSr, 4.381, 1e-9);
    EXPECT_NEAR(l.concBa, 0.6867, 1e-9);
}

TEST(ChemistryLiquid, FreeCarbonDioxideInvertsTheCarbonatePh) {
    Liquid l;
    l.ions.hco3.value = 5.0;
    l.ions.co2.value = 0.5;
    l.ions.co3 = {0.02, "meq/l"};
    l.temperature = Temperature(25.0, TemperatureUnit::Celsius);
    l.ions.co3.value = 0.0;
    l.CalculatePh();
    EXPECT_NEAR(l.ph, 7.33, 0.01);

    // The pH from the forward calculation stays in the liquid and is now the input. With CO2 set
    // to zero, the 0.5 has to be recovered from pH and hydrogen carbonate; the carbonate entry
    // must come through untouched.
    l.ions.co3.value = 0.02;
    l.ions.co2.value = 0.0;
    l.CalculateCo2();
    // Not exact: the carbonate pH also carries the (small) second dissociation.
    EXPECT_NEAR(l.ions.co2.value, 0.5, 2e-3);
    EXPECT_NEAR(l.mglIons.co2.value, l.ions.co2.value * 44.01, 1e-12);
    EXPECT_EQ(l.ions.co3.value, 0.02);
    EXPECT_EQ(l.ions.co3.unit, "meq/l");
    EXPECT_NEAR(l.ionicStrength, l.ions.GetIonicStrength(), 1e-15);
}

TEST(ChemistryLiquid, ShortTdsAnalysisBecomesSodiumChloride) {
    struct Case {
        const char* name;
        double tds, ph, celsius, sodiumMgl, chlorideMgl, tolerance;
    };
    // For the neutral water 500 splits by weight, 500 * 22.99 / 58.44 = 196.7. At pH 2.5 the acid
    // needs 3.16 meq/l of chloride, 112.1 mg/l, which exceeds the entered 5, so sodium is held at
    // 0. The 81.15 of the basic water is 3.53 meq/l.
    const Case cases[] = {
        {"neutral", 500.0, 7.0, 25.0, 196.7, 303.3, 0.05},
        {"acid carried by chloride", 5.0, 2.5, 25.0, 0.0, 112.1, 0.05},
        {"base carried by sodium", 5.0, 11.5, 25.0, 81.15, 0.0, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Liquid l;
        l.analysisType = AnalysisType::SHORT_TDS;
        l.tdsShort = c.tds;
        l.ph = c.ph;
        l.temperature = Temperature(c.celsius, TemperatureUnit::Celsius);
        l.ions.ca.value = 3.0; // cleared by the completion
        // Unlike calcium, this entry outlives the completion, in line with what Clear keeps.
        l.ions.etaPlus.value = 1.0;
        l.ConvertShortAnalysis();
        EXPECT_NEAR(l.mglIons.na.value, c.sodiumMgl, c.tolerance);
        EXPECT_NEAR(l.mglIons.cl.value, c.chlorideMgl, c.tolerance);
        EXPECT_NEAR(l.ions.na.value, l.mglIons.na.value / kWNa, 1e-12);
        EXPECT_NEAR(l.ions.cl.value, l.mglIons.cl.value / kWCl, 1e-12);
        EXPECT_EQ(l.ions.ca.value, 0.0);
        EXPECT_EQ(l.ions.etaPlus.value, 1.0);
    }

    // A neutral water keeps its salt content.
    Liquid l;
    l.analysisType = AnalysisType::SHORT_TDS;
    l.tdsShort = 500.0;
    l.ph = 7.0;
    l.temperature = Temperature(25.0, TemperatureUnit::Celsius);
    l.ConvertShortAnalysis();
    l.CalculateTds();
    EXPECT_NEAR(l.tds, 500.0, 0.01);
}

TEST(ChemistryLiquid, ShortConductivityAnalysisBecomesSodiumChloride) {
    struct Case {
        const char* name;
        double cond, ph, celsius, naMeql, clMeql, tolerance;
    };
    // For 9.33 meq/l the conductance sum is 9.33 * 126.4 = 1179, and the concentration correction
    // of 0.848 brings it to 1000. The acid water needs 3.16 meq/l of chloride for its pH alone,
    // more than 50 µS/cm would suggest. A reading of 0 must end at zero instead of failing in the
    // logarithm.
    const Case cases[] = {
        {"acid water", 50.0, 2.5, 25.0, 0.0, 3.16, 0.01},
        {"neutral water", 1000.0, 7.0, 25.0, 9.33, 9.33, 0.01},
        {"nothing measured", 0.0, 7.0, 25.0, 0.0, 0.0, 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Liquid l;
        l.analysisType = AnalysisType::SHORT_COND;
        l.condShort = c.cond;
        l.ph = c.ph;
        l.temperature = Temperature(c.celsius, TemperatureUnit::Celsius);
        l.ions.so4.value = 2.0;
        // Filled beforehand to show that the mg/l record is emptied as well; leftovers there would
        // disagree with the new meq/l values.
        l.mglIons.so4.value = 96.06;
        l.ConvertShortAnalysis();
        EXPECT_NEAR(l.ions.na.value, c.naMeql, c.tolerance);
        EXPECT_NEAR(l.ions.cl.value, c.clMeql, c.tolerance);
        EXPECT_NEAR(l.mglIons.na.value, l.ions.na.value * kWNa, 1e-9);
        EXPECT_EQ(l.ions.so4.value, 0.0);
        EXPECT_EQ(l.mglIons.so4.value, 0.0);
    }

    // The completed water has the conductivity that was measured, also away
    // from 25 °C, less the small share of the free H+ and OH- that the
    // sodium chloride water does not carry.
    for (double celsius : {10.0, 25.0, 40.0}) {
        SCOPED_TRACE(celsius);
        Liquid l;
        l.analysisType = AnalysisType::SHORT_COND;
        l.condShort = 1000.0;
        l.ph = 7.0;
        l.temperature = Temperature(celsius, TemperatureUnit::Celsius);
        l.ConvertShortAnalysis();
        l.CalculateConductivity();
        EXPECT_NEAR(l.cond, 1000.0, 0.2);
    }
}

// The default analysis type ignores tdsShort and condShort, so filling them does not replace an
// entered analysis.
TEST(ChemistryLiquid, FullAnalysisIsNotCompleted) {
    Liquid l;
    l.tdsShort = 500.0;
    l.condShort = 1000.0;
    l.ph = 7.0;
    l.ions.ca.value = 1.0;
    l.ConvertShortAnalysis();
    EXPECT_EQ(l.ions.ca.value, 1.0);
    EXPECT_EQ(l.ions.na.value, 0.0);
    // A number outside the enumeration is treated like a full analysis: the ions stay as entered
    // and nothing is thrown.
    l.analysisType = static_cast<AnalysisType>(9);
    l.ConvertShortAnalysis();
    EXPECT_EQ(l.ions.ca.value, 1.0);
}

} // namespace
