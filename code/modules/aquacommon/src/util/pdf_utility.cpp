#include <aquacommon/pdf_utility.h>

#include <cctype>
#include <charconv>
#include <string>

double wxPdfUtility::String2Double(const wxString& str) {
    const std::string text = str.utf8_string();
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    // from_chars takes no leading '+'; a '+' followed by a sign is no number.
    if (p != end && *p == '+') {
        ++p;
        if (p != end && (*p == '-' || *p == '+')) return 0.0;
    }
    // Only digits or a decimal point start a number ("inf" and "nan" do not).
    const char* first = (p != end && *p == '-') ? p + 1 : p;
    if (first == end || !(std::isdigit(static_cast<unsigned char>(*first)) || *first == '.')) return 0.0;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr == p) return 0.0;
    return value;
}
