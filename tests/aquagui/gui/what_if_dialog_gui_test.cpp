// The what-if dialog: searches on the ion-exchange sample project (the
// example host's what-if table "FEED") and on a small model project whose
// calculation the test chooses; undo and redo, how the dialog ends, refused
// entries, rows without details and failed searches.
#include <aquagui/controls/dv_events.h>
#include <aquagui/views/what_if_dialog.h>
#include <aquagui/widgets/dv_helpfileprovider.h>

#include <aquaproject/detail_data.h>
#include <aquaproject/project.h>
#include <aquaproject/project_data.h>

#include "../help_book_writer.h"
#include "gui_helpers.h"
#include "gui_support.h"
#include "log_capture.h"
#include "project_panel_fixture.h"
#include "widgets_support.h"

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Grid column indexes, with column 0 holding the row's name. The found value column shows the
// varied detail and stays empty when that detail is missing. The entry column takes the wanted
// value of the target.
constexpr int kFound = 1;
constexpr int kEnter = 4;

// A module whose calculation is "calc/y" = model("calc/x"), both flows in
// m3/h, counting its runs; it throws when asked to.
class ModelProject : public Project {
public:
    // Leaves the project ready for a search: both details exist and y already fits x. For the
    // model 2x + 1 that means x = 1 and y = 3, the starting values many tests compare with.
    ModelProject(const LoggerRef& logger, std::function<double(double)> model)
        : Project(UserProfile(), logger), m_model(std::move(model)) {
        SetModuleType(wxS("TST"));
        SetUnitSystems();
        // Both details start at 1.0; y gets its real value after the loop, once both can be found
        // by key.
        for (const char* name : {"x", "y"}) {
            DetailData detail(wxS("calc"), name, wxS("double"), wxS("m3/h"));
            detail.SetValue(1.0);
            GetProjectData()->GetDetails()->AddDetail(wxString(wxS("calc/")) + name, detail);
        }
        // Calls the model directly instead of Calculate(), so the run counter is still 0 when a
        // test starts.
        y().SetValue(m_model(1.0));
    }
    // Nothing to build here, because the constructor already adds the details.
    void Create() override {}
    void Init() override {}
    // Counts the run before it can fail, so a run that throws is counted as well. The throw comes
    // before y is written, so y then keeps its previous value.
    void Calculate() override {
        ++calculations;
        if (failing) throw std::runtime_error("the model failed");
        y().SetValue(m_model(x().GetDoubleValue()));
    }
    // Dereferences the lookup without a check, which holds because the constructor adds both keys.
    // The tests pass the address of the returned detail to the dialog, so the project has to
    // outlive the dialog.
    DetailData& x() { return *FindDetail(wxS("calc/x"), -1, -1, -1, -1); }
    DetailData& y() { return *FindDetail(wxS("calc/y"), -1, -1, -1, -1); }

    // Tests read this before and after an action to tell whether a search or a recalculation ran.
    int calculations = 0;
    // Set by a test once the dialog is open, so that the next calculation throws.
    bool failing = false;

private:
    // Must hold a callable, as the constructor already runs it; calling an empty std::function
    // throws.
    std::function<double(double)> m_model;
};

// Owns what a dialog depends on: the help book folder, the help provider and the model projects.
// The dialog gets plain pointers and references to these, so it has to be destroyed before them.
class WhatIfDialogTest : public guitest::ProjectPanelFixture {
protected:
    void SetUp() override {
        guitest::ProjectPanelFixture::SetUp();
        // The book is written before the provider is created on the same folder. If writing fails,
        // the assertion leaves SetUp with help still null; the test body is then skipped and
        // TearDown resets empty pointers, which does no harm.
        ASSERT_TRUE(helpbook::WriteProductBook(helpFolder.Path() / "delvaris6.htb", wxS("Test")));
        help = std::make_unique<DVHelpFileProvider>(helpFolder.Path().string(), std::string());
    }
    void TearDown() override {
        // The dialog goes first, since it was constructed with the help provider and with the
        // frame as its parent. The models are members, so they live on until the fixture itself is
        // destroyed.
        dialog.reset();
        help.reset();
        guitest::ProjectPanelFixture::TearDown();
    }

    // The returned reference stays valid when more models are added: a growing vector moves the
    // unique_ptrs, not the projects they own. This lets a loop make a new model while the previous
    // dialog still points to the old one.
    ModelProject& MakeModel(std::function<double(double)> model) {
        m_models.push_back(std::make_unique<ModelProject>(LoggerRef(log), std::move(model)));
        return *m_models.back();
    }
    /// One row: x varied for the target y.
    static WifRows ModelRows(ModelProject& project) {
        // The first entry of the pair is the detail the search varies, the second the one whose
        // wanted value is entered. Both are addresses inside the project.
        return {{{wxS("Input x"), &project.x()}, {wxS("Result y"), &project.y()}}};
    }
    WhatIfDialog& Open(const WifRows& rows, Project& project) {
        // In a loop the new dialog is constructed before the assignment destroys the previous one,
        // so both exist for a moment. A reference returned by an earlier call is dangling
        // afterwards.
        dialog = std::make_unique<WhatIfDialog>(rows, &project, Frame(), wxID_ANY, wxS("What if"), *help);
        dialog->Show();
        // On some platforms a window appears only once events are processed, so the loop runs
        // until it is really on screen.
        testsupport::RunLoopUntil([&] { return dialog->IsShownOnScreen(); });
        return *dialog;
    }

    // What a user does in a cell: opens its editor, types, leaves it.
    static void Enter(WhatIfDialog& d, int row, int col, const char* text) {
        // The whole entry, including the search it starts, is over when this returns, which is why
        // the tests read results straight after it. The assertion inside only leaves this helper,
        // not the test that called it.
        wxGrid* grid = d.GetGrid();
        // The cursor has to move first, because EnableCellEditControl opens the editor of the cell
        // under the cursor.
        grid->SetGridCursor(row, col);
        grid->EnableCellEditControl();
        // The grid hands out a reference of its own.
        const wxGridCellEditorPtr cell(grid->GetCellEditor(row, col));
        // The editor's control is created when editing starts, so it can be fetched only now. The
        // cast gives null if the cell is edited with something other than a text field.
        auto* editor = dynamic_cast<wxTextCtrl*>(cell->GetControl());
        ASSERT_NE(editor, nullptr);
        editor->SetValue(wxString::FromUTF8(text));
        // Closing the editor is what saves the text into the cell and makes the dialog react to
        // it.
        grid->DisableCellEditControl();
    }
    // Hands the click straight to the button's handler and returns when it has been processed. No
    // pointer or focus is involved, and a disabled button would react too, so the tests check the
    // enabled state separately.
    static void Press(wxWindow* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    // Reads the stored value, not the displayed one, so flows come back in m³/h whatever the
    // display units are. On the sample project, liquid 0 is the blend and 1 the feed. The key must
    // exist, as the result is dereferenced unchecked.
    static double Value(Project& project, const wxString& key, long liquid) {
        return project.FindDetail(key, liquid, -1, -1, -1, -1)->GetDoubleValue();
    }

    testsupport::TempDir helpFolder;
    std::unique_ptr<DVHelpFileProvider> help;
    std::unique_ptr<WhatIfDialog> dialog;

private:
    std::vector<std::unique_ptr<ModelProject>> m_models;
};

TEST_F(WhatIfDialogTest, ShowingTheDialogChangesNothing) {
    iex::IEXProject& project = CreateIexProject();
    // Clears the flag first, so that finding it set at the end could only be due to the dialog.
    project.SetChanged(false);
    const long status = project.GetStatus();
    const double sodium = Value(project, wxS("liquid/na.meql"), 1);
    const double tds = Value(project, wxS("liquid/tds"), 0);
    WhatIfDialog& d = Open(WhatIfGridPairLoader::GetTable(&project, "FEED", {}), project);
    EXPECT_EQ(d.GetGrid()->GetNumberRows(), 2);
    EXPECT_EQ(d.GetGrid()->GetCellValue(0, 0), wxS("Sodium in feed 1"));
    EXPECT_EQ(d.GetGrid()->GetColLabelValue(kFound), wxS("Found value"));
    EXPECT_FALSE(d.GetUndoButton()->IsEnabled());
    EXPECT_FALSE(d.GetRedoButton()->IsEnabled());
    dialog.reset();
    // Lets events still queued after the destruction run, so a late change would show in the
    // checks below.
    guitest::Settle();
    EXPECT_FALSE(project.GetChanged());
    EXPECT_EQ(project.GetStatus(), status);
    // Compared exactly: with no search and no recalculation, not even rounding may differ.
    EXPECT_EQ(Value(project, wxS("liquid/na.meql"), 1), sodium);
    EXPECT_EQ(Value(project, wxS("liquid/tds"), 0), tds);
}

TEST_F(WhatIfDialogTest, ASearchOnTheSampleProjectWithUndoAndRedo) {
    iex::IEXProject& project = CreateIexProject();
    const double sodium = Value(project, wxS("liquid/na.meql"), 1);
    const double tds = Value(project, wxS("liquid/tds"), 0);
    // The wanted 700 has to lie above the present value, or the later check that the sodium rises
    // would make no sense.
    ASSERT_LT(tds, 700.0);
    WhatIfDialog& d = Open(WhatIfGridPairLoader::GetTable(&project, "FEED", {}), project);

    Enter(d, 0, kEnter, "700");
    EXPECT_NEAR(Value(project, wxS("liquid/tds"), 0), 700.0, WhatIfDialog::kTolerance) << "the blend reaches it";
    const double found = Value(project, wxS("liquid/na.meql"), 1);
    EXPECT_GT(found, sodium) << "more sodium in the feed for a saltier blend";
    EXPECT_EQ(d.GetStatus(), wxString());
    EXPECT_EQ(d.GetGrid()->GetCellBackgroundColour(0, 0), *wxWHITE);
    EXPECT_TRUE(project.FindDetail(wxS("liquid/na.meql"), 1, -1, -1, -1, -1)->HasChanged());
    EXPECT_TRUE(d.GetUndoButton()->IsEnabled());
    EXPECT_FALSE(d.GetRedoButton()->IsEnabled());
    widgettest::Screenshot(&d, "what-if-dialog-iso");

    Press(d.GetUndoButton());
    // The input is put back as it was and so matches exactly, while the result below is
    // recalculated and gets a small tolerance.
    EXPECT_EQ(Value(project, wxS("liquid/na.meql"), 1), sodium);
    EXPECT_NEAR(Value(project, wxS("liquid/tds"), 0), tds, 1e-9) << "calculated again for the old input";
    EXPECT_FALSE(d.GetUndoButton()->IsEnabled());
    EXPECT_TRUE(d.GetRedoButton()->IsEnabled());

    Press(d.GetRedoButton());
    // Redo restores the value found before, to the last bit; a new search could end on a slightly
    // different one.
    EXPECT_EQ(Value(project, wxS("liquid/na.meql"), 1), found);
    EXPECT_NEAR(Value(project, wxS("liquid/tds"), 0), 700.0, WhatIfDialog::kTolerance);
    EXPECT_TRUE(d.GetUndoButton()->IsEnabled());
    EXPECT_FALSE(d.GetRedoButton()->IsEnabled());
}

TEST_F(WhatIfDialogTest, ValuesAreEnteredInTheDisplayUnits) {
    iex::IEXProject& project = CreateIexProject();
    // Switched before the dialog opens, so its grid is filled in US units from the start.
    project.ChangeUnitSystemDisplay(wxS("us"));
    WhatIfDialog& d = Open(WhatIfGridPairLoader::GetTable(&project, "FEED", {}), project);
    EXPECT_EQ(d.GetGrid()->GetCellValue(1, 5), wxS("gpm"));
    // 440 gpm times 0.2271247 is about 99.93 m³/h, the value both checks below expect in the
    // project.
    Enter(d, 1, kEnter, "440");
    // 1 gpm is 0.2271247 m³/h in the sample catalogue; the one feed carries the whole blend.
    EXPECT_NEAR(Value(project, wxS("liquid/flow.rate"), 0), 440 * 0.2271247, 1e-3) << "440 gpm is stored in m³/h";
    EXPECT_NEAR(Value(project, wxS("liquid/flow.rate"), 1), 440 * 0.2271247, 1e-3);
    EXPECT_NEAR(d.GetGrid()->GetTable()->GetValueAsDouble(1, kFound), 440.0, 1e-2) << "the found value in gpm";
    widgettest::Screenshot(&d, "what-if-dialog-us");
}

// The user's own path: the dialog active, the pointer on the grid, the
// wanted value typed or pasted into its cell and the entry ended by a key or
// a click. The field loses the focus as the entry ends, and whatever it does
// with its text then must not change the value the search looks for. A
// button clicked while the cell is still being edited acts after the entry:
// Apply keeps its search, Undo takes it back, Discard leaves the design as
// it was without searching.
TEST_F(WhatIfDialogTest, TheSearchLooksForEveryDigitEnteredHoweverTheEntryEnds) {
    struct Entry {
        const char* name;
        // Both helpers share this signature and return the text that ended up in the cell editor,
        // which is compared with the wanted text before the entry is ended.
        wxString (*enter)(wxGrid*, int, int, const char*);
    };
    const Entry entries[] = {{"typed", &guitest::TypeIntoCell}, {"pasted", &guitest::PasteIntoCell}};
    // Turns a button getter into an action on a dialog. The button is looked up only when the
    // action runs, because the table of endings is built before any dialog exists.
    const auto click = [](wxWindow* (WhatIfDialog::*button)() const) {
        return [button](WhatIfDialog& d) { return guitest::ClickCentre((d.*button)()); };
    };
    // The model is y = 2x + 1, x starting at 1.
    const double searched = (1234.5678 - 1) / 2;
    struct End {
        const char* name;
        std::function<bool(WhatIfDialog&)> end;
        // Needed for Undo, whose button is disabled until a search has run and would ignore a real
        // click.
        bool earlierSearch; // for y = 11, which x = 5 reaches
        bool searches;
        double x;
        bool closes;
    };
    // In the Undo row, the earlier search takes x from 1 to 5, the click first ends the entry and
    // moves x to 616.7839, and then the undo brings it back to 5. In the Discard row no search
    // runs at all, so x stays 1.
    const End ends[] = {
        {"Enter", [](WhatIfDialog&) { return wxUIActionSimulator().Char(WXK_RETURN); }, false, true, searched, false},
        {"Tab", [](WhatIfDialog&) { return wxUIActionSimulator().Char(WXK_TAB); }, false, true, searched, false},
        {"a click on another cell", [](WhatIfDialog& d) { return guitest::ClickCell(d.GetGrid(), 0, kFound); }, false,
         true, searched, false},
        {"a click on Apply", click(&WhatIfDialog::GetApplyButton), false, true, searched, true},
        {"a click on Undo", click(&WhatIfDialog::GetUndoButton), true, true, 5.0, false},
        {"a click on Discard", click(&WhatIfDialog::GetDiscardButton), false, false, 1.0, true},
    };
    // More digits than the grid shows, and more than six significant ones.
    const char* wanted = "1234.5678";
    for (const Entry& entry : entries) {
        for (const End& end : ends) {
            SCOPED_TRACE(std::string(entry.name) + ", then " + end.name);
            ModelProject& project = MakeModel([](double x) { return 2 * x + 1; });
            WhatIfDialog& d = Open(ModelRows(project), project);
            ASSERT_TRUE(testsupport::ShowAndWait(&d));
            if (end.earlierSearch) {
                Enter(d, 0, kEnter, "11");
                ASSERT_NEAR(project.x().GetDoubleValue(), 5.0, 1e-6);
                // Asks for the button states to be updated, then waits until Undo is enabled so
                // that the simulated click takes effect.
                d.UpdateWindowUI();
                ASSERT_TRUE(testsupport::RunLoopUntil([&] { return d.GetUndoButton()->IsEnabled(); }));
            }
            // Taken after the earlier search, so only runs caused by the entry and its ending
            // count.
            const int calculations = project.calculations;
            EXPECT_EQ(entry.enter(d.GetGrid(), 0, kEnter, wanted).utf8_string(), wanted);
            ASSERT_TRUE(end.end(d));
            EXPECT_TRUE(testsupport::RunLoopUntil([&] { return !d.GetGrid()->IsCellEditControlEnabled(); }));
            // Whatever the toolkit still has queued for the entry.
            testsupport::PumpEvents(300);
            EXPECT_EQ(project.calculations > calculations, end.searches);
            EXPECT_NEAR(project.x().GetDoubleValue(), end.x, WhatIfDialog::kTolerance);
            // An error in x appears doubled in y, since the model has slope 2; hence twice the
            // tolerance.
            EXPECT_NEAR(project.y().GetDoubleValue(), 2 * end.x + 1, 2 * WhatIfDialog::kTolerance);
            // Apply and Discard only hide the dialog; the object remains until the reset below, so
            // it can still be queried here.
            EXPECT_EQ(d.IsShown(), !end.closes);
            dialog.reset();
            guitest::Settle();
        }
    }
}

TEST_F(WhatIfDialogTest, RefusedEntriesStartNoSearch) {
    ModelProject& project = MakeModel([](double x) { return 2 * x + 1; });
    // Zero, a negative number, text that is no number, and an empty cell.
    const char* entries[] = {"0", "-5", "abc", ""};
    for (const char* entry : entries) {
        SCOPED_TRACE(entry);
        // The project is shared by all entries: as none may change it, each new dialog starts from
        // x = 1 and y = 3 again.
        WhatIfDialog& d = Open(ModelRows(project), project);
        Enter(d, 0, kEnter, entry);
        EXPECT_EQ(project.calculations, 0);
        EXPECT_EQ(project.x().GetDoubleValue(), 1.0);
        EXPECT_EQ(project.y().GetDoubleValue(), 3.0);
        EXPECT_FALSE(d.GetUndoButton()->IsEnabled());
    }
}

TEST_F(WhatIfDialogTest, HowASearchEnds) {
    struct Case {
        const char* name;
        std::function<double(double)> model;
        const char* wanted;
        // An empty status means that the wanted value was reached.
        const char* status;
        double x;
    };
    // The last model, x² + 1, never falls below 1, so no x can give 0.5 and x stays at its start.
    const Case cases[] = {
        {"reached", [](double x) { return 2 * x + 1; }, "11", "", 5.0},
        // A falling result that jumps from 25 to 15 at x = 5: the search
        // ends just past the jump, 5 below the wanted value, which is missed
        // as much as 5 above it.
        {"a result that jumps past the wanted value", [](double x) { return x < 5 ? 30 - x : 20 - x; }, "20",
         "Could not converge", 5.0},
        {"no starting values", [](double x) { return x * x + 1; }, "0.5", "Could not find starting values", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelProject& project = MakeModel(c.model);
        WhatIfDialog& d = Open(ModelRows(project), project);
        Enter(d, 0, kEnter, c.wanted);
        EXPECT_EQ(d.GetStatus(), wxString::FromUTF8(c.status));
        const bool reached = std::string(c.status).empty();
        // Column 0, the row's name, carries the mark for a failed search.
        EXPECT_EQ(d.GetGrid()->GetCellBackgroundColour(0, 0), reached ? *wxWHITE : *wxRED);
        EXPECT_EQ(d.GetGrid()->GetCellBackgroundColour(0, kEnter), wxColour(255, 248, 208))
            << "the entered value keeps its input colour";
        EXPECT_NEAR(project.x().GetDoubleValue(), c.x, 1e-4) << "the search's values stay until undone";
        // Only a search that reached its value marks the details as changed, although a failed one
        // may also leave new values in them.
        EXPECT_EQ(project.x().HasChanged(), reached);
        EXPECT_EQ(project.y().HasChanged(), reached);
        EXPECT_TRUE(d.GetUndoButton()->IsEnabled()) << "a failed search can be undone too";
    }
}

TEST_F(WhatIfDialogTest, DiscardTakesEverySearchBackAndApplyKeepsThem) {
    struct Case {
        const char* name;
        bool rows;
        bool apply;
        int result;
        double x;
        int calculationsAtTheEnd;
    };
    // With rows, the entries 11 and 21 move x from 1 to 5 and then to 10. Discard returns to 1
    // with a single calculation rather than one per search; Apply keeps 10 and calculates nothing
    // more.
    const Case cases[] = {
        {"discard", true, false, wxID_OK, 1.0, 1},
        {"apply", true, true, wxID_OK, 10.0, 0},
        {"discard without rows", false, false, wxID_OK, 1.0, 0},
        {"apply without rows", false, true, wxID_OK, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelProject& project = MakeModel([](double x) { return 2 * x + 1; });
        WhatIfDialog d(c.rows ? ModelRows(project) : WifRows(), &project, Frame(), wxID_ANY, wxS("What if"), *help);
        EXPECT_EQ(d.GetGrid()->GetNumberRows(), c.rows ? 1 : 0);
        int calculationsBefore = 0;
        // ShowModal blocks, so the steps are queued beforehand and run inside its event loop. The
        // last one presses a button that ends the loop, so the captured locals are still alive
        // while the steps run.
        d.CallAfter([&] {
            if (c.rows) {
                Enter(d, 0, kEnter, "11");
                Enter(d, 0, kEnter, "21");
            }
            // Read after both searches, so the difference checked below covers only what the
            // button itself causes.
            calculationsBefore = project.calculations;
            Press(c.apply ? d.GetApplyButton() : d.GetDiscardButton());
        });
        EXPECT_EQ(d.ShowModal(), c.result);
        EXPECT_NEAR(project.x().GetDoubleValue(), c.x, 1e-6);
        EXPECT_NEAR(project.y().GetDoubleValue(), 2 * c.x + 1, 1e-6);
        EXPECT_EQ(project.calculations - calculationsBefore, c.calculationsAtTheEnd)
            << "discard calculates once, after taking every search back";
    }
}

TEST_F(WhatIfDialogTest, ClosingAsksOnlyWhenThereIsSomethingToTakeBack) {
    struct Case {
        const char* name;
        bool search;
        int answer; // 0: no question expected
        bool closed;
        double x;
    };
    const Case cases[] = {
        {"nothing searched: closed without a question", false, 0, true, 1.0},
        {"searched, answered no: stays open with its values", true, wxNO, false, 5.0},
        {"searched, answered yes: closed, the search taken back", true, wxYES, true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelProject& project = MakeModel([](double x) { return 2 * x + 1; });
        WhatIfDialog& d = Open(ModelRows(project), project);
        if (c.search) Enter(d, 0, kEnter, "11");
        if (c.answer == 0) {
            d.Close();
        } else {
            // Answers the expected message box in place of a user, and reports a failure if it
            // does not appear.
            wxTEST_DIALOG(d.Close(), wxExpectModal<wxMessageDialog>(c.answer));
        }
        EXPECT_EQ(d.IsShown(), !c.closed);
        EXPECT_NEAR(project.x().GetDoubleValue(), c.x, 1e-6);
        if (!c.search) {
            EXPECT_EQ(project.calculations, 0) << "a dialog only looked at calculates nothing";
        }
    }
}

TEST_F(WhatIfDialogTest, ANewSearchAfterAnUndoDropsTheRedo) {
    ModelProject& project = MakeModel([](double x) { return 2 * x + 1; });
    WhatIfDialog& d = Open(ModelRows(project), project);
    Enter(d, 0, kEnter, "11");
    Press(d.GetUndoButton());
    ASSERT_TRUE(d.GetRedoButton()->IsEnabled());
    // The search starts from x = 1 again and ends at 3, because 2 · 3 + 1 = 7. Undoing it leads
    // back to 1, not to the 5 of the search undone before.
    Enter(d, 0, kEnter, "7");
    EXPECT_NEAR(project.x().GetDoubleValue(), 3.0, 1e-6);
    EXPECT_FALSE(d.GetRedoButton()->IsEnabled()) << "a redo would put an older search over this one";
    Press(d.GetUndoButton());
    EXPECT_NEAR(project.x().GetDoubleValue(), 1.0, 1e-6);
}

TEST_F(WhatIfDialogTest, ARowWithoutDetailsShowsAndDoesNothing) {
    struct Case {
        const char* name;
        bool varied;
        bool target;
        bool project;
    };
    // Without the varied detail or without a project there is nothing to
    // search: the target must not change either, or the project would hold
    // a value that no search produced, no undo takes back and no mark shows.
    const Case cases[] = {
        {"the varied detail missing", false, true, true},
        {"the target missing", true, false, true},
        {"both missing", false, false, true},
        {"no project", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelProject& project = MakeModel([](double x) { return 2 * x + 1; });
        // Building the project may have set the flag; cleared here, it shows whether the refused
        // entry touched the project.
        project.SetChanged(false);
        const WifRows rows = {{{wxS("Input x"), c.varied ? &project.x() : nullptr},
                               {wxS("Result y"), c.target ? &project.y() : nullptr}}};
        // Built here because Open() takes the project by reference and cannot pass a null one.
        dialog = std::make_unique<WhatIfDialog>(rows, c.project ? &project : nullptr, Frame(), wxID_ANY, wxS("What if"),
                                                *help);
        dialog->Show();
        testsupport::RunLoopUntil([&] { return dialog->IsShownOnScreen(); });
        WhatIfDialog& d = *dialog;
        if (!c.varied) {
            // A missing varied detail leaves its cells empty, and reading the cell as a number
            // gives 0.
            EXPECT_EQ(d.GetGrid()->GetCellValue(0, kFound), wxString());
            EXPECT_EQ(d.GetGrid()->GetCellValue(0, 2), wxString());
            EXPECT_EQ(d.GetGrid()->GetTable()->GetValueAsDouble(0, kFound), 0.0);
        }
        // Remembered because the cell must show this text again after the entry, not the 11 that
        // was typed.
        const wxString shown = d.GetGrid()->GetCellValue(0, kEnter);
        Enter(d, 0, kEnter, "11");
        EXPECT_EQ(project.calculations, 0);
        EXPECT_EQ(project.x().GetDoubleValue(), 1.0);
        EXPECT_EQ(project.y().GetDoubleValue(), 3.0) << "the entry is not stored";
        EXPECT_FALSE(project.x().HasChanged());
        EXPECT_FALSE(project.y().HasChanged());
        EXPECT_FALSE(project.GetChanged());
        EXPECT_FALSE(d.GetUndoButton()->IsEnabled());
        EXPECT_EQ(d.GetGrid()->GetCellValue(0, kEnter), shown);
    }
}

TEST_F(WhatIfDialogTest, AFailingCalculationIsReportedAndCanBeUndone) {
    ModelProject& project = MakeModel([](double x) { return 2 * x + 1; });
    WhatIfDialog& d = Open(ModelRows(project), project);
    // Set only after the dialog has opened, so the exception arises in the search and not before
    // it.
    project.failing = true;
    // Has to exist before the entry, as the message is logged while the entry is being handled.
    testsupport::LogCapture captured;
    Enter(d, 0, kEnter, "11");
    // Stops the test here if nothing was logged, since front() must not be called on an empty
    // container.
    ASSERT_FALSE(captured.Messages().empty());
    EXPECT_EQ(captured.Messages().front(), wxS("Exception in  WhatIfDialog::OnEdited: the model failed"));
    EXPECT_EQ(d.GetStatus(), wxS("the model failed"));
    EXPECT_EQ(d.GetGrid()->GetCellBackgroundColour(0, 0), *wxRED);
    // Undo calculates again for the old input, so the model has to work before the button is
    // pressed.
    project.failing = false;
    Press(d.GetUndoButton());
    EXPECT_EQ(project.x().GetDoubleValue(), 1.0);
    EXPECT_EQ(project.y().GetDoubleValue(), 3.0);
}

TEST_F(WhatIfDialogTest, ALanguageChangeTranslatesTheButtonsNotTheColumns) {
    ModelProject& project = MakeModel([](double x) { return 2 * x + 1; });
    WhatIfDialog& d = Open(ModelRows(project), project);
    // Loaded after the dialog was built, so its texts were first made without the German catalogue
    // and change only if the event below renews them.
    guitest::GermanCatalogue german("views/de/aquagui_views_test.po");
    ASSERT_TRUE(german.Ok());
    wxCommandEvent localize(dvLOCALIZE_EVENT);
    // Processed at once, so the labels can be checked without running the event loop.
    d.GetEventHandler()->ProcessEvent(localize);
    EXPECT_EQ(dynamic_cast<wxButton*>(d.GetDiscardButton())->GetLabel(), wxS("Verwerfen"));
    EXPECT_EQ(d.GetUndoButton()->GetToolTipText(), wxString::FromUTF8("Rückgängig"));
    EXPECT_EQ(d.GetGrid()->GetColLabelValue(kFound), wxS("Found value"));
}

} // namespace
