#pragma once
// Replacing a file a user keeps as one step: every library that writes such
// files (exchange files, exports, databases it builds) goes through here.
#include <aquadata/aquadata_export.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace aquadata {

/// A new version of a file, written under a temporary name beside it and
/// renamed over it only when complete: afterwards the file holds either its
/// old content or the new one, never a part.
///
/// The constructor makes the temporary file. The target is made absolute (a
/// later change of the working folder does not move it) and symbolic links
/// are followed, as opening the path for writing would: the file a link
/// names (which need not exist yet) is replaced and the link stays. A target
/// that exists but is no regular file (a folder, a device) is refused, and
/// so is a path that names no file ("", "folder/"). The temporary file is
/// new, created exclusively under a unique hidden name in the target's
/// folder, and has the permission bits of the file it replaces or, for a
/// new file, `newFileMode` less the process's umask.
///
/// The content comes through Write, or from another writer that opens
/// TemporaryPath() by name and writes it in place (it must not replace it).
/// Commit flushes the temporary file to the disk, renames it over the target
/// and flushes the folder. Without a successful Commit the temporary file is
/// removed when the object goes, and the target is never touched.
///
/// Nothing throws: the first failure is kept in Error() (an errno value) and
/// every later Write or Commit fails too. Only the public calls are exported.
class FileReplacement {
public:
    AQUADATA_EXPORT explicit FileReplacement(const std::filesystem::path& target, unsigned newFileMode = 0666);
    /// Removes the temporary file unless it was committed.
    AQUADATA_EXPORT ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// False once anything failed.
    bool Ok() const { return !m_error; }
    const std::error_code& Error() const { return m_error; }
    /// The file that is replaced: absolute, links followed.
    const std::filesystem::path& Target() const { return m_target; }
    /// The file being written; empty when none could be made.
    const std::filesystem::path& TemporaryPath() const { return m_temporary; }

    /// Appends `bytes` to the temporary file; false when the write failed
    /// (a full disk) or an earlier step had.
    AQUADATA_EXPORT bool Write(std::string_view bytes);
    /// Puts the temporary file in the target's place; false when that or an
    /// earlier step failed (the temporary file is then gone and the target
    /// as it was). Once only: a second call fails.
    AQUADATA_EXPORT bool Commit();

private:
    bool Fail(int error);
    void Discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    int m_fd = -1;
    std::error_code m_error;
};

/// Replaces the file at `target` with `bytes` through a FileReplacement (a
/// new file gets rw-rw-rw- less the umask). False when anything failed: the
/// target is then as it was and no temporary file is left.
AQUADATA_EXPORT bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes);

} // namespace aquadata
