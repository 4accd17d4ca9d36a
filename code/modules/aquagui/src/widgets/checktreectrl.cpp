/*
 * Draws a check box in front of tree items by using the tree's own item images, so an item's image
 * index is the only place its check state is stored. The constructor makes the shared bitmaps and
 * loads them into the image list in the order the state values rely on; checking, querying and
 * disabling then just read or write that index. A click on a box goes through OnLeftDown, which
 * first sends an event that a handler can veto and only then changes the box. Check, SetState and
 * RecursiveCheck called from code send no such event.
 */
#include <aquagui/widgets/checktreectrl.h>

#include <wx/image.h>
#include <wx/imaglist.h>

// Both events go out before the box changes, so a handler that asks for the item's state still
// gets the old one.
wxDEFINE_EVENT(wxEVT_CKTR_ITEM_SELECTED, wxCheckTreeCtrlEvent);
wxDEFINE_EVENT(wxEVT_CKTR_ITEM_UNSELECTED, wxCheckTreeCtrlEvent);

namespace {

// An image index is a state in the low two bits plus a flag for the disabled look. For example, 1
// | 4 = 5 is the disabled picture of state 1, and 5 & 3 = 1 gives the state back.
constexpr int kStateBits = 3;
constexpr int kDisabledBit = 4;

// 13 x 13 box inside the 16 x 16 cell: dark frame, light shaded interior.
const char* const kUncheckedXpm[] = {"16 16 5 1",        "  c None",         "D c #303030",      "a c #FCFCFC",
                                     "b c #EEEEEE",      "c c #DEDEDE",      "                ", " DDDDDDDDDDDDD  ",
                                     " DaaaaaaaaaaaD  ", " DaaaaaaaaaaaD  ", " DaaaaaaaaaaaD  ", " DbbbbbbbbbbbD  ",
                                     " DbbbbbbbbbbbD  ", " DbbbbbbbbbbbD  ", " DbbbbbbbbbbbD  ", " DbbbbbbbbbbbD  ",
                                     " DcccccccccccD  ", " DcccccccccccD  ", " DcccccccccccD  ", " DDDDDDDDDDDDD  ",
                                     "                ", "                "};
const char* const kCheckedXpm[] = {"16 16 5 1",        "  c None",         "D c #303030",      "a c #FCFCFC",
                                   "b c #EEEEEE",      "c c #DEDEDE",      "                ", " DDDDDDDDDDDDD  ",
                                   " DaaaaaaaaaaaD  ", " DaaaaaaaaaaaD  ", " DaaaaaaaaDaaD  ", " DbbbbbbbDDbbD  ",
                                   " DbbDbbbDDDbbD  ", " DbbDDbDDDbbbD  ", " DbbDDDDDbbbbD  ", " DbbbDDDbbbbbD  ",
                                   " DccccDccccccD  ", " DcccccccccccD  ", " DcccccccccccD  ", " DDDDDDDDDDDDD  ",
                                   "                ", "                "};
// Six colours instead of five, because of the blue B. The count in the header string must match
// the colour lines that follow, or pixel rows would be read as colours.
const char* const kPartialXpm[] = {"16 16 6 1",        "  c None",         "B c #2060C0",      "D c #303030",
                                   "a c #FCFCFC",      "b c #EEEEEE",      "c c #DEDEDE",      "                ",
                                   " DDDDDDDDDDDDD  ", " DaaaaaaaaaaaD  ", " DaaaaaaaaaaaD  ", " DaaBBBBBBBaaD  ",
                                   " DbbBBBBBBBbbD  ", " DbbBBBBBBBbbD  ", " DbbBBBBBBBbbD  ", " DbbBBBBBBBbbD  ",
                                   " DbbBBBBBBBbbD  ", " DccBBBBBBBccD  ", " DcccccccccccD  ", " DcccccccccccD  ",
                                   " DDDDDDDDDDDDD  ", "                ", "                "};
const char* const kNoXpm[] = {"16 16 2 1",        "  c None",         "R c #D01818",      "                ",
                              "     RRRRRR     ", "   RRRRRRRRRR   ", "  RRRRR  RRRRR  ", "  RRRR     RRR  ",
                              " RRRRRR     RRR ", " RRR RRR    RRR ", " RR   RRR    RR ", " RR    RRR   RR ",
                              " RRR    RRR RRR ", " RRR     RRRRRR ", "  RRR     RRRR  ", "  RRRRR  RRRRR  ",
                              "   RRRRRRRRRR   ", "     RRRRRR     ", "                "};

// Bitmaps need a running toolkit: they are made with the first control, not
// when the library is loaded.
void MakeBitmaps() {
    // The bitmaps are static and shared by every control, so each constructor after the first
    // returns here.
    if (wxCheckTreeCtrl::ms_uncheckedBmp.IsOk()) return;
    const wxImage unchecked(kUncheckedXpm);
    const wxImage checked(kCheckedXpm);
    const wxImage partial(kPartialXpm);
    const wxImage no(kNoXpm);
    wxCheckTreeCtrl::ms_checkedBmp = wxBitmap(checked);
    wxCheckTreeCtrl::ms_partialBmp = wxBitmap(partial);
    wxCheckTreeCtrl::ms_noBmp = wxBitmap(no);
    // The disabled pictures are derived from the same images, so a change to an XPM above carries
    // over to both looks.
    wxCheckTreeCtrl::ms_uncheckedDisBmp = wxBitmap(unchecked.ConvertToDisabled());
    wxCheckTreeCtrl::ms_checkedDisBmp = wxBitmap(checked.ConvertToDisabled());
    wxCheckTreeCtrl::ms_partialDisBmp = wxBitmap(partial.ConvertToDisabled());
    wxCheckTreeCtrl::ms_noDisBmp = wxBitmap(no.ConvertToDisabled());
    wxCheckTreeCtrl::ms_uncheckedBmp = wxBitmap(unchecked); // last: marks the set as made
}

} // namespace

// ---- wxCheckTreeCtrlEvent ---------------------------------------------------

wxCheckTreeCtrlEvent::wxCheckTreeCtrlEvent(wxEventType type, int id) : wxNotifyEvent(type, id) {}

// The item has to be copied along, since Clone relies on this constructor and a queued copy must
// still name its item.
wxCheckTreeCtrlEvent::wxCheckTreeCtrlEvent(const wxCheckTreeCtrlEvent& other)
    : wxNotifyEvent(other), m_item(other.m_item) {}

// wxWidgets clones an event when it is queued for later handling and then owns the copy.
wxEvent* wxCheckTreeCtrlEvent::Clone() const { return new wxCheckTreeCtrlEvent(*this); }

// ---- wxCheckTreeCtrl --------------------------------------------------------

wxBitmap wxCheckTreeCtrl::ms_uncheckedBmp;
wxBitmap wxCheckTreeCtrl::ms_checkedBmp;
wxBitmap wxCheckTreeCtrl::ms_partialBmp;
wxBitmap wxCheckTreeCtrl::ms_noBmp;
wxBitmap wxCheckTreeCtrl::ms_uncheckedDisBmp;
wxBitmap wxCheckTreeCtrl::ms_checkedDisBmp;
wxBitmap wxCheckTreeCtrl::ms_partialDisBmp;
wxBitmap wxCheckTreeCtrl::ms_noDisBmp;

wxCheckTreeCtrl::wxCheckTreeCtrl(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                                 const wxValidator& validator, const wxString& name)
    : wxTreeCtrl(parent, id, pos, size, style | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT, validator, name) {
    Bind(wxEVT_LEFT_DOWN, &wxCheckTreeCtrl::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click, not as another left-down.
    // Without this binding, fast clicking on a box would lose every second toggle.
    Bind(wxEVT_LEFT_DCLICK, &wxCheckTreeCtrl::OnLeftDown, this);

    MakeBitmaps();
    auto* images = new wxImageList(16, 16, true, 1);
    // The order is fixed by the index scheme: four normal pictures at 0 to 3, then their disabled
    // twins in the same order at 4 to 7. Swapping or inserting a bitmap would make items show the
    // wrong state.
    for (const wxBitmap* bitmap : {&ms_uncheckedBmp, &ms_checkedBmp, &ms_partialBmp, &ms_noBmp, &ms_uncheckedDisBmp,
                                   &ms_checkedDisBmp, &ms_partialDisBmp, &ms_noDisBmp})
        images->Add(*bitmap);
    // AssignImageList hands the list to the tree, which deletes it; with SetImageList it would
    // remain ours to delete.
    AssignImageList(images);
}

wxCheckTreeCtrl::~wxCheckTreeCtrl() = default;

wxTreeItemId wxCheckTreeCtrl::AddRoot(const wxString& text, bool checked, wxTreeItemData* data) {
    const int image = checked ? wxCHECKTREE_CHECKED : wxCHECKTREE_UNCHECKED;
    return wxTreeCtrl::AddRoot(text, image, image, data);
}

// The image given here is later decoded as state and disabled flag, so it should be one of the
// list's indices, 0 to 7.
wxTreeItemId wxCheckTreeCtrl::AddRoot(const wxString& text, int image, int selectedImage, wxTreeItemData* data) {
    return wxTreeCtrl::AddRoot(text, image, selectedImage, data);
}

wxTreeItemId wxCheckTreeCtrl::AppendItem(const wxTreeItemId& parent, const wxString& text, bool checked,
                                         wxTreeItemData* data) {
    const int image = checked ? wxCHECKTREE_CHECKED : wxCHECKTREE_UNCHECKED;
    return wxTreeCtrl::AppendItem(parent, text, image, image, data);
}

wxTreeItemId wxCheckTreeCtrl::AppendItem(const wxTreeItemId& parent, const wxString& text, int image, int selectedImage,
                                         wxTreeItemData* data) {
    return wxTreeCtrl::AppendItem(parent, text, image, selectedImage, data);
}

void wxCheckTreeCtrl::Check(const wxTreeItemId& item, bool checked) {
    SetState(item, checked ? wxCHECKTREE_CHECKED : wxCHECKTREE_UNCHECKED);
}

// The box must look the same whether or not the item is selected, so both icons get the state.
void wxCheckTreeCtrl::SetState(const wxTreeItemId& item, wxCheckTreeState state) {
    SetItemImage(item, state, wxTreeItemIcon_Normal);
    SetItemImage(item, state, wxTreeItemIcon_Selected);
}

bool wxCheckTreeCtrl::IsChecked(const wxTreeItemId& item) const { return GetState(item) == wxCHECKTREE_CHECKED; }

bool wxCheckTreeCtrl::IsPartial(const wxTreeItemId& item) const { return GetState(item) == wxCHECKTREE_PARTIAL; }

wxCheckTreeCtrl::wxCheckTreeState wxCheckTreeCtrl::GetState(const wxTreeItemId& item) const {
    // Masking off the disabled bit lets a greyed item still report its state: image 5 reads as 1,
    // just like image 1.
    return static_cast<wxCheckTreeState>(GetItemImage(item) & kStateBits);
}

bool wxCheckTreeCtrl::ItemIsEnabled(const wxTreeItemId& item) const { return (GetItemImage(item) & kDisabledBit) == 0; }

bool wxCheckTreeCtrl::Enable(bool enable) {
    // The base class returns false when the control already was in the requested state, and the
    // items are then left alone.
    if (!wxTreeCtrl::Enable(enable)) return false;
    const wxTreeItemId root = GetRootItem();
    if (root.IsOk()) EnableItem(root, enable); // an empty tree has no items to mark
    return true;
}

void wxCheckTreeCtrl::EnableItem(wxTreeItemId item, bool enable) {
    const int image = GetItemImage(item);
    // Only the disabled bit changes and the state survives: 2 becomes 6 on disabling, and 6 & 3 =
    // 2 on enabling.
    SetItemImage(item, enable ? image & kStateBits : image | kDisabledBit, wxTreeItemIcon_Normal);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        EnableItem(child, enable);
}

// Sets the item itself as well as everything below it. Its ancestors are not touched.
void wxCheckTreeCtrl::RecursiveCheck(const wxTreeItemId& item, bool checked) {
    std::list<wxTreeItemId> items;
    GetItemChildrenRecursive(item, items);
    for (const wxTreeItemId& each : items) Check(each, checked);
}

// Appends to the list in depth-first order, each parent before its children. A child that has
// children is added by its own recursive call, so no item appears twice.
void wxCheckTreeCtrl::GetItemChildrenRecursive(const wxTreeItemId& item, std::list<wxTreeItemId>& items) const {
    items.push_back(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
        if (ItemHasChildren(child))
            GetItemChildrenRecursive(child, items);
        else
            items.push_back(child);
    }
}

// Starts at the parent, so the item keeps its own state, and stops above the root, whose parent id
// is not valid. Siblings are not looked at: each ancestor becomes partial whatever its other
// children hold.
void wxCheckTreeCtrl::PropagatePartialToRoot(const wxTreeItemId& item) {
    for (wxTreeItemId parent = GetItemParent(item); parent.IsOk(); parent = GetItemParent(parent))
        SetItemImage(parent, wxCHECKTREE_PARTIAL, wxTreeItemIcon_Normal);
}

void wxCheckTreeCtrl::OnLeftDown(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (!item.IsOk() || !ItemIsEnabled(item)) return; // swallowed
    if ((flags & wxTREE_HITTEST_ONITEMICON) == 0) {
        event.Skip(); // label, button, indent: the tree's own handling
        return;
    }
    const wxCheckTreeState state = GetState(item);
    // A partial box counts as set, so the first click clears it and a second one checks it.
    const bool uncheck = state == wxCHECKTREE_CHECKED || state == wxCHECKTREE_PARTIAL;
    wxCheckTreeCtrlEvent notice(uncheck ? wxEVT_CKTR_ITEM_UNSELECTED : wxEVT_CKTR_ITEM_SELECTED, GetId());
    notice.SetItem(item);
    notice.SetEventObject(this);
    // Handlers run synchronously here, so a Veto() is already known when IsAllowed is asked below.
    GetEventHandler()->ProcessEvent(notice);
    // Only the clicked item changes; updating its children or parents is left to callers of
    // RecursiveCheck and PropagatePartialToRoot.
    if (notice.IsAllowed()) Check(item, !uncheck);
}
