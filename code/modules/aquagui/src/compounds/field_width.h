#pragma once
// The width of a text field that shows a number in full: a field narrower
// than its text shows only part of it, and a cut number reads as another
// (999999.999 shows as 999999.9).
#include <wx/string.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace compounds_detail {

/// The room a text field of `parent` takes beside its text (frame and inner
/// margins), measured on a plain probe field: a right-aligned field would
/// count its free room as margin.
inline int FieldMargins(wxWindow* parent) {
    auto* probe = new wxTextCtrl(parent, wxID_ANY);
    const int margins = probe->GetSizeFromTextSize(0).GetWidth();
    probe->Destroy();
    return margins;
}

/// The width a text field of `parent` needs for `longest` in its font, at
/// least `least`.
inline int FieldWidthFor(wxWindow* parent, const wxString& longest, int least) {
    return std::max(parent->GetTextExtent(longest).GetWidth() + FieldMargins(parent), least);
}

} // namespace compounds_detail
