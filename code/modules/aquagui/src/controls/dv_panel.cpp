/*
 * Gives panels their default behaviour and connects them to two host events, the change of unit
 * system and the change of language. Both constructors bind the events, and each event runs its
 * handler inside Guarded, so a standard exception ends in the log. OnChangeUnitSystem leads to
 * UpdateUnits and OnLocalize to Localize. The remaining methods are neutral defaults or helpers
 * for status bars and bitmaps.
 */
#include <aquagui/controls/dv_panel.h>

#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_validators.h>
#include <aquagui/controls/image_loader.h>

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <exception>
#include <string>

namespace {

// The host's events reach the panels through the toolkit's loop, which must
// never see an exception: it is logged as every handler of the GUI logs one.
template <class Handler>
void Guarded(const char* method, Handler handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // The message goes in as an argument of "%s", so a percent sign in the exception text is
        // not read as a format.
        wxLogError("%s", wxString::FromUTF8(std::string("Exception in  DvPanel::") + method + ": " + e.what()));
    }
}

} // namespace

DvPanel::DvPanel() { BindHostEvents(); }

DvPanel::DvPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
    BindHostEvents();
}

DvPanel::~DvPanel() = default;

void DvPanel::BindHostEvents() {
    // Bound for any id; not skipped, so the events end here.
    Bind(dvCHANGEUNITSYSTEM_EVENT,
         [this](wxCommandEvent& event) { Guarded("OnChangeUnitSystem", [&] { OnChangeUnitSystem(event); }); });
    Bind(dvLOCALIZE_EVENT, [this](wxCommandEvent& event) { Guarded("OnLocalize", [&] { OnLocalize(event); }); });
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
    // The cast also gives null when the window has no validator, or one of another class; such
    // windows are skipped.
    if (auto* validator = dynamic_cast<Validator*>(window->GetValidator())) validator->SetStatusBar(statusBar);
}

wxStatusBar* DvPanel::GetTopLevelStatusBar() {
    for (wxWindow* window = this; window != nullptr; window = window->GetParent()) {
        // The walk ends at the nearest top-level window. If that is a dialog, the result is null,
        // even when a frame with a status bar owns the dialog.
        if (window->IsTopLevel()) {
            auto* frame = dynamic_cast<wxFrame*>(window);
            return frame != nullptr ? frame->GetStatusBar() : nullptr;
        }
    }
    return nullptr;
}

wxBitmap DvPanel::GetBitmapResource(const wxString& name) { return ImageLoader::LoadBitmapResource(name); }

DvReportController::DvReportController(wxWindow* parent) : m_parent(parent) {}
