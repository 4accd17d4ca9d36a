// Report and what-if catalogue.
#include "catalogue_fixture.h"

#include <aquadata/masterdatabase.h>

#include <gmock/gmock.h>

#include <optional>

using cattest::CatalogueTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Checks the reports, report pages and what-if pairs that MasterDatabase returns for a module
// type. Most tests compare single fields or, through RowIds, the row numbers in their order. The
// last test compares whole answers instead: OriginalWhatIfStatement builds a reference query,
// cattest::StockRows supplies its rows, and AsText turns the pairs into texts with the same
// columns, so that both sides can be compared directly.
std::vector<int> RowIds(const std::vector<DBObjects::WhatIfPair>& pairs) {
    std::vector<int> ids;
    for (const auto& p : pairs) ids.push_back(p.rowid);
    return ids;
}

} // namespace

TEST_F(CatalogueTest, ReportsWithTheirPagesInOrder) {
    const auto reports = MasterDatabase::GetReports("RO");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].reportid, 1);
    EXPECT_EQ(reports[0].mtype, "RO");
    EXPECT_EQ(reports[0].reportname, "Short report");
    EXPECT_EQ(reports[0].xsltfile, "ro_short.xsl");
    // A report carries its pages with it, and one without pages has an empty list rather than
    // being left out.
    ASSERT_EQ(reports[0].pages.size(), 3u);
    EXPECT_EQ(reports[1].reportid, 2);
    EXPECT_THAT(reports[1].pages, IsEmpty());
    EXPECT_THAT(MasterDatabase::GetReports("XX"), IsEmpty());

    // Asks for the pages of report 1 directly; there must be as many as the report itself carried.
    const auto pages = MasterDatabase::GetReportPages("RO", 1);
    ASSERT_EQ(pages.size(), 3u);
    struct Expected {
        int seq;
        bool optional;
        const char* title;
    };
    // Only a stored 1 makes a page optional: 0 and 2 both read as false.
    const Expected expected[] = {{1, true, "Cover"}, {2, false, "Design"}, {3, false, "Appendix"}}; // 1, 0, 2
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(pages[i].pageseq, expected[i].seq);
        EXPECT_EQ(pages[i].optional, expected[i].optional);
        EXPECT_EQ(pages[i].pagetitle, expected[i].title);
        EXPECT_EQ(pages[i].reportid, 1);
    }
    EXPECT_EQ(pages[2].pagestate, 0);
    EXPECT_EQ(pages[2].pagemask, 7);
    EXPECT_THAT(MasterDatabase::GetReportPages("RO", 9), IsEmpty());
}

TEST_F(CatalogueTest, WhatIfTablePairsInRowOrder) {
    // Row 4 names a missing detail, row 5 a detail of another module type.
    const auto pairs = MasterDatabase::GetWhatIfTable("RO", "FLOW");
    // Row numbers run across all tables, so the gap is wider than the two rows without a usable
    // detail: row 6 belongs to OTHER, and row 8 to IX.
    EXPECT_THAT(RowIds(pairs), ElementsAre(1, 2, 3, 7));
    const auto& first = pairs[0];
    EXPECT_EQ(first.first.label, "Feed flow");
    EXPECT_EQ(first.first.detail, "Feed/flow");
    EXPECT_EQ(first.first.type, "double");
    EXPECT_EQ(first.second.label, "Recovery");
    EXPECT_EQ(first.second.type, "percent") << "the type of the detail2 row";
    // Index 2 is the position in the answer, which here holds row 3.
    const auto& flux = pairs[2].second;
    EXPECT_EQ(flux.liquidid, 0);
    EXPECT_EQ(flux.stepid, 2);
    EXPECT_EQ(flux.filterid, 1);
    EXPECT_EQ(flux.compartid, 2);
    EXPECT_EQ(flux.compid, 3);
    EXPECT_EQ(flux.type, "flux");
    EXPECT_THAT(MasterDatabase::GetWhatIfTable("RO", "NONE"), IsEmpty());
    EXPECT_THAT(RowIds(MasterDatabase::GetWhatIfTable("IX", "FLOW")), ElementsAre(8));
}

TEST_F(CatalogueTest, WhatIfTableOfOneStep) {
    EXPECT_THAT(RowIds(MasterDatabase::GetWhatIfTable("RO", "FLOW", 1)), ElementsAre(1));
    // A negative number is an ordinary step id and must not be read as "any step".
    EXPECT_THAT(RowIds(MasterDatabase::GetWhatIfTable("RO", "FLOW", -2)), ElementsAre(7)) << "negative step id";
    // Both details of a pair must belong to the step. Row 3 has a second detail with step id 2,
    // but that alone does not bring it in.
    EXPECT_THAT(MasterDatabase::GetWhatIfTable("RO", "FLOW", 2), IsEmpty());
    EXPECT_THAT(RowIds(MasterDatabase::GetWhatIfTable("RO", "OTHER", 1)), ElementsAre(6));
}

// The what-if statement as first written joined whatifdetails twice more
// without an alias (every pair repeated details^2 times, then folded by
// DISTINCT). The query must give exactly its rows in its order.
namespace {

std::string OriginalWhatIfStatement(const std::string& mtype, const std::string& table, const int* step) {
    std::string sql =
        "SELECT DISTINCT \t\t\tt.rowid, \t\t\td1.label, \t\t\td1.detail, \t\t\td1.liquidid, \t\t\td1.stepid,"
        " \t\t\td1.filterid, \t\t\td1.compartid, \t\t\td1.compid,       d1.type, \t\t\td2.label, \t\t\td2.detail,"
        " \t\t\td2.liquidid, \t\t\td2.stepid, \t\t\td2.filterid, \t\t\td2.compartid, \t\t\td2.compid,       d2.type"
        " \t\tFROM \t\t\twhatiftables AS t, \t\t\twhatifdetails AS d1, \t\t\twhatifdetails AS d2"
        " \t\tJOIN whatifdetails \t\t\tON d1.id = t.detail1 \t\tJOIN whatifdetails \t\t\tON d2.id = t.detail2"
        " \t\tWHERE \t\t\tt.mtype = '" +
        mtype + "'       AND d1.mtype = '" + mtype + "'       AND d2.mtype = '" + mtype +
        "' \t\tAND \t\t\tt.tablename = '" + table + "'";
    // A null step adds no condition. A pointer is used because every int, negative ones included,
    // is a possible step id.
    if (step)
        sql +=
            "    AND       d1.stepid = " + std::to_string(*step) + "    AND       d2.stepid = " + std::to_string(*step);
    // With the implicit rowid of whatiftables the bare name is not resolvable
    // in a join; t's rowid is the one meant.
    return sql + "     ORDER BY t.rowid;";
}

std::vector<std::vector<std::string>> AsText(const std::vector<DBObjects::WhatIfPair>& pairs) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& p : pairs) {
        // The order must follow the SELECT list above: the row id, then eight columns for each
        // detail with the type last, 1 + 2 * 8 = 17 texts. A column moved on one side only would
        // make equal rows look different.
        std::vector<std::string> row{std::to_string(p.rowid)};
        for (const auto* d : {&p.first, &p.second}) {
            row.insert(row.end(),
                       {d->label, d->detail, std::to_string(d->liquidid), std::to_string(d->stepid),
                        std::to_string(d->filterid), std::to_string(d->compartid), std::to_string(d->compid), d->type});
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST_F(CatalogueTest, WhatIfTableGivesExactlyTheRowsOfTheFirstStatement) {
    struct Case {
        std::string mtype, table;
        std::optional<int> step;
    };
    // TWINS names a detail id held by two different rows and one held by two equal rows.
    const Case cases[] = {{"RO", "FLOW", {}}, {"RO", "OTHER", {}}, {"IX", "FLOW", {}},
                          {"RO", "NONE", {}}, {"RO", "TWINS", {}}, {"RO", "TWINS", 1},
                          {"RO", "FLOW", 1},  {"RO", "FLOW", -2},  {"RO", "FLOW", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mtype + "/" + c.table + (c.step ? "/" + std::to_string(*c.step) : ""));
        // The pointer refers to the number held inside c.step, which lives as long as the loop's
        // case does.
        const auto expected =
            cattest::StockRows(OriginalWhatIfStatement(c.mtype, c.table, c.step ? &*c.step : nullptr));
        // A case without a step has to use the call with two arguments, since any number passed as
        // a third would be taken as a step id.
        const auto actual = c.step ? MasterDatabase::GetWhatIfTable(c.mtype, c.table, *c.step)
                                   : MasterDatabase::GetWhatIfTable(c.mtype, c.table);
        // Compares the order as well as the content; the reference query sorts by row id.
        EXPECT_EQ(AsText(actual), expected);
    }
    // The comparison above would also pass if both sides were empty, so the size is fixed here.
    // The two different detail rows give a pair each and the two equal ones fold into one, which
    // leaves 2 * 1 = 2 pairs.
    EXPECT_EQ(MasterDatabase::GetWhatIfTable("RO", "TWINS").size(), 2u);
}
