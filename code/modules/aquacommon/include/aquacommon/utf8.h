#pragma once
// Text crosses between wxString and std::string as UTF-8, never through the
// current C locale: under the "C" locale a conversion through the C library
// fails for "°C" or "m³/h".
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace aquacommon {

/// The UTF-8 bytes of `text`.
inline std::string Utf8(const wxString& text) {
    const wxScopedCharBuffer buf = text.utf8_str();
    return std::string(buf.data(), buf.length());
}

/// Appends the UTF-8 bytes of the code point `c`; false, and nothing
/// appended, for a value without a UTF-8 form (a surrogate, beyond U+10FFFF).
inline bool AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        if (c >= 0xD800 && c <= 0xDFFF) return false;
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        return false;
    }
    return true;
}

/// Appends the UTF-8 bytes of `text` to `out` without a converted copy;
/// false, with `out` extended up to the character, for a character without
/// a UTF-8 form (a lone surrogate, beyond U+10FFFF), which Utf8 would drop.
inline bool AppendUtf8(std::string& out, const wxString& text) {
    for (const wxUniChar c : text)
        if (!AppendUtf8(out, static_cast<std::uint32_t>(c.GetValue()))) return false;
    return true;
}

/// Whether the graphics and text libraries draw the code point `c` as a
/// character of a text: it has a UTF-8 form and is no noncharacter (U+FDD0
/// to U+FDEF, and the last two code points of every plane). XML admits most
/// noncharacters and so does wxString, but the document writer refuses a
/// whole document whose texts hold one.
inline bool DrawableCharacter(std::uint32_t c) {
    return c < 0x110000 && !(c >= 0xD800 && c <= 0xDFFF) && !(c >= 0xFDD0 && c <= 0xFDEF) && (c & 0xFFFE) != 0xFFFE;
}

/// `text` with every character DrawableCharacter refuses replaced by U+FFFD
/// (the replacement character), in one pass; `replaced`, when given, tells
/// whether any was. Text bound for a page or a screen passes through it
/// where it enters the drawing layers.
inline wxString DrawableText(const wxString& text, bool* replaced = nullptr) {
    if (replaced) *replaced = false;
    std::size_t i = 0;
    for (const wxUniChar c : text) {
        if (!DrawableCharacter(static_cast<std::uint32_t>(c.GetValue()))) break;
        ++i;
    }
    if (i == text.length()) return text;
    if (replaced) *replaced = true;
    wxString out;
    out.reserve(text.length());
    for (const wxUniChar c : text)
        out += DrawableCharacter(static_cast<std::uint32_t>(c.GetValue())) ? c : wxUniChar(0xFFFD);
    return out;
}

/// `text` read as UTF-8 (empty when it is not valid UTF-8).
inline wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

/// A UTF-8 literal (u8"°C") as a wxString.
inline wxString FromUtf8(const char8_t* text) { return wxString::FromUTF8(reinterpret_cast<const char*>(text)); }

} // namespace aquacommon
