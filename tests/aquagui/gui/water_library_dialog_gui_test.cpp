// The water library on the sample catalogue (examples/host: its waters with
// their analyses) and a user library filed in the test's project database:
// browsing, sorting, taking a water over into a real project's feed water,
// deleting the user's entries, and saving a feed water to the user library
// (the stored rows read back through the project database).
#include "gui_support.h"
#include "project_panel_fixture.h"

#include <aquadata/projectdatabase.h>
#include <aquagui/water/water_clipboard.h>
#include <aquagui/water/water_library_dialog.h>
#include <aquaproject/project.h>
#include <aquaproject/project_data_group.h>

#include <log_capture.h>
#include <test_database.h>

#include <sqlite3.h>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The value of wxWidgets' WXK_DELETE. Both simulated key presses, on the list and on the tree,
// send it.
constexpr int kDeleteKey = 127;

// Plays the user on the library shown modally; the answer ends it.
class ExpectLibrary : public wxExpectModalBase<WaterLibDialog, ExpectLibrary> {
public:
    using Play = std::function<int(WaterLibDialog*)>;
    // The play gets the dialog and returns the modal result. It may press buttons that open
    // further dialogs, and those need expectations of their own after this one.
    explicit ExpectLibrary(Play play) : m_play(std::move(play)) {}

protected:
    // The modal hook calls this in place of the modal loop, so whatever the user is to do has to
    // happen inside this one call.
    int OnInvoked(WaterLibDialog* dialog) const override { return m_play(dialog); }

private:
    Play m_play;
};

// What a message box said.
struct Box {
    wxString caption;
    wxString message;
    long style = 0;
};

// Answers a message box and records it.
class ExpectBox : public wxExpectModalBase<wxMessageDialog, ExpectBox> {
public:
    // OnInvoked is const, so what the box said goes out through the pointer. The caller owns the
    // Box and must keep it alive until the expectation has been used.
    ExpectBox(int answer, Box* seen) : m_answer(answer), m_seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        m_seen->caption = dialog->GetTitle();
        m_seen->message = dialog->GetMessage();
        m_seen->style = dialog->GetMessageDialogStyle();
        return m_answer;
    }

private:
    int m_answer;
    Box* m_seen;
};

// Runs `action` where any modal dialog is a test failure: a dialog that
// comes anyway is answered No at once (never shown) and reported.
class NoDialogs : public wxModalDialogHook {
public:
    // Registration follows the object's lifetime, so dialogs are caught exactly as long as the
    // hook is in scope.
    NoDialogs() { Register(); }
    ~NoDialogs() override { Unregister(); }
    // A copy would skip Register but still run Unregister in its destructor, hence no copies.
    NoDialogs(const NoDialogs&) = delete;
    NoDialogs& operator=(const NoDialogs&) = delete;
    std::vector<wxString> shown;

protected:
    // Any result other than wxID_NONE stops wxWidgets from showing the dialog and becomes its
    // answer. A message box is recorded by its message, another dialog by its title.
    int Enter(wxDialog* dialog) override {
        const auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        shown.push_back(box != nullptr ? box->GetMessage() : dialog->GetTitle());
        return wxID_NO;
    }
    void Exit(wxDialog*) override {}
};

void WithoutDialogs(const std::function<void()>& action) {
    NoDialogs hook;
    action();
    // The streamed part of the macro is evaluated only on failure, so front() is called only when
    // the list has an entry.
    EXPECT_TRUE(hook.shown.empty()) << "shown: " << hook.shown.front().utf8_string();
}

wxString U8(const char* text) { return wxString::FromUTF8(text); }

// One line of the water list. The id isn't a column but the item's data, which lets a test tell
// apart waters that read alike.
struct Row {
    long waterId;
    wxString country, place, source;
    bool operator==(const Row&) const = default;
};

// GoogleTest prints rows with this when a comparison fails. It must stay in the namespace of Row
// to be found.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.waterId << ' ' << row.country.utf8_string() << '/' << row.place.utf8_string() << '/'
               << row.source.utf8_string();
}

// Browsing and deleting tests open the dialog without a modal loop through Open; take-over tests
// let SelectLiquidData show it and act from an ExpectLibrary play. Input is mostly made of events
// handed straight to the controls' handlers, so the dialog has reacted when a helper returns.
// Results are read back from the dialog's controls, from the liquid, or from the user library by
// way of ProjectDatabase's static functions.
class WaterLibraryTest : public guitest::ProjectPanelFixture {
protected:
    // A user library: Germany (id 12, as the catalogue's ground-water
    // Germany) with Köln and "aachen"; Österreich (13) with Wien.
    static void FileUserLibrary() {
        // An ASSERT leaves only the function it stands in, so a failure here marks the test as
        // failed but the calling test goes on.
        ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserCountry(12, "Germany"));
        ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserCountry(13, "Österreich"));
        const std::vector<DBObjects::WaterLibAttr> analysis = {{0, "liquid/na.orig", "Sodium", "45.2", "mg/l"},
                                                               {0, "liquid/ph", "pH", "7.35", ""}};
        // The ids 1, 2 and 3 come out only when the water table is empty. A test that files this
        // library once per round must therefore delete countries 12 and 13 at the end of each
        // round.
        ASSERT_EQ(ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(12, "Köln", "Well 2", analysis), 1);
        ASSERT_EQ(ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(12, "aachen", "Spring", {}), 2);
        ASSERT_EQ(ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(13, "Wien", "Danube", analysis), 3);
    }

    WaterLibDialog* Open() {
        // The frame is the parent and deletes the dialog with itself. Tests that open one per
        // round destroy it themselves, so that no earlier dialog stays open beside the next.
        auto* dialog = new WaterLibDialog(LoggerRef(log), Frame());
        dialog->Show();
        return dialog;
    }

    // The node of that label path below the root (empty path: the root).
    static wxTreeItemId Node(WaterLibDialog* d, const std::vector<const char*>& path) {
        // The same country label occurs below several categories, such as "Germany" under "Ground
        // water", "Surface water" and "User waters". Each step therefore searches only the direct
        // children of the node found so far, and the first equal label wins.
        wxTreeCtrl* tree = d->Tree();
        wxTreeItemId node = tree->GetRootItem();
        for (const char* label : path) {
            wxTreeItemIdValue cookie;
            wxTreeItemId child = tree->GetFirstChild(node, cookie);
            while (child.IsOk() && tree->GetItemText(child) != U8(label)) child = tree->GetNextChild(node, cookie);
            if (!child.IsOk()) throw std::runtime_error(std::string("no tree node ") + label);
            node = child;
        }
        return node;
    }

    // Labels of the direct children in tree order, so comparing them checks the order as well.
    static std::vector<wxString> Children(WaterLibDialog* d, const wxTreeItemId& node) {
        std::vector<wxString> labels;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = d->Tree()->GetFirstChild(node, cookie); c.IsOk();
             c = d->Tree()->GetNextChild(node, cookie))
            labels.push_back(d->Tree()->GetItemText(c));
        return labels;
    }

    static void SelectNode(WaterLibDialog* d, const std::vector<const char*>& path) {
        // SelectItem raises the tree's selection events itself, so no event is built by hand here
        // as it is for the list.
        d->Tree()->SelectItem(Node(d, path));
        guitest::Settle();
    }

    // Rows come in the order shown, so a comparison also checks the sorting.
    static std::vector<Row> Rows(WaterLibDialog* d) {
        std::vector<Row> rows;
        wxListView* list = d->WaterList();
        for (long i = 0; i < list->GetItemCount(); ++i)
            rows.push_back({static_cast<long>(list->GetItemData(i)), list->GetItemText(i, 0), list->GetItemText(i, 1),
                            list->GetItemText(i, 2)});
        return rows;
    }
    static std::vector<long> Ids(WaterLibDialog* d) {
        std::vector<long> ids;
        for (const Row& row : Rows(d)) ids.push_back(row.waterId);
        return ids;
    }
    // A water's row changes with each sort, so the tests name waters by id and look the row up
    // just before they need it.
    static long RowOf(WaterLibDialog* d, long waterId) {
        wxListView* list = d->WaterList();
        for (long i = 0; i < list->GetItemCount(); ++i)
            if (static_cast<long>(list->GetItemData(i)) == waterId) return i;
        throw std::runtime_error("water not listed");
    }

    // The user picks a row: selected, focused, and its selection event.
    static void SelectWater(WaterLibDialog* d, long waterId) {
        const long row = RowOf(d, waterId);
        d->WaterList()->Select(row);
        d->WaterList()->Focus(row);
        wxListEvent event(wxEVT_LIST_ITEM_SELECTED, WaterLibDialog::kWaterListId);
        event.SetEventObject(d->WaterList());
        event.SetIndex(row);
        // ProcessEvent runs the handlers before it returns, and the event carries the row index
        // just as a real selection would.
        d->WaterList()->GetEventHandler()->ProcessEvent(event);
        guitest::Settle();
    }

    static void ClickHeader(WaterLibDialog* d, int column) {
        wxListEvent event(wxEVT_LIST_COL_CLICK, WaterLibDialog::kWaterListId);
        event.SetEventObject(d->WaterList());
        // The column isn't checked against the list, which lets a test click one that doesn't
        // exist.
        event.m_col = column;
        d->WaterList()->GetEventHandler()->ProcessEvent(event);
    }

    // The handler may open its question inside ProcessEvent, so the call has to stand in
    // wxTEST_DIALOG or WithoutDialogs.
    static void PressDeleteOnList(WaterLibDialog* d, long row) {
        wxListEvent event(wxEVT_LIST_KEY_DOWN, WaterLibDialog::kWaterListId);
        event.SetEventObject(d->WaterList());
        event.SetKeyCode(kDeleteKey);
        event.SetIndex(row);
        d->WaterList()->GetEventHandler()->ProcessEvent(event);
    }

    static void PressDeleteOnTree(WaterLibDialog* d) {
        // The key acts on the node selected at this moment. A tree event carries the key code in a
        // nested key event, unlike the list event, which holds it directly.
        wxTreeEvent event(wxEVT_TREE_KEY_DOWN, d->Tree(), d->Tree()->GetSelection());
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = kDeleteKey;
        event.SetKeyEvent(key);
        d->Tree()->GetEventHandler()->ProcessEvent(event);
    }

    // The click goes to the handler without asking whether the button is enabled; a test that
    // cares has to check IsEnabled itself.
    static void Press(wxWindow* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    // Sends the command alone, without the popup menu that would come before it.
    static void Menu(WaterLibDialog* d, int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(d);
        d->GetEventHandler()->ProcessEvent(command);
    }

    // (label, value, unit) of every shown analysis row.
    static std::vector<std::vector<wxString>> Analysis(WaterLibDialog* d) {
        std::vector<std::vector<wxString>> rows;
        wxListView* list = d->AnalysisList();
        for (long i = 0; i < list->GetItemCount(); ++i)
            rows.push_back({list->GetItemText(i, 0), list->GetItemText(i, 1), list->GetItemText(i, 2)});
        return rows;
    }

    static std::vector<wxString> Labels(WaterLibDialog* d) {
        std::vector<wxString> labels;
        // The labels come in a fixed order: country, place, water source, category, comment and
        // date. Tests rely on it, for instance by reading index 0 as the country.
        for (wxStaticText* label : d->InformationLabels()) labels.push_back(label->GetLabel());
        return labels;
    }

    static std::vector<int> UserWaterIds() {
        std::vector<int> ids;
        // Empty criteria restrict nothing, so all user waters come back. The ids are sorted so
        // that tests can list them in ascending order, whatever order the database returns.
        for (const auto& water : ProjectDatabase::WaterLib_GetUserWatersByCriteria({})) ids.push_back(water.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static std::vector<int> UserCountryIds() {
        std::vector<int> ids;
        for (const auto& country : ProjectDatabase::WaterLib_GetUserCountries(1)) ids.push_back(country.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static LiquidData& Feed(Project& project) {
        LiquidData* liquid = project.GetLiquid(1);
        if (liquid == nullptr) throw std::runtime_error("the sample project has no feed water");
        return *liquid;
    }
    static DetailData& Detail(LiquidData& liquid, const char* key) {
        DetailData* detail = liquid.FindDetail(U8(key));
        if (detail == nullptr) throw std::runtime_error(std::string("no detail ") + key);
        return *detail;
    }
    static void Set(LiquidData& liquid, const char* key, const char* text) {
        Detail(liquid, key).SetValueFromString(U8(text));
    }

    static std::string Everything(const LiquidData& liquid) {
        std::ostringstream out;
        out << liquid;
        return out.str();
    }

    // The stored analysis of a user water: key -> (label, value, unit).
    static std::map<std::string, std::vector<std::string>> Stored(int waterId) {
        std::map<std::string, std::vector<std::string>> rows;
        // Rows are keyed by name, so two stored rows of the same name would show as one, the
        // later.
        for (const auto& attr : ProjectDatabase::WaterLib_GetUserAnalysisById(waterId))
            rows[attr.name] = {attr.label, attr.value, attr.unit};
        return rows;
    }
};

// ---------------------------------------------------------------------------
// Browsing

TEST_F(WaterLibraryTest, TheTreeHoldsTheCatalogueThenTheUserLibrary) {
    // The library is filed before the dialog opens, because its entries are expected in the tree
    // right away.
    FileUserLibrary();
    WaterLibDialog* d = Open();
    const wxTreeItemId root = d->Tree()->GetRootItem();
    EXPECT_EQ(d->Tree()->GetItemText(root), "Library");
    EXPECT_TRUE(d->Tree()->IsExpanded(root));
    EXPECT_EQ(Children(d, root), (std::vector<wxString>{"Ground water", "Sea water", "Surface water", "User waters"}));
    EXPECT_EQ(Children(d, Node(d, {"Surface water"})), (std::vector<wxString>{"France", "Germany"}));
    EXPECT_EQ(Children(d, Node(d, {"User waters"})), (std::vector<wxString>{"Germany", U8("Österreich")}));
    EXPECT_EQ(d->GetTitle(), "Water library");
    EXPECT_FALSE(d->UseSelectedButton()->IsEnabled());
    // With no water selected, all six information labels hold the placeholder.
    EXPECT_EQ(Labels(d), std::vector<wxString>(6, "-"));
}

TEST_F(WaterLibraryTest, ANodeListsItsWatersByCountryFromItsOwnLibrary) {
    FileUserLibrary();
    struct Case {
        const char* name;
        std::vector<const char*> path;
        std::vector<Row> rows;
    };
    // The order is part of the check. In the catalogue's Germany, 101 (Aachen) comes before 100
    // (Berlin), so the rows go by place and not by id; in the user's, "Köln" stands before
    // "aachen".
    const Case cases[] = {
        {"a catalogue category: every country's waters",
         {"Surface water"},
         {{102, "France", "Paris", "River"}, {101, "Germany", "Aachen", "Lake"}, {100, "Germany", "Berlin", "River"}}},
        {"a catalogue country",
         {"Surface water", "Germany"},
         {{101, "Germany", "Aachen", "Lake"}, {100, "Germany", "Berlin", "River"}}},
        // Its row marks the category as a user entry; it is still the
        // catalogue's, and its Germany (id 12) is not the user's Germany.
        {"a catalogue category marked as a user entry",
         {"Ground water", "Germany"},
         {{103, "Germany", "Munich", "Well"}}},
        {"the user category",
         {"User waters"},
         {{1, "Germany", U8("Köln"), "Well 2"},
          {2, "Germany", "aachen", "Spring"},
          {3, U8("Österreich"), "Wien", "Danube"}}},
        {"a user country", {"User waters", "Österreich"}, {{3, U8("Österreich"), "Wien", "Danube"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new dialog, so the rows can't be left over from the node chosen before.
        WaterLibDialog* d = Open();
        SelectNode(d, c.path);
        EXPECT_EQ(Rows(d), c.rows);
        guitest::DestroyAndWait(d);
    }
}

TEST_F(WaterLibraryTest, SelectingTheRootChangesNothing) {
    WaterLibDialog* d = Open();
    SelectNode(d, {"Surface water"});
    const std::vector<Row> before = Rows(d);
    // Without rows to begin with, the comparison below would hold even if the root emptied the
    // list.
    ASSERT_FALSE(before.empty());
    // The empty path stands for the root.
    SelectNode(d, {});
    EXPECT_EQ(Rows(d), before);
}

TEST_F(WaterLibraryTest, HeaderClicksSortTheStoredTextsStablyInAlternatingDirections) {
    FileUserLibrary();
    WaterLibDialog* d = Open();
    SelectNode(d, {"User waters"});
    // The steps build on one another: each click starts from the order and the direction that the
    // last one left, so they can't be reordered or run singly.
    struct Step {
        const char* name;
        int column;
        std::vector<long> ids;
    };
    // Places: "Köln" (1), "aachen" (2), "Wien" (3): upper case sorts first.
    const Step steps[] = {
        {"place, descending first", 1, {2, 3, 1}},
        {"place, then ascending", 1, {1, 3, 2}},
        {"country descending, equal countries keep their order", 0, {3, 1, 2}},
        {"water source ascending", 2, {3, 2, 1}},
        {"a column that does not exist sorts nothing", 7, {3, 2, 1}},
        {"but turns the direction: place ascending", 1, {1, 3, 2}},
    };
    // The direction is shared by the columns and turns with each click, descending first. The
    // third click sorts by country, descending, from {1, 3, 2}: Österreich (3) moves to the front,
    // and the two German waters stay as 1 before 2. The click on column 7 uses up a descending
    // turn, so the last one is ascending.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ClickHeader(d, s.column);
        EXPECT_EQ(Ids(d), s.ids);
    }
}

TEST_F(WaterLibraryTest, AWaterShowsItsLabelledNonZeroValuesAndAppliesEveryValue) {
    WaterLibDialog* d = nullptr;
    {
        // The locale is needed only while the water is selected, as that is when the numbers are
        // turned into text. The dialog outlives the scope, and the texts checked below stay as
        // they were made.
        const guitest::CLocaleScope locale("en_US.UTF-8");
        ASSERT_TRUE(locale.Ok());
        d = Open();
        SelectNode(d, {"Surface water", "Germany"});
        SelectWater(d, 100);
    }
    // Ordered by label; "0.0", "0" and the unlabelled or "-" rows are not shown.
    const std::vector<std::vector<wxString>> expected = {
        {"Calcium", "48.1", "mg/l"},     {"Chloride", "35.46", "mg/l"}, {"Hydrogen carbonate", "152.55", "mg/l"},
        {"Sodium", "12.5", "mg/l"},      {"Sulphate", "0", "mg/l"},     {"TDS", "1,234.5679", "mg/l"},
        {"Temperature", "12", U8("°C")}, {"Turbidity", "2.5", "NTU"},   {"pH", "7.6", ""},
    };
    // "pH" comes last because the labels are compared by case, and lower-case letters sort after
    // upper-case ones.
    EXPECT_EQ(Analysis(d), expected);
    EXPECT_EQ(Labels(d), (std::vector<wxString>{"Germany", "Berlin", "River", "Surface water", "Sampled below the weir",
                                                "2024-05-14"}));
    EXPECT_TRUE(d->UseSelectedButton()->IsEnabled());
}

TEST_F(WaterLibraryTest, NumbersWithAPointAreShownInTheLocalesFormat) {
    struct Case {
        const char* locale;
        const char* tds;
        const char* chloride;
    };
    const Case cases[] = {{"en_US.UTF-8", "1,234.5679", "35.46"}, {"de_DE.UTF-8", "1.234,5679", "35,46"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const guitest::CLocaleScope locale(c.locale);
        // Both locales must be installed. A missing one stops the test here and doesn't show up as
        // a wrong number format.
        ASSERT_TRUE(locale.Ok());
        WaterLibDialog* d = Open();
        SelectNode(d, {"Surface water", "Germany"});
        SelectWater(d, 100);
        std::map<wxString, wxString> shown;
        // Looking up a label that isn't shown gives an empty string, so a missing row fails its
        // comparison and doesn't throw.
        for (const auto& row : Analysis(d)) shown[row[0]] = row[1];
        EXPECT_EQ(shown["TDS"], c.tds);
        EXPECT_EQ(shown["Chloride"], c.chloride);
        EXPECT_EQ(shown["Temperature"], "12") << "a value without a point as it came";
        guitest::DestroyAndWait(d);
    }
}

// ---------------------------------------------------------------------------
// Taking a water over

TEST_F(WaterLibraryTest, ConfirmingTheTakeOverCopiesTheWaterAndResetsWhatItLacks) {
    Project& project = CreateIexProject();
    LiquidData& feed = Feed(project);
    // Two values that the take-over must change in different ways: magnesium falls from 9 to 0
    // because the library water has none, and TOC goes from 1 to the library's 4.2.
    Set(feed, "liquid/mg.orig", "9");
    Set(feed, "liquid/toc", "1");
    auto* d = new WaterLibDialog(LoggerRef(log), Frame());
    Box box;
    bool taken = false;
    // The expectations are used up in order: the library first, then the question that the button
    // press opens while the play is still running. The play ends with wxID_CANCEL and the result
    // must still be true, so it is the confirmed take-over that decides, not the modal answer.
    wxTEST_DIALOG(taken = d->SelectLiquidData(&feed), ExpectLibrary([&](WaterLibDialog* dialog) {
                      SelectNode(dialog, {"Surface water", "Germany"});
                      SelectWater(dialog, 100);
                      Press(dialog->UseSelectedButton());
                      return wxID_CANCEL;
                  }),
                  ExpectBox(wxID_YES, &box));
    EXPECT_TRUE(taken);
    EXPECT_EQ(box.message, "Overwrite current water analysis?");
    EXPECT_EQ(box.caption, "Confirm");
    // With No as the default button, a hasty Enter keeps the current analysis.
    EXPECT_TRUE(box.style & wxNO_DEFAULT);
    EXPECT_DOUBLE_EQ(Detail(feed, "liquid/na.orig").GetDoubleValue(), 12.5);
    EXPECT_DOUBLE_EQ(Detail(feed, "liquid/ph").GetDoubleValue(), 7.6);
    EXPECT_DOUBLE_EQ(Detail(feed, "liquid/toc").GetDoubleValue(), 4.2) << "applied though its label is \"-\"";
    EXPECT_DOUBLE_EQ(Detail(feed, "liquid/so4.orig").GetDoubleValue(), 0.0);
    EXPECT_DOUBLE_EQ(Detail(feed, "liquid/mg.orig").GetDoubleValue(), 0.0) << "the library water has none";
    EXPECT_EQ(Detail(feed, "liquid/comments").GetStringValue(), "Sampled below the weir");
    EXPECT_EQ(Detail(feed, "liquid/water.type").GetStringValue(), "SW");
    guitest::DestroyAndWait(d);
}

TEST_F(WaterLibraryTest, RefusingOrLeavingChangesNoWater) {
    struct Case {
        const char* name;
        bool pressUse;
    };
    const Case cases[] = {{"No to the question: the dialog stays open", true}, {"Escape without a take-over", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project& project = CreateIexProject();
        LiquidData& feed = Feed(project);
        // The flag is cleared after the project is set up, so a change seen later can only come
        // from the dialog.
        project.SetChanged(false);
        const std::string before = Everything(feed);
        const long status = project.GetStatus();
        auto* d = new WaterLibDialog(LoggerRef(log), Frame());
        int closes = 0;
        // Counts attempts to close. Skip passes the event on, so the dialog's own close handling
        // still runs.
        d->Bind(wxEVT_CLOSE_WINDOW, [&closes](wxCloseEvent& e) {
            ++closes;
            e.Skip();
        });
        Box box;
        // Starts as true, so the false expected below must come from the call.
        bool taken = true;
        const auto play = [&](WaterLibDialog* dialog) {
            SelectNode(dialog, {"Surface water", "Germany"});
            SelectWater(dialog, 100);
            if (c.pressUse) Press(dialog->UseSelectedButton());
            // Checked inside the play, right after No was answered: the dialog must not have tried
            // to close by then.
            EXPECT_EQ(closes, 0);
            return wxID_CANCEL;
        };
        // An expected dialog that doesn't appear fails the test too, so the box may be listed only
        // in the case that presses the button.
        if (c.pressUse) {
            wxTEST_DIALOG(taken = d->SelectLiquidData(&feed), ExpectLibrary(play), ExpectBox(wxID_NO, &box));
        } else {
            wxTEST_DIALOG(taken = d->SelectLiquidData(&feed), ExpectLibrary(play));
        }
        EXPECT_FALSE(taken);
        EXPECT_EQ(Everything(feed), before);
        EXPECT_FALSE(project.GetChanged());
        EXPECT_EQ(project.GetStatus(), status);
        guitest::DestroyAndWait(d);
    }
}

TEST_F(WaterLibraryTest, TheHostsWaterMenuTakesOverAndPastesTheFeedWater) {
    Project& project = CreateIexProject();
    // The host's water menu works on the project shown in the frame, so an empty panel is enough
    // to make this one current.
    ShowPanel(new wxPanel(PanelParent()), project);
    LiquidData& feed = Feed(project);
    // Copied before the take-over, so the clipboard keeps the sample's own water and the paste
    // below can bring it back.
    Frame()->CopyWater();
    const double sodium = Detail(feed, "liquid/na.orig").GetDoubleValue();
    project.SetChanged(false);
    Box box;
    wxTEST_DIALOG(Frame()->OpenWaterLibrary(), ExpectLibrary([&](WaterLibDialog* dialog) {
                      SelectNode(dialog, {"Surface water", "Germany"});
                      SelectWater(dialog, 100);
                      Press(dialog->UseSelectedButton());
                      return wxID_CANCEL;
                  }),
                  ExpectBox(wxID_YES, &box));
    EXPECT_DOUBLE_EQ(Detail(feed, "liquid/na.orig").GetDoubleValue(), 12.5);
    // "liquid/na.mgl" isn't among the values the library sets here but is derived from the entered
    // one. At 12.5 mg/l both agree, and the tolerance allows for rounding in the conversion.
    EXPECT_NEAR(Detail(feed, "liquid/na.mgl").GetDoubleValue(), 12.5, 1e-9) << "normalised";
    EXPECT_TRUE(project.GetChanged());

    // Cleared again, so the flag seen after the paste isn't the one that the take-over set.
    project.SetChanged(false);
    Frame()->PasteWater();
    EXPECT_DOUBLE_EQ(Detail(feed, "liquid/na.orig").GetDoubleValue(), sodium);
    EXPECT_TRUE(project.GetChanged());
    // The clipboard belongs to the process and this fixture doesn't empty it, so the copied water
    // would otherwise reach later tests.
    WaterClipboard::RemoveLiquid();
}

// ---------------------------------------------------------------------------
// Deleting

TEST_F(WaterLibraryTest, DeletingAUserWaterAsksAndRemovesExactlyThatWater) {
    struct Case {
        const char* name;
        std::vector<const char*> node;
        long waterId;
        int answer; // 0: no question
        std::vector<int> userWaters;
    };
    const Case cases[] = {
        {"user water, Yes", {"User waters"}, 1, wxID_YES, {2, 3, 103}},
        {"user water, No", {"User waters"}, 1, wxID_NO, {1, 2, 3, 103}},
        // The user's water 103 has the catalogue water's id: neither goes.
        {"catalogue water", {"Ground water"}, 103, 0, {1, 2, 3, 103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileUserLibrary();
        // Filed under country 13, so it goes with that country in the cleanup at the end of the
        // round.
        ASSERT_TRUE(ProjectDatabase::WaterLib_SaveUserWater(103, 13, "Graz", "Mur"));
        WaterLibDialog* d = Open();
        SelectNode(d, c.node);
        SelectWater(d, c.waterId);
        Box box;
        if (c.answer == 0) {
            // If the key opened a question after all, the hook would answer No and report it, so
            // the catalogue case can't hang on a dialog.
            WithoutDialogs([&] { PressDeleteOnList(d, RowOf(d, c.waterId)); });
        } else {
            wxTEST_DIALOG(PressDeleteOnList(d, RowOf(d, c.waterId)), ExpectBox(c.answer, &box));
            EXPECT_EQ(box.message, "Do you really want to delete the selected entry?");
            EXPECT_EQ(box.caption, "Confirm");
            EXPECT_TRUE(box.style & wxNO_DEFAULT);
            EXPECT_TRUE(box.style & wxICON_WARNING);
        }
        EXPECT_EQ(UserWaterIds(), c.userWaters);
        const bool deleted = c.answer == wxID_YES;
        // After a deletion the information is back to the placeholder. Otherwise the first label
        // still shows the country of the row.
        EXPECT_EQ(Labels(d)[0], deleted ? wxString("-") : d->WaterList()->GetItemText(RowOf(d, c.waterId), 0));
        // Sorted again, the deleted water does not come back.
        ClickHeader(d, 1);
        const std::vector<long> ids = Ids(d);
        // Compares two truths: the id is missing from the list exactly when the answer was Yes.
        EXPECT_EQ(std::find(ids.begin(), ids.end(), c.waterId) == ids.end(), deleted);
        guitest::DestroyAndWait(d);
        // Removing the countries takes their waters along, so the next round's FileUserLibrary
        // gets the ids 1 to 3 again.
        ProjectDatabase::WaterLib_DeleteUserCountry(12);
        ProjectDatabase::WaterLib_DeleteUserCountry(13);
    }
}

TEST_F(WaterLibraryTest, OnlyUserCountriesCanBeDeleted) {
    struct Case {
        const char* name;
        std::vector<const char*> node;
        int answer; // 0: no question
        std::vector<int> userCountries;
        bool nodeGone;
    };
    const Case cases[] = {
        {"user country, Yes", {"User waters", "Österreich"}, wxID_YES, {12}, true},
        {"user country, No", {"User waters", "Germany"}, wxID_NO, {12, 13}, false},
        // The catalogue's Germany of ground water has the user's Germany's id.
        {"catalogue country of the same id", {"Ground water", "Germany"}, 0, {12, 13}, false},
        {"a catalogue category", {"Surface water"}, 0, {12, 13}, false},
        {"the user category", {"User waters"}, 0, {12, 13}, false},
        {"the root", {}, 0, {12, 13}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileUserLibrary();
        WaterLibDialog* d = Open();
        SelectNode(d, c.node);
        // The parent is fetched before the key press, since the node itself may be gone
        // afterwards. The root has no parent, so its case keeps an invalid id and skips the count
        // of siblings.
        const wxTreeItemId parent = c.node.empty() ? wxTreeItemId() : d->Tree()->GetItemParent(Node(d, c.node));
        const size_t siblings = parent.IsOk() ? Children(d, parent).size() : 0;
        Box box;
        if (c.answer == 0) {
            WithoutDialogs([&] { PressDeleteOnTree(d); });
        } else {
            wxTEST_DIALOG(PressDeleteOnTree(d), ExpectBox(c.answer, &box));
            EXPECT_EQ(box.message, "Do you really want to delete the selected entry?");
        }
        // The database is checked apart from the tree, so a node that vanishes while its country
        // stays stored is noticed, and so is the reverse.
        EXPECT_EQ(UserCountryIds(), c.userCountries);
        if (parent.IsOk()) {
            EXPECT_EQ(Children(d, parent).size(), c.nodeGone ? siblings - 1 : siblings);
        }
        guitest::DestroyAndWait(d);
        ProjectDatabase::WaterLib_DeleteUserCountry(12);
        ProjectDatabase::WaterLib_DeleteUserCountry(13);
    }
}

TEST_F(WaterLibraryTest, ARemoveCommandWithoutAMenuDeletesNothing) {
    FileUserLibrary();
    WaterLibDialog* d = Open();
    SelectNode(d, {"User waters", "Germany"});
    SelectWater(d, 1);
    // A country and a water are both selected here, yet the remove commands must do nothing: the
    // selection alone doesn't tell them what to remove, as no menu was opened on an entry.
    WithoutDialogs([&] {
        Menu(d, WaterLibDialog::kTreeRemoveId);
        Menu(d, WaterLibDialog::kListRemoveId);
    });
    EXPECT_EQ(UserWaterIds(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(UserCountryIds(), (std::vector<int>{12, 13}));
}

TEST_F(WaterLibraryTest, ADatabaseErrorInAHandlerIsLogged) {
    FileUserLibrary();
    WaterLibDialog* d = Open();
    // Closed only after the dialog has been built, so the first read to fail is the one in the
    // selection handler.
    ProjectDatabase::Close();
    SelectNode(d, {"User waters"});
    // Has to stop the test, since back() on an empty list is undefined.
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages.back(),
              "Exception in  WaterLibDialog::OnTreeItemSelected: No database connection (Project Database).");
}

// ---------------------------------------------------------------------------
// Saving

// A user library of one water (Germany, Bonn, Well_1) whose analysis rows can
// no longer be written, as a full disk refuses them.
constexpr const char* kRefusingLibrary =
    "INSERT INTO user_waterlibcountries (id, category, country, userEntry) VALUES (1, 1, 'Germany', 1);"
    "INSERT INTO user_waterlibwaters (id, category, country, place, name, userEntry)"
    " VALUES (1, 1, 1, 'Bonn', 'Well_1', 1);"
    "INSERT INTO user_waterlibattr (water, name, label, value, unit)"
    " VALUES (1, 'liquid/na.orig', 'Sodium', '3', 'mg/l');"
    "CREATE TRIGGER full BEFORE INSERT ON user_waterlibattr BEGIN SELECT RAISE(ABORT, 'disk full'); END;";

// Saving is a static function of the dialog class and needs no open library window. The tests
// build a feed water with Water, save it through Save, which answers the boxes and records them,
// and then read the user library back with WaterId and the base's Stored.
class SaveToWaterLibraryTest : public WaterLibraryTest {
protected:
    // Each call creates another ion-exchange project, and only these three values are changed. The
    // rest of the analysis is the sample project's.
    LiquidData& Water(const char* country, const char* place, const char* source) {
        LiquidData& feed = Feed(CreateIexProject());
        Set(feed, "liquid/country", country);
        Set(feed, "liquid/place", place);
        Set(feed, "liquid/water.source", source);
        return feed;
    }

    // The save answered as given; the boxes it showed.
    static bool Save(LiquidData& water, const std::vector<int>& answers, std::vector<Box>& boxes) {
        // Sized before the pointers to its elements are handed out. If the vector grew during the
        // save, the expectations would write to freed memory.
        boxes.assign(answers.size(), Box());
        bool saved = false;
        // The expectations are macro arguments, so each number of boxes needs its own branch. The
        // last one uses exactly two answers; a longer list would need a further branch.
        switch (answers.size()) {
        case 0: WithoutDialogs([&] { saved = WaterLibDialog::SaveLiquidData(&water); }); break;
        case 1: wxTEST_DIALOG(saved = WaterLibDialog::SaveLiquidData(&water), ExpectBox(answers[0], &boxes[0])); break;
        default:
            wxTEST_DIALOG(saved = WaterLibDialog::SaveLiquidData(&water), ExpectBox(answers[0], &boxes[0]),
                          ExpectBox(answers[1], &boxes[1]));
        }
        return saved;
    }

    static int WaterId(const char* country, const char* place, const char* source) {
        const auto c = ProjectDatabase::WaterLib_GetUserCountry(country);
        // A water is looked up by its country's id, so the country comes first. The result is -1
        // both when the country is unknown and when it has no such water.
        return c.id == -1 ? -1 : ProjectDatabase::WaterLib_FindUserWater(c.id, place, source).id;
    }
};

TEST_F(SaveToWaterLibraryTest, ANewWaterIsStoredWithLabelsAndEnteredUnits) {
    LiquidData& water = Water("DE", "Düsseldorf", "Well_1");
    Set(water, "liquid/na.orig", "12.5");
    Set(water, "liquid/na.unit", "meq/l");
    // Entered as zero to show at the end that such a value gets no row.
    Set(water, "liquid/mg.orig", "0");
    Set(water, "liquid/temp.orig", "15");
    const char* named[] = {"ph", "temp", "turbidity", "fe.total", "cl.free", "toc", "tds", "tss", "sdi", "h2s"};
    // The joined key is a temporary that lives until the end of the statement, which is long
    // enough for the call.
    for (const char* name : named) Set(water, (std::string("liquid/") + name).c_str(), "1.5");
    std::vector<Box> boxes;
    EXPECT_TRUE(Save(water, {wxID_OK}, boxes));
    EXPECT_EQ(boxes[0].message, "Analysis saved to water library");
    EXPECT_EQ(boxes[0].caption, "Success");

    const int id = WaterId("Germany", "Düsseldorf", "Well_1");
    ASSERT_NE(id, -1) << "the catalogue's name of DE, the place in UTF-8";
    const auto rows = Stored(id);
    struct Case {
        const char* key;
        std::vector<std::string> row; // label, value, unit
    };
    // The unit of sodium is the one entered above, while values such as TOC come with a fixed
    // unit. Values that aren't numbers are stored too, with "n/a" as the unit, and
    // "liquid/balance.auto" shows that this includes ones the test never set.
    const Case cases[] = {
        {"liquid/na.orig", {"Sodium", "12.5", "meq/l"}},
        {"liquid/temp.orig", {"", "15", "°C"}},
        {"liquid/ph", {"pH", "1.5", ""}},
        {"liquid/temp", {"Temperature", "1.5", "°C"}},
        {"liquid/turbidity", {"Turbidity", "1.5", ""}},
        {"liquid/fe.total", {"Fe (total)", "1.5", "mg/l"}},
        {"liquid/cl.free", {"Free chlorine", "1.5", "mg/l"}},
        {"liquid/toc", {"TOC", "1.5", "mg/l"}},
        {"liquid/tds", {"TDS", "1.5", "mg/l"}},
        {"liquid/tss", {"TSS", "1.5", "mg/l"}},
        {"liquid/sdi", {"SDI", "1.5", ""}},
        {"liquid/h2s", {"H2S", "1.5", "mg/l"}},
        {"liquid/place", {"", "Düsseldorf", "n/a"}},
        {"liquid/balance.auto", {"", "true", "n/a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Stops here on a missing key, because at() would throw.
        ASSERT_TRUE(rows.contains(c.key));
        EXPECT_EQ(rows.at(c.key), c.row);
    }
    EXPECT_FALSE(rows.contains("liquid/mg.orig")) << "a zero is not stored";
}

TEST_F(SaveToWaterLibraryTest, PlaceAndSourceMustBeGiven) {
    struct Case {
        const char* name;
        const char* place;
        const char* source;
        const char* missing;
    };
    const Case cases[] = {
        {"both missing", "", "", "Place\nWater source\n"},
        {"place missing", "", "Well", "Place\n"},
        {"source missing", "Bonn", "", "Water source\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiquidData& water = Water("DE", c.place, c.source);
        std::vector<Box> boxes;
        EXPECT_FALSE(Save(water, {wxID_OK}, boxes));
        // Each missing value adds its own line to the message, place before source.
        EXPECT_EQ(boxes[0].message,
                  wxString("Please enter these values before saving to water library:\n\n") + c.missing);
        EXPECT_EQ(boxes[0].caption, "Analysis could not be saved");
        EXPECT_TRUE(boxes[0].style & wxICON_ERROR);
        EXPECT_TRUE(UserWaterIds().empty());
        // A refused save must not leave a country behind either. As nothing is stored, the rounds
        // need no cleanup.
        EXPECT_TRUE(UserCountryIds().empty());
    }
}

TEST_F(SaveToWaterLibraryTest, SavingTheSameWaterAgainAsksAndReplacesTheWholeAnalysis) {
    struct Case {
        const char* name;
        int answer;
        const char* calcium; // "" when not stored
        const char* sodium;
    };
    const Case cases[] = {{"Yes: replaced, zeros dropped", wxID_YES, "", "20"},
                          {"No: nothing written", wxID_NO, "40", "10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiquidData& water = Water("DE", "Bonn", "Rhine");
        Set(water, "liquid/ca.orig", "40");
        Set(water, "liquid/na.orig", "10");
        std::vector<Box> boxes;
        // Only one box is expected, so this save must not meet a water left by the round before.
        // The deletion at the end of the loop sees to that.
        ASSERT_TRUE(Save(water, {wxID_OK}, boxes));
        const int id = WaterId("Germany", "Bonn", "Rhine");

        // Calcium changes from 40 to 0, and zeros aren't stored. After Yes its row must be gone;
        // if the new rows were merely laid over the old ones, the 40 would remain.
        Set(water, "liquid/ca.orig", "0");
        Set(water, "liquid/na.orig", "20");
        const bool yes = c.answer == wxID_YES;
        // Yes leads to a second box, the success message. No ends with the question, and the save
        // returns false.
        EXPECT_EQ(Save(water, yes ? std::vector<int>{wxID_YES, wxID_OK} : std::vector<int>{wxID_NO}, boxes), yes);
        EXPECT_EQ(boxes[0].message, "Analysis already exists. Do you want to overwrite the existing analysis?");
        EXPECT_EQ(boxes[0].caption, "Duplicate");
        EXPECT_TRUE(boxes[0].style & wxNO_DEFAULT);
        EXPECT_TRUE(boxes[0].style & wxICON_WARNING);
        EXPECT_EQ(UserWaterIds(), std::vector<int>{id}) << "the same water";
        const auto rows = Stored(id);
        // An absent row is read as an empty string, which the table uses for "not stored".
        EXPECT_EQ(rows.contains("liquid/ca.orig") ? rows.at("liquid/ca.orig")[1] : "", c.calcium);
        EXPECT_EQ(rows.at("liquid/na.orig")[1], c.sodium);
        ProjectDatabase::WaterLib_DeleteUserCountry(ProjectDatabase::WaterLib_GetUserCountry("Germany").id);
    }
}

TEST_F(SaveToWaterLibraryTest, OnlyExactlyTheSameCountryPlaceAndSourceIsADuplicate) {
    std::vector<Box> boxes;
    ASSERT_TRUE(Save(Water("DE", "Bonn", "Well_1"), {wxID_OK}, boxes));
    struct Case {
        const char* name;
        const char* country;
        const char* place;
        const char* source;
    };
    // In an SQL LIKE pattern "_" matches any single character, so "Well_1" would also find
    // "WellA1". The first case fails if the lookup works that way.
    const Case cases[] = {
        {"'_' is no wildcard", "DE", "Bonn", "WellA1"},
        {"case counts", "DE", "bonn", "Well_1"},
        {"another country", "FR", "Bonn", "Well_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the success box is expected. A question about a duplicate would take its place and
        // fail the caption check.
        EXPECT_TRUE(Save(Water(c.country, c.place, c.source), {wxID_OK}, boxes)) << "no question, saved";
        EXPECT_EQ(boxes[0].caption, "Success");
    }
    // The first water and the three of the cases.
    EXPECT_EQ(UserWaterIds().size(), 4u);
}

TEST_F(SaveToWaterLibraryTest, AnUnknownCountryCodeFilesUnderACountryWithoutName) {
    std::vector<Box> boxes;
    EXPECT_TRUE(Save(Water("XX", "Bonn", "Well"), {wxID_OK}, boxes));
    // The code "XX" gives no name, so the water has to be found under the country whose name is
    // empty.
    EXPECT_NE(WaterId("", "Bonn", "Well"), -1);
}

TEST_F(SaveToWaterLibraryTest, AFailedWriteSavesNothingAndSaysWhy) {
    LiquidData& water = Water("DE", "Bonn", "Well_1");
    // Differs from the 3 already stored, so a write that slips through is seen in the last check.
    Set(water, "liquid/na.orig", "20");
    // A library with one water whose analysis rows can no longer be written.
    const testsupport::ProjectStore failing(kRefusingLibrary);
    struct Case {
        const char* name;
        const char* country;
        const char* source;
        std::vector<int> answers; // the last one answers the error box
    };
    // The first case names the water already stored, so the question comes before the error box.
    // The other two are new waters, and the error is their only box.
    const Case cases[] = {{"overwriting", "DE", "Well_1", {wxID_YES, wxID_OK}},
                          {"a new water", "DE", "Well 9", {wxID_OK}},
                          {"a new water of a new country", "FR", "Well 9", {wxID_OK}}};
    // The rounds share one store, and each must leave it as it was. The checks at the end of a
    // round are what the next one relies on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(water, "liquid/country", c.country);
        Set(water, "liquid/water.source", c.source);
        std::vector<Box> boxes;
        EXPECT_FALSE(Save(water, c.answers, boxes));
        // Save keeps one box per answer, so the last is the error box whether or not a question
        // came first.
        const Box& box = boxes.back();
        EXPECT_EQ(box.caption, "Analysis could not be saved");
        EXPECT_EQ(box.message, "The analysis was not saved to the water library:\n\ndisk full");
        EXPECT_TRUE(box.style & wxICON_ERROR);
        EXPECT_EQ(UserCountryIds(), std::vector<int>{1}) << "no country without its water";
        EXPECT_EQ(UserWaterIds(), std::vector<int>{1});
        const auto rows = Stored(1);
        ASSERT_EQ(rows.size(), 1u);
        // The old sodium value has to survive a failed overwrite: removing the old rows and
        // writing the new ones must succeed or fail together.
        EXPECT_EQ(rows.at("liquid/na.orig")[1], "3");
    }
}

// The writes reach the file only at the commit, where a full disk or
// another program's lock shows; that reason is the user's like any other.
TEST_F(SaveToWaterLibraryTest, AFailedCommitSavesNothingAndSaysWhy) {
    LiquidData& water = Water("DE", "Bonn", "Well 9");
    Set(water, "liquid/na.orig", "20");
    const testsupport::ProjectStore store;
    // Another program reading the library holds it: the commit cannot end.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(store.Path().string().c_str(), &reader), SQLITE_OK);
    // BEGIN keeps the read lock that the SELECT takes until the COMMIT below. SQLite lets another
    // connection prepare its changes meanwhile, but that connection can't finish its commit while
    // a reader holds the file.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM user_waterlibwaters;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::vector<Box> boxes;
    // Starts as true, so the false expected below has to come from Save itself; an exception would
    // leave it as it is.
    bool saved = true;
    EXPECT_NO_THROW(saved = Save(water, {wxID_OK}, boxes));
    // The reader lets go before the library is read back. This and the close stand ahead of the
    // ASSERT, so a failure can't leave the file locked.
    sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_FALSE(saved);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "Analysis could not be saved");
    EXPECT_TRUE(boxes.back().message.StartsWith("The analysis was not saved to the water library:\n\n"))
        << boxes.back().message;
    // SQLite's own reason has to reach the user, not just the general sentence.
    EXPECT_TRUE(boxes.back().message.Contains("locked")) << boxes.back().message;
    EXPECT_TRUE(UserCountryIds().empty());
    EXPECT_TRUE(UserWaterIds().empty());
}

TEST_F(SaveToWaterLibraryTest, TheHostsWaterMenuSaysWhetherTheFeedWaterWasSaved) {
    Project& project = CreateIexProject();
    ShowPanel(new wxPanel(PanelParent()), project);
    LiquidData& feed = Feed(project);
    Set(feed, "liquid/country", "DE");
    Set(feed, "liquid/place", "Bonn");
    Set(feed, "liquid/water.source", "Well 9");
    // Writable uses the fixture's database as it is, Refusing puts a store with the aborting
    // trigger in its place, and Closed leaves no connection at all.
    enum class Library { Writable, Refusing, Closed };
    struct Case {
        const char* name;
        Library library;
        const char* caption; // of the box the save shows; nullptr: none
        const char* logged;  // what the host logs; "" for nothing
        const char* status;
    };
    // The closed database has to come last, because nothing in the loop opens it again.
    const Case cases[] = {
        {"saved", Library::Writable, "Success", "", "The feed water was saved to the water library."},
        {"a refused write", Library::Refusing, "Analysis could not be saved", "",
         "The feed water was not saved to the water library."},
        {"no project database", Library::Closed, nullptr,
         "The feed water was not saved to the water library: No database connection (Project Database).",
         "The feed water was not saved to the water library."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled only in the refusing round. It is declared outside the condition so that the
        // store lives until the checks of that round are done.
        std::optional<testsupport::ProjectStore> refusing;
        if (c.library == Library::Refusing) refusing.emplace(kRefusingLibrary);
        if (c.library == Library::Closed) ProjectDatabase::Close();
        // Two cases expect the same status text, so the old one is cleared first and can't pass
        // for the new.
        Frame()->GetDvStatusBar()->SetStatusText(wxString(), 0);
        const testsupport::LogCapture logged;
        const auto save = [&] {
            // Sent as the menu command, so the host's own handling of the result is tested along
            // with the save.
            wxCommandEvent command(wxEVT_MENU, aquahost::HostFrame::kSaveWaterId);
            command.SetEventObject(Frame());
            Frame()->GetEventHandler()->ProcessEvent(command);
        };
        Box box;
        if (c.caption != nullptr) {
            wxTEST_DIALOG(save(), ExpectBox(wxID_OK, &box));
            EXPECT_EQ(box.caption.utf8_string(), c.caption);
        } else {
            WithoutDialogs(save);
        }
        std::vector<std::string> messages;
        for (const wxString& message : logged.Messages()) messages.push_back(message.utf8_string());
        // A refused write has already been explained to the user in a box, so nothing may be
        // logged. Without a database no box appears, and the log is where the reason is found.
        EXPECT_EQ(messages, *c.logged == 0 ? std::vector<std::string>{} : std::vector<std::string>{c.logged});
        EXPECT_EQ(Frame()->GetDvStatusBar()->GetStatusText(0).utf8_string(), c.status);
    }
}

} // namespace
