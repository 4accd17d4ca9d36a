// The XML reader every reader of outside documents goes through. The reader
// has two parts: a fast reader of documents made only of elements,
// attributes and white space, and the full parser for everything else (and
// for every document read with its white space kept). Both must agree: on
// whether a document is XML, and on the tree of such a document.
#include "fuzz_support.h"

#include <aquacommon/xml_parse.h>

#include <wx/xml/xml.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

using aquacommon::XmlParseOptions;
using aquacommon::XmlParseResult;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool IsWhiteOnly(const wxString& text) { return text.find_first_not_of(wxS(" \t\r\n")) == wxString::npos; }

// True when the tree holds nothing but elements and white space text: a
// document the fast reader takes on.
bool OnlyElementsAndWhiteSpace(const wxXmlNode* node) {
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE) {
            if (!OnlyElementsAndWhiteSpace(child)) return false;
        } else if (child->GetType() != wxXML_TEXT_NODE || !IsWhiteOnly(child->GetContent())) {
            return false;
        }
    }
    return true;
}

// Elements (names, attributes in order, lines) of the two trees are the same;
// white space text is passed over.
bool SameElements(const wxXmlNode* a, const wxXmlNode* b) {
    if (a->GetName() != b->GetName() || a->GetLineNumber() != b->GetLineNumber()) return false;
    const wxXmlAttribute* x = a->GetAttributes();
    const wxXmlAttribute* y = b->GetAttributes();
    for (; x && y; x = x->GetNext(), y = y->GetNext())
        if (x->GetName() != y->GetName() || x->GetValue() != y->GetValue()) return false;
    if (x || y) return false;
    auto nextElement = [](const wxXmlNode* n) {
        while (n && n->GetType() != wxXML_ELEMENT_NODE) n = n->GetNext();
        return n;
    };
    const wxXmlNode* p = nextElement(a->GetChildren());
    const wxXmlNode* q = nextElement(b->GetChildren());
    for (; p && q; p = nextElement(p->GetNext()), q = nextElement(q->GetNext()))
        if (!SameElements(p, q)) return false;
    return !p && !q;
}

int DepthOf(const wxXmlNode* node) {
    int deepest = 0;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE) deepest = std::max(deepest, DepthOf(child));
    return deepest + 1;
}

struct Parsed {
    wxXmlDocument doc;
    XmlParseResult result = XmlParseResult::NotXml;
    bool outOfMemory = false;
};

void Parse(const std::uint8_t* data, std::size_t size, const XmlParseOptions& options, Parsed& parsed) {
    try {
        parsed.result = aquacommon::ParseXml(reinterpret_cast<const char*>(data), size, parsed.doc, options);
    } catch (const std::bad_alloc&) {
        parsed.outOfMemory = true; // documented: an allocation failure within the budget
        return;
    }
    if ((parsed.result == XmlParseResult::Read) != (parsed.doc.GetRoot() != nullptr))
        Fail("a tree was left by a refused document, or is missing from a read one");
    if (parsed.result == XmlParseResult::Read && DepthOf(parsed.doc.GetRoot()) > options.maxDepth)
        Fail("a document deeper than its bound was read");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::StartToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Parsed dropped, kept, shallow;
    Parse(data, size, {}, dropped);
    Parse(data, size, {aquacommon::kMaxXmlDepth, true}, kept);
    Parse(data, size, {3, false}, shallow);
    if (dropped.outOfMemory || kept.outOfMemory) return 0;
    // Kept white space costs budget: only a verdict on the XML itself counts.
    const bool droppedXml = dropped.result != XmlParseResult::NotXml;
    const bool keptXml = kept.result != XmlParseResult::NotXml;
    if (dropped.result == XmlParseResult::Read && !keptXml)
        Fail("a document the full parser refuses was read without its white space");
    if (kept.result == XmlParseResult::Read && !droppedXml)
        Fail("a document the full parser reads was refused without its white space");
    if (dropped.result == XmlParseResult::Read && kept.result == XmlParseResult::Read &&
        OnlyElementsAndWhiteSpace(kept.doc.GetRoot()) && !SameElements(dropped.doc.GetRoot(), kept.doc.GetRoot()))
        Fail("the two readers built different trees");
    return 0;
}
