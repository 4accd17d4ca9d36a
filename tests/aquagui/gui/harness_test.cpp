// Proves the GUI test harness: a real frame under the display receives
// events, typed keys and answers modal dialogs through the helpers.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "gui_helpers.h"
#include "gui_support.h"

#include <utility>

namespace {

struct FrameFixture : ::testing::Test {
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "harness", wxDefaultPosition, wxSize(300, 120));
        text = new wxTextCtrl(frame, wxID_ANY);
        ASSERT_TRUE(testsupport::ShowAndWait(frame));
    }
    void TearDown() override { guitest::DestroyAndWait(frame); }
    wxFrame* frame = nullptr;
    wxTextCtrl* text = nullptr;
};

TEST_F(FrameFixture, TypedTextArrivesInFocusedControl) {
    int textEvents = 0;
    text->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++textEvents; });
    text->SetFocus();
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return text->HasFocus(); }));

    wxUIActionSimulator sim;
    sim.Text("abc");
    EXPECT_TRUE(testsupport::RunLoopUntil([&] { return text->GetValue() == "abc"; }))
        << "control holds '" << text->GetValue() << "'";
    EXPECT_GE(textEvents, 3);
}

TEST_F(FrameFixture, QueuedEventArrivesOnlyInsideTheLoop) {
    bool arrived = false;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { arrived = true; });
    frame->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON));
    EXPECT_FALSE(arrived);
    EXPECT_TRUE(testsupport::RunLoopUntil([&] { return arrived; }));
}

// Where the pointer rests decides which window has the focus: a test must
// not find it where an earlier test left it (or where the display put it,
// in the middle of the screen, where windows open).
TEST(PointerTest, EveryTestStartsWithThePointerInTheScreensFarCorner) {
    const wxSize screen = wxGetDisplaySize();
    const wxPoint at = wxGetMousePosition();
    EXPECT_EQ(std::make_pair(at.x, at.y), std::make_pair(screen.x - 1, screen.y - 1));
    wxUIActionSimulator().MouseMove(screen.x / 2, screen.y / 2);
    testsupport::PumpEvents(30);
}

TEST(ModalAnswererTest, AnswersMessageBoxAndRecordsIt) {
    testsupport::ModalAnswerer answer(wxID_NO);
    wxMessageDialog box(nullptr, "Overwrite the project?", "Save", wxYES_NO);
    EXPECT_EQ(box.ShowModal(), wxID_NO);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(answer.LastTitle(), "Save");
    EXPECT_EQ(answer.LastMessage(), "Overwrite the project?");
}

} // namespace
