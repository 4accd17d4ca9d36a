// Fonts, string widths, cells and flowing text of the PDF layer.
#include "pdf_fonts.h"
#include "pdf_impl.h"

#include <aquacommon/one_line.h>
#include <aquacommon/pdf/pdf_font_manager.h>
#include <aquacommon/utf8.h>

#include <wx/translation.h>

#include <algorithm>
#include <cmath>

using namespace aquacommon::pdf;
using aquacommon::DrawableText;
using aquacommon::OneLine;

namespace {

constexpr double kMeasureSize = 1024;
/// The font takes sizes in whole 1/1024 pt in a 32-bit integer: larger sizes
/// (and sizes that are no number) are not taken.
constexpr double kMaxFontSize = 2'000'000;

bool UsableFontSize(double size) { return size > 0 && size <= kMaxFontSize; }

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

} // namespace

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
    m_context = pango_font_map_create_context(m_fontMap);
    // Unhinted metrics and unrounded glyph positions: widths scale exactly
    // with the font size, which title fitting and justification rely on.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(m_context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(m_context, FALSE);
    m_layout = pango_layout_new(m_context);
    UpdateFontDescription();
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

double PdfDocument::Impl::TextWidthPt(const wxString& text) {
    if (text.empty()) return 0;
    EnsureFontMap();
    // Measured as it is drawn.
    SetLayoutText(m_layout, DrawableText(OneLine(text)), false);
    pango_layout_set_font_description(m_layout, m_measureDesc);
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE * m_font.sizePt / kMeasureSize;
}

void PdfDocument::Impl::ShowText(double xPt, double baselinePt, const wxString& original, double boxX, double boxW,
                                 int align) {
    cairo_t* cr = Cr();
    if (!cr || original.empty()) return;
    const wxString text = Writable(OneLine(original));
    EnsureFontMap();
    if (Recording()) Log("text {}", text.utf8_string());
    if (m_textRenderMode == PDF_TEXT_RENDER_INVISIBLE) return;
    // Glyphs beyond the font library's largest size, along any axis of the
    // page, would make the writer refuse the whole document.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (!(m_font.sizePt <= kMaxGlyphSize && m_font.sizePt * LargestScale(ctm) <= kMaxGlyphSize)) {
        WarnOnce(kWarnTextSize,
                 wxString::Format(wxS("PDF document: texts larger than %g points are not drawn"), kMaxGlyphSize));
        return;
    }
    const bool underline = m_font.style.Contains(wxS("U"));
    if (!m_alias.empty() && !m_openTemplate && text.Contains(m_alias)) {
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
    SetLayoutText(m_layout, text, underline);
    const double ascent = static_cast<double>(pango_layout_get_baseline(m_layout)) / PANGO_SCALE;
    cairo_new_path(cr);
    if (m_textRenderMode != PDF_TEXT_RENDER_STROKE) {
        cairo_move_to(cr, xPt, baselinePt - ascent);
        SetSourceColour(cr, m_state.text, m_state.fillAlpha);
        pango_cairo_show_layout(cr, m_layout);
    }
    if (m_textRenderMode == PDF_TEXT_RENDER_STROKE || m_textRenderMode == PDF_TEXT_RENDER_FILLSTROKE) {
        cairo_new_path(cr);
        cairo_move_to(cr, xPt, baselinePt - ascent);
        pango_cairo_layout_path(cr, m_layout);
        ApplyStroke(cr);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

void PdfDocument::Impl::ReplayDeferred(cairo_t* cr, const DeferredText& t, int total) {
    wxString text = t.text;
    text.Replace(m_alias, wxString::Format(wxS("%d"), total));
    EnsureFontMap();
    PangoLayout* layout = pango_layout_new(m_context);
    PangoFontDescription* desc = pango_font_description_from_string(t.fontDescription.c_str());
    pango_layout_set_font_description(layout, desc);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.length()));
    if (t.underline) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    double x = t.xPt;
    if (t.widthPt >= 0) {
        // Aligned with the final text, so "3/12" ends exactly at a right edge.
        if (t.align == PDF_ALIGN_CENTER)
            x = t.xPt + (t.widthPt - width) / 2;
        else if (t.align == PDF_ALIGN_RIGHT)
            x = t.xPt + t.widthPt - t.marginPt - width;
        else
            x = t.xPt + t.marginPt;
    }
    const double ascent = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    cairo_save(cr);
    cairo_set_matrix(cr, &t.matrix);
    cairo_move_to(cr, x, t.baselinePt - ascent);
    SetSourceColour(cr, t.colour, t.alpha);
    if (t.renderMode == PDF_TEXT_RENDER_STROKE) {
        pango_cairo_layout_path(cr, layout);
        cairo_stroke(cr);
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
    std::vector<Token> tokens = Tokenize(line);
    double wordsWidth = 0;
    int words = 0;
    for (Token& t : tokens) {
        if (t.space) continue;
        t.width = TextWidthPt(t.text) / m_k;
        wordsWidth += t.width;
        ++words;
    }
    const double inner = w - 2 * m_cMargin;
    const double gap = words > 1 ? (inner - wordsWidth) / (words - 1) : 0;
    double cx = x + m_cMargin;
    const double baseline = BaselineInCell(y, h);
    for (const Token& t : tokens) {
        if (t.space) continue;
        ShowText(cx * m_k, baseline * m_k, t.text);
        cx += t.width + gap;
    }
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

void PdfDocument::Cell(double w, double h, const wxString& text, int border, int ln, int align, int fill,
                       const PdfLink& link) {
    Impl& d = *m_impl;
    if (!d.m_canvas) return;
    d.CheckPageBreak(h);
    if (w == 0) w = d.PageWidth() - d.m_rMargin - d.m_x;
    const double x = d.m_x, y = d.m_y, k = d.m_k;
    if (fill || border) d.DrawCellFrame(x, y, w, h, border, fill);
    if (!text.empty()) {
        // Left-aligned text without a link needs no measuring.
        const bool measure = align == PDF_ALIGN_CENTER || align == PDF_ALIGN_RIGHT || link.IsValid();
        const double tw = measure ? d.TextWidthPt(text) / k : 0;
        double dx = d.m_cMargin;
        if (align == PDF_ALIGN_CENTER)
            dx = (w - tw) / 2;
        else if (align == PDF_ALIGN_RIGHT)
            dx = w - d.m_cMargin - tw;
        d.ShowText((x + dx) * k, d.BaselineInCell(y, h) * k, text, x * k, w * k, align);
        if (link.IsValid()) {
            const double fs = d.m_font.sizePt / k;
            Link(x + dx, y + 0.5 * h - 0.5 * fs, tw, fs, link);
        }
    } else if (link.IsValid()) {
        Link(x, y, w, h, link);
    }
    d.m_lasth = h;
    if (ln > 0) {
        d.m_y += h;
        if (ln == 1) d.m_x = d.m_lMargin;
    } else {
        d.m_x += w;
    }
}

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
    size_t offset = 0;
    for (const wxString& paragraph : SplitLines(text)) {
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
                // A word longer than the line is cut between characters.
                wxString part;
                for (wxUniChar c : t.text) {
                    if (!part.empty() && d.TextWidthPt(part + c) / d.m_k > wmax) {
                        line = part;
                        position += part.length();
                        flush(false);
                        part.clear();
                    }
                    part += c;
                }
                line = part;
                lineWidth = d.TextWidthPt(part) / d.m_k;
                position += part.length();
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
    if (lines.size() > 1 && lines.back().text.empty() && text.EndsWith(wxS("\n"))) lines.pop_back();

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
wxString PdfDocument::TranslateMessage(const wxString& text) const { return wxGetTranslation(text); }
