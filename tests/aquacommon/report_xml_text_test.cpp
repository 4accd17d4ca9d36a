// The report's writer of project trees as text: the toolkit's own writer is
// the reference, byte for byte.
#include "report_test_support.h"

#include "report/xml_text.h"

#include <testsupport/string_output.h>

#include <string>
#include <vector>

using namespace reporttest;

namespace {

/// What a new toolkit document holding the tree saves.
std::string ToolkitText(wxXmlNode& root, int indent) {
    // The tree is only lent to the document. SetRoot makes the document its owner, so DetachRoot
    // has to run before the document goes out of scope, or its destructor would delete nodes the
    // caller still holds.
    wxXmlDocument document;
    document.SetRoot(&root);
    std::string bytes;
    testsupport::StringOutput out(bytes);
    EXPECT_TRUE(document.Save(out, indent));
    document.DetachRoot();
    return bytes;
}

std::string OurText(const wxXmlNode& root, int indent) {
    std::string text;
    EXPECT_TRUE(aquacommon::report::AppendXmlDocumentText(root, indent, text));
    return text;
}

// The node comes back as a raw pointer that the caller must place: in a unique_ptr for a root, or
// in AddChild, which makes the parent its owner.
wxXmlNode* NewElement(const wxString& name) { return new wxXmlNode(wxXML_ELEMENT_NODE, name); }

} // namespace

TEST(ReportXmlText, SameBytesAsTheToolkitsWriter) {
    // Trees built by hand, for what a parser would not give.
    auto mixed = std::unique_ptr<wxXmlNode>(NewElement(wxS("root")));
    // Tab, line feed and carriage return stand in an attribute on purpose: written raw, a parser
    // would turn them into spaces.
    mixed->AddAttribute(wxS("quote"), wxS("a\"b'c<d>&e\tf\ng\rh"));
    // Characters of two, three and four UTF-8 bytes; the four-byte one is a surrogate pair where
    // wchar_t has 16 bits.
    mixed->AddAttribute(wxS("unicode"), wxString::FromUTF8("m³/h °C \xF0\x9F\x92\xA7 \xE2\x82\xAC"));
    mixed->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), wxS("lead <&> \"q\" \t\r\n tail")));
    wxXmlNode* child = NewElement(wxS("child"));
    mixed->AddChild(child);
    child->AddChild(NewElement(wxS("empty")));
    child->AddChild(new wxXmlNode(wxXML_COMMENT_NODE, wxString(), wxS(" a comment & <b> ")));
    // "]]" without a following ">" does not end a CDATA section, so it may stay in one piece.
    child->AddChild(new wxXmlNode(wxXML_CDATA_SECTION_NODE, wxString(), wxS("raw <&> ]] text")));
    child->AddChild(new wxXmlNode(wxXML_PI_NODE, wxS("target"), wxS("data <&>")));
    mixed->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), wxS("between")));
    wxXmlNode* deep = NewElement(wxS("a"));
    mixed->AddChild(deep);
    // Each round goes one level down, d0 to d19. Where i is a multiple of 3 a text follows the
    // nested element, so some closing tags come after text and others after an element, which
    // matters for indentation.
    for (int i = 0; i < 20; ++i) {
        wxXmlNode* next = NewElement(wxString::Format(wxS("d%d"), i));
        deep->AddChild(next);
        if (i % 3 == 0) deep->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), wxS("t")));
        deep = next;
    }
    wxXmlNode* raw = new wxXmlNode(wxXML_TEXT_NODE, wxString(), wxS("<kept raw/>"));
    // A node with this flag is written as it stands, so its angle brackets must not become
    // entities.
    raw->SetNoConversion(true);
    mixed->AddChild(raw);

    const struct {
        const char* name;
        std::unique_ptr<wxXmlNode> tree;
    } cases[] = {
        {"an empty element", std::unique_ptr<wxXmlNode>(NewElement(wxS("only")))},
        {"mixed content and every kind of node", std::move(mixed)},
        {"a project tree",
         std::unique_ptr<wxXmlNode>(
             Parse(testsupport::ReadFileBytes(testsupport::Fixture("report/project/rocc.xml")))->DetachRoot())},
        {"white space kept by the loader", std::unique_ptr<wxXmlNode>([] {
             // The root is detached before the local document dies, so the tree outlives it. The
             // flag keeps the blank text nodes between elements, which the loader otherwise drops.
             wxXmlDocument document;
             wxStringInputStream in(wxS("<r>\n  <a> x </a>\n  <b/>  </r>"));
             EXPECT_TRUE(document.Load(in, wxS("UTF-8"), wxXMLDOC_KEEP_WHITESPACE_NODES));
             return document.DetachRoot();
         }())},
    };
    for (const auto& c : cases) {
        // -1 asks for no indentation at all, while 0 still breaks lines but adds no spaces.
        for (const int indent : {-1, 0, 2, 5}) {
            SCOPED_TRACE(std::string(c.name) + ", indent " + std::to_string(indent));
            EXPECT_EQ(OurText(*c.tree, indent), ToolkitText(*c.tree, indent));
        }
    }
}

// Tens of thousands of siblings and a deep nesting are written without recursion.
TEST(ReportXmlText, WideAndDeepTrees) {
    auto wide = std::unique_ptr<wxXmlNode>(NewElement(wxS("wide")));
    wxXmlNode* last = nullptr;
    for (int i = 0; i < 50000; ++i) {
        wxXmlNode* item = NewElement(wxS("item"));
        item->AddAttribute(wxS("n"), wxString::Format(wxS("%d"), i));
        // AddChild walks the sibling list to its end, about 1.25 billion steps over 50000 items;
        // inserting after the remembered last item takes one.
        if (last)
            wide->InsertChildAfter(item, last);
        else
            wide->AddChild(item);
        last = item;
    }
    EXPECT_EQ(OurText(*wide, 2), ToolkitText(*wide, 2));

    // The toolkit writes and frees a tree by recursion: this one is taken
    // apart from the bottom.
    std::vector<wxXmlNode*> chain{NewElement(wxS("deep"))};
    for (int i = 0; i < 200000; ++i) {
        chain.push_back(NewElement(wxS("d")));
        // The node just pushed is the last entry, so its parent is the one before it.
        chain[chain.size() - 2]->AddChild(chain.back());
    }
    std::string text;
    EXPECT_TRUE(aquacommon::report::AppendXmlDocumentText(*chain.front(), -1, text));
    std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<deep>";
    // Of the 200000 nested elements the innermost is empty and becomes "<d/>", which leaves 199999
    // opening and closing tags.
    for (int i = 0; i < 199999; ++i) expected += "<d>";
    expected += "<d/>";
    for (int i = 0; i < 199999; ++i) expected += "</d>";
    EXPECT_EQ(text, expected + "</deep>\n");
    // Going from the deepest node up, each parent lets go of its child before the child is
    // deleted. Every delete thus frees a single node and the destructor never recurses.
    for (size_t i = chain.size() - 1; i > 0; --i) {
        chain[i - 1]->SetChildren(nullptr);
        delete chain[i];
    }
    delete chain.front();
}

// A character UTF-8 has no form for fails the writing.
TEST(ReportXmlText, TextsWithoutAUtf8FormFail) {
    // The first and last surrogate, and the first number past U+10FFFF, the end of Unicode.
    for (const wxUint32 bad : {0xD800u, 0xDFFFu, 0x110000u}) {
        SCOPED_TRACE(bad);
        auto root = std::unique_ptr<wxXmlNode>(NewElement(wxS("r")));
        wxString text(wxS("ok "));
        text += wxUniChar(bad);
        root->AddAttribute(wxS("a"), text);
        std::string out;
        EXPECT_FALSE(aquacommon::report::AppendXmlDocumentText(*root, 2, out));
    }
}

// A character XML does not take, which a project's text may hold, is
// written as U+FFFD: the text stays a document a parser reads.
TEST(ReportXmlText, CharactersXmlDoesNotTakeAreReplaced) {
    // Control characters on both sides of the permitted tab, line feed and carriage return, and
    // the two noncharacters that XML 1.0 excludes.
    for (const wxUint32 bad : {0x1u, 0x8u, 0x1Fu, 0xFFFEu, 0xFFFFu}) {
        SCOPED_TRACE(bad);
        auto root = std::unique_ptr<wxXmlNode>(NewElement(wxS("r")));
        wxString text(wxS("a "));
        text += wxUniChar(bad);
        text += wxS(" b");
        root->AddAttribute(wxS("v"), text);
        root->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), text));
        const auto parsed = Parse(OurText(*root, 2));
        // An ASSERT, since the lines below dereference the root.
        ASSERT_TRUE(parsed->GetRoot());
        const wxString expected = wxS("a \uFFFD b");
        EXPECT_EQ(parsed->GetRoot()->GetAttribute(wxS("v")), expected);
        EXPECT_EQ(parsed->GetRoot()->GetNodeContent(), expected);
    }
}
