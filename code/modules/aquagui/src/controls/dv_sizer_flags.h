#pragma once
// Sizer flags as a box sizer can honour them. A box sizer ignores alignment
// along its own direction, and expanding across it overrides alignment
// across it; the toolkit asserts on such flags, so the rows drop them before
// adding a window (what is dropped had no effect anyway).
#include <wx/sizer.h>

namespace aquagui_detail {

inline int FlagsForSizer(const wxSizer* sizer, int flags) {
    const auto* box = dynamic_cast<const wxBoxSizer*>(sizer);
    if (box == nullptr) return flags;
    if (box->GetOrientation() == wxHORIZONTAL) {
        flags &= ~(wxALIGN_RIGHT | wxALIGN_CENTER_HORIZONTAL);
        if ((flags & wxEXPAND) != 0) flags &= ~(wxALIGN_BOTTOM | wxALIGN_CENTER_VERTICAL);
    } else {
        flags &= ~(wxALIGN_BOTTOM | wxALIGN_CENTER_VERTICAL);
        if ((flags & wxEXPAND) != 0) flags &= ~(wxALIGN_RIGHT | wxALIGN_CENTER_HORIZONTAL);
    }
    return flags;
}

/// Adds `window` with `flags` made fit for `sizer`.
inline void AddToSizer(wxSizer* sizer, wxWindow* window, int proportion, int flags, int border) {
    sizer->Add(window, proportion, FlagsForSizer(sizer, flags), border);
}

inline void AddToSizer(wxSizer* sizer, wxWindow* window, const wxSizerFlags& flags) {
    sizer->Add(window, flags.GetProportion(), FlagsForSizer(sizer, flags.GetFlags()), flags.GetBorderInPixels());
}

} // namespace aquagui_detail
