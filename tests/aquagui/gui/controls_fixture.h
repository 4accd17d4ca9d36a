#pragma once
// A frame with a three-field status bar and a panel for the control tests,
// the C locale switch and the test translations.
#include <aquagui/dv_text_controls.h>

#include "gui_helpers.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

namespace guitest {

/// Switches the process's C locale (all categories) for the scope; Ok() is
/// false when the system does not have the locale.
class CLocaleScope {
public:
    explicit CLocaleScope(const char* name);
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;
    bool Ok() const { return m_ok; }

private:
    std::string m_saved;
    bool m_ok = false;
};

/// Installs the toolkit translations of the German test catalogue
/// (tests/fixtures/gui/de/aquagui_test.po, compiled for the test) for the
/// scope; Ok() is false when the catalogue could not be built or loaded.
class GermanTranslations {
public:
    GermanTranslations();
    ~GermanTranslations();
    GermanTranslations(const GermanTranslations&) = delete;
    GermanTranslations& operator=(const GermanTranslations&) = delete;
    bool Ok() const { return m_ok; }

private:
    struct Data;
    std::unique_ptr<Data> m_data;
    bool m_ok = false;
};

/// Destroys a top-level window and runs the event loop until it is really
/// deleted (the toolkit deletes top-level windows later, when idle).
void DestroyAndWait(wxWindow* window);

/// Gives `control` the focus and waits until the toolkit delivered the focus
/// events (it reports the move at once but sends the events later).
bool FocusAndWait(wxWindow* control);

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
