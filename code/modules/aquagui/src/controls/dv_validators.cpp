#include <aquagui/controls/dv_validators.h>
#include <aquacommon/utf8.h>

#include <aquashared/number_converter.h>

#include <wx/intl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>

#include "dv_display_numbers.h"

namespace ValidatorColours {
wxColour Input() { return wxColour(255, 248, 208, 255); }
wxColour BelowMinimum() { return wxColour(128, 192, 255, 255); }
wxColour AboveMaximum() { return wxColour(255, 160, 144, 255); }
} // namespace ValidatorColours

namespace {

using aquacommon::FromUtf8;

wxString FormatDouble(const NumberConverter& converter, DvTextCtrlFormat format, double value, int precision,
                      bool trim) {
    switch (format) {
    case DvTextCtrlFormat::Fixed: return FromUtf8(converter.ToFixedString(value, precision, trim));
    case DvTextCtrlFormat::Exponential: return FromUtf8(converter.ToScientificString(value, precision));
    default: return FromUtf8(converter.ToString(value, precision));
    }
}

// The frame and padding a single-line field keeps beside its text. The
// toolkit's measure of it (GetSizeFromTextSize) counts where the field's
// text happens to stand, so a right-aligned or scrolled field gets another
// answer; on a hidden, empty, left-aligned field it is the margins alone, a
// pixel or two on the safe side. The theme does not change while the program
// runs: measured once.
int FieldTextMargins(wxWindow* parent) {
    static int margins = -1;
    if (margins < 0 && parent != nullptr) {
        auto* probe = new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0);
        probe->Hide();
        margins = probe->GetSizeFromTextSize(0).x;
        probe->Destroy();
    }
    return margins < 0 ? 0 : margins;
}

// The number of significant digits a number's text shows ("2.500000e+06":
// 7, "0.0125": 3, "1,234.5": 5).
int SignificantDigits(const std::string& text) {
    int digits = 0;
    bool leading = true;
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c < '0' || c > '9') continue;
        if (leading && c == '0') continue;
        leading = false;
        ++digits;
    }
    return digits;
}

// The exponential text without the zeros that end its mantissa ("2.5e+06"
// of "2.500000e+06", "3e+08" of "3.0e+08"): the same number, shorter.
std::string TrimmedScientific(const NumberConverter& converter, double value, int decimals) {
    std::string text = converter.ToScientificString(value, decimals);
    const std::size_t e = text.find('e');
    if (e == std::string::npos || text.find(converter.GetDecimalSeparator()) == std::string::npos) return text;
    std::size_t end = e;
    while (end > 0 && text[end - 1] == '0') --end;
    if (end > 0 && text[end - 1] == converter.GetDecimalSeparator()) --end;
    return text.substr(0, end) + text.substr(e);
}

// Rounds up to `digits` decimals, as the limit tests see the value. The
// product with the power of ten carries the binary error of the value
// (0.07 * 100 gives 7.000000000000001); a product that lies within that error
// of a whole number counts as that number, so a value typed exactly as a
// limit is not rounded past it.
double RoundUp(double value, int digits) {
    const double scale = std::pow(10.0, digits);
    double scaled = value * scale;
    const double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) <= 1e-9 * std::fmax(1.0, std::fabs(scaled))) scaled = nearest;
    return std::ceil(scaled) / scale;
}

} // namespace

// ---------------------------------------------------------------------------
// Validator

Validator::Validator() { Init(); }

Validator::Validator(int flags) : m_flags(flags) { Init(); }

Validator::Validator(const Validator& other) : wxValidator(), m_flags(other.m_flags), m_statusBar(other.m_statusBar) {
    wxValidator::Copy(other);
    Init();
}

Validator& Validator::operator=(const Validator& other) {
    if (this != &other) {
        wxValidator::Copy(other);
        m_flags = other.m_flags;
        m_statusBar = other.m_statusBar;
        m_entryRejected = false;
        m_rejectedText.clear();
    }
    return *this;
}

Validator::~Validator() = default;

void Validator::Init() {
    BindEvents();
    InitDefaultColor();
}

void Validator::BindEvents() {
    Bind(wxEVT_CHAR, &Validator::OnChar, this);
    Bind(wxEVT_SET_FOCUS, &Validator::OnFocusGot, this);
    Bind(wxEVT_KILL_FOCUS, &Validator::OnFocusLost, this);
    Bind(wxEVT_TEXT, &Validator::OnTextChanged, this);
    Bind(wxEVT_TEXT_ENTER, &Validator::OnTextEnter, this);
    Bind(wxEVT_SIZE, &Validator::OnSize, this);
}

void Validator::InitDefaultColor() {
    if (m_defaultColor.IsOk()) return;
    const wxTextCtrl* control = GetControl();
    m_defaultColor = control != nullptr ? control->GetBackgroundColour() : *wxWHITE;
}

wxObject* Validator::Clone() const { return DoClone(); }

bool Validator::Validate(wxWindow*) {
    m_entryRejected = false;
    TransferFromWindow();
    return !m_entryRejected;
}

bool Validator::TransferToWindow() {
    DoTransferToWindow();
    // The hints were written when the field got the focus; a value or limits
    // shown anew while it keeps it (a unit-system switch converts both) must
    // not leave the old ones standing.
    if (HasFocus()) UpdateStatusbar();
    return true;
}

bool Validator::TransferFromWindow() {
    if (GetControl() != nullptr && IsControlModified()) DoTransferFromWindow();
    return true;
}

void Validator::SetDefaultColor(const wxColour& colour) { m_defaultColor = colour; }

void Validator::SetStatusBar(wxStatusBar* statusBar) {
    if (statusBar != nullptr) m_statusBar = statusBar;
}

wxTextCtrl* Validator::GetControl() const { return dynamic_cast<wxTextCtrl*>(GetWindow()); }

bool Validator::HasFocus() const {
    const wxTextCtrl* control = GetControl();
    return control != nullptr && wxWindow::FindFocus() == control;
}

wxString Validator::GetControlValue() const {
    const wxTextCtrl* control = GetControl();
    return control != nullptr ? control->GetValue() : wxString();
}

void Validator::SetControlValue(const wxString& value) {
    wxTextCtrl* control = GetControl();
    if (control == nullptr) return;
    control->SetValue(value);
    // The toolkit (GTK) marks a control dirty when it sets its text, as if
    // the user had typed it; a shown value is no user entry.
    control->DiscardEdits();
    // A frozen window (a panel moving many values at once) repaints when it
    // thaws; painting each control at once there costs a full redraw each.
    if (control->IsFrozen()) return;
    control->Refresh(true);
    control->Update();
}

bool Validator::IsControlEmpty() const {
    const wxTextCtrl* control = GetControl();
    if (control == nullptr) return true;
    wxString text = control->GetValue();
    text.Trim(true).Trim(false);
    return text.empty();
}

bool Validator::IsControlModified() const {
    const wxTextCtrl* control = GetControl();
    return control != nullptr && control->IsModified();
}

void Validator::SetControlBackgroundColor(const wxColour& colour) {
    if (wxTextCtrl* control = GetControl()) control->SetBackgroundColour(colour);
}

bool Validator::ShowsWhole(const wxString& text) const {
    const wxTextCtrl* control = GetControl();
    if (control == nullptr || control->IsMultiLine()) return true;
    return control->GetTextExtent(text).x + FieldTextMargins(control->GetParent()) <= control->GetSize().x;
}

void Validator::DoRefitText() {}

void Validator::SetStatusbarText(const wxString& text, int field) const {
    // The status bar belongs to the frame and may have fewer fields than the
    // hints use; a field it lacks is skipped instead of failing.
    if (m_statusBar == nullptr || field < 0 || field >= m_statusBar->GetFieldsCount()) return;
    m_statusBar->wxStatusBarBase::SetStatusText(text, field);
}

void Validator::RejectEntry(const wxString& text) {
    m_entryRejected = true;
    m_rejectedText = text;
    ShowRejection();
}

void Validator::ShowRejection() const {
    SetStatusbarText(wxGetTranslation(wxS("Not a number")) + wxS(": ") + m_rejectedText, 0);
}

void Validator::ClearStatusbar() const {
    if (m_statusBar == nullptr) return;
    for (int field = 0; field < m_statusBar->GetFieldsCount(); ++field)
        m_statusBar->wxStatusBarBase::SetStatusText(wxString(), field);
}

void Validator::SendTextEventToControl() {
    wxTextCtrl* control = GetControl();
    if (control == nullptr) return;
    wxCommandEvent enter(wxEVT_TEXT_ENTER, control->GetId());
    enter.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(enter);
}

void Validator::OnChar(wxKeyEvent& event) {
    if (IsAllowedKey(event.GetKeyCode())) {
        event.Skip();
        return;
    }
    if (!wxValidator::IsSilent()) wxBell();
}

void Validator::OnFocusGot(wxFocusEvent& event) {
    UpdateStatusbar();
    event.Skip();
}

void Validator::OnFocusLost(wxFocusEvent& event) {
    // A window that is being destroyed loses the focus too; its owner and
    // its frame are going, so there is nothing to commit or show.
    const wxTextCtrl* control = GetControl();
    if (control != nullptr && control->IsBeingDeleted()) {
        event.Skip();
        return;
    }
    const Edit edit = CommitEdit();
    // A rejected text changed nothing, so the owner has nothing to commit.
    if (edit == Edit::Accepted) SendTextEventToControl();
    ClearStatusbar();
    if (edit == Edit::Rejected) ShowRejection();
    event.Skip();
}

void Validator::OnTextChanged(wxCommandEvent& event) { event.Skip(); }

void Validator::OnSize(wxSizeEvent& event) {
    DoRefitText();
    event.Skip();
}

void Validator::OnTextEnter(wxCommandEvent& event) {
    // The validator sees the control's events before the control's own
    // handlers. A text it rejects changed nothing, so Enter commits nothing,
    // as when the field is left: the event goes no further.
    if (CommitEdit() == Edit::Rejected) return;
    event.Skip();
}

Validator::Edit Validator::CommitEdit() {
    if (GetControl() == nullptr || !IsControlModified()) return Edit::None;
    m_entryRejected = false;
    TransferFromWindow();
    if (m_entryRejected) return Edit::Rejected;
    // The variable holds the text now. Left marked as edited, the control
    // would commit the same text again at every later focus loss, such as
    // when its window loses the focus to another one and gets it back.
    if (wxTextCtrl* control = GetControl()) control->DiscardEdits();
    return Edit::Accepted;
}

// ---------------------------------------------------------------------------
// NumericValidator

NumericValidator::NumericValidator()
    : m_colorBelowMin(ValidatorColours::BelowMinimum()), m_colorAboveMax(ValidatorColours::AboveMaximum()) {}

NumericValidator::NumericValidator(DvTextCtrlFormat format, int flags)
    : Validator(flags),
      m_format(format),
      m_colorBelowMin(ValidatorColours::BelowMinimum()),
      m_colorAboveMax(ValidatorColours::AboveMaximum()) {}

bool NumericValidator::Validate(wxWindow* parent) {
    const bool accepted = Validator::Validate(parent);
    return accepted && m_rangeFlag == 0;
}

const NumberConverter& NumericValidator::GetConverter(bool grouping) {
    return aquagui_detail::DisplayNumberConverter(grouping);
}

bool NumericValidator::IsAllowedKey(int keyCode) const {
    if (keyCode < 32 || keyCode == 127 || keyCode > 300) return true;
    if (std::iswdigit(static_cast<wint_t>(keyCode))) return true;
    switch (keyCode) {
    case '.':
    case ',':
    case '+':
    case '-':
    case 'e':
    case 'E': return true;
    default: return false;
    }
}

void NumericValidator::DoTransferFromWindow() {
    if (IsControlEmpty()) {
        SetValueToUndef();
    } else if (!ConvertStringToValue()) {
        // The old value stays; show it again so that the control says what
        // is stored.
        RejectEntry(GetControlValue());
        DoTransferToWindow();
        return;
    }
    CheckLimits();
    SetControlBackGroundColorFromRangeFlag();
}

void NumericValidator::DoTransferToWindow() {
    if (!IsValueNumeric()) {
        m_shownText.clear();
        SetControlValue(m_shownText);
        return;
    }
    CheckLimits();
    SetControlBackGroundColorFromRangeFlag();
    m_shownText = HasFlag(ValidatorFlags::ZeroAsEmpty) && IsValueZero() ? wxString() : DoFormatValueToFit();
    SetControlValue(m_shownText);
}

wxString NumericValidator::GetFullText() const {
    if (!IsValueNumeric() || (HasFlag(ValidatorFlags::ZeroAsEmpty) && IsValueZero())) return wxString();
    return DoFormatValueAsString(0);
}

wxString NumericValidator::DoFormatValueToFit() const { return DoFormatValueAsString(0); }

wxString NumericValidator::FitNumber(double value, const wxString& configured) const {
    if (!std::isfinite(value) || ShowsWhole(configured)) return configured;
    const NumberConverter& plain = GetConverter(false);
    const NumberConverter& grouped = GetConverter(HasFlag(ValidatorFlags::DigitGrouping));
    // From as many significant digits as the configured text shows down to
    // one: the fixed form where it has a sensible length, then the
    // exponential one. Each is the value rounded to its last digit.
    const int exponent = value == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
    wxString shortest = configured;
    for (int digits = std::max(SignificantDigits(configured.utf8_string()), 1); digits >= 1; --digits) {
        const int decimals = std::max(0, digits - 1 - exponent);
        if (exponent < 16 && decimals < 16) {
            const wxString fixed = FromUtf8(grouped.ToFixedString(value, decimals, true));
            if (ShowsWhole(fixed)) return fixed;
        }
        shortest = FromUtf8(TrimmedScientific(plain, value, digits - 1));
        if (ShowsWhole(shortest)) return shortest;
    }
    return shortest;
}

void NumericValidator::DoRefitText() {
    // Only a value this validator shows is fitted: what the user typed, or
    // a text the owner put there, stays; an empty or undefined value has
    // nothing to fit.
    wxTextCtrl* control = GetControl();
    if (control == nullptr || IsControlModified() || control->GetValue() != m_shownText || m_shownText.empty() ||
        !IsValueNumeric())
        return;
    const wxString text = DoFormatValueToFit();
    if (text == m_shownText) return;
    m_shownText = text;
    control->ChangeValue(text);
    control->DiscardEdits();
}

void NumericValidator::CheckLimits() {
    m_rangeFlag = 0;
    if (IsMinimumLimitViolated()) HandleMinimumLimitViolation();
    if (IsMaximumLimitedViolated()) HandleMaximumLimitViolation();
}

bool NumericValidator::IsMinimumLimitViolated() {
    return (HasFlag(ValidatorFlags::BelowMinimum) && IsValueLesserMininum()) ||
           (HasFlag(ValidatorFlags::AtOrBelowMinimum) && IsValueLesserOrEqualMininum());
}

bool NumericValidator::IsMaximumLimitedViolated() {
    return (HasFlag(ValidatorFlags::AboveMaximum) && IsValueGreaterMaximum()) ||
           (HasFlag(ValidatorFlags::AtOrAboveMaximum) && IsValueGreaterOrEqualMaximum());
}

void NumericValidator::HandleMinimumLimitViolation() {
    if (HasFlag(ValidatorFlags::Clamp)) {
        SetValueToMinimum();
        return;
    }
    SetControlBackgroundColor(m_colorBelowMin);
    m_rangeFlag = -1;
}

void NumericValidator::HandleMaximumLimitViolation() {
    if (HasFlag(ValidatorFlags::Clamp)) {
        SetValueToMaximum();
        return;
    }
    SetControlBackgroundColor(m_colorAboveMax);
    m_rangeFlag = 1;
}

void NumericValidator::SetControlBackGroundColorFromRangeFlag() {
    if (m_rangeFlag == 1)
        SetControlBackgroundColor(m_colorAboveMax);
    else if (m_rangeFlag == -1)
        SetControlBackgroundColor(m_colorBelowMin);
    else
        SetControlBackgroundColor(GetDefaultColor());
}

void NumericValidator::UpdateStatusbar() const {
    if (HasFlag(ValidatorFlags::BelowMinimum | ValidatorFlags::AtOrBelowMinimum)) UpdateStatusBarMin();
    if (HasFlag(ValidatorFlags::AboveMaximum | ValidatorFlags::AtOrAboveMaximum)) UpdateStatusBarMax();
    if (HasFlag(ValidatorFlags::PreciseValueInStatus)) UpdateStatusBarPreciseValue();
}

void NumericValidator::UpdateStatusBarMin() const { SetStatusbarText(wxS("Min: ") + FormatMinValueAsString(), 0); }

void NumericValidator::UpdateStatusBarMax() const { SetStatusbarText(wxS("Max: ") + FormatMaxValueAsString(), 1); }

void NumericValidator::UpdateStatusBarPreciseValue() const {
    wxString value;
    if (!(HasFlag(ValidatorFlags::ZeroAsEmpty) && IsValueZero())) value = DoFormatValueAsString(2);
    SetStatusbarText(wxGetTranslation(wxS("Value")) + wxS(": ") + value, 2);
}

// ---------------------------------------------------------------------------
// DoubleValidator

DoubleValidator::DoubleValidator() = default;

DoubleValidator::DoubleValidator(double* value, DvTextCtrlFormat format, int digits, int flags, double minValue,
                                 double maxValue, double undefValue)
    : NumericValidator(format, flags),
      m_value(value),
      m_digits(digits),
      m_minValue(minValue),
      m_maxValue(maxValue),
      m_undefValue(undefValue) {}

wxObject* DoubleValidator::DoClone() const { return new DoubleValidator(*this); }

double DoubleValidator::GetValue() const { return m_value != nullptr ? *m_value : 0.0; }

double DoubleValidator::GetRoundedValue() const { return RoundUp(GetValue(), m_digits); }

bool DoubleValidator::ConvertStringToValue() {
    double parsed = 0.0;
    if (!GetConverter(false).ToDouble(GetControlValue().utf8_string(), parsed)) return false;
    if (m_value != nullptr) *m_value = parsed;
    return true;
}

wxString DoubleValidator::DoFormatValueAsString(int extraDigits) const {
    return FormatDouble(GetConverter(HasFlag(ValidatorFlags::DigitGrouping)), GetFormat(), GetValue(),
                        GetPrecision(extraDigits), HasFlag(ValidatorFlags::TrimZeros));
}

wxString DoubleValidator::DoFormatValueToFit() const { return FitNumber(GetValue(), DoFormatValueAsString(0)); }

wxString DoubleValidator::FormatLimit(double limit) const {
    return FromUtf8(GetConverter(false).ToString(limit, m_digits < 6 ? 7 : m_digits + 1));
}

wxString DoubleValidator::FormatMinValueAsString() const { return FormatLimit(m_minValue); }
wxString DoubleValidator::FormatMaxValueAsString() const { return FormatLimit(m_maxValue); }

void DoubleValidator::SetValueToUndef() {
    if (m_value != nullptr) *m_value = m_undefValue;
}

bool DoubleValidator::IsValueNumeric() const { return m_value != nullptr && std::isfinite(*m_value); }

bool DoubleValidator::IsValueLesserMininum() { return GetRoundedValue() < m_minValue; }
bool DoubleValidator::IsValueLesserOrEqualMininum() { return GetRoundedValue() <= m_minValue; }
bool DoubleValidator::IsValueGreaterMaximum() { return GetRoundedValue() > m_maxValue; }
bool DoubleValidator::IsValueGreaterOrEqualMaximum() { return GetRoundedValue() >= m_maxValue; }

void DoubleValidator::SetValueToMinimum() {
    if (m_value != nullptr) *m_value = m_minValue;
}

void DoubleValidator::SetValueToMaximum() {
    if (m_value != nullptr) *m_value = m_maxValue;
}

bool DoubleValidator::IsValueZero() const { return m_value == nullptr || std::fabs(*m_value) <= 1e-99; }

// ---------------------------------------------------------------------------
// IntegerValidator

IntegerValidator::IntegerValidator() = default;

IntegerValidator::IntegerValidator(long* value, DvTextCtrlFormat format, int flags, long minValue, long maxValue,
                                   long undefValue)
    : NumericValidator(format, flags),
      m_value(value),
      m_minValue(minValue),
      m_maxValue(maxValue),
      m_undefValue(undefValue) {}

wxObject* IntegerValidator::DoClone() const { return new IntegerValidator(*this); }

bool IntegerValidator::ConvertStringToValue() {
    const wxString text = GetControlValue();
    long parsed = 0;
    if (text.ToLong(&parsed, 10)) {
        // `long` has 64 bits here; the values are 32-bit quantities.
        if (parsed < kMinValue) parsed = kMinValue;
        if (parsed > kMaxValue) parsed = kMaxValue;
    } else {
        double number = 0.0;
        if (!GetConverter(false).ToDouble(text.utf8_string(), number)) return false;
        if (number < static_cast<double>(kMinValue)) number = static_cast<double>(kMinValue);
        if (number > static_cast<double>(kMaxValue)) number = static_cast<double>(kMaxValue);
        parsed = static_cast<long>(std::trunc(number));
    }
    if (m_value != nullptr) *m_value = parsed;
    return true;
}

wxString IntegerValidator::DoFormatValueAsString(int) const { return wxString::Format(wxS("%ld"), GetValue()); }
wxString IntegerValidator::DoFormatValueToFit() const {
    return FitNumber(static_cast<double>(GetValue()), DoFormatValueAsString(0));
}
wxString IntegerValidator::FormatMinValueAsString() const { return wxString::Format(wxS("%ld"), m_minValue); }
wxString IntegerValidator::FormatMaxValueAsString() const { return wxString::Format(wxS("%ld"), m_maxValue); }

void IntegerValidator::SetValueToUndef() {
    if (m_value != nullptr) *m_value = m_undefValue;
}

bool IntegerValidator::IsValueNumeric() const { return m_value != nullptr; }
bool IntegerValidator::IsValueLesserMininum() { return GetValue() < m_minValue; }
bool IntegerValidator::IsValueLesserOrEqualMininum() { return GetValue() <= m_minValue; }
bool IntegerValidator::IsValueGreaterMaximum() { return GetValue() > m_maxValue; }
bool IntegerValidator::IsValueGreaterOrEqualMaximum() { return GetValue() >= m_maxValue; }

void IntegerValidator::SetValueToMinimum() {
    if (m_value != nullptr) *m_value = m_minValue;
}

void IntegerValidator::SetValueToMaximum() {
    if (m_value != nullptr) *m_value = m_maxValue;
}

bool IntegerValidator::IsValueZero() const { return GetValue() == 0; }

// ---------------------------------------------------------------------------
// TemperatureValidator

TemperatureValidator::TemperatureValidator() = default;

TemperatureValidator::TemperatureValidator(Temperature* value, DvTextCtrlFormat format, int digits, int flags,
                                           Temperature minValue, Temperature maxValue, Temperature undefValue)
    : NumericValidator(format, flags),
      m_value(value),
      m_digits(digits),
      m_minValue(minValue),
      m_maxValue(maxValue),
      m_undefValue(undefValue) {}

wxObject* TemperatureValidator::DoClone() const { return new TemperatureValidator(*this); }

Temperature TemperatureValidator::GetValue() const {
    return m_value != nullptr ? *m_value : Temperature(0.0, TemperatureUnit::Celsius);
}

double TemperatureValidator::GetRoundedValue() const { return RoundUp(GetValue().GetValue(), m_digits); }

bool TemperatureValidator::ConvertStringToValue() {
    double parsed = 0.0;
    if (!GetConverter(false).ToDouble(GetControlValue().utf8_string(), parsed)) return false;
    if (m_value != nullptr) m_value->SetValue(parsed);
    return true;
}

wxString TemperatureValidator::DoFormatValueAsString(int extraDigits) const {
    return FormatDouble(GetConverter(HasFlag(ValidatorFlags::DigitGrouping)), GetFormat(), GetValue().GetValue(),
                        GetPrecision(extraDigits), HasFlag(ValidatorFlags::TrimZeros));
}

wxString TemperatureValidator::DoFormatValueToFit() const {
    return FitNumber(GetValue().GetValue(), DoFormatValueAsString(0));
}

wxString TemperatureValidator::FormatLimit(double limit) const {
    return FromUtf8(GetConverter(false).ToString(limit, m_digits < 6 ? 7 : m_digits + 1));
}

wxString TemperatureValidator::FormatMinValueAsString() const { return FormatLimit(m_minValue.GetValue()); }
wxString TemperatureValidator::FormatMaxValueAsString() const { return FormatLimit(m_maxValue.GetValue()); }

void TemperatureValidator::SetValueToUndef() {
    if (m_value != nullptr) *m_value = m_undefValue;
}

bool TemperatureValidator::IsValueNumeric() const { return m_value != nullptr && std::isfinite(m_value->GetValue()); }
bool TemperatureValidator::IsValueLesserMininum() { return GetRoundedValue() < m_minValue.GetValue(); }
bool TemperatureValidator::IsValueLesserOrEqualMininum() { return GetRoundedValue() <= m_minValue.GetValue(); }
bool TemperatureValidator::IsValueGreaterMaximum() { return GetRoundedValue() > m_maxValue.GetValue(); }
bool TemperatureValidator::IsValueGreaterOrEqualMaximum() { return GetRoundedValue() >= m_maxValue.GetValue(); }

void TemperatureValidator::SetValueToMinimum() {
    if (m_value != nullptr) *m_value = ConvertTemperature(m_minValue, m_value->GetUnit());
}

void TemperatureValidator::SetValueToMaximum() {
    if (m_value != nullptr) *m_value = ConvertTemperature(m_maxValue, m_value->GetUnit());
}

bool TemperatureValidator::IsValueZero() const { return std::fabs(GetValue().GetValue()) <= 1e-99; }

// ---------------------------------------------------------------------------
// TextEnterValidator

TextEnterValidator::TextEnterValidator() = default;

TextEnterValidator::TextEnterValidator(wxString* value) : m_value(value) {}

wxObject* TextEnterValidator::DoClone() const { return new TextEnterValidator(*this); }

void TextEnterValidator::DoTransferFromWindow() {
    if (m_value != nullptr) *m_value = GetControlValue();
}

void TextEnterValidator::DoTransferToWindow() {
    if (m_value != nullptr) SetControlValue(*m_value);
}

void TextEnterValidator::UpdateStatusbar() const {}

bool TextEnterValidator::IsAllowedKey(int) const { return true; }
