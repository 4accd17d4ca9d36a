/*
 * Gives widget tests a shown frame to build controls in, and turns what a window shows into pixels
 * they can measure. A test adds controls to the panel, takes a picture of a window and checks how
 * much of a rectangle has a given colour. The picture also stays on disk as a PNG; an invalid
 * image reports a failed paint or save.
 */
#include "widgets_support.h"

#include "gui_helpers.h"

#include <testsupport/paths.h>

#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace widgettest {

void WidgetFrame::SetUp() {
    frame = new wxFrame(nullptr, wxID_ANY, "widgets", wxDefaultPosition, wxSize(520, 380));
    panel = new wxPanel(frame, wxID_ANY);
    panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    ASSERT_TRUE(testsupport::ShowAndWait(frame));
}

void WidgetFrame::TearDown() { guitest::DestroyAndWait(frame); }

wxImage Screenshot(wxWindow* window, const std::string& name) {
    // What was just built or changed is on screen only once it was painted.
    if (!guitest::PaintAndWait(window)) return wxImage();
    // Read back through the top-level window: a screen device context keeps
    // giving its first picture within one process.
    wxWindow* top = wxGetTopLevelParent(window);
    const wxRect area = window->GetScreenRect();
    if (area.IsEmpty() || top == nullptr) return wxImage();
    // The window device context starts at the frame's outer corner: a control at (110, 140) in a
    // frame at (100, 100) is read from (10, 40).
    const wxPoint offset = area.GetPosition() - top->GetScreenPosition();
    wxBitmap shot(area.width, area.height);
    {
        // The block ends both contexts, as the memory context must release the bitmap before it is
        // converted.
        wxWindowDC source(top);
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, area.width, area.height, &source, offset.x, offset.y);
    }
    const wxImage image = shot.ConvertToImage();
    const std::filesystem::path dir = testsupport::BinaryDir() / "screenshots";
    std::filesystem::create_directories(dir);
    if (!image.SaveFile(wxString::FromUTF8((dir / (name + ".png")).string()), wxBITMAP_TYPE_PNG)) return wxImage();
    return image;
}

double ColourShare(const wxImage& image, const wxRect& rect, const wxColour& colour, int tolerance) {
    int hits = 0;
    int total = 0;
    // Clipping keeps the pixel reads inside the image; what lies outside counts neither as a hit
    // nor in the total.
    const wxRect inside = rect.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    for (int y = inside.y; y < inside.y + inside.height; ++y)
        for (int x = inside.x; x < inside.x + inside.width; ++x) {
            ++total;
            if (std::abs(image.GetRed(x, y) - colour.Red()) <= tolerance &&
                std::abs(image.GetGreen(x, y) - colour.Green()) <= tolerance &&
                std::abs(image.GetBlue(x, y) - colour.Blue()) <= tolerance)
                ++hits;
        }
    return total == 0 ? 0.0 : static_cast<double>(hits) / total;
}

} // namespace widgettest
