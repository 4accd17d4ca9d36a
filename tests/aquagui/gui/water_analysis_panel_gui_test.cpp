// The water-analysis panel on feed 1 of the ion-exchange test module's
// sample project, in the example host's frame: what it shows, what a typed
// value, a unit, a switch or an analysis type does to the project (the
// module's own feed calculation balances the water and derives CO2 and the
// summary), and the CO2 calculator it opens.
#include "project_panel_fixture.h"
#include "demo_panel.h"
#include "gui_support.h"
#include "sample_data.h"

#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>
#include <aquagui/water/co2_calculator.h>
#include <aquagui/water/water_analysis_panel.h>
#include <aquagui/widgets/dv_helpfileprovider.h>
#include <aquaproject/detail_list.h>
#include <aquaproject/project.h>

#include <aquashared/unitconverter.h>

#include <testsupport/paths.h>

#include "gui_helpers.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/collpane.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests the panel from both sides: user actions go in through real typing, focus moves or
// synthesised control events, and results are read back from the project's details as well as from
// the controls. Most tests create a project, call Show, act, wait until the commit has been
// announced, and then compare. Detail, Value and Text reach into the project directly, while Water
// takes a snapshot that proves nothing else moved. Tests that loop over cases destroy their panel
// and settle before the next project is made. The later tests play the CO2 calculator through
// ExpectCO2Calculator, or show the dialog itself. This feed number is the one used for the panel,
// the dialogs and the detail lookups.
constexpr int kFeed = 1;

// Searches depth first and returns the first window of type T, or nullptr when there is none.
// `parent` itself is not tested. A child is tested before its own subtree, and that subtree before
// the child's later siblings, so with several matches the order of creation decides which one
// comes back.
template <class T>
T* FindChild(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
        if (T* deeper = FindChild<T>(child)) return deeper;
    }
    return nullptr;
}

// In C++20 a u8 literal has the type char8_t, which FromUTF8 does not take, hence the cast.
// Decoding as UTF-8 keeps texts such as "°C" independent of the locale the tests run in.
wxString U8(const char8_t* text) { return wxString::FromUTF8(reinterpret_cast<const char*>(text)); }

// Adds to the project fixture a way to show the water panel, short access to the details of feed
// 1, and the user actions the tests share. googletest makes a new object for each test, so the
// recorded notifications and the listening flag start afresh per test, but not per round of a loop
// inside one.
class WaterAnalysisPanelTest : public guitest::ProjectPanelFixture {
protected:
    /// The panel on feed 1 of `project`, shown in the frame; the
    /// notifications it sends up are recorded.
    WaterAnalysisPanel* Show(Project& project, int options = 0) {
        // The provider is held by the fixture because the panel is given it here and lives on
        // after this call. Assigning a new one frees the one made for the previous panel, which is
        // why looping tests destroy their panel before they call Show again.
        m_help = std::make_unique<DVHelpFileProvider>(aquahost::HelpFolder().string(), std::string());
        auto* panel = new WaterAnalysisPanel(&project, kFeed, options, PanelParent(), *m_help);
        // The whole panel on the screen, as the host shows it.
        Frame()->SetClientSize(panel->GetBestSize());
        ShowPanel(panel, project);
        // The handler is bound on the first call only, since a loop over cases calls Show several
        // times in one test and would otherwise stack further handlers on the frame. It records
        // the event's extra long and does not skip the event, so the notification ends here.
        if (!m_listening)
            Frame()->Bind(
                wxEVT_BUTTON, [this](wxCommandEvent& e) { notifications.push_back(e.GetExtraLong()); },
                WaterAnalysisPanel::kNotificationId);
        m_listening = true;
        return panel;
    }

    // Throws for an unknown key instead of handing back a null pointer, so a misspelt key ends the
    // test with its name. The reference leads into the project itself: SetValue on it changes the
    // stored water without going through the panel, and the caller has to calculate and transfer
    // as needed.
    static DetailData& Detail(Project& project, const char* key) {
        DetailData* detail = project.FindLiquidDetail(wxString::FromUTF8(key), kFeed);
        if (detail == nullptr) throw std::runtime_error(std::string("no detail ") + key);
        return *detail;
    }
    // Reads the stored number, not the text of a field, so comparisons are not limited by the
    // decimals a control displays.
    static double Value(Project& project, const char* key) { return Detail(project, key).GetDoubleValue(); }
    static wxString Text(Project& project, const char* key) { return Detail(project, key).GetStringValue(); }

    /// Every detail of feed 1 as its text, for comparing whole waters.
    static std::map<wxString, wxString> Water(Project& project) {
        std::map<wxString, wxString> values;
        // Copies the texts, so later commits leave the snapshot as it is. Two snapshots compare
        // equal only when they have the same keys and the same texts, which also catches a detail
        // that was added or dropped.
        for (const auto& [key, detail] : *project.GetLiquidDetails(kFeed)) values[key] = detail.GetValueAsString();
        return values;
    }

    /// "key: before -> after" of every detail whose text differs.
    static std::vector<std::string> Differences(const std::map<wxString, wxString>& before,
                                                const std::map<wxString, wxString>& after) {
        // Walks `after` and looks each key up in `before`. A changed pH gives "liquid/ph: 7.4 ->
        // 8", and a key that is new in `after` shows "(none)" as its old text. A key found only in
        // `before` gives no line.
        std::vector<std::string> differences;
        for (const auto& [key, text] : after) {
            const auto it = before.find(key);
            const wxString old = it == before.end() ? wxString("(none)") : it->second;
            if (old != text) differences.push_back((key + ": " + old + " -> " + text).utf8_string());
        }
        return differences;
    }

    /// The number a field shows.
    static double Shown(wxTextCtrl* field) {
        double value = 0.0;
        // ToCDouble expects a decimal point whatever the locale is. The check is an EXPECT because
        // the function returns a value, and the fatal ASSERT macros work only in functions
        // returning void; after a failed check the test therefore goes on.
        EXPECT_TRUE(field->GetValue().ToCDouble(&value)) << field->GetValue();
        return value;
    }

    /// Makes feed 1 a balanced sodium chloride water of 2 meq/l (every other
    /// ion 0) and calculates it.
    static void MakeSodiumChlorideWater(Project& project) {
        // Clears the numbers as entered, the ".orig" details, but spares the temperature, which
        // ends the same way and is no concentration. Zeroing it would change the water's
        // temperature instead of emptying an ion.
        for (const auto& [key, detail] : *project.GetLiquidDetails(kFeed))
            if (key.EndsWith(wxS(".orig")) && key != wxS("liquid/temp.orig"))
                Detail(project, key.utf8_string().c_str()).SetValue(0.0);
        // Equal amounts in equivalents make the water neutral: 2 meq/l of sodium against 2 meq/l
        // of chloride leaves no charge for balancing to make up. The unit has to be set along with
        // the number, because 2 in mg/l would be a different amount for each ion.
        for (const char* ion : {"na", "cl"}) {
            Detail(project, (std::string("liquid/") + ion + ".orig").c_str()).SetValue(2.0);
            Detail(project, (std::string("liquid/") + ion + ".unit").c_str()).SetValue(wxString(wxS("meq/l")));
        }
        // The details were written past the panel, so the steps that follow a commit are done by
        // hand: first the entered numbers are normalised, then the water is calculated from them.
        // The changed mark is cleared last, so that a test sees only the marks its own actions
        // set.
        project.NormalizeIons(kFeed, true);
        project.Calculate();
        project.SetChanged(false);
    }

    /// What a user's click does: the control's own event, handled at once.
    static void Click(wxWindow* control, wxEventType type, bool checked = true) {
        // An event built by hand does not alter the control, so the check box or radio button is
        // put into its new state first, as it would be when a real click arrives. SetValue sends
        // no event of its own. ProcessEvent runs the handlers before it returns; `checked` is what
        // a handler reads from the event, and it has no bearing on a button.
        wxCommandEvent click(type, control->GetId());
        click.SetEventObject(control);
        click.SetInt(checked ? 1 : 0);
        if (auto* box = dynamic_cast<wxCheckBox*>(control)) box->SetValue(checked);
        if (auto* radio = dynamic_cast<wxRadioButton*>(control)) radio->SetValue(true);
        control->GetEventHandler()->ProcessEvent(click);
    }

    /// Chooses the entry `text` of a unit choice as a user does.
    static void ChooseText(wxChoice* choice, const wxString& text) {
        // The search is case-sensitive, so "°c" would not find "°C". The ASSERT leaves only this
        // helper, not the calling test; callers notice a missing entry again when they wait for
        // the change that does not come.
        const int index = choice->FindString(text, true);
        ASSERT_NE(index, wxNOT_FOUND) << text;
        guitest::Choose(choice, index);
    }

    /// The frame as it is now on the screen, saved as
    /// build/screenshots/<name>.png: the frame is painted first.
    bool Picture(const std::string& name) {
        wxWindow* panel = Frame()->GetPanel();
        bool painted = false;
        // Skipping the event lets the panel's normal painting go on, so the handler merely notes
        // that a paint has happened.
        const auto onPaint = [&painted](wxPaintEvent& event) {
            painted = true;
            event.Skip();
        };
        panel->Bind(wxEVT_PAINT, onPaint);
        Frame()->Refresh();
        // Runs the event loop until the paint arrives or the wait gives up. In the second case the
        // function returns false and, through the short circuit at its end, saves no picture.
        const bool ok = testsupport::RunLoopUntil([&] { return painted; });
        // The handler refers to the local `painted`, so it must be gone before this function
        // returns. Unbind finds a functor by identity, which is why the lambda is kept in a
        // variable and the same object is passed to both calls.
        panel->Unbind(wxEVT_PAINT, onPaint);
        guitest::Settle();
        return ok && SaveScreenshot(name);
    }

    // The extra long of each notification in order of arrival. It keeps growing through all rounds
    // of a test, so a test that checks the contents per round clears it first.
    std::vector<long> notifications;

private:
    std::unique_ptr<DVHelpFileProvider> m_help;
    bool m_listening = false;
};

// ---------------------------------------------------------------------------
// Showing

TEST_F(WaterAnalysisPanelTest, ShowingThePanelEditsNothing) {
    for (const char* system : {"iso", "us"}) {
        SCOPED_TRACE(system);
        iex::IEXProject& project = CreateIexProject();
        // The unit system is switched before the snapshot is taken, so the comparison below covers
        // only what showing the panel does.
        project.ChangeUnitSystemDisplay(system);
        const std::map<wxString, wxString> before = Water(project);
        const long status = project.GetStatus();
        ASSERT_FALSE(project.GetChanged());
        WaterAnalysisPanel* panel =
            Show(project, WaterAnalysisOptions::ExtraIons | WaterAnalysisOptions::OsmoticPressure);
        guitest::Settle();
        // Runs the update handlers of the panel and its children now instead of waiting for idle
        // time. They enable and disable controls, and this too must leave the water, the status
        // and the mark alone.
        panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(Water(project), before);
        EXPECT_EQ(project.GetStatus(), status);
        EXPECT_FALSE(project.GetChanged());
        EXPECT_TRUE(changeIds.empty());
        EXPECT_TRUE(notifications.empty());
        // The panel holds a pointer to this round's project, so it goes, and pending events are
        // worked off, before the next round creates another one.
        panel->Destroy();
        guitest::Settle();
    }
}

TEST_F(WaterAnalysisPanelTest, ThePanelShowsTheCalculatedSampleWater) {
    iex::IEXProject& project = CreateIexProject();
    // The switch is stored and the water calculated before the panel exists, so the panel has to
    // pick up both the switch and the derived CO2 from the project when it is built.
    Detail(project, "liquid/calculate.co2").SetValue(true);
    project.Calculate();
    WaterAnalysisPanel* panel = Show(project);
    const UnitConverter& ions = UnitConverter::Instance();
    EXPECT_EQ(panel->IonInput("na")->GetValue(), wxS("71.3"));
    EXPECT_EQ(panel->IonUnitChoice("na")->GetStringSelection(), wxS("mg/l"));
    // The output shows five decimals, so the text may differ from the exact value by half a unit
    // of the last one, 0.000005.
    EXPECT_NEAR(Shown(panel->IonMeqlOutput("ca")), ions.ToMeql(80.0, "ca", "mg/l"), 5e-6);
    // The sample water has more anions than cations: balancing adds sodium,
    // shown in the colour of a broken maximum.
    const double sodiumMakeUp = Value(project, "liquid/na.plus.meql");
    // The make-up is exactly the missing charge, the anion sum less the cation sum. Only the side
    // that is short gets one: sodium is positive here, and chloride stays at zero in its ordinary
    // colour.
    EXPECT_NEAR(sodiumMakeUp, Value(project, "liquid/sum.a.meql") - Value(project, "liquid/sum.c.meql"), 1e-9);
    EXPECT_GT(sodiumMakeUp, 0.0);
    EXPECT_EQ(panel->SodiumMakeUpOutput()->GetBackgroundColour(), ValidatorColours::AboveMaximum());
    // The colour of the field and the stored range flag have to tell the same story: flag 1 goes
    // with the colour for a value above the maximum.
    EXPECT_EQ(Detail(project, "liquid/na.plus.meql").GetRangeFlag(), 1);
    EXPECT_EQ(panel->ChlorideMakeUpOutput()->GetValue(), wxS("0.00000"));
    EXPECT_NE(panel->ChlorideMakeUpOutput()->GetBackgroundColour(), ValidatorColours::AboveMaximum());
    EXPECT_TRUE(panel->FullAnalysisRadio()->GetValue());
    EXPECT_FALSE(panel->ShortTdsRadio()->IsEnabled()) << "not a sodium chloride water";
    EXPECT_EQ(panel->TdsOutput()->GetValue(), wxString::Format("%.2f", Value(project, "liquid/tds")));
    // Free CO2 comes from the module: the switch shows it, the input is closed.
    EXPECT_TRUE(panel->CalculateCO2Check()->GetValue());
    EXPECT_FALSE(panel->CO2Input()->IsEnabled());
    EXPECT_GT(Value(project, "liquid/co2.mgl"), 0.0);
    EXPECT_EQ(panel->CO2Output()->GetValue(), wxString::Format("%.2f", Value(project, "liquid/co2.mgl")));
    EXPECT_TRUE(panel->BalanceAutoCheck()->GetValue());
    EXPECT_EQ(panel->BalancePHCheck()->GetValue(), Detail(project, "liquid/balance.ph").GetBoolValue());
}

// Which controls each set of options builds.
TEST_F(WaterAnalysisPanelTest, TheOptionsChooseRowsAndLayout) {
    // One set of options and what it should build. `bindings` is the expected number of values
    // transferred between controls and details. It is 95 for the plain panel and 113 with the
    // extra ions and the osmotic pressure, 18 more; the options that only change the layout or the
    // default unit leave it at 95. Adding or removing a bound control means adjusting these
    // counts.
    struct Case {
        const char* name;
        int options;
        bool extraIons;
        bool osmoticPressure;
        bool analysisTypeShown;
        bool ionsShown;
        size_t bindings;
    };
    const Case cases[] = {
        {"plain", 0, false, false, true, true, 95},
        {"extra_ions_osmotic", WaterAnalysisOptions::ExtraIons | WaterAnalysisOptions::OsmoticPressure, true, true,
         true, true, 113},
        {"mgl_default", WaterAnalysisOptions::DefaultUnitMgl, false, false, true, true, 95},
        {"no_analysis_type", WaterAnalysisOptions::HideAnalysisType, false, false, false, true, 95},
        {"collapsed_ions", WaterAnalysisOptions::CollapsibleIons, false, false, true, false, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iex::IEXProject& project = CreateIexProject();
        WaterAnalysisPanel* panel = Show(project, c.options);
        EXPECT_EQ(panel->IonNameInput("x1") != nullptr, c.extraIons);
        EXPECT_EQ(panel->IonInput("y2") != nullptr, c.extraIons);
        EXPECT_EQ(panel->OsmoticPressureOutput() != nullptr, c.osmoticPressure);
        EXPECT_EQ(panel->IonicStrengthOutput() != nullptr, c.osmoticPressure);
        EXPECT_EQ(panel->FullAnalysisRadio()->IsShownOnScreen(), c.analysisTypeShown);
        // Only the collapsible option builds a pane. Without one the ions stand openly on the
        // panel, so a null pointer counts as shown.
        auto* pane = FindChild<wxCollapsiblePane>(panel);
        EXPECT_EQ(pane == nullptr || pane->IsExpanded(), c.ionsShown);
        EXPECT_EQ(panel->TransferCount(), c.bindings);
        EXPECT_TRUE(Picture(std::string("water_analysis_") + c.name + "-iso"));
        // Positions can be compared only while the grids are laid out on the screen, so the
        // collapsed case is left out here. Screen coordinates are used because two controls may
        // have different parents, and their own positions are relative to those.
        if (c.ionsShown) {
            // The grids face each other row by row below their blank rows.
            const auto top = [](wxWindow* w) { return w->GetScreenPosition().y; };
            EXPECT_EQ(top(panel->IonInput("h.plus")), top(panel->IonInput("oh.minus")));
            EXPECT_EQ(top(panel->SumCationsOutput()), top(panel->SumAnionsOutput()));
            if (c.extraIons) {
                EXPECT_EQ(top(panel->IonInput("x1")), top(panel->IonInput("y1")));
            }
        }
        if (c.extraIons) {
            // The extra ions take only the units without an equivalent weight.
            EXPECT_EQ(panel->IonUnitChoice("x1")->GetCount(), 6u);
            // The ids of the name fields count up from kFirstNameId. With two extra cations
            // followed by two extra anions, y2 is the fourth field and has the offset 3.
            EXPECT_EQ(panel->IonNameInput("y2")->GetId(), WaterAnalysisPanel::kFirstNameId + 3);
        }
        if (pane != nullptr) {
            // Opened, the pane shows the grids in the panel's layout.
            pane->Expand();
            wxCollapsiblePaneEvent opened(pane, pane->GetId(), false);
            pane->GetEventHandler()->ProcessEvent(opened);
            guitest::Settle();
            // Once open, the panel has to ask for at least the height down to the aluminium row;
            // otherwise the rows below could be cut off when the host sizes its window by the
            // minimum.
            EXPECT_GE(panel->GetMinSize().GetHeight(), panel->IonInput("al")->GetPosition().y) << "room asked for";
            Frame()->SetClientSize(panel->GetBestSize());
            guitest::Settle();
            EXPECT_TRUE(Picture(std::string("water_analysis_") + c.name + "_opened-iso"));
        }
        if (!c.analysisTypeShown) {
            // The hidden analysis type is not lost: allowing the short analysis again brings the
            // radio buttons back on the same panel.
            panel->DisableShortAnalysis(false);
            guitest::Settle();
            EXPECT_TRUE(panel->FullAnalysisRadio()->IsShownOnScreen());
        }
        panel->Destroy();
        guitest::Settle();
    }
}

// ---------------------------------------------------------------------------
// Commits

// The reverse-osmosis and the ion-exchange test modules both run the
// water's feed calculation, which balances it.
TEST_F(WaterAnalysisPanelTest, ATypedConcentrationIsNormalisedAndTheWaterBalanced) {
    for (const char* module : {"RO", "IX"}) {
        SCOPED_TRACE(module);
        Project& project = CreateProject(module);
        // The recorder lives as long as the fixture, so the notifications of the previous module
        // are dropped; the check at the end of the round expects exactly one.
        notifications.clear();
        WaterAnalysisPanel* panel = Show(project);
        // Raises calcium from 80 to 120 mg/l. That is enough to turn the sample water from short
        // of cations to short of anions, so the make-up must move from sodium to chloride.
        ASSERT_TRUE(TypeAndEnter(panel->IonInput("ca"), "120"));
        ASSERT_TRUE(WaitForPanelChanges(1));

        const UnitConverter& ions = UnitConverter::Instance();
        EXPECT_DOUBLE_EQ(Value(project, "liquid/ca.orig"), 120.0);
        EXPECT_NEAR(Value(project, "liquid/ca.meql"), ions.ToMeql(120.0, "ca", "mg/l"), 1e-12);
        // Now the cations exceed the anions: the module's balancing adds
        // chloride instead of sodium.
        const double excess = Value(project, "liquid/sum.c.meql") - Value(project, "liquid/sum.a.meql");
        // The sign is checked before the amount, so the test cannot pass on a water that is still
        // short of cations. The chloride added equals the excess, and the earlier sodium make-up
        // has to be taken back to zero rather than left standing.
        EXPECT_GT(excess, 0.0);
        EXPECT_NEAR(Value(project, "liquid/cl.plus.meql"), excess, 1e-9);
        EXPECT_DOUBLE_EQ(Value(project, "liquid/na.plus.meql"), 0.0);
        EXPECT_EQ(panel->ChlorideMakeUpOutput()->GetBackgroundColour(), ValidatorColours::AboveMaximum());
        EXPECT_EQ(panel->SumCationsOutput()->GetValue(), wxString::Format("%.5f", Value(project, "liquid/sum.c.meql")));
        EXPECT_TRUE(project.GetChanged());
        EXPECT_EQ(project.GetStatus(), 1) << "the water has been entered";
        // One typed value gives one notification, even though the commit also recalculates and
        // refreshes the other fields.
        EXPECT_EQ(notifications, std::vector<long>{1});
        panel->Destroy();
        guitest::Settle();
    }
}

TEST_F(WaterAnalysisPanelTest, ACommitThatChangedNothingKeepsTheChangedMark) {
    iex::IEXProject& project = CreateIexProject();
    WaterAnalysisPanel* panel = Show(project);
    // What is typed is the value there was: no change, and the mark stays clear.
    ASSERT_TRUE(TypeAndEnter(panel->IonInput("mg"), "12.20"));
    // No event is expected here, so there is nothing to wait for by count. Settling gives a
    // wrongly sent change the time to arrive before the checks.
    guitest::Settle();
    EXPECT_FALSE(project.GetChanged());
    EXPECT_TRUE(changeIds.empty());

    // A real change sets the mark. The commits after it repeat stored values, and they must
    // neither clear that mark nor send a second change, so the count stays at 1.
    ASSERT_TRUE(TypeAndEnter(panel->IonInput("k"), "5"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    ASSERT_TRUE(project.GetChanged());
    // Enter in fields left as they were, as tabbing through does.
    ASSERT_TRUE(TypeAndEnter(panel->IonInput("mg"), "12.20"));
    ASSERT_TRUE(TypeAndEnter(panel->PhInput(), "7.40"));
    guitest::Settle();
    EXPECT_TRUE(project.GetChanged());
    EXPECT_EQ(changeIds.size(), 1u);
}

TEST_F(WaterAnalysisPanelTest, TextThatIsNoNumberIsExplainedAndChangesNothing) {
    iex::IEXProject& project = CreateIexProject();
    const std::map<wxString, wxString> before = Water(project);
    WaterAnalysisPanel* panel = Show(project);
    // The text starts with a valid number, so reading only its beginning would store 8. The input
    // has to be refused as a whole, and the field goes back to the stored 80.
    ASSERT_TRUE(TypeAndEnter(panel->IonInput("ca"), "8-0"));
    guitest::Settle();
    EXPECT_EQ(Water(project), before);
    EXPECT_FALSE(project.GetChanged());
    EXPECT_EQ(panel->IonInput("ca")->GetValue(), wxS("80")) << "the field shows what is stored";
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0), wxS("Not a number: 8-0"));
}

TEST_F(WaterAnalysisPanelTest, TheUnitOfFreeCO2IsCommittedLikeEveryUnit) {
    iex::IEXProject& project = CreateIexProject();
    WaterAnalysisPanel* panel = Show(project);
    // The number 22 is entered as mg/l first. The switch of unit afterwards keeps the number and
    // changes its meaning, so the same 22 is then read as 22 meq/l and the amount in mg/l becomes
    // that many equivalents converted.
    ASSERT_TRUE(TypeAndEnter(panel->CO2Input(), "22"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    ASSERT_EQ(Text(project, "liquid/co2.unit"), wxS("mg/l"));
    const double inMgl = Value(project, "liquid/co2.meql");

    ChooseText(panel->CO2UnitChoice(), wxS("meq/l"));
    // The count given to the wait is the total since the panel was shown, not the number of new
    // changes, so the second commit is awaited as 2.
    ASSERT_TRUE(WaitForPanelChanges(2));
    EXPECT_EQ(Text(project, "liquid/co2.unit"), wxS("meq/l"));
    EXPECT_DOUBLE_EQ(Value(project, "liquid/co2.meql"), 22.0);
    EXPECT_NE(Value(project, "liquid/co2.meql"), inMgl);
    EXPECT_NEAR(Value(project, "liquid/co2.mgl"), UnitConverter::Instance().MeqlToMgl(22.0, "co2"), 1e-9);
}

TEST_F(WaterAnalysisPanelTest, TheDefaultUnitSpreadsFromSodium) {
    iex::IEXProject& project = CreateIexProject();
    WaterAnalysisPanel* panel = Show(project, WaterAnalysisOptions::ExtraIons);
    // Sodium gets the new unit first because the button copies from it. Nothing has spread yet at
    // this point, and the unit of H+ is read now so that it can be compared after the button was
    // used.
    ChooseText(panel->IonUnitChoice("na"), wxS("ppm"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    const wxString hPlusUnit = Text(project, "liquid/h.plus.unit");

    Click(panel->DefaultUnitButton(), wxEVT_BUTTON);
    ASSERT_TRUE(WaitForPanelChanges(2));
    // Both sides are checked for each ion: the choice on the screen and the unit stored in the
    // project. A choice changed from code sends no event, so the panel has to commit these units
    // itself.
    for (const char* ion : {"ca",  "mg",   "k",   "sr", "ba",   "nh4", "fe2", "mn", "al",  "cl", "so4",
                            "co3", "hco3", "no3", "f",  "sio2", "b",   "po4", "br", "as3", "as5"}) {
        SCOPED_TRACE(ion);
        EXPECT_EQ(panel->IonUnitChoice(ion)->GetStringSelection(), wxS("ppm"));
        EXPECT_EQ(Text(project, (std::string("liquid/") + ion + ".unit").c_str()), wxS("ppm"));
    }
    // The extra ions offer no "ppm": they take meq/l; H+ and OH- keep theirs.
    for (const char* ion : {"x1", "x2", "y1", "y2"}) {
        SCOPED_TRACE(ion);
        EXPECT_EQ(panel->IonUnitChoice(ion)->GetStringSelection(), wxS("meq/l"));
    }
    EXPECT_EQ(Text(project, "liquid/h.plus.unit"), hPlusUnit);
    // The values are read in the new unit and the sums recalculated.
    const UnitConverter& ions = UnitConverter::Instance();
    // The entered 80 is kept and now read as ppm, so the equivalents are those of 80 ppm of
    // calcium.
    EXPECT_NEAR(Value(project, "liquid/ca.meql"), ions.ToMeql(80.0, "ca", "ppm"), 1e-12);
    // These four add up to the whole cation sum, which shows that the other cations contribute
    // nothing in the sample water. Giving the sample another cation would need it added here.
    double cations = 0.0;
    for (const char* ion : {"na", "ca", "mg", "k"})
        cations += Value(project, (std::string("liquid/") + ion + ".meql").c_str());
    EXPECT_NEAR(Value(project, "liquid/sum.c.meql"), cations, 1e-9);
    EXPECT_TRUE(panel->HasChanged());
}

// ---------------------------------------------------------------------------
// Analysis types

TEST_F(WaterAnalysisPanelTest, TheAnalysisTypesSwitchRecalculateAndMarkTheProject) {
    iex::IEXProject& project = CreateIexProject();
    MakeSodiumChlorideWater(project);
    WaterAnalysisPanel* panel = Show(project);
    ASSERT_TRUE(panel->ShortTdsRadio()->IsEnabled()) << "a sodium chloride water may be described by its TDS";
    ASSERT_TRUE(panel->ShortCondRadio()->IsEnabled());
    // The reference values are taken before the first switch, because each round replaces the ions
    // by ones derived from the TDS or the conductivity. Comparing with these, and not with the
    // previous round, keeps small deviations from adding up unnoticed.
    const double tds = Value(project, "liquid/tds");
    const double cond = Value(project, "liquid/cond");

    // One analysis type with the inputs it leaves open. Exactly one group is open in each case:
    // the TDS, the conductivity, or the ions together with the button that spreads the default
    // unit.
    struct Case {
        const char* name;
        std::function<wxRadioButton*()> radio;
        const char* type;
        bool tdsInput;
        bool condInput;
        bool ionInputs;
    };
    const Case cases[] = {
        {"short on TDS", [&] { return panel->ShortTdsRadio(); }, "SHORT_TDS", true, false, false},
        {"short on conductivity", [&] { return panel->ShortCondRadio(); }, "SHORT_COND", false, true, false},
        {"full", [&] { return panel->FullAnalysisRadio(); }, "FULL", false, false, true},
    };
    // The rounds share one panel, so its changes go on counting: the switches are awaited as 1, 2
    // and 3.
    size_t changes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark and the notifications are cleared in each round, so every switch has to set
        // them itself and cannot lean on the one before.
        project.SetChanged(false);
        notifications.clear();
        Click(c.radio(), wxEVT_RADIOBUTTON);
        ASSERT_TRUE(WaitForPanelChanges(++changes));
        EXPECT_EQ(Text(project, "liquid/analysis.type"), wxString(c.type));
        EXPECT_TRUE(project.GetChanged());
        EXPECT_FALSE(notifications.empty());
        EXPECT_EQ(panel->ShortTdsInput()->IsEnabled(), c.tdsInput);
        EXPECT_EQ(panel->ShortCondInput()->IsEnabled(), c.condInput);
        EXPECT_EQ(panel->IonInput("ca")->IsEnabled(), c.ionInputs);
        EXPECT_EQ(panel->DefaultUnitButton()->IsEnabled(), c.ionInputs);
        // Recalculated: the water is the sodium chloride water of its TDS
        // (or conductivity) again.
        EXPECT_NEAR(Value(project, "liquid/tds"), tds, tds * 1e-2);
        // One percent is allowed because the water is rebuilt from a single figure, which need not
        // give back the other one exactly.
        EXPECT_NEAR(Value(project, "liquid/cond"), cond, cond * 1e-2);
    }
    // Unlike the recalculated TDS, the start value of the short analysis is taken over as it was,
    // hence the much tighter limit. H+ ends at zero in meq/l even after the return to the full
    // analysis.
    EXPECT_NEAR(Value(project, "liquid/tds.short"), tds, 1e-9) << "the TDS the short analysis started from";
    EXPECT_DOUBLE_EQ(Value(project, "liquid/h.plus.meql"), 0.0);
    EXPECT_EQ(Text(project, "liquid/h.plus.unit"), wxS("meq/l"));
    EXPECT_TRUE(Picture("water_analysis_sodium_chloride-iso"));
}

TEST_F(WaterAnalysisPanelTest, ATypedTdsOfAShortAnalysisGivesTheSodiumChlorideWater) {
    iex::IEXProject& project = CreateIexProject();
    MakeSodiumChlorideWater(project);
    WaterAnalysisPanel* panel = Show(project);
    Click(panel->ShortTdsRadio(), wxEVT_RADIOBUTTON);
    ASSERT_TRUE(WaitForPanelChanges(1));
    ASSERT_TRUE(TypeAndEnter(panel->ShortTdsInput(), "500"));
    ASSERT_TRUE(WaitForPanelChanges(2));
    EXPECT_DOUBLE_EQ(Value(project, "liquid/tds.short"), 500.0);
    EXPECT_EQ(Text(project, "liquid/na.unit"), wxS("mg/l"));
    // In a pure sodium chloride water the two ions make up the whole TDS, so their masses must add
    // up to the 500 that was typed. The half unit allowed is 0.1 percent.
    EXPECT_NEAR(Value(project, "liquid/na.mgl") + Value(project, "liquid/cl.mgl"), 500.0, 0.5);
    EXPECT_NEAR(Value(project, "liquid/tds"), 500.0, 0.5);
    EXPECT_FALSE(panel->IonInput("na")->IsEnabled()) << "the ions follow from the TDS";
}

// In a short analysis the ions follow from the TDS or the conductivity: a
// named extra ion stays closed like every other ion, whatever its name says.
TEST_F(WaterAnalysisPanelTest, ANamedExtraIonIsClosedInAShortAnalysis) {
    iex::IEXProject& project = CreateIexProject();
    MakeSodiumChlorideWater(project);
    // The name is stored before the panel is built, so the row starts out named and only the
    // analysis type can close it. The second extra cation is left without a name and stays closed
    // even in the full analysis.
    Detail(project, "liquid/x1.name").SetValue(wxString(wxS("Li")));
    WaterAnalysisPanel* panel = Show(project, WaterAnalysisOptions::ExtraIons);
    struct Case {
        const char* name;
        std::function<wxRadioButton*()> radio;
        bool open;
    };
    const Case cases[] = {
        {"short on TDS", [&] { return panel->ShortTdsRadio(); }, false},
        {"short on conductivity", [&] { return panel->ShortCondRadio(); }, false},
        {"full", [&] { return panel->FullAnalysisRadio(); }, true},
    };
    size_t changes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(c.radio(), wxEVT_RADIOBUTTON);
        ASSERT_TRUE(WaitForPanelChanges(++changes));
        // The update handlers also decide which controls are enabled. Running them here makes sure
        // they do not reopen the row that the switch of type has just closed.
        panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(panel->IonInput("x1")->IsEnabled(), c.open);
        EXPECT_EQ(panel->IonUnitChoice("x1")->IsEnabled(), c.open);
        EXPECT_FALSE(panel->IonInput("x2")->IsEnabled()) << "no name";
    }
}

// ---------------------------------------------------------------------------
// Switches and enabling

TEST_F(WaterAnalysisPanelTest, TheBalancingSwitchesRecalculateTheMakeUp) {
    iex::IEXProject& project = CreateIexProject();
    WaterAnalysisPanel* panel = Show(project);
    ASSERT_TRUE(Detail(project, "liquid/balance.auto").GetBoolValue());
    ASSERT_GT(Value(project, "liquid/na.plus.meql"), 0.0);

    // Clicking the box into the state it has does nothing.
    Click(panel->BalanceAutoCheck(), wxEVT_CHECKBOX, true);
    guitest::Settle();
    EXPECT_TRUE(changeIds.empty());
    EXPECT_FALSE(project.GetChanged());

    // Switching automatic balancing off takes the pH switch with it, in the project and on the
    // screen, and closes its box. The make-up must go back to zero at the same time, since it
    // would otherwise remain in the water without a reason.
    Click(panel->BalanceAutoCheck(), wxEVT_CHECKBOX, false);
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_FALSE(Detail(project, "liquid/balance.auto").GetBoolValue());
    EXPECT_FALSE(Detail(project, "liquid/balance.ph").GetBoolValue()) << "switched with it";
    EXPECT_FALSE(panel->BalancePHCheck()->GetValue());
    EXPECT_FALSE(panel->BalancePHCheck()->IsEnabled());
    EXPECT_DOUBLE_EQ(Value(project, "liquid/na.plus.meql"), 0.0);
    EXPECT_EQ(panel->SodiumMakeUpOutput()->GetValue(), wxS("0.00000"));
    EXPECT_TRUE(project.GetChanged());

    Click(panel->BalanceAutoCheck(), wxEVT_CHECKBOX, true);
    ASSERT_TRUE(WaitForPanelChanges(2));
    // Switching the balancing on again also sets the pH switch, although that was cleared by the
    // previous step. The dependence runs one way: clearing the pH switch alone, as done next,
    // leaves automatic balancing on.
    EXPECT_TRUE(Detail(project, "liquid/balance.ph").GetBoolValue());
    EXPECT_TRUE(panel->BalancePHCheck()->IsEnabled());
    EXPECT_GT(Value(project, "liquid/na.plus.meql"), 0.0);

    // With H+ and OH- counted, given free base (OH-) is balanced too.
    Click(panel->BalancePHCheck(), wxEVT_CHECKBOX, false);
    ASSERT_TRUE(WaitForPanelChanges(3));
    EXPECT_FALSE(Detail(project, "liquid/balance.ph").GetBoolValue());
    EXPECT_TRUE(Detail(project, "liquid/balance.auto").GetBoolValue());
}

TEST_F(WaterAnalysisPanelTest, CalculatingCO2TakesTheValueFromTheModule) {
    iex::IEXProject& project = CreateIexProject();
    WaterAnalysisPanel* panel = Show(project);
    EXPECT_TRUE(panel->CO2Input()->IsEnabled());
    Click(panel->CalculateCO2Check(), wxEVT_CHECKBOX, true);
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_TRUE(Detail(project, "liquid/calculate.co2").GetBoolValue());
    const double co2 = Value(project, "liquid/co2.mgl");
    // Free CO2 of 4 meq/l hydrogen carbonate at pH 7.4: some 10 to 20 mg/l.
    EXPECT_GT(co2, 10.0);
    EXPECT_LT(co2, 20.0);
    // The two stored forms of the same CO2 have to agree, so the value in mg/l is checked against
    // the converted equivalents as well as against the expected range.
    EXPECT_NEAR(co2, UnitConverter::Instance().MeqlToMgl(Value(project, "liquid/co2.meql"), "co2"), 1e-9);
    EXPECT_EQ(panel->CO2Output()->GetValue(), wxString::Format("%.2f", co2));
    // While the module supplies the value, neither the number nor its unit may be entered, as a
    // typed one would be in conflict with the calculated one.
    EXPECT_FALSE(panel->CO2Input()->IsEnabled());
    EXPECT_FALSE(panel->CO2UnitChoice()->IsEnabled());
}

TEST_F(WaterAnalysisPanelTest, FreeAcidOrBaseDecidesWhichOfHOHAndPhCanBeEntered) {
    // The stored equivalents of H+ and OH- and which inputs they leave open. An amount of one
    // closes the other and the pH; only with both at zero can any of the three be entered.
    struct Case {
        const char* name;
        double hPlus;
        double ohMinus;
        bool hEnabled;
        bool ohEnabled;
        bool phEnabled;
    };
    const Case cases[] = {
        {"free acid", 0.5, 0.0, true, false, false},
        {"free base", 0.0, 1.5, false, true, false},
        {"neither", 0.0, 0.0, true, true, true},
    };
    iex::IEXProject& project = CreateIexProject();
    WaterAnalysisPanel* panel = Show(project);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The amounts are written straight into the details and not calculated, so the enabling
        // depends on these two numbers alone. One panel serves all cases, which also covers
        // reopening inputs that an earlier case closed.
        Detail(project, "liquid/h.plus.meql").SetValue(c.hPlus);
        Detail(project, "liquid/oh.minus.meql").SetValue(c.ohMinus);
        // Two paths set the enabled state: the transfer from the project and the update handlers.
        // The checks are made after each of them, because if they disagreed the controls would
        // flicker between two states.
        panel->TransferDetailsToWindow();
        EXPECT_EQ(panel->IonInput("h.plus")->IsEnabled(), c.hEnabled);
        EXPECT_EQ(panel->IonUnitChoice("oh.minus")->IsEnabled(), c.ohEnabled);
        panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(panel->IonInput("h.plus")->IsEnabled(), c.hEnabled);
        EXPECT_EQ(panel->IonInput("oh.minus")->IsEnabled(), c.ohEnabled);
        EXPECT_EQ(panel->PhInput()->IsEnabled(), c.phEnabled);
    }
}

TEST_F(WaterAnalysisPanelTest, AnExtraIonCountsOnlyWithAName) {
    iex::IEXProject& project = CreateIexProject();
    WaterAnalysisPanel* panel = Show(project, WaterAnalysisOptions::ExtraIons);
    // Forces the update handlers to run, so the check does not depend on whether the program has
    // been idle since the panel was shown.
    panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(panel->IonInput("x1")->IsEnabled()) << "no name yet";

    // The name is taken when the field is left.
    ASSERT_TRUE(guitest::FocusAndWait(panel->IonNameInput("x1")));
    panel->IonNameInput("x1")->SelectAll();
    ASSERT_TRUE(TypeAndEnter(panel->IonNameInput("x1"), "NH4"));
    // Moving the focus to another field makes sure the name field has been left. The wait
    // afterwards is for the first change, the naming itself.
    ASSERT_TRUE(guitest::FocusAndWait(panel->IonInput("ca")));
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_EQ(Text(project, "liquid/x1.name"), wxS("NH4"));
    panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    ASSERT_TRUE(panel->IonInput("x1")->IsEnabled());

    // The row takes meq/l here, so the number typed and the stored equivalents are both 2. The
    // mass follows from the name: NH4 is looked up as the ion "nh4".
    ASSERT_TRUE(TypeAndEnter(panel->IonInput("x1"), "2"));
    ASSERT_TRUE(WaitForPanelChanges(2));
    EXPECT_DOUBLE_EQ(Value(project, "liquid/x1.orig"), 2.0);
    EXPECT_DOUBLE_EQ(Value(project, "liquid/x1.meql"), 2.0);
    // It weighs as the ion it is named after.
    EXPECT_NEAR(Value(project, "liquid/x1.mgl"), UnitConverter::Instance().MeqlToMgl(2.0, "nh4"), 1e-9);
    // Taken while the extra ion still counts, so that the sum can be compared once it is gone.
    const double cations = Value(project, "liquid/sum.c.meql");

    // Clearing the name and leaving the field takes the ion out again.
    ASSERT_TRUE(guitest::FocusAndWait(panel->IonNameInput("x1")));
    panel->IonNameInput("x1")->SelectAll();
    // A real key press, with the whole name selected, empties the field. The key arrives through
    // the event loop, so the test waits for the empty field before it moves the focus; otherwise
    // the field could be left with the old name still in it.
    wxUIActionSimulator().Char(WXK_DELETE);
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return panel->IonNameInput("x1")->GetValue().empty(); }));
    ASSERT_TRUE(guitest::FocusAndWait(panel->IonInput("ca")));
    // Waits on the project and not on a number of changes: clearing the name also has to put the
    // entered amount to zero, and this is the sign that it has happened.
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return Value(project, "liquid/x1.orig") == 0.0; }));
    guitest::Settle();
    EXPECT_EQ(Text(project, "liquid/x1.name"), wxString());
    EXPECT_DOUBLE_EQ(Value(project, "liquid/x1.meql"), 0.0);
    // The ion carried 2 meq/l, so the cation sum has to drop by exactly that.
    EXPECT_NEAR(Value(project, "liquid/sum.c.meql"), cations - 2.0, 1e-9) << "the sums follow";
    panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(panel->IonInput("x1")->IsEnabled());
}

// The name of an extra ion is taken with Enter as well as by leaving the
// field; the named row then takes values.
TEST_F(WaterAnalysisPanelTest, AnExtraIonIsNamedByEnterOrByLeavingTheField) {
    struct Case {
        const char* name;
        bool enter;
    };
    for (const Case& c : {Case{"Enter", true}, Case{"leaving the field", false}}) {
        SCOPED_TRACE(c.name);
        iex::IEXProject& project = CreateIexProject();
        WaterAnalysisPanel* panel = Show(project, WaterAnalysisOptions::ExtraIons);
        wxTextCtrl* name = panel->IonNameInput("x1");
        if (c.enter) {
            ASSERT_TRUE(TypeAndEnter(name, "Li"));
        } else {
            // This way no Enter is sent. The letters are typed, the test waits until they have
            // arrived, and only then is the field left, so the commit can come from the loss of
            // focus alone.
            ASSERT_TRUE(guitest::FocusAndWait(name));
            wxUIActionSimulator().Text("Li");
            ASSERT_TRUE(testsupport::RunLoopUntil([&] { return name->GetValue() == wxS("Li"); }));
            ASSERT_TRUE(guitest::FocusAndWait(panel->IonInput("ca")));
        }
        ASSERT_TRUE(WaitForPanelChanges(1));
        guitest::Settle();
        EXPECT_EQ(Text(project, "liquid/x1.name"), wxS("Li"));
        // Both ways of finishing the name have to lead to a single commit. A name field that
        // answered to Enter and to leaving with one commit each would show up here as a second
        // change.
        EXPECT_EQ(changeIds.size(), 1u) << "one commit";
        EXPECT_TRUE(project.GetChanged());
        panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(panel->IonInput("x1")->IsEnabled());
        EXPECT_TRUE(panel->IonUnitChoice("x1")->IsEnabled());
        panel->Destroy();
        guitest::Settle();
    }
}

// A window closed while the focus is in an empty name field has nobody left
// to commit to: the panel goes with it and leaves the project as it was.
TEST_F(WaterAnalysisPanelTest, ClosingTheWindowWithTheFocusInANameFieldCommitsNothing) {
    iex::IEXProject& project = CreateIexProject();
    const std::map<wxString, wxString> before = Water(project);
    // Messages logged so far. Only messages that come from closing the window count, so the end is
    // compared with this number.
    const size_t logged = log.messages.size();
    // A window of its own, closed as the host closes its window.
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Water"));
    // The panel writes its hints to the status bar of its frame, so this frame needs one of its
    // own.
    frame->CreateStatusBar(3);
    size_t events = 0;
    // Both kinds of event are counted in one number, as neither may come. The handlers refer to
    // the local counter, which is fine because the frame is destroyed before the test ends.
    frame->Bind(dvCHANGE_EVENT, [&events](wxCommandEvent&) { ++events; });
    frame->Bind(
        wxEVT_BUTTON, [&events](wxCommandEvent&) { ++events; }, WaterAnalysisPanel::kNotificationId);
    const DVHelpFileProvider help(aquahost::HelpFolder().string(), std::string());
    auto* panel = new WaterAnalysisPanel(&project, kFeed, WaterAnalysisOptions::ExtraIons, frame, help);
    frame->SetClientSize(panel->GetBestSize());
    ASSERT_TRUE(testsupport::ShowAndWait(frame));
    // The focus has to be in the name field before the window goes: destroying a focused field is
    // what can trigger the commit on leaving, at a time when the panel is already being taken
    // down.
    ASSERT_TRUE(guitest::FocusAndWait(panel->IonNameInput("x1")));
    ASSERT_TRUE(panel->IonNameInput("x1")->GetValue().empty());
    // Cleared after the focus was moved, so a mark found at the end can come only from the
    // closing.
    project.SetChanged(false);
    guitest::DestroyAndWait(frame);
    EXPECT_EQ(Water(project), before);
    EXPECT_FALSE(project.GetChanged());
    EXPECT_EQ(events, 0u);
    EXPECT_EQ(log.messages.size(), logged);
}

// ---------------------------------------------------------------------------
// Units

TEST_F(WaterAnalysisPanelTest, TheLabelsAndValuesFollowTheUnitSystem) {
    iex::IEXProject& project = CreateIexProject();
    WaterAnalysisPanel* panel = Show(project, WaterAnalysisOptions::ExtraIons | WaterAnalysisOptions::OsmoticPressure);
    struct Case {
        const char* system;
        const char8_t* temperatureUnit;
        const char* temperature;
        const char* pressureUnit;
    };
    // The feed calculation gives the sample water 25 °C (77 °F).
    const Case cases[] = {{"us", u8"[°F]", "77.00", "[psi]"}, {"iso", u8"[°C]", "25.00", "[kPa]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        // Switches the shown panel and does not build a new one, so the labels and values have to
        // follow in place. The calculated temperature is converted, 25 × 1.8 + 32 = 77, while the
        // entered one further down stays 25 with its own unit.
        SwitchUnits(c.system);
        EXPECT_EQ(panel->TempUnitLabel()->GetLabel(), U8(c.temperatureUnit));
        EXPECT_EQ(panel->TempOutput()->GetValue(), wxString(c.temperature));
        EXPECT_EQ(panel->OsmoticPressureUnitLabel()->GetLabel(), wxString(c.pressureUnit));
        EXPECT_EQ(panel->CondUnitLabel()->GetLabel(), U8(u8"[µS/cm]"));
        EXPECT_EQ(panel->TurbidityUnitLabel()->GetLabel(), wxS("[NTU]"));
        EXPECT_EQ(panel->TssUnitLabel()->GetLabel(), wxS("[ppm]"));
        EXPECT_EQ(panel->TocUnitLabel()->GetLabel(), panel->TssUnitLabel()->GetLabel());
        EXPECT_EQ(panel->SdiUnitLabel()->GetLabel(), wxString());
        EXPECT_EQ(panel->CationMeqlHeader()->GetLabel(), wxS("[meq/l]"));
        EXPECT_EQ(panel->AnionMeqlHeader()->GetLabel(), panel->CationMeqlHeader()->GetLabel());
        // The temperature as entered keeps its own unit.
        EXPECT_EQ(panel->TempInput()->GetValue(), wxS("25"));
        EXPECT_EQ(panel->TempUnitChoice()->GetStringSelection(), U8(u8"°C"));
        EXPECT_TRUE(Picture(std::string("water_analysis_units-") + c.system));
    }
    // The recorder covers both switches, to US units and to ISO. Showing the same water in other
    // units is not an edit, so neither an event nor the mark is allowed.
    EXPECT_TRUE(changeIds.empty()) << "switching units changes nothing";
    EXPECT_FALSE(project.GetChanged());
}

// No shown number may read as another number: every number field is wide
// enough for the longest text its format and limits give, and every unit
// choice for its longest unit.
TEST_F(WaterAnalysisPanelTest, EveryFieldIsWideEnoughForTheLongestTextItShows) {
    // Six integer digits and every decimal a format shows; the sums and
    // make-ups of up to 15 ions of 999999 meq/l and free CO2 of 999999 meq/l
    // in mg/l have eight; the automatic format writes small numbers with an
    // exponent of up to three digits.
    const std::map<std::string, double> longest = {
        {".orig", 888888.8888},
        {".meql", 888888.88888},
        {"liquid/sum.c.meql", 14999985.88888},
        {"liquid/sum.a.meql", 14999985.88888},
        {"liquid/na.plus.meql", 14999985.88888},
        {"liquid/cl.plus.meql", 14999985.88888},
        {"liquid/co2.orig", 888888.88},
        {"liquid/co2.mgl", 43999956.88},
        {"liquid/temp.orig", 288.8888},
        {"liquid/temp", 44.99},
        {"liquid/ph", 13.99},
        {"liquid/tds", 888888.88},
        {"liquid/cond", 888888.88},
        {"liquid/cond25", 888888.88},
        {"liquid/p.osmotic", 888888.88},
        {"liquid/ionic.strength", 888888.888},
        {"liquid/tds.short", 888888.8888},
        {"liquid/cond.short", 888888.8888},
    };
    // Both unit systems are needed because the same stored value gives texts of different length
    // once it is converted for display.
    for (const char* system : {"iso", "us"}) {
        SCOPED_TRACE(system);
        iex::IEXProject& project = CreateIexProject();
        project.ChangeUnitSystemDisplay(system);
        for (const auto& [key, detail] : *project.GetLiquidDetails(kFeed)) {
            const std::string k = key.utf8_string();
            // Only numbers are made long. Names, units and switches are of other types and keep
            // their values.
            if (detail.GetType() != "double") continue;
            // A key can match twice, and the order decides. The map is sorted and "." comes before
            // "l", so the general endings are applied first and an exact key overrides them:
            // "liquid/co2.orig" first gets 888888.8888 and then 888888.88. The large entries
            // follow the limits: 15 × 999999 = 14999985 for the sums, 44 × 999999 = 43999956 for
            // CO2 in mg/l.
            for (const auto& [what, value] : longest)
                if (k == what || (what[0] == '.' && k.size() > what.size() && k.ends_with(what)))
                    project.FindLiquidDetail(key, kFeed)->SetValue(value);
        }
        // Set after the loop, which would otherwise overwrite them through the ".orig" ending. A
        // value this small brings out the exponent of three digits.
        for (const char* ion : {"al", "br", "as3", "as5"})
            Detail(project, (std::string("liquid/") + ion + ".orig").c_str()).SetValue(8.888888e-100);
        for (const char* key : {"liquid/turbidity", "liquid/sdi", "liquid/tss", "liquid/toc", "liquid/fe.total",
                                "liquid/cl.free", "liquid/h2s"})
            Detail(project, key).SetValue(888888.8888);
        // The entered 288.8888 lies within the temperature limits only when read as kelvin, where
        // they are 274.15 and 318.15. Nothing is calculated from here on, since a calculation
        // would replace the long values by those of a real water.
        Detail(project, "liquid/temp.unit").SetValue(wxString(wxS("K")));
        Detail(project, "liquid/calculate.co2").SetValue(true);
        WaterAnalysisPanel* panel =
            Show(project, WaterAnalysisOptions::ExtraIons | WaterAnalysisOptions::OsmoticPressure);
        guitest::Settle();
        // The room a text field takes around its text, as an empty one
        // aligned left tells it (a field aligned right counts its free room
        // in too).
        auto* probe = new wxTextCtrl(Frame(), wxID_ANY);
        const int frame = probe->GetSizeFromTextSize(0).GetWidth();
        probe->Destroy();
        ASSERT_GT(frame, 0);
        // A std::function is used because the lambda calls itself for the children and therefore
        // needs a name it can capture. In this way fields inside nested containers are reached
        // too.
        std::function<void(wxWindow*)> check = [&](wxWindow* window) {
            for (wxWindow* child : window->GetChildren()) {
                auto* field = dynamic_cast<wxTextCtrl*>(child);
                // Fields without a numeric validator, such as the name fields, yield a null
                // pointer and are passed over. A window that is no text field takes the same way
                // to the test for a choice.
                if (auto* number =
                        field != nullptr ? dynamic_cast<NumericValidator*>(field->GetValidator()) : nullptr) {
                    // The whole number: a field too narrow for it shows a
                    // shorter text of it, which would fit.
                    const wxString text = number->GetFullText();
                    SCOPED_TRACE(text.utf8_string());
                    // Guards against passing on empty fields, which fit anywhere. The shortest
                    // numbers stored above, such as 44.99 and 13.99, have five characters.
                    EXPECT_GE(text.length(), 5u) << "the value is shown";
                    EXPECT_LE(field->GetTextExtent(text).GetWidth() + frame, field->GetSize().GetWidth());
                    EXPECT_EQ(field->GetValue().utf8_string(), text.utf8_string()) << "every digit is shown";
                } else if (auto* choice = dynamic_cast<wxChoice*>(child)) {
                    SCOPED_TRACE(choice->GetString(0).utf8_string());
                    // The best size of a choice covers its longest entry, so a choice at least
                    // that wide can show any unit picked later, not only the current one.
                    EXPECT_GE(choice->GetSize().GetWidth(), choice->GetBestSize().GetWidth());
                }
                check(child);
            }
        };
        check(panel);
        EXPECT_TRUE(Picture(std::string("water_analysis_longest_numbers-") + system));
        panel->Destroy();
        guitest::Settle();
    }
}

TEST_F(WaterAnalysisPanelTest, ALanguageSwitchRelabelsTheTextsButNotTheChemistry) {
    iex::IEXProject& project = CreateIexProject();
    WaterAnalysisPanel* panel = Show(project, WaterAnalysisOptions::OsmoticPressure);
    // Sends the panel the event that tells of a new language. The event alone does not change the
    // language; it makes the panel fetch its texts again from the translations in force at that
    // moment.
    const auto localize = [panel] {
        wxCommandEvent event(dvLOCALIZE_EVENT);
        panel->GetEventHandler()->ProcessEvent(event);
    };
    {
        // The translations are in force only while this object lives. At the end of the block they
        // are gone, and the second call of localize has to bring the English texts back, which
        // works only if the panel kept the originals and does not translate the German ones.
        guitest::GermanTranslations german;
        ASSERT_TRUE(german.Ok());
        localize();
        EXPECT_EQ(panel->FullAnalysisRadio()->GetLabel(), wxS("Vollanalyse"));
        EXPECT_EQ(panel->SummaryHeader()->GetLabel(), wxS("Zusammenfassung"));
        EXPECT_EQ(panel->Cond25Label()->GetLabel(), wxString::FromUTF8("Leitfähigkeit @ 25 °C:"));
        EXPECT_EQ(panel->CalculateCO2Check()->GetLabel(), wxS("CO2 berechnen"));
        EXPECT_EQ(panel->CO2CalculatorButton()->GetLabel(), wxS("CO2-Rechner"));
        // Chemical names stay as they are written.
        EXPECT_EQ(panel->IonLabel("ca")->GetLabel(), wxS("Ca:"));
        EXPECT_EQ(panel->IonLabel("oh.minus")->GetLabel(), wxS("OH-"));
        // The grids and columns took the room of the longer texts.
        const std::vector<wxWindow*> rightmost = {panel->IonMeqlOutput("na"), panel->IonMeqlOutput("cl"),
                                                  panel->CO2CalculatorButton(), panel->Cond25Output()};
        // These controls stand at the right-hand end of their rows, so if they are inside their
        // parents the longer German labels have pushed nothing out.
        for (wxWindow* w : rightmost) {
            SCOPED_TRACE(w->GetLabel().utf8_string());
            EXPECT_LE(w->GetRect().GetRight(), w->GetParent()->GetClientSize().GetWidth());
        }
        EXPECT_TRUE(Picture("water_analysis_german-iso"));
    }
    localize();
    EXPECT_EQ(panel->FullAnalysisRadio()->GetLabel(), wxS("Full analysis"));
    EXPECT_EQ(panel->CO2CalculatorButton()->GetLabel(), wxS("CO2 Calculator"));
    EXPECT_TRUE(Picture("water_analysis_english_again-iso"));
}

TEST_F(WaterAnalysisPanelTest, TheTemperatureInputKeepsToTheLimitsInItsUnit) {
    // A unit with the limits it should give and the number of messages it should log. The limits
    // are the same two temperatures each time: 1 °C is 33.8 °F or 274.15 K, and 45 °C is 113 °F or
    // 318.15 K. An unknown unit falls back to the Celsius limits and is reported once.
    struct Case {
        const char8_t* unit;
        double minimum;
        double maximum;
        size_t logLines;
    };
    // The catalogue's start temperatures lie between 1 and 45 °C.
    const Case cases[] = {
        {u8"°C", 1.0, 45.0, 0}, {u8"°F", 33.8, 113.0, 0}, {u8"K", 274.15, 318.15, 0}, {u8"deg C", 1.0, 45.0, 1}};
    iex::IEXProject& project = CreateIexProject();
    WaterAnalysisPanel* panel = Show(project);
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.unit).utf8_string());
        // The log goes on through all cases, so only the messages added by this call are counted.
        const size_t before = log.messages.size();
        panel->UpdateTempOrigCtrlValidatorLimits(U8(c.unit));
        auto* validator = dynamic_cast<DoubleValidator*>(panel->TempInput()->GetValidator());
        ASSERT_NE(validator, nullptr);
        EXPECT_NEAR(validator->GetMinValue(), c.minimum, 1e-9);
        EXPECT_NEAR(validator->GetMaxValue(), c.maximum, 1e-9);
        EXPECT_EQ(log.messages.size() - before, c.logLines);
    }
    // Above the maximum the value is set back to it.
    panel->UpdateTempOrigCtrlValidatorLimits(U8(u8"°C"));
    ASSERT_TRUE(TypeAndEnter(panel->TempInput(), "60"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_DOUBLE_EQ(Value(project, "liquid/temp.orig"), 45.0);
    EXPECT_NEAR(Value(project, "liquid/temp"), 45.0, 1e-9);
}

// Choosing another unit for the temperature re-reads the number as entered in
// that unit. A number outside the new unit's limits is brought onto the limit
// it broke at once, and the status bar says which; from then on the field,
// the stored temperature and the calculated water agree, and a later commit
// of another field leaves the temperature alone.
TEST_F(WaterAnalysisPanelTest, ATemperatureUnitSwitchKeepsFieldDetailAndWaterTogether) {
    // The start temperature with its unit, the unit then chosen, and the result. The number is
    // reread, not converted: 25 °C becomes 25 °F, which is below 33.8 and is raised to it, so the
    // water ends at 1 °C. By contrast 40 °F lies inside the limits and stays, which gives (40 −
    // 32) × 5 / 9, about 4.4 °C.
    struct Case {
        const char* name;
        double start;
        const char8_t* startUnit;
        const char8_t* unit;
        double stored; ///< in the chosen unit
        const char* shown;
        double celsius; ///< the calculated water's temperature
        const char* minimumHint;
        const char* maximumHint;
    };
    // The catalogue's start temperatures lie between 1 and 45 degrees Celsius.
    const Case cases[] = {
        {"25 C read as F is below the minimum", 25.0, u8"°C", u8"°F", 33.8, "33.8", 1.0, "Min: 33.8", ""},
        {"25 C read as K is below the minimum", 25.0, u8"°C", u8"K", 274.15, "274.15", 1.0, "Min: 274.15", ""},
        {"40 C read as F lies inside", 40.0, u8"°C", u8"°F", 40.0, "40", (40.0 - 32.0) * 5.0 / 9.0, "", ""},
        {"300 K read as C is above the maximum", 300.0, u8"K", u8"°C", 45.0, "45", 45.0, "", "Max: 45"},
        {"300 K read as F is above the maximum", 300.0, u8"K", u8"°F", 113.0, "113", 45.0, "", "Max: 113"},
        {"100 F read as K is below the minimum", 100.0, u8"°F", u8"K", 274.15, "274.15", 1.0, "Min: 274.15", ""},
        {"100 F read as C is above the maximum", 100.0, u8"°F", u8"°C", 45.0, "45", 45.0, "", "Max: 45"},
        {"40 F read as C lies inside", 40.0, u8"°F", u8"°C", 40.0, "40", 40.0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iex::IEXProject& project = CreateIexProject();
        // The start is stored and calculated before the panel is shown, so the panel opens on a
        // water that is already consistent, and the mark is cleared for the check after the
        // switch.
        Detail(project, "liquid/temp.orig").SetValue(c.start);
        Detail(project, "liquid/temp.unit").SetValue(U8(c.startUnit));
        project.Calculate();
        project.SetChanged(false);
        WaterAnalysisPanel* panel = Show(project);
        wxStatusBar* status = Frame()->GetStatusBar();
        // The focus is on no field that shows hints of its own, as when the
        // user picks from the choice.
        ASSERT_TRUE(guitest::FocusAndWait(panel->FullAnalysisRadio()));
        // Both hint fields are emptied, so a text found in them later comes from the switch. The
        // first takes the hint for the minimum, the second the one for the maximum, and a number
        // inside the limits leaves both empty.
        status->SetStatusText(wxString(), 0);
        status->SetStatusText(wxString(), 1);
        ChooseText(panel->TempUnitChoice(), U8(c.unit));
        ASSERT_TRUE(WaitForPanelChanges(1));
        // Field, choice, stored number, stored unit and calculated temperature are compared
        // together. It is used twice, after the switch and after an unrelated commit, since a
        // corrected value that stood only in the field would come apart at the second commit.
        const auto agree = [&] {
            EXPECT_EQ(panel->TempInput()->GetValue(), wxString(c.shown));
            EXPECT_EQ(panel->TempUnitChoice()->GetStringSelection(), U8(c.unit));
            EXPECT_NEAR(Value(project, "liquid/temp.orig"), c.stored, 1e-9);
            EXPECT_EQ(Text(project, "liquid/temp.unit"), U8(c.unit));
            EXPECT_NEAR(Value(project, "liquid/temp"), c.celsius, 1e-9);
        };
        agree();
        EXPECT_EQ(status->GetStatusText(0), wxString(c.minimumHint));
        EXPECT_EQ(status->GetStatusText(1), wxString(c.maximumHint));
        EXPECT_TRUE(project.GetChanged());

        // A commit of another field changes no temperature.
        ASSERT_TRUE(TypeAndEnter(panel->IonInput("ca"), "120"));
        ASSERT_TRUE(WaitForPanelChanges(2));
        EXPECT_DOUBLE_EQ(Value(project, "liquid/ca.orig"), 120.0);
        agree();
        panel->Destroy();
        guitest::Settle();
    }
}

// A stored temperature unit the choice does not offer counts as degrees
// Celsius, as the calculation reads it: the choice shows "°C" and the input
// keeps to the limits in degrees Celsius. Showing the panel changes nothing;
// the first commit stores "°C".
TEST_F(WaterAnalysisPanelTest, AnUnknownTemperatureUnitBecomesCelsiusAtTheFirstCommit) {
    // None of these texts is an entry of the choice; the last one differs from a valid unit only
    // in the case of its letter.
    for (const char8_t* unit : {u8"deg C", u8"", u8"°c"}) {
        SCOPED_TRACE(U8(unit).utf8_string());
        iex::IEXProject& project = CreateIexProject();
        Detail(project, "liquid/temp.orig").SetValue(20.0);
        Detail(project, "liquid/temp.unit").SetValue(U8(unit));
        project.Calculate();
        project.SetChanged(false);
        // Taken after the calculation, with the unknown unit still stored. The comparison after
        // showing proves that the unit is replaced only on the screen at first.
        const std::map<wxString, wxString> before = Water(project);
        WaterAnalysisPanel* panel = Show(project);
        guitest::Settle();
        EXPECT_EQ(panel->TempUnitChoice()->GetStringSelection(), U8(u8"°C"));
        EXPECT_EQ(panel->TempInput()->GetValue(), wxS("20"));
        auto* validator = dynamic_cast<DoubleValidator*>(panel->TempInput()->GetValidator());
        ASSERT_NE(validator, nullptr);
        EXPECT_NEAR(validator->GetMinValue(), 1.0, 1e-9);
        EXPECT_NEAR(validator->GetMaxValue(), 45.0, 1e-9);
        EXPECT_EQ(Water(project), before);
        EXPECT_FALSE(project.GetChanged());

        // The commit is of an ion and not of the temperature, yet it also stores the unit that the
        // choice shows. The number stays 20, because the unit was read as Celsius all along.
        ASSERT_TRUE(TypeAndEnter(panel->IonInput("ca"), "120"));
        ASSERT_TRUE(WaitForPanelChanges(1));
        EXPECT_EQ(Text(project, "liquid/temp.unit"), U8(u8"°C"));
        EXPECT_DOUBLE_EQ(Value(project, "liquid/temp.orig"), 20.0);
        EXPECT_NEAR(Value(project, "liquid/temp"), 20.0, 1e-9);
        EXPECT_EQ(panel->TempUnitChoice()->GetStringSelection(), U8(u8"°C"));
        panel->Destroy();
        guitest::Settle();
    }
}

// A water that comes in from outside the panel (taken over, pasted) with a
// temperature in another unit is shown and stored in that unit, not clamped
// to the limits of the unit the panel showed before.
TEST_F(WaterAnalysisPanelTest, AWaterShownAgainInAnotherTemperatureUnitKeepsItsTemperature) {
    iex::IEXProject& project = CreateIexProject();
    Detail(project, "liquid/temp.orig").SetValue(20.0);
    Detail(project, "liquid/temp.unit").SetValue(U8(u8"°C"));
    project.Calculate();
    WaterAnalysisPanel* panel = Show(project);
    // In kelvin 300 is an ordinary temperature, but it is far above the Celsius maximum of 45 that
    // the input has at this moment. The limits must therefore change along with the unit when the
    // water is transferred; checked against the old ones the value would be cut to 45.
    Detail(project, "liquid/temp.orig").SetValue(300.0);
    Detail(project, "liquid/temp.unit").SetValue(U8(u8"K"));
    project.Calculate();
    project.SetChanged(false);
    // The project was changed behind the panel's back, so the panel has to be told to read it
    // again.
    panel->TransferDetailsToWindow();
    guitest::Settle();
    EXPECT_EQ(panel->TempUnitChoice()->GetStringSelection(), U8(u8"K"));
    EXPECT_EQ(panel->TempInput()->GetValue(), wxS("300"));

    // The commit of another field is where a wrongly kept limit would reach the project. The
    // stored 300 K has to survive it, giving 26.85 °C in the water.
    ASSERT_TRUE(TypeAndEnter(panel->IonInput("ca"), "120"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_EQ(Text(project, "liquid/temp.unit"), U8(u8"K"));
    EXPECT_DOUBLE_EQ(Value(project, "liquid/temp.orig"), 300.0);
    EXPECT_NEAR(Value(project, "liquid/temp"), 300.0 - 273.15, 1e-9);
}

// ---------------------------------------------------------------------------
// The CO2 calculator

// Plays the user on the CO2 calculator: commits values as typed, then ends
// the dialog the way given.
class ExpectCO2Calculator : public wxExpectModalBase<dvCO2CalculatorDialog, ExpectCO2Calculator> {
public:
    using Play = std::function<int(dvCO2CalculatorDialog*)>;
    explicit ExpectCO2Calculator(Play play) : m_play(std::move(play)) {}

protected:
    // Called by the wxWidgets testing hook in place of the modal loop, with the dialog already
    // built. The number returned becomes the result of ShowModal, so the function must both
    // operate the dialog's buttons and return the id that goes with them.
    int OnInvoked(dvCO2CalculatorDialog* dialog) const override { return m_play(dialog); }

private:
    Play m_play;
};

using guitest::Commit;
using guitest::Press;

TEST_F(WaterAnalysisPanelTest, TheCO2CalculatorKeepsWhatWasEnteredOnOK) {
    iex::IEXProject& project = CreateIexProject();
    WaterAnalysisPanel* panel = Show(project);
    double inDialog = 0.0;
    // The macro runs the click and fails the test if the expected dialog does not come up. The
    // click returns only after the dialog has ended, so the checks below see the final state.
    wxTEST_DIALOG(Click(panel->CO2CalculatorButton(), wxEVT_BUTTON), ExpectCO2Calculator([&](dvCO2CalculatorDialog* d) {
                      EXPECT_TRUE(Detail(project, "liquid/calculate.co2").GetBoolValue());
                      // The dialog shows two decimals, so half a unit of the last one is allowed.
                      // Merely opening the dialog has already switched the CO2 calculation on, as
                      // the line before checks.
                      EXPECT_NEAR(Shown(d->CO2Output()), Value(project, "liquid/co2.mgl"), 0.005);
                      Commit(d->PhInput(), wxS("7"));
                      // Read while the dialog is open, which shows that a commit in it
                      // recalculates the project at once. After OK the same value has to be there
                      // still.
                      inDialog = Value(project, "liquid/co2.mgl");
                      Press(d->OkButton());
                      return wxID_OK;
                  }));
    EXPECT_DOUBLE_EQ(Value(project, "liquid/ph"), 7.0);
    EXPECT_TRUE(Detail(project, "liquid/calculate.co2").GetBoolValue());
    EXPECT_NEAR(Value(project, "liquid/co2.mgl"), inDialog, 1e-9);
    EXPECT_GT(inDialog, 30.0) << "more free CO2 at pH 7 than at 7.4";
    EXPECT_EQ(panel->PhInput()->GetValue(), wxS("7"));
    EXPECT_TRUE(panel->CalculateCO2Check()->GetValue());
    EXPECT_FALSE(panel->CO2Input()->IsEnabled());
    EXPECT_EQ(panel->CO2Output()->GetValue(), wxString::Format("%.2f", inDialog));
    EXPECT_TRUE(project.GetChanged());
}

TEST_F(WaterAnalysisPanelTest, CancellingOrClosingTheCO2CalculatorPutsTheWaterBack) {
    // A way of leaving the dialog without OK. Both have to give the same result, the water as it
    // was before opening.
    struct Case {
        const char* name;
        std::function<void(dvCO2CalculatorDialog*)> end;
    };
    const Case cases[] = {
        {"Cancel", [](dvCO2CalculatorDialog* d) { Press(d->CancelButton()); }},
        {"closed", [](dvCO2CalculatorDialog* d) { d->Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iex::IEXProject& project = CreateIexProject();
        WaterAnalysisPanel* panel = Show(project);
        // Taken before the dialog opens and switches the CO2 calculation on, because that switch
        // has to be put back as well as the typed values.
        const std::map<wxString, wxString> before = Water(project);
        const wxString shownPh = panel->PhInput()->GetValue();
        const long status = project.GetStatus();
        wxTEST_DIALOG(Click(panel->CO2CalculatorButton(), wxEVT_BUTTON),
                      ExpectCO2Calculator([&](dvCO2CalculatorDialog* d) {
                          const double co2 = Value(project, "liquid/co2.mgl");
                          Commit(d->PhInput(), wxS("8"));
                          Commit(d->TemperatureInput(), wxS("30"));
                          Commit(d->Hco3Input(), wxS("300"));
                          EXPECT_DOUBLE_EQ(Value(project, "liquid/hco3.orig"), 300.0);
                          // Makes sure that there is something to undo: the edits have reached the
                          // project and changed its CO2 before the dialog is ended.
                          EXPECT_NE(Value(project, "liquid/co2.mgl"), co2) << "recalculated while open";
                          c.end(d);
                          return wxID_CANCEL;
                      }));
        EXPECT_EQ(Water(project), before);
        EXPECT_FALSE(Detail(project, "liquid/calculate.co2").GetBoolValue());
        EXPECT_EQ(project.GetStatus(), status);
        // The panel must follow the restored project too. The hydrogen carbonate is back at 244 on
        // the screen after 300 was stored, and the box for calculating CO2 is clear again.
        EXPECT_EQ(panel->PhInput()->GetValue(), shownPh);
        EXPECT_EQ(panel->IonInput("hco3")->GetValue(), wxS("244"));
        EXPECT_FALSE(panel->CalculateCO2Check()->GetValue());
        panel->Destroy();
        guitest::Settle();
    }
}

TEST_F(WaterAnalysisPanelTest, TheCO2CalculatorMarksTheProjectOnlyWhenItChangedTheWater) {
    using End = std::function<void(dvCO2CalculatorDialog*)>;
    const End ok = [](dvCO2CalculatorDialog* d) { Press(d->OkButton()); };
    const End cancel = [](dvCO2CalculatorDialog* d) { Press(d->CancelButton()); };
    const End close = [](dvCO2CalculatorDialog* d) { d->Close(); };
    // Whether the dialog counts as a change is decided by the water, not by the button. OK with
    // the calculation already on and the same pH changes nothing, whereas OK alone does when it
    // leaves the calculation switched on for the first time.
    struct Case {
        const char* name;
        bool calculatedBefore; // "liquid/calculate.co2" when the dialog opens
        const char* ph;        // committed in the dialog; nullptr: nothing typed
        End end;
        bool changed; // false: mark, status, highest status and water as before
    };
    // The sample water's pH is 7.4.
    const Case cases[] = {
        {"OK, nothing typed, CO2 already calculated", true, nullptr, ok, false},
        {"OK, the same pH committed again", true, "7.4", ok, false},
        {"OK, nothing typed, switches the CO2 calculation on", false, nullptr, ok, true},
        {"OK after a new pH", true, "8", ok, true},
        {"Cancel, nothing typed", false, nullptr, cancel, false},
        {"Cancel after a new pH", true, "8", cancel, false},
        {"closed after a new pH", false, "8", close, false},
    };
    for (const Case& c : cases) {
        // Each case runs with and without an earlier mark. A dialog that changed nothing has to
        // leave a set mark set just as it leaves a clear one clear.
        for (const bool marked : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (marked ? ", project marked" : ", project not marked"));
            iex::IEXProject& project = CreateIexProject();
            WaterAnalysisPanel* panel = Show(project);
            Detail(project, "liquid/calculate.co2").SetValue(c.calculatedBefore);
            // The feed calculation sums the CO2 of its previous run into the
            // summary: a second run gives the settled water.
            project.NormalizeLiquid(kFeed, false);
            project.Calculate();
            project.Calculate();
            panel->TransferDetailsToWindow();
            // A later stage than the water's, below the highest one reached.
            project.ResetStatus(5);
            project.SetStatus(3);
            // The mark is set last, since the preparations above may have touched it.
            project.SetChanged(marked);
            const std::map<wxString, wxString> before = Water(project);
            wxTEST_DIALOG(Click(panel->CO2CalculatorButton(), wxEVT_BUTTON),
                          ExpectCO2Calculator([&](dvCO2CalculatorDialog* d) {
                              if (c.ph != nullptr) Commit(d->PhInput(), wxString::FromUTF8(c.ph));
                              c.end(d);
                              // Passes on the code the dialog itself ended with, so the panel sees
                              // the result of whichever button or close request was played.
                              return d->GetReturnCode();
                          }));
            if (c.changed) {
                EXPECT_TRUE(project.GetChanged());
                EXPECT_TRUE(Detail(project, "liquid/calculate.co2").GetBoolValue());
            } else {
                EXPECT_EQ(project.GetChanged(), marked);
                EXPECT_EQ(project.GetStatus(), 3);
                EXPECT_EQ(project.GetHighStatus(), 5);
                // Compares the list of differences with an empty one instead of the two maps, so a
                // failure prints just the details that moved.
                EXPECT_EQ(Differences(before, Water(project)), std::vector<std::string>{});
                EXPECT_EQ(panel->CalculateCO2Check()->GetValue(), c.calculatedBefore);
            }
            panel->Destroy();
            guitest::Settle();
        }
    }
}

TEST_F(WaterAnalysisPanelTest, TheCO2CalculatorsTemperatureKeepsToTheLimitsInTheWatersUnit) {
    struct Case {
        const char8_t* unit;
        double minimum;
        double maximum;
    };
    const Case cases[] = {{u8"°C", 1.0, 45.0}, {u8"°F", 33.8, 113.0}, {u8"K", 274.15, 318.15}, {u8"C", 1.0, 45.0}};
    iex::IEXProject& project = CreateIexProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.unit).utf8_string());
        // The limits are taken from the stored unit when the dialog is built, so the unit has to
        // be set before that. The dialog need not be shown for its validators to be read. The
        // plain "C" is treated as Celsius and gets 1 to 45.
        Detail(project, "liquid/temp.unit").SetValue(U8(c.unit));
        dvCO2CalculatorDialog dialog(&project, kFeed, Frame(), wxID_ANY, wxS("CO2 Calculator"));
        auto* validator = dynamic_cast<DoubleValidator*>(dialog.TemperatureInput()->GetValidator());
        ASSERT_NE(validator, nullptr);
        EXPECT_NEAR(validator->GetMinValue(), c.minimum, 1e-9);
        EXPECT_NEAR(validator->GetMaxValue(), c.maximum, 1e-9);
        auto* hco3 = dynamic_cast<DoubleValidator*>(dialog.Hco3Input()->GetValidator());
        ASSERT_NE(hco3, nullptr);
        EXPECT_DOUBLE_EQ(hco3->GetMaxValue(), 999999.0);
    }
}

// The dialog on the screen in both unit systems, saved for a look.
TEST_F(WaterAnalysisPanelTest, TheCO2CalculatorShowsTheModulesCO2) {
    for (const char* system : {"iso", "us"}) {
        SCOPED_TRACE(system);
        iex::IEXProject& project = CreateIexProject();
        project.ChangeUnitSystemDisplay(system);
        // Created on the heap and shown without a modal loop, so that the test goes on and can
        // take the picture. It is ended with Destroy, which for a top-level window deletes it
        // later from the event loop; settling afterwards lets that happen.
        auto* dialog = new dvCO2CalculatorDialog(&project, kFeed, Frame(), wxID_ANY, wxS("CO2 Calculator"));
        ASSERT_TRUE(testsupport::ShowAndWait(dialog));
        guitest::Settle();
        EXPECT_GT(Value(project, "liquid/co2.mgl"), 0.0);
        EXPECT_EQ(dialog->CO2Output()->GetValue(), wxString::Format("%.2f", Value(project, "liquid/co2.mgl")));
        EXPECT_EQ(dialog->PhInput()->GetValue(), wxS("7.4"));
        EXPECT_TRUE(demo::SaveScreenshot(dialog, testsupport::BinaryDir() / "screenshots" /
                                                     (std::string("co2_calculator-") + system + ".png")));
        dialog->Destroy();
        guitest::Settle();
    }
}

TEST_F(WaterAnalysisPanelTest, ACloseAfterOKKeepsTheValues) {
    iex::IEXProject& project = CreateIexProject();
    WaterAnalysisPanel* panel = Show(project);
    wxTEST_DIALOG(Click(panel->CO2CalculatorButton(), wxEVT_BUTTON), ExpectCO2Calculator([&](dvCO2CalculatorDialog* d) {
                      Commit(d->PhInput(), wxS("8"));
                      Press(d->OkButton());
                      // The dialog has already been accepted when the close request comes. Closing
                      // normally means cancelling, so the dialog has to remember that OK ended it;
                      // otherwise the pH of 8 would be put back.
                      d->Close();
                      return wxID_OK;
                  }));
    EXPECT_DOUBLE_EQ(Value(project, "liquid/ph"), 8.0);
    EXPECT_TRUE(Detail(project, "liquid/calculate.co2").GetBoolValue());
}

// The same close requests on a dialog really shown modally: the toolkit's
// own close handling (the event is passed on) ends an open dialog through
// Cancel and leaves one that OK ended alone.
TEST_F(WaterAnalysisPanelTest, CloseRequestsOnTheShownCO2Calculator) {
    struct Case {
        const char* name;
        bool okFirst;
        int result;
        double ph;
        bool calculating;
    };
    const Case cases[] = {{"closed while open", false, wxID_CANCEL, 7.4, false},
                          {"closed after OK", true, wxID_OK, 8.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iex::IEXProject& project = CreateIexProject();
        dvCO2CalculatorDialog dialog(&project, kFeed, Frame(), wxID_ANY, wxS("CO2 Calculator"));
        // Queued before the dialog is shown and run by its modal loop, because ShowModal does not
        // return until the dialog ends. The references stay valid for that reason: the dialog and
        // the case outlive the call.
        dialog.CallAfter([&] {
            Commit(dialog.PhInput(), wxS("8"));
            if (c.okFirst)
                Press(dialog.OkButton());
            else
                dialog.Close();
        });
        EXPECT_EQ(dialog.ShowModal(), c.result);
        // A further close request after the dialog has ended. It must not restore anything a
        // second time, so the pH and the switch checked below are still those the first ending
        // left: 7.4 after a close, 8 after OK.
        dialog.Close();
        guitest::Settle();
        EXPECT_DOUBLE_EQ(Value(project, "liquid/ph"), c.ph);
        EXPECT_EQ(Detail(project, "liquid/calculate.co2").GetBoolValue(), c.calculating);
    }
}

} // namespace
