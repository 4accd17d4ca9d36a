#include <aquagui/views/svg_renderer.h>

#include "controls/dv_translate.h"

#include <aquacommon/one_line.h>
#include <aquacommon/svg/svg_bounds.h>
#include <aquacommon/utf8.h>

#include <fmt/format.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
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
    /// What the layout is enlarged by against the user units (LayoutScale).
    double scale = 1;
};

class SvgPaintCache {
public:
    SvgPaintCache() = default;
    ~SvgPaintCache() {
        if (cairo) cairo_destroy(cairo);
        if (surface) cairo_surface_destroy(surface);
        for (LaidOutRun& run : runs)
            if (run.layout) g_object_unref(run.layout);
        if (pango) g_object_unref(pango);
        if (fonts) g_object_unref(fonts);
    }
    SvgPaintCache(const SvgPaintCache&) = delete;
    SvgPaintCache& operator=(const SvgPaintCache&) = delete;

    /// The canvas and the pictures as bitmaps of the cairo renderer, made
    /// at the first paint.
    bool bitmaps = false;
    wxGraphicsBitmap canvas;
    /// The pictures' bitmaps, by the picture (elements that refer to one
    /// picture share its data, and its bitmap).
    std::map<const wxObjectRefData*, wxGraphicsBitmap> pictures;
    /// Texts are laid out in a context of their own, with metrics that
    /// scale exactly with the size: a layout serves every scale of the
    /// drawing, and widths agree with the report's.
    PangoContext* pango = nullptr;
    /// The font map of that context, the drawing's own: the text library
    /// keeps the pattern of every font a font map was asked for as long as
    /// the map lives, and compares each new font with those of its size's
    /// whole part (aquacommon::svg::kWorkPerFontAlike). In the process's
    /// shared map the fonts of every drawing shown before stayed there, and
    /// made each drawing's fonts dearer than the last's (six drawings of
    /// 120 sizes within one point: 0.7 s for the first, 4.6 s for the
    /// sixth); a drawing's meter counts its own fonts only.
    PangoFontMap* fonts = nullptr;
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
    /// The pixels the pictures of the paint under way cover, as painted
    /// and as the drawing's reading charged them (at the canvas's size).
    double paintedPicturePixels = 0;
    double chargedPicturePixels = 0;
    bool manyPicturePixels = false; ///< the bound of a paint's picture pixels was logged
    bool outOfMemory = false;       ///< a paint ran out of memory (logged)
    bool unplaced = false;          ///< a transform cairo can't take was logged
    bool shrunk = false;            ///< a picture shrunk beyond sampling was logged
    bool replaced = false;          ///< characters replaced in a text were logged
    bool failed = false;            ///< a failed context was logged
    /// The values of the mappings the texts show: asked for once in each
    /// paint, and numbered anew when what they show changes, so a run that
    /// shows one is looked at again only when it changed.
    struct Value {
        wxString value; ///< as the mapping gave it, cut
        wxString text;  ///< as it is shown
        std::size_t version = 0;
    };
    std::map<const TextReplaceMapping*, Value> values;
    /// Texts are translated anew at the next paint of the picture.
    bool translate = false;

    /// The picture the view shows: premultiplied ARGB of its own, painted
    /// through a surface and a context over it, both made anew should one
    /// of them fail; shown again while `current`.
    std::unique_ptr<unsigned char[]> pixels;
    std::size_t bytes = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    double pixelsPerUnit = 0; ///< picture pixels per pixel of the canvas
    bool current = false;
    cairo_surface_t* surface = nullptr;
    /// The context of the picture's paint under way; null between paints.
    cairo_t* cairo = nullptr;
    /// The root's user units to the picture's pixels, the viewBox mapped
    /// onto the canvas.
    cairo_matrix_t placement{};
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
/// Pixels of pictures a paint covers whatever the reading charged: twice
/// the largest picture the view keeps, a picture over the whole view and
/// others over it (measured: 13 ns a pixel for pictures turned and
/// enlarged, some 0.45 s for these; the reading prices a picture's area
/// at about that).
constexpr double kPaintPicturePixels = 32.0 * 1024 * 1024;
/// The most pixels the picture a view keeps may have (64 MiB), as many as
/// a screen of 4096 x 4096 shows. A view shown larger keeps its picture at
/// the largest scale that fits and shows it enlarged.
constexpr double kMaxShownPixels = 16.0 * 1024 * 1024;
/// The longest side of that picture (cairo's images end at 32,767).
constexpr double kMaxShownSide = 16384;
/// Pixels of a picture the painter may sample for one pixel it paints:
/// it works in fixed point of 16 bits, and a picture shrunk further fails
/// the surface it is painted onto (measured: shrunk 33,000 times it does,
/// 32,000 times it does not); one shrunk that far shows as less than a
/// pixel.
constexpr double kMaxPictureShrink = 16384;

const TextElement* AsText(const SvgParserBase::Element& element) {
    return element.m_kind == SvgParserBase::Element::kText ? dynamic_cast<const TextElement*>(&element) : nullptr;
}

cairo_matrix_t ToCairo(const wxAffineMatrix2D& m) {
    wxMatrix2D linear;
    wxPoint2DDouble shift;
    m.Get(&linear, &shift);
    cairo_matrix_t out;
    cairo_matrix_init(&out, linear.m_11, linear.m_12, linear.m_21, linear.m_22, shift.m_x, shift.m_y);
    return out;
}

/// The factor by which `m` stretches a length most (the largest singular
/// value of its linear part).
double LargestStretch(const cairo_matrix_t& m) {
    return (std::hypot(m.xx + m.yy, m.yx - m.xy) + std::hypot(m.xx - m.yy, m.yx + m.xy)) / 2;
}

bool Finite(const cairo_matrix_t& m) {
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
           std::isfinite(m.x0) && std::isfinite(m.y0);
}

/// Whether a context takes `m` as its matrix: finite, with a finite
/// inverse (cairo fails a context given another).
bool Invertible(const cairo_matrix_t& m) {
    cairo_matrix_t inverse = m;
    return Finite(m) && cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS && Finite(inverse);
}

/// Whether a bitmap can be painted under `m` (its pixels to the picture's):
/// a matrix the context takes that shrinks it no more than the painter
/// samples.
bool Paintable(const cairo_matrix_t& m) {
    cairo_matrix_t inverse = m;
    return Invertible(m) && cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS &&
           LargestStretch(inverse) < kMaxPictureShrink;
}

/// Paints `bitmap` (of the cairo renderer) into the rectangle (x, y, w, h)
/// under the matrix `at`, as the toolkit draws a bitmap; false when the
/// painter can't take it.
bool PaintBitmap(cairo_t* cairo, const wxGraphicsBitmap& bitmap, const cairo_matrix_t& at, double x, double y, double w,
                 double h) {
    if (bitmap.IsNull()) return true;
    auto* surface = static_cast<cairo_surface_t*>(bitmap.GetNativeBitmap());
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return true;
    const int bw = cairo_image_surface_get_width(surface), bh = cairo_image_surface_get_height(surface);
    if (bw <= 0 || bh <= 0) return true;
    cairo_matrix_t placed = at;
    cairo_matrix_translate(&placed, x, y);
    cairo_matrix_scale(&placed, w / bw, h / bh);
    if (!Paintable(placed)) return false;
    cairo_set_matrix(cairo, &placed);
    cairo_set_source_surface(cairo, surface, 0, 0);
    cairo_rectangle(cairo, 0, 0, bw, bh);
    cairo_fill(cairo);
    return true;
}

PangoContext* NewTextContext(PangoFontMap* fonts) {
    PangoContext* context = pango_font_map_create_context(fonts);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

/// What a font of `size` user units is laid out enlarged by: 1 for a font
/// of a unit or more, else the power of two that brings it to between
/// 1,024 and 2,048 units, where the text library's 1/1024 of a unit is a
/// millionth of its size. The text library keeps sizes and places in whole
/// 1/1024 of a unit: a smaller font would have its size and its letters'
/// places rounded away (a size of 0.0024 under a scale of 10,000 was drawn
/// 20 % smaller with its letters up to ten pixels out of place).
double LayoutScale(double size) {
    if (!(size > 0) || size >= 1) return 1;
    int exponent = 0;
    std::frexp(size, &exponent); // size = m * 2^exponent, m in [0.5, 1)
    return std::ldexp(1.0, 11 - exponent);
}

/// Lays the text out in the run's font, at its size in user units (a size
/// below a unit enlarged by LayoutScale).
void LayOut(PangoContext* context, const TextElement& run, const wxString& text, LaidOutRun& laid) {
    PangoLayout* layout = pango_layout_new(context);
    const wxNativeFontInfo* native = run.m_font.IsOk() ? run.m_font.GetNativeFontInfo() : nullptr;
    PangoFontDescription* description =
        native && native->description ? pango_font_description_copy(native->description) : pango_font_description_new();
    laid.scale = LayoutScale(run.m_size);
    pango_font_description_set_absolute_size(description, run.m_size * laid.scale * PANGO_SCALE);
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
    laid.width = static_cast<double>(logical.width) / PANGO_SCALE / laid.scale;
}

/// A text as the view shows it: on one line, translated, cut as a text of
/// the drawing is, with the characters the libraries can't draw replaced
/// (logged once).
wxString Shown(const wxString& text, SvgPaintCache& cache) {
    bool replaced = false;
    wxString shown = aquacommon::DrawableText(
        OneLine(aquagui_detail::Translate(text)).Left(aquacommon::svg::kMaxTextLength), &replaced);
    if (replaced && !cache.replaced) {
        wxLogWarning("%s", wxS("SVG view: characters the text library can't draw are shown as replacement "
                               "characters"));
        cache.replaced = true;
    }
    return shown;
}

/// Logs once that texts and pictures under a transform cairo can't take
/// are not drawn.
void Unplaced(SvgPaintCache& cache) {
    if (!cache.unplaced)
        wxLogWarning("%s", wxS("SVG view: texts and pictures under a transform the graphics library can't take are "
                               "not drawn"));
    cache.unplaced = true;
}

/// Whether the picture's context and surface can paint: where one of them
/// failed, both are made anew over the same pixels (logged once); false
/// when that failed too.
bool Usable(SvgPaintCache& cache) {
    if (cairo_status(cache.cairo) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_status(cache.surface) == CAIRO_STATUS_SUCCESS)
        return true;
    if (!cache.failed)
        wxLogWarning("%s", wxS("SVG view: a text or picture the graphics library could not draw is left out"));
    cache.failed = true;
    cairo_destroy(cache.cairo);
    if (cairo_surface_status(cache.surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cache.surface);
        cache.surface = cairo_image_surface_create_for_data(cache.pixels.get(), CAIRO_FORMAT_ARGB32, cache.width,
                                                            cache.height, cache.stride);
    }
    cache.cairo = cairo_create(cache.surface);
    return cairo_status(cache.cairo) == CAIRO_STATUS_SUCCESS;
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
    m_cache->current = false;
}

template <class Policy>
void SvgRenderer<Policy>::Localize() {
    m_cache->translate = true;
    m_cache->current = false;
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
    const wxSize canvas = GetDrawableMinSize();
    if (canvas.x <= 0 || canvas.y <= 0) return wxSize(0, 0);
    if (!context || context->GetRenderer()->GetName() != wxS("cairo")) return canvas;
    auto* target = static_cast<cairo_t*>(context->GetNativeContext());
    if (!target || cairo_status(target) != CAIRO_STATUS_SUCCESS) return canvas;
    SvgPaintCache& cache = *m_cache;
    // What can't be had in memory ends the paint, never the process.
    try {
        // The picture is painted at the pixels of the caller's device (a
        // screen may show several for each unit of the context), no larger
        // than the bound; a larger view shows it enlarged.
        double deviceX = 1, deviceY = 1;
        cairo_surface_get_device_scale(cairo_get_target(target), &deviceX, &deviceY);
        const double device = deviceX > 0 && std::isfinite(deviceX) ? deviceX : 1;
        double pixels = m_scale * device;
        const double wide = canvas.x * pixels, high = canvas.y * pixels;
        pixels *=
            std::min({1.0, std::sqrt(kMaxShownPixels / (wide * high)), kMaxShownSide / wide, kMaxShownSide / high});
        if (!(pixels > 0)) return canvas;
        const bool changed = ValuesChanged();
        const int width = std::max(1, static_cast<int>(std::ceil(canvas.x * pixels - 1e-6)));
        const int height = std::max(1, static_cast<int>(std::ceil(canvas.y * pixels - 1e-6)));
        if (changed || !cache.current || cache.width != width || cache.height != height ||
            cache.pixelsPerUnit != pixels) {
            cache.width = width;
            cache.height = height;
            cache.pixelsPerUnit = pixels;
            PaintPicture(pixels);
        }
        // Shown in the caller's units: a copy where they are the device's.
        cairo_matrix_t shown;
        cairo_get_matrix(target, &shown);
        cairo_matrix_scale(&shown, m_scale / pixels, m_scale / pixels);
        if (cache.current && Paintable(shown)) {
            cairo_save(target);
            cairo_set_matrix(target, &shown);
            cairo_set_source_surface(target, cache.surface, 0, 0);
            cairo_rectangle(target, 0, 0, cache.width, cache.height);
            cairo_fill(target);
            cairo_restore(target);
        }
    } catch (const std::bad_alloc&) {
        if (!cache.outOfMemory)
            wxLogWarning("%s", wxS("SVG view: the drawing is shown in part: there is not enough memory to paint it"));
        cache.outOfMemory = true;
    }
    if (cache.cairo) {
        cairo_destroy(cache.cairo);
        cache.cairo = nullptr;
    }
    return canvas;
}

template <class Policy>
bool SvgRenderer<Policy>::ValuesChanged() {
    SvgPaintCache& cache = *m_cache;
    bool changed = false;
    for (auto& [mapping, value] : cache.values) {
        const wxString given =
            mapping->GetDisplayValue(m_graphic->GetUnitSystem()).Left(aquacommon::svg::kMaxTextLength);
        if (given == value.value && !cache.translate) continue;
        wxString shown = Shown(given, cache);
        value.value = given;
        if (shown == value.text) continue;
        value.text = std::move(shown);
        ++value.version;
        changed = true;
    }
    return changed;
}

template <class Policy>
void SvgRenderer<Policy>::PaintPicture(double pixels) {
    SvgPaintCache& cache = *m_cache;
    cache.current = false;
    if (cache.surface) {
        cairo_surface_destroy(cache.surface);
        cache.surface = nullptr;
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, cache.width);
    if (stride <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(cache.height);
    if (bytes != cache.bytes) {
        cache.pixels.reset();
        cache.bytes = 0;
        cache.pixels = std::make_unique_for_overwrite<unsigned char[]>(bytes);
        cache.bytes = bytes;
    }
    std::memset(cache.pixels.get(), 0, bytes);
    cache.stride = stride;
    cache.surface =
        cairo_image_surface_create_for_data(cache.pixels.get(), CAIRO_FORMAT_ARGB32, cache.width, cache.height, stride);
    cache.cairo = cairo_create(cache.surface);
    if (cairo_status(cache.cairo) != CAIRO_STATUS_SUCCESS) return;
    // Bitmaps are made once, for cairo, which paints the picture.
    if (!cache.bitmaps) {
        wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
        cache.canvas = renderer->CreateBitmap(m_result->m_canvas);
        for (const auto& element : m_result->m_elements)
            if (element->m_kind == SvgParserBase::Element::kImage) {
                const wxImage& image = static_cast<const SvgParserBase::ImageElement&>(*element).m_image;
                if (image.IsOk() && !cache.pictures.count(image.GetRefData()))
                    cache.pictures.emplace(image.GetRefData(), renderer->CreateBitmapFromImage(image));
            }
        cache.bitmaps = true;
    }
    cache.paintedGlyphPixels = cache.chargedGlyphPixels = 0;
    cache.paintedPicturePixels = cache.chargedPicturePixels = 0;
    const wxSize canvas = GetDrawableMinSize();
    cairo_matrix_t scaled;
    cairo_matrix_init_scale(&scaled, pixels, pixels);
    PaintBitmap(cache.cairo, cache.canvas, scaled, 0, 0, canvas.x, canvas.y);
    if (Usable(cache) && ApplyViewBox(pixels)) DrawElements();
    cairo_surface_flush(cache.surface);
    cache.translate = false;
    cache.current = Usable(cache);
}

template <class Policy>
bool SvgRenderer<Policy>::ApplyViewBox(double pixels) {
    cairo_matrix_t& matrix = m_cache->placement;
    cairo_matrix_init_scale(&matrix, pixels, pixels);
    const SvgParserBase::ViewBox& box = m_result->m_viewBox;
    if (!box.present) return true;
    const wxSize canvas = GetDrawableMinSize();
    const double w = canvas.x, h = canvas.y;
    // A box without area maps everything onto nothing: nothing is drawn
    // (the canvas shows nothing of the drawing either).
    if (!(box.width > 0 && box.height > 0)) return false;
    const double sx = w / box.width, sy = h / box.height;
    if (m_result->m_align == 0) {
        cairo_matrix_scale(&matrix, sx, sy);
        cairo_matrix_translate(&matrix, -box.x, -box.y);
        return true;
    }
    const double e = m_result->m_meetOrSlice == 1 ? std::max(sx, sy) : std::min(sx, sy);
    const double extentX = w / e, extentY = h / e;
    const int align = m_result->m_align;
    const int column = (align - 1) % 3; // 0 xMin, 1 xMid, 2 xMax
    const int row = (align - 1) / 3;    // 0 YMin, 1 YMid, 2 YMax
    const double dx = column == 1 ? (extentX - box.width) / 2 : column == 2 ? extentX - box.width : 0;
    const double dy = row == 1 ? (extentY - box.height) / 2 : row == 2 ? extentY - box.height : 0;
    cairo_matrix_scale(&matrix, e, e);
    cairo_matrix_translate(&matrix, dx - box.x, dy - box.y);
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
        std::size_t next = i + 1;
        if (AsText(element))
            while (next < elements.size()) {
                const TextElement* run = AsText(*elements[next]);
                if (!run || run->m_flow != TextElement::kInChunk) break;
                ++next;
            }
        // The element's transform within the placement of the viewBox.
        cairo_matrix_t matrix;
        const cairo_matrix_t own = ToCairo(element.m_transform);
        cairo_matrix_multiply(&matrix, &own, &cache.placement);
        if (!Invertible(matrix)) {
            Unplaced(cache);
            if (AsText(element)) chunkEnd = 0;
        } else if (AsText(element)) {
            // A chunk: this run and the runs that continue it.
            cairo_set_matrix(cache.cairo, &matrix);
            chunkEnd = DrawTextChunk(i, next, chunkEnd);
        } else if (element.m_kind == SvgParserBase::Element::kImage) {
            const auto& image = static_cast<const SvgParserBase::ImageElement&>(element);
            const auto bitmap =
                image.m_image.IsOk() ? cache.pictures.find(image.m_image.GetRefData()) : cache.pictures.end();
            // The reading charged a picture for the area it covers on the
            // canvas; a view that shows the canvas larger paints more. Beyond
            // two pictures of the largest size, a paint covers what it was
            // charged for (a picture's pixel costs what the reading charged
            // it at; more, and a large view costs seconds at every paint).
            const double covered = std::min(std::fabs(matrix.xx * matrix.yy - matrix.yx * matrix.xy) *
                                                std::fabs(image.m_width) * std::fabs(image.m_height),
                                            static_cast<double>(cache.width) * cache.height);
            const double enlarged = cache.pixelsPerUnit > 0 ? cache.pixelsPerUnit * cache.pixelsPerUnit : 1;
            const bool beyond = bitmap != cache.pictures.end() &&
                                !(cache.paintedPicturePixels + covered <=
                                  kPaintPicturePixels + cache.chargedPicturePixels + covered / enlarged);
            if (beyond && !cache.manyPicturePixels) {
                wxLogWarning("%s", wxString::FromUTF8(fmt::format("SVG view: pictures beyond {:.0f} pixels a paint "
                                                                  "at this size are not drawn",
                                                                  kPaintPicturePixels)));
                cache.manyPicturePixels = true;
            }
            if (bitmap != cache.pictures.end() && !beyond) {
                cache.paintedPicturePixels += covered;
                cache.chargedPicturePixels += covered / enlarged;
            }
            if (bitmap != cache.pictures.end() && !beyond && image.m_width > 0 && image.m_height > 0 &&
                !PaintBitmap(cache.cairo, bitmap->second, matrix, image.m_x, image.m_y, image.m_width,
                             image.m_height) &&
                !cache.shrunk) {
                wxLogWarning("%s", wxS("SVG view: pictures shown smaller than the graphics library can sample are "
                                       "not drawn"));
                cache.shrunk = true;
            }
        }
        // A text or picture that failed the context spoils nothing after it.
        if (!Usable(cache)) return;
        i = next;
    }
}

template <class Policy>
const wxString& SvgRenderer<Policy>::TextOf(const SvgParserBase::Element& element, std::size_t index) {
    SvgPaintCache& cache = *m_cache;
    LaidOutRun& laid = cache.runs[index];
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
        // Its own text, translated when it is first shown and again when
        // the language changed, and laid out again only when its
        // translation did.
        if (laid.known && !cache.translate) return laid.text;
        wxString shown = Shown(element.m_text, cache);
        if (!laid.known || shown != laid.text) {
            laid.known = false;
            laid.text = std::move(shown);
        }
        return laid.text;
    }
    auto value = cache.values.find(laid.mapping);
    if (value == cache.values.end()) {
        // A value is asked for once in each paint: here at the first, before
        // the picture is painted at the others. It is cut as a text of the
        // drawing is, before it is looked up in the catalogues and after.
        value = cache.values.emplace(laid.mapping, SvgPaintCache::Value()).first;
        value->second.value =
            laid.mapping->GetDisplayValue(m_graphic->GetUnitSystem()).Left(aquacommon::svg::kMaxTextLength);
        value->second.text = Shown(value->second.value, cache);
        value->second.version = 1;
    }
    if (laid.known && laid.version == value->second.version) return laid.text;
    laid.known = false; // laid out anew for the changed value
    laid.version = value->second.version;
    laid.text = value->second.text;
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
            if (!text.empty() && cache.laidOut + text.length() > aquacommon::svg::kMaxTextLaidOut) {
                if (!cache.refused)
                    wxLogWarning("%s",
                                 wxString::FromUTF8(fmt::format("SVG view: texts beyond {} characters are not drawn",
                                                                aquacommon::svg::kMaxTextLaidOut)));
                cache.refused = true;
            } else if (!text.empty()) {
                if (!cache.pango) {
                    cache.fonts = pango_cairo_font_map_new();
                    cache.pango = NewTextContext(cache.fonts);
                }
                LayOut(cache.pango, run, text, laid);
                cache.laidOut += text.length();
                laid.laidOutLength = text.length();
            }
        }
        widths.push_back(laid.width);
        total += laid.width + (i > first ? run.m_dx : 0);
    }
    // The text library renders each glyph whole at the size it is shown, and
    // the font library fails on a glyph larger than it counts: a text whose
    // glyphs the picture's scale makes larger than a screen along any axis
    // is not drawn (it keeps its room). Its area is what it costs.
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    const double stretch = LargestStretch(matrix);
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
        const bool large = !(run.m_size * stretch <= aquacommon::svg::kMaxGlyphPixels);
        // The reading charged a glyph for its picture on the canvas; a view
        // that shows the canvas larger paints more. Beyond a screenful of
        // glyphs, a paint draws what it was charged for, four times over.
        const double glyphs = aquacommon::svg::GlyphPixels(run.m_size, {matrix.xx, matrix.yx, matrix.xy, matrix.yy}) *
                              static_cast<double>(text.length());
        const double enlarged = cache.pixelsPerUnit > 0 ? cache.pixelsPerUnit * cache.pixelsPerUnit : 1;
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
        const LaidOutRun& laid = cache.runs[i];
        // Laid out enlarged, a text is drawn shrunk by as much.
        cairo_matrix_t shown = matrix;
        cairo_matrix_scale(&shown, 1 / laid.scale, 1 / laid.scale);
        const bool drawn = laid.layout && !run.m_invisible && !large && !beyond && std::isfinite(x);
        if (drawn && !Invertible(shown)) {
            Unplaced(cache);
        } else if (drawn) {
            // The layout's top at m_y, as the context draws a text.
            cairo_save(cairo);
            cairo_set_source_rgba(cairo, run.m_colour.Red() / 255.0, run.m_colour.Green() / 255.0,
                                  run.m_colour.Blue() / 255.0, run.m_colour.Alpha() / 255.0);
            cairo_move_to(cairo, x, run.m_y);
            cairo_scale(cairo, 1 / laid.scale, 1 / laid.scale);
            pango_cairo_show_layout(cairo, laid.layout);
            cairo_restore(cairo);
            // A run that failed the context spoils nothing after it.
            if (!Usable(cache)) {
                cairo_set_matrix(cache.cairo, &matrix);
                cairo = cache.cairo;
            }
        }
        x += widths[i - first];
    }
    return x;
}

template class SvgRenderer<ArchiveLoadPolicy>;
template class SvgRenderer<FileLoadPolicy>;
