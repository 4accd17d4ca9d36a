#pragma once
// Input validators of the text controls: which keys a control accepts, how
// its text is parsed into a typed variable of its owner and formatted back,
// limits with inclusive or exclusive bounds that either clamp the value or
// colour the control, the range flag that the detail transfers copy into the
// details, and the limit and value hints in the status bar while the control
// has the focus.
//
// A validator is always attached to a wxTextCtrl (in practice a DvTextCtrl);
// the control keeps its own clone. The variable is the owner's (not owned);
// a default-constructed validator has none and serves only as a target of
// assignment. GUI thread only.
//
// Parsing and formatting follow the decimal point and thousands separator of
// the current C locale (numeric category), read anew on every use.
//
// A single-line field too narrow for a number's text shows a shorter text of
// the same number instead (fewer digits, then the exponential form), the most
// precise one it shows whole, and picks again when its width changes: a cut
// text would read as another number ("2.500000" of "2.500000e+06"). The
// shorter text is only shown; the variable keeps the precise value until the
// user types.
//
// A text that is not a number is rejected: the variable keeps its old value,
// the control shows that value again, status-bar field 0 says why, no
// text-enter event follows the focus loss, Enter pressed on it reaches none
// of the control's handlers (so the owner commits nothing), and Validate()
// fails.
#include <aquagui/aquagui_export.h>

#include <aquashared/temperature.h>

#include <wx/colour.h>
#include <wx/statusbr.h>
#include <wx/string.h>
#include <wx/validate.h>
#include <wx/weakref.h>

class wxTextCtrl;
class wxKeyEvent;
class wxFocusEvent;
class wxSizeEvent;
class wxCommandEvent;
class NumberConverter;

/// Bits of a validator's flags word (combined by or).
namespace ValidatorFlags {
inline constexpr int BelowMinimum = 1;           ///< a value below the minimum breaks the limit
inline constexpr int AtOrBelowMinimum = 2;       ///< a value at or below the minimum breaks the limit
inline constexpr int AboveMaximum = 4;           ///< a value above the maximum breaks the limit
inline constexpr int AtOrAboveMaximum = 8;       ///< a value at or above the maximum breaks the limit
inline constexpr int Clamp = 16;                 ///< a broken limit replaces the value instead of colouring
inline constexpr int TrimZeros = 32;             ///< fixed format: trailing zeros and a bare separator go
inline constexpr int ZeroAsEmpty = 64;           ///< zero shows as an empty control (and status value)
inline constexpr int DigitGrouping = 256;        ///< format with digit grouping
inline constexpr int PreciseValueInStatus = 512; ///< precise value in status-bar field 2
/// Inclusive bounds, clamping, trimmed fixed numbers.
inline constexpr int Common = BelowMinimum | AboveMaximum | Clamp | TrimZeros;
} // namespace ValidatorFlags

/// Number format of the numeric validators; any other value formats as Automatic.
enum class DvTextCtrlFormat : int {
    Automatic = 0,   ///< NumberConverter::ToString: fixed for moderate magnitudes, else exponential
    Fixed = 1,       ///< NumberConverter::ToFixedString, trimmed under TrimZeros
    Exponential = 2, ///< NumberConverter::ToScientificString
};

/// Background colours of the input fields.
namespace ValidatorColours {
/// Editable input fields: a pale yellow.
AQUAGUI_EXPORT wxColour Input();
/// Values below the minimum: a light blue.
AQUAGUI_EXPORT wxColour BelowMinimum();
/// Values above the maximum: a light red.
AQUAGUI_EXPORT wxColour AboveMaximum();
} // namespace ValidatorColours

/// Base of the validators: key filter, focus handling, status-bar texts,
/// default colour. Copies copy flags, status bar and control.
class AQUAGUI_EXPORT Validator : public wxValidator {
public:
    Validator();
    explicit Validator(int flags);
    Validator(const Validator& other);
    Validator& operator=(const Validator& other);
    ~Validator() override;

    /// DoClone().
    wxObject* Clone() const override;
    /// Moves the control's text into the variable (when the control is
    /// modified); false when that text was rejected.
    bool Validate(wxWindow* parent) override;
    /// DoTransferToWindow(), and the hints again while the control has the
    /// focus (they follow new limits at once); true.
    bool TransferToWindow() override;
    /// DoTransferFromWindow() when there is a control and it is modified;
    /// true (a rejected text keeps the old value and is no failure here, so
    /// that a panel-wide transfer goes on with the other controls).
    bool TransferFromWindow() override;

    /// The background the control gets while no limit is broken.
    void SetDefaultColor(const wxColour& colour);
    /// Where the hints go; a null pointer is ignored and the old one stays.
    /// Not owned; a status bar destroyed before the validator (its frame
    /// goes first while the control still has the focus) is forgotten.
    void SetStatusBar(wxStatusBar* statusBar);

protected:
    virtual wxObject* DoClone() const = 0;
    virtual void DoTransferFromWindow() = 0;
    virtual void DoTransferToWindow() = 0;
    virtual void UpdateStatusbar() const = 0;
    /// `keyCode` as wxKeyEvent::GetKeyCode gives it.
    virtual bool IsAllowedKey(int keyCode) const = 0;

    /// The control's text; empty without a control.
    wxString GetControlValue() const;
    /// Sets the text (with the toolkit's text event; clears the modified
    /// state) and repaints the control at once; nothing without a control.
    void SetControlValue(const wxString& value);
    /// True without a control or when the text is blank.
    bool IsControlEmpty() const;
    bool IsControlModified() const;
    void SetControlBackgroundColor(const wxColour& colour);
    /// True when the control shows `text` whole: a single-line field no
    /// wider than its width less its frame and padding; always true for a
    /// multi-line field and without a control.
    bool ShowsWhole(const wxString& text) const;
    /// Called when the control's width changed; does nothing here.
    virtual void DoRefitText();
    /// Writes a status-bar field when a status bar is set and has that
    /// field; other fields are left alone.
    void SetStatusbarText(const wxString& text, int field) const;
    int GetFlags() const { return m_flags; }
    /// True when any of the given bits is set.
    bool HasFlag(int bits) const { return (m_flags & bits) != 0; }
    const wxColour& GetDefaultColor() const { return m_defaultColor; }

    /// Records that the control's text `text` was not accepted; the focus
    /// handling and Validate() report it.
    void RejectEntry(const wxString& text);
    bool WasEntryRejected() const { return m_entryRejected; }

    wxTextCtrl* GetControl() const;

private:
    enum class Edit { None, Accepted, Rejected };

    /// True while the control has the keyboard focus.
    bool HasFocus() const;
    /// Moves the control's text into the variable when it was edited; an
    /// accepted text leaves the control unedited, so it is committed once.
    Edit CommitEdit();
    void Init();
    void BindEvents();
    void InitDefaultColor();
    void ClearStatusbar() const;
    void ShowRejection() const;
    void SendTextEventToControl();
    void OnChar(wxKeyEvent& event);
    void OnFocusGot(wxFocusEvent& event);
    void OnFocusLost(wxFocusEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    int m_flags = 0;
    wxColour m_defaultColor;
    wxWeakRef<wxStatusBar> m_statusBar;
    bool m_entryRejected = false;
    wxString m_rejectedText;
};

/// Limits, colours, number format and status texts over typed hooks.
class AQUAGUI_EXPORT NumericValidator : public Validator {
public:
    NumericValidator();
    NumericValidator(DvTextCtrlFormat format, int flags);
    NumericValidator(const NumericValidator& other) = default;
    NumericValidator& operator=(const NumericValidator& other) = default;

    /// Validator::Validate, and false while a limit is broken (range flag
    /// not 0): a broken limit that is not clamped is a failed validation.
    bool Validate(wxWindow* parent) override;

    /// -1 when the value broke the minimum, 1 the maximum, 0 otherwise; set
    /// on every transfer. The detail transfers copy it into the details.
    int GetRangeFlag() const { return m_rangeFlag; }

    /// The variable's number in the configured format with all its digits:
    /// what the control shows when it is wide enough, before any shorter
    /// text that fits a narrower control. Empty for a value that is not a
    /// number and for a zero shown as an empty control (ZeroAsEmpty).
    wxString GetFullText() const;

protected:
    void DoTransferFromWindow() override;
    void DoTransferToWindow() override;
    void UpdateStatusbar() const override;
    /// Control keys (< 32), 127, the toolkit's special keys (> 300), digits
    /// and . , + - e E.
    bool IsAllowedKey(int keyCode) const override;

    /// Parses the control's text into the variable; false (variable
    /// untouched) when the text is not a number.
    virtual bool ConvertStringToValue() = 0;
    /// The variable as text with `extraDigits` more digits than configured.
    virtual wxString DoFormatValueAsString(int extraDigits) const = 0;
    virtual void SetValueToUndef() = 0;
    virtual bool IsValueNumeric() const = 0;
    virtual bool IsValueLesserMininum() = 0;
    virtual bool IsValueLesserOrEqualMininum() = 0;
    virtual void SetValueToMinimum() = 0;
    virtual bool IsValueGreaterMaximum() = 0;
    virtual bool IsValueGreaterOrEqualMaximum() = 0;
    virtual void SetValueToMaximum() = 0;
    virtual bool IsValueZero() const = 0;
    virtual wxString FormatMinValueAsString() const = 0;
    virtual wxString FormatMaxValueAsString() const = 0;

    /// The text the control shows of the variable: DoFormatValueAsString(0)
    /// here; the number validators give a shorter text of the same number
    /// where the control is too narrow for that one (FitNumber).
    virtual wxString DoFormatValueToFit() const;
    /// `configured` (the number's text in the configured format) when the
    /// control shows it whole, else the most precise shorter text of
    /// `value` that it shows whole: fewer significant digits, in fixed or
    /// exponential form, trailing zeros dropped. With none that fits, the
    /// shortest (one significant digit).
    wxString FitNumber(double value, const wxString& configured) const;
    /// The control shows the variable anew when its width changed and the
    /// user is not editing it.
    void DoRefitText() override;

    DvTextCtrlFormat GetFormat() const { return m_format; }
    /// The shared converter with the current locale's separators; with
    /// `grouping` (and a locale that has a thousands separator) the grouping one.
    static const NumberConverter& GetConverter(bool grouping);

private:
    void CheckLimits();
    bool IsMinimumLimitViolated();
    bool IsMaximumLimitedViolated();
    void HandleMinimumLimitViolation();
    void HandleMaximumLimitViolation();
    void SetControlBackGroundColorFromRangeFlag();
    void UpdateStatusBarMin() const;
    void UpdateStatusBarMax() const;
    void UpdateStatusBarPreciseValue() const;

    DvTextCtrlFormat m_format = DvTextCtrlFormat::Automatic;
    int m_rangeFlag = 0;
    /// The text this validator last showed: only that is fitted anew.
    wxString m_shownText;
    wxColour m_colorBelowMin;
    wxColour m_colorAboveMax;
};

/// A double variable. Limit tests use the value rounded up to `digits`
/// decimals. An infinite limit is no limit (the value never breaks it).
class AQUAGUI_EXPORT DoubleValidator : public NumericValidator {
public:
    DoubleValidator();
    DoubleValidator(double* value, DvTextCtrlFormat format, int digits, int flags, double minValue, double maxValue,
                    double undefValue);
    DoubleValidator(const DoubleValidator& other) = default;
    DoubleValidator& operator=(const DoubleValidator& other) = default;

    double GetMinValue() const { return m_minValue; }
    double GetMaxValue() const { return m_maxValue; }
    void SetMinValue(double value) { m_minValue = value; }
    void SetMaxValue(double value) { m_maxValue = value; }

protected:
    wxObject* DoClone() const override;
    bool ConvertStringToValue() override;
    wxString DoFormatValueAsString(int extraDigits) const override;
    wxString DoFormatValueToFit() const override;
    void SetValueToUndef() override;
    bool IsValueNumeric() const override;
    bool IsValueLesserMininum() override;
    bool IsValueLesserOrEqualMininum() override;
    void SetValueToMinimum() override;
    bool IsValueGreaterMaximum() override;
    bool IsValueGreaterOrEqualMaximum() override;
    void SetValueToMaximum() override;
    bool IsValueZero() const override;
    wxString FormatMinValueAsString() const override;
    wxString FormatMaxValueAsString() const override;

private:
    int GetPrecision(int extraDigits) const { return m_digits + extraDigits; }
    double GetValue() const;
    double GetRoundedValue() const;
    wxString FormatLimit(double limit) const;

    double* m_value = nullptr;
    int m_digits = 6;
    double m_minValue = 0.0;
    double m_maxValue = 0.0;
    double m_undefValue = 0.0;
};

/// A long variable, kept within 32 bits: texts beyond -2147483648 ..
/// 2147483647 are clamped to that range. A text that is no whole number is
/// read as a number and truncated toward zero ("12.7" gives 12).
class AQUAGUI_EXPORT IntegerValidator : public NumericValidator {
public:
    IntegerValidator();
    IntegerValidator(long* value, DvTextCtrlFormat format, int flags, long minValue, long maxValue, long undefValue);
    IntegerValidator(const IntegerValidator& other) = default;
    IntegerValidator& operator=(const IntegerValidator& other) = default;

    long GetMinValue() const { return m_minValue; }
    long GetMaxValue() const { return m_maxValue; }
    void SetMinValue(long value) { m_minValue = value; }
    void SetMaxValue(long value) { m_maxValue = value; }

    /// The 32-bit range the values are kept in.
    static constexpr long kMinValue = -2147483647L - 1;
    static constexpr long kMaxValue = 2147483647L;

protected:
    wxObject* DoClone() const override;
    bool ConvertStringToValue() override;
    wxString DoFormatValueAsString(int extraDigits) const override;
    wxString DoFormatValueToFit() const override;
    void SetValueToUndef() override;
    bool IsValueNumeric() const override;
    bool IsValueLesserMininum() override;
    bool IsValueLesserOrEqualMininum() override;
    void SetValueToMinimum() override;
    bool IsValueGreaterMaximum() override;
    bool IsValueGreaterOrEqualMaximum() override;
    void SetValueToMaximum() override;
    bool IsValueZero() const override;
    wxString FormatMinValueAsString() const override;
    wxString FormatMaxValueAsString() const override;

private:
    long GetValue() const { return m_value != nullptr ? *m_value : 0; }

    long* m_value = nullptr;
    long m_minValue = 0;
    long m_maxValue = 0;
    long m_undefValue = 0;
};

/// A Temperature variable: the number is edited, the unit code kept. The
/// limits are compared by their numbers as stored (give them in the value's
/// unit); a clamped value takes the limit converted into the value's unit.
class AQUAGUI_EXPORT TemperatureValidator : public NumericValidator {
public:
    TemperatureValidator();
    TemperatureValidator(Temperature* value, DvTextCtrlFormat format, int digits, int flags, Temperature minValue,
                         Temperature maxValue, Temperature undefValue);
    TemperatureValidator(const TemperatureValidator& other) = default;
    TemperatureValidator& operator=(const TemperatureValidator& other) = default;

    Temperature GetMinValue() const { return m_minValue; }
    Temperature GetMaxValue() const { return m_maxValue; }
    /// Store the limit as given (no conversion; the control is not
    /// refreshed until the next transfer).
    void SetMinValue(const Temperature& value) { m_minValue = value; }
    void SetMaxValue(const Temperature& value) { m_maxValue = value; }

protected:
    wxObject* DoClone() const override;
    bool ConvertStringToValue() override;
    wxString DoFormatValueAsString(int extraDigits) const override;
    wxString DoFormatValueToFit() const override;
    void SetValueToUndef() override;
    bool IsValueNumeric() const override;
    bool IsValueLesserMininum() override;
    bool IsValueLesserOrEqualMininum() override;
    void SetValueToMinimum() override;
    bool IsValueGreaterMaximum() override;
    bool IsValueGreaterOrEqualMaximum() override;
    void SetValueToMaximum() override;
    bool IsValueZero() const override;
    wxString FormatMinValueAsString() const override;
    wxString FormatMaxValueAsString() const override;

private:
    int GetPrecision(int extraDigits) const { return m_digits + extraDigits; }
    /// The value, or 0 degrees Celsius without a variable.
    Temperature GetValue() const;
    double GetRoundedValue() const;
    wxString FormatLimit(double limit) const;

    Temperature* m_value = nullptr;
    int m_digits = 6;
    Temperature m_minValue{0.0, TemperatureUnit::Celsius};
    Temperature m_maxValue{100.0, TemperatureUnit::Celsius};
    Temperature m_undefValue{0.0, TemperatureUnit::Kelvin};
};

/// A free text: every key is accepted; no limits, colours or status texts.
class AQUAGUI_EXPORT TextEnterValidator : public Validator {
public:
    TextEnterValidator();
    explicit TextEnterValidator(wxString* value);
    TextEnterValidator(const TextEnterValidator& other) = default;
    TextEnterValidator& operator=(const TextEnterValidator& other) = default;

protected:
    wxObject* DoClone() const override;
    void DoTransferFromWindow() override;
    void DoTransferToWindow() override;
    void UpdateStatusbar() const override;
    bool IsAllowedKey(int keyCode) const override;

private:
    wxString* m_value = nullptr;
};

/// The validator of a value type, for generic code.
template <class T>
class ValidatorT;

template <>
class ValidatorT<double> : public DoubleValidator {
public:
    using DoubleValidator::DoubleValidator;
};

template <>
class ValidatorT<wxString> : public TextEnterValidator {
public:
    using TextEnterValidator::TextEnterValidator;
};
