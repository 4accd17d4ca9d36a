// Water chemistry catalogue.
#include "catalogue_fixture.h"

#include <aquadata/masterdatabase.h>

#include <gmock/gmock.h>

using cattest::CatalogueTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Checks the chemistry lookups by comparing what the static MasterDatabase getters return with
// literal values from the sample rows, so a change to those rows has to be matched here. Besides
// plain field mapping, the tests pin down two things callers depend on: the order of returned
// lists, and the shape of a miss, which is a blank record, an empty text or an empty list rather
// than an exception.
TEST_F(CatalogueTest, BrixToViscosityAxesAreSortedAndUniqueViscositiesInRowOrder) {
    // Rows: (15,20,1.9), (10,30,1.2), (10,20,1.5), (15,30,1.6).
    const auto table = MasterDatabase::GetBrixToViscosityTable();
    EXPECT_THAT(table.brix, ElementsAre(10.0, 15.0));
    EXPECT_THAT(table.temperature, ElementsAre(20.0, 30.0));
    // The viscosities are not rearranged to follow the sorted axes. Brix 10 at 20 degrees sits at
    // position 0 on both axes, yet its viscosity 1.5 is third here, because its row is third.
    EXPECT_THAT(table.viscosity, ElementsAre(1.9, 1.2, 1.5, 1.6));
}

TEST_F(CatalogueTest, PeriodicSystem) {
    const Element ca = MasterDatabase::GetElementFromPeriodicSystem("Ca");
    EXPECT_EQ(ca.element, "Ca");
    EXPECT_EQ(ca.name, "Calcium");
    EXPECT_DOUBLE_EQ(ca.atomicmass, 40.078);
    EXPECT_EQ(ca.atomicnumber, 20);
    EXPECT_EQ(ca.elementClass, "Alkaline earth metal");
    EXPECT_EQ(ca.electronconfig, "[Ar] 4s2");
    EXPECT_EQ(ca.group1, 2);
    EXPECT_EQ(ca.group2, "IIA");
    EXPECT_EQ(ca.period, 4);
    EXPECT_EQ(ca.state, "solid");
    EXPECT_EQ(ca.oxidationnumbers, "+2");
    EXPECT_EQ(ca.oxnumbercommon, 2);

    // An unknown symbol gives a record with blank text and zero numbers, so a caller has to look
    // at the fields to notice the miss.
    const Element none = MasterDatabase::GetElementFromPeriodicSystem("Xx");
    EXPECT_EQ(none.element, "");
    EXPECT_EQ(none.atomicnumber, 0);
    EXPECT_DOUBLE_EQ(none.atomicmass, 0.0);

    std::vector<std::string> symbols;
    for (const auto& e : MasterDatabase::GetElementsFromPeriodicSystem()) symbols.push_back(e.element);
    // ElementsAre checks order as well as content. The order is by symbol, not by atomic number,
    // which would put H first.
    EXPECT_THAT(symbols, ElementsAre("C", "Ca", "H", "O"));
}

TEST_F(CatalogueTest, FeedMediumsByIdRowIdAndInputMode) {
    struct Case {
        const char* name;
        DBObjects::FeedMedium medium;
        int rowid;
        std::string id;
    };
    // The lookups run while this array is built, before any SCOPED_TRACE is set, so an exception
    // from one of them would not carry its case name. An id held by two rows gives the same blank
    // record as an unknown id: the text lookup wants exactly one match.
    const Case cases[] = {
        {"by id", MasterDatabase::GetFeedMedium(std::string("SUGAR")), 2, "SUGAR"},
        {"by row id", MasterDatabase::GetFeedMedium(1), 1, "WATER"},
        {"id shared by two rows", MasterDatabase::GetFeedMedium(std::string("DUPM")), 0, ""},
        {"unknown id", MasterDatabase::GetFeedMedium(std::string("NONE")), 0, ""},
        {"unknown row id", MasterDatabase::GetFeedMedium(99), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.medium.rowid, c.rowid);
        EXPECT_EQ(c.medium.id, c.id);
    }
    const auto sugar = MasterDatabase::GetFeedMedium(2);
    EXPECT_EQ(sugar.mtype, "IX");
    EXPECT_EQ(sugar.name, "Sugar solution");
    EXPECT_DOUBLE_EQ(sugar.tempmin, 10.0);
    EXPECT_DOUBLE_EQ(sugar.tempmax, 80.0);
    EXPECT_DOUBLE_EQ(sugar.density, 1100.0);

    const auto organics = MasterDatabase::GetFeedMediums("IX", "INPUT_ORGANICS");
    // ASSERT rather than EXPECT, because the next lines index the vector and must not run when it
    // is empty.
    ASSERT_EQ(organics.size(), 1u);
    EXPECT_EQ(organics[0].id, "SUGAR");
    EXPECT_EQ(organics[0].rowid, 2);
    EXPECT_EQ(MasterDatabase::GetFeedMediums("IX", "INPUT_IONS").size(), 2u);
    EXPECT_THAT(MasterDatabase::GetFeedMediums("IX", "INPUT_NONE"), IsEmpty());
    // Four fits WATER, SUGAR and the two rows sharing DUPM: the full list keeps rows that the
    // lookup by id refuses to choose between.
    EXPECT_EQ(MasterDatabase::GetFeedMediums().size(), 4u);
}

TEST_F(CatalogueTest, IonUnitSets) {
    EXPECT_THAT(MasterDatabase::GetIonUnitSet("IONS"), ElementsAre("mg/l", "meq/l", "ppm CaCO3"));
    EXPECT_THAT(MasterDatabase::GetIonUnitSet("NONE"), IsEmpty());
}

TEST_F(CatalogueTest, IonsByLikePatterns) {
    struct Case {
        const char* name;
        std::string id, kind, ionName;
        std::vector<std::string> expected;
    };
    // The three patterns must all match, and "%" leaves a column open. "S%" applies to the name
    // and not the id, which is why Na is expected beside SO4. The ids are compared in order too.
    const Case cases[] = {
        {"all", "%", "%", "%", {"Na", "Ca", "Cl", "SO4"}}, {"one id", "Ca", "%", "%", {"Ca"}},
        {"ASCII case ignored", "na", "%", "%", {"Na"}},    {"no wildcard means equal text", "C", "%", "%", {}},
        {"prefix", "C%", "%", "%", {"Ca", "Cl"}},          {"kind", "%", "ANION", "%", {"Cl", "SO4"}},
        {"name", "%", "%", "S%", {"Na", "SO4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ids;
        for (const auto& ion : MasterDatabase::GetIons(c.id, c.kind, c.ionName)) ids.push_back(ion.ionid);
        EXPECT_EQ(ids, c.expected);
    }
    // at(0) throws on an empty list, so a missing ion fails the test instead of reading past the
    // end.
    const auto so4 = MasterDatabase::GetIons("SO4", "%", "%").at(0);
    EXPECT_EQ(so4.ionkind, "ANION");
    EXPECT_DOUBLE_EQ(so4.valency, -2.0);
    // The conversion factor is unsigned although the valency is signed: 96.06 / 2 = 48.03 for a
    // valency of -2.
    EXPECT_DOUBLE_EQ(so4.meqlconv, 48.03);
    EXPECT_DOUBLE_EQ(so4.molweight, 96.06);
    EXPECT_DOUBLE_EQ(so4.condcoef, 1.5);
    EXPECT_EQ(so4.ionname, "Sulphate");
    EXPECT_EQ(so4.ionxml, "<ion id=\"SO4\"/>");
}

TEST_F(CatalogueTest, LiquidSettingNeedsExactlyOneRow) {
    const auto temp = MasterDatabase::GetLiquidSetting("IX", 2, "temp");
    EXPECT_TRUE(temp.found);
    EXPECT_EQ(temp.mtype, "IX");
    EXPECT_EQ(temp.liquidtype, 2);
    EXPECT_EQ(temp.name, "temp");
    EXPECT_EQ(temp.type, "double");
    EXPECT_EQ(temp.unit, "°C");
    EXPECT_EQ(temp.defaultval, "60");
    EXPECT_EQ(temp.range, "10-80");
    EXPECT_DOUBLE_EQ(temp.minval, 10.0);
    EXPECT_DOUBLE_EQ(temp.maxval, 80.0);
    // The list's element type is deduced from the first pair, the only one that spells it out.
    // "temp" exists for liquid type 2, so asking for 3 shows that the liquid type is part of the
    // key.
    for (const auto& [name, liquid] : {std::pair<std::string, int>{"dup", 1}, {"none", 1}, {"temp", 3}}) {
        SCOPED_TRACE(name);
        const auto s = MasterDatabase::GetLiquidSetting("IX", liquid, name);
        EXPECT_FALSE(s.found);
        EXPECT_EQ(s.name, "");
        // A miss does not echo the request: liquidtype is 0, not the 1 or 3 that was asked for.
        EXPECT_EQ(s.liquidtype, 0);
    }
}

TEST_F(CatalogueTest, OrganicsWaterTypesAndLiquidTypes) {
    const auto organics = MasterDatabase::GetOrganics("IX");
    ASSERT_EQ(organics.size(), 2u);
    EXPECT_EQ(organics[0].id, "COD");
    EXPECT_EQ(organics[0].name, "Chemical oxygen demand");
    EXPECT_EQ(organics[1].id, "TOC");
    EXPECT_THAT(MasterDatabase::GetOrganics("XX"), IsEmpty());

    EXPECT_EQ(MasterDatabase::GetWaterTypeDescription("GW"), "Ground water");
    EXPECT_EQ(MasterDatabase::GetWaterTypeDescription("XX"), "");

    const auto uf = MasterDatabase::GetWaterTypes("UF");
    ASSERT_EQ(uf.size(), 2u);
    // SW comes before GW, so the list is not sorted by code.
    EXPECT_EQ(uf[0].watertype, "SW");
    EXPECT_EQ(uf[0].description, "Surface water");
    EXPECT_EQ(uf[1].watertype, "GW");
    EXPECT_EQ(uf[1].status, "D");
    EXPECT_THAT(MasterDatabase::GetWaterTypes("XX"), IsEmpty());

    EXPECT_THAT(MasterDatabase::GetLiquidTypes(), ElementsAre(Pair(1L, "Water"), Pair(2L, "Sugar solution")));
}
