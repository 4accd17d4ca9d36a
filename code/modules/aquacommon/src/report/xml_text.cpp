#include "report/xml_text.h"

#include <aquacommon/utf8.h>

#include <wx/xml/xml.h>

#include <vector>

namespace aquacommon::report {
namespace {

enum class Escape { None, Text, Attribute };

/// Appends the text as UTF-8, escaped as the toolkit's writer escapes it. A
/// character XML does not take (a control character but tab and the line
/// ends, U+FFFE, U+FFFF), which the toolkit writes as it is into a document
/// no parser reads, is written as U+FFFD.
bool Append(std::string& out, const wxString& text, Escape escape) {
    const bool attribute = escape == Escape::Attribute;
    for (const wxUniChar ch : text) {
        wxUint32 c = ch.GetValue();
        if (c < 0x80) {
            const char* entity = nullptr;
            switch (c) {
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '&': entity = "&amp;"; break;
            case '\r': entity = "&#xD;"; break;
            case '"': entity = attribute ? "&quot;" : nullptr; break;
            case '\t': entity = attribute ? "&#x9;" : nullptr; break;
            case '\n': entity = attribute ? "&#xA;" : nullptr; break;
            case 0x00 ... 0x08:
            case 0x0B ... 0x0C:
            case 0x0E ... 0x1F: out += "\xEF\xBF\xBD"; continue;
            default: break;
            }
            if (entity && escape != Escape::None)
                out += entity;
            else
                out += static_cast<char>(c);
            continue;
        }
        if ((c | 1) == 0xFFFF) c = 0xFFFD;
        if (!AppendUtf8(out, c)) return false;
    }
    return true;
}

void Indent(std::string& out, int indent) {
    out += '\n';
    out.append(static_cast<size_t>(indent), ' ');
}

/// Everything of a node up to its children; an element without children is
/// closed here.
bool WriteStart(std::string& out, const wxXmlNode& node) {
    switch (node.GetType()) {
    case wxXML_CDATA_SECTION_NODE:
        out += "<![CDATA[";
        if (!Append(out, node.GetContent(), Escape::None)) return false;
        out += "]]>";
        return true;
    case wxXML_TEXT_NODE: return Append(out, node.GetContent(), node.GetNoConversion() ? Escape::None : Escape::Text);
    case wxXML_ELEMENT_NODE:
        out += '<';
        if (!Append(out, node.GetName(), Escape::None)) return false;
        for (const wxXmlAttribute* a = node.GetAttributes(); a; a = a->GetNext()) {
            out += ' ';
            if (!Append(out, a->GetName(), Escape::None)) return false;
            out += "=\"";
            if (!Append(out, a->GetValue(), Escape::Attribute)) return false;
            out += '"';
        }
        out += node.GetChildren() ? ">" : "/>";
        return true;
    case wxXML_COMMENT_NODE:
        out += "<!--";
        if (!Append(out, node.GetContent(), Escape::None)) return false;
        out += "-->";
        return true;
    case wxXML_PI_NODE:
        out += "<?";
        if (!Append(out, node.GetName(), Escape::None)) return false;
        out += ' ';
        if (!Append(out, node.GetContent(), Escape::None)) return false;
        out += "?>";
        return true;
    default:
        // Other kinds do not occur below a document's root and are not written.
        return true;
    }
}

} // namespace

bool AppendXmlDocumentText(const wxXmlNode& root, int indentStep, std::string& out) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The open elements, each with the child written last; depth-first
    // without recursion, however deep or wide the tree.
    struct Frame {
        const wxXmlNode* element;
        const wxXmlNode* lastChild;
        int indent;
    };
    std::vector<Frame> open;
    if (!WriteStart(out, root)) return false;
    if (root.GetType() == wxXML_ELEMENT_NODE && root.GetChildren()) open.push_back({&root, nullptr, 0});
    while (!open.empty()) {
        Frame& top = open.back();
        const wxXmlNode* next = top.lastChild ? top.lastChild->GetNext() : top.element->GetChildren();
        if (!next) {
            if (indentStep >= 0 && top.lastChild && top.lastChild->GetType() != wxXML_TEXT_NODE)
                Indent(out, top.indent);
            out += "</";
            if (!Append(out, top.element->GetName(), Escape::None)) return false;
            out += '>';
            open.pop_back();
            continue;
        }
        top.lastChild = next;
        const int indent = top.indent + indentStep;
        if (indentStep >= 0 && next->GetType() != wxXML_TEXT_NODE) Indent(out, indent);
        if (!WriteStart(out, *next)) return false;
        if (next->GetType() == wxXML_ELEMENT_NODE && next->GetChildren()) open.push_back({next, nullptr, indent});
    }
    out += '\n';
    return true;
}

} // namespace aquacommon::report
