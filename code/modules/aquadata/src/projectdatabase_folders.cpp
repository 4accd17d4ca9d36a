/*
 * Maintains a project database's folder tree, the rows of its tools, and the links that place
 * projects and tools in folders. A link is a row in folderprojects or foldertools, so one project
 * or tool can sit in several folders, and removing a link leaves the item itself in place.
 * Questions about a whole branch go through folderclosure, which holds ancestor, descendant and
 * distance and which this code only reads. Operations that touch several tables or run several
 * dependent statements do so under a savepoint that ends with Commit. Nothing is cached between
 * calls.
 */
#include <aquadata/dbconvert.h>
#include <aquadata/projectdatabase.h>

#include "socidatabase.h"

using aquadata::Cell;
using aquadata::DbHolders;
using aquadata::DbParam;
using aquadata::DbRow;
using aquadata::SociDatabase;

namespace {

// Runs a COUNT query whose single placeholder is the ancestor folder. The count is read as text
// and then converted; an empty result counts as 0.
long SubtreeCount(const std::string& sql, int fid) {
    auto& db = DbHolders::CheckedProject();
    const auto rows = db.Select(sql, fid);
    return rows.empty() ? 0 : StringToInt(Cell<std::string>(rows.front(), 0));
}

// Link moves of projects and tools: delete the target links, link the
// references that exist, then unlink them from the source unless kept. The
// id lists are bound in bulk (one run per element) inside one transaction.
struct MoveStatements {
    const char* deleteTarget;
    // Selects the reference from its own table instead of inserting the bare number, so an id
    // without a row there adds no link.
    const char* insertTarget;
    const char* deleteSource;
};

const MoveStatements kProjectMove{
    "DELETE FROM folderprojects                                     WHERE fid=:targetFolder"
    "                                     AND pid=:reference;",
    "INSERT INTO folderprojects (fid,pid)                                     SELECT :targetFolder, pid"
    "                                     FROM meta_projects WHERE pid=:reference;",
    "DELETE FROM folderprojects                                       WHERE fid=:sourceFolder"
    "                                       AND pid=:reference;"};

// The same three steps for tools, with existence checked against tools.tid instead of
// meta_projects.pid.
const MoveStatements kToolMove{
    "DELETE FROM foldertools                                     WHERE fid=:targetFolder"
    "                                     AND tid=:reference;",
    "INSERT INTO foldertools (fid,tid)                                     SELECT :targetFolder, tid"
    "                                     FROM tools WHERE tid=:reference;",
    "DELETE FROM foldertools                                       WHERE fid=:sourceFolder"
    "                                       AND tid=:reference;"};

// Example: references {5, 9} moved from folder 2 to folder 3 run the target statements for (3, 5)
// and (3, 9), then the source removal for (2, 5) and (2, 9). With keepInSource that last step is
// left out and both folders hold the links.
void MoveLinks(const MoveStatements& statements, int targetFolder, int sourceFolder,
               const std::vector<long>& references, bool keepInSource) {
    auto& db = DbHolders::CheckedProject();
    std::vector<long long> refs(references.begin(), references.end());
    // Bulk binding pairs the vectors by index, so the folder id is repeated to the length of refs.
    std::vector<int> targets(refs.size(), targetFolder);

    // The steps below belong together: an exception from any of them skips the Commit at the end.
    SociDatabase::Savepoint tx(db);
    // Must run before the insert, so that a reference already linked in the target folder ends up
    // with one link, not two. It also drops a link whose project or tool row is gone, which the
    // insert will not bring back.
    db.Prepare(statements.deleteTarget, targets, refs).execute(true);
    db.Prepare(statements.insertTarget, targets, refs).execute(true);
    // Moved onto the folder they are in, the links just made are the source
    // links: removing them would leave the references in no folder at all.
    if (!keepInSource && sourceFolder != targetFolder) {
        std::vector<int> sources(refs.size(), sourceFolder);
        db.Prepare(statements.deleteSource, sources, refs).execute(true);
    }
    tx.Commit();
}

// Texts a tool lacks (NULL) read as empty texts.
constexpr const char* kToolColumns =
    "SELECT tid, COALESCE(toolkey, ''), COALESCE(filename, ''), COALESCE(tooltype, ''), COALESCE(title, ''),"
    " COALESCE(checksum, ''), COALESCE(workdir, ''), COALESCE(params, ''), COALESCE(iconfile, ''), iconindex";

// Reads by position: the column order in kToolColumns and the cell numbers here must change
// together.
DBObjects::Tool ToolFromRow(const DbRow& row) {
    return DBObjects::Tool(Cell<int>(row, 0), Cell<std::string>(row, 1), Cell<std::string>(row, 2),
                           Cell<std::string>(row, 3), Cell<std::string>(row, 4), Cell<std::string>(row, 5),
                           Cell<std::string>(row, 6), Cell<std::string>(row, 7), Cell<std::string>(row, 8),
                           Cell<int>(row, 9));
}

} // namespace

// COALESCE makes an empty folders table yield 0 instead of NULL.
int ProjectDatabase::GetNextFolderId() {
    return aquadata::NextProjectTableId("SELECT COALESCE(MAX(fid), 0) FROM folders;");
}

// With OR IGNORE, a row that would violate a uniqueness constraint is skipped without an error,
// and the stored folder keeps its name and parent.
void ProjectDatabase::InsertFolder(int fid, const std::string& name, int parent) {
    auto& db = DbHolders::CheckedProject();
    std::string n = name;
    db.Prepare("INSERT OR IGNORE INTO folders (fid, fname, fparent) VALUES (:fid,:fname,:fparent)", fid, n, parent)
        .execute(true);
}

void ProjectDatabase::UpdateFolderName(int fid, const std::string& name) {
    auto& db = DbHolders::CheckedProject();
    std::string n = name;
    db.Prepare("UPDATE folders SET fname=:name WHERE fid=:fid;", n, fid).execute(true);
}

// Writes only fparent. The paths, subtree counts and tree entries in this code are computed from
// folderclosure, not from this column.
void ProjectDatabase::UpdateFolderParent(int fid, int parent) {
    auto& db = DbHolders::CheckedProject();
    db.Prepare("UPDATE folders SET fparent=:parent WHERE fid=:fid;", parent, fid).execute(true);
}

// Removes a whole branch. The projects and tools linked in it keep their own rows; only their
// links to these folders go.
void ProjectDatabase::DeleteFolder(int fid) {
    auto& db = DbHolders::CheckedProject();
    // The folder's subfolders and all their links go with it; otherwise a
    // folder that later gets this id would inherit them.
    std::vector<int> subtree{fid};
    // Collected before the deletes, so that all three work on the same ids. The folder itself is
    // filtered out because it already stands first in subtree.
    for (const auto& row :
         db.Select("SELECT descendant FROM folderclosure WHERE ancestor=:fid AND descendant<>:fid;", fid))
        subtree.push_back(Cell<int>(row, 0));

    SociDatabase::Savepoint tx(db);
    // Runs once per element: folder 4 with descendants 6 and 7 gives runs for 4, 6 and 7.
    db.Prepare("DELETE FROM folderprojects WHERE fid=:fid;", subtree).execute(true);
    db.Prepare("DELETE FROM foldertools WHERE fid=:fid;", subtree).execute(true);
    db.Prepare("DELETE FROM folders WHERE fid=:fid;", subtree).execute(true);
    tx.Commit();
}

// Joins the names from the farthest ancestor down to the folder. With A at distance 2, B at 1 and
// the folder C at 0, the result is A/B/C. The inner ORDER BY matters, because GROUP_CONCAT joins
// the rows as the subquery delivers them.
std::string ProjectDatabase::GetFolderPath(int fid) {
    try {
        auto& db = DbHolders::CheckedProject();
        const auto rows =
            db.SelectBound("SELECT GROUP_CONCAT(fname,'/')      FROM (SELECT f.fname            FROM folders f"
                           "             JOIN folderclosure c             ON (f.fid=c.ancestor)"
                           "             WHERE c.descendant=:fid             ORDER BY distance DESC);",
                           {DbParam(fid)});
        if (rows.empty()) return {};
        return Cell<std::string>(rows.front(), 0);
    } catch (...) {
        // The path is a display aid: any failure (a NULL aggregate for an
        // unknown folder included) gives an empty path.
        return {};
    }
}

// Returns direct parent-child pairs (distance 1) with the child's name. The sign of the ancestor
// id separates two trees: a positive selector takes ancestors above 0, while zero or a negative
// one takes those below 0. An ancestor of exactly 0 appears in neither.
std::vector<DBObjects::FolderTreeEntry> ProjectDatabase::GetFolderTreeEntries(int treeSelector) {
    auto& db = DbHolders::CheckedProject();
    const std::string comparison = treeSelector > 0 ? ">" : "<";
    // The operator is spliced in because SQL cannot bind one. Sorting by abs gives negative
    // ancestors as -1, -2, -3, where a plain ascending sort would start with -3.
    const auto rows = db.Select("select ancestor, descendant, fname               from folderclosure"
                                "               join folders on descendant = fid and ancestor " +
                                comparison + "0 and distance = 1 order by abs(ancestor);");
    std::vector<DBObjects::FolderTreeEntry> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back({Cell<int>(row, 0), Cell<int>(row, 1), Cell<std::string>(row, 2)});
    return result;
}

// Counts links, not distinct projects: a project linked in two folders of the branch counts twice.
long ProjectDatabase::GetProjectsSubfolderCount(int fid) {
    return SubtreeCount(
        "SELECT COUNT(*) FROM folderprojects               WHERE fid               IN (SELECT descendant"
        "                   FROM folderclosure                   WHERE ancestor=:ancestor);",
        fid);
}

long ProjectDatabase::GetToolsSubfolderCount(int fid) {
    return SubtreeCount("SELECT COUNT(*) FROM foldertools               WHERE fid               IN (SELECT descendant"
                        "                   FROM folderclosure                   WHERE ancestor=:ancestor);",
                        fid);
}

void ProjectDatabase::InsertIntoFolderProjects(int fid, int pid) {
    auto& db = DbHolders::CheckedProject();
    db.Prepare("INSERT OR REPLACE INTO folderprojects (fid,pid) VALUES (:folder, :pid);", fid, pid).execute(true);
}

// A fid of -1 stands for all folders: the pattern becomes "%" and every link of the project goes.
// Another id, such as 12, becomes the pattern "12", which has no wildcard and so matches that
// folder alone.
void ProjectDatabase::DeleteFromFolderProjects(int pid, int fid) {
    auto& db = DbHolders::CheckedProject();
    std::string pattern = fid == -1 ? std::string("%") : IntToString(fid);
    db.Prepare("DELETE FROM folderprojects WHERE pid=:pid AND fid LIKE :fid;", pid, pattern).execute(true);
}

void ProjectDatabase::MoveProjectToFolder(int targetFolder, int sourceFolder, const std::vector<long>& pids,
                                          bool keepInSource) {
    MoveLinks(kProjectMove, targetFolder, sourceFolder, pids, keepInSource);
}

int ProjectDatabase::GetNextToolId() {
    return aquadata::NextProjectTableId("SELECT COALESCE(MAX(tid), 0) FROM tools;");
}

// The arguments follow the order of the placeholders, where the tool type comes before the file
// name; kToolColumns has them the other way round.
void ProjectDatabase::InsertTool(const DBObjects::Tool& tool) {
    auto& db = DbHolders::CheckedProject();
    DBObjects::Tool t = tool;
    db.Prepare("INSERT INTO tools (tid, toolkey, tooltype, filename, title, checksum, workdir,"
               "                                 params, iconfile, iconindex)"
               "               VALUES (:id                      ,:key                      ,:toolType"
               "                      ,:fileName                      ,:title                      ,:checksum"
               "                      ,:workdir                      ,:params                      ,:iconFile"
               "                      ,:iconIndex)",
               t.tid, t.toolkey, t.tooltype, t.filename, t.title, t.checksum, t.workdir, t.params, t.iconfile,
               t.iconindex)
        .execute(true);
}

// Leaves toolkey and tooltype as stored, even if the passed tool has other values. The tid comes
// last because it fills the WHERE clause, and a tid without a row changes nothing.
void ProjectDatabase::UpdateTool(const DBObjects::Tool& tool) {
    auto& db = DbHolders::CheckedProject();
    DBObjects::Tool t = tool;
    db.Prepare("UPDATE tools               SET filename=:fileName,                   checksum=:checkSum,"
               "                   title=:title,                   workdir=:workdir,"
               "                   params=:params,                   iconfile=:iconFile,"
               "                   iconindex=:iconIndex               WHERE tid=:id;",
               t.filename, t.checksum, t.title, t.workdir, t.params, t.iconfile, t.iconindex, t.tid)
        .execute(true);
}

// The links go together with the tool; otherwise a later tool with the same tid would appear in
// the old folders.
void ProjectDatabase::DeleteTool(int tid) {
    auto& db = DbHolders::CheckedProject();
    SociDatabase::Savepoint tx(db);
    db.Prepare("DELETE FROM tools WHERE tid=:tid;", tid).execute(true);
    db.Prepare("DELETE FROM foldertools WHERE tid=:tid;", tid).execute(true);
    tx.Commit();
}

DBObjects::Tool ProjectDatabase::GetTool(const std::string& toolKey) {
    auto& db = DbHolders::CheckedProject();
    // Every column is read, so that a tool read here and written back with
    // UpdateTool keeps its working directory, parameters and icon.
    const auto rows = db.Select(
        std::string(kToolColumns) + "               FROM tools               WHERE toolkey=:toolkey;", toolKey);
    // The key must identify exactly one tool: no match and several matches both give a default
    // Tool.
    if (rows.size() != 1) return DBObjects::Tool();
    return ToolFromRow(rows.front());
}

// A fid of -1 takes the tools linked in any folder; a tool without links is not returned. The IN
// subquery yields a tool once, however many folders link to it.
std::vector<DBObjects::Tool> ProjectDatabase::GetToolsInFolder(int fid) {
    auto& db = DbHolders::CheckedProject();
    const auto rows = db.Select(std::string(kToolColumns) +
                                    "               FROM tools               WHERE tid"
                                    "               IN (SELECT tid FROM foldertools WHERE fid LIKE :pattern);",
                                {DbParam(fid == -1 ? std::string("%") : IntToString(fid))});
    std::vector<DBObjects::Tool> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(ToolFromRow(row));
    return result;
}

// Counts the folders links of the tool; 0 means that no folder refers to it, though its row may
// still exist.
int ProjectDatabase::GetToolRefCount(int tid) {
    auto& db = DbHolders::CheckedProject();
    const auto rows = db.Select("SELECT count(*) FROM foldertools WHERE tid=:tid;", tid);
    return rows.empty() ? 0 : std::stoi(Cell<std::string>(rows.front(), 0));
}

void ProjectDatabase::InsertFolderTools(int fid, int tid) {
    auto& db = DbHolders::CheckedProject();
    db.Prepare("INSERT OR REPLACE INTO foldertools (fid, tid) VALUES (:fid,:tid)", fid, tid).execute(true);
}

// Removes the tool from all folders but keeps its row in tools.
void ProjectDatabase::DeleteToolFolder(int tid) {
    auto& db = DbHolders::CheckedProject();
    db.Prepare("DELETE FROM foldertools WHERE tid=:tid;", tid).execute(true);
}

// Removes a single link. If it was the last one, the tool row stays without a folder;
// GetToolRefCount then returns 0.
void ProjectDatabase::DeleteToolReference(int tid, int fid) {
    auto& db = DbHolders::CheckedProject();
    db.Prepare("DELETE FROM foldertools WHERE fid=:fid AND tid=:tid", fid, tid).execute(true);
}

void ProjectDatabase::MoveToolToFolder(int targetFolder, int sourceFolder, const std::vector<long>& tids,
                                       bool keepInSource) {
    MoveLinks(kToolMove, targetFolder, sourceFolder, tids, keepInSource);
}
