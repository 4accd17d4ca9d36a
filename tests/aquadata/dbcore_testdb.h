#pragma once
// Real database files for the database tests, made from the SQL in data/.
#include <testsupport/paths.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dbtest {

/// Creates `path` and runs the given scripts of data/ (e.g. "project_schema.sql")
/// plus any extra SQL into it, through plain SQLite. Fails the test on error.
void CreateDatabase(const std::filesystem::path& path, const std::vector<std::string>& dataScripts,
                    const std::string& extraSql = {});

/// Runs SQL on the open project session (arrangement and inspection).
void ProjectSql(const std::string& sql);
/// One text value from the open project session ("" for NULL / no row).
std::string ProjectText(const std::string& sql);
/// An integer count from the open project session.
int ProjectCount(const std::string& sql);

/// A temporary directory with a fresh project database, opened as the
/// project session; closed again on destruction.
class ProjectDbFixture {
public:
    ProjectDbFixture();
    ~ProjectDbFixture();
    const std::filesystem::path& Path() const { return m_path; }
private:
    testsupport::TempDir m_dir;
    std::filesystem::path m_path;
};

} // namespace dbtest
