#pragma once
// Rows of a label and a choice bound to one detail, for values picked from a
// fixed list:
//  - ChoiceCombination: a wxChoice of texts; the detail (string) holds the
//    chosen text;
//  - DvChoiceCombination: a dvChoice of (long id, untranslated label) items;
//    the detail (long) holds the chosen id;
//  - dvAutoComboBoxCombination: an auto-completing dvAutoComboBox of
//    (wxString id, untranslated label) items; the detail (string) holds the
//    chosen id.
//
// A pick that changes the shown item writes the detail and posts
// dvCHANGE_EVENT (the value control's id, 0, empty text) to the parent;
// DvChoiceCombination also posts dvCHOICE_COMBINATION_CHANGED on its choice,
// which travels up to every ancestor. Picking the item the row last wrote or
// last showed from its detail writes and posts nothing; only
// DvChoiceCombination starts knowing no item, so its first pick after
// construction always writes. A row without a detail writes nothing and posts no
// dvCHANGE_EVENT (DvChoiceCombination still posts its choice event).
//
// TransferDetailToWindow shows the detail's value again, so changes made
// elsewhere (undo, what-if, a calculation) appear when the panel transfers
// its details; a value no item has shows no selection. Showing never writes.
//
// The windows are children of the parent; the rows hold plain pointers to
// them, to the sizer and to the detail (which the project owns) and own none
// of them. A row's handlers are bound to the row itself, so rows are not
// copied; the destructor unbinds from windows still alive. Without a sizer a
// row makes a horizontal box sizer, which the caller adds through GetSizer
// to a sizer of its own (that sizer then owns it).
// A detail of the wrong type makes the constructor throw (the detail's
// getter). GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>

#include <wx/colour.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <string>
#include <utility>
#include <vector>

class DetailData;
class dvAutoComboBox;
class dvChoice;
class wxChoice;
class wxCommandEvent;
class wxStaticText;

/// Label and wxChoice of texts; the label shows its translation after
/// Localize, the items are shown as given.
class AQUAGUI_EXPORT ChoiceCombination : public DataBaseCombination {
public:
    /// Selects the first item equal to the detail's string value (read only
    /// when there are items). Position and name are not used.
    ChoiceCombination(wxWindow* parent, int id, const wxString& label, DetailData* detail, wxSizer* sizer,
                      std::vector<wxString> items, const wxPoint& pos = wxDefaultPosition,
                      const wxString& name = wxString(), const wxColour& colour = wxNullColour);
    ~ChoiceCombination() override;
    ChoiceCombination(const ChoiceCombination&) = delete;
    ChoiceCombination& operator=(const ChoiceCombination&) = delete;

    void TransferDetailToWindow() override;
    void UpdateUnit(const std::string& unitSystem) override;
    void Localize(const std::string& unitSystem) override;
    /// The choice only; the label stays as it is.
    void EnableCtrl(bool enable) override;
    void SetStatusBar(wxStatusBar* statusBar) override;
    long GetId() override;

    wxSizer* GetSizer() const { return m_sizer; }
    wxChoice* GetChoice() const { return m_choice; }
    wxStaticText* GetLabelCtrl() const { return m_label; }

private:
    void InitCtrls(const wxColour& colour);
    void OnFieldUpdate(wxCommandEvent& event);
    wxString GetSelection() const;

    wxStaticText* m_label;
    wxChoice* m_choice = nullptr;
    wxSizer* m_sizer;
    wxString m_untranslatedLabel;
    DetailData* m_detail;
    wxString m_selection;
    wxWindow* m_parent;
    wxWeakRef<wxWindow> m_choiceWatch;
};

/// Label (translation + ":") and dvChoice of (id, untranslated label) items
/// bound to a long detail.
class AQUAGUI_EXPORT DvChoiceCombination : public DataBaseCombination {
public:
    using Items = std::vector<std::pair<long, wxString>>;

    /// Selects the item whose id the detail holds (when there is a detail)
    /// and localises with `unitSystem`. Position and name are not used.
    DvChoiceCombination(wxWindow* parent, int id, const wxString& label, DetailData* detail, wxSizer* sizer,
                        Items items, const wxPoint& pos = wxDefaultPosition, const wxString& name = wxString(),
                        const wxSize& size = wxDefaultSize, wxString unitSystem = wxS("iso"),
                        const wxColour& colour = wxNullColour, wxAlignment labelAlignment = wxALIGN_LEFT,
                        int proportion = 0);
    ~DvChoiceCombination() override;
    DvChoiceCombination(const DvChoiceCombination&) = delete;
    DvChoiceCombination& operator=(const DvChoiceCombination&) = delete;

    void TransferDetailToWindow() override;
    void UpdateUnit(const std::string& unitSystem) override;
    void Localize(const std::string& unitSystem) override;
    void EnableCtrl(bool enable) override;
    void SetStatusBar(wxStatusBar* statusBar) override;
    long GetId() override;

    wxSizer* GetSizer() const { return m_sizer; }
    dvChoice* GetChoice() const { return m_choice; }
    wxStaticText* GetLabelCtrl() const { return m_label; }

private:
    void InitCtrls(const wxColour& colour);
    void OnFieldUpdate(wxCommandEvent& event);
    void SetDefault(long id);
    wxString GetSelection() const;

    wxStaticText* m_label;
    dvChoice* m_choice = nullptr;
    wxSizer* m_sizer;
    wxString m_untranslatedLabel;
    DetailData* m_detail;
    wxString m_selection;
    wxString m_unitSystem;
    wxWindow* m_parent;
    wxAlignment m_labelAlignment;
    int m_proportion;
    wxWeakRef<wxWindow> m_choiceWatch;
};

/// Label and auto-completing box of (id, untranslated label) items bound to
/// a string detail, which is required (std::invalid_argument without one).
/// The row follows the wxEVT_COMBOBOX events its box raises (on every key
/// release and on a pick from the list): whenever a different item becomes
/// selected the detail takes its id; a text that matches no item selects
/// nothing and writes nothing.
class AQUAGUI_EXPORT dvAutoComboBoxCombination : public DataBaseCombination {
public:
    using Items = std::vector<std::pair<wxString, wxString>>;

    /// Selects the item whose id the detail holds; that is no change. The
    /// label shows the text as given until the first Localize. Position and
    /// name are not used.
    dvAutoComboBoxCombination(wxWindow* parent, int id, const wxString& label, DetailData* detail, wxSizer* sizer,
                              Items items, const wxString& value = wxString(), const wxPoint& pos = wxDefaultPosition,
                              const wxString& name = wxString(), const wxSize& size = wxDefaultSize,
                              wxString unitSystem = wxS("iso"), const wxColour& colour = wxNullColour,
                              wxAlignment labelAlignment = wxALIGN_LEFT);
    ~dvAutoComboBoxCombination() override;
    dvAutoComboBoxCombination(const dvAutoComboBoxCombination&) = delete;
    dvAutoComboBoxCombination& operator=(const dvAutoComboBoxCombination&) = delete;

    void TransferDetailToWindow() override;
    void UpdateUnit(const std::string& unitSystem) override;
    void Localize(const std::string& unitSystem) override;
    void EnableCtrl(bool enable) override;
    void SetStatusBar(wxStatusBar* statusBar) override;
    long GetId() override;

    wxSizer* GetSizer() const { return m_sizer; }
    dvAutoComboBox* GetBox() const { return m_box; }
    wxStaticText* GetLabelCtrl() const { return m_label; }

private:
    void InitCtrls(const wxColour& colour);
    void OnFieldUpdate(wxCommandEvent& event);
    /// Selects the detail's item without counting it as a change.
    void SetDefault(const wxString& id);
    wxString GetSelection() const;

    wxStaticText* m_label;
    dvAutoComboBox* m_box = nullptr;
    wxSizer* m_sizer;
    wxString m_untranslatedLabel;
    DetailData* m_detail;
    wxString m_selection;
    wxString m_unitSystem;
    wxWindow* m_parent;
    wxAlignment m_labelAlignment;
    wxWeakRef<wxWindow> m_boxWatch;
};
