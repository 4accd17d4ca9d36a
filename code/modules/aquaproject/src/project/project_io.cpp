#include "project_io.h"

#include <aquacommon/utf8.h>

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
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace projectio {

using aquacommon::Utf8;

wxString IntText(long value) {
    char text[16];
    const auto res = std::to_chars(text, text + sizeof text, static_cast<int>(value));
    wchar_t wide[16];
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
// Documents made only of elements, attributes and white space - every project
// document this library writes - are read by a much faster reader of that
// subset; whatever it does not take on is read by the full parser.

static_assert(wxUSE_UNICODE_WCHAR, "wxString is expected to hold wchar_t");

// Decodes well-formed UTF-8 into `w` (room for `n` characters); returns the
// number of characters, or npos for a sequence cut short.
std::size_t DecodeUtf8(const char* s, std::size_t n, wchar_t* w) {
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
            return std::string::npos;
        }
    }
    return k;
}

wxString DecodeWith(std::wstring& scratch, const char* s, std::size_t n) {
    // Short texts (names, most values) are decoded on the stack.
    wchar_t local[128];
    wchar_t* w = local;
    if (n > std::size(local)) {
        scratch.resize(n);
        w = scratch.data();
    }
    const std::size_t k = DecodeUtf8(s, n, w);
    // Cannot happen with the parser's output; keep what the toolkit would.
    if (k == std::string::npos) return wxString::FromUTF8Unchecked(s, n);
    return wxString(w, k);
}

bool IsWhiteOnly(const wxString& text) {
    const wchar_t* p = text.wx_str();
    for (std::size_t i = 0, n = text.length(); i < n; ++i)
        if (p[i] != L' ' && p[i] != L'\t' && p[i] != L'\n' && p[i] != L'\r') return false;
    return true;
}

// The detail reader takes elements named "detail" in any case.
bool IsDetailName(std::string_view name) {
    static constexpr std::string_view kDetail = "detail";
    if (name == kDetail) return true;
    bool ascii = true;
    for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Another ASCII name of another length never matches; anything else is
    // compared as the detail reader compares (its case folding follows the
    // locale).
    if (ascii && name.size() != kDetail.size()) return false;
    return FromValidUtf8(name.data(), name.size()).IsSameAs(wxS("detail"), false);
}

// Builds the toolkit's tree from the events of either reader.
class TreeBuilder {
public:
    using LineSource = int (*)(const void*);

    TreeBuilder(wxXmlNode* document, bool captureDetails) : m_node(document), m_capture(captureDetails) {}

    void SetLineSource(LineSource source, const void* context) {
        m_lineSource = source;
        m_lineContext = context;
    }

    // False when the document nests deeper than kMaxDepth: the tree is
    // freed, copied and written by recursion, so such a document is refused.
    bool StartElement(std::string_view name, const std::string_view* attNames, const std::string_view* attValues,
                      std::size_t count) {
        if (++m_depth > kMaxDepth) return false;
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return true;
        }
        if (m_captured != nullptr && IsDetailName(name)) {
            m_captured->Add(attNames, attValues, count);
            m_skipDepth = 1;
            EndText();
            return true;
        }
        const wxString nodeName = Decode(name);
        wxXmlNode* node = nullptr;
        CapturedDetailsNode* captured = nullptr;
        if (m_capture && name == "details")
            node = captured = new CapturedDetailsNode(nodeName, Line());
        else
            node = new wxXmlNode(wxXML_ELEMENT_NODE, nodeName, wxString(), Line());
        // Attributes are chained in document order without walking the chain.
        wxXmlAttribute* last = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            auto* attr = new wxXmlAttribute(Decode(attNames[i]), Decode(attValues[i]));
            if (last == nullptr)
                node->SetAttributes(attr);
            else
                last->SetNext(attr);
            last = attr;
        }
        EndText();
        Append(node);
        m_lastChild = nullptr;
        m_node = node;
        m_captured = captured;
        return true;
    }

    void EndElement() {
        --m_depth;
        if (m_skipDepth > 0) {
            if (--m_skipDepth == 0) EndText();
            return;
        }
        EndText();
        m_lastChild = m_node;
        m_node = m_node->GetParent();
        m_captured = m_capture ? dynamic_cast<CapturedDetailsNode*>(m_node) : nullptr;
    }

    void Text(const char* s, std::size_t n) {
        if (m_skipDepth > 0) return;
        // The parser hands text over in many pieces (one per line end and per
        // reference): they are gathered and set once, not appended one by one.
        if (m_lastAsText != nullptr) {
            m_pendingText.append(s, n);
            return;
        }
        wxString text = DecodeWith(m_scratch, s, n);
        // Text that starts with a chunk of white space only loses that chunk.
        if (IsWhiteOnly(text)) return;
        auto* node = new wxXmlNode(wxXML_TEXT_NODE, wxS("text"), text, Line());
        Append(node);
        m_lastAsText = node;
    }

    void StartCdata() {
        if (m_skipDepth > 0) return;
        EndText();
        auto* node = new wxXmlNode(wxXML_CDATA_SECTION_NODE, wxS("cdata"), wxS(""), Line());
        Append(node);
        m_lastAsText = node;
    }

    void EndCdata() {
        if (m_skipDepth == 0) EndText();
    }

    // Sets the gathered text of the text node being read and ends it.
    void EndText() {
        if (m_lastAsText != nullptr && !m_pendingText.empty())
            m_lastAsText->SetContent(m_lastAsText->GetContent() + Decode(m_pendingText));
        m_pendingText.clear();
        m_lastAsText = nullptr;
    }

    void Comment(std::string_view text) {
        if (m_skipDepth > 0) return;
        EndText();
        Append(new wxXmlNode(wxXML_COMMENT_NODE, wxS("comment"), Decode(text), Line()));
    }

    void ProcessingInstruction(std::string_view target, std::string_view text) {
        if (m_skipDepth > 0) return;
        EndText();
        Append(new wxXmlNode(wxXML_PI_NODE, Decode(target), Decode(text), Line()));
    }

    // Only the declaration is looked at: its version and encoding are kept.
    void Declaration(std::string_view text) {
        if (text.size() <= 6 || text.substr(0, 6) != "<?xml ") return;
        const wxString decl = Decode(text);
        int pos = decl.Find(wxS("encoding="));
        if (pos != wxNOT_FOUND)
            m_encoding = decl.Mid(pos + 10).BeforeFirst(decl[static_cast<std::size_t>(pos) + 9]);
        pos = decl.Find(wxS("version="));
        if (pos != wxNOT_FOUND) m_version = decl.Mid(pos + 9).BeforeFirst(decl[static_cast<std::size_t>(pos) + 8]);
    }

    const wxString& Encoding() const { return m_encoding; }
    const wxString& Version() const { return m_version; }

private:
    wxString Decode(std::string_view s) { return DecodeWith(m_scratch, s.data(), s.size()); }
    int Line() const { return m_lineSource(m_lineContext); }
    void Append(wxXmlNode* node) {
        m_node->InsertChildAfter(node, m_lastChild);
        m_lastChild = node;
    }

    wxXmlNode* m_node;                    // the element being read
    wxXmlNode* m_lastChild = nullptr;     // its last child so far
    wxXmlNode* m_lastAsText = nullptr;    // its last text child, while text goes on
    std::string m_pendingText;            // UTF-8 text of m_lastAsText not yet set
    CapturedDetailsNode* m_captured = nullptr; // m_node, when it keeps its details
    bool m_capture;
    int m_skipDepth = 0; // inside a kept detail element: nothing of it is built
    int m_depth = 0;     // elements open
    static constexpr int kMaxDepth = 1024;
    LineSource m_lineSource = nullptr;
    const void* m_lineContext = nullptr;
    wxString m_encoding = wxS("UTF-8");
    wxString m_version;
    std::wstring m_scratch;
};

// ---- The full parser ------------------------------------------------------------

struct ExpatContext {
    XML_Parser parser = nullptr;
    TreeBuilder* builder = nullptr;
    std::vector<std::string_view> names, values;
};

TreeBuilder& Builder(void* data) { return *static_cast<ExpatContext*>(data)->builder; }

int ExpatLine(const void* data) {
    return static_cast<int>(XML_GetCurrentLineNumber(static_cast<const ExpatContext*>(data)->parser));
}

extern "C" {

void OnStartElement(void* data, const char* name, const char** atts) {
    auto& ctx = *static_cast<ExpatContext*>(data);
    ctx.names.clear();
    ctx.values.clear();
    for (const char** a = atts; *a != nullptr; a += 2) {
        ctx.names.emplace_back(a[0]);
        ctx.values.emplace_back(a[1]);
    }
    if (!ctx.builder->StartElement(name, ctx.names.data(), ctx.values.data(), ctx.names.size()))
        XML_StopParser(ctx.parser, XML_FALSE);
}

void OnEndElement(void* data, const char*) { Builder(data).EndElement(); }

void OnText(void* data, const char* s, int len) { Builder(data).Text(s, static_cast<std::size_t>(len)); }

void OnStartCdata(void* data) { Builder(data).StartCdata(); }

void OnEndCdata(void* data) { Builder(data).EndCdata(); }

void OnComment(void* data, const char* text) { Builder(data).Comment(text); }

void OnProcessingInstruction(void* data, const char* target, const char* text) {
    Builder(data).ProcessingInstruction(target, text);
}

void OnDefault(void* data, const char* s, int len) {
    Builder(data).Declaration(std::string_view(s, static_cast<std::size_t>(len)));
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

bool ParseFull(const char* data, std::size_t size, TreeBuilder& builder) {
    // Freed also when a handler throws (out of memory).
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> owner(XML_ParserCreate(nullptr), XML_ParserFree);
    XML_Parser parser = owner.get();
    if (parser == nullptr) return false;
    ExpatContext ctx;
    ctx.parser = parser;
    ctx.builder = &builder;
    builder.SetLineSource(ExpatLine, &ctx);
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
    return ok;
}

// ---- The reader of elements, attributes and white space -------------------------
// Takes on a document only when it is sure to read it as the full parser
// would: UTF-8, a plain declaration, ASCII names, attribute values with the
// usual references, white space between the elements and nothing else. Any
// other content - text, comments, processing instructions, sections, other
// encodings - and anything malformed makes it give up; the caller then reads
// the document with the full parser, which also decides what is an error.

class SubsetReader {
public:
    SubsetReader(const char* data, std::size_t size, TreeBuilder& builder)
        : m_p(data), m_end(data + size), m_lineMark(data), m_builder(builder),
          m_hasCr(std::memchr(data, '\r', size) != nullptr) {
        builder.SetLineSource(LineOfTag, this);
    }

    // False: not read here (the tree built so far is to be dropped).
    bool Run() {
        if (!Declaration()) return false;
        SkipWhite();
        if (m_p == m_end || *m_p != '<') return false;
        while (true) {
            if (!Tag()) return false;
            SkipWhite();
            if (m_open.empty()) return m_p == m_end;
            // Only white space may stand between two tags.
            if (m_p == m_end || *m_p != '<') return false;
        }
    }

private:
    static bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool IsNameStart(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }
    static bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

    void SkipWhite() {
        while (m_p < m_end && IsWhite(*m_p)) ++m_p;
    }

    bool Name(std::string_view& name) {
        const char* begin = m_p;
        if (m_p == m_end || !IsNameStart(*m_p)) return false;
        ++m_p;
        while (m_p < m_end && IsNameChar(*m_p)) ++m_p;
        name = std::string_view(begin, static_cast<std::size_t>(m_p - begin));
        return true;
    }

    bool Expect(char c) {
        if (m_p == m_end || *m_p != c) return false;
        ++m_p;
        return true;
    }

    // The line of the current tag's '<', counted as the parser counts: a line
    // ends with LF, CR or CR LF.
    static int LineOfTag(const void* self) {
        auto& r = *const_cast<SubsetReader*>(static_cast<const SubsetReader*>(self));
        const char* to = r.m_tag;
        if (!r.m_hasCr) {
            for (const char* p = r.m_lineMark; p < to;) {
                const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(to - p));
                if (nl == nullptr) break;
                ++r.m_line;
                p = static_cast<const char*>(nl) + 1;
            }
        } else {
            for (const char* p = r.m_lineMark; p < to; ++p) {
                if (*p == '\r') {
                    ++r.m_line;
                    r.m_afterCr = true;
                } else {
                    if (*p == '\n' && !r.m_afterCr) ++r.m_line;
                    r.m_afterCr = false;
                }
            }
        }
        r.m_lineMark = to;
        return r.m_line;
    }

    // `<?xml version="1.0" [encoding="UTF-8"] [standalone="yes|no"]?>` at the
    // very start, or no declaration at all.
    bool Declaration() {
        static constexpr std::string_view kOpen = "<?xml";
        const std::string_view all(m_p, static_cast<std::size_t>(m_end - m_p));
        if (all.substr(0, kOpen.size()) != kOpen) return m_p < m_end && (*m_p == '<' || IsWhite(*m_p));
        if (all.size() <= kOpen.size() || !IsWhite(all[kOpen.size()])) return false;
        const std::size_t close = all.find("?>");
        if (close == std::string_view::npos) return false;
        const char* begin = m_p;
        const char* stop = m_p + close;
        m_p += kOpen.size();
        std::string_view value;
        if (!Pseudo(stop, "version", value) || value != "1.0") return false;
        if (Pseudo(stop, "encoding", value)) {
            static constexpr std::string_view kUtf8 = "utf-8";
            if (value.size() != kUtf8.size()) return false;
            for (std::size_t i = 0; i < kUtf8.size(); ++i) {
                const char c = value[i] >= 'A' && value[i] <= 'Z' ? static_cast<char>(value[i] + 32) : value[i];
                if (c != kUtf8[i]) return false;
            }
        }
        if (Pseudo(stop, "standalone", value) && value != "yes" && value != "no") return false;
        while (m_p < stop && IsWhite(*m_p)) ++m_p;
        if (m_p != stop) return false;
        m_p = stop + 2;
        m_builder.Declaration(std::string_view(begin, static_cast<std::size_t>(m_p - begin)));
        return true;
    }

    // White space, `name`, Eq, a quoted value without markup; false (and
    // nothing taken) when the next pseudo-attribute is not `name`.
    bool Pseudo(const char* stop, std::string_view name, std::string_view& value) {
        const char* p = m_p;
        if (p == stop || !IsWhite(*p)) return false;
        while (p < stop && IsWhite(*p)) ++p;
        if (static_cast<std::size_t>(stop - p) < name.size() || std::string_view(p, name.size()) != name) return false;
        p += name.size();
        while (p < stop && IsWhite(*p)) ++p;
        if (p == stop || *p != '=') return false;
        ++p;
        while (p < stop && IsWhite(*p)) ++p;
        if (p == stop || (*p != '"' && *p != '\'')) return false;
        const char quote = *p++;
        const char* begin = p;
        while (p < stop && *p != quote) ++p;
        if (p == stop) return false;
        value = std::string_view(begin, static_cast<std::size_t>(p - begin));
        m_p = p + 1;
        return true;
    }

    bool Tag() {
        m_tag = m_p;
        ++m_p; // '<'
        if (m_p < m_end && *m_p == '/') {
            ++m_p;
            std::string_view name;
            if (!Name(name)) return false;
            SkipWhite();
            if (!Expect('>') || m_open.empty() || m_open.back() != name) return false;
            m_open.pop_back();
            m_builder.EndElement();
            return true;
        }
        std::string_view name;
        if (!Name(name)) return false;
        m_values.clear();
        m_ranges.clear();
        m_names.clear();
        bool empty = false;
        while (true) {
            const char* before = m_p;
            SkipWhite();
            if (m_p == m_end) return false;
            if (*m_p == '>') {
                ++m_p;
                break;
            }
            if (*m_p == '/') {
                ++m_p;
                if (!Expect('>')) return false;
                empty = true;
                break;
            }
            // Attributes are separated by white space.
            if (m_p == before) return false;
            std::string_view attr;
            if (!Name(attr)) return false;
            SkipWhite();
            if (!Expect('=')) return false;
            SkipWhite();
            if (m_p == m_end || (*m_p != '"' && *m_p != '\'')) return false;
            const std::size_t begin = m_values.size();
            if (!Value(*m_p++)) return false;
            // A repeated name is an error the full parser reports; many
            // attributes are left to it too, whose check does not grow with
            // their square.
            if (m_names.size() >= kMaxAttributes) return false;
            for (const std::string_view& seen : m_names)
                if (seen == attr) return false;
            m_names.push_back(attr);
            m_ranges.emplace_back(begin, m_values.size() - begin);
        }
        m_views.clear();
        for (const auto& [offset, length] : m_ranges) m_views.emplace_back(m_values.data() + offset, length);
        if (!m_builder.StartElement(name, m_names.data(), m_views.data(), m_names.size())) return false;
        if (empty)
            m_builder.EndElement();
        else
            m_open.push_back(name);
        return true;
    }

    // Reads a quoted value after its opening quote into m_values: references
    // resolved, tab, line end and CR LF each made one blank, UTF-8 checked.
    bool Value(char quote) {
        while (true) {
            const char* run = m_p;
            while (m_p < m_end && kPlain[static_cast<unsigned char>(*m_p)]) ++m_p;
            m_values.append(run, static_cast<std::size_t>(m_p - run));
            if (m_p == m_end) return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == static_cast<unsigned char>(quote)) {
                ++m_p;
                return true;
            }
            if (c == '"' || c == '\'') {
                m_values += static_cast<char>(c);
                ++m_p;
            } else if (c == '&') {
                if (!Reference()) return false;
            } else if (c == '\t' || c == '\n') {
                m_values += ' ';
                ++m_p;
            } else if (c == '\r') {
                m_values += ' ';
                ++m_p;
                if (m_p < m_end && *m_p == '\n') ++m_p;
            } else if (c >= 0x80) {
                const std::size_t n = Utf8Length();
                if (n == 0) return false;
                m_values.append(m_p, n);
                m_p += n;
            } else {
                return false; // '<' and the other control characters
            }
        }
    }

    // The length of the well-formed UTF-8 sequence at m_p of a character XML
    // allows; 0 otherwise.
    std::size_t Utf8Length() const {
        const auto* p = reinterpret_cast<const unsigned char*>(m_p);
        const auto left = static_cast<std::size_t>(m_end - m_p);
        auto cont = [&](std::size_t i, unsigned lo, unsigned hi) { return i < left && p[i] >= lo && p[i] <= hi; };
        const unsigned c = p[0];
        if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned hi = c == 0xED ? 0x9F : 0xBF; // no surrogates
            if (!cont(1, lo, hi) || !cont(2, 0x80, 0xBF)) return 0;
            if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0; // U+FFFE, U+FFFF
            return 3;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
            const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
            return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        }
        return 0;
    }

    // The five predefined entities and character references to characters
    // XML allows.
    bool Reference() {
        ++m_p; // '&'
        const std::string_view rest(m_p, static_cast<std::size_t>(std::min<std::ptrdiff_t>(m_end - m_p, 16)));
        const std::size_t semi = rest.find(';');
        if (semi == std::string_view::npos || semi == 0) return false;
        const std::string_view ref = rest.substr(0, semi);
        m_p += semi + 1;
        if (ref == "lt") m_values += '<';
        else if (ref == "gt") m_values += '>';
        else if (ref == "amp") m_values += '&';
        else if (ref == "quot") m_values += '"';
        else if (ref == "apos") m_values += '\'';
        else if (ref[0] != '#') return false;
        else return CharacterReference(ref.substr(1));
        return true;
    }

    bool CharacterReference(std::string_view digits) {
        int base = 10;
        if (!digits.empty() && digits[0] == 'x') {
            base = 16;
            digits.remove_prefix(1);
        }
        if (digits.empty()) return false;
        std::uint32_t cp = 0;
        for (const char d : digits) {
            int v = -1;
            if (d >= '0' && d <= '9') v = d - '0';
            else if (base == 16 && d >= 'a' && d <= 'f') v = d - 'a' + 10;
            else if (base == 16 && d >= 'A' && d <= 'F') v = d - 'A' + 10;
            if (v < 0) return false;
            cp = cp * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(v);
            if (cp > 0x10FFFF) return false;
        }
        const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                             (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
        if (!allowed) return false;
        char buf[4];
        std::size_t n = 0;
        if (cp < 0x80) {
            buf[n++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            buf[n++] = static_cast<char>(0xC0 | (cp >> 6));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            buf[n++] = static_cast<char>(0xE0 | (cp >> 12));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            buf[n++] = static_cast<char>(0xF0 | (cp >> 18));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        m_values.append(buf, n);
        return true;
    }

    static constexpr std::size_t kMaxAttributes = 32;

    // Bytes copied as they are inside a value: printable ASCII but the
    // quotes, '<' and '&'.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = true;
        for (const char c : {'"', '\'', '<', '&'}) plain[static_cast<unsigned char>(c)] = false;
        return plain;
    }();

    const char* m_p;
    const char* const m_end;
    const char* m_tag = nullptr;
    const char* m_lineMark;
    int m_line = 1;
    bool m_afterCr = false;
    TreeBuilder& m_builder;
    const bool m_hasCr;
    std::vector<std::string_view> m_open;
    std::string m_values;
    std::vector<std::pair<std::size_t, std::size_t>> m_ranges;
    std::vector<std::string_view> m_names, m_views;
};

// Reads into a fresh document node; null when the document is not read.
std::unique_ptr<wxXmlNode> BuildTree(const char* data, std::size_t size, bool captureDetails, bool subsetOnly,
                                     wxString& version, wxString& encoding) {
    auto docNode = std::make_unique<wxXmlNode>(wxXML_DOCUMENT_NODE, wxString());
    TreeBuilder builder(docNode.get(), captureDetails);
    const bool ok = subsetOnly ? SubsetReader(data, size, builder).Run() : ParseFull(data, size, builder);
    if (!ok) return nullptr;
    version = builder.Version();
    encoding = builder.Encoding();
    return docNode;
}

} // namespace

std::size_t DecodeValidUtf8(std::string_view s, wchar_t* out) { return DecodeUtf8(s.data(), s.size(), out); }

wxString FromValidUtf8(const char* s, std::size_t n) {
    std::wstring scratch;
    return DecodeWith(scratch, s, n);
}

SerializedDetailsNode::SerializedDetailsNode() : wxXmlNode(wxXML_ELEMENT_NODE, wxS("detail")) {}

namespace {
thread_local bool t_serializedDetails = false;
}

SerializedDetailsScope::SerializedDetailsScope() : m_previous(t_serializedDetails) { t_serializedDetails = true; }
SerializedDetailsScope::~SerializedDetailsScope() { t_serializedDetails = m_previous; }
bool SerializedDetailsScope::Active() { return t_serializedDetails; }

CapturedDetailsNode::CapturedDetailsNode(const wxString& name, int line)
    : wxXmlNode(wxXML_ELEMENT_NODE, name, wxString(), line) {}

void CapturedDetailsNode::Add(const std::string_view* names, const std::string_view* values, std::size_t count) {
    static constexpr std::string_view kNames[kFieldCount] = {"class", "name", "type", "unit", "value", "rangeflag"};
    Record record{};
    for (std::size_t i = 0; i < count; ++i) {
        // Written documents give the attributes in field order.
        if (i < kFieldCount && (record.present >> i & 1u) == 0 && names[i] == kNames[i]) {
            record.present = static_cast<std::uint8_t>(record.present | 1u << i);
            record.offset[i] = static_cast<std::uint32_t>(m_text.size());
            record.length[i] = static_cast<std::uint32_t>(values[i].size());
            m_text.append(values[i]);
            continue;
        }
        for (int f = 0; f < kFieldCount; ++f) {
            if ((record.present >> f & 1u) != 0 || names[i] != kNames[f]) continue;
            record.present = static_cast<std::uint8_t>(record.present | 1u << f);
            // Documents are bounded far below 4 GiB.
            record.offset[f] = static_cast<std::uint32_t>(m_text.size());
            record.length[f] = static_cast<std::uint32_t>(values[i].size());
            m_text.append(values[i]);
            break;
        }
    }
    m_records.push_back(record);
}

bool ParseXml(const char* data, std::size_t size, wxXmlDocument& doc, bool captureDetails) {
    if (data == nullptr || size == 0) return false;
    // UTF-8 XML holds no zero byte; UTF-16, which the parser would also read,
    // would hide a declaration from the prolog check below.
    if (std::memchr(data, '\0', size) != nullptr) return false;
    if (HasDoctype(data, data + size)) return false;

    wxString version, encoding;
    std::unique_ptr<wxXmlNode> docNode = BuildTree(data, size, captureDetails, true, version, encoding);
    if (docNode == nullptr) docNode = BuildTree(data, size, captureDetails, false, version, encoding);
    if (docNode == nullptr) return false;

    if (!version.empty()) doc.SetVersion(version);
    if (!encoding.empty()) doc.SetFileEncoding(encoding);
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

using Outcome = WriteOutcome;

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
            // XML carries no other control character: written out, the
            // document could not be read back.
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return nullptr;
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

bool AppendText(std::string& out, const wxString& text, Escape mode) {
    const std::size_t n = text.length();
    if (n == 0) return true;
    // Encoded in place; the longest form of one character is "&quot;".
    const std::size_t old = out.size();
    bool ok = true;
    out.resize_and_overwrite(old + 6 * n, [&](char* buf, std::size_t) {
        const char* end = EncodeText(buf + old, text.wx_str(), n, mode);
        if (end == nullptr) {
            ok = false;
            return old;
        }
        return static_cast<std::size_t>(end - buf);
    });
    return ok;
}

void AppendIndentation(std::string& out, int indent) {
    out += '\n';
    out.append(static_cast<std::size_t>(indent), ' ');
}

#define AQUA_APPEND(text, mode) \
    if (!AppendText(out, text, mode)) return Outcome::Unencodable

// Pieces of about this size are handed to the sink: large enough for few
// calls, small enough to stay in the cache until they are taken.
constexpr std::size_t kChunkBytes = 256 * 1024;

bool Hand(std::string& out, ChunkSink* sink) {
    if (sink == nullptr || out.size() < kChunkBytes) return true;
    const bool taken = sink->Take(out);
    out.clear();
    return taken;
}

Outcome AppendNode(std::string& out, const wxXmlNode* node, int indent, int step, ChunkSink* sink) {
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
    if (const auto* serialized = dynamic_cast<const SerializedDetailsNode*>(node)) {
        // The caller has placed the first element on its line.
        if (serialized->unencodable) return Outcome::Unencodable;
        std::size_t begin = 0;
        for (const std::size_t end : serialized->ends) {
            if (begin != 0 && step >= 0) AppendIndentation(out, indent);
            out.append(serialized->text, begin, end - begin);
            begin = end;
            if (!Hand(out, sink)) return Outcome::Unencodable;
        }
        return Outcome::Written;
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
    // After a node only the toolkit writes, the rest is still gone through:
    // a text without UTF-8 form anywhere fails the whole document.
    Outcome result = Outcome::Written;
    for (; child != nullptr; child = child->GetNext()) {
        if (step >= 0 && child->GetType() != wxXML_TEXT_NODE) AppendIndentation(out, indent + step);
        const Outcome done = AppendNode(out, child, indent + step, step, sink);
        if (done == Outcome::Unencodable) return done;
        if (done == Outcome::Unsupported) result = done;
        if (!Hand(out, sink)) return Outcome::Unencodable;
        prev = child;
    }
    if (step >= 0 && prev->GetType() != wxXML_TEXT_NODE) AppendIndentation(out, indent);
    out += "</";
    AQUA_APPEND(node->GetName(), Escape::None);
    out += '>';
    return result;
}

// Writes into `out`; with a sink, `out` is handed over in pieces and holds
// only the last one at the end.
Outcome WriteDirect(const wxXmlDocument& doc, int step, std::string& out, ChunkSink* sink) {
    // What only the toolkit writes is still gone through for texts without
    // a UTF-8 form, which the toolkit would write broken and call success.
    Outcome result = Outcome::Written;
    if (doc.GetFileEncoding().CmpNoCase(wxS("UTF-8")) != 0 || doc.GetEOL() != wxS("\n") ||
        doc.GetDoctype().IsValid() || !doc.GetDoctype().GetRootName().empty())
        result = Outcome::Unsupported;
    out.clear();
    if (sink != nullptr) out.reserve(2 * kChunkBytes);
    out += "<?xml version=\"";
    AQUA_APPEND(doc.GetVersion(), Escape::None);
    out += "\" encoding=\"";
    AQUA_APPEND(doc.GetFileEncoding(), Escape::None);
    out += "\"?>\n";
    for (const wxXmlNode* node = doc.GetDocumentNode()->GetChildren(); node != nullptr; node = node->GetNext()) {
        const Outcome done = AppendNode(out, node, 0, step, sink);
        if (done == Outcome::Unencodable) return done;
        if (done == Outcome::Unsupported) result = done;
        out += '\n';
    }
    return result;
}

#undef AQUA_APPEND

} // namespace

bool AppendEscaped(std::string& out, const wxString& text, bool attribute) {
    return AppendText(out, text, attribute ? Escape::Attribute : Escape::Text);
}

bool AppendUtf8(std::string& out, const wxString& text) { return AppendText(out, text, Escape::None); }

WriteOutcome WriteProjectXml(const wxXmlDocument& doc, ChunkSink& sink) {
    constexpr int kIndent = 2;
    if (!doc.IsOk()) return WriteOutcome::Unencodable;
    std::string piece;
    const Outcome direct = WriteDirect(doc, kIndent, piece, &sink);
    if (direct != Outcome::Written) return direct;
    return piece.empty() || sink.Take(piece) ? WriteOutcome::Written : WriteOutcome::Unencodable;
}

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
    // What could not be loaded again is not written.
    if (m_bytes.size() + bytes.size() > kMaxDocumentBytes) return false;
    m_bytes.append(bytes);
    return true;
}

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
    // What could not be loaded again is not written.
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

bool WriteXml(const wxXmlDocument& doc, std::string& bytes) {
    constexpr int kIndent = 2;
    if (!doc.IsOk()) return false;
    const Outcome direct = WriteDirect(doc, kIndent, bytes, nullptr);
    if (direct == Outcome::Written) return true;
    bytes.clear();
    if (direct == Outcome::Unencodable) return false;
    StringOutput out(bytes);
    if (!doc.Save(out, kIndent)) {
        bytes.clear();
        return false;
    }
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

bool Inflate(const char* data, std::size_t size, std::size_t limit, std::string& out) {
    out.clear();
    if (data == nullptr || size == 0) return false;
    z_stream zs{};
    // 15 + 32: a zlib or a gzip header, detected from the data.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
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
