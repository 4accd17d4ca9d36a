#pragma once
// The module panel on which the engineer edits the regeneration sequence of
// an ion-exchange project: the step grid, the buttons "Add", "Remove",
// "Move up" and "Move down", a character counter and the remarks field.
//
// The panel changes no project data itself. Each user action becomes one
// of six data-less command events that the panel queues on itself (window
// id 0), handled after the current handler returns and in the order posted;
// a DVRegSeqSubPanelController (regseq_controller.h) binds them, changes the
// sequence, stores it in the project and pushes it back with SetData:
//  - a button: the panel synchronises with the project (which runs the
//    module's calculation), queues the button's own event, marks the project
//    changed and posts dvCHANGE_EVENT (id -1) to its parent, then queues
//    DVRegSeqChangedEvent;
//  - a grid edit (already in the grid's rows): DVRegSeqChangedEvent, then the
//    change mark and dvCHANGE_EVENT, without a synchronisation first;
//  - leaving the remarks field, or Enter in it: a synchronisation, the
//    remarks event, the change mark and dvCHANGE_EVENT; typing only updates
//    the counter.
//
// The remarks hold at most 1825 characters: an edit that would make them
// longer (typing or pasting) is refused and the status bar says so; remarks
// that come longer with SetData are shown whole, and can only be shortened.
//
// Creating and showing the panel leaves the project as it is: no calculation,
// no status, no change mark. Window ids: grid 6001, "Add" 6002, "Remove"
// 6003, "Move up" 6004, "Move down" 6005, remarks 6006. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_modulepanelbase.h>

#include <aquaproject/iex_project.h>

#include <wx/event.h>

#include <vector>

class DVRegSeqGrid;
class DvButton;
class DvStaticText;
class DvTextCtrl;
class wxFocusEvent;
class wxGridEvent;
class wxSizer;

/// After any button of the panel and after any grid edit.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, DVRegSeqChangedEvent, wxCommandEvent);

class AQUAGUI_EXPORT DVRegSeqSubPanel : public ModulePanelBase {
public:
    /// The window ids of the panel's controls.
    enum : int {
        kGridId = 6001,
        kAddId = 6002,
        kRemoveId = 6003,
        kMoveUpId = 6004,
        kMoveDownId = 6005,
        kRemarksId = 6006,
    };
    /// The most characters the remarks field takes.
    static constexpr int kRemarksLimit = 1825;

    /// Builds the whole panel (an empty grid until SetData). The project is
    /// required and outlives the panel; `statusValue` is the project status
    /// the panel stands for, set on every synchronisation.
    DVRegSeqSubPanel(iex::IEXProject* project, wxWindow* parent, int statusValue, int id = wxID_ANY,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL);
    ~DVRegSeqSubPanel() override;

    /// The grid's choices and rows (every edit included), the remarks and
    /// no selected rows.
    RegSeqUIData GetData() const;
    /// Shows the record: the grid's choices, the remarks (no text event) with
    /// the counter, the rows (a rebuild of the grid), then exactly the
    /// record's selected rows selected.
    void SetData(const RegSeqUIData& data) const;
    /// The fully selected grid rows, in the toolkit's order.
    std::vector<unsigned> GetSelectedRows() const;
    /// Of those, the rows whose step may be removed (up to the first index
    /// beyond the steps).
    std::vector<unsigned> GetSelectedAndRemoveableRows() const;
    /// Enables or disables the four buttons; grid and remarks stay editable.
    void EnableButtons(bool enable) const;
    /// Creates the remarks field (DoCreateControls calls it).
    void CreateCommentCtrl();

    /// The panel keeps no status bar.
    void SetStatusBar(wxStatusBar* statusBar) override;
    /// True at once: nothing is taken from the controls.
    bool Validate() override;

private:
    long GetPanelProjectStatus() const override;
    void DoTransferDetailsToWindows() override;
    void DoResetProjectStatus() override;
    void DoResetMessages() override;
    void DoCreateControls() override;
    void DoSetTransferDetails() override;
    void DoSetValidators() override;
    void DoBindEvents() override;
    void DoPrepare() override;
    void DoUpdateUnits() override;
    void DoLocalize() override;
    void DoUpdateValues() override;
    void DoConnectDvTextCtrlsToStatusbar() override;
    void DoSendVisualizeMessageEvent() override;

    void CreateSequenceGrid();
    void CreateButtonRow();
    void CreateRemarksCharCounter();
    DvButton* CreateButton(wxWindow* parent, wxSizer* sizer, int id, const wxString& label);

    void SetRemarks(const wxString& remarks) const;
    wxString GetRemarks() const;
    void SelectRows(const std::vector<unsigned>& rows) const;
    void UpdateCharLimitCounter() const;

    void PostDVRegSeqChangedEvent();
    void PostRemarksChangedEvent();
    void PostAddStepEvent();
    void PostRemoveStepEvent();
    void PostMoveUpEvent();
    void PostMoveDownEvent();
    void Post(wxEventType type);

    void OnButtonAddClicked(wxCommandEvent& event);
    void OnButtonRemoveClicked(wxCommandEvent& event);
    void OnButtonMoveUpClicked(wxCommandEvent& event);
    void OnButtonMoveDownClicked(wxCommandEvent& event);
    void OnGridCellChanged(wxGridEvent& event);
    void OnRemarksTextEnter(wxCommandEvent& event);
    void OnRemarksKillFocus(wxFocusEvent& event);
    void OnRemarksTextChanged(wxCommandEvent& event);
    void LimitRemarks();
    void RefuseRemarksEdit(long insertionPoint);
    void CommitRemarks();
    void ButtonAction(void (DVRegSeqSubPanel::*post)());

    iex::IEXProject* m_project;
    DVRegSeqGrid* m_grid = nullptr;
    DvTextCtrl* m_remarks = nullptr;
    std::vector<DvButton*> m_buttons;
    int m_statusValue;
    DvStaticText* m_counter = nullptr;
    /// The remarks as last accepted, restored when an edit goes past the limit.
    mutable wxString m_acceptedRemarks;
    /// The remarks as the project holds them (last shown or committed):
    /// leaving the field with these commits nothing.
    mutable wxString m_committedRemarks;
};
