#include "byte_sinks.h"

#include "project_io.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace aquaproject::projectio {

size_t StringOutput::OnSysWrite(const void* buffer, size_t size) {
    const char* bytes = static_cast<const char*>(buffer);
    if (m_position == m_bytes.size()) {
        m_bytes.append(bytes, size);
    } else {
        // Back over what was written: overwrite, then extend.
        const std::size_t over = std::min(size, m_bytes.size() - m_position);
        m_bytes.replace(m_position, over, bytes, over);
        m_bytes.append(bytes + over, size - over);
    }
    m_position += size;
    return size;
}

wxFileOffset StringOutput::OnSysSeek(wxFileOffset pos, wxSeekMode mode) {
    wxFileOffset base = 0;
    if (mode == wxFromCurrent)
        base = static_cast<wxFileOffset>(m_position);
    else if (mode == wxFromEnd)
        base = static_cast<wxFileOffset>(m_bytes.size());
    const wxFileOffset target = base + pos;
    // Only within what was written, as a memory stream.
    if (target < 0 || target > static_cast<wxFileOffset>(m_bytes.size())) return wxInvalidOffset;
    m_position = static_cast<std::size_t>(target);
    return target;
}

bool StringSink::Take(std::string_view bytes) {
    if (m_bytes.size() + bytes.size() > kMaxDocumentBytes) return false;
    m_bytes.append(bytes);
    return true;
}

// ---- zlib ------------------------------------------------------------------------

struct DeflateSink::Stream {
    z_stream zs{};
};

DeflateSink::DeflateSink(std::string& out) : m_stream(new Stream), m_out(out) {
    m_out.clear();
    m_ok = deflateInit(&m_stream->zs, Z_DEFAULT_COMPRESSION) == Z_OK;
}

DeflateSink::~DeflateSink() {
    deflateEnd(&m_stream->zs);
    delete m_stream;
}

bool DeflateSink::Run(std::string_view bytes, int flush) {
    if (!m_ok) return false;
    z_stream& zs = m_stream->zs;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    while (true) {
        if (m_out.size() - zs.total_out < 65536) m_out.resize(std::max<std::size_t>(2 * m_out.size(), 1 << 20));
        zs.next_out = reinterpret_cast<Bytef*>(m_out.data() + zs.total_out);
        zs.avail_out = static_cast<uInt>(std::min<std::size_t>(m_out.size() - zs.total_out, UINT_MAX));
        const int rc = deflate(&zs, flush);
        if (rc == Z_STREAM_END) return true;
        if (rc != Z_OK && rc != Z_BUF_ERROR) return m_ok = false;
        // Without Z_FINISH the input is taken once none is left and the
        // output had room to spare.
        if (flush != Z_FINISH && zs.avail_in == 0 && zs.avail_out != 0) return true;
    }
}

bool DeflateSink::Take(std::string_view bytes) {
    // The limit also keeps each call within zlib's 32-bit byte count.
    m_taken += bytes.size();
    if (m_taken > kMaxDocumentBytes) return m_ok = false;
    return Run(bytes, Z_NO_FLUSH);
}

void DeflateSink::Reset() {
    m_ok = deflateReset(&m_stream->zs) == Z_OK;
    m_out.clear();
    m_taken = 0;
}

bool DeflateSink::Finish() {
    if (!Run({}, Z_FINISH)) return false;
    m_out.resize(m_stream->zs.total_out);
    return true;
}

bool Inflate(const char* data, std::size_t size, std::size_t limit, std::string& out) {
    out.clear();
    if (data == nullptr || size == 0 || size > UINT_MAX) return false;
    z_stream zs{};
    // 15 + 32: a zlib or a gzip header, detected from the data.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    // Freed also when the output can't grow (out of memory).
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&zs, inflateEnd);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(size);
    // Documents shrink to about a tenth: room for most at once.
    out.reserve(std::min(limit, size * 12 + 65536));
    char chunk[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const std::size_t produced = sizeof chunk - zs.avail_out;
        if (out.size() + produced > limit) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.append(chunk, produced);
        // No progress with input left means the stream is cut short.
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            rc = Z_BUF_ERROR;
            break;
        }
    }
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

// ---- Files ---------------------------------------------------------------------

namespace {

// A descriptor that is closed when it goes, unless it was closed with a
// checked close before.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A new, empty file beside `target`, made with O_EXCL under a random name;
// -1 when none could be made.
int CreateBeside(const std::filesystem::path& target, std::filesystem::path& made) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned long long random = 0;
        if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
        char name[40];
        std::snprintf(name, sizeof name, ".aqua-%016llx.tmp", random);
        made = folder / name;
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

bool WriteFile(const wxString& path, const std::string& bytes) {
    std::filesystem::path target(Utf8(path));
    if (target.empty()) return false;
    struct stat info {};
    // Written through links, as opening the path for writing would: the file
    // a link names (which may not exist yet) is the one replaced.
    for (int hops = 0; ::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode); ++hops) {
        std::error_code error;
        const std::filesystem::path named = std::filesystem::read_symlink(target, error);
        if (error || hops == 40) return false;
        target = named.is_absolute() ? named : target.parent_path() / named;
    }
    const bool replacing = ::stat(target.c_str(), &info) == 0;
    if (replacing && !S_ISREG(info.st_mode)) return false;
    if (!replacing && errno != ENOENT) return false;

    std::filesystem::path temporary;
    Descriptor file(CreateBeside(target, temporary));
    if (file.Get() < 0) return false;
    bool ok = !replacing || ::fchmod(file.Get(), info.st_mode & 07777) == 0;
    ok = ok && WriteAll(file.Get(), bytes.data(), bytes.size());
    ok = ok && ::fsync(file.Get()) == 0;
    ok = file.Close() && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The new name is made lasting too; where the folder can't be synced the
    // file is in place all the same (the rename has happened).
    const int folder = ::open(temporary.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace aquaproject::projectio
