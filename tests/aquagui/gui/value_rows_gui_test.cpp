// Value rows bound to details (numbers in a unit system, texts), the output
// row, and the country-and-place row with typed and chosen countries.
#include <aquagui/controls/dv_autocombobox.h>
#include <aquagui/controls/dv_data_combination.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_text_controls.h>

#include "../aquagui_test_units.h"
#include "gui_support.h"
#include "controls_fixture.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <memory>
#include <vector>

namespace {

using guitest::Settle;

using guitest::ControlsFixture;
using guitest::MakeDetail;
using guitest::MakeDoubleDetail;

// Puts value rows on a panel and checks that the shown text, the detail behind it and the change
// events to the parent stay in step. A detail keeps its number in ISO units; Localize shows it in
// the chosen unit system, and a commit converts the typed number back, stores it and raises
// dvCHANGE_EVENT if the detail really changed. The fixture collects the ids of these events in one
// list, which the number, text and country tests all read. A row works on its details through
// pointers, so the details are fixture members or are declared before the row.
class ValueRows : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        // The base set-up has to run first, as it creates the panel. Binding here works because
        // command events travel from a control up to its parents.
        panel->Bind(dvCHANGE_EVENT, [this](wxCommandEvent& e) { changes.push_back(e.GetId()); });
        flow.SetMinValue(2.271247);
        flow.SetMaxValue(227.1247);
    }
    DataCombinationConfig Config() const {
        DataCombinationConfig config;
        config.parent = panel;
        // The limits are given in ISO, like the detail's own: 2.271247 and 227.1247 m3/h are 10
        // and 1000 gpm.
        config.minimum = 2.271247;
        config.maximum = 227.1247;
        config.labelSuffix = wxS(":");
        return config;
    }
    // Commits the text as the user does: typed, then Enter.
    void Commit(DvTextCtrl* text, const wxString& value) {
        Enter(text, value);
        // The event is handed to the control directly, so no focus and no simulated key is needed.
        // It still passes the validator first, as a real Enter does.
        wxCommandEvent enter(wxEVT_TEXT_ENTER, text->GetId());
        enter.SetEventObject(text);
        text->ProcessWindowEvent(enter);
        Settle();
    }
    static int IndexInSizer(wxSizer* sizer, wxWindow* window) {
        // Spacers and nested sizers have no window and are passed over; -1 means the window is not
        // directly in this sizer.
        for (size_t i = 0; i < sizer->GetItemCount(); ++i)
            if (sizer->GetItem(i)->GetWindow() == window) return static_cast<int>(i);
        return -1;
    }

    static constexpr int kId = 7301;
    // Members are built in this order and destroyed in reverse, so the unit systems exist for the
    // whole life of the detail below.
    guitest::UnitSystemsScope units;
    DetailData flow = MakeDoubleDetail("flow", "m3/h", 22.71247);
    std::vector<int> changes;
};

TEST_F(ValueRows, NumberRowShowsIsoUntilLocalizedAndFollowsTheUnitSystem) {
    InputCombination<double> row(kId, wxS("Flow"), wxS("m3/h"), &flow, Config());
    sizer->Add(row.GetSizer());
    panel->Layout();
    EXPECT_EQ(row.GetTextCtrl()->GetValue(), wxS("22.71247"));
    EXPECT_EQ(row.GetTextCtrl()->GetSize().GetWidth(), 80);
    EXPECT_TRUE(row.GetTextCtrl()->HasFlag(wxTE_RIGHT));
    EXPECT_EQ(row.GetTextCtrl()->GetBackgroundColour(), wxColour(255, 248, 208));
    EXPECT_EQ(row.GetLabelCtrl()->GetLabel(), wxS("Flow:"));
    EXPECT_EQ(row.GetId(), kId);
    EXPECT_LT(IndexInSizer(row.GetSizer(), row.GetTextCtrl()), IndexInSizer(row.GetSizer(), row.GetUnitLabel()));

    // One gpm is 0.2271247 m3/h, so 22.71247 becomes 100. The validator's limits are converted
    // along with it; if they stayed in ISO, a typed gpm number would be compared with m3/h.
    row.Localize("us");
    EXPECT_EQ(row.GetTextCtrl()->GetValue(), wxS("100"));
    EXPECT_EQ(row.GetUnitLabel()->GetLabel(), wxS("[gpm]"));
    auto* validator = dynamic_cast<DoubleValidator*>(row.GetTextCtrl()->GetValidator());
    ASSERT_NE(validator, nullptr);
    EXPECT_NEAR(validator->GetMinValue(), 10.0, 1e-9);
    EXPECT_NEAR(validator->GetMaxValue(), 1000.0, 1e-9);
}

TEST_F(ValueRows, RowThatDoesNotFollowStaysIso) {
    DataCombinationConfig config = Config();
    // Such a row ignores the "us" below for all three parts: number, unit label and limits stay in
    // m3/h.
    config.followsDisplayUnitSystem = false;
    config.unitBeforeValue = true;
    InputCombination<double> row(kId, wxS("Flow"), wxS("m3/h"), &flow, config);
    sizer->Add(row.GetSizer()); // the sizer the row made belongs to the panel's
    row.Localize("us");
    EXPECT_EQ(row.GetTextCtrl()->GetValue(), wxS("22.71247"));
    EXPECT_EQ(row.GetUnitLabel()->GetLabel(), wxString::FromUTF8("[" + guitest::kCubicPerHour + "]"));
    auto* validator = dynamic_cast<DoubleValidator*>(row.GetTextCtrl()->GetValidator());
    EXPECT_NEAR(validator->GetMaxValue(), 227.1247, 1e-9);
    EXPECT_LT(IndexInSizer(row.GetSizer(), row.GetUnitLabel()), IndexInSizer(row.GetSizer(), row.GetTextCtrl()))
        << "unit before value";
}

TEST_F(ValueRows, CommitWritesIsoAndTellsTheParentOncePerChange) {
    InputCombination<double> row(kId, wxS("Flow"), wxS("m3/h"), &flow, Config());
    sizer->Add(row.GetSizer());
    row.Localize("us");
    struct Case {
        const char* name;
        const wchar_t* typed;
        double iso;
        size_t changes;
        const wchar_t* shown;
    };
    // The cases build on each other, and the changes column is a running total. Typing 100 gives
    // 22.71247 again, so nothing is reported. 200 gives 200 × 0.2271247 = 45.42494 and the first
    // event. "abc" keeps that number and shows "200" again, and 50 gives 11.356235 and the second
    // event.
    const Case cases[] = {
        {"same number", L"100", 22.71247, 0, L"100"},
        {"new number", L"200", 45.42494, 1, L"200"},
        {"not a number is rejected", L"abc", 45.42494, 1, L"200"},
        {"number again", L"50", 11.356235, 2, L"50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Commit(row.GetTextCtrl(), c.typed);
        EXPECT_NEAR(flow.GetDoubleValue(), c.iso, 1e-9);
        EXPECT_EQ(changes.size(), c.changes);
        EXPECT_EQ(row.GetTextCtrl()->GetValue(), wxString(c.shown));
    }
    for (int id : changes) EXPECT_EQ(id, kId);
}

TEST_F(ValueRows, ValueBeyondTheLimitsIsColouredAndStoredWithItsRangeFlag) {
    DataCombinationConfig config = Config();
    config.validatorFlags = ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum;
    InputCombination<double> row(kId, wxS("Flow"), wxS("m3/h"), &flow, config);
    sizer->Add(row.GetSizer()); // the sizer the row made belongs to the panel's
    // The row has not been localized, so 500 is read as m3/h. It exceeds 227.1247, but with the
    // two flagging bits it is stored as typed instead of being cut to the maximum.
    Commit(row.GetTextCtrl(), wxS("500"));
    EXPECT_DOUBLE_EQ(flow.GetDoubleValue(), 500.0);
    row.TransferDetailToWindow();
    EXPECT_EQ(flow.GetRangeFlag(), 1);
    EXPECT_EQ(row.GetTextCtrl()->GetBackgroundColour(), ValidatorColours::AboveMaximum());
}

TEST_F(ValueRows, TextRowCommitsItsText) {
    DetailData name = MakeDetail("name", "string", "");
    name.SetValue(wxString(wxS("Plant A")));
    InputCombination<wxString> row(kId, wxS("Name"), wxString(), &name, Config());
    sizer->Add(row.GetSizer()); // the sizer the row made belongs to the panel's
    EXPECT_EQ(row.GetTextCtrl()->GetValue(), wxS("Plant A"));
    row.SetStatusBar(statusBar); // nothing for a text row
    // Committing the stored text again must stay silent; only the different "Plant B" is written
    // and reported.
    Commit(row.GetTextCtrl(), wxS("Plant A"));
    EXPECT_TRUE(changes.empty());
    Commit(row.GetTextCtrl(), wxS("Plant B"));
    EXPECT_EQ(name.GetStringValue(), wxS("Plant B"));
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(ValueRows, OutputRowNeverWrites) {
    DetailData permeate = MakeDoubleDetail("permeate", "m3/h", 17.03435);
    OutputCombination<double> row(wxS("Permeate flow"), wxS("m3/h"), &permeate, Config());
    sizer->Add(row.GetSizer()); // the sizer the row made belongs to the panel's
    EXPECT_FALSE(row.GetTextCtrl()->IsEditable());
    EXPECT_EQ(row.GetTextCtrl()->GetBackgroundColour(), *wxWHITE);
    // Sends the row the same Enter as an input row gets, to show that an output row neither writes
    // its detail nor reports a change.
    Commit(row.GetTextCtrl(), wxS("99"));
    EXPECT_DOUBLE_EQ(permeate.GetDoubleValue(), 17.03435);
    EXPECT_TRUE(changes.empty());
    // The panel computed a new value and shows it.
    permeate.SetValue(22.71247);
    // Localize reads the detail afresh, so the new value appears without a separate transfer.
    row.Localize("us");
    EXPECT_EQ(row.GetTextCtrl()->GetValue(), wxS("100"));
}

TEST_F(ValueRows, EnableAndStatusBar) {
    DataCombinationConfig config = Config();
    config.validatorFlags = ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum;
    InputCombination<double> row(kId, wxS("Flow"), wxS("m3/h"), &flow, config);
    row.Localize("us");
    sizer->Add(row.GetSizer());
    row.SetStatusBar(statusBar);
    row.EnableCtrl(false);
    EXPECT_FALSE(row.GetTextCtrl()->IsEnabled());
    EXPECT_TRUE(row.GetLabelCtrl()->IsEnabled());
    // A disabled control cannot take the focus, so it is enabled again before the hints are
    // checked.
    row.EnableCtrl(true);
    ASSERT_TRUE(Focus(row.GetTextCtrl()));
    EXPECT_EQ(statusBar->GetStatusText(0), wxS("Min: 10")) << "the validator's hints, in the shown system";
    EXPECT_EQ(statusBar->GetStatusText(1), wxS("Max: 1000"));
}

// ---------------------------------------------------------------------------
// Country and place

const std::vector<std::pair<wxString, wxString>> kCountries{
    {wxS("DE"), wxS("Germany")}, {wxS("FR"), wxS("France")}, {wxS("GR"), wxS("Greece")}};

// Adds a country box and a place row to the fixture. The inherited change list tells them apart by
// id, while comboEvents counts the box's own events, whether or not they lead to a change.
class CountryPlace : public ValueRows {
protected:
    std::unique_ptr<CountryPlaceCombination> Make() {
        CountryPlaceCombinationConfig config;
        config.countryDetail = &country;
        config.placeDetail = &place;
        config.label = wxS("Country");
        config.placeLabel = wxS("Place");
        config.sizer = sizer;
        config.parent = panel;
        config.countries = kCountries;
        config.countryBoxId = kBoxId;
        config.placeTextId = kPlaceId;
        auto row = std::make_unique<CountryPlaceCombination>(config);
        panel->Layout();
        // The counter is bound after construction and so counts nothing the constructor raises.
        // Handlers bound later are called first; without Skip, those bound earlier on the box
        // would miss the event.
        row->GetCountryBox()->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
            ++comboEvents;
            e.Skip();
        });
        return row;
    }
    bool Type(dvAutoComboBox* box, const char* keys) {
        if (!Focus(box)) return false;
        box->ChangeValue(wxString());
        box->SetInsertionPoint(0);
        Settle();
        // One event is expected for each key, so "fr" waits for two more than before. The starting
        // count is taken after the box has been emptied and has settled, so that clearing it
        // cannot be mistaken for a key.
        const int expected = comboEvents + static_cast<int>(strlen(keys));
        wxUIActionSimulator simulator;
        simulator.Text(keys);
        return testsupport::RunLoopUntil([&] { return comboEvents >= expected; });
    }

    static constexpr int kBoxId = 7311;
    static constexpr int kPlaceId = 7312;
    DetailData country = MakeDetail("country", "string", "");
    DetailData place = MakeDetail("place", "string", "");
    int comboEvents = 0;

    void SetUp() override {
        // Runs the inherited set-up first, then gives both details an empty text, so that a test
        // without a country of its own starts with none.
        ValueRows::SetUp();
        country.SetValue(wxString());
        place.SetValue(wxString());
    }
};

TEST_F(CountryPlace, ShowsTheDetailCountryAfterTheFirstTransfer) {
    country.SetValue(wxString(wxS("FR")));
    place.SetValue(wxString(wxS("Lyon")));
    auto row = Make();
    // The two halves differ: the place row shows its text from the start, the country box only
    // after a transfer.
    EXPECT_TRUE(row->GetCountryBox()->GetValue().empty()) << "construction shows no country";
    EXPECT_EQ(row->GetPlaceRow()->GetTextCtrl()->GetValue(), wxS("Lyon"));
    row->TransferDetailToWindow();
    EXPECT_EQ(row->GetCountryBox()->GetValue(), wxS("France"));
    // The combination has no id of its own; its changes carry the id of the box or of the place
    // text.
    EXPECT_EQ(row->GetId(), -1);
    // An unknown id leaves the text as it was.
    country.SetValue(wxString(wxS("XX")));
    // "XX" is not in the list, so there is no name to show, and France stays although the detail
    // now says something else.
    row->TransferDetailToWindow();
    EXPECT_EQ(row->GetCountryBox()->GetValue(), wxS("France"));
}

TEST_F(CountryPlace, LocalizeTranslatesLabelsAndTheShownCountry) {
    // The translations must be active before the row is made, because its label is already
    // translated during construction.
    guitest::GermanTranslations german;
    ASSERT_TRUE(german.Ok());
    country.SetValue(wxString(wxS("DE")));
    auto row = Make();
    EXPECT_EQ(row->GetLabelCtrl()->GetLabel(), wxS("Land:"));
    // Localize also fills the country box from the detail, so no transfer is needed before
    // "Deutschland" appears.
    row->Localize("iso");
    EXPECT_EQ(row->GetCountryBox()->GetValue(), wxS("Deutschland"));
    EXPECT_EQ(row->GetPlaceRow()->GetLabelCtrl()->GetLabel(), wxS("Ort:"));
}

TEST_F(CountryPlace, ChoosingTheStoredCountryWritesNothingAnotherWritesOnce) {
    country.SetValue(wxString(wxS("FR")));
    auto row = Make();
    row->TransferDetailToWindow();
    // Positions follow the country list: 0 is DE, 1 is FR and 2 is GR. Choosing 1 matches the
    // stored FR and changes nothing; choosing 2 stores GR.
    row->GetCountryBox()->SelectWithEvent(1);
    Settle();
    EXPECT_TRUE(changes.empty());
    row->GetCountryBox()->SelectWithEvent(2);
    Settle();
    EXPECT_EQ(country.GetStringValue(), wxS("GR"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], kBoxId);
}

TEST_F(CountryPlace, TypedCountryWritesItsIdAndUnknownTextWritesNothing) {
    country.SetValue(wxString(wxS("DE")));
    auto row = Make();
    row->TransferDetailToWindow();
    // The "f" alone already finds France and stores FR. The "r" finds the same country, so the
    // second box event leads to no second change.
    ASSERT_TRUE(Type(row->GetCountryBox(), "fr"));
    Settle();
    EXPECT_EQ(country.GetStringValue(), wxS("FR"));
    EXPECT_EQ(changes.size(), 1u) << "f and r both show France: one change";

    changes.clear();
    ASSERT_TRUE(Type(row->GetCountryBox(), "zq"));
    Settle();
    // A text without a match stays as typed and selects nothing, so box and detail differ until
    // the next transfer.
    EXPECT_EQ(row->GetCountryBox()->GetValue(), wxS("zq"));
    EXPECT_EQ(row->GetCountryBox()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(country.GetStringValue(), wxS("FR")) << "no country matches: nothing is written";
    EXPECT_TRUE(changes.empty());
    // The panel's next transfer shows the stored country again.
    row->TransferDetailToWindow();
    EXPECT_EQ(row->GetCountryBox()->GetValue(), wxS("France"));
}

TEST_F(CountryPlace, PlaceCommitsThroughItsOwnRow) {
    auto row = Make();
    Commit(row->GetPlaceRow()->GetTextCtrl(), wxS("Bremen"));
    EXPECT_EQ(place.GetStringValue(), wxS("Bremen"));
    ASSERT_EQ(changes.size(), 1u);
    // The change carries the id of the place text and not that of the box, so the parent can tell
    // which half was edited.
    EXPECT_EQ(changes[0], kPlaceId);
    // One call on the combination reaches both controls.
    row->EnableCtrl(false);
    EXPECT_FALSE(row->GetCountryBox()->IsEnabled());
    EXPECT_FALSE(row->GetPlaceRow()->GetTextCtrl()->IsEnabled());
}

TEST_F(CountryPlace, NeedsBothDetailsAndASizer) {
    CountryPlaceCombinationConfig config;
    config.parent = panel;
    config.sizer = sizer;
    config.countryDetail = &country;
    // The place detail is left unset, and the constructor refuses this with an exception. The
    // braces matter: with round brackets the statement would declare a new variable named config
    // instead of building a row from this one.
    EXPECT_THROW(CountryPlaceCombination{config}, std::invalid_argument);
}

} // namespace
