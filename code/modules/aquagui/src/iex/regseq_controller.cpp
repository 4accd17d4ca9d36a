/*
 * Stands between the sequence panel and the project, with m_record as the working copy of the
 * sequence. Each panel event runs a chain of small building blocks: change the record or fetch it
 * from the panel, save it to the project, load it again and show it, in some handlers with a
 * calculation. Saving has to come before loading, because loading replaces the whole record. The
 * blocks that use the panel or the project do nothing when it is missing, and exceptions end in
 * the guard around each handler.
 */
#include <aquagui/iex/regseq_controller.h>

#include "iex/handler_guard.h"
#include "iex/regseq_events.h"

#include <wx/log.h>

#include <algorithm>
#include <exception>
#include <set>

namespace {

// The step "Add" appends: a backwash with tap water, upwards, whose
// quantities the module's calculation fills in.
RegSeqStep DefaultStep() {
    RegSeqStep step;
    RegSeqStepValues& v = step.values;
    v.type = "REGSEQ_BW";
    v.medium = "REGSEQ_TAP_WATER";
    // The grid's edits leave codes from 1 to 10, so 0 stands for a step in which nothing has been
    // entered yet.
    v.lastInput = 0;
    // Besides letting RemoveSteps take the step out, this flag opens its type and medium cells for
    // input in the grid.
    v.removeable = true;
    v.direction = "UP";
    v.velocityInputAllowed = true;
    v.timeInputAllowed = true;
    v.active = true;
    return step;
}

} // namespace

// The record is loaded before it is shown; without a project the panel gets an empty default
// record.
DVRegSeqSubPanelController::DVRegSeqSubPanelController(DVRegSeqSubPanel* panel, iex::IEXProject* project)
    : m_panel(panel), m_project(project) {
    if (m_project != nullptr) m_record = m_project->GetRegSeqData();
    RegisterCallbacks();
    SetDataToView();
}

// A copy shares the panel and the project but does not register callbacks, so an event is not
// handled a second time through the copy.
DVRegSeqSubPanelController::DVRegSeqSubPanelController(const DVRegSeqSubPanelController& other)
    : m_panel(other.m_panel.get()), m_record(other.m_record), m_project(other.m_project) {}

// The old bindings must go while m_panel still names the old panel, or they could no longer be
// found. The new panel is not bound here; assigning a controller to itself leaves its bindings
// alone.
DVRegSeqSubPanelController& DVRegSeqSubPanelController::operator=(const DVRegSeqSubPanelController& other) {
    if (this != &other) {
        UnregisterCallbacks();
        m_panel = other.m_panel.get();
        m_record = other.m_record;
        m_project = other.m_project;
    }
    return *this;
}

DVRegSeqSubPanelController::~DVRegSeqSubPanelController() {
    // The panel may outlive its controller: its queued events must not reach
    // a controller that is gone.
    UnregisterCallbacks();
}

// Calling this twice would bind each handler twice and run it twice for one event. Every event
// bound here needs its counterpart in UnregisterCallbacks.
void DVRegSeqSubPanelController::RegisterCallbacks() {
    DVRegSeqSubPanel* panel = m_panel.get();
    if (panel == nullptr) return;
    panel->Bind(DVRegSeqChangedEvent, &DVRegSeqSubPanelController::OnUIUpdate, this);
    panel->Bind(DVRegSeqRemarksChangedEvent, &DVRegSeqSubPanelController::OnRemarksChanged, this);
    panel->Bind(DVRegSeqAddStepEvent, &DVRegSeqSubPanelController::OnStepAdd, this);
    panel->Bind(DVRegSeqRemoveStepEvent, &DVRegSeqSubPanelController::OnStepRemove, this);
    panel->Bind(DVRegSeqMoveUpEvent, &DVRegSeqSubPanelController::OnStepMoveUp, this);
    panel->Bind(DVRegSeqMoveDownEvent, &DVRegSeqSubPanelController::OnStepMoveDown, this);
    m_bound = true;
}

// Unbind finds a handler by the same event, method and object as in Bind. With the panel already
// gone there is nothing left to undo, and m_bound prevents a second round.
void DVRegSeqSubPanelController::UnregisterCallbacks() {
    DVRegSeqSubPanel* panel = m_panel.get();
    if (!m_bound || panel == nullptr) return;
    panel->Unbind(DVRegSeqChangedEvent, &DVRegSeqSubPanelController::OnUIUpdate, this);
    panel->Unbind(DVRegSeqRemarksChangedEvent, &DVRegSeqSubPanelController::OnRemarksChanged, this);
    panel->Unbind(DVRegSeqAddStepEvent, &DVRegSeqSubPanelController::OnStepAdd, this);
    panel->Unbind(DVRegSeqRemoveStepEvent, &DVRegSeqSubPanelController::OnStepRemove, this);
    panel->Unbind(DVRegSeqMoveUpEvent, &DVRegSeqSubPanelController::OnStepMoveUp, this);
    panel->Unbind(DVRegSeqMoveDownEvent, &DVRegSeqSubPanelController::OnStepMoveDown, this);
    m_bound = false;
}

// ---------------------------------------------------------------------------
// Building blocks

void DVRegSeqSubPanelController::GetDataFromView() {
    if (DVRegSeqSubPanel* panel = m_panel.get()) m_record = panel->GetData();
}

void DVRegSeqSubPanelController::SetDataToView() const {
    if (const DVRegSeqSubPanel* panel = m_panel.get()) panel->SetData(m_record);
}

void DVRegSeqSubPanelController::SaveDataToProject() const {
    if (m_project != nullptr) m_project->SaveRegSeqData(m_record);
}

// Overwrites the whole record, selected rows included, so changes that were not saved before are
// lost.
void DVRegSeqSubPanelController::LoadDataFromDetails() {
    if (m_project != nullptr) m_record = m_project->GetRegSeqData();
}

// Catches errors itself rather than leaving them to the handler's guard, which would skip the rest
// of the chain, such as showing the record.
void DVRegSeqSubPanelController::Calculate() const {
    if (m_project == nullptr) return;
    try {
        m_project->Calculate();
    } catch (const std::exception& e) {
        // The project keeps the saved steps; the handler goes on.
        wxLogError("%s", wxString::FromUTF8(e.what()));
    }
}

void DVRegSeqSubPanelController::AddStep() { m_record.steps.push_back(DefaultStep()); }

// The panel's row numbers are used as positions in m_record.steps, so both must hold the steps in
// the same order. Copying what stays avoids the shift that erasing one by one would cause: from A
// B C D with rows 1 and 3 removed, A C remains.
void DVRegSeqSubPanelController::RemoveSteps() {
    const DVRegSeqSubPanel* panel = m_panel.get();
    if (panel == nullptr) return;
    const std::vector<unsigned> rows = panel->GetSelectedAndRemoveableRows();
    const std::set<unsigned> removed(rows.begin(), rows.end());
    std::vector<RegSeqStep> kept;
    for (std::size_t i = 0; i < m_record.steps.size(); ++i)
        if (removed.count(static_cast<unsigned>(i)) == 0) kept.push_back(m_record.steps[i]);
    m_record.steps = std::move(kept);
}

// A selected step moves one place up only when that place is free: not the
// top and not a selected step that stays. So a selected block moves as a
// whole, and a block already at the top stays in its order.
void DVRegSeqSubPanelController::StepsMoveUp() {
    const DVRegSeqSubPanel* panel = m_panel.get();
    if (panel == nullptr) return;
    const std::vector<unsigned> selected = panel->GetSelectedRows();
    // The set gives ascending order, which the algorithm relies on. For A B C D with rows 1 and 2
    // selected, B changes places with A, then C with A, giving B C A D and the new selection 0 and
    // 1. With rows 0 and 1 selected, A stays at the top and B stays behind it.
    const std::set<unsigned> rows(selected.begin(), selected.end());
    std::set<unsigned> stayed;
    for (unsigned i : rows) {
        // The rows ascend, so every later one would be out of range as well.
        if (i >= m_record.steps.size()) break;
        if (i == 0 || stayed.count(i - 1) != 0) {
            stayed.insert(i);
            SelectGridRow(i);
            continue;
        }
        std::swap(m_record.steps[i - 1], m_record.steps[i]);
        SelectGridRow(i - 1);
    }
}

// The mirror image of StepsMoveUp: a block at the bottom stays in its order.
void DVRegSeqSubPanelController::StepsMoveDown() {
    // Clears only the record's list of rows; the rows to move are asked from the panel below.
    ClearSelectedGridRows();
    const DVRegSeqSubPanel* panel = m_panel.get();
    if (panel == nullptr) return;
    const std::vector<unsigned> selected = panel->GetSelectedRows();
    const std::set<unsigned> rows(selected.begin(), selected.end());
    std::set<unsigned> stayed;
    // Goes from the bottom up, so that a lower selected step makes room first. For A B C D with
    // rows 1 and 2 selected, C changes places with D, then B with D, giving A D B C and the new
    // selection 3 and 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const unsigned i = *it;
        // The rows descend here, so smaller ones that follow may still be valid; the loop must not
        // end.
        if (i >= m_record.steps.size()) continue;
        if (i + 1 >= m_record.steps.size() || stayed.count(i + 1) != 0) {
            stayed.insert(i);
            SelectGridRow(i);
            continue;
        }
        std::swap(m_record.steps[i], m_record.steps[i + 1]);
        SelectGridRow(i + 1);
    }
}

void DVRegSeqSubPanelController::ClearSelectedGridRows() { m_record.selectedRows.clear(); }

void DVRegSeqSubPanelController::SelectGridRow(const unsigned& row) { m_record.selectedRows.push_back(row); }

// ---------------------------------------------------------------------------
// Handlers

void DVRegSeqSubPanelController::OnUIUpdate(wxCommandEvent& event) {
    // The project calculates on its own saved steps, not on m_record. So the panel's data is saved
    // before the calculation and loaded after it, which brings the results into the view.
    iex_detail::Guarded("DVRegSeqSubPanelController::OnUIUpdate", [this] {
        GetDataFromView();
        SaveDataToProject();
        Calculate();
        LoadDataFromDetails();
        SetDataToView();
    });
    // Others may follow the sequence too.
    event.Skip();
}

// The chain of OnUIUpdate without the calculation. The event is not skipped, so it goes no further
// than this handler.
void DVRegSeqSubPanelController::OnRemarksChanged(wxCommandEvent&) {
    iex_detail::Guarded("DVRegSeqSubPanelController::OnRemarksChanged", [this] {
        GetDataFromView();
        SaveDataToProject();
        LoadDataFromDetails();
        SetDataToView();
    });
}

// Works on m_record without asking the panel first, so earlier edits must already have reached the
// record through their own events.
void DVRegSeqSubPanelController::OnStepAdd(wxCommandEvent&) {
    iex_detail::Guarded("DVRegSeqSubPanelController::OnStepAdd", [this] {
        AddStep();
        SaveDataToProject();
        LoadDataFromDetails();
        Calculate();
        SetDataToView();
    });
}

void DVRegSeqSubPanelController::OnStepRemove(wxCommandEvent&) {
    iex_detail::Guarded("DVRegSeqSubPanelController::OnStepRemove", [this] {
        // The selection has to be read before SetDataToView refills the panel at the end.
        RemoveSteps();
        SaveDataToProject();
        LoadDataFromDetails();
        Calculate();
        SetDataToView();
    });
}

// Moving changes only the order of the steps, and this chain runs without a calculation.
void DVRegSeqSubPanelController::OnStepMoveUp(wxCommandEvent&) {
    iex_detail::Guarded("DVRegSeqSubPanelController::OnStepMoveUp", [this] {
        ClearSelectedGridRows();
        StepsMoveUp();
        SaveDataToProject();
        LoadDataFromDetails();
        SetDataToView();
    });
}

void DVRegSeqSubPanelController::OnStepMoveDown(wxCommandEvent&) {
    iex_detail::Guarded("DVRegSeqSubPanelController::OnStepMoveDown", [this] {
        ClearSelectedGridRows();
        StepsMoveDown();
        SaveDataToProject();
        LoadDataFromDetails();
        SetDataToView();
    });
}
