/*
 * Builds catalogue files from SQL scripts, opens them as the session in the master holder, and
 * reads the sample independently through the SQLite C interface. CATTEST_ENCRYPTED decides at
 * compile time which builder is used and whether CatalogueKey is empty; building, opening and
 * StockRows take the key from there, so they agree. The sample file is built once and shared,
 * while the master session is opened and closed around its users.
 */
#include "catalogue_fixture.h"

#include "dbcore_testdb.h"

#include <aquadata/masterdatabase.h>

#include "socidatabase.h"

#include <memory>

#include <sqlite3.h>

#include <aquadata/pagecipher.h>

// The sample catalogues are enciphered like the shipped one. Set this to false
// to look into them with a plain SQLite shell while debugging.
#define CATTEST_ENCRYPTED 1

namespace cattest {

namespace {

const char* const kScripts[] = {"master_schema.sql", "master_sample.sql", "catalogue_sample.sql"};

struct SampleCatalogue {
    testsupport::TempDir dir;
    std::filesystem::path path = dir.File("catalogue.db");
};

} // namespace

std::string CatalogueKey() { return CATTEST_ENCRYPTED ? "catalogue 'test' key" : ""; }

void BuildCatalogue(const std::filesystem::path& path, const std::vector<std::string>& scripts) {
#if CATTEST_ENCRYPTED
    aquadata::BuildDatabaseOptions options;
    options.target = path;
    for (const auto& script : scripts) options.scripts.push_back(testsupport::SourceDir() / "data" / script);
    options.key = CatalogueKey();
    aquadata::BuildDatabase(options);
#else
    testsupport::CreateDatabase(path, scripts);
#endif
}

const std::filesystem::path& CataloguePath() {
    // A function-local static is initialised once, on the first call. Later calls return the same
    // path, and the unique_ptr keeps the directory object until the process ends.
    static const std::unique_ptr<SampleCatalogue> sample = [] {
        auto s = std::make_unique<SampleCatalogue>();
        BuildCatalogue(s->path, {std::begin(kScripts), std::end(kScripts)});
        return s;
    }();
    return sample->path;
}

void OpenCatalogue(const std::filesystem::path& path) {
    MasterDatabase::OpenDB(path.string(), DBType::SQLite);
    MasterDatabase::Decrypt(CatalogueKey());
}

std::vector<std::vector<std::string>> StockRows(const std::string& sql) {
    sqlite3* db = nullptr;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so fits void functions
    // only.
    EXPECT_EQ(sqlite3_open_v2(CataloguePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    if (!CatalogueKey().empty()) {
        std::string quoted; // the pragma takes a literal: quotes doubled
        for (char ch : CatalogueKey()) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        EXPECT_EQ(sqlite3_exec(db, ("pragma key='" + quoted + "';").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::vector<std::vector<std::string>> rows;
    // If preparing failed, st is null and the result has no rows.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* text = sqlite3_column_text(st, c);
            // SQL NULL and empty text both come out as an empty string.
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

void CloseCatalogue() { aquadata::DbHolders::Master().reset(); }

} // namespace cattest
