// The project's own XML writer and reader against the toolkit's: the bytes
// written and the trees read must be exactly the toolkit's, for documents with
// markup characters, non-ASCII text, text nodes, comments and the like.
#include "model_fake_logger.h"

#include <aquaproject/project_data.h>

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zstream.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using modeltest::RecordingLogger;

const UserProfile kProfile("Ann", "Water Works", "ann@example.org");

wxString U8(const char* text) { return wxString::FromUTF8(text); }

// A project that adds free-form elements on saving and keeps a copy of the
// project element it is given on loading.
class FreeFormProject : public ProjectData {
public:
    using ProjectData::ProjectData;
    std::vector<std::unique_ptr<wxXmlNode>> extra;
    std::unique_ptr<wxXmlNode> loaded;

protected:
    void DoSave(wxXmlNode* projectElement) const override {
        for (const auto& node : extra) projectElement->AddChild(new wxXmlNode(*node));
    }
    bool DoLoad(wxXmlNode* projectElement) override {
        loaded = std::make_unique<wxXmlNode>(*projectElement);
        return true;
    }
};

DetailData Detail(const wxString& name, const wxString& type, const wxString& unit, const wxString& value) {
    return DetailData("result", name, type, unit, value, 0, value);
}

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

void Deflate(const std::string& bytes, wxMemoryOutputStream& packed) {
    wxZlibOutputStream z(packed, -1, wxZLIB_ZLIB);
    z.Write(bytes.data(), bytes.size());
    z.Close();
}

std::string ToolkitDocument(const ProjectData& project) {
    wxXmlDocument doc;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "delvaris");
    doc.SetRoot(root);
    project.Save(root);
    wxMemoryOutputStream out;
    if (!doc.Save(out, 2)) return "(not written)";
    std::string bytes(static_cast<std::size_t>(out.GetLength()), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Everything a reader of the tree can see, one line per node.
void Describe(const wxXmlNode* node, int depth, std::string& out) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
    out += std::to_string(node->GetType()) + " <" + node->GetName().utf8_string() + "> [" +
           node->GetContent().utf8_string() + "] line " + std::to_string(node->GetLineNumber());
    for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext())
        out += " " + a->GetName().utf8_string() + "=[" + a->GetValue().utf8_string() + "]";
    out += "\n";
    for (const wxXmlNode* c = node->GetChildren(); c != nullptr; c = c->GetNext()) Describe(c, depth + 1, out);
}

std::string Describe(const wxXmlNode* node) {
    std::string out;
    if (node != nullptr) Describe(node, 0, out);
    return out;
}

// The tree of the first element under the root as the toolkit reads it; empty
// when it refuses the document.
std::string ToolkitTree(const std::string& bytes) {
    wxLogNull quiet;
    wxXmlDocument doc;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    if (!doc.Load(in) || doc.GetRoot() == nullptr) return {};
    for (const wxXmlNode* c = doc.GetRoot()->GetChildren(); c != nullptr; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE) return Describe(c);
    return {};
}

// The same tree as the project's reader hands it to the project.
std::string ProjectTree(const std::string& bytes) {
    RecordingLogger log;
    FreeFormProject project(kProfile, LoggerRef(log));
    wxMemoryOutputStream packed;
    Deflate(bytes, packed);
    project.LoadFromMemory(packed);
    return Describe(project.loaded.get());
}

wxXmlNode* Element(const wxString& name, std::initializer_list<std::pair<const char*, wxString>> attributes) {
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    for (const auto& [key, value] : attributes) node->AddAttribute(key, value);
    return node;
}

TEST(ProjectXmlWriterTest, WritesTheToolkitsBytesForTrickyContent) {
    RecordingLogger log;
    FreeFormProject project(kProfile, LoggerRef(log));
    DetailList& details = *project.GetDetails();
    details.AddDetail("result/t", Detail("t", "double", U8("°C"), "21.5"));
    details.AddDetail("result/flow", Detail("flow", "double", U8("m³/h"), "1e-07"));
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
    auto* mixed = Element("mixed", {});
    mixed->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "text", "before "));
    mixed->AddChild(Element("b", {{"c", "d"}}));
    mixed->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "text", " after"));
    nested->AddChild(mixed);
    nested->AddChild(Element("empty", {}));
    project.extra.emplace_back(nested);

    wxMemoryOutputStream packed;
    ASSERT_TRUE(project.SaveToMemory(packed));
    const std::string written = Inflate(packed);
    EXPECT_EQ(written, ToolkitDocument(project));
    // The document reads back into the tree the toolkit reads from it.
    EXPECT_EQ(ProjectTree(written), ToolkitTree(written));
}

TEST(ProjectXmlWriterTest, TextWithoutUtf8FormFailsTheSave) {
    // The toolkit would drop the value and its closing quote and still report
    // success; the project refuses to store such a broken document.
    wxString lone;
    lone += wxUniChar(0xD800);
    wxString nul("a");
    nul += wxUniChar(0);
    nul += "b";
    for (const wxString& bad : {lone, nul}) {
        RecordingLogger log;
        FreeFormProject project(kProfile, LoggerRef(log));
        project.GetDetails()->AddDetail("project/mtype", Detail("mtype", "string", "", "IX"));
        project.extra.emplace_back(Element("bad", {{"v", bad}}));
        wxMemoryOutputStream packed;
        EXPECT_FALSE(project.SaveToMemory(packed));
        EXPECT_EQ(packed.GetLength(), 0);
    }
}

TEST(ProjectXmlReaderTest, BuildsTheToolkitsTree) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris>\n  <project id=\"7\">";
    const std::string tail = "</project>\n</delvaris>\n";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"attributes", "<d class=\"a &amp; b\" e=\"\" t=\"&lt;&gt;&quot;&apos;\" w=\"x&#9;y&#xA;z&#xD;\" n=\"l\n m\"/>"},
        {"utf-8", "<d unit=\"\xC2\xB0" "C\" f=\"m\xC2\xB3/h\" x=\"\xF0\x9F\x98\x80\">\xE6\xBC\xA2 text</d>"},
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
        doc += "<p v=\"" + std::string(990 + static_cast<std::size_t>(pad), 'x') + "\"/>";
        doc += "<t>\n\n      \xC3\xA4 straddling text\n   more</t><u>  </u><w>\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC</w>";
        doc += "</project></delvaris>";
        EXPECT_EQ(ProjectTree(doc), ToolkitTree(doc));
    }
}

TEST(ProjectXmlReaderTest, DeclaredSingleByteEncodingsMatch) {
    const std::vector<std::string> docs = {
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><project id=\"1\"><d v=\"\xB0" "C \xE4\"/></project></r>",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r><project id=\"1\"><d v=\"\x80 \x93q\x94\"/></project></r>",
    };
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc);
        const std::string expected = ToolkitTree(doc);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ProjectTree(doc), expected);
    }
}

TEST(ProjectXmlReaderTest, RefusesWhatTheToolkitRefuses) {
    const std::vector<std::string> docs = {
        "<r><project id=\"1\"><a></b></project></r>",
        "<r><project id=\"1\">&undefined;</project></r>",
        "<r><project id=\"1\"><a v=\"<\"/></project></r>",
        "<r><project id=\"1\"><a>\xC3</a></project></r>",
        "<r><project id=\"1\"></project></r><second/>",
        "<r><project id=\"1\">",
    };
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc);
        EXPECT_EQ(ToolkitTree(doc), "");
        EXPECT_EQ(ProjectTree(doc), "");
    }
}

} // namespace
