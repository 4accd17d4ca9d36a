// The life cycle of a project: loading and saving (copies included), status,
// message flags, unit systems, version adaptation and the feed operations.
#include "design_catalogue.h"
#include "design_project.h"
#include "model_fake_logger.h"
#include "project_fixture.h"

#include <aquaproject/project.h>

#include <aquadata/projectdatabase.h>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zstream.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>

namespace {

using modeltest::RecordingLogger;
using projecttest::DesignCatalogue;
using projecttest::DesignProject;
using projecttest::PlainProject;
using projecttest::ProjectDatabaseScope;

// Shared set-up for the life cycle tests. The order of the members matters: the catalogue must
// exist before the scope that takes it, and the log before the reference to it. They are destroyed
// in reverse order, so the scope and the reference go first.
class ProjectLifecycleTest : public ::testing::Test {
protected:
    std::shared_ptr<DesignCatalogue> m_catalogue = std::make_shared<DesignCatalogue>();
    modeltest::UnitSystemsScope m_units{m_catalogue};
    RecordingLogger m_log;
    LoggerRef m_logger{m_log};
};

// Accepts upper-case hexadecimal digits in groups of 8-4-4-4-12. The whole text has to match, so
// braces, blanks or lower-case letters around or inside the UUID fail the check.
bool IsUuid(const wxString& text) {
    static const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    return std::regex_match(text.utf8_string(), form);
}

// Returns the count as text, which is why callers compare it with "1" or "2".
std::string Count(const ProjectDatabaseScope& db, const std::string& table) {
    return db.QueryText("SELECT count(*) FROM " + table);
}

// ---- Loading and saving ------------------------------------------------------------------

TEST_F(ProjectLifecycleTest, NewProjectLoadsWithoutADatabase) {
    DesignProject project("RO", m_logger);
    // Without a project id there is nothing to read, so the load succeeds although this test opens
    // no database, and the flags aren't loaded either.
    EXPECT_TRUE(project.Load());
    EXPECT_EQ(project.flagLoads, 0);
}

TEST_F(ProjectLifecycleTest, SaveOfANewProjectThenReload) {
    ProjectDatabaseScope db;
    DesignProject project("RO", m_logger);
    // The compounds belong to the project type, not to the general details, so finding them again
    // after the reload shows that the type's own groups are stored as well.
    project.Root()->compounds = {"NaCl", "CaSO4"};
    project.Detail("project/prj.title").SetValue(wxString("Demin line 2"));
    project.Water(1, "liquid/na.orig").SetValue(2.5);
    project.SetChanged(true);

    ASSERT_TRUE(project.Save());
    // The id is assigned by the save; it is read here to open the same project again below.
    const int pid = project.GetProjectId();
    EXPECT_GT(pid, 0);
    EXPECT_FALSE(project.GetChanged());
    EXPECT_FALSE(project.GetCopy());
    // The module's two flag words were stored with it.
    EXPECT_EQ(project.Detail("project/msg.flags.1").GetLongValue(), 5);
    EXPECT_EQ(project.Detail("project/msg.flags.2").GetLongValue(), 6);
    const wxString uuid = project.Detail("project/prj.uuid").GetStringValue();
    EXPECT_TRUE(IsUuid(uuid)) << uuid;
    // The UUID is held twice, in the details and in a column of the row, and both have to agree.
    EXPECT_EQ(db.QueryText("SELECT prjuuid FROM projects WHERE pid = " + std::to_string(pid)), uuid.utf8_string());

    DesignProject loaded("RO", m_logger, pid);
    ASSERT_TRUE(loaded.Load());
    // One load of the flags for a stored project, against none for the new project in the test
    // before.
    EXPECT_EQ(loaded.flagLoads, 1);
    EXPECT_EQ(loaded.GetProjectData()->GetProjectId(), pid);
    EXPECT_EQ(loaded.GetProjectData()->GetProjectUuid(), uuid);
    EXPECT_EQ(loaded.GetTitle(), " - Demin line 2");
    EXPECT_EQ(loaded.Water(1, "liquid/na.orig").GetDoubleValue(), 2.5);
    EXPECT_EQ(loaded.Root()->compounds, project.Root()->compounds);
    EXPECT_EQ(loaded.Detail("project/msg.flags.2").GetLongValue(), 6);

    // A second save of the same project replaces its row.
    loaded.Detail("project/prj.title").SetValue(wxString("Renamed"));
    // The project was loaded under its id, so this save must reuse that id and leave a single row,
    // now with the new title.
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(loaded.GetProjectId(), pid);
    EXPECT_EQ(Count(db, "projects"), "1");
    EXPECT_EQ(db.QueryText("SELECT prjtitle FROM projects"), "Renamed");

    // Nothing stored under an id: the project does not load.
    DesignProject missing("RO", m_logger, pid + 1);
    EXPECT_FALSE(missing.Load());
}

TEST_F(ProjectLifecycleTest, StoredHeaderOfAnotherTypeFailsTheLoad) {
    // A stored header detail holding another kind of value than the header
    // needs: the load fails with the reason in the log instead of throwing.
    ProjectDatabaseScope db;
    const struct {
        const char* key;
        const char* type;
        const char* value;
    } cases[] = {{"project/mtype", "double", "1.5"}, {"project/prj.date", "string", "yesterday"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        DesignProject project("RO", m_logger);
        // A good save first, to get a row and an id. After that just the stored document is
        // replaced, so the load gets as far as reading the header.
        ASSERT_TRUE(project.Save());
        // AfterFirst drops the group from the key: "project/mtype" gives the name "mtype". The
        // detail keeps its key but now holds another type of value.
        project.Detail(c.key) = projecttest::MakeDetail("project", wxString(c.key).AfterFirst('/'), c.type, c.value);
        wxMemoryOutputStream packed;
        {
            // The inner scope matters: the compressor writes its last bytes when it is destroyed.
            // Without it, the length taken below could miss the end of the document.
            wxZlibOutputStream zlib(packed, -1, wxZLIB_ZLIB);
            const std::string document = projecttest::DocumentOf(*project.GetProjectData());
            zlib.Write(document.data(), document.size());
        }
        std::string stored(static_cast<std::size_t>(packed.GetLength()), '\0');
        packed.CopyTo(stored.data(), stored.size());
        ProjectDatabase::InsertIntoProjectsData(project.GetProjectId(), stored.data(),
                                                static_cast<unsigned int>(stored.size()));

        // A log for this load alone, so messages from the save above can't satisfy the search for
        // the reason.
        RecordingLogger log;
        DesignProject loaded("RO", LoggerRef(log), project.GetProjectId());
        // Starts as true so that a load which throws before assigning also fails the check for
        // false.
        bool result = true;
        EXPECT_NO_THROW(result = loaded.Load());
        EXPECT_FALSE(result);
        const std::vector<std::string> messages = log.Messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
            return m.find(" is not from type ") != std::string::npos;
        })) << "no logged reason";
    }
}

TEST_F(ProjectLifecycleTest, SavedCopiesGetARowAndAUuidOfTheirOwn) {
    // A copy made by copying the open project, and one that the host opens
    // from the stored project with the copy flag (as the factory passes it).
    for (const bool copyConstructed : {true, false}) {
        SCOPED_TRACE(copyConstructed ? "copy-constructed" : "opened as a copy");
        // A new database for each pass, so that the row counts below start from an empty table.
        ProjectDatabaseScope db;
        DesignProject source("RO", m_logger);
        source.Root()->compounds = {"NaCl"};
        source.Detail("project/prj.title").SetValue(wxString("Source"));
        ASSERT_TRUE(source.Save());
        const int sourceId = source.GetProjectId();
        const std::string sourceUuid = source.Detail("project/prj.uuid").GetStdStringValue();

        std::unique_ptr<DesignProject> copy;
        if (copyConstructed) {
            // The copy constructor takes the contents over from the open source; just the other
            // way has to load them from the database first.
            copy = std::make_unique<DesignProject>(source);
        } else {
            copy = std::make_unique<DesignProject>("RO", m_logger, sourceId, true);
            ASSERT_TRUE(copy->Load());
        }
        // The copy flag is what makes the next save create a new row and UUID. Without it the
        // source's row would be the one written.
        ASSERT_TRUE(copy->GetCopy());
        copy->Detail("project/prj.title").SetValue(wxString("Copy"));
        ASSERT_TRUE(copy->Save());

        const int copyId = copy->GetProjectId();
        EXPECT_NE(copyId, sourceId);
        EXPECT_GT(copyId, 0);
        // A successful save clears the flag. If it stayed set, the second save further down would
        // create a third row.
        EXPECT_FALSE(copy->GetCopy());
        EXPECT_FALSE(copy->GetChanged());
        EXPECT_EQ(copy->GetProjectData()->GetProjectId(), copyId);
        const wxString copyUuid = copy->Detail("project/prj.uuid").GetStringValue();
        EXPECT_TRUE(IsUuid(copyUuid)) << copyUuid;
        // 32 digits and 4 hyphens make 36 characters.
        EXPECT_EQ(copyUuid.length(), 36u);
        EXPECT_NE(copyUuid.utf8_string(), sourceUuid);
        EXPECT_EQ(copy->GetProjectData()->GetProjectUuid(), copyUuid);

        EXPECT_EQ(Count(db, "projects"), "2");
        const std::string source_row = "WHERE pid = " + std::to_string(sourceId);
        // Title and UUID are joined with a bar so that one query shows whether the source's row
        // was touched by the copy's save.
        EXPECT_EQ(db.QueryText("SELECT prjtitle || '|' || prjuuid FROM projects " + source_row),
                  "Source|" + sourceUuid);
        EXPECT_EQ(db.QueryText("SELECT prjtitle || '|' || prjuuid FROM projects WHERE pid = " + std::to_string(copyId)),
                  "Copy|" + copyUuid.utf8_string());

        // The copy keeps the groups of its type in its own row.
        DesignProject reread("RO", m_logger, copyId);
        ASSERT_TRUE(reread.Load());
        EXPECT_EQ(reread.Root()->compounds, (std::vector<wxString>{"NaCl"}));

        // From now on it is an ordinary stored project: its next save keeps its row and UUID.
        ASSERT_TRUE(copy->Save());
        EXPECT_EQ(copy->GetProjectId(), copyId);
        EXPECT_EQ(copy->Detail("project/prj.uuid").GetStringValue(), copyUuid);
        EXPECT_EQ(Count(db, "projects"), "2");
    }
}

TEST_F(ProjectLifecycleTest, FailedSavesKeepTheUuidAndTheIds) {
    wxString lone;
    // Half of a surrogate pair on its own is no valid character and has no UTF-8 form, so a
    // document containing it can't be written.
    lone += wxUniChar(0xD800);
    // The first two kinds make the save return false, while a database error leaves it as an
    // exception. Whichever way it fails, the project must be left as it was.
    enum class Failure { Refused, DocumentUnwritable, DatabaseError };
    struct Case {
        const char* name;
        bool copy;
        Failure failure;
    };
    const Case cases[] = {
        {"row of another project", false, Failure::Refused},
        {"copy whose document can't be written", true, Failure::DocumentUnwritable},
        {"copy meeting a database error", true, Failure::DatabaseError},
        {"project meeting a database error", false, Failure::DatabaseError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDatabaseScope db;
        DesignProject project("RO", m_logger);
        project.Detail("project/prj.title").SetValue(wxString("Kept"));
        // The first save has to succeed: it provides the id and UUID that the failed save must
        // leave alone.
        ASSERT_TRUE(project.Save());
        const int pid = project.GetProjectId();
        const wxString uuid = project.Detail("project/prj.uuid").GetStringValue();

        // Set after the first save, because a successful save clears both flags. They are checked
        // again at the end to show that a failed one doesn't.
        project.SetCopy(c.copy);
        project.SetChanged(true);
        switch (c.failure) {
        // The stored UUID no longer matches the project's, so saving under the same id is refused
        // instead of overwriting the row.
        case Failure::Refused:
            // The stored row now belongs to another project.
            db.Execute("UPDATE projects SET prjuuid = 'SOMEONE-ELSE'");
            break;
        case Failure::DocumentUnwritable: project.Root()->compounds = {lone}; break;
        case Failure::DatabaseError:
            // The trigger aborts inserts into project_data but leaves the projects table writable.
            // This makes the save fail partway, which is where a half-written project could
            // remain.
            db.Execute("CREATE TRIGGER refuse BEFORE INSERT ON project_data BEGIN SELECT RAISE(ABORT, 'full'); END;");
            break;
        }
        if (c.failure == Failure::DatabaseError)
            EXPECT_ANY_THROW(project.Save());
        else
            EXPECT_FALSE(project.Save());

        // The detail and the header both hold the UUID. A new one made for the copy must not
        // remain in either when the save fails.
        EXPECT_EQ(project.Detail("project/prj.uuid").GetStringValue(), uuid);
        EXPECT_EQ(project.GetProjectData()->GetProjectUuid(), uuid);
        EXPECT_EQ(project.GetProjectId(), pid);
        EXPECT_EQ(project.GetProjectData()->GetProjectId(), pid);
        EXPECT_EQ(project.GetCopy(), c.copy);
        // The changed flag has to survive, or the unsaved work would look as if it had been
        // stored.
        EXPECT_TRUE(project.GetChanged());
        // For the failed copies this also shows that no row of their own stays behind in the
        // projects table.
        EXPECT_EQ(Count(db, "projects"), "1");
    }
}

TEST_F(ProjectLifecycleTest, AModuleWithoutFlagsStoresZeroes) {
    ProjectDatabaseScope db;
    PlainProject project(m_logger);
    DetailList& details = *project.GetProjectData()->GetDetails();
    details.LoadGroup("RO", "project");
    // Values other than zero, so that the zeroes found after the save must have been written by
    // it.
    details.GetDetail("project/msg.flags.1")->SetValue(3L);
    details.GetDetail("project/msg.flags.2")->SetValue(4L);
    ASSERT_TRUE(project.Save());
    EXPECT_EQ(details.GetDetail("project/msg.flags.1")->GetLongValue(), 0);
    EXPECT_EQ(details.GetDetail("project/msg.flags.2")->GetLongValue(), 0);
}

TEST_F(ProjectLifecycleTest, ReadingFromXmlLetsTheDocumentWinOverTheModulesInitialisation) {
    DesignProject original("RO", m_logger);
    original.Detail("project/prj.title").SetValue(wxString("From the document"));
    original.Root()->compounds = {"NaCl"};
    // The holder owns the element saved into it and lives until the end of the test, so both
    // projects can read from the same tree.
    wxXmlNode holder(wxXML_ELEMENT_NODE, "delvaris");
    original.GetProjectData()->Save(&holder);

    DesignProject initialised("RO", m_logger);
    initialised.LoadAndInitProjectFromXml(holder.GetChildren());
    EXPECT_EQ(initialised.xmlInits, 1);
    // The initialising path loads the flags twice, while the plain one below loads them once and
    // runs no initialisation.
    EXPECT_EQ(initialised.flagLoads, 2);
    // The initialisation has run by now, and the document's title must still be the one that
    // counts.
    EXPECT_EQ(initialised.Detail("project/prj.title").GetStringValue(), "From the document");
    EXPECT_EQ(initialised.Root()->compounds, original.Root()->compounds);

    DesignProject plain("RO", m_logger);
    plain.LoadProjectDataFromXml(holder.GetChildren());
    EXPECT_EQ(plain.xmlInits, 0);
    EXPECT_EQ(plain.flagLoads, 1);
    EXPECT_EQ(plain.Detail("project/prj.title").GetStringValue(), "From the document");
}

// ---- Status and message flags ------------------------------------------------------------

TEST_F(ProjectLifecycleTest, StatusChangesMarkTheProjectChanged) {
    DesignProject project("RO", m_logger);
    // Written to the detail directly, which bypasses SetStatus. The changed flag therefore stays
    // clear until the calls below.
    project.Detail("project/status").SetValue(2L);
    // The status is 2 already, and setting the same value again doesn't count as a change.
    project.SetStatus(2);
    EXPECT_FALSE(project.GetChanged());
    project.SetStatus(3);
    EXPECT_TRUE(project.GetChanged());
    EXPECT_EQ(project.GetStatus(), 3);

    project.ResetChanged();
    // ResetStatus sets the status and the high status together and, unlike SetStatus, leaves the
    // changed flag clear.
    project.ResetStatus(4);
    EXPECT_EQ(project.GetStatus(), 4);
    EXPECT_EQ(project.GetHighStatus(), 4);
    EXPECT_FALSE(project.GetChanged());
}

TEST_F(ProjectLifecycleTest, HighStatusAndInitialisation) {
    struct Case {
        long status, high;
        bool needsInit;
        long highAfterUpdate;
    };
    // The high status only ever rises in these cases: 4 over 3 gives 4, while 2 under 5 leaves 5.
    // Initialisation is needed when the status is ahead of the high status, and also when both are
    // zero.
    const Case cases[] = {{3, 0, true, 3}, {2, 3, false, 3}, {4, 3, true, 4}, {2, 5, false, 5}, {0, 0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << ", high " << c.high);
        DesignProject project("RO", m_logger);
        project.Detail("project/status").SetValue(c.status);
        project.Detail("project/status.high").SetValue(c.high);
        EXPECT_EQ(project.NeedsInitialization(), c.needsInit);
        project.UpdateHighStatus();
        EXPECT_EQ(project.GetHighStatus(), c.highAfterUpdate);
        // Raising the high status is bookkeeping and must not ask the user to save.
        EXPECT_FALSE(project.GetChanged());
    }
}

TEST_F(ProjectLifecycleTest, MessageFlagsInTwoWords) {
    DesignProject project("RO", m_logger);
    DetailData& word1 = project.Detail("project/msg.flags.1");
    DetailData& word2 = project.Detail("project/msg.flags.2");
    // The word starts with bit 2 set. Setting 5 (4 and 1) gives 7, and resetting 3 (2 and 1) then
    // leaves 4.
    word1.SetValue(2L);
    project.SetMsgFlag(5, 0);
    EXPECT_EQ(word1.GetLongValue(), 7);
    project.ResetMsgFlag(3, 0);
    EXPECT_EQ(word1.GetLongValue(), 4);
    // All bits of the mask have to be set: with 4 in the word, a test for 6 (4 and 2) fails,
    // though one of its bits is there.
    EXPECT_FALSE(project.TestMsgFlag(6, 0));
    EXPECT_TRUE(project.TestMsgFlag(4, 0));
    project.SetMsgFlag(8, 1);
    EXPECT_EQ(word2.GetLongValue(), 8);
    EXPECT_TRUE(project.TestMsgFlag(8, 1));
    // Words above 1 do not exist.
    project.SetMsgFlag(1, 2);
    project.ResetMsgFlag(4, 2);
    EXPECT_FALSE(project.TestMsgFlag(1, 2));
    // Calls for word 2 are ignored and must not spill over into the two existing words.
    EXPECT_EQ(word1.GetLongValue(), 4);
    EXPECT_EQ(word2.GetLongValue(), 8);
    EXPECT_FALSE(project.GetChanged());
}

// ---- Unit and rounding systems --------------------------------------------------------------

TEST_F(ProjectLifecycleTest, UnitSystemsOfAProject) {
    struct Case {
        const char* unitSystem;
        const char* userBase;
        const char* round;
    };
    // The rounding system equals the unit system, except that "user" is resolved to the user's
    // base: "user" on "us" rounds as "us", but "iso" on "us" stays "iso".
    const Case cases[] = {{"user", "us", "us"}, {"user", "iso", "iso"}, {"iso", "us", "iso"}, {"us", "iso", "us"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unitSystem) + " on " + c.userBase);
        // Changed before the project is built, so that each case works with its own base system.
        m_catalogue->userParams["/Settings/UserBaseSystem"] = c.userBase;
        DesignProject project("RO", m_logger);
        project.ChangePrintoutUnitSystem(c.unitSystem);
        project.SetUnitSystems();
        EXPECT_EQ(project.GetUnitSystemDisplay(), c.unitSystem);
        // The empty stored round system takes the project's.
        project.UpdateUnitSystems();
        EXPECT_EQ(project.Detail("project/round.system").GetStringValue(), c.round);
    }
}

TEST_F(ProjectLifecycleTest, StoredUnitSystemsWinAndEmptyOnesAreFilled) {
    DesignProject project("RO", m_logger);
    project.UpdateUnitSystems();
    EXPECT_EQ(project.Detail("project/unit.system").GetStringValue(), "iso");
    EXPECT_EQ(project.GetUnitSystem(), "iso");
    // The filled-in "iso" doesn't reach the display system. That one follows just when the unit
    // system was already stored, as the "us" below shows.
    EXPECT_EQ(project.GetUnitSystemDisplay(), "");

    project.Detail("project/unit.system").SetValue(wxString("us"));
    project.Detail("project/round.system").SetValue(wxString("user"));
    project.UpdateUnitSystems();
    EXPECT_EQ(project.GetUnitSystem(), "us");
    EXPECT_EQ(project.GetUnitSystemDisplay(), "us");
    // A stored rounding system is taken as it stands: "user" isn't resolved to its base here,
    // unlike an empty one that has to be filled.
    EXPECT_EQ(project.GetRoundSystem(), "user");

    project.ChangeRoundSystem("iso");
    EXPECT_EQ(project.Detail("project/round.system").GetStringValue(), "iso");
    // Written past the project's own method to show that GetRoundSystem follows the detail without
    // a further update.
    project.Detail("project/round.system").SetValue(wxString("us"));
    EXPECT_EQ(project.GetRoundSystem(), "us");
}

TEST_F(ProjectLifecycleTest, PrintoutUnitSystemTakesTheUsersUnits) {
    m_catalogue->userParams["/Settings/UserTemperatureUnit"] = modeltest::kDegF;
    m_catalogue->userParams["/Settings/UserFlowUnit"] = "l/s";
    m_catalogue->userParams["/Settings/UserPressureUnit"] = "bar";
    DesignProject project("RO", m_logger);
    // Display and rounding are set to "us" first, so that the checks at the end can show the
    // printout system changes neither.
    project.ChangeUnitSystemDisplay("us");
    project.ChangeRoundSystem("us");
    project.ChangePrintoutUnitSystem("user");
    EXPECT_EQ(project.GetUnitSystem(), "user");
    EXPECT_EQ(project.Detail("project/unit.system").GetStringValue(), "user");
    EXPECT_EQ(project.Detail("project/tempunit").GetStdStringValue(), modeltest::kDegF);
    EXPECT_EQ(project.Detail("project/flowunit").GetStringValue(), "l/s");
    EXPECT_EQ(project.Detail("project/pressureunit").GetStringValue(), "bar");
    EXPECT_EQ(project.GetUnitSystemDisplay(), "us");
    EXPECT_EQ(project.GetRoundSystem(), "us");
}

// ---- Versions --------------------------------------------------------------------------------

TEST_F(ProjectLifecycleTest, NewerVersionsAreTakenAndOldResultsReset) {
    struct Case {
        const char* type;
        int moduleMaster;
        int moduleVersion, masterVersion;
        long statusAfter;
        bool recalculate;
        bool changed;
        int moduleAfter, masterAfter;
    };
    // Stored are module version 6, master version 35 and status 3. A newer number is taken and an
    // older one ignored: 5/36 gives 6/36. The status falls to 0 when the module's master 38 lies
    // above the stored 35, but with 30 it stays 3. Equal versions change nothing. "RO" and "ROCC"
    // also ask for a recalculation, "UF" doesn't.
    const Case cases[] = {
        {"RO", 38, 7, 40, 0, true, true, 7, 40},   {"ROCC", 38, 7, 40, 0, true, true, 7, 40},
        {"UF", 38, 7, 40, 0, false, true, 7, 40},  {"RO", 30, 7, 40, 3, false, true, 7, 40},
        {"RO", 38, 6, 35, 3, false, false, 6, 35}, {"RO", 38, 5, 36, 0, true, true, 6, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " master " << c.moduleMaster << " to " << c.moduleVersion << "/"
                                        << c.masterVersion);
        DesignProject project(c.type, m_logger);
        project.Detail("project/mversion").SetValue(6L);
        project.Detail("project/master.version").SetValue(35L);
        project.Detail("project/status").SetValue(3L);
        project.Detail("project/status.high").SetValue(5L);
        // The details were written directly, so the header's copies of the versions have to be
        // read from them again before they are compared.
        ASSERT_TRUE(project.GetProjectData()->ExtractInfo());
        project.SetModuleMaster(c.moduleMaster);

        project.AdaptVersions(c.moduleVersion, c.masterVersion);
        EXPECT_EQ(project.GetProjectData()->GetModuleVersion(), c.moduleAfter);
        EXPECT_EQ(project.Detail("project/mversion").GetLongValue(), c.moduleAfter);
        EXPECT_EQ(project.GetProjectData()->GetMasterVersion(), c.masterAfter);
        EXPECT_EQ(project.Detail("project/master.version").GetLongValue(), c.masterAfter);
        EXPECT_EQ(project.GetStatus(), c.statusAfter);
        // Just the current status is reset; the highest one reached stays at 5.
        EXPECT_EQ(project.GetHighStatus(), 5);
        EXPECT_EQ(project.Detail("arrangement/recalculate").GetBoolValue(), c.recalculate);
        EXPECT_EQ(project.GetChanged(), c.changed);
    }
}

// ---- Feeds ------------------------------------------------------------------------------------

TEST_F(ProjectLifecycleTest, AddedFeedsTakeTheInitialFlow) {
    for (const double firstFlow : {0.0, 12.5}) {
        SCOPED_TRACE(firstFlow);
        // Asks for three waters, numbered 0 to 2. Number 0 is the blend and the feeds start at 1.
        DesignProject project("RO", m_logger, 0, false, 3);
        project.Water(1, "liquid/flow.rate").SetValue(firstFlow);
        project.InitFlowRateOnAddFeed(2);
        // Adding the second feed also marks the first one for initialisation, but only if it has
        // no flow yet: 0.0 is marked and 12.5 is kept.
        EXPECT_EQ(project.Water(1, "liquid/flow.rate").NeedsInit(), firstFlow == 0.0);
        EXPECT_TRUE(project.Water(2, "liquid/flow.rate").NeedsInit());
        EXPECT_FALSE(project.Water(0, "liquid/flow.rate").NeedsInit());
    }
    DesignProject third("RO", m_logger, 0, false, 4);
    third.InitFlowRateOnAddFeed(3);
    // With a third feed the first is left alone, although its flow was never set. Just the added
    // feed is marked.
    EXPECT_FALSE(third.Water(1, "liquid/flow.rate").NeedsInit());
    EXPECT_TRUE(third.Water(3, "liquid/flow.rate").NeedsInit());
    // There is no water 7 among the four; the call has to return without throwing.
    third.InitFlowRateOnAddFeed(7);
}

TEST_F(ProjectLifecycleTest, ResetFeedEmptiesItButKeepsTheCountry) {
    DesignProject project("RO", m_logger, 0, false, 4);
    project.ChangeUnitSystemDisplay("iso");
    // The country is written to water 1 only, yet the check after the reset expects it on water 3.
    project.Water(1, "liquid/country").SetValue(wxString("AT"));
    for (const char* key :
         {"liquid/turbidity", "liquid/sdi", "liquid/toc", "liquid/h2s", "liquid/flow.rate", "liquid/na.orig"})
        project.Water(3, key).SetValue(4.0);
    project.Water(3, "liquid/water.type").SetValue(wxString("WT_SEA"));
    project.Water(3, "liquid/water.source").SetValue(wxString("Well 4"));
    project.Water(3, "liquid/comments").SetValue(wxString("salty"));

    project.ResetFeed(3, "meq/l");
    for (const char* key :
         {"liquid/turbidity", "liquid/sdi", "liquid/toc", "liquid/h2s", "liquid/flow.rate", "liquid/na.orig"})
        EXPECT_EQ(project.Water(3, key).GetDoubleValue(), 0.0) << key;
    // The type returns to its "unknown" code and not to an empty text, in contrast to the source
    // and the comments.
    EXPECT_EQ(project.Water(3, "liquid/water.type").GetStringValue(), "WT_UNKNOWN");
    EXPECT_EQ(project.Water(3, "liquid/water.source").GetStringValue(), "");
    EXPECT_EQ(project.Water(3, "liquid/comments").GetStringValue(), "");
    EXPECT_EQ(project.Water(3, "liquid/country").GetStringValue(), "AT");
    // The temperature goes to 15 and not to zero like the measured values above.
    EXPECT_EQ(project.Water(3, "liquid/temp").GetDoubleValue(), 15.0);
    // Number 8 lies beyond the four waters and has to be ignored quietly.
    project.ResetFeed(8, "meq/l");
}

TEST_F(ProjectLifecycleTest, BlendFromFeedsIsPreparedAndCalculated) {
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        DesignProject project("RO", m_logger, 0, false, 3);
        for (const char* key : {"liquid/turbidity", "liquid/sdi", "liquid/tss", "liquid/toc", "liquid/fe.total",
                                "liquid/cl.free", "liquid/h2s"})
            project.Water(0, key).SetValue(2.0);
        // Blends feeds 1 and 2 into water 0. The second argument decides whether the old values of
        // the blend, all 2.0 here, are emptied first.
        project.CalculateFeedBlend(2, clear);
        EXPECT_TRUE(project.Detail("arrangement/calculate.blend").GetBoolValue());
        // Preparing the blend must start exactly one calculation, whether the old values are
        // cleared or not.
        EXPECT_EQ(project.calculations, 1);
        EXPECT_EQ(project.Water(0, "liquid/toc").GetDoubleValue(), clear ? 0.0 : 2.0);
        EXPECT_EQ(project.Water(0, "liquid/h2s").GetDoubleValue(), clear ? 0.0 : 2.0);
    }
    // A feed that is not there: nothing is changed and nothing calculated.
    DesignProject project("RO", m_logger, 0, false, 3);
    project.Water(0, "liquid/toc").SetValue(2.0);
    // Three feeds would need water 3, but the numbers end at 2. The exception has to come before
    // the first change, so the flag, the old value of 2.0 and the calculation count are checked
    // afterwards.
    EXPECT_THROW(project.CalculateFeedBlend(3, true), std::out_of_range);
    EXPECT_FALSE(project.Detail("arrangement/calculate.blend").GetBoolValue());
    EXPECT_EQ(project.Water(0, "liquid/toc").GetDoubleValue(), 2.0);
    EXPECT_EQ(project.calculations, 0);
}

} // namespace
