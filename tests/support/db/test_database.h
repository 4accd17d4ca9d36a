#pragma once
// Real database files for the tests, made from the SQL in data/ through plain
// SQLite (no key), and scopes that hold them open as the process's catalogue
// or project session.
#include <testsupport/paths.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

/// Creates `path` and runs the given scripts of data/ (e.g. "project_schema.sql")
/// followed by `extraSql` into it. Fails the calling test on error.
void CreateDatabase(const std::filesystem::path& path, const std::vector<std::string>& dataScripts,
                    const std::string& extraSql = {});

/// A master catalogue made of data/master_schema.sql and the given rows in a
/// temporary directory, opened as the master session for the object's lifetime.
class MasterCatalogue {
public:
    explicit MasterCatalogue(const std::string& rowsSql = {});
    ~MasterCatalogue();
    MasterCatalogue(const MasterCatalogue&) = delete;
    MasterCatalogue& operator=(const MasterCatalogue&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    TempDir m_dir;
    std::filesystem::path m_path;
};

/// A fresh project database (data/project_schema.sql plus the given rows) in
/// a temporary directory, opened as the project session for the object's
/// lifetime.
class ProjectStore {
public:
    explicit ProjectStore(const std::string& rowsSql = {});
    ~ProjectStore();
    ProjectStore(const ProjectStore&) = delete;
    ProjectStore& operator=(const ProjectStore&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    /// The stored text of one user parameter, read past the session ("" when
    /// there is none).
    std::string UserParameterText(const std::string& name) const;

private:
    TempDir m_dir;
    std::filesystem::path m_path;
};

} // namespace testsupport
