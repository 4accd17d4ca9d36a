// Loading SVG drawings from the image archive and from files, and the
// helpers of SvgGraphicInfo.
#include <aquacommon/svg/svg_bounds.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquacommon/svg/svg_work.h>
#include <aquacommon/utf8.h>
#include <aquacommon/xml_parse.h>

#include <expat.h>
#include <fmt/format.h>

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/log.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace {

/// Drawings are small: one larger than what one drawing may read (its
/// attributes and texts) is refused before a tree is built of it.
constexpr std::size_t kMaxDrawingBytes = aquacommon::svg::kMaxTextRead;
/// Plant drawings nest a few levels; the toolkit copies and frees trees by
/// recursion, so a deeper drawing is refused while it is read.
constexpr int kMaxNesting = 512;
/// Drawings use the few hundred element and attribute names of SVG and of the
/// programs that write it (the fixtures 12 to 47); a drawing of thousands more
/// is a flood, refused as too large while it is read (the parser spends a
/// microsecond on each new name before the tree sees it).
constexpr std::size_t kMaxNames = std::size_t{1} << 14;
/// The most memory a drawing's tree may take, whatever its size: room for a
/// plant overview of 100,000 elements (7.9 MB, a tree of some 120 MB), three
/// times what the budget of work draws whole. The report holds a working copy
/// besides, and building, copying and freeing a tree take time in proportion
/// to its memory (some 10 ns a byte, most of it the first touch of fresh
/// pages): 16 MiB of small elements made trees of 350 to 650 MB and took
/// seconds before the drawing's budget was involved.
constexpr std::size_t kMaxDrawingTree = std::size_t{128} << 20;

using aquacommon::Utf8;
using aquacommon::XmlParseResult;

/// Reads the whole stream; false when it holds more than the limit.
bool ReadAll(wxInputStream& in, std::string& out) {
    char buffer[65536];
    while (true) {
        in.Read(buffer, sizeof(buffer));
        const std::size_t got = in.LastRead();
        if (got == 0) break;
        if (out.size() + got > kMaxDrawingBytes) return false;
        out.append(buffer, got);
    }
    return true;
}

/// Parses the bytes through the bounded reader of outside XML; blanks
/// between elements are kept, as SVG text needs them. The document stays
/// without root unless the result is Read.
std::shared_ptr<wxXmlDocument> Parse(const std::string& bytes, XmlParseResult& result) {
    auto doc = std::make_shared<wxXmlDocument>();
    aquacommon::XmlParseOptions options;
    options.maxDepth = kMaxNesting;
    options.keepWhitespace = true;
    // Drawing programs write SVG 1.1's public type declaration; it is never read.
    options.externalDoctype = true;
    // The readers refuse an element of more attributes than their bound, with
    // a warning; one more than it is kept so they still see it as over.
    options.maxAttributes = aquacommon::svg::kMaxAttributes + 1;
    options.maxNames = kMaxNames;
    // The reader's budget of memory grows with the document's size; a
    // drawing's stops at kMaxDrawingTree.
    if (!bytes.empty())
        options.treeBudgetFactor =
            std::min(options.treeBudgetFactor, (kMaxDrawingTree - aquacommon::kTreeAllowanceBytes) / bytes.size());
    try {
        result = aquacommon::ParseXml(bytes.data(), bytes.size(), *doc, options);
        // A flood of names is refused as a drawing too large is.
        if (result == XmlParseResult::TooManyNames) result = XmlParseResult::OverBudget;
    } catch (const std::bad_alloc&) {
        // Within its bounds, but more than this process can hold now: refused
        // as a drawing too large is.
        result = XmlParseResult::OverBudget;
        doc = std::make_shared<wxXmlDocument>();
    }
    return doc;
}

/// Why the reader refused a drawing: nested too deeply, or the line, column
/// and message of the first fault in it.
struct Refusal {
    bool tooDeep = false;
    std::string position;
};

struct FaultSearch {
    XML_Parser parser = nullptr;
    int depth = 0;
    bool tooDeep = false;
    bool doctype = false;
};

extern "C" void FaultStart(void* data, const XML_Char*, const XML_Char**) {
    auto& search = *static_cast<FaultSearch*>(data);
    if (++search.depth <= kMaxNesting) return;
    search.tooDeep = true;
    XML_StopParser(search.parser, XML_FALSE);
}

extern "C" void FaultEnd(void* data, const XML_Char*) { --static_cast<FaultSearch*>(data)->depth; }

// Only a declaration with an internal subset is refused (it could declare
// entities); one that merely names SVG's public definition is read.
extern "C" void FaultDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int internalSubset) {
    if (internalSubset == 0) return;
    auto& search = *static_cast<FaultSearch*>(data);
    search.doctype = true;
    XML_StopParser(search.parser, XML_FALSE);
}

/// Reads the bytes again, only to say why the reader refused them: the reader
/// keeps no position. It refuses what expat finds malformed, nesting beyond
/// the limit, a document type declaration with an internal subset (no
/// drawing needs to declare entities), a zero byte (text in neither UTF-8 nor a one-byte code) and a
/// byte-order mark against the declared encoding.
Refusal FindRefusal(const std::string& bytes) {
    Refusal refusal;
    if (const void* zero = std::memchr(bytes.data(), '\0', bytes.size())) {
        const auto* end = static_cast<const char*>(zero);
        const auto lines = std::count(bytes.data(), end, '\n');
        const char* lineStart = bytes.data();
        for (const char* p = end; p > bytes.data(); --p)
            if (p[-1] == '\n') {
                lineStart = p;
                break;
            }
        refusal.position =
            fmt::format("line: {}, column: {}, message: zero byte (only UTF-8 and one-byte codes are read)", lines + 1,
                        end - lineStart);
        return refusal;
    }
    // The parser would read such a document in the declared encoding.
    if (const auto conflict = aquacommon::FindEncodingConflict(bytes.data(), bytes.size())) {
        refusal.position =
            fmt::format("line: {}, column: {}, message: byte-order mark of {} against the declared encoding \"{}\"",
                        conflict->line, conflict->column, conflict->mark, conflict->declared);
        return refusal;
    }
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> owner(XML_ParserCreate(nullptr), XML_ParserFree);
    if (!owner) throw std::bad_alloc();
    FaultSearch search;
    search.parser = owner.get();
    XML_SetUserData(search.parser, &search);
    XML_SetElementHandler(search.parser, FaultStart, FaultEnd);
    XML_SetStartDoctypeDeclHandler(search.parser, FaultDoctype);
    std::string refusedEncoding;
    aquacommon::HandleUnknownEncodings(search.parser, refusedEncoding, bytes);
    const bool parsed =
        XML_Parse(search.parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    refusal.tooDeep = search.tooDeep;
    const std::string message = search.doctype ? std::string("document type declaration not read")
                                : parsed       ? std::string("no root element")
                                : !refusedEncoding.empty()
                                    ? fmt::format("unknown encoding \"{}\"", refusedEncoding)
                                    : std::string(XML_ErrorString(XML_GetErrorCode(search.parser)));
    refusal.position = fmt::format("line: {}, column: {}, message: {}", XML_GetCurrentLineNumber(search.parser),
                                   XML_GetCurrentColumnNumber(search.parser), message);
    return refusal;
}

void RegisterArchiveHandler() {
    static bool registered = false;
    if (registered) return;
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    registered = true;
}

} // namespace

std::shared_ptr<wxXmlDocument> ArchiveLoadPolicy::Load(const wxString& entryName, const wxString& resourcePath) {
    // "#" and ":" would make the rest of the name another location.
    if (entryName.find_first_of(wxS("#:")) != wxString::npos)
        throw std::runtime_error("SvgRenderer: Invalid entry name in archive");
    const wxString archive = resourcePath + wxS("aquabase.zrc");
    const wxString url = wxFileSystem::FileNameToURL(wxFileName(archive, wxPATH_NATIVE));
    RegisterArchiveHandler();
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file;
    {
        const wxLogNull quiet;
        file.reset(fs.OpenFile(url + wxS("#zip:") + entryName, wxFS_READ | wxFS_SEEKABLE));
    }
    if (!file || !file->GetStream()) throw std::runtime_error("SvgRenderer: File not found in archive");
    std::string bytes;
    if (!ReadAll(*file->GetStream(), bytes)) throw std::runtime_error("SvgRenderer: Entry too large in archive");
    file.reset(); // the entry and its stream are released before parsing
    XmlParseResult result = XmlParseResult::NotXml;
    auto doc = Parse(bytes, result);
    if (result == XmlParseResult::OverBudget) throw std::runtime_error("SvgRenderer: Entry too large in archive");
    // An entry that is no drawing reads as a document without root.
    if (result == XmlParseResult::NotXml && FindRefusal(bytes).tooDeep)
        throw std::runtime_error("SvgRenderer: Drawing nested too deeply");
    return doc;
}

std::shared_ptr<wxXmlDocument> FileLoadPolicy::Load(const wxString& fileName, const wxString& resourcePath) {
    wxString path = resourcePath;
    if (!path.empty() && !path.EndsWith(wxFileName::GetPathSeparator())) path += wxFileName::GetPathSeparator();
    path += fileName;
    std::cout << "Loading SVG file from path: " << Utf8(path) << std::endl;
    const std::string target = Utf8(path);
    if (!wxFileName::FileExists(path)) throw std::runtime_error("SvgRenderer: File not found at path: " + target);
    std::ifstream in(target, std::ios::binary);
    if (!in) throw std::runtime_error("SvgRenderer: Failed to open file: " + target);
    std::string bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) {
        if (bytes.size() + static_cast<std::size_t>(in.gcount()) > kMaxDrawingBytes)
            throw std::runtime_error("SvgRenderer: File too large: " + target);
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) throw std::runtime_error("SvgRenderer: Failed to open file: " + target);
    XmlParseResult result = XmlParseResult::NotXml;
    auto doc = Parse(bytes, result);
    if (result == XmlParseResult::OverBudget) throw std::runtime_error("SvgRenderer: File too large: " + target);
    if (result != XmlParseResult::Read || !doc->GetRoot()) {
        const Refusal refusal = FindRefusal(bytes);
        if (refusal.tooDeep) throw std::runtime_error("SvgRenderer: Drawing nested too deeply: " + target);
        throw std::runtime_error(
            fmt::format("SvgRenderer: Failed to parse XML from file: {} error: {}", target, refusal.position));
    }
    return doc;
}

std::vector<wxXmlNode*> GetNodesOfType(wxXmlNode* node, const wxXmlNodeType& type) {
    std::vector<wxXmlNode*> result;
    auto free = [](double) { return true; };
    // Pre-order over the chain of siblings and their subtrees.
    for (wxXmlNode* sibling = node; sibling; sibling = sibling->GetNext())
        aquacommon::svg::VisitTree(sibling, free, [&](wxXmlNode* current, int) {
            if (current->GetType() == type) result.push_back(current);
            return aquacommon::svg::Walk::Enter;
        });
    return result;
}

namespace aquacommon::svg {

using aquacommon::WorkMeter;

namespace {

/// Whether the text is only the white space a text is stripped of (ASCII's).
bool OnlyWhiteSpace(const wxString& text) {
    const wchar_t* s = text.wc_str();
    return std::all_of(s, s + text.length(), [](wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); });
}

/// Which text nodes hold only blanks, each looked at once: ids may nest
/// around one text, and each of them looks for its own text.
using BlankTexts = std::unordered_map<const wxXmlNode*, bool>;

bool Blank(const wxXmlNode* text, BlankTexts& known, WorkMeter* meter) {
    const auto it = known.find(text);
    if (it != known.end()) return it->second;
    const wxString& content = text->GetContent();
    if (meter && !meter->Charge(kWorkPerCharacter * static_cast<double>(content.length()))) return true;
    const bool blank = OnlyWhiteSpace(content);
    known.emplace(text, blank);
    return blank;
}

bool PutOwnText(wxXmlNode* element, const wxString& value, WorkMeter* meter, BlankTexts& blanks) {
    if (!element) return true;
    wxXmlNode* firstText = nullptr;
    wxXmlNode* filled = nullptr;
    auto work = [meter](double units) { return !meter || meter->Charge(units); };
    const bool walked = VisitChildren(element, work, [&](wxXmlNode* child) {
        // The element's own subtree, in document order: its first text
        // that is not only blanks.
        return VisitTree(child, work, [&](wxXmlNode* current, int) {
            const wxXmlNodeType type = current->GetType();
            if (type != wxXML_TEXT_NODE && type != wxXML_CDATA_SECTION_NODE) return Walk::Enter;
            const bool blank = Blank(current, blanks, meter);
            if (meter && meter->Spent()) return Walk::Stop;
            if (!blank) {
                filled = current;
                return Walk::Stop;
            }
            if (!firstText) firstText = current;
            return Walk::Pass;
        });
    });
    if (!filled && !walked) return false; // the budget ended the search: nothing is put in
    if (wxXmlNode* target = filled ? filled : firstText) {
        target->SetContent(value);
        blanks[target] = OnlyWhiteSpace(value);
    } else {
        element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), value));
    }
    return true;
}

} // namespace

void ReplaceTexts(wxXmlNode* node, const std::vector<std::shared_ptr<TextReplaceMapping>>& mappings,
                  const wxString& unitSystem, WorkMeter* meter) {
    if (!node || mappings.empty()) return;
    // The drawing's budget of work, or one of the replacement's own: an
    // element whose text is replaced is searched for its text, and ids may
    // nest around a large part of the drawing.
    std::optional<WorkMeter> own;
    if (!meter) {
        const std::size_t bytes = DrawingBytes(node);
        own.emplace(bytes, kDrawingWork);
        own->Charge(kWorkPerCharacter * static_cast<double>(bytes));
        meter = &*own;
    }
    // A value is asked for once and cut once, however many texts show it.
    std::map<const TextReplaceMapping*, wxString> values;
    BlankTexts blanks;
    std::size_t replaced = 0;
    bool tooMuchText = false;
    const bool whole = VisitTree(
        node, [&](double units) { return meter->Charge(units); },
        [&](wxXmlNode* current, int) {
            if (current->GetType() != wxXML_ELEMENT_NODE) return Walk::Pass;
            wxString id;
            if (!current->GetAttribute(wxS("id"), &id) || id.empty()) return Walk::Enter;
            const auto mapping =
                std::find_if(mappings.begin(), mappings.end(), [&](const auto& m) { return m && m->GetId() == id; });
            if (mapping == mappings.end()) return Walk::Enter;
            auto value = values.find(mapping->get());
            if (value == values.end())
                value =
                    values.emplace(mapping->get(), (*mapping)->GetDisplayValue(unitSystem).Left(kMaxTextLength)).first;
            if (replaced + value->second.length() > kMaxTextRead) {
                tooMuchText = true;
                return Walk::Stop;
            }
            replaced += value->second.length();
            return PutOwnText(current, value->second, meter, blanks) ? Walk::Enter : Walk::Stop;
        });
    if (tooMuchText)
        wxLogWarning("%s",
                     wxString::FromUTF8(fmt::format("SVG drawing: texts are replaced up to {} characters, the most "
                                                    "one drawing may read",
                                                    kMaxTextRead)));
    else if (!whole && meter->TakeReport())
        wxLogWarning("%s", wxString::FromUTF8(SpentWarning("SVG drawing", *meter)));
}

bool SetOwnText(wxXmlNode* element, const wxString& value, WorkMeter* meter) {
    BlankTexts blanks;
    return PutOwnText(element, value, meter, blanks);
}

namespace {

/// A node without its children: type, name, content, line and attributes
/// (chained in order without walking the chain).
std::unique_ptr<wxXmlNode> CopyOwn(const wxXmlNode& node) {
    auto copy = std::make_unique<wxXmlNode>(node.GetType(), node.GetName(), node.GetContent(), node.GetLineNumber());
    copy->SetNoConversion(node.GetNoConversion());
    wxXmlAttribute* last = nullptr;
    for (const wxXmlAttribute* attribute = node.GetAttributes(); attribute; attribute = attribute->GetNext()) {
        auto* own = new wxXmlAttribute(attribute->GetName(), attribute->GetValue());
        if (last)
            last->SetNext(own);
        else
            copy->SetAttributes(own);
        last = own;
    }
    return copy;
}

/// What copying the node costs beyond visiting it (CopyDocument).
double CopiedWork(const wxXmlNode& node) {
    double units = kWorkPerCopiedNode;
    auto text = [&units](const wxString& s) {
        const std::size_t characters = s.length();
        units += kWorkPerCopiedCharacter * static_cast<double>(characters) +
                 (HeldTextBytes(characters) > 0 ? kWorkPerCopiedText : 0);
    };
    text(node.GetName());
    text(node.GetContent());
    for (const wxXmlAttribute* attribute = node.GetAttributes(); attribute; attribute = attribute->GetNext()) {
        units += kWorkPerCopiedAttribute;
        text(attribute->GetName());
        text(attribute->GetValue());
    }
    return units;
}

} // namespace

LoadedDrawingSize SizeOfLoaded(const wxXmlDocument* loaded) {
    LoadedDrawingSize size;
    if (!loaded) return size;
    const wxXmlNode* top = loaded->GetDocumentNode();
    const wxXmlNode* root = loaded->GetRoot();
    bool inRoot = false;
    VisitTree(
        top, [](double) { return true; },
        [&](const wxXmlNode* node, int depth) {
            // The document's own node is made, not charged (CopyDocument).
            if (node == top) return Walk::Enter;
            size.copy += kWorkPerNode + CopiedWork(*node);
            // The walk goes in document order: the root element's tree is
            // what comes after it until the next of the document's children.
            if (depth == 1) inRoot = node == root;
            if (inRoot) {
                size.bytes += DrawingNodeBytes(*node);
                ++size.nodes;
                if (node->GetType() == wxXML_ELEMENT_NODE) ++size.elements;
            }
            return Walk::Enter;
        });
    return size;
}

double DrawingWork(const LoadedDrawingSize& size) {
    return kWorkPerCharacter * static_cast<double>(size.bytes) + kWorkPerNode * size.nodes +
           kWorkPerElement * size.elements;
}

double CopyWork(const wxXmlDocument& document) { return SizeOfLoaded(&document).copy; }

WorkMeter CopyMeter(const LoadedDrawingSize& size, const WorkRate& rate) {
    // The copy is work of the reading, but what the drawing may cost is set
    // by its size for reading and drawing it: the copy has a budget of its
    // own, its units and the rate's base besides, whose units it never uses
    // but whose allowances are room for what a copy costs beyond its units
    // (the first touch of fresh pages, a busy machine: a small copy would
    // otherwise have no more than four times its units' meant cost), as a
    // reading's base is. No fixed ceiling of time holds it (a copy at the
    // bound of a drawing's tree takes up to half a second). Its meter is not
    // the drawing's: a copy its allowances cut short leaves the drawing all
    // of its own to draw what was copied.
    const double budget = size.copy + rate.base;
    return WorkMeter(0, WorkRate{0, budget, budget, rate.unitSeconds, 0, rate.unitBytes});
}

WorkMeter DrawingMeter(const LoadedDrawingSize& size, const WorkRate& rate) {
    WorkMeter meter(size.bytes, rate);
    // The drawing was read into its tree at the cost of its characters.
    meter.Charge(kWorkPerCharacter * static_cast<double>(size.bytes));
    return meter;
}

bool CopyDocument(const wxXmlDocument& from, wxXmlDocument& to, WorkMeter* meter) {
    auto work = [meter](double units) { return !meter || meter->Charge(units); };
    std::unique_ptr<wxXmlNode> top;
    bool whole = true;
    if (const wxXmlNode* source = from.GetDocumentNode()) {
        top = CopyOwn(*source);
        // Each copied element gets its children appended behind its last one.
        std::vector<std::pair<const wxXmlNode*, wxXmlNode*>> next{{source, top.get()}};
        while (whole && !next.empty()) {
            const auto [original, copy] = next.back();
            next.pop_back();
            wxXmlNode* last = nullptr;
            whole = VisitChildren(original, work, [&](const wxXmlNode* child) {
                if (meter && !meter->Charge(CopiedWork(*child))) return false;
                wxXmlNode* own = CopyOwn(*child).release();
                copy->InsertChildAfter(own, last);
                last = own;
                if (child->GetChildren()) next.emplace_back(child, own);
                return true;
            });
        }
    }
    to.SetVersion(from.GetVersion());
    to.SetFileEncoding(from.GetFileEncoding());
    to.SetFileType(from.GetFileType());
    to.SetDocumentNode(top.release()); // frees the old tree
    return whole;
}

void TraceGraphicLoad(const wxString& unitSystem, const wxString& fileName, const wxString& resourcePath) {
    std::cout << "!!!!!!! unitSystemId: " << Utf8(unitSystem) << '\n'
              << "Loading XML with fileName: " << Utf8(fileName) << " and resourcePath: " << Utf8(resourcePath)
              << std::endl;
}

} // namespace aquacommon::svg
