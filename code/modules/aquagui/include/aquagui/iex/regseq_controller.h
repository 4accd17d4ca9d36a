#pragma once
// Connects a regeneration-sequence sub-panel with its ion-exchange project.
// It holds a working copy of the sequence, handles the six events the panel
// posts, adds, removes and moves steps, stores the whole sequence in the
// project, lets the module recalculate, reads the sequence back and shows
// it: the project, not the panel, is the source of every value shown after
// an action.
//
//   auto* panel = new DVRegSeqSubPanel(&project, parent, status);
//   DVRegSeqSubPanelController controller(panel, &project); // binds, shows
//
// The panel and the project are not owned. The controller is bound to the
// panel from its construction until it or the panel goes (a controller that
// goes first unbinds itself); copies bind nothing and receive no events.
// GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/iex/regseq_subpanel.h>

#include <aquaproject/iex_project.h>

#include <wx/weakref.h>

class AQUAGUI_EXPORT DVRegSeqSubPanelController {
public:
    /// Loads the project's sequence (when there is a project), binds the
    /// panel's six events and shows the sequence (when there is a panel).
    DVRegSeqSubPanelController(DVRegSeqSubPanel* panel, iex::IEXProject* project);
    /// Panel, project and record; nothing is bound.
    DVRegSeqSubPanelController(const DVRegSeqSubPanelController& other);
    DVRegSeqSubPanelController& operator=(const DVRegSeqSubPanelController& other);
    virtual ~DVRegSeqSubPanelController();

    /// The working copy as the last action left it.
    const RegSeqUIData& GetRecord() const { return m_record; }

private:
    void RegisterCallbacks();
    void UnregisterCallbacks();
    void GetDataFromView();
    void SetDataToView() const;
    void SaveDataToProject() const;
    void LoadDataFromDetails();
    void Calculate() const;
    void AddStep();
    void RemoveSteps();
    void StepsMoveUp();
    void StepsMoveDown();
    void ClearSelectedGridRows();
    void SelectGridRow(const unsigned& row);

    void OnUIUpdate(wxCommandEvent& event);
    void OnRemarksChanged(wxCommandEvent& event);
    void OnStepAdd(wxCommandEvent& event);
    void OnStepRemove(wxCommandEvent& event);
    void OnStepMoveUp(wxCommandEvent& event);
    void OnStepMoveDown(wxCommandEvent& event);

    wxWeakRef<DVRegSeqSubPanel> m_panel;
    RegSeqUIData m_record;
    iex::IEXProject* m_project;
    bool m_bound = false;
};
