#pragma once
// Byte-level helpers of the project documents: ids, UTF-8, untrusted XML,
// zlib blocks and checked file writes. Internal to the library.
#include <wx/stream.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace projectio {

/// Largest document (inflated or read from an archive entry) the loaders
/// accept; larger input is refused rather than read into memory.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{512} * 1024 * 1024;

/// The decimal text of `value` as a 32-bit number (what "%d" gives), widened
/// without a conversion object.
wxString IntText(long value);

/// A whole 32-bit decimal number (optional sign, nothing else); false otherwise.
bool ParseId(const wxString& text, long& id);

/// UTF-8 that is known to be well formed (the parser's output) as a wxString.
wxString FromValidUtf8(const char* s, std::size_t n);
/// The same into `out` (room for s.size() characters); the number of
/// characters, or npos for a sequence cut short.
std::size_t DecodeValidUtf8(std::string_view s, wchar_t* out);

/// Appends the UTF-8 form of `text` with the writer's escapes (those of an
/// attribute value when `attribute`); false for a character without a UTF-8
/// form or one no XML document can carry (control characters other than
/// tab, line feed and carriage return; U+FFFE, U+FFFF).
bool AppendEscaped(std::string& out, const wxString& text, bool attribute);
/// The same without escapes.
bool AppendUtf8(std::string& out, const wxString& text);

// ---- Detail elements without a node per detail ----------------------------------
// A large project holds many thousands of details; building and freeing a
// toolkit node with six attributes for each of them costs far more than the
// document's bytes. The storage forms therefore let detail lists write their
// elements as finished text, and the reader keeps the attributes of `detail`
// elements in their `details` element. Both are internal to the storage forms:
// a tree handed to `Save`/`Load` by anybody else holds ordinary nodes.

/// While one is alive on this thread, `DetailList::Save` appends its elements
/// as one SerializedDetailsNode, which only WriteProjectXml can write. Used
/// around building the document of the storage forms and nowhere else.
class SerializedDetailsScope {
public:
    SerializedDetailsScope();
    ~SerializedDetailsScope();
    SerializedDetailsScope(const SerializedDetailsScope&) = delete;
    SerializedDetailsScope& operator=(const SerializedDetailsScope&) = delete;
    static bool Active();

private:
    bool m_previous;
};

/// The `detail` elements of one detail list as finished UTF-8 text, written
/// in place of the node, each on its own line at the node's indentation.
class SerializedDetailsNode : public wxXmlNode {
public:
    SerializedDetailsNode();
    std::string text;             // the elements, one after the other
    std::vector<std::size_t> ends; // where each element ends in `text`
    bool unencodable = false;     // a text had no UTF-8 form
};

/// A `details` element read with its `detail` children kept as attribute
/// texts instead of nodes; `DetailList::Load` reads them before the node's
/// remaining children.
class CapturedDetailsNode : public wxXmlNode {
public:
    enum Field { kClass, kName, kType, kUnit, kValue, kRangeFlag, kFieldCount };
    struct Record {
        std::uint32_t offset[kFieldCount];
        std::uint32_t length[kFieldCount];
        std::uint8_t present; // bit per field: the attribute was given
    };
    CapturedDetailsNode(const wxString& name, int line);
    /// Keeps the first of each known attribute name, as the detail reader does.
    void Add(const std::string_view* names, const std::string_view* values, std::size_t count);
    std::size_t Count() const { return m_records.size(); }
    bool Has(std::size_t i, Field f) const { return (m_records[i].present >> f & 1u) != 0; }
    /// The UTF-8 text of field `f` of record `i`; empty when not given.
    std::string_view Text(std::size_t i, Field f) const {
        return std::string_view(m_text).substr(m_records[i].offset[f], m_records[i].length[f]);
    }

private:
    std::string m_text;
    std::vector<Record> m_records;
};

/// Parses UTF-8 XML bytes into `doc`, building the same tree as the toolkit's
/// own loader. Documents carrying a DOCTYPE, and documents holding a zero byte
/// (UTF-16, which could hide one), are refused, so no entity is ever declared,
/// expanded or fetched. Quiet: a failure only returns false. With
/// `captureDetails`, every element named "details" is a CapturedDetailsNode
/// holding its `detail` children (name in any case) instead of their nodes.
bool ParseXml(const char* data, std::size_t size, wxXmlDocument& doc, bool captureDetails = false);
/// The document byte for byte as the toolkit's writer produces it, indented
/// by 2; false when it cannot be written.
bool WriteXml(const wxXmlDocument& doc, std::string& bytes);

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
/// loaders accept.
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

private:
    bool Run(std::string_view bytes, int flush);
    struct Stream;
    Stream* m_stream;
    std::string& m_out;
    bool m_ok;
    std::size_t m_taken = 0;
};

enum class WriteOutcome { Written, Unsupported, Unencodable };
/// As WriteXml, for a document that may hold SerializedDetailsNodes, without
/// the toolkit's writer, handing the bytes to `sink` in pieces: Unsupported
/// when the document needs the toolkit's writer (then build it again without
/// SerializedDetailsScope and use WriteXml).
WriteOutcome WriteProjectXml(const wxXmlDocument& doc, ChunkSink& sink);
/// A document with a root element `rootName` holding nothing yet.
wxXmlNode* NewRoot(wxXmlDocument& doc, const char* rootName);
/// The first element child of `node`, or null.
wxXmlNode* FirstElementChild(const wxXmlNode* node);

/// Inflates a zlib or gzip stream that must end within `size`; fails for
/// damaged or truncated data and when the output would exceed `limit`.
bool Inflate(const char* data, std::size_t size, std::size_t limit, std::string& out);

/// Writes the bytes to the file (replacing it); false when anything failed.
bool WriteFile(const wxString& path, const std::string& bytes);

} // namespace projectio
