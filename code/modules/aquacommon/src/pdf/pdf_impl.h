#pragma once
// Internal state of PdfDocument, shared by the sources of the PDF layer.
#include <aquacommon/pdf/pdf_document.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace aquacommon::pdf {

/// Texts longer than this many characters are measured and drawn piece by
/// piece: such a text is laid out only where it can be seen.
constexpr std::size_t kLongText = 256;

/// What drawing a shaped line costs beyond the line itself, counted over
/// its glyphs.
struct GlyphCounts {
    /// Glyphs the document places one by one: a mark on its letter (no
    /// advance of its own, or moved off the pen). A run of letters is
    /// written as one string, each such glyph with a position of its own;
    /// a line of stacked marks holds hundreds of them.
    double positioned = 0;
    /// Characters no installed font has: the text library draws each as a
    /// box of its code, a frame and a string of its own for each digit (four,
    /// six beyond the first plane), each written into the page on its own.
    double missing = 0;
    /// The runs the text library cut the line into (where its script, font,
    /// direction or style changes): each is shown and written on its own.
    double runs = 0;
};

/// The glyphs of a line of a layout, counted so: one rule for lines of
/// flowing text and for cells.
GlyphCounts LineGlyphs(PangoLayoutLine* line);

/// Drawing state that StartTransform/StopTransform save and restore.
struct DrawState {
    PdfLineStyle lineStyle;
    double lineWidthPt = 0.5669; // 0.2 mm
    int cap = 0;
    int join = 0;
    double miterLimit = 10;
    std::vector<double> dashPt;
    double dashPhasePt = 0;
    PdfColour draw;
    PdfColour fill;
    PdfColour text;
    int fillRule = PDF_FILL_WINDING;
    double lineAlpha = 1;
    double fillAlpha = 1;
    int blend = PDF_BLENDMODE_NORMAL;
};

/// Text whose content depends on the page total: drawn when the document is written.
struct DeferredText {
    wxString text;
    std::string fontDescription;
    bool underline = false;
    cairo_matrix_t matrix{};
    double xPt = 0;      ///< left end of the box (or text start)
    double widthPt = 0;  ///< box width; alignment within it
    double marginPt = 0; ///< cell margin
    int align = PDF_ALIGN_LEFT;
    double baselinePt = 0;
    PdfColour colour;
    double alpha = 1;
    int renderMode = PDF_TEXT_RENDER_FILL;
};

struct LinkArea {
    double x, y, w, h; ///< points, page space
    PdfLink link;
};

/// A clip in force on a page: its outline in the page's space, with the
/// depth of the state stack it was set at (it ends when the stack is
/// popped below that depth).
struct PageClip {
    std::size_t depth = 0;
    std::shared_ptr<cairo_path_t> outline;
    cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING;
};

/// The boxes the graphics library keeps for a clip, in its own grid (a
/// unit of the device's space is 256 of it): the clip as a list of
/// rectangles that cover it without overlapping. Every drawing call under
/// the clip copies and keeps them (see pdf_clip.cpp).
using ClipBoxList = std::vector<cairo_rectangle_t>;

/// The boxes of the clip set on a recording at a depth of the state stack
/// (it ends when the stack is popped below that depth).
struct ClipBoxLevel {
    std::size_t depth = 0;
    std::shared_ptr<const ClipBoxList> boxes;
    /// The points of the outlines of the clips in force that the graphics
    /// library keeps as outlines (those whose edges do not run along the
    /// device's axes): the writer writes them with the boxes.
    double outlinePoints = 0;
    /// Tells the clips apart (never 0): the writer writes a call's clip
    /// again when it is another clip than the last call's.
    std::uint64_t id = 0;
};

/// A drawing call as the document's writer sets its clip: the recording
/// it is in, the clip it is made under (ClipBoxLevel::id) and its extents
/// in whole units of the device's space.
struct ClipCall {
    const cairo_surface_t* surface = nullptr;
    std::uint64_t clip = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const ClipCall&) const = default;
};

/// What a page shows before its current recording, in order: what was
/// drawn on the page itself up to a guarded drawing, and the guarded
/// drawing, shown under the clips that were in force around it. The
/// document's writer can thus leave out a drawing it refuses and write
/// the rest of the page.
struct PagePiece {
    cairo_surface_t* surface = nullptr;
    bool drawing = false;
    std::vector<PageClip> clips; ///< a drawing's
};

/// The finished pages a document keeps until it ends, more than the
/// report of a large project has (some 300 pages are its largest), written
/// whole then, as a document of few pages is. Beyond them its finished
/// pages are written to the file as they finish and leave memory, this many
/// at a time: a document of any number of pages holds at most some 290.
/// Such a file is larger by some 1.3 KB a page written so (its page totals
/// are moved onto the pages by an update; see MoveLastPagesOnto).
constexpr std::size_t kPagesKept = 256;
constexpr std::size_t kPagesWrittenTogether = 32;
/// The most work (units of the meter that saw them drawn, Canvas::units)
/// the finished pages a document holds unwritten may have cost: beyond it
/// they are written as pages beyond kPagesKept are, whatever their number.
/// Writing a page costs with what it holds (a page of marks on their
/// letters, each written with a position of its own, some 130 ms), so a few
/// dear pages kept to the end would be written after the meter that paid
/// for them stopped, beyond its ceiling of processor time: 54 pages of
/// such marks took 7 s to write when the document ended. An honest page
/// costs some 500,000 units (a page of the appendix' rows), a page of
/// drawings a few million (the sample report's 9.8 million units in all
/// stay within it); a document beyond it is written so, with the same
/// pages.
constexpr double kUnitsKept = 64e6;

/// The writer of a document whose pages are written as they finish: the
/// file so far, and what it writes when the document ends.
struct PageStream {
    std::string out;
    cairo_surface_t* pdf = nullptr;
    /// The writer failed on what it was given, after its trials took it:
    /// nothing of the document can be written.
    bool failed = false;
    /// Pages written empty, and pages of drawings left out, for the warnings.
    std::vector<std::size_t> emptyPages;
    std::vector<std::size_t> refusedOn;
    /// The pages written whose page-total texts, or links to pages not known
    /// then, are written when the document ends: each on a page of its own
    /// after the document's pages, then moved onto its page.
    std::vector<std::size_t> later;

    PageStream() = default;
    PageStream(const PageStream&) = delete;
    PageStream& operator=(const PageStream&) = delete;
    ~PageStream() {
        if (pdf) cairo_surface_destroy(pdf);
    }
};

/// Moves, in a file the writer wrote whole, each of its last
/// `pages.size()` pages onto the page its entry names (an index of the
/// pages before them), drawn over that page's content, with its links, and
/// leaves the moved pages out of the document: an update appended to the
/// file, which keeps its earlier objects as they are (pdf_page_stream.cpp).
/// False, the file unchanged, when it is not as the writer writes files.
bool MoveLastPagesOnto(std::string& pdf, const std::vector<std::size_t>& pages);

/// Marks free, in the cross-reference table of a file the writer wrote, the
/// objects it lists as written that it never wrote: the graphics library
/// reserves a structure element for each link and leaves it out, listed at
/// the offset of whatever it wrote next, and a strict reader then takes the
/// file for damaged and repairs it. References to such an object read as
/// null, as they do to any object not in the file. A file not as the writer
/// writes it is left as it is.
void FreeObjectsNeverWritten(std::string& pdf);

/// A recording target: a page or a template.
struct Canvas {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    double widthPt = 0;
    double heightPt = 0;
    int orientation = wxPORTRAIT;
    std::vector<std::string> log;
    std::vector<DeferredText> deferred;
    std::vector<LinkArea> links;
    std::vector<DrawState> stack; ///< pushed states of this canvas
    /// States below this many belong to drawings outside the guarded drawing
    /// that is open on this canvas; a pop never reaches them.
    std::size_t floor = 0;
    /// The records of the guarded drawings painted onto this canvas. The
    /// canvas' record refers to them; destroyed before it, each would be
    /// copied whole first.
    std::vector<cairo_surface_t*> painted;
    /// A page keeps its guarded drawings apart from its own recording (see
    /// PagePiece); a template shows them in its recording.
    bool page = false;
    std::vector<PagePiece> pieces;
    /// Guarded drawings open on this canvas.
    int guardedOpen = 0;
    /// The transform in force where each state of the stack was pushed, and
    /// the clips in force on a page outside its guarded drawings: what the
    /// page's recording goes on from after a guarded drawing.
    std::vector<cairo_matrix_t> matrices;
    std::vector<PageClip> clips;
    /// The boxes of the clips set on the canvas's recordings, innermost
    /// last: those at a depth up to `floor` belong to the recording a
    /// guarded drawing replaced while it is open.
    std::vector<ClipBoxLevel> clipBoxes;

    /// Drawn on past the layer's bounds on what the document's writer is
    /// handed: through a device context, or a guarded drawing (a template
    /// with such drawing passes it on to the canvas that shows it).
    bool unchecked = false;
    /// A page written to the file before the document ends (see
    /// PageStream): its drawing has left memory; its size, its operation
    /// log, its page-total texts and its links to pages not known when it
    /// was written stay, written when the document ends.
    bool written = false;
    /// The units of work the document's meter was charged while this page
    /// was the last one (0 where it is not known): what its writing counts
    /// toward the meter's next reading of the clock.
    double units = 0;

    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() { Release(); }
    /// Frees the drawing: the recordings and the state kept to go on
    /// drawing, not the page-total texts and links.
    void Release() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) cairo_surface_destroy(piece->surface);
        // The later records show the earlier ones: they go first.
        for (auto record = painted.rbegin(); record != painted.rend(); ++record) cairo_surface_destroy(*record);
        cr = nullptr;
        surface = nullptr;
        pieces.clear();
        painted.clear();
        stack.clear();
        matrices.clear();
        clips.clear();
        clipBoxes.clear();
    }
};

/// A guarded drawing while it is open: the canvas draws into a recording of
/// its own, and these are the canvas' surface and context it replaced.
struct GuardedDrawing {
    Canvas* canvas = nullptr; ///< null when there was nothing to draw on
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::size_t floor = 0;
};

struct Template {
    Canvas canvas;
    double xPt = 0, yPt = 0, wPt = 0, hPt = 0;
    double savedX = 0, savedY = 0;
    bool savedAutoBreak = false;
};

struct ImageEntry {
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
};

struct Bookmark {
    wxString text;
    int level = 0;
    int page = 1;
    double yPt = 0;
};

struct FontSpec {
    wxString family; ///< as the caller named it
    wxString style;  ///< upper case letters B, I, U
    double sizePt = 12;
};

/// What the document warns of once: the kinds of values the layer bounds
/// or replaces before the graphics and font libraries see them.
enum Warning : unsigned {
    kWarnCharacters = 1,
    kWarnTextSize = 2,
    kWarnLineWidth = 4,
    kWarnFlatStroke = 8,
    kWarnTinyText = 16,
    kWarnClipBoxes = 32,
    kWarnBeyondReach = 64,
};

/// The largest size of glyphs a text is drawn at along any axis of the
/// page, and the largest size it is laid out at, in points: half what the
/// font library takes (sizes up to 65,535 pixels a side; a slanted face
/// is a little larger than its size), far beyond any page (the largest is
/// 1,191 points). A larger glyph makes the document's writer refuse the
/// whole document.
constexpr double kMaxGlyphSize = 32768;

/// The smallest size of glyphs a text is drawn at along any axis of the
/// page, in points: far below what any reader shows (a pixel at 1,200 dpi
/// is 0.06 points). A text flattened below it along one axis shows as a
/// hair at most, and no font is laid out for it.
constexpr double kMinGlyphSize = 0.001;

/// The widest stroke the document's writer is handed, in points along the
/// page's largest axis: some ten times the largest page's side. The
/// writer measures a stroked curve with a pen of as many points as the
/// square root of its width: a stroke 100,000 points wide costs it a
/// hundred times a thin one, one of 10,000,000 a thousand times and more.
constexpr double kMaxStrokeWidth = 10000;

/// The longest dash of a stroke the document's writer is handed, in points
/// along the page's smallest axis: twice the reach of the graphics library's
/// coordinates (2^23 points either way), beyond which a dash covers any line
/// it draws, in whatever direction the line runs.
constexpr double kMaxDashLength = 16777216;

/// The farthest a point of a shape, a text, a gradient's square or a
/// picture may lie from the origin of the page's device space, either way,
/// in points, when the layer hands it to the graphics library: within the
/// reach of the library's fixed-point coordinates (2^23 points, some 3 km,
/// with room for the widest stroke), beyond which they wrap around to the
/// other side of the page. Far beyond any page. What lies farther is not
/// drawn (with a warning once).
constexpr double kMaxDeviceCoordinate = 8e6;

/// The largest number, either way, of what the document's writer writes
/// as it is handed it: a gradient's coordinates and radii, the entries of
/// the transform in force. The writer writes every digit of such a number
/// (10^308 as 309 of them), and readers of the document take numbers up to
/// some 3.4 x 10^38. A gradient or a transform of larger numbers is not
/// taken.
constexpr double kMaxNumber = 1e30;

/// The largest factor by which the matrix scales a length, in any direction.
inline double LargestScale(const cairo_matrix_t& m) {
    return (std::hypot(m.xx + m.yy, m.xy - m.yx) + std::hypot(m.xx - m.yy, m.yx + m.xy)) / 2;
}

/// The smallest factor by which the matrix scales a length, in any
/// direction (0 for a matrix without one).
inline double SmallestScale(const cairo_matrix_t& m) {
    const double largest = LargestScale(m);
    return largest > 0 ? std::fabs(m.xx * m.yy - m.yx * m.xy) / largest : 0;
}

/// The longest entry of a dash list (and its phase) the document's writer is
/// handed under the transform `m`, in the units `m` maps: kMaxDashLength on
/// the page along its smallest axis, so that a longer entry, cut to it,
/// still covers any line it draws in any direction, and the list steps no
/// more dashes than it did (cut along the largest axis instead, an entry of
/// a line along the smallest would be a short dash on the page, and the
/// library would step millions of them where there was one). The writer
/// writes an entry times the matrix's largest entry: at most
/// kMaxDashLength / kMinStrokeAspect, a finite number.
inline double LongestDash(const cairo_matrix_t& m) {
    const double smallest = SmallestScale(m);
    return smallest > 0 ? kMaxDashLength / smallest : HUGE_VAL;
}

/// The dash list `dashes` and its `phase` as the document's writer is
/// handed them: each cut to `longest` (see LongestDash). The readers of
/// drawings count the dashes a stroke steps with the list so cut.
inline void CutDashes(std::vector<double>& dashes, double& phase, double longest) {
    for (double& dash : dashes) dash = std::min(dash, longest);
    phase = std::min(phase, longest);
}

/// How much more a transform a stroke is drawn under may shrink one axis of
/// the page than the other. The document's writer writes a stroke in the
/// space of that transform divided by its largest entry, and its outline in
/// that space: under a transform a billion times narrower along one axis
/// the written transform keeps some seven digits of its smaller axis, under
/// 1e-18 it is written as one that maps the page onto a line, under 1e-308
/// its outline is no number, and beyond that the writer refuses the page.
/// A stroke so flattened is a hair along the page's one axis and nothing
/// along the other.
constexpr double kMinStrokeAspect = 1e-9;

/// Whether the document's writer takes a stroke under the transform `m`.
inline bool StrokeWritable(const cairo_matrix_t& m) { return SmallestScale(m) >= kMinStrokeAspect * LargestScale(m); }

/// A number in the operation log (points, four significant digits, never
/// "-0"). Only formatted when the log is recorded.
struct Num {
    double value;
};

} // namespace aquacommon::pdf

template <>
struct fmt::formatter<aquacommon::pdf::Num> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    template <typename Context>
    auto format(aquacommon::pdf::Num n, Context& ctx) const {
        return fmt::format_to(ctx.out(), "{:.4g}", n.value == 0 ? 0.0 : n.value);
    }
};

class PdfDocument::Impl {
public:
    explicit Impl(PdfDocument& owner);
    ~Impl();

    PdfDocument& m_owner;

    // document
    double m_k = 72.0 / 25.4;
    double m_defaultWidthPt = 595.28; // portrait size
    double m_defaultHeightPt = 841.89;
    int m_defaultOrientation = wxPORTRAIT;
    std::vector<std::unique_ptr<aquacommon::pdf::Canvas>> m_pages;
    aquacommon::pdf::Canvas* m_canvas = nullptr; ///< where drawing goes (page or open template)
    std::vector<std::unique_ptr<aquacommon::pdf::Template>> m_templates;
    aquacommon::pdf::Template* m_openTemplate = nullptr;
    wxString m_alias;
    wxString m_author, m_title, m_creator;
    bool m_closed = false;
    wxMemoryOutputStream m_buffer;
    bool m_inHeader = false;
    bool m_recordOperations = false; ///< operation log for inspection; off unless asked for

    // layout
    double m_x = 0, m_y = 0, m_lasth = 0;
    double m_lMargin = 0, m_tMargin = 0, m_rMargin = 0, m_bMargin = 0;
    double m_cMargin = 0;
    bool m_autoPageBreak = true;
    double m_lineHeight = 0;
    bool m_translateMessages = false;
    /// What WriteXml charges (SetWorkMeter); null: nothing.
    aquacommon::WorkMeter* m_meter = nullptr;
    /// The meter and its units used when the last page began.
    const aquacommon::WorkMeter* m_pageMeter = nullptr;
    double m_pageStartUnits = 0;
    /// Where WriteXml stops (SetPrintLimit): the page (0: nowhere) and the
    /// height on it, and whether a call stopped there.
    int m_limitPage = 0;
    double m_limitY = 0;
    bool m_limitReached = false;
    /// Whether a line or row beginning at y of the current page would be
    /// beyond the limit; marks it reached when it is.
    bool BeyondPrintLimit(double y) {
        if (m_limitPage <= 0) return false;
        const int page = static_cast<int>(m_pages.size());
        if (page < m_limitPage || (page == m_limitPage && y < m_limitY)) return false;
        m_limitReached = true;
        return true;
    }
    /// Whether the current page is the limit's last page (or beyond it): a
    /// page begun from it would be beyond the limit.
    bool OnLastPageOfLimit() const { return m_limitPage > 0 && static_cast<int>(m_pages.size()) >= m_limitPage; }

    // drawing state
    aquacommon::pdf::DrawState m_state;
    int m_textRenderMode = PDF_TEXT_RENDER_FILL;
    bool m_clipBuilding = false;
    bool m_pathOpen = false;

    // fonts
    aquacommon::pdf::FontSpec m_font;
    bool m_fontKnown = true;
    PangoFontMap* m_fontMap = nullptr;
    PangoContext* m_context = nullptr;
    PangoLayout* m_layout = nullptr;
    PangoFontDescription* m_fontDesc = nullptr;
    PangoFontDescription* m_measureDesc = nullptr; ///< same face at the reference size
    unsigned m_fontGeneration = 0;

    // resources
    std::map<wxString, aquacommon::pdf::ImageEntry> m_images;
    std::vector<aquacommon::pdf::Bookmark> m_bookmarks;
    std::vector<std::pair<int, double>> m_linkTargets; ///< page, y in points
    std::vector<cairo_pattern_t*> m_gradients;
    /// Of each registered gradient (as m_gradients), what tells its colour
    /// functions apart in the written document: its two colours and the
    /// shape of the change between them.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, double>> m_gradientColours;
    /// Those of the gradients painted so far, and the functions they need.
    std::set<std::tuple<std::uint32_t, std::uint32_t, double>> m_paintedColours;
    std::size_t m_colourFunctions = 0;
    std::map<std::tuple<double, double, int>, int> m_alphaIds;
    std::vector<aquacommon::pdf::GuardedDrawing> m_guarded; ///< open guarded drawings, innermost last

    // helpers: pages and state (pdf_document.cpp)
    double PageWidth() const;
    double PageHeight() const;
    cairo_t* Cr() const { return m_canvas ? m_canvas->cr : nullptr; }
    /// Whether drawing calls are recorded in the operation log now.
    bool Recording() const { return m_recordOperations && m_canvas; }
    /// Adds an entry to the operation log of the canvas drawn on; formats
    /// nothing unless the document records its operations.
    template <typename... Args>
    void Log(fmt::format_string<Args...> format, Args&&... args) {
        if (Recording()) m_canvas->log.push_back(fmt::format(format, std::forward<Args>(args)...));
    }
    void BeginPage(int orientation);
    void EndPage();
    /// Counts the units of the page being drawn so far toward it, where the
    /// meter in force saw all of it (Canvas::units).
    void CountPageUnits();
    void Push();
    bool Pop();
    /// Whether `m` applied after the transform in force leaves one that cairo,
    /// and the fonts it scales through it, can invert in finite numbers; a
    /// transform that can't be inverted would put the context into its error
    /// state, which loses everything drawn after it on the page.
    bool Invertible(const cairo_matrix_t& m) const;
    /// Whether `m` applied after the transform in force is Invertible and
    /// leaves one whose entries the document's writer may be handed
    /// (kMaxNumber), which it writes with what it paints through it (a
    /// gradient, a picture, a template); false, with a warning once
    /// (WarnBeyondReach), where the entries are beyond.
    bool Writable(const cairo_matrix_t& m) const;
    /// Whether the point (xPt, yPt) of the current user space (in points)
    /// lies within kMaxDeviceCoordinate of the device's origin; false
    /// beyond, or beyond numbers.
    bool WithinReach(double xPt, double yPt) const;
    /// WithinReach for the corners of the rectangle (xPt, yPt, wPt, hPt),
    /// with a warning once (WarnBeyondReach) when one lies beyond.
    bool RectangleWithinReach(double xPt, double yPt, double wPt, double hPt) const;
    /// Logs once that what lies beyond the reach of the device's space, or
    /// is set by numbers beyond kMaxNumber, is not drawn.
    void WarnBeyondReach() const;
    /// A point of the path being built lay beyond reach: the path is not
    /// drawn (nor made a clip).
    bool m_pathBeyond = false;
    /// Ends the innermost guarded drawing (see PdfDocument::EndGuardedDrawing).
    bool EndGuarded();
    /// Ends the guarded drawings open on the canvas.
    void EndGuardedOn(const aquacommon::pdf::Canvas* canvas);
    /// Sets the paint and line style of a stroke on `cr`; false (logged once)
    /// when the document's writer can't take a stroke under the transform
    /// in force (kMinStrokeAspect): the caller strokes nothing.
    bool ApplyStroke(cairo_t* cr) const;
    void ApplyFill(cairo_t* cr) const;
    /// Paints the current path by a shape style and logs the operator.
    void PaintPath(int style);
    void PaintPath(bool fill, bool stroke, bool evenOdd, bool close);
    void CheckPageBreak(double h);
    /// Keeps the clip about to be set on a page outside its guarded
    /// drawings (the path on the context, under the filling rule).
    void KeepPageClip(cairo_t* cr, cairo_fill_rule_t rule);
    /// Makes the path on the context its clip, under the filling rule, and
    /// keeps it for the page (KeepPageClip) and its boxes for the canvas: a
    /// clip the graphics library would keep as more than kMaxClipBoxes
    /// boxes clips everything away instead (with a warning once).
    void Clip(cairo_t* cr, cairo_fill_rule_t rule);
    /// The clip in force on the current canvas's recording; null where it
    /// has none (pdf_clip.cpp).
    const aquacommon::pdf::ClipBoxLevel* ClipInForce() const;
    /// Its boxes; null where it has none.
    const aquacommon::pdf::ClipBoxList* ClipBoxesInForce() const;
    /// Whether the clip in force clips away everything drawn under it.
    bool ClipsEverything() const;
    /// The clips numbered so far (ClipBoxLevel::id), and the call whose
    /// clip the document's writer wrote last (PdfDocument::ClipWrittenFor).
    std::uint64_t m_clipIds = 0;
    aquacommon::pdf::ClipCall m_lastClipCall;
    /// What the document's writer leaves out: pages written empty, and the
    /// guarded drawings of a page (by their piece).
    struct Omission {
        std::vector<char> emptyPages;
        std::vector<std::vector<char>> drawings;
    };
    /// Paints the page as recorded, leaving out the drawings omitted.
    void PaintPage(cairo_t* cr, std::size_t page, const Omission* omission) const;
    /// Which links of a page the writer is given: all of them (their
    /// targets as they stand when the document ends); those to addresses
    /// alone (a trial, where other pages are missing); or those whose
    /// targets are known when a page is written before the document ends.
    enum class Links { All, Addresses, Known };
    /// Paints page `index` for the writer: its content, but what `omission`
    /// leaves out; its page-total texts with `total` (none for 0); its
    /// links of `links`. False when the context failed on it.
    bool DrawPage(cairo_t* cr, std::size_t index, const Omission* omission, int total, Links links);
    /// Writes the document with what is omitted left out; false (and out
    /// cleared) when the writer refuses it.
    bool WriteOnce(const Omission& omission, std::string& out);
    /// What a trial write puts on one of its pages: page `page`'s own content
    /// and its links to addresses (`drawing` kNoDrawing), all its content
    /// with them (kWholePage), or only its drawing `drawing` (an index of
    /// its pieces) on an empty page.
    struct Trial {
        std::size_t page;
        std::size_t drawing;
    };
    static constexpr std::size_t kNoDrawing = static_cast<std::size_t>(-1);
    static constexpr std::size_t kWholePage = static_cast<std::size_t>(-2);
    /// Whether the writer takes the trials, a page each, in a document of
    /// their own.
    bool WritesApart(const std::vector<Trial>& trials);
    /// What the writer refuses of the pages [first, last), found by trials
    /// (some two writes of them, however many it refuses): the pages it
    /// refuses even without their guarded drawings are written empty, the
    /// guarded drawings it refuses are left out. Set in `omission`; the
    /// pages and drawings left out are added to the lists.
    void FindRefused(std::size_t first, std::size_t last, Omission& omission, std::vector<std::size_t>& emptyPages,
                     std::vector<std::size_t>& refusedOn);
    /// Logs what the writer refused and was left out (pages of each kind).
    /// Warns of what the writer refused, and keeps it for the document's
    /// host (PdfDocument::PagesWrittenEmpty, PagesWithDrawingsLeftOut).
    void WarnRefused(const std::vector<std::size_t>& emptyPages, const std::vector<std::size_t>& refusedOn);
    /// What the writer refused of the pages written so far (0-based), each
    /// page once, in order: of the pages written as they finish, or of the
    /// whole document once it is written.
    std::vector<int> Refused(bool empty) const;
    std::vector<std::size_t> m_refusedEmpty, m_refusedOn;
    /// The whole PDF; what the writer refuses is left out (a guarded drawing,
    /// else a page written empty), with a warning. Empty when nothing can be
    /// written.
    std::string Write();

    /// Whether the writer takes the pages [first, last) as `omission` leaves
    /// them, in a document of their own.
    bool TryPages(std::size_t first, std::size_t last, const Omission* omission);
    /// Adds the outline of the bookmarks to the file being written.
    void AddOutline(cairo_surface_t* pdf) const;

    /// The writer of a document whose finished pages are written as they
    /// finish; null until they are.
    std::unique_ptr<aquacommon::pdf::PageStream> m_stream;
    /// Pages [0, m_pagesWritten) are written and have left memory.
    std::size_t m_pagesWritten = 0;
    /// Writes finished pages when they are due: a document keeps its first
    /// kPagesKept finished pages and is written whole when it ends; beyond
    /// them its finished pages are written kPagesWrittenTogether at a time
    /// and leave memory. Pages drawn on unchecked are tried first, and
    /// what the writer refuses of them is left out as Write leaves it out;
    /// the layer's own calls never reach the writer with what it refuses.
    /// With `all`, when the document ends, every page of a document whose
    /// pages are written so is written.
    /// With `now`, every finished page is written (PdfDocument::WriteFinishedPages).
    /// With `end`, the pages before it are written, the page being drawn
    /// too where it is among them (PdfDocument::WritePagesUpTo).
    void WriteFinishedPages(bool all, bool now = false, double unitsKept = 0,
                            std::size_t end = static_cast<std::size_t>(-1));
    /// The page being drawn was written: nothing more is drawn on it.
    bool m_lastPageWritten = false;
    /// The file of a document whose pages were written as they finished:
    /// the page-total texts written, and the links to pages not known when
    /// their pages were written, each page's moved onto it; its outline and
    /// metadata. Empty when nothing can be written.
    std::string EndPageStream();
    /// False, with a warning once, when the font's size along some axis of
    /// the page is beyond what the font library draws, or below
    /// kMinGlyphSize.
    bool DrawableSize(cairo_t* cr);
    /// Logs once that texts too small on the page are not drawn.
    void WarnTinyText() const;
    /// The text with the characters the writer refuses replaced (and the
    /// warning of that logged once).
    wxString Writable(const wxString& text) const;
    /// An entry of the metadata or the outline: a printable text of a
    /// document entry (aquacommon::kDocumentEntry), Writable.
    wxString Entry(const wxString& text) const;
    /// Logs the warning of a kind once per document.
    void WarnOnce(unsigned kind, const wxString& text) const;
    mutable unsigned m_warned = 0;

    // helpers: fonts and text (pdf_text.cpp)
    void EnsureFontMap();
    /// A new context of the text library on the document's fonts, with the
    /// options every text is laid out with (EnsureFontMap first). The caller
    /// owns it.
    PangoContext* NewContext() const;
    void UpdateFontDescription();
    void SetLayoutText(PangoLayout* layout, const wxString& text, bool underline) const;
    /// The width of a one-line text in the current font. A long text is
    /// measured piece by piece, in time linear in its length; with a limit,
    /// the measuring stops once the width is beyond it and returns a width
    /// beyond it.
    double TextWidthPt(const wxString& text, double limitPt = HUGE_VAL);
    /// Draws text with its baseline at (xPt, baselinePt) in the canvas'
    /// current space. A text given as holding the page total (pageTotal)
    /// that holds the alias is drawn when the document is written, with a
    /// box aligned inside it. Of a long text only the part that can reach
    /// the canvas' clip is laid out and drawn.
    void ShowText(double xPt, double baselinePt, const wxString& text, double boxX = 0, double boxW = -1,
                  int align = PDF_ALIGN_LEFT, bool pageTotal = false);
    /// ShowText for a text that ends at xEndPt: a long one is measured from
    /// its end only as far as it can be seen.
    void ShowTextEndingAt(double xEndPt, double baselinePt, const wxString& text);
    /// Whether a text is drawn when the document is written: it was given
    /// as holding the page total (PageTotalCell) and holds the alias. The
    /// alias in any other text is drawn as written.
    bool HoldsAlias(const wxString& text, bool pageTotal) const {
        return pageTotal && !m_alias.empty() && !m_openTemplate && text.Contains(m_alias);
    }
    /// Draws a line of text at (xPt, baselinePt) with the layout of the
    /// document in the current font and render mode.
    void DrawLine(cairo_t* cr, double xPt, double baselinePt, const wxString& text, bool underline);
    void ReplayDeferred(cairo_t* cr, const aquacommon::pdf::DeferredText& text, int total);
    double BaselineInCell(double y, double h) const;
    void DrawCellFrame(double x, double y, double w, double h, int border, int fill);
    void DrawJustifiedLine(double x, double y, double w, double h, const wxString& line);

    // images (pdf_image.cpp)
    aquacommon::pdf::ImageEntry* LoadImage(const wxString& key, const wxImage& image, const std::string& jpegBytes);
    void PlaceImage(const wxString& key, aquacommon::pdf::ImageEntry& entry, double x, double y, double w, double h,
                    const PdfLink& link);
};
