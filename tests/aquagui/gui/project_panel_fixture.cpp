#include "project_panel_fixture.h"

#include "demo_panel.h"
#include "gui_helpers.h"
#include "gui_support.h"
#include "sample_data.h"

#include <aquagui/controls/dv_events.h>
#include <aquaproject/unit_system_manager.h>

#include <wx/validate.h>

namespace guitest {

namespace {

// The rows the example host fills its catalogue with, after the schema that
// the catalogue helper runs first.
std::string SampleCatalogueRows() {
    std::string sql;
    for (const std::filesystem::path& script : aquahost::CatalogueRowScripts()) {
        const std::string text = testsupport::ReadFileBytes(script);
        EXPECT_FALSE(text.empty()) << script;
        sql += text + "\n";
    }
    return sql;
}

} // namespace

void ProjectPanelFixture::SetUp() {
    wxValidator::SuppressBellOnError(true);
    m_catalogue = std::make_unique<testsupport::MasterCatalogue>(SampleCatalogueRows());
    m_store = std::make_unique<testsupport::ProjectStore>();
    // The host's start-up order: databases, unit systems, module factory.
    UnitSystemManager::Reset();
    UnitSystemManager::Init();
    aquahost::InitializeModuleFactory();
    m_frame = new aquahost::HostFrame("panel test", wxSize(660, 760));
    m_frame->Bind(dvCHANGE_EVENT, &ProjectPanelFixture::OnChange, this);
}

void ProjectPanelFixture::TearDown() {
    // Events still queued for the frame must not reach this fixture once it
    // is gone, and the panel must be gone before its project.
    m_frame->Unbind(dvCHANGE_EVENT, &ProjectPanelFixture::OnChange, this);
    DestroyAndWait(m_frame);
    m_projects.clear();
    UnitSystemManager::Reset();
    m_store.reset();
    m_catalogue.reset();
    wxValidator::SuppressBellOnError(false);
}

Project& ProjectPanelFixture::CreateProject(const wxString& moduleType) {
    try {
        m_projects.push_back(aquahost::OpenSampleProject(moduleType, LoggerRef(log)));
    } catch (const std::exception& e) {
        // The test cannot go on without its project.
        throw std::runtime_error("no sample project of " + moduleType.utf8_string() + ": " + e.what());
    }
    return *m_projects.back();
}

iex::IEXProject& ProjectPanelFixture::CreateIexProject() {
    auto* project = dynamic_cast<iex::IEXProject*>(&CreateProject("IX"));
    if (project == nullptr) throw std::runtime_error("the IX test module made no ion-exchange project");
    return *project;
}

void ProjectPanelFixture::Place(wxWindow* panel, Project& project) {
    m_frame->SetPanel(panel, &project);
    ASSERT_TRUE(testsupport::ShowAndWait(m_frame));
    m_frame->Layout();
    testsupport::PumpEvents(100);
    changeIds.clear();
}

void ProjectPanelFixture::SwitchUnits(const char* system) {
    m_frame->SwitchUnits(system);
    Settle();
}

bool ProjectPanelFixture::TypeAndEnter(wxTextCtrl* field, const char* keys) {
    return guitest::TypeAndEnter(field, keys);
}

bool ProjectPanelFixture::WaitForPanelChanges(size_t count) {
    return testsupport::RunLoopUntil([&] { return std::count(changeIds.begin(), changeIds.end(), -1) >= long(count); });
}

bool ProjectPanelFixture::SaveScreenshot(const std::string& name) const {
    // The screen is read: until the frame has painted itself it may still
    // show what an earlier window left there.
    if (!PaintAndWait(m_frame)) return false;
    return demo::SaveScreenshot(m_frame, testsupport::BinaryDir() / "screenshots" / (name + ".png"));
}

void ProjectPanelFixture::OnChange(wxCommandEvent& event) {
    changeIds.push_back(event.GetId());
    event.Skip();
}

} // namespace guitest
