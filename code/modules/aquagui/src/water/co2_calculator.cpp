/*
 * Edits pH, temperature and HCO3 of one liquid in a dialog and shows the CO2 that follows from
 * them, working on the project's live details and not on a copy. The dialog first saves the
 * details, the status and the changed mark, then switches the CO2 calculation on and builds a
 * panel whose rows are tied to the details. An update of the panel normalises the liquid and
 * recalculates the project. OK keeps the result if an input or the CO2 switch differs from the
 * saved state; otherwise, and on Cancel, the saved state is put back and recalculated.
 */
#include <aquagui/water/co2_calculator.h>

#include "controls/dv_translate.h"
#include "water/water_analysis_rows.h"

#include <aquagui/controls/dv_data_combination.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_modulepanelbase.h>
#include <aquagui/controls/dv_text_controls.h>

#include <aquaproject/detail_list.h>
#include <aquaproject/project.h>
#include <aquaproject/settings.h>

#include <aquashared/temperature.h>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <memory>
#include <vector>

using aquagui_detail::Translate;
using aquagui_detail::water::kMaxConcentration;
using aquagui_detail::water::FromUtf8;

namespace {

// The panel of the dialog: pH, temperature and HCO3 of the liquid as inputs
// and the CO2 the recalculation gives. Every row is bound to its detail.
class dvCO2CalculatorPanel : public ModulePanelBase {
public:
    // Create runs in this constructor's body, when the members below are initialised and virtual
    // calls already reach the overrides of this class. The project is borrowed and has to outlive
    // the panel.
    dvCO2CalculatorPanel(Project* project, int liquid, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
        : ModulePanelBase(project, parent, id, pos, size, style, name), m_project(project), m_liquid(liquid) {
        Create();
        SynchronizeProject();
    }

    // Null until the pH row has been built; the same holds for the other three accessors.
    wxTextCtrl* PhInput() const { return m_ph != nullptr ? m_ph->GetTextCtrl() : nullptr; }
    wxTextCtrl* TemperatureInput() const { return m_temperature; }
    wxTextCtrl* Hco3Input() const { return m_hco3; }
    wxTextCtrl* CO2Output() const { return m_co2 != nullptr ? m_co2->GetTextCtrl() : nullptr; }

private:
    long GetPanelProjectStatus() const override { return 0; }
    void DoResetProjectStatus() override {}
    void DoResetMessages() override {}
    void DoCreateControls() override;
    // Nothing to do in this step or in the validator and event steps after it: the Add methods
    // give a row its detail, limits and event binding while they build it.
    void DoSetTransferDetails() override {}
    void DoSetValidators() override {}
    void DoBindEvents() override {}
    void DoPrepare() override {}
    void DoUpdateUnits() override {}
    void DoLocalize() override {}
    // Normalising comes first so that the calculation works on the normalised liquid. Both act on
    // the live project, which is why leaving without a change has to recalculate from the saved
    // values.
    void DoUpdateValues() override {
        m_project->NormalizeLiquid(m_liquid, false);
        m_project->Calculate();
    }
    void DoConnectDvTextCtrlsToStatusbar() override {}
    void DoSendVisualizeMessageEvent() override {}

    DataCombinationConfig RowConfig();
    void AddInputCombinationControl(const wxString& label, const wxString& key, double minimum, double maximum);
    DvValidatedDoubleTextCtrl* AddInputCombinationUnitControl(const wxString& label, const wxString& key,
                                                              const wxString& unitKey, double minimum, double maximum);
    void AddDoubleOutputCombinationControl(const wxString& label, const wxString& key);
    DetailData* GetLiquidDetail(const wxString& key) const { return m_project->FindLiquidDetail(key, m_liquid); }

    // Set at the start of DoCreateControls, before the first row, because RowConfig hands it to
    // the rows as their sizer.
    wxFlexGridSizer* m_grid = nullptr;
    Project* m_project;
    int m_liquid;
    // The rows; the window tree owns the controls.
    std::unique_ptr<InputCombination<double>> m_ph;
    DvValidatedDoubleTextCtrl* m_temperature = nullptr;
    DvValidatedDoubleTextCtrl* m_hco3 = nullptr;
    std::unique_ptr<OutputCombination<double>> m_co2;
};

// Settings shared by the rows, so that labels and fields line up. The text size and label flags
// are not set here and keep the defaults of DataCombinationConfig; callers add limits, digits or
// format to their own copy.
DataCombinationConfig dvCO2CalculatorPanel::RowConfig() {
    DataCombinationConfig config;
    config.parent = this;
    config.sizer = m_grid;
    config.labelSuffix = wxS(":");
    config.labelAlignment = wxALIGN_RIGHT;
    config.textFlags =
        wxSizerFlags(0).Align(wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL).Border(wxLEFT | wxRIGHT, 3);
    return config;
}

void dvCO2CalculatorPanel::DoCreateControls() {
    // Three columns: label, field, unit. A row has to fill all three cells, or the rows after it
    // shift sideways.
    m_grid = new wxFlexGridSizer(3, 5, 5);
    const std::string moduleType = m_project->GetModuleType();
    const DetailData ph = Settings::GetSetting(moduleType, "ph.range", "-", "-", "-");
    const DetailData temperature = Settings::GetSetting(moduleType, "temp.init", "-", "-", "-");

    AddInputCombinationControl(wxS("pH"), wxS("liquid/ph"), ph.GetMinValue(), ph.GetMaxValue());

    // The original temperature is stored in the unit the liquid came with, while the limits in the
    // settings are in degrees Celsius. They are converted to that unit before the field gets them:
    // a maximum of 45 becomes 318.15 for K and 113 for °F. A missing or unknown unit counts as
    // Celsius.
    const DetailData* unit = GetLiquidDetail(wxS("liquid/temp.unit"));
    const wxString unitText = unit != nullptr ? unit->GetStringValue() : wxString();
    int code = TemperatureUnit::Celsius;
    if (unitText == wxS("K"))
        code = TemperatureUnit::Kelvin;
    else if (unitText == FromUtf8(u8"°F"))
        code = TemperatureUnit::Fahrenheit;
    const TemperatureConverter converter;
    m_temperature = AddInputCombinationUnitControl(wxS("Temperature"), wxS("liquid/temp.orig"), wxS("liquid/temp.unit"),
                                                   converter.FromCelsius(temperature.GetMinValue(), code),
                                                   converter.FromCelsius(temperature.GetMaxValue(), code));
    // The HCO3 limits are the same whatever its unit, so nothing is converted here.
    m_hco3 = AddInputCombinationUnitControl(wxS("HCO3"), wxS("liquid/hco3.orig"), wxS("liquid/hco3.unit"), 0.0,
                                            kMaxConcentration);
    AddDoubleOutputCombinationControl(wxS("CO2"), wxS("liquid/co2.mgl"));

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_grid, 1, wxEXPAND | wxALL, 10);
    SetSizer(box);
    // Gives the panel the size of its rows; the dialog later fits itself around the panel.
    box->Fit(this);
}

// Keeps the row it builds in m_ph whatever label and key it is given, so it serves a single row: a
// second call would replace the first row's object.
void dvCO2CalculatorPanel::AddInputCombinationControl(const wxString& label, const wxString& key, double minimum,
                                                      double maximum) {
    DetailData* detail = GetLiquidDetail(key);
    DataCombinationConfig config = RowConfig();
    config.validatorFlags = ValidatorFlags::Common;
    config.digits = 6;
    config.minimum = minimum;
    config.maximum = maximum;
    m_ph = std::make_unique<InputCombination<double>>(wxID_ANY, label, detail->GetUnit(), detail, config);
    m_ph->UpdateValidator();
    m_ph->TransferDetailToWindow();
    AddLocalizableControl(m_ph.get());
    AddToDetailContainerWindows(m_ph.get());
    BindControlToOnFieldUpdate(m_ph.get(), dvCHANGE_EVENT);
    ConnectControlToStatusBar(m_ph.get());
}

// Builds the row from three separate controls, because the unit comes from a detail of its own.
// The unit is plain text read once, so it can't change while the dialog is open and the limits
// passed in stay right. The returned pointer is not owned by the caller; the panel destroys the
// control as its child.
DvValidatedDoubleTextCtrl* dvCO2CalculatorPanel::AddInputCombinationUnitControl(const wxString& label,
                                                                                const wxString& key,
                                                                                const wxString& unitKey, double minimum,
                                                                                double maximum) {
    const DataCombinationConfig rowConfig = RowConfig();
    ValidatedDoubleTextCtrlConfig config;
    config.parent = this;
    config.validator.minValue = minimum;
    config.validator.maxValue = maximum;
    config.detail = GetLiquidDetail(key);
    config.size = rowConfig.textSize;
    config.style = wxTE_RIGHT | wxTE_RICH2;
    // The panel's own commit reports the change.
    config.postsChangeEvent = false;

    auto* text =
        new DvStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxString(), wxS(":"), wxString());
    auto* ctrl = new DvValidatedDoubleTextCtrl(config);
    const DetailData* unit = GetLiquidDetail(unitKey);
    // Shows a unit of mg/l as "[mg/l]", and "[]" when the liquid has no unit detail.
    auto* unitLabel =
        new wxStaticText(this, wxID_ANY, wxS("[") + (unit != nullptr ? unit->GetStringValue() : wxString()) + wxS("]"));
    m_grid->Add(text, rowConfig.labelFlags);
    m_grid->Add(ctrl, rowConfig.textFlags);
    m_grid->Add(unitLabel);
    AddLocalizableControl(text);
    AddToDetailContainerWindows(ctrl);
    // Listens for Enter, as the control posts no change event of its own; the pH row is bound to
    // dvCHANGE_EVENT instead.
    BindControlToOnFieldUpdate(static_cast<wxWindow*>(ctrl), wxEVT_TEXT_ENTER);
    ConnectControlToStatusBar(ctrl);
    return ctrl;
}

// Binds no update event, since the CO2 is a result and not an input. It is still added to the
// detail windows, like the input rows, and shows two decimals.
void dvCO2CalculatorPanel::AddDoubleOutputCombinationControl(const wxString& label, const wxString& key) {
    DetailData* detail = GetLiquidDetail(key);
    DataCombinationConfig config = RowConfig();
    config.format = DvTextCtrlFormat::Fixed;
    config.digits = 2;
    m_co2 = std::make_unique<OutputCombination<double>>(label, detail->GetUnit(), detail, config);
    if (wxStatusBar* statusBar = GetStatusBar()) m_co2->SetStatusBar(statusBar);
    AddToDetailContainerWindows(m_co2.get());
    AddLocalizableControl(m_co2.get());
}

// The panel class is local to this file, so the dialog reaches it through this cast. A null window
// gives null, which lets the dialog's accessors be called without a panel.
dvCO2CalculatorPanel* PanelOf(wxWindow* window) { return dynamic_cast<dvCO2CalculatorPanel*>(window); }

} // namespace

dvCO2CalculatorDialog::dvCO2CalculatorDialog(Project* project, int liquid, wxWindow* parent, wxWindowID id,
                                             const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                                             const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name), m_project(project), m_liquid(liquid) {
    // The copy has to come before the CO2 switch is set below, so that it holds the liquid's own
    // setting. If the liquid has no detail list, m_saved stays null.
    if (const DetailList* details = m_project->GetLiquidDetails(m_liquid))
        m_saved = std::make_unique<DetailList>(*details);
    m_savedStatus = m_project->GetStatus();
    m_savedHighStatus = m_project->GetHighStatus();
    m_savedChanged = m_project->GetChanged();
    // If the switch was off, this alone makes OK count as a change, even with the inputs
    // untouched. If it was already on, OK without a new input ends like Cancel.
    if (DetailData* calculate = m_project->FindLiquidDetail(wxS("liquid/calculate.co2"), m_liquid))
        calculate->SetValue(true);
    // The controls come first: BindEvents uses the two buttons.
    CreateControls();
    BindEvents();
}

dvCO2CalculatorDialog::~dvCO2CalculatorDialog() = default;

void dvCO2CalculatorDialog::CreateControls() {
    m_panel = new dvCO2CalculatorPanel(m_project, m_liquid, this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxTAB_TRAVERSAL, wxString());
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_okButton = new DvButton(this, wxID_OK, wxS("OK"));
    m_cancelButton = new DvButton(this, wxID_CANCEL, wxS("Cancel"));
    buttons->Add(m_okButton, 0, wxALL, 5);
    buttons->Add(m_cancelButton, 0, wxALL, 5);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_panel, 0, wxEXPAND | wxALL, 5);
    box->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(box);
    Fit();
}

// The handlers don't skip the button events, so the toolkit's own handling of wxID_OK and
// wxID_CANCEL does not run and these handlers alone decide how the dialog ends.
void dvCO2CalculatorDialog::BindEvents() {
    m_okButton->Bind(wxEVT_BUTTON, &dvCO2CalculatorDialog::OnOK, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &dvCO2CalculatorDialog::OnCancel, this);
    Bind(wxEVT_CLOSE_WINDOW, &dvCO2CalculatorDialog::OnClose, this);
}

void dvCO2CalculatorDialog::OnOK(wxCommandEvent&) {
    // A failed check leaves the dialog open with the project unrestored. The transfer has to
    // precede the comparison below, so that a number typed but not yet committed counts too.
    if (m_panel == nullptr || !m_panel->Validate() || !m_panel->TransferDataFromWindow()) return;
    if (!ChangesTheWater()) {
        // Looking at the CO2 is no edit: the recalculations made while the
        // dialog was open and the status they set go, as on Cancel.
        RestoreData();
        // The caller sees Cancel although OK was pressed, and so can take wxID_OK to mean that the
        // water changed.
        SetReturnCode(wxID_CANCEL);
        EndDialog(wxID_CANCEL);
        return;
    }
    m_project->SetChanged(true);
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}

void dvCO2CalculatorDialog::OnCancel(wxCommandEvent&) {
    RestoreData();
    SetReturnCode(wxID_CANCEL);
    EndDialog(wxID_CANCEL);
}

void dvCO2CalculatorDialog::OnClose(wxCloseEvent& event) {
    // A dialog that ended with OK keeps what was entered. The toolkit's own
    // close handling then ends an open dialog (through Cancel, which
    // restores again: the same values).
    if (GetReturnCode() != wxID_OK) RestoreData();
    event.Skip();
}

// Compares the values as text with the saved ones, not whether a field was touched: a pH taken
// from 7.5 to 8 and back to 7.5 is no change. A detail missing on either side is passed over.
bool dvCO2CalculatorDialog::ChangesTheWater() const {
    // With no saved copy there is nothing to compare with or go back to, so OK keeps what was
    // entered.
    if (!m_saved) return true;
    // What the engineer can change here: the three inputs, and the CO2
    // calculation that confirming switches on.
    for (const wchar_t* key : {L"liquid/ph", L"liquid/temp.orig", L"liquid/hco3.orig", L"liquid/calculate.co2"}) {
        const DetailData* now = m_project->FindLiquidDetail(key, m_liquid);
        const DetailData* before = m_saved->GetDetail(key);
        if (now != nullptr && before != nullptr && now->GetValueAsString() != before->GetValueAsString()) return true;
    }
    return false;
}

// Leaves the saved state as it is, so a second run, as when Cancel is followed by a close, puts
// the same values back.
void dvCO2CalculatorDialog::RestoreData() const {
    // Runs inside the dialog's handlers: a failing recalculation is logged
    // and the dialog still ends.
    try {
        // The copied values include the CO2 switch, so the recalculation below runs with the
        // liquid's own setting again.
        if (m_saved)
            if (DetailList* details = m_project->GetLiquidDetails(m_liquid)) details->CopyValues(*m_saved);
        m_project->Calculate();
    } catch (const std::exception& e) {
        m_project->Log(std::string("Exception in  dvCO2CalculatorDialog::RestoreData: ") + e.what());
    }
    // Last, whatever the recalculation did: setting a status below the
    // highest one marks the project, and the commits made while the dialog
    // was open marked it too.
    m_project->ResetStatus(m_savedHighStatus);
    m_project->SetStatus(m_savedStatus);
    // Has to follow SetStatus: with a saved highest status of 2, a status of 1 and an unmarked
    // project, SetStatus(1) marks the project and this line takes the mark off again.
    m_project->SetChanged(m_savedChanged);
}

// This and the accessors below give null when there is no panel or its row has not been built, so
// callers have to check.
wxTextCtrl* dvCO2CalculatorDialog::PhInput() const {
    return PanelOf(m_panel) != nullptr ? PanelOf(m_panel)->PhInput() : nullptr;
}

wxTextCtrl* dvCO2CalculatorDialog::TemperatureInput() const {
    return PanelOf(m_panel) != nullptr ? PanelOf(m_panel)->TemperatureInput() : nullptr;
}

wxTextCtrl* dvCO2CalculatorDialog::Hco3Input() const {
    return PanelOf(m_panel) != nullptr ? PanelOf(m_panel)->Hco3Input() : nullptr;
}

wxTextCtrl* dvCO2CalculatorDialog::CO2Output() const {
    return PanelOf(m_panel) != nullptr ? PanelOf(m_panel)->CO2Output() : nullptr;
}
