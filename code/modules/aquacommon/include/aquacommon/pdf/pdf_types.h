#pragma once
// Value types and constants of the PDF document layer.
#include <aquacommon/aquacommon_export.h>

#include <wx/colour.h>
#include <wx/string.h>

#include <vector>

/// Cell and paragraph alignment (Cell, MultiCell, markup paragraphs).
enum PdfAlignment {
    PDF_ALIGN_LEFT = 0,
    PDF_ALIGN_CENTER = 1,
    PDF_ALIGN_RIGHT = 2,
    PDF_ALIGN_JUSTIFY = 3,
};

/// Border bits of a cell; combine with |.
enum PdfBorder {
    PDF_BORDER_NONE = 0,
    PDF_BORDER_LEFT = 1,
    PDF_BORDER_RIGHT = 2,
    PDF_BORDER_TOP = 4,
    PDF_BORDER_BOTTOM = 8,
    PDF_BORDER_FRAME = 15,
};

/// Paint of shapes and of the path builder: nothing, stroke, fill, both.
enum PdfShapeStyle {
    PDF_STYLE_NOOP = 0,
    PDF_STYLE_DRAW = 1,
    PDF_STYLE_FILL = 2,
    PDF_STYLE_FILLDRAW = 3,
};

/// Corners of RoundedRect; combine with |.
enum PdfCorner {
    PDF_CORNER_NONE = 0,
    PDF_CORNER_TOP_LEFT = 1,
    PDF_CORNER_TOP_RIGHT = 2,
    PDF_CORNER_BOTTOM_LEFT = 4,
    PDF_CORNER_BOTTOM_RIGHT = 8,
    PDF_CORNER_ALL = 15,
};

/// How text glyphs are painted.
enum PdfTextRenderMode {
    PDF_TEXT_RENDER_FILL = 0,
    PDF_TEXT_RENDER_STROKE = 1,
    PDF_TEXT_RENDER_FILLSTROKE = 2,
    PDF_TEXT_RENDER_INVISIBLE = 3,
};

/// Filling rule of fills and clips; the values equal wxODDEVEN_RULE and wxWINDING_RULE.
enum PdfFillRule {
    PDF_FILL_ODDEVEN = 1,
    PDF_FILL_WINDING = 2,
};

enum PdfBlendMode {
    PDF_BLENDMODE_NORMAL = 0,
    PDF_BLENDMODE_MULTIPLY,
    PDF_BLENDMODE_SCREEN,
    PDF_BLENDMODE_OVERLAY,
    PDF_BLENDMODE_DARKEN,
    PDF_BLENDMODE_LIGHTEN,
    PDF_BLENDMODE_COLORDODGE,
    PDF_BLENDMODE_COLORBURN,
    PDF_BLENDMODE_HARDLIGHT,
    PDF_BLENDMODE_SOFTLIGHT,
    PDF_BLENDMODE_DIFFERENCE,
    PDF_BLENDMODE_EXCLUSION,
    PDF_BLENDMODE_HUE,
    PDF_BLENDMODE_SATURATION,
    PDF_BLENDMODE_COLOR,
    PDF_BLENDMODE_LUMINOSITY,
};

/// How ClosePathAndPaint ends a path; the names are the PDF path operators
/// "S", "f", "f*", "B", "B*" and "n".
enum class PdfPathPaint { Stroke, Fill, FillEvenOdd, FillStroke, FillStrokeEvenOdd, None };

/// Coordinate lists of Polygon and dash patterns.
using PdfArrayDouble = std::vector<double>;

/// An opaque RGB colour.
class AQUACOMMON_EXPORT PdfColour {
public:
    PdfColour() = default;
    PdfColour(unsigned char red, unsigned char green, unsigned char blue) : m_red(red), m_green(green), m_blue(blue) {}
    /// An invalid wxColour gives black.
    PdfColour(const wxColour& colour); // NOLINT: implicit like the toolkit's colours

    unsigned char GetRed() const { return m_red; }
    unsigned char GetGreen() const { return m_green; }
    unsigned char GetBlue() const { return m_blue; }
    wxColour ToWx() const { return wxColour(m_red, m_green, m_blue); }
    bool operator==(const PdfColour&) const = default;

private:
    unsigned char m_red = 0, m_green = 0, m_blue = 0;
};

/// Stroke settings. Width in user units; cap 0 butt, 1 round, 2 square; join
/// 0 mitre, 1 round, 2 bevel; dash lengths in user units (empty: solid), a
/// negative phase counts as 0.
class AQUACOMMON_EXPORT PdfLineStyle {
public:
    PdfLineStyle(double width = -1, int cap = 0, int join = 0, std::vector<double> dash = {}, double phase = 0,
                 const PdfColour& colour = PdfColour())
        : m_width(width), m_cap(cap), m_join(join), m_dash(std::move(dash)), m_phase(phase), m_colour(colour) {}

    /// Negative: SetLineStyle keeps the width in force.
    double GetWidth() const { return m_width; }
    int GetLineCap() const { return m_cap; }
    int GetLineJoin() const { return m_join; }
    const std::vector<double>& GetDash() const { return m_dash; }
    double GetDashPhase() const { return m_phase; }
    const PdfColour& GetColour() const { return m_colour; }
    void SetWidth(double width) { m_width = width; }
    void SetColour(const PdfColour& colour) { m_colour = colour; }

private:
    double m_width;
    int m_cap;
    int m_join;
    std::vector<double> m_dash;
    double m_phase;
    PdfColour m_colour;
};

/// Target of a link: an internal link made by PdfDocument::AddLink, or a URI.
/// The default link is no link.
class AQUACOMMON_EXPORT PdfLink {
public:
    explicit PdfLink(int linkRef = -1) : m_ref(linkRef) {}
    explicit PdfLink(const wxString& uri) : m_ref(-1), m_uri(uri) {}

    bool IsValid() const { return m_ref >= 0 || !m_uri.empty(); }
    bool IsLinkRef() const { return m_ref >= 0; }
    int GetLinkRef() const { return m_ref; }
    const wxString& GetLinkURL() const { return m_uri; }

private:
    int m_ref;
    wxString m_uri;
};
