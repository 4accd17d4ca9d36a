// The comment editor, the information message and the multiple-choice
// dialog, driven as a user would: inside their modal loops, and through the
// toolkit's dialog-testing hook the way a host shows them.
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/widgets/dv_dialogs.h>
#include <aquagui/widgets/dv_multichoicedialog.h>

#include "gui_helpers.h"
#include "gui_support.h"
#include "widgets_support.h"

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/html/htmlwin.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using widgettest::WidgetFrame;

// Searches depth first: a child is tested before its own descendants, and these before its next
// sibling, so the first match in child order is returned. The parent itself is not tested. With an
// empty match the type alone decides, and nullptr means that nothing below the parent fits.
template <class T>
T* FindChild(wxWindow* parent, const std::function<bool(T*)>& match = nullptr) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child); found != nullptr && (!match || match(found))) return found;
        if (T* deeper = FindChild<T>(child, match)) return deeper;
    }
    return nullptr;
}

wxButton* FindButton(wxWindow* parent, int id) {
    return FindChild<wxButton>(parent, [id](wxButton* b) { return b->GetId() == id; });
}

// Compares the whole label as GetLabel returns it, mnemonic ampersand included: a button labelled
// "&Speichern" is not found as "Speichern".
wxButton* FindButtonLabelled(wxWindow* parent, const wxString& label) {
    return FindChild<wxButton>(parent, [&label](wxButton* b) { return b->GetLabel() == label; });
}

// What a click on the button sends.
void Press(wxButton* button) {
    // A failed ASSERT returns from Press alone, not from the test: the caller runs on after a
    // missing button.
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // ProcessEvent runs the handler before it returns, so the effect of the press can be read on
    // the next line. A command event that the button does not handle rises to its parents, where
    // the dialog can take it.
    button->GetEventHandler()->ProcessEvent(click);
}

// What a click on the check box does.
void Toggle(wxCheckBox* box) {
    // SetValue changes the box without sending an event, so the event is built by hand, and after
    // the change, because a handler reads the new state from the event's integer or from the box.
    box->SetValue(!box->GetValue());
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetInt(box->GetValue() ? 1 : 0);
    click.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(click);
}

using guitest::ClickCentre;

// ---- Comment editor ---------------------------------------------------------

TEST_F(WidgetFrame, CommentEditorReturnsTheEditedTextOnlyAfterSave) {
    enum class End { Save, Cancel, Close };
    struct Case {
        const char* name;
        End end;
        int expectedResult;
        const char* expectedComment;
    };
    // The three rows type the same text, so the way the dialog ends is all that decides between
    // "first line\nsecond line" and "as set". Saving ends with wxID_SAVE, not with wxID_OK.
    const Case cases[] = {
        {"save takes the edited text with its line breaks", End::Save, wxID_SAVE, "first line\nsecond line"},
        {"cancel keeps the comment as set", End::Cancel, wxID_CANCEL, "as set"},
        {"closing the window is cancel", End::Close, wxID_CANCEL, "as set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommentEntryDialog dialog(frame, wxID_ANY, wxS("Comment"));
        dialog.SetComment(wxS("as set"));
        wxString shown;
        // ShowModal blocks until the dialog ends, so the user's part is queued beforehand and runs
        // inside the modal loop. The captured locals outlive it, since ShowModal returns in this
        // same scope.
        dialog.CallAfter([&] {
            auto* text = FindChild<wxTextCtrl>(&dialog);
            shown = text->GetValue();
            text->SetValue(wxS("first line\nsecond line"));
            if (c.end == End::Save) Press(FindButton(&dialog, wxID_SAVE));
            if (c.end == End::Cancel) Press(FindButton(&dialog, wxID_CANCEL));
            if (c.end == End::Close) dialog.Close();
        });
        EXPECT_EQ(dialog.ShowModal(), c.expectedResult);
        EXPECT_EQ(shown, wxS("as set")) << "the field shows the comment set before ShowModal";
        EXPECT_EQ(dialog.GetComment(), wxString::FromUTF8(c.expectedComment));
    }
}

TEST_F(WidgetFrame, CommentEditorSavedByARealClick) {
    CommentEntryDialog dialog(frame, wxID_ANY, wxS("Comment"));
    dialog.CallAfter([&] {
        auto* text = FindChild<wxTextCtrl>(&dialog);
        text->SetValue(wxS("typed"));
        // The queued call can run before the window is mapped. A mouse click needs a real place on
        // the screen, so the loop is run until the dialog is there.
        testsupport::RunLoopUntil([&] { return dialog.IsShownOnScreen(); });
        ClickCentre(FindButton(&dialog, wxID_SAVE));
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_SAVE);
    EXPECT_EQ(dialog.GetComment(), wxS("typed"));
}

TEST_F(WidgetFrame, CommentEditorLayoutAndTexts) {
    // Declared before the dialog, so the German texts are in force while its controls are built
    // and are given up only after the dialog is gone.
    guitest::GermanWidgetTexts german;
    ASSERT_TRUE(german.Ok());
    CommentEntryDialog dialog(frame, wxID_ANY, wxS("Comment"));
    auto* label = dynamic_cast<wxStaticText*>(dialog.FindWindow(wxID_STATIC));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), wxS("Kommentare:"));
    EXPECT_EQ(FindButton(&dialog, wxID_SAVE)->GetLabel(), wxS("&Speichern"));
    EXPECT_EQ(FindButton(&dialog, wxID_CANCEL)->GetLabel(), wxS("&Abbrechen"));
    auto* text = FindChild<wxTextCtrl>(&dialog);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsMultiLine());
    EXPECT_EQ(text->GetBackgroundColour(), wxColour(255, 248, 208));
    // With this style command events stop at the dialog and do not rise to the window that opened
    // it.
    EXPECT_TRUE(dialog.HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
}

// Two-step creation: the default constructor makes no window, and Create builds it afterwards. A
// comment set in between must survive Create.
TEST(CommentEditor, TwoStepCreation) {
    CommentEntryDialog dialog;
    EXPECT_EQ(dialog.GetComment(), wxString());
    dialog.SetComment(wxS("kept"));
    EXPECT_TRUE(dialog.Create(nullptr, wxID_ANY, wxS("Comment")));
    EXPECT_EQ(dialog.GetComment(), wxS("kept"));
    EXPECT_NE(FindChild<wxTextCtrl>(&dialog), nullptr);
}

// A host's use of the editor: the comment comes back only when saved.
wxString EditComment(wxWindow* parent, const wxString& comment) {
    CommentEntryDialog dialog(parent, wxID_ANY, wxS("Comment"));
    dialog.SetComment(comment);
    // Whatever ends the dialog other than Save hands the caller its own comment back.
    return dialog.ShowModal() == wxID_SAVE ? dialog.GetComment() : comment;
}

// Plays the user on the comment editor: looks at the field, types, presses a
// button.
class ExpectCommentEditor : public wxExpectModalBase<CommentEntryDialog, ExpectCommentEditor> {
public:
    // OnInvoked is const, so what it saw leaves through the pointer. The string behind it must
    // outlive the expectation.
    ExpectCommentEditor(const wxString& typed, int button, wxString* shown)
        : m_typed(typed), m_button(button), m_shown(shown) {}

protected:
    // Runs in place of the modal loop, and its result is what ShowModal returns to EditComment.
    int OnInvoked(CommentEntryDialog* dialog) const override {
        dialog->InitDialog(); // what showing the dialog does first
        auto* text = FindChild<wxTextCtrl>(dialog);
        *m_shown = text->GetValue();
        text->SetValue(m_typed);
        Press(FindButton(dialog, m_button));
        // For Save the answer is the code that the dialog's own handler left behind. A save button
        // that set no code would therefore make EditComment return the old text and fail the test.
        return m_button == wxID_SAVE ? dialog->GetReturnCode() : wxID_CANCEL;
    }

private:
    wxString m_typed;
    int m_button;
    wxString* m_shown;
};

TEST_F(WidgetFrame, HostEditsACommentThroughTheDialog) {
    wxString shown;
    wxString result;
    wxTEST_DIALOG(result = EditComment(frame, wxS("old")), ExpectCommentEditor(wxS("new\ntext"), wxID_SAVE, &shown));
    EXPECT_EQ(shown, wxS("old"));
    EXPECT_EQ(result, wxS("new\ntext"));

    // The same starting comment with the other button: "discarded" is typed into the field, yet
    // "old" must come back.
    wxTEST_DIALOG(result = EditComment(frame, wxS("old")), ExpectCommentEditor(wxS("discarded"), wxID_CANCEL, &shown));
    EXPECT_EQ(result, wxS("old"));
}

// ---- Information message ----------------------------------------------------

TEST_F(WidgetFrame, DontShowAgainFollowsTheLastClick) {
    struct Case {
        const char* name;
        int clicks;
        bool expected;
    };
    // The value follows the parity of the clicks: after 0 or 2 the box is clear, after 1 or 3 it
    // is ticked.
    const Case cases[] = {
        {"never ticked", 0, false},
        {"ticked", 1, true},
        {"ticked and cleared again", 2, false},
        {"ticked, cleared, ticked", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfoMessageDialog dialog(wxS("Message"), frame, wxID_ANY, wxS("Notice"));
        dialog.CallAfter([&] {
            auto* box = FindChild<wxCheckBox>(&dialog);
            for (int i = 0; i < c.clicks; ++i) Toggle(box);
            Press(FindButton(&dialog, wxID_OK));
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_EQ(dialog.GetDontShowAgainValue(), c.expected);
    }
}

TEST_F(WidgetFrame, DontShowAgainTickedByARealClick) {
    InfoMessageDialog dialog(wxS("Message"), frame, wxID_ANY, wxS("Notice"));
    dialog.CallAfter([&] {
        testsupport::RunLoopUntil([&] { return dialog.IsShownOnScreen(); });
        auto* box = FindChild<wxCheckBox>(&dialog);
        ClickCentre(box);
        // The simulated click arrives through the event queue. Without this wait OK could be
        // pressed before the tick has reached the dialog.
        testsupport::RunLoopUntil([&] { return dialog.GetDontShowAgainValue(); });
        ClickCentre(FindButton(&dialog, wxID_OK));
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(dialog.GetDontShowAgainValue());
}

// The message window is looked up by its window name. The result is nullptr when there is no such
// window or it is not an HTML window.
wxHtmlWindow* MessageWindow(wxWindow* dialog) {
    return dynamic_cast<wxHtmlWindow*>(dialog->FindWindow(wxS("htmlWindow")));
}

TEST_F(WidgetFrame, MessageIsShownAsTypedNotAsMarkup) {
    struct Case {
        const char* name;
        const char* message;
        const char* shown;
    };
    // ToText gives the text of the page as laid out, so a message taken for markup would lose its
    // tags: "<b>bold</b>" would come back as "bold". In the last row "\r\n" counts as one line
    // break and comes back as "\n".
    const Case cases[] = {
        {"plain text", "Design finished.", "Design finished."},
        {"markup characters", "a < b && c > d \"q\" 'p'", "a < b && c > d \"q\" 'p'"},
        {"tags stay text", "<b>bold</b> <i>x</i>", "<b>bold</b> <i>x</i>"},
        {"a link is text", "<a href=\"file:///etc/passwd\">here</a>", "<a href=\"file:///etc/passwd\">here</a>"},
        {"a picture is text", "<img src=\"x.png\">", "<img src=\"x.png\">"},
        {"entities stay text", "&lt;&amp;", "&lt;&amp;"},
        {"line breaks are kept", "first\nsecond\r\nthird", "first\nsecond\nthird"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfoMessageDialog dialog(wxString::FromUTF8(c.message), frame);
        wxHtmlWindow* html = MessageWindow(&dialog);
        ASSERT_NE(html, nullptr);
        EXPECT_EQ(html->ToText(), wxString::FromUTF8(c.shown));
        // The size is the same for the short messages and the longer ones.
        EXPECT_EQ(html->GetSize(), wxSize(400, 200));
    }
}

TEST_F(WidgetFrame, MessageTitleAndCheckBoxAreTranslated) {
    guitest::GermanWidgetTexts german;
    ASSERT_TRUE(german.Ok());
    InfoMessageDialog dialog(wxS("Use <b> for bold & \"quotes\"."), frame, wxID_ANY, wxS("Notice"));
    EXPECT_EQ(dialog.GetTitle(), wxS("Hinweis"));
    // The German text has its own < and & and keeps them: translation and display as plain text
    // both apply to the one message.
    EXPECT_EQ(MessageWindow(&dialog)->ToText(), wxString::FromUTF8("Fett mit <b> & \"Anführungszeichen\"."));
    EXPECT_EQ(FindChild<wxCheckBox>(&dialog)->GetLabel(), wxS("&Diese Meldung nicht mehr anzeigen."));

    InfoMessageDialog untitled(wxS("No title"), frame);
    EXPECT_EQ(untitled.GetTitle(), wxString()) << "an empty title is not looked up";
}

TEST_F(WidgetFrame, LinksOpenNothingInTheMessageWindow) {
    testsupport::TempDir dir;
    const auto target = dir.File("other.htm");
    // The target must exist. Otherwise the plain window could not open it either, and the
    // comparison would prove nothing.
    ASSERT_TRUE(testsupport::WriteFileBytes(target, "<html><body>Another page</body></html>"));
    const wxHtmlLinkInfo link(wxS("file://") + wxString::FromUTF8(target.string()));

    // The toolkit's own window follows such a link: the check below can fail.
    auto* plain = new wxHtmlWindow(panel);
    // SetPage leaves the opened page empty, so a name found there later can only come from
    // following the link. The parent panel deletes this window.
    plain->SetPage(wxS("<p>text</p>"));
    plain->OnLinkClicked(link);
    EXPECT_FALSE(plain->GetOpenedPage().empty());

    InfoMessageDialog dialog(wxS("Message"), frame);
    wxHtmlWindow* html = MessageWindow(&dialog);
    // The link is handed to the window directly, as the message holds none to click.
    html->OnLinkClicked(link);
    EXPECT_TRUE(html->GetOpenedPage().empty());
    EXPECT_EQ(html->ToText(), wxS("Message"));
}

// ---- Multiple choice ----------------------------------------------------------

std::vector<int> Selections(const wxMultiChoiceDialog& dialog) {
    // Copied into a vector so that the tests can compare it with a plain list of positions.
    const wxArrayInt selections = dialog.GetSelections();
    return std::vector<int>(selections.begin(), selections.end());
}

// Plays the user: presses the buttons with these labels, then OK.
class ExpectChoices : public wxExpectModalBase<DvMultiChoiceDialog, ExpectChoices> {
public:
    // The labels are pressed in the order given, which matters when one press undoes another.
    explicit ExpectChoices(std::vector<wxString> labels) : m_labels(std::move(labels)) {}

protected:
    int OnInvoked(DvMultiChoiceDialog* dialog) const override {
        dialog->InitDialog();
        for (const wxString& label : m_labels) Press(FindButtonLabelled(dialog, label));
        // OK comes last because it is what moves the ticks of the list into the dialog's
        // selections, which Selections reads afterwards.
        Press(FindButton(dialog, wxID_OK));
        return wxID_OK;
    }

private:
    std::vector<wxString> m_labels;
};

TEST_F(WidgetFrame, SelectAllAndDeselectAllSetEveryEntry) {
    const wxString four[] = {wxS("Sodium"), wxS("Calcium"), wxS("Chloride"), wxS("Sulfate")};
    struct Case {
        const char* name;
        int count;
        std::vector<int> before;
        std::vector<wxString> pressed;
        std::vector<int> expected;
    };
    // For example, with entries 0 and 2 ticked, "Select all" must give {0, 1, 2, 3}. With two
    // presses the last one decides. A count of 0 makes an empty list, although the array passed
    // still has four names.
    const Case cases[] = {
        {"select all after some were cleared", 4, {0, 2}, {wxS("Select all")}, {0, 1, 2, 3}},
        {"deselect all", 4, {0, 1, 3}, {wxS("Deselect all")}, {}},
        {"deselect then select", 4, {1}, {wxS("Deselect all"), wxS("Select all")}, {0, 1, 2, 3}},
        {"no entries: select all does nothing", 0, {}, {wxS("Select all")}, {}},
        {"no entries: deselect all does nothing", 0, {}, {wxS("Deselect all")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DvMultiChoiceDialog dialog(frame, wxS("Compounds to import"), wxS("Import"), c.count, four);
        wxArrayInt before;
        for (int i : c.before) before.Add(i);
        dialog.SetSelections(before);
        int result = 0;
        wxTEST_DIALOG(result = dialog.ShowModal(), ExpectChoices(c.pressed));
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(Selections(dialog), c.expected);
    }
}

TEST_F(WidgetFrame, SelectAllByARealClickThenOk) {
    const wxString three[] = {wxS("a"), wxS("b"), wxS("c")};
    DvMultiChoiceDialog dialog(frame, wxS("Choose"), wxS("Choose"), 3, three);
    dialog.CallAfter([&] {
        testsupport::RunLoopUntil([&] { return dialog.IsShownOnScreen(); });
        ClickCentre(FindButtonLabelled(&dialog, wxS("Select all")));
        auto* list = FindChild<wxCheckListBox>(&dialog);
        // Entry 2 is the last of the three, so its tick is awaited before OK is clicked.
        testsupport::RunLoopUntil([&] { return list->IsChecked(2); });
        ClickCentre(FindButton(&dialog, wxID_OK));
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(Selections(dialog), (std::vector<int>{0, 1, 2}));
}

TEST_F(WidgetFrame, ExtraButtonsSitBetweenTheListAndTheDialogButtons) {
    guitest::GermanWidgetTexts german;
    ASSERT_TRUE(german.Ok());
    const wxString two[] = {wxS("a"), wxS("b")};
    DvMultiChoiceDialog dialog(frame, wxS("Choose"), wxS("Choose"), 2, two);
    wxButton* selectAll = FindButtonLabelled(&dialog, wxString::FromUTF8("Alle auswählen"));
    wxButton* deselectAll = FindButtonLabelled(&dialog, wxString::FromUTF8("Alle abwählen"));
    ASSERT_NE(selectAll, nullptr);
    ASSERT_NE(deselectAll, nullptr);
    auto* list = FindChild<wxCheckListBox>(&dialog);
    wxButton* ok = FindButton(&dialog, wxID_OK);
    const wxRect listRect = list->GetRect();
    // y grows downwards, and GetBottom and GetRight name the last pixel inside a rectangle. The
    // strict comparisons therefore mean that the controls do not overlap.
    EXPECT_GT(selectAll->GetPosition().y, listRect.GetBottom());
    EXPECT_LT(selectAll->GetRect().GetBottom(), ok->GetPosition().y);
    EXPECT_EQ(selectAll->GetPosition().y, deselectAll->GetPosition().y);
    EXPECT_LT(selectAll->GetRect().GetRight(), deselectAll->GetPosition().x);
}

// The extra buttons keep their labels untranslated, so that they follow a
// language switch like the panels' buttons.
TEST_F(WidgetFrame, ExtraButtonsFollowALanguageSwitch) {
    // Held in an optional so that the German texts can end in the middle of the test while the
    // dialog lives on.
    auto german = std::make_optional<guitest::GermanWidgetTexts>();
    ASSERT_TRUE(german->Ok());
    const wxString two[] = {wxS("a"), wxS("b")};
    DvMultiChoiceDialog dialog(frame, wxS("Choose"), wxS("Choose"), 2, two);
    // The dialog's own OK and Cancel are the toolkit's buttons.
    DvButton* selectAll = FindChild<DvButton>(&dialog);
    // The second button is found by leaving out the first. This relies on "Select all" coming
    // before "Deselect all" among the children.
    DvButton* deselectAll = FindChild<DvButton>(&dialog, [&](DvButton* b) { return b != selectAll; });
    ASSERT_NE(selectAll, nullptr);
    ASSERT_NE(deselectAll, nullptr);
    EXPECT_EQ(selectAll->GetLabel(), wxString::FromUTF8("Alle auswählen"));
    EXPECT_EQ(deselectAll->GetLabel(), wxString::FromUTF8("Alle abwählen"));

    german.reset(); // back to the source language
    // Localize is called on both buttons by hand, after the switch, and must give back the source
    // texts.
    selectAll->Localize(std::string());
    deselectAll->Localize(std::string());
    EXPECT_EQ(selectAll->GetLabel(), wxS("Select all"));
    EXPECT_EQ(deselectAll->GetLabel(), wxS("Deselect all"));
}

// ---- Pictures -------------------------------------------------------------------

TEST_F(WidgetFrame, ScreenshotsOfTheDialogs) {
    {
        CommentEntryDialog dialog(frame, wxID_ANY, wxS("Comment"), wxDefaultPosition, wxSize(360, 220));
        dialog.SetComment(wxS("Feed water from the river intake.\nSampled in March."));
        // Shown without a modal loop, so the test itself goes on to take the picture and hides the
        // dialog afterwards.
        ASSERT_TRUE(testsupport::ShowAndWait(&dialog));
        const wxImage shot = widgettest::Screenshot(&dialog, "comment_entry_dialog");
        ASSERT_TRUE(shot.IsOk());
        auto* text = FindChild<wxTextCtrl>(&dialog);
        wxRect inner = text->GetScreenRect();
        // Turns screen coordinates into those of the picture: a field at (112, 150) in a dialog at
        // (100, 100) lies at (12, 50).
        inner.Offset(-dialog.GetScreenPosition());
        inner.Deflate(4);
        // The rectangle was shrunk by 4 pixels to leave the border out. The letters cover part of
        // the field, so more than half in the field's colour is enough.
        EXPECT_GT(widgettest::ColourShare(shot, inner, wxColour(255, 248, 208)), 0.5);
        dialog.Hide();
    }
    {
        InfoMessageDialog dialog(wxS("The analysis is not balanced <by more than 5 %>.\nBalance it before the "
                                     "design & the report."),
                                 frame, wxID_ANY, wxS("Notice"));
        ASSERT_TRUE(testsupport::ShowAndWait(&dialog));
        EXPECT_TRUE(widgettest::Screenshot(&dialog, "info_message_dialog").IsOk());
        dialog.Hide();
    }
    {
        const wxString entries[] = {wxS("Sodium"), wxS("Calcium"), wxS("Chloride"), wxS("Sulfate")};
        DvMultiChoiceDialog dialog(frame, wxS("Compounds to export"), wxS("Export"), 4, entries);
        wxArrayInt some;
        // Two of four entries are ticked, so the picture shows both states of the boxes.
        some.Add(1);
        some.Add(3);
        dialog.SetSelections(some);
        ASSERT_TRUE(testsupport::ShowAndWait(&dialog));
        EXPECT_TRUE(widgettest::Screenshot(&dialog, "multi_choice_dialog").IsOk());
        dialog.Hide();
    }
}

} // namespace
