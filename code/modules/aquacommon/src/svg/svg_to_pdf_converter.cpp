// The SVG-to-PDF converter: placing the drawing, the document structure
// (definitions, class rules, groups, references, transforms, clipping).
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>

#include "svg_outline.h"
#include "svg_values.h"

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

/// SVG's miter limit (stroke-miterlimit's initial value), which the
/// drawing's strokes are mitred with.
constexpr double kSvgMiterLimit = 4;

/// The unit name of a scale factor (points per unit), for switching back.
wxString UnitOf(double k) {
    if (std::fabs(k - 1.0) < 1e-9) return wxS("pt");
    if (std::fabs(k - 72.0 / 2.54) < 1e-9) return wxS("cm");
    if (std::fabs(k - 72.0) < 1e-9) return wxS("in");
    return wxS("mm");
}

} // namespace

double SvgToPdfConverter::Closes(const Outline& outline) { return outline.Closes(); }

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

SvgToPdfConverter::SvgToPdfConverter() : m_ownSheet(std::make_shared<SvgStyleSheet>()) {}
SvgToPdfConverter::~SvgToPdfConverter() = default;

void SvgToPdfConverter::SetWorkMeter(aquacommon::WorkMeter* meter) {
    m_sharedMeter = meter;
    m_meter = meter;
    m_drawing.reset();
}

void SvgToPdfConverter::SetStyleSheet(std::shared_ptr<const SvgStyleSheet> sheet) {
    m_givenSheet = std::move(sheet);
    m_drawing.reset();
}

SvgDrawing& SvgToPdfConverter::Drawing() const {
    if (!m_drawing) {
        std::shared_ptr<const SvgStyleSheet> sheet = m_givenSheet;
        if (!sheet) sheet = m_ownSheet;
        m_drawing = std::make_unique<SvgDrawing>([this](double units) { return Work(units); }, std::move(sheet));
    }
    return *m_drawing;
}

bool SvgToPdfConverter::ConvertSvgToPdf(wxXmlNode* root, DelvarisReport* report, double x, double y, double width,
                                        double height) {
    if (!root || !report) return false;
    DelvarisReport& r = *report;
    const double x0 = r.GetX(), y0 = r.GetY();
    const double k = r.GetScaleFactor();
    const wxString fontFamily = r.GetFontFamily(), fontStyle = r.GetFontStyle();
    const double fontSize = r.GetFontSize();
    const int renderMode = r.GetTextRenderMode();

    // Four numbers: a longer text is no viewBox (and is not copied).
    const wxString* viewBox = FindAttribute(root, wxS("viewBox"));
    const bool longViewBox = viewBox && viewBox->length() > 4 * kMaxValueLength;
    m_viewBox = viewBox && !longViewBox ? m_parser.ParseViewBox(*viewBox) : SvgViewBox();
    const wxString* placement = FindAttribute(root, wxS("preserveAspectRatio"));
    const bool longPlacement = placement && placement->length() > kMaxValueLength;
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
    // Joins are mitred as SVG mitres them, the drawing state restoring the
    // report's own when the drawing ends.
    r.SetMiterLimit(kSvgMiterLimit);

    m_ownGradients.clear();
    m_placedGradients.clear();
    m_ownSheet = std::make_shared<SvgStyleSheet>();
    m_clipEdges = 0;
    m_clipBoxes = 0;
    m_report = &r;
    m_clipChain = 0;
    m_clipChainPoints = 0;
    m_useChain.clear();
    m_fontUse = FontUse<std::size_t>();
    m_rendering = GlyphRendering<std::size_t>(kWorkPerGlyphLoaded, true);
    m_embedding = GlyphEmbedding<std::pair<wxString, wxString>>();
    m_fontsAlike = FontsAlike<std::pair<wxString, wxString>>();
    m_drawn = 0;
    m_textRead = 0;
    m_stopped = false;
    m_refused = 0;
    m_painted = 0;
    m_colourFunctions = 0;
    m_fonts.clear();
    m_glyphPoints.clear();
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
    if (longViewBox || longPlacement) Refuse(kLongValue);

    bool clipped = false;
    if (drawable && placed) {
        double sx = kPointsPerPixel, sy = kPointsPerPixel, tx = 0, ty = 0;
        if (hasBox && viewW > 0 && viewH > 0) {
            const SvgPlacement p = placement ? ReadPlacement(*placement) : SvgPlacement();
            sx = viewW / bw;
            sy = viewH / bh;
            if (!p.none) {
                sx = sy = p.slice ? std::max(sx, sy) : std::min(sx, sy);
                tx = p.alignX * (viewW - bw * sx);
                ty = p.alignY * (viewH - bh * sy);
            }
            m_toTarget = SvgMatrix();
            ClipToRect(0, 0, viewW, viewH, r);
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
                m_drawing.reset();
                Register(root);
                if (!m_stopped) {
                    const Element* own = Drawing().Read(root);
                    TakeNotices();
                    if (own && !own->refused) {
                        const Inherited inherited{own->declared.Paint(InitialStyle()),
                                                  own->declared.Font(SvgTextStyle())};
                        RenderChildren(root, r, inherited, 1);
                    }
                }
            } catch (const std::bad_alloc&) {
                m_useChain.clear();
                Refuse(kNoMemory);
            }
        }
    }
    m_workUsed = m_meter->Used() - workBefore;
    m_report = nullptr;
    // What was read of this drawing goes with it; the styles asked after it
    // are read anew.
    m_drawing.reset();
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

void SvgToPdfConverter::Register(const wxXmlNode* root) {
    // Ids and class rules first, from the whole tree (unless the rules were
    // read beforehand): a reference may name an element defined later.
    const bool readRules = !m_givenSheet;
    SvgDrawing& drawing = Drawing();
    const bool whole = drawing.IndexIds(root, [&](const wxXmlNode* node) {
        if (!readRules || node->GetName() != wxS("style")) return true;
        return m_ownSheet->Add(node, [this](double units) { return Work(units); });
    });
    if (!whole) m_stopped = true;
    if (m_ownSheet->LongValues() || (m_givenSheet && m_givenSheet->LongValues())) Refuse(kLongValue);
}

void SvgToPdfConverter::RenderChildren(const wxXmlNode* node, DelvarisReport& report, const Inherited& inherited,
                                       int depth) {
    // Every child, drawn or not, costs its look at every reference.
    VisitChildren(
        node, [this](double units) { return Work(units); },
        [&](const wxXmlNode* child) {
            if (m_stopped) return false;
            RenderElement(child, report, inherited, depth);
            return true;
        });
}

namespace {

/// The kinds the structure draws or enters.
bool Drawn(ElementKind kind) {
    switch (kind) {
    case ElementKind::Group:
    case ElementKind::Anchor:
    case ElementKind::Use:
    case ElementKind::Switch:
    case ElementKind::Svg:
    case ElementKind::Path:
    case ElementKind::Rect:
    case ElementKind::Circle:
    case ElementKind::Ellipse:
    case ElementKind::Line:
    case ElementKind::Polyline:
    case ElementKind::Polygon:
    case ElementKind::Text: return true;
    default: return false;
    }
}

} // namespace

void SvgToPdfConverter::RenderElement(const wxXmlNode* node, DelvarisReport& report, const Inherited& inherited,
                                      int depth) {
    if (node->GetType() != wxXML_ELEMENT_NODE) return;
    const ElementKind kind = KindOf(node->GetName());
    if (!Drawn(kind) || depth > kMaxDepth || (kind == ElementKind::Text && !m_drawTexts)) return;
    const Element* e = Admit(node);
    if (!e || !e->Displayed()) return;

    SvgMatrix inverse;
    if (e->hasTransform && !Invert(e->transform, inverse)) return; // a singular transform shows nothing
    const SvgStyle paint = e->declared.Paint(inherited.paint);
    const bool container = kind == ElementKind::Text || kind == ElementKind::Use || kind == ElementKind::Group ||
                           kind == ElementKind::Anchor || kind == ElementKind::Switch || kind == ElementKind::Svg;
    const SvgTextStyle font = container ? e->declared.Font(inherited.font) : SvgTextStyle();
    const SvgMatrix outer = m_toTarget;
    if (e->hasTransform) {
        const SvgMatrix& m = e->transform;
        if (!CopiesClip(1)) return;
        report.StartTransform();
        // Nor does one that, with those around it, leaves no size to draw in.
        if (!report.Transform(m.a, m.b, m.c, m.d, m.e, m.f)) {
            report.StopTransform();
            return;
        }
        m_toTarget = Multiply(outer, m);
    }
    const double outerClipEdges = m_clipEdges, outerChain = m_clipChain, outerChainPoints = m_clipChainPoints,
                 outerClipBoxes = m_clipBoxes;
    const bool clipped = e->clipPath && ApplyClipPath(e->clipPath, report);

    switch (kind) {
    case ElementKind::Path: RenderPath(*e, node, report, paint); break;
    case ElementKind::Rect: RenderRect(*e, node, report, paint); break;
    case ElementKind::Circle: RenderCircle(*e, node, report, paint); break;
    case ElementKind::Ellipse: RenderEllipse(*e, node, report, paint); break;
    case ElementKind::Line: RenderLine(*e, report, paint); break;
    case ElementKind::Polyline:
    case ElementKind::Polygon: RenderPolyline(*e, node, report, paint); break;
    case ElementKind::Text: RenderText(*e, node, report, Inherited{paint, font}); break;
    case ElementKind::Use: RenderUse(node, *e, report, Inherited{paint, font}, depth); break;
    case ElementKind::Group:
    case ElementKind::Anchor: RenderChildren(node, report, Inherited{paint, font}, depth + 1); break;
    case ElementKind::Switch:
        if (const wxXmlNode* chosen = ChosenChild(node))
            RenderElement(chosen, report, Inherited{paint, font}, depth + 1);
        break;
    case ElementKind::Svg: RenderNestedSvg(node, *e, report, Inherited{paint, font}, depth); break;
    default: break;
    }

    // Each clip and transform set here is undone here, so nested ones
    // unwind in order.
    if (clipped) report.UnsetClipping();
    m_clipEdges = outerClipEdges;
    m_clipBoxes = outerClipBoxes;
    m_clipChain = outerChain;
    m_clipChainPoints = outerChainPoints;
    if (e->hasTransform) report.StopTransform();
    m_toTarget = outer;
}

const wxXmlNode* SvgToPdfConverter::ChosenChild(const wxXmlNode* switchNode) const {
    // Chosen once per drawing: a switch drawn through many references reads
    // its children's conditions once.
    const wxXmlNode* chosen = Drawing().Chosen(switchNode);
    return m_stopped ? nullptr : chosen;
}

bool SvgToPdfConverter::NestedViewport(const Element& svg, double parentWidth, double parentHeight, SvgMatrix& content,
                                       double& x, double& y, double& width, double& height, double& contentWidth,
                                       double& contentHeight) {
    static const SvgViewport kNone;
    const SvgViewport& own = svg.viewport ? *svg.viewport : kNone;
    auto extent = [](SvgViewport::Extent kind, double number, double parent) {
        return kind == SvgViewport::Extent::Percent  ? parent * number / 100
               : kind == SvgViewport::Extent::Length ? number
                                                     : parent;
    };
    x = own.x;
    y = own.y;
    width = extent(own.widthExtent, own.width, parentWidth);
    height = extent(own.heightExtent, own.height, parentHeight);
    if (!(width > 0 && height > 0) || !Finite({x, y, width, height})) return false;
    content = SvgMatrix();
    contentWidth = width;
    contentHeight = height;
    const SvgViewBox& box = own.viewBox;
    if (!box.valid) return true;
    if (!(box.width > 0 && box.height > 0)) return false;
    const SvgPlacement& p = own.placement;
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

void SvgToPdfConverter::RenderNestedSvg(const wxXmlNode* node, const Element& svg, DelvarisReport& report,
                                        const Inherited& inherited, int depth) {
    SvgMatrix content;
    double x = 0, y = 0, width = 0, height = 0, contentWidth = 0, contentHeight = 0;
    if (!NestedViewport(svg, m_viewportWidth, m_viewportHeight, content, x, y, width, height, contentWidth,
                        contentHeight))
        return;
    if (!CopiesClip(1)) return;
    report.StartTransform();
    const SvgMatrix outer = m_toTarget;
    const double outerClipEdges = m_clipEdges, outerChain = m_clipChain, outerChainPoints = m_clipChainPoints,
                 outerClipBoxes = m_clipBoxes;
    // A nested drawing is clipped to its viewport, as SVG clips it.
    if ((x == 0 && y == 0) || report.Transform(1, 0, 0, 1, x, y)) {
        m_toTarget = Multiply(outer, SvgMatrix{1, 0, 0, 1, x, y});
        ClipToRect(0, 0, width, height, report);
        if (IsIdentity(content) || report.Transform(content.a, content.b, content.c, content.d, content.e, content.f)) {
            const double outerWidth = m_viewportWidth, outerHeight = m_viewportHeight;
            m_toTarget = Multiply(m_toTarget, content);
            m_viewportWidth = contentWidth;
            m_viewportHeight = contentHeight;
            RenderChildren(node, report, inherited, depth + 1);
            m_viewportWidth = outerWidth;
            m_viewportHeight = outerHeight;
        }
        report.UnsetClipping();
    }
    m_toTarget = outer;
    m_clipEdges = outerClipEdges;
    m_clipBoxes = outerClipBoxes;
    m_clipChain = outerChain;
    m_clipChainPoints = outerChainPoints;
    report.StopTransform();
}

void SvgToPdfConverter::RenderUse(const wxXmlNode* node, const Element& use, DelvarisReport& report,
                                  const Inherited& inherited, int depth) {
    const wxXmlNode* target = use.href;
    if (!target) return;
    // A reference back into the chain being drawn would never end.
    if (std::find(m_useChain.begin(), m_useChain.end(), node) != m_useChain.end()) return;
    const double dx = use.numbers[0], dy = use.numbers[1];
    if (!CopiesClip(1)) return;
    report.StartTransform();
    if (!report.Transform(1, 0, 0, 1, dx, dy)) {
        report.StopTransform();
        return;
    }
    const SvgMatrix outer = m_toTarget;
    m_toTarget = Multiply(outer, SvgMatrix{1, 0, 0, 1, dx, dy});
    m_useChain.push_back(node);
    if (KindOf(target->GetName()) == ElementKind::Symbol) {
        const Element* symbol = Admit(target);
        if (symbol && symbol->Displayed()) {
            const Inherited own{symbol->declared.Paint(inherited.paint), symbol->declared.Font(inherited.font)};
            RenderChildren(target, report, own, depth + 1);
        }
    } else {
        RenderElement(target, report, inherited, depth + 1);
    }
    m_useChain.pop_back();
    m_toTarget = outer;
    report.StopTransform();
}

const SvgElement* SvgToPdfConverter::Admit(const wxXmlNode* node) {
    if (m_stopped) return nullptr;
    const Element* e = Drawing().Read(node);
    TakeNotices();
    if (!e || m_stopped) return nullptr;
    if (e->refused) {
        Refuse(kManyAttributes);
        return nullptr;
    }
    if (++m_drawn > kMaxDrawnElements) {
        Refuse(kManyElements);
        return nullptr;
    }
    if (!Work(kWorkPerElement) || !ReadText(0)) return nullptr;
    return e;
}

bool SvgToPdfConverter::AdmitGradient(const wxXmlNode* gradient) {
    for (std::size_t hops = 0; gradient && hops < kMaxGradientReferences; ++hops) {
        const Element* e = Admit(gradient);
        if (!e) return false;
        gradient = e->href;
    }
    return true;
}

bool SvgToPdfConverter::ReadText(std::size_t characters) {
    if (m_stopped || !Work(kWorkPerCharacter * static_cast<double>(characters))) return false;
    m_textRead += characters;
    if (m_textRead + Drawing().CharactersRead() <= kMaxTextRead) return true;
    Refuse(kMuchText);
    return false;
}

void SvgToPdfConverter::TakeNotices() {
    if (!m_drawing) return;
    const unsigned notices = m_drawing->TakeNotices();
    if (notices & SvgDrawing::kLongValue) Refuse(kLongValue);
    if (notices & SvgDrawing::kLongPathData) Refuse(kLongPathData);
}

double SvgToPdfConverter::TargetLength(const std::vector<double>& points) const {
    return TracedSides(m_toTarget, points, 0, 0, 1, 1);
}

bool SvgToPdfConverter::Turned() const {
    const SvgMatrix& m = m_toTarget;
    return !((m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0));
}

double SvgToPdfConverter::FillAreaWork(const Applied& applied) {
    const SvgGradient* gradient = applied.fillGradient ? Drawing().Gradient(applied.fillGradient) : nullptr;
    if (!gradient) return kWorkPerArea;
    if (!gradient->radial) return kWorkPerLinearArea;
    const bool focus = gradient->fx != gradient->cx || gradient->fy != gradient->cy || gradient->fr > 0;
    return focus ? kWorkPerFocalArea : kWorkPerRadialArea;
}

bool SvgToPdfConverter::PaintFits(DelvarisReport& report, double x0, double y0, double x1, double y1,
                                  const SvgStyle& style, const Applied& applied, const std::vector<double>* edges,
                                  const std::vector<double>* line, double segments, double points,
                                  bool rectilinear) {
    if (m_stopped) return false;
    const int times = (applied.fillGradient ? 1 : 0) + (applied.code != PDF_STYLE_NOOP ? 1 : 0);
    if (times == 0) return true;
    // A stroke the document's writer can't take under the transform in
    // force is left out (by the report, which says so).
    const bool stroked = (applied.code & PDF_STYLE_DRAW) && std::isfinite(style.strokeWidth) && style.strokeWidth > 0 &&
                         report.CanStroke();
    // The document's writer writes the clip of each call (the gradient
    // under the shape's outline besides, the fill, the stroke wider by its
    // width) cut to where the call paints, whenever it is another than the
    // last call's.
    double written = 0;
    const auto write = [&](const PdfDocument::ClipWrite& clip, bool another, double points) {
        if (clip.written || another)
            written += clip.boxes * kWorkPerClipBoxWritten + (clip.points + points) * kWorkPerClipPointWritten;
    };
    if (applied.fillGradient)
        write(report.ClipWrittenFor(x0, y0, x1 - x0, y1 - y0), true,
              points >= 0 ? points
              : edges     ? static_cast<double>(edges->size() / 2)
                          : 4);
    if (applied.code & PDF_STYLE_FILL)
        write(report.ClipWrittenFor(x0, y0, x1 - x0, y1 - y0), applied.fillGradient != nullptr, 0);
    if (stroked) {
        // Where the stroke reaches, joins and ends included, to which the
        // document's writer cuts the clip it writes with it: half the width
        // from an outline along the device's axes (its joins square, its
        // ends butt), from any other as far as a miter may reach (half the
        // width times the miter limit, whatever the angles of its joins).
        // From half the width alone, a spike of two short lines at a sharp
        // angle under a grid clip was written with several times the boxes
        // it was charged for.
        const double half = style.strokeWidth / 2 * (rectilinear && !Turned() ? 1 : kSvgMiterLimit);
        x0 -= half;
        y0 -= half;
        x1 += half;
        y1 += half;
        write(report.ClipWrittenFor(x0, y0, x1 - x0, y1 - y0), false, 0);
    }
    const double covered = CoveredShare(m_toTarget, x0, y0, x1, y1, m_areaX0, m_areaY0, m_areaX1, m_areaY1);
    const double traced = edges ? TracedSides(m_toTarget, *edges, m_areaX0, m_areaY0, m_areaX1, m_areaY1) : 0;
    // The meter sees what the painter does: the area and edges of the fill
    // (a gradient's area at its kind's price) and the outline the stroke
    // makes, dashes and all, and each point of the outline recorded and
    // written out each time it is painted, with the chain of clips it is
    // painted under.
    const double areaWork =
        (applied.fillGradient ? FillAreaWork(applied) : 0) + (applied.code != PDF_STYLE_NOOP ? kWorkPerArea : 0);
    double work = covered * areaWork + traced * kWorkPerTracedSide;
    // A fill of many long edges costs with the square of what it traces.
    if (applied.fillGradient || (applied.code & PDF_STYLE_FILL)) work += traced * traced * kWorkPerTracedPair;
    if (points < 0) points = edges ? static_cast<double>(edges->size() / 2) : 0;
    if (segments < 0) segments = points;
    work += times * (kWorkPerShape + points * kWorkPerPathPoint + segments * kWorkPerSegment);
    work += times * (m_clipChain * kWorkPerChainedClip + m_clipChainPoints * kWorkPerChainedClipPoint);
    // Each call (the gradient, the fill, the stroke) copies and keeps the
    // boxes of the clip it is made under, and paints each box it reaches
    // apart into pixels.
    const int calls = (applied.fillGradient ? 1 : 0) + (applied.code & PDF_STYLE_FILL ? 1 : 0) +
                      (applied.code & PDF_STYLE_DRAW ? 1 : 0);
    const double reached =
        m_clipBoxes > 1 && m_report ? m_report->ClipBoxesOver(x0, y0, x1 - x0, y1 - y0) : m_clipBoxes;
    work += calls * (m_clipBoxes * kWorkPerClipBox + reached * kWorkPerClipBoxPainted) + written;
    if (m_clipEdges > 0) {
        // Under a clip path the painter intersects the outline (that of the
        // stroke on both sides of the line) with itself and with the clip
        // (and each dash's, below, with the clip).
        double count = edges ? segments : line ? static_cast<double>(line->size() / 2) : 4;
        if (stroked) count *= 4;
        work += (count * count / 2 + count * m_clipEdges) * kWorkPerClipPair;
    }
    if (stroked) {
        if (!line) line = edges;
        // The stroke as the painter makes it: its dashes stepped along the
        // line in the line's own units (with the dash list the document's
        // writer hands the library), its area what the line's area in those
        // units takes on the target, its ends and joins as wide as the
        // stroke is there at most; what it paints and traces beyond the
        // drawing's area, widened by the stroke's width and its joins, is
        // cut off.
        const double stretch = LargestStretch(m_toTarget);
        const double unitArea = std::fabs(m_toTarget.a * m_toTarget.d - m_toTarget.b * m_toTarget.c);
        const double side = std::max(m_areaX1 - m_areaX0, m_areaY1 - m_areaY0);
        const double area = (m_areaX1 - m_areaX0) * (m_areaY1 - m_areaY0);
        const double across = std::min(style.strokeWidth * stretch, 2 * side);
        const double length =
            line ? TracedSidesWithin(m_toTarget, *line, m_areaX0, m_areaY0, m_areaX1, m_areaY1, 2 * across) * side : 0;
        const double ownLength = line ? TracedSides(SvgMatrix(), *line, 0, 0, 1, 1) : 0;
        const double segments = line ? static_cast<double>(line->size() / 2) : 0;
        double dashes = style.strokeDashArray.empty()
                            ? 0
                            : DashesStepped(ownLength, report.StrokedDashes(style.strokeDashArray.Lengths()), stretch);
        if (dashes > kMaxStrokeDashes) {
            // More dashes than one call of the painter may make: drawn solid.
            Refuse(kManyDashes);
            report.SetLineStyle(PdfLineStyle(style.strokeWidth, 0, 0, {}, -1, report.GetDrawColour()));
            dashes = 0;
        }
        work += 4 * dashes * m_clipEdges * kWorkPerClipPair;
        work += StrokeWork(length, std::min(ownLength * style.strokeWidth * unitArea, covered * area), across, segments,
                           dashes, side, area);
        // The line style goes with the stroke into the record and the
        // document (its dash list was charged as it was set).
        work += kWorkPerStroke + points * kWorkPerStrokedPathPoint;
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

bool SvgToPdfConverter::CopiesClip(double copies) const { return Work(copies * m_clipBoxes * kWorkPerClipBoxCopied); }

std::tuple<wxString, wxString, double> SvgToPdfConverter::FontKey(const SvgTextStyle& font) {
    // The size the text is drawn at: a size that is not above 0, or no number
    // (which would also break the order of the set), is drawn at 0.01. The
    // font as the text library gets it: families, style letters, size.
    const double size = font.fontSize > 0 ? font.fontSize : 0.01;
    return std::make_tuple(font.fontFamily.Text(), StyleLetters(font), size);
}

bool SvgToPdfConverter::FontFits(const std::tuple<wxString, wxString, double>& key, std::size_t& index) {
    const auto known = m_fonts.find(key);
    if (known != m_fonts.end()) {
        index = known->second;
        return true;
    }
    if (m_fonts.size() < aquacommon::svg::kMaxFonts) {
        index = m_fonts.size();
        m_fonts.emplace(key, index);
        return true;
    }
    Refuse(kManyFonts);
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
    if (reason == kLongValue && m_meter && !m_meter->TakeNotice(kNoticeLongValue)) return;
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
    case kMuchWork: text = m_meter ? SpentWarning("SVG drawing", *m_meter) : std::string(); break;
    case kNoMemory: text = "SVG drawing: stopped: there is not enough memory to draw more of it"; break;
    case kLongValue:
        text = fmt::format("SVG drawing: values of more than {} characters are not read", kMaxValueLength);
        break;
    case kManyGradientColours:
        text = fmt::format("SVG drawing: gradients beyond {} pairs of colours are not drawn",
                           aquacommon::svg::kMaxGradientColours);
        break;
    case kManyDashes:
        text = fmt::format("SVG drawing: strokes of more than {:.0f} dashes are drawn solid",
                           aquacommon::svg::kMaxStrokeDashes);
        break;
    }
    wxLogWarning("%s", wxString::FromUTF8(text));
}

void SvgToPdfConverter::ClipToRect(double x, double y, double w, double h, DelvarisReport& report) {
    // The state saved, and the boxes around cut to the rectangle, by the
    // document and by the graphics library.
    CopiesClip(3);
    report.ClippingRect(x, y, w, h, false);
    m_clipBoxes = report.ClipBoxes();
    // The painter writes the rectangle out with every shape under it; turned
    // against the page's axes it is an outline whose edges it intersects
    // with everything painted under it.
    m_clipChain += 1;
    m_clipChainPoints += 4;
    if (Turned()) m_clipEdges += 4;
}

bool SvgToPdfConverter::ApplyClipPath(const wxXmlNode* clipPath, DelvarisReport& report) {
    // Applied anew for every element it clips; one refused clips everything away.
    auto nothing = [&] {
        report.ClippingPath();
        report.EndPath(PDF_STYLE_NOOP);
        m_clipBoxes = report.ClipBoxes();
        m_clipChain += 1;
        return true;
    };
    const Element* own = Admit(clipPath);
    if (!own) return nothing();
    const SvgMatrix clipTransform = own->hasTransform ? own->transform : SvgMatrix();

    struct Piece {
        Outline outline;
        const Element* plainRect = nullptr; // a rectangle that needs no outline
    };
    std::vector<Piece> pieces;
    bool evenOdd = true;
    const bool turned = Turned();
    VisitChildren(
        clipPath, [this](double units) { return Work(units); },
        [&](const wxXmlNode* child) {
            if (child->GetType() != wxXML_ELEMENT_NODE) return;
            const Element* e = Admit(child);
            if (!e || !e->Displayed()) return;
            Piece piece;
            piece.outline = ShapeOutline(child, *e);
            if (piece.outline.Empty()) return;
            const SvgMatrix m = Multiply(clipTransform, e->hasTransform ? e->transform : SvgMatrix());
            // A rectangle of the page is cut without tracing edges; turned, it is an outline like any other.
            const bool plain =
                e->kind == ElementKind::Rect && IsIdentity(m) && !turned && e->numbers[4] <= 0 && e->numbers[5] <= 0;
            if (plain) {
                piece.plainRect = e;
            } else if (!IsIdentity(m)) {
                piece.outline.Transform(m);
                if (!piece.outline.Finite()) return;
            }
            evenOdd = evenOdd && e->declared.clipEvenOdd;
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
    // Cut into boxes where its edges run along the page's axes, it is
    // intersected with the boxes of the clip around it, whose copy the state
    // saved keeps; the document counts what cairo keeps of both by setting
    // them again on a scratch, box by box (one rectangle is cut without).
    if (!Work(ClipWork(edges) + points * kWorkPerPathPoint + edges * kWorkPerSegment +
              m_clipBoxes * (kWorkPerClipBox + kWorkPerClipBoxCopied +
                             (pieces.size() == 1 && pieces.front().plainRect ? 0 : kWorkPerClipBoxCounted))))
        return nothing();
    // The clip is the union of the children; nothing inside means nothing shows.
    report.ClippingPath();
    report.SetFillingRule(evenOdd && !pieces.empty() ? PDF_FILL_ODDEVEN : PDF_FILL_WINDING);
    for (const Piece& piece : pieces) {
        if (piece.plainRect)
            report.ClippingRect(piece.plainRect->numbers[0], piece.plainRect->numbers[1], piece.plainRect->numbers[2],
                                piece.plainRect->numbers[3], false);
        else
            piece.outline.Emit(report, PDF_STYLE_NOOP);
    }
    report.EndPath(PDF_STYLE_NOOP);
    m_clipBoxes = report.ClipBoxes();
    m_clipChain += 1;
    m_clipChainPoints += points;
    // Rectangles of the page are cut without tracing edges: the painter
    // keeps them as boxes, which every call under them pays for.
    if (!std::all_of(pieces.begin(), pieces.end(), [](const Piece& piece) { return piece.plainRect; }))
        m_clipEdges += edges;
    return true;
}
