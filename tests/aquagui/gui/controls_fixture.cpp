/*
 * Builds a real frame with a status bar, a panel and a spare text field for each control test,
 * then drives it with focus changes and simulated keys. Tests put their own controls on the panel
 * before calling Focus, which lays them out first.
 */
#include "controls_fixture.h"

#include <wx/uiaction.h>

namespace guitest {

void ControlsFixture::SetUp() {
    wxValidator::SuppressBellOnError(true);
    frame = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(520, 360));
    statusBar = new DvStatusBar(frame);
    statusBar->SetFieldsCount(3);
    frame->SetStatusBar(statusBar);
    panel = new wxPanel(frame, wxID_ANY);
    sizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(sizer);
    spare = new wxTextCtrl(panel, wxID_ANY);
    sizer->Add(spare, 0, wxALL, 4);
    ASSERT_TRUE(testsupport::ShowAndWait(frame));
}

void ControlsFixture::TearDown() {
    // Handlers bound by a test may capture the test; the frame goes first.
    DestroyAndWait(frame);
    // The flag is global to all validators, so it must not outlive the test.
    wxValidator::SuppressBellOnError(false);
}

bool ControlsFixture::Focus(wxWindow* control) {
    panel->Layout();
    return FocusAndWait(control);
}

bool ControlsFixture::TypeInto(wxTextCtrl* control, const char* keys, const wxString& expect) {
    if (!Focus(control)) return false;
    control->SetInsertionPointEnd(); // the toolkit selects all on focus
    wxUIActionSimulator simulator;
    simulator.Text(keys);
    return testsupport::RunLoopUntil([&] { return control->GetValue() == expect; });
}

void ControlsFixture::Enter(wxTextCtrl* control, const wxString& text) {
    // ChangeValue sends no text event and clears the modified flag, so the flag is set afterwards.
    control->ChangeValue(text);
    control->MarkDirty();
}

bool ControlsFixture::LeaveField() { return Focus(spare); }

} // namespace guitest
