#pragma once
// The modal goal-seek dialog of a project: a grid of rows, each a varied
// detail ("Found value") and a target detail ("Enter value"). Entering a
// target value (a number above 0) runs the project's what-if solver, which
// varies the left detail and recalculates the design until the right one
// reaches the value; the row turns white on success, red with a status text
// on failure. Every search can be undone and redone. An entry that no search
// could follow (a row whose project lacks either detail, or a dialog
// without a project) is refused like a text that is no number.
//
// The search changes the project at once. "Apply" ends the dialog with
// wxID_OK and keeps the changes; "Discard" takes every change back,
// recalculates and ends it with wxID_OK as well (the design was calculated
// anew either way); closing the window takes them back too, after asking
// when there is something to take back, and ends it with wxID_CANCEL. Values are shown and entered in the
// project's display unit system (units in the pass-through list as stored).
// The help button opens the topic "project_what_if.htm". GUI thread only;
// the project and the help provider must outlive the dialog.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>
#include <aquagui/views/what_if_loader.h>

#include <aquaproject/display_conversion.h>

#include <wx/dialog.h>
#include <wx/string.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class DVHelpFileProvider;
class DvBitmapButton;
class DvButton;
class DvStaticText;
class Project;
class WWhatIfGrid;
class WifTable;
class wxCloseEvent;
class wxGrid;
class wxGridEvent;
class wxIdleEvent;

class AQUAGUI_EXPORT WhatIfDialog : public wxDialog {
public:
    /// The rows are copied; the pass-through units too.
    WhatIfDialog(const WifRows& pairs, Project* project, wxWindow* parent, wxWindowID id, const wxString& title,
                 const DVHelpFileProvider& helpProvider, PassThroughUnits passThroughUnits = std::nullopt,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);
    ~WhatIfDialog() override;

    /// What a search may take: trial calculations and the largest remaining
    /// difference of the target that counts as reached (in its ISO unit).
    static constexpr int kMaximumIterations = 1000;
    static constexpr double kTolerance = 1e-5;

    // The controls, for a host's or a test's look at the dialog.
    wxGrid* GetGrid() const;
    wxWindow* GetUndoButton() const;
    wxWindow* GetRedoButton() const;
    wxWindow* GetHelpButton() const;
    wxWindow* GetApplyButton() const;
    wxWindow* GetDiscardButton() const;
    /// The status text (empty, or why the last search failed).
    wxString GetStatus() const;

private:
    void CreateControls(const WifRows& pairs, PassThroughUnits passThroughUnits);
    void BindEvents();
    /// Runs the solver; returns the remaining difference of the target.
    double Calculate(DetailData* varied, DetailData* target, bool& ok);
    /// Colours the row and sets the status; true for a reached target.
    bool CalculationErrorHandling(int row, bool ok, double difference);
    void CalculateDesignAndDisplay();
    std::string GetCurrentDisplayUnitSystem() const;
    void Localize();
    void SetDetailsChanged(DetailData* varied, DetailData* target, bool changed) const;
    void SetStatus(const wxString& untranslated);
    void UpdateUndoRedoButtons();
    void UndoAll();
    /// Ends an entry still open in the grid, keeping it (a search for it) or
    /// dropping it. A click on a button takes the focus from the cell's
    /// field, but the grid ends the entry only after the button's handler
    /// ran: without this the search would follow the button's action.
    void EndOpenEntry(bool keep);
    /// Logs "Exception in  WhatIfDialog::<method>: <text>".
    void LogException(const char* method, const std::exception& e) const;

    /// Refuses an entry that no search could follow.
    void OnChanging(wxGridEvent& event);
    void OnEdited(wxGridEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnDiscard(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnLocalize(wxCommandEvent& event);

    WifTable* m_table = nullptr;
    WWhatIfGrid* m_grid = nullptr;
    DvBitmapButton* m_redoButton = nullptr;
    DvBitmapButton* m_undoButton = nullptr;
    DvButton* m_applyButton = nullptr;
    DvButton* m_discardButton = nullptr;
    DvStaticText* m_statusText = nullptr;
    std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>> m_localizableControls;
    Project* m_project;
    DvBitmapButton* m_helpButton = nullptr;
    const DVHelpFileProvider& m_helpProvider;
    /// Set while EndOpenEntry drops an entry: OnChanging refuses it.
    bool m_droppingEntry = false;
};
