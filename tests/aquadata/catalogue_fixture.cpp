#include "catalogue_fixture.h"

#include "dbcore_testdb.h"

#include <aquadata/masterdatabase.h>

#include "socidatabase.h"

#include <memory>

namespace cattest {

namespace {

// Sample catalogues are plain SQLite files; the key below is sent anyway so
// that the tests take the host's path (an empty key sends nothing).
const std::string kCatalogueKey;

struct SampleCatalogue {
    testsupport::TempDir dir;
    std::filesystem::path path = dir.File("catalogue.db");
};

} // namespace

const std::filesystem::path& CataloguePath() {
    static const std::unique_ptr<SampleCatalogue> sample = [] {
        auto s = std::make_unique<SampleCatalogue>();
        dbtest::CreateDatabase(s->path, {"master_schema.sql", "master_sample.sql", "catalogue_sample.sql"});
        return s;
    }();
    return sample->path;
}

void OpenCatalogue(const std::filesystem::path& path) {
    MasterDatabase::OpenDB(path.string(), DBType::SQLite);
    MasterDatabase::Decrypt(kCatalogueKey);
}

void CloseCatalogue() { aquadata::DbHolders::Master().reset(); }

} // namespace cattest
