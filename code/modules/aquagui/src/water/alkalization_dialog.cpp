/*
 * Works out the dose of an alkalizing agent for the feed water from an amount, a target pH or a
 * target conductivity. Figures live in three places: the texts of the fields, m_values, which the
 * validators connect to the fields, and the project's "liquid/alk.*" details, which the transfers
 * connect to m_values. A calculation reads and writes m_values; Apply carries them into the
 * details, while Cancel puts back the copies taken in the constructor. SaveAlkalization is a
 * separate step after Apply: it reads those details and writes the result into the water itself.
 */
#include <aquagui/water/alkalization_dialog.h>

#include "controls/dv_translate.h"

#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_transfer_detail.h>
#include <aquagui/controls/dv_validators.h>
#include <aquagui/controls/image_loader.h>
#include <aquagui/widgets/dv_helpfileprovider.h>

#include <aquadata/masterdatabase.h>
#include <aquaproject/chemistry/detail_utility.h>
#include <aquaproject/detail_list.h>
#include <aquaproject/project.h>
#include <aquaproject/settings.h>
#include <aquaproject/unit_system_manager.h>

#include <aquashared/unitconverter.h>

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <utility>

using aquagui_detail::Translate;

namespace {

constexpr int kBorder = 3;
constexpr int kStaticId = wxID_STATIC; // 5105
const wxColour kInputColour(255, 248, 208);

// What a detail binding does: transfer only, or transfer and mark the
// project changed.
constexpr int kTransfer = TransferFlags::FromWindow;
constexpr int kTransferAndMark = TransferFlags::FromWindow | TransferFlags::MarksChanged;

// Validator flags: inclusive limits that clamp; a lower limit that colours.
constexpr int kClampedInput = ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum | ValidatorFlags::Clamp;
constexpr int kOutput = ValidatorFlags::BelowMinimum;
// Upper limit of the fields that have no range of their own. The conductivity has it until the
// first calculation sets a narrower one.
constexpr double kMaxValue = 999999.0;

const std::u8string kCelsius = u8"°C";

// The agents come from the catalogue of this module type, whatever the type of the open project.
const char* const kAgentModuleType = "CP";
const char* const kHelpSection = "cp-water.htm#alkalize";

// The unit-checked difference of two sums of ions.
IonConcentration Subtract(const IonConcentration& left, const IonConcentration& right) {
    // Ions in different units have no meaningful difference, so this throws instead of returning a
    // number.
    if (left.unit != right.unit)
        throw std::invalid_argument("Cannot subtract ions with different units: " + left.unit + " vs " + right.unit);
    return IonConcentration(left.value - right.value, left.unit);
}

// The member pointers choose the ions that count. The sum starts at zero in the unit of sodium, so
// the result has a unit even for an empty list.
IonConcentration Sum(const Ions& ions, std::initializer_list<IonConcentration Ions::*> members) {
    IonConcentration sum(0.0, ions.na.unit);
    for (IonConcentration Ions::*member : members) sum += ions.*member;
    return sum;
}

// With low 0 and high 10 a value of 12 gives 10. If low is above high the result is low, so
// callers put the limits in order first where they may be reversed.
double Clamped(double value, double low, double high) { return std::max(low, std::min(high, value)); }

// Null for a null control, for one without a validator and for one with a validator of another
// kind. The pointer leads to the control's own copy of the validator, so limits set through it
// take effect in that control.
DoubleValidator* DoubleValidatorOf(wxWindow* control) {
    return control != nullptr ? dynamic_cast<DoubleValidator*>(control->GetValidator()) : nullptr;
}

} // namespace

// The project must not be null, and the project and the help provider must outlive the dialog,
// which keeps pointers to both. The order matters: the copies for Cancel come before the first
// write to a detail.
AlkalizationDialog::AlkalizationDialog(Project* project, wxWindow* parent, const DVHelpFileProvider& helpProvider,
                                       wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                                       long style)
    : m_project(project), m_helpProvider(&helpProvider) {
    if (m_project == nullptr) throw std::invalid_argument("AlkalizationDialog: no project");
    // Building the dialog reads the feed water into the details "liquid/alk.*";
    // Cancel puts them and the changed mark back.
    for (const auto& [key, detail] : *m_project->GetProjectData()->GetDetails())
        if (key.StartsWith(wxS("liquid/alk."))) m_savedDetails.emplace_back(key, std::make_unique<DetailData>(detail));
    m_savedChanged = m_project->GetChanged();
    // Before Create, because the controls are built from the agent list: the choice takes its
    // names, and the output area the cation of the selected agent.
    LoadAlkalizingAgents();
    Create(parent, id, caption, pos, size, style);
}

AlkalizationDialog::~AlkalizationDialog() = default;

// Loads and calculates as well as building the window, since CreateControls does all three. An
// exception from a missing detail passes through here and out of the constructor.
bool AlkalizationDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                const wxSize& size, long style) {
    // Keeps command events of the controls from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    // Fits the dialog to its contents and makes that its smallest size.
    if (GetSizer() != nullptr) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// ---------------------------------------------------------------------------
// Layout

void AlkalizationDialog::CreateControls() {
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_mainSizer->Add(row, 0, wxALL, kBorder);

    auto* left = new wxBoxSizer(wxVERTICAL);
    row->Add(left, 0, wxALL, kBorder);
    left->Add(CreateAlkModeSelection(this), 0, wxALL, kBorder);
    left->Add(new wxStaticLine(this, kStaticId), 0, wxEXPAND | wxALL, kBorder);
    left->Add(CreateInputArea(this), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    row->Add(new wxStaticLine(this, kStaticId, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0, wxEXPAND | wxALL,
             kBorder);
    row->Add(CreateOutputArea(this), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    m_mainSizer->Add(new wxStaticLine(this, kStaticId), 0, wxEXPAND | wxALL, kBorder);
    m_mainSizer->Add(CreateButtonRow(this), 0, wxALIGN_RIGHT | wxALL, kBorder);
    SetSizer(m_mainSizer);

    // The order from here on matters: the controls exist, then they get validators and bindings,
    // and only then are values loaded and moved into them.
    SetValidators();
    CreateStatusbar();
    SetupTransfer();
    ConnectEvents();
    // Fills the details from the water, selects the basis and collects the ions. The transfer
    // after it takes the details into m_values, from which the calculation gets its input.
    LoadAlkalization();
    TransferDetailsToWindow();
    // Runs for the limits it sets in the validators. Its figures in m_values are replaced by the
    // stored ones in the next transfer.
    CalculateAlkalization();
    // The stored values again, now with the limits the calculation found.
    TransferDetailsToWindow();
    InitOnFirstCalculation();

    // The methods that need SelectedAgent check HasAgent themselves; here the controls are
    // switched off so that the user sees it too. Help and Cancel stay usable.
    if (!HasAgent()) {
        // Nothing can be dosed: the fields stay as stored and nothing applies.
        for (wxWindow* control :
             std::initializer_list<wxWindow*>{m_amountRadio, m_phRadio, m_conductivityRadio, m_agentChoice, m_amount,
                                              m_targetPh, m_conductivity, m_temperature, m_applyButton})
            control->Disable();
        m_statusBar->SetStatusText(wxS("No alkalizing agent in the catalogue"), 0);
    }
}

wxSizer* AlkalizationDialog::CreateAlkModeSelection(wxWindow* parent) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(new DvStaticText(parent, kStaticId, wxS("Calculation based on"), wxS(":")), 0,
               wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // wxRB_GROUP starts the group and the next two buttons join it, so that choosing one clears
    // the others.
    m_amountRadio = new wxRadioButton(parent, kAmountBasisId, Translate(wxS("Alkalizing agent")), wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP);
    m_phRadio = new wxRadioButton(parent, kPhBasisId, wxS("pH"));
    m_conductivityRadio = new wxRadioButton(parent, kConductivityBasisId, Translate(wxS("Conductivity")));
    for (wxRadioButton* radio : {m_amountRadio, m_phRadio, m_conductivityRadio}) {
        // No choice is made here: EnableAlkModeCtrls selects the button from the stored basis
        // later.
        radio->SetValue(false);
        sizer->Add(radio, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    }
    return sizer;
}

// Measures with a temporary text control, so the widths follow the font such a field really uses.
// With "0" 6 pixels wide and the long text 63, input is 57, output 63 + 10 = 73 and readout 48.
// The height of -1 leaves it to the control.
void AlkalizationDialog::GetNumFieldWidths(wxSize& input, wxSize& output, wxSize& readout) {
    int w = 0;
    int z = 0;
    auto* probe = new wxTextCtrl(this, wxID_ANY);
    probe->GetTextExtent(wxS("0.123456789"), &w, nullptr);
    probe->GetTextExtent(wxS("0"), &z, nullptr);
    // Removed at once, so that the probe does not stay on the dialog or among the children that
    // the transfers walk.
    probe->Destroy();
    input = wxSize(w - z, -1);
    // Multiplies before dividing, as these are integers: 5 * 7 / 3 gives 11, while 5 / 3 * 7 would
    // give 7.
    output = wxSize(w + 5 * z / 3, -1);
    readout = wxSize(8 * z, -1);
}

// Four columns: the name, the entry field, its unit, and read-only figures that go with the entry.
// The controls are children of the dialog itself, not of a panel, which ValuesFromFields and
// ValuesToFields rely on when they walk its children.
wxSizer* AlkalizationDialog::CreateInputArea(wxWindow* parent) {
    wxSize inputSize;
    wxSize outputSize;
    wxSize readoutSize;
    GetNumFieldWidths(inputSize, outputSize, readoutSize);
    const std::string system = DisplayUnitSystem();
    // Shows the unit in the display unit system as it is when the dialog is built; the label does
    // not follow a later change.
    const auto unitLabel = [&](const std::string& unit) {
        return new wxStaticText(parent, kStaticId, wxString::FromUTF8(UnitSystemManager::GetUnit(unit, system, true)));
    };
    const auto celsiusLabel = [&] {
        return new wxStaticText(parent, kStaticId,
                                wxString::FromUTF8(UnitSystemManager::GetUnit(kCelsius, system, true)));
    };
    // Entry fields carry the input colour, which tells them from the read-only ones beside them.
    const auto input = [&] {
        auto* field =
            new DvTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, inputSize, wxTE_RIGHT | wxTE_RICH2);
        field->SetBackgroundColour(kInputColour);
        return field;
    };
    const auto readonly = [&](const wxSize& size) {
        return new DvTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, size,
                              wxTE_RIGHT | wxTE_RICH2 | wxTE_READONLY);
    };
    const auto rowLabel = [&](const wxString& text) { return new DvStaticText(parent, kStaticId, text, wxS(":")); };
    const auto plain = [&](const wxString& text) { return new wxStaticText(parent, kStaticId, text); };
    const wxSizerFlags cell = wxSizerFlags(0).Align(wxALIGN_CENTER_VERTICAL).Border(wxALL, kBorder);
    const wxSizerFlags labelCell =
        wxSizerFlags(0).Align(wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT).Border(wxALL, kBorder);

    auto* grid = new wxFlexGridSizer(4, 0, 0);

    wxArrayString names;
    // The names go in in the order of m_agents, so the selection index of the choice is also the
    // index of the agent.
    for (const Agent& agent : m_agents) names.Add(agent.name);
    m_agentChoice = new wxChoice(parent, kAgentId, wxDefaultPosition, wxDefaultSize, names);
    // An empty list has no entry 0 to select.
    if (HasAgent()) m_agentChoice->SetSelection(m_agentIndex);
    m_amount = input();
    m_amountMeql = readonly(outputSize);
    // The choice stands in the name column: it says what the amount beside it is an amount of.
    grid->Add(m_agentChoice, wxSizerFlags(cell).Expand());
    grid->Add(m_amount, cell);
    grid->Add(unitLabel("mg/l"), cell);
    // Two controls share the fourth column, so they need a sizer of their own to count as one cell
    // of the grid.
    auto* amountMeql = new wxBoxSizer(wxHORIZONTAL);
    amountMeql->Add(m_amountMeql, cell);
    amountMeql->Add(unitLabel("meq/l"), cell);
    grid->Add(amountMeql);

    m_targetPh = input();
    m_plantPh = readonly(readoutSize);
    m_plantTemperature = readonly(readoutSize);
    grid->Add(rowLabel(wxS("pH")), labelCell);
    grid->Add(m_targetPh, cell);
    grid->Add(plain(wxS("[-]")), cell);
    // Reads as "pH ... @ ... °C": the pH at the plant's temperature.
    auto* plant = new wxBoxSizer(wxHORIZONTAL);
    plant->Add(plain(wxS("pH")), cell);
    plant->Add(m_plantPh, cell);
    plant->Add(plain(wxS("@")), cell);
    plant->Add(m_plantTemperature, cell);
    plant->Add(celsiusLabel(), cell);
    grid->Add(plant);

    m_conductivity = input();
    m_referencePh = readonly(readoutSize);
    m_referenceTemperature = readonly(readoutSize);
    grid->Add(rowLabel(wxS("Conductivity")), labelCell);
    grid->Add(m_conductivity, cell);
    grid->Add(unitLabel("uS/cm"), cell);
    // The same for the reference temperature.
    auto* reference = new wxBoxSizer(wxHORIZONTAL);
    reference->Add(plain(wxS("pH")), cell);
    reference->Add(m_referencePh, cell);
    reference->Add(plain(wxS("@")), cell);
    reference->Add(m_referenceTemperature, cell);
    reference->Add(celsiusLabel(), cell);
    grid->Add(reference);

    m_temperature = input();
    grid->Add(rowLabel(wxS("Temperature")), labelCell);
    grid->Add(m_temperature, cell);
    grid->Add(celsiusLabel(), cell);
    // Fills the fourth cell, as the temperature has no figures beside it.
    grid->AddSpacer(0);
    return grid;
}

// Three columns: the name, then the same quantity by mass and by equivalents. The rows show the
// agent's ionised cation, the hydroxide, and the amount of the agent's ion that the cation
// exchanger takes up.
wxSizer* AlkalizationDialog::CreateOutputArea(wxWindow* parent) {
    wxSize inputSize;
    wxSize outputSize;
    wxSize readoutSize;
    GetNumFieldWidths(inputSize, outputSize, readoutSize);
    const std::string system = DisplayUnitSystem();
    const auto unitLabel = [&](const std::string& unit) {
        return new wxStaticText(parent, kStaticId, wxString::FromUTF8(UnitSystemManager::GetUnit(unit, system, true)));
    };
    const auto output = [&] {
        return new DvTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, outputSize,
                              wxTE_RIGHT | wxTE_RICH2 | wxTE_READONLY);
    };
    const wxSizerFlags cell = wxSizerFlags(0).Align(wxALIGN_CENTER_VERTICAL).Border(wxALL, kBorder);
    const wxSizerFlags labelCell =
        wxSizerFlags(0).Align(wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT).Border(wxALL, kBorder);
    const wxSizerFlags unitCell = wxSizerFlags(0).Align(wxALIGN_CENTER_HORIZONTAL).Border(wxALL, kBorder);

    auto* grid = new wxFlexGridSizer(3, 0, 0);
    // Empty corner above the names, so that the two units land above their columns.
    grid->Add(5, 5);
    grid->Add(unitLabel("mg/l"), unitCell);
    grid->Add(unitLabel("meq/l"), unitCell);

    // A plain wxTextCtrl, so the walks over DvTextCtrl children pass it by. OnAlkAgentSelected has
    // to renew its text itself.
    m_cationName = new wxTextCtrl(parent, wxID_ANY, HasAgent() ? SelectedAgent().cationName : wxString(),
                                  wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    m_ionisedMgl = output();
    m_ionisedMeql = output();
    grid->Add(m_cationName, cell);
    grid->Add(m_ionisedMgl, cell);
    grid->Add(m_ionisedMeql, cell);

    m_hydroxideMgl = output();
    m_hydroxideMeql = output();
    grid->Add(new DvStaticText(parent, kStaticId, wxS("OH-"), wxS(":")), labelCell);
    grid->Add(m_hydroxideMgl, cell);
    grid->Add(m_hydroxideMeql, cell);

    // SaveAlkalizerOutput fills this row from the agent ion figures, and SaveAlkalization later
    // stores them as the water's ammonium.
    m_removedMgl = output();
    m_removedMeql = output();
    grid->Add(new DvStaticText(parent, kStaticId, wxS("Removed by SAC"), wxS(":")), labelCell);
    grid->Add(m_removedMgl, cell);
    grid->Add(m_removedMeql, cell);
    return grid;
}

wxSizer* AlkalizationDialog::CreateButtonRow(wxWindow* parent) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_helpButton = new DvBitmapButton(parent, kHelpId, ImageLoader::LoadBitmapResource(wxS("/icons/i16/help.xpm")),
                                      nullptr, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator,
                                      wxButtonNameStr, wxS("Display help"));
    m_applyButton = new DvButton(parent, kApplyId, wxS("Apply"));
    m_cancelButton = new DvButton(parent, kCancelId, wxS("Cancel"));
    sizer->Add(m_helpButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    sizer->Add(m_applyButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Sets Cancel a little apart from Apply.
    sizer->Add(5, 5);
    sizer->Add(m_cancelButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return sizer;
}

void AlkalizationDialog::CreateStatusbar() {
    // A wxDialog has no place of its own for a status bar, so it is an ordinary child at the end
    // of the main sizer, which must exist by now.
    m_statusBar = new DvStatusBar(this, wxID_ANY, wxSTB_ELLIPSIZE_END | wxSTB_SHOW_TIPS | wxBORDER_NONE);
    // Two fields of 110 pixels; the third takes the remaining width.
    const int widths[] = {110, 110, -1};
    m_statusBar->SetFieldsCount(3, widths);
    m_mainSizer->Add(m_statusBar, 0, wxEXPAND);
    ConnectStatusbar();
}

// The four entry fields share the one bar, so it must have been created before this call.
void AlkalizationDialog::ConnectStatusbar() {
    for (DvTextCtrl* input : {m_amount, m_targetPh, m_conductivity, m_temperature}) input->SetStatusBar(m_statusBar);
}

// ---------------------------------------------------------------------------
// Validators and bindings

void AlkalizationDialog::SetValidators() {
    // The pH and temperature ranges come from the settings of the project's module type. The
    // limits given here for amount, pH and conductivity hold until UpdateLimits finds the ones
    // that fit the water and the agent.
    const std::string moduleType = m_project->GetModuleType();
    const DetailData ph = Settings::GetSetting(moduleType, "ph.range.alk", "-", "-", "-");
    const DetailData temperature = Settings::GetSetting(moduleType, "temp.init", "-", "-", "-");
    // The temperature limits are kept in °C and converted below, because the validator compares
    // them with the number the user sees.
    const std::string system = DisplayUnitSystem();
    using Format = DvTextCtrlFormat;
    // SetValidator keeps a copy, so the temporary may go. The copy still points at the member of
    // m_values, which therefore has to live as long as the control.
    const auto set = [](wxWindow* control, double* value, Format format, int digits, int flags, double minimum,
                        double maximum) {
        control->SetValidator(DoubleValidator(value, format, digits, flags, minimum, maximum, 0.0));
    };
    set(m_amount, &m_values.amountMgl, Format::Automatic, 6, kClampedInput, 0.0, 10.0);
    set(m_amountMeql, &m_values.amountMeql, Format::Fixed, 5, kOutput, 0.0, kMaxValue);
    set(m_targetPh, &m_values.ph, Format::Automatic, 4, kClampedInput, ph.GetMinValue(), ph.GetMaxValue());
    set(m_plantPh, &m_values.plantPh, Format::Fixed, 2, 0, 0.0, kMaxValue);
    set(m_referencePh, &m_values.referencePh, Format::Fixed, 2, 0, 0.0, kMaxValue);
    set(m_plantTemperature, &m_values.plantTemperature, Format::Fixed, 2, 0, 0.0, kMaxValue);
    set(m_referenceTemperature, &m_values.referenceTemperature, Format::Fixed, 2, 0, 0.0, kMaxValue);
    set(m_conductivity, &m_values.conductivity, Format::Automatic, 6, kClampedInput, 0.0, kMaxValue);
    set(m_ionisedMgl, &m_values.ionisedMgl, Format::Fixed, 5, kOutput, 0.0, kMaxValue);
    set(m_ionisedMeql, &m_values.ionisedMeql, Format::Fixed, 5, kOutput, 0.0, kMaxValue);
    set(m_hydroxideMgl, &m_values.hydroxideMgl, Format::Fixed, 5, kOutput, 0.0, kMaxValue);
    set(m_hydroxideMeql, &m_values.hydroxideMeql, Format::Fixed, 5, kOutput, 0.0, kMaxValue);
    set(m_removedMgl, &m_values.removedMgl, Format::Fixed, 5, kOutput, 0.0, kMaxValue);
    set(m_removedMeql, &m_values.removedMeql, Format::Fixed, 5, kOutput, 0.0, kMaxValue);
    set(m_temperature, &m_values.temperature, Format::Automatic, 6, kClampedInput,
        UnitSystemManager::FromISO(kCelsius, system, temperature.GetMinValue()),
        UnitSystemManager::FromISO(kCelsius, system, temperature.GetMaxValue()));
}

// Ties each detail to its member of m_values and its control. An entry left out here would be
// neither loaded from the project nor stored by Apply.
void AlkalizationDialog::SetupTransfer() {
    const auto bind = [this](const char* key, int mode, double* value, wxWindow* control) {
        // The binding keeps the address of the detail, so the details must stay where they are
        // while the dialog lives. ProjectDetail throws for a missing key, and then the dialog is
        // not built.
        m_transfers.push_back(std::make_unique<TransferDetail>(mode, value, control, &ProjectDetail(key)));
    };
    // The four entries mark the project as changed; the other bindings carry figures that follow
    // from them or from the water, and do not.
    bind("liquid/alk.1.add.mgl", kTransferAndMark, &m_values.amountMgl, m_amount);
    bind("liquid/alk.1.add.meql", kTransfer, &m_values.amountMeql, m_amountMeql);
    bind("liquid/alk.ph", kTransferAndMark, &m_values.ph, m_targetPh);
    bind("liquid/alk.ph.plant", kTransfer, &m_values.plantPh, m_plantPh);
    bind("liquid/alk.ph.ref", kTransfer, &m_values.referencePh, m_referencePh);
    bind("liquid/alk.temp.plant", kTransfer, &m_values.plantTemperature, m_plantTemperature);
    bind("liquid/alk.temp.ref", kTransfer, &m_values.referenceTemperature, m_referenceTemperature);
    bind("liquid/alk.cond", kTransferAndMark, &m_values.conductivity, m_conductivity);
    bind("liquid/alk.temp", kTransferAndMark, &m_values.temperature, m_temperature);
    bind("liquid/alk.1.mgl", kTransfer, &m_values.ionisedMgl, m_ionisedMgl);
    bind("liquid/alk.1.meql", kTransfer, &m_values.ionisedMeql, m_ionisedMeql);
    bind("liquid/alk.oh.mgl", kTransfer, &m_values.hydroxideMgl, m_hydroxideMgl);
    bind("liquid/alk.oh.meql", kTransfer, &m_values.hydroxideMeql, m_hydroxideMeql);
    bind("liquid/alk.sac.mgl", kTransfer, &m_values.removedMgl, m_removedMgl);
    bind("liquid/alk.sac.meql", kTransfer, &m_values.removedMeql, m_removedMeql);
}

void AlkalizationDialog::ConnectEvents() {
    // Enter in a field starts a calculation; typing alone does not.
    for (DvTextCtrl* input : {m_amount, m_targetPh, m_conductivity, m_temperature})
        input->Bind(wxEVT_TEXT_ENTER, &AlkalizationDialog::OnFieldUpdate, this);
    // Button and choice events rise from the control to the dialog, which tells them apart by id.
    for (int id : {kAmountBasisId, kPhBasisId, kConductivityBasisId})
        Bind(wxEVT_RADIOBUTTON, &AlkalizationDialog::OnCalcTypeSelected, this, id);
    Bind(wxEVT_CHOICE, &AlkalizationDialog::OnAlkAgentSelected, this, kAgentId);
    Bind(wxEVT_BUTTON, &AlkalizationDialog::OnApplyClick, this, kApplyId);
    // Cancel, and Escape as the Cancel button.
    Bind(wxEVT_BUTTON, &AlkalizationDialog::OnCancelClick, this, kCancelId);
    Bind(wxEVT_BUTTON, &AlkalizationDialog::OnOpenHelpClick, this, kHelpId);
    Bind(wxEVT_CLOSE_WINDOW, &AlkalizationDialog::OnClose, this);
}

// ---------------------------------------------------------------------------
// Loading

void AlkalizationDialog::LoadAlkalizingAgents() {
    // The agent's key as stored by SaveAlkalization. If no row has it, the index stays 0 and the
    // first agent is selected.
    const wxString stored = ProjectDetail("liquid/alk.1.add.name").GetStringValue();
    m_agents.clear();
    m_agentIndex = 0;
    for (const DBObjects::Medium& row : MasterDatabase::GetMediums(kAgentModuleType)) {
        // The size before the push is the index this row is about to get. Should two rows share
        // the key, the later one is selected.
        if (wxString::FromUTF8(row.ionid1) == stored) m_agentIndex = static_cast<int>(m_agents.size());
        // The keys stay as they are, since they are stored and compared; the two names are for
        // display and are translated.
        m_agents.push_back(Agent{row.ionid1, Translate(wxString::FromUTF8(row.medium1)), row.ionid2,
                                 Translate(wxString::FromUTF8(row.medium2)), row.kbvalue});
    }
}

void AlkalizationDialog::LoadAlkalization() {
    // 1. The feed water's ions; its own ammonium is an extra cation named
    // "nh4", while its nh4 entries hold the agent dosed last time.
    const DetailList* water = m_project->GetLiquidDetails(m_liquid);
    if (water == nullptr) throw std::runtime_error("AlkalizationDialog: the project has no feed water");
    // A working copy in meq/l: the changes below do not touch the water's details.
    m_ions = DetailUtility::LoadMeqlIonsFromDetailList(*water);
    // Cleared first, or the previous dose would count as part of the water and be dosed on top of
    // itself.
    m_ions.nh4.value = 0.0;
    if (LiquidDetail("liquid/x1.name").GetStringValue().CmpNoCase(wxS("nh4")) == 0) {
        // With x1 named "nh4" at 0.2 meq/l, nh4 becomes 0.2 and x1 becomes 0. Leaving x1 as it was
        // would count the same ammonium twice in the cation sum.
        m_ions.nh4 = m_ions.x1;
        m_ions.x1.value = 0.0;
    }
    if (LiquidDetail("liquid/x2.name").GetStringValue().CmpNoCase(wxS("nh4")) == 0) {
        // Added, not assigned, because x1 may have supplied ammonium already.
        m_ions.nh4 += m_ions.x2;
        m_ions.x2.value = 0.0;
    }
    // The water's own ammonium without any dose, which the alkalizer gets beside the ions.
    m_baseAmmonium = m_ions.nh4.value;

    // 2. and 3. pH and temperature at the plant; the target pH starts at the
    // water's pH until one is stored.
    const double plantPh = LiquidDetail("liquid/ph").GetDoubleValue();
    ProjectDetail("liquid/alk.ph.plant").SetValue(plantPh);
    double targetPh = ProjectDetail("liquid/alk.ph").GetDoubleValue();
    // Written as "not above zero", so that a NaN also falls back to the water's pH.
    if (!(targetPh > 0.0)) targetPh = plantPh;
    ProjectDetail("liquid/alk.ph").SetValue(targetPh);
    // This and the writes around it change the project as soon as the dialog opens, which is why
    // the constructor takes its copies first.
    ProjectDetail("liquid/alk.temp.plant").SetValue(LiquidDetail("liquid/temp").GetDoubleValue());

    // 4. The agent dosed last time.
    if (HasAgent()) {
        // SaveAlkalization left the dose in nh4.meql. The mass is worked out anew with the key of
        // the agent, because nh4.mgl holds the mass of the ion and not that of the agent.
        const double meql = LiquidDetail("liquid/nh4.meql").GetDoubleValue();
        const double mgl = UnitConverter::Instance().MeqlToMgl(meql, SelectedAgent().key);
        ProjectDetail("liquid/alk.1.add.mgl").SetValue(mgl);
        ProjectDetail("liquid/alk.1.add.meql").SetValue(meql);
    }

    // 5. and 6.
    EnableAlkModeCtrls();
    m_autoBalance = LiquidDetail("liquid/balance.auto").GetBoolValue();
    m_balanceWithPh = LiquidDetail("liquid/balance.ph").GetBoolValue();

    // 7. The water's ion sums, for the make-up of automatic balancing.
    const IonConcentration cations = Sum(m_ions, {&Ions::na, &Ions::ca, &Ions::mg, &Ions::k, &Ions::sr, &Ions::ba,
                                                  &Ions::fe2, &Ions::mn, &Ions::al, &Ions::x1, &Ions::x2, &Ions::nh4});
    const IonConcentration anions = Sum(m_ions, {&Ions::cl, &Ions::so4, &Ions::co3, &Ions::hco3, &Ions::no3, &Ions::f,
                                                 &Ions::po4, &Ions::br, &Ions::as3, &Ions::as5, &Ions::y1, &Ions::y2});
    // Cations of 5.2 and anions of 5.0 meq/l give a difference of 0.2 and a sum of 10.2. Without
    // automatic balancing the difference is 0 and the units are not compared.
    m_ionDifference = m_autoBalance ? Subtract(cations, anions).value : 0.0;
    m_ionSum = (cations + anions).value;
}

void AlkalizationDialog::EnableAlkModeCtrls() {
    // A stored text other than "ph" and "cond", the empty one included, means the amount. SetValue
    // on a radio button sends no event, so the fields are enabled by the call at the end and not
    // by OnCalcTypeSelected.
    m_basis = ProjectDetail("liquid/alk.type").GetStringValue();
    if (m_basis == wxS("ph"))
        m_phRadio->SetValue(true);
    else if (m_basis == wxS("cond"))
        m_conductivityRadio->SetValue(true);
    else
        m_amountRadio->SetValue(true);
    EnableBasisFields();
}

void AlkalizationDialog::EnableBasisFields() {
    // One of the three fields is open at a time, the one the calculation starts from. The
    // temperature is left alone, as it counts for each basis.
    const bool ph = m_basis == wxS("ph");
    const bool conductivity = m_basis == wxS("cond");
    m_targetPh->Enable(ph);
    m_conductivity->Enable(conductivity);
    m_amount->Enable(!ph && !conductivity);
}

// ---------------------------------------------------------------------------
// Transfers

void AlkalizationDialog::ValuesFromFields() {
    // Reads the read-only and disabled fields as well, so m_values as a whole match the texts
    // afterwards. Children without a validator are passed over.
    for (wxWindow* child : GetChildren())
        if (auto* field = dynamic_cast<DvTextCtrl*>(child); field != nullptr && field->GetValidator() != nullptr)
            field->GetValidator()->TransferFromWindow();
    // The values now come from the fields, so there is no calculated result waiting to be stored.
    m_calculatedSinceTransfer = false;
}

void AlkalizationDialog::ValuesToFields() {
    // The reverse way: the fields take their texts from m_values. Afterwards both agree, so the
    // flag is cleared here too.
    for (wxWindow* child : GetChildren())
        if (auto* field = dynamic_cast<DvTextCtrl*>(child)) field->TransferDataToWindow();
    m_calculatedSinceTransfer = false;
}

void AlkalizationDialog::TransferDetailsToWindow() {
    // The details reach m_values in display units, and the next call brings them into the fields.
    // Results in m_values that were not stored are lost by this.
    TransferDetail::TransferToWindow(m_transfers, wxString::FromUTF8(DisplayUnitSystem()), 1.0);
    ValuesToFields();
    TransferDetail::TransferRangeFlags(m_transfers);
}

void AlkalizationDialog::TransferDetailsFromWindow() {
    // Right after a calculation the values hold a result the fields don't
    // show yet: that result is stored, not the older texts of the fields.
    if (!m_calculatedSinceTransfer) ValuesFromFields();
    // Set by the transfer when a binding that marks changes has stored a different value.
    bool changed = false;
    TransferDetail::TransferFromWindow(m_transfers, wxString::FromUTF8(DisplayUnitSystem()), changed, 1.0);
    // A transfer that changed nothing keeps an earlier change's mark.
    if (changed) m_project->SetChanged(true);
}

void AlkalizationDialog::InitOnFirstCalculation() {
    // A reference pH above zero shows that a result was stored before; it is then shown as it was.
    // Otherwise a first result is calculated and shown, but it reaches the details only with
    // Apply.
    if (ProjectDetail("liquid/alk.ph.ref").GetDoubleValue() > 0.0) return;
    ValuesFromFields();
    CalculateAlkalization();
    ValuesToFields();
}

void AlkalizationDialog::RestoreDetails() {
    // The contents are copied back into the existing objects, because the bindings hold their
    // addresses. A detail that no longer exists is skipped.
    DetailList* details = m_project->GetProjectData()->GetDetails();
    for (const auto& [key, saved] : m_savedDetails)
        if (DetailData* detail = details->GetDetail(key)) *detail = *saved;
    m_project->SetChanged(m_savedChanged);
}

// ---------------------------------------------------------------------------
// Calculation

Alkalizer::Input AlkalizationDialog::CreateAlkalizerInput() const {
    // Needs a selected agent; CalculateAlkalization checks that before it calls.
    const Agent& agent = SelectedAgent();
    const std::string system = DisplayUnitSystem();
    // From the display unit to °C and on to kelvin: 25 °C becomes 298.15.
    const auto kelvin = [&](double shown) { return UnitSystemManager::ToISO(kCelsius, system, shown) + 273.15; };
    const DetailData range = Settings::GetSetting(m_project->GetModuleType(), "ph.range.alk", "-", "-", "-");

    Alkalizer::Input input;
    // 1 starts from the pH, 2 from the conductivity, 3 from the amount. Other texts give 3, which
    // agrees with the radio button that EnableAlkModeCtrls selects.
    input.mode = m_basis == wxS("ph") ? 1 : m_basis == wxS("cond") ? 2 : 3;
    input.agent = agent.key;
    input.agentIon = agent.cationKey;
    // The amount and both targets are passed whatever the basis; the mode says which of them is
    // the given one.
    input.amount = m_values.amountMgl;
    input.targetPh = m_values.ph;
    input.targetConductivity = m_values.conductivity;
    input.temperature = kelvin(m_values.temperature);
    input.referenceTemperature = kelvin(m_values.referenceTemperature);
    input.plantTemperature = kelvin(m_values.plantTemperature);
    input.baseConstant = agent.kb;
    // The ions as loaded, without a dose. Each calculation starts from the same water, so repeated
    // ones do not add up.
    input.ions = m_ions;
    input.autoBalance = m_autoBalance;
    input.balanceWithPh = m_balanceWithPh;
    input.ionSum = m_ionSum;
    input.ionDifference = m_ionDifference;
    input.baseAmmonium = m_baseAmmonium;
    // The same setting that gives the pH field its first limits.
    input.maxPh = range.GetMaxValue();
    input.minPh = range.GetMinValue();
    return input;
}

void AlkalizationDialog::CalculateAlkalization() {
    // Without an agent there is nothing to dose.
    if (!HasAgent()) return;
    // The output must be in m_values before UpdateLimits runs, because that method limits the
    // values found there.
    Alkalizer alkalizer;
    alkalizer.Calculate(CreateAlkalizerInput());
    SaveAlkalizerOutput(alkalizer);
    UpdateLimits(alkalizer);
    // Set at the very end: if a step throws, the flag keeps its old state and an unfinished result
    // is not taken for a new one.
    m_calculatedSinceTransfer = true;
}

void AlkalizationDialog::SaveAlkalizerOutput(const Alkalizer& alkalizer) {
    // Changes m_values and the two salt members, but neither fields nor details. The plant and
    // reference temperatures are input and stay as they were.
    const Alkalizer::Output& output = alkalizer.GetOutput();
    const std::string system = DisplayUnitSystem();
    // The alkalizer gives equivalents in meq/l, while the fields show them in the unit of the
    // display system.
    const auto meql = [&](double value) { return UnitSystemManager::FromISO(std::string("meq/l"), system, value); };
    m_values.amountMgl = output.amount;
    m_values.amountMeql = meql(output.amountMeql);
    m_values.ph = output.ph;
    m_values.referencePh = output.referencePh;
    m_values.plantPh = output.plantPh;
    m_values.conductivity = output.conductivity;
    m_values.ionisedMgl = output.ionisedMgl;
    m_values.ionisedMeql = meql(output.ionisedMeql);
    m_values.hydroxideMgl = output.hydroxideMgl;
    m_values.hydroxideMeql = meql(output.hydroxideMeql);
    m_values.removedMgl = output.agentIonMgl;
    m_values.removedMeql = meql(output.agentIonMeql);
    // The salt figures have no field, so they are kept in members of the dialog.
    m_saltMgl = output.saltMgl;
    m_saltConductance = output.saltConductance;
}

// Takes the alkalizer by value: trying out both ends of the pH range works on a copy and leaves
// the caller's result alone.
void AlkalizationDialog::UpdateLimits(Alkalizer alkalizer) {
    const DetailData range = Settings::GetSetting(m_project->GetModuleType(), "ph.range.alk", "-", "-", "-");
    double amountLow = 0.0;
    double conductivityLow = 0.0;
    double phLow = 0.0;
    double amountHigh = 0.0;
    double conductivityHigh = 0.0;
    double phHigh = 0.0;
    // Turns the permitted pH range into ranges for the other two quantities: the amount and
    // conductivity at the lowest pH give one end, those at the highest pH the other.
    alkalizer.CalculateAmountAtPh(range.GetMinValue(), amountLow, conductivityLow, phLow);
    alkalizer.CalculateAmountAtPh(range.GetMaxValue(), amountHigh, conductivityHigh, phHigh);
    // Conductivity need not rise with the pH, so the higher pH may give the lower figure.
    // Unswapped, Clamped would return the lower end's value for any input.
    if (conductivityLow > conductivityHigh) std::swap(conductivityLow, conductivityHigh);
    if (m_basis == wxS("ph")) {
        // The pH is what was asked for; only its limits follow.
    } else if (m_basis == wxS("cond")) {
        // If 40 is the most that the pH range allows and 50 was asked for, the value becomes 40.
        m_values.conductivity = Clamped(m_values.conductivity, conductivityLow, conductivityHigh);
    } else {
        // The amount is limited in the same way, by the doses that belong to the two pH ends.
        m_values.amountMgl = Clamped(m_values.amountMgl, amountLow, amountHigh);
    }
    // The validators of all three fields get new limits, including the two fields that are
    // disabled now.
    UpdateValidators(amountLow, amountHigh, phLow, phHigh, conductivityLow, conductivityHigh);
}

void AlkalizationDialog::UpdateValidators(double amountMin, double amountMax, double phMin, double phMax,
                                          double conductivityMin, double conductivityMax) {
    // Changes the limits in the validator the control already has, so its binding to m_values and
    // its format stay. The text in the field is not touched. A control without a DoubleValidator
    // is left as it is.
    const auto limit = [](wxWindow* control, double minimum, double maximum) {
        if (DoubleValidator* validator = DoubleValidatorOf(control)) {
            validator->SetMinValue(minimum);
            validator->SetMaxValue(maximum);
        }
    };
    limit(m_amount, amountMin, amountMax);
    limit(m_targetPh, phMin, phMax);
    limit(m_conductivity, conductivityMin, conductivityMax);
}

// ---------------------------------------------------------------------------
// Saving

void AlkalizationDialog::SaveAlkalization() {
    // Without an agent nothing was dosed: the water stays as it is.
    if (!HasAgent()) return;
    // Reads its figures from the project's details and not from m_values, so Apply must have
    // stored them before. After Cancel they would be the old ones again.
    const Agent& agent = SelectedAgent();
    ProjectDetail("liquid/alk.type").SetValue(m_basis);
    // The keys are stored, not the translated names: LoadAlkalizingAgents looks for this key when
    // the dialog opens again.
    ProjectDetail("liquid/alk.1.add.name").SetValue(wxString::FromUTF8(agent.key));
    ProjectDetail("liquid/alk.1.name").SetValue(wxString::FromUTF8(agent.cationKey));

    // The pH after dosing at the plant's temperature becomes the pH of the water.
    const double ph = ProjectDetail("liquid/alk.ph.plant").GetDoubleValue();
    LiquidDetail("liquid/ph").SetValue(ph);
    // Ten to the power of -pH is in mol/l; times 1000 it is mmol/l, which equals meq/l as the ion
    // has one charge. A pH of 9 gives 0.000001 meq/l.
    const double hydrogen = std::pow(10.0, -ph) * 1000.0;
    LiquidDetail("liquid/h.plus.orig").SetValue(hydrogen);
    LiquidDetail("liquid/h.plus.unit").SetValue(wxString(wxS("meq/l")));
    LiquidDetail("liquid/h.plus.meql").SetValue(hydrogen);
    LiquidDetail("liquid/h.plus.mgl").SetValue(UnitConverter::Instance().MeqlToMgl(hydrogen, "h.plus"));

    // The agent cation, whatever the agent, is the water's ammonium.
    const double removedMgl = ProjectDetail("liquid/alk.sac.mgl").GetDoubleValue();
    const double removedMeql = ProjectDetail("liquid/alk.sac.meql").GetDoubleValue();
    // The original value goes with the unit stored beside it, so this one is the mass in mg/l.
    // LoadAlkalization reads nh4.meql as the previous dose next time.
    LiquidDetail("liquid/nh4.orig").SetValue(removedMgl);
    LiquidDetail("liquid/nh4.unit").SetValue(wxString(wxS("mg/l")));
    LiquidDetail("liquid/nh4.meql").SetValue(removedMeql);
    LiquidDetail("liquid/nh4.mgl").SetValue(removedMgl);

    const double hydroxideMeql = ProjectDetail("liquid/alk.oh.meql").GetDoubleValue();
    // Here the original value is in meq/l, and the unit beside it says so.
    LiquidDetail("liquid/oh.minus.orig").SetValue(hydroxideMeql);
    LiquidDetail("liquid/oh.minus.unit").SetValue(wxString(wxS("meq/l")));
    LiquidDetail("liquid/oh.minus.meql").SetValue(hydroxideMeql);
    LiquidDetail("liquid/oh.minus.mgl").SetValue(ProjectDetail("liquid/alk.oh.mgl").GetDoubleValue());

    // Switches automatic balancing off for the water from now on; the next time the dialog loads
    // it, the ion difference will be 0.
    LiquidDetail("liquid/balance.auto").SetValue(false);
}

// ---------------------------------------------------------------------------
// Events

void AlkalizationDialog::OnFieldUpdate(wxCommandEvent&) {
    // The full round: texts into m_values, calculation, result back into the texts. If the
    // calculation throws, the last step is left out and the fields keep what the user typed. The
    // exception ends in the log and does not reach the event loop.
    try {
        ValuesFromFields();
        CalculateAlkalization();
        ValuesToFields();
    } catch (const std::exception& e) {
        LogException("OnFieldUpdate", e);
    }
}

void AlkalizationDialog::OnCalcTypeSelected(wxCommandEvent& event) {
    try {
        const int id = event.GetId();
        // The same texts that EnableAlkModeCtrls reads and SaveAlkalization stores; "alk" stands
        // for the amount.
        m_basis = id == kPhBasisId ? wxS("ph") : id == kConductivityBasisId ? wxS("cond") : wxS("alk");
        EnableBasisFields();
        // The new limits reach the validators; the fields keep their texts
        // until the next transfer.
        CalculateAlkalization();
    } catch (const std::exception& e) {
        LogException("OnCalcTypeSelected", e);
    }
    // Lets other handlers of the same event run too.
    event.Skip();
}

void AlkalizationDialog::OnAlkAgentSelected(wxCommandEvent& event) {
    try {
        // Without a selection this is wxNOT_FOUND, which is -1; nothing changes then.
        const int selection = m_agentChoice->GetSelection();
        if (selection >= 0 && static_cast<size_t>(selection) < m_agents.size()) {
            // Must come before the calculation, which takes the agent's keys and constant through
            // SelectedAgent.
            m_agentIndex = selection;
            // ChangeValue sends no text event, unlike SetValue.
            m_cationName->ChangeValue(SelectedAgent().cationName);
            ValuesFromFields();
            CalculateAlkalization();
            ValuesToFields();
        }
    } catch (const std::exception& e) {
        LogException("OnAlkAgentSelected", e);
    }
    event.Skip();
}

void AlkalizationDialog::OnApplyClick(wxCommandEvent&) {
    if (!HasAgent()) return;
    try {
        // Stores either the texts of the fields or, right after a calculation that they do not
        // show yet, the calculated values.
        TransferDetailsFromWindow();
        ValuesToFields();
    } catch (const std::exception& e) {
        // The dialog stays open when storing fails, so the user can try again or cancel.
        LogException("OnApplyClick", e);
        return;
    }
    // OnClose reads this code to tell an applied dialog from one that still has to be cancelled.
    SetReturnCode(kApplied);
    EndDialog(kApplied);
}

void AlkalizationDialog::OnCancelClick(wxCommandEvent&) {
    // Unlike Apply, Cancel closes the dialog even when an exception is caught; the failure is then
    // found in the log.
    try {
        RestoreDetails();
    } catch (const std::exception& e) {
        LogException("OnCancelClick", e);
    }
    SetReturnCode(kCancelled);
    EndDialog(kCancelled);
}

void AlkalizationDialog::OnClose(wxCloseEvent&) {
    // The close box is Cancel, unless the dialog was applied already: what
    // Apply stored stays.
    if (GetReturnCode() == kApplied) {
        EndDialog(kApplied);
        return;
    }
    // OnCancelClick does not look at its event, so this one merely satisfies the signature.
    wxCommandEvent cancel(wxEVT_BUTTON, kCancelId);
    OnCancelClick(cancel);
}

void AlkalizationDialog::OnOpenHelpClick(wxCommandEvent&) {
    try {
        // A help page that cannot be shown is logged and does not disturb the dialog.
        m_helpProvider->DisplayHelpSection(kHelpSection);
    } catch (const std::exception& e) {
        LogException("OnOpenHelpClick", e);
    }
}

// ---------------------------------------------------------------------------
// Helpers

std::string AlkalizationDialog::DisplayUnitSystem() const { return m_project->GetUnitSystemDisplay().utf8_string(); }

// The -1 ids ask for a detail of the project itself, not one of a liquid or a step. The result is
// a reference into the project: SetValue on it changes the project at once, even from a const
// method. A missing detail throws, which the event handlers log and the constructor passes on.
DetailData& AlkalizationDialog::ProjectDetail(const char* key) const {
    DetailData* detail = m_project->FindDetail(wxString::FromUTF8(key), -1, -1, -1, -1);
    if (detail == nullptr)
        throw std::runtime_error(std::string("AlkalizationDialog: the project has no detail ") + key);
    return *detail;
}

// The same for the details of the feed water chosen by m_liquid. Writes through this reference
// change the water, and RestoreDetails does not cover keys outside "liquid/alk.".
DetailData& AlkalizationDialog::LiquidDetail(const char* key) const {
    DetailData* detail = m_project->FindLiquidDetail(wxString::FromUTF8(key), m_liquid);
    if (detail == nullptr)
        throw std::runtime_error(std::string("AlkalizationDialog: the feed water has no detail ") + key);
    return *detail;
}

// Writes to the project's log; the user gets no message.
void AlkalizationDialog::LogException(const char* handler, const std::exception& e) const {
    m_project->Log(std::string("Exception in  AlkalizationDialog::") + handler + ": " + e.what());
}

// These accessors hand out the controls as plain wxTextCtrl. The dialog owns them as child
// windows, so the pointers are good for as long as it exists and must not be deleted by the
// caller.
wxTextCtrl* AlkalizationDialog::AmountInput() const { return m_amount; }
wxTextCtrl* AlkalizationDialog::AmountMeqlOutput() const { return m_amountMeql; }
wxTextCtrl* AlkalizationDialog::TargetPhInput() const { return m_targetPh; }
wxTextCtrl* AlkalizationDialog::ConductivityInput() const { return m_conductivity; }
wxTextCtrl* AlkalizationDialog::TemperatureInput() const { return m_temperature; }
wxTextCtrl* AlkalizationDialog::PlantPhOutput() const { return m_plantPh; }
wxTextCtrl* AlkalizationDialog::PlantTemperatureOutput() const { return m_plantTemperature; }
wxTextCtrl* AlkalizationDialog::ReferencePhOutput() const { return m_referencePh; }
wxTextCtrl* AlkalizationDialog::ReferenceTemperatureOutput() const { return m_referenceTemperature; }
wxTextCtrl* AlkalizationDialog::IonisedMglOutput() const { return m_ionisedMgl; }
wxTextCtrl* AlkalizationDialog::IonisedMeqlOutput() const { return m_ionisedMeql; }
wxTextCtrl* AlkalizationDialog::HydroxideMglOutput() const { return m_hydroxideMgl; }
wxTextCtrl* AlkalizationDialog::HydroxideMeqlOutput() const { return m_hydroxideMeql; }
wxTextCtrl* AlkalizationDialog::RemovedMglOutput() const { return m_removedMgl; }
wxTextCtrl* AlkalizationDialog::RemovedMeqlOutput() const { return m_removedMeql; }
