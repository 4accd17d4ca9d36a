#pragma once
// A text drawn as one line, in a report cell or in a drawing on the screen
// alike: line breaks and the other layout controls in it are drawn and
// measured as blanks instead of starting new lines.
#include <wx/string.h>

#include <algorithm>

namespace aquacommon {

inline wxString OneLine(const wxString& text) {
    auto breaks = [](wxUniChar c) {
        return c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f' || c == wxUniChar(0x85) ||
               c == wxUniChar(0x2028) || c == wxUniChar(0x2029);
    };
    if (std::none_of(text.begin(), text.end(), breaks)) return text;
    wxString line;
    line.reserve(text.length());
    for (wxUniChar c : text) line += breaks(c) ? wxUniChar(' ') : c;
    return line;
}

} // namespace aquacommon
