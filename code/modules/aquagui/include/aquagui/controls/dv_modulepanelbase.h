#pragma once
// The base class of every input panel of a calculation module. A panel shows
// and edits the details of one Project (not owned; the project outlives the
// panel). The base keeps the bindings of controls to details, the controls
// that follow a language or unit-system change and the controls that show a
// detail, and runs a fixed life cycle: its non-virtual template methods call
// the Do... hooks a module writes, in a fixed order.
//
// Life cycle:
//  - the subclass constructor builds its members and calls Create() last;
//  - Create(): DoCreateControls, fit, scroll rate 1x1, centre, a first
//    transfer of the details into the controls, DoSetTransferDetails,
//    DoSetValidators, DoConnectDvTextCtrlsToStatusbar, the base's event
//    bindings, DoBindEvents, then Prepare (transfer, DoPrepare,
//    localisation, DoUpdateValidators, DoUpdateUnits, layout, transfer);
//  - every committed field runs a synchronisation (SynchronizeProject): the
//    controls into the details (display unit system into ISO units),
//    DoResetMessages, DoUpdateValidators, DoUpdateValues (by default the
//    design calculation), DoUpdateValidators, the project status set to the
//    panel's, DoResetProjectStatus, DoSendVisualizeMessageEvent, and the
//    details back into the controls. When it succeeds the project is marked
//    changed and dvCHANGE_EVENT (id -1) is posted to the parent. When it
//    fails (a std::exception from any step) the failure is logged at error
//    level ("ModulePanelBase::SynchronizeProject: " + the error), the rest is
//    skipped, and the project is neither marked changed nor is a change
//    event posted;
//  - dvCHANGEUNITSYSTEM_EVENT and dvLOCALIZE_EVENT from the host re-unitise
//    and re-translate (the unit system is read from the project).
//
// Showing a panel never edits the project: Create and the transfers into
// the controls write no detail value and leave the project's status and
// changed flag alone (UpdateProjectStatus raises the status on request).
// They do copy the validators' range flags (whether a value lies within its
// limits) into the details.
//
// Everything runs between Freeze and Thaw of the panel, on the GUI thread;
// events to the host are queued.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>
#include <aquagui/controls/dv_transfer_detail.h>

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

class DetailData;
class DvTextCtrl;
class Project;
class wxControl;
class wxTextCtrl;

class AQUAGUI_EXPORT ModulePanelBase : public wxScrolled<wxPanel> {
public:
    /// Stores the project; calls no hook.
    ModulePanelBase(Project* project, wxWindow* parent, int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL,
                    const wxString& name = wxPanelNameStr);
    ~ModulePanelBase() override;
    ModulePanelBase(const ModulePanelBase&) = delete;
    ModulePanelBase& operator=(const ModulePanelBase&) = delete;

    /// Where validators and controls put their hints (not owned).
    virtual void SetStatusBar(wxStatusBar* statusBar);
    virtual void ShowWhatIf();

    /// DoUpdateValues().
    void UpdateValues();
    /// DoTransferDetailsToWindows().
    void TransferDetailsToWindow();
    /// Re-unitises the controls to the project's display unit system; with
    /// `transfer` the details are shown again. Errors pass to the caller.
    void UpdateUnits(bool transfer);
    /// Re-translates every control; the controls take the project's display
    /// unit system, not `unitSystem`.
    void Localize(const std::string& unitSystem);
    /// Raises the project's status to the panel's when it is lower, then
    /// DoResetProjectStatus; nothing otherwise.
    void UpdateProjectStatus();
    bool HasWhatIf();
    /// TransferDataFromWindow, then DoValidate() and only then the
    /// children's validators.
    bool Validate() override;

    /// Hands the status bar (known or found) to the control's validator,
    /// binds its Enter to the field update and gives it the input colour.
    void SetupInputControl(wxTextCtrl* ctrl);
    /// The status bar, looked for among the frames above when none is known.
    wxStatusBar* GetStatusBar();
    wxStatusBar* GetStatusBarUnchecked() const { return m_statusBar.get(); }
    Project* GetProject() const { return m_project; }

protected:
    // ---- Hooks with a default ----------------------------------------------
    /// The details into the controls: bindings, validators, range flags,
    /// detail-container controls in registration order, then the message
    /// event.
    virtual void DoTransferDetailsToWindows();
    /// The status number this panel stands for; the base's answer is 0.
    virtual long GetPanelProjectStatus() const = 0;

    // ---- Template methods -------------------------------------------------
    /// The whole first build.
    void Create();
    /// Destroys the controls, empties every list and runs Create again.
    void RecreatePanel();
    /// Controls into details, recalculation, status, messages, details back
    /// into the controls. False when a step failed (logged, see above).
    bool SynchronizeProject();
    /// Runs the project's design calculation; a std::exception is logged
    /// (translated "An exception occured", ": ", the error) and not passed on.
    void CalculateDesign() const;
    /// Every binding from its control into its detail in the display unit
    /// system at rate 1; true when a detail changed. Does not run the
    /// toolkit's own transfer.
    bool TransferDetailsFromWindow();

    // ---- Registration -----------------------------------------------------
    /// Stores a copy of the binding.
    void AddTransfer(const TransferDetail& transfer);
    void ClearTransferDetails();
    /// Null is ignored.
    void AddToDetailContainerWindows(DetailContainerWindow* window);
    /// Any control with a Localize(unitSystem) operation; null is ignored.
    template <class T>
    void AddLocalizableControl(T* ctrl) {
        if (ctrl != nullptr) m_localizableControls.push_back(std::make_shared<LocalizeableCtrl::ContCtrl<T*>>(ctrl));
    }
    void ClearLocalizableControls();
    /// Binds `eventType` on the panel for the combination's id to the field
    /// update.
    void BindControlToOnFieldUpdate(DataBaseCombination* combination, wxEventType eventType);
    /// Binds `eventType` on the window itself (any id) to the field update.
    void BindControlToOnFieldUpdate(wxControl* window, wxEventType eventType);
    void BindControlToOnFieldUpdate(wxPanel* window, wxEventType eventType);
    void BindControlToOnFieldUpdate(wxWindow* window, wxEventType eventType);
    /// Binds `eventType` on the panel for the id range to the field update.
    void BindControlToOnFieldUpdate(wxEventType eventType, int firstId, int lastId);
    void ConnectControlToStatusBar(DataBaseCombination* combination);
    void ConnectControlToStatusBar(wxTextCtrl* ctrl);

    // ---- Queries and small services ----------------------------------------
    long GetProjectStatus() const;
    wxString GetUnitSystemDisplay() const;
    /// The display unit system as UTF-8; "iso" without a project.
    std::string GetCurrentDisplayUnitSystem() const;
    wxBitmap GetBitmapResource(const wxString& name) const;
    /// Size of `text` in the font of a text control of this panel.
    void GetTextFieldSize(const wxString& text, int& width, int& height);
    /// A modal Yes/No box; true for Yes.
    bool ShowYesNoDialog(const wxString& message, const wxString& caption);
    /// The DoubleValidator's limits from the detail, converted from its ISO
    /// unit into the display unit system, then the control shows its value
    /// again. Nothing for a null argument, a detail without a unit or
    /// another kind of validator. A detail with a unit that lacks a limit
    /// throws std::bad_variant_access (a synchronisation then fails).
    void UpdateLimitsFromDetail(DvTextCtrl* ctrl, const DetailData* detail) const;
    /// Marks the project changed and posts dvCHANGE_EVENT (id -1) to the parent.
    void SendChangeEvent() const;
    /// Posts dvVISUALIZE_MESSAGE (id 0, module type, display unit system,
    /// the messages) to the parent; nothing without a parent.
    void SendVisualizeMessageEvent(const std::vector<std::string>& messages) const;

private:
    // ---- Hooks --------------------------------------------------------------
    virtual void DoUpdateProjectStatus();
    virtual void DoResetProjectStatus() = 0;
    virtual void DoResetMessages() = 0;
    virtual void DoCreateControls() = 0;
    virtual void DoSetTransferDetails() = 0;
    virtual void DoSetValidators() = 0;
    virtual void DoBindEvents() = 0;
    virtual void DoPrepare() = 0;
    virtual void DoUpdateUnits() = 0;
    virtual void DoLocalize() = 0;
    /// CalculateDesign() by default.
    virtual void DoUpdateValues();
    virtual void DoConnectDvTextCtrlsToStatusbar() = 0;
    virtual void DoSendVisualizeMessageEvent() = 0;
    virtual bool DoValidate();
    virtual void DoUpdateValidators();
    virtual bool DoHasWhatIf();

    void Prepare();
    void CreateControls();
    void BindBaseEvents();
    void BindEvents();
    void UnbindFieldUpdates();
    void OnChangeUnitSystem(wxCommandEvent& event);
    void OnLocalize(wxCommandEvent& event);
    void OnFieldUpdate(wxCommandEvent& event);
    void LocalizeControls() const;
    void TransferDetailsToDetailContainerWindows() const;
    void ResetProjectStatus();
    bool IsProjectStatusLowerThanPanelStatus() const;
    void SendVisualizeMessageEvent();
    void ResetMessages();
    void SetTransferDetails();
    void SetValidators();
    void ConnectDvTextCtrlsToStatusbar();
    void SetDefaultScrollRate();
    void FitSizer();
    /// Fits the panel and its virtual size to the sizer and lays out the parent.
    void FitAndLayout();
    void FindStatusbar();
    void ChangeUnitSystem(bool transfer);
    void LocalizePanel();

    Project* m_project;
    wxWeakRef<wxStatusBar> m_statusBar;
    TransferContainer m_transfers;
    std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>> m_localizableControls;
    std::vector<DetailContainerWindow*> m_detailContainerWindows;
    /// Field-update bindings made on the panel itself (type, first and last
    /// id), undone when the panel is built again.
    std::vector<std::tuple<wxEventType, int, int>> m_panelFieldBindings;
};
