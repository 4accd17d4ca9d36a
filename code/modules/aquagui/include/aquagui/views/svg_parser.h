#pragma once
// What the views of plant drawings read from an SVG document: the drawing
// as a picture (the canvas: everything but its texts, drawn as the report
// draws it), the root's viewBox and preserveAspectRatio, and the texts and
// embedded PNG images that the renderer draws on top, each with the product
// of its own and its ancestors' transforms. Texts are read as the report
// reads them: position lists, tspans with their own position, shift and
// style, text-anchor, and paint and font from presentation attributes,
// class rules of the style sheets and style attributes, inherited from the
// enclosing elements.
//
// Texts and pictures are read where the report draws: through references
// ("use", also of symbols), in the child a "switch" chooses and in nested
// drawings; never in what SVG draws only when referred to ("defs",
// "symbol") nor in what is not displayed.
//
// A drawing comes from outside. Nothing in it stops a parse: a value that
// does not read is passed over as SVG passes over it, an element whose
// numbers are not finite is left out, and what one parse reads is bounded
// as the report bounds a drawing (see aquacommon/svg/svg_bounds.h: elements,
// characters, fonts, the length of a text, decoded picture pixels, and the
// area painted, the canvas's and the pictures' together), and one budget of
// work covers the whole reading, canvas included (see
// aquacommon/svg/svg_work.h); refusals are logged as warnings. Running out
// of memory while reading shows nothing of the drawing, with a warning. The
// parser writes a trace of its work to standard output. GUI thread only.
#include <aquagui/aquagui_export.h>

#include <aquacommon/svg/svg_work.h>
#include <aquacommon/work_meter.h>

#include <wx/affinematrix2d.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <vector>

class wxXmlDocument;

/// An affine matrix in the toolkit's convention: a point is a row vector,
/// x' = x·m11 + y·m21 + tx, y' = x·m12 + y·m22 + ty.
class AQUAGUI_EXPORT Affine2DMatrix : public wxAffineMatrix2D {
public:
    Affine2DMatrix() = default;
    ~Affine2DMatrix() override;
    Affine2DMatrix(const Affine2DMatrix&) = default;
    Affine2DMatrix& operator=(const Affine2DMatrix&) = default;

    /// A rotation by `degrees` about (cx, cy); a positive angle turns the x
    /// axis toward the y axis.
    static Affine2DMatrix Rotation(double degrees, double cx = 0, double cy = 0);
    /// A scaling by (sx, sy).
    static Affine2DMatrix Scaling(double sx, double sy);
    /// A translation by (tx, ty).
    static Affine2DMatrix Translation(double tx, double ty);
    /// SVG's matrix (a, b, c, d, e, f): x' = a·x + c·y + e, y' = b·x + d·y + f.
    static Affine2DMatrix FromSvg(double a, double b, double c, double d, double e, double f);
};

/// The reading interface of the views.
class AQUAGUI_EXPORT SvgParserBase {
public:
    /// The root's viewBox.
    struct ViewBox {
        bool present = false; ///< four finite numbers were read
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
    };

    /// One thing to draw on top of the canvas.
    class AQUAGUI_EXPORT Element {
    public:
        enum Kind { kPlain = 0, kText = 1, kImage = 2 };
        virtual ~Element();
        /// The id that replacement mappings look for (see TextElement).
        wxString m_id;
        /// Position in the element's user units.
        double m_x = 0;
        double m_y = 0;
        wxString m_text;
        /// The element's transform followed by its ancestors' (the root's
        /// own transform takes no part).
        Affine2DMatrix m_transform;
        int m_kind = kPlain;
        wxString m_class;
    };

    /// A run of text in one font and colour. A text element gives one run
    /// per piece of text of its own and of its tspans, in document order;
    /// the runs of one chunk (a line placed as a whole) follow each other in
    /// the element list. m_y is the top of the run (its baseline less the
    /// font size). m_id is the id of the element (the text or a tspan) whose
    /// own text the run is, as the report replaces texts: an element's first
    /// text that is not only blanks (an inner element's id wins), or a run
    /// of no text at the end of an element that has none; empty when no
    /// element with an id owns the run.
    class AQUAGUI_EXPORT TextElement : public Element {
    public:
        /// How a run is placed: a new chunk at m_x; a new chunk where the
        /// chunk before it ended (a tspan with a y but no x of its own); or
        /// after the run before it, in the same chunk.
        enum Flow { kNewChunk = 0, kAfterChunk = 1, kInChunk = 2 };
        /// How a chunk stands on its x (text-anchor), on the run that begins it.
        enum Anchor { kStart = 0, kMiddle = 1, kEnd = 2 };
        TextElement() { m_kind = kText; }

        wxColour m_colour{0, 0, 0};
        /// The fill paints nothing ("none", or an opacity of 0): the run
        /// takes its room but is not drawn.
        bool m_invisible = false;
        /// The font; runs in one family, size and style share one font.
        wxFont m_font;
        /// The font size in user units (m_font's size is in points).
        double m_size = 0;
        /// The effective style: fill, fill-opacity, font-family, font-size
        /// (in user units), font-style, font-weight, text-anchor and
        /// text-decoration as they were resolved.
        std::map<wxString, wxString> m_style;
        int m_flow = kNewChunk;
        int m_anchor = kStart;
        /// Shift along x before the run (dx of the text or its tspans).
        double m_dx = 0;
    };

    /// An embedded PNG picture ("data:image/png;base64," references).
    class AQUAGUI_EXPORT ImageElement : public Element {
    public:
        ImageElement() { m_kind = kImage; }
        /// Empty when the reference held no readable PNG picture.
        wxImage m_image;
        double m_width = 0;
        double m_height = 0;
    };

    /// The reading of one document.
    struct AQUAGUI_EXPORT ParserResult {
        ParserResult();
        ~ParserResult();
        ParserResult(const ParserResult&) = delete;
        ParserResult& operator=(const ParserResult&) = delete;

        /// preserveAspectRatio: 0 none, 1 xMinYMin, 2 xMidYMin, 3 xMaxYMin,
        /// 4 xMinYMid, 5 xMidYMid, 6 xMaxYMid, 7 xMinYMax, 8 xMidYMax,
        /// 9 xMaxYMax; 0 meet, 1 slice.
        int m_align = 5;
        int m_meetOrSlice = 0;
        ViewBox m_viewBox;
        std::vector<std::unique_ptr<Element>> m_elements;
        /// The drawing without its texts, at its own size in pixels; no
        /// bitmap for a drawing without a size.
        wxBitmap m_canvas;
    };

    virtual ~SvgParserBase();

    /// DoParseXml.
    ParserResult* ParseXml(wxXmlDocument* document);

private:
    /// The reading of `document` (null: a fresh result). The parser owns
    /// the result; it stays valid until the parser's next parse.
    virtual ParserResult* DoParseXml(wxXmlDocument* document) = 0;
};

/// The reader of the views' drawings.
class AQUAGUI_EXPORT SvgParser : public SvgParserBase {
public:
    /// A reader whose drawings each have the budget of work `rate` gives
    /// them (by default that of every drawing, kDrawingWork).
    explicit SvgParser(const aquacommon::WorkRate& rate = aquacommon::svg::kDrawingWork);
    ~SvgParser() override;
    SvgParser(const SvgParser&) = delete;
    SvgParser& operator=(const SvgParser&) = delete;

    /// The largest canvas side in pixels (aquacommon::svg::kMaxPictureSide):
    /// a larger drawing is drawn reduced to it, as though that were its
    /// size (its viewBox, or its own size as one, is kept).
    static int MaxCanvasSide();
    /// The units of work the last parse charged to its drawing's budget
    /// (the paints' texts included), and that budget (see
    /// aquacommon/svg/svg_work.h); 0 before a parse of a drawing.
    double WorkUsed() const { return m_workUsed; }
    double WorkBudget() const { return m_workBudget; }

private:
    ParserResult* DoParseXml(wxXmlDocument* document) override;
    /// Reads the document (which has a root) into m_result.
    void Read(const wxXmlDocument& document);

    aquacommon::WorkRate m_rate;
    double m_workUsed = 0;
    double m_workBudget = 0;
    /// The document of the parse under way (not owned).
    wxXmlDocument* m_document = nullptr;
    std::unique_ptr<ParserResult> m_result;
    /// Font families of the generic family names ("" and "Arial" default,
    /// "serif", "sans-serif", "monospace").
    std::map<wxString, int> m_fontFamilies;
    /// The words of preserveAspectRatio and their codes.
    std::map<wxString, int> m_aspectAlign;
    std::map<wxString, int> m_meetOrSlice;
};
