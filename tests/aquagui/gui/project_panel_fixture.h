#pragma once
// A panel on a real project, in the window the example host shows it in:
//  - the sample catalogue (the SQL the example host builds its catalogue from:
//    data/, the test modules' rows, examples/host/panels/*.sql) and an empty
//    project database, opened as the process's sessions;
//  - the unit systems "iso" and "us" read from that catalogue;
//  - the module factory with the test module libraries (tests/modules);
//  - the host's frame (Units menu, status bar), its panel area the panel's parent.
// A project is made by its test module through the factory: the host's
// sample project of that module type (sample feed water, calculated, saved
// and opened again), so the test sees what `aquahost --gui` shows.
//
//   class MyPanelTest : public guitest::ProjectPanelFixture {};
//   TEST_F(MyPanelTest, ShowsTheProject) {
//       iex::IEXProject& project = CreateIexProject();
//       auto* panel = ShowPanel(new MyPanel(&project, PanelParent()), project);
//       ASSERT_TRUE(TypeAndEnter(panel->FlowCtrl(), "80"));
//       ASSERT_TRUE(WaitForPanelChanges(1));
//       SwitchUnits("us");
//   }
#include "host_frame.h"

#include <aquaproject/iex_project.h>
#include <aquaproject/logger.h>
#include <aquaproject/project_factory.h>

#include <testsupport/paths.h>
#include <test_database.h>

#include <gtest/gtest.h>

#include <wx/string.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace guitest {

/// What the projects tell their host, every message in order.
class ProjectLog : public ILogger {
public:
    void Log(const std::string& message, const LogLocation&) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

class ProjectPanelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    /// The frame goes (and with it the panel), then the projects go back to
    /// their modules, then the unit systems and the sessions.
    void TearDown() override;

    /// The sample project of `moduleType` (it lives until the test ends);
    /// a failure of the factory or the module fails the test.
    Project& CreateProject(const wxString& moduleType);
    /// The sample project of the test ion-exchange module ("IX").
    iex::IEXProject& CreateIexProject();

    /// The host's frame (the parent of a dialog).
    aquahost::HostFrame* Frame() const { return m_frame; }
    /// The window to build a panel in (the panel's parent): the frame's
    /// panel area, as the host builds its panels.
    wxWindow* PanelParent() const { return m_frame->GetPanelParent(); }
    /// Puts the panel (built with PanelParent() as parent) in the frame for
    /// `project`, shows the frame, waits until it is on the screen and
    /// forgets the change events sent so far; returns the panel.
    template <class Panel>
    Panel* ShowPanel(Panel* panel, Project& project) {
        Place(panel, project);
        return panel;
    }
    /// What the host's Units menu does: "iso" or "us".
    void SwitchUnits(const char* system);

    /// Types `keys` into the field as a user does (replacing its text) and
    /// presses Enter; true when the keys arrived.
    bool TypeAndEnter(wxTextCtrl* field, const char* keys);
    /// Waits until the panel's change event (id -1) arrived `count` times
    /// since the panel was shown.
    bool WaitForPanelChanges(size_t count);
    /// Saves the frame as build/screenshots/<name>.png.
    bool SaveScreenshot(const std::string& name) const;

    ProjectLog log;
    /// The ids of the dvCHANGE_EVENTs the frame received since the panel was shown.
    std::vector<int> changeIds;

private:
    void Place(wxWindow* panel, Project& project);
    void OnChange(wxCommandEvent& event);

    std::unique_ptr<testsupport::MasterCatalogue> m_catalogue;
    std::unique_ptr<testsupport::ProjectStore> m_store;
    std::vector<ProjectHandle> m_projects;
    aquahost::HostFrame* m_frame = nullptr;
};

} // namespace guitest
