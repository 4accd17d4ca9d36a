// Fonts, string widths, cells and flowing text of the PDF layer.
#include "pdf_fonts.h"
#include "pdf_impl.h"

#include <aquacommon/one_line.h>
#include <aquacommon/printable_text.h>
#include <aquacommon/text_runs.h>
#include <aquacommon/pdf/pdf_font_manager.h>
#include <aquacommon/utf8.h>

#include <wx/translation.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace aquacommon::pdf;
using aquacommon::DrawableText;
using aquacommon::JoinsPrevious;
using aquacommon::OneLine;

namespace {

constexpr double kMeasureSize = 1024;
/// The font takes sizes in whole 1/1024 pt in a 32-bit integer: larger sizes
/// (and sizes that are no number) are not taken.
constexpr double kMaxFontSize = 2'000'000;

bool UsableFontSize(double size) { return size > 0 && size <= kMaxFontSize; }

/// What a font of `size` units is laid out enlarged by: 1 for a font of a
/// unit or more, else the power of two that brings it to between 1,024 and
/// 2,048 units, where the text library's 1/1024 of a unit is a millionth of
/// its size.
double LayoutScale(double size) {
    if (!(size > 0) || size >= 1) return 1;
    int exponent = 0;
    std::frexp(size, &exponent); // size = m * 2^exponent, m in [0.5, 1)
    return std::ldexp(1.0, 11 - exponent);
}

void SetSourceColour(cairo_t* cr, const PdfColour& c, double alpha) {
    cairo_set_source_rgba(cr, c.GetRed() / 255.0, c.GetGreen() / 255.0, c.GetBlue() / 255.0,
                          std::clamp(alpha, 0.0, 1.0));
}

/// A paragraph split into words and the blank runs between them.
struct Token {
    wxString text;
    bool space = false;
    double width = 0; // user units
};

std::vector<Token> Tokenize(const wxString& paragraph) {
    std::vector<Token> tokens;
    wxString current;
    bool currentSpace = false;
    for (wxUniChar c : paragraph) {
        const bool space = c == ' ' || c == '\t';
        if (!current.empty() && space != currentSpace) {
            tokens.push_back({current, currentSpace, 0});
            current.clear();
        }
        currentSpace = space;
        current += space ? wxUniChar(' ') : c;
    }
    if (!current.empty()) tokens.push_back({current, currentSpace, 0});
    return tokens;
}

std::vector<wxString> SplitLines(const wxString& text) {
    std::vector<wxString> lines;
    wxString current;
    for (wxUniChar c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    lines.push_back(current);
    return lines;
}

/// The most characters of a piece. At the measuring size a piece's width
/// stays far within the Pango units an int holds, which a whole long text
/// would overrun.
constexpr size_t kPiece = 256;
/// Beyond what the clip shows, a long text keeps this many times its size:
/// room for glyphs that reach past their advance.
constexpr double kVisiblePad = 8;

/// A long one-line text cut into pieces of at most kPiece characters, after
/// a blank where there is one in the piece's second half and never before a
/// character that joins the one before it (aquacommon::JoinsPrevious: a run
/// of them in a printable text is cut where a U+034F holds it apart; a run
/// filling a piece's second half is cut inside), and
/// measured piece by piece with a layout whose font is set at the measuring
/// size.
class TextPieces {
public:
    /// unitPt: the points of one Pango unit of the layout's font.
    TextPieces(PangoLayout* layout, const wxString& text, double unitPt)
        : m_layout(layout), m_chars(text.wx_str()), m_length(text.length()), m_unitPt(unitPt) {
        pango_layout_set_attributes(layout, nullptr);
    }

    size_t Length() const { return m_length; }

    /// The end of the piece that starts at begin.
    size_t EndOf(size_t begin) const {
        if (m_length - begin <= kPiece) return m_length;
        for (size_t end = begin + kPiece; end > begin + kPiece / 2; --end)
            if (m_chars[end - 1] == ' ') return end;
        // Never before a joining character, unless the piece's second half
        // is all of them: a run longer than that (a letter under thousands
        // of marks) is cut inside, so that a piece stays half its most and a
        // long run costs its measuring once, not a layout per character.
        for (size_t end = begin + kPiece; end > begin + kPiece / 2; --end)
            if (!JoinsPrevious(m_chars[end])) return end;
        return begin + kPiece;
    }

    /// The start of the piece that ends at end.
    size_t BeginOf(size_t end) const {
        if (end <= kPiece) return 0;
        for (size_t begin = end - kPiece; begin < end - kPiece / 2; ++begin)
            if (m_chars[begin - 1] == ' ') return begin;
        for (size_t begin = end - kPiece; begin < end - kPiece / 2; ++begin)
            if (!JoinsPrevious(m_chars[begin])) return begin;
        return end - kPiece;
    }

    /// The width in points that text[begin, end) takes within the whole
    /// text: measured with the character after it, less that character's
    /// own width, so that the kerning across the cut counts once and the
    /// pieces add up to the width of the whole text.
    double Advance(size_t begin, size_t end) {
        if (end >= m_length) return static_cast<double>(Units(begin, end)) * m_unitPt;
        return static_cast<double>(Units(begin, end + 1) - Units(end, end + 1)) * m_unitPt;
    }

private:
    long Units(size_t begin, size_t end) {
        // The converted text lives as long as the string it came from.
        const wxString piece(m_chars + begin, end - begin);
        const wxScopedCharBuffer utf8 = piece.utf8_str();
        pango_layout_set_text(m_layout, utf8.data(), static_cast<int>(utf8.length()));
        PangoRectangle logical;
        pango_layout_get_extents(m_layout, nullptr, &logical);
        return logical.width;
    }

    PangoLayout* m_layout;
    const wchar_t* m_chars;
    size_t m_length;
    double m_unitPt;
};

/// The width of a long text in points, or once it is beyond limitPt a
/// width beyond it.
double LongTextWidth(TextPieces& pieces, double limitPt) {
    double width = 0;
    for (size_t begin = 0; begin < pieces.Length() && width <= limitPt;) {
        const size_t end = pieces.EndOf(begin);
        width += pieces.Advance(begin, end);
        begin = end;
    }
    return width;
}

/// The x range of the context's clip in its user space, widened by pad;
/// false when a line with its baseline at y lies wholly above or below it.
bool ClipRange(cairo_t* cr, double y, double pad, double& lo, double& hi) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    lo = x0 - pad;
    hi = x1 + pad;
    return y + pad >= y0 && y - pad <= y1 && lo <= hi;
}

/// Of a long text drawn from x, the pieces that reach [lo, hi]: text[begin,
/// end), drawn from the new x. The pieces are measured from the start up to
/// where the range ends. False when no piece reaches it.
bool VisibleFrom(TextPieces& pieces, double lo, double hi, double& x, size_t& begin, size_t& end) {
    double at = x;
    bool found = false;
    size_t next = 0;
    while (next < pieces.Length() && at <= hi) {
        const size_t after = pieces.EndOf(next);
        const double width = pieces.Advance(next, after);
        if (!found && at + width >= lo) {
            found = true;
            begin = next;
            x = at;
        }
        at += width;
        next = after;
    }
    end = next;
    return found;
}

/// Of a long text that ends at xEnd, the pieces that reach [lo, hi]:
/// text[begin, end), drawn from x. The pieces are measured from the end up
/// to where the range starts. False when no piece reaches it.
bool VisibleTo(TextPieces& pieces, double lo, double hi, double xEnd, double& x, size_t& begin, size_t& end) {
    double at = xEnd;
    bool found = false;
    size_t next = pieces.Length();
    while (next > 0 && at >= lo) {
        const size_t before = pieces.BeginOf(next);
        const double width = pieces.Advance(before, next);
        if (!found && at - width <= hi) {
            found = true;
            end = next;
        }
        at -= width;
        next = before;
    }
    begin = next;
    x = at;
    return found;
}

/// The part text[begin, end) of a text; the text itself when that is all of it.
wxString Part(const wxString& text, size_t begin, size_t end) {
    return begin == 0 && end == text.length() ? text : text.Mid(begin, end - begin);
}

} // namespace

GlyphCounts aquacommon::pdf::LineGlyphs(PangoLayoutLine* line) {
    GlyphCounts counts;
    for (GSList* run = line->runs; run; run = run->next) {
        ++counts.runs;
        const PangoGlyphString* glyphs = static_cast<const PangoGlyphItem*>(run->data)->glyphs;
        for (int i = 0; i < glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& glyph = glyphs->glyphs[i];
            const PangoGlyphGeometry& g = glyph.geometry;
            if (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG)
                ++counts.missing;
            else if (g.width == 0 || g.x_offset != 0 || g.y_offset != 0)
                ++counts.positioned;
        }
    }
    return counts;
}

// ---------------------------------------------------------------------------
// Impl: fonts and text drawing

void PdfDocument::Impl::EnsureFontMap() {
    const unsigned generation = FontGeneration();
    if (m_fontMap && generation == m_fontGeneration) return;
    if (m_layout) g_object_unref(m_layout);
    if (m_context) g_object_unref(m_context);
    if (m_fontMap) g_object_unref(m_fontMap);
    m_fontGeneration = generation;
    m_fontMap = pango_cairo_font_map_new();
    m_context = NewContext();
    m_layout = pango_layout_new(m_context);
    UpdateFontDescription();
}

PangoContext* PdfDocument::Impl::NewContext() const {
    PangoContext* context = pango_font_map_create_context(m_fontMap);
    // Unhinted metrics and unrounded glyph positions: widths scale exactly
    // with the font size, which title fitting and justification rely on.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

void PdfDocument::Impl::UpdateFontDescription() {
    if (m_fontDesc) pango_font_description_free(m_fontDesc);
    m_fontDesc = pango_font_description_new();
    const bool bold = m_font.style.Contains(wxS("B"));
    const bool italic = m_font.style.Contains(wxS("I"));
    std::string family;
    int weight = bold ? 700 : 400;
    bool slanted = italic;
    if (!LookupRegisteredFace(m_font.family, bold, italic, family, weight, slanted))
        family = std::string(m_font.family.utf8_str());
    pango_font_description_set_family(m_fontDesc, family.c_str());
    pango_font_description_set_weight(m_fontDesc, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(m_fontDesc, slanted ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(m_fontDesc, m_font.sizePt * PANGO_SCALE);
    // Sizes are kept in 1/1024 pt; widths are measured at a size that is exact
    // there and scaled, so they stay proportional to any size.
    if (m_measureDesc) pango_font_description_free(m_measureDesc);
    m_measureDesc = pango_font_description_copy(m_fontDesc);
    pango_font_description_set_absolute_size(m_measureDesc, kMeasureSize * PANGO_SCALE);
}

void PdfDocument::Impl::SetLayoutText(PangoLayout* layout, const wxString& text, bool underline) const {
    pango_layout_set_font_description(layout, m_fontDesc);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.length()));
    if (underline) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    } else {
        pango_layout_set_attributes(layout, nullptr);
    }
}

double PdfDocument::Impl::TextWidthPt(const wxString& text, double limitPt) {
    if (text.empty()) return 0;
    EnsureFontMap();
    // Measured as it is drawn.
    if (text.length() > kLongText) {
        const wxString line = DrawableText(OneLine(text));
        pango_layout_set_font_description(m_layout, m_measureDesc);
        TextPieces pieces(m_layout, line, m_font.sizePt / kMeasureSize / PANGO_SCALE);
        return LongTextWidth(pieces, limitPt);
    }
    SetLayoutText(m_layout, DrawableText(OneLine(text)), false);
    pango_layout_set_font_description(m_layout, m_measureDesc);
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE * m_font.sizePt / kMeasureSize;
}

void PdfDocument::Impl::ShowText(double xPt, double baselinePt, const wxString& original, double boxX, double boxW,
                                 int align, bool pageTotal) {
    cairo_t* cr = Cr();
    if (!cr || original.empty()) return;
    const wxString text = Writable(OneLine(original));
    EnsureFontMap();
    if (Recording()) Log("text {}", text.utf8_string());
    if (m_textRenderMode == PDF_TEXT_RENDER_INVISIBLE) return;
    if (!DrawableSize(cr)) return;
    const bool underline = m_font.style.Contains(wxS("U"));
    if (HoldsAlias(text, pageTotal)) {
        DeferredText deferred;
        deferred.text = text;
        char* description = pango_font_description_to_string(m_fontDesc);
        deferred.fontDescription = description;
        g_free(description);
        deferred.underline = underline;
        cairo_get_matrix(cr, &deferred.matrix);
        deferred.xPt = boxW >= 0 ? boxX : xPt;
        deferred.widthPt = boxW;
        deferred.marginPt = m_cMargin * m_k;
        deferred.align = align;
        deferred.baselinePt = baselinePt;
        deferred.colour = m_state.text;
        deferred.alpha = m_state.fillAlpha;
        deferred.renderMode = m_textRenderMode;
        m_canvas->deferred.push_back(std::move(deferred));
        return;
    }
    // Under a clip that clips away everything nothing is laid out.
    if (ClipsEverything()) return;
    if (text.length() > kLongText) {
        // Measured from its start only as far as the clip reaches.
        cairo_new_path(cr);
        double lo = 0, hi = 0;
        if (!ClipRange(cr, baselinePt, kVisiblePad * m_font.sizePt, lo, hi)) return;
        pango_layout_set_font_description(m_layout, m_measureDesc);
        TextPieces pieces(m_layout, text, m_font.sizePt / kMeasureSize / PANGO_SCALE);
        size_t begin = 0, end = 0;
        if (!VisibleFrom(pieces, lo, hi, xPt, begin, end)) return;
        DrawLine(cr, xPt, baselinePt, Part(text, begin, end), underline);
        return;
    }
    DrawLine(cr, xPt, baselinePt, text, underline);
}

bool PdfDocument::Impl::DrawableSize(cairo_t* cr) {
    // Glyphs beyond the font library's largest size, along any axis of the
    // page, would make the writer refuse the whole document.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const double largest = m_font.sizePt * LargestScale(ctm);
    if (!(m_font.sizePt <= kMaxGlyphSize && largest <= kMaxGlyphSize)) {
        WarnOnce(kWarnTextSize,
                 wxString::Format(wxS("PDF document: texts larger than %g points are not drawn"), kMaxGlyphSize));
        return false;
    }
    if (m_font.sizePt * SmallestScale(ctm) >= kMinGlyphSize) return true;
    WarnTinyText();
    return false;
}

void PdfDocument::Impl::WarnTinyText() const {
    WarnOnce(kWarnTinyText, wxString::Format(wxS("PDF document: texts smaller than %g points along an axis of the page "
                                                 "are not drawn"),
                                             kMinGlyphSize));
}

void PdfDocument::Impl::ShowTextEndingAt(double xEndPt, double baselinePt, const wxString& original) {
    cairo_t* cr = Cr();
    if (!cr || original.empty()) return;
    const wxString line = OneLine(original);
    if (line.length() <= kLongText) {
        ShowText(xEndPt - TextWidthPt(line), baselinePt, line);
        return;
    }
    const wxString text = Writable(line);
    EnsureFontMap();
    if (Recording()) Log("text {}", text.utf8_string());
    if (m_textRenderMode == PDF_TEXT_RENDER_INVISIBLE) return;
    if (!DrawableSize(cr)) return;
    cairo_new_path(cr);
    double lo = 0, hi = 0;
    if (!ClipRange(cr, baselinePt, kVisiblePad * m_font.sizePt, lo, hi)) return;
    pango_layout_set_font_description(m_layout, m_measureDesc);
    TextPieces pieces(m_layout, text, m_font.sizePt / kMeasureSize / PANGO_SCALE);
    double x = 0;
    size_t begin = 0, end = 0;
    if (!VisibleTo(pieces, lo, hi, xEndPt, x, begin, end)) return;
    DrawLine(cr, x, baselinePt, Part(text, begin, end), m_font.style.Contains(wxS("U")));
}

void PdfDocument::Impl::DrawLine(cairo_t* cr, double xPt, double baselinePt, const wxString& text, bool underline) {
    if (!WithinReach(xPt, baselinePt)) {
        WarnBeyondReach();
        return;
    }
    SetLayoutText(m_layout, text, underline);
    // The text library keeps sizes and places in whole 1/1024 of a unit: a
    // font smaller than a unit is laid out larger, in a space shrunk by as
    // much, or its size and its letters' places would be rounded away (a
    // size of 0.0024 under a scale of 10,000, 24 points on the page, was
    // drawn 20 % smaller with its letters up to ten points out of place).
    const double scale = LayoutScale(m_font.sizePt);
    PangoFontDescription* enlarged = nullptr;
    if (scale != 1) {
        cairo_matrix_t shrink;
        cairo_matrix_init_scale(&shrink, 1 / scale, 1 / scale);
        if (!Invertible(shrink)) {
            WarnTinyText();
            return;
        }
        enlarged = pango_font_description_copy(m_fontDesc);
        pango_font_description_set_absolute_size(enlarged, m_font.sizePt * scale * PANGO_SCALE);
        pango_layout_set_font_description(m_layout, enlarged);
    }
    const double ascent = static_cast<double>(pango_layout_get_baseline(m_layout)) / PANGO_SCALE / scale;
    // All the text reaches, not only its start: its advance and its
    // underline, and its glyphs' ink, each a shape the graphics library
    // takes in its fixed-point coordinates, which wrap around beyond their
    // reach (an underline from just within it painted the whole page). Its
    // line's box (advance, ascent and descent) widened by its size each way
    // holds them all; the glyphs' own ink is not measured (that renders
    // every glyph's outline, half again the time of an honest drawing).
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    const double unit = 1.0 / PANGO_SCALE / scale, pad = m_font.sizePt;
    const double left = logical.x * unit - pad, top = logical.y * unit - pad;
    const double width = logical.width * unit + 2 * pad, height = logical.height * unit + 2 * pad;
    if (!RectangleWithinReach(xPt + left, baselinePt - ascent + top, width, height)) {
        if (enlarged) pango_font_description_free(enlarged);
        return;
    }
    const auto layOut = [&](void (*draw)(cairo_t*, PangoLayout*)) {
        cairo_move_to(cr, xPt, baselinePt - ascent);
        cairo_save(cr);
        cairo_scale(cr, 1 / scale, 1 / scale);
        draw(cr, m_layout);
        cairo_restore(cr); // the path drawn stays where it was drawn
    };
    cairo_new_path(cr);
    if (m_textRenderMode != PDF_TEXT_RENDER_STROKE) {
        SetSourceColour(cr, m_state.text, m_state.fillAlpha);
        layOut(pango_cairo_show_layout);
    }
    if (m_textRenderMode == PDF_TEXT_RENDER_STROKE || m_textRenderMode == PDF_TEXT_RENDER_FILLSTROKE) {
        cairo_new_path(cr);
        layOut(pango_cairo_layout_path);
        if (ApplyStroke(cr)) cairo_stroke(cr);
    }
    cairo_new_path(cr);
    if (enlarged) pango_font_description_free(enlarged);
}

void PdfDocument::Impl::ReplayDeferred(cairo_t* cr, const DeferredText& t, int total) {
    wxString text = t.text;
    text.Replace(m_alias, wxString::Format(wxS("%d"), total));
    EnsureFontMap();
    PangoLayout* layout = pango_layout_new(m_context);
    PangoFontDescription* desc = pango_font_description_from_string(t.fontDescription.c_str());
    // Aligned with the final text, so "3/12" ends exactly at a right edge.
    const auto aligned = [&t](double width) {
        if (t.align == PDF_ALIGN_CENTER) return t.xPt + (t.widthPt - width) / 2;
        if (t.align == PDF_ALIGN_RIGHT) return t.xPt + t.widthPt - t.marginPt - width;
        return t.xPt + t.marginPt;
    };
    double x = t.xPt;
    const bool longText = text.length() > kLongText;
    if (longText) {
        // Measured piece by piece; only the part the page shows is laid out.
        const double sizePt = static_cast<double>(pango_font_description_get_size(desc)) / PANGO_SCALE;
        PangoFontDescription* measure = pango_font_description_copy(desc);
        pango_font_description_set_absolute_size(measure, kMeasureSize * PANGO_SCALE);
        pango_layout_set_font_description(layout, measure);
        TextPieces pieces(layout, text, sizePt / kMeasureSize / PANGO_SCALE);
        if (t.widthPt >= 0) x = aligned(t.align == PDF_ALIGN_LEFT ? 0 : LongTextWidth(pieces, HUGE_VAL));
        cairo_save(cr);
        cairo_set_matrix(cr, &t.matrix);
        double lo = 0, hi = 0;
        size_t begin = 0, end = 0;
        const bool visible =
            ClipRange(cr, t.baselinePt, kVisiblePad * sizePt, lo, hi) && VisibleFrom(pieces, lo, hi, x, begin, end);
        cairo_restore(cr);
        pango_font_description_free(measure);
        if (!visible) {
            pango_font_description_free(desc);
            g_object_unref(layout);
            return;
        }
        text = Part(text, begin, end);
    }
    pango_layout_set_font_description(layout, desc);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.length()));
    if (t.underline) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    if (!longText && t.widthPt >= 0) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        x = aligned(static_cast<double>(logical.width) / PANGO_SCALE);
    }
    const double ascent = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    cairo_save(cr);
    cairo_set_matrix(cr, &t.matrix);
    cairo_move_to(cr, x, t.baselinePt - ascent);
    SetSourceColour(cr, t.colour, t.alpha);
    if (t.renderMode == PDF_TEXT_RENDER_STROKE) {
        pango_cairo_layout_path(cr, layout);
        if (StrokeWritable(t.matrix))
            cairo_stroke(cr);
        else
            cairo_new_path(cr);
    } else {
        pango_cairo_show_layout(cr, layout);
    }
    cairo_restore(cr);
    pango_font_description_free(desc);
    g_object_unref(layout);
}

double PdfDocument::Impl::BaselineInCell(double y, double h) const { return y + 0.5 * h + 0.3 * m_font.sizePt / m_k; }

void PdfDocument::Impl::DrawCellFrame(double x, double y, double w, double h, int border, int fill) {
    cairo_t* cr = Cr();
    if (!cr) return;
    const double k = m_k;
    if (fill || (border & PDF_BORDER_FRAME) == PDF_BORDER_FRAME) {
        const bool frame = (border & PDF_BORDER_FRAME) == PDF_BORDER_FRAME;
        cairo_new_path(cr);
        cairo_rectangle(cr, x * k, y * k, w * k, h * k);
        Log("re {} {} {} {}", Num(x * k), Num(y * k), Num(w * k), Num(h * k));
        PaintPath(fill ? (frame ? PDF_STYLE_FILLDRAW : PDF_STYLE_FILL) : PDF_STYLE_DRAW);
        if (frame) return;
    }
    auto edge = [&](double x1, double y1, double x2, double y2) {
        cairo_new_path(cr);
        cairo_move_to(cr, x1 * k, y1 * k);
        cairo_line_to(cr, x2 * k, y2 * k);
        Log("m {} {}", Num(x1 * k), Num(y1 * k));
        Log("l {} {}", Num(x2 * k), Num(y2 * k));
        PaintPath(PDF_STYLE_DRAW);
    };
    if (border & PDF_BORDER_LEFT) edge(x, y, x, y + h);
    if (border & PDF_BORDER_TOP) edge(x, y, x + w, y);
    if (border & PDF_BORDER_RIGHT) edge(x + w, y, x + w, y + h);
    if (border & PDF_BORDER_BOTTOM) edge(x, y + h, x + w, y + h);
}

void PdfDocument::Impl::DrawJustifiedLine(double x, double y, double w, double h, const wxString& line) {
    // One line of the text library, which widens its blanks to the inner
    // width: its words keep the order they are read in, right to left as
    // well, as in any other line. A run of blanks counts as one.
    cairo_t* cr = Cr();
    if (!cr) return;
    wxString words;
    for (const Token& t : Tokenize(line)) words += t.space ? wxString(wxS(" ")) : t.text;
    const wxString text = Writable(OneLine(words));
    EnsureFontMap();
    if (Recording()) Log("text {}", text.utf8_string());
    if (text.empty() || m_textRenderMode == PDF_TEXT_RENDER_INVISIBLE || !DrawableSize(cr)) return;
    const bool underline = m_font.style.Contains(wxS("U"));
    SetLayoutText(m_layout, text, underline);
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    const double inner = (w - 2 * m_cMargin) * m_k * PANGO_SCALE;
    pango_layout_set_width(m_layout, std::max(logical.width, static_cast<int>(std::floor(inner))));
    pango_layout_set_justify(m_layout, TRUE);
    pango_layout_set_justify_last_line(m_layout, TRUE);
    DrawLine(cr, (x + m_cMargin) * m_k, BaselineInCell(y, h) * m_k, text, underline);
    pango_layout_set_width(m_layout, -1);
    pango_layout_set_justify(m_layout, FALSE);
    pango_layout_set_justify_last_line(m_layout, FALSE);
}

// ---------------------------------------------------------------------------
// Fonts

bool PdfDocument::AddFont(const wxString& family, const wxString& style, const wxString& file) {
    (void)style;
    if (!file.empty()) return PdfFontManager::GetFontManager()->RegisterFont(file, family);
    if (PdfFontManager::GetFontManager()->IsRegistered(family)) return true;
    return FamilyAvailable(family);
}

bool PdfDocument::AddFontCJK(const wxString& family) { return AddFont(family) || HasCjkFont(); }

bool PdfDocument::SetFont(const wxString& family, const wxString& style, double size) {
    Impl& d = *m_impl;
    wxString normalized;
    const wxString upper = style.Upper();
    for (const char* letter : {"B", "I", "U"})
        if (upper.Contains(letter)) normalized += letter;
    d.m_font.family = family.empty() ? d.m_font.family : family;
    d.m_font.style = normalized;
    if (UsableFontSize(size)) d.m_font.sizePt = size;
    d.EnsureFontMap();
    d.UpdateFontDescription();
    d.m_fontKnown = PdfFontManager::GetFontManager()->IsRegistered(d.m_font.family) || FamilyAvailable(d.m_font.family);
    return d.m_fontKnown;
}

void PdfDocument::SetFontSize(double size) {
    Impl& d = *m_impl;
    if (!UsableFontSize(size)) return;
    d.m_font.sizePt = size;
    d.EnsureFontMap();
    d.UpdateFontDescription();
}

double PdfDocument::GetFontSize() const { return m_impl->m_font.sizePt; }
wxString PdfDocument::GetFontFamily() const { return m_impl->m_font.family; }
wxString PdfDocument::GetFontStyle() const { return m_impl->m_font.style; }

double PdfDocument::GetStringWidth(const wxString& text) const { return m_impl->TextWidthPt(text) / m_impl->m_k; }

namespace {

/// The last place at or before `at` where a text may be cut: a cursor
/// position of the text library, which never lies between a letter and its
/// marks, inside a flag (a pair of regional indicators) or inside any other
/// cluster a reader sees as one character. Only text[0, at] is read.
size_t CursorPositionBefore(const wxString& text, size_t at) {
    if (at == 0 || at >= text.length()) return at;
    // The character after the cut tells whether the cut is a boundary.
    // Characters the writer refuses are read as U+FFFD, one for one. The
    // converted text lives as long as the string it came from.
    const wxString part = DrawableText(text.Left(at + 1));
    const wxScopedCharBuffer utf8 = part.utf8_str();
    std::vector<PangoLogAttr> attrs(at + 2);
    pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.length()), -1, pango_language_get_default(), attrs.data(),
                        static_cast<int>(attrs.size()));
    while (at > 0 && !attrs[at].is_cursor_position) --at;
    return at;
}

} // namespace

wxString PdfDocument::FittingText(const wxString& original, double width,
                                  const std::function<void(std::size_t)>& measuring) const {
    const Impl& d = *m_impl;
    const wxString text = OneLine(original);
    const double k = d.m_k;
    // Measured only as far as it could fit: once beyond the width, a long
    // text's width is not measured further.
    const auto widthOf = [&](size_t n) {
        if (measuring) measuring(std::min(n, text.length()));
        return m_impl->TextWidthPt(text.Left(n), width * k) / k;
    };
    const size_t length = text.length();
    size_t fits = 0;
    size_t tooLong = 64;
    for (; tooLong < length; tooLong *= 2) {
        if (widthOf(tooLong) > width) break;
        fits = tooLong;
    }
    if (tooLong >= length) {
        if (widthOf(length) <= width) return text;
        tooLong = length;
    }
    // The longest start that fits with the ellipsis after it.
    const wxString ellipsis(wxUniChar(0x2026));
    const double room = width - GetStringWidth(ellipsis);
    if (room < 0) return wxString();
    if (widthOf(fits) > room) fits = 0;
    while (tooLong - fits > 1) {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (widthOf(middle) <= room)
            fits = middle;
        else
            tooLong = middle;
    }
    size_t cut = CursorPositionBefore(text, fits);
    // Blanks before the cut would only part the ellipsis from the text.
    while (cut > 0 && text[cut - 1] == ' ') --cut;
    return text.Left(cut) + ellipsis;
}

std::size_t PdfDocument::FittingLength(const wxString& original, double width,
                                       const std::function<void(std::size_t)>& measuring) const {
    const wxString text = OneLine(original);
    const double k = m_impl->m_k;
    // Measured only as far as it could fit, as FittingText measures.
    const auto widthOf = [&](size_t n) {
        if (measuring) measuring(std::min(n, text.length()));
        return m_impl->TextWidthPt(text.Left(n), width * k) / k;
    };
    const size_t length = text.length();
    size_t fits = 0;
    size_t tooLong = 64;
    for (; tooLong < length; tooLong *= 2) {
        if (widthOf(tooLong) > width) break;
        fits = tooLong;
    }
    if (tooLong >= length) {
        if (widthOf(length) <= width) return length;
        tooLong = length;
    }
    while (tooLong - fits > 1) {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (widthOf(middle) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    return CursorPositionBefore(text, fits);
}

double PdfDocument::GetTextOutlinePoints(const wxString& text) const {
    Impl& d = *m_impl;
    if (text.empty()) return 0;
    d.EnsureFontMap();
    // The outline at the size widths are measured at: unhinted, it has the
    // same points at every size.
    PangoLayout* layout = pango_layout_new(d.m_context);
    d.SetLayoutText(layout, DrawableText(OneLine(text)), false);
    pango_layout_set_font_description(layout, d.m_measureDesc);
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    pango_cairo_layout_path(cr, layout);
    cairo_path_t* path = cairo_copy_path(cr);
    double points = 0;
    if (path->status == CAIRO_STATUS_SUCCESS)
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) points += path->data[i].header.length - 1;
    cairo_path_destroy(path);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    g_object_unref(layout);
    return points;
}

double PdfDocument::PlacedGlyphs(const wxString& text) const {
    Impl& d = *m_impl;
    const wxString line = DrawableText(OneLine(text));
    // Letters, digits, signs and spaces of any script are each a glyph set
    // on the pen with an advance of its own: only a mark or a character of
    // no width of its own (a joiner, a direction's mark, a variation
    // selector) is placed on its own, and a text without either is not
    // laid out again. Those before the combining marks' block (Latin with
    // its accents precomposed, "°", "³", "µ") are never either, but for the
    // soft hyphen, which has no width but where a line breaks.
    const auto alone = [](wxUniChar c) {
        const auto code = static_cast<gunichar>(c.GetValue());
        return code == 0xAD || (code >= 0x300 && (g_unichar_ismark(code) || g_unichar_iszerowidth(code)));
    };
    if (std::none_of(line.begin(), line.end(), alone)) return 0;
    d.EnsureFontMap();
    // Laid out at the measuring size, where a mark's offset is never
    // rounded away, piece by piece as a long text is drawn: a run of marks
    // longer than a piece is counted in pieces of it.
    PangoLayout* layout = pango_layout_new(d.m_context);
    pango_layout_set_font_description(layout, d.m_measureDesc);
    TextPieces pieces(layout, line, 1);
    double placed = 0;
    for (size_t begin = 0; begin < pieces.Length();) {
        const size_t end = pieces.EndOf(begin);
        // The converted text lives as long as the string it came from.
        const wxString piece = Part(line, begin, end);
        const wxScopedCharBuffer utf8 = piece.utf8_str();
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.length()));
        for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next)
            placed += LineGlyphs(static_cast<PangoLayoutLine*>(l->data)).positioned;
        begin = end;
    }
    g_object_unref(layout);
    return placed;
}

std::vector<std::size_t> PdfDocument::TextRuns(const wxString& text) const {
    Impl& d = *m_impl;
    if (text.empty()) return {};
    d.EnsureFontMap();
    return aquacommon::TextRuns(d.m_context, d.m_fontDesc, DrawableText(OneLine(text)));
}

void PdfDocument::SetTextColour(const PdfColour& colour) { m_impl->m_state.text = colour; }
const PdfColour& PdfDocument::GetTextColour() const { return m_impl->m_state.text; }
void PdfDocument::SetTextRenderMode(int mode) { m_impl->m_textRenderMode = std::clamp(mode, 0, 3); }
int PdfDocument::GetTextRenderMode() const { return m_impl->m_textRenderMode; }

// ---------------------------------------------------------------------------
// Text

void PdfDocument::Text(double x, double y, const wxString& text) {
    Impl& d = *m_impl;
    d.ShowText(x * d.m_k, y * d.m_k, text);
}

namespace {

/// PdfDocument::Cell; with pageTotal, PdfDocument::PageTotalCell.
void DrawCell(PdfDocument& doc, PdfDocument::Impl& d, double w, double h, const wxString& text, int border, int ln,
              int align, int fill, const PdfLink& link, bool pageTotal) {
    if (!d.m_canvas) return;
    d.CheckPageBreak(h);
    if (w == 0) w = d.PageWidth() - d.m_rMargin - d.m_x;
    const double x = d.m_x, y = d.m_y, k = d.m_k;
    if (fill || border) d.DrawCellFrame(x, y, w, h, border, fill);
    if (!text.empty() && align == PDF_ALIGN_RIGHT && !link.IsValid() && text.length() > kLongText &&
        !d.HoldsAlias(text, pageTotal)) {
        // A long text is measured from its end only as far as it can be seen.
        d.ShowTextEndingAt((x + w - d.m_cMargin) * k, d.BaselineInCell(y, h) * k, text);
    } else if (!text.empty()) {
        // Left-aligned text without a link needs no measuring.
        const bool measure = align == PDF_ALIGN_CENTER || align == PDF_ALIGN_RIGHT || link.IsValid();
        const double tw = measure ? d.TextWidthPt(text) / k : 0;
        double dx = d.m_cMargin;
        if (align == PDF_ALIGN_CENTER)
            dx = (w - tw) / 2;
        else if (align == PDF_ALIGN_RIGHT)
            dx = w - d.m_cMargin - tw;
        d.ShowText((x + dx) * k, d.BaselineInCell(y, h) * k, text, x * k, w * k, align, pageTotal);
        if (link.IsValid()) {
            const double fs = d.m_font.sizePt / k;
            doc.Link(x + dx, y + 0.5 * h - 0.5 * fs, tw, fs, link);
        }
    } else if (link.IsValid()) {
        doc.Link(x, y, w, h, link);
    }
    d.m_lasth = h;
    if (ln > 0) {
        d.m_y += h;
        if (ln == 1) d.m_x = d.m_lMargin;
    } else {
        d.m_x += w;
    }
}

} // namespace

void PdfDocument::Cell(double w, double h, const wxString& text, int border, int ln, int align, int fill,
                       const PdfLink& link) {
    DrawCell(*this, *m_impl, w, h, text, border, ln, align, fill, link, false);
}

void PdfDocument::PageTotalCell(double w, double h, const wxString& text, int border, int ln, int align) {
    DrawCell(*this, *m_impl, w, h, text, border, ln, align, 0, PdfLink(), true);
}

namespace {

/// The length of the longest start of word[begin, ...) whose width alone is
/// at most wmax, at least one character. Lengths are tried doubling, then by
/// halving the interval: a line of n characters costs a few measurements of
/// at most 2n characters each, however long the word.
size_t FittingStart(PdfDocument::Impl& d, const wxString& word, size_t begin, double wmax) {
    const size_t rest = word.length() - begin;
    const auto fits = [&](size_t n) { return d.TextWidthPt(word.Mid(begin, n)) / d.m_k <= wmax; };
    size_t good = 1;       // fits, or is the one character a line takes anyway
    size_t bad = rest + 1; // the shortest length known not to fit
    for (size_t n = 2; n <= rest; n *= 2) {
        if (!fits(n)) {
            bad = n;
            break;
        }
        good = n;
    }
    if (bad > rest) {
        if (good == rest || fits(rest)) return rest;
        bad = rest;
    }
    while (bad - good > 1) {
        const size_t middle = good + (bad - good) / 2;
        if (fits(middle))
            good = middle;
        else
            bad = middle;
    }
    return good;
}

} // namespace

int PdfDocument::MultiCell(double w, double h, const wxString& text, int border, int align, int fill, int maxline) {
    Impl& d = *m_impl;
    if (!d.m_canvas) return 0;
    if (w == 0) w = d.PageWidth() - d.m_rMargin - d.m_x;
    const double wmax = w - 2 * d.m_cMargin;

    // Break into lines first, so the borders know the first and the last line.
    struct Line {
        wxString text;
        bool lastOfParagraph;
        size_t end; // index after the line's last character in the text
    };
    std::vector<Line> lines;
    // With a most number of lines, one line more than that tells where the
    // text printed ends; the rest is not broken into lines.
    const size_t enough = maxline > 0 ? static_cast<size_t>(maxline) + 1 : std::numeric_limits<size_t>::max();
    bool complete = true;
    size_t offset = 0;
    for (const wxString& paragraph : SplitLines(text)) {
        if (lines.size() >= enough) {
            complete = false;
            break;
        }
        std::vector<Token> tokens = Tokenize(paragraph);
        wxString line, pendingSpace;
        double lineWidth = 0, spaceWidth = 0;
        size_t position = offset;
        auto flush = [&](bool last) {
            lines.push_back({line, last, position});
            line.clear();
            lineWidth = 0;
        };
        for (Token& t : tokens) {
            if (lines.size() >= enough) {
                complete = false;
                break;
            }
            if (t.space) {
                pendingSpace = t.text;
                spaceWidth = d.TextWidthPt(t.text) / d.m_k;
                position += t.text.length();
                continue;
            }
            t.width = d.TextWidthPt(t.text) / d.m_k;
            if (!line.empty() && lineWidth + spaceWidth + t.width > wmax) flush(false);
            if (!line.empty()) {
                line += pendingSpace;
                lineWidth += spaceWidth;
            }
            pendingSpace.clear();
            spaceWidth = 0;
            if (line.empty() && t.width > wmax) {
                // A word longer than the line is cut between characters: each
                // line takes the longest start of the rest that fits.
                size_t begin = 0;
                while (lines.size() < enough) {
                    const size_t n = FittingStart(d, t.text, begin, wmax);
                    if (begin + n >= t.text.length()) break;
                    line = t.text.Mid(begin, n);
                    position += n;
                    flush(false);
                    begin += n;
                }
                if (lines.size() >= enough) {
                    complete = false;
                    break;
                }
                line = t.text.Mid(begin);
                lineWidth = d.TextWidthPt(line) / d.m_k;
                position += line.length();
                continue;
            }
            line += t.text;
            lineWidth += t.width;
            position += t.text.length();
        }
        flush(true);
        offset += paragraph.length() + 1;
    }
    // A trailing line break adds no empty line.
    if (complete && lines.size() > 1 && lines.back().text.empty() && text.EndsWith(wxS("\n"))) lines.pop_back();

    const int frameBits = border & PDF_BORDER_FRAME;
    int printed = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (maxline > 0 && printed == maxline) {
            d.m_x = d.m_lMargin;
            return static_cast<int>(lines[i - 1].end + (lines[i - 1].lastOfParagraph ? 1 : 0));
        }
        int b = frameBits & (PDF_BORDER_LEFT | PDF_BORDER_RIGHT);
        if (i == 0) b |= frameBits & PDF_BORDER_TOP;
        if (i + 1 == lines.size() || (maxline > 0 && printed + 1 == maxline)) b |= frameBits & PDF_BORDER_BOTTOM;
        const Line& line = lines[i];
        if (align == PDF_ALIGN_JUSTIFY && !line.lastOfParagraph) {
            d.CheckPageBreak(h);
            const double x = d.m_x, y = d.m_y;
            if (fill || b) d.DrawCellFrame(x, y, w, h, b, fill);
            d.DrawJustifiedLine(x, y, w, h, line.text);
            d.m_lasth = h;
            d.m_y += h;
        } else {
            Cell(w, h, line.text, b, 2, align == PDF_ALIGN_JUSTIFY ? PDF_ALIGN_LEFT : align, fill);
        }
        ++printed;
    }
    d.m_x = d.m_lMargin;
    return 0;
}

void PdfDocument::Write(double h, const wxString& text, const PdfLink& link) {
    Impl& d = *m_impl;
    if (!d.m_canvas) return;
    const double k = d.m_k;
    wxString segment;
    double segmentX = d.m_x, segmentWidth = 0;
    auto flush = [&]() {
        if (!segment.empty()) {
            d.CheckPageBreak(h);
            d.ShowText(segmentX * k, d.BaselineInCell(d.m_y, h) * k, segment);
            if (link.IsValid()) Link(segmentX, d.m_y, segmentWidth, h, link);
        }
        segment.clear();
        segmentWidth = 0;
    };
    bool wrapped = false;
    auto newLine = [&]() {
        flush();
        wrapped = true;
        d.m_x = d.m_lMargin;
        d.m_y += h;
        segmentX = d.m_x;
    };
    const std::vector<wxString> paragraphs = SplitLines(text);
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        if (p > 0) {
            newLine();
            wrapped = false;
        }
        for (Token& t : Tokenize(paragraphs[p])) {
            t.width = d.TextWidthPt(t.text) / k;
            const double right = d.PageWidth() - d.m_rMargin;
            if (!t.space && d.m_x + t.width > right + 1e-9) {
                if (!segment.empty() || d.m_x > d.m_lMargin + 1e-9) {
                    // Trailing blanks do not travel to the next line.
                    while (segment.EndsWith(wxS(" "))) segment.RemoveLast();
                    newLine();
                }
                if (d.m_x + t.width > right + 1e-9) {
                    for (wxUniChar c : t.text) {
                        const double cw = d.TextWidthPt(wxString(c)) / k;
                        if (!segment.empty() && d.m_x + cw > right + 1e-9) newLine();
                        segment += c;
                        segmentWidth += cw;
                        d.m_x += cw;
                    }
                    continue;
                }
            }
            if (t.space && wrapped) continue; // no blanks at the start of a wrapped line
            wrapped = false;
            segment += t.text;
            segmentWidth += t.width;
            d.m_x += t.width;
        }
    }
    flush();
    d.m_lasth = h;
}

void PdfDocument::SetMessageTranslateMode(bool translate) { m_impl->m_translateMessages = translate; }
bool PdfDocument::GetMessageTranslateMode() const { return m_impl->m_translateMessages; }
void PdfDocument::SetWorkMeter(aquacommon::WorkMeter* meter) {
    // The page begun under another meter counts what that meter saw of it;
    // the new meter's charges are not its.
    if (meter != m_impl->m_meter) {
        m_impl->CountPageUnits();
        m_impl->m_pageMeter = nullptr;
    }
    m_impl->m_meter = meter;
}
aquacommon::WorkMeter* PdfDocument::GetWorkMeter() const { return m_impl->m_meter; }
void PdfDocument::SetPrintLimit(int page, double y) {
    m_impl->m_limitPage = page;
    m_impl->m_limitY = y;
    m_impl->m_limitReached = false;
}
bool PdfDocument::PrintLimitReached() const { return m_impl->m_limitReached; }
wxString PdfDocument::TranslateMessage(const wxString& text) const { return wxGetTranslation(text); }
