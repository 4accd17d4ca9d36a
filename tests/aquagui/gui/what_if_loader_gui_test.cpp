// The rows of what-if searches from a catalogue of their own: ordinary rows
// by their ids, step rows paired over the regeneration steps of a
// component, prefixes, and translated labels.
#include <aquagui/views/what_if_loader.h>

#include <aquaproject/detail_data.h>
#include <aquaproject/logger.h>
#include <aquaproject/project.h>
#include <aquaproject/project_data.h>

#include "gui_support.h"

#include <test_database.h>
#include <testsupport/address_space.h>
#include <testsupport/child_process.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// Each whatiftables row pairs two whatifdetails ids, so STEPS row 3 joins detail 10 with detail
// 11. The value -1 marks an id that does not apply, and a filled type column ties a detail to
// steps of that type instead of to the project. Ids 1 and 2 carry liquids 1 and 0, so a loader
// that mixed up the liquids would show it in the first PLAIN row. MIXED joins a typed detail with
// an untyped one, and SECOND row 8 joins detail 22 with itself.
const char* const kRows = R"sql(
INSERT INTO whatifdetails (id, mtype, label, detail, liquidid, stepid, filterid, compartid, compid, type) VALUES
 (1,'TST','Feed flow','liquid/flow',1,-1,-1,-1,-1,''),
 (2,'TST','Blend flow','liquid/flow',0,-1,-1,-1,-1,''),
 (3,'TST','Size of the unit unit','calc/size',-1,-1,-1,-1,-1,''),
 (4,'TST','Missing','calc/missing',-1,-1,-1,-1,-1,''),
 (10,'TST','Regeneration time','regseqstep/t',-1,1,-1,-1,-1,'REGSEQ_REG'),
 (11,'TST','Rinse volume','regseqstep/vol',-1,1,-1,-1,-1,'REGSEQ_RINSE'),
 (12,'TST','Size','calc/size',-1,1,-1,-1,-1,''),
 (13,'TST','Depth','calc/depth',-1,1,-1,-1,-1,''),
 (14,'TST','First regeneration time','regseqstep/t',-1,1,-1,-1,-1,'REGSEQ_REG_FIRST'),
 (20,'TST','Depth in step 2','calc/depth',-1,2,-1,-1,-1,''),
 (21,'TST','Size in step 2','calc/size',-1,2,-1,-1,-1,''),
 (22,'TST','Rinse time','regseqstep/t',-1,2,-1,-1,-1,'REGSEQ_RINSE');
INSERT INTO whatiftables (rowid, mtype, tablename, detail1, detail2) VALUES
 (1,'TST','PLAIN',1,2),
 (2,'TST','PLAIN',3,4),
 (3,'TST','STEPS',10,11),
 (4,'TST','STEPS',12,13),
 (5,'TST','FIRST',14,11),
 (6,'TST','MIXED',10,12),
 (7,'TST','SECOND',20,21),
 (8,'TST','SECOND',22,22);
)sql";

// The class and name given here must spell the same key, "class/name", under which the caller adds
// the detail, since the catalogue's detail column uses that form.
DetailData Double(const char* cls, const char* name, double value) {
    DetailData detail(cls, name, wxS("double"), wxString());
    detail.SetValue(value);
    return detail;
}

// A project of module type "TST" with three project details and the flow of
// its blend (liquid 0) and feed (liquid 1).
class LoaderProject : public Project {
public:
    explicit LoaderProject(const LoggerRef& logger) : Project(UserProfile(), logger) {
        // Has to equal the mtype column of kRows: the loader gets only the project and a table
        // name, so the module type comes from here.
        SetModuleType(wxS("TST"));
        DetailList& details = *GetProjectData()->GetDetails();
        // There is deliberately no calc/missing and no regseqstep detail in the project; the
        // expected null partners in the cases below depend on that.
        details.AddDetail(wxS("calc/size"), Double("calc", "size", 1.0));
        details.AddDetail(wxS("calc/depth"), Double("calc", "depth", 2.0));
        for (long liquid : {0L, 1L})
            GetProjectData()->InsertLiquid(liquid)->GetDetails()->AddDetail(wxS("liquid/flow"),
                                                                            Double("liquid", "flow", 10.0 + liquid));
    }
    // Empty overrides, so the project keeps exactly the details its constructor added.
    void Create() override {}
    void Init() override {}
    void Calculate() override {}
};

class QuietLog : public ILogger {
public:
    void Log(const std::string&, const LogLocation&) override {}
};

// One step of a component: its type, a time and a volume.
RegSeqStepData MakeStep(long id, const char* type, ILogger& log) {
    // The step's own id is independent of the key it gets in a map: the fixture stores step 3
    // under key 30.
    RegSeqStepData step(static_cast<int>(id), LoggerRef(log));
    // The type is an ordinary string detail of the step, written with the same strings as the type
    // column of kRows.
    DetailData typeDetail(wxS("regseqstep"), wxS("type"), wxS("string"), wxString());
    typeDetail.SetValue(wxString(type));
    step.GetDetails()->AddDetail(wxS("regseqstep/type"), typeDetail);
    step.GetDetails()->AddDetail(wxS("regseqstep/t"), Double("regseqstep", "t", 100.0 + id));
    step.GetDetails()->AddDetail(wxS("regseqstep/vol"), Double("regseqstep", "vol", 200.0 + id));
    return step;
}

class WhatIfLoaderTest : public ::testing::Test {
protected:
    WhatIfLoaderTest() {
        // The steps of a component in key order: REG_FIRST, RINSE, REG, REG, RINSE.
        const char* types[] = {"REGSEQ_REG_FIRST", "REGSEQ_RINSE", "REGSEQ_REG", "REGSEQ_REG", "REGSEQ_RINSE"};
        // Keys run 0, 10, 20, 30, 40, so a lookup that confused a key with a position or a step id
        // would miss. Regenerations sit at 0, 20 and 30 and rinses at 10 and 40, which leaves the
        // third regeneration without a partner.
        for (long id = 0; id < 5; ++id) steps.emplace(id * 10, MakeStep(id, types[id], log));
    }

    // The four -1 arguments are the same "does not apply" ids as in the catalogue rows.
    DetailData* ProjectDetail(const char* key) { return project.FindDetail(wxString(key), -1, -1, -1, -1); }
    DetailData* Liquid(long liquid) { return project.FindLiquidDetail(wxS("liquid/flow"), liquid); }
    // Takes the map key, not the step id, and at() throws for a key that is absent. Map nodes do
    // not move, so the pointer stays good while the fixture lives.
    DetailData* Step(long key, const char* detail) { return steps.at(key).FindDetail(wxString(detail)); }

    static WifRow Row(const char* first, DetailData* d1, const char* second, DetailData* d2) {
        return {{wxString::FromUTF8(first), d1}, {wxString::FromUTF8(second), d2}};
    }

    // Details are compared as pointers: a row must refer to the very object held by the project or
    // step, and an equal copy would fail.
    static void ExpectRows(const WifRows& actual, const WifRows& expected) {
        // A fatal failure leaves only this helper, so the caller's loop goes on to its next case,
        // and the indexing below never passes the end of the shorter list.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(actual[i].first.label, expected[i].first.label);
            EXPECT_EQ(actual[i].first.detail, expected[i].first.detail);
            EXPECT_EQ(actual[i].second.label, expected[i].second.label);
            EXPECT_EQ(actual[i].second.detail, expected[i].second.detail);
        }
    }

    // Members are built in this order and destroyed in reverse: log comes before project, whose
    // initialiser uses it, and the constructor body fills steps once all of them exist.
    testsupport::MasterCatalogue catalogue{kRows};
    QuietLog log;
    LoaderProject project{LoggerRef(log)};
    std::map<long, RegSeqStepData> steps;
};

TEST_F(WhatIfLoaderTest, RowsOfTheCatalogueTables) {
    namespace L = WhatIfGridPairLoader;
    // One real detail and one null, so the cases show that a prefix row comes back unchanged in
    // both halves.
    const WifRows prefix = {Row("Prefix", ProjectDetail("calc/depth"), "Prefix target", nullptr)};
    const WifRows prefix2 = {Row("Second prefix", nullptr, "Second prefix target", nullptr)};
    // The steps' pairs: the n-th regeneration step with the n-th rinse step.
    const WifRows stepPairs = {
        Row("Regeneration time", Step(0, "regseqstep/t"), "Rinse volume", Step(10, "regseqstep/vol")),
        Row("Regeneration time (2)", Step(20, "regseqstep/t"), "Rinse volume", Step(40, "regseqstep/vol")),
        Row("Size", ProjectDetail("calc/size"), "Depth", ProjectDetail("calc/depth")),
    };
    // The load is a function so that it runs inside the loop, under the trace that names its case.
    struct Case {
        const char* name;
        std::function<WifRows()> load;
        WifRows expected;
    };
    // The forms without iterators differ on typed rows: GetTableForStep keeps them and looks the
    // details up in the project, giving "Regeneration time" with a null rinse volume, while
    // GetTableForSteps drops them. With iterators, typed rows are repeated per pair of steps. From
    // the second pair on, the first label gets a number such as "(2)" and the second label stays
    // as it is.
    const Case cases[] = {
        {"a table, liquids and a detail the project lacks",
         [&] { return L::GetTable(&project, "PLAIN", {}); },
         {Row("Feed flow", Liquid(1), "Blend flow", Liquid(0)),
          Row("Size of the unit unit", ProjectDetail("calc/size"), "Missing", nullptr)}},
        {"a table the catalogue lacks", [&] { return L::GetTable(&project, "NONE", {}); }, {}},
        {"no project", [&] { return L::GetTable(nullptr, "PLAIN", {}); }, {}},
        {"a step table by ids after its prefix",
         [&] { return L::GetTableForStep(&project, "STEPS", 1, {}, prefix); },
         {prefix[0], Row("Regeneration time", ProjectDetail("regseqstep/t"), "Rinse volume", nullptr),
          Row("Size", ProjectDetail("calc/size"), "Depth", ProjectDetail("calc/depth"))}},
        {"an empty step table gives its prefix", [&] { return L::GetTableForStep(&project, "NONE", 1, {}, prefix); },
         prefix},
        {"a step table over the steps",
         [&] { return L::GetTableForStep(&project, "STEPS", 1, {}, steps.begin(), steps.end(), {}); }, stepPairs},
        {"the first regeneration counts as a regeneration",
         [&] { return L::GetTableForStep(&project, "FIRST", 1, {}, steps.begin(), steps.end(), {}); },
         {Row("First regeneration time", Step(0, "regseqstep/t"), "Rinse volume", Step(10, "regseqstep/vol")),
          Row("First regeneration time (2)", Step(20, "regseqstep/t"), "Rinse volume", Step(40, "regseqstep/vol"))}},
        {"one detail with a type finds no partner",
         [&] { return L::GetTableForStep(&project, "MIXED", 1, {}, steps.begin(), steps.end(), {}); },
         {}},
        {"the anion-only step form is the step form",
         [&] { return L::GetTableForAnionerOnlyStep(&project, "STEPS", 1, {}, steps.begin(), steps.end(), {}); },
         stepPairs},
        {"two tables by ids, rows with a type left out",
         [&] { return L::GetTableForSteps(&project, "STEPS", 1, "SECOND", 2, {}); },
         {Row("Size", ProjectDetail("calc/size"), "Depth", ProjectDetail("calc/depth")),
          Row("Depth in step 2", ProjectDetail("calc/depth"), "Size in step 2", ProjectDetail("calc/size"))}},
        {"two tables over their steps, each after its prefix",
         [&] {
             // MIXED adds no rows over these steps, so its prefix is followed directly by the
             // second prefix and then the rows of SECOND. Detail 22 paired with itself gives one
             // row per rinse step, at keys 10 and 40, with the same step on both sides.
             return L::GetTableForSteps(&project, "MIXED", 1, "SECOND", 2, {}, steps.begin(), steps.end(),
                                        steps.begin(), steps.end(), prefix, prefix2);
         },
         {prefix[0], prefix2[0],
          Row("Depth in step 2", ProjectDetail("calc/depth"), "Size in step 2", ProjectDetail("calc/size")),
          Row("Rinse time", Step(10, "regseqstep/t"), "Rinse time", Step(10, "regseqstep/t")),
          Row("Rinse time (2)", Step(40, "regseqstep/t"), "Rinse time", Step(40, "regseqstep/t"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRows(c.load(), c.expected);
    }
}

TEST_F(WhatIfLoaderTest, LabelsAreReplacedThenTranslated) {
    guitest::GermanCatalogue german("views/de/aquagui_views_test.po");
    // Without the German texts every translated label below would fail for a reason that has
    // nothing to do with the loader.
    ASSERT_TRUE(german.Ok());
    struct Case {
        const char* name;
        WifLabelReplacements replacements;
        const char* label;
    };
    // The stored label holds "unit" twice to show that each occurrence is replaced. In the third
    // case the order matters: "unit" becomes "room" first, and only then can "room" become "cell".
    // The box case stays English because the replaced text, not the stored one, is what gets
    // translated.
    const Case cases[] = {
        {"no replacement: the stored label's translation", {}, "Größe der Einheit"},
        {"every occurrence replaced, the result translated", {{wxS("unit"), wxS("cell")}}, "Größe der Zelle"},
        {"replacements in list order", {{wxS("unit"), wxS("room")}, {wxS("room"), wxS("cell")}}, "Größe der Zelle"},
        {"a text without translation stays", {{wxS("unit"), wxS("box")}}, "Size of the box box"},
        {"an empty text to find replaces nothing", {{wxString(), wxS("x")}}, "Größe der Einheit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WifRows rows = WhatIfGridPairLoader::GetTable(&project, "PLAIN", c.replacements);
        // Guards rows[1], which is the PLAIN row that pairs details 3 and 4.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].first.label, wxString::FromUTF8(c.label));
    }
}

TEST_F(WhatIfLoaderTest, AStepTableCostsInProportionToItsSteps) {
    // A component of regeneration and rinse steps by turns.
    const auto component = [&](long count) {
        // Here the keys equal the step ids, with regenerations on even keys and rinses on odd
        // ones, so every regeneration has a partner.
        std::map<long, RegSeqStepData> many;
        for (long id = 0; id < count; ++id)
            many.emplace(id, MakeStep(id, id % 2 == 0 ? "REGSEQ_REG" : "REGSEQ_RINSE", log));
        return many;
    };
    // The fastest of a few loads: what a busy machine adds is left out.
    const auto fastest = [&](std::map<long, RegSeqStepData>& many) {
        double best = std::numeric_limits<double>::infinity();
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const WifRows rows =
                WhatIfGridPairLoader::GetTableForStep(&project, "STEPS", 1, {}, many.begin(), many.end(), {});
            // The time is taken before rows is destroyed, so freeing the rows is not measured.
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            // EXPECT and not ASSERT, because a fatal assertion cannot be used in a lambda that
            // returns a value. For 500 steps the count is 250 pairs plus the Size and Depth row,
            // 251.
            EXPECT_EQ(rows.size(), many.size() / 2 + 1) << "every regeneration with its rinse, then the row by ids";
        }
        return best;
    };
    // Both components are built before any timing starts, so only the loads are compared.
    std::map<long, RegSeqStepData> few = component(500);
    std::map<long, RegSeqStepData> many = component(4000);
    const double fewSeconds = fastest(few);
    const double manySeconds = fastest(many);
    // Eight times the steps: about eight times the time when each step is
    // paired at once, sixty-four times when each pairing walks the steps again.
    EXPECT_LT(manySeconds, 24 * fewSeconds) << "500 steps: " << fewSeconds << " s, 4000 steps: " << manySeconds << " s";

    // As many steps as a project a user is sent may hold, under a limit of
    // processor time and memory.
    std::map<long, RegSeqStepData> huge = component(16000);
    // The child answers 2 when a limit could not be set, 1 for a wrong row count and 0 for
    // success. The steps are built beforehand, so the processor time of making them does not count
    // against the limit.
    const int status = testsupport::InChild([&] {
        if (!testsupport::LimitResource(RLIMIT_CPU, 10) || !testsupport::LimitAddressSpace(512 * 1024)) return 2;
        const WifRows rows =
            WhatIfGridPairLoader::GetTableForStep(&project, "STEPS", 1, {}, huge.begin(), huge.end(), {});
        // 16000 steps make 8000 pairs, and the row by ids is the last one.
        return rows.size() == 8001 ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);

    // The last pair shows that numbering and partners hold to the end: row index 1999 is the
    // 2000th regeneration, at key 2 * 1999 = 3998, with the rinse at 3999. Index 2000 is the row
    // by ids.
    const WifRows rows = WhatIfGridPairLoader::GetTableForStep(&project, "STEPS", 1, {}, many.begin(), many.end(), {});
    ASSERT_EQ(rows.size(), 2001u);
    EXPECT_EQ(rows[1999].first.label, wxS("Regeneration time (2000)"));
    EXPECT_EQ(rows[1999].first.detail, many.at(3998).FindDetail(wxS("regseqstep/t")));
    EXPECT_EQ(rows[1999].second.label, wxS("Rinse volume"));
    EXPECT_EQ(rows[1999].second.detail, many.at(3999).FindDetail(wxS("regseqstep/vol")));
}

} // namespace
