// Outlines of SVG shapes: arcs as curves, exact bounds, drawing.
#include "svg_outline.h"

#include <aquacommon/pdf/pdf_document.h>

#include <algorithm>
#include <cmath>

namespace aquacommon::svg {

namespace {

constexpr double kPi = 3.14159265358979323846;
/// Control-point distance of a quarter circle drawn as one cubic curve.
constexpr double kKappa = 0.5522847498307936;

/// Extends [lo, hi] by the extremes of one coordinate of a cubic curve.
void CubicExtremes(double p0, double p1, double p2, double p3, double& lo, double& hi) {
    // The derivative is a quadratic a t^2 + b t + c.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    // The factor 3 shared by all terms of the derivative is left out, as it moves no root. For 0,
    // 1, 1, 0 this gives a = 0, b = -2, c = 1, so t = 0.5 and the extreme is 0.75.
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    auto at = [&](double t) {
        // The ends need no work here: Bounds adds the end point of each curve itself, and its
        // start is the end of the piece before.
        if (t <= 0 || t >= 1) return;
        const double u = 1 - t;
        const double v = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    // Without a square term the quadratic formula would divide by zero, so the one root of b t + c
    // is used; when b vanishes too, the coordinate has no turning point.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) at(-c / b);
        return;
    }
    const double disc = b * b - 4 * a * c;
    // No real root: the coordinate runs one way along the whole curve.
    if (disc < 0) return;
    const double root = std::sqrt(disc);
    at((-b + root) / (2 * a));
    at((-b - root) / (2 * a));
}

} // namespace

void Outline::Seal() {
    closes = static_cast<double>(std::count(ops.begin(), ops.end(), OpClose));
    // Bounds returns the stored box while sealed is set, so the flag has to be down here for the
    // box to be worked out from the points.
    sealed = false;
    bounded = Bounds(boundX0, boundY0, boundX1, boundY1);
    sealed = true;
}

double Outline::Closes() const {
    return sealed ? closes : static_cast<double>(std::count(ops.begin(), ops.end(), OpClose));
}

// Every op appends exactly the numbers Bounds and Emit step over for it (2, 2, 6 and 0 for a
// close); a mismatch would shift all later points. Each change also drops the seal, or Bounds
// would answer with the old box.
void Outline::MoveTo(double x, double y) {
    sealed = false;
    ops.push_back(OpMove);
    points.insert(points.end(), {x, y});
}

void Outline::LineTo(double x, double y) {
    sealed = false;
    ops.push_back(OpLine);
    points.insert(points.end(), {x, y});
}

void Outline::CurveTo(double x1, double y1, double x2, double y2, double x, double y) {
    sealed = false;
    ops.push_back(OpCurve);
    points.insert(points.end(), {x1, y1, x2, y2, x, y});
}

void Outline::Close() {
    sealed = false;
    ops.push_back(OpClose);
}

void Outline::ArcTo(double x0, double y0, double rx, double ry, double rotationDegrees, bool largeArc, bool sweep,
                    double x, double y) {
    // The end-point form is turned into the centre form (as the SVG
    // implementation notes describe), then drawn in pieces of at most 90
    // degrees.
    if (x0 == x && y0 == y) return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        LineTo(x, y);
        return;
    }
    const double phi = rotationDegrees * kPi / 180;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx2 = (x0 - x) / 2, dy2 = (y0 - y) / 2;
    // The start point in the ellipse's own axes, with the middle of the two points as origin. The
    // end point is then (-x1p, -y1p), which the second angle below relies on.
    const double x1p = cosPhi * dx2 + sinPhi * dy2;
    const double y1p = -sinPhi * dx2 + cosPhi * dy2;
    // Radii too small for the two points are scaled up.
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // Above 1 no ellipse of this size reaches both points. From (0, 0) to (10, 0) with both radii
    // 2, x1p is -5 and lambda 6.25, so the radii grow by 2.5 to 5 and the arc is a half circle.
    if (lambda > 1) {
        const double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // After scaling up, num should be 0 but may round to just below it; the lower limit keeps the
    // root from becoming NaN.
    double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
    // Two ellipses of this size pass through both points, with centres on opposite sides of the
    // line between them; the two flags together choose which.
    if (largeArc == sweep) coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (x0 + x) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (y0 + y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double delta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    // atan2 gives the shorter way round, whatever the direction asked for. A quarter turn of +90
    // degrees with sweep unset becomes -270, the long way round in the other direction.
    if (!sweep && delta > 0) delta -= 2 * kPi;
    if (sweep && delta < 0) delta += 2 * kPi;
    // Squares of huge numbers overflow: what is left is no arc to draw.
    if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry)) {
        broken = true;
        return;
    }

    // The small allowance keeps a sweep of 90 degrees that rounds slightly upwards in one piece
    // instead of two; the lower limit of 1 covers a sweep so small that the count would come out
    // as 0.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9)));
    const double step = delta / pieces;
    // Control-point distance as a share of the derivative. A step of 90 degrees gives 4/3 *
    // tan(22.5 degrees) = 0.5523, the same as kKappa; a negative step makes it negative, so the
    // control points follow the direction of the sweep.
    const double t = 4.0 / 3.0 * std::tan(step / 4);
    auto point = [&](double a, double& px, double& py) {
        const double ex = rx * std::cos(a), ey = ry * std::sin(a);
        px = cosPhi * ex - sinPhi * ey + cx;
        py = sinPhi * ex + cosPhi * ey + cy;
    };
    auto derivative = [&](double a, double& dx, double& dy) {
        const double ex = -rx * std::sin(a), ey = ry * std::cos(a);
        dx = cosPhi * ex - sinPhi * ey;
        dy = sinPhi * ex + cosPhi * ey;
    };
    double a = theta1;
    double px, py, dx, dy;
    point(a, px, py);
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        derivative(a, dx, dy);
        const double c1x = px + t * dx, c1y = py + t * dy;
        double qx, qy;
        point(b, qx, qy);
        if (i + 1 == pieces) {
            qx = x; // exactly at the given end point
            qy = y;
        }
        derivative(b, dx, dy);
        CurveTo(c1x, c1y, qx - t * dx, qy - t * dy, qx, qy);
        px = qx;
        py = qy;
        a = b;
    }
}

bool Outline::Finite() const {
    return !broken && std::all_of(points.begin(), points.end(), [](double v) { return std::isfinite(v); });
}

void Outline::AddRect(double x, double y, double w, double h) {
    MoveTo(x, y);
    LineTo(x + w, y);
    LineTo(x + w, y + h);
    LineTo(x, y + h);
    Close();
}

// The radii are used as given: with rx above w / 2 or ry above h / 2 the straight sides would run
// backwards, so they have to be limited before the call.
void Outline::AddRoundedRect(double x, double y, double w, double h, double rx, double ry) {
    const double kx = rx * kKappa, ky = ry * kKappa;
    MoveTo(x + rx, y);
    LineTo(x + w - rx, y);
    CurveTo(x + w - rx + kx, y, x + w, y + ry - ky, x + w, y + ry);
    LineTo(x + w, y + h - ry);
    CurveTo(x + w, y + h - ry + ky, x + w - rx + kx, y + h, x + w - rx, y + h);
    LineTo(x + rx, y + h);
    CurveTo(x + rx - kx, y + h, x, y + h - ry + ky, x, y + h - ry);
    LineTo(x, y + ry);
    CurveTo(x, y + ry - ky, x + rx - kx, y, x + rx, y);
    Close();
}

void Outline::AddEllipse(double cx, double cy, double rx, double ry) {
    const double kx = rx * kKappa, ky = ry * kKappa;
    MoveTo(cx + rx, cy);
    CurveTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    CurveTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    CurveTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    CurveTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    Close();
}

// Mapping the control points is enough, since a cubic curve under an affine matrix is the curve of
// its mapped points.
void Outline::Transform(const SvgMatrix& m) {
    sealed = false;
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        const double x = points[i], y = points[i + 1];
        points[i] = m.a * x + m.c * y + m.e;
        points[i + 1] = m.b * x + m.d * y + m.f;
    }
}

// For an unsealed outline without points the four results are left untouched, so they mean
// something only when this returns true.
bool Outline::Bounds(double& x0, double& y0, double& x1, double& y1) const {
    if (sealed) {
        x0 = boundX0;
        y0 = boundY0;
        x1 = boundX1;
        y1 = boundY1;
        return bounded;
    }
    bool any = false;
    double lastX = 0, lastY = 0;
    auto add = [&](double x, double y) {
        if (!any) {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    std::size_t p = 0;
    for (Op op : ops) {
        switch (op) {
        case OpMove:
        case OpLine:
            add(points[p], points[p + 1]);
            lastX = points[p];
            lastY = points[p + 1];
            p += 2;
            break;
        case OpCurve:
            add(points[p + 4], points[p + 5]);
            // The end point was added just before, so x0 to y1 hold values by now and are only
            // widened.
            CubicExtremes(lastX, points[p], points[p + 2], points[p + 4], x0, x1);
            CubicExtremes(lastY, points[p + 1], points[p + 3], points[p + 5], y0, y1);
            lastX = points[p + 4];
            lastY = points[p + 5];
            p += 6;
            break;
        case OpClose: break;
        }
    }
    return any;
}

// Walks ops and points in step, as Bounds does; closeStyle goes unchanged to every close.
void Outline::Emit(PdfDocument& doc, int closeStyle) const {
    std::size_t p = 0;
    for (Op op : ops) {
        switch (op) {
        case OpMove:
            doc.MoveTo(points[p], points[p + 1]);
            p += 2;
            break;
        case OpLine:
            doc.LineTo(points[p], points[p + 1]);
            p += 2;
            break;
        case OpCurve:
            doc.CurveTo(points[p], points[p + 1], points[p + 2], points[p + 3], points[p + 4], points[p + 5]);
            p += 6;
            break;
        case OpClose: doc.ClosePath(closeStyle); break;
        }
    }
}

} // namespace aquacommon::svg
