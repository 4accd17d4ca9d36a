#pragma once
// The calibration of what drawing work costs (aquacommon/svg/svg_work.h):
// drawings each made of one kind of work, large enough that any budget of
// work stops them, and the processor time each reader of drawings takes
// with one of them until its budget runs out or a bound of
// aquacommon/svg/svg_bounds.h ends it. At honest prices every row costs
// about the same time per unit charged; a kind whose time per unit stands
// out is priced too low. bench_svg_work prints the table for drawings at the
// cap of the budget; the calibration test holds each row under a ceiling at
// a smaller budget, holds the time a unit takes between readings at two
// budgets (the slope) under what a unit may cost, and checks how each
// reading ended.
//
// The rows: the examples the prices were first measured with, then the
// matrix of drawing_matrix.h (every property by every way it reaches the
// readers, paint by area, clips by depth, glyphs by size, pictures by what
// they inflate, names of one hash). Each row says how each reader's reading
// ends at the test's budget: it spends the budget, or the named bound ends
// it, or nothing does (a reader that does no such work).
//
// The readers are measured as they read a drawing from outside: the
// report's (its values put in, converted onto a page, the document written
// out) and the views' (read, canvas and texts, and painted twice). Each
// measurement runs in a child process of its own, which collects the
// warnings the readers log.
#include <aquagui/views/svg_renderer.h>

#include <aquacommon/replacement.h>
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_bounds.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>
#include <aquacommon/svg/svg_work.h>
#include <aquacommon/work_meter.h>
#include <aquacommon/xml_parse.h>

#include <testsupport/drawing_endings.h>
#include <testsupport/drawing_matrix.h>
#include <testsupport/hostile_drawings.h>

#include <fmt/format.h>

#include <wx/base64.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport::work {

/// The budget of each reading in the calibration test: 16 million units
/// whatever the drawing's size (an eighth of the largest), with the ceilings
/// of processor time and of memory of a drawing's budget (which no row may
/// reach).
inline constexpr aquacommon::WorkRate kTestRate{0,
                                                16e6,
                                                16e6,
                                                aquacommon::svg::kDrawingWork.unitSeconds,
                                                aquacommon::svg::kDrawingWork.ceilingSeconds,
                                                aquacommon::svg::kDrawingWork.unitBytes};

/// Each row is read at its budget and at a sixteenth of it: what a reading
/// costs besides the work its units pay for (the reader's set-up, the
/// canvas the views make) is the same in both readings and falls out of
/// the slope between them.
inline constexpr double kLowerShare = 1.0 / 16;
/// A reading that stopped short of its budget (a bound ended it, or nothing
/// did) is read again at a quarter of the units it was charged, so that a
/// slope is told between those readings too.
inline constexpr double kShortShare = 1.0 / 4;

/// The smaller of the two budgets a drawing is read at with `rate`, the
/// reading at `rate` having been charged `units`.
inline aquacommon::WorkRate LowerRate(const aquacommon::WorkRate& rate,
                                      double units = std::numeric_limits<double>::infinity()) {
    const double cap = std::min(rate.cap * kLowerShare, units * kShortShare);
    return {rate.perByte, std::min(rate.base, cap), cap};
}

// ---- How a reading ends ---------------------------------------------------------

/// A reading spent its budget: the reader logged that it stopped after its
/// units of work.
inline const std::string kSpent = "spent";
/// Nothing stopped a reading: no bound of a drawing ended it and its budget
/// held (a reader that does no such work).
inline const std::string kWhole = "whole";

/// The bounds of aquacommon/svg/svg_bounds.h, as the readers name them.
enum class Bound { Attributes, PathData, Elements, TextRead, Painted, Fonts, TextCut, TextLaidOut, Pixels };

/// The warning the report's converter logs for a bound; the views' canvas
/// is drawn by it and logs the same.
inline std::string ConverterWarning(Bound bound) {
    namespace s = aquacommon::svg;
    switch (bound) {
    case Bound::Attributes:
        return fmt::format("SVG drawing: elements with more than {} attributes are not drawn", s::kMaxAttributes);
    case Bound::PathData:
        return fmt::format("SVG drawing: shapes with more than {} characters of path data are not drawn",
                           s::kMaxPathData);
    case Bound::Elements:
        return fmt::format("SVG drawing: stopped after {} elements, the most one drawing may draw",
                           s::kMaxDrawnElements);
    case Bound::TextRead:
        return fmt::format(
            "SVG drawing: stopped after {} characters of attributes and text, the most one drawing may read",
            s::kMaxTextRead);
    case Bound::Painted:
        return fmt::format(
            "SVG drawing: stopped after painting {} times the drawing's area, the most one drawing may paint",
            s::kMaxPaintedAreas);
    case Bound::Fonts: return fmt::format("SVG drawing: texts in more than {} fonts are not drawn", s::kMaxFonts);
    case Bound::TextCut: return fmt::format("SVG drawing: texts are cut after {} characters", s::kMaxTextLength);
    case Bound::TextLaidOut:
        return fmt::format("SVG drawing: texts beyond {} characters are not drawn", s::kMaxTextLaidOut);
    case Bound::Pixels: break;
    }
    return {};
}

/// The warning the views' own reader (texts and pictures) and their
/// renderer log for a bound.
inline std::string ViewWarning(Bound bound) {
    namespace s = aquacommon::svg;
    switch (bound) {
    case Bound::Attributes:
        return fmt::format("SVG view: elements with more than {} attributes are not drawn", s::kMaxAttributes);
    case Bound::Elements:
        return fmt::format("SVG view: texts read up to {} elements, the most one drawing may have",
                           s::kMaxDrawnElements);
    case Bound::TextRead:
        return fmt::format(
            "SVG view: texts read up to {} characters of attributes and text, the most one drawing may have",
            s::kMaxTextRead);
    case Bound::Painted:
        return fmt::format(
            "SVG view: stopped after painting {} times the drawing's area, the most one drawing may paint",
            s::kMaxPaintedAreas);
    case Bound::Fonts: return fmt::format("SVG view: texts in more than {} fonts are not drawn", s::kMaxFonts);
    case Bound::TextCut: return fmt::format("SVG view: texts are cut after {} characters", s::kMaxTextLength);
    case Bound::TextLaidOut:
        return fmt::format("SVG view: texts beyond {} characters are not drawn", s::kMaxTextLaidOut);
    case Bound::Pixels: return fmt::format("SVG view: pictures beyond {} pixels are not drawn", s::kMaxPicturePixels);
    case Bound::PathData: break;
    }
    return {};
}

/// A short name of a reader's warning, for a table: "spent", "text read",
/// "painted", ...; those of the views' own reader begin with "view ".
inline std::string ShortName(const std::string& warning) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"units of work", "spent"},
        {"attributes are not drawn", "attributes"},
        {"characters of path data", "path data"},
        {"elements, the most", "elements"},
        {"characters of attributes and text", "text read"},
        {"times the drawing's area", "painted"},
        {"fonts are not drawn", "fonts"},
        {"texts are cut after", "text cut"},
        {"texts beyond", "laid out"},
        {"pictures beyond", "pixels"},
        {"texts are replaced up to", "replaced"},
        {"not enough memory", "memory"},
        {"drawing failed", "failed"},
        {"of processor time", "ceiling"},
        {"MiB of memory", "memory ceiling"},
        {"pairs of colours", "gradient colours"},
    };
    for (const auto& [phrase, name] : kNames) {
        if (warning.find(phrase) == std::string::npos) continue;
        const bool view = warning.rfind("SVG view:", 0) == 0;
        return std::string(view && std::strcmp(name, "spent") != 0 ? "view " : "") + name;
    }
    return warning;
}

/// The ending a short name stands for (kSpent, kWhole or the warning); a
/// name of no bound known here is a warning's whole text (ShortName leaves
/// such a warning as it is), so a new bound needs no name to be expected.
inline std::string EndingNamed(const std::string& name) {
    if (name == kSpent || name == kWhole) return name;
    for (const Bound bound : {Bound::Attributes, Bound::PathData, Bound::Elements, Bound::TextRead, Bound::Painted,
                              Bound::Fonts, Bound::TextCut, Bound::TextLaidOut, Bound::Pixels})
        for (const std::string& warning : {ConverterWarning(bound), ViewWarning(bound)})
            if (!warning.empty() && ShortName(warning) == name) return warning;
    return name;
}

/// A drawing of one kind of work. `body` makes the content of a root "svg"
/// element of side x side units; `values` are put into its texts (id,
/// text). Each reading is expected to end as `report` and `view` say
/// (kSpent, kWhole or a warning's text) at the test's budget. `sampled`:
/// the calibration test reads it unless asked for other rows.
struct Kind {
    std::string name;
    std::function<std::string()> body;
    std::vector<std::pair<std::string, std::string>> values;
    std::string report = kSpent;
    std::string view = kSpent;
    int side = 1000;
    bool sampled = true;
    bool matrix = false; ///< a row of the matrix, not one of the examples
    /// How many times each reading of the row is done for the units it is
    /// charged once (InChildren): above 1 its work is priced at a fraction
    /// of what it costs, as the test that the calibration catches such a
    /// price makes it.
    int passes = 1;

    /// Sets how the readings end.
    Kind& Ends(std::string reportEnding, std::string viewEnding) {
        report = std::move(reportEnding);
        view = std::move(viewEnding);
        return *this;
    }
};

using testsupport::hostile::Fanout;

/// A picture of width x height pixels of one colour, as the base64 text of a PNG.
inline std::string PngText(int width, int height) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryOutputStream out;
    wxImage(width, height, true).SaveFile(out, wxBITMAP_TYPE_PNG);
    wxMemoryBuffer bytes(out.GetSize());
    out.CopyTo(bytes.GetWriteBuf(out.GetSize()), out.GetSize());
    bytes.UngetWriteBuf(out.GetSize());
    return std::string(wxBase64Encode(bytes).utf8_str());
}

/// The examples each kind of work was first priced with.
inline void AddExamples(std::vector<Kind>& kinds) {
    namespace h = testsupport::hostile;
    auto add = [&](std::string name, std::function<std::string()> body,
                   std::vector<std::pair<std::string, std::string>> values = {}) -> Kind& {
        kinds.push_back(Kind{std::move(name), std::move(body), std::move(values)});
        return kinds.back();
    };
    add("small shapes", [] {
        std::string smallShapes = "<g id='l0'>";
        for (int i = 0; i < 1000; ++i)
            smallShapes += fmt::format("<rect x='{}' y='{}' width='3' height='3'/>", i % 33 * 30, i / 33 * 30);
        return Fanout(smallShapes + "</g>", 4);
    });
    // What a plant overview holds: a group of pieces of a plant.
    static const std::string style = "<style>.pipe{fill:none;stroke:#234;stroke-width:2}</style>";
    static const std::string pieces =
        "<rect x='1' y='1' width='12' height='9' rx='2' fill='#cde' stroke='#234'/>"
        "<circle cx='19' cy='5' r='4' fill='#fc3' stroke='#234' stroke-width='1.5'/>"
        "<ellipse cx='19' cy='14' rx='4' ry='2' style='fill:#8ac;stroke:none'/>"
        "<line x1='0' y1='12' x2='14' y2='12' stroke='#234' stroke-width='0.8'/>"
        "<polyline points='0,16 4,18 8,16 12,18' fill='none' stroke='#080' stroke-dasharray='2,1'/>"
        "<polygon points='22,18 26,20 22,22' fill='#234'/>"
        "<path class='pipe' d='M 14 6 C 16 2 18 2 20 6 S 24 10 26 6'/>"
        "<path d='M 2 20 a 3 3 0 1 0 6 0 a 3 3 0 1 0 -6 0 z M 4 20 h 2 v 1 h -2 z' fill-rule='evenodd' fill='#f80'/>"
        "<rect x='10' y='19' width='6' height='4' fill='#fff' stroke='#999' stroke-width='0.5'/>";
    add("plant groups", [] {
        return Fanout(style + "<g id='l0' transform='translate(5 5)'>" + pieces +
                          "<text x='7' y='27' font-size='6' text-anchor='middle'>P1</text></g>",
                      6);
    });
    // The same, each group of its own in a large drawing: a tree too large
    // for the processor's caches, every node read from memory.
    add("a large drawing", [] {
        std::string large = style;
        for (int g = 0; g < 4000; ++g)
            large += fmt::format("<g transform='translate({} {})'>", 5 + g % 40 * 24.8, 5 + g / 40 % 40 * 24.8) +
                     pieces + fmt::format("<text x='7' y='27' font-size='6' text-anchor='middle'>P{}</text></g>", g);
        return large;
    });
    add("shapes over the drawing",
        [] { return Fanout("<rect id='l0' width='1000' height='1000' fill='#f00' fill-opacity='0.01'/>", 7); });
    add("stroked paths", [] {
        std::string strokedPaths = "<g id='l0'>";
        for (int i = 0; i < 1000; ++i)
            strokedPaths += fmt::format("<path fill='none' stroke='#000' d='M{} {}l3 0l0 3l-3 0l1 -1l1 1'/>",
                                        i % 33 * 30, i / 33 * 30);
        return Fanout(strokedPaths + "</g>", 4);
    });
    add("path commands", [] {
        std::string longPath = "M0 0";
        for (int i = 0; i < 20000; ++i) longPath += fmt::format(" L{} {}", i % 997, i * 7 % 991);
        return Fanout("<path id='l0' fill='none' stroke='#000' d='" + longPath + "'/>", 4);
    });
    // The longest path data an element may have, of the shortest commands:
    // a path too large for the processor's caches.
    add("one long path", [] { return h::LongPath(aquacommon::svg::kMaxPathData, 100); });
    // The same, neither filled nor stroked (its stroke misspelt): nothing of
    // it is painted, but its data are there at every reference.
    add("unpainted paths", [] { return h::UnpaintedPath(aquacommon::svg::kMaxPathData, 100); });
    add("curves", [] {
        return Fanout("<path id='l0' fill='none' stroke='#000' d='M0 500" +
                          Times(100, " c300 900 600 -900 900 0 s-300 900 -900 0") + "'/>",
                      5);
    });
    add("long dash lists",
        [] { return Fanout("<line id='l0' x2='10' stroke='#000' stroke-dasharray='" + Times(5000, "1 ") + "'/>", 6); });
    add("dashed strokes", [] {
        return Fanout("<path id='l0' fill='none' stroke='#000' stroke-width='3' stroke-dasharray='0.5' "
                      "d='M0 0L1000 1000M0 1000L1000 0'/>",
                      7);
    });
    add("texts", [] {
        std::string texts = "<g id='l0'>";
        for (int i = 0; i < 100; ++i)
            texts += fmt::format("<text x='{}' y='{}' font-size='8'>ab</text>", i % 10 * 100, 10 + i / 10 * 100);
        return Fanout(texts + "</g>", 6);
    });
    add("runs", [] {
        std::string runs = "<text id='l0' x='0' y='100' font-size='8'>";
        for (int i = 0; i < 100; ++i) runs += "<tspan fill='#00f'>a</tspan>b";
        return Fanout(runs + "</text>", 6);
    });
    add("long texts",
        [] { return Fanout("<text id='l0' x='0' y='100' font-size='8'>" + Times(400, "abcdefghij") + "</text>", 6); });
    add("font loads", [] { return h::FontSwitches(100000); });
    add("family lists", [] {
        std::string families;
        for (int i = 0; i < 2000; ++i)
            families +=
                fmt::format("<text x='10' y='{}' font-size='{}' font-family='{}'>a</text>", 10 + i % 900, 8 + i % 500,
                            fmt::format("q{},r{},s{},t{},u{},v{},w{},x{},y{}", i, i, i, i, i, i, i, i, i));
        return families;
    });
    add("class rules", [] { return h::LongClassList(5000, 100000); });
    add("class values", [] {
        return Fanout("<style>.c{display:" + std::string(4096, 'x') + ";font-size:" + std::string(4096, '1') +
                          ";fill:#" + std::string(4096, 'f') + "}</style><g id='l0' class='c'/>",
                      7);
    });
    add("style attributes", [] { return Fanout("<g id='l0' style='" + Times(500, "a:b;") + "'/>", 7); });
    add("long values", [] {
        return Fanout("<rect id='l0' width='10' height='10' fill='" + std::string(20000, 'x') +
                          "' style='stroke:" + std::string(20000, 'y') + "'/>",
                      6);
    });
    add("attributes", [] {
        std::string attributes = "<g id='l0'";
        for (int i = 0; i < 250; ++i) attributes += fmt::format(" a{}='1'", i);
        return Fanout(attributes + "/>", 7);
    });
    add("transform lists", [] { return Fanout("<g id='l0' transform='" + Times(400, "translate(0) ") + "'/>", 7); });
    add("switches", [] { return h::SwitchLanguages(20000, 100000); });
    add("skipped children", [] { return h::SkippedChildren(1000, 5); });
    add("use fan-out", [] { return Fanout("<g id='l0'/>", 8); });
    add("gradients", [] {
        return Fanout("<linearGradient id='g'><stop stop-color='red'/><stop offset='1' stop-color='blue'/>"
                      "</linearGradient><rect id='l0' x='10' y='10' width='20' height='20' fill='url(#g)'/>",
                      7);
    });
    add("clips", [] {
        std::string clipPath = h::CrossingClip(200);
        clipPath = clipPath.substr(6, clipPath.find("</defs>") - 6); // the clip path itself
        return Fanout(clipPath + "<path id='l0' d='M0 0 L10 0 L5 10z' clip-path='url(#c)'/>", 6);
    });
    add("fills under clips", [] {
        std::string star = h::StarUnderClip(101);
        const std::size_t starClip = star.find("</defs>");
        return Fanout(star.substr(6, starClip - 6) + "<path id='l0'" + star.substr(starClip + 12), 6);
    });
    add("pictures", [] {
        return Fanout("<image id='l0' width='100' height='100' xlink:href='data:image/png;base64," + PngText(256, 256) +
                          "'/>",
                      6);
    });
    add("text replacement", [] { return h::NestedIds("v", 200, 20000) + "<text id='v'>x</text>"; }, {{"v", "12.5"}});
    // Letters of two scripts taking turns: each is laid out on its own.
    add("alternating scripts", [] { return h::AlternatingScripts(64, 4096); });
    // Each shape of an opacity of its own, which the document's writer
    // looks up among those of the page.
    add("opacities", [] { return h::DistinctOpacities(70000); });
    // Characters no installed font has, drawn as boxes of their codes; in
    // fonts of many sizes, each trying every installed font for them.
    add("boxed characters", [] { return h::BoxedCharacters(720, 364, 1) + h::Description(std::size_t{1} << 20); });
    add("fonts falling back", [] { return h::FallbackInEveryFont(256, 1024) + h::Description(std::size_t{1} << 20); });
    // A letter and a mark of the other direction taking turns.
    add("direction marks", [] { return h::DirectionMarks(64, 4096) + h::Description(std::size_t{1} << 20); });
    // A letter and a question mark of the other direction taking turns:
    // each character a run of its own direction.
    add("alternating directions",
        [] { return h::AlternatingDirections(64, 4096) + h::Description(std::size_t{1} << 20); });
    // A letter and a symbol of another font taking turns.
    add("fonts taking turns",
        [] { return h::FontAlternation(64, 4096, "Liberation Serif") + h::Description(std::size_t{1} << 20); });
    // Letters turned by many angles, each a face of its own.
    add("turned letters", [] { return h::TurnedLetters(4, 2000) + h::Description(std::size_t{1} << 20); });
}

/// The matrix of drawing_matrix.h. The test's sample holds, of each
/// property, every value and at least two ways (the ways taken in turn, so
/// that each way is read with many properties), and of the other groups
/// the rows that differ most.
inline void AddMatrix(std::vector<Kind>& kinds) {
    auto add = [&](std::string name, bool sampled, std::function<std::string()> body) {
        Kind kind{std::move(name), std::move(body), {}};
        kind.sampled = sampled;
        kind.matrix = true;
        kinds.push_back(std::move(kind));
        return &kinds.back();
    };
    // The properties are made once, shared by the rows that draw them.
    const auto properties = std::make_shared<const std::vector<Property>>(Properties());
    for (std::size_t p = 0; p < properties->size(); ++p) {
        const Property& property = (*properties)[p];
        std::vector<Way> ways;
        for (const Way way : kWays)
            if (property.ways & way) ways.push_back(way);
        const std::size_t values = property.samples.size();
        // Sampled: the property's row i reads value i and way p + i.
        const std::size_t sampled = std::max(values, std::min<std::size_t>(ways.size(), 2));
        for (std::size_t w = 0; w < ways.size(); ++w)
            for (std::size_t s = 0; s < values; ++s) {
                bool inSample = false;
                for (std::size_t i = 0; i < sampled; ++i)
                    inSample = inSample || (i % values == s && (p + i) % ways.size() == w);
                const std::string name = property.name + (property.of.empty() ? "" : " of " + property.of) + " / " +
                                         property.samples[s].name + " / " + WayName(ways[w]);
                add(name, inSample, [properties, p, s, way = ways[w]] {
                    const Property& q = (*properties)[p];
                    return PropertyDrawing(q, q.samples[s], way);
                });
            }
    }
    for (const AreaPaint& paint : AreaPaints())
        for (const int side : {1000, 2048})
            add(fmt::format("area / {} / {}", paint.name, side), true, [paint, side] {
                return AreaDrawing(paint, side);
            })->side = side;
    add("clips / clip-path on shapes", true, [] { return ClippedShapes(); });
    // Clips kept as boxes, every drawing call under them copying their boxes.
    add("clip boxes / one clip of 30 bars across and down", true, [] { return BoxClipDrawing(30, false); });
    add("clip boxes / nested clips of 45 bars across and down", true, [] { return BoxClipDrawing(45, true); });
    add("clip boxes / fills over the drawing under 63 bars across and down", true, [] {
        return "<defs><clipPath id='c'>" + hostile::Bars(63, true) + hostile::Bars(63, false) +
               "</clipPath></defs><g clip-path='url(#c)'>" +
               hostile::Fanout("<rect id='l0' width='1000' height='1000' fill-opacity='0.01'/>", 5) + "</g>";
    });
    for (const ClipForm& form : ClipForms())
        for (const int depth : {1, 16, 64, 240})
            for (const bool alternating : {false, true})
                add(fmt::format("clips / {} / {} deep{}", form.name, depth, alternating ? " alternating" : ""),
                    alternating ? depth == 64 : depth == 1 || depth == 240,
                    [form, depth, alternating] { return ClipDrawing(form, depth, alternating); });
    const std::vector<double> sizes = GlyphSizes();
    for (const double size : sizes) {
        const bool extreme = size == sizes.front() || size == sizes.back();
        add(fmt::format("glyphs / filled / size {}", size), extreme, [size] { return DistinctGlyphs(size, false); });
        add(fmt::format("glyphs / stroked / size {}", size), extreme, [size] { return DistinctGlyphs(size, true); });
        add(fmt::format("glyphs / stroked snowman / size {}", size), extreme, [size] { return StrokedSnowman(size); });
    }
    // Each kind of shape flattened each way, turned and not; the test reads
    // each shape two ways, one of them turned.
    const auto shapes = FlattenedShapes();
    const auto flattenings = Flattenings();
    for (std::size_t k = 0; k < shapes.size(); ++k)
        for (std::size_t w = 0; w < flattenings.size(); ++w)
            for (const bool turned : {false, true})
                add(fmt::format("flattened / {} / {}{}", shapes[k].name, flattenings[w].name, turned ? " turned" : ""),
                    turned ? w == k % flattenings.size() : w == (k + 2) % flattenings.size(),
                    [flattening = flattenings[w], shape = shapes[k], turned] {
                        return FlattenedDrawing(flattening, shape, turned);
                    });
    add("pictures / 4 of 1 x 1 inflating 32 MiB each", true, [] {
        const std::string reference = PngReference(InflatingPng(32));
        std::string body;
        for (int i = 0; i < 4; ++i)
            body += fmt::format("<image x='{}' width='10' height='10' href='{}'/>", i * 10, reference);
        return body;
    });
    add("pictures / 2048 x 2048 of one colour", true, [] {
        return Fanout(
            "<image id='l0' width='1000' height='1000' href='data:image/png;base64," + PngText(2048, 2048) + "'/>", 7);
    });
    // Pictures turned over the whole of the largest canvas: the views paint
    // the canvas's pixels, four times those of a canvas of a million.
    add("pictures / turned over the largest canvas", true, [] {
        return Fanout("<image id='l0' width='2048' height='2048' transform='rotate(7 1024 1024)' href='data:image/png;"
                      "base64," +
                          PngText(64, 64) + "'/>",
                      7);
    })->side = 2048;
    add("pictures / 1024 x 1024 of noise", true, [] {
        return Fanout("<image id='l0' width='1000' height='1000' href='" + PngReference(NoisePng(1024, 1024)) + "'/>",
                      7);
    });
    add("names / ids of one hash", true, [] { return ManyIds(CollidingNames(8192)); });
    add("names / class names of one hash", true, [] { return ManyClasses(CollidingNames(8192)); });
    add("names / 100 rules of 4,000 classes", true, [] { return FannedOutRules(100, 4000); });
    add("writer / dots apart", true, [] { return DotsApart(); });
    add("writer / gradients of colours of their own", true, [] { return hostile::DistinctGradients(40000); });
    // What the writer does when it writes the document: a clip written again
    // for each call under it that reaches other boxes of it, or under
    // another clip (boxes, or an outline's points); the calls of characters
    // no installed font has; the dashes of a stroked text.
    add("writer / clip boxes written by turns", true, [] { return hostile::ClipsWrittenByTurns(62, 2000); });
    // A fill and a mitred stroke under a grid clip, each call reaching
    // other boxes than the one before: the writer writes the clip cut to
    // where the graphics library takes each call to reach.
    add("writer / a square under a grid clip by turns", true, [] {
        return hostile::UsesUnderAGrid("<rect id='s' x='100' y='100' width='800' height='800'/>", 64, 7, 30000);
    });
    add("writer / a mitred spike under a grid clip by turns", true, [] {
        return hostile::UsesUnderAGrid(
            "<path id='s' d='M480 500 l40 0 l-40 2' fill='none' stroke='#000' stroke-width='10'/>", 64, 7, 30000);
    });
    add("writer / a clip's outline written with each text", true, [] { return hostile::TextsUnderAStar(300, 3600); });
    add("writer / characters no font has under a clip of boxes", true,
        [] { return hostile::BoxedCharactersUnderBars(62, 64, 256, 0x4e00); });
    add("writer / dashed stroked texts", true, [] { return hostile::DashedStrokedText(16, 100, 500, "2", 2000); });
    // Glyphs laid out, drawn and written: a long text seen whole, and a
    // letter under a long run of marks placed one by one; the points of long
    // outlines written at every use, filled and stroked.
    add("writer / a long text seen whole", true, [] { return hostile::LongTextSeenWhole(4096, 64, false); });
    add("writer / a letter under a long run of marks", true, [] { return hostile::LongTextSeenWhole(4096, 64, true); });
    add("writer / points of a filled walk", true, [] { return hostile::RandomWalk(50000, 40, false); });
    add("writer / points of a stroked walk", true, [] { return hostile::RandomWalk(50000, 40, true); });
    // Every glyph of every installed face, which the writer embeds and maps
    // back to its character through the face's whole table. Read when asked
    // for: the views paint more glyphs than their caches keep, and their
    // slope comes within a few per cent of the rule on a busy machine.
    add("writer / every glyph of every installed face", false, [] { return hostile::EveryGlyphOfEveryFace(64, 0.1); });
    // The same, each face's texts naming its family in eight spellings by
    // turns: one font to the font library and to the writer.
    add("writer / every glyph of every installed face under eight spellings", false,
        [] { return hostile::EveryGlyphOfEveryFace(64, 0.1, 8); });
    // One face's 4,096 glyphs drawn again and again, at one size and at
    // three, and six faces' together: more glyphs than the graphics library
    // keeps, each loaded again when it is drawn again. Beside them the same
    // text of 512 glyphs, all kept.
    add("glyphs / 512 of one face kept", true, [] { return hostile::GlyphsPastTheCache(1, 1, 512, 576); });
    add("glyphs / 4,096 of one face past the cache", true, [] { return hostile::GlyphsPastTheCache(1, 1, 4096, 72); });
    add("glyphs / 4,096 of one face at three sizes past the cache", true,
        [] { return hostile::GlyphsPastTheCache(1, 3, 4096, 24); });
    add("glyphs / 4,096 of six faces past the cache", true, [] { return hostile::GlyphsPastTheCache(6, 1, 4096, 12); });
    // Fills of many long edges: the painter walks and sorts the edges of
    // every row of pixels.
    add("fills / stars of 501 points across the drawing", true, [] { return hostile::CrossingStars(501, 500); });
    add("fills / combs of 500 teeth across the drawing", true, [] { return hostile::Combs(500, 500); });
    // The state saved and the clip cut under a clip of many boxes.
    add("clip boxes / nested viewports under 62 bars across and down", true,
        [] { return hostile::ViewportsUnderBars(62, 200, 1000); });
    add("clip boxes / empty groups clipped inside 62 bars across and down", true,
        [] { return hostile::ClippedEmptyGroups(62, 20000); });
    add("font loads / bold italic Arabic in sizes of their own", true,
        [] { return hostile::TextsInSizesOfTheirOwn(5000); });
    // Each compared with every font before it of its family and style and
    // of its size's whole part (the text library's table of patterns).
    add("font loads / sizes of their own within one point", true,
        [] { return hostile::TextsInSizesWithinOnePoint(1000); });
}

/// Every row: the examples, then the matrix, each with its endings
/// (drawing_endings.h).
inline std::vector<Kind> Kinds() {
    std::vector<Kind> kinds;
    AddExamples(kinds);
    AddMatrix(kinds);
    for (const RowEnding& ending : kRowEndings)
        for (Kind& kind : kinds)
            if (kind.name == ending.row) kind.Ends(EndingNamed(ending.report), EndingNamed(ending.view));
    return kinds;
}

/// The drawing of a kind as a document of side x side units; with
/// `padding` characters of description besides, which give it a larger
/// budget.
inline std::string Document(const Kind& kind, std::size_t padding = 0) {
    return fmt::format("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                       "width='{0}' height='{0}'>",
                       kind.side) +
           (padding ? "<desc>" + std::string(padding, 'p') + "</desc>" : std::string()) + kind.body() + "</svg>";
}

/// The description that brings a drawing of a kind to the largest budget.
inline std::size_t CapPadding() {
    const aquacommon::WorkRate& rate = aquacommon::svg::kDrawingWork;
    return static_cast<std::size_t>((rate.cap - rate.base) / rate.perByte) + 1;
}

/// What one reader took with one drawing.
struct Measure {
    bool done = false;  ///< the child measured (and did not die)
    double seconds = 0; ///< processor seconds of the reading
    /// Of the report's reading: the processor seconds of writing the
    /// document, the last part of `seconds`.
    double writeSeconds = 0;
    double units = 0; ///< units charged to the drawing's budget
    double budget = 0;
    long peakKiB = 0;
    /// The process's resident memory when the reading began: the peak less
    /// this is the most the reading may have grown by (what a meter's
    /// ceiling of memory sees of it, and more).
    long startKiB = 0;
    /// Of the views: the pixels of the drawing's canvas, which the views
    /// make, turn into a bitmap and paint whatever the drawing holds.
    double canvasPixels = 0;
    /// The warnings the readers logged, one a line (as many as fit).
    char warnings[2048] = {};
};

/// A reading's units must grow by this many between the two budgets for
/// its slope to be told: some 5 ms of work, which a reading of a reader's
/// set-up and its units takes to a millisecond or two. A reading that a
/// bound ends, or nothing does, before two thirds of a million units is
/// judged by the time it takes alone.
inline constexpr double kSlopeUnits = 0.5e6;

/// The processor seconds a unit took between a reader's reading at the
/// smaller budget (`lower`) and at the larger (`upper`): the cost of the
/// work the units pay for, without what both readings cost besides. NaN
/// when either did not finish or the units grew by less than kSlopeUnits.
inline double Slope(const Measure& lower, const Measure& upper) {
    const double units = upper.units - lower.units;
    if (!lower.done || !upper.done || !(units >= kSlopeUnits)) return std::nan("");
    return (upper.seconds - lower.seconds) / units;
}

/// The warnings of a measure.
inline std::vector<std::string> Warnings(const Measure& m) {
    std::vector<std::string> out;
    const std::string all(m.warnings, strnlen(m.warnings, sizeof m.warnings));
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find('\n', start);
        out.push_back(all.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

/// The warnings a reading logged, by their short names ("whole" when it
/// logged none).
inline std::string WarningsOf(const Measure& m) {
    std::string out;
    for (const std::string& warning : Warnings(m)) out += (out.empty() ? "" : ", ") + ShortName(warning);
    return out.empty() ? kWhole : out;
}

/// Whether a warning says the reading stopped (its budget, or a bound of
/// the whole drawing) rather than that something in it was left out.
inline bool Stops(const std::string& warning) {
    static const char* const kStopping[] = {"spent",         "elements",       "text read",    "painted",
                                            "view elements", "view text read", "view painted", "memory",
                                            "view memory",   "failed",         "replaced"};
    const std::string name = ShortName(warning);
    return std::any_of(std::begin(kStopping), std::end(kStopping), [&](const char* s) { return name == s; });
}

/// How a reading ended: kSpent when its budget stopped it last, else the
/// last warning that stopped it, else the last bound that left something
/// out, else kWhole. (The views' reading is the canvas's and then the
/// texts' and pictures': a bound may stop the canvas and the budget the
/// rest.)
inline std::string EndingOf(const Measure& m) {
    std::string stopped, leftOut;
    for (const std::string& warning : Warnings(m)) (Stops(warning) ? stopped : leftOut) = warning;
    const std::string& last = stopped.empty() ? leftOut : stopped;
    if (last.empty()) return kWhole;
    return ShortName(last) == kSpent ? kSpent : last;
}

/// Whether a reading ended as `expected` says (kSpent, kWhole or a warning).
inline bool EndedAs(const Measure& m, const std::string& expected) { return EndingOf(m) == expected; }

/// A short name for an expected ending.
inline std::string ShortEnding(const std::string& expected) {
    return expected == kSpent || expected == kWhole ? expected : ShortName(expected);
}

/// The process's resident memory in KiB (statm's resident, of files too,
/// as the peak counts it).
inline long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

inline double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// Collects the warnings logged into a measure.
class WarningCollector : public wxLog {
public:
    explicit WarningCollector(Measure& measure) : m_measure(measure) {}

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        if (level != wxLOG_Warning) return;
        const std::string line = std::string(message.utf8_str()) + "\n";
        char* buffer = m_measure.warnings;
        const std::size_t used = strnlen(buffer, sizeof m_measure.warnings);
        if (used + line.size() < sizeof m_measure.warnings) std::memcpy(buffer + used, line.data(), line.size());
    }

private:
    Measure& m_measure;
};

/// Runs `reading` in a child process with at most `cpuSeconds` of processor
/// time; it fills the measure, which comes back through a pipe with the
/// warnings the readers logged. The readers' trace goes nowhere.
inline Measure InChild(const std::function<void(Measure&)>& reading, unsigned cpuSeconds) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    std::fflush(nullptr);
    // The parent's free memory handed back first: the child's allocations
    // would take pages it shares with the parent and copy each at its first
    // write, a cost of the fork rather than of the reading (a tenth of the
    // calibration's processor time).
    malloc_trim(0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const rlimit cpu{cpuSeconds, cpuSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
        Measure measure;
        wxLog::EnableLogging(true);
        wxLog::SetActiveTarget(new WarningCollector(measure));
        reading(measure);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        measure.peakKiB = usage.ru_maxrss;
        measure.done = true;
        [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &measure, sizeof measure);
        _exit(0);
    }
    close(pipeEnds[1]);
    Measure measure;
    if (child > 0 && read(pipeEnds[0], &measure, sizeof measure) != sizeof measure) measure = Measure{};
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return measure;
}

/// Runs a reading of `kind` (InChild) as many times as the row has passes,
/// each in a child of its own, and adds their seconds; the rest of the
/// measure is the first's. A row of two passes costs twice what its units
/// pay for, as it would if its kinds of work were priced at half of what
/// they cost (a repeat within one process would find the text library's
/// fonts, glyphs and layouts kept from the first).
inline Measure InChildren(const Kind& kind, const std::function<void(Measure&)>& reading, unsigned cpuSeconds) {
    Measure measure = InChild(reading, cpuSeconds);
    for (int pass = 1; pass < kind.passes && measure.done; ++pass) {
        const Measure again = InChild(reading, cpuSeconds);
        measure.done = again.done;
        measure.seconds += again.seconds;
        measure.writeSeconds += again.writeSeconds;
    }
    return measure;
}

class NoTranslation : public ITranslationProvider {
public:
    std::string Translate(const std::string&) const override { return {}; }
};

/// A report page without page header.
class Page : public DelvarisReport {
public:
    Page() : DelvarisReport(Config(), Translations()) {}
    void Header() override {}

private:
    static DelvarisReportConfig Config() {
        DelvarisReportConfig config;
        config.orientation = wxPORTRAIT;
        return config;
    }
    static const NoTranslation& Translations() {
        static const NoTranslation none;
        return none;
    }
};

inline SvgGraphicInfo<FileLoadPolicy>::Mappings MappingsOf(const Kind& kind) {
    SvgGraphicInfo<FileLoadPolicy>::Mappings mappings;
    for (const auto& [id, value] : kind.values)
        mappings.push_back(std::make_shared<StaticReplaceMapping>(wxString::FromUTF8(id), wxString::FromUTF8(value)));
    return mappings;
}

/// The report's reading of the drawing `file` (in `folder`) with the budget
/// `rate` gives it: its values put in, converted into a rectangle of a page,
/// the document written. The whole is measured, the writing also apart.
inline void ReportReading(const std::string& file, const std::string& folder, const Kind& kind,
                          const aquacommon::WorkRate& rate, Measure& measure) {
    SvgGraphicInfo<FileLoadPolicy> graphic(file, folder, "iso", MappingsOf(kind));
    if (!graphic.GetDocument() || !graphic.GetDocument()->GetRoot()) return;
    measure.startKiB = ResidentKiB();
    const double start = ProcessorSeconds();
    // The copy's meter and the drawing's, from the loaded drawing, as the
    // report's (DelvarisReport::DrawSvgPlantOverview).
    const aquacommon::svg::LoadedDrawingSize size = aquacommon::svg::SizeOfLoaded(graphic.GetDocument().get());
    aquacommon::WorkMeter copying = aquacommon::svg::CopyMeter(size, rate);
    graphic.ResetWorkingDocument(&copying);
    if (copying.Spent() && copying.TakeReport())
        wxLogWarning("%s", wxString::FromUTF8(aquacommon::svg::SpentWarning("SVG drawing", copying)));
    aquacommon::WorkMeter meter = aquacommon::svg::DrawingMeter(size, rate);
    wxXmlNode* root = graphic.GetWorkingDocument().GetRoot();
    if (root) graphic.ReplaceTexts(root, &meter);
    Page page;
    page.AddPage();
    page.SetXY(20, 30);
    SvgToPdfConverter converter;
    converter.SetWorkMeter(&meter);
    converter.ConvertSvgToPdf(root, &page, 0, 0, 100, 80);
    const double written = ProcessorSeconds();
    page.CloseAndGetBuffer();
    measure.seconds = ProcessorSeconds() - start;
    measure.writeSeconds = ProcessorSeconds() - written;
    measure.units = copying.Used() + meter.Used();
    measure.budget = copying.Budget() + meter.Budget();
}

/// The views' reading of the drawing `file` (in `folder`): read with the
/// budget `rate` gives it, then painted twice at its own size.
inline void ViewReading(const std::string& file, const std::string& folder, const Kind& kind,
                        const aquacommon::WorkRate& rate, Measure& measure) {
    const SvgGraphicInfo<FileLoadPolicy> graphic(file, folder, "iso", MappingsOf(kind));
    measure.startKiB = ResidentKiB();
    const double start = ProcessorSeconds();
    auto owned = std::make_unique<SvgParser>(rate);
    SvgParser& parser = *owned;
    std::unique_ptr<SvgParserBase> holder = std::move(owned);
    SvgRenderer<FileLoadPolicy> renderer(graphic, holder);
    for (int paint = 0; paint < 2; ++paint) {
        const wxSize size = renderer.GetDrawableMinSize();
        if (size.x <= 0 || size.y <= 0) break;
        wxImage image(size.x, size.y);
        std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(image));
        renderer.DrawOnContext(context.get());
    }
    measure.seconds = ProcessorSeconds() - start;
    measure.units = parser.WorkUsed();
    measure.budget = parser.WorkBudget();
    const wxSize canvas = renderer.GetDrawableMinSize();
    measure.canvasPixels = static_cast<double>(canvas.x) * canvas.y;
}

/// Whether a row is one of `wanted` (parts of row names; none: every row).
inline bool Wanted(const Kind& kind, const std::vector<std::string>& wanted) {
    if (wanted.empty()) return true;
    return std::any_of(wanted.begin(), wanted.end(),
                       [&](const std::string& part) { return kind.name.find(part) != std::string::npos; });
}

} // namespace testsupport::work
