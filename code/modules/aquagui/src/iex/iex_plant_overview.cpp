/*
 * Builds a scrollable panel with one SVG drawing for each graphic configuration the project
 * reports, and hands unit and language changes on to those drawings. The control hook creates the
 * outer sizer, then the drawings, then starts the design calculation. The drawings are windows
 * below one inner panel, and m_svgPanels keeps plain pointers to them for the later update loops.
 */
#include <aquagui/iex/iex_plant_overview.h>

#include <aquagui/views/svg_panel.h>

#include <aquadata/masterdatabase.h>
#include <aquaproject/diagram_texts.h>
#include <aquaproject/project.h>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include <exception>

namespace iex {

IEXPlantOverviewPanelImpl::IEXPlantOverviewPanelImpl(Project* project, wxWindow* parent, const wxString& resourcePath,
                                                     int id, const wxPoint& pos, const wxSize& size, long style)
    : ModulePanelBase(project, parent, id, pos, size, style, wxString()),
      m_project(project),
      // A copy: the caller's string need not outlive the panel.
      m_resourcePath(resourcePath) {
    // One pixel per scroll step in both directions; a rate of zero would switch scrolling off in
    // that direction.
    SetScrollRate(1, 1);
}

IEXPlantOverviewPanelImpl::~IEXPlantOverviewPanelImpl() = default;

void IEXPlantOverviewPanelImpl::DoResetProjectStatus() {
    if (m_project) m_project->SetStatus(GetPanelProjectStatus());
}

// The order is fixed: CreateSVGPanels adds its inner panel to m_contentSizer, which must exist by
// then.
void IEXPlantOverviewPanelImpl::DoCreateControls() {
    CreateContentSizer();
    CreateSVGPanels();
    CalculateDesign();
}

void IEXPlantOverviewPanelImpl::CreateContentSizer() {
    m_contentSizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizerAndFit(m_contentSizer);
}

// Errors end here with a log entry, so DoCreateControls goes on to CalculateDesign. Drawings
// finished before an exception stay on the panel and in m_svgPanels.
void IEXPlantOverviewPanelImpl::CreateSVGPanels() {
    try {
        const auto configTypes = m_project->GetGraphicConfigTypes();
        // Without a configuration no inner panel is made and m_svgPanels stays empty, so the unit
        // and language loops have nothing to do.
        if (configTypes.empty()) {
            wxLogError("%s", _("No graphic available for this arrangement"));
            return;
        }
        auto* inner = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
        m_contentSizer->Add(inner, 0, 0, 0);
        inner->SetSizer(CreateSvgPanelSizer());
        const auto replace = [](std::string text) { return MasterDatabase::GetDetailValueReplacement(text); };
        for (const auto& [graphicId, configIds] : configTypes) {
            const std::string unitSystem(m_project->GetUnitSystemDisplay().utf8_str());
            const DBObjects::GraphicInfo record =
                MasterDatabase::GetGraphicInfo(m_project->GetModuleType(), graphicId, configIds);
            const SvgGraphicInfo<ArchiveLoadPolicy> graphic =
                FromDbGraphicInfo(record, m_project, m_resourcePath, replace, unitSystem);
            auto* drawing = new SvgPanel(graphic, inner, wxID_ANY, wxDefaultPosition, wxSize(300, 300), 0, wxString());
            if (wxSizer* sizer = inner->GetSizer()) sizer->Add(drawing, 0, 0, 0);
            // Listed only once fully constructed, so the update loops meet no half-made drawing.
            m_svgPanels.push_back(drawing);
        }
    } catch (const std::exception& e) {
        wxLogError("%s", wxString::FromUTF8(e.what()));
    }
}

wxSizer* IEXPlantOverviewPanelImpl::CreateSvgPanelSizer() const { return DoCreateSvgPanelSizer(); }

std::vector<std::string> IEXPlantOverviewPanelImpl::GetActiveMessages() const { return DoGetActiveMessages(); }

void IEXPlantOverviewPanelImpl::DoUpdateUnits() {
    for (SvgPanel* drawing : m_svgPanels) drawing->UpdateUnits(m_project->GetUnitSystemDisplay());
}

void IEXPlantOverviewPanelImpl::DoLocalize() {
    for (SvgPanel* drawing : m_svgPanels) drawing->Localize();
}

void IEXPlantOverviewPanelImpl::DoSendVisualizeMessageEvent() { SendVisualizeMessageEvent(GetActiveMessages()); }

} // namespace iex
