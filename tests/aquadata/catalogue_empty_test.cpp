// A catalogue with its tables but no rows: every query answers its default,
// none throws.
#include "catalogue_fixture.h"

#include <aquadata/masterdatabase.h>
#include <testsupport/paths.h>

#include <gmock/gmock.h>

using ::testing::IsEmpty;

namespace {

class EmptyCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        cattest::BuildCatalogue(m_path, {"master_schema.sql"});
        cattest::OpenCatalogue(m_path);
    }
    void TearDown() override { cattest::CloseCatalogue(); }

    testsupport::TempDir m_dir;
    std::filesystem::path m_path = m_dir.File("empty.db");
};

} // namespace

TEST_F(EmptyCatalogueTest, ListsAreEmpty) {
    using M = MasterDatabase;
    EXPECT_THAT(M::GetResins("IX", "SOFT", "SAC", "CAT", 0.0), IsEmpty());
    EXPECT_THAT(M::GetResins("IX"), IsEmpty());
    EXPECT_THAT(M::GetResinNames(), IsEmpty());
    EXPECT_THAT(M::GetProcesses("IX", "C", "S", "L"), IsEmpty());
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

TEST_F(EmptyCatalogueTest, SingleAnswersAreTheirDefaults) {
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
    EXPECT_EQ(M::UF_GetMaintenanceCleaningFrequencyAcidBasic("SW", 5), (std::pair<double, double>{0.0, 0.0}));
    EXPECT_DOUBLE_EQ(M::UF_GetMaxQualityValue("SW"), 0.0);
    EXPECT_DOUBLE_EQ(M::UF_GetMinQualityValue("SW"), 0.0);
    const auto membrane = M::UF_GetMembraneProperties("UF1");
    EXPECT_EQ(membrane.area + membrane.deadVolume, 0);
    EXPECT_DOUBLE_EQ(membrane.airScour + membrane.backwashFlow, 0.0);
    EXPECT_EQ(M::GetGlobalParameter("master_version").pvalue, "");
    EXPECT_EQ(M::GetBuildNumber(), 0ULL);
    EXPECT_EQ(M::GetDefaultProjectSamples(), std::string(1, '\0')) << "one zero byte";
    EXPECT_EQ(M::GetGraphicInfo("IX", "OVERVIEW", {"CFG_A"}).filename, "");
    EXPECT_EQ(M::GetDetailValueReplacement("T"), "T");
    EXPECT_EQ(M::ProdScout_GetProductId("P"), 0);
    EXPECT_EQ(M::ProdScout_GetProductInfo("101").prodid, "");
}
