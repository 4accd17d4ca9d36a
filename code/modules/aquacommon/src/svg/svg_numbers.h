#pragma once
// Number reading shared by the SVG readers: one syntax (optional sign,
// digits with at most one point, optional exponent), '.' as the decimal
// point whatever the locale.
#include <wx/string.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <system_error>

namespace aquacommon::svg {

/// Whether the numbers are finite: geometry beyond the range of numbers is
/// not drawn.
inline bool Finite(std::initializer_list<double> values) {
    for (const double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

/// The end of the number starting at pos: a sign, then digits, one point
/// (before any exponent) and one exponent with its own sign.
inline std::size_t ScanNumber(const wchar_t* s, std::size_t n, std::size_t pos) {
    if (pos < n && (s[pos] == L'+' || s[pos] == L'-')) ++pos;
    bool point = false, exponent = false;
    while (pos < n) {
        const wchar_t c = s[pos];
        if (IsDigit(c)) {
            ++pos;
        } else if (c == L'.' && !point && !exponent) {
            point = true;
            ++pos;
        } else if ((c == L'e' || c == L'E') && !exponent) {
            exponent = true;
            ++pos;
            if (pos < n && (s[pos] == L'+' || s[pos] == L'-')) ++pos;
        } else {
            break;
        }
    }
    return pos;
}

/// The value of the longest valid leading part of s[begin, end) and how many
/// characters it took; false (value 0) when no part is a finite number.
inline bool ConvertNumber(const wchar_t* s, std::size_t begin, std::size_t end, double& value,
                          std::size_t* used = nullptr) {
    value = 0;
    if (used) *used = 0;
    char buffer[64];
    std::size_t start = begin;
    if (start < end && s[start] == L'+') ++start; // from_chars takes no plus sign
    const std::size_t count = end > start ? end - start : 0;
    if (count == 0) return false;
    std::string longText;
    char* text = buffer;
    if (count > sizeof(buffer)) {
        longText.resize(count);
        text = longText.data();
    }
    for (std::size_t i = 0; i < count; ++i) {
        const wchar_t c = s[start + i];
        text[i] = c < 0x80 ? static_cast<char>(c) : '?';
    }
    double result = 0;
    const auto [ptr, ec] = std::from_chars(text, text + count, result, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(result)) return false;
    value = result;
    if (used) *used = (start - begin) + static_cast<std::size_t>(ptr - text);
    return true;
}

/// The number at the start of the text (after blanks); false when there is none.
inline bool LeadingNumber(const wxString& text, double& value) {
    const wchar_t* s = text.wc_str();
    const std::size_t n = text.length();
    std::size_t pos = 0;
    while (pos < n && IsBlank(s[pos])) ++pos;
    return ConvertNumber(s, pos, ScanNumber(s, n, pos), value);
}

/// The whole text (blanks around it allowed) as one number.
inline bool WholeNumber(const wxString& text, double& value) {
    const wchar_t* s = text.wc_str();
    std::size_t n = text.length();
    std::size_t pos = 0;
    while (pos < n && IsBlank(s[pos])) ++pos;
    while (n > pos && IsBlank(s[n - 1])) --n;
    const std::size_t end = ScanNumber(s, n, pos);
    std::size_t used = 0;
    if (end != n || !ConvertNumber(s, pos, end, value, &used) || pos + used != n) {
        value = 0;
        return false;
    }
    return true;
}

/// The text without blanks at both ends.
inline wxString Trimmed(const wxString& text) {
    const wchar_t* s = text.wc_str();
    std::size_t n = text.length();
    std::size_t pos = 0;
    while (pos < n && IsBlank(s[pos])) ++pos;
    while (n > pos && IsBlank(s[n - 1])) --n;
    if (pos == 0 && n == text.length()) return text;
    return wxString(s + pos, n - pos);
}

/// User units per unit of a length suffix (96 per inch); 0 for an unknown one.
inline double UnitFactor(const wxString& suffix) {
    if (suffix == wxS("px")) return 1.0;
    if (suffix == wxS("pt")) return 96.0 / 72.0;
    if (suffix == wxS("pc")) return 16.0;
    if (suffix == wxS("mm")) return 96.0 / 25.4;
    if (suffix == wxS("cm")) return 96.0 / 2.54;
    if (suffix == wxS("in")) return 96.0;
    return 0.0;
}

/// A length text (a number with an optional unit, blanks around it) in user units.
inline bool ReadLength(const wxString& input, double& value) {
    const wxString text = Trimmed(input);
    if (text.empty()) return false;
    double factor = 1.0;
    wxString number = text;
    if (text.length() > 2) {
        const wxChar last = text.Last();
        if ((last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z')) {
            factor = UnitFactor(text.Right(2));
            if (factor == 0) return false;
            number = text.Left(text.length() - 2);
            if (number.empty() || IsBlank(number.Last())) return false; // "10 px" is no length
        }
    }
    if (!WholeNumber(number, value)) return false;
    value *= factor;
    return true;
}

} // namespace aquacommon::svg
