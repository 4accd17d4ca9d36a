#include "host_frame.h"

#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_modulepanelbase.h>
#include <aquagui/water/water_clipboard.h>
#include <aquagui/water/water_library_dialog.h>
#include <aquaproject/project.h>
#include <aquaproject/project_data_group.h>

#include <wx/display.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace aquahost {

namespace {

// The room the panel has: the frame's whole client area, scrolled over the
// panel where the panel needs more than that (its virtual size is the
// panel's best size), so that a panel larger than the screen is cut nowhere.
class PanelArea : public wxScrolledWindow {
public:
    explicit PanelArea(wxWindow* parent)
        : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL) {
        SetScrollRate(kStep, kStep);
        SetSizer(new wxBoxSizer(wxVERTICAL));
    }

    // A panel whose size changes (a pane opened, texts of other units)
    // lays out its parent: the area then scrolls over the panel's new size,
    // not over the old one. Setting the virtual size lays the area out again.
    bool Layout() override {
        const wxSize needed = GetBestVirtualSize();
        if (m_fitting || needed == GetVirtualSize()) return wxScrolledWindow::Layout();
        m_fitting = true;
        SetVirtualSize(needed);
        m_fitting = false;
        return true;
    }

private:
    static constexpr int kStep = 10;
    bool m_fitting = false;
};

} // namespace

HostFrame::HostFrame(const wxString& title, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size) {
    m_statusBar = new DvStatusBar(this);
    m_statusBar->SetFieldsCount(3);
    SetStatusBar(m_statusBar);
    auto* units = new wxMenu;
    units->AppendRadioItem(kIsoId, "&ISO units");
    units->AppendRadioItem(kUsId, "&US units");
    auto* water = new wxMenu;
    water->Append(kWaterLibraryId, "Water &library...");
    water->Append(kSaveWaterId, "&Save to water library");
    water->AppendSeparator();
    water->Append(kCopyWaterId, "&Copy water");
    water->Append(kPasteWaterId, "&Paste water");
    auto* bar = new wxMenuBar;
    bar->Append(units, "&Units");
    bar->Append(water, "&Water");
    SetMenuBar(bar);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& e) { SwitchUnits(e.GetId() == kUsId ? "us" : "iso"); }, kIsoId, kUsId);
    // No exception may cross the event loop: the host reports it.
    const auto bindWater = [this](int id, void (HostFrame::*action)()) {
        Bind(
            wxEVT_MENU,
            [this, action](wxCommandEvent&) {
                try {
                    (this->*action)();
                } catch (const std::exception& e) {
                    wxLogError("%s", wxString::FromUTF8(e.what()));
                }
            },
            id);
    };
    bindWater(kWaterLibraryId, &HostFrame::OpenWaterLibrary);
    bindWater(kSaveWaterId, &HostFrame::SaveWaterToLibrary);
    bindWater(kCopyWaterId, &HostFrame::CopyWater);
    bindWater(kPasteWaterId, &HostFrame::PasteWater);
    m_area = new PanelArea(this);
    SetSizer(new wxBoxSizer(wxVERTICAL));
    GetSizer()->Add(m_area, 1, wxEXPAND);
    // The toolkit cuts a frame at the screen's edge, and what lies beyond it
    // (the status bar, a panel's last row) could not be reached.
    const wxRect workArea = wxDisplay(this).GetClientArea();
    const wxSize wanted = GetSize();
    if (wanted.x > workArea.width || wanted.y > workArea.height)
        SetSize(workArea.x, workArea.y, std::min(wanted.x, workArea.width), std::min(wanted.y, workArea.height));
}

wxWindow* HostFrame::GetPanelParent() const { return m_area; }

void HostFrame::SetPanel(wxWindow* panel, Project* project) {
    // Moved in from elsewhere, the toolkit would show the panel anew when
    // idle and lose the focus it set while it was built.
    if (panel->GetParent() != m_area)
        throw std::logic_error("HostFrame::SetPanel: the panel is no child of the frame's panel area");
    m_panel = panel;
    m_project = project;
    m_area->GetSizer()->Add(panel, 1, wxEXPAND);
    GetMenuBar()->Check(project->GetUnitSystemDisplay() == "us" ? kUsId : kIsoId, true);
    m_area->FitInside();
    Layout();
}

void HostFrame::SwitchUnits(const wxString& system) {
    if (m_panel == nullptr) return;
    m_project->ChangeUnitSystemDisplay(system);
    GetMenuBar()->Check(system == "us" ? kUsId : kIsoId, true);
    wxCommandEvent event(dvCHANGEUNITSYSTEM_EVENT);
    m_panel->GetEventHandler()->ProcessEvent(event);
}

void HostFrame::OpenWaterLibrary() {
    LiquidData* feed = m_panel != nullptr ? m_project->GetLiquid(1) : nullptr;
    if (feed == nullptr) return;
    WaterLibDialog dialog(m_project->GetLogger(), this);
    if (dialog.SelectLiquidData(feed)) FeedWaterReplaced();
}

void HostFrame::SaveWaterToLibrary() {
    LiquidData* feed = m_panel != nullptr ? m_project->GetLiquid(1) : nullptr;
    if (feed == nullptr) return;
    // The library's boxes say why a save stopped; what the databases throw
    // it leaves to the host, which says what was not done.
    bool saved = false;
    try {
        saved = WaterLibDialog::SaveLiquidData(feed);
    } catch (const std::exception& e) {
        wxLogError("The feed water was not saved to the water library: %s", wxString::FromUTF8(e.what()));
    }
    m_statusBar->SetStatusText(saved ? "The feed water was saved to the water library."
                                     : "The feed water was not saved to the water library.",
                               0);
}

void HostFrame::CopyWater() {
    if (m_panel == nullptr) return;
    if (const LiquidData* feed = m_project->GetLiquid(1)) WaterClipboard::PutLiquid(feed);
}

void HostFrame::PasteWater() {
    if (m_panel == nullptr) return;
    if (WaterClipboard::GetLiquid(m_project->GetLiquid(1))) FeedWaterReplaced();
}

void HostFrame::FeedWaterReplaced() {
    const DetailData* extended = m_project->FindLiquidDetail("liquid/analysis.extended", 1);
    m_project->NormalizeLiquid(1, extended != nullptr && extended->IsBool() && extended->GetBoolValue());
    m_project->Calculate();
    m_project->SetChanged(true);
    if (auto* panel = dynamic_cast<ModulePanelBase*>(m_panel)) panel->TransferDetailsToWindow();
}

} // namespace aquahost
