// The regeneration-sequence sub-panel with its controller on the sample
// project of the test ion-exchange module, in the example host's frame: the
// buttons and the grid's edits go through the controller into the project,
// the module recalculates, and the grid shows what the project holds.
#include "gui_support.h"
#include "project_fixture.h"
#include "project_panel_fixture.h"
#include "visible_text.h"

#include <aquagui/iex/regseq_controller.h>
#include <aquagui/iex/regseq_subpanel.h>

#include <aquaproject/unit_system_manager.h>

#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kStatus = 1;
// 1 gpm/ft² is 2.444922 m/h (the sample catalogue's "us" row).
constexpr double kGpmPerFt2 = 2.444922;
// The test module's bed: 1.2 m2, 1.8 m3.
constexpr double kArea = 1.2;
constexpr double kBed = 1.8;

enum Column { kType, kMedium, kVelocity, kFlow, kFlowBv, kHours, kMinutes, kVolume, kVolumeBv, kDirection };

RegSeqStep Step(const char* type, const char* medium, double v, double minutes, bool removeable, bool active = true) {
    RegSeqStep step;
    step.values.type = type;
    step.values.medium = medium;
    step.values.direction = "DOWN";
    step.values.v = v;
    step.values.tMinutes = minutes;
    step.values.t = minutes / 60.0;
    step.values.removeable = removeable;
    step.values.active = active;
    return step;
}

class RegSeqPanelTest : public guitest::ProjectPanelFixture {
protected:
    /// The project's sequence becomes `steps` (when given), then the panel
    /// and its controller are shown as a module builds them.
    DVRegSeqSubPanel* ShowSequence(iex::IEXProject& project, const std::vector<RegSeqStep>& steps = {}) {
        if (!steps.empty()) {
            RegSeqUIData data = project.GetRegSeqData();
            data.steps = steps;
            project.SaveRegSeqData(data);
            project.Calculate();
            project.SetChanged(false);
        }
        // The host's size for this panel: every column in view.
        Frame()->SetSize(Frame()->FromDIP(wxSize(1240, 560)));
        panel = ShowPanel(new DVRegSeqSubPanel(&project, PanelParent(), kStatus), project);
        controller = std::make_unique<DVRegSeqSubPanelController>(panel, &project);
        guitest::Settle();
        return panel;
    }

    wxGrid* Grid() const { return dynamic_cast<wxGrid*>(panel->FindWindow(DVRegSeqSubPanel::kGridId)); }

    /// A click on a button: its own event, then whatever it queued.
    void Click(int id) {
        wxWindow* button = panel->FindWindow(id);
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        guitest::Settle();
    }

    /// The engineer edits a cell: the cell's editor opens, takes the text
    /// (a choice editor: the entry with that text) and the edit is accepted
    /// as with Enter. False when the cell opened no editor.
    bool EditCell(int row, int column, const wxString& text) {
        wxGrid* grid = Grid();
        grid->SetGridCursor(row, column);
        if (!grid->CanEnableCellControl()) return false;
        grid->EnableCellEditControl();
        if (!grid->IsCellEditControlEnabled()) return false;
        wxGridCellEditor* editor = grid->GetCellEditor(row, column);
        if (auto* combo = dynamic_cast<wxComboBox*>(editor->GetControl()))
            combo->SetValue(text);
        else if (auto* field = dynamic_cast<wxTextCtrl*>(editor->GetControl()))
            field->SetValue(text);
        editor->DecRef();
        grid->DisableCellEditControl();
        guitest::Settle();
        return true;
    }

    void SelectRows(const std::vector<int>& rows) {
        Grid()->ClearSelection();
        for (int row : rows) Grid()->SelectRow(row, true);
    }

    static std::vector<double> Velocities(iex::IEXProject& project) {
        std::vector<double> v;
        for (const RegSeqStep& step : project.GetRegSeqData().steps) v.push_back(step.values.v);
        return v;
    }

    DVRegSeqSubPanel* panel = nullptr;
    std::unique_ptr<DVRegSeqSubPanelController> controller;
};

TEST_F(RegSeqPanelTest, ShowsTheProjectsSequenceWithoutChangingTheProject) {
    iex::IEXProject& project = CreateIexProject();
    project.ResetStatus(3);
    project.SetChanged(false);
    const std::string before = projecttest::DocumentOf(*project.GetProjectData());
    ShowSequence(project);

    wxGrid* grid = Grid();
    ASSERT_EQ(grid->GetNumberRows(), 2);
    EXPECT_EQ(grid->GetCellValue(0, kType), wxS("Backwash"));
    EXPECT_EQ(grid->GetCellValue(1, kType), wxS("Regeneration"));
    EXPECT_EQ(grid->GetCellValue(1, kMedium), wxS("Raw water"));
    EXPECT_EQ(grid->GetCellValue(1, kDirection), wxS("Downflow"));
    // Regeneration: 5 m/h for 30 min over 1.2 m2, as the module calculated.
    EXPECT_EQ(grid->GetCellValue(1, kVelocity), wxS("5"));
    EXPECT_EQ(grid->GetCellValue(1, kFlow), wxS("6"));
    EXPECT_EQ(grid->GetCellValue(1, kFlowBv), wxS("3.33"));
    EXPECT_EQ(grid->GetCellValue(1, kHours), wxS("0.5"));
    EXPECT_EQ(grid->GetCellValue(1, kMinutes), wxS("30"));
    EXPECT_EQ(grid->GetCellValue(1, kVolume), wxS("3"));
    EXPECT_EQ(grid->GetCellValue(1, kVolumeBv), wxS("1.67"));
    EXPECT_EQ(grid->GetColLabelValue(kVelocity), wxS("Velocity\n[m/h]"));
    EXPECT_EQ(grid->GetColLabelValue(kFlowBv), wxS("Flow rate\n[BV/h]"));
    EXPECT_EQ(grid->GetColLabelValue(kType), wxS("Type"));

    EXPECT_EQ(projecttest::DocumentOf(*project.GetProjectData()), before);
    EXPECT_FALSE(project.GetChanged());
    EXPECT_EQ(project.GetStatus(), 3);
    EXPECT_TRUE(changeIds.empty());
}

// Which cells take input, and how they look, follows each step's flags.
TEST_F(RegSeqPanelTest, EditabilityFollowsTheStepType) {
    iex::IEXProject& project = CreateIexProject();
    ShowSequence(project, {
                              Step("REGSEQ_BW", "RAW", 10, 10, false),       // velocity only, fixed
                              Step("REGSEQ_REG", "RAW", 5, 30, true),        // velocity and time, removeable
                              Step("REGSEQ_SOAKING", "DECAT", 0, 20, true),  // time only
                              Step("REGSEQ_REG", "RAW", 5, 30, true, false), // inactive
                          });
    const wxColour input(255, 248, 208);
    const wxColour grey(200, 200, 200);
    struct Case {
        const char* name;
        int row;
        int column;
        bool readOnly;
        wxColour background;
    };
    const Case cases[] = {
        {"fixed step: type", 0, kType, true, *wxWHITE},
        {"fixed step: medium", 0, kMedium, true, *wxWHITE},
        {"fixed step: direction", 0, kDirection, false, *wxWHITE},
        {"velocity allowed", 0, kVelocity, false, input},
        {"time not allowed (h)", 0, kHours, true, *wxWHITE},
        {"time not allowed (min)", 0, kMinutes, true, *wxWHITE},
        {"flow rate never", 1, kFlow, true, *wxWHITE},
        {"flow rate in BV never", 1, kFlowBv, true, *wxWHITE},
        {"volume never", 1, kVolume, true, *wxWHITE},
        {"volume in BV never", 1, kVolumeBv, true, *wxWHITE},
        {"removeable step: type", 1, kType, false, *wxWHITE},
        {"removeable step: medium", 1, kMedium, false, *wxWHITE},
        {"time allowed (h)", 1, kHours, false, input},
        {"time allowed (min)", 1, kMinutes, false, input},
        {"soaking: no velocity", 2, kVelocity, true, *wxWHITE},
        {"soaking: time", 2, kMinutes, false, input},
        {"inactive: velocity", 3, kVelocity, true, grey},
        {"inactive: direction", 3, kDirection, true, grey},
        {"inactive: type", 3, kType, true, grey},
    };
    wxGrid* grid = Grid();
    ASSERT_EQ(grid->GetNumberRows(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid->IsReadOnly(c.row, c.column), c.readOnly);
        EXPECT_EQ(grid->GetCellBackgroundColour(c.row, c.column), c.background);
        EXPECT_EQ(grid->GetCellTextColour(c.row, c.column), c.row == 3 ? wxColour(150, 150, 150) : *wxBLACK);
    }
    EXPECT_FALSE(EditCell(3, kDirection, wxS("Upflow"))) << "an inactive step takes no input";
    EXPECT_FALSE(EditCell(0, kFlow, wxS("7")));
}

TEST_F(RegSeqPanelTest, AddAppendsADefaultStepThatTheModuleCalculates) {
    iex::IEXProject& project = CreateIexProject();
    ShowSequence(project);
    Click(DVRegSeqSubPanel::kAddId);
    ASSERT_TRUE(WaitForPanelChanges(1));
    guitest::Settle();

    const RegSeqUIData data = project.GetRegSeqData();
    ASSERT_EQ(data.steps.size(), 3u);
    const RegSeqStep& added = data.steps.back();
    EXPECT_EQ(added.values.type, "REGSEQ_BW");
    EXPECT_EQ(added.values.medium, "REGSEQ_TAP_WATER");
    EXPECT_EQ(added.values.direction, "UP");
    EXPECT_TRUE(added.values.removeable);
    EXPECT_TRUE(added.values.active);
    EXPECT_EQ(added.values.v, 0.0);
    EXPECT_EQ(added.values.vol, 0.0);
    EXPECT_EQ(added.reserved.code, 1) << "a new step's reserved part is in its initial state";
    EXPECT_TRUE(added.reserved.entries.empty());

    wxGrid* grid = Grid();
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetCellValue(2, kType), wxS("Backwash"));
    EXPECT_EQ(grid->GetCellValue(2, kMedium), wxS("Tap water"));
    EXPECT_EQ(grid->GetCellValue(2, kDirection), wxS("Upflow"));
    EXPECT_FALSE(grid->IsReadOnly(2, kType)) << "a removeable step's type can change";
    EXPECT_TRUE(project.GetChanged());
    EXPECT_EQ(project.GetStatus(), kStatus);
    EXPECT_TRUE(Grid()->GetSelectedRows().empty());

    // Velocity 8 m/h on the new backwash: the module sizes it.
    ASSERT_TRUE(EditCell(2, kVelocity, wxS("8")));
    EXPECT_EQ(grid->GetCellValue(2, kFlow), wxS("9.6"));
}

TEST_F(RegSeqPanelTest, RemoveTakesOnlyTheSelectedStepsThatMayGo) {
    iex::IEXProject& project = CreateIexProject();
    ShowSequence(project, {
                              Step("REGSEQ_BW", "RAW", 1, 10, false),
                              Step("REGSEQ_REG", "RAW", 2, 10, true),
                              Step("REGSEQ_REG", "RAW", 3, 10, true),
                          });
    SelectRows({0, 2});
    EXPECT_EQ(panel->GetSelectedAndRemoveableRows(), (std::vector<unsigned>{2}));
    Click(DVRegSeqSubPanel::kRemoveId);
    ASSERT_TRUE(WaitForPanelChanges(1));
    guitest::Settle();
    EXPECT_EQ(Velocities(project), (std::vector<double>{1, 2}));
    EXPECT_EQ(Grid()->GetNumberRows(), 2);

    // Nothing selected: nothing goes.
    Click(DVRegSeqSubPanel::kRemoveId);
    guitest::Settle();
    EXPECT_EQ(Velocities(project), (std::vector<double>{1, 2}));
}

// A selected block moves as a whole by one place; at the top or bottom edge
// it stays in its order.
TEST_F(RegSeqPanelTest, MovesKeepSelectedBlocksInOrder) {
    struct Case {
        const char* name;
        std::vector<int> selected;
        int button;
        std::vector<double> order;
    };
    const int up = DVRegSeqSubPanel::kMoveUpId;
    const int down = DVRegSeqSubPanel::kMoveDownId;
    const Case cases[] = {
        {"down, two in the middle", {2, 3}, down, {1, 2, 5, 3, 4}},
        {"up, two in the middle", {2, 3}, up, {1, 3, 4, 2, 5}},
        {"up, the first", {0}, up, {1, 2, 3, 4, 5}},
        {"down, the last", {4}, down, {1, 2, 3, 4, 5}},
        {"up, a block at the top", {0, 1}, up, {1, 2, 3, 4, 5}},
        {"down, a block at the bottom", {3, 4}, down, {1, 2, 3, 4, 5}},
        {"up, a block at the top and one more", {0, 1, 3}, up, {1, 2, 4, 3, 5}},
        {"down, one more and a block at the bottom", {1, 3, 4}, down, {1, 3, 2, 4, 5}},
        {"nothing selected", {}, up, {1, 2, 3, 4, 5}},
    };
    iex::IEXProject& project = CreateIexProject();
    std::vector<RegSeqStep> five;
    for (double v : {1, 2, 3, 4, 5}) five.push_back(Step("REGSEQ_REG", "RAW", v, 10, true));
    ShowSequence(project, five);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegSeqUIData data = project.GetRegSeqData();
        data.steps = five;
        project.SaveRegSeqData(data);
        // A new controller shows the sequence anew (the old one unbinds).
        controller = std::make_unique<DVRegSeqSubPanelController>(panel, &project);
        SelectRows(c.selected);
        Click(c.button);
        guitest::Settle();
        EXPECT_EQ(Velocities(project), c.order);
        EXPECT_EQ(Grid()->GetNumberRows(), 5);
        EXPECT_EQ(Grid()->GetCellValue(0, kVelocity), wxString::Format("%g", c.order[0]));
    }
}

TEST_F(RegSeqPanelTest, AnEditIsStoredInIsoUnitsAndRecalculated) {
    iex::IEXProject& project = CreateIexProject();
    ShowSequence(project);
    SwitchUnits("us");
    ASSERT_TRUE(EditCell(1, kVelocity, wxS("4")));
    ASSERT_TRUE(WaitForPanelChanges(1));
    guitest::Settle();
    RegSeqStepValues step = project.GetRegSeqData().steps[1].values;
    EXPECT_NEAR(step.v, 4 * kGpmPerFt2, 1e-9);
    EXPECT_EQ(step.lastInput, 3);
    EXPECT_NEAR(step.q, 4 * kGpmPerFt2 * kArea, 1e-9) << "the module's calculation ran";
    EXPECT_EQ(Grid()->GetCellValue(1, kVelocity), wxS("4"));

    ASSERT_TRUE(EditCell(1, kMinutes, wxS("45")));
    ASSERT_TRUE(WaitForPanelChanges(2));
    guitest::Settle();
    step = project.GetRegSeqData().steps[1].values;
    EXPECT_DOUBLE_EQ(step.tMinutes, 45.0);
    EXPECT_EQ(step.lastInput, 6);
    EXPECT_DOUBLE_EQ(step.t, 0.75);
    EXPECT_EQ(Grid()->GetCellValue(1, kHours), wxS("0.75"));
    EXPECT_TRUE(project.GetChanged());
    EXPECT_TRUE(SaveScreenshot("regseq-edited-us"));
}

TEST_F(RegSeqPanelTest, ATextThatIsNotANumberChangesNothing) {
    iex::IEXProject& project = CreateIexProject();
    ShowSequence(project);
    const std::string before = projecttest::DocumentOf(*project.GetProjectData());
    for (const char* text : {"abc", "", "5x", "1.2.3"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(EditCell(1, kVelocity, wxString::FromUTF8(text)));
        EXPECT_EQ(Grid()->GetCellValue(1, kVelocity), wxS("5"));
        EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0), wxS("Not a number: ") + wxString::FromUTF8(text));
    }
    EXPECT_EQ(panel->GetData().steps[1].values.lastInput, project.GetRegSeqData().steps[1].values.lastInput);
    EXPECT_EQ(projecttest::DocumentOf(*project.GetProjectData()), before);
    EXPECT_TRUE(changeIds.empty());
    EXPECT_FALSE(project.GetChanged());
}

TEST_F(RegSeqPanelTest, ChoosingAnEntryStoresItsId) {
    iex::IEXProject& project = CreateIexProject();
    ShowSequence(project, {Step("REGSEQ_BW", "RAW", 10, 10, false), Step("REGSEQ_REG", "RAW", 5, 30, true)});
    ASSERT_TRUE(EditCell(1, kMedium, wxS("Decationised water")));
    ASSERT_TRUE(EditCell(0, kDirection, wxS("Upflow")));
    guitest::Settle();
    const RegSeqUIData data = project.GetRegSeqData();
    EXPECT_EQ(data.steps[1].values.medium, "DECAT");
    EXPECT_EQ(data.steps[1].values.lastInput, 2);
    EXPECT_EQ(data.steps[0].values.direction, "UP");
    EXPECT_EQ(data.steps[0].values.lastInput, 10);
    EXPECT_EQ(Grid()->GetCellValue(1, kMedium), wxS("Decationised water"));
}

// Numbers and column units follow the display unit system; edits survive.
TEST_F(RegSeqPanelTest, AUnitSwitchRelabelsAndConvertsTheGrid) {
    iex::IEXProject& project = CreateIexProject();
    ShowSequence(project);
    struct Case {
        const char* system;
        const char* velocityLabel;
        const char* flowLabel;
        const char* volumeLabel;
        const char* velocity;
        const char* volume;
    };
    // 5 m/h = 2.05 gpm/ft²; 3 m3 = 792.52 gal.
    const Case cases[] = {
        {"us", "Velocity\n[gpm/ft²]", "Flow rate\n[gpm]", "Volume\n[gal]", "2.05", "792.52"},
        {"iso", "Velocity\n[m/h]", "Flow rate\n[m³/h]", "Volume\n[m³]", "5", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        SwitchUnits(c.system);
        wxGrid* grid = Grid();
        EXPECT_EQ(grid->GetColLabelValue(kVelocity), wxString::FromUTF8(c.velocityLabel));
        EXPECT_EQ(grid->GetColLabelValue(kFlow), wxString::FromUTF8(c.flowLabel));
        EXPECT_EQ(grid->GetColLabelValue(kVolume), wxString::FromUTF8(c.volumeLabel));
        EXPECT_EQ(grid->GetColLabelValue(kVolumeBv), wxS("Volume\n[BV]"));
        EXPECT_EQ(grid->GetCellValue(1, kVelocity), wxString::FromUTF8(c.velocity));
        EXPECT_EQ(grid->GetCellValue(1, kVolume), wxString::FromUTF8(c.volume));
        EXPECT_EQ(grid->GetCellValue(1, kMinutes), wxS("30"));
        EXPECT_EQ(grid->GetNumberRows(), 2);
    }
    EXPECT_TRUE(changeIds.empty());
    EXPECT_FALSE(project.GetChanged());
}

TEST_F(RegSeqPanelTest, RemarksCommitWhenTheFieldIsLeftAndKeepTheirLimit) {
    iex::IEXProject& project = CreateIexProject();
    ShowSequence(project);
    auto* remarks = dynamic_cast<wxTextCtrl*>(panel->FindWindow(DVRegSeqSubPanel::kRemarksId));
    ASSERT_NE(remarks, nullptr);
    const auto counter = [this] {
        for (wxWindow* child : panel->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child); text != nullptr && text->GetLabel().Contains("/1825"))
                return text->GetLabel();
        return wxString();
    };
    EXPECT_EQ(counter(), wxS("0/1825"));

    ASSERT_TRUE(guitest::FocusAndWait(remarks));
    remarks->WriteText(wxS("Backwash with care"));
    guitest::Settle();
    EXPECT_EQ(counter(), wxS("18/1825"));
    EXPECT_TRUE(changeIds.empty()) << "typing only counts";
    EXPECT_EQ(project.GetRegSeqData().remarks, wxString());

    ASSERT_TRUE(guitest::FocusAndWait(Grid()->GetGridWindow()));
    ASSERT_TRUE(WaitForPanelChanges(1));
    guitest::Settle();
    EXPECT_EQ(project.GetRegSeqData().remarks, wxS("Backwash with care"));
    EXPECT_EQ(Grid()->GetNumberRows(), 2);

    // Up to the limit, and not one character more.
    RegSeqUIData full = panel->GetData();
    full.remarks = wxString('r', 1825);
    panel->SetData(full);
    EXPECT_EQ(counter(), wxS("1825/1825"));
    ASSERT_TRUE(guitest::FocusAndWait(remarks));
    remarks->SetInsertionPoint(10);
    remarks->WriteText(wxS("xyz"));
    guitest::Settle();
    EXPECT_EQ(remarks->GetValue(), wxString('r', 1825));
    EXPECT_EQ(counter(), wxS("1825/1825"));
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0), wxS("The remarks hold at most 1825 characters."));
    // Shortening is always possible.
    remarks->Remove(0, 25);
    guitest::Settle();
    EXPECT_EQ(counter(), wxS("1800/1825"));
    // The field keeps the focus: the frame goes with the panel at the end,
    // and the focus it loses then commits nothing.
}

// Tabbing through the empty remarks after an earlier edit: nothing new is
// stored (not even the field's hint), and the project stays marked unsaved.
TEST_F(RegSeqPanelTest, LeavingUnchangedRemarksStoresNothingAndKeepsTheMark) {
    iex::IEXProject& project = CreateIexProject();
    ShowSequence(project);
    project.SetChanged(true);
    auto* remarks = dynamic_cast<wxTextCtrl*>(panel->FindWindow(DVRegSeqSubPanel::kRemarksId));
    ASSERT_NE(remarks, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(guitest::FocusAndWait(remarks));
        ASSERT_TRUE(guitest::FocusAndWait(Grid()->GetGridWindow()));
        guitest::Settle();
        EXPECT_EQ(project.GetRegSeqData().remarks, wxString());
        EXPECT_EQ(panel->GetData().remarks, wxString());
        EXPECT_TRUE(project.GetChanged());
    }
    // An action after that stores the sequence without a remark either.
    Click(DVRegSeqSubPanel::kAddId);
    EXPECT_EQ(project.GetRegSeqData().remarks, wxString());
    EXPECT_TRUE(project.GetChanged());
}

// Leaving the remarks without a change on a saved project stores nothing,
// recalculates nothing and leaves the project saved; a change afterwards
// still commits and marks it.
TEST_F(RegSeqPanelTest, LeavingUnchangedRemarksKeepsASavedProjectSaved) {
    iex::IEXProject& project = CreateIexProject();
    RegSeqUIData data = project.GetRegSeqData();
    data.remarks = wxS("Backwash with care");
    project.SaveRegSeqData(data);
    ShowSequence(project);
    project.SetChanged(false);
    const std::string before = projecttest::DocumentOf(*project.GetProjectData());
    auto* remarks = dynamic_cast<wxTextCtrl*>(panel->FindWindow(DVRegSeqSubPanel::kRemarksId));
    ASSERT_NE(remarks, nullptr);
    ASSERT_EQ(remarks->GetValue(), wxS("Backwash with care"));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(guitest::FocusAndWait(remarks));
        ASSERT_TRUE(guitest::FocusAndWait(Grid()->GetGridWindow()));
        guitest::Settle();
        EXPECT_FALSE(project.GetChanged());
        EXPECT_TRUE(changeIds.empty());
        EXPECT_EQ(projecttest::DocumentOf(*project.GetProjectData()), before);
    }
    // Typed and taken back again is no change either.
    ASSERT_TRUE(guitest::FocusAndWait(remarks));
    remarks->AppendText(wxS("!"));
    remarks->Remove(remarks->GetLastPosition() - 1, remarks->GetLastPosition());
    ASSERT_TRUE(guitest::FocusAndWait(Grid()->GetGridWindow()));
    guitest::Settle();
    EXPECT_FALSE(project.GetChanged());

    ASSERT_TRUE(guitest::FocusAndWait(remarks));
    remarks->AppendText(wxS(" and patience"));
    ASSERT_TRUE(guitest::FocusAndWait(Grid()->GetGridWindow()));
    ASSERT_TRUE(WaitForPanelChanges(1));
    guitest::Settle();
    EXPECT_EQ(project.GetRegSeqData().remarks, wxS("Backwash with care and patience"));
    EXPECT_TRUE(project.GetChanged());
}

// The host's window for the sequence is 1240 pixels wide; in one of 1100 the
// ten columns still show side by side, in both unit systems (the desktop's
// scroll bars show only under the pointer, so a column beyond the edge looks
// like none). A narrower window scrolls to the last column.
TEST_F(RegSeqPanelTest, EveryColumnShowsInANarrowerWindow) {
    iex::IEXProject& project = CreateIexProject();
    ShowSequence(project, {Step("REGSEQ_BW", "RAW", 10, 10, false), Step("REGSEQ_REG", "DECAT", 5, 30, true)});
    for (const char* system : {"us", "iso"}) {
        SCOPED_TRACE(system);
        // Relabelled in the host's width: the toolkit's header refreshes
        // columns beyond its edge with rectangles the drawing layer refuses
        // (and says so) in a narrow one.
        Frame()->SetSize(Frame()->FromDIP(wxSize(1240, 560)));
        SwitchUnits(system);
        Frame()->SetSize(Frame()->FromDIP(wxSize(1100, 560)));
        ASSERT_TRUE(guitest::PaintAndWait(Frame()));
        EXPECT_TRUE(guitest::ShowsEveryColumn(Grid()));
        EXPECT_TRUE(guitest::ShowsEveryTextWhole(panel));
        EXPECT_TRUE(SaveScreenshot(std::string("regseq-1100-") + system));

        Frame()->SetSize(Frame()->FromDIP(wxSize(600, 560)));
        ASSERT_TRUE(guitest::PaintAndWait(Frame()));
        EXPECT_GT(Grid()->GetScrollRange(wxHORIZONTAL), Grid()->GetScrollThumb(wxHORIZONTAL)) << "it scrolls";
    }
}

TEST_F(RegSeqPanelTest, AControllerThatGoesFirstIsNoLongerCalled) {
    iex::IEXProject& project = CreateIexProject();
    ShowSequence(project);
    controller.reset();
    Click(DVRegSeqSubPanel::kAddId);
    guitest::Settle();
    EXPECT_EQ(project.GetRegSeqData().steps.size(), 2u) << "no controller adds the step";
    EXPECT_EQ(Grid()->GetNumberRows(), 2);
}

} // namespace
