/*
 * Pins down which module codes may stand before or after a given one, and the arithmetic of the
 * end water analysis. The finder tests run tables of codes through one finder and compare whole
 * vectors, so the order of the codes counts as well as their presence. The analysis tests check
 * default, ordinary, zero and scaled input.
 */
#include <aquaproject/end_water_analysis.h>
#include <aquaproject/module_chains.h>

#include <gtest/gtest.h>

namespace {

using Codes = std::vector<std::string>;
const Codes kBase{"RO", "SD", "UF", "VE", "VEC", "BD"};
const Codes kExtended{"CP", "MB", "RO", "SD", "UF", "VE", "VEC", "BD"};

TEST(AvailableModuleFinderTest, Predecessors) {
    const AvailableModuleFinder finder;
    struct Case {
        const char* module;
        Codes expected;
    };
    // Codes match by exact case: "ro" gives an empty list although "RO" has predecessors. Unknown
    // and empty codes give an empty list too, not an exception.
    const Case cases[] = {
        {"RO", kBase}, {"CP", kBase}, {"BD", kBase}, {"FOODC", {"FOODC"}}, {"CA", {"CA", "BD"}}, {"ro", {}},
        {"ROCC", {}},  {"BASE", {}},  {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        EXPECT_EQ(finder.GetPossiblePredecessor(c.module), c.expected);
    }
}

TEST(AvailableModuleFinderTest, Successors) {
    const AvailableModuleFinder finder;
    struct Case {
        const char* module;
        Codes first;
        Codes second;
    };
    // Only the RO row expects a non-empty second list; the others must leave it empty.
    const Case cases[] = {
        {"RO", kExtended, kExtended},
        {"UF", kExtended, {}},
        {"VEC", kExtended, {}},
        {"CP", {}, {}},
        {"MB", {}, {}},
        {"BD", {"CP", "MB", "RO", "SD", "UF", "VE", "VEC", "BD", "CA"}, {}},
        {"FOODC", {"FOODC"}, {}},
        {"CA", {"CA", "BD"}, {}},
        {"ro", {}, {}},
        {"BASE", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        const ModuleOut out = finder.GetPossibleSuccessor(c.module);
        EXPECT_EQ(out.first, c.first);
        EXPECT_EQ(out.second, c.second);
    }
}

TEST(AvailableModuleFinderTest, AllModules) {
    const Codes all = AvailableModuleFinder().AllModules();
    EXPECT_EQ(all, (Codes{"CP", "FOODC", "MB", "RO", "SD", "UF", "VE", "VEC", "BD", "CA"}));
}

TEST(EndWaterAnalysisTest, Arithmetic) {
    const EndWaterAnalysisDemi empty;
    EXPECT_EQ(empty.quotient, 0.0);
    EXPECT_EQ(empty.product, 0.0);
    EXPECT_EQ(empty.scaledSecond, 0.0);
    EXPECT_EQ(empty.difference, 0.0);

    // The difference is quotient minus product: 1.0 - 0.01976 = 0.98024.
    const EndWaterAnalysisDemi r = CalculateEndWaterAnalysis(247.0, 2.0, 1.0);
    EXPECT_DOUBLE_EQ(r.quotient, 1.0);
    EXPECT_DOUBLE_EQ(r.product, 0.01976);
    EXPECT_DOUBLE_EQ(r.scaledSecond, 2.0);
    EXPECT_DOUBLE_EQ(r.difference, 0.98024);

    // A zero third argument must zero every field, including the product.
    const EndWaterAnalysisDemi zero = CalculateEndWaterAnalysis(247.0, 2.0, 0.0);
    EXPECT_EQ(zero.quotient, 0.0);
    EXPECT_EQ(zero.product, 0.0);
    EXPECT_EQ(zero.scaledSecond, 0.0);
    EXPECT_EQ(zero.difference, 0.0);

    // Here 100.0 * 2.47 / 247 gives the quotient 1, and 3.0 * 2.47 gives 7.41.
    const EndWaterAnalysisDemi scaled = CalculateEndWaterAnalysis(100.0, 3.0, 2.47);
    EXPECT_DOUBLE_EQ(scaled.quotient, 1.0);
    EXPECT_DOUBLE_EQ(scaled.scaledSecond, 7.41);
}

} // namespace
