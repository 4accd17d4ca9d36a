// The reader of outside XML: the bounds hold while the document is read.
#include <aquacommon/xml_parse.h>
#include <testsupport/child_process.h>

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include <wx/xml/xml.h>

namespace {

std::string Nested(int depth, bool closed) {
    std::string text;
    text.reserve(static_cast<std::size_t>(depth) * 8);
    for (int i = 0; i < depth; ++i) text += "<a>";
    if (closed)
        for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

aquacommon::XmlParseResult Parse(const std::string& text, wxXmlDocument& doc,
                                 const aquacommon::XmlParseOptions& options = {}) {
    return aquacommon::ParseXml(text.data(), text.size(), doc, options);
}

} // namespace

TEST(XmlParseTest, DepthIsBoundWhileReading) {
    using aquacommon::XmlParseResult;
    struct Case {
        const char* name;
        int depth;
        bool closed;
        int limit;
        XmlParseResult expected;
    } cases[] = {
        {"at the default limit", aquacommon::kMaxXmlDepth, true, aquacommon::kMaxXmlDepth, XmlParseResult::Read},
        {"one over the default limit", aquacommon::kMaxXmlDepth + 1, true, aquacommon::kMaxXmlDepth,
         XmlParseResult::NotXml},
        // A million levels, well formed: freeing such a tree by recursion
        // would overflow the stack; it is refused before it exists.
        {"a million levels", 1000000, true, aquacommon::kMaxXmlDepth, XmlParseResult::NotXml},
        // Unclosed: the half-built tree is freed after an error too.
        {"a million unclosed levels", 1000000, false, aquacommon::kMaxXmlDepth, XmlParseResult::NotXml},
        {"a lower limit", 20, true, 10, XmlParseResult::NotXml},
        {"within a lower limit", 10, true, 10, XmlParseResult::Read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlDocument doc;
        aquacommon::XmlParseOptions options;
        options.maxDepth = c.limit;
        EXPECT_EQ(Parse(Nested(c.depth, c.closed), doc, options), c.expected);
        EXPECT_EQ(doc.IsOk(), c.expected == XmlParseResult::Read);
    }
}

TEST(XmlParseTest, WhiteSpaceKeptOnlyWhenAsked) {
    const std::string text = "<svg><text>a</text> <text>b</text></svg>";
    auto count = [](const wxXmlDocument& doc) {
        int n = 0;
        for (const wxXmlNode* child = doc.GetRoot()->GetChildren(); child; child = child->GetNext()) ++n;
        return n;
    };
    wxXmlDocument dropped, kept;
    ASSERT_EQ(Parse(text, dropped), aquacommon::XmlParseResult::Read);
    EXPECT_EQ(count(dropped), 2);
    aquacommon::XmlParseOptions options;
    options.keepWhitespace = true;
    ASSERT_EQ(Parse(text, kept, options), aquacommon::XmlParseResult::Read);
    ASSERT_EQ(count(kept), 3);
    EXPECT_EQ(kept.GetRoot()->GetChildren()->GetNext()->GetContent(), wxS(" "));
}

TEST(XmlParseTest, UntrustedFormsAreRefused) {
    struct Case {
        const char* name;
        std::string text;
        aquacommon::XmlParseResult expected;
    } cases[] = {
        {"document type", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", aquacommon::XmlParseResult::NotXml},
        {"zero byte", std::string("<a>\0</a>", 8), aquacommon::XmlParseResult::NotXml},
        {"empty", "", aquacommon::XmlParseResult::NotXml},
        {"malformed", "<a><b></a>", aquacommon::XmlParseResult::NotXml},
    };
    // A flood of empty elements builds far more than its budget.
    std::string flood = "<r>";
    for (int i = 0; i < 400000; ++i) flood += "<a/>";
    flood += "</r>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlDocument doc;
        EXPECT_EQ(Parse(c.text, doc), c.expected);
    }
    wxXmlDocument doc;
    EXPECT_EQ(Parse(flood, doc), aquacommon::XmlParseResult::OverBudget);
    EXPECT_FALSE(doc.IsOk());
}

TEST(XmlParseTest, AnOutsideTypeDefinitionIsReadOnlyWhenAskedAndNeverFetched) {
    using aquacommon::XmlParseResult;
    struct Case {
        const char* name;
        std::string text;
        XmlParseResult byDefault;
        XmlParseResult whenAsked;
    } cases[] = {
        {"public definition",
         "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
         "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\"><svg/>",
         XmlParseResult::NotXml, XmlParseResult::Read},
        {"system definition", "<?xml version=\"1.0\"?>\n<!-- c --><!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>",
         XmlParseResult::NotXml, XmlParseResult::Read},
        {"a bracket inside a literal", "<!DOCTYPE a SYSTEM \"x[y\"><a/>", XmlParseResult::NotXml, XmlParseResult::Read},
        {"internal subset", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", XmlParseResult::NotXml, XmlParseResult::NotXml},
        {"outside definition and subset", "<!DOCTYPE a SYSTEM \"d.dtd\" [<!ENTITY e 'x'>]><a/>", XmlParseResult::NotXml,
         XmlParseResult::NotXml},
        {"unclosed", "<!DOCTYPE a SYSTEM \"d.dtd\"", XmlParseResult::NotXml, XmlParseResult::NotXml},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlDocument byDefault, whenAsked;
        EXPECT_EQ(Parse(c.text, byDefault), c.byDefault);
        aquacommon::XmlParseOptions options;
        options.externalDoctype = true;
        EXPECT_EQ(Parse(c.text, whenAsked, options), c.whenAsked);
    }
    // An entity the outside definition would declare is not known: its
    // reference is dropped, the definition never read.
    wxXmlDocument doc;
    aquacommon::XmlParseOptions options;
    options.externalDoctype = true;
    const std::string text = "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a>x&e;y</a>";
    ASSERT_EQ(Parse(text, doc, options), XmlParseResult::Read);
    EXPECT_EQ(doc.GetRoot()->GetNodeContent(), wxS("xy"));
}

// One long piece of markup (a comment, a start tag with a long value) is
// read in time that grows with its length, not with its square: 16 MiB of
// it would take many minutes otherwise. Run in a child limited in CPU time,
// so a busy machine can't make it fail and a regression can't hang the run.
TEST(XmlParseTest, LongMarkupIsReadInLinearTime) {
    const std::size_t n = 16u << 20;
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"comment", "<r><!--" + std::string(n, 'c') + "--><a/></r>"},
        {"attribute value", "<r><a v=\"" + std::string(n, 'v') + "\"/></r>"},
        {"text with a reference", "<r>&amp;" + std::string(n, 't') + "</r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int status = testsupport::InChild([&] {
            testsupport::LimitResource(RLIMIT_CPU, 20);
            wxXmlDocument doc;
            return Parse(c.text, doc) == aquacommon::XmlParseResult::Read ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(XmlParseTest, TreeBudgetIsTheFactorTimesTheDocument) {
    // Elements of one short attribute take some 23 times their bytes as
    // toolkit nodes: within the default factor's budget, over a lower one's.
    std::string text = "<r>";
    while (text.size() < (4u << 20)) text += "<abcd xy=\"1\"/>";
    text += "</r>";
    struct Case {
        const char* name;
        std::size_t factor;
        aquacommon::XmlParseResult expected;
    } cases[] = {
        {"default factor", aquacommon::kTreeBudgetFactor, aquacommon::XmlParseResult::Read},
        {"lower factor", 18, aquacommon::XmlParseResult::OverBudget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aquacommon::XmlParseOptions options;
        options.treeBudgetFactor = c.factor;
        wxXmlDocument doc;
        EXPECT_EQ(Parse(text, doc, options), c.expected);
        EXPECT_EQ(doc.IsOk(), c.expected == aquacommon::XmlParseResult::Read);
    }
}

TEST(XmlParseTest, AnElementKeepsItsAttributesUpToTheBound) {
    // The first attributes in document order are kept, by both readers (the
    // fast one takes elements of a few attributes, the full parser the rest
    // and whatever keeps white space); those beyond the bound are not charged
    // either: 200,000 attributes take some 14 times their bytes as toolkit
    // attributes, over a budget of 4 times, while the bound keeps the tree small.
    const auto element = [](int attributes) {
        std::string text = "<r";
        for (int i = 0; i < attributes; ++i) text += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
        return text + "><c/></r>";
    };
    struct Case {
        const char* name;
        int attributes;
        std::size_t bound;
        bool keepWhitespace;
        aquacommon::XmlParseResult expected;
        int kept;
    } cases[] = {
        {"few, no bound", 5, std::numeric_limits<std::size_t>::max(), false, aquacommon::XmlParseResult::Read, 5},
        {"few, at the bound", 5, 5, false, aquacommon::XmlParseResult::Read, 5},
        {"few, over the bound", 5, 3, false, aquacommon::XmlParseResult::Read, 3},
        {"few, over the bound, full parser", 5, 3, true, aquacommon::XmlParseResult::Read, 3},
        {"many, at the bound", 257, 257, false, aquacommon::XmlParseResult::Read, 257},
        {"many, over the bound", 258, 257, true, aquacommon::XmlParseResult::Read, 257},
        {"a flood, no bound", 200000, std::numeric_limits<std::size_t>::max(), true,
         aquacommon::XmlParseResult::OverBudget, 0},
        {"a flood, over the bound", 200000, 257, true, aquacommon::XmlParseResult::Read, 257},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aquacommon::XmlParseOptions options;
        options.maxAttributes = c.bound;
        options.keepWhitespace = c.keepWhitespace;
        options.treeBudgetFactor = 4;
        wxXmlDocument doc;
        ASSERT_EQ(Parse(element(c.attributes), doc, options), c.expected);
        if (c.expected != aquacommon::XmlParseResult::Read) continue;
        int kept = 0;
        for (const wxXmlAttribute* a = doc.GetRoot()->GetAttributes(); a; a = a->GetNext(), ++kept) {
            EXPECT_EQ(a->GetName(), wxString::Format("a%d", kept));
            EXPECT_EQ(a->GetValue(), wxString::Format("%d", kept));
        }
        EXPECT_EQ(kept, c.kept);
        // The element's content is read as ever.
        ASSERT_NE(doc.GetRoot()->GetChildren(), nullptr);
        EXPECT_EQ(doc.GetRoot()->GetChildren()->GetName(), wxS("c"));
    }
}

TEST(XmlParseTest, DistinctNamesAreBoundWhileReading) {
    // The parser keeps every new name it meets: a document of more distinct
    // names than its bound is refused, in one element or spread over many,
    // whichever reader would take it; names used again cost nothing new.
    // Elements' names count with the attributes', a name used for both once,
    // and so do the names of attributes an element does not keep.
    const auto document = [](int names, int perElement, int repeats) {
        std::string text = "<r>";
        for (int r = 0; r < repeats; ++r)
            for (int i = 0; i < names; i += perElement) {
                text += "<e";
                for (int k = i; k < std::min(names, i + perElement); ++k) text += " n" + std::to_string(k) + "='1'";
                text += "/>";
            }
        return text + "</r>";
    };
    const auto elements = [](int names, const char* attribute) {
        std::string text = "<r>";
        for (int i = 0; i < names; ++i) text += "<n" + std::to_string(i) + " " + attribute + "='1'/>";
        return text + "</r>";
    };
    constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();
    using aquacommon::XmlParseResult;
    struct Case {
        const char* name;
        std::string text;
        std::size_t bound;
        bool keepWhitespace;
        XmlParseResult expected;
        std::size_t names = 0; // counted, when read under a bound
        std::size_t maxAttributes = kUnbounded;
    } cases[] = {
        {"as many as the bound", document(998, 4, 1), 1000, true, XmlParseResult::Read, 1000},
        {"names used again and again", document(998, 4, 100), 1000, true, XmlParseResult::Read, 1000},
        {"as many as the bound, white space dropped", document(998, 4, 100), 1000, false, XmlParseResult::Read, 1000},
        {"many more, no bound", document(50000, 4, 1), kUnbounded, true, XmlParseResult::Read},
        {"many more over many elements", document(50000, 4, 1), 1000, true, XmlParseResult::TooManyNames},
        {"many more in one element", document(50000, 50000, 1), 1000, true, XmlParseResult::TooManyNames},
        {"many more, white space dropped", document(50000, 4, 1), 1000, false, XmlParseResult::TooManyNames},
        {"one more", document(999, 4, 1), 1000, true, XmlParseResult::TooManyNames},
        {"one more, white space dropped", document(999, 4, 1), 1000, false, XmlParseResult::TooManyNames},
        {"element names", elements(999, "a"), 1000, true, XmlParseResult::TooManyNames},
        {"element names, white space dropped", elements(999, "a"), 1000, false, XmlParseResult::TooManyNames},
        {"a name of elements and attributes alike", elements(998, "n0"), 1000, false, XmlParseResult::Read, 999},
        {"attributes the elements do not keep", document(998, 4, 1), 1000, true, XmlParseResult::Read, 1000, 1},
        {"more attributes than the elements keep", document(999, 4, 1), 1000, true, XmlParseResult::TooManyNames, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aquacommon::XmlParseOptions options;
        options.maxNames = c.bound;
        options.keepWhitespace = c.keepWhitespace;
        options.maxAttributes = c.maxAttributes;
        wxXmlDocument doc;
        std::size_t names = 12345;
        EXPECT_EQ(aquacommon::ParseXml(c.text.data(), c.text.size(), doc, options, &names), c.expected);
        EXPECT_EQ(doc.IsOk(), c.expected == XmlParseResult::Read);
        EXPECT_EQ(names, c.names);
    }
}

TEST(XmlParseTest, KeptNamesAreChargedToTheTreeBudget) {
    // Under a bound, what the parser and the reader keep of each name is
    // memory of the reading: a document of long new names goes over a budget
    // that holds its tree, the same document of one name used again does not
    // (nor does it without a bound, which keeps no names).
    const auto document = [](bool distinct) {
        std::string text = "<r>";
        for (int i = 0; i < 4000; ++i)
            text += "<e " + std::string(200, 'n') + std::to_string(distinct ? i : 0) + "='1'/>";
        return text + "</r>";
    };
    const struct {
        const char* name;
        bool distinct;
        std::size_t bound;
        aquacommon::XmlParseResult expected;
    } cases[] = {
        {"one name", false, 10000, aquacommon::XmlParseResult::Read},
        {"distinct names", true, 10000, aquacommon::XmlParseResult::OverBudget},
        {"distinct names, no bound", true, std::numeric_limits<std::size_t>::max(), aquacommon::XmlParseResult::Read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        aquacommon::XmlParseOptions options;
        options.maxNames = c.bound;
        // The tree of 4,000 elements of one attribute named in 200-odd
        // characters takes some 5 times the document.
        options.treeBudgetFactor = 6;
        wxXmlDocument doc;
        EXPECT_EQ(Parse(document(c.distinct), doc, options), c.expected);
    }
}

// An encoding the parser does not know itself is read only when every
// character of it is one byte, which the toolkit's converter then maps byte
// by byte; any other is refused. Converting one byte of a wider encoding
// alone read past the byte (UTF-16 and UTF-32 under names the parser does not
// know). Each document is read in a child limited in processor time, so a
// fault ends that case and names it. A caller that parses a refused document
// again to explain it reads the same encodings, and learns which one it
// refused.
TEST(XmlParseTest, AnUnknownEncodingIsReadOnlyWhenItsCharactersAreOneByteEach) {
    struct Case {
        const char* encoding;
        const char* bytes;       // the text of the root, its attribute's too
        const wchar_t* expected; // what they read as; null: refused
        bool named;              // refused for the encoding, which is named
    } cases[] = {
        {"UTF16", "\xA4\xE4\xC1", nullptr, true},
        {"UCS-2", "\xA4\xE4\xC1", nullptr, true},
        {"UCS2", "\xA4\xE4\xC1", nullptr, true},
        {"UTF-32", "\xA4\xE4\xC1", nullptr, true},
        {"UTF32", "\xA4\xE4\xC1", nullptr, true},
        {"UCS-4", "\xA4\xE4\xC1", nullptr, true},
        {"Shift_JIS", "\xA4\xE4\xC1", nullptr, true},
        // The converter would read either as Latin-1.
        {"x-no-such-encoding", "abc", nullptr, true},
        {"ISO-8859-12", "abc", nullptr, true},
        {"ISO-8859-15", "\xA4\xE4\xC1", L"\u20AC\u00E4\u00C1", false},
        {"windows-1252", "\x80\xE4\xC1", L"\u20AC\u00E4\u00C1", false},
        {"KOI8-R", "\xA4\xE4\xC1", L"\u2553\u0414\u0430", false},
        // A byte the encoding leaves undefined makes the document malformed.
        {"windows-1252", "\x81", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + (c.expected != nullptr ? ", read" : ", refused"));
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>\n<r v=\"" +
                                 c.bytes + "\">" + c.bytes + "</r>";
        // Apart from the exit status of a sanitizer's report (1).
        enum { kRead = 10, kRefused, kReadOtherwise, kOverBudget };
        const int expected = c.expected != nullptr ? kRead : kRefused;
        const int status = testsupport::InChild([&] {
            testsupport::LimitResource(RLIMIT_CPU, 20);
            wxXmlDocument doc;
            switch (Parse(text, doc)) {
            case aquacommon::XmlParseResult::NotXml: return kRefused;
            case aquacommon::XmlParseResult::OverBudget: return kOverBudget;
            case aquacommon::XmlParseResult::TooManyNames: return kOverBudget;
            case aquacommon::XmlParseResult::Read: break;
            }
            const wxXmlNode* root = doc.GetRoot();
            const bool same = c.expected != nullptr && root->GetNodeContent() == c.expected &&
                              root->GetAttribute(wxS("v")) == c.expected;
            return same ? kRead : kReadOtherwise;
        });
        EXPECT_EQ(status, expected) << testsupport::ChildStatusText(status);
        if (status != expected) continue;

        const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
        ASSERT_NE(parser, nullptr);
        std::string refused;
        aquacommon::HandleUnknownEncodings(parser.get(), refused);
        const bool parsed =
            XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
        EXPECT_EQ(parsed, c.expected != nullptr);
        EXPECT_EQ(XML_GetErrorCode(parser.get()) == XML_ERROR_UNKNOWN_ENCODING, c.named);
        EXPECT_EQ(refused, c.named ? c.encoding : "");
    }
}

// An encoding read here is read by every name the character set registry
// gives it, and by "UTF8" and "ASCII": by ParseXml, and by a caller that
// parses the document again to explain a refusal. Before, "latin1",
// "ASCII" and "UTF8" were refused as unknown encodings. A name of no
// encoding read here is still refused, and named.
TEST(XmlParseTest, AnEncodingIsReadByEveryNameTheRegistryGivesIt) {
    const std::string kUtf8Mark = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        const char* encoding;
        std::string bytes;       // the text of the root, its attribute's too
        const wchar_t* expected; // what they read as; null: refused
        bool named = false;      // refused for the encoding, which is named
    } cases[] = {
        {"ISO-8859-1", "latin1", "M\xFCller", L"M\u00FCller"},
        {"ISO-8859-1", "l1", "M\xFCller", L"M\u00FCller"},
        {"ISO-8859-1", "ISO_8859-1", "M\xFCller", L"M\u00FCller"},
        {"ISO-8859-1", "CSISOLATIN1", "M\xFCller", L"M\u00FCller"},
        {"ISO-8859-1", "IBM819", "\x80\xFF", L"\u0080\u00FF"},
        {"US-ASCII", "ASCII", "Muller", L"Muller"},
        {"US-ASCII", "us-ascii", "Muller", L"Muller"},
        {"US-ASCII", "ANSI_X3.4-1968", "Muller", L"Muller"},
        {"US-ASCII", "csASCII", "Muller", L"Muller"},
        {"US-ASCII, a byte beyond it", "ASCII", "M\xFCller", nullptr},
        {"UTF-8", "UTF8", "M\xC3\xBCller \xF0\x9D\x84\x9E", L"M\u00FCller \U0001D11E"},
        {"UTF-8", "utf-8", "M\xC3\xBCller \xF0\x9D\x84\x9E", L"M\u00FCller \U0001D11E"},
        {"UTF-8", "csUTF8", "M\xC3\xBCller \xF0\x9D\x84\x9E", L"M\u00FCller \U0001D11E"},
        {"UTF-8, a byte no UTF-8 holds", "UTF8", "M\xFCller", nullptr},
        {"ISO-8859-2", "latin2", "\xB1\xE6", L"\u0105\u0107"},
        {"ISO-8859-5", "cyrillic", "\xB4\xD0", L"\u0414\u0430"},
        {"ISO-8859-15", "Latin-9", "\xA4", L"\u20AC"},
        {"windows-1252", "cswindows1252", "\x80", L"\u20AC"},
        {"IBM437", "IBM437", "\x84", L"\u00E4"},
        {"IBM866", "csIBM866", "\x80", L"\u0410"},
        {"KOI8-R", "csKOI8R", "\xE4\xC1", L"\u0414\u0430"},
        {"unknown", "x-no-such-encoding", "abc", nullptr, true},
        {"a wide encoding under its alias", "csUTF16", "abc", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + c.encoding);
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>\n<r v=\"" +
                                 c.bytes + "\">" + c.bytes + "</r>";
        wxXmlDocument doc;
        const aquacommon::XmlParseResult result = Parse(text, doc);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, aquacommon::XmlParseResult::NotXml);
        } else {
            ASSERT_EQ(result, aquacommon::XmlParseResult::Read);
            EXPECT_EQ(doc.GetRoot()->GetNodeContent(), c.expected);
            EXPECT_EQ(doc.GetRoot()->GetAttribute(wxS("v")), c.expected);
        }
        // As the parse that explains a refusal reads it: a refused
        // encoding is named, a document refused otherwise is not.
        const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
        ASSERT_NE(parser, nullptr);
        std::string refused;
        aquacommon::HandleUnknownEncodings(parser.get(), refused, text);
        const bool parsed =
            XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
        EXPECT_EQ(parsed, c.expected != nullptr) << XML_ErrorString(XML_GetErrorCode(parser.get()));
        EXPECT_EQ(refused, c.named ? c.encoding : "");
    }

    // A mark of UTF-8 agrees with its other names, and with no other encoding's.
    const std::string marked = kUtf8Mark + "<?xml version=\"1.0\" encoding=\"UTF8\"?><r>M\xC3\xBCller</r>";
    EXPECT_FALSE(aquacommon::FindEncodingConflict(marked.data(), marked.size()));
    wxXmlDocument doc;
    ASSERT_EQ(Parse(marked, doc), aquacommon::XmlParseResult::Read);
    EXPECT_EQ(doc.GetRoot()->GetNodeContent(), L"M\u00FCller");
    const std::string againstLatin1 = kUtf8Mark + "<?xml version=\"1.0\" encoding=\"latin1\"?><r>M\xC3\xBCller</r>";
    EXPECT_TRUE(aquacommon::FindEncodingConflict(againstLatin1.data(), againstLatin1.size()));
    EXPECT_EQ(Parse(againstLatin1, doc), aquacommon::XmlParseResult::NotXml);
}

// A byte-order mark says what the document is written in; a declaration
// naming another encoding contradicts it, a fatal error in XML 1.0. Read
// anyway, the parser follows the declaration: "Müller & Söhne" in UTF-8
// under a UTF-8 mark and a declaration of ISO-8859-1 became
// "MÃ¼ller & SÃ¶hne". Such a document is refused, and a caller that explains
// the refusal learns both encodings; a mark that agrees is read as before.
TEST(XmlParseTest, AByteOrderMarkAgainstTheDeclaredEncodingIsRefused) {
    const std::string kUtf8Mark = "\xEF\xBB\xBF";
    const std::string kText = "M\xC3\xBCller &amp; S\xC3\xB6hne"; // in UTF-8
    struct Case {
        const char* name;
        std::string document;
        const wchar_t* expected; // the root's text; null: refused
        const char* mark;        // the conflict found; null: none
        const char* declared;
        std::size_t line;
        std::size_t column;
    } cases[] = {
        {"UTF-8 mark, ISO-8859-1 declared",
         kUtf8Mark + "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>" + kText + "</r>", nullptr, "UTF-8",
         "ISO-8859-1", 1, 30},
        {"UTF-8 mark, windows-1252 declared in single quotes",
         kUtf8Mark + "<?xml version='1.0' encoding='windows-1252' standalone='yes'?><r>" + kText + "</r>", nullptr,
         "UTF-8", "windows-1252", 1, 30},
        {"UTF-8 mark, US-ASCII declared after white space",
         kUtf8Mark + "<?xml version=\"1.0\"\n  encoding = \"us-ascii\"?><r>abc</r>", nullptr, "UTF-8", "us-ascii", 2,
         14},
        {"UTF-8 mark, UTF-16 declared", kUtf8Mark + "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>abc</r>", nullptr,
         "UTF-8", "UTF-16", 1, 30},
        {"UTF-16 mark, a one-byte declaration",
         "\xFF\xFE<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>M\xFCller</r>", nullptr, "UTF-16", "ISO-8859-1", 1,
         30},
        {"UTF-16 mark (big-endian), a one-byte declaration",
         "\xFE\xFF<?xml version=\"1.0\" encoding=\"KOI8-R\"?><r>abc</r>", nullptr, "UTF-16", "KOI8-R", 1, 30},
        {"UTF-8 mark, UTF-8 declared", kUtf8Mark + "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>" + kText + "</r>",
         L"M\u00FCller & S\u00F6hne", nullptr, nullptr, 0, 0},
        {"UTF-8 mark, utf-8 declared", kUtf8Mark + "<?xml version=\"1.0\" encoding=\"utf-8\"?><r>" + kText + "</r>",
         L"M\u00FCller & S\u00F6hne", nullptr, nullptr, 0, 0},
        {"UTF-8 mark, no encoding declared", kUtf8Mark + "<?xml version=\"1.0\"?><r>" + kText + "</r>",
         L"M\u00FCller & S\u00F6hne", nullptr, nullptr, 0, 0},
        {"UTF-8 mark, no declaration", kUtf8Mark + "<r>" + kText + "</r>", L"M\u00FCller & S\u00F6hne", nullptr,
         nullptr, 0, 0},
        // "encoding" inside another pseudo-attribute's value names nothing.
        {"UTF-8 mark, a value that reads encoding",
         kUtf8Mark + "<?xml version=\"1.0\" standalone=\" encoding='x'\"?><r>abc</r>", nullptr, nullptr, nullptr, 0, 0},
        {"no mark, ISO-8859-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>M\xFCller</r>",
         L"M\u00FCller", nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlDocument doc;
        const aquacommon::XmlParseResult result = Parse(c.document, doc);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, aquacommon::XmlParseResult::NotXml);
        } else {
            ASSERT_EQ(result, aquacommon::XmlParseResult::Read);
            EXPECT_EQ(doc.GetRoot()->GetNodeContent(), c.expected);
        }
        const auto conflict = aquacommon::FindEncodingConflict(c.document.data(), c.document.size());
        ASSERT_EQ(conflict.has_value(), c.mark != nullptr);
        if (!conflict) continue;
        EXPECT_EQ(conflict->mark, c.mark);
        EXPECT_EQ(conflict->declared, c.declared);
        EXPECT_EQ(conflict->line, c.line);
        EXPECT_EQ(conflict->column, c.column);
    }
}

namespace {

// `text` in code units of `unit` bytes (2: UTF-16, 4: UTF-32), a mark
// before it when `mark`.
std::string Wide(const std::u32string& text, int unit, bool bigEndian, bool mark) {
    std::string out;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < unit; ++i) {
            const int shift = 8 * (bigEndian ? unit - 1 - i : i);
            out += static_cast<char>(v >> shift & 0xFF);
        }
    };
    if (mark) put(0xFEFF);
    for (const char32_t c : text) {
        if (unit == 2 && c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(static_cast<std::uint32_t>(c));
        }
    }
    return out;
}

} // namespace

TEST(XmlParseTest, DocumentsOfSixteenOrThirtyTwoBitsACharacterAreReadInUtf8) {
    using aquacommon::WideTranscoding;
    // "Müller & Söhne" and a character beyond the first plane (a surrogate
    // pair in UTF-16).
    const std::u32string body = U"><r a=\"\u00E9\">M\u00FCller &amp; S\u00F6hne \U0001D11E</r>";
    const std::u32string declared16 = U"<?xml version=\"1.0\" encoding=\"UTF-16\"?";
    const std::string utf8Body = "><r a=\"\xC3\xA9\">M\xC3\xBCller &amp; S\xC3\xB6hne \xF0\x9D\x84\x9E</r>";
    const std::string utf8Declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?";
    const std::wstring content = L"M\u00FCller & S\u00F6hne \U0001D11E";
    const struct Case {
        const char* name;
        std::string document;
        WideTranscoding expected;
        std::string utf8; // what a Transcoded document reads as
    } cases[] = {
        {"UTF-16LE, mark and declaration", Wide(declared16 + body, 2, false, true), WideTranscoding::Transcoded,
         utf8Declared + utf8Body},
        {"UTF-16BE, mark and declaration", Wide(declared16 + body, 2, true, true), WideTranscoding::Transcoded,
         utf8Declared + utf8Body},
        {"UTF-16LE, mark, no declaration", Wide(U"<r" + body.substr(3), 2, false, true), WideTranscoding::Transcoded,
         "<r" + utf8Body.substr(3)},
        {"UTF-16LE, no mark, UTF-16LE declared",
         Wide(U"<?xml version='1.0' encoding='utf-16le'?" + body, 2, false, false), WideTranscoding::Transcoded,
         "<?xml version='1.0' encoding='UTF-8'?" + utf8Body},
        {"UTF-16BE, no mark, UTF-16 declared", Wide(declared16 + body, 2, true, false), WideTranscoding::Transcoded,
         utf8Declared + utf8Body},
        {"UTF-32LE, mark and declaration", Wide(U"<?xml version=\"1.0\" encoding=\"UTF-32\"?" + body, 4, false, true),
         WideTranscoding::Transcoded, utf8Declared + utf8Body},
        {"UTF-32BE, no mark, UCS-4 declared",
         Wide(U"<?xml version=\"1.0\" encoding=\"ISO-10646-UCS-4\"?" + body, 4, true, false),
         WideTranscoding::Transcoded, utf8Declared + utf8Body},
        // The declaration, read in the document's width, names another.
        {"UTF-16 mark, UTF-8 declared", Wide(U"<?xml version=\"1.0\" encoding=\"UTF-8\"?" + body, 2, false, true),
         WideTranscoding::Conflict, ""},
        {"UTF-16LE, no mark, UTF-16BE declared",
         Wide(U"<?xml version=\"1.0\" encoding=\"UTF-16BE\"?" + body, 2, false, false), WideTranscoding::Conflict, ""},
        {"UTF-32 mark, UTF-16 declared", Wide(declared16 + body, 4, false, true), WideTranscoding::Conflict, ""},
        // Code units that are no character, a unit cut short, and a
        // document without mark or declaration.
        {"a lone surrogate",
         Wide(declared16 + U"><r>", 2, false, true) + std::string("\x00\xD8<\x00/\x00r\x00>\x00", 10),
         WideTranscoding::Malformed, ""},
        {"a unit cut short", Wide(declared16 + U"><r/>", 2, false, true) + "x", WideTranscoding::Malformed, ""},
        {"beyond U+10FFFF", Wide(U"<r>", 4, false, true) + std::string("\x00\x00\x11\x00", 4),
         WideTranscoding::Malformed, ""},
        {"no mark, a processing instruction first", Wide(U"<?pi x?><r/>", 2, false, false), WideTranscoding::Malformed,
         ""},
        // UTF-8, marked or not, and one-byte encodings stay as they are.
        {"UTF-8", "<?xml version=\"1.0\"?><r>M\xC3\xBCller</r>", WideTranscoding::NotWide, ""},
        {"UTF-8 mark", "\xEF\xBB\xBF<r>M\xC3\xBCller</r>", WideTranscoding::NotWide, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string utf8;
        ASSERT_EQ(aquacommon::TranscodeWideXml(c.document.data(), c.document.size(), utf8), c.expected);
        // What the reader refuses as it stands, it refuses after.
        const auto conflict = aquacommon::FindEncodingConflict(c.document.data(), c.document.size());
        EXPECT_EQ(conflict.has_value(), c.expected == WideTranscoding::Conflict);
        if (c.expected != WideTranscoding::Transcoded) continue;
        EXPECT_EQ(utf8, c.utf8);
        wxXmlDocument doc;
        ASSERT_EQ(Parse(utf8, doc), aquacommon::XmlParseResult::Read);
        EXPECT_EQ(doc.GetRoot()->GetNodeContent(), content);
        EXPECT_EQ(doc.GetRoot()->GetAttribute("a"), L"\u00E9");
    }

    // The conflict names both encodings and where the name stands.
    const std::string marked8 = Wide(U"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", 2, true, true);
    const auto conflict = aquacommon::FindEncodingConflict(marked8.data(), marked8.size());
    ASSERT_TRUE(conflict.has_value());
    EXPECT_EQ(conflict->mark, "UTF-16");
    EXPECT_EQ(conflict->declared, "UTF-8");
    EXPECT_EQ(conflict->line, 1u);
    EXPECT_EQ(conflict->column, 30u);
}

TEST(XmlParseTest, ADocumentRewrittenInUtf8KeepsTheReadersChecksAndBounds) {
    using aquacommon::WideTranscoding;
    // Checks the reader makes of UTF-8 hold for what the rewriting makes: a
    // document type declaration, and U+0000, are refused still.
    for (const std::u32string& text :
         {std::u32string(U"<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>"), std::u32string(U"<r>a\0b</r>", 10)}) {
        const std::string wide = Wide(text, 2, false, true);
        std::string utf8;
        ASSERT_EQ(aquacommon::TranscodeWideXml(wide.data(), wide.size(), utf8), WideTranscoding::Transcoded);
        wxXmlDocument doc;
        EXPECT_EQ(Parse(utf8, doc), aquacommon::XmlParseResult::NotXml);
    }
    // The bound counts what the rewriting makes: 3 bytes of UTF-8 for each
    // 2 of UTF-16.
    const std::string euros = Wide(U"<r>" + std::u32string(1000, U'\u20AC') + U"</r>", 2, false, true);
    const std::size_t utf8Size = 3 + 3000 + 4;
    std::string utf8;
    EXPECT_EQ(aquacommon::TranscodeWideXml(euros.data(), euros.size(), utf8, utf8Size), WideTranscoding::Transcoded);
    EXPECT_EQ(utf8.size(), utf8Size);
    EXPECT_GT(utf8.size(), euros.size());
    EXPECT_EQ(aquacommon::TranscodeWideXml(euros.data(), euros.size(), utf8, utf8Size - 1), WideTranscoding::TooLarge);
    EXPECT_LE(utf8.size(), utf8Size + 4);
}
