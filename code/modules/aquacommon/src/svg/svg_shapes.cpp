// Drawing of the SVG shape and text elements.
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>

#include "svg_numbers.h"
#include "svg_outline.h"

#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace aquacommon::svg {

// ---- Path outlines -------------------------------------------------------------

Outline PathOutline(const std::vector<SvgPathCommand>& commands) {
    using Cmd = SvgPathCommand;
    Outline out;
    double cx = 0, cy = 0;       // current point
    double sx = 0, sy = 0;       // subpath start
    double ctrlX = 0, ctrlY = 0; // last control point
    int previous = 0;            // kind of the previous drawn command
    bool started = false;
    constexpr double kTwoThirds = 0.6666666666666666;
    auto quad = [&](double qx, double qy, double x, double y) {
        out.CurveTo(cx + (qx - cx) * kTwoThirds, cy + (qy - cy) * kTwoThirds, x + (qx - x) * kTwoThirds,
                    y + (qy - y) * kTwoThirds, x, y);
    };
    for (const SvgPathCommand& c : commands) {
        const auto& p = c.params;
        if (!started && c.type != Cmd::PathMoveTo) continue;
        switch (c.type) {
        case Cmd::PathMoveTo:
            if (p.size() < 2) continue;
            out.MoveTo(p[0], p[1]);
            started = true;
            cx = sx = p[0];
            cy = sy = p[1];
            break;
        case Cmd::PathLineTo:
            if (p.size() < 2) continue;
            out.LineTo(p[0], p[1]);
            cx = p[0];
            cy = p[1];
            break;
        case Cmd::PathHorizontalTo:
            if (p.empty()) continue;
            out.LineTo(p[0], cy);
            cx = p[0];
            break;
        case Cmd::PathVerticalTo:
            if (p.empty()) continue;
            out.LineTo(cx, p[0]);
            cy = p[0];
            break;
        case Cmd::PathCurveTo:
            if (p.size() < 6) continue;
            out.CurveTo(p[0], p[1], p[2], p[3], p[4], p[5]);
            ctrlX = p[2];
            ctrlY = p[3];
            cx = p[4];
            cy = p[5];
            break;
        case Cmd::PathSmoothCurveTo: {
            if (p.size() < 4) continue;
            const bool reflect = previous == Cmd::PathCurveTo || previous == Cmd::PathSmoothCurveTo;
            const double rx = reflect ? 2 * cx - ctrlX : cx, ry = reflect ? 2 * cy - ctrlY : cy;
            out.CurveTo(rx, ry, p[0], p[1], p[2], p[3]);
            ctrlX = p[0];
            ctrlY = p[1];
            cx = p[2];
            cy = p[3];
            break;
        }
        case Cmd::PathQuadTo:
            if (p.size() < 4) continue;
            quad(p[0], p[1], p[2], p[3]);
            ctrlX = p[0];
            ctrlY = p[1];
            cx = p[2];
            cy = p[3];
            break;
        case Cmd::PathSmoothQuadTo: {
            if (p.size() < 2) continue;
            const bool reflect = previous == Cmd::PathQuadTo || previous == Cmd::PathSmoothQuadTo;
            const double qx = reflect ? 2 * cx - ctrlX : cx, qy = reflect ? 2 * cy - ctrlY : cy;
            quad(qx, qy, p[0], p[1]);
            ctrlX = qx;
            ctrlY = qy;
            cx = p[0];
            cy = p[1];
            break;
        }
        case Cmd::PathArcTo:
            if (p.size() < 7) continue;
            out.ArcTo(cx, cy, p[0], p[1], p[2], p[3] != 0, p[4] != 0, p[5], p[6]);
            cx = p[5];
            cy = p[6];
            break;
        case Cmd::PathClose:
            out.Close();
            cx = sx;
            cy = sy;
            break;
        default: continue;
        }
        previous = c.type;
    }
    if (!out.Finite()) return Outline();
    return out;
}

// ---- Text layout -------------------------------------------------------------------

/// One piece of text of one font and paint.
struct TextRun {
    wxString text;
    SvgTextStyle font;
    SvgStyle paint;
    double dx = 0; ///< shift before it
    double y = 0;  ///< baseline
};

/// The text of one text element: chunks of runs, each chunk starting at an
/// absolute position and anchored as a whole.
struct TextLayout {
    double startX = 0;
    double y = 0;
    double pendingDx = 0;
    SvgTextAnchor anchor = SvgTextAnchor::Start;
    std::vector<TextRun> runs;
    bool lastWasSpace = true; ///< leading blanks of the text are dropped
    /// Where the last chunk ended; when not yet known, the run to measure.
    double endX = 0;
    bool endKnown = true;
    TextRun lastRun;
    double lastRunX = 0;

    /// Characters of the text element so far, against kMaxTextLength.
    std::size_t length = 0;

    /// Adds text with blanks collapsed as SVG does by default: line ends
    /// removed, tabs as blanks, runs of blanks as one. What goes beyond the
    /// length of one text is cut: true when this cut some.
    bool Add(const wxString& content, const SvgTextStyle& font, const SvgStyle& paint) {
        const std::size_t room = kMaxTextLength - std::min(length, kMaxTextLength);
        wxString text;
        text.reserve(std::min(content.length(), room + 1));
        for (wxChar c : content) {
            if (text.length() > room) break; // what follows is cut anyway
            if (c == '\n' || c == '\r') continue;
            if (c == '\t') c = ' ';
            if (c == ' ') {
                if (lastWasSpace) continue;
                lastWasSpace = true;
            } else {
                lastWasSpace = false;
            }
            text += c;
        }
        const bool cut = text.length() > room;
        if (cut) text.Truncate(room);
        length += text.length();
        if (text.empty()) return cut;
        runs.push_back(TextRun{text, font, paint, pendingDx, y});
        pendingDx = 0;
        return cut;
    }
};

} // namespace aquacommon::svg

using namespace aquacommon::svg;

namespace {

/// An octagon through the ellipse: the line its stroke follows, near
/// enough in length (within a few percent) for the work it costs.
std::vector<double> AroundEllipse(double cx, double cy, double rx, double ry) {
    std::vector<double> points;
    points.reserve(18);
    for (int i = 0; i <= 8; ++i) {
        const double a = i * 0.7853981633974483;
        points.push_back(cx + rx * std::cos(a));
        points.push_back(cy + ry * std::sin(a));
    }
    return points;
}

/// The radii of a rounded rectangle as SVG fixes them: one given radius
/// serves both, each at most half the side.
void CornerRadii(double rxGiven, double ryGiven, double w, double h, double& rx, double& ry) {
    rx = rxGiven > 0 ? rxGiven : ryGiven;
    ry = ryGiven > 0 ? ryGiven : rxGiven;
    rx = std::clamp(rx, 0.0, w / 2);
    ry = std::clamp(ry, 0.0, h / 2);
}

/// Whether every edge the outline's stroke draws runs along the axes (a
/// line, or the edge a close draws back to its subpath's start): no curve,
/// no slanted line.
bool Rectilinear(const Outline& outline) {
    double x = 0, y = 0, startX = 0, startY = 0;
    std::size_t at = 0;
    for (const Outline::Op op : outline.ops) {
        switch (op) {
        case Outline::OpMove:
            x = startX = outline.points[at];
            y = startY = outline.points[at + 1];
            at += 2;
            break;
        case Outline::OpLine: {
            const double toX = outline.points[at], toY = outline.points[at + 1];
            if (toX != x && toY != y) return false;
            x = toX;
            y = toY;
            at += 2;
            break;
        }
        case Outline::OpCurve: return false;
        case Outline::OpClose:
            if (startX != x && startY != y) return false;
            x = startX;
            y = startY;
            break;
        }
    }
    return true;
}

} // namespace

// ---- Shapes ------------------------------------------------------------------------

void SvgToPdfConverter::PaintShape(const SvgStyle& style, DelvarisReport& report, const Outline& outline) {
    // For elements drawn as outlines (paths, polylines and any shape whose
    // fill is a gradient): the fill first, then the stroke, each once for
    // the whole outline.
    const Applied applied = ApplyStyle(style, report);
    // What paints nothing costs nothing more, however long its outline.
    if (applied.code == PDF_STYLE_NOOP && !applied.fillGradient) return;
    if (!Work(Closes(outline) * kWorkPerPathPoint)) return;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!outline.Bounds(x0, y0, x1, y1) ||
        !PaintFits(report, x0, y0, x1, y1, style, applied, &outline.points, nullptr, PaintedEdges(outline), -1,
                   Rectilinear(outline)))
        return;
    if (applied.fillGradient) PaintGradient(applied.fillGradient, outline, report);
    if (applied.code == PDF_STYLE_NOOP) return;
    outline.Emit(report, applied.code);
    report.EndPath(applied.code);
}

aquacommon::svg::Outline SvgToPdfConverter::ShapeOutline(const wxXmlNode* node, const Element& e) {
    Outline outline;
    const double* n = e.numbers;
    switch (e.kind) {
    case ElementKind::Path:
    case ElementKind::Polygon:
    case ElementKind::Polyline: {
        const Outline* read = Drawing().OutlineOf(node);
        TakeNotices();
        if (read) outline = *read;
        break;
    }
    case ElementKind::Rect:
        if (n[2] > 0 && n[3] > 0) {
            double rx = 0, ry = 0;
            CornerRadii(n[4], n[5], n[2], n[3], rx, ry);
            if (rx > 0 && ry > 0)
                outline.AddRoundedRect(n[0], n[1], n[2], n[3], rx, ry);
            else
                outline.AddRect(n[0], n[1], n[2], n[3]);
        }
        break;
    case ElementKind::Circle:
        if (n[2] > 0) outline.AddEllipse(n[0], n[1], n[2], n[2]);
        break;
    case ElementKind::Ellipse:
        if (n[2] > 0 && n[3] > 0) outline.AddEllipse(n[0], n[1], n[2], n[3]);
        break;
    default: break;
    }
    if (!outline.Finite()) return Outline();
    return outline;
}

void SvgToPdfConverter::RenderPath(const Element& e, const wxXmlNode* node, DelvarisReport& report,
                                   const SvgStyle& style) {
    if (!e.hasPathData) return;
    // Read once with the element, however often it is drawn.
    const Outline* outline = Drawing().OutlineOf(node);
    TakeNotices();
    if (m_stopped || !e.hasPathData) return; // path data too long to be drawn
    report.StartTransform();
    if (outline) PaintShape(style, report, *outline);
    report.StopTransform();
}

void SvgToPdfConverter::RenderRect(const Element& e, const wxXmlNode* node, DelvarisReport& report,
                                   const SvgStyle& style) {
    const double x = e.numbers[0], y = e.numbers[1], w = e.numbers[2], h = e.numbers[3];
    if (!(w > 0 && h > 0)) return; // an empty or negative size shows nothing
    if (!Finite({x + w, y + h})) return;
    double rx = 0, ry = 0;
    CornerRadii(e.numbers[4], e.numbers[5], w, h, rx, ry);
    const Applied applied = ApplyStyle(style, report);
    const std::vector<double> line{x, y, x + w, y, x + w, y + h, x, y + h, x, y};
    // Rounded, it is four lines and four quarter ellipses.
    const double corners = rx > 0 && ry > 0 ? 17 : 0;
    if (!PaintFits(report, x, y, x + w, y + h, style, applied, nullptr, &line, corners, corners, corners == 0))
        return;
    if (applied.fillGradient) PaintGradient(applied.fillGradient, ShapeOutline(node, e), report);
    if (applied.code == PDF_STYLE_NOOP) return;
    if (rx > 0 && rx == ry) {
        report.RoundedRect(x, y, w, h, rx, PDF_CORNER_ALL, applied.code);
    } else if (rx > 0 && ry > 0) {
        Outline outline; // elliptical corners
        outline.AddRoundedRect(x, y, w, h, rx, ry);
        outline.Emit(report, applied.code);
        report.EndPath(applied.code);
    } else {
        report.Rect(x, y, w, h, applied.code);
    }
}

void SvgToPdfConverter::RenderCircle(const Element& e, const wxXmlNode* node, DelvarisReport& report,
                                     const SvgStyle& style) {
    const double cx = e.numbers[0], cy = e.numbers[1], r = e.numbers[2];
    if (!(r > 0) || !Finite({cx - r, cx + r, cy - r, cy + r})) return;
    const Applied applied = ApplyStyle(style, report);
    const std::vector<double> line = AroundEllipse(cx, cy, r, r);
    // Four quarter circles of three points each, and where they start.
    if (!PaintFits(report, cx - r, cy - r, cx + r, cy + r, style, applied, nullptr, &line, 16, 13)) return;
    if (applied.fillGradient) PaintGradient(applied.fillGradient, ShapeOutline(node, e), report);
    if (applied.code != PDF_STYLE_NOOP) report.Circle(cx, cy, r, 0, 360, applied.code, 8);
}

void SvgToPdfConverter::RenderEllipse(const Element& e, const wxXmlNode* node, DelvarisReport& report,
                                      const SvgStyle& style) {
    const double cx = e.numbers[0], cy = e.numbers[1], rx = e.numbers[2], ry = e.numbers[3];
    if (!(rx > 0 && ry > 0) || !Finite({cx - rx, cx + rx, cy - ry, cy + ry})) return;
    const Applied applied = ApplyStyle(style, report);
    const std::vector<double> line = AroundEllipse(cx, cy, rx, ry);
    if (!PaintFits(report, cx - rx, cy - ry, cx + rx, cy + ry, style, applied, nullptr, &line, 16, 13)) return;
    if (applied.fillGradient) PaintGradient(applied.fillGradient, ShapeOutline(node, e), report);
    if (applied.code != PDF_STYLE_NOOP) report.Ellipse(cx, cy, rx, ry, 0, 0, 360, applied.code, 8, false);
}

void SvgToPdfConverter::RenderLine(const Element& e, DelvarisReport& report, const SvgStyle& style) {
    // A line has no area: only its stroke shows.
    SvgStyle strokeOnly = style;
    strokeOnly.fill.kind = SvgPaint::kNone;
    const Applied applied = ApplyStyle(strokeOnly, report);
    if (!(applied.code & PDF_STYLE_DRAW)) return;
    const double x1 = e.numbers[0], y1 = e.numbers[1], x2 = e.numbers[2], y2 = e.numbers[3];
    const std::vector<double> line{x1, y1, x2, y2};
    if (PaintFits(report, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), strokeOnly, applied,
                  nullptr, &line, -1, -1, x1 == x2 || y1 == y2))
        report.Line(x1, y1, x2, y2);
}

void SvgToPdfConverter::RenderPolyline(const Element& e, const wxXmlNode* node, DelvarisReport& report,
                                       const SvgStyle& style) {
    const Outline* outline = Drawing().OutlineOf(node);
    TakeNotices();
    if (!outline) return;
    if (e.kind == ElementKind::Polygon) {
        // The points of the outline (a move, its lines, a close).
        std::vector<double> xs, ys;
        xs.reserve(outline->points.size() / 2);
        ys.reserve(outline->points.size() / 2);
        for (std::size_t i = 0; i + 1 < outline->points.size(); i += 2) {
            xs.push_back(outline->points[i]);
            ys.push_back(outline->points[i + 1]);
        }
        const Applied applied = ApplyStyle(style, report);
        const auto [left, right] = std::minmax_element(xs.begin(), xs.end());
        const auto [top, bottom] = std::minmax_element(ys.begin(), ys.end());
        std::vector<double> edges = outline->points;
        // Closed: the last edge back to the first point.
        edges.push_back(xs.front());
        edges.push_back(ys.front());
        if (!PaintFits(report, *left, *top, *right, *bottom, style, applied, &edges, nullptr, -1, -1,
                       Rectilinear(*outline)))
            return;
        if (applied.fillGradient) PaintGradient(applied.fillGradient, *outline, report);
        if (applied.code != PDF_STYLE_NOOP) report.Polygon(xs, ys, applied.code);
        return;
    }
    // A polyline is open: its fill closes it, its stroke does not.
    PaintShape(style, report, *outline);
}

// ---- Text ----------------------------------------------------------------------------

void SvgToPdfConverter::RenderText(const Element& e, const wxXmlNode* node, DelvarisReport& report,
                                   const Inherited& own) {
    TextLayout layout;
    layout.startX = e.numbers[0] + e.numbers[2];
    layout.y = e.numbers[1] + e.numbers[3];
    layout.anchor = own.font.textAnchor;
    CollectText(node, layout, own.font, own.paint, report, 0);
    FlushText(layout, report);
}

void SvgToPdfConverter::CollectText(const wxXmlNode* node, TextLayout& layout, const SvgTextStyle& font,
                                    const SvgStyle& paint, DelvarisReport& report, int depth) {
    // Every child is looked at, drawn or not, at every reference.
    VisitChildren(
        node, [this](double units) { return Work(units); },
        [&](const wxXmlNode* child) {
            const wxXmlNodeType type = child->GetType();
            if (type == wxXML_TEXT_NODE || type == wxXML_CDATA_SECTION_NODE) {
                if (!ReadText(child->GetContent().length())) return false;
                if (layout.Add(child->GetContent(), font, paint)) Refuse(kLongText);
            } else if (type == wxXML_ELEMENT_NODE &&
                       (child->GetName() == wxS("tspan") || child->GetName() == wxS("a"))) {
                RenderTextSpan(child, layout, font, paint, report, depth + 1);
            }
            return !m_stopped;
        });
}

void SvgToPdfConverter::RenderTextSpan(const wxXmlNode* node, TextLayout& layout, const SvgTextStyle& parentFont,
                                       const SvgStyle& parentPaint, DelvarisReport& report, int depth) {
    if (depth > 64) return;
    const Element* e = Admit(node);
    if (!e || !e->Displayed()) return;
    const SvgStyle paint = e->declared.Paint(parentPaint);
    const SvgTextStyle font = e->declared.Font(parentFont);
    NewTextChunk(layout, *e, font, report);
    layout.pendingDx += e->numbers[2];
    layout.y += e->numbers[3];
    CollectText(node, layout, font, paint, report, depth);
}

void SvgToPdfConverter::NewTextChunk(TextLayout& layout, const Element& e, const SvgTextStyle& font,
                                     DelvarisReport& report) {
    if (!e.hasX && !e.hasY) return;
    FlushText(layout, report);
    double x = e.numbers[0];
    if (!e.hasX) {
        if (!layout.endKnown) {
            if (!Work(kWorkPerRun)) return;
            ApplyTextStyle(layout.lastRun.font, layout.lastRun.paint, report);
            layout.endX = layout.lastRunX + report.GetStringWidth(layout.lastRun.text);
            layout.endKnown = true;
        }
        x = layout.endX + layout.pendingDx;
        layout.pendingDx = 0;
    }
    layout.startX = x;
    if (e.hasY) layout.y = e.numbers[1];
    layout.anchor = font.textAnchor;
}

bool SvgToPdfConverter::GlyphPoints(const wxString& text, std::size_t font, DelvarisReport& report, double& points) {
    points = 0;
    for (const wxUniChar c : text) {
        const std::uint64_t key = (static_cast<std::uint64_t>(font) << 32) | c.GetValue();
        auto known = m_glyphPoints.find(key);
        if (known == m_glyphPoints.end()) {
            // A glyph's outline is looked up once per font.
            if (!Work(kWorkPerGlyphOutline)) return false;
            known = m_glyphPoints.emplace(key, report.GetTextOutlinePoints(wxString(c))).first;
        }
        points += known->second;
    }
    return true;
}

namespace {

/// A piece of a text as it is measured and drawn: at most kRunsAtOnce of
/// the runs the text library cuts it into, and at most as many of its
/// characters no installed font has (each drawn by calls of its own).
struct TextPiece {
    std::size_t from = 0;
    std::size_t to = 0;
    double runs = 0;
    double boxed = 0;
};

/// The pieces of a text of `length` characters whose runs begin at
/// `starts` (empty: one run) and whose characters drawn as boxes stand at
/// `boxed`: a piece ends before its run or box beyond kRunsAtOnce. A run
/// cut inside goes on as a run of the next piece.
std::vector<TextPiece> PiecesOf(std::size_t length, const std::vector<std::size_t>& starts,
                                const std::vector<std::size_t>& boxed) {
    std::vector<TextPiece> pieces(1);
    const std::size_t runs = std::max<std::size_t>(starts.size(), 1);
    std::size_t box = 0;
    for (std::size_t run = 0; run < runs; ++run) {
        const std::size_t begin = run < starts.size() ? starts[run] : 0;
        const std::size_t end = run + 1 < starts.size() ? starts[run + 1] : length;
        if (pieces.back().runs == kRunsAtOnce) {
            pieces.back().to = begin;
            pieces.push_back({begin});
        }
        ++pieces.back().runs;
        for (; box < boxed.size() && boxed[box] < end; ++box) {
            if (pieces.back().boxed == kRunsAtOnce) {
                pieces.back().to = boxed[box];
                pieces.push_back({boxed[box], 0, 1});
            }
            ++pieces.back().boxed;
        }
    }
    pieces.back().to = length;
    return pieces;
}

} // namespace

void SvgToPdfConverter::FlushText(TextLayout& layout, DelvarisReport& report) {
    auto& runs = layout.runs;
    // Trailing blanks of a chunk take no room.
    while (!runs.empty()) {
        wxString& last = runs.back().text;
        while (!last.empty() && last.Last() == ' ') last.RemoveLast();
        if (!last.empty()) break;
        runs.pop_back();
    }
    // A run in a font beyond the drawing's fonts, or beyond the text one
    // drawing may lay out, is not drawn. What is drawn is cut where the text
    // library cuts it into runs of its own, in pieces of kRunsAtOnce of
    // them, each measured and drawn as it goes.
    struct Piece {
        std::size_t source = 0; ///< the TextRun it is of
        double beyond = 0;      ///< runs of its text beyond its TextRun's first
        double calls = 0;       ///< drawing calls it makes over its runs
        double boxed = 0;       ///< its characters no installed font has
    };
    // Under a clip that clips away everything nothing is drawn, and
    // nothing is laid out.
    if (report.ClipsEverything()) runs.clear();
    // The TextRun whose font and paint the report holds (SIZE_MAX: none):
    // the pieces of one are set in it once.
    std::size_t styled = SIZE_MAX;
    std::vector<TextRun> drawn;
    std::vector<Piece> pieces;
    drawn.reserve(runs.size());
    for (std::size_t index = 0; index < runs.size(); ++index) {
        TextRun& run = runs[index];
        const auto key = FontKey(run.font);
        std::size_t font = 0;
        if (!FontFits(key, font)) continue;
        // Beyond the text one drawing may lay out a run is not drawn, and
        // costs nothing more.
        if (m_textLaidOut + run.text.length() > kMaxTextLaidOut) {
            Refuse(kMuchTextLaidOut);
            continue;
        }
        // A run is measured and drawn, under the chain of clips around it; a
        // font the text library no longer keeps is looked up again (a text
        // of characters no installed font has tries every installed font).
        bool missing = false;
        std::vector<std::size_t> boxed;
        const double missingWork = 2 * TextShapingWork(run.text, 1, &missing, &boxed);
        const double load = FontLoadWork(std::get<0>(key), std::get<2>(key)) + (missing ? FallbackFontWork() : 0);
        // An underline is drawn by the layout, not asked of the font library.
        wxString face = std::get<1>(key);
        face.Replace(wxS("U"), wxString());
        const double alike = m_fontsAlike.WorkOf({FoldedFamilies(std::get<0>(key)), face}, std::get<2>(key));
        if (!Work(kWorkPerRun + (kWorkPerGlyph + kWorkPerGlyphWritten) * static_cast<double>(run.text.length()) +
                  missingWork + kWorkPerFamilyCharacter * static_cast<double>(std::get<0>(key).length()) +
                  m_clipChain * kWorkPerChainedClip + m_clipChainPoints * kWorkPerChainedClipPoint +
                  m_fontUse.WorkOf(2 * font + (missing ? 1 : 0), load) + alike +
                  m_rendering.WorkOf(font, {m_toTarget.a, m_toTarget.b, m_toTarget.c, m_toTarget.d}, run.text) +
                  m_embedding.WorkOf({FoldedFamilies(std::get<0>(key)), std::get<1>(key)}, run.text)))
            break;
        ApplyTextStyle(run.font, run.paint, report);
        styled = index;
        // A stroked text is written out as its glyphs' outlines, point by point.
        const bool stroked = run.paint.stroke.kind != SvgPaint::kNone && run.paint.stroke.kind != SvgPaint::kUnset &&
                             run.paint.strokeWidth > 0;
        if (stroked) {
            double points = 0;
            if (!GlyphPoints(run.text, font, report, points) || !Work(points * kWorkPerStrokedGlyphPoint)) break;
            // Dashed, its dashes are stepped along the glyphs' outlines in
            // the text's own units (a line between two of their points is no
            // longer than two ems), and what they paint is cut off at the
            // drawing's area.
            if (!run.paint.strokeDashArray.empty() && report.CanStroke()) {
                const double length = 2 * points * std::get<2>(key);
                const double stretch = LargestStretch(m_toTarget);
                const double dashes =
                    DashesStepped(length, report.StrokedDashes(run.paint.strokeDashArray.Lengths()), stretch);
                const double side = std::max(m_areaX1 - m_areaX0, m_areaY1 - m_areaY0);
                const double area = (m_areaX1 - m_areaX0) * (m_areaY1 - m_areaY0);
                const double band = length * run.paint.strokeWidth *
                                    std::fabs(m_toTarget.a * m_toTarget.d - m_toTarget.b * m_toTarget.c);
                if (dashes > kMaxStrokeDashes) {
                    // Drawn solid: the report holds the dash list the style
                    // handed it, and a run styled once is drawn as it is.
                    Refuse(kManyDashes);
                    run.paint.strokeDashArray = SvgDashes();
                    report.SetLineStyle(PdfLineStyle(run.paint.strokeWidth, 0, 0, {}, -1, report.GetDrawColour()));
                } else if (!Work(4 * dashes * m_clipEdges * kWorkPerClipPair +
                                 StrokeWork(length * stretch, std::min(band, area),
                                            std::min(run.paint.strokeWidth * stretch, 2 * side), points, dashes, side,
                                            area))) {
                    break;
                }
            }
        }
        m_textLaidOut += run.text.length();
        // Where the text library cuts the text, asked in its font: each run
        // is drawn by a call of its own (and its underline by another), each
        // character no installed font has by a frame and a call a digit,
        // the stroke of them all by one.
        const std::vector<std::size_t> starts = report.TextRuns(run.text);
        const double perRun = (run.font.textDecoration & kUnderline) ? 2 : 1;
        const std::vector<TextPiece> cut = PiecesOf(run.text.length(), starts, boxed);
        for (std::size_t p = 0; p < cut.size(); ++p) {
            const bool whole = cut.size() == 1;
            TextRun piece = whole ? std::move(run) : run;
            if (!whole) piece.text = run.text.Mid(cut[p].from, cut[p].to - cut[p].from);
            if (p > 0) piece.dx = 0;
            pieces.push_back({index, p == 0 ? cut[p].runs - 1 : cut[p].runs, cut[p].runs * perRun + (stroked ? 1 : 0),
                              cut[p].boxed});
            drawn.push_back(std::move(piece));
        }
    }
    runs.swap(drawn);
    if (runs.empty()) {
        layout.endX = layout.startX;
        layout.endKnown = true;
        return;
    }
    const auto style = [&](std::size_t piece) {
        if (pieces[piece].source == styled) return;
        ApplyTextStyle(runs[piece].font, runs[piece].paint, report);
        styled = pieces[piece].source;
    };
    // Each piece is laid out to be measured (here, or to know where the
    // chunk ends) and again to be drawn.
    const bool measure = runs.size() > 1 || layout.anchor != SvgTextAnchor::Start;
    std::vector<double> widths(runs.size(), 0.0);
    double total = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (!Work(pieces[i].beyond * kWorkPerTextRun)) {
            runs.clear();
            break;
        }
        if (!measure) continue;
        style(i);
        widths[i] = report.GetStringWidth(runs[i].text);
        total += widths[i] + (i > 0 ? runs[i].dx : 0);
    }
    if (runs.empty()) {
        layout.endX = layout.startX;
        layout.endKnown = true;
        return;
    }
    double x = layout.startX + runs.front().dx;
    if (layout.anchor == SvgTextAnchor::Middle)
        x -= total / 2;
    else if (layout.anchor == SvgTextAnchor::End)
        x -= total;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const double at = i > 0 ? x + runs[i].dx : x;
        // Each call copies and keeps the boxes of the clip it is made under
        // (the state saved to draw besides), and the document's writer
        // writes that clip cut to where the call draws: each call of a piece
        // draws somewhere else than the one before, a run over the piece (its
        // glyphs, where it was not measured, taken as two ems wide at most),
        // the frame and each digit of a character no installed font has
        // over a glyph's box.
        const double size = runs[i].font.fontSize > 0 ? runs[i].font.fontSize : 0.01;
        const double width = measure ? widths[i] : 2 * size * static_cast<double>(runs[i].text.length());
        const PdfDocument::ClipWrite clip =
            report.ClipWrittenFor(at - size, runs[i].y - 1.5 * size, std::fabs(width) + 2 * size, 2 * size);
        const double written = clip.boxes * kWorkPerClipBoxWritten + clip.points * kWorkPerClipPointWritten;
        const double glyphBoxes =
            pieces[i].boxed > 0 ? report.ClipBoxesOver(at - size, runs[i].y - 1.5 * size, 3 * size, 2 * size) : 0;
        const double boxedCalls = pieces[i].boxed * kCallsPerMissingGlyph;
        if (!Work(pieces[i].beyond * kWorkPerTextRun + (pieces[i].calls + boxedCalls) * m_clipBoxes * kWorkPerClipBox +
                  m_clipBoxes * kWorkPerClipBoxCopied + (pieces[i].calls - (clip.written ? 0 : 1)) * written +
                  boxedCalls * (glyphBoxes * kWorkPerClipBoxWritten + clip.points * kWorkPerClipPointWritten)))
            break;
        x = at;
        style(i);
        if (Finite({x, runs[i].y})) report.Text(x, runs[i].y, runs[i].text);
        shown = i + 1;
        if (i + 1 < runs.size()) x += widths[i];
    }
    layout.endKnown = measure || shown < runs.size();
    if (shown < runs.size()) {
        layout.endX = x;
    } else if (measure) {
        layout.endX = x + widths.back();
    } else {
        layout.lastRun = runs.back();
        layout.lastRunX = x;
    }
    runs.clear();
}
