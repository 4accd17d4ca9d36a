#pragma once
// Where the bytes of project documents go and come from: strings and zlib
// streams (files are replaced through aquadata's FileReplacement). Internal
// to the library.
#include <wx/stream.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace aquaproject::projectio {

/// A stream writing into a string, which grows geometrically (a memory
/// stream grows by what each write needs: quadratic for many small writes
/// where the allocator cannot extend in place). Seekable like a memory
/// stream: an archive writer goes back to complete each entry's header
/// instead of adding a data descriptor after it.
class StringOutput : public wxOutputStream {
public:
    explicit StringOutput(std::string& bytes) : m_bytes(bytes), m_position(bytes.size()) {}
    bool IsSeekable() const override { return true; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;
    wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override;
    wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(m_position); }

private:
    std::string& m_bytes;
    std::size_t m_position;
};

/// Takes a document in pieces as it is written.
class ChunkSink {
public:
    virtual ~ChunkSink() = default;
    /// False stops the writing.
    virtual bool Take(std::string_view bytes) = 0;
    /// Forgets what was taken: the document is written again from its start.
    virtual void Reset() = 0;
};

/// Collects the document. Both sinks refuse a document larger than the
/// loaders accept (kMaxDocumentBytes): it could not be loaded again.
class StringSink : public ChunkSink {
public:
    explicit StringSink(std::string& bytes) : m_bytes(bytes) {}
    bool Take(std::string_view bytes) override;
    void Reset() override { m_bytes.clear(); }

private:
    std::string& m_bytes;
};

/// Compresses the document as it comes into a zlib stream (RFC 1950 header,
/// default level): the same bytes as compressing the whole document at once.
class DeflateSink : public ChunkSink {
public:
    explicit DeflateSink(std::string& out);
    ~DeflateSink() override;
    DeflateSink(const DeflateSink&) = delete;
    DeflateSink& operator=(const DeflateSink&) = delete;
    bool Take(std::string_view bytes) override;
    void Reset() override;
    /// Ends the stream; false when anything failed.
    bool Finish();
    /// The document's bytes taken since the start (or the last Reset).
    std::size_t Taken() const { return m_taken; }

private:
    bool Run(std::string_view bytes, int flush);
    struct Stream;
    Stream* m_stream;
    std::string& m_out;
    bool m_ok;
    std::size_t m_taken = 0;
};

enum class InflateResult { Complete, Damaged, TooLarge };
/// How the compressed data is framed.
enum class Deflated {
    ZlibOrGzip, ///< a zlib or gzip stream (the stored block), told by its header
    Raw         ///< a bare deflate stream (a zip entry's data)
};

/// Inflates a compressed document that must end within `size` bytes, within
/// the bounds of a load: TooLarge as soon as the output would exceed
/// DocumentLimit(size) (nothing more is inflated then), or once the stream
/// has ended, when the output exceeds the DocumentLimit of the bytes the
/// stream took: bytes after its end count for nothing. `known` is then the
/// least the document is known to hold. Damaged for damaged or truncated
/// data. `out` is empty unless Complete. When `crc` is given, it receives
/// the CRC-32 of the output (as a zip entry carries it), made as it comes.
InflateResult InflateDocument(const char* data, std::size_t size, Deflated framing, std::string& out,
                              std::size_t& known, std::uint32_t* crc = nullptr);

} // namespace aquaproject::projectio
