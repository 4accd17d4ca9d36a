// Report and what-if catalogue.
#include "catalogue_fixture.h"

#include <aquadata/masterdatabase.h>

#include <gmock/gmock.h>

using cattest::CatalogueTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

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
    ASSERT_EQ(reports[0].pages.size(), 3u);
    EXPECT_EQ(reports[1].reportid, 2);
    EXPECT_THAT(reports[1].pages, IsEmpty());
    EXPECT_THAT(MasterDatabase::GetReports("XX"), IsEmpty());

    const auto pages = MasterDatabase::GetReportPages("RO", 1);
    ASSERT_EQ(pages.size(), 3u);
    struct Expected { int seq; bool optional; const char* title; };
    const Expected expected[] = {{1, true, "Cover"}, {2, false, "Design"}, {3, false, "Appendix"}};  // 1, 0, 2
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
    EXPECT_THAT(RowIds(pairs), ElementsAre(1, 2, 3, 7));
    const auto& first = pairs[0];
    EXPECT_EQ(first.first.label, "Feed flow");
    EXPECT_EQ(first.first.detail, "Feed/flow");
    EXPECT_EQ(first.first.type, "double");
    EXPECT_EQ(first.second.label, "Recovery");
    EXPECT_EQ(first.second.type, "percent") << "the type of the detail2 row";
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
    EXPECT_THAT(RowIds(MasterDatabase::GetWhatIfTable("RO", "FLOW", -2)), ElementsAre(7)) << "negative step id";
    EXPECT_THAT(MasterDatabase::GetWhatIfTable("RO", "FLOW", 2), IsEmpty());
    EXPECT_THAT(RowIds(MasterDatabase::GetWhatIfTable("RO", "OTHER", 1)), ElementsAre(6));
}
