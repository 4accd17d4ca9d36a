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

#include "svg_numbers.h"
#include "svg_style_text.h"
#include "svg_outline.h"

#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>

using namespace aquacommon::svg;

namespace {

bool IsGradient(const wxXmlNode* node) {
    return node && (node->GetName() == wxS("linearGradient") || node->GetName() == wxS("radialGradient"));
}

/// A stop offset: a number or a percentage, clamped to 0..1.
double StopOffset(const wxXmlNode* stop) {
    const wxString text = Trimmed(stop->GetAttribute(wxS("offset"), wxS("0")));
    double value = 0;
    if (text.EndsWith(wxS("%"))) {
        if (WholeNumber(text.Left(text.length() - 1), value)) value /= 100;
    } else if (!ReadLength(text, value)) {
        value = 0;
    }
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

const std::vector<SvgGradientStop>& SvgToPdfConverter::OwnStops(const wxXmlNode* gradient) const {
    const auto known = m_stops.find(gradient);
    if (known != m_stops.end()) return known->second;
    std::vector<SvgGradientStop>& stops = m_stops[gradient];
    double last = 0;
    VisitChildren(gradient, [this](double units) { return Work(units); }, [&](const wxXmlNode* child) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("stop")) return true;
        // Offsets never decrease along the list.
        last = std::max(last, StopOffset(child));
        // The colour: the attribute, or the first "stop-color" in the style.
        wxString colour = child->GetAttribute(wxS("stop-color"), wxS("#000000"));
        bool found = false;
        ForEachStyleDeclaration(child, [&](const wxString& name, const wxString& value) {
            if (found || name != wxS("stop-color")) return;
            colour = value;
            found = true;
        });
        if (!Work(kWorkPerElement + kWorkPerCharacter * static_cast<double>(colour.length()))) return false;
        stops.push_back(SvgGradientStop{last, PdfColour(ParseColour(colour))});
        return true;
    });
    return stops;
}

const std::vector<SvgGradientStop>& SvgToPdfConverter::GradientStops(const wxXmlNode* node) const {
    // Every shape painted with a gradient asks for its stops, and a gradient
    // without stops of its own takes those of the one it refers to: each
    // gradient's children are read once, and its stops kept once, however
    // many shapes and gradients lead to them.
    static const std::vector<SvgGradientStop> kNone;
    const auto known = m_stopsOwner.find(node);
    if (known != m_stopsOwner.end()) return known->second ? m_stops[known->second] : kNone;
    const wxXmlNode* owner = nullptr;
    const wxXmlNode* link = node;
    for (int hops = 0; IsGradient(link) && hops < kMaxGradientReferences && Work(kWorkPerNode); ++hops) {
        if (!OwnStops(link).empty()) {
            owner = link;
            break;
        }
        link = GradientReference(link);
    }
    m_stopsOwner[node] = owner;
    return owner ? m_stops[owner] : kNone;
}

const wxXmlNode* SvgToPdfConverter::GradientReference(const wxXmlNode* node) const {
    wxString reference = node->GetAttribute(wxS("xlink:href"), wxString());
    if (reference.empty()) reference = node->GetAttribute(wxS("href"), wxString());
    if (!reference.StartsWith(wxS("#"))) return nullptr;
    const auto it = m_elementsById.find(reference.Mid(1));
    return it == m_elementsById.end() || !IsGradient(it->second) ? nullptr : it->second;
}

wxString SvgToPdfConverter::GradientAttribute(const wxXmlNode* node, const wxString& name) const {
    for (int hops = 0; IsGradient(node) && hops < kMaxGradientReferences; ++hops) {
        wxString value;
        if (node->GetAttribute(name, &value) && !value.empty()) return value;
        node = GradientReference(node);
    }
    return wxString();
}

namespace {

/// The geometry of a gradient in its own space.
struct Geometry {
    bool radial = false;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 0;                          // linear
    double cx = 0.5, cy = 0.5, r = 0.5, fx = 0.5, fy = 0.5, fr = 0; // radial
};

/// Registers the gradient with its first and last stop, at the stops'
/// offsets, relative to the square (qx, qy, side) of its space.
int RegisterGradient(DelvarisReport& report, const Geometry& g, const std::vector<SvgGradientStop>& stops, double qx,
                     double qy, double side) {
    const SvgGradientStop& first = stops.front();
    const SvgGradientStop& last = stops.back();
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

template <class Length, class Attribute>
Geometry ReadGeometry(const wxXmlNode* node, Length&& length, Attribute&& attribute) {
    Geometry g;
    auto read = [&](const char* name, double def) {
        const wxString text = Trimmed(attribute(wxString(name)));
        double value = def;
        if (text.EndsWith(wxS("%"))) {
            if (WholeNumber(text.Left(text.length() - 1), value))
                value /= 100;
            else
                value = def;
        } else if (!text.empty()) {
            value = length(text, def);
        }
        return value;
    };
    g.radial = node->GetName() == wxS("radialGradient");
    if (!g.radial) {
        g.x1 = read("x1", 0);
        g.y1 = read("y1", 0);
        g.x2 = read("x2", 1);
        g.y2 = read("y2", 0);
    } else {
        g.cx = read("cx", 0.5);
        g.cy = read("cy", 0.5);
        g.r = read("r", 0.5);
        g.fx = read("fx", g.cx);
        g.fy = read("fy", g.cy);
        g.fr = read("fr", 0);
    }
    return g;
}

} // namespace

int SvgToPdfConverter::CreateGradient(const wxXmlNode* node, DelvarisReport& report) {
    if (!IsGradient(node)) return -1;
    const wxString id = node->GetAttribute(wxS("id"), wxString());
    if (!id.empty()) {
        const auto it = m_gradientsById.find(id);
        if (it != m_gradientsById.end()) return it->second;
    }
    const auto key = std::make_tuple(node, 0.0, 0.0, 1.0);
    const auto placed = m_placedGradients.find(key);
    int handle = -1;
    if (placed != m_placedGradients.end()) {
        handle = placed->second;
    } else {
        const std::vector<SvgGradientStop>& stops = GradientStops(node);
        if (stops.empty()) return -1;
        const Geometry g = ReadGeometry(
            node,
            [](const wxString& text, double def) {
                double v = def;
                return ReadLength(text, v) ? v : def;
            },
            [&](const wxString& name) { return GradientAttribute(node, name); });
        handle = RegisterGradient(report, g, stops, 0, 0, 1);
        m_placedGradients.emplace(key, handle);
    }
    if (!id.empty() && handle >= 0) m_gradientsById.emplace(id, handle);
    return handle;
}

void SvgToPdfConverter::PaintGradient(const wxXmlNode* gradient, const Outline& outline, DelvarisReport& report) {
    // The gradient and those it refers to are read again for every shape,
    // and the painter clips to the shape's outline.
    if (!AdmitGradient(gradient) || !Work(ClipWork(PaintedEdges(outline)))) return;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!outline.Bounds(x0, y0, x1, y1)) return;
    const std::vector<SvgGradientStop>& stops = GradientStops(gradient);
    if (stops.empty()) return;
    const bool userSpace = GradientAttribute(gradient, wxS("gradientUnits")) == wxS("userSpaceOnUse");
    const double bw = x1 - x0, bh = y1 - y0;
    // A bounding box without area gives the gradient no space to live in.
    if (!userSpace && (bw <= 0 || bh <= 0)) return;

    // From the gradient's space to user space.
    SvgMatrix toUser;
    if (!userSpace) toUser = SvgMatrix{bw, 0, 0, bh, x0, y0};
    const wxString transform = GradientAttribute(gradient, wxS("gradientTransform"));
    if (!transform.empty()) toUser = Multiply(toUser, ParseTransform(transform));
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
    const auto key = std::make_tuple(gradient, qx0, qy0, side);
    const auto placed = m_placedGradients.find(key);
    if (placed != m_placedGradients.end()) {
        handle = placed->second;
    } else if (own) {
        handle = CreateGradient(gradient, report);
    } else {
        const Geometry g = ReadGeometry(
            gradient,
            [](const wxString& text, double def) {
                double v = def;
                return ReadLength(text, v) ? v : def;
            },
            [&](const wxString& name) { return GradientAttribute(gradient, name); });
        handle = RegisterGradient(report, g, stops, qx0, qy0, side);
        m_placedGradients.emplace(key, handle);
    }
    if (handle < 0) return;

    report.ClippingPath();
    outline.Emit(report, PDF_STYLE_NOOP);
    report.EndPath(PDF_STYLE_NOOP);
    if (report.Transform(toUser.a, toUser.b, toUser.c, toUser.d, toUser.e, toUser.f))
        report.SetFillGradient(qx0, qy0, side, side, handle);
    report.UnsetClipping();
}
