#pragma once
// The alkalization dialog: the engineer doses an alkalizing agent (a weak
// base from the catalogue's agents of module type "CP") into the project's
// feed water (liquid 1). The dose is based on an amount of agent, a target
// pH or a target conductivity at a calculation temperature; every change is
// calculated at once (Alkalizer) and shows the pH at the plant's and at the
// reference temperature, the ionised agent cation, the hydroxide formed and
// the agent cation a strong-acid cation exchanger would remove.
//
// The dialog keeps its values in the project-level details "liquid/alk.*".
// Apply (modal result 5100) writes the shown values into them; the owner
// then calls SaveAlkalization, which turns the result into the feed water's
// pH, H+, NH4 (the agent cation, whatever the agent) and OH- and switches
// the water's automatic balancing off. Cancel, Escape and the close box
// (modal result 5101) put back every detail and the project's changed mark
// as they were before the dialog was made: building the dialog reads the
// feed water's pH, temperature and ammonium into "liquid/alk.*".
//
// Used silently as well: constructed, CalculateAlkalization,
// TransferDetailsFromWindow, SaveAlkalization, destroyed without being
// shown; the calculated values (not the rounded texts of the fields) reach
// the details then.
//
// Without any agent in the catalogue nothing is calculated or saved, Apply
// is disabled and the status bar says why.
//
// The project, its details and the help provider are not owned and outlive
// the dialog. The public operations throw what the project, the catalogue
// or the unit-checked ion arithmetic throw; event handlers log a
// std::exception through the project's logger as "Exception in
// AlkalizationDialog::<handler>: <text>" (two blanks after "in") and stop
// there. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/water/alkalizer.h>

#include <wx/dialog.h>

#include <memory>
#include <string>
#include <vector>

class DetailData;
class DvBitmapButton;
class DvButton;
class DvStatusBar;
class DvTextCtrl;
class DVHelpFileProvider;
class Project;
class TransferDetail;
class wxBoxSizer;
class wxChoice;
class wxCloseEvent;
class wxCommandEvent;
class wxFlexGridSizer;
class wxRadioButton;
class wxSizer;
class wxTextCtrl;

class AQUAGUI_EXPORT AlkalizationDialog : public wxDialog {
public:
    /// The window id and style the water-analysis panel builds it with.
    static constexpr int kDialogId = 12000;
    static constexpr long kStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;
    /// Modal results.
    static constexpr int kApplied = 5100;
    static constexpr int kCancelled = 5101;
    /// Control ids.
    static constexpr int kAmountBasisId = 12001;
    static constexpr int kPhBasisId = 12002;
    static constexpr int kConductivityBasisId = 12003;
    static constexpr int kAgentId = 12005;
    static constexpr int kHelpId = 12006;
    static constexpr int kApplyId = 5102;
    static constexpr int kCancelId = 5101;

    /// Reads the agents and the feed water, builds the controls and
    /// calculates; a first opening (no reference pH stored yet) shows
    /// calculated values, a later one the stored values.
    AlkalizationDialog(Project* project, wxWindow* parent, const DVHelpFileProvider& helpProvider,
                       wxWindowID id = kDialogId, const wxString& caption = wxString(),
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                       long style = kStyle);
    ~AlkalizationDialog() override;
    AlkalizationDialog(const AlkalizationDialog&) = delete;
    AlkalizationDialog& operator=(const AlkalizationDialog&) = delete;

    /// Calculates the dose from the dialog's values and the feed water and
    /// takes the result and the reachable limits into the dialog's values
    /// and validators; neither the fields' texts nor the details change.
    void CalculateAlkalization();
    /// The dialog's values into the details "liquid/alk.*": from the fields,
    /// or, right after CalculateAlkalization, the calculated values. A
    /// changed amount, target pH, conductivity or calculation temperature
    /// marks the project changed; an unchanged one leaves the mark alone.
    void TransferDetailsFromWindow();
    /// The basis and the agent into "liquid/alk.type", "liquid/alk.1.add.name"
    /// and "liquid/alk.1.name", and the stored result into the feed water:
    /// pH (at the plant's temperature), H+, NH4 and OH-; its automatic
    /// balancing off.
    void SaveAlkalization();

    // The controls, for the owner's and the tests' use.
    wxRadioButton* AmountBasisRadio() const { return m_amountRadio; }
    wxRadioButton* PhBasisRadio() const { return m_phRadio; }
    wxRadioButton* ConductivityBasisRadio() const { return m_conductivityRadio; }
    wxChoice* AgentChoice() const { return m_agentChoice; }
    wxTextCtrl* AmountInput() const;
    wxTextCtrl* AmountMeqlOutput() const;
    wxTextCtrl* TargetPhInput() const;
    wxTextCtrl* ConductivityInput() const;
    wxTextCtrl* TemperatureInput() const;
    wxTextCtrl* PlantPhOutput() const;
    wxTextCtrl* PlantTemperatureOutput() const;
    wxTextCtrl* ReferencePhOutput() const;
    wxTextCtrl* ReferenceTemperatureOutput() const;
    wxTextCtrl* CationNameOutput() const { return m_cationName; }
    wxTextCtrl* IonisedMglOutput() const;
    wxTextCtrl* IonisedMeqlOutput() const;
    wxTextCtrl* HydroxideMglOutput() const;
    wxTextCtrl* HydroxideMeqlOutput() const;
    wxTextCtrl* RemovedMglOutput() const;
    wxTextCtrl* RemovedMeqlOutput() const;
    DvBitmapButton* HelpButton() const { return m_helpButton; }
    DvButton* ApplyButton() const { return m_applyButton; }
    DvButton* CancelButton() const { return m_cancelButton; }
    DvStatusBar* StatusBar() const { return m_statusBar; }

private:
    /// One value of the dialog: the variable its field's validator and its
    /// detail binding share.
    struct Values {
        double amountMgl = 0.0;
        double amountMeql = 0.0;
        double ph = 0.0; ///< at the calculation temperature (the target pH)
        double plantPh = 0.0;
        double referencePh = 0.0;
        double plantTemperature = 0.0;
        double referenceTemperature = 0.0;
        double conductivity = 0.0;
        double temperature = 0.0; ///< the calculation temperature
        double ionisedMgl = 0.0;
        double ionisedMeql = 0.0;
        double hydroxideMgl = 0.0;
        double hydroxideMeql = 0.0;
        double removedMgl = 0.0;
        double removedMeql = 0.0;
    };
    /// One agent of the catalogue.
    struct Agent {
        std::string key;       ///< ion-table key of the chemical
        wxString name;         ///< its translated name
        std::string cationKey; ///< ion-table key of its cation
        wxString cationName;   ///< the cation's translated name
        double kb = 0.0;       ///< base constant, mol/l
    };

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();
    wxSizer* CreateAlkModeSelection(wxWindow* parent);
    wxSizer* CreateInputArea(wxWindow* parent);
    wxSizer* CreateOutputArea(wxWindow* parent);
    wxSizer* CreateButtonRow(wxWindow* parent);
    void CreateStatusbar();
    void ConnectStatusbar();
    void GetNumFieldWidths(wxSize& input, wxSize& output, wxSize& readout);
    void SetValidators();
    void SetupTransfer();
    void ConnectEvents();
    void LoadAlkalizingAgents();
    void LoadAlkalization();
    void EnableAlkModeCtrls();
    void EnableBasisFields();
    void TransferDetailsToWindow();
    void InitOnFirstCalculation();
    Alkalizer::Input CreateAlkalizerInput() const;
    void SaveAlkalizerOutput(const Alkalizer& alkalizer);
    void UpdateLimits(Alkalizer alkalizer);
    void UpdateValidators(double amountMin, double amountMax, double phMin, double phMax, double conductivityMin,
                          double conductivityMax);
    /// The fields' texts into the values, and back.
    void ValuesFromFields();
    void ValuesToFields();
    /// The details "liquid/alk.*" and the changed mark back as they were
    /// when the dialog was made.
    void RestoreDetails();
    bool HasAgent() const { return !m_agents.empty(); }
    const Agent& SelectedAgent() const { return m_agents.at(static_cast<size_t>(m_agentIndex)); }
    std::string DisplayUnitSystem() const;
    DetailData& ProjectDetail(const char* key) const;
    DetailData& LiquidDetail(const char* key) const;
    void LogException(const char* handler, const std::exception& e) const;

    void OnFieldUpdate(wxCommandEvent& event);
    void OnCalcTypeSelected(wxCommandEvent& event);
    void OnAlkAgentSelected(wxCommandEvent& event);
    void OnApplyClick(wxCommandEvent& event);
    void OnCancelClick(wxCommandEvent& event);
    void OnOpenHelpClick(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxRadioButton* m_amountRadio = nullptr;
    wxRadioButton* m_phRadio = nullptr;
    wxRadioButton* m_conductivityRadio = nullptr;
    wxChoice* m_agentChoice = nullptr;
    DvTextCtrl* m_amount = nullptr;
    DvTextCtrl* m_amountMeql = nullptr;
    DvTextCtrl* m_targetPh = nullptr;
    DvTextCtrl* m_referencePh = nullptr;
    DvTextCtrl* m_referenceTemperature = nullptr;
    DvTextCtrl* m_plantPh = nullptr;
    DvTextCtrl* m_plantTemperature = nullptr;
    DvTextCtrl* m_conductivity = nullptr;
    DvTextCtrl* m_temperature = nullptr;
    wxTextCtrl* m_cationName = nullptr;
    DvTextCtrl* m_ionisedMgl = nullptr;
    DvTextCtrl* m_ionisedMeql = nullptr;
    DvTextCtrl* m_hydroxideMgl = nullptr;
    DvTextCtrl* m_hydroxideMeql = nullptr;
    DvTextCtrl* m_removedMgl = nullptr;
    DvTextCtrl* m_removedMeql = nullptr;
    DvBitmapButton* m_helpButton = nullptr;
    DvButton* m_applyButton = nullptr;
    DvButton* m_cancelButton = nullptr;
    DvStatusBar* m_statusBar = nullptr;
    wxBoxSizer* m_mainSizer = nullptr;

    std::vector<Agent> m_agents;
    int m_agentIndex = 0;
    long m_liquid = 1;
    bool m_autoBalance = false;
    bool m_balanceWithPh = false;
    Values m_values;
    double m_baseAmmonium = 0.0;
    double m_ionDifference = 0.0;
    double m_ionSum = 0.0;
    double m_saltMgl = 0.0;
    double m_saltConductance = 0.0;
    /// "ph", "cond" or anything else for the amount.
    wxString m_basis;
    /// The feed water's ions in meq/l, the agent's own ammonium taken out.
    Ions m_ions;
    /// Set by CalculateAlkalization, cleared by every transfer between the
    /// values and the fields: while set, the values hold a result the fields
    /// don't show yet, and TransferDetailsFromWindow stores that result.
    bool m_calculatedSinceTransfer = false;

    Project* m_project;
    std::vector<std::unique_ptr<TransferDetail>> m_transfers;
    const DVHelpFileProvider* m_helpProvider;

    /// The details "liquid/alk.*" and the changed mark before construction.
    std::vector<std::pair<wxString, std::unique_ptr<DetailData>>> m_savedDetails;
    bool m_savedChanged = false;
};
