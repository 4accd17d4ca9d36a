/*
 * Builds rows for entering an ion concentration: a number field, a unit choice and a read-only
 * output field, each tied to a DetailData, after a fixed label or an editable name. A committed
 * field or a new unit first stores the row's values in the details, then sends one dvCHANGE_EVENT
 * from the row, so a listener finds the details up to date. TransferDetailToWindow goes the other
 * way and also fills the output. A row lays out its fields itself or, given a sizer, puts them
 * into its parent and hides. The derived row also converts the input's limits into the chosen
 * unit.
 */
#include <aquagui/controls/dv_ion_inputs.h>

#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>

#include <aquaproject/detail_data.h>
#include <aquashared/unitconverter.h>

#include "dv_sizer_flags.h"

#include <stdexcept>

using aquagui_detail::AddToSizer;

namespace {

// For the editable number fields of both rows. The labelled row passes 0 for its output field, so
// none of these checks is requested for a result there.
constexpr int kInputFlags = ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum | ValidatorFlags::Clamp;
// Upper limit of the number fields in the named row, whichever unit is chosen; that row takes no
// limits from its caller.
constexpr double kNamedMaximum = 999999.0;
constexpr int kNameLength = 10;

// Numbers the units from 0 in list order: {"mg/l", "meq/l"} becomes (0, "mg/l"), (1, "meq/l"). The
// texts are not compared, so a duplicate gets an id of its own; an empty list gives no entries.
std::vector<std::pair<long, wxString>> NumberUnits(const std::vector<wxString>& units) {
    std::vector<std::pair<long, wxString>> items;
    long id = 0;
    for (const auto& unit : units) items.emplace_back(id++, unit);
    return items;
}

// Callers keep the returned pointer without deleting it: a wx parent window destroys its children.
// `min` and `max` reach the validator even when `flags` is 0.
DvValidatedDoubleTextCtrl* MakeNumberField(wxWindow* parent, DetailData* detail, wxStatusBar* statusBar,
                                           const wxSize& size, long style, int digits, int flags, double min,
                                           double max) {
    ValidatedDoubleTextCtrlConfig config;
    config.parent = parent;
    config.size = size;
    config.style = style;
    config.validator.minValue = min;
    config.validator.maxValue = max;
    config.validator.digits = digits;
    config.validator.flags = flags;
    config.validator.format = DvTextCtrlFormat::Automatic;
    config.validator.undefValue = 0.0;
    config.detail = detail;
    config.statusBar = statusBar;
    // The row reports its commits itself, once.
    config.postsChangeEvent = false;
    return new DvValidatedDoubleTextCtrl(config);
}

dvUnitChoice* MakeUnitChoice(wxWindow* parent, const std::vector<std::pair<long, wxString>>& units,
                             DetailData* detail) {
    return new dvUnitChoice(parent, units, detail, wxID_ANY);
}

// Called before Init builds a field, because ConvertLimit and UpdateLimits later dereference the
// input detail untested, and because a throw then leaves nothing behind in the caller's sizer.
// `row` starts the message, as in "InputCombinationNamedIonConcentrationCtrl: the row needs all
// its details".
void RequireDetails(std::initializer_list<const DetailData*> details, const char* row) {
    for (const DetailData* detail : details)
        if (detail == nullptr) throw std::invalid_argument(std::string(row) + ": the row needs all its details");
}

// The untranslated label of the choice's selection; empty without one.
wxString Unlocalized(const dvChoice* choice) {
    if (choice == nullptr || choice->GetSelection() == wxNOT_FOUND) return wxString();
    return choice->GetStringUnlocalized();
}

// Selects the entry shown as `text`; false when none is.
bool SelectShown(dvChoice* choice, const wxString& text) {
    // The `true` makes the comparison case-sensitive: "MG/L" does not find an entry shown as
    // "mg/l". Without a match the selection stays as it was.
    const int index = choice->FindString(text, true);
    if (index == wxNOT_FOUND) return false;
    choice->SetSelection(index);
    return true;
}

// The selected unit into the unit detail (the choice writes it).
void StoreSelectedUnit(dvChoice* choice) {
    // Without a selection the choice is not asked to write, so the detail keeps the unit it has.
    const wxString unit = Unlocalized(choice);
    if (!unit.empty()) choice->SetStringSelectionFromUnlocalized(unit);
}

} // namespace

// ---------------------------------------------------------------------------
// InputCombinationIonConcentrationCtrl

InputCombinationIonConcentrationCtrl::InputCombinationIonConcentrationCtrl(
    wxWindow* parent, int id, const wxString& label, const wxString& labelSuffix, DetailData* inputDetail,
    DetailData* unitDetail, DetailData* outputDetail, const std::vector<wxString>& units, wxStatusBar* statusBar,
    double min, double max, const wxPoint& pos, const wxSize& size, long style)
    : InputCombinationIonConcentrationCtrl(parent, id, label, labelSuffix, inputDetail, unitDetail, outputDetail,
                                           nullptr, units, statusBar, min, max, pos, size, style) {}

InputCombinationIonConcentrationCtrl::InputCombinationIonConcentrationCtrl(
    wxWindow* parent, int id, const wxString& label, const wxString& labelSuffix, DetailData* inputDetail,
    DetailData* unitDetail, DetailData* outputDetail, wxSizer* sizer, const std::vector<wxString>& units,
    wxStatusBar* statusBar, double min, double max, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style),
      m_labelText(label),
      m_labelSuffix(labelSuffix),
      m_inputDetail(inputDetail),
      m_unitDetail(unitDetail),
      m_outputDetail(outputDetail),
      m_statusBar(statusBar),
      m_units(NumberUnits(units)),
      m_maximum(max),
      m_minimum(min) {
    RequireDetails({inputDetail, unitDetail, outputDetail}, "InputCombinationIonConcentrationCtrl");
    Init(sizer);
}

// The watches decide, since m_input and m_unitChoice keep their addresses after the fields are
// gone. Fields owned by the row are still alive here: the wxWindow destructor deletes children
// after this body has run.
InputCombinationIonConcentrationCtrl::~InputCombinationIonConcentrationCtrl() {
    // With a given sizer the fields are the parent's children and may
    // outlive the row.
    if (m_inputWatch) m_input->Unbind(wxEVT_TEXT_ENTER, &InputCombinationIonConcentrationCtrl::OnUpdate, this);
    if (m_unitWatch) m_unitChoice->Unbind(dvCHANGE_EVENT, &InputCombinationIonConcentrationCtrl::OnUnitChanged, this);
}

// The sizer is stored first because GetActiveParent and GetActiveSizer choose by it, and the row's
// own sizer must exist before CreateControls adds to it. The hidden panel still handles the
// fields' events and sends the row's change event.
void InputCombinationIonConcentrationCtrl::Init(wxSizer* sizer) {
    m_externalSizer = sizer;
    if (m_externalSizer == nullptr)
        CreateInternalComboSizer();
    else
        Hide();
    CreateControls();
    BindEvents();
}

void InputCombinationIonConcentrationCtrl::CreateInternalComboSizer() {
    m_ownSizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(m_ownSizer);
}

// The order of the calls is the order in the sizer, so a given grid sizer receives label, input,
// unit and output in its next cells. wx derives the tab order from the order of creation too.
void InputCombinationIonConcentrationCtrl::CreateControls() {
    CreateLabelCtrl();
    CreateInputCtrl();
    CreateUnitChoiceCtrl();
    CreateOutputCtrl();
}

void InputCombinationIonConcentrationCtrl::CreateLabelCtrl() {
    m_label = new DvStaticText(GetActiveParent(), wxID_ANY, m_labelText, wxDefaultPosition, wxDefaultSize, 0,
                               wxString(), m_labelSuffix, wxString());
    AddToSizer(GetActiveSizer(), m_label, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL, 3);
    m_localizable.push_back(std::make_shared<LocalizeableCtrl::ContCtrl<DvStaticText*>>(m_label));
}

void InputCombinationIonConcentrationCtrl::CreateInputCtrl() {
    m_input = MakeNumberField(GetActiveParent(), m_inputDetail, m_statusBar, wxSize(63, -1), wxTE_RIGHT | wxTE_RICH, 4,
                              kInputFlags, m_minimum, m_maximum);
    // Set together with m_input; the destructor relies on it to know whether the field still
    // exists.
    m_inputWatch = m_input;
    AddToSizer(GetActiveSizer(), m_input, 0, wxBOTTOM | wxALIGN_CENTER, 3);
}

void InputCombinationIonConcentrationCtrl::CreateUnitChoiceCtrl() {
    m_unitChoice = MakeUnitChoice(GetActiveParent(), m_units, m_unitDetail);
    m_unitWatch = m_unitChoice;
    AddToSizer(GetActiveSizer(), m_unitChoice, 0, wxLEFT | wxRIGHT, 5);
}

// The field shows a result: it has one digit more than the input, no limit flags, and is closed to
// typing.
void InputCombinationIonConcentrationCtrl::CreateOutputCtrl() {
    m_output = MakeNumberField(GetActiveParent(), m_outputDetail, m_statusBar, wxSize(79, -1),
                               wxTE_RIGHT | wxTE_RICH | wxBORDER_STATIC, 5, 0, m_minimum, m_maximum);
    AddToSizer(GetActiveSizer(), m_output, 0, wxLEFT | wxBOTTOM | wxALIGN_CENTER, 3);
    m_output->SetEditable(false);
    m_localizable.push_back(std::make_shared<LocalizeableCtrl::ContCtrl<DvValidatedDoubleTextCtrl*>>(m_output));
}

// Bound on the fields, not on the panel: with a given sizer they are children of the panel's
// parent, and their events would not pass through the panel on the way up.
void InputCombinationIonConcentrationCtrl::BindEvents() {
    m_input->Bind(wxEVT_TEXT_ENTER, &InputCombinationIonConcentrationCtrl::OnUpdate, this);
    m_unitChoice->Bind(dvCHANGE_EVENT, &InputCombinationIonConcentrationCtrl::OnUnitChanged, this);
}

// Decides by the same test as GetActiveSizer, so that parent and sizer match: wx expects the
// windows in a sizer to be children of the window it lays out.
wxWindow* InputCombinationIonConcentrationCtrl::GetActiveParent() {
    return m_externalSizer != nullptr ? GetParent() : this;
}

wxSizer* InputCombinationIonConcentrationCtrl::GetActiveSizer() const {
    return m_externalSizer != nullptr ? m_externalSizer : m_ownSizer;
}

void InputCombinationIonConcentrationCtrl::TransferDetailToWindow() {
    if (m_input != nullptr) m_input->TransferDetailToWindow();
    if (m_unitChoice != nullptr) m_unitChoice->TransferDetailToWindow();
    if (m_output != nullptr) m_output->TransferDetailToWindow();
}

// The output is left out, as its field cannot be edited. The unit goes through StoreSelectedUnit,
// so the detail gets the untranslated text even when the choice shows a translation.
void InputCombinationIonConcentrationCtrl::TransferDetailsFromWindow() const {
    if (m_input != nullptr) m_input->TransferDataFromWindow();
    if (m_unitChoice != nullptr) StoreSelectedUnit(m_unitChoice);
}

void InputCombinationIonConcentrationCtrl::UpdateUnit(const std::string& unit) {
    if (m_unitChoice == nullptr) return;
    SelectShown(m_unitChoice, wxString::FromUTF8(unit));
    StoreSelectedUnit(m_unitChoice);
}

// The unit system is kept because OnUnitChanged has to repeat this step later without being given
// one.
void InputCombinationIonConcentrationCtrl::UpdateValidator(const std::string& unitSystem) {
    m_validatorUnitSystem = unitSystem;
    DoUpdateValidator(unitSystem);
}

void InputCombinationIonConcentrationCtrl::DoUpdateValidator(const std::string& unitSystem) {
    if (m_input != nullptr) m_input->UpdateValidator(wxString::FromUTF8(unitSystem));
}

void InputCombinationIonConcentrationCtrl::Localize(const std::string& unitSystem) const {
    for (const auto& control : m_localizable) control->Localize(unitSystem);
}

// Separate statements, because an && chain would stop at the first false and leave the rest
// unswitched. In wx, Enable returns false when the state was already the wanted one, so true means
// that input, unit and panel all changed. With a given sizer the fields are not the panel's
// children and would not follow it.
bool InputCombinationIonConcentrationCtrl::Enable(bool enable) {
    if (m_input == nullptr || m_unitChoice == nullptr) return false;
    const bool input = m_input->Enable(enable);
    const bool unit = m_unitChoice->Enable(enable);
    const bool panel = wxPanel::Enable(enable);
    return input && unit && panel;
}

wxString InputCombinationIonConcentrationCtrl::GetSelectedUnit() const {
    return m_unitChoice != nullptr ? m_unitChoice->GetStringSelection() : wxString();
}

wxString InputCombinationIonConcentrationCtrl::GetUnlocalizedSelectedUnit() const { return Unlocalized(m_unitChoice); }

void InputCombinationIonConcentrationCtrl::OnUnitChanged(wxCommandEvent& event) {
    // The limits belong to the unit: they change before the value is
    // checked again.
    DoUpdateValidator(m_validatorUnitSystem);
    // Stores the value, which the new limits may have clamped, together with the new unit, and
    // reports both with a single event.
    OnUpdate(event);
}

// Storing comes first, since listeners read the details. The incoming event is not skipped, so it
// ends here and the parent hears from the row instead of from the field.
void InputCombinationIonConcentrationCtrl::OnUpdate(wxCommandEvent&) {
    TransferDetailsFromWindow();
    SendDvChangeEvent();
}

void InputCombinationIonConcentrationCtrl::SendDvChangeEvent() {
    events::SendEvent(this, dvCHANGE_EVENT, wxID_ANY, 0, wxString());
}

// ---------------------------------------------------------------------------
// InputCombinationNamedIonConcentrationCtrl

InputCombinationNamedIonConcentrationCtrl::InputCombinationNamedIonConcentrationCtrl(
    wxWindow* parent, int id, DetailData* nameDetail, DetailData* inputDetail, DetailData* unitDetail,
    DetailData* outputDetail, const std::vector<wxString>& units, wxStatusBar* statusBar, const wxPoint& pos,
    const wxSize& size, long style)
    : InputCombinationNamedIonConcentrationCtrl(parent, id, nameDetail, inputDetail, unitDetail, outputDetail, nullptr,
                                                units, statusBar, pos, size, style) {}

InputCombinationNamedIonConcentrationCtrl::InputCombinationNamedIonConcentrationCtrl(
    wxWindow* parent, int id, DetailData* nameDetail, DetailData* inputDetail, DetailData* unitDetail,
    DetailData* outputDetail, wxSizer* sizer, const std::vector<wxString>& units, wxStatusBar* statusBar,
    const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style),
      m_nameDetail(nameDetail),
      m_inputDetail(inputDetail),
      m_unitDetail(unitDetail),
      m_outputDetail(outputDetail),
      m_statusBar(statusBar),
      m_units(NumberUnits(units)) {
    RequireDetails({nameDetail, inputDetail, unitDetail, outputDetail}, "InputCombinationNamedIonConcentrationCtrl");
    Init(sizer);
}

// Each Unbind repeats the event type and handler of its Bind in Init; with other arguments it
// would find nothing to remove.
InputCombinationNamedIonConcentrationCtrl::~InputCombinationNamedIonConcentrationCtrl() {
    if (m_nameWatch) m_name->Unbind(wxEVT_TEXT_ENTER, &InputCombinationNamedIonConcentrationCtrl::OnUpdate, this);
    if (m_inputWatch) m_input->Unbind(wxEVT_TEXT_ENTER, &InputCombinationNamedIonConcentrationCtrl::OnUpdate, this);
    if (m_unitWatch) m_unitChoice->Unbind(dvCHANGE_EVENT, &InputCombinationNamedIonConcentrationCtrl::OnUpdate, this);
}

// Does in one method what the labelled row spreads over its Create methods. The sizer is settled
// first, as the parent of the fields depends on it; the bindings come last, as they need the
// finished fields.
void InputCombinationNamedIonConcentrationCtrl::Init(wxSizer* sizer) {
    m_externalSizer = sizer;
    if (m_externalSizer == nullptr) {
        m_ownSizer = new wxBoxSizer(wxHORIZONTAL);
        SetSizer(m_ownSizer);
    } else {
        Hide();
    }
    wxWindow* parent = GetActiveParent();
    wxSizer* target = GetActiveSizer();

    ValidatedTextCtrlConfig name;
    name.parent = parent;
    // Width 1 is just a starting size: wxEXPAND lets a grid sizer stretch the field to its column,
    // so the name does not dictate the column's width.
    name.size = wxSize(1, -1);
    name.style = wxTE_RICH;
    name.detail = m_nameDetail;
    name.statusBar = m_statusBar;
    name.postsChangeEvent = false;
    m_name = new DvValidatedTextCtrl(name);
    m_nameWatch = m_name;
    AddToSizer(target, m_name, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND | wxALIGN_CENTER_VERTICAL, 3);
    m_localizable.push_back(std::make_shared<LocalizeableCtrl::ContCtrl<DvValidatedTextCtrl*>>(m_name));
    m_name->SetMaxLength(kNameLength);

    m_input = MakeNumberField(parent, m_inputDetail, m_statusBar, wxSize(63, -1), wxTE_RIGHT | wxTE_RICH, 4,
                              kInputFlags, 0.0, kNamedMaximum);
    m_inputWatch = m_input;
    AddToSizer(target, m_input, 0, wxBOTTOM | wxALIGN_CENTER, 3);
    m_unitChoice = MakeUnitChoice(parent, m_units, m_unitDetail);
    m_unitWatch = m_unitChoice;
    AddToSizer(target, m_unitChoice, 0, wxLEFT | wxRIGHT, 5);
    m_output = MakeNumberField(parent, m_outputDetail, m_statusBar, wxSize(79, -1),
                               wxTE_RIGHT | wxTE_RICH | wxBORDER_STATIC, 5, kInputFlags, 0.0, kNamedMaximum);
    AddToSizer(target, m_output, 0, wxLEFT | wxBOTTOM | wxALIGN_CENTER, 3);
    m_output->SetEditable(false);

    m_name->Bind(wxEVT_TEXT_ENTER, &InputCombinationNamedIonConcentrationCtrl::OnUpdate, this);
    m_input->Bind(wxEVT_TEXT_ENTER, &InputCombinationNamedIonConcentrationCtrl::OnUpdate, this);
    // A new unit goes straight to OnUpdate: this row's limits do not depend on the unit, so no
    // validator has to be adjusted first.
    m_unitChoice->Bind(dvCHANGE_EVENT, &InputCombinationNamedIonConcentrationCtrl::OnUpdate, this);
}

wxWindow* InputCombinationNamedIonConcentrationCtrl::GetActiveParent() {
    return m_externalSizer != nullptr ? GetParent() : this;
}

wxSizer* InputCombinationNamedIonConcentrationCtrl::GetActiveSizer() const {
    return m_externalSizer != nullptr ? m_externalSizer : m_ownSizer;
}

void InputCombinationNamedIonConcentrationCtrl::TransferDetailToWindow() {
    if (m_name != nullptr) m_name->TransferDetailToWindow();
    if (m_input != nullptr) m_input->TransferDetailToWindow();
    if (m_unitChoice != nullptr) m_unitChoice->TransferDetailToWindow();
    if (m_output != nullptr) m_output->TransferDetailToWindow();
}

void InputCombinationNamedIonConcentrationCtrl::TransferDetailsFromWindow() const {
    if (m_name != nullptr) m_name->TransferDataFromWindow();
    if (m_input != nullptr) m_input->TransferDataFromWindow();
    if (m_unitChoice != nullptr) StoreSelectedUnit(m_unitChoice);
}

// Selects without storing, unlike the labelled row; the unit detail is written by the next
// TransferDetailsFromWindow. A text that no entry shows changes nothing.
void InputCombinationNamedIonConcentrationCtrl::UpdateUnit(const std::string& unit) {
    if (m_unitChoice != nullptr) SelectShown(m_unitChoice, wxString::FromUTF8(unit));
}

void InputCombinationNamedIonConcentrationCtrl::Localize(const std::string& unitSystem) const {
    for (const auto& control : m_localizable) control->Localize(unitSystem);
}

bool InputCombinationNamedIonConcentrationCtrl::Enable(bool enable) {
    if (m_input == nullptr || m_unitChoice == nullptr) return false;
    const bool input = m_input->Enable(enable);
    const bool unit = m_unitChoice->Enable(enable);
    const bool panel = wxPanel::Enable(enable);
    return input && unit && panel;
}

wxString InputCombinationNamedIonConcentrationCtrl::GetSelectedUnit() const {
    return m_unitChoice != nullptr ? m_unitChoice->GetStringSelection() : wxString();
}

wxString InputCombinationNamedIonConcentrationCtrl::GetUnlocalizedSelectedUnit() const {
    return Unlocalized(m_unitChoice);
}

void InputCombinationNamedIonConcentrationCtrl::OnUpdate(wxCommandEvent&) {
    // The row's own commit stores what it shows, so that a name or value
    // entered here is never lost.
    TransferDetailsFromWindow();
    events::SendEvent(this, dvCHANGE_EVENT, wxID_ANY, 0, wxString());
}

// ---------------------------------------------------------------------------
// DynamicLimitIonInputCtrl

DynamicLimitIonInputCtrl::DynamicLimitIonInputCtrl(wxWindow* parent, int id, const wxString& label,
                                                   const wxString& labelSuffix, DetailData* inputDetail,
                                                   DetailData* unitDetail, DetailData* outputDetail, wxSizer* sizer,
                                                   const std::vector<wxString>& units,
                                                   std::unique_ptr<UnitConverter> converter, wxStatusBar* statusBar,
                                                   double min, double max, const wxPoint& pos, const wxSize& size,
                                                   long style)
    : InputCombinationIonConcentrationCtrl(parent, id, label, labelSuffix, inputDetail, unitDetail, outputDetail, sizer,
                                           units, statusBar, min, max, pos, size, style),
      m_converter(std::move(converter)) {
    // The base constructor has created the fields by now. ConvertLimit dereferences m_converter,
    // so a missing one is replaced, with an instance built from the shared converter, before
    // UpdateLimits runs. Limits found in the detail then take the place of the `min` and `max`
    // given to the base.
    if (m_converter == nullptr) m_converter = std::make_unique<UnitConverter>(UnitConverter::Instance());
    UpdateLimits();
}

// Defined where UnitConverter is a complete type, which deleting it through the unique_ptr
// requires.
DynamicLimitIonInputCtrl::~DynamicLimitIonInputCtrl() = default;

// The unit system is ignored: the limits follow from the detail's limit unit and the unit chosen
// in the row. UpdateValidator and a unit change both arrive here.
void DynamicLimitIonInputCtrl::DoUpdateValidator(const std::string&) { UpdateLimits(); }

// Starts from the detail's own limits each time, not from the validator's, so repeated unit
// changes do not pile up rounding errors.
void DynamicLimitIonInputCtrl::UpdateLimits() {
    DvValidatedDoubleTextCtrl* input = GetInputControl();
    if (input == nullptr) return;
    auto* validator = dynamic_cast<DoubleValidator*>(input->GetValidator());
    if (validator == nullptr) return;
    const DetailData detail(*GetInputDetail());
    // A side without a limit in the detail keeps the validator's present value. If a maximum of
    // 400 converts to 20 in the chosen unit, a field showing 35 is clamped to 20 below, while one
    // showing 12 stays as it is.
    if (detail.HasMinValue()) validator->SetMinValue(ConvertLimit(detail.GetMinValue()));
    if (detail.HasMaxValue()) validator->SetMaxValue(ConvertLimit(detail.GetMaxValue()));
    // The value in the field is checked (and clamped) against the new
    // limits and stored; the field then shows what was stored.
    input->SetModified(true);
    validator->TransferFromWindow();
    input->TransferDataFromWindow();
    input->TransferDataToWindow();
}

double DynamicLimitIonInputCtrl::ConvertLimit(double limit) const {
    // The unit as the program knows it: a translated unit text is not one
    // the ion table converts.
    const std::string target = GetUnlocalizedSelectedUnit().utf8_string();
    // `limit` is given in this unit and the result in the chosen one; when both are equal it is
    // returned without asking the converter.
    const std::string limitUnit = GetInputDetail()->GetLimitUnit().utf8_string();
    // Without a chosen unit there is nothing to convert into.
    if (target.empty() || target == limitUnit) return limit;
    const wxString name = GetInputDetail()->GetName();
    // The `true` searches from the end, so everything before the last dot counts as the ion:
    // "Na.feed" has its dot at 2 and gives "Na", "a.Na.feed" gives "a.Na". A name without a dot
    // passes an empty ion to the converter.
    const int dot = name.Find('.', true);
    const std::string ion = dot == wxNOT_FOUND ? std::string() : name.Left(static_cast<size_t>(dot)).utf8_string();
    return m_converter->Convert(limit, ion, limitUnit, target);
}
