// The decimal slider's labels and values, and the grid choice editor's list
// and chosen id inside a real grid.
#include <aquagui/widgets/dv_doubleslider.h>
#include <aquagui/widgets/dv_gridchoiceeditor.h>

#include "gui_helpers.h"
#include "widgets_support.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <vector>

namespace {

using widgettest::WidgetFrame;

// Looks at direct children only and keeps their order, which for wxWidgets is the order of
// creation. LabelTexts and the index used in the user-move test depend on that order.
std::vector<wxStaticText*> Labels(wxWindow* parent) {
    std::vector<wxStaticText*> labels;
    for (wxWindow* child : parent->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child)) labels.push_back(label);
    return labels;
}

// Gives the first toolkit slider among the direct children, or null when there is none, so a
// caller must check before using it if the slider may have no windows.
wxSlider* InnerSlider(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren())
        if (auto* slider = dynamic_cast<wxSlider*>(child)) return slider;
    return nullptr;
}

// Minimum, value and maximum label texts; empty when there are no labels.
std::vector<wxString> LabelTexts(DvDoubleSlider* slider) {
    std::vector<wxString> texts;
    for (wxStaticText* label : Labels(slider)) texts.push_back(label->GetLabel());
    return texts;
}

std::vector<wxString> Texts(std::initializer_list<const char*> texts) {
    std::vector<wxString> result;
    for (const char* t : texts) result.push_back(wxString::FromUTF8(t));
    return result;
}

// Each case builds a slider from whole numbers and compares its scaled texts and value. The shown
// number is the whole number divided by ten to the power of places: 255 with two places gives
// 2.55, and 3 with minus one place gives 30.
TEST_F(WidgetFrame, SliderLabelsAndValues) {
    struct Case {
        const char* name;
        int places;
        int minValue, maxValue, value;
        long style;
        // Expected texts in the order minimum, value, maximum; an empty list means that the slider
        // has no label children at all.
        std::vector<wxString> labels;
        double doubleValue;
    };
    const long both = wxSL_HORIZONTAL | wxSL_MIN_MAX_LABELS | wxSL_VALUE_LABEL;
    const Case cases[] = {
        {"two places", 2, 0, 500, 255, both, Texts({"0.00", "2.55", "5.00"}), 2.55},
        {"no places: whole numbers", 0, -5, 10, 7, both, Texts({"-5", "7", "10"}), 7.0},
        {"minus one place: steps of ten", -1, 0, 10, 3, both, Texts({"0", "30", "100"}), 30.0},
        {"the value label bit alone gives all three", 1, 0, 100, 42, wxSL_HORIZONTAL | wxSL_VALUE_LABEL,
         Texts({"0.0", "4.2", "10.0"}), 4.2},
        {"the min-max bit alone gives all three", 3, 0, 2000, 1500, wxSL_HORIZONTAL | wxSL_MIN_MAX_LABELS,
         Texts({"0.000", "1.500", "2.000"}), 1.5},
        {"no labels", 2, 0, 500, 125, wxSL_HORIZONTAL, {}, 1.25},
        {"a value outside the range sits at its end", 2, 0, 500, 900, both, Texts({"0.00", "5.00", "5.00"}), 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor takes the value before the minimum and maximum, unlike the order of the
        // fields in Case.
        auto* slider = new DvDoubleSlider(panel, wxID_ANY, c.places, c.value, c.minValue, c.maxValue, wxDefaultPosition,
                                          wxSize(300, -1), c.style);
        EXPECT_EQ(LabelTexts(slider), c.labels);
        EXPECT_DOUBLE_EQ(slider->GetDoubleValue(), c.doubleValue);
        wxSlider* inner = InnerSlider(slider);
        // This has to be an ASSERT, because the lines below dereference the pointer.
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->GetWindowStyleFlag() & (wxSL_MIN_MAX_LABELS | wxSL_VALUE_LABEL), 0)
            << "the toolkit slider draws no labels of its own";
        EXPECT_EQ(slider->GetValue(), inner->GetValue());
        // Destroying a child window removes it at once, so sliders do not pile up on the panel
        // from case to case.
        slider->Destroy();
    }
}

// Follows one slider through a chain of calls, each building on the last. The range 100 to 300
// pulls the value 400 down to 300, shown as 3.00, and the later 50 is raised to 100, shown as
// 1.00.
TEST_F(WidgetFrame, SliderLabelsFollowSetValueAndSetRange) {
    auto* slider = new DvDoubleSlider(panel, wxID_ANY, 2, 255, 0, 500, wxDefaultPosition, wxSize(300, -1),
                                      wxSL_HORIZONTAL | wxSL_MIN_MAX_LABELS);
    slider->SetValue(400);
    EXPECT_EQ(LabelTexts(slider), Texts({"0.00", "4.00", "5.00"}));
    slider->SetRange(100, 300);
    EXPECT_EQ(LabelTexts(slider), Texts({"1.00", "3.00", "3.00"})) << "the slider moved into the new range";
    EXPECT_DOUBLE_EQ(slider->GetDoubleValue(), 3.0);
    slider->SetValue(50);
    EXPECT_EQ(LabelTexts(slider), Texts({"1.00", "1.00", "3.00"}));
    // The page size is given in whole slider steps, not in shown units: 25 steps are 0.25 at two
    // places.
    slider->SetPageSize(25);
    EXPECT_EQ(InnerSlider(slider)->GetPageSize(), 25);
}

TEST_F(WidgetFrame, SliderMovedByTheUserUpdatesTheLabelThroughItsOwner) {
    auto* slider = new DvDoubleSlider(panel, wxID_ANY, 1, 20, 0, 100, wxDefaultPosition, wxSize(300, -1),
                                      wxSL_HORIZONTAL | wxSL_VALUE_LABEL);
    panel->GetSizer()->Add(slider, 0, wxEXPAND | wxALL, 10);
    panel->Layout();
    int events = 0;
    slider->Bind(wxEVT_SLIDER, [&](wxCommandEvent& event) {
        ++events;
        // Setting a wxSlider's value from code sends no wxEVT_SLIDER, so writing the value back
        // does not call this handler again.
        slider->SetValue(event.GetInt()); // the owner writes the label
    });
    wxSlider* inner = InnerSlider(slider);
    // A simulated key goes to whichever window has the focus, and focus may arrive late, so the
    // test waits for it before pressing Right.
    inner->SetFocus();
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return inner->HasFocus(); }));
    wxUIActionSimulator sim;
    sim.Char(WXK_RIGHT);
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return slider->GetValue() > 20; }));
    EXPECT_GT(events, 0);
    // Index 1 is the value label, between minimum and maximum. With one decimal place a value of
    // 21 must read "2.1".
    EXPECT_EQ(LabelTexts(slider)[1], wxString::Format(wxS("%.1f"), slider->GetValue() / 10.0));
    EXPECT_TRUE(widgettest::Screenshot(slider, "double_slider").IsOk());
}

// A default-constructed slider has no child windows. The setters must then do nothing, so the
// value is still 0 after SetValue(5).
TEST(DoubleSlider, WithoutWindowsEverythingIsZero) {
    DvDoubleSlider slider;
    EXPECT_EQ(slider.GetValue(), 0);
    EXPECT_EQ(slider.GetDoubleValue(), 0.0);
    slider.SetValue(5);
    slider.SetRange(0, 10);
    slider.SetPageSize(2);
    EXPECT_EQ(slider.GetValue(), 0);
}

// ---- Grid choice editor ---------------------------------------------------------

const std::vector<SelectionChoice> kChoices = {
    {wxS("a"), wxS("Water"), "S"},
    {wxS("b"), wxS("Air"), "X"},
    {wxS("c"), wxS("Sand"), "S"},
};

// Puts a 3 by 2 grid on the panel so that the editor is opened and closed by a real wxGrid. The
// choices above have two of kind "S", which the list offers, and one of kind "X", which it leaves
// out.
class GridEditorTest : public WidgetFrame {
protected:
    void SetUp() override {
        WidgetFrame::SetUp();
        grid = new wxGrid(panel, wxID_ANY, wxDefaultPosition, wxSize(400, 200));
        grid->CreateGrid(3, 2);
        panel->GetSizer()->Add(grid, 1, wxEXPAND);
        panel->Layout();
    }
    void TearDown() override {
        // A failed ASSERT leaves a test early with the editor still open, so it is closed here
        // before the frame goes.
        if (grid->IsCellEditControlShown()) grid->DisableCellEditControl();
        WidgetFrame::TearDown();
    }
    // Opens the cell's editor; the editor's combo box.
    wxComboBox* Edit(DvGridCellChoiceEditor* editor, int row = 0) {
        // The grid takes over one reference to the editor and releases the one it replaces. The
        // cursor must be on the cell before editing is enabled, because the grid opens the editor
        // of the cursor's cell. The control exists only after that, and the result is null if it
        // is not a combo box.
        grid->SetCellEditor(row, 0, editor);
        grid->SetGridCursor(row, 0);
        grid->EnableCellEditControl();
        testsupport::PumpEvents(30);
        return dynamic_cast<wxComboBox*>(editor->GetControl());
    }

    wxGrid* grid = nullptr;
};

std::vector<wxString> Items(wxComboBox* combo) {
    std::vector<wxString> items;
    for (unsigned int i = 0; i < combo->GetCount(); ++i) items.push_back(combo->GetString(i));
    return items;
}

// The id is looked up by exact text among all choices, not only the listed ones: "Air" is not
// offered but gives "b" when typed, while "water" and "Gravel" match no label and give an empty
// id.
TEST_F(GridEditorTest, OffersTheChoicesOfKindSAndReportsTheId) {
    struct Case {
        const char* name;
        bool allowOthers;
        const char* value;
        const char* id;
    };
    const Case cases[] = {
        {"an offered label", false, "Water", "a"},
        {"another offered label", false, "Sand", "c"},
        {"case matters", true, "water", ""},
        {"free text", true, "Gravel", ""},
        {"a label of another kind typed in", true, "Air", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* editor = new DvGridCellChoiceEditor(kChoices, c.allowOthers);
        editor->IncRef(); // kept for the checks after the cell lets go
        wxComboBox* combo = Edit(editor);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(Items(combo), Texts({"Water", "Sand"}));
        combo->SetValue(wxString::FromUTF8(c.value));
        EXPECT_EQ(editor->GetSelectedId(), wxString::FromUTF8(c.id));
        // Closing the editor is what writes its text into the cell, so the cell is read only
        // afterwards.
        grid->DisableCellEditControl();
        EXPECT_EQ(grid->GetCellValue(0, 0), wxString::FromUTF8(c.value)) << "the grid takes the edited text";
        EXPECT_EQ(editor->GetChoices().size(), 3u);
        // Emptied so that the text of one case cannot satisfy the check of the next.
        grid->SetCellValue(0, 0, wxString());
        // Gives back only the extra reference; the cell still holds its own until another editor
        // takes its place.
        editor->DecRef();
    }
}

TEST_F(GridEditorTest, TranslatedLabels) {
    // The German texts must be in place before the editor fills its list, and they stay for the
    // whole test because this object lives to its end.
    guitest::GermanWidgetTexts german;
    ASSERT_TRUE(german.Ok());
    auto* editor = new DvGridCellChoiceEditor(kChoices, true);
    editor->IncRef();
    wxComboBox* combo = Edit(editor);
    EXPECT_EQ(Items(combo), Texts({"Wasser", "Sand"}));
    // "Water" can be entered because other text is allowed, but ids are matched against the
    // translated labels, so only "Wasser" leads to "a".
    combo->SetValue(wxS("Water"));
    EXPECT_EQ(editor->GetSelectedId(), wxString()) << "the untranslated label is not what the list shows";
    combo->SetValue(wxS("Wasser"));
    EXPECT_EQ(editor->GetSelectedId(), wxS("a"));
    EXPECT_TRUE(widgettest::Screenshot(grid, "grid_choice_editor").IsOk());
    grid->DisableCellEditControl();
    editor->DecRef();
}

TEST(GridChoiceEditor, BeforeTheGridMadeItsControl) {
    // This editor lives on the stack, so it must not be given to a grid or released with DecRef,
    // which would delete it.
    DvGridCellChoiceEditor editor(kChoices, false);
    EXPECT_EQ(editor.GetSelectedId(), wxString());
    const std::vector<SelectionChoice> all = editor.GetChoices();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].id, wxS("b"));
    EXPECT_EQ(all[1].status, "X");

    const DvGridCellChoiceEditor copy(editor);
    EXPECT_EQ(copy.GetChoices().size(), 3u);
    wxGridCellEditor* clone = editor.Clone();
    auto* typed = dynamic_cast<DvGridCellChoiceEditor*>(clone);
    ASSERT_NE(typed, nullptr) << "a clone is of the same kind";
    EXPECT_EQ(typed->GetChoices().size(), 3u);
    // A clone starts with one reference held by the caller, and this call deletes it; typed points
    // to the same object and is invalid afterwards.
    clone->DecRef();
}

} // namespace
