/*
 * Tests loading, saving, copying and logging of project data groups, and the library's exception
 * type. XML text goes through Parse into Load, and nodes filled by Save go through Write back into
 * text that is compared literally. A group combines an id, an element name, a logger and a detail
 * list; loading, assignment and swapping change the id and the details, while name and logger stay
 * with the object. RecordingLogger shows which logger a message reached.
 */
#include "model_fake_logger.h"
#include "project_fixture.h"

#include <aquaproject/project_data_group.h>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <memory>
#include <sstream>

namespace {

using modeltest::RecordingLogger;
using projecttest::MakeDetail;

// A minimal group with a fixed element name, which becomes the tag written by Save.
class StreamGroup : public ProjectDataGroup {
public:
    StreamGroup(long id, const LoggerRef& logger) : ProjectDataGroup(id, "stream", logger) {}
};

// The returned document owns its nodes, so callers keep it in a variable while they use GetRoot.
std::unique_ptr<wxXmlDocument> Parse(const std::string& xml) {
    auto doc = std::make_unique<wxXmlDocument>();
    wxMemoryInputStream in(xml.data(), xml.size());
    // ASSERT_TRUE can't be used here, as it returns without a value; the text is printed to
    // identify the input.
    EXPECT_TRUE(doc->Load(in)) << xml;
    return doc;
}

// The document takes ownership of the node and deletes it on return. The node must therefore come
// from new and must not be used afterwards.
std::string Write(wxXmlNode* node) {
    wxXmlDocument doc;
    doc.SetRoot(node);
    wxStringOutputStream out;
    // -1 switches indentation off, so the expected strings need no layout whitespace.
    doc.Save(out, -1);
    std::string text = out.GetString().utf8_string();
    // Skips the XML declaration: the two characters "?>" and the line break after them.
    return text.substr(text.find("?>") + 3);
}

const char* kDetail = R"(<detail class="c" name="n" type="long" unit="m" value="4" rangeflag="0"/>)";

TEST(ProjectDataGroupTest, LoadRejectsUnusableIdAndKeepsTheGroup) {
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"missing", "<stream><details>" + std::string(kDetail) + "</details></stream>"},
        {"empty", "<stream id=\"\"><details>" + std::string(kDetail) + "</details></stream>"},
        {"letters", "<stream id=\"x\"><details>" + std::string(kDetail) + "</details></stream>"},
        {"trailing text", "<stream id=\"3x\"/>"},
        {"beyond 32 bits", "<stream id=\"4294967296\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLogger log;
        StreamGroup group(9, LoggerRef(log));
        const auto doc = Parse(c.xml);
        EXPECT_FALSE(group.Load(doc->GetRoot()));
        EXPECT_EQ(group.GetId(), 9);
        // The first three inputs contain a valid detail, so an empty list shows that a bad id
        // stops Load before any detail is read.
        EXPECT_TRUE(group.GetDetails()->IsEmpty());
    }
}

TEST(ProjectDataGroupTest, LoadReadsEveryDetailsChildAndIgnoresOtherCases) {
    RecordingLogger log;
    StreamGroup group(0, LoggerRef(log));
    const auto doc =
        Parse(R"(<stream id="-4"><details><detail class="a" name="x" type="long" unit="" value="1"/></details>)"
              R"(<Details><detail class="b" name="y" type="long" unit="" value="2"/></Details>)"
              R"(<details><detail class="c" name="z" type="long" unit="" value="3"/></details></stream>)");
    ASSERT_TRUE(group.Load(doc->GetRoot()));
    EXPECT_EQ(group.GetId(), -4);
    // Both lowercase lists are merged into one; "Details" is a different element because XML names
    // are case-sensitive.
    EXPECT_EQ(group.GetDetails()->Size(), 2u);
    EXPECT_NE(group.GetDetails()->GetDetail("a/x"), nullptr);
    EXPECT_NE(group.GetDetails()->GetDetail("c/z"), nullptr);

    StreamGroup empty(0, LoggerRef(log));
    const auto bare = Parse(R"(<stream id="12"/>)");
    // A group without any detail list is valid, but a null node is refused.
    EXPECT_TRUE(empty.Load(bare->GetRoot()));
    EXPECT_EQ(empty.GetId(), 12);
    EXPECT_FALSE(empty.Load(nullptr));
}

TEST(ProjectDataGroupTest, LoadStopsAtAnInvalidDetail) {
    RecordingLogger log;
    StreamGroup group(0, LoggerRef(log));
    const auto doc = Parse(R"(<stream id="2"><details><detail class="a" name="x" type="long" unit="" value="1"/>)"
                           R"(<detail class="" name="bad" type="long" unit="" value="1"/></details>)"
                           R"(<details><detail class="c" name="z" type="long" unit="" value="3"/></details></stream>)");
    // The empty class makes the second detail invalid. Details read before it are kept, and the
    // following list is no longer read, so a failed Load can leave the group partly filled.
    EXPECT_FALSE(group.Load(doc->GetRoot()));
    EXPECT_NE(group.GetDetails()->GetDetail("a/x"), nullptr);
    EXPECT_EQ(group.GetDetails()->Size(), 1u);
}

TEST(ProjectDataGroupTest, SaveWritesElementIdAndDetails) {
    RecordingLogger log;
    StreamGroup group(7, LoggerRef(log));
    auto* parent = new wxXmlNode(wxXML_ELEMENT_NODE, "parent");
    // An existing child shows that Save appends behind its siblings.
    parent->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "first"));
    group.Save(parent);
    // An empty list is still written as an element. Write deletes the parent together with the
    // node added by Save.
    EXPECT_EQ(Write(parent), "<parent><first/><stream id=\"7\"><details/></stream></parent>\n");

    LiquidData liquid{LoggerRef(log)};
    liquid.SetId(3);
    liquid.GetDetails()->AddDetail("liquid/na.meql", MakeDetail("liquid", "na.meql", "double", "0.5", "meq/l"));
    auto* liquids = new wxXmlNode(wxXML_ELEMENT_NODE, "liquids");
    liquid.Save(liquids);
    EXPECT_EQ(Write(liquids), "<liquids><liquid id=\"3\"><details><detail class=\"liquid\" name=\"na.meql\" "
                              "type=\"double\" unit=\"meq/l\" value=\"0.5\" rangeflag=\"0\"/></details></liquid>"
                              "</liquids>\n");
}

TEST(ProjectDataGroupTest, MissingDetailIsLoggedOnceForGroupsAndTwiceForLiquids) {
    RecordingLogger log;
    StreamGroup group(1, LoggerRef(log));
    EXPECT_EQ(group.FindDetail("a/b"), nullptr);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Detail: a/b doesn't exist."}));

    RecordingLogger liquidLog;
    const LiquidData liquid{LoggerRef(liquidLog)};
    EXPECT_EQ(liquid.FindDetail("liquid/ca"), nullptr);
    // The general lookup logs first, then LiquidData adds its own message with a prefix.
    EXPECT_EQ(liquidLog.Messages(), (std::vector<std::string>{"Detail: liquid/ca doesn't exist.",
                                                              "LiquidData Detail: liquid/ca doesn't exist."}));
}

TEST(ProjectDataGroupTest, AssignmentAndSwapKeepLoggersAndElementNames) {
    RecordingLogger first, second;
    LiquidData target{LoggerRef(first)};
    LiquidData source{LoggerRef(second)};
    source.SetId(4);
    source.GetDetails()->AddDetail("liquid/k", MakeDetail("liquid", "k", "long", "1"));
    target = source;
    EXPECT_EQ(target.GetId(), 4);
    EXPECT_EQ(target.FindDetail("liquid/missing"), nullptr);
    // The failed lookup after the assignment writes its two messages to the target's own logger;
    // none may go to the logger of the source.
    EXPECT_EQ(first.calls.size(), 2u);
    EXPECT_TRUE(second.calls.empty());

    // The element name is a parameter here, so that the two swapped groups differ in it.
    class NamedGroup : public ProjectDataGroup {
    public:
        NamedGroup(long id, std::string name, const LoggerRef& logger)
            : ProjectDataGroup(id, std::move(name), logger) {}
    };
    NamedGroup a(1, "regseqstep", LoggerRef(first));
    NamedGroup b(2, "regseqsum", LoggerRef(second));
    a.GetDetails()->AddDetail("a/x", MakeDetail("a", "x", "long", "1"));
    swap(a, b);
    EXPECT_EQ(a.GetId(), 2);
    EXPECT_EQ(b.GetId(), 1);
    EXPECT_TRUE(a.GetDetails()->IsEmpty());
    EXPECT_NE(b.GetDetails()->GetDetail("a/x"), nullptr);
    EXPECT_EQ(a.GetElementName(), "regseqstep");
    EXPECT_EQ(b.GetElementName(), "regseqsum");
    // The detail list also has to keep its logger, even though its contents now come from the
    // other group.
    EXPECT_EQ(&b.GetDetails()->GetLogger().Get(), &second);
}

TEST(ProjectDataGroupTest, LiquidStreamsItsDetailList) {
    RecordingLogger log;
    LiquidData liquid{LoggerRef(log)};
    liquid.GetDetails()->AddDetail("liquid/na", MakeDetail("liquid", "na", "double", "1.5"));
    std::ostringstream a, b;
    // Streaming a liquid prints only its details, one "key: value" line each, without the id.
    a << liquid;
    b << *liquid.GetDetails();
    EXPECT_EQ(a.str(), b.str());
    EXPECT_EQ(a.str(), "liquid/na: 1.5\n");
}

// A handler of std::exception (as the GUI's are) catches the library's
// exception, and what() carries the message as UTF-8.
TEST(ProjectDataGroupTest, DelvarisExceptionIsCaughtAsStdException) {
    const wxString message = wxString::FromUTF8("Modul \xC3\xBC not found");
    try {
        throw DelvarisException(message);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Modul \xC3\xBC not found");
        // Catching by reference keeps the dynamic type, so the handler can get back to the
        // original message as a wxString.
        const auto* own = dynamic_cast<const DelvarisException*>(&e);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->GetErrorMessage(), message);
    }
    const DelvarisException empty;
    EXPECT_TRUE(empty.GetErrorMessage().empty());
    EXPECT_STREQ(empty.what(), "");
    const DelvarisException copy(DelvarisException("copied"));
    EXPECT_STREQ(copy.what(), "copied");
}

} // namespace
