/*
 * Forwards the public Draw to the DoDraw that a diagram implements, and supplies black triangular
 * arrow heads for flow lines.
 */
#include <aquacommon/report/base_diagram.h>

#include <wx/brush.h>
#include <wx/dc.h>

BaseDiagram::~BaseDiagram() = default;

void BaseDiagram::Draw(wxDC& dc, int width, int height, bool showLabels) { DoDraw(dc, width, height, showLabels); }

namespace {

void DrawHead(wxDC& dc, const wxPoint& tip, const wxPoint& base1, const wxPoint& base2) {
    // The caller's brush is put back afterwards, so a head can be drawn between other shapes.
    const wxBrush saved = dc.GetBrush();
    dc.SetBrush(*wxBLACK_BRUSH);
    wxPoint corners[] = {tip, base1, base2};
    dc.DrawPolygon(3, corners, 0, 0, wxODDEVEN_RULE);
    dc.SetBrush(saved);
}

} // namespace

void BaseDiagram::DrawArrowLeftRight(wxDC& dc, int x, int y, bool left) {
    // x, y is the tip: a left arrow at (100, 50) has its base at x 105, from y 48 to 52.
    const int baseX = left ? x + 5 : x - 5;
    DrawHead(dc, wxPoint(x, y), wxPoint(baseX, y - 2), wxPoint(baseX, y + 2));
}

void BaseDiagram::DrawArrowUpDown(wxDC& dc, int x, int y, bool up) {
    const int baseY = up ? y + 5 : y - 5;
    DrawHead(dc, wxPoint(x, y), wxPoint(x - 2, baseY), wxPoint(x + 2, baseY));
}
