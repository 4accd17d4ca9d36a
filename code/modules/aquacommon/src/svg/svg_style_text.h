#pragma once
// Declarations of style text ("name: value; ...") and dash lists, read the
// same way by the style parser, the class rules and the readers of drawings.
#include <aquacommon/svg/svg_path_parser.h>

#include "svg_numbers.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace aquacommon::svg {

/// Calls fn(name, value) for each declaration of the `n` characters at `s`
/// in order: pieces between ";" trimmed, split at their first ":", name and
/// value trimmed; empty pieces and pieces without ":" are skipped.
template <class Fn>
void ForEachDeclaration(const wchar_t* s, std::size_t n, Fn&& fn) {
    std::size_t pos = 0;
    while (pos < n) {
        std::size_t end = pos;
        while (end < n && s[end] != L';') ++end;
        std::size_t colon = pos;
        while (colon < end && s[colon] != L':') ++colon;
        if (colon < end) {
            const wxString name = Trimmed(wxString(s + pos, colon - pos));
            const wxString value = Trimmed(wxString(s + colon + 1, end - colon - 1));
            if (!name.empty()) fn(name, value);
        }
        pos = end + 1;
    }
}

/// ForEachDeclaration of the whole text.
template <class Fn>
void ForEachDeclaration(const wxString& text, Fn&& fn) {
    ForEachDeclaration(text.wc_str(), text.length(), std::forward<Fn>(fn));
}

/// The lengths of a dash list (commas and blanks separate, each piece's
/// leading number); false and an empty list when a piece is not a length of
/// 0 or more, or when it holds more than kMaxDashes lengths.
inline bool ParseDashList(const wxString& value, std::vector<double>& out) {
    out.clear();
    const wchar_t* s = value.wc_str();
    const std::size_t n = value.length();
    std::size_t pos = 0;
    while (pos < n) {
        while (pos < n && (IsBlank(s[pos]) || s[pos] == L',')) ++pos;
        if (pos >= n) break;
        std::size_t end = pos;
        while (end < n && !IsBlank(s[end]) && s[end] != L',') ++end;
        double length = 0;
        if (out.size() == kMaxDashes || !LeadingNumber(wxString(s + pos, end - pos), length) || length < 0) {
            out.clear();
            return false;
        }
        out.push_back(length);
        pos = end;
    }
    return true;
}

} // namespace aquacommon::svg
