#include <aquacommon/ipoparser.h>
#include <aquacommon/xslt_transformer.h>

#include <locale.h>
#include <sys/stat.h>

#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

IPOParser::~IPOParser() = default;

namespace {

// Options for XML that comes from files and databases: no entity
// substitution, no DTD loading, no network. An external entity stays an
// unresolved reference instead of pulling in a local file.
// The tree is only read, so short texts may be stored compactly.
constexpr int kInputParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_COMPACT;
// Stylesheets are our own installed files, read as libxslt reads the ones
// they import: their entities (such as a declared &nbsp;) are substituted
// and their DTD's default attributes applied; a stylesheet can read files
// through document() anyway, so this opens nothing new. No network access.
constexpr int kStylesheetParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR;

// A stylesheet may read files (document(), imports) but never write files,
// create directories or touch the network.
xsltSecurityPrefsPtr SecurityPrefs() {
    static xsltSecurityPrefsPtr prefs = [] {
        // The libraries' global set-up must run once before parallel use.
        xmlInitParser();
        xsltInit();
        xsltSecurityPrefsPtr p = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        // Also the default for what libxslt loads while compiling (imports).
        xsltSetDefaultSecurityPrefs(p);
        return p;
    }();
    return prefs;
}

// Number formatting inside libxml2/libxslt goes through the C library, so the
// run needs the "C" locale. It is switched for the calling thread only and
// switched back however the run ends; the process locale is never changed.
class ThreadCLocale {
public:
    ThreadCLocale() {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        m_previous = uselocale(cLocale);
    }
    ~ThreadCLocale() { uselocale(m_previous); }
    ThreadCLocale(const ThreadCLocale&) = delete;
    ThreadCLocale& operator=(const ThreadCLocale&) = delete;

private:
    locale_t m_previous;
};

struct StylesheetDeleter {
    void operator()(xsltStylesheetPtr sheet) const { xsltFreeStylesheet(sheet); }
};
using SharedStylesheet = std::shared_ptr<xsltStylesheet>;

// Parsed stylesheets by path. A compiled stylesheet is read-only while it is
// applied, so parallel runs share it; a changed file is parsed again. Runs
// that ask for the same file at once wait for one parse instead of each
// parsing it.
class StylesheetCache {
public:
    SharedStylesheet Get(const std::string& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
        const Stamp stamp{info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard lock(m_mutex);
            std::shared_ptr<Entry>& slot = m_sheets[path];
            if (!slot) slot = std::make_shared<Entry>();
            entry = slot;
        }
        std::lock_guard lock(entry->mutex);
        if (entry->sheet && entry->stamp == stamp) return entry->sheet;
        SharedStylesheet sheet = Parse(path);
        if (sheet) {
            entry->stamp = stamp;
            entry->sheet = sheet;
        }
        return sheet;
    }

private:
    struct Stamp {
        ino_t inode;
        off_t size;
        time_t seconds;
        long nanoseconds;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        std::mutex mutex;
        Stamp stamp{};
        SharedStylesheet sheet;
    };

    static SharedStylesheet Parse(const std::string& path) {
        SecurityPrefs();
        xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, kStylesheetParseOptions);
        if (!doc) return nullptr;
        xsltStylesheetPtr sheet = xsltParseStylesheetDoc(doc);
        if (!sheet) {
            xmlFreeDoc(doc);
            return nullptr;
        }
        if (sheet->errors != 0) {
            xsltFreeStylesheet(sheet);
            return nullptr;
        }
        return SharedStylesheet(sheet, StylesheetDeleter());
    }

    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Entry>> m_sheets;
};

StylesheetCache& Cache() {
    static StylesheetCache cache;
    return cache;
}

// Result trees are mostly ASCII names and numbers: those are widened
// directly; anything else goes through the strict UTF-8 conversion.
wxString FromXml(const xmlChar* text) {
    if (!text) return wxString();
    wchar_t buffer[128];
    size_t n = 0;
    for (; text[n] != 0; ++n) {
        if (text[n] >= 0x80 || n == std::size(buffer)) return wxString::FromUTF8(reinterpret_cast<const char*>(text));
        buffer[n] = static_cast<wchar_t>(text[n]);
    }
    return wxString(buffer, n);
}

// The name as a parser without namespace processing reports it: "prefix:local".
wxString QualifiedName(const xmlChar* name, const xmlNs* ns) {
    if (ns && ns->prefix) return FromXml(ns->prefix) + wxS(":") + FromXml(name);
    return FromXml(name);
}

bool IsWhiteOnly(const wxString& text) {
    for (const wxUniChar c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

// Whether CopyElement copies the element whole: below it are only elements,
// texts and attributes of texts.
bool Copyable(const xmlNode* element) {
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next)
        for (const xmlNode* part = attribute->children; part; part = part->next)
            if (part->type != XML_TEXT_NODE) return false;
    for (const xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE ? !Copyable(child) : child->type != XML_TEXT_NODE) return false;
    }
    return true;
}

// Copies an element with its namespace declarations (as "xmlns" attributes,
// ahead of the others, where the serialiser writes them), attributes, texts
// and child elements. Returns false on any other kind of node. With consume,
// each child is freed as soon as it is copied: the result document and its
// copy are never whole at the same time.
bool CopyElement(xmlNode* source, wxXmlNode* target, bool consume = false) {
    for (const xmlNs* ns = source->nsDef; ns; ns = ns->next) {
        target->AddAttribute(ns->prefix ? wxS("xmlns:") + FromXml(ns->prefix) : wxString(wxS("xmlns")),
                             FromXml(ns->href));
    }
    for (const xmlAttr* attribute = source->properties; attribute; attribute = attribute->next) {
        wxString value;
        for (const xmlNode* part = attribute->children; part; part = part->next) {
            if (part->type != XML_TEXT_NODE) return false;
            value += FromXml(part->content);
        }
        target->AddAttribute(QualifiedName(attribute->name, attribute->ns), value);
    }
    wxXmlNode* last = nullptr;
    const auto append = [&](wxXmlNode* child) {
        if (last)
            target->InsertChildAfter(child, last);
        else
            target->AddChild(child);
        last = child;
    };
    // Frees the children before `next` when consuming.
    const auto copied = [&](xmlNode* next) {
        if (!consume) return;
        while (source->children != next) {
            xmlNode* done = source->children;
            xmlUnlinkNode(done);
            xmlFreeNode(done);
        }
    };
    for (xmlNode* child = source->children; child;) {
        if (child->type == XML_ELEMENT_NODE) {
            auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, QualifiedName(child->name, child->ns));
            append(element);
            if (!CopyElement(child, element)) return false;
            child = child->next;
        } else if (child->type == XML_TEXT_NODE) {
            // Adjacent texts read back as one; texts of white space alone are dropped.
            wxString text;
            for (; child && child->type == XML_TEXT_NODE; child = child->next) text += FromXml(child->content);
            if (!IsWhiteOnly(text)) append(new wxXmlNode(wxXML_TEXT_NODE, wxString(), text));
        } else {
            return false;
        }
        copied(child);
    }
    return true;
}

// The toolkit tree of a result document that is a single element tree of
// elements, attributes and texts written with the XML output method; null
// for anything else.
wxXmlNode* DirectCopy(xmlDoc* result, xsltStylesheet* style, bool consume) {
    if (result->type != XML_DOCUMENT_NODE) return nullptr;
    const xmlChar* method = nullptr;
    XSLT_GET_IMPORT_PTR(method, style, method)
    if (method && !xmlStrEqual(method, BAD_CAST "xml")) return nullptr;
    xmlNode* rootElement = nullptr;
    for (xmlNode* child = result->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && !rootElement)
            rootElement = child;
        else if (child->type != XML_DTD_NODE)
            return nullptr;
    }
    if (!rootElement || !Copyable(rootElement)) return nullptr;
    auto root = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, QualifiedName(rootElement->name, rootElement->ns));
    if (!CopyElement(rootElement, root.get(), consume)) return nullptr;
    return root.release();
}

} // namespace

struct XsltInMemoryTransformer::Impl {
    SharedStylesheet stylesheet;
    xmlDocPtr input = nullptr;
    xmlDocPtr result = nullptr;
    xmlChar* rawResult = nullptr;
    int rawResultLength = 0;
    wxXmlDocument resultTree;
    bool freeWhileCopying = false;

    ~Impl() {
        stylesheet.reset();
        if (input) xmlFreeDoc(input);
        if (result) xmlFreeDoc(result);
        if (rawResult) xmlFree(rawResult);
    }
};

XsltInMemoryTransformer::XsltInMemoryTransformer() : m_impl(std::make_unique<Impl>()) {}

XsltInMemoryTransformer::~XsltInMemoryTransformer() = default;

wxXmlNode* XsltInMemoryTransformer::Transform(const wxString& xml, const wxString& stylesheetPath,
                                              const wxString& unitSystem, const wxString& decimalSeparator,
                                              int pageList) {
    return Transform(std::string_view(xml.utf8_string()), stylesheetPath, unitSystem, decimalSeparator, pageList);
}

wxXmlNode* XsltInMemoryTransformer::Transform(std::string_view utf8Xml, const wxString& stylesheetPath,
                                              const wxString& unitSystem, const wxString& decimalSeparator,
                                              int pageList) {
    DoTransform(utf8Xml, stylesheetPath, unitSystem, decimalSeparator, pageList);
    ConvertResultStringToXmlDoc();
    return GetXmlDocumentDetachedRoot();
}

void XsltInMemoryTransformer::DoTransform(std::string_view utf8Xml, const wxString& stylesheetPath,
                                          const wxString& unitSystem, const wxString& decimalSeparator, int pageList) {
    SecurityPrefs();
    const ThreadCLocale cLocale;
    const std::string pages = std::to_string(pageList);
    const std::string units = unitSystem.utf8_string();
    const std::string separator = decimalSeparator.utf8_string();

    // File names here are UTF-8, whatever the current C locale.
    m_impl->stylesheet = Cache().Get(stylesheetPath.utf8_string());
    if (!m_impl->stylesheet)
        throw std::runtime_error("Failed to parse XSLT stylesheet: " + stylesheetPath.utf8_string());

    // libxml2 takes sizes as int.
    if (utf8Xml.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error("Failed to parse XML document");
    m_impl->input =
        xmlReadMemory(utf8Xml.data(), static_cast<int>(utf8Xml.size()), nullptr, "UTF-8", kInputParseOptions);
    if (!m_impl->input) throw std::runtime_error("Failed to parse XML document");

    xsltTransformContextPtr context = xsltNewTransformContext(m_impl->stylesheet.get(), m_impl->input);
    if (!context) throw std::runtime_error("XSLT transformation failed");
    xsltSetCtxtSecurityPrefs(SecurityPrefs(), context);
    // The two texts become string values as they are (an apostrophe inside
    // can't end the literal); the page list is a number we wrote ourselves.
    xsltQuoteOneUserParam(context, BAD_CAST "unitsystem", BAD_CAST units.c_str());
    xsltQuoteOneUserParam(context, BAD_CAST "decsep", BAD_CAST separator.c_str());
    xsltEvalOneUserParam(context, BAD_CAST "pagelist", BAD_CAST pages.c_str());

    xmlResetLastError();
    m_impl->result =
        xsltApplyStylesheetUser(m_impl->stylesheet.get(), m_impl->input, nullptr, nullptr, nullptr, context);
    const bool failed = !m_impl->result || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED;
    xsltFreeTransformContext(context);
    if (failed) {
        std::string message = "XSLT transformation failed";
        const xmlError* error = xmlGetLastError();
        if (error && error->message) {
            message += "\nError: ";
            message += error->message;
            message += "\nLine: " + std::to_string(error->line);
            if (error->file) {
                message += "\nFile: ";
                message += error->file;
            }
        }
        throw std::runtime_error(message);
    }

    // An empty result serialises to nothing.
    if (!m_impl->result->children) throw std::runtime_error("Failed to convert transformation result to string");
    // Free the input early: the result no longer refers to it.
    xmlFreeDoc(m_impl->input);
    m_impl->input = nullptr;
}

void XsltInMemoryTransformer::FreeResultWhileCopying(bool free) { m_impl->freeWhileCopying = free; }

void XsltInMemoryTransformer::SerialiseResult() {
    if (xsltSaveResultToString(&m_impl->rawResult, &m_impl->rawResultLength, m_impl->result,
                               m_impl->stylesheet.get()) != 0 ||
        !m_impl->rawResult || m_impl->rawResultLength <= 0)
        throw std::runtime_error("Failed to convert transformation result to string");
}

void XsltInMemoryTransformer::ConvertResultStringToXmlDoc() {
    // The usual result, one element tree of elements, attributes and texts,
    // is copied straight into the toolkit tree. That gives the same tree as
    // serialising and parsing it again, without the round trip. Anything
    // else takes the round trip, so its outcome is the parser's.
    if (wxXmlNode* root = DirectCopy(m_impl->result, m_impl->stylesheet.get(), m_impl->freeWhileCopying)) {
        m_impl->resultTree.SetRoot(root);
        return;
    }
    SerialiseResult();
    // The serialised result is UTF-8; it is loaded as those bytes, and text
    // nodes of white space alone are dropped.
    wxMemoryInputStream stream(m_impl->rawResult, static_cast<size_t>(m_impl->rawResultLength));
    if (!m_impl->resultTree.Load(stream, wxS("UTF-8"), wxXMLDOC_NONE))
        throw std::runtime_error("Unable to load xml structure from xslt transformed buffer");
    if (!m_impl->resultTree.GetRoot()) throw std::runtime_error("PDF Report: Markup invalid.");
}

wxXmlNode* XsltInMemoryTransformer::GetXmlDocumentDetachedRoot() { return m_impl->resultTree.DetachRoot(); }

// ---- TranslateXmlNodes --------------------------------------------------

TranslateXmlNodes::TranslateXmlNodes(const IPOParser& parser, std::string language, std::vector<Rule> rules)
    : m_parser(parser), m_language(std::move(language)), m_rules(std::move(rules)) {}

void TranslateXmlNodes::Translate(wxXmlNode* node) const {
    for (; node; node = node->GetNext()) {
        TranslateOne(node);
        Translate(node->GetChildren());
    }
}

void TranslateXmlNodes::TranslateOne(wxXmlNode* node) const {
    const std::string name = node->GetName().utf8_string();
    for (const Rule& rule : m_rules) {
        if (rule.element != name) continue;
        if (rule.kind == 0) {
            wxXmlNode* child = node->GetChildren();
            if (child && !child->GetContent().empty()) {
                const std::string translated = m_parser.GetTranslation(m_language, child->GetContent().utf8_string());
                if (!translated.empty()) child->SetContent(wxString::FromUTF8(translated));
            }
        } else if (rule.kind == 1) {
            const wxString attribute = wxString::FromUTF8(rule.attribute);
            wxString value;
            if (node->GetAttribute(attribute, &value) && !value.empty()) {
                const std::string translated = m_parser.GetTranslation(m_language, value.utf8_string());
                if (!translated.empty()) {
                    node->DeleteAttribute(attribute);
                    node->AddAttribute(attribute, wxString::FromUTF8(translated));
                }
            }
        }
        return;
    }
}
