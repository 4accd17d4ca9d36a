#pragma once
// A tree control whose items carry a check box with three states (unchecked,
// checked, partial), a fourth "no" mark, and a disabled look. The state of an
// item lives in its image index: bits 0-1 the wxCheckTreeState, bit 2 (4)
// disabled; images 0-3 are the enabled looks, 4-7 the disabled ones.
//
// A click on an enabled item's image first sends a vetoable
// wxCheckTreeCtrlEvent (wxEVT_CKTR_ITEM_UNSELECTED when the item is checked
// or partial, wxEVT_CKTR_ITEM_SELECTED otherwise) and then, unless vetoed,
// toggles that one item. Checking a branch (RecursiveCheck) and marking the
// ancestors partial (PropagatePartialToRoot) are for the owner's handler.
// Clicks on a disabled item or on no item are swallowed; other clicks on an
// item (its label, its expand button) work as in any tree. GUI thread only.
#include <aquagui/aquagui_export.h>

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/treectrl.h>

#include <list>

class AQUAGUI_EXPORT wxCheckTreeCtrlEvent : public wxNotifyEvent {
public:
    explicit wxCheckTreeCtrlEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxCheckTreeCtrlEvent(const wxCheckTreeCtrlEvent& other);

    /// A copy with the item, so that a queued event keeps it.
    wxEvent* Clone() const override;

    wxTreeItemId GetItem() const { return m_item; }
    void SetItem(const wxTreeItemId& item) { m_item = item; }

private:
    wxTreeItemId m_item;
};

/// Sent before a click checks an item.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, wxEVT_CKTR_ITEM_SELECTED, wxCheckTreeCtrlEvent);
/// Sent before a click unchecks an item.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, wxEVT_CKTR_ITEM_UNSELECTED, wxCheckTreeCtrlEvent);

class AQUAGUI_EXPORT wxCheckTreeCtrl : public wxTreeCtrl {
public:
    enum wxCheckTreeState {
        wxCHECKTREE_UNCHECKED = 0,
        wxCHECKTREE_CHECKED = 1,
        wxCHECKTREE_PARTIAL = 2,
        wxCHECKTREE_NO = 3, ///< no check box, shown as a "no" sign
    };

    /// The eight looks in image-list order (16 x 16, transparent
    /// background): unchecked, checked, partial, no, then the same greyed.
    /// Made when the first control is created, once the toolkit can draw.
    static wxBitmap ms_uncheckedBmp;
    static wxBitmap ms_checkedBmp;
    static wxBitmap ms_partialBmp;
    static wxBitmap ms_noBmp;
    static wxBitmap ms_uncheckedDisBmp;
    static wxBitmap ms_checkedDisBmp;
    static wxBitmap ms_partialDisBmp;
    static wxBitmap ms_noDisBmp;

    /// The tree always has expand buttons and lines at the root
    /// (wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT are added to `style`).
    wxCheckTreeCtrl(wxWindow* parent, int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
                    const wxValidator& validator = wxDefaultValidator,
                    const wxString& name = wxASCII_STR(wxTreeCtrlNameStr));
    ~wxCheckTreeCtrl() override;

    /// Root with image and selected image 1 (checked) or 0 (unchecked).
    virtual wxTreeItemId AddRoot(const wxString& text, bool checked, wxTreeItemData* data = nullptr);
    /// Normal and selected image 1 or 0; clears the disabled bit.
    virtual void Check(const wxTreeItemId& item, bool checked);
    /// Normal and selected image set to the state (enabled).
    virtual void SetState(const wxTreeItemId& item, wxCheckTreeState state);
    virtual wxTreeItemId AppendItem(const wxTreeItemId& parent, const wxString& text, bool checked,
                                    wxTreeItemData* data = nullptr);
    /// Images passed through unchanged.
    virtual wxTreeItemId AppendItem(const wxTreeItemId& parent, const wxString& text, int image = -1,
                                    int selectedImage = -1, wxTreeItemData* data = nullptr);
    /// Left press and double-click: see the class comment.
    virtual void OnLeftDown(wxMouseEvent& event);

    /// Images passed through unchanged.
    wxTreeItemId AddRoot(const wxString& text, int image = -1, int selectedImage = -1,
                         wxTreeItemData* data = nullptr) override;
    /// Enables or disables the window and gives every item the matching
    /// look (normal images only). False when the window's state did not
    /// change (then no image changes).
    bool Enable(bool enable = true) override;

    bool IsChecked(const wxTreeItemId& item) const;
    bool IsPartial(const wxTreeItemId& item) const;
    /// Checks or clears the item and every item below it.
    void RecursiveCheck(const wxTreeItemId& item, bool checked);
    /// Marks every ancestor of the item, up to the root, partial (enabled);
    /// the item itself does not change.
    void PropagatePartialToRoot(const wxTreeItemId& item);

protected:
    /// The item and its whole subtree in pre-order, appended to `items`.
    void GetItemChildrenRecursive(const wxTreeItemId& item, std::list<wxTreeItemId>& items) const;

private:
    wxCheckTreeState GetState(const wxTreeItemId& item) const;
    bool ItemIsEnabled(const wxTreeItemId& item) const;
    void EnableItem(wxTreeItemId item, bool enable);
};
