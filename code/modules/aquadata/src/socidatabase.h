#pragma once
// The query layer beneath every MasterDatabase and ProjectDatabase function:
// one SOCI session, its statement kinds, the typed cells of a row query, and
// the two process-wide session holders. Internal to aquadata: nothing here is
// exported (the library's own tests link its objects).
#include "soci_include.h"

#include <ctime>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace aquadata {

/// One cell of a row query, by the kind SOCI reports for its column.
using DbValue = std::variant<int, double, long long, unsigned long long, std::tm, std::string>;
/// The cells of one row; blob columns are skipped.
using DbRow = std::vector<DbValue>;
/// A value bound by SelectBound.
using DbParam = std::variant<int, double, std::string>;

class SociDatabase {
public:
    explicit SociDatabase(std::unique_ptr<soci::session> session);
    ~SociDatabase();
    SociDatabase(const SociDatabase&) = delete;
    SociDatabase& operator=(const SociDatabase&) = delete;

    soci::session& Session() { return *m_session; }

    /// Runs the text once, nothing bound.
    void Execute(const std::string& sql);
    /// Runs the text once with one text bound by position.
    void Execute(const std::string& sql, const std::string& value);

    /// Runs the text once into `target` with the values bound by position.
    /// With no row `target` keeps its value.
    template <class T, class... Values>
    void SelectValue(const std::string& sql, T& target, const Values&... values) {
        soci::statement st(*m_session);
        st.exchange(soci::into(target));
        (st.exchange(soci::use(values)), ...);
        st.alloc();
        st.prepare(sql);
        st.define_and_bind();
        st.execute(true);
    }

    /// A prepared statement with the values bound by reference, by position:
    /// they must outlive the statement's execution. Run writes with
    /// execute(true).
    template <class... Values>
    soci::statement Prepare(const std::string& sql, Values&... values) {
        soci::statement st(*m_session);
        (st.exchange(soci::use(values)), ...);
        st.alloc();
        st.prepare(sql);
        st.define_and_bind();
        return st;
    }

    /// The same with one into target (a single-row read: execute(false), fetch()).
    template <class T, class... Values>
    soci::statement PrepareInto(const std::string& sql, T& target, Values&... values) {
        soci::statement st(*m_session);
        st.exchange(soci::into(target));
        (st.exchange(soci::use(values)), ...);
        st.alloc();
        st.prepare(sql);
        st.define_and_bind();
        return st;
    }

    /// Row queries. A cell error (a NULL, an unconvertible value) becomes
    /// std::logic_error "<message> Thrown while loading db: row N, column: C".
    std::vector<DbRow> Select(const std::string& sql);
    std::vector<DbRow> Select(const std::string& sql, int value);
    std::vector<DbRow> Select(const std::string& sql, unsigned int value);
    std::vector<DbRow> Select(const std::string& sql, const std::string& value);
    /// The same with any number of values bound in order (one placeholder
    /// per list element), for queries whose caller values are bound where
    /// the text would otherwise carry them.
    std::vector<DbRow> Select(const std::string& sql, const std::vector<DbParam>& values);
    /// Row query with any number of values bound in order; cell errors reach
    /// the caller as SOCI threw them.
    std::vector<DbRow> SelectBound(const std::string& sql, const std::vector<DbParam>& values);

    /// Runs the text once with the bytes bound as one blob at its placeholder.
    void InsertBlob(const std::string& sql, const char* data, std::size_t length);
    /// Reads the one blob the text selects into a zero-terminated array;
    /// `size` = blob length + 1 (1 when there is no row).
    std::shared_ptr<char> SelectBlob(const std::string& sql, unsigned int& size);

    /// A nestable unit of work (an SQL savepoint): rolled back unless Commit().
    class Savepoint {
    public:
        explicit Savepoint(SociDatabase& db);
        ~Savepoint();
        Savepoint(const Savepoint&) = delete;
        Savepoint& operator=(const Savepoint&) = delete;
        void Commit();

    private:
        SociDatabase& m_db;
        std::string m_name;
        bool m_done = false;
    };

private:
    std::vector<DbRow> RunRowQuery(const std::string& sql, const std::vector<DbParam>& values, bool rewrapCellErrors);

    std::unique_ptr<soci::session> m_session;
    unsigned m_savepointCounter = 0;
};

/// The two process-wide session holders (empty at load).
class DbHolders {
public:
    static std::unique_ptr<SociDatabase>& Master();
    static std::unique_ptr<SociDatabase>& Project();

    /// The session, or std::logic_error "No database connection." /
    /// "No database connection (Project Database)." when the holder is empty.
    static SociDatabase& CheckedMaster();
    static SociDatabase& CheckedProject();

    /// Opens a session for OpenDB: the checks, the backend choice and the
    /// connect string; throws std::logic_error "DB Connection failed to " +
    /// connectString on any failure.
    static std::unique_ptr<SociDatabase> Open(const std::string& connectString, int type, bool readOnly);
};

/// The largest id that `maxSql` ("SELECT COALESCE(MAX(id), 0) FROM t;") finds
/// on the project session, plus one. A failing query throws: a fallback id
/// could make a later insert overwrite a stored row.
int NextProjectTableId(const std::string& maxSql);

/// An IN list with one placeholder per value: returns "(:<prefix>0,:<prefix>1,...)"
/// ("()" for no value, which SQLite accepts and which matches nothing) and
/// appends the values to `bound` in the same order, for SelectBound.
std::string BindInList(const std::vector<std::string>& values, const std::string& prefix, std::vector<DbParam>& bound);

/// Runs a key pragma without ever letting the key reach an exception text.
void ExecuteKeyPragma(SociDatabase& db, const std::string& key);

/// The cell of a row by the kind a record field needs; a cell of another
/// kind throws std::bad_variant_access.
template <class T>
const T& Cell(const DbRow& row, std::size_t index) {
    return std::get<T>(row.at(index));
}

} // namespace aquadata
