#include "catalogue_fixture.h"

#include "dbcore_testdb.h"

#include <aquadata/masterdatabase.h>

#include "socidatabase.h"

#include <memory>

// The sample catalogue is enciphered like the shipped one wherever the page
// encryption is part of the library; elsewhere it stays a plain file.
#if __has_include(<aquadata/pagecipher.h>)
#include <aquadata/pagecipher.h>
#define CATTEST_ENCRYPTED 1
#else
#define CATTEST_ENCRYPTED 0
#endif

namespace cattest {

namespace {

const char* const kScripts[] = {"master_schema.sql", "master_sample.sql", "catalogue_sample.sql"};

struct SampleCatalogue {
    testsupport::TempDir dir;
    std::filesystem::path path = dir.File("catalogue.db");
};

} // namespace

std::string CatalogueKey() { return CATTEST_ENCRYPTED ? "catalogue 'test' key" : ""; }

const std::filesystem::path& CataloguePath() {
    static const std::unique_ptr<SampleCatalogue> sample = [] {
        auto s = std::make_unique<SampleCatalogue>();
#if CATTEST_ENCRYPTED
        aquadata::BuildDatabaseOptions options;
        options.target = s->path;
        for (const char* script : kScripts) options.scripts.push_back(testsupport::SourceDir() / "data" / script);
        options.key = CatalogueKey();
        aquadata::BuildDatabase(options);
#else
        dbtest::CreateDatabase(s->path, {std::begin(kScripts), std::end(kScripts)});
#endif
        return s;
    }();
    return sample->path;
}

void OpenCatalogue(const std::filesystem::path& path) {
    MasterDatabase::OpenDB(path.string(), DBType::SQLite);
    MasterDatabase::Decrypt(CatalogueKey());
}

void CloseCatalogue() { aquadata::DbHolders::Master().reset(); }

} // namespace cattest
