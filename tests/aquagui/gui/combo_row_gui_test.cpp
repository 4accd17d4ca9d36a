// The combo row with a multi-column list: headings with units, numbers
// converted between unit systems at full precision, entries taken by key
// and mouse writing the detail once.
#include <aquagui/controls/dv_combo_combination.h>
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

// Holds one string detail, "B-200", which is the second of the three entries MakeFilled adds. Two
// counters are kept apart: comboEvents counts the selection events of the combo control, changes
// lists the dvCHANGE_EVENTs that follow only when the detail gets another value.
class ComboRow : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        panel->Bind(dvCHANGE_EVENT, [this](wxCommandEvent& e) { changes.push_back(e.GetId()); });
        product.SetValue(wxString(wxS("B-200")));
    }
    // Builds a row without columns or entries, laid out in the panel.
    std::unique_ptr<ComboCombination> Make() {
        auto row = std::make_unique<ComboCombination>(panel, kId, wxS("Product"), &product, sizer);
        panel->Layout();
        row->GetComboCtrl()->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
            ++comboEvents;
            // Lets the event travel on. Without Skip it would end in this counter, and handlers
            // after it would never see the selection.
            e.Skip();
        });
        return row;
    }
    // Three products with a flow and a note column.
    std::unique_ptr<ComboCombination> MakeFilled() {
        // Only the Flow column is given a unit, so it alone is subject to conversion. Its third
        // cell is deliberately not a number.
        auto row = Make();
        row->AppendColumn(wxS("Product"), wxLIST_FORMAT_LEFT, 80);
        row->AppendColumn(wxS("Flow"), wxLIST_FORMAT_RIGHT, 80, wxS("m3/h"));
        row->AppendColumn(wxS("Note"), wxLIST_FORMAT_LEFT, 80);
        const wchar_t* rows[][3] = {
            {L"A-100", L"10", L"small"}, {L"B-200", L"22.5", L"medium"}, {L"C-300", L"n/a", L"large"}};
        for (long r = 0; r < 3; ++r) {
            // InsertItem creates the row together with its first column, so it must come before
            // the SetItem calls for the other columns.
            row->InsertItem(r, wxString(rows[r][0]));
            row->SetItem(r, 1, wxString(rows[r][1]));
            row->SetItem(r, 2, wxString(rows[r][2]));
        }
        return row;
    }
    static wxString Heading(const ComboCombination& row, int column) {
        wxListItem item;
        // A wxListItem is filled only in the fields its mask asks for. Without the text mask the
        // heading would come back empty.
        item.SetMask(wxLIST_MASK_TEXT);
        row.GetColumn(column, item);
        return item.GetText();
    }
    // Hands the key directly to the popup, so neither keyboard focus nor an open list is needed,
    // and then lets the resulting events be handled.
    void Key(ComboCombination& row, int keyCode) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = keyCode;
        row.GetPopup()->OnComboKeyEvent(key);
        Settle();
    }

    static constexpr int kId = 7401;
    guitest::UnitSystemsScope units;
    DetailData product = MakeDetail("product", "string", "");
    std::vector<int> changes;
    int comboEvents = 0;
};

// A heading is put together from its title and the unit's label in the shown system. Both parts
// are renewed separately: UpdateUnit turns the unit into gpm, and Localize then also translates
// the title, from the original "Flow" to "Durchfluss".
TEST_F(ComboRow, HeadingsCarryTheUnitOfTheShownSystem) {
    auto row = MakeFilled();
    EXPECT_EQ(row->GetComboCtrl()->GetValue(), wxS("B-200"));
    EXPECT_EQ(Heading(*row, 0), wxS("Product"));
    EXPECT_EQ(Heading(*row, 1), wxString::FromUTF8("Flow [" + guitest::kCubicPerHour + "]"));
    row->UpdateUnit("us");
    EXPECT_EQ(Heading(*row, 1), wxS("Flow [gpm]"));
    EXPECT_EQ(Heading(*row, 2), wxS("Note"));
    guitest::GermanTranslations german;
    ASSERT_TRUE(german.Ok());
    row->Localize("us");
    EXPECT_EQ(row->GetLabelCtrl()->GetLabel(), wxS("Produkt"));
    EXPECT_EQ(Heading(*row, 1), wxS("Durchfluss [gpm]"));
}

TEST_F(ComboRow, NumbersConvertAtFullPrecisionAndTextsStay) {
    auto row = MakeFilled();
    row->UpdateUnit("us");
    double converted = 0.0;
    ASSERT_TRUE(row->GetItemText(0, 1).ToDouble(&converted));
    // 10 m3/h divided by 0.2271247 gives about 44.0287 gpm. Comparing as doubles rather than as
    // displayed text catches a cell that was rounded for display.
    EXPECT_DOUBLE_EQ(converted, 10.0 / 0.2271247) << "no digits lost";
    EXPECT_EQ(row->GetItemText(2, 1), wxS("n/a")) << "not a number: left as it is, not 0";
    EXPECT_EQ(row->GetItemText(0, 2), wxS("small")) << "column without unit";
    // Going back must give exactly the texts that were entered, "10" and "22.5", without digits
    // left over from the conversion.
    row->UpdateUnit("iso");
    EXPECT_EQ(row->GetItemText(0, 1), wxS("10"));
    EXPECT_EQ(row->GetItemText(1, 1), wxS("22.5"));
    // A cell the panel rewrote in the shown system converts from its text.
    row->SetItem(0, 1, wxS("4.5"));
    row->UpdateUnit("us");
    ASSERT_TRUE(row->GetItemText(0, 1).ToDouble(&converted));
    // The new cell text replaces the earlier value 10 as the source: 4.5 / 0.2271247 is about
    // 19.8129 gpm, not the 44.0287 of before.
    EXPECT_DOUBLE_EQ(converted, 4.5 / 0.2271247);
}

// Title and unit are recorded per column and have to move along when columns are inserted or
// deleted. After dropping Note and inserting in front, the order is Flow in kPa, Product, Flow in
// m3/h. The two Flow columns differ only in their unit, so a record left at the wrong index shows
// up in the heading.
TEST_F(ComboRow, ColumnRecordsFollowTheColumns) {
    auto row = MakeFilled();
    row->DeleteColumn(2);
    EXPECT_EQ(row->InsertColumn(0, wxS("Flow"), wxLIST_FORMAT_LEFT, 60, wxS("kPa")), 0);
    EXPECT_EQ(row->GetColumnCount(), 3);
    row->Localize("us");
    EXPECT_EQ(Heading(*row, 0), wxS("Flow [psi]"));
    EXPECT_EQ(Heading(*row, 1), wxS("Product"));
    EXPECT_EQ(Heading(*row, 2), wxS("Flow [gpm]"));
    // Removes the entries only. The columns and their units stay, as the headings below prove.
    row->DeleteAllItems();
    EXPECT_EQ(row->GetItemCount(), 0);
    EXPECT_EQ(row->GetColumnCount(), 3);
    row->Localize("iso");
    EXPECT_EQ(Heading(*row, 0), wxS("Flow [kPa]"));
    row->DeleteAllColumns();
    EXPECT_EQ(row->GetColumnCount(), 0);
    EXPECT_EQ(row->InsertColumn(5, wxS("Beyond")), -1) << "outside the columns: nothing";
    EXPECT_FALSE(row->DeleteColumn(0));
}

TEST_F(ComboRow, ColumnWidthRule) {
    struct Case {
        int content;
        int header;
        int width;
    };
    // The cases in turn: content 150 is wider than its heading and is taken; content 250 exceeds
    // 200, so the heading's 90 is used; content and heading both exceed 200, so the width stops at
    // 200; heading 180 is wider than content 120 and is taken.
    const Case cases[] = {{150, 90, 150}, {250, 90, 90}, {250, 230, 200}, {120, 180, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.content << " " << c.header);
        EXPECT_EQ(ComboCombination::ChooseColumnWidth(c.content, c.header), c.width);
    }
    auto row = MakeFilled();
    row->AdjustColumnsWidth();
    for (int c = 0; c < row->GetColumnCount(); ++c) EXPECT_LE(row->GetColumnWidth(c), 200);
}

TEST_F(ComboRow, PopupSizeFromTheRows) {
    auto row = MakeFilled();
    dvListViewComboPopup* popup = row->GetPopup();
    wxRect bounds;
    ASSERT_TRUE(popup->GetItemRect(0, bounds));
    // Measured from a real entry, because the row height depends on font and platform.
    const int rowHeight = bounds.height;
    // Three columns of 80 each, as MakeFilled creates them.
    const int columns = 240;
    // With enough height the popup takes five row heights for its three entries, and just the
    // width of the columns.
    const wxSize roomy = popup->GetAdjustedSize(10, 5 * rowHeight + 100, 1000);
    EXPECT_EQ(roomy.GetHeight(), 5 * rowHeight);
    EXPECT_EQ(roomy.GetWidth(), columns);
    // A height of 60 is too little for the rows, so the popup keeps to 60 and becomes 20 wider
    // than its columns.
    const wxSize tight = popup->GetAdjustedSize(10, 60, 1000);
    EXPECT_EQ(tight.GetHeight(), 60);
    EXPECT_EQ(tight.GetWidth(), columns + 20);
    // The first argument is a minimum width: 400 wins over the 260 that the columns would need
    // here.
    EXPECT_EQ(popup->GetAdjustedSize(400, 60, 1000).GetWidth(), 400);
}

// The combo shows B-200 from the start, but no list entry is current yet, so the first Down lands
// on A-100 and not on C-300. The five keys lead to A-100, A-100, B-200, C-300, C-300. Each raises
// a selection event, but only the three that alter the stored value write to the detail.
TEST_F(ComboRow, KeysStepThroughTheEntriesAndWriteOncePerChange) {
    auto row = MakeFilled();
    Key(*row, WXK_DOWN); // no current entry: the first
    EXPECT_EQ(row->GetComboCtrl()->GetValue(), wxS("A-100"));
    EXPECT_EQ(product.GetStringValue(), wxS("A-100"));
    Key(*row, WXK_UP); // stays on the first
    Key(*row, WXK_DOWN);
    Key(*row, WXK_DOWN);
    Key(*row, WXK_DOWN); // stays on the last
    EXPECT_EQ(row->GetComboCtrl()->GetValue(), wxS("C-300"));
    EXPECT_EQ(product.GetStringValue(), wxS("C-300"));
    EXPECT_EQ(comboEvents, 5) << "one selection event per key";
    EXPECT_EQ(changes.size(), 3u) << "A-100, B-200, C-300";
    for (int id : changes) EXPECT_EQ(id, kId);
}

TEST_F(ComboRow, MouseHighlightsAndAClickTakesTheEntry) {
    auto row = MakeFilled();
    dvListViewComboPopup* popup = row->GetPopup();
    row->GetComboCtrl()->Popup();
    // The popup appears only once the event loop has run. The extra pumping afterwards gives it
    // time to come to rest before its position is used for the mouse.
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return popup->IsShownOnScreen(); }));
    testsupport::PumpEvents(200);
    wxRect bounds;
    ASSERT_TRUE(popup->GetItemRect(2, bounds));
    // Aims 10 pixels into the third row at half its height. The simulator works in screen
    // coordinates, whereas GetItemRect answers in those of the popup.
    const wxPoint target = popup->ClientToScreen(bounds.GetPosition() + wxPoint(10, bounds.height / 2));
    wxUIActionSimulator simulator;
    simulator.MouseMove(target);
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return row->IsSelected(2); })) << "highlighted under the mouse";
    // Hovering only selects the row. The current index, which stands for the entry taken, stays at
    // -1 until the click.
    EXPECT_EQ(popup->GetCurrentIndex(), -1) << "not taken yet";
    simulator.MouseClick();
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return !changes.empty(); }));
    Settle();
    EXPECT_EQ(product.GetStringValue(), wxS("C-300"));
    EXPECT_EQ(row->GetComboCtrl()->GetValue(), wxS("C-300"));
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_TRUE(testsupport::RunLoopUntil([&] { return !row->GetComboCtrl()->IsPopupShown(); }));
}

// SetToDetailValue makes the entry of the stored text current, here index 1 for "B-200", and
// reports no change because nothing new is stored.
TEST_F(ComboRow, TheDetailsEntryIsNoChange) {
    auto row = MakeFilled();
    row->SetToDetailValue();
    Settle();
    EXPECT_EQ(row->GetPopup()->GetCurrentIndex(), 1);
    EXPECT_TRUE(row->IsSelected(1));
    EXPECT_TRUE(changes.empty());
    // Changed elsewhere (an undo); the panel's transfer shows it.
    product.SetValue(wxString(wxS("C-300")));
    // Makes C-300 the current entry as well, not just the shown text: Down then has nowhere to go,
    // and Up goes to B-200.
    row->TransferDetailToWindow();
    EXPECT_EQ(row->GetComboCtrl()->GetValue(), wxS("C-300"));
    Key(*row, WXK_DOWN); // stays on C-300, the stored value
    EXPECT_TRUE(changes.empty());
    Key(*row, WXK_UP);
    EXPECT_EQ(product.GetStringValue(), wxS("B-200"));
    EXPECT_EQ(changes.size(), 1u);
}

// Setting the popup's text moves its current entry and nothing else. A text without an entry
// leaves that entry where it was, here at index 0 from the call before.
TEST_F(ComboRow, PopupTextOfNoEntryChangesNothing) {
    auto row = MakeFilled();
    row->SetComboPopUpText(wxS("A-100"));
    EXPECT_EQ(row->GetPopup()->GetCurrentIndex(), 0);
    EXPECT_EQ(row->GetComboCtrl()->GetValue(), wxS("B-200")) << "the combo's text is not changed";
    row->SetComboPopUpText(wxS("Z-999"));
    EXPECT_EQ(row->GetPopup()->GetCurrentIndex(), 0);
    EXPECT_EQ(row->GetComboCtrl()->GetValue(), wxS("B-200"));
}

TEST_F(ComboRow, EnableAndId) {
    auto row = Make();
    EXPECT_EQ(row->GetId(), kId);
    row->EnableCtrl(false);
    EXPECT_FALSE(row->GetComboCtrl()->IsEnabled());
    // The colour given to the row has to reach the popup list as well, not only the closed field.
    EXPECT_TRUE(row->SetBackgroundColour(wxColour(255, 248, 208)));
    EXPECT_EQ(row->GetPopup()->GetBackgroundColour(), wxColour(255, 248, 208));
}

} // namespace
