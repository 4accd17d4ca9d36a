#pragma once
// Base of the RO flow diagrams. A diagram draws itself with integer
// coordinates on any device context: x to the right, y downwards, the canvas
// from (0, 0) to the width and height given to Draw. On screen one unit is a
// pixel; the report draws on a PDF device context in millimetres.
#include <aquacommon/aquacommon_export.h>

class wxDC;

class AQUACOMMON_EXPORT BaseDiagram {
public:
    BaseDiagram() = default;
    BaseDiagram(const BaseDiagram&) = default;
    BaseDiagram& operator=(const BaseDiagram&) = default;
    virtual ~BaseDiagram();

    /// Clears the device context to white and draws the whole diagram on a
    /// canvas of width x height units; with showLabels the stream numbers and
    /// captions are drawn too. May be called any number of times.
    void Draw(wxDC& dc, int width, int height, bool showLabels);

protected:
    /// A filled black arrow head with its tip at (x, y), 5 units long and 4
    /// wide, pointing left when left is true, else right. The brush is restored.
    void DrawArrowLeftRight(wxDC& dc, int x, int y, bool left);
    /// The same pointing up when up is true, else down.
    void DrawArrowUpDown(wxDC& dc, int x, int y, bool up);

    int m_width = 0; ///< canvas of the last drawing; 0 until the first
    int m_height = 0;

private:
    virtual void DoDraw(wxDC& dc, int width, int height, bool showLabels) = 0;
};
