/*
 * Binds text fields, status texts and unit labels to project data and redraws them when the
 * language or unit system changes. The validated controls move a value in two steps: the transfer
 * object copies between the detail and m_value, and the validator copies between m_value and the
 * text. Towards the window the transfer runs first; from the window the validator runs first, so a
 * rejected entry does not reach the detail. Hints and status texts are stored untranslated, so
 * that they can be translated again later.
 */
#include <aquagui/controls/dv_text_controls.h>

#include <aquagui/controls/dv_events.h>

#include <aquaproject/detail_data.h>
#include <aquaproject/unit_system_manager.h>

#include <wx/translation.h>

#include "dv_translate.h"

#include <cmath>
#include <limits>
#include <stdexcept>

using aquagui_detail::Translate;

namespace {

// Both validated controls start in this system. A double control that does not follow the unit
// system takes its fixed system from here too.
const wxString kIso(wxS("iso"));

} // namespace

// ---------------------------------------------------------------------------
// DvTextCtrl

DvTextCtrl::DvTextCtrl() = default;

DvTextCtrl::DvTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                       long style, const wxValidator& validator, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style | wxTE_PROCESS_ENTER, validator, name) {
    // The style alone would not set the background, so the state is applied again through
    // SetEditable, which picks the colour as well.
    SetEditable((style & wxTE_READONLY) == 0);
}

bool DvTextCtrl::DoesProcessEnter() const { return HasFlag(wxTE_PROCESS_ENTER); }

bool DvTextCtrl::IsMultiline() const { return HasFlag(wxTE_MULTILINE); }

void DvTextCtrl::ChangeValue(const wxString& value) {
    wxTextCtrl::ChangeValue(value);
    // Setting the text can leave the caret at the start; in a multi-line field it is moved behind
    // the last character, so that typing continues there.
    if (IsMultiline() && DoesProcessEnter()) SetInsertionPointEnd();
}

void DvTextCtrl::SetEditable(bool editable) {
    wxTextCtrl::SetEditable(editable);
    SetBackgroundColour(editable ? ValidatorColours::Input() : *wxWHITE);
}

bool DvTextCtrl::SetHint(const wxString& hint) {
    // The untranslated hint is kept because Localize needs the source text; the translated one
    // cannot be looked up again in another language.
    m_hint = hint;
    return wxTextCtrl::SetHint(Translate(hint));
}

bool DvTextCtrl::IsValueEqualHint() const {
    const wxString hint = GetHint();
    // An empty hint does not count as a match, otherwise every empty field without a hint would be
    // reported as showing it.
    return !hint.empty() && GetValue() == hint;
}

void DvTextCtrl::Localize(const std::string&) {
    // This has to come before the new hint is set: the text is compared with the hint in the old
    // language. Afterwards the two would differ, and the old hint would stay behind as if it were
    // a value.
    if (IsValueEqualHint()) wxTextCtrl::ChangeValue(wxString());
    wxTextCtrl::SetHint(Translate(m_hint));
}

void DvTextCtrl::SetStatusBar(wxStatusBar* statusBar) {
    if (auto* validator = dynamic_cast<Validator*>(GetValidator())) validator->SetStatusBar(statusBar);
}

void DvTextCtrl::UpdateValidatorDefaultColor(bool editable) {
    if (auto* validator = dynamic_cast<Validator*>(GetValidator()))
        validator->SetDefaultColor(editable ? ValidatorColours::Input() : *wxWHITE);
}

bool DvTextCtrl::TransferDataToWindow() {
    auto* validator = dynamic_cast<Validator*>(GetValidator());
    if (validator == nullptr) return false;
    // The validator gets the colour for the current editable state before it writes the text.
    // Without a Validator nothing is written and the result is false.
    UpdateValidatorDefaultColor(IsEditable());
    return validator->TransferToWindow();
}

// ---------------------------------------------------------------------------
// DvStatusBar

DvStatusBar::DvStatusBar() = default;

DvStatusBar::DvStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
    : wxStatusBar(parent, id, style, name) {}

void DvStatusBar::SetStatusText(const wxString& text, int number) {
    // Keeps the source text per field, replacing the previous one, so that Localize can translate
    // the latest text of each field anew.
    m_texts[number] = text;
    wxStatusBarBase::SetStatusText(Translate(text), number);
}

void DvStatusBar::Localize() {
    // The field count may have shrunk since a text was stored; such a text is kept but not shown.
    for (const auto& [number, text] : m_texts)
        if (number < GetFieldsCount()) wxStatusBarBase::SetStatusText(Translate(text), number);
}

// ---------------------------------------------------------------------------
// DvUnitLabel

DvUnitLabel::DvUnitLabel(wxWindow* parent, const wxString& isoUnit, bool inBrackets, bool followsUnitSystem,
                         const wxString& suffix, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxStaticText(parent, id, isoUnit, pos, size, style, name),
      m_isoUnit(isoUnit),
      m_suffix(suffix),
      m_followsUnitSystem(followsUnitSystem),
      m_inBrackets(inBrackets) {
    // Replaces the raw unit passed to the base with the formatted one, including brackets and
    // suffix.
    Localize("iso");
}

// The visible label stays as it is until the next call of Localize.
void DvUnitLabel::SetIsoUnit(const wxString& isoUnit) { m_isoUnit = isoUnit; }

void DvUnitLabel::Localize(const std::string& unitSystem) {
    // A quantity without a unit gets an empty label, and the suffix is left out as well.
    if (m_isoUnit.empty() || m_isoUnit == wxS("n/a")) {
        SetLabel(wxString());
        return;
    }
    // A label that does not follow the unit system asks for the ISO unit whatever system is passed
    // in.
    const std::string unit =
        UnitSystemManager::GetUnit(m_isoUnit.utf8_string(), m_followsUnitSystem ? unitSystem : "iso", m_inBrackets);
    SetLabel(wxString::FromUTF8(unit.data(), unit.size()) + m_suffix);
}

// ---------------------------------------------------------------------------
// DoubleValidatorConfig

int DoubleValidatorConfig::FlagsFromRange(const wxString& range) {
    // The range names what is allowed, the flag what is rejected: "GE" allows values from the
    // minimum upwards, so it maps to BelowMinimum, while "GT" also rejects the minimum itself.
    auto kind = [](const wxString& text) {
        if (text == wxS("GE")) return ValidatorFlags::BelowMinimum;
        if (text == wxS("GT")) return ValidatorFlags::AtOrBelowMinimum;
        if (text == wxS("LE")) return ValidatorFlags::AboveMaximum;
        if (text == wxS("LT")) return ValidatorFlags::AtOrAboveMaximum;
        return 0;
    };
    if (range.length() == 2) return kind(range);
    if (range.length() == 4) {
        // Four letters are two conditions: "GTLE" is split into "GT" and "LE" and gives
        // AtOrBelowMinimum | AboveMaximum. If either half is unknown, as in "GTXX", the whole
        // range gives 0 and not just the known half.
        const int first = kind(range.Left(2));
        const int second = kind(range.Mid(2, 2));
        return first != 0 && second != 0 ? (first | second) : 0;
    }
    return 0;
}

DoubleValidatorConfig::DoubleValidatorConfig(DetailData detail, DvTextCtrlFormat formatIn, int digitsIn, int flagsIn,
                                             double undefValueIn)
    : format(formatIn), undefValue(undefValueIn), digits(digitsIn), flags(FlagsFromRange(detail.GetRange()) | flagsIn) {
    // A missing limit becomes an infinity and its flags are cleared, including those passed in
    // flagsIn. With range "GELE", a maximum of 10 and no minimum, minValue is minus infinity and
    // the range contributes only AboveMaximum.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    if (detail.HasMinValue()) {
        minValue = detail.GetMinValue();
    } else {
        minValue = -kNone;
        flags &= ~(ValidatorFlags::BelowMinimum | ValidatorFlags::AtOrBelowMinimum);
    }
    if (detail.HasMaxValue()) {
        maxValue = detail.GetMaxValue();
    } else {
        maxValue = kNone;
        flags &= ~(ValidatorFlags::AboveMaximum | ValidatorFlags::AtOrAboveMaximum);
    }
}

// ---------------------------------------------------------------------------
// DvValidatedDoubleTextCtrl

namespace {

template <class Config>
const Config& RequireDetail(const Config& config, const char* what) {
    // Called in the arguments of the base constructor, so it throws before the member initialisers
    // dereference the detail.
    if (config.detail == nullptr) throw std::invalid_argument(std::string(what) + ": no detail to bind");
    return config;
}

DoubleValidator MakeDoubleValidator(double* value, const DoubleValidatorConfig& config) {
    return DoubleValidator(value, config.format, config.digits, config.flags, config.minValue, config.maxValue,
                           config.undefValue);
}

} // namespace

// The base is built before m_value, so at that point the validator may hold the address of m_value
// but must not read through it. The members after it then take their start values from the detail
// and the configuration.
DvValidatedDoubleTextCtrl::DvValidatedDoubleTextCtrl(const ValidatedDoubleTextCtrlConfig& config)
    : DvTextCtrl(RequireDetail(config, "DvValidatedDoubleTextCtrl").parent, config.id, wxString(), config.position,
                 config.size, config.style, MakeDoubleValidator(&m_value, config.validator), config.name),
      m_detail(config.detail),
      m_value(config.detail->GetDoubleValue()),
      m_minValue(config.validator.minValue),
      m_maxValue(config.validator.maxValue),
      m_defaultValue(config.defaultValue),
      m_transfer(config.transferFlags, &m_value, this, config.detail),
      m_unitSystem(kIso),
      m_fixedUnitSystem(kIso),
      m_followsUnitSystem(config.followsUnitSystem),
      m_postsChangeEvent(config.postsChangeEvent) {
    if (config.statusBar != nullptr) SetStatusBar(config.statusBar);
    // Fills m_value in ISO first, then lets the validator write it to the field. The rate 1.0
    // leaves money values unscaled.
    m_transfer.TransferToWindow(kIso, 1.0);
    DvTextCtrl::TransferDataToWindow();
}

void DvValidatedDoubleTextCtrl::Localize(const wxString& unitSystem) {
    // The system is remembered because later transfers in both directions must use the one the
    // text is shown in.
    m_unitSystem = m_followsUnitSystem ? unitSystem : m_fixedUnitSystem;
    UpdateValidator(m_unitSystem);
}

void DvValidatedDoubleTextCtrl::UpdateValidator(const wxString& unitSystem) {
    if (auto* validator = dynamic_cast<DoubleValidator*>(GetValidator())) {
        const std::string unit = m_detail->GetUnit().utf8_string();
        const std::string system = unitSystem.utf8_string();
        // Limits of the detail win over those of the configuration, which serve only where the
        // detail has none. They are read afresh on each call, in ISO, so repeated changes of
        // system do not add up conversions.
        const double minimum = m_detail->HasMinValue() ? m_detail->GetMinValue() : m_minValue;
        const double maximum = m_detail->HasMaxValue() ? m_detail->GetMaxValue() : m_maxValue;
        validator->SetMinValue(UnitSystemManager::FromISO(unit, system, minimum));
        validator->SetMaxValue(UnitSystemManager::FromISO(unit, system, maximum));
    }
    // The text is rewritten after the limits, so value and limits are in the same unit when the
    // validator sees them.
    TransferDataToWindow();
}

void DvValidatedDoubleTextCtrl::SetToDefault() {
    // The default is put into the detail, not into m_value, since the transfer that follows
    // overwrites m_value from the detail.
    m_detail->SetValue(m_defaultValue);
    TransferDataToWindow();
}

bool DvValidatedDoubleTextCtrl::TransferDataToWindow() {
    m_transfer.TransferToWindow(m_unitSystem, 1.0);
    return DvTextCtrl::TransferDataToWindow();
}

bool DvValidatedDoubleTextCtrl::TransferDataFromWindow() {
    const bool ok = DvTextCtrl::TransferDataFromWindow();
    if (ok) {
        bool changed = false;
        // The event goes out only if the detail's value really changed, by the return value of the
        // transfer; the changed flag is needed for the call but not used here. Without
        // TransferFlags::FromWindow the transfer returns false and no event is sent.
        if (m_transfer.TransferFromWindow(m_unitSystem, changed, 1.0) && m_postsChangeEvent)
            events::SendEvent(GetParent(), dvCHANGE_EVENT, GetId(), 0, wxString());
    }
    return ok;
}

void DvValidatedDoubleTextCtrl::TransferDetailToWindow() { TransferDataToWindow(); }

void DvValidatedDoubleTextCtrl::UpdateUnit(const std::string&) {}

const wxString& DvValidatedDoubleTextCtrl::GetUnit() const { return m_detail->GetUnit(); }

// ---------------------------------------------------------------------------
// DvValidatedTextCtrl

DvValidatedTextCtrl::DvValidatedTextCtrl(const ValidatedTextCtrlConfig& config)
    : DvTextCtrl(RequireDetail(config, "DvValidatedTextCtrl").parent, config.id, wxString(), config.position,
                 config.size, config.style, TextEnterValidator(&m_value), config.name),
      m_detail(config.detail),
      m_value(config.detail->GetStringValue()),
      m_defaultValue(config.defaultValue),
      m_transfer(config.transferFlags, &m_value, this, config.detail),
      m_unitSystem(kIso),
      m_postsChangeEvent(config.postsChangeEvent) {
    // As in the double control, the status bar is set before the first transfer, and m_value is
    // filled before the validator writes it.
    if (config.statusBar != nullptr) SetStatusBar(config.statusBar);
    m_transfer.TransferToWindow(kIso, 1.0);
    DvTextCtrl::TransferDataToWindow();
}

// Only remembers the system for later transfers; the text shown is not rewritten.
void DvValidatedTextCtrl::Localize(const wxString& unitSystem) { m_unitSystem = unitSystem; }

void DvValidatedTextCtrl::SetToDefault() {
    m_detail->SetValue(m_defaultValue);
    TransferDataToWindow();
}

bool DvValidatedTextCtrl::TransferDataToWindow() {
    m_transfer.TransferToWindow(m_unitSystem, 1.0);
    return DvTextCtrl::TransferDataToWindow();
}

bool DvValidatedTextCtrl::TransferDataFromWindow() {
    // The validator has to succeed before m_value is handed on; after a failure the detail keeps
    // its old value and no event is sent.
    const bool ok = DvTextCtrl::TransferDataFromWindow();
    if (ok) {
        bool changed = false;
        if (m_transfer.TransferFromWindow(m_unitSystem, changed, 1.0) && m_postsChangeEvent)
            events::SendEvent(GetParent(), dvCHANGE_EVENT, GetId(), 0, wxString());
    }
    return ok;
}

void DvValidatedTextCtrl::TransferDetailToWindow() { TransferDataToWindow(); }

void DvValidatedTextCtrl::UpdateUnit(const std::string&) {}

const wxString& DvValidatedTextCtrl::GetUnit() const { return m_detail->GetUnit(); }
