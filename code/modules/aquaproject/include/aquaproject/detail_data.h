#pragma once
// One typed value of a project: class, name, type text, ISO unit, value,
// default, limits, range text and flags.
#include <aquaproject/aquaproject_export.h>

#include <wx/datetime.h>
#include <wx/string.h>

#include <exception>
#include <utility>
#include <string>
#include <string_view>
#include <variant>

/// Thrown by the typed getters when the held value is of another kind:
/// what() is "Detail " + name + " is not from type " + kind. Derives from
/// std::exception only, so handlers of logic_error/runtime_error miss it.
class AQUAPROJECT_EXPORT DetailTypeError : public std::exception {
public:
    explicit DetailTypeError(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

/// Value class. Values are held in ISO units; the type text ("bool", "long",
/// "double", "string", "date") decides how text is parsed and written.
/// Setting a number on a "long" or "double" detail stores it with the
/// detail's own numeric kind (a long value is rounded and kept within 32 bits),
/// so the value always matches its type text and can be written out.
class AQUAPROJECT_EXPORT DetailData {
public:
    using Value = std::variant<bool, long, double, wxString, wxDateTime>;

    /// Empty texts; value, default and limits hold `false`; flags false.
    DetailData();
    /// Value, default and limits hold `false` until something is stored.
    DetailData(const wxString& cls, const wxString& name, const wxString& type, const wxString& unit);
    /// Parses `value` and `defaultValue` by the type text; the range flag is
    /// taken only when it is -1, 0 or 1.
    DetailData(const wxString& cls, const wxString& name, const wxString& type, const wxString& unit,
               const wxString& value, long rangeFlag, const wxString& defaultValue);
    DetailData(const DetailData&) = default;
    DetailData(DetailData&&) = default;
    DetailData& operator=(const DetailData&) = default;
    DetailData& operator=(DetailData&&) = default;
    virtual ~DetailData();

    const wxString& GetClass() const { return m_class; }
    void SetClass(const wxString& v) { m_class = v; }
    const wxString& GetName() const { return m_name; }
    void SetName(const wxString& v) { m_name = v; }
    /// Changing the type does not touch the value.
    const wxString& GetType() const { return m_type; }
    void SetType(const wxString& v) { m_type = v; }
    /// Changing the unit does not convert the value.
    const wxString& GetUnit() const { return m_unit; }
    void SetUnit(const wxString& v) { m_unit = v; }
    const wxString& GetRange() const { return m_range; }
    void SetRange(const wxString& v) { m_range = v; }
    /// -1 below, 0 within, 1 above the limits; other values are ignored.
    int GetRangeFlag() const { return m_rangeFlag; }
    void SetRangeFlag(int flag);
    bool HasChanged() const { return m_changed; }
    void SetChanged(bool v) { m_changed = v; }
    bool NeedsInit() const { return m_needsInit; }
    void SetNeedsInit(bool v) { m_needsInit = v; }
    wxString GetLimitUnit() const { return m_limitUnit; }
    void SetLimitUnit(const wxString& v) { m_limitUnit = v; }
    bool HasLimitUnit() const { return !m_limitUnit.empty(); }

    bool IsBool() const { return IsType(L"bool"); }
    bool IsLong() const { return IsType(L"long"); }
    bool IsDouble() const { return IsType(L"double"); }
    bool IsString() const { return IsType(L"string"); }
    bool IsDate() const { return IsType(L"date"); }
    /// False for the name "?", an empty name or an empty class.
    bool IsOk() const;

    /// Typed getters: throw DetailTypeError when the held value is of another kind.
    bool GetBoolValue() const;
    long GetLongValue() const;
    double GetDoubleValue() const;
    wxDateTime GetDateValue() const;
    wxString GetStringValue() const;
    /// GetStringValue as UTF-8.
    std::string GetStdStringValue() const;

    void SetValue(bool v);
    /// On a "double" detail the number is stored as a double.
    void SetValue(long v);
    /// On a "long" detail the number is rounded and stored as a long.
    void SetValue(double v);
    void SetValue(const wxDateTime& v);
    /// Stores the text without control characters 1-8, 11-12, 14-31, 127-132
    /// and 134-159 (tab, line feed and carriage return stay).
    void SetValue(const wxString& v);
    /// UTF-8 bytes, then as the wxString form.
    void SetValue(const char* v);
    /// Parse by the type text; unreadable text gives 0, 0.0, false or the
    /// current date (with a debug log message for long and double). A double
    /// also reads "inf", "-inf", "nan" and "-nan"; the empty text gives 0.0.
    void SetValueFromString(const wxString& text);
    void SetDefaultValueFromString(const wxString& text);
    void ResetToDefault();

    /// Setting any limit marks the limits as set.
    void SetMinValue(long v);
    void SetMinValue(double v);
    void SetMaxValue(long v);
    void SetMaxValue(double v);
    /// Throw std::bad_variant_access when the limit is of another kind.
    double GetMinValue() const;
    double GetMaxValue() const;
    long GetMinLong() const;
    long GetMaxLong() const;
    /// True only for a double limit.
    bool HasMinValue() const;
    bool HasMaxValue() const;
    bool HasLimitsSet() const { return m_limitsSet; }
    /// Needs long limits (else std::bad_variant_access); clamps and stores.
    void SetValueLimited(long v);
    /// Clamps to double limits when limits were set (else stores v); NaN stays NaN.
    void SetValueLimited(double v);

    /// The text written into files and XML: "true"/"false", the whole number,
    /// the shortest exact form of a double ("inf" and "-inf" for infinities;
    /// the empty text for NaN, a number without a value), the text, the ISO
    /// date.
    wxString GetValueAsString() const;
    /// For "double": at most `decimals` significant decimals, shrunk to fit
    /// `maxDigits` digits; other types as GetValueAsString().
    wxString GetValueAsString(double decimals, int maxDigits) const;
    /// Value converted from ISO into the unit system ("long" truncated, "double"
    /// with 6 significant decimals). Unknown system: std::out_of_range.
    wxString GetDisplayValueAsString(const wxString& unitSystem) const;
    wxString GetValueAsStringWithUnit(const wxString& unitSystem, int decimals, int maxDigits) const;
    wxString DoubleToStringWithUnit(const wxString& unitSystem, int decimals, int maxDigits) const;
    /// The value converted into the unit system, truncated, and its label.
    wxString LongToStringWithUnit(const wxString& unitSystem) const;
    /// " " + the unit system's label of the unit.
    wxString CreateUnitLabel(const wxString& unitSystem) const;
    wxString GetDisplayUnit(const wxString& unitSystem) const;

    /// floor(log10(x)) + 1 for x > 0; 0 otherwise.
    int GetNumberLength(double x) const;
    bool IsPrecisionShrinkingPossible(int decimals, int maxDigits, int numberLength) const;

private:
    static wxString BoolToString(bool v);
    static wxString LongToString(long v);
    static wxString DoubleToString(double v, int precision);
    static wxString DateToISOString(const wxDateTime& v);
    wxString LongToLocalizedString(const wxString& unitSystem) const;
    wxString DoubleToLocalizedString(const wxString& unitSystem, int precision) const;
    static wxDateTime ISOStringToDate(const wxString& text);
    static bool StringToBool(const wxString& text);
    static long StringToLong(const wxString& text);
    static double StringToDouble(const wxString& text);
    void SetVariantFromString(Value& target, const wxString& text) const;
    static int ShrinkPrecision(int decimals, int maxDigits, double value);
    bool IsType(std::wstring_view type) const { return std::wstring_view(m_type.wx_str(), m_type.length()) == type; }
    static bool IsValidRangeFlag(long flag) { return flag >= -1 && flag <= 1; }
    [[noreturn]] void ThrowWrongTypeException(const std::string& kind) const;
    void StoreNumber(double v);

    wxString m_class;
    wxString m_name;
    wxString m_unit;
    wxString m_type;
    wxString m_range;
    Value m_value{false};
    Value m_default{false};
    Value m_min{false};
    Value m_max{false};
    int m_rangeFlag = 0;
    bool m_changed = false;
    bool m_needsInit = false;
    bool m_limitsSet = false;
    wxString m_limitUnit;
};
