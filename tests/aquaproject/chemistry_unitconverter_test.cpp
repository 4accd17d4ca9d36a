/*
 * Checks conversion of ion concentrations between unit texts, the table of equivalent weights and
 * conductances behind it, and the ionic strength and activity derived from that table. The unit
 * meq/l is the hub: ToMeql and FromMeql each cover one direction, and Convert must match both
 * factors combined. The tests read one shared instance through Table() and compare it with numbers
 * written out here. Unknown keys and unit texts raise no error but fall back to a neutral factor
 * or the unchanged value, so a caller gets a plausible number either way.
 */
#include <aquashared/unitconverter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The degree sign is spelled as its UTF-8 bytes, independent of the source encoding. The literal
// is split because a hex escape takes every hex digit that follows: d, f, a and e would be read as
// part of \xB0.
const std::string kDegD = "\xC2\xB0"
                          "d";
const std::string kDegF = "\xC2\xB0"
                          "f";
const std::string kDegA = "\xC2\xB0"
                          "a";
const std::string kDegE = "\xC2\xB0"
                          "e";

const UnitConverter& Table() { return UnitConverter::Instance(); }

TEST(ChemistryUnitConverter, InstanceIsSharedAndBuiltOnce) {
    EXPECT_EQ(&UnitConverter::Instance(), &UnitConverter::Instance());
}

// meq/l that one unit of each concentration unit stands for, for calcium
// (equivalent weight 20.04 mg/meq). Written out independently of the
// converter so that every pair of units is checked against arithmetic.
struct UnitFactor {
    std::string unit;
    double meqlPerUnit;
};

// Mass units divide by the weight: 20.04 mg/l is 1 meq/l, and ppb needs a thousand times as much,
// 20040. The degree and CaCO3 units already count equivalents, so their factors don't depend on
// the ion; 0.02 is 1 / 50, from 50 mg of CaCO3 per meq.
const UnitFactor kCalciumUnits[] = {
    {"meq/l", 1.0},         {"mg/l", 1.0 / 20.04},   {"g/m3", 1.0 / 20.04}, {"ppm", 1.0 / 20.04},
    {"ppb", 1.0 / 20040.0}, {"g/l", 1000.0 / 20.04}, {kDegD, 0.357143},     {kDegF, 0.2},
    {kDegA, 0.34},          {kDegE, 0.29},           {"ppm CaCO3", 0.02},   {"mgCaCO3/l", 0.02},
};

TEST(ChemistryUnitConverter, ConvertsBetweenEveryPairOfConcentrationUnits) {
    const double value = 12.5;
    for (const UnitFactor& from : kCalciumUnits) {
        // This tolerance is absolute, 1.25e-8 for the value 12.5. The next check scales its
        // tolerance with the result, which runs from about 0.25 for g/l to 250500 for ppb.
        EXPECT_NEAR(Table().ToMeql(value, "ca", from.unit), value * from.meqlPerUnit, 1e-12 * value * 1000)
            << from.unit;
        EXPECT_NEAR(Table().FromMeql(value, "ca", from.unit), value / from.meqlPerUnit, 1e-9 * value / from.meqlPerUnit)
            << from.unit;
        // Includes each unit paired with itself, where the factors cancel and 12.5 must come back.
        // From mg/l to ppb, 12.5 / 20.04 * 20040 gives 12500.
        for (const UnitFactor& to : kCalciumUnits) {
            SCOPED_TRACE(from.unit + " -> " + to.unit);
            const double expected = value * from.meqlPerUnit / to.meqlPerUnit;
            EXPECT_NEAR(Table().Convert(value, "ca", from.unit, to.unit), expected, 1e-9 * std::fabs(expected));
        }
    }
}

struct IonCase {
    const char* ion;
    double value;
    const char* unit;
    double meql;
};

TEST(ChemistryUnitConverter, MassUnitsUseTheIonsEquivalentWeight) {
    // The c_str() pointers stay valid because kDegD lives for the whole run. In the so4 row, 96.06
    // ppm over a weight of 48.03 gives 2 meq/l; in the al row, 8990 ppb is 8.99 mg/l and so 1
    // meq/l.
    const IonCase cases[] = {
        {"ca", 100.0, "mg/l", 100.0 / 20.04},
        {"na", 1.0, "g/l", 1000.0 / 22.99},
        {"so4", 96.06, "ppm", 2.0},
        {"hco3", 61.02, "g/m3", 1.0},
        {"al", 8990.0, "ppb", 1.0},
        {"sio2", 60.08, "mg/l", 1.0},
        {"x1", 5.0, "mg/l", 5.0},       // not in the table: weight 1
        {"na.plus", 5.0, "ppb", 0.005}, // not in the table: only scaled
        {"zz", 10.0, kDegD.c_str(), 3.57143},
        {"na", 10.0, kDegD.c_str(), 3.57143},
        {"ca", 50.0, "ppm CaCO3", 1.0},
    };
    for (const IonCase& c : cases) {
        SCOPED_TRACE(std::string(c.ion) + " " + c.unit);
        EXPECT_NEAR(Table().ToMeql(c.value, c.ion, c.unit), c.meql, 1e-9);
        EXPECT_NEAR(Table().FromMeql(c.meql, c.ion, c.unit), c.value, 1e-9 * c.value);
    }
    // 1 meq/l * 22.99 mg/meq * 1000 = 22990 ppb. The next line has weight 1, so only the factor
    // 1000 remains.
    EXPECT_NEAR(Table().FromMeql(1.0, "na", "ppb"), 22990.0, 1e-8);
    EXPECT_DOUBLE_EQ(Table().FromMeql(5.0, "x1", "ppb"), 5000.0);
}

TEST(ChemistryUnitConverter, UnknownUnitTextsLeaveTheValueUnchanged) {
    // Matching is exact in case, spaces and bytes: a lone \xB0 is not the UTF-8 degree sign, and a
    // longer text doesn't match by its prefix. The first entry is a known unit whose factor is 1.
    // A misspelled unit therefore makes the number count as meq/l without any signal.
    const std::string texts[] = {"meq/l",
                                 "mg/L",
                                 "MG/L",
                                 " mg/l",
                                 "mg/l ",
                                 "ppm caco3",
                                 "\xC2\xB0"
                                 "dH",
                                 "\xB0"
                                 "d",
                                 "d",
                                 "",
                                 "mmol/l"};
    for (const std::string& unit : texts) {
        SCOPED_TRACE("[" + unit + "]");
        EXPECT_EQ(Table().ToMeql(7.25, "ca", unit), 7.25);
        EXPECT_EQ(Table().FromMeql(7.25, "ca", unit), 7.25);
    }
}

TEST(ChemistryUnitConverter, LookupsMatchKeysExactly) {
    EXPECT_TRUE(Table().Contains("na"));
    EXPECT_TRUE(Table().Contains("oh.minus"));
    // A conductance of 1 doesn't prove that a key is absent, since co2 and sn are stored with 1.0
    // as well; Contains tells the cases apart. For an absent key even GetActivity returns its
    // input, whatever the ionic strength.
    for (const char* key : {"x1", "na.plus", "cl.plus", "NA", " na", ""}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Table().Contains(key));
        EXPECT_EQ(Table().GetEquivalentWeight(key), 1.0);
        EXPECT_EQ(Table().GetConductance(key), 1.0);
        EXPECT_EQ(Table().MeqlToMgl(3.0, key), 3.0);
        EXPECT_EQ(Table().MeqlToConductance(3.0, key), 3.0);
        EXPECT_EQ(Table().GetIonicStrengthTerm(3.0, key), 3.0);
        EXPECT_EQ(Table().GetActivity(3.0, key, 0.1), 3.0);
    }
}

TEST(ChemistryUnitConverter, KeepsTheTableValuesAsStoredResultsUseThem) {
    // The trace rows carry the molar mass as equivalent weight whatever the
    // charge, and co2 counts as a monovalent ion of conductance 1.
    struct Row {
        const char* ion;
        double weight;
        double conductance;
    };
    const Row rows[] = {
        {"na", 22.99, 50.1},  {"ca", 20.04, 59.5},    {"al", 8.99, 63.0},         {"h.plus", 1.01, 349.8},
        {"co3", 30.0, 69.3},  {"po4", 31.66, 69.0},   {"oh.minus", 17.01, 198.3}, {"co2", 44.01, 1.0},
        {"si", 28.09, 0.001}, {"sn", 118.71, 1.0},    {"i", 126.9, 0.00000005},   {"cs", 132.91, 0.000004},
        {"hg", 200.59, 4.0},  {"tl", 204.38, 0.0002}, {"pb", 207.2, 0.000005},    {"bi", 208.98, 0.000002},
        {"ra", 226.03, 1.0},  {"th", 232.04, 0.5},    {"u", 238.03, 0.001},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ion);
        // Stored values are compared exactly, while the products below allow for rounding in the
        // last bits.
        EXPECT_EQ(Table().GetEquivalentWeight(r.ion), r.weight);
        EXPECT_EQ(Table().GetConductance(r.ion), r.conductance);
        EXPECT_DOUBLE_EQ(Table().MeqlToMgl(2.0, r.ion), 2.0 * r.weight);
        EXPECT_DOUBLE_EQ(Table().MeqlToConductance(2.0, r.ion), 2.0 * r.conductance);
    }
    EXPECT_DOUBLE_EQ(Table().GetIonicStrengthTerm(1.0, "co2"), 0.001);
    // The term works out as meq/l times charge over 1000, so 0.006 means that u counts with charge
    // 6, and co2 above with charge 1.
    EXPECT_DOUBLE_EQ(Table().GetIonicStrengthTerm(1.0, "u"), 0.006);
}

TEST(ChemistryUnitConverter, IonicStrengthTermIsConcentrationTimesChargeSquared) {
    // 2 meq/l of calcium is 1 mmol/l with z = 2: c·z² = 0.004 mol/l.
    EXPECT_DOUBLE_EQ(Table().GetIonicStrengthTerm(2.0, "ca"), 0.004);
    EXPECT_DOUBLE_EQ(Table().GetIonicStrengthTerm(3.0, "al"), 0.009);
    // A neutral species has charge 0 and adds exactly nothing; the result must not become NaN
    // through a division by that charge.
    EXPECT_EQ(Table().GetIonicStrengthTerm(5.0, "sio2"), 0.0);
    EXPECT_EQ(Table().GetIonicStrengthTerm(5.0, "b"), 0.0);
}

TEST(ChemistryUnitConverter, ActivityFollowsTheDaviesEquation) {
    // At zero ionic strength the exponent is 0 and the factor 1, leaving the molar concentration:
    // 2 meq/l / 2 / 1000 = 0.001 mol/l.
    EXPECT_DOUBLE_EQ(Table().GetActivity(2.0, "ca", 0.0), 0.001);
    EXPECT_DOUBLE_EQ(Table().GetActivity(1.0, "sio2", 0.0), 0.001); // neutral counts as z = 1

    // I = 0.01: sqrt(I)/(1+sqrt(I)) - 0.2 I = 0.1/1.1 - 0.002.
    const double term = 0.1 / 1.1 - 0.002;
    // The 4.0 is the squared charge of calcium. The term is about 0.0889, the exponent about
    // -0.181 and the factor about 0.834, which the literal two lines down confirms without the
    // formula.
    EXPECT_NEAR(Table().GetActivity(2.0, "ca", 0.01), 0.001 * std::exp(-0.509 * 4.0 * term), 1e-15);
    EXPECT_NEAR(Table().GetActivity(1.0, "na", 0.01), 0.001 * std::exp(-0.509 * term), 1e-15);
    EXPECT_NEAR(Table().GetActivity(2.0, "ca", 0.01), 0.000834, 1e-6);

    // The square root of a negative ionic strength is NaN and carries through to the result. It is
    // neither clamped nor reported, so callers must pass zero or more.
    EXPECT_TRUE(std::isnan(Table().GetActivity(1.0, "na", -0.01)));
}

} // namespace
