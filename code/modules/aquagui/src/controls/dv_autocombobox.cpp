/*
 * Completes typed text in an editable combo box from its own list, and in a derived class pairs
 * the list entries with ids. A key release records the key, looks for the longest part of the text
 * before the caret that begins some item, selects that item and highlights the remainder, then
 * announces wxEVT_COMBOBOX whether or not the selection changed. The search steps share
 * m_insertCursorPosition and m_foundIndex, so ResetSearchResults has to run before them. The
 * derived box keeps untranslated labels in m_items, where position i belongs to list entry i; id
 * lookup and language changes rely on that match.
 */
#include <aquagui/controls/dv_autocombobox.h>

#include "dv_translate.h"

#include <algorithm>
#include <stdexcept>

using aquagui_detail::Translate;

namespace {

constexpr int kBackspace = WXK_BACK;
constexpr int kLeft = WXK_LEFT;
constexpr int kUp = WXK_UP;
constexpr int kRight = WXK_RIGHT;
constexpr int kDown = WXK_DOWN;
constexpr int kReturn = WXK_RETURN;
constexpr int kKeypadEnter = WXK_NUMPAD_ENTER;

// Keeps the order of the items, since a list position is later used as the index into m_items.
wxArrayString TranslatedLabels(const dvAutoComboBox::Items& items) {
    wxArrayString labels;
    for (const auto& item : items) labels.Add(Translate(item.second));
    return labels;
}

} // namespace

// ---------------------------------------------------------------------------
// wxAutoComboBox

wxAutoComboBox::wxAutoComboBox() = default;

wxAutoComboBox::wxAutoComboBox(wxWindow* parent, int id, const wxString& value, const wxPoint& pos, const wxSize& size,
                               const wxArrayString& choices, long style, const wxValidator& validator,
                               const wxString& name)
    : wxComboBox(parent, id, value, pos, size, choices, style, validator, name) {
    BindEvents();
}

wxAutoComboBox::~wxAutoComboBox() = default;

void wxAutoComboBox::BindEvents() {
    Bind(wxEVT_KEY_UP, &wxAutoComboBox::OnKeyUp, this);
    Bind(wxEVT_KILL_FOCUS, &wxAutoComboBox::OnFocusLost, this);
}

// The key code is stored first because both the search and the highlighting depend on it. The
// event goes out last, so its handlers see the new selection.
void wxAutoComboBox::OnKeyUp(wxKeyEvent& event) {
    SetLastKeyCode(event.GetKeyCode());
    ProcessTextInput();
    DispatchComboBoxSelectedEventToParent();
}

// Skipping passes the event on, so the control's normal focus handling still runs.
void wxAutoComboBox::OnFocusLost(wxFocusEvent& event) { event.Skip(); }

void wxAutoComboBox::ProcessTextInput() {
    // Tested before the key, so deleting the last character with backspace also selects the first
    // item.
    if (GetValue().empty()) {
        SelectFirstListItem();
        return;
    }
    // After backspace or an arrow key a search would put back the text just deleted, or move the
    // caret while the user steps through the text.
    if (!IsSearchableKey()) return;
    SelectMatchingListItem();
    if (IsItemFound()) UpdateMarkedText();
}

// Shortens the prefix from the caret leftwards until an item begins with it. With the items Alpha
// and Beta and the text Alx, caret at 3, Alx finds nothing, then Al finds Alpha, which leaves
// m_foundIndex at 0 and m_insertCursorPosition at 2.
void wxAutoComboBox::CompareInputWithListItems() {
    ResetSearchResults();
    // The search needs at least one typed character: an empty prefix would
    // match every item and turn any text into the first item.
    while (IsCharLeftToProcess()) {
        FindMatchingListItemIndex();
        if (IsItemFound()) break;
        UpdateInsertCursorPosition();
    }
}

// The lowest index wins when several items share the prefix. Without a match m_foundIndex keeps
// the -1 set by the reset.
void wxAutoComboBox::FindMatchingListItemIndex() {
    const wxString prefix = GetValueUpToInsertCursorPosition();
    const unsigned int count = GetCount();
    for (unsigned int i = 0; i < count; ++i)
        if (IsPartialMatchNoCase(GetString(i), prefix)) {
            m_foundIndex = static_cast<int>(i);
            return;
        }
}

// Gives the start of the marked text, or the caret when nothing is marked, so a highlighted
// completion does not count as typed.
long wxAutoComboBox::GetInsertCursorPosition() const {
    long from = 0;
    long to = 0;
    wxComboBox::GetSelection(&from, &to);
    return from;
}

wxString wxAutoComboBox::GetValueUpToInsertCursorPosition() const {
    // A negative position would turn into a huge length in the cast to size_t, hence the lower
    // bound of 0.
    return GetValue().Left(static_cast<size_t>(std::max(m_insertCursorPosition, 0)));
}

bool wxAutoComboBox::IsPartialMatchNoCase(const wxString& item, const wxString& prefix) const {
    if (item.length() < prefix.length()) return false;
    return item.Left(prefix.length()).CmpNoCase(prefix) == 0;
}

// Enter stays searchable: it runs the search once more, after which UpdateMarkedText drops the
// highlight.
bool wxAutoComboBox::IsSearchableKey() const {
    return !(IsBackspace() || IsLeftArrowKey() || IsUpArrowKey() || IsRightArrowKey() || IsDownArrowKey());
}

bool wxAutoComboBox::IsBackspace() const { return m_lastKeyCode == kBackspace; }
bool wxAutoComboBox::IsLeftArrowKey() const { return m_lastKeyCode == kLeft; }
bool wxAutoComboBox::IsUpArrowKey() const { return m_lastKeyCode == kUp; }
bool wxAutoComboBox::IsRightArrowKey() const { return m_lastKeyCode == kRight; }
bool wxAutoComboBox::IsDownArrowKey() const { return m_lastKeyCode == kDown; }
bool wxAutoComboBox::IsEnterKey() const { return m_lastKeyCode == kReturn || m_lastKeyCode == kKeypadEnter; }
bool wxAutoComboBox::IsItemFound() const { return m_foundIndex != -1; }
bool wxAutoComboBox::IsCharLeftToProcess() const { return m_insertCursorPosition > 0; }

void wxAutoComboBox::ResetSearchResults() {
    m_insertCursorPosition = static_cast<int>(GetInsertCursorPosition());
    m_foundIndex = -1;
}

void wxAutoComboBox::UpdateInsertCursorPosition() {
    if (!IsItemFound()) --m_insertCursorPosition;
}

void wxAutoComboBox::SetSelectionToFoundIndex() {
    if (IsItemFound()) {
        SetSelection(m_foundIndex);
        return;
    }
    // Nothing matches: no item is selected and the typed text stays.
    const wxString typed = GetValue();
    // Clearing the selection can alter the text and the caret, so both are saved beforehand.
    // ChangeValue puts the text back without sending a text event.
    const long caret = GetInsertionPoint();
    SetSelection(wxNOT_FOUND);
    if (GetValue() != typed) ChangeValue(typed);
    SetInsertionPoint(caret);
}

void wxAutoComboBox::SelectMatchingListItem() {
    CompareInputWithListItems();
    SetSelectionToFoundIndex();
}

void wxAutoComboBox::SelectFirstListItem() {
    if (GetCount() > 0) SetSelection(0);
}

// The end value -1 stands for the end of the text. When Al has found Alpha, pha is marked and the
// next typed character replaces it.
void wxAutoComboBox::MarkTextAfterInsertCursorPosition() { SetSelection(m_insertCursorPosition, -1); }

void wxAutoComboBox::RemoveTextMarking() { SetInsertionPointEnd(); }

void wxAutoComboBox::UpdateMarkedText() {
    if (IsEnterKey())
        RemoveTextMarking();
    else
        MarkTextAfterInsertCursorPosition();
}

void wxAutoComboBox::SetLastKeyCode(int keyCode) { m_lastKeyCode = keyCode; }

// The event carries the id but no index or text, so a handler has to ask the control for its
// selection.
void wxAutoComboBox::DispatchComboBoxSelectedEventToParent() {
    wxCommandEvent event(wxEVT_COMBOBOX, GetId());
    ProcessWindowEvent(event);
}

// ---------------------------------------------------------------------------
// dvAutoComboBox

dvAutoComboBox::dvAutoComboBox(const Items& items, wxWindow* parent, int id, const wxString& value, const wxPoint& pos,
                               const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : wxAutoComboBox(parent, id, value, pos, size, TranslatedLabels(items), style, validator, name), m_items(items) {}

dvAutoComboBox::~dvAutoComboBox() = default;

// Throws when no item is selected, which happens whenever the typed text matches nothing; callers
// test GetSelection first.
wxString dvAutoComboBox::GetID() const {
    const int selection = GetSelection();
    if (selection == wxNOT_FOUND || selection < 0 || static_cast<size_t>(selection) >= m_items.size())
        throw std::out_of_range("dvAutoComboBox::GetID: nothing is selected");
    return m_items[static_cast<size_t>(selection)].first;
}

void dvAutoComboBox::Localize() {
    for (size_t i = 0; i < m_items.size() && i < GetCount(); ++i)
        SetString(static_cast<unsigned int>(i), Translate(m_items[i].second));
}

void dvAutoComboBox::Set(const Items& items) {
    // The copy is skipped when the caller passes the box's own list.
    if (&items != &m_items) m_items = items;
    Clear();
    if (!m_items.empty()) Append(TranslatedLabels(m_items));
}

// Selects the first item with this id, or nothing if the id is unknown. The event is sent in both
// cases, so listeners must cope with an empty selection.
void dvAutoComboBox::SetDefault(const wxString& id) {
    int found = wxNOT_FOUND;
    for (size_t i = 0; i < m_items.size() && i < GetCount(); ++i)
        if (m_items[i].first == id) {
            found = static_cast<int>(i);
            break;
        }
    SetSelection(found);
    SendSelectionChangedEvent(wxEVT_COMBOBOX);
}

void dvAutoComboBox::SelectWithEvent(unsigned int index) {
    // An index past the end clears the selection instead of reaching the control.
    SetSelection(index < GetCount() ? static_cast<int>(index) : wxNOT_FOUND);
    SendSelectionChangedEvent(wxEVT_COMBOBOX);
}
