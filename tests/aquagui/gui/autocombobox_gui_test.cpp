// The auto-completing combo box, typed into through the display's keyboard.
#include <aquagui/dv_autocombobox.h>

#include "../aquagui_test_units.h"
#include "controls_fixture.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <vector>

namespace {

using guitest::ControlsFixture;

const dvAutoComboBox::Items kCountries{
    {wxS("DE"), wxS("Germany")}, {wxS("GR"), wxS("Greece")}, {wxS("GH"), wxS("Ghana")}};

class AutoComboBox : public ControlsFixture {
protected:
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
        if (!Focus(box)) return false;
        box->ChangeValue(wxString());
        box->SetInsertionPoint(0);
        testsupport::PumpEvents(50);
        comboEvents.clear();
        return true;
    }
    // Sends one key (down and up) and waits until its key-up was handled.
    bool Key(int keyCode) {
        const size_t before = comboEvents.size();
        wxUIActionSimulator simulator;
        simulator.Char(keyCode);
        return testsupport::RunLoopUntil([&] { return comboEvents.size() > before; });
    }
    static wxString Marked(const wxComboBox* box) {
        long from = 0;
        long to = 0;
        box->GetSelection(&from, &to);
        return box->GetValue().Mid(static_cast<size_t>(from), static_cast<size_t>(to - from));
    }

    static constexpr int kBoxId = 7101;
    std::vector<int> comboEvents;
};

TEST_F(AutoComboBox, CompletesFromTheFirstItemWithTheTypedPrefix) {
    dvAutoComboBox* box = MakeBox();
    ASSERT_TRUE(Start(box));
    struct Step {
        int key;
        const wchar_t* shown;
        const wchar_t* marked;
        int selection;
    };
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
    EXPECT_EQ(comboEvents.size(), 4u) << "one selection event per key release";
}

TEST_F(AutoComboBox, MatchingIgnoresCase) {
    dvAutoComboBox* box = MakeBox();
    ASSERT_TRUE(Start(box));
    ASSERT_TRUE(Key('G'));
    ASSERT_TRUE(Key('H'));
    EXPECT_EQ(box->GetValue(), wxS("Ghana"));
    EXPECT_EQ(Marked(box), wxS("ana"));
    EXPECT_EQ(box->GetID(), wxS("GH"));
}

TEST_F(AutoComboBox, TextThatMatchesNoItemSelectsNothing) {
    dvAutoComboBox* box = MakeBox();
    ASSERT_TRUE(Start(box));
    ASSERT_TRUE(Key('x'));
    EXPECT_EQ(box->GetValue(), wxS("x")) << "the typed text stays";
    EXPECT_EQ(box->GetSelection(), wxNOT_FOUND);
    EXPECT_THROW(box->GetID(), std::out_of_range);
    EXPECT_EQ(comboEvents.size(), 1u);
}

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
    dvAutoComboBox* box = MakeBox({});
    ASSERT_TRUE(Start(box));
    ASSERT_TRUE(Key('g'));
    EXPECT_EQ(box->GetValue(), wxS("g"));
    EXPECT_EQ(box->GetSelection(), wxNOT_FOUND);
}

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

} // namespace
