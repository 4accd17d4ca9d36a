// The detail editor on a small map of details: cells edited through the
// grid's own cell editor, Apply / Discard / close pressed, the map checked.
#include <aquagui/compounds/detail_editor.h>
#include <aquagui/compounds/detail_editor_grid.h>

#include "gui_helpers.h"
#include "gui_support.h"
#include "project_panel_fixture.h"

#include <aquaproject/detail_data.h>
#include <aquaproject/unit_system_manager.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>
#include <string>
#include <memory>

namespace {

// The tests open a DetailEditor on a map of details and judge it by what ends up in that map, in
// the grid cells and in the dialog's return code. An edit reaches the map as soon as the cell
// editor closes, so Apply only reports whether something differs, while Discard and closing the
// window ask first and then put the values back. Most tests go through EditCell and Press, which
// drive the grid and the buttons by direct calls; one test uses real keys and mouse clicks
// instead. Rows follow the sorted keys, so with the default map row 0 is "Place", row 1 the flow
// and row 2 the volume.
DetailData Detail(const wxString& type, const wxString& unit) {
    return DetailData(wxS("project"), wxString(), type, unit);
}

// A user's edit of a cell: the grid's editor opens, takes the text and is
// closed, which commits it as pressing Enter does.
bool EditCell(wxGrid* grid, int row, const wxString& text) {
    // The grid opens its editor on the cursor cell, so the cursor has to be moved first.
    grid->SetGridCursor(row, 0);
    grid->EnableCellEditControl();
    // The grid can refuse to edit, for example on a read-only cell; then there is no control to
    // fill.
    if (!grid->IsCellEditControlEnabled()) return false;
    wxGridCellEditor* editor = grid->GetCellEditor(row, 0);
    auto* field = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    // GetCellEditor hands out a counted reference. It is given back at once, and the control stays
    // valid because the grid keeps its own reference.
    editor->DecRef();
    if (field == nullptr) return false;
    field->SetValue(text);
    // Closing the editor is what saves the text. True is returned even if the text is then
    // rejected as no number, so callers check the map for the outcome.
    grid->DisableCellEditControl();
    guitest::Settle();
    return true;
}

// Sends the button's click event straight to its handler, without pointer or focus, so an open
// cell edit is not ended the way a real click ends it. The assertion leaves only this function: if
// the button is missing, the calling test runs on.
void Press(wxDialog& dialog, int id) {
    auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Holds the map under test. It is a fixture member, so it outlives the editors, which are locals
// of the test bodies.
class DetailEditorTest : public guitest::ProjectPanelFixture {
protected:
    void SetUp() override {
        guitest::ProjectPanelFixture::SetUp();
        details.emplace(wxS("Source flow rate"), Detail(wxS("double"), wxS("m3/h")));
        details.emplace(wxS("Water volume"), Detail(wxS("double"), wxS("m3")));
        details.emplace(wxS("Place"), Detail(wxS("string"), wxString()));
        details.at(wxS("Source flow rate")).SetValue(1.5);
        details.at(wxS("Water volume")).SetValue(2.0);
        details.at(wxS("Place")).SetValue(wxString(wxS("North")));
    }
    // Shows the dialog modeless, so the test keeps control and can press buttons itself. The
    // caller owns the editor and reads the result from GetReturnCode after it has closed.
    std::unique_ptr<DetailEditor> Open(const char* unitSystem = "iso") {
        auto editor =
            std::make_unique<DetailEditor>(details, wxString::FromUTF8(unitSystem), Frame(), wxID_ANY, wxS("Details"));
        editor->Show();
        guitest::Settle();
        return editor;
    }
    // Reads the stored ISO number, not the text in the grid, which is rounded and may be in
    // another unit.
    double Flow() const { return details.at(wxS("Source flow rate")).GetDoubleValue(); }

    std::map<wxString, DetailData> details;
};

TEST_F(DetailEditorTest, RowsFollowTheKeyOrderWithUnitsAndTwoDecimals) {
    auto editor = Open();
    wxGrid* grid = editor->GetGrid();
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetColLabelValue(0), wxS("Value"));
    struct Case {
        int row;
        const char* label;
        const char* value;
    };
    // A label is the key, a space and the unit in brackets; a detail without a unit keeps the
    // trailing space. Trailing zeros are dropped, so 2.0 shows as "2".
    const Case cases[] = {
        {0, "Place ", "North"}, {1, "Source flow rate [m\xc2\xb3/h]", "1.5"}, {2, "Water volume [m\xc2\xb3]", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(grid->GetRowLabelValue(c.row), wxString::FromUTF8(c.label));
        EXPECT_EQ(grid->GetCellValue(c.row, 0), wxString::FromUTF8(c.value));
    }
}

TEST_F(DetailEditorTest, ValuesShowInTheUnitSystemAndAreStoredInIso) {
    auto editor = Open("us");
    wxGrid* grid = editor->GetGrid();
    const double shown = UnitSystemManager::FromISO(std::string("m3/h"), "us", 1.5);
    // Makes sure the conversion really changes the number; otherwise the checks below would also
    // pass without any conversion.
    EXPECT_NE(shown, 1.5);
    EXPECT_EQ(grid->GetRowLabelValue(1), wxS("Source flow rate ") + wxString::FromUTF8(UnitSystemManager::GetUnit(
                                                                        std::string("m3/h"), "us", true)));
    ASSERT_TRUE(EditCell(grid, 1, wxS("100")));
    // The typed 100 is in the US unit, so the map must hold its ISO equivalent while the cell goes
    // on showing 100.
    EXPECT_NEAR(Flow(), UnitSystemManager::ToISO(std::string("m3/h"), "us", 100.0), 1e-9);
    EXPECT_EQ(grid->GetCellValue(1, 0), wxS("100"));
}

TEST_F(DetailEditorTest, AnEditBelowTheShownPrecisionIsStoredAndReported) {
    auto editor = Open();
    // With two decimals 1.504 shows as "1.5", the same text as before the edit. The change can
    // therefore be recognised only from the stored value.
    ASSERT_TRUE(EditCell(editor->GetGrid(), 1, wxS("1.504")));
    EXPECT_DOUBLE_EQ(Flow(), 1.504);
    EXPECT_EQ(editor->GetGrid()->GetCellValue(1, 0), wxS("1.5"));
    Press(*editor, DetailEditor::ID_APPLY);
    EXPECT_EQ(editor->GetReturnCode(), DetailEditor::kApplied);
    EXPECT_DOUBLE_EQ(Flow(), 1.504);
}

// The user's own path: the dialog active, the pointer on the grid, the
// number typed or pasted into the cell and the edit ended by a key or a
// click. The field loses the focus as the edit ends, and whatever it does
// with its text then must not change the number the user entered; a button
// clicked while the cell is still being edited judges the dialog with that
// edit, so Apply reports it and Discard asks about it and takes it back.
TEST_F(DetailEditorTest, EveryDigitEnteredIntoACellIsStoredHoweverTheEditEnds) {
    struct Entry {
        const char* name;
        wxString (*enter)(wxGrid*, int, int, const char*);
    };
    const Entry entries[] = {{"typed", &guitest::TypeIntoCell}, {"pasted", &guitest::PasteIntoCell}};
    // Builds an ending from a button id: the returned function looks the button up in the dialog
    // of the current pass and clicks its centre.
    const auto click = [](int id) { return [id](DetailEditor& d) { return guitest::ClickCentre(d.FindWindow(id)); }; };
    struct End {
        const char* name;
        std::function<bool(DetailEditor&)> end;
        // Where no question is expected the answer goes unused, and the count of 0 proves that
        // none was asked.
        int answer;     // to the question whether to discard the changes
        int returnCode; // 0: the dialog stays open
        double flow;
        int questions;
    };
    const End ends[] = {
        {"Enter", [](DetailEditor&) { return wxUIActionSimulator().Char(WXK_RETURN); }, wxID_YES, 0, 1.504, 0},
        {"Tab", [](DetailEditor&) { return wxUIActionSimulator().Char(WXK_TAB); }, wxID_YES, 0, 1.504, 0},
        {"a click on another cell", [](DetailEditor& d) { return guitest::ClickCell(d.GetGrid(), 2, 0); }, wxID_YES, 0,
         1.504, 0},
        {"a click on Apply", click(DetailEditor::ID_APPLY), wxID_YES, DetailEditor::kApplied, 1.504, 0},
        {"a click on Discard, answered yes", click(DetailEditor::ID_DISCARD), wxID_YES, DetailEditor::kUnchanged, 1.5,
         1},
        {"a click on Discard, answered no", click(DetailEditor::ID_DISCARD), wxID_NO, 0, 1.504, 1},
    };
    for (const Entry& entry : entries) {
        // Two ways of entering times six endings give twelve passes, each with a dialog of its
        // own.
        for (const End& end : ends) {
            SCOPED_TRACE(std::string(entry.name) + ", then " + end.name);
            // The map lives through all passes, and most of them leave 1.504 in it, so the start
            // value is set again before the editor opens.
            details.at(wxS("Source flow rate")).SetValue(1.5);
            auto editor = Open();
            ASSERT_TRUE(testsupport::ShowAndWait(editor.get()));
            wxGrid* grid = editor->GetGrid();
            EXPECT_EQ(entry.enter(grid, 1, 0, "1.504").utf8_string(), "1.504") << "the field takes every digit";
            // Must exist before the edit is ended, because the question about discarding is modal
            // and would otherwise wait for a user.
            testsupport::ModalAnswerer answer(end.answer);
            ASSERT_TRUE(end.end(*editor));
            EXPECT_TRUE(testsupport::RunLoopUntil([&] { return !grid->IsCellEditControlEnabled(); }));
            guitest::Settle();
            EXPECT_DOUBLE_EQ(Flow(), end.flow);
            // Both 1.504 and 1.5 give "1.5" here, so the cell text alone cannot tell a kept edit
            // from a discarded one; the check of Flow does.
            EXPECT_EQ(grid->GetCellValue(1, 0), wxString::FromDouble(end.flow, 1));
            EXPECT_EQ(answer.Count(), end.questions);
            EXPECT_EQ(editor->IsShown(), end.returnCode == 0);
            if (end.returnCode != 0) {
                EXPECT_EQ(editor->GetReturnCode(), end.returnCode);
            }
            // This holds after Apply too: the stored 1.504 still counts as a change against the
            // 1.5 the dialog was opened with.
            EXPECT_EQ(editor->HasChanges(), end.flow != 1.5);
            editor->Hide();
        }
    }
}

TEST_F(DetailEditorTest, ApplyWithoutChangeOrAfterEditingBackReturnsUnchanged) {
    struct Case {
        const char* name;
        std::vector<const char*> edits;
    };
    // What counts is the value at opening, not whether edits took place: 3 and then 1.5 ends where
    // it began, and "1.50" is the same number as 1.5.
    const Case cases[] = {{"no edit", {}}, {"edited and back", {"3", "1.5"}}, {"same value", {"1.50"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = Open();
        for (const char* text : c.edits) ASSERT_TRUE(EditCell(editor->GetGrid(), 1, wxString::FromUTF8(text)));
        // Apply should ask nothing; a question that came up all the same would be answered and
        // counted instead of blocking the test.
        testsupport::ModalAnswerer answer(wxID_YES);
        Press(*editor, DetailEditor::ID_APPLY);
        EXPECT_EQ(editor->GetReturnCode(), DetailEditor::kUnchanged);
        EXPECT_EQ(answer.Count(), 0);
        EXPECT_DOUBLE_EQ(Flow(), 1.5);
    }
}

TEST_F(DetailEditorTest, DiscardAsksAndPutsTheValuesBack) {
    auto editor = Open();
    ASSERT_TRUE(EditCell(editor->GetGrid(), 1, wxS("7")));
    ASSERT_TRUE(EditCell(editor->GetGrid(), 0, wxS("South")));
    {
        // Each answerer lives in its own block, so that its count covers one question and the next
        // block can give a different answer.
        testsupport::ModalAnswerer answer(wxID_NO);
        Press(*editor, DetailEditor::ID_DISCARD);
        EXPECT_EQ(answer.Count(), 1);
        EXPECT_EQ(answer.LastMessage(), wxS("Do you really want to discard all changes?"));
        EXPECT_EQ(answer.LastTitle(), wxS("Discard changes"));
    }
    EXPECT_TRUE(editor->IsShown());
    EXPECT_DOUBLE_EQ(Flow(), 7.0);
    {
        testsupport::ModalAnswerer answer(wxID_YES);
        // Closing the window takes the same way as Discard: one question, and on yes both the
        // number and the text are put back.
        editor->Close();
        EXPECT_EQ(answer.Count(), 1);
    }
    EXPECT_EQ(editor->GetReturnCode(), DetailEditor::kUnchanged);
    EXPECT_FALSE(editor->IsShown());
    EXPECT_DOUBLE_EQ(Flow(), 1.5);
    EXPECT_EQ(details.at(wxS("Place")).GetStringValue(), wxS("North"));
    EXPECT_EQ(editor->GetGrid()->GetCellValue(1, 0), wxS("1.5"));
}

TEST_F(DetailEditorTest, TextThatIsNoNumberStoresNothing) {
    auto editor = Open();
    // The result of EditCell is left aside; what matters is that the map, the cell and HasChanges
    // show no trace of the text.
    EditCell(editor->GetGrid(), 1, wxS("abc"));
    EXPECT_DOUBLE_EQ(Flow(), 1.5);
    EXPECT_EQ(editor->GetGrid()->GetCellValue(1, 0), wxS("1.5"));
    EXPECT_FALSE(editor->HasChanges());
}

TEST_F(DetailEditorTest, FillingStopsAtADetailOfAnotherType) {
    // The key sorts first, so the filling meets the "long" detail in row 0 and the three details
    // after it stay unfilled as well, although all four rows exist.
    details.emplace(wxS("Number of lines"), Detail(wxS("long"), wxString()));
    auto editor = Open();
    wxGrid* grid = editor->GetGrid();
    // Keys: "Number of lines" < "Place" < "Source flow rate" < "Water volume".
    ASSERT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(grid->GetRowLabelValue(0), wxS("Number of lines "));
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(editor->GetGrid()->GetRowDetail(row), nullptr);
        EXPECT_EQ(grid->GetCellValue(row, 0), wxString());
    }
    // Row 2 is the flow by its key, but no detail is attached to it, so the 9 has nowhere to go
    // and Apply finds no change.
    EditCell(grid, 2, wxS("9"));
    EXPECT_DOUBLE_EQ(Flow(), 1.5);
    Press(*editor, DetailEditor::ID_APPLY);
    EXPECT_EQ(editor->GetReturnCode(), DetailEditor::kUnchanged);
}

TEST_F(DetailEditorTest, AnEmptyMapGivesNoRows) {
    // Without details the grid has no rows, yet the dialog still opens and Apply closes it as
    // unchanged.
    details.clear();
    auto editor = Open();
    EXPECT_EQ(editor->GetGrid()->GetNumberRows(), 0);
    Press(*editor, DetailEditor::ID_APPLY);
    EXPECT_EQ(editor->GetReturnCode(), DetailEditor::kUnchanged);
}

} // namespace
