// The visible-text helpers against what the display really paints: a text
// is shown whole exactly when the ink of the field's text is as wide as the
// ink of the same text drawn apart in the field's font.
#include "visible_text.h"
#include "widgets_support.h"

#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class VisibleTextTest : public widgettest::WidgetFrame {};

// The span of the columns with ink (dark pixels) inside `rect`, 0 when there
// is none; with `dropLast`, a last group of ink that stands apart by five
// blank columns or more (a choice's arrow) is left out.
int InkWidth(const wxImage& image, const wxRect& rect, bool dropLast = false) {
    std::vector<int> columns;
    for (int x = rect.x; x < rect.GetRight(); ++x)
        for (int y = rect.y; y < rect.GetBottom(); ++y)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 128) {
                columns.push_back(x);
                break;
            }
    if (dropLast)
        for (std::size_t i = columns.size(); i > 1; --i)
            if (columns[i - 1] - columns[i - 2] > 5) {
                columns.resize(i - 1);
                break;
            }
    return columns.empty() ? 0 : columns.back() - columns.front() + 1;
}

// The ink width of the text drawn alone in the control's font.
int DrawnInkWidth(const wxWindow* control, const wxString& text) {
    const wxSize extent = control->GetTextExtent(text);
    wxBitmap bitmap(extent.x + 20, extent.y + 10);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(control->GetFont());
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(text, 10, 5);
    }
    const wxImage image = bitmap.ConvertToImage();
    return InkWidth(image, wxRect(0, 0, image.GetWidth(), image.GetHeight()));
}

// Texts from well inside to well beyond an 80-pixel control, in steps of a
// pixel or two around its edge.
std::vector<wxString> Texts() {
    std::vector<wxString> texts;
    for (const char* digits : {"1", "1234", "12345", "123456", "1234567", "12345678", "123456789", "1234567891"})
        for (const char* tail : {"", ".", ".1", "1.1", "i", "ri", "rr", "rri"})
            texts.push_back(wxString(digits) + tail);
    return texts;
}

// What the helpers say of a control against what is painted: a text they
// call whole is painted whole and one painted cut they call cut; where they
// call a painted text cut, it is within two pixels of the edge (their measure
// of the frame is that much on the safe side).
class PaintedVerdicts {
public:
    void Check(const wxWindow* control, const wxImage& panelImage, bool hasArrow) {
        const wxString text = guitest::ControlText(control);
        const int painted = InkWidth(panelImage, control->GetRect().Deflate(2), hasArrow);
        const bool paintedWhole = painted >= DrawnInkWidth(control, text) - 1;
        const bool saysWhole = guitest::ShowsWholeText(control);
        const int extent = control->GetTextExtent(text).x;
        if (saysWhole) {
            EXPECT_TRUE(paintedWhole) << "painted " << painted << " px of " << DrawnInkWidth(control, text);
            EXPECT_EQ(guitest::VisibleText(control), text);
        } else {
            minCalledCut = std::min(minCalledCut, extent);
            EXPECT_NE(guitest::VisibleText(control), text);
        }
        if (paintedWhole)
            maxPaintedWhole = std::max(maxPaintedWhole, extent);
        else
            EXPECT_FALSE(saysWhole);
        (paintedWhole ? whole : cut) += 1;
    }
    void CheckEdge() const {
        // Both verdicts came up, so the edge was crossed.
        EXPECT_GT(whole, 0);
        EXPECT_GT(cut, 0);
        EXPECT_LE(maxPaintedWhole - minCalledCut, 2) << "the helpers call texts cut that are painted whole";
    }

private:
    int whole = 0;
    int cut = 0;
    int minCalledCut = 1 << 20;
    int maxPaintedWhole = 0;
};

TEST_F(VisibleTextTest, FieldsAgreeWithThePaintedText) {
    for (long alignment : {0L, static_cast<long>(wxTE_RIGHT)}) {
        PaintedVerdicts verdicts;
        for (const wxString& text : Texts()) {
            SCOPED_TRACE(text.utf8_string() + (alignment != 0 ? " right" : " left"));
            auto* field = new wxTextCtrl(panel, wxID_ANY, text, wxDefaultPosition, wxSize(80, -1), alignment);
            panel->GetSizer()->Add(field);
            panel->Layout();
            // The toolkit paints a field itself: its picture is the panel's.
            const wxImage image = widgettest::Screenshot(panel, "visible-text");
            ASSERT_TRUE(image.IsOk());
            verdicts.Check(field, image, false);
            field->Destroy();
        }
        verdicts.CheckEdge();
    }
}

// A choice shortens its entry with an ellipsis ("m..." of "mg/l").
TEST_F(VisibleTextTest, ChoicesAgreeWithThePaintedText) {
    PaintedVerdicts verdicts;
    for (const wxString& text : Texts()) {
        SCOPED_TRACE(text.utf8_string());
        auto* choice = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxSize(110, -1), 1, &text);
        choice->SetSelection(0);
        panel->GetSizer()->Add(choice);
        panel->Layout();
        const wxImage image = widgettest::Screenshot(panel, "visible-text");
        ASSERT_TRUE(image.IsOk());
        verdicts.Check(choice, image, true);
        choice->Destroy();
    }
    verdicts.CheckEdge();
}

TEST_F(VisibleTextTest, ReadsAsTakesTheDigitsShown) {
    auto* field = new wxTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxSize(300, -1));
    panel->GetSizer()->Add(field);
    panel->Layout();
    struct Case {
        const char* text;
        double value;
        bool reads;
    };
    const Case cases[] = {
        {"2.5e+06", 2.5e6, true},
        {"2500000", 2.5e6, true},
        {"2.51e+06", 2512345.0, true},
        {"2.52e+06", 2512345.0, false},
        {"2.500000", 2.5e6, false},
        {"0.33", 1.0 / 3, true},
        {"0.34", 1.0 / 3, false},
        {"-1.5e-07", -1.5e-7, true},
        {"", 0.0, false},
        {"abc", 0.0, false},
        {"1e+300", 1.4e300, true},
        {"1e+300", 1.6e300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        field->ChangeValue(wxString::FromUTF8(c.text));
        EXPECT_EQ(static_cast<bool>(guitest::ReadsAs(field, c.value)), c.reads);
    }
}

} // namespace
