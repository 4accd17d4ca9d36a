// The page-cipher layer on real files: what reaches the disk, what opens and
// what refuses, through the same pragmas the session layer sends.
#include <aquadata/masterdatabase.h>
#include <aquadata/pagecipher.h>
#include <aquadata/projectdatabase.h>

#include "pagecipher/version_guard.h"

#include <testsupport/paths.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

// Sixteen bytes with the closing zero: the header a plain database starts with and an enciphered
// one must not show.
const std::string kMagic("SQLite format 3\0", 16);
// Tests store this text in their tables and then search the raw files for it. It is plain ASCII,
// so it would appear byte for byte in any page written without the cipher.
const std::string kMarker = "MARKER-7f3a-clear-text-must-not-reach-disk";

/// One connection through the plain SQLite API.
class Db {
public:
    // An open that fails does not throw; its code is kept for OpenRc(). By default a missing file
    // is created, which is how the tests make new databases.
    explicit Db(const fs::path& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        m_rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
    }
    ~Db() { Close(); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    int OpenRc() const { return m_rc; }
    sqlite3* Handle() const { return m_db; }
    // Clears the handle, so a test may close early to look at the files and the destructor then
    // does nothing.
    void Close() {
        if (m_db) sqlite3_close(m_db);
        m_db = nullptr;
    }

    /// SQLITE_OK or the error; the message in LastError().
    int Exec(const std::string& sql) {
        // SQLite allocates this message and the caller frees it, so the text is copied first. When
        // a call fails without one, the connection's own message is used. With several statements
        // in one string, execution stops at the first that fails.
        char* error = nullptr;
        const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error);
        m_error = error ? error : (rc == SQLITE_OK ? "" : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        return rc;
    }
    const std::string& LastError() const { return m_error; }

    /// First column of the first row as text ("" with no row); rc in *rc.
    std::string Text(const std::string& sql, int* rc = nullptr) {
        std::string result;
        sqlite3_stmt* stmt = nullptr;
        // Only the first statement of the text is compiled, since the pointer to the rest is not
        // asked for. Scripts of several statements go through Exec.
        int code = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(stmt);
            if (code == SQLITE_ROW) {
                // A NULL column gives a null pointer and leaves the result empty, just as a
                // missing row does; callers that care tell an error apart through rc.
                const auto* text = sqlite3_column_text(stmt, 0);
                if (text) result = reinterpret_cast<const char*>(text);
                // A row and the end of the rows are both turned into SQLITE_OK, so callers compare
                // with one success value.
                code = SQLITE_OK;
            } else if (code == SQLITE_DONE) {
                code = SQLITE_OK;
            }
        }
        // Read before the statement is finalized, because a later call on the connection can
        // replace the message.
        m_error = code == SQLITE_OK ? "" : sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
        if (rc) *rc = code;
        return result;
    }

    // The pragma texts exactly as the session layer sends them.
    int ProjectDecrypt(const std::string& key) {
        // The cipher must be chosen before the key is set. The key is pasted in as it is, so a key
        // with quotes has to go through Quoted() first.
        const int rc = Exec("pragma cipher = 'aes128cbc'");
        return rc != SQLITE_OK ? rc : Exec("pragma key='" + key + "';");
    }
    // No cipher is named, so the default one applies. On a database made with aes128cbc the right
    // key therefore counts as a wrong one.
    int MasterDecrypt(const std::string& key) { return Exec("pragma key='" + key + "';"); }
    int Decrypt(const std::string& key, const std::string& cipher) {
        const int rc = Exec("pragma cipher = '" + cipher + "'");
        return rc != SQLITE_OK ? rc : Exec("pragma key='" + key + "';");
    }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_ERROR;
    std::string m_error;
};

// Doubles each single quote for use inside an SQL literal: it's becomes it''s, and a key of two
// quotes becomes four.
std::string Quoted(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out;
}

/// A table t(id, name) of `rows` rows; row 1 holds the marker.
void MakeTable(Db& db, int rows) {
    // The recursion starts at 2 whatever the limit, so `rows` must be at least 2. Row 500 reads
    // "row 000500 of the table", a text the tests can predict and search for. A failed ASSERT here
    // leaves only this helper, not the calling test.
    ASSERT_EQ(db.Exec("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT);"
                      "INSERT INTO t(name) VALUES ('" +
                      kMarker +
                      "');"
                      "WITH RECURSIVE c(x) AS (SELECT 2 UNION ALL SELECT x+1 FROM c WHERE x<" +
                      std::to_string(rows) +
                      ") "
                      "INSERT INTO t(id, name) SELECT x, printf('row %06d of the table', x) FROM c;"),
              SQLITE_OK)
        << db.LastError();
}

// The key is set while the file is still empty, so the very first page is written under the
// cipher. The connection is closed on return, which leaves callers free to read the bytes or to
// fork.
void MakeEncrypted(const fs::path& path, const std::string& key, const std::string& cipher, int rows = 2000) {
    Db db(path);
    ASSERT_EQ(db.Decrypt(Quoted(key), cipher), SQLITE_OK) << db.LastError();
    MakeTable(db, rows);
}

bool Contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

class PageCipherTest : public ::testing::Test {
protected:
    // Registration acts on the whole process and may be repeated, so doing it before every test is
    // harmless.
    void SetUp() override { ASSERT_TRUE(aquadata::RegisterPageCipher()); }
    TempDir m_dir;
};

TEST_F(PageCipherTest, RegisteredAsTheDefaultVfsOverTheStockOne) {
    // Asked for no name, SQLite returns its default VFS. Being the default is what lets a plain
    // sqlite3_open reach the cipher without naming it.
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    ASSERT_NE(vfs, nullptr);
    EXPECT_STREQ(vfs->zName, aquadata::PageCipherVfsName());
    EXPECT_TRUE(aquadata::RegisterPageCipher()); // idempotent
    // The second registration must leave the same object in place, not stack another layer on the
    // first.
    EXPECT_EQ(sqlite3_vfs_find(nullptr), vfs);
    EXPECT_STREQ(aquadata::DefaultPageCipher(), "aes256cbc");
    EXPECT_EQ(aquadata::PageCipherNames(), (std::vector<std::string>{"aes128cbc", "aes256cbc"}));
}

// The cipher finds journal page images and WAL frames by the shape of
// SQLite's writes, so it runs only under the SQLite versions its tests ran
// on: these tests run on the version the system is built with.
TEST_F(PageCipherTest, RunsUnderATestedSqliteVersion) {
    EXPECT_EQ(aquadata::pagecipher::SqliteVersionRefusal(), "") << sqlite3_libversion();
}

// Under any other version (faked here) an enciphered open fails with an error
// naming the version, reads and writes nothing, not even a new database in
// clear; plain databases still open.
TEST_F(PageCipherTest, UntestedSqliteVersionRefusesEncipheredOpens) {
    const fs::path enciphered = m_dir.File("enciphered.db");
    const fs::path plain = m_dir.File("plain.db");
    MakeEncrypted(enciphered, "version key", "aes128cbc", 100);
    {
        Db db(plain);
        MakeTable(db, 100);
    }
    // Both files are made under the real version, before any pretence; these bytes are what each
    // refused open must leave.
    const std::string encipheredBefore = ReadFileBytes(enciphered);
    // The pretended version applies to the whole process. The destructor lifts it even when an
    // ASSERT leaves the test early, so that later tests are not refused as well.
    struct Restore {
        ~Restore() { aquadata::pagecipher::JudgeSqliteVersionAs(0); }
    } restore;

    struct Case {
        int version;
        const char* message;
    };
    // SQLite packs its version as major * 1000000 + minor * 1000 + patch: 3046001 is 3.46.1 and
    // 3039004 is 3.39.4. One lies above the tested 3.40.1 and one below, so being newer does not
    // help.
    const Case cases[] = {
        {3046001, "Enciphered databases are not opened under SQLite 3.46.1: the page cipher was tested with "
                  "SQLite 3.40.1 only."},
        {3039004, "Enciphered databases are not opened under SQLite 3.39.4: the page cipher was tested with "
                  "SQLite 3.40.1 only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        aquadata::pagecipher::JudgeSqliteVersionAs(c.version);
        {
            Db db(enciphered);
            EXPECT_EQ(db.ProjectDecrypt("version key"), SQLITE_ERROR);
            EXPECT_EQ(db.LastError(), c.message);
            int rc = SQLITE_OK;
            db.Text("SELECT count(*) FROM t", &rc);
            // The key was refused, so the pages are read as they lie on disk and the header is not
            // recognised.
            EXPECT_EQ(rc, SQLITE_NOTADB);
            EXPECT_NE(db.Exec("INSERT INTO t(name) VALUES ('x')"), SQLITE_OK);
        }
        EXPECT_EQ(ReadFileBytes(enciphered), encipheredBefore);
        {
            const fs::path fresh = m_dir.File("fresh" + std::to_string(c.version) + ".db");
            Db db(fresh);
            EXPECT_EQ(db.MasterDecrypt("version key"), SQLITE_ERROR);
            // The refused key must also block writing. If the connection simply carried on as a
            // plain one, this would create a database with the marker readable in it.
            EXPECT_NE(db.Exec("CREATE TABLE t(x); INSERT INTO t VALUES ('" + kMarker + "')"), SQLITE_OK);
            db.Close();
            EXPECT_EQ(ReadFileBytes(fresh), "");
        }
        {
            Db db(plain);
            EXPECT_EQ(db.Text("SELECT count(*) FROM t"), "100");
        }
        // The database classes and the builder pass the refusal on.
        ProjectDatabase::OpenDB(enciphered.string(), DBType::SQLite);
        // These calls are static and share one open database, so the sequence is OpenDB, Decrypt,
        // Close.
        try {
            ProjectDatabase::Decrypt("version key");
            // ADD_FAILURE does not return, unlike FAIL, so the Close below still runs and the
            // shared database is not left open for the next round.
            ADD_FAILURE() << "the key was applied";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        ProjectDatabase::Close();
        aquadata::BuildDatabaseOptions options;
        options.target = m_dir.File("built" + std::to_string(c.version) + ".db");
        options.key = "version key";
        try {
            aquadata::BuildDatabase(options);
            ADD_FAILURE() << "built an enciphered database";
        } catch (const std::runtime_error& e) {
            // The builder puts its own step in front and passes the rest of the message on word
            // for word.
            EXPECT_EQ(std::string(e.what()), std::string("cannot set the key: ") + c.message);
        }
        EXPECT_FALSE(fs::exists(options.target));
    }

    // With the real version back, the same file opens with its key and has all 100 rows: the
    // refusals did no lasting harm.
    aquadata::pagecipher::JudgeSqliteVersionAs(0);
    Db db(enciphered);
    ASSERT_EQ(db.ProjectDecrypt("version key"), SQLITE_OK);
    EXPECT_EQ(db.Text("SELECT count(*) FROM t"), "100");
}

TEST_F(PageCipherTest, BothCiphersWriteNoClearTextAndReopenWithTheirKey) {
    for (const std::string cipher : {"aes128cbc", "aes256cbc"}) {
        SCOPED_TRACE(cipher);
        const fs::path path = m_dir.File(cipher + ".db");
        MakeEncrypted(path, "s3cret", cipher);

        const std::string bytes = ReadFileBytes(path);
        // At least one whole page must be there, otherwise the searches below would pass on an
        // empty file.
        ASSERT_GE(bytes.size(), 4096u);
        EXPECT_NE(bytes.substr(0, 16), kMagic);
        EXPECT_FALSE(Contains(bytes, kMarker));
        // Looks for an ordinary row and for the schema text too, so that page 1 and pages further
        // on are both covered.
        EXPECT_FALSE(Contains(bytes, "row 000500 of the table"));
        EXPECT_FALSE(Contains(bytes, "CREATE TABLE"));

        int status = 0;
        // The sqlite3 shell is a separate program without the cipher layer and shows what other
        // SQLite tools see: no database.
        const std::string shell =
            testsupport::RunCommand("sqlite3 '" + path.string() + "' 'SELECT count(*) FROM t;' 2>&1", &status);
        EXPECT_NE(status, 0);
        EXPECT_TRUE(Contains(shell, "file is not a database")) << shell;

        Db db(path);
        ASSERT_EQ(db.Decrypt("s3cret", cipher), SQLITE_OK) << db.LastError();
        EXPECT_EQ(db.Text("PRAGMA cipher"), cipher);
        EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(db.Text("SELECT count(*) FROM t"), "2000");
        EXPECT_EQ(db.Text("SELECT name FROM t WHERE id = 1"), kMarker);
    }
}

TEST_F(PageCipherTest, SessionLayerPragmasOpenProjectAndCatalogue) {
    const fs::path project = m_dir.File("project.db");
    const fs::path catalogue = m_dir.File("catalogue.db");
    MakeEncrypted(project, "project-key", "aes128cbc");
    {
        // The catalogue is made with a key only, as it is opened.
        Db db(catalogue);
        ASSERT_EQ(db.MasterDecrypt("master-key"), SQLITE_OK);
        EXPECT_EQ(db.Text("PRAGMA cipher"), aquadata::DefaultPageCipher());
        MakeTable(db, 100);
    }
    {
        Db db(project);
        ASSERT_EQ(db.ProjectDecrypt("project-key"), SQLITE_OK) << db.LastError();
        EXPECT_EQ(db.Text("SELECT count(*) FROM t"), "2000");
    }
    {
        // Reading an enciphered catalogue must not need write access.
        Db db(catalogue, SQLITE_OPEN_READONLY);
        ASSERT_EQ(db.MasterDecrypt("master-key"), SQLITE_OK) << db.LastError();
        EXPECT_EQ(db.Text("SELECT count(*) FROM t"), "100");
    }
    {
        // The right key under the other cipher is a wrong key.
        Db db(project);
        ASSERT_EQ(db.MasterDecrypt("project-key"), SQLITE_OK);
        int rc = SQLITE_OK;
        db.Text("SELECT count(*) FROM t", &rc);
        EXPECT_EQ(rc, SQLITE_NOTADB);
    }
}

TEST_F(PageCipherTest, WrongOrMissingKeyFailsAndLeavesTheFileByteIdentical) {
    const fs::path path = m_dir.File("wrong.db");
    MakeEncrypted(path, "right key", "aes128cbc");
    const std::string before = ReadFileBytes(path);

    struct Case {
        const char* name;
        const char* key; // nullptr: no key at all
    };
    // The prefix "right" of "right key" guards against comparing or using only part of a key.
    const Case cases[] = {{"wrong key", "wrong key"}, {"no key", nullptr}, {"prefix of the key", "right"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db db(path);
        if (c.key) {
            ASSERT_EQ(db.ProjectDecrypt(c.key), SQLITE_OK);
        }
        int rc = SQLITE_OK;
        db.Text("SELECT count(*) FROM t", &rc);
        EXPECT_EQ(rc, SQLITE_NOTADB);
        EXPECT_EQ(db.LastError(), "file is not a database");
        // Each of these would change the file: an insert, the switch to WAL, which rewrites the
        // header, and a VACUUM, which rewrites everything. All must fail before a byte is written.
        EXPECT_NE(db.Exec("INSERT INTO t(name) VALUES ('x')"), SQLITE_OK);
        EXPECT_NE(db.Exec("PRAGMA journal_mode=WAL"), SQLITE_OK);
        EXPECT_NE(db.Exec("VACUUM"), SQLITE_OK);
        if (c.key) {
            // The message left at this point is that of the VACUUM, the last statement run.
            EXPECT_FALSE(Contains(db.LastError(), c.key));
        }
        db.Close();
        EXPECT_EQ(ReadFileBytes(path), before);
        // A journal or WAL left beside the database could be picked up by a later open with the
        // right key.
        EXPECT_FALSE(fs::exists(path.string() + "-journal"));
        EXPECT_FALSE(fs::exists(path.string() + "-wal"));
    }

    // The same connection may try again with the right key.
    Db db(path);
    // The failed key may be replaced because no page has been read successfully under it. Once a
    // database is in use, a different key is refused, as CipherAndKeyPragmas shows.
    ASSERT_EQ(db.ProjectDecrypt("nope"), SQLITE_OK);
    int rc = SQLITE_OK;
    db.Text("SELECT count(*) FROM t", &rc);
    EXPECT_EQ(rc, SQLITE_NOTADB);
    ASSERT_EQ(db.ProjectDecrypt("right key"), SQLITE_OK) << db.LastError();
    EXPECT_EQ(db.Text("SELECT count(*) FROM t", &rc), "2000");
    EXPECT_EQ(rc, SQLITE_OK);
}

TEST_F(PageCipherTest, PlainDatabaseWorksWithoutKeyAndRefusesOne) {
    const fs::path path = m_dir.File("plain.db");
    {
        Db db(path);
        MakeTable(db, 300);
    }
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.substr(0, 16), kMagic);
    EXPECT_TRUE(Contains(bytes, kMarker));
    int status = 0;
    // The external shell reads the file, so without a key the layer writes an ordinary SQLite
    // database.
    EXPECT_EQ(testsupport::RunCommand("sqlite3 '" + path.string() + "' 'SELECT count(*) FROM t;'", &status), "300\n");
    EXPECT_EQ(status, 0);
    {
        Db db(path);
        EXPECT_EQ(db.Text("SELECT count(*) FROM t"), "300");
        ASSERT_EQ(db.Exec("UPDATE t SET name = 'changed' WHERE id = 2"), SQLITE_OK);
        // Once read as plain, a key would turn the open database into noise.
        EXPECT_EQ(db.MasterDecrypt("late"), SQLITE_ERROR);
        // The refused key must not appear in the error text; the connection then goes on as a
        // plain one.
        EXPECT_FALSE(Contains(db.LastError(), "late"));
        EXPECT_EQ(db.Text("SELECT name FROM t WHERE id = 2"), "changed");
    }
    // Taken again after the update, because this is the state the keyed open below must leave
    // alone.
    const std::string changed = ReadFileBytes(path);
    {
        Db db(path);
        // Before the first read the key is accepted even on a plain file. The query then deciphers
        // plain pages into noise and reports that this is no database.
        ASSERT_EQ(db.ProjectDecrypt("a key"), SQLITE_OK);
        int rc = SQLITE_OK;
        db.Text("SELECT count(*) FROM t", &rc);
        EXPECT_EQ(rc, SQLITE_NOTADB);
    }
    EXPECT_EQ(ReadFileBytes(path), changed);
}

TEST_F(PageCipherTest, CipherAndKeyPragmas) {
    Db db(m_dir.File("pragmas.db"));
    EXPECT_EQ(db.Text("PRAGMA cipher"), "aes256cbc");
    // Cipher names are matched without regard to case and reported in lower case.
    EXPECT_EQ(db.Exec("PRAGMA cipher = 'AES128CBC'"), SQLITE_OK);
    EXPECT_EQ(db.Text("PRAGMA cipher"), "aes128cbc");

    int rc = SQLITE_OK;
    // An unknown name is an error and leaves the earlier choice standing, instead of falling back
    // to the default.
    db.Text("PRAGMA cipher = 'rot13'", &rc);
    EXPECT_EQ(rc, SQLITE_ERROR);
    EXPECT_EQ(db.LastError(), "unsupported cipher");
    EXPECT_EQ(db.Text("PRAGMA cipher"), "aes128cbc");

    // An empty key is refused, so it cannot be mistaken for a request to work without
    // encipherment.
    EXPECT_EQ(db.Exec("PRAGMA key = ''"), SQLITE_ERROR);
    EXPECT_EQ(db.Exec("PRAGMA key = 'first'"), SQLITE_OK);
    EXPECT_EQ(db.Text("PRAGMA key"), ""); // never answers with the key
    // Writing the table puts the key in use. From here on changing key or cipher would make the
    // existing pages unreadable.
    MakeTable(db, 10);
    // In use: the same key again is harmless, another key or cipher is refused
    // without either key in the message.
    EXPECT_EQ(db.Exec("PRAGMA key = 'first'"), SQLITE_OK);
    EXPECT_EQ(db.Exec("PRAGMA key = 'second'"), SQLITE_ERROR);
    EXPECT_FALSE(Contains(db.LastError(), "first"));
    EXPECT_FALSE(Contains(db.LastError(), "second"));
    EXPECT_EQ(db.Exec("PRAGMA cipher = 'aes256cbc'"), SQLITE_ERROR);
    // The refused changes left the connection working under the first key.
    EXPECT_EQ(db.Text("SELECT count(*) FROM t"), "10");
    // Other pragmas still reach SQLite.
    EXPECT_EQ(db.Text("PRAGMA page_size"), "4096");
}

TEST_F(PageCipherTest, KeysWithQuotesAndOtherBytes) {
    // Covers keys that could end the SQL literal early, UTF-8 bytes, a backslash and a double
    // quote. The 300-character key is longer than any AES key, which has at most 32 bytes.
    const std::string keys[] = {"it's", "''", "'; DROP TABLE t; --", "schlüssel ✓", std::string(300, 'k'), "a\"b\\c"};
    int n = 0;
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        const fs::path path = m_dir.File("quote" + std::to_string(n++) + ".db");
        MakeEncrypted(path, key, "aes128cbc", 50);
        Db db(path);
        // MakeEncrypted quotes the key itself, so here the raw key must be quoted exactly once as
        // well.
        ASSERT_EQ(db.ProjectDecrypt(Quoted(key)), SQLITE_OK) << db.LastError();
        EXPECT_EQ(db.Text("SELECT count(*) FROM t"), "50");
        Db other(path);
        // One more character must make another key. For the long one that means 301 letters k
        // against 300, so the tail of a key may not be ignored.
        ASSERT_EQ(other.ProjectDecrypt(Quoted(key + "x")), SQLITE_OK);
        int rc = SQLITE_OK;
        other.Text("SELECT count(*) FROM t", &rc);
        EXPECT_EQ(rc, SQLITE_NOTADB);
    }
}

TEST_F(PageCipherTest, LargeBlobRoundTrip) {
    const fs::path path = m_dir.File("blob.db");
    // 2 MiB fill 512 pages of 4096 bytes, so the value runs through a long chain of overflow
    // pages.
    std::string blob(2 * 1024 * 1024, '\0');
    // The fixed seed gives the same blob on each run, so a failure can be repeated.
    std::mt19937 random(42);
    for (auto& c : blob) c = static_cast<char>(random());
    // A recognisable stretch inside, to look for on disk.
    blob.replace(1000000, kMarker.size(), kMarker);
    {
        Db db(path);
        ASSERT_EQ(db.ProjectDecrypt("blob key"), SQLITE_OK);
        ASSERT_EQ(db.Exec("CREATE TABLE project_data(pid INTEGER PRIMARY KEY, prjdata BLOB)"), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.Handle(), "INSERT INTO project_data VALUES (7, ?)", -1, &stmt, nullptr),
                  SQLITE_OK);
        // SQLITE_STATIC makes SQLite use the buffer without copying it, which holds because the
        // blob outlives the statement.
        sqlite3_bind_blob(stmt, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
    }
    EXPECT_FALSE(Contains(ReadFileBytes(path), kMarker));
    Db db(path);
    ASSERT_EQ(db.ProjectDecrypt("blob key"), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.Handle(), "SELECT prjdata FROM project_data WHERE pid = 7", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The bytes are copied out before the statement is finalized, since the column pointer is no
    // longer valid after that.
    const std::string back(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    sqlite3_finalize(stmt);
    // Compared inside EXPECT_TRUE so that a failure does not print two blobs of 2 MiB.
    EXPECT_TRUE(back == blob);
    EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
}

TEST_F(PageCipherTest, JournalHoldsNoClearTextAndRollbackRestores) {
    const fs::path path = m_dir.File("journal.db");
    MakeEncrypted(path, "jk", "aes256cbc", 5000);
    Db db(path);
    ASSERT_EQ(db.MasterDecrypt("jk"), SQLITE_OK);
    // A small cache makes the changed pages spill into the database file
    // before the commit, so both files are seen mid-transaction.
    ASSERT_EQ(db.Exec("PRAGMA cache_size = 5"), SQLITE_OK);
    // The transaction stays open on purpose. It touches each of the 5000 rows, so nearly the whole
    // old table must go into the journal.
    ASSERT_EQ(db.Exec("BEGIN; UPDATE t SET name = 'overwritten ' || id; DELETE FROM t WHERE id > 4000;"), SQLITE_OK)
        << db.LastError();
    const fs::path journal = path.string() + "-journal";
    ASSERT_TRUE(fs::exists(journal));
    const std::string journalBytes = ReadFileBytes(journal);
    // More than 20 pages, or 81,920 bytes, proves that the journal holds real page images; in an
    // almost empty journal the searches below would find nothing anyway.
    EXPECT_GT(journalBytes.size(), 20u * 4096u);
    EXPECT_FALSE(Contains(journalBytes, kMarker));
    EXPECT_FALSE(Contains(journalBytes, "row 003000 of the table"));
    // Read before the rollback, when the file contains new pages that were spilled early. They
    // must be enciphered just like committed ones.
    const std::string midway = ReadFileBytes(path);
    EXPECT_FALSE(Contains(midway, "overwritten"));
    EXPECT_NE(midway.substr(0, 16), kMagic);

    ASSERT_EQ(db.Exec("ROLLBACK"), SQLITE_OK);
    EXPECT_EQ(db.Text("SELECT count(*) FROM t"), "5000");
    EXPECT_EQ(db.Text("SELECT name FROM t WHERE id = 1"), kMarker);
    db.Close();
    // A new connection has no cached pages, so this proves that the rollback restored the file and
    // not only the first connection's view.
    Db again(path);
    ASSERT_EQ(again.MasterDecrypt("jk"), SQLITE_OK);
    EXPECT_EQ(again.Text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(again.Text("SELECT name FROM t WHERE id = 3000"), "row 003000 of the table");
}

// A writer dies mid-transaction and leaves a hot journal. A wrong key must
// not roll it back with noise (nor delete it); the right key then does.
TEST_F(PageCipherTest, HotJournalIsRolledBackOnlyWithTheRightKey) {
    const fs::path path = m_dir.File("hot.db");
    MakeEncrypted(path, "hot key", "aes128cbc", 5000);
    // No connection is open in the parent at this point, so the child inherits none and opens its
    // own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Db db(path);
        db.ProjectDecrypt("hot key");
        db.Exec("PRAGMA cache_size = 5");
        // More changed pages than the cache holds, so the database file is already partly
        // overwritten when the child dies and only the journal can repair it.
        const int rc = db.Exec("BEGIN; UPDATE t SET name = 'half done ' || id;");
        _exit(rc == SQLITE_OK ? 0 : 1); // no commit, no close
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const fs::path journal = path.string() + "-journal";
    ASSERT_TRUE(fs::exists(journal));
    // Both files are kept for comparison: the open with the wrong key may change neither.
    const std::string dbBefore = ReadFileBytes(path);
    const std::string journalBefore = ReadFileBytes(journal);

    {
        Db db(path);
        ASSERT_EQ(db.ProjectDecrypt("cold key"), SQLITE_OK);
        int rc = SQLITE_OK;
        db.Text("SELECT count(*) FROM t", &rc);
        EXPECT_EQ(rc, SQLITE_NOTADB);
    }
    EXPECT_EQ(ReadFileBytes(path), dbBefore);
    EXPECT_EQ(ReadFileBytes(journal), journalBefore);

    Db db(path);
    ASSERT_EQ(db.ProjectDecrypt("hot key"), SQLITE_OK);
    // The first read under the right key finds the hot journal and plays it back, after which no
    // half-done row remains.
    EXPECT_EQ(db.Text("SELECT count(*) FROM t WHERE name LIKE 'half done%'"), "0");
    EXPECT_EQ(db.Text("SELECT name FROM t WHERE id = 1"), kMarker);
    EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
    // In the default journal mode SQLite deletes the journal once the rollback is complete.
    EXPECT_FALSE(fs::exists(journal));
}

// An open without any key (a plain open of the wrong file, a tool) must not
// touch an enciphered database's hot journal or committed WAL frames: it can
// neither check their sums nor write their pages back, and playing them back
// or dropping them loses committed data.
TEST_F(PageCipherTest, CompanionFilesSurviveAnOpenWithoutKey) {
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "wal" : "rollback journal");
        const fs::path path = m_dir.File(wal ? "keyless-wal.db" : "keyless-journal.db");
        MakeEncrypted(path, "kept key", "aes128cbc", 3000);
        // WAL mode is recorded in the database file, so the child below need not ask for it.
        // Closing this last connection removes its WAL, and the one found later is the child's.
        if (wal) {
            Db db(path);
            ASSERT_EQ(db.ProjectDecrypt("kept key"), SQLITE_OK);
            ASSERT_EQ(db.Text("PRAGMA journal_mode=WAL"), "wal");
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Db db(path);
            db.ProjectDecrypt("kept key");
            int rc = SQLITE_OK;
            if (wal) {
                // Committed into the WAL, never checkpointed.
                rc = db.Exec("PRAGMA wal_autocheckpoint = 0; UPDATE t SET name = 'committed ' || id;");
            } else {
                rc = db.Exec("PRAGMA cache_size = 5; BEGIN; UPDATE t SET name = 'half done ' || id;");
            }
            _exit(rc == SQLITE_OK ? 0 : 1); // no commit of the journal, no close
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const fs::path companion = path.string() + (wal ? "-wal" : "-journal");
        ASSERT_TRUE(fs::exists(companion));
        const std::string dbBefore = ReadFileBytes(path);
        const std::string companionBefore = ReadFileBytes(companion);
        {
            Db db(path);
            int rc = SQLITE_OK;
            db.Text("SELECT count(*) FROM t", &rc);
            // Any error will do here; what matters is that the keyless query fails and, as checked
            // next, leaves both files as they were.
            EXPECT_NE(rc, SQLITE_OK);
        }
        EXPECT_EQ(ReadFileBytes(path), dbBefore);
        // ASSERT, because without the companion file there is nothing left to recover in the
        // second half.
        ASSERT_TRUE(fs::exists(companion));
        EXPECT_EQ(ReadFileBytes(companion), companionBefore);

        Db db(path);
        ASSERT_EQ(db.ProjectDecrypt("kept key"), SQLITE_OK);
        EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
        // The two modes end differently: the WAL update was committed and must be there, the
        // journalled one was not and must be undone.
        EXPECT_EQ(db.Text("SELECT name FROM t WHERE id = 2"), wal ? "committed 2" : "row 000002 of the table");
    }
}

// Without power-safe overwrite a WAL commit is padded to a sector boundary,
// and SQLite writes the frame that crosses the boundary in two pieces with a
// sync between them. Commits must succeed and survive a writer that dies
// before any checkpoint.
TEST_F(PageCipherTest, WalPaddedToSectorsCommitsAndRecovers) {
    const fs::path path = m_dir.File("padded.db");
    MakeEncrypted(path, "pad key", "aes128cbc", 100);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only with SQLITE_OPEN_URI does SQLite read the path as a URI, and psow=0 is what turns
        // off the assumption of power-safe overwrites.
        Db db("file:" + path.string() + "?psow=0", SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI);
        int rc = db.ProjectDecrypt("pad key");
        if (rc == SQLITE_OK) {
            // The padding comes with synchronous=FULL, where each commit syncs the WAL. With
            // automatic checkpoints off, all commits stay in that file.
            rc = db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=0;");
        }
        // The random part grows from 100 to 4300 bytes, which as hex is 200 to 8600 characters.
        // The commits thus write different numbers of frames, and their ends fall at different
        // places relative to a sector.
        for (int i = 0; i < 7 && rc == SQLITE_OK; ++i) {
            rc = db.Exec("INSERT INTO t(name) VALUES ('padded " + kMarker + "' || hex(randomblob(" +
                         std::to_string(100 + 700 * i) + ")))");
        }
        _exit(rc == SQLITE_OK ? 0 : 1); // no checkpoint, no close
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const fs::path wal = path.string() + "-wal";
    ASSERT_TRUE(fs::exists(wal));
    EXPECT_FALSE(Contains(ReadFileBytes(wal), kMarker));
    Db db(path);
    ASSERT_EQ(db.ProjectDecrypt("pad key"), SQLITE_OK);
    EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
    // Opened without the URI option, the database must recover all seven commits from the WAL the
    // child left.
    EXPECT_EQ(db.Text("SELECT count(*) FROM t WHERE name LIKE 'padded %'"), "7");
}

TEST_F(PageCipherTest, WalFramesHoldNoClearText) {
    const fs::path path = m_dir.File("wal.db");
    MakeEncrypted(path, "wal key", "aes128cbc", 100);
    const fs::path wal = path.string() + "-wal";
    Db writer(path);
    ASSERT_EQ(writer.ProjectDecrypt("wal key"), SQLITE_OK);
    ASSERT_EQ(writer.Text("PRAGMA journal_mode=WAL"), "wal");
    // The frames must stay in the WAL for the checks below, so automatic checkpoints are off.
    ASSERT_EQ(writer.Exec("PRAGMA wal_autocheckpoint = 0"), SQLITE_OK);
    // Copies the 100 rows into 100 new ones, ids 101 to 200, each with the marker, which makes 200
    // in all.
    ASSERT_EQ(writer.Exec("INSERT INTO t(name) SELECT 'wal " + kMarker + "' || id FROM t"), SQLITE_OK)
        << writer.LastError();
    ASSERT_TRUE(fs::exists(wal));
    const std::string walBytes = ReadFileBytes(wal);
    EXPECT_GT(walBytes.size(), 4096u);
    EXPECT_FALSE(Contains(walBytes, kMarker));

    {
        // Another connection reads the frames; a wrong key reads nothing and
        // leaves the WAL alone.
        Db reader(path);
        ASSERT_EQ(reader.ProjectDecrypt("wal key"), SQLITE_OK);
        EXPECT_EQ(reader.Text("SELECT count(*) FROM t"), "200");
        Db wrong(path);
        ASSERT_EQ(wrong.ProjectDecrypt("not the wal key"), SQLITE_OK);
        int rc = SQLITE_OK;
        wrong.Text("SELECT count(*) FROM t", &rc);
        EXPECT_EQ(rc, SQLITE_NOTADB);
        // A checkpoint by the wrong key would copy frames into the database and cut the WAL to
        // nothing. It must fail, and the comparison after this block shows that the WAL did not
        // change.
        EXPECT_NE(wrong.Exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
    }
    EXPECT_EQ(ReadFileBytes(wal), walBytes);

    // A restarted WAL writes its frames over the same places again.
    ASSERT_EQ(writer.Exec("PRAGMA wal_checkpoint(RESTART)"), SQLITE_OK);
    // Changes the even ids, 100 of the 200 rows. After the restart the new frames replace older
    // ones in place, and the reader must decipher the new contents, not the old.
    ASSERT_EQ(writer.Exec("UPDATE t SET name = 'second ' || name WHERE id % 2 = 0"), SQLITE_OK);
    {
        Db reader(path);
        ASSERT_EQ(reader.ProjectDecrypt("wal key"), SQLITE_OK);
        EXPECT_EQ(reader.Text("SELECT count(*) FROM t WHERE name LIKE 'second %'"), "100");
        EXPECT_EQ(reader.Text("PRAGMA integrity_check"), "ok");
    }
    EXPECT_FALSE(Contains(ReadFileBytes(wal), kMarker));
    // Moves all frames into the database file and empties the WAL, so the pages now go through the
    // other write path; the file is searched again below.
    ASSERT_EQ(writer.Exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
    writer.Close();
    EXPECT_FALSE(Contains(ReadFileBytes(path), kMarker));
    Db db(path);
    ASSERT_EQ(db.ProjectDecrypt("wal key"), SQLITE_OK);
    EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
    // Of the inserted rows 101 to 200 only the 50 odd ones still begin with "wal"; the even ones
    // now begin with "second wal". Together with the even ids up to 100 that makes 100 rows with
    // "second".
    EXPECT_EQ(db.Text("SELECT count(*) FROM t WHERE name LIKE 'wal %'"), "50");
    EXPECT_EQ(db.Text("SELECT count(*) FROM t WHERE name LIKE 'second %'"), "100");
}

// Temporary files are unlinked at once, so they are looked at through this
// process's open descriptors while SQLite still uses them.
TEST_F(PageCipherTest, TemporaryFilesHoldNoClearText) {
    const fs::path path = m_dir.File("temp.db");
    MakeEncrypted(path, "tk", "aes128cbc", 10);
    Db db(path);
    ASSERT_EQ(db.ProjectDecrypt("tk"), SQLITE_OK);
    // The temporary table has to go to a file, and five cached pages are far too few for 3000
    // rows, so SQLite writes to that file while the test looks on.
    ASSERT_EQ(db.Exec("PRAGMA temp_store = FILE; PRAGMA temp.cache_size = 5;"
                      "CREATE TEMP TABLE scratch(v TEXT);"
                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<3000) "
                      "INSERT INTO scratch SELECT '" +
                      kMarker + " ' || x FROM c;"),
              SQLITE_OK)
        << db.LastError();

    int seen = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(entry.path(), ec);
        // SQLite's temporary file names begin with "etilqs_". Only the beginning is compared,
        // because the link of an unlinked file has " (deleted)" at its end. A descriptor whose
        // link cannot be read is passed over.
        if (ec || target.filename().string().rfind("etilqs_", 0) != 0) continue;
        // Read through the /proc entry, since the name the link points to no longer exists in the
        // directory.
        const std::string bytes = ReadFileBytes(entry.path());
        if (bytes.empty()) continue;
        ++seen;
        EXPECT_FALSE(Contains(bytes, kMarker)) << target;
    }
    // At least one temporary file with content must have been examined, otherwise the loop proved
    // nothing.
    EXPECT_GT(seen, 0);
    EXPECT_EQ(db.Text("SELECT count(*) FROM scratch WHERE v LIKE 'MARKER%'"), "3000");
    // Sorted as text, 999 comes after 3000, so the last of the 3000 values is the one ending in
    // 999. The sort must read the enciphered temporary pages back correctly.
    EXPECT_EQ(db.Text("SELECT v FROM scratch ORDER BY v DESC LIMIT 1"), kMarker + " 999");
}

TEST_F(PageCipherTest, PageSizesAndVacuum) {
    // From SQLite's smallest page size to its largest, with 4096, the default used by the other
    // tests, as the size to change to.
    for (const int pageSize : {512, 1024, 8192, 65536}) {
        SCOPED_TRACE(pageSize);
        const fs::path path = m_dir.File("page" + std::to_string(pageSize) + ".db");
        {
            Db db(path);
            ASSERT_EQ(db.ProjectDecrypt("pk"), SQLITE_OK);
            // Set before the first table, while the file is still empty; afterwards the size would
            // change only with a VACUUM.
            ASSERT_EQ(db.Exec("PRAGMA page_size = " + std::to_string(pageSize)), SQLITE_OK);
            MakeTable(db, 3000);
        }
        {
            Db db(path);
            ASSERT_EQ(db.ProjectDecrypt("pk"), SQLITE_OK);
            EXPECT_EQ(db.Text("SELECT count(*) FROM t"), "3000");
            EXPECT_EQ(db.Text("PRAGMA page_size"), std::to_string(pageSize));
            // VACUUM to another page size rewrites every page under the key.
            ASSERT_EQ(db.Exec("DELETE FROM t WHERE id % 2 = 0; PRAGMA page_size = 4096; VACUUM;"), SQLITE_OK)
                << db.LastError();
        }
        const std::string bytes = ReadFileBytes(path);
        EXPECT_FALSE(Contains(bytes, kMarker));
        // The file must consist of whole new pages, with nothing added by the cipher and no rest
        // of the old layout.
        EXPECT_EQ(bytes.size() % 4096, 0u);
        Db db(path);
        ASSERT_EQ(db.ProjectDecrypt("pk"), SQLITE_OK);
        EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(db.Text("PRAGMA page_size"), "4096");
        // Deleting the even ids leaves 1500 of the 3000 rows.
        EXPECT_EQ(db.Text("SELECT count(*) FROM t"), "1500");
    }
}

/// Rows of random blobs with the marker in row 1, as a page-size change finds them.
void MakeBlobTable(Db& db, int rows) {
    // Random contents keep pages from resembling each other, so a page that lands in the wrong
    // place changes the digest. As in MakeTable, at least two rows are made.
    ASSERT_EQ(db.Exec("CREATE TABLE b(id INTEGER PRIMARY KEY, x BLOB);"
                      "INSERT INTO b(x) VALUES ('" +
                      kMarker +
                      "');"
                      "WITH RECURSIVE c(i) AS (SELECT 2 UNION ALL SELECT i+1 FROM c WHERE i<" +
                      std::to_string(rows) + ") INSERT INTO b(id, x) SELECT i, randomblob(100) FROM c;"),
              SQLITE_OK)
        << db.LastError();
}

/// Every row's bytes, hashed to keep a failure's message short: to compare a
/// database before and after.
std::string BlobDigest(Db& db) {
    // The inner ORDER BY feeds the rows by id, so two databases with the same rows but different
    // page layouts give the same text.
    const std::string rows =
        db.Text("SELECT count(*) || ':' || group_concat(hex(x), ',') FROM (SELECT x FROM b ORDER BY id)");
    // The row count stays readable in front of the hash, as in "2000 rows, hash ...", and tells
    // lost rows from changed ones. std::hash is good only for comparing within one run, which is
    // how the digests are used.
    return rows.substr(0, rows.find(':')) + " rows, hash " + std::to_string(std::hash<std::string>{}(rows));
}

// SQLite changes the page size by copying the new layout into the file in
// pieces of the old page size; once the database outgrows the page cache,
// pages reach the file before page 1 announces the new size. The file must
// come out as a plain one would: whole, same rows, the new page size.
TEST_F(PageCipherTest, PageSizeChangesWorkAsOnAPlainDatabase) {
    struct Case {
        const char* name;
        int rows;
        int cacheSize;
    };
    // 300 rows of 100 bytes are about 30,000 bytes and stay well inside 2000 cached pages; 2000
    // rows are about 200,000 bytes, or some 50 pages, against a cache of 8.
    const Case cases[] = {{"fits the page cache", 300, 2000}, {"larger than the page cache", 2000, 8}};
    for (const auto& c : cases) {
        for (const int target : {512, 1024, 2048, 8192, 65536}) {
            SCOPED_TRACE(std::string(c.name) + ", 4096 to " + std::to_string(target));
            // Each combination gets its own directory, since the file name is the same every time.
            TempDir dir;
            const fs::path path = dir.File("resize.db");
            std::string before;
            {
                Db db(path);
                ASSERT_EQ(db.ProjectDecrypt("resize key"), SQLITE_OK);
                ASSERT_EQ(db.Exec("PRAGMA page_size = 4096; PRAGMA cache_size = " + std::to_string(c.cacheSize)),
                          SQLITE_OK);
                MakeBlobTable(db, c.rows);
                before = BlobDigest(db);
                // On a database that already has tables the new page size takes effect only
                // through the VACUUM, which rebuilds the file in that size.
                ASSERT_EQ(db.Exec("PRAGMA page_size = " + std::to_string(target) + "; VACUUM;"), SQLITE_OK)
                    << db.LastError();
                EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
                EXPECT_EQ(BlobDigest(db), before);
            }
            const std::string bytes = ReadFileBytes(path);
            EXPECT_EQ(bytes.size() % static_cast<std::size_t>(target), 0u);
            EXPECT_FALSE(Contains(bytes, kMarker));
            // The checks inside the block could be answered from cached pages; this connection has
            // to read and decipher the resized file from the start.
            Db db(path);
            ASSERT_EQ(db.ProjectDecrypt("resize key"), SQLITE_OK);
            EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
            EXPECT_EQ(db.Text("PRAGMA page_size"), std::to_string(target));
            EXPECT_EQ(BlobDigest(db), before);
        }
    }
}

// A backup copies another database's page size into an enciphered one the
// same way a page-size change does.
TEST_F(PageCipherTest, BackupFromADatabaseOfAnotherPageSize) {
    // One size below and one above the 4096 of the target, so pages are both split and joined on
    // the way.
    for (const int sourcePageSize : {1024, 16384}) {
        SCOPED_TRACE(sourcePageSize);
        TempDir dir;
        // The source gets no key: its pages arrive in clear and must be enciphered as they are
        // written into the target.
        Db source(dir.File("source.db"));
        ASSERT_EQ(source.Exec("PRAGMA page_size = " + std::to_string(sourcePageSize)), SQLITE_OK);
        MakeBlobTable(source, 2000);
        const fs::path path = dir.File("target.db");
        // The target starts with a different table and 500 rows, all of which the backup replaces.
        MakeEncrypted(path, "backup key", "aes256cbc", 500);
        {
            Db target(path);
            ASSERT_EQ(target.MasterDecrypt("backup key"), SQLITE_OK);
            ASSERT_EQ(target.Exec("PRAGMA cache_size = 8"), SQLITE_OK);
            // SQLite takes the destination first, then the source.
            sqlite3_backup* backup = sqlite3_backup_init(target.Handle(), "main", source.Handle(), "main");
            ASSERT_NE(backup, nullptr) << sqlite3_errmsg(target.Handle());
            // A step of -1 copies all remaining pages in one call, so the result is SQLITE_DONE
            // and not SQLITE_OK.
            EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
            EXPECT_EQ(sqlite3_backup_finish(backup), SQLITE_OK);
        }
        EXPECT_FALSE(Contains(ReadFileBytes(path), kMarker));
        Db target(path);
        ASSERT_EQ(target.MasterDecrypt("backup key"), SQLITE_OK);
        EXPECT_EQ(target.Text("PRAGMA integrity_check"), "ok");
        // The target takes over the page size of the source but stays under its own key.
        EXPECT_EQ(target.Text("PRAGMA page_size"), std::to_string(sourcePageSize));
        EXPECT_EQ(BlobDigest(target), BlobDigest(source));
    }
}

// A writer killed in the middle of a page-size change leaves a hot journal of
// pages of the old size over a file partly in the new layout. The next open
// with the key rolls it back to the whole database. Each writer changes the
// page size once and is killed during its second change, after a different
// amount of journal each time, so that every change of the cycle 4096, 1024,
// 8192, 512, 65536, 2048 is cut once; in both journal modes that end a
// transaction differently.
TEST_F(PageCipherTest, KilledDuringAPageSizeChangeTheDatabaseComesBackWhole) {
    // Writer 0 changes to 1024 and is cut on the way to 8192; writer 5 changes to 4096 and is cut
    // on the way back to 1024. The six writers use one database in turn, each starting from what
    // the last recovery left.
    constexpr int kSizes[] = {1024, 8192, 512, 65536, 2048, 4096};
    for (const std::string mode : {"delete", "truncate"}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        const fs::path path = dir.File("killed.db");
        const fs::path journal = path.string() + "-journal";
        std::string before;
        {
            Db db(path);
            ASSERT_EQ(db.ProjectDecrypt("kill key"), SQLITE_OK);
            ASSERT_EQ(db.Text("PRAGMA journal_mode = " + mode), mode);
            MakeBlobTable(db, 3000);
            // Changing the page size never changes rows, so this digest holds for every writer,
            // whichever size the kill leaves.
            before = BlobDigest(db);
        }
        int hotJournals = 0;
        for (int writer = 0; writer < 6; ++writer) {
            const int from = kSizes[writer];
            const int to = kSizes[(writer + 1) % 6];
            // The shift is 0, 2 or 4 bits: 4096, 16384 or 65536 bytes. Writers 3 to 5 go through
            // the same three amounts again with other page sizes.
            const std::uintmax_t killAt = std::uintmax_t{4096} << (2 * (writer % 3)); // 4, 16, 64 KiB
            SCOPED_TRACE(testing::Message()
                         << from << " to " << to << ", killed after " << killAt << " bytes of journal");
            // A busy machine can let the writer finish its change before the
            // journal is seen to grow; the change is then simply done again.
            pid_t child = -1;
            // `child` stays -1 until a writer is caught still running, and that ends the loop.
            // Eight attempts keep the test from running on without end.
            for (int attempt = 0; attempt < 8 && child < 0; ++attempt) {
                // The pipe tells the parent when the second change begins. Without it the journal
                // of the first change could trigger the kill too early.
                int started[2];
                ASSERT_EQ(pipe(started), 0);
                const pid_t writerPid = fork();
                ASSERT_GE(writerPid, 0);
                if (writerPid == 0) {
                    close(started[0]);
                    // Lower priority than the watching parent, so the parent sees the journal grow.
                    [[maybe_unused]] const int niceness = nice(10);
                    Db db(path);
                    int rc = db.ProjectDecrypt("kill key");
                    // Cache size is a setting of the connection, so each writer sets it again.
                    // Eight pages force the change out to disk while it is running.
                    if (rc == SQLITE_OK) rc = db.Exec("PRAGMA journal_mode = " + mode + "; PRAGMA cache_size = 8;");
                    if (rc == SQLITE_OK) rc = db.Exec("PRAGMA page_size = " + std::to_string(from) + "; VACUUM;");
                    // The second change, the one that is cut: tell the parent.
                    if (rc == SQLITE_OK && write(started[1], "x", 1) == 1) {
                        rc = db.Exec("PRAGMA page_size = " + std::to_string(to) + "; VACUUM;");
                    }
                    _exit(rc == SQLITE_OK ? 0 : 1);
                }
                // The parent must give up its writing end: only then does the read below end with
                // 0 bytes when the writer dies without a word, instead of waiting forever.
                close(started[1]);
                char tick = 0;
                const bool secondStarted = read(started[0], &tick, 1) == 1;
                close(started[0]);
                bool exited = false;
                while (secondStarted) {
                    int status = 0;
                    // WNOHANG only looks. If the writer has finished, it is collected here and
                    // `exited` keeps its process id from being killed afterwards.
                    if (waitpid(writerPid, &status, WNOHANG) == writerPid) {
                        exited = true;
                        break;
                    }
                    std::error_code ec;
                    const std::uintmax_t size = fs::file_size(journal, ec);
                    // While no journal exists, file_size reports an error through ec and the loop
                    // keeps polling, every 100 microseconds.
                    if (!ec && size >= killAt) break;
                    usleep(100);
                }
                if (!secondStarted) {
                    int status = 0;
                    // The failed writer is collected before the test ends, so no zombie process
                    // remains.
                    waitpid(writerPid, &status, 0);
                    FAIL() << "the writer failed before its second change";
                }
                if (!exited) child = writerPid;
            }
            ASSERT_GT(child, 0) << "the writer ended before it was killed, every time";
            kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // The writer must have died from the signal, not ended by itself.
            ASSERT_TRUE(WIFSIGNALED(status));
            std::error_code ec;
            // On an error file_size returns the largest value of its type, which is greater than
            // 0, so ec must be checked too. A missing or empty journal is not a hot one.
            if (fs::file_size(journal, ec) > 0 && !ec) ++hotJournals;
            // Searched before the recovery, so the half-changed database and the journal are seen
            // just as the kill left them.
            for (const auto& entry : fs::directory_iterator(dir.Path())) {
                EXPECT_FALSE(Contains(ReadFileBytes(entry.path()), kMarker)) << entry.path();
            }

            Db db(path);
            // With the key set, the first query below finds a hot journal and rolls it back.
            ASSERT_EQ(db.ProjectDecrypt("kill key"), SQLITE_OK);
            EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok") << db.LastError();
            // Rolled back; or, when the change committed just before the kill
            // landed, done.
            const std::string pageSize = db.Text("PRAGMA page_size");
            EXPECT_TRUE(pageSize == std::to_string(from) || pageSize == std::to_string(to)) << pageSize;
            EXPECT_EQ(BlobDigest(db), before);
        }
        // A single kill may land just after the commit, but in each journal mode at least one must
        // leave a journal, or no recovery was tested.
        EXPECT_GT(hotJournals, 0);
    }
}

// Every journal mode keeps the files free of clear text and the database
// whole through a rollback and a commit.
TEST_F(PageCipherTest, JournalModes) {
    for (const std::string mode : {"delete", "truncate", "persist", "memory", "wal"}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        const fs::path path = dir.File("modes.db");
        {
            Db db(path);
            ASSERT_EQ(db.ProjectDecrypt("modes"), SQLITE_OK);
            // SQLite answers with the mode now in force, so the comparison also notices a mode
            // that was not accepted.
            ASSERT_EQ(db.Text("PRAGMA journal_mode = " + mode), mode);
            MakeTable(db, 3000);
            // The rolled-back update turns names into capitals, a text no committed row has. The
            // small cache sends some of it to disk before the rollback.
            ASSERT_EQ(db.Exec("PRAGMA cache_size = 5; BEGIN; UPDATE t SET name = upper(name); ROLLBACK;"), SQLITE_OK)
                << db.LastError();
            // Every third of the 3000 rows gets the marker added at its end, 1000 rows in all.
            ASSERT_EQ(db.Exec("BEGIN; UPDATE t SET name = name || ' " + kMarker + "' WHERE id % 3 = 0; COMMIT;"),
                      SQLITE_OK)
                << db.LastError();
            // Searched while the connection is open, because closing it can remove the WAL. The
            // capitals must not be readable either, although they were never committed.
            for (const auto& entry : fs::directory_iterator(dir.Path())) {
                EXPECT_FALSE(Contains(ReadFileBytes(entry.path()), kMarker)) << entry.path();
                EXPECT_FALSE(Contains(ReadFileBytes(entry.path()), "ROW 000010 OF THE TABLE")) << entry.path();
            }
        }
        Db db(path);
        ASSERT_EQ(db.ProjectDecrypt("modes"), SQLITE_OK);
        EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok") << db.LastError();
        // The pattern needs a space before the marker, so row 1, which is the marker alone, is not
        // counted.
        EXPECT_EQ(db.Text("SELECT count(*) FROM t WHERE name LIKE '% " + kMarker + "'"), "1000");
        // GLOB tells capitals from small letters where LIKE does not; with LIKE every "row ..."
        // name would match.
        EXPECT_EQ(db.Text("SELECT count(*) FROM t WHERE name GLOB 'ROW*'"), "0");
    }
}

// The same random mix of writes, rollbacks and savepoints on an enciphered
// and a plain database must leave both with the same rows.
TEST_F(PageCipherTest, RandomWorkloadMatchesAPlainDatabase) {
    const fs::path encPath = m_dir.File("random-enc.db");
    Db enciphered(encPath);
    Db plain(m_dir.File("random-plain.db"));
    ASSERT_EQ(enciphered.ProjectDecrypt("random"), SQLITE_OK);
    // The fixed seed makes the whole mix repeatable.
    std::mt19937 random(1234);
    // Writes random bytes as an SQL blob literal, two hex digits each: the byte 0xA7 becomes A7.
    // The generator is captured by reference, so each call moves the shared sequence on.
    const auto blob = [&random](int size) {
        static const char* hex = "0123456789ABCDEF";
        std::string text = "X'";
        for (int i = 0; i < size; ++i) {
            const unsigned byte = random() & 0xff;
            text += hex[byte >> 4];
            text += hex[byte & 15];
        }
        return text + "'";
    };
    // The script is built completely before it runs, so both databases get the same statements in
    // the same order.
    std::vector<std::string> script = {"PRAGMA cache_size = 8",
                                       "CREATE TABLE b(id INTEGER PRIMARY KEY, payload BLOB, note TEXT)"};
    for (int txn = 0; txn < 60; ++txn) {
        // About one transaction in four is undone, which tests the journal as well as the database
        // pages.
        const bool rollback = random() % 4 == 0;
        script.push_back("BEGIN");
        const int ops = 1 + static_cast<int>(random() % 6);
        for (int op = 0; op < ops; ++op) {
            const int id = static_cast<int>(random() % 40);
            // About a third of the sizes go up to 39,999 bytes and need many overflow pages; the
            // others stay below 900 and mostly share pages.
            const int size = static_cast<int>(random() % 3 == 0 ? random() % 40000 : random() % 900);
            switch (random() % 4) {
            case 0:
            case 1:
                script.push_back("INSERT OR REPLACE INTO b VALUES (" + std::to_string(id) + ", " + blob(size) + ", '" +
                                 kMarker + "')");
                break;
            case 2: script.push_back("DELETE FROM b WHERE id = " + std::to_string(id)); break;
            default:
                // The x added after the savepoint is undone and only the y remains, so an x in a
                // note would reveal a partial rollback that did not work.
                script.push_back("SAVEPOINT s; UPDATE b SET note = note || 'x' WHERE id < " + std::to_string(id) +
                                 "; ROLLBACK TO s; UPDATE b SET note = note || 'y' WHERE id = " + std::to_string(id) +
                                 "; RELEASE s");
            }
        }
        script.push_back(rollback ? "ROLLBACK" : "COMMIT");
    }
    for (const auto& sql : script) {
        ASSERT_EQ(enciphered.Exec(sql), SQLITE_OK) << enciphered.LastError();
        ASSERT_EQ(plain.Exec(sql), SQLITE_OK) << plain.LastError();
    }
    // Compares the row count, the total length and, for each id, 16 bytes from the middle of the
    // payload and the note. coalesce turns the NULL that an empty table gives for sum and
    // group_concat into plain text, so the digest is not lost as a whole.
    const std::string digest = "SELECT count(*) || ':' || coalesce(sum(length(payload)), 0) || ':' || "
                               "coalesce(group_concat(id || '/' || hex(md) || note, ','), '') "
                               "FROM (SELECT id, note, substr(payload, length(payload) / 2, 16) AS md, payload "
                               "FROM b ORDER BY id)";
    const std::string expected = plain.Text(digest);
    // Makes sure there is something to compare: two empty tables would also give equal digests.
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(enciphered.Text(digest), expected);
    EXPECT_EQ(enciphered.Text("PRAGMA integrity_check"), "ok");
    enciphered.Close();
    EXPECT_FALSE(Contains(ReadFileBytes(encPath), kMarker));
    // Opened again, so the rows must come from the file and not from the first connection's cache.
    Db again(encPath);
    ASSERT_EQ(again.ProjectDecrypt("random"), SQLITE_OK);
    EXPECT_EQ(again.Text(digest), expected);
    EXPECT_EQ(again.Text("PRAGMA integrity_check"), "ok");
}

// Writers in separate processes take turns through SQLite's locks; each one
// rereads what the others enciphered meanwhile.
TEST_F(PageCipherTest, ConcurrentWritersInSeveralProcesses) {
    const fs::path path = m_dir.File("concurrent.db");
    MakeEncrypted(path, "shared key", "aes128cbc", 10);
    constexpr int kWriters = 3;
    constexpr int kTransactions = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // Each child opens its own connection after the fork; the parent has none open at this
        // time.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            {
                Db db(path);
                // A writer that finds the database locked waits up to 20 seconds instead of
                // failing at once with SQLITE_BUSY.
                sqlite3_busy_timeout(db.Handle(), 20000);
                failures += db.ProjectDecrypt("shared key") != SQLITE_OK;
                for (int i = 0; i < kTransactions; ++i) {
                    const std::string row = "'writer " + std::to_string(w) + " " + kMarker + "'";
                    // BEGIN IMMEDIATE takes the write lock at the start. The transaction then need
                    // not turn a read lock into a write lock halfway, which can fail when two
                    // writers try it together.
                    failures += db.Exec("BEGIN IMMEDIATE; INSERT INTO t(name) VALUES (" + row +
                                        "); UPDATE t SET name = name || '.' WHERE id = " + std::to_string(2 + i % 8) +
                                        "; COMMIT;") != SQLITE_OK;
                }
            }
            // _exit runs no destructors, so the block above closes the connection first.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Db db(path);
    ASSERT_EQ(db.ProjectDecrypt("shared key"), SQLITE_OK);
    EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
    // Three writers with 40 transactions each must leave 120 inserted rows.
    EXPECT_EQ(db.Text("SELECT count(*) FROM t WHERE name LIKE 'writer %'"), std::to_string(kWriters * kTransactions));
    // Each transaction also adds one dot to a row from 2 to 9, which all writers share. Counting
    // the dots at the ends must give 120; fewer would mean that a writer changed an outdated copy
    // of a page.
    EXPECT_EQ(db.Text("SELECT sum(length(name) - length(rtrim(name, '.'))) FROM t"),
              std::to_string(kWriters * kTransactions));
    EXPECT_FALSE(Contains(ReadFileBytes(path), kMarker));
}

TEST_F(PageCipherTest, TwoConnectionsSeeEachOthersCommits) {
    const fs::path path = m_dir.File("shared.db");
    MakeEncrypted(path, "k2", "aes128cbc", 10);
    Db a(path);
    Db b(path);
    ASSERT_EQ(a.ProjectDecrypt("k2"), SQLITE_OK);
    ASSERT_EQ(b.ProjectDecrypt("k2"), SQLITE_OK);
    // This first read fills b's cache, so in the loop b has to notice that its pages are out of
    // date.
    EXPECT_EQ(b.Text("SELECT count(*) FROM t"), "10");
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(a.Exec("INSERT INTO t(name) VALUES ('from a')"), SQLITE_OK);
        // Ten rows at the start plus one for each round: 11 after the first, 15 after the last.
        EXPECT_EQ(b.Text("SELECT count(*) FROM t"), std::to_string(11 + i));
    }
    ASSERT_EQ(b.Exec("DELETE FROM t WHERE name = 'from a'"), SQLITE_OK);
    // The same in the other direction: a must see the delete that b committed.
    EXPECT_EQ(a.Text("SELECT count(*) FROM t"), "10");
}

} // namespace
