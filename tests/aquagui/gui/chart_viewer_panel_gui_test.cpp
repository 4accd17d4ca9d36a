// The resin chart viewer in the example host's frame: what the user's
// changes post, what the chart side reads, the logos, the export of the
// chart, and the host's chart side on the sample catalogue's resins.
#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/image_loader.h>
#include <aquagui/views/chart_viewer_panel.h>

#include "gui_helpers.h"
#include "gui_support.h"
#include "log_capture.h"
#include "project_panel_fixture.h"
#include "resin_charts.h"
#include "widgets_support.h"

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/mstream.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace {

// The viewer is driven as a user would drive it, by choices, typed values and button presses, and
// the tests watch which events it posts. The first fixture shows it without a chart side, counts
// the posted events by type and calls the getters and setters itself. The second shows the viewer
// made by the host, where a controller answers those events, reads the values back and supplies
// the chart. Results arrive through the event loop, so the tests wait for a condition before they
// compare. Both sets of tests share the static image path, which has to be put back afterwards.
const ChartViewerPanel::Items kDiagramTypes = {{0, wxS("Pressure drop")}, {1, wxS("Bed expansion")}};
const ChartViewerPanel::Items kResins = {{0, wxS("Resin one")}, {1, wxS("Résine deux")}};
// Ids and positions are equal in this list, so it cannot show which of the two a call uses;
// TheMediumIsSelectedByPosition brings its own list for that.
const ChartViewerPanel::Items kMedia = {{0, wxS("Water")}, {1, wxS("Other medium")}, {2, wxS("Air")}};

// The events the fixture counts. An event missing here would go unnoticed by the checks that
// exactly one, or none, was posted.
const wxEventTypeTag<wxCommandEvent>* const kViewerEvents[] = {&UIUpdateStartValue,   &UIUpdateEndValue,
                                                               &UIUpdateDiagramType,  &UIUpdateMedium,
                                                               &UIUpdateSetParameter, &UICallbackUpdateChart};

// The save dialog of the export, answered with `path` (or cancelled); the
// file types it offered are kept.
class SaveChartAs : public wxExpectModalBase<wxFileDialog, SaveChartAs> {
public:
    // `wildcard` must stay valid until the dialog has been answered, because the result is written
    // through it.
    SaveChartAs(const wxString& path, wxString* wildcard, int answer = wxID_OK)
        : m_path(path), m_wildcard(wildcard), m_answer(answer) {}

protected:
    // Runs in place of the modal dialog, and its return value is what the calling code gets as the
    // user's answer. The method is const, so the wildcard leaves through a pointer.
    int OnInvoked(wxFileDialog* dialog) const override {
        *m_wildcard = dialog->GetWildcard();
        // The toolkit's chooser tells a path only once it is on the screen.
        dialog->Show();
        // The chooser takes the path over with a delay. Returning before GetPath gives it would
        // hand the exporting code an empty name.
        dialog->SetPath(m_path);
        testsupport::RunLoopUntil([&] { return !dialog->GetPath().empty(); });
        dialog->Hide();
        return m_answer;
    }

private:
    wxString m_path;
    wxString* m_wildcard;
    int m_answer;
};

class ChartViewerPanelTest : public guitest::ProjectPanelFixture {
protected:
    // The project is created with the first viewer and used again for later ones in the same test.
    // Each viewer gets its own handlers, and all add to the same counters, so a test with several
    // viewers clears `posted` in between.
    ChartViewerPanel* ShowViewer(const ChartViewerPanel::Items& media = kMedia) {
        if (m_project == nullptr) m_project = &CreateIexProject();
        auto* panel = ShowPanel(new ChartViewerPanel(kDiagramTypes, kResins, media, PanelParent()), *m_project);
        for (const auto* type : kViewerEvents)
            panel->Bind(*type, [this, type, panel](wxCommandEvent& e) {
                // The event is not skipped, so it goes no further than the viewer. Reading a type
                // that was never posted creates an entry of 0, which leaves the sum unchanged.
                ++posted[static_cast<wxEventType>(*type)];
                EXPECT_EQ(e.GetId(), panel->GetId()) << "posted with the panel's id";
            });
        return panel;
    }

    // The viewer's choices in the order it makes them: resin, diagram type, medium.
    static std::vector<dvChoice*> Choices(ChartViewerPanel* panel) {
        // GetChildren lists the windows in the order of their creation, which makes the positions
        // 0, 1 and 2 usable. A new choice made earlier by the viewer would shift them.
        std::vector<dvChoice*> choices;
        for (wxWindow* child : panel->GetChildren())
            if (auto* choice = dynamic_cast<dvChoice*>(child)) choices.push_back(choice);
        return choices;
    }

    // Looks at direct children only. The fields for temperatures lie in the parameter panels, so
    // callers pass such a panel and not the viewer.
    static std::vector<wxTextCtrl*> Fields(wxWindow* parent) {
        std::vector<wxTextCtrl*> fields;
        for (wxWindow* child : parent->GetChildren())
            if (auto* field = dynamic_cast<wxTextCtrl*>(child)) fields.push_back(field);
        return fields;
    }

    // Gives null when the id is missing or belongs to another kind of window.
    static wxTextCtrl* Field(ChartViewerPanel* panel, int id) {
        return dynamic_cast<wxTextCtrl*>(panel->FindWindow(id));
    }

    // Together with the count of one type this shows that no other event came along: both must be
    // 1.
    int PostedInAll() const {
        int all = 0;
        for (const auto& [type, count] : posted) all += count;
        return all;
    }

    std::map<wxEventType, int> posted;

private:
    Project* m_project = nullptr;
};

// The range is 0 to 100 and the first item of each list is selected. The resin is given by its
// name, the other two choices by their values. Settle comes before the last check, because a
// wrongly posted event might still be waiting.
TEST_F(ChartViewerPanelTest, ANewViewerShowsItsStartState) {
    ChartViewerPanel* panel = ShowViewer();
    EXPECT_EQ(Field(panel, ChartViewerPanel::kStartValueId)->GetValue(), wxS("0"));
    EXPECT_EQ(Field(panel, ChartViewerPanel::kEndValueId)->GetValue(), wxS("100"));
    EXPECT_EQ(panel->DoGetStartValue(), 0.0);
    EXPECT_EQ(panel->DoGetEndValue(), 100.0);
    EXPECT_EQ(panel->DoGetResinSelection(), "Resin one");
    EXPECT_EQ(panel->DoGetDiagramTypeSelection(), DIAGRAM_PRESSURE_DROP);
    EXPECT_EQ(panel->DoGetMediumSelection(), MEDIUM_WATER);
    EXPECT_TRUE(panel->GetWaterParameterPanel()->IsShown());
    EXPECT_FALSE(panel->GetOtherMediumParameterPanel()->IsShown());
    EXPECT_EQ(panel->GetChart(), nullptr);
    EXPECT_FALSE(panel->FindWindow(ChartViewerPanel::kExportId)->IsEnabled()) << "nothing to export yet";
    guitest::Settle();
    EXPECT_EQ(PostedInAll(), 0) << "being shown posts nothing";
}

// Each case gets a fresh viewer, so an earlier choice cannot turn a later one into no change.
// Choosing a resin and changing the language ask for a new chart directly; the other changes have
// an event of their own.
TEST_F(ChartViewerPanelTest, EachChangePostsItsOneEvent) {
    struct Case {
        const char* name;
        std::function<void(ChartViewerPanel*)> change;
        const wxEventTypeTag<wxCommandEvent>* posts;
    };
    const Case cases[] = {
        {"a resin chosen", [](ChartViewerPanel* p) { guitest::Choose(Choices(p)[0], 1); }, &UICallbackUpdateChart},
        {"a diagram type chosen", [](ChartViewerPanel* p) { guitest::Choose(Choices(p)[1], 1); }, &UIUpdateDiagramType},
        {"a medium chosen", [](ChartViewerPanel* p) { guitest::Choose(Choices(p)[2], 1); }, &UIUpdateMedium},
        {"a start value typed",
         [](ChartViewerPanel* p) {
             // A failed ASSERT inside a lambda leaves only the lambda. The failure is recorded,
             // and the test then stops at the wait that follows the change.
             ASSERT_TRUE(guitest::TypeAndEnter(Field(p, ChartViewerPanel::kStartValueId), "5"));
         },
         &UIUpdateStartValue},
        {"an end value typed",
         [](ChartViewerPanel* p) { ASSERT_TRUE(guitest::TypeAndEnter(Field(p, ChartViewerPanel::kEndValueId), "60")); },
         &UIUpdateEndValue},
        {"a temperature typed",
         [](ChartViewerPanel* p) { ASSERT_TRUE(guitest::TypeAndEnter(Fields(p->GetWaterParameterPanel())[1], "18")); },
         &UIUpdateSetParameter},
        {"the language changed",
         [](ChartViewerPanel* p) {
             // The event is handled before ProcessEvent returns, but the test waits for the
             // viewer's answer in the same way as for the other cases.
             wxCommandEvent event(dvLOCALIZE_EVENT);
             p->GetEventHandler()->ProcessEvent(event);
         },
         &UICallbackUpdateChart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartViewerPanel* panel = ShowViewer();
        c.change(panel);
        // Waits for the first event, then Settle gives a surplus one the time to arrive. Comparing
        // right after the first would miss an event posted twice.
        ASSERT_TRUE(testsupport::RunLoopUntil([&] { return PostedInAll() >= 1; }));
        guitest::Settle();
        EXPECT_EQ(posted[static_cast<wxEventType>(*c.posts)], 1);
        EXPECT_EQ(PostedInAll(), 1);
        // Counters and viewer are both cleared away, so the next case starts from zero with only
        // its own viewer in the frame.
        posted.clear();
        panel->Destroy();
    }
}

// The third field of the water panel belongs to the third parameter set, so 35 typed at index 2
// has to come back in sets[2], in degrees Celsius.
TEST_F(ChartViewerPanelTest, TypedValuesAreWhatTheChartSideReads) {
    ChartViewerPanel* panel = ShowViewer();
    ASSERT_TRUE(guitest::TypeAndEnter(Field(panel, ChartViewerPanel::kStartValueId), "2.5"));
    // The Enter key must reach its field before the focus moves on.
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return posted[UIUpdateStartValue] >= 1; }));
    ASSERT_TRUE(guitest::TypeAndEnter(Fields(panel->GetWaterParameterPanel())[2], "35"));
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return posted[UIUpdateSetParameter] >= 1; }));
    EXPECT_EQ(panel->DoGetStartValue(), 2.5);
    const std::vector<ChartSetParameter> sets = panel->DoGetSetParameter();
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(std::get<Temperature>(sets[2]), Temperature(35.0, TemperatureUnit::Celsius));

    // Setting one end from the chart side must leave the other field alone, here the typed 2.5.
    panel->DoSetEndValue(80.0);
    EXPECT_EQ(Field(panel, ChartViewerPanel::kEndValueId)->GetValue(), wxS("80"));
    EXPECT_EQ(Field(panel, ChartViewerPanel::kStartValueId)->GetValue(), wxS("2.5"));
}

// Bed expansion takes three temperatures for the media tried here. For the pressure drop the
// medium decides: water takes temperatures, the second medium pairs of temperature and viscosity,
// and the third has no sets at all.
TEST_F(ChartViewerPanelTest, TheParameterSetsFollowMediumAndDiagramType) {
    struct Case {
        const char* name;
        int medium; // position in kMedia, which is its id
        int diagram;
        std::size_t sets;
        bool temperaturesOnly;
    };
    const Case cases[] = {
        {"water, pressure drop", 0, 0, 3, true},           {"another medium, bed expansion", 1, 1, 3, true},
        {"another medium, pressure drop", 1, 0, 3, false}, {"a third medium, pressure drop", 2, 0, 0, true},
        {"a third medium, bed expansion", 2, 1, 3, true},
    };
    // One viewer serves all cases, so each case sets both medium and diagram type and does not
    // depend on the one before.
    ChartViewerPanel* panel = ShowViewer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->DoSetMediumSelection(static_cast<MEDIUM>(c.medium));
        Choices(panel)[1]->SetSelection(c.diagram);
        const std::vector<ChartSetParameter> sets = panel->DoGetSetParameter();
        // Stops the test on a wrong number, because the loop that follows would accept an empty
        // list without any check. That is also why the flag means nothing in the case with 0 sets.
        ASSERT_EQ(sets.size(), c.sets);
        for (const ChartSetParameter& set : sets)
            EXPECT_EQ(std::holds_alternative<Temperature>(set), c.temperaturesOnly);
    }
    panel->DoSetMediumSelection(MEDIUM_OTHER);
    Choices(panel)[1]->SetSelection(0);
    // The fetch throws if the set holds a temperature only, so it also checks the kind. The first
    // pair starts at 10 degrees Celsius and a viscosity of 20.
    const auto first = std::get<std::tuple<Temperature, curve_calculations::Viscosity>>(panel->DoGetSetParameter()[0]);
    EXPECT_EQ(std::get<0>(first), Temperature(10.0, TemperatureUnit::Celsius));
    EXPECT_EQ(std::get<1>(first).value, 20.0);
}

// The ids 5, 0 and 1 differ from their positions. Selecting by id would find Oil and give back 1;
// selecting by position finds Brine and gives 0. The getter thus returns an id although the setter
// takes a position.
TEST_F(ChartViewerPanelTest, TheMediumIsSelectedByPosition) {
    ChartViewerPanel* panel = ShowViewer({{5, wxS("Water")}, {0, wxS("Brine")}, {1, wxS("Oil")}});
    panel->DoSetMediumSelection(MEDIUM_OTHER);
    EXPECT_EQ(panel->DoGetMediumSelection(), 0) << "position 1 holds the item of id 0";
    guitest::Settle();
    EXPECT_EQ(PostedInAll(), 0) << "the chart side's setters post nothing";
    panel->DoEnableMediumSelection(false);
    EXPECT_FALSE(Choices(panel)[2]->IsEnabled());
    // Switches the parameter panels by itself; the test changes no medium for it.
    panel->DoUseViscosityAndTemperaturePanel();
    EXPECT_FALSE(panel->GetWaterParameterPanel()->IsShown());
    EXPECT_TRUE(panel->GetOtherMediumParameterPanel()->IsShown());
}

// A command event travels up to the parent windows unless a handler keeps it. The viewer has to
// keep this one and post its own request for a chart instead.
TEST_F(ChartViewerPanelTest, TheLanguageEventStopsAtTheViewer) {
    ChartViewerPanel* panel = ShowViewer();
    int reachedFrame = 0;
    Frame()->Bind(dvLOCALIZE_EVENT, [&](wxCommandEvent&) { ++reachedFrame; });
    wxCommandEvent event(dvLOCALIZE_EVENT);
    panel->GetEventHandler()->ProcessEvent(event);
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return PostedInAll() >= 1; }));
    EXPECT_EQ(posted[UICallbackUpdateChart], 1);
    EXPECT_EQ(reachedFrame, 0);
}

// The logo is 140 by 35 and comes out 70 high. The factor is 2, so the width must become 280 for
// the proportions to hold.
TEST_F(ChartViewerPanelTest, LogosAreScaledToTheirChartHeight) {
    testsupport::TempDir dir;
    wxImage logo(140, 35);
    logo.SetRGB(wxRect(0, 0, 140, 35), 20, 80, 160);
    wxMemoryOutputStream png;
    ASSERT_TRUE(logo.SaveFile(png, wxBITMAP_TYPE_PNG));
    // The string needs its full length before the copy, because CopyTo writes into existing
    // memory.
    std::string bytes(png.GetLength(), '\0');
    png.CopyTo(bytes.data(), bytes.size());
    {
        // Only the product's logo: the maker's is missing.
        wxFFileOutputStream out(wxString::FromUTF8((dir.Path() / "aquabase.zrc").string()));
        wxZipOutputStream zip(out);
        zip.PutNextEntry(wxS("delvaris-logo.png"));
        zip.Write(bytes.data(), bytes.size());
        ASSERT_TRUE(zip.Close());
    }
    // The path is static and shared by all tests. It must point to the archive before the viewer
    // is made, since the logos are read from there, and is put back right after that.
    const wxString saved = ImageLoader::m_dataPath;
    ImageLoader::Init(wxString::FromUTF8(dir.Path().string()));
    ChartViewerPanel* panel = ShowViewer();
    ImageLoader::Init(saved);
    EXPECT_EQ(panel->GetProductLogo().GetWidth(), 280);
    EXPECT_EQ(panel->GetProductLogo().GetHeight(), 70);
    // The point is the middle of the scaled picture, away from the edges. The channels 20, 80 and
    // 160 are 0x14, 0x50 and 0xA0, and the top byte 0 means opaque.
    EXPECT_EQ(panel->GetProductLogo().GetPixel(140, 35), 0x001450A0u) << "an image without alpha is opaque";
    EXPECT_EQ(panel->GetMakerLogo().GetWidth(), 0) << "a missing logo gives an empty area";
}

TEST_F(ChartViewerPanelTest, ExportWritesTheShownChartOnly) {
    testsupport::TempDir dir;
    const std::filesystem::path png = dir.File("chart.png");
    const std::filesystem::path other = dir.File("kept.txt");
    ASSERT_TRUE(testsupport::WriteFileBytes(other, "old content"));
    ChartViewerPanel* panel = ShowViewer();
    auto* button = dynamic_cast<wxButton*>(panel->FindWindow(ChartViewerPanel::kExportId));
    // The click goes straight to the button's handler, so it arrives even while the button is
    // disabled. The export code itself therefore has to cope with a viewer that has no chart.
    const auto press = [&] {
        wxCommandEvent click(wxEVT_BUTTON, ChartViewerPanel::kExportId);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    };

    // Without a chart no save dialog opens (an unexpected one fails the test).
    press();
    EXPECT_FALSE(std::filesystem::exists(png));

    auto picture = std::make_unique<chart::LineChart>(480, 320);
    picture->SetXAxis(wxS("Flow velocity [m/h]"), 0.0, 100.0);
    picture->AddSeries({wxS("10 °C"), 0x0000FF, {{0.0, 0.0}, {100.0, 40.0}}});
    // The viewer takes over the chart, so `picture` is empty afterwards. Having a chart is what
    // enables the button.
    panel->SetChart(std::move(picture));
    EXPECT_TRUE(button->IsEnabled());

    struct Case {
        const char* name;
        std::filesystem::path path;
        int answer;
        bool error;
    };
    const Case cases[] = {
        {"cancelled: nothing written", png, wxID_CANCEL, false},
        {"a PNG file", png, wxID_OK, false},
        {"a file of no picture type: reported, the old content stays", other, wxID_OK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxString wildcard;
        // A new capture for each case, so a message from one case cannot count for the next.
        testsupport::LogCapture log;
        // The macro fails the test if the press opens no save dialog. The wildcard is filled in
        // while the dialog is being answered, so it can be read only after this line.
        wxTEST_DIALOG(press(), SaveChartAs(wxString::FromUTF8(c.path.string()), &wildcard, c.answer));
        // The PNG type offered matches PNG files.
        wxStringTokenizer parts(wildcard, wxS("|"));
        ASSERT_TRUE(parts.HasMoreTokens());
        // A wildcard lists description and pattern in turn, separated by bars. The first part is
        // only the description; the next is the pattern to test.
        parts.GetNextToken();
        EXPECT_TRUE(wxMatchWild(parts.GetNextToken(), wxS("export_chart.png"))) << wildcard;
        // All messages are searched, because the expected one need not be the first.
        const bool reported = std::any_of(log.Messages().begin(), log.Messages().end(), [](const wxString& m) {
            return m.Contains(wxS("Cannot save current contents in file"));
        });
        EXPECT_EQ(reported, c.error) << (log.Messages().empty() ? wxString() : log.Messages().front());
    }
    // A PNG file starts with a byte that is no letter, followed by the three letters, hence the
    // offset of 1.
    EXPECT_EQ(testsupport::ReadFileBytes(png).substr(1, 3), "PNG");
    EXPECT_EQ(testsupport::ReadFileBytes(other), "old content");
}

// ---- The host's chart side on the sample catalogue --------------------------------------------

class ResinChartsTest : public guitest::ProjectPanelFixture {
protected:
    // The image path has to be set before the viewer is made. Only the first call remembers the
    // old path; a second one would otherwise remember the replacement, and TearDown would put back
    // the wrong one.
    ChartViewerPanel* ShowHostViewer() {
        // The logos of the host's image archive (the test's own path is
        // kept once, for a test that shows several viewers).
        if (!replaced) saved = ImageLoader::m_dataPath;
        replaced = true;
        ImageLoader::Init(wxString::FromUTF8((testsupport::SourceDir() / "data").string()));
        // The host's window size for the viewer.
        Frame()->SetSize(Frame()->FromDIP(wxSize(800, 860)));
        return ShowPanel(aquahost::MakeResinChartViewer(PanelParent()), CreateIexProject());
    }
    // The window as the screen shows it now (build/screenshots/<name>.png).
    bool Picture(const std::string& name) { return widgettest::Screenshot(Frame(), name).IsOk(); }
    // `saved` is filled by ShowHostViewer, which each test of this fixture calls. The path is
    // restored even when a test stops early, because TearDown still runs then.
    void TearDown() override {
        ImageLoader::Init(saved);
        guitest::ProjectPanelFixture::TearDown();
    }
    // Needs a viewer that already has a chart; GetChart is used without a check for null.
    static std::vector<wxString> SeriesNames(const ChartViewerPanel* panel) {
        std::vector<wxString> names;
        for (const chart::Series& s : panel->GetChart()->GetSeries()) names.push_back(s.name);
        return names;
    }

    wxString saved;
    bool replaced = false;
};

// Goes through the choices in one viewer: water, then the other medium, then bed expansion. Each
// choice posts an event that the host answers with a new chart, so the test waits for the new
// curve names before it looks at points.
TEST_F(ResinChartsTest, TheChartFollowsTheUsersChoices) {
    ChartViewerPanel* panel = ShowHostViewer();
    ASSERT_NE(panel->GetChart(), nullptr);
    EXPECT_EQ(panel->DoGetResinSelection(), "A 420 SBA") << "the first resin by name";
    EXPECT_EQ(SeriesNames(panel), (std::vector<wxString>{wxS("10 °C"), wxS("15 °C"), wxS("20 °C")}));
    // These references point into the current chart, so they are used only before the next choice
    // replaces it.
    const auto& colder = panel->GetChart()->GetSeries()[0].points.back();
    const auto& warmer = panel->GetChart()->GetSeries()[2].points.back();
    EXPECT_EQ(colder.first, 100.0);
    EXPECT_GT(colder.second, warmer.second) << "colder water, higher pressure drop";
    // The pressure drop grows in proportion to the velocity: 0.55 times 100 m/h gives 55, with 0.5
    // allowed either way.
    EXPECT_NEAR(warmer.second, 0.55 * 100.0, 0.5) << "the coefficient at 20 degrees Celsius";
    Picture("chart-viewer-pressure-drop");
    ASSERT_TRUE(panel->GetChart()->MakeChart(
        wxString::FromUTF8((testsupport::BinaryDir() / "screenshots" / "chart-export.png").string())));

    std::vector<dvChoice*> choices;
    for (wxWindow* child : panel->GetChildren())
        if (auto* choice = dynamic_cast<dvChoice*>(child)) choices.push_back(choice);
    ASSERT_EQ(choices.size(), 3u);

    guitest::Choose(choices[2], 1);
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return panel->GetOtherMediumParameterPanel()->IsShown(); }));
    // The parameter panel may switch before the chart is replaced, so the new names are awaited
    // separately. "cP" occurs only in names of curves with a viscosity.
    ASSERT_TRUE(testsupport::RunLoopUntil(
        [&] { return SeriesNames(panel).size() == 3 && SeriesNames(panel)[0].Contains("cP"); }));
    EXPECT_EQ(SeriesNames(panel)[0], wxS("10 °C, 20 cP"));
    Picture("chart-viewer-other-medium");

    guitest::Choose(choices[1], 1);
    // The other medium is still selected at this moment. The host has to set it back to water and
    // lock the choice, since this diagram type accepts nothing else.
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !choices[2]->IsEnabled(); }));
    EXPECT_EQ(panel->DoGetMediumSelection(), MEDIUM_WATER) << "bed expansion is a law of water";
    EXPECT_TRUE(panel->GetWaterParameterPanel()->IsShown());
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return SeriesNames(panel)[0] == wxS("10 °C"); }));
    const auto& expansion = panel->GetChart()->GetSeries()[2].points;
    // A tenth of the way through evenly spaced points from 0 to 100 is 10 m/h; with 101 points
    // that is index 10. The expected value is 8 times 10 to the power 1.05, about 89.8.
    EXPECT_NEAR(expansion[expansion.size() / 10].second, 8.0 * std::pow(10.0, 1.05), 0.5)
        << "the law's percentage at 10 m/h and 20 degrees Celsius";
    Picture("chart-viewer-bed-expansion");
}

// The end is still 100, so a start of 150 would turn the range round. The old start must come back
// in the viewer's value and in the text of the field.
TEST_F(ResinChartsTest, ARangeTheModelRefusesIsExplained) {
    ChartViewerPanel* panel = ShowHostViewer();
    testsupport::LogCapture log;
    wxTextCtrl* start = dynamic_cast<wxTextCtrl*>(panel->FindWindow(ChartViewerPanel::kStartValueId));
    ASSERT_TRUE(guitest::TypeAndEnter(start, "150"));
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !log.Messages().empty(); }));
    EXPECT_EQ(log.Messages().front(), wxS("The start value must be less than the end value."));
    EXPECT_EQ(panel->DoGetStartValue(), 0.0);
    EXPECT_EQ(start->GetValue(), wxS("0"));
}

// The largest double is about 1.8e308. From -1e308 to 1e308 the span would be 2e308, which
// overflows to infinity, while either end with the other at its start value of 0 or 100 spans only
// about 1e308.
TEST_F(ResinChartsTest, ARangeTooWideToScaleIsRefusedAndExplained) {
    struct Case {
        // `start` and `end` are the range after the first entry, which also has to be the range
        // after the refused second one.
        const char* name;
        int firstId;
        const char* first;
        int secondId;
        const char* second;
        double start;
        double end;
    };
    // Each end alone is a number the fields take; together their span is
    // no number a chart can divide by.
    const Case cases[] = {
        {"the end after the start", ChartViewerPanel::kStartValueId, "-1e308", ChartViewerPanel::kEndValueId, "1e308",
         -1e308, 100.0},
        {"the start after the end", ChartViewerPanel::kEndValueId, "1e308", ChartViewerPanel::kStartValueId, "-1e308",
         0.0, 1e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartViewerPanel* panel = ShowHostViewer();
        // The controller is the viewer's client object, and `model` refers into it, so it may be
        // used only until the viewer is destroyed.
        const auto& model = dynamic_cast<aquahost::ResinChartController*>(panel->GetClientObject())->GetModel();
        auto* first = dynamic_cast<wxTextCtrl*>(panel->FindWindow(c.firstId));
        auto* second = dynamic_cast<wxTextCtrl*>(panel->FindWindow(c.secondId));
        testsupport::LogCapture log;
        ASSERT_TRUE(guitest::TypeAndEnter(first, c.first));
        // Waits on the model and not on the field, because the typed text is in the field before
        // the host has accepted it.
        ASSERT_TRUE(testsupport::RunLoopUntil([&] {
            return model.DoGetStartValue() == c.start && model.DoGetEndValue() == c.end;
        })) << "one end alone is taken";
        // Remembered before the second entry, so that the text can be compared with what stood
        // there before the refusal.
        const wxString shown = second->GetValue();
        ASSERT_TRUE(guitest::TypeAndEnter(second, c.second));
        ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !log.Messages().empty(); }));
        EXPECT_EQ(log.Messages().front(), wxS("The range from the start value to the end value is too wide to draw."));
        EXPECT_EQ(model.DoGetStartValue(), c.start) << "the old range stays";
        EXPECT_EQ(model.DoGetEndValue(), c.end);
        EXPECT_EQ(panel->DoGetStartValue(), c.start);
        EXPECT_EQ(panel->DoGetEndValue(), c.end);
        EXPECT_EQ(second->GetValue(), shown);
        // The next case needs a viewer with the range 0 to 100 again.
        panel->Destroy();
    }
}

// "1e" is the beginning of a number with an exponent but no number yet. The reason appears in the
// status bar, whereas a refused range is reported through the log. Value and text both return to
// 100.
TEST_F(ResinChartsTest, TextThatIsNoNumberIsRefusedAndExplained) {
    ChartViewerPanel* panel = ShowHostViewer();
    wxTextCtrl* end = dynamic_cast<wxTextCtrl*>(panel->FindWindow(ChartViewerPanel::kEndValueId));
    ASSERT_TRUE(guitest::TypeAndEnter(end, "1e"));
    EXPECT_TRUE(testsupport::RunLoopUntil([&] { return !Frame()->GetStatusBar()->GetStatusText(0).empty(); }))
        << "the status bar says why";
    EXPECT_EQ(panel->DoGetEndValue(), 100.0);
    EXPECT_EQ(end->GetValue(), wxS("100"));
}

// The units are switched while the viewer is open, so the pictures show it adapting. Only the
// taking of each picture is checked, not what it shows.
TEST_F(ResinChartsTest, ScreenshotsInBothUnitSystems) {
    ShowHostViewer();
    for (const char* units : {"iso", "us"}) {
        SCOPED_TRACE(units);
        SwitchUnits(units);
        EXPECT_TRUE(Picture(std::string("resin-charts-") + units));
    }
}

} // namespace
