// The organics input panel with its controller on the sample project of the
// test ion-exchange module: lists from the catalogue, the stored medium
// shown as it is, showing and hiding the panel edits nothing, the organic
// substance and its amount are stored in their details and mark the
// project, and a medium change stores the derived medium.
#include "log_capture.h"
#include "organics_fixture.h"
#include "visible_text.h"

#include <wx/statusbr.h>

#include <stdexcept>

namespace {

class OrganicsInputTest : public guitest::OrganicsPanelFixture {};

std::vector<wxString> Entries(const wxChoice* choice) {
    std::vector<wxString> entries;
    for (unsigned i = 0; i < choice->GetCount(); ++i) entries.push_back(choice->GetString(i));
    return entries;
}


TEST_F(OrganicsInputTest, ShowingAndHidingThePanelEditsNothing) {
    iex::IEXProject& project = CreateOrganicsProject();
    project.ResetStatus(2);
    const std::string before = Document(project);
    ShowOrganics(project);
    for (bool shown : {false, true, false, true}) {
        SCOPED_TRACE(shown ? "shown again" : "hidden");
        panel->Show(shown);
        guitest::Settle();
        EXPECT_EQ(Document(project), before);
        EXPECT_FALSE(project.GetChanged());
        EXPECT_EQ(project.GetStatus(), 2);
        EXPECT_TRUE(changeIds.empty());
    }
    // What the box shows is the stored medium, its derived values brought up
    // to date: water at 20 °C.
    EXPECT_EQ(Field(kTemperature)->GetValue(), wxS("20"));
    EXPECT_EQ(Field(kDensity)->GetValue(), wxS("0.998"));
    EXPECT_EQ(Choice(kMedium)->GetStringSelection(), wxS("Water"));
    EXPECT_TRUE(SaveScreenshot("organics-test-iso"));
}

TEST_F(OrganicsInputTest, TheListsComeFromTheCatalogue) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    EXPECT_EQ(Entries(Choice(kMedium)),
              (std::vector<wxString>{wxS("Water"), wxS("Ethanol"), wxS("Methanol"), wxS("Acetone")}));
    EXPECT_EQ(Entries(Choice(kUnit)), (std::vector<wxString>{wxS("K"), wxS("°C"), wxS("°F")}));
    EXPECT_EQ(Choice(kUnit)->GetSelection(), kCelsius);
    // In the catalogue's sequence; the project's "TOC" selected.
    EXPECT_EQ(Entries(panel->GetOrganicsChoice()),
              (std::vector<wxString>{wxS("Chemical oxygen demand"), wxS("Total organic carbon")}));
    EXPECT_EQ(panel->GetOrganicsChoice()->GetSelection(), 1);
}

TEST_F(OrganicsInputTest, AnOrganicsIdNoEntryHasShowsNoSelectionAndWritesNothing) {
    iex::IEXProject& project = CreateOrganicsProject();
    struct Case {
        const char* name;
        const char* stored;
    };
    const Case cases[] = {{"an unknown id", "DOC"}, {"another case", "toc"}, {"no id", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrganicsDetail(project)->SetValue(wxString::FromUTF8(c.stored));
        if (panel != nullptr) {
            controller.reset();
            panel->Destroy();
            guitest::Settle();
        }
        ShowOrganics(project);
        EXPECT_EQ(panel->GetOrganicsChoice()->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(OrganicsDetail(project)->GetStdStringValue(), c.stored);
    }
}

TEST_F(OrganicsInputTest, ChoosingAnOrganicSubstanceStoresItsIdAndMarksTheProject) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    wxChoice* organics = panel->GetOrganicsChoice();
    guitest::Choose(organics, 0);
    guitest::Settle();
    EXPECT_EQ(OrganicsDetail(project)->GetStdStringValue(), "COD");
    EXPECT_TRUE(OrganicsDetail(project)->HasChanged());
    EXPECT_TRUE(project.GetChanged());
    EXPECT_EQ(changeIds, std::vector<int>{organics->GetId()});

    // The same entry again changes nothing and reports nothing.
    project.SetChanged(false);
    guitest::Choose(organics, 0);
    guitest::Settle();
    EXPECT_FALSE(project.GetChanged());
    EXPECT_EQ(changeIds.size(), 1u);
}

TEST_F(OrganicsInputTest, TheAmountIsStoredAndNeverNegative) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    struct Case {
        const char* name;
        const char* typed;
        double stored;
        const wchar_t* shown;
        bool changes;
    };
    // From the sample's 5 mg/l.
    const Case cases[] = {
        {"a new amount", "12.5", 12.5, L"12.5", true},
        {"the same amount", "12.5", 12.5, L"12.5", false},
        {"a negative amount", "-3", 0.0, L"0", true},
        {"no number", "1.2.3", 0.0, L"0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project.SetChanged(false);
        changeIds.clear();
        ASSERT_TRUE(TypeAndEnter(panel->GetValueCtrl(), c.typed));
        guitest::Settle();
        EXPECT_DOUBLE_EQ(ValueDetail(project)->GetDoubleValue(), c.stored);
        EXPECT_EQ(panel->GetValueCtrl()->GetValue(), c.shown);
        EXPECT_EQ(project.GetChanged(), c.changes);
        EXPECT_EQ(changeIds.size(), c.changes ? 1u : 0u);
    }
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0), wxS("Not a number: 1.2.3"));
}

TEST_F(OrganicsInputTest, TheLongestNumbersShowInFullAlsoInANarrowWindow) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    // The amount has no upper limit: its format's longest texts.
    for (const char* typed : {"1.2346e+300", "0.00012346"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(TypeAndEnter(panel->GetValueCtrl(), typed));
        guitest::Settle();
        EXPECT_TRUE(guitest::ShowsWholeText(panel->GetValueCtrl())) << panel->GetValueCtrl()->GetValue();
    }
    // The medium's largest values, the temperature in °F of a medium
    // without a range of its own.
    FeedMedium::Data medium = panel->GetMedium();
    medium.minimumTemperature = Temperature(0.0, TemperatureUnit::Celsius);
    medium.maximumTemperature = Temperature(0.0, TemperatureUnit::Celsius);
    medium.temperature = Temperature(1800029.999, TemperatureUnit::Fahrenheit);
    medium.temperatureUnit = TemperatureUnit::Fahrenheit;
    medium.density = 999998.999;
    medium.viscosity = 999998.999;
    panel->SetMedium(medium);
    ASSERT_EQ(Field(kTemperature)->GetValue(), wxS("1800029.999"));
    for (const int width : {980, 600}) {
        SCOPED_TRACE(width);
        Frame()->SetSize(Frame()->FromDIP(wxSize(width, 240)));
        Frame()->Layout();
        guitest::Settle();
        EXPECT_TRUE(guitest::ShowsEveryTextWhole(panel));
        EXPECT_GE(Choice(kMedium)->GetSize().x, Choice(kMedium)->GetBestSize().x) << "the medium's name in full";
        EXPECT_GE(panel->GetVirtualSize().x, panel->GetBestVirtualSize().x) << "the rest is reached by scrolling";
    }
}

TEST_F(OrganicsInputTest, AMediumOutsideTheEnteredTemperatureKeepsItWithinItsRange) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    ASSERT_TRUE(TypeAndEnter(Field(kTemperature), "60"));
    ASSERT_TRUE(WaitForPanelChanges(1));
    // Acetone is offered up to 56 °C: the field's limits follow the medium,
    // so the temperature shown and stored is that limit, as if typed.
    const DBObjects::FeedMedium acetone = Media().at(3);
    ASSERT_EQ(acetone.id, "FM_ACETONE");
    guitest::Choose(Choice(kMedium), 3);
    ASSERT_TRUE(WaitForPanelChanges(2));
    const FeedMedium::Data stored = project.LoadFeedMediumFromDetails();
    EXPECT_EQ(stored.id, acetone.rowid);
    EXPECT_EQ(stored.effectiveTemperature, Temperature(56.0, TemperatureUnit::Celsius));
    EXPECT_EQ(stored.temperature, Temperature(56.0, TemperatureUnit::Celsius));
    EXPECT_EQ(Field(kTemperature)->GetValue(), wxS("56"));
    EXPECT_NEAR(stored.viscosity, Derived(acetone, stored.temperature).viscosity, 1e-12);
}

TEST_F(OrganicsInputTest, AMediumNoLongerInTheCatalogueIsShownAsStored) {
    iex::IEXProject& project = CreateIexProject();
    FeedMedium::Data gone = Derived(Media().at(0), Temperature(30.0, TemperatureUnit::Celsius));
    gone.id = 999;
    project.SaveFeedMediumToDetails(gone);
    project.SetChanged(false);
    const std::string before = Document(project);
    ShowOrganics(project);
    // Shown again: the catalogue's empty record of the vanished medium (a
    // range of 0 .. 0 °C) is derived; without a range the temperature keeps
    // the box's own limits.
    panel->Hide();
    panel->Show();
    guitest::Settle();
    EXPECT_EQ(Choice(kMedium)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(panel->GetMedium().maximumTemperature, Temperature(0.0, TemperatureUnit::Celsius));
    EXPECT_EQ(Field(kTemperature)->GetValue(), wxS("30"));
    EXPECT_EQ(Document(project), before);
    EXPECT_FALSE(project.GetChanged());
}

TEST_F(OrganicsInputTest, ACatalogueFailureIsLoggedAndStoresNothing) {
    iex::IEXProject& project = CreateOrganicsProject();
    ShowOrganics(project);
    const std::string before = Document(project);
    testsupport::LogCapture captured;
    // The catalogue goes away (for the rest of this test): the controller
    // cannot look the medium up.
    MasterDatabase::CloseDB();
    ASSERT_TRUE(TypeAndEnter(Field(kDensity), "0.95"));
    guitest::Settle();
    ASSERT_EQ(captured.Messages().size(), 1u);
    EXPECT_TRUE(
        captured.Messages().front().StartsWith(wxS("Exception in  OrganicsInputPanelController::OnInputChanged: ")))
        << captured.Messages().front();
    EXPECT_EQ(Document(project), before);
    EXPECT_FALSE(project.GetChanged());
    EXPECT_EQ(PanelChanges(), 0u);
}

TEST_F(OrganicsInputTest, ThePanelNeedsBothDetails) {
    iex::IEXProject& project = CreateOrganicsProject();
    EXPECT_THROW(new OrganicsInputPanel(nullptr, ValueDetail(project), Frame(), nullptr), std::invalid_argument);
    EXPECT_THROW(new OrganicsInputPanel(OrganicsDetail(project), nullptr, Frame(), nullptr), std::invalid_argument);
}

} // namespace
