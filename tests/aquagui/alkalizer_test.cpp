// The alkalizer: dose for a target pH, a target conductivity or a given amount.
#include <aquagui/water/alkalizer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Ammonia in pure water: 25 degrees Celsius, pH also at 20 and 40,
// Kb 1.8e-5 mol/l, pH searched between 8 and 10.5.
Alkalizer::Input PureWater(int mode) {
    Alkalizer::Input input;
    input.mode = mode;
    input.agent = "nh3";
    input.agentIon = "nh4";
    input.amount = 1.0;
    input.targetPh = 9.0;
    input.targetConductivity = 10.0;
    input.temperature = 298.15;
    input.referenceTemperature = 293.15;
    input.plantTemperature = 313.15;
    input.baseConstant = 1.8e-5;
    input.maxPh = 10.5;
    input.minPh = 8.0;
    return input;
}

// Morpholine (Kb 3.1e-6) in a balanced water with 0.1 meq/l of its own
// ammonium: na 2, ca 1, nh4 0.3 (the dose of last time), cl 1.5, hco3 1 meq/l,
// balanced automatically with hydrogen and hydroxide counted.
Alkalizer::Input MineralWater(int mode) {
    Alkalizer::Input input = PureWater(mode);
    input.agent = "mor";
    input.agentIon = "mor.plus";
    input.baseConstant = 3.1e-6;
    input.ions.na.value = 2.0;
    input.ions.ca.value = 1.0;
    input.ions.nh4.value = 0.3;
    input.ions.cl.value = 1.5;
    input.ions.hco3.value = 1.0;
    input.autoBalance = true;
    input.balanceWithPh = true;
    input.ionSum = 5.6;
    input.ionDifference = 0.6;
    input.baseAmmonium = 0.1;
    return input;
}

// Reference outputs: the weak-base equilibrium, the Kw(T, salinity)
// correlation, the ion table and the conductivity sum evaluated step by step
// in double precision by a separate program (python3) for these waters.
// Amounts, ions and conductivities to 1e-6 relative, pH values to 1e-7.
struct Expected {
    double amount, amountMeql, ionisedMgl, ionisedMeql, agentIonMgl, agentIonMeql, hydroxideMgl, hydroxideMeql;
    double ph, referencePh, plantPh, conductivity, saltMgl, saltConductance;
};

void ExpectOutput(const Alkalizer::Output& o, const Expected& e) {
    const auto near = [](double actual, double expected, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(actual, expected, 1e-6 * std::fabs(expected) + 1e-12);
    };
    near(o.amount, e.amount, "amount");
    near(o.amountMeql, e.amountMeql, "amountMeql");
    near(o.ionisedMgl, e.ionisedMgl, "ionisedMgl");
    near(o.ionisedMeql, e.ionisedMeql, "ionisedMeql");
    near(o.agentIonMgl, e.agentIonMgl, "agentIonMgl");
    near(o.agentIonMeql, e.agentIonMeql, "agentIonMeql");
    near(o.hydroxideMgl, e.hydroxideMgl, "hydroxideMgl");
    near(o.hydroxideMeql, e.hydroxideMeql, "hydroxideMeql");
    EXPECT_NEAR(o.ph, e.ph, 1e-7);
    EXPECT_NEAR(o.referencePh, e.referencePh, 1e-7);
    EXPECT_NEAR(o.plantPh, e.plantPh, 1e-7);
    near(o.conductivity, e.conductivity, "conductivity");
    near(o.saltMgl, e.saltMgl, "saltMgl");
    near(o.saltConductance, e.saltConductance, "saltConductance");
}

TEST(Alkalizer, DoseForTargetPhConductivityAndAmount) {
    const struct {
        const char* name;
        Alkalizer::Input input;
        Expected expected;
    } cases[] = {
        {"ammonia 1 mg/l in pure water",
         PureWater(3),
         {1.0, 0.05871990604815032, 0.4461948231432192, 0.02473363764651991, 1.0593071051086318, 0.05871990604815032,
          0.4207191763673037, 0.02473363764651991, 9.38887155739092, 9.559331549851573, 8.926451968043208,
          9.27553127363181, 0.0, 0.0}},
        {"ammonia to pH 9 in pure water",
         PureWater(1),
         {0.2663069263704332, 0.01563751769644352, 0.18109967394274992, 0.010038784586626937, 0.2821008192438411,
          0.01563751769644352, 0.1707597258185242, 0.010038784586626937, 9.0, 9.170385012286074, 8.537802393919634,
          3.269236770459137, 0.0, 0.0}},
        {"ammonia to 10 uS/cm in pure water",
         PureWater(2),
         {1.1014923150883815, 0.06467952525474935, 0.4742325831728081, 0.026287837204701115, 1.1668186355956782,
          0.06467952525474935, 0.447156110851966, 0.026287837204701115, 9.41505873393387, 9.585526398539088,
          8.952616430745767, 10.000923171871758, 0.0, 0.0}},
        {"morpholine 1 mg/l, balanced",
         MineralWater(3),
         {1.0, 0.01147842056932966, 0.40656538791420316, 0.004613246203497142, 1.011593204775023, 0.01147842056932966,
          0.0784713179214864, 0.004613246203497142, 8.587986563314402, 8.76044449800986, 8.119651947124787,
          330.81387970283754, 21.513461975224768, 46.30400983666148}},
        {"morpholine to pH 9, balanced",
         MineralWater(1),
         {5.047225034250111, 0.057934171651172074, 1.052332080242006, 0.011940679453557312, 5.105738547617794,
          0.057934171651172074, 0.2031109575050099, 0.011940679453557312, 9.0, 9.172486589348571, 8.531580550005215,
          336.07055555834705, 22.90050474840545, 49.28937975467801}},
        {"morpholine to 333 uS/cm, balanced",
         [] {
             Alkalizer::Input input = MineralWater(2);
             input.targetConductivity = 333.0;
             return input;
         }(),
         {2.635551434189156, 0.030251967793723095, 0.7277179466849336, 0.0082573238021665, 2.666105921660816,
          0.030251967793723095, 0.14045707787485218, 0.0082573238021665, 8.840414299768884, 9.0128837331522,
          8.372045641029823, 333.0094404372049, 22.049761321482126, 47.458301518450945}},
        // Below what minPh gives: the search ends at the low end of the amounts.
        {"conductivity below the range",
         MineralWater(2),
         {0.143583847452462, 0.001648115788021832, 0.10493996757278808, 0.0011907405829205502, 0.14524844439836404,
          0.001648115788021832, 0.02025449731547856, 0.0011907405829205502, 7.999999999967401, 8.172452173664961,
          7.5316824395547775, 329.50889745602024, 21.286568451020866, 45.815660728149275}},
        {"ethanolamine to pH 9.5, balanced",
         [] {
             Alkalizer::Input input = MineralWater(1);
             input.agent = "eta";
             input.agentIon = "eta.plus";
             input.baseConstant = 3.2e-5;
             input.targetPh = 9.5;
             return input;
         }(),
         {5.027705728989238, 0.08231345332333395, 2.3444565556311945, 0.0377590039560508, 5.1108423168458055,
          0.08231345332333395, 0.6422806572924241, 0.0377590039560508, 9.5, 9.672486347594498, 9.031581265732527,
          341.46208678430014, 22.849466440344493, 49.179528614902246}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Alkalizer alkalizer;
        ExpectOutput(alkalizer.Calculate(c.input), c.expected);
    }
}

TEST(Alkalizer, ModesAgreeWithEachOther) {
    // The dose for pH 9 gives pH 9 when dosed; the dose for a conductivity
    // gives that conductivity (within the search's 1e-4).
    Alkalizer forPh;
    const Alkalizer::Output target = forPh.Calculate(MineralWater(1));
    Alkalizer::Input dose = MineralWater(3);
    dose.amount = target.amount;
    Alkalizer forAmount;
    const Alkalizer::Output dosed = forAmount.Calculate(dose);
    EXPECT_NEAR(dosed.ph, 9.0, 1e-4);
    EXPECT_NEAR(dosed.conductivity, target.conductivity, 1e-3 * target.conductivity);

    Alkalizer::Input byConductivity = MineralWater(2);
    byConductivity.targetConductivity = dosed.conductivity;
    Alkalizer forConductivity;
    const Alkalizer::Output found = forConductivity.Calculate(byConductivity);
    EXPECT_NEAR(found.conductivity, dosed.conductivity, 1e-4 * dosed.conductivity);
    EXPECT_NEAR(found.amount, target.amount, 0.05 * target.amount);
}

TEST(Alkalizer, SameTemperatureGivesTheSamePhThreeTimes) {
    Alkalizer::Input input = MineralWater(1);
    input.referenceTemperature = input.temperature;
    input.plantTemperature = input.temperature;
    Alkalizer alkalizer;
    const Alkalizer::Output out = alkalizer.Calculate(input);
    EXPECT_NEAR(out.ph, 9.0, 1e-12);
    EXPECT_DOUBLE_EQ(out.referencePh, out.ph);
    EXPECT_DOUBLE_EQ(out.plantPh, out.ph);
}

TEST(Alkalizer, OtherModesComputeNothing) {
    for (const int mode : {0, 4, -1}) {
        SCOPED_TRACE(mode);
        Alkalizer alkalizer;
        const Alkalizer::Output fresh = alkalizer.Calculate(PureWater(mode));
        EXPECT_EQ(fresh.amount, 0.0);
        EXPECT_EQ(fresh.ph, 0.0);
        EXPECT_EQ(fresh.conductivity, 0.0);

        alkalizer.Calculate(PureWater(3));
        const Alkalizer::Output kept = alkalizer.Calculate(PureWater(mode));
        EXPECT_EQ(kept.amount, 1.0);
        EXPECT_NEAR(kept.ph, 9.38887155739092, 1e-7);
    }
}

TEST(Alkalizer, NoDissociationConstantMeansNoDose) {
    for (const double kb : {0.0, -1e-5}) {
        SCOPED_TRACE(kb);
        Alkalizer::Input input = PureWater(1);
        input.baseConstant = kb;
        Alkalizer alkalizer;
        const Alkalizer::Output out = alkalizer.Calculate(input);
        EXPECT_EQ(out.amount, 0.0);
        EXPECT_EQ(out.agentIonMeql, 0.0);

        double amount = -1.0, conductivity = 0.0, usedPh = 0.0;
        alkalizer.CalculateAmountAtPh(9.0, amount, conductivity, usedPh);
        EXPECT_EQ(amount, 0.0);
        EXPECT_EQ(usedPh, 9.0);
    }
}

TEST(Alkalizer, NoMakeUpWithoutAutomaticBalancing) {
    for (const int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        Alkalizer::Input input = MineralWater(mode);
        input.autoBalance = false;
        input.targetConductivity = 333.0;
        Alkalizer alkalizer;
        const Alkalizer::Output out = alkalizer.Calculate(input);
        EXPECT_EQ(out.saltMgl, 0.0);
        EXPECT_EQ(out.saltConductance, 0.0);
        EXPECT_GT(out.amount, 0.0);
    }
}

// Make-up of the ion balance: sodium for missing cations, chloride for
// missing anions, nothing within 2e-5 of (agent + ion sum). Sodium 22.99
// mg/meq and 50.1 uS/cm per meq/l, chloride 35.45 and 76.3 (the ion table).
TEST(Alkalizer, BalanceIonsAddsSodiumOrChloride) {
    const struct {
        const char* name;
        double difference;
        bool withPh;
        double hydrogen, hydroxide;
        double saltMgl, saltConductance;
    } cases[] = {
        {"anions missing: chloride", 0.5, false, 0.0, 0.0, 0.6 * 35.45, 0.6 * 76.3},
        {"cations missing: sodium", -0.5, false, 0.0, 0.0, 0.4 * 22.99, 0.4 * 50.1},
        {"within the tolerance", -0.1 + 1e-5, false, 0.0, 0.0, 0.0, 0.0},
        {"just beyond it", -0.1 + 3e-5, false, 0.0, 0.0, 3e-5 * 35.45, 3e-5 * 76.3},
        {"hydroxide counted", -0.1, true, 0.0, 0.25, 0.25 * 22.99, 0.25 * 50.1},
        {"hydrogen counted", -0.1, true, 0.05, 0.0, 0.05 * 35.45, 0.05 * 76.3},
        {"pH not counted", -0.1, false, 0.05, 0.25, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Alkalizer::Input input = PureWater(0);
        input.autoBalance = true;
        input.balanceWithPh = c.withPh;
        input.ionDifference = c.difference;
        input.ionSum = 1.0;
        Alkalizer alkalizer;
        alkalizer.Calculate(input); // mode 0: only takes the input
        alkalizer.BalanceIons(0.1, c.hydrogen, c.hydroxide);
        EXPECT_NEAR(alkalizer.GetOutput().saltMgl, c.saltMgl, 1e-9);
        EXPECT_NEAR(alkalizer.GetOutput().saltConductance, c.saltConductance, 1e-9);
    }
}

TEST(Alkalizer, ConductivityCountsTheAgentAsItsCation) {
    // Conductance terms (uS/cm per meq/l): nh4 73.5, mor.plus 37.2,
    // eta.plus 42.2; at 25 degrees L = sum and the result L (1.0783 - 0.075 log10 L).
    const auto expected = [](double sum) { return sum * (1.0783 - 0.075 * std::log10(sum)); };
    const struct {
        const char* agentIon;
        double nh4, mor, eta;
        double conductivity;
    } cases[] = {
        {"nh4", 0.3, 0.0, 0.0, expected(0.3 * 73.5)},
        {"mor.plus", 0.1, 0.2, 0.0, expected(0.1 * 73.5 + 0.2 * 37.2)},
        {"eta.plus", 0.1, 0.0, 0.2, expected(0.1 * 73.5 + 0.2 * 42.2)},
        // Any other key leaves the ion set as it is (here 0.5 meq/l of nh4).
        {"k", 0.5, 0.0, 0.0, expected(0.5 * 73.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agentIon);
        Alkalizer::Input input = PureWater(0);
        input.agentIon = c.agentIon;
        input.baseAmmonium = 0.1;
        input.ions.nh4.value = 0.5;
        input.ions.etaPlus.value = 0.7;
        input.ions.morPlus.value = 0.7;
        if (std::string(c.agentIon) == "k") input.ions.etaPlus.value = input.ions.morPlus.value = 0.0;
        input.ions.hPlus.value = 0.9;
        Alkalizer alkalizer;
        alkalizer.Calculate(input);
        EXPECT_NEAR(alkalizer.CalculateConductivity(0.0, 0.0, 0.2), c.conductivity, 1e-9 * c.conductivity);
        const Ions& ions = alkalizer.GetInput().ions;
        EXPECT_NEAR(ions.nh4.value, c.nh4, 1e-12);
        EXPECT_NEAR(ions.morPlus.value, c.mor, 1e-12);
        EXPECT_NEAR(ions.etaPlus.value, c.eta, 1e-12);
        EXPECT_EQ(ions.hPlus.value, 0.9); // hydrogen and hydroxide get their values back
        EXPECT_EQ(ions.ohMinus.value, 0.0);
    }
}

TEST(Alkalizer, UnknownAgentCationStillCountsInTheSalinity) {
    // With "k" as the cation the dose changes no ion entry, yet its mg/l
    // (the table's 39.1 mg/meq) raises the salinity and so the pH at the same
    // hydroxide concentration.
    Alkalizer::Input known = PureWater(3);
    known.amount = 500.0;
    Alkalizer::Input unknown = known;
    unknown.agentIon = "k";
    Alkalizer a, b;
    const Alkalizer::Output withNh4 = a.Calculate(known);
    const Alkalizer::Output withK = b.Calculate(unknown);
    EXPECT_NEAR(withK.agentIonMgl, withK.agentIonMeql * 39.1, 1e-9);
    EXPECT_EQ(withK.hydroxideMeql, withNh4.hydroxideMeql);
    EXPECT_NE(withK.ph, withNh4.ph);
    EXPECT_EQ(b.GetInput().ions.nh4.value, 0.0);
}

// A pH the dose doesn't settle at within 25 iterations steps down by 0.1
// (reference: the same separate program: from 11.0 the search settles at
// 10.9 with 1631.9169739739 mg/l of ammonia and 5757.8336879 uS/cm).
TEST(Alkalizer, AmountAtPhStepsDownWhereTheDoseDoesNotSettle) {
    const struct {
        const char* name;
        double ph;
        double minPh;
        double usedPh;
        double amount;
    } cases[] = {
        {"settles one step down", 11.0, 9.0, 10.9, 1631.9169739739355},
        {"settles several steps down", 12.0, 9.0, 10.9, 1631.9169739740018},
        {"a step reaches the lower limit", 12.5, 12.45, 12.4, 941428.1723785547},
        {"at the lower limit: no step", 12.5, 12.5, 12.5, 941428.1723785547},
        {"settles at once", 9.0, 8.0, 9.0, 0.2663069263704332},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Alkalizer::Input input = PureWater(0);
        input.minPh = c.minPh;
        Alkalizer alkalizer;
        alkalizer.Calculate(input);
        double amount = 0.0, conductivity = 0.0, usedPh = 0.0;
        alkalizer.CalculateAmountAtPh(c.ph, amount, conductivity, usedPh);
        EXPECT_NEAR(usedPh, c.usedPh, 1e-9);
        EXPECT_NEAR(amount, c.amount, 1e-6 * c.amount);
        EXPECT_GT(conductivity, 0.0);
    }
}

TEST(Alkalizer, AmountAtPhWorksOnACopyAndKeepsTheAgentCation) {
    Alkalizer alkalizer;
    const Alkalizer::Output out = alkalizer.Calculate(MineralWater(1));
    Alkalizer copy = alkalizer;
    double a1 = 0, c1 = 0, p1 = 0, a2 = 0, c2 = 0, p2 = 0;
    copy.CalculateAmountAtPh(8.0, a1, c1, p1);
    copy.CalculateAmountAtPh(10.5, a2, c2, p2);
    EXPECT_LT(a1, out.amount);
    EXPECT_GT(a2, out.amount);
    EXPECT_LT(c1, c2);
    EXPECT_EQ(copy.GetOutput().agentIonMgl, out.agentIonMgl);
    EXPECT_EQ(copy.GetOutput().amount, out.amount);
    EXPECT_EQ(alkalizer.GetOutput().saltMgl, out.saltMgl); // the original is untouched
}

TEST(Alkalizer, EndlessLowerLimitsEndTheSearch) {
    // A lower limit no step can reach, and a pH a step of 0.1 can't change.
    Alkalizer::Input input = PureWater(0);
    input.minPh = -std::numeric_limits<double>::infinity();
    Alkalizer alkalizer;
    alkalizer.Calculate(input);
    double amount = 0.0, conductivity = 0.0, usedPh = 0.0;
    alkalizer.CalculateAmountAtPh(1e300, amount, conductivity, usedPh);
    EXPECT_EQ(usedPh, 1e300);
    alkalizer.CalculateAmountAtPh(11.0, amount, conductivity, usedPh);
    EXPECT_NEAR(usedPh, 10.9, 1e-9);
}

} // namespace
