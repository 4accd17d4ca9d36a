// The database builder: the aqua-builddb tool and the library call under it.
#include <aquadata/pagecipher.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// The length of 16 is given because the zero byte after the 3 belongs to the header of a plain
// SQLite file. Built from the pointer alone, the string would stop at 15 characters and could not
// equal a 16-byte prefix.
const std::string kMagic("SQLite format 3\0", 16);

std::string Tool() { return (testsupport::BinaryDir() / "bin" / "aqua-builddb").string(); }

/// Runs the tool with the given arguments; its output and error text.
std::string RunTool(const std::string& args, int* status) {
    // The arguments reach a shell as they stand, so callers put single quotes around paths and
    // keys with spaces. Error text is folded into standard output, which lets a test search one
    // string for both.
    return testsupport::RunCommand(Tool() + " " + args + " 2>&1", status);
}

/// count(*) of a table, opened with the pragmas the session layer sends;
/// -1 when the database refuses.
int CountRows(const fs::path& path, const std::string& table, const std::string& key = "",
              const std::string& cipher = "") {
    // The count stays -1 unless every step succeeds, which keeps a refusal apart from an empty
    // table, whose count is 0.
    sqlite3* db = nullptr;
    int count = -1;
    // Read-only without the create flag: a target that was not built fails to open instead of
    // appearing as a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        bool ok = true;
        if (!cipher.empty())
            ok = sqlite3_exec(db, ("pragma cipher = '" + cipher + "'").c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        if (ok && !key.empty())
            ok = sqlite3_exec(db, ("pragma key='" + key + "';").c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_stmt* stmt = nullptr;
        if (ok && sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            count = sqlite3_column_int(stmt, 0);
        }
        // Runs on every path: finalizing a null statement does nothing, and SQLite normally hands
        // out a handle to close even when the open failed.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
}

/// Files in the directory other than the ones named.
int StrayFiles(const fs::path& dir, std::initializer_list<std::string> known) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Names are compared whole, so a "-journal" file or a temporary file beside a known
        // database counts as a stray.
        if (std::find(known.begin(), known.end(), name) == known.end()) ++n;
    }
    return n;
}

// Gives each test its own directory with three scripts: a schema, two rows that fit it, and one
// that fails halfway.
class BuildDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(aquadata::RegisterPageCipher());
        m_schema = m_dir.File("schema.sql");
        m_rows = m_dir.File("rows.sql");
        m_broken = m_dir.File("broken.sql");
        ASSERT_TRUE(WriteFileBytes(m_schema, "CREATE TABLE projects(pid INTEGER PRIMARY KEY, prjtitle TEXT);\n"));
        // The first title is the text looked for in the raw file; the second has a doubled quote,
        // which the builder must pass through to SQLite unchanged.
        ASSERT_TRUE(WriteFileBytes(m_rows, "INSERT INTO projects VALUES (1, 'Plant north-clear-title');\n"
                                           "INSERT INTO projects VALUES (2, 'It''s the second');\n"));
        // The first insert works and the second names a missing table, so the build fails after it
        // has already written something.
        ASSERT_TRUE(
            WriteFileBytes(m_broken, "INSERT INTO projects VALUES (3, 'three');\nINSERT INTO nowhere VALUES (1);\n"));
    }
    // The schema comes first, since the rows go into the table it creates. Each path carries its
    // own quotes for the shell.
    std::string Scripts() const { return "'" + m_schema.string() + "' '" + m_rows.string() + "'"; }

    TempDir m_dir;
    fs::path m_schema, m_rows, m_broken;
};

TEST_F(BuildDbTest, ToolBuildsEncipheredAndPlainDatabases) {
    struct Case {
        const char* name;
        std::string options;
        std::string key;
        std::string cipher;
    };
    const Case cases[] = {
        {"project cipher", "--key 'p key' --cipher aes128cbc", "p key", "aes128cbc"},
        {"default cipher", "--key masterkey", "masterkey", ""},
        {"aes256 named", "--cipher aes256cbc --key k256", "k256", "aes256cbc"},
        {"plain", "", "", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = m_dir.File("built" + std::to_string(n++) + ".db");
        int status = -1;
        const std::string output = RunTool(c.options + " '" + target.string() + "' " + Scripts(), &status);
        ASSERT_EQ(status, 0) << output;
        const std::string bytes = ReadFileBytes(target);
        const bool enciphered = !c.key.empty();
        // Both checks work in two directions: an enciphered file must lack the header and the
        // title, a plain one must have them.
        EXPECT_EQ(bytes.substr(0, 16) != kMagic, enciphered);
        EXPECT_EQ(bytes.find("north-clear-title") == std::string::npos, enciphered);
        EXPECT_EQ(CountRows(target, "projects", c.key, c.cipher), 2);
        if (enciphered) {
            // Once without a key and once with a wrong one ("masterkey!" for "masterkey"); either
            // must be refused, or the count of 2 above would say nothing about the key.
            EXPECT_EQ(CountRows(target, "projects"), -1);
            EXPECT_EQ(CountRows(target, "projects", c.key + "!", c.cipher), -1);
        }
    }
    // Whatever the builder used while working must be gone. The four cases number their targets
    // built0 to built3.
    EXPECT_EQ(StrayFiles(m_dir.Path(),
                         {"schema.sql", "rows.sql", "broken.sql", "built0.db", "built1.db", "built2.db", "built3.db"}),
              0);
}

TEST_F(BuildDbTest, ToolReplacesATargetOnlyWithForce) {
    const fs::path target = m_dir.File("target.db");
    // The content is no database at all, so the refusal has to come from the file being there, not
    // from what it holds.
    ASSERT_TRUE(WriteFileBytes(target, "precious"));
    int status = -1;
    std::string output = RunTool("--key k '" + target.string() + "' " + Scripts(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("already exists"), std::string::npos) << output;
    EXPECT_EQ(ReadFileBytes(target), "precious");

    output = RunTool("--force --key k '" + target.string() + "' " + Scripts(), &status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(CountRows(target, "projects", "k"), 2);
}

// The replaced database's hot journal or WAL belongs to the old file: left
// beside the new one, the next open would play it back into the new file.
TEST_F(BuildDbTest, ReplacingATargetDropsItsLeftoverJournal) {
    for (const char* suffix : {"-journal", "-wal"}) {
        SCOPED_TRACE(suffix);
        // For "-journal" the target is "leftover-journal.db" and its companion
        // "leftover-journal.db-journal"; the two rounds never share a file.
        const fs::path target = m_dir.File(std::string("leftover") + suffix + ".db");
        const std::string leftover = target.string() + suffix;
        const bool wal = std::string(suffix) == "-wal";
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(target.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db,
                                   wal ? "PRAGMA journal_mode=WAL; CREATE TABLE projects(pid INTEGER PRIMARY KEY, x);"
                                       : "CREATE TABLE projects(pid INTEGER PRIMARY KEY, x);",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            // 2000 rows of 200 random bytes make about 400,000 bytes, far more than the five pages
            // the child may cache below.
            ASSERT_EQ(sqlite3_exec(db,
                                   "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM c WHERE n<2000) "
                                   "INSERT INTO projects SELECT n, randomblob(200) FROM c;",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            // Closed before the fork, because an SQLite connection must not be carried into a
            // child process.
            sqlite3_close(db);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Dies with the old file's journal or WAL on disk.
            sqlite3* db = nullptr;
            sqlite3_open(target.c_str(), &db);
            // In WAL mode the update commits, and with automatic checkpoints off its frames stay
            // in the WAL. Otherwise the transaction is left open, and the tiny cache forces
            // changed pages into the database file, so the journal is needed to undo them.
            const int rc = sqlite3_exec(db,
                                        wal ? "PRAGMA wal_autocheckpoint=0; UPDATE projects SET x = randomblob(300);"
                                            : "PRAGMA cache_size=5; BEGIN; UPDATE projects SET x = randomblob(300);",
                                        nullptr, nullptr, nullptr);
            // _exit runs no destructors and the connection is not closed; a close would roll back
            // or checkpoint and remove the companion file.
            _exit(rc == SQLITE_OK ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Without the leftover file the rest of the round would pass for the wrong reason.
        ASSERT_TRUE(fs::exists(leftover));

        aquadata::BuildDatabaseOptions options;
        options.target = target;
        options.scripts = {m_schema, m_rows};
        options.key = "new key";
        options.overwrite = true;
        ASSERT_NO_THROW(aquadata::BuildDatabase(options));
        EXPECT_FALSE(fs::exists(leftover));
        // Two rows under the new key show that neither the 2000 old rows nor the old companion
        // reached the new file.
        EXPECT_EQ(CountRows(target, "projects", "new key"), 2);
    }
}

TEST_F(BuildDbTest, FailedScriptLeavesNoFileAndTheOldTargetIntact) {
    const fs::path fresh = m_dir.File("fresh.db");
    int status = -1;
    std::string output =
        RunTool("--key 'sekrit-value' '" + fresh.string() + "' '" + m_schema.string() + "' '" + m_broken.string() + "'",
                &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("broken.sql"), std::string::npos) << output;
    EXPECT_NE(output.find("no such table: nowhere"), std::string::npos) << output;
    // The key was on the command line, yet the error text must not repeat it.
    EXPECT_EQ(output.find("sekrit-value"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(fresh));

    const fs::path existing = m_dir.File("existing.db");
    output = RunTool("--key k '" + existing.string() + "' " + Scripts(), &status);
    ASSERT_EQ(status, 0) << output;
    // A finished build is the baseline: a forced rebuild that fails must leave exactly these
    // bytes.
    const std::string before = ReadFileBytes(existing);
    output = RunTool(
        "--force --key k '" + existing.string() + "' '" + m_schema.string() + "' '" + m_broken.string() + "'", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadFileBytes(existing), before);
    // fresh.db is not among the known names, so this also counts anything left by the first failed
    // build.
    EXPECT_EQ(StrayFiles(m_dir.Path(), {"schema.sql", "rows.sql", "broken.sql", "existing.db"}), 0);
}

TEST_F(BuildDbTest, ToolRefusesBadArguments) {
    const fs::path target = m_dir.File("never.db");
    // The spaces on both sides let the quoted target be joined directly to options and scripts in
    // the table below.
    const std::string t = " '" + target.string() + "' ";
    struct Case {
        const char* name;
        std::string args;
        const char* message;
    };
    const Case cases[] = {
        {"no script", t, "no SQL script given"},
        {"no target", "--key k", "no target database given"},
        {"cipher without key", "--cipher aes128cbc" + t + "'" + m_schema.string() + "'",
         "a cipher was given without a key"},
        {"unknown cipher", "--key k --cipher des" + t + "'" + m_schema.string() + "'", "unsupported cipher: des"},
        {"empty key", "--key ''" + t + "'" + m_schema.string() + "'", "the key is empty"},
        {"missing script", t + "'" + m_dir.File("none.sql").string() + "'", "cannot read SQL script"},
        {"unknown option", "--colour" + t, "unknown option --colour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        const std::string output = RunTool(c.args, &status);
        EXPECT_NE(status, 0);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        // Each refusal must come without leaving a target behind, including the case where only
        // the script is missing.
        EXPECT_FALSE(fs::exists(target));
    }
}

TEST_F(BuildDbTest, KeyFromAFileAndAKeyWithAQuote) {
    const fs::path keyFile = m_dir.File("key.txt");
    // The file ends in a newline, but the database opens below with the key without it: the line
    // end is not part of the key.
    ASSERT_TRUE(WriteFileBytes(keyFile, "it's mine\n"));
    const fs::path target = m_dir.File("keyfile.db");
    int status = -1;
    const std::string output = RunTool(
        "--cipher aes128cbc --key-file '" + keyFile.string() + "' '" + target.string() + "' " + Scripts(), &status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(CountRows(target, "projects", "it''s mine", "aes128cbc"), 2);
}

TEST_F(BuildDbTest, LibraryCallReportsErrorsWithoutTheKey) {
    aquadata::BuildDatabaseOptions options;
    options.target = m_dir.File("lib.db");
    options.scripts = {m_schema, m_broken};
    options.key = "library-secret";
    // The catch takes only std::runtime_error; another exception type would fail the test as well.
    try {
        aquadata::BuildDatabase(options);
        FAIL() << "a broken script must fail";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("no such table: nowhere"), std::string::npos) << what;
        EXPECT_EQ(what.find("library-secret"), std::string::npos) << what;
    }
    EXPECT_FALSE(fs::exists(options.target));

    // The same options are used again without overwrite, which works only because the failed build
    // left no target.
    options.scripts = {m_schema, m_rows};
    ASSERT_NO_THROW(aquadata::BuildDatabase(options));
    EXPECT_EQ(CountRows(options.target, "projects", "library-secret"), 2);
    EXPECT_THROW(aquadata::BuildDatabase(options), std::runtime_error); // exists now
    options.overwrite = true;
    EXPECT_NO_THROW(aquadata::BuildDatabase(options));
}

} // namespace
