#pragma once
// Internal state of PdfDocument, shared by the sources of the PDF layer.
#include <aquacommon/pdf/pdf_document.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <fmt/format.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace pdfimpl {

/// Drawing state that StartTransform/StopTransform save and restore.
struct DrawState {
    PdfLineStyle lineStyle;
    double lineWidthPt = 0.5669;  // 0.2 mm
    int cap = 0;
    int join = 0;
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
    double xPt = 0;         ///< left end of the box (or text start)
    double widthPt = 0;     ///< box width; alignment within it
    double marginPt = 0;    ///< cell margin
    int align = PDF_ALIGN_LEFT;
    double baselinePt = 0;
    PdfColour colour;
    double alpha = 1;
    int renderMode = PDF_TEXT_RENDER_FILL;
};

struct LinkArea {
    double x, y, w, h;  ///< points, page space
    PdfLink link;
};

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
    std::vector<DrawState> stack;  ///< pushed states of this canvas

    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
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
    wxString family;  ///< as the caller named it
    wxString style;   ///< upper case letters B, I, U
    double sizePt = 12;
};

/// Formats a number for the operation log.
inline std::string Num(double v) {
    if (v == 0) v = 0;  // no "-0"
    return fmt::format("{:.4g}", v);
}

} // namespace pdfimpl

class PdfDocument::Impl {
public:
    explicit Impl(PdfDocument& owner);
    ~Impl();

    PdfDocument& m_owner;

    // document
    double m_k = 72.0 / 25.4;
    double m_defaultWidthPt = 595.28;   // portrait size
    double m_defaultHeightPt = 841.89;
    int m_defaultOrientation = wxPORTRAIT;
    std::vector<std::unique_ptr<pdfimpl::Canvas>> m_pages;
    pdfimpl::Canvas* m_canvas = nullptr;  ///< where drawing goes (page or open template)
    std::vector<std::unique_ptr<pdfimpl::Template>> m_templates;
    pdfimpl::Template* m_openTemplate = nullptr;
    wxString m_alias;
    wxString m_author, m_title, m_creator;
    bool m_closed = false;
    wxMemoryOutputStream m_buffer;
    bool m_inHeader = false;

    // layout
    double m_x = 0, m_y = 0, m_lasth = 0;
    double m_lMargin = 0, m_tMargin = 0, m_rMargin = 0, m_bMargin = 0;
    double m_cMargin = 0;
    bool m_autoPageBreak = true;
    double m_lineHeight = 0;
    bool m_translateMessages = false;

    // drawing state
    pdfimpl::DrawState m_state;
    int m_textRenderMode = PDF_TEXT_RENDER_FILL;
    bool m_clipBuilding = false;
    bool m_pathOpen = false;

    // fonts
    pdfimpl::FontSpec m_font;
    bool m_fontKnown = true;
    PangoFontMap* m_fontMap = nullptr;
    PangoContext* m_context = nullptr;
    PangoLayout* m_layout = nullptr;
    PangoFontDescription* m_fontDesc = nullptr;
    PangoFontDescription* m_measureDesc = nullptr;  ///< same face at the reference size
    unsigned m_fontGeneration = 0;

    // resources
    std::map<wxString, pdfimpl::ImageEntry> m_images;
    std::vector<pdfimpl::Bookmark> m_bookmarks;
    std::vector<std::pair<int, double>> m_linkTargets;  ///< page, y in points
    std::vector<cairo_pattern_t*> m_gradients;
    std::map<std::tuple<double, double, int>, int> m_alphaIds;

    // helpers: pages and state (pdf_document.cpp)
    double PageWidth() const;
    double PageHeight() const;
    cairo_t* Cr() const { return m_canvas ? m_canvas->cr : nullptr; }
    void Log(std::string entry) {
        if (m_canvas) m_canvas->log.push_back(std::move(entry));
    }
    void BeginPage(int orientation);
    void EndPage();
    void Push();
    bool Pop();
    void ApplyStroke(cairo_t* cr) const;
    void ApplyFill(cairo_t* cr) const;
    /// Paints the current path by a shape style and logs the operator.
    void PaintPath(int style);
    void PaintPath(bool fill, bool stroke, bool evenOdd, bool close);
    void CheckPageBreak(double h);
    std::string Write();  // the whole PDF

    // helpers: fonts and text (pdf_text.cpp)
    void EnsureFontMap();
    void UpdateFontDescription();
    void SetLayoutText(PangoLayout* layout, const wxString& text, bool underline) const;
    double TextWidthPt(const wxString& text);
    /// Draws text with its baseline at (xPt, baselinePt) in the canvas'
    /// current space. With a box, text containing the page-total alias is
    /// aligned inside it when the document is written.
    void ShowText(double xPt, double baselinePt, const wxString& text, double boxX = 0,
                  double boxW = -1, int align = PDF_ALIGN_LEFT);
    void ReplayDeferred(cairo_t* cr, const pdfimpl::DeferredText& text, int total);
    double BaselineInCell(double y, double h) const;
    void DrawCellFrame(double x, double y, double w, double h, int border, int fill);
    void DrawJustifiedLine(double x, double y, double w, double h, const wxString& line);

    // images (pdf_image.cpp)
    pdfimpl::ImageEntry* LoadImage(const wxString& key, const wxImage& image,
                                   const std::string& jpegBytes);
    void PlaceImage(const wxString& key, pdfimpl::ImageEntry& entry, double x, double y,
                    double w, double h, const PdfLink& link);
};
