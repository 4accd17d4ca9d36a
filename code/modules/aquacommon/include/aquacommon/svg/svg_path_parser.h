#pragma once
// Readers of the compact text forms an SVG drawing carries in attributes:
// path data (the "d" of a path), inline style text (the "style" attribute and
// the bodies of class rules) and "viewBox". They work on the toolkit's wide
// strings and throw nothing: malformed input gives zeros or defaults.
//
// Numbers everywhere: an optional sign, digits with at most one '.', and an
// optional exponent ("e" or "E" with an optional sign), read with '.' as the
// decimal point whatever the locale. A sign or a second point starts the next
// number, so "1-2" is 1 and -2, "1.5.5" is 1.5 and 0.5. Separators in path
// data and viewBox text are tab, line feed, carriage return, blank and comma.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/svg/svg_style.h>

#include <wx/string.h>

#include <cstddef>
#include <vector>

/// One command of path data: its kind and its numbers.
struct SvgPathCommand {
    /// A relative kind is its absolute kind plus 1; no kind 0 is produced.
    enum Type : int {
        PathMoveTo = 1,            ///< M x y
        PathMoveToRel = 2,         ///< m dx dy
        PathLineTo = 3,            ///< L x y
        PathLineToRel = 4,         ///< l dx dy
        PathHorizontalTo = 5,      ///< H x
        PathHorizontalToRel = 6,   ///< h dx
        PathVerticalTo = 7,        ///< V y
        PathVerticalToRel = 8,     ///< v dy
        PathCurveTo = 9,           ///< C x1 y1 x2 y2 x y
        PathCurveToRel = 10,       ///< c, the same six relative
        PathSmoothCurveTo = 11,    ///< S x2 y2 x y
        PathSmoothCurveToRel = 12, ///< s, the same four relative
        PathQuadTo = 13,           ///< Q x1 y1 x y
        PathQuadToRel = 14,        ///< q, the same four relative
        PathSmoothQuadTo = 15,     ///< T x y
        PathSmoothQuadToRel = 16,  ///< t dx dy
        PathArcTo = 17,            ///< A rx ry rotation large-arc sweep x y
        PathArcToRel = 18,         ///< a, the end point relative
        PathClose = 19,            ///< Z or z
    };

    int type = 0;
    std::vector<double> params; ///< as many numbers as the kind takes
};

/// An affine matrix in SVG's order: x' = a x + c y + e, y' = b x + d y + f;
/// what a "transform" attribute comes to, for every reader of drawings.
struct SvgMatrix {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;
};

/// The "viewBox" rectangle; valid once the text was read.
struct SvgViewBox {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    bool valid = false;
};

class AQUACOMMON_EXPORT SvgPathParser {
public:
    SvgPathParser();

    /// The commands in text order, relative kinds kept as written. An M or m
    /// always gives a command (missing numbers read as 0) and further number
    /// pairs behind it give implicit L or l commands; any other letter gives
    /// one command per complete run of its numbers (none without numbers);
    /// unknown letters are skipped. Reading ends, keeping what was read, at
    /// a character that can neither start a number nor is a letter where a
    /// command letter or number is expected.
    std::vector<SvgPathCommand> ParsePathData(const wxString& pathData);

    /// A copy in which every relative command is absolute: its coordinates
    /// shifted by the current point before it (for arcs only the end point).
    /// After a close the current point is the start of the subpath. Smooth
    /// commands stay smooth (their control points are resolved when drawn).
    std::vector<SvgPathCommand> ConvertToAbsolute(const std::vector<SvgPathCommand>& commands) const;

    /// Declarations "name: value" separated by ";"; names are compared
    /// exactly (case included): fill, stroke, stroke-width, fill-rule,
    /// fill-opacity, stroke-opacity, stroke-dasharray, each read into its
    /// meaning (see aquacommon/svg/svg_style.h). Numbers take the value's
    /// leading number (none: the field stays). A dash list is split at
    /// commas and blanks; "none" or a list with an unreadable or negative
    /// length leaves it empty. A reference ("url(#id)") paints its fallback
    /// here, where no drawing resolves it. A later declaration overrides an
    /// earlier one.
    SvgStyle ParseStyle(const wxString& style) const;

    /// Four numbers (missing ones 0) and valid; empty text: not valid.
    SvgViewBox ParseViewBox(const wxString& viewBox) const;

private:
    static bool IsCommandChar(wxUniChar c);
    static bool IsWhitespace(wxUniChar c);
    static void SkipWhitespace(const wxString& text, std::size_t& pos);
    static double ParseNumber(const wxString& text, std::size_t& pos);
    static void ParseParameters(const wxString& text, std::size_t& pos, std::vector<double>& out, unsigned count);

    // The path being read: current point and last control point.
    double m_currentX = 0.0;
    double m_currentY = 0.0;
    double m_lastControlX = 0.0;
    double m_lastControlY = 0.0;
};
