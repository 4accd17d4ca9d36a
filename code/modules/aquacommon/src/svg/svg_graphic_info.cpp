// Loading SVG drawings from the image archive and from files, and the
// helpers of SvgGraphicInfo.
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquacommon/utf8.h>

#include <expat.h>
#include <fmt/format.h>

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace {

/// Drawings are small; anything larger is refused before it is parsed.
constexpr std::size_t kMaxDrawingBytes = 64u << 20;
/// The toolkit copies and frees trees by recursion: a deeper drawing is
/// refused (plant drawings nest a few levels).
constexpr int kMaxNesting = 512;

using aquacommon::Utf8;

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

/// Frees a tree without recursion.
void FreeTree(wxXmlNode* root) {
    std::vector<wxXmlNode*> nodes{root};
    while (!nodes.empty()) {
        wxXmlNode* node = nodes.back();
        nodes.pop_back();
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) nodes.push_back(child);
        node->SetChildren(nullptr);
        delete node;
    }
}

/// False, freeing the tree, when the document nests deeper than the limit.
bool KeepIfShallow(wxXmlDocument& doc) {
    wxXmlNode* root = doc.GetRoot();
    if (!root) return true;
    std::vector<std::pair<const wxXmlNode*, int>> next{{root, 1}};
    while (!next.empty()) {
        const auto [node, depth] = next.back();
        next.pop_back();
        if (depth > kMaxNesting) {
            FreeTree(doc.DetachRoot());
            return false;
        }
        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE) next.emplace_back(child, depth + 1);
    }
    return true;
}

/// Parses the bytes; blanks between elements are kept, as SVG text needs them.
std::shared_ptr<wxXmlDocument> Parse(const std::string& bytes) {
    auto doc = std::make_shared<wxXmlDocument>();
    wxMemoryInputStream in(bytes.data(), bytes.size());
    const wxLogNull quiet; // a failure is reported by the caller
    doc->Load(in, wxS("UTF-8"), wxXMLDOC_KEEP_WHITESPACE_NODES);
    return doc;
}

/// Line, column and message of the first error expat finds in the bytes.
std::string ParseError(const std::string& bytes) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return "line: 0, column: 0, message: out of memory";
    std::string text;
    if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_ERROR)
        text = fmt::format("line: {}, column: {}, message: {}", XML_GetCurrentLineNumber(parser),
                           XML_GetCurrentColumnNumber(parser), XML_ErrorString(XML_GetErrorCode(parser)));
    else
        text = "line: 0, column: 0, message: no root element";
    XML_ParserFree(parser);
    return text;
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
    auto doc = Parse(bytes);
    if (!KeepIfShallow(*doc)) throw std::runtime_error("SvgRenderer: Drawing nested too deeply");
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
    auto doc = Parse(bytes);
    if (!doc->IsOk() || !doc->GetRoot())
        throw std::runtime_error(
            fmt::format("SvgRenderer: Failed to parse XML from file: {} error: {}", target, ParseError(bytes)));
    if (!KeepIfShallow(*doc)) throw std::runtime_error("SvgRenderer: Drawing nested too deeply: " + target);
    return doc;
}

std::vector<wxXmlNode*> GetNodesOfType(wxXmlNode* node, const wxXmlNodeType& type) {
    std::vector<wxXmlNode*> result;
    // Pre-order over the chain of siblings and their subtrees.
    std::vector<wxXmlNode*> next;
    for (wxXmlNode* sibling = node; sibling; sibling = sibling->GetNext()) next.push_back(sibling);
    std::reverse(next.begin(), next.end());
    while (!next.empty()) {
        wxXmlNode* current = next.back();
        next.pop_back();
        if (current->GetType() == type) result.push_back(current);
        std::vector<wxXmlNode*> children;
        for (wxXmlNode* child = current->GetChildren(); child; child = child->GetNext()) children.push_back(child);
        next.insert(next.end(), children.rbegin(), children.rend());
    }
    return result;
}

namespace aquacommon::svg {

void SetOwnText(wxXmlNode* element, const wxString& value) {
    if (!element) return;
    wxXmlNode* firstText = nullptr;
    std::vector<wxXmlNode*> next;
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) next.push_back(child);
    std::reverse(next.begin(), next.end());
    while (!next.empty()) {
        wxXmlNode* current = next.back();
        next.pop_back();
        const wxXmlNodeType type = current->GetType();
        if (type == wxXML_TEXT_NODE || type == wxXML_CDATA_SECTION_NODE) {
            if (!current->GetContent().Strip(wxString::both).empty()) {
                current->SetContent(value);
                return;
            }
            if (!firstText) firstText = current;
            continue;
        }
        std::vector<wxXmlNode*> children;
        for (wxXmlNode* child = current->GetChildren(); child; child = child->GetNext()) children.push_back(child);
        next.insert(next.end(), children.rbegin(), children.rend());
    }
    if (firstText)
        firstText->SetContent(value);
    else
        element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), value));
}

void TraceGraphicLoad(const wxString& unitSystem, const wxString& fileName, const wxString& resourcePath) {
    std::cout << "!!!!!!! unitSystemId: " << Utf8(unitSystem) << '\n'
              << "Loading XML with fileName: " << Utf8(fileName) << " and resourcePath: " << Utf8(resourcePath)
              << std::endl;
}

} // namespace aquacommon::svg
