// The alkalization dialog on the sample project of the conditioning test
// module ("CP", made by the module factory): what each basis calculates
// (against the Alkalizer on the same water), the limits of the pH range of
// alkalized water, Apply and Cancel, the agent stored, the water's own
// ammonium, a catalogue without agents, the silent dose of the
// water-analysis panel, the Alkalize button and the help button.
#include "project_panel_fixture.h"
#include "gui_helpers.h"
#include "gui_support.h"
#include "sample_data.h"

#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/image_loader.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>
#include <aquagui/water/alkalization_dialog.h>
#include <aquagui/water/alkalizer.h>
#include <aquagui/water/water_analysis_panel.h>
#include <aquagui/widgets/dv_helpfileprovider.h>
#include <aquaproject/chemistry/detail_utility.h>
#include <aquaproject/detail_list.h>
#include <aquaproject/project.h>

#include <aquashared/unitconverter.h>

#include <testsupport/paths.h>
#include <test_database.h>

#include <wx/choice.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/cshelp.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The number of the water that the helpers below read and write. The panel is opened on the same
// number, so both work on one list of details.
constexpr int kFeed = 1;
// The catalogue's pH range of alkalized water ("ph.range.alk" of "CP").
constexpr double kMinPh = 7.0;
// Expected passes both limits on to the Alkalizer, so the comparison values are calculated within
// the same range as the dialog's.
constexpr double kMaxPh = 10.5;
// Water ionises less when it is colder, so the same dose gives a higher pH at 15 °C than at 25 °C.
// A mix-up of the plant's temperature with the calculation's therefore shows in the results.
constexpr double kPlantTemperature = 15.0; // °C

// The catalogue's agents, in its order.
struct AgentRow {
    // The key is what the project stores as "liquid/alk.1.add.name" and the cation what it stores
    // as "liquid/alk.1.name", for example "mor" and "mor.plus". The name is the text shown in the
    // dialog, and kb goes into the calculation as the base constant.
    const char* key;
    const char* cation;
    const char* cationName;
    double kb;
};
// The order matters: the tests use the index in this table as the selection in the agent choice,
// and index 0 is the agent taken when the stored key matches none.
constexpr AgentRow kAgents[] = {
    {"nh3", "nh4", "Ammonium", 1.8e-5},
    {"mor", "mor.plus", "Morpholinium", 3.1e-6},
    {"eta", "eta.plus", "Ethanolammonium", 3.2e-5},
};

// Finds a detail in the project's own list, where the "liquid/alk." values live. A missing key
// throws with its name, so a misspelt key ends the test with a readable message instead of a null
// dereference. The reference lets the tests write to the detail directly.
DetailData& ProjectDetail(Project& project, const char* key) {
    DetailData* detail = project.FindDetail(wxString::FromUTF8(key), -1, -1, -1, -1);
    if (detail == nullptr) throw std::runtime_error(std::string("no project detail ") + key);
    return *detail;
}

// Looks in the list of the feed water, not in the project's. Both lists use keys beginning with
// "liquid/", so the prefix does not tell which helper is needed: "liquid/temp" and
// "liquid/nh4.meql" are read here, "liquid/alk.ph" through ProjectDetail.
DetailData& Water(Project& project, const char* key) {
    DetailData* detail = project.FindLiquidDetail(wxString::FromUTF8(key), kFeed);
    if (detail == nullptr) throw std::runtime_error(std::string("no detail ") + key);
    return *detail;
}

double Stored(Project& project, const char* key) { return ProjectDetail(project, key).GetDoubleValue(); }

// Every detail of the project and of its feed water as text, and the
// changed mark: what "nothing changed" compares.
struct Snapshot {
    // The maps are keyed by detail, so a detail that was added or removed makes two snapshots
    // differ just as a changed text does.
    std::map<wxString, wxString> project;
    std::map<wxString, wxString> water;
    bool changed = false;
    bool operator==(const Snapshot&) const = default;
};
// Copies the texts instead of keeping references, so a snapshot stays as it was while the dialog
// goes on writing to the same details.
Snapshot Take(Project& project) {
    Snapshot s;
    for (const auto& [key, detail] : *project.GetProjectData()->GetDetails())
        s.project[key] = detail.GetValueAsString();
    for (const auto& [key, detail] : *project.GetLiquidDetails(kFeed)) s.water[key] = detail.GetValueAsString();
    s.changed = project.GetChanged();
    return s;
}

// Reads the number with the C locale's decimal point, whatever locale is set. A text that is no
// number is recorded as a failure and the test goes on; a fatal assertion cannot be used in a
// function that returns a value.
double Shown(wxTextCtrl* field) {
    double value = 0.0;
    EXPECT_TRUE(field->GetValue().ToCDouble(&value)) << field->GetValue();
    return value;
}

using guitest::Commit;
using guitest::Press;

// Setting a radio button by program sends no event in wxWidgets, so the click event is sent by
// hand. Without it the dialog's handler would not run, and the basis and the enabled inputs would
// stay as they were.
void Select(wxRadioButton* radio) {
    radio->SetValue(true);
    wxCommandEvent click(wxEVT_RADIOBUTTON, radio->GetId());
    click.SetEventObject(radio);
    click.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(click);
}

// Escape is sent as a character hook event, because that is where wxDialog looks for it, before
// the key reaches a control.
void PressEscape(wxDialog* dialog) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(key);
}

// Plays the user on the dialog shown modally: returns what the modal loop
// would have ended with.
class ExpectAlkalization : public wxExpectModalBase<AlkalizationDialog, ExpectAlkalization> {
public:
    using Play = std::function<int(AlkalizationDialog*)>;
    explicit ExpectAlkalization(Play play) : m_play(std::move(play)) {}

protected:
    // The wxWidgets testing hook calls this in place of the modal loop, and what it returns
    // becomes the result of ShowModal. The plays return the dialog's own return code, so the tests
    // see the result that the button pressed has set.
    int OnInvoked(AlkalizationDialog* dialog) const override { return m_play(dialog); }

private:
    Play m_play;
};

class AlkalizationDialogTest : public guitest::ProjectPanelFixture {
protected:
    /// The sample project of the conditioning module, its feed water not
    /// balanced automatically (so that no make-up enters the sums), the
    /// changed mark clear.
    Project& CreateCpProject() {
        Project& project = CreateProject("CP");
        // A plant colder than the calculation's 25 °C.
        Water(project, "liquid/temp.orig").SetValue(kPlantTemperature);
        // Expected reads the plant temperature from this detail, so the dialog and the comparison
        // both work with 15 °C.
        Water(project, "liquid/temp").SetValue(kPlantTemperature);
        Water(project, "liquid/balance.auto").SetValue(false);
        // Comes last, so that none of the preparing writes above can leave the changed mark set.
        // Tests that check the mark rely on starting from a clear one.
        project.SetChanged(false);
        return project;
    }

    void SetUp() override {
        guitest::ProjectPanelFixture::SetUp();
        // The help button's image from the image archive.
        m_savedImagePath = ImageLoader::m_dataPath;
        // The image path is a static member shared by all tests in the process. The old one is
        // saved before this call, and TearDown sets it again.
        ImageLoader::Init(wxString::FromUTF8((testsupport::SourceDir() / "data").string()));
    }

    // Creates the dialog without showing it, which already loads the project's values into it. The
    // help provider is made at the first call and shared by later dialogs. Each dialog is
    // remembered and not destroyed at the end of its modal run, so a test can still read its
    // fields afterwards.
    AlkalizationDialog* Open(Project& project) {
        if (!m_help) m_help = std::make_unique<DVHelpFileProvider>(aquahost::HelpFolder().string(), std::string());
        auto* dialog =
            new AlkalizationDialog(&project, Frame(), *m_help, AlkalizationDialog::kDialogId, wxS("Alkalization"));
        m_dialogs.push_back(dialog);
        return dialog;
    }

    // The dialogs go first, because they have the frame as their parent and hold a pointer to the
    // project, both of which belong to the base fixture. Only then does the base clean up.
    void TearDown() override {
        for (AlkalizationDialog* dialog : m_dialogs) guitest::DestroyAndWait(dialog);
        guitest::ProjectPanelFixture::TearDown();
        ImageLoader::Init(m_savedImagePath);
    }

    /// What the Alkalizer gives for the feed water as it is stored now: the
    /// water's own ammonium is `ownAmmonium` (meq/l) taken from the extra
    /// cations named "nh4", temperatures 25 °C (calculation and reference)
    /// and the water's own.
    static Alkalizer::Output Expected(Project& project, const AgentRow& agent, int mode, double value,
                                      double ownAmmonium = 0.0) {
        // Works on the water's details at the moment of the call. It must therefore run before a
        // dose is written into the water, or the dosed water would be taken as the starting point.
        Alkalizer::Input input;
        input.mode = mode;
        input.agent = agent.key;
        input.agentIon = agent.cation;
        // Only the field that belongs to the mode is filled: 1 aims at a pH, 2 at a conductivity
        // and 3 takes an amount of the agent. The other two stay at their defaults, as they are
        // results in that mode.
        if (mode == 1) input.targetPh = value;
        if (mode == 2) input.targetConductivity = value;
        if (mode == 3) input.amount = value;
        // The Alkalizer works in kelvin, the details hold °C: 25 becomes 298.15 and the plant's 15
        // becomes 288.15.
        input.temperature = 25.0 + 273.15;
        input.referenceTemperature = 25.0 + 273.15;
        input.plantTemperature = Water(project, "liquid/temp").GetDoubleValue() + 273.15;
        input.baseConstant = agent.kb;
        input.ions = DetailUtility::LoadMeqlIonsFromDetailList(*project.GetLiquidDetails(kFeed));
        // An extra cation named nh4 is counted as ammonium below, so its own entry is set to zero.
        // Leaving it would count the same ions twice, once as x1 or x2 and once as nh4.
        for (const char* x : {"x1", "x2"})
            if (Water(project, (std::string("liquid/") + x + ".name").c_str()).GetStringValue().Lower() == "nh4")
                input.ions.Find(x)->value = 0.0;
        // Replaces what was loaded from the water's nh4 detail, since that holds the last dose and
        // not ammonium of the water. With 0.2 stored there and 1.0 in an extra cation, the
        // calculation starts from 1.0.
        input.ions.nh4.value = ownAmmonium;
        input.baseAmmonium = ownAmmonium;
        input.maxPh = kMaxPh;
        input.minPh = kMinPh;
        Alkalizer alkalizer;
        return alkalizer.Calculate(input);
    }

    std::unique_ptr<DVHelpFileProvider> m_help;
    // Plain pointers, since windows are not deleted through a smart pointer but destroyed in
    // TearDown.
    std::vector<AlkalizationDialog*> m_dialogs;
    wxString m_savedImagePath;
};

// ---------------------------------------------------------------------------
// What the dialog calculates

TEST_F(AlkalizationDialogTest, EachBasisShowsWhatTheAlkalizerGivesForTheTypedValue) {
    // The mode numbers are those of Alkalizer::Input. A null typed text means that the value
    // depends on the water and is worked out in the loop.
    struct Case {
        const char* name;
        int agent;
        int mode;
        const char* typed;
        double value;
    };
    const Case cases[] = {
        {"ammonia to pH 9.4", 0, 1, "9.4", 9.4},
        {"2 mg/l morpholine", 1, 3, "2", 2.0},
        // The conductivity that pH 9.5 gives, so that it can be reached.
        {"ethanolamine to a conductivity", 2, 2, nullptr, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new project, so no dose or stored agent of the case before
        // enters the sums.
        Project& project = CreateCpProject();
        AlkalizationDialog* dialog = Open(project);
        guitest::Choose(dialog->AgentChoice(), c.agent);
        EXPECT_EQ(dialog->CationNameOutput()->GetValue(), wxString(kAgents[c.agent].cationName));
        wxTextCtrl* input = nullptr;
        if (c.mode == 1) {
            Select(dialog->PhBasisRadio());
            input = dialog->TargetPhInput();
        } else if (c.mode == 2) {
            Select(dialog->ConductivityBasisRadio());
            input = dialog->ConductivityInput();
        } else {
            Select(dialog->AmountBasisRadio());
            input = dialog->AmountInput();
        }
        // Only the basis's own input takes a value (and the temperature).
        EXPECT_EQ(dialog->TargetPhInput()->IsEnabled(), c.mode == 1);
        EXPECT_EQ(dialog->ConductivityInput()->IsEnabled(), c.mode == 2);
        EXPECT_EQ(dialog->AmountInput()->IsEnabled(), c.mode == 3);
        EXPECT_TRUE(dialog->TemperatureInput()->IsEnabled());
        double value = c.value;
        wxString typed = c.typed != nullptr ? wxString::FromUTF8(c.typed) : wxString();
        if (c.mode == 2) {
            // The pH 9.5 result is rounded to one decimal and typed with one decimal. The number
            // given to Expected is thus the very number the dialog reads; the unrounded one would
            // differ by up to 0.05 and fail the relative tolerance of 1e-5 for most waters.
            value = std::round(Expected(project, kAgents[c.agent], 1, 9.5).conductivity * 10.0) / 10.0;
            typed = wxString::FromCDouble(value, 1);
        }
        Commit(input, typed);

        const Alkalizer::Output expected = Expected(project, kAgents[c.agent], c.mode, value);
        // The tolerances follow the decimals the fields show: 0.005 is half of the last place of a
        // pH with two decimals, and 1e-5 covers amounts with five. The larger amounts and
        // conductivities are compared relative to their size.
        EXPECT_NEAR(Shown(dialog->AmountInput()), expected.amount, 1e-5 * expected.amount);
        EXPECT_NEAR(Shown(dialog->AmountMeqlOutput()), expected.amountMeql, 1e-5);
        EXPECT_NEAR(Shown(dialog->TargetPhInput()), expected.ph, 1e-4);
        EXPECT_NEAR(Shown(dialog->ConductivityInput()), expected.conductivity, 1e-5 * expected.conductivity);
        EXPECT_NEAR(Shown(dialog->PlantPhOutput()), expected.plantPh, 0.005);
        EXPECT_NEAR(Shown(dialog->ReferencePhOutput()), expected.referencePh, 0.005);
        EXPECT_NEAR(Shown(dialog->IonisedMglOutput()), expected.ionisedMgl, 1e-5);
        EXPECT_NEAR(Shown(dialog->IonisedMeqlOutput()), expected.ionisedMeql, 1e-5);
        EXPECT_NEAR(Shown(dialog->HydroxideMglOutput()), expected.hydroxideMgl, 1e-5);
        EXPECT_NEAR(Shown(dialog->HydroxideMeqlOutput()), expected.hydroxideMeql, 1e-5);
        EXPECT_NEAR(Shown(dialog->RemovedMglOutput()), expected.agentIonMgl, 1e-5);
        EXPECT_NEAR(Shown(dialog->RemovedMeqlOutput()), expected.agentIonMeql, 1e-5);
        // Guards the comparisons above: if nothing were dosed, fields and expected values could
        // agree on zero and the test would prove nothing.
        EXPECT_GT(expected.agentIonMeql, 0.0);
        // The plant's pH is at its own temperature (15 °C), not at 25 °C.
        EXPECT_GT(expected.plantPh, expected.ph);
        EXPECT_NEAR(Shown(dialog->PlantTemperatureOutput()), kPlantTemperature, 1e-9);
        EXPECT_NEAR(Shown(dialog->ReferenceTemperatureOutput()), 25.0, 1e-9);
    }
}

TEST_F(AlkalizationDialogTest, ValuesOutsideTheReachablePhRangeAreClampedToIt) {
    // The flag upper tells at which end of the range the typed value must land: 12 goes to the
    // upper limit, 5 to the lower one.
    struct Case {
        const char* name;
        int mode;
        const char* typed;
        bool upper;
    };
    const Case cases[] = {
        {"pH above the range", 1, "12", true},
        {"pH below the range", 1, "5", false},
        {"conductivity above what the range reaches", 2, "50000", true},
        {"conductivity below the water's own", 2, "1", false},
        {"amount above the range", 3, "5000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project& project = CreateCpProject();
        AlkalizationDialog* dialog = Open(project);
        wxTextCtrl* input = c.mode == 1   ? dialog->TargetPhInput()
                            : c.mode == 2 ? dialog->ConductivityInput()
                                          : dialog->AmountInput();
        Select(c.mode == 1   ? dialog->PhBasisRadio()
               : c.mode == 2 ? dialog->ConductivityBasisRadio()
                             : dialog->AmountBasisRadio());
        Commit(input, wxString::FromUTF8(c.typed));
        // The limits are read from the input's validator after the commit, not written down here,
        // because those of conductivity and amount depend on the water and the agent.
        auto* validator = dynamic_cast<DoubleValidator*>(input->GetValidator());
        ASSERT_NE(validator, nullptr);
        const double limit = c.upper ? validator->GetMaxValue() : validator->GetMinValue();
        // The tolerance grows with the limit but not below 1e-4, since the field shows a rounded
        // number: a limit of 10.5 allows 0.00105, a limit of 0.2 still 0.0001.
        EXPECT_NEAR(Shown(input), limit, 1e-4 * std::max(1.0, std::fabs(limit)));
        // The pH reached at the ends of the range lies within it.
        auto* ph = dynamic_cast<DoubleValidator*>(dialog->TargetPhInput()->GetValidator());
        // The validator may hold a narrower range than the catalogue's 7.0 to 10.5, so the test
        // asks only that it does not go beyond it. The 1e-9 allows for floating-point error.
        EXPECT_GE(ph->GetMinValue(), kMinPh - 1e-9);
        EXPECT_LE(ph->GetMaxValue(), kMaxPh + 1e-9);
        // Holds for each basis, since the pH field shows the result even where a conductivity or
        // an amount was typed.
        EXPECT_GE(Shown(dialog->TargetPhInput()), kMinPh - 1e-4);
        EXPECT_LE(Shown(dialog->TargetPhInput()), kMaxPh + 1e-4);
    }
}

// The amounts of both extra cations are added when both carry the name: 1.0 + 0.5 = 1.5 meq/l. A
// cation with another name, such as K2, stays an ordinary ion in the sums and gives no ammonium.
TEST_F(AlkalizationDialogTest, TheWatersOwnAmmoniumComesFromExtraCationsNamedNh4InAnyCase) {
    struct Case {
        const char* name;
        const char* x1;
        const char* x2;
        double ownAmmonium;
    };
    // x1 holds 1 meq/l, x2 0.5 meq/l.
    const Case cases[] = {
        {"none named nh4", "K2", "", 0.0},
        {"x1 NH4", "NH4", "", 1.0},
        {"x2 nh4", "", "nh4", 0.5},
        {"both", "Nh4", "nH4", 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project& project = CreateCpProject();
        Water(project, "liquid/x1.name").SetValue(wxString::FromUTF8(c.x1));
        Water(project, "liquid/x1.meql").SetValue(1.0);
        Water(project, "liquid/x2.name").SetValue(wxString::FromUTF8(c.x2));
        Water(project, "liquid/x2.meql").SetValue(0.5);
        // The last dose in the water's nh4 is no ammonium of the water.
        Water(project, "liquid/nh4.meql").SetValue(0.2);
        // The names and amounts are set before the dialog is opened, so they are in place when it
        // loads the water.
        AlkalizationDialog* dialog = Open(project);
        Select(dialog->PhBasisRadio());
        Commit(dialog->TargetPhInput(), wxS("9"));
        const Alkalizer::Output expected = Expected(project, kAgents[0], 1, 9.0, c.ownAmmonium);
        EXPECT_NEAR(Shown(dialog->ConductivityInput()), expected.conductivity, 1e-5 * expected.conductivity);
        // A control calculation without the water's own ammonium. The two conductivities must be
        // more than 1 apart, so that the comparison above can really tell whether the dialog
        // counted it.
        const Alkalizer::Output without = Expected(project, kAgents[0], 1, 9.0, 0.0);
        if (c.ownAmmonium > 0.0) {
            EXPECT_GT(std::fabs(expected.conductivity - without.conductivity), 1.0);
        }
    }
}

// ---------------------------------------------------------------------------
// Opening

TEST_F(AlkalizationDialogTest, AFirstOpeningShowsCalculatedValuesALaterOneTheStoredOnes) {
    {
        SCOPED_TRACE("first opening");
        Project& project = CreateCpProject();
        // A stored reference pH that is not above 0 is what makes this a first opening. The check
        // keeps the case meaningful should the sample project change.
        ASSERT_LE(Stored(project, "liquid/alk.ph.ref"), 0.0);
        AlkalizationDialog* dialog = Open(project);
        // The stored target pH (9.2) with the catalogue's first agent.
        const Alkalizer::Output expected = Expected(project, kAgents[0], 1, 9.2);
        EXPECT_NEAR(Shown(dialog->ReferencePhOutput()), expected.referencePh, 0.005);
        EXPECT_NEAR(Shown(dialog->RemovedMeqlOutput()), expected.agentIonMeql, 1e-5);
        EXPECT_NEAR(Shown(dialog->ConductivityInput()), expected.conductivity, 1e-5 * expected.conductivity);
    }
    {
        SCOPED_TRACE("later opening");
        Project& project = CreateCpProject();
        // A positive reference pH makes this a later opening. The values stored here do not belong
        // to any one calculation, so a dialog that calculated again on opening would show other
        // numbers.
        ProjectDetail(project, "liquid/alk.ph.ref").SetValue(8.5);
        ProjectDetail(project, "liquid/alk.1.mgl").SetValue(1.23456);
        // Within the conductivities the pH range reaches.
        const double conductivity = std::round(Expected(project, kAgents[0], 1, 9.0).conductivity * 10.0) / 10.0;
        ProjectDetail(project, "liquid/alk.cond").SetValue(conductivity);
        AlkalizationDialog* dialog = Open(project);
        // The texts are compared, not the numbers, which also fixes the decimals: two for the pH,
        // five for mg/l and one for the conductivity.
        EXPECT_EQ(dialog->ReferencePhOutput()->GetValue(), wxS("8.50"));
        EXPECT_EQ(dialog->IonisedMglOutput()->GetValue(), wxS("1.23456"));
        EXPECT_EQ(dialog->ConductivityInput()->GetValue(), wxString::FromCDouble(conductivity, 1));
    }
}

TEST_F(AlkalizationDialogTest, LoadingTakesPlantPhTemperatureAndTheLastDoseFromTheWater) {
    struct Case {
        const char* name;
        double storedTarget;
        double expectedTarget;
    };
    // 7.4 is the pH of the sample water. It serves as the target when the stored one is zero or
    // negative, while a positive target such as 9.6 is kept.
    const Case cases[] = {{"no target stored", 0.0, 7.4}, {"negative target", -1.0, 7.4}, {"target stored", 9.6, 9.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project& project = CreateCpProject();
        ProjectDetail(project, "liquid/alk.ph").SetValue(c.storedTarget);
        ProjectDetail(project, "liquid/alk.1.add.name").SetValue(wxString(wxS("mor")));
        // The water keeps the last dose in its nh4 detail whichever agent was used, so here it
        // stands for 0.05 meq/l of morpholine.
        Water(project, "liquid/nh4.meql").SetValue(0.05);
        AlkalizationDialog* dialog = Open(project);
        (void)dialog;
        // The checks read the project and not the fields: opening the dialog alone already writes
        // these details. That is why cancelling has to put them back.
        EXPECT_DOUBLE_EQ(Stored(project, "liquid/alk.ph"), c.expectedTarget);
        EXPECT_DOUBLE_EQ(Stored(project, "liquid/alk.ph.plant"), 7.4);
        EXPECT_DOUBLE_EQ(Stored(project, "liquid/alk.temp.plant"), 15.0);
        EXPECT_DOUBLE_EQ(Stored(project, "liquid/alk.1.add.meql"), 0.05);
        // The dose is converted to mg/l with the stored agent's own weight per meq, not with that
        // of ammonia.
        EXPECT_NEAR(Stored(project, "liquid/alk.1.add.mgl"), UnitConverter::Instance().MeqlToMgl(0.05, "mor"), 1e-12);
    }
}

TEST_F(AlkalizationDialogTest, TheStoredAgentIsSelectedByItsExactKeyElseTheFirst) {
    struct Case {
        const char* stored;
        int selected;
    };
    // The match is case-sensitive, unlike that of the extra cations named nh4: "MOR" falls back to
    // index 0, as do an unknown key and an empty one.
    const Case cases[] = {{"mor", 1}, {"eta", 2}, {"MOR", 0}, {"caustic", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Project& project = CreateCpProject();
        ProjectDetail(project, "liquid/alk.1.add.name").SetValue(wxString::FromUTF8(c.stored));
        AlkalizationDialog* dialog = Open(project);
        EXPECT_EQ(dialog->AgentChoice()->GetCount(), 3u);
        EXPECT_EQ(dialog->AgentChoice()->GetSelection(), c.selected);
        EXPECT_EQ(dialog->CationNameOutput()->GetValue(), wxString(kAgents[c.selected].cationName));
    }
}

// ---------------------------------------------------------------------------
// Apply and Cancel

TEST_F(AlkalizationDialogTest, CancelEscapeAndTheCloseBoxLeaveTheProjectAsItWas) {
    struct Case {
        const char* name;
        // One case starts with the mark already set, which shows that cancelling brings back the
        // earlier state instead of just clearing the mark.
        bool changedBefore;
        std::function<void(AlkalizationDialog*)> end;
    };
    const Case cases[] = {
        {"Cancel", false, [](AlkalizationDialog* d) { Press(d->CancelButton()); }},
        {"Escape", true, [](AlkalizationDialog* d) { PressEscape(d); }},
        {"close box", false, [](AlkalizationDialog* d) { d->Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project& project = CreateCpProject();
        // A water whose plant pH and last dose differ from what is stored.
        Water(project, "liquid/nh4.meql").SetValue(0.1);
        project.SetChanged(c.changedBefore);
        // Has to be taken before Open, because loading already changes the project's details.
        const Snapshot before = Take(project);
        int result = 0;
        wxTEST_DIALOG(result = Open(project)->ShowModal(), ExpectAlkalization([&](AlkalizationDialog* d) {
                          // Proves that loading did write to the project (the 0.1 meq/l from the
                          // water). Without this the comparison at the end would also pass for a
                          // dialog that had nothing to undo.
                          EXPECT_NE(Stored(project, "liquid/alk.1.add.meql"), 0.0) << "loading wrote the dose";
                          Select(d->AmountBasisRadio());
                          Commit(d->AmountInput(), wxS("3"));
                          c.end(d);
                          return d->GetReturnCode();
                      }));
        EXPECT_EQ(result, AlkalizationDialog::kCancelled);
        EXPECT_TRUE(Take(project) == before);
    }
}

// Storing takes two steps: Apply puts the shown values into the project's details, and
// SaveAlkalization then carries them into the water. The checks between the two calls keep the
// steps apart.
TEST_F(AlkalizationDialogTest, ApplyStoresTheShownValuesAndSaveDosesTheWater) {
    Project& project = CreateCpProject();
    int result = 0;
    AlkalizationDialog* dialog = Open(project);
    wxTEST_DIALOG(result = dialog->ShowModal(), ExpectAlkalization([&](AlkalizationDialog* d) {
                      guitest::Choose(d->AgentChoice(), 1);
                      Select(d->AmountBasisRadio());
                      Commit(d->AmountInput(), wxS("3"));
                      EXPECT_FALSE(project.GetChanged()) << "nothing stored before Apply";
                      Press(d->ApplyButton());
                      return d->GetReturnCode();
                  }));
    EXPECT_EQ(result, AlkalizationDialog::kApplied);
    EXPECT_TRUE(project.GetChanged());
    // Apply leaves the basis at "ph"; SaveAlkalization further down turns it into "alk".
    EXPECT_EQ(ProjectDetail(project, "liquid/alk.type").GetStringValue(), wxS("ph")) << "only SaveAlkalization";
    EXPECT_DOUBLE_EQ(Stored(project, "liquid/alk.1.add.mgl"), 3.0);
    // Called while the water is still undosed, after Apply but before SaveAlkalization, so the
    // Alkalizer starts from the same ions as the dialog did.
    const Alkalizer::Output expected = Expected(project, kAgents[1], 3, 3.0);
    // The stored pH must match to 1e-9, while the field beside it is held only to its two
    // decimals: Apply must not read the result back from the rounded text.
    EXPECT_NEAR(Stored(project, "liquid/alk.ph.plant"), expected.plantPh, 1e-9);
    EXPECT_NEAR(Shown(dialog->PlantPhOutput()), expected.plantPh, 0.005);
    const double plantPh = Stored(project, "liquid/alk.ph.plant");

    // Switched on here so that the check for false after the save shows that SaveAlkalization
    // turned it off, and not just that CreateCpProject had.
    Water(project, "liquid/balance.auto").SetValue(true);
    dialog->SaveAlkalization();
    EXPECT_EQ(ProjectDetail(project, "liquid/alk.type").GetStringValue(), wxS("alk"));
    EXPECT_EQ(ProjectDetail(project, "liquid/alk.1.add.name").GetStringValue(), wxS("mor"));
    EXPECT_EQ(ProjectDetail(project, "liquid/alk.1.name").GetStringValue(), wxS("mor.plus"));
    EXPECT_DOUBLE_EQ(Water(project, "liquid/ph").GetDoubleValue(), plantPh);
    // 10 to the power of -pH is the hydrogen concentration in mol/l, and the factor 1000 makes it
    // meq/l: pH 9 gives 1e-6 meq/l.
    const double hydrogen = std::pow(10.0, -plantPh) * 1000.0;
    EXPECT_DOUBLE_EQ(Water(project, "liquid/h.plus.meql").GetDoubleValue(), hydrogen);
    EXPECT_DOUBLE_EQ(Water(project, "liquid/h.plus.orig").GetDoubleValue(), hydrogen);
    EXPECT_EQ(Water(project, "liquid/h.plus.unit").GetStringValue(), wxS("meq/l"));
    EXPECT_DOUBLE_EQ(Water(project, "liquid/nh4.meql").GetDoubleValue(), Stored(project, "liquid/alk.sac.meql"));
    // The value under ".orig" goes with the unit stored beside it. For nh4 that is mg/l, so it
    // takes the mg/l figure, whereas hydrogen is stored in meq/l in both places.
    EXPECT_DOUBLE_EQ(Water(project, "liquid/nh4.orig").GetDoubleValue(), Stored(project, "liquid/alk.sac.mgl"));
    EXPECT_EQ(Water(project, "liquid/nh4.unit").GetStringValue(), wxS("mg/l"));
    EXPECT_DOUBLE_EQ(Water(project, "liquid/oh.minus.meql").GetDoubleValue(), Stored(project, "liquid/alk.oh.meql"));
    EXPECT_EQ(Water(project, "liquid/oh.minus.unit").GetStringValue(), wxS("meq/l"));
    EXPECT_FALSE(Water(project, "liquid/balance.auto").GetBoolValue());
    // The ammonium written to the water stands for the whole dose of 3 mg/l turned into meq/l of
    // morpholine, not just for its ionised part.
    EXPECT_NEAR(Stored(project, "liquid/alk.sac.meql"), 3.0 / UnitConverter::Instance().MeqlToMgl(1.0, "mor"), 1e-5);
}

TEST_F(AlkalizationDialogTest, AnApplyThatChangedNothingKeepsTheChangedMark) {
    struct Case {
        const char* name;
        bool changedBefore;
        const char* typed; // into the amount, or nothing
        // The expected mark after Apply is the earlier mark, or true once a value really differs,
        // as the typed 9.5 does from the stored target of 9.2.
        bool changedAfter;
    };
    const Case cases[] = {
        {"nothing typed, marked before", true, nullptr, true},
        {"nothing typed, not marked before", false, nullptr, false},
        {"a target pH typed", false, "9.5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project& project = CreateCpProject();
        // A second opening: the first one's dose is in the water and what it
        // stored is shown and applied again.
        {
            AlkalizationDialog* first = Open(project);
            wxTEST_DIALOG(first->ShowModal(), ExpectAlkalization([](AlkalizationDialog* d) {
                              Press(d->ApplyButton());
                              return d->GetReturnCode();
                          }));
            // Doses the water, so that the second dialog finds a dose and stored results that
            // match each other. Without it the second Apply would have something new to store.
            first->SaveAlkalization();
        }
        // Set only after the first round, which has marked the project as changed itself.
        project.SetChanged(c.changedBefore);
        wxTEST_DIALOG(Open(project)->ShowModal(), ExpectAlkalization([&](AlkalizationDialog* d) {
                          if (c.typed != nullptr) Commit(d->TargetPhInput(), wxString::FromUTF8(c.typed));
                          Press(d->ApplyButton());
                          return d->GetReturnCode();
                      }));
        EXPECT_EQ(project.GetChanged(), c.changedAfter);
    }
}

// ---------------------------------------------------------------------------
// The silent dose

TEST_F(AlkalizationDialogTest, TheSilentDoseKeepsTheCalculatedResult) {
    // The dialog is never shown here. The three calls must come in this order: calculate, take the
    // values over from the window, write them to the water.
    Project& project = CreateCpProject();
    ProjectDetail(project, "liquid/alk.1.add.name").SetValue(wxString(wxS("eta")));
    ProjectDetail(project, "liquid/alk.ph").SetValue(9.35);
    // The water before the dose: what the Alkalizer gets.
    const Alkalizer::Output expected = Expected(project, kAgents[2], 1, 9.35);
    {
        AlkalizationDialog* dialog = Open(project);
        dialog->CalculateAlkalization();
        // This step reads the fields, which hold rounded texts. The results must keep their
        // calculated precision all the same, as the tight tolerances below require.
        dialog->TransferDetailsFromWindow();
        dialog->SaveAlkalization();
    }
    const double ph = Water(project, "liquid/ph").GetDoubleValue();
    EXPECT_NEAR(ph, expected.plantPh, 1e-9) << "not the plant pH rounded to the field's two decimals";
    // Makes sure the pH does have more than two decimals. If it had not, the check above could not
    // tell the calculated value from the rounded one.
    EXPECT_NE(std::round(ph * 100.0) / 100.0, ph);
    EXPECT_DOUBLE_EQ(Water(project, "liquid/h.plus.meql").GetDoubleValue(), std::pow(10.0, -ph) * 1000.0);
    EXPECT_NEAR(Water(project, "liquid/nh4.meql").GetDoubleValue(), expected.agentIonMeql, 1e-12);
    EXPECT_NEAR(Water(project, "liquid/nh4.mgl").GetDoubleValue(), expected.agentIonMgl, 1e-9);
    EXPECT_NEAR(Water(project, "liquid/oh.minus.meql").GetDoubleValue(), expected.hydroxideMeql, 1e-12);
    EXPECT_FALSE(Water(project, "liquid/balance.auto").GetBoolValue());
}

// The water-analysis panel of a "CP" project doses at every commit.
class AlkalizationOnTheWaterPanelTest : public AlkalizationDialogTest {
protected:
    // Notifications are counted on the frame, which button events reach by travelling up from the
    // panel. The handler is bound before the panel is shown, so none is missed.
    WaterAnalysisPanel* ShowWaterPanel(Project& project) {
        if (!m_help) m_help = std::make_unique<DVHelpFileProvider>(aquahost::HelpFolder().string(), std::string());
        auto* panel = new WaterAnalysisPanel(&project, kFeed, 0, PanelParent(), *m_help);
        Frame()->SetClientSize(panel->GetBestSize());
        Frame()->Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { ++notifications; }, WaterAnalysisPanel::kNotificationId);
        return ShowPanel(panel, project);
    }
    /// The panel's notifications to the host since it was shown.
    int notifications = 0;
};

TEST_F(AlkalizationOnTheWaterPanelTest, ACommitDosesTheStoredAgentAndKeepsTheBasis) {
    Project& project = CreateCpProject();
    // The basis is set to "cond", yet the dose goes by the stored target pH. SaveAlkalization
    // writes "alk" as the basis, so finding "cond" at the end shows that the panel put the user's
    // choice back.
    ProjectDetail(project, "liquid/alk.type").SetValue(wxString(wxS("cond")));
    WaterAnalysisPanel* panel = ShowWaterPanel(project);
    ASSERT_TRUE(TypeAndEnter(panel->IonInput("na"), "80"));
    // The dose follows the commit through the event loop, so the details are read only after the
    // panel has reported its change.
    ASSERT_TRUE(WaitForPanelChanges(1));
    // The dose towards the stored target pH, unrounded, in the water.
    const double ph = Water(project, "liquid/ph").GetDoubleValue();
    // The water's pH must be the stored plant pH in full precision, not the rounded text of a
    // field.
    EXPECT_DOUBLE_EQ(ph, Stored(project, "liquid/alk.ph.plant"));
    EXPECT_GT(ph, 9.2) << "the plant is colder than the calculation";
    EXPECT_NEAR(Water(project, "liquid/nh4.meql").GetDoubleValue(), Stored(project, "liquid/alk.sac.meql"), 1e-12);
    EXPECT_EQ(ProjectDetail(project, "liquid/alk.type").GetStringValue(), wxS("cond"));
    EXPECT_TRUE(project.GetChanged());
}

TEST_F(AlkalizationOnTheWaterPanelTest, AFailingDoseIsLoggedAndTheBasisComesBack) {
    Project& project = CreateCpProject();
    ProjectDetail(project, "liquid/alk.type").SetValue(wxString(wxS("alk")));
    // The panel is shown while the target pH is still a number; the text that cannot be read is
    // put in afterwards, so that the commit meets the failure and not the opening.
    WaterAnalysisPanel* panel = ShowWaterPanel(project);
    // A target pH that is no number: reading it throws.
    ProjectDetail(project, "liquid/alk.ph") =
        DetailData(wxS("liquid"), wxS("alk.ph"), wxS("string"), wxString(), wxS("high"), 0, wxS("high"));
    ASSERT_TRUE(TypeAndEnter(panel->IonInput("na"), "80"));
    guitest::Settle();
    // The basis has to come back even though the dose broke off with an exception.
    EXPECT_EQ(ProjectDetail(project, "liquid/alk.type").GetStringValue(), wxS("alk"));
    bool logged = false;
    // The log text has two blanks after "in", and the comparison by prefix counts them. What
    // follows the prefix is the exception's own text, which is left open.
    for (const std::string& message : log.messages)
        logged = logged || message.starts_with("Exception in  WaterAnalysisPanel::CalculateAlkalization: ");
    EXPECT_TRUE(logged);
}

TEST_F(AlkalizationOnTheWaterPanelTest, TheAlkalizeButtonOpensTheDialogAndAppliesIt) {
    Project& project = CreateCpProject();
    WaterAnalysisPanel* panel = ShowWaterPanel(project);
    ASSERT_NE(panel->AlkalizeButton(), nullptr);

    double dose = 0.0;
    wxTEST_DIALOG(Press(panel->AlkalizeButton()), ExpectAlkalization([&](AlkalizationDialog* d) {
                      EXPECT_EQ(d->GetId(), AlkalizationDialog::kDialogId);
                      Select(d->PhBasisRadio());
                      Commit(d->TargetPhInput(), wxS("9.8"));
                      // Read while the dialog is open and compared with the water afterwards. It
                      // comes from a field with five decimals, hence the tolerance of 1e-5 there.
                      dose = Shown(d->RemovedMeqlOutput());
                      Press(d->ApplyButton());
                      return d->GetReturnCode();
                  }));
    EXPECT_EQ(notifications, 1) << "the panel told the host";
    // Applying from the panel must leave the basis chosen in the dialog, not the "alk" that
    // SaveAlkalization stores on the way.
    EXPECT_EQ(ProjectDetail(project, "liquid/alk.type").GetStringValue(), wxS("ph"));
    EXPECT_NEAR(Stored(project, "liquid/alk.ph"), 9.8, 1e-9);
    EXPECT_NEAR(Water(project, "liquid/nh4.meql").GetDoubleValue(), dose, 1e-5);
    EXPECT_FALSE(Water(project, "liquid/balance.auto").GetBoolValue());
    EXPECT_TRUE(project.GetChanged());
}

// Compares all details and the changed mark: just looking at the water must not make the project
// need saving.
TEST_F(AlkalizationOnTheWaterPanelTest, ShowingThePanelDosesNothing) {
    Project& project = CreateCpProject();
    const Snapshot before = Take(project);
    ShowWaterPanel(project);
    EXPECT_TRUE(Take(project) == before);
}

// ---------------------------------------------------------------------------
// A catalogue without agents

class AlkalizationWithoutAgentsTest : public AlkalizationDialogTest {
protected:
    void SetUp() override {
        AlkalizationDialogTest::SetUp();
        std::string rows;
        // The line break after each script keeps its last line apart from the first one of the
        // next.
        for (const std::filesystem::path& script : aquahost::CatalogueRowScripts())
            rows += testsupport::ReadFileBytes(script) + "\n";
        // A second catalogue is built from the same rows and then loses the "CP" mediums. The
        // DELETE stands behind the inserts, as it would otherwise find nothing to remove.
        m_withoutAgents =
            std::make_unique<testsupport::MasterCatalogue>(rows + "DELETE FROM mediums WHERE mtype = 'CP';\n");
    }
    // Closed after the fixture's own catalogue session.
    std::unique_ptr<testsupport::MasterCatalogue> m_withoutAgents;
};

TEST_F(AlkalizationWithoutAgentsTest, NothingIsDosedAndApplyIsOff) {
    Project& project = CreateCpProject();
    const Snapshot before = Take(project);
    AlkalizationDialog* dialog = Open(project);
    EXPECT_EQ(dialog->AgentChoice()->GetCount(), 0u);
    EXPECT_FALSE(dialog->ApplyButton()->IsEnabled());
    EXPECT_FALSE(dialog->StatusBar()->GetStatusText(0).empty());
    // The same three calls as for a silent dose. With no agent to choose they must run through
    // without throwing and leave the water alone.
    dialog->CalculateAlkalization();
    dialog->TransferDetailsFromWindow();
    dialog->SaveAlkalization();
    // Only the water is compared, since opening the dialog writes to the project's own details
    // even when there is no agent.
    EXPECT_EQ(Take(project).water, before.water);
}

// ---------------------------------------------------------------------------
// Failures in handlers and help

TEST_F(AlkalizationDialogTest, AFailingCalculationInAHandlerIsLogged) {
    Project& project = CreateCpProject();
    AlkalizationDialog* dialog = Open(project);
    // No such unit system: the temperatures cannot be converted.
    project.ChangeUnitSystemDisplay(wxS("nowhere"));
    Commit(dialog->TemperatureInput(), wxS("30"));
    bool logged = false;
    for (const std::string& message : log.messages)
        logged = logged || message.starts_with("Exception in  AlkalizationDialog::OnFieldUpdate: ");
    EXPECT_TRUE(logged);
}

TEST_F(AlkalizationDialogTest, TheHelpButtonOpensTheAlkalizationTopic) {
    Project& project = CreateCpProject();
    AlkalizationDialog* dialog = Open(project);
    Press(dialog->HelpButton());
    // The dialog shows its help through the provider installed globally in wxWidgets. The casts
    // follow it down to the HTML window, and each is asserted because the next step dereferences
    // it.
    auto* installed = dynamic_cast<wxHelpControllerHelpProvider*>(wxHelpProvider::Get());
    ASSERT_NE(installed, nullptr);
    auto* controller = dynamic_cast<wxHtmlHelpController*>(installed->GetHelpController());
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetHelpWindow(), nullptr);
    wxHtmlWindow* page = controller->GetHelpWindow()->GetHtmlWindow();
    ASSERT_NE(page, nullptr);
    // The page is loaded through the event loop, so the test waits for the anchor before it looks
    // at the page's name.
    EXPECT_TRUE(testsupport::RunLoopUntil([&] { return page->GetOpenedAnchor() == wxS("alkalize"); }));
    EXPECT_TRUE(page->GetOpenedPage().EndsWith(wxS("cp-water.htm"))) << page->GetOpenedPage();
    for (const std::string& message : log.messages) EXPECT_EQ(message.find("Exception"), std::string::npos);
    // The viewer goes with the provider, before the next test reads the screen.
    wxWindow* viewer = wxGetTopLevelParent(page);
    // Destroying the provider closes the viewer, but wxWidgets may delete a top-level window only
    // later. The loop below waits until it has left the window list. The saved pointer is only
    // compared and never dereferenced, as the window may be gone by then.
    m_help.reset();
    EXPECT_TRUE(testsupport::RunLoopUntil([&] {
        for (wxWindow* top : wxTopLevelWindows)
            if (top == viewer) return false;
        return true;
    }));
}

// ---------------------------------------------------------------------------
// On the screen

TEST_F(AlkalizationDialogTest, TheDialogShowsItsUnitsInBothSystems) {
    // (The example host saves the dialog on the screen in both systems:
    // build/screenshots/alkalization-iso.png and -us.png.)
    struct Case {
        const char* system;
        const char* temperature;
        const char* plant;
        const char* calculation;
    };
    // 15 °C is 15 * 1.8 + 32 = 59 °F and 25 °C is 77 °F. The outputs show two decimals, while the
    // input shows the plain number, which is why ".00" is added only for the output.
    const Case cases[] = {{"iso", "[°C]", "15.00", "25"}, {"us", "[°F]", "59.00", "77"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        Project& project = CreateCpProject();
        // Set before the dialog is created, so that its labels and values are built in the system
        // under test.
        project.ChangeUnitSystemDisplay(c.system);
        AlkalizationDialog* dialog = Open(project);
        EXPECT_EQ(dialog->PlantTemperatureOutput()->GetValue(), wxString(c.plant));
        EXPECT_EQ(dialog->ReferenceTemperatureOutput()->GetValue(), wxString(c.calculation) + wxS(".00"));
        EXPECT_EQ(dialog->TemperatureInput()->GetValue(), wxString(c.calculation));
        std::vector<wxString> labels;
        // Collects the labels that are direct children of the dialog. They are counted by their
        // whole text, so a unit inside a longer label would not count.
        for (wxWindow* child : dialog->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child)) labels.push_back(label->GetLabel());
        const auto shown = [&](const wxString& text) { return std::count(labels.begin(), labels.end(), text); };
        EXPECT_EQ(shown(wxString::FromUTF8(c.temperature)), 3) << "beside the plant, reference and calculation";
        EXPECT_EQ(shown(wxS("[mg/l]")), 2);
        EXPECT_EQ(shown(wxS("[meq/l]")), 2);
        EXPECT_EQ(shown(wxString::FromUTF8("[µS/cm]")), 1);
        EXPECT_EQ(shown(wxS("[-]")), 1);
    }
}

} // namespace
