/*
 * Checks how a project's data is written to XML and read back, and how header values such as the
 * uuid and the versions get from the details into the fields behind the getters. The XML tests
 * write a project with DocumentOf, parse text with Parse and load the element into a fresh
 * project. A small subclass counts its save and load hooks to show when the base class calls them.
 * Loggers are declared before the projects that refer to them, so they outlive them.
 */
#include "model_fake_logger.h"
#include "project_fixture.h"

#include <aquaproject/project_data.h>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using modeltest::RecordingLogger;
using projecttest::DocumentOf;
using projecttest::FillSampleProject;
using projecttest::MakeDetail;

const UserProfile kProfile("Ann", "Water Works", "ann@example.org");

// Returns the document even when loading fails, because the ASSERT macros work only in functions
// returning void. The document owns its nodes, so callers keep it in a variable while they use the
// root or its children.
std::unique_ptr<wxXmlDocument> Parse(const std::string& xml) {
    auto doc = std::make_unique<wxXmlDocument>();
    wxMemoryInputStream in(xml.data(), xml.size());
    EXPECT_TRUE(doc->Load(in)) << xml;
    return doc;
}

// A family root: counts its hooks and appends one element of its own.
class CountingProject : public ProjectData {
public:
    using ProjectData::GetNodeId;
    using ProjectData::ProjectData;
    mutable int saves = 0;
    int loads = 0;

private:
    void DoSave(wxXmlNode* project) const override {
        ++saves;
        // The parent takes ownership of the new node, so nothing deletes it here.
        project->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "steps"));
    }
    // Succeeds each time, so a failure reported by Load can only come from the base class's own
    // reading.
    bool DoLoad(wxXmlNode*) override {
        ++loads;
        return true;
    }
};

TEST(ProjectDataTest, XmlRoundTripIsByteIdentical) {
    RecordingLogger log;
    ProjectData original(kProfile, LoggerRef(log));
    FillSampleProject(original);
    const std::string first = DocumentOf(original);

    ProjectData loaded(kProfile, LoggerRef(log));
    const auto doc = Parse(first);
    // DocumentOf puts the project inside a root element, so Load gets that root's first child.
    ASSERT_TRUE(loaded.Load(doc->GetRoot()->GetChildren()));
    EXPECT_EQ(DocumentOf(loaded), first);
    EXPECT_EQ(loaded.GetId(), 5);
    ASSERT_NE(loaded.FindLiquidDetail("liquid/na.meql", 1), nullptr);
    EXPECT_DOUBLE_EQ(loaded.FindLiquidDetail("liquid/na.meql", 1)->GetDoubleValue(), 0.1);
    // Compared exactly, unlike the 0.1 above: the text must carry enough digits for 1.234567e-12
    // to return as the same double, which a small fixed number of decimals would round away.
    EXPECT_EQ(loaded.FindDetail("project/tiny", -1, -1, -1, -1)->GetDoubleValue(), 1.234567e-12);
    // Needed before the order check: a missing element gives npos, the largest size_t, and the
    // comparison below would pass.
    EXPECT_NE(first.find("<liquids>"), std::string::npos);
    EXPECT_LT(first.find("<details>"), first.find("<liquids>"));
}

TEST(ProjectDataTest, ProjectWithoutLiquidsHasNoLiquidsElement) {
    RecordingLogger log;
    CountingProject project(kProfile, LoggerRef(log));
    project.GetDetails()->AddDetail("project/mtype", MakeDetail("project", "mtype", "string", "RO"));
    const std::string xml = DocumentOf(project);
    // Searches for the bare word, so that an empty element or a closing tag would be found too.
    EXPECT_EQ(xml.find("liquids"), std::string::npos);
    // The subclass's elements follow the project's own.
    EXPECT_LT(xml.find("<details>"), xml.find("<steps/>"));
    EXPECT_EQ(project.saves, 1);

    CountingProject loaded(kProfile, LoggerRef(log));
    const auto doc = Parse(xml);
    EXPECT_TRUE(loaded.Load(doc->GetRoot()->GetChildren()));
    EXPECT_TRUE(loaded.GetLiquids().empty());
    EXPECT_EQ(loaded.loads, 1);
}

// The id is read first, then the details, then the liquids, and a failure ends the base class's
// reading. In the third case detail a is kept, b is refused, and the well-formed liquid 0 is not
// reached.
TEST(ProjectDataTest, DamagedProjectElementReportsFailureButStillCallsTheSubclass) {
    const struct {
        const char* name;
        const char* xml;
        bool detailsRead;
    } cases[] = {
        {"no id", R"(<project><details><detail class="p" name="a" type="long" unit="" value="1"/></details></project>)",
         false},
        {"id x",
         R"(<project id="x"><details><detail class="p" name="a" type="long" unit="" value="1"/></details></project>)",
         false},
        {"invalid detail stops the liquids",
         R"(<project id="1"><details><detail class="p" name="a" type="long" unit="" value="1"/>)"
         R"(<detail class="" name="b" type="long" unit="" value="1"/></details>)"
         R"(<liquids><liquid id="0"><details/></liquid></liquids></project>)",
         true},
        {"liquid without id", R"(<project id="1"><liquids><liquid><details/></liquid></liquids></project>)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLogger log;
        CountingProject project(kProfile, LoggerRef(log));
        const auto doc = Parse(c.xml);
        EXPECT_FALSE(project.Load(doc->GetRoot()));
        // The hook ran although the base part failed, and its true result did not hide that
        // failure.
        EXPECT_EQ(project.loads, 1);
        EXPECT_TRUE(project.GetLiquids().empty());
        EXPECT_EQ(project.GetDetails()->Size(), c.detailsRead ? 1u : 0u);
    }
}

// A second element with a known id adds its details to the existing liquid: a and b end up
// together in liquid 2, so the count is 2 rather than 1.
TEST(ProjectDataTest, LiquidsWithTheSameIdMerge) {
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    const auto doc = Parse(
        R"(<project id="1"><liquids>)"
        R"(<liquid id="2"><details><detail class="liquid" name="a" type="long" unit="" value="1"/></details></liquid>)"
        R"(<liquid id="2"><details><detail class="liquid" name="b" type="long" unit="" value="2"/></details></liquid>)"
        R"(</liquids></project>)");
    ASSERT_TRUE(project.Load(doc->GetRoot()));
    ASSERT_EQ(project.GetLiquids().size(), 1u);
    EXPECT_EQ(project.GetLiquid(2)->GetDetails()->Size(), 2u);
    EXPECT_EQ(project.GetLiquid(3), nullptr);
    EXPECT_EQ(project.FindLiquidDetail("liquid/a", 3), nullptr);
    // Inserting an id that exists hands back the same liquid; a new id such as 4 creates one.
    EXPECT_EQ(project.InsertLiquid(2), project.GetLiquid(2));
    EXPECT_EQ(project.InsertLiquid(4)->GetId(), 4);
}

// The result -1 stands for no usable id, so 1.5 is refused rather than cut to 1. Negative numbers
// like -3 pass through unchanged.
TEST(ProjectDataTest, NodeIdReadsWholeNumbersOnly) {
    const struct {
        const char* xml;
        long id;
    } cases[] = {{"<n id=\"17\"/>", 17}, {"<n id=\"-3\"/>", -3},  {"<n/>", -1},
                 {"<n id=\"\"/>", -1},   {"<n id=\"1.5\"/>", -1}, {"<n id=\"x\"/>", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const auto doc = Parse(c.xml);
        EXPECT_EQ(CountingProject::GetNodeId(doc->GetRoot()), c.id);
    }
    EXPECT_EQ(CountingProject::GetNodeId(nullptr), -1);
}

TEST(ProjectDataTest, ExtractInfoFillsTheHeaderCache) {
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    ASSERT_TRUE(project.ExtractInfo());
    EXPECT_EQ(project.GetModuleType(), "IX");
    EXPECT_EQ(project.GetModuleVersion(), 2);
    EXPECT_EQ(project.GetMasterVersion(), 7);
    EXPECT_EQ(project.GetProjectUuid(), "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(project.GetProjectNumber(), wxString::FromUTF8("P-42 \xC3\xA4"));
    EXPECT_EQ(project.GetProjectDate().FormatISODate(), "2024-03-05");
    EXPECT_EQ(project.GetProjectTitle(), "Demin <line> & \"feed\"");
}

TEST(ProjectDataTest, EmptyModuleTypeIsLoggedAndTheHeaderIsStillRead) {
    // A damaged exchange file or database row can carry it.
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    project.GetDetails()->GetDetail("project/mtype")->SetValue(wxString());
    EXPECT_TRUE(project.ExtractInfo());
    EXPECT_EQ(project.GetModuleType(), "");
    EXPECT_EQ(project.GetProjectNumber(), wxString::FromUTF8("P-42 \xC3\xA4"));
    // The whole list is compared, so a second message would fail the test as well.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"No module type found in details"});
}

TEST(ProjectDataTest, OldProjectsWithoutMasterVersionAndModDate) {
    // Version 1 may lack both details and then counts as master version 1; with the same details
    // missing, version 2 is refused.
    for (const long version : {1L, 2L}) {
        SCOPED_TRACE(version);
        RecordingLogger log;
        ProjectData project(kProfile, LoggerRef(log));
        FillSampleProject(project);
        ProjectData trimmed(kProfile, LoggerRef(log));
        for (const auto& [key, detail] : *project.GetDetails())
            if (key != "project/master.version" && key != "project/mod.date")
                trimmed.GetDetails()->AddDetail(key, detail);
        trimmed.GetDetails()->GetDetail("project/mversion")->SetValue(version);
        const bool ok = trimmed.ExtractInfo();
        EXPECT_EQ(ok, version == 1);
        if (version == 1) {
            EXPECT_EQ(trimmed.GetMasterVersion(), 1);
        }
    }
}

TEST(ProjectDataTest, MissingUuidIsCreatedInTheDocumentedForm) {
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    ProjectData fresh(kProfile, LoggerRef(log));
    for (const auto& [key, detail] : *project.GetDetails())
        if (key != "project/prj.uuid") fresh.GetDetails()->AddDetail(key, detail);
    ASSERT_TRUE(fresh.ExtractInfo());
    const std::string uuid = fresh.GetProjectUuid().utf8_string();
    EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << uuid;
    // The created uuid must also be stored as a detail and not just cached, because the details
    // are what gets saved.
    const DetailData* stored = fresh.FindDetail("project/prj.uuid", -1, -1, -1, -1);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetStringValue(), fresh.GetProjectUuid());
    EXPECT_EQ(stored->GetType(), "string");
    EXPECT_EQ(stored->GetUnit(), "n/a");
    EXPECT_NE(NewProjectUuid(), NewProjectUuid());
}

TEST(ProjectDataTest, VersionSettersNeedTheirDetails) {
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    // With no details to write to, the setters leave both versions at 0.
    project.SetModuleVersion(5);
    project.SetMasterVersion(6);
    EXPECT_EQ(project.GetModuleVersion(), 0);
    EXPECT_EQ(project.GetMasterVersion(), 0);

    FillSampleProject(project);
    project.SetModuleVersion(5);
    EXPECT_EQ(project.GetModuleVersion(), 5);
    EXPECT_EQ(project.FindDetail("project/mversion", -1, -1, -1, -1)->GetLongValue(), 5);
    project.ResetStatusWithoutHigh();
    EXPECT_EQ(project.FindDetail("project/status", -1, -1, -1, -1)->GetLongValue(), 0);
    project.SetModDate();
    EXPECT_EQ(project.FindDetail("project/mod.date", -1, -1, -1, -1)->GetDateValue().FormatISODate(),
              wxDateTime::Now().FormatISODate());
}

TEST(ProjectDataTest, AssignmentKeepsTheTargetsLogger) {
    RecordingLogger first, second;
    ProjectData target(kProfile, LoggerRef(first));
    ProjectData source(UserProfile("Bob", "B", "b@b"), LoggerRef(second));
    FillSampleProject(source);
    target = source;
    EXPECT_EQ(target.GetId(), 5);
    EXPECT_EQ(target.GetLiquids().size(), 2u);
    EXPECT_EQ(target.GetUserProfile().GetUserName(), "Bob");
    // This failed lookup writes the one message counted below; it shows which logger the target
    // uses after the assignment.
    EXPECT_EQ(target.FindDetail("project/none", -1, -1, -1, -1), nullptr);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());

    // The target was assigned before the move and still holds the full content, so it serves as
    // the reference; source is not used again.
    ProjectData moved(std::move(source));
    EXPECT_EQ(moved.GetLiquids().size(), 2u);
    EXPECT_EQ(DocumentOf(moved), DocumentOf(target));
}

} // namespace
