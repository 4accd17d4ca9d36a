#pragma once
// The work one SVG drawing may cost, and what each step of reading and
// drawing it costs, in units of aquacommon::WorkMeter. Every reader of
// drawings (the report's converter, the views' reader and the canvas they
// share) charges one meter per drawing in every loop whose trips grow with
// the drawing: the walks over its tree, the rules of its style sheets and
// the class names of its elements, the stops of its gradients and the
// references between them, the children of its texts, runs of text (as the
// text library cuts them) and switches of font, the edges the painter traces
// (of outlines, clip paths and of the outlines a dashed or wide stroke
// makes), the areas it fills and the boxes of the clip each of its calls is
// made under (and what the document's writer writes of that clip with the
// call, when it writes the document after the readings have ended), and the
// pixels of its pictures and the image data they inflate. When the
// meter runs out the drawing stops where it is and keeps what it drew (see
// svg_bounds.h for the bounds that hold for each element and text besides).
//
// Every walk over a drawing's nodes goes through VisitChildren or
// VisitTree below, which charge each node, whatever its kind, before
// anything looks at it. Each value is read once, with its element or rule
// (svg_drawing.h, svg_style_sheet.h), into what it means, and charged its
// length then; what is inherited, copied and drawn again is the meaning.
// Paint is charged by what it paints, in the geometry the library paints
// it in: its area by the kind of paint, the chain of clips it is painted
// under, dashes along a line in its own units, glyphs by the pixels of
// their box on a canvas or the points of their stroked outlines.
//
// A unit is some ten nanoseconds of processor time of the readers' own
// work and of the libraries' on their behalf (the painter's, the text
// library's, writing the document out), on the machines the tests run on.
// Each price below was measured on both readers, each kind of work in a
// drawing of its own that runs the budget out, and set at the dearer of the
// two (the calibration table: bench_svg_work prints it, the SvgWork test
// holds every row under a ceiling). At the largest budget no drawing keeps
// either reader busy for more than about a second and a half.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/svg/svg_bounds.h>
#include <aquacommon/svg/svg_path_parser.h>
#include <aquacommon/work_meter.h>

#include <wx/string.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class wxXmlNode;
class wxString;

namespace aquacommon::svg {

/// The notices the readers of one drawing say once between them (see
/// WorkMeter::TakeNotice): a value too long to mean anything.
inline constexpr unsigned kNoticeLongValue = 1;

/// What a walk over a drawing's tree does after it visited a node: enter
/// the node's children, pass over them, or end the walk.
enum class Walk { Enter, Pass, Stop };

/// The one way every reader visits the children of a node of a drawing:
/// each child, whatever its kind, is charged kWorkPerNode through `work` (a
/// callable taking units and returning false when the budget does not hold
/// them) before `visit` sees it. `visit(child)` returns nothing, or false to
/// end the visit. The next child is taken before `visit` runs, so it may
/// take the child out of the tree. True when every child was visited.
template <class Node, class Work, class Visit>
bool VisitChildren(Node* node, Work&& work, Visit&& visit);

/// The one way every reader walks a subtree: `root` and every node below
/// it in document order, each charged kWorkPerNode through `work` before
/// anything looks at it (a node's children are charged as they are taken
/// up, before the first of them is visited). `visit(node, depth)` (depth 0
/// for the root) returns what to do next. True when the walk ended by
/// itself, false when a charge failed or `visit` stopped it.
template <class Node, class Work, class Visit>
bool VisitTree(Node* root, Work&& work, Visit&& visit);

/// The budget of one drawing: 16 million units plus 128 for each byte of
/// it, at most 128 million (decimal). A plant drawing of the modules costs
/// one or two million units, a plant overview of 10,000 elements (0.8 MB)
/// some 70 million; one of 30,000 elements asks more than the largest
/// budget and is drawn until it runs out (some 18,000 elements). The
/// constant lets a small drawing use its symbols and pieces many times over
/// (about a fifth of a second of work).
/// The ceiling of processor time beneath the units (WorkMeter): a unit is
/// meant to cost 10 ns, so a drawing may take four times that for its
/// budget (0.64 s at the smallest), and never more than 4 s, which keeps a
/// user's wait for one drawing within 4 s whatever its prices (the report's
/// working copy of a drawing has its own units and time besides, see
/// CopyMeter). Honest readings at the largest budget take up to 1.5 s
/// on a quiet machine (a project value put into a drawing of a million
/// elements 0.7-0.8 s), and a machine busy on every core stretches them
/// two to three times: at 2 s such a reading was stopped by the ceiling.
/// The ceiling of memory beside it: a unit is meant to keep at most a byte
/// (what a reading keeps is charged kWorkPerKeptByte a byte, a glyph's
/// picture kWorkPerGlyphPixel a pixel; the report's copy of a drawing,
/// charged 3/8 of a unit or more for each byte it takes, up to 2.7 bytes a
/// unit), so a reading's memory may grow by four bytes a unit (61 MiB at
/// the smallest budget, 488 MiB at the largest) and aquacommon::kMemoryRoom
/// besides. Measured (bench_svg_work, the calibration's rows at the largest
/// budget, the peak less the memory when the reading began, the document
/// written included): the report's readings grew it by at most 1.33 bytes
/// a unit of their budget (217 MB, opacities), the views' by at most 93 MB.
inline constexpr WorkRate kDrawingWork{128, 16e6, 128e6, 10e-9, 4, 1};

/// The warning of a reader of drawings (`reader`: "SVG drawing", "SVG
/// view") whose meter is spent: after the units of its budget, after its
/// allowance of processor time, or after its allowance of memory, each
/// naming the bound.
AQUACOMMON_EXPORT std::string SpentWarning(const char* reader, const WorkMeter& meter);

/// Looking at one node of the tree (a walk over it, a child of any element
/// at every reference to it).
inline constexpr double kWorkPerNode = 24;
/// Reading one character of an attribute, a text or a style sheet, and
/// copying one character of a value onto an element.
inline constexpr double kWorkPerCharacter = 0.25;
/// Copying a node of a drawing's tree into a working copy (besides the
/// kWorkPerNode of visiting it), each of its attributes (an object as large
/// as a node's), each of its texts (name, content, an attribute's name or
/// value) the toolkit holds apart from its object (longer than three
/// characters, see HeldTextBytes), and each of their characters. The copy
/// is made of fresh memory, whose allocation and first touch are what cost,
/// byte for byte alike whatever the bytes hold: measured with trees of 20 to
/// 110 MiB, each loaded and copied in a process of its own on a busy
/// machine, 500 to 900 ns a node with its texts, 300 to 650 ns an
/// attribute, 8 to 10 ns a character, and on one busy on every core 17 to
/// 35 ns a character (four bytes) of texts of a thousand characters. Each
/// part is charged some half a unit for each byte it takes, at least 3/8
/// (a character at one unit, a quarter, made such texts cost 26 to 40 ns a
/// unit, twice the rest); at these prices every tree measured 10 to 24 ns
/// a unit on the busy machine (the plant overview of 100,000 elements: 64
/// million units, 13 to 17 ns).
inline constexpr double kWorkPerCopiedNode = 40;
inline constexpr double kWorkPerCopiedAttribute = 64;
inline constexpr double kWorkPerCopiedText = 24;
inline constexpr double kWorkPerCopiedCharacter = 2;
/// A character of a style sheet: read a few times over (comments, rules,
/// declarations).
inline constexpr double kWorkPerSheetCharacter = 1;
/// An element admitted: its paint and font resolved, its transform set,
/// its shape recorded (its characters are charged besides). Its first
/// admission also pays for what its reading keeps for the rest of the
/// drawing (at most 528 bytes, see kWorkPerKeptByte).
inline constexpr double kWorkPerElement = 640;
/// An attribute of an element admitted (looked at by the resolution of
/// its paint and font).
inline constexpr double kWorkPerAttribute = 16;
/// A character of a transform list read.
inline constexpr double kWorkPerTransformCharacter = 2;
/// A declaration of a style sheet or a style attribute read.
inline constexpr double kWorkPerDeclaration = 32;
/// A class name of a rule's selectors entered into the table of class
/// rules, or of an element looked up in it (what the table keeps of a
/// class, some 25 bytes and its name, is charged besides: a rule of
/// 2,000,000 classes is read in 0.4-0.6 s on a busy machine, at 52 units a
/// class in all).
inline constexpr double kWorkPerClassName = 16;
/// A declaration of a class rule taken for an element and sorted with the
/// others, and a rule and its declarations looked through once for a class
/// that several rules name.
inline constexpr double kWorkPerClassDeclaration = 16;
/// A shape painted (a fill or a stroke, a gradient): recorded with its
/// paint and clip, written out, and its record freed again. As much for
/// shapes apart from each other: the document's writer collects the box of
/// every shape of a page into one region, which a drawing's record keeps to
/// one rectangle (PdfDocument::BeginGuardedDrawing; calibration row "writer
/// / dots apart": 4 to 5 ns a unit).
inline constexpr double kWorkPerShape = 896;
/// A colour function the document's writer keeps, for each shape painted
/// with a gradient: the writer keeps one for each pair of colours the
/// document's gradients run between (PdfDocument::ColourFunctions) and looks
/// the pair of every gradient painted up among all of them, one after the
/// other. Measured with documents of 1,024 to 40,000 pairs, each gradient
/// painted once or 50,000 times: 2.5 to 4 ns a function passed over (a list
/// of tens of thousands no longer fits the processor's caches), besides
/// some 15 us for each gradient written (calibration row "writer /
/// gradients of colours of their own": 25 ns a unit before the look-ups
/// were charged and bounded, 8 to 9 ns after).
inline constexpr double kWorkPerColourFunction = 0.5;
/// A stroke painted beyond its shape: its line style recorded and written
/// out with it.
inline constexpr double kWorkPerStroke = 1024;
/// A point of an outline painted (two numbers parsed, recorded, written
/// out or traced). The document's writer prints both numbers of every
/// point each time the outline is painted and compresses them, which sets
/// the price: measured with a walk of 50,000 lines of a few units filled
/// through 40 references (calibration row "writer / points of a filled
/// walk"), 2.5 us a point on a machine busy with other builds, 25 ns a
/// unit at 128 units a point; the views trace it for a tenth of that.
inline constexpr double kWorkPerPathPoint = 256;
/// A point of a stroked outline, besides: the document's writer works out
/// the stroke's extents along each of its lines (measured with the walk
/// stroked 0.1 wide, row "writer / points of a stroked walk": 3.5 to 4 us
/// a point, 31 ns a unit at 128 units a point).
inline constexpr double kWorkPerStrokedPathPoint = 160;
/// A character of path data ("d", "points") read into its outline, once
/// per element however often it is drawn (the commands it is read into
/// and the outline made of them: some 300 to 600 ns a character of the
/// shortest commands on two busy cores).
inline constexpr double kWorkPerPathCharacter = 48;
/// A line the painter makes of an outline (a line of it, or one of the
/// lines it makes of a curve) and traces, strokes or clips.
inline constexpr double kWorkPerSegment = 8;
/// Filling the whole area of the largest canvas once (a part of it costs
/// its share), measured with a see-through colour.
inline constexpr double kWorkPerArea = 131072;
/// Filling it with a gradient, by its kind: each pixel's colour is worked
/// out from where it lies along the gradient (a radial one solves for its
/// circle, with a focus away from the centre for a cone), many times what
/// a pixel of one colour costs. A linear gradient costs the same under a
/// transform of its own or in space turned against the canvas (its colour
/// varies along both axes of the canvas then), and so does a radial one.
inline constexpr double kWorkPerLinearArea = kWorkPerArea * 24;
inline constexpr double kWorkPerRadialArea = kWorkPerArea * 48;
inline constexpr double kWorkPerFocalArea = kWorkPerArea * 48;
/// Tracing an edge as long as the drawing's larger side.
inline constexpr double kWorkPerTracedSide = 5120;
/// A pair of such lengths traced by one fill, for each fill: the painter
/// keeps the edges a row of pixels meets in a list it walks and sorts for
/// every row, so a fill of many long edges costs with the square of what it
/// traces (measured on the views' canvas on a machine busy with other
/// builds: a comb of 8,000 teeth across the drawing, and a star of 8,001
/// points, 1.2 to 1.5 s a fill, some 200 ns for an edge in a row of pixels,
/// 30 ns a unit at kWorkPerTracedSide alone; combs of 500 teeth 24 ns a
/// unit, 10 at this price; an honest fill traces a few sides).
inline constexpr double kWorkPerTracedPair = 8;
/// A run of text measured and drawn (its characters are charged besides).
inline constexpr double kWorkPerRun = 4096;
/// A character of a run laid out and drawn: the text library finds where
/// the line may break, shapes it and places its glyph (a mark one by one
/// over its letter), and paints it. Measured with a text of 4,096
/// characters seen whole through 64 references (calibration rows "writer /
/// a long text seen whole" and "writer / a letter under a long run of
/// marks") on a machine busy with other builds: 1.3 us a letter and 1.6 us
/// a mark in the views, where at 8 units a character they took 76 to 103
/// ns a unit (the reference row 37), at 64 units 12 to 25.
inline constexpr double kWorkPerGlyph = 96;
/// A character of a run laid out and drawn into the report's document,
/// besides: the graphics library records its glyph and the document's
/// writer writes it (measured as above: 2.1 us a letter and 3 us a mark in
/// the report, 1.5 us a letter on a quieter machine; at 8 units a character
/// they took 100 to 145 ns a unit in all, 220 to 310 ns between two
/// budgets).
inline constexpr double kWorkPerGlyphWritten = 96;
/// A run of a text beyond its first, each time the text is laid out: the
/// text library cuts a text into runs wherever its script, its font or its
/// direction level changes (aquacommon/text_runs.h, asked of the library
/// for each text) and shapes each run on its own, some ten microseconds a
/// run (measured: texts of 4,096 one-character runs, a letter and an
/// Arabic question mark or a Hebrew letter by turns, 41 to 43 ms each
/// laid out, 3 ms laid out as one run).
inline constexpr double kWorkPerTextRun = 1024;
/// A box of the clip a drawing call is made under, for each call
/// (PdfDocument::ClipBoxes: a clip along the page's axes is kept as the
/// boxes its area is cut into, a text's run is a call of its own): the
/// graphics library copies the boxes for every call (some 30 ns a box) and
/// keeps the copy with the call, 16 bytes a box, which sets the price.
inline constexpr double kWorkPerClipBox = 16;
/// A box of the clip a call is made under, written out by the document's
/// writer with the call (PdfDocument::ClipWrittenFor): the writer writes
/// each call's clip cut to where the call draws, a closed outline a box,
/// whenever it is another than the last call's, when the document is
/// written after every reading has ended. Measured per box the writer
/// really wrote (the outlines of the document's clips counted): 300 fills
/// by turns at x 0 and 1 under grid clips of 36 to 4,096 boxes, 2.2 to 4.3
/// us a box, linear in the boxes; a square under a grid of 4,096 boxes
/// through 30,000 references by turns, the document written as the report
/// writes it, 4.2 to 4.8 us a box; on a machine with builds on every core
/// (calibration rows "writer / a square under a grid clip by turns" and
/// "writer / a mitred spike under a grid clip by turns"). Before, the price
/// was taken from a row whose texts reach far fewer boxes of the clip than
/// their charge counts (the text's room, not its glyphs), at 0.64 us.
inline constexpr double kWorkPerClipBoxWritten = 512;
/// A point of the outlines of the clips a call is made under that the
/// graphics library keeps as outlines (clips whose edges do not run along
/// the page's axes), written out with the call's clip whenever it is
/// written: two numbers each, as the writer prints them, and compressed
/// (measured: 4,800 small texts under a star of 1,000 points, 1.5 us a
/// point on a busy machine).
inline constexpr double kWorkPerClipPointWritten = 192;
/// A box of the clip in force, each time the graphics library copies it
/// besides a call's own copy: when it saves its state (a transform, a clip
/// set inside another, a viewport) it copies the clip, and a rectangle
/// clipped inside cuts every box (measured: 20,000 viewports nested 200
/// deep under a clip of 3,900 boxes, 12 ns a box each time on a busy
/// machine; the copy is freed again when the state is restored).
inline constexpr double kWorkPerClipBoxCopied = 1;
/// A box of the clip in force when a clip of other edges than one
/// rectangle is set inside it: the document sets the clip around again on a
/// scratch recording, box by box, to count the boxes cairo keeps of both
/// (PdfDocument::ClipBoxes; measured: 3,000 clips of two squares inside a
/// clip of 3,900 boxes, some 1.3 ms each, 0.3 us a box, on a machine busy
/// with builds on every core; the views, which clip a canvas of pixels,
/// take 0.7 to 0.9 us a box on an idle machine and up to twice that on a
/// busy one: priced at what the views take on a busy machine, as cairo's
/// tessellation of the boxes grows faster than their number).
inline constexpr double kWorkPerClipBoxCounted = 128;
/// A box of the clip a call under it reaches, for each call that paints
/// into pixels (the views' canvas): the painter paints each such box
/// apart (measured: fills over a canvas of a million pixels under 4,032
/// boxes, 0.45 us a box where the boxes lie on whole pixels, up to 1.2 us
/// where they do not).
inline constexpr double kWorkPerClipBoxPainted = 96;
/// The runs of a text laid out and drawn at once, and its characters no
/// installed font has: a text of more of either is measured and drawn in
/// pieces of this many, each charged as it goes, so that the meter's clock
/// and memory are read between them however much its calls cost and keep
/// (a piece of runs under the largest clip kept, PdfDocument::kMaxClipBoxes,
/// some 8 ms; a piece of such characters, seven calls each, 30 MB). Each
/// piece is laid out on its own: a change of direction across the cut
/// between two is ordered within each piece. Real texts are a few runs.
inline constexpr std::size_t kRunsAtOnce = 64;
/// A character no installed font has: the text library draws it as a box
/// showing its code (a frame and the code's digits, each a shape of its
/// own), many times what a glyph costs, and a page keeps all it draws.
inline constexpr double kWorkPerMissingGlyph = 2048;
/// The drawing calls the text library makes for a character no installed
/// font has: the frame, and a call for each digit of its code (four, six
/// beyond the first plane). Each is a call of its own under the clip in
/// force, which copies and keeps its boxes and whose clip the document's
/// writer writes.
inline constexpr double kCallsPerMissingGlyph = 7;
/// An installed font tried for a text with a character no installed font
/// has: the text library tries every installed font for it, once in each
/// font it lays such a text out in.
inline constexpr double kWorkPerFontTried = 32768;
/// A glyph rendered in a face (a font under the turn, skew and scale of
/// its text) it was not rendered in before: the text library renders each
/// glyph once for each face and keeps it.
inline constexpr double kWorkPerGlyphRendered = 1024;
/// A glyph the graphics library loads again, having dropped it from the
/// glyphs it keeps (GlyphCache), in the report: the font library loads its
/// outline and measures it. Measured with the font library's loads counted,
/// one face's 4,096 glyphs drawn 72 times at one size (kept: 16,000 loads)
/// against 24 times at each of three (340,000 loads), the document written,
/// each drawing whole in a process of its own: 1.4 to 2.7 us a load on a
/// machine busy with builds on every core (a load of 20 to 33 on 8 cores).
inline constexpr double kWorkPerGlyphLoaded = 256;
/// The same in the views, where the glyph is also rendered again into its
/// picture and the picture painted: 9 to 13 us a glyph measured as above
/// (the font library loads it three times).
inline constexpr double kWorkPerGlyphLoadedOnCanvas = 1024;
/// A glyph the document's writer embeds in a font of the document: each
/// glyph a drawing draws in a font (its family and style, whatever its
/// size or turn) for the first time, and for each glyph of that font
/// embedded before it, as the writer maps every glyph it embeds back to its
/// character through the font's whole table (measured: every glyph of a
/// font of 1,500, 3,000 and 5,900 glyphs, 20, 33 and 42 us a glyph to
/// write, some 14 ns more for each glyph before it; calibration row "writer
/// / every glyph of every installed face": 8 to 15 ns a unit in all on a
/// machine busy with other builds, the document written in 0.7 to 1 s at
/// the largest budget, where it took 4.3 to 4.4 s before the price).
inline constexpr double kWorkPerGlyphEmbedded = 1024;
inline constexpr double kWorkPerGlyphEmbeddedBefore = 2;
/// A character of a run's font-family list, set with the run (the text
/// library reads the list for each run, once to tell where it cuts the
/// run's text and again to lay it out: the calibration row of texts of many
/// runs in a list of 8 families of 256 characters took 18.7 ns a unit at 2
/// units a character before the text was cut, 20.3 after).
inline constexpr double kWorkPerFamilyCharacter = 3;
/// A glyph whose outline is looked up (once per font): a stroked text is
/// written out as its glyphs' outlines.
inline constexpr double kWorkPerGlyphOutline = 8192;
/// A point of a stroked glyph's outline, written out with every run that
/// strokes it (the dearer the larger the glyph: the document's writer
/// works out the stroke's extent along its curves; priced at a size of
/// 8,000).
inline constexpr double kWorkPerStrokedGlyphPoint = 384;
/// A pixel of a glyph's picture on a canvas (GlyphPixels): the text
/// library renders every glyph whole into a picture it keeps, and paints
/// the picture. Priced by what the picture keeps (a byte a pixel) more
/// than by the time it takes: at the largest budget the glyphs of one
/// drawing keep no more than 128 MB.
inline constexpr double kWorkPerGlyphPixel = 1;
/// The pixels of the picture the text library renders a glyph of the font
/// size `size` into, under the linear part (a, b, c, d) `face` of its
/// transform onto a canvas: the box its em square fills there, at least a
/// pixel either way. A glyph shrunk along one axis and stretched along the
/// other fills a box far larger than its area where it is turned, and a
/// row or a column of pixels where it is not.
AQUACOMMON_EXPORT double GlyphPixels(double size, const std::array<double, 4>& face);
/// A text in a font the text library has to look up again, for each
/// family of its family list: the library keeps the fonts used last (at
/// least kFontsKept of them), and looking one up reads the font
/// configuration anew for each family it names.
inline constexpr double kWorkPerFontLoad = 327680;
/// How many times a look-up costs for a font smaller than a unit: the text
/// library lays it out enlarged (to between 1,024 and 2,048 units, where
/// its 1/1024 of a unit is a millionth of its size), and a font that large
/// costs it some three times one of an ordinary size (measured: 250 texts
/// of sizes 0.05 to 0.97 at a look-up each took 31 to 33 ns a unit in each
/// reader, those of sizes 8 to 1,000 some 10 ns).
inline constexpr double kEnlargedFontLoadFactor = 3;
/// A text in another font than the text before it, one of those kept.
inline constexpr double kWorkPerFontSwitch = 16;
inline constexpr std::size_t kFontsKept = 64;
/// A font looked up for the first time, for each font of the same family
/// list and style looked up before it whose size has the same whole part
/// (see FontsAlike): the text library keeps the font pattern of every
/// font it was asked for in a table for as long as its font map lives,
/// hashed by the font library, which hashes a size by its whole part
/// alone, so such fonts share one chain of the table and each look-up
/// compares the new pattern with every one before it, its whole family
/// list (with the families the font library adds to it) before the size.
/// Measured: 120 and 240 texts of sizes 0.001 apart within one whole
/// size, each read in a process of its own, against as many of sizes a
/// whole unit apart (the same units charged): 29 to 39 us a pair of fonts
/// more in the report's reading, 42 to 57 us in the views' (a family of
/// 256 characters the dearest), on a machine busy with other builds; the
/// 256 fonts a drawing may use took 1.7 to 2.8 s where 256 sizes a unit
/// apart take some 0.5 s.
inline constexpr double kWorkPerFontAlike = 6144;
/// A pair of edges that the painter intersects, each time it does: those
/// of one clip path, and those of an outline painted under a clip path with
/// each other and with the clip's (where they cross, a clip costs with the
/// square of its edges).
inline constexpr double kWorkPerClipPair = 64;
/// A clip of the chain of clips a shape or a run of text is painted under,
/// and each point of their outlines: the painter compares the chain with
/// the one before at every shape and writes it out again whenever it
/// changed, and the canvas intersects it with every shape.
inline constexpr double kWorkPerChainedClip = 64;
inline constexpr double kWorkPerChainedClipPoint = 16;
/// A dash of a dashed stroke (see DashesStepped): the painter makes an
/// outline of each, and where the dashes are not along the canvas's axes
/// it fills each as a polygon of its own (measured: 0.9 us a dash a unit
/// wide on a canvas, turned; 0.3 us along its axes, and in the document's
/// writer, which works out the dash's extents), and under a clip path it
/// intersects each with the clip.
inline constexpr double kWorkPerDash = 96;
/// An entry of a stroke's dash list, recorded and written out with each
/// stroke.
inline constexpr double kWorkPerDashEntry = 40;
/// A pixel of a picture decoded.
inline constexpr double kWorkPerPixel = 1;
/// A byte a reading keeps for the rest of the drawing: a class of its
/// style rules with its name, a rule with its values, an id indexed, the
/// values worked out for a class of several rules, a gradient read. Memory
/// is charged by what it takes, as a glyph's picture is: at the largest
/// budget what one reading keeps stays within 128 MB. Keeping a byte,
/// touched and freed again, takes from a fraction of a nanosecond to two
/// and a half where every new page of memory costs the machine a fault:
/// the memory, not the time, sets the price. (An element read keeps less
/// than its admission costs, kWorkPerElement, which pays for it.)
inline constexpr double kWorkPerKeptByte = 1;
/// What a hash table keeps for each entry beyond the entry itself: its
/// link and hash, the allocator's header and rounding, its share of the
/// buckets (measured: 384 bytes for an element of 360, 44 for an entry of
/// 16, 138 for an id of seven characters in an entry of 56 with 40 for its
/// text).
inline constexpr std::size_t kTableEntryBytes = 40;
/// The bytes a text of `characters` characters keeps beyond its object
/// (the toolkit's strings keep three characters in place, a longer text
/// apart with the allocator's header).
inline constexpr std::size_t HeldTextBytes(std::size_t characters) {
    return characters > 3 ? (characters + 1) * sizeof(wchar_t) + 16 : 0;
}
// A picture's image data is inflated twice, by CheckPng (svg_png.h) and
// again by the picture library, so its prices are what both take. Measured
// with bench_svg_png (processor time, each kind of data in pictures of 1 to
// 64 MiB, the check and the library's load of what it passed): the bytes a
// stream of zeros makes (the longest matches) cost 2.7 ns each to inflate,
// here and in the library alike; noise costs 0.6 ns a byte (stored) to
// 6 ns (16 values, short codes), most of it for the bytes read; a stream of
// empty blocks with codes of their own, which makes nothing, 55-58 ns a
// byte here and 61-63 ns in the library, the dearest data per byte read; a
// chunk of image data without data 20 ns here and 60 ns in the library,
// one of a byte 140 ns in all (its byte included), other chunks 5 ns.
/// A byte a picture's image data inflates to (5.4 ns measured).
inline constexpr double kWorkPerInflatedByte = 0.5;
/// A byte of a picture's image data inflated (121 ns measured for the
/// dearest, some 12 ns for the bytes of ordinary pictures).
inline constexpr double kWorkPerCompressedByte = 12;
/// A chunk of a picture walked (80 ns measured for the dearest).
inline constexpr double kWorkPerPngChunk = 8;

/// The work of looking up a font of the family list `families` (families
/// separated by commas, see FamilyList) at the font size `size` again: a
/// look-up for each, dearer for a size below a unit
/// (kEnlargedFontLoadFactor).
AQUACOMMON_EXPORT double FontLoadWork(const wxString& families, double size);

/// What laying the text out costs beyond its characters and its first run:
/// each further run of the `runs` the text library cuts it into
/// (kWorkPerTextRun), and its characters no installed font has and its
/// controls, each drawn as a box of its code (kWorkPerMissingGlyph);
/// `missing`, when given, tells whether it has any of the latter, and
/// `boxed` receives where each of them stands (its index in the text).
AQUACOMMON_EXPORT double TextShapingWork(const wxString& text, std::size_t runs, bool* missing = nullptr,
                                         std::vector<std::size_t>* boxed = nullptr);

/// What looking up a font again costs beyond FontLoadWork for a text with
/// characters no installed font has: every installed font is tried.
AQUACOMMON_EXPORT double FallbackFontWork();

/// The size of a drawing's tree in bytes as it was written (names,
/// attributes with their values, texts and their markup, near enough),
/// for the budget of a reader that is handed the tree.
AQUACOMMON_EXPORT std::size_t DrawingBytes(const wxXmlNode* root);
/// One node's share of DrawingBytes, its children not counted.
AQUACOMMON_EXPORT std::size_t DrawingNodeBytes(const wxXmlNode& node);

/// The tolerance of the graphics library's strokes: a tenth of a unit of
/// the surface it strokes onto (its default; a page's point).
inline constexpr double kStrokeTolerance = 0.1;

/// The dashes the graphics library steps along a line `length` long in
/// its own user units, dashed by the list `dashes` (in those units; an odd
/// list is repeated once to make a period), where a unit of the line is
/// `stretch` units of the surface at most (along the line's largest
/// stretch): the library steps the list along the line in the line's own
/// units, however the line is shrunk or stretched on the surface; a period
/// shorter than its tolerance there it steps as one dash a tolerance long.
/// An entry of the list is counted as a dash for each pair of entries (for
/// each entry of an odd list).
AQUACOMMON_EXPORT double DashesStepped(double length, const std::vector<double>& dashes, double stretch);

/// The work a stroke costs beyond its shape's own edges: the outline the
/// painter makes of it, whose area is the area the stroked line covers
/// and whose edges run along both sides of the line and across it at each
/// of its `segments` joins and at each end of each of its `dashes` (see
/// DashesStepped), and a dash's outline for each dash. `length` is the
/// line's length on the target where it can show (within the drawing's
/// area widened by the stroke's width; see TracedSidesWithin), `band` the area the stroke covers there
/// (the line's length times the stroke's width in their own units, times
/// what a unit of area is on the target), `across` the stroke's width on
/// the target where it is widest; `side` and `area` are the drawing's
/// larger side and its area there.
AQUACOMMON_EXPORT double StrokeWork(double length, double band, double across, double segments, double dashes,
                                    double side, double area);

/// The work of clipping to an outline of `edges` edges (a curve counted as
/// the lines the painter makes of it), each time the clip is applied.
AQUACOMMON_EXPORT double ClipWork(double edges);

/// The fonts a text library keeps ready, as a reader charges them: a text
/// in the font of the text before it costs nothing more, in a font among
/// the kFontsKept used last a switch, in another a load.
template <class Key>
class FontUse {
public:
    /// The work of drawing the next text in the font `key`; `load` what
    /// looking it up again costs.
    double WorkOf(const Key& key, double load = kWorkPerFontLoad) {
        if (!m_recent.empty() && m_recent.front() == key) return 0;
        const auto it = std::find(m_recent.begin(), m_recent.end(), key);
        const double work = it == m_recent.end() ? load : kWorkPerFontSwitch;
        if (it != m_recent.end())
            m_recent.erase(it);
        else if (m_recent.size() == kFontsKept)
            m_recent.pop_back();
        m_recent.insert(m_recent.begin(), key);
        return work;
    }

private:
    std::vector<Key> m_recent; ///< most recently used first
};

/// The glyphs the graphics library keeps loaded, of all its fonts (a font:
/// a face at a size under a transform): when it holds kGlyphsKept and loads
/// another, it drops one of them at random. Measured by counting the font
/// library's glyph loads while one face's glyphs were drawn again and again
/// at one to three sizes: a cache of 16,384 glyphs that drops at random
/// gave each count within 1 % (one dropping the least recently used does
/// not: it loads every glyph again once they are a few more than it keeps).
class GlyphCache {
public:
    explicit GlyphCache(std::size_t kept = kGlyphsKept) : m_kept(kept) {}

    /// Whether the glyph of `c` in the font numbered `font` (as the library
    /// keys it: by face, size and transform) is loaded again where it is
    /// drawn: false where it is kept, or loaded for the first time (the
    /// first load is charged as the glyph rendered).
    bool LoadedAgain(std::uint64_t font, std::uint32_t c) {
        const std::uint64_t key = (font << 21) | (c & 0x1fffff);
        if (m_slot.count(key)) return false;
        if (m_slots.size() < m_kept) {
            m_slot.emplace(key, m_slots.size());
            m_slots.push_back(key);
        } else {
            const std::size_t dropped = m_random() % m_slots.size();
            m_slot.erase(m_slots[dropped]);
            m_slots[dropped] = key;
            m_slot.emplace(key, dropped);
        }
        return !m_loaded.insert(key).second;
    }

    /// The glyphs the library keeps of all its fonts (measured as above:
    /// one face's 4,096 glyphs drawn again and again at two sizes, 16,384
    /// places, began to be loaded again; at three sizes of 2,048 glyphs,
    /// 12,288 places, none was).
    static constexpr std::size_t kGlyphsKept = 16384;

private:
    std::size_t m_kept;
    std::unordered_map<std::uint64_t, std::size_t> m_slot; ///< a kept glyph's place in m_slots
    std::vector<std::uint64_t> m_slots;
    std::unordered_set<std::uint64_t> m_loaded; ///< every glyph loaded once
    std::minstd_rand m_random;
};

/// The fonts a drawing asks the text library for, as the library's table
/// of font patterns keeps them (kWorkPerFontAlike): a font is its family
/// list and style (`Key`, as the font library folds it) and its size as
/// the library is handed it (a size below a unit enlarged to between 1,024
/// and 2,048, as the readers lay such text out), and fonts alike are those
/// of one key whose sizes have the same whole part.
template <class Key>
class FontsAlike {
public:
    /// The work of asking for the font of `key` at `size` (points or user
    /// units, as the reader hands it to the library): nothing for a font
    /// asked for before, else a comparison with each font alike before it.
    double WorkOf(const Key& key, double size) {
        const double handed = size > 0 && size < 1 ? size * std::ldexp(1.0, 11 - std::ilogb(size) - 1) : size;
        if (!(handed >= 0) || !m_fonts.insert({key, handed}).second) return 0;
        std::size_t& before = m_alike[{key, std::floor(std::min(handed, 1e15))}];
        return static_cast<double>(before++) * kWorkPerFontAlike;
    }

private:
    std::set<std::pair<Key, double>> m_fonts;
    std::map<std::pair<Key, double>, std::size_t> m_alike;
};

/// The glyphs a text library renders, as a reader charges them: each glyph
/// once in each face (a font under the turn, skew and scale of its text),
/// for the texts it lays out (kMaxTextLaidOut characters at most), and again
/// (`loadedAgain` units) each time the graphics library loads it again after
/// dropping it (GlyphCache). Each glyph drawn takes a place in two fonts of
/// the library while the drawing is read: the font its text is laid out in
/// (the text's font at its size) and the one it is drawn in (that font
/// under the text's transform); with `written`, the document's writer draws
/// each again in the second when the document is written, after every
/// reading has ended, in a cycle of its own.
template <class Font>
class GlyphRendering {
public:
    /// A reader whose text library keeps the glyphs of at most `facesKept`
    /// faces: once a drawing has rendered more, each glyph it draws is
    /// charged as rendered anew.
    explicit GlyphRendering(double loadedAgain = 0, bool written = false, std::size_t facesKept = SIZE_MAX)
        : m_loadedAgain(loadedAgain), m_written(written), m_facesKept(facesKept) {}

    /// The work of laying `text` out in `font` under the linear part (a, b,
    /// c, d) `face` of its transform: its glyphs not yet rendered so, and
    /// those loaded again.
    double WorkOf(const Font& font, const std::array<double, 4>& face, const wxString& text) {
        if (m_laidOut >= kMaxTextLaidOut) return 0;
        m_laidOut += text.length();
        const auto known = m_faces.try_emplace(std::pair(font, face), m_faces.size()).first;
        const std::size_t laidOut = m_fonts.try_emplace(font, m_fonts.size()).first->second;
        double rendered = 0, again = 0;
        for (const wxUniChar c : text) {
            if (m_glyphs.insert((static_cast<std::uint64_t>(known->second) << 21) | c.GetValue()).second) ++rendered;
            if (m_loadedAgain <= 0) continue;
            if (m_reading.LoadedAgain(2 * laidOut + 1, c.GetValue())) ++again;
            if (m_reading.LoadedAgain(2 * known->second, c.GetValue())) ++again;
            if (m_written && m_writing.LoadedAgain(2 * known->second, c.GetValue())) ++again;
        }
        if (m_faces.size() > m_facesKept) rendered = static_cast<double>(text.length());
        return rendered * kWorkPerGlyphRendered + again * m_loadedAgain;
    }

private:
    std::map<std::pair<Font, std::array<double, 4>>, std::size_t> m_faces;
    std::map<Font, std::size_t> m_fonts;
    std::set<std::uint64_t> m_glyphs; ///< a face's number above a character
    /// A face's number twice, a font's twice and one more, as the cache's fonts.
    GlyphCache m_reading;
    GlyphCache m_writing;
    double m_loadedAgain;
    bool m_written;
    std::size_t m_facesKept;
    std::size_t m_laidOut = 0;
};

/// A list of font families as the font library matches it: fontconfig
/// compares family names without regard to case or blanks, so "DejaVu
/// Sans", "dEjaVu sans" and "DejaVuSans" are one font to it, and to the
/// document's writer, which embeds each font once.
inline wxString FoldedFamilies(const wxString& families) {
    wxString folded;
    folded.reserve(families.length());
    for (const wxUniChar c : families)
        if (c != ' ') folded += c;
    return folded.Lower();
}

/// The glyphs the document's writer embeds, as a reader charges them: each
/// glyph once in each font (kWorkPerGlyphEmbedded), dearer for each glyph
/// of the font embedded before it (kWorkPerGlyphEmbeddedBefore). A font is
/// what the font library resolves: a reader keys it by its folded family
/// list (FoldedFamilies), not by the list as a drawing spells it.
template <class Font>
class GlyphEmbedding {
public:
    /// The work of embedding the glyphs of `text` in `font` not yet embedded.
    double WorkOf(const Font& font, const wxString& text) {
        std::set<std::uint32_t>& glyphs = m_fonts[font];
        double work = 0;
        for (const wxUniChar c : text)
            if (glyphs.insert(c.GetValue()).second)
                work += kWorkPerGlyphEmbedded + kWorkPerGlyphEmbeddedBefore * static_cast<double>(glyphs.size() - 1);
        return work;
    }

private:
    std::map<Font, std::set<std::uint32_t>> m_fonts;
};

template <class Node, class Work, class Visit>
bool VisitChildren(Node* node, Work&& work, Visit&& visit) {
    for (Node* child = node ? node->GetChildren() : nullptr; child;) {
        Node* next = child->GetNext();
        if (!work(kWorkPerNode)) return false;
        if constexpr (std::is_void_v<std::invoke_result_t<Visit&, Node*>>)
            visit(child);
        else if (!visit(child))
            return false;
        child = next;
    }
    return true;
}

template <class Node, class Work, class Visit>
bool VisitTree(Node* root, Work&& work, Visit&& visit) {
    if (!root || !work(kWorkPerNode)) return !root;
    std::vector<std::pair<Node*, int>> next{{root, 0}};
    while (!next.empty()) {
        const auto [node, depth] = next.back();
        next.pop_back();
        const Walk walk = visit(node, depth);
        if (walk == Walk::Stop) return false;
        if (walk == Walk::Pass) continue;
        // Children in reverse, so they come off the stack in document order.
        const std::size_t end = next.size();
        for (Node* child = node->GetChildren(); child; child = child->GetNext()) {
            if (!work(kWorkPerNode)) return false;
            next.emplace_back(child, depth + 1);
        }
        std::reverse(next.begin() + static_cast<std::ptrdiff_t>(end), next.end());
    }
    return true;
}

} // namespace aquacommon::svg
