#pragma once
// Draws an SVG drawing, given as the root element of a parsed XML tree, into
// the report as vector graphics, fitted into a rectangle at the report's
// current position.
//
// What is drawn: "path", "rect", "circle", "ellipse", "line", "polyline",
// "polygon", "text" with "tspan", "use" (of any element with an id, also a
// "symbol"), "g" and "a", "switch" (its first child whose conditions hold)
// and nested "svg" drawings; "clipPath", "linearGradient" and "radialGradient"
// wherever they stand; "style" elements with class rules; "transform" lists
// (matrix, translate, scale, rotate, skewX, skewY); paint from presentation
// attributes, class rules and the "style" attribute, in that order of
// precedence, inherited from the enclosing elements as SVG inherits it;
// lengths in px, pt, pc, mm, cm and in (1 in = 96 user units). Elements with
// display "none" are left out. Everything else is passed over silently.
//
// Known simplifications: gradients are drawn with their first and last stop
// (at those stops' offsets), without stop opacity and with the pad spread;
// a gradient stroke, or gradient text, is drawn in the gradient's first
// colour; clip paths ignore clipPathUnits; text takes its position, anchor,
// font family, weight, style, size and underline, not spacings or rotations;
// conditions are read only where a switch chooses, and "requiredFeatures"
// counts for nothing (as in SVG 2).
//
// The converter throws nothing; a conversion leaves the report's position,
// unit, font and graphics state as they were.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/pdf/pdf_types.h>
#include <aquacommon/svg/svg_bounds.h>
#include <aquacommon/svg/svg_drawing.h>
#include <aquacommon/svg/svg_path_parser.h>
#include <aquacommon/svg/svg_style.h>
#include <aquacommon/svg/svg_style_sheet.h>
#include <aquacommon/svg/svg_work.h>

#include <wx/colour.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

class wxXmlNode;
class DelvarisReport;

namespace aquacommon::svg {
struct Outline;
struct TextLayout;
} // namespace aquacommon::svg

class AQUACOMMON_EXPORT SvgToPdfConverter {
public:
    SvgToPdfConverter();
    ~SvgToPdfConverter();
    SvgToPdfConverter(const SvgToPdfConverter&) = delete;
    SvgToPdfConverter& operator=(const SvgToPdfConverter&) = delete;

    /// Draws the drawing whose root element is `root` onto the report's
    /// current page. (x, y) is the offset of the target rectangle from the
    /// report's current position and (width, height) its size, all in the
    /// report's user unit. The drawing's viewBox (or, without one, its width
    /// and height) is fitted into that rectangle as its preserveAspectRatio
    /// says (by default scaled uniformly and centred) and clipped to it;
    /// without a positive target size it is drawn at its own size (one user
    /// unit 0.75 pt). A drawing may be converted again: nothing of an
    /// earlier one is kept. False, drawing nothing, when root or report is
    /// null; true otherwise.
    bool ConvertSvgToPdf(wxXmlNode* root, DelvarisReport* report, double x, double y, double width, double height);

    // ---- The bounds of one drawing ------------------------------------------------
    // A drawing comes from outside: what one conversion does is bounded (see
    // aquacommon/svg/svg_bounds.h), so a drawing whose references multiply
    // ("use" of groups of "use"s), or that is merely huge, ends in seconds
    // with bounded memory.
    static constexpr std::size_t kMaxDrawnElements = aquacommon::svg::kMaxDrawnElements;
    static constexpr std::size_t kMaxTextRead = aquacommon::svg::kMaxTextRead;
    static constexpr std::size_t kMaxAttributes = aquacommon::svg::kMaxAttributes;
    static constexpr std::size_t kMaxPathData = aquacommon::svg::kMaxPathData;
    /// What the last conversion painted, in areas of the drawing (see
    /// aquacommon::svg::kMaxPaintedAreas).
    double PaintedAreas() const { return m_painted; }
    /// Every conversion has a budget of work (see aquacommon/svg/svg_work.h):
    /// by default one of its own, set from the size of the drawing's tree.
    /// With a meter set here, the conversions until the next call charge that
    /// meter instead, as do the style rules read and the styles resolved
    /// outside a conversion: a reader that draws the drawing in several
    /// passes gives them one budget. The meter is the caller's and must
    /// outlive its use; null goes back to a budget of each conversion's own.
    void SetWorkMeter(aquacommon::WorkMeter* meter);
    /// The work the last conversion charged, in units of its meter.
    double WorkUsed() const { return m_workUsed; }
    /// The class rules of the drawing, read beforehand (see
    /// SvgStyleSheet): the conversions until the next call take them
    /// instead of reading the drawing's style elements again, and so do the
    /// styles resolved outside a conversion; null goes back to reading them
    /// with each conversion. For a reader that reads a drawing's style
    /// sheets once and draws it in several passes.
    void SetStyleSheet(std::shared_ptr<const aquacommon::svg::SvgStyleSheet> sheet);
    /// Whether the conversions draw the drawing's "text" elements (by
    /// default they do): a reader that draws the texts itself, with values
    /// of its own, draws the rest of the drawing without them, and the
    /// drawing is not changed.
    void SetDrawTexts(bool draw) { m_drawTexts = draw; }

    // ---- Attribute values ------------------------------------------------------
    /// The attribute as a length in user units: a number, optionally with
    /// "px", "pt", "pc", "mm", "cm" or "in" (converted at 96 units per inch);
    /// the default when it is absent or is not such a length (e.g. "50%").
    double ParseLength(const wxXmlNode* node, const wxString& name, double defaultValue) const;
    /// A transform list (functions separated by blanks or commas) as one
    /// matrix; the identity when the text is not a valid list.
    SvgMatrix ParseTransform(const wxString& text) const;
    /// "#rgb", "#rrggbb", "rgb(r, g, b)" (integers or percentages, clamped
    /// to 0..255) or a colour keyword of SVG (any case); black otherwise.
    wxColour ParseColour(const wxString& text) const;
    /// The id in "url(#id)", or the text itself.
    wxString ExtractUrlId(const wxString& text) const;
    /// Adds the class rules of a "style" element (".a, .b { ... }"; CSS
    /// comments and other selectors are skipped) to the converter's own
    /// rules (see SvgStyleSheet::Add). Rules apply in the order they were
    /// read; several rules of one class add up. A conversion starts with no
    /// rules but those of its drawing.
    void ParseStyleElement(const wxXmlNode* node);
    /// The paint of an element: the parent's (inherited) paint, or SVG's
    /// initial paint (stroke width 1, the rest as SvgStyle's defaults), then
    /// the presentation attributes, the class rules of each of its classes,
    /// and its "style" attribute; each names only what it sets, "inherit"
    /// takes the parent's value.
    SvgStyle ResolveStyle(const wxXmlNode* node, const SvgStyle* parent = nullptr) const;
    /// The font of an element, resolved like its paint (attributes, classes,
    /// style attribute) from the parent's font or SvgTextStyle's defaults.
    SvgTextStyle ResolveTextStyle(const wxXmlNode* node, const SvgTextStyle* parent = nullptr) const;
    /// The draw-style code of a paint: 1 stroke, 2 fill, 3 both, 0 none. The
    /// fill is on unless it is "none" (no fill given means black); the
    /// stroke is on when given, not "none" and of a width above 0.
    int GetDrawStyle(const SvgStyle& style) const;
    /// The content of the node's own text and character-data children.
    static wxString GetTextContent(const wxXmlNode* node);
    /// False for an element whose "display" is "none" (its attribute, class
    /// rules or style attribute).
    bool IsDisplayed(const wxXmlNode* node) const;
    /// The child a "switch" element draws: its first child element that
    /// SVG may draw there and whose conditions hold. A "requiredExtensions"
    /// never holds (we know of no extension); a "systemLanguage" holds when it
    /// names English, the language the drawings are written in (their texts
    /// are translated when drawn). Null when no child holds, or when the
    /// drawing's budget of work ends before one is found. A switch's
    /// children are looked at once per conversion (its choice is kept), and
    /// that costs the budget what it reads.
    const wxXmlNode* ChosenChild(const wxXmlNode* switchNode) const;
    /// Where a nested "svg" element (`svg`, as SvgDrawing::Read reads it)
    /// puts its content: its viewport is (width, height) at (x, y) in the
    /// parent's user units (a missing width or height is the parent
    /// viewport's, `parentWidth` x `parentHeight`, a percentage a share of
    /// it), `content` maps the content's user units into the viewport (its
    /// viewBox fitted as its preserveAspectRatio says; the identity without
    /// one), and (contentWidth, contentHeight) is the viewport of the
    /// content (its viewBox's size, else its own). The content is clipped
    /// to the viewport. False when it shows nothing: a viewport or viewBox
    /// without area, or numbers beyond finite ones. What the element says
    /// was read once, with it; this reads nothing of the drawing again.
    static bool NestedViewport(const aquacommon::svg::SvgElement& svg, double parentWidth, double parentHeight,
                               SvgMatrix& content, double& x, double& y, double& width, double& height,
                               double& contentWidth, double& contentHeight);

private:
    using Element = aquacommon::svg::SvgElement;
    struct Inherited {
        SvgStyle paint;
        SvgTextStyle font;
    };
    /// What ApplyStyle set: the code for the shape call and a gradient fill
    /// to paint before it.
    struct Applied {
        int code = 0;
        const wxXmlNode* fillGradient = nullptr;
    };
    /// The reading of the drawing under way, or of the elements whose style
    /// is asked outside a conversion.
    aquacommon::svg::SvgDrawing& Drawing() const;
    void Register(const wxXmlNode* root);
    void RenderElement(const wxXmlNode* node, DelvarisReport& report, const Inherited& inherited, int depth);
    void RenderChildren(const wxXmlNode* node, DelvarisReport& report, const Inherited& inherited, int depth);
    void RenderUse(const wxXmlNode* node, const Element& use, DelvarisReport& report, const Inherited& inherited,
                   int depth);
    void RenderNestedSvg(const wxXmlNode* node, const Element& svg, DelvarisReport& report, const Inherited& inherited,
                         int depth);
    /// Sets the clip of the clip path; false (nothing pushed) when it shows nothing to clip by.
    bool ApplyClipPath(const wxXmlNode* clipPath, DelvarisReport& report);
    /// Clips to a rectangle of the current user units (a viewport), counting
    /// it in the chain of clips.
    void ClipToRect(double x, double y, double w, double h, DelvarisReport& report);

    Applied ApplyStyle(const SvgStyle& style, DelvarisReport& report);
    void PaintShape(const SvgStyle& style, DelvarisReport& report, const aquacommon::svg::Outline& outline);
    void RenderPath(const Element& e, const wxXmlNode* node, DelvarisReport& report, const SvgStyle& style);
    void RenderRect(const Element& e, const wxXmlNode* node, DelvarisReport& report, const SvgStyle& style);
    void RenderCircle(const Element& e, const wxXmlNode* node, DelvarisReport& report, const SvgStyle& style);
    void RenderEllipse(const Element& e, const wxXmlNode* node, DelvarisReport& report, const SvgStyle& style);
    void RenderLine(const Element& e, DelvarisReport& report, const SvgStyle& style);
    void RenderPolyline(const Element& e, const wxXmlNode* node, DelvarisReport& report, const SvgStyle& style);
    void RenderText(const Element& e, const wxXmlNode* node, DelvarisReport& report, const Inherited& inherited);
    void RenderTextSpan(const wxXmlNode* node, aquacommon::svg::TextLayout& layout, const SvgTextStyle& font,
                        const SvgStyle& paint, DelvarisReport& report, int depth);
    void CollectText(const wxXmlNode* node, aquacommon::svg::TextLayout& layout, const SvgTextStyle& font,
                     const SvgStyle& paint, DelvarisReport& report, int depth);
    void ApplyTextStyle(const SvgTextStyle& font, const SvgStyle& paint, DelvarisReport& report);
    /// Draws the text chunk gathered so far (anchored as its start says).
    void FlushText(aquacommon::svg::TextLayout& layout, DelvarisReport& report);
    /// Starts a new text chunk at x and/or y (the others continue).
    void NewTextChunk(aquacommon::svg::TextLayout& layout, const Element& e, const SvgTextStyle& font,
                      DelvarisReport& report);
    /// The outline of a shape element (for clipping and gradients); empty
    /// for elements without one.
    aquacommon::svg::Outline ShapeOutline(const wxXmlNode* node, const Element& e);

    /// The handle of the gradient in its own coordinates, registered once;
    /// -1 when it has no stop.
    int CreateGradient(const wxXmlNode* node, DelvarisReport& report);
    void PaintGradient(const wxXmlNode* gradient, const aquacommon::svg::Outline& outline, DelvarisReport& report);

    /// Why an element or the rest of a drawing is not drawn (bits).
    enum Refusal : unsigned {
        kManyAttributes = 1,
        kLongPathData = 2,
        kManyElements = 4,
        kMuchText = 8,
        kMuchPainting = 16,
        kManyFonts = 32,
        kLongText = 64,
        kMuchTextLaidOut = 128,
        kMuchWork = 256,
        kNoMemory = 512,
        kLongValue = 1024,
        kManyGradientColours = 2048,
        kManyDashes = 4096,
    };
    /// Counts an element about to be drawn against the bounds, reading it
    /// (once); null when it is not to be drawn.
    const Element* Admit(const wxXmlNode* node);
    /// Admit for a gradient and each gradient it refers to.
    bool AdmitGradient(const wxXmlNode* gradient);
    /// Counts text about to be read; false when it is beyond the bound.
    bool ReadText(std::size_t characters);
    /// Logs what the reading of the drawing refused since last asked.
    void TakeNotices();
    /// Counts painting the box (x0, y0)-(x1, y1) of the current user units,
    /// widened by the stroke of `style` where `code` strokes, once for the
    /// gradient and once for the paint that `applied` sets, against the
    /// painted area and the drawing's meter, with the edges of the outline
    /// `edges` (pairs of points) traced and, where it strokes, the outline
    /// the stroke makes along `line` (the outline's edges where null);
    /// `segments` is what the painter makes of the outline (lines, and the
    /// lines of its curves; without it, one for each point of `edges`), and
    /// `points` the points written out for it (without it, those of
    /// `edges`: a shape drawn by curves of its own, a circle, says its own).
    /// Each painting is charged besides for the chain of clips it is drawn
    /// under, which the painter compares and writes out with it. A stroke of
    /// more dashes than one stroke may have is set solid on the report
    /// (logged). `rectilinear`: the stroked outline's edges all run along
    /// the axes of the current user units, so that its joins reach no
    /// farther than half its width (else a miter may reach as far as the
    /// miter limit lets it, and the graphics library takes the stroke's
    /// extents so wide). False when it is beyond the bound (the drawing
    /// stops).
    bool PaintFits(DelvarisReport& report, double x0, double y0, double x1, double y1, const SvgStyle& style,
                   const Applied& applied, const std::vector<double>* edges = nullptr,
                   const std::vector<double>* line = nullptr, double segments = -1, double points = -1,
                   bool rectilinear = false);
    /// What painting one area costs in the paint `applied` fills with (a
    /// gradient costs by its kind).
    double FillAreaWork(const Applied& applied);
    /// Whether a text in this font may be drawn: one of the fonts the
    /// drawing already uses, or a new one within the bound (logged beyond);
    /// `index` receives the font's number among the drawing's.
    bool FontFits(const std::tuple<wxString, wxString, double>& key, std::size_t& index);
    /// A font as the text library tells fonts apart: families, style letters, size.
    static std::tuple<wxString, wxString, double> FontKey(const SvgTextStyle& font);
    /// The report's style letters of a font: "B" bold, "I" italic, "U" underlined.
    static wxString StyleLetters(const SvgTextStyle& font);
    /// The points of the outlines of the text's glyphs in the font set on
    /// the report (the font number `font`), each glyph's looked up once.
    /// False when the budget ended the look-ups.
    bool GlyphPoints(const wxString& text, std::size_t font, DelvarisReport& report, double& points);
    /// Logs the reason once per conversion; a drawing bound stops the drawing.
    void Refuse(Refusal reason) const;
    /// Charges the drawing's meter; false (the drawing stops) when its budget
    /// is spent. Const: resolving a style costs work too.
    bool Work(double units) const;
    /// Charges `copies` copies of the boxes of the clip in force: the
    /// graphics library copies them whenever it saves its state (a
    /// transform, a clip set inside another) and cuts them for a clip set
    /// inside. False when the budget is spent.
    bool CopiesClip(double copies) const;
    /// The edges a painter makes of the outline (in current user units): a
    /// line each, a curve as many lines as the largest canvas needs.
    double PaintedEdges(const aquacommon::svg::Outline& outline) const;
    /// The closes of the outline's subpaths: each is written out as a point
    /// is, and costs what a point does.
    static double Closes(const aquacommon::svg::Outline& outline);
    /// The length of the outline through `points` (pairs) in target units.
    double TargetLength(const std::vector<double>& points) const;
    /// Whether the current user units are turned against the target's axes
    /// (a rectangle is then no rectangle of the page).
    bool Turned() const;

    SvgPathParser m_parser;
    SvgViewBox m_viewBox;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    /// The reading of the drawing under way (or of the elements asked
    /// outside a conversion).
    mutable std::unique_ptr<aquacommon::svg::SvgDrawing> m_drawing;
    /// Gradient handles in each gradient's own coordinates.
    std::unordered_map<const wxXmlNode*, int> m_ownGradients;
    /// Handles of gradients mapped onto a square (x, y, side) of their space.
    std::map<std::tuple<const wxXmlNode*, double, double, double>, int> m_placedGradients;
    /// The class rules read with the drawing, and those set with SetStyleSheet.
    std::shared_ptr<aquacommon::svg::SvgStyleSheet> m_ownSheet;
    std::shared_ptr<const aquacommon::svg::SvgStyleSheet> m_givenSheet;
    /// The chain of "use" elements being drawn (a reference to one of them
    /// would never end).
    std::vector<const wxXmlNode*> m_useChain;
    /// What the conversion has drawn and read, against the bounds.
    std::size_t m_drawn = 0;
    std::size_t m_textRead = 0;
    /// Painted area in areas of the drawing, against kMaxPaintedAreas.
    double m_painted = 0;
    /// The colour functions of the document's writer that the gradients of
    /// the drawing added, against kMaxGradientColours.
    std::size_t m_colourFunctions = 0;
    /// From the current user units to the points of the target (its top-left
    /// corner the origin), and the drawing's area there; what is painted
    /// outside it does not count.
    SvgMatrix m_toTarget;
    double m_areaX0 = 0, m_areaY0 = 0, m_areaX1 = 0, m_areaY1 = 0;
    /// The edges of the clips that clip what is drawn now and are no
    /// rectangles of the page: the painter intersects every outline painted
    /// with them.
    double m_clipEdges = 0;
    /// The boxes the graphics library keeps for the clip what is drawn now
    /// is drawn under (PdfDocument::ClipBoxes): every call copies them.
    double m_clipBoxes = 0;
    /// The document the conversion under way draws into.
    DelvarisReport* m_report = nullptr;
    /// The clips that clip what is drawn now, and their points: the painter
    /// compares the chain with the one before and writes it out again
    /// whenever it changes, for every shape.
    double m_clipChain = 0;
    double m_clipChainPoints = 0;
    /// The viewport of the content being drawn, in its user units (for the
    /// size of nested drawings).
    double m_viewportWidth = 0, m_viewportHeight = 0;
    /// The fonts used so far (family list, style letters, size) and their numbers.
    std::map<std::tuple<wxString, wxString, double>, std::size_t> m_fonts;
    /// The points of each glyph's outline, by font number and character.
    std::unordered_map<std::uint64_t, double> m_glyphPoints;
    /// Characters of text laid out, against kMaxTextLaidOut.
    std::size_t m_textLaidOut = 0;
    mutable bool m_stopped = false;
    mutable unsigned m_refused = 0; ///< Refusal bits already logged
    /// The fonts the texts used, as the text library keeps them: twice the
    /// font's number, plus one for a text with characters no installed font
    /// has (looked up anew, every installed font tried).
    aquacommon::svg::FontUse<std::size_t> m_fontUse;
    /// The glyphs the text library renders for the texts' layout, and loads
    /// again once the graphics library has dropped them (the document's
    /// writer's loads among them).
    aquacommon::svg::GlyphRendering<std::size_t> m_rendering;
    /// The glyphs embedded in each font (family and style letters).
    aquacommon::svg::GlyphEmbedding<std::pair<wxString, wxString>> m_embedding;
    /// The fonts asked of the text library, by folded family list and style
    /// letters, against the fonts alike it compares each new one with.
    aquacommon::svg::FontsAlike<std::pair<wxString, wxString>> m_fontsAlike;
    /// The meter of the conversion under way (null outside one without a
    /// meter set), the one set with SetWorkMeter, and a conversion's own.
    aquacommon::WorkMeter* m_meter = nullptr;
    aquacommon::WorkMeter* m_sharedMeter = nullptr;
    std::optional<aquacommon::WorkMeter> m_ownMeter;
    double m_workUsed = 0;
    bool m_drawTexts = true;
};
