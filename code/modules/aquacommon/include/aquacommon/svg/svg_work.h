#pragma once
// The work one SVG drawing may cost, and what each step of reading and
// drawing it costs, in units of aquacommon::WorkMeter. Every reader of
// drawings (the report's converter, the views' reader and the canvas they
// share) charges one meter per drawing in every loop whose trips grow with
// the drawing: the walks over its tree, the rules of its style sheets and
// the class names of its elements, the stops of its gradients and the
// references between them, the children of its texts, runs of text and
// switches of font, the edges the painter traces (of outlines, clip paths
// and of the outlines a dashed or wide stroke makes) and the areas it fills,
// and the pixels of its pictures. When the meter runs out the drawing stops
// where it is and keeps what it drew (see svg_bounds.h for the bounds that
// hold for each element and text besides).
//
// A unit is about a hundred machine instructions of the readers' own work
// and of the painter's (the toolkit's graphics library) on their behalf;
// each cost below was measured (instructions counted) on the report's and
// the views' own paths and rounded up.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/svg/svg_path_parser.h>
#include <aquacommon/work_meter.h>

#include <algorithm>
#include <cstddef>
#include <vector>

class wxXmlNode;

namespace aquacommon::svg {

/// The budget of one drawing: 128 units for each byte of it, plus 16
/// million, at most 128 million. A plant drawing of a few kilobytes costs
/// well below a million units, the report's largest drawings (100,000
/// elements, 8 MB) some 50 million, and a drawing made of nothing but short
/// texts 70 units a byte; the constant lets a small drawing use its symbols
/// and pieces many times over (about half a second of work), and at the cap
/// either reader is busy for a few seconds.
inline constexpr WorkRate kDrawingWork{128, 16e6, 128e6};

/// Looking at one node of the tree (a walk over it, a child of a text).
inline constexpr double kWorkPerNode = 2;
/// Reading one character of an attribute, a text or a style sheet.
inline constexpr double kWorkPerCharacter = 0.125;
/// An element admitted: its paint and font resolved, its transform set,
/// its shape recorded (its characters are charged besides).
inline constexpr double kWorkPerElement = 256;
/// A class name of an element looked up in the style rules, and sorted
/// with the others' declarations.
inline constexpr double kWorkPerClassName = 16;
/// Filling the whole area of the largest canvas once (a part of it costs
/// its share).
inline constexpr double kWorkPerArea = 32768;
/// Tracing an edge as long as the drawing's larger side.
inline constexpr double kWorkPerTracedSide = kWorkPerArea / 64;
/// A run of text measured and drawn (its characters are charged besides).
inline constexpr double kWorkPerRun = 1536;
/// A text in a font the text library has to look up again: it keeps the
/// fonts used last (at least kFontsKept of them), and looking one up reads
/// the font configuration anew.
inline constexpr double kWorkPerFontLoad = 65536;
/// A text in another font than the text before it, one of those kept.
inline constexpr double kWorkPerFontSwitch = 16;
inline constexpr std::size_t kFontsKept = 64;
/// A pair of edges of one clip path, each time it is applied: the painter
/// intersects the edges of a clip with each other, so a clip costs with the
/// square of its edges where they cross.
inline constexpr double kWorkPerClipPair = 16;
/// A dash of a dashed stroke: the painter makes an outline of each.
inline constexpr double kWorkPerDash = 32;
/// A pixel of a picture decoded.
inline constexpr double kWorkPerPixel = 0.5;

/// The size of a drawing's tree in bytes as it was written (names,
/// attributes with their values, texts and their markup, near enough),
/// for the budget of a reader that is handed the tree.
AQUACOMMON_EXPORT std::size_t DrawingBytes(const wxXmlNode* root);

/// The work a stroke costs beyond its shape's own edges: the outline the
/// painter makes of it, whose area is the stroked line's length times the
/// stroke's width and whose edges run along both sides of the line and
/// across it at each of its `segments` joins and at each end of a dash, and
/// a dash's outline for each dash. `length` and `strokeWidth` are in the
/// target's units, as are the drawing's larger side `side` and its `area`;
/// `dashes` is the dash list in units of the line (empty: a solid stroke)
/// and `dashScale` what one of its units is in the target's.
AQUACOMMON_EXPORT double StrokeWork(double length, double segments, double strokeWidth,
                                    const std::vector<double>& dashes, double dashScale, double side, double area);

/// The work of clipping to an outline of `edges` edges (a curve counted as
/// the lines the painter makes of it), each time the clip is applied.
AQUACOMMON_EXPORT double ClipWork(double edges);

/// The fonts a text library keeps ready, as a reader charges them: a text
/// in the font of the text before it costs nothing more, in a font among
/// the kFontsKept used last a switch, in another a load.
template <class Key>
class FontUse {
public:
    /// The work of drawing the next text in the font `key`.
    double WorkOf(const Key& key) {
        if (!m_recent.empty() && m_recent.front() == key) return 0;
        const auto it = std::find(m_recent.begin(), m_recent.end(), key);
        const double work = it == m_recent.end() ? kWorkPerFontLoad : kWorkPerFontSwitch;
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

} // namespace aquacommon::svg
