#include <aquagui/views/svg_renderer.h>

#include "controls/dv_translate.h"

#include <aquacommon/one_line.h>
#include <aquacommon/svg/svg_bounds.h>

#include <fmt/format.h>

#include <pango/pangocairo.h>

#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace aquagui_detail {

/// A text run as it was laid out for the text it shows.
struct LaidOutRun {
    bool known = false; ///< laid out (or refused) for `text`
    /// The mapping whose value the run shows (looked for once), and the
    /// version of the value it was laid out for.
    bool resolved = false;
    const TextReplaceMapping* mapping = nullptr;
    std::size_t version = 0;
    wxString text;
    /// Null for an empty text, or for one beyond the text of the drawing.
    PangoLayout* layout = nullptr;
    std::size_t laidOutLength = 0; ///< characters of the layout, against the bound
    double width = 0;              ///< user units
};

class SvgPaintCache {
public:
    SvgPaintCache() = default;
    ~SvgPaintCache() {
        for (LaidOutRun& run : runs)
            if (run.layout) g_object_unref(run.layout);
        if (pango) g_object_unref(pango);
    }
    SvgPaintCache(const SvgPaintCache&) = delete;
    SvgPaintCache& operator=(const SvgPaintCache&) = delete;

    /// The renderer the bitmaps belong to.
    wxGraphicsRenderer* renderer = nullptr;
    wxGraphicsBitmap canvas;
    /// The pictures' bitmaps, by the picture (elements that refer to one
    /// picture share its data, and its bitmap).
    std::map<const wxObjectRefData*, wxGraphicsBitmap> pictures;
    /// Texts are laid out in a context of their own, with metrics that
    /// scale exactly with the size: a layout serves every scale of the
    /// drawing, and widths agree with the report's.
    PangoContext* pango = nullptr;
    /// The runs' layouts by element index.
    std::vector<LaidOutRun> runs;
    /// Characters laid out, against kMaxTextLaidOut.
    std::size_t laidOut = 0;
    bool refused = false;     ///< the bound was logged
    bool largeGlyphs = false; ///< the bound of a glyph's size was logged
    /// The glyph pixels of the paint under way, as painted and as the
    /// drawing's reading charged them (at the canvas's size).
    double paintedGlyphPixels = 0;
    double chargedGlyphPixels = 0;
    bool manyGlyphPixels = false; ///< the bound of a paint's glyph pixels was logged
    bool outOfMemory = false;     ///< a paint ran out of memory (logged)
    /// The mappings' values: asked for once in each paint, and numbered
    /// anew when they change, so a run that shows one is looked at again
    /// only when it changed.
    struct Value {
        wxString text;
        std::size_t version = 0;
        bool asked = false; ///< in the paint under way
    };
    std::map<const TextReplaceMapping*, Value> values;
    /// The cairo context of the paint under way; null where the context
    /// draws through another library (texts are then drawn through the
    /// context, laid out at every paint).
    cairo_t* cairo = nullptr;
};

} // namespace aquagui_detail

namespace {

using TextElement = SvgParserBase::TextElement;
using aquacommon::OneLine;
using aquagui_detail::LaidOutRun;
using aquagui_detail::SvgPaintCache;

/// Glyph pixels (a glyph's size squared) a paint draws whatever the reading
/// charged: a screen full of text, rendered by the text library into the
/// pictures of its glyphs, which it keeps.
constexpr double kPaintGlyphPixels = 16e6;

const TextElement* AsText(const SvgParserBase::Element& element) {
    return element.m_kind == SvgParserBase::Element::kText ? dynamic_cast<const TextElement*>(&element) : nullptr;
}

/// Pushes the context's state and pops it again however the scope ends, so
/// the caller gets its context back as it was.
class SavedState {
public:
    explicit SavedState(wxGraphicsContext* context) : m_context(context) { m_context->PushState(); }
    ~SavedState() { m_context->PopState(); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    wxGraphicsContext* m_context;
};

/// The extent of the view box in canvas units along one axis; 0 when it
/// has none.
double Factor(double canvas, double box) { return box > 0 ? canvas / box : 0.0; }

PangoContext* NewTextContext() {
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

/// Lays the text out in the run's font, at its size in user units.
void LayOut(PangoContext* context, const TextElement& run, const wxString& text, LaidOutRun& laid) {
    PangoLayout* layout = pango_layout_new(context);
    const wxNativeFontInfo* native = run.m_font.IsOk() ? run.m_font.GetNativeFontInfo() : nullptr;
    PangoFontDescription* description =
        native && native->description ? pango_font_description_copy(native->description) : pango_font_description_new();
    pango_font_description_set_absolute_size(description, run.m_size * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.length()));
    if (run.m_font.IsOk() && (run.m_font.GetUnderlined() || run.m_font.GetStrikethrough())) {
        PangoAttrList* attributes = pango_attr_list_new();
        if (run.m_font.GetUnderlined())
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (run.m_font.GetStrikethrough()) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    laid.layout = layout;
    laid.width = static_cast<double>(logical.width) / PANGO_SCALE;
}

} // namespace

template <class Policy>
SvgRenderer<Policy>::SvgRenderer(const SvgGraphicInfo<Policy>& graphic, std::unique_ptr<SvgParserBase>& parser)
    : m_parser(parser), m_graphic(std::make_unique<SvgGraphicInfo<Policy>>(graphic)) {
    Parse();
}

template <class Policy>
SvgRenderer<Policy>::~SvgRenderer() = default;

template <class Policy>
void SvgRenderer<Policy>::Parse() {
    std::fputs("SvgRenderer: ParseXML called \n", stdout);
    m_result = nullptr;
    m_cache = std::make_unique<SvgPaintCache>();
    if (m_parser && m_graphic->GetDocument()) m_result = m_parser->ParseXml(m_graphic->GetDocument().get());
}

template <class Policy>
void SvgRenderer<Policy>::SetGraphic(const SvgGraphicInfo<Policy>& graphic) {
    m_graphic = std::make_unique<SvgGraphicInfo<Policy>>(graphic);
    Parse();
}

template <class Policy>
void SvgRenderer<Policy>::SetSize(double width, double height) {
    const wxSize canvas = GetDrawableMinSize();
    if (canvas.x <= 0 || canvas.y <= 0) {
        m_scale = 1.0;
        return;
    }
    const double c = width >= 0 && height >= 0 ? std::min(height / canvas.y, width / canvas.x) : 1.0;
    m_scale = c > 0 && std::isfinite(c) ? c : 1.0;
}

template <class Policy>
void SvgRenderer<Policy>::SetUnitsystem(const wxString& unitSystem) const {
    m_graphic->SetUnitSystem(unitSystem);
}

template <class Policy>
double SvgRenderer<Policy>::GetScaledWidth() const {
    return GetDrawableMinSize().x * m_scale;
}

template <class Policy>
double SvgRenderer<Policy>::GetScaledHeight() const {
    return GetDrawableMinSize().y * m_scale;
}

template <class Policy>
wxSize SvgRenderer<Policy>::GetDrawableMinSize() const {
    if (!m_result || !m_result->m_canvas.IsOk()) return wxSize(0, 0);
    return m_result->m_canvas.GetSize();
}

template <class Policy>
wxSize SvgRenderer<Policy>::DrawOnContext(wxGraphicsContext* context) {
    m_context = context;
    const wxSize canvas = GetDrawableMinSize();
    if (canvas.x <= 0 || canvas.y <= 0) return wxSize(0, 0);
    if (!context) return canvas;
    SvgPaintCache& cache = *m_cache;
    // Bitmaps belong to a renderer: made once for the renderer that paints.
    if (cache.renderer != context->GetRenderer()) {
        cache.renderer = context->GetRenderer();
        cache.canvas = cache.renderer->CreateBitmap(m_result->m_canvas);
        cache.pictures.clear();
    }
    for (auto& value : cache.values) value.second.asked = false;
    cache.paintedGlyphPixels = cache.chargedGlyphPixels = 0;
    // Texts are laid out once and drawn through pango, which bounds what the
    // drawing's texts cost; a context of another renderer (none is made on
    // this toolkit) shows the shapes without the texts.
    cache.cairo = context->GetRenderer()->GetName() == wxS("cairo") ? static_cast<cairo_t*>(context->GetNativeContext())
                                                                    : nullptr;
    // What can't be had in memory ends the paint, never the process.
    try {
        const SavedState saved(context);
        context->Scale(m_scale, m_scale);
        context->DrawBitmap(cache.canvas, 0, 0, canvas.x, canvas.y);
        if (ApplyViewBox()) DrawElements();
    } catch (const std::bad_alloc&) {
        if (!cache.outOfMemory)
            wxLogWarning("%s", wxS("SVG view: the drawing is shown in part: there is not enough memory to paint it"));
        cache.outOfMemory = true;
    }
    cache.cairo = nullptr;
    m_context = nullptr;
    return canvas;
}

template <class Policy>
bool SvgRenderer<Policy>::ApplyViewBox() {
    const SvgParserBase::ViewBox& box = m_result->m_viewBox;
    if (!box.present) return true;
    const wxSize canvas = GetDrawableMinSize();
    const double w = canvas.x, h = canvas.y;
    // A box without area maps everything onto nothing: nothing is drawn
    // (the canvas shows nothing of the drawing either).
    if (!(box.width > 0 && box.height > 0)) return false;
    if (m_result->m_align == 0) {
        m_context->Scale(Factor(w, box.width), Factor(h, box.height));
        m_context->Translate(-box.x, -box.y);
        return true;
    }
    const double sx = Factor(w, box.width), sy = Factor(h, box.height);
    const double e = m_result->m_meetOrSlice == 1 ? std::max(sx, sy) : std::min(sx, sy);
    const double extentX = w / e, extentY = h / e;
    const int align = m_result->m_align;
    const int column = (align - 1) % 3; // 0 xMin, 1 xMid, 2 xMax
    const int row = (align - 1) / 3;    // 0 YMin, 1 YMid, 2 YMax
    const double dx = column == 1 ? (extentX - box.width) / 2 : column == 2 ? extentX - box.width : 0;
    const double dy = row == 1 ? (extentY - box.height) / 2 : row == 2 ? extentY - box.height : 0;
    m_context->Scale(e, e);
    m_context->Translate(dx - box.x, dy - box.y);
    return true;
}

template <class Policy>
void SvgRenderer<Policy>::DrawElements() {
    const auto& elements = m_result->m_elements;
    SvgPaintCache& cache = *m_cache;
    if (cache.runs.size() != elements.size()) cache.runs.resize(elements.size());
    double chunkEnd = 0;
    for (std::size_t i = 0; i < elements.size();) {
        const SvgParserBase::Element& element = *elements[i];
        const SavedState saved(m_context);
        m_context->ConcatTransform(m_context->CreateMatrix(element.m_transform));
        if (AsText(element)) {
            // A chunk: this run and the runs that continue it.
            std::size_t last = i + 1;
            while (last < elements.size()) {
                const TextElement* next = AsText(*elements[last]);
                if (!next || next->m_flow != TextElement::kInChunk) break;
                ++last;
            }
            chunkEnd = DrawTextChunk(i, last, chunkEnd);
            i = last;
        } else {
            if (element.m_kind == SvgParserBase::Element::kImage) {
                const auto& image = static_cast<const SvgParserBase::ImageElement&>(element);
                if (image.m_image.IsOk() && image.m_width > 0 && image.m_height > 0) {
                    auto bitmap = cache.pictures.find(image.m_image.GetRefData());
                    if (bitmap == cache.pictures.end())
                        bitmap = cache.pictures
                                     .emplace(image.m_image.GetRefData(),
                                              cache.renderer->CreateBitmapFromImage(image.m_image))
                                     .first;
                    const SavedState picture(m_context);
                    m_context->Translate(image.m_x, image.m_y);
                    m_context->DrawBitmap(bitmap->second, 0, 0, image.m_width, image.m_height);
                }
            }
            ++i;
        }
    }
}

template <class Policy>
const wxString& SvgRenderer<Policy>::TextOf(const SvgParserBase::Element& element, std::size_t index) {
    const std::size_t most = aquacommon::svg::kMaxTextLength;
    LaidOutRun& laid = m_cache->runs[index];
    if (!laid.resolved) {
        laid.resolved = true;
        if (!element.m_id.empty())
            for (const auto& mapping : m_graphic->GetMappings())
                if (mapping && mapping->GetId() == element.m_id) {
                    laid.mapping = mapping.get();
                    break;
                }
    }
    if (!laid.mapping) {
        // Its own text, translated at every paint (the language may have
        // changed since) and laid out again only when its translation did.
        wxString shown = OneLine(aquagui_detail::Translate(element.m_text)).Left(most);
        if (!laid.known || shown != laid.text) {
            laid.known = false;
            laid.text = std::move(shown);
        }
        return laid.text;
    }
    aquagui_detail::SvgPaintCache::Value& value = m_cache->values[laid.mapping];
    if (!value.asked) {
        // A value is cut as a text of the drawing is, before it is looked up
        // in the catalogues and after.
        value.asked = true;
        const wxString text = laid.mapping->GetDisplayValue(m_graphic->GetUnitSystem()).Left(most);
        wxString shown = OneLine(aquagui_detail::Translate(text)).Left(most);
        if (value.version == 0 || shown != value.text) {
            value.text = std::move(shown);
            ++value.version;
        }
    }
    if (laid.known && laid.version == value.version) return laid.text;
    laid.known = false; // laid out anew for the changed value
    laid.version = value.version;
    laid.text = value.text;
    return laid.text;
}

template <class Policy>
double SvgRenderer<Policy>::DrawTextChunk(std::size_t first, std::size_t last, double previousEnd) {
    const auto& elements = m_result->m_elements;
    SvgPaintCache& cache = *m_cache;
    cairo_t* cairo = cache.cairo;
    std::vector<const wxString*> texts;
    std::vector<double> widths;
    double total = 0;
    for (std::size_t i = first; i < last; ++i) {
        const auto& run = static_cast<const TextElement&>(*elements[i]);
        LaidOutRun& laid = cache.runs[i];
        const std::size_t before = laid.layout ? laid.laidOutLength : 0;
        texts.push_back(&TextOf(run, i));
        const wxString& text = *texts.back();
        double width = 0;
        if (!laid.known) {
            // Laid out again only when the text it shows changed.
            if (laid.layout) {
                cache.laidOut -= before;
                g_object_unref(laid.layout);
                laid.layout = nullptr;
            }
            laid.known = true;
            laid.width = 0;
            laid.laidOutLength = 0;
            if (cairo) {
                if (!text.empty() && cache.laidOut + text.length() > aquacommon::svg::kMaxTextLaidOut) {
                    if (!cache.refused)
                        wxLogWarning(
                            "%s", wxString::FromUTF8(fmt::format("SVG view: texts beyond {} characters are not drawn",
                                                                 aquacommon::svg::kMaxTextLaidOut)));
                    cache.refused = true;
                } else if (!text.empty()) {
                    if (!cache.pango) cache.pango = NewTextContext();
                    LayOut(cache.pango, run, text, laid);
                    cache.laidOut += text.length();
                    laid.laidOutLength = text.length();
                }
            } else {
                laid.known = false; // laid out where a paint of the text library comes
            }
        }
        if (cairo) width = laid.width;
        widths.push_back(width);
        total += width + (i > first ? run.m_dx : 0);
    }
    // The text library renders each glyph whole at the size it is shown: a
    // text whose glyphs the context's scale makes larger than a screen is
    // not drawn (it keeps its room).
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    m_context->GetTransform().Get(&a, &b, &c, &d, &tx, &ty);
    const double scale = std::sqrt(std::fabs(a * d - b * c));
    const auto& head = static_cast<const TextElement&>(*elements[first]);
    double x = (head.m_flow == TextElement::kAfterChunk ? previousEnd : head.m_x) + head.m_dx;
    if (head.m_anchor == TextElement::kMiddle)
        x -= total / 2;
    else if (head.m_anchor == TextElement::kEnd)
        x -= total;
    for (std::size_t i = first; i < last; ++i) {
        const auto& run = static_cast<const TextElement&>(*elements[i]);
        if (i > first) x += run.m_dx;
        const wxString& text = *texts[i - first];
        const bool large = !(run.m_size * scale <= aquacommon::svg::kMaxGlyphPixels);
        // The reading charged a glyph for its area on the canvas; a view that
        // shows the canvas larger paints more. Beyond a screenful of glyphs,
        // a paint draws what it was charged for, four times over.
        const double glyphs = run.m_size * scale * run.m_size * scale * static_cast<double>(text.length());
        const double enlarged = m_scale > 0 ? m_scale * m_scale : 1;
        const bool beyond = !large && cache.paintedGlyphPixels + glyphs >
                                          kPaintGlyphPixels + 4 * (cache.chargedGlyphPixels + glyphs / enlarged);
        if (beyond && !text.empty() && !cache.manyGlyphPixels) {
            wxLogWarning("%s", wxString::FromUTF8(fmt::format("SVG view: texts beyond {:.0f} glyph pixels a paint at "
                                                              "this size are not drawn",
                                                              kPaintGlyphPixels)));
            cache.manyGlyphPixels = true;
        }
        if (!large && !beyond && !text.empty()) {
            cache.paintedGlyphPixels += glyphs;
            cache.chargedGlyphPixels += glyphs / enlarged;
        }
        if (large && !text.empty() && !cache.largeGlyphs) {
            wxLogWarning("%s", wxString::FromUTF8(fmt::format("SVG view: texts of glyphs larger than {} pixels are not "
                                                              "drawn",
                                                              aquacommon::svg::kMaxGlyphPixels)));
            cache.largeGlyphs = true;
        }
        if (!text.empty() && !run.m_invisible && !large && !beyond && std::isfinite(x)) {
            if (cairo) {
                const LaidOutRun& laid = cache.runs[i];
                if (laid.layout) {
                    // The layout's top at m_y, as the context draws a text.
                    cairo_save(cairo);
                    cairo_set_source_rgba(cairo, run.m_colour.Red() / 255.0, run.m_colour.Green() / 255.0,
                                          run.m_colour.Blue() / 255.0, run.m_colour.Alpha() / 255.0);
                    cairo_move_to(cairo, x, run.m_y);
                    pango_cairo_show_layout(cairo, laid.layout);
                    cairo_restore(cairo);
                }
            }
        }
        x += widths[i - first];
    }
    return x;
}

template class SvgRenderer<ArchiveLoadPolicy>;
template class SvgRenderer<FileLoadPolicy>;
