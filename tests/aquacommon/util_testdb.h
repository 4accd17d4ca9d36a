#pragma once
// Small real databases for the utility tests: the schema of data/ plus the
// rows a test inserts, opened as the process's master or project session.
#include <testsupport/paths.h>

#include <filesystem>
#include <string>

namespace utiltest {

/// Creates `path` from data/`schema` followed by `extraSql` (plain SQLite).
/// Fails the calling test on error.
void CreateDatabase(const std::filesystem::path& path, const std::string& schema, const std::string& extraSql);

/// A master catalogue made of data/master_schema.sql and the given rows,
/// opened for the object's lifetime.
class MasterCatalogue {
public:
    explicit MasterCatalogue(const std::string& rowsSql);
    ~MasterCatalogue();
    MasterCatalogue(const MasterCatalogue&) = delete;
    MasterCatalogue& operator=(const MasterCatalogue&) = delete;

private:
    testsupport::TempDir m_dir;
};

/// A fresh project database (data/project_schema.sql plus the given rows),
/// opened for the object's lifetime.
class ProjectStore {
public:
    explicit ProjectStore(const std::string& rowsSql = {});
    ~ProjectStore();
    ProjectStore(const ProjectStore&) = delete;
    ProjectStore& operator=(const ProjectStore&) = delete;

    /// The stored text of one user parameter ("" when there is none).
    std::string UserParameterText(const std::string& name) const;

private:
    testsupport::TempDir m_dir;
};

} // namespace utiltest
