#include <aquacommon/ipoparser.h>
#include <aquacommon/xslt_transformer.h>

#include "report/xml_text.h"

#include <gtest/gtest.h>
#include <testsupport/address_space.h>
#include <testsupport/child_process.h>
#include <testsupport/paths.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <wx/sstream.h>
#include <wx/xml/xml.h>

namespace {

const char* const kParameterSheet = R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:param name="unitsystem"/>
  <xsl:param name="decsep"/>
  <xsl:param name="pagelist"/>
  <xsl:template match="/">
    <out units="{$unitsystem}" dec="{$decsep}" declen="{string-length($decsep)}"
         comma="{$decsep = ','}" next="{$pagelist + 1}" isnum="{number($pagelist) = $pagelist}">
      <xsl:for-each select="/data/v"><v><xsl:value-of select=". * 1.5"/></v></xsl:for-each>
      <t><xsl:value-of select="/data/t"/></t>
    </out>
  </xsl:template>
</xsl:stylesheet>
)";

std::unique_ptr<wxXmlNode> RunXslt(const std::string& xml, const std::filesystem::path& sheet,
                                   const wxString& units = wxS("SI"), const wxString& decsep = wxS("."), int pages = -1,
                                   bool freeWhileCopying = false) {
    XsltInMemoryTransformer transformer;
    transformer.FreeResultWhileCopying(freeWhileCopying);
    return std::unique_ptr<wxXmlNode>(
        transformer.Transform(wxString::FromUTF8(xml), wxString::FromUTF8(sheet.string()), units, decsep, pages));
}

std::string ErrorOf(const std::string& xml, const std::filesystem::path& sheet) {
    try {
        RunXslt(xml, sheet);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

class XsltTest : public ::testing::Test {
protected:
    std::filesystem::path Sheet(const std::string& name, const std::string& body) {
        const auto path = m_dir.File(name);
        EXPECT_TRUE(testsupport::WriteFileBytes(path, body));
        return path;
    }
    std::filesystem::path SimpleSheet(const std::string& name, const std::string& templateBody,
                                      const std::string& version = "1.0") {
        return Sheet(name, "<xsl:stylesheet version=\"" + version +
                               "\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                               "<xsl:template match=\"/\">" +
                               templateBody + "</xsl:template></xsl:stylesheet>");
    }
    testsupport::TempDir m_dir;
};

} // namespace

TEST_F(XsltTest, ParametersArriveAsLiteralsAndNumber) {
    const auto sheet = Sheet("p.xsl", kParameterSheet);
    const auto root = RunXslt("<data><v>2</v><v>3</v><t>\xC2\xB0"
                              "C</t></data>",
                              sheet, wxS("US"), wxS(","), -1);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), wxS("out"));
    EXPECT_EQ(root->GetAttribute(wxS("units")), wxS("US"));
    EXPECT_EQ(root->GetAttribute(wxS("dec")), wxS(","));
    EXPECT_EQ(root->GetAttribute(wxS("comma")), wxS("true"));
    EXPECT_EQ(root->GetAttribute(wxS("next")), wxS("0"));
    EXPECT_EQ(root->GetAttribute(wxS("isnum")), wxS("true"));
    const wxXmlNode* v = root->GetChildren();
    EXPECT_EQ(v->GetNodeContent(), wxS("3"));
    EXPECT_EQ(v->GetNext()->GetNodeContent(), wxS("4.5"));
    EXPECT_EQ(v->GetNext()->GetNext()->GetNodeContent(), wxString::FromUTF8("\xC2\xB0"
                                                                            "C"));

    // Quotes inside a value can't end the literal or change the expression.
    struct Case {
        const char* units;
        const char* decsep;
    } cases[] = {{"a'b", "'"}, {"x\"y", "\""}, {"') or true() or ('", "' , '"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        const auto r = RunXslt("<data/>", sheet, wxString::FromUTF8(c.units), wxString::FromUTF8(c.decsep), 7);
        EXPECT_EQ(r->GetAttribute(wxS("units")).utf8_string(), c.units);
        EXPECT_EQ(r->GetAttribute(wxS("dec")).utf8_string(), c.decsep);
        EXPECT_EQ(r->GetAttribute(wxS("next")), wxS("8"));
    }
}

TEST_F(XsltTest, ErrorTexts) {
    const auto missing = m_dir.File("missing.xsl");
    EXPECT_EQ(ErrorOf("<a/>", missing), "Failed to parse XSLT stylesheet: " + missing.string());
    const auto broken = Sheet("broken.xsl", "<xsl:stylesheet version=\"1.0\"");
    EXPECT_EQ(ErrorOf("<a/>", broken), "Failed to parse XSLT stylesheet: " + broken.string());

    const auto copy = SimpleSheet("copy.xsl", "<r><xsl:value-of select=\"/a\"/></r>");
    EXPECT_EQ(ErrorOf("<a><b></a>", copy), "Failed to parse XML document");
    EXPECT_EQ(ErrorOf("", copy), "Failed to parse XML document");

    // A run that fails on its own says so on the standard error, as the
    // stylesheet processor does.
    const auto terminate = SimpleSheet("stop.xsl", "<xsl:message terminate=\"yes\">stop</xsl:message><r/>");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ErrorOf("<a/>", terminate).rfind("XSLT transformation failed", 0), 0u);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("stop"), std::string::npos);

    const auto unknownFunction = SimpleSheet("fn.xsl", "<r><xsl:value-of select=\"no-such-function(1)\"/></r>");
    const std::string fnError = ErrorOf("<a/>", unknownFunction);
    EXPECT_EQ(fnError.rfind("XSLT transformation failed\nError: ", 0), 0u) << fnError;
    EXPECT_NE(fnError.find("\nLine: "), std::string::npos) << fnError;

    const auto nothing = SimpleSheet("empty.xsl", "");
    EXPECT_EQ(ErrorOf("<a/>", nothing), "Failed to convert transformation result to string");

    const auto text =
        Sheet("text.xsl", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                          "<xsl:output method=\"text\"/><xsl:template match=\"/\">plain</xsl:template>"
                          "</xsl:stylesheet>");
    EXPECT_EQ(ErrorOf("<a/>", text), "Unable to load xml structure from xslt transformed buffer");
}

TEST_F(XsltTest, ExternalEntitiesAndDtdsAreNotLoaded) {
    const auto secret = m_dir.File("secret.txt");
    ASSERT_TRUE(testsupport::WriteFileBytes(secret, "TOPSECRET"));
    const auto dtd = m_dir.File("ext.dtd");
    ASSERT_TRUE(testsupport::WriteFileBytes(dtd, "<!ENTITY leak SYSTEM \"file://" + secret.string() +
                                                     "\">"
                                                     "<!ATTLIST a x CDATA \"FROMDTD\">"));
    const auto sheet = SimpleSheet("v.xsl", "<r x=\"{/a/@x}\"><xsl:value-of select=\"/a\"/></r>");

    const std::string xxe = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret.string() +
                            "\">]><a>start &e; end</a>";
    const auto root = RunXslt(xxe, sheet);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetNodeContent().Find(wxS("TOPSECRET")), wxNOT_FOUND) << root->GetNodeContent();

    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE a SYSTEM \"file://" + dtd.string() + "\"><a>x</a>";
    const auto root2 = RunXslt(external, sheet);
    ASSERT_TRUE(root2);
    EXPECT_EQ(root2->GetAttribute(wxS("x")), wxString());
    EXPECT_EQ(root2->GetNodeContent(), wxS("x"));
}

TEST_F(XsltTest, StylesheetCannotWriteFiles) {
    const auto target = m_dir.File("written.txt");
    const auto sheet =
        SimpleSheet("w.xsl", "<xsl:document href=\"file://" + target.string() + "\">data</xsl:document><r/>", "1.1");
    EXPECT_EQ(ErrorOf("<a/>", sheet).rfind("XSLT transformation failed", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(XsltTest, NumbersUseThePointUnderAnyProcessLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not available";
    const auto sheet = Sheet("p.xsl", kParameterSheet);
    const auto root = RunXslt("<data><v>0.5</v></data>", sheet);
    EXPECT_EQ(root->GetChildren()->GetNodeContent(), wxS("0.75"));
    // The run left the locale alone, also when it failed.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_NE(ErrorOf("<a/>", m_dir.File("none.xsl")), "(no error)");
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(XsltTest, ChangedStylesheetIsParsedAgainAndParallelRunsShareOne) {
    const auto sheet = SimpleSheet("c.xsl", "<first/>");
    EXPECT_EQ(RunXslt("<a/>", sheet)->GetName(), wxS("first"));
    EXPECT_EQ(RunXslt("<a/>", sheet)->GetName(), wxS("first"));
    SimpleSheet("c.xsl", "<second-version/>");
    EXPECT_EQ(RunXslt("<a/>", sheet)->GetName(), wxS("second-version"));

    const auto params = Sheet("p.xsl", kParameterSheet);
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                const auto root = RunXslt("<data><v>" + std::to_string(i) + "</v></data>", params,
                                          wxString::Format(wxS("u%d"), i), wxS("."), i);
                results[i] =
                    (root->GetAttribute(wxS("units")) + wxS("/") + root->GetChildren()->GetNodeContent()).utf8_string();
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        const std::string half = i % 2 ? ".5" : "";
        EXPECT_EQ(results[i], "u" + std::to_string(i) + "/" + std::to_string(i * 3 / 2) + half);
    }
}

// ---- TranslateXmlNodes ----------------------------------------------------

namespace {

class FakeParser : public IPOParser {
public:
    std::string GetTranslation(const std::string& language, const std::string& text) const override {
        asked.push_back(language + ":" + text);
        const auto it = m_table.find(text);
        return it == m_table.end() ? std::string() : it->second;
    }
    mutable std::vector<std::string> asked;

private:
    std::map<std::string, std::string> m_table{{"Flow", "Durchfluss"},
                                               {"Same", "Same"},
                                               {"Inner", "Innen"},
                                               {"Temp \xC2\xB0"
                                                "C",
                                                "Temperatur \xC2\xB0"
                                                "C"}};
};

std::unique_ptr<wxXmlDocument> Parse(const char* xml) {
    auto doc = std::make_unique<wxXmlDocument>();
    wxStringInputStream in(wxString::FromUTF8(xml));
    EXPECT_TRUE(doc->Load(in));
    return doc;
}

} // namespace

TEST(TranslateXmlNodesTest, TranslatesTextsAndAttributesByRules) {
    FakeParser parser;
    const TranslateXmlNodes translator(parser, "de",
                                       {{0, "msg", ""}, {1, "replacement", "value"}, {0, "replacement", ""}});
    const auto doc = Parse("<r><msg>Flow</msg><msg>Unknown</msg><msg><b>x</b><msg>Inner</msg></msg>"
                           "<g><replacement value=\"Same\" key=\"k\">Flow</replacement>"
                           "<replacement value=\"\" key=\"e\"/><replacement value=\"Flow\"/></g>"
                           "<msg>Temp \xC2\xB0"
                           "C</msg><Msg>Flow</Msg></r>");
    translator.Translate(doc->GetRoot());

    const wxXmlNode* m1 = doc->GetRoot()->GetChildren();
    const wxXmlNode* m2 = m1->GetNext();
    const wxXmlNode* m3 = m2->GetNext();
    const wxXmlNode* g = m3->GetNext();
    const wxXmlNode* m4 = g->GetNext();
    EXPECT_EQ(m1->GetNodeContent(), wxS("Durchfluss"));
    EXPECT_EQ(m2->GetNodeContent(), wxS("Unknown"));
    // First child is an element: not translated, but its descendants are visited.
    EXPECT_EQ(m3->GetChildren()->GetNodeContent(), wxS("x"));
    EXPECT_EQ(m3->GetChildren()->GetNext()->GetNodeContent(), wxS("Innen"));
    EXPECT_EQ(m4->GetNodeContent(), wxString::FromUTF8("Temperatur \xC2\xB0"
                                                       "C"));
    EXPECT_EQ(m4->GetNext()->GetNodeContent(), wxS("Flow")); // names compare case-sensitively

    const wxXmlNode* r1 = g->GetChildren();
    // The first matching rule wins: the attribute rule, not the text rule.
    EXPECT_EQ(r1->GetNodeContent(), wxS("Flow"));
    // Translated to itself: same value, moved to the end of the attributes.
    EXPECT_EQ(r1->GetAttributes()->GetName(), wxS("key"));
    EXPECT_EQ(r1->GetAttributes()->GetNext()->GetName(), wxS("value"));
    EXPECT_EQ(r1->GetAttribute(wxS("value")), wxS("Same"));
    EXPECT_EQ(r1->GetNext()->GetAttribute(wxS("value")), wxString());
    EXPECT_EQ(r1->GetNext()->GetNext()->GetAttribute(wxS("value")), wxS("Durchfluss"));

    // Empty values are never passed to the translator.
    for (const auto& asked : parser.asked) EXPECT_NE(asked, "de:");
    EXPECT_EQ(parser.asked.front(), "de:Flow");
}

// The result tree must be the tree the toolkit's parser makes of the
// serialised result, here taken from xsltproc's output of the same run;
// also where the result is freed while it is copied (a node that needs the
// round trip, found after a part was copied and freed, would lose that part).
TEST_F(XsltTest, ResultTreeEqualsTheParsedSerialisedResult) {
    const std::string longText(300, 'L');
    const std::string body =
        "<root xmlns=\"urn:d\" xmlns:p=\"urn:p\" a=\"x&amp;y&lt;&quot;z&#10;t&#9;\">\n"
        "  <p:item p:k=\"1\">  text  </p:item>\n  <empty/>\n"
        "  <mixed>a<b>bold</b>c<xsl:text>  </xsl:text><xsl:value-of select=\"$decsep\"/>d</mixed>\n"
        "  <deg u=\"\xC2\xB0"
        "C\">m\xC2\xB3/h</deg><long>" +
        longText +
        "</long>\n"
        "  <white><xsl:text>   </xsl:text></white>\n"
        "  <xsl:comment>note</xsl:comment><xsl:processing-instruction name=\"pi\">x</xsl:processing-instruction>\n"
        "</root>";
    const std::string withComment = body;
    std::string plain = body;
    plain.erase(plain.find("  <xsl:comment>"), plain.find("</root>") - plain.find("  <xsl:comment>"));
    // The node that needs the round trip comes last and deep down, after
    // everything a direct copy could already have taken from the result.
    std::string nestedComment = plain;
    nestedComment.insert(nestedComment.find("</b>"), "<xsl:comment>deep</xsl:comment>");
    nestedComment.insert(nestedComment.find("</root>"), "<tail><t>x</t><t><xsl:comment>last</xsl:comment></t></tail>");

    for (const auto& [name, templateBody] : {std::pair{"direct", plain}, std::pair{"round trip", withComment},
                                             std::pair{"round trip from deep inside", nestedComment}}) {
        SCOPED_TRACE(name);
        const auto sheet = Sheet("t.xsl", std::string("<xsl:stylesheet version=\"1.0\" "
                                                      "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                                      "<xsl:param name=\"decsep\"/><xsl:template match=\"/\">") +
                                              templateBody + "</xsl:template></xsl:stylesheet>");
        const auto input = m_dir.File("in.xml");
        ASSERT_TRUE(testsupport::WriteFileBytes(input, "<a/>"));
        int status = -1;
        const std::string reference = testsupport::RunCommand(
            "xsltproc --stringparam decsep , '" + sheet.string() + "' '" + input.string() + "'", &status);
        ASSERT_EQ(status, 0);
        wxXmlDocument expected;
        wxStringInputStream in(wxString::FromUTF8(reference));
        ASSERT_TRUE(expected.Load(in));

        wxStringOutputStream e;
        ASSERT_TRUE(expected.Save(e, wxXML_NO_INDENTATION));
        for (const bool freeWhileCopying : {false, true}) {
            SCOPED_TRACE(freeWhileCopying);
            wxXmlDocument actual;
            actual.SetRoot(RunXslt("<a/>", sheet, wxS("SI"), wxS(","), -1, freeWhileCopying).release());
            wxStringOutputStream a;
            ASSERT_TRUE(actual.Save(a, wxXML_NO_INDENTATION));
            EXPECT_EQ(a.GetString(), e.GetString());
        }
    }
}

TEST_F(XsltTest, NonAsciiStylesheetPathUnderTheCLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const auto sheet = SimpleSheet("Stil-\xC3\xA4\xC2\xB0.xsl", "<ok/>");
    EXPECT_EQ(RunXslt("<a/>", sheet)->GetName(), wxS("ok"));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(XsltTest, EntitiesDeclaredInTheStylesheetAreSubstituted) {
    const auto sheet = Sheet("entities.xsl", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE xsl:stylesheet [<!ENTITY nbsp "&#160;"><!ENTITY deg "&#176;">]>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><r unit="&deg;C">20&nbsp;<xsl:value-of select="'&deg;C'"/></r></xsl:template>
</xsl:stylesheet>
)");
    const auto root = RunXslt("<a/>", sheet);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetAttribute(wxS("unit")).utf8_string(), "\xC2\xB0"
                                                             "C");
    ASSERT_TRUE(root->GetChildren());
    EXPECT_EQ(root->GetChildren()->GetContent().utf8_string(), "20\xC2\xA0\xC2\xB0"
                                                               "C");
}

namespace {

/// A toolkit tree as the host hands one over, read from text.
std::unique_ptr<wxXmlNode> TreeOf(const std::string& xml) {
    wxXmlDocument document;
    wxStringInputStream in(wxString::FromUTF8(xml));
    EXPECT_TRUE(document.Load(in)) << xml;
    return std::unique_ptr<wxXmlNode>(document.DetachRoot());
}

wxXmlNode* Add(wxXmlNode* parent, wxXmlNodeType type, const wxString& name, const wxString& content = wxString()) {
    auto* node = new wxXmlNode(type, name, content);
    parent->AddChild(node);
    return node;
}

/// The tree as the toolkit writes it without indentation: what two results
/// are compared by.
std::string Written(const wxXmlNode* root) {
    wxXmlDocument document;
    document.SetRoot(const_cast<wxXmlNode*>(root));
    wxStringOutputStream out;
    const bool saved = document.Save(out, wxXML_NO_INDENTATION);
    document.DetachRoot();
    EXPECT_TRUE(saved);
    return out.GetString().utf8_string();
}

/// The result of the stylesheet applied to the tree handed over, or the
/// error's text.
std::string FromTree(const wxXmlNode& tree, const std::filesystem::path& sheet) {
    try {
        XsltInMemoryTransformer transformer;
        const std::unique_ptr<wxXmlNode> result(
            transformer.Transform(tree, wxString::FromUTF8(sheet.string()), wxS("SI"), wxS("."), -1));
        return Written(result.get());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

/// The same through the tree's text, as the report once handed it over.
std::string FromText(const wxXmlNode& tree, const std::filesystem::path& sheet) {
    std::string text;
    if (!aquacommon::report::AppendXmlDocumentText(tree, -1, text)) return "(no text)";
    try {
        return Written(RunXslt(text, sheet).get());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

} // namespace

// A tree handed over reaches the stylesheet as its text read by the parser
// would: the stylesheet copies the input whole, and the two results are the
// same tree, for texts the writer escapes, short texts (kept inside their
// node) and long ones, characters XML does not take, texts that follow each
// other, comments and processing instructions.
TEST_F(XsltTest, ATreeReachesTheStylesheetAsItsTextWould) {
    const auto copy =
        Sheet("copy.xsl", R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
      <xsl:template match="/"><r n="{count(//node())}" a="{count(//@*)}"><xsl:copy-of select="/*"/></r></xsl:template>
    </xsl:stylesheet>)");
    const std::string longValue(300, 'v');
    const struct {
        const char* name;
        std::function<std::unique_ptr<wxXmlNode>()> tree;
    } cases[] = {
        {"attributes in order, short and long values, escaped characters",
         [&] {
             return TreeOf("<d><detail class=\"c\" name=\"n\" value=\"12.5\" unit=\"m\xC2\xB3/h\"/><detail value=\"" +
                           longValue +
                           "\" note=\"a &amp;amp; b &lt;c&gt; &quot;q&quot; 'a' &#9;&#10;&#13;\"/>"
                           "<t>x &amp;lt; y, fifteen bytes!, sixteen bytes!!!</t><e/></d>");
         }},
        {"tabs and line ends in texts and values",
         [] {
             auto root = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxS("d"));
             wxXmlNode* e = Add(root.get(), wxXML_ELEMENT_NODE, wxS("e"));
             e->AddAttribute(wxS("v"), wxS("a\tb\nc\rd\r\ne"));
             Add(e, wxXML_TEXT_NODE, wxString(), wxS("a\tb\nc\rd\r\ne"));
             return root;
         }},
        {"characters XML does not take",
         [] {
             auto root = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxS("d"));
             wxString text = wxS("a");
             for (const wxUniChar c : {wxUniChar(1), wxUniChar(0x1F), wxUniChar(0xFFFE), wxUniChar(0xFFFF)}) text += c;
             text += wxS("\u00E9\U0001F600");
             wxXmlNode* e = Add(root.get(), wxXML_ELEMENT_NODE, wxS("e"));
             e->AddAttribute(wxS("v"), text);
             Add(e, wxXML_TEXT_NODE, wxString(), text);
             return root;
         }},
        {"texts and CDATA sections that follow each other, white space alone",
         [] {
             auto root = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxS("d"));
             wxXmlNode* e = Add(root.get(), wxXML_ELEMENT_NODE, wxS("e"));
             Add(e, wxXML_TEXT_NODE, wxString(), wxS("a"));
             Add(e, wxXML_CDATA_SECTION_NODE, wxString(), wxS("<b>&amp;"));
             Add(e, wxXML_TEXT_NODE, wxString(), wxS("c"));
             Add(e, wxXML_ELEMENT_NODE, wxS("f"));
             Add(e, wxXML_TEXT_NODE, wxString(), wxS("  "));
             Add(e, wxXML_ELEMENT_NODE, wxS("g"));
             return root;
         }},
        {"comments and processing instructions",
         [] {
             auto root = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxS("d"));
             Add(root.get(), wxXML_COMMENT_NODE, wxString(), wxS(" a note "));
             Add(root.get(), wxXML_PI_NODE, wxS("pi"), wxS("x=1"));
             Add(root.get(), wxXML_ELEMENT_NODE, wxS("e"));
             return root;
         }},
        {"many siblings, each with many attributes",
         [] {
             auto root = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxS("d"));
             for (int i = 0; i < 1000; ++i) {
                 auto* e = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("e"));
                 for (int a = 0; a < 20; ++a)
                     e->AddAttribute(wxString::Format(wxS("a%d"), a), wxString::Format(wxS("%d"), i * a));
                 root->AddChild(e);
             }
             return root;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tree = c.tree();
        const std::string fromTree = FromTree(*tree, copy);
        EXPECT_EQ(fromTree, FromText(*tree, copy));
        EXPECT_EQ(fromTree.rfind("<?xml", 0), 0u) << fromTree;
    }

    // A lone surrogate, which the text form can't hold at all, reaches the
    // stylesheet as U+FFFD.
    auto tree = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxS("d"));
    tree->AddAttribute(wxS("v"), wxS("a") + wxString(wxUniChar(0xD800)) + wxS("b"));
    EXPECT_EQ(FromText(*tree, copy), "(no text)");
    EXPECT_NE(FromTree(*tree, copy)
                  .find("<d v=\"a\xEF\xBF\xBD"
                        "b\"/>"),
              std::string::npos)
        << FromTree(*tree, copy);
}

// The parser refuses a text in which a value is looked for more than 10 MB
// into it, and a tree deeper than 257 elements. A tree handed over is never
// parsed: a tree of 12 MB of values is read whole; the depth bound, which
// keeps the stylesheet processor's recursion within its stack, holds as the
// parser held it.
TEST_F(XsltTest, ATreeHandedOverIsNotBoundByTheParsersLookup) {
    const auto count = SimpleSheet("count.xsl", "<r n=\"{count(//v)}\" last=\"{string-length(/d/v[last()]/@x)}\"/>");
    auto wide = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxS("d"));
    const wxString value(wxUniChar('x'), 500);
    wxXmlNode* last = nullptr;
    for (int i = 0; i < 24'000; ++i) {
        auto* v = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("v"));
        v->AddAttribute(wxS("x"), value);
        if (last)
            wide->InsertChildAfter(v, last);
        else
            wide->AddChild(v);
        last = v;
    }
    EXPECT_EQ(FromText(*wide, count), "Failed to parse XML document");
    EXPECT_NE(FromTree(*wide, count).find("<r n=\"24000\" last=\"500\"/>"), std::string::npos);

    const auto nested = [](int depth) {
        auto root = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxS("v"));
        wxXmlNode* inner = root.get();
        for (int i = 1; i < depth; ++i) inner = Add(inner, wxXML_ELEMENT_NODE, wxS("v"));
        return root;
    };
    for (const int depth : {257, 258, 10'000}) {
        SCOPED_TRACE(depth);
        const auto tree = nested(depth);
        const std::string fromTree = FromTree(*tree, count);
        EXPECT_EQ(fromTree, FromText(*tree, count));
        EXPECT_EQ(fromTree == "Failed to parse XML document", depth > 257) << fromTree;
    }
}

// A run may take the operations it is allowed and no more, counted the same
// at every run: one that reaches its limit, whether in the instructions it
// carries out or in the steps of its XPath expressions, stops and fails
// with its own error, never handing out what it made so far; one within it
// makes what an unbounded run makes.
TEST_F(XsltTest, ARunStopsAtItsLimitOfOperations) {
    std::string xml = "<a>";
    for (int i = 0; i < 1000; ++i) xml += "<v>" + std::to_string(i % 7) + "</v>";
    xml += "</a>";
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"instructions", "<r><xsl:for-each select=\"/a/v\"><x/><y/><z/></xsl:for-each></r>"},
        {"XPath", "<r><xsl:value-of select=\"count(/a/v[. = /a/v[position() mod 3 = 0]])\"/></r>"},
        {"variables", "<r><xsl:for-each select=\"/a/v\"><xsl:variable name=\"n\" select=\"count(/a/v[. = current()])\"/>"
                      "<x><xsl:value-of select=\"$n + 1\"/></x></xsl:for-each></r>"},
    };
    const auto run = [&](const std::filesystem::path& sheet, unsigned long limit, unsigned long* operations) {
        XsltInMemoryTransformer transformer;
        transformer.LimitOperations(limit);
        std::unique_ptr<wxXmlNode> root(transformer.Transform(
            wxString::FromUTF8(xml), wxString::FromUTF8(sheet.string()), wxS("SI"), wxS("."), -1));
        if (operations) *operations = transformer.Operations();
        wxString text;
        wxXmlDocument doc;
        doc.SetRoot(root.release());
        wxStringOutputStream out(&text);
        doc.Save(out);
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheet = SimpleSheet(std::string(c.name) + ".xsl", c.body);
        const wxString whole = run(sheet, 0, nullptr);
        unsigned long operations = 0, again = 0;
        EXPECT_EQ(run(sheet, 1ul << 40, &operations), whole);
        EXPECT_EQ(run(sheet, 1ul << 40, &again), whole);
        EXPECT_EQ(operations, again);
        EXPECT_GT(operations, 1000u);
        EXPECT_EQ(run(sheet, 2 * operations, nullptr), whole);
        // Each evaluation after the bound fails with an error of the
        // processor's own, which says nothing of the stylesheet: none
        // reaches the standard error.
        ::testing::internal::CaptureStderr();
        try {
            run(sheet, operations / 2, nullptr);
            ADD_FAILURE() << "not stopped";
        } catch (const XsltOperationLimitError& stopped) {
            EXPECT_STREQ(stopped.what(), "XSLT transformation reached its limit of operations");
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

namespace {

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// Takes `seconds` of this thread's processor time.
void Spin(double seconds) {
    const double until = ThreadSeconds() + seconds;
    volatile unsigned long sink = 0;
    while (ThreadSeconds() < until)
        for (int i = 0; i < 1000; ++i) sink = sink + static_cast<unsigned long>(i);
}

} // namespace

// A run may take the processor time it is allowed and no more: one that
// goes on past it, whether in the instructions it carries out (loops over
// nodes, nested, a thousand million trips) or within one XPath expression
// (a predicate that walks the nodes for each node, for each node), stops
// soon after and fails with its own error, never handing out what it made;
// one within it makes what an unbounded run makes. Its thread's processor
// time is the clock, so a busy machine lengthens neither.
TEST_F(XsltTest, ARunStopsAtItsLimitOfProcessorTime) {
    std::string xml = "<a>";
    for (int i = 0; i < 1000; ++i) xml += "<v>" + std::to_string(i % 7) + "</v>";
    xml += "</a>";
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"instructions", "<r><xsl:for-each select=\"/a/v\"><xsl:for-each select=\"/a/v\">"
                         "<xsl:for-each select=\"/a/v\"><xsl:if test=\". = 9\"><x/></xsl:if></xsl:for-each>"
                         "</xsl:for-each></xsl:for-each></r>"},
        {"XPath", "<r><xsl:value-of select=\"count(/a/v[count(/a/v[count(/a/v[. = 9]) = 0]) &gt; 0])\"/></r>"},
    };
    constexpr double kLimit = 0.3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheet = SimpleSheet(std::string(c.name) + ".xsl", c.body);
        XsltInMemoryTransformer transformer;
        transformer.LimitSeconds(kLimit);
        const double start = ThreadSeconds();
        ::testing::internal::CaptureStderr();
        try {
            std::unique_ptr<wxXmlNode> root(transformer.Transform(
                wxString::FromUTF8(xml), wxString::FromUTF8(sheet.string()), wxS("SI"), wxS("."), -1));
            ADD_FAILURE() << "not stopped";
        } catch (const XsltTimeLimitError& stopped) {
            EXPECT_STREQ(stopped.what(), "XSLT transformation reached its limit of processor time");
        }
        const double took = ThreadSeconds() - start;
        // What the processor says of the evaluations the clock failed.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_GE(took, kLimit);
        // The next instruction or step after the clock's signal ends it
        // (one took 0.26 s beyond it in the sanitizers' build on a busy
        // machine).
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(took, kLimit + 0.5);
#else
        EXPECT_LT(took, kLimit + 0.25);
#endif
    }
    // Within its limit a run is what it is without one, every time.
    const auto sheet = SimpleSheet("quick.xsl", "<r><xsl:for-each select=\"/a/v\"><x><xsl:value-of "
                                                "select=\"count(/a/v[. = current()])\"/></x></xsl:for-each></r>");
    const auto run = [&](double limit) {
        XsltInMemoryTransformer transformer;
        transformer.LimitSeconds(limit);
        wxXmlDocument doc;
        doc.SetRoot(transformer.Transform(wxString::FromUTF8(xml), wxString::FromUTF8(sheet.string()), wxS("SI"),
                                          wxS("."), -1));
        wxString text;
        wxStringOutputStream out(&text);
        doc.Save(out);
        return text;
    };
    const wxString whole = run(0);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(run(30), whole);
}

// A run may hold the memory it is allowed and no more, counted from inside
// it as its nodes are made: one that grows past it, whether its result
// (a text of a mebibyte copied for each of 3,000 nodes: 3 GB) or the trees
// its variables hold (a copy of the text held at each of 2,000 levels of a
// recursion), stops there and fails with its own error, in a child under a
// limit of its address space far below what it would grow to; one within
// its bound makes what an unbounded run makes, and says what it held.
TEST_F(XsltTest, ARunStopsAtItsBoundOfMemory) {
    std::string xml = "<a><big>" + std::string(1 << 20, 'x') + "</big>";
    for (int i = 0; i < 3000; ++i) xml += "<r/>";
    xml += "</a>";
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"the result", "<o><xsl:for-each select=\"/a/r\"><c><xsl:value-of select=\"/a/big\"/></c></xsl:for-each></o>"},
        {"variables", "<o><xsl:call-template name=\"hold\"><xsl:with-param name=\"n\" select=\"2000\"/>"
                      "</xsl:call-template></o></xsl:template><xsl:template name=\"hold\"><xsl:param name=\"n\"/>"
                      "<xsl:variable name=\"t\"><c><xsl:value-of select=\"/a/big\"/></c></xsl:variable>"
                      "<xsl:if test=\"$n &gt; 0\"><xsl:call-template name=\"hold\"><xsl:with-param name=\"n\" "
                      "select=\"$n - 1\"/></xsl:call-template></xsl:if><xsl:value-of select=\"string-length($t)\"/>"},
    };
    constexpr double kBound = 64.0 * (1 << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheet = SimpleSheet(std::string(c.name) + ".xsl", c.body);
        EXPECT_EXIT(
            {
                if (!testsupport::LimitAddressSpace(1024 * 1024)) _exit(2);
                XsltInMemoryTransformer transformer;
                transformer.LimitMemory(kBound);
                int code = 1;
                try {
                    std::unique_ptr<wxXmlNode> root(transformer.Transform(
                        wxString::FromUTF8(xml), wxString::FromUTF8(sheet.string()), wxS("SI"), wxS("."), -1));
                    std::cerr << "not stopped\n";
                } catch (const XsltMemoryLimitError& stopped) {
                    // Stopped at the node that passed the bound.
                    code = std::string(stopped.what()) == "XSLT transformation reached its limit of memory" &&
                                   transformer.Memory() > kBound && transformer.Memory() < kBound + (2 << 20)
                               ? 0
                               : 3;
                } catch (const std::exception& other) {
                    std::cerr << "failed otherwise: " << other.what() << "\n";
                }
                std::cerr << "held " << transformer.Memory() << "\n";
                _exit(code);
            },
            ::testing::ExitedWithCode(0), "");
    }
    // Within its bound a run is what it is without one.
    const auto sheet = SimpleSheet("within.xsl", cases[0].body);
    std::string small = "<a><big>" + std::string(1000, 'x') + "</big><r/><r/><r/></a>";
    const auto run = [&](double bound, double* held) {
        XsltInMemoryTransformer transformer;
        transformer.LimitMemory(bound);
        wxXmlDocument doc;
        doc.SetRoot(transformer.Transform(wxString::FromUTF8(small), wxString::FromUTF8(sheet.string()), wxS("SI"),
                                          wxS("."), -1));
        if (held) *held = transformer.Memory();
        wxString text;
        wxStringOutputStream out(&text);
        doc.Save(out);
        return text;
    };
    double held = 0;
    EXPECT_EQ(run(kBound, &held), run(0, nullptr));
    // Three texts of 1,000 characters, and their elements.
    EXPECT_GT(held, 3000);
    EXPECT_LT(held, 8000);
}

// Making the document of a large tree is part of the run and stops at its
// clock too: a tree of 300,000 elements, or of ten elements of 10,000
// attributes each, every one named as no other (each name looked up in
// the document's dictionary), whose document takes a good part of a
// second to make, given 20 ms, fails within a little more, never after the
// whole document is made. Before, the clock began only with the stylesheet, and the
// document was made whole first; and then an element's attributes were
// made between two readings of the clock, however many there were.
TEST_F(XsltTest, MakingTheDocumentOfALargeTreeStopsAtTheRunsClock) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr double kSlow = 4;
#else
    constexpr double kSlow = 1;
#endif
    const auto sheet = SimpleSheet("count.xsl", "<r><xsl:value-of select=\"count(/a/v)\"/></r>");
    const struct {
        const char* name;
        int elements;
        int attributes;
        bool ownNames; ///< each element's attributes named as no other's
    } cases[] = {{"many elements", 300000, 2, false}, {"many attributes", 10, 10000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlNode root(wxXML_ELEMENT_NODE, wxS("a"));
        wxXmlNode* last = nullptr;
        for (int i = 0; i < c.elements; ++i) {
            auto* v = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("v"));
            // Made from the last: AddAttribute walks the list to its end
            // for each.
            wxXmlAttribute* first = nullptr;
            for (int a = c.attributes; a-- > 0;)
                first = new wxXmlAttribute(wxString::Format(wxS("a%d_%05d"), c.ownNames ? i : 0, a), wxS("1.5"), first);
            v->SetAttributes(first);
            v->SetParent(&root);
            if (last)
                last->SetNext(v);
            else
                root.SetChildren(v);
            last = v;
        }
        const auto run = [&](double limit) {
            XsltInMemoryTransformer transformer;
            transformer.LimitSeconds(limit);
            const double start = ThreadSeconds();
            bool stopped = false;
            try {
                delete transformer.Transform(root, wxString::FromUTF8(sheet.string()), wxS("SI"), wxS("."), -1);
            } catch (const XsltTimeLimitError&) {
                stopped = true;
            }
            return std::pair(stopped, ThreadSeconds() - start);
        };
        const auto [wholeStopped, whole] = run(0);
        ASSERT_FALSE(wholeStopped);
        // The allocator sorts the blocks the whole run freed at its next
        // request for a large block, which the next run would pay for.
        void* volatile block = std::malloc(1 << 16);
        std::free(block);
        constexpr double kLimit = 0.02;
        const auto [stopped, took] = run(kLimit);
        EXPECT_TRUE(stopped);
        EXPECT_LT(took, (kLimit + 0.1) * kSlow);
        EXPECT_LT(took, whole / 3) << "the whole run took " << whole << " s";
    }
}

// The clock of a run ends with the run: many runs, each with a limit that
// its thread passes soon after it ends, on two threads at once, and not
// one signal of their clocks arrives afterwards (in a child, the signal's
// handler taken away after the first run: its default ends the process).
// A run its own clock stopped (a sanitized build on a busy machine may
// take the 20 ms) ends its clock as well.
TEST_F(XsltTest, ARunsClockEndsWithTheRun) {
    const auto sheet = SimpleSheet("small.xsl", "<r><xsl:for-each select=\"/a/v\"><x/></xsl:for-each></r>");
    const std::string xml = "<a><v/><v/><v/></a>";
    const auto run = [&](double limit) {
        XsltInMemoryTransformer transformer;
        transformer.LimitSeconds(limit);
        try {
            delete transformer.Transform(wxString::FromUTF8(xml), wxString::FromUTF8(sheet.string()), wxS("SI"),
                                         wxS("."), -1);
        } catch (const XsltTimeLimitError&) {
        }
    };
    const int status = testsupport::InChild([&] {
        run(10);
        signal(SIGRTMIN + 5, SIG_DFL);
        const auto runs = [&] {
            for (int i = 0; i < 40; ++i) {
                run(0.02);
                Spin(0.03);
            }
        };
        std::thread other(runs);
        runs();
        other.join();
        return 0;
    });
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}
