// Writing project documents: the same bytes as the toolkit's writer (UTF-8,
// "\n" line ends, its escapes and indentation), appended straight to one
// buffer that goes to a sink in pieces. What this writer does not cover -
// another file encoding or line end, a document type, raw text or unusual
// node kinds - is left to the toolkit's writer.
#include "xml_writer.h"

#include "byte_sinks.h"

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace aquaproject::projectio {

namespace {

static_assert(wxUSE_UNICODE_WCHAR, "wxString is expected to hold wchar_t");

enum class Outcome {
    Written,     // complete
    Unsupported, // needs the toolkit's writer (gone through to the end all the same)
    Failed,      // a text without XML form, or the sink refused
};

enum class Escape { None, Text, Attribute };

// ASCII characters written as they are, without escape, in each mode.
struct PlainTable {
    bool plain[3][128] = {};
    constexpr PlainTable() {
        for (int mode = 0; mode < 3; ++mode) {
            for (int c = 0x20; c < 0x80; ++c) plain[mode][c] = true;
            plain[mode]['\t'] = plain[mode]['\n'] = plain[mode]['\r'] = true;
        }
        for (const int mode : {static_cast<int>(Escape::Text), static_cast<int>(Escape::Attribute)})
            for (const char c : {'<', '>', '&', '\r'}) plain[mode][static_cast<int>(c)] = false;
        for (const char c : {'"', '\t', '\n'}) plain[static_cast<int>(Escape::Attribute)][static_cast<int>(c)] = false;
    }
};
constexpr PlainTable kPlain;

// Writes the UTF-8 form of `text`, escaped, at `dst`; returns the end, or null
// for a character without a UTF-8 form or one XML can't carry. `dst` has room
// for 6 bytes per character.
char* EncodeText(char* dst, const wchar_t* p, std::size_t n, Escape mode) {
    auto put = [&dst](const char* s, std::size_t len) {
        std::memcpy(dst, s, len);
        dst += len;
    };
    const bool* plain = kPlain.plain[static_cast<int>(mode)];
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<std::uint32_t>(p[i]);
        if (c < 0x80 && plain[c]) {
            *dst++ = static_cast<char>(c);
        } else if (c < 0x80) {
            // XML carries no other control character: written out, the
            // document could not be read back.
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return nullptr;
            if (mode != Escape::None) {
                // The toolkit's writer's escapes, copied on purpose so that the
                // bytes are its bytes: '>' and carriage returns too, and in
                // attribute values also quotes, tabs and line feeds.
                switch (c) {
                case '<': put("&lt;", 4); continue;
                case '>': put("&gt;", 4); continue;
                case '&': put("&amp;", 5); continue;
                case '\r': put("&#xD;", 5); continue;
                default: break;
                }
                if (mode == Escape::Attribute) {
                    switch (c) {
                    case '"': put("&quot;", 6); continue;
                    case '\t': put("&#x9;", 5); continue;
                    case '\n': put("&#xA;", 5); continue;
                    default: break;
                    }
                }
            }
            *dst++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *dst++ = static_cast<char>(0xC0 | (c >> 6));
            *dst++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            if ((c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE) return nullptr;
            *dst++ = static_cast<char>(0xE0 | (c >> 12));
            *dst++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *dst++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            *dst++ = static_cast<char>(0xF0 | (c >> 18));
            *dst++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *dst++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *dst++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            return nullptr;
        }
    }
    return dst;
}

// Pieces of about this size are handed to the sink: large enough for few
// calls, small enough to stay in the cache until they are taken.
constexpr std::size_t kChunkBytes = 256 * 1024;
constexpr int kIndent = 2;

// Walks a tree and writes it; with a sink, the buffer is handed over in
// pieces and holds only the last one at the end.
class Writer {
public:
    Writer(std::string& out, ChunkSink* sink) : m_out(out), m_sink(sink) {}

    Outcome Document(const wxXmlDocument& doc) {
        // What only the toolkit writes is still gone through for texts without
        // an XML form, which the toolkit would write broken and call success.
        Outcome result = Outcome::Written;
        if (doc.GetFileEncoding().CmpNoCase(wxS("UTF-8")) != 0 || doc.GetEOL() != wxS("\n") ||
            doc.GetDoctype().IsValid() || !doc.GetDoctype().GetRootName().empty())
            result = Outcome::Unsupported;
        m_out.clear();
        if (m_sink != nullptr) m_out.reserve(2 * kChunkBytes);
        m_out += "<?xml version=\"";
        if (!Append(doc.GetVersion(), Escape::None)) return Outcome::Failed;
        m_out += "\" encoding=\"";
        if (!Append(doc.GetFileEncoding(), Escape::None)) return Outcome::Failed;
        m_out += "\"?>\n";
        for (const wxXmlNode* node = doc.GetDocumentNode()->GetChildren(); node != nullptr; node = node->GetNext()) {
            result = Merge(result, Node(node, 0));
            if (result == Outcome::Failed) return result;
            m_out += '\n';
        }
        return result;
    }

private:
    static Outcome Merge(Outcome so_far, Outcome next) {
        if (so_far == Outcome::Failed || next == Outcome::Failed) return Outcome::Failed;
        return so_far == Outcome::Unsupported ? so_far : next;
    }

    bool Append(const wxString& text, Escape mode) {
        const std::size_t n = text.length();
        if (n == 0) return true;
        // Encoded in place; the longest form of one character is "&quot;".
        const std::size_t old = m_out.size();
        bool ok = true;
        m_out.resize_and_overwrite(old + 6 * n, [&](char* buf, std::size_t) {
            const char* end = EncodeText(buf + old, text.wx_str(), n, mode);
            if (end == nullptr) {
                ok = false;
                return old;
            }
            return static_cast<std::size_t>(end - buf);
        });
        return ok;
    }

    void Indent(int indent) {
        m_out += '\n';
        m_out.append(static_cast<std::size_t>(indent), ' ');
    }

    bool Hand() {
        if (m_sink == nullptr || m_out.size() < kChunkBytes) return true;
        const bool taken = m_sink->Take(m_out);
        m_out.clear();
        return taken;
    }

    Outcome Node(const wxXmlNode* node, int indent) {
        switch (node->GetType()) {
        case wxXML_CDATA_SECTION_NODE:
            m_out += "<![CDATA[";
            if (!Append(node->GetContent(), Escape::None)) return Outcome::Failed;
            m_out += "]]>";
            return Outcome::Written;
        case wxXML_TEXT_NODE:
            // Raw text is written by the toolkit in its own way; its text is
            // still checked here.
            if (!Append(node->GetContent(), Escape::Text)) return Outcome::Failed;
            return node->GetNoConversion() ? Outcome::Unsupported : Outcome::Written;
        case wxXML_COMMENT_NODE:
            m_out += "<!--";
            if (!Append(node->GetContent(), Escape::None)) return Outcome::Failed;
            m_out += "-->";
            return Outcome::Written;
        case wxXML_PI_NODE:
            m_out += "<?";
            if (!Append(node->GetName(), Escape::None)) return Outcome::Failed;
            m_out += ' ';
            if (!Append(node->GetContent(), Escape::None)) return Outcome::Failed;
            m_out += "?>";
            return Outcome::Written;
        case wxXML_ELEMENT_NODE: break;
        default: return Outcome::Unsupported;
        }
        m_out += '<';
        if (!Append(node->GetName(), Escape::None)) return Outcome::Failed;
        for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext()) {
            m_out += ' ';
            if (!Append(a->GetName(), Escape::None)) return Outcome::Failed;
            m_out += "=\"";
            if (!Append(a->GetValue(), Escape::Attribute)) return Outcome::Failed;
            m_out += '"';
        }
        const wxXmlNode* child = node->GetChildren();
        if (child == nullptr) {
            m_out += "/>";
            return Outcome::Written;
        }
        m_out += '>';
        const wxXmlNode* prev = nullptr;
        Outcome result = Outcome::Written;
        // The toolkit writer's layout, copied on purpose: every child but text
        // on a line of its own, so mixed content keeps its text unindented.
        for (; child != nullptr; child = child->GetNext()) {
            if (child->GetType() != wxXML_TEXT_NODE) Indent(indent + kIndent);
            result = Merge(result, Node(child, indent + kIndent));
            if (result == Outcome::Failed || !Hand()) return Outcome::Failed;
            prev = child;
        }
        if (prev->GetType() != wxXML_TEXT_NODE) Indent(indent);
        m_out += "</";
        if (!Append(node->GetName(), Escape::None)) return Outcome::Failed;
        m_out += '>';
        return result;
    }

    std::string& m_out;
    ChunkSink* m_sink;
};

// The toolkit's own writer, for what only it writes.
bool WriteWithToolkit(const wxXmlDocument& doc, std::string& bytes) {
    bytes.clear();
    StringOutput out(bytes);
    if (doc.Save(out, kIndent)) return true;
    bytes.clear();
    return false;
}

} // namespace

bool WriteXml(const wxXmlDocument& doc, ChunkSink& sink) {
    if (!doc.IsOk()) return false;
    std::string piece;
    switch (Writer(piece, &sink).Document(doc)) {
    case Outcome::Written: return piece.empty() || sink.Take(piece);
    case Outcome::Failed: return false;
    case Outcome::Unsupported: break;
    }
    sink.Reset();
    return WriteWithToolkit(doc, piece) && sink.Take(piece);
}

bool WriteXml(const wxXmlDocument& doc, std::string& bytes) {
    bytes.clear();
    if (!doc.IsOk()) return false;
    switch (Writer(bytes, nullptr).Document(doc)) {
    case Outcome::Written: return true;
    case Outcome::Failed: bytes.clear(); return false;
    case Outcome::Unsupported: break;
    }
    return WriteWithToolkit(doc, bytes);
}

} // namespace aquaproject::projectio
