#pragma once
// A frame with a three-field status bar and a panel for the control tests.
#include <aquagui/controls/dv_text_controls.h>

#include "gui_helpers.h"
#include "gui_support.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace guitest {

class ControlsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Gives `control` the focus and waits for it.
    bool Focus(wxWindow* control);
    /// Types through the display's keyboard into the focused control and
    /// waits until `control` holds `expect`.
    bool TypeInto(wxTextCtrl* control, const char* keys, const wxString& expect);
    /// Replaces the text as the user would (the control counts as modified).
    static void Enter(wxTextCtrl* control, const wxString& text);
    /// Moves the focus to the spare field and waits.
    bool LeaveField();

    wxFrame* frame = nullptr;
    DvStatusBar* statusBar = nullptr;
    wxPanel* panel = nullptr;
    wxBoxSizer* sizer = nullptr;
    wxTextCtrl* spare = nullptr; // takes the focus away from the tested field
};

} // namespace guitest
