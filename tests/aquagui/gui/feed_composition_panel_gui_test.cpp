// The feed composition panel in the example host's frame on the ion-exchange
// test module's sample project: its buttons, how it shows a composition in
// its grids and fields, its compound list, and the dialogs it offers the
// controller (duplicates, compound choice, files).
#include "project_panel_fixture.h"
#include "gui_helpers.h"
#include "gui_support.h"
#include "visible_text.h"

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>
#include <aquagui/compounds/feed_composition_controller.h>
#include <aquagui/compounds/feed_composition_panel.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquaproject/iex_project.h>
#include <aquashared/compound.h>
#include <aquashared/feed_composition.h>

#include "log_capture.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Searches depth first: a child is tested before its own descendants, and the whole subtree of one
// child before the next sibling. The parent itself is not tested, and nullptr means that nothing
// of type T lies below it. With several matches the first in child order wins, so a dialog with
// two grids would yield only the first.
template <class T>
T* FindChild(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
        if (T* deeper = FindChild<T>(child)) return deeper;
    }
    return nullptr;
}

// The cells of the grid's columns [first, last] whose text is wider than
// their column.
std::vector<std::string> CutCells(wxGrid* grid, int first, int last) {
    // The texts are collected rather than counted, so that a failed comparison with an empty
    // vector prints exactly which values were cut.
    std::vector<std::string> cut;
    const wxFont font = grid->GetDefaultCellFont();
    for (int row = 0; row < grid->GetNumberRows(); ++row)
        for (int column = first; column <= last; ++column) {
            // A text of 50 pixels in a column of 53 counts as cut at normal scaling, since 50 + 4
            // > 53. A hidden column has width 0, so even its empty cells are reported (0 + 4 > 0);
            // callers must pass ranges of visible columns only.
            int width = 0;
            int height = 0;
            // The font is passed explicitly because the grid window's own font, which
            // GetTextExtent would otherwise use, can differ from the font of the cells.
            grid->GetTextExtent(grid->GetCellValue(row, column), &width, &height, nullptr, nullptr, &font);
            // The cell renderer keeps a margin on each side.
            if (width + grid->FromDIP(4) > grid->GetColSize(column))
                cut.push_back(grid->GetCellValue(row, column).utf8_string());
        }
    return cut;
}

// Tests either show a panel on its own through ShowBare or build a controller around it and keep
// that in m_controller. The fixture base supplies the frame, the project and changeIds, the record
// of what the panel reported.
class FeedCompositionPanelTest : public guitest::ProjectPanelFixture {
protected:
    // The controller was handed raw pointers to the project and the panel, so it goes before the
    // base fixture tears down. Left to the destructor, it would outlive TearDown. In tests without
    // a controller the reset does nothing.
    void TearDown() override {
        m_controller.reset();
        ProjectPanelFixture::TearDown();
    }

    // Creates the project first and shows the panel without a controller, so nothing but the test
    // itself fills the panel or reacts to it. The panel is a child window and belongs to its
    // parent; callers must not delete it.
    FeedCompositionPanel* ShowBare() {
        iex::IEXProject& project = CreateIexProject();
        auto* panel = new FeedCompositionPanel(PanelParent(), wxID_ANY, Frame()->GetStatusBar());
        return ShowPanel(panel, project);
    }

    // Only name, formula, acid/base code and valency vary; the rest is fixed. The codes used here
    // are 0, which the grid shows as "Neutral", and 2, shown as "Weak acid". Each call builds a
    // new formula parser from the master database's elements, which the compound then owns.
    Compound MakeCompound(const char* name, const char* formula, int acidBase, int valency) const {
        return Compound(std::make_unique<ChemicalFormulaParser>(MasterDatabase::GetElementsFromPeriodicSystem()), -1,
                        name, formula, 4.76, valency, 0, acidBase, 0, "");
    }

    // Stays null unless a test needs the panel wired to the project and the database.
    std::unique_ptr<FeedCompositionPanelController> m_controller;
};

// The duplicate dialog: the box ticked with a decision for all, or a
// decision per row; ended with `answer`.
class ResolveDuplicates : public wxExpectModalBase<wxDialog, ResolveDuplicates> {
public:
    // `rows` holds the decisions by grid row and `forAll` the text to pick for all; an empty
    // `forAll` leaves the box unticked. `shown`, if given, receives each row's name and details
    // and must outlive the dialog call.
    ResolveDuplicates(int answer, std::vector<wxString> rows, wxString forAll = wxString(),
                      std::vector<wxString>* shown = nullptr)
        : m_answer(answer), m_rows(std::move(rows)), m_forAll(std::move(forAll)), m_shown(shown) {}

protected:
    // Runs in place of the modal loop, and its return value becomes the result of ShowModal. The
    // setters used here send no user events, so the answers reach the panel only through what it
    // reads from the controls afterwards.
    int OnInvoked(wxDialog* dialog) const override {
        auto* grid = FindChild<wxGrid>(dialog);
        if (m_shown != nullptr)
            for (int row = 0; row < grid->GetNumberRows(); ++row)
                m_shown->push_back(grid->GetCellValue(row, 0) + wxS(" / ") + grid->GetCellValue(row, 2));
        if (!m_forAll.empty()) {
            FindChild<wxCheckBox>(dialog)->SetValue(true);
            FindChild<wxChoice>(dialog)->SetStringSelection(m_forAll);
        }
        // Rows beyond the given decisions keep what the dialog put there, so an empty list leaves
        // every row untouched. There must not be more decisions than grid rows.
        for (std::size_t row = 0; row < m_rows.size(); ++row) grid->SetCellValue(static_cast<int>(row), 3, m_rows[row]);
        return m_answer;
    }

private:
    int m_answer;
    std::vector<wxString> m_rows;
    wxString m_forAll;
    // A pointer because OnInvoked is const and could not fill a member vector.
    std::vector<wxString>* m_shown;
};

// The compound choice confirmed without a tick.
class TickNothing : public wxExpectModalBase<wxMultiChoiceDialog, TickNothing> {
protected:
    int OnInvoked(wxMultiChoiceDialog* dialog) const override {
        // An empty selection clears whatever ticks the dialog opened with, so the confirmation
        // really carries no compound.
        dialog->SetSelections(wxArrayInt());
        return wxID_OK;
    }
};

// Stands in for the user in a file dialog. A cancel returns at once and leaves the path alone; an
// OK first makes the dialog report the wanted path.
class AnswerFileDialog : public wxExpectModalBase<wxFileDialog, AnswerFileDialog> {
public:
    AnswerFileDialog(const wxString& path, int answer) : m_path(path), m_answer(answer) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        if (m_answer != wxID_OK) return m_answer;
        // The dialog has to be shown here because the expectation replaces the modal loop that
        // would show it. A file chooser may take up a path only while events are processed, so the
        // loop runs until GetPath reports one. Nothing else would close the window again, hence
        // the Hide.
        dialog->Show();
        dialog->SetPath(m_path);
        testsupport::RunLoopUntil([&] { return !dialog->GetPath().empty(); });
        dialog->Hide();
        return m_answer;
    }

private:
    wxString m_path;
    int m_answer;
};

TEST_F(FeedCompositionPanelTest, AFreshPanelOffersNewOnlyAndShowsEmptyGrids) {
    // No controller is attached, so these are the states the panel gives itself: no compound
    // selected (-1), no rows, and no change reported while it was built.
    FeedCompositionPanel* panel = ShowBare();
    EXPECT_TRUE(panel->GetNewButton()->IsEnabled());
    EXPECT_FALSE(panel->GetEditButton()->IsEnabled());
    EXPECT_FALSE(panel->GetDeleteButton()->IsEnabled());
    EXPECT_EQ(panel->GetFeedGrid()->GetNumberCols(), 14);
    EXPECT_EQ(panel->GetEffluentGrid()->GetNumberCols(), 12);
    EXPECT_EQ(panel->GetFeedGrid()->GetNumberRows(), 0);
    EXPECT_EQ(panel->GetFeedGrid()->GetColLabelValue(9), wxString::FromUTF8("µeq/l"));
    EXPECT_EQ(panel->GetSelectedElementID(), -1);
    EXPECT_TRUE(changeIds.empty());
}

TEST_F(FeedCompositionPanelTest, ACompositionIsShownWithItsDecimalsAndPhMode) {
    FeedCompositionPanel* panel = ShowBare();
    FeedComposition composition;
    composition.AddCompound(MakeCompound("Calcium carbonate", "CaCO3", 0, 2));
    composition.AddCompound(MakeCompound("Acetic acid", "C2H4O2", 2, 1));
    // The two compounds are entered in different units. Acetic acid's 1.234567891 mg/l at about
    // 60.05 g/mol and valency 1 is about 0.0206 meq/l, which with the 3 meq/l of calcium carbonate
    // gives the total of 3.0206 checked below.
    composition.SetFeedConcentrationMeql(0, 3.0);
    composition.SetFeedConcentrationMgl(1, 1.234567891);
    struct Case {
        const char* name;
        bool adjust;
    };
    for (const Case c : {Case{"derived pH", false}, Case{"adjusted pH", true}}) {
        SCOPED_TRACE(c.name);
        // The same composition is shown both times with only this flag changed, so any difference
        // in the panel comes from the pH mode.
        composition.SetPhAdjustment(c.adjust);
        panel->SetComposition(composition);
        wxGrid* grid = panel->GetFeedGrid();
        ASSERT_EQ(grid->GetNumberRows(), 2);
        EXPECT_EQ(grid->GetCellValue(0, 7), wxS("3")) << "trailing zeros go";
        EXPECT_EQ(grid->GetCellValue(1, 5), wxS("1.2346")) << "four decimals";
        // This column is the mg/l value times a million, which leaves three decimals; the limit of
        // five must not pad them with zeros.
        EXPECT_EQ(grid->GetCellValue(1, 11), wxS("1234567.891")) << "five decimals at most";
        EXPECT_EQ(grid->GetCellValue(0, 12), wxS("7")) << "a neutral compound";
        EXPECT_EQ(grid->GetCellValue(0, 2), wxS("Neutral"));
        EXPECT_EQ(grid->GetCellValue(1, 2), wxS("Weak acid"));
        EXPECT_EQ(grid->GetColSize(12) == 0, c.adjust) << "the compounds' pH is hidden while adjusted";
        EXPECT_EQ(panel->GetPhField()->IsEditable(), c.adjust);
        EXPECT_EQ(panel->GetAdjustPhBox()->GetValue(), c.adjust);
        EXPECT_EQ(panel->GetFeedTotalFields()[2]->GetValue(), wxS("3.0206")) << "meq/l total";
        // The field shows rounded text while the data keeps the total unrounded, hence the exact
        // comparison.
        EXPECT_EQ(panel->GetData().feedTotal[2], composition.GetFeedTotals()[2]);
        // Shown again (the grids are relabelled then), the pH column stays as it was.
        panel->Hide();
        panel->Show();
        guitest::Settle();
        EXPECT_EQ(grid->GetColSize(12) == 0, c.adjust) << "after showing the panel again";
    }
    EXPECT_TRUE(changeIds.empty()) << "showing a composition reports nothing";
}

TEST_F(FeedCompositionPanelTest, TwoSelectedCompoundsAllowDeleteButNotEdit) {
    iex::IEXProject& project = CreateIexProject();
    // Inserted out of alphabetical order on purpose of the check below: the list sorts by name, so
    // item 0 is Acetic acid, 1 Ammonia and 2 Sodium chloride. The shared formula plays no part
    // here.
    for (const char* name : {"Ammonia", "Acetic acid", "Sodium chloride"})
        ProjectDatabase::InsertOrReplaceCompound(DBObjects::Compound(-1, "", name, "H2O", 0.0, 1, 0, 0, 0, ""));
    auto* panel = new FeedCompositionPanel(PanelParent(), wxID_ANY, Frame()->GetStatusBar());
    m_controller =
        std::make_unique<FeedCompositionPanelController>(&project, std::make_unique<FeedComposition>(), panel);
    ShowPanel(panel, project);
    guitest::Settle();
    wxListView* list = panel->GetCompoundList();
    ASSERT_EQ(list->GetItemCount(), 3);
    struct Case {
        const char* name;
        std::vector<long> selected;
        bool edit;
        bool remove;
    };
    const Case cases[] = {{"one", {0}, true, true}, {"two", {0, 2}, false, true}, {"none", {}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Select adds to a multiple selection, so each case clears the items first. Otherwise
        // "none" would still have items 0 and 2 selected from the case before.
        for (long item = 0; item < list->GetItemCount(); ++item) list->Select(item, false);
        for (long item : c.selected) list->Select(item, true);
        guitest::Settle();
        EXPECT_EQ(panel->GetEditButton()->IsEnabled(), c.edit);
        EXPECT_EQ(panel->GetDeleteButton()->IsEnabled(), c.remove);
        EXPECT_TRUE(panel->GetNewButton()->IsEnabled());
        if (c.selected.size() == 1) {
            EXPECT_EQ(panel->GetData().selectedCompound.name, wxS("Acetic acid")) << "the list is by name";
        } else {
            // With no compound or several selected, the panel offers a blank record instead of one
            // of the selected ones: an empty name and valency 1.
            EXPECT_TRUE(panel->GetData().selectedCompound.name.empty());
            EXPECT_EQ(panel->GetData().selectedCompound.valency, 1);
        }
    }
    // Delete with two selected asks about "these entries"; Yes deletes both.
    list->Select(0, true);
    list->Select(2, true);
    guitest::Settle();
    // The event goes straight to the button's handler and is processed before ProcessEvent
    // returns. The dialog therefore opens inside the wxTEST_DIALOG expression, where the
    // expectation is active.
    wxCommandEvent press(wxEVT_BUTTON, FeedCompositionPanel::kDelete);
    press.SetEventObject(panel->GetDeleteButton());
    wxTEST_DIALOG(panel->GetDeleteButton()->GetEventHandler()->ProcessEvent(press),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Describe("Do you really want to delete these entries?"));
    guitest::Settle();
    const std::vector<DBObjects::Compound> left = ProjectDatabase::GetCompounds();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "Ammonia");
    EXPECT_EQ(list->GetItemCount(), 1);
}

TEST_F(FeedCompositionPanelTest, TheLongestNumbersShowInFullInTheFieldsAndGrids) {
    FeedCompositionPanel* panel = ShowBare();
    // The largest values the medium's fields take, with every decimal their
    // formats show; the temperature in °F of a medium without a range of
    // its own.
    FeedMedium::Data medium;
    // In Celsius this is (1800029.999 - 32) / 1.8, just under a million degrees. The value's unit,
    // the chosen unit and the previous unit agree, as they do when no unit has been switched.
    medium.temperature = Temperature(1800029.999, TemperatureUnit::Fahrenheit);
    medium.temperatureUnit = TemperatureUnit::Fahrenheit;
    medium.previousTemperatureUnit = TemperatureUnit::Fahrenheit;
    medium.density = 999998.999;
    medium.viscosity = 999998.999;
    medium.toc = 999998.999;
    struct Case {
        const char* name;
        double mgl;
    };
    // The concentrations have no upper limit: their texts grow with them.
    const Case cases[] = {{"a strong feed", 999998.12345}, {"a feed far beyond any water", 1.0e11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedComposition composition;
        composition.AddCompound(MakeCompound("Calcium carbonate", "CaCO3", 0, 2));
        composition.AddCompound(MakeCompound("Acetic acid", "C2H4O2", 2, 1));
        composition.SetFeedConcentrationMgl(0, c.mgl);
        // A tiny amount beside the huge one puts very short and very long texts into the same
        // columns.
        composition.SetFeedConcentrationMgl(1, 0.00001);
        composition.SetMedium(medium);
        panel->SetComposition(composition);
        guitest::Settle();
        EXPECT_TRUE(guitest::ShowsEveryTextWhole(panel));
        // Column 12 is in the range, so the compounds' pH must be visible here; hidden, it would
        // be reported as cut.
        EXPECT_EQ(CutCells(panel->GetFeedGrid(), 4, 12), std::vector<std::string>{});
        EXPECT_EQ(CutCells(panel->GetEffluentGrid(), 4, 11), std::vector<std::string>{});
    }
}

TEST_F(FeedCompositionPanelTest, ANarrowWindowCutsNeitherTheMediumChoiceNorAField) {
    iex::IEXProject& project = CreateIexProject();
    for (const char* name : {"Ammonia", "Acetic acid"})
        ProjectDatabase::InsertOrReplaceCompound(DBObjects::Compound(-1, "", name, "H2O", 0.0, 1, 0, 0, 0, ""));
    auto* panel = new FeedCompositionPanel(PanelParent(), wxID_ANY, Frame()->GetStatusBar());
    m_controller =
        std::make_unique<FeedCompositionPanelController>(&project, std::make_unique<FeedComposition>(), panel);
    ShowPanel(panel, project);
    guitest::Settle();
    // FindWindow looks for the id among the box's descendants, and wxDynamicCast gives null for a
    // missing window or another class. The assertion then ends the test before the pointer is
    // used.
    auto* medium = wxDynamicCast(panel->GetMediumBox()->FindWindow(6154), wxChoice);
    ASSERT_NE(medium, nullptr);
    guitest::Choose(medium, medium->FindString(wxS("Ethanol")));
    guitest::Settle();
    // From wide to narrow in one window, so each step also tests shrinking an existing layout. The
    // sizes are scaled from DIPs to mean the same on any display.
    for (const int width : {1260, 900, 600}) {
        SCOPED_TRACE(width);
        Frame()->SetSize(Frame()->FromDIP(wxSize(width, 900)));
        Frame()->Layout();
        guitest::Settle();
        EXPECT_GE(medium->GetSize().x, medium->GetBestSize().x) << "the medium's name shows in full";
        EXPECT_TRUE(guitest::ShowsEveryTextWhole(panel));
        // What the window leaves out is reached by scrolling.
        EXPECT_GE(panel->GetVirtualSize().x, panel->GetBestVirtualSize().x);
    }
}

TEST_F(FeedCompositionPanelTest, TheDuplicateDialogReturnsTheUsersDecisions) {
    FeedCompositionPanel* panel = ShowBare();
    // In each pair the incoming compound comes first, with id -1, and the stored one second. They
    // differ only in id and pKa, so the pKa is what the dialog has to tell them apart.
    const std::vector<FeedCompositionPanel::DuplicateEntry> duplicates = {
        {DBObjects::Compound(-1, "C", "Acetic acid", "C2H4O2", 4.76, 1, 0, 2, 1, ""),
         DBObjects::Compound(3, "C", "Acetic acid", "C2H4O2", 4.5, 1, 0, 2, 1, ""), 0},
        {DBObjects::Compound(-1, "N", "Ammonia", "NH3", 9.25, 1, 0, 4, 2, ""),
         DBObjects::Compound(4, "N", "Ammonia", "NH3", 9.0, 1, 0, 4, 2, ""), 1}};
    struct Case {
        const char* name;
        ResolveDuplicates answer;
        bool cancelled;
        bool all;
        int forAll;
        std::vector<int> decisions;
    };
    // The decisions are coded 0 for skip, 1 for replace and 2 for keep both. The vector holds one
    // decision per row, except after a cancel or a decision for all, when it stays empty and the
    // caller must look at the flags instead.
    const Case cases[] = {
        {"cancel", ResolveDuplicates(wxID_CANCEL, {}), true, false, 0, {}},
        {"untouched rows skip", ResolveDuplicates(wxID_OK, {}), false, false, 0, {0, 0}},
        {"per row", ResolveDuplicates(wxID_OK, {wxS("Keep both"), wxS("Replace")}), false, false, 0, {2, 1}},
        {"replace for all", ResolveDuplicates(wxID_OK, {}, wxS("Replace")), false, true, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedCompositionPanel::DuplicateResolutionResult result;
        wxTEST_DIALOG(result = panel->ShowDuplicateResolutionDialog(duplicates), c.answer);
        EXPECT_EQ(result.cancelled, c.cancelled);
        EXPECT_EQ(result.applyToAll, c.all);
        EXPECT_EQ(result.decisionForAll, c.forAll);
        EXPECT_EQ(result.decisions, c.decisions);
    }
    std::vector<wxString> shown;
    // A further run only collects the texts. The pKa is shown with two decimals, so 4.5 reads
    // "4.50".
    wxTEST_DIALOG(panel->ShowDuplicateResolutionDialog(duplicates), ResolveDuplicates(wxID_OK, {}, {}, &shown));
    EXPECT_EQ(shown, (std::vector<wxString>{wxS("Acetic acid / Existing pKa: 4.50 | Incoming pKa: 4.76"),
                                            wxS("Ammonia / Existing pKa: 9.00 | Incoming pKa: 9.25")}));
}

TEST_F(FeedCompositionPanelTest, TheFileDialogsReturnTheChosenPathOrNothing) {
    FeedCompositionPanel* panel = ShowBare();
    // CreateTempFileName also creates the file, so the dialogs are given a path that exists; it is
    // removed at the end of the test.
    const wxString path = wxFileName::CreateTempFileName(wxS("feedpanel"));
    const wxString names[] = {wxS("Acetic acid"), wxS("Ammonia")};

    // Nothing ticked, but a file chosen: the path with no positions.
    std::pair<wxArrayInt, wxString> chosen;
    // The expectations are met in order: the compound choice opens first, then the file dialog.
    wxTEST_DIALOG(chosen = panel->ShowExportCompoundDialog(2, names), TickNothing(), AnswerFileDialog(path, wxID_OK));
    EXPECT_TRUE(chosen.first.empty());
    EXPECT_EQ(chosen.second, path);

    // `chosen` still holds the path from the first export, so an empty path afterwards must come
    // from the cancelled call.
    wxTEST_DIALOG(chosen = panel->ShowExportCompoundDialog(2, names), TickNothing(),
                  AnswerFileDialog(path, wxID_CANCEL));
    EXPECT_TRUE(chosen.first.empty());
    EXPECT_TRUE(chosen.second.empty());

    std::pair<int, wxString> opened;
    wxTEST_DIALOG(opened = panel->ShowImportFileDialog(), AnswerFileDialog(path, wxID_CANCEL));
    EXPECT_EQ(opened.first, wxID_CANCEL);
    EXPECT_TRUE(opened.second.empty());
    wxTEST_DIALOG(opened = panel->ShowImportFileDialog(), AnswerFileDialog(path, wxID_OK));
    EXPECT_EQ(opened.first, wxID_OK);
    EXPECT_EQ(opened.second, path);
    wxRemoveFile(path);
}

TEST_F(FeedCompositionPanelTest, MessagesReachTheLogAsWritten) {
    FeedCompositionPanel* panel = ShowBare();
    testsupport::LogCapture log;
    // The texts contain format specifiers without arguments. They arrive unchanged only if they
    // are logged as plain text and not used as format strings.
    panel->ShowErrorMessage(wxS("100% of %s"));
    panel->ShowInfoMessage(wxS("done: %d"));
    EXPECT_EQ(log.Messages(), (std::vector<wxString>{wxS("100% of %s"), wxS("done: %d")}));
}

} // namespace
