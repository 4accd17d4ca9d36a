// Project store: module projects, their stored data and the project list.
#include "dbcore_testdb.h"

#include <aquadata/projectdatabase.h>

#include "socidatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using dbtest::ProjectCount;
using dbtest::ProjectSql;

namespace {

// The tests work through static ProjectDatabase calls that take no handle, so they depend on the
// session that is open at that moment. GoogleTest builds a new fixture object for each test, which
// means m_db is set up before a test body starts and is destroyed after it. Rows written in one
// test are therefore not expected in the next, and several tests rely on starting without any
// projects.
class ProjectStoreTest : public testing::Test {
protected:
    // Number and uuid are derived from the pid, so pid 3 gives "N3" and "uuid-3". The remaining
    // values are fixed, and tests that compare stored columns repeat them literally.
    static DBObjects::ProjectInfo Info(int pid, const std::string& title) {
        DBObjects::ProjectInfo info;
        info.pid = pid;
        info.mtype = "RO";
        info.mversion = 3;
        info.dversion = 6012;
        info.moddate = "2024-05-01 10:00:00";
        info.prjuuid = "uuid-" + std::to_string(pid);
        info.prjno = "N" + std::to_string(pid);
        info.prjdate = "2024-04-01 09:00:00";
        info.prjtitle = title;
        info.prjsubtitle = "sub";
        info.prjagent = "agent";
        info.prjstate = "open";
        return info;
    }
    // A meta project linked to the given folders.
    static void AddEntry(int pid, const std::string& no, const std::string& title, const std::string& date,
                         std::initializer_list<int> folders, const std::string& state = "S") {
        // The day is pid % 9 + 1, which stays between 1 and 9, so the leading "0" gives a valid
        // two-digit day: pid 4 becomes 2024-01-05 and pid 9 becomes 2024-01-01. The uuid depends
        // on the pid alone, so a second call with the same pid counts as the same project and may
        // replace the row.
        ProjectDatabase::InsertIntoMetaProjects(1, "2024-01-0" + std::to_string(pid % 9 + 1) + " 12:00:00",
                                                "u" + std::to_string(pid), no, date, title, "sub", "agent", state, pid);
        // An empty folder list adds no link and removes none. A new entry without links stays out
        // of the project list, while an entry saved again keeps the links it had.
        for (int f : folders) ProjectDatabase::InsertIntoFolderProjects(f, pid);
    }
    // The order of the list is kept, so comparing the result checks the sorting as well as the
    // selection.
    static std::vector<int> Pids(const std::vector<DBObjects::ProjectInfo>& list) {
        std::vector<int> pids;
        for (const auto& p : list) pids.push_back(p.pid);
        return pids;
    }
    testsupport::ProjectStore m_db;
};

TEST_F(ProjectStoreTest, NextIdIsLargestPlusOneAndAFailedQueryIsAnError) {
    // Empty tables give 1, the first id in use.
    EXPECT_EQ(ProjectDatabase::GetNextProjectId(), 1);
    EXPECT_EQ(ProjectDatabase::GetNextMetaProjectId(), 1);
    ProjectDatabase::InsertProject(Info(3, "a"));
    ProjectDatabase::InsertProject(Info(7, "b"));
    // Pids 3 and 7 are taken, so the next id is 8. The gap from 4 to 6 is not filled.
    EXPECT_EQ(ProjectDatabase::GetNextProjectId(), 8);

    // Without the table the query fails: an error, never a fallback id 1.
    ProjectSql("DROP TABLE projects");
    EXPECT_THROW(ProjectDatabase::GetNextProjectId(), soci::soci_error);
    ProjectSql("DROP TABLE folders");
    EXPECT_THROW(ProjectDatabase::GetNextFolderId(), soci::soci_error);
}

TEST_F(ProjectStoreTest, InsertProjectReplacesButInsertNewProjectNeverDoes) {
    ProjectDatabase::InsertProject(Info(1, "first"));
    // The second save of pid 1 replaces the first, which is why three calls leave two rows.
    ProjectDatabase::InsertProject(Info(1, "saved again"));
    ProjectDatabase::InsertProject(Info(2, "second"));
    EXPECT_EQ(ProjectCount("SELECT count(*) FROM projects"), 2);
    EXPECT_EQ(dbtest::ProjectText("SELECT prjtitle FROM projects WHERE pid=1"), "saved again");

    // Pid 1 is taken, so the insert has to fail in the database and leave the stored title as it
    // was. This is what protects a project when two writers hold the same id.
    EXPECT_THROW(ProjectDatabase::InsertNewProject(Info(1, "intruder")), soci::soci_error);
    EXPECT_EQ(dbtest::ProjectText("SELECT prjtitle FROM projects WHERE pid=1"), "saved again");
    // Pids 1 and 2 exist at this point, so the new project gets pid 3, which the following queries
    // use.
    ProjectDatabase::InsertNewProject(Info(ProjectDatabase::GetNextProjectId(), "new"));
    EXPECT_EQ(dbtest::ProjectText("SELECT prjtitle FROM projects WHERE pid=3"), "new");
    // The three columns are joined into one text, "RO" then 3 then the date, so one comparison
    // checks them together.
    EXPECT_EQ(dbtest::ProjectText("SELECT mtype || mversion || moddate FROM projects WHERE pid=3"),
              "RO32024-05-01 10:00:00");
}

TEST_F(ProjectStoreTest, ProjectDataRoundTripsEveryByte) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string big(2 * 1024 * 1024, '\0');
    // A fixed seed yields the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(42);
    for (auto& c : big) c = static_cast<char>(random());
    // The first case passes the length 5 explicitly. Built from the literal alone, the string
    // would end at the embedded zero and hold just "ab".
    const Case cases[] = {
        {"zero bytes inside", std::string("ab\0cd", 5)},
        {"compressed project, 2 MB", big},
        {"one byte", "x"},
        {"empty", ""},
    };
    int pid = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pids count from 1, so the first case is stored under pid 1, the row that is overwritten
        // after the loop.
        ++pid;
        ProjectDatabase::InsertIntoProjectsData(pid, c.bytes.data(), static_cast<unsigned>(c.bytes.size()));
        ProjectDatabase::InsertIntoMetaProjectsData(pid, c.bytes.data(), static_cast<int>(c.bytes.size()));
        // The same bytes were stored in both tables, so one set of checks covers both readers.
        for (bool meta : {false, true}) {
            unsigned int size = 0;
            auto data =
                meta ? ProjectDatabase::GetMetaProjectData(pid, size) : ProjectDatabase::GetProjectData(pid, size);
            // The reported size includes one zero byte appended to the data: 5 stored bytes give 6
            // and empty data gives 1. The test has to stop here on a mismatch, because the next
            // lines index the buffer by the expected length.
            ASSERT_EQ(size, c.bytes.size() + 1);
            // The length is passed along so that the comparison does not end at the first zero
            // byte.
            EXPECT_EQ(std::string(data.get(), c.bytes.size()), c.bytes);
            EXPECT_EQ(data.get()[c.bytes.size()], '\0');
        }
    }
    // Writing again replaces the data.
    ProjectDatabase::InsertIntoProjectsData(1, "new", 3);
    unsigned int size = 0;
    auto data = ProjectDatabase::GetProjectData(1, size);
    // Three bytes and the appended zero make 4, and that zero is what allows the buffer to be read
    // as a C string.
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(data.get(), "new");
    // No row: a one-byte buffer holding 0.
    data = ProjectDatabase::GetProjectData(99, size);
    // Empty data gives the same result, so the size alone cannot tell a missing row from an empty
    // one.
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(data.get()[0], '\0');
}

TEST_F(ProjectStoreTest, DeletesTakeDependentRowsAlongSoAReusedIdInheritsNothing) {
    ProjectDatabase::InsertProject(Info(5, "p"));
    ProjectDatabase::InsertIntoProjectsData(5, "data", 4);
    ProjectDatabase::DeleteProjectFromDb(5);
    EXPECT_EQ(ProjectCount("SELECT count(*) FROM projects"), 0);
    // Nothing but the project itself was deleted by name, so the stored data must have gone with
    // it.
    EXPECT_EQ(ProjectCount("SELECT count(*) FROM project_data"), 0);
    ProjectDatabase::InsertProject(Info(ProjectDatabase::GetNextProjectId(), "reused"));
    unsigned int size = 0;
    ProjectDatabase::GetProjectData(5, size);
    // Size 1 is the answer for a missing row. The old "data" would have given 5.
    EXPECT_EQ(size, 1u) << "a reused id must not find the old data";

    AddEntry(4, "N4", "T", "2024-01-01", {2, 3});
    ProjectDatabase::InsertIntoMetaProjectsData(4, "meta", 4);
    // The count is the number of folders linked to the entry, here 2 and 3.
    EXPECT_EQ(ProjectDatabase::GetProjectRefCount(4), 2);
    ProjectDatabase::DeleteFromMetaProjects(4);
    EXPECT_EQ(ProjectCount("SELECT count(*) FROM meta_project_data"), 0);
    // Deleting the entry must remove its folder links too, or a later entry with pid 4 would show
    // up in folders 2 and 3.
    EXPECT_EQ(ProjectDatabase::GetProjectRefCount(4), 0);
}

TEST_F(ProjectStoreTest, SavingAgainKeepsStoredDataAndFolderLinks) {
    // A replacing save must not count as a delete of the row: the rows that
    // go with a deleted project stay with a saved one.
    ProjectDatabase::InsertProject(Info(5, "p"));
    ProjectDatabase::InsertIntoProjectsData(5, "data", 4);
    ProjectDatabase::InsertProject(Info(5, "saved again"));
    AddEntry(4, "N4", "T", "2024-01-01", {2, 3});
    ProjectDatabase::InsertIntoMetaProjectsData(4, "meta", 4);
    // This call passes no folders, so the two links counted below can only come from the first
    // save.
    AddEntry(4, "N4", "T saved again", "2024-01-01", {});

    unsigned int size = 0;
    // The returned owner is a temporary that lives until the end of the statement, so the raw
    // pointer may be used inside the comparison but must not be kept.
    EXPECT_STREQ(ProjectDatabase::GetProjectData(5, size).get(), "data");
    EXPECT_STREQ(ProjectDatabase::GetMetaProjectData(4, size).get(), "meta");
    EXPECT_EQ(ProjectDatabase::GetProjectRefCount(4), 2);
    // Folder 1 stands for the whole list, and at() turns an empty result into an exception instead
    // of an invalid access.
    EXPECT_EQ(ProjectDatabase::GetSortedProjectInfo(1, 1, false, {}).at(0).prjtitle, "T saved again");
}

// Two new list entries that drew the same next id before either was
// written: the second must neither replace the first nor take over its
// stored data and folder links, and nothing may overwrite an entry of
// another project.
TEST_F(ProjectStoreTest, NewListEntriesNeverReplaceAnother) {
    // Both functions take the same arguments, so one helper can write an entry either way. isNew
    // selects the insert that refuses a taken pid; otherwise the replacing save is used.
    const auto write = [](bool isNew, int pid, const std::string& uuid, const std::string& title) {
        const auto call = isNew ? &ProjectDatabase::InsertNewMetaProject : &ProjectDatabase::InsertIntoMetaProjects;
        call(1, "2024-01-01 12:00:00", uuid, "N", "2024-01-01", title, "sub", "agent", "open", pid);
    };
    const int first = ProjectDatabase::GetNextMetaProjectId();
    // Asking for the next id reserves nothing. Without a write in between, the second call returns
    // the same number.
    const int second = ProjectDatabase::GetNextMetaProjectId();
    ASSERT_EQ(first, second);
    write(true, first, "uuid-A", "A");
    ProjectDatabase::InsertIntoMetaProjectsData(first, "data of A", 9);
    ProjectDatabase::InsertIntoFolderProjects(3, first);
    // Run after each refused write, this verifies that the row, its stored data and its folder
    // link still belong to A.
    const auto entryOfA = [first] {
        unsigned int size = 0;
        EXPECT_EQ(ProjectCount("SELECT count(*) FROM meta_projects"), 1);
        EXPECT_EQ(dbtest::ProjectText("SELECT prjuuid || ' ' || prjtitle FROM meta_projects WHERE pid=" +
                                      std::to_string(first)),
                  "uuid-A A");
        EXPECT_STREQ(ProjectDatabase::GetMetaProjectData(first, size).get(), "data of A");
        EXPECT_EQ(ProjectDatabase::GetProjectRefCount(first), 1);
    };

    // The pid is taken, so the database refuses the row whatever its uuid is.
    EXPECT_THROW(write(true, second, "uuid-B", "B"), soci::soci_error);
    entryOfA();
    // The replacing save accepts a taken pid but compares the uuid first. "uuid-B" differs from
    // the stored "uuid-A", so it must throw before changing anything.
    try {
        write(false, second, "uuid-B", "B");
        ADD_FAILURE() << "replaced the entry of another project";
    } catch (const std::runtime_error& e) {
        // soci_error is a runtime_error as well and would also land here, so the exact text is
        // what proves that the ownership check refused the write.
        EXPECT_EQ(std::string(e.what()),
                  "Project list entry " + std::to_string(first) + " belongs to another project.");
    }
    entryOfA();

    // The entry itself saved again replaces its row and keeps the rest.
    write(false, first, "uuid-A", "A saved again");
    unsigned int size = 0;
    EXPECT_EQ(dbtest::ProjectText("SELECT prjtitle FROM meta_projects WHERE pid=" + std::to_string(first)),
              "A saved again");
    EXPECT_STREQ(ProjectDatabase::GetMetaProjectData(first, size).get(), "data of A");
    EXPECT_EQ(ProjectDatabase::GetProjectRefCount(first), 1);
    // The id is drawn again after A was written, so it is free now and the insert succeeds.
    write(true, ProjectDatabase::GetNextMetaProjectId(), "uuid-B", "B");
    EXPECT_EQ(ProjectCount("SELECT count(*) FROM meta_projects"), 2);
}

TEST_F(ProjectStoreTest, MetaProjectLookupsBindTheirValues) {
    // Entries 1 and 2 share number and title on purpose: the lookup has to return both pids, and
    // either one still counts as a duplicate when the other is excluded.
    AddEntry(1, "N1", "Plant", "2024-01-01", {2});
    AddEntry(2, "N1", "Plant", "2024-01-02", {2});
    // The apostrophes would end a quoted literal if the values were pasted into the SQL text, so
    // these lookups work only with bound values.
    AddEntry(3, "O'Brien", "it's", "2024-01-03", {2});
    EXPECT_EQ(ProjectDatabase::GetMetaProjectPids("N1", "Plant"), (std::vector<int>{1, 2}));
    EXPECT_TRUE(ProjectDatabase::GetMetaProjectPids("N1", "none").empty());
    EXPECT_EQ(ProjectDatabase::GetIdForUuid("u3"), 3);
    // 0 means that no entry has this uuid.
    EXPECT_EQ(ProjectDatabase::GetIdForUuid("unknown"), 0);
    EXPECT_TRUE(ProjectDatabase::MetaProjectIdExists(3));
    EXPECT_FALSE(ProjectDatabase::MetaProjectIdExists(9));
    EXPECT_TRUE(ProjectDatabase::MetaProjectNumberExists("O'Brien"));
    EXPECT_TRUE(ProjectDatabase::MetaProjectWithNumberAndTitleExists("O'Brien", "it's"));
    // The third argument is a pid to leave out. Entry 3 is the sole match here, so nothing
    // remains, whereas leaving out 1 below still finds 2.
    EXPECT_FALSE(ProjectDatabase::MetaProjectExists("O'Brien", "it's", 3)) << "its own pid does not count";
    EXPECT_TRUE(ProjectDatabase::MetaProjectExists("N1", "Plant", 1));

    ProjectDatabase::UpdateMetaProjectState(3, "closed");
    ProjectDatabase::UpdateMetaProjectState(42, "closed"); // unknown pid: nothing happens
    EXPECT_EQ(dbtest::ProjectText("SELECT prjstate FROM meta_projects WHERE pid=3"), "closed");
    // A count of 1 shows that the update reached pid 3 and no other row.
    EXPECT_EQ(ProjectCount("SELECT count(*) FROM meta_projects WHERE prjstate='closed'"), 1);
}

TEST_F(ProjectStoreTest, ProjectListFiltersByFolderAndSearchTerms) {
    AddEntry(1, "A-100", "Cooling tower", "2024-01-01", {2});
    AddEntry(2, "B-200", "Boiler feed", "2024-02-01", {2, 3});
    AddEntry(3, "C-300", "cooling loop", "2024-03-01", {3});
    // Without a folder link this entry must be missing even from folder 1, which lists the linked
    // entries of the other folders.
    AddEntry(4, "D-400", "Unlinked", "2024-04-01", {});
    AddEntry(5, "E'500", "O'Neill's plant", "2024-05-01", {3});
    // A NULL in a searched column keeps the entry in the list.
    ProjectSql("UPDATE meta_projects SET prjsubtitle = NULL, prjagent = NULL WHERE pid = 3");

    struct Case {
        const char* name;
        int folder;
        std::vector<std::string> terms;
        std::vector<int> pids;
    };
    // Entry 2 is linked to folders 2 and 3 but may appear once in folder 1. "A-1001" is found
    // because the searched text has the pid directly after the number: "A-100" followed by 1.
    const Case cases[] = {
        {"every folder, each entry once", 1, {}, {5, 3, 2, 1}},
        {"one folder", 2, {}, {2, 1}},
        {"term ignores ASCII case", 1, {"COOLING"}, {3, 1}},
        {"all terms must match", 1, {"cool", "loop"}, {3}},
        {"apostrophe is just a character", 1, {"O'Neill"}, {5}},
        {"pid is searched", 1, {"A-1001"}, {1}},
        {"no match", 3, {"Cooling tower"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Key 99 is not a known sort key, so the default order applies, newest project date first.
        // That is why the expected pids run from May down to January.
        const auto list = ProjectDatabase::GetSortedProjectInfo(c.folder, 99, false, c.terms);
        EXPECT_EQ(Pids(list), c.pids);
    }
    const auto list = ProjectDatabase::GetSortedProjectInfo(3, 1, false, {});
    // The following lines index the list, so a wrong size must end the test here. Sorted by id,
    // folder 3 holds 2, 3 and 5, which puts the entry with the NULL columns at index 1.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].pid, 3);
    EXPECT_EQ(list[1].prjtitle, "cooling loop");
    // A NULL subtitle is delivered as empty text instead of raising an error.
    EXPECT_EQ(list[1].prjsubtitle, "");
    EXPECT_EQ(list[1].prjdate, "2024-03-01");
    EXPECT_EQ(list[1].dversion, 1);
    // Module type and version are not part of a list entry as written by AddEntry, so they come
    // back as empty text and 0.
    EXPECT_EQ(list[1].mtype, "");
    EXPECT_EQ(list[1].mversion, 0);
}

TEST_F(ProjectStoreTest, ProjectListSortKeys) {
    // Entries 1 and 2 share a date and entries 1 and 3 share a state, so the second sort key
    // decides in these cases.
    AddEntry(1, "B", "t2", "2024-01-01", {2}, "x");
    AddEntry(2, "A", "t1", "2024-01-01", {2}, "y");
    AddEntry(3, "C", "t3", "2024-03-01", {2}, "x");
    struct Case {
        int key;
        bool desc;
        std::vector<int> pids;
    };
    // For key 0, state x holds 1 and 3, the later date puts 3 first, and 2 with state y follows.
    // For the default order, 3 is newest, then number A (pid 2) precedes B (pid 1).
    const Case cases[] = {
        {0, false, {3, 1, 2}}, // state, then date desc
        {1, true, {3, 2, 1}},  // id desc
        {2, false, {2, 1, 3}}, // number
        {3, true, {3, 2, 1}},  // project date desc, then id desc
        {3, false, {1, 2, 3}}, // project date, then id
        {5, true, {3, 1, 2}},  // title desc
        {9, true, {3, 2, 1}},  // default: date desc, number; the flag has no effect
        {-1, false, {3, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.desc ? " desc" : ""));
        EXPECT_EQ(Pids(ProjectDatabase::GetSortedProjectInfo(1, c.key, c.desc, {})), c.pids);
    }
}

TEST_F(ProjectStoreTest, ListsNameTheRowAndColumnOfABadCell) {
    AddEntry(1, "A", "t1", "2024-01-01", {2});
    AddEntry(2, "B", "t2", "2024-02-01", {2});
    // Unlike the subtitle, the data version has no substitute for NULL, so reading this row must
    // fail.
    ProjectSql("UPDATE meta_projects SET dversion = NULL WHERE pid = 1");
    ProjectDatabase::InsertTool(DBObjects::Tool(5, "edit", "f", "exe", "t", "c", "w", "p", "i", 0));
    ProjectDatabase::InsertFolderTools(2, 5);
    ProjectSql("UPDATE tools SET iconindex = NULL WHERE tid = 5");

    struct Case {
        const char* name;
        std::function<void()> call;
        std::string message;
    };
    // The first part is SOCI's own text; the position is added while the list is loaded.
    const std::string null = "Null value not allowed for this type Thrown while loading db: row ";
    // Rows are counted from 1 in result order, not by pid. Sorted by id descending, pid 1 is the
    // second row; ascending, it is the first.
    const Case cases[] = {
        {"project list, NULL data version in the second row",
         [] { ProjectDatabase::GetSortedProjectInfo(1, 1, true, {}); }, null + "2, column: dversion"},
        {"project list with a search term", [] { ProjectDatabase::GetSortedProjectInfo(2, 1, false, {"t"}); },
         null + "1, column: dversion"},
        {"tools of a folder, NULL icon index", [] { ProjectDatabase::GetToolsInFolder(2); },
         null + "1, column: iconindex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        } catch (const std::exception& e) {
            // A soci_error is a runtime_error, not a logic_error, so a failing query ends up here
            // and is reported apart from a wrong message.
            ADD_FAILURE() << "other error: " << e.what();
        }
    }
}

} // namespace
