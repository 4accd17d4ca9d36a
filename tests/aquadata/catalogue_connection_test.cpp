// Every catalogue query checks the session before it runs anything.
#include "catalogue_fixture.h"

#include <aquadata/masterdatabase.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs tables of named calls against MasterDatabase to check how the queries treat a missing
// session and values containing quotes. Each entry pairs a label with a callable, and a loop runs
// it under a trace with that label, so a failure points to its query. The getters are static and
// take no session, so the open catalogue is state shared between tests: the two plain tests close
// it themselves, while the last one relies on its fixture.
struct Query {
    // Shown in the failure trace. A suffix after the slash tells overloads apart, mostly by their
    // number of arguments.
    const char* name;
    // Returns void, so one table type fits queries with different result types. The lambdas
    // capture locals by reference and must not outlive the test that builds them.
    std::function<void()> call;
};

} // namespace

// Closes the catalogue first, since an earlier test in the same process may have left one open.
// With a session in place the calls would run for real and the expected exception would not come.
TEST(CatalogueConnection, EveryQueryFailsTheConnectionCheckWithoutACatalogue) {
    cattest::CloseCatalogue();
    using M = MasterDatabase;
    // A filler for every text argument. Its content should not matter, because the connection
    // check has to come before any use of the arguments.
    const std::string s = "x";
    // The list is kept by hand, so a new query is only covered once it is added here. Entries
    // passing {} matter as well: even with empty criteria or an empty product list, a query must
    // report the missing connection and not return early with an empty result.
    const Query queries[] = {
        {"GetResins/5", [&] { M::GetResins(s, s, s, s, 1.0); }},
        {"GetResins/4", [&] { M::GetResins(s, s, s, s); }},
        {"GetResins/1", [&] { M::GetResins(s); }},
        {"GetResin", [&] { M::GetResin(s, s); }},
        {"GetResinType", [&] { M::GetResinType(s, s); }},
        {"GetResinNames", [&] { M::GetResinNames(); }},
        {"GetDefaultResin", [&] { M::GetDefaultResin(s, s, s, s); }},
        {"GetSetting", [&] { M::GetSetting(s, s, s, s, s); }},
        {"GetResinSettingD", [&] { M::GetResinSettingD(s, s, s, s, s); }},
        {"GetSettingExtended", [&] { M::GetSettingExtended(s, s, s, true, s, s, s); }},
        {"GetProcesses", [&] { M::GetProcesses(s, s, s, s); }},
        {"GetProcessDescription", [&] { M::GetProcessDescription(s, s); }},
        {"GetProcessOption", [&] { M::GetProcessOption(s, s, s, s); }},
        {"GetResinConfigurationOptions", [&] { M::GetResinConfigurationOptions(s, s); }},
        {"GetArrangementTypeOptions", [&] { M::GetArrangementTypeOptions(s); }},
        {"GetApplicationConfigurationOptions", [&] { M::GetApplicationConfigurationOptions(s, s, 1); }},
        {"GetApplicationSetting", [&] { M::GetApplicationSetting(s, 1, s, s); }},
        {"GetApplicationTypes", [&] { M::GetApplicationTypes(s); }},
        {"GetIpcs", [&] { M::GetIpcs(s, s); }},
        {"GetOCRelevantParameter", [&] { M::GetOCRelevantParameter(s); }},
        {"GetPressureDropCoefficient", [&] { M::GetPressureDropCoefficient(s); }},
        {"GetBedExpansionCoefficient", [&] { (void)M::GetBedExpansionCoefficient(s); }},
        {"GetRegenerants/2", [&] { M::GetRegenerants(s, s); }},
        {"GetRegenerants/1", [&] { M::GetRegenerants(s); }},
        {"GetRegIds", [&] { M::GetRegIds(s, s); }},
        {"GetRegMol", [&] { M::GetRegMol(s, s); }},
        {"GetDefaultRegen", [&] { M::GetDefaultRegen(s, s); }},
        {"GetConditioners/2", [&] { M::GetConditioners(s, s); }},
        {"GetConditioners/1", [&] { M::GetConditioners(s); }},
        {"GetCondIds", [&] { M::GetCondIds(s, s); }},
        {"GetConditionerIds", [&] { M::GetConditionerIds(s, s); }},
        {"GetDefaultConditionerId", [&] { M::GetDefaultConditionerId(s, s); }},
        {"GetRegSeqStepTypes", [&] { M::GetRegSeqStepTypes(s); }},
        {"GetRegSeqStepType", [&] { M::GetRegSeqStepType(s, s); }},
        {"GetRegSeqLabel", [&] { M::GetRegSeqLabel(s, s); }},
        {"GetRegSeqStepDirections", [&] { M::GetRegSeqStepDirections(s); }},
        {"GetRegSeqMediumTypes", [&] { M::GetRegSeqMediumTypes(s); }},
        {"GetRegSeqMediumLabel", [&] { M::GetRegSeqMediumLabel(s, s); }},
        {"GetMediumsByRegSeqType", [&] { M::GetMediumsByRegSeqType(s, s); }},
        {"GetBwMediums", [&] { M::GetBwMediums(s); }},
        {"GetBwMediumById", [&] { M::GetBwMediumById(s, s); }},
        {"GetBackwashMediums", [&] { M::GetBackwashMediums(s); }},
        {"GetMediums", [&] { M::GetMediums(s); }},
        {"GetMixedChemicalConcentrationLabel", [&] { M::GetMixedChemicalConcentrationLabel(s, s); }},
        {"GetMixedChemicalConcentrations/3", [&] { M::GetMixedChemicalConcentrations(s, s, s); }},
        {"GetMixedChemicalConcentrations/2", [&] { M::GetMixedChemicalConcentrations(s, s); }},
        {"GetFormulaRefname", [&] { M::GetFormulaRefname(s, s, s, s, s); }},
        {"GetFunctionRefnames", [&] { M::GetFunctionRefnames(s); }},
        {"GetMathExpressionDefinition", [&] { M::GetMathExpressionDefinition(s, s, s); }},
        {"GetMathExpressions", [&] { M::GetMathExpressions(s, s, s, s, s); }},
        {"GetTabular", [&] { M::GetTabular(s, s, s); }},
        {"GetBedExpansionFormula", [&] { (void)M::GetBedExpansionFormula(s); }},
        {"GetMVFunction", [&] { M::GetMVFunction(s, s); }},
        {"GetMVGridFunctions", [&] { M::GetMVGridFunctions(s, s); }},
        {"GetMVGridPoints", [&] { M::GetMVGridPoints(s, s, s); }},
        {"GetBrixToViscosityTable", [&] { M::GetBrixToViscosityTable(); }},
        {"GetElementFromPeriodicSystem", [&] { M::GetElementFromPeriodicSystem(s); }},
        {"GetElementsFromPeriodicSystem", [&] { M::GetElementsFromPeriodicSystem(); }},
        {"GetFeedMedium/text", [&] { M::GetFeedMedium(s); }},
        {"GetFeedMedium/int", [&] { M::GetFeedMedium(1); }},
        {"GetFeedMediums/2", [&] { M::GetFeedMediums(s, s); }},
        {"GetFeedMediums/0", [&] { M::GetFeedMediums(); }},
        {"GetIonUnitSet", [&] { M::GetIonUnitSet(s); }},
        {"GetIons", [&] { M::GetIons(s, s, s); }},
        {"GetLiquidSetting", [&] { M::GetLiquidSetting(s, 1, s); }},
        {"GetOrganics", [&] { M::GetOrganics(s); }},
        {"GetWaterTypeDescription", [&] { M::GetWaterTypeDescription(s); }},
        {"GetWaterTypes", [&] { M::GetWaterTypes(s); }},
        {"GetLiquidTypes", [&] { M::GetLiquidTypes(); }},
        {"GetROElements", [&] { M::GetROElements(s, DiameterConstraint::All); }},
        {"GetMembraneDiameter", [&] { M::GetMembraneDiameter(s, s); }},
        {"GetROElementMapping", [&] { M::GetROElementMapping(s, s); }},
        {"GetUFElements", [&] { M::GetUFElements(); }},
        {"UF_GetChemical", [&] { M::UF_GetChemical(s); }},
        {"UF_GetChemicalDisplayname", [&] { M::UF_GetChemicalDisplayname(s); }},
        {"UF_GetChemicalDisplaynameShortByName", [&] { M::UF_GetChemicalDisplaynameShortByName(s); }},
        {"UF_GetChemicalDisplaynameShortByDisplayName", [&] { M::UF_GetChemicalDisplaynameShortByDisplayName(s); }},
        {"UF_GetChemicalyByType", [&] { M::UF_GetChemicalyByType(s); }},
        {"UF_GetChemicalByDisplayName", [&] { M::UF_GetChemicalByDisplayName(s); }},
        {"UF_GetMaintenanceCleaningFrequencyAcidBasic/1",
         [&] { M::UF_GetMaintenanceCleaningFrequencyAcidBasic(s, 1); }},
        {"UF_GetMaintenanceCleaningFrequencyAcidBasic/2",
         [&] { M::UF_GetMaintenanceCleaningFrequencyAcidBasic(s, 1, 2); }},
        {"UF_GetMaintenanceCleaningFrequencyChlorine/1", [&] { M::UF_GetMaintenanceCleaningFrequencyChlorine(s, 1); }},
        {"UF_GetMaintenanceCleaningFrequencyChlorine/2",
         [&] { M::UF_GetMaintenanceCleaningFrequencyChlorine(s, 1, 2); }},
        {"UF_GetMaxQualityValue", [&] { M::UF_GetMaxQualityValue(s); }},
        {"UF_GetMinQualityValue", [&] { M::UF_GetMinQualityValue(s); }},
        {"UF_GetMembraneProperties", [&] { M::UF_GetMembraneProperties(s); }},
        {"WaterLib_GetCategories", [&] { M::WaterLib_GetCategories(); }},
        {"WaterLib_GetCountries", [&] { M::WaterLib_GetCountries(1); }},
        {"WaterLib_GetWatersByCriteria", [&] { M::WaterLib_GetWatersByCriteria({}); }},
        {"WaterLib_GetAnalysisById", [&] { M::WaterLib_GetAnalysisById(1); }},
        {"GetGlobalParameter", [&] { M::GetGlobalParameter(s); }},
        {"GetBuildNumber", [&] { M::GetBuildNumber(); }},
        {"GetUnits", [&] { M::GetUnits(s, s, s); }},
        {"GetUnitSystems", [&] { M::GetUnitSystems(); }},
        {"GetAvailableLanguages", [&] { M::GetAvailableLanguages(); }},
        {"GetLanguage", [&] { M::GetLanguage(s); }},
        {"GetLocales", [&] { M::GetLocales(s); }},
        {"GetCountries", [&] { M::GetCountries(); }},
        {"GetCountry", [&] { M::GetCountry(s); }},
        {"GetCurrencies", [&] { M::GetCurrencies(); }},
        {"GetModules", [&] { M::GetModules(true); }},
        {"GetModuleDescription", [&] { M::GetModuleDescription(s); }},
        {"GetMessageText", [&] { M::GetMessageText(s, 1); }},
        {"GetScript", [&] { M::GetScript(s); }},
        {"GetChecksums", [&] { M::GetChecksums(s, s); }},
        {"GetAttributes", [&] { M::GetAttributes(s, s); }},
        {"GetDefaultProjectSamples", [&] { M::GetDefaultProjectSamples(); }},
        {"GetGraphicInfo", [&] { M::GetGraphicInfo(s, s, {}); }},
        {"GetDetailValueReplacement", [&] { M::GetDetailValueReplacement(s); }},
        {"GetReports", [&] { M::GetReports(s); }},
        {"GetReportPages", [&] { M::GetReportPages(s, 1); }},
        {"GetWhatIfTable/2", [&] { M::GetWhatIfTable(s, s); }},
        {"GetWhatIfTable/3", [&] { M::GetWhatIfTable(s, s, 1); }},
        {"ProdScout_GetAppNodes/0", [&] { M::ProdScout_GetAppNodes(); }},
        {"ProdScout_GetAppNodes/1", [&] { M::ProdScout_GetAppNodes({}); }},
        {"ProdScout_GetProductId", [&] { M::ProdScout_GetProductId(s); }},
        {"ProdScout_GetProductInfo", [&] { M::ProdScout_GetProductInfo(s); }},
        {"ProdScout_GetProductInfos", [&] { M::ProdScout_GetProductInfos(); }},
        {"ProdScout_GetProductInfosByLeaf", [&] { M::ProdScout_GetProductInfosByLeaf({}); }},
        {"ProdScout_GetProductInfosByLeafAndNode", [&] { M::ProdScout_GetProductInfosByLeafAndNode({}, {}); }},
        {"ProdScout_GetProductInfosByNode", [&] { M::ProdScout_GetProductInfosByNode({}); }},
        {"ProdScout_GetProductComparisons", [&] { M::ProdScout_GetProductComparisons(); }},
        {"CrossReference_FilterSelection", [&] { M::CrossReference_FilterSelection(s, s, s); }},
        {"CrossReference_GetList", [&] { M::CrossReference_GetList(s, s, s); }},
        {"GetComparisonAttributes", [&] { M::GetComparisonAttributes(s); }},
        {"GetComparisonNodes", [&] { M::GetComparisonNodes(s); }},
    };
    for (const auto& q : queries) {
        SCOPED_TRACE(q.name);
        // Written out instead of using EXPECT_THROW because the message is checked along with the
        // type.
        try {
            q.call();
            // Non-fatal, so the loop goes on and one run lists every query that lacks the check.
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            // EXPECT_STREQ compares the characters, not the pointers. Only std::logic_error and
            // types derived from it arrive here; another exception type leaves the loop, ends the
            // test and keeps the remaining entries from running.
            EXPECT_STREQ(e.what(), "No database connection.");
        }
    }
}

TEST(CatalogueFixture, TheSampleCatalogueIsEncipheredWhenItHasAKey) {
    // Without a key the file starts with the ordinary SQLite header and the comparison below would
    // fail. GTEST_SKIP returns from the test and reports it as skipped, not passed.
    if (cattest::CatalogueKey().empty()) GTEST_SKIP() << "sample catalogues set to plain files";
    // substr accepts a file shorter than 16 bytes and just yields fewer. Such a stump would pass
    // the inequality below, which is why the test goes on to open the file and read from it.
    const std::string head = testsupport::ReadFileBytes(cattest::CataloguePath()).substr(0, 16);
    // The SQLite header is 15 characters plus a closing NUL. The explicit length 16 keeps that
    // NUL; built from the literal alone, the string would stop at 15 characters, never equal a
    // 16-byte head, and the check would pass even for a plain file.
    EXPECT_NE(head, std::string("SQLite format 3\0", 16));
    // Opened through the host's path, it reads.
    cattest::OpenCatalogue(cattest::CataloguePath());
    // A real lookup is needed here, since SQLite can open a database without reading its pages.
    // Getting the expected name back shows that the content was deciphered.
    EXPECT_EQ(MasterDatabase::GetCountry("DE"), "Germany");
    // This is a plain TEST with no fixture to tidy up, so it closes the session itself and leaves
    // none behind for later tests.
    cattest::CloseCatalogue();
}

// Texts that once were pasted into statements are bound: a quote is just a
// character and finds nothing, instead of breaking the statement.
using cattest::CatalogueTest;

// Needs the fixture's open catalogue: without a session the calls would throw before their values
// were used. Unlike the connection table, the expectations sit inside the lambdas, because each
// query has its own form of empty result.
TEST_F(CatalogueTest, QuotesInValuesAreBoundNotPasted) {
    using M = MasterDatabase;
    // Pasted between quotes, this would turn a condition such as id = '...' into id = 'x' OR
    // '1'='1', which is true for every row. The text has no closing quote of its own because the
    // statement's would complete it. Bound, it is compared as one whole value and matches no row.
    const std::string q = "x' OR '1'='1";
    // Each entry puts q in a single argument and gives the others fixed values. Those should be
    // values the sample catalogue holds; otherwise the result would be empty whatever happened to
    // q, and the entry would prove nothing.
    const Query queries[] = {
        {"GetResin", [&] { EXPECT_EQ(M::GetResin("IX", q).resin, ""); }},
        {"GetResinType", [&] { EXPECT_EQ(M::GetResinType(q, "ResA"), ""); }},
        {"GetProcessOption", [&] { EXPECT_EQ(M::GetProcessOption("IX", "SOFT", "CFG1", q).optionid, ""); }},
        {"GetResinConfigurationOptions", [&] { EXPECT_TRUE(M::GetResinConfigurationOptions("IX", q).empty()); }},
        {"GetArrangementTypeOptions", [&] { EXPECT_TRUE(M::GetArrangementTypeOptions(q).empty()); }},
        {"GetDefaultRegen", [&] { EXPECT_EQ(M::GetDefaultRegen("IX", q), ""); }},
        {"GetMediumsByRegSeqType", [&] { EXPECT_TRUE(M::GetMediumsByRegSeqType("IX", q).empty()); }},
        {"GetBwMediumById", [&] { EXPECT_EQ(M::GetBwMediumById("IX", q).id, ""); }},
        {"UF_GetMembraneProperties", [&] { EXPECT_EQ(M::UF_GetMembraneProperties(q).area, 0); }},
        {"GetGraphicInfo", [&] { EXPECT_TRUE(M::GetGraphicInfo("IX", "OVERVIEW", {q}).mappings.empty()); }},
        {"GetWhatIfTable", [&] { EXPECT_TRUE(M::GetWhatIfTable("RO", q).empty()); }},
        {"GetWhatIfTable/step", [&] { EXPECT_TRUE(M::GetWhatIfTable(q, "FLOW", 1).empty()); }},
        {"ProdScout_GetAppNodes",
         [&] {
             // The check is on the count and not on an empty list, so nodes may come back for a
             // product that matches nothing, as long as each has a pcount of 0. Only the first
             // member of the ProductInfo is filled; the rest are default values.
             for (const auto& n : M::ProdScout_GetAppNodes({DBObjects::ProductInfo{q, {}, {}, {}}}))
                 EXPECT_EQ(n.pcount, 0);
         }},
    };
    for (const auto& query : queries) {
        SCOPED_TRACE(query.name);
        // A statement broken by the quote would surface as an exception. Catching it here turns it
        // into a failure of this entry, and the remaining ones still run. Failed expectations
        // inside the lambda carry the same trace.
        EXPECT_NO_THROW(query.call());
    }
}
