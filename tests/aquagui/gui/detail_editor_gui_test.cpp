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

#include <map>
#include <memory>

namespace {

DetailData Detail(const wxString& type, const wxString& unit) {
    return DetailData(wxS("project"), wxString(), type, unit);
}

// A user's edit of a cell: the grid's editor opens, takes the text and is
// closed, which commits it as pressing Enter does.
bool EditCell(wxGrid* grid, int row, const wxString& text) {
    grid->SetGridCursor(row, 0);
    grid->EnableCellEditControl();
    if (!grid->IsCellEditControlEnabled()) return false;
    wxGridCellEditor* editor = grid->GetCellEditor(row, 0);
    auto* field = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    editor->DecRef();
    if (field == nullptr) return false;
    field->SetValue(text);
    grid->DisableCellEditControl();
    guitest::Settle();
    return true;
}

void Press(wxDialog& dialog, int id) {
    auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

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
    std::unique_ptr<DetailEditor> Open(const char* unitSystem = "iso") {
        auto editor =
            std::make_unique<DetailEditor>(details, wxString::FromUTF8(unitSystem), Frame(), wxID_ANY, wxS("Details"));
        editor->Show();
        guitest::Settle();
        return editor;
    }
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
    EXPECT_NE(shown, 1.5);
    EXPECT_EQ(grid->GetRowLabelValue(1), wxS("Source flow rate ") + wxString::FromUTF8(UnitSystemManager::GetUnit(
                                                                        std::string("m3/h"), "us", true)));
    ASSERT_TRUE(EditCell(grid, 1, wxS("100")));
    EXPECT_NEAR(Flow(), UnitSystemManager::ToISO(std::string("m3/h"), "us", 100.0), 1e-9);
    EXPECT_EQ(grid->GetCellValue(1, 0), wxS("100"));
}

TEST_F(DetailEditorTest, AnEditBelowTheShownPrecisionIsStoredAndReported) {
    auto editor = Open();
    ASSERT_TRUE(EditCell(editor->GetGrid(), 1, wxS("1.504")));
    EXPECT_DOUBLE_EQ(Flow(), 1.504);
    EXPECT_EQ(editor->GetGrid()->GetCellValue(1, 0), wxS("1.5"));
    Press(*editor, DetailEditor::ID_APPLY);
    EXPECT_EQ(editor->GetReturnCode(), DetailEditor::kApplied);
    EXPECT_DOUBLE_EQ(Flow(), 1.504);
}

TEST_F(DetailEditorTest, ApplyWithoutChangeOrAfterEditingBackReturnsUnchanged) {
    struct Case {
        const char* name;
        std::vector<const char*> edits;
    };
    const Case cases[] = {{"no edit", {}}, {"edited and back", {"3", "1.5"}}, {"same value", {"1.50"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = Open();
        for (const char* text : c.edits) ASSERT_TRUE(EditCell(editor->GetGrid(), 1, wxString::FromUTF8(text)));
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
    EditCell(editor->GetGrid(), 1, wxS("abc"));
    EXPECT_DOUBLE_EQ(Flow(), 1.5);
    EXPECT_EQ(editor->GetGrid()->GetCellValue(1, 0), wxS("1.5"));
    EXPECT_FALSE(editor->HasChanges());
}

TEST_F(DetailEditorTest, FillingStopsAtADetailOfAnotherType) {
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
    EditCell(grid, 2, wxS("9"));
    EXPECT_DOUBLE_EQ(Flow(), 1.5);
    Press(*editor, DetailEditor::ID_APPLY);
    EXPECT_EQ(editor->GetReturnCode(), DetailEditor::kUnchanged);
}

TEST_F(DetailEditorTest, AnEmptyMapGivesNoRows) {
    details.clear();
    auto editor = Open();
    EXPECT_EQ(editor->GetGrid()->GetNumberRows(), 0);
    Press(*editor, DetailEditor::ID_APPLY);
    EXPECT_EQ(editor->GetReturnCode(), DetailEditor::kUnchanged);
}

} // namespace
