#pragma once
// Declarations of style text ("name: value; ...") and the paint properties
// they set, shared by the style parser and the converter's style resolution.
#include <aquacommon/svg/svg_path_parser.h>

#include "svg_numbers.h"

#include <cstddef>
#include <vector>

namespace aquacommon::svg {

/// Calls fn(name, value) for each declaration of the text in order: pieces
/// between ";" trimmed, split at their first ":", name and value trimmed;
/// empty pieces and pieces without ":" are skipped.
template <class Fn>
void ForEachDeclaration(const wxString& text, Fn&& fn) {
    const wchar_t* s = text.wc_str();
    const std::size_t n = text.length();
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

/// The lengths of a dash list (commas and blanks separate, each piece's
/// leading number); false and an empty list when a piece is not a length of
/// 0 or more.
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
        if (!LeadingNumber(wxString(s + pos, end - pos), length) || length < 0) {
            out.clear();
            return false;
        }
        out.push_back(length);
        pos = end;
    }
    return true;
}

/// Which paint properties a declaration (or attribute) set.
enum PaintField : unsigned {
    kFill = 1,
    kStroke = 2,
    kStrokeWidth = 4,
    kFillRule = 8,
    kFillOpacity = 16,
    kStrokeOpacity = 32,
    kDashArray = 64,
};

/// Applies one paint property by its name (compared exactly); returns the
/// field it set, 0 for other names and values that don't read.
inline unsigned ApplyPaintDeclaration(SvgStyle& style, const wxString& name, const wxString& value) {
    double number = 0;
    if (name == wxS("fill")) {
        style.fill = value;
        return kFill;
    }
    if (name == wxS("stroke")) {
        style.stroke = value;
        return kStroke;
    }
    if (name == wxS("stroke-width")) {
        if (!LeadingNumber(value, number)) return 0;
        style.strokeWidth = number;
        return kStrokeWidth;
    }
    if (name == wxS("fill-rule")) {
        style.fillRule = value;
        return kFillRule;
    }
    if (name == wxS("fill-opacity")) {
        if (!LeadingNumber(value, number)) return 0;
        style.fillOpacity = number;
        return kFillOpacity;
    }
    if (name == wxS("stroke-opacity")) {
        if (!LeadingNumber(value, number)) return 0;
        style.strokeOpacity = number;
        return kStrokeOpacity;
    }
    if (name == wxS("stroke-dasharray")) {
        if (value.empty()) return 0;
        if (value == wxS("none"))
            style.strokeDashArray.clear();
        else
            ParseDashList(value, style.strokeDashArray);
        return kDashArray;
    }
    return 0;
}

} // namespace aquacommon::svg
