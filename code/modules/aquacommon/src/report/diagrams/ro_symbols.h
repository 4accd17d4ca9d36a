#pragma once
// Pens and symbols shared by the RO pass and overview diagrams.
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

namespace aquacommon::diagrams {

/// A copy of the stock black pen with butt caps: the pen of flow lines.
wxPen ButtPen();
/// A copy of the stock black pen with round caps and bevel joins: pumps.
wxPen PumpPen();
/// A copy of the stock black pen, width 2, round caps, bevel joins: boxes.
wxPen BoxPen();
/// The label font: sans-serif, normal style and weight, of size points.
wxFont DiagramFont(int size);
/// A pump at left edge x on centre line y: a white circle of radius r with a
/// wedge pointing right. Restores the pen; leaves the white brush selected.
void DrawPumpSymbol(wxDC& dc, int x, int y, int r);

} // namespace aquacommon::diagrams
