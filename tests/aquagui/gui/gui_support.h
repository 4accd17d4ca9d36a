#pragma once
// What the GUI tests of this library share, whatever their fixture: the C
// locale switch, German test catalogues, waiting for the toolkit to finish
// destroying a window or moving the focus, and the user's picks and clicks.
#include <memory>
#include <string>

#include <wx/string.h>

class wxChoice;
class wxGrid;
class wxTextCtrl;
class wxWindow;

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

/// While alive, the toolkit translates into German through a test catalogue:
/// the fixture `po` (relative to tests/fixtures, e.g. "gui/de/x.po"), compiled
/// for the test and installed under its file name ("x"). Ok() is false when
/// the catalogue could not be built or loaded.
class GermanCatalogue {
public:
    explicit GermanCatalogue(const std::string& po);
    ~GermanCatalogue();
    GermanCatalogue(const GermanCatalogue&) = delete;
    GermanCatalogue& operator=(const GermanCatalogue&) = delete;
    bool Ok() const { return m_ok; }

private:
    struct Data;
    std::unique_ptr<Data> m_data;
    bool m_ok = false;
};

/// The controls' test catalogue, tests/fixtures/gui/de/aquagui_test.po.
class GermanTranslations : public GermanCatalogue {
public:
    GermanTranslations() : GermanCatalogue("gui/de/aquagui_test.po") {}
};

/// The dialogs' and widgets' test catalogue,
/// tests/fixtures/widgets/de/aquagui_widgets_test.po.
class GermanWidgetTexts : public GermanCatalogue {
public:
    GermanWidgetTexts() : GermanCatalogue("widgets/de/aquagui_widgets_test.po") {}
};

/// Destroys a top-level window and runs the event loop until it is really
/// deleted (the toolkit deletes top-level windows later, when idle).
void DestroyAndWait(wxWindow* window);

/// Gives `control` the focus and waits until the toolkit delivered the focus
/// events (it reports the move at once but sends the events later).
bool FocusAndWait(wxWindow* control);

/// Handles every event queued so far (controls queue their change events),
/// however slowly the display answers.
void Settle();

/// Asks the window and its children to repaint and waits until the toolkit
/// painted them (it lays out and paints on its own schedule, late on a busy
/// machine); false when no paint came.
bool PaintAndWait(wxWindow* window);

/// The user picks entry `index` of a choice: the toolkit's selection and its
/// choice event (with the entry's index and text), handled at once.
void Choose(wxChoice* choice, int index);

/// A text left in the field as typing leaves it, then the field's Enter
/// event (through its validator to the panel), and what that queued handled.
void Commit(wxTextCtrl* field, const wxString& text);

/// What a click on a button does: the control's own event, handled at once.
void Press(wxWindow* control);

/// Clicks the window's centre with the real pointer; false when the toolkit
/// could not send the click.
bool ClickCentre(wxWindow* window);

/// Types `keys` into the field as a user does (replacing its text) and
/// presses Enter; true when the keys arrived.
bool TypeAndEnter(wxTextCtrl* field, const char* keys);

/// Clicks cell (row, col) with the real pointer and types `keys` as a user
/// does, the first key opening the cell's editor; the editor stays open.
/// Returns what the editor shows then (empty when none opened). The grid's
/// window must be active (testsupport::ShowAndWait), as a user's is.
wxString TypeIntoCell(wxGrid* grid, int row, int col, const char* keys);

/// Opens the editor of cell (row, col) as a user does (a click with the real
/// pointer, then F2) and pastes `text` over its content from the clipboard
/// (Ctrl+V); the editor stays open. Returns what the editor shows then.
wxString PasteIntoCell(wxGrid* grid, int row, int col, const char* text);

/// Clicks the cell with the real pointer.
bool ClickCell(wxGrid* grid, int row, int col);

} // namespace guitest
