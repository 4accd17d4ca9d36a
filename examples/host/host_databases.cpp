/*
 * Builds the example host's two SQLite files from SQL scripts, then opens and closes them through
 * the static MasterDatabase and ProjectDatabase classes. Building takes a key for each file, and
 * opening must pass the same one to decipher it.
 */
#include "host_databases.h"

#include "sample_data.h"

#include <aquadata/masterdatabase.h>
#include <aquadata/pagecipher.h>
#include <aquadata/projectdatabase.h>
#include <aquasetup/masterdataversion.h>

namespace aquahost {

namespace {

// The key of the demonstration project database. A real host keeps its own
// key in its configuration; it is never printed.
constexpr const char* kDemoProjectKey = "aquahost demo project key";

} // namespace

void BuildSampleDatabases(const std::filesystem::path& master, const std::filesystem::path& projects) {
    aquadata::BuildDatabaseOptions catalogue;
    catalogue.target = master;
    catalogue.scripts = {CatalogueSchemaScript()};
    // The schema script is already first in the list, so the rows come after the tables they fill.
    for (const std::filesystem::path& script : CatalogueRowScripts()) catalogue.scripts.push_back(script);
    catalogue.key = aquasetup::MasterDataKey();
    catalogue.overwrite = true;
    aquadata::BuildDatabase(catalogue);

    aquadata::BuildDatabaseOptions project;
    project.target = projects;
    project.scripts = {std::filesystem::path(AQUA_DATA_DIR) / "project_schema.sql"};
    project.key = kDemoProjectKey;
    // Only this database names its cipher; the catalogue keeps the option's default. OpenDatabases
    // passes a key alone, no cipher name.
    project.cipher = "aes128cbc";
    project.overwrite = true;
    aquadata::BuildDatabase(project);
}

void OpenDatabases(const std::filesystem::path& master, const std::filesystem::path& projects) {
    MasterDatabase::OpenDB(master.string(), DBType::SQLite);
    MasterDatabase::Decrypt(aquasetup::MasterDataKey());
    ProjectDatabase::OpenDB(projects.string(), DBType::SQLite);
    ProjectDatabase::Decrypt(kDemoProjectKey);
}

void CloseDatabases() {
    // Closed in the reverse of the opening order.
    ProjectDatabase::Close();
    MasterDatabase::CloseDB();
}

} // namespace aquahost
