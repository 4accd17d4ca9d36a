/*
 * Stores full projects in projects and project_data, and the project list in meta_projects and
 * meta_project_data, whose entries folderprojects links to folders. Two helpers write the rows and
 * take the SQL verb as a parameter, so one column list serves both the replacing and the strictly
 * inserting method. The binary data goes through separate blob calls, so storing an entry with its
 * data takes two calls. Deletes remove a row and its data under one savepoint.
 * GetSortedProjectInfo assembles the filtered, sorted list from meta_projects without reading the
 * blobs.
 */
#include <aquadata/dbconvert.h>
#include <aquadata/projectdatabase.h>

#include "socidatabase.h"

#include <stdexcept>
#include <string>

using aquadata::Cell;
using aquadata::DbHolders;
using aquadata::DbParam;
using aquadata::DbRow;
using aquadata::SociDatabase;

namespace {

// A count that arrives as text (an expression column), read like std::stoi.
int CountOf(const std::vector<DbRow>& rows) {
    // A COUNT query normally returns one row even when nothing matches, so this covers only a
    // result without rows.
    if (rows.empty()) return 0;
    return std::stoi(Cell<std::string>(rows.front(), 0));
}

// The verb is pasted into the SQL, so it must be a fixed text such as the two passed below, never
// outside input. The column list, the placeholders and the arguments share one order with pid
// last; a new column has to go into the same place in all three.
void WriteProjectRow(const DBObjects::ProjectInfo& info, const char* verb) {
    auto& db = DbHolders::CheckedProject();
    std::string mtype = info.mtype, moddate = info.moddate, uuid = info.prjuuid, number = info.prjno,
                date = info.prjdate, title = info.prjtitle, subtitle = info.prjsubtitle, agent = info.prjagent,
                state = info.prjstate;
    int mversion = info.mversion, dversion = info.dversion, pid = info.pid;
    auto st =
        db.Prepare(std::string(verb) + " INTO projects (mtype, mversion, dversion, moddate, prjuuid,"
                                       "               prjno, prjdate, prjtitle, prjsubtitle, prjagent, prjstate, pid)"
                                       "               VALUES (:mtype,                      :mversion,"
                                       "                      :dversion,                      :moddate,"
                                       "                      :uuid,                      :number,"
                                       "                      :date,                      :title,"
                                       "                      :subtitle,                      :agent,"
                                       "                      :state,                      :pid);",
                   mtype, mversion, dversion, moddate, uuid, number, date, title, subtitle, agent, state, pid);
    st.execute(true);
}

} // namespace

// Numbers come from projects alone; GetNextMetaProjectId does the same for meta_projects, so the
// two sequences are independent.
int ProjectDatabase::GetNextProjectId() {
    return aquadata::NextProjectTableId("SELECT COALESCE(MAX(pid), 0) FROM projects;");
}

// A stored row with the same unique key is overwritten in full, including columns for which info
// holds only empty texts.
void ProjectDatabase::InsertProject(const DBObjects::ProjectInfo& info) { WriteProjectRow(info, "INSERT OR REPLACE"); }

// Without OR REPLACE, a clash with a uniqueness constraint is an error, and the stored project
// stays as it is.
void ProjectDatabase::InsertNewProject(const DBObjects::ProjectInfo& info) { WriteProjectRow(info, "INSERT"); }

// The pid is an int formatted into the statement; the only placeholder is the blob's. Existing
// data under a conflicting key is replaced.
void ProjectDatabase::InsertIntoProjectsData(int pid, const char* data, unsigned int size) {
    auto& db = DbHolders::CheckedProject();
    db.InsertBlob("INSERT or REPLACE INTO project_data (pid, prjdata)               VALUES ('" + IntToString(pid) +
                      "', ?);",
                  data, size);
}

// The data is binary, so its length has to be taken from size and not from a terminating zero.
std::shared_ptr<char> ProjectDatabase::GetProjectData(int pid, unsigned int& size) {
    auto& db = DbHolders::CheckedProject();
    return db.SelectBlob("SELECT prjdata FROM project_data WHERE pid=" + IntToString(pid) + ";", size);
}

// Touches only the full project. The list entry in meta_projects and its folder links stay until
// DeleteFromMetaProjects removes them.
void ProjectDatabase::DeleteProjectFromDb(int pid) {
    auto& db = DbHolders::CheckedProject();
    // The stored data goes with its row, so a reused pid inherits nothing.
    SociDatabase::Savepoint tx(db);
    db.Prepare("DELETE FROM projects WHERE pid=:id;", pid).execute(true);
    db.Prepare("DELETE FROM project_data WHERE pid=:id;", pid).execute(true);
    tx.Commit();
}

// The number of folder links that refer to this pid.
int ProjectDatabase::GetProjectRefCount(int pid) {
    auto& db = DbHolders::CheckedProject();
    return CountOf(db.Select("SELECT count(*) FROM folderprojects WHERE pid=:pid;", pid));
}

int ProjectDatabase::GetNextMetaProjectId() {
    return aquadata::NextProjectTableId("SELECT COALESCE(MAX(pid), 0) FROM meta_projects;");
}

namespace {

// Opens no savepoint of its own, so a caller that must check something first, as
// InsertIntoMetaProjects does, wraps the check and this call in one. The verb is pasted into the
// SQL and must be a fixed text.
void WriteMetaProjectRow(const char* verb, int dversion, const std::string& moddate, const std::string& prjuuid,
                         const std::string& prjno, const std::string& prjdate, const std::string& prjtitle,
                         const std::string& prjsubtitle, const std::string& prjagent, const std::string& prjstate,
                         int pid) {
    auto& db = DbHolders::CheckedProject();
    std::string m = moddate, u = prjuuid, n = prjno, d = prjdate, t = prjtitle, s = prjsubtitle, a = prjagent,
                st8 = prjstate;
    int dv = dversion, id = pid;
    auto st =
        db.Prepare(std::string(verb) +
                       " INTO meta_projects"
                       "               (dversion, moddate, prjuuid, prjno, prjdate, prjtitle, prjsubtitle, prjagent,"
                       "               prjstate, pid)"
                       "               VALUES (:dversion,                      :moddate,"
                       "                      :prjuuid,                      :prjno,"
                       "                      :prjdate,                      :prjtitle,"
                       "                      :prjsubtitle,                      :prjagent,"
                       "                      :prjstate,                      :pid);",
                   dv, m, u, n, d, t, s, a, st8, id);
    st.execute(true);
}

} // namespace

// Writes a list entry, or updates it if the pid already belongs to the same UUID. Example: if pid
// 7 is stored with UUID A, a call with A replaces the row, while a call with B throws and writes
// nothing.
void ProjectDatabase::InsertIntoMetaProjects(int dversion, const std::string& moddate, const std::string& prjuuid,
                                             const std::string& prjno, const std::string& prjdate,
                                             const std::string& prjtitle, const std::string& prjsubtitle,
                                             const std::string& prjagent, const std::string& prjstate, int pid) {
    auto& db = DbHolders::CheckedProject();
    // A replace keeps the entry's stored data and folder links (no delete
    // trigger fires), so it may only replace the same project's entry: the
    // check and the write are one unit.
    SociDatabase::Savepoint tx(db);
    const auto stored =
        db.SelectBound("SELECT COALESCE(CAST(prjuuid AS TEXT), '') FROM meta_projects WHERE pid=:pid;", {DbParam(pid)});
    // A NULL UUID was read as empty text, so such an entry can be replaced only by a call whose
    // prjuuid is empty too. The comparison is exact, including upper and lower case.
    if (!stored.empty() && Cell<std::string>(stored.front(), 0) != prjuuid)
        throw std::runtime_error("Project list entry " + std::to_string(pid) + " belongs to another project.");
    WriteMetaProjectRow("INSERT OR REPLACE", dversion, moddate, prjuuid, prjno, prjdate, prjtitle, prjsubtitle,
                        prjagent, prjstate, pid);
    tx.Commit();
}

// Needs no ownership check, because a plain INSERT cannot replace another project's entry.
void ProjectDatabase::InsertNewMetaProject(int dversion, const std::string& moddate, const std::string& prjuuid,
                                           const std::string& prjno, const std::string& prjdate,
                                           const std::string& prjtitle, const std::string& prjsubtitle,
                                           const std::string& prjagent, const std::string& prjstate, int pid) {
    WriteMetaProjectRow("INSERT", dversion, moddate, prjuuid, prjno, prjdate, prjtitle, prjsubtitle, prjagent, prjstate,
                        pid);
}

void ProjectDatabase::InsertIntoMetaProjectsData(int pid, const char* data, int size) {
    // Must come before the cast below: -1 converted to std::size_t would become the largest value
    // of that type.
    if (size < 0) throw std::invalid_argument("negative data size");
    auto& db = DbHolders::CheckedProject();
    db.InsertBlob("INSERT or REPLACE INTO meta_project_data (pid, prjdata)               VALUES ('" + IntToString(pid) +
                      "', ?);",
                  data, static_cast<std::size_t>(size));
}

std::shared_ptr<char> ProjectDatabase::GetMetaProjectData(int pid, unsigned int& size) {
    auto& db = DbHolders::CheckedProject();
    return db.SelectBlob("SELECT prjdata FROM meta_project_data WHERE pid=" + IntToString(pid) + ";", size);
}

// Both texts must match exactly; an entry with a NULL number or title is not found. Several
// entries may share the pair, and the query sets no order for them.
std::vector<int> ProjectDatabase::GetMetaProjectPids(const std::string& number, const std::string& title) {
    auto& db = DbHolders::CheckedProject();
    const auto rows = db.SelectBound("SELECT pid FROM meta_projects where prjno=:prjno AND prjtitle=:title",
                                     {DbParam(number), DbParam(title)});
    std::vector<int> pids;
    pids.reserve(rows.size());
    for (const auto& row : rows) pids.push_back(Cell<int>(row, 0));
    return pids;
}

// Returns 0 when no entry has the UUID, so callers must treat 0 as not found. If several entries
// share it, the first row delivered wins.
int ProjectDatabase::GetIdForUuid(const std::string& uuid) {
    auto& db = DbHolders::CheckedProject();
    const auto rows = db.Select("SELECT pid FROM meta_projects WHERE prjuuid=:uuid;", uuid);
    return rows.empty() ? 0 : Cell<int>(rows.front(), 0);
}

// Changes the state only and leaves moddate as it is. A pid without an entry updates no row and
// raises no error.
void ProjectDatabase::UpdateMetaProjectState(int pid, const std::string& state) {
    auto& db = DbHolders::CheckedProject();
    std::string s = state;
    std::string id = IntToString(pid);
    db.Prepare("UPDATE meta_projects               SET prjstate=:state               WHERE pid=:pid;", s, id)
        .execute(true);
}

// All three deletes are committed together, so a later entry with this pid finds neither old data
// nor old folder links. The full project in projects is not touched.
void ProjectDatabase::DeleteFromMetaProjects(int pid) {
    auto& db = DbHolders::CheckedProject();
    // The entry's stored data and its folder links go with it.
    SociDatabase::Savepoint tx(db);
    db.Prepare("DELETE FROM meta_projects WHERE pid=:pid;", pid).execute(true);
    db.Prepare("DELETE FROM meta_project_data WHERE pid=:pid;", pid).execute(true);
    db.Prepare("DELETE FROM folderprojects WHERE pid=:pid;", pid).execute(true);
    tx.Commit();
}

bool ProjectDatabase::MetaProjectIdExists(int pid) {
    auto& db = DbHolders::CheckedProject();
    return CountOf(db.SelectBound("SELECT Count(*) FROM meta_projects where pid=:id;", {DbParam(pid)})) > 0;
}

bool ProjectDatabase::MetaProjectNumberExists(const std::string& number) {
    auto& db = DbHolders::CheckedProject();
    return CountOf(db.SelectBound("SELECT Count(*) FROM meta_projects where prjno=:prjNo;", {DbParam(number)})) > 0;
}

bool ProjectDatabase::MetaProjectWithNumberAndTitleExists(const std::string& number, const std::string& title) {
    auto& db = DbHolders::CheckedProject();
    return CountOf(db.SelectBound("SELECT Count(*) FROM meta_projects where prjno=:prjno AND prjtitle=:title;",
                                  {DbParam(number), DbParam(title)})) > 0;
}

// Asks whether another entry uses the same number and title. Leaving out pid keeps a project from
// clashing with its own entry when it is saved again unchanged.
bool ProjectDatabase::MetaProjectExists(const std::string& number, const std::string& title, int pid) {
    auto& db = DbHolders::CheckedProject();
    return CountOf(db.SelectBound(
               "SELECT Count(*) FROM meta_projects where prjno=:prjno AND prjtitle=:title AND pid<>:pid;",
               {DbParam(number), DbParam(title), DbParam(pid)})) > 0;
}

// Lists the entries of a folder that contain all search terms. The filter and the ORDER BY are
// assembled as text from fixed pieces, while terms and folder travel as bound values. An entry
// needs at least one folder link to appear, and the IN subquery lists it once even if it has
// several.
std::vector<DBObjects::ProjectInfo> ProjectDatabase::GetSortedProjectInfo(int folderId, int sortKey, bool descending,
                                                                          const std::vector<std::string>& searchTerms) {
    auto& db = DbHolders::CheckedProject();
    const std::string d = descending ? " desc" : "";

    // Search terms and the folder are bound. The joined search text treats a
    // NULL column as empty, so an entry with a NULL stays in the list.
    std::vector<DbParam> values;
    std::string condition;
    if (searchTerms.empty()) {
        // Matches every entry, because the search text is never NULL, and adds no value, which
        // leaves the folder as the only bound one.
        condition = "fullsearch LIKE '%'";
    } else {
        for (std::size_t i = 0; i < searchTerms.size(); ++i) {
            if (i > 0) condition += " AND ";
            condition += "fullsearch LIKE :term" + std::to_string(i);
            values.emplace_back("%" + searchTerms[i] + "%");
        }
    }
    // Folder 1 stands for the whole list: "%" accepts a link to any folder. Another id matches
    // only links to that folder itself, not to its subfolders.
    values.emplace_back(folderId == 1 ? std::string("%") : IntToString(folderId));

    std::string order;
    // A sort direction or column cannot be bound, so fixed texts are chosen here. The direction
    // applies to the leading column, and the columns after it break ties: key 2 descending sorts
    // by prjno desc, then by the newest prjdate.
    switch (sortKey) {
    case 0:
        order =
            " order by p.prjstate" + d + ", p.prjdate desc, p.prjno, p.prjtitle, p.prjsubtitle, p.prjagent, p.pid desc";
        break;
    case 1: order = " order by p.pid" + d + ", p.prjdate desc, p.prjno, p.prjtitle, p.prjsubtitle, p.prjagent"; break;
    case 2:
        order = " order by p.prjno" + d + ", p.prjdate desc, p.prjtitle, p.prjsubtitle, p.prjagent, p.pid desc";
        break;
    // For the two date keys the direction also applies to pid, so entries with the same date
    // reverse along with the rest of the list.
    case 3:
        order = " order by p.prjdate" + d + ", p.pid" + d + ", p.prjno, p.prjtitle, p.prjsubtitle, p.prjagent";
        break;
    case 4:
        order = " order by p.moddate" + d + ", p.pid" + d + ", p.prjno, p.prjtitle, p.prjsubtitle, p.prjagent";
        break;
    case 5:
        order = " order by p.prjtitle" + d + ", p.prjdate desc, p.prjno, p.prjsubtitle, p.prjagent, p.pid desc";
        break;
    case 6:
        order = " order by p.prjsubtitle" + d + ", p.prjdate desc, p.prjno, p.prjtitle, p.prjagent, p.pid desc";
        break;
    case 7:
        order = " order by p.prjagent" + d + ", p.prjdate desc, p.prjno, p.prjtitle, p.prjsubtitle, p.pid desc";
        break;
    // An unknown key sorts by newest project date first and ignores the descending flag.
    default: order = " order by p.prjdate desc, p.prjno, p.prjtitle, p.prjsubtitle, p.prjagent, p.pid desc"; break;
    }

    // The COALESCE calls let the text columns be read as strings even when they are NULL. The
    // search text covers number, pid, title, both dates, subtitle and agent, but not state or
    // UUID. Using the alias fullsearch in WHERE is an SQLite extension to standard SQL.
    const std::string sql =
        "SELECT p.pid, p.dversion,"
        " COALESCE(CAST(p.moddate AS VARCHAR), ''),"
        " COALESCE(p.prjuuid, ''),"
        " COALESCE(p.prjno, ''),"
        " COALESCE(CAST(p.prjdate AS VARCHAR), ''),"
        " COALESCE(p.prjtitle, ''),"
        " COALESCE(p.prjsubtitle, ''),"
        " COALESCE(p.prjagent, ''),"
        " COALESCE(p.prjstate, ''),"
        " COALESCE(p.prjno, '') || p.pid || COALESCE(p.prjtitle, '') || COALESCE(p.moddate, '')"
        " || COALESCE(p.prjdate, '') || COALESCE(p.prjsubtitle, '') || COALESCE(p.prjagent, '') AS fullsearch"
        " from meta_projects p WHERE (" +
        condition +
        ")"
        " AND p.pid IN (SELECT pid FROM folderprojects WHERE fid LIKE :folder)" +
        order;

    // A cell error names its row and column, as a list query without
    // bound values would report it.
    const auto rows = db.Select(sql, values);
    std::vector<DBObjects::ProjectInfo> result;
    result.reserve(rows.size());
    // The cell numbers follow the SELECT list. Column 10, the search text, serves only the filter
    // and is not copied; mtype and mversion are not selected and keep what a new ProjectInfo
    // holds.
    for (const auto& row : rows) {
        DBObjects::ProjectInfo info;
        info.pid = Cell<int>(row, 0);
        info.dversion = Cell<int>(row, 1);
        info.moddate = Cell<std::string>(row, 2);
        info.prjuuid = Cell<std::string>(row, 3);
        info.prjno = Cell<std::string>(row, 4);
        info.prjdate = Cell<std::string>(row, 5);
        info.prjtitle = Cell<std::string>(row, 6);
        info.prjsubtitle = Cell<std::string>(row, 7);
        info.prjagent = Cell<std::string>(row, 8);
        info.prjstate = Cell<std::string>(row, 9);
        result.push_back(std::move(info));
    }
    return result;
}
