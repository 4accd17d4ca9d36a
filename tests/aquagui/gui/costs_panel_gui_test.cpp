// The cost panel on the sample project of the ion-exchange test module, in
// the example host's frame, as the module derives it: what it shows in ISO
// and US units and in a second currency, typed prices and projection inputs
// stored in euro and ISO units with the module's cost calculation run,
// currency choice, rate copy, rate setting and rate update from a loopback
// server, the chemicals of the operating-cost tab, and what showing the panel
// and an unchanged commit leave alone.
#include "../network_test_support.h"
#include "gui_support.h"
#include "project_panel_fixture.h"
#include "sample_costs_panel.h"

#include <aquadata/projectdatabase.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/network/network.h>
#include <aquaproject/step_data.h>

#include <gui_helpers.h>
#include <log_capture.h>
#include <testsupport/loopback_servers.h>
#include <testsupport/paths.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using aquahost::SampleCostsPanel;

// The sample design (test_iex_costs.cpp, from the sample feed of 50 m3/h):
// 2500 l of resin at 5 EUR/l, 2.5 t of 10 % brine at 120 EUR/t per
// regeneration, 12.5 m3 of service water, 15 m3 of waste water.
constexpr double kResinLitres = 2500.0;
constexpr double kResinPrice = 5.0;
constexpr double kBrineTonnes = 2.5;
constexpr double kBrinePrice = 120.0;

// Factors of the sample catalogue's "us" units (examples/host/panels/costs.sql).
constexpr double kLitresPerCubicFoot = 28.316846592;
// A price per short ton divided by this gives the price per tonne: 100 EUR per short ton is 100 /
// 0.90718474 = 110.23 EUR/t.
constexpr double kTonnesPerShortTon = 0.90718474;

// The test project under another module type: the resin volume a cost panel
// prices depends on it.
class RetypedProject : public iex::IEXProject {
public:
    // The new type is set on the copy, so the project passed in keeps its own. Details must be set
    // on the source before this copy is made.
    RetypedProject(const iex::IEXProject& from, const char* moduleType) : iex::IEXProject(from) {
        SetModuleType(moduleType);
    }
    // Does nothing, so a call to Calculate on this object cannot replace the details a test has
    // prepared.
    void Calculate() override {}
};

// A module's own cost panel, as the tests need one: the resin components
// and the inert resin "QR17" it registers, built at once or (`later`) once the event
// loop runs; the "Regeneration" and "Cost components" boxes of its own on
// the capital-cost page.
class ModuleCostsPanel : public IRXCostsPanel {
public:
    // One registration: a resin name and the place of one component in the design tree. The same
    // name may be registered for several components, and the place need not exist in the design.
    struct Resin {
        const char* name;
        int step, filter, compartment, component;
    };
    // The defaults give a panel that is built inside the constructor, has no inert resin and gets
    // no extra boxes.
    struct Options {
        std::vector<Resin> resins;
        bool qr17 = false;
        bool later = false;
        bool ownBoxes = false;
    };

    // The resins are registered before Create builds the page. Create is called from this body and
    // not from the base constructor, so the virtual calls it makes reach the overrides of this
    // class and m_ownBoxes already has its value.
    ModuleCostsPanel(iex::IEXProject* project, wxWindow* parent, const Options& options)
        : IRXCostsPanel(project, parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, options.later),
          m_ownBoxes(options.ownBoxes) {
        for (const Resin& r : options.resins)
            AddToFilterarray(wxString::FromUTF8(r.name), r.step, r.filter, r.compartment, r.component);
        SetInertResins(options.qr17, false);
        if (!options.later) Create(parent);
    }

    using IRXCostsPanel::GetIncludeInReportBox;
    using IRXCostsPanel::GetNotebook;
    using IRXCostsPanel::GetResinCostField;
    using IRXCostsPanel::GetResinNameLabel;
    using IRXCostsPanel::GetResinVolumeField;

    // Both pointers stay null unless ownBoxes is set. They are not reset when a test destroys a
    // box, so a test must not read the pointer after that.
    wxStaticBox* regenerationBox = nullptr;
    wxStaticBox* costComponentsBox = nullptr;

private:
    // The boxes come with the first hook, once the pages exist.
    void SetMessagesAndIndicators() override {
        // The null check makes the boxes a one-time addition, however often the hook is called.
        if (!m_ownBoxes || regenerationBox != nullptr) return;
        // The boxes are children of the page and items of its sizer, so the page owns them and
        // deletes them with itself.
        wxWindow* page = GetNotebook()->GetPage(0);
        regenerationBox = new wxStaticBox(page, wxID_ANY, wxS("Regeneration"));
        costComponentsBox = new wxStaticBox(page, wxID_ANY, wxS("Cost components"));
        page->GetSizer()->Add(regenerationBox, 0, wxALL, 3);
        page->GetSizer()->Add(costComponentsBox, 0, wxALL, 3);
        // Handing the boxes over is what lets the base panel relabel them together with its own on
        // a language change.
        SetRegenerationBox(regenerationBox);
        SetCostComponentsBox(costComponentsBox);
    }
    std::vector<std::string> DoGetActiveMessagesFromGroup() const override { return {}; }

    // Initialised only after the base constructor has returned, so nothing that constructor calls
    // may depend on it.
    bool m_ownBoxes;
};

// The tests work on three levels: the project's details by key, the fields and buttons of the
// panel, and the change events the base fixture counts. A test that acts several times clears
// changeIds in between, so that waiting for one change means the change of the latest action.
class CostsPanelTest : public guitest::ProjectPanelFixture {
protected:
    // The frame gets its size before the panel is made, so that the layout, the width checks and
    // the screenshots start from the same size. FromDIP scales that size with the display. The
    // panel is given the project's address, not a copy of the project.
    SampleCostsPanel* Show(iex::IEXProject& project) {
        Frame()->SetSize(Frame()->FromDIP(wxSize(1180, 860)));
        return ShowPanel(new SampleCostsPanel(&project, PanelParent()), project);
    }
    ModuleCostsPanel* Show(iex::IEXProject& project, const ModuleCostsPanel::Options& options) {
        Frame()->SetSize(Frame()->FromDIP(wxSize(1180, 860)));
        return ShowPanel(new ModuleCostsPanel(&project, PanelParent(), options), project);
    }

    /// Saves the frame once the toolkit has painted the panel's new state
    /// (it paints on its own schedule, after the events are handled).
    bool Screenshot(const std::string& name) {
        guitest::PaintAndWait(Frame());
        return SaveScreenshot(name);
    }

    // An index of -1 at all four tree levels addresses the project itself. The reference returned
    // is the live detail, so a test can set a value behind the panel's back. A wrong key throws
    // with its name, which the test framework reports as a failure, instead of dereferencing null.
    static DetailData& Detail(Project& project, const char* key) {
        DetailData* detail = project.FindDetail(key, -1, -1, -1, -1);
        if (detail == nullptr) throw std::runtime_error(std::string("no detail ") + key);
        return *detail;
    }
    static double Value(Project& project, const char* key) { return Detail(project, key).GetDoubleValue(); }
    static std::string Text(Project& project, const char* key) { return Detail(project, key).GetStdStringValue(); }

    /// Every project-level detail, one line each.
    static std::string Dump(Project& project) {
        // One string comparison of two dumps covers the whole list, so a test need not know which
        // details a panel might touch.
        std::ostringstream out;
        out << *project.GetProjectData()->GetDetails();
        return out.str();
    }

    /// A click as the button sends it; false when it is disabled.
    static bool Click(wxButton* button) {
        // An event sent from code reaches the handlers even when the button is disabled, so the
        // state is checked here. The handlers have finished when this returns true, including any
        // message box they show; a test expecting a box must set up its answer first.
        if (!button->IsEnabled()) return false;
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
        return true;
    }

    /// The text fields of a chemicals panel in the order they were made:
    /// amount and cost of each chemical.
    static std::vector<DvTextCtrl*> Fields(wxWindow* window) {
        // Walks the windows depth first, with children in creation order, so chemical i (from 0)
        // has its amount at index 2i and its cost at 2i + 1. The pointers belong to the windows
        // and are valid only as long as those are.
        std::vector<DvTextCtrl*> fields;
        std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
            for (wxWindow* child : w->GetChildren()) {
                if (auto* field = dynamic_cast<DvTextCtrl*>(child)) fields.push_back(field);
                walk(child);
            }
        };
        walk(window);
        return fields;
    }

    /// Takes a panel out of the frame before the next one of the test comes.
    static void Discard(wxWindow* panel) {
        // Destroy deletes a child window at once; settling then handles what is still queued
        // before the test goes on to its next panel.
        panel->Destroy();
        guitest::Settle();
    }
    /// A number as shown, without the locale's digit grouping.
    static wxString Ungrouped(const wxString& shown) {
        wxString text = shown;
        // Only commas are removed, so this suits a locale that groups with commas and has a
        // decimal point: "8,828.667" becomes "8828.667".
        text.Replace(",", "");
        return text;
    }

    static int CurrencyIndex(SampleCostsPanel* panel, const char* code) {
        wxChoice* choice = panel->GetCurrencyChoice();
        for (unsigned int i = 0; i < choice->GetCount(); ++i)
            if (choice->GetString(i).StartsWith(wxString(code) + " ")) return static_cast<int>(i);
        return wxNOT_FOUND;
    }
    static void ChooseCurrency(SampleCostsPanel* panel, const char* code) {
        const int index = CurrencyIndex(panel, code);
        // A failed assertion leaves only this helper, not the calling test, which then goes on
        // with the old currency. That is why the code is printed with the failure.
        ASSERT_NE(index, wxNOT_FOUND) << code;
        // The choice goes through the control as a user's would, and the events it causes are
        // handled before the helper returns.
        guitest::Choose(panel->GetCurrencyChoice(), index);
        guitest::Settle();
    }
};

// ---------------------------------------------------------------------------
// Showing the panel

TEST_F(CostsPanelTest, ShowingThePanelEditsNoInputAndKeepsTheProjectsMarks) {
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked changed" : "saved");
        iex::IEXProject& project = CreateIexProject();
        // The mark is set before the status is read, so the status compared later already includes
        // it.
        project.SetChanged(marked);
        const long status = project.GetStatus();
        SampleCostsPanel* panel = Show(project);
        EXPECT_EQ(project.GetChanged(), marked) << "the panel never sets or clears the mark by being shown";
        EXPECT_EQ(project.GetStatus(), status);
        EXPECT_TRUE(changeIds.empty());
        // The inputs are the catalogue's; the results the module's cost
        // calculation, run by the panel (capital: 2500 l at 5 EUR/l).
        EXPECT_DOUBLE_EQ(Value(project, "cost/cc.cost.resin1"), kResinPrice);
        EXPECT_DOUBLE_EQ(Value(project, "cost/cost.plant.life"), 15.0);
        EXPECT_DOUBLE_EQ(Value(project, "cost/cost.system.total"), kResinLitres * kResinPrice);
        EXPECT_GT(Value(project, "cost/cost.npv"), Value(project, "cost/cost.oper.annual"));
        // 2500 l at 5 EUR/l are 12500 EUR; the grouping is removed because it depends on the
        // locale.
        EXPECT_EQ(Ungrouped(panel->GetSystemTotalField()->GetValue()), wxS("12500"));

        // A second panel on the prepared project changes no detail.
        const std::string prepared = Dump(project);
        // Made directly on the frame while the first panel still exists. The first one has already
        // filled in the derived details, so this one must find nothing left to write.
        auto* again = new SampleCostsPanel(&project, Frame());
        EXPECT_EQ(Dump(project), prepared);
        EXPECT_EQ(project.GetChanged(), marked);
        Discard(again);
        Discard(panel);
    }
}

// Shows one unchanged design in two unit systems on the same panel. Both the numbers and the unit
// labels have to follow the switch, while the stored details stay in ISO units and euro.
TEST_F(CostsPanelTest, TheSampleDesignInIsoAndUsUnits) {
    iex::IEXProject& project = CreateIexProject();
    SampleCostsPanel* panel = Show(project);
    struct Case {
        const char* system;
        const char* capacity; // 1200 m3/d
        const char* volume;   // 2500 l
        const char* price;    // 5 EUR/l
        const char* priceUnit;
        const char* waterUnit;
        const char* grossFlowUnit;
    };
    // 1200 m3/d = 317006.5 gpd; 2500 l = 88.3 ft3; 5 EUR/l = 141.58 EUR/ft3;
    // water is priced per 1000 gallons.
    const Case cases[] = {
        {"iso", "1200.0", "2500.0", "5", "[EUR/l]", "[EUR/m³]", "[m³/h]"},
        {"us", "317006.5", "88.3", "141.58", "[EUR/ft³]", "[EUR/kgal]", "[gpm]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        SwitchUnits(c.system);
        // Field 0 holds the system capacity, derived from the hourly feed: 50 m3/h x 24 h = 1200
        // m3/d.
        EXPECT_EQ(panel->GetDesignField(0)->GetValue(), wxString(c.capacity));
        EXPECT_EQ(panel->GetResinVolumeField(0)->GetValue(), wxString(c.volume));
        EXPECT_EQ(panel->GetResinCostField(0)->GetValue(), wxString(c.price));
        EXPECT_EQ(panel->GetResinCostUnitLabel(0)->GetLabel(), wxString::FromUTF8(c.priceUnit));
        EXPECT_EQ(panel->GetWaterCostUnitLabel(0)->GetLabel(), wxString::FromUTF8(c.waterUnit));
        EXPECT_EQ(panel->GetDesignUnitLabel(2)->GetLabel(), wxString::FromUTF8(c.grossFlowUnit));
        EXPECT_TRUE(Screenshot(std::string("costs_panel_capital_") + c.system));
        panel->GetNotebook()->SetSelection(1);
        guitest::Settle();
        EXPECT_TRUE(Screenshot(std::string("costs_panel_operating_") + c.system));
        // Back to the capital-cost page, or the next round's first screenshot would show the
        // operating-cost page under the wrong name.
        panel->GetNotebook()->SetSelection(0);
    }
    EXPECT_TRUE(changeIds.empty()) << "switching units is no edit";
    EXPECT_FALSE(project.GetChanged());
    // The price must not be read back from its rounded display: 141.58 EUR/ft3 would give 4.99985
    // EUR/l instead of 5.
    EXPECT_DOUBLE_EQ(Value(project, "cost/cc.cost.resin1"), kResinPrice);
    // The slots without a resin have no rows.
    EXPECT_EQ(panel->GetResinCostField(1), nullptr);
    // The index after the last ordinary slot addresses the row of the inert resin, which the
    // sample panel does not have.
    EXPECT_EQ(panel->GetResinCostField(IRXCostsPanel::kResinSlots), nullptr) << "no inert resin";
}

// A large plant in US units: its design figures pass a million gallons. What
// a field only shows is shown as it is, whole in its field, never cut down
// to the limit of an input.
TEST_F(CostsPanelTest, LargeDesignFiguresShowWholeInUsUnits) {
    iex::IEXProject& project = CreateIexProject();
    // Set on the project before the panel exists, so these figures reach the fields as design data
    // and not through an input. The capacity per day follows from the first: 200 m3/h x 24 h =
    // 4800 m3/d.
    Detail(project, "project/qbrutto").SetValue(200.0);
    Detail(project, "project/wnetto").SetValue(4000.0);
    Detail(project, "project/vol.serv.all").SetValue(4000.0);
    SampleCostsPanel* panel = Show(project);
    SwitchUnits("us");
    // The widths measured below need fields that have been laid out, so the page is selected and
    // its events are handled first.
    panel->GetNotebook()->SetSelection(1);
    guitest::Settle();
    struct Case {
        const char* name;
        DvTextCtrl* field;
        const char* shown;
    };
    // 4800 m3/d, 4000 m3 and 200 m3/h in gallons.
    const Case cases[] = {
        {"system capacity", panel->GetDesignField(0), "1268025.9"},
        {"net capacity", panel->GetDesignField(1), "1056688.2"},
        {"gross flow", panel->GetDesignField(2), "880.6"},
        {"service water", panel->GetWaterVolumeField(0), "1056688.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.field->GetValue(), wxString(c.shown));
        // The text is measured in the field's own font and must be narrower than the space inside
        // the border; otherwise some digits would be scrolled out of view.
        EXPECT_LT(c.field->GetTextExtent(c.field->GetValue()).GetWidth(), c.field->GetClientSize().GetWidth());
    }
    EXPECT_FALSE(project.GetChanged());
    EXPECT_DOUBLE_EQ(Value(project, "project/wnetto"), 4000.0) << "showing stores nothing";
    EXPECT_TRUE(Screenshot("costs_panel_large_us"));
}

// The resin rows of the capital-cost tab: the registered components'
// volumes summed per name into "cost/cc.name.resin<k>" and
// "cost/cc.volume.resin<k>", from the volume detail the module type names;
// the inert resins' volumes.
TEST_F(CostsPanelTest, ResinVolumesAreSummedPerNameFromTheModuleTypesVolume) {
    using Resin = ModuleCostsPanel::Resin;
    // Each case names a module type and its registrations, then the details and rows they must
    // give. For type IX, components 1 and 3 under the name A give 1000 + 3000 = 4000 l; for MB,
    // components 1 and 2 give 10 + 20 = 30 l. A place missing from the design adds nothing.
    struct Case {
        const char* name;
        const char* moduleType;
        std::vector<Resin> resins;
        bool qr17;
        std::vector<std::string> names; // "cost/cc.name.resin1" .. 3
        std::vector<double> volumes;    // "cost/cc.volume.resin1" .. 3
        // Null and "0.0" differ: a slot without a name has no row, while a registered name whose
        // volume is 0 keeps one.
        std::vector<const char*> shown; // the rows' volume fields; null: no row
        double qr17Volume;              // "cost/cc.volume.QR17"
    };
    // Components 1, 2 and 3 of compartment 1 hold, per volume detail,
    // "compcomp/vol" 10 x k, "compcomp/vol.actual" 100 x k and
    // "compcomp/vol.total" 1000 x k litres; component 4 holds no volume.
    const Case cases[] = {
        {"A, B, A: one row per name",
         "IX",
         {{"A", 1, 1, 1, 1}, {"B", 1, 1, 1, 2}, {"A", 1, 1, 1, 3}},
         false,
         {"A", "B", ""},
         {4000.0, 2000.0, 0.0},
         {"4000.0", "2000.0", nullptr},
         0.0},
        {"names compare by case",
         "IX",
         {{"a", 1, 1, 1, 1}, {"A", 1, 1, 1, 2}},
         false,
         {"a", "A", ""},
         {1000.0, 2000.0, 0.0},
         {"1000.0", "2000.0", nullptr},
         0.0},
        {"MB: the volume",
         "MB",
         {{"A", 1, 1, 1, 1}, {"A", 1, 1, 1, 2}},
         false,
         {"A", "", ""},
         {30.0, 0, 0},
         {"30.0", nullptr, nullptr},
         0.0},
        {"CP: the volume",
         "CP",
         {{"A", 1, 1, 1, 3}},
         false,
         {"A", "", ""},
         {30.0, 0, 0},
         {"30.0", nullptr, nullptr},
         0.0},
        {"FOODC: the actual volume",
         "FOODC",
         {{"A", 1, 1, 1, 2}},
         false,
         {"A", "", ""},
         {200.0, 0, 0},
         {"200.0", nullptr, nullptr},
         0.0},
        {"another type: the total volume",
         "SF",
         {{"A", 1, 1, 1, 2}},
         false,
         {"A", "", ""},
         {2000.0, 0, 0},
         {"2000.0", nullptr, nullptr},
         0.0},
        {"module types compare by case",
         "mb",
         {{"A", 1, 1, 1, 2}},
         false,
         {"A", "", ""},
         {2000.0, 0, 0},
         {"2000.0", nullptr, nullptr},
         0.0},
        // A name without any volume keeps its row and its number: the row
        // of the next name shows that name's volume.
        {"a name without volume",
         "IX",
         {{"A", 1, 1, 1, 4}, {"B", 1, 1, 1, 2}},
         false,
         {"A", "B", ""},
         {0.0, 2000.0, 0.0},
         {"0.0", "2000.0", nullptr},
         0.0},
        {"a component the design lacks",
         "IX",
         {{"A", 1, 1, 1, 1}, {"A", 9, 1, 1, 1}, {"A", 1, 7, 1, 1}, {"A", 1, 1, 5, 1}, {"A", 1, 1, 1, 8}},
         false,
         {"A", "", ""},
         {1000.0, 0, 0},
         {"1000.0", nullptr, nullptr},
         0.0},
        {"QR17 present: the inert volume",
         "IX",
         {{"A", 1, 1, 1, 1}},
         true,
         {"A", "", ""},
         {1000.0, 0, 0},
         {"1000.0", nullptr, nullptr},
         150.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh project for each case, so that details written by one panel cannot satisfy the
        // checks of the next.
        iex::IEXProject& sample = CreateIexProject();
        IEXProjectData& tree = *sample.GetProjectData();
        // Nothing is checked for null here: the sample design must contain step 1 with filter 1
        // and compartment 1.
        CompartmentData& compartment = *tree.GetStep(1)->GetFilter(1)->GetCompartment(1);
        for (long k = 1; k <= 4; ++k) {
            DetailList& details = *compartment.InsertComponent(k)->GetDetails();
            // Component 4 exists in the design but gets none of the three volumes, which is what
            // the case of a name without volume needs.
            if (k == 4) continue;
            // Added only where it is missing, so that a detail the component already has stays in
            // place. Its value is set below in both cases.
            if (details.GetDetail("compcomp/vol.total") == nullptr)
                details.AddDetail("compcomp/vol.total", DetailData("compcomp", "vol.total", "double", "l"));
            details.AddDetail("compcomp/vol", DetailData("compcomp", "vol", "double", "l"));
            details.AddDetail("compcomp/vol.actual", DetailData("compcomp", "vol.actual", "double", "l"));
            // The three details differ by factors of ten, so the result tells which one was read:
            // component 2 gives 20, 200 or 2000 l.
            details.GetDetail("compcomp/vol")->SetValue(10.0 * static_cast<double>(k));
            details.GetDetail("compcomp/vol.actual")->SetValue(100.0 * static_cast<double>(k));
            details.GetDetail("compcomp/vol.total")->SetValue(1000.0 * static_cast<double>(k));
        }
        // The source of the inert volume. It must appear as 150 when the inert resin is present,
        // and must not appear when it is absent.
        Detail(sample, "project/vol.inert.total").SetValue(150.0);
        // What an earlier design left.
        Detail(sample, "cost/cc.name.resin3").SetValue(wxString("old"));
        // No case has more than two names, so slot 3 must be emptied every time: its name to an
        // empty text and its volume to 0. The inert volume of 7 must likewise become 150 or 0.
        Detail(sample, "cost/cc.volume.resin3").SetValue(5.0);
        Detail(sample, "cost/cc.volume.QR17").SetValue(7.0);

        // Copied only now, when the sample holds all the values set above.
        RetypedProject project(sample, c.moduleType);
        ModuleCostsPanel::Options options;
        options.resins = c.resins;
        options.qr17 = c.qr17;
        ModuleCostsPanel* panel = Show(project, options);
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(k);
            const std::string n = std::to_string(k);
            // The detail keys count the resins from 1, while the vectors of the case and the
            // panel's rows count from 0.
            const size_t i = static_cast<size_t>(k - 1);
            EXPECT_EQ(Text(project, ("cost/cc.name.resin" + n).c_str()), c.names[i]);
            EXPECT_DOUBLE_EQ(Value(project, ("cost/cc.volume.resin" + n).c_str()), c.volumes[i]);
            DvTextCtrl* field = panel->GetResinVolumeField(k - 1);
            if (c.shown[i] == nullptr) {
                EXPECT_EQ(field, nullptr);
                // Without a row there is no name label to compare either.
                continue;
            }
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->GetValue(), wxString(c.shown[i]));
            EXPECT_EQ(panel->GetResinNameLabel(k - 1)->GetLabel(), wxString::FromUTF8(c.names[i]));
        }
        EXPECT_DOUBLE_EQ(Value(project, "cost/cc.volume.QR17"), c.qr17Volume);
        // The row of the inert resin must exist exactly when the case has that resin; its slot
        // does not depend on how many ordinary resins there are.
        EXPECT_EQ(panel->GetResinVolumeField(IRXCostsPanel::kResinSlots) != nullptr, c.qr17);
        // The panel goes before the end of the loop body, where the project whose address it holds
        // is destroyed.
        Discard(panel);
    }
}

// A panel built once the event loop runs, on a project that lacks a cost
// detail: the failure is logged as a handler's is, nothing leaves the event
// loop, and the panel left unfinished ignores unit and language changes.
TEST_F(CostsPanelTest, AFailedCreationAfterConstructionIsLoggedAndLeavesAnInertPanel) {
    iex::IEXProject& sample = CreateIexProject();
    // The same project without "cost/used", which only building reads.
    DetailList& details = *sample.GetProjectData()->GetDetails();
    DetailList without(details.GetLogger());
    // Copies everything but the one key into a second list, which then replaces the list inside
    // the project, since details is a reference to it.
    for (const auto& [key, detail] : details)
        if (key != wxS("cost/used")) without.AddDetail(key, detail);
    details = std::move(without);

    // Capturing starts before the panel is made, because the delayed creation may already run
    // while Show handles events.
    testsupport::LogCapture capture;
    ModuleCostsPanel::Options options;
    // The constructor then skips Create, so the failure happens inside the event loop, where no
    // caller of the test could catch it.
    options.later = true;
    options.resins = {{"A", 1, 1, 1, 1}};
    ModuleCostsPanel* panel = Show(sample, options);
    guitest::Settle();
    std::vector<std::string> errors;
    for (const wxString& m : capture.Messages()) errors.push_back(m.utf8_string());
    // Whole messages are compared, so the two blanks after "in" count. The text names both the
    // method and the missing key; if it is not found, all captured messages are printed.
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "Exception in  IRXCostsPanel::Create: IRXCostsPanel: the project has no detail cost/used"),
              errors.end())
        << ::testing::PrintToString(errors);
    EXPECT_FALSE(panel->IsEnabled()) << "fields that never showed their details take no input";
    // These three events have no expectation of their own. The test passes this part when the
    // panel with its missing fields handles them without a crash or an exception.
    SwitchUnits("us");
    wxCommandEvent localize(dvLOCALIZE_EVENT);
    panel->GetEventHandler()->ProcessEvent(localize);
    guitest::Settle();
    SwitchUnits("iso");
    Discard(panel);
}

// ---------------------------------------------------------------------------
// Inputs

TEST_F(CostsPanelTest, ATypedPriceIsStoredInEuroAndIsoUnitsAndTheCostsFollow) {
    // The rate is in the database before the currency is chosen, as choosing a new currency takes
    // the project's rate from there.
    ProjectDatabase::SetConversionRate("USD", 1.1);
    iex::IEXProject& project = CreateIexProject();
    SampleCostsPanel* panel = Show(project);
    ChooseCurrency(panel, "USD");
    SwitchUnits("us");
    // Choosing the currency was itself an edit with a change event. Both traces are cleared so
    // that the checks below see only the typed price.
    changeIds.clear();
    project.SetChanged(false);

    ASSERT_TRUE(TypeAndEnter(panel->GetResinCostField(0), "100"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    // 100 USD/ft3 at 1.1 USD per EUR, one ft3 being 28.3 l.
    const double stored = 100.0 / 1.1 / kLitresPerCubicFoot;
    EXPECT_NEAR(Value(project, "cost/cc.cost.resin1"), stored, 1e-9);
    EXPECT_NEAR(Value(project, "cost/cost.system.total"), kResinLitres * stored, 1e-6);
    EXPECT_TRUE(project.GetChanged());
    // The stored price is converted back for display and must give the typed text again, with no
    // trace of the two divisions.
    EXPECT_EQ(panel->GetResinCostField(0)->GetValue(), wxS("100"));
    // 8026.06 EUR, shown at 1.1.
    EXPECT_EQ(Ungrouped(panel->GetSystemTotalField()->GetValue()), wxS("8828.667"));
    EXPECT_TRUE(Screenshot("costs_panel_usd_us"));
}

// Runs three commits on one field: the stored value, a new value, and the new value again. Only
// the second may send a change event, set the mark or start a calculation, and neither of the
// others may clear a mark that is already there.
TEST_F(CostsPanelTest, ACommitThatChangesNothingKeepsTheMarkAndCalculatesNothing) {
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked changed" : "saved");
        iex::IEXProject& project = CreateIexProject();
        SampleCostsPanel* panel = Show(project);
        project.SetChanged(marked);
        // A result the module would overwrite if it calculated.
        Detail(project, "cost/cost.npv").SetValue(1.0);

        // The text equals the stored 5 EUR/l, so the commit has nothing to store.
        ASSERT_TRUE(TypeAndEnter(panel->GetResinCostField(0), "5"));
        // No event is expected, so there is none to wait for; the queue is emptied so that an
        // unwanted one would have arrived by now.
        guitest::Settle();
        EXPECT_TRUE(changeIds.empty());
        EXPECT_EQ(project.GetChanged(), marked) << "an unchanged commit never clears the mark";
        EXPECT_DOUBLE_EQ(Value(project, "cost/cost.npv"), 1.0) << "nothing to calculate";

        ASSERT_TRUE(TypeAndEnter(panel->GetResinCostField(0), "6"));
        ASSERT_TRUE(WaitForPanelChanges(1));
        EXPECT_TRUE(project.GetChanged());
        // The planted 1.0 serves as a marker: any value above 1000 shows that the calculation has
        // replaced it.
        EXPECT_GT(Value(project, "cost/cost.npv"), 1000.0) << "calculated again";
        EXPECT_DOUBLE_EQ(Value(project, "cost/cost.system.total"), kResinLitres * 6.0);

        // Tabbing on leaves the mark the edit set.
        ASSERT_TRUE(TypeAndEnter(panel->GetResinCostField(0), "6"));
        guitest::Settle();
        EXPECT_TRUE(project.GetChanged());
        // Without this the change counted in the first round would end the wait of the second
        // round too early.
        changeIds.clear();
        Discard(panel);
    }
}

// Values outside the range are moved to its nearest end and not refused: 120 years become 99 and
// an interest rate of -4 becomes 0. The field must then show the value stored, not the one typed.
TEST_F(CostsPanelTest, ProjectionInputsAreStoredWithinTheirLimits) {
    struct Case {
        const char* name;
        // A function and not a pointer, because each case builds its own panel and the field does
        // not exist before that.
        std::function<DvTextCtrl*(SampleCostsPanel*)> field;
        const char* typed;
        const char* key;
        double stored;
        const char* shown;
    };
    const Case cases[] = {
        {"plant life beyond 99 years", [](SampleCostsPanel* p) { return p->GetPlantLifeField(); }, "120",
         "cost/cost.plant.life", 99.0, "99"},
        {"interest rate", [](SampleCostsPanel* p) { return p->GetInterestRateField(); }, "8", "cost/cost.interest.rate",
         8.0, "8"},
        {"escalation", [](SampleCostsPanel* p) { return p->GetEscalationField(); }, "2.5", "cost/cost.oper.escalation",
         2.5, "2.5"},
        {"a negative rate", [](SampleCostsPanel* p) { return p->GetInterestRateField(); }, "-4",
         "cost/cost.interest.rate", 0.0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iex::IEXProject& project = CreateIexProject();
        SampleCostsPanel* panel = Show(project);
        // Read before typing. Only a difference is checked, so each typed value has to end up
        // different from the catalogue's; the plant life, for one, goes from 15 to 99.
        const double npv = Value(project, "cost/cost.npv");
        ASSERT_TRUE(TypeAndEnter(c.field(panel), c.typed));
        // The event is awaited because the commit, the storing and the calculation must be
        // finished before the details are read.
        ASSERT_TRUE(WaitForPanelChanges(1));
        EXPECT_DOUBLE_EQ(Value(project, c.key), c.stored);
        EXPECT_EQ(c.field(panel)->GetValue(), wxString(c.shown));
        EXPECT_NE(Value(project, "cost/cost.npv"), npv) << "the net present value follows";
        changeIds.clear();
        Discard(panel);
    }
}

TEST_F(CostsPanelTest, IncludingTheCostsInTheReportIsAnEdit) {
    iex::IEXProject& project = CreateIexProject();
    SampleCostsPanel* panel = Show(project);
    wxCheckBox* box = panel->GetIncludeInReportBox();
    ASSERT_TRUE(box->GetValue()) << "the catalogue's default";
    // Setting the value from code sends no event, so the click is built by hand below.
    box->SetValue(false);
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    // Carries the new state as a real click would: 0 means unchecked, which is what a handler gets
    // from IsChecked.
    click.SetInt(0);
    box->ProcessWindowEvent(click);
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_FALSE(Detail(project, "cost/used").GetBoolValue());
    EXPECT_TRUE(project.GetChanged()) << "a changed detail must not be lost on closing";
}

// ---------------------------------------------------------------------------
// Currency and rates

TEST_F(CostsPanelTest, TheChosenCurrencyShowsTheCostsAtItsRate) {
    ProjectDatabase::SetConversionRate("USD", 1.1);
    iex::IEXProject& project = CreateIexProject();
    SampleCostsPanel* panel = Show(project);
    // No default currency stored: the catalogue's first, the base currency.
    EXPECT_EQ(Text(project, "cost/currency"), "EUR");
    EXPECT_FALSE(panel->GetProjectRateField()->IsEnabled()) << "the euro converts at 1";
    EXPECT_EQ(panel->GetProjectRateField()->GetValue(), wxS("1.0000"));

    ChooseCurrency(panel, "USD");
    EXPECT_EQ(Text(project, "cost/currency"), "USD");
    // Taking a new currency copies its list rate into the project, so both rates start out equal.
    EXPECT_DOUBLE_EQ(Value(project, "cost/currency.rate"), 1.1);
    EXPECT_TRUE(panel->GetProjectRateField()->IsEnabled());
    EXPECT_EQ(panel->GetListRateField()->GetValue(), wxS("1.1000"));
    EXPECT_EQ(panel->GetProjectRateField()->GetValue(), wxS("1.1000"));
    EXPECT_EQ(panel->GetResinCostUnitLabel(0)->GetLabel(), wxS("[USD/l]"));
    // 5 EUR/l x 1.1 = 5.5 USD/l. Only the display is converted, as the next check on the stored
    // price shows.
    EXPECT_EQ(panel->GetResinCostField(0)->GetValue(), wxS("5.5"));
    EXPECT_DOUBLE_EQ(Value(project, "cost/cc.cost.resin1"), kResinPrice) << "stored in euro";
    EXPECT_TRUE(project.GetChanged());
    // A single event, although currency, rate, labels and amounts have all changed.
    EXPECT_EQ(changeIds, std::vector<int>{-1});

    // The currency shown again: no edit, but the change event and the list
    // rate read again from the database.
    project.SetChanged(false);
    ProjectDatabase::SetConversionRate("USD", 1.2);
    ChooseCurrency(panel, "USD");
    EXPECT_FALSE(project.GetChanged());
    // The list was not cleared after the first choice, so this is one event for each of the two.
    EXPECT_EQ(changeIds.size(), 2u);
    EXPECT_EQ(panel->GetListRateField()->GetValue(), wxS("1.2000"));
    // Choosing the same currency again refreshes only the list rate. Amounts in the project would
    // otherwise change without the user asking for it.
    EXPECT_DOUBLE_EQ(Value(project, "cost/currency.rate"), 1.1) << "the project keeps its rate";
}

// A rate no cost can be converted with (0, not finite, below 0) counts as 1,
// wherever it is kept.
TEST_F(CostsPanelTest, ARateOfZeroOrNotFiniteCountsAsOne) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The unusable rate is planted in either of two places: the project's own detail, or the
    // database, from where it comes through the user's default or by choosing again. In the latter
    // case only the list rate becomes 1; the project's valid 1.3 stays, and the price shows as 5 x
    // 1.3 = 6.5.
    struct Case {
        const char* name;
        double stored;               // USD in the project database
        // Matters only when the project names no currency itself; the project then takes the
        // user's default together with its list rate.
        const char* userDefault;     // "/Settings/Currency"
        const char* projectCurrency; // the project's own
        double projectRate;
        bool chooseAgain; // USD chosen once more on the panel
        const char* listRate;
        const char* projectRateShown;
        const char* price; // 5 EUR/l
    };
    const Case cases[] = {
        {"in the project", 1.3, "", "USD", 0.0, false, "1.0000", "1.0000", "5"},
        {"stored for the user's default", 0.0, "USD", "", 1.0, false, "1.0000", "1.0000", "5"},
        {"stored, read again on choosing", 0.0, "", "USD", 1.3, true, "1.0000", "1.3000", "6.5"},
        {"infinite in the project", 1.3, "", "USD", kInf, false, "1.0000", "1.0000", "5"},
        {"not a number in the project", 1.3, "", "USD", kNaN, false, "1.0000", "1.0000", "5"},
        {"below 0 in the project", 1.3, "", "USD", -2.0, false, "1.0000", "1.0000", "5"},
        {"infinite, stored for the user's default", kInf, "USD", "", 1.0, false, "1.0000", "1.0000", "5"},
        {"infinite, stored, read again on choosing", kInf, "", "USD", 1.3, true, "1.0000", "1.3000", "6.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rates, default and project details are all in place before the panel is built, because
        // building it is what has to replace an unusable rate.
        ProjectDatabase::SetConversionRate("USD", c.stored);
        ProjectDatabase::SetUserParameter("/Settings/Currency", c.userDefault);
        iex::IEXProject& project = CreateIexProject();
        Detail(project, "cost/currency").SetValue(wxString(c.projectCurrency));
        Detail(project, "cost/currency.rate").SetValue(c.projectRate);
        SampleCostsPanel* panel = Show(project);
        if (c.chooseAgain) ChooseCurrency(panel, "USD");
        EXPECT_EQ(Text(project, "cost/currency"), "USD");
        EXPECT_EQ(panel->GetListRateField()->GetValue(), wxString(c.listRate));
        EXPECT_EQ(panel->GetProjectRateField()->GetValue(), wxString(c.projectRateShown));
        const double rate = Value(project, "cost/currency.rate");
        // Checks the stored detail and not just the field, since costs are converted with the
        // stored rate. Comparing with 0 alone would let infinity pass; the finite check stops
        // that.
        EXPECT_TRUE(std::isfinite(rate) && rate > 0.0) << rate;
        EXPECT_EQ(panel->GetResinCostField(0)->GetValue(), wxString(c.price));
        // Copying the list rate (1 in every case) takes no unusable rate
        // into the project.
        ASSERT_TRUE(Click(panel->GetCopyRateButton()));
        // In the cases that kept 1.3 the copy brings the rate down to 1, so the price goes from
        // 6.5 back to 5; in the others nothing changes.
        EXPECT_DOUBLE_EQ(Value(project, "cost/currency.rate"), 1.0);
        EXPECT_EQ(panel->GetResinCostField(0)->GetValue(), wxS("5"));
        EXPECT_EQ(Ungrouped(panel->GetSystemTotalField()->GetValue()), wxS("12500"));
        Discard(panel);
    }
}

// Set rate treats the amounts on screen as right and changes the stored ones. Copy rate works the
// other way round: it keeps the stored euro amounts and changes what is shown.
TEST_F(CostsPanelTest, SetRateKeepsTheShownAmounts) {
    ProjectDatabase::SetConversionRate("USD", 1.1);
    iex::IEXProject& project = CreateIexProject();
    SampleCostsPanel* panel = Show(project);
    ChooseCurrency(panel, "USD");
    // Nothing differs from the project's rate yet, so there is nothing to set.
    ASSERT_FALSE(panel->GetSetRateButton()->IsEnabled());

    ASSERT_TRUE(TypeAndEnter(panel->GetProjectRateField(), "0"));
    guitest::Settle();
    EXPECT_EQ(panel->GetProjectRateField()->GetValue(), wxS("1.0000")) << "a rate of 0 becomes 1";
    ASSERT_TRUE(TypeAndEnter(panel->GetProjectRateField(), "1.25"));
    guitest::Settle();
    // The typed rate waits in the field, and the button is enabled while it does. No amount has
    // been converted with it so far.
    EXPECT_DOUBLE_EQ(Value(project, "cost/currency.rate"), 1.1) << "taken only by Set rate";
    ASSERT_TRUE(panel->GetSetRateButton()->IsEnabled());

    changeIds.clear();
    ASSERT_TRUE(Click(panel->GetSetRateButton()));
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_DOUBLE_EQ(Value(project, "cost/currency.rate"), 1.25);
    EXPECT_EQ(panel->GetResinCostField(0)->GetValue(), wxS("5.5")) << "the amount shown stays";
    // The shown 5.5 USD/l divided by the new rate of 1.25 is 4.4 EUR/l.
    EXPECT_NEAR(Value(project, "cost/cc.cost.resin1"), 4.4, 1e-12) << "the amount stored follows the rate";
    // The results follow the inputs now stored, and show as before.
    EXPECT_NEAR(Value(project, "cost/cost.system.total"), kResinLitres * 4.4, 1e-9);
    // 2500 l x 4.4 EUR/l = 11000 EUR, shown at 1.25 as 13750 USD. Before the change it was 12500
    // EUR at 1.1, which is the same amount.
    EXPECT_EQ(Ungrouped(panel->GetSystemTotalField()->GetValue()), wxS("13750"));
    // The field and the project agree again, so the button goes back to its first state.
    EXPECT_FALSE(panel->GetSetRateButton()->IsEnabled());
}

// ---------------------------------------------------------------------------
// Rates from the server

class CostsRatesTest : public CostsPanelTest {
protected:
    void SetUp() override {
        CostsPanelTest::SetUp();
        std::string reason;
        // The directory is made before the server starts, as its path is passed on the command
        // line. The files in it are written later by each test.
        std::filesystem::create_directory(m_dir.File("site"));
        if (!m_server.Start(m_dir.Path(), reason, nullptr, {"--site", m_dir.File("site").string()}))
            AQUA_SERVER_UNAVAILABLE(reason);
        Network::Initialize();
        NetworkSiteSettings sites = Network::GetSiteSettings();
        // The connection test and the rate download both go to the local server, so the result
        // does not depend on the machine's network.
        sites.connectionTestHost = wxString::FromUTF8("127.0.0.1:" + std::to_string(m_server.Port()));
        sites.currencyRatesUrl = wxString::FromUTF8(m_server.Url("/site/rates.xml"));
        Network::SetSiteSettings(sites);
        // Forgets an earlier successful connection test, so that the first update of this test
        // makes its own.
        Network::SetConnectionVerified(false);
        // Set last: if the setup ends early because there is no server, TearDown leaves the
        // network layer alone.
        m_initialized = true;
    }
    void TearDown() override {
        // The steps run in reverse order of the setup: settings, network layer, and then the base
        // fixture with its frame.
        if (m_initialized) {
            Network::ResetSiteSettings();
            Network::SetConnectionVerified(false);
            Network::Terminate();
        }
        CostsPanelTest::TearDown();
    }

    void Serve(const std::string& body, int status = 200) {
        // The stream is a temporary, so the file is written out and closed at the end of the
        // statement, before a request can read it.
        std::ofstream(m_dir.File("site") / "rates.xml", std::ios::binary) << body;
        // A status other than 200 goes into a file beside the body. Serving with 200 does not
        // remove that file, so a test that has served an error must delete it before serving
        // normally again.
        if (status != 200) std::ofstream(m_dir.File("site") / "rates.xml.status") << status;
    }
    // Both rates are per dollar, and the program needs dollars per euro, so Rates(0.8, 1.0) stands
    // for 1.0 / 0.8 = 1.25.
    static std::string Rates(double euro, double dollar) {
        const auto row = [](const char* code, double rate) {
            return "<UN_OPERATIONAL_RATES><f_curr_code>" + std::string(code) + "</f_curr_code><rate>" +
                   std::to_string(rate) + "</rate></UN_OPERATIONAL_RATES>";
        };
        return "<?xml version=\"1.0\"?><UN_OPERATIONAL_RATES_DATASET>" + row("EUR", euro) + row("USD", dollar) +
               "</UN_OPERATIONAL_RATES_DATASET>";
    }

    // Members are built in this order and destroyed in reverse: the environment is set before the
    // server object exists, and the server is gone before its directory is removed.
    nettest::ScopedEnv m_env{nettest::NoProxyVariables()};
    testsupport::TempDir m_dir;
    testsupport::LoopbackHttpServer m_server;
    bool m_initialized = false;
};

// An update writes to the database and the list field only. The project takes the new rate in a
// second step, by Copy rate, so fetching rates cannot change the costs of an open project.
TEST_F(CostsRatesTest, UpdatedRatesAreListedAndCopyRateTakesThemIntoTheProject) {
    ProjectDatabase::SetConversionRate("USD", 1.1);
    iex::IEXProject& project = CreateIexProject();
    SampleCostsPanel* panel = Show(project);
    ChooseCurrency(panel, "USD");
    // 0.8 EUR per dollar on the server: 1 EUR = 1.25 USD.
    Serve(Rates(0.8, 1.0));
    {
        // Must exist before the click: the message box opens inside Click and would otherwise wait
        // for a user.
        testsupport::ModalAnswerer answer(wxID_OK);
        ASSERT_TRUE(Click(panel->GetUpdateRatesButton()));
        EXPECT_EQ(answer.Count(), 1);
        EXPECT_EQ(answer.LastMessage(), wxS("Conversion rates have been updated successfully."));
        EXPECT_EQ(answer.LastTitle(), wxS("Conversion Rate Update Info"));
    }
    EXPECT_NEAR(ProjectDatabase::GetConversionRate("USD"), 1.25, 1e-12);
    EXPECT_EQ(panel->GetListRateField()->GetValue(), wxS("1.2500"));
    EXPECT_EQ(panel->GetProjectRateField()->GetValue(), wxS("1.1000")) << "the project keeps its rate";
    EXPECT_DOUBLE_EQ(Value(project, "cost/currency.rate"), 1.1);

    // Choosing the currency left an event and a mark; both are cleared so that the checks below
    // belong to the copy.
    changeIds.clear();
    project.SetChanged(false);
    ASSERT_TRUE(Click(panel->GetCopyRateButton()));
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_DOUBLE_EQ(Value(project, "cost/currency.rate"), 1.25);
    EXPECT_EQ(panel->GetProjectRateField()->GetValue(), wxS("1.2500"));
    EXPECT_DOUBLE_EQ(Value(project, "cost/cc.cost.resin1"), kResinPrice) << "the amount stored stays";
    // 5 EUR/l x 1.25 = 6.25 USD/l.
    EXPECT_EQ(panel->GetResinCostField(0)->GetValue(), wxS("6.25")) << "the amount shown follows the rate";
    EXPECT_TRUE(project.GetChanged());
    EXPECT_TRUE(Screenshot("costs_panel_rates_copied"));
}

// Takes the update through three failures in turn: an error status, unusable numbers and no
// connection. The rates are compared once at the end, so a change made by any of the three would
// show.
TEST_F(CostsRatesTest, AFailedUpdateChangesNoRate) {
    ProjectDatabase::SetConversionRate("USD", 1.1);
    iex::IEXProject& project = CreateIexProject();
    SampleCostsPanel* panel = Show(project);
    ChooseCurrency(panel, "USD");

    // The server answers, but not with rates: a message box.
    Serve(Rates(0.8, 1.0), 500);
    {
        // Catches what the update logs, so that it stays out of the test's own output.
        testsupport::LogCapture log;
        testsupport::ModalAnswerer answer(wxID_OK);
        ASSERT_TRUE(Click(panel->GetUpdateRatesButton()));
        EXPECT_EQ(answer.Count(), 1);
        EXPECT_EQ(answer.LastMessage(), wxS("Update of conversion rates failed."));
        EXPECT_EQ(answer.LastTitle(), wxS("Conversion Rate Update Error"));
    }
    // Rates that turn infinite against the euro: the update is refused.
    std::filesystem::remove(m_dir.File("site") / "rates.xml.status");
    // Dollars per euro would be 1e300 / 1e-300 = 1e600, far above the largest double of about
    // 1.8e308, so the division gives infinity although both numbers in the file are valid.
    Serve("<?xml version=\"1.0\"?><UN_OPERATIONAL_RATES_DATASET><UN_OPERATIONAL_RATES><f_curr_code>EUR</f_curr_code>"
          "<rate>1e-300</rate></UN_OPERATIONAL_RATES><UN_OPERATIONAL_RATES><f_curr_code>USD</f_curr_code>"
          "<rate>1e300</rate></UN_OPERATIONAL_RATES></UN_OPERATIONAL_RATES_DATASET>");
    {
        testsupport::LogCapture log;
        testsupport::ModalAnswerer answer(wxID_OK);
        ASSERT_TRUE(Click(panel->GetUpdateRatesButton()));
        EXPECT_EQ(answer.Count(), 1);
        EXPECT_EQ(answer.LastMessage(), wxS("Update of conversion rates failed."));
        // Checked first because taking the last message of an empty list is undefined.
        ASSERT_FALSE(log.Messages().empty());
        EXPECT_EQ(log.Messages().back(), wxS("Unusable conversion rate received from currency server."));
    }
    // No connection at all: the connection test's text is logged, no box.
    NetworkSiteSettings sites = Network::GetSiteSettings();
    // A port on which nothing listens, so the connection test is refused at once and the rates
    // address is not the cause of the failure.
    sites.connectionTestHost = wxString::FromUTF8("127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()));
    Network::SetSiteSettings(sites);
    // The earlier updates of this test have reached the server; with the flag still set, the
    // connection would not be tested again.
    Network::SetConnectionVerified(false);
    {
        testsupport::LogCapture log;
        testsupport::ModalAnswerer answer(wxID_OK);
        ASSERT_TRUE(Click(panel->GetUpdateRatesButton()));
        EXPECT_EQ(answer.Count(), 0);
        ASSERT_FALSE(log.Messages().empty());
        EXPECT_EQ(log.Messages().back(), wxS("No network detected."));
    }
    EXPECT_DOUBLE_EQ(ProjectDatabase::GetConversionRate("USD"), 1.1);
    EXPECT_EQ(panel->GetListRateField()->GetValue(), wxS("1.1000"));
    EXPECT_DOUBLE_EQ(Value(project, "cost/currency.rate"), 1.1);
}

// ---------------------------------------------------------------------------
// Chemicals

TEST_F(CostsPanelTest, ChemicalCostsAreShownAndTakenInTheChosenCurrencyAndUnits) {
    ProjectDatabase::SetConversionRate("USD", 1.1);
    iex::IEXProject& project = CreateIexProject();
    SampleCostsPanel* panel = Show(project);
    // The concentration is part of the name, so the same chemical at two concentrations would be
    // two entries.
    EXPECT_EQ(Text(project, "cost/op.name.regen1"), "Sodium chloride (10.00%)");
    EXPECT_DOUBLE_EQ(Value(project, "cost/op.amount.regen1"), kBrineTonnes);
    EXPECT_EQ(panel->GetConditionersPanel(), nullptr) << "the sample design conditions nothing";
    ChooseCurrency(panel, "USD");
    SwitchUnits("us");
    panel->GetNotebook()->SetSelection(1);
    guitest::Settle();

    // Fetched only after the currency, the units and the page have been changed, so the pointers
    // belong to the fields now shown.
    const std::vector<DvTextCtrl*> fields = Fields(panel->GetRegenerantsPanel());
    ASSERT_EQ(fields.size(), 2u) << "amount and cost of the brine";
    // 2.5 t = 2.76 short tons; 120 EUR/t = 108.86 EUR/ton = 119.75 USD/ton.
    EXPECT_EQ(fields[0]->GetValue(), wxS("2.76"));
    EXPECT_EQ(fields[1]->GetValue(), wxS("119.75"));
    // Kept for a comparison by direction only; the new price below is lower than the catalogue's.
    const double annual = Value(project, "cost/cost.oper.annual");
    changeIds.clear();
    project.SetChanged(false);

    ASSERT_TRUE(TypeAndEnter(fields[1], "110"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    // 110 USD is 100 EUR per short ton, or 110.23 EUR/t. That is less than the 120 EUR/t before,
    // so the annual cost has to fall.
    const double stored = 110.0 / 1.1 / kTonnesPerShortTon;
    EXPECT_NEAR(Value(project, "cost/op.cost.regen1"), stored, 1e-9);
    EXPECT_TRUE(project.GetChanged());
    EXPECT_LT(Value(project, "cost/cost.oper.annual"), annual) << "the operating cost calculated again";
    EXPECT_EQ(fields[1]->GetValue(), wxS("110"));
    EXPECT_TRUE(Screenshot("costs_panel_operating_usd_us"));
}

// Prepares a design with several steps and then checks the amounts the panel collects. The design
// gives kilograms of pure chemical; the cost details hold tonnes of solution, so each amount is
// divided by its concentration and by 1000.
TEST_F(CostsPanelTest, TheChemicalsOfTheDesignAreCollectedOncePerName) {
    iex::IEXProject& project = CreateIexProject();
    IEXProjectData& tree = *project.GetProjectData();
    // Step 2: the same brine on a component. Step 3: hydrochloric acid named
    // on the step itself, whose components then do not count.
    const auto component = [&](long step) {
        StepData* s = tree.InsertStep(step, false);
        ComponentData* c = s->InsertComponent(1);
        // Loads the group's details into the new component, so that the lookups by key below find
        // something to set.
        c->GetDetails()->LoadGroup("IX", "stepcomp");
        return c;
    };
    component(2)->GetDetails()->GetDetail("stepcomp/rb.neutral")->SetValue(100.0);
    // A value that must turn up nowhere: were it counted, the brine would come to far more than
    // 3.5 t.
    component(3)->GetDetails()->GetDetail("stepcomp/rb.neutral")->SetValue(999.0);
    DetailList& step3 = *tree.GetStep(3)->GetDetails();
    // With its own chemical, amount and concentration the step speaks for itself: 300 kg / 0.30 =
    // 1000 kg, which is 1.0 t of acid.
    step3.AddDetail("step/rm", DetailData("step", "rm", "string", "n/a", "HCl", 0, ""));
    step3.AddDetail("step/rb.ges", DetailData("step", "rb.ges", "double", "kg", "300", 0, "0"));
    step3.AddDetail("step/konz.d", DetailData("step", "konz.d", "double", "%", "30", 0, "0"));
    // Step 1 conditions with caustic.
    DetailList& first = *tree.GetStep(1)->GetComponents().at(1).GetDetails();
    first.GetDetail("stepcomp/has.conditioning")->SetValue(true);
    first.GetDetail("stepcomp/cond.chemical")->SetValue(wxString("NaOH"));
    first.GetDetail("stepcomp/cond.amount")->SetValue(50.0);
    // 50 kg at 50 % are 100 kg of solution, hence the 0.1 t expected below.
    first.GetDetail("stepcomp/cond.konz.d")->SetValue(50.0);
    // A third regenerant of an earlier design.
    Detail(project, "cost/op.name.regen3").SetValue(wxString("old"));
    Detail(project, "cost/op.amount.regen3").SetValue(7.0);

    SampleCostsPanel* panel = Show(project);
    // In key order; the brine of steps 1 and 2 summed: (250 + 100) kg of
    // 10 % brine; 300 kg of 30 % acid.
    EXPECT_EQ(Text(project, "cost/op.name.regen1"), "HCl (30.00%)");
    EXPECT_DOUBLE_EQ(Value(project, "cost/op.amount.regen1"), 1.0);
    EXPECT_EQ(Text(project, "cost/op.name.regen2"), "Sodium chloride (10.00%)");
    // (250 + 100) kg / 0.10 = 3500 kg, which is 3.5 t. The acid comes first although its step is
    // later, because the numbers follow the names.
    EXPECT_DOUBLE_EQ(Value(project, "cost/op.amount.regen2"), 3.5);
    EXPECT_EQ(Text(project, "cost/op.name.regen3"), "") << "no longer in the design";
    EXPECT_DOUBLE_EQ(Value(project, "cost/op.amount.regen3"), 0.0);
    // Two chemicals with an amount and a cost field each; the cleared third one has no row.
    EXPECT_EQ(Fields(panel->GetRegenerantsPanel()).size(), 4u);
    EXPECT_EQ(Text(project, "cost/op.name.cond1"), "NaOH (50.00%)");
    EXPECT_DOUBLE_EQ(Value(project, "cost/op.amount.cond1"), 0.1);
    ASSERT_NE(panel->GetConditionersPanel(), nullptr);
    EXPECT_EQ(Fields(panel->GetConditionersPanel()).size(), 2u);
    panel->GetNotebook()->SetSelection(1);
    guitest::Settle();
    EXPECT_TRUE(Screenshot("costs_panel_chemicals_iso"));

    // The design conditions with acid instead: copied again, only the acid
    // is left.
    first.GetDetail("stepcomp/cond.chemical")->SetValue(wxString("HCl"));
    // Called directly, since changing the design detail does not by itself tell the panel. The
    // acid must take slot 1 from the caustic and not be added as a second entry.
    panel->CopyConditionersToCostDetail();
    EXPECT_EQ(Text(project, "cost/op.name.cond1"), "HCl (50.00%)");
    EXPECT_EQ(Text(project, "cost/op.name.cond2"), "");
}

// ---------------------------------------------------------------------------
// Texts

// A language change relabels the boxes, the boxes a module adds among them.
TEST_F(CostsPanelTest, ALanguageChangeRelabelsTheBoxesOfTheModuleToo) {
    iex::IEXProject& project = CreateIexProject();
    ModuleCostsPanel::Options options;
    options.resins = {{"A", 1, 1, 1, 1}};
    options.ownBoxes = true;
    ModuleCostsPanel* panel = Show(project, options);
    ASSERT_NE(panel->regenerationBox, nullptr);
    // Sends the event to the panel as a language change would, then lets the layout catch up,
    // because label widths are measured afterwards.
    const auto localize = [panel] {
        wxCommandEvent event(dvLOCALIZE_EVENT);
        panel->GetEventHandler()->ProcessEvent(event);
        guitest::Settle();
    };
    {
        // The German texts are in force only inside this block. The call after it relabels the
        // panel again and so shows that the English texts come back.
        guitest::GermanCatalogue german("gui/de/costs_panel_test.po");
        ASSERT_TRUE(german.Ok());
        localize();
        EXPECT_EQ(panel->regenerationBox->GetLabel(), wxS("Regenerierung"));
        EXPECT_EQ(panel->costComponentsBox->GetLabel(), wxS("Kostenbestandteile"));
        // The page titles belong to the notebook and not to a box, so they need a check of their
        // own.
        EXPECT_EQ(panel->GetNotebook()->GetPageText(0), wxS("Investitionskosten"));
        EXPECT_EQ(panel->GetNotebook()->GetPageText(1), wxS("Betriebskosten"));
        // The bold check box took the room of its longer text.
        wxCheckBox* box = panel->GetIncludeInReportBox();
        EXPECT_EQ(box->GetLabel(), wxS("In den Bericht aufnehmen"));
        // Compares the whole control with the text alone; without a new layout the control would
        // keep the width of the shorter English label.
        EXPECT_GT(box->GetSize().GetWidth(), box->GetTextExtent(box->GetLabel()).GetWidth());
        EXPECT_TRUE(Screenshot("costs_panel_german_iso"));
    }
    localize();
    EXPECT_EQ(panel->regenerationBox->GetLabel(), wxS("Regeneration"));
    EXPECT_EQ(panel->costComponentsBox->GetLabel(), wxS("Cost components"));
    EXPECT_EQ(panel->GetNotebook()->GetPageText(0), wxS("Capital cost"));

    // A box the module takes away again is forgotten.
    panel->regenerationBox->Destroy();
    // The base panel was given the destroyed box earlier and must not touch it now. The other box
    // has to be relabelled all the same.
    localize();
    EXPECT_EQ(panel->costComponentsBox->GetLabel(), wxS("Cost components"));
}

TEST_F(CostsPanelTest, ALanguageChangeRelabelsTheResinBox) {
    iex::IEXProject& project = CreateIexProject();
    SampleCostsPanel* panel = Show(project);
    // No catalogue is loaded, so relabelling has to give the English texts of the source again.
    wxCommandEvent localize(dvLOCALIZE_EVENT);
    panel->GetEventHandler()->ProcessEvent(localize);
    std::vector<wxString> boxes;
    // A recursive walk, because the boxes sit on the notebook's pages and not directly on the
    // panel.
    std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
        for (wxWindow* child : w->GetChildren()) {
            if (auto* box = dynamic_cast<wxStaticBox*>(child)) boxes.push_back(box->GetLabel());
            walk(child);
        }
    };
    walk(panel);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), wxS("Cost parameters")), boxes.end());
    // Both labels are checked: the box must carry the right text, and no box may come out of the
    // relabelling as "Resins".
    EXPECT_EQ(std::find(boxes.begin(), boxes.end(), wxS("Resins")), boxes.end());
    EXPECT_EQ(panel->GetNotebook()->GetPageText(1), wxS("Operating cost"));
}

} // namespace
