#pragma once
// A full disk for a scope: writes beyond a file-size limit fail (EFBIG) instead
// of raising SIGXFSZ, which is ignored meanwhile.
#include <sys/resource.h>

#include <csignal>

namespace testsupport {

/// Sets the process's file-size limit to `bytes` for the scope; Ok() is
/// false (and nothing changed) when it can't be set.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0) return;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        if (!m_ok) std::signal(SIGXFSZ, m_handler);
    }
    ~FileSizeLimit() {
        if (!m_ok) return;
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_ok = false;
};

} // namespace testsupport
