// Feed meta information on feed 1 of the ion-exchange sample project, and
// the placeholder panel: what showing them does to the project, the
// comment edited through its dialog.
#include <aquagui/compounds/feed_meta_information.h>
#include <aquagui/compounds/panel_not_exist.h>
#include <aquagui/controls/dv_checkbox.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/widgets/dv_dialogs.h>

#include "gui_helpers.h"
#include "gui_support.h"
#include "project_panel_fixture.h"

#include <aquaproject/detail_data.h>
#include <aquaproject/project.h>

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <memory>

namespace {

constexpr long kFeed = 1;
// The two pictures differ in size, so the button shows which one it has.
constexpr int kNoCommentSize = 16;
constexpr int kCommentSize = 24;

// The side length is the only thing that tells two of these pictures apart, so PictureSize can
// read from the width which one the button holds.
wxBitmap Picture(int size) {
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), 200, 120, 40);
    return wxBitmap(image);
}

// Depth-first search below `parent`, which is not tested itself. A child is tested before its own
// descendants, but everything below it comes before its next sibling, so with several matches the
// first branch wins. Null when nothing matches.
template <class T>
T* FindChild(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
        if (T* deeper = FindChild<T>(child)) return deeper;
    }
    return nullptr;
}

// Plays the user on the comment dialog: types a text and saves, or cancels.
class ExpectComment : public wxExpectModalBase<CommentEntryDialog, ExpectComment> {
public:
    // `button` is both the id of the button to press and the choice of the answer in OnInvoked:
    // wxID_SAVE or wxID_CANCEL.
    ExpectComment(const wxString& typed, int button) : m_typed(typed), m_button(button) {}

protected:
    int OnInvoked(CommentEntryDialog* dialog) const override {
        // Has to come before SetValue: initialising a dialog transfers its data to the controls,
        // which could replace the typed text.
        dialog->InitDialog(); // what showing the dialog does first
        FindChild<wxTextCtrl>(dialog)->SetValue(m_typed);
        auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(m_button));
        // A dialog without the wanted button ends with a code that is neither of the two answers
        // the cases use.
        if (button == nullptr) return wxID_ABORT;
        wxCommandEvent click(wxEVT_BUTTON, m_button);
        click.SetEventObject(button);
        // ProcessEvent runs the handlers before it returns, so the return code read next is
        // already the one the dialog's save handler left.
        button->GetEventHandler()->ProcessEvent(click);
        // Saving passes on what the dialog itself decided, while cancelling is answered with a
        // fixed code. The value goes back to the code that opened the dialog, as the result of
        // ShowModal.
        return m_button == wxID_SAVE ? dialog->GetReturnCode() : wxID_CANCEL;
    }

private:
    wxString m_typed;
    int m_button;
};

// Holds the project, the host page and the compound under test. Build fills all three and can run
// more than once in a test. Liquid reads `project`, so it works only after that pointer is set.
class FeedMetaInformationTest : public guitest::ProjectPanelFixture {
protected:
    DetailData* Liquid(const char* key) { return project->FindLiquidDetail(wxString::FromUTF8(key), kFeed); }

    // The host's page with the meta information, as the example host builds it.
    void Build(bool withDate) {
        project = &CreateIexProject();
        page = new wxPanel(PanelParent());
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        page->SetSizer(row);
        FeedMetaInformationConfig config;
        config.textDetail = Liquid("liquid/water.source");
        config.commentDetail = Liquid("liquid/comments");
        config.choiceDetail = Liquid("liquid/source.kind");
        config.countryDetail = Liquid("liquid/country");
        config.placeDetail = Liquid("liquid/place");
        // A null date detail is how the host asks for no date: the compound then has neither a
        // date control nor a date label.
        config.dateDetail = withDate ? Liquid("liquid/sampling.date") : nullptr;
        config.textLabel = wxS("Water source");
        config.choiceLabel = wxS("Kind of source");
        config.countryLabel = wxS("Country");
        config.placeLabel = wxS("Place");
        config.dateLabel = wxS("Sampling date");
        config.textId = 7101;
        config.commentButtonId = 7102;
        config.choiceId = 7103;
        config.countryId = 7104;
        config.placeId = 7105;
        config.dateId = 7106;
        config.noCommentBitmap = Picture(kNoCommentSize);
        config.commentBitmap = Picture(kCommentSize);
        config.commentToolTip = wxS("Comment on this water");
        config.parent = page;
        config.sizer = row;
        config.choiceItems = {{1, wxS("Well water")}, {2, wxS("Surface water")}};
        config.countries = {{wxS("DE"), wxS("Germany")}, {wxS("FR"), wxS("France")}};
        // The config already names the page and its sizer, so both must exist by now. The page
        // belongs to its parent window, but the compound belongs to the fixture and has to be
        // released by it.
        meta = std::make_unique<FeedMetaInformation>(std::move(config));
        ShowPanel(page, *project);
    }
    void TearDown() override {
        // The compound was built from pointers to the page and to the project's details, so it
        // goes first, before the base fixture cleans up.
        meta.reset();
        guitest::ProjectPanelFixture::TearDown();
    }
    // Gives kNoCommentSize or kCommentSize, whichever picture the button currently carries.
    int PictureSize() const { return meta->GetCommentButton()->GetBitmapLabel().GetWidth(); }

    Project* project = nullptr;
    wxPanel* page = nullptr;
    std::unique_ptr<FeedMetaInformation> meta;
};

TEST_F(FeedMetaInformationTest, ShowingLeavesTheProjectAloneAndTheDateIsOptional) {
    for (bool withDate : {true, false}) {
        SCOPED_TRACE(withDate ? "with date" : "without date");
        Build(withDate);
        // Cleared after Build, so that only the transfer, the language call and the unit call
        // below can set the mark again.
        project->SetChanged(false);
        meta->TransferDetailToWindow();
        meta->Localize("us");
        meta->UpdateUnit("us");
        // Gives events that were queued rather than sent directly the chance to arrive. Without it
        // a late change report would slip past the checks.
        guitest::Settle();
        EXPECT_FALSE(project->GetChanged());
        EXPECT_TRUE(changeIds.empty());
        EXPECT_EQ(meta->GetDateCtrl() != nullptr, withDate);
        EXPECT_EQ(meta->GetDateLabel() != nullptr, withDate);
        EXPECT_EQ(PictureSize(), kNoCommentSize);
        // Released before the next round's Build makes a new page and a new compound.
        meta.reset();
    }
}

// Each case starts from a known comment, clicks the comment button, lets ExpectComment answer the
// dialog, and then compares the stored text, the change mark, the number of reports and the
// picture.
TEST_F(FeedMetaInformationTest, ACommentEditIsStoredTrimmedAndReported) {
    struct Case {
        const char* name;
        const char* before;
        const char* typed;
        int button;
        const char* after;
        // Expected both as the detail's change mark and as exactly one entry in changeIds.
        bool reported;
    };
    // The comparison with the old comment is made after trimming. "  new text \n" becomes "new
    // text", differs from "old", and is stored and reported once. "  old  " becomes "old" again,
    // so nothing is marked. Three blanks become an empty text, which is a change from "old" but
    // not from an empty comment.
    const Case cases[] = {
        {"new text, trimmed", "old", "  new text \n", wxID_SAVE, "new text", true},
        {"same text with blanks", "old", "  old  ", wxID_SAVE, "old", false},
        {"blanks clear a comment", "old", "   ", wxID_SAVE, "", true},
        {"blanks on an empty comment", "", "   ", wxID_SAVE, "", false},
        {"cancel keeps the comment", "old", "typed", wxID_CANCEL, "old", false},
    };
    // One compound serves all the cases, so the loop has to put back the comment, the mark, the
    // picture and the collected ids each time.
    Build(true);
    DetailData* comment = Liquid("liquid/comments");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        comment->SetValue(wxString::FromUTF8(c.before));
        // Comes after SetValue, so that the mark checked later can only stem from the dialog.
        comment->SetChanged(false);
        // The button's picture follows the comment only through the dialog:
        // start from a picture that matches `before`.
        meta->GetCommentButton()->SetBitmapLabel(Picture(*c.before ? kCommentSize : kNoCommentSize));
        changeIds.clear();
        wxCommandEvent click(wxEVT_BUTTON, meta->GetCommentButton()->GetId());
        click.SetEventObject(meta->GetCommentButton());
        // The click opens the dialog inside ProcessEvent, and the testing hook answers it there.
        // The macro also fails the test if no dialog appears, so a button that does nothing cannot
        // pass the cases that expect no change.
        wxTEST_DIALOG(meta->GetCommentButton()->GetEventHandler()->ProcessEvent(click),
                      ExpectComment(wxString::FromUTF8(c.typed), c.button));
        guitest::Settle();
        EXPECT_EQ(comment->GetStringValue(), wxString::FromUTF8(c.after));
        EXPECT_EQ(comment->HasChanged(), c.reported);
        EXPECT_EQ(changeIds.size(), c.reported ? 1u : 0u);
        // `*c.after` is the first character, zero for an empty text. Clearing "old" therefore has
        // to swap the 24 pixel picture for the 16 pixel one.
        EXPECT_EQ(PictureSize(), *c.after ? kCommentSize : kNoCommentSize);
    }
}

// ---- placeholder panel --------------------------------------------------------

class PanelNotExistTest : public guitest::ProjectPanelFixture {};

// The compound panels' German test texts.
class GermanCompoundTexts : public guitest::GermanCatalogue {
public:
    // The translations stay installed as long as the object lives, so its scope decides which
    // checks run in German.
    GermanCompoundTexts() : GermanCatalogue("gui/de/aquagui_compounds_test.po") {}
};

TEST_F(PanelNotExistTest, ShowsItsSentenceCentredAndIgnoresUnitsAndLanguage) {
    Project& project = CreateIexProject();
    project.SetChanged(false);
    // The last argument is a text that must not show up: the checks below expect the fixed
    // sentence instead.
    auto* panel = ShowPanel(new PanelNotExist(&project, PanelParent(), wxID_ANY, wxS("ignored")), project);
    const wxString sentence = wxS("This panel doesn't exist for this configuration");
    const wxString german = wxString::FromUTF8("Dieses Panel gibt es für diese Konfiguration nicht");
    EXPECT_EQ(panel->GetMessage()->GetLabel(), sentence);
    {
        // The inner block ends the German texts before the unit and layout checks that follow.
        GermanCompoundTexts catalogue;
        ASSERT_TRUE(catalogue.Ok());
        // A placeholder made now speaks German from the start...
        auto* fresh = new PanelNotExist(&project, Frame(), wxID_ANY, wxS("ignored"));
        EXPECT_EQ(fresh->GetMessage()->GetLabel(), german);
        // This one was made on the frame, outside the shown panel, and is removed as soon as its
        // text is checked.
        fresh->Destroy();
        // ...while a language switch leaves the shown one as it was made.
        wxCommandEvent localize(dvLOCALIZE_EVENT);
        panel->GetEventHandler()->ProcessEvent(localize);
        EXPECT_EQ(panel->GetMessage()->GetLabel(), sentence);
    }
    SwitchUnits("us");
    panel->UpdateUnits(true);
    EXPECT_EQ(panel->GetMessage()->GetLabel(), sentence);
    EXPECT_FALSE(project.GetChanged());

    for (const wxSize size : {wxSize(700, 500), wxSize(400, 300)}) {
        SCOPED_TRACE(size.x);
        panel->SetSize(size);
        // Called directly so that the positions read next belong to the new size, whether or not
        // the size event has been handled yet.
        panel->Layout();
        const wxRect text = panel->GetMessage()->GetRect();
        const wxSize area = panel->GetClientSize();
        // Compares centres, with room for whole-pixel rounding. In an area 700 wide, a text 301
        // wide would start at 199.5. Placed at 199 or 200 its centre is 349.5 or 350.5, half a
        // pixel from 350.
        EXPECT_NEAR(text.x + text.width / 2.0, area.x / 2.0, 1.5);
        EXPECT_NEAR(text.y + text.height / 2.0, area.y / 2.0, 1.5);
    }
}

} // namespace
