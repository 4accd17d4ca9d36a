#pragma once
// The CO2 calculator: a small modal dialog in which the engineer finds the
// free carbon dioxide of a water from its pH, its temperature and its
// hydrogen carbonate. The dialog's panel edits those three values of one
// liquid of a project in place; every committed value normalises the liquid
// and runs the module's recalculation (Project::Calculate), which writes the
// CO2 concentration ("liquid/co2.mgl") because the dialog switches the
// liquid's CO2 calculation ("liquid/calculate.co2") on.
//
// OK keeps what was entered and leaves the CO2 calculation on; it marks the
// project changed and ends the dialog with wxID_OK. Cancel, the Escape key,
// closing the window, and OK when neither an input nor the CO2 switch differs
// from before, put the whole liquid back as it was when the dialog was made
// (the three values, the CO2 switch and every value the recalculations
// wrote), recalculate, and put the project's status, highest status and
// changed mark back, so that the project and the panel that opened the dialog
// are as before; the dialog then ends with wxID_CANCEL.
//
// The project is not owned and outlives the dialog; the liquid must exist.
// GUI thread only.
#include <aquagui/aquagui_export.h>

#include <wx/dialog.h>

#include <memory>

class DetailList;
class DvButton;
class Project;
class wxTextCtrl;

class AQUAGUI_EXPORT dvCO2CalculatorDialog : public wxDialog {
public:
    /// Keeps the liquid as it is, switches its CO2 calculation on and builds
    /// the panel (which recalculates the liquid once).
    dvCO2CalculatorDialog(Project* project, int liquid, wxWindow* parent, wxWindowID id, const wxString& title,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);
    ~dvCO2CalculatorDialog() override;
    dvCO2CalculatorDialog(const dvCO2CalculatorDialog&) = delete;
    dvCO2CalculatorDialog& operator=(const dvCO2CalculatorDialog&) = delete;

    // The fields of the panel.
    wxTextCtrl* PhInput() const;
    wxTextCtrl* TemperatureInput() const;
    wxTextCtrl* Hco3Input() const;
    wxTextCtrl* CO2Output() const;
    DvButton* OkButton() const { return m_okButton; }
    DvButton* CancelButton() const { return m_cancelButton; }

private:
    void CreateControls();
    void BindEvents();
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    /// True when an input or the CO2 switch differs from when the dialog
    /// was made.
    bool ChangesTheWater() const;
    /// The liquid as it was, the module's recalculation, then the project's
    /// status, highest status and changed mark as they were.
    void RestoreData() const;

    wxWindow* m_panel = nullptr;
    DvButton* m_okButton = nullptr;
    DvButton* m_cancelButton = nullptr;
    Project* m_project;
    int m_liquid;
    /// The liquid's details when the dialog was made (null without the liquid).
    std::unique_ptr<DetailList> m_saved;
    long m_savedStatus = 0;
    long m_savedHighStatus = 0;
    bool m_savedChanged = false;
};
