#pragma once
// Number <-> text conversion with a configurable decimal and grouping
// separator. Header-only: compiled into every library that formats numbers.
//
// Two formatting paths exist on purpose:
//  - ToExactString / a converter with '.' and no grouping: texts for files,
//    XML and databases, independent of any locale;
//  - converters built with the user's separators: texts for the screen.
// Nothing here reads or changes the C library's locale.

#include <fmt/core.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <istream>
#include <locale>
#include <sstream>
#include <string>
#include <system_error>

/// numpunct facet with the classic data ('.' decimal point, no grouping),
/// used to read catalogue texts whatever the global stream locale says.
class dot_separator : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return '.'; }
};

class NumberConverter {
public:
    /// '.' as decimal separator, ',' as grouping separator, grouping off.
    constexpr NumberConverter() = default;
    constexpr NumberConverter(bool grouping, char decimalSeparator, char groupingSeparator)
        : m_grouping(grouping), m_decimalSeparator(decimalSeparator), m_groupingSeparator(groupingSeparator) {}
    constexpr virtual ~NumberConverter() = default;

    bool IsGrouping() const { return m_grouping; }
    char GetDecimalSeparator() const { return m_decimalSeparator; }
    char GetGroupingSeparator() const { return m_groupingSeparator; }

    /// Fixed notation with exactly `decimals` digits after the separator
    /// (negative counts as 0), rounded; grouping applied when on. With `trim`,
    /// trailing zeros after the separator and a bare trailing separator go.
    std::string ToFixedString(double value, int decimals, bool trim) const {
        if (decimals < 0) decimals = 0;
        if (decimals > kMaxDecimals) decimals = kMaxDecimals;
        std::string text = Format(value, std::chars_format::fixed, decimals);
        ReplaceDot(text);
        if (m_grouping) text = Group(text);
        if (trim && !text.empty()) {
            const auto sep = text.find(m_decimalSeparator);
            if (sep != std::string::npos) {
                std::size_t last = text.find_last_not_of('0');
                if (last == std::string::npos || last < sep) last = sep;
                text.erase(last + 1);
                if (text.back() == m_decimalSeparator) text.pop_back();
            }
        }
        return text;
    }

    /// `precision` significant decimals (1..15; 0 or less means 6, more
    /// than 15 means 15): fixed notation with trailing zeros trimmed while the
    /// decimal exponent e satisfies -p <= e < p, else "d.ddddddde+XX".
    /// Infinite and NaN values give "inf", "-inf", "nan".
    std::string ToString(double value, int precision) const {
        int p = precision;
        if (p <= 0) p = 6;
        if (p > 15) p = 15;
        if (std::isfinite(value)) {
            int e = 0;
            if (value != 0.0) {
                e = static_cast<int>(std::floor(std::log10(std::fabs(value))));
                if (e < 0) --e;
            }
            if (-p <= e && e < p) return ToFixedString(value, p - (e > 0 ? e : 0), true);
        }
        return ToScientificString(value, p);
    }

    /// Exponential notation with `precision` digits after the separator
    /// ("1.23e+03"); no grouping, no trimming. A negative precision is a
    /// caller's mistake: fmt::format_error, as {fmt} reports it.
    std::string ToScientificString(double value, int precision) const {
        std::string text = fmt::format("{:.{}e}", value, precision < kMaxDecimals ? precision : kMaxDecimals);
        ReplaceDot(text);
        return text;
    }

    /// True when the whole text (white space around it allowed) is one
    /// number; `value` then holds it, else 0.0. Grouping separators are
    /// accepted only between digit groups of three in the integer part, so
    /// "1,234.5" reads 1234.5 while "1,5" (with ',' grouping) is no number.
    /// When both separators are the same character it counts as the decimal
    /// separator only.
    bool ToDouble(const std::string& text, double& value) const {
        value = 0.0;
        std::string work;
        if (m_groupingSeparator != m_decimalSeparator) {
            if (!StripGrouping(text, work)) return false;
        } else {
            work = text;
        }
        if (m_decimalSeparator != '.') {
            for (char& c : work)
                if (c == m_decimalSeparator) c = '.';
        }
        std::istringstream in(work);
        in.imbue(std::locale::classic());
        double read = 0.0;
        if (!(in >> read)) return false;
        in >> std::ws;
        if (!in.eof()) return false;
        value = read;
        return true;
    }

    /// Shared converter with grouping off; every call first stores the two
    /// separators given. The object lives for the process.
    static NumberConverter* GetInstance(char decimalSeparator, char groupingSeparator) {
        static NumberConverter instance(false, '.', ',');
        instance.m_decimalSeparator = decimalSeparator;
        instance.m_groupingSeparator = groupingSeparator;
        return &instance;
    }

    /// As GetInstance, for a second shared converter with grouping on.
    static NumberConverter* GetGroupingInstance(char decimalSeparator, char groupingSeparator) {
        static NumberConverter instance(true, '.', ',');
        instance.m_decimalSeparator = decimalSeparator;
        instance.m_groupingSeparator = groupingSeparator;
        return &instance;
    }

    /// The shortest text that reads back to exactly the same double
    /// ("0.1", "1.234567e-12", "1e+20"); '.' as decimal point, no grouping.
    /// This is the form for files, XML and databases.
    static std::string ToExactString(double value) {
        std::array<char, 64> buf{};
        const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
        return std::string(buf.data(), res.ptr);
    }

private:
    // Enough decimals to spell out the smallest subnormal double exactly.
    static constexpr int kMaxDecimals = 1100;

    static std::string Format(double value, std::chars_format fmt, int decimals) {
        // Largest fixed text: 309 integer digits, sign, point, decimals.
        std::string buf(static_cast<std::size_t>(decimals) + 330, '\0');
        const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, fmt, decimals);
        buf.resize(res.ec == std::errc() ? static_cast<std::size_t>(res.ptr - buf.data()) : 0);
        return buf;
    }

    void ReplaceDot(std::string& text) const {
        if (m_decimalSeparator == '.') return;
        for (char& c : text)
            if (c == '.') c = m_decimalSeparator;
    }

    std::string Group(const std::string& text) const {
        const auto sep = text.find(m_decimalSeparator);
        const std::string intPart = text.substr(0, sep);
        const std::string rest = sep == std::string::npos ? std::string() : text.substr(sep);
        std::string digits = intPart;
        std::string sign;
        if (!digits.empty() && digits.front() == '-') {
            sign = "-";
            digits.erase(0, 1);
        }
        std::string grouped;
        grouped.reserve(digits.size() + digits.size() / 3 + 1);
        const std::size_t n = digits.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t fromRight = n - i;
            if (i > 0 && fromRight % 3 == 0) grouped.push_back(m_groupingSeparator);
            grouped.push_back(digits[i]);
        }
        return sign + grouped + rest;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Copies the text without its grouping separators; false when a grouping
    // separator stands anywhere but between well-formed groups of three
    // digits in the integer part.
    bool StripGrouping(const std::string& text, std::string& out) const {
        out.clear();
        out.reserve(text.size());
        std::size_t i = 0;
        const std::size_t n = text.size();
        while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) out.push_back(text[i++]);
        if (i < n && (text[i] == '+' || text[i] == '-')) out.push_back(text[i++]);
        // Integer part: digits and grouping separators.
        std::size_t groupLen = 0;
        bool sawSeparator = false;
        bool firstGroup = true;
        while (i < n && (IsDigit(text[i]) || text[i] == m_groupingSeparator)) {
            if (text[i] == m_groupingSeparator) {
                if (groupLen == 0) return false; // leading or doubled
                if (firstGroup ? groupLen > 3 : groupLen != 3) return false;
                sawSeparator = true;
                firstGroup = false;
                groupLen = 0;
            } else {
                out.push_back(text[i]);
                ++groupLen;
            }
            ++i;
        }
        if (sawSeparator && groupLen != 3) return false;
        for (; i < n; ++i) {
            if (text[i] == m_groupingSeparator) return false;
            out.push_back(text[i]);
        }
        return true;
    }

    bool m_grouping = false;
    char m_decimalSeparator = '.';
    char m_groupingSeparator = ',';
};

/// The leading number of a catalogue text, '.' as decimal point whatever the
/// locale: leading white space skipped, anything after the number ignored,
/// thousands separators not accepted ("1,234" gives 1). 0.0 when the text does
/// not start with a number. Never throws.
inline double DotDecimalToDouble(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale(std::locale(), new dot_separator));
    double value = 0.0;
    if (!(in >> value)) return 0.0;
    return value;
}
