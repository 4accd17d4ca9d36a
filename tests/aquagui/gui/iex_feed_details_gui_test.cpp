// The feed of the test ion-exchange module's sample project as its details
// keep it: a medium and a composition read back as they were stored, the
// compounds as feed compounds 0, 1, 2, ..., and a save that changes no
// value leaves the project's unsaved-changes mark alone. The feed panels'
// tests rely on this module behaving so.
#include "project_fixture.h"
#include "project_panel_fixture.h"

#include <aquaproject/feed_compound_data.h>
#include <aquaproject/iex_project.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Only H, Cl, Na and O are known here, enough for NaCl and HCl; a test compound with another
// element needs its row added. Each call makes a new parser, because the unique_ptr is handed over
// to the compound built with it.
std::unique_ptr<ChemicalFormulaParser> Parser() {
    return std::make_unique<ChemicalFormulaParser>(std::vector<Element>{
        Element("H", "Hydrogen", 1.008, 1, "", "", 0, "", 0, "", "+1", 1),
        Element("Cl", "Chlorine", 35.45, 17, "", "", 0, "", 0, "", "-1", -1),
        Element("Na", "Sodium", 22.99, 11, "", "", 0, "", 0, "", "+1", 1),
        Element("O", "Oxygen", 15.999, 8, "", "", 0, "", 0, "", "-2", -2),
    });
}

// Leaves viscosityGiven at its default and sets the other fields that ExpectSameMedium compares,
// so a field lost on the way through the details shows up. The temperature of 68 °F equals 20 °C
// or 293.15 K, so the kelvin case below changes the unit and not the temperature.
FeedMedium::Data Ethanol() {
    FeedMedium::Data medium;
    medium.id = 7;
    medium.key = "FM_ETHANO";
    medium.name = "Ethanol";
    medium.minimumTemperature = Temperature(0.0, TemperatureUnit::Celsius);
    medium.maximumTemperature = Temperature(78.0, TemperatureUnit::Celsius);
    medium.temperature = Temperature(68.0, TemperatureUnit::Fahrenheit);
    medium.effectiveTemperature = Temperature(68.0, TemperatureUnit::Fahrenheit);
    medium.density = 0.789;
    medium.viscosity = 1.2;
    medium.toc = 3.5;
    medium.temperatureUnit = TemperatureUnit::Fahrenheit;
    // Must equal temperatureUnit: one unit code is stored for both, so a differing previous unit
    // could not read back as it was set.
    medium.previousTemperatureUnit = TemperatureUnit::Fahrenheit;
    medium.densityGiven = true;
    return medium;
}

// Compares field by field with EXPECT, so one run reports every field that differs. The numbers
// are compared exactly, which means a store that rounds a density or a temperature fails here. A
// field added to the medium needs a line here to be covered.
void ExpectSameMedium(const FeedMedium::Data& actual, const FeedMedium::Data& expected) {
    EXPECT_EQ(actual.id, expected.id);
    EXPECT_EQ(actual.key, expected.key);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.minimumTemperature, expected.minimumTemperature);
    EXPECT_EQ(actual.maximumTemperature, expected.maximumTemperature);
    EXPECT_EQ(actual.temperature, expected.temperature);
    EXPECT_EQ(actual.effectiveTemperature, expected.effectiveTemperature);
    EXPECT_EQ(actual.density, expected.density);
    EXPECT_EQ(actual.viscosity, expected.viscosity);
    EXPECT_EQ(actual.toc, expected.toc);
    EXPECT_EQ(actual.temperatureUnit, expected.temperatureUnit);
    EXPECT_EQ(actual.previousTemperatureUnit, expected.previousTemperatureUnit);
    EXPECT_EQ(actual.densityGiven, expected.densityGiven);
    // Ethanol has the density given and the viscosity flag untouched, so two flags swapped in
    // storage would not pass both of these checks.
    EXPECT_EQ(actual.viscosityGiven, expected.viscosityGiven);
}

// Sodium chloride and hydrochloric acid at 2 and 0.5 meq/l, the acid's
// effluent at 0.1 meq/l, pH adjusted by hand to 6.5.
FeedComposition TwoCompounds() {
    FeedComposition composition;
    composition.SetMedium(Ethanol());
    // The ids 0 and 1 follow the order of adding, and the concentration setters below use the same
    // two numbers.
    composition.AddCompound(Compound(Parser(), 0, "Sodium chloride", "NaCl", 0.0, 1, 1, Compound::Neutral,
                                     Compound::NeutralCharge, "Salts"));
    composition.AddCompound(
        Compound(Parser(), 1, "Hydrochloric acid", "HCl", -6.3, 1, -1, Compound::StrongAcid, Compound::Anion, "Acids"));
    composition.SetUseEffluentInput(true);
    composition.SetFeedConcentrationMeql(0, 2.0);
    composition.SetFeedConcentrationMeql(1, 0.5);
    // The first compound gets no effluent value, which is why the stored table expects 0.0 for it
    // and 0.1 for the acid.
    composition.SetEffluentConcentrationMeql(1, 0.1);
    composition.SetPhAdjustment(true);
    composition.SetPh(6.5);
    return composition;
}

class IexFeedDetailsTest : public guitest::ProjectPanelFixture {
protected:
    // The project data as one string. Comparing it before and after a save shows whether the
    // stored data really moved, independently of what the changed mark says.
    std::string Document(iex::IEXProject& project) { return projecttest::DocumentOf(*project.GetProjectData()); }
};

// First a round trip through the details, then a table of edits that are each saved over the same
// stored medium. For every edit the changed mark and the stored document must agree with the
// case's expectation.
TEST_F(IexFeedDetailsTest, AMediumReadsBackAsStoredAndOnlyARealChangeMarksTheProject) {
    iex::IEXProject& project = CreateIexProject();
    const FeedMedium::Data medium = Ethanol();
    // Cleared after the project is made, so that the mark checked below can come only from the
    // save.
    project.SetChanged(false);
    project.SaveFeedMediumToDetails(medium);
    EXPECT_TRUE(project.GetChanged());
    ExpectSameMedium(project.LoadFeedMediumFromDetails(), medium);

    struct Case {
        const char* name;
        // A plain function pointer: the edits are lambdas without captures and work on nothing but
        // the record passed in.
        void (*edit)(FeedMedium::Data&);
        bool changes;
    };
    const Case cases[] = {
        {"the same record", [](FeedMedium::Data&) {}, false},
        // Only the temperature's own unit code is stored.
        {"another previous unit", [](FeedMedium::Data& m) { m.previousTemperatureUnit = TemperatureUnit::Kelvin; },
         false},
        {"another density", [](FeedMedium::Data& m) { m.density = 0.79; }, true},
        {"the viscosity typed", [](FeedMedium::Data& m) { m.viscosityGiven = true; }, true},
        {"the temperature in kelvin",
         [](FeedMedium::Data& m) { m.temperature = Temperature(293.15, TemperatureUnit::Kelvin); }, true},
        {"another medium", [](FeedMedium::Data& m) { m.id = 8; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stores the unedited medium again so that no case sees the edit of the one before. This
        // save may set the mark itself, so the mark is cleared after it and not before.
        project.SaveFeedMediumToDetails(medium);
        project.SetChanged(false);
        const std::string before = Document(project);
        FeedMedium::Data edited = medium;
        c.edit(edited);
        project.SaveFeedMediumToDetails(edited);
        EXPECT_EQ(project.GetChanged(), c.changes);
        // Checked beside the mark, since either can be wrong alone: a mark set without new data,
        // or new data stored without a mark.
        EXPECT_EQ(Document(project) != before, c.changes);
    }
}

// Saves two compounds, reads their details from the project data one by one, then loads the
// composition back to see which parts return with it.
TEST_F(IexFeedDetailsTest, ACompositionIsStoredAsFeedCompoundsInOrderWithItsBaseAndMedium) {
    iex::IEXProject& project = CreateIexProject();
    const FeedComposition composition = TwoCompounds();
    project.SetChanged(false);
    project.SaveFeedCompositionToDetails(&composition);
    EXPECT_TRUE(project.GetChanged());

    // A const copy of the map: lookups go through count and at, so a missing id cannot be inserted
    // by the test itself.
    const IEXProjectData::FeedCompoundMap compounds = project.GetProjectData()->GetFeedCompounds();
    ASSERT_EQ(compounds.size(), 2u);
    struct Expected {
        long id;
        const char* name;
        const char* formula;
        const char* category;
        long charge;
        long acidBase;
        long oxidation;
        double pka;
        double feed;
        double effluent;
    };
    // The numbers repeat what TwoCompounds passed in: 2.0 and 0.5 as feed, and 0.0 and 0.1 as
    // effluent, all in meq/l.
    const Expected expected[] = {
        {0, "Sodium chloride", "NaCl", "Salts", Compound::NeutralCharge, Compound::Neutral, 1, 0.0, 2.0, 0.0},
        {1, "Hydrochloric acid", "HCl", "Acids", Compound::Anion, Compound::StrongAcid, -1, -6.3, 0.5, 0.1},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        // Stops the test if the id is absent, because at() would throw on the next line.
        ASSERT_EQ(compounds.count(e.id), 1u);
        const FeedCompoundData& c = compounds.at(e.id);
        EXPECT_EQ(c.GetId(), e.id);
        EXPECT_EQ(c.FindDetail("feedcompound/name")->GetStdStringValue(), e.name);
        EXPECT_EQ(c.FindDetail("feedcompound/formula")->GetStdStringValue(), e.formula);
        EXPECT_EQ(c.FindDetail("feedcompound/category")->GetStdStringValue(), e.category);
        EXPECT_EQ(c.FindDetail("feedcompound/ioniccharge")->GetLongValue(), e.charge);
        EXPECT_EQ(c.FindDetail("feedcompound/acid_base")->GetLongValue(), e.acidBase);
        EXPECT_EQ(c.FindDetail("feedcompound/oxidationNrCommon")->GetLongValue(), e.oxidation);
        // Both compounds are built with a valency of 1, so it is no column of the table.
        EXPECT_EQ(c.FindDetail("feedcompound/valency")->GetLongValue(), 1);
        EXPECT_DOUBLE_EQ(c.FindDetail("feedcompound/pka")->GetDoubleValue(), e.pka);
        EXPECT_DOUBLE_EQ(c.FindDetail("feedcompound/conc.meql")->GetDoubleValue(), e.feed);
        EXPECT_DOUBLE_EQ(c.FindDetail("feedcompound/conc.effluent.meql")->GetDoubleValue(), e.effluent);
    }

    // The base comes back without entries; the medium separately.
    const FeedComposition base = project.LoadFeedCompositionFromDetails();
    EXPECT_TRUE(base.GetEntries().empty());
    EXPECT_DOUBLE_EQ(base.GetPh(), 6.5);
    EXPECT_TRUE(base.GetPhAdjustment());
    EXPECT_TRUE(base.GetUseEffluentInput());
    // The composition carries its medium, so saving the composition alone must store the medium
    // too.
    ExpectSameMedium(project.LoadFeedMediumFromDetails(), Ethanol());
}

// Runs each edit against a freshly stored composition and also counts the feed compounds left in
// the project, which shows whether a save removes entries that the composition no longer has.
TEST_F(IexFeedDetailsTest, ACompositionSaveMarksTheProjectOnlyWhenSomethingChanged) {
    iex::IEXProject& project = CreateIexProject();
    const FeedComposition stored = TwoCompounds();
    struct Case {
        const char* name;
        void (*edit)(FeedComposition&);
        bool changes;
        std::size_t compounds;
    };
    const Case cases[] = {
        {"the same composition", [](FeedComposition&) {}, false, 2},
        {"a feed concentration", [](FeedComposition& c) { c.SetFeedConcentrationMeql(0, 2.5); }, true, 2},
        {"the first compound removed", [](FeedComposition& c) { c.RemoveCompound(0); }, true, 1},
        {"the pH no longer adjusted", [](FeedComposition& c) { c.SetPhAdjustment(false); }, true, 2},
        {"another medium temperature",
         [](FeedComposition& c) {
             // The medium is taken out as a copy, changed and set again; 77 °F is 25 °C, against
             // the stored 68 °F or 20 °C.
             FeedMedium::Data m = c.GetMedium();
             m.temperature = Temperature(77.0, TemperatureUnit::Fahrenheit);
             c.SetMedium(m);
         },
         true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores both compounds, the pH settings and the medium, also after the case that
        // removed a compound. The mark is cleared next because this save may set it.
        project.SaveFeedCompositionToDetails(&stored);
        project.SetChanged(false);
        const std::string before = Document(project);
        FeedComposition edited = stored;
        c.edit(edited);
        project.SaveFeedCompositionToDetails(&edited);
        EXPECT_EQ(project.GetChanged(), c.changes);
        EXPECT_EQ(Document(project) != before, c.changes);
        // After the first compound is removed the count must fall from 2 to 1; a save that only
        // wrote over existing entries would leave 2.
        EXPECT_EQ(project.GetProjectData()->GetFeedCompounds().size(), c.compounds);
    }
    // Nothing to store.
    project.SetChanged(false);
    // The data is whatever the last case left. A null composition must leave it alone and not
    // clear it.
    const std::string before = Document(project);
    project.SaveFeedCompositionToDetails(nullptr);
    EXPECT_FALSE(project.GetChanged());
    EXPECT_EQ(Document(project), before);
}

} // namespace
