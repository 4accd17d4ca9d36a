#include "controls_fixture.h"

#include <testsupport/paths.h>

#include <wx/translation.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <clocale>
#include <filesystem>

namespace guitest {

CLocaleScope::CLocaleScope(const char* name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    m_saved = current != nullptr ? current : "C";
    m_ok = std::setlocale(LC_ALL, name) != nullptr;
}

CLocaleScope::~CLocaleScope() { std::setlocale(LC_ALL, m_saved.c_str()); }

struct GermanTranslations::Data {
    testsupport::TempDir dir;
    bool installed = false;
};

GermanTranslations::GermanTranslations() : m_data(std::make_unique<Data>()) {
    const std::filesystem::path target = m_data->dir.Path() / "de" / "LC_MESSAGES";
    std::filesystem::create_directories(target);
    int status = -1;
    testsupport::RunCommand("msgfmt --check -o '" + (target / "aquagui_test.mo").string() + "' '" +
                                testsupport::Fixture("gui/de/aquagui_test.po").string() + "' 2>&1",
                            &status);
    if (status != 0) return;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(m_data->dir.Path().string()));
    // The test process has no translations of its own to keep.
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    m_data->installed = true;
    translations->SetLanguage(wxS("de"));
    m_ok = translations->AddCatalog(wxS("aquagui_test"));
}

GermanTranslations::~GermanTranslations() {
    if (m_data->installed) wxTranslations::Set(nullptr);
}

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

void DestroyAndWait(wxWindow* window) {
    wxWeakRef<wxWindow> watch(window);
    window->Destroy();
    testsupport::RunLoopUntil([&] { return !watch; }, 2000);
    testsupport::PumpEvents(20);
}

void ControlsFixture::TearDown() {
    // Handlers bound by a test may capture the test; the frame goes first.
    DestroyAndWait(frame);
    wxValidator::SuppressBellOnError(false);
}

bool ControlsFixture::Focus(wxWindow* control) {
    panel->Layout();
    return FocusAndWait(control);
}

bool FocusAndWait(wxWindow* control) {
    // The toolkit reports the focus as moved at once but delivers the focus
    // events later: wait for the control's own event, and for the one of
    // the control that loses the focus.
    wxWindow* previous = wxWindow::FindFocus();
    if (previous == control) return true;
    bool got = false;
    bool lost = previous == nullptr;
    auto onGot = [&got](wxFocusEvent& event) {
        got = true;
        event.Skip();
    };
    auto onLost = [&lost](wxFocusEvent& event) {
        lost = true;
        event.Skip();
    };
    control->Bind(wxEVT_SET_FOCUS, onGot);
    if (previous != nullptr) previous->Bind(wxEVT_KILL_FOCUS, onLost);
    control->SetFocus();
    const bool ok = testsupport::RunLoopUntil([&] { return got && lost; });
    control->Unbind(wxEVT_SET_FOCUS, onGot);
    if (previous != nullptr) previous->Unbind(wxEVT_KILL_FOCUS, onLost);
    return ok;
}

bool ControlsFixture::TypeInto(wxTextCtrl* control, const char* keys, const wxString& expect) {
    if (!Focus(control)) return false;
    control->SetInsertionPointEnd(); // the toolkit selects all on focus
    wxUIActionSimulator simulator;
    simulator.Text(keys);
    return testsupport::RunLoopUntil([&] { return control->GetValue() == expect; });
}

void ControlsFixture::Enter(wxTextCtrl* control, const wxString& text) {
    control->ChangeValue(text);
    control->MarkDirty();
}

bool ControlsFixture::LeaveField() { return Focus(spare); }

} // namespace guitest
