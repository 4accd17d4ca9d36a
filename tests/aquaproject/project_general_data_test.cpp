/*
 * Checks how GeneralProjectData fills, changes, saves and reloads its details. The fixture
 * installs a catalogue of user settings globally before a test builds an object, because
 * construction takes values from those settings as well as from the user profile. Tests then
 * compare the getters with the details behind them, so a change that updates one side and not the
 * other shows up. The later tests send the details through XML and through assignment, where
 * stored values meet those of the current user.
 */
#include "model_fake_logger.h"
#include "project_fixture.h"

#include <aquaproject/general_project_data.h>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <memory>

namespace {

using modeltest::kDegF;
using modeltest::RecordingLogger;
using projecttest::MakeDetail;
using projecttest::ProjectCatalogue;

// The order of the arguments is person, company, mail. The person ends up in "ac.agent" and the
// company in "ac.name", so swapping the first two would still compile.
const UserProfile kProfile("Ann Smith", "Water Works", "ann@example.org");

class GeneralProjectDataTest : public ::testing::Test {
protected:
    GeneralProjectDataTest() : m_catalogue(std::make_shared<ProjectCatalogue>()) {
        m_catalogue->userParams = {{"/Settings/UnitSystem", "us"},
                                   {"/Settings/UserBaseSystem", "us"},
                                   {"/Settings/UserTemperatureUnit", kDegF},
                                   {"/Settings/UserFlowUnit", "l/s"},
                                   {"/Settings/UserPressureUnit", "bar"},
                                   {"/User/Location", "Basel"},
                                   {"/User/Phone", "+41 1"},
                                   {"/User/Fax", "+41 2"}};
        // Installed while the fixture is built, so the settings are in place before a test body
        // creates its first object.
        SetModelCatalogue(m_catalogue);
    }
    // Clears the global again, so that no later test runs against this fixture's settings.
    ~GeneralProjectDataTest() override { SetModelCatalogue(nullptr); }

    // An absent key gives "<missing>" and not an empty string, so a check against "" also proves
    // that the detail exists.
    static wxString Text(GeneralProjectData& data, const wxString& key) {
        const DetailData* d = data.FindDetail(key);
        return d == nullptr ? wxString("<missing>") : d->GetStringValue();
    }

    // The catalogue's project group with a stored unit system.
    DetailList StoredDetails(const wxString& unitSystem) {
        DetailList list{LoggerRef(m_log)};
        list.LoadGroup("RO", "project");
        // The pointer is used unchecked: the group loaded just before has to supply
        // "project/unit.system".
        list.GetDetail("project/unit.system")->SetValue(unitSystem);
        return list;
    }

    // Kept beside the installed pointer so that a test can alter the user parameters between two
    // constructions.
    std::shared_ptr<ProjectCatalogue> m_catalogue;
    RecordingLogger m_log;
};

TEST_F(GeneralProjectDataTest, ProfileFillsAccountAndCreatorDetails) {
    GeneralProjectData data(kProfile, LoggerRef(m_log));
    EXPECT_EQ(Text(data, "project/ac.name"), "Water Works");
    EXPECT_EQ(Text(data, "project/ac.agent"), "Ann Smith");
    EXPECT_EQ(Text(data, "project/ac.mail"), "ann@example.org");
    // Location, phone and fax come from the catalogue's "/User/" parameters; the profile doesn't
    // carry them.
    EXPECT_EQ(Text(data, "project/ac.location"), "Basel");
    EXPECT_EQ(Text(data, "project/ac.phone"), "+41 1");
    EXPECT_EQ(Text(data, "project/ac.fax"), "+41 2");
    EXPECT_EQ(Text(data, "project/pdf.creator.name"), "Ann Smith");
    EXPECT_EQ(Text(data, "project/pdf.creator.company"), "Water Works");
    EXPECT_EQ(Text(data, "project/pdf.creator.mail"), "ann@example.org");
    EXPECT_EQ(Text(data, "project/prj.title"), "Untitled");
    EXPECT_EQ(data.GetState(), "E");
}

TEST_F(GeneralProjectDataTest, UnitSystemChoices) {
    // Each row gives the stored system, the user's system and base, then the expected unit and
    // rounding systems. In the second row the stored "user" wins over the user's "iso" and stays
    // as the unit system, while rounding resolves it to the base "us". "User" with a capital isn't
    // resolved, so it comes back unchanged for both.
    const struct {
        const char* name;
        const char* stored;
        const char* userSystem;
        const char* userBase;
        const char* unit;
        const char* round;
    } cases[] = {
        {"empty stored system takes the user's", "", "us", "iso", "us", "us"},
        {"user system rounds by its base", "user", "iso", "us", "user", "us"},
        {"stored system wins over the user's", "iso", "us", "us", "iso", "iso"},
        {"case matters for user", "User", "iso", "us", "User", "User"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings have to be in place before the object is built in this pass, since the
        // choice is made from them during construction.
        m_catalogue->userParams["/Settings/UnitSystem"] = c.userSystem;
        m_catalogue->userParams["/Settings/UserBaseSystem"] = c.userBase;
        GeneralProjectData data(StoredDetails(c.stored), kProfile, LoggerRef(m_log));
        EXPECT_EQ(data.GetUnitSystem(), c.unit);
        EXPECT_EQ(data.GetUnitSystemDisplay(), c.unit);
        EXPECT_EQ(data.GetRoundSystem(), c.round);
        EXPECT_EQ(Text(data, "project/unit.system"), c.unit);
        EXPECT_EQ(Text(data, "project/round.system"), c.round);
        // The copy constructor writes no account details.
        EXPECT_EQ(Text(data, "project/ac.location"), "");
        // The creator follows the current profile even though the account details stay empty.
        EXPECT_EQ(Text(data, "project/pdf.creator.name"), "Ann Smith");
    }
}

TEST_F(GeneralProjectDataTest, PrintoutUnitsFollowTheUsersChoice) {
    GeneralProjectData data(kProfile, LoggerRef(m_log));
    data.ChangePrintoutUnitSystem("iso");
    EXPECT_EQ(data.GetUnitSystem(), "iso");
    EXPECT_EQ(Text(data, "project/unit.system"), "iso");
    // The "iso" system doesn't decide these three units: they are the user's own settings. The
    // temperature unit is held as UTF-8 bytes and needs the explicit conversion.
    EXPECT_EQ(Text(data, "project/tempunit"), wxString::FromUTF8(kDegF));
    EXPECT_EQ(Text(data, "project/flowunit"), "l/s");
    EXPECT_EQ(Text(data, "project/pressureunit"), "bar");

    // Changing the display system must leave the unit system and its stored detail at "iso".
    data.ChangeUnitSystemDisplay("us");
    EXPECT_EQ(data.GetUnitSystemDisplay(), "us");
    EXPECT_EQ(data.GetUnitSystem(), "iso");
    EXPECT_EQ(Text(data, "project/unit.system"), "iso");

    data.ChangeRoundSystem("user");
    EXPECT_EQ(data.GetRoundSystem(), "user");
    EXPECT_EQ(Text(data, "project/round.system"), "user");
    data.ChangePrintoutLanguage("de");
    EXPECT_EQ(data.GetPrintoutLanguage(), "de");
    // Compares pointers: the getter has to return the very detail in the list, not an equal one.
    EXPECT_EQ(data.GetPrintoutLanguageDetail(), data.FindDetail("project/printout.language"));
}

TEST_F(GeneralProjectDataTest, LoadKeepsAccountDetailsAndNamesTheCurrentCreator) {
    // Saved under another profile, so the account details from the document can be told apart from
    // those of the loading user.
    GeneralProjectData saved(UserProfile("Bob", "Other Co", "bob@other"), LoggerRef(m_log));
    saved.FindDetail("project/unit.system")->SetValue(wxString("user"));
    auto* project = new wxXmlNode(wxXML_ELEMENT_NODE, "project");
    // An element put in first, so the details end up second and the load has to find them by name.
    project->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "liquids"));
    saved.Save(project);
    ASSERT_NE(project->GetChildren()->GetNext(), nullptr);
    EXPECT_EQ(project->GetChildren()->GetNext()->GetName(), "details");

    GeneralProjectData loaded(kProfile, LoggerRef(m_log));
    ASSERT_TRUE(loaded.Load(project));
    EXPECT_EQ(Text(loaded, "project/ac.agent"), "Bob");
    EXPECT_EQ(Text(loaded, "project/ac.name"), "Other Co");
    EXPECT_EQ(Text(loaded, "project/pdf.creator.name"), "Ann Smith");
    EXPECT_EQ(Text(loaded, "project/pdf.creator.mail"), "ann@example.org");
    EXPECT_EQ(loaded.GetUnitSystem(), "user");
    EXPECT_EQ(loaded.GetRoundSystem(), "us");
    // Deleting the root also frees the children added to it, including the saved details.
    delete project;
}

TEST_F(GeneralProjectDataTest, LoadChoosesTheElementToRead) {
    const std::string detail = R"(<detail class="project" name="prj.title" type="string" unit="n/a" value="Read"/>)";
    // Under "project" the "details" element is preferred, wherever it stands; otherwise the first
    // child is read. On failure the title keeps its initial "Untitled".
    const struct {
        const char* name;
        std::string xml;
        bool ok;
        const char* title;
    } cases[] = {
        {"project with details", "<project><other/><details>" + detail + "</details></project>", true, "Read"},
        {"project without details reads its first child", "<project><list>" + detail + "</list></project>", true,
         "Read"},
        {"details element itself", "<details>" + detail + "</details>", true, "Read"},
        {"other element reads its first child", "<root><x>" + detail + "</x></root>", true, "Read"},
        {"project without children", "<project/>", false, "Untitled"},
        {"invalid detail", R"(<details><detail class="" name="x" type="long" unit="" value="1"/></details>)", false,
         "Untitled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GeneralProjectData data(kProfile, LoggerRef(m_log));
        wxXmlDocument doc;
        wxMemoryInputStream in(c.xml.data(), c.xml.size());
        ASSERT_TRUE(doc.Load(in));
        EXPECT_EQ(data.Load(doc.GetRoot()), c.ok);
        EXPECT_EQ(Text(data, "project/prj.title"), c.title);
    }
    GeneralProjectData data(kProfile, LoggerRef(m_log));
    EXPECT_FALSE(data.Load(nullptr));
}

TEST_F(GeneralProjectDataTest, DetailsAddSetAndAssign) {
    GeneralProjectData data(kProfile, LoggerRef(m_log));
    DetailData extra = MakeDetail("project", "extra", "long", "3");
    EXPECT_TRUE(data.AddDetail("project/extra", &extra));
    EXPECT_FALSE(data.AddDetail("project/extra", &extra));

    DetailList replacement{LoggerRef(m_log)};
    replacement.AddDetail("project/only", MakeDetail("project", "only", "string", "x"));
    data.SetData(replacement);
    EXPECT_EQ(data.GetDetails().Size(), 1u);
    // Passes the object its own details; the list must not be emptied before it is read.
    data.SetData(data.GetDetails());
    EXPECT_EQ(data.GetDetails().Size(), 1u);

    RecordingLogger other;
    GeneralProjectData target(kProfile, LoggerRef(other));
    target = data;
    EXPECT_EQ(target.GetDetails().Size(), 1u);
    // Assignment takes over the details but not the logger: the target goes on logging to its own.
    EXPECT_EQ(&target.GetDetails().GetLogger().Get(), &other);
}

} // namespace
