// The check tree: clicks on an item's image toggle it after asking the
// listeners, who may veto; clicks elsewhere behave as in any tree; branch
// checking, partial ancestors and the disabled look.
#include <aquagui/widgets/checktreectrl.h>

#include "gui_helpers.h"
#include "widgets_support.h"

#include <gtest/gtest.h>

#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <vector>

namespace {

using State = wxCheckTreeCtrl::wxCheckTreeState;

// Reaches the subtree walk the owner's handlers build on.
class WalkableTree : public wxCheckTreeCtrl {
public:
    using wxCheckTreeCtrl::wxCheckTreeCtrl;
    // The list begins with the item itself, followed by its descendants, so a leaf gives a list of
    // one.
    std::list<wxTreeItemId> Subtree(const wxTreeItemId& item) const {
        std::list<wxTreeItemId> items;
        GetItemChildrenRecursive(item, items);
        return items;
    }
};

// Holds copies of the event's values, since the event object is gone once its handler has returned
// and the tests look at the notices later.
struct Notice {
    wxEventType type;
    wxTreeItemId item;
    wxObject* object;
    int id;
};

// Builds a small plant tree with every state in it, records the notices that reach the frame and
// offers two kinds of click. Send and Click hand made-up mouse events straight to the tree, so
// their notices are there on return; RealClick moves the real pointer and needs the event loop.
class CheckTreeTest : public widgettest::WidgetFrame {
protected:
    void SetUp() override {
        WidgetFrame::SetUp();
        tree = new WalkableTree(panel, wxID_HIGHEST + 7, wxDefaultPosition, wxSize(360, 300), 0);
        panel->GetSizer()->Add(tree, 1, wxEXPAND | wxALL, 4);
        // The normal images start as root 0, line1 1, filterA 1, filterB 0, line2 0, softener 3
        // and line3 2. Several expected vectors below rest on these numbers.
        root = tree->AddRoot(wxS("Plant"), false);
        line1 = tree->AppendItem(root, wxS("Line 1"), true);
        filterA = tree->AppendItem(line1, wxS("Filter A"), true);
        filterB = tree->AppendItem(line1, wxS("Filter B"), false);
        line2 = tree->AppendItem(root, wxS("Line 2"), false);
        // This overload takes one state for the normal image and one for the selected image, which
        // is how an item can start with the no mark or as partial.
        softener =
            tree->AppendItem(line2, wxS("Softener"), wxCheckTreeCtrl::wxCHECKTREE_NO, wxCheckTreeCtrl::wxCHECKTREE_NO);
        line3 = tree->AppendItem(root, wxS("Line 3"), wxCheckTreeCtrl::wxCHECKTREE_PARTIAL,
                                 wxCheckTreeCtrl::wxCHECKTREE_PARTIAL);
        // Items inside a collapsed branch have no visible row, so the click points of the filters
        // and the softener could not be found without this.
        tree->ExpandAll();
        panel->Layout();
        testsupport::PumpEvents(50);
        // Listeners sit on the frame: the notices travel up like commands.
        frame->Bind(wxEVT_CKTR_ITEM_SELECTED, &CheckTreeTest::OnNotice, this);
        frame->Bind(wxEVT_CKTR_ITEM_UNSELECTED, &CheckTreeTest::OnNotice, this);
    }

    void OnNotice(wxCheckTreeCtrlEvent& event) {
        // The notice is recorded before the veto, so a vetoed click still shows that the listeners
        // were asked.
        notices.push_back({event.GetEventType(), event.GetItem(), event.GetEventObject(), event.GetId()});
        if (veto) event.Veto();
    }

    // A point on the item's image and one on its label, in tree coordinates.
    wxPoint ImagePoint(const wxTreeItemId& item) const {
        wxRect row;
        tree->GetBoundingRect(item, row, false);
        // Walks right along the middle of the row until the hit test reports this item's icon.
        // This finds the image whatever the indent and button width are. The result lies 4 pixels
        // inside the image, clear of its edge; the screenshot test subtracts the same 4 to get the
        // left edge back.
        for (int x = 0; x < row.GetRight(); ++x) {
            int flags = 0;
            const wxPoint p(x, row.y + row.height / 2);
            if (tree->HitTest(p, flags) == item && (flags & wxTREE_HITTEST_ONITEMICON)) return p + wxPoint(4, 0);
        }
        // ADD_FAILURE marks the test as failed but does not leave the function, so a point still
        // has to be returned.
        ADD_FAILURE() << "no image found";
        return wxPoint();
    }
    wxPoint LabelPoint(const wxTreeItemId& item) const {
        wxRect label;
        // With true the rectangle covers only the label, so its centre cannot fall on the image.
        tree->GetBoundingRect(item, label, true);
        return wxPoint(label.x + label.width / 2, label.y + label.height / 2);
    }
    void Send(wxEventType type, const wxPoint& at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        // On a release the button is already up, so only that event reports it as not held.
        event.m_leftDown = type != wxEVT_LEFT_UP;
        event.SetEventObject(tree);
        // ProcessEvent returns after the handlers have run, so callers can check the tree straight
        // away.
        tree->GetEventHandler()->ProcessEvent(event);
    }
    void Click(const wxPoint& at) {
        Send(wxEVT_LEFT_DOWN, at);
        Send(wxEVT_LEFT_UP, at);
    }
    void RealClick(const wxPoint& at) {
        wxUIActionSimulator sim;
        // The simulator works in screen coordinates, while the points are relative to the tree.
        sim.MouseMove(tree->ClientToScreen(at));
        // The move must be processed before the press, or the click could land at the old pointer
        // position.
        testsupport::PumpEvents(30);
        sim.MouseClick();
        testsupport::PumpEvents(100);
    }
    int Image(const wxTreeItemId& item, wxTreeItemIcon which = wxTreeItemIcon_Normal) const {
        return tree->GetItemImage(item, which);
    }

    // The panel is the parent and deletes the tree with itself, so the fixture must not.
    WalkableTree* tree = nullptr;
    wxTreeItemId root, line1, filterA, filterB, line2, softener, line3;
    std::vector<Notice> notices;
    bool veto = false;
};

TEST_F(CheckTreeTest, AClickOnTheImageAsksThenToggles) {
    struct Case {
        const char* name;
        int image; // before the click
        bool veto;
        wxEventType expectedNotice; // wxEVT_NULL: none
        int expectedImage;
    };
    // The image index carries the state: 0 unchecked, 1 checked, 2 partial, 3 the no mark, with 4
    // added for the disabled look. Thus 4 | 1 is 5, a disabled checked item, and 4 | 3 is 7. A
    // click turns 0 and 3 into 1, and 1 and 2 into 0.
    const Case cases[] = {
        {"unchecked becomes checked", 0, false, wxEVT_CKTR_ITEM_SELECTED, 1},
        {"checked becomes unchecked", 1, false, wxEVT_CKTR_ITEM_UNSELECTED, 0},
        {"partial becomes unchecked", 2, false, wxEVT_CKTR_ITEM_UNSELECTED, 0},
        {"the no mark becomes checked", 3, false, wxEVT_CKTR_ITEM_SELECTED, 1},
        {"a veto keeps it unchecked", 0, true, wxEVT_CKTR_ITEM_SELECTED, 0},
        {"a veto keeps it checked", 1, true, wxEVT_CKTR_ITEM_UNSELECTED, 1},
        {"a disabled item is left alone", 4 | 1, false, wxEVT_NULL, 5},
        {"a disabled no mark is left alone", 4 | 3, false, wxEVT_NULL, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the starting image anew, so no case depends on what the click before it left
        // behind.
        tree->SetItemImage(filterB, c.image);
        notices.clear();
        veto = c.veto;
        Click(ImagePoint(filterB));
        EXPECT_EQ(Image(filterB), c.expectedImage);
        if (c.expectedNotice == wxEVT_NULL) {
            EXPECT_TRUE(notices.empty());
            continue;
        }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].type, c.expectedNotice);
        EXPECT_EQ(notices[0].item, filterB);
        EXPECT_EQ(notices[0].object, tree);
        EXPECT_EQ(notices[0].id, tree->GetId());
        // Both had image 1 from the set-up. A click changes the one item only; carrying the state
        // to parents or children is left to the owner.
        EXPECT_EQ(Image(filterA), 1) << "no other item changes";
        EXPECT_EQ(Image(line1), 1) << "nor the parent";
    }
}

TEST_F(CheckTreeTest, RealClicks) {
    RealClick(ImagePoint(filterB));
    EXPECT_TRUE(tree->IsChecked(filterB));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].type, wxEVT_CKTR_ITEM_SELECTED);

    // The label selects, as in any tree, and toggles nothing.
    RealClick(LabelPoint(line2));
    EXPECT_EQ(tree->GetSelection(), line2);
    EXPECT_EQ(Image(line2), 0);
    // Still the one notice from the first click, so the click on the label asked nobody.
    EXPECT_EQ(notices.size(), 1u);

    // A double-click on the image: the press checks, the double-click
    // clears again.
    notices.clear();
    wxUIActionSimulator sim;
    sim.MouseMove(tree->ClientToScreen(ImagePoint(line2)));
    testsupport::PumpEvents(30);
    sim.MouseDblClick();
    // Stops waiting at two notices or when the wait runs out. The pumping after it lets a third
    // one show up, which the count would catch.
    testsupport::RunLoopUntil([&] { return notices.size() >= 2; });
    testsupport::PumpEvents(30);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].type, wxEVT_CKTR_ITEM_SELECTED);
    EXPECT_EQ(notices[1].type, wxEVT_CKTR_ITEM_UNSELECTED);
    EXPECT_EQ(Image(line2), 0);
}

TEST_F(CheckTreeTest, ADoubleClickOnTheImageTogglesTwice) {
    const wxPoint at = ImagePoint(filterB);
    Send(wxEVT_LEFT_DOWN, at);
    Send(wxEVT_LEFT_UP, at);
    // The second press of a double-click arrives as its own event type and not as another press. A
    // tree that handled only wxEVT_LEFT_DOWN would toggle once and leave the item checked.
    Send(wxEVT_LEFT_DCLICK, at);
    Send(wxEVT_LEFT_UP, at);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].type, wxEVT_CKTR_ITEM_SELECTED);
    EXPECT_EQ(notices[1].type, wxEVT_CKTR_ITEM_UNSELECTED);
    EXPECT_FALSE(tree->IsChecked(filterB));
}

TEST_F(CheckTreeTest, ClicksBesideTheImage) {
    // Starts the selection away from line2, so the first case has to move it there.
    tree->SelectItem(line1);
    struct Case {
        const char* name;
        bool disable;
        wxTreeItemId item;
        bool onLabel; // else below every item
        wxTreeItemId expectedSelection;
    };
    // The order matters, as the selection carries over: the first case selects line2, and the
    // other two expect it to be still selected.
    const Case cases[] = {
        {"the label selects", false, line2, true, line2},
        {"a disabled item's label selects nothing", true, filterA, true, line2},
        {"no item: nothing happens", false, wxTreeItemId(), false, line2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        if (c.disable) tree->SetItemImage(c.item, Image(c.item) | 4);
        // Taken after the item is disabled, so that the change made by the test itself does not
        // count as an effect of the click.
        const std::vector<int> before = {Image(root), Image(line1), Image(filterA), Image(filterB), Image(line2)};
        if (c.onLabel)
            Click(LabelPoint(c.item));
        else
            Click(wxPoint(5, tree->GetClientSize().y - 5));
        EXPECT_EQ(tree->GetSelection(), c.expectedSelection);
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(before, (std::vector<int>{Image(root), Image(line1), Image(filterA), Image(filterB), Image(line2)}));
    }
}

TEST_F(CheckTreeTest, ABranchIsCheckedFromTheOwnersHandler) {
    // The owner checks the branch and marks the ancestors when an item is
    // checked by a click.
    frame->Bind(wxEVT_CKTR_ITEM_SELECTED, [this](wxCheckTreeCtrlEvent& event) {
        // Lets the event go on to OnNotice, which was bound in the set-up.
        event.Skip();
        // The listeners are asked before the tree toggles, so the branch work is put off until the
        // click is finished. The item is copied into the lambda because the event no longer exists
        // when it runs.
        tree->CallAfter([this, item = event.GetItem()] {
            tree->RecursiveCheck(item, true);
            tree->PropagatePartialToRoot(item);
        });
    });
    Click(ImagePoint(line2));
    // Runs the call queued by the handler; until then only line2 itself is checked.
    testsupport::PumpEvents(30);
    EXPECT_EQ(Image(line2), 1);
    EXPECT_EQ(Image(softener), 1) << "the no mark below is checked too";
    // Root goes from 0 to 2 because it lies above the clicked item. Line1 is neither above nor
    // below it and keeps its 1.
    EXPECT_EQ(Image(root), 2);
    EXPECT_EQ(Image(root, wxTreeItemIcon_Selected), 0) << "only the normal image of an ancestor";
    EXPECT_EQ(Image(line1), 1);
}

TEST_F(CheckTreeTest, RecursiveCheckAndPartialAncestors) {
    struct Case {
        const char* name;
        // Runs only after all images have been reset, so a case can put its own starting images on
        // top, as the disabled one does.
        std::function<void()> act;
        std::vector<int> expected; // root, line1, filterA, filterB, line2, softener, line3
    };
    // Each case starts from {0, 1, 1, 0, 0, 3, 2}. For the deep leaf, filterA keeps its 1 while
    // line1 goes from 1 to 2 and root from 0 to 2. For the root nothing changes. In the last case
    // root 5 and line1 4 both become 2 and not 6, so the disabled look is lost.
    const Case cases[] = {
        {"a leaf: only the leaf", [&] { tree->RecursiveCheck(filterB, true); }, {0, 1, 1, 1, 0, 3, 2}},
        {"a branch: it and all below", [&] { tree->RecursiveCheck(line1, false); }, {0, 0, 0, 0, 0, 3, 2}},
        {"the root: every item", [&] { tree->RecursiveCheck(root, true); }, {1, 1, 1, 1, 1, 1, 1}},
        {"ancestors of a deep leaf", [&] { tree->PropagatePartialToRoot(filterA); }, {2, 2, 1, 0, 0, 3, 2}},
        {"ancestors of the root: none", [&] { tree->PropagatePartialToRoot(root); }, {0, 1, 1, 0, 0, 3, 2}},
        {"ancestors of a disabled branch get enabled partial",
         [&] {
             tree->SetItemImage(root, 4 | 1);
             tree->SetItemImage(line1, 4 | 0);
             tree->PropagatePartialToRoot(filterB);
         },
         {2, 2, 1, 0, 0, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts all seven items back, as the case before may have changed any of them.
        for (const auto& [item, image] : std::vector<std::pair<wxTreeItemId, int>>{
                 {root, 0}, {line1, 1}, {filterA, 1}, {filterB, 0}, {line2, 0}, {softener, 3}, {line3, 2}})
            tree->SetItemImage(item, image);
        c.act();
        EXPECT_EQ((std::vector<int>{Image(root), Image(line1), Image(filterA), Image(filterB), Image(line2),
                                    Image(softener), Image(line3)}),
                  c.expected);
    }
}

TEST_F(CheckTreeTest, SubtreeInPreOrder) {
    const std::list<wxTreeItemId> all = tree->Subtree(root);
    // Pre-order: a parent comes before its children, and a branch is finished before its next
    // sibling starts. Both filters therefore come before line2.
    EXPECT_EQ(all, (std::list<wxTreeItemId>{root, line1, filterA, filterB, line2, softener, line3}));
    EXPECT_EQ(tree->Subtree(filterA), (std::list<wxTreeItemId>{filterA}));
}

TEST_F(CheckTreeTest, StatesAndImages) {
    struct Case {
        const char* name;
        std::function<void()> act;
        int normal, selected;
        bool checked, partial;
    };
    // Check and SetState write the normal and the selected image alike and clear the disabled
    // look: 6, a disabled partial, becomes 1. Reading ignores that look, so 5 still counts as
    // checked. The no mark, 3, is neither checked nor partial.
    const Case cases[] = {
        {"Check on", [&] { tree->Check(filterB, true); }, 1, 1, true, false},
        {"Check off", [&] { tree->Check(filterB, false); }, 0, 0, false, false},
        {"Check on a disabled item enables it",
         [&] {
             tree->SetItemImage(filterB, 6);
             tree->Check(filterB, true);
         },
         1, 1, true, false},
        {"SetState partial", [&] { tree->SetState(filterB, wxCheckTreeCtrl::wxCHECKTREE_PARTIAL); }, 2, 2, false, true},
        {"SetState no", [&] { tree->SetState(filterB, wxCheckTreeCtrl::wxCHECKTREE_NO); }, 3, 3, false, false},
        {"a disabled checked item is still checked", [&] { tree->SetItemImage(filterB, 5); }, 5, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree->SetItemImage(filterB, 0);
        // With -1 as the start, a selected image written by the call stands out. In the last case
        // it stays -1, since SetItemImage without a kind sets only the normal image.
        tree->SetItemImage(filterB, -1, wxTreeItemIcon_Selected);
        c.act();
        EXPECT_EQ(Image(filterB), c.normal);
        EXPECT_EQ(Image(filterB, wxTreeItemIcon_Selected), c.selected);
        EXPECT_EQ(tree->IsChecked(filterB), c.checked);
        EXPECT_EQ(tree->IsPartial(filterB), c.partial);
    }
    // Items made with images keep them as given.
    const wxTreeItemId given = tree->AppendItem(root, wxS("given"), 2, 6);
    EXPECT_EQ(Image(given), 2);
    EXPECT_EQ(Image(given, wxTreeItemIcon_Selected), 6);
    EXPECT_EQ(Image(root, wxTreeItemIcon_Selected), 0) << "a root added unchecked";
}

TEST_F(CheckTreeTest, EnableAndDisableTheWholeTree) {
    tree->SelectItem(line1);
    const std::vector<wxTreeItemId> items = {root, line1, filterA, filterB, line2, softener, line3};
    auto images = [&](wxTreeItemIcon which) {
        std::vector<int> result;
        for (const wxTreeItemId& item : items) result.push_back(Image(item, which));
        return result;
    };
    // Kept for the comparison after disabling, which must leave the selected images alone.
    const std::vector<int> selected = images(wxTreeItemIcon_Selected);

    EXPECT_TRUE(tree->Enable(false));
    // Disabling adds 4 to each normal image: 0 becomes 4, 1 becomes 5, 2 becomes 6 and 3 becomes
    // 7. Enabling takes it off again, so the states survive the round trip.
    EXPECT_EQ(images(wxTreeItemIcon_Normal), (std::vector<int>{4, 5, 5, 4, 4, 7, 6}));
    EXPECT_EQ(images(wxTreeItemIcon_Selected), selected) << "selected images keep the enabled look";
    EXPECT_FALSE(tree->Enable(false)) << "no change the second time";
    // A second call must not add another 4, which would give indexes beyond the eight images.
    EXPECT_EQ(images(wxTreeItemIcon_Normal), (std::vector<int>{4, 5, 5, 4, 4, 7, 6}));
    EXPECT_TRUE(tree->Enable(true));
    EXPECT_EQ(images(wxTreeItemIcon_Normal), (std::vector<int>{0, 1, 1, 0, 0, 3, 2}));
    EXPECT_FALSE(tree->Enable(true));
}

TEST_F(CheckTreeTest, AnEmptyTreeCanBeDisabled) {
    // There is no root here, so enabling and disabling must cope without an item to walk from and
    // still report the change.
    auto* empty = new wxCheckTreeCtrl(panel);
    EXPECT_TRUE(empty->Enable(false));
    EXPECT_TRUE(empty->Enable(true));
}

TEST_F(CheckTreeTest, StyleAndImageList) {
    // The set-up passes a style of 0, so the control must have added both flags itself.
    EXPECT_TRUE(tree->HasFlag(wxTR_HAS_BUTTONS));
    EXPECT_TRUE(tree->HasFlag(wxTR_LINES_AT_ROOT));
    wxImageList* images = tree->GetImageList();
    ASSERT_NE(images, nullptr);
    // Four states, each in an enabled and a disabled look, fill the indexes 0 to 7.
    EXPECT_EQ(images->GetImageCount(), 8);
    int w = 0;
    int h = 0;
    images->GetSize(0, w, h);
    EXPECT_EQ(wxSize(w, h), wxSize(16, 16));
    for (const wxBitmap* bitmap :
         {&wxCheckTreeCtrl::ms_uncheckedBmp, &wxCheckTreeCtrl::ms_checkedBmp, &wxCheckTreeCtrl::ms_partialBmp,
          &wxCheckTreeCtrl::ms_noBmp, &wxCheckTreeCtrl::ms_uncheckedDisBmp, &wxCheckTreeCtrl::ms_checkedDisBmp,
          &wxCheckTreeCtrl::ms_partialDisBmp, &wxCheckTreeCtrl::ms_noDisBmp}) {
        EXPECT_TRUE(bitmap->IsOk());
        EXPECT_EQ(bitmap->GetSize(), wxSize(16, 16));
        EXPECT_TRUE(bitmap->GetMask() != nullptr || bitmap->HasAlpha()) << "transparent background";
    }
}

// Needs no window, so it runs without the fixture.
TEST(CheckTreeEvent, AQueuedCopyKeepsTheItem) {
    wxCheckTreeCtrlEvent event(wxEVT_CKTR_ITEM_SELECTED, 3);
    EXPECT_FALSE(event.GetItem().IsOk());
    // A made-up address that is only compared and never followed.
    event.SetItem(wxTreeItemId(reinterpret_cast<void*>(0x1234)));
    // wxWidgets clones an event to queue it, and the caller owns the clone. A class that does not
    // override Clone itself would lose its type or its item here.
    std::unique_ptr<wxEvent> clone(event.Clone());
    auto* copy = dynamic_cast<wxCheckTreeCtrlEvent*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetItem(), event.GetItem());
    EXPECT_EQ(copy->GetId(), 3);
    EXPECT_EQ(copy->GetEventType(), wxEVT_CKTR_ITEM_SELECTED);
    EXPECT_NE(wxEVT_CKTR_ITEM_SELECTED, wxEVT_CKTR_ITEM_UNSELECTED);
}

TEST_F(CheckTreeTest, Screenshot) {
    // Line2 and the softener are disabled for the first picture, while line3 keeps its enabled
    // partial box.
    tree->SetItemImage(line2, 4 | 0);
    tree->SetItemImage(softener, 4 | 3);
    const wxImage shot = widgettest::Screenshot(tree, "check_tree");
    ASSERT_TRUE(shot.IsOk());
    // The partial box's blue square and the red "no" sign are where their
    // items' images are.
    auto imageRect = [&](const wxTreeItemId& item) {
        // Undoes the 4 pixels ImagePoint adds, which gives the image's left edge; 16 is the width
        // of the images.
        const wxPoint p = ImagePoint(item) - wxPoint(4, 0);
        wxRect row;
        tree->GetBoundingRect(item, row, false);
        return wxRect(p.x, row.y, 16, row.height);
    };
    EXPECT_GT(widgettest::ColourShare(shot, imageRect(line3), wxColour(0x20, 0x60, 0xC0), 8), 0.08);
    // Goes from 7 back to 3, so the second picture shows the same mark in its enabled look. Only
    // the image changes, not the layout, so one rectangle fits both pictures: the red must fill
    // over 8 percent of it in the second and under 1 percent in the first.
    tree->SetItemImage(softener, 3);
    const wxImage again = widgettest::Screenshot(tree, "check_tree_no_mark");
    EXPECT_GT(widgettest::ColourShare(again, imageRect(softener), wxColour(0xD0, 0x18, 0x18), 8), 0.08);
    EXPECT_LT(widgettest::ColourShare(shot, imageRect(softener), wxColour(0xD0, 0x18, 0x18), 8), 0.01)
        << "the disabled look is greyed";
}

} // namespace
