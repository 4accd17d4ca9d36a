#pragma once
// The input panel of one water analysis of a project: the analysis type (a
// full analysis ion by ion, or a sodium chloride water described by its TDS
// or its conductivity alone), the cations and anions as entered with their
// units and in meq/l, the sums and the sodium or chloride that automatic
// balancing adds, temperature, pH, free CO2 and the further water values,
// and the summary the module's calculation gives (TDS, conductivities,
// optionally osmotic pressure and ionic strength).
//
// Every value is a detail of the project's liquid `liquid` (keys beginning
// "liquid/"); the panel keeps a bound variable per control and moves values
// between controls and details through its transfer list, converting into
// and out of the project's display unit system. A commit (Enter in a field,
// leaving a changed field, a unit or switch chosen) takes the controls into
// the details, normalises the liquid by its analysis type, runs the module's
// recalculation (Project::Calculate: balancing, free CO2 and the summary come
// from there) and shows the details again. A commit that changed a detail
// marks the project changed and posts dvCHANGE_EVENT (id -1) to the parent;
// a commit that changed nothing leaves the project's changed mark alone.
// Creating and showing the panel edits nothing.
//
// After a change the panel also processes a wxEVT_BUTTON command event with
// id kNotificationId on itself (it travels up to the host); its extra long
// is 1 while the full analysis is selected.
//
// The project (not owned) and the help provider (not owned) outlive the
// panel. Operations log a std::exception through the project's logger as
// "Exception in  WaterAnalysisPanel::<operation>: <text>" and rethrow it;
// event handlers log and stop there, so no exception reaches the event
// loop. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_panel.h>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <array>
#include <string>
#include <vector>

class DVHelpFileProvider;
class DetailData;
class DvButton;
class DvTextCtrl;
class Project;
class wxBitmapButton;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxCollapsiblePaneEvent;
class wxFlexGridSizer;
class wxFocusEvent;
class wxRadioButton;
class wxStaticLine;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

/// Bits of the panel's options.
namespace WaterAnalysisOptions {
/// Rows of the extra ions x1, x2 (cations) and y1, y2 (anions) with a name.
inline constexpr int ExtraIons = 1;
/// "Osmotic pressure" and "Ionic strength" in the summary.
inline constexpr int OsmoticPressure = 2;
/// The unit choices start at "mg/l" instead of "meq/l".
inline constexpr int DefaultUnitMgl = 4;
/// The analysis-type area is hidden from the start.
inline constexpr int HideAnalysisType = 8;
/// The ion grids sit in a collapsible pane "Ions" (collapsed at first).
inline constexpr int CollapsibleIons = 16;
} // namespace WaterAnalysisOptions

class AQUAGUI_EXPORT WaterAnalysisPanel : public DvPanel {
public:
    /// Window ids of the controls (the host and the event table route by them).
    enum Ids : int {
        kFullAnalysisId = 11201,
        kShortTdsId = 11202,
        kShortTdsInputId = 11203,
        kShortCondId = 11204,
        kShortCondInputId = 11205,
        kDefaultUnitId = 11206,
        kAlkalizeId = 11207,
        kTempOrigId = 11219,
        kTempUnitId = 11220,
        kTempId = 11221,
        kPhId = 11222,
        kSummaryId = 11223,
        kCalculateCo2Id = 11226,
        kBalanceAutoId = 11227,
        kBalancePhId = 11228,
        kCo2CalculatorId = 11229,
        kHPlusInputId = 11240,
        kHPlusUnitId = 11241,
        kOhMinusInputId = 11242,
        kOhMinusUnitId = 11243,
        kNotificationId = 11250,
        kFirstNameId = 11260,  ///< x1, x2, y1, y2: 11260 .. 11263
        kFirstInputId = 11270, ///< their value inputs: 11270 .. 11273
        kFirstUnitId = 11280,  ///< their unit choices: 11280 .. 11283
    };

    /// `project` must not be null; `liquid` is the liquid's id (0 the
    /// project's own water, 1 and up the feeds); `options` are bits of
    /// WaterAnalysisOptions. Builds the panel and shows the liquid.
    WaterAnalysisPanel(Project* project, int liquid, int options, wxWindow* parent,
                       const DVHelpFileProvider& helpProvider, int id = wxID_ANY,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxTAB_TRAVERSAL);
    ~WaterAnalysisPanel() override;
    WaterAnalysisPanel(const WaterAnalysisPanel&) = delete;
    WaterAnalysisPanel& operator=(const WaterAnalysisPanel&) = delete;

    // ---- Construction and layout ----------------------------------------------
    /// Creates the window and its controls and shows the liquid; true.
    bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
    void CreateControls();
    /// Hides (true) or shows the analysis-type area.
    void DisableShortAnalysis(bool disable);
    /// Whether the default-unit button may be used (it is only while the
    /// analysis is full); then CheckAnalysisType.
    void EnableDefaultUnitButton(bool enable);
    /// Enables the inputs that depend on H+, OH-, free CO2 and balancing.
    void EnableInputFields();
    /// H+ and OH- become 0 in meq/l (nothing in a "CP" project).
    void InitializeExtended();
    void Localize() override;

    wxPanel* CreateIonPanel(wxWindow* parent, const std::string& unitSystem, const std::vector<wxString>& allUnits,
                            const std::vector<wxString>& equivalentUnits, const wxString& defaultUnit, int inputWidth,
                            int outputWidth, wxFont boldFont);
    wxPanel* CreateCationGrid(wxWindow* parent, const std::string& unitSystem, const std::vector<wxString>& allUnits,
                              const std::vector<wxString>& equivalentUnits, const wxString& defaultUnit,
                              const wxFont& boldFont);
    wxPanel* CreateAnionGrid(wxWindow* parent, const std::string& unitSystem, const std::vector<wxString>& allUnits,
                             const std::vector<wxString>& equivalentUnits, const wxString& defaultUnit,
                             wxFont boldFont);
    wxPanel* BalancePanel(wxPanel* parent);
    wxPanel* CreateOthersPanel(wxWindow* parent, const std::string& unitSystem, const std::vector<wxString>& allUnits,
                               int unitCount, int digitWidth, const wxFont& boldFont);
    wxPanel* CreateSummaryPanel(wxPanel* parent, const std::string& unitSystem, int textWidth, wxFont boldFont);

    // ---- Binding and units -------------------------------------------------------
    /// Appends one binding per bound control to the transfer list.
    void SetTransferInfo();
    /// Gives every bound control its validator.
    void SetValidators(const std::string& unitSystem);
    /// Controls into details; a change marks the project changed, posts
    /// dvCHANGE_EVENT (id -1) to the parent and, when the user changed an
    /// input, sets the project's status to 1.
    void TransferDetailsFromWindow();
    /// Details into controls; the balancing switches and the enabling follow.
    void TransferDetailsToWindow() override;
    /// Unit labels in the display unit system; `transfer` shows the details again.
    void UpdateUnits(bool transfer) override;
    /// The temperature input's limits in `unit` ("°C", "°F" or "K"; another
    /// non-empty text counts as "°C" and is logged, an empty one changes nothing).
    void UpdateTempOrigCtrlValidatorLimits(wxString unit);

    // ---- Analysis types, balancing, normalisation ----------------------------------
    /// The commit: controls into details, normalisation by analysis type,
    /// the module's recalculation, details into controls.
    void SynchronizeProject();
    /// Processes the notification event.
    void SignalChanges();
    /// SynchronizeProject, then CheckAnalysisType.
    void UpdateAnalysis();
    /// Selects the analysis type of the liquid and enables the rows for it.
    void CheckAnalysisType();
    void NormalizeLiquid();
    /// Converts one ion's value as entered into meq/l and mg/l; with
    /// `checkName`, an ion whose name is blank is reset to 0.
    void NormalizeIon(const wxString& ion, bool checkName);
    void ShortAnalysisTDS();
    void ShortAnalysisCond();
    /// Doses the alkalizing agent of a "CP" project into the liquid.
    void CalculateAlkalization();
    /// The conductivity before its logarithmic correction: y with
    /// y * (1.0783 - 0.075 * log10 y) = conductivity (Newton, at most 20
    /// steps, 1e-6); 0 for 0, NaN for a negative value.
    static double ReversePolarizationEffect(double conductivity);

    // ---- Event handlers ------------------------------------------------------------
    void OnFieldUpdate(wxCommandEvent& event);
    void OnAnalysisFullSelected(wxCommandEvent& event);
    void OnAnalysisShortTdsSelected(wxCommandEvent& event);
    void OnAnalysisShortCondSelected(wxCommandEvent& event);
    void OnShortTDSChanged(wxCommandEvent& event);
    void OnShortCondChanged(wxCommandEvent& event);
    void OnBalanceAutoClick(wxCommandEvent& event);
    void OnBalancePHClick(wxCommandEvent& event);
    void OnCalculateCO2Click(wxCommandEvent& event);
    void OnCO2CalculatorClick(wxCommandEvent& event);
    void OnAlkalizationClick(wxCommandEvent& event);
    void OnDefaultUnitClicked(wxCommandEvent& event);
    void OnTemparatureUnitChanged(wxCommandEvent& event);
    void OnFocusLost(wxFocusEvent& event);
    void OnNameUpdate(wxUpdateUIEvent& event);
    void OnHPlusUpdate(wxUpdateUIEvent& event);
    void OnOhMinusUpdate(wxUpdateUIEvent& event);
    void OnPhUpdate(wxUpdateUIEvent& event);
    void OnNameChange(wxCommandEvent& event);
    void OnCollPaneChanged(wxCollapsiblePaneEvent& event);

    // ---- The controls (null where the options leave them out) ------------------------
    /// The row controls of an ion by its key ("na" .. "al", "x1", "x2",
    /// "h.plus", "cl" .. "as5", "y1", "y2", "oh.minus"); null for another key.
    DvTextCtrl* IonInput(const wxString& ion) const;
    wxChoice* IonUnitChoice(const wxString& ion) const;
    DvTextCtrl* IonMeqlOutput(const wxString& ion) const;
    /// The label of a standard ion, H+ or OH-.
    wxStaticText* IonLabel(const wxString& ion) const;
    /// The name field of x1, x2, y1 or y2.
    wxTextCtrl* IonNameInput(const wxString& ion) const;

    wxRadioButton* FullAnalysisRadio() const { return m_fullAnalysisRadio; }
    wxRadioButton* ShortTdsRadio() const { return m_shortTdsRadio; }
    wxRadioButton* ShortCondRadio() const { return m_shortCondRadio; }
    DvTextCtrl* ShortTdsInput() const { return m_shortTdsInput; }
    DvTextCtrl* ShortCondInput() const { return m_shortCondInput; }
    wxStaticText* ShortTdsUnitLabel() const { return m_shortTdsUnitLabel; }
    wxStaticText* ShortCondUnitLabel() const { return m_shortCondUnitLabel; }
    wxBitmapButton* DefaultUnitButton() const { return m_defaultUnitButton; }
    wxButton* AlkalizeButton() const { return m_alkalizeButton; }
    wxStaticText* CationMeqlHeader() const { return m_cationMeqlHeader; }
    wxStaticText* AnionMeqlHeader() const { return m_anionMeqlHeader; }
    DvTextCtrl* SumCationsOutput() const { return m_sumC; }
    DvTextCtrl* SumAnionsOutput() const { return m_sumA; }
    DvTextCtrl* SodiumMakeUpOutput() const { return m_naPlus; }
    DvTextCtrl* ChlorideMakeUpOutput() const { return m_clPlus; }
    wxCheckBox* CalculateCO2Check() const { return m_calculateCO2Check; }
    DvButton* CO2CalculatorButton() const { return m_co2CalculatorButton; }
    wxCheckBox* BalanceAutoCheck() const { return m_balanceAutoCheck; }
    wxCheckBox* BalancePHCheck() const { return m_balancePHCheck; }
    DvTextCtrl* TempInput() const { return m_tempOrig; }
    wxChoice* TempUnitChoice() const { return m_tempUnit; }
    DvTextCtrl* TempOutput() const { return m_temp; }
    wxStaticText* TempUnitLabel() const { return m_tempUnitLabel; }
    DvTextCtrl* PhInput() const { return m_ph; }
    DvTextCtrl* CO2Input() const { return m_co2Orig; }
    wxChoice* CO2UnitChoice() const { return m_co2Unit; }
    DvTextCtrl* CO2Output() const { return m_co2Mgl; }
    DvTextCtrl* TurbidityInput() const { return m_turbidity; }
    DvTextCtrl* TocInput() const { return m_toc; }
    wxStaticText* TurbidityUnitLabel() const { return m_turbidityUnitLabel; }
    wxStaticText* SdiUnitLabel() const { return m_sdiUnitLabel; }
    wxStaticText* TssUnitLabel() const { return m_tssUnitLabel; }
    wxStaticText* TocUnitLabel() const { return m_tocUnitLabel; }
    DvTextCtrl* TdsOutput() const { return m_tds; }
    DvTextCtrl* CondOutput() const { return m_cond; }
    DvTextCtrl* Cond25Output() const { return m_cond25; }
    DvTextCtrl* OsmoticPressureOutput() const { return m_osmoticPressure; }
    DvTextCtrl* IonicStrengthOutput() const { return m_ionicStrength; }
    wxStaticText* TdsUnitLabel() const { return m_tdsUnitLabel; }
    wxStaticText* CondUnitLabel() const { return m_condUnitLabel; }
    wxStaticText* OsmoticPressureUnitLabel() const { return m_osmoticPressureUnitLabel; }
    wxStaticText* Cond25Label() const { return m_cond25Label; }
    wxStaticText* SummaryHeader() const { return m_summaryHeader; }
    /// How many bindings the transfer list holds.
    size_t TransferCount() const { return m_transferDetails.size(); }
    /// True once a handler reported a change of the project.
    bool HasChanged() const { return m_changed; }

    /// The size of the grids' value inputs and of the meq/l outputs.
    wxSize InputSize() const { return m_inputSize; }
    wxSize OutputSize() const { return m_outputSize; }

private:
    /// One row of an ion grid with the variables its controls are bound to.
    struct IonRow {
        const char* key = "";
        wxStaticText* label = nullptr;
        wxTextCtrl* name = nullptr;
        DvTextCtrl* orig = nullptr;
        wxChoice* unit = nullptr;
        DvTextCtrl* meql = nullptr;
        double origValue = 0.0;
        double meqlValue = 0.0;
        wxString unitValue;
        wxString nameValue;
    };
    static constexpr size_t kIonRows = 28;

    IonRow* FindRow(const wxString& ion);
    const IonRow* FindRow(const wxString& ion) const;
    /// The row of an extra ion's control id (kFirstNameId/InputId/UnitId + 0..3).
    IonRow* ExtraRowOfId(int id);
    void AddIonRow(wxWindow* parent, wxFlexGridSizer* grid, IonRow& row, const std::vector<wxString>& units,
                   const wxString& defaultUnit, int nameId, int inputId, int unitId);
    void AddSumRows(wxWindow* parent, wxFlexGridSizer* grid, bool cations);
    wxString UnitLabel(const char* isoUnit, const std::string& unitSystem) const;
    /// A text field's size of that width and the measured field height.
    wxSize FieldSize(wxSize size) const { return {size.GetWidth(), m_fieldHeight}; }
    std::string DisplayUnitSystem() const;
    /// The liquid's detail; null when it is missing (the project logs it).
    DetailData* LiquidDetail(const wxString& key) const;
    double LiquidDouble(const wxString& key) const;
    bool LiquidBool(const wxString& key) const;
    wxString LiquidText(const wxString& key) const;
    void AddTransfer(int flags, void* variable, wxWindow* window, const wxString& key);
    void SetNumberValidator(wxWindow* ctrl, double* variable, int format, int digits, int flags, double minimum,
                            double maximum);
    void SetStatusBarOfInputs();
    /// Measures the columns again after their texts changed.
    void RefitColumns();

    /// After a temperature unit was chosen: the temperature as entered,
    /// read in that unit, brought within the input's limits and shown. True
    /// when it broke one; `hint` then names it ("Min: ..." or "Max: ...")
    /// for the status-bar field `field`.
    bool KeepTemperatureWithinLimits(wxString& hint, int& field);
    /// The controls into the details; `userModified` tells whether an input
    /// of the user changed. True when any detail changed (the project is then
    /// marked changed; nothing changed leaves the mark alone).
    bool TakeControls(bool& userModified);
    void PostChange();
    /// The details into the controls.
    void RefreshControls();
    void Signal();
    void NotifyType();
    /// After the analysis type changed: the liquid normalised and
    /// recalculated for it, the project marked changed and told.
    void CommitAnalysisType();
    /// A balancing or free-CO2 switch changed to `checked`.
    void SwitchChanged(const wxString& key, bool checked, bool alsoPh, bool signal);
    void ResetNamedIonIfBlank(IonRow& row);
    void LogException(const char* operation, const std::exception& e) const;

    // The alkalization dialog's part (see water_analysis_alkalization.cpp).
    void AlkalizeSilently();
    bool AlkalizeInteractively();

    wxFlexGridSizer* m_cationSizer = nullptr;
    wxFlexGridSizer* m_anionSizer = nullptr;
    wxBoxSizer* m_mainSizer = nullptr;
    wxBoxSizer* m_analysisRowSizer = nullptr;
    wxBoxSizer* m_analysisTypeSizer = nullptr;
    wxStaticLine* m_analysisTypeLine = nullptr;
    wxRadioButton* m_fullAnalysisRadio = nullptr;
    wxRadioButton* m_shortTdsRadio = nullptr;
    DvTextCtrl* m_shortTdsInput = nullptr;
    wxStaticText* m_shortTdsUnitLabel = nullptr;
    wxRadioButton* m_shortCondRadio = nullptr;
    DvTextCtrl* m_shortCondInput = nullptr;
    wxStaticText* m_shortCondUnitLabel = nullptr;
    wxStaticText* m_cationsHeader = nullptr;
    wxStaticText* m_cationOriginalHeader = nullptr;
    wxStaticText* m_cationUnitHeader = nullptr;
    wxBitmapButton* m_defaultUnitButton = nullptr;
    wxStaticText* m_cationMeqlHeader = nullptr;
    wxButton* m_alkalizeButton = nullptr;
    wxStaticText* m_sumCLabel = nullptr;
    DvTextCtrl* m_sumC = nullptr;
    wxStaticText* m_naPlusLabel = nullptr;
    DvTextCtrl* m_naPlus = nullptr;
    wxStaticText* m_anionsHeader = nullptr;
    wxStaticText* m_anionOriginalHeader = nullptr;
    wxStaticText* m_anionUnitHeader = nullptr;
    wxStaticText* m_anionMeqlHeader = nullptr;
    wxStaticText* m_sumALabel = nullptr;
    DvTextCtrl* m_sumA = nullptr;
    wxStaticText* m_clPlusLabel = nullptr;
    DvTextCtrl* m_clPlus = nullptr;
    wxStaticText* m_othersHeader = nullptr;
    wxCheckBox* m_calculateCO2Check = nullptr;
    DvButton* m_co2CalculatorButton = nullptr;
    wxCheckBox* m_balanceAutoCheck = nullptr;
    wxCheckBox* m_balancePHCheck = nullptr;
    // Others panel.
    wxStaticText* m_tempLabel = nullptr;
    DvTextCtrl* m_tempOrig = nullptr;
    wxChoice* m_tempUnit = nullptr;
    DvTextCtrl* m_temp = nullptr;
    wxStaticText* m_tempUnitLabel = nullptr;
    wxStaticText* m_phLabel = nullptr;
    DvTextCtrl* m_ph = nullptr;
    wxStaticText* m_co2Label = nullptr;
    DvTextCtrl* m_co2Orig = nullptr;
    wxChoice* m_co2Unit = nullptr;
    DvTextCtrl* m_co2Mgl = nullptr;
    wxStaticText* m_co2UnitLabel = nullptr;
    wxStaticText* m_turbidityLabel = nullptr;
    DvTextCtrl* m_turbidity = nullptr;
    wxStaticText* m_turbidityUnitLabel = nullptr;
    wxStaticText* m_sdiLabel = nullptr;
    DvTextCtrl* m_sdi = nullptr;
    wxStaticText* m_sdiUnitLabel = nullptr;
    wxStaticText* m_tssLabel = nullptr;
    DvTextCtrl* m_tss = nullptr;
    wxStaticText* m_tssUnitLabel = nullptr;
    wxStaticText* m_tocLabel = nullptr;
    DvTextCtrl* m_toc = nullptr;
    wxStaticText* m_tocUnitLabel = nullptr;
    wxStaticText* m_feTotalLabel = nullptr;
    DvTextCtrl* m_feTotal = nullptr;
    wxStaticText* m_feTotalUnitLabel = nullptr;
    wxStaticText* m_clFreeLabel = nullptr;
    DvTextCtrl* m_clFree = nullptr;
    wxStaticText* m_clFreeUnitLabel = nullptr;
    wxStaticText* m_h2sLabel = nullptr;
    DvTextCtrl* m_h2s = nullptr;
    wxStaticText* m_h2sUnitLabel = nullptr;
    // Summary panel.
    wxStaticText* m_summaryHeader = nullptr;
    wxStaticText* m_tdsLabel = nullptr;
    DvTextCtrl* m_tds = nullptr;
    wxStaticText* m_tdsUnitLabel = nullptr;
    wxStaticText* m_condLabel = nullptr;
    DvTextCtrl* m_cond = nullptr;
    wxStaticText* m_condUnitLabel = nullptr;
    wxStaticText* m_cond25Label = nullptr;
    DvTextCtrl* m_cond25 = nullptr;
    wxStaticText* m_cond25UnitLabel = nullptr;
    wxStaticText* m_osmoticPressureLabel = nullptr;
    DvTextCtrl* m_osmoticPressure = nullptr;
    wxStaticText* m_osmoticPressureUnitLabel = nullptr;
    wxStaticText* m_ionicStrengthLabel = nullptr;
    DvTextCtrl* m_ionicStrength = nullptr;

    bool m_defaultUnitButtonEnabled = true;

    // The bound variables.
    std::array<IonRow, kIonRows> m_ions;
    double m_tdsShortValue = 0.0;
    double m_condShortValue = 0.0;
    double m_sumCValue = 0.0;
    double m_naPlusValue = 0.0;
    double m_sumAValue = 0.0;
    double m_clPlusValue = 0.0;
    double m_tempOrigValue = 0.0;
    wxString m_tempUnitValue;
    double m_tempValue = 0.0;
    double m_phValue = 0.0;
    double m_co2OrigValue = 0.0;
    wxString m_co2UnitValue;
    double m_co2MglValue = 0.0;
    double m_turbidityValue = 0.0;
    double m_sdiValue = 0.0;
    double m_tssValue = 0.0;
    double m_tocValue = 0.0;
    double m_feTotalValue = 0.0;
    double m_clFreeValue = 0.0;
    double m_h2sValue = 0.0;
    double m_tdsValue = 0.0;
    double m_condValue = 0.0;
    double m_cond25Value = 0.0;
    double m_osmoticPressureValue = 0.0;
    double m_ionicStrengthValue = 0.0;

    Project* m_project;
    int m_liquid;
    int m_options;
    bool m_extended = true;
    bool m_balanceAuto = true;
    bool m_balancePH = true;
    bool m_fullAnalysis = true;
    bool m_isCP = false;
    bool m_changed = false;
    wxColour m_inputColour{255, 248, 208, 255};
    wxSize m_inputSize{0, 0};
    wxSize m_outputSize{0, 0};
    // The toolkit measures a control made without a complete size, which
    // takes most of the time the grids' many equal fields need to be built:
    // the height of a text field and the size of a unit choice of the full
    // [0] and of the equivalent [1] unit list are measured once.
    int m_fieldHeight = -1;
    // The width of the others column's text fields: room for their longest
    // numbers, measured with the grids' sizes.
    int m_othersFieldWidth = 0;
    wxSize m_unitChoiceSizes[2] = {wxDefaultSize, wxDefaultSize};
    const DVHelpFileProvider* m_helpProvider;

    wxDECLARE_EVENT_TABLE();
};
