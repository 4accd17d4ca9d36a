// The small ion-exchange panels on the sample project of the test
// ion-exchange module, in the example host's frame: the regeneration
// mediums, the chemical dilution, the waste water and the mixed-bed
// regeneration type. Values come from the module's own calculation.
#include "gui_helpers.h"
#include "gui_support.h"
#include "project_fixture.h"
#include "project_panel_fixture.h"
#include "visible_text.h"

#include <aquagui/controls/dv_checkbox.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/iex/chemical_dilution.h>
#include <aquagui/iex/mb_regeneration_type.h>
#include <aquagui/iex/regeneration_mediums.h>
#include <aquagui/iex/waste_water.h>

#include <aquadata/masterdatabase.h>
#include <aquaproject/detail_data.h>
#include <aquaproject/unit_system_manager.h>

#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Every window below `root` of type T, in creation order.
template <class T>
std::vector<T*> Find(wxWindow* root) {
    // A window is added before its own children, and the root itself is not tested. The cast also
    // accepts classes derived from T. Many tests below pick fields by their position in this list,
    // so a control added in the middle of a panel shifts every index after it.
    std::vector<T*> found;
    // Held in a std::function because a lambda needs a name to call itself by; it captures by
    // reference, so `walk` and `found` must outlive the call below.
    const std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
            walk(child);
        }
    };
    walk(root);
    return found;
}

// The texts of the static texts below `root`, in creation order.
std::vector<wxString> Labels(wxWindow* root) {
    std::vector<wxString> labels;
    for (wxStaticText* text : Find<wxStaticText>(root)) labels.push_back(text->GetLabel());
    return labels;
}

// Matches the whole text exactly, colon and brackets included: "TH:" is not found inside a longer
// label.
bool HasLabel(wxWindow* root, const wxString& label) {
    const std::vector<wxString> labels = Labels(root);
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

class IexSmallPanelTest : public guitest::ProjectPanelFixture {
protected:
    /// Shows a panel in place of the one the frame holds.
    template <class Panel>
    Panel* ShowInstead(Panel* panel, Project& project) {
        // The new panel is already constructed when this runs, so the frame may hold it already;
        // the comparison keeps it from being destroyed. The old panel goes first, so that only one
        // is in the frame when the new one is shown.
        if (wxWindow* old = Frame()->GetPanel(); old != nullptr && old != panel) old->Destroy();
        return ShowPanel(panel, project);
    }

    // Step 1, component 1. The two -1 between them leave those levels of the address open.
    DetailData* StepComponent(Project& project, const char* key) {
        return project.FindDetail(wxString::FromUTF8(key), 1, -1, -1, 1);
    }
    // The same step with -1 for the component as well, which reaches the details of the step
    // itself.
    DetailData* StepDetail(Project& project, const char* key) {
        return project.FindDetail(wxString::FromUTF8(key), 1, -1, -1, -1);
    }
    // Used around an action to show that it left the stored data as it was, which the changed mark
    // alone would not prove.
    std::string Document(iex::IEXProject& project) { return projecttest::DocumentOf(*project.GetProjectData()); }
};

// ---- Regeneration mediums ------------------------------------------------------------------

std::vector<std::pair<wxString, wxString>> Rows(wxGrid* grid) {
    // Reads the displayed texts of the first two columns, label and volume, so the expectations
    // below also cover number formatting.
    std::vector<std::pair<wxString, wxString>> rows;
    for (int row = 0; row < grid->GetNumberRows(); ++row)
        rows.emplace_back(grid->GetCellValue(row, 0), grid->GetCellValue(row, 1));
    return rows;
}

// Puts chosen sums in the place where the module's calculation leaves its own, so that the panel
// can be tested with mediums the sample project does not have. Each call replaces the sums of the
// call before, and an empty list leaves none.
void WriteSums(iex::IEXProject& project, const std::vector<std::pair<const char*, double>>& sums) {
    std::vector<MediumSumsData> entries;
    for (const auto& [medium, sum] : sums)
        entries.push_back({wxS("regseqsum/medium"), wxString::FromUTF8(medium), wxS("regseqsum/sum"), sum});
    ComponentData* component =
        project.GetProjectData()->GetStep(1)->GetFilter(1)->GetCompartment(1)->GetComponentData(1);
    // Every sum written is made after the component's first one.
    RegSeqSumData* pattern = component->InsertRegSeqSum(0);
    // Loaded only while empty, since the tests call this repeatedly on one project and entry 0 may
    // have its details already.
    if (pattern->GetDetails()->IsEmpty()) pattern->GetDetails()->LoadGroup("IX", "regseqsum");
    component->WriteRegSeqSums(entries);
}

// Checks the rows against the sample's steps, then that showing them left the document, status and
// changed mark alone, and last how the panel passes its own status on to the project.
TEST_F(IexSmallPanelTest, MediumsListTheModulesSumsWithoutChangingTheProject) {
    iex::IEXProject& project = CreateIexProject();
    // A status other than 0, so that a panel that resets or raises it while being shown is
    // noticed.
    project.ResetStatus(3);
    project.SetChanged(false);
    const std::string before = Document(project);
    auto* panel = ShowPanel(new DVRegenerationMediumsSubpanel(&project, PanelParent()), project);
    // One grid with one row is expected: 10 x 1.2 x 10/60 = 2 m³ and 5 x 1.2 x 30/60 = 3 m³ are
    // added to 5 m³, because both steps use the same medium.
    std::vector<wxGrid*> grids = Find<wxGrid>(panel);
    ASSERT_EQ(grids.size(), 1u);
    // Both sample steps use raw water: 10 m/h x 1.2 m2 for 10 min, 5 m/h for 30 min.
    EXPECT_EQ(Rows(grids[0]), (std::vector<std::pair<wxString, wxString>>{{wxS("Raw water"), wxS("5")}}));
    EXPECT_EQ(grids[0]->GetColLabelValue(1), wxS("Volume [m³]"));
    EXPECT_EQ(Document(project), before);
    EXPECT_EQ(project.GetStatus(), 3);
    EXPECT_FALSE(project.GetChanged());
    EXPECT_TRUE(SaveScreenshot("regeneration-mediums-test-iso"));

    // The panel stands for status 0 until the module says otherwise: asking
    // it to raise the project's status changes nothing until then.
    project.ResetStatus(0);
    panel->UpdateProjectStatus();
    EXPECT_EQ(project.GetStatus(), 0);
    // From here the panel stands for status 4, and the update after it lifts the project from 0 to
    // 4.
    panel->SetProjectStatusValue(4);
    panel->UpdateProjectStatus();
    EXPECT_EQ(project.GetStatus(), 4);
}

// Writes sums straight into the project data and lets the panel read them again, without running
// the module's calculation in between.
TEST_F(IexSmallPanelTest, MediumsAreOrderedByIdAndShownInTheDisplayUnits) {
    iex::IEXProject& project = CreateIexProject();
    auto* panel = ShowPanel(new DVRegenerationMediumsSubpanel(&project, PanelParent()), project);
    // The grid is looked up once: UpdateGrid must refill this same window for the later checks to
    // see the new rows.
    wxGrid* grid = Find<wxGrid>(panel).front();
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> sums;
        std::vector<std::pair<wxString, wxString>> rows;
    };
    // In the first case RAW is written before DECAT, yet DECAT must come first. In the second the
    // two RAW sums give one row with 3.25, not two rows and not 5.25.
    const Case cases[] = {
        {"by id, not by label or order",
         {{"RAW", 2}, {"DECAT", 1.5}},
         {{"Decationised water", "1.5"}, {"Raw water", "2"}}},
        {"a later sum of a medium wins", {{"RAW", 2}, {"RAW", 3.25}}, {{"Raw water", "3.25"}}},
        {"a medium the catalogue lacks has no label", {{"ZZZ", 1}}, {{"", "1"}}},
        {"no sums", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSums(project, c.sums);
        panel->UpdateGrid();
        EXPECT_EQ(Rows(grid), c.rows);
        // A second refill with unchanged sums must give the same rows; one that appended without
        // clearing would double them.
        panel->UpdateGrid();
        EXPECT_EQ(Rows(grid), c.rows) << "again";
    }
    WriteSums(project, {{"RAW", 3}});
    panel->UpdateGrid();
    // UpdateGrid is not called after this: the unit switch by itself must convert the volumes and
    // relabel the column.
    SwitchUnits("us");
    // 3 m3 = 792.52 gal; the label stays as the catalogue has it.
    EXPECT_EQ(Rows(grid), (std::vector<std::pair<wxString, wxString>>{{wxS("Raw water"), wxS("792.52")}}));
    EXPECT_EQ(grid->GetColLabelValue(1), wxS("Volume [gal]"));
    EXPECT_EQ(grid->GetColLabelValue(0), wxS("Medium"));
}

// ---- Chemical dilution ------------------------------------------------------------------

class DilutionTest : public IexSmallPanelTest {
protected:
    // Builds the panel on the sample's first step component. Passing false for `progressive` hands
    // over a null detail, which gives the reduced panel. A non-null `secondConcentration` or
    // `specificConsumption` takes the place of the project's own detail, so a test can use one
    // without the catalogue's limits.
    DvChemicalDiliutionPanel* ShowDilution(iex::IEXProject& project, bool progressive = true,
                                           DetailData* secondConcentration = nullptr, bool conditioning = false,
                                           DetailData* specificConsumption = nullptr) {
        DvChemicalDiliutionPanel::Choices choices;
        long id = 0;
        // The choices are numbered 0, 1, 2, ... in the order the catalogue returns them.
        for (const auto& regenerant : MasterDatabase::GetRegenerants("IX"))
            choices.emplace_back(id++, wxString::FromUTF8(regenerant.name));
        // Both factories take the same arguments, so one call below serves either.
        const auto make = conditioning ? &MakeConditioningPanel : &MakeRegenerationPanel;
        return ShowPanel(
            make(StepComponent(project, "stepcomp/rm"),
                 specificConsumption != nullptr ? specificConsumption : StepComponent(project, "stepcomp/reg.spec"),
                 StepComponent(project, "stepcomp/reg.conc"),
                 progressive ? StepComponent(project, "stepcomp/reg.progressive") : nullptr,
                 StepComponent(project, "stepcomp/reg.dil1"), StepComponent(project, "stepcomp/reg.portion1"),
                 secondConcentration != nullptr ? secondConcentration : StepComponent(project, "stepcomp/reg.dil2"),
                 StepComponent(project, "stepcomp/reg.portion2"), StepComponent(project, "stepcomp/reg.temp"), choices,
                 &project, PanelParent(), 77, wxPoint(5, 5), wxSize(10, 10), 0, wxS("ignored")),
            project);
    }

    // The text fields in creation order: specific consumption, concentration
    // as supplied, first dilution, first portion, second dilution, second
    // portion, temperature (without the progressive detail: no portions and
    // no second dilution).
    static std::vector<DvTextCtrl*> Fields(wxWindow* panel) { return Find<DvTextCtrl>(panel); }
};

// Reads every field against the sample's values, then checks that building and showing the panel
// stored nothing, set no mark and reported no change.
TEST_F(DilutionTest, ShowsTheRegenerantWithoutChangingTheProject) {
    iex::IEXProject& project = CreateIexProject();
    project.SetChanged(false);
    const std::string before = Document(project);
    DvChemicalDiliutionPanel* panel = ShowDilution(project);
    // ShowDilution passes 77 as the window id.
    EXPECT_EQ(panel->GetId() == 77, false) << "the factory's id is not used";
    const std::vector<DvTextCtrl*> fields = Fields(panel);
    ASSERT_EQ(fields.size(), 7u);
    // In the order described at Fields; the portions 40 and 60 make up 100 %.
    const char* shown[] = {"80", "30", "3", "40", "5", "60", "20"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fields[i]->GetValue(), wxString::FromUTF8(shown[i]));
    }
    for (const char* label : {"Regenerant:", "Kind of regeneration:", "Concentration as applied:", "Portion [%]:",
                              "Specific consumption:", "Temperature (Regenerant):"})
        EXPECT_TRUE(HasLabel(panel, wxString::FromUTF8(label))) << label;
    EXPECT_TRUE(fields[5]->HasFlag(wxTE_READONLY)) << "the second portion never takes input";
    EXPECT_EQ(Document(project), before);
    EXPECT_FALSE(project.GetChanged());
    EXPECT_TRUE(changeIds.empty());
}

// A null progressive detail removes three of the seven fields: the first portion, the second
// dilution and the second portion. The specific consumption, the supplied concentration, the one
// dilution and the temperature remain.
TEST_F(DilutionTest, WithoutTheProgressiveDetailThereIsNoSecondDilution) {
    iex::IEXProject& project = CreateIexProject();
    DvChemicalDiliutionPanel* panel = ShowDilution(project, false);
    EXPECT_EQ(Fields(panel).size(), 4u);
    EXPECT_FALSE(HasLabel(panel, wxS("Portion [%]:")));
    EXPECT_FALSE(HasLabel(panel, wxS("Kind of regeneration:")));
    EXPECT_TRUE(HasLabel(panel, wxS("Concentration as applied:")));
    EXPECT_TRUE(Find<DvCheckBox>(panel).empty());
}

TEST_F(DilutionTest, TheProgressiveBoxEnablesTheSecondDilution) {
    iex::IEXProject& project = CreateIexProject();
    // Written before the panel is made, so the first check covers the state the panel takes from
    // the detail and not one caused by a click.
    StepComponent(project, "stepcomp/reg.progressive")->SetValue(false);
    DvChemicalDiliutionPanel* panel = ShowDilution(project);
    const std::vector<DvTextCtrl*> fields = Fields(panel);
    DvCheckBox* progressive = Find<DvCheckBox>(panel).front();
    // First portion, second dilution and second portion. They are read anew on each call, so the
    // lambda can be used before and after the clicks.
    const auto enabled = [&] {
        return std::vector<bool>{fields[3]->IsEnabled(), fields[4]->IsEnabled(), fields[5]->IsEnabled()};
    };
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false}));
    guitest::ClickCentre(progressive);
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_TRUE(StepComponent(project, "stepcomp/reg.progressive")->GetBoolValue());
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(project.GetChanged());
    guitest::ClickCentre(progressive);
    // The number waited for is a running total: the first click made 1, this one makes 2.
    ASSERT_TRUE(WaitForPanelChanges(2));
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false}));
}

// Every row recalculates, the rows clamp to their detail's limits, and a
// detail without a maximum has no upper limit.
TEST_F(DilutionTest, TypedValuesAreClampedStoredAndRecalculated) {
    // The cases share one panel and one project, so each starts from the values the earlier ones
    // stored. Clamping shows as a stored value that differs from the typed one: 5 is stored as 20,
    // and 120 as 100.
    iex::IEXProject& project = CreateIexProject();
    DetailData unlimited(wxS("stepcomp"), wxS("free.dil"), wxS("double"), wxS("%"), wxS("5"), 0, wxS("5"));
    DvChemicalDiliutionPanel* panel = ShowDilution(project, true, &unlimited);
    const std::vector<DvTextCtrl*> fields = Fields(panel);
    struct Case {
        const char* name;
        std::size_t field;
        const char* typed;
        DetailData* detail;
        double stored;
    };
    const Case cases[] = {
        {"specific consumption", 0, "120", StepComponent(project, "stepcomp/reg.spec"), 120},
        {"specific consumption below its minimum", 0, "5", StepComponent(project, "stepcomp/reg.spec"), 20},
        {"concentration as supplied above 100 %", 1, "120", StepComponent(project, "stepcomp/reg.conc"), 100},
        {"first portion", 3, "35", StepComponent(project, "stepcomp/reg.portion1"), 35},
        {"no maximum, no limit", 4, "500", &unlimited, 500},
        {"temperature", 6, "25", StepComponent(project, "stepcomp/reg.temp"), 25},
    };
    // Counts on through the cases, because every entry, clamped or not, must report one more
    // change.
    size_t changes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TypeAndEnter(fields[c.field], c.typed));
        ASSERT_TRUE(WaitForPanelChanges(++changes));
        EXPECT_DOUBLE_EQ(c.detail->GetDoubleValue(), c.stored);
    }
    // The module's calculation took the new specific consumption.
    EXPECT_DOUBLE_EQ(StepComponent(project, "stepcomp/rb.spec")->GetDoubleValue(), 20.0);
    // The field must show the clamped value, not the 120 that was typed.
    EXPECT_EQ(fields[1]->GetValue(), wxS("100"));

    // Not a number: refused, said, nothing changes.
    const std::string before = Document(project);
    // The temperature case stored 25, so that is the text the field must return to.
    ASSERT_TRUE(TypeAndEnter(fields[6], "1.2.3"));
    // No change is expected, so there is no event to wait for; settling gives an unwanted one time
    // to arrive before the checks.
    guitest::Settle();
    EXPECT_EQ(fields[6]->GetValue(), wxS("25"));
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0), wxS("Not a number: 1.2.3"));
    EXPECT_EQ(Document(project), before);
}

// An earlier edit left the project unsaved; re-entering the values shown
// (as when tabbing through the fields) stores nothing new and keeps the mark.
TEST_F(DilutionTest, CommittingTheShownValuesKeepsTheUnsavedMark) {
    iex::IEXProject& project = CreateIexProject();
    DvChemicalDiliutionPanel* panel = ShowDilution(project);
    // Set by hand to stand for the earlier edit, while the document stays as the sample has it.
    project.SetChanged(true);
    const std::string before = Document(project);
    const std::vector<DvTextCtrl*> fields = Fields(panel);
    // Specific consumption, supplied concentration, first dilution and temperature. The first
    // portion has a test of its own below, and the second portion is read-only.
    for (std::size_t field : {0u, 1u, 2u, 6u}) {
        SCOPED_TRACE(field);
        const std::string shown = fields[field]->GetValue().utf8_string();
        ASSERT_TRUE(TypeAndEnter(fields[field], shown.c_str()));
        guitest::Settle();
        // Checked after every field: a row that wrote "nothing changed" into the mark would clear
        // it here, and the earlier edit could be lost without a question.
        EXPECT_TRUE(project.GetChanged());
    }
    EXPECT_EQ(Document(project), before);
}

// The conditioning factory differs in its labels; the test then takes the same panel through a
// unit switch and one entry in US units.
TEST_F(DilutionTest, ConditioningLabelsAndUsUnits) {
    iex::IEXProject& project = CreateIexProject();
    DvChemicalDiliutionPanel* panel = ShowDilution(project, true, nullptr, true);
    for (const char* label : {"Conditioner:", "Kind of conditioning:", "Temperature (Conditioner):"})
        EXPECT_TRUE(HasLabel(panel, wxString::FromUTF8(label))) << label;
    // Switched while the panel is showing, so its fields and unit labels must follow without being
    // built again.
    SwitchUnits("us");
    const std::vector<DvTextCtrl*> fields = Fields(panel);
    // 80 g/l = 4.994237 lb/ft³; 20 °C = 68 °F.
    EXPECT_EQ(fields[0]->GetValue(), wxS("4.994237"));
    EXPECT_EQ(fields[6]->GetValue(), wxS("68"));
    EXPECT_TRUE(HasLabel(panel, wxString::FromUTF8("[lb/ft³]")));
    EXPECT_TRUE(HasLabel(panel, wxString::FromUTF8("[°F]")));
    // Typed in the display unit and stored in the detail's own: (77 - 32) x 5 / 9 = 25 °C. The
    // check allows a tiny difference because the conversion is done in floating point.
    ASSERT_TRUE(TypeAndEnter(fields[6], "77"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_NEAR(StepComponent(project, "stepcomp/reg.temp")->GetDoubleValue(), 25.0, 1e-9);
}

// A required detail that is missing is refused with its name before any row
// reads through it; the parent keeps no half-built panel. Without the
// progressive detail, the portions and the second dilution are not needed.
TEST_F(DilutionTest, AMissingRequiredDetailIsRefused) {
    iex::IEXProject& project = CreateIexProject();
    // The order is that of the factory's first nine arguments and of `keys` below. A value serves
    // as index into both `keys` and `details`, so all three must be changed together.
    enum Detail {
        kChemical,
        kSpecific,
        kSupplied,
        kProgressive,
        kFirst,
        kFirstPortion,
        kSecond,
        kSecondPortion,
        kTemp
    };
    struct Case {
        Detail missing;
        bool progressive;
        const char* named; // empty: the panel is made
    };
    // Each required detail is left out once with the progressive detail present. The last three
    // cases leave out details that only the progressive panel reads, so there the panel must be
    // made. A missing progressive detail is no error but the choice of the smaller panel.
    const Case cases[] = {
        {kChemical, true, "chemical"},
        {kSpecific, true, "specific consumption"},
        {kSupplied, true, "concentration as supplied"},
        {kFirst, true, "first dilution"},
        {kTemp, true, "temperature"},
        {kFirstPortion, true, "first portion"},
        {kSecond, true, "second dilution"},
        {kSecondPortion, true, "second portion"},
        {kFirstPortion, false, ""},
        {kSecond, false, ""},
        {kSecondPortion, false, ""},
    };
    const char* keys[] = {"stepcomp/rm",       "stepcomp/reg.spec",     "stepcomp/reg.conc", "stepcomp/reg.progressive",
                          "stepcomp/reg.dil1", "stepcomp/reg.portion1", "stepcomp/reg.dil2", "stepcomp/reg.portion2",
                          "stepcomp/reg.temp"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(keys[c.missing]) + (c.progressive ? " progressive" : ""));
        DetailData* details[9];
        // All details are real except the one under test, so a refusal can be traced to that one.
        for (int i = 0; i < 9; ++i) details[i] = i == c.missing ? nullptr : StepComponent(project, keys[i]);
        if (!c.progressive) details[kProgressive] = nullptr;
        // Counted before the attempt; a panel left behind by a constructor that threw would raise
        // the number.
        const std::size_t children = Frame()->GetChildren().size();
        DvChemicalDiliutionPanel* panel = nullptr;
        try {
            // The list of choices is empty here, so a refusal cannot come from the regenerants.
            panel = MakeRegenerationPanel(details[0], details[1], details[2], details[3], details[4], details[5],
                                          details[6], details[7], details[8], {}, &project, Frame());
            // Reached only when nothing was thrown, which is right just for the cases without a
            // name.
            EXPECT_STREQ(c.named, "") << "made without a required detail";
        } catch (const std::invalid_argument& e) {
            // The message must name the detail in full, for example "the first dilution is
            // missing".
            EXPECT_NE(std::string(e.what()).find(std::string("the ") + c.named + " is missing"), std::string::npos)
                << e.what();
            // Fails when a case that should give a panel was refused.
            EXPECT_NE(std::string(c.named), "") << e.what();
        }
        // A child window is deleted at once by Destroy and leaves its parent's list, so the count
        // must be back at its start in both outcomes.
        if (panel != nullptr) panel->Destroy();
        EXPECT_EQ(Frame()->GetChildren().size(), children);
    }
}

// The first portion reports a change like the rows do: Enter on the value
// shown leaves a saved project saved and calculates nothing; a new value is
// stored, recalculated and marks the project.
TEST_F(DilutionTest, TheFirstPortionReportsOnlyAChange) {
    iex::IEXProject& project = CreateIexProject();
    DvChemicalDiliutionPanel* panel = ShowDilution(project);
    // Starts as a saved project, the reverse of the test above, so an entry that marks it without
    // a real change is seen.
    project.SetChanged(false);
    const std::string before = Document(project);
    DvTextCtrl* portion = Fields(panel)[3];
    ASSERT_EQ(portion->GetValue(), wxS("40"));
    ASSERT_TRUE(TypeAndEnter(portion, "40"));
    // Lets a wrongly sent change arrive before the next checks require that there was none.
    guitest::Settle();
    EXPECT_FALSE(project.GetChanged());
    EXPECT_TRUE(changeIds.empty());
    EXPECT_EQ(Document(project), before);

    // A differing value follows in the same field, which proves that the silence before came from
    // the equal value and not from a field that never reports.
    ASSERT_TRUE(TypeAndEnter(portion, "45"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_DOUBLE_EQ(StepComponent(project, "stepcomp/reg.portion1")->GetDoubleValue(), 45.0);
    EXPECT_TRUE(project.GetChanged());
}

// A number too long for its field shows in a shorter text of the same number:
// a specific consumption of 2,500,000 g/l showed "2.500000" of
// "2.500000e+06", which reads as 2.5.
TEST_F(DilutionTest, ANumberTooLongForItsFieldReadsAsItsValue) {
    iex::IEXProject& project = CreateIexProject();
    // No limits: the module's catalogue would clamp these values.
    DetailData specific(wxS("stepcomp"), wxS("free.spec"), wxS("double"), wxS("g/l"), wxS("80"), 0, wxS("80"));
    // The free detail replaces only the specific consumption; the other rows keep the project's
    // details.
    DvChemicalDiliutionPanel* panel = ShowDilution(project, true, nullptr, false, &specific);
    DvTextCtrl* field = Fields(panel)[0];
    for (const char* system : {"iso", "us"}) {
        SwitchUnits(system);
        // Large, many-digit, very small and very large numbers, then the sample's 80 last, which
        // must read normally again after the long ones.
        for (double value : {2.5e6, 2512345.678, 123456.7, 1.5e-7, 3.25e300, 80.0}) {
            SCOPED_TRACE(std::string(system) + " " + std::to_string(value));
            specific.SetValue(value);
            // Setting the detail directly does not go through the field, so the panel is told to
            // read its details again.
            panel->TransferDetailsToWindow();
            EXPECT_TRUE(guitest::ShowsWholeText(field));
            // The value is stored in g/l, so the expectation is converted into the system on
            // display before the field's text is compared with it.
            EXPECT_TRUE(guitest::ReadsAs(field, UnitSystemManager::FromISO("g/l", system, value)));
        }
        EXPECT_TRUE(guitest::ShowsEveryTextWhole(panel));
    }
    // Filling fields from the details is not an edit and must not be reported as one.
    EXPECT_TRUE(changeIds.empty());
}

// ---- Waste water -------------------------------------------------------------------------

class WasteWaterTest : public IexSmallPanelTest {
protected:
    // Uses ShowInstead, so a test can show several panels in turn on one project. The 1 is the
    // step whose results are shown.
    DvWasteWaterAndComposition* ShowWaste(iex::IEXProject& project, const std::vector<WasteData>& entries,
                                          TwoRegenerants regenerants = kOneRegenerant) {
        return ShowInstead(new DvWasteWaterAndComposition(&project, PanelParent(), entries,
                                                          wxS("Composition of the waste water"), 1, regenerants),
                           project);
    }
    // The sample's two waste waters, each a caption with the details for its volume and its flow.
    std::vector<WasteData> TwoEntries(iex::IEXProject& project) {
        return {{wxS("Backwash"), StepDetail(project, "step/ww.vol.bw"), StepDetail(project, "step/ww.q.bw")},
                {wxS("Regeneration"), StepDetail(project, "step/ww.vol.reg"), StepDetail(project, "step/ww.q.reg")}};
    }
};

// The sample's calculated results are compared field by field, then the document and the mark show
// that displaying them wrote nothing.
TEST_F(WasteWaterTest, ShowsTheModulesResultsReadOnly) {
    iex::IEXProject& project = CreateIexProject();
    project.SetChanged(false);
    const std::string before = Document(project);
    DvWasteWaterAndComposition* panel = ShowWaste(project, TwoEntries(project));
    // The fields run row by row: the two volumes are 0 and 1, the two flows 2 and 3, the cations
    // begin at 4, the anions at 10 and the regenerant at 20 with its name. The indices below
    // depend on there being exactly two entries.
    const std::vector<DvTextCtrl*> fields = Find<DvTextCtrl>(panel);
    // 2 entries x 2, 3 cations x 2, 5 anions x 2, one regenerant: name and 4.
    ASSERT_EQ(fields.size(), 4u + 6u + 10u + 5u);
    for (DvTextCtrl* field : fields) EXPECT_FALSE(field->IsEditable());
    // Backwash 2 m3 at 12 m3/h, regeneration 3 m3 at 6 m3/h.
    EXPECT_EQ(fields[0]->GetValue(), wxS("2"));
    EXPECT_EQ(fields[1]->GetValue(), wxS("3"));
    EXPECT_EQ(fields[2]->GetValue(), wxS("12"));
    EXPECT_EQ(fields[3]->GetValue(), wxS("6"));
    // The catalogue's regenerant, and its total as the module's cost sizing
    // leaves it: 2500 l of resin at 0.1 kg/l.
    EXPECT_EQ(fields[20]->GetValue(), wxS("Sodium chloride"));
    EXPECT_EQ(fields[22]->GetValue(), wxS("250"));
    DvCheckBox* neutral = Find<DvCheckBox>(panel).front();
    // Disabled like the other results are read-only, yet it must still show the stored value.
    EXPECT_FALSE(neutral->IsEnabled());
    EXPECT_TRUE(neutral->GetValue());
    for (const char* label : {"Backwash", "Regeneration", "Net capacity:", "Cations", "Anions",
                              "TH:", "Other anions:", "Regenerants", "Spec. consumption"})
        EXPECT_TRUE(HasLabel(panel, wxString::FromUTF8(label))) << label;
    EXPECT_EQ(Document(project), before);
    EXPECT_FALSE(project.GetChanged());
}

TEST_F(WasteWaterTest, TheEntriesAndRegenerantsMakeTheColumnsAndRows) {
    iex::IEXProject& project = CreateIexProject();
    // A second regenerant on a second step component.
    StepData* step = project.GetProjectData()->GetStep(1);
    // The new component starts without the details a regenerant is shown from, so the catalogue's
    // group is loaded into it.
    step->InsertComponent(2)->GetDetails()->LoadGroup("IX", "stepcomp");
    struct Case {
        const char* name;
        std::vector<WasteData> entries;
        TwoRegenerants regenerants;
        std::size_t fields;
    };
    DetailData* capacity = StepDetail(project, "step/ww.vol.bw");
    DetailData* flow = StepDetail(project, "step/ww.q.bw");
    // Every count is built from fixed parts: 2 fields for each entry, 16 for the eight ions, 5 for
    // each regenerant. Three entries and one regenerant give 6 + 16 + 5 = 27. An entry with null
    // details still gets its 2 fields.
    const Case cases[] = {
        {"no entries, one regenerant", {}, kOneRegenerant, 16 + 5},
        {"three entries",
         {{"A", capacity, flow}, {"B", capacity, flow}, {"C", capacity, flow}},
         kOneRegenerant,
         6 + 16 + 5},
        {"an entry without details", {{"A", nullptr, nullptr}}, kOneRegenerant, 2 + 16 + 5},
        {"two regenerants", {}, kTwoRegenerants, 16 + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DvWasteWaterAndComposition* panel = ShowWaste(project, c.entries, c.regenerants);
        EXPECT_EQ(Find<DvTextCtrl>(panel).size(), c.fields);
        // back() needs at least one entry. The last caption is the one looked for, as it shows
        // that the columns reach the end of the list.
        if (!c.entries.empty()) {
            EXPECT_TRUE(HasLabel(panel, c.entries.back().caption));
        }
    }
}

TEST_F(WasteWaterTest, AUnitSwitchRelabelsAndConverts) {
    iex::IEXProject& project = CreateIexProject();
    DvWasteWaterAndComposition* panel = ShowWaste(project, TwoEntries(project));
    // Nothing but the switch happens here: the panel has to convert its fields and exchange its
    // unit labels by itself.
    SwitchUnits("us");
    const std::vector<DvTextCtrl*> fields = Find<DvTextCtrl>(panel);
    // 2 m3 = 528.3441 gal, 12 m3/h = 52.83441 gpm, 250 kg = 551.1557 lb
    // (six significant digits).
    EXPECT_EQ(fields[0]->GetValue(), wxS("528.3441"));
    EXPECT_EQ(fields[2]->GetValue(), wxS("52.83441"));
    EXPECT_EQ(fields[22]->GetValue(), wxS("551.1557"));
    for (const char* unit : {"gal", "gpm", "lb 100%", "lb/ft³", "eq", "meq/l"})
        EXPECT_TRUE(HasLabel(panel, wxString::FromUTF8(unit))) << unit;
    // Converted texts are a matter of display, so no change may be reported.
    EXPECT_TRUE(changeIds.empty());
}

// The module's results may be far larger or smaller than the sample's: each
// field shows a text that reads as its value, in both unit systems.
TEST_F(WasteWaterTest, ResultsOfAnySizeReadAsTheirValues) {
    iex::IEXProject& project = CreateIexProject();
    DvWasteWaterAndComposition* panel = ShowWaste(project, TwoEntries(project));
    // `field` is the position in the list of text fields for a panel with two entries and one
    // regenerant; 19 is the last anion field and 24 the last field of all.
    struct Case {
        const char* key;
        int component; // -1: a detail of the step
        std::size_t field;
        double value;
    };
    const Case cases[] = {
        {"step/ww.vol.bw", -1, 0, 2.5e6},          {"step/ww.q.reg", -1, 3, -1.234567e-7},
        {"step/m.th", -1, 4, 2512345.678},         {"step/c.th", -1, 5, -123456.7},
        {"step/c.other.a", -1, 19, 6.02214076e23}, {"stepcomp/rb.spec", 1, 24, 3.25e300},
    };
    for (const char* system : {"iso", "us"}) {
        SwitchUnits(system);
        // All values are set before the panel reads them, so the long texts have to fit beside
        // each other and not only one at a time.
        for (const Case& c : cases) project.FindDetail(c.key, 1, -1, -1, c.component)->SetValue(c.value);
        panel->TransferDetailsToWindow();
        const std::vector<DvTextCtrl*> fields = Find<DvTextCtrl>(panel);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(system) + " " + c.key);
            const DetailData* detail = project.FindDetail(c.key, 1, -1, -1, c.component);
            EXPECT_TRUE(guitest::ShowsWholeText(fields[c.field]));
            // The unit is taken from the detail itself, so the table does not need to repeat it
            // for each key.
            EXPECT_TRUE(guitest::ReadsAs(fields[c.field],
                                         UnitSystemManager::FromISO(detail->GetUnit().utf8_string(), system, c.value)));
        }
        EXPECT_TRUE(guitest::ShowsEveryTextWhole(panel));
    }
}

// ---- Mixed-bed regeneration type ---------------------------------------------------------

class MixedBedTest : public IexSmallPanelTest {
protected:
    // The panel works on two details of the project as a whole, which is why both lookups below
    // pass -1 for every level.
    MBRegenerationType* ShowType(iex::IEXProject& project) {
        return ShowInstead(new MBRegenerationType(Neutral(project), Type(project), PanelParent()), project);
    }
    static DetailData* Neutral(Project& project) {
        return project.FindDetail("regeneration/mb.neutral", -1, -1, -1, -1);
    }
    static DetailData* Type(Project& project) { return project.FindDetail("regeneration/mb.type", -1, -1, -1, -1); }
    // The states in a fixed order: parallel, acid first, caustic first. The vectors expected below
    // are written in that order, and the buttons are found by id, so their place in the panel does
    // not matter.
    static std::vector<bool> Buttons(wxWindow* panel) {
        std::vector<bool> on;
        for (int id : {MBRegenerationType::kParallelId, MBRegenerationType::kSerialAcidFirstId,
                       MBRegenerationType::kSerialCausticFirstId})
            on.push_back(dynamic_cast<wxRadioButton*>(panel->FindWindow(id))->GetValue());
        return on;
    }
};

TEST_F(MixedBedTest, TheStoredTypeSelectsItsButtonExactly) {
    struct Case {
        const char* stored;
        std::vector<bool> on;
    };
    // The comparison is exact: "Serial2" with a capital selects nothing, and neither does an empty
    // type. No button is chosen as a fallback, so an unknown stored type is not passed off as a
    // known one.
    const Case cases[] = {
        {"parallel", {true, false, false}}, {"serial1", {false, true, false}}, {"serial2", {false, false, true}},
        {"Serial2", {false, false, false}}, {"", {false, false, false}},
    };
    iex::IEXProject& project = CreateIexProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written before the panel is made, since the test is about the selection the panel starts
        // with.
        Type(project)->SetValue(wxString::FromUTF8(c.stored));
        MBRegenerationType* panel = ShowType(project);
        EXPECT_EQ(Buttons(panel), c.on);
        EXPECT_EQ(Type(project)->GetStringValue(), wxString::FromUTF8(c.stored)) << "showing writes nothing";
    }
}

// Goes from a selected button to another one, which switches one off and one on; the project must
// still hear of a single change.
TEST_F(MixedBedTest, ChoosingATypeWritesItAndReportsOneChange) {
    iex::IEXProject& project = CreateIexProject();
    Type(project)->SetValue(wxString(wxS("parallel")));
    MBRegenerationType* panel = ShowType(project);
    ASSERT_TRUE(guitest::ClickCentre(panel->FindWindow(MBRegenerationType::kSerialAcidFirstId)));
    ASSERT_TRUE(WaitForPanelChanges(1));
    // Waiting for the first change would miss a second one, so events are given time before the
    // whole list is compared.
    guitest::Settle();
    EXPECT_EQ(Type(project)->GetStringValue(), wxS("serial1"));
    // The list is compared as a whole, so both the number of reports and the id -1 are fixed.
    EXPECT_EQ(changeIds, std::vector<int>{-1});
    EXPECT_EQ(Buttons(panel), (std::vector<bool>{false, true, false}));
}

// Runs from both stored states, so a box that always starts unticked or ticked fails in one of
// them; the click must then turn the detail over.
TEST_F(MixedBedTest, TheCheckBoxStartsFromItsDetail) {
    iex::IEXProject& project = CreateIexProject();
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        Neutral(project)->SetValue(stored);
        MBRegenerationType* panel = ShowType(project);
        auto* box = dynamic_cast<DvCheckBox*>(panel->FindWindow(MBRegenerationType::kNeutralisationId));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetValue(), stored);
        EXPECT_EQ(box->GetLabel(), wxS("Neutralization:"));
        // The box itself, right of its label: the label takes no clicks.
        wxUIActionSimulator simulator;
        const wxRect rect = box->GetScreenRect();
        // Aims 8 device-independent pixels inside the right edge at half height; FromDIP scales
        // the distance on displays of higher density.
        simulator.MouseMove(wxPoint(rect.GetRight() - box->FromDIP(8), rect.y + rect.height / 2));
        // The move has to be handled before the press, or the click could meet the window without
        // the pointer on it.
        testsupport::PumpEvents(30);
        ASSERT_TRUE(simulator.MouseClick());
        // Waits for the detail itself to turn over, so the box's own state is checked only after
        // the value is written.
        ASSERT_TRUE(testsupport::RunLoopUntil([&] { return Neutral(project)->GetBoolValue() != stored; }));
        EXPECT_EQ(box->GetValue(), !stored);
    }
}

// ---- Every panel of the group -------------------------------------------------------------

// Each panel, as the sample project fills it, shows every label, field,
// choice and box whole, and every grid column, in both unit systems.
TEST_F(IexSmallPanelTest, EveryPanelShowsItsTextsWhole) {
    // One project serves all panels. The longest regenerant name is stored first, then each panel
    // is made, switched, painted and measured in both unit systems.
    iex::IEXProject& project = CreateIexProject();
    DvChemicalDiliutionPanel::Choices regenerants;
    long id = 0;
    wxString longest;
    for (const auto& regenerant : MasterDatabase::GetRegenerants("IX")) {
        regenerants.emplace_back(id++, wxString::FromUTF8(regenerant.name));
        // Length is counted in characters; of several equally long names the first is kept.
        if (regenerants.back().second.length() > longest.length()) longest = regenerants.back().second;
    }
    // The catalogue's longest name ("Potassium chloride") in the choice and
    // in the waste water's name field.
    StepComponent(project, "stepcomp/rm")->SetValue(longest);
    // Takes either factory, as the two have the same arguments, and builds with the default id,
    // position and size.
    const auto dilution = [&](auto make) {
        return make(StepComponent(project, "stepcomp/rm"), StepComponent(project, "stepcomp/reg.spec"),
                    StepComponent(project, "stepcomp/reg.conc"), StepComponent(project, "stepcomp/reg.progressive"),
                    StepComponent(project, "stepcomp/reg.dil1"), StepComponent(project, "stepcomp/reg.portion1"),
                    StepComponent(project, "stepcomp/reg.dil2"), StepComponent(project, "stepcomp/reg.portion2"),
                    StepComponent(project, "stepcomp/reg.temp"), regenerants, &project, PanelParent(), wxID_ANY,
                    wxDefaultPosition, wxDefaultSize, 0, wxString());
    };
    struct Case {
        const char* name;
        // Holds the making and not the panel, because each panel is built only when its turn comes
        // and once for each unit system. A std::function is needed here since these lambdas
        // capture the project.
        std::function<wxWindow*()> make;
    };
    const Case cases[] = {
        {"regeneration mediums", [&] { return new DVRegenerationMediumsSubpanel(&project, PanelParent()); }},
        {"regenerant dilution", [&] { return dilution(&MakeRegenerationPanel); }},
        {"conditioner dilution", [&] { return dilution(&MakeConditioningPanel); }},
        {"waste water",
         [&] {
             return new DvWasteWaterAndComposition(
                 &project, PanelParent(),
                 {{wxS("Backwash"), StepDetail(project, "step/ww.vol.bw"), StepDetail(project, "step/ww.q.bw")},
                  {wxS("Regeneration"), StepDetail(project, "step/ww.vol.reg"), StepDetail(project, "step/ww.q.reg")}},
                 wxS("Composition of the waste water"), 1, kOneRegenerant);
         }},
        {"mixed-bed regeneration type",
         [&] {
             return new MBRegenerationType(project.FindDetail("regeneration/mb.neutral", -1, -1, -1, -1),
                                           project.FindDetail("regeneration/mb.type", -1, -1, -1, -1), PanelParent());
         }},
    };
    for (const Case& c : cases) {
        for (const char* system : {"iso", "us"}) {
            SCOPED_TRACE(std::string(c.name) + " " + system);
            // Made before the switch, so the panel is built in the units left by the round before
            // and must fit its texts again afterwards. In the "us" round, for instance, it starts
            // in ISO units and changes to the other labels and numbers.
            wxWindow* panel = ShowInstead(c.make(), project);
            SwitchUnits(system);
            // Painted first, so that the texts are measured in the layout that follows the switch.
            ASSERT_TRUE(guitest::PaintAndWait(Frame()));
            EXPECT_TRUE(guitest::ShowsEveryTextWhole(panel));
            // Runs once for each grid found, so a panel without one passes this line unchecked.
            for (wxGrid* grid : Find<wxGrid>(panel)) EXPECT_TRUE(guitest::ShowsEveryColumn(grid));
        }
    }
}

} // namespace
