#include <aquadata/file_replacement.h>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace aquadata {

namespace fs = std::filesystem;

namespace {

// Room for the decoration within the 255 bytes a name may have.
constexpr std::size_t kNameRoom = 200;
// As many hops as the kernel follows before it reports a loop.
constexpr int kMaxLinks = 40;

} // namespace

FileReplacement::FileReplacement(const fs::path& target, unsigned newFileMode) {
    if (target.empty() || !target.has_filename()) {
        Fail(EINVAL);
        return;
    }
    std::error_code error;
    m_target = fs::absolute(target, error);
    if (error) {
        m_error = error;
        return;
    }
    struct stat info {};
    for (int hops = 0; ::lstat(m_target.c_str(), &info) == 0 && S_ISLNK(info.st_mode); ++hops) {
        const fs::path named = fs::read_symlink(m_target, error);
        if (error) {
            m_error = error;
            return;
        }
        if (hops == kMaxLinks) {
            Fail(ELOOP);
            return;
        }
        m_target = named.is_absolute() ? named : m_target.parent_path() / named;
    }
    const bool replacing = ::stat(m_target.c_str(), &info) == 0;
    if (!replacing && errno != ENOENT) {
        Fail(errno);
        return;
    }
    if (replacing && !S_ISREG(info.st_mode)) {
        Fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        return;
    }

    const std::string base = m_target.filename().string().substr(0, kNameRoom);
    for (int attempt = 0; attempt < 64 && m_fd < 0; ++attempt) {
        unsigned long long random = 0;
        if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            Fail(errno);
            return;
        }
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", random);
        m_temporary = m_target.parent_path() / ("." + base + suffix);
        // O_EXCL: never an existing file, nor a link someone put there.
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(newFileMode));
        if (m_fd < 0 && errno != EEXIST) break;
    }
    if (m_fd < 0) {
        const int reason = errno;
        m_temporary.clear();
        Fail(reason);
        return;
    }
    // A file that is replaced keeps its permission bits.
    if (replacing && ::fchmod(m_fd, info.st_mode & 07777) != 0) Fail(errno);
}

FileReplacement::~FileReplacement() { Discard(); }

bool FileReplacement::Fail(int error) {
    if (!m_error) m_error = std::error_code(error, std::generic_category());
    return false;
}

void FileReplacement::Discard() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

bool FileReplacement::Write(std::string_view bytes) {
    if (m_error) return false;
    if (m_fd < 0) return Fail(EBADF);
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(errno);
        if (n == 0) return Fail(EIO);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FileReplacement::Commit() {
    if (!m_error && m_fd < 0) Fail(EBADF);
    if (!m_error && ::fsync(m_fd) != 0) Fail(errno);
    if (m_fd >= 0) {
        // A failed close may be the first sign of a write that was lost.
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) Fail(errno);
    }
    if (!m_error && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) Fail(errno);
    if (m_error) {
        Discard();
        return false;
    }
    m_temporary.clear();
    // The new name is made lasting too; where the folder can't be synced the
    // file is in place all the same (the rename has happened).
    const int folder = ::open(m_target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool ReplaceFileContent(const fs::path& target, std::string_view bytes) {
    FileReplacement file(target);
    return file.Write(bytes) && file.Commit();
}

} // namespace aquadata
