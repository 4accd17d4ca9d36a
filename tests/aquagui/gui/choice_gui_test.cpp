// Choices with fixed keys and untranslated labels bound to string details:
// what showing a detail selects (and that it writes nothing), what choosing
// writes and posts, the errors of an empty selection, the mouse wheel and
// unit labels.
#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_events.h>

#include "../aquagui_test_units.h"
#include "controls_fixture.h"

#include <aquadata/masterdatabase.h>
#include <aquadata/pagecipher.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <stdexcept>
#include <vector>

namespace {

using guitest::Choose;
using guitest::ControlsFixture;
using guitest::MakeDetail;

// The changed flag is cleared after the value is set, so a later HasChanged() speaks only of what
// the control under test did to the detail.
DetailData StringDetail(const wxString& value) {
    DetailData detail = MakeDetail("choice", "string", "n/a");
    detail.SetValue(value);
    detail.SetChanged(false);
    return detail;
}

// Collects the ids of the dvCHANGE_EVENTs that reach the panel. The tests create their choices as
// children of that panel, and command events travel up from child to parent, so one binding there
// hears them. An empty list means that no change was reported.
class Choices : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        panel->Bind(dvCHANGE_EVENT, [this](wxCommandEvent& e) { changes.push_back(e.GetId()); });
    }
    // The keys 10 and 20 differ from the positions 0 and 1, so code that mixed up a key with an
    // index would fail these tests.
    const dvChoice::Items items{{10, wxS("Spiral wound")}, {20, wxS("Hollow fibre")}};
    std::vector<int> changes;
};

// The detail holds the untranslated label, and it is matched exactly, letter case included:
// "Hollow fibre" selects index 1, while "hollow fibre" selects nothing. A value without an entry
// must survive being shown, or merely opening a page would lose it.
TEST_F(Choices, ShowingADetailSelectsAndWritesNothing) {
    struct Case {
        const char* name;
        const wchar_t* value;
        int selection;
    };
    const Case cases[] = {
        {"second label", L"Hollow fibre", 1},
        {"empty", L"", wxNOT_FOUND},
        {"no such label", L"Tubular", wxNOT_FOUND},
        {"other case", L"hollow fibre", wxNOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailData detail = StringDetail(c.value);
        auto* choice = new dvChoice(items, &detail, panel, wxID_ANY);
        EXPECT_EQ(choice->GetSelection(), c.selection);
        EXPECT_EQ(detail.GetStringValue(), c.value);
        EXPECT_FALSE(detail.HasChanged());
        // The constructor has already shown the detail once. Showing it again must leave the value
        // alone too.
        choice->TransferDetailToWindow();
        EXPECT_EQ(detail.GetStringValue(), c.value);
        // The choice was given the address of this pass's detail, so it is destroyed before that
        // detail goes out of scope.
        choice->Destroy();
    }
}

// Only the displayed text follows the language. The key 20 and the untranslated label stay the
// same, which is what lets a stored detail be read back under any language.
TEST_F(Choices, SelectedEntryAnswersInAnyLanguage) {
    DetailData detail = StringDetail(wxS("Hollow fibre"));
    auto* choice = new dvChoice(items, &detail, panel, wxID_ANY);
    // Installed only after the choice was built, so the German entry can come only from the
    // Localize call below.
    guitest::GermanTranslations german;
    ASSERT_TRUE(german.Ok());
    choice->Localize("");
    EXPECT_EQ(choice->GetString(1), wxS("Hohlfaser"));
    EXPECT_EQ(choice->GetID(), 20);
    EXPECT_EQ(choice->GetStringUnlocalized(), wxS("Hollow fibre"));
    // Client data is an untyped pointer, so the cast has to name exactly the pair type the control
    // stores. A change of the item type must be repeated here, as the compiler would not notice.
    const auto* item = static_cast<const std::pair<long, wxString>*>(choice->GetClientData(1));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->first, 20);
}

// The getters differ without a selection: GetID and GetStringUnlocalized throw, while
// GetSelectedData answers with the first item, key 10. It throws only when there are no items to
// fall back on.
TEST_F(Choices, EmptySelectionThrowsWhereAnEntryIsNeeded) {
    DetailData detail = StringDetail(wxString());
    auto* choice = new dvChoice(items, &detail, panel, wxID_ANY);
    EXPECT_THROW(choice->GetID(), std::out_of_range);
    EXPECT_THROW(choice->GetStringUnlocalized(), std::out_of_range);
    EXPECT_EQ(choice->GetSelectedData().first, 10) << "falls back to the first item";
    auto* empty = new dvChoice(dvChoice::Items(), panel, wxID_ANY);
    EXPECT_THROW(empty->GetSelectedData(), std::out_of_range);
    // An unknown label normally falls back to the first entry, as ProgramSelectionsWrite shows.
    // With no entries there is nothing to fall back to, hence the exception.
    EXPECT_THROW(empty->SetStringSelectionFromUnlocalized(wxS("x")), std::out_of_range);
}

TEST_F(Choices, ChoosingWritesTheLabelAndPostsOneChangeEvent) {
    DetailData detail = StringDetail(wxString());
    auto* choice = new dvChoice(items, &detail, panel, 4711);
    Choose(choice, 1);
    EXPECT_EQ(detail.GetStringValue(), wxS("Hollow fibre"));
    EXPECT_TRUE(detail.HasChanged());
    // The change event is posted, not sent, so it arrives only once the event loop runs. The write
    // to the detail is already visible before that.
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !changes.empty(); }));
    // The loop runs on for a while after the first event, so that a second one would arrive and
    // make the comparison with the single id fail.
    testsupport::PumpEvents(50);
    EXPECT_EQ(changes, std::vector<int>({4711}));
}

// Selecting from code writes to the detail, unlike showing a detail. The two calls treat unknown
// input differently: the label "Tubular" falls back to entry 0 and writes "Spiral wound", whereas
// the key 99 clears the selection and leaves the last written "Hollow fibre" in place.
TEST_F(Choices, ProgramSelectionsWrite) {
    DetailData detail = StringDetail(wxString());
    auto* choice = new dvChoice(items, &detail, panel, wxID_ANY);
    choice->SetStringSelectionFromUnlocalized(wxS("Tubular"));
    EXPECT_EQ(choice->GetSelection(), 0) << "an unknown label selects the first entry";
    EXPECT_EQ(detail.GetStringValue(), wxS("Spiral wound"));
    choice->SetDefault(20);
    EXPECT_EQ(detail.GetStringValue(), wxS("Hollow fibre"));
    choice->SetDefault(99);
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(detail.GetStringValue(), wxS("Hollow fibre")) << "no selection writes nothing";
}

TEST_F(Choices, MouseWheelCanBeTurnedOff) {
    DetailData detail = StringDetail(wxS("Spiral wound"));
    auto* choice = new dvChoice(items, &detail, panel, wxID_ANY);
    sizer->Add(choice);
    panel->Layout();
    choice->DisableMouseWheelScrolling();
    EXPECT_FALSE(choice->IsMouseWheelScrollingEnabled());
    // The event is handed straight to the control, so no real mouse is needed. Rotation -120 with
    // delta 120 is one notch. ProcessWindowEvent returns true when a handler took the event
    // without skipping it, which tells the two wheel modes apart.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(choice);
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    EXPECT_TRUE(choice->ProcessWindowEvent(wheel)) << "consumed";
    EXPECT_EQ(choice->GetSelection(), 0);
    choice->EnableMouseWheelScrolling();
    wxMouseEvent again(wxEVT_MOUSEWHEEL);
    again.SetEventObject(choice);
    EXPECT_FALSE(choice->ProcessWindowEvent(again)) << "passed on to the toolkit";
}

// The entries are given as unit identifiers, and the labels depend on the unit system: with "us",
// "m3/h" reads gpm and "kPa" reads psi.
TEST_F(Choices, UnitChoiceShowsLabelsOfTheUnitSystem) {
    guitest::UnitSystemsScope units;
    DetailData detail = StringDetail(wxS("m3/h"));
    auto* choice = new dvUnitChoice(panel, {{0, wxS("m3/h")}, {1, wxS("kPa")}}, &detail, wxID_ANY);
    EXPECT_EQ(choice->GetString(0), wxS("m3/h")) << "the identifier until the first Localize";
    choice->Localize("us");
    EXPECT_EQ(choice->GetString(0), wxS("gpm"));
    EXPECT_EQ(choice->GetString(1), wxS("psi"));
    // Replaces both entries by one. The us labels are not carried over: although Localize("us")
    // came before, the new entry reads kPa and not psi.
    choice->Set({{0, wxS("kPa")}});
    EXPECT_EQ(choice->GetCount(), 1u);
    EXPECT_EQ(choice->GetString(0), wxS("kPa")) << "Set shows the iso labels";
}

// Here the key is a string, and the key rather than the label goes into the detail: picking index
// 1 shows "Multimedia filter" and writes "MMF". In contrast to dvChoice, no dvCHANGE_EVENT reaches
// the panel after a pick.
TEST_F(Choices, ChoiceAdvWritesKeysAndPostsNothing) {
    const std::vector<dvChoiceAdv::Item> keyed{{wxS("UF"), wxS("Ultrafiltration")},
                                               {wxS("MMF"), wxS("Multimedia filter")}};
    DetailData detail = StringDetail(wxString());
    // The argument order differs from dvChoice: parent and id come before the detail here.
    auto* choice = new dvChoiceAdv(keyed, panel, 4712, &detail);
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND) << "an empty detail shows no selection";
    EXPECT_TRUE(detail.GetStringValue().empty());
    EXPECT_THROW(choice->GetID(), std::out_of_range);
    Choose(choice, 1);
    EXPECT_EQ(detail.GetStringValue(), wxS("MMF"));
    EXPECT_EQ(choice->GetSelection(), 1);
    testsupport::PumpEvents(50);
    EXPECT_TRUE(changes.empty());

    // SetDefault takes a string as a key but a long as a position. "NONE" matches no key, 0L is
    // the first entry and so gives "UF", and 7L lies beyond the two entries and clears the
    // selection.
    choice->SetDefault(std::string("NONE"));
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
    choice->SetDefault(0L);
    EXPECT_EQ(choice->GetID(), wxS("UF"));
    choice->SetDefault(7L);
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND) << "an index beyond the entries";

    // The preceding call left nothing selected, so the selection found after Set can only come
    // from the value stored here.
    detail.SetValue(wxString(wxS("UF")));
    choice->Set({{wxS("UF"), wxS("Ultrafiltration")}});
    EXPECT_EQ(choice->GetSelection(), 0) << "Set selects from the detail";
}

// The sample catalogue, plain, open for the scope.
class SampleCatalogue {
public:
    // The database file has to be built from its scripts before it can be opened. The schema
    // script is listed ahead of the two sample scripts. Opening goes through static calls, so the
    // controls under test find the catalogue without being handed it.
    SampleCatalogue() {
        aquadata::BuildDatabaseOptions options;
        options.target = m_dir.Path() / "catalogue.db";
        const auto data = testsupport::SourceDir() / "data";
        options.scripts = {data / "master_schema.sql", data / "master_sample.sql", data / "catalogue_sample.sql"};
        aquadata::BuildDatabase(options);
        MasterDatabase::OpenDB(options.target.string(), DBType::SQLite);
    }
    // A destructor's body runs before the members are destroyed, so the database is closed while
    // the directory object holding its file still exists.
    ~SampleCatalogue() { MasterDatabase::CloseDB(); }
    // A copy would close the shared connection a second time, possibly while the other object
    // still relied on it.
    SampleCatalogue(const SampleCatalogue&) = delete;
    SampleCatalogue& operator=(const SampleCatalogue&) = delete;

private:
    testsupport::TempDir m_dir;
};

// The temperature acts as a lower limit on what is offered: at 50 all three resins are listed, at
// 100 only ResA. A stored "ResB" that is no longer offered therefore shows no selection, but it
// stays in the detail, unchanged. An unknown module gives an empty list rather than an error.
TEST_F(Choices, ResinChoiceListsTheOfferedResinsAndWritesNothing) {
    SampleCatalogue catalogue;
    struct Case {
        const char* name;
        const char* module;
        double minTemperature;
        const wchar_t* value;
        std::vector<wxString> entries;
        int selection;
    };
    const Case cases[] = {
        {"empty detail", "IX", 50.0, L"", {wxS("Res'Q"), wxS("ResA"), wxS("ResB")}, wxNOT_FOUND},
        {"named resin", "IX", 50.0, L"ResB", {wxS("Res'Q"), wxS("ResA"), wxS("ResB")}, 2},
        {"warmer water", "IX", 100.0, L"ResB", {wxS("ResA")}, wxNOT_FOUND},
        {"no resin", "ZZ", 0.0, L"", {}, wxNOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailData detail = StringDetail(c.value);
        auto* choice = new dvResinChoice(wxS("SAC"), wxS("CAT"), wxString::FromUTF8(c.module), wxS("SOFT"),
                                         c.minTemperature, &detail, panel, wxID_ANY);
        std::vector<wxString> entries;
        for (unsigned int i = 0; i < choice->GetCount(); ++i) entries.push_back(choice->GetString(i));
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(choice->GetSelection(), c.selection);
        if (c.selection != wxNOT_FOUND) {
            // The ids are positions plus one, so ResB at index 2 has the id 3.
            EXPECT_EQ(choice->GetID(), c.selection + 1) << "numbered from 1";
        }
        EXPECT_EQ(detail.GetStringValue(), c.value);
        EXPECT_FALSE(detail.HasChanged());
        choice->Destroy();
    }
}

TEST_F(Choices, ResinChoiceWithoutCatalogueMakesNoWindow) {
    DetailData detail = StringDetail(wxString());
    // Counted beforehand to show that a constructor that throws leaves no half-made child behind
    // in the panel.
    const size_t children = panel->GetChildren().GetCount();
    // The catalogue's own error passes (which one depends on whether a
    // session was ever opened).
    EXPECT_THROW(new dvResinChoice(wxS("SAC"), wxS("CAT"), wxS("IX"), wxS("SOFT"), 0.0, &detail, panel, wxID_ANY),
                 std::exception);
    EXPECT_EQ(panel->GetChildren().GetCount(), children);
    // No catalogue is open here either, so getting this specific type shows that a null detail is
    // refused without first needing the catalogue.
    EXPECT_THROW(new dvResinChoice(wxS("SAC"), wxS("CAT"), wxS("IX"), wxS("SOFT"), 0.0, nullptr, panel, wxID_ANY),
                 std::invalid_argument);
}

} // namespace
