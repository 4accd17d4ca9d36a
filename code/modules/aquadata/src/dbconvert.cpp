#include <aquadata/dbconvert.h>

#include <cctype>
#include <charconv>
#include <locale>
#include <sstream>
#include <stdexcept>

double ToDoubleInvariant(const std::string& text) {
    // std::from_chars never consults the locale, so no process-wide switch
    // (and no lock) is needed. It is stricter than strtod about the prefix,
    // so white space, a '+' sign and hexadecimal forms are handled here.
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p != end && (*p == '+' || *p == '-')) throw std::invalid_argument("invalid stod argument");
    double value = 0.0;
    std::from_chars_result r{p, std::errc::invalid_argument};
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        r = std::from_chars(p + 2, end, value, std::chars_format::hex);
        if (r.ec == std::errc::invalid_argument) r = std::from_chars(p, end, value);
    } else {
        r = std::from_chars(p, end, value);
    }
    if (r.ec == std::errc::invalid_argument) throw std::invalid_argument("invalid stod argument");
    if (r.ec == std::errc::result_out_of_range) throw std::out_of_range("stod argument out of range");
    return negative ? -value : value;
}

std::string IntToString(int value) { return std::to_string(value); }

int StringToInt(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    int value = 0;
    in >> value;
    // A failed read leaves 0 (or the clamped limit on overflow, as a stream does).
    return value;
}
