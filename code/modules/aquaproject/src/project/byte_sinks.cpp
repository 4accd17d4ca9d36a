#include "byte_sinks.h"

#include "project_io.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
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

InflateResult InflateDocument(const char* data, std::size_t size, Deflated framing, std::string& out,
                              std::size_t& known, std::uint32_t* crc) {
    out.clear();
    if (data == nullptr || size == 0 || size > UINT_MAX) return InflateResult::Damaged;
    const std::size_t limit = DocumentLimit(size);
    z_stream zs{};
    // 15 + 32: a zlib or a gzip header, detected from the data; -15: none.
    if (inflateInit2(&zs, framing == Deflated::Raw ? -15 : 15 + 32) != Z_OK) return InflateResult::Damaged;
    // Freed also when the output can't grow (out of memory).
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&zs, inflateEnd);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(size);
    // Documents shrink to about a tenth: room for most at once.
    out.reserve(std::min(limit, size * 12 + 65536));
    char chunk[65536];
    uLong sum = crc32(0, nullptr, 0);
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const std::size_t produced = sizeof chunk - zs.avail_out;
        if (out.size() + produced > limit) {
            known = out.size() + produced;
            std::string().swap(out);
            return InflateResult::TooLarge;
        }
        out.append(chunk, produced);
        if (crc != nullptr) sum = crc32(sum, reinterpret_cast<const Bytef*>(chunk), static_cast<uInt>(produced));
        // No progress with input left means the stream is cut short.
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            rc = Z_BUF_ERROR;
            break;
        }
    }
    if (rc != Z_STREAM_END) {
        std::string().swap(out);
        return InflateResult::Damaged;
    }
    // What the stream took is its stored size: anything stored after it
    // would raise the bound of the stream without being read.
    if (out.size() > DocumentLimit(zs.total_in)) {
        known = out.size();
        std::string().swap(out);
        return InflateResult::TooLarge;
    }
    if (crc != nullptr) *crc = static_cast<std::uint32_t>(sum);
    return InflateResult::Complete;
}

} // namespace aquaproject::projectio
