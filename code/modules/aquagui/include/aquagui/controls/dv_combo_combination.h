#pragma once
// A row whose value control is a read-only combo control with a
// multi-column list as its drop-down (ComboCombination), and that list
// (dvListViewComboPopup).
//
// The user opens the list, sees several columns per entry and takes one
// entry; its first-column text becomes the value of a string detail. Column
// headings are translated and may carry a unit: " [" + the unit's label in
// the row's unit system + "]"; the numbers in such a column are converted
// when the unit system changes (UpdateUnit), keeping full precision: a cell
// converted there and back shows its first number again. A cell text that
// is not a number is left as it is. The row passes the list control's
// interface through, so that a panel fills and formats the list through it.
//
// Windows belong to the parent (the list to the combo control, which owns
// the popup object); the detail to the project. The row's handlers are bound
// to the row, so rows are not copied; the destructor unbinds from a combo
// control still alive. A detail that is not a string detail makes the
// constructor throw (the detail's getter); an unknown unit system makes
// UpdateUnit throw std::out_of_range. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>

#include <wx/combo.h>
#include <wx/listctrl.h>
#include <wx/weakref.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class DetailData;
class wxStaticText;

/// The list of a ComboCombination: the entry under the mouse is highlighted
/// while the mouse moves; a click takes it, Enter takes the current entry,
/// and the cursor keys Up and Down step the current entry through the list.
/// Every entry taken queues wxEVT_COMBOBOX (the combo control's id) on the
/// combo control.
class AQUAGUI_EXPORT dvListViewComboPopup : public wxListView, public wxComboPopup {
public:
    /// The window is made by Create; the arguments are not used.
    dvListViewComboPopup(wxWindow* parent = nullptr, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = 0,
                         const wxValidator& validator = wxDefaultValidator, const wxString& name = wxString());
    ~dvListViewComboPopup() override;

    bool Create(wxWindow* parent) override;
    wxWindow* GetControl() override { return this; }
    /// Selects the first entry whose first-column text equals `text` and
    /// makes it current; nothing changes when no entry has it.
    void SetStringValue(const wxString& text) override;
    /// The current entry's first-column text; empty with none.
    wxString GetStringValue() const override;
    void OnComboKeyEvent(wxKeyEvent& event) override;
    wxSize GetAdjustedSize(int minWidth, int prefHeight, int maxHeight) override;

    /// The entry taken last; -1 for none.
    int GetCurrentIndex() const { return m_currentIndex; }
    /// Queues wxEVT_COMBOBOX on the combo control.
    void PostSelectionEvent();

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnEnterKey(wxCommandEvent& event);
    void OnActivated(wxListEvent& event);
    void TakeCurrent();

    int m_currentIndex = -1;
    int m_indexUnderMouse = -1;
};

class AQUAGUI_EXPORT ComboCombination : public DataBaseCombination {
public:
    /// The label is translated at once; the combo shows the detail's value.
    /// Position and name are not used. Without a sizer the row makes a
    /// horizontal box sizer, which the caller adds (GetSizer) to a sizer
    /// that then owns it.
    ComboCombination(wxWindow* parent, int id, const wxString& label, DetailData* detail, wxSizer* sizer,
                     const wxPoint& pos = wxDefaultPosition, const wxString& name = wxString(),
                     const wxColour& colour = wxNullColour);
    ~ComboCombination() override;
    ComboCombination(const ComboCombination&) = delete;
    ComboCombination& operator=(const ComboCombination&) = delete;

    /// Shows the detail's value (changes made elsewhere appear) and selects
    /// its entry; writes nothing.
    void TransferDetailToWindow() override;
    /// Headings in the new unit system and the numbers of columns with a
    /// unit converted from the old one.
    void UpdateUnit(const std::string& unitSystem) override;
    /// Label and headings; the numbers are not converted.
    void Localize(const std::string& unitSystem) override;
    void EnableCtrl(bool enable) override;
    void SetStatusBar(wxStatusBar* statusBar) override;
    long GetId() override;
    /// The list's background.
    virtual bool SetBackgroundColour(const wxColour& colour);

    /// Selects the entry holding the detail's value and makes it the one
    /// shown; nothing when no entry holds it.
    void SetToDetailValue();
    /// The popup selects the entry with that text and makes it current; the
    /// combo's own text is not changed.
    void SetComboPopUpText(const wxString& text) const;

    /// Column operations keep one (untranslated heading, unit key) record
    /// per column. An index outside the columns changes nothing (-1 or false).
    long AppendColumn(const wxString& heading, wxListColumnFormat format = wxLIST_FORMAT_LEFT, int width = -1,
                      const wxString& unit = wxString());
    long InsertColumn(long index, const wxString& heading, int format = wxLIST_FORMAT_LEFT, int width = -1,
                      const wxString& unit = wxString());
    long InsertColumn(long index, wxListItem item, const wxString& unit = wxString());
    bool SetColumn(int index, wxListItem& item, const wxString& unit = wxString());
    void InsertUnit(long index, const wxString& heading, const wxString& unit);
    bool DeleteColumn(int index);
    bool DeleteAllColumns();
    /// Entries only; the columns and their records stay.
    bool DeleteAllItems();
    /// The content width, or the heading's when that is wider, at most 200.
    void AdjustColumnWidth(int column) const;
    void AdjustColumnsWidth() const;

    /// The width AdjustColumnWidth chooses from the two measured widths.
    static int ChooseColumnWidth(int contentWidth, int headerWidth);

    // The list interface, passed through.
    long InsertItem(wxListItem& info) const { return m_popup->InsertItem(info); }
    long InsertItem(long index, const wxString& label) const { return m_popup->InsertItem(index, label); }
    long InsertItem(long index, const wxString& label, int image) const {
        return m_popup->InsertItem(index, label, image);
    }
    long InsertItem(long index, int image) const { return m_popup->InsertItem(index, image); }
    bool DeleteItem(long item) const { return m_popup->DeleteItem(item); }
    bool GetItem(wxListItem& info) const { return m_popup->GetItem(info); }
    bool SetItem(wxListItem& info) const { return m_popup->SetItem(info); }
    bool SetItem(long index, int column, const wxString& label, int image = -1) const {
        return m_popup->SetItem(index, column, label, image);
    }
    int GetItemCount() const { return m_popup->GetItemCount(); }
    void SetItemCount(long count) const { m_popup->SetItemCount(count); }
    wxString GetItemText(long item, int column = 0) const { return m_popup->GetItemText(item, column); }
    void SetItemText(long item, const wxString& text) const { m_popup->SetItemText(item, text); }
    wxUIntPtr GetItemData(long item) const { return m_popup->GetItemData(item); }
    bool SetItemData(long item, long data) const { return m_popup->SetItemData(item, data); }
    bool SetItemPtrData(long item, wxUIntPtr data) const { return m_popup->SetItemPtrData(item, data); }
    int GetItemState(long item, long stateMask) const { return m_popup->GetItemState(item, stateMask); }
    bool SetItemState(long item, long state, long stateMask) const {
        return m_popup->SetItemState(item, state, stateMask);
    }
    bool SetItemImage(long item, int image, int selImage = -1) const {
        return m_popup->SetItemImage(item, image, selImage);
    }
    bool SetItemColumnImage(long item, long column, int image) const {
        return m_popup->SetItemColumnImage(item, column, image);
    }
    bool GetItemPosition(long item, wxPoint& pos) const { return m_popup->GetItemPosition(item, pos); }
    bool SetItemPosition(long item, const wxPoint& pos) const { return m_popup->SetItemPosition(item, pos); }
    bool GetItemRect(long item, wxRect& rect, int code = wxLIST_RECT_BOUNDS) const {
        return m_popup->GetItemRect(item, rect, code);
    }
    bool GetSubItemRect(long item, long subItem, wxRect& rect, int code = wxLIST_RECT_BOUNDS) const {
        return m_popup->GetSubItemRect(item, subItem, rect, code);
    }
    wxColour GetItemBackgroundColour(long item) const { return m_popup->GetItemBackgroundColour(item); }
    void SetItemBackgroundColour(long item, const wxColour& colour) const {
        m_popup->SetItemBackgroundColour(item, colour);
    }
    wxColour GetItemTextColour(long item) const { return m_popup->GetItemTextColour(item); }
    void SetItemTextColour(long item, const wxColour& colour) const { m_popup->SetItemTextColour(item, colour); }
    wxFont GetItemFont(long item) const { return m_popup->GetItemFont(item); }
    void SetItemFont(long item, const wxFont& font) const { m_popup->SetItemFont(item, font); }
    wxSize GetItemSpacing() const { return m_popup->GetItemSpacing(); }
    void RefreshItem(long item) const { m_popup->RefreshItem(item); }
    void RefreshItems(long from, long to) const { m_popup->RefreshItems(from, to); }

    long FindItem(long start, const wxString& text, bool partial = false) const {
        return m_popup->wxListView::FindItem(start, text, partial);
    }
    long FindItem(long start, wxUIntPtr data) const { return m_popup->wxListView::FindItem(start, data); }
    long FindItem(long start, const wxPoint& pt, int direction) const {
        return m_popup->wxListView::FindItem(start, pt, direction);
    }
    long GetNextItem(long item, int geometry = wxLIST_NEXT_ALL, int state = wxLIST_STATE_DONTCARE) const {
        return m_popup->GetNextItem(item, geometry, state);
    }
    long HitTest(const wxPoint& point, int& flags, long* column = nullptr) const {
        return m_popup->HitTest(point, flags, column);
    }
    bool SortItems(wxListCtrlCompare compare, wxIntPtr data) const { return m_popup->SortItems(compare, data); }

    bool EnsureVisible(long item) const { return m_popup->EnsureVisible(item); }
    bool ScrollList(int dx, int dy) const { return m_popup->ScrollList(dx, dy); }
    long GetTopItem() const { return m_popup->GetTopItem(); }
    wxRect GetViewRect() const { return m_popup->GetViewRect(); }
    bool Arrange(int flag = wxLIST_ALIGN_DEFAULT) const { return m_popup->Arrange(flag); }
    wxTextCtrl* EditLabel(long item, wxClassInfo* textControlClass = wxCLASSINFO(wxTextCtrl)) const {
        return m_popup->EditLabel(item, textControlClass);
    }
    bool EndEditLabel(bool cancel) const { return m_popup->EndEditLabel(cancel); }
    wxTextCtrl* GetEditControl() const { return m_popup->GetEditControl(); }
    void ClearAll();

    bool GetColumn(int column, wxListItem& item) const { return m_popup->GetColumn(column, item); }
    int GetColumnCount() const { return m_popup->GetColumnCount(); }
    int GetColumnWidth(int column) const { return m_popup->GetColumnWidth(column); }
    bool SetColumnWidth(int column, int width) const { return m_popup->SetColumnWidth(column, width); }
    int GetColumnOrder(int column) const { return m_popup->GetColumnOrder(column); }
    int GetColumnIndexFromOrder(int order) const { return m_popup->GetColumnIndexFromOrder(order); }
    wxArrayInt GetColumnsOrder() const { return m_popup->GetColumnsOrder(); }
    bool SetColumnsOrder(const wxArrayInt& orders) const { return m_popup->SetColumnsOrder(orders); }
    void SetColumnImage(int column, int image) const { m_popup->SetColumnImage(column, image); }
    void ClearColumnImage(int column) const { m_popup->ClearColumnImage(column); }

    bool EnableCheckBoxes(bool enable = true) const { return m_popup->EnableCheckBoxes(enable); }
    bool HasCheckBoxes() const { return m_popup->HasCheckBoxes(); }
    void CheckItem(long item, bool check) const { m_popup->CheckItem(item, check); }
    bool IsItemChecked(long item) const { return m_popup->IsItemChecked(item); }

    void AssignImageList(wxImageList* list, int which) const { m_popup->AssignImageList(list, which); }
    void SetImageList(wxImageList* list, int which) const { m_popup->SetImageList(list, which); }
    wxImageList* GetImageList(int which) const { return m_popup->GetImageList(which); }

    wxColour GetTextColour() const { return m_popup->GetTextColour(); }
    void SetTextColour(const wxColour& colour) const { m_popup->SetTextColour(colour); }
    void EnableAlternateRowColours(bool enable = true) const { m_popup->EnableAlternateRowColours(enable); }
    void SetAlternateRowColour(const wxColour& colour) const { m_popup->SetAlternateRowColour(colour); }
    wxColour GetAlternateRowColour() const { return m_popup->GetAlternateRowColour(); }
    bool SetHeaderAttr(const wxItemAttr& attr) const { return m_popup->SetHeaderAttr(attr); }
    void EnableBellOnNoMatch(bool on = true) const { m_popup->EnableBellOnNoMatch(on); }
    void SetSingleStyle(long style, bool add = true) const { m_popup->SetSingleStyle(style, add); }
    void SetWindowStyleFlag(long style) const { m_popup->SetWindowStyleFlag(style); }

    int GetSelectedItemCount() const { return m_popup->GetSelectedItemCount(); }
    void Select(long item, bool on = true) const {
        m_popup->SetItemState(item, on ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
    void Focus(long item) const {
        m_popup->SetItemState(item, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        m_popup->EnsureVisible(item);
    }
    long GetFirstSelected() const { return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }
    long GetFocusedItem() const { return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED); }
    long GetNextSelected(long item) const { return GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }
    bool IsSelected(long item) const { return GetItemState(item, wxLIST_STATE_SELECTED) != 0; }
    bool InReportView() const { return m_popup->HasFlag(wxLC_REPORT); }
    bool IsVirtual() const { return m_popup->HasFlag(wxLC_VIRTUAL); }

    wxSizer* GetSizer() const { return m_sizer; }
    wxComboCtrl* GetComboCtrl() const { return m_combo; }
    dvListViewComboPopup* GetPopup() const { return m_popup; }
    wxStaticText* GetLabelCtrl() const { return m_label; }

private:
    void InitCtrls(const wxColour& colour);
    void OnFieldUpdate(wxCommandEvent& event);
    wxString HeadingWithUnit(const wxString& heading, const wxString& unit) const;
    /// The first entry whose first-column text is `text`; -1 for none.
    long FindEntry(const wxString& text) const;

    // What the row last wrote into a cell of a column with a unit, so that
    // converting it again starts from the full-precision value.
    struct ConvertedCell {
        wxString text;
        std::string unitSystem;
        double isoValue;
    };

    wxWindow* m_parent;
    wxStaticText* m_label;
    wxComboCtrl* m_combo = nullptr;
    wxSizer* m_sizer;
    wxString m_untranslatedLabel;
    DetailData* m_detail;
    wxString m_lastValue;
    dvListViewComboPopup* m_popup = nullptr;
    std::vector<std::pair<wxString, wxString>> m_columns;
    std::string m_unitSystem;
    std::map<std::pair<long, int>, ConvertedCell> m_converted;
    wxWeakRef<wxWindow> m_comboWatch;
};
