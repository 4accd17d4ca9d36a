// The choice rows bound to details: a pick writes the detail and tells the
// panel once; the panel's transfer shows changes made elsewhere.
#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_choice_combinations.h>
#include <aquagui/controls/dv_events.h>

#include "../aquagui_test_units.h"
#include "gui_support.h"
#include "controls_fixture.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <wx/choice.h>
#include <wx/stattext.h>

#include <memory>
#include <vector>

namespace {

using guitest::Settle;

using guitest::ControlsFixture;
using guitest::MakeDetail;

// Picks entry `index` as the user does: the toolkit's choice event.
void Pick(wxChoice* choice, int index) {
    // The toolkit event alone is not enough, because the row's own events may still be waiting.
    // Settle lets them be handled, so callers can compare event counts directly after a pick.
    guitest::Choose(choice, index);
    Settle();
}

// Keeps the two events a row can send in separate lists: dvCHANGE_EVENT in changes and
// dvCHOICE_COMBINATION_CHANGED in choiceChanges. The tests tell the text row and the id row apart
// by which list grows.
class ChoiceRows : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        panel->Bind(dvCHANGE_EVENT, [this](wxCommandEvent& e) { changes.push_back(e.GetId()); });
        panel->Bind(dvCHOICE_COMBINATION_CHANGED, [this](wxCommandEvent& e) { choiceChanges.push_back(e.GetId()); });
    }
    // Tests with two rows give the second one kId + 1, so that ids in the lists can be told apart.
    static constexpr int kId = 7201;
    std::vector<int> changes;
    std::vector<int> choiceChanges;
};

// The row knows which item it shows. With "No" stored, picking index 1 again is silent, while
// picking index 0 writes "Yes" and sends exactly one change event. The text row sends no
// dvCHOICE_COMBINATION_CHANGED.
TEST_F(ChoiceRows, TextChoiceWritesTheChosenTextOnlyWhenItChanges) {
    DetailData answer = MakeDetail("answer", "string", "");
    answer.SetValue(wxString(wxS("No")));
    ChoiceCombination row(panel, kId, wxS("Yes"), &answer, sizer, {wxS("Yes"), wxS("No")});
    panel->Layout();
    EXPECT_EQ(row.GetChoice()->GetStringSelection(), wxS("No"));
    Pick(row.GetChoice(), 1);
    EXPECT_TRUE(changes.empty()) << "the item found at construction again";
    Pick(row.GetChoice(), 0);
    EXPECT_EQ(answer.GetStringValue(), wxS("Yes"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], kId);
    EXPECT_TRUE(choiceChanges.empty());
}

// Matching is exact, so "no" does not find "No". Without a match the row has no shown item to
// compare with, and so whatever is picked first counts as a change.
TEST_F(ChoiceRows, TextChoiceWithoutMatchOrItems) {
    struct Case {
        const char* name;
        const wchar_t* value;
        std::vector<wxString> items;
    };
    const Case cases[] = {
        {"no match", L"Maybe", {wxS("Yes"), wxS("No")}},
        {"differs in case only", L"no", {wxS("Yes"), wxS("No")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and would otherwise carry the event of the previous case
        // into this count.
        changes.clear();
        DetailData answer = MakeDetail("answer", "string", "");
        answer.SetValue(wxString(c.value));
        ChoiceCombination row(panel, kId, wxS("Yes"), &answer, sizer, c.items);
        EXPECT_EQ(row.GetChoice()->GetSelection(), wxNOT_FOUND);
        Pick(row.GetChoice(), 1);
        EXPECT_EQ(answer.GetStringValue(), wxS("No")) << "the first pick of any item writes";
        EXPECT_EQ(changes.size(), 1u);
        // The row object ends with this pass, but its windows stay in the panel. Hidden windows
        // are left out of a sizer's layout, so the next row is not pushed down by this one.
        row.GetChoice()->Hide();
    }
    // Without items the detail is not read: a long detail does not throw.
    DetailData count = MakeDetail("count", "long", "");
    count.SetValue(3L);
    ChoiceCombination empty(panel, kId + 1, wxS("Yes"), &count, sizer, {});
    EXPECT_EQ(empty.GetChoice()->GetCount(), 0u);
}

// The id row stores the number behind an entry, here a long, and reports a change with both
// events. It also adds a colon to its label, which the text row does not.
TEST_F(ChoiceRows, IdChoiceWritesTheIdAndTellsTheChoiceAncestors) {
    DetailData level = MakeDetail("level", "long", "");
    level.SetValue(2L);
    DvChoiceCombination row(panel, kId, wxS("Level"), &level, sizer, {{1, wxS("low")}, {2, wxS("high")}});
    panel->Layout();
    EXPECT_EQ(row.GetChoice()->GetStringSelection(), wxS("high"));
    EXPECT_EQ(row.GetLabelCtrl()->GetLabel(), wxS("Level:"));
    // "high" with id 2 is already shown and stored, yet this first pick still writes and sends
    // both events. The same pick repeated sends nothing, so the counts stay at 1. Picking "low"
    // then writes 1 and brings them to 2.
    Pick(row.GetChoice(), 1);
    EXPECT_EQ(level.GetLongValue(), 2L);
    EXPECT_EQ(changes.size(), 1u) << "the first pick after construction writes";
    EXPECT_EQ(choiceChanges.size(), 1u);
    Pick(row.GetChoice(), 1);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(choiceChanges.size(), 1u);
    Pick(row.GetChoice(), 0);
    EXPECT_EQ(level.GetLongValue(), 1L);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], kId);
    EXPECT_EQ(choiceChanges.back(), kId);
}

// Transfer does more than move the selection: the item it shows also becomes the one that later
// picks are compared with. So picking index 0 is silent in both rows, even in the id row, whose
// first pick after mere construction would have written.
TEST_F(ChoiceRows, TransferShowsChangesMadeElsewhere) {
    DetailData answer = MakeDetail("answer", "string", "");
    answer.SetValue(wxString(wxS("No")));
    DetailData level = MakeDetail("level", "long", "");
    level.SetValue(2L);
    ChoiceCombination text(panel, kId, wxS("Yes"), &answer, sizer, {wxS("Yes"), wxS("No")});
    DvChoiceCombination id(panel, kId + 1, wxS("Level"), &level, sizer, {{1, wxS("low")}, {2, wxS("high")}});
    // An undo, a what-if or a calculation changes the details.
    answer.SetValue(wxString(wxS("Yes")));
    level.SetValue(1L);
    text.TransferDetailToWindow();
    id.TransferDetailToWindow();
    EXPECT_EQ(text.GetChoice()->GetStringSelection(), wxS("Yes"));
    EXPECT_EQ(id.GetChoice()->GetStringSelection(), wxS("low"));
    Pick(text.GetChoice(), 0);
    Pick(id.GetChoice(), 0);
    EXPECT_TRUE(changes.empty()) << "the shown items are no change";
    // A value no item has shows no selection.
    level.SetValue(7L);
    id.TransferDetailToWindow();
    EXPECT_EQ(id.GetChoice()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(level.GetLongValue(), 7L) << "showing writes nothing";
}

TEST_F(ChoiceRows, LabelsEnablingAndIds) {
    // The translations must be in place before the rows are built, because the id row translates
    // its label and entries in its constructor. The text row's label is checked only after
    // Localize.
    guitest::GermanTranslations german;
    ASSERT_TRUE(german.Ok());
    DetailData answer = MakeDetail("answer", "string", "");
    answer.SetValue(wxString());
    DetailData level = MakeDetail("level", "long", "");
    level.SetValue(1L);
    ChoiceCombination text(panel, kId, wxS("Yes"), &answer, sizer, {wxS("Yes"), wxS("No")});
    DvChoiceCombination id(panel, kId + 1, wxS("Flow"), &level, sizer, {{1, wxS("low")}, {2, wxS("high")}});
    EXPECT_EQ(id.GetLabelCtrl()->GetLabel(), wxS("Durchfluss:")) << "localised at construction";
    EXPECT_EQ(id.GetChoice()->GetString(0), wxS("niedrig"));
    // The same word serves as label and as item here. The label becomes "Ja", but the item stays
    // "Yes", since an item's text is itself the value written to the detail.
    text.Localize("iso");
    EXPECT_EQ(text.GetLabelCtrl()->GetLabel(), wxS("Ja"));
    EXPECT_EQ(text.GetChoice()->GetString(0), wxS("Yes")) << "text items are shown as given";
    // Disabling a row reaches the choice only. The label stays enabled, as the check on the text
    // row shows.
    text.EnableCtrl(false);
    id.EnableCtrl(false);
    EXPECT_FALSE(text.GetChoice()->IsEnabled());
    EXPECT_FALSE(id.GetChoice()->IsEnabled());
    EXPECT_TRUE(text.GetLabelCtrl()->IsEnabled());
    EXPECT_EQ(text.GetId(), kId);
    EXPECT_EQ(id.GetId(), kId + 1);
    // These change nothing.
    text.UpdateUnit("us");
    text.SetStatusBar(statusBar);
    id.UpdateUnit("us");
    id.SetStatusBar(statusBar);
    EXPECT_EQ(text.GetChoice()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(id.GetChoice()->GetSelection(), 0);
}

// A null detail is allowed. The row then starts without a selection and sends no dvCHANGE_EVENT,
// as nothing was stored, but dvCHOICE_COMBINATION_CHANGED is still sent for listeners that follow
// the choice itself.
TEST_F(ChoiceRows, RowWithoutDetailWritesNothing) {
    DvChoiceCombination row(panel, kId, wxS("Level"), nullptr, sizer, {{1, wxS("low")}, {2, wxS("high")}});
    EXPECT_EQ(row.GetChoice()->GetSelection(), wxNOT_FOUND);
    Pick(row.GetChoice(), 0);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(choiceChanges.size(), 1u) << "the choice still tells its ancestors";
}

// The row does not own its windows: they belong to the panel and live on after it. Its handlers
// must therefore be unbound when it is destroyed, or a later pick would call into a dead object.
TEST_F(ChoiceRows, RowOutlivedByItsWindowsUnbinds) {
    DetailData answer = MakeDetail("answer", "string", "");
    answer.SetValue(wxString());
    // Stays valid after the row's scope ends, since the parent panel keeps the window alive.
    wxChoice* choice = nullptr;
    {
        ChoiceCombination row(panel, kId, wxS("Yes"), &answer, sizer, {wxS("Yes"), wxS("No")});
        choice = row.GetChoice();
    }
    Pick(choice, 0);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(answer.GetStringValue().empty());
}

} // namespace
