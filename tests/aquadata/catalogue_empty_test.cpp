// A catalogue with its tables but no rows, and a session on the empty backend
// (its statements deliver no rows): every query answers its default, none throws.
#include "catalogue_fixture.h"

#include <aquadata/masterdatabase.h>
#include <testsupport/paths.h>

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <functional>

using ::testing::IsEmpty;

namespace {

// SetUp and the name function at the end of the suite test for EmptyBackend alone. A third value
// would be set up and named as TablesWithoutRows until both are extended.
enum class EmptySource { TablesWithoutRows, EmptyBackend };

class EmptyCatalogueTest : public ::testing::TestWithParam<EmptySource> {
protected:
    void SetUp() override {
        if (GetParam() == EmptySource::EmptyBackend) {
            // This source needs no file and no key: the path is empty and Decrypt is not called,
            // unlike in OpenCatalogue.
            MasterDatabase::OpenDB("", DBType::Empty);
            return;
        }
        // With the schema script alone, statements find their tables but match nothing. The file
        // has to be built before OpenCatalogue opens it.
        cattest::BuildCatalogue(m_path, {"master_schema.sql"});
        cattest::OpenCatalogue(m_path);
    }
    // Runs before the members are destroyed, so the session is released while m_dir still exists,
    // and the next parameter starts with an empty holder.
    void TearDown() override { cattest::CloseCatalogue(); }

    // Has to stay above m_path: members are initialised in order of declaration, and the
    // initialiser of m_path calls m_dir.File.
    testsupport::TempDir m_dir;
    std::filesystem::path m_path = m_dir.File("empty.db");
};

} // namespace

TEST_P(EmptyCatalogueTest, ListsAreEmpty) {
    using M = MasterDatabase;
    EXPECT_THAT(M::GetResins("IX", "SOFT", "SAC", "CAT", 0.0), IsEmpty());
    EXPECT_THAT(M::GetResins("IX"), IsEmpty());
    EXPECT_THAT(M::GetResinNames(), IsEmpty());
    EXPECT_THAT(M::GetProcesses("IX", "C", "S", "L"), IsEmpty());
    // With no rows for element E the query turns to the general reverse-osmosis rows. These are
    // missing too, so the second attempt has to end in an empty result instead of another
    // fallback.
    EXPECT_THAT(M::GetIpcs("IX", "E"), IsEmpty()) << "the fallback is taken once";
    EXPECT_THAT(M::GetOCRelevantParameter("IX"), IsEmpty());
    EXPECT_THAT(M::GetApplicationTypes("IX"), IsEmpty());
    EXPECT_THAT(M::GetRegenerants("IX"), IsEmpty());
    EXPECT_THAT(M::GetConditioners("IX"), IsEmpty());
    EXPECT_THAT(M::GetRegSeqStepTypes("IX"), IsEmpty());
    EXPECT_THAT(M::GetBwMediums("IX"), IsEmpty());
    EXPECT_THAT(M::GetMediums("CP"), IsEmpty());
    EXPECT_THAT(M::GetMathExpressions("IX", "OC", "R", "R", "P"), IsEmpty());
    EXPECT_THAT(M::GetMVGridPoints("IX", "MV", "p"), IsEmpty());
    const auto brix = M::GetBrixToViscosityTable();
    EXPECT_THAT(brix.brix, IsEmpty());
    EXPECT_THAT(brix.temperature, IsEmpty());
    EXPECT_THAT(brix.viscosity, IsEmpty());
    EXPECT_THAT(M::GetElementsFromPeriodicSystem(), IsEmpty());
    EXPECT_THAT(M::GetFeedMediums(), IsEmpty());
    EXPECT_THAT(M::GetIons("%", "%", "%"), IsEmpty());
    EXPECT_THAT(M::GetLiquidTypes(), IsEmpty());
    EXPECT_THAT(M::GetROElements("RO", DiameterConstraint::All), IsEmpty());
    EXPECT_THAT(M::GetUFElements(), IsEmpty());
    EXPECT_THAT(M::WaterLib_GetCategories(), IsEmpty());
    EXPECT_THAT(M::WaterLib_GetWatersByCriteria({}), IsEmpty());
    EXPECT_THAT(M::GetUnits("%", "%", "%"), IsEmpty());
    EXPECT_THAT(M::GetLocales("%"), IsEmpty());
    EXPECT_THAT(M::GetModules(false), IsEmpty());
    EXPECT_THAT(M::GetReports("RO"), IsEmpty());
    EXPECT_THAT(M::GetWhatIfTable("RO", "FLOW"), IsEmpty());
    EXPECT_THAT(M::ProdScout_GetAppNodes(), IsEmpty());
    EXPECT_THAT(M::ProdScout_GetProductInfos(), IsEmpty());
    EXPECT_THAT(M::ProdScout_GetProductInfosByLeaf({1}), IsEmpty());
    EXPECT_THAT(M::ProdScout_GetProductComparisons(), IsEmpty());
    EXPECT_THAT(M::CrossReference_GetList("%", "%", "%"), IsEmpty());
    EXPECT_THAT(M::GetComparisonAttributes("RO"), IsEmpty());
}

// The defaults are not uniformly zero or false: a missing process option is allowed, a missing
// expression counts as a formula, and a missing detail replacement gives back the argument.
// Changing one of them changes what callers get from a catalogue without rows.
TEST_P(EmptyCatalogueTest, SingleAnswersAreTheirDefaults) {
    using M = MasterDatabase;
    EXPECT_FALSE(M::GetSetting("IX", "P", "R", "-", "v").found);
    EXPECT_FALSE(M::GetResinSettingD("IX", "P", "R", "-", "v").found);
    EXPECT_EQ(M::GetProcessDescription("IX", "P"), "");
    EXPECT_TRUE(M::GetProcessOption("IX", "P", "C", "O").allowed);
    EXPECT_DOUBLE_EQ(M::GetPressureDropCoefficient("R"), 0.0);
    EXPECT_FALSE(M::GetBedExpansionCoefficient("R").has_value());
    EXPECT_DOUBLE_EQ(M::GetRegMol("IX", "R"), 0.0);
    EXPECT_EQ(M::GetDefaultRegen("IX", "K"), "");
    EXPECT_FALSE(M::GetBedExpansionFormula("R").has_value());
    const auto def = M::GetMathExpressionDefinition("IX", "", "F");
    EXPECT_TRUE(def.isFormula);
    EXPECT_EQ(def.formula, "");
    EXPECT_EQ(M::GetFeedMedium(1).rowid, 0);
    EXPECT_FALSE(M::GetLiquidSetting("IX", 1, "n").found);
    EXPECT_EQ(M::GetWaterTypeDescription("SW"), "");
    EXPECT_DOUBLE_EQ(M::GetMembraneDiameter("RO", "E"), 0.0);
    // The extra parentheses keep the pair in one macro argument; the preprocessor would otherwise
    // split it at the commas.
    EXPECT_EQ(M::UF_GetMaintenanceCleaningFrequencyAcidBasic("SW", 5), (std::pair<double, double>{0.0, 0.0}));
    EXPECT_DOUBLE_EQ(M::UF_GetMaxQualityValue("SW"), 0.0);
    EXPECT_DOUBLE_EQ(M::UF_GetMinQualityValue("SW"), 0.0);
    const auto membrane = M::UF_GetMembraneProperties("UF1");
    EXPECT_EQ(membrane.area + membrane.deadVolume, 0);
    EXPECT_DOUBLE_EQ(membrane.airScour + membrane.backwashFlow, 0.0);
    EXPECT_EQ(M::GetGlobalParameter("master_version").pvalue, "");
    EXPECT_EQ(M::GetBuildNumber(), 0ULL);
    // The length is given explicitly because the default holds a single zero byte. Built from a
    // plain literal, a std::string would end at that byte and have length 0.
    EXPECT_EQ(M::GetDefaultProjectSamples(), std::string(1, '\0')) << "one zero byte";
    EXPECT_EQ(M::GetGraphicInfo("IX", "OVERVIEW", {"CFG_A"}).filename, "");
    EXPECT_EQ(M::GetDetailValueReplacement("T"), "T");
    EXPECT_EQ(M::ProdScout_GetProductId("P"), 0);
    EXPECT_EQ(M::ProdScout_GetProductInfo("101").prodid, "");
}

// The suffix becomes part of the test name, as in
// Sources/EmptyCatalogueTest.ListsAreEmpty/EmptyBackend. GoogleTest requires suffixes to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sources, EmptyCatalogueTest,
                         ::testing::Values(EmptySource::TablesWithoutRows, EmptySource::EmptyBackend),
                         [](const auto& info) {
                             return info.param == EmptySource::EmptyBackend ? std::string("EmptyBackend")
                                                                            : std::string("TablesWithoutRows");
                         });

// A NULL where a query needs a value: queries that name the row and column
// (Select) say so; the others pass the layer's error on.
TEST(CatalogueNullCells, ErrorsNameTheCellOrPassTheLayersError) {
    testsupport::TempDir dir;
    const auto path = dir.File("nulls.db");
    cattest::BuildCatalogue(path, {"master_schema.sql"});
    // Arranged through the stock library: the catalogue session is read-only.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    if (!cattest::CatalogueKey().empty()) {
        std::string quoted;
        // The key goes into a quoted SQL literal, where a single quote is written twice: a'b
        // becomes a''b. An undoubled quote would end the literal early.
        for (char ch : cattest::CatalogueKey()) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        ASSERT_EQ(sqlite3_exec(db, ("pragma key='" + quoted + "';").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // Both rows belong to ResA but differ in vname, so the two queries below meet separate NULL
    // cells.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO settings (mtype, processid, resin, regid, vname, vdefault) VALUES"
                           " ('IX','-','ResA','-','dp.coef',NULL), ('IX','-','ResA','-','temp.max',NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    cattest::OpenCatalogue(path);

    try {
        MasterDatabase::GetPressureDropCoefficient("ResA");
        // Reached when the call returns normally. The failure is non-fatal, so the test goes on to
        // CloseCatalogue.
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find(" Thrown while loading db: row 1, column: vdefault"), std::string::npos)
            << e.what();
    }
    // std::runtime_error and std::logic_error are siblings, so this check fails if GetSetting
    // starts to report the cell the way GetPressureDropCoefficient does.
    EXPECT_THROW(MasterDatabase::GetSetting("IX", "-", "ResA", "-", "temp.max"), std::runtime_error);
    cattest::CloseCatalogue();
}

// Queries that bind a list one placeholder per element are still plain row
// queries: a NULL cell names its row and column like every other row query.
TEST(CatalogueNullCells, QueriesWithBoundListsNameTheCell) {
    testsupport::TempDir dir;
    const auto path = dir.File("nulls.db");
    cattest::BuildCatalogue(path, {"master_schema.sql"});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    if (!cattest::CatalogueKey().empty()) {
        std::string quoted;
        for (char ch : cattest::CatalogueKey()) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        ASSERT_EQ(sqlite3_exec(db, ("pragma key='" + quoted + "';").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // The inserts without a column list rely on the column count and order of the schema: an added
    // column makes the statement fail, and the ASSERT stops the test here.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO graphics (mtype, id, filename) VALUES ('IX','OV','ov.svg');"
                           "INSERT INTO graphicsconfigs VALUES ('C1','t1','T_TEXT','v',NULL,0,0,0,0,0,0);"
                           "INSERT INTO whatifdetails VALUES (1,'RO',NULL,'Feed/flow',0,1,0,0,0,'double');"
                           "INSERT INTO whatiftables (rowid, mtype, tablename, detail1, detail2)"
                           " VALUES (1,'RO','T',1,1);"
                           "INSERT INTO productscout VALUES (5,0,0,1,2,'Water'), (6,0,0,3,4,NULL);"
                           "INSERT INTO productinfo VALUES ('1',NULL,'SAC');"
                           "INSERT INTO productuse VALUES ('1',5);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    cattest::OpenCatalogue(path);

    using M = MasterDatabase;
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* where;
    };
    const Case cases[] = {
        {"GetGraphicInfo", [] { M::GetGraphicInfo("IX", "OV", {"C1"}); }, "row 1, column: precision"},
        {"GetWhatIfTable", [] { M::GetWhatIfTable("RO", "T"); }, "row 1, column: label"},
        {"GetWhatIfTable/step", [] { M::GetWhatIfTable("RO", "T", 1); }, "row 1, column: label"},
        {"ProdScout_GetAppNodes",
         [] {
             // Rows are counted from 1. The row starting with 5 has the text Water and loads; the
             // row starting with 6 holds the NULL, so the error names row 2.
             M::ProdScout_GetAppNodes({DBObjects::ProductInfo{"1", {}, {}, {}}});
         },
         "row 2, column: application"},
        {"ProdScout_GetProductInfosByLeaf", [] { M::ProdScout_GetProductInfosByLeaf({5}); }, "row 1, column: prodname"},
        {"ProdScout_GetProductInfosByLeafAndNode",
         [] {
             // Leaf 5 and the pair 1, 2 both fit the row (5,0,0,1,2,'Water'), and productuse ties
             // product 1 to 5, so the query gets as far as the NULL name.
             M::ProdScout_GetProductInfosByLeafAndNode({5}, {{1, 2}});
         },
         "row 1, column: prodname"},
        {"ProdScout_GetProductInfosByNode",
         [] {
             M::ProdScout_GetProductInfosByNode({{1, 2}});
         },
         "row 1, column: prodname"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(std::string(" Thrown while loading db: ") + c.where),
                      std::string::npos)
                << e.what();
        } catch (const std::exception& e) {
            // The handler for std::logic_error has to come first, since this one would catch it
            // too. Other exceptions, such as a bare std::runtime_error, land here, and the loop
            // goes on with the next case.
            ADD_FAILURE() << "not a logic_error: " << e.what();
        }
    }
    cattest::CloseCatalogue();
}
