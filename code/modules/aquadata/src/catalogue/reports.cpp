// Report and what-if catalogue.
#include <aquadata/masterdatabase.h>

#include "catalogue/catalogue_rows.h"

using namespace aquadata;
using namespace aquadata::catalogue;

namespace {

// Reads report definitions and what-if tables from the master database. GetReports fetches a
// module's reports and calls GetReportPages for each one, so a report is returned complete with
// its pages. Both GetWhatIfTable overloads extend one shared SELECT and pass the rows to
// WhatIfPairs, which calls DetailFromCells twice per row. That function turns eight neighbouring
// cells, starting at a given column, into one detail, so the column list, the offsets and the
// field order have to change together.
DBObjects::WhatIfDetail DetailFromCells(const DbRow& row, std::size_t first) {
    return DBObjects::WhatIfDetail{Text(row, first),    Text(row, first + 1), Int(row, first + 2),
                                   Int(row, first + 3), Int(row, first + 4),  Int(row, first + 5),
                                   Int(row, first + 6), Text(row, first + 7)};
}

// Each what-if row joins its two details by id. Every table appears once with
// its own alias, so the work grows with the rows of the table, not with the
// square of the details; DISTINCT keeps the rows exactly as a cross product
// followed by DISTINCT would give them.
const char* const kWhatIfSelect =
    "SELECT DISTINCT t.rowid, d1.label, d1.detail, d1.liquidid, d1.stepid, d1.filterid, d1.compartid, d1.compid,"
    " d1.type, d2.label, d2.detail, d2.liquidid, d2.stepid, d2.filterid, d2.compartid, d2.compid, d2.type"
    " FROM whatiftables AS t"
    " JOIN whatifdetails AS d1 ON d1.id = t.detail1"
    " JOIN whatifdetails AS d2 ON d2.id = t.detail2"
    " WHERE t.mtype = :mtype AND d1.mtype = :mtype AND d2.mtype = :mtype AND t.tablename = :tablename";

// Column 0 is the row id, columns 1 to 8 fill the first detail and 9 to 16 the second. A column
// added to the details also moves the start of the second one.
std::vector<DBObjects::WhatIfPair> WhatIfPairs(const std::vector<DbRow>& rows) {
    std::vector<DBObjects::WhatIfPair> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        result.push_back(DBObjects::WhatIfPair{Int(row, 0), DetailFromCells(row, 1), DetailFromCells(row, 9)});
    return result;
}

} // namespace

// The pages come in pageseq order; a report without pages gives an empty list.
std::vector<ReportPage> MasterDatabase::GetReportPages(const std::string& moduleType, int reportId) {
    auto& db = Master();
    const auto rows = db.SelectBound(
        "select mtype, reportid, pageseq, pagestate, pagemask, optional, pagetitle                  from pagelist"
        "                 where mtype = :mtype                and reportid = :reportId"
        "                 order by pageseq;",
        {moduleType, reportId});
    std::vector<ReportPage> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        result.push_back(
            ReportPage{Text(row, 0), Int(row, 1), Int(row, 2), Int(row, 3), Int(row, 4), IsOne(row, 5), Text(row, 6)});
    return result;
}

std::vector<Report> MasterDatabase::GetReports(const std::string& moduleType) {
    auto& db = Master();
    const auto rows = db.Select("select mtype, reportid, reportname, xsltfile                 from reports"
                                "                 where mtype = :mtype                 order by reportid;",
                                moduleType);
    std::vector<Report> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        const int reportId = Int(row, 1);
        // One further query per report, run after the report rows have been read completely.
        auto pages = GetReportPages(moduleType, reportId);
        result.push_back(Report{Text(row, 0), reportId, Text(row, 2), Text(row, 3), std::move(pages)});
    }
    return result;
}

std::vector<DBObjects::WhatIfPair> MasterDatabase::GetWhatIfTable(const std::string& moduleType,
                                                                  const std::string& tableName) {
    auto& db = Master();
    // The shared text has no ORDER BY, so that callers can still add conditions. :mtype stands in
    // it several times but takes one value, so the list holds two.
    return WhatIfPairs(db.Select(std::string(kWhatIfSelect) + " ORDER BY t.rowid;", {moduleType, tableName}));
}

std::vector<DBObjects::WhatIfPair> MasterDatabase::GetWhatIfTable(const std::string& moduleType,
                                                                  const std::string& tableName, int stepId) {
    auto& db = Master();
    // Both details must belong to the step: a pair that joins step 1 with step 2 is returned for
    // neither. The step is bound once, as the third value, after the two of the shared text.
    return WhatIfPairs(
        db.Select(std::string(kWhatIfSelect) + " AND d1.stepid = :stepid AND d2.stepid = :stepid ORDER BY t.rowid;",
                  {moduleType, tableName, stepId}));
}
