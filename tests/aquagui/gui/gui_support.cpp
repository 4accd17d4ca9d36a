/*
 * Gives GUI tests temporary locales and translations, waits for things the toolkit finishes later,
 * and two ways of playing the user. Commit, Press and Choose hand a made-up event straight to the
 * control, so its handlers have run when they return. The click, typing and cell functions send
 * real pointer and key input through the display, which arrives later, so they let the event loop
 * run until the effect shows or the wait ends. Their results tell whether the input got through,
 * not whether the application reacted correctly.
 */
#include "gui_support.h"

#include "gui_helpers.h"

#include <testsupport/paths.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <clocale>
#include <filesystem>

namespace guitest {

CLocaleScope::CLocaleScope(const char* name) {
    // A null name only asks for the current locale. The answer is copied at once because the next
    // setlocale call may overwrite the string it points to.
    const char* current = std::setlocale(LC_ALL, nullptr);
    m_saved = current != nullptr ? current : "C";
    // An unknown locale gives null and changes nothing, so the destructor's restore is harmless in
    // that case too.
    m_ok = std::setlocale(LC_ALL, name) != nullptr;
}

CLocaleScope::~CLocaleScope() { std::setlocale(LC_ALL, m_saved.c_str()); }

// The folder lives as long as the catalogue object, so the compiled file stays available to the
// translations. `installed` tells the destructor whether there is anything to undo.
struct GermanCatalogue::Data {
    testsupport::TempDir dir;
    bool installed = false;
};

// Compiles the .po file into the folder layout the toolkit searches:
// "gui/de/aquagui_compounds_test.po" becomes de/LC_MESSAGES/aquagui_compounds_test.mo in the
// temporary folder, and the bare name is then the catalogue to load.
GermanCatalogue::GermanCatalogue(const std::string& po) : m_data(std::make_unique<Data>()) {
    const std::string name = std::filesystem::path(po).stem().string();
    const std::filesystem::path target = m_data->dir.Path() / "de" / "LC_MESSAGES";
    std::filesystem::create_directories(target);
    int status = -1;
    testsupport::RunCommand("msgfmt --check -o '" + (target / (name + ".mo")).string() + "' '" +
                                testsupport::Fixture(po).string() + "' 2>&1",
                            &status);
    // Leaves before any global translation state is touched, so a failed compilation needs no
    // undoing.
    if (status != 0) return;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(m_data->dir.Path().string()));
    // The test process has no translations of its own to keep.
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    // Set before the catalogue is loaded, so the translations are removed again even if loading
    // fails. From Set on they belong to the toolkit.
    m_data->installed = true;
    // The language has to be chosen first, because AddCatalog looks for the file of the chosen
    // language.
    translations->SetLanguage(wxS("de"));
    m_ok = translations->AddCatalog(wxString::FromUTF8(name));
}

GermanCatalogue::~GermanCatalogue() {
    if (m_data->installed) wxTranslations::Set(nullptr);
}

void DestroyAndWait(wxWindow* window) {
    // The weak reference turns null when the window is really deleted, which may be later than the
    // Destroy call.
    wxWeakRef<wxWindow> watch(window);
    window->Destroy();
    testsupport::RunLoopUntil([&] { return !watch; });
    testsupport::PumpEvents(20);
}

bool FocusAndWait(wxWindow* control) {
    // The toolkit reports the focus as moved at once but delivers the focus
    // events later: wait for the control's own event, and for the one of
    // the control that loses the focus.
    wxWindow* previous = wxWindow::FindFocus();
    // A control that already has the focus would get no new event, and the wait would run out.
    if (previous == control) return true;
    bool got = false;
    // Without a previous owner no loss event will come, so that half counts as done from the
    // start.
    bool lost = previous == nullptr;
    auto onGot = [&got](wxFocusEvent& event) {
        got = true;
        event.Skip();
    };
    auto onLost = [&lost](wxFocusEvent& event) {
        lost = true;
        event.Skip();
    };
    // Both handlers are bound before SetFocus so that no event can be missed. They skip the event,
    // which leaves the controls' own focus handling intact.
    control->Bind(wxEVT_SET_FOCUS, onGot);
    if (previous != nullptr) previous->Bind(wxEVT_KILL_FOCUS, onLost);
    control->SetFocus();
    const bool ok = testsupport::RunLoopUntil([&] { return got && lost; });
    // The handlers refer to local variables, so they must be unbound before the function returns,
    // also when the wait failed.
    control->Unbind(wxEVT_SET_FOCUS, onGot);
    if (previous != nullptr) previous->Unbind(wxEVT_KILL_FOCUS, onLost);
    return ok;
}

// Two rounds, because events arriving from the display in between can queue new ones.
void Settle() {
    wxTheApp->ProcessPendingEvents();
    testsupport::PumpEvents(30);
    wxTheApp->ProcessPendingEvents();
}

namespace {

void RefreshAll(wxWindow* window) {
    window->Refresh();
    for (wxWindow* child : window->GetChildren()) RefreshAll(child);
}

} // namespace

bool PaintAndWait(wxWindow* window) {
    // The toolkit paints a window and its children in one pass; once the
    // window's paint came and the loop runs again, the pass is over.
    bool painted = false;
    auto onPaint = [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    };
    window->Bind(wxEVT_PAINT, onPaint);
    // Invalidates the children as well, so that they are redrawn in the same pass even if nothing
    // about them changed.
    RefreshAll(window);
    const bool ok = testsupport::RunLoopUntil([&] { return painted; });
    window->Unbind(wxEVT_PAINT, onPaint);
    testsupport::SyncWithDisplay();
    return ok;
}

// ChangeValue sets the text without a text event and leaves the field unmodified. MarkDirty then
// makes it count as edited, which handlers may look at when Enter comes.
void Commit(wxTextCtrl* field, const wxString& text) {
    field->ChangeValue(text);
    field->MarkDirty();
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(enter);
    Settle();
}

void Press(wxWindow* control) {
    wxCommandEvent click(wxEVT_BUTTON, control->GetId());
    click.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(click);
}

// SetSelection sends no event of its own, so the one a user's choice would cause is built by hand,
// with index and text. The index must be valid, since the text is looked up with it.
void Choose(wxChoice* choice, int index) {
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    event.SetString(choice->GetString(static_cast<unsigned int>(index)));
    choice->ProcessWindowEvent(event);
}

bool ClickCentre(wxWindow* window) {
    wxUIActionSimulator simulator;
    simulator.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
    // Lets the pointer's arrival be handled before the button goes down.
    testsupport::PumpEvents(30);
    return simulator.MouseClick();
}

bool TypeAndEnter(wxTextCtrl* field, const char* keys) {
    if (!FocusAndWait(field)) return false;
    // The old text is selected so that the first key replaces it.
    field->SelectAll();
    wxUIActionSimulator simulator;
    simulator.Text(keys);
    // Return is sent only once the whole text is in the field, otherwise it could commit half of
    // it. A field that refuses some of the keys makes the function return false.
    if (!testsupport::RunLoopUntil([&] { return field->GetValue() == wxString::FromUTF8(keys); })) return false;
    simulator.Char(WXK_RETURN);
    // Return has been sent but perhaps not handled yet, so callers still wait for its effect.
    return true;
}

bool ClickCell(wxGrid* grid, int row, int col) {
    const wxRect cell = grid->CellToRect(row, col);
    wxUIActionSimulator simulator;
    // The cell's rectangle counts from the top of the whole table. It is first corrected for
    // scrolling and then turned into screen coordinates, otherwise the click would miss in a
    // scrolled grid.
    simulator.MouseMove(
        grid->GetGridWindow()->ClientToScreen(grid->CalcScrolledPosition(cell.GetPosition() + cell.GetSize() / 2)));
    testsupport::PumpEvents(30);
    const bool clicked = simulator.MouseClick();
    testsupport::PumpEvents(30);
    return clicked;
}

namespace {

// What the editor of the cell shows once `expected` arrived; a field that
// refuses some of it shows less when the wait for the display ran out.
wxString EditorTextAfter(wxGrid* grid, int row, int col, const wxString& expected) {
    // GetCellEditor hands over a counted reference, which the smart pointer releases at the end.
    const wxGridCellEditorPtr editor(grid->GetCellEditor(row, col));
    const auto shown = [&]() -> wxString {
        auto* field = grid->IsCellEditControlShown() ? dynamic_cast<wxTextCtrl*>(editor->GetControl()) : nullptr;
        return field != nullptr ? field->GetValue() : wxString();
    };
    // The outcome is ignored on purpose: after a wait that ran out, the text present is still the
    // answer.
    testsupport::RunLoopUntil([&] { return shown() == expected; });
    testsupport::PumpEvents(30);
    return shown();
}

// Waits for the grid cursor, because keys sent earlier would go to the cell that was current
// before.
bool ClickAndWaitForCursor(wxGrid* grid, int row, int col) {
    return ClickCell(grid, row, col) && testsupport::RunLoopUntil([&] {
               return grid->GetGridCursorRow() == row && grid->GetGridCursorCol() == col;
           });
}

} // namespace

// Typing on the selected cell opens its editor with the first key. An empty result can also mean
// that the click or the typing failed.
wxString TypeIntoCell(wxGrid* grid, int row, int col, const char* keys) {
    if (!ClickAndWaitForCursor(grid, row, col) || !wxUIActionSimulator().Text(keys)) return {};
    return EditorTextAfter(grid, row, col, wxString::FromUTF8(keys));
}

wxString PasteIntoCell(wxGrid* grid, int row, int col, const char* text) {
    if (!ClickAndWaitForCursor(grid, row, col)) return {};
    wxUIActionSimulator simulator;
    // The editor must be open before the paste, or Ctrl+V would go to the grid instead of the text
    // field.
    if (!simulator.Char(WXK_F2) || !testsupport::RunLoopUntil([&] { return grid->IsCellEditControlShown(); }))
        return {};
    if (!wxTheClipboard->Open()) return {};
    // The clipboard takes ownership of the data object. It is closed again right after, so that
    // the field can open it for the paste.
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
    // The editor opens with its whole text selected: the paste replaces it.
    if (!simulator.Char('v', wxMOD_CONTROL)) return {};
    return EditorTextAfter(grid, row, col, wxString::FromUTF8(text));
}

} // namespace guitest
