// The water library of the catalogue and the user's library in the project database.
#include "catalogue_fixture.h"
#include "dbcore_testdb.h"

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>

#include <gmock/gmock.h>

using cattest::CatalogueTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Reduces waters to their ids and keeps their order, so that comparing with a list of ids also
// checks the sorting of the query.
std::vector<int> Ids(const std::vector<DBObjects::WaterLibWater>& waters) {
    std::vector<int> ids;
    for (const auto& w : waters) ids.push_back(w.id);
    return ids;
}

} // namespace

// ---- Catalogue library ---------------------------------------------------------

TEST_F(CatalogueTest, WaterLibraryCategoriesAndCountries) {
    const auto categories = MasterDatabase::WaterLib_GetCategories();
    ASSERT_EQ(categories.size(), 3u);
    // Ground water has id 2 and still comes first, ahead of Sea water, so the position in this
    // list says nothing about the id.
    EXPECT_EQ(categories[0].category, "Ground water");
    EXPECT_EQ(categories[0].id, 2);
    EXPECT_TRUE(categories[0].userEntry);
    EXPECT_EQ(categories[1].category, "Sea water");
    EXPECT_FALSE(categories[1].userEntry) << "only exactly 1 marks a user entry";
    EXPECT_FALSE(categories[2].userEntry);

    // The argument is a category id. Each country carries that id in its category field, and a
    // category without countries gives an empty list.
    const auto countries = MasterDatabase::WaterLib_GetCountries(1);
    ASSERT_EQ(countries.size(), 2u);
    EXPECT_EQ(countries[0].country, "France");
    EXPECT_EQ(countries[0].id, 11);
    EXPECT_EQ(countries[0].category, 1);
    EXPECT_EQ(countries[1].country, "Germany");
    EXPECT_THAT(MasterDatabase::WaterLib_GetCountries(9), IsEmpty());
}

// The number of criteria decides what they mean: one is a category, two are a country followed by
// its category, and none or three apply no filter. Swapping the two ids would therefore ask a
// different question.
TEST_F(CatalogueTest, WaterLibraryWatersByCriteria) {
    // Water 104 has no country row and is never listed.
    struct Case {
        const char* name;
        std::vector<int> criteria;
        std::vector<int> expected;
    };
    // The ids are not in numeric order, and the expected lists fix the order the query must
    // deliver. Country 10 keeps 101 and 100 in the sequence they have in the full list.
    const Case cases[] = {
        {"no ids: every water", {}, {102, 101, 100, 103}},
        {"three ids: every water", {1, 2, 3}, {102, 101, 100, 103}},
        {"category", {1}, {102, 101, 100}},
        {"country and category", {10, 1}, {101, 100}},
        {"country of another category", {10, 2}, {}},
        {"unknown category", {7}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ids(MasterDatabase::WaterLib_GetWatersByCriteria(c.criteria)), c.expected);
    }
    // The criteria {11, 1} name the country by id, while the result carries its name, so a caller
    // cannot feed the country field back in as a criterion.
    const auto paris = MasterDatabase::WaterLib_GetWatersByCriteria({11, 1}).at(0);
    EXPECT_EQ(paris.country, "France") << "the country's name";
    EXPECT_EQ(paris.category, 1);
    EXPECT_EQ(paris.place, "Paris");
    EXPECT_EQ(paris.name, "River");
    // Catalogue waters are marked 0 here; waters from the user library carry 1 in the same field.
    EXPECT_EQ(paris.userEntry, 0);
}

// Each value is a row of its own that names the water it belongs to. A water without values, such
// as 101, gives an empty list and not an error.
TEST_F(CatalogueTest, WaterLibraryAnalysis) {
    const auto analysis = MasterDatabase::WaterLib_GetAnalysisById(100);
    ASSERT_EQ(analysis.size(), 2u);
    EXPECT_EQ(analysis[0].label, "Calcium");
    EXPECT_EQ(analysis[0].name, "Feed/Ca");
    EXPECT_EQ(analysis[0].value, "40");
    EXPECT_EQ(analysis[0].unit, "mg/l");
    EXPECT_EQ(analysis[1].water, 100);
    EXPECT_THAT(MasterDatabase::WaterLib_GetAnalysisById(101), IsEmpty());
}

// ---- User library ----------------------------------------------------------------

class UserWaterLibraryTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so this member exists before the test body
    // runs and is destroyed after it. The library calls need an open project database: without
    // one, reads throw and writes fail.
    testsupport::ProjectStore m_db;

    // Two countries with three waters and their analyses.
    void Fill() {
        // The order matters: countries come before their waters, and waters before their values,
        // because a save below a missing parent is refused. ASSERT_TRUE returns from the function
        // it stands in, so Fill has to return void.
        ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserCountry(1, "Germany"));
        ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserCountry(2, "France"));
        ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserWater(1, 1, "Berlin", "River"));
        ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserWater(2, 1, "Aachen", "Well"));
        ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserWater(3, 2, "Paris", "River"));
        // The arguments are the water id, the key, its group, the label, the value and the unit.
        // Group and key are stored as one name: "Feed" and "Ca" are read back as "Feed/Ca".
        ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserLiquidDetail(1, "Na", "Feed", "Sodium", "12.5", "mg/l"));
        ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserLiquidDetail(1, "Ca", "Feed", "Calcium", "40", "mg/l"));
        // Water 2 is left without values on purpose of later tests: they add its first one
        // themselves or count on it being empty.
        ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserLiquidDetail(3, "Na", "Feed", "Sodium", "3", "mg/l"));
    }
};

// The next id is the largest stored id plus one, and 1 for an empty table. After Fill, the
// countries 1 and 2 give 3, and the waters 1 to 3 give 4.
TEST_F(UserWaterLibraryTest, NextIdsStartAtOneAndFollowTheLargestId) {
    EXPECT_EQ(ProjectDatabase::GetNextWaterLibCountryId(), 1);
    EXPECT_EQ(ProjectDatabase::GetNextWaterLibWatersId(), 1);
    Fill();
    EXPECT_EQ(ProjectDatabase::GetNextWaterLibCountryId(), 3);
    EXPECT_EQ(ProjectDatabase::GetNextWaterLibWatersId(), 4);
}

TEST_F(UserWaterLibraryTest, CategoriesAndCountries) {
    // The categories of this test alone, without the schema's own.
    dbtest::ProjectSql("DELETE FROM user_waterlibcategories");
    // The second row stores 2 in userEntry to show that the flag is compared with 1 and not merely
    // tested for being non-zero.
    dbtest::ProjectSql(
        "INSERT INTO user_waterlibcategories (id, category, userEntry) VALUES (1,'Mine',1),(2,'Other',2)");
    const auto categories = ProjectDatabase::WaterLib_GetUserCategories();
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_TRUE(categories[0].userEntry);
    EXPECT_FALSE(categories[1].userEntry) << "only exactly 1 marks a user entry";

    Fill();
    // Fill passes no category when it saves a country, yet the countries are found under category
    // 1 and report it. Category 2 therefore stays empty. France comes first although its id is the
    // larger one.
    const auto countries = ProjectDatabase::WaterLib_GetUserCountries(1);
    ASSERT_EQ(countries.size(), 2u);
    EXPECT_EQ(countries[0].country, "France");
    EXPECT_EQ(countries[0].category, 1);
    EXPECT_EQ(countries[0].userEntry, 1);
    EXPECT_THAT(ProjectDatabase::WaterLib_GetUserCountries(2), IsEmpty());

    EXPECT_EQ(ProjectDatabase::WaterLib_GetUserCountry("Germany").id, 1);
    // A name that is not found yields a default record, so callers must test the id for -1 before
    // they use the other fields.
    const auto none = ProjectDatabase::WaterLib_GetUserCountry("Spain");
    EXPECT_EQ(none.id, -1);
    EXPECT_EQ(none.category, 0);
    EXPECT_EQ(none.country, "");
    EXPECT_EQ(ProjectDatabase::WaterLib_GetUserCountry("germany").id, -1) << "exact name";
}

TEST_F(UserWaterLibraryTest, WatersByCriteriaAndByValues) {
    Fill();
    // The order fits country name first and place second: Paris in France (3), then Aachen (2) and
    // Berlin (1) in Germany.
    EXPECT_THAT(Ids(ProjectDatabase::WaterLib_GetUserWatersByCriteria({})), ElementsAre(3, 2, 1));
    EXPECT_THAT(Ids(ProjectDatabase::WaterLib_GetUserWatersByCriteria({1})), ElementsAre(3, 2, 1));
    // With two criteria the first is the country and the second the category, as in the catalogue
    // library. {1, 2} asks for Germany in category 2 and finds nothing.
    EXPECT_THAT(Ids(ProjectDatabase::WaterLib_GetUserWatersByCriteria({1, 1})), ElementsAre(2, 1));
    EXPECT_THAT(Ids(ProjectDatabase::WaterLib_GetUserWatersByCriteria({1, 2})), IsEmpty());

    struct Case {
        const char* name;
        long country;
        std::string place, source;
        int water;
        std::vector<int> expected;
    };
    // For country and water, -1 means no restriction; for the two texts "%" does the same. In
    // "pattern in the place", "%e%" fits both Aachen and Berlin. "no match" fails because Berlin
    // belongs to country 1, not 2.
    const Case cases[] = {
        {"place and source alone", -1, "Paris", "River", -1, {3}},
        {"source pattern", -1, "%", "River", -1, {3, 1}},
        {"country", 1, "%", "%", -1, {2, 1}},
        {"water id", -1, "%", "%", 2, {2}},
        {"pattern in the place", 1, "%e%", "%", -1, {2, 1}},
        {"no match", 2, "Berlin", "%", -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ids(ProjectDatabase::WaterLib_GetUserWatersByValues(c.country, c.place, c.source, c.water)),
                  c.expected);
    }
    // The search runs without a country id, and the result still carries the country's name, taken
    // from the row the water refers to.
    const auto paris = ProjectDatabase::WaterLib_GetUserWatersByValues(-1, "Paris", "River", -1).at(0);
    EXPECT_EQ(paris.country, "France");
    EXPECT_EQ(paris.category, 1);
    EXPECT_EQ(paris.userEntry, 1);
}

// This lookup decides which water a save replaces, so it must not treat its texts as patterns the
// way WaterLib_GetUserWatersByValues does. A pattern match could pick a different water and
// overwrite it.
TEST_F(UserWaterLibraryTest, FindingTheWaterToOverwriteComparesExactly) {
    Fill();
    // As a pattern, "Ber_in" would fit Berlin as well, since an underscore stands for any one
    // character. Stored next to Berlin, it shows whether the comparison is exact: the answer must
    // be 4, not 1.
    ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserWater(4, 1, "Ber_in", "River"));
    struct Case {
        const char* name;
        std::string place, source;
        int expected;
    };
    const Case cases[] = {
        {"exact", "Berlin", "River", 1},
        {"underscore is a character", "Ber_in", "River", 4},
        {"percent matches nothing", "%", "River", -1},
        {"case counts", "berlin", "river", -1},
        {"other country", "Paris", "River", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The country is fixed at 1, so Paris, which is stored under country 2, is not found even
        // though place and source are right.
        EXPECT_EQ(ProjectDatabase::WaterLib_FindUserWater(1, c.place, c.source).id, c.expected);
    }
}

TEST_F(UserWaterLibraryTest, AnalysisReadsValuesAsTextAndDetailsAreReplaced) {
    Fill();
    // The value 7.5 is written without quotes, as a number, while the library's own saves pass
    // text. The read must cope with both.
    dbtest::ProjectSql(
        "INSERT INTO user_waterlibattr (water, name, label, value, unit) VALUES (2,'Feed/pH','pH',7.5,'')");
    EXPECT_EQ(ProjectDatabase::WaterLib_GetUserAnalysisById(2).at(0).value, "7.5") << "any stored kind reads as text";

    auto analysis = ProjectDatabase::WaterLib_GetUserAnalysisById(1);
    ASSERT_EQ(analysis.size(), 2u);
    // Sodium was saved first, but Calcium is read first, so the rows are sorted and do not follow
    // the order of saving.
    EXPECT_EQ(analysis[0].label, "Calcium");
    EXPECT_EQ(analysis[0].name, "Feed/Ca");
    EXPECT_EQ(analysis[1].value, "12.5");
    // Water 1 already has a value under the key "Na", so this save changes 12.5 to 13 and leaves
    // the number of rows at two.
    ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserLiquidDetail(1, "Na", "Feed", "Sodium", "13", "mg/l"));
    analysis = ProjectDatabase::WaterLib_GetUserAnalysisById(1);
    ASSERT_EQ(analysis.size(), 2u) << "the same key replaces";
    EXPECT_EQ(analysis[1].value, "13");
    EXPECT_THAT(ProjectDatabase::WaterLib_GetUserAnalysisById(9), IsEmpty());
}

// A failed save must leave no trace. The return value is checked first, then the tables are
// counted directly, so that a row the library's own queries would hide is noticed too.
TEST_F(UserWaterLibraryTest, SavesOfTakenIdsOrWithoutTheirParentFail) {
    Fill();
    // Nothing is stored below a parent that does not exist: a later parent of
    // that id would inherit it.
    EXPECT_FALSE(ProjectDatabase::WaterLib_SaveUserWater(7, 9, "Nowhere", "Well"));
    // Water 9 does not exist, so its value is refused just as a water below the missing country 9
    // is. The combined save reports the same failure as -1 in place of an id.
    EXPECT_FALSE(ProjectDatabase::WaterLib_SaveUserLiquidDetail(9, "Na", "Feed", "Sodium", "1", "mg/l"));
    EXPECT_EQ(ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(9, "Nowhere", "Well", {}), -1);
    EXPECT_EQ(dbtest::ProjectCount("SELECT COUNT(*) FROM user_waterlibwaters WHERE id=7 OR country=9"), 0);
    EXPECT_EQ(dbtest::ProjectCount("SELECT COUNT(*) FROM user_waterlibattr WHERE water=9"), 0);

    std::string whyNot;
    // The optional last argument receives the reason for a failure. Saving a country never
    // overwrites: with id 1 taken by Germany, Austria is refused and Germany keeps its row.
    EXPECT_FALSE(ProjectDatabase::WaterLib_SaveUserCountry(1, "Austria", &whyNot));
    EXPECT_EQ(whyNot, "UNIQUE constraint failed: user_waterlibcountries.id") << "the database's words alone";
    EXPECT_EQ(ProjectDatabase::WaterLib_GetUserCountry("Germany").id, 1);
    // The same rule holds for waters: id 1 belongs to Berlin, so Lyon is not stored, not even
    // under another id.
    EXPECT_FALSE(ProjectDatabase::WaterLib_SaveUserWater(1, 2, "Lyon", "Lake"));
    EXPECT_THAT(Ids(ProjectDatabase::WaterLib_GetUserWatersByValues(-1, "Lyon", "%", -1)), IsEmpty());
}

TEST_F(UserWaterLibraryTest, SavingAWaterWithItsAnalysis) {
    Fill();
    // The leading 0 is the water id of each value. It need not be right, because the save files
    // the values under the id that it finds or assigns: below they are read back under 4 and under
    // 1.
    const std::vector<DBObjects::WaterLibAttr> fresh = {{0, "Feed/Mg", "Magnesium", "8", "mg/l"},
                                                        {0, "Feed/Na", "Sodium", "20", "mg/l"}};
    // A new water takes the next id.
    const int lake = ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(1, "Bonn", "Lake", fresh);
    EXPECT_EQ(lake, 4);
    EXPECT_EQ(ProjectDatabase::WaterLib_GetUserAnalysisById(lake).size(), 2u);

    // An existing water is overwritten as a whole: its old analysis goes.
    const int river = ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(1, "Berlin", "River", fresh);
    EXPECT_EQ(river, 1);
    const auto analysis = ProjectDatabase::WaterLib_GetUserAnalysisById(1);
    ASSERT_EQ(analysis.size(), 2u);
    EXPECT_EQ(analysis[0].label, "Magnesium");
    EXPECT_EQ(analysis[1].value, "20");

    // A pattern in the place never selects another water to overwrite.
    const int other = ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(1, "%", "River", fresh);
    EXPECT_EQ(other, 5);
    EXPECT_EQ(ProjectDatabase::WaterLib_GetUserAnalysisById(3).at(0).value, "3") << "Paris untouched";
}

// Saving a water and its values is one unit. If a single value is refused, the water itself and
// the values written before it must go as well.
TEST_F(UserWaterLibraryTest, AFailedSaveWritesNothing) {
    Fill();
    // The second value has no key name: the statement fails (NOT NULL is not
    // declared, so force the failure with a trigger on that name).
    dbtest::ProjectSql("CREATE TRIGGER refuse BEFORE INSERT ON user_waterlibattr WHEN NEW.name = 'Feed/Bad'"
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The good value stands first on purpose of the order of writing: the failure comes after
    // other rows were written, so the test can tell a rollback from a save that failed at once.
    const std::vector<DBObjects::WaterLibAttr> analysis = {{0, "Feed/Mg", "Magnesium", "8", "mg/l"},
                                                           {0, "Feed/Bad", "Bad", "1", ""}};
    std::string whyNot;
    EXPECT_EQ(ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(1, "Bonn", "Lake", analysis, &whyNot), -1);
    EXPECT_EQ(whyNot, "refused");
    EXPECT_EQ(ProjectDatabase::WaterLib_FindUserWater(1, "Bonn", "Lake").id, -1);
    // Here the water exists already. Replacing it means its old values are to go, so a failure
    // half-way must bring them back: Calcium and Sodium are still there afterwards.
    EXPECT_EQ(ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(1, "Berlin", "River", analysis), -1);
    EXPECT_EQ(ProjectDatabase::WaterLib_GetUserAnalysisById(1).size(), 2u) << "old analysis kept";
    // Group and key combine to "Feed/Bad", the name the trigger refuses, so the single save fails
    // as well and reports it with false.
    EXPECT_FALSE(ProjectDatabase::WaterLib_SaveUserLiquidDetail(1, "Bad", "Feed", "Bad", "1", ""));
}

TEST_F(UserWaterLibraryTest, DeletesTakeTheirDependentRows) {
    Fill();
    EXPECT_TRUE(ProjectDatabase::WaterLib_DeleteUserWater(1));
    EXPECT_THAT(ProjectDatabase::WaterLib_GetUserAnalysisById(1), IsEmpty());
    EXPECT_EQ(dbtest::ProjectCount("SELECT COUNT(*) FROM user_waterlibwaters WHERE id=1"), 0);

    // The deletion reaches two levels down: country 2 takes water 3 with it, and water 3 takes its
    // values. Water 1 was deleted before, so of three waters just number 2 is left.
    EXPECT_TRUE(ProjectDatabase::WaterLib_DeleteUserCountry(2));
    EXPECT_EQ(ProjectDatabase::WaterLib_GetUserCountry("France").id, -1);
    EXPECT_EQ(dbtest::ProjectCount("SELECT COUNT(*) FROM user_waterlibwaters WHERE country=2"), 0);
    EXPECT_EQ(dbtest::ProjectCount("SELECT COUNT(*) FROM user_waterlibattr WHERE water=3"), 0);
    EXPECT_EQ(dbtest::ProjectCount("SELECT COUNT(*) FROM user_waterlibwaters"), 1) << "Aachen stays";

    // A reused id inherits nothing.
    ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserWater(3, 1, "Koeln", "Rhine"));
    EXPECT_THAT(ProjectDatabase::WaterLib_GetUserAnalysisById(3), IsEmpty());

    EXPECT_TRUE(ProjectDatabase::WaterLib_DeleteUserWater(99)) << "nothing to delete is no failure";
    EXPECT_TRUE(ProjectDatabase::WaterLib_DeleteUserCountry(99));
}

// A plain TEST is used because the fixture's store must not be there. Close comes first so that
// the result does not depend on a session left open by an earlier test.
TEST(UserWaterLibraryClosed, WithoutAProjectDatabaseReadsThrowAndWritesFail) {
    ProjectDatabase::Close();
    EXPECT_THROW((void)ProjectDatabase::WaterLib_GetUserCategories(), std::logic_error);
    EXPECT_THROW((void)ProjectDatabase::GetNextWaterLibWatersId(), std::logic_error);
    // Reads throw, but writes keep to their own way of reporting: false, or -1 where an id is
    // expected. A caller that wants the cause passes a string for it, as below.
    EXPECT_FALSE(ProjectDatabase::WaterLib_SaveUserCountry(1, "Germany"));
    EXPECT_FALSE(ProjectDatabase::WaterLib_DeleteUserWater(1));
    EXPECT_EQ(ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(1, "a", "b", {}), -1);
    std::string whyNot;
    EXPECT_FALSE(ProjectDatabase::WaterLib_SaveUserCountry(1, "Germany", &whyNot));
    EXPECT_EQ(whyNot, "No database connection (Project Database).");
}
