// Saving and restoring the arrangement of a split notebook: the text, round
// trips, references the notebook cannot take, texts that must not load, and
// the toolkit's own notebook code working on restored tab controls.
#include <aquagui/widgets/dv_auinotebook.h>

#include "gui_helpers.h"
#include "widgets_support.h"

#include <gtest/gtest.h>

#include <wx/aui/framemanager.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

// Reaches the toolkit's own lookup of a tab control's frame, to describe the
// arrangement without the class's own saving code.
class ViewedNotebook : public AuiNotebook {
public:
    using AuiNotebook::AuiNotebook;
    // The manager's pane holds the frame window rather than the tab control itself, so Describe
    // goes through this lookup to tell which pane a tab control belongs to.
    wxWindow* FrameOf(wxAuiTabCtrl* tabs) { return GetTabFrameFromTabCtrl(tabs); }
    wxAuiPaneInfoArray& Panes() { return m_mgr.GetAllPanes(); }
};

// Equality is member by member, and the vector compares in order, so the same pages in another tab
// order count as a different view.
struct TabControlView {
    wxString pane;
    std::vector<int> pages; // notebook indices in tab order
    int active = -1;        // notebook index of the active page
    bool operator==(const TabControlView&) const = default;
};

// The controls stand in the order of the manager's pane array, and that order counts in
// comparisons too. Each control has its own active page, while selection is the single one for the
// whole notebook.
struct View {
    std::vector<TabControlView> controls;
    int selection = -1;
    bool operator==(const View&) const = default;
};

// Lets failed expectations print readable text. Pages {2, 0} with 0 active in A, and {1, 3} with 3
// active in B, print as "A=2 0(active) | B=1 3(active) | selection 3".
std::ostream& operator<<(std::ostream& out, const View& view) {
    for (const TabControlView& c : view.controls) {
        out << c.pane.utf8_string() << "=";
        for (int p : c.pages) out << p << (p == c.active ? "(active) " : " ");
        out << "| ";
    }
    return out << "selection " << view.selection;
}

// Builds the view from live windows: it collects the tab controls among the notebook's children,
// then walks the panes and matches each to its tab control by frame. Positions in a tab control
// are turned into notebook indices through the page window, because the two orders differ once
// tabs are split or reordered.
View Describe(ViewedNotebook& notebook) {
    View view;
    std::vector<wxAuiTabCtrl*> tabControls;
    for (wxWindow* child : notebook.GetChildren())
        if (auto* tabs = dynamic_cast<wxAuiTabCtrl*>(child)) tabControls.push_back(tabs);
    const wxAuiPaneInfoArray& panes = notebook.Panes();
    for (size_t p = 0; p < panes.GetCount(); ++p) {
        // The manager also holds a placeholder pane without tabs. Counting it would add an empty
        // control to each view.
        if (panes.Item(p).name == wxS("dummy")) continue;
        TabControlView control;
        control.pane = panes.Item(p).name;
        for (wxAuiTabCtrl* tabs : tabControls) {
            if (notebook.FrameOf(tabs) != panes.Item(p).window) continue;
            for (size_t i = 0; i < tabs->GetPageCount(); ++i)
                control.pages.push_back(notebook.GetPageIndex(tabs->GetWindowFromIdx(i)));
            // The active position is negative when no page is active. The field then stays at -1
            // instead of looking up a window that does not exist.
            if (tabs->GetActivePage() >= 0)
                control.active = notebook.GetPageIndex(tabs->GetWindowFromIdx(tabs->GetActivePage()));
        }
        view.controls.push_back(control);
    }
    view.selection = notebook.GetSelection();
    return view;
}

// Every page sits in exactly one tab control, and each tab control shows its
// active page and hides the others.
::testing::AssertionResult EveryPageReachable(ViewedNotebook& notebook) {
    std::vector<int> seen;
    for (size_t i = 0; i < notebook.GetPageCount(); ++i) {
        wxAuiTabCtrl* tabs = nullptr;
        int at = -1;
        // FindTab yields both the tab control and the position in it. That position is compared
        // with the control's active page, so visibility is checked against the control that owns
        // the page.
        if (!notebook.FindTab(notebook.GetPage(i), &tabs, &at))
            return ::testing::AssertionFailure() << "page " << i << " is in no tab control";
        const bool active = tabs->GetActivePage() == at;
        if (notebook.GetPage(i)->IsShown() != active)
            return ::testing::AssertionFailure() << "page " << i << (active ? " is active but hidden" : " is shown");
    }
    return ::testing::AssertionSuccess();
}

// Cuts off the manager's layout text after the '@', so tests can compare page placement alone. A
// text without '@' comes back whole.
wxString TabPart(const wxString& perspective) { return perspective.BeforeFirst('@'); }

class NotebookTest : public widgettest::WidgetFrame {
protected:
    // Call this before anything else in a test, as the notebook does not exist until then. Zero
    // pages is allowed and gives an empty notebook.
    void Build(int pages, long style = wxAUI_NB_DEFAULT_STYLE) {
        notebook = new ViewedNotebook(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
        panel->GetSizer()->Add(notebook, 1, wxEXPAND);
        const wxColour colours[] = {wxColour(230, 240, 255), wxColour(255, 240, 220), wxColour(225, 250, 225),
                                    wxColour(250, 225, 240), wxColour(240, 240, 200)};
        for (int i = 0; i < pages; ++i) {
            auto* page = new wxPanel(notebook, wxID_ANY);
            page->SetBackgroundColour(colours[i % 5]);
            new wxStaticText(page, wxID_ANY, wxString::Format(wxS("Page %d"), i), wxPoint(10, 10));
            notebook->AddPage(page, wxString::Format(wxS("Page %d"), i));
        }
        frame->SetSize(wxSize(640, 420));
        panel->Layout();
        // Sizes and positions are read by the tests, so pending layout events have to run first.
        testsupport::PumpEvents(50);
    }
    // Events are pumped whether or not the load succeeded, so what a test reads next is the
    // settled state in both cases.
    bool Load(const wxString& text) {
        const bool ok = notebook->LoadPerspective(text);
        testsupport::PumpEvents(30);
        return ok;
    }

    // Owned by its parent panel, as wxWidgets windows are; the fixture does not delete it.
    ViewedNotebook* notebook = nullptr;
};

TEST_F(NotebookTest, OneTabControlMarksOnlyTheSelection) {
    Build(3);
    notebook->SetSelection(1);
    const wxString text = notebook->SavePerspective();
    // The pane name is read from the live notebook because the toolkit picks it, so the test
    // cannot spell it out.
    const wxString pane = Describe(*notebook).controls.at(0).pane;
    // With one tab control the active page is also the selection, so page 1 gets '*' and no '+'
    // appears.
    EXPECT_EQ(TabPart(text), pane + wxS("=0,*1,2"));
    EXPECT_TRUE(text.AfterFirst('@').StartsWith(wxS("layout2|"))) << text;
    EXPECT_TRUE(text.AfterFirst('@').Contains(wxS("name=") + pane + wxS(";")));
}

TEST_F(NotebookTest, TheTextOfTwoTabControls) {
    Build(4);
    // '|' separates tab controls, and each lists its pages in tab order after '='. '+' marks the
    // active page of a control, '*' the active page that is also the notebook's selection. Nothing
    // needs to follow the '@'.
    ASSERT_TRUE(Load(wxS("A=2,+0|B=1,*3@")));
    const View expected{{{wxS("A"), {2, 0}, 0}, {wxS("B"), {1, 3}, 3}}, 3};
    EXPECT_EQ(Describe(*notebook), expected);
    EXPECT_TRUE(EveryPageReachable(*notebook));
    EXPECT_EQ(TabPart(notebook->SavePerspective()), wxS("A=2,+0|B=1,*3"));
}

TEST_F(NotebookTest, RoundTripOfAUserArrangement) {
    Build(5);
    notebook->Split(1, wxRIGHT);
    notebook->Split(3, wxBOTTOM);
    notebook->SetSelection(4);
    testsupport::PumpEvents(50);
    const View arranged = Describe(*notebook);
    // Page 1 and page 3 each get a control of their own, and 0, 2 and 4 stay together. Without
    // this check a failed split would leave a round trip that proves little.
    ASSERT_EQ(arranged.controls.size(), 3u) << arranged;
    std::vector<wxRect> places;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) places.push_back(notebook->GetPage(i)->GetScreenRect());
    const wxString saved = notebook->SavePerspective();

    // Back to one tab control, then the saved arrangement again.
    ASSERT_TRUE(Load(wxS("one=0,1,2,3,4@")));
    ASSERT_EQ(Describe(*notebook).controls.size(), 1u);
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(Describe(*notebook), arranged);
    EXPECT_TRUE(EveryPageReachable(*notebook));
    // Only the tab part has to match exactly; the geometry is checked below by page rectangles,
    // with a tolerance of two pixels.
    EXPECT_EQ(TabPart(notebook->SavePerspective()), TabPart(saved));
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
        // Only the active page of a control is laid out on screen, so the rectangle of a hidden
        // page says nothing about the restored arrangement.
        if (!notebook->GetPage(i)->IsShown()) continue;
        SCOPED_TRACE(i);
        const wxRect now = notebook->GetPage(i)->GetScreenRect();
        EXPECT_NEAR(now.x, places[i].x, 2);
        EXPECT_NEAR(now.y, places[i].y, 2);
        EXPECT_NEAR(now.width, places[i].width, 2);
        EXPECT_NEAR(now.height, places[i].height, 2);
    }

    // Loading the same text twice gives the same again.
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(Describe(*notebook), arranged);
}

TEST_F(NotebookTest, ReferencesTheNotebookCannotTake) {
    Build(5);
    struct Case {
        const char* name;
        const char* text;
        View expected;
    };
    // A control with no usable mark activates its first page: in "A=0,1,-1" that is 0. In
    // "A=0||B=1,2@" reading stops after A, so B is never made and pages 1 to 4 join A. Selecting
    // page 0 as the fallback also activates it in its control, which is why "+2" is lost in the
    // last case while "+4" in B survives.
    const Case cases[] = {
        {"an index beyond the pages is skipped", "A=0,1,+7,2,3,*4@", {{{wxS("A"), {0, 1, 2, 3, 4}, 4}}, 4}},
        {"a negative index is skipped", "A=0,1,-1|B=2,*3,4@", {{{wxS("A"), {0, 1}, 0}, {wxS("B"), {2, 3, 4}, 3}}, 3}},
        {"a page named twice stays where it came first",
         "A=0,*1|B=1,2,3,4@",
         {{{wxS("A"), {0, 1}, 1}, {wxS("B"), {2, 3, 4}, 2}}, 1}},
        {"pages not named join the first tab control",
         "A=+1,0|B=*3@",
         {{{wxS("A"), {1, 0, 2, 4}, 1}, {wxS("B"), {3}, 3}}, 3}},
        {"text that is no number reads as 0", "A=x,1,2,3,4@", {{{wxS("A"), {0, 1, 2, 3, 4}, 0}}, 0}},
        {"a tab control left without pages goes", "A=|B=0,*2,1,3,4@", {{{wxS("B"), {0, 2, 1, 3, 4}, 2}}, 2}},
        {"no '@': all of it is the tab part",
         "A=0,+1|B=2,*3,4",
         {{{wxS("A"), {0, 1}, 1}, {wxS("B"), {2, 3, 4}, 3}}, 3}},
        {"an empty entry ends the tab part", "A=0||B=1,2@", {{{wxS("A"), {0, 1, 2, 3, 4}, 0}}, 0}},
        {"a selection on a skipped reference selects page 0", "A=*9,3,2,1,0,4@", {{{wxS("A"), {3, 2, 1, 0, 4}, 0}}, 0}},
        {"without a selection mark page 0 is selected",
         "A=0,1,+2|B=3,+4@",
         {{{wxS("A"), {0, 1, 2}, 0}, {wxS("B"), {3, 4}, 4}}, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts all pages back in index order in one control, so no case depends on what the one
        // before it left behind.
        ASSERT_TRUE(Load(wxS("reset=0,1,2,3,4@")));
        EXPECT_TRUE(Load(wxString::FromUTF8(c.text)));
        EXPECT_EQ(Describe(*notebook), c.expected);
        EXPECT_TRUE(EveryPageReachable(*notebook));
    }
}

TEST_F(NotebookTest, ATextThatFailsLeavesEveryPageWhereItWas) {
    Build(4);
    notebook->Split(2, wxRIGHT);
    notebook->SetSelection(3);
    testsupport::PumpEvents(50);
    const View before = Describe(*notebook);
    const wxString saved = notebook->SavePerspective();
    struct Case {
        const char* name;
        const char* text;
    };
    // These are refused as a whole, unlike single bad references, which are skipped. The first two
    // fail here because there are pages to place; EmptyNotebook shows an empty text loading when
    // there are none.
    const Case cases[] = {
        {"an empty text", ""},
        {"no tab control", "@layout2|"},
        {"two tab controls of one name", "A=0,1|A=2,3@"},
        {"the placeholder's name", "dummy=0,1,2,3@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Load(wxString::FromUTF8(c.text)));
        EXPECT_EQ(Describe(*notebook), before);
        EXPECT_TRUE(EveryPageReachable(*notebook));
        // Here the whole text is compared, layout part included, so a refused load may not disturb
        // the panes either.
        EXPECT_EQ(notebook->SavePerspective(), saved);
    }
}

TEST_F(NotebookTest, APageInNoTabControlStopsTheLoadBeforeAnythingMoves) {
    Build(4);
    notebook->Split(3, wxRIGHT);
    testsupport::PumpEvents(50);
    wxAuiTabCtrl* owner = nullptr;
    int at = -1;
    ASSERT_TRUE(notebook->FindTab(notebook->GetPage(1), &owner, &at));
    // A copy of the page's entry, taken before RemovePage drops it from the tab control, so that
    // it can be put back at the same position later.
    wxAuiNotebookPage page = owner->GetPage(at);
    ASSERT_TRUE(owner->RemovePage(page.window));
    const View before = Describe(*notebook);

    // The text itself is valid and names all four pages. The load fails only because page 1, still
    // counted by the notebook, is in no tab control.
    EXPECT_FALSE(Load(wxS("A=0,1,2,3@")));
    EXPECT_EQ(Describe(*notebook), before);

    owner->InsertPage(page.window, page, at); // whole again for the notebook's own teardown
}

TEST_F(NotebookTest, EmptyNotebook) {
    Build(0);
    const wxString saved = notebook->SavePerspective();
    // Without tab controls the tab part is empty, so the text starts directly with the '@'.
    EXPECT_TRUE(saved.StartsWith(wxS("@layout2|"))) << saved;
    EXPECT_TRUE(Load(saved));
    EXPECT_TRUE(Load(wxS("")));

    // A restored tab control takes the pages added later.
    ASSERT_TRUE(Load(wxS("A=@")));
    auto* page = new wxPanel(notebook);
    notebook->AddPage(page, wxS("late"));
    testsupport::PumpEvents(30);
    // The late page went into the restored control A, not into a new one with a name of the
    // toolkit's choosing.
    EXPECT_EQ(Describe(*notebook), (View{{{wxS("A"), {0}, 0}}, 0}));
    EXPECT_TRUE(notebook->DeletePage(0));
    testsupport::PumpEvents(30);
    EXPECT_EQ(Describe(*notebook).controls.size(), 0u);
}

// The toolkit's notebook code reads and writes restored tab controls as its
// own: sizing, hit tests, splitting, new tab heights and removal.
TEST_F(NotebookTest, ToolkitCodeWorksOnRestoredTabControls) {
    Build(4);
    ASSERT_TRUE(Load(wxS("A=0,+1|B=*2,3@")));
    wxAuiTabCtrl* a = nullptr;
    wxAuiTabCtrl* b = nullptr;
    int at = -1;
    ASSERT_TRUE(notebook->FindTab(notebook->GetPage(0), &a, &at));
    ASSERT_TRUE(notebook->FindTab(notebook->GetPage(2), &b, &at));
    const wxRect stripB = b->GetRect();
    // The point lies 5 pixels in from the left edge of B's strip and halfway down it, in the
    // notebook's coordinates, like the rectangle itself.
    EXPECT_EQ(notebook->GetTabCtrlFromPoint(stripB.GetPosition() + wxPoint(5, stripB.height / 2)), b);

    // Pages sit right under their strip.
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        // Pages 1 and 2 are the active pages of A and B, so both are visible and have been laid
        // out.
        wxAuiTabCtrl* tabs = page == 1 ? a : b;
        // GetBottom is the last row inside the rectangle, so the page starts one further: a strip
        // at y 0 with height 30 ends at row 29 and the page begins at 30.
        EXPECT_EQ(notebook->GetPage(page)->GetPosition().y, tabs->GetRect().GetBottom() + 1);
        EXPECT_EQ(notebook->GetPage(page)->GetPosition().x, tabs->GetRect().x);
    }

    notebook->SetTabCtrlHeight(40);
    testsupport::PumpEvents(30);
    EXPECT_EQ(a->GetSize().y, 40);
    EXPECT_EQ(notebook->GetPage(2)->GetPosition().y, b->GetRect().y + 40);

    notebook->Split(3, wxBOTTOM);
    testsupport::PumpEvents(30);
    // Page 3 leaves B for a control of its own, while page 2 keeps B alive: two controls become
    // three.
    EXPECT_EQ(Describe(*notebook).controls.size(), 3u);
    EXPECT_TRUE(EveryPageReachable(*notebook));

    while (notebook->GetPageCount() > 0) ASSERT_TRUE(notebook->DeletePage(0));
    testsupport::PumpEvents(30);
    EXPECT_EQ(Describe(*notebook).controls.size(), 0u);
}

TEST_F(NotebookTest, TabsAtTheBottom) {
    Build(3, wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_BOTTOM);
    ASSERT_TRUE(Load(wxS("A=*0,1|B=2@")));
    wxAuiTabCtrl* tabs = nullptr;
    int at = -1;
    ASSERT_TRUE(notebook->FindTab(notebook->GetPage(0), &tabs, &at));
    // The mirror image of the default style: here the strip starts on the row just after the
    // page's last one.
    EXPECT_EQ(tabs->GetRect().y, notebook->GetPage(0)->GetRect().GetBottom() + 1);
}

TEST_F(NotebookTest, ScreenshotOfARestoredSplit) {
    Build(5);
    notebook->Split(1, wxRIGHT);
    notebook->Split(4, wxBOTTOM);
    notebook->SetSelection(1);
    testsupport::PumpEvents(50);
    const wxString text = notebook->SavePerspective();
    // Collapsing to one control first means the next load has to rebuild the split, rather than
    // find it already there.
    ASSERT_TRUE(Load(wxS("one=0,1,2,3,4@")));
    ASSERT_TRUE(Load(text));
    EXPECT_TRUE(EveryPageReachable(*notebook));
    // Checks only that a picture was produced; its content is not compared here.
    EXPECT_TRUE(widgettest::Screenshot(frame, "notebook_restored_split").IsOk());
}

} // namespace
