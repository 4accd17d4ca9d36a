// Sessions of both databases and the query layer beneath every query.
#include "dbcore_testdb.h"

#include <aquadata/dbconvert.h>
#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>

#include "socidatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <atomic>
#include <thread>

using aquadata::DbHolders;
using testing::HasSubstr;
using testing::Not;

namespace {

// Records every statement text a session runs; optionally fails one.
class RecordingLogger : public soci::logger_impl {
public:
    // The sink is borrowed, not owned, and must outlive the statements the logger records.
    RecordingLogger(std::vector<std::string>* sink, std::string failOn = {})
        : m_sink(sink), m_failOn(std::move(failOn)) {}
    // The text is stored before the check, so a refused statement is recorded too. The exception
    // repeats the full statement, which the test for refused keys depends on.
    void start_query(const std::string& query) override {
        m_sink->push_back(query);
        if (!m_failOn.empty() && query.find(m_failOn) != std::string::npos)
            throw std::runtime_error("refused: " + query);
    }

private:
    // SOCI copies loggers through this function and owns the result. Copies share the sink
    // pointer, so their records end up in the same vector.
    logger_impl* do_clone() const override { return new RecordingLogger(m_sink, m_failOn); }
    std::vector<std::string>* m_sink;
    std::string m_failOn;
};

// Returns a marker when nothing was thrown, so a comparison with the expected message fails with
// readable output.
template <class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

class SessionTest : public testing::Test {
protected:
    // Start from empty holders whatever ran before in this process.
    void SetUp() override { TearDown(); }
    // The holders are shared by the whole process. The master holder is reset directly because
    // CloseDB leaves a closed session in it, and that gives a different error than an empty
    // holder. This runs before m_dir is destroyed, so the sessions are gone before the directory
    // object is.
    void TearDown() override {
        ProjectDatabase::Close();
        DbHolders::Master().reset();
    }
    testsupport::TempDir m_dir;
};

TEST_F(SessionTest, QueriesBeforeOpenFailTheConnectionCheck) {
    EXPECT_EQ(MessageOf([] { MasterDatabase::GetMasterVersion(); }), "No database connection.");
    EXPECT_EQ(MessageOf([] { MasterDatabase::Decrypt("k"); }), "No database connection.");
    EXPECT_EQ(MessageOf([] { ProjectDatabase::Decrypt("k"); }), "No database connection (Project Database).");
    int value = 0;
    // The typed read goes through the same connection check, which reports a logic_error.
    EXPECT_THROW(ProjectDatabase::GetUserParameter("x", value, 1), std::logic_error);
    EXPECT_EQ(MessageOf([] { ProjectDatabase::SetUserParameter("x", 1); }),
              "No database connection (Project Database).");
    EXPECT_EQ(MessageOf([] { ProjectDatabase::GetNextProjectId(); }), "No database connection (Project Database).");
    ProjectDatabase::Close(); // nothing open: harmless
    MasterDatabase::CloseDB();
}

TEST_F(SessionTest, OpenFailuresNameTheConnectStringAndKeepThePreviousSession) {
    const auto good = m_dir.File("project.db");
    testsupport::CreateDatabase(good, {"project_schema.sql"});
    ProjectDatabase::OpenDB(good.string(), DBType::SQLite);
    // The stored rate serves as a marker: as long as 1.25 can be read, the first session is still
    // in use.
    ASSERT_TRUE(ProjectDatabase::SetConversionRate("USD", 1.25));

    const auto missing = m_dir.File("missing.db");
    const auto directory = m_dir.Path();
    struct Case {
        const char* name;
        std::string connect;
        DBType type;
    };
    // The first case uses a valid path, so only the type can be the reason for the refusal. The
    // last one shows that the message repeats the connect string as given, including its options.
    const Case cases[] = {
        {"refused type", good.string(), static_cast<DBType>(3)},
        {"missing file", missing.string(), DBType::SQLite},
        {"directory", directory.string(), DBType::SQLite},
        {"empty path", "", DBType::SQLite},
        {"option form naming a missing file", "db=" + missing.string() + " timeout=2", DBType::SQLite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageOf([&] { ProjectDatabase::OpenDB(c.connect, c.type); }),
                  "DB Connection failed to " + c.connect);
        EXPECT_EQ(MessageOf([&] { MasterDatabase::OpenDB(c.connect, c.type); }),
                  "DB Connection failed to " + c.connect);
        // Checked after each failed attempt, because an open that dropped the old session before
        // connecting the new one would fail here.
        EXPECT_DOUBLE_EQ(ProjectDatabase::GetConversionRate("USD"), 1.25); // still usable
    }
    // SQLite creates a missing file unless told otherwise, so the open has to rule that out
    // explicitly.
    EXPECT_FALSE(std::filesystem::exists(missing)) << "a missing database must never be created";

    // SOCI's option form of the connect string is accepted as well.
    ProjectDatabase::OpenDB("db=\"" + good.string() + "\" timeout=2", DBType::SQLite);
    EXPECT_DOUBLE_EQ(ProjectDatabase::GetConversionRate("USD"), 1.25);
}

TEST_F(SessionTest, SecondOpenReplacesTheSession) {
    const auto first = m_dir.File("first.db");
    // A plain path with blanks must not be mistaken for the option form, where blanks separate the
    // options.
    const auto second = m_dir.File("second dir with blanks.db");
    testsupport::CreateDatabase(first, {"project_schema.sql"},
                                "INSERT INTO conversionrates VALUES ('EUR', 1.0);"
                                "INSERT INTO conversionrates VALUES ('USD', 2.0);");
    // Both files hold a USD rate, 2.0 and 3.0, so the value read tells which database is open.
    testsupport::CreateDatabase(second, {"project_schema.sql"}, "INSERT INTO conversionrates VALUES ('USD', 3.0);");
    ProjectDatabase::OpenDB(first.string(), DBType::SQLite);
    EXPECT_DOUBLE_EQ(ProjectDatabase::GetConversionRate("USD"), 2.0);
    ProjectDatabase::OpenDB(second.string(), DBType::SQLite);
    EXPECT_DOUBLE_EQ(ProjectDatabase::GetConversionRate("USD"), 3.0);
}

TEST_F(SessionTest, MasterIsReadOnlyAndCloseDbKeepsAClosedSession) {
    const auto path = m_dir.File("master.db");
    testsupport::CreateDatabase(path, {"master_schema.sql", "master_sample.sql"});
    MasterDatabase::OpenDB(path.string(), DBType::SQLite);
    EXPECT_EQ(MasterDatabase::GetMasterVersion(), 6012);
    // This goes to the session directly, so the refusal comes from the connection and not from a
    // check in MasterDatabase.
    EXPECT_THROW(DbHolders::CheckedMaster().Execute("DELETE FROM global_params"), soci::soci_error);
    EXPECT_EQ(MasterDatabase::GetMasterVersion(), 6012);

    MasterDatabase::CloseDB();
    MasterDatabase::CloseDB(); // twice is harmless
    // After closing, the holder still contains a session, so the check for an empty holder passes
    // and SOCI raises its own error instead of "No database connection."
    EXPECT_THAT(MessageOf([] { MasterDatabase::GetMasterVersion(); }), HasSubstr("Session is not connected."));
}

TEST_F(SessionTest, MasterVersionIsMinusOneWithoutItsRowAndAnErrorForText) {
    const auto path = m_dir.File("master.db");
    testsupport::CreateDatabase(path, {"master_schema.sql"});
    MasterDatabase::OpenDB(path.string(), DBType::SQLite);
    // A missing row is an expected state and gives -1, whereas a row whose text is not a number is
    // an error below.
    EXPECT_EQ(MasterDatabase::GetMasterVersion(), -1);

    const auto bad = m_dir.File("bad.db");
    testsupport::CreateDatabase(bad, {"master_schema.sql"},
                                "INSERT INTO global_params VALUES ('master_version', 'int', 'seven');");
    MasterDatabase::OpenDB(bad.string(), DBType::SQLite);
    EXPECT_THROW(MasterDatabase::GetMasterVersion(), std::exception);
}

TEST_F(SessionTest, DecryptSendsExactlyTheKeyPragmas) {
    const auto path = m_dir.File("project.db");
    testsupport::CreateDatabase(path, {"project_schema.sql"});
    const auto master = m_dir.File("master.db");
    testsupport::CreateDatabase(master, {"master_schema.sql", "master_sample.sql"});

    std::vector<std::string> project, catalogue;
    ProjectDatabase::OpenDB(path.string(), DBType::SQLite);
    ProjectDatabase::Decrypt("s3cret");
    // The session's remembered last statement does not hold the key.
    EXPECT_THAT(DbHolders::CheckedProject().Session().get_last_query(), Not(HasSubstr("s3cret")));
    // SOCI takes ownership of the logger. It is installed after the first Decrypt, so the vector
    // starts empty for the check of the empty key.
    DbHolders::CheckedProject().Session().set_logger(new RecordingLogger(&project));
    ProjectDatabase::Decrypt("");
    EXPECT_TRUE(project.empty()) << "an empty key sends nothing";
    ProjectDatabase::Decrypt("s3cret");
    // The cipher has to be chosen before the key is applied, so the positions matter and not just
    // the presence of the two statements.
    ASSERT_GE(project.size(), 2u);
    EXPECT_EQ(project[0], "pragma cipher = 'aes128cbc'");
    EXPECT_EQ(project[1], "pragma key='s3cret';");

    // A quote inside the key stays inside the literal.
    project.clear();
    ProjectDatabase::Decrypt("it's");
    EXPECT_EQ(project.at(1), "pragma key='it''s';");

    MasterDatabase::OpenDB(master.string(), DBType::SQLite);
    // The master session gets its own sink, so its statements do not mix with those of the project
    // session.
    DbHolders::CheckedMaster().Session().set_logger(new RecordingLogger(&catalogue));
    MasterDatabase::Decrypt("m4ster");
    ASSERT_FALSE(catalogue.empty());
    EXPECT_EQ(catalogue[0], "pragma key='m4ster';") << "no cipher pragma for the catalogue";
}

TEST_F(SessionTest, ARefusedKeyNeverReachesTheExceptionText) {
    const auto path = m_dir.File("project.db");
    testsupport::CreateDatabase(path, {"project_schema.sql"});
    ProjectDatabase::OpenDB(path.string(), DBType::SQLite);
    std::vector<std::string> sink;
    DbHolders::CheckedProject().Session().set_logger(new RecordingLogger(&sink, "pragma key"));
    const std::string text = MessageOf([] { ProjectDatabase::Decrypt("TopSecretKey"); });
    EXPECT_EQ(text, "The database key could not be applied.");
    EXPECT_THAT(text, Not(HasSubstr("TopSecretKey")));
}

TEST_F(SessionTest, EmptyBackendConnectsToNothingAndDeliversNoRows) {
    ProjectDatabase::OpenDB("anything at all", DBType::Empty);
    // Without a row the rate falls back to 1.0.
    EXPECT_DOUBLE_EQ(ProjectDatabase::GetConversionRate("USD"), 1.0);
    EXPECT_TRUE(ProjectDatabase::GetCompounds().empty());
    unsigned int size = 0;
    auto data = ProjectDatabase::GetProjectData(4, size);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(data.get()[0], '\0');
    // A query that succeeds without delivering a value gives 1, while a query that fails throws.
    EXPECT_EQ(ProjectDatabase::GetNextProjectId(), 1);
    std::string value;
    // With no stored row the supplied default is delivered and the call still returns true.
    EXPECT_TRUE(ProjectDatabase::GetUserParameter("/Settings/Language", value, std::string("en_GB")));
    EXPECT_EQ(value, "en_GB");
    ProjectDatabase::Decrypt("key");

    MasterDatabase::OpenDB("", DBType::Empty);
    EXPECT_EQ(MasterDatabase::GetMasterVersion(), -1);
    // SOCI's registry knows the backend by name as well.
    soci::session byName("empty", "");
    EXPECT_EQ(byName.get_backend_name(), "empty");
}

// ---- the row query and blobs ----------------------------------------------

class QueryLayerTest : public testing::Test {
protected:
    // m_db is a member and so is constructed before SetUp runs, which means the session is open
    // when the table is created.
    void SetUp() override {
        dbtest::ProjectSql("CREATE TABLE t (i INTEGER, b BLOB, r REAL, s TEXT, big BIGINT, d DATE)");
    }
    // The session is looked up on every call, and the lookup throws when no project database is
    // open.
    aquadata::SociDatabase& Db() { return DbHolders::CheckedProject(); }
    testsupport::ProjectStore m_db;
};

TEST_F(QueryLayerTest, CellsFollowTheDeclaredTypeAndBlobColumnsAreSkipped) {
    dbtest::ProjectSql("INSERT INTO t VALUES (7, x'0102', 2.5, 'text', 5000000000, '2024-01-02')");
    const auto rows = Db().Select("SELECT i, b, r, s, big, d, count(*) FROM t");
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows.front();
    // Seven columns are selected but b yields no cell, so the later indexes move down by one: r is
    // row[1], and count(*) is row[5].
    ASSERT_EQ(row.size(), 6u); // the blob column yields no cell
    EXPECT_EQ(std::get<int>(row[0]), 7);
    EXPECT_DOUBLE_EQ(std::get<double>(row[1]), 2.5);
    EXPECT_EQ(std::get<std::string>(row[2]), "text");
    // 5000000000 does not fit into 32 bits, so BIGINT has to arrive as long long.
    EXPECT_EQ(std::get<long long>(row[3]), 5000000000LL);
    // tm_year counts from 1900, so 2024 is stored as 124.
    EXPECT_EQ(std::get<std::tm>(row[4]).tm_year, 124);
    EXPECT_EQ(std::get<std::string>(row[5]), "1") << "an expression arrives as text";
    // A cell holds exactly one type and is not converted on access. Asking for another type
    // throws.
    EXPECT_THROW((void)std::get<int>(row[2]), std::bad_variant_access);
    EXPECT_TRUE(Db().Select("SELECT i FROM t WHERE i = 99").empty());
}

TEST_F(QueryLayerTest, NullCellsNameRowAndColumnOnlyInSelect) {
    dbtest::ProjectSql("INSERT INTO t (i, s) VALUES (1, 'a'), (2, 'b'), (3, NULL)");
    // The message uses the column name of the result, here the alias vdefault, and the row number
    // follows the ORDER BY.
    EXPECT_EQ(MessageOf([&] { Db().Select("SELECT s AS vdefault FROM t ORDER BY i"); }),
              "Null value not allowed for this type Thrown while loading db: row 3, column: vdefault");
    // SelectBound passes the SOCI error on without a position.
    EXPECT_EQ(MessageOf([&] { Db().SelectBound("SELECT s FROM t ORDER BY i", {}); }),
              "Null value not allowed for this type");
    EXPECT_THROW(Db().Select("SELECT nosuchcolumn FROM t"), soci::soci_error);
}

TEST_F(QueryLayerTest, ValuesAreBoundByPositionAndRepeatedNamesTakeOneValue) {
    dbtest::ProjectSql("INSERT INTO t (i, s) VALUES (1, 'a'), (2, 'b'), (2, 'it''s')");
    // The name :x appears twice but takes a single value. Both rows with i = 2 match.
    EXPECT_EQ(Db().Select("SELECT i FROM t WHERE i = :x AND i >= :x", 2).size(), 2u);
    EXPECT_EQ(Db().Select("SELECT i FROM t WHERE s = :s", std::string("it's")).size(), 1u);
    // The order of the values counts, not the names: 2 goes to :a and "b" to :b.
    EXPECT_EQ(Db().SelectBound("SELECT i FROM t WHERE i = :a AND s = :b", {2, std::string("b")}).size(), 1u);
    EXPECT_EQ(Db().Select("SELECT i FROM t WHERE i = :u", 1u).size(), 1u);
}

TEST_F(QueryLayerTest, InListsBindOnePlaceholderPerElement) {
    // The doubled quotes belong to this literal alone. Row 4 really stores the text x') OR 1=1 --.
    dbtest::ProjectSql("INSERT INTO t (i, s) VALUES (1, 'A'), (2, 'B'), (3, 'it''s'), (4, 'x'') OR 1=1 --')");
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        std::size_t rows;
    };
    const Case cases[] = {
        {"two ids", {"A", "B"}, 2},
        {"a quote is an ordinary character", {"it's"}, 1},
        {"injection attempt stays a value", {"x') OR 1=1 --"}, 1},
        {"no ids match nothing", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Values are bound by position, so the one for :min must be in the vector before
        // BindInList appends the ids that follow it in the statement.
        std::vector<aquadata::DbParam> bound{aquadata::DbParam(1)};
        const std::string sql = "SELECT i FROM t WHERE i >= :min AND s IN " + aquadata::BindInList(c.ids, "id", bound);
        // If the third id were read as SQL, its OR 1=1 would match all four rows instead of one.
        // An empty list still has to give a valid statement that finds nothing.
        EXPECT_EQ(Db().SelectBound(sql, bound).size(), c.rows);
    }
}

TEST_F(QueryLayerTest, SingleRowReadsLeaveTheTargetWithoutARow) {
    dbtest::ProjectSql("INSERT INTO t (i, s, r) VALUES (1, 'one', 1.5)");
    std::string text = "unchanged";
    int key = 2;
    auto st = Db().PrepareInto("SELECT s FROM t WHERE i = :i", text, key);
    // Passing false runs the statement without fetching. The row is then requested by fetch(),
    // whose result tells whether there was one.
    st.execute(false);
    EXPECT_FALSE(st.fetch());
    EXPECT_EQ(text, "unchanged");
    key = 1;
    auto again = Db().PrepareInto("SELECT s FROM t WHERE i = :i", text, key);
    again.execute(false);
    EXPECT_TRUE(again.fetch());
    EXPECT_EQ(text, "one");
    double value = -1;
    Db().SelectValue("SELECT r FROM t WHERE s = :s", value, std::string("one"));
    EXPECT_DOUBLE_EQ(value, 1.5);
    // No row matches, so the target keeps the 1.5 from the previous read. Callers can therefore
    // set a default beforehand.
    Db().SelectValue("SELECT r FROM t WHERE s = :s", value, std::string("none"));
    EXPECT_DOUBLE_EQ(value, 1.5);
}

TEST_F(QueryLayerTest, BlobsRoundTripWithTheirZeroBytes) {
    // The explicit length 5 keeps the bytes after the first zero.
    const std::string bytes("a\0b\0c", 5);
    Db().InsertBlob("INSERT INTO t (i, b) VALUES (1, ?)", bytes.data(), bytes.size());
    unsigned int size = 0;
    auto data = Db().SelectBlob("SELECT b FROM t WHERE i = 1", size);
    // Five stored bytes and the appended zero make 6.
    ASSERT_EQ(size, 6u);
    EXPECT_EQ(std::string(data.get(), 5), bytes);
    EXPECT_EQ(data.get()[5], '\0');
    data = Db().SelectBlob("SELECT b FROM t WHERE i = 2", size);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(data.get()[0], '\0');
}

TEST_F(QueryLayerTest, SavepointsRollBackUnlessCommittedAndNest) {
    {
        aquadata::SociDatabase::Savepoint outer(Db());
        dbtest::ProjectSql("INSERT INTO t (i) VALUES (1)");
        {
            aquadata::SociDatabase::Savepoint inner(Db());
            dbtest::ProjectSql("INSERT INTO t (i) VALUES (2)");
        } // inner rolled back
        // Commit applies to the outer savepoint alone. The inner one was already undone at the end
        // of its block, so row 2 is missing and row 1 stays.
        outer.Commit();
    }
    EXPECT_EQ(dbtest::ProjectText("SELECT group_concat(i) FROM t"), "1");
    {
        // The transaction ends without a commit, so row 3 is rolled back and the count remains 1.
        ProjectDatabase::Transaction tx;
        dbtest::ProjectSql("INSERT INTO t (i) VALUES (3)");
    }
    EXPECT_EQ(dbtest::ProjectCount("SELECT count(*) FROM t"), 1);
}

// ---- conversions ------------------------------------------------------------

TEST(DbConvertTest, ToDoubleInvariantIgnoresTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = previous ? previous : "C";
    // The German locale uses a decimal comma. It may not be installed; the call then returns null,
    // the locale stays as it was, and the conversions are still checked.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;

    EXPECT_DOUBLE_EQ(ToDoubleInvariant("1.5"), 1.5);
    // Leading blanks are skipped and parsing stops at the x, leaving -2.25 times 10, which is
    // -22.5.
    EXPECT_DOUBLE_EQ(ToDoubleInvariant("  -2.25e1x"), -22.5);
    EXPECT_DOUBLE_EQ(ToDoubleInvariant("12abc"), 12.0);
    EXPECT_DOUBLE_EQ(ToDoubleInvariant("+3"), 3.0);
    EXPECT_DOUBLE_EQ(ToDoubleInvariant("0x10"), 16.0);
    EXPECT_EQ(MessageOf([] { ToDoubleInvariant(""); }), "invalid stod argument");
    EXPECT_EQ(MessageOf([] { ToDoubleInvariant("abc"); }), "invalid stod argument");
    EXPECT_EQ(MessageOf([] { ToDoubleInvariant("1e999"); }), "stod argument out of range");
    if (german) {
        // The conversion must not switch the global locale, not even as a side effect.
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");
    }
    // The locale belongs to the whole process, so later tests would be affected if it were not
    // restored.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(DbConvertTest, ToDoubleInvariantIsThreadSafe) {
    std::vector<std::thread> threads;
    // The threads share this counter by reference, so it is atomic and has to be declared outside
    // them.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // 0.125 is a power of two and exact in binary, so the comparison needs no tolerance.
            // Four threads make 8000 conversions in total.
            for (int i = 0; i < 2000; ++i)
                if (ToDoubleInvariant("0.125") != 0.125) ++wrong;
        });
    // Destroying a thread that was not joined would terminate the program, and the counter is
    // final only after the last join.
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(DbConvertTest, IntTextConversions) {
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(StringToInt("12abc"), 12);
    EXPECT_EQ(StringToInt("abc"), 0);
    EXPECT_EQ(StringToInt(" 7"), 7);
}

} // namespace
