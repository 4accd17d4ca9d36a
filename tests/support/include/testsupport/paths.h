#pragma once
// Locations the tests read from and a scratch directory they write into.
#include <filesystem>
#include <string>

namespace testsupport {

/// The source tree's tests/fixtures directory.
std::filesystem::path FixturesDir();
/// A file below tests/fixtures.
std::filesystem::path Fixture(const std::string& relative);
/// The build tree (where the tools and generated data are).
std::filesystem::path BinaryDir();
/// The source tree's root.
std::filesystem::path SourceDir();

/// A fresh, uniquely named directory removed with everything in it when the
/// object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    /// Path of a (not yet existing) file in the directory.
    std::filesystem::path File(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

/// Removes the scratch directories this process made that are still alive,
/// for a child process about to end through _exit (which runs no
/// destructor); a directory made by another process, such as the test a
/// child was forked from, is left alone.
void RemoveOwnTempDirs();

/// Whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
/// Writes bytes, replacing the file; false when it failed.
bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
/// Runs a shell command, returns its standard output; exit status in *status.
std::string RunCommand(const std::string& command, int* status = nullptr);

} // namespace testsupport
