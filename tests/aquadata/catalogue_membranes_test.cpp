// Membrane catalogue: reverse-osmosis and ultrafiltration.
#include "catalogue_fixture.h"

#include <aquadata/masterdatabase.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using cattest::CatalogueTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Calls MasterDatabase's reverse-osmosis and ultrafiltration lookups and compares the answers with
// literal values, so every number expected here depends on the rows the CatalogueTest fixture
// supplies. Names, types and water types that match no row are expected to give 0, an empty text
// or an empty list rather than an exception. The cleaning frequencies are chosen by the band a
// quality value falls into, and the quality range reports the outer bounds of those bands. The
// last test repeats some numeric reads while the process locale has a decimal comma, then puts the
// old locale back.
TEST_F(CatalogueTest, ReverseOsmosisElementsByDiameter) {
    // E6 is exactly 152.4 mm; EHid is hidden; EMiss lacks its feed spacer.
    struct Case {
        const char* name;
        DiameterConstraint constraint;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"small", DiameterConstraint::Small, {"E4"}},
        {"large", DiameterConstraint::Large, {"E8"}},
        {"all", DiameterConstraint::All, {"E4", "E6", "E8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> names;
        for (const auto& e : MasterDatabase::GetROElements("RO", c.constraint)) names.push_back(e.elementname);
        // Sorting takes the order of the answer out of the check; the expected lists must
        // therefore be written in ascending order.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.expected);
    }
    // Large matches one element, so its fields can be checked one by one. The assertion on the
    // size ends the test before large[0] could index an empty vector.
    const auto large = MasterDatabase::GetROElements("RO", DiameterConstraint::Large);
    ASSERT_EQ(large.size(), 1u);
    const auto& e8 = large[0];
    EXPECT_EQ(e8.elementtype, "BW");
    EXPECT_EQ(e8.status, "A");
    EXPECT_DOUBLE_EQ(e8.permeateflow, 41.6);
    EXPECT_DOUBLE_EQ(e8.saltrejection, 99.7);
    EXPECT_EQ(e8.comment, "8 inch element");
    EXPECT_DOUBLE_EQ(e8.diameter, 203.2);
    EXPECT_DOUBLE_EQ(e8.feedspacer, 34.0);
    EXPECT_DOUBLE_EQ(e8.area, 37.2);
    // All lifts the limit on the diameter only. The module type still filters, so asking for UF
    // gives none of the three RO elements.
    EXPECT_THAT(MasterDatabase::GetROElements("UF", DiameterConstraint::All), IsEmpty());
}

TEST_F(CatalogueTest, MembraneDiameterAndElementMapping) {
    EXPECT_DOUBLE_EQ(MasterDatabase::GetMembraneDiameter("RO", "E4"), 101.6);
    // An unknown element reads as 0.0, so a caller has to treat 0 as "no diameter".
    EXPECT_DOUBLE_EQ(MasterDatabase::GetMembraneDiameter("RO", "None"), 0.0);
    EXPECT_EQ(MasterDatabase::GetROElementMapping("RO", "BW"), "BWRO");
    EXPECT_EQ(MasterDatabase::GetROElementMapping("RO", "SW"), "SW") << "no mapping: the type itself";
}

TEST_F(CatalogueTest, UltrafiltrationElementsLeaveOutHiddenOnes) {
    std::vector<std::string> names;
    for (const auto& e : MasterDatabase::GetUFElements()) names.push_back(e.elementname);
    EXPECT_THAT(names, UnorderedElementsAre("UF1", "UF2"));
}

TEST_F(CatalogueTest, CleaningChemicals) {
    const auto hcl = MasterDatabase::UF_GetChemical("HCl");
    EXPECT_DOUBLE_EQ(hcl.concentrationAsDeliveredProzent, 30.0);
    EXPECT_DOUBLE_EQ(hcl.concentrationAsDelivered, 360.0);
    EXPECT_DOUBLE_EQ(hcl.density, 1.15) << "third field takes the fourth column";
    EXPECT_DOUBLE_EQ(hcl.concentrationAsApplied, 0.5);
    const auto none = MasterDatabase::UF_GetChemical("H2SO4"); // no characteristics row
    // One check covers all four fields: the sum is 0 when each of them kept its zero default,
    // given that none is negative.
    EXPECT_DOUBLE_EQ(none.concentrationAsDeliveredProzent + none.concentrationAsDelivered + none.density +
                         none.concentrationAsApplied,
                     0.0);

    EXPECT_EQ(MasterDatabase::UF_GetChemicalDisplayname("NaOCl"), "Sodium hypochlorite");
    // H2SO4 is a listed chemical (it appears under ACID below) and still has no display name, so
    // an empty text does not mean the chemical is unknown.
    EXPECT_EQ(MasterDatabase::UF_GetChemicalDisplayname("H2SO4"), "");
    EXPECT_EQ(MasterDatabase::UF_GetChemicalDisplaynameShortByName("NaOH"), "NaOH");
    EXPECT_EQ(MasterDatabase::UF_GetChemicalDisplaynameShortByName("None"), "");
    // The short name can be reached from either side: the name "NaOH" and the display name
    // "Caustic soda" both lead to "NaOH".
    EXPECT_EQ(MasterDatabase::UF_GetChemicalDisplaynameShortByDisplayName("Caustic soda"), "NaOH");
    EXPECT_EQ(MasterDatabase::UF_GetChemicalDisplaynameShortByDisplayName("None"), "");
    EXPECT_THAT(MasterDatabase::UF_GetChemicalyByType("ACID"), UnorderedElementsAre("HCl", "H2SO4"));
    EXPECT_THAT(MasterDatabase::UF_GetChemicalyByType("NONE"), IsEmpty());

    EXPECT_DOUBLE_EQ(MasterDatabase::UF_GetChemicalByDisplayName("Sodium hypochlorite").concentrationAsDelivered,
                     150.0);
    EXPECT_DOUBLE_EQ(MasterDatabase::UF_GetChemicalByDisplayName("Nothing").concentrationAsDelivered, 0.0);
}

TEST_F(CatalogueTest, CleaningFrequencyBandsAreLowerInclusiveUpperExclusive) {
    // SW bands: [0,10) 1/2/3, [10,20) 4/5/6, [20,50) 7/8/9.
    struct Case {
        const char* name;
        std::string waterType;
        double q;
        double acid, basic, chlorine;
    };
    // A q of 10 misses [0,10) because the upper bound is exclusive, and takes 4/5/6 from [10,20).
    // The top band is the exception: 50 and 1000 lie at or above its upper bound and still get
    // 7/8/9, whereas -1, below the lowest bound, gets zeros.
    const Case cases[] = {
        {"first band", "SW", 5, 1, 2, 3},
        {"lower bound belongs to its band", "SW", 0, 1, 2, 3},
        {"upper bound belongs to the next band", "SW", 10, 4, 5, 6},
        {"top band", "SW", 49.9, 7, 8, 9},
        {"at the top", "SW", 50, 7, 8, 9},
        {"above every band", "SW", 1000, 7, 8, 9},
        {"below every band", "SW", -1, 0, 0, 0},
        {"other water type", "GW", 5, 0.5, 0.25, 0.125},
        {"water type without bands", "XX", 5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The acid frequency comes first and the basic one second. Both are doubles, so swapped
        // names would still compile and only the differing values in the table would show it.
        const auto [acid, basic] = MasterDatabase::UF_GetMaintenanceCleaningFrequencyAcidBasic(c.waterType, c.q);
        EXPECT_DOUBLE_EQ(acid, c.acid);
        EXPECT_DOUBLE_EQ(basic, c.basic);
        EXPECT_DOUBLE_EQ(MasterDatabase::UF_GetMaintenanceCleaningFrequencyChlorine(c.waterType, c.q), c.chlorine);
    }
}

TEST_F(CatalogueTest, CleaningFrequencyOfTwoValuesUsesTheGreater) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 2 lies in [0,10) and 15 in [10,20); the greater decides, so the whole answer must equal that
    // for 15 alone. The next check puts the greater value first, so that neither argument position
    // is favoured.
    EXPECT_EQ(MasterDatabase::UF_GetMaintenanceCleaningFrequencyAcidBasic("SW", 2, 15),
              MasterDatabase::UF_GetMaintenanceCleaningFrequencyAcidBasic("SW", 15));
    EXPECT_EQ(MasterDatabase::UF_GetMaintenanceCleaningFrequencyAcidBasic("SW", 25, 5),
              MasterDatabase::UF_GetMaintenanceCleaningFrequencyAcidBasic("SW", 25));
    EXPECT_DOUBLE_EQ(MasterDatabase::UF_GetMaintenanceCleaningFrequencyChlorine("SW", 2, 15), 6.0);
    // Any ordered comparison with NaN is false, so a plain maximum could return either argument.
    // Here 5 has to win, which gives 3 from the band [0,10).
    EXPECT_DOUBLE_EQ(MasterDatabase::UF_GetMaintenanceCleaningFrequencyChlorine("SW", 5, nan), 3.0)
        << "a value that is no number: the first counts";
}

TEST_F(CatalogueTest, QualityRangeOfAWaterType) {
    EXPECT_DOUBLE_EQ(MasterDatabase::UF_GetMaxQualityValue("SW"), 50.0);
    EXPECT_DOUBLE_EQ(MasterDatabase::UF_GetMinQualityValue("SW"), 0.0);
    // GW starts at 5, so the GW row with q = 5 in the band test sits exactly on an inclusive lower
    // bound.
    EXPECT_DOUBLE_EQ(MasterDatabase::UF_GetMinQualityValue("GW"), 5.0);
    // No bands: the default answer, not an exception.
    EXPECT_DOUBLE_EQ(MasterDatabase::UF_GetMaxQualityValue("XX"), 0.0);
    EXPECT_DOUBLE_EQ(MasterDatabase::UF_GetMinQualityValue("XX"), 0.0);
}

TEST_F(CatalogueTest, UltrafiltrationMembraneProperties) {
    const auto uf1 = MasterDatabase::UF_GetMembraneProperties("UF1");
    EXPECT_EQ(uf1.name, "UF1");
    EXPECT_EQ(uf1.area, 50);
    EXPECT_EQ(uf1.deadVolume, 15);
    EXPECT_DOUBLE_EQ(uf1.airScour, 12.0);
    EXPECT_DOUBLE_EQ(uf1.backwashFlow, 2.5);
    const auto uf2 = MasterDatabase::UF_GetMembraneProperties("UF2");
    EXPECT_DOUBLE_EQ(uf2.airScour, 0.0) << "missing value reads 0";
    EXPECT_EQ(uf2.area, 70);
    // A quote in the name is bound, not pasted into the statement.
    const auto quoted = MasterDatabase::UF_GetMembraneProperties("UF'1");
    // The name comes back with its quote intact while the area is 0, so a filled name alone does
    // not show that any numbers were found.
    EXPECT_EQ(quoted.name, "UF'1");
    EXPECT_EQ(quoted.area, 0);
}

TEST_F(CatalogueTest, SettingTextsReadAsNumbersUnderACommaLocale) {
    // The catalogue keeps these numbers as texts with a decimal point; the
    // process locale (here one with a decimal comma) must not change them.
    struct NumericLocale {
        // With a null pointer setlocale only reports the current locale. The text it points to may
        // be overwritten by a later call, hence the copy into a string.
        std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        // Runs on every way out, including the early returns of GTEST_SKIP and ASSERT_EQ. Without
        // it the decimal comma would stay in force for later tests in the same process.
        ~NumericLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    } restore;
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    // These reads must come after the switch of locale. A locale-dependent parse would stop at the
    // point and turn "101.6" into 101 and "0.35" into 0.
    const double diameter = MasterDatabase::GetMembraneDiameter("RO", "E4");
    const auto uf1 = MasterDatabase::UF_GetMembraneProperties("UF1");
    const auto large = MasterDatabase::GetROElements("RO", DiameterConstraint::Large);
    const double dp = MasterDatabase::GetPressureDropCoefficient("ResA");
    EXPECT_DOUBLE_EQ(diameter, 101.6);
    EXPECT_DOUBLE_EQ(uf1.backwashFlow, 2.5);
    ASSERT_EQ(large.size(), 1u);
    EXPECT_DOUBLE_EQ(large[0].diameter, 203.2);
    EXPECT_DOUBLE_EQ(dp, 0.35);
}
