/*
 * Drives a scrollable panel that edits a project. The public methods fix the order of steps and
 * call Do... hooks, which a concrete panel overrides to create controls, register transfers and
 * adjust limits. An edit arrives in OnFieldUpdate; SynchronizeProject stores the fields,
 * recalculates and shows the results, and then the parent gets a change event. The lists of
 * transfers, localizable controls and container windows refer to the panel's controls, so they are
 * emptied whenever the children are rebuilt. Without a project the unit system is "iso" and the
 * status 0.
 */
#include <aquagui/controls/dv_modulepanelbase.h>

#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>
#include <aquagui/controls/image_loader.h>

#include <aquaproject/detail_data.h>
#include <aquaproject/project.h>
#include <aquaproject/unit_system_manager.h>

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/wupdlock.h>

#include <exception>

namespace {

// Logs a std::exception that a host event handler caught, in the form every
// handler of the GUI uses.
void LogHandlerException(const char* method, const std::exception& e) {
    // The text goes through "%s", so a percent sign in an exception message is not read as a
    // format.
    wxLogError("%s", wxString::FromUTF8(std::string("Exception in  ModulePanelBase::") + method + ": " + e.what()));
}

} // namespace

ModulePanelBase::ModulePanelBase(Project* project, wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                 long style, const wxString& name)
    : wxScrolled<wxPanel>(parent, id, pos, size, style, name), m_project(project) {}

// The lists are emptied while the controls they refer to still exist; the window base class
// destroys the children afterwards.
ModulePanelBase::~ModulePanelBase() {
    m_detailContainerWindows.clear();
    m_localizableControls.clear();
    m_transfers.Clear();
}

// ---------------------------------------------------------------------------
// Hooks with a default

void ModulePanelBase::SetStatusBar(wxStatusBar* statusBar) { m_statusBar = statusBar; }
void ModulePanelBase::ShowWhatIf() {}
long ModulePanelBase::GetPanelProjectStatus() const { return 0; }
void ModulePanelBase::DoUpdateProjectStatus() {}
// By default new values mean a recalculation. CalculateDesign logs a std::exception and returns,
// so SynchronizeProject goes on to show the values even then.
void ModulePanelBase::DoUpdateValues() { CalculateDesign(); }
bool ModulePanelBase::DoValidate() { return true; }
void ModulePanelBase::DoUpdateValidators() {}
bool ModulePanelBase::DoHasWhatIf() { return false; }

// Registered transfers come first, then wx's validators, called on wxWindow directly to bypass
// overrides. The range flags follow once both have written their values, and the message event
// goes out last.
void ModulePanelBase::DoTransferDetailsToWindows() {
    // One redraw for all the values shown.
    wxWindowUpdateLocker freeze(this);
    const wxString unitSystem = GetUnitSystemDisplay();
    m_transfers.TransferToWindow(unitSystem, 1.0);
    wxWindow::TransferDataToWindow();
    m_transfers.TransferRangeFlags();
    TransferDetailsToDetailContainerWindows();
    DoSendVisualizeMessageEvent();
}

// ---------------------------------------------------------------------------
// Template methods

void ModulePanelBase::Create() {
    // Showing a panel does not edit the project, so its status is not
    // raised here (UpdateProjectStatus does that on request); an edit on the
    // panel sets it.
    CreateControls();
    // Transfers that SetTransferDetails registers are not known yet in this round; Prepare shows
    // them later.
    DoTransferDetailsToWindows();
    SetTransferDetails();
    SetValidators();
    // Has to follow SetValidators: ConnectControlToStatusBar hands the status bar to a control's
    // validator and does nothing for a control without one.
    ConnectDvTextCtrlsToStatusbar();
    BindEvents();
    Prepare();
}

void ModulePanelBase::CreateControls() {
    DoCreateControls();
    FitSizer();
    SetDefaultScrollRate();
    Centre(wxBOTH);
}

// The values are shown before DoPrepare, so the hook finds filled fields, and again at the end,
// because new units and limits can change what the fields have to show.
void ModulePanelBase::Prepare() {
    DoTransferDetailsToWindows();
    DoPrepare();
    {
        wxWindowUpdateLocker freeze(this);
        LocalizeControls();
        DoUpdateValidators();
        DoUpdateUnits();
        FitAndLayout();
    }
    DoTransferDetailsToWindows();
}

void ModulePanelBase::RecreatePanel() {
    wxWindowUpdateLocker freeze(this);
    // The lists now refer to destroyed controls and must be emptied before Create, whose first
    // transfer walks through them again.
    DestroyChildren();
    m_localizableControls.clear();
    m_transfers.Clear();
    m_detailContainerWindows.clear();
    // Bindings on the panel itself outlive its children: undone, so that the
    // new controls' ids are not bound twice.
    UnbindFieldUpdates();
    Create();
    Update();
    Refresh(true);
}

// Stores the fields, recalculates and shows the result, whether or not a value differs from
// before. The validators are updated twice: before the calculation for the new inputs, and after
// it for limits that depend on the results. An exception skips the remaining steps, is logged and
// gives false; values stored up to then are not taken back.
bool ModulePanelBase::SynchronizeProject() {
    wxWindowUpdateLocker freeze(this);
    try {
        wxWindow::TransferDataFromWindow();
        bool changed = false;
        m_transfers.TransferFromWindow(GetUnitSystemDisplay(), changed, 1.0);
        ResetMessages();
        DoUpdateValidators();
        DoUpdateValues();
        DoUpdateValidators();
        ResetProjectStatus();
        SendVisualizeMessageEvent();
        DoTransferDetailsToWindows();
    } catch (const std::exception& e) {
        wxLogError("%s", wxString::FromUTF8(std::string("ModulePanelBase::SynchronizeProject: ") + e.what()));
        return false;
    }
    return true;
}

void ModulePanelBase::CalculateDesign() const {
    if (m_project == nullptr) return;
    try {
        m_project->Calculate();
    } catch (const std::exception& e) {
        wxLogError("%s", _("An exception occured") + wxS(": ") + wxString::FromUTF8(e.what()));
    }
}

// Stores the registered transfers and nothing more: no recalculation, no status reset, and
// exceptions reach the caller.
bool ModulePanelBase::TransferDetailsFromWindow() {
    bool changed = false;
    return m_transfers.TransferFromWindow(GetUnitSystemDisplay(), changed, 1.0);
}

void ModulePanelBase::UpdateValues() { DoUpdateValues(); }

void ModulePanelBase::TransferDetailsToWindow() { DoTransferDetailsToWindows(); }

void ModulePanelBase::UpdateUnits(bool transfer) { ChangeUnitSystem(transfer); }

// Limits and units change before the values are shown, so the fields are filled under the new
// ones. With `transfer` false the fields keep their old numbers until the caller transfers. Layout
// comes last, as new texts need other widths.
void ModulePanelBase::ChangeUnitSystem(bool transfer) {
    wxWindowUpdateLocker freeze(this);
    LocalizeControls();
    DoUpdateValidators();
    DoUpdateUnits();
    if (transfer) DoTransferDetailsToWindows();
    FitAndLayout();
}

// The argument is ignored; LocalizeControls reads the unit system from the project.
void ModulePanelBase::Localize(const std::string&) { LocalizePanel(); }

void ModulePanelBase::LocalizePanel() {
    wxWindowUpdateLocker freeze(this);
    LocalizeControls();
    DoLocalize();
    FitAndLayout();
}

// Acts when the project is behind this panel: with a panel status of 2, a project at 1 gets
// ResetStatus(2), while one at 2 or 3 is left alone. ResetProjectStatus makes no such test.
void ModulePanelBase::UpdateProjectStatus() {
    if (m_project == nullptr || !IsProjectStatusLowerThanPanelStatus()) return;
    ResetProjectStatus();
}

void ModulePanelBase::ResetProjectStatus() {
    if (m_project != nullptr) m_project->ResetStatus(GetPanelProjectStatus());
    DoResetProjectStatus();
}

bool ModulePanelBase::IsProjectStatusLowerThanPanelStatus() const {
    return GetProjectStatus() < GetPanelProjectStatus();
}

bool ModulePanelBase::HasWhatIf() { return DoHasWhatIf(); }

bool ModulePanelBase::Validate() {
    wxWindow::TransferDataFromWindow();
    // The panel's own check comes first; if it fails, the wx validators are not run.
    return DoValidate() && wxWindow::Validate();
}

// ---------------------------------------------------------------------------
// Events

void ModulePanelBase::BindEvents() {
    BindBaseEvents();
    DoBindEvents();
}

void ModulePanelBase::BindBaseEvents() {
    // A rebuilt panel binds again: undo the old binding first so that each
    // event is handled once.
    Unbind(dvCHANGEUNITSYSTEM_EVENT, &ModulePanelBase::OnChangeUnitSystem, this);
    Unbind(dvLOCALIZE_EVENT, &ModulePanelBase::OnLocalize, this);
    Bind(dvCHANGEUNITSYSTEM_EVENT, &ModulePanelBase::OnChangeUnitSystem, this);
    Bind(dvLOCALIZE_EVENT, &ModulePanelBase::OnLocalize, this);
}

void ModulePanelBase::OnChangeUnitSystem(wxCommandEvent&) {
    // An error must not leave the event loop: it is logged.
    try {
        ChangeUnitSystem(true);
    } catch (const std::exception& e) {
        LogHandlerException("OnChangeUnitSystem", e);
    }
}

void ModulePanelBase::OnLocalize(wxCommandEvent&) {
    try {
        LocalizePanel();
    } catch (const std::exception& e) {
        LogHandlerException("OnLocalize", e);
    }
}

void ModulePanelBase::OnFieldUpdate(wxCommandEvent& event) {
    // A failed synchronisation was logged; it is not reported to the host
    // as a change.
    if (SynchronizeProject()) SendChangeEvent();
    // Skipped after a failure too, so that other handlers of the control still get the event.
    event.Skip();
}

void ModulePanelBase::SendChangeEvent() const {
    if (m_project != nullptr) m_project->SetChanged(true);
    events::SendEvent(GetParent(), dvCHANGE_EVENT, -1, 0, wxString());
}

// AddPendingEvent queues a copy, so the local event may go out of scope; the parent handles it
// later, from the event loop. Without a project the module type is empty.
void ModulePanelBase::SendVisualizeMessageEvent(const std::vector<std::string>& messages) const {
    wxWindow* parent = GetParent();
    if (parent == nullptr) return;
    const wxString moduleType = m_project != nullptr ? wxString::FromUTF8(m_project->GetModuleType()) : wxString();
    VisualizeMessageEvent event(dvVISUALIZE_MESSAGE, 0, moduleType, GetUnitSystemDisplay(), messages);
    parent->GetEventHandler()->AddPendingEvent(event);
}

void ModulePanelBase::SendVisualizeMessageEvent() { DoSendVisualizeMessageEvent(); }
void ModulePanelBase::ResetMessages() { DoResetMessages(); }
void ModulePanelBase::SetTransferDetails() { DoSetTransferDetails(); }
void ModulePanelBase::SetValidators() { DoSetValidators(); }
void ModulePanelBase::ConnectDvTextCtrlsToStatusbar() { DoConnectDvTextCtrlsToStatusbar(); }

// ---------------------------------------------------------------------------
// Registration

void ModulePanelBase::AddTransfer(const TransferDetail& transfer) {
    m_transfers.AddTransfer(std::make_unique<TransferDetail>(transfer));
}

void ModulePanelBase::ClearTransferDetails() { m_transfers.Clear(); }

// The list does not own the windows. Null is dropped here because the transfer loop calls each
// entry untested; a window added twice is transferred twice.
void ModulePanelBase::AddToDetailContainerWindows(DetailContainerWindow* window) {
    if (window != nullptr) m_detailContainerWindows.push_back(window);
}

void ModulePanelBase::ClearLocalizableControls() { m_localizableControls.clear(); }

// Bound on the panel and filtered by id, so the combination's events are caught on their way up
// from the child: id 1200 gives the range 1200 to 1200.
void ModulePanelBase::BindControlToOnFieldUpdate(DataBaseCombination* combination, wxEventType eventType) {
    if (combination == nullptr) return;
    const int id = static_cast<int>(combination->GetId());
    BindControlToOnFieldUpdate(eventType, id, id);
}

// The cast selects the wxWindow overload; without it the call would choose this one again and
// never end.
void ModulePanelBase::BindControlToOnFieldUpdate(wxControl* window, wxEventType eventType) {
    BindControlToOnFieldUpdate(static_cast<wxWindow*>(window), eventType);
}

void ModulePanelBase::BindControlToOnFieldUpdate(wxPanel* window, wxEventType eventType) {
    BindControlToOnFieldUpdate(static_cast<wxWindow*>(window), eventType);
}

// This binding belongs to the window and goes with it, so it is not recorded. The tag only
// satisfies the type check of Bind: the caller must pass an event type that really carries a
// wxCommandEvent.
void ModulePanelBase::BindControlToOnFieldUpdate(wxWindow* window, wxEventType eventType) {
    if (window == nullptr) return;
    window->Bind(wxEventTypeTag<wxCommandEvent>(eventType), &ModulePanelBase::OnFieldUpdate, this);
}

void ModulePanelBase::BindControlToOnFieldUpdate(wxEventType eventType, int firstId, int lastId) {
    Bind(wxEventTypeTag<wxCommandEvent>(eventType), &ModulePanelBase::OnFieldUpdate, this, firstId, lastId);
    m_panelFieldBindings.emplace_back(eventType, firstId, lastId);
}

// Unbind needs the same type and ids as Bind, hence the recorded triples. As OnFieldUpdate skips
// its event, a binding left over would synchronise the project twice for one edit.
void ModulePanelBase::UnbindFieldUpdates() {
    for (const auto& [type, first, last] : m_panelFieldBindings)
        Unbind(wxEventTypeTag<wxCommandEvent>(type), &ModulePanelBase::OnFieldUpdate, this, first, last);
    m_panelFieldBindings.clear();
}

void ModulePanelBase::ConnectControlToStatusBar(DataBaseCombination* combination) {
    if (combination == nullptr) return;
    if (wxStatusBar* statusBar = GetStatusBar()) combination->SetStatusBar(statusBar);
}

void ModulePanelBase::ConnectControlToStatusBar(wxTextCtrl* ctrl) {
    if (ctrl == nullptr) return;
    wxStatusBar* statusBar = GetStatusBar();
    if (statusBar == nullptr) return;
    if (auto* validator = dynamic_cast<Validator*>(ctrl->GetValidator())) validator->SetStatusBar(statusBar);
}

void ModulePanelBase::SetupInputControl(wxTextCtrl* ctrl) {
    if (ctrl == nullptr) return;
    ConnectControlToStatusBar(ctrl);
    // A plain wxTextCtrl sends this event only if it was created with wxTE_PROCESS_ENTER.
    ctrl->Bind(wxEVT_TEXT_ENTER, &ModulePanelBase::OnFieldUpdate, this);
    ctrl->SetBackgroundColour(ValidatorColours::Input());
}

// ---------------------------------------------------------------------------
// Queries and small services

wxStatusBar* ModulePanelBase::GetStatusBar() {
    if (!m_statusBar) FindStatusbar();
    return m_statusBar.get();
}

// Walks up from the panel to the nearest frame that has a status bar; a frame without one is
// passed over. GetStatusBar repeats the search as long as none is found.
void ModulePanelBase::FindStatusbar() {
    m_statusBar = nullptr;
    for (wxWindow* window = this; window != nullptr; window = window->GetParent()) {
        auto* frame = dynamic_cast<wxFrame*>(window);
        if (frame != nullptr && frame->GetStatusBar() != nullptr) {
            m_statusBar = frame->GetStatusBar();
            return;
        }
    }
}

long ModulePanelBase::GetProjectStatus() const { return m_project != nullptr ? m_project->GetStatus() : 0; }

wxString ModulePanelBase::GetUnitSystemDisplay() const {
    return m_project != nullptr ? m_project->GetUnitSystemDisplay() : wxString(wxS("iso"));
}

std::string ModulePanelBase::GetCurrentDisplayUnitSystem() const { return GetUnitSystemDisplay().utf8_string(); }

wxBitmap ModulePanelBase::GetBitmapResource(const wxString& name) const {
    return ImageLoader::LoadBitmapResource(name);
}

void ModulePanelBase::GetTextFieldSize(const wxString& text, int& width, int& height) {
    // A temporary text control measures with the font real fields get; Destroy removes it again.
    auto* probe = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                 wxTextCtrlNameStr);
    probe->GetTextExtent(text, &width, &height);
    probe->Destroy();
}

bool ModulePanelBase::ShowYesNoDialog(const wxString& message, const wxString& caption) {
    wxMessageDialog dialog(this, message, caption, wxYES_NO | wxCENTRE);
    return dialog.ShowModal() == wxID_YES;
}

// The detail's limits are ISO values and are converted into the displayed system before the
// validator gets them. Without a unit there is nothing to convert by, and the validator keeps its
// limits. The field is refilled last, under the new limits.
void ModulePanelBase::UpdateLimitsFromDetail(DvTextCtrl* ctrl, const DetailData* detail) const {
    if (ctrl == nullptr || detail == nullptr) return;
    const std::string unit = detail->GetUnit().utf8_string();
    auto* validator = dynamic_cast<DoubleValidator*>(ctrl->GetValidator());
    if (validator == nullptr || unit.empty()) return;
    const std::string system = GetCurrentDisplayUnitSystem();
    validator->SetMinValue(UnitSystemManager::FromISO(unit, system, detail->GetMinValue()));
    validator->SetMaxValue(UnitSystemManager::FromISO(unit, system, detail->GetMaxValue()));
    ctrl->TransferDataToWindow();
}

// ---------------------------------------------------------------------------
// Lists and layout

void ModulePanelBase::LocalizeControls() const {
    const std::string unitSystem = GetCurrentDisplayUnitSystem();
    for (const auto& control : m_localizableControls)
        if (control) control->Localize(unitSystem);
}

void ModulePanelBase::TransferDetailsToDetailContainerWindows() const {
    for (DetailContainerWindow* window : m_detailContainerWindows) window->TransferDetailToWindow();
}

// One pixel per scroll step; with a rate of 0 wx would not scroll in that direction.
void ModulePanelBase::SetDefaultScrollRate() { SetScrollRate(1, 1); }

void ModulePanelBase::FitSizer() {
    if (wxSizer* sizer = GetSizer()) {
        sizer->Fit(this);
        sizer->SetSizeHints(this);
    }
}

// FitInside sets the scrollable area from the sizer, so the scrollbars match the new content. The
// parent is laid out even without a sizer here, as the panel may need other space.
void ModulePanelBase::FitAndLayout() {
    if (wxSizer* sizer = GetSizer()) {
        sizer->Fit(this);
        FitInside();
    }
    if (wxWindow* parent = GetParent()) parent->Layout();
}
