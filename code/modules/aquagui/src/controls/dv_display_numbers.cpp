#include "dv_display_numbers.h"

#include <aquashared/number_converter.h>

#include <wx/intl.h>

namespace {

// The first character of a locale text as a byte; `fallback` when the text
// is empty or its first character is not ASCII (the number converters work
// on single bytes).
char LocaleSeparator(wxLocaleInfo index, char fallback) {
    const wxString text = wxLocale::GetInfo(index, wxLOCALE_CAT_NUMBER);
    if (text.empty()) return fallback;
    const wxUniChar c = text[0];
    return c.IsAscii() ? static_cast<char>(c.GetValue()) : fallback;
}

} // namespace

namespace aquagui_detail {

const NumberConverter& DisplayNumberConverter(bool grouping) {
    const char decimal = LocaleSeparator(wxLOCALE_DECIMAL_POINT, '.');
    // '\0' never occurs in a text, so a locale without a thousands separator
    // reads no grouping; it also formats without grouping.
    const char thousands = LocaleSeparator(wxLOCALE_THOUSANDS_SEP, '\0');
    if (grouping && thousands != '\0') return *NumberConverter::GetGroupingInstance(decimal, thousands);
    return *NumberConverter::GetInstance(decimal, thousands);
}

} // namespace aquagui_detail
