#include <aquacommon/ipoparser.h>
#include <aquacommon/utf8.h>
#include <aquacommon/xslt_transformer.h>

#include <aquacommon/work_meter.h>

#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <libxml/globals.h>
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

XsltStylesheetError::~XsltStylesheetError() = default;

XsltOperationLimitError::~XsltOperationLimitError() = default;

XsltTimeLimitError::~XsltTimeLimitError() = default;

XsltMemoryLimitError::~XsltMemoryLimitError() = default;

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
        // The library tells each node made or freed to the callbacks of the
        // thread it is made on once any callback was set: set none here, so
        // that a run sets its thread's own (CountedNodes). The library's
        // setters set the first thread's, whichever thread calls them.
        xmlRegisterNodeDefault(nullptr);
        xmlDeregisterNodeDefault(nullptr);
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

// ---- A toolkit tree as a document of the XML library -----------------------

/// Appends the text as the stylesheet reads it: UTF-8, with a character
/// XML does not take (a control character but tab and the line ends,
/// U+FFFE, U+FFFF) or one UTF-8 can't encode (a lone surrogate, beyond
/// U+10FFFF) as U+FFFD, so that any text of a project reaches the
/// stylesheet and none makes its part fail.
void AppendDocumentText(std::string& out, const wxString& text) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    for (const wxUniChar ch : text) {
        const auto c = static_cast<std::uint32_t>(ch.GetValue());
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += kReplacement;
            else
                out += static_cast<char>(c);
        } else if ((c | 1) == 0xFFFF || !aquacommon::AppendUtf8(out, c)) {
            out += kReplacement;
        }
    }
}

/// The deepest nesting of elements a document may have, as the parser
/// takes it: the stylesheet processor walks some trees by recursion, and
/// this keeps it within its stack.
constexpr std::size_t kMaxDepth = 257;

/// Builds the document of the XML library that the parser makes of a
/// toolkit tree written as text (see XsltInMemoryTransformer::Transform of
/// a tree), node by node: names are kept once in the document's dictionary,
/// short texts inside their node, as the parser keeps them, and each list
/// of children or attributes grows at its end, so that building costs the
/// same for each node whatever the shape of the tree. Walked without
/// recursion, however deep the tree. Building stops, and the run with
/// it, once the thread's processor time passes the run's deadline: the
/// document of a large tree takes seconds.
class DocumentBuilder {
public:
    explicit DocumentBuilder(double deadline) : m_doc(xmlNewDoc(BAD_CAST "1.0")), m_deadline(deadline) {
        if (!m_doc) throw std::bad_alloc();
        m_doc->dict = xmlDictCreate();
        if (!m_doc->dict) throw std::bad_alloc();
    }
    ~DocumentBuilder() {
        if (m_doc) xmlFreeDoc(m_doc);
    }
    DocumentBuilder(const DocumentBuilder&) = delete;
    DocumentBuilder& operator=(const DocumentBuilder&) = delete;

    /// The document of the tree below the element `root`; the caller owns it.
    xmlDocPtr Build(const wxXmlNode& root) {
        xmlNodePtr top = Element(root, reinterpret_cast<xmlNodePtr>(m_doc));
        // The elements whose children are still to be made, each with the
        // toolkit node of its next child.
        struct Open {
            xmlNodePtr element;
            const wxXmlNode* next;
        };
        std::vector<Open> open{{top, root.GetChildren()}};
        while (!open.empty()) {
            Tick();
            Open& frame = open.back();
            const wxXmlNode* node = frame.next;
            if (!node) {
                open.pop_back();
                continue;
            }
            xmlNodePtr parent = frame.element;
            switch (node->GetType()) {
            case wxXML_ELEMENT_NODE: {
                if (open.size() >= kMaxDepth) throw std::runtime_error("Failed to parse XML document");
                xmlNodePtr element = Element(*node, parent);
                frame.next = node->GetNext();
                if (node->GetChildren()) open.push_back({element, node->GetChildren()});
                continue;
            }
            case wxXML_TEXT_NODE:
            case wxXML_CDATA_SECTION_NODE: {
                // A run of texts reads back as one text.
                m_text.clear();
                for (; node && (node->GetType() == wxXML_TEXT_NODE || node->GetType() == wxXML_CDATA_SECTION_NODE);
                     node = node->GetNext()) {
                    Tick();
                    AppendDocumentText(m_text, node->GetContent());
                }
                if (!m_text.empty()) Append(parent, Text());
                frame.next = node;
                continue;
            }
            case wxXML_COMMENT_NODE:
                Utf8(node->GetContent());
                Append(parent, Made(xmlNewDocComment(m_doc, BAD_CAST m_text.c_str())));
                break;
            case wxXML_PI_NODE: {
                Utf8(node->GetName());
                const std::string name = m_text;
                Utf8(node->GetContent());
                Append(parent, Made(xmlNewDocPI(m_doc, BAD_CAST name.c_str(), BAD_CAST m_text.c_str())));
                break;
            }
            default:
                // Other kinds do not occur below a document's root; the
                // text form leaves them out too.
                break;
            }
            frame.next = node->GetNext();
        }
        xmlDocPtr doc = m_doc;
        m_doc = nullptr;
        return doc;
    }

private:
    template <class Node>
    static Node* Made(Node* node) {
        if (!node) throw std::bad_alloc();
        return node;
    }

    /// m_text becomes the text as the stylesheet reads it.
    void Utf8(const wxString& text) {
        m_text.clear();
        AppendDocumentText(m_text, text);
    }

    const xmlChar* Name(const wxString& name) {
        Utf8(name);
        return Made(xmlDictLookup(m_doc->dict, BAD_CAST m_text.data(), static_cast<int>(m_text.size())));
    }

    /// The name of the `index`th attribute or of an element (index -1):
    /// the dictionary's name of the one before at that place where the
    /// name is the same. A project's elements of one kind (its hundreds of
    /// thousands of details) each have the same attributes in the same
    /// order, whose names are then compared, not converted and looked up
    /// again.
    const xmlChar* CachedName(const wxString& name, std::ptrdiff_t index) {
        const auto at = static_cast<std::size_t>(index + 1);
        if (at >= m_names.size()) m_names.resize(at + 1);
        auto& [known, dictName] = m_names[at];
        if (!dictName || known != name) {
            dictName = Name(name);
            known = name;
        }
        return dictName;
    }

    /// A text node of m_text; one shorter than two pointers is kept inside
    /// the node, in place of its attributes and namespaces, as the parser
    /// keeps short texts (and as the library frees them).
    xmlNodePtr Text() {
        if (m_text.size() < 2 * sizeof(void*)) {
            xmlNodePtr node = Made(xmlNewDocText(m_doc, nullptr));
            auto* inside = reinterpret_cast<xmlChar*>(&node->properties);
            std::memcpy(inside, m_text.data(), m_text.size());
            inside[m_text.size()] = 0;
            node->content = inside;
            return node;
        }
        if (m_text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) throw std::bad_alloc();
        return Made(xmlNewDocTextLen(m_doc, BAD_CAST m_text.data(), static_cast<int>(m_text.size())));
    }

    /// An element with its attributes, each value one text as the parser
    /// makes it, as the last child of `parent` (the document for the root):
    /// linked before anything else is made, so that the document frees
    /// whatever was made when memory runs out.
    xmlNodePtr Element(const wxXmlNode& node, xmlNodePtr parent) {
        xmlNodePtr element =
            Made(xmlNewDocNodeEatName(m_doc, nullptr, const_cast<xmlChar*>(CachedName(node.GetName(), -1)), nullptr));
        Append(parent, element);
        xmlAttrPtr last = nullptr;
        std::ptrdiff_t index = 0;
        for (const wxXmlAttribute* a = node.GetAttributes(); a; a = a->GetNext()) {
            // An element of many attributes costs what as many nodes do.
            Tick();
            // Made here and linked at the end of the list: the library's
            // own calls look for the end of the list for each attribute.
            const xmlChar* name = CachedName(a->GetName(), index++);
            auto* attribute = static_cast<xmlAttrPtr>(Made(xmlMalloc(sizeof(xmlAttr))));
            std::memset(attribute, 0, sizeof(xmlAttr));
            attribute->type = XML_ATTRIBUTE_NODE;
            attribute->name = name;
            attribute->parent = element;
            attribute->doc = m_doc;
            if (last) {
                last->next = attribute;
                attribute->prev = last;
            } else {
                element->properties = attribute;
            }
            last = attribute;
            Utf8(a->GetValue());
            xmlNodePtr value = Text();
            value->parent = reinterpret_cast<xmlNodePtr>(attribute);
            attribute->children = attribute->last = value;
        }
        return element;
    }

    /// Counts a node, an attribute or a piece of a run of texts made; reads
    /// the clock every so many of them (a read costs about what making a
    /// node does) and throws XsltTimeLimitError past the deadline.
    void Tick() {
        if (--m_untilReading != 0) return;
        m_untilReading = kNodesPerReading;
        if (aquacommon::WorkMeter::ThreadSeconds() > m_deadline)
            throw XsltTimeLimitError("XSLT transformation reached its limit of processor time");
    }

    static void Append(xmlNodePtr parent, xmlNodePtr child) {
        child->parent = parent;
        if (parent->last) {
            parent->last->next = child;
            child->prev = parent->last;
        } else {
            parent->children = child;
        }
        parent->last = child;
    }

    xmlDocPtr m_doc;
    /// The thread's processor time by which the document must be made.
    double m_deadline;
    static constexpr unsigned kNodesPerReading = 1024;
    unsigned m_untilReading = kNodesPerReading;
    std::string m_text;
    /// The names of the last element and of its attributes (CachedName).
    std::vector<std::pair<wxString, const xmlChar*>> m_names;
};

xmlDocPtr DocumentOf(const wxXmlNode& root, double deadline) { return DocumentBuilder(deadline).Build(root); }

// ---- The clock of a run ----------------------------------------------------

/// The run of this thread that its clock may stop, while the stylesheet is
/// applied (null otherwise): set before the clock's timer is armed and
/// cleared only after the timer is deleted. In the initial block of
/// thread-local storage, which a signal handler reads without a call.
struct ClockedRun {
    xsltTransformContextPtr context;
    volatile sig_atomic_t stopped;
};
thread_local ClockedRun* t_clockedRun __attribute__((tls_model("initial-exec"))) = nullptr;

int ClockSignal() { return SIGRTMIN + 5; }

/// Stops the live run of the thread the signal reached: the stylesheet
/// processor ends its work at the next instruction (its bound of
/// operations, which it checks before each, reached; the run marked
/// stopped for its loops over nodes) and the XPath evaluator at its next
/// step (the same bound of its own). Only writes to the run's own
/// transform context, on the thread that uses it: async-signal-safe.
extern "C" void OnRunClock(int, siginfo_t*, void*) {
    ClockedRun* run = t_clockedRun;
    if (!run) return;
    run->stopped = 1;
    xsltTransformContextPtr context = run->context;
    context->state = XSLT_STATE_STOPPED;
    context->opLimit = 1;
    if (context->xpathCtxt) context->xpathCtxt->opLimit = 1;
}

/// Installs the clock's handler once for the process; false where it can't.
bool ClockHandlerInstalled() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = OnRunClock;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        return sigaction(ClockSignal(), &action, nullptr) == 0;
    }();
    return installed;
}

/// A timer on this thread's processor-time clock that stops `run` once the
/// thread has taken `seconds` more, its signal let through to this thread
/// meanwhile; deleted, and the thread's signal mask put back, when it goes.
class RunClock {
public:
    RunClock(ClockedRun& run, double seconds) {
        if (!ClockHandlerInstalled()) throw std::runtime_error("XSLT transformation could not start its clock");
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = ClockSignal();
        event._sigev_un._tid = gettid();
        if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &m_timer) != 0)
            throw std::runtime_error("XSLT transformation could not start its clock");
        sigset_t clock;
        sigemptyset(&clock);
        sigaddset(&clock, ClockSignal());
        pthread_sigmask(SIG_UNBLOCK, &clock, &m_mask);
        t_clockedRun = &run;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        itimerspec when{};
        // No run takes days: the bound stays within what the timer holds.
        const double whole = std::floor(std::fmin(seconds, 1e6));
        when.it_value.tv_sec = static_cast<time_t>(whole);
        when.it_value.tv_nsec = static_cast<long>((std::fmin(seconds, 1e6) - whole) * 1e9);
        // A zero time would disarm the timer: the least it can be is 1 ns.
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec <= 0) when.it_value.tv_nsec = 1;
        timer_settime(m_timer, 0, &when, nullptr);
    }
    ~RunClock() {
        // The signal, when the timer fires, reaches this thread before it
        // goes on (it is let through here): none is left once it is gone.
        timer_delete(m_timer);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        t_clockedRun = nullptr;
        pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
    }
    RunClock(const RunClock&) = delete;
    RunClock& operator=(const RunClock&) = delete;

private:
    timer_t m_timer{};
    sigset_t m_mask{};
};

// ---- The memory of a run -----------------------------------------------------

/// The run of this thread whose memory is counted while the stylesheet is
/// applied (null otherwise): the nodes the XML library makes and frees on
/// this thread, which tells each to the thread's own callbacks.
struct CountedRun {
    xsltTransformContextPtr context;
    double limit;
    double bytes = 0;
    double most = 0;
    bool over = false;
};
thread_local CountedRun* t_countedRun = nullptr;

/// What a node holds: its object and, for a text, its characters (but for
/// a short text kept inside the node).
double NodeBytes(const xmlNode* node) {
    switch (node->type) {
    case XML_ATTRIBUTE_NODE: return sizeof(xmlAttr);
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return sizeof(xmlDoc);
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: {
        const auto* inside = reinterpret_cast<const xmlChar*>(&node->properties);
        const bool apart = node->content && node->content != inside;
        return static_cast<double>(sizeof(xmlNode)) +
               (apart ? static_cast<double>(std::strlen(reinterpret_cast<const char*>(node->content))) + 1 : 0);
    }
    default: return sizeof(xmlNode);
    }
}

/// Counts a node made; once the run holds more than its bound (the text it
/// is adding to besides), stops it where it is, as its clock does.
extern "C" void CountNodeMade(xmlNodePtr node) {
    CountedRun* run = t_countedRun;
    if (!run || !node) return;
    run->bytes += NodeBytes(node);
    const double held = run->bytes + static_cast<double>(std::max(run->context->lasttsize, 0));
    run->most = std::max(run->most, held);
    if (run->over || !(held > run->limit)) return;
    run->over = true;
    run->context->state = XSLT_STATE_STOPPED;
    run->context->opLimit = 1;
    if (run->context->xpathCtxt) run->context->xpathCtxt->opLimit = 1;
}

/// Counts a node freed (a text grown since it was made is counted by what
/// it holds now: never below nothing).
extern "C" void CountNodeFreed(xmlNodePtr node) {
    CountedRun* run = t_countedRun;
    if (!run || !node) return;
    run->bytes = std::max(0.0, run->bytes - NodeBytes(node));
}

/// While it lives, the nodes this thread makes and frees are counted for
/// `run`; the thread's own callbacks (its slots of the library's state,
/// which the library reads on this thread) are put back when it goes.
class CountedNodes {
public:
    explicit CountedNodes(CountedRun& run)
        : m_made(xmlRegisterNodeDefaultValue), m_freed(xmlDeregisterNodeDefaultValue) {
        t_countedRun = &run;
        xmlRegisterNodeDefaultValue = CountNodeMade;
        xmlDeregisterNodeDefaultValue = CountNodeFreed;
    }
    ~CountedNodes() {
        xmlRegisterNodeDefaultValue = m_made;
        xmlDeregisterNodeDefaultValue = m_freed;
        t_countedRun = nullptr;
    }
    CountedNodes(const CountedNodes&) = delete;
    CountedNodes& operator=(const CountedNodes&) = delete;

private:
    xmlRegisterNodeFunc m_made;
    xmlDeregisterNodeFunc m_freed;
};

// ---- What a run says ---------------------------------------------------------

/// What the stylesheet processor and the XPath evaluator say during a run
/// (its messages and errors), kept until the run ends. A run that its clock
/// or its bound of operations stopped fails at each evaluation after that,
/// each with an error of its own ("Operation limit exceeded", a variable
/// not declared), none of which says anything of the stylesheet: those are
/// dropped. Any other run's are written to the standard error, as the
/// processor writes them.
struct RunMessages {
    /// The most bytes kept: a failing evaluation in a loop over a large
    /// project says the same thing for each node.
    static constexpr std::size_t kMost = 64 * 1024;
    std::string text;

    void Keep(const char* message) {
        if (message && text.size() < kMost) text.append(message, strnlen(message, kMost - text.size()));
    }
};

extern "C" void KeepRunMessage(void* messages, const char* format, ...) {
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    static_cast<RunMessages*>(messages)->Keep(buffer);
}

extern "C" void KeepRunError(void* messages, xmlError* error) {
    if (error) static_cast<RunMessages*>(messages)->Keep(error->message);
}

/// While it lives, what libxml2 says on this thread (the XPath evaluator's
/// errors among it) goes to `messages`; libxml2 still records its last
/// error. The thread's own handlers are put back when it goes.
class KeptLibxmlMessages {
public:
    explicit KeptLibxmlMessages(RunMessages& messages)
        : m_generic(xmlGenericError),
          m_genericContext(xmlGenericErrorContext),
          m_structured(xmlStructuredError),
          m_structuredContext(xmlStructuredErrorContext) {
        xmlSetGenericErrorFunc(&messages, KeepRunMessage);
        xmlSetStructuredErrorFunc(&messages, KeepRunError);
    }
    ~KeptLibxmlMessages() {
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    }
    KeptLibxmlMessages(const KeptLibxmlMessages&) = delete;
    KeptLibxmlMessages& operator=(const KeptLibxmlMessages&) = delete;

private:
    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
};

} // namespace

struct XsltInMemoryTransformer::Impl {
    SharedStylesheet stylesheet;
    xmlDocPtr input = nullptr;
    xmlDocPtr result = nullptr;
    xmlChar* rawResult = nullptr;
    int rawResultLength = 0;
    wxXmlDocument resultTree;
    bool freeWhileCopying = false;
    unsigned long operationLimit = 0;
    unsigned long operations = 0;
    /// The bytes a run may hold (infinite: no bound), and the most the last
    /// one held.
    double memoryLimit = std::numeric_limits<double>::infinity();
    double memory = 0;
    /// The processor seconds a run may take (infinite: no bound), and the
    /// thread's processor time when the run was asked for.
    double secondsLimit = std::numeric_limits<double>::infinity();
    double runStart = 0;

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
    m_impl->runStart = aquacommon::WorkMeter::ThreadSeconds();
    const ThreadCLocale cLocale;
    LoadStylesheet(stylesheetPath);
    // libxml2 takes sizes as int.
    if (utf8Xml.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error("Failed to parse XML document");
    m_impl->input =
        xmlReadMemory(utf8Xml.data(), static_cast<int>(utf8Xml.size()), nullptr, "UTF-8", kInputParseOptions);
    if (!m_impl->input) throw std::runtime_error("Failed to parse XML document");
    Apply(unitSystem, decimalSeparator, pageList);
}

wxXmlNode* XsltInMemoryTransformer::Transform(const wxXmlNode& root, const wxString& stylesheetPath,
                                              const wxString& unitSystem, const wxString& decimalSeparator,
                                              int pageList, const std::function<void()>& read) {
    m_impl->runStart = aquacommon::WorkMeter::ThreadSeconds();
    {
        const ThreadCLocale cLocale;
        LoadStylesheet(stylesheetPath);
        if (root.GetType() != wxXML_ELEMENT_NODE) throw std::runtime_error("Failed to parse XML document");
        m_impl->input = DocumentOf(root, m_impl->runStart + m_impl->secondsLimit);
        if (read) {
            // What the caller does then is none of the run's work.
            const double before = aquacommon::WorkMeter::ThreadSeconds();
            read();
            m_impl->runStart += aquacommon::WorkMeter::ThreadSeconds() - before;
        }
        Apply(unitSystem, decimalSeparator, pageList);
    }
    ConvertResultStringToXmlDoc();
    return GetXmlDocumentDetachedRoot();
}

void XsltInMemoryTransformer::LoadStylesheet(const wxString& stylesheetPath) {
    SecurityPrefs();
    // File names here are UTF-8, whatever the current C locale.
    m_impl->stylesheet = Cache().Get(stylesheetPath.utf8_string());
    if (!m_impl->stylesheet)
        throw XsltStylesheetError("Failed to parse XSLT stylesheet: " + stylesheetPath.utf8_string());
}

void XsltInMemoryTransformer::Apply(const wxString& unitSystem, const wxString& decimalSeparator, int pageList) {
    const std::string pages = std::to_string(pageList);
    const std::string units = unitSystem.utf8_string();
    const std::string separator = decimalSeparator.utf8_string();

    xsltTransformContextPtr context = xsltNewTransformContext(m_impl->stylesheet.get(), m_impl->input);
    if (!context) throw std::runtime_error("XSLT transformation failed");
    xsltSetCtxtSecurityPrefs(SecurityPrefs(), context);
    // The two texts become string values as they are (an apostrophe inside
    // can't end the literal); the page list is a number we wrote ourselves.
    xsltQuoteOneUserParam(context, BAD_CAST "unitsystem", BAD_CAST units.c_str());
    xsltQuoteOneUserParam(context, BAD_CAST "decsep", BAD_CAST separator.c_str());
    xsltEvalOneUserParam(context, BAD_CAST "pagelist", BAD_CAST pages.c_str());

    // libxslt counts the instructions it carries out on the transform
    // context and libxml2 the steps of XPath on the XPath context, each
    // against its own limit; either stops the run once reached.
    const unsigned long limit = m_impl->operationLimit;
    context->opLimit = limit;
    if (context->xpathCtxt) context->xpathCtxt->opLimit = limit;
    RunMessages messages;
    xsltSetTransformErrorFunc(context, &messages, KeepRunMessage);

    // The clock runs while the stylesheet is applied, with what the run's
    // allowance of processor time has left.
    ClockedRun run{context, 0};
    std::optional<RunClock> clock;
    if (std::isfinite(m_impl->secondsLimit)) {
        const double left = m_impl->runStart + m_impl->secondsLimit - aquacommon::WorkMeter::ThreadSeconds();
        if (!(left > 0)) {
            xsltFreeTransformContext(context);
            throw XsltTimeLimitError("XSLT transformation reached its limit of processor time");
        }
        try {
            clock.emplace(run, left);
        } catch (...) {
            xsltFreeTransformContext(context);
            throw;
        }
    }
    xmlResetLastError();
    CountedRun counted{context, m_impl->memoryLimit};
    {
        const KeptLibxmlMessages kept(messages);
        std::optional<CountedNodes> counting;
        if (std::isfinite(m_impl->memoryLimit)) counting.emplace(counted);
        m_impl->result =
            xsltApplyStylesheetUser(m_impl->stylesheet.get(), m_impl->input, nullptr, nullptr, nullptr, context);
    }
    clock.reset();
    m_impl->memory = counted.most;
    const unsigned long xpathOperations = context->xpathCtxt ? context->xpathCtxt->opCount : 0;
    m_impl->operations = context->opCount + xpathOperations;
    // A limit reached anywhere stops the run, also where libxslt passes an
    // evaluation's failure over and goes on: every later one fails too.
    const bool stopped = limit != 0 && (context->opCount >= limit || xpathOperations >= limit);
    const bool failed = !m_impl->result || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED;
    xsltFreeTransformContext(context);
    if (run.stopped) throw XsltTimeLimitError("XSLT transformation reached its limit of processor time");
    if (counted.over) throw XsltMemoryLimitError("XSLT transformation reached its limit of memory");
    if (stopped) throw XsltOperationLimitError("XSLT transformation reached its limit of operations");
    if (!messages.text.empty()) std::fputs(messages.text.c_str(), stderr);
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

void XsltInMemoryTransformer::LimitOperations(unsigned long operations) { m_impl->operationLimit = operations; }

void XsltInMemoryTransformer::LimitSeconds(double seconds) {
    m_impl->secondsLimit = seconds > 0 ? seconds : std::numeric_limits<double>::infinity();
}

unsigned long XsltInMemoryTransformer::Operations() const { return m_impl->operations; }

void XsltInMemoryTransformer::LimitMemory(double bytes) {
    m_impl->memoryLimit = bytes > 0 ? bytes : std::numeric_limits<double>::infinity();
}

double XsltInMemoryTransformer::Memory() const { return m_impl->memory; }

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
    : m_parser(parser), m_language(std::move(language)), m_rules(std::move(rules)) {
    for (const Rule& rule : m_rules)
        m_names.emplace_back(wxString::FromUTF8(rule.element), wxString::FromUTF8(rule.attribute));
}

void TranslateXmlNodes::Translate(wxXmlNode* node) const {
    Translate(node, Prices{0, 0, 0}, [](double) { return true; });
}

bool TranslateXmlNodes::Translate(wxXmlNode* node, const Prices& prices,
                                  const std::function<bool(double)>& charge) const {
    std::vector<wxXmlNode*> next{node};
    while (!next.empty()) {
        wxXmlNode* current = next.back();
        if (!current) {
            next.pop_back();
            continue;
        }
        next.back() = current->GetNext();
        if (!charge(prices.node) || !TranslateOne(current, prices, charge)) return false;
        next.push_back(current->GetChildren());
    }
    return true;
}

bool TranslateXmlNodes::TranslateOne(wxXmlNode* node, const Prices& prices,
                                     const std::function<bool(double)>& charge) const {
    if (node->GetType() != wxXML_ELEMENT_NODE) return true;
    const wxString& name = node->GetName();
    for (std::size_t r = 0; r < m_rules.size(); ++r) {
        if (m_names[r].first != name) continue;
        // A look-up hashes and compares the text it is given: charged by its
        // characters before it is made.
        const auto lookUp = [&](const wxString& text) {
            return charge(prices.lookup + prices.character * static_cast<double>(text.length()));
        };
        if (m_rules[r].kind == 0) {
            wxXmlNode* child = node->GetChildren();
            if (child && !child->GetContent().empty()) {
                if (!lookUp(child->GetContent())) return false;
                const std::string translated = m_parser.GetTranslation(m_language, child->GetContent().utf8_string());
                if (!translated.empty()) child->SetContent(wxString::FromUTF8(translated));
            }
        } else if (m_rules[r].kind == 1) {
            const wxString& attribute = m_names[r].second;
            wxString value;
            if (node->GetAttribute(attribute, &value) && !value.empty()) {
                if (!lookUp(value)) return false;
                const std::string translated = m_parser.GetTranslation(m_language, value.utf8_string());
                if (!translated.empty()) {
                    node->DeleteAttribute(attribute);
                    node->AddAttribute(attribute, wxString::FromUTF8(translated));
                }
            }
        }
        return true;
    }
    return true;
}
