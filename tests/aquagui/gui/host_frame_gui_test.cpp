// The example host's frame on a laptop's screen and on a large one, with the
// panels that are larger than a laptop's screen, each as the host registers
// it (panel_registry.h: its build and its frame size) on its sample project,
// in both unit systems. Each screen is a display of its own, in a process of
// its own (own_process.h).
//  - 1280 x 800: the frame fits the screen's work area, its status bar is on
//    the screen, and every control of the panel can be scrolled into the
//    frame's visible client area;
//  - 1600 x 1200: the frame has the size the host asks for and the panel
//    fills it without scrolling, as before the frame could scroll.
#include "gui_helpers.h"
#include "gui_support.h"
#include "host_frame.h"
#include "own_process.h"
#include "panel_registry.h"
#include "project_panel_fixture.h"

#include <aquaproject/project.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/control.h>
#include <wx/display.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

// Sizes in the failure messages as the toolkit writes them.
static void PrintTo(const wxSize& size, std::ostream* out) { *out << size.x << "x" << size.y; }

namespace {

const char* const kLargestPanels[] = {"water-analysis", "chart-viewer", "feed-composition"};

// Start-up, the sample catalogue and six panels shown and scrolled through:
// some 10 s of processor time on an idle machine.
constexpr unsigned kCpuSeconds = 120;
constexpr unsigned kWallSeconds = 900;

// What a user has to reach: every shown window without shown children of its
// own (fields, choices, buttons, check boxes, labels, a chart), a grid as one
// (it scrolls its own cells). The lines and boxes that only frame groups are
// left out; what they frame counts.
void CollectControls(wxWindow* window, std::vector<wxWindow*>& controls) {
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShownOnScreen() || dynamic_cast<wxStaticLine*>(child) != nullptr) continue;
        if (dynamic_cast<wxStaticBox*>(child) != nullptr) {
            CollectControls(child, controls);
            continue;
        }
        const bool leaf = std::none_of(child->GetChildren().begin(), child->GetChildren().end(),
                                       [](wxWindow* w) { return !w->IsTopLevel() && w->IsShownOnScreen(); });
        if (leaf || dynamic_cast<wxGrid*>(child) != nullptr)
            controls.push_back(child);
        else
            CollectControls(child, controls);
    }
}

// Units to scroll (negative: back) so that [start, start + length) lies in
// [0, room) where it can: a window longer than the room shows its start.
int UnitsToShow(int start, int length, int room, int step) {
    if (step <= 0) return 0;
    if (start < 0) return -((-start + step - 1) / step);
    if (start + length <= room) return 0;
    return std::min((start + length - room + step - 1) / step, start / step);
}

// What a user does to see the control: every scrolled window around it,
// innermost first, scrolled until the control lies in its client area.
void ScrollIntoView(wxWindow* control, wxWindow* frame) {
    for (wxWindow* window = control->GetParent(); window != nullptr && window != frame; window = window->GetParent()) {
        auto* scrolled = dynamic_cast<wxScrollHelper*>(window);
        if (scrolled == nullptr) continue;
        const wxPoint at = window->ScreenToClient(control->GetScreenPosition());
        const wxSize room = window->GetClientSize();
        int stepX = 0, stepY = 0, x = 0, y = 0;
        scrolled->GetScrollPixelsPerUnit(&stepX, &stepY);
        scrolled->GetViewStart(&x, &y);
        const int dx = UnitsToShow(at.x, control->GetSize().x, room.x, stepX);
        const int dy = UnitsToShow(at.y, control->GetSize().y, room.y, stepY);
        if (dx == 0 && dy == 0) continue;
        scrolled->Scroll(x + dx, y + dy);
        guitest::Settle();
    }
}

// The part of the screen where the control can show: the screen, the
// frame's client area and every window around the control (a scrolled one
// by its client area).
wxRect VisibleRoom(wxWindow* control, wxWindow* frame) {
    wxRect room = wxDisplay(frame).GetGeometry();
    for (wxWindow* window = control->GetParent(); window != nullptr; window = window->GetParent()) {
        const bool byClientArea = window == frame || dynamic_cast<wxScrollHelper*>(window) != nullptr;
        room.Intersect(byClientArea ? wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize())
                                    : window->GetScreenRect());
        if (window == frame) break;
    }
    return room;
}

std::string Describe(wxWindow* window) {
    const wxRect r = window->GetScreenRect();
    return wxString(window->GetClassInfo()->GetClassName()).utf8_string() + " \"" + window->GetLabel().utf8_string() +
           "\" at " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

std::string Describe(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

class HostFrameTest : public guitest::ProjectPanelFixture {
protected:
    // Shows the panel as the host does: its project, then the unit system,
    // then the frame of the registered size with the panel built in it.
    aquahost::HostFrame* ShowAsTheHost(const aquahost::PanelEntry& entry, const char* units) {
        Project& project = CreateProject(entry.moduleType);
        project.ChangeUnitSystemDisplay(wxString::FromUTF8(units));
        auto* frame = new aquahost::HostFrame("aquahost - " + wxString::FromUTF8(entry.title), entry.frameSize);
        frame->SetPanel(entry.build(frame->GetPanelParent(), project), &project);
        EXPECT_TRUE(testsupport::ShowAndWait(frame));
        guitest::Settle();
        return frame;
    }
};

// The frame and its status bar are on the screen, and so is every control
// of the panel, scrolled into view where the panel is larger than the frame.
void CheckEveryControlIsReached(aquahost::HostFrame* frame) {
    const wxRect workArea = wxDisplay(frame).GetClientArea();
    EXPECT_TRUE(workArea.Contains(frame->GetScreenRect()))
        << "frame at " << Describe(frame->GetScreenRect()) << ", work area " << Describe(workArea);
    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->IsShownOnScreen());
    EXPECT_TRUE(workArea.Contains(status->GetScreenRect())) << "status bar at " << Describe(status->GetScreenRect());
    std::vector<wxWindow*> controls;
    CollectControls(frame->GetPanel(), controls);
    EXPECT_GT(controls.size(), 10u);
    std::vector<std::string> unreached;
    for (wxWindow* control : controls) {
        ScrollIntoView(control, frame);
        const wxRect room = VisibleRoom(control, frame);
        if (!room.Contains(control->GetScreenRect()))
            unreached.push_back(Describe(control) + " (visible: " + Describe(room) + ")");
    }
    std::string list;
    for (const std::string& text : unreached) list += "\n  " + text;
    EXPECT_TRUE(unreached.empty()) << unreached.size() << " of " << controls.size()
                                   << " controls not wholly in view after scrolling:" << list;
}

// On a screen large enough for the frame: the frame as large as asked for,
// the panel filling its area, nothing to scroll.
void CheckNothingScrolls(aquahost::HostFrame* frame, const wxSize& asked) {
    EXPECT_EQ(frame->GetSize(), asked);
    wxWindow* area = frame->GetPanelParent();
    EXPECT_EQ(area->GetClientSize(), frame->GetClientSize());
    EXPECT_EQ(frame->GetPanel()->GetSize(), area->GetClientSize());
    EXPECT_EQ(area->GetVirtualSize(), area->GetClientSize()) << "the area scrolls";
}

// A panel changes its size after it is shown (a pane opened, the labels of
// another unit system) and lays out its parent, as the panels do: the frame
// scrolls over the new size and, shrunk again, no longer scrolls.
TEST_F(HostFrameTest, APanelThatGrowsIsScrolledOverItsNewSize) {
    auto* panel = new wxPanel(PanelParent());
    panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    panel->GetSizer()->Add(new wxButton(panel, wxID_ANY, wxS("Last")), 0, wxALIGN_RIGHT);
    panel->SetMinSize(wxSize(200, 150));
    ShowPanel(panel, CreateIexProject());
    wxWindow* area = PanelParent();
    const wxSize room = area->GetClientSize();
    ASSERT_GT(room.x, 200);
    ASSERT_GT(room.y, 150);
    EXPECT_EQ(panel->GetSize(), room);

    const wxSize grown(room.x + 300, room.y + 400);
    panel->SetMinSize(grown);
    area->Layout();
    guitest::Settle();
    EXPECT_EQ(area->GetClientSize(), room);
    EXPECT_EQ(area->GetVirtualSize(), grown);
    EXPECT_EQ(panel->GetSize(), grown);

    panel->SetMinSize(wxSize(200, 150));
    area->Layout();
    guitest::Settle();
    EXPECT_EQ(area->GetVirtualSize(), room);
    EXPECT_EQ(panel->GetSize(), room);
}

TEST(HostFrameOnScreensTest, OnALaptopScreenEveryControlOfTheLargestPanelsIsReached) {
    const int status = guitest::RunTestInOwnProcess("HostFrameTest.DISABLED_ShowsTheLargestPanels", "1280x800",
                                                    kCpuSeconds, kWallSeconds, "1280x800x24");
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST(HostFrameOnScreensTest, OnALargeScreenTheLargestPanelsFillTheirFrameUnscrolled) {
    const int status = guitest::RunTestInOwnProcess("HostFrameTest.DISABLED_ShowsTheLargestPanels", "1600x1200",
                                                    kCpuSeconds, kWallSeconds, "1600x1200x24");
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST_F(HostFrameTest, DISABLED_ShowsTheLargestPanels) {
    // Run by the tests above, each on a display of the screen it names.
    const std::string screen = guitest::OwnProcessArgument();
    ASSERT_FALSE(screen.empty());
    const wxSize display = wxGetDisplaySize();
    ASSERT_EQ(std::to_string(display.x) + "x" + std::to_string(display.y), screen);
    const wxRect workArea = wxDisplay(0u).GetClientArea();
    for (const char* name : kLargestPanels) {
        const aquahost::PanelEntry* entry = aquahost::FindPanel(name);
        ASSERT_NE(entry, nullptr) << name;
        const bool fits = entry->frameSize.x <= workArea.width && entry->frameSize.y <= workArea.height;
        for (const char* units : {"iso", "us"}) {
            SCOPED_TRACE(std::string(name) + " " + units);
            aquahost::HostFrame* frame = ShowAsTheHost(*entry, units);
            if (fits) CheckNothingScrolls(frame, entry->frameSize);
            CheckEveryControlIsReached(frame);
            guitest::DestroyAndWait(frame);
        }
    }
}

} // namespace
