/*
 * Builds two input controls: a row of label, number field and unit choice, and a bitmap button
 * that flips a truth value. In the row, the number travels between the value detail and the field
 * through m_value, which the transfer object and the field's validator share. A commit in the
 * field writes the number, a pick in the choice writes the unit to both details, and each handler
 * reports to the parent with the text field's id. The validator's limits must be refreshed before
 * the number is shown again, because it judges the number while showing it. The button keeps its
 * own copy of the state and passes it on at each click.
 */
#include <aquagui/controls/dv_unit_choice_input.h>

#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_text_controls.h>

#include <aquaproject/detail_data.h>
#include <aquaproject/unit_system_manager.h>

#include "dv_translate.h"

#include <wx/stattext.h>

#include <limits>
#include <stdexcept>

using aquagui_detail::Translate;

namespace {

// The number always passes through this system: the unit choice, not the
// panel's unit system, decides its unit.
const std::string kValueSystem = "iso";

// Hands the parent back so that the check can sit in the constructor's initializer list. Members
// are initialized in declaration order, so m_parent has to be declared ahead of the members that
// read the details.
wxWindow* RequireDetails(wxWindow* parent, const DetailData* valueDetail, const DetailData* unitDetail) {
    if (valueDetail == nullptr || unitDetail == nullptr)
        throw std::invalid_argument("InputCombinationUnitChoice: a value detail and a unit detail are required");
    return parent;
}

} // namespace

InputCombinationUnitChoice::InputCombinationUnitChoice(
    wxWindow* parent, int id, const wxString& label, const Units& units, DetailData* valueDetail,
    DetailData* unitDetail, wxSizer* sizer, double minValue, double maxValue, int validatorFlags,
    DvTextCtrlFormat format, int digits, const wxSize& size, const wxColour& background, long style, int transferFlags,
    wxString suffix, wxSizerFlags textFlags, wxSizerFlags labelFlags, wxSizerFlags unitFlags)
    : m_parent(RequireDetails(parent, valueDetail, unitDetail)),
      m_sizer(sizer),
      m_labelCtrl(new wxStaticText(parent, wxID_STATIC, label, wxDefaultPosition, wxDefaultSize, 0)),
      // Shows the unit detail; writes nothing.
      m_unitChoice(new dvChoice(units, unitDetail, parent, wxID_ANY)),
      m_label(label),
      m_constructionUnit(unitDetail->GetStringValue()),
      m_value(valueDetail->GetDoubleValue()),
      m_textCtrl(new DvTextCtrl(parent, id, wxString::Format(wxS("%f"), m_value), wxDefaultPosition, size,
                                style | wxTE_RICH2 | wxTE_RIGHT, wxDefaultValidator, wxString())),
      m_transfer(transferFlags | TransferFlags::AlwaysIso, &m_value, m_textCtrl, valueDetail),
      m_suffix(std::move(suffix)),
      m_textFlags(textFlags),
      m_labelFlags(labelFlags),
      m_unitFlags(unitFlags),
      m_units(units),
      m_minValue(minValue),
      m_maxValue(maxValue),
      m_valueDetail(valueDetail),
      m_unitDetail(unitDetail),
      m_textWatch(m_textCtrl),
      m_choiceWatch(m_unitChoice) {
    // SetValidator stores a clone, so later changes to colour or limits must go through
    // GetValidator. The clone still points at m_value, which therefore has to outlive it or be
    // detached from it, as the destructor does.
    m_textCtrl->SetValidator(ValidatorT<double>(&m_value, format, digits, validatorFlags, m_minValue, m_maxValue, 0.0));
    // Comes after SetValidator because it sets the colour and the limits on the installed
    // validator.
    InitCtrls(background);
    m_unitChoice->Bind(dvCHANGE_EVENT, &InputCombinationUnitChoice::OnUnitChanged, this);
    m_textCtrl->Bind(wxEVT_TEXT_ENTER, &InputCombinationUnitChoice::OnTextEnter, this);
}

// The controls can be destroyed before this row, so each is touched only while its watch still
// tests true. Without the Unbind calls a surviving control would call into a destroyed row.
InputCombinationUnitChoice::~InputCombinationUnitChoice() {
    if (m_choiceWatch) m_unitChoice->Unbind(dvCHANGE_EVENT, &InputCombinationUnitChoice::OnUnitChanged, this);
    if (m_textWatch) {
        m_textCtrl->Unbind(wxEVT_TEXT_ENTER, &InputCombinationUnitChoice::OnTextEnter, this);
        // Its validator reads this row's number.
        m_textCtrl->SetValidator(wxDefaultValidator);
    }
}

void InputCombinationUnitChoice::InitCtrls(const wxColour& background) {
    if (m_sizer == nullptr) m_sizer = new wxBoxSizer(wxHORIZONTAL);
    m_textCtrl->SetBackgroundColour(background);
    // The validator repaints the field in its default colour whenever the number is within limits;
    // without this, the first transfer would replace the background set above.
    if (auto* validator = dynamic_cast<Validator*>(m_textCtrl->GetValidator())) validator->SetDefaultColor(background);
    m_sizer->Add(m_labelCtrl, m_labelFlags);
    m_sizer->Add(m_textCtrl, m_textFlags);
    m_sizer->Add(m_unitChoice, m_unitFlags);
    Localize(kValueSystem);
}

// Read from the value detail, not from the choice control, so a new unit counts only once it is
// stored there.
std::string InputCombinationUnitChoice::ChosenUnit() const { return m_valueDetail->GetUnit().utf8_string(); }

void InputCombinationUnitChoice::SetMinMax(double minValue, double maxValue) {
    m_minValue = minValue;
    m_maxValue = maxValue;
    // The new limits must be in the validator before the number is shown, or it would be coloured
    // by the old ones.
    UpdateValidator(m_unitSystem.utf8_string());
    TransferDetailToWindow();
}

// A limit the detail lacks becomes an infinity: a detail with only a minimum of 0 gives the range
// 0 to +infinity.
void InputCombinationUnitChoice::UpdateLimitsFromDetail() {
    const double inf = std::numeric_limits<double>::infinity();
    SetMinMax(m_valueDetail->HasMinValue() ? m_valueDetail->GetMinValue() : -inf,
              m_valueDetail->HasMaxValue() ? m_valueDetail->GetMaxValue() : inf);
}

// Ignores the unit system it is given: the limits depend on the chosen unit alone. Each call
// converts from m_minValue and m_maxValue, which stay as they were set, so repeated unit changes
// do not pile up rounding errors.
void InputCombinationUnitChoice::UpdateValidator(const std::string&) {
    auto* validator = dynamic_cast<DoubleValidator*>(m_textCtrl->GetValidator());
    if (validator == nullptr) return;
    const std::string unit = ChosenUnit();
    validator->SetMinValue(UnitSystemManager::FromISO(unit, kValueSystem, m_minValue));
    validator->SetMaxValue(UnitSystemManager::FromISO(unit, kValueSystem, m_maxValue));
}

void InputCombinationUnitChoice::Show(bool show) {
    m_textCtrl->Show(show);
    m_unitChoice->Show(show);
    m_labelCtrl->Show(show);
}

void InputCombinationUnitChoice::TransferDetailToWindow() {
    m_transfer.TransferToWindow(m_unitSystem, 1.0);
    // The validator judges the value against its limits while it shows it;
    // only then is its range flag the value's.
    m_textCtrl->TransferDataToWindow();
    m_transfer.TransferRangeFlags();
    m_unitChoice->TransferDetailToWindow();
}

void InputCombinationUnitChoice::UpdateUnit(const std::string& unitSystem) { Localize(unitSystem); }

// The system is stored first because the transfer at the end passes it on. The label is rebuilt
// from the untranslated m_label each time, so a changed language takes effect and the suffix is
// not appended twice.
void InputCombinationUnitChoice::Localize(const std::string& unitSystem) {
    m_unitSystem = wxString::FromUTF8(unitSystem);
    m_labelCtrl->SetLabelText(Translate(m_label) + m_suffix);
    m_unitChoice->Localize(unitSystem);
    UpdateValidator(unitSystem);
    TransferDetailToWindow();
}

void InputCombinationUnitChoice::EnableCtrl(bool enable) {
    m_textCtrl->Enable(enable);
    m_unitChoice->Enable(enable);
}

void InputCombinationUnitChoice::SetStatusBar(wxStatusBar* statusBar) { m_textCtrl->SetStatusBar(statusBar); }

long InputCombinationUnitChoice::GetId() { return m_textCtrl != nullptr ? m_textCtrl->GetId() : -1; }

// Also reached when the field loses the focus after an accepted edit, since the validator then
// sends the same event. A text it rejects never gets here.
void InputCombinationUnitChoice::OnTextEnter(wxCommandEvent&) {
    m_parent->TransferDataFromWindow();
    bool changed = false;
    m_transfer.TransferFromWindow(m_unitSystem, changed, 1.0);
    // Enter on its own is no change: the parent is told only when the transfer reports one.
    if (changed) events::SendEvent(m_parent, dvCHANGE_EVENT, m_textCtrl->GetId(), 0, wxString());
    m_parent->TransferDataToWindow();
    // Not skipped: the row's own events stand for the commit.
}

// The number itself is not converted: a 5 within the limits stays 5 and now counts in the new
// unit. The value detail must get the unit before UpdateValidator runs, which reads it back
// through ChosenUnit.
void InputCombinationUnitChoice::OnUnitChanged(wxCommandEvent&) {
    const wxString unit = m_unitChoice->GetSelectedData().second;
    m_valueDetail->SetUnit(unit);
    m_unitDetail->SetValue(unit);
    // The limits follow the unit now chosen.
    UpdateValidator(m_unitSystem.utf8_string());
    // Showing the number again makes the validator test it against the new limits and recolour the
    // field.
    m_textCtrl->TransferDataToWindow();
    const int id = m_textCtrl->GetId();
    events::SendEvent(m_parent, dvCHANGE_EVENT, id, 0, wxString());
    events::SendEvent(m_parent, dvUNITCHANGED_EVENT, id, 0, unit);
    // Not skipped: the panel hears of the change once, with the field's id.
}

// ---------------------------------------------------------------------------
// TwoStateBitmapButton

namespace {

wxWindow* RequireDetail(wxWindow* parent, const DetailData* detail) {
    // Evaluated for the base class argument, hence before any member initializer reads the detail.
    if (detail == nullptr) throw std::invalid_argument("TwoStateBitmapButton: a two-state button needs its detail");
    return parent;
}

} // namespace

TwoStateBitmapButton::TwoStateBitmapButton(wxWindow* parent, int id, DetailData* detail, const StateBitmaps& bitmaps,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxBitmapButton(RequireDetail(parent, detail), id, wxBitmapBundle(bitmaps.whenTrue), pos, size, style,
                     wxDefaultValidator, wxButtonNameStr),
      m_bitmapTrue(bitmaps.whenTrue),
      m_bitmapFalse(bitmaps.whenFalse),
      m_value(detail->GetBoolValue()),
      m_transfer(TransferFlags::FromWindow, &m_value, this, detail) {
    // Bound on the button itself, so the handler goes with it and needs no Unbind, unlike those of
    // the row above.
    Bind(wxEVT_BUTTON, &TwoStateBitmapButton::OnClick, this);
}

void TwoStateBitmapButton::TransferDetailToWindow() {
    // Must precede UpdateBitmap, which chooses by m_value, the variable the transfer works on.
    DoTransferDetailToWindow();
    UpdateBitmap();
}

void TwoStateBitmapButton::UpdateUnit(const std::string&) {}

void TwoStateBitmapButton::DoTransferDetailToWindow() { m_transfer.TransferToWindow(wxS("iso"), 1.0); }

void TwoStateBitmapButton::UpdateBitmap() { SetBitmap(m_value ? m_bitmapTrue : m_bitmapFalse, wxLEFT); }

// Flips the state before the transfer, which reads m_value: true becomes false, is passed to the
// detail and shows m_bitmapFalse. The result in changed is not used.
void TwoStateBitmapButton::OnClick(wxCommandEvent& event) {
    m_value = !m_value;
    bool changed = false;
    m_transfer.TransferFromWindow(wxS("iso"), changed, 1.0);
    UpdateBitmap();
    // Lets the click travel on to the parent, whose handlers run after the transfer.
    event.Skip();
}
