#include "project_io.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>
#include <wx/xml/xml.h>

#include <expat.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <memory>

namespace projectio {

std::string Utf8(const wxString& s) {
    const wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

wxString IdText(long id) {
    char text[24];
    const auto res = std::to_chars(text, text + sizeof text, static_cast<int>(id));
    wchar_t wide[24];
    std::size_t n = 0;
    for (const char* c = text; c != res.ptr; ++c) wide[n++] = static_cast<wchar_t>(*c);
    return wxString(wide, n);
}

bool ParseId(const wxString& text, long& id) {
    if (text.empty()) return false;
    std::size_t i = 0;
    if (text[0] == '-' || text[0] == '+') i = 1;
    if (i == text.length()) return false;
    long long value = 0;
    for (; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c.GetValue() - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (text[0] == '-') value = -value;
    if (value > INT_MAX || value < INT_MIN) return false;
    id = static_cast<long>(value);
    return true;
}

namespace {

bool StartsWith(const char* p, const char* end, const char* text) {
    const std::size_t n = std::strlen(text);
    return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, text, n) == 0;
}

// Walks the prolog (declaration, processing instructions, comments, blanks)
// up to the root element; true when a document type declaration stands there.
bool HasDoctype(const char* p, const char* end) {
    if (StartsWith(p, end, "\xEF\xBB\xBF")) p += 3;
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++p;
        } else if (StartsWith(p, end, "<?")) {
            const char* close = static_cast<const char*>(memmem(p, end - p, "?>", 2));
            if (close == nullptr) return false;
            p = close + 2;
        } else if (StartsWith(p, end, "<!--")) {
            const char* close = static_cast<const char*>(memmem(p + 4, end - p - 4, "-->", 3));
            if (close == nullptr) return false;
            p = close + 3;
        } else {
            return StartsWith(p, end, "<!");
        }
    }
    return false;
}

} // namespace

namespace {

// ---- Reading ------------------------------------------------------------------
// The tree is built exactly as the toolkit's own loader builds it (same parser,
// same handlers, same 1024-byte feeding, so text is split and white space
// dropped in the same places), only without its costly text conversions.

static_assert(wxUSE_UNICODE_WCHAR, "wxString is expected to hold wchar_t");

struct ParseContext {
    XML_Parser parser = nullptr;
    wxXmlNode* node = nullptr;       // the element being read
    wxXmlNode* lastChild = nullptr;  // its last child so far
    wxXmlNode* lastAsText = nullptr; // its last text child, while text goes on
    wxString encoding;
    wxString version;
    std::wstring scratch;
};

// The parser hands out well-formed UTF-8 only.
wxString FromParser(ParseContext& ctx, const char* s, std::size_t n) {
    // Short texts (names, most values) are decoded on the stack.
    wchar_t local[128];
    wchar_t* w = local;
    if (n > std::size(local)) {
        ctx.scratch.resize(n);
        w = ctx.scratch.data();
    }
    std::size_t k = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const unsigned char* end = p + n;
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            w[k++] = static_cast<wchar_t>(c);
            ++p;
        } else if (c < 0xE0 && p + 1 < end) {
            w[k++] = static_cast<wchar_t>(((c & 0x1Fu) << 6) | (p[1] & 0x3Fu));
            p += 2;
        } else if (c < 0xF0 && p + 2 < end) {
            w[k++] = static_cast<wchar_t>(((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu));
            p += 3;
        } else if (p + 3 < end) {
            w[k++] = static_cast<wchar_t>(((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) |
                                          (p[3] & 0x3Fu));
            p += 4;
        } else {
            // Cannot happen with the parser's output; keep what the toolkit would.
            return wxString::FromUTF8Unchecked(s, n);
        }
    }
    return wxString(w, k);
}

wxString FromParser(ParseContext& ctx, const char* s) { return FromParser(ctx, s, std::strlen(s)); }

bool IsWhiteOnly(const wxString& text) {
    const wchar_t* p = text.wx_str();
    for (std::size_t i = 0, n = text.length(); i < n; ++i)
        if (p[i] != L' ' && p[i] != L'\t' && p[i] != L'\n' && p[i] != L'\r') return false;
    return true;
}

void AppendNode(ParseContext& ctx, wxXmlNode* node) {
    ctx.node->InsertChildAfter(node, ctx.lastChild);
    ctx.lastChild = node;
}

int LineOf(const ParseContext& ctx) { return static_cast<int>(XML_GetCurrentLineNumber(ctx.parser)); }

extern "C" {

void OnStartElement(void* data, const char* name, const char** atts) {
    auto& ctx = *static_cast<ParseContext*>(data);
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, FromParser(ctx, name), wxString(), LineOf(ctx));
    // Attributes are chained in document order without walking the chain.
    wxXmlAttribute* last = nullptr;
    for (const char** a = atts; *a != nullptr; a += 2) {
        auto* attr = new wxXmlAttribute(FromParser(ctx, a[0]), FromParser(ctx, a[1]));
        if (last == nullptr)
            node->SetAttributes(attr);
        else
            last->SetNext(attr);
        last = attr;
    }
    AppendNode(ctx, node);
    ctx.lastAsText = nullptr;
    ctx.lastChild = nullptr;
    ctx.node = node;
}

void OnEndElement(void* data, const char*) {
    auto& ctx = *static_cast<ParseContext*>(data);
    ctx.lastChild = ctx.node;
    ctx.node = ctx.node->GetParent();
    ctx.lastAsText = nullptr;
}

void OnText(void* data, const char* s, int len) {
    auto& ctx = *static_cast<ParseContext*>(data);
    wxString text = FromParser(ctx, s, static_cast<std::size_t>(len));
    if (ctx.lastAsText != nullptr) {
        ctx.lastAsText->SetContent(ctx.lastAsText->GetContent() + text);
        return;
    }
    // Text that starts with a chunk of white space only loses that chunk.
    if (IsWhiteOnly(text)) return;
    auto* node = new wxXmlNode(wxXML_TEXT_NODE, wxS("text"), text, LineOf(ctx));
    AppendNode(ctx, node);
    ctx.lastAsText = node;
}

void OnStartCdata(void* data) {
    auto& ctx = *static_cast<ParseContext*>(data);
    auto* node = new wxXmlNode(wxXML_CDATA_SECTION_NODE, wxS("cdata"), wxS(""), LineOf(ctx));
    AppendNode(ctx, node);
    ctx.lastAsText = node;
}

void OnEndCdata(void* data) { static_cast<ParseContext*>(data)->lastAsText = nullptr; }

void OnComment(void* data, const char* text) {
    auto& ctx = *static_cast<ParseContext*>(data);
    AppendNode(ctx, new wxXmlNode(wxXML_COMMENT_NODE, wxS("comment"), FromParser(ctx, text), LineOf(ctx)));
    ctx.lastAsText = nullptr;
}

void OnProcessingInstruction(void* data, const char* target, const char* text) {
    auto& ctx = *static_cast<ParseContext*>(data);
    AppendNode(ctx, new wxXmlNode(wxXML_PI_NODE, FromParser(ctx, target), FromParser(ctx, text), LineOf(ctx)));
    ctx.lastAsText = nullptr;
}

// Only the declaration is looked at: its version and encoding are kept.
void OnDefault(void* data, const char* s, int len) {
    if (len <= 6 || std::memcmp(s, "<?xml ", 6) != 0) return;
    auto& ctx = *static_cast<ParseContext*>(data);
    const wxString decl = FromParser(ctx, s, static_cast<std::size_t>(len));
    int pos = decl.Find(wxS("encoding="));
    if (pos != wxNOT_FOUND) ctx.encoding = decl.Mid(pos + 10).BeforeFirst(decl[static_cast<std::size_t>(pos) + 9]);
    pos = decl.Find(wxS("version="));
    if (pos != wxNOT_FOUND) ctx.version = decl.Mid(pos + 9).BeforeFirst(decl[static_cast<std::size_t>(pos) + 8]);
}

// Single-byte encodings the parser does not know are mapped through the
// toolkit's converter, byte by byte.
int OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    wxCSConv conv(name);
    char in[2] = {0, 0};
    wchar_t out[10];
    info->map[0] = 0;
    for (int i = 0; i < 255; ++i) {
        in[0] = static_cast<char>(i + 1);
        out[0] = 0;
        if (conv.MB2WC(out, in, 2) == wxCONV_FAILED) info->map[i + 1] = -1;
        info->map[i + 1] = static_cast<int>(out[0]);
    }
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return 1;
}

} // extern "C"

} // namespace

bool ParseXml(const char* data, std::size_t size, wxXmlDocument& doc) {
    if (data == nullptr || size == 0) return false;
    // UTF-8 XML holds no zero byte; UTF-16, which the parser would also read,
    // would hide a declaration from the prolog check below.
    if (std::memchr(data, '\0', size) != nullptr) return false;
    if (HasDoctype(data, data + size)) return false;

    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) return false;
    auto docNode = std::make_unique<wxXmlNode>(wxXML_DOCUMENT_NODE, wxString());
    ParseContext ctx;
    ctx.parser = parser;
    ctx.node = docNode.get();
    ctx.encoding = wxS("UTF-8");
    XML_SetUserData(parser, &ctx);
    XML_SetElementHandler(parser, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(parser, OnText);
    XML_SetCdataSectionHandler(parser, OnStartCdata, OnEndCdata);
    XML_SetCommentHandler(parser, OnComment);
    XML_SetProcessingInstructionHandler(parser, OnProcessingInstruction);
    XML_SetDefaultHandler(parser, OnDefault);
    XML_SetUnknownEncodingHandler(parser, OnUnknownEncoding, nullptr);

    // Fed in the same chunks as the toolkit's loader reads its stream.
    constexpr std::size_t kChunk = 1024;
    bool ok = true;
    std::size_t offset = 0;
    bool done = false;
    do {
        const std::size_t len = std::min(kChunk, size - offset);
        done = len < kChunk;
        if (XML_Parse(parser, data + offset, static_cast<int>(len), done ? 1 : 0) == XML_STATUS_ERROR) {
            ok = false;
            break;
        }
        offset += len;
    } while (!done);
    XML_ParserFree(parser);
    if (!ok) return false;

    if (!ctx.version.empty()) doc.SetVersion(ctx.version);
    if (!ctx.encoding.empty()) doc.SetFileEncoding(ctx.encoding);
    doc.SetDocumentNode(docNode.release());
    return doc.IsOk();
}

namespace {

// ---- Writing ------------------------------------------------------------------
// The same bytes as the toolkit's writer (UTF-8, "\n" line ends, its escapes
// and indentation), appended straight to one buffer. What this writer does not
// cover - another file encoding or line end, a document type, raw text or
// unusual node kinds - is left to the toolkit's writer. Text without a UTF-8
// form (a lone surrogate, a NUL) fails the whole document: the toolkit would
// write a broken document and report success.

enum class Outcome { Written, Unsupported, Unencodable };

enum class Escape { None, Text, Attribute };

// Writes the UTF-8 form of `text`, escaped, at `dst`; returns the end, or null
// for a character without a UTF-8 form. `dst` has room for 6 bytes per character.
char* EncodeText(char* dst, const wchar_t* p, std::size_t n, Escape mode) {
    auto put = [&dst](const char* s, std::size_t len) {
        std::memcpy(dst, s, len);
        dst += len;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<std::uint32_t>(p[i]);
        if (c < 0x80) {
            if (c == 0) return nullptr;
            if (mode != Escape::None) {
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
            if (c >= 0xD800 && c <= 0xDFFF) return nullptr;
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

bool AppendText(std::string& out, const wxString& text, Escape mode) {
    const std::size_t n = text.length();
    if (n == 0) return true;
    // The longest form of one character is "&quot;".
    char local[6 * 128];
    std::string heap;
    char* buf = local;
    if (n > 128) {
        heap.resize(6 * n);
        buf = heap.data();
    }
    const char* end = EncodeText(buf, text.wx_str(), n, mode);
    if (end == nullptr) return false;
    out.append(buf, static_cast<std::size_t>(end - buf));
    return true;
}

void AppendIndentation(std::string& out, int indent) {
    out += '\n';
    out.append(static_cast<std::size_t>(indent), ' ');
}

#define AQUA_APPEND(text, mode) \
    if (!AppendText(out, text, mode)) return Outcome::Unencodable

Outcome AppendNode(std::string& out, const wxXmlNode* node, int indent, int step) {
    switch (node->GetType()) {
    case wxXML_CDATA_SECTION_NODE:
        out += "<![CDATA[";
        AQUA_APPEND(node->GetContent(), Escape::None);
        out += "]]>";
        return Outcome::Written;
    case wxXML_TEXT_NODE:
        // Raw text is written by the toolkit in its own way.
        if (node->GetNoConversion()) return Outcome::Unsupported;
        AQUA_APPEND(node->GetContent(), Escape::Text);
        return Outcome::Written;
    case wxXML_COMMENT_NODE:
        out += "<!--";
        AQUA_APPEND(node->GetContent(), Escape::None);
        out += "-->";
        return Outcome::Written;
    case wxXML_PI_NODE:
        out += "<?";
        AQUA_APPEND(node->GetName(), Escape::None);
        out += ' ';
        AQUA_APPEND(node->GetContent(), Escape::None);
        out += "?>";
        return Outcome::Written;
    case wxXML_ELEMENT_NODE:
        break;
    default:
        return Outcome::Unsupported;
    }
    out += '<';
    AQUA_APPEND(node->GetName(), Escape::None);
    for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext()) {
        out += ' ';
        AQUA_APPEND(a->GetName(), Escape::None);
        out += "=\"";
        AQUA_APPEND(a->GetValue(), Escape::Attribute);
        out += '"';
    }
    const wxXmlNode* child = node->GetChildren();
    if (child == nullptr) {
        out += "/>";
        return Outcome::Written;
    }
    out += '>';
    const wxXmlNode* prev = nullptr;
    for (; child != nullptr; child = child->GetNext()) {
        if (step >= 0 && child->GetType() != wxXML_TEXT_NODE) AppendIndentation(out, indent + step);
        const Outcome done = AppendNode(out, child, indent + step, step);
        if (done != Outcome::Written) return done;
        prev = child;
    }
    if (step >= 0 && prev->GetType() != wxXML_TEXT_NODE) AppendIndentation(out, indent);
    out += "</";
    AQUA_APPEND(node->GetName(), Escape::None);
    out += '>';
    return Outcome::Written;
}

Outcome WriteDirect(const wxXmlDocument& doc, int step, std::string& out) {
    if (doc.GetFileEncoding().CmpNoCase(wxS("UTF-8")) != 0 || doc.GetEOL() != wxS("\n") ||
        doc.GetDoctype().IsValid() || !doc.GetDoctype().GetRootName().empty())
        return Outcome::Unsupported;
    out.clear();
    out += "<?xml version=\"";
    AQUA_APPEND(doc.GetVersion(), Escape::None);
    out += "\" encoding=\"";
    AQUA_APPEND(doc.GetFileEncoding(), Escape::None);
    out += "\"?>\n";
    for (const wxXmlNode* node = doc.GetDocumentNode()->GetChildren(); node != nullptr; node = node->GetNext()) {
        const Outcome done = AppendNode(out, node, 0, step);
        if (done != Outcome::Written) return done;
        out += '\n';
    }
    return Outcome::Written;
}

#undef AQUA_APPEND

} // namespace

bool WriteXml(const wxXmlDocument& doc, std::string& bytes) {
    constexpr int kIndent = 2;
    if (!doc.IsOk()) return false;
    const Outcome direct = WriteDirect(doc, kIndent, bytes);
    if (direct == Outcome::Written) return true;
    bytes.clear();
    if (direct == Outcome::Unencodable) return false;
    wxMemoryOutputStream out;
    if (!doc.Save(out, kIndent)) return false;
    const std::size_t n = static_cast<std::size_t>(out.GetLength());
    bytes.resize(n);
    if (n > 0) out.CopyTo(bytes.data(), n);
    return true;
}

wxXmlNode* NewRoot(wxXmlDocument& doc, const char* rootName) {
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, rootName);
    doc.SetRoot(root);
    return root;
}

wxXmlNode* FirstElementChild(const wxXmlNode* node) {
    if (node == nullptr) return nullptr;
    for (wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE) return child;
    return nullptr;
}

bool Deflate(const std::string& in, std::string& out) {
    z_stream zs{};
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    out.resize(deflateBound(&zs, static_cast<uLong>(in.size())));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const std::size_t written = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) return false;
    out.resize(written);
    return true;
}

bool Inflate(const char* data, std::size_t size, std::size_t limit, std::string& out) {
    out.clear();
    if (data == nullptr || size == 0) return false;
    z_stream zs{};
    // 15 + 32: a zlib or a gzip header, detected from the data.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(size);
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
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

bool WriteFile(const wxString& path, const std::string& bytes) {
    const std::string name = Utf8(path);
    if (name.empty()) return false;
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace projectio
