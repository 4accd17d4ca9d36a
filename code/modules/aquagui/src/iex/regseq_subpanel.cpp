#include <aquagui/iex/regseq_subpanel.h>

#include "iex/handler_guard.h"
#include "iex/regseq_events.h"
#include "iex/regseq_grid.h"

#include "controls/dv_translate.h"

#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_text_controls.h>

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <exception>

wxDEFINE_EVENT(DVRegSeqChangedEvent, wxCommandEvent);
wxDEFINE_EVENT(DVRegSeqRemarksChangedEvent, wxCommandEvent);
wxDEFINE_EVENT(DVRegSeqAddStepEvent, wxCommandEvent);
wxDEFINE_EVENT(DVRegSeqRemoveStepEvent, wxCommandEvent);
wxDEFINE_EVENT(DVRegSeqMoveUpEvent, wxCommandEvent);
wxDEFINE_EVENT(DVRegSeqMoveDownEvent, wxCommandEvent);

namespace {

// The status bar of the first frame above the window that has one.
wxStatusBar* FrameStatusBar(wxWindow* window) {
    for (wxWindow* w = window; w != nullptr; w = w->GetParent())
        if (auto* frame = dynamic_cast<wxFrame*>(w); frame != nullptr && frame->GetStatusBar() != nullptr)
            return frame->GetStatusBar();
    return nullptr;
}

} // namespace

DVRegSeqSubPanel::DVRegSeqSubPanel(iex::IEXProject* project, wxWindow* parent, int statusValue, int id,
                                   const wxPoint& pos, const wxSize& size, long style)
    : ModulePanelBase(project, parent, id, pos, size, style, wxString()),
      m_project(project),
      m_statusValue(statusValue) {
    Create();
}

DVRegSeqSubPanel::~DVRegSeqSubPanel() = default;

// ---------------------------------------------------------------------------
// Exchange with the controller

RegSeqUIData DVRegSeqSubPanel::GetData() const {
    RegSeqUIData data;
    if (m_grid != nullptr) {
        data.stepTypes = m_grid->GetChoicesType();
        data.mediums = m_grid->GetChoicesMedium();
        data.directions = m_grid->GetChoicesDirection();
        data.steps = m_grid->GetSequenceRows();
    }
    data.remarks = GetRemarks();
    return data;
}

void DVRegSeqSubPanel::SetData(const RegSeqUIData& data) const {
    if (m_grid != nullptr) {
        m_grid->SetChoicesType(data.stepTypes);
        m_grid->SetChoicesMedium(data.mediums);
        m_grid->SetChoicesDirection(data.directions);
    }
    SetRemarks(data.remarks);
    if (m_grid != nullptr) {
        m_grid->SetSequenceRows(data.steps);
        SelectRows(data.selectedRows);
    }
}

std::vector<unsigned> DVRegSeqSubPanel::GetSelectedRows() const {
    std::vector<unsigned> rows;
    if (m_grid == nullptr) return rows;
    for (int row : m_grid->GetSelectedRows())
        if (row >= 0) rows.push_back(static_cast<unsigned>(row));
    return rows;
}

std::vector<unsigned> DVRegSeqSubPanel::GetSelectedAndRemoveableRows() const {
    return m_grid != nullptr ? m_grid->GetSelectedAndRemoveableRows() : std::vector<unsigned>();
}

void DVRegSeqSubPanel::EnableButtons(bool enable) const {
    for (DvButton* button : m_buttons) button->Enable(enable);
}

void DVRegSeqSubPanel::SetStatusBar(wxStatusBar*) {}

bool DVRegSeqSubPanel::Validate() { return true; }

void DVRegSeqSubPanel::SetRemarks(const wxString& remarks) const {
    if (m_remarks == nullptr) return;
    m_remarks->ChangeValue(remarks);
    // Setting the text takes the hint away, and a multi-line field here
    // only shows it when it is given again: empty remarks show "Remarks".
    if (remarks.empty()) m_remarks->Localize(std::string());
    m_acceptedRemarks = remarks;
    m_committedRemarks = GetRemarks();
    UpdateCharLimitCounter();
}

wxString DVRegSeqSubPanel::GetRemarks() const { return m_remarks != nullptr ? m_remarks->GetValue() : wxString(); }

void DVRegSeqSubPanel::SelectRows(const std::vector<unsigned>& rows) const {
    if (m_grid == nullptr) return;
    m_grid->ClearSelection();
    for (unsigned row : rows)
        if (row < static_cast<unsigned>(m_grid->GetNumberRows())) m_grid->SelectRow(static_cast<int>(row), true);
}

void DVRegSeqSubPanel::UpdateCharLimitCounter() const {
    if (m_remarks == nullptr || m_counter == nullptr) return;
    m_counter->wxStaticText::SetLabelText(
        wxString::Format(wxS("%zu/%d"), static_cast<size_t>(m_remarks->GetValue().length()), kRemarksLimit));
    // The count may need more room than the last one.
    m_counter->GetParent()->Layout();
}

// ---------------------------------------------------------------------------
// Hooks

long DVRegSeqSubPanel::GetPanelProjectStatus() const { return m_statusValue; }
// No control is bound to a detail: the controller shows the sequence.
void DVRegSeqSubPanel::DoTransferDetailsToWindows() {}
void DVRegSeqSubPanel::DoResetProjectStatus() {}
void DVRegSeqSubPanel::DoResetMessages() {}
void DVRegSeqSubPanel::DoSetTransferDetails() {}
void DVRegSeqSubPanel::DoSetValidators() {}
// Showing the panel does not calculate: the project is shown as it is, and
// every action recalculates (DoUpdateValues).
void DVRegSeqSubPanel::DoPrepare() {}
// The grid, the buttons and the remarks follow unit system and language
// through the base's localisable controls.
void DVRegSeqSubPanel::DoUpdateUnits() {}
void DVRegSeqSubPanel::DoLocalize() {}
void DVRegSeqSubPanel::DoConnectDvTextCtrlsToStatusbar() {}
void DVRegSeqSubPanel::DoSendVisualizeMessageEvent() {}

void DVRegSeqSubPanel::DoUpdateValues() {
    if (m_project == nullptr) return;
    try {
        m_project->Calculate();
    } catch (const std::exception& e) {
        // The panel goes on; the project keeps what it has.
        wxLogError("%s", wxString::FromUTF8(e.what()));
    }
}

void DVRegSeqSubPanel::DoCreateControls() {
    SetSizer(new wxBoxSizer(wxVERTICAL));
    CreateSequenceGrid();
    CreateButtonRow();
    CreateRemarksCharCounter();
    CreateCommentCtrl();
}

void DVRegSeqSubPanel::CreateSequenceGrid() {
    m_grid = new DVRegSeqGrid({}, {}, {}, m_project->GetUnitSystemDisplay(), this, kGridId, wxDefaultPosition,
                              wxDefaultSize, wxWANTS_CHARS | wxSTATIC_BORDER);
    // The grid scrolls within the width and height the panel gives it,
    // instead of widening the panel to every column.
    m_grid->SetMinSize(FromDIP(wxSize(320, 120)));
    AddLocalizableControl(m_grid);
    GetSizer()->Add(m_grid, wxSizerFlags(2).Expand().Border(wxALL, 3));
}

void DVRegSeqSubPanel::CreateButtonRow() {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    GetSizer()->Add(row, wxSizerFlags(0).Expand());
    m_buttons.push_back(CreateButton(this, row, kAddId, wxS("Add")));
    m_buttons.push_back(CreateButton(this, row, kRemoveId, wxS("Remove")));
    m_buttons.push_back(CreateButton(this, row, kMoveUpId, wxS("Move up")));
    m_buttons.push_back(CreateButton(this, row, kMoveDownId, wxS("Move down")));
}

DvButton* DVRegSeqSubPanel::CreateButton(wxWindow* parent, wxSizer* sizer, int id, const wxString& label) {
    auto* button = new DvButton(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, wxString());
    sizer->Add(button, wxSizerFlags(0));
    AddLocalizableControl(button);
    return button;
}

void DVRegSeqSubPanel::CreateRemarksCharCounter() {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer(1);
    m_counter = new DvStaticText(this, wxID_ANY, wxString());
    row->Add(m_counter, wxSizerFlags(0).Expand().Border(wxALL, 3));
    GetSizer()->Add(row, wxSizerFlags(0).Expand().Border(wxALL, 3));
}

void DVRegSeqSubPanel::CreateCommentCtrl() {
    m_remarks = new DvTextCtrl(this, kRemarksId, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    // The toolkit limits only single-line fields (and asserts on a
    // multi-line one): the limit is kept by OnRemarksTextChanged.
    m_remarks->SetHint(wxS("Remarks"));
    AddLocalizableControl(m_remarks);
    GetSizer()->Add(m_remarks, wxSizerFlags(1).Expand().Border(wxALL, 3));
}

void DVRegSeqSubPanel::DoBindEvents() {
    Bind(wxEVT_GRID_CELL_CHANGED, &DVRegSeqSubPanel::OnGridCellChanged, this, kGridId);
    Bind(wxEVT_BUTTON, &DVRegSeqSubPanel::OnButtonAddClicked, this, kAddId);
    Bind(wxEVT_BUTTON, &DVRegSeqSubPanel::OnButtonRemoveClicked, this, kRemoveId);
    Bind(wxEVT_BUTTON, &DVRegSeqSubPanel::OnButtonMoveUpClicked, this, kMoveUpId);
    Bind(wxEVT_BUTTON, &DVRegSeqSubPanel::OnButtonMoveDownClicked, this, kMoveDownId);
    Bind(wxEVT_TEXT_ENTER, &DVRegSeqSubPanel::OnRemarksTextEnter, this, kRemarksId);
    Bind(wxEVT_TEXT, &DVRegSeqSubPanel::OnRemarksTextChanged, this, kRemarksId);
    m_remarks->Bind(wxEVT_KILL_FOCUS, &DVRegSeqSubPanel::OnRemarksKillFocus, this);
}

// ---------------------------------------------------------------------------
// Events

void DVRegSeqSubPanel::Post(wxEventType type) {
    wxCommandEvent event(type, 0);
    event.SetInt(0);
    GetEventHandler()->AddPendingEvent(event);
}

void DVRegSeqSubPanel::PostDVRegSeqChangedEvent() { Post(DVRegSeqChangedEvent); }
void DVRegSeqSubPanel::PostRemarksChangedEvent() { Post(DVRegSeqRemarksChangedEvent); }
void DVRegSeqSubPanel::PostAddStepEvent() { Post(DVRegSeqAddStepEvent); }
void DVRegSeqSubPanel::PostRemoveStepEvent() { Post(DVRegSeqRemoveStepEvent); }
void DVRegSeqSubPanel::PostMoveUpEvent() { Post(DVRegSeqMoveUpEvent); }
void DVRegSeqSubPanel::PostMoveDownEvent() { Post(DVRegSeqMoveDownEvent); }

void DVRegSeqSubPanel::ButtonAction(void (DVRegSeqSubPanel::*post)()) {
    // A failed synchronisation was logged; the action still goes to the
    // controller, which stores the sequence.
    SynchronizeProject();
    (this->*post)();
    SendChangeEvent();
    PostDVRegSeqChangedEvent();
}

void DVRegSeqSubPanel::OnButtonAddClicked(wxCommandEvent&) { ButtonAction(&DVRegSeqSubPanel::PostAddStepEvent); }
void DVRegSeqSubPanel::OnButtonRemoveClicked(wxCommandEvent&) { ButtonAction(&DVRegSeqSubPanel::PostRemoveStepEvent); }
void DVRegSeqSubPanel::OnButtonMoveUpClicked(wxCommandEvent&) { ButtonAction(&DVRegSeqSubPanel::PostMoveUpEvent); }
void DVRegSeqSubPanel::OnButtonMoveDownClicked(wxCommandEvent&) { ButtonAction(&DVRegSeqSubPanel::PostMoveDownEvent); }

void DVRegSeqSubPanel::OnGridCellChanged(wxGridEvent& event) {
    PostDVRegSeqChangedEvent();
    SendChangeEvent();
    event.Skip();
}

void DVRegSeqSubPanel::CommitRemarks() {
    // Leaving the field, or Enter, without a change is no edit: it neither
    // recalculates nor marks the project changed.
    const wxString remarks = GetRemarks();
    if (remarks == m_committedRemarks) return;
    m_committedRemarks = remarks;
    SynchronizeProject();
    PostRemarksChangedEvent();
    SendChangeEvent();
}

void DVRegSeqSubPanel::OnRemarksTextEnter(wxCommandEvent& event) {
    CommitRemarks();
    event.Skip();
}

void DVRegSeqSubPanel::OnRemarksKillFocus(wxFocusEvent& event) {
    // A field that loses the focus because it, the panel or the frame is
    // being destroyed has nobody left to tell.
    if (!m_remarks->IsBeingDeleted() && !IsBeingDeleted()) CommitRemarks();
    event.Skip();
}

void DVRegSeqSubPanel::OnRemarksTextChanged(wxCommandEvent& event) {
    iex_detail::Guarded("DVRegSeqSubPanel::OnRemarksTextChanged", [this] { LimitRemarks(); });
    event.Skip();
}

void DVRegSeqSubPanel::LimitRemarks() {
    const wxString text = m_remarks->GetValue();
    if (text.length() > static_cast<size_t>(kRemarksLimit) && text.length() > m_acceptedRemarks.length()) {
        // Typed or pasted past the limit: the edit is undone where it was
        // made, once the toolkit has finished the edit (the text may not
        // change while the toolkit reports it).
        const long at = m_remarks->GetInsertionPoint();
        const long grown = static_cast<long>(text.length() - m_acceptedRemarks.length());
        CallAfter([this, at, grown] { RefuseRemarksEdit(at > grown ? at - grown : 0); });
    } else {
        m_acceptedRemarks = text;
    }
    UpdateCharLimitCounter();
}

void DVRegSeqSubPanel::RefuseRemarksEdit(long insertionPoint) {
    if (m_remarks == nullptr || IsBeingDeleted()) return;
    m_remarks->ChangeValue(m_acceptedRemarks);
    m_remarks->SetInsertionPoint(insertionPoint);
    UpdateCharLimitCounter();
    if (wxStatusBar* bar = FrameStatusBar(this); bar != nullptr && bar->GetFieldsCount() > 0)
        bar->wxStatusBarBase::SetStatusText(
            wxString::Format(aquagui_detail::Translate(wxS("The remarks hold at most %d characters.")), kRemarksLimit),
            0);
}
