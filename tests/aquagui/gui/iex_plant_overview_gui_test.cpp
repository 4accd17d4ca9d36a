// The ion-exchange plant overview in the host's frame: on the sample project
// of the test module it shows the catalogue's plant drawing with the
// project's values of the moment in the display unit system; projects that
// name no, several or missing graphics get what they name, and every
// failure is logged.
#include <aquagui/iex/iex_plant_overview.h>

#include <aquagui/controls/dv_events.h>
#include <aquagui/views/svg_panel.h>

#include <aquacommon/replacement.h>
#include <aquacommon/work_meter.h>
#include <aquaproject/detail_data.h>
#include <aquaproject/project_data.h>

#include "gui_helpers.h"
#include "gui_support.h"
#include "log_capture.h"
#include "own_process.h"
#include "project_panel_fixture.h"

#include <testsupport/address_space.h>
#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using ConfigTypes = std::vector<std::pair<std::string, std::vector<std::string>>>;

/// The image archive's folder, as the host names it.
wxString DataFolder() { return wxString::FromUTF8((testsupport::SourceDir() / "data").string() + "/"); }

/// What a module library adds: a vertical sizer, a status and messages.
class Overview : public iex::IEXPlantOverviewPanelImpl {
public:
    Overview(Project* project, wxWindow* parent, const wxString& resources, bool createNow = true,
             std::vector<std::string> messages = {}, long status = 0)
        : IEXPlantOverviewPanelImpl(project, parent, resources), m_messages(std::move(messages)), m_status(status) {
        if (createNow) Create();
    }
    /// Creation after the constructor (the module's two-step form).
    void Build() { Create(); }

    /// The drawings, in the order of their sizer.
    std::vector<SvgPanel*> Drawings() const {
        std::vector<SvgPanel*> found;
        for (wxWindow* child : GetChildren())
            if (wxSizer* sizer = child->GetSizer())
                for (wxSizerItem* item : sizer->GetChildren())
                    if (auto* drawing = dynamic_cast<SvgPanel*>(item->GetWindow())) found.push_back(drawing);
        return found;
    }

private:
    long GetPanelProjectStatus() const override { return m_status; }
    void DoResetMessages() override {}
    std::vector<std::string> DoGetActiveMessages() const override { return m_messages; }
    wxSizer* DoCreateSvgPanelSizer() const override { return new wxBoxSizer(wxVERTICAL); }

    std::vector<std::string> m_messages;
    long m_status;
};

/// An ion-exchange project that names the graphics it is given and counts
/// its calculations.
class ListedProject : public iex::IEXProject {
public:
    ListedProject(ConfigTypes types, const LoggerRef& logger)
        : IEXProject(UserProfile("Test", "Test", "test@example.org"), 1, 1, 1, 0, false, logger),
          m_types(std::move(types)) {
        SetModuleType("IX");
    }
    void Calculate() override { ++calculations; }
    int calculations = 0;

private:
    ConfigTypes DoGetGraphicConfigTypes() override { return m_types; }
    ConfigTypes m_types;
};

class PlantOverviewTest : public guitest::ProjectPanelFixture {
protected:
    void TearDown() override {
        if (m_reference) guitest::DestroyAndWait(m_reference);
        ProjectPanelFixture::TearDown();
    }

    /// The plant drawing with fixed texts, in a frame beside the host's.
    wxImage Reference(const wxString& feed, const wxString& blend, const wxString& regeneration) {
        if (m_reference) guitest::DestroyAndWait(m_reference);
        m_reference = new wxFrame(nullptr, wxID_ANY, "reference", wxPoint(680, 0), wxSize(580, 340));
        // A frame stretches its only child; the drawing keeps its own size
        // inside a plain panel.
        auto* holder = new wxPanel(m_reference);
        const SvgGraphicInfo<ArchiveLoadPolicy>::Mappings texts{
            std::make_shared<StaticReplaceMapping>(wxS("T_FEED"), feed),
            std::make_shared<StaticReplaceMapping>(wxS("T_PERMEATE"), blend),
            std::make_shared<StaticReplaceMapping>(wxS("T_RECOVERY"), regeneration)};
        auto* drawing = new SvgPanel(
            SvgGraphicInfo<ArchiveLoadPolicy>("svg/iex_plant.svg", std::string(DataFolder().utf8_str()), "iso", texts),
            holder, wxID_ANY, wxPoint(0, 0), wxSize(540, 300));
        EXPECT_TRUE(testsupport::ShowAndWait(m_reference));
        return Picture(drawing, "iex_plant_overview_reference");
    }

    /// The panel in the host's frame, which stays clear of the reference's.
    Overview* Show(Project& project, std::vector<std::string> messages = {}) {
        auto* panel =
            ShowPanel(new Overview(&project, PanelParent(), DataFolder(), true, std::move(messages)), project);
        Frame()->Move(0, 0);
        testsupport::PumpEvents(100);
        return panel;
    }

    /// What the window shows, read through its frame's client area (the
    /// frame's menu bar lies outside it) and saved under build/screenshots.
    static wxImage Picture(wxWindow* window, const std::string& name) {
        window->Refresh();
        window->Update();
        testsupport::PumpEvents(300);
        wxWindow* top = wxGetTopLevelParent(window);
        const wxRect area = window->GetScreenRect();
        if (area.IsEmpty() || top == nullptr) return wxImage();
        const wxPoint offset = area.GetPosition() - top->ClientToScreen(wxPoint(0, 0));
        wxBitmap shot(area.width, area.height);
        {
            wxClientDC source(top);
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, area.width, area.height, &source, offset.x, offset.y);
        }
        const wxImage image = shot.ConvertToImage();
        const std::filesystem::path dir = testsupport::BinaryDir() / "screenshots";
        std::filesystem::create_directories(dir);
        image.SaveFile(wxString::FromUTF8((dir / (name + ".png")).string()), wxBITMAP_TYPE_PNG);
        return image;
    }

    static bool SamePixels(const wxImage& a, const wxImage& b) {
        return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
    }

    /// The project's data as XML, its changed mark and its status.
    static std::string State(Project& project) {
        wxXmlDocument doc;
        auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("state"));
        doc.SetRoot(root);
        project.GetProjectData()->Save(root);
        wxStringOutputStream out;
        doc.Save(out);
        return std::string(out.GetString().utf8_str()) + (project.GetChanged() ? " changed" : " unchanged") +
               " status " + std::to_string(project.GetStatus());
    }

    /// A flow as the drawing's binding shows it (four significant digits).
    static wxString Flow(Project& project, long liquid, const char* system) {
        return project.FindLiquidDetail(wxS("liquid/flow.rate"), liquid)
            ->GetValueAsStringWithUnit(wxString::FromUTF8(system), 4, 0);
    }

    /// Errors logged while the panel was made, in order.
    static std::vector<wxString> Errors(const testsupport::LogCapture& log) { return log.Messages(); }

private:
    wxFrame* m_reference = nullptr;
};

} // namespace

TEST_F(PlantOverviewTest, ShowsTheSampleProjectsValuesInThePlantDrawing) {
    iex::IEXProject& project = CreateIexProject();
    Overview* panel = Show(project);
    const std::vector<SvgPanel*> drawings = panel->Drawings();
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0]->GetMinSize(), wxSize(540, 300));
    ASSERT_EQ(Flow(project, 1, "iso"), wxString::FromUTF8("50 m³/h"));

    struct Case {
        const char* name;
        const char* system;
        double feed; ///< m³/h, set before the drawing is painted
    };
    const Case cases[] = {
        {"ISO units", "iso", 50},
        {"US units", "us", 50},
        {"a value changed since: shown when painted", "us", 80},
        {"back in ISO units", "iso", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchUnits(c.system);
        project.FindLiquidDetail(wxS("liquid/flow.rate"), 1)->SetValue(c.feed);
        const wxImage expected =
            Reference(Flow(project, 1, c.system), Flow(project, 0, c.system), wxS("Co-current regeneration"));
        EXPECT_EQ(panel->Drawings(), drawings) << "the drawings stay the same windows";
        EXPECT_TRUE(SamePixels(Picture(drawings[0], std::string("iex_plant_overview_") + c.system), expected));
    }
    EXPECT_TRUE(SaveScreenshot("iex_plant_overview"));
}

TEST_F(PlantOverviewTest, ShowingItLeavesTheProjectAsItWas) {
    iex::IEXProject& project = CreateIexProject();
    const std::string before = State(project);
    Overview* panel = Show(project);
    ASSERT_EQ(panel->Drawings().size(), 1u);
    panel->Refresh();
    testsupport::PumpEvents(100);
    EXPECT_EQ(State(project), before);
    EXPECT_TRUE(changeIds.empty());
}

TEST_F(PlantOverviewTest, MakesTheDrawingsTheProjectNamesAndLogsWhatFails) {
    const std::vector<std::string> plant{"IX_PLANT"};
    struct Case {
        const char* name;
        ConfigTypes types;
        std::size_t drawings;
        std::vector<wxString> errors;
    };
    const Case cases[] = {
        {"none", {}, 0, {wxS("No graphic available for this arrangement")}},
        {"three", {{"PLANT", plant}, {"PLANT", {}}, {"PLANT", plant}}, 3, {}},
        {"the second missing from the archive",
         {{"PLANT", plant}, {"OVERVIEW", plant}, {"PLANT", plant}},
         1,
         {wxS("SvgRenderer: File not found in archive")}},
        {"one the catalogue does not have",
         {{"NO_SUCH_GRAPHIC", {}}},
         0,
         {wxS("SvgRenderer: File not found in archive")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListedProject project(c.types, LoggerRef(log));
        testsupport::LogCapture captured;
        Overview* panel = Show(project);
        EXPECT_EQ(panel->Drawings().size(), c.drawings);
        EXPECT_EQ(Errors(captured), c.errors);
        EXPECT_EQ(project.calculations, 1) << "the design is calculated whatever failed";
        // Unit changes reach what is there.
        SwitchUnits("us");
        SwitchUnits("iso");
        // The next case's panel takes its place in the frame.
        panel->Destroy();
        testsupport::PumpEvents(50);
    }
}

TEST_F(PlantOverviewTest, KeepsItsOwnCopyOfTheResourceFolder) {
    iex::IEXProject& project = CreateIexProject();
    auto* panel = new Overview(&project, PanelParent(), wxString(DataFolder()), false);
    // The caller's string is gone before the drawings are made.
    panel->Build();
    ShowPanel(panel, project);
    EXPECT_EQ(panel->Drawings().size(), 1u);
}

TEST_F(PlantOverviewTest, SendsItsMessagesToItsParent) {
    iex::IEXProject& project = CreateIexProject();
    std::vector<std::vector<std::string>> received;
    Frame()->Bind(dvVISUALIZE_MESSAGE, [&](VisualizeMessageEvent& e) { received.push_back(e.GetMessages()); });
    Show(project, {"first message", "second message"});
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received.back(), (std::vector<std::string>{"first message", "second message"}));
}

TEST_F(PlantOverviewTest, ALongProjectValueIsShownInBoundedTimeAndMemory) {
    // A project a user is sent may hold a value of megabytes where the
    // drawing shows a word: shown in a process of its own with 512 MiB of
    // room and 15 s of processor time, start-up included. Unbounded, a
    // value of 4 MB took 9.6 s and was laid out at every paint.
    const int status =
        guitest::RunTestInOwnProcess("PlantOverviewTest.DISABLED_ShowsALongProjectValue", "4 MB", 15, 300);
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST_F(PlantOverviewTest, DISABLED_ShowsALongProjectValue) {
    // Run by ALongProjectValueIsShownInBoundedTimeAndMemory in a process of
    // its own. The drawing shows as much of the value as a text of the
    // drawing may hold.
    ASSERT_FALSE(guitest::OwnProcessArgument().empty());
    iex::IEXProject& project = CreateIexProject();
    DetailData* type = project.FindDetail(wxS("regeneration/reg.type"), -1, -1, -1, -1);
    ASSERT_TRUE(type);
    type->SetValue(wxString(4u << 20, 'R'));
    const wxImage expected = Reference(Flow(project, 1, "iso"), Flow(project, 0, "iso"), wxString(4096, 'R'));
    ASSERT_TRUE(testsupport::LimitAddressSpace(512 * 1024));
    Overview* panel = Show(project);
    const std::vector<SvgPanel*> drawings = panel->Drawings();
    ASSERT_EQ(drawings.size(), 1u);
    for (int paint = 0; paint < 3; ++paint) {
        drawings[0]->Refresh();
        drawings[0]->Update();
        testsupport::PumpEvents(20);
    }
    EXPECT_TRUE(SamePixels(Picture(drawings[0], "iex_plant_overview_long_value"), expected));
    EXPECT_EQ(aquacommon::WorkMeter::CeilingsReached(), 0u) << "a reading reached its ceiling of processor time";
}
