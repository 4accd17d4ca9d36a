/*
 * Turns parameter text into ints through one shared sign-and-digit reader, which a lenient
 * conversion follows with clamping and a strict one with checks for leftover text and range.
 */
#include "diagram_parameters.h"

#include <climits>

namespace aquacommon::diagrams {

namespace {

bool IsBlank(wxUniChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

/// Reads sign and digits from pos; saturates instead of overflowing.
/// Returns how many digits were read.
size_t ReadNumber(const wxString& text, size_t& pos, long long& value) {
    bool negative = false;
    if (pos < text.length() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    size_t digits = 0;
    long long magnitude = 0;
    for (; pos < text.length() && IsDigit(text[pos]); ++pos, ++digits) {
        // With a 32-bit int, growth stops once the magnitude passes 2147483648, so it stays at or
        // below 21474836489 and fits long long. Later digits are still consumed and counted, which
        // leaves pos behind the whole number.
        if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (text[pos] - '0');
    }
    value = negative ? -magnitude : magnitude;
    return digits;
}

int Saturate(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

int LeadingInt(const wxString& text) {
    size_t pos = 0;
    while (pos < text.length() && IsBlank(text[pos])) ++pos;
    long long value = 0;
    return ReadNumber(text, pos, value) > 0 ? Saturate(value) : 0;
}

std::optional<int> WholeInt(const wxString& text) {
    size_t pos = 0;
    long long value = 0;
    // "12a" leaves pos at 2 of 3 and is refused, as are a leading blank and a lone sign.
    if (ReadNumber(text, pos, value) == 0 || pos != text.length()) return std::nullopt;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<int>(value);
}

} // namespace aquacommon::diagrams
