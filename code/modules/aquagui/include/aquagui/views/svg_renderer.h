#pragma once
// Draws one plant drawing into a graphics context: the canvas that the
// parser made of the document, mapped through the root's viewBox, and on top
// of it the texts and embedded pictures, each under its own transform. A
// text whose id matches one of the drawing's replacement mappings shows the
// mapping's value for the current unit system, read when it is drawn, so a
// drawing follows the project it shows. Texts are translated through the
// application's catalogues when drawn. GUI thread only.
//
// A paint costs what it shows, not what it would take to prepare it again:
// the canvas and each picture become a bitmap once, each text is laid out
// once (again only when the text it shows changes), and each mapping is
// asked for its value once per paint. The view keeps the picture it painted,
// at the size it is shown at, and shows it again, a copy, until its size,
// unit system, language, drawing or a value it shows changes. The text laid
// out for one drawing, replaced values included, is bounded as the report
// bounds it (a value is cut as a text of the drawing is; texts beyond
// kMaxTextLaidOut are not drawn, with a warning).
//
// The view paints its picture through a cairo context of its own, so no
// text or picture of a drawing can leave the caller's context failed: what
// the font or graphics library would refuse (glyphs beyond
// aquacommon::svg::kMaxGlyphPixels along their largest axis, transforms it
// can't invert, pictures shrunk beyond what its painter can sample,
// characters it can't draw) is left out or replaced with a warning, and
// should the context fail all the same, it is made anew over the same
// picture and the rest is painted.
#include <aquagui/aquagui_export.h>
#include <aquagui/views/svg_parser.h>

#include <aquacommon/svg/svg_graphic_info.h>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>

class wxGraphicsContext;

namespace aquagui_detail {
class SvgPaintCache;
}

/// Exists for ArchiveLoadPolicy and FileLoadPolicy.
template <class Policy>
class AQUAGUI_EXPORT SvgRenderer {
public:
    /// Copies the record (the copy shares its loaded document and its
    /// mappings) and, when the holder holds a parser, parses the record's
    /// document with it. `parser` is the owner's holder and must outlive the
    /// renderer; the result stays valid while that parser makes no other
    /// parse. What the parser throws leaves the constructor.
    SvgRenderer(const SvgGraphicInfo<Policy>& graphic, std::unique_ptr<SvgParserBase>& parser);
    virtual ~SvgRenderer();
    SvgRenderer(const SvgRenderer&) = delete;
    SvgRenderer& operator=(const SvgRenderer&) = delete;

    /// Replaces the drawing and parses it again; the scale stays until the
    /// next SetSize.
    void SetGraphic(const SvgGraphicInfo<Policy>& graphic);
    /// The scale that fits the canvas (W × H) into width × height without
    /// distortion: min(height / H, width / W); 1 without a canvas, for a
    /// negative size, or when that is not above 0.
    void SetSize(double width, double height);
    /// The unit system the replaced texts are shown in.
    void SetUnitsystem(const wxString& unitSystem) const;
    /// The texts are translated anew at the next paint (the language of the
    /// catalogues changed).
    void Localize();
    /// W × scale and H × scale; 0 without a parse result.
    double GetScaledWidth() const;
    double GetScaledHeight() const;
    /// W × H (0 × 0 without a parse result).
    wxSize GetDrawableMinSize() const;
    /// Draws the drawing at the scale and returns W × H; nothing drawn and
    /// 0 × 0 without a parse result or without a canvas, nothing drawn and
    /// W × H with a null context or one that does not draw through cairo
    /// (the toolkit's only renderer here). The context stays the caller's;
    /// its state is as it was afterwards.
    wxSize DrawOnContext(wxGraphicsContext* context);

private:
    void Parse();
    /// Asks every mapping a text shows for its value; true when one of the
    /// texts changed since the picture was painted.
    bool ValuesChanged();
    /// Paints the kept picture anew, `pixels` device pixels for each pixel
    /// of the canvas.
    void PaintPicture(double pixels);
    /// Sets the matrix from the canvas's user units to the picture's
    /// pixels with the viewBox mapped onto the canvas; false when it has no
    /// area to map.
    bool ApplyViewBox(double pixels);
    void DrawElements();
    /// Draws the text runs [first, last) of one chunk; returns where it ends.
    double DrawTextChunk(std::size_t first, std::size_t last, double previousEnd);
    /// The text the run `index` shows: a mapping's value (asked for once
    /// per paint), or its own text; translated, and cut as a text of the
    /// drawing is. Kept with the run's layout until the value changes.
    const wxString& TextOf(const SvgParserBase::Element& element, std::size_t index);

    std::unique_ptr<SvgParserBase>& m_parser;
    std::unique_ptr<SvgGraphicInfo<Policy>> m_graphic;
    double m_scale = 1.0;
    SvgParserBase::ParserResult* m_result = nullptr;
    /// What the paints of the current parse result share: bitmaps, text
    /// layouts, the values of the paint under way, the picture kept.
    std::unique_ptr<aquagui_detail::SvgPaintCache> m_cache;
};

extern template class SvgRenderer<ArchiveLoadPolicy>;
extern template class SvgRenderer<FileLoadPolicy>;
