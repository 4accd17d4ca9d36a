#pragma once
// Text crosses between wxString and std::string as UTF-8, never through the
// current C locale: under the "C" locale a conversion through the C library
// fails for "°C" or "m³/h".
#include <wx/string.h>

#include <string>

namespace aquacommon {

/// The UTF-8 bytes of `text`.
inline std::string Utf8(const wxString& text) {
    const wxScopedCharBuffer buf = text.utf8_str();
    return std::string(buf.data(), buf.length());
}

/// `text` read as UTF-8 (empty when it is not valid UTF-8).
inline wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

} // namespace aquacommon
