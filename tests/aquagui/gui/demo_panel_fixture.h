#pragma once
// The demonstration module panel on its project inside a host window that
// records what the panel tells its parent: the ids of dvCHANGE_EVENT, the
// unit texts of dvUNITCHANGED_EVENT and the message lists of
// dvVISUALIZE_MESSAGE.
#include "../aquagui_test_units.h"
#include "controls_fixture.h"
#include "demo_panel.h"
#include "gui_helpers.h"
#include "gui_support.h"

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace guitest {

class DemoPanelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        wxValidator::SuppressBellOnError(true);
        project = std::make_unique<demo::DemoProject>(LoggerRef(logger));
        frame = new wxFrame(nullptr, wxID_ANY, "demo", wxDefaultPosition, wxSize(640, 720));
        statusBar = new DvStatusBar(frame);
        statusBar->SetFieldsCount(3);
        frame->SetStatusBar(statusBar);
        host = new wxPanel(frame, wxID_ANY);
        host->SetSizer(new wxBoxSizer(wxVERTICAL));
        host->Bind(dvCHANGE_EVENT, &DemoPanelFixture::OnChange, this);
        host->Bind(dvUNITCHANGED_EVENT, &DemoPanelFixture::OnUnitChanged, this);
        host->Bind(dvVISUALIZE_MESSAGE, &DemoPanelFixture::OnMessages, this);
    }

    void TearDown() override {
        // Events still queued for the host must not reach this fixture once
        // it is gone, and the frame must be gone before the project.
        host->Unbind(dvCHANGE_EVENT, &DemoPanelFixture::OnChange, this);
        host->Unbind(dvUNITCHANGED_EVENT, &DemoPanelFixture::OnUnitChanged, this);
        host->Unbind(dvVISUALIZE_MESSAGE, &DemoPanelFixture::OnMessages, this);
        DestroyAndWait(frame);
        wxValidator::SuppressBellOnError(false);
    }

    void OnChange(wxCommandEvent& e) {
        changeIds.push_back(e.GetId());
        e.Skip();
    }
    void OnUnitChanged(wxCommandEvent& e) {
        unitChanges.push_back(e.GetString());
        e.Skip();
    }
    void OnMessages(VisualizeMessageEvent& e) {
        messageEvents.push_back(e.GetMessages());
        messageUnitSystems.push_back(e.GetUnitSystem());
        e.Skip();
    }

    /// Builds the panel in the host window, shows it and forgets what it
    /// posted while it was built.
    void ShowPanel() {
        panel = new demo::DemoModulePanel(project.get(), host);
        host->GetSizer()->Add(panel, 1, wxEXPAND);
        ASSERT_TRUE(testsupport::ShowAndWait(frame));
        host->Layout();
        // What the panel queued while it was built is handled before it is
        // forgotten.
        Settle();
        ClearRecords();
    }

    void ClearRecords() {
        changeIds.clear();
        unitChanges.clear();
        messageEvents.clear();
        messageUnitSystems.clear();
    }

    /// Types `keys` into the field as a user does (replacing its text) and
    /// presses Enter; true when the keys arrived.
    bool TypeAndEnter(wxTextCtrl* field, const char* keys) { return guitest::TypeAndEnter(field, keys); }

    static void Click(wxWindow* window) { ClickCentre(window); }

    /// The user picks entry `index` of a choice: the toolkit's selection and
    /// its choice event.
    static void Choose(wxChoice* choice, int index) { guitest::Choose(choice, index); }

    /// The host switches the display unit system and tells the panel.
    void SwitchUnitSystem(const char* system) {
        project->ChangeUnitSystemDisplay(wxString::FromUTF8(system));
        wxCommandEvent event(dvCHANGEUNITSYSTEM_EVENT);
        panel->GetEventHandler()->ProcessEvent(event);
    }

    /// The host tells the panel that the language changed.
    void SwitchLanguage() {
        wxCommandEvent event(dvLOCALIZE_EVENT);
        panel->GetEventHandler()->ProcessEvent(event);
    }

    /// Every detail of the project as "key=value unit changed-flag".
    std::map<wxString, wxString> Snapshot() const {
        std::map<wxString, wxString> out;
        for (const auto& [key, detail] : *project->GetProjectData()->GetDetails())
            out[key] = detail.GetValueAsString() + wxS(" ") + detail.GetUnit() +
                       (detail.HasChanged() ? wxS(" changed") : wxS(""));
        return out;
    }

    double Iso(const wxString& key) { return project->Detail(key).GetDoubleValue(); }

    /// Waits until the panel's change event (id -1) arrived `count` times.
    bool WaitForPanelChanges(size_t count) {
        return testsupport::RunLoopUntil([&] { return PanelChanges() >= count; });
    }
    size_t PanelChanges() const {
        size_t n = 0;
        for (int id : changeIds) n += id == -1 ? 1 : 0;
        return n;
    }

    UnitSystemsScope units;
    demo::SilentLogger logger;
    std::unique_ptr<demo::DemoProject> project;
    wxFrame* frame = nullptr;
    DvStatusBar* statusBar = nullptr;
    wxPanel* host = nullptr;
    demo::DemoModulePanel* panel = nullptr;
    std::vector<int> changeIds;
    std::vector<wxString> unitChanges;
    std::vector<std::vector<std::string>> messageEvents;
    std::vector<wxString> messageUnitSystems;
};

} // namespace guitest
