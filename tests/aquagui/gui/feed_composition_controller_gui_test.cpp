// The feed composition panel with its controller on the ion-exchange test
// module's sample project, in the example host's frame: the feed loaded from
// the project's details, concentrations typed into the grids (the
// composition recalculated, the details saved, the host told), removal
// through the delete icon and the grid's menu, the pH and effluent switches,
// the feed medium, user compounds taken from the feed, and compound files
// exported and imported through the real dialogs.
#include "project_panel_fixture.h"
#include "gui_helpers.h"
#include "gui_support.h"
#include "own_process.h"

#include <aquadata/projectdatabase.h>
#include <aquagui/compounds/compound_file.h>
#include <aquagui/compounds/feed_composition_controller.h>
#include <aquagui/compounds/feed_composition_panel.h>
#include <aquaproject/feed_compound_data.h>
#include <aquaproject/iex_project.h>
#include <aquaproject/iex_project_data.h>
#include <aquashared/feed_composition.h>

#include <testsupport/address_space.h>
#include <testsupport/paths.h>
#include "log_capture.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The seven unit columns, mg/l first.
constexpr int kFirstUnitColumn = 5;
// The unit columns 5 to 11 follow the order of FeedComposition::Unit: column 7 minus 5 is 2, which
// is Meql. The tests that compute a unit from a column rely on this.
constexpr int kMeqlColumn = 7;
// Behind the unit columns, which end at 11, and column 12, which holds the compounds' own pH.
constexpr int kDeleteColumn = 13;
// The molar masses of the sample catalogue's elements.
constexpr double kCaCO3 = 40.078 + 12.011 + 3 * 15.999;
// 58.44 g/mol, so 1 meq/l of sodium chloride, with valency 1, is 58.44 mg/l.
constexpr double kNaCl = 22.99 + 35.45;
// g/cm3, of the catalogue's water.
constexpr double kWaterDensity = 0.998;

// What AddFeedCompound writes into the project for one compound. The strings are not owned: a
// formula taken from a std::string needs that string to live as long as this value is used.
struct FeedCompound {
    const char* name;
    const char* formula;
    int acidBase;
    int valency;
    double meql;
};

// 2 meq/l at valency 2 is 1 mmol/l, or 100.086 mg/l. Several expected values below start from
// this.
const FeedCompound kCalciumCarbonate{"Calcium carbonate", "CaCO3", 0, 2, 2.0};
const FeedCompound kSodiumChloride{"Sodium chloride", "NaCl", 0, 1, 1.0};
const FeedCompound kSulfuricAcid{"Sulfuric acid", "H2SO4", 1, 2, 0.5};
// A charged formula gives no elements: a compound without weight.
const FeedCompound kSodiumIon{"Sodium ion", "Na+", 0, 1, 1.0};

// Depth first, without looking at the parent itself. The first control of the type is returned, so
// it suits dialogs where the first one is the one meant.
template <class T>
T* FindChild(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
        if (T* deeper = FindChild<T>(child)) return deeper;
    }
    return nullptr;
}

// Builds a compound for the user's store with plain defaults, so that a test names only what it is
// about. Tests for unknown codes pass odd values for acidBase and ionicCharge.
DBObjects::Compound UserCompound(const char* name, const char* formula, double pka = 0.0, int acidBase = 0,
                                 int ionicCharge = 0, const char* category = "Salts") {
    return DBObjects::Compound(-1, "", name, formula, pka, 1, 0, acidBase, ionicCharge, category);
}

// The stored user compounds as "name|formula|pka|category", by name.
std::vector<std::string> StoredCompounds() {
    // std::to_string writes six decimals, so a pKa of 4.76 reads "4.760000" in the expected rows.
    // The order is the one in which the store returns its compounds.
    std::vector<std::string> rows;
    for (const DBObjects::Compound& c : ProjectDatabase::GetCompounds())
        rows.push_back(c.name + "|" + c.formula + "|" + std::to_string(c.pka) + "|" + c.category);
    return rows;
}

// The save dialog answered with `path`, or cancelled.
// With `vanish`, the chosen file is removed once chosen (the chooser only
// takes a file that exists).
class ChooseFile : public wxExpectModalBase<wxFileDialog, ChooseFile> {
public:
    explicit ChooseFile(const wxString& path, int answer = wxID_OK, bool vanish = false)
        : m_path(path), m_answer(answer), m_vanish(vanish) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        // A cancelled dialog is answered at once, without being shown and without a path.
        if (m_answer != wxID_OK) return m_answer;
        // The toolkit's chooser tells a path only once it is on the screen.
        dialog->Show();
        dialog->SetPath(m_path);
        // The path does not have to be there right after SetPath, so the loop is run until the
        // dialog reports one. Only then may it be hidden and answered.
        testsupport::RunLoopUntil([&] { return !dialog->GetPath().empty(); });
        dialog->Hide();
        // Removed after the choice but before the caller gets the answer, so the file is gone when
        // the controller tries to open it.
        if (m_vanish) wxRemoveFile(m_path);
        return m_answer;
    }

private:
    wxString m_path;
    int m_answer;
    bool m_vanish;
};

// The compound choice: ticks the entries at these positions, then OK.
class TickCompounds : public wxExpectModalBase<wxMultiChoiceDialog, TickCompounds> {
public:
    // With offered set, the labels of the list are appended to it. The vector is not cleared
    // first, so a caller that wants one dialog's labels passes an empty one.
    explicit TickCompounds(std::vector<int> positions, std::vector<wxString>* offered = nullptr)
        : m_positions(std::move(positions)), m_offered(offered) {}

protected:
    int OnInvoked(wxMultiChoiceDialog* dialog) const override {
        if (m_offered != nullptr) {
            auto* list = FindChild<wxCheckListBox>(dialog);
            for (unsigned i = 0; list != nullptr && i < list->GetCount(); ++i) m_offered->push_back(list->GetString(i));
        }
        wxArrayInt selections;
        for (int p : m_positions) selections.Add(p);
        dialog->SetSelections(selections);
        // What OK does: the ticks become the dialog's selections.
        dialog->TransferDataFromWindow();
        return wxID_OK;
    }

private:
    std::vector<int> m_positions;
    std::vector<wxString>* m_offered;
};

// The duplicate dialog: either one decision for all, or one per row.
class ResolveDuplicates : public wxExpectModalBase<wxDialog, ResolveDuplicates> {
public:
    // One string per grid row in rowDecisions, or one decision in forAll. With an empty forAll the
    // check box and the choice are left alone, and with no row decisions the grid is.
    ResolveDuplicates(int answer, std::vector<wxString> rowDecisions, wxString forAll = wxString())
        : m_answer(answer), m_rowDecisions(std::move(rowDecisions)), m_forAll(std::move(forAll)) {}

protected:
    int OnInvoked(wxDialog* dialog) const override {
        auto* grid = FindChild<wxGrid>(dialog);
        // Neither SetValue nor SetStringSelection sends an event. The decision therefore counts
        // only if the dialog's controls are read after the answer.
        if (!m_forAll.empty()) {
            auto* box = FindChild<wxCheckBox>(dialog);
            box->SetValue(true);
            FindChild<wxChoice>(dialog)->SetStringSelection(m_forAll);
        }
        // Column 3 of the grid holds the decision. The order of the strings is the order of the
        // duplicates as listed.
        for (std::size_t row = 0; row < m_rowDecisions.size(); ++row)
            grid->SetCellValue(static_cast<int>(row), 3, m_rowDecisions[row]);
        return m_answer;
    }

private:
    int m_answer;
    std::vector<wxString> m_rowDecisions;
    wxString m_forAll;
};

// Ties a project, a panel and its controller together for one test. Show creates the panel and the
// controller and sets the members that the other helpers read, so it must come before them. A test
// that calls Show again first resets the controller and destroys the old panel.
class FeedCompositionControllerTest : public guitest::ProjectPanelFixture {
protected:
    void TearDown() override {
        // The controller goes before the panel whose events it handles.
        m_controller.reset();
        ProjectPanelFixture::TearDown();
    }

    // Writes one compound into the project's details directly, past panel and controller, the way
    // a saved project would hold it. The id is the caller's choice, which lets a test leave gaps.
    static void AddFeedCompound(iex::IEXProject& project, long id, const FeedCompound& compound) {
        DetailList* details = project.GetProjectData()->InsertFeedCompound(id)->GetDetails();
        // The group is loaded before its details are fetched by path, since the lines below use
        // the returned pointers at once.
        details->LoadGroup(wxS("IX"), wxS("feedcompound"));
        details->GetDetail(wxS("feedcompound/name"))->SetValue(wxString(compound.name));
        details->GetDetail(wxS("feedcompound/formula"))->SetValue(wxString(compound.formula));
        details->GetDetail(wxS("feedcompound/acid_base"))
            ->SetValueFromString(wxString::Format("%d", compound.acidBase));
        details->GetDetail(wxS("feedcompound/valency"))->SetValueFromString(wxString::Format("%d", compound.valency));
        details->GetDetail(wxS("feedcompound/conc.meql"))->SetValue(compound.meql);
    }

    /// The sample project with these feed compounds (ids 0, 1, ...), its
    /// changed mark cleared.
    iex::IEXProject& ProjectWith(const std::vector<FeedCompound>& compounds) {
        iex::IEXProject& project = CreateIexProject();
        // The id equals the position in the vector. The helpers that read saved values use this
        // id, and it matches the row in the grid as long as no compound is refused.
        for (std::size_t i = 0; i < compounds.size(); ++i) AddFeedCompound(project, static_cast<long>(i), compounds[i]);
        // Filling the project is not what the tests measure. Cleared here, a changed mark found
        // later comes from the panel or its controller.
        project.SetChanged(false);
        return project;
    }

    // Builds the panel, then the controller on it, and shows the panel only after that, so the
    // controller is in place to handle what showing sets off. The controller takes ownership of
    // the new composition, while the panel belongs to its parent window.
    FeedCompositionPanel* Show(iex::IEXProject& project) {
        m_project = &project;
        auto* panel = new FeedCompositionPanel(PanelParent(), wxID_ANY, Frame()->GetStatusBar());
        m_controller =
            std::make_unique<FeedCompositionPanelController>(&project, std::make_unique<FeedComposition>(), panel);
        ShowPanel(panel, project);
        guitest::Settle();
        // Loading may itself have reported changes. They are dropped once the event loop has
        // settled, so the tests start with an empty list.
        changeIds.clear();
        m_panel = panel;
        return panel;
    }

    // The reference is good only while m_controller lives. References to entries taken from it end
    // with it too.
    const FeedComposition& Composition() const { return *m_controller->GetComposition(); }

    /// The project's saved feed meq/l of compound `id`, or -1 without one.
    double SavedMeql(long id, const wchar_t* key = L"feedcompound/conc.meql") const {
        // A local copy of the map, so that the iterator and the detail found through it stay valid
        // until the value is read.
        const IEXProjectData::FeedCompoundMap compounds = m_project->GetProjectData()->GetFeedCompounds();
        const auto it = compounds.find(id);
        if (it == compounds.end()) return -1.0;
        const DetailData* detail = it->second.FindDetail(key);
        // A compound without this detail also gives -1. A result of 0 therefore means that a zero
        // was really saved.
        return detail != nullptr ? detail->GetDoubleValue() : -1.0;
    }

    /// Types `text` into the cell through its editor as the user does and
    /// waits until the controller has handled what the grid passed on.
    bool EditCell(wxGrid* grid, int row, int column, const wxString& text) {
        // The grid opens its editor at the cursor, so the cursor is moved first.
        grid->SetGridCursor(row, column);
        grid->EnableCellEditControl();
        // A cell that cannot be edited shows no editor. The false returned here makes the caller's
        // ASSERT fail at the right place.
        if (!grid->IsCellEditControlShown()) return false;
        wxGridCellEditor* editor = grid->GetCellEditor(row, column);
        auto* field = wxDynamicCast(editor->GetControl(), wxTextCtrl);
        // GetCellEditor hands out a counted reference, which is given back here. The grid keeps
        // its own, so the field stays usable below.
        editor->DecRef();
        if (field == nullptr) return false;
        field->SetValue(text);
        // Closing the editor is what stores the text and sends the grid's change events. SetValue
        // alone changes nothing but the editor's field. Text equal to the cell's old value is no
        // change and sends nothing.
        grid->DisableCellEditControl();
        guitest::Settle();
        return true;
    }

    /// The user picks the feed medium shown as `name` in the medium box.
    bool ChooseMedium(const wxString& name) {
        // The choice is found by its window id inside the medium box.
        auto* choice = wxDynamicCast(m_panel->GetMediumBox()->FindWindow(6154), wxChoice);
        if (choice == nullptr) return false;
        const int index = choice->FindString(name);
        // Returns false for a name that the box does not offer, rather than choosing some other
        // medium.
        if (index == wxNOT_FOUND) return false;
        guitest::Choose(choice, index);
        guitest::Settle();
        return true;
    }

    /// The user ticks "Enable effluent composition input".
    void EnableEffluentInput() {
        wxCheckBox* box = m_panel->GetUseEffluentBox();
        // SetValue sends no event, so the check box event is built by hand, with 1 as its integer
        // because a handler reads the checked state from there.
        box->SetValue(true);
        wxCommandEvent check(wxEVT_CHECKBOX, box->GetId());
        check.SetEventObject(box);
        check.SetInt(1);
        box->GetEventHandler()->ProcessEvent(check);
        guitest::Settle();
    }

    wxString StatusText() const { return Frame()->GetStatusBar()->GetStatusText(0); }

    /// The names the compound list shows, top to bottom.
    std::vector<std::string> ListedNames() const {
        std::vector<std::string> names;
        wxListView* list = m_panel->GetCompoundList();
        for (long item = 0; item < list->GetItemCount(); ++item) names.push_back(list->GetItemText(item).utf8_string());
        return names;
    }

    /// The names of the project's saved feed compounds, by id.
    std::vector<std::string> SavedNames() const {
        std::vector<std::string> names;
        for (const auto& [id, data] : m_project->GetProjectData()->GetFeedCompounds()) {
            const DetailData* name = data.FindDetail(wxS("feedcompound/name"));
            // A compound without a name still adds an empty string, so the length of the result is
            // the number of saved compounds.
            names.push_back(name != nullptr ? name->GetStringValue().utf8_string() : std::string());
        }
        return names;
    }

    /// The user double-clicks the list item showing `name` with the mouse.
    bool DoubleClickCompound(const wxString& name) {
        wxListView* list = m_panel->GetCompoundList();
        // Searches from the top of the list. When the name is not listed the item is -1, and the
        // next check returns false before the mouse moves.
        const long item = list->FindItem(-1, name);
        wxRect rect;
        if (item < 0 || !list->GetItemRect(item, rect)) return false;
        wxUIActionSimulator simulator;
        // Aims at half the height of the row and at most 40 pixels from its left edge: a row 200
        // pixels wide is hit at 40, one 60 wide at 30.
        simulator.MouseMove(
            list->ClientToScreen(wxPoint(rect.x + std::min(rect.width / 2, 40), rect.y + rect.height / 2)));
        // Lets the list see the pointer arrive before the double-click follows.
        testsupport::PumpEvents(30);
        return simulator.MouseDblClick();
    }

    /// The user types `text` into the search field and presses Enter
    /// (the field's text replaced first, as selecting it all and typing does).
    bool Search(const char* text) {
        wxSearchCtrl* search = m_panel->GetSearchControl();
        // The simulated keys go to the window that has the keyboard focus, so nothing is typed
        // until the search field has it.
        if (!guitest::FocusAndWait(search)) return false;
        search->SelectAll();
        wxUIActionSimulator simulator;
        // Typing an empty text sends no key and would leave the selected old text in place. Delete
        // empties the field instead.
        if (*text == '\0') {
            simulator.Char(WXK_DELETE);
        } else {
            simulator.Text(text);
        }
        // The keys arrive one after the other through the event loop. Enter is pressed once the
        // field holds the whole text, so that no half-typed word is searched for.
        if (!testsupport::RunLoopUntil([&] { return search->GetValue() == wxString::FromUTF8(text); })) return false;
        simulator.Char(WXK_RETURN);
        guitest::Settle();
        return true;
    }

    // Owned here and given up in TearDown before the base class cleans up. The two pointers below
    // own nothing and are set by Show.
    std::unique_ptr<FeedCompositionPanelController> m_controller;
    iex::IEXProject* m_project = nullptr;
    FeedCompositionPanel* m_panel = nullptr;
};

// ---------------------------------------------------------------------------
// Loading and showing

TEST_F(FeedCompositionControllerTest, ShowingThePanelEditsNothing) {
    iex::IEXProject& project = ProjectWith({kCalciumCarbonate, kSodiumChloride});
    // Taken before the panel exists, so that a status changed by loading shows up as well as one
    // changed by the second showing.
    const long status = project.GetStatus();
    Show(project);
    m_panel->Hide();
    m_panel->Show();
    guitest::Settle();
    EXPECT_FALSE(project.GetChanged());
    EXPECT_EQ(project.GetStatus(), status);
    // Compared exactly: a value that went through a conversion and back could differ in its last
    // digits, which would be an edit.
    EXPECT_EQ(SavedMeql(0), 2.0);
    EXPECT_EQ(SavedMeql(1), 1.0);
    EXPECT_TRUE(changeIds.empty());
}

TEST_F(FeedCompositionControllerTest, TheFeedCompoundsOfTheProjectFillTheGrids) {
    Show(ProjectWith({kCalciumCarbonate, kSodiumChloride}));
    wxGrid* feed = m_panel->GetFeedGrid();
    ASSERT_EQ(feed->GetNumberRows(), 2);
    ASSERT_EQ(m_panel->GetEffluentGrid()->GetNumberRows(), 2);
    EXPECT_EQ(feed->GetCellValue(0, 0), wxS("Calcium carbonate"));
    EXPECT_EQ(feed->GetCellValue(0, 1), wxS("CaCO3"));
    EXPECT_EQ(feed->GetCellValue(0, 4), wxS("2"));
    EXPECT_EQ(feed->GetCellValue(0, kMeqlColumn), wxS("2"));
    // 2 meq/l at valency 2 gives 1 mmol/l. Column 4 above holds the valency.
    EXPECT_EQ(feed->GetCellValue(0, 6), wxS("1"));
    EXPECT_EQ(feed->GetCellValue(1, kMeqlColumn), wxS("1"));
    // 1 meq/l at valency 1 is 1 mmol/l, times 58.44 g/mol. The total below is 2 + 1 = 3 meq/l.
    EXPECT_NEAR(Composition().GetEntries()[1].feed[FeedComposition::Mgl], kNaCl, 1e-9);
    EXPECT_NEAR(Composition().GetFeedTotals()[FeedComposition::Meql], 3.0, 1e-12);
}

TEST_F(FeedCompositionControllerTest, AFeedCompoundOutOfOrderIsReportedAndLeftWithoutValues) {
    iex::IEXProject& project = CreateIexProject();
    AddFeedCompound(project, 0, kCalciumCarbonate);
    // After id 0 the next would be 1. The compound with id 5 still becomes the second entry, but
    // its concentration stays 0 instead of being matched to the wrong row.
    AddFeedCompound(project, 5, kSodiumChloride);
    project.SetChanged(false);
    testsupport::LogCapture log;
    Show(project);
    ASSERT_EQ(Composition().GetEntries().size(), 2u);
    EXPECT_NEAR(Composition().GetEntries()[0].feed[FeedComposition::Meql], 2.0, 1e-12);
    EXPECT_EQ(Composition().GetEntries()[1].feed[FeedComposition::Meql], 0.0);
    bool named = false;
    for (const wxString& message : log.Messages()) named |= message.Contains(wxS("Feed compound 5"));
    EXPECT_TRUE(named);
    EXPECT_FALSE(project.GetChanged());
}

bool Logged(const testsupport::LogCapture& log, const wxString& text) {
    for (const wxString& message : log.Messages())
        if (message.Contains(text)) return true;
    return false;
}

// A compound of the project's feed or of the user's store whose formula is
// longer than the bound is refused with the reason, and only that compound:
// the feed compounds after it take their concentrations.
TEST_F(FeedCompositionControllerTest, CompoundsWithAFormulaBeyondTheBoundAreRefusedAndTheRestTaken) {
    // One character over the limit, and exactly at it: with a limit of 128 these are 129 and 128
    // letters. The shorter one must still be accepted.
    const std::string over(DBObjects::kMaxCompoundFormulaLength + 1, 'H');
    const std::string longest(DBObjects::kMaxCompoundFormulaLength, 'H');
    for (const DBObjects::Compound& compound :
         {UserCompound("Sodium chloride", "NaCl"), UserCompound("Long", over.c_str()),
          UserCompound("Longest", longest.c_str())})
        ProjectDatabase::InsertOrReplaceCompound(compound);
    // Holds a pointer into the string over, which lives to the end of the test.
    const FeedCompound feedLong{"Feed long", over.c_str(), 0, 1, 3.0};
    // The refused compound stands in the middle, with id 1. Sodium chloride with id 0 is entry 0,
    // and calcium carbonate with id 2 has to land in entry 1 with its own 2 meq/l.
    iex::IEXProject& project = ProjectWith({kSodiumChloride, feedLong, kCalciumCarbonate});
    testsupport::LogCapture log;
    Show(project);

    ASSERT_EQ(Composition().GetEntries().size(), 2u);
    EXPECT_EQ(Composition().GetEntries()[0].compound.GetName(), "Sodium chloride");
    EXPECT_NEAR(Composition().GetEntries()[0].feed[FeedComposition::Meql], 1.0, 1e-12);
    EXPECT_EQ(Composition().GetEntries()[1].compound.GetName(), "Calcium carbonate");
    EXPECT_NEAR(Composition().GetEntries()[1].feed[FeedComposition::Meql], 2.0, 1e-12);
    EXPECT_TRUE(Logged(log, wxS("Feed compound 1 was not taken: The formula of the compound Feed long is longer than "
                                "128 characters.")));
    // The gap left by the refused compound must not be mistaken for ids out of order, which would
    // leave the next compound without its value.
    EXPECT_FALSE(Logged(log, wxS("out of order")));
    EXPECT_FALSE(project.GetChanged());

    // Of the three stored compounds the one at the limit is listed and the one above it is not.
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Longest", "Sodium chloride"}));
    EXPECT_TRUE(Logged(log, wxS("The formula of the compound Long is longer than 128 characters.")));
}

// The refusal comes before the formula is parsed: formulas of 64 open groups
// around 300,000 characters, which took half a minute each to parse (the
// feed's compound, the store's compound when listed), open the panel in
// seconds. Run in a process of its own under a limit of processor time and
// memory.
TEST_F(FeedCompositionControllerTest, CompoundsOfHostileFormulasAreRefusedInBoundedTime) {
    // The test named here is disabled, so a normal run passes over it and it runs only when
    // started like this. Status 0 means that the child process ended well.
    const int status = guitest::RunTestInOwnProcess(
        "FeedCompositionControllerTest.DISABLED_ShowsCompoundsOfHostileFormulas", "hostile", 15, 300);
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST_F(FeedCompositionControllerTest, DISABLED_ShowsCompoundsOfHostileFormulas) {
    // Stops a run that was started without the argument, for example with disabled tests switched
    // on, before the costly part begins.
    ASSERT_FALSE(guitest::OwnProcessArgument().empty());
    std::string hostile(64, '(');
    // 60,000 times the 5 characters of "CaCO3" make 300,000, and with 64 brackets on either side
    // the formula has 300,128.
    for (int i = 0; i < 60000; ++i) hostile += "CaCO3";
    hostile.append(64, ')');
    ProjectDatabase::InsertOrReplaceCompound(UserCompound("Hostile", hostile.c_str()));
    ProjectDatabase::InsertOrReplaceCompound(UserCompound("Sodium chloride", "NaCl"));
    const FeedCompound feedHostile{"Feed hostile", hostile.c_str(), 0, 1, 3.0};
    iex::IEXProject& project = ProjectWith({feedHostile, kSodiumChloride});
    // Set after the store and the project are filled, so that the limit bears on showing the panel
    // and not on the preparation.
    ASSERT_TRUE(testsupport::LimitAddressSpace(512 * 1024));
    testsupport::LogCapture log;
    Show(project);
    // The long formula has id 0 and is refused, so sodium chloride with id 1 becomes entry 0.
    ASSERT_EQ(Composition().GetEntries().size(), 1u);
    EXPECT_NEAR(Composition().GetEntries()[0].feed[FeedComposition::Meql], 1.0, 1e-12);
    EXPECT_TRUE(Logged(log, wxS("Feed compound 0 was not taken")));
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Sodium chloride"});
    EXPECT_TRUE(Logged(log, wxS("The formula of the compound Hostile is longer than 128 characters.")));
}

TEST_F(FeedCompositionControllerTest, AProjectConcentrationNoWaterCanHoldIsReportedAndNotTaken) {
    struct Case {
        const char* name;
        double meql;
    };
    // Calcium carbonate: 1e308 meq/l is beyond every unit, 30000 meq/l
    // (1.5 kg/l) beyond what a litre holds, and below 0 is no concentration.
    const Case cases[] = {{"beyond every unit", 1e308}, {"more than a litre holds", 30000.0}, {"below zero", -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A changed copy of the sample, so the shared constant stays as it is for the other tests.
        FeedCompound hostile = kCalciumCarbonate;
        hostile.meql = c.meql;
        iex::IEXProject& project = ProjectWith({kSodiumChloride, hostile});
        testsupport::LogCapture log;
        Show(project);
        ASSERT_EQ(Composition().GetEntries().size(), 2u);
        EXPECT_NEAR(Composition().GetEntries()[0].feed[FeedComposition::Meql], 1.0, 1e-12) << "the other is taken";
        // The entry exists but holds the default values: the compound is kept and its
        // concentration is not.
        EXPECT_EQ(Composition().GetEntries()[1].feed, FeedComposition::Values{});
        // One infinite or undefined value would spread into the sums, so the totals are checked as
        // well.
        for (double total : Composition().GetFeedTotals()) EXPECT_TRUE(std::isfinite(total));
        bool named = false;
        for (const wxString& message : log.Messages()) named |= message.Contains(wxS("Feed compound 1"));
        EXPECT_TRUE(named);
        EXPECT_FALSE(project.GetChanged());
        // Controller first, then panel, as in TearDown, because the controller handles the panel's
        // events. The next round's Show makes a new pair.
        m_controller.reset();
        m_panel->Destroy();
        guitest::Settle();
    }
}

// ---------------------------------------------------------------------------
// The compound list

TEST_F(FeedCompositionControllerTest, ADoubleClickInTheCompoundListAddsTheCompoundToTheFeed) {
    for (const DBObjects::Compound& compound :
         {UserCompound("Sodium chloride", "NaCl"), UserCompound("Acetic acid", "C2H4O2", 4.76, 2, 1, "Acids")})
        ProjectDatabase::InsertOrReplaceCompound(compound);
    Show(ProjectWith({kCalciumCarbonate}));
    ASSERT_EQ(ListedNames(), (std::vector<std::string>{"Acetic acid", "Sodium chloride"}));
    // Each double-click appends an entry, the same compound again included.
    struct Case {
        const char* clicked;
        std::vector<std::string> feed;
    };
    // The rows build on one another in a single panel: the feed grows from one compound to two,
    // three and four, so their order matters.
    const Case cases[] = {
        {"Sodium chloride", {"Calcium carbonate", "Sodium chloride"}},
        {"Acetic acid", {"Calcium carbonate", "Sodium chloride", "Acetic acid"}},
        {"Sodium chloride", {"Calcium carbonate", "Sodium chloride", "Acetic acid", "Sodium chloride"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("after ") + c.clicked);
        // Cleared before the click, so that the changed mark and the reports seen below belong to
        // this round.
        m_project->SetChanged(false);
        changeIds.clear();
        ASSERT_TRUE(DoubleClickCompound(wxString::FromUTF8(c.clicked)));
        // The double-click passes through the event queue, so the saved names are awaited. They
        // come ordered by id, which shows that the new compound was put at the end.
        EXPECT_TRUE(testsupport::RunLoopUntil([&] { return SavedNames() == c.feed; }));
        guitest::Settle();
        std::vector<std::string> shown;
        wxGrid* grid = m_panel->GetFeedGrid();
        for (int row = 0; row < grid->GetNumberRows(); ++row) shown.push_back(grid->GetCellValue(row, 0).utf8_string());
        EXPECT_EQ(shown, c.feed);
        EXPECT_EQ(m_panel->GetEffluentGrid()->GetNumberRows(), static_cast<int>(c.feed.size()));
        EXPECT_EQ(SavedNames(), c.feed);
        EXPECT_EQ(Composition().GetEntries().back().compound.GetFormula(),
                  std::string(c.clicked) == "Acetic acid" ? "C2H4O2" : "NaCl");
        EXPECT_TRUE(m_project->GetChanged());
        EXPECT_GE(std::count(changeIds.begin(), changeIds.end(), -1), 1) << "the host is told";
    }
    EXPECT_NEAR(SavedMeql(0), 2.0, 1e-12) << "the feed's own values stay";
    // SavedMeql gives -1 for a compound that was not saved, so 0 also shows that the new entry
    // reached the project.
    EXPECT_EQ(SavedMeql(1), 0.0) << "a new entry starts without concentration";
}

TEST_F(FeedCompositionControllerTest, TheElementAndCategoryFiltersAndTheSearchNarrowTheList) {
    for (const DBObjects::Compound& compound : {
             UserCompound("Sodium chloride", "NaCl"),
             UserCompound("Calcium carbonate", "CaCO3"),
             UserCompound("Sulfuric acid", "H2SO4", -3.0, 1, 1, "Acids"),
             UserCompound("Acetic acid", "C2H4O2", 4.76, 2, 1, "Acids"),
             UserCompound("Sodium hydroxide", "NaOH", 0.0, 3, 2, "Bases"),
             UserCompound("Ammonia", "NH3", 9.25, 4, 2, "Bases"),
         })
        ProjectDatabase::InsertOrReplaceCompound(compound);
    Show(ProjectWith({}));
    wxChoice* elements = m_panel->GetElementFilter();
    wxChoice* categories = m_panel->GetCategoryFilter();
    const std::vector<std::string> all = {"Acetic acid",     "Ammonia",          "Calcium carbonate",
                                          "Sodium chloride", "Sodium hydroxide", "Sulfuric acid"};
    EXPECT_EQ(ListedNames(), all);
    ASSERT_EQ(categories->GetCount(), 4u) << "all, and the three categories in use";

    struct Case {
        const char* name;
        const char* element;  // "" for all elements
        const char* category; // "" for all categories
        const char* search;
        std::vector<std::string> listed;
    };
    // "C" must not find chlorine or calcium by their first letter: sodium chloride is left out,
    // and calcium carbonate is listed for its carbon. In the row with all three, acetic acid has
    // oxygen and the category, but its name lacks "sulf". The last row shows that nothing of the
    // earlier searches is left.
    const Case cases[] = {
        {"nothing chosen", "", "", "", all},
        {"an element", "Na", "", "", {"Sodium chloride", "Sodium hydroxide"}},
        {"an element, not one that begins the same", "C", "", "", {"Acetic acid", "Calcium carbonate"}},
        {"an element no compound has", "Mg", "", "", {}},
        {"a category", "", "Acids", "", {"Acetic acid", "Sulfuric acid"}},
        {"a category and an element", "H", "Bases", "", {"Ammonia", "Sodium hydroxide"}},
        {"a name, in any case", "", "", "ACID", {"Acetic acid", "Sulfuric acid"}},
        {"a formula", "", "", "NH3", {"Ammonia"}},
        {"a category's text", "", "", "Salt", {"Calcium carbonate", "Sodium chloride"}},
        {"all three", "O", "Acids", "sulf", {"Sulfuric acid"}},
        {"a search nothing matches", "", "", "xyz", {}},
        {"the search emptied again", "", "", "", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entry 0 stands for all elements, and likewise for all categories below. An empty string
        // in the table means this entry.
        const int element = *c.element != '\0' ? elements->FindString(wxString::FromUTF8(c.element)) : 0;
        const int category = *c.category != '\0' ? categories->FindString(wxString::FromUTF8(c.category)) : 0;
        ASSERT_NE(element, wxNOT_FOUND);
        ASSERT_NE(category, wxNOT_FOUND);
        // The filters keep what the search field holds, and the reverse.
        guitest::Choose(elements, element);
        guitest::Choose(categories, category);
        ASSERT_TRUE(Search(c.search));
        EXPECT_EQ(ListedNames(), c.listed);
    }

    // The search's clear button: the list shows what the filters let through.
    ASSERT_TRUE(Search("acid"));
    guitest::Choose(categories, categories->FindString(wxS("Acids")));
    guitest::Settle();
    ASSERT_EQ(ListedNames(), (std::vector<std::string>{"Acetic acid", "Sulfuric acid"}));
    // The category goes back to all while the word "acid" still narrows the list. The clear button
    // then has something left to undo.
    guitest::Choose(categories, 0);
    m_panel->CancelTextSearch();
    wxCommandEvent cancel(wxEVT_SEARCH_CANCEL, m_panel->GetSearchControl()->GetId());
    cancel.SetEventObject(m_panel->GetSearchControl());
    m_panel->GetSearchControl()->GetEventHandler()->ProcessEvent(cancel);
    guitest::Settle();
    EXPECT_EQ(ListedNames(), all);
    EXPECT_FALSE(m_project->GetChanged()) << "looking for compounds changes no project";
    EXPECT_EQ(std::count(changeIds.begin(), changeIds.end(), -1), 0) << "and the panel reports no change";
}

// ---------------------------------------------------------------------------
// Typed concentrations

TEST_F(FeedCompositionControllerTest, AValueTypedInAnyUnitColumnLandsInThatUnit) {
    // A typed value in one unit, with the value expected in that same unit and the meq/l it comes
    // to, which is what the project saves.
    struct Case {
        const char* name;
        int column;
        const char* typed;
        FeedComposition::Unit unit;
        double value;
        double meql;
    };
    // Calcium carbonate: 2 meq per mmol; water of 0.998 g/cm3.
    const Case cases[] = {
        {"mg/l", 5, "50", FeedComposition::Mgl, 50.0, 2 * 50.0 / kCaCO3},
        {"mmol/l", 6, "0.5", FeedComposition::Mmoll, 0.5, 1.0},
        {"meq/l", 7, "3", FeedComposition::Meql, 3.0, 3.0},
        {"mg/kg", 8, "40", FeedComposition::Mgkg, 40.0, 2 * 40.0 * kWaterDensity / kCaCO3},
        {"µeq/l", 9, "2500", FeedComposition::Ueql, 2500.0, 2.5},
        {"ppb", 10, "75000", FeedComposition::Ppb, 75000.0, 2 * 75.0 / kCaCO3},
        {"ppt", 11, "60000000", FeedComposition::Ppt, 60000000.0, 2 * 60.0 / kCaCO3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(ProjectWith({kCalciumCarbonate, kSodiumChloride}));
        // The medium sets the density, which the mg/kg row needs: 40 mg/kg times 0.998 is 39.92
        // mg/l, or about 0.798 meq/l. The ppb and ppt rows do without it: 75000 ppb is 75 mg/l and
        // 60000000 ppt is 60 mg/l.
        ASSERT_TRUE(ChooseMedium(wxS("Water")));
        // Choosing the medium reports changes too. They are dropped, so that the wait below is for
        // the typed value.
        changeIds.clear();
        ASSERT_TRUE(EditCell(m_panel->GetFeedGrid(), 0, c.column, c.typed));
        ASSERT_TRUE(WaitForPanelChanges(1));
        const FeedComposition::CompoundEntry& entry = Composition().GetEntries()[0];
        // The tolerance grows with the value, as the table runs from 0.5 to 60000000.
        EXPECT_NEAR(entry.feed[c.unit], c.value, 1e-9 * c.value);
        EXPECT_NEAR(entry.feed[FeedComposition::Meql], c.meql, 1e-9);
        EXPECT_NEAR(SavedMeql(0), c.meql, 1e-9);
        EXPECT_NEAR(SavedMeql(1), 1.0, 1e-12) << "the other compound stays";
        // The added 1.0 is the sodium chloride, which nobody touched.
        EXPECT_NEAR(Composition().GetFeedTotals()[FeedComposition::Meql], c.meql + 1.0, 1e-9);
        EXPECT_TRUE(m_project->GetChanged());
        m_controller.reset();
        m_panel->Destroy();
        guitest::Settle();
    }
}

TEST_F(FeedCompositionControllerTest, TextThatIsNoConcentrationIsRefusedAndExplained) {
    struct Case {
        const char* name;
        const char* typed;
        const char* status;
    };
    const Case cases[] = {
        {"letters", "abc", "Not a number: abc"},
        {"negative", "-2", "Min: 0"},
        {"a number followed by letters", "2x", "Not a number: 2x"},
    };
    // One panel serves the whole table: a refused text changes nothing, so each row starts from
    // the same 2 meq/l.
    Show(ProjectWith({kCalciumCarbonate}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changeIds.clear();
        ASSERT_TRUE(EditCell(m_panel->GetFeedGrid(), 0, kMeqlColumn, c.typed));
        // The reason stands in the status bar, while the cell goes back to its old text and
        // neither the project nor the host hears of the attempt.
        EXPECT_EQ(StatusText(), wxString(c.status));
        EXPECT_EQ(m_panel->GetFeedGrid()->GetCellValue(0, kMeqlColumn), wxS("2"));
        EXPECT_NEAR(Composition().GetEntries()[0].feed[FeedComposition::Meql], 2.0, 1e-12);
        EXPECT_EQ(SavedMeql(0), 2.0);
        EXPECT_FALSE(m_project->GetChanged());
        EXPECT_TRUE(changeIds.empty());
    }
}

TEST_F(FeedCompositionControllerTest, AConcentrationNoWaterCanHoldIsRefusedInEveryUnitAndItsMaximumTaken) {
    struct Case {
        const char* name;
        int row;
        int column;
        const char* typed;
        // The limit as shown in the status bar, cut after four decimals and not rounded up: 998000
        // / 100.086 is 9971.42457, shown as 9971.4245. Rounded to 9971.4246 it would lie above the
        // real limit, and typing it back would be refused.
        const char* maximum;
        FeedComposition::Unit unit;
    };
    // Calcium carbonate in water of 0.998 g/cm3: a kilogram of it holds at
    // most a kilogram, so 998000 mg/l, and each unit its equivalent. The
    // charged formula "Na+" gives a compound without weight, which no mass
    // bound holds back, only the molar one.
    const Case cases[] = {
        {"feed mg/l", 0, 5, "1e308", "998000", FeedComposition::Mgl},
        {"feed mg/l just above a kilogram per kilogram", 0, 5, "998001", "998000", FeedComposition::Mgl},
        {"feed mmol/l", 0, 6, "1e308", "9971.4245", FeedComposition::Mmoll},
        {"feed meq/l", 0, 7, "1e308", "19942.8491", FeedComposition::Meql},
        {"feed mg/kg", 0, 8, "1e308", "1000000", FeedComposition::Mgkg},
        {"feed µeq/l", 0, 9, "1e308", "19942849.1497", FeedComposition::Ueql},
        {"feed ppb", 0, 10, "1e308", "998000000", FeedComposition::Ppb},
        {"feed ppt", 0, 11, "1e308", "998000000000", FeedComposition::Ppt},
        {"feed mmol/l without weight", 1, 6, "2000000", "1000000", FeedComposition::Mmoll},
    };
    Show(ProjectWith({kCalciumCarbonate, kSodiumIon}));
    ASSERT_TRUE(ChooseMedium(wxS("Water")));
    // Switched on so that the entries have effluent values in use as well. A refused feed value
    // must leave those alone too.
    EnableEffluentInput();
    ASSERT_TRUE(Composition().GetUseEffluentInput());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxGrid* grid = m_panel->GetFeedGrid();
        // Every maximum is the same kilogram per kilogram: a cell that shows
        // it already gets another value first, so that typing it is a change.
        if (grid->GetCellValue(c.row, c.column) == wxString(c.maximum)) {
            changeIds.clear();
            ASSERT_TRUE(EditCell(grid, c.row, c.column, "1"));
            ASSERT_TRUE(WaitForPanelChanges(1));
        }
        m_project->SetChanged(false);
        changeIds.clear();
        const wxString shown = grid->GetCellValue(c.row, c.column);
        // Copies, not references: the edit works on the same entry, and a reference would compare
        // the new state with itself.
        const FeedComposition::CompoundEntry before = Composition().GetEntries()[c.row];
        const FeedComposition::Values totals = Composition().GetFeedTotals();
        const double saved = SavedMeql(c.row);
        const double savedEffluent = SavedMeql(c.row, L"feedcompound/conc.effluent.meql");

        ASSERT_TRUE(EditCell(grid, c.row, c.column, c.typed));
        EXPECT_EQ(StatusText(), wxS("Max: ") + wxString(c.maximum));
        // The refused text must not stay in the cell; it shows what it showed before.
        EXPECT_EQ(grid->GetCellValue(c.row, c.column), shown);
        const FeedComposition::CompoundEntry& after = Composition().GetEntries()[c.row];
        EXPECT_EQ(after.feed, before.feed);
        EXPECT_EQ(after.effluent, before.effluent);
        EXPECT_EQ(Composition().GetFeedTotals(), totals);
        EXPECT_EQ(SavedMeql(c.row), saved);
        EXPECT_EQ(SavedMeql(c.row, L"feedcompound/conc.effluent.meql"), savedEffluent);
        EXPECT_FALSE(m_project->GetChanged());
        EXPECT_TRUE(changeIds.empty());

        // The maximum shown is itself taken.
        ASSERT_TRUE(EditCell(grid, c.row, c.column, c.maximum));
        ASSERT_TRUE(WaitForPanelChanges(1));
        const double maximum = std::stod(c.maximum);
        // The tolerance is relative, since the maxima run from about 9971 to 998000000000.
        EXPECT_NEAR(Composition().GetEntries()[c.row].feed[c.unit], maximum, 1e-9 * maximum);
        for (double total : Composition().GetFeedTotals()) EXPECT_TRUE(std::isfinite(total));
        EXPECT_TRUE(std::isfinite(Composition().GetPh()));
    }
}

// The effluent is held within the feed: however large a typed effluent
// value, what is stored is at most the feed's, so none is refused.
TEST_F(FeedCompositionControllerTest, AnEffluentConcentrationBeyondTheFeedIsTakenAsTheFeeds) {
    Show(ProjectWith({kCalciumCarbonate}));
    EnableEffluentInput();
    ASSERT_TRUE(Composition().GetUseEffluentInput());
    // A copy taken before the edits. It is the bound for the effluent and also shows that the feed
    // itself does not move.
    const FeedComposition::Values feed = Composition().GetEntries()[0].feed;
    for (int column = kFirstUnitColumn; column < kFirstUnitColumn + 7; ++column) {
        SCOPED_TRACE(column);
        // Column 5 is unit 0 and column 11 is unit 6.
        const auto unit = static_cast<FeedComposition::Unit>(column - kFirstUnitColumn);
        changeIds.clear();
        // A small value first. The round before left the effluent at the feed's value, and typing
        // something that comes to the same value again would not show that it was taken.
        ASSERT_TRUE(EditCell(m_panel->GetEffluentGrid(), 0, column, "0.5"));
        ASSERT_TRUE(WaitForPanelChanges(1));
        changeIds.clear();
        ASSERT_TRUE(EditCell(m_panel->GetEffluentGrid(), 0, column, "1e308"));
        ASSERT_TRUE(WaitForPanelChanges(1));
        EXPECT_FALSE(StatusText().StartsWith(wxS("Max:"))) << StatusText();
        const FeedComposition::CompoundEntry& entry = Composition().GetEntries()[0];
        EXPECT_EQ(entry.feed, feed);
        EXPECT_NEAR(entry.effluent[unit], feed[unit], 1e-9 * feed[unit]);
        for (double value : entry.effluent) EXPECT_TRUE(std::isfinite(value));
        for (double total : Composition().GetFeedTotals()) EXPECT_TRUE(std::isfinite(total));
    }
}

// A medium of less density raises mg/kg beyond what the grid takes for a
// value typed before the change; the saved project must open with it still.
TEST_F(FeedCompositionControllerTest, AConcentrationTakenBeforeAMediumChangeIsTakenWhenTheProjectOpensAgain) {
    // Kept by reference, because the same project is opened twice in this test.
    iex::IEXProject& project = ProjectWith({kCalciumCarbonate});
    Show(project);
    ASSERT_TRUE(ChooseMedium(wxS("Water")));
    changeIds.clear();
    // 998000 mg/l is the most that water of 0.998 g/cm3 allows for this compound. In ethanol of
    // 0.789 g/cm3 the same mg/l is about 1264892 mg/kg, beyond the 1000000 that may be typed.
    ASSERT_TRUE(EditCell(m_panel->GetFeedGrid(), 0, kFirstUnitColumn, "998000"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    changeIds.clear();
    ASSERT_TRUE(ChooseMedium(wxS("Ethanol")));
    ASSERT_TRUE(WaitForPanelChanges(1));
    const double saved = SavedMeql(0);
    // About 19942.8 is expected: 998000 / 100.086 times 2. The check makes sure that the large
    // value was saved before the project is closed.
    ASSERT_GT(saved, 19000.0);

    // Closes the project's panel. The project itself stays, and the second Show reads it again
    // from its details.
    m_controller.reset();
    m_panel->Destroy();
    guitest::Settle();
    testsupport::LogCapture log;
    Show(project);
    EXPECT_NEAR(Composition().GetEntries()[0].feed[FeedComposition::Mgl], 998000.0, 1e-6);
    // Compared exactly: opening the project must not write the value back in a changed form.
    EXPECT_EQ(SavedMeql(0), saved);
    for (const wxString& message : log.Messages()) EXPECT_FALSE(message.Contains(wxS("Feed compound 0"))) << message;
}

TEST_F(FeedCompositionControllerTest, ADecimalCommaIsReadUnderAGermanLocale) {
    guitest::CLocaleScope german("de_DE.UTF-8");
    // Locales are installed separately, so a system without this one skips the test instead of
    // failing it.
    if (!german.Ok()) GTEST_SKIP() << "no German locale on this system";
    Show(ProjectWith({kCalciumCarbonate}));
    ASSERT_TRUE(EditCell(m_panel->GetFeedGrid(), 0, kMeqlColumn, wxS("1,5")));
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_NEAR(Composition().GetEntries()[0].feed[FeedComposition::Meql], 1.5, 1e-12);
    EXPECT_NEAR(SavedMeql(0), 1.5, 1e-12);
    // The grid also writes the value with the comma of the locale.
    EXPECT_EQ(m_panel->GetFeedGrid()->GetCellValue(0, kMeqlColumn), wxS("1,5"));
}

TEST_F(FeedCompositionControllerTest, AnEffluentValueIsTakenWithInputOnAndKeptWithinTheFeed) {
    Show(ProjectWith({kCalciumCarbonate}));
    wxGrid* effluent = m_panel->GetEffluentGrid();
    // Without the switch the effluent grid is there but takes no input.
    EXPECT_FALSE(effluent->IsEnabled());
    EnableEffluentInput();
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_TRUE(effluent->IsEnabled());
    EXPECT_TRUE(Composition().GetUseEffluentInput());

    struct Case {
        const char* name;
        const char* typed;
        double meql;
    };
    // 0.5 meq/l lies below the feed's 2 and is kept. 9 lies above it and becomes 2, without a
    // refusal.
    const Case cases[] = {{"within the feed", "0.5", 0.5}, {"above the feed: the feed's value", "9", 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changeIds.clear();
        ASSERT_TRUE(EditCell(effluent, 0, kMeqlColumn, c.typed));
        ASSERT_TRUE(WaitForPanelChanges(1));
        EXPECT_NEAR(Composition().GetEntries()[0].effluent[FeedComposition::Meql], c.meql, 1e-12);
        EXPECT_NEAR(SavedMeql(0, L"feedcompound/conc.effluent.meql"), c.meql, 1e-12);
    }
}

// ---------------------------------------------------------------------------
// Removal

TEST_F(FeedCompositionControllerTest, TheDeleteIconRemovesTheRowAfterAYes) {
    struct Case {
        const char* name;
        int answer;
        std::vector<std::string> left;
    };
    const Case cases[] = {{"yes", wxID_YES, {"Calcium carbonate", "Sulfuric acid"}},
                          {"no", wxID_NO, {"Calcium carbonate", "Sodium chloride", "Sulfuric acid"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(ProjectWith({kCalciumCarbonate, kSodiumChloride, kSulfuricAcid}));
        wxGrid* grid = m_panel->GetFeedGrid();
        // The click is sent as a grid event for row 1, which is sodium chloride. The message box
        // opens inside ProcessEvent, so the call is wrapped in the dialog hook.
        wxGridEvent click(grid->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, grid, 1, kDeleteColumn);
        wxTEST_DIALOG(grid->GetEventHandler()->ProcessEvent(click),
                      wxExpectModal<wxMessageDialog>(c.answer).Describe("the removal question"));
        guitest::Settle();
        std::vector<std::string> left;
        for (const auto& entry : Composition().GetEntries()) left.push_back(entry.compound.GetName());
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(grid->GetNumberRows(), static_cast<int>(c.left.size()));
        // The composition and the grid are checked above. This shows that the project's details
        // have as many compounds left, or still have the three after a no.
        EXPECT_EQ(m_project->GetProjectData()->GetFeedCompounds().size(), c.left.size()) << "saved";
        m_controller.reset();
        m_panel->Destroy();
        guitest::Settle();
    }
}

TEST_F(FeedCompositionControllerTest, RemoveInTheGridMenuRemovesEverySelectedRowAndSaves) {
    Show(ProjectWith({kCalciumCarbonate, kSodiumChloride, kSulfuricAcid}));
    wxGrid* grid = m_panel->GetFeedGrid();
    grid->SelectRow(0);
    // The second argument adds row 2 to the selection. Without it row 0 would be dropped.
    grid->SelectRow(2, true);
    // The menu pops up on the right click; the user leaves it, and the test
    // then picks "Remove" as the menu would.
    grid->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
    // The right click falls on row 2, which is inside the selection. A menu command must then
    // apply to both selected rows.
    wxGridEvent right(grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, grid, 2, 1);
    grid->GetEventHandler()->ProcessEvent(right);
    guitest::Settle();
    EXPECT_TRUE(grid->IsInSelection(0, 0)) << "a click in the selection keeps it";
    wxCommandEvent remove(wxEVT_MENU, 6002);
    remove.SetEventObject(grid);
    wxTEST_DIALOG(grid->GetEventHandler()->ProcessEvent(remove),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Describe("the removal question"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    ASSERT_EQ(Composition().GetEntries().size(), 1u);
    EXPECT_EQ(Composition().GetEntries()[0].compound.GetName(), "Sodium chloride");
    ASSERT_EQ(m_project->GetProjectData()->GetFeedCompounds().size(), 1u);
    // Sodium chloride had id 1 and is now found under 0: after a removal the saved ids start from
    // 0 again and keep matching the rows.
    EXPECT_EQ(SavedMeql(0), 1.0);
    EXPECT_TRUE(m_project->GetChanged());
}

// ---------------------------------------------------------------------------
// pH, medium

TEST_F(FeedCompositionControllerTest, AnAdjustedPhIsKeptWithinItsLimitsAndSaved) {
    Show(ProjectWith({kSulfuricAcid}));
    wxCheckBox* adjust = m_panel->GetAdjustPhBox();
    // The box is set first and the event sent by hand, as SetValue alone sends none.
    adjust->SetValue(true);
    wxCommandEvent check(wxEVT_CHECKBOX, adjust->GetId());
    check.SetEventObject(adjust);
    check.SetInt(1);
    adjust->GetEventHandler()->ProcessEvent(check);
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_TRUE(m_panel->GetPhField()->IsEditable());
    EXPECT_EQ(m_panel->GetFeedGrid()->GetColSize(12), 0) << "the compounds' own pH is hidden";
    changeIds.clear();
    // 15 lies above the upper limit of 14, so 14 is what the composition takes and what the field
    // then shows.
    ASSERT_TRUE(TypeAndEnter(m_panel->GetPhField(), "15"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_EQ(Composition().GetPh(), 14.0);
    EXPECT_TRUE(Composition().GetPhAdjustment());
    EXPECT_EQ(m_panel->GetPhField()->GetValue(), wxS("14"));
}

TEST_F(FeedCompositionControllerTest, ChoosingAMediumTakesItsDensityFromTheCatalogue) {
    Show(ProjectWith({kCalciumCarbonate}));
    for (const char* medium : {"Ethanol", "Water"}) {
        SCOPED_TRACE(medium);
        changeIds.clear();
        ASSERT_TRUE(ChooseMedium(wxString(medium)));
        ASSERT_TRUE(WaitForPanelChanges(1));
        const FeedMedium::Data& data = Composition().GetMedium();
        EXPECT_EQ(data.name, medium);
        EXPECT_FALSE(data.densityGiven);
        EXPECT_FALSE(data.viscosityGiven);
        // The densities expected from the catalogue: 0.998 for water and 0.789 for ethanol, both
        // in g/cm3.
        const double density = std::string(medium) == "Water" ? kWaterDensity : 0.789;
        EXPECT_NEAR(data.density, density, 1e-12);
        const FeedComposition::CompoundEntry& entry = Composition().GetEntries()[0];
        // mg/l stays and mg/kg follows the density: 100.086 mg/l are about 126.85 mg/kg in ethanol
        // and 100.29 in water.
        EXPECT_NEAR(entry.feed[FeedComposition::Mgkg], entry.feed[FeedComposition::Mgl] / density, 1e-9);
    }
}

// ---------------------------------------------------------------------------
// User compounds

TEST_F(FeedCompositionControllerTest, ImportCompoundOfAStoredCompoundShowsTheDuplicateBox) {
    ProjectDatabase::InsertOrReplaceCompound(UserCompound("Calcium carbonate", "CaCO3"));
    Show(ProjectWith({kCalciumCarbonate, kSodiumChloride}));
    wxGrid* grid = m_panel->GetFeedGrid();
    struct Case {
        const char* name;
        int row;
        bool duplicate;
    };
    // Only the first compound of the feed is in the store already. The second goes in without a
    // question.
    const Case cases[] = {{"stored already", 0, true}, {"new", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxCommandEvent import(wxEVT_MENU, 6001);
        import.SetEventObject(grid);
        // The context row is the row of the last right click.
        grid->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
        wxGridEvent right(grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, grid, c.row, 1);
        grid->GetEventHandler()->ProcessEvent(right);
        guitest::Settle();
        grid->GetEventHandler()->ProcessEvent(import);
        if (c.duplicate) {
            // The box does not open while the menu event is processed but later, when the event
            // loop runs. That is why the hook wraps Settle and not ProcessEvent.
            wxTEST_DIALOG(guitest::Settle(), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("duplicate box"));
        } else {
            guitest::Settle();
        }
    }
    // The stored compound keeps its category and appears once. The one taken from the feed has no
    // category, hence the empty end of its row.
    EXPECT_EQ(StoredCompounds(),
              (std::vector<std::string>{"Calcium carbonate|CaCO3|0.000000|Salts", "Sodium chloride|NaCl|0.000000|"}));
}

TEST_F(FeedCompositionControllerTest, EditingACompoundWithAnUnknownCodeIsRefusedWithoutTheEditor) {
    // One compound with an acid/base code of 9 and one with a charge code of 5: one code is wrong
    // at a time, so each check is tested by itself.
    ProjectDatabase::InsertOrReplaceCompound(UserCompound("Odd acid", "HCl", 0.0, 9, 0));
    ProjectDatabase::InsertOrReplaceCompound(UserCompound("Odd ion", "NaCl", 0.0, 0, 5));
    Show(ProjectWith({}));
    wxListView* list = m_panel->GetCompoundList();
    ASSERT_EQ(list->GetItemCount(), 2);
    for (long item = 0; item < 2; ++item) {
        SCOPED_TRACE(list->GetItemText(item).utf8_string());
        testsupport::LogCapture log;
        // Selects one item and clears the other, so that the edit button has a single compound to
        // work on.
        for (long other = 0; other < 2; ++other) list->Select(other, other == item);
        guitest::Settle();
        wxCommandEvent press(wxEVT_BUTTON, FeedCompositionPanel::kEdit);
        press.SetEventObject(m_panel->GetEditButton());
        // Answers and counts modal dialogs during the press. Should the editor open after all, it
        // is cancelled and the test fails on the count instead of hanging.
        testsupport::ModalAnswerer dialogs(wxID_CANCEL);
        m_panel->GetEditButton()->GetEventHandler()->ProcessEvent(press);
        guitest::Settle();
        EXPECT_EQ(dialogs.Count(), 0) << "the editor did not open";
        bool named = false;
        for (const wxString& m : log.Messages()) named |= m.Contains(list->GetItemText(item));
        EXPECT_TRUE(named);
    }
    // Both compounds are still stored after the refusals.
    EXPECT_EQ(ProjectDatabase::GetCompounds().size(), 2u);
}

TEST_F(FeedCompositionControllerTest, ExportWithAnEmptyListSaysSoAndShowsNoDialog) {
    Show(ProjectWith({}));
    testsupport::LogCapture log;
    wxCommandEvent press(wxEVT_BUTTON, FeedCompositionPanel::kExport);
    press.SetEventObject(m_panel);
    m_panel->GetEventHandler()->ProcessEvent(press);
    guitest::Settle();
    // An ASSERT, because the next line reads the first message. It also shows that nothing else
    // was logged.
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], wxS("There are no compounds in your list which can be exported."));
}

TEST_F(FeedCompositionControllerTest, CompoundFilesCarryCompoundsAndDuplicatesAreResolved) {
    // The longer name is a new one beside the temporary file, so the first export has to create it
    // itself.
    const wxString path = wxFileName::CreateTempFileName(wxS("feedcomposition")) + wxS(".cvcf");
    struct Case {
        const char* name;
        ResolveDuplicates answer;
        std::vector<std::string> stored;
    };
    const std::string acetic = "Acetic acid|C2H4O2|4.760000|Acids";
    const std::string aceticOld = "Acetic acid|C2H4O2|4.000000|Old";
    const std::string ammonia = "Ammonia|NH3|9.250000|Bases";
    const std::string ammoniaOld = "Ammonia|NH3|9.000000|Old";
    // Row 0 of the duplicate dialog is acetic acid and row 1 ammonia. "Keep both" leaves the
    // stored compound alone and adds the one from the file under a name ending in " (imported)".
    // Cancelling ends like skipping both.
    const Case cases[] = {
        {"skip", ResolveDuplicates(wxID_OK, {wxS("Skip"), wxS("Skip")}), {aceticOld, ammoniaOld}},
        {"replace one, keep both of the other",
         ResolveDuplicates(wxID_OK, {wxS("Replace"), wxS("Keep both")}),
         {acetic, ammoniaOld, "Ammonia (imported)|NH3|9.250000|Bases"}},
        {"replace for all", ResolveDuplicates(wxID_OK, {}, wxS("Replace")), {acetic, ammonia}},
        {"cancel", ResolveDuplicates(wxID_CANCEL, {}), {aceticOld, ammoniaOld}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round leaves its own result in the store, which is emptied so that the next one
        // starts from the same two compounds.
        for (const DBObjects::Compound& stored : ProjectDatabase::GetCompounds())
            ProjectDatabase::DeleteCompound(stored.rowid);
        ProjectDatabase::InsertOrReplaceCompound(UserCompound("Acetic acid", "C2H4O2", 4.76, 2, 1, "Acids"));
        ProjectDatabase::InsertOrReplaceCompound(UserCompound("Ammonia", "NH3", 9.25, 4, 2, "Bases"));
        Show(ProjectWith({}));
        testsupport::LogCapture log;
        wxCommandEvent exportPress(wxEVT_BUTTON, FeedCompositionPanel::kExport);
        exportPress.SetEventObject(m_panel);
        // The expectations are used up in order: first the choice of compounds, then the file to
        // save to.
        wxTEST_DIALOG(m_panel->GetEventHandler()->ProcessEvent(exportPress), TickCompounds({0, 1}), ChooseFile(path));
        ASSERT_TRUE(wxFileName::FileExists(path));
        // The stored compounds change; the file still holds the old ones.
        ProjectDatabase::InsertOrReplaceCompound(UserCompound("Acetic acid", "C2H4O2", 4.0, 2, 1, "Old"));
        ProjectDatabase::InsertOrReplaceCompound(UserCompound("Ammonia", "NH3", 9.0, 4, 2, "Old"));
        std::vector<wxString> offered;
        wxCommandEvent importPress(wxEVT_BUTTON, FeedCompositionPanel::kImport);
        importPress.SetEventObject(m_panel);
        // Importing goes the other way round: first the file, then the choice of what it holds,
        // and last the duplicates, which can be known only after the choice.
        wxTEST_DIALOG(m_panel->GetEventHandler()->ProcessEvent(importPress), ChooseFile(path),
                      TickCompounds({0, 1}, &offered), ResolveDuplicates(c.answer));
        EXPECT_EQ(offered, (std::vector<wxString>{wxS("Acetic acid (C2H4O2)"), wxS("Ammonia (NH3)")}));
        // In the expected rows 4.76 and 9.25 tell the file's compounds from the stored ones with
        // 4.0 and 9.0.
        EXPECT_EQ(StoredCompounds(), c.stored);
        m_controller.reset();
        m_panel->Destroy();
        guitest::Settle();
    }
    wxRemoveFile(path);
}

TEST_F(FeedCompositionControllerTest, AnUnreadableCompoundFileIsReported) {
    const wxString path = wxFileName::CreateTempFileName(wxS("feedcomposition"));
    {
        // A valid archive whose data entry no longer matches its checksum.
        wxFFileOutputStream file(path);
        wxZipOutputStream zip(file);
        zip.PutNextEntry(wxS("compounds1.dat"));
        const std::string data = "<compounds><compound name=\"X\" formula=\"H2O\"/></compounds>";
        zip.Write(data.data(), data.size());
        zip.PutNextEntry(wxS("checksum1.dat"));
        const std::string sum = "00000000000000000000000000000000";
        zip.Write(sum.data(), sum.size());
        // Closing the archive writes its directory. The streams end with the block, so the file is
        // complete before it is imported.
        zip.Close();
    }
    struct Case {
        const char* name;
        wxString file;
        bool vanish;
        wxString message;
    };
    const wxString missing = path + wxS(".missing");
    // Creates the file empty and closes it at once. It has to exist for the chooser to take it,
    // and ChooseFile removes it after the choice.
    wxFFile(missing, wxS("w")).Close();
    const Case cases[] = {
        {"wrong checksum", path, false, wxS("An error occurred during reading the file: Checksum wrong")},
        {"missing file", missing, true, wxS("Couldn't open file to read: ") + missing},
    };
    Show(ProjectWith({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        wxCommandEvent press(wxEVT_BUTTON, FeedCompositionPanel::kImport);
        press.SetEventObject(m_panel);
        wxTEST_DIALOG(m_panel->GetEventHandler()->ProcessEvent(press), ChooseFile(c.file, wxID_OK, c.vanish));
        // Exactly one message for each file, with its reason. The ASSERT also guards the access to
        // the first message below.
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0], c.message);
        EXPECT_TRUE(ProjectDatabase::GetCompounds().empty());
    }
    wxRemoveFile(path);
}

TEST_F(FeedCompositionControllerTest, ImportRefusesCompoundsWithUnknownCodesOrLongFormulasAndTakesTheRest) {
    const wxString path = wxFileName::CreateTempFileName(wxS("feedcomposition")) + wxS(".cvcf");
    // One good compound, one with acid/base code 7, one with charge code 3 and one with a formula
    // of 300 letters, above the limit of 128.
    const std::vector<DBObjects::Compound> compounds = {
        UserCompound("Good", "H2O"), UserCompound("Bad acid", "HCl", 0.0, 7, 0),
        UserCompound("Bad charge", "NaCl", 0.0, 0, 3), UserCompound("Long", std::string(300, 'H').c_str())};
    wxArrayInt all;
    for (int i = 0; i < 4; ++i) all.Add(i);
    // The file is written directly, so the faulty compounds get into it without passing through
    // the store or the panel. The array lists the positions of those to write, here 0 to 3.
    ASSERT_TRUE(aquagui::compounds::WriteCompoundFile(path, compounds, all));
    Show(ProjectWith({}));
    testsupport::LogCapture log;
    std::vector<wxString> offered;
    wxCommandEvent press(wxEVT_BUTTON, FeedCompositionPanel::kImport);
    press.SetEventObject(m_panel);
    // Only the good compound is offered, so position 0 is the one to tick. The store is empty, so
    // no duplicate dialog is expected.
    wxTEST_DIALOG(m_panel->GetEventHandler()->ProcessEvent(press), ChooseFile(path), TickCompounds({0}, &offered));
    EXPECT_EQ(offered, std::vector<wxString>{wxS("Good (H2O)")});
    EXPECT_EQ(StoredCompounds(), std::vector<std::string>{"Good|H2O|0.000000|Salts"});
    // The two compounds with unknown codes must be named in one and the same message. The long
    // formula has a message of its own, checked below.
    bool listed = false;
    for (const wxString& m : log.Messages())
        listed |= m.Contains(wxS("Bad acid (HCl)")) && m.Contains(wxS("Bad charge (NaCl)"));
    EXPECT_TRUE(listed);
    EXPECT_TRUE(Logged(log, wxS("The formula of the compound Long is longer than 128 characters.")));
    wxRemoveFile(path);
}

} // namespace
