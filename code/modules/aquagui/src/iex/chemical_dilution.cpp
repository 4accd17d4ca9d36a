/*
 * Builds the panel on which a chemical's dilution is entered: the chemical, its consumption and
 * supplied strength, one or two dilution steps and the temperature. The constructor checks the
 * caller's detail objects and then calls Create; DoCreateControls lays the rows into a grid of
 * four columns, ties each to its detail and reports changes to the base's field update. A null
 * progressive detail gives the short form, without check box, portions or second dilution. The
 * panel keeps plain pointers to the details, so they must outlive it. Two factories at the end
 * supply the wording for regeneration and conditioning.
 */
#include <aquagui/iex/chemical_dilution.h>

#include "iex/handler_guard.h"

#include <aquagui/controls/dv_checkbox.h>
#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_data_combination.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>

#include <aquaproject/detail_data.h>

#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>

namespace {

// No finite value lies above infinity, so a row without a maximum passes the same upper check as
// the others and needs no special case.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// A value outside the limits is invalid and clamped to the limit.
constexpr int kRowFlags = ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum | ValidatorFlags::Clamp;
constexpr long kFactoryStyle = wxTAB_TRAVERSAL | wxRESIZE_BORDER;

// The limits of a row from its detail: no maximum is no upper limit, no
// minimum the lower limit 0 (the quantities here are not negative).
std::pair<double, double> RowLimits(const DetailData& detail) {
    // A detail with a maximum of 100 and no minimum gives {0, 100}; one with neither gives {0,
    // infinity}.
    return {detail.HasMinValue() ? detail.GetMinValue() : 0.0, detail.HasMaxValue() ? detail.GetMaxValue() : kNoLimit};
}

// Returns the pointer unchanged so that it can stand in the constructor's initialiser list. A
// missing detail thus throws before a control of this panel is made, and the message names which
// one it was.
DetailData* Required(DetailData* detail, const char* what) {
    if (detail == nullptr)
        throw std::invalid_argument(std::string("DvChemicalDiliutionPanel: the detail of the ") + what + " is missing");
    return detail;
}

// Row labels stand right-aligned against their fields.
wxSizerFlags LabelFlags() { return wxSizerFlags().Align(wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL).Border(wxLEFT, 3); }

} // namespace

// Owns the row and keeps its detail beside it, because DoUpdateValidators has to read the limits
// from the detail again later. The detail itself belongs to the caller.
struct DvChemicalDiliutionPanel::NumberRow {
    std::unique_ptr<InputCombination<double>> row;
    DetailData* detail;
};

// The progressive detail decides what else is required: with it, both portions and the second
// dilution must be given; without it they may be null, since no control is made for them. The
// checks test the parameter and not m_progressive, so they do not depend on the order in which the
// members are initialised.
DvChemicalDiliutionPanel::DvChemicalDiliutionPanel(DetailData* chemical, DetailData* specificConsumption,
                                                   DetailData* concentrationSupplied, DetailData* progressive,
                                                   DetailData* firstConcentration, DetailData* firstPortion,
                                                   DetailData* secondConcentration, DetailData* secondPortion,
                                                   DetailData* temperature, const Choices& choices, Project* project,
                                                   wxWindow* parent, wxString chemicalLabel, wxString processNoun,
                                                   int id, const wxPoint& pos, const wxSize& size, long style,
                                                   const wxString& name)
    : ModulePanelBase(project, parent, id, pos, size, style, name),
      m_project(project),
      m_chemical(Required(chemical, "chemical")),
      m_specificConsumption(Required(specificConsumption, "specific consumption")),
      m_concentrationSupplied(Required(concentrationSupplied, "concentration as supplied")),
      m_progressive(progressive),
      m_firstConcentration(Required(firstConcentration, "first dilution")),
      m_firstPortion(progressive != nullptr ? Required(firstPortion, "first portion") : firstPortion),
      m_secondConcentration(progressive != nullptr ? Required(secondConcentration, "second dilution")
                                                   : secondConcentration),
      m_secondPortion(progressive != nullptr ? Required(secondPortion, "second portion") : secondPortion),
      m_temperature(Required(temperature, "temperature")),
      m_chemicalLabel(std::move(chemicalLabel)),
      m_processNoun(std::move(processNoun)),
      m_choices(choices) {
    // Comes last because building the controls reads the details, labels and choices set above. It
    // is called here and not left to the base's constructor, during which virtual calls would not
    // yet reach the hooks of this class.
    Create();
}

// Defined here, where NumberRow is a complete type, since destroying the rows needs its
// definition.
DvChemicalDiliutionPanel::~DvChemicalDiliutionPanel() = default;

// ---------------------------------------------------------------------------
// Hooks

long DvChemicalDiliutionPanel::GetPanelProjectStatus() const { return 0; }
void DvChemicalDiliutionPanel::DoResetProjectStatus() {}
void DvChemicalDiliutionPanel::DoResetMessages() {}
// Nothing to do here or in DoSetValidators: AddNumberRow and AddPortionField give each field its
// detail and its limits when they make it.
void DvChemicalDiliutionPanel::DoSetTransferDetails() {}
void DvChemicalDiliutionPanel::DoSetValidators() {}
void DvChemicalDiliutionPanel::DoPrepare() {}
// The rows and labels follow unit system and language through the base's
// localisable controls.
void DvChemicalDiliutionPanel::DoUpdateUnits() {}
void DvChemicalDiliutionPanel::DoLocalize() {}
void DvChemicalDiliutionPanel::DoConnectDvTextCtrlsToStatusbar() {}
void DvChemicalDiliutionPanel::DoSendVisualizeMessageEvent() {}
bool DvChemicalDiliutionPanel::DoValidate() { return true; }
bool DvChemicalDiliutionPanel::DoHasWhatIf() { return false; }

void DvChemicalDiliutionPanel::DoUpdateValidators() {
    // The module may have moved the limits with its calculation.
    for (NumberRow& number : m_numberRows) {
        // Read afresh on each call. If a calculation lowers a detail's maximum from 10 to 8, the
        // row gets {minimum, 8} from here on. The limits are set before the validator is updated,
        // and the value is shown last, when the new limits already hold.
        const auto [minimum, maximum] = RowLimits(*number.detail);
        number.row->SetLimits(minimum, maximum);
        number.row->UpdateValidator();
        number.row->TransferDetailToWindow();
    }
}

// The box exists only if there is a progressive detail, and only once DoCreateControls has run.
// This handler just switches fields; the recalculation is bound separately where the box is made.
void DvChemicalDiliutionPanel::DoBindEvents() {
    if (m_progressiveBox != nullptr)
        m_progressiveBox->Bind(wxEVT_CHECKBOX, &DvChemicalDiliutionPanel::OnProgressiveChanged, this);
}

// ---------------------------------------------------------------------------
// Building

void DvChemicalDiliutionPanel::AddLabel(wxFlexGridSizer* sizer, wxWindow* parent, const wxString& text,
                                        const wxSizerFlags& flags) {
    // The colon is passed apart from the text, so the text to be translated stays free of
    // punctuation.
    auto* label =
        new DvStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, wxString(), wxS(":"), wxString());
    AddLocalizableControl(label);
    sizer->Add(label, flags);
}

// A flex grid fills its cells strictly in the order of the calls, so an unused cell needs an item
// of its own; without it the next control would slip into the gap and shift all that follow.
void DvChemicalDiliutionPanel::AddSpacer(wxFlexGridSizer* sizer, int count) {
    for (int i = 0; i < count; ++i) sizer->Add(1, 1);
}

// Takes three cells of the grid: label, field and unit. The caller fills the fourth, with a spacer
// or a portion field. The returned pointer is a loan, as m_numberRows owns the row.
InputCombination<double>* DvChemicalDiliutionPanel::AddNumberRow(wxFlexGridSizer* sizer, const wxString& label,
                                                                 const wxString& unit, DetailData* detail) {
    DataCombinationConfig config;
    config.parent = this;
    config.sizer = sizer;
    config.labelSuffix = wxS(":");
    config.labelAlignment = wxALIGN_RIGHT;
    config.labelFlags = LabelFlags();
    config.validatorFlags = kRowFlags;
    std::tie(config.minimum, config.maximum) = RowLimits(*detail);
    auto row = std::make_unique<InputCombination<double>>(wxID_ANY, label, unit, detail, config);
    // Taken before the move, after which the local pointer is null. The address stays good when
    // m_numberRows grows, because only the owning pointers move and not the row itself.
    InputCombination<double>* shown = row.get();
    m_numberRows.push_back({std::move(row), detail});
    AddLocalizableControl(shown);
    AddToDetailContainerWindows(shown);
    ConnectControlToStatusBar(shown);
    // A changed value recalculates, whichever row it is in.
    BindControlToOnFieldUpdate(shown, dvCHANGE_EVENT);
    return shown;
}

// Makes the field for the fourth cell of a dilution row. The field is a child window of the panel
// and is destroyed with it, so no owner is kept here. Reporting changes is left to the caller,
// since only the first portion can be typed in.
DvValidatedDoubleTextCtrl* DvChemicalDiliutionPanel::AddPortionField(wxFlexGridSizer* sizer, DetailData* detail,
                                                                     bool readOnly) {
    ValidatedDoubleTextCtrlConfig config;
    config.parent = this;
    config.size = wxSize(80, -1);
    config.style = wxTE_RIGHT | (readOnly ? wxTE_READONLY : 0);
    config.detail = detail;
    config.statusBar = GetStatusBar();
    config.validator =
        DoubleValidatorConfig(*detail, DvTextCtrlFormat::Automatic, 6, kRowFlags | ValidatorFlags::TrimZeros, 0.0);
    auto* field = new DvValidatedDoubleTextCtrl(config);
    sizer->Add(field, wxSizerFlags().Border(wxALL, 3).Align(wxALIGN_CENTER_VERTICAL));
    AddToDetailContainerWindows(field);
    return field;
}

// The calls must come in the order seen on the screen, and each row must add up to four cells. The
// chemical's row, for example, is label, choice and two spacers; a number row is three cells and
// one more. The order of creation is also the order in which the Tab key moves through the fields.
void DvChemicalDiliutionPanel::DoCreateControls() {
    auto* box = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(box);
    auto* grid = new wxFlexGridSizer(4, 0, 0);
    box->Add(grid, wxSizerFlags(1).Expand());

    AddLabel(grid, this, m_chemicalLabel, LabelFlags());
    auto* chemical = new dvChoice(m_choices, m_chemical, this, wxID_ANY);
    grid->Add(chemical, wxSizerFlags().Border(wxALL, 3).Align(wxALIGN_CENTER_VERTICAL));
    AddSpacer(grid, 2);
    BindControlToOnFieldUpdate(chemical, dvCHANGE_EVENT);
    AddLocalizableControl(chemical);

    AddNumberRow(grid, wxS("Specific consumption"), wxS("g/l"), m_specificConsumption);
    AddSpacer(grid, 1);
    AddNumberRow(grid, wxS("Concentration as supplied"), wxS("%"), m_concentrationSupplied);
    AddSpacer(grid, 1);

    if (m_progressive != nullptr) {
        // The noun completes the label: "regeneration" gives "Kind of regeneration".
        AddLabel(grid, this, wxS("Kind of ") + m_processNoun, LabelFlags());
        m_progressiveBox = new DvCheckBox(this, wxID_ANY, wxS("Progressive"), wxDefaultPosition, wxDefaultSize, 0,
                                          wxDefaultValidator, wxString(), m_progressive);
        grid->Add(m_progressiveBox, wxSizerFlags().Border(wxALL, 3).Align(wxALIGN_CENTER_VERTICAL));
        AddSpacer(grid, 2);
        BindControlToOnFieldUpdate(m_progressiveBox, dvCHANGE_EVENT);
        AddToDetailContainerWindows(m_progressiveBox);
        AddLocalizableControl(m_progressiveBox);
    }

    // A heading row without a field. In the progressive form its fourth cell carries the heading
    // of the portion column, so two spacers and a label stand in place of three spacers.
    AddLabel(grid, this, wxS("Concentration as applied"), LabelFlags());
    if (m_progressive != nullptr) {
        AddSpacer(grid, 2);
        AddLabel(grid, this, wxS("Portion [%]"),
                 wxSizerFlags().Align(wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL).Border(wxLEFT | wxRIGHT, 3));
    } else {
        AddSpacer(grid, 3);
    }

    AddNumberRow(grid, wxS("1. Dilution"), wxS("%"), m_firstConcentration);
    if (m_progressive != nullptr) {
        // Set only in the progressive form. In the short form the pointer stays null, which
        // EnableSecondDilution takes as the sign to leave the field out.
        m_firstPortionField = AddPortionField(grid, m_firstPortion, false);
        // The field writes its detail itself and then reports a change like
        // the rows do; an unchanged value reports nothing.
        m_firstPortionField->Bind(wxEVT_TEXT_ENTER, &DvChemicalDiliutionPanel::OnFirstPortionEnter, this);
        // The id is given twice because this form takes a first and a last id; the range covers
        // this one field.
        BindControlToOnFieldUpdate(dvCHANGE_EVENT, m_firstPortionField->GetId(), m_firstPortionField->GetId());
    } else {
        AddSpacer(grid, 1);
    }

    if (m_progressive != nullptr) {
        m_secondDilutionRow = AddNumberRow(grid, wxS("2. Dilution"), wxS("%"), m_secondConcentration);
        // Read-only, so the user enters the first portion alone, and neither an Enter handler nor
        // a change binding is needed here.
        m_secondPortionField = AddPortionField(grid, m_secondPortion, true);
    }

    AddNumberRow(grid, wxS("Temperature (") + m_chemicalLabel + wxS(")"), wxS("°C"), m_temperature);
    AddSpacer(grid, 1);

    // Brings the fields into line with the stored choice. OnProgressiveChanged runs only when the
    // user clicks the box, so without this call a project stored as not progressive would open
    // with the second dilution enabled. It has to follow the creation of all three controls.
    if (m_progressive != nullptr) EnableSecondDilution(m_progressive->GetBoolValue());
}

// Switches the second dilution and both portions together; the first dilution stays enabled in
// either state. The null checks let it run in the short form too, where it does nothing.
void DvChemicalDiliutionPanel::EnableSecondDilution(bool enable) const {
    if (m_secondDilutionRow != nullptr) m_secondDilutionRow->EnableCtrl(enable);
    if (m_firstPortionField != nullptr) m_firstPortionField->Enable(enable);
    if (m_secondPortionField != nullptr) m_secondPortionField->Enable(enable);
}

void DvChemicalDiliutionPanel::OnProgressiveChanged(wxCommandEvent& event) {
    EnableSecondDilution(event.IsChecked());
    // Without Skip the event would end here and other handlers of the same click would not see it.
    event.Skip();
}

// Writes the typed portion to its detail first and passes the Enter key on afterwards, so handlers
// that run later find the new value. The field cannot be null here, as the handler is bound only
// after it is made.
void DvChemicalDiliutionPanel::OnFirstPortionEnter(wxCommandEvent& event) {
    iex_detail::Guarded("DvChemicalDiliutionPanel::OnFirstPortionEnter",
                        [this] { m_firstPortionField->TransferDataFromWindow(); });
    event.Skip();
}

// ---------------------------------------------------------------------------
// Factories

DvChemicalDiliutionPanel*
MakeRegenerationPanel(DetailData* chemical, DetailData* specificConsumption, DetailData* concentrationSupplied,
                      DetailData* progressive, DetailData* firstConcentration, DetailData* firstPortion,
                      DetailData* secondConcentration, DetailData* secondPortion, DetailData* temperature,
                      const DvChemicalDiliutionPanel::Choices& choices, Project* project, wxWindow* parent, int,
                      const wxPoint&, const wxSize&, long, const wxString&) {
    // Whatever is passed for the last five parameters, the panel gets wxID_ANY, default position
    // and size, kFactoryStyle and an empty name. The parent window owns the result, so the caller
    // must not delete it.
    return new DvChemicalDiliutionPanel(chemical, specificConsumption, concentrationSupplied, progressive,
                                        firstConcentration, firstPortion, secondConcentration, secondPortion,
                                        temperature, choices, project, parent, wxS("Regenerant"), wxS("regeneration"),
                                        wxID_ANY, wxDefaultPosition, wxDefaultSize, kFactoryStyle, wxString());
}

// Same form and same ownership as MakeRegenerationPanel, also with a null progressive detail for
// the short form.
DvChemicalDiliutionPanel*
MakeConditioningPanel(DetailData* chemical, DetailData* specificConsumption, DetailData* concentrationSupplied,
                      DetailData* progressive, DetailData* firstConcentration, DetailData* firstPortion,
                      DetailData* secondConcentration, DetailData* secondPortion, DetailData* temperature,
                      const DvChemicalDiliutionPanel::Choices& choices, Project* project, wxWindow* parent, int,
                      const wxPoint&, const wxSize&, long, const wxString&) {
    // The two words reach three labels: the chemical's own, "Temperature (Conditioner)" and, in
    // the progressive form, "Kind of conditioning".
    return new DvChemicalDiliutionPanel(chemical, specificConsumption, concentrationSupplied, progressive,
                                        firstConcentration, firstPortion, secondConcentration, secondPortion,
                                        temperature, choices, project, parent, wxS("Conditioner"), wxS("conditioning"),
                                        wxID_ANY, wxDefaultPosition, wxDefaultSize, kFactoryStyle, wxString());
}
