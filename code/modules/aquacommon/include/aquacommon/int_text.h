#pragma once
// Decimal texts of ids and range flags as documents carry them.
#include <wx/string.h>

#include <charconv>
#include <cstddef>

namespace aquacommon {

/// The decimal text of `value` as a 32-bit number (what "%d" gives), widened
/// without a conversion object: documents write one for every id and detail.
inline wxString IntText(long value) {
    char text[16];
    const auto res = std::to_chars(text, text + sizeof text, static_cast<int>(value));
    wchar_t wide[16];
    std::size_t n = 0;
    for (const char* c = text; c != res.ptr; ++c) wide[n++] = static_cast<wchar_t>(*c);
    return wxString(wide, n);
}

} // namespace aquacommon
