// Pages, graphics state, shapes, paths, transforms, clipping, gradients,
// templates, outline and links of the PDF layer, and writing the file.
#include "pdf_impl.h"

#include <aquacommon/printable_text.h>
#include <aquacommon/utf8.h>
#include <aquacommon/work_meter.h>
#include <aquadata/file_replacement.h>

#include <cairo-pdf.h>

#include <wx/log.h>

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <string_view>

using namespace aquacommon::pdf;

namespace {

constexpr double kPi = 3.14159265358979323846;
/// The determinant a transform in force may reach, either way: far beyond
/// what any drawing needs (1e-100 is a point shrunk by 1e50 each way), yet
/// fonts scaled through it (sizes from 1/1024 pt to 2,000,000 pt) stay
/// invertible in double precision.
constexpr double kMinDeterminant = 1e-100;
constexpr double kMaxDeterminant = 1e100;

/// Adds an arc about (cx, cy) of radius r from angle a0 to a1 (radians; the
/// sweep a1 - a0 is at most a full turn either way) as curves of at most a
/// quarter turn each, which stray from the circle by 0.03 % of its radius at
/// most. The graphics library splits its own arcs by the size they have on
/// the page, so that a circle under a huge transform would become millions
/// of curves, each written into the document.
void AddArc(cairo_t* cr, double cx, double cy, double r, double a0, double a1) {
    const double sweep = std::clamp(a1 - a0, -2 * kPi, 2 * kPi);
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
    const double step = sweep / pieces;
    const double t = 4.0 / 3.0 * std::tan(step / 4) * r;
    double x = cx + r * std::cos(a0), y = cy + r * std::sin(a0);
    if (cairo_has_current_point(cr))
        cairo_line_to(cr, x, y);
    else
        cairo_move_to(cr, x, y);
    for (int i = 1; i <= pieces; ++i) {
        const double a = a0 + step * (i - 1), b = i == pieces ? a0 + sweep : a0 + step * i;
        const double bx = cx + r * std::cos(b), by = cy + r * std::sin(b);
        cairo_curve_to(cr, x - t * std::sin(a), y + t * std::cos(a), bx + t * std::sin(b), by - t * std::cos(b), bx,
                       by);
        x = bx;
        y = by;
    }
}

bool FiniteMatrix(const cairo_matrix_t& m) {
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
           std::isfinite(m.x0) && std::isfinite(m.y0);
}

/// Whether the matrix's entries are numbers the document's writer may be
/// handed (kMaxNumber).
bool WritableMatrix(const cairo_matrix_t& m) {
    return FiniteMatrix(m) && std::fabs(m.xx) <= kMaxNumber && std::fabs(m.yx) <= kMaxNumber &&
           std::fabs(m.xy) <= kMaxNumber && std::fabs(m.yy) <= kMaxNumber && std::fabs(m.x0) <= kMaxNumber &&
           std::fabs(m.y0) <= kMaxNumber;
}

/// Whether each of the numbers is one the document's writer may be handed
/// as it is (kMaxNumber).
bool WritableNumbers(std::initializer_list<double> numbers) {
    return std::all_of(numbers.begin(), numbers.end(), [](double v) { return std::fabs(v) <= kMaxNumber; });
}

double UnitScale(const wxString& unit) {
    const wxString u = unit.Lower();
    if (u == wxS("pt")) return 1.0;
    if (u == wxS("cm")) return 72.0 / 2.54;
    if (u == wxS("in")) return 72.0;
    return 72.0 / 25.4; // "mm" and anything unknown
}

void PaperSizePt(wxPaperSize format, double& w, double& h) {
    switch (format) {
    case wxPAPER_A3:
        w = 841.89;
        h = 1190.55;
        break;
    case wxPAPER_A5:
        w = 419.53;
        h = 595.28;
        break;
    case wxPAPER_LETTER:
        w = 612;
        h = 792;
        break;
    case wxPAPER_LEGAL:
        w = 612;
        h = 1008;
        break;
    default:
        w = 595.28;
        h = 841.89;
        break;
    }
}

cairo_operator_t BlendOperator(int blend) {
    switch (blend) {
    case PDF_BLENDMODE_MULTIPLY: return CAIRO_OPERATOR_MULTIPLY;
    case PDF_BLENDMODE_SCREEN: return CAIRO_OPERATOR_SCREEN;
    case PDF_BLENDMODE_OVERLAY: return CAIRO_OPERATOR_OVERLAY;
    case PDF_BLENDMODE_DARKEN: return CAIRO_OPERATOR_DARKEN;
    case PDF_BLENDMODE_LIGHTEN: return CAIRO_OPERATOR_LIGHTEN;
    case PDF_BLENDMODE_COLORDODGE: return CAIRO_OPERATOR_COLOR_DODGE;
    case PDF_BLENDMODE_COLORBURN: return CAIRO_OPERATOR_COLOR_BURN;
    case PDF_BLENDMODE_HARDLIGHT: return CAIRO_OPERATOR_HARD_LIGHT;
    case PDF_BLENDMODE_SOFTLIGHT: return CAIRO_OPERATOR_SOFT_LIGHT;
    case PDF_BLENDMODE_DIFFERENCE: return CAIRO_OPERATOR_DIFFERENCE;
    case PDF_BLENDMODE_EXCLUSION: return CAIRO_OPERATOR_EXCLUSION;
    case PDF_BLENDMODE_HUE: return CAIRO_OPERATOR_HSL_HUE;
    case PDF_BLENDMODE_SATURATION: return CAIRO_OPERATOR_HSL_SATURATION;
    case PDF_BLENDMODE_COLOR: return CAIRO_OPERATOR_HSL_COLOR;
    case PDF_BLENDMODE_LUMINOSITY: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    default: return CAIRO_OPERATOR_OVER;
    }
}

void SetSource(cairo_t* cr, const PdfColour& c, double alpha) {
    cairo_set_source_rgba(cr, c.GetRed() / 255.0, c.GetGreen() / 255.0, c.GetBlue() / 255.0,
                          std::clamp(alpha, 0.0, 1.0));
}

/// Sets the clip on the context from the outline, in the context's space.
void ApplyClip(cairo_t* cr, const PageClip& clip) {
    cairo_new_path(cr);
    cairo_append_path(cr, clip.outline.get());
    cairo_set_fill_rule(cr, clip.rule);
    cairo_clip(cr);
}

/// Lets a page's recording go on in a new one, in the state the page's
/// context is in: its stack of states with their transforms and clips and
/// the settings a drawing call does not set itself.
void ContinuePage(Canvas& page) {
    cairo_t* old = page.cr;
    cairo_rectangle_t extents{0, 0, page.widthPt, page.heightPt};
    cairo_recording_surface_get_extents(page.surface, &extents);
    page.surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(page.surface);
    auto clips = page.clips.begin();
    for (std::size_t depth = 0;; ++depth) {
        cairo_identity_matrix(cr);
        for (; clips != page.clips.end() && clips->depth == depth; ++clips) ApplyClip(cr, *clips);
        if (depth == page.stack.size()) break;
        cairo_set_matrix(cr, &page.matrices[depth]);
        cairo_save(cr);
    }
    cairo_new_path(cr);
    cairo_matrix_t ctm;
    cairo_get_matrix(old, &ctm);
    cairo_set_matrix(cr, &ctm);
    cairo_set_source(cr, cairo_get_source(old));
    cairo_set_operator(cr, cairo_get_operator(old));
    cairo_set_fill_rule(cr, cairo_get_fill_rule(old));
    cairo_set_line_width(cr, cairo_get_line_width(old));
    cairo_set_line_cap(cr, cairo_get_line_cap(old));
    cairo_set_line_join(cr, cairo_get_line_join(old));
    cairo_set_miter_limit(cr, cairo_get_miter_limit(old));
    std::vector<double> dashes(static_cast<std::size_t>(cairo_get_dash_count(old)));
    double offset = 0;
    cairo_get_dash(old, dashes.data(), &offset);
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), offset);
    cairo_destroy(old);
    page.cr = cr;
}

/// Fills an outline without area around a new recording: along its top
/// and right sides, a point outside them, there and back. The document's
/// writer finds what of a recording it can write as it is by adding the box
/// of each operation to one region, and each addition walks the rectangles
/// the region holds already: shapes apart from each other (a grid of small
/// dots) would make that cost grow with the square of their number. The
/// outline's box holds the recording, so after it the region is one
/// rectangle that holds the box of every later operation, which adds
/// nothing to it. Nothing of it shows, wherever the page is shown: it
/// encloses no area, and it lies outside the recording, which clips it
/// away. It is opaque and painted over what lies below, so the writer still
/// writes the drawing in place, without a transparency group of its own.
void CoverRecording(cairo_t* cr, const cairo_rectangle_t& extents) {
    const double left = extents.x - 1, top = extents.y - 1;
    const double right = extents.x + extents.width + 1, bottom = extents.y + extents.height + 1;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_new_path(cr);
    cairo_move_to(cr, left, top);
    cairo_line_to(cr, right, top);
    cairo_line_to(cr, right, bottom);
    cairo_line_to(cr, right, top);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
    // Called from within the graphics library: nothing may be thrown
    // through it (the writer's state would be left half done, and the
    // document's destruction then fail on it).
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

/// A link's address as a cairo tag attribute (quoted). The writer puts the
/// address into the file as it is, between parentheses: every byte but the
/// printable ones of ASCII, and the parentheses and the backslash, are
/// written as %XX, as an address carries them (a backslash or a lone
/// parenthesis written as it is would break the file).
std::string UriAttribute(const wxString& uri) {
    std::string out = "'";
    for (const char c : aquacommon::DrawableText(uri).utf8_string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '(' || c == ')' || c == '\\') {
            out += fmt::format("%{:02X}", byte);
        } else {
            if (c == '\'') out += '\\';
            out += c;
        }
    }
    out += "'";
    return out;
}

} // namespace

PdfColour::PdfColour(const wxColour& colour) {
    if (colour.IsOk()) {
        m_red = colour.Red();
        m_green = colour.Green();
        m_blue = colour.Blue();
    }
}

// ---------------------------------------------------------------------------
// Impl

PdfDocument::Impl::Impl(PdfDocument& owner) : m_owner(owner) {}

PdfDocument::Impl::~Impl() {
    m_pages.clear();
    m_templates.clear();
    for (auto& [name, entry] : m_images) cairo_surface_destroy(entry.surface);
    for (cairo_pattern_t* p : m_gradients) cairo_pattern_destroy(p);
    if (m_layout) g_object_unref(m_layout);
    if (m_context) g_object_unref(m_context);
    if (m_fontMap) g_object_unref(m_fontMap);
    if (m_fontDesc) pango_font_description_free(m_fontDesc);
    if (m_measureDesc) pango_font_description_free(m_measureDesc);
}

double PdfDocument::Impl::PageWidth() const {
    if (m_openTemplate) return m_openTemplate->wPt / m_k;
    if (!m_pages.empty()) return m_pages.back()->widthPt / m_k;
    return (m_defaultOrientation == wxLANDSCAPE ? m_defaultHeightPt : m_defaultWidthPt) / m_k;
}

double PdfDocument::Impl::PageHeight() const {
    if (m_openTemplate) return m_openTemplate->hPt / m_k;
    if (!m_pages.empty()) return m_pages.back()->heightPt / m_k;
    return (m_defaultOrientation == wxLANDSCAPE ? m_defaultWidthPt : m_defaultHeightPt) / m_k;
}

void PdfDocument::Impl::BeginPage(int orientation) {
    // The units the page before was drawn for, where one meter saw all of it.
    CountPageUnits();
    m_lastPageWritten = false;
    m_pageMeter = m_meter;
    m_pageStartUnits = m_meter ? m_meter->Used() : 0;
    auto page = std::make_unique<Canvas>();
    page->orientation = orientation;
    const bool landscape = orientation == wxLANDSCAPE;
    page->widthPt = landscape ? m_defaultHeightPt : m_defaultWidthPt;
    page->heightPt = landscape ? m_defaultWidthPt : m_defaultHeightPt;
    cairo_rectangle_t extents{0, 0, page->widthPt, page->heightPt};
    page->surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    page->cr = cairo_create(page->surface);
    page->page = true;
    m_pages.push_back(std::move(page));
    m_canvas = m_pages.back().get();
    // Nothing returns to a finished page.
    WriteFinishedPages(false);
}

void PdfDocument::Impl::CountPageUnits() {
    if (!m_pages.empty() && m_meter && m_meter == m_pageMeter && !m_pages.back()->written)
        m_pages.back()->units = std::max(0.0, m_meter->Used() - m_pageStartUnits);
}

void PdfDocument::Impl::EndPage() {
    if (m_pages.empty()) return;
    Canvas* page = m_pages.back().get();
    EndGuardedOn(page);
    Canvas* saved = m_canvas;
    m_canvas = page;
    while (!page->stack.empty()) Pop();
    m_canvas = saved;
    m_clipBuilding = false;
    m_pathOpen = false;
}

void PdfDocument::Impl::Push() {
    if (!m_canvas) return;
    cairo_matrix_t ctm;
    cairo_get_matrix(m_canvas->cr, &ctm);
    m_canvas->matrices.push_back(ctm);
    cairo_save(m_canvas->cr);
    m_canvas->stack.push_back(m_state);
    Log("q");
}

bool PdfDocument::Impl::Pop() {
    if (!m_canvas || m_canvas->stack.size() <= m_canvas->floor) return false;
    cairo_restore(m_canvas->cr);
    m_state = m_canvas->stack.back();
    m_canvas->stack.pop_back();
    m_canvas->matrices.pop_back();
    std::vector<PageClip>& clips = m_canvas->clips;
    while (!clips.empty() && clips.back().depth > m_canvas->stack.size()) clips.pop_back();
    std::vector<ClipBoxLevel>& boxes = m_canvas->clipBoxes;
    while (!boxes.empty() && boxes.back().depth > m_canvas->stack.size()) boxes.pop_back();
    m_clipBuilding = false;
    Log("Q");
    return true;
}

void PdfDocument::Impl::KeepPageClip(cairo_t* cr, cairo_fill_rule_t rule) {
    if (!m_canvas || !m_canvas->page || m_canvas->guardedOpen > 0) return;
    // The outline in the page's own space, where the page is written.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_identity_matrix(cr);
    std::shared_ptr<cairo_path_t> outline(cairo_copy_path(cr), cairo_path_destroy);
    cairo_set_matrix(cr, &ctm);
    m_canvas->clips.push_back({m_canvas->stack.size(), std::move(outline), rule});
}

wxString PdfDocument::Impl::Writable(const wxString& text) const {
    bool replaced = false;
    wxString writable = aquacommon::DrawableText(text, &replaced);
    if (replaced)
        WarnOnce(kWarnCharacters, wxS("PDF document: characters the document's writer refuses (noncharacters) are "
                                      "written as U+FFFD"));
    return writable;
}

wxString PdfDocument::Impl::Entry(const wxString& text) const {
    return Writable(aquacommon::PrintableText(text, aquacommon::kDocumentEntry));
}

void PdfDocument::Impl::WarnOnce(unsigned kind, const wxString& text) const {
    if (m_warned & kind) return;
    m_warned |= kind;
    wxLogWarning("%s", text);
}

bool PdfDocument::Impl::Invertible(const cairo_matrix_t& m) const {
    cairo_t* cr = Cr();
    if (!cr || !FiniteMatrix(m)) return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_matrix_t result;
    cairo_matrix_multiply(&result, &m, &ctm);
    const double det = std::fabs(result.xx * result.yy - result.yx * result.xy);
    if (!FiniteMatrix(result) || !(det >= kMinDeterminant && det <= kMaxDeterminant)) return false;
    cairo_matrix_t inverse = result;
    return cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS && FiniteMatrix(inverse);
}

bool PdfDocument::Impl::Writable(const cairo_matrix_t& m) const {
    cairo_t* cr = Cr();
    if (!cr || !Invertible(m)) return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_matrix_t result;
    cairo_matrix_multiply(&result, &m, &ctm);
    if (WritableMatrix(result)) return true;
    WarnBeyondReach();
    return false;
}

bool PdfDocument::Impl::WithinReach(double xPt, double yPt) const {
    cairo_t* cr = Cr();
    if (!cr || !std::isfinite(xPt) || !std::isfinite(yPt)) return false;
    cairo_user_to_device(cr, &xPt, &yPt);
    return std::fabs(xPt) <= kMaxDeviceCoordinate && std::fabs(yPt) <= kMaxDeviceCoordinate;
}

bool PdfDocument::Impl::RectangleWithinReach(double xPt, double yPt, double wPt, double hPt) const {
    if (WithinReach(xPt, yPt) && WithinReach(xPt + wPt, yPt) && WithinReach(xPt, yPt + hPt) &&
        WithinReach(xPt + wPt, yPt + hPt))
        return true;
    WarnBeyondReach();
    return false;
}

void PdfDocument::Impl::WarnBeyondReach() const {
    WarnOnce(kWarnBeyondReach,
             wxString::Format(wxS("PDF document: shapes and texts farther than %.0f points from the page, and "
                                  "gradients of numbers beyond %g, are not drawn"),
                              kMaxDeviceCoordinate, kMaxNumber));
}

bool PdfDocument::Impl::EndGuarded() {
    if (m_guarded.empty()) return true;
    const GuardedDrawing drawing = m_guarded.back();
    m_guarded.pop_back();
    Canvas* canvas = drawing.canvas;
    if (!canvas) return true;
    canvas->unchecked = true;
    // What the drawing left pushed is undone inside it.
    Canvas* saved = m_canvas;
    m_canvas = canvas;
    while (Pop()) {
    }
    m_canvas = saved;
    m_clipBuilding = false;
    m_pathOpen = false;
    cairo_t* own = canvas->cr;
    cairo_surface_t* recording = canvas->surface;
    const bool intact = cairo_status(own) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(own);
    canvas->cr = drawing.cr;
    canvas->surface = drawing.surface;
    canvas->floor = drawing.floor;
    --canvas->guardedOpen;
    // What was recorded before a failure is kept, as SVG draws a document up
    // to its first error; the canvas' own context never saw the failure.
    if (canvas->page && canvas->guardedOpen == 0) {
        // Kept apart, under the clips in force around it; the page's own
        // recording goes on in a new one from the state it was in.
        canvas->pieces.push_back({canvas->surface, false, {}});
        if (cairo_surface_status(recording) == CAIRO_STATUS_SUCCESS)
            canvas->pieces.push_back({recording, true, canvas->clips});
        else
            cairo_surface_destroy(recording);
        ContinuePage(*canvas);
    } else if (cairo_surface_status(recording) == CAIRO_STATUS_SUCCESS) {
        cairo_save(canvas->cr);
        cairo_identity_matrix(canvas->cr);
        cairo_set_source_surface(canvas->cr, recording, 0, 0);
        cairo_paint(canvas->cr);
        cairo_restore(canvas->cr);
        // Kept as long as the canvas that shows it.
        canvas->painted.push_back(recording);
    } else {
        cairo_surface_destroy(recording);
    }
    return intact;
}

void PdfDocument::Impl::EndGuardedOn(const Canvas* canvas) {
    while (!m_guarded.empty() && m_guarded.back().canvas == canvas) EndGuarded();
}

bool PdfDocument::Impl::ApplyStroke(cairo_t* cr) const {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (!StrokeWritable(ctm)) {
        WarnOnce(kWarnFlatStroke, wxS("PDF document: strokes under a transform that shrinks one axis a billion times "
                                      "more than the other are not drawn"));
        return false;
    }
    SetSource(cr, m_state.draw, m_state.lineAlpha);
    cairo_set_operator(cr, BlendOperator(m_state.blend));
    // A wider stroke is drawn at the widest the writer takes: it covers any
    // page from a line within thousands of points of it either way.
    const double scale = LargestScale(ctm);
    double width = m_state.lineWidthPt;
    if (!(width * scale <= kMaxStrokeWidth)) {
        width = scale > 0 ? kMaxStrokeWidth / scale : 0;
        WarnOnce(kWarnLineWidth, wxString::Format(wxS("PDF document: strokes wider than %g points are drawn %g points "
                                                      "wide, the widest the document's writer takes"),
                                                  kMaxStrokeWidth, kMaxStrokeWidth));
    }
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, m_state.cap == 1   ? CAIRO_LINE_CAP_ROUND
                           : m_state.cap == 2 ? CAIRO_LINE_CAP_SQUARE
                                              : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, m_state.join == 1   ? CAIRO_LINE_JOIN_ROUND
                            : m_state.join == 2 ? CAIRO_LINE_JOIN_BEVEL
                                                : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, m_state.miterLimit);
    // A dash longer on the page than any line the graphics library draws is
    // as long as that: the writer writes each dash's length on the page,
    // which beyond the range of numbers it wrote as "inf".
    std::vector<double> dashes = m_state.dashPt;
    double phase = m_state.dashPhasePt;
    CutDashes(dashes, phase, LongestDash(ctm));
    cairo_set_dash(cr, dashes.empty() ? nullptr : dashes.data(), static_cast<int>(dashes.size()), phase);
    return true;
}

void PdfDocument::Impl::ApplyFill(cairo_t* cr) const {
    SetSource(cr, m_state.fill, m_state.fillAlpha);
    cairo_set_operator(cr, BlendOperator(m_state.blend));
    cairo_set_fill_rule(cr, m_state.fillRule == PDF_FILL_ODDEVEN ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

void PdfDocument::Impl::PaintPath(bool fill, bool stroke, bool evenOdd, bool close) {
    cairo_t* cr = Cr();
    if (!cr) return;
    if (m_pathBeyond) {
        // A path with a point beyond reach is not drawn.
        m_pathBeyond = false;
        m_pathOpen = false;
        cairo_new_path(cr);
        WarnBeyondReach();
        Log("n");
        return;
    }
    if (close) {
        cairo_close_path(cr);
        Log("h");
    }
    m_pathOpen = false;
    if (!fill && !stroke) {
        cairo_new_path(cr);
        Log("n");
        return;
    }
    const int savedRule = m_state.fillRule;
    m_state.fillRule = evenOdd ? PDF_FILL_ODDEVEN : PDF_FILL_WINDING;
    if (fill) {
        ApplyFill(cr);
        if (stroke)
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
    }
    m_state.fillRule = savedRule;
    if (stroke && ApplyStroke(cr)) cairo_stroke(cr);
    cairo_new_path(cr);
    Log("{}", fill ? (stroke ? (evenOdd ? "B*" : "B") : (evenOdd ? "f*" : "f")) : "S");
}

void PdfDocument::Impl::PaintPath(int style) {
    const bool evenOdd = m_state.fillRule == PDF_FILL_ODDEVEN;
    switch (style) {
    case PDF_STYLE_DRAW: PaintPath(false, true, evenOdd, false); break;
    case PDF_STYLE_FILL: PaintPath(true, false, evenOdd, false); break;
    case PDF_STYLE_FILLDRAW: PaintPath(true, true, evenOdd, false); break;
    default: PaintPath(false, false, evenOdd, false); break;
    }
}

void PdfDocument::Impl::CheckPageBreak(double h) {
    if (m_inHeader || m_openTemplate || m_pages.empty()) return;
    if (m_y + h > PageHeight() - m_bMargin && m_owner.AcceptPageBreak()) {
        const double x = m_x;
        m_owner.AddPage(m_pages.back()->orientation);
        m_x = x;
    }
}

void PdfDocument::Impl::PaintPage(cairo_t* cr, std::size_t index, const Omission* omission) const {
    const Canvas& page = *m_pages[index];
    // A page written before the document ended has nothing left to paint.
    if (page.written) return;
    for (std::size_t i = 0; i < page.pieces.size(); ++i) {
        const PagePiece& piece = page.pieces[i];
        if (piece.drawing && omission && omission->drawings[index][i]) continue;
        cairo_save(cr);
        for (const PageClip& clip : piece.clips) ApplyClip(cr, clip);
        cairo_set_source_surface(cr, piece.surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_set_source_surface(cr, page.surface, 0, 0);
    cairo_paint(cr);
}

bool PdfDocument::Impl::DrawPage(cairo_t* cr, std::size_t index, const Omission* omission, int total, Links links) {
    const Canvas& page = *m_pages[index];
    PaintPage(cr, index, omission);
    if (total > 0)
        for (const DeferredText& text : page.deferred) ReplayDeferred(cr, text, total);
    // Links go onto the file's page itself, never into a recording.
    const int pages = static_cast<int>(m_pages.size());
    for (const LinkArea& area : page.links) {
        std::string attributes = fmt::format("rect=[{} {} {} {}] ", area.x, area.y, area.w, area.h);
        if (area.link.IsLinkRef()) {
            // A link to another page has no page to go to in a trial.
            if (links == Links::Addresses) continue;
            const int ref = area.link.GetLinkRef();
            if (ref < 0 || ref >= static_cast<int>(m_linkTargets.size())) continue;
            const auto& [targetPage, yPt] = m_linkTargets[ref];
            if (targetPage < 1 || targetPage > pages) continue;
            attributes += fmt::format("page={} pos=[0 {}]", targetPage, yPt);
        } else {
            attributes += "uri=" + UriAttribute(area.link.GetLinkURL());
        }
        cairo_tag_begin(cr, CAIRO_TAG_LINK, attributes.c_str());
        cairo_tag_end(cr, CAIRO_TAG_LINK);
    }
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

void PdfDocument::Impl::AddOutline(cairo_surface_t* pdf) const {
    // Each entry hangs below the last entry of a lower level.
    std::vector<std::pair<int, int>> parents; // level, outline id
    for (const aquacommon::pdf::Bookmark& b : m_bookmarks) {
        while (!parents.empty() && parents.back().first >= b.level) parents.pop_back();
        const int parent = parents.empty() ? CAIRO_PDF_OUTLINE_ROOT : parents.back().second;
        const std::string target = fmt::format("page={} pos=[0 {}]", b.page, b.yPt);
        const int id =
            cairo_pdf_surface_add_outline(pdf, parent, b.text.utf8_str(), target.c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
        parents.emplace_back(b.level, id);
    }
}

bool PdfDocument::Impl::WriteOnce(const Omission& omission, std::string& out) {
    out.clear();
    const double w0 = m_pages.front()->widthPt;
    const double h0 = m_pages.front()->heightPt;
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(AppendToString, &out, w0, h0);
    if (!m_title.empty()) cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_TITLE, m_title.utf8_str());
    if (!m_author.empty()) cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_AUTHOR, m_author.utf8_str());
    if (!m_creator.empty()) cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATOR, m_creator.utf8_str());

    const int total = static_cast<int>(m_pages.size());
    // A page the writer fails on (a glyph it can't take, say) ends its
    // context's drawing there: what follows on the page would be lost.
    bool pagesWhole = true;
    for (std::size_t index = 0; index < m_pages.size(); ++index) {
        const Canvas* page = m_pages[index].get();
        cairo_pdf_surface_set_size(pdf, page->widthPt, page->heightPt);
        if (omission.emptyPages[index]) {
            cairo_surface_show_page(pdf);
            continue;
        }
        cairo_t* cr = cairo_create(pdf);
        pagesWhole = DrawPage(cr, index, &omission, total, Links::All) && pagesWhole;
        cairo_destroy(cr);
        cairo_surface_show_page(pdf);
    }
    AddOutline(pdf);
    cairo_surface_finish(pdf);
    const cairo_status_t status = cairo_surface_status(pdf);
    cairo_surface_destroy(pdf);
    if (status == CAIRO_STATUS_SUCCESS && pagesWhole) return true;
    out.clear();
    // Out of memory the writer refuses nothing: no part of it is written.
    if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
    return false;
}

bool PdfDocument::Impl::WritesApart(const std::vector<Trial>& trials) {
    if (trials.empty()) return true;
    std::size_t bytes = 0;
    const Canvas& first = *m_pages[trials.front().page];
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char*, unsigned int length) {
            *static_cast<std::size_t*>(closure) += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes, first.widthPt, first.heightPt);
    bool drawn = true;
    for (const Trial& trial : trials) {
        const Canvas& page = *m_pages[trial.page];
        cairo_pdf_surface_set_size(pdf, page.widthPt, page.heightPt);
        cairo_t* cr = cairo_create(pdf);
        if (trial.drawing == kWholePage) {
            DrawPage(cr, trial.page, nullptr, static_cast<int>(m_pages.size()), Links::Addresses);
        } else if (trial.drawing != kNoDrawing) {
            const PagePiece& piece = page.pieces[trial.drawing];
            for (const PageClip& clip : piece.clips) ApplyClip(cr, clip);
            cairo_set_source_surface(cr, piece.surface, 0, 0);
            cairo_paint(cr);
        } else {
            cairo_set_source_surface(cr, page.surface, 0, 0);
            cairo_paint(cr);
            for (const DeferredText& text : page.deferred) ReplayDeferred(cr, text, static_cast<int>(m_pages.size()));
            // A link to another page has no page to go to here.
            for (const LinkArea& area : page.links) {
                if (area.link.IsLinkRef()) continue;
                const std::string attributes = fmt::format("rect=[{} {} {} {}] uri={}", area.x, area.y, area.w, area.h,
                                                           UriAttribute(area.link.GetLinkURL()));
                cairo_tag_begin(cr, CAIRO_TAG_LINK, attributes.c_str());
                cairo_tag_end(cr, CAIRO_TAG_LINK);
            }
        }
        drawn = drawn && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_show_page(pdf);
    }
    cairo_surface_finish(pdf);
    const bool written = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    return drawn && written;
}

namespace {

/// The items whose presence makes `writes` fail on their own: the items are
/// tried in runs of kRun, each run in a write of its own, and the items of
/// a run that is refused each alone. However many are refused, that is one
/// trial of each item and one of each run.
template <class Item, class Writes>
std::vector<Item> RefusedApart(const std::vector<Item>& items, const Writes& writes) {
    constexpr std::size_t kRun = 32;
    std::vector<Item> refused;
    for (std::size_t start = 0; start < items.size(); start += kRun) {
        const std::vector<Item> run(items.begin() + static_cast<std::ptrdiff_t>(start),
                                    items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), start + kRun)));
        if (writes(run)) continue;
        for (const Item& item : run)
            if (run.size() == 1 || !writes(std::vector<Item>{item})) refused.push_back(item);
    }
    return refused;
}

/// "page 2", "pages 1, 3, 4": the pages (0-based) for a warning.
std::string PageList(std::vector<std::size_t> pages) {
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    std::string list = pages.size() == 1 ? "page " : "pages ";
    for (std::size_t i = 0; i < pages.size(); ++i) list += (i ? ", " : "") + std::to_string(pages[i] + 1);
    return list;
}

} // namespace

std::string PdfDocument::Impl::Write() {
    Omission omission;
    omission.emptyPages.assign(m_pages.size(), 0);
    for (const auto& page : m_pages) omission.drawings.emplace_back(page->pieces.size(), 0);
    std::string out;
    if (WriteOnce(omission, out)) return out;

    // The writer refused something the bounds of the values it is handed did
    // not catch. What it refuses is left out, never the whole document: the
    // pages it refuses even without their guarded drawings are written
    // empty, then the guarded drawings it refuses are left out.
    using Drawing = std::pair<std::size_t, std::size_t>; // page, piece
    std::vector<Drawing> drawings;
    for (std::size_t page = 0; page < m_pages.size(); ++page)
        for (std::size_t piece = 0; piece < m_pages[page]->pieces.size(); ++piece)
            if (m_pages[page]->pieces[piece].drawing) drawings.emplace_back(page, piece);
    const auto omitDrawings = [&](const std::vector<Drawing>& kept) {
        for (auto& page : omission.drawings) std::fill(page.begin(), page.end(), 1);
        for (const auto& [page, piece] : kept) omission.drawings[page][piece] = 0;
    };

    omitDrawings({});
    const auto nothingWritten = [&] {
        wxLogWarning("%s", wxS("PDF document: the document's writer refused the document; nothing was written"));
        out.clear();
        return out;
    };
    // Refused with every page empty (its outline or its metadata): nothing
    // of it can be written.
    std::fill(omission.emptyPages.begin(), omission.emptyPages.end(), 1);
    if (!WriteOnce(omission, out)) return nothingWritten();
    // The pages are tried apart, without their drawings, then the drawings
    // of the pages written, each on a page of its own (RefusedApart): some
    // two writes of the document, however many pages or drawings the writer
    // refuses. (A search by halving wrote the whole document once for each
    // group it halved, twice as many times as it has pages where each is
    // refused.)
    std::vector<std::size_t> pages(m_pages.size());
    for (std::size_t page = 0; page < pages.size(); ++page) pages[page] = page;
    const std::vector<std::size_t> emptyPages = RefusedApart(pages, [&](const std::vector<std::size_t>& run) {
        std::vector<Trial> trials;
        for (const std::size_t page : run) trials.push_back(Trial{page, kNoDrawing});
        return WritesApart(trials);
    });
    if (emptyPages.size() == m_pages.size()) return nothingWritten();
    std::fill(omission.emptyPages.begin(), omission.emptyPages.end(), 0);
    for (const std::size_t page : emptyPages) omission.emptyPages[page] = 1;
    std::erase_if(drawings, [&](const Drawing& d) { return omission.emptyPages[d.first] != 0; });

    std::vector<Drawing> refused = RefusedApart(drawings, [&](const std::vector<Drawing>& run) {
        std::vector<Trial> trials;
        for (const auto& [page, piece] : run) trials.push_back(Trial{page, piece});
        return WritesApart(trials);
    });
    omitDrawings(drawings);
    for (const auto& [page, piece] : refused) omission.drawings[page][piece] = 1;
    if (!WriteOnce(omission, out)) {
        // Drawings refused only together with others: all of them go.
        omitDrawings({});
        refused = drawings;
        if (!WriteOnce(omission, out)) return nothingWritten();
    }
    std::vector<std::size_t> onPages;
    for (const auto& drawing : refused) onPages.push_back(drawing.first);
    WarnRefused(emptyPages, onPages);
    return out;
}

void PdfDocument::Impl::WarnRefused(const std::vector<std::size_t>& emptyPages,
                                    const std::vector<std::size_t>& refusedOn) {
    m_refusedEmpty = emptyPages;
    m_refusedOn = refusedOn;
    if (!emptyPages.empty())
        wxLogWarning("PDF document: pages the document's writer refused are written empty (%s)", PageList(emptyPages));
    if (!refusedOn.empty())
        wxLogWarning("PDF document: drawings the document's writer refused are left out (%s)", PageList(refusedOn));
}

std::vector<int> PdfDocument::Impl::Refused(bool empty) const {
    std::vector<std::size_t> pages =
        m_stream ? (empty ? m_stream->emptyPages : m_stream->refusedOn) : (empty ? m_refusedEmpty : m_refusedOn);
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return std::vector<int>(pages.begin(), pages.end());
}

// ---------------------------------------------------------------------------
// Pages written as they finish

bool PdfDocument::Impl::TryPages(std::size_t first, std::size_t last, const Omission* omission) {
    std::size_t bytes = 0;
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char*, unsigned int length) {
            *static_cast<std::size_t*>(closure) += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes, m_pages[first]->widthPt, m_pages[first]->heightPt);
    bool drawn = true;
    for (std::size_t index = first; index < last; ++index) {
        cairo_pdf_surface_set_size(pdf, m_pages[index]->widthPt, m_pages[index]->heightPt);
        if (!omission || !omission->emptyPages[index]) {
            cairo_t* cr = cairo_create(pdf);
            drawn = DrawPage(cr, index, omission, static_cast<int>(m_pages.size()), Links::Addresses) && drawn;
            cairo_destroy(cr);
        }
        cairo_surface_show_page(pdf);
    }
    cairo_surface_finish(pdf);
    const bool written = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    return drawn && written;
}

void PdfDocument::Impl::FindRefused(std::size_t first, std::size_t last, Omission& omission,
                                    std::vector<std::size_t>& emptyPages, std::vector<std::size_t>& refusedOn) {
    // As Write finds them: the pages apart without their drawings, then the
    // drawings of the pages written, each on a page of its own.
    std::vector<std::size_t> pages;
    for (std::size_t page = first; page < last; ++page) pages.push_back(page);
    const std::vector<std::size_t> empty = RefusedApart(pages, [&](const std::vector<std::size_t>& run) {
        std::vector<Trial> trials;
        for (const std::size_t page : run) trials.push_back(Trial{page, kNoDrawing});
        return WritesApart(trials);
    });
    for (const std::size_t page : empty) omission.emptyPages[page] = 1;
    using Drawing = std::pair<std::size_t, std::size_t>; // page, piece
    std::vector<Drawing> drawings;
    for (std::size_t page = first; page < last; ++page)
        for (std::size_t piece = 0; piece < m_pages[page]->pieces.size(); ++piece)
            if (m_pages[page]->pieces[piece].drawing && !omission.emptyPages[page]) drawings.emplace_back(page, piece);
    std::vector<Drawing> refused = RefusedApart(drawings, [&](const std::vector<Drawing>& run) {
        std::vector<Trial> trials;
        for (const auto& [page, piece] : run) trials.push_back(Trial{page, piece});
        return WritesApart(trials);
    });
    for (const auto& [page, piece] : refused) omission.drawings[page][piece] = 1;
    if (!TryPages(first, last, &omission)) {
        // Drawings refused only together with others: all of them go.
        for (const auto& [page, piece] : drawings) omission.drawings[page][piece] = 1;
        refused = drawings;
        // What is refused even so is written empty.
        if (!TryPages(first, last, &omission))
            for (std::size_t page = first; page < last; ++page)
                if (!omission.emptyPages[page]) {
                    omission.emptyPages[page] = 1;
                    emptyPages.push_back(page);
                }
    }
    emptyPages.insert(emptyPages.end(), empty.begin(), empty.end());
    for (const auto& drawing : refused)
        if (!omission.emptyPages[drawing.first]) refusedOn.push_back(drawing.first);
}

void PdfDocument::Impl::WriteFinishedPages(bool all, bool now, double unitsKept, std::size_t end) {
    if (m_pages.empty()) return;
    const bool upTo = end != static_cast<std::size_t>(-1);
    const std::size_t finished = std::min(end, all || upTo ? m_pages.size() : m_pages.size() - 1);
    // The work the finished pages not yet written cost.
    const auto unwritten = [&] {
        double units = 0;
        for (std::size_t page = m_pagesWritten; page < finished; ++page) units += m_pages[page]->units;
        return units;
    };
    if (!m_stream) {
        if (upTo ? finished == 0
                 : all || (now ? finished == 0 || unwritten() <= unitsKept
                               : finished <= kPagesKept && unwritten() <= kUnitsKept))
            return;
        m_stream = std::make_unique<PageStream>();
        m_stream->pdf = cairo_pdf_surface_create_for_stream(AppendToString, &m_stream->out, m_pages.front()->widthPt,
                                                            m_pages.front()->heightPt);
    }
    PageStream& stream = *m_stream;
    while (m_pagesWritten < finished &&
           (all || now || upTo || finished - m_pagesWritten >= kPagesWrittenTogether || unwritten() > kUnitsKept)) {
        const std::size_t first = m_pagesWritten;
        const std::size_t last = std::min(finished, first + kPagesWrittenTogether);
        // The pages as they are tried; what the writer refuses, found as
        // Write finds it in a whole document, is left out. Once it failed,
        // the writer is given nothing more.
        Omission omission;
        omission.emptyPages.assign(m_pages.size(), 0);
        omission.drawings.resize(m_pages.size());
        for (std::size_t page = first; page < last; ++page)
            omission.drawings[page].assign(m_pages[page]->pieces.size(), 0);
        bool unchecked = false;
        for (std::size_t page = first; page < last; ++page) unchecked = unchecked || m_pages[page]->unchecked;
        if (!stream.failed && unchecked && !TryPages(first, last, &omission))
            FindRefused(first, last, omission, stream.emptyPages, stream.refusedOn);
        const int known = static_cast<int>(m_pages.size());
        for (std::size_t index = first; index < last; ++index) {
            Canvas& page = *m_pages[index];
            if (!stream.failed) {
                cairo_pdf_surface_set_size(stream.pdf, page.widthPt, page.heightPt);
                if (!omission.emptyPages[index]) {
                    cairo_t* cr = cairo_create(stream.pdf);
                    stream.failed = !DrawPage(cr, index, &omission, 0, Links::Known);
                    cairo_destroy(cr);
                }
                cairo_surface_show_page(stream.pdf);
                stream.failed = stream.failed || cairo_surface_status(stream.pdf) != CAIRO_STATUS_SUCCESS;
            }
            // What is written when the document ends: its page-total texts,
            // and its links to pages not known now.
            std::erase_if(page.links, [&](const LinkArea& area) {
                if (!area.link.IsLinkRef()) return true;
                const int ref = area.link.GetLinkRef();
                if (ref < 0 || ref >= static_cast<int>(m_linkTargets.size())) return false;
                const int target = m_linkTargets[ref].first;
                return target >= 1 && target <= known;
            });
            if (omission.emptyPages[index]) {
                page.deferred.clear();
                page.links.clear();
            }
            if (!page.deferred.empty() || !page.links.empty()) stream.later.push_back(index);
            page.Release();
            page.written = true;
            // Writing a page is work as its drawing was: it counts toward the
            // meter's next reading of the clock and the memory as the
            // drawing's charges did, so that a ceiling reached while pages
            // are written is seen between them. The pages drawn are written
            // whatever the reading: the walk stops at its next charge.
            if (m_meter)
                m_meter->Done(1 + static_cast<std::size_t>(page.units / aquacommon::WorkMeter::kUnitsPerCharge));
        }
        m_pagesWritten = last;
    }
}

std::string PdfDocument::Impl::EndPageStream() {
    PageStream& stream = *m_stream;
    const int total = static_cast<int>(m_pages.size());
    cairo_surface_t* pdf = stream.pdf;
    if (!stream.failed) {
        for (const std::size_t index : stream.later) {
            const Canvas& page = *m_pages[index];
            cairo_pdf_surface_set_size(pdf, page.widthPt, page.heightPt);
            cairo_t* cr = cairo_create(pdf);
            // The page's recordings are gone: DrawPage paints none.
            stream.failed = !DrawPage(cr, index, nullptr, total, Links::All) || stream.failed;
            cairo_destroy(cr);
            cairo_surface_show_page(pdf);
        }
        if (!m_title.empty()) cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_TITLE, m_title.utf8_str());
        if (!m_author.empty()) cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_AUTHOR, m_author.utf8_str());
        if (!m_creator.empty()) cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATOR, m_creator.utf8_str());
        AddOutline(pdf);
    }
    cairo_surface_finish(pdf);
    const bool failed = stream.failed || cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    stream.pdf = nullptr;
    std::string out = std::move(stream.out);
    const std::unique_ptr<PageStream> ended = std::move(m_stream);
    FreeObjectsNeverWritten(out);
    if (failed || (!ended->later.empty() && !MoveLastPagesOnto(out, ended->later))) {
        wxLogWarning("%s", wxS("PDF document: the document's writer refused the document; nothing was written"));
        return {};
    }
    WarnRefused(ended->emptyPages, ended->refusedOn);
    return out;
}

// ---------------------------------------------------------------------------
// Document

PdfDocument::PdfDocument(int orientation, const wxString& unit, wxPaperSize format)
    : m_impl(std::make_unique<Impl>(*this)) {
    Impl& d = *m_impl;
    d.m_k = UnitScale(unit);
    PaperSizePt(format, d.m_defaultWidthPt, d.m_defaultHeightPt);
    d.m_defaultOrientation = orientation == wxLANDSCAPE ? wxLANDSCAPE : wxPORTRAIT;
    const double margin = 28.35 / d.m_k; // 1 cm
    d.m_lMargin = d.m_tMargin = d.m_rMargin = margin;
    d.m_cMargin = margin / 10;
    d.m_bMargin = 2 * margin;
    d.m_state.lineWidthPt = 0.567;
    d.m_state.lineStyle = PdfLineStyle(0.567 / d.m_k);
    d.m_font = FontSpec{wxS("Helvetica"), wxString(), 12};
}

PdfDocument::~PdfDocument() = default;

void PdfDocument::AddPage(int orientation, bool /*useDefaultPageSize*/) {
    Impl& d = *m_impl;
    if (d.m_closed || d.m_openTemplate) return;
    if (orientation != wxPORTRAIT && orientation != wxLANDSCAPE) orientation = d.m_defaultOrientation;
    d.EndPage();
    d.BeginPage(orientation);
    d.m_x = d.m_lMargin;
    d.m_y = d.m_tMargin;
    const DrawState state = d.m_state;
    const FontSpec font = d.m_font;
    const int renderMode = d.m_textRenderMode;
    d.m_inHeader = true;
    Header();
    d.m_inHeader = false;
    // What the header changed does not leak into the page body.
    d.m_state = state;
    d.m_textRenderMode = renderMode;
    if (d.m_font.family != font.family || d.m_font.style != font.style || d.m_font.sizePt != font.sizePt)
        SetFont(font.family, font.style, font.sizePt);
}

bool PdfDocument::AcceptPageBreak() { return m_impl->m_autoPageBreak; }
int PdfDocument::PageNo() const { return static_cast<int>(m_impl->m_pages.size()); }
void PdfDocument::AliasNbPages(const wxString& alias) { m_impl->m_alias = alias; }
void PdfDocument::SetAuthor(const wxString& author) { m_impl->m_author = m_impl->Entry(author); }
void PdfDocument::SetTitle(const wxString& title) { m_impl->m_title = m_impl->Entry(title); }
void PdfDocument::SetCreator(const wxString& creator) { m_impl->m_creator = m_impl->Entry(creator); }
bool PdfDocument::IsClosed() const { return m_impl->m_closed; }

std::vector<int> PdfDocument::PagesWrittenEmpty() const {
    std::vector<int> pages = m_impl->Refused(true);
    for (int& page : pages) ++page;
    return pages;
}

std::vector<int> PdfDocument::PagesWithDrawingsLeftOut() const {
    std::vector<int> pages = m_impl->Refused(false);
    for (int& page : pages) ++page;
    return pages;
}

void PdfDocument::WriteFinishedPages(double unitsKept) {
    Impl& d = *m_impl;
    // As a page begun writes those due (BeginPage).
    if (!d.m_closed) d.WriteFinishedPages(false, true, unitsKept);
}

void PdfDocument::WritePagesUpTo(int last) {
    Impl& d = *m_impl;
    if (d.m_closed || last <= 0 || d.m_pages.empty()) return;
    const std::size_t end = std::min(d.m_pages.size(), static_cast<std::size_t>(last));
    // The page being drawn is ended first, as a page added after it would
    // end it; not while a template is open on top of it.
    if (end == d.m_pages.size()) {
        if (d.m_openTemplate || d.m_lastPageWritten) return;
        d.CountPageUnits();
        d.EndPage();
    }
    d.WriteFinishedPages(false, true, 0, end);
    if (end == d.m_pages.size() && d.m_pagesWritten == end) {
        d.m_lastPageWritten = true;
        d.m_pageMeter = nullptr;
        d.m_canvas = nullptr;
    }
}

bool PdfDocument::LastPageWritten() const { return m_impl->m_lastPageWritten; }
int PdfDocument::PagesWritten() const { return static_cast<int>(m_impl->m_pagesWritten); }
int PdfDocument::PagesUnwritten() const { return static_cast<int>(m_impl->m_pages.size() - m_impl->m_pagesWritten); }

double PdfDocument::UnitsUnwritten(int last) const {
    Impl& d = *m_impl;
    d.CountPageUnits();
    const std::size_t end = last > 0 ? std::min(d.m_pages.size(), static_cast<std::size_t>(last)) : d.m_pages.size();
    double units = 0;
    for (std::size_t page = d.m_pagesWritten; page < end; ++page) units += d.m_pages[page]->units;
    return units;
}

bool PdfDocument::KeepsUnwritten(int pages, double units) const {
    return !m_impl->m_stream && pages >= 0 && static_cast<std::size_t>(pages) <= kPagesKept && units <= kUnitsKept;
}

void PdfDocument::FreePages() {
    Impl& d = *m_impl;
    if (!d.m_closed) return;
    // The pages stay, with their sizes: only what they hold is freed.
    for (auto& page : d.m_pages) {
        page->Release();
        std::vector<std::string>().swap(page->log);
        std::vector<DeferredText>().swap(page->deferred);
        std::vector<LinkArea>().swap(page->links);
    }
}

void PdfDocument::Close() {
    Impl& d = *m_impl;
    if (d.m_closed) return;
    if (d.m_openTemplate) EndTemplate();
    if (d.m_pages.empty()) AddPage();
    d.EndPage();
    // What can't be had in memory leaves the document unwritten, never the
    // process ended.
    try {
        std::string bytes;
        if (d.m_stream) {
            d.WriteFinishedPages(true);
            bytes = d.EndPageStream();
        } else {
            bytes = d.Write();
            FreeObjectsNeverWritten(bytes);
        }
        d.m_buffer.Write(bytes.data(), bytes.size());
        d.m_pagesWritten = d.m_pages.size();
    } catch (const std::bad_alloc&) {
        wxLogWarning("%s", wxS("PDF document: there is not enough memory to write the document; nothing was written"));
    }
    d.m_closed = true;
    d.m_canvas = nullptr;
}

const wxMemoryOutputStream& PdfDocument::CloseAndGetBuffer() {
    Close();
    return m_impl->m_buffer;
}

bool PdfDocument::SaveAsFile(const wxString& fileName) {
    Close();
    const wxStreamBuffer* buffer = m_impl->m_buffer.GetOutputStreamBuffer();
    const size_t size = m_impl->m_buffer.GetLength();
    if (size == 0) return false;
    // A report the user keeps: a failed write leaves the earlier one whole.
    return aquadata::ReplaceFileContent(std::filesystem::path(fileName.utf8_string()),
                                        std::string_view(static_cast<const char*>(buffer->GetBufferStart()), size));
}

double PdfDocument::GetScaleFactor() const { return m_impl->m_k; }
void PdfDocument::SetScaleFactor(const wxString& unit) { m_impl->m_k = UnitScale(unit); }
double PdfDocument::GetPageWidth() const { return m_impl->PageWidth(); }
double PdfDocument::GetPageHeight() const { return m_impl->PageHeight(); }

// ---------------------------------------------------------------------------
// Margins and position

void PdfDocument::SetMargins(double left, double top, double right) {
    m_impl->m_lMargin = left;
    m_impl->m_tMargin = top;
    m_impl->m_rMargin = right < 0 ? left : right;
}
void PdfDocument::SetLeftMargin(double margin) {
    m_impl->m_lMargin = margin;
    if (!m_impl->m_pages.empty() && m_impl->m_x < margin) m_impl->m_x = margin;
}
void PdfDocument::SetTopMargin(double margin) { m_impl->m_tMargin = margin; }
void PdfDocument::SetRightMargin(double margin) { m_impl->m_rMargin = margin; }
double PdfDocument::GetLeftMargin() const { return m_impl->m_lMargin; }
double PdfDocument::GetTopMargin() const { return m_impl->m_tMargin; }
double PdfDocument::GetRightMargin() const { return m_impl->m_rMargin; }
void PdfDocument::SetAutoPageBreak(bool autoBreak, double margin) {
    m_impl->m_autoPageBreak = autoBreak;
    m_impl->m_bMargin = margin;
}
void PdfDocument::SetAutoPageBreak(bool autoBreak) { m_impl->m_autoPageBreak = autoBreak; }
bool PdfDocument::GetAutoPageBreak() const { return m_impl->m_autoPageBreak; }
double PdfDocument::GetBreakMargin() const { return m_impl->m_bMargin; }
void PdfDocument::SetCellMargin(double margin) { m_impl->m_cMargin = margin; }
double PdfDocument::GetCellMargin() const { return m_impl->m_cMargin; }
void PdfDocument::SetLineHeight(double height) { m_impl->m_lineHeight = height; }
double PdfDocument::GetLineHeight() const { return m_impl->m_lineHeight; }
double PdfDocument::GetX() const { return m_impl->m_x; }
double PdfDocument::GetY() const { return m_impl->m_y; }
void PdfDocument::SetX(double x) { m_impl->m_x = x >= 0 ? x : m_impl->PageWidth() + x; }
void PdfDocument::SetY(double y, bool resetX) {
    if (resetX) m_impl->m_x = m_impl->m_lMargin;
    m_impl->m_y = y >= 0 ? y : m_impl->PageHeight() + y;
}
void PdfDocument::SetXY(double x, double y) {
    SetY(y, false);
    SetX(x);
}
void PdfDocument::Ln(double h) {
    m_impl->m_x = m_impl->m_lMargin;
    m_impl->m_y += h < 0 ? m_impl->m_lasth : h;
}
double PdfDocument::GetLastCellHeight() const { return m_impl->m_lasth; }
void PdfDocument::SetLastCellHeight(double height) { m_impl->m_lasth = height; }

// ---------------------------------------------------------------------------
// Outline and links

void PdfDocument::Bookmark(const wxString& text, int level, double y) {
    Impl& d = *m_impl;
    if (d.m_pages.empty()) return;
    if (y < 0) y = d.m_y;
    d.m_bookmarks.push_back({d.Entry(text), std::max(0, level), PageNo(), y * d.m_k});
}

int PdfDocument::AddLink() {
    m_impl->m_linkTargets.emplace_back(0, 0.0);
    return static_cast<int>(m_impl->m_linkTargets.size()) - 1;
}

bool PdfDocument::SetLink(int link, double y, int page) {
    Impl& d = *m_impl;
    if (link < 0 || link >= static_cast<int>(d.m_linkTargets.size())) return false;
    if (page < 0) page = PageNo();
    if (y < 0) y = d.m_y;
    d.m_linkTargets[link] = {page, y * d.m_k};
    return true;
}

void PdfDocument::Link(double x, double y, double w, double h, const PdfLink& link) {
    Impl& d = *m_impl;
    if (!link.IsValid() || !d.m_canvas || d.m_openTemplate) return;
    cairo_t* cr = d.Cr();
    // The area as the page sees it, through the transforms in force.
    double xs[4] = {x, x + w, x, x + w};
    double ys[4] = {y, y, y + h, y + h};
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int i = 0; i < 4; ++i) {
        double px = xs[i] * d.m_k, py = ys[i] * d.m_k;
        cairo_user_to_device(cr, &px, &py);
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    // The writer writes the area's numbers as they are.
    if (!(std::fabs(minX) <= kMaxDeviceCoordinate && std::fabs(maxX) <= kMaxDeviceCoordinate &&
          std::fabs(minY) <= kMaxDeviceCoordinate && std::fabs(maxY) <= kMaxDeviceCoordinate)) {
        d.WarnBeyondReach();
        return;
    }
    d.m_canvas->links.push_back({minX, minY, maxX - minX, maxY - minY, link});
    d.Log("link");
}

// ---------------------------------------------------------------------------
// Templates

int PdfDocument::BeginTemplate(double x, double y, double w, double h) {
    Impl& d = *m_impl;
    if (d.m_openTemplate || d.m_closed) return 0;
    auto t = std::make_unique<Template>();
    if (w <= 0) w = d.PageWidth();
    if (h <= 0) h = d.PageHeight();
    t->xPt = x * d.m_k;
    t->yPt = y * d.m_k;
    t->wPt = w * d.m_k;
    t->hPt = h * d.m_k;
    cairo_rectangle_t extents{t->xPt, t->yPt, t->wPt, t->hPt};
    t->canvas.surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    t->canvas.cr = cairo_create(t->canvas.surface);
    t->canvas.widthPt = t->wPt;
    t->canvas.heightPt = t->hPt;
    t->savedX = d.m_x;
    t->savedY = d.m_y;
    t->savedAutoBreak = d.m_autoPageBreak;
    d.m_autoPageBreak = false;
    d.m_templates.push_back(std::move(t));
    d.m_openTemplate = d.m_templates.back().get();
    d.m_canvas = &d.m_openTemplate->canvas;
    return static_cast<int>(d.m_templates.size());
}

int PdfDocument::EndTemplate() {
    Impl& d = *m_impl;
    if (!d.m_openTemplate) return 0;
    d.EndGuardedOn(&d.m_openTemplate->canvas);
    while (d.Pop()) {
    }
    d.m_clipBuilding = false;
    d.m_pathOpen = false;
    Template* t = d.m_openTemplate;
    cairo_surface_flush(t->canvas.surface);
    d.m_x = t->savedX;
    d.m_y = t->savedY;
    d.m_autoPageBreak = t->savedAutoBreak;
    d.m_openTemplate = nullptr;
    d.m_canvas = d.m_pages.empty() || d.m_closed ? nullptr : d.m_pages.back().get();
    for (size_t i = 0; i < d.m_templates.size(); ++i)
        if (d.m_templates[i].get() == t) return static_cast<int>(i) + 1;
    return 0;
}

void PdfDocument::GetTemplateSize(int id, double& w, double& h) const {
    const Impl& d = *m_impl;
    if (id < 1 || id > static_cast<int>(d.m_templates.size())) {
        w = h = 0;
        return;
    }
    const Template& t = *d.m_templates[id - 1];
    const double tw = t.wPt / d.m_k, th = t.hPt / d.m_k;
    if (w <= 0 && h <= 0) {
        w = tw;
        h = th;
    } else if (h <= 0) {
        h = w * th / tw;
    } else if (w <= 0) {
        w = h * tw / th;
    }
}

void PdfDocument::UseTemplate(int id, double x, double y, double w, double h) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    if (!cr || id < 1 || id > static_cast<int>(d.m_templates.size())) return;
    const Template& t = *d.m_templates[id - 1];
    if (&t == d.m_openTemplate) return; // a template cannot contain itself
    d.m_canvas->unchecked = d.m_canvas->unchecked || t.canvas.unchecked;
    if (x < 0) x = d.m_x;
    if (y < 0) y = d.m_y;
    GetTemplateSize(id, w, h);
    cairo_matrix_t place;
    cairo_matrix_init(&place, w * d.m_k / t.wPt, 0, 0, h * d.m_k / t.hPt, x * d.m_k, y * d.m_k);
    if (!d.Invertible(place) || !d.Writable(place) ||
        !d.RectangleWithinReach(x * d.m_k, y * d.m_k, w * d.m_k, h * d.m_k))
        return; // no size to draw it in, or beyond reach
    cairo_save(cr);
    cairo_transform(cr, &place);
    cairo_translate(cr, -t.xPt, -t.yPt);
    cairo_set_source_surface(cr, t.canvas.surface, 0, 0);
    cairo_rectangle(cr, t.xPt, t.yPt, t.wPt, t.hPt);
    cairo_fill(cr);
    cairo_restore(cr);
    d.Log("template {}", id);
}

// ---------------------------------------------------------------------------
// Graphics state

void PdfDocument::SetLineStyle(const PdfLineStyle& style) {
    Impl& d = *m_impl;
    d.m_state.lineStyle = style;
    if (style.GetWidth() >= 0) d.m_state.lineWidthPt = style.GetWidth() * d.m_k;
    d.m_state.cap = style.GetLineCap();
    d.m_state.join = style.GetLineJoin();
    d.m_state.dashPt.clear();
    bool allZero = true;
    for (double v : style.GetDash()) {
        d.m_state.dashPt.push_back(std::max(0.0, v) * d.m_k);
        if (v > 0) allZero = false;
    }
    if (allZero) d.m_state.dashPt.clear(); // cairo rejects an all-zero pattern
    d.m_state.dashPhasePt = std::max(0.0, style.GetDashPhase()) * d.m_k;
    d.m_state.draw = style.GetColour();
}

const PdfLineStyle& PdfDocument::GetLineStyle() const { return m_impl->m_state.lineStyle; }
void PdfDocument::SetLineWidth(double width) {
    m_impl->m_state.lineWidthPt = std::max(0.0, width) * m_impl->m_k;
    m_impl->m_state.lineStyle.SetWidth(width);
}
double PdfDocument::GetLineWidth() const { return m_impl->m_state.lineWidthPt / m_impl->m_k; }
void PdfDocument::SetMiterLimit(double limit) {
    if (std::isfinite(limit)) m_impl->m_state.miterLimit = std::max(1.0, limit);
}
double PdfDocument::GetMiterLimit() const { return m_impl->m_state.miterLimit; }

bool PdfDocument::CanStroke() const {
    cairo_t* cr = m_impl->Cr();
    if (!cr) return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    return StrokeWritable(ctm);
}
std::vector<double> PdfDocument::StrokedDashes(std::vector<double> dashes) const {
    cairo_t* cr = m_impl->Cr();
    if (!cr) return dashes;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    double phase = 0;
    CutDashes(dashes, phase, LongestDash(ctm) / m_impl->m_k);
    return dashes;
}
void PdfDocument::SetDrawColour(const PdfColour& colour) {
    m_impl->m_state.draw = colour;
    m_impl->m_state.lineStyle.SetColour(colour);
}
void PdfDocument::SetFillColour(const PdfColour& colour) { m_impl->m_state.fill = colour; }
const PdfColour& PdfDocument::GetDrawColour() const { return m_impl->m_state.draw; }
const PdfColour& PdfDocument::GetFillColour() const { return m_impl->m_state.fill; }
void PdfDocument::SetFillingRule(int rule) {
    m_impl->m_state.fillRule = rule == PDF_FILL_ODDEVEN ? PDF_FILL_ODDEVEN : PDF_FILL_WINDING;
}
int PdfDocument::GetFillingRule() const { return m_impl->m_state.fillRule; }

int PdfDocument::SetAlpha(double lineAlpha, double fillAlpha, int blendMode) {
    Impl& d = *m_impl;
    d.m_state.lineAlpha = std::clamp(lineAlpha, 0.0, 1.0);
    d.m_state.fillAlpha = std::clamp(fillAlpha, 0.0, 1.0);
    d.m_state.blend = blendMode;
    const auto key = std::make_tuple(d.m_state.lineAlpha, d.m_state.fillAlpha, blendMode);
    auto it = d.m_alphaIds.find(key);
    if (it == d.m_alphaIds.end()) it = d.m_alphaIds.emplace(key, static_cast<int>(d.m_alphaIds.size()) + 1).first;
    return it->second;
}

// ---------------------------------------------------------------------------
// Shapes

void PdfDocument::Line(double x1, double y1, double x2, double y2) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    if (!cr) return;
    if (!d.WithinReach(x1 * d.m_k, y1 * d.m_k) || !d.WithinReach(x2 * d.m_k, y2 * d.m_k)) {
        d.WarnBeyondReach();
        return;
    }
    cairo_new_path(cr);
    d.m_pathBeyond = false;
    cairo_move_to(cr, x1 * d.m_k, y1 * d.m_k);
    cairo_line_to(cr, x2 * d.m_k, y2 * d.m_k);
    d.Log("m {} {}", Num(x1 * d.m_k), Num(y1 * d.m_k));
    d.Log("l {} {}", Num(x2 * d.m_k), Num(y2 * d.m_k));
    d.PaintPath(PDF_STYLE_DRAW);
}

void PdfDocument::Rect(double x, double y, double w, double h, int style) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    if (!cr || !d.RectangleWithinReach(x * d.m_k, y * d.m_k, w * d.m_k, h * d.m_k)) return;
    cairo_new_path(cr);
    d.m_pathBeyond = false;
    cairo_rectangle(cr, x * d.m_k, y * d.m_k, w * d.m_k, h * d.m_k);
    d.Log("re {} {} {} {}", Num(x * d.m_k), Num(y * d.m_k), Num(w * d.m_k), Num(h * d.m_k));
    d.PaintPath(style);
}

void PdfDocument::RoundedRect(double x, double y, double w, double h, double r, int roundCorner, int style) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    if (!cr || !d.RectangleWithinReach(x * d.m_k, y * d.m_k, w * d.m_k, h * d.m_k)) return;
    const double k = d.m_k;
    r = std::max(0.0, std::min({r, std::fabs(w) / 2, std::fabs(h) / 2})) * k;
    const double x0 = x * k, y0 = y * k, x1 = (x + w) * k, y1 = (y + h) * k;
    auto radius = [&](int corner) { return (roundCorner & corner) ? r : 0.0; };
    cairo_new_path(cr);
    d.m_pathBeyond = false;
    double rr = radius(PDF_CORNER_TOP_LEFT);
    cairo_move_to(cr, x0 + rr, y0);
    rr = radius(PDF_CORNER_TOP_RIGHT);
    if (rr > 0)
        AddArc(cr, x1 - rr, y0 + rr, rr, -kPi / 2, 0);
    else
        cairo_line_to(cr, x1, y0);
    rr = radius(PDF_CORNER_BOTTOM_RIGHT);
    if (rr > 0)
        AddArc(cr, x1 - rr, y1 - rr, rr, 0, kPi / 2);
    else
        cairo_line_to(cr, x1, y1);
    rr = radius(PDF_CORNER_BOTTOM_LEFT);
    if (rr > 0)
        AddArc(cr, x0 + rr, y1 - rr, rr, kPi / 2, kPi);
    else
        cairo_line_to(cr, x0, y1);
    rr = radius(PDF_CORNER_TOP_LEFT);
    if (rr > 0)
        AddArc(cr, x0 + rr, y0 + rr, rr, kPi, 3 * kPi / 2);
    else
        cairo_line_to(cr, x0, y0);
    cairo_close_path(cr);
    d.Log("roundedrect {} {} {} {} {}", Num(x0), Num(y0), Num(x1 - x0), Num(y1 - y0), Num(r));
    d.PaintPath(style);
}

void PdfDocument::Circle(double x0, double y0, double r, double astart, double afinish, int style, int nSeg) {
    Ellipse(x0, y0, r, r, 0, astart, afinish, style, nSeg, false);
}

void PdfDocument::Ellipse(double x0, double y0, double rx, double ry, double angle, double astart, double afinish,
                          int style, int /*nSeg*/, bool doSector) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    if (!cr) return;
    if (ry <= 0) ry = rx;
    const double k = d.m_k;
    const bool full = std::fabs(afinish - astart) >= 360;
    // The ellipse is drawn as a unit circle in its own frame, which a radius
    // too small or too large for the transform in force can't have.
    cairo_matrix_t frame;
    cairo_matrix_init_rotate(&frame, -angle * kPi / 180);
    frame.x0 = x0 * k;
    frame.y0 = y0 * k;
    cairo_matrix_t unit = frame;
    if (rx > 0 && ry > 0) cairo_matrix_scale(&unit, rx * k, ry * k);
    if (!d.Invertible(frame) || !std::isfinite(astart) || !std::isfinite(afinish)) return;
    // Its box, however it is turned, lies within its larger radius.
    const double reach = std::max(rx, ry) * k;
    if (!d.RectangleWithinReach(x0 * k - reach, y0 * k - reach, 2 * reach, 2 * reach) || !d.Invertible(unit)) return;
    cairo_new_path(cr);
    d.m_pathBeyond = false;
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    cairo_transform(cr, &frame);
    if (doSector && !full) cairo_move_to(cr, 0, 0);
    if (rx > 0 && ry > 0) {
        cairo_set_matrix(cr, &saved);
        cairo_transform(cr, &unit);
        // Angles run counter-clockwise on the page, so negative in y-down space.
        const double from = -astart * kPi / 180;
        double to = full ? from - 2 * kPi : -afinish * kPi / 180;
        if (to > from) { // reached going the other way round, as the library's own arcs do
            double turn = std::fmod(to - from, 2 * kPi);
            if (turn > 0) turn -= 2 * kPi;
            to = from + turn;
        }
        AddArc(cr, 0, 0, 1, from, to);
    }
    if (full || doSector) cairo_close_path(cr);
    cairo_set_matrix(cr, &saved);
    d.Log("ellipse {} {} {} {}", Num(x0 * k), Num(y0 * k), Num(rx * k), Num(ry * k));
    d.PaintPath(style);
}

void PdfDocument::Polygon(const std::vector<double>& x, const std::vector<double>& y, int style) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    const size_t n = std::min(x.size(), y.size());
    if (!cr || n == 0) return;
    for (size_t i = 0; i < n; ++i)
        if (!d.WithinReach(x[i] * d.m_k, y[i] * d.m_k)) {
            d.WarnBeyondReach();
            return;
        }
    cairo_new_path(cr);
    d.m_pathBeyond = false;
    for (size_t i = 0; i < n; ++i) {
        if (i == 0)
            cairo_move_to(cr, x[i] * d.m_k, y[i] * d.m_k);
        else
            cairo_line_to(cr, x[i] * d.m_k, y[i] * d.m_k);
    }
    cairo_close_path(cr);
    d.Log("polygon {}", n);
    d.PaintPath(style);
}

// ---------------------------------------------------------------------------
// Path builder

void PdfDocument::MoveTo(double x, double y) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    if (!cr) return;
    if (!d.WithinReach(x * d.m_k, y * d.m_k)) {
        d.m_pathBeyond = true;
        return;
    }
    cairo_move_to(cr, x * d.m_k, y * d.m_k);
    d.m_pathOpen = true;
    d.Log("m {} {}", Num(x * d.m_k), Num(y * d.m_k));
}

void PdfDocument::LineTo(double x, double y) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    if (!cr) return;
    if (!d.WithinReach(x * d.m_k, y * d.m_k)) {
        d.m_pathBeyond = true;
        return;
    }
    cairo_line_to(cr, x * d.m_k, y * d.m_k);
    d.m_pathOpen = true;
    d.Log("l {} {}", Num(x * d.m_k), Num(y * d.m_k));
}

void PdfDocument::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    if (!cr) return;
    const double k = d.m_k;
    if (!d.WithinReach(x1 * k, y1 * k) || !d.WithinReach(x2 * k, y2 * k) || !d.WithinReach(x3 * k, y3 * k)) {
        d.m_pathBeyond = true;
        return;
    }
    cairo_curve_to(cr, x1 * k, y1 * k, x2 * k, y2 * k, x3 * k, y3 * k);
    d.m_pathOpen = true;
    d.Log("c {} {} {} {} {} {}", Num(x1 * k), Num(y1 * k), Num(x2 * k), Num(y2 * k), Num(x3 * k), Num(y3 * k));
}

void PdfDocument::ClosePath(int /*style*/) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    if (!cr) return;
    cairo_close_path(cr);
    d.Log("h");
}

void PdfDocument::EndPath(int style) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    if (!cr) return;
    if (d.m_clipBuilding) {
        const bool evenOdd = d.m_state.fillRule == PDF_FILL_ODDEVEN;
        const cairo_fill_rule_t rule = evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
        if (d.m_pathBeyond) {
            // A clip with a point beyond reach is left out.
            d.m_pathBeyond = false;
            cairo_new_path(cr);
            d.WarnBeyondReach();
        } else {
            d.Clip(cr, rule);
        }
        d.m_clipBuilding = false;
        d.m_pathOpen = false;
        d.Log("{}", evenOdd ? "W* n" : "W n");
        return;
    }
    d.PaintPath(style);
}

void PdfDocument::ClosePathAndPaint(PdfPathPaint paint) {
    Impl& d = *m_impl;
    if (!d.Cr()) return;
    if (d.m_clipBuilding) {
        ClosePath();
        EndPath();
        return;
    }
    switch (paint) {
    case PdfPathPaint::Stroke: d.PaintPath(false, true, false, true); break;
    case PdfPathPaint::Fill: d.PaintPath(true, false, false, true); break;
    case PdfPathPaint::FillEvenOdd: d.PaintPath(true, false, true, true); break;
    case PdfPathPaint::FillStroke: d.PaintPath(true, true, false, true); break;
    case PdfPathPaint::FillStrokeEvenOdd: d.PaintPath(true, true, true, true); break;
    case PdfPathPaint::None: d.PaintPath(false, false, false, true); break;
    }
}

// ---------------------------------------------------------------------------
// Transforms and clipping

void PdfDocument::StartTransform() { m_impl->Push(); }
void PdfDocument::StopTransform() { m_impl->Pop(); }

void PdfDocument::Translate(double tx, double ty) { Transform(1, 0, 0, 1, tx * m_impl->m_k, ty * m_impl->m_k); }

void PdfDocument::Scale(double sx, double sy) { Scale(sx, sy, m_impl->m_x, m_impl->m_y); }

void PdfDocument::Scale(double sx, double sy, double x, double y) {
    const double k = m_impl->m_k;
    const double a = sx / 100, d = sy / 100;
    // Scaling about (x, y): the point stays where it is.
    Transform(a, 0, 0, d, x * k * (1 - a), y * k * (1 - d));
}

bool PdfDocument::Transform(double a, double b, double c, double d, double tx, double ty) {
    Impl& impl = *m_impl;
    cairo_t* cr = impl.Cr();
    if (!cr) return false;
    cairo_matrix_t m;
    cairo_matrix_init(&m, a, b, c, d, tx, ty);
    // A singular matrix would put the context into an error state for good.
    if (!(std::fabs(a * d - b * c) >= 1e-12) || !impl.Invertible(m)) {
        impl.Log("cm singular (ignored)");
        return false;
    }
    // Every entry reaches the graphics library, and the writer with what is
    // drawn through it: an entry beyond the numbers they take (a scale of
    // 10^40 and its inverse, whose product looks harmless) is refused.
    if (!WritableMatrix(m)) {
        impl.WarnBeyondReach();
        impl.Log("cm beyond reach (ignored)");
        return false;
    }
    cairo_transform(cr, &m);
    impl.Log("cm {} {} {} {} {} {}", Num(a), Num(b), Num(c), Num(d), Num(tx), Num(ty));
    return true;
}

void PdfDocument::BeginGuardedDrawing() { BeginGuardedDrawing(0, 0, 0, 0); }

void PdfDocument::BeginGuardedDrawing(double x, double y, double w, double h) {
    Impl& d = *m_impl;
    Canvas* canvas = d.m_canvas;
    GuardedDrawing drawing;
    if (canvas) {
        drawing = GuardedDrawing{canvas, canvas->surface, canvas->cr, canvas->floor};
        cairo_rectangle_t extents{0, 0, canvas->widthPt, canvas->heightPt};
        cairo_recording_surface_get_extents(canvas->surface, &extents);
        if (w > 0 && h > 0 && std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h)) {
            // The rectangle in the canvas' device space, within its extents.
            double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
            for (const double cx : {x, x + w})
                for (const double cy : {y, y + h}) {
                    double px = cx * d.m_k, py = cy * d.m_k;
                    cairo_user_to_device(canvas->cr, &px, &py);
                    left = std::min(left, px);
                    right = std::max(right, px);
                    top = std::min(top, py);
                    bottom = std::max(bottom, py);
                }
            left = std::max(left, extents.x);
            top = std::max(top, extents.y);
            right = std::min(right, extents.x + extents.width);
            bottom = std::min(bottom, extents.y + extents.height);
            if (right > left && bottom > top) extents = cairo_rectangle_t{left, top, right - left, bottom - top};
        }
        cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        cairo_t* cr = cairo_create(recording);
        cairo_matrix_t ctm;
        cairo_get_matrix(canvas->cr, &ctm);
        cairo_set_matrix(cr, &ctm);
        CoverRecording(cr, extents);
        canvas->surface = recording;
        canvas->cr = cr;
        canvas->floor = canvas->stack.size();
        ++canvas->guardedOpen;
    }
    d.m_guarded.push_back(drawing);
}

bool PdfDocument::EndGuardedDrawing() { return m_impl->EndGuarded(); }

void PdfDocument::ClippingPath() {
    Impl& d = *m_impl;
    if (!d.Cr()) return;
    d.Push();
    cairo_new_path(d.Cr());
    d.m_pathBeyond = false;
    d.m_clipBuilding = true;
}

void PdfDocument::ClippingRect(double x, double y, double w, double h, bool outline) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    if (!cr) return;
    const double k = d.m_k;
    const auto logRect = [&] { d.Log("re {} {} {} {}", Num(x * k), Num(y * k), Num(w * k), Num(h * k)); };
    const bool reached = d.RectangleWithinReach(x * k, y * k, w * k, h * k);
    if (d.m_clipBuilding) {
        if (!reached) {
            d.m_pathBeyond = true;
            return;
        }
        cairo_rectangle(cr, x * k, y * k, w * k, h * k);
        logRect();
        return;
    }
    d.Push();
    // A clip beyond reach is left out (its state is pushed all the same).
    if (!reached) return;
    if (outline) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x * k, y * k, w * k, h * k);
        if (d.ApplyStroke(cr)) cairo_stroke(cr);
        logRect();
        d.Log("S");
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, x * k, y * k, w * k, h * k);
    d.Clip(cr, cairo_get_fill_rule(cr));
    logRect();
    d.Log("W n");
}

void PdfDocument::UnsetClipping() {
    Impl& d = *m_impl;
    d.m_clipBuilding = false;
    d.Pop();
}

// ---------------------------------------------------------------------------
// Gradients

namespace {
/// The pieces of a gradient's change from one colour to the other: one
/// when it is even, else pieces short enough to follow its shape. The
/// writer keeps a colour function for each.
int ChangePieces(double intexp) { return intexp == 1 ? 1 : 16; }

void AddStops(cairo_pattern_t* p, const PdfColour& c1, const PdfColour& c2, double intexp) {
    auto stop = [&](double t) {
        const double f = std::pow(t, intexp > 0 ? intexp : 1);
        auto mix = [&](unsigned char a, unsigned char b) { return (a + (b - a) * f) / 255.0; };
        cairo_pattern_add_color_stop_rgb(p, t, mix(c1.GetRed(), c2.GetRed()), mix(c1.GetGreen(), c2.GetGreen()),
                                         mix(c1.GetBlue(), c2.GetBlue()));
    };
    const int steps = ChangePieces(intexp);
    for (int i = 0; i <= steps; ++i) stop(static_cast<double>(i) / steps);
}

/// The shape of a change as its stops take it (every exponent not above 0,
/// or no number, gives an even change).
double ShapeKey(double intexp) { return intexp > 0 ? intexp : 0; }

std::uint32_t ColourKey(const PdfColour& c) {
    return (static_cast<std::uint32_t>(c.GetRed()) << 16) | (static_cast<std::uint32_t>(c.GetGreen()) << 8) |
           c.GetBlue();
}
} // namespace

int PdfDocument::AxialGradient(const PdfColour& c1, const PdfColour& c2, double x1, double y1, double x2, double y2,
                               double intexp) {
    // One of numbers beyond what the writer is handed paints nothing.
    cairo_pattern_t* p = nullptr;
    if (WritableNumbers({x1, y1, x2, y2})) {
        p = cairo_pattern_create_linear(x1, y1, x2, y2);
        AddStops(p, c1, c2, intexp);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    }
    m_impl->m_gradients.push_back(p);
    m_impl->m_gradientColours.emplace_back(ColourKey(c1), ColourKey(c2), ShapeKey(intexp));
    return static_cast<int>(m_impl->m_gradients.size());
}

int PdfDocument::RadialGradient(const PdfColour& c1, const PdfColour& c2, double x1, double y1, double r1, double x2,
                                double y2, double r2, double intexp) {
    cairo_pattern_t* p = nullptr;
    if (WritableNumbers({x1, y1, r1, x2, y2, r2})) {
        p = cairo_pattern_create_radial(x1, y1, std::max(0.0, r1), x2, y2, std::max(0.0, r2));
        AddStops(p, c1, c2, intexp);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    }
    m_impl->m_gradients.push_back(p);
    m_impl->m_gradientColours.emplace_back(ColourKey(c1), ColourKey(c2), ShapeKey(intexp));
    return static_cast<int>(m_impl->m_gradients.size());
}

std::size_t PdfDocument::ColourFunctions() const { return m_impl->m_colourFunctions; }

PdfDocument::GradientColours PdfDocument::ColourFunctionsOf(int gradient) const {
    const Impl& d = *m_impl;
    if (gradient < 1 || gradient > static_cast<int>(d.m_gradientColours.size())) return {};
    const auto& key = d.m_gradientColours[static_cast<std::size_t>(gradient) - 1];
    const auto pairs = static_cast<std::size_t>(ChangePieces(std::get<2>(key)));
    return {pairs, d.m_paintedColours.contains(key) ? 0 : pairs};
}

bool PdfDocument::SetFillGradient(double x, double y, double w, double h, int gradient) {
    Impl& d = *m_impl;
    cairo_t* cr = d.Cr();
    if (!cr || gradient < 1 || gradient > static_cast<int>(d.m_gradients.size())) return false;
    if (w == 0 || h == 0) return true;
    const double k = d.m_k;
    cairo_pattern_t* pattern = d.m_gradients[gradient - 1];
    if (!pattern) { // of numbers beyond the writer's
        d.WarnBeyondReach();
        return true;
    }
    cairo_matrix_t square;
    cairo_matrix_init(&square, w * k, 0, 0, h * k, x * k, y * k);
    if (!d.Invertible(square)) return true; // too small or too large to paint in
    if (!d.Writable(square)) return true;
    if (!d.RectangleWithinReach(x * k, y * k, w * k, h * k)) return true;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, x * k, y * k, w * k, h * k);
    cairo_clip(cr);
    cairo_transform(cr, &square);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, d.m_state.fillAlpha);
    cairo_restore(cr);
    const auto& colours = d.m_gradientColours[static_cast<std::size_t>(gradient) - 1];
    if (d.m_paintedColours.insert(colours).second)
        d.m_colourFunctions += static_cast<std::size_t>(ChangePieces(std::get<2>(colours)));
    d.Log("gradient {}", gradient);
    return true;
}

void PdfDocument::EnableOperationLog(bool enable) { m_impl->m_recordOperations = enable; }

bool PdfDocument::IsOperationLogEnabled() const { return m_impl->m_recordOperations; }

const std::vector<std::string>& PdfDocument::GetOperationLog(int page) const {
    static const std::vector<std::string> none;
    if (page < 1 || page > static_cast<int>(m_impl->m_pages.size())) return none;
    return m_impl->m_pages[page - 1]->log;
}

const std::vector<std::string>& PdfDocument::GetTemplateOperationLog(int id) const {
    static const std::vector<std::string> none;
    if (id < 1 || id > static_cast<int>(m_impl->m_templates.size())) return none;
    return m_impl->m_templates[id - 1]->canvas.log;
}

wxImage PdfDocument::RenderPage(int page, double x, double y, double width, double height, int pixelWidth,
                                int pixelHeight) const {
    const Impl& d = *m_impl;
    if (page < 1 || page > static_cast<int>(d.m_pages.size()) || d.m_pages[page - 1]->written) return wxImage();
    const double k = d.m_k;
    if (!(width > 0 && height > 0 && std::isfinite(x * k) && std::isfinite(y * k) && std::isfinite(width * k) &&
          std::isfinite(height * k)) ||
        pixelWidth <= 0 || pixelHeight <= 0)
        return wxImage();
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    if (cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(target);
        return wxImage();
    }
    cairo_surface_flush(d.m_pages[page - 1]->surface);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, pixelWidth / (width * k), pixelHeight / (height * k));
    cairo_translate(cr, -x * k, -y * k);
    d.PaintPage(cr, static_cast<std::size_t>(page) - 1, nullptr);
    const bool painted = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(target);

    wxImage image;
    if (painted) {
        image.Create(pixelWidth, pixelHeight, false);
        image.InitAlpha();
        unsigned char* rgb = image.GetData();
        unsigned char* alpha = image.GetAlpha();
        const unsigned char* row = cairo_image_surface_get_data(target);
        const int stride = cairo_image_surface_get_stride(target);
        // Cairo keeps colours multiplied by their coverage; the picture
        // keeps them whole beside a separate alpha.
        for (int py = 0; py < pixelHeight; ++py, row += stride) {
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(row);
            for (int px = 0; px < pixelWidth; ++px) {
                const std::uint32_t p = pixels[px];
                const unsigned a = p >> 24;
                const unsigned channels[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
                for (const unsigned c : channels) *rgb++ = a ? static_cast<unsigned char>((c * 255 + a / 2) / a) : 0;
                *alpha++ = static_cast<unsigned char>(a);
            }
        }
    }
    cairo_surface_destroy(target);
    return image;
}
