// Folders with their closure table, project and tool links, and tools.
#include "dbcore_testdb.h"

#include <aquadata/projectdatabase.h>

#include "socidatabase.h"

#include <gtest/gtest.h>

using dbtest::ProjectCount;
using dbtest::ProjectSql;

namespace {

// Records the text of every statement the session prepares.
class StatementRecorder : public soci::logger_impl {
public:
    // The recorder does not own the vector. The vector has to exist for as long as statements are
    // logged through this object.
    explicit StatementRecorder(std::vector<std::string>* sink) : m_sink(sink) {}
    // Stores the text as it was handed over, with placeholders such as :reference in place of
    // values.
    void start_query(const std::string& query) override { m_sink->push_back(query); }

private:
    // SOCI copies a logger through this method. The copy gets the same vector, so the entries end
    // up in one list whichever copy does the logging.
    logger_impl* do_clone() const override { return new StatementRecorder(m_sink); }
    std::vector<std::string>* m_sink;
};

// Gives each test the same small tree and three meta projects, but no links and no tools; tests
// add those themselves. Folder ids are positive for projects and negative for tools, and a parent
// of 0 marks a root.
class FolderTest : public testing::Test {
protected:
    // Tree:  1 Projects ── 3 Plants ── 7 North
    //                   └─ 4 Archive
    //       -1 Tools ── -2 Editors
    void SetUp() override {
        // Parents are inserted before their children, because a child's closure rows are derived
        // from those of its parent.
        ProjectDatabase::InsertFolder(1, "Projects", 0);
        ProjectDatabase::InsertFolder(3, "Plants", 1);
        ProjectDatabase::InsertFolder(4, "Archive", 1);
        ProjectDatabase::InsertFolder(7, "North", 3);
        ProjectDatabase::InsertFolder(-1, "Tools", 0);
        ProjectDatabase::InsertFolder(-2, "Editors", -1);
        // Moves create links just for projects that have a meta project, so 12, 13 and 99 get one.
        // Id 98 is left out and serves as the unknown project.
        for (int pid : {12, 13, 99})
            ProjectDatabase::InsertNewMetaProject(1, "m", "u", "n", "d", "t", "s", "a", "x", pid);
    }
    // Path and title are derived from the key, so "edit" gives "/usr/bin/edit" and "Title edit".
    // The other fields are the same for every tool.
    static DBObjects::Tool MakeTool(int tid, const std::string& key) {
        return DBObjects::Tool(tid, key, "/usr/bin/" + key, "exe", "Title " + key, "sum", "/work", "--flag", "icon.png",
                               2);
    }
    // Returns a link table as one sorted text, such as "4:12 4:99", so that one comparison covers
    // the whole content. Table and column names are joined into the SQL because names cannot be
    // bound as parameters. An empty table gives an empty text.
    static std::string Links(const char* table, const char* id) {
        return dbtest::ProjectText(std::string("SELECT group_concat(fid || ':' || ") + id +
                                   ", ' ') FROM (SELECT * FROM " + table + " ORDER BY fid, " + id + ")");
    }
    // Members are constructed before SetUp runs, so the store is already there when the first
    // folder is inserted.
    testsupport::ProjectStore m_db;
};

TEST_F(FolderTest, ClosureTableFollowsInsertMoveAndDelete) {
    // The path is made of the names from the root down to the folder, joined by slashes.
    EXPECT_EQ(ProjectDatabase::GetFolderPath(7), "Projects/Plants/North");
    EXPECT_EQ(ProjectDatabase::GetFolderPath(1), "Projects");
    EXPECT_EQ(ProjectDatabase::GetFolderPath(55), "") << "unknown folder";

    ProjectDatabase::UpdateFolderParent(3, 4); // Plants (with North) moves below Archive
    EXPECT_EQ(ProjectDatabase::GetFolderPath(7), "Projects/Archive/Plants/North");
    // The way from 1 to 7 now leads over 4 and 3, which makes three steps. Before the move it was
    // two, so the rows of the whole moved subtree have to be rewritten, not just those of folder
    // 3.
    EXPECT_EQ(ProjectCount("SELECT distance FROM folderclosure WHERE ancestor=1 AND descendant=7"), 3);

    // Below itself or its own subfolder: refused, nothing changes.
    EXPECT_THROW(ProjectDatabase::UpdateFolderParent(3, 7), soci::soci_error);
    EXPECT_THROW(ProjectDatabase::UpdateFolderParent(3, 3), soci::soci_error);
    EXPECT_EQ(ProjectDatabase::GetFolderPath(7), "Projects/Archive/Plants/North");

    // Paths follow the new name at once, also for folders further down.
    ProjectDatabase::UpdateFolderName(4, "Old");
    EXPECT_EQ(ProjectDatabase::GetFolderPath(7), "Projects/Old/Plants/North");

    // An existing id keeps its row.
    ProjectDatabase::InsertFolder(4, "Other", 1);
    EXPECT_EQ(ProjectDatabase::GetFolderPath(4), "Projects/Old");
}

TEST_F(FolderTest, TreeEntriesBySignOfTheAncestor) {
    // Only the sign of the argument counts: 5 is no folder here and gives the same entries as 1.
    const auto positive = ProjectDatabase::GetFolderTreeEntries(5);
    // The three entries are the direct pairs 1-3, 1-4 and 3-7. The indirect pair 1-7 is in the
    // closure table as well but must not appear.
    ASSERT_EQ(positive.size(), 3u);
    EXPECT_EQ(positive[0].ancestor, 1);
    EXPECT_EQ(positive[2].ancestor, 3);
    EXPECT_EQ(positive[2].descendant, 7);
    EXPECT_EQ(positive[2].fname, "North");
    EXPECT_EQ(ProjectDatabase::GetFolderTreeEntries(1).size(), 3u);

    const auto negative = ProjectDatabase::GetFolderTreeEntries(-4);
    ASSERT_EQ(negative.size(), 1u);
    EXPECT_EQ(negative[0].ancestor, -1);
    EXPECT_EQ(negative[0].descendant, -2);
    // Zero counts as not positive and gives the single entry of the tool tree.
    EXPECT_EQ(ProjectDatabase::GetFolderTreeEntries(0).size(), 1u);
}

TEST_F(FolderTest, SubtreeCountsIncludeTheFolderAndCountEachLink) {
    ProjectDatabase::InsertIntoFolderProjects(3, 12);
    ProjectDatabase::InsertIntoFolderProjects(7, 12);
    ProjectDatabase::InsertIntoFolderProjects(7, 12); // twice: still one link
    ProjectDatabase::InsertIntoFolderProjects(4, 13);
    // The links are 3:12, 7:12 and 4:13. Project 12 counts twice because it is linked in two
    // folders, so the sum is 3, although there are two projects.
    EXPECT_EQ(ProjectDatabase::GetProjectsSubfolderCount(1), 3);
    EXPECT_EQ(ProjectDatabase::GetProjectsSubfolderCount(3), 2);
    EXPECT_EQ(ProjectDatabase::GetProjectsSubfolderCount(7), 1);
    EXPECT_EQ(ProjectDatabase::GetProjectsSubfolderCount(55), 0);
    ProjectDatabase::InsertFolderTools(-2, 5);
    // The link belongs to the subfolder -2 and is counted for its parent -1.
    EXPECT_EQ(ProjectDatabase::GetToolsSubfolderCount(-1), 1);
}

TEST_F(FolderTest, DeleteFolderRemovesItsSubtreeAndLinksInOneGo) {
    ProjectDatabase::InsertIntoFolderProjects(3, 12);
    ProjectDatabase::InsertIntoFolderProjects(7, 13);
    ProjectDatabase::InsertIntoFolderProjects(4, 13);
    ProjectDatabase::InsertFolderTools(7, 5);
    // Deleting folder 3 also removes 7 below it, with the project and tool links of both. Project
    // 13 loses its link in 7 but keeps the one in 4.
    ProjectDatabase::DeleteFolder(3);
    EXPECT_EQ(dbtest::ProjectText("SELECT group_concat(fid) FROM (SELECT fid FROM folders ORDER BY fid)"), "-2,-1,1,4");
    EXPECT_EQ(Links("folderprojects", "pid"), "4:13");
    EXPECT_EQ(Links("foldertools", "tid"), "");
    EXPECT_EQ(ProjectCount("SELECT count(*) FROM folderclosure WHERE ancestor IN (3,7) OR descendant IN (3,7)"), 0);

    // A new folder with a reused id starts empty.
    ProjectDatabase::InsertFolder(7, "Fresh", 1);
    EXPECT_EQ(ProjectDatabase::GetProjectsSubfolderCount(7), 0);
    EXPECT_EQ(ProjectDatabase::GetFolderPath(7), "Projects/Fresh");
    // The largest id is 7 after the insertion, so the next is 8; the negative ids of the tool
    // folders do not matter.
    EXPECT_EQ(ProjectDatabase::GetNextFolderId(), 8);
}

TEST_F(FolderTest, ProjectLinksDeleteAndMove) {
    ProjectDatabase::InsertIntoFolderProjects(3, 12);
    ProjectDatabase::InsertIntoFolderProjects(4, 12);
    ProjectDatabase::InsertIntoFolderProjects(2, 99);
    // The project comes first and the folder second, the reverse of InsertIntoFolderProjects. With
    // -1 as folder, as below, the project's links in every folder are removed.
    ProjectDatabase::DeleteFromFolderProjects(12, 4);
    EXPECT_EQ(Links("folderprojects", "pid"), "2:99 3:12");
    ProjectDatabase::DeleteFromFolderProjects(12, -1);
    EXPECT_EQ(Links("folderprojects", "pid"), "2:99");

    ProjectDatabase::InsertIntoFolderProjects(2, 12);
    // pid 98 has no meta project: it gets no link.
    ProjectDatabase::MoveProjectToFolder(4, 2, {12, 98}, /*keepInSource=*/true);
    EXPECT_EQ(Links("folderprojects", "pid"), "2:12 2:99 4:12");
    // Project 12 is in the target already. It must end up there once, and both projects lose their
    // link to folder 2.
    ProjectDatabase::MoveProjectToFolder(4, 2, {12, 99}, /*keepInSource=*/false);
    EXPECT_EQ(Links("folderprojects", "pid"), "4:12 4:99");
    EXPECT_EQ(ProjectDatabase::GetProjectRefCount(12), 1);

    // An empty list is refused with an exception, and the links stay as they are.
    EXPECT_ANY_THROW(ProjectDatabase::MoveProjectToFolder(3, 4, {}, false));
    EXPECT_EQ(Links("folderprojects", "pid"), "4:12 4:99");
}

// A move onto the folder the projects or tools are already in: they stay
// there, whether or not the source link is to be kept.
TEST_F(FolderTest, MovingOntoTheFolderTheyAreInKeepsThemThere) {
    ProjectDatabase::InsertTool(MakeTool(5, "edit"));
    ProjectDatabase::InsertIntoFolderProjects(3, 12);
    ProjectDatabase::InsertIntoFolderProjects(3, 13);
    ProjectDatabase::InsertIntoFolderProjects(4, 12);
    ProjectDatabase::InsertFolderTools(-2, 5);
    for (const bool keepInSource : {false, true}) {
        SCOPED_TRACE(keepInSource ? "keeping the source link" : "without the source link");
        // With source and target the same, removing the source link last would delete the link
        // that was just inserted. That step must not take effect here, whatever the flag says.
        ProjectDatabase::MoveProjectToFolder(3, 3, {12, 13}, keepInSource);
        ProjectDatabase::MoveToolToFolder(-2, -2, {5}, keepInSource);
        EXPECT_EQ(Links("folderprojects", "pid"), "3:12 3:13 4:12");
        EXPECT_EQ(Links("foldertools", "tid"), "-2:5");
        EXPECT_EQ(ProjectDatabase::GetSortedProjectInfo(3, 1, false, {}).size(), 2u);
        EXPECT_EQ(ProjectDatabase::GetToolsInFolder(-2).size(), 1u);
    }
}

TEST_F(FolderTest, MovesAreAllOrNothing) {
    // The tool must exist, because a move takes the tool's id from the tools table. Otherwise no
    // link would be inserted in the target and there would be nothing to roll back.
    ProjectDatabase::InsertTool(MakeTool(5, "edit"));
    ProjectDatabase::InsertFolderTools(-1, 5);
    // The source unlink fails half-way (a trigger refuses it): nothing of the
    // move may remain.
    ProjectSql("CREATE TRIGGER refuse BEFORE DELETE ON foldertools WHEN OLD.fid = -1 "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger refuses just the removal from folder -1, which comes after the link in -2 has
    // been inserted. If -2:5 were still there afterwards, the move would have been committed in
    // part.
    EXPECT_THROW(ProjectDatabase::MoveToolToFolder(-2, -1, {5}, false), soci::soci_error);
    EXPECT_EQ(Links("foldertools", "tid"), "-1:5");
}

TEST_F(FolderTest, ToolsStoreReadUpdateAndDelete) {
    EXPECT_EQ(ProjectDatabase::GetNextToolId(), 1);
    ProjectDatabase::InsertTool(MakeTool(5, "edit"));
    ProjectDatabase::InsertTool(MakeTool(6, "view"));
    // The id must be unique, and a second tool with id 5 throws. The key need not be: further down
    // "view" is stored twice.
    EXPECT_THROW(ProjectDatabase::InsertTool(MakeTool(5, "other")), soci::soci_error);
    EXPECT_EQ(ProjectDatabase::GetNextToolId(), 7);

    auto tool = ProjectDatabase::GetTool("edit");
    EXPECT_EQ(tool.tid, 5);
    EXPECT_EQ(tool.filename, "/usr/bin/edit");
    EXPECT_EQ(tool.tooltype, "exe");
    EXPECT_EQ(tool.workdir, "/work");
    EXPECT_EQ(tool.params, "--flag");
    EXPECT_EQ(tool.iconindex, 2);

    // Read, change the title, write back: the stored parameters survive; key
    // and type stay as stored.
    tool.title = "Editor";
    // Key and type are changed in the record to prove that UpdateTool ignores them. The tool is
    // then still found under "edit".
    tool.toolkey = "changed";
    tool.tooltype = "changed";
    ProjectDatabase::UpdateTool(tool);
    tool = ProjectDatabase::GetTool("edit");
    EXPECT_EQ(tool.title, "Editor");
    EXPECT_EQ(tool.params, "--flag");
    EXPECT_EQ(tool.workdir, "/work");
    EXPECT_EQ(tool.iconfile, "icon.png");
    EXPECT_EQ(tool.tooltype, "exe");

    // Unknown key, or a key stored twice: the default record.
    ProjectDatabase::InsertTool(MakeTool(8, "view"));
    for (const char* key : {"none", "view"}) {
        SCOPED_TRACE(key);
        const auto missing = ProjectDatabase::GetTool(key);
        EXPECT_EQ(missing.tid, -1);
        EXPECT_EQ(missing.iconindex, 0);
        EXPECT_EQ(missing.filename, "");
    }

    ProjectDatabase::InsertFolderTools(-1, 5);
    ProjectDatabase::InsertFolderTools(-2, 5);
    ProjectDatabase::InsertFolderTools(-2, 6);
    // Only tool 5 is linked to -1 itself. Tool 6 comes from the subfolder -2, and tool 5, linked
    // in both folders, is listed once.
    EXPECT_EQ(ProjectDatabase::GetToolsInFolder(-1).size(), 2u) << "every linked tool once";
    EXPECT_EQ(ProjectDatabase::GetToolsInFolder(-2).size(), 2u);
    EXPECT_EQ(ProjectDatabase::GetToolRefCount(5), 2);
    ProjectDatabase::DeleteToolReference(5, -2);
    EXPECT_EQ(ProjectDatabase::GetToolRefCount(5), 1);
    // The argument is a tool id, not a folder: the call removes the links of tool 6.
    ProjectDatabase::DeleteToolFolder(6);
    EXPECT_EQ(ProjectDatabase::GetToolRefCount(6), 0);

    // One link of tool 5, the one in folder -1, is left at this point and has to go together with
    // the tool.
    ProjectDatabase::DeleteTool(5);
    EXPECT_EQ(ProjectDatabase::GetTool("edit").tid, -1);
    EXPECT_EQ(Links("foldertools", "tid"), "") << "the deleted tool's links went with it";
}

TEST_F(FolderTest, MovesRunTheirStatementTextsOncePerList) {
    ProjectDatabase::InsertTool(MakeTool(5, "edit"));
    std::vector<std::string> seen;
    // The logger takes ownership of the recorder, so nothing here deletes it. It is installed
    // after the tool was inserted, which keeps that statement out of the list.
    aquadata::DbHolders::CheckedProject().Session().set_logger(new StatementRecorder(&seen));
    // Two projects are moved, yet each of the three texts is expected once: a statement is
    // prepared once and then run for each id. Preparing it per project would double the entries.
    ProjectDatabase::MoveProjectToFolder(4, 3, {12, 13}, /*keepInSource=*/false);
    ProjectDatabase::MoveToolToFolder(-2, -1, {5}, /*keepInSource=*/false);
    std::vector<std::string> moves;
    for (const auto& sql : seen)
        if (sql.find("folder") != std::string::npos) moves.push_back(sql);
    // The texts are compared character by character, so a change of indentation inside the SQL of
    // the moves has to be repeated in these two widths.
    const std::string g(37, ' ');  // the gap inside the link statements
    const std::string gs(39, ' '); // the gap inside the source unlink
    // The order is part of the check: first the link in the target is removed, then it is
    // inserted, and last the source link goes. Removing first keeps a project that is already in
    // the target from being linked twice.
    const std::vector<std::string> expected{
        "DELETE FROM folderprojects" + g + "WHERE fid=:targetFolder" + g + "AND pid=:reference;",
        "INSERT INTO folderprojects (fid,pid)" + g + "SELECT :targetFolder, pid" + g +
            "FROM meta_projects WHERE pid=:reference;",
        "DELETE FROM folderprojects" + gs + "WHERE fid=:sourceFolder" + gs + "AND pid=:reference;",
        "DELETE FROM foldertools" + g + "WHERE fid=:targetFolder" + g + "AND tid=:reference;",
        "INSERT INTO foldertools (fid,tid)" + g + "SELECT :targetFolder, tid" + g + "FROM tools WHERE tid=:reference;",
        "DELETE FROM foldertools" + gs + "WHERE fid=:sourceFolder" + gs + "AND tid=:reference;",
    };
    EXPECT_EQ(moves, expected);
    // Neither the projects nor the tool had a link in the source folder. The new links therefore
    // depend on the ids being known, not on an earlier link.
    EXPECT_EQ(Links("folderprojects", "pid"), "4:12 4:13");
    EXPECT_EQ(Links("foldertools", "tid"), "-2:5");
}

} // namespace
