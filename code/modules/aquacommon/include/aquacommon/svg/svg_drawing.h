#pragma once
// The reading of one SVG drawing that every reader of it shares: the
// report's converter (and the views' canvas, which is the converter's
// drawing turned into pixels) and the views' reader of texts and pictures.
// Each element is read once, when a reader first meets it, into what its
// attributes mean: its kind, its declared style (svg_style.h), its
// transform, the clip path and the element it refers to, the numbers of its
// geometry, and, for paths and polygons, its outline. A reader that draws
// the element again (through references, at every use) takes that meaning
// and never reads the text again, so a long value costs its reading once.
// The ids of the drawing are indexed once; text nodes are known blank or not
// once; a switch chooses once; a gradient's stops and geometry, its own or
// those of the gradients it refers to, are read once.
//
// Everything read is charged to the drawing's budget of work (see
// svg_work.h) through the callable the reader gives; what a bound refused
// is said through notices the reader takes and logs in its own words.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/svg/svg_path_parser.h>
#include <aquacommon/svg/svg_style.h>

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class wxXmlNode;

/// One stop of a gradient: its position (0 to 1, never below the stop
/// before it) and colour.
struct SvgGradientStop {
    double offset = 0.0;
    PdfColour colour;
};

namespace aquacommon::svg {

struct Outline;
class SvgStyleSheet;

/// The elements the readers tell apart by name.
enum class ElementKind : unsigned char {
    Other,
    Group,  ///< "g"
    Anchor, ///< "a": a group, or a span within a text
    Use,
    Switch,
    Svg,
    Symbol,
    Path,
    Rect,
    Circle,
    Ellipse,
    Line,
    Polyline,
    Polygon,
    Text,
    Span, ///< "tspan"
    Image,
    ClipPath,
    LinearGradient,
    RadialGradient,
    Stop,
    Style,
};

AQUACOMMON_EXPORT ElementKind KindOf(const wxString& name);

/// How a viewBox is fitted into its viewport (preserveAspectRatio): where
/// it goes in the room its scale leaves (0, 0.5 or 1 of it along each
/// axis), stretched to fill it (`none`), or scaled to cover it (`slice`)
/// rather than to fit.
struct SvgPlacement {
    double alignX = 0.5;
    double alignY = 0.5;
    bool none = false;
    bool slice = false;
};

/// What a nested "svg" says of its viewport (see
/// SvgToPdfConverter::NestedViewport), read once with it.
struct SvgViewport {
    /// How a width or height reads: a length, a percentage of the parent
    /// viewport's, or (missing, or no length) the parent viewport's whole.
    enum class Extent : unsigned char { Parent, Percent, Length };
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    Extent widthExtent = Extent::Parent;
    Extent heightExtent = Extent::Parent;
    /// Its viewBox; not valid when it gives none, or one that does not read.
    SvgViewBox viewBox;
    SvgPlacement placement;
};

/// What one element says, read once.
struct SvgElement {
    ElementKind kind = ElementKind::Other;
    /// More attributes than kMaxAttributes: neither it nor its content is
    /// drawn (nothing else of it was read).
    bool refused = false;
    std::size_t attributes = 0;
    /// Characters of its attribute values.
    std::size_t characters = 0;
    SvgDeclared declared;
    /// A "transform" was given: `transform` is its matrix (the identity for
    /// a list that does not read).
    bool hasTransform = false;
    SvgMatrix transform;
    /// The clip path its "clip-path" names; null for none.
    const wxXmlNode* clipPath = nullptr;
    /// The element its "href" (or "xlink:href") names: of a use its target,
    /// of a gradient the gradient it takes stops and attributes from.
    const wxXmlNode* href = nullptr;
    /// The numbers of its geometry, by kind: rect x y width height rx ry;
    /// circle cx cy r; ellipse cx cy rx ry; line x1 y1 x2 y2; use x y;
    /// image x y width height; text and tspan the first of x y dx dy.
    double numbers[6] = {};
    /// Of a text or tspan: whether it gives an x and a y of its own.
    bool hasX = false;
    bool hasY = false;
    /// Of a path, polygon or polyline: the outline, once read (see
    /// SvgDrawing::OutlineOf); null when it has none.
    std::shared_ptr<const Outline> outline;
    bool outlineRead = false;
    /// Of a path, polygon or polyline: whether it gives path data at all.
    bool hasPathData = false;
    /// Of a nested "svg": its viewport.
    std::unique_ptr<const SvgViewport> viewport;

    bool Displayed() const { return !declared.displayNone; }
};

/// A gradient as it paints, its own attributes or those of the gradients it
/// refers to, read once.
struct SvgGradient {
    bool radial = false;
    /// Its space: the user space of the shape it paints, or the shape's
    /// bounding box.
    bool userSpace = false;
    bool hasTransform = false;
    SvgMatrix transform;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 0;                          ///< linear
    double cx = 0.5, cy = 0.5, r = 0.5, fx = 0.5, fy = 0.5, fr = 0; ///< radial
    /// Its stops, its own or those of the first gradient it refers to that
    /// has some (shared by every gradient that takes them); null for none.
    std::shared_ptr<const std::vector<SvgGradientStop>> stops;
};

/// How many gradients may refer to each other in a chain.
inline constexpr std::size_t kMaxGradientReferences = 16;

class AQUACOMMON_EXPORT SvgDrawing {
public:
    /// Charges units of work; false when the drawing's budget does not hold them.
    using Work = std::function<bool(double)>;
    /// What a reading refused, for the reader to say once in its words.
    enum Notice : unsigned {
        kLongValue = 1,      ///< a value longer than kMaxValueLength was not read
        kLongPathData = 2,   ///< path data beyond kMaxPathData: the shape is not drawn
        kManyAttributes = 4, ///< an element of more than kMaxAttributes attributes
    };

    /// A reading whose class rules are `sheet` (null: none) and whose work
    /// is charged through `work`.
    SvgDrawing(Work work, std::shared_ptr<const SvgStyleSheet> sheet);
    ~SvgDrawing();
    SvgDrawing(const SvgDrawing&) = delete;
    SvgDrawing& operator=(const SvgDrawing&) = delete;

    /// Indexes the ids of the elements under `root` (the first element with
    /// an id wins), each node and each id's characters charged; `visit`,
    /// when given, sees each element too (a reader that reads its style
    /// sheets on the way). False when the budget ended the walk.
    bool IndexIds(const wxXmlNode* root, const std::function<bool(const wxXmlNode*)>& visit = {});
    /// The element with the id; null for none. Charged by the id's length.
    const wxXmlNode* ById(const wxString& id);
    /// The element `node` reads as, read once; null when the budget ended
    /// its reading (or `node` is no element).
    const SvgElement* Read(const wxXmlNode* node);
    /// The outline of a path, polygon or polyline, read once (charged by its
    /// characters) with the element; null for none (no points, numbers
    /// beyond finite ones, path data beyond kMaxPathData).
    const Outline* OutlineOf(const wxXmlNode* node);
    /// Whether a text node holds only blanks, read once per node.
    bool Blank(const wxXmlNode* textNode);
    /// The child a switch draws (see SvgToPdfConverter::ChosenChild), chosen once.
    const wxXmlNode* Chosen(const wxXmlNode* switchNode);
    /// The gradient `node` paints as, read once; null when it is no gradient
    /// or the budget ended its reading.
    const SvgGradient* Gradient(const wxXmlNode* node);
    /// A class rule's paint with its reference resolved, once per value.
    const SvgValue& Resolved(const SvgValue& value);

    /// Characters of attributes read so far (each element's once).
    std::size_t CharactersRead() const { return m_characters; }
    /// The notices since the last call (Notice bits).
    unsigned TakeNotices() {
        const unsigned notices = m_notices;
        m_notices = 0;
        return notices;
    }
    const SvgStyleSheet* Sheet() const { return m_sheet.get(); }

private:
    bool Charge(double units) { return m_work(units); }
    /// Charges what is kept for the rest of the drawing, `bytes` of memory.
    bool Keep(std::size_t bytes);
    /// A declaration's value as the drawing reads it: its reference
    /// resolved; noticed when too long.
    void Declare(SvgElement& element, SvgProperty property, const wxString& text);
    void ResolveReference(SvgValue& value);
    const wxXmlNode* GradientReference(const wxXmlNode* node);
    /// What one gradient element gives of its own, read once.
    struct GradientOwn {
        enum Slot { kX1, kY1, kX2, kY2, kCx, kCy, kR, kFx, kFy, kFr, kSlots };
        bool given[kSlots] = {};
        bool readable[kSlots] = {};
        double numbers[kSlots] = {};
        bool unitsGiven = false;
        bool userSpace = false;
        bool hasTransform = false;
        bool transformValid = false;
        SvgMatrix transform;
    };
    const GradientOwn* OwnGradientValues(const wxXmlNode* node);

    Work m_work;
    std::shared_ptr<const SvgStyleSheet> m_sheet;
    struct Index;
    std::unique_ptr<Index> m_ids;
    std::unordered_map<const wxXmlNode*, SvgElement> m_elements;
    std::unordered_map<const wxXmlNode*, bool> m_blank;
    std::unordered_map<const wxXmlNode*, const wxXmlNode*> m_chosen;
    std::unordered_map<const wxXmlNode*, std::unique_ptr<SvgGradient>> m_gradients;
    std::unordered_map<const wxXmlNode*, std::shared_ptr<const std::vector<SvgGradientStop>>> m_ownStops;
    std::unordered_map<const wxXmlNode*, GradientOwn> m_gradientOwn;
    std::unordered_map<const SvgValue*, SvgValue> m_resolved;
    std::size_t m_characters = 0;
    unsigned m_notices = 0;
    SvgPathParser m_parser;
};

} // namespace aquacommon::svg
