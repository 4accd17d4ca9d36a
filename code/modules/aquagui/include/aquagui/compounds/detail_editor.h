#pragma once
// A modal table editor for a set of details: one row per detail (translated
// name and unit), one column "Value". Values show in the given unit system
// and are stored in ISO units; every accepted cell edit is written into the
// host's map at once. ShowModal returns 1 when Apply ends the dialog with
// values that differ from those it was opened with, 2 otherwise. Discard
// (after a question when something changed) and closing with Yes put the
// values back as they were when the dialog was opened. GUI thread only.
#include <aquagui/aquagui_export.h>

#include <wx/dialog.h>

#include <map>

class DetailData;
class DetailEditorGrid;
class wxBoxSizer;
class wxGridEvent;
class wxPanel;

class AQUAGUI_EXPORT DetailEditor : public wxDialog {
public:
    enum { ID_APPLY = 6001, ID_DISCARD = 6002 };
    enum Result { kApplied = 1, kUnchanged = 2 };

    /// `details` must outlive the dialog.
    DetailEditor(std::map<wxString, DetailData>& details, const wxString& unitSystem, wxWindow* parent, int id,
                 const wxString& title, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_DIALOG_STYLE);
    ~DetailEditor() override;

    DetailEditorGrid* GetGrid() const { return m_grid; }
    /// A stored value differs from the one the dialog was opened with.
    bool HasChanges() const;

private:
    void CreateControls();
    void CreateButtons();
    void BindEvents();
    bool AskDiscardChanges();
    void RestoreDetails();
    void Finish(int code);
    void OnApplyClick(wxCommandEvent& event);
    void OnDiscardClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnGridCellChanged(wxGridEvent& event);

    std::map<wxString, DetailData>* m_details;
    std::map<wxString, DetailData> m_original;
    wxBoxSizer* m_mainSizer = nullptr;
    wxPanel* m_panel = nullptr;
    DetailEditorGrid* m_grid = nullptr;
    wxString m_unitSystem;
};
