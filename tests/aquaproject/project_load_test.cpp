#include "iex_catalogue.h"
#include "model_fake_logger.h"
#include "model_fake_units.h"

#include <aquacommon/xml_parse.h>
#include <aquaproject/detail_list.h>
#include <aquaproject/project_load.h>

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>

namespace {

// Read as the stored forms read a document.
std::unique_ptr<wxXmlDocument> Parse(const std::string& xml) {
    auto doc = std::make_unique<wxXmlDocument>();
    EXPECT_EQ(aquacommon::ParseXml(xml.data(), xml.size(), *doc), aquacommon::XmlParseResult::Read);
    return doc;
}

TEST(ProjectLoadTest, TheBudgetFollowsTheDocumentsSize) {
    const ProjectLoad small(1000);
    EXPECT_EQ(small.Meter().Budget(), ProjectLoad::kRate.perByte * 1000 + ProjectLoad::kRate.base);
    const ProjectLoad large(std::size_t{1} << 30);
    EXPECT_EQ(large.Meter().Budget(), ProjectLoad::kRate.cap);
    ProjectLoad unmetered = ProjectLoad::Unmetered();
    EXPECT_TRUE(unmetered.Charge(1e300));
    EXPECT_FALSE(unmetered.Spent());
}

TEST(ProjectLoadTest, EveryNodeOfTheElementIsCharged) {
    const auto doc = Parse("<r><before/><project id=\"1\"><details><detail class=\"a\" name=\"b\" value=\"1\"/>"
                           "</details><!-- note --></project><after a=\"1\"/></r>");
    wxXmlNode* project = doc->GetRoot()->GetChildren()->GetNext();
    ProjectLoad load(1000);
    ASSERT_TRUE(load.ChargeTree(project));
    // project, details, detail, the comment; four attributes. The elements
    // beside the project's are not the load's.
    EXPECT_EQ(load.Meter().Used(),
              3 * ProjectLoad::kElementUnits + 4 * ProjectLoad::kAttributeUnits + ProjectLoad::kNodeUnits);
}

TEST(ProjectLoadTest, TheMarkupOfADocumentBoundsItsTree) {
    // What a document is charged from its markup before it is parsed covers
    // what walking its tree would be charged, whatever hides '<' or '=' or
    // makes nodes without them.
    const struct {
        const char* name;
        std::string document;
    } cases[] = {
        {"details", "<r><p id=\"1\"><details><detail class=\"a\" name=\"b\" type=\"long\" value=\"1\"/>"
                    "<detail class=\"a\" name=\"c\" type=\"long\" value=\"2\"/></details></p></r>"},
        {"text between elements", "<r>a<b/>c<d>e</d>f</r>"},
        {"references in text and values", "<r a=\"&lt;&#61;\">x &lt; y &#61; z<b c='&amp;'/></r>"},
        {"comments, instructions and sections", "<r><!-- < = --><?pi a=b?><![CDATA[<x y=\"1\"/>]]></r>"},
        {"one element of many attributes", "<r " +
                                               [] {
                                                   std::string attributes;
                                                   for (int i = 0; i < 300; ++i)
                                                       attributes += "a" + std::to_string(i) + "='' ";
                                                   return attributes;
                                               }() +
                                               "/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = Parse(c.document);
        ProjectLoad walked(c.document.size());
        ASSERT_TRUE(walked.Charge(ProjectLoad::kByteUnits * static_cast<double>(c.document.size())));
        ASSERT_TRUE(walked.ChargeTree(doc->GetRoot()));
        ProjectLoad counted(c.document.size());
        ASSERT_TRUE(counted.ChargeDocument(c.document));
        EXPECT_GE(counted.Meter().Used(), walked.Meter().Used());
        // The tree of a counted document is not charged again.
        const double before = counted.Meter().Used();
        ASSERT_TRUE(counted.ChargeTree(doc->GetRoot()));
        EXPECT_EQ(counted.Meter().Used(), before);
    }
}

TEST(ProjectLoadTest, DefaultsAnElementDoesNotWriteAreChargedAsKept) {
    // The group "regseqstep" of IexCatalogue has 13 details, "type" and
    // "medium" among them.
    auto catalogue = std::make_shared<projecttest::IexCatalogue>();
    modeltest::UnitSystemsScope scope(catalogue, false);
    const auto detail = [](const char* cls, const char* name) {
        return std::string("<detail class=\"") + cls + "\" name=\"" + name + "\" type=\"string\" value=\"\"/>";
    };
    const struct {
        const char* name;
        std::string element;
        int kept;
    } cases[] = {
        {"nothing written", "<regseqstep id=\"1\"/>", 13},
        {"two written",
         "<regseqstep id=\"1\"><details>" + detail("regseqstep", "type") + detail("regseqstep", "medium") +
             "</details></regseqstep>",
         11},
        {"one written over and over",
         "<regseqstep id=\"1\"><details>" + detail("regseqstep", "type") + detail("regseqstep", "type") +
             "</details><details>" + detail("regseqstep", "type") + "</details></regseqstep>",
         12},
        {"details of other groups",
         "<regseqstep id=\"1\"><details>" + detail("other", "type") + detail("regseqstep", "none") +
             "</details></regseqstep>",
         13},
        {"details outside a details element",
         "<regseqstep id=\"1\">" + detail("regseqstep", "type") + "<more>" + detail("regseqstep", "medium") +
             "</more></regseqstep>",
         13},
    };
    ProjectLoad load(1000);
    ASSERT_NE(load.Defaults("BD", "regseqstep"), nullptr);
    ASSERT_EQ(load.Defaults("BD", "regseqstep")->size(), 13u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = Parse(c.element);
        const double before = load.Meter().Used();
        ASSERT_TRUE(load.ChargeDefaults("BD", "regseqstep", doc->GetRoot()));
        EXPECT_EQ(load.Meter().Used() - before,
                  13 * ProjectLoad::kDefaultUnits + c.kept * ProjectLoad::kDefaultKeptUnits);
    }
    // One look-up for the whole load.
    EXPECT_EQ(catalogue->groupReads["regseqstep"], 1);
}

TEST(ProjectLoadTest, ALookUpBeyondTheBudgetIsNotMade) {
    auto catalogue = std::make_shared<projecttest::IexCatalogue>();
    modeltest::UnitSystemsScope scope(catalogue, false);
    ProjectLoad load(0);
    ASSERT_TRUE(load.Charge(load.Meter().Budget() - ProjectLoad::kLookupUnits / 2));
    EXPECT_EQ(load.Defaults("BD", "regseqstep"), nullptr);
    EXPECT_TRUE(load.Spent());
    EXPECT_EQ(catalogue->groupReads["regseqstep"], 0);
}

TEST(ProjectLoadTest, TheSecondPassStopsOnceItsLoadIsSpent) {
    // The loops of the second pass (the details of a list, the children of
    // a container, the root's) count each element they read on the load
    // running on their thread: once its meter is spent, by its ceiling of
    // processor time as by its budget, they stop where they are. A tree
    // read with no load running is the caller's, and is read whole.
    const auto doc = Parse("<details><detail class=\"a\" name=\"b\" type=\"long\" unit=\"\" value=\"1\"/>"
                           "<detail class=\"a\" name=\"c\" type=\"long\" unit=\"\" value=\"2\"/></details>");
    modeltest::RecordingLogger log;
    const LoggerRef logger(log);
    ProjectLoad load(0);
    EXPECT_FALSE(load.Charge(2 * load.Meter().Budget()));
    {
        const ProjectLoad::Reading reading(load);
        DetailList stopped(logger);
        EXPECT_FALSE(stopped.Load(doc->GetRoot()));
        EXPECT_EQ(stopped.Size(), 0u);
    }
    DetailList whole(logger);
    EXPECT_TRUE(whole.Load(doc->GetRoot()));
    EXPECT_EQ(whole.Size(), 2u);
}

} // namespace
