// Reading outside XML into the toolkit's tree. The tree is built exactly as the toolkit's own
// loader builds it - same parser, same handlers, same 1024-byte feeding, so
// text is split and white space dropped in the same places - only without its
// costly text conversions. Documents made only of elements, attributes and
// white space (every project document this library writes) are read by a much
// faster reader of that subset; whatever it does not take on is read by the
// full parser, which also decides what is an error.
#include <aquacommon/xml_parse.h>

#include <aquacommon/utf8.h>
#include <aquacommon/work_meter.h>
#include <aquadata/keyed_hash.h>

#include <wx/fontmap.h>
#include <wx/strconv.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace aquacommon {

namespace {

static_assert(wxUSE_UNICODE_WCHAR, "wxString is expected to hold wchar_t");

bool StartsWith(const char* p, const char* end, const char* text) {
    const std::size_t n = std::strlen(text);
    return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, text, n) == 0;
}

enum class Doctype { None, ExternalOnly, WithSubset };

// Walks the prolog (declaration, processing instructions, comments, blanks)
// up to the root element and tells what document type declaration stands
// there: none, one that only names an outside definition (which is never
// read), or one with an internal subset, where entities can be declared.
Doctype FindDoctype(const char* p, const char* end) {
    if (StartsWith(p, end, "\xEF\xBB\xBF")) p += 3;
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++p;
        } else if (StartsWith(p, end, "<?")) {
            const char* close = static_cast<const char*>(memmem(p, end - p, "?>", 2));
            if (close == nullptr) return Doctype::None;
            p = close + 2;
        } else if (StartsWith(p, end, "<!--")) {
            const char* close = static_cast<const char*>(memmem(p + 4, end - p - 4, "-->", 3));
            if (close == nullptr) return Doctype::None;
            p = close + 3;
        } else if (StartsWith(p, end, "<!DOCTYPE")) {
            // Up to its closing '>', quoted literals skipped: an opening '['
            // outside them starts an internal subset.
            for (char quote = 0; p < end; ++p) {
                if (quote != 0) {
                    if (*p == quote) quote = 0;
                } else if (*p == '"' || *p == '\'') {
                    quote = *p;
                } else if (*p == '[') {
                    return Doctype::WithSubset;
                } else if (*p == '>') {
                    return Doctype::ExternalOnly;
                }
            }
            return Doctype::WithSubset;
        } else {
            // Any other declaration before the root is refused like a subset.
            return StartsWith(p, end, "<!") ? Doctype::WithSubset : Doctype::None;
        }
    }
    return Doctype::None;
}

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
    // Cannot happen with the parsers' output; keep what the toolkit would.
    if (k == std::string::npos) return wxString::FromUTF8Unchecked(s, n);
    return wxString(w, k);
}

bool IsWhiteOnly(const wxString& text) {
    const wchar_t* p = text.wx_str();
    for (std::size_t i = 0, n = text.length(); i < n; ++i)
        if (p[i] != L' ' && p[i] != L'\t' && p[i] != L'\n' && p[i] != L'\r') return false;
    return true;
}

// ---- What a tree costs ----------------------------------------------------------
// The heap bytes a node, an attribute or a text of the tree takes, as the C
// library's allocator hands out blocks (at least 32 bytes, 8 bytes of header,
// 16-byte steps); a string of up to 3 characters lives inside its object.

constexpr std::size_t Block(std::size_t n) { return std::max<std::size_t>(32, (n + 8 + 15) & ~std::size_t{15}); }

// UTF-8 bytes are never fewer than the characters they decode to.
constexpr std::size_t TextCost(std::size_t utf8Bytes) {
    return utf8Bytes <= 3 ? 0 : Block((utf8Bytes + 1) * sizeof(wchar_t));
}

// An attribute's value is decoded into its string, which grows from the room
// inside its object to twice that at least: 4 or 5 characters take room
// for 6.
constexpr std::size_t ValueCost(std::size_t utf8Bytes) {
    return utf8Bytes <= 3 ? 0 : Block((std::max<std::size_t>(utf8Bytes, 6) + 1) * sizeof(wchar_t));
}

// Measured as the heap a tree of 200,000 elements takes: 160 bytes an empty
// element, 128 more for each attribute of a short name and value, 1,424 a
// detail element as projects write it (6 attributes), as charged here.
constexpr std::size_t kNodeCost = Block(sizeof(wxXmlNode));
constexpr std::size_t kAttributeCost = Block(sizeof(wxXmlAttribute));

constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// What keeping one distinct name takes, under a bound on them: the parser's
// entry of it in its table of names with its copy of the name, and the
// reader's, with the name in UTF-8 and decoded. Measured as the memory a
// document of 100,000 new names of 4 attributes an element takes beyond one
// that uses the same four names again and again: 237, 367, 462 and 606 bytes
// a name of 8, 24, 40 and 64 characters.
constexpr std::size_t NameCost(std::size_t utf8Bytes) { return 192 + 8 * utf8Bytes; }

// Names are kept under a hash keyed per process, looked up by their UTF-8
// bytes.
struct NameHash : aquadata::KeyedHash {
    using is_transparent = void;
};

// Builds the toolkit's tree from the events of either reader, within the
// document's budget.
class TreeBuilder {
public:
    using LineSource = int (*)(const void*);

    TreeBuilder(wxXmlNode* document, std::size_t budget, const XmlParseOptions& options)
        : m_node(document),
          m_meter(options.meter),
          m_budget(budget),
          m_maxDepth(options.maxDepth),
          m_maxAttributes(options.maxAttributes),
          m_maxNames(options.maxNames),
          m_keepWhitespace(options.keepWhitespace) {}

    void SetLineSource(LineSource source, const void* context) {
        m_lineSource = source;
        m_lineContext = context;
    }

    bool OverBudget() const { return m_overBudget; }

    // Counts `steps` of the parse as done on the reading's meter; false (and
    // the document over its budget) once the meter is spent.
    bool Done(std::size_t steps) {
        if (m_meter == nullptr || m_meter->Done(steps)) return true;
        m_overBudget = true;
        return false;
    }

    bool TooManyNames() const { return m_tooManyNames; }
    void RefuseNames() { m_tooManyNames = true; }
    std::size_t MaxAttributes() const { return m_maxAttributes; }
    // The distinct names read so far, under a bound (0 without one).
    std::size_t Names() const { return m_maxNames == kUnbounded ? 0 : m_namesKept + m_moreNames.size(); }

    // Counts the name of an attribute the tree does not keep (one beyond
    // maxAttributes) as the parser has kept it; false when it is one too many.
    bool CountName(std::string_view name) { return m_maxNames == kUnbounded || Name(name) != nullptr; }

    // False when the document nests deeper than its limit or goes over its
    // budget: the reading stops.
    bool StartElement(std::string_view name, const std::string_view* attNames, const std::string_view* attValues,
                      std::size_t count) {
        if (++m_depth > m_maxDepth) return false;
        count = std::min(count, m_maxAttributes);
        if (!Done(1 + count)) return false;
        std::size_t cost = kNodeCost + TextCost(name.size());
        for (std::size_t i = 0; i < count; ++i)
            cost += kAttributeCost + TextCost(attNames[i].size()) + ValueCost(attValues[i].size());
        if (!Charge(cost)) return false;
        const wxString* elementName = Name(name);
        if (elementName == nullptr) return false;
        auto node = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, *elementName, wxString(), Line());
        // Attributes are chained in document order without walking the chain.
        wxXmlAttribute* last = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            const wxString* attName = Name(attNames[i]);
            if (attName == nullptr) return false;
            auto* attr = new wxXmlAttribute(*attName, wxString());
            if (last == nullptr)
                node->SetAttributes(attr);
            else
                last->SetNext(attr);
            last = attr;
            // wxString 3.2 cannot move: the value is decoded straight into the
            // attribute's own string instead of being made and then copied.
            DecodeInto(const_cast<wxString&>(attr->GetValue()), attValues[i]);
        }
        EndText();
        wxXmlNode* element = Append(node.release());
        m_lastChild = nullptr;
        m_node = element;
        return true;
    }

    void EndElement() {
        --m_depth;
        EndText();
        m_lastChild = m_node;
        m_node = m_node->GetParent();
    }

    bool Text(const char* s, std::size_t n) {
        // The parser hands text over in many pieces (one per line end and per
        // reference): they are gathered and set once, not appended one by one.
        if (!Done(1)) return false;
        if (m_lastAsText != nullptr) {
            if (!Charge(n * sizeof(wchar_t))) return false;
            m_pendingText.append(s, n);
            return true;
        }
        wxString text = DecodeWith(m_scratch, s, n);
        // Copied from the toolkit's loader on purpose, to build its tree:
        // text that starts with a chunk of white space only loses that chunk.
        if (!m_keepWhitespace && IsWhiteOnly(text)) return true;
        if (!Charge(kNodeCost + TextCost(4) + TextCost(n))) return false;
        m_lastAsText = Append(new wxXmlNode(wxXML_TEXT_NODE, wxS("text"), text, Line()));
        return true;
    }

    bool StartCdata() {
        EndText();
        if (!Done(1)) return false;
        if (!Charge(kNodeCost + TextCost(5))) return false;
        m_lastAsText = Append(new wxXmlNode(wxXML_CDATA_SECTION_NODE, wxS("cdata"), wxS(""), Line()));
        return true;
    }

    void EndCdata() { EndText(); }

    bool Comment(std::string_view text) {
        EndText();
        if (!Done(1)) return false;
        if (!Charge(kNodeCost + TextCost(7) + TextCost(text.size()))) return false;
        Append(new wxXmlNode(wxXML_COMMENT_NODE, wxS("comment"), Decode(text), Line()));
        return true;
    }

    bool ProcessingInstruction(std::string_view target, std::string_view text) {
        EndText();
        if (!Done(1)) return false;
        if (!Charge(kNodeCost + TextCost(target.size()) + TextCost(text.size()))) return false;
        Append(new wxXmlNode(wxXML_PI_NODE, Decode(target), Decode(text), Line()));
        return true;
    }

    // Only the declaration is looked at: its version and encoding are kept,
    // read as the toolkit's loader reads them, on purpose (the text after
    // `name=` up to the next quote of the kind that opened it).
    void Declaration(std::string_view text) {
        if (text.size() <= 6 || text.substr(0, 6) != "<?xml ") return;
        const wxString decl = Decode(text);
        int pos = decl.Find(wxS("encoding="));
        if (pos != wxNOT_FOUND) m_encoding = decl.Mid(pos + 10).BeforeFirst(decl[static_cast<std::size_t>(pos) + 9]);
        pos = decl.Find(wxS("version="));
        if (pos != wxNOT_FOUND) m_version = decl.Mid(pos + 9).BeforeFirst(decl[static_cast<std::size_t>(pos) + 8]);
    }

    const wxString& Encoding() const { return m_encoding; }
    const wxString& Version() const { return m_version; }

private:
    bool Charge(std::size_t bytes) {
        m_spent += bytes;
        if (m_spent > m_budget) m_overBudget = true;
        return !m_overBudget;
    }

    wxString Decode(std::string_view s) { return DecodeWith(m_scratch, s.data(), s.size()); }

    void DecodeInto(wxString& target, std::string_view s) {
        if (s.empty()) return;
        wchar_t local[128];
        wchar_t* w = local;
        if (s.size() > std::size(local)) {
            m_scratch.resize(s.size());
            w = m_scratch.data();
        }
        const std::size_t k = DecodeUtf8(s.data(), s.size(), w);
        if (k == std::string::npos)
            target = wxString::FromUTF8Unchecked(s.data(), s.size());
        else
            target.assign(w, k);
    }

    // Element and attribute names repeat (six attribute names for every
    // detail): the few seen first are decoded once and copied after that.
    // Under a bound on names every name is kept, the rest under a keyed
    // hash, so that each is counted once; null when a new name is one more
    // than the bound allows, or keeping it goes over the budget.
    const wxString* Name(std::string_view s) {
        for (std::size_t i = 0; i < m_namesKept; ++i)
            if (m_names[i].utf8 == s) return &m_names[i].name;
        const bool bounded = m_maxNames != kUnbounded;
        if (bounded) {
            const auto found = m_moreNames.find(s);
            if (found != m_moreNames.end()) return &found->second;
            if (m_namesKept + m_moreNames.size() >= m_maxNames) {
                m_tooManyNames = true;
                return nullptr;
            }
            if (!Charge(NameCost(s.size()))) return nullptr;
        }
        if (m_namesKept < m_names.size()) {
            KeptName& kept = m_names[m_namesKept++];
            kept.utf8 = s;
            kept.name = Decode(s);
            return &kept.name;
        }
        if (bounded) return &m_moreNames.emplace(std::string(s), Decode(s)).first->second;
        m_nameScratch = Decode(s);
        return &m_nameScratch;
    }

    int Line() const { return m_lineSource(m_lineContext); }

    wxXmlNode* Append(wxXmlNode* node) {
        m_node->InsertChildAfter(node, m_lastChild);
        m_lastChild = node;
        return node;
    }

    // Sets the gathered text of the text node being read and ends it.
    void EndText() {
        if (m_lastAsText != nullptr && !m_pendingText.empty())
            m_lastAsText->SetContent(m_lastAsText->GetContent() + Decode(m_pendingText));
        m_pendingText.clear();
        m_lastAsText = nullptr;
    }

    static constexpr std::size_t kNamesKept = 32;

    wxXmlNode* m_node;                 // the element being read
    WorkMeter* const m_meter;          // the reading's, for its ceiling of time
    wxXmlNode* m_lastChild = nullptr;  // its last child so far
    wxXmlNode* m_lastAsText = nullptr; // its last text child, while text goes on
    std::string m_pendingText;         // UTF-8 text of m_lastAsText not yet set
    int m_depth = 0;                   // elements open
    const std::size_t m_budget;
    const int m_maxDepth;
    const std::size_t m_maxAttributes;
    const std::size_t m_maxNames;
    const bool m_keepWhitespace;
    std::size_t m_spent = 0;
    bool m_overBudget = false;
    bool m_tooManyNames = false;
    LineSource m_lineSource = nullptr;
    const void* m_lineContext = nullptr;
    wxString m_encoding = wxS("UTF-8");
    wxString m_version;
    std::wstring m_scratch;
    struct KeptName {
        std::string utf8;
        wxString name;
    };
    // A fixed table: a block of this size taken from the heap while the
    // tree is built makes the C library's allocator sort all the small blocks
    // freed before (those of the last tree) at once.
    std::array<KeptName, kNamesKept> m_names;
    std::size_t m_namesKept = 0;
    // The names after the first kNamesKept, under a bound on names.
    std::unordered_map<std::string, wxString, NameHash, std::equal_to<>> m_moreNames;
    wxString m_nameScratch;
};

// ---- Names of encodings ---------------------------------------------------------

// Encoding names compared as encoding names are, without regard to case.
bool SameName(std::string_view name, std::string_view other) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return name.size() == other.size() &&
           std::equal(name.begin(), name.end(), other.begin(), [&](char a, char b) { return upper(a) == upper(b); });
}

// A name the registries of encodings give one of those read here (its own
// and its aliases), with what reads it.
struct RegisteredName {
    std::string_view name;
    // The encoding's name as the parser knows it, or as this reader does
    // (the wide ones, which are rewritten before they are read).
    std::string_view encoding;
    // The toolkit's converter of an encoding of one byte a character the
    // parser does not know; wxFONTENCODING_SYSTEM for the others.
    wxFontEncoding oneByte = wxFONTENCODING_SYSTEM;
};

// The names and aliases the character set registry gives the encodings read
// here, and "UTF8" and "ASCII", which documents declare as often; not those
// a declaration can't hold (an encoding's name starts with a letter and
// holds no colon). The parser knows UTF-8, UTF-16 (and either byte order),
// ISO-8859-1 and US-ASCII by those names alone, and the toolkit's converter
// knows the others by some of theirs.
constexpr RegisteredName kRegisteredNames[] = {
    {"UTF-8", "UTF-8"},
    {"csUTF8", "UTF-8"},
    {"UTF8", "UTF-8"},
    {"US-ASCII", "US-ASCII"},
    {"ANSI_X3.4-1968", "US-ASCII"},
    {"iso-ir-6", "US-ASCII"},
    {"ANSI_X3.4-1986", "US-ASCII"},
    {"ISO646-US", "US-ASCII"},
    {"us", "US-ASCII"},
    {"IBM367", "US-ASCII"},
    {"cp367", "US-ASCII"},
    {"csASCII", "US-ASCII"},
    {"ASCII", "US-ASCII"},
    {"ISO-8859-1", "ISO-8859-1", wxFONTENCODING_ISO8859_1},
    {"iso-ir-100", "ISO-8859-1", wxFONTENCODING_ISO8859_1},
    {"ISO_8859-1", "ISO-8859-1", wxFONTENCODING_ISO8859_1},
    {"latin1", "ISO-8859-1", wxFONTENCODING_ISO8859_1},
    {"l1", "ISO-8859-1", wxFONTENCODING_ISO8859_1},
    {"IBM819", "ISO-8859-1", wxFONTENCODING_ISO8859_1},
    {"CP819", "ISO-8859-1", wxFONTENCODING_ISO8859_1},
    {"csISOLatin1", "ISO-8859-1", wxFONTENCODING_ISO8859_1},
    {"UTF-16", "UTF-16"},
    {"csUTF16", "UTF-16"},
    {"UTF-16BE", "UTF-16BE"},
    {"csUTF16BE", "UTF-16BE"},
    {"UTF-16LE", "UTF-16LE"},
    {"csUTF16LE", "UTF-16LE"},
    {"ISO-10646-UCS-2", "ISO-10646-UCS-2"},
    {"csUnicode", "ISO-10646-UCS-2"},
    {"UTF-32", "UTF-32"},
    {"csUTF32", "UTF-32"},
    {"UTF-32BE", "UTF-32BE"},
    {"csUTF32BE", "UTF-32BE"},
    {"UTF-32LE", "UTF-32LE"},
    {"csUTF32LE", "UTF-32LE"},
    {"ISO-10646-UCS-4", "ISO-10646-UCS-4"},
    {"csUCS4", "ISO-10646-UCS-4"},
    {"ISO-8859-2", "ISO-8859-2", wxFONTENCODING_ISO8859_2},
    {"iso-ir-101", "ISO-8859-2", wxFONTENCODING_ISO8859_2},
    {"ISO_8859-2", "ISO-8859-2", wxFONTENCODING_ISO8859_2},
    {"latin2", "ISO-8859-2", wxFONTENCODING_ISO8859_2},
    {"l2", "ISO-8859-2", wxFONTENCODING_ISO8859_2},
    {"csISOLatin2", "ISO-8859-2", wxFONTENCODING_ISO8859_2},
    {"ISO-8859-3", "ISO-8859-3", wxFONTENCODING_ISO8859_3},
    {"iso-ir-109", "ISO-8859-3", wxFONTENCODING_ISO8859_3},
    {"ISO_8859-3", "ISO-8859-3", wxFONTENCODING_ISO8859_3},
    {"latin3", "ISO-8859-3", wxFONTENCODING_ISO8859_3},
    {"l3", "ISO-8859-3", wxFONTENCODING_ISO8859_3},
    {"csISOLatin3", "ISO-8859-3", wxFONTENCODING_ISO8859_3},
    {"ISO-8859-4", "ISO-8859-4", wxFONTENCODING_ISO8859_4},
    {"iso-ir-110", "ISO-8859-4", wxFONTENCODING_ISO8859_4},
    {"ISO_8859-4", "ISO-8859-4", wxFONTENCODING_ISO8859_4},
    {"latin4", "ISO-8859-4", wxFONTENCODING_ISO8859_4},
    {"l4", "ISO-8859-4", wxFONTENCODING_ISO8859_4},
    {"csISOLatin4", "ISO-8859-4", wxFONTENCODING_ISO8859_4},
    {"ISO-8859-5", "ISO-8859-5", wxFONTENCODING_ISO8859_5},
    {"iso-ir-144", "ISO-8859-5", wxFONTENCODING_ISO8859_5},
    {"ISO_8859-5", "ISO-8859-5", wxFONTENCODING_ISO8859_5},
    {"cyrillic", "ISO-8859-5", wxFONTENCODING_ISO8859_5},
    {"csISOLatinCyrillic", "ISO-8859-5", wxFONTENCODING_ISO8859_5},
    {"ISO-8859-6", "ISO-8859-6", wxFONTENCODING_ISO8859_6},
    {"iso-ir-127", "ISO-8859-6", wxFONTENCODING_ISO8859_6},
    {"ISO_8859-6", "ISO-8859-6", wxFONTENCODING_ISO8859_6},
    {"ECMA-114", "ISO-8859-6", wxFONTENCODING_ISO8859_6},
    {"ASMO-708", "ISO-8859-6", wxFONTENCODING_ISO8859_6},
    {"arabic", "ISO-8859-6", wxFONTENCODING_ISO8859_6},
    {"csISOLatinArabic", "ISO-8859-6", wxFONTENCODING_ISO8859_6},
    {"ISO-8859-7", "ISO-8859-7", wxFONTENCODING_ISO8859_7},
    {"iso-ir-126", "ISO-8859-7", wxFONTENCODING_ISO8859_7},
    {"ISO_8859-7", "ISO-8859-7", wxFONTENCODING_ISO8859_7},
    {"ELOT_928", "ISO-8859-7", wxFONTENCODING_ISO8859_7},
    {"ECMA-118", "ISO-8859-7", wxFONTENCODING_ISO8859_7},
    {"greek", "ISO-8859-7", wxFONTENCODING_ISO8859_7},
    {"greek8", "ISO-8859-7", wxFONTENCODING_ISO8859_7},
    {"csISOLatinGreek", "ISO-8859-7", wxFONTENCODING_ISO8859_7},
    {"ISO-8859-8", "ISO-8859-8", wxFONTENCODING_ISO8859_8},
    {"iso-ir-138", "ISO-8859-8", wxFONTENCODING_ISO8859_8},
    {"ISO_8859-8", "ISO-8859-8", wxFONTENCODING_ISO8859_8},
    {"hebrew", "ISO-8859-8", wxFONTENCODING_ISO8859_8},
    {"csISOLatinHebrew", "ISO-8859-8", wxFONTENCODING_ISO8859_8},
    {"ISO-8859-9", "ISO-8859-9", wxFONTENCODING_ISO8859_9},
    {"iso-ir-148", "ISO-8859-9", wxFONTENCODING_ISO8859_9},
    {"ISO_8859-9", "ISO-8859-9", wxFONTENCODING_ISO8859_9},
    {"latin5", "ISO-8859-9", wxFONTENCODING_ISO8859_9},
    {"l5", "ISO-8859-9", wxFONTENCODING_ISO8859_9},
    {"csISOLatin5", "ISO-8859-9", wxFONTENCODING_ISO8859_9},
    {"ISO-8859-10", "ISO-8859-10", wxFONTENCODING_ISO8859_10},
    {"iso-ir-157", "ISO-8859-10", wxFONTENCODING_ISO8859_10},
    {"l6", "ISO-8859-10", wxFONTENCODING_ISO8859_10},
    {"csISOLatin6", "ISO-8859-10", wxFONTENCODING_ISO8859_10},
    {"latin6", "ISO-8859-10", wxFONTENCODING_ISO8859_10},
    {"ISO-8859-13", "ISO-8859-13", wxFONTENCODING_ISO8859_13},
    {"csISO885913", "ISO-8859-13", wxFONTENCODING_ISO8859_13},
    {"ISO-8859-14", "ISO-8859-14", wxFONTENCODING_ISO8859_14},
    {"iso-ir-199", "ISO-8859-14", wxFONTENCODING_ISO8859_14},
    {"ISO_8859-14", "ISO-8859-14", wxFONTENCODING_ISO8859_14},
    {"latin8", "ISO-8859-14", wxFONTENCODING_ISO8859_14},
    {"iso-celtic", "ISO-8859-14", wxFONTENCODING_ISO8859_14},
    {"l8", "ISO-8859-14", wxFONTENCODING_ISO8859_14},
    {"csISO885914", "ISO-8859-14", wxFONTENCODING_ISO8859_14},
    {"ISO-8859-15", "ISO-8859-15", wxFONTENCODING_ISO8859_15},
    {"ISO_8859-15", "ISO-8859-15", wxFONTENCODING_ISO8859_15},
    {"Latin-9", "ISO-8859-15", wxFONTENCODING_ISO8859_15},
    {"csISO885915", "ISO-8859-15", wxFONTENCODING_ISO8859_15},
    {"KOI8-R", "KOI8-R", wxFONTENCODING_KOI8},
    {"csKOI8R", "KOI8-R", wxFONTENCODING_KOI8},
    {"KOI8-U", "KOI8-U", wxFONTENCODING_KOI8_U},
    {"csKOI8U", "KOI8-U", wxFONTENCODING_KOI8_U},
    {"IBM437", "IBM437", wxFONTENCODING_CP437},
    {"cp437", "IBM437", wxFONTENCODING_CP437},
    {"csPC8CodePage437", "IBM437", wxFONTENCODING_CP437},
    {"IBM866", "IBM866", wxFONTENCODING_CP866},
    {"cp866", "IBM866", wxFONTENCODING_CP866},
    {"csIBM866", "IBM866", wxFONTENCODING_CP866},
    {"windows-874", "windows-874", wxFONTENCODING_CP874},
    {"cswindows874", "windows-874", wxFONTENCODING_CP874},
    {"windows-1250", "windows-1250", wxFONTENCODING_CP1250},
    {"cswindows1250", "windows-1250", wxFONTENCODING_CP1250},
    {"windows-1251", "windows-1251", wxFONTENCODING_CP1251},
    {"cswindows1251", "windows-1251", wxFONTENCODING_CP1251},
    {"windows-1252", "windows-1252", wxFONTENCODING_CP1252},
    {"cswindows1252", "windows-1252", wxFONTENCODING_CP1252},
    {"windows-1253", "windows-1253", wxFONTENCODING_CP1253},
    {"cswindows1253", "windows-1253", wxFONTENCODING_CP1253},
    {"windows-1254", "windows-1254", wxFONTENCODING_CP1254},
    {"cswindows1254", "windows-1254", wxFONTENCODING_CP1254},
    {"windows-1256", "windows-1256", wxFONTENCODING_CP1256},
    {"cswindows1256", "windows-1256", wxFONTENCODING_CP1256},
    {"windows-1257", "windows-1257", wxFONTENCODING_CP1257},
    {"cswindows1257", "windows-1257", wxFONTENCODING_CP1257},
};

const RegisteredName* FindRegisteredName(std::string_view name) {
    for (const RegisteredName& registered : kRegisteredNames)
        if (SameName(name, registered.name)) return &registered;
    return nullptr;
}

// The encoding a declaration names: the name the parser or this reader
// knows it by for a name of the registry, else the name as it stands.
std::string_view EncodingNamed(std::string_view name) {
    const RegisteredName* registered = FindRegisteredName(name);
    return registered != nullptr ? registered->encoding : name;
}

bool White(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding a declaration in one-byte characters at `line` names: the
// name as written (empty when it names none), where it starts, and its line
// and column as the parser counts them.
struct DeclaredName {
    std::string_view name;
    std::size_t line = 1;
    std::size_t column = 0;
};

DeclaredName FindDeclaredName(const char* line, const char* end) {
    const char* p = line;
    if (!StartsWith(p, end, "<?xml") || end - p < 6 || !White(p[5])) return {};
    p += 5;
    const auto* close = static_cast<const char*>(memmem(p, static_cast<std::size_t>(end - p), "?>", 2));
    if (close == nullptr) return {};
    // The pseudo-attribute `encoding`, after white space, outside the
    // quoted values of the others.
    while (p < close) {
        if (*p == '"' || *p == '\'') {
            const auto* after =
                static_cast<const char*>(std::memchr(p + 1, *p, static_cast<std::size_t>(close - p - 1)));
            if (after == nullptr) return {};
            p = after + 1;
            continue;
        }
        if (!White(p[-1]) || !StartsWith(p, close, "encoding")) {
            ++p;
            continue;
        }
        const char* q = p + 8;
        while (q < close && White(*q)) ++q;
        if (q == close || *q != '=') return {};
        ++q;
        while (q < close && White(*q)) ++q;
        if (q == close || (*q != '"' && *q != '\'')) return {};
        const auto* after = static_cast<const char*>(std::memchr(q + 1, *q, static_cast<std::size_t>(close - q - 1)));
        if (after == nullptr) return {};
        DeclaredName found;
        found.name = std::string_view(q + 1, static_cast<std::size_t>(after - q - 1));
        // Where the name starts, as the parser counts lines and columns.
        const char* lineStart = line;
        for (const char* c = line; c <= q; ++c) {
            if (*c == '\n' || (*c == '\r' && c[1] != '\n')) {
                ++found.line;
                lineStart = c + 1;
            }
        }
        found.column = static_cast<std::size_t>(q + 1 - lineStart);
        return found;
    }
    return {};
}

// The parser knows UTF-8 by that name alone, and by no other can it be
// given to it after it starts. A document that declares it by another name
// of the registry is read as UTF-8 by telling the parser so before it
// starts: it then reads the document so and takes no other encoding from
// its declaration (a mark against the declaration is refused before,
// FindEncodingConflict).
void ReadUtf8UnderItsOtherNames(XML_Parser parser, std::string_view document) {
    const char* p = document.data();
    const char* end = p + document.size();
    if (StartsWith(p, end, "\xEF\xBB\xBF")) p += 3;
    const DeclaredName declared = FindDeclaredName(p, end);
    if (!declared.name.empty() && !SameName(declared.name, "UTF-8") && SameName(EncodingNamed(declared.name), "UTF-8"))
        XML_SetEncoding(parser, "UTF-8");
}

// ---- The full parser ------------------------------------------------------------

// The encodings of one byte per character that the toolkit converts, by the
// names it knows them (ISO-8859-x, KOI8-R and -U, the single-byte Windows and
// DOS code pages). ISO-8859-12 was never made; the toolkit's converter
// composes letters of windows-1255 and -1258 with the marks after them.
constexpr std::array kOneByteEncodings = {
    wxFONTENCODING_ISO8859_1,  wxFONTENCODING_ISO8859_2,  wxFONTENCODING_ISO8859_3,  wxFONTENCODING_ISO8859_4,
    wxFONTENCODING_ISO8859_5,  wxFONTENCODING_ISO8859_6,  wxFONTENCODING_ISO8859_7,  wxFONTENCODING_ISO8859_8,
    wxFONTENCODING_ISO8859_9,  wxFONTENCODING_ISO8859_10, wxFONTENCODING_ISO8859_11, wxFONTENCODING_ISO8859_13,
    wxFONTENCODING_ISO8859_14, wxFONTENCODING_ISO8859_15, wxFONTENCODING_KOI8,       wxFONTENCODING_KOI8_U,
    wxFONTENCODING_CP437,      wxFONTENCODING_CP866,      wxFONTENCODING_CP874,      wxFONTENCODING_CP1250,
    wxFONTENCODING_CP1251,     wxFONTENCODING_CP1252,     wxFONTENCODING_CP1253,     wxFONTENCODING_CP1254,
    wxFONTENCODING_CP1256,     wxFONTENCODING_CP1257,
};

struct ExpatContext {
    XML_Parser parser = nullptr;
    TreeBuilder* builder = nullptr;
    std::vector<std::string_view> names, values;
    // Thrown by a handler (out of memory): kept and thrown again once the
    // parser has returned, never unwound through its C frames.
    std::exception_ptr failure;
    // Handler calls so far: none during a chunk means the parser is inside
    // one long piece of markup.
    std::size_t events = 0;
};

// Runs one handler; a refusal (false) or an exception stops the parser.
template <typename Handler>
void Run(void* data, Handler&& handler) {
    auto& ctx = *static_cast<ExpatContext*>(data);
    ++ctx.events;
    try {
        if (!handler(ctx)) XML_StopParser(ctx.parser, XML_FALSE);
    } catch (...) {
        ctx.failure = std::current_exception();
        XML_StopParser(ctx.parser, XML_FALSE);
    }
}

int ExpatLine(const void* data) {
    return static_cast<int>(XML_GetCurrentLineNumber(static_cast<const ExpatContext*>(data)->parser));
}

extern "C" {

void OnStartElement(void* data, const char* name, const char** atts) {
    Run(data, [&](ExpatContext& ctx) {
        ctx.names.clear();
        ctx.values.clear();
        const std::size_t keep = ctx.builder->MaxAttributes();
        const char** a = atts;
        for (; *a != nullptr && ctx.names.size() < keep; a += 2) {
            ctx.names.emplace_back(a[0]);
            ctx.values.emplace_back(a[1]);
        }
        if (!ctx.builder->StartElement(name, ctx.names.data(), ctx.values.data(), ctx.names.size())) return false;
        // The parser has kept the names of the attributes the tree does not.
        for (; *a != nullptr; a += 2)
            if (!ctx.builder->CountName(*a)) return false;
        return true;
    });
}

void OnEndElement(void* data, const char*) {
    Run(data, [](ExpatContext& ctx) {
        ctx.builder->EndElement();
        return true;
    });
}

void OnText(void* data, const char* s, int len) {
    Run(data, [&](ExpatContext& ctx) { return ctx.builder->Text(s, static_cast<std::size_t>(len)); });
}

void OnStartCdata(void* data) {
    Run(data, [](ExpatContext& ctx) { return ctx.builder->StartCdata(); });
}

void OnEndCdata(void* data) {
    Run(data, [](ExpatContext& ctx) {
        ctx.builder->EndCdata();
        return true;
    });
}

void OnComment(void* data, const char* text) {
    Run(data, [&](ExpatContext& ctx) { return ctx.builder->Comment(text); });
}

void OnProcessingInstruction(void* data, const char* target, const char* text) {
    Run(data, [&](ExpatContext& ctx) { return ctx.builder->ProcessingInstruction(target, text); });
}

void OnDefault(void* data, const char* s, int len) {
    Run(data, [&](ExpatContext& ctx) {
        ctx.builder->Declaration(std::string_view(s, static_cast<std::size_t>(len)));
        return true;
    });
}

// Encodings the parser does not know are read only when every character of
// them is one byte: the parser then takes a table of what each byte means,
// made here by the toolkit's converter one byte at a time. A byte alone is no
// character of a wider encoding (UTF-16 or UTF-32 under their other names,
// the Asian code pages), nor of the code pages whose converter composes a
// letter with the mark after it (Hebrew, Vietnamese): those are refused, as
// is any name the toolkit does not know, rather than guessed at. Unlike the
// toolkit's loader, whose table gives every byte the encoding leaves
// undefined one arbitrary character, such a byte makes the document
// malformed. `refused`, when given, receives the name of a refused encoding.
int OnUnknownEncoding(void* refused, const XML_Char* name, XML_Encoding* info) {
    try {
        // The registry's names first, then those the converter knows.
        const RegisteredName* registered = FindRegisteredName(name);
        if (registered != nullptr && registered->encoding == "US-ASCII") {
            for (int byte = 0; byte < 256; ++byte) info->map[byte] = byte < 0x80 ? byte : -1;
            info->data = nullptr;
            info->convert = nullptr;
            info->release = nullptr;
            return 1;
        }
        const wxFontEncoding encoding = registered != nullptr && registered->oneByte != wxFONTENCODING_SYSTEM
                                            ? registered->oneByte
                                            : wxFontMapperBase::GetEncodingFromName(wxString::FromUTF8(name));
        if (std::find(kOneByteEncodings.begin(), kOneByteEncodings.end(), encoding) != kOneByteEncodings.end()) {
            const wxCSConv conv(encoding);
            if (conv.IsOk()) {
                info->map[0] = 0;
                for (int byte = 1; byte < 256; ++byte) {
                    const char in = static_cast<char>(byte);
                    wchar_t out[2];
                    info->map[byte] = conv.ToWChar(out, std::size(out), &in, 1) == 1 ? static_cast<int>(out[0]) : -1;
                }
                info->data = nullptr;
                info->convert = nullptr;
                info->release = nullptr;
                return 1;
            }
        }
        if (refused != nullptr) *static_cast<std::string*>(refused) = name;
    } catch (...) {
        // Out of memory: the encoding counts as unknown.
    }
    return 0;
}

} // extern "C"

// The parser keeps every distinct element and attribute name it meets until
// the document ends, in an allocation of its own made before any handler sees
// the element naming it: a document of millions of names, in one element or
// over many, costs seconds there alone. The tree builder counts the names the
// handlers see; beneath it the parser's allocations are counted, and refused
// beyond what the bound on names leaves room for, so that one element of a
// flood of names is stopped while the parser reads it too. The parser's
// allocator takes no context: the count of the parse running on this thread
// is found here.
struct ParserAllocations {
    std::size_t left;
    bool refused = false;
};

thread_local ParserAllocations* t_allocations = nullptr;

bool TakeAllocation() {
    ParserAllocations* count = t_allocations;
    if (count == nullptr) return true;
    if (count->left == 0) {
        count->refused = true;
        return false;
    }
    --count->left;
    return true;
}

extern "C" {
void* ParserMalloc(std::size_t size) { return TakeAllocation() ? std::malloc(size) : nullptr; }
void* ParserRealloc(void* p, std::size_t size) { return TakeAllocation() ? std::realloc(p, size) : nullptr; }
void ParserFree(void* p) { std::free(p); }
}

// Besides one for each name, the parser allocates its buffer, its tables, a
// few for each kilobyte of names it keeps, and a tag for each element open at
// once, whose name grows by doubling (some 8 allocations a level for names of
// 200 characters).
std::size_t AllocationsAllowed(const XmlParseOptions& options) {
    if (options.maxNames == kUnbounded) return kUnbounded;
    const std::size_t names = options.maxNames;
    return names + names / 16 + 16 * static_cast<std::size_t>(std::max(options.maxDepth, 0)) + 1024;
}

// False when the document is refused; an exception of the tree builder passes.
bool ParseFull(const char* data, std::size_t size, TreeBuilder& builder, const XmlParseOptions& options) {
    ParserAllocations allocations{AllocationsAllowed(options)};
    ParserAllocations* const outer = t_allocations;
    t_allocations = &allocations;
    struct Restore {
        ParserAllocations* outer;
        ~Restore() { t_allocations = outer; }
    } restore{outer};
    static const XML_Memory_Handling_Suite kCounted{ParserMalloc, ParserRealloc, ParserFree};
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> owner(
        XML_ParserCreate_MM(nullptr, &kCounted, nullptr), XML_ParserFree);
    XML_Parser parser = owner.get();
    if (parser == nullptr) throw std::bad_alloc();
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
    ReadUtf8UnderItsOtherNames(parser, std::string_view(data, size));

    // Fed in the same chunks as the toolkit's loader reads its stream, on
    // purpose: where text is split, and so which white space it drops,
    // depends on them. The parser reads an unfinished piece of markup again
    // from its start with every chunk, so one long tag or comment would cost
    // time growing with the square of its length: while a chunk brings no
    // event, the next one is twice as long. Chunks stay whole multiples of
    // the toolkit's, so text is only ever split where the toolkit splits it
    // too.
    constexpr std::size_t kChunk = 1024;
    bool ok = true;
    std::size_t offset = 0;
    std::size_t chunk = kChunk;
    bool done = false;
    do {
        const std::size_t len = std::min(chunk, size - offset);
        done = len < chunk;
        const std::size_t eventsBefore = ctx.events;
        if (XML_Parse(parser, data + offset, static_cast<int>(len), done ? 1 : 0) == XML_STATUS_ERROR) {
            ok = false;
            break;
        }
        offset += len;
        // A kilobyte read is a step, also within one long piece of markup.
        if (!builder.Done(len / kChunk)) {
            ok = false;
            break;
        }
        chunk = ctx.events == eventsBefore ? std::min(chunk * 2, std::size_t{1} << 30) : kChunk;
    } while (!done);
    if (ctx.failure) std::rethrow_exception(ctx.failure);
    if (!ok && XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY) {
        // Refused here: the document names more than it may.
        if (allocations.refused) {
            builder.RefuseNames();
            return false;
        }
        // The parser's own allocations failed: no verdict on the document.
        throw std::bad_alloc();
    }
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
        : m_p(data),
          m_end(data + size),
          m_lineMark(data),
          m_builder(builder),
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
    static bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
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
        // UTF-8 by any of its names (the full parser is told so).
        if (Pseudo(stop, "encoding", value) && !SameName(EncodingNamed(value), "UTF-8")) return false;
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
        if (ref == "lt")
            m_values += '<';
        else if (ref == "gt")
            m_values += '>';
        else if (ref == "amp")
            m_values += '&';
        else if (ref == "quot")
            m_values += '"';
        else if (ref == "apos")
            m_values += '\'';
        else if (ref[0] != '#')
            return false;
        else
            return CharacterReference(ref.substr(1));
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
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (base == 16 && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (base == 16 && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            if (v < 0) return false;
            cp = cp * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(v);
            if (cp > 0x10FFFF) return false;
        }
        const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                             (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
        if (!allowed) return false;
        return aquacommon::AppendUtf8(m_values, cp);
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

// What reading a document found besides its tree.
struct Reading {
    bool overBudget = false;
    bool tooManyNames = false;
    std::size_t names = 0;
    wxString version;
    wxString encoding;
    // Refused for a bound: no other reader is to try.
    bool Refused() const { return overBudget || tooManyNames; }
};

// Reads into a fresh document node; null when the document is not read.
std::unique_ptr<wxXmlNode> BuildTree(const char* data, std::size_t size, bool subsetOnly, std::size_t budget,
                                     const XmlParseOptions& options, Reading& reading) {
    auto docNode = std::make_unique<wxXmlNode>(wxXML_DOCUMENT_NODE, wxString());
    TreeBuilder builder(docNode.get(), budget, options);
    const bool ok = subsetOnly ? SubsetReader(data, size, builder).Run() : ParseFull(data, size, builder, options);
    reading.overBudget = builder.OverBudget();
    reading.tooManyNames = builder.TooManyNames();
    reading.names = builder.Names();
    if (!ok) return nullptr;
    reading.version = builder.Version();
    reading.encoding = builder.Encoding();
    return docNode;
}

} // namespace

namespace {

// A document of 16 or 32 bits a character, as its mark or its first
// characters show it.
struct WideForm {
    int unit = 0; // 2 or 4 bytes; 0: none of them
    bool bigEndian = false;
    bool marked = false;
};

WideForm FindWideForm(const char* data, std::size_t size) {
    const auto starts = [&](std::string_view bytes) {
        return size >= bytes.size() && std::memcmp(data, bytes.data(), bytes.size()) == 0;
    };
    using namespace std::string_view_literals;
    // A UTF-16 mark before U+0000 would make no XML: those bytes are UTF-32's mark.
    if (starts("\x00\x00\xFE\xFF"sv)) return {4, true, true};
    if (starts("\xFF\xFE\x00\x00"sv)) return {4, false, true};
    if (starts("\xFE\xFF"sv)) return {2, true, true};
    if (starts("\xFF\xFE"sv)) return {2, false, true};
    // Without a mark a document of another encoding than UTF-8 opens with
    // its declaration: "<?" in the code units of its width.
    if (starts("\x00\x00\x00\x3C\x00\x00\x00\x3F"sv)) return {4, true, false};
    if (starts("\x3C\x00\x00\x00\x3F\x00\x00\x00"sv)) return {4, false, false};
    if (starts("\x00\x3C\x00\x3F"sv)) return {2, true, false};
    if (starts("\x3C\x00\x3F\x00"sv)) return {2, false, false};
    return {};
}

const char* WideName(const WideForm& form) { return form.unit == 4 ? "UTF-32" : "UTF-16"; }

// Whether a declared name agrees with the document's width and byte order.
bool AgreesWithWidth(std::string_view name, const WideForm& form) {
    const std::string_view encoding = EncodingNamed(name);
    if (form.unit == 2)
        return SameName(encoding, "UTF-16") || SameName(encoding, form.bigEndian ? "UTF-16BE" : "UTF-16LE") ||
               SameName(encoding, "ISO-10646-UCS-2") || SameName(encoding, "UCS-2");
    return SameName(encoding, "UTF-32") || SameName(encoding, form.bigEndian ? "UTF-32BE" : "UTF-32LE") ||
           SameName(encoding, "ISO-10646-UCS-4") || SameName(encoding, "UCS-4");
}

// Decodes the document's code units after its mark into UTF-8, up to
// `limit` bytes of output (`stopAt` code units at most); false for a unit
// without a character (a lone surrogate, beyond U+10FFFF, a cut unit) when
// `strict`.
enum class Decoded { Complete, Malformed, TooLarge };

Decoded DecodeWide(const char* data, std::size_t size, const WideForm& form, std::size_t limit, bool strict,
                   std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::size_t at = form.marked ? static_cast<std::size_t>(form.unit) : 0;
    const auto unitAt = [&](std::size_t i) -> std::uint32_t {
        if (form.unit == 2)
            return form.bigEndian ? static_cast<std::uint32_t>(p[i] << 8 | p[i + 1])
                                  : static_cast<std::uint32_t>(p[i + 1] << 8 | p[i]);
        return form.bigEndian ? (std::uint32_t{p[i]} << 24 | std::uint32_t{p[i + 1]} << 16 |
                                 std::uint32_t{p[i + 2]} << 8 | p[i + 3])
                              : (std::uint32_t{p[i + 3]} << 24 | std::uint32_t{p[i + 2]} << 16 |
                                 std::uint32_t{p[i + 1]} << 8 | p[i]);
    };
    const auto unit = static_cast<std::size_t>(form.unit);
    while (size - at >= unit) {
        std::uint32_t c = unitAt(at);
        at += unit;
        if (form.unit == 2 && c >= 0xD800 && c <= 0xDBFF && size - at >= 2) {
            const std::uint32_t low = unitAt(at);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (!AppendUtf8(out, c)) {
            if (strict) return Decoded::Malformed;
            break;
        }
        if (out.size() > limit) return Decoded::TooLarge;
    }
    return at == size || !strict ? Decoded::Complete : Decoded::Malformed;
}

} // namespace

std::optional<EncodingConflict> FindEncodingConflict(const char* data, std::size_t size) {
    if (data == nullptr) return std::nullopt;
    const char* p = data;
    const char* const end = data + size;
    if (const WideForm form = FindWideForm(data, size); form.unit != 0) {
        // The declaration read in the document's own width: its first
        // characters are enough.
        std::string prolog;
        constexpr std::size_t kPrologBytes = 1024;
        DecodeWide(data, std::min(size, kPrologBytes), form, kPrologBytes, false, prolog);
        const DeclaredName declared = FindDeclaredName(prolog.data(), prolog.data() + prolog.size());
        if (!declared.name.empty() && !AgreesWithWidth(declared.name, form))
            return EncodingConflict{WideName(form), std::string(declared.name.substr(0, 64)), declared.line,
                                    declared.column};
        // A mark of UTF-16 before a declaration in one-byte characters is
        // looked at below.
        if (!(form.unit == 2 && form.marked)) return std::nullopt;
    }
    std::string mark;
    if (StartsWith(p, end, "\xEF\xBB\xBF")) {
        mark = "UTF-8";
        p += 3;
    } else if (StartsWith(p, end, "\xFF\xFE") || StartsWith(p, end, "\xFE\xFF")) {
        mark = "UTF-16";
        p += 2;
    } else {
        return std::nullopt;
    }
    // A declaration in one-byte characters right after the mark.
    const DeclaredName declared = FindDeclaredName(p, end);
    if (declared.name.empty()) return std::nullopt;
    const std::string_view encoding = EncodingNamed(declared.name);
    const bool agrees = mark == "UTF-8" ? SameName(encoding, "UTF-8")
                                        : SameName(encoding, "UTF-16") || SameName(encoding, "UTF-16LE") ||
                                              SameName(encoding, "UTF-16BE");
    if (agrees) return std::nullopt;
    // A name is a few characters; a message never carries more than 64.
    return EncodingConflict{mark, std::string(declared.name.substr(0, 64)), declared.line, declared.column};
}

WideTranscoding TranscodeWideXml(const char* data, std::size_t size, std::string& out, std::size_t limit) {
    out.clear();
    if (data == nullptr) return WideTranscoding::NotWide;
    const WideForm form = FindWideForm(data, size);
    if (form.unit == 0) return WideTranscoding::NotWide;
    // Most characters of a document are ASCII: a byte for each unit.
    out.reserve(std::min(limit, size / static_cast<std::size_t>(form.unit)) + 1);
    switch (DecodeWide(data, size, form, limit, true, out)) {
    case Decoded::Complete: break;
    case Decoded::Malformed: return WideTranscoding::Malformed;
    case Decoded::TooLarge: return WideTranscoding::TooLarge;
    }
    // The declaration now stands in UTF-8 and must say so to the reader;
    // the name it gave must be one of the document's width.
    const DeclaredName declared = FindDeclaredName(out.data(), out.data() + out.size());
    if (declared.name.empty()) {
        // Without a mark only the declaration's name tells the encoding.
        if (!form.marked) return WideTranscoding::Malformed;
        return WideTranscoding::Transcoded;
    }
    if (!AgreesWithWidth(declared.name, form)) return WideTranscoding::Conflict;
    const auto at = static_cast<std::size_t>(declared.name.data() - out.data());
    out.replace(at, declared.name.size(), "UTF-8");
    if (out.size() > limit) return WideTranscoding::TooLarge;
    return WideTranscoding::Transcoded;
}

XmlParseResult ParseXml(const char* data, std::size_t size, wxXmlDocument& doc, const XmlParseOptions& options,
                        std::size_t* names) {
    if (names != nullptr) *names = 0;
    if (data == nullptr || size == 0) return XmlParseResult::NotXml;
    // UTF-8 XML holds no zero byte; UTF-16, which the parser would also read,
    // would hide a declaration from the prolog check below.
    if (std::memchr(data, '\0', size) != nullptr) return XmlParseResult::NotXml;
    // The parser would follow the declaration against the mark.
    if (FindEncodingConflict(data, size)) return XmlParseResult::NotXml;
    switch (FindDoctype(data, data + size)) {
    case Doctype::None: break;
    case Doctype::ExternalOnly:
        if (!options.externalDoctype) return XmlParseResult::NotXml;
        break;
    case Doctype::WithSubset: return XmlParseResult::NotXml;
    }

    const std::size_t budget = options.treeBudgetFactor * size + kTreeAllowanceBytes;
    Reading reading;
    // The subset reader drops the white space between tags.
    std::unique_ptr<wxXmlNode> docNode;
    if (!options.keepWhitespace) docNode = BuildTree(data, size, true, budget, options, reading);
    if (docNode == nullptr && !reading.Refused()) docNode = BuildTree(data, size, false, budget, options, reading);
    if (reading.overBudget) return XmlParseResult::OverBudget;
    if (reading.tooManyNames) return XmlParseResult::TooManyNames;
    if (docNode == nullptr) return XmlParseResult::NotXml;

    if (!reading.version.empty()) doc.SetVersion(reading.version);
    if (!reading.encoding.empty()) doc.SetFileEncoding(reading.encoding);
    doc.SetDocumentNode(docNode.release());
    if (!doc.IsOk()) return XmlParseResult::NotXml;
    if (names != nullptr) *names = reading.names;
    return XmlParseResult::Read;
}

void HandleUnknownEncodings(XML_ParserStruct* parser, std::string& refused, std::string_view document) {
    XML_SetUnknownEncodingHandler(parser, OnUnknownEncoding, &refused);
    ReadUtf8UnderItsOtherNames(parser, document);
}

} // namespace aquacommon
