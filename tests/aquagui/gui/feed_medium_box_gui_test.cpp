// The feed medium box as the organics input panel embeds it (without the
// TOC field), driven like a user does: each change reaches the controller
// once, which derives the medium and stores it in the project; the unit
// choice converts the temperature; the box keeps the temperature within the
// medium's range in the chosen unit.
#include "organics_fixture.h"

#include "log_capture.h"

#include <wx/statusbr.h>

namespace {

// Adds nothing to the organics fixture and only gives these tests a suite name of their own. The
// panel pointer, the control ids and the helpers that type, choose and count changes are
// inherited.
class FeedMediumBoxTest : public guitest::OrganicsPanelFixture {};

TEST_F(FeedMediumBoxTest, ANewBoxShowsNothingAndHoldsTheDefaultRecord) {
    iex::IEXProject& project = CreateOrganicsProject();
    // Without a controller nothing has been handed to the box yet.
    panel = ShowPanel(
        new OrganicsInputPanel(OrganicsDetail(project), ValueDetail(project), PanelParent(), Frame()->GetStatusBar()),
        project);
    guitest::Settle();
    for (int id : {kTemperature, kDensity, kViscosity}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Field(id)->GetValue().empty());
    }
    EXPECT_EQ(Choice(kMedium)->GetCount(), 0u);
    EXPECT_EQ(Choice(kUnit)->GetCount(), 0u);
    const FeedMedium::Data medium = panel->GetMedium();
    // Comparing with a default-constructed record keeps the test valid if those defaults change.
    const FeedMedium::Data defaults;
    EXPECT_EQ(medium.id, defaults.id);
    EXPECT_EQ(medium.temperature, defaults.temperature);
    EXPECT_EQ(medium.temperatureUnit, TemperatureUnit::Celsius);
    EXPECT_EQ(medium.density, 0.0);
    EXPECT_FALSE(medium.densityGiven);
    EXPECT_TRUE(changeIds.empty());
}

TEST_F(FeedMediumBoxTest, ChangingTheTemperatureUnitConvertsTheTemperature) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    ASSERT_EQ(Field(kTemperature)->GetValue(), wxS("20"));
    struct Case {
        const char* name;
        // Serves both as the position in the unit list and as the unit's value, so the list must
        // keep the order of the unit constants.
        int unit;
        const wchar_t* shown;
        double value;
        int previous;
    };
    // In turn from 20 °C.
    const Case cases[] = {
        {"to degrees Fahrenheit", kFahrenheit, L"68", 68.0, TemperatureUnit::Celsius},
        {"to kelvin", kKelvin, L"293.15", 293.15, TemperatureUnit::Fahrenheit},
        {"back to degrees Celsius", kCelsius, L"20", 20.0, TemperatureUnit::Kelvin},
    };
    size_t changes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guitest::Choose(Choice(kUnit), c.unit);
        // The count runs on over all cases. Waiting proves that the change arrived; settling
        // before the exact comparison gives a surplus second change the time to show up.
        ASSERT_TRUE(WaitForPanelChanges(++changes));
        guitest::Settle();
        EXPECT_EQ(PanelChanges(), changes) << "one change per choice";
        EXPECT_EQ(Field(kTemperature)->GetValue(), c.shown);
        const FeedMedium::Data shown = panel->GetMedium();
        EXPECT_NEAR(shown.temperature.GetValue(), c.value, 1e-9);
        EXPECT_EQ(shown.temperature.GetUnit(), c.unit);
        EXPECT_EQ(shown.temperatureUnit, c.unit);
        EXPECT_EQ(shown.previousTemperatureUnit, c.previous);
        // Read back from the project, not from the box, to show that the conversion was also
        // stored.
        const FeedMedium::Data stored = project.LoadFeedMediumFromDetails();
        EXPECT_NEAR(stored.temperature.GetValue(), c.value, 1e-9);
        EXPECT_EQ(stored.temperature.GetUnit(), c.unit);
        // Water's range is 0 .. 100 °C: the effective temperature is the entered one.
        EXPECT_NEAR(stored.effectiveTemperature.GetValue(), c.value, 1e-9);
    }
}

TEST_F(FeedMediumBoxTest, EnterInTheTemperatureFieldKeepsTheUnit) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    ASSERT_TRUE(TypeAndEnter(Field(kTemperature), "25"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    const FeedMedium::Data stored = project.LoadFeedMediumFromDetails();
    EXPECT_EQ(stored.temperature, Temperature(25.0, TemperatureUnit::Celsius));
    // The previous unit equals the current one, so the typed 25 was taken as it stands and not
    // converted.
    EXPECT_EQ(panel->GetMedium().previousTemperatureUnit, TemperatureUnit::Celsius);
    EXPECT_TRUE(project.GetChanged());
}

TEST_F(FeedMediumBoxTest, AnEnterThatChangesNothingLeavesTheChangedMarkAsItWas) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    size_t changes = 0;
    // Both starting states are needed: with only the unmarked one, code that always cleared the
    // mark would pass too.
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked before" : "not marked before");
        project.SetChanged(marked);
        const std::string before = Document(project);
        ASSERT_TRUE(TypeAndEnter(Field(kTemperature), "20"));
        // Even an Enter without a new value reports a change, so the test waits for it; otherwise
        // the comparisons could run before the controller had handled it.
        ASSERT_TRUE(WaitForPanelChanges(++changes));
        EXPECT_EQ(Document(project), before);
        EXPECT_EQ(project.GetChanged(), marked);
    }
}

TEST_F(FeedMediumBoxTest, TheTemperatureStaysWithinTheMediumsRangeInTheChosenUnit) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    struct Case {
        const char* name;
        int unit;
        const char* typed;
        double kept;
    };
    // A medium of 15 .. 40 °C shown in each unit.
    const Case cases[] = {
        {"above the maximum in °F", kFahrenheit, "120", 104.0},
        {"below the minimum in °F", kFahrenheit, "50", 59.0},
        {"above the maximum in K", kKelvin, "400", 313.15},
        {"within the range in K", kKelvin, "300", 300.0},
    };
    size_t changes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The range is put into the record again for each case, because the change in the case
        // before made the controller derive the medium anew. The starting 20 °C lies inside the
        // range and needs no correction.
        FeedMedium::Data medium = panel->GetMedium();
        medium.minimumTemperature = Temperature(15.0, TemperatureUnit::Celsius);
        medium.maximumTemperature = Temperature(40.0, TemperatureUnit::Celsius);
        medium.temperature = ConvertTemperature(Temperature(20.0, TemperatureUnit::Celsius), c.unit);
        medium.temperatureUnit = c.unit;
        panel->SetMedium(medium);
        guitest::Settle();
        EXPECT_EQ(PanelChanges(), changes) << "showing a record posts nothing";
        EXPECT_EQ(Choice(kUnit)->GetSelection(), c.unit);
        ASSERT_TRUE(TypeAndEnter(Field(kTemperature), c.typed));
        ASSERT_TRUE(WaitForPanelChanges(++changes));
        EXPECT_NEAR(panel->GetMedium().temperature.GetValue(), c.kept, 1e-9);
        EXPECT_EQ(panel->GetMedium().temperature.GetUnit(), c.unit);
    }
}

TEST_F(FeedMediumBoxTest, TypedValuesAreKeptUntilAnotherMediumIsChosen) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    ASSERT_TRUE(TypeAndEnter(Field(kDensity), "0.9"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    ASSERT_TRUE(TypeAndEnter(Field(kViscosity), "2.5"));
    ASSERT_TRUE(WaitForPanelChanges(2));
    FeedMedium::Data stored = project.LoadFeedMediumFromDetails();
    EXPECT_DOUBLE_EQ(stored.density, 0.9);
    EXPECT_DOUBLE_EQ(stored.viscosity, 2.5);
    EXPECT_TRUE(stored.densityGiven);
    EXPECT_TRUE(stored.viscosityGiven);

    // Ethanol: the catalogue's density, the viscosity of its curve at 20 °C.
    const DBObjects::FeedMedium ethanol = Media().at(1);
    // The position in Media() is used below as the position in the choice, so both must list the
    // media in the same order. The assertion stops the test if ethanol is not at 1.
    ASSERT_EQ(ethanol.id, "FM_ETHANO");
    guitest::Choose(Choice(kMedium), 1);
    ASSERT_TRUE(WaitForPanelChanges(3));
    guitest::Settle();
    const FeedMedium::Data expected = Derived(ethanol, Temperature(20.0, TemperatureUnit::Celsius));
    stored = project.LoadFeedMediumFromDetails();
    EXPECT_EQ(stored.id, ethanol.rowid);
    EXPECT_EQ(stored.key, "FM_ETHANO");
    EXPECT_FALSE(stored.densityGiven);
    EXPECT_FALSE(stored.viscosityGiven);
    EXPECT_DOUBLE_EQ(stored.density, ethanol.density);
    EXPECT_NEAR(stored.viscosity, expected.viscosity, 1e-9);
    // A lower bound that does not depend on Derived: ethanol at 20 °C is more viscous than water,
    // at about 1.2 against 1.0 mPa·s.
    EXPECT_GT(stored.viscosity, 1.0);
    EXPECT_EQ(Field(kDensity)->GetValue(), wxS("0.789"));
    // Rewriting the density and viscosity fields for the new medium must not count as further
    // changes.
    EXPECT_EQ(PanelChanges(), 3u);
}

TEST_F(FeedMediumBoxTest, WithoutTheTocFieldTheTocPassesThrough) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    EXPECT_EQ(panel->GetMediumBox()->FindWindow(6155), nullptr);
    FeedMedium::Data medium = panel->GetMedium();
    medium.toc = 3.5;
    panel->SetMedium(medium);
    // SetMedium reports nothing, so a change in another field is needed to send the record, with
    // its TOC, to the project.
    ASSERT_TRUE(TypeAndEnter(Field(kDensity), "1.01"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_DOUBLE_EQ(project.LoadFeedMediumFromDetails().toc, 3.5);
}

TEST_F(FeedMediumBoxTest, RejectedTextIsExplainedAndChangesNothing) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    const std::string before = Document(project);
    // The text starts with a valid number, so a parser that stopped at the second point would
    // accept it as 1.2. No change is expected, so the test settles instead of waiting for one.
    ASSERT_TRUE(TypeAndEnter(Field(kDensity), "1.2.3"));
    guitest::Settle();
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0), wxS("Not a number: 1.2.3"));
    // The field goes back to the density it showed before the rejected text.
    EXPECT_EQ(Field(kDensity)->GetValue(), wxS("0.998"));
    EXPECT_EQ(PanelChanges(), 0u);
    EXPECT_EQ(Document(project), before);
    EXPECT_FALSE(project.GetChanged());
}

TEST_F(FeedMediumBoxTest, ChoosingFromAnEmptyMediumListKeepsTheMedium) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    const int id = panel->GetMedium().id;
    panel->SetMediumSelection({});
    EXPECT_EQ(Choice(kMedium)->GetCount(), 0u);
    EXPECT_EQ(panel->GetMedium().id, id) << "an empty list keeps the id";
    testsupport::LogCapture log;
    // An empty list offers nothing to pick, so the event is made by hand with wxNOT_FOUND (-1) as
    // its position. That is no valid index into the media: the handler must neither look it up nor
    // log an error, yet still report one change with the id kept.
    wxCommandEvent choice(wxEVT_CHOICE, kMedium);
    choice.SetEventObject(Choice(kMedium));
    choice.SetInt(wxNOT_FOUND);
    Choice(kMedium)->ProcessWindowEvent(choice);
    ASSERT_TRUE(WaitForPanelChanges(1));
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(project.LoadFeedMediumFromDetails().id, id);
}

} // namespace
