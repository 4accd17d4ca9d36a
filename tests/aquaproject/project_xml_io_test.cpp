// The project's own XML writer and reader against the toolkit's: the bytes
// written and the trees read must be exactly the toolkit's, for documents with
// markup characters, non-ASCII text, text nodes, comments and the like.
#include "model_fake_logger.h"

#include <aquaproject/project_data.h>

#include <gtest/gtest.h>
#include <testsupport/string_output.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zstream.h>

#include <chrono>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using modeltest::RecordingLogger;

// Shared by each project built here, so two documents never differ because of the profile.
const UserProfile kProfile("Ann", "Water Works", "ann@example.org");

// Non-ASCII literals go through here because the implicit conversion from const char* to wxString
// follows the current locale. FromUTF8 gives an empty string for bytes that are not valid UTF-8.
wxString U8(const char* text) { return wxString::FromUTF8(text); }

// A project that adds free-form elements on saving and keeps a copy of the
// project element it is given on loading.
class FreeFormProject : public ProjectData {
public:
    using ProjectData::ProjectData;
    // Owned by the project and never handed out: DoSave adds copies. One project can therefore be
    // written more than once, as the byte comparisons need.
    std::vector<std::unique_ptr<wxXmlNode>> extra;
    // Stays null until DoLoad is called, and the tests take null to mean that the document was
    // refused.
    std::unique_ptr<wxXmlNode> loaded;

protected:
    // AddChild takes ownership of the node it gets, so each save adds fresh deep copies. Adding
    // the stored nodes themselves would give them two owners and free them twice.
    void DoSave(wxXmlNode* projectElement) const override {
        for (const auto& node : extra) projectElement->AddChild(new wxXmlNode(*node));
    }
    // The copy constructor takes children and attributes along but leaves out parent and siblings,
    // so the copy can still be described after the load, whatever becomes of the tree it came
    // from.
    bool DoLoad(wxXmlNode* projectElement) override {
        loaded = std::make_unique<wxXmlNode>(*projectElement);
        return true;
    }
};

// The class is fixed to "result", even where a caller adds the detail under a key such as
// "liquid/ion", so key and class need not agree. The value fills both the fifth and the last
// argument, and the range flag is 0.
DetailData Detail(const wxString& name, const wxString& type, const wxString& unit, const wxString& value) {
    return DetailData("result", name, type, unit, value, 0, value);
}

// Copies the packed bytes out, so the stream stays as it was and can be compared or read again.
// The loop ends when a read delivers nothing, at the end as well as on an error. A damaged stream
// thus gives a short or empty string, which the comparison with the expected document then shows.
std::string Inflate(const wxMemoryOutputStream& packed) {
    std::string bytes(static_cast<std::size_t>(packed.GetLength()), '\0');
    packed.CopyTo(bytes.data(), bytes.size());
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxZlibInputStream z(in, wxZLIB_ZLIB);
    std::string out;
    char chunk[4096];
    while (z.Read(chunk, sizeof chunk).LastRead() > 0) out.append(chunk, z.LastRead());
    return out;
}

// Level -1 is zlib's default. The level matters, because one test compares compressed bytes and
// another level could give a different stream for the same document.
void Deflate(const std::string& bytes, wxMemoryOutputStream& packed) {
    wxZlibOutputStream z(packed, -1, wxZLIB_ZLIB);
    z.Write(bytes.data(), bytes.size());
    // Writes out what the compressor still holds and the zlib trailer, so packed is a complete
    // stream on return.
    z.Close();
}


// The reference for the writer: the project adds itself to a plain toolkit tree, and wxXmlDocument
// writes that tree with an indent of 2. The root belongs to the document from SetRoot on and is
// freed with it. The text returned on failure can't equal a real document, so a failed save shows
// up as a mismatch.
std::string ToolkitDocument(const ProjectData& project) {
    wxXmlDocument doc;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "delvaris");
    doc.SetRoot(root);
    project.Save(root);
    std::string bytes;
    testsupport::StringOutput out(bytes);
    if (!doc.Save(out, 2)) return "(not written)";
    return bytes;
}

// Everything a reader of the tree can see, one line per node.
void Describe(const wxXmlNode* node, int depth, std::string& out) {
    // Two blanks for each level make the nesting part of the text, so a node under the wrong
    // parent changes the result.
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
    // Node type and line number are printed too, so trees compare equal only if the reader also
    // counts lines as the toolkit does. The brackets make white space at either end of the content
    // visible.
    out += std::to_string(node->GetType()) + " <" + node->GetName().utf8_string() + "> [" +
           node->GetContent().utf8_string() + "] line " + std::to_string(node->GetLineNumber());
    // Attributes are listed in stored order, so a reader that keeps the values but changes their
    // order fails the comparison.
    for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext())
        out += " " + a->GetName().utf8_string() + "=[" + a->GetValue().utf8_string() + "]";
    out += "\n";
    // One call per level: the stack used here grows with the depth of the tree.
    for (const wxXmlNode* c = node->GetChildren(); c != nullptr; c = c->GetNext()) Describe(c, depth + 1, out);
}

// Null gives an empty string, while a real node gives at least one line. That is why the tests can
// use an empty description as the sign of a refused document.
std::string Describe(const wxXmlNode* node) {
    std::string out;
    if (node != nullptr) Describe(node, 0, out);
    return out;
}

// The tree of the first element under the root as the toolkit reads it; empty
// when it refuses the document.
std::string ToolkitTree(const std::string& bytes) {
    // Parse errors are expected for many of the documents, so the toolkit's messages about them
    // are kept out of the log.
    wxLogNull quiet;
    wxXmlDocument doc;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    if (!doc.Load(in) || doc.GetRoot() == nullptr) return {};
    // Steps over comments and text before the first element. A well-formed document whose root has
    // no child element also ends in the empty result below.
    for (const wxXmlNode* c = doc.GetRoot()->GetChildren(); c != nullptr; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE) return Describe(c);
    return {};
}

// The same tree as the project's reader hands it to the project.
std::string ProjectTree(const std::string& bytes) {
    // The whole way of a stored project: compress, load from memory, then describe what DoLoad was
    // given. The result of LoadFromMemory is not looked at; what counts is whether the project
    // element reached DoLoad.
    RecordingLogger log;
    FreeFormProject project(kProfile, LoggerRef(log));
    wxMemoryOutputStream packed;
    Deflate(bytes, packed);
    project.LoadFromMemory(packed);
    return Describe(project.loaded.get());
}

// Returns a node without an owner, so the caller must pass it to AddChild or to a unique_ptr.
// Attributes are appended in the order of the list, which is then their order in the written
// document.
wxXmlNode* Element(const wxString& name, std::initializer_list<std::pair<const char*, wxString>> attributes) {
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    for (const auto& [key, value] : attributes) node->AddAttribute(key, value);
    return node;
}

// The project is written twice, by its own writer and through ToolkitDocument, and the bytes must
// agree. Details cover the attribute side of escaping, the extra nodes cover text, comments, CDATA
// and processing instructions.
TEST(ProjectXmlWriterTest, WritesTheToolkitsBytesForTrickyContent) {
    RecordingLogger log;
    FreeFormProject project(kProfile, LoggerRef(log));
    DetailList& details = *project.GetDetails();
    details.AddDetail("result/t", Detail("t", "double", U8("°C"), "21.5"));
    details.AddDetail("result/flow", Detail("flow", "double", U8("m³/h"), "1e-07"));
    // Values are written as attributes, where XML reads a literal tab or line end back as a blank.
    // The tab, line feed and carriage return therefore show whether the writer escapes them as the
    // toolkit does.
    details.AddDetail("result/note", Detail("note", "string", "", U8("<a & \"b\"> 'c'\ttab\nline\rcr ÄÖü 漢字 😀")));
    details.AddDetail("result/empty", Detail("empty", "string", "", ""));
    details.AddDetail("result/n", Detail("n", "long", "n/a", "-42"));
    project.InsertLiquid(3)->GetDetails()->AddDetail("liquid/ion", Detail("ion", "double", U8("mg/l"), "0.25"));

    auto* nested = Element("outer", {{"a", U8("x > y & z")}, {"b", ""}});
    auto* inner = Element("inner", {{"q", "\"quoted\""}});
    inner->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "text", U8("text <with> & markup\r\nand °C, m³/h")));
    nested->AddChild(inner);
    nested->AddChild(new wxXmlNode(wxXML_COMMENT_NODE, "comment", U8(" a comment – ü ")));
    nested->AddChild(new wxXmlNode(wxXML_CDATA_SECTION_NODE, "cdata", "raw <data> & more"));
    nested->AddChild(new wxXmlNode(wxXML_PI_NODE, "target", "some data"));
    // Line breaks and indentation put between text and an element would become part of the text,
    // so this node fixes where the writer may break lines and where it must not.
    auto* mixed = Element("mixed", {});
    mixed->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "text", "before "));
    mixed->AddChild(Element("b", {{"c", "d"}}));
    mixed->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "text", " after"));
    nested->AddChild(mixed);
    nested->AddChild(Element("empty", {}));
    // Here the project takes ownership of the whole nested tree; until now it hung on a raw
    // pointer.
    project.extra.emplace_back(nested);

    wxMemoryOutputStream packed;
    ASSERT_TRUE(project.SaveToMemory(packed));
    const std::string written = Inflate(packed);
    EXPECT_EQ(written, ToolkitDocument(project));
    // The document reads back into the tree the toolkit reads from it.
    EXPECT_EQ(ProjectTree(written), ToolkitTree(written));
}

TEST(ProjectXmlWriterTest, CompressedFormsAreTheZlibStreamOfTheWholeDocument) {
    // The document is compressed in pieces as it is written; the stream must
    // be the one the whole document gives (several pieces' worth here).
    RecordingLogger log;
    FreeFormProject project(kProfile, LoggerRef(log));
    for (int i = 0; i < 6000; ++i) {
        const wxString name = wxString::Format("value%05d", i);
        project.GetDetails()->AddDetail("result/" + name, Detail(name, "double", "m", wxString::Format("%d.5", i)));
    }
    project.InsertLiquid(1)->GetDetails()->AddDetail("liquid/x", Detail("x", "string", "", U8("\xC3\xA4 & <")));
    wxMemoryOutputStream packed;
    ASSERT_TRUE(project.SaveToMemory(packed));
    const std::string document = ToolkitDocument(project);
    // The size is asserted because the test proves nothing about pieces if the document is small.
    // 512 KiB is 524288 bytes, about 87 for each of the 6000 details; shortening the names or the
    // count can fall below that.
    ASSERT_GT(document.size(), 512u * 1024u);
    wxMemoryOutputStream whole;
    // The reference is compressed with a single Write. A flush between pieces in the project's
    // writer would add bytes to its stream and break the equality below.
    Deflate(document, whole);
    std::string ours(static_cast<std::size_t>(packed.GetLength()), '\0'),
        theirs(static_cast<std::size_t>(whole.GetLength()), '\0');
    packed.CopyTo(ours.data(), ours.size());
    whole.CopyTo(theirs.data(), theirs.size());
    // Compared as a plain condition, so that a mismatch does not print two long binary strings.
    EXPECT_TRUE(ours == theirs);
    // Tells two failures apart: if this holds while the stream comparison fails, the document is
    // right and just its compression differs.
    EXPECT_EQ(Inflate(packed), document);
}

TEST(ProjectXmlWriterTest, TextWithoutUtf8FormFailsTheSave) {
    // The toolkit would drop the value and its closing quote and still report
    // success; the project refuses to store such a broken document.
    wxString lone;
    // A high surrogate without its low half has no valid UTF-8 form.
    lone += wxUniChar(0xD800);
    wxString nul("a");
    // XML has no way to carry U+0000, not even as a reference. The letter behind it makes the
    // value go on past the point where a C string would end.
    nul += wxUniChar(0);
    nul += "b";
    for (const wxString& bad : {lone, nul}) {
        // Also after a node only the toolkit's writer writes (raw text).
        for (const bool afterRawText : {false, true}) {
            SCOPED_TRACE(afterRawText);
            RecordingLogger log;
            FreeFormProject project(kProfile, LoggerRef(log));
            project.GetDetails()->AddDetail("project/mtype", Detail("mtype", "string", "", "IX"));
            if (afterRawText) {
                auto* text = new wxXmlNode(wxXML_TEXT_NODE, "text", "kept &amp; raw");
                // With this flag the toolkit writes the content as it stands. The &amp; in it is
                // already escaped and would otherwise come out as &amp;amp;.
                text->SetNoConversion(true);
                project.extra.emplace_back(Element("raw", {}));
                project.extra.back()->AddChild(text);
            }
            // Added after the raw node, so in the second pass the bad value is met when the raw
            // text has already been dealt with.
            project.extra.emplace_back(Element("bad", {{"v", bad}}));
            wxMemoryOutputStream packed;
            EXPECT_FALSE(project.SaveToMemory(packed));
            // A failed save must leave nothing behind in the caller's stream, not even the part
            // written before the bad value was met.
            EXPECT_EQ(packed.GetLength(), 0);
        }
    }
}

// Each body is placed inside the project element, and both readers must describe that element
// alike, line numbers included.
TEST(ProjectXmlReaderTest, BuildsTheToolkitsTree) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris>\n  <project id=\"7\">";
    const std::string tail = "</project>\n</delvaris>\n";
    // In the attributes case, references and literal line ends must be told apart: &#xA; in w
    // stays a line feed, while the literal line end in n becomes a blank, so "l\n m" reads as l,
    // two blanks, m. The string literals are split before a C because a hex escape would take that
    // letter as another digit.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"attributes",
         "<d class=\"a &amp; b\" e=\"\" t=\"&lt;&gt;&quot;&apos;\" w=\"x&#9;y&#xA;z&#xD;\" n=\"l\n m\"/>"},
        {"utf-8", "<d unit=\"\xC2\xB0"
                  "C\" f=\"m\xC2\xB3/h\" x=\"\xF0\x9F\x98\x80\">\xE6\xBC\xA2 text</d>"},
        {"text split by references", "<t>a &amp; b &#60; c &#x20AC; d</t>"},
        {"leading white space", "<t>\n      indented</t><u>   spaces</u><v>&#32;ref</v><w>\r\n\tx\r\ny</w>"},
        {"white only", "<t>   \n  </t><u>&#10;</u>"},
        {"mixed", "<m>before <b c=\"d\"/> after <!-- note --> tail<?pi data?>end</m>"},
        {"cdata", "<c><![CDATA[raw <x> & y]]>  after</c><c2>x<![CDATA[ ]]></c2>"},
        {"nested", "<a><b><c><d/></c></b>\n\n<e>e</e></a>"},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        const std::string doc = head + body + tail;
        const std::string expected = ToolkitTree(doc);
        // Without this, a body that both sides refuse would compare empty with empty and pass
        // without testing anything.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ProjectTree(doc), expected);
    }
}

TEST(ProjectXmlReaderTest, TextAcrossReadChunksMatches) {
    // The reader takes its input in chunks; text that starts with white space
    // and straddles a chunk boundary is cut exactly where the toolkit cuts it.
    for (int pad = 0; pad < 48; ++pad) {
        SCOPED_TRACE(pad);
        std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris><project id=\"1\">";
        // The value grows from 990 to 1037 characters over the 48 rounds, which moves everything
        // behind it one byte further each time. The white space, the text and the multi-byte
        // characters that follow are thus tried at 48 neighbouring offsets.
        doc += "<p v=\"" + std::string(990 + static_cast<std::size_t>(pad), 'x') + "\"/>";
        doc += "<t>\n\n      \xC3\xA4 straddling text\n   more</t><u>  </u><w>\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC</w>";
        doc += "</project></delvaris>";
        EXPECT_EQ(ProjectTree(doc), ToolkitTree(doc));
    }
}

// The high bytes here are not valid UTF-8, so a reader that ignores the declared encoding fails.
// In the second document 0x80, 0x93 and 0x94 stand for the euro sign and curly quotes in
// windows-1252 but for control characters in ISO-8859-1, so the two encodings can't be treated as
// one either.
TEST(ProjectXmlReaderTest, DeclaredSingleByteEncodingsMatch) {
    const std::vector<std::string> docs = {
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><project id=\"1\"><d v=\"\xB0"
        "C \xE4\"/></project></r>",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r><project id=\"1\"><d v=\"\x80 "
        "\x93q\x94\"/></project></r>",
    };
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc);
        const std::string expected = ToolkitTree(doc);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ProjectTree(doc), expected);
    }
}

// In the document with a second root, the project element is complete and correct before the error
// comes. It is refused only if DoLoad is held back until the whole document has been read.
TEST(ProjectXmlReaderTest, RefusesWhatTheToolkitRefuses) {
    const std::vector<std::string> docs = {
        "<r><project id=\"1\"><a></b></project></r>",      "<r><project id=\"1\">&undefined;</project></r>",
        "<r><project id=\"1\"><a v=\"<\"/></project></r>", "<r><project id=\"1\"><a>\xC3</a></project></r>",
        "<r><project id=\"1\"></project></r><second/>",    "<r><project id=\"1\">",
    };
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc);
        // The reference is checked as well, so if a toolkit begins to accept one of these
        // documents, that shows here and not as a fault of the project's reader.
        EXPECT_EQ(ToolkitTree(doc), "");
        EXPECT_EQ(ProjectTree(doc), "");
    }
}

TEST(ProjectXmlReaderTest, TextInManyPiecesReadsInLinearTime) {
    // The parser hands text over one piece per line end and per reference.
    std::string doc = "<r><project id=\"1\"><t>x";
    std::string expected = "x";
    for (int i = 0; i < 150000; ++i) {
        // Each round adds three characters of text, a, & and a line feed, so the result is 1 + 3 *
        // 150000 = 450001 characters long. Copying all the text so far for each piece would make
        // the time grow with the square of that.
        doc += "a&amp;\n";
        expected += "a&\n";
    }
    doc += "</t></project></r>";
    const auto start = std::chrono::steady_clock::now();
    RecordingLogger log;
    FreeFormProject project(kProfile, LoggerRef(log));
    wxMemoryOutputStream packed;
    Deflate(doc, packed);
    project.LoadFromMemory(packed);
    // The time includes compressing the document and copying the tree in DoLoad. The limit is
    // wide, meant to catch quadratic growth and not small changes in speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_NE(project.loaded, nullptr);
    const wxXmlNode* t = project.loaded->GetChildren();
    ASSERT_NE(t, nullptr);
    // GetNodeContent returns the first text or CDATA child alone, so this also requires that all
    // pieces were joined into one node.
    EXPECT_EQ(t->GetNodeContent().utf8_string(), expected);
}

TEST(ProjectXmlReaderTest, RefusesDocumentsNestedBeyondAnyProject) {
    // Trees are freed and written by recursion: a hostile depth is refused
    // rather than exhausting the stack; a deep but sane one still reads.
    for (const int depth : {1000, 1000000}) {
        SCOPED_TRACE(depth);
        std::string doc = "<r><project id=\"1\">";
        for (int i = 0; i < depth; ++i) doc += "<a>";
        for (int i = 0; i < depth; ++i) doc += "</a>";
        doc += "</project></r>";
        RecordingLogger log;
        FreeFormProject project(kProfile, LoggerRef(log));
        wxMemoryOutputStream packed;
        Deflate(doc, packed);
        project.LoadFromMemory(packed);
        EXPECT_EQ(project.loaded != nullptr, depth == 1000);
        // The toolkit is asked for the small depth only. For the large one ToolkitTree would
        // itself have to build, describe and free a tree a million levels deep, with one nested
        // call of Describe per level.
        if (depth == 1000) {
            EXPECT_EQ(ProjectTree(doc), ToolkitTree(doc));
        }
    }
}

// ---- Documents of elements, attributes and white space ---------------------------
// These are read by a reader of that subset; everything else by the full
// parser. Either way the tree must be the toolkit's, and a document the
// toolkit refuses must be refused.

TEST(ProjectXmlReaderTest, ElementAndAttributeDocumentsBuildTheToolkitsTree) {
    // Line ends are the delicate part. In the value "a\r\nb\rc\nd\te" the pair \r\n counts as one
    // line end, and each line end or tab becomes one blank, giving "a b c d e". Between tags,
    // \r\r\n is two line ends and so is \n\r; a miscount shows in the line numbers that Describe
    // prints. The first reference case mixes decimal and hexadecimal forms: &#65;&#x42;&#x43; is
    // ABC.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"plain", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n  <project id=\"7\">\n    <a b=\"c\"/>\n  "
                  "</project>\n</r>\n"},
        {"no declaration", "<r><project id=\"1\"><a/><b x='y' z=\"w\"></b></project></r>"},
        {"declaration forms", "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<r><project id=\"1\"/></r>"},
        {"declaration blanks", "<?xml  version = \"1.0\"\tencoding =\"UTF-8\"?><r><project id=\"1\"/></r>"},
        {"references", "<r><project id=\"1\"><a v=\"&lt;&gt;&amp;&quot;&apos; &#65;&#x42;&#x43;\"/></project></r>"},
        {"character references",
         "<r><project id=\"1\"><a t=\"x&#9;y&#xA;z&#xD;\" u=\"&#x20AC;&#128512;&#xFFFD;\"/></project></r>"},
        {"line ends in values", "<r><project id=\"1\"><a v=\"a\r\nb\rc\nd\te\"/></project></r>"},
        {"line ends between tags", "<r>\r\n<project id=\"1\">\r\r\n<a/>\n\r<b\r\n c=\"d\"\n/></project></r>"},
        {"tags over lines", "<r>\n<project\n id=\"1\"\n>\n<a\n\tb = 'c'\n\n  d=\"e\" />\n</project\n>\n</r>\n"},
        {"utf-8 values", "<r><project id=\"1\"><a u=\"\xC2\xB0"
                         "C m\xC2\xB3/h \xE6\xBC\xA2 \xF0\x9F\x98\x80\"/></project></r>"},
        {"names", "<r><project id=\"1\"><a:b c:d=\"1\" _e.f-g=\"2\"/><_x/><X1.y-z/></project></r>"},
        {"empty values", "<r><project id=\"1\"><a b=\"\" c=''/></project></r>"},
        {"quotes inside", "<r><project id=\"1\"><a b=\"it's\" c='say \"hi\"'/></project></r>"},
        {"deep", "<r><project id=\"1\"><a><b><c><d><e/></d></c></b></a><f/></project></r>"},
        {"trailing blanks", "<r><project id=\"1\"/></r>\n\n  \t\n"},
        {"markup characters", "<r><project id=\"1\"><a v=\"a > b ]]> c\"/></project></r>"},
    };
    for (const auto& [name, doc] : cases) {
        SCOPED_TRACE(name);
        const std::string expected = ToolkitTree(doc);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ProjectTree(doc), expected);
    }
}

TEST(ProjectXmlReaderTest, DocumentsOutsideTheSubsetReadOrFailAsTheToolkitDoes) {
    // Several cases sit right on a limit: &#x110000; is one past the last code point, and the
    // bytes ED A0 80 would be the surrogate U+D800. Others, such as text or a comment, are correct
    // XML that merely falls outside the subset.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"invalid utf-8", "<r><project id=\"1\"><a v=\"\xC3\x28\"/></project></r>"},
        {"overlong utf-8", "<r><project id=\"1\"><a v=\"\xC0\xAF\"/></project></r>"},
        {"surrogate in utf-8", "<r><project id=\"1\"><a v=\"\xED\xA0\x80\"/></project></r>"},
        {"U+FFFE", "<r><project id=\"1\"><a v=\"\xEF\xBF\xBE\"/></project></r>"},
        {"control character", "<r><project id=\"1\"><a v=\"\x01\"/></project></r>"},
        {"markup in value", "<r><project id=\"1\"><a v=\"<\"/></project></r>"},
        {"undefined entity", "<r><project id=\"1\"><a v=\"&nbsp;\"/></project></r>"},
        {"bare ampersand", "<r><project id=\"1\"><a v=\"a & b\"/></project></r>"},
        {"character reference to nothing", "<r><project id=\"1\"><a v=\"&#0;\"/></project></r>"},
        {"character reference to a surrogate", "<r><project id=\"1\"><a v=\"&#xD800;\"/></project></r>"},
        {"character reference out of range", "<r><project id=\"1\"><a v=\"&#x110000;\"/></project></r>"},
        {"repeated attribute", "<r><project id=\"1\"><a v=\"1\" v=\"2\"/></project></r>"},
        {"attributes without blank", "<r><project id=\"1\"><a v=\"1\"w=\"2\"/></project></r>"},
        {"attribute without value", "<r><project id=\"1\"><a v/></project></r>"},
        {"unquoted value", "<r><project id=\"1\"><a v=1/></project></r>"},
        {"wrong end tag", "<r><project id=\"1\"><a></b></project></r>"},
        {"blank before name", "<r><project id=\"1\">< a/></project></r>"},
        {"second root", "<r><project id=\"1\"/></r><r/>"},
        {"unclosed", "<r><project id=\"1\"><a>"},
        {"text", "<r><project id=\"1\"><a>value</a></project></r>"},
        {"comment after root", "<r><project id=\"1\"/></r><!-- done -->"},
        {"comment before root", "<!-- start --><r><project id=\"1\"/></r>"},
        {"processing instruction", "<r><project id=\"1\"><?pi data?></project></r>"},
        {"byte order mark", "\xEF\xBB\xBF<r><project id=\"1\"/></r>"},
        {"declaration not at the start", " <?xml version=\"1.0\"?><r><project id=\"1\"/></r>"},
        {"version 1.1", "<?xml version=\"1.1\"?><r><project id=\"1\"/></r>"},
        {"pseudo-attributes out of order", "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><r/>"},
        {"latin-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><project id=\"1\"><a v=\"\xE4\"/></project></r>"},
        {"many attributes",
         [] {
             // The lambda is called on the spot and builds forty attributes, a0="0" to a39="39",
             // whose order must survive as well.
             std::string d = "<r><project id=\"1\"><a";
             for (int i = 0; i < 40; ++i) d += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
             return d + "/></project></r>";
         }()},
        {"many attributes, one repeated",
         [] {
             // The same forty, followed by a second a3. XML forbids repeated names, and the check
             // has to hold for a long list with many names between the two.
             std::string d = "<r><project id=\"1\"><a";
             for (int i = 0; i < 40; ++i) d += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
             return d + " a3=\"x\"/></project></r>";
         }()},
    };
    for (const auto& [name, doc] : cases) {
        SCOPED_TRACE(name);
        // Not required to be non-empty, since the table mixes readable documents with refused
        // ones; the two sides must just agree.
        EXPECT_EQ(ProjectTree(doc), ToolkitTree(doc));
    }
}

TEST(ProjectXmlReaderTest, DamagedDocumentsReadOrFailAsTheToolkitDoes) {
    // Random damage to a document of the subset: whatever the damage, the
    // project reads the toolkit's tree or refuses what the toolkit refuses.
    const std::string base =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\n  <project id=\"12\">\n"
        "    <g id=\"3\" v=\"a &amp; b &#x41;\">\n      <e k='x' l=\"\xC3\xA4\xE2\x82\xAC\" m=\"1.25e-3\"/>\n"
        "      <f n=\"&lt;&#10;\"/>\n    </g>\n    <h/>\n  </project>\n</r>\n";
    // The undamaged document has to be readable, otherwise nearly every round would compare empty
    // with empty.
    ASSERT_FALSE(ToolkitTree(base).empty());
    // Markup characters, quotes, blanks and line ends hit the places where the reader decides, and
    // the high bytes break up or forge UTF-8 sequences.
    const std::string alphabet = "<>&;#x\"'= /\n\r\t?!-a1\xC3\xA4\xEF\xBF\xBE\x80";
    // A fixed seed, so a failure comes back on the next run. Adding, removing or moving a call to
    // random() changes all the documents that follow.
    std::mt19937 random(20261212);
    int accepted = 0;
    for (int round = 0; round < 10000; ++round) {
        std::string doc = base;
        const int edits = 1 + static_cast<int>(random() % 3);
        // Erasing can shorten the document, and the check for empty keeps the remainder by
        // doc.size() from dividing by zero.
        for (int e = 0; e < edits && !doc.empty(); ++e) {
            const std::size_t at = random() % doc.size();
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 4) {
            case 0: doc[at] = c; break;
            case 1: doc.insert(at, 1, c); break;
            case 2: doc.erase(at, 1 + random() % 3); break;
            // Copies 1 to 8 bytes of the document to another place, which can repeat whole tokens
            // such as a tag or an attribute. substr stops at the end of the document, so a start
            // near the end gives a shorter piece.
            default: doc.insert(at, doc.substr(random() % doc.size(), 1 + random() % 8)); break;
            }
        }
        // A damaged encoding name is a different test: bytes that encoding
        // does not define are refused here, where the toolkit makes them all
        // one character.
        const std::size_t declEnd = doc.find("?>");
        // Relies on find giving npos, the largest value, when nothing is found. With
        // encoding="UTF-8" damaged, the last search gives npos, which is greater than declEnd, and
        // the round is skipped. With the word encoding itself gone, the second condition is false
        // and the document is still tested.
        if (declEnd != std::string::npos && doc.find("encoding") < declEnd && doc.find("encoding=\"UTF-8\"") > declEnd)
            continue;
        SCOPED_TRACE(doc);
        const std::string expected = ToolkitTree(doc);
        if (!expected.empty()) ++accepted;
        // Stops at the first mismatch, and the trace above prints the document that caused it.
        ASSERT_EQ(ProjectTree(doc), expected);
    }
    // Both kinds of outcome were seen.
    EXPECT_GT(accepted, 100);
    EXPECT_LT(accepted, 9900);
}

// ---- Detail elements ---------------------------------------------------------------

// Everything the loaded details hold, one line each, and what was logged.
std::string DescribeDetails(const DetailList& list) {
    std::ostringstream out;
    // The key is printed next to the class and the name, so a detail filed under the wrong key
    // shows even if its own data is right.
    for (const auto& [key, d] : list)
        out << key.utf8_string() << " | " << d.GetClass().utf8_string() << " | " << d.GetName().utf8_string() << " | "
            << d.GetType().utf8_string() << " | " << d.GetUnit().utf8_string() << " | "
            << d.GetValueAsString().utf8_string() << " | " << d.GetRangeFlag() << "\n";
    return out.str();
}

std::string DescribeProject(const ProjectData& project, const RecordingLogger& log) {
    std::string out = "project\n" + DescribeDetails(*project.GetDetails());
    // Asks for a range of ids wider than the documents use, below zero as well, so a liquid stored
    // under an unexpected id is likely to appear.
    for (long id = -2; id < 10; ++id)
        if (const LiquidData* l = project.GetLiquid(id))
            out += "liquid " + std::to_string(id) + "\n" + DescribeDetails(*l->GetDetails());
    // The messages count as part of the result: two ways of loading are equal only if they log the
    // same things in the same order.
    for (const std::string& m : log.Messages()) out += "log: " + m + "\n";
    return out;
}

// The project as the storage forms read the document, and as the public
// Load reads the toolkit's tree of it, into a project that already holds
// `known` (so merging is covered too).
void ExpectSameLoad(const std::string& doc, const DetailList* known) {
    // Two loggers, because the messages of the two loads are compared with each other.
    RecordingLogger stored, direct;
    FreeFormProject viaStorage(kProfile, LoggerRef(stored));
    FreeFormProject viaTree(kProfile, LoggerRef(direct));
    if (known != nullptr) {
        *viaStorage.GetDetails() = *known;
        *viaTree.GetDetails() = *known;
    }
    wxMemoryOutputStream packed;
    Deflate(doc, packed);
    viaStorage.LoadFromMemory(packed);

    // Declared after the load from storage, so it does not silence that one; it covers the
    // toolkit's parse and the load from its tree.
    wxLogNull quiet;
    wxXmlDocument tree;
    wxMemoryInputStream in(doc.data(), doc.size());
    // On failure this leaves just this function, which therefore has to return void; the calling
    // test goes on with the next document.
    ASSERT_TRUE(tree.Load(in));
    wxXmlNode* project = tree.GetRoot()->GetChildren();
    while (project != nullptr && project->GetType() != wxXML_ELEMENT_NODE) project = project->GetNext();
    // As the memory form: the header values only after a successful read.
    if (viaTree.Load(project)) viaTree.ExtractInfo();
    EXPECT_EQ(DescribeProject(viaStorage, stored), DescribeProject(viaTree, direct));
}

TEST(ProjectXmlDetailsTest, DetailElementsLoadAsFromTheToolkitsTree) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris>\n<project id=\"4\">\n";
    const std::string header =
        "<details>\n"
        "<detail class=\"project\" name=\"mtype\" type=\"string\" unit=\"n/a\" value=\"IX\" rangeflag=\"0\"/>\n"
        "<detail class=\"project\" name=\"mversion\" type=\"long\" unit=\"n/a\" value=\"2\" rangeflag=\"0\"/>\n"
        "</details>\n";
    // The odd values reach past the number types: 99999999999999999999 does not fit in 64 bits,
    // and 1e400 is above the largest double. In the long-key case, class, slash and name make 302
    // characters each time; the second key has 304 bytes in UTF-8, as its euro sign takes three.
    // No outcome is written down here: the load from the toolkit's tree sets it.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"attribute order and absence",
         "<details><detail value=\"2.5\" unit=\"m\" type=\"double\" name=\"b\" class=\"r\" rangeflag=\"1\"/>"
         "<detail class=\"r\" name=\"a\" type=\"string\"/><detail name=\"c\" class=\"r\" type=\"long\" value=\"7\"/>"
         "</details>"},
        {"range flags",
         "<details><detail class=\"r\" name=\"a\" type=\"long\" value=\"1\" rangeflag=\"-1\"/>"
         "<detail class=\"r\" name=\"b\" type=\"long\" value=\"1\" rangeflag=\" 1\"/>"
         "<detail class=\"r\" name=\"c\" type=\"long\" value=\"1\" rangeflag=\"+1\"/>"
         "<detail class=\"r\" name=\"d\" type=\"long\" value=\"1\" rangeflag=\"2\"/>"
         "<detail class=\"r\" name=\"e\" type=\"long\" value=\"1\" rangeflag=\"x\"/>"
         "<detail class=\"r\" name=\"f\" type=\"long\" value=\"1\" rangeflag=\"\"/>"
         "<detail class=\"r\" name=\"g\" type=\"long\" value=\"1\" rangeflag=\"99999999999999999999\"/></details>"},
        {"values of every type", "<details><detail class=\"r\" name=\"b\" type=\"bool\" value=\"TRUE\"/>"
                                 "<detail class=\"r\" name=\"d\" type=\"double\" value=\" 1.5\"/>"
                                 "<detail class=\"r\" name=\"e\" type=\"double\" value=\"1e400\"/>"
                                 "<detail class=\"r\" name=\"f\" type=\"double\" value=\"-0.000125\"/>"
                                 "<detail class=\"r\" name=\"g\" type=\"double\" value=\"abc\"/>"
                                 "<detail class=\"r\" name=\"h\" type=\"date\" value=\"2024-02-29\"/>"
                                 "<detail class=\"r\" name=\"l\" type=\"long\" value=\"-12\"/>"
                                 "<detail class=\"r\" name=\"s\" type=\"string\" value=\"a &amp; &#x20AC; \xC3\xA4\"/>"
                                 "<detail class=\"\xC3\xA4\" name=\"\xE2\x82\xAC\" type=\"string\" unit=\"\xC2\xB0"
                                 "C\" value=\"x\"/>"
                                 "<detail class=\"r\" name=\"u\" type=\"unknown\" value=\"x\"/></details>"},
        {"element names in any case, other children, content",
         "<details>text<DETAIL class=\"r\" name=\"a\" type=\"long\" value=\"1\"/><other class=\"r\" name=\"o\"/>"
         "<Detail class=\"r\" name=\"b\" type=\"long\" value=\"2\"><detail class=\"r\" name=\"inner\"/>x</Detail>"
         "<!-- c --><detail class=\"r\" name=\"c\" type=\"long\" value=\"3\"/></details>"},
        {"an invalid detail stops the reading",
         "<details><detail class=\"r\" name=\"a\" type=\"long\" value=\"1\"/><detail class=\"r\" name=\"?\"/>"
         "<detail class=\"r\" name=\"z\" type=\"long\" value=\"1\"/></details>"
         "<liquids><liquid id=\"1\"><details><detail class=\"l\" name=\"x\" type=\"long\" value=\"1\"/>"
         "</details></liquid></liquids>"},
        {"long keys", "<details><detail class=\"r\" name=\"" + std::string(300, 'n') +
                          "\" type=\"long\" value=\"1\"/>"
                          "<detail class=\"" +
                          std::string(200, 'c') + "\" name=\"\xE2\x82\xAC" + std::string(100, 'm') +
                          "\" type=\"string\" value=\"x\"/></details>"},
        {"liquids and repeated details elements",
         "<details><detail class=\"r\" name=\"a\" type=\"long\" value=\"1\"/></details>"
         "<details><detail class=\"r\" name=\"a\" type=\"long\" value=\"5\"/><detail class=\"r\" name=\"0\" "
         "type=\"long\" value=\"0\"/></details>"
         "<liquids><liquid id=\"2\"><details><detail class=\"l\" name=\"x\" type=\"double\" value=\"0.5\"/>"
         "</details><details><detail class=\"l\" name=\"y\" type=\"double\" value=\"1\"/></details></liquid>"
         "<liquid id=\"2\"><details><detail class=\"l\" name=\"x\" type=\"double\" value=\"0.75\"/></details>"
         "</liquid><liquid id=\"3\"><details/></liquid></liquids>"},
    };
    RecordingLogger knownLog;
    DetailList known{LoggerRef(knownLog)};
    // Several cases hold a detail r/a of type long or string, so loading into this list meets a
    // known key with another type, unit and value.
    known.AddDetail("r/a", DetailData("r", "a", "double", "m", "9", 0, "9"));
    known.AddDetail("r/s", DetailData("r", "s", "string", "n/a", "old", 0, ""));
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        // Each body is loaded four times: with the header details before and after it, and into an
        // empty and a filled project. Where an invalid detail stops the reading, the second order
        // puts the header behind that point.
        for (const std::string& doc :
             {head + header + body + "</project>\n</delvaris>\n", head + body + header + "</project>\n</delvaris>\n"}) {
            ExpectSameLoad(doc, nullptr);
            ExpectSameLoad(doc, &known);
        }
    }
}

class StepGroup : public ProjectDataGroup {
public:
    // The name "step" is also the one GroupProject::DoLoad looks for, so the two have to change
    // together.
    explicit StepGroup(const LoggerRef& logger) : ProjectDataGroup(5, "step", logger) {}
};

// A project whose subclass writes a group of its own and reads it back.
class GroupProject : public ProjectData {
public:
    explicit GroupProject(const LoggerRef& logger) : ProjectData(kProfile, logger), group(logger) {}
    StepGroup group;
    // When set, DoSave adds a node with unescaped text behind the group, which makes the writer
    // take the path for nodes it leaves to the toolkit.
    bool rawText = false;

protected:
    void DoSave(wxXmlNode* projectElement) const override {
        group.Save(projectElement);
        if (rawText) {
            auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "raw");
            auto* text = new wxXmlNode(wxXML_TEXT_NODE, "text", "written &amp; kept");
            text->SetNoConversion(true);
            node->AddChild(text);
            projectElement->AddChild(node);
        }
    }
    bool DoLoad(wxXmlNode* projectElement) override {
        // Takes the first child named exactly "step" and passes on the result of its load. A
        // project element without one counts as a failed load.
        for (wxXmlNode* c = projectElement->GetChildren(); c != nullptr; c = c->GetNext())
            if (c->GetName() == "step") return group.Load(c);
        return false;
    }
};

TEST(ProjectXmlDetailsTest, SubclassGroupsAndToolkitOnlyNodesWriteTheToolkitsBytes) {
    for (const bool rawText : {false, true}) {
        SCOPED_TRACE(rawText);
        RecordingLogger log;
        GroupProject project{LoggerRef(log)};
        project.rawText = rawText;
        project.GetDetails()->AddDetail("result/a", Detail("a", "double", "m", "0.1"));
        // Enough to be written in several pieces before the toolkit-only node
        // is met, which starts the document again.
        for (int i = 0; i < 4000; ++i) {
            const wxString name = wxString::Format("v%04d", i);
            project.GetDetails()->AddDetail("result/" + name, Detail(name, "long", "n/a", "7"));
        }
        DetailList& step = *project.group.GetDetails();
        // Built without the Detail helper, which would set the class to "result" and not to
        // "step".
        step.AddDetail("step/q", DetailData("step", "q", "string", "", U8("x \"<&>\" \xC3\xA4"), 0, ""));
        step.AddDetail("step/r", DetailData("step", "r", "long", "", "3", -1, ""));
        step.AddDetail("step/?", DetailData("step", "?", "long", "", "3", 0, "")); // not valid: not written
        project.InsertLiquid(2)->GetDetails()->AddDetail("l/x", Detail("x", "double", "", "2"));
        // No details are added to this liquid, and it comes after liquid 2, so the output also
        // covers a bare liquid and ids not inserted in rising order.
        project.InsertLiquid(0);

        wxMemoryOutputStream packed;
        ASSERT_TRUE(project.SaveToMemory(packed));
        const std::string written = Inflate(packed);
        EXPECT_EQ(written, ToolkitDocument(project));

        RecordingLogger readLog;
        GroupProject read{LoggerRef(readLog)};
        wxMemoryOutputStream again;
        // GetBufferStart points into the memory of packed, and Write copies from there, so the
        // reader works on a stream of its own.
        again.Write(packed.GetOutputStreamBuffer()->GetBufferStart(), static_cast<std::size_t>(packed.GetLength()));
        read.LoadFromMemory(again);
        // Everything but the invalid detail comes back.
        std::string expected = DescribeDetails(step);
        // Drops the first line, which is the invalid detail: the list is in key order, and ? sorts
        // before q and r.
        expected.erase(0, expected.find('\n') + 1);
        // Checks the assumption behind the erase, since rfind from position 0 tests whether the
        // text starts with that key. With another order, a valid detail would have been removed
        // from the expectation.
        ASSERT_EQ(DescribeDetails(step).rfind("step/? |", 0), 0u);
        EXPECT_EQ(DescribeDetails(*read.group.GetDetails()), expected);
        EXPECT_EQ(DescribeDetails(*read.GetDetails()), DescribeDetails(*project.GetDetails()));
    }
}

TEST(ProjectXmlDetailsTest, ValuesOfEveryKindWriteTheToolkitsBytes) {
    // Dates made without any text, some outside the range of the C library's
    // time, flags, whole numbers, texts and numbers.
    const int count = 5000;
    RecordingLogger log;
    FreeFormProject project(kProfile, LoggerRef(log));
    DetailList& d = *project.GetDetails();
    const int years[] = {1850, 1969, 1970, 2024, 2038, 2100};
    for (int i = 0; i < count; ++i) {
        const wxString name = wxString::Format("k%05d", i);
        // A fifth of the entries goes to each type, and the types alternate, so a value left over
        // from the entry before would show.
        switch (i % 5) {
        case 0: {
            DetailData date = Detail(name, "date", "", "");
            // For i = 5 this gives day 6, month 5, which is June as January is 0, and years[5], so
            // 2100-06-06. Days stop at 28 and are valid in any month. As 5 and 6 have no common
            // factor, the multiples of 5 reach all six years.
            date.SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(1 + i % 28),
                                     static_cast<wxDateTime::Month>(i % 12), years[i % 6]));
            d.AddDetail("result/" + name, date);
            break;
        }
        case 1: d.AddDetail("result/" + name, Detail(name, "bool", "", i % 2 == 0 ? "true" : "false")); break;
        case 2: d.AddDetail("result/" + name, Detail(name, "long", "", wxString::Format("%d", i - 9000))); break;
        case 3: d.AddDetail("result/" + name, Detail(name, "string", "", U8("t\xC3\xA4 <x>"))); break;
        default: d.AddDetail("result/" + name, Detail(name, "double", "m", wxString::Format("%d.5", i))); break;
        }
    }
    wxMemoryOutputStream packed;
    ASSERT_TRUE(project.SaveToMemory(packed));
    const std::string written = Inflate(packed);
    EXPECT_TRUE(written == ToolkitDocument(project));
    // Equality alone would also hold if both writers left such dates empty, so the text is
    // searched for a year from each end of the range.
    EXPECT_NE(written.find("value=\"2100-"), std::string::npos);
    EXPECT_NE(written.find("value=\"1850-"), std::string::npos);
}

TEST(ProjectXmlDetailsTest, DetailTextsWithoutUtf8FormFailTheSave) {
    wxString lone = "a";
    lone += wxUniChar(0xDC00);
    wxString nul = "a";
    nul += wxUniChar(0);
    // Characters XML cannot carry: written, the document would not read back.
    wxString control = "m\x0B";
    wxString nonCharacter = "m";
    nonCharacter += wxUniChar(0xFFFF);
    for (const wxString& bad : {lone, nul, control, nonCharacter}) {
        RecordingLogger log;
        FreeFormProject project(kProfile, LoggerRef(log));
        // The bad text is the unit, with a plain value beside it, so the check has to cover more
        // than the value attribute.
        project.GetDetails()->AddDetail("result/u", DetailData("result", "u", "string", bad, "x", 0, ""));
        wxMemoryOutputStream packed;
        EXPECT_FALSE(project.SaveToMemory(packed));
        EXPECT_EQ(packed.GetLength(), 0);
    }
}

} // namespace
