/*
 * Stores one named, typed value with its default, limits and unit, and converts it to and from
 * text. Text from outside is parsed according to the detail's type, while the typed getters demand
 * exactly the stored alternative and throw otherwise. There are two ways out: the plain texts for
 * files do not depend on locale or unit system, and the display texts first convert from the
 * stored unit to the requested system. Unreadable text never throws during parsing but falls back
 * to zero, false or the current time.
 */
#include <aquaproject/detail_data.h>

#include <aquaproject/unit_system_manager.h>
#include <aquacommon/utf8.h>
#include <aquashared/number_converter.h>

#include <wx/log.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

namespace {

// '.' as decimal separator, no grouping, in every locale and unit system;
// built at compile time, so no static initialisation order applies.
constinit const NumberConverter kPlainConverter;
constinit const NumberConverter kDisplayConverter;
constinit const NumberConverter kParseConverter;

// The bounds are fixed at 32 bits because long has 64 on some platforms; a file written on one
// system must stay readable on another.
constexpr long kLongMin = INT32_MIN;
constexpr long kLongMax = INT32_MAX;

using aquacommon::FromUtf8;
using aquacommon::Utf8;

// Number texts are plain ASCII: widen them directly, without a conversion object.
wxString FromNumberText(const std::string& s) {
    wchar_t buf[64];
    // Up to 64 characters go through the stack buffer. It is not null-terminated, so the length is
    // passed along.
    if (s.size() > std::size(buf)) return wxString(std::wstring(s.begin(), s.end()));
    for (std::size_t i = 0; i < s.size(); ++i) buf[i] = static_cast<wchar_t>(s[i]);
    return wxString(buf, s.size());
}

// Whole numbers in a detail are 32-bit: round, then keep within that range.
long ToStoredLong(double v) {
    // NaN fails every comparison and would slip past the range checks below, so it is handled
    // first. The limits come before rounding because lround has no defined result for values that
    // do not fit. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(kLongMax)) return kLongMax;
    if (v <= static_cast<double>(kLongMin)) return kLongMin;
    return static_cast<long>(std::lround(v));
}

// Same limits as ToStoredLong, but the fraction is cut off: 2.9 gives 2 and -2.9 gives -2.
long TruncateToLong(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(kLongMax)) return kLongMax;
    if (v <= static_cast<double>(kLongMin)) return kLongMin;
    return static_cast<long>(std::trunc(v));
}

// Tab (9), line feed (10), carriage return (13) and next line (133) are kept; the other control
// characters from 1 to 159 are dropped, most of which XML 1.0 forbids or discourages.
bool IsDroppedControl(wxUniChar::value_type c) {
    return (c >= 1 && c <= 8) || c == 11 || c == 12 || (c >= 14 && c <= 31) || (c >= 127 && c <= 132) ||
           (c >= 134 && c <= 159);
}

// The plain forms numbers are written in: [-]digits[.digits][(e|E)[+|-]digits].
// For these the exact reader gives what the stream reader gives; anything
// else (blanks, '+', "inf", grouping, out of range) goes the general way.
template <typename Char>
bool ReadPlainNumber(const Char* p, std::size_t n, double& value) {
    // The limit is the size of the buffer below. Longer texts are not an error, they just go to
    // the general reader.
    if (n == 0 || n > 64) return false;
    char buf[64];
    std::size_t i = 0;
    // Consumes a run of digits and tells whether there was at least one. That is why "5." and ".5"
    // are refused here, while "-1.5e+3" passes.
    auto digits = [&] {
        const std::size_t start = i;
        while (i < n && p[i] >= Char('0') && p[i] <= Char('9')) ++i;
        return i > start;
    };
    if (p[i] == Char('-')) ++i;
    if (!digits()) return false;
    if (i < n && p[i] == Char('.')) {
        ++i;
        if (!digits()) return false;
    }
    if (i < n && (p[i] == Char('e') || p[i] == Char('E'))) {
        ++i;
        if (i < n && (p[i] == Char('+') || p[i] == Char('-'))) ++i;
        if (!digits()) return false;
    }
    if (i != n) return false;
    // Narrowing is lossless, because the checks above let through only ASCII digits, signs, the
    // point and the exponent letter.
    for (std::size_t k = 0; k < n; ++k) buf[k] = static_cast<char>(p[k]);
    double read = 0.0;
    const auto res = std::from_chars(buf, buf + n, read);
    if (res.ec != std::errc() || res.ptr != buf + n) return false;
    // Results at the edges of the range are left to the general reader.
    if (!std::isnormal(read) && read != 0.0) return false;
    value = read;
    return true;
}

bool ReadPlainNumber(const wxString& text, double& value) {
    return ReadPlainNumber(text.wx_str(), text.length(), value);
}

} // namespace

DetailData::DetailData() = default;

DetailData::DetailData(const wxString& cls, const wxString& name, const wxString& type, const wxString& unit)
    : m_class(cls), m_name(name), m_unit(unit), m_type(type) {}

// The type is set in the initialiser list because the parsing in the body depends on it. An
// invalid range flag is ignored and the member keeps its initial value. Empty texts are parsed as
// well: a long becomes 0, a date the current time.
DetailData::DetailData(const wxString& cls, const wxString& name, const wxString& type, const wxString& unit,
                       const wxString& value, long rangeFlag, const wxString& defaultValue)
    : m_class(cls), m_name(name), m_unit(unit), m_type(type) {
    SetVariantFromString(m_value, value);
    SetVariantFromString(m_default, defaultValue);
    if (IsValidRangeFlag(rangeFlag)) m_rangeFlag = static_cast<int>(rangeFlag);
}

DetailData::~DetailData() = default;

void DetailData::SetRangeFlag(int flag) {
    if (IsValidRangeFlag(flag)) m_rangeFlag = flag;
}

// A detail needs a class and a real name; "?" counts as no name.
bool DetailData::IsOk() const { return !(m_name == L"?" || m_name.empty() || m_class.empty()); }

void DetailData::ThrowWrongTypeException(const std::string& kind) const {
    throw DetailTypeError("Detail " + Utf8(m_name) + " is not from type " + kind);
}

// The typed getters do not convert: asking a long detail for a double throws DetailTypeError, even
// though the number would fit.
bool DetailData::GetBoolValue() const {
    if (const auto* v = std::get_if<bool>(&m_value)) return *v;
    ThrowWrongTypeException("bool");
}

long DetailData::GetLongValue() const {
    if (const auto* v = std::get_if<long>(&m_value)) return *v;
    ThrowWrongTypeException("long");
}

double DetailData::GetDoubleValue() const {
    if (const auto* v = std::get_if<double>(&m_value)) return *v;
    ThrowWrongTypeException("double");
}

wxDateTime DetailData::GetDateValue() const {
    if (const auto* v = std::get_if<wxDateTime>(&m_value)) return *v;
    ThrowWrongTypeException("wxDateTime");
}

wxString DetailData::GetStringValue() const {
    if (const auto* v = std::get_if<wxString>(&m_value)) return *v;
    ThrowWrongTypeException("wxString");
}

std::string DetailData::GetStdStringValue() const { return Utf8(GetStringValue()); }

void DetailData::SetValue(bool v) { m_value = v; }

// A double detail must hold a double, otherwise GetDoubleValue would throw after a whole number
// was set.
void DetailData::SetValue(long v) {
    if (IsDouble())
        m_value = static_cast<double>(v);
    else
        m_value = v;
}

void DetailData::SetValue(double v) { StoreNumber(v); }

void DetailData::StoreNumber(double v) {
    // A long detail holding a double could no longer be written out.
    if (IsLong())
        m_value = ToStoredLong(v);
    else
        m_value = v;
}

void DetailData::SetValue(const wxDateTime& v) { m_value = v; }

// Filters control characters out of the text before storing it.
void DetailData::SetValue(const wxString& v) {
    wxString filtered;
    filtered.reserve(v.length());
    for (const wxUniChar c : v)
        if (!IsDroppedControl(c.GetValue())) filtered += c;
    m_value = filtered;
}

// Without this overload a string literal would choose SetValue(bool), since pointer to bool is a
// built-in conversion and wxString needs a user-defined one. Null is stored as empty text.
void DetailData::SetValue(const char* v) { SetValue(v ? wxString::FromUTF8(v) : wxString()); }

void DetailData::SetValueFromString(const wxString& text) { SetVariantFromString(m_value, text); }

void DetailData::SetDefaultValueFromString(const wxString& text) { SetVariantFromString(m_default, text); }

void DetailData::ResetToDefault() { m_value = m_default; }

// The limit keeps the type it was given. The double getters and the double form of SetValueLimited
// need limits set as double, the long ones need long; std::get throws std::bad_variant_access on a
// mismatch.
void DetailData::SetMinValue(long v) {
    m_min = v;
    m_limitsSet = true;
}

void DetailData::SetMinValue(double v) {
    m_min = v;
    m_limitsSet = true;
}

void DetailData::SetMaxValue(long v) {
    m_max = v;
    m_limitsSet = true;
}

void DetailData::SetMaxValue(double v) {
    m_max = v;
    m_limitsSet = true;
}

double DetailData::GetMinValue() const { return std::get<double>(m_min); }
double DetailData::GetMaxValue() const { return std::get<double>(m_max); }
long DetailData::GetMinLong() const { return std::get<long>(m_min); }
long DetailData::GetMaxLong() const { return std::get<long>(m_max); }
// True only for a limit held as double; a long limit does not count here.
bool DetailData::HasMinValue() const { return std::holds_alternative<double>(m_min); }
bool DetailData::HasMaxValue() const { return std::holds_alternative<double>(m_max); }

// Both limits must be held as long before this is called. With limits 0 and 10, 12 is stored as 10
// and -3 as 0.
void DetailData::SetValueLimited(long v) {
    const long lo = std::get<long>(m_min);
    const long hi = std::get<long>(m_max);
    long stored = v;
    if (v > hi)
        stored = hi;
    else if (v < lo)
        stored = lo;
    SetValue(stored);
}

void DetailData::SetValueLimited(double v) {
    double stored = v;
    // Without limits the value is stored as it is. Setting either limit turns the check on, and
    // then both must be held as double. NaN passes both comparisons unchanged.
    if (m_limitsSet) {
        const double lo = std::get<double>(m_min);
        const double hi = std::get<double>(m_max);
        if (v > hi)
            stored = hi;
        else if (v < lo)
            stored = lo;
    }
    StoreNumber(stored);
}

wxString DetailData::BoolToString(bool v) { return v ? wxString("true") : wxString("false"); }

wxString DetailData::LongToString(long v) {
    char text[24];
    const auto res = std::to_chars(text, text + sizeof text, v);
    return FromNumberText(std::string(text, res.ptr));
}

wxString DetailData::DoubleToString(double v, int precision) {
    return FromNumberText(kPlainConverter.ToString(v, precision));
}

wxString DetailData::DateToISOString(const wxDateTime& v) { return v.FormatISODate(); }

// The text form for files. A type not handled here gives an empty text.
wxString DetailData::GetValueAsString() const {
    if (IsBool()) return BoolToString(GetBoolValue());
    if (IsLong()) return LongToString(GetLongValue());
    // Files and XML keep every significant digit; readers also accept the
    // older fixed-decimals texts.
    if (IsDouble()) {
        // NaN is a number without a value: an empty field.
        const double value = GetDoubleValue();
        return std::isnan(value) ? wxString() : FromNumberText(NumberConverter::ToExactString(value));
    }
    if (IsString()) return GetStringValue();
    if (IsDate()) return DateToISOString(GetDateValue());
    return {};
}

// Unlike the form without arguments, this one rounds doubles to a number of decimals; other types
// ignore both arguments.
wxString DetailData::GetValueAsString(double decimals, int maxDigits) const {
    if (!IsDouble()) return GetValueAsString();
    const double value = GetDoubleValue();
    // Converting a double outside the int range is undefined, hence the clamp before the cast. NaN
    // and infinity count as 0 decimals.
    const int dec = std::isfinite(decimals) ? static_cast<int>(std::clamp(decimals, -1e6, 1e6)) : 0;
    return DoubleToString(value, ShrinkPrecision(dec, maxDigits, value));
}

wxString DetailData::LongToLocalizedString(const wxString& unitSystem) const {
    const double converted =
        UnitSystemManager::FromISO(Utf8(m_unit), Utf8(unitSystem), static_cast<double>(GetLongValue()));
    // The converted number is cut, not rounded: 12.8 in the target unit is shown as 12.
    return LongToString(TruncateToLong(converted));
}

wxString DetailData::DoubleToLocalizedString(const wxString& unitSystem, int precision) const {
    const double converted = UnitSystemManager::FromISO(Utf8(m_unit), Utf8(unitSystem), GetDoubleValue());
    return FromNumberText(kDisplayConverter.ToString(converted, precision));
}

wxString DetailData::GetDisplayValueAsString(const wxString& unitSystem) const {
    if (IsLong()) return LongToLocalizedString(unitSystem);
    if (IsDouble()) return DoubleToLocalizedString(unitSystem, 6);
    return GetValueAsString();
}

wxString DetailData::GetValueAsStringWithUnit(const wxString& unitSystem, int decimals, int maxDigits) const {
    if (IsLong()) return LongToStringWithUnit(unitSystem);
    if (IsDouble()) return DoubleToStringWithUnit(unitSystem, decimals, maxDigits);
    return GetValueAsString();
}

wxString DetailData::DoubleToStringWithUnit(const wxString& unitSystem, int decimals, int maxDigits) const {
    const int precision = ShrinkPrecision(decimals, maxDigits, GetDoubleValue());
    return DoubleToLocalizedString(unitSystem, precision) + CreateUnitLabel(unitSystem);
}

wxString DetailData::LongToStringWithUnit(const wxString& unitSystem) const {
    // The number is shown in the system whose label follows it.
    return LongToLocalizedString(unitSystem) + CreateUnitLabel(unitSystem);
}

// The leading blank lets callers append the label directly to the number.
wxString DetailData::CreateUnitLabel(const wxString& unitSystem) const { return " " + GetDisplayUnit(unitSystem); }

wxString DetailData::GetDisplayUnit(const wxString& unitSystem) const {
    return FromUtf8(UnitSystemManager::GetUnit(Utf8(m_unit), Utf8(unitSystem), false));
}

// Counts the digits before the decimal point: 1000 gives 4 and 0.5 gives 0. Smaller fractions go
// negative, 0.05 gives -1. The test is written with a negation so that NaN also returns 0, as do
// zero and negative numbers.
int DetailData::GetNumberLength(double x) const {
    if (!(x > 0.0) || !std::isfinite(x)) return 0;
    return static_cast<int>(std::floor(std::log10(x))) + 1;
}

bool DetailData::IsPrecisionShrinkingPossible(int decimals, int maxDigits, int numberLength) const {
    return numberLength > maxDigits - decimals && maxDigits > 0;
}

// Cuts decimals so that the whole number keeps to maxDigits digits. With 3 decimals and at most 4
// digits, 123.4 has 3 digits before the point; 3 is more than 4 - 3, so 1 decimal remains. For
// 12345 the result would be -1 and is raised to 0. A maxDigits below 1 means no limit.
int DetailData::ShrinkPrecision(int decimals, int maxDigits, double value) {
    if (maxDigits < 1) return decimals;
    if (value > 0.0 && std::isfinite(value)) {
        const int digits = static_cast<int>(std::floor(std::log10(value))) + 1;
        if (digits > maxDigits - decimals) decimals = maxDigits - digits;
    }
    return std::clamp(decimals, 0, maxDigits);
}

wxDateTime DetailData::ISOStringToDate(const wxString& text) {
    wxString stripped = text;
    stripped.Trim(true).Trim(false);
    if (stripped.empty()) return wxDateTime::Now();
    wxDateTime date;
    wxString::const_iterator end;
    // Only the start of the text has to match, since the end position is not checked: a time after
    // the date is ignored. Text that cannot be read as a date gives the current time, the same as
    // blank text.
    if (!date.ParseFormat(text, "%Y-%m-%d", wxDefaultDateTime, &end) || !date.IsValid()) return wxDateTime::Now();
    return date;
}

// "TRUE" and "1" are true; anything else, including "yes", is false.
bool DetailData::StringToBool(const wxString& text) { return text.Lower() == "true" || text == "1"; }

long DetailData::StringToLong(const wxString& text) {
    if (text.empty()) return 0;
    long value = 0;
    // The explicit range check matters where long has 64 bits. An out-of-range number gives 0 and
    // is not limited to the nearest bound: "3000000000" becomes 0.
    if (!text.ToLong(&value, 10) || value < kLongMin || value > kLongMax) {
        wxLogDebug("Invalid long value: %s", text);
        return 0;
    }
    return value;
}

double DetailData::StringToDouble(const wxString& text) {
    if (text.empty()) return 0.0;
    double value = 0.0;
    // The fast exact reader comes first because it covers the usual texts without a UTF-8
    // conversion. What it declines falls through to the words below and then to the general
    // converter.
    if (ReadPlainNumber(text, value)) return value;
    // What the exact form writes for numbers that are not finite.
    if (text == L"inf") return std::numeric_limits<double>::infinity();
    if (text == L"-inf") return -std::numeric_limits<double>::infinity();
    if (text == L"nan" || text == L"-nan") return std::numeric_limits<double>::quiet_NaN();
    if (!kParseConverter.ToDouble(Utf8(text), value)) {
        wxLogDebug("Invalid double value: %s", text);
        return 0.0;
    }
    return value;
}

// The detail's type decides, not what the target holds at the moment, so value and default share
// the same rules. With a type not listed here the target stays unchanged.
void DetailData::SetVariantFromString(Value& target, const wxString& text) const {
    if (IsBool())
        target = StringToBool(text);
    else if (IsLong())
        target = StringToLong(text);
    else if (IsDouble())
        target = StringToDouble(text);
    else if (IsString())
        target = text;
    else if (IsDate())
        target = ISOStringToDate(text);
}
