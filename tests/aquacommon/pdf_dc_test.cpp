// Drawing a diagram through a device context into a template.
#include "pdf_test_support.h"

#include <aquacommon/pdf/pdf_dc.h>
#include <aquacommon/pdf/pdf_document.h>

#include <wx/font.h>

using namespace pdftest;

TEST(PdfDC, MetricDiagramFillsTheTemplateAndIsPlacedScaled) {
    testsupport::TempDir dir;
    PdfDocument doc(wxLANDSCAPE);
    doc.EnableOperationLog();
    doc.AddPage();
    const int id = doc.BeginTemplate(0, 0, 460, 180);
    {
        PdfDC dc(&doc, 460, 180);
        dc.SetMapMode(wxMM_METRIC); // one logical unit is one millimetre
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.SetBrush(wxBrush(wxColour(0, 255, 255)));
        dc.DrawRectangle(20, 20, 200, 100);
        dc.SetBrush(*wxBLUE_BRUSH);
        wxPoint triangle[] = {{240, 20}, {440, 20}, {440, 160}};
        dc.DrawPolygon(3, triangle, 0, 0, wxODDEVEN_RULE);
        dc.SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
        dc.DrawText(wxS("Feed"), 30, 130);
        dc.DrawLine(0, 175, 460, 175);
    }
    EXPECT_EQ(doc.EndTemplate(), id);
    // Placed 230 wide: half size, the height follows (90).
    doc.UseTemplate(id, 10, 20, 230);
    const auto pdf = Save(doc, dir);
    const wxImage page = Render(pdf, 1, dir);
    ASSERT_TRUE(page.IsOk());
    EXPECT_TRUE(Near(PixelMm(page, 10 + 60, 20 + 35), 0, 255, 255));    // inside the box
    EXPECT_TRUE(Near(PixelMm(page, 10 + 120, 20 + 15), 255, 255, 255)); // between box and triangle
    EXPECT_TRUE(Near(PixelMm(page, 10 + 210, 20 + 20), 0, 0, 255));     // inside the triangle
    EXPECT_TRUE(Near(PixelMm(page, 10 + 130, 20 + 70), 255, 255, 255)); // below its diagonal
    const auto words = Words(pdf);
    const Word* feed = FindWord(words, "Feed");
    ASSERT_NE(feed, nullptr); // text stays text
    EXPECT_NEAR(feed->xMin, (10 + 15) * kMm, 1.5);
    EXPECT_GT(feed->yMin, (20 + 64) * kMm);
    const auto& log = doc.GetOperationLog(1);
    EXPECT_NE(std::find(log.begin(), log.end(), "template 1"), log.end());
}
