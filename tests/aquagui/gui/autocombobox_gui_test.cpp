// The auto-completing combo box, typed into through the display's keyboard,
// and the row that binds one to a detail.
#include <aquagui/controls/dv_autocombobox.h>
#include <aquagui/controls/dv_choice_combinations.h>
#include <aquagui/controls/dv_events.h>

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

// The tests put a combo box on the fixture's panel, send it real keys and compare text, marked
// tail, selected index and id after each one. A test first makes a box or a row; those that type
// then call Start, which gives the focus and zeroes the event count, and Key, which returns once
// the count has grown. The row tests reuse these helpers on a box bound to the detail `country`
// and count the change events that reach the panel. Together they separate a selection event,
// which comes with every key release, from a change, which comes only when another id is written.
const dvAutoComboBox::Items kCountries{
    {wxS("DE"), wxS("Germany")}, {wxS("GR"), wxS("Greece")}, {wxS("GH"), wxS("Ghana")}};

class AutoComboBox : public ControlsFixture {
protected:
    // The panel owns the new box, so tests keep a plain pointer. The handler is bound after
    // construction and records only later events; it skips each event so that the box's other
    // handlers still see it.
    dvAutoComboBox* MakeBox(const dvAutoComboBox::Items& items = kCountries) {
        auto* box = new dvAutoComboBox(items, panel, kBoxId, wxString(), wxDefaultPosition, wxSize(200, -1));
        sizer->Add(box, 0, wxALL, 4);
        panel->Layout();
        box->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
            comboEvents.push_back(e.GetId());
            e.Skip();
        });
        return box;
    }
    // Gives the box the focus with its text emptied and the caret at 0.
    bool Start(dvAutoComboBox* box) {
        // Without the focus the simulated keys would go to another window, so a failure ends the
        // test here.
        if (!Focus(box)) return false;
        // ChangeValue, unlike SetValue, sends no text event, so emptying the box does not look
        // like typing.
        box->ChangeValue(wxString());
        box->SetInsertionPoint(0);
        Settle();
        // Cleared last, after Settle has let pending events through, so that Key counts only what
        // its own key causes.
        comboEvents.clear();
        return true;
    }
    // Sends one key (down and up) and waits until its key-up was handled.
    bool Key(int keyCode) {
        // The box sends a selection event for a key release even when nothing matches, so a grown
        // count means that the key was handled. The result is false if no event arrives in time.
        const size_t before = comboEvents.size();
        wxUIActionSimulator simulator;
        simulator.Char(keyCode);
        return testsupport::RunLoopUntil([&] { return comboEvents.size() > before; });
    }
    // The two-pointer GetSelection gives the marked range of the text, not the index of the item.
    // With Germany marked from 1 to 7 the result is "ermany"; an equal start and end give an empty
    // string.
    static wxString Marked(const wxComboBox* box) {
        long from = 0;
        long to = 0;
        box->GetSelection(&from, &to);
        return box->GetValue().Mid(static_cast<size_t>(from), static_cast<size_t>(to - from));
    }

    static constexpr int kBoxId = 7101;
    std::vector<int> comboEvents;
};

// Typing replaces the marked tail, so each key extends the typed prefix. The g finds Germany, the
// first item with that prefix, and the r makes "Gr", which only Greece begins with. No item begins
// with "Grx", so the last completion stays as it was.
TEST_F(AutoComboBox, CompletesFromTheFirstItemWithTheTypedPrefix) {
    dvAutoComboBox* box = MakeBox();
    ASSERT_TRUE(Start(box));
    // `selection` is the position in kCountries; `marked` is the part of `shown` that the user did
    // not type.
    struct Step {
        int key;
        const wchar_t* shown;
        const wchar_t* marked;
        int selection;
    };
    // The steps build on each other in one box, so their order matters.
    const Step steps[] = {
        {'g', L"Germany", L"ermany", 0}, {'r', L"Greece", L"eece", 1}, {'x', L"Greece", L"eece", 1}, // the x is dropped
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<char>(s.key));
        ASSERT_TRUE(Key(s.key));
        EXPECT_EQ(box->GetValue(), wxString(s.shown));
        EXPECT_EQ(Marked(box), wxString(s.marked));
        EXPECT_EQ(box->GetSelection(), s.selection);
    }
    EXPECT_EQ(box->GetID(), wxS("GR"));
    // Return accepts the completion: caret at the end, nothing marked.
    ASSERT_TRUE(Key(WXK_RETURN));
    EXPECT_EQ(box->GetValue(), wxS("Greece"));
    EXPECT_EQ(Marked(box), wxString());
    EXPECT_EQ(box->GetInsertionPoint(), 6);
    for (int id : comboEvents) EXPECT_EQ(id, kBoxId);
    // The four releases are g, r, x and Return; the dropped x counts too.
    EXPECT_EQ(comboEvents.size(), 4u) << "one selection event per key release";
}

// The prefix "gh" passes over Germany and Greece and reaches Ghana. The text takes the item's own
// spelling, not the case of the keys.
TEST_F(AutoComboBox, MatchingIgnoresCase) {
    dvAutoComboBox* box = MakeBox();
    ASSERT_TRUE(Start(box));
    ASSERT_TRUE(Key('G'));
    ASSERT_TRUE(Key('H'));
    EXPECT_EQ(box->GetValue(), wxS("Ghana"));
    EXPECT_EQ(Marked(box), wxS("ana"));
    EXPECT_EQ(box->GetID(), wxS("GH"));
}

// With no earlier completion to fall back on, the unmatched letter stays, unlike the x after "Gr".
// GetID throws when nothing is selected, so callers must check the selection first. The event is
// still sent.
TEST_F(AutoComboBox, TextThatMatchesNoItemSelectsNothing) {
    dvAutoComboBox* box = MakeBox();
    ASSERT_TRUE(Start(box));
    ASSERT_TRUE(Key('x'));
    EXPECT_EQ(box->GetValue(), wxS("x")) << "the typed text stays";
    EXPECT_EQ(box->GetSelection(), wxNOT_FOUND);
    EXPECT_THROW(box->GetID(), std::out_of_range);
    EXPECT_EQ(comboEvents.size(), 1u);
}

// Completing on the release of Backspace would bring the deleted tail straight back, and the user
// could never shorten the text. Here Greece becomes "Gr" with the caret at 2, and the left arrow
// moves it to 1.
TEST_F(AutoComboBox, BackspaceAndCursorKeysDoNotCompleteAgain) {
    dvAutoComboBox* box = MakeBox();
    ASSERT_TRUE(Start(box));
    ASSERT_TRUE(Key('g'));
    ASSERT_TRUE(Key('r'));
    ASSERT_TRUE(Key(WXK_BACK)); // removes the marked tail
    EXPECT_EQ(box->GetValue(), wxS("Gr"));
    ASSERT_TRUE(Key(WXK_LEFT));
    EXPECT_EQ(box->GetValue(), wxS("Gr"));
    EXPECT_EQ(box->GetInsertionPoint(), 1);
    EXPECT_EQ(comboEvents.size(), 4u);
}

// Two Backspaces are needed: the first removes only the marked "ermany", the second the typed
// letter. The empty text then selects item 0.
TEST_F(AutoComboBox, EmptiedTextShowsTheFirstItem) {
    dvAutoComboBox* box = MakeBox();
    ASSERT_TRUE(Start(box));
    ASSERT_TRUE(Key('g'));
    ASSERT_TRUE(Key(WXK_BACK)); // the tail
    ASSERT_TRUE(Key(WXK_BACK)); // the g
    EXPECT_EQ(box->GetValue(), wxS("Germany"));
    EXPECT_EQ(box->GetSelection(), 0);
}

TEST_F(AutoComboBox, EmptyListSelectsNothing) {
    // The empty list is passed explicitly, because leaving the argument out gives kCountries.
    dvAutoComboBox* box = MakeBox({});
    ASSERT_TRUE(Start(box));
    ASSERT_TRUE(Key('g'));
    EXPECT_EQ(box->GetValue(), wxS("g"));
    EXPECT_EQ(box->GetSelection(), wxNOT_FOUND);
}

// Unlike typed text, ids are compared with their case: "de" does not find "DE" and clears the
// selection that was there. Both setters send their event before they return, so no waiting is
// needed.
TEST_F(AutoComboBox, SetDefaultSelectsByExactIdAndTellsOnlyOfASelection) {
    dvAutoComboBox* box = MakeBox({{wxS("DE"), wxS("Germany")}, {wxS("FR"), wxS("France")}});
    comboEvents.clear();
    box->SetDefault(wxS("DE"));
    EXPECT_EQ(box->GetSelection(), 0);
    EXPECT_EQ(box->GetValue(), wxS("Germany"));
    EXPECT_EQ(box->GetID(), wxS("DE"));
    EXPECT_EQ(comboEvents.size(), 1u);
    box->SetDefault(wxS("de"));
    EXPECT_EQ(box->GetSelection(), wxNOT_FOUND);
    EXPECT_THROW(box->GetID(), std::out_of_range);
    EXPECT_EQ(comboEvents.size(), 1u) << "no event without a selection";
    box->SelectWithEvent(1);
    EXPECT_EQ(box->GetID(), wxS("FR"));
    EXPECT_EQ(comboEvents.size(), 2u);
}

// The box is filled before the translations are loaded, so Localize has to translate items already
// in the list. Set replaces the whole list, three items by one, and translates the new one by
// itself.
TEST_F(AutoComboBox, LocalizeShowsTheCurrentTranslations) {
    dvAutoComboBox* box = MakeBox();
    guitest::GermanTranslations german;
    ASSERT_TRUE(german.Ok());
    box->Localize();
    ASSERT_EQ(box->GetCount(), 3u);
    EXPECT_EQ(box->GetString(0), wxS("Deutschland"));
    EXPECT_EQ(box->GetString(1), wxS("Griechenland"));
    EXPECT_EQ(box->GetString(2), wxS("Ghana")) << "no translation: shown as given";
    box->Set({{wxS("FR"), wxS("France")}});
    ASSERT_EQ(box->GetCount(), 1u);
    EXPECT_EQ(box->GetString(0), wxS("Frankreich"));
}

// ---------------------------------------------------------------------------
// The row

class AutoComboRow : public AutoComboBox {
protected:
    // The base SetUp comes first because it provides the panel. The detail gets its id before a
    // row is made, so each row starts on Greece.
    void SetUp() override {
        AutoComboBox::SetUp();
        panel->Bind(dvCHANGE_EVENT, [this](wxCommandEvent& e) { changes.push_back(e.GetId()); });
        country.SetValue(wxString(wxS("GR")));
    }
    // The row keeps the address of `country`, a fixture member that outlives the row held by the
    // test. Its sizer belongs to the fixture's sizer once added.
    std::unique_ptr<dvAutoComboBoxCombination> MakeRow() {
        auto row =
            std::make_unique<dvAutoComboBoxCombination>(panel, kBoxId, wxS("Country"), &country, nullptr, kCountries,
                                                        wxString(), wxDefaultPosition, wxString(), wxSize(200, -1));
        sizer->Add(row->GetSizer(), 0, wxALL, 4);
        panel->Layout();
        // Handlers bound later run first, so this one sees the event before the row does. Without
        // the Skip the row would never write the detail.
        row->GetBox()->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
            comboEvents.push_back(e.GetId());
            e.Skip();
        });
        return row;
    }
    DetailData country = MakeDetail("country", "string", "");
    std::vector<int> changes;
};

// SetDefault sends a selection event even for the item already shown. The row must compare the ids
// and stay silent when the detail would not change. Settle gives a wrongly posted change the time
// to arrive.
TEST_F(AutoComboRow, ShowsTheDetailWithoutCountingItAsAChange) {
    auto row = MakeRow();
    Settle();
    EXPECT_EQ(row->GetBox()->GetValue(), wxS("Greece"));
    EXPECT_EQ(row->GetLabelCtrl()->GetLabel(), wxS("Country")) << "untranslated until Localize";
    EXPECT_EQ(row->GetId(), kBoxId);
    EXPECT_TRUE(changes.empty());
    row->GetBox()->SetDefault(wxS("GR"));
    Settle();
    EXPECT_TRUE(changes.empty()) << "the shown item again is no change";
}

// The detail goes from GR to DE with the g and to GH with the h. Return selects GH a second time,
// which is no new value, so three key releases give two changes.
TEST_F(AutoComboRow, TypingAMatchWritesTheIdOnce) {
    auto row = MakeRow();
    ASSERT_TRUE(Start(row->GetBox()));
    ASSERT_TRUE(Key('g'));
    ASSERT_TRUE(Key('h'));
    ASSERT_TRUE(Key(WXK_RETURN));
    Settle();
    EXPECT_EQ(country.GetStringValue(), wxS("GH"));
    // g selected Germany, h Ghana, Return kept Ghana.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], kBoxId);
}

// Neither the emptying in Start nor the unmatched q selects an item, so the detail keeps GR while
// the box shows something else.
TEST_F(AutoComboRow, UnknownTextWritesNothing) {
    auto row = MakeRow();
    ASSERT_TRUE(Start(row->GetBox()));
    ASSERT_TRUE(Key('q'));
    Settle();
    EXPECT_EQ(country.GetStringValue(), wxS("GR"));
    EXPECT_TRUE(changes.empty());
}

// Index 0 writes DE over GR, one change. The detail is then set behind the row's back, and the row
// learns of it only through TransferDetailToWindow. Index 1 is GR again, equal to the transferred
// value, and writes nothing.
TEST_F(AutoComboRow, ChoosingFromTheListWritesAndTransferShowsChangesMadeElsewhere) {
    auto row = MakeRow();
    row->GetBox()->SelectWithEvent(0);
    Settle();
    EXPECT_EQ(country.GetStringValue(), wxS("DE"));
    EXPECT_EQ(changes.size(), 1u);
    // An undo puts the old value back; the panel's transfer shows it.
    country.SetValue(wxString(wxS("GR")));
    row->TransferDetailToWindow();
    Settle();
    EXPECT_EQ(row->GetBox()->GetValue(), wxS("Greece"));
    EXPECT_EQ(changes.size(), 1u) << "showing writes nothing";
    row->GetBox()->SelectWithEvent(1);
    Settle();
    EXPECT_EQ(changes.size(), 1u) << "the shown item again is no change";
}

// The argument "iso" names the unit system; the language comes from the loaded translations.
TEST_F(AutoComboRow, LocalizeTranslatesLabelAndItemsAndEnableLeavesTheLabel) {
    auto row = MakeRow();
    guitest::GermanTranslations german;
    ASSERT_TRUE(german.Ok());
    row->Localize("iso");
    EXPECT_EQ(row->GetLabelCtrl()->GetLabel(), wxS("Land"));
    EXPECT_EQ(row->GetBox()->GetString(0), wxS("Deutschland"));
    row->EnableCtrl(false);
    EXPECT_FALSE(row->GetBox()->IsEnabled());
    EXPECT_TRUE(row->GetLabelCtrl()->IsEnabled());
}

// The constructor refuses a null detail at once. Parent and sizer are valid here, so the detail
// alone causes the exception.
TEST_F(AutoComboRow, NeedsItsDetail) {
    EXPECT_THROW(dvAutoComboBoxCombination(panel, kBoxId, wxS("Country"), nullptr, sizer, kCountries),
                 std::invalid_argument);
}

} // namespace
