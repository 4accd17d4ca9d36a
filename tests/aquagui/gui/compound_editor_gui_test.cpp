// The compound editor driven as a user does: fields committed with Enter,
// choices picked, Save / Clear pressed, the window closed; the caller's
// compound checked afterwards.
#include <aquagui/compounds/compound_editor.h>
#include <aquagui/controls/dv_choice.h>

#include "gui_helpers.h"
#include "gui_support.h"
#include "widgets_support.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using widgettest::WidgetFrame;
using Ids = CompoundEditorPanel::controIds;

// A small table for the formula parser. Formulas in these tests may use only these six elements.
// Symbol, name, mass, number and oxidation numbers are each element's own; the remaining fields
// are alike for all, with the values ElementListShowsThePeriodicSystemData expects.
std::vector<Element> PeriodicTable() {
    const auto e = [](const char* symbol, const char* name, double mass, int number, const char* oxidation) {
        return Element(symbol, name, mass, number, "Metal", "[Ar] 4s2", 2, "IIA", 4, "Solid", oxidation, 2);
    };
    return {e("H", "Hydrogen", 1.008, 1, "+1,-1"), e("C", "Carbon", 12.011, 6, "+4,-4"),
            e("O", "Oxygen", 15.999, 8, "-2"),     e("Na", "Sodium", 22.990, 11, "+1"),
            e("Cl", "Chlorine", 35.45, 17, "-1"),  e("Ca", "Calcium", 40.078, 20, "+2")};
}

// The compound takes over the parser it is given, with its own copy of the table. Acid-base type
// and ionic charge are plain ints, so a test can also pass codes the editor has no entry for.
Compound MakeCompound(int id, const std::string& name, const std::string& formula, int acidBase = Compound::WeakAcid,
                      int ionicCharge = Compound::Anion) {
    return Compound(std::make_unique<ChemicalFormulaParser>(PeriodicTable()), id, name, formula, 6.35, 2, 4, acidBase,
                    ionicCharge, "Carbonates");
}

// What a user's Enter in a field does: the text, then the control's own
// Enter event (through its validator to the panel).
void Commit(wxTextCtrl* field, const wxString& text) {
    // A failed ASSERT leaves only this helper, not the calling test, and is allowed here because
    // the function returns nothing.
    ASSERT_NE(field, nullptr);
    field->SetValue(text);
    field->MarkDirty(); // as typing leaves it
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    enter.SetString(text);
    field->GetEventHandler()->ProcessEvent(enter);
}

// The click is handled before this returns, including a message box it opens. A ModalAnswerer must
// therefore exist before the call, and its count can be checked directly after it.
void Press(wxButton* button) {
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Opens the editor in two ways: Open shows it without blocking, for tests that inspect the fields,
// and RunModal runs it as callers do, for tests that need its return code.
class CompoundEditorTest : public WidgetFrame {
protected:
    // The dialog works on the caller's compound by reference, so the compound must be declared
    // before the dialog and outlive it.
    std::unique_ptr<CompoundEditorDialog> Open(Compound& compound) {
        auto dialog = std::make_unique<CompoundEditorDialog>(compound, frame, wxID_ANY, wxS("Compound editor"),
                                                             wxDefaultPosition, wxSize(1200, 500));
        dialog->Show();
        guitest::Settle();
        return dialog;
    }
    static wxTextCtrl* Field(CompoundEditorDialog& dialog, Ids id) { return dialog.GetPanel()->GetTextControl(id); }
    static wxString Text(CompoundEditorDialog& dialog, Ids id) { return Field(dialog, id)->GetValue(); }
    // Commits and waits until the controller showed the edit.
    static void Edit(CompoundEditorDialog& dialog, Ids id, const wxString& text) {
        Commit(Field(dialog, id), text);
        guitest::Settle();
    }

    // Runs the dialog modally; `user` acts once the modal loop runs, and
    // what it posts is handled inside that loop. A dialog the user's acts
    // did not end is ended with kStillOpen (the fallback timer keeps a fault
    // from hanging the run).
    static constexpr int kStillOpen = 4242;
    // ShowModal blocks, so the user's acts are queued beforehand and run once its loop is going.
    // The timer starts only after they are done. The lambda may capture by reference, because this
    // function does not return until the loop has ended. The result tells a dialog ended by the
    // user from one that had to be stopped.
    static int RunModal(CompoundEditorDialog& dialog, const std::function<void()>& user) {
        wxTimer fallback;
        fallback.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
            // The acts may already have ended the modal loop by the time the timer fires, and
            // EndModal is valid only for a dialog that is still modal.
            if (dialog.IsModal()) dialog.EndModal(kStillOpen);
        });
        dialog.CallAfter([&] {
            user();
            fallback.StartOnce(testsupport::kDisplayPatienceMs);
        });
        return dialog.ShowModal();
    }
};

TEST_F(CompoundEditorTest, OpensOnTheCompoundAndClosesAtOnceWithoutAQuestion) {
    Compound compound = MakeCompound(17, "Sodium hydrogen carbonate", "NaHCO3");
    // Built directly rather than with Open, which would already show the dialog before RunModal
    // calls ShowModal.
    CompoundEditorDialog dialog(compound, frame, wxID_ANY, wxS("Compound editor"));
    CompoundEditorPanel* panel = dialog.GetPanel();
    EXPECT_EQ(panel->GetTextControl(Ids::ID_NAME)->GetValue(), wxS("Sodium hydrogen carbonate"));
    EXPECT_EQ(panel->GetTextControl(Ids::ID_FORMULA)->GetValue(), wxS("NaHCO3"));
    EXPECT_EQ(panel->GetTextControl(Ids::ID_CATEGORY)->GetValue(), wxS("Carbonates"));
    EXPECT_EQ(panel->GetChoiceControl(Ids::ID_ACID_BASE)->GetID(), Compound::WeakAcid);
    EXPECT_EQ(panel->GetChoiceControl(Ids::ID_IONIC_CHARGE)->GetID(), Compound::Anion);
    // NaHCO3 has one row for each different element, Na, H, C and O, not one for each atom.
    EXPECT_EQ(panel->GetElementList()->GetItemCount(), 4);
    // Nothing is edited yet, so there is nothing to save, whereas clearing is possible at any
    // time.
    EXPECT_FALSE(panel->GetSaveButton()->IsEnabled());
    EXPECT_TRUE(panel->GetClearButton()->IsEnabled());

    // Answers only what the editor asks once it runs (not the editor itself).
    std::optional<testsupport::ModalAnswerer> answer;
    const int result = RunModal(dialog, [&] {
        answer.emplace(wxID_NO);
        dialog.Close();
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(answer->Count(), 0);
    EXPECT_EQ(compound.GetName(), "Sodium hydrogen carbonate");
    EXPECT_EQ(compound.GetId(), 17);
}

TEST_F(CompoundEditorTest, AFormulaDerivesElementsAndWeightAndAChargedOneGivesNone) {
    Compound compound = MakeCompound(1, "Salt", "");
    auto dialog = Open(compound);
    CompoundEditorPanel* panel = dialog->GetPanel();
    EXPECT_EQ(panel->GetElementList()->GetItemCount(), 0);

    Edit(*dialog, Ids::ID_FORMULA, wxS("CaCO3"));
    EXPECT_TRUE(panel->GetSaveButton()->IsEnabled());
    const CompoundEditorPanel::Data data = panel->GetData();
    ASSERT_EQ(data.elements.size(), 3u);
    EXPECT_EQ(panel->GetElementList()->GetItemCount(), 3);
    // CaCO3 weighs 40.078 + 12.011 + 3 * 15.999 = 100.086. Calcium is the base element, so its
    // share is about 40.04 percent and its oxidation number "+2" is the one shown.
    EXPECT_NEAR(data.molecularWeight, 40.078 + 12.011 + 3 * 15.999, 1e-9);
    EXPECT_NEAR(data.baseElementFraction, 100.0 * 40.078 / (40.078 + 12.011 + 3 * 15.999), 1e-6);
    EXPECT_EQ(data.oxidationNumbers, wxS("+2"));
    EXPECT_FALSE(Text(*dialog, Ids::ID_MOLECULAR_WEIGHT).empty());

    // Sodium is in the table, but the charge sign makes the formula yield no elements. The rows of
    // the previous formula must go as well.
    Edit(*dialog, Ids::ID_FORMULA, wxS("Na+"));
    EXPECT_EQ(panel->GetElementList()->GetItemCount(), 0);
    EXPECT_TRUE(panel->GetData().elements.empty());
}

TEST_F(CompoundEditorTest, ElementListShowsThePeriodicSystemData) {
    Compound compound = MakeCompound(1, "Calcium chloride", "CaCl2");
    auto dialog = Open(compound);
    CompoundElementListCtrl* list = dialog->GetPanel()->GetElementList();
    ASSERT_EQ(list->GetItemCount(), 2);
    // The order of the rows is not taken for granted: calcium is looked up, and with two rows 1 -
    // row is chlorine, whose count in CaCl2 is 2.
    const int row = list->GetItem(0).element.element == "Ca" ? 0 : 1;
    struct Case {
        int column;
        const char* text;
    };
    const Case cases[] = {{0, "Ca"}, {1, "Calcium"}, {2, "1"}, {3, "40.078"}, {4, "Metal"}, {5, "20"}, {6, "[Ar] 4s2"},
                          {7, "2"},  {8, "IIA"},     {9, "4"}, {10, "Solid"}, {11, "+2"},   {12, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(list->GetItemText(row, c.column), wxString::FromUTF8(c.text));
    }
    EXPECT_EQ(list->GetItemText(1 - row, 2), wxS("2"));
    // Two rows have the indexes 0 and 1, so 2 is the first one that must throw.
    EXPECT_THROW(list->GetItem(2), std::out_of_range);
}

TEST_F(CompoundEditorTest, TheElementListShowsEveryColumnInFull) {
    // At the size the feed composition opens it, and after a formula whose
    // elements bring other texts.
    Compound compound = MakeCompound(1, "Calcium hydrogen carbonate", "Ca(HCO3)2");
    auto dialog = Open(compound);
    CompoundElementListCtrl* list = dialog->GetPanel()->GetElementList();
    const auto columnsWidth = [list] {
        int width = 0;
        for (int column = 0; column < list->GetColumnCount(); ++column) width += list->GetColumnWidth(column);
        return width;
    };
    // The first formula is the one already shown. The second replaces its rows, so the widths have
    // to hold after a refill too.
    for (const char* formula : {"Ca(HCO3)2", "NaCl"}) {
        SCOPED_TRACE(formula);
        Edit(*dialog, Ids::ID_FORMULA, wxString::FromUTF8(formula));
        // Without rows the width checks below would pass on an empty list and prove nothing.
        ASSERT_GT(list->GetItemCount(), 0);
        // The dialog asks for the room of every column...
        EXPECT_GE(list->GetMinSize().x, columnsWidth());
        EXPECT_GE(dialog->GetMinClientSize().x, list->GetMinSize().x);
        EXPECT_GE(dialog->GetSize().x, 1200) << "never narrower than asked for";
        EXPECT_GE(dialog->GetSize().y, 500);
        // ...and has it wherever the screen is wide enough.
        if (wxGetDisplaySize().x >= dialog->GetMinSize().x) {
            EXPECT_LE(columnsWidth(), list->GetClientSize().x);
        }
    }
}

// Entering pKa fills in the other three values. pKa and pKb add up to 14, so 4.75 gives 9.25, and
// Ka and Kb are ten to the negative power of each, about 1.78e-5 and 5.62e-10. The tolerances
// shrink with these sizes, as a looser one would accept almost anything for Kb.
TEST_F(CompoundEditorTest, PkaDerivesKaPkbAndKb) {
    Compound compound = MakeCompound(1, "Acetic acid", "C2H4O2");
    auto dialog = Open(compound);
    Edit(*dialog, Ids::ID_PKA, wxS("4.75"));
    const CompoundEditorPanel::Data data = dialog->GetPanel()->GetData();
    EXPECT_DOUBLE_EQ(data.pKa, 4.75);
    EXPECT_NEAR(data.Ka, std::pow(10.0, -4.75), 1e-12);
    EXPECT_NEAR(data.pKb, 9.25, 1e-12);
    EXPECT_NEAR(data.Kb, std::pow(10.0, -9.25), 1e-16);
    EXPECT_EQ(Text(*dialog, Ids::ID_PKB), wxS("9.25"));
}

TEST_F(CompoundEditorTest, SaveEndsTheDialogAndTheCompoundKeepsItsId) {
    Compound compound = MakeCompound(23, "Old name", "NaCl");
    CompoundEditorDialog dialog(compound, frame, wxID_ANY, wxS("Compound editor"));
    const int result = RunModal(dialog, [&] {
        Commit(Field(dialog, Ids::ID_NAME), wxS("Natriumchlorid \u00fc"));
        Commit(Field(dialog, Ids::ID_FORMULA), wxS("NaCl"));
        Commit(Field(dialog, Ids::ID_VALENCY), wxS("1"));
        // The three commits are handled together here. The Save button is enabled only as a result
        // of that, so it is checked and pressed afterwards.
        guitest::Settle();
        EXPECT_TRUE(dialog.GetPanel()->GetSaveButton()->IsEnabled());
        Press(dialog.GetPanel()->GetSaveButton());
    });
    EXPECT_EQ(result, wxID_SAVE);
    EXPECT_EQ(compound.GetName(), "Natriumchlorid \xc3\xbc");
    EXPECT_EQ(compound.GetFormula(), "NaCl");
    EXPECT_EQ(compound.GetValency(), 1);
    EXPECT_EQ(compound.GetId(), 23);
    EXPECT_TRUE(dialog.IsSaved());
    // Saving makes the current state the saved one, so the button is disabled again until the next
    // edit.
    EXPECT_FALSE(dialog.GetPanel()->GetSaveButton()->IsEnabled());
}

// Both fields are required, and each has its own message. A refused save must leave everything as
// it was: the dialog open, the edits unsaved and the caller's compound with its old name and
// formula.
TEST_F(CompoundEditorTest, SaveWithoutNameOrFormulaExplainsAndKeepsTheDialogOpen) {
    struct Case {
        const char* name;
        const char* formula;
        const char* message;
    };
    const Case cases[] = {{"", "NaCl", "Please enter a name"}, {"Salt", "", "Please enter a formula"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Compound compound = MakeCompound(5, "Before", "NaCl");
        auto dialog = Open(compound);
        Edit(*dialog, Ids::ID_NAME, wxString::FromUTF8(c.name));
        Edit(*dialog, Ids::ID_FORMULA, wxString::FromUTF8(c.formula));
        {
            testsupport::ModalAnswerer answer(wxID_OK);
            Press(dialog->GetPanel()->GetSaveButton());
            EXPECT_EQ(answer.Count(), 1);
            EXPECT_EQ(answer.LastMessage(), wxString::FromUTF8(c.message));
            EXPECT_EQ(answer.LastTitle(), wxS("Error"));
        }
        guitest::Settle();
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_FALSE(dialog->IsSaved());
        EXPECT_EQ(compound.GetName(), "Before");
        EXPECT_EQ(compound.GetFormula(), "NaCl");
    }
}

// The answer decides: No keeps the dialog open with the edit still in its field, Yes closes it and
// drops the edit. In neither case does the compound change, since only saving writes to it.
TEST_F(CompoundEditorTest, ClosingWithUnsavedChangesAsks) {
    Compound compound = MakeCompound(5, "Before", "NaCl");
    auto dialog = Open(compound);
    Edit(*dialog, Ids::ID_NAME, wxS("After"));
    {
        testsupport::ModalAnswerer answer(wxID_NO);
        // Close returns false when the close event was vetoed, which is how the answer No shows up
        // here.
        EXPECT_FALSE(dialog->Close());
        EXPECT_EQ(answer.Count(), 1);
        EXPECT_EQ(answer.LastMessage(), wxS("There are unsaved changes. Do you really want to close?"));
        EXPECT_EQ(answer.LastTitle(), wxS("Close editor"));
    }
    guitest::Settle();
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(Text(*dialog, Ids::ID_NAME), wxS("After"));
    {
        testsupport::ModalAnswerer answer(wxID_YES);
        dialog->Close();
        EXPECT_EQ(answer.Count(), 1);
    }
    guitest::Settle();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(compound.GetName(), "Before");
}

// Clear concerns the editor's contents only. It also settles the unsaved edit, so closing
// afterwards asks nothing, and the caller's compound keeps its name and formula.
TEST_F(CompoundEditorTest, ClearEmptiesTheEditorButKeepsTheCategoryAndAsksNothingOnClose) {
    Compound compound = MakeCompound(5, "Soda", "NaHCO3");
    auto dialog = Open(compound);
    // An unsaved edit is made first, because otherwise a close without a question would prove
    // nothing about Clear.
    Edit(*dialog, Ids::ID_NAME, wxS("Edited"));
    Press(dialog->GetPanel()->GetClearButton());
    guitest::Settle();
    const CompoundEditorPanel::Data data = dialog->GetPanel()->GetData();
    EXPECT_EQ(data.name, wxString());
    EXPECT_EQ(data.formula, wxString());
    // The valency field shows its lower limit (1) for the cleared 0.
    EXPECT_EQ(Text(*dialog, Ids::ID_VALENCY), wxS("1"));
    EXPECT_EQ(data.pKa, 0.0);
    EXPECT_EQ(data.category, wxS("Carbonates"));
    EXPECT_EQ(dialog->GetPanel()->GetElementList()->GetItemCount(), 0);
    EXPECT_TRUE(dialog->IsSaved());
    EXPECT_FALSE(dialog->GetPanel()->GetSaveButton()->IsEnabled());
    // Set to No on purpose: had a question come up, this answer would have kept the dialog open.
    testsupport::ModalAnswerer answer(wxID_NO);
    EXPECT_TRUE(dialog->Close());
    EXPECT_EQ(answer.Count(), 0);
    EXPECT_EQ(compound.GetName(), "Soda");
    EXPECT_EQ(compound.GetFormula(), "NaHCO3");
}

TEST_F(CompoundEditorTest, ChoicesListTheirEntriesInOrderAndStoreTheirCodes) {
    Compound compound = MakeCompound(5, "Soda", "NaHCO3", Compound::Neutral, Compound::NeutralCharge);
    auto dialog = Open(compound);
    dvChoice* charge = dialog->GetPanel()->GetChoiceControl(Ids::ID_IONIC_CHARGE);
    dvChoice* acidBase = dialog->GetPanel()->GetChoiceControl(Ids::ID_ACID_BASE);
    ASSERT_EQ(charge->GetCount(), 3u);
    EXPECT_EQ(charge->GetString(0), wxS("Neutral"));
    EXPECT_EQ(charge->GetString(1), wxS("Cation"));
    EXPECT_EQ(charge->GetString(2), wxS("Anion"));
    ASSERT_EQ(acidBase->GetCount(), 5u);
    EXPECT_EQ(acidBase->GetString(4), wxS("Weak base"));

    // Positions and codes are different things: Anion is the third entry, index 2, but is stored
    // as 1.
    guitest::Choose(charge, 2);
    guitest::Choose(acidBase, 3);
    guitest::Settle();
    EXPECT_EQ(dialog->GetPanel()->GetData().ionicCharge, Compound::Anion);
    EXPECT_EQ(dialog->GetPanel()->GetData().acidBase, Compound::StrongBase);
    Press(dialog->GetPanel()->GetSaveButton());
    guitest::Settle();
    EXPECT_EQ(compound.GetIonicCharge(), 1);
    EXPECT_EQ(compound.GetAcidBaseType(), Compound::StrongBase);
}

// The codes 9 and 7 match no entry. Editing only the name and saving must not replace them by the
// code of some entry, so the ionic charge comes back as 7.
TEST_F(CompoundEditorTest, CodesWithoutAnEntryShowNoSelectionAndAreKept) {
    Compound compound = MakeCompound(5, "Odd", "NaCl", 9, 7);
    auto dialog = Open(compound);
    EXPECT_EQ(dialog->GetPanel()->GetChoiceControl(Ids::ID_ACID_BASE)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dialog->GetPanel()->GetChoiceControl(Ids::ID_IONIC_CHARGE)->GetSelection(), wxNOT_FOUND);
    Edit(*dialog, Ids::ID_NAME, wxS("Odd salt"));
    Press(dialog->GetPanel()->GetSaveButton());
    guitest::Settle();
    EXPECT_EQ(compound.GetName(), "Odd salt");
    EXPECT_EQ(compound.GetIonicCharge(), 7);
}

// A refused formula is explained once, and the field returns to "NaCl". The refusal is no edit
// either, so the dialog still counts as saved.
TEST_F(CompoundEditorTest, AFormulaBeyondTheBoundIsRefusedAndTheOldOneStays) {
    Compound compound = MakeCompound(5, "Salt", "NaCl");
    auto dialog = Open(compound);
    // Exactly as long as allowed. The last part of the test shows that this length is still
    // accepted.
    const std::string longest(DBObjects::kMaxCompoundFormulaLength, 'H');
    // One character too many, or as many characters but one of them two
    // bytes long, as the bound is measured wherever formulas enter.
    for (const wxString& formula : {wxString(longest + "H"), wxString::FromUTF8(longest.substr(1) + "\xc2\xb7")}) {
        // Only the tail goes into the trace, where the two formulas differ. substr throws if the
        // text is shorter than 120 bytes, so a much smaller bound would need another offset here.
        SCOPED_TRACE(formula.utf8_string().substr(120));
        testsupport::ModalAnswerer answer(wxID_OK);
        Edit(*dialog, Ids::ID_FORMULA, formula);
        EXPECT_EQ(answer.Count(), 1);
        EXPECT_TRUE(answer.LastMessage().StartsWith(wxS("The formula is too long")));
        EXPECT_EQ(Text(*dialog, Ids::ID_FORMULA), wxS("NaCl"));
        EXPECT_EQ(dialog->GetPanel()->GetData().formula, wxS("NaCl"));
        EXPECT_TRUE(dialog->IsSaved());
    }

    testsupport::ModalAnswerer none(wxID_OK);
    Edit(*dialog, Ids::ID_FORMULA, wxString(longest));
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(dialog->GetPanel()->GetData().formula, wxString(longest));
    // However many atoms there are, hydrogen alone makes a single row.
    EXPECT_EQ(dialog->GetPanel()->GetElementList()->GetItemCount(), 1);
}

TEST_F(CompoundEditorTest, InsertRowsReplacesTheRows) {
    // Lives on the stack although it has a parent. It is destroyed at the end of the test, ahead
    // of the fixture's panel, and takes itself off the panel's children.
    CompoundElementListCtrl list(panel, wxID_ANY);
    const auto table = PeriodicTable();
    const std::vector<Compound::CompoundElement> two{{table[0], 2}, {table[2], 1}};
    const std::vector<Compound::CompoundElement> three{{table[3], 1}, {table[4], 1}, {table[5], 1}};
    // The return value is the number of rows in the list afterwards. InsertRows starts from an
    // empty list, so 2 is followed by 3 and not 5, while InsertRow adds to what is there and gives
    // 4.
    EXPECT_EQ(list.InsertRows(two), 2);
    EXPECT_EQ(list.InsertRows(three), 3);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItem(0).element.element, "Na");
    EXPECT_EQ(list.InsertRow({table[0], 1}), 4);
    list.ClearList();
    EXPECT_EQ(list.GetItemCount(), 0);
}

} // namespace
