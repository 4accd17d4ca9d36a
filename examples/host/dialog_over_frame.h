#pragma once
// A modal dialog in the example host's window: the host opens it over its
// frame as an application does, but without a modal loop, so that the
// window (and a screenshot of it) shows the dialog over the frame. The
// frame gets a plain panel; the dialog is a child of the frame and goes with
// it. Apply, Cancel and the like only hide the dialog here.
#include <wx/dialog.h>
#include <wx/panel.h>

namespace aquahost {

/// Returns the frame's panel, a plain panel in `parent` (what the panel's
/// registration was given); `dialog` (made with the frame,
/// wxGetTopLevelParent(parent), as its parent) is shown centred over the
/// frame as soon as the frame's loop runs.
inline wxWindow* ShowDialogOverFrame(wxWindow* parent, wxDialog* dialog) {
    auto* panel = new wxPanel(parent);
    // The host shows the frame after the panel is built; the dialog, shown
    // later, lies on top of it.
    panel->CallAfter([dialog] {
        dialog->CentreOnParent();
        dialog->Show();
        dialog->Raise();
    });
    return panel;
}

} // namespace aquahost
