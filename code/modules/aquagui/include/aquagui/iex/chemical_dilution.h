#pragma once
// The module panel in which the engineer picks the chemical of a
// regeneration or a conditioning and says how it is diluted: its specific
// consumption, its concentration as supplied, optionally a progressive
// dilution at two concentrations with the portion of each, and its
// temperature. Every control is bound to one of nine project details the
// module passes in (not owned); the panel keeps no values of its own.
//
// The details, in constructor order, with the unit keys their rows show:
//  1 the chemical (text: the name of the chosen choice; required),
//  2 specific consumption ("g/l"), 3 concentration as supplied ("%"),
//  4 progressive dilution (bool; null leaves out the progressive row, the
//    second dilution and both portions),
//  5 concentration of the first dilution ("%"), 6 its portion (%),
//  7 concentration of the second dilution ("%"), 8 its portion (%,
//    read-only), 9 temperature of the chemical ("°C").
// Details 1, 2, 3, 5 and 9 are required, and with detail 4 also 6, 7 and 8:
// a missing one throws std::invalid_argument naming it (the rows would
// otherwise read through a null detail), and no panel is left behind.
//
// Each number row is limited by its detail's limits (in ISO units): a value
// outside is clamped to the limit; a detail without a maximum has no upper
// limit, one without a minimum the lower limit 0. Every changed value (the
// chemical, the progressive box, each row, the first portion) runs the
// panel's synchronisation: the module recalculates, the project is marked
// changed and dvCHANGE_EVENT (id -1) goes to the parent. The second
// dilution and both portions are editable only while the dilution is
// progressive. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_modulepanelbase.h>

#include <memory>
#include <utility>
#include <vector>

class DetailData;
class DvCheckBox;
class DvValidatedDoubleTextCtrl;
class Project;
class wxFlexGridSizer;
class wxSizerFlags;
template <class T>
class InputCombination;

/// The class name is spelled so.
class AQUAGUI_EXPORT DvChemicalDiliutionPanel : public ModulePanelBase {
public:
    using Choices = std::vector<std::pair<long, wxString>>;

    /// Builds the whole panel. `chemicalLabel` ("Regenerant", "Conditioner")
    /// labels the first row and the temperature, `processNoun`
    /// ("regeneration", "conditioning") the progressive row; both are
    /// translated as part of the whole label.
    DvChemicalDiliutionPanel(DetailData* chemical, DetailData* specificConsumption, DetailData* concentrationSupplied,
                             DetailData* progressive, DetailData* firstConcentration, DetailData* firstPortion,
                             DetailData* secondConcentration, DetailData* secondPortion, DetailData* temperature,
                             const Choices& choices, Project* project, wxWindow* parent, wxString chemicalLabel,
                             wxString processNoun, int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                             const wxString& name = wxString());
    ~DvChemicalDiliutionPanel() override;

private:
    struct NumberRow;

    long GetPanelProjectStatus() const override;
    void DoResetProjectStatus() override;
    void DoResetMessages() override;
    void DoCreateControls() override;
    void DoSetTransferDetails() override;
    void DoSetValidators() override;
    void DoBindEvents() override;
    void DoPrepare() override;
    void DoUpdateUnits() override;
    void DoLocalize() override;
    void DoConnectDvTextCtrlsToStatusbar() override;
    void DoSendVisualizeMessageEvent() override;
    bool DoValidate() override;
    void DoUpdateValidators() override;
    bool DoHasWhatIf() override;

    void AddLabel(wxFlexGridSizer* sizer, wxWindow* parent, const wxString& text, const wxSizerFlags& flags);
    static void AddSpacer(wxFlexGridSizer* sizer, int count);
    InputCombination<double>* AddNumberRow(wxFlexGridSizer* sizer, const wxString& label, const wxString& unit,
                                           DetailData* detail);
    DvValidatedDoubleTextCtrl* AddPortionField(wxFlexGridSizer* sizer, DetailData* detail, bool readOnly);
    void EnableSecondDilution(bool enable) const;
    void OnProgressiveChanged(wxCommandEvent& event);
    void OnFirstPortionEnter(wxCommandEvent& event);

    std::vector<NumberRow> m_numberRows;
    Project* m_project;
    DetailData* m_chemical;
    DetailData* m_specificConsumption;
    DetailData* m_concentrationSupplied;
    DetailData* m_progressive;
    DetailData* m_firstConcentration;
    DetailData* m_firstPortion;
    DetailData* m_secondConcentration;
    DetailData* m_secondPortion;
    DetailData* m_temperature;
    wxString m_chemicalLabel;
    wxString m_processNoun;
    Choices m_choices;
    InputCombination<double>* m_secondDilutionRow = nullptr;
    DvValidatedDoubleTextCtrl* m_firstPortionField = nullptr;
    DvValidatedDoubleTextCtrl* m_secondPortionField = nullptr;
    DvCheckBox* m_progressiveBox = nullptr;
};

/// The panel of a regenerant ("Regenerant", "regeneration"). The caller owns
/// it as a child window of `parent`. Id, position, size, style and name are
/// not used: the panel always has id -1, the default position and size, tab
/// traversal with a resize border and no name.
AQUAGUI_EXPORT DvChemicalDiliutionPanel*
MakeRegenerationPanel(DetailData* chemical, DetailData* specificConsumption, DetailData* concentrationSupplied,
                      DetailData* progressive, DetailData* firstConcentration, DetailData* firstPortion,
                      DetailData* secondConcentration, DetailData* secondPortion, DetailData* temperature,
                      const DvChemicalDiliutionPanel::Choices& choices, Project* project, wxWindow* parent,
                      int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = 0, const wxString& name = wxString());

/// The same for a conditioner ("Conditioner", "conditioning").
AQUAGUI_EXPORT DvChemicalDiliutionPanel*
MakeConditioningPanel(DetailData* chemical, DetailData* specificConsumption, DetailData* concentrationSupplied,
                      DetailData* progressive, DetailData* firstConcentration, DetailData* firstPortion,
                      DetailData* secondConcentration, DetailData* secondPortion, DetailData* temperature,
                      const DvChemicalDiliutionPanel::Choices& choices, Project* project, wxWindow* parent,
                      int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = 0, const wxString& name = wxString());
