#include "dbcore_testdb.h"

#include <aquadata/projectdatabase.h>

#include "socidatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace dbtest {

void CreateDatabase(const std::filesystem::path& path, const std::vector<std::string>& dataScripts,
                    const std::string& extraSql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql;
    for (const auto& script : dataScripts) {
        const std::string text = testsupport::ReadFileBytes(testsupport::SourceDir() / "data" / script);
        ASSERT_FALSE(text.empty()) << script;
        sql += text + "\n";
    }
    sql += extraSql;
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

void ProjectSql(const std::string& sql) {
    aquadata::DbHolders::CheckedProject().Execute(sql);
}

std::string ProjectText(const std::string& sql) {
    const auto rows = aquadata::DbHolders::CheckedProject().Select("SELECT COALESCE(CAST((" + sql + ") AS TEXT), '') AS v");
    if (rows.empty()) return {};
    return std::get<std::string>(rows.front().at(0));
}

int ProjectCount(const std::string& sql) {
    return std::stoi(ProjectText(sql));
}

ProjectDbFixture::ProjectDbFixture() : m_path(m_dir.File("project.db")) {
    CreateDatabase(m_path, {"project_schema.sql"});
    ProjectDatabase::OpenDB(m_path.string(), DBType::SQLite);
}

ProjectDbFixture::~ProjectDbFixture() {
    ProjectDatabase::Close();
}

} // namespace dbtest
