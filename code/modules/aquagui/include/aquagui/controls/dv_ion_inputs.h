#pragma once
// Rows that enter the concentration of one ion in a unit picked beside the
// value, and show a computed value next to it: a label (or an editable ion
// name), the validated input, a unit choice and a read-only output, each
// bound to its own detail. Every commit (Enter in the input or the name,
// leaving a changed field, a new unit) stores the row's fields in their
// details and posts one dvCHANGE_EVENT (id -1, 0, empty text) on the row,
// from where it travels up to the row's parent; the fields' own text-enter
// and change events end at the row.
//
// A row lays its four controls out in its own horizontal sizer, or, given a
// sizer, creates them as children of its parent and adds them to that sizer
// (the row panel itself then stays empty and hidden). Details, the sizer and
// the status bar are not owned. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class DetailData;
class DvStaticText;
class DvValidatedDoubleTextCtrl;
class DvValidatedTextCtrl;
class UnitConverter;
class dvUnitChoice;
class wxStatusBar;

/// Label, input, unit choice, output. The input's limits come from the
/// constructor, and from the input detail once UpdateValidator is called.
class AQUAGUI_EXPORT InputCombinationIonConcentrationCtrl : public wxPanel, public DetailContainerWindow {
public:
    /// The unit texts are numbered 0, 1, 2 ... in their order; the unit
    /// detail holds the untranslated text of the selected one.
    InputCombinationIonConcentrationCtrl(wxWindow* parent, int id, const wxString& label, const wxString& labelSuffix,
                                         DetailData* inputDetail, DetailData* unitDetail, DetailData* outputDetail,
                                         const std::vector<wxString>& units, wxStatusBar* statusBar, double min,
                                         double max, const wxPoint& pos = wxDefaultPosition,
                                         const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    InputCombinationIonConcentrationCtrl(wxWindow* parent, int id, const wxString& label, const wxString& labelSuffix,
                                         DetailData* inputDetail, DetailData* unitDetail, DetailData* outputDetail,
                                         wxSizer* sizer, const std::vector<wxString>& units, wxStatusBar* statusBar,
                                         double min, double max, const wxPoint& pos = wxDefaultPosition,
                                         const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~InputCombinationIonConcentrationCtrl() override;

    /// Input, unit choice and output show their details.
    void TransferDetailToWindow() override;
    /// Input and unit choice into their details; the output is never read back.
    void TransferDetailsFromWindow() const;
    /// Selects the unit shown as `unit` (no change when none is) and stores
    /// the selection in the unit detail.
    void UpdateUnit(const std::string& unit) override;
    /// The input's limits for `unitSystem` (the hook decides how).
    void UpdateValidator(const std::string& unitSystem);
    /// Label and output.
    void Localize(const std::string& unitSystem) const;
    /// Input, unit choice and the row panel, joined by AND; false and
    /// nothing changed without an input or unit choice.
    bool Enable(bool enable = true) override;
    /// The selected unit as shown; empty without a selection.
    wxString GetSelectedUnit() const;
    /// The untranslated text of the selected unit; empty without a selection.
    wxString GetUnlocalizedSelectedUnit() const;

    DvStaticText* GetLabelCtrl() const { return m_label; }
    DvValidatedDoubleTextCtrl* GetInputControl() const { return m_input; }
    dvUnitChoice* GetUnitChoice() const { return m_unitChoice; }
    DvValidatedDoubleTextCtrl* GetOutputControl() const { return m_output; }

protected:
    DetailData* GetInputDetail() const { return m_inputDetail; }

private:
    /// Default: the input takes its limits from the input detail in that unit system.
    virtual void DoUpdateValidator(const std::string& unitSystem);

    void Init(wxSizer* sizer);
    void CreateInternalComboSizer();
    void CreateControls();
    void CreateLabelCtrl();
    void CreateInputCtrl();
    void CreateUnitChoiceCtrl();
    void CreateOutputCtrl();
    void BindEvents();
    wxWindow* GetActiveParent();
    wxSizer* GetActiveSizer() const;
    void OnUpdate(wxCommandEvent& event);
    void OnUnitChanged(wxCommandEvent& event);
    void SendDvChangeEvent();

    DvStaticText* m_label = nullptr;
    DvValidatedDoubleTextCtrl* m_input = nullptr;
    dvUnitChoice* m_unitChoice = nullptr;
    DvValidatedDoubleTextCtrl* m_output = nullptr;
    std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>> m_localizable;
    wxString m_labelText;
    wxString m_labelSuffix;
    DetailData* m_inputDetail;
    DetailData* m_unitDetail;
    DetailData* m_outputDetail;
    wxSizer* m_externalSizer = nullptr;
    wxBoxSizer* m_ownSizer = nullptr;
    wxStatusBar* m_statusBar;
    std::vector<std::pair<long, wxString>> m_units;
    double m_maximum;
    double m_minimum;
    std::string m_validatorUnitSystem = "iso";
    wxWeakRef<wxWindow> m_inputWatch;
    wxWeakRef<wxWindow> m_unitWatch;
};

/// The same row with an editable ion name (at most 10 characters) in place
/// of the label, for ions the user names himself; fixed limits 0 .. 999999.
class AQUAGUI_EXPORT InputCombinationNamedIonConcentrationCtrl : public wxPanel, public DetailContainerWindow {
public:
    InputCombinationNamedIonConcentrationCtrl(wxWindow* parent, int id, DetailData* nameDetail, DetailData* inputDetail,
                                              DetailData* unitDetail, DetailData* outputDetail,
                                              const std::vector<wxString>& units, wxStatusBar* statusBar,
                                              const wxPoint& pos = wxDefaultPosition,
                                              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    InputCombinationNamedIonConcentrationCtrl(wxWindow* parent, int id, DetailData* nameDetail, DetailData* inputDetail,
                                              DetailData* unitDetail, DetailData* outputDetail, wxSizer* sizer,
                                              const std::vector<wxString>& units, wxStatusBar* statusBar,
                                              const wxPoint& pos = wxDefaultPosition,
                                              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~InputCombinationNamedIonConcentrationCtrl() override;

    void TransferDetailToWindow() override;
    /// Name, input and the selected unit into their details.
    void TransferDetailsFromWindow() const;
    /// Selects the unit shown as `unit`; the unit detail takes it at the
    /// next transfer from the window.
    void UpdateUnit(const std::string& unit) override;
    /// The name field.
    void Localize(const std::string& unitSystem) const;
    bool Enable(bool enable = true) override;
    wxString GetSelectedUnit() const;
    wxString GetUnlocalizedSelectedUnit() const;

    DvValidatedTextCtrl* GetNameControl() const { return m_name; }
    DvValidatedDoubleTextCtrl* GetInputControl() const { return m_input; }
    dvUnitChoice* GetUnitChoice() const { return m_unitChoice; }
    DvValidatedDoubleTextCtrl* GetOutputControl() const { return m_output; }

private:
    void Init(wxSizer* sizer);
    wxWindow* GetActiveParent();
    wxSizer* GetActiveSizer() const;
    void OnUpdate(wxCommandEvent& event);

    DvValidatedTextCtrl* m_name = nullptr;
    DvValidatedDoubleTextCtrl* m_input = nullptr;
    dvUnitChoice* m_unitChoice = nullptr;
    DvValidatedDoubleTextCtrl* m_output = nullptr;
    std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>> m_localizable;
    DetailData* m_nameDetail;
    DetailData* m_inputDetail;
    DetailData* m_unitDetail;
    DetailData* m_outputDetail;
    wxSizer* m_externalSizer = nullptr;
    wxBoxSizer* m_ownSizer = nullptr;
    wxStatusBar* m_statusBar;
    std::vector<std::pair<long, wxString>> m_units;
    wxWeakRef<wxWindow> m_nameWatch;
    wxWeakRef<wxWindow> m_inputWatch;
    wxWeakRef<wxWindow> m_unitWatch;
};

/// An ion row (always in a given sizer) whose input limits follow the chosen
/// unit: the input detail's minimum and maximum, stored in its limit unit,
/// are converted through the ion table into the selected unit (the ion is
/// the detail's name up to its last '.') at construction, on every change
/// of the unit (before the next value is checked) and on UpdateValidator.
/// The value in the field is then checked, clamped and stored against the
/// new limits. The converter is owned.
class AQUAGUI_EXPORT DynamicLimitIonInputCtrl : public InputCombinationIonConcentrationCtrl {
public:
    DynamicLimitIonInputCtrl(wxWindow* parent, int id, const wxString& label, const wxString& labelSuffix,
                             DetailData* inputDetail, DetailData* unitDetail, DetailData* outputDetail, wxSizer* sizer,
                             const std::vector<wxString>& units, std::unique_ptr<UnitConverter> converter,
                             wxStatusBar* statusBar, double min, double max, const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~DynamicLimitIonInputCtrl() override;

private:
    /// UpdateLimits; the unit system is not used.
    void DoUpdateValidator(const std::string& unitSystem) override;
    void UpdateLimits();
    double ConvertLimit(double limit) const;

    std::unique_ptr<UnitConverter> m_converter;
};
