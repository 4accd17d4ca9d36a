#include "host_frame.h"

#include <aquagui/controls/dv_events.h>
#include <aquaproject/project.h>

#include <wx/menu.h>
#include <wx/sizer.h>

namespace aquahost {

HostFrame::HostFrame(const wxString& title, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size) {
    m_statusBar = new DvStatusBar(this);
    m_statusBar->SetFieldsCount(3);
    SetStatusBar(m_statusBar);
    auto* units = new wxMenu;
    units->AppendRadioItem(kIsoId, "&ISO units");
    units->AppendRadioItem(kUsId, "&US units");
    auto* bar = new wxMenuBar;
    bar->Append(units, "&Units");
    SetMenuBar(bar);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& e) { SwitchUnits(e.GetId() == kUsId ? "us" : "iso"); }, kIsoId, kUsId);
    SetSizer(new wxBoxSizer(wxVERTICAL));
}

void HostFrame::SetPanel(wxWindow* panel, Project* project) {
    m_panel = panel;
    m_project = project;
    GetSizer()->Add(panel, 1, wxEXPAND);
    GetMenuBar()->Check(project->GetUnitSystemDisplay() == "us" ? kUsId : kIsoId, true);
    Layout();
}

void HostFrame::SwitchUnits(const wxString& system) {
    if (m_panel == nullptr) return;
    m_project->ChangeUnitSystemDisplay(system);
    GetMenuBar()->Check(system == "us" ? kUsId : kIsoId, true);
    wxCommandEvent event(dvCHANGEUNITSYSTEM_EVENT);
    m_panel->GetEventHandler()->ProcessEvent(event);
}

} // namespace aquahost
