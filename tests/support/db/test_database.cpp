/*
 * Builds SQLite files from SQL scripts and opens them as the process-wide master or project
 * session. Each scope object creates its file first, opens the session on it and closes that
 * session in its destructor. UserParameterText goes round the session with a connection of its
 * own.
 */
#include "test_database.h"

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace testsupport {

void CreateDatabase(const std::filesystem::path& path, const std::vector<std::string>& dataScripts,
                    const std::string& extraSql) {
    std::string sql;
    for (const auto& script : dataScripts) {
        const std::string text = ReadFileBytes(SourceDir() / "data" / script);
        ASSERT_FALSE(text.empty()) << script;
        // The newline keeps a script that ends in a line comment from swallowing the start of the
        // next.
        sql += text + "\n";
    }
    sql += extraSql;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // Copied before the buffer is freed; the result is asserted only after closing, so failing SQL
    // leaves no open handle.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

MasterCatalogue::MasterCatalogue(const std::string& rowsSql) : m_path(m_dir.File("master.db")) {
    CreateDatabase(m_path, {"master_schema.sql"}, rowsSql);
    MasterDatabase::OpenDB(m_path.string(), DBType::SQLite);
}

// The body runs before the members are destroyed, so the session closes while m_dir still exists.
MasterCatalogue::~MasterCatalogue() { MasterDatabase::CloseDB(); }

ProjectStore::ProjectStore(const std::string& rowsSql) : m_path(m_dir.File("project.db")) {
    CreateDatabase(m_path, {"project_schema.sql"}, rowsSql);
    ProjectDatabase::OpenDB(m_path.string(), DBType::SQLite);
}

ProjectStore::~ProjectStore() { ProjectDatabase::Close(); }

std::string ProjectStore::UserParameterText(const std::string& name) const {
    std::string value;
    sqlite3* db = nullptr;
    // A separate connection sees only what the session has committed.
    if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT CAST(pvalue AS TEXT) FROM user_params WHERE pname = ?1", -1, &stmt,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            // A NULL value yields a null pointer and leaves the result empty.
            if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
                value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

} // namespace testsupport
