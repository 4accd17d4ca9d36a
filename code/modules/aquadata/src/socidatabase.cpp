#include "socidatabase.h"

#include "emptybackend.h"
#include "pagecipher/version_guard.h"

#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace aquadata {

namespace {

std::unique_ptr<SociDatabase>& MasterHolder() {
    static std::unique_ptr<SociDatabase> holder;
    return holder;
}

std::unique_ptr<SociDatabase>& ProjectHolder() {
    static std::unique_ptr<SociDatabase> holder;
    return holder;
}

// Appends one converted cell; a blob or xml column yields no cell.
void AppendCell(const soci::row& row, std::size_t i, DbRow& out) {
    switch (row.get_properties(i).get_data_type()) {
    case soci::dt_string: out.emplace_back(row.get<std::string>(i)); break;
    case soci::dt_date: out.emplace_back(row.get<std::tm>(i)); break;
    case soci::dt_double: out.emplace_back(row.get<double>(i)); break;
    case soci::dt_integer: out.emplace_back(row.get<int>(i)); break;
    case soci::dt_long_long: out.emplace_back(row.get<long long>(i)); break;
    case soci::dt_unsigned_long_long: out.emplace_back(row.get<unsigned long long>(i)); break;
    default: break;
    }
}

// The database file a SQLite connect string names: the whole string when it
// is a plain path, else the value of its db= / dbname= option.
std::string DatabaseFileOf(const std::string& connectString, bool& isPlainPath) {
    isPlainPath = true;
    for (const char* key : {"db=", "dbname="}) {
        const std::string k(key);
        if (connectString.rfind(k, 0) != 0) continue;
        isPlainPath = false;
        std::string rest = connectString.substr(k.size());
        if (!rest.empty() && rest.front() == '"') {
            const auto end = rest.find('"', 1);
            return end == std::string::npos ? std::string() : rest.substr(1, end - 1);
        }
        return rest.substr(0, rest.find(' '));
    }
    return connectString;
}

std::unique_ptr<soci::session> OpenSqlite(const std::string& connectString, bool readOnly) {
    bool plain = true;
    const std::string file = DatabaseFileOf(connectString, plain);
    // SQLite would create a missing file; a missing database is an error here.
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) throw std::runtime_error("no such database file");
    std::string parameters;
    if (plain) {
        // SOCI splits its connect string at blanks; quoting keeps a path whole.
        if (connectString.find('"') != std::string::npos) throw std::runtime_error("unsupported path");
        parameters = "db=\"" + connectString + "\"";
    } else {
        parameters = connectString;
    }
    if (readOnly) parameters += " readonly=1";
    return std::make_unique<soci::session>(soci::sqlite3, parameters);
}

} // namespace

SociDatabase::SociDatabase(std::unique_ptr<soci::session> session) : m_session(std::move(session)) {}

SociDatabase::~SociDatabase() = default;

void SociDatabase::Execute(const std::string& sql) { *m_session << sql; }

void SociDatabase::Execute(const std::string& sql, const std::string& value) { *m_session << sql, soci::use(value); }

std::vector<DbRow> SociDatabase::Select(const std::string& sql) { return RunRowQuery(sql, {}, true); }

std::vector<DbRow> SociDatabase::Select(const std::string& sql, int value) {
    return RunRowQuery(sql, {DbParam(value)}, true);
}

std::vector<DbRow> SociDatabase::Select(const std::string& sql, unsigned int value) {
    // Bound as an int; a value above INT_MAX is bound as a double (exact
    // for 32 bits) rather than wrapped to a negative number.
    if (value > static_cast<unsigned int>(std::numeric_limits<int>::max()))
        return RunRowQuery(sql, {DbParam(static_cast<double>(value))}, true);
    return RunRowQuery(sql, {DbParam(static_cast<int>(value))}, true);
}

std::vector<DbRow> SociDatabase::Select(const std::string& sql, const std::string& value) {
    return RunRowQuery(sql, {DbParam(value)}, true);
}

std::vector<DbRow> SociDatabase::Select(const std::string& sql, const std::vector<DbParam>& values) {
    return RunRowQuery(sql, values, true);
}

std::vector<DbRow> SociDatabase::SelectBound(const std::string& sql, const std::vector<DbParam>& values) {
    return RunRowQuery(sql, values, false);
}

std::vector<DbRow> SociDatabase::RunRowQuery(const std::string& sql, const std::vector<DbParam>& values,
                                             bool rewrapCellErrors) {
    // The statement binds references: keep our own copy alive until it ends.
    std::vector<DbParam> bound(values);
    soci::details::prepare_temp_type prep = (m_session->prepare << sql);
    for (auto& v : bound) std::visit([&prep](auto& x) { prep, soci::use(x); }, v);
    soci::rowset<soci::row> rows(prep);

    std::vector<DbRow> result;
    for (const soci::row& row : rows) {
        DbRow cells;
        cells.reserve(row.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (!rewrapCellErrors) {
                AppendCell(row, i, cells);
                continue;
            }
            try {
                AppendCell(row, i, cells);
            } catch (const std::exception& e) {
                throw std::logic_error(std::string(e.what()) + " Thrown while loading db: row " +
                                       std::to_string(result.size() + 1) +
                                       ", column: " + row.get_properties(i).get_name());
            }
        }
        result.push_back(std::move(cells));
    }
    return result;
}

void SociDatabase::InsertBlob(const std::string& sql, const char* data, std::size_t length) {
    if (length == 0) {
        // An empty SOCI blob binds as NULL, which reads back as an error;
        // an empty value is stored instead.
        const std::string empty;
        *m_session << sql, soci::use(empty);
        return;
    }
    soci::blob blob(*m_session);
    blob.write(0, data, length);
    *m_session << sql, soci::use(blob);
}

std::shared_ptr<char> SociDatabase::SelectBlob(const std::string& sql, unsigned int& size) {
    soci::blob blob(*m_session);
    *m_session << sql, soci::into(blob);
    const std::size_t length = blob.get_len();
    size = static_cast<unsigned int>(length + 1);
    std::shared_ptr<char> buffer(new char[length + 1](), std::default_delete<char[]>());
    if (length > 0) blob.read(0, buffer.get(), length);
    return buffer;
}

SociDatabase::Savepoint::Savepoint(SociDatabase& db)
    : m_db(db), m_name("aqua_sp" + std::to_string(++db.m_savepointCounter)) {
    m_db.Execute("SAVEPOINT " + m_name);
}

SociDatabase::Savepoint::~Savepoint() {
    if (m_done) return;
    try {
        m_db.Execute("ROLLBACK TO " + m_name);
        m_db.Execute("RELEASE " + m_name);
    } catch (...) {
        // The connection is gone or broken; SQLite has already undone the
        // open transaction in that case.
    }
}

void SociDatabase::Savepoint::Commit() {
    m_db.Execute("RELEASE " + m_name);
    m_done = true;
}

std::unique_ptr<SociDatabase>& DbHolders::Master() { return MasterHolder(); }
std::unique_ptr<SociDatabase>& DbHolders::Project() { return ProjectHolder(); }

SociDatabase& DbHolders::CheckedMaster() {
    if (!MasterHolder()) throw std::logic_error("No database connection.");
    return *MasterHolder();
}

SociDatabase& DbHolders::CheckedProject() {
    if (!ProjectHolder()) throw std::logic_error("No database connection (Project Database).");
    return *ProjectHolder();
}

int NextProjectTableId(const std::string& maxSql) {
    int largest = 0;
    DbHolders::CheckedProject().SelectValue(maxSql, largest);
    return largest + 1;
}

std::unique_ptr<SociDatabase> DbHolders::Open(const std::string& connectString, int type, bool readOnly) {
    try {
        std::unique_ptr<soci::session> session;
        if (type == 0) {
            session = OpenSqlite(connectString, readOnly);
        } else if (type == 6) {
            session = std::make_unique<soci::session>(EmptyBackendFactory(), connectString);
        } else {
            throw std::logic_error("DB interface not implemented");
        }
        return std::make_unique<SociDatabase>(std::move(session));
    } catch (...) {
        throw std::logic_error("DB Connection failed to " + connectString);
    }
}

std::string BindInList(const std::vector<std::string>& values, const std::string& prefix, std::vector<DbParam>& bound) {
    std::string list = "(";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) list += ',';
        list += ':' + prefix + std::to_string(i);
        bound.emplace_back(values[i]);
    }
    return list + ")";
}

void ExecuteKeyPragma(SociDatabase& db, const std::string& key) {
    // A quote inside the key is doubled so the literal stays one literal; the
    // statement's text (and so the key) never leaves this function.
    std::string literal;
    literal.reserve(key.size() + 2);
    for (char c : key) {
        literal += c;
        if (c == '\'') literal += '\'';
    }
    bool failed = false;
    try {
        db.Execute("pragma key='" + literal + "';");
    } catch (...) {
        failed = true;
    }
    // SOCI remembers the last statement's text; replace it so the key does
    // not linger where a log could pick it up.
    try {
        db.Execute("SELECT 1");
    } catch (...) {
    }
    std::fill(literal.begin(), literal.end(), '\0');
    if (failed) {
        // Under an SQLite version the page cipher was not tested with, say so:
        // that refusal names the version, never the key.
        const std::string refusal = pagecipher::SqliteVersionRefusal();
        throw std::runtime_error(refusal.empty() ? "The database key could not be applied." : refusal);
    }
}

} // namespace aquadata
