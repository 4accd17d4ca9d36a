/*
 * Checks the chemistry data records from three sides: the entry table of Ions, the values that
 * default-constructed records hold, and what copying, moving and self-assignment preserve.
 * Ions::Entries() pairs a key with a pointer to member, so a test can reach a listed concentration
 * through ions.*e.member without naming the field. ExpectAllUnits builds on this to check a whole
 * Ions object, both standalone and inside a Liquid. Each test builds its own records, so none
 * depends on another having run.
 */
#include <aquashared/feedconfig.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Walks the entry table, so an ion added there is covered without a change here. The trace names
// the key, because a failing line number is the same for every ion. The two sums are plain numbers
// outside the table and need their own checks.
void ExpectAllUnits(const Ions& ions, const std::string& unit) {
    for (const Ions::Entry& e : Ions::Entries()) {
        SCOPED_TRACE(std::string(e.key));
        EXPECT_EQ((ions.*e.member).unit, unit);
        EXPECT_EQ((ions.*e.member).value, 0.0);
    }
    EXPECT_EQ(ions.cationSum, 0.0);
    EXPECT_EQ(ions.anionSum, 0.0);
}

TEST(ChemistryRecords, IonsHaveTheFixedKeyOrder) {
    const char* keys[] = {"na",  "ca",   "mg",  "k",        "sr",       "ba",     "nh4",     "fe2", "mn",
                          "al",  "x1",   "x2",  "eta.plus", "mor.plus", "h.plus", "na.plus", "cl",  "so4",
                          "co3", "hco3", "no3", "f",        "sio2",     "b",      "po4",     "br",  "as3",
                          "as5", "y1",   "y2",  "oh.minus", "co2",      "cl.plus"};
    const auto& entries = Ions::Entries();
    // Must stop the test on a mismatch: the loop below indexes keys by the table's size and would
    // read past the array if the table were longer.
    ASSERT_EQ(std::size(keys), entries.size());
    Ions ions;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(entries[i].key, keys[i]);
        // Comparing addresses shows that Find returns the member of this very object, not a copy.
        EXPECT_EQ(ions.Find(keys[i]), &(ions.*entries[i].member));
        // Record order is member order.
        if (i > 0) {
            EXPECT_LT(static_cast<const void*>(&(ions.*entries[i - 1].member)),
                      static_cast<const void*>(&(ions.*entries[i].member)));
        }
    }
    // Lookup is case-sensitive, and an unknown key gives null, so callers must check before
    // dereferencing.
    EXPECT_EQ(ions.Find("NA"), nullptr);
    EXPECT_EQ(ions.Find("nh3"), nullptr);
    // An entry can borrow another ion's tableKey. The numbers are positions in keys, so inserting
    // an entry earlier shifts them.
    EXPECT_EQ(Ions::Entries()[10].tableKey, "na"); // x1
    EXPECT_EQ(Ions::Entries()[15].tableKey, "na"); // na.plus
    EXPECT_EQ(Ions::Entries()[28].tableKey, "cl"); // y1
    EXPECT_EQ(Ions::Entries()[32].tableKey, "cl"); // cl.plus
}

TEST(ChemistryRecords, DefaultsCarryTheirUnitTexts) {
    ExpectAllUnits(Ions(), "meq/l");
    ExpectAllUnits(Ions(std::string("ppm")), "ppm");
    EXPECT_EQ(IonConcentration().value, 0.0);
    EXPECT_TRUE(IonConcentration().unit.empty());

    const Liquid liquid;
    EXPECT_FALSE(liquid.reservedFlag);
    EXPECT_EQ(liquid.analysisType, AnalysisType::FULL);
    // Code 1 is Celsius, so the default is 0 degrees Celsius, not absolute zero.
    EXPECT_EQ(liquid.temperature, Temperature(0.0, 1));
    EXPECT_FALSE(liquid.calculationConfig.calculateCo2);
    EXPECT_FALSE(liquid.calculationConfig.uniformInputUnit);
    EXPECT_EQ(liquid.flowRate, 0.0);
    EXPECT_EQ(liquid.a2A1a2, 0.0);
    for (double d : liquid.reservedC) EXPECT_EQ(d, 0.0);
    for (const std::string& s : liquid.reservedTexts) EXPECT_TRUE(s.empty());
    EXPECT_FALSE(liquid.optionalParameters.clFree.enabled);
    ExpectAllUnits(liquid.ions, "meq/l");
    ExpectAllUnits(liquid.mglIons, "mg/l");
    ExpectAllUnits(liquid.origIons, "meq/l");

    const FeedConfig config;
    EXPECT_FALSE(config.calculateBlend);
    EXPECT_FALSE(config.copyWaterQuality);
    EXPECT_TRUE(config.feeds.empty());
    EXPECT_EQ(config.flowRateInit, 0.0);
    EXPECT_FALSE(config.blendInput.flowNeedsInit);
    // Unlike the Ions units above, these unit texts start empty.
    EXPECT_TRUE(config.blendInput.units.na.empty());

    const FeedResult result;
    EXPECT_TRUE(result.flowFractions.empty());
    EXPECT_TRUE(result.units.empty());
    EXPECT_FALSE(result.blendCalculated);
}

// Gives the fields values that differ from their defaults, so a copy that skipped one would show.
TEST(ChemistryRecords, CopiesAndMovesCarryTheReservedFields) {
    Liquid liquid;
    liquid.reservedFlag = true;
    liquid.reservedA = {1.0, 2.0, 3.0};
    liquid.reservedB = {4.0, 5.0};
    liquid.reservedC[10] = 6.0;
    liquid.reservedD = {7.0, 8.0, 9.0, 10.0, 11.0, 12.0};
    liquid.reservedTexts[0] = "first";
    liquid.reservedTexts[10] = "last";
    liquid.a3 = 0.5;
    liquid.co2Nk = 0.25;
    liquid.origIons.ca = {3.0, "mg/l"};
    liquid.temperature = Temperature(50.0, 2);

    Liquid copy(liquid);
    Liquid assigned;
    assigned = liquid;
    // Copy construction and copy assignment are separate operations, so both results go through
    // the same checks.
    for (const Liquid* l : {&copy, &assigned}) {
        EXPECT_TRUE(l->reservedFlag);
        EXPECT_EQ(l->reservedA, liquid.reservedA);
        EXPECT_EQ(l->reservedB, liquid.reservedB);
        EXPECT_EQ(l->reservedC, liquid.reservedC);
        EXPECT_EQ(l->reservedD, liquid.reservedD);
        EXPECT_EQ(l->reservedTexts, liquid.reservedTexts);
        EXPECT_EQ(l->a3, 0.5);
        EXPECT_EQ(l->co2Nk, 0.25);
        EXPECT_EQ(l->origIons.ca.unit, "mg/l");
        EXPECT_EQ(l->temperature, Temperature(50.0, 2));
    }

    Liquid moved(std::move(copy));
    EXPECT_EQ(moved.reservedTexts[10], "last");
    copy = assigned; // a moved-from record stays usable
    EXPECT_EQ(copy.reservedTexts[0], "first");

    // The reference allows a self-assignment without the compiler warning that the direct form can
    // draw; the strings must survive it.
    Liquid& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.reservedTexts[0], "first");
}

} // namespace
