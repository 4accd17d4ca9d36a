#pragma once
// A PDF document built page by page in user units, written at Close.
//
// Coordinates: origin at the top-left corner of the page, y downwards, in the
// user unit chosen at construction ("pt", "mm", "cm", "in"); font sizes are in
// points. Each page (and each template) is recorded as drawing operations and
// the PDF is written when the document is closed, so the page-total alias is
// known everywhere. Drawing goes to the last page only: a document of more
// than 256 pages writes its finished pages to the file as they finish, 32 at
// a time, and they leave memory (their page totals are written at Close), so
// that it holds some 290 pages at most, however many it has. On request
// (EnableOperationLog) the document also keeps a readable log of the drawing
// calls, for tests.
//
// Graphics state: StartTransform/StopTransform, ClippingPath, ClippingRect
// and UnsetClipping push and pop one shared stack; a pop without a push does
// nothing (nor does one inside a guarded drawing that would pop what was
// pushed before it), and whatever is still pushed at the end of a page is
// popped there, so the state is always balanced. Popping restores transform, clip, line
// style, colours, fill rule and alpha (not the font, not the position).
//
// Nothing here throws for bad input: a missing image or font file makes the
// call return false and draws nothing. Values the graphics and font
// libraries refuse never reach them: characters they can't write
// (noncharacters, lone surrogates) in texts, bookmarks, metadata and link
// addresses are written as U+FFFD, texts larger than 32,768 points along any
// axis of the page are not drawn, strokes wider than 10,000 points are drawn
// that wide; each kind with one warning to the toolkit's log per document.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/pdf/pdf_types.h>

#include <wx/defs.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxXmlNode;
namespace aquacommon {
class WorkMeter;
}
namespace aquacommon::pdf {
class PdfDCCanvas;
}

class AQUACOMMON_EXPORT PdfDocument {
public:
    /// orientation wxPORTRAIT (1) or wxLANDSCAPE (2); unit "pt", "mm", "cm" or
    /// "in" (anything else: "mm"); format A3, A4, A5, Letter or Legal (others: A4).
    explicit PdfDocument(int orientation = wxPORTRAIT, const wxString& unit = wxS("mm"),
                         wxPaperSize format = wxPAPER_A4);
    virtual ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // ---- Pages and document ---------------------------------------------
    /// Ends the current page and starts a new one (orientation -1: the
    /// document's), then calls Header. Position: left and top margin, before
    /// Header moves it. Font, colours and line style carry over.
    void AddPage(int orientation = -1, bool useDefaultPageSize = true);
    /// Writes every finished page (all but the page being drawn) now, on the
    /// meter in force (SetWorkMeter), and from then on the document's pages
    /// as they finish, kPagesWrittenTogether at a time, whatever their
    /// number: a host whose meters change between pages (a report's parts)
    /// has each meter's clock see the writing of the pages drawn under it,
    /// rather than the meter in force when they happen to be written. A
    /// document whose pages are all kept to its end (it wrote none yet)
    /// keeps them while the finished pages not written cost at most
    /// `unitsKept` units (of the meters that saw them drawn): written whole
    /// at the end, as a document of few pages is, they take less than
    /// writing them as they finish.
    void WriteFinishedPages(double unitsKept = 0);
    /// Writes every page not yet written up to page `last` (1-based), on
    /// the meter in force: the page being drawn too where it is `last` or
    /// before, which ends it; nothing is drawn on it after (LastPageWritten)
    /// until a page is added. A host whose meters change at page breaks (a
    /// report's parts) has each meter's clock see the writing of all of its
    /// pages, its last included, and no other meter's clock see them.
    void WritePagesUpTo(int last);
    /// Whether the page being drawn was written (WritePagesUpTo): what is
    /// drawn goes nowhere until a page is added.
    bool LastPageWritten() const;
    /// The pages written to the file so far (all of them once the document
    /// is closed), and those not yet written (the page being drawn
    /// included), with the units of work the meters that saw them drawn
    /// were charged for them (those up to page `last`, where it is given).
    int PagesWritten() const;
    int PagesUnwritten() const;
    double UnitsUnwritten(int last = 0) const;
    /// Whether the document would still keep `pages` finished pages that
    /// cost `units` unwritten, as it keeps a few to write whole when it
    /// ends; false once it writes its pages as they finish.
    bool KeepsUnwritten(int pages, double units) const;
    /// Frees what the document's pages keep once it is closed (their
    /// recordings, texts and links): what Close leaves to the destructor,
    /// done now, on the caller's clock.
    void FreePages();
    /// Called at the start of every page; draws nothing by default.
    virtual void Header() {}
    /// Asked before an automatic page break; default: whether automatic page
    /// breaks are on.
    virtual bool AcceptPageBreak();
    /// Current page number (1-based), 0 before the first page.
    int PageNo() const;
    /// Text that stands for the total page count in the texts of
    /// PageTotalCell, and only there; filled in at Close. Every other text
    /// holding it is drawn as written.
    void AliasNbPages(const wxString& alias = wxS("{nb}"));
    void SetAuthor(const wxString& author);
    void SetTitle(const wxString& title);
    void SetCreator(const wxString& creator);
    /// Writes the PDF (once; a document without a page gets one empty page)
    /// and returns its bytes; the stream lives as long as the document.
    /// What the document's writer refuses is left out, with a warning: a
    /// guarded drawing of a page, else a page (written empty). Empty when
    /// the writer refuses every page.
    const wxMemoryOutputStream& CloseAndGetBuffer();
    /// Closes the document if needed and writes the bytes to a file; false
    /// (and no file written) when nothing of the document could be written,
    /// or when the file cannot be written completely.
    bool SaveAsFile(const wxString& fileName);
    void Close();
    bool IsClosed() const;
    /// The pages (numbered from 1, in order) that the document's writer
    /// refused and that are written empty, and those of whose guarded
    /// drawings it refused some and left them out: of the pages written so
    /// far (pages written as they finish), all of them once the document is
    /// closed. A host tells its user what is missing by them.
    std::vector<int> PagesWrittenEmpty() const;
    std::vector<int> PagesWithDrawingsLeftOut() const;

    /// Points per user unit.
    double GetScaleFactor() const;
    double GetPageWidth() const;  ///< user units, current page
    double GetPageHeight() const; ///< user units, current page

    // ---- Margins and position ---------------------------------------------
    void SetMargins(double left, double top, double right = -1);
    void SetLeftMargin(double margin);
    void SetTopMargin(double margin);
    void SetRightMargin(double margin);
    double GetLeftMargin() const;
    double GetTopMargin() const;
    double GetRightMargin() const;
    /// Automatic page break when a cell would reach below page height minus margin.
    void SetAutoPageBreak(bool autoBreak, double margin);
    /// Switches automatic page breaks, keeping the break margin.
    void SetAutoPageBreak(bool autoBreak);
    bool GetAutoPageBreak() const;
    double GetBreakMargin() const;
    /// Horizontal padding inside cells (default 1 mm).
    void SetCellMargin(double margin);
    double GetCellMargin() const;
    /// Line height of WriteXml (0: 1.25 times the font size).
    void SetLineHeight(double height);
    double GetLineHeight() const;

    double GetX() const;
    double GetY() const;
    /// Negative values count from the right (bottom) page edge.
    void SetX(double x);
    /// Sets y; with resetX the x returns to the left margin.
    void SetY(double y, bool resetX = true);
    void SetXY(double x, double y);
    /// Line break: x to the left margin, y down by h (negative: the last cell height).
    void Ln(double h = -1);
    /// The height a line break of -1 moves by: that of the last cell, or
    /// what was set here since (a drawing that stands in the flow of text).
    double GetLastCellHeight() const;
    void SetLastCellHeight(double height);

    // ---- Fonts and text ----------------------------------------------------
    /// Makes a family usable: with a file, registers it (see PdfFontManager);
    /// without, checks that fontconfig has the family (or a metric-compatible
    /// substitute). False when neither holds; SetFont still works, with a fallback face.
    bool AddFont(const wxString& family, const wxString& style = wxString(), const wxString& file = wxString());
    /// A family for Chinese, Japanese or Korean text; false when fontconfig
    /// has no font covering those scripts.
    bool AddFontCJK(const wxString& family);
    /// style: any of "B" (bold), "I" (italic), "U" (underline); size in points,
    /// 0 keeps the size, and so does a size above 2,000,000 pt (the most the
    /// font can take). Returns false when the family is unknown (a fallback
    /// face is used).
    bool SetFont(const wxString& family, const wxString& style = wxString(), double size = 0);
    /// Sizes of 0 or less, or above 2,000,000 pt, are not taken.
    void SetFontSize(double size);
    double GetFontSize() const; ///< points
    wxString GetFontFamily() const;
    wxString GetFontStyle() const;
    /// Width of the text in the current font, in user units (unrounded glyph
    /// positions); line breaks count as blanks.
    double GetStringWidth(const wxString& text) const;
    /// The text as a line `width` wide (user units) shows it in the current
    /// font: whole when it fits (line breaks as blanks), else its longest
    /// start that fits with "…" after it, cut where a character as a reader
    /// sees it ends (never between a letter and its marks, nor inside a
    /// flag); empty when not even "…" fits. Only as much of the text is
    /// measured as could fit. `measuring`, where given, is told the length
    /// of each start of the text (in characters of the line) before that
    /// start is laid out to be measured: a caller with a meter pays for
    /// each time the text library lays it out.
    wxString FittingText(const wxString& text, double width,
                         const std::function<void(std::size_t)>& measuring = {}) const;
    /// How many characters of the text as a line shows it (line breaks as
    /// blanks) fit a line `width` wide in the current font: the whole
    /// length when it all fits, else the longest start that fits, ending
    /// where a character as a reader sees it ends (0 when not even the first
    /// does). Measured as FittingText measures, `measuring` told the same.
    std::size_t FittingLength(const wxString& text, double width,
                              const std::function<void(std::size_t)>& measuring = {}) const;
    /// The points of the outlines of the text's glyphs in the current font
    /// (a curve counts its three points): what a stroked text writes out.
    double GetTextOutlinePoints(const wxString& text) const;
    /// The glyphs of a one-line text, in the current font, that the
    /// document places each on its own as Text and Cell draw it (a mark on
    /// its letter: no advance of its own, or moved off the pen), counted as
    /// in a line of formatted text. Each is written into the page with a
    /// position of its own, which the writer formats, compresses and joins
    /// into the page's region; a run of letters is written as one string.
    double PlacedGlyphs(const wxString& text) const;
    /// The runs the text library lays the text out in as Text draws it, in
    /// the current font (see aquacommon/text_runs.h): where each begins,
    /// the index of its first character. Each run is shaped on its own and
    /// drawn by a call of its own.
    std::vector<std::size_t> TextRuns(const wxString& text) const;

    /// A cell of w x h (w 0: to the right margin) at the current position, text
    /// centred vertically on one line (line breaks in it are drawn as blanks);
    /// ln 0 moves right, 1 to the start of the next line,
    /// 2 below the cell. Breaks the page first when the cell would not fit.
    void Cell(double w, double h = 0, const wxString& text = wxString(), int border = PDF_BORDER_NONE, int ln = 0,
              int align = PDF_ALIGN_LEFT, int fill = 0, const PdfLink& link = PdfLink());
    /// Text wrapped into lines of height h inside width w; '\n' breaks lines.
    /// maxline > 0 stops after that many lines and returns the index of the
    /// first character not printed; otherwise returns 0. Afterwards x is the
    /// left margin and y below the last line.
    int MultiCell(double w, double h, const wxString& text, int border = PDF_BORDER_NONE, int align = PDF_ALIGN_JUSTIFY,
                  int fill = 0, int maxline = 0);
    /// Flowing text from the current position, wrapping at the right margin
    /// to the left margin; afterwards the position is at the end of the text.
    void Write(double h, const wxString& text, const PdfLink& link = PdfLink());
    /// A cell as Cell (no fill, no link) whose text holds the page-total
    /// alias (AliasNbPages) where the caller's own writing put it: there the
    /// alias stands for the total page count. Such a text is drawn when the
    /// file is written, above the page's other content and unclipped, and
    /// aligned in the cell with the final number. In a template the alias
    /// stays as it is.
    void PageTotalCell(double w, double h, const wxString& text, int border = PDF_BORDER_NONE, int ln = 0,
                       int align = PDF_ALIGN_LEFT);
    /// Text with its baseline starting at (x, y), on one line (line breaks
    /// are drawn as blanks).
    void Text(double x, double y, const wxString& text);
    void SetTextColour(const PdfColour& colour);
    void SetTextColour(const wxColour& colour) { SetTextColour(PdfColour(colour)); }
    const PdfColour& GetTextColour() const;
    void SetTextRenderMode(int mode);
    int GetTextRenderMode() const;

    /// Writes formatted text at the current position between the margins.
    /// Tags: b, strong, i, em, u, br, p (align), font and span (color, size,
    /// face), sup, sub, a (href), msg, table/tr/td (width, align; table
    /// border). Unknown tags pass their content through; each tag and each
    /// attribute not drawn is reported once per call as a warning to the
    /// toolkit's log. Text that is not well-formed is written as plain text.
    /// A paragraph's lines break at blanks and, where a word is longer than
    /// its line or a script has no blanks, between characters; every line
    /// takes the paragraph's base direction. A table's cell clips its text
    /// to its column. Where pages can be broken, a table's row that does not
    /// fit below starts the next page, and one taller than a page starts
    /// where it is and goes on over the pages it needs. Afterwards x is the
    /// left margin and y below the text.
    void WriteXml(const wxString& markup);
    /// With translation mode on, the content of msg elements is translated
    /// with TranslateMessage.
    void SetMessageTranslateMode(bool translate);
    bool GetMessageTranslateMode() const;
    /// The translation of a msg element's text; by default the toolkit's
    /// translation (the text itself when there is none).
    virtual wxString TranslateMessage(const wxString& text) const;
    /// The meter WriteXml charges for what it lays out (null: none, the
    /// default): each node of the markup read, each byte the text library
    /// shapes, each line drawn, each cell of a table (the prices of
    /// aquacommon/report/report_work.h). Once the meter is spent WriteXml
    /// draws nothing more: a call stops at the line or row it reached. The
    /// meter must outlive its use here.
    void SetWorkMeter(aquacommon::WorkMeter* meter);
    aquacommon::WorkMeter* GetWorkMeter() const;
    /// Where WriteXml stops printing: no line, and no row of a table,
    /// begins at or beyond the height y (user units) of page `page`, nor on
    /// a later page; page 0 sets no limit (the default). Setting it clears
    /// PrintLimitReached, which tells whether a call stopped there since.
    void SetPrintLimit(int page, double y);
    bool PrintLimitReached() const;

    // ---- Images ------------------------------------------------------------
    /// PNG, JPEG or GIF file at (x, y); w and h 0: the image's size at 72 dpi;
    /// one of them 0: keeps the proportions. Each file is embedded once
    /// however often it is drawn. False when the file cannot be read.
    bool Image(const wxString& file, double x, double y, double w = 0, double h = 0,
               const wxString& mimeType = wxString(), const PdfLink& link = PdfLink(), int maskImage = 0);
    /// An image kept under name (the first image given a name is the one
    /// embedded); jpegFormat embeds it as JPEG of that quality.
    bool Image(const wxString& name, const wxImage& image, double x, double y, double w = 0, double h = 0,
               const PdfLink& link = PdfLink(), int maskImage = 0, bool jpegFormat = false, int jpegQuality = 75);

    // ---- Outline and links -------------------------------------------------
    /// Outline entry for the current page; y < 0: the current y.
    void Bookmark(const wxString& text, int level = 0, double y = 0);
    /// A new internal link target (use it in PdfLink); place it with SetLink.
    int AddLink();
    /// Points link at y on page (-1: the current page); false for an unknown link.
    bool SetLink(int link, double y = 0, int page = -1);
    /// A clickable area on the current page (ignored inside templates).
    void Link(double x, double y, double w, double h, const PdfLink& link);

    // ---- Templates ---------------------------------------------------------
    /// Starts recording a template of the area (x, y, w, h) (w or h 0: the
    /// page size); everything drawn until EndTemplate goes into it. Returns
    /// its id, or 0 while another template is open.
    int BeginTemplate(double x = 0, double y = 0, double w = 0, double h = 0);
    /// Ends the template; returns its id (0 when none was open).
    int EndTemplate();
    /// Draws the template with its top-left corner at (x, y) (negative: the
    /// current position); w and h 0: its own size; one of them 0: keeps its
    /// proportions.
    void UseTemplate(int id, double x = -1, double y = -1, double w = 0, double h = 0);
    /// Size a template would be drawn with for the given w and h.
    void GetTemplateSize(int id, double& w, double& h) const;

    // ---- Graphics state ----------------------------------------------------
    void SetLineStyle(const PdfLineStyle& style);
    const PdfLineStyle& GetLineStyle() const;
    void SetLineWidth(double width);
    double GetLineWidth() const;
    /// The miter limit of mitred joins (the ratio of a miter's length to
    /// the line's width beyond which the join is bevelled; 10 unless set,
    /// at least 1). Kept with the drawing state.
    void SetMiterLimit(double limit);
    double GetMiterLimit() const;
    /// Whether a stroke drawn under the transform in force is drawn: not
    /// where the transform shrinks one axis of the page so much more than
    /// the other that the document's writer can't write the stroke (such a
    /// stroke is left out, with a warning once).
    bool CanStroke() const;
    /// The dash list `dashes` (in the document's units, as a line style
    /// holds it) as the document's writer hands it to the graphics library
    /// under the transform in force: an entry that covers any line it
    /// draws is cut to a length that still does. What a stroke costs is
    /// counted with the list so cut, the one the library steps.
    std::vector<double> StrokedDashes(std::vector<double> dashes) const;
    void SetDrawColour(const PdfColour& colour);
    void SetDrawColour(const wxColour& colour) { SetDrawColour(PdfColour(colour)); }
    void SetFillColour(const PdfColour& colour);
    void SetFillColour(const wxColour& colour) { SetFillColour(PdfColour(colour)); }
    const PdfColour& GetDrawColour() const;
    const PdfColour& GetFillColour() const;
    /// PDF_FILL_ODDEVEN (1) or PDF_FILL_WINDING (2).
    void SetFillingRule(int rule);
    int GetFillingRule() const;
    /// Opacity of strokes and of fills/text (0..1) and the blend mode; returns
    /// an id of the combination (equal settings give equal ids).
    int SetAlpha(double lineAlpha = 1, double fillAlpha = 1, int blendMode = PDF_BLENDMODE_NORMAL);

    // ---- Shapes (style: PdfShapeStyle) -------------------------------------
    void Line(double x1, double y1, double x2, double y2);
    void Rect(double x, double y, double w, double h, int style = PDF_STYLE_DRAW);
    void RoundedRect(double x, double y, double w, double h, double r, int roundCorner = PDF_CORNER_ALL,
                     int style = PDF_STYLE_DRAW);
    /// Angles in degrees, counter-clockwise from the positive x axis.
    void Circle(double x0, double y0, double r, double astart = 0, double afinish = 360, int style = PDF_STYLE_DRAW,
                int nSeg = 8);
    /// ry 0: ry = rx; angle rotates the ellipse; doSector closes a partial
    /// ellipse through the centre.
    void Ellipse(double x0, double y0, double rx, double ry = 0, double angle = 0, double astart = 0,
                 double afinish = 360, int style = PDF_STYLE_DRAW, int nSeg = 8, bool doSector = false);
    /// Closed polygon; the shorter list decides the point count.
    void Polygon(const std::vector<double>& x, const std::vector<double>& y, int style = PDF_STYLE_DRAW);

    // ---- Path builder --------------------------------------------------------
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    /// Closes the current subpath. The path is painted (or, after
    /// ClippingPath, made the clip) by EndPath; style is accepted for callers
    /// that pass their paint here too and has no effect.
    void ClosePath(int style = PDF_STYLE_NOOP);
    /// Paints the path with style (NOOP: discards it); after ClippingPath it
    /// instead makes the path the clip, whatever the style.
    void EndPath(int style = PDF_STYLE_DRAW);
    /// Closes the current subpath and paints ("S", "f", "f*", "B", "B*") or
    /// discards ("n") the path.
    void ClosePathAndPaint(PdfPathPaint paint);

    // ---- Transforms and clipping ---------------------------------------------
    void StartTransform();
    void StopTransform();
    /// Moves the origin by (tx, ty) user units.
    void Translate(double tx, double ty);
    /// Scales by sx, sy percent about the current position.
    void Scale(double sx, double sy);
    /// Scales by sx, sy percent about (x, y) in user units.
    void Scale(double sx, double sy, double x, double y);
    /// Applies the matrix (x' = a x + c y + tx, y' = b x + d y + ty) in points,
    /// in the y-down page space, after the transforms in force. A matrix that
    /// is singular (|ad - bc| below 1e-12) or not finite, or that would leave
    /// a transform in force whose determinant is not between 1e-100 and
    /// 1e100, is not applied: false then. (Such a transform would leave
    /// nothing to draw and put the drawing state out of order.) Nor is one
    /// with an entry beyond the numbers the document's writer takes (1e30):
    /// false then, with the warning of what lies beyond reach. Shapes,
    /// images, templates and gradients that would need such a transform to
    /// be drawn are not drawn either.
    bool Transform(double a, double b, double c, double d, double tx, double ty);
    /// Pushes the graphics state and starts a clipping path: MoveTo/LineTo/
    /// CurveTo/ClosePath and ClippingRect add to it, EndPath makes it the
    /// clip (their union, by the filling rule). UnsetClipping ends it.
    void ClippingPath();
    /// Inside ClippingPath: adds the rectangle to the clipping path. Otherwise:
    /// pushes the graphics state and clips to the rectangle; outline strokes it.
    void ClippingRect(double x, double y, double w, double h, bool outline = false);
    /// Pops the state pushed by ClippingPath or ClippingRect.
    void UnsetClipping();
    /// The most boxes a clip may be kept as. The graphics library keeps a
    /// clip whose edges run along the page's axes (a rectangle, bars, a
    /// grid of them, and what clips nested in each other leave) as the
    /// boxes its area is cut into, and every drawing call under the clip
    /// copies and keeps them: a clip of more boxes clips everything away
    /// (with a warning once). Real clips are a few boxes.
    static constexpr std::size_t kMaxClipBoxes = 4096;
    /// The boxes the graphics library keeps for the clip in force, as it
    /// makes them (see kMaxClipBoxes): what each drawing call under it
    /// copies and keeps, 16 bytes a box. 0 without a clip, and for a clip
    /// that holds nothing; a clip whose edges do not run along the axes is
    /// kept as its outline besides the boxes of the clips around it, cut to
    /// its extents.
    double ClipBoxes() const;
    /// Of the boxes of the clip in force, those the rectangle (x, y, w, h)
    /// of the current user units reaches: a call that paints there into
    /// pixels paints each of them apart.
    double ClipBoxesOver(double x, double y, double w, double h) const;
    /// What the document's writer writes out of the clip in force for a
    /// drawing call over the rectangle (x, y, w, h) of the current user
    /// units, taken as the call the writer writes next. The writer writes a
    /// call's clip cut to where the call draws (the boxes it reaches, and
    /// the points of the clips kept as outlines), whenever it is another
    /// than the last call's: under another clip, or over other extents.
    /// Nothing is written for a call under the clip the last call was made
    /// under and over its extents (`written` false); a call within a box of
    /// a clip kept as boxes alone needs none, and a call without a clip, or
    /// under one that holds nothing, writes none. A rectangle beyond finite
    /// numbers reaches every box.
    struct ClipWrite {
        double boxes = 0;     ///< the boxes of the call's clip
        double points = 0;    ///< the points of its outlines
        bool written = false; ///< whether the writer writes it for this call
    };
    ClipWrite ClipWrittenFor(double x, double y, double w, double h);
    /// Whether the clip in force clips away everything drawn under it (a
    /// clip that holds nothing, or one beyond kMaxClipBoxes): a call under
    /// it draws nothing, and the writer writes nothing of it.
    bool ClipsEverything() const;

    // ---- Guarded drawings ------------------------------------------------------
    /// Starts a drawing that can fail on its own: what is drawn until
    /// EndGuardedDrawing is recorded apart (on the current page or template,
    /// with the transform and clip in force there), so that a failure inside
    /// it can't put the page's drawing state out of order and lose what is
    /// drawn on the page afterwards. Guarded drawings nest; ending a page or
    /// template ends those still open on it. Writing the document out costs
    /// as much for each operation of a guarded drawing however its
    /// operations lie on the page.
    void BeginGuardedDrawing();
    /// As BeginGuardedDrawing, for a drawing that shows only inside the
    /// rectangle (x, y, w, h) of the current user units (what it draws
    /// outside is lost): its record is no larger, so showing that rectangle
    /// replays it whole, never sorting its parts by where they lie. A
    /// rectangle without area (or beyond finite numbers) bounds nothing.
    void BeginGuardedDrawing(double x, double y, double w, double h);
    /// Ends the innermost guarded drawing: pops what it left pushed and puts
    /// what it recorded on the page. False when its drawing state failed
    /// (what it recorded up to the failure is kept, as SVG draws a document
    /// up to its first error); the page is unaffected either way. A page
    /// keeps its outermost guarded drawings apart from what is drawn on it
    /// otherwise, so that the document is written without one the writer
    /// refuses.
    bool EndGuardedDrawing();

    // ---- Gradients -----------------------------------------------------------
    /// Registers a linear gradient along (x1, y1)-(x2, y2) in the unit square;
    /// intexp shapes the colour change. Returns its id (1, 2, ...).
    int AxialGradient(const PdfColour& c1, const PdfColour& c2, double x1 = 0, double y1 = 0, double x2 = 1,
                      double y2 = 0, double intexp = 1);
    /// Registers a radial gradient from the circle (x1, y1, r1) to (x2, y2, r2)
    /// in the unit square. Returns its id.
    int RadialGradient(const PdfColour& c1, const PdfColour& c2, double x1 = 0.5, double y1 = 0.5, double r1 = 0,
                       double x2 = 0.5, double y2 = 0.5, double r2 = 1, double intexp = 1);
    /// Paints the rectangle with a registered gradient (the unit square mapped
    /// onto it); false for an unknown id.
    bool SetFillGradient(double x, double y, double w, double h, int gradient);
    /// The colour functions the document's writer keeps for the gradients
    /// painted so far: one for each pair of colours a gradient runs between
    /// (a gradient whose change is shaped, intexp other than 1, runs between
    /// 16 pairs). The writer looks every pair of every gradient painted up
    /// among all the functions it keeps, one after the other.
    std::size_t ColourFunctions() const;
    /// What painting a registered gradient asks of the writer's functions.
    struct GradientColours {
        std::size_t pairs = 0; ///< the pairs of colours looked up
        std::size_t added = 0; ///< of them, those the writer keeps no function for yet
    };
    /// GradientColours of the gradient `gradient` (none for an unknown id).
    GradientColours ColourFunctionsOf(int gradient) const;

    // ---- Inspection ----------------------------------------------------------
    /// Switches the operation log. Off by default, since it costs a formatted
    /// text per drawing call; when on, every drawing call from then on adds
    /// an entry to the log of the page or template it draws on.
    void EnableOperationLog(bool enable = true);
    bool IsOperationLogEnabled() const;
    /// The drawing operations logged on a page (1-based), one entry each,
    /// named like PDF operators: "q", "Q", "cm a b c d e f", "m x y", "l x y",
    /// "c ...", "re x y w h", "h", "S", "f", "f*", "B", "B*", "n", "W n",
    /// "W* n", and "text <t>", "image <name>", "template <id>", "gradient <id>",
    /// "link", "dc" (a PdfDC began drawing), "roundedrect ...", "ellipse ...",
    /// "polygon <n>". Numbers are in points, y downwards. Empty for an unknown
    /// page, and for everything drawn while the log was off.
    const std::vector<std::string>& GetOperationLog(int page) const;
    /// The operations logged in a template (id from BeginTemplate).
    const std::vector<std::string>& GetTemplateOperationLog(int id) const;
    /// The rectangle (x, y, width, height; user units) of a page (1-based)
    /// as drawn so far, as a picture of pixelWidth × pixelHeight pixels,
    /// transparent where nothing is drawn. The page-total alias and links
    /// are not in it (they are placed when the file is written). An empty
    /// image for an unknown page, a page already written to the file (see
    /// above), a rectangle without area or a picture the drawing library
    /// can't make (beyond 32767 pixels a side).
    wxImage RenderPage(int page, double x, double y, double width, double height, int pixelWidth,
                       int pixelHeight) const;

protected:
    /// Switches the user unit ("pt", "mm", "cm", "in"); positions, margins
    /// and everything drawn keep their numbers.
    void SetScaleFactor(const wxString& unit);
    /// Writes formatted text from an element's children (see WriteXml).
    void WriteXml(const wxXmlNode* node);

public:
    class Impl; ///< opaque; defined by the layer's sources

private:
    friend class aquacommon::pdf::PdfDCCanvas;
    std::unique_ptr<Impl> m_impl;
};
