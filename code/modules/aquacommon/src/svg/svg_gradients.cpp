// Linear and radial gradients of SVG drawings as gradients of the report,
// and painting a shape with one.
//
// The report paints a gradient over a rectangle, onto which the unit square
// of the gradient's coordinates is mapped. A shape is painted by clipping to
// its outline and painting, in the gradient's own space (the shape's user
// space or its bounding box, then gradientTransform), a square that covers
// the shape; the gradient's coordinates are taken relative to that square.
// A square keeps radial gradients round where their space is.
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>

#include "svg_outline.h"
#include "svg_values.h"

#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>

using namespace aquacommon::svg;

namespace {

/// Registers the gradient with its first and last stop, at the stops'
/// offsets, relative to the square (qx, qy, side) of its space.
int RegisterGradient(DelvarisReport& report, const SvgGradient& g, double qx, double qy, double side) {
    const SvgGradientStop& first = g.stops->front();
    const SvgGradientStop& last = g.stops->back();
    const double o1 = first.offset;
    const double o2 = std::max(last.offset, o1 + 1e-6);
    auto nx = [&](double x) { return (x - qx) / side; };
    auto ny = [&](double y) { return (y - qy) / side; };
    if (!g.radial) {
        const double ax = g.x1 + o1 * (g.x2 - g.x1), ay = g.y1 + o1 * (g.y2 - g.y1);
        const double bx = g.x1 + o2 * (g.x2 - g.x1), by = g.y1 + o2 * (g.y2 - g.y1);
        return report.AxialGradient(first.colour, last.colour, nx(ax), ny(ay), nx(bx), ny(by), 1.0);
    }
    // The circles between focus (radius fr) and centre (radius r) at both offsets.
    const double ix = g.fx + o1 * (g.cx - g.fx), iy = g.fy + o1 * (g.cy - g.fy), ir = g.fr + o1 * (g.r - g.fr);
    const double ox = g.fx + o2 * (g.cx - g.fx), oy = g.fy + o2 * (g.cy - g.fy), orr = g.fr + o2 * (g.r - g.fr);
    return report.RadialGradient(first.colour, last.colour, nx(ix), ny(iy), ir / side, nx(ox), ny(oy), orr / side, 1.0);
}

} // namespace

int SvgToPdfConverter::CreateGradient(const wxXmlNode* node, DelvarisReport& report) {
    const auto known = m_ownGradients.find(node);
    if (known != m_ownGradients.end()) return known->second;
    const SvgGradient* gradient = Drawing().Gradient(node);
    if (!gradient || !gradient->stops) return -1;
    const int handle = RegisterGradient(report, *gradient, 0, 0, 1);
    m_ownGradients.emplace(node, handle);
    return handle;
}

void SvgToPdfConverter::PaintGradient(const wxXmlNode* node, const Outline& outline, DelvarisReport& report) {
    // The gradient and those it refers to count for every shape, and the
    // painter clips to the shape's outline.
    // The state is saved twice under the clip in force (the outline's clip,
    // the gradient's square), and the outline's clip is set inside it: the
    // document counts the boxes of both on a scratch.
    if (!AdmitGradient(node) || !Work(ClipWork(PaintedEdges(outline)) + m_clipBoxes * kWorkPerClipBoxCounted) ||
        !CopiesClip(2))
        return;
    const SvgGradient* gradient = Drawing().Gradient(node);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!gradient || !gradient->stops || !outline.Bounds(x0, y0, x1, y1)) return;
    const double bw = x1 - x0, bh = y1 - y0;
    // A bounding box without area gives the gradient no space to live in.
    if (!gradient->userSpace && (bw <= 0 || bh <= 0)) return;

    // From the gradient's space to user space.
    SvgMatrix toUser;
    if (!gradient->userSpace) toUser = SvgMatrix{bw, 0, 0, bh, x0, y0};
    if (gradient->hasTransform) toUser = Multiply(toUser, gradient->transform);
    SvgMatrix toGradient;
    if (!Invert(toUser, toGradient)) return;

    // The square of gradient space that covers the shape.
    double qx0 = 0, qy0 = 0, qx1 = 0, qy1 = 0;
    bool first = true;
    for (const auto& [px, py] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
        const double gx = toGradient.a * px + toGradient.c * py + toGradient.e;
        const double gy = toGradient.b * px + toGradient.d * py + toGradient.f;
        qx0 = first ? gx : std::min(qx0, gx);
        qx1 = first ? gx : std::max(qx1, gx);
        qy0 = first ? gy : std::min(qy0, gy);
        qy1 = first ? gy : std::max(qy1, gy);
        first = false;
    }
    double side = std::max(qx1 - qx0, qy1 - qy0);
    if (!(side > 0)) side = 1;
    // In a bounding box whose square is the unit square, the gradient is the
    // one registered in its own coordinates.
    const bool own = std::fabs(qx0) < 1e-9 && std::fabs(qy0) < 1e-9 && std::fabs(side - 1) < 1e-9;
    if (own) {
        qx0 = qy0 = 0;
        side = 1;
    }
    int handle = -1;
    const auto key = std::make_tuple(node, qx0, qy0, side);
    const auto placed = m_placedGradients.find(key);
    if (placed != m_placedGradients.end()) {
        handle = placed->second;
    } else if (own) {
        handle = CreateGradient(node, report);
    } else {
        handle = RegisterGradient(report, *gradient, qx0, qy0, side);
        m_placedGradients.emplace(key, handle);
    }
    if (handle < 0) return;

    // The document's writer keeps a colour function for each pair of colours
    // its gradients run between, and looks the pair of every gradient painted
    // up among all it keeps: a drawing brings it few new pairs, and pays for
    // every look-up.
    const PdfDocument::GradientColours colours = report.ColourFunctionsOf(handle);
    if (colours.added > 0 && m_colourFunctions + colours.added > kMaxGradientColours) {
        Refuse(kManyGradientColours);
        return;
    }
    const std::size_t kept = report.ColourFunctions();
    if (!Work(kWorkPerColourFunction * static_cast<double>(colours.pairs) * static_cast<double>(kept + colours.added)))
        return;

    report.ClippingPath();
    outline.Emit(report, PDF_STYLE_NOOP);
    report.EndPath(PDF_STYLE_NOOP);
    if (report.Transform(toUser.a, toUser.b, toUser.c, toUser.d, toUser.e, toUser.f))
        report.SetFillGradient(qx0, qy0, side, side, handle);
    report.UnsetClipping();
    m_colourFunctions += report.ColourFunctions() - kept;
}
