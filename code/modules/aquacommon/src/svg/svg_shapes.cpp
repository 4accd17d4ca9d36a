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
    wxString anchor = wxS("start");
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

/// The points of a "points" list: pairs of complete numbers; a pair with
/// another text is skipped, an odd last number ignored.
void ReadPoints(const wxString& text, std::vector<double>& xs, std::vector<double>& ys) {
    std::vector<wxString> tokens;
    const wchar_t* s = text.wc_str();
    const std::size_t n = text.length();
    std::size_t pos = 0;
    while (pos < n) {
        while (pos < n && (IsBlank(s[pos]) || s[pos] == L',')) ++pos;
        std::size_t end = pos;
        while (end < n && !IsBlank(s[end]) && s[end] != L',') ++end;
        if (end > pos) tokens.emplace_back(s + pos, end - pos);
        pos = end;
    }
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
        double x = 0, y = 0;
        if (WholeNumber(tokens[i], x) && WholeNumber(tokens[i + 1], y)) {
            xs.push_back(x);
            ys.push_back(y);
        }
    }
}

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

} // namespace

// ---- Shapes ------------------------------------------------------------------------

void SvgToPdfConverter::PaintShape(const SvgStyle& style, DelvarisReport& report, const Outline& outline) {
    // For elements drawn as outlines (paths, polylines and any shape whose
    // fill is a gradient): the fill first, then the stroke, each once for
    // the whole outline.
    const Applied applied = ApplyStyle(style, report);
    if (!Work(Closes(outline) * kWorkPerPathPoint)) return;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!outline.Bounds(x0, y0, x1, y1) ||
        !PaintFits(x0, y0, x1, y1, style, applied, &outline.points, nullptr, PaintedEdges(outline)))
        return;
    if (applied.fillGradient) PaintGradient(applied.fillGradient, outline, report);
    if (applied.code == PDF_STYLE_NOOP) return;
    outline.Emit(report, applied.code);
    report.EndPath(applied.code);
}

aquacommon::svg::Outline SvgToPdfConverter::ShapeOutline(const wxXmlNode* node) {
    Outline outline;
    const wxString& name = node->GetName();
    if (name == wxS("path")) {
        const wxString d = node->GetAttribute(wxS("d"), wxString());
        if (!d.empty() && PathDataFits(d)) outline = PathOutline(m_parser.ConvertToAbsolute(m_parser.ParsePathData(d)));
    } else if (name == wxS("rect")) {
        const double x = ParseLength(node, wxS("x"), 0), y = ParseLength(node, wxS("y"), 0);
        const double w = ParseLength(node, wxS("width"), 0), h = ParseLength(node, wxS("height"), 0);
        if (w > 0 && h > 0) {
            double rx = 0, ry = 0;
            CornerRadii(ParseLength(node, wxS("rx"), 0), ParseLength(node, wxS("ry"), 0), w, h, rx, ry);
            if (rx > 0 && ry > 0)
                outline.AddRoundedRect(x, y, w, h, rx, ry);
            else
                outline.AddRect(x, y, w, h);
        }
    } else if (name == wxS("circle")) {
        const double r = ParseLength(node, wxS("r"), 0);
        if (r > 0) outline.AddEllipse(ParseLength(node, wxS("cx"), 0), ParseLength(node, wxS("cy"), 0), r, r);
    } else if (name == wxS("ellipse")) {
        const double rx = ParseLength(node, wxS("rx"), 0), ry = ParseLength(node, wxS("ry"), 0);
        if (rx > 0 && ry > 0)
            outline.AddEllipse(ParseLength(node, wxS("cx"), 0), ParseLength(node, wxS("cy"), 0), rx, ry);
    } else if (name == wxS("polygon") || name == wxS("polyline")) {
        std::vector<double> xs, ys;
        const wxString points = node->GetAttribute(wxS("points"), wxString());
        if (PathDataFits(points)) ReadPoints(points, xs, ys);
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (i == 0)
                outline.MoveTo(xs[i], ys[i]);
            else
                outline.LineTo(xs[i], ys[i]);
        }
        if (name == wxS("polygon") && !xs.empty()) outline.Close();
    }
    if (!outline.Finite()) return Outline();
    return outline;
}

void SvgToPdfConverter::RenderPath(const wxXmlNode* node, DelvarisReport& report, const SvgStyle& style) {
    const wxString d = node->GetAttribute(wxS("d"), wxString());
    if (d.empty() || !PathDataFits(d)) return;
    report.StartTransform();
    const Outline outline = PathOutline(m_parser.ConvertToAbsolute(m_parser.ParsePathData(d)));
    if (!outline.Empty()) PaintShape(style, report, outline);
    report.StopTransform();
}

void SvgToPdfConverter::RenderRect(const wxXmlNode* node, DelvarisReport& report, const SvgStyle& style) {
    const double x = ParseLength(node, wxS("x"), 0), y = ParseLength(node, wxS("y"), 0);
    const double w = ParseLength(node, wxS("width"), 0), h = ParseLength(node, wxS("height"), 0);
    if (!(w > 0 && h > 0)) return; // an empty or negative size shows nothing
    if (!Finite({x + w, y + h})) return;
    double rx = 0, ry = 0;
    CornerRadii(ParseLength(node, wxS("rx"), 0), ParseLength(node, wxS("ry"), 0), w, h, rx, ry);
    const Applied applied = ApplyStyle(style, report);
    const std::vector<double> line{x, y, x + w, y, x + w, y + h, x, y + h, x, y};
    // Rounded, it is four lines and four quarter ellipses.
    const double corners = rx > 0 && ry > 0 ? 17 : 0;
    if (!PaintFits(x, y, x + w, y + h, style, applied, nullptr, &line, corners, corners)) return;
    if (applied.fillGradient) PaintGradient(applied.fillGradient, ShapeOutline(node), report);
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

void SvgToPdfConverter::RenderCircle(const wxXmlNode* node, DelvarisReport& report, const SvgStyle& style) {
    const double cx = ParseLength(node, wxS("cx"), 0), cy = ParseLength(node, wxS("cy"), 0);
    const double r = ParseLength(node, wxS("r"), 0);
    if (!(r > 0) || !Finite({cx - r, cx + r, cy - r, cy + r})) return;
    const Applied applied = ApplyStyle(style, report);
    const std::vector<double> line = AroundEllipse(cx, cy, r, r);
    // Four quarter circles of three points each, and where they start.
    if (!PaintFits(cx - r, cy - r, cx + r, cy + r, style, applied, nullptr, &line, 16, 13)) return;
    if (applied.fillGradient) PaintGradient(applied.fillGradient, ShapeOutline(node), report);
    if (applied.code != PDF_STYLE_NOOP) report.Circle(cx, cy, r, 0, 360, applied.code, 8);
}

void SvgToPdfConverter::RenderEllipse(const wxXmlNode* node, DelvarisReport& report, const SvgStyle& style) {
    const double cx = ParseLength(node, wxS("cx"), 0), cy = ParseLength(node, wxS("cy"), 0);
    const double rx = ParseLength(node, wxS("rx"), 0), ry = ParseLength(node, wxS("ry"), 0);
    if (!(rx > 0 && ry > 0) || !Finite({cx - rx, cx + rx, cy - ry, cy + ry})) return;
    const Applied applied = ApplyStyle(style, report);
    const std::vector<double> line = AroundEllipse(cx, cy, rx, ry);
    if (!PaintFits(cx - rx, cy - ry, cx + rx, cy + ry, style, applied, nullptr, &line, 16, 13)) return;
    if (applied.fillGradient) PaintGradient(applied.fillGradient, ShapeOutline(node), report);
    if (applied.code != PDF_STYLE_NOOP) report.Ellipse(cx, cy, rx, ry, 0, 0, 360, applied.code, 8, false);
}

void SvgToPdfConverter::RenderLine(const wxXmlNode* node, DelvarisReport& report, const SvgStyle& style) {
    // A line has no area: only its stroke shows.
    SvgStyle strokeOnly = style;
    strokeOnly.fill = wxS("none");
    const Applied applied = ApplyStyle(strokeOnly, report);
    if (!(applied.code & PDF_STYLE_DRAW)) return;
    const double x1 = ParseLength(node, wxS("x1"), 0), y1 = ParseLength(node, wxS("y1"), 0);
    const double x2 = ParseLength(node, wxS("x2"), 0), y2 = ParseLength(node, wxS("y2"), 0);
    const std::vector<double> line{x1, y1, x2, y2};
    if (PaintFits(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), strokeOnly, applied, nullptr,
                  &line))
        report.Line(x1, y1, x2, y2);
}

void SvgToPdfConverter::RenderPolyline(const wxXmlNode* node, DelvarisReport& report, const SvgStyle& style) {
    const wxString points = node->GetAttribute(wxS("points"), wxString());
    if (points.empty() || !PathDataFits(points)) return;
    if (node->GetName() == wxS("polygon")) {
        std::vector<double> xs, ys;
        ReadPoints(points, xs, ys);
        if (xs.empty()) return;
        const Applied applied = ApplyStyle(style, report);
        const auto [left, right] = std::minmax_element(xs.begin(), xs.end());
        const auto [top, bottom] = std::minmax_element(ys.begin(), ys.end());
        std::vector<double> edges;
        edges.reserve(2 * xs.size() + 2);
        for (std::size_t i = 0; i <= xs.size(); ++i) {
            // Closed: the last edge back to the first point.
            edges.push_back(xs[i % xs.size()]);
            edges.push_back(ys[i % xs.size()]);
        }
        if (!PaintFits(*left, *top, *right, *bottom, style, applied, &edges)) return;
        if (applied.fillGradient) PaintGradient(applied.fillGradient, ShapeOutline(node), report);
        if (applied.code != PDF_STYLE_NOOP) report.Polygon(xs, ys, applied.code);
        return;
    }
    // A polyline is open: its fill closes it, its stroke does not.
    const Outline outline = ShapeOutline(node);
    if (!outline.Empty()) PaintShape(style, report, outline);
}

// ---- Text ----------------------------------------------------------------------------

void SvgToPdfConverter::RenderText(const wxXmlNode* node, DelvarisReport& report, const Inherited& own) {
    TextLayout layout;
    double x = 0, y = 0, dx = 0, dy = 0;
    FirstLength(node->GetAttribute(wxS("x"), wxString()), x);
    FirstLength(node->GetAttribute(wxS("y"), wxString()), y);
    FirstLength(node->GetAttribute(wxS("dx"), wxString()), dx);
    FirstLength(node->GetAttribute(wxS("dy"), wxString()), dy);
    layout.startX = x + dx;
    layout.y = y + dy;
    layout.anchor = own.font.textAnchor;
    CollectText(node, layout, own.font, own.paint, report, 0);
    FlushText(layout, report);
}

void SvgToPdfConverter::CollectText(const wxXmlNode* node, TextLayout& layout, const SvgTextStyle& font,
                                    const SvgStyle& paint, DelvarisReport& report, int depth) {
    // Every child is looked at, drawn or not, at every reference.
    VisitChildren(node, [this](double units) { return Work(units); }, [&](const wxXmlNode* child) {
        const wxXmlNodeType type = child->GetType();
        if (type == wxXML_TEXT_NODE || type == wxXML_CDATA_SECTION_NODE) {
            if (!ReadText(child->GetContent().length())) return false;
            if (layout.Add(child->GetContent(), font, paint)) Refuse(kLongText);
        } else if (type == wxXML_ELEMENT_NODE && (child->GetName() == wxS("tspan") || child->GetName() == wxS("a"))) {
            RenderTextSpan(child, layout, font, paint, report, depth + 1);
        }
        return !m_stopped;
    });
}

void SvgToPdfConverter::RenderTextSpan(const wxXmlNode* node, TextLayout& layout, const SvgTextStyle& parentFont,
                                       const SvgStyle& parentPaint, DelvarisReport& report, int depth) {
    if (depth > 64 || !Admit(node) || !IsDisplayed(node)) return;
    const SvgStyle paint = ResolveStyle(node, &parentPaint);
    const SvgTextStyle font = ResolveTextStyle(node, &parentFont);
    if (!ReadText(TextOf(paint) + TextOf(font))) return;
    NewTextChunk(layout, node, font, report);
    double dx = 0, dy = 0;
    FirstLength(node->GetAttribute(wxS("dx"), wxString()), dx);
    FirstLength(node->GetAttribute(wxS("dy"), wxString()), dy);
    layout.pendingDx += dx;
    layout.y += dy;
    CollectText(node, layout, font, paint, report, depth);
}

void SvgToPdfConverter::NewTextChunk(TextLayout& layout, const wxXmlNode* node, const SvgTextStyle& font,
                                     DelvarisReport& report) {
    double x = 0, y = 0;
    const bool hasX = FirstLength(node->GetAttribute(wxS("x"), wxString()), x);
    const bool hasY = FirstLength(node->GetAttribute(wxS("y"), wxString()), y);
    if (!hasX && !hasY) return;
    FlushText(layout, report);
    if (!hasX) {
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
    if (hasY) layout.y = y;
    layout.anchor = font.textAnchor;
}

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
    // drawing may lay out, is not drawn.
    std::vector<TextRun> drawn;
    drawn.reserve(runs.size());
    for (TextRun& run : runs) {
        const auto key = FontKey(run.font);
        if (!FontFits(key)) continue;
        // A run is measured and drawn; a font the text library no longer
        // keeps is looked up again.
        if (!Work(kWorkPerRun + kWorkPerGlyph * static_cast<double>(run.text.length()) +
                  m_fontUse.WorkOf(key, FontLoadWork(std::get<0>(key)))))
            break;
        if (m_textLaidOut + run.text.length() > kMaxTextLaidOut) {
            Refuse(kMuchTextLaidOut);
            continue;
        }
        m_textLaidOut += run.text.length();
        drawn.push_back(std::move(run));
    }
    runs.swap(drawn);
    if (runs.empty()) {
        layout.endX = layout.startX;
        layout.endKnown = true;
        return;
    }
    const bool measure = runs.size() > 1 || layout.anchor == wxS("middle") || layout.anchor == wxS("end");
    std::vector<double> widths(runs.size(), 0.0);
    double total = 0;
    if (measure) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            ApplyTextStyle(runs[i].font, runs[i].paint, report);
            widths[i] = report.GetStringWidth(runs[i].text);
            total += widths[i] + (i > 0 ? runs[i].dx : 0);
        }
    }
    double x = layout.startX + runs.front().dx;
    if (layout.anchor == wxS("middle"))
        x -= total / 2;
    else if (layout.anchor == wxS("end"))
        x -= total;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i > 0) x += runs[i].dx;
        ApplyTextStyle(runs[i].font, runs[i].paint, report);
        if (Finite({x, runs[i].y})) report.Text(x, runs[i].y, runs[i].text);
        if (i + 1 < runs.size()) x += widths[i];
    }
    layout.endKnown = measure;
    if (measure) {
        layout.endX = x + widths.back();
    } else {
        layout.lastRun = runs.back();
        layout.lastRunX = x;
    }
    runs.clear();
}
