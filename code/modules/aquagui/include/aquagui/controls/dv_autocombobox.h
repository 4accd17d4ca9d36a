#pragma once
// Editable combo boxes that complete what the user types from their list.
//
// After every key release wxAutoComboBox looks for the first list item that
// begins with the typed text (ignoring case), selects it, shows its text and
// marks the part the user has not typed, so that the next key overwrites the
// completion. A typed character that makes the text match no item is
// dropped: the search falls back to the longest typed prefix that still
// matches. When not even the first typed character matches an item, nothing
// is selected and the typed text stays as it is, so that a text no item has
// never turns into a selection. An empty text selects the first item.
//
// Every key release (Backspace and the cursor keys included) raises one
// wxEVT_COMBOBOX command event with the control's id, processed at once on
// the control (its handlers, then the parents'); handlers read the
// selection, which is wxNOT_FOUND when the text matched nothing.
//
// dvAutoComboBox puts (id, untranslated label) pairs behind the list: the
// list shows the translated labels (item i at list index i) and the program
// reads back the id of the selection. GUI thread only.
#include <aquagui/aquagui_export.h>

#include <wx/combobox.h>

#include <utility>
#include <vector>

class AQUAGUI_EXPORT wxAutoComboBox : public wxComboBox {
public:
    /// For creation in two steps; binds no events.
    wxAutoComboBox();
    wxAutoComboBox(wxWindow* parent, int id, const wxString& value = wxString(), const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, const wxArrayString& choices = wxArrayString(), long style = 0,
                   const wxValidator& validator = wxDefaultValidator, const wxString& name = wxComboBoxNameStr);
    ~wxAutoComboBox() override;

private:
    void BindEvents();
    void OnKeyUp(wxKeyEvent& event);
    void OnFocusLost(wxFocusEvent& event);

    void ProcessTextInput();
    void CompareInputWithListItems();
    void FindMatchingListItemIndex();
    long GetInsertCursorPosition() const;
    wxString GetValueUpToInsertCursorPosition() const;
    bool IsPartialMatchNoCase(const wxString& item, const wxString& prefix) const;
    bool IsSearchableKey() const;
    bool IsBackspace() const;
    bool IsLeftArrowKey() const;
    bool IsUpArrowKey() const;
    bool IsRightArrowKey() const;
    bool IsDownArrowKey() const;
    bool IsEnterKey() const;
    bool IsItemFound() const;
    bool IsCharLeftToProcess() const;
    void ResetSearchResults();
    void UpdateInsertCursorPosition();
    void SetSelectionToFoundIndex();
    void SelectMatchingListItem();
    void SelectFirstListItem();
    void MarkTextAfterInsertCursorPosition();
    void RemoveTextMarking();
    void UpdateMarkedText();
    void SetLastKeyCode(int keyCode);
    void DispatchComboBoxSelectedEventToParent();

    int m_foundIndex = -1;
    int m_insertCursorPosition = 0;
    int m_lastKeyCode = 0;
};

class AQUAGUI_EXPORT dvAutoComboBox : public wxAutoComboBox {
public:
    using Items = std::vector<std::pair<wxString, wxString>>;

    dvAutoComboBox(const Items& items, wxWindow* parent, int id, const wxString& value = wxString(),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                   const wxValidator& validator = wxDefaultValidator, const wxString& name = wxComboBoxNameStr);
    ~dvAutoComboBox() override;

    /// The id of the selected item; std::out_of_range when nothing (or a
    /// list entry beyond the items) is selected.
    wxString GetID() const;
    /// The list shows the current translations of the labels.
    void Localize();
    /// Replaces the items and refills the list; nothing is selected.
    void Set(const Items& items);
    /// Selects the first item whose id equals `id` (case-sensitive), or
    /// nothing; then sends wxEVT_COMBOBOX at once when an item is selected.
    void SetDefault(const wxString& id);
    /// Selects the list index, then sends wxEVT_COMBOBOX at once when an
    /// item is selected.
    void SelectWithEvent(unsigned int index);
    const Items& GetItems() const { return m_items; }

private:
    Items m_items;
};
