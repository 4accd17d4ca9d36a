#include <aquagui/controls/dv_panel.h>

#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_validators.h>
#include <aquagui/controls/image_loader.h>

#include <wx/frame.h>
#include <wx/toplevel.h>

DvPanel::DvPanel() { BindHostEvents(); }

DvPanel::DvPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
    BindHostEvents();
}

DvPanel::~DvPanel() = default;

void DvPanel::BindHostEvents() {
    // Bound for any id; not skipped, so the events end here.
    Bind(dvCHANGEUNITSYSTEM_EVENT, &DvPanel::OnChangeUnitSystem, this);
    Bind(dvLOCALIZE_EVENT, &DvPanel::OnLocalize, this);
}

void DvPanel::OnChangeUnitSystem(wxCommandEvent&) { UpdateUnits(true); }
void DvPanel::SetStatusBar(wxStatusBar*) {}
void DvPanel::TransferDetailsToWindow() {}
void DvPanel::Localize() {}
bool DvPanel::HasWhatIf() { return false; }
void DvPanel::ShowWhatIf() {}

void DvPanel::OnLocalize(wxCommandEvent&) { Localize(); }

void DvPanel::AddStatusBar(wxWindow* window, wxStatusBar* statusBar) {
    if (window == nullptr || statusBar == nullptr) return;
    if (auto* validator = dynamic_cast<Validator*>(window->GetValidator())) validator->SetStatusBar(statusBar);
}

wxStatusBar* DvPanel::GetTopLevelStatusBar() {
    for (wxWindow* window = this; window != nullptr; window = window->GetParent()) {
        if (window->IsTopLevel()) {
            auto* frame = dynamic_cast<wxFrame*>(window);
            return frame != nullptr ? frame->GetStatusBar() : nullptr;
        }
    }
    return nullptr;
}

wxBitmap DvPanel::GetBitmapResource(const wxString& name) { return ImageLoader::LoadBitmapResource(name); }

DvReportController::DvReportController(wxWindow* parent) : m_parent(parent) {}
