// The SVG-to-PDF converter: placing the drawing, the document structure
// (definitions, class rules, groups, references, transforms, clipping).
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>

#include "svg_numbers.h"
#include "svg_outline.h"

#include <aquacommon/svg/svg_picture.h>

#include <fmt/format.h>

#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

using namespace aquacommon::svg;

namespace {

/// Elements nested deeper than this are not drawn; the drawing routines
/// recurse along the nesting.
constexpr int kMaxDepth = 256;
/// Points per user unit when the drawing is drawn at its own size.
constexpr double kPointsPerPixel = 0.75;

enum class Kind { Other, Group, Use, Switch, Svg, Path, Rect, Circle, Ellipse, Line, Polyline, Polygon, Text };

Kind KindOf(const wxString& name) {
    // Looked at for every child of every element drawn: one comparison of
    // a letter before any of the names.
    const wchar_t* s = name.wc_str();
    switch (s[0]) {
    case L'p':
        if (name == wxS("path")) return Kind::Path;
        if (name == wxS("polyline")) return Kind::Polyline;
        if (name == wxS("polygon")) return Kind::Polygon;
        break;
    case L'g':
        if (s[1] == 0) return Kind::Group;
        break;
    case L'a':
        if (s[1] == 0) return Kind::Group;
        break;
    case L's':
        if (name == wxS("switch")) return Kind::Switch;
        if (name == wxS("svg")) return Kind::Svg;
        break;
    case L'r':
        if (name == wxS("rect")) return Kind::Rect;
        break;
    case L't':
        if (name == wxS("text")) return Kind::Text;
        break;
    case L'c':
        if (name == wxS("circle")) return Kind::Circle;
        break;
    case L'l':
        if (name == wxS("line")) return Kind::Line;
        break;
    case L'u':
        if (name == wxS("use")) return Kind::Use;
        break;
    case L'e':
        if (name == wxS("ellipse")) return Kind::Ellipse;
        break;
    default: break;
    }
    return Kind::Other;
}

/// The unit name of a scale factor (points per unit), for switching back.
wxString UnitOf(double k) {
    if (std::fabs(k - 1.0) < 1e-9) return wxS("pt");
    if (std::fabs(k - 72.0 / 2.54) < 1e-9) return wxS("cm");
    if (std::fabs(k - 72.0) < 1e-9) return wxS("in");
    return wxS("mm");
}

/// Where the viewBox goes in the target and how it is scaled
/// (preserveAspectRatio): fractions 0, 0.5 or 1 of the free room.
struct Placement {
    double alignX = 0.5;
    double alignY = 0.5;
    bool none = false;
    bool slice = false;
};

Placement ReadPlacement(const wxString& text) {
    Placement p;
    const wxArrayString words = wxSplit(Trimmed(text), wxS(' '), 0);
    for (const wxString& word : words) {
        if (word == wxS("none")) {
            p.none = true;
        } else if (word == wxS("slice")) {
            p.slice = true;
        } else if (word.length() == 8 && word[0] == 'x' && word[4] == 'Y') {
            const wxString ax = word.Mid(1, 3), ay = word.Mid(5, 3);
            p.alignX = ax == wxS("Min") ? 0 : ax == wxS("Max") ? 1 : 0.5;
            p.alignY = ay == wxS("Min") ? 0 : ay == wxS("Max") ? 1 : 0.5;
        }
    }
    return p;
}

/// The elements a "switch" may choose: those SVG draws there. Others (a
/// title, a description) are passed over.
bool SwitchMayChoose(const wxString& name) {
    static const wxString kNames[] = {wxS("a"),       wxS("circle"),   wxS("ellipse"), wxS("foreignObject"),
                                      wxS("g"),       wxS("image"),    wxS("line"),    wxS("path"),
                                      wxS("polygon"), wxS("polyline"), wxS("rect"),    wxS("svg"),
                                      wxS("switch"),  wxS("text"),     wxS("use")};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

/// Whether a "systemLanguage" list names English: a language "en" or
/// "en-..." (any case) between its commas.
bool NamesEnglish(const wxString& list) {
    const wchar_t* s = list.wc_str();
    const std::size_t n = list.length();
    std::size_t pos = 0;
    while (pos <= n) {
        std::size_t end = pos;
        while (end < n && s[end] != L',') ++end;
        std::size_t first = pos, last = end;
        while (first < last && IsBlank(s[first])) ++first;
        while (last > first && IsBlank(s[last - 1])) --last;
        const bool e = last - first >= 2 && (s[first] == L'e' || s[first] == L'E') &&
                       (s[first + 1] == L'n' || s[first + 1] == L'N');
        if (e && (last - first == 2 || s[first + 2] == L'-')) return true;
        pos = end + 1;
    }
    return false;
}

/// A length of a nested drawing's viewport: a percentage of the parent's,
/// a length, or the whole parent's when it is missing or does not read.
double ViewportLength(const SvgToPdfConverter& converter, const wxXmlNode* node, const wxString& name, double parent) {
    const wxString text = Trimmed(node->GetAttribute(name, wxString()));
    double percent = 0;
    if (text.EndsWith(wxS("%")) && text.Left(text.length() - 1).ToCDouble(&percent)) return parent * percent / 100;
    return converter.ParseLength(node, name, parent);
}

} // namespace

double SvgToPdfConverter::Closes(const Outline& outline) {
    return static_cast<double>(std::count(outline.ops.begin(), outline.ops.end(), Outline::OpClose));
}

double SvgToPdfConverter::PaintedEdges(const Outline& outline) const {
    // A curve becomes lines on the largest canvas: the more, the longer it is
    // there (its control polygon bounds its length).
    const double side = std::max(m_areaX1 - m_areaX0, m_areaY1 - m_areaY0);
    double edges = 0;
    std::size_t p = 0;
    for (const Outline::Op op : outline.ops) {
        switch (op) {
        case Outline::OpMove: p += 2; break;
        case Outline::OpLine:
            edges += 1;
            p += 2;
            break;
        case Outline::OpCurve: {
            const std::size_t from = p >= 2 ? p - 2 : p; // from the point before it
            const std::vector<double> polygon(outline.points.begin() + static_cast<std::ptrdiff_t>(from),
                                              outline.points.begin() + static_cast<std::ptrdiff_t>(p) + 6);
            const double pixels = side > 0 ? TargetLength(polygon) / side * kMaxPictureSide : 0;
            edges += std::isfinite(pixels) ? std::max(1.0, std::ceil(std::sqrt(2.5 * pixels))) : HUGE_VAL;
            p += 6;
            break;
        }
        case Outline::OpClose: edges += 1; break;
        }
    }
    return edges;
}

std::size_t SvgToPdfConverter::TextOf(const SvgStyle& paint) {
    return paint.fill.length() + paint.stroke.length() + paint.fillRule.length() + paint.strokeDashArray.size();
}

std::size_t SvgToPdfConverter::TextOf(const SvgTextStyle& font) {
    return font.fontFamily.length() + font.fontWeight.length() + font.fontStyle.length() + font.textAnchor.length() +
           font.textDecoration.length();
}

SvgToPdfConverter::SvgToPdfConverter() : m_ownSheet(std::make_unique<SvgStyleSheet>()) {}
SvgToPdfConverter::~SvgToPdfConverter() = default;

void SvgToPdfConverter::SetWorkMeter(aquacommon::WorkMeter* meter) {
    m_sharedMeter = meter;
    m_meter = meter;
}

void SvgToPdfConverter::SetStyleSheet(std::shared_ptr<const SvgStyleSheet> sheet) { m_givenSheet = std::move(sheet); }

bool SvgToPdfConverter::ConvertSvgToPdf(wxXmlNode* root, DelvarisReport* report, double x, double y, double width,
                                        double height) {
    if (!root || !report) return false;
    DelvarisReport& r = *report;
    const double x0 = r.GetX(), y0 = r.GetY();
    const double k = r.GetScaleFactor();
    const wxString fontFamily = r.GetFontFamily(), fontStyle = r.GetFontStyle();
    const double fontSize = r.GetFontSize();
    const int renderMode = r.GetTextRenderMode();

    m_viewBox = m_parser.ParseViewBox(root->GetAttribute(wxS("viewBox"), wxString()));
    const double svgW = ParseLength(root, wxS("width"), 0);
    const double svgH = ParseLength(root, wxS("height"), 0);

    // The drawing's own box in user units: the viewBox, else its size.
    bool hasBox = true, drawable = true;
    double bx = 0, by = 0, bw = 0, bh = 0;
    if (m_viewBox.valid) {
        bx = m_viewBox.x;
        by = m_viewBox.y;
        bw = m_viewBox.width;
        bh = m_viewBox.height;
        drawable = bw > 0 && bh > 0; // an empty viewBox draws nothing
    } else if (svgW > 0 && svgH > 0) {
        bw = svgW;
        bh = svgH;
    } else {
        hasBox = false;
    }

    // The viewport: the target, or the drawing's own size, in points.
    const double targetW = k * width, targetH = k * height;
    double viewW = targetW, viewH = targetH;
    if (!(viewW > 0 && viewH > 0) && hasBox) {
        viewW = kPointsPerPixel * (svgW > 0 ? svgW : bw);
        viewH = kPointsPerPixel * (svgH > 0 ? svgH : bh);
    }
    // A drawing whose numbers put the drawing state out of order must not
    // take the rest of the page with it. A drawing clipped to its viewport
    // is recorded no larger than that.
    if (drawable && hasBox && viewW > 0 && viewH > 0)
        r.BeginGuardedDrawing(x0 + x, y0 + y, viewW / k, viewH / k);
    else
        r.BeginGuardedDrawing();
    // The target's top-left corner becomes the origin, in user units; from
    // there on one user unit is a point and the drawing's own scale is set
    // once, so nothing is scaled twice.
    r.StartTransform();
    bool placed = r.Transform(1, 0, 0, 1, k * (x0 + x), k * (y0 + y));
    r.StartTransform();
    r.SetUnit(wxS("pt"));

    m_elementsById.clear();
    m_gradientsById.clear();
    m_placedGradients.clear();
    m_ownSheet = std::make_unique<SvgStyleSheet>();
    m_chosen.clear();
    m_clipEdges = 0;
    m_useChain.clear();
    m_stops.clear();
    m_stopsOwner.clear();
    m_fontUse = FontUse<std::tuple<wxString, wxString, double>>();
    m_drawn = 0;
    m_textRead = 0;
    m_stopped = false;
    m_refused = 0;
    m_painted = 0;
    m_fonts.clear();
    m_textLaidOut = 0;
    // The budget of this drawing: the reader's, or one from the drawing's size.
    m_ownMeter.reset();
    if (m_sharedMeter) {
        m_meter = m_sharedMeter;
    } else {
        // The drawing was read into its tree at the cost of its characters.
        const std::size_t bytes = DrawingBytes(root);
        m_ownMeter.emplace(bytes, kDrawingWork);
        m_ownMeter->Charge(kWorkPerCharacter * static_cast<double>(bytes));
        m_meter = &*m_ownMeter;
    }
    const double workBefore = m_meter->Used();

    bool clipped = false;
    if (drawable && placed) {
        double sx = kPointsPerPixel, sy = kPointsPerPixel, tx = 0, ty = 0;
        if (hasBox && viewW > 0 && viewH > 0) {
            const Placement p = ReadPlacement(root->GetAttribute(wxS("preserveAspectRatio"), wxString()));
            sx = viewW / bw;
            sy = viewH / bh;
            if (!p.none) {
                sx = sy = p.slice ? std::max(sx, sy) : std::min(sx, sy);
                tx = p.alignX * (viewW - bw * sx);
                ty = p.alignY * (viewH - bh * sy);
            }
            r.ClippingRect(0, 0, viewW, viewH, false);
            clipped = true;
        }
        m_scaleX = sx;
        m_scaleY = sy;
        // What is painted counts for what of it lies in the drawing's area:
        // the viewport, or the page where the drawing has none.
        if (clipped) {
            m_areaX0 = 0;
            m_areaY0 = 0;
            m_areaX1 = viewW;
            m_areaY1 = viewH;
        } else {
            m_areaX0 = -k * (x0 + x);
            m_areaY0 = -k * (y0 + y);
            m_areaX1 = m_areaX0 + k * r.GetPageWidth();
            m_areaY1 = m_areaY0 + k * r.GetPageHeight();
        }
        m_toTarget = SvgMatrix{sx, 0, 0, sy, tx - sx * bx, ty - sy * by};
        m_viewportWidth = hasBox ? bw : (m_areaX1 - m_areaX0) / sx;
        m_viewportHeight = hasBox ? bh : (m_areaY1 - m_areaY0) / sy;
        // A scale the page can't take (a viewBox of almost no size) draws nothing.
        if (tx != 0 || ty != 0) placed = r.Transform(1, 0, 0, 1, tx, ty);
        placed = placed && r.Transform(sx, 0, 0, sy, 0, 0);
        if (placed && (bx != 0 || by != 0)) placed = r.Transform(1, 0, 0, 1, -bx, -by);

        if (placed) {
            // What can't be had in memory ends the drawing like any other
            // bound: a drawing from outside never ends the process.
            try {
                Register(root, r);
                const Inherited inherited{ResolveStyle(root, nullptr), ResolveTextStyle(root, nullptr)};
                RenderChildren(root, r, inherited, 1);
            } catch (const std::bad_alloc&) {
                m_useChain.clear();
                Refuse(kNoMemory);
            }
        }
    }
    m_workUsed = m_meter->Used() - workBefore;
    m_meter = m_sharedMeter;
    m_ownMeter.reset();
    if (clipped) r.UnsetClipping();

    r.StopTransform();
    r.SetUnit(UnitOf(k));
    r.StopTransform();
    if (!r.EndGuardedDrawing()) wxLogWarning("SVG drawing: drawing failed; it is shown up to the element that failed");
    r.SetFont(fontFamily, fontStyle, fontSize);
    r.SetTextRenderMode(renderMode);
    r.SetXY(x0, y0);
    return true;
}

void SvgToPdfConverter::Register(const wxXmlNode* root, DelvarisReport&) {
    // Ids and class rules first, from the whole tree (unless the rules were
    // read beforehand). Gradients are made when a shape is painted with one:
    // the stops of one may come from another, defined later.
    const bool readRules = !m_givenSheet;
    VisitTree(root, [this](double units) { return Work(units); }, [&](const wxXmlNode* node, int) {
        if (node->GetType() != wxXML_ELEMENT_NODE) return Walk::Pass;
        wxString id;
        if (node->GetAttribute(wxS("id"), &id) && !id.empty()) m_elementsById.emplace(id, node);
        if (node->GetName() != wxS("style")) return Walk::Enter;
        if (readRules && !m_ownSheet->Add(node, [this](double units) { return Work(units); })) return Walk::Stop;
        return Walk::Pass;
    });
}

void SvgToPdfConverter::RenderChildren(const wxXmlNode* node, DelvarisReport& report, const Inherited& inherited,
                                       int depth) {
    // Every child, drawn or not, costs its look at every reference.
    VisitChildren(node, [this](double units) { return Work(units); }, [&](const wxXmlNode* child) {
        if (m_stopped) return false;
        RenderElement(child, report, inherited, depth);
        return true;
    });
}

void SvgToPdfConverter::RenderElement(const wxXmlNode* node, DelvarisReport& report, const Inherited& inherited,
                                      int depth) {
    if (node->GetType() != wxXML_ELEMENT_NODE) return;
    const Kind kind = KindOf(node->GetName());
    if (kind == Kind::Other || depth > kMaxDepth || !Admit(node) || !IsDisplayed(node)) return;

    const wxString transform = node->GetAttribute(wxS("transform"), wxString());
    SvgMatrix m;
    if (!transform.empty()) {
        m = ParseTransform(transform);
        SvgMatrix inverse;
        if (!Invert(m, inverse)) return; // a singular transform shows nothing
    }
    const SvgStyle paint = ResolveStyle(node, &inherited.paint);
    const bool container =
        kind == Kind::Text || kind == Kind::Use || kind == Kind::Group || kind == Kind::Switch || kind == Kind::Svg;
    const SvgTextStyle font = container ? ResolveTextStyle(node, &inherited.font) : SvgTextStyle();
    if (!ReadText(TextOf(paint) + (container ? TextOf(font) : 0))) return;
    const SvgMatrix outer = m_toTarget;
    if (!transform.empty()) {
        report.StartTransform();
        // Nor does one that, with those around it, leaves no size to draw in.
        if (!report.Transform(m.a, m.b, m.c, m.d, m.e, m.f)) {
            report.StopTransform();
            return;
        }
        m_toTarget = Multiply(outer, m);
    }
    const wxString clip = node->GetAttribute(wxS("clip-path"), wxString());
    const double outerClipEdges = m_clipEdges;
    const bool clipped = !clip.empty() && ApplyClipPath(ExtractUrlId(clip), report);

    switch (kind) {
    case Kind::Path: RenderPath(node, report, paint); break;
    case Kind::Rect: RenderRect(node, report, paint); break;
    case Kind::Circle: RenderCircle(node, report, paint); break;
    case Kind::Ellipse: RenderEllipse(node, report, paint); break;
    case Kind::Line: RenderLine(node, report, paint); break;
    case Kind::Polyline:
    case Kind::Polygon: RenderPolyline(node, report, paint); break;
    case Kind::Text: RenderText(node, report, Inherited{paint, font}); break;
    case Kind::Use: RenderUse(node, report, Inherited{paint, font}, depth); break;
    case Kind::Group: RenderChildren(node, report, Inherited{paint, font}, depth + 1); break;
    case Kind::Switch:
        if (const wxXmlNode* chosen = ChosenChild(node))
            RenderElement(chosen, report, Inherited{paint, font}, depth + 1);
        break;
    case Kind::Svg: RenderNestedSvg(node, report, Inherited{paint, font}, depth); break;
    case Kind::Other: break;
    }

    // Each clip and transform set here is undone here, so nested ones
    // unwind in order.
    if (clipped) report.UnsetClipping();
    m_clipEdges = outerClipEdges;
    if (!transform.empty()) report.StopTransform();
    m_toTarget = outer;
}

const wxXmlNode* SvgToPdfConverter::ChosenChild(const wxXmlNode* switchNode) const {
    // Chosen once per conversion: a switch drawn through many references
    // reads its children's conditions once.
    const auto known = m_chosen.find(switchNode);
    if (known != m_chosen.end()) return known->second;
    const wxXmlNode* chosen = nullptr;
    VisitChildren(switchNode, [this](double units) { return Work(units); }, [&](const wxXmlNode* child) {
        if (child->GetType() != wxXML_ELEMENT_NODE || !SwitchMayChoose(child->GetName())) return true;
        wxString value;
        if (child->GetAttribute(wxS("requiredExtensions"), &value)) return true;
        if (child->GetAttribute(wxS("systemLanguage"), &value)) {
            if (!Work(kWorkPerCharacter * static_cast<double>(value.length()))) return false;
            if (!NamesEnglish(value)) return true;
        }
        chosen = child;
        return false;
    });
    if (!m_stopped) m_chosen.emplace(switchNode, chosen);
    return m_stopped ? nullptr : chosen;
}

bool SvgToPdfConverter::NestedViewport(const wxXmlNode* node, double parentWidth, double parentHeight,
                                       SvgMatrix& content, double& x, double& y, double& width, double& height,
                                       double& contentWidth, double& contentHeight) const {
    x = ParseLength(node, wxS("x"), 0);
    y = ParseLength(node, wxS("y"), 0);
    width = ViewportLength(*this, node, wxS("width"), parentWidth);
    height = ViewportLength(*this, node, wxS("height"), parentHeight);
    if (!(width > 0 && height > 0) || !Finite({x, y, width, height})) return false;
    content = SvgMatrix();
    contentWidth = width;
    contentHeight = height;
    const SvgViewBox box = m_parser.ParseViewBox(node->GetAttribute(wxS("viewBox"), wxString()));
    if (!box.valid) return true;
    if (!(box.width > 0 && box.height > 0)) return false;
    const Placement p = ReadPlacement(node->GetAttribute(wxS("preserveAspectRatio"), wxString()));
    double sx = width / box.width, sy = height / box.height, tx = 0, ty = 0;
    if (!p.none) {
        sx = sy = p.slice ? std::max(sx, sy) : std::min(sx, sy);
        tx = p.alignX * (width - box.width * sx);
        ty = p.alignY * (height - box.height * sy);
    }
    content = SvgMatrix{sx, 0, 0, sy, tx - sx * box.x, ty - sy * box.y};
    contentWidth = box.width;
    contentHeight = box.height;
    SvgMatrix inverse;
    return Invert(content, inverse) && Finite({box.x, box.y, box.width, box.height});
}

void SvgToPdfConverter::RenderNestedSvg(const wxXmlNode* node, DelvarisReport& report, const Inherited& inherited,
                                        int depth) {
    SvgMatrix content;
    double x = 0, y = 0, width = 0, height = 0, contentWidth = 0, contentHeight = 0;
    if (!NestedViewport(node, m_viewportWidth, m_viewportHeight, content, x, y, width, height, contentWidth,
                        contentHeight))
        return;
    report.StartTransform();
    // A nested drawing is clipped to its viewport, as SVG clips it.
    if ((x == 0 && y == 0) || report.Transform(1, 0, 0, 1, x, y)) {
        report.ClippingRect(0, 0, width, height, false);
        if (IsIdentity(content) || report.Transform(content.a, content.b, content.c, content.d, content.e, content.f)) {
            const SvgMatrix outer = m_toTarget;
            const double outerWidth = m_viewportWidth, outerHeight = m_viewportHeight;
            m_toTarget = Multiply(Multiply(outer, SvgMatrix{1, 0, 0, 1, x, y}), content);
            m_viewportWidth = contentWidth;
            m_viewportHeight = contentHeight;
            RenderChildren(node, report, inherited, depth + 1);
            m_toTarget = outer;
            m_viewportWidth = outerWidth;
            m_viewportHeight = outerHeight;
        }
        report.UnsetClipping();
    }
    report.StopTransform();
}

void SvgToPdfConverter::RenderUse(const wxXmlNode* node, DelvarisReport& report, const Inherited& inherited,
                                  int depth) {
    wxString reference = node->GetAttribute(wxS("xlink:href"), wxString());
    if (reference.empty()) reference = node->GetAttribute(wxS("href"), wxString());
    if (!reference.StartsWith(wxS("#"))) return;
    const auto it = m_elementsById.find(reference.Mid(1));
    if (it == m_elementsById.end()) return;
    // A reference back into the chain being drawn would never end.
    if (std::find(m_useChain.begin(), m_useChain.end(), node) != m_useChain.end()) return;
    const wxXmlNode* target = it->second;
    const double dx = ParseLength(node, wxS("x"), 0);
    const double dy = ParseLength(node, wxS("y"), 0);
    report.StartTransform();
    if (!report.Transform(1, 0, 0, 1, dx, dy)) {
        report.StopTransform();
        return;
    }
    const SvgMatrix outer = m_toTarget;
    m_toTarget = Multiply(outer, SvgMatrix{1, 0, 0, 1, dx, dy});
    m_useChain.push_back(node);
    if (target->GetName() == wxS("symbol")) {
        if (Admit(target) && IsDisplayed(target)) {
            const Inherited own{ResolveStyle(target, &inherited.paint), ResolveTextStyle(target, &inherited.font)};
            if (ReadText(TextOf(own.paint) + TextOf(own.font))) RenderChildren(target, report, own, depth + 1);
        }
    } else {
        RenderElement(target, report, inherited, depth + 1);
    }
    m_useChain.pop_back();
    m_toTarget = outer;
    report.StopTransform();
}

bool SvgToPdfConverter::Admit(const wxXmlNode* node) {
    if (m_stopped) return false;
    std::size_t attributes = 0, characters = 0;
    for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
        if (++attributes > kMaxAttributes) {
            Refuse(kManyAttributes);
            return false;
        }
        characters += a->GetValue().length();
    }
    if (++m_drawn > kMaxDrawnElements) {
        Refuse(kManyElements);
        return false;
    }
    return Work(kWorkPerElement + kWorkPerAttribute * static_cast<double>(attributes)) && ReadText(characters);
}

bool SvgToPdfConverter::AdmitGradient(const wxXmlNode* gradient) {
    for (int hops = 0; gradient && hops < kMaxGradientReferences; ++hops) {
        if (!Admit(gradient)) return false;
        gradient = GradientReference(gradient);
    }
    return true;
}

bool SvgToPdfConverter::ReadText(std::size_t characters) {
    if (m_stopped || !Work(kWorkPerCharacter * static_cast<double>(characters))) return false;
    m_textRead += characters;
    if (m_textRead <= kMaxTextRead) return true;
    Refuse(kMuchText);
    return false;
}

double SvgToPdfConverter::TargetLength(const std::vector<double>& points) const {
    return TracedSides(m_toTarget, points, 0, 0, 1, 1);
}

bool SvgToPdfConverter::PaintFits(double x0, double y0, double x1, double y1, const SvgStyle& style,
                                  const Applied& applied, const std::vector<double>* edges,
                                  const std::vector<double>* line, double segments, double points) {
    if (m_stopped) return false;
    const int times = (applied.fillGradient ? 1 : 0) + (applied.code != PDF_STYLE_NOOP ? 1 : 0);
    if (times == 0) return true;
    const bool stroked = (applied.code & PDF_STYLE_DRAW) && std::isfinite(style.strokeWidth) && style.strokeWidth > 0;
    if (stroked) {
        const double half = style.strokeWidth / 2;
        x0 -= half;
        y0 -= half;
        x1 += half;
        y1 += half;
    }
    const double covered = CoveredShare(m_toTarget, x0, y0, x1, y1, m_areaX0, m_areaY0, m_areaX1, m_areaY1);
    const double traced = edges ? TracedSides(m_toTarget, *edges, m_areaX0, m_areaY0, m_areaX1, m_areaY1) : 0;
    // The meter sees what the painter does: the area and edges of the fill
    // and the outline the stroke makes, dashes and all, and each point of
    // the outline recorded and written out each time it is painted.
    double work = times * covered * kWorkPerArea + traced * kWorkPerTracedSide;
    if (points < 0) points = edges ? static_cast<double>(edges->size() / 2) : 0;
    if (segments < 0) segments = points;
    work += times * (kWorkPerShape + points * kWorkPerPathPoint + segments * kWorkPerSegment);
    if (m_clipEdges > 0) {
        // Under a clip path the painter intersects the outline (that of the
        // stroke on both sides of the line) with itself and with the clip.
        double count = edges ? segments : line ? static_cast<double>(line->size() / 2) : 4;
        if (stroked) count *= 4;
        work += (count * count / 2 + count * m_clipEdges) * kWorkPerClipPair;
    }
    if (stroked) {
        if (!line) line = edges;
        const double scale = std::sqrt(std::fabs(m_toTarget.a * m_toTarget.d - m_toTarget.b * m_toTarget.c));
        const double side = std::max(m_areaX1 - m_areaX0, m_areaY1 - m_areaY0);
        const double area = (m_areaX1 - m_areaX0) * (m_areaY1 - m_areaY0);
        const double length = line ? TargetLength(*line) : 0;
        const double segments = line ? static_cast<double>(line->size() / 2) : 0;
        work += StrokeWork(length, segments, style.strokeWidth * scale, style.strokeDashArray, scale, side, area);
        // The line style and its dash list go with the stroke into the record
        // and the document.
        work += kWorkPerStroke + static_cast<double>(style.strokeDashArray.size()) * kWorkPerDashEntry;
    }
    if (!Work(work)) return false;
    m_painted += times * (covered + kAreasPerTracedSide * traced);
    if (m_painted <= aquacommon::svg::kMaxPaintedAreas) return true;
    Refuse(kMuchPainting);
    return false;
}

bool SvgToPdfConverter::Work(double units) const {
    if (!m_meter || m_meter->Charge(units)) return true;
    Refuse(kMuchWork);
    return false;
}

std::tuple<wxString, wxString, double> SvgToPdfConverter::FontKey(const SvgTextStyle& font) {
    // The size the text is drawn at: a size that is not above 0, or no number
    // (which would also break the order of the set), is drawn at 0.01. The
    // font as the text library gets it: families, style letters, size.
    const double size = font.fontSize > 0 ? font.fontSize : 0.01;
    return std::make_tuple(FamilyList(font.fontFamily), StyleLetters(font), size);
}

bool SvgToPdfConverter::FontFits(const std::tuple<wxString, wxString, double>& key) {
    if (m_fonts.count(key)) return true;
    if (m_fonts.size() < aquacommon::svg::kMaxFonts) {
        m_fonts.insert(key);
        return true;
    }
    Refuse(kManyFonts);
    return false;
}

bool SvgToPdfConverter::PathDataFits(const wxString& data) {
    if (data.length() <= kMaxPathData) return true;
    Refuse(kLongPathData);
    return false;
}

void SvgToPdfConverter::Refuse(Refusal reason) const {
    if (reason == kManyElements || reason == kMuchText || reason == kMuchPainting || reason == kMuchWork ||
        reason == kNoMemory)
        m_stopped = true;
    if (m_refused & reason) return;
    m_refused |= reason;
    // A meter shared with other readers of the drawing is reported by one.
    if (reason == kMuchWork && m_meter && !m_meter->TakeReport()) return;
    std::string text;
    switch (reason) {
    case kManyAttributes:
        text = fmt::format("SVG drawing: elements with more than {} attributes are not drawn", kMaxAttributes);
        break;
    case kLongPathData:
        text = fmt::format("SVG drawing: shapes with more than {} characters of path data are not drawn", kMaxPathData);
        break;
    case kManyElements:
        text = fmt::format("SVG drawing: stopped after {} elements, the most one drawing may draw", kMaxDrawnElements);
        break;
    case kMuchText:
        text = fmt::format("SVG drawing: stopped after {} characters of attributes and text, the most one drawing "
                           "may read",
                           kMaxTextRead);
        break;
    case kMuchPainting:
        text = fmt::format("SVG drawing: stopped after painting {} times the drawing's area, the most one drawing "
                           "may paint",
                           aquacommon::svg::kMaxPaintedAreas);
        break;
    case kManyFonts:
        text = fmt::format("SVG drawing: texts in more than {} fonts are not drawn", aquacommon::svg::kMaxFonts);
        break;
    case kLongText:
        text = fmt::format("SVG drawing: texts are cut after {} characters", aquacommon::svg::kMaxTextLength);
        break;
    case kMuchTextLaidOut:
        text = fmt::format("SVG drawing: texts beyond {} characters are not drawn", aquacommon::svg::kMaxTextLaidOut);
        break;
    case kMuchWork:
        text = fmt::format("SVG drawing: stopped after {:.0f} units of work, the most this drawing may cost",
                           m_meter ? m_meter->Budget() : 0.0);
        break;
    case kNoMemory: text = "SVG drawing: stopped: there is not enough memory to draw more of it"; break;
    }
    wxLogWarning("%s", wxString::FromUTF8(text));
}

bool SvgToPdfConverter::ApplyClipPath(const wxString& id, DelvarisReport& report) {
    const auto it = m_elementsById.find(id);
    if (it == m_elementsById.end() || it->second->GetName() != wxS("clipPath")) return false;
    const wxXmlNode* clipPath = it->second;
    // Read again for every element it clips; one refused clips everything away.
    auto nothing = [&] {
        report.ClippingPath();
        report.EndPath(PDF_STYLE_NOOP);
        return true;
    };
    if (!Admit(clipPath)) return nothing();
    const SvgMatrix clipTransform = ParseTransform(clipPath->GetAttribute(wxS("transform"), wxString()));

    struct Piece {
        Outline outline;
        const wxXmlNode* plainRect = nullptr; // a rectangle that needs no outline
    };
    std::vector<Piece> pieces;
    bool evenOdd = true;
    VisitChildren(clipPath, [this](double units) { return Work(units); }, [&](const wxXmlNode* child) {
        if (child->GetType() != wxXML_ELEMENT_NODE || !Admit(child) || !IsDisplayed(child)) return;
        Piece piece;
        piece.outline = ShapeOutline(child);
        if (piece.outline.Empty()) return;
        const SvgMatrix m = Multiply(clipTransform, ParseTransform(child->GetAttribute(wxS("transform"), wxString())));
        const bool plain = child->GetName() == wxS("rect") && IsIdentity(m) && ParseLength(child, wxS("rx"), 0) <= 0 &&
                           ParseLength(child, wxS("ry"), 0) <= 0;
        if (plain) {
            piece.plainRect = child;
        } else if (!IsIdentity(m)) {
            piece.outline.Transform(m);
            if (!piece.outline.Finite()) return;
        }
        evenOdd = evenOdd && OwnKeyword(child, wxS("clip-rule"), ClassProperty::ClipRule, wxS("evenodd"));
        pieces.push_back(std::move(piece));
    });
    if (m_stopped) return nothing();
    // The painter intersects the clip's edges with each other wherever it is
    // applied, and what is painted under it with them: a clip beyond the
    // drawing's budget clips everything away.
    double edges = 0, points = 0;
    for (const Piece& piece : pieces) {
        edges += piece.plainRect ? 4 : PaintedEdges(piece.outline);
        points += piece.plainRect ? 4 : static_cast<double>(piece.outline.points.size() / 2) + Closes(piece.outline);
    }
    if (!Work(ClipWork(edges) + points * kWorkPerPathPoint + edges * kWorkPerSegment)) return nothing();
    // The clip is the union of the children; nothing inside means nothing shows.
    report.ClippingPath();
    report.SetFillingRule(evenOdd && !pieces.empty() ? PDF_FILL_ODDEVEN : PDF_FILL_WINDING);
    for (const Piece& piece : pieces) {
        if (piece.plainRect)
            report.ClippingRect(ParseLength(piece.plainRect, wxS("x"), 0), ParseLength(piece.plainRect, wxS("y"), 0),
                                ParseLength(piece.plainRect, wxS("width"), 0),
                                ParseLength(piece.plainRect, wxS("height"), 0), false);
        else
            piece.outline.Emit(report, PDF_STYLE_NOOP);
    }
    report.EndPath(PDF_STYLE_NOOP);
    // A clip of one plain rectangle is cut without tracing edges.
    if (!(pieces.size() == 1 && pieces.front().plainRect)) m_clipEdges += edges;
    return true;
}
