#pragma once
// The outline of a shape in drawing units: subpaths of lines and cubic
// curves, drawn once as a whole, so holes stay holes.
#include <aquacommon/svg/svg_path_parser.h>

#include "svg_values.h"

#include <vector>

class PdfDocument;

namespace aquacommon::svg {

struct Outline {
    enum Op : unsigned char { OpMove, OpLine, OpCurve, OpClose };
    std::vector<Op> ops;
    std::vector<double> points; ///< 2 per move and line, 6 per curve
    /// A piece (an arc) could not be worked out in finite numbers.
    bool broken = false;
    /// Its bounds and closes, worked out once for an outline read once and
    /// drawn many times (see Seal); any change forgets them.
    bool sealed = false;
    double closes = 0;
    bool bounded = false;
    double boundX0 = 0, boundY0 = 0, boundX1 = 0, boundY1 = 0;

    bool Empty() const { return ops.empty(); }
    /// Whether every point is a finite number and nothing broke: an outline
    /// that is not finite can't be drawn and is passed over, as SVG passes
    /// over what it can't draw.
    bool Finite() const;
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x, double y);
    void Close();

    /// An elliptical arc as SVG's path data gives it, from (x0, y0) to
    /// (x, y), as cubic curves (a straight line when a radius is 0). Numbers
    /// so large that the arc can't be worked out in finite numbers leave the
    /// outline broken.
    void ArcTo(double x0, double y0, double rx, double ry, double rotationDegrees, bool largeArc, bool sweep, double x,
               double y);
    /// Closed shapes, each drawn clockwise on the page (like a rectangle).
    void AddRect(double x, double y, double w, double h);
    void AddRoundedRect(double x, double y, double w, double h, double rx, double ry);
    void AddEllipse(double cx, double cy, double rx, double ry);

    /// Maps every point through the matrix.
    void Transform(const SvgMatrix& m);
    /// The exact bounding box (curves included); false when empty.
    bool Bounds(double& x0, double& y0, double& x1, double& y1) const;
    /// Works out its bounds and closes once, for every drawing of it.
    void Seal();
    /// The closes of its subpaths.
    double Closes() const;
    /// MoveTo/LineTo/CurveTo/ClosePath(closeStyle) on the document.
    void Emit(PdfDocument& doc, int closeStyle) const;
};

/// The outline of absolute path commands: commands before the first moveto
/// and commands short of numbers are skipped; smooth curves reflect the
/// previous control point; quadratic curves become cubic ones and arcs
/// curves.
Outline PathOutline(const std::vector<SvgPathCommand>& absolute);

} // namespace aquacommon::svg
