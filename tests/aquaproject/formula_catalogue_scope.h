#pragma once
// A master catalogue for one test: the schema of data/ plus the rows of
// tests/fixtures/model/formulas_and_resins.sql, opened as the process's
// catalogue and read through the model's default catalogue.
#include <aquaproject/model_catalogue.h>

#include <aquadata/masterdatabase.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

namespace formulatest {

class CatalogueScope {
public:
    CatalogueScope() {
        const auto file = m_dir.File("catalogue.db");
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        for (const auto& script : {testsupport::SourceDir() / "data" / "master_schema.sql",
                                   testsupport::Fixture("model/formulas_and_resins.sql")}) {
            const std::string sql = testsupport::ReadFileBytes(script);
            char* error = nullptr;
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
                << script << ": " << (error ? error : "");
            sqlite3_free(error);
        }
        sqlite3_close(db);
        MasterDatabase::OpenDB(file.string(), DBType::SQLite);
        SetModelCatalogue(nullptr);
    }
    ~CatalogueScope() { MasterDatabase::CloseDB(); }
    CatalogueScope(const CatalogueScope&) = delete;
    CatalogueScope& operator=(const CatalogueScope&) = delete;

private:
    testsupport::TempDir m_dir;
};

} // namespace formulatest
