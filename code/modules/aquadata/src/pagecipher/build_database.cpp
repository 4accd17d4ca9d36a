// Building a database file from SQL scripts through the page-cipher layer.
#include "pagecipher/page_crypto.h"

#include <aquadata/file_replacement.h>
#include <aquadata/pagecipher.h>

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace aquadata {
namespace {

namespace fs = std::filesystem;

std::string ReadScript(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read SQL script " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read SQL script " + path.string());
    return text.str();
}

/// A pragma text that holds the key: wiped once run.
class KeyStatement {
public:
    explicit KeyStatement(const std::string& key) {
        m_sql = "PRAGMA key = '";
        for (char c : key) {
            if (c == '\'') m_sql += '\''; // SQL quoting: a quote is doubled
            m_sql += c;
        }
        m_sql += "';";
    }
    ~KeyStatement() { OPENSSL_cleanse(m_sql.data(), m_sql.size()); }
    KeyStatement(const KeyStatement&) = delete;
    KeyStatement& operator=(const KeyStatement&) = delete;
    const char* Sql() const { return m_sql.c_str(); }

private:
    std::string m_sql;
};

/// The file under construction: closed and removed unless kept.
class Draft {
public:
    // rw-r--r-- less the umask for a new file, as SQLite itself makes one.
    explicit Draft(const fs::path& target) : m_file(target, 0644), m_path(m_file.TemporaryPath()) {
        if (!m_file.Ok()) {
            throw std::runtime_error("cannot create a file beside " + target.string() + ": " +
                                     m_file.Error().message());
        }
    }
    ~Draft() {
        Close();
        // The file itself goes with m_file; a journal SQLite left beside it
        // goes too.
        if (!m_kept) {
            std::error_code ignored;
            fs::remove(m_path.string() + "-journal", ignored);
        }
    }
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;

    sqlite3* Open() {
        const int rc = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE, PageCipherVfsName());
        if (rc != SQLITE_OK) Fail("cannot open the new database");
        return m_db;
    }
    void Exec(const char* sql, const std::string& what) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : sqlite3_errmsg(m_db);
            sqlite3_free(error);
            throw std::runtime_error(what + ": " + message);
        }
    }
    void Close() {
        if (m_db && sqlite3_close(m_db) == SQLITE_OK) m_db = nullptr;
    }
    void Keep(const fs::path& target) {
        if (sqlite3_close(m_db) != SQLITE_OK) Fail("cannot close the new database");
        m_db = nullptr;
        std::error_code ec;
        // A journal or WAL the replaced file left behind belongs to it: the
        // next open would play it back into the new file. It lies beside the
        // file a link names, as SQLite follows links.
        for (const char* suffix : {"-journal", "-wal"}) {
            const fs::path leftover = m_file.Target().string() + suffix;
            fs::remove(leftover, ec);
            if (ec) throw std::runtime_error("cannot remove " + leftover.string() + ": " + ec.message());
        }
        if (!m_file.Commit()) {
            throw std::runtime_error("cannot move the new database to " + target.string() + ": " +
                                     m_file.Error().message());
        }
        m_kept = true;
    }

private:
    [[noreturn]] void Fail(const std::string& what) {
        throw std::runtime_error(what + " " + m_path.string() + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory"));
    }

    FileReplacement m_file;
    fs::path m_path;
    sqlite3* m_db = nullptr;
    bool m_kept = false;
};

} // namespace

void BuildDatabase(const BuildDatabaseOptions& options) {
    if (!RegisterPageCipher()) throw std::runtime_error("the page-cipher layer could not be registered with SQLite");
    if (options.target.empty()) throw std::runtime_error("no target database given");
    std::string cipher = options.cipher.empty() ? DefaultPageCipher() : options.cipher;
    if (!pagecipher::ParseCipherName(cipher)) throw std::runtime_error("unsupported cipher: " + cipher);
    if (!options.cipher.empty() && options.key.empty()) throw std::runtime_error("a cipher was given without a key");
    std::error_code ec;
    if (fs::exists(options.target, ec) && !options.overwrite) {
        throw std::runtime_error(options.target.string() + " already exists; it is replaced only when asked to");
    }
    if (fs::is_directory(options.target, ec)) throw std::runtime_error(options.target.string() + " is a directory");
    std::vector<std::string> scripts;
    scripts.reserve(options.scripts.size());
    for (const auto& script : options.scripts) scripts.push_back(ReadScript(script));

    Draft draft(options.target);
    draft.Open();
    if (!options.key.empty()) {
        draft.Exec(("PRAGMA cipher = '" + cipher + "';").c_str(), "cannot select the cipher");
        const KeyStatement key(options.key);
        draft.Exec(key.Sql(), "cannot set the key");
    }
    draft.Exec("BEGIN;", "cannot begin the transaction");
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        draft.Exec(scripts[i].c_str(), "SQL script " + options.scripts[i].string());
    }
    draft.Exec("COMMIT;", "cannot commit the new database");
    draft.Keep(options.target);
}

} // namespace aquadata
