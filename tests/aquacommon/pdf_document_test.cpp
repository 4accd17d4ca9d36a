// Pages, metadata, page totals, page breaks, units, outline, links,
// templates and the graphics operations of the PDF document layer.
#include "pdf_test_support.h"

#include <aquacommon/pdf/pdf_dc.h>
#include <aquacommon/pdf/pdf_document.h>
#include <aquacommon/work_meter.h>

#include <cairo.h>

#include <fmt/format.h>
#include <testsupport/child_process.h>
#include <testsupport/file_size_limit.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <fstream>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>

using namespace pdftest;

namespace {

/// A document with a header line "page x/{nb}" right-aligned at the top,
/// the alias written as the page total's.
class NumberedDocument : public PdfDocument {
public:
    NumberedDocument() : PdfDocument(wxLANDSCAPE, wxS("mm"), wxPAPER_A4) {
        AliasNbPages();
        SetFont(wxS("Arial"), wxString(), 10);
    }
    int headers = 0;
    void Header() override {
        ++headers;
        SetFont(wxS("Arial"), wxString(), 9);
        SetXY(268, 23.5);
        PageTotalCell(20, 5, wxString::Format(wxS("page %d/{nb}"), PageNo()), PDF_BORDER_NONE, 0, PDF_ALIGN_RIGHT);
        SetY(30);
    }
};

/// Exposes the unit switch the way a derived report does.
class UnitDocument : public PdfDocument {
public:
    using PdfDocument::PdfDocument;
    void SetUnit(const wxString& unit) { SetScaleFactor(unit); }
};

/// Numbers as the operation log writes them.
std::string Num(double v) { return fmt::format("{:.4g}", v); }

int Count(const std::vector<std::string>& log, const std::string& entry) {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

} // namespace

TEST(PdfDocument, MetadataPagesAndPaperSize) {
    testsupport::TempDir dir;
    PdfDocument doc(wxLANDSCAPE, wxS("mm"), wxPAPER_A4);
    doc.SetTitle(wxS("P-17: Plant \u00c4 (Agent)"));
    doc.SetAuthor(wxS("J. M\u00fcller"));
    doc.SetCreator(wxS("Delvaris (6.0)"));
    for (int i = 0; i < 3; ++i) doc.AddPage();
    EXPECT_DOUBLE_EQ(doc.GetPageWidth(), 841.89 / kMm);
    const auto pdf = Save(doc, dir);
    const std::string info = PdfInfo(pdf);
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           P-17: Plant \xc3\x84 (Agent)"), std::string::npos) << info;
    EXPECT_NE(info.find("Author:          J. M\xc3\xbcller"), std::string::npos) << info;
    EXPECT_NE(info.find("Creator:         Delvaris (6.0)"), std::string::npos) << info;
    EXPECT_NE(info.find("841.89 x 595.28 pts (A4)"), std::string::npos) << info;
}

TEST(PdfDocument, PagesMayTurn) {
    testsupport::TempDir dir;
    PdfDocument doc(wxLANDSCAPE, wxS("mm"), wxPAPER_A4);
    doc.AddPage();
    doc.AddPage(wxPORTRAIT);
    EXPECT_DOUBLE_EQ(doc.GetPageHeight(), 841.89 / kMm);
    doc.AddPage(-1);
    const auto pdf = Save(doc, dir);
    const std::string info = Shell("pdfinfo -f 1 -l 3 " + Quote(pdf));
    EXPECT_NE(info.find("Page    1 size:  841.89 x 595.28"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  595.28 x 841.89"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    3 size:  841.89 x 595.28"), std::string::npos) << info;
}

TEST(PdfDocument, EmptyDocumentGetsOnePageAndBufferIsAPdf) {
    PdfDocument doc;
    const std::string bytes = Bytes(doc);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_TRUE(doc.IsClosed());
    EXPECT_EQ(doc.PageNo(), 1);
    // Closing again changes nothing.
    EXPECT_EQ(Bytes(doc), bytes);
}

TEST(PdfDocument, SaveReportsWriteFailures) {
    PdfDocument doc;
    doc.AddPage();
    EXPECT_FALSE(doc.SaveAsFile(wxS("/dev/full")));
    EXPECT_FALSE(doc.SaveAsFile(wxS("/nonexistent-dir/x.pdf")));
}

TEST(PdfDocument, FailedSaveLeavesTheEarlierReportWhole) {
    testsupport::TempDir dir;
    const auto target = dir.File("report.pdf");
    ASSERT_TRUE(testsupport::WriteFileBytes(target, "%PDF- the earlier report"));
    PdfDocument doc;
    doc.AddPage();
    {
        const testsupport::FileSizeLimit full(64); // the disk fills up after 64 bytes
        ASSERT_TRUE(full.Ok());
        EXPECT_FALSE(doc.SaveAsFile(wxString::FromUTF8(target.string())));
    }
    EXPECT_EQ(testsupport::ReadFileBytes(target), "%PDF- the earlier report");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
    EXPECT_TRUE(doc.SaveAsFile(wxString::FromUTF8(target.string())));
    EXPECT_EQ(testsupport::ReadFileBytes(target).substr(0, 5), "%PDF-");
    EXPECT_GT(testsupport::ReadFileBytes(target).size(), 100u);
}

TEST(PdfDocument, PageTotalsAreFilledInAtClose) {
    testsupport::TempDir dir;
    NumberedDocument doc;
    for (int i = 0; i < 12; ++i) doc.AddPage();
    EXPECT_EQ(doc.headers, 12);
    const auto pdf = Save(doc, dir);
    EXPECT_NE(PageText(pdf, 3).find("page 3/12"), std::string::npos);
    EXPECT_NE(PageText(pdf, 12).find("page 12/12"), std::string::npos);
    const auto words = Words(pdf);
    for (const Word& w : words) EXPECT_EQ(w.text.find("{nb}"), std::string::npos) << w.text;
    // Right-aligned with the final text: ends at the cell's right edge minus the cell margin.
    const Word* total = FindWord(words, "3/12", 3);
    ASSERT_NE(total, nullptr);
    EXPECT_NEAR(total->xMax, (288 - doc.GetCellMargin()) * kMm, 0.6);
    // The header texts stand at their positions: baseline in the 5 mm cell at y 23.5.
    EXPECT_NEAR((total->yMin + total->yMax) / 2, 26 * kMm, 2.0);
}

TEST(PdfDocument, TheAliasStandsForThePageTotalOnlyWhereItsCellPutsIt) {
    // Texts of the page (a project's texts among them) hold "{nb}" too: each
    // way of writing a text writes it as it is, a long one too; only the
    // page-total cell's alias is the page total.
    testsupport::TempDir dir;
    NumberedDocument doc;
    doc.AddPage();
    doc.SetXY(10, 40);
    wxString longWord;
    while (longWord.length() < 1000) longWord += wxS("abcdefghij");
    doc.Cell(80, 6, wxS("Customer {nb} Ltd"), PDF_BORDER_NONE, 1);
    doc.Cell(80, 6, wxS("right {nb}"), PDF_BORDER_NONE, 1, PDF_ALIGN_RIGHT);
    doc.Cell(80, 6, longWord + wxS("{nb}"), PDF_BORDER_NONE, 1, PDF_ALIGN_RIGHT);
    doc.Text(10, 70, wxS("text {nb}"));
    doc.SetXY(10, 80);
    doc.MultiCell(80, 6, wxS("lines {nb}"), PDF_BORDER_NONE, PDF_ALIGN_LEFT);
    doc.Write(6, wxS("flowing {nb}"));
    doc.Ln();
    doc.WriteXml(wxS("<b>markup {nb}</b>"));
    doc.AddPage();
    const auto pdf = Save(doc, dir);
    const std::string text = PageText(pdf, 1);
    for (const char* written : {"Customer {nb} Ltd", "right {nb}", "ghij{nb}", "text {nb}", "lines {nb}",
                                "flowing {nb}", "markup {nb}", "page 1/2"})
        EXPECT_NE(text.find(written), std::string::npos) << written << "\n" << text;
    EXPECT_EQ(text.find("Customer 2 Ltd"), std::string::npos) << text;
}

TEST(PdfDocument, AutomaticPageBreakKeepsTheBottomMarginAndHeader) {
    testsupport::TempDir dir;
    NumberedDocument doc;
    doc.SetAutoPageBreak(true, 5);
    doc.AddPage();
    // Switching breaks off and on without a margin keeps the margin.
    doc.SetAutoPageBreak(false);
    doc.SetAutoPageBreak(true);
    EXPECT_DOUBLE_EQ(doc.GetBreakMargin(), 5);
    for (int i = 0; i < 60; ++i) doc.Cell(40, 10, wxString::Format(wxS("row%d"), i), 0, 1);
    const int pages = doc.PageNo();
    EXPECT_GE(pages, 4);
    const auto pdf = Save(doc, dir);
    const auto words = Words(pdf);
    const double limit = (210 - 5) * kMm;
    for (const Word& w : words) EXPECT_LE(w.yMax, limit) << w.text << " on page " << w.page;
    // Rows continue below the header of the next page, at the left margin.
    const Word* second = FindWord(words, "row18");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->page, 2);
    EXPECT_NEAR(second->xMin, (doc.GetLeftMargin() + doc.GetCellMargin()) * kMm, 0.6);
    EXPECT_GT(second->yMin, 30 * kMm - 0.5);
    EXPECT_NE(PageText(pdf, pages).find(wxString::Format("page %d/%d", pages, pages).ToStdString()), std::string::npos);
}

TEST(PdfDocument, UnitSwitchKeepsNumbers) {
    UnitDocument doc(wxPORTRAIT, wxS("mm"));
    doc.EnableOperationLog();
    doc.AddPage();
    doc.SetXY(20, 30);
    doc.Rect(10, 10, 5, 5);
    doc.SetUnit(wxS("pt"));
    EXPECT_DOUBLE_EQ(doc.GetScaleFactor(), 1.0);
    EXPECT_DOUBLE_EQ(doc.GetX(), 20);
    EXPECT_DOUBLE_EQ(doc.GetY(), 30);
    doc.Rect(10, 10, 5, 5);
    doc.SetUnit(wxS("in"));
    doc.Rect(1, 1, 1, 1);
    const auto& log = doc.GetOperationLog(1);
    EXPECT_EQ(Count(log, "re 28.35 28.35 14.17 14.17"), 1);
    EXPECT_EQ(Count(log, "re 10 10 5 5"), 1);
    EXPECT_EQ(Count(log, "re 72 72 72 72"), 1);
}

TEST(PdfDocument, PositionAndLineBreaks) {
    PdfDocument doc;
    doc.SetMargins(10, 25);
    doc.AddPage();
    EXPECT_DOUBLE_EQ(doc.GetX(), 10);
    EXPECT_DOUBLE_EQ(doc.GetY(), 25);
    doc.SetFont(wxS("Arial"), wxString(), 10);
    doc.Cell(30, 7, wxS("a"));
    EXPECT_DOUBLE_EQ(doc.GetX(), 40);
    doc.Ln();
    EXPECT_DOUBLE_EQ(doc.GetX(), 10);
    EXPECT_DOUBLE_EQ(doc.GetY(), 32);
    doc.SetX(50);
    doc.Ln(0); // only back to the left margin
    EXPECT_DOUBLE_EQ(doc.GetX(), 10);
    EXPECT_DOUBLE_EQ(doc.GetY(), 32);
    doc.SetX(50);
    doc.SetY(60); // returns to the left margin
    EXPECT_DOUBLE_EQ(doc.GetX(), 10);
    doc.SetX(50);
    doc.SetY(70, false);
    EXPECT_DOUBLE_EQ(doc.GetX(), 50);
    doc.Cell(0, 5, wxS("to the margin"), 0, 2);
    EXPECT_DOUBLE_EQ(doc.GetX(), 50);
    EXPECT_DOUBLE_EQ(doc.GetY(), 75);
}

TEST(PdfDocument, OutlineHasTwoLevels) {
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.AddPage();
    doc.Bookmark(wxS("Chapter One"), 0, 0);
    doc.Bookmark(wxS("Section A"), 1, -1);
    doc.AddPage();
    doc.Bookmark(wxS("Section B"), 1, 50);
    doc.Bookmark(wxS("Disclaimer"), 0, 0);
    const auto pdf = Save(doc, dir);
    const std::string xml = Shell("pdftohtml -xml -i -stdout " + Quote(pdf));
    const std::regex outline(
        R"(<outline>\s*<item page="1">Chapter One</item>\s*<outline>\s*<item page="1">Section A</item>\s*<item page="2">Section B</item>\s*</outline>\s*<item page="2">Disclaimer</item>\s*</outline>)");
    EXPECT_TRUE(std::regex_search(xml, outline)) << xml;
}

TEST(PdfDocument, LinksBecomeAnnotations) {
    PdfDocument doc;
    doc.AddPage();
    const int target = doc.AddLink();
    doc.SetFont(wxS("Arial"), wxString(), 10);
    doc.Cell(40, 5, wxS("to page two"), 0, 1, PDF_ALIGN_LEFT, 0, PdfLink(target));
    doc.Write(5, wxS("web"), PdfLink(wxS("https://example.org/a'b")));
    doc.AddPage();
    EXPECT_TRUE(doc.SetLink(target, 20));
    EXPECT_FALSE(doc.SetLink(99));
    const std::string bytes = Bytes(doc);
    EXPECT_NE(bytes.find("/URI (https://example.org/a'b)"), std::string::npos);
    EXPECT_GE(std::count(bytes.begin(), bytes.end(), '/'), 1);
    size_t links = 0;
    for (size_t at = bytes.find("/Subtype /Link"); at != std::string::npos; at = bytes.find("/Subtype /Link", at + 1))
        ++links;
    EXPECT_EQ(links, 2u);
}

namespace {

/// The objects the file's last cross-reference table lists as in use that
/// do not stand where it says: a strict reader repairs such a file (and
/// asks whether to save it) before it shows it.
std::vector<long> MisplacedObjects(const std::string& pdf) {
    std::vector<long> misplaced;
    const std::size_t start = pdf.rfind("startxref");
    if (start == std::string::npos) return {-1};
    std::istringstream in(pdf.substr(std::stoul(pdf.substr(start + 9))));
    std::string word;
    in >> word;
    if (word != "xref") return {-1};
    long first = 0, count = 0;
    while (in >> word && word != "trailer") {
        first = std::stol(word);
        in >> count;
        for (long i = 0; i < count; ++i) {
            std::string offset, generation, kind;
            in >> offset >> generation >> kind;
            const std::string head = std::to_string(first + i) + " " + std::to_string(std::stol(generation)) + " obj";
            if (kind == "n" && pdf.compare(std::stoul(offset), head.size(), head) != 0) misplaced.push_back(first + i);
        }
    }
    return misplaced;
}

} // namespace

// Each link, to a page or to a web address, as a cell, as flowing text or
// in markup, and in a document long enough that its pages are written
// before it ends: every object the file lists stands where it says, so no
// reader takes the file for damaged (the graphics library reserves an
// object for each link that it never writes).
TEST(PdfDocument, EveryObjectTheFileListsStandsWhereItSays) {
    for (const int pages : {1, 3, 400}) {
        SCOPED_TRACE(pages);
        PdfDocument doc;
        doc.AliasNbPages();
        doc.SetFont(wxS("Arial"), wxString(), 10);
        const int target = doc.AddLink();
        for (int page = 1; page <= pages; ++page) {
            doc.AddPage();
            doc.PageTotalCell(40, 5, wxString::Format(wxS("%d/{nb}"), page), 0, 1);
            doc.Cell(40, 5, wxS("to the last page"), 0, 1, PDF_ALIGN_LEFT, 0, PdfLink(target));
            doc.Write(5, wxS("web"), PdfLink(wxS("https://example.org/a")));
            doc.Ln(5);
            doc.WriteXml(wxS("<a href=\"https://example.org/b\">markup</a>"));
        }
        EXPECT_TRUE(doc.SetLink(target, 20));
        const std::string bytes = Bytes(doc);
        EXPECT_EQ(MisplacedObjects(bytes), std::vector<long>{});
        std::size_t links = 0;
        for (std::size_t at = bytes.find("/Subtype /Link"); at != std::string::npos;
             at = bytes.find("/Subtype /Link", at + 1))
            ++links;
        EXPECT_EQ(links, 3u * pages);
    }
}

TEST(PdfDocument, PathPaintOperators) {
    struct Case {
        const char* name;
        PdfPathPaint paint;
        int rule;
        const char* op;
    } cases[] = {
        {"stroke", PdfPathPaint::Stroke, PDF_FILL_WINDING, "S"},
        {"fill", PdfPathPaint::Fill, PDF_FILL_WINDING, "f"},
        {"fill even-odd", PdfPathPaint::FillEvenOdd, PDF_FILL_WINDING, "f*"},
        {"fill stroke", PdfPathPaint::FillStroke, PDF_FILL_WINDING, "B"},
        {"fill stroke even-odd", PdfPathPaint::FillStrokeEvenOdd, PDF_FILL_WINDING, "B*"},
        {"none", PdfPathPaint::None, PDF_FILL_ODDEVEN, "n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument doc;
        doc.EnableOperationLog();
        doc.AddPage();
        doc.SetFillingRule(c.rule);
        doc.MoveTo(10, 10);
        doc.LineTo(20, 10);
        doc.LineTo(20, 20);
        doc.ClosePathAndPaint(c.paint);
        const auto& log = doc.GetOperationLog(1);
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2], "h");
        EXPECT_EQ(log.back(), c.op);
    }
    // EndPath styles follow the filling rule; style 0 discards the path.
    struct EndCase {
        int style;
        int rule;
        const char* op;
    } ends[] = {{0, PDF_FILL_WINDING, "n"},  {1, PDF_FILL_WINDING, "S"}, {2, PDF_FILL_WINDING, "f"},
                {2, PDF_FILL_ODDEVEN, "f*"}, {3, PDF_FILL_WINDING, "B"}, {3, PDF_FILL_ODDEVEN, "B*"}};
    for (const EndCase& c : ends) {
        SCOPED_TRACE(c.op);
        PdfDocument doc;
        doc.EnableOperationLog();
        doc.AddPage();
        doc.SetFillingRule(c.rule);
        doc.MoveTo(10, 10);
        doc.LineTo(20, 10);
        doc.ClosePath(c.style);
        doc.EndPath(c.style);
        const auto& log = doc.GetOperationLog(1);
        EXPECT_EQ(log[log.size() - 2], "h"); // closing only closes
        EXPECT_EQ(log.back(), c.op);
    }
}

TEST(PdfDocument, ClippingKeepsTheGraphicsStateBalanced) {
    PdfDocument doc;
    doc.EnableOperationLog();
    doc.AddPage();
    // A clipping path of a closed subpath and a rectangle: one push, one clip.
    doc.StartTransform();
    doc.ClippingPath();
    doc.MoveTo(10, 10);
    doc.LineTo(50, 10);
    doc.LineTo(50, 50);
    doc.ClosePath(0);
    doc.ClippingRect(60, 60, 10, 10, false);
    doc.EndPath(0);
    doc.Rect(0, 0, 100, 100, PDF_STYLE_FILL);
    doc.UnsetClipping();
    doc.StopTransform();
    // A clip rectangle on its own: pushes once, UnsetClipping pops it.
    doc.ClippingRect(5, 5, 10, 10, true);
    doc.UnsetClipping();
    // Pops without a push do nothing; an open transform is closed at the page end.
    doc.UnsetClipping();
    doc.StopTransform();
    doc.StartTransform();
    doc.Translate(5, 5);
    doc.AddPage();
    const auto& log = doc.GetOperationLog(1);
    EXPECT_EQ(Count(log, "q"), 4);
    EXPECT_EQ(Count(log, "Q"), 4);
    EXPECT_EQ(Count(log, "W n"), 2);
    // The clipping path was not painted.
    EXPECT_EQ(Count(log, "S"), 1); // the outline of the clip rectangle
    int depth = 0;
    for (const std::string& op : log) {
        if (op == "q") ++depth;
        if (op == "Q") --depth;
        EXPECT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
}

namespace {

/// A rectangle in points: x, y, width, height.
using Box = std::array<double, 4>;

/// `count` bars 2 points wide and 5 apart from (10, 10), across the page
/// (300 points long) or down it.
std::vector<Box> Bars(int count, bool across) {
    std::vector<Box> bars;
    for (int i = 0; i < count; ++i)
        bars.push_back(across ? Box{10, 10.0 + i * 5, 300, 2} : Box{10.0 + i * 5, 10, 2, 300});
    return bars;
}

std::vector<Box> Joined(std::vector<Box> a, const std::vector<Box>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// What cairo lists for the clips (each the union of its rectangles, each
/// set inside the ones before) set on a context of a recording of an A4
/// page in points, where every rectangle lies on whole units.
std::size_t ListedBoxes(const std::vector<std::vector<Box>>& clips) {
    const cairo_rectangle_t extents{0, 0, 595.28, 841.89};
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(surface);
    for (const std::vector<Box>& clip : clips) {
        for (const Box& b : clip) cairo_rectangle(cr, b[0], b[1], b[2], b[3]);
        cairo_clip(cr);
    }
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    const std::size_t boxes = list->status == CAIRO_STATUS_SUCCESS ? static_cast<std::size_t>(list->num_rectangles)
                                                                   : std::numeric_limits<std::size_t>::max();
    cairo_rectangle_list_destroy(list);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return boxes;
}

/// Sets a clip of the rectangles on the document (in its user units).
void ClipTo(PdfDocument& doc, const std::vector<Box>& clip) {
    doc.ClippingPath();
    for (const Box& b : clip) doc.ClippingRect(b[0], b[1], b[2], b[3]);
    doc.EndPath(PDF_STYLE_NOOP);
}

} // namespace

TEST(PdfDocument, AClipsBoxesAreCountedAsTheGraphicsLibraryKeepsThem) {
    // Cairo keeps a clip along the page's axes as the boxes its area is cut
    // into (and copies them with every drawing call under it): the count is
    // what cairo lists for the same rectangles on whole points, wherever
    // the clip lies on the page's device pixels and however the clips were
    // built. A clip that does not run along the axes is kept as its outline,
    // with the boxes of the clips around it cut to its extents.
    struct Case {
        const char* name;
        std::vector<std::vector<Box>> clips;
        double scale; ///< of the user units, so the boxes lie off whole device pixels
        std::size_t boxes;
    };
    const std::size_t barsBoth = ListedBoxes({Joined(Bars(20, true), Bars(20, false))});
    const std::size_t barsCrossed = ListedBoxes({Bars(20, true), Bars(20, false)});
    const Case cases[] = {
        {"no clip", {}, 1, 0},
        {"a rectangle", {{{10, 10, 100, 50}}}, 1, 1},
        {"two rectangles overlapping",
         {{{10, 10, 100, 50}, {50, 40, 100, 50}}},
         1,
         ListedBoxes({{{10, 10, 100, 50}, {50, 40, 100, 50}}})},
        {"20 bars across and 20 down in one clip", {Joined(Bars(20, true), Bars(20, false))}, 1, barsBoth},
        {"the same off whole pixels", {Joined(Bars(20, true), Bars(20, false))}, 0.75, barsBoth},
        {"20 bars across, and inside them 20 down", {Bars(20, true), Bars(20, false)}, 1, barsCrossed},
        {"the same off whole pixels, in three clips",
         {Bars(20, true), Bars(20, false), {{0, 0, 500, 500}}},
         0.75,
         barsCrossed},
        {"a rectangle outside the one before", {{{10, 10, 20, 20}}, {{100, 100, 20, 20}}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.boxes, PdfDocument::kMaxClipBoxes);
        PdfDocument doc(wxPORTRAIT, wxS("pt"));
        doc.AddPage();
        doc.StartTransform();
        ASSERT_TRUE(doc.Transform(c.scale, 0, 0, c.scale, 0, 0));
        for (const std::vector<Box>& clip : c.clips) ClipTo(doc, clip);
        EXPECT_EQ(doc.ClipBoxes(), static_cast<double>(c.boxes));
        // Each clip ends with its state; the outer ones hold again.
        if (c.clips.size() > 1) {
            doc.UnsetClipping();
            std::vector<std::vector<Box>> outer(c.clips.begin(), c.clips.end() - 1);
            if (c.scale == 1) {
                EXPECT_EQ(doc.ClipBoxes(), static_cast<double>(ListedBoxes(outer)));
            }
        }
        doc.StopTransform();
    }
    EXPECT_GT(barsBoth, 400u);
    EXPECT_GE(barsCrossed, 400u);

    // Turned or curved, a clip is an outline: the boxes around it stay, cut
    // to its extents, and a guarded drawing records from no clip of its own.
    PdfDocument doc(wxPORTRAIT, wxS("pt"));
    doc.AddPage();
    ClipTo(doc, Bars(20, true));
    EXPECT_EQ(doc.ClipBoxes(), 20);
    // A call paints apart the boxes it reaches.
    EXPECT_EQ(doc.ClipBoxesOver(0, 0, 400, 13), 1);
    EXPECT_EQ(doc.ClipBoxesOver(0, 14, 400, 10), 2);
    EXPECT_EQ(doc.ClipBoxesOver(0, 0, 5, 400), 0);
    EXPECT_EQ(doc.ClipBoxesOver(0, 0, 1e300, 1e300), 20);
    doc.StartTransform();
    doc.Transform(0.75, 0.25, -0.25, 0.75, 0, 0);
    doc.ClippingRect(0, 0, 200, 64); // corners (0, 0), (150, 50), (134, 98), (-16, 48)
    const std::size_t turned = ListedBoxes({Bars(20, true), {{-16, 0, 166, 98}}});
    EXPECT_EQ(doc.ClipBoxes(), static_cast<double>(turned));
    EXPECT_EQ(turned, 18u);
    doc.UnsetClipping();
    doc.StopTransform();
    doc.ClippingPath();
    doc.MoveTo(0, 0);
    doc.CurveTo(100, 0, 100, 40, 0, 40); // reaches x = 75
    doc.EndPath(PDF_STYLE_NOOP);
    const std::size_t curved = ListedBoxes({Bars(20, true), {{0, 0, 75, 40}}});
    EXPECT_EQ(doc.ClipBoxes(), static_cast<double>(curved));
    doc.BeginGuardedDrawing();
    EXPECT_EQ(doc.ClipBoxes(), 0);
    ClipTo(doc, {{20, 20, 30, 30}});
    EXPECT_EQ(doc.ClipBoxes(), 1);
    EXPECT_TRUE(doc.EndGuardedDrawing());
    EXPECT_EQ(doc.ClipBoxes(), static_cast<double>(curved));
}

TEST(PdfDocument, AClipOfMoreBoxesThanItMayBeKeptAsClipsEverythingAway) {
    // 70 bars across and 70 down are 4,970 boxes: every drawing call under
    // them would copy and keep 80 KB. The clip shows nothing of what it
    // holds instead, with one warning, and what is drawn after it is drawn.
    testsupport::TempDir dir;
    WarningLog log;
    PdfDocument doc(wxPORTRAIT, wxS("pt"));
    doc.AddPage();
    for (int i = 0; i < 2; ++i) {
        ClipTo(doc, Joined(Bars(70, true), Bars(70, false)));
        EXPECT_EQ(doc.ClipBoxes(), 0);
        doc.SetFillColour(wxColour(255, 0, 0));
        doc.Rect(0, 0, 400, 400, PDF_STYLE_FILL);
        doc.UnsetClipping();
    }
    // Each clip within the bound is kept, crossed ones too, up to it.
    ClipTo(doc, Bars(60, true));
    ClipTo(doc, Bars(60, false));
    EXPECT_EQ(doc.ClipBoxes(), 3600);
    doc.UnsetClipping();
    doc.UnsetClipping();
    doc.SetFillColour(wxColour(0, 0, 255));
    doc.Rect(420, 420, 20, 20, PDF_STYLE_FILL);
    EXPECT_EQ(log.warnings,
              std::vector<std::string>{"PDF document: a clip of more than 4096 boxes clips away everything it holds"});
    const wxImage page = Render(Save(doc, dir), 1, dir);
    EXPECT_TRUE(Near(PixelMm(page, 11 / kMm, 11 / kMm), 255, 255, 255)); // on a bar: clipped away all the same
    EXPECT_TRUE(Near(PixelMm(page, 430 / kMm, 430 / kMm), 0, 0, 255));
}

TEST(PdfDocument, DrawingGoesWhereTheTransformsSay) {
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.AddPage();
    doc.SetFillColour(wxColour(255, 0, 0));
    // Translation in user units, applied once.
    doc.StartTransform();
    doc.Translate(20, 30);
    doc.Rect(0, 0, 10, 10, PDF_STYLE_FILL);
    doc.StopTransform();
    // Scaling about a given point keeps that point in place.
    doc.SetFillColour(wxColour(0, 0, 255));
    doc.StartTransform();
    doc.Scale(200, 200, 100, 100);
    doc.Rect(100, 100, 10, 10, PDF_STYLE_FILL);
    doc.StopTransform();
    // The raw matrix is in points.
    doc.SetFillColour(wxColour(0, 160, 0));
    doc.StartTransform();
    doc.Transform(1, 0, 0, 1, 50 * kMm, 150 * kMm);
    doc.Rect(0, 0, 10, 10, PDF_STYLE_FILL);
    doc.StopTransform();
    // Clipped: only the left half of a square shows.
    doc.StartTransform();
    doc.ClippingRect(150, 20, 5, 10);
    doc.SetFillColour(wxColour(0, 0, 0));
    doc.Rect(150, 20, 10, 10, PDF_STYLE_FILL);
    doc.UnsetClipping();
    doc.StopTransform();
    // An even-odd path built from two subpaths keeps its hole.
    doc.SetFillingRule(PDF_FILL_ODDEVEN);
    doc.SetFillColour(wxColour(255, 0, 255));
    doc.MoveTo(120, 150);
    doc.LineTo(160, 150);
    doc.LineTo(160, 190);
    doc.LineTo(120, 190);
    doc.ClosePath(2);
    doc.MoveTo(130, 160);
    doc.LineTo(150, 160);
    doc.LineTo(150, 180);
    doc.LineTo(130, 180);
    doc.ClosePath(2);
    doc.EndPath(2);
    const auto pdf = Save(doc, dir);
    const wxImage page = Render(pdf, 1, dir);
    ASSERT_TRUE(page.IsOk());
    EXPECT_TRUE(Near(PixelMm(page, 25, 35), 255, 0, 0));
    EXPECT_TRUE(Near(PixelMm(page, 15, 25), 255, 255, 255));
    EXPECT_TRUE(Near(PixelMm(page, 115, 115), 0, 0, 255)); // 100..120 after scaling
    EXPECT_TRUE(Near(PixelMm(page, 98, 98), 255, 255, 255));
    EXPECT_TRUE(Near(PixelMm(page, 55, 155), 0, 160, 0));
    EXPECT_TRUE(Near(PixelMm(page, 152, 25), 0, 0, 0));
    EXPECT_TRUE(Near(PixelMm(page, 158, 25), 255, 255, 255));
    EXPECT_TRUE(Near(PixelMm(page, 125, 155), 255, 0, 255));
    EXPECT_TRUE(Near(PixelMm(page, 140, 170), 255, 255, 255)); // the hole
}

TEST(PdfDocument, ShapesLineStylesAlphaAndGradients) {
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.AddPage();
    doc.SetLineStyle(PdfLineStyle(2, 0, 0, {3, 2}, 0, PdfColour(0, 0, 255)));
    doc.Line(10, 20, 100, 20);
    doc.SetLineStyle(PdfLineStyle(1, 1, 1, {}, -1, PdfColour(0, 0, 0)));
    doc.SetFillColour(wxColour(255, 200, 0));
    doc.RoundedRect(10, 30, 40, 20, 5, PDF_CORNER_ALL, PDF_STYLE_FILLDRAW);
    doc.Circle(80, 40, 10, 0, 360, PDF_STYLE_FILL);
    doc.Ellipse(130, 40, 20, 8, 0, 0, 360, PDF_STYLE_DRAW);
    doc.Polygon({10, 50, 30}, {60, 60, 90}, PDF_STYLE_FILL);
    // Half transparent black over white gives grey.
    EXPECT_EQ(doc.SetAlpha(1, 0.5), doc.SetAlpha(1, 0.5));
    doc.SetFillColour(wxColour(0, 0, 0));
    doc.Rect(60, 60, 20, 20, PDF_STYLE_FILL);
    doc.SetAlpha(1, 1);
    const int axial = doc.AxialGradient(PdfColour(255, 0, 0), PdfColour(0, 0, 255));
    const int radial = doc.RadialGradient(PdfColour(255, 255, 255), PdfColour(0, 0, 0));
    EXPECT_NE(axial, radial);
    EXPECT_TRUE(doc.SetFillGradient(100, 60, 60, 20, axial));
    EXPECT_TRUE(doc.SetFillGradient(100, 90, 40, 40, radial));
    EXPECT_FALSE(doc.SetFillGradient(0, 0, 1, 1, 99));
    const auto pdf = Save(doc, dir);
    const wxImage page = Render(pdf, 1, dir);
    ASSERT_TRUE(page.IsOk());
    EXPECT_TRUE(Near(PixelMm(page, 11, 20), 0, 0, 255)); // dash start
    EXPECT_TRUE(Near(PixelMm(page, 30, 40), 255, 200, 0));
    EXPECT_TRUE(Near(PixelMm(page, 10.3, 30.3), 255, 255, 255)); // rounded corner
    EXPECT_TRUE(Near(PixelMm(page, 80, 40), 255, 200, 0));
    EXPECT_TRUE(Near(PixelMm(page, 20, 65), 255, 200, 0));
    EXPECT_TRUE(Near(PixelMm(page, 70, 70), 128, 128, 128, 20));
    EXPECT_TRUE(Near(PixelMm(page, 101, 70), 255, 0, 0, 30));
    EXPECT_TRUE(Near(PixelMm(page, 159, 70), 0, 0, 255, 30));
    EXPECT_TRUE(Near(PixelMm(page, 120, 110), 255, 255, 255, 30));
    EXPECT_LT(PixelMm(page, 101, 91).Red(), PixelMm(page, 115, 105).Red()); // darker outwards
}

TEST(PdfDocument, TheWriterKeepsAColourFunctionForEachPairOfColoursPainted) {
    // What a gradient painted asks of the document's writer: it keeps one
    // function for each pair of colours painted, whichever gradient brings
    // it, and looks up each pair of every gradient painted among them.
    PdfDocument doc;
    doc.AddPage();
    const PdfColour red(255, 0, 0), blue(0, 0, 255);
    const int redBlue = doc.AxialGradient(red, blue);
    const int redBlueRound = doc.RadialGradient(red, blue);
    const int blueRed = doc.AxialGradient(blue, red);
    const int shaped = doc.AxialGradient(red, blue, 0, 0, 1, 0, 2);
    struct Step {
        const char* name;
        int gradient;
        double width;      ///< of the square painted; 0: painted nowhere
        std::size_t pairs; ///< looked up before it is painted
        std::size_t added; ///< of them, not yet kept
        std::size_t kept;  ///< by the document afterwards
    };
    const Step steps[] = {
        {"a gradient registered only adds nothing", redBlue, 0, 1, 1, 0},
        {"its first painting adds its pair", redBlue, 10, 1, 1, 1},
        {"painted again it adds nothing", redBlue, 10, 1, 0, 1},
        {"another gradient between the same colours adds nothing", redBlueRound, 10, 1, 0, 1},
        {"the colours the other way round are another pair", blueRed, 10, 1, 1, 2},
        {"a shaped change looks up each of its pieces", shaped, 10, 16, 16, 18},
        {"an unknown gradient looks up nothing", 99, 10, 0, 0, 18},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const PdfDocument::GradientColours colours = doc.ColourFunctionsOf(step.gradient);
        EXPECT_EQ(colours.pairs, step.pairs);
        EXPECT_EQ(colours.added, step.added);
        doc.SetFillGradient(10, 10, step.width, step.width, step.gradient);
        EXPECT_EQ(doc.ColourFunctions(), step.kept);
    }
}

TEST(PdfDocument, OperationLogIsKeptOnlyWhileSwitchedOn) {
    PdfDocument doc;
    EXPECT_FALSE(doc.IsOperationLogEnabled());
    doc.AddPage();
    doc.Rect(10, 10, 5, 5);
    doc.Text(10, 30, wxS("before"));
    EXPECT_TRUE(doc.GetOperationLog(1).empty());

    doc.EnableOperationLog();
    EXPECT_TRUE(doc.IsOperationLogEnabled());
    doc.Rect(10, 10, 5, 5);
    doc.Text(10, 30, wxS("while"));
    const int id = doc.BeginTemplate(0, 0, 20, 20);
    doc.Line(0, 0, 5, 5);
    doc.EndTemplate();
    const std::vector<std::string> whileOn = doc.GetOperationLog(1);
    EXPECT_EQ(Count(whileOn, "re 28.35 28.35 14.17 14.17"), 1);
    EXPECT_EQ(Count(whileOn, "text while"), 1);
    EXPECT_EQ(Count(whileOn, "text before"), 0);
    EXPECT_EQ(Count(doc.GetTemplateOperationLog(id), "l 14.17 14.17"), 1);

    doc.EnableOperationLog(false);
    doc.Rect(20, 20, 5, 5);
    doc.Text(10, 40, wxS("after"));
    EXPECT_EQ(doc.GetOperationLog(1), whileOn);
}

TEST(PdfDocument, TemplatesAreDrawnScaledAndProportional) {
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.EnableOperationLog();
    doc.AddPage();
    doc.SetXY(33, 44);
    const int id = doc.BeginTemplate(0, 0, 40, 20);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(doc.BeginTemplate(), 0); // one at a time
    doc.SetFillColour(wxColour(0, 128, 0));
    doc.Rect(0, 0, 20, 20, PDF_STYLE_FILL);
    doc.SetFillColour(wxColour(255, 0, 0));
    doc.Rect(20, 0, 20, 20, PDF_STYLE_FILL);
    doc.Rect(50, 0, 20, 20, PDF_STYLE_FILL); // outside the template's area
    EXPECT_EQ(doc.EndTemplate(), id);
    EXPECT_DOUBLE_EQ(doc.GetX(), 33); // the position is back
    EXPECT_DOUBLE_EQ(doc.GetY(), 44);
    doc.UseTemplate(id, 10, 10);         // own size
    doc.UseTemplate(id, 10, 50, 80);     // twice as large, height follows
    doc.UseTemplate(id, 10, 100, 0, 10); // half as large, width follows
    double w = 80, h = 0;
    doc.GetTemplateSize(id, w, h);
    EXPECT_DOUBLE_EQ(h, 40);
    const auto pdf = Save(doc, dir);
    const wxImage page = Render(pdf, 1, dir);
    EXPECT_TRUE(Near(PixelMm(page, 15, 20), 0, 128, 0));
    EXPECT_TRUE(Near(PixelMm(page, 45, 20), 255, 0, 0));
    EXPECT_TRUE(Near(PixelMm(page, 65, 20), 255, 255, 255)); // clipped to the template
    EXPECT_TRUE(Near(PixelMm(page, 45, 85), 0, 128, 0));
    EXPECT_TRUE(Near(PixelMm(page, 85, 85), 255, 0, 0));
    EXPECT_TRUE(Near(PixelMm(page, 95, 85), 255, 255, 255));
    EXPECT_TRUE(Near(PixelMm(page, 27, 105), 255, 0, 0));
    EXPECT_TRUE(Near(PixelMm(page, 12, 112), 255, 255, 255));
    EXPECT_EQ(Count(doc.GetOperationLog(1), "template 1"), 3);
}

TEST(PdfDocument, CurvesAndPartialEllipsesRunCounterClockwise) {
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.EnableOperationLog();
    doc.AddPage();
    doc.SetFillColour(wxColour(0, 0, 0));
    // Upper half of a circle: from 0 to 180 degrees, closed through the centre.
    doc.Ellipse(50, 50, 20, 0, 0, 0, 180, PDF_STYLE_FILL, 8, true);
    // A filled drop shape from two curves.
    doc.MoveTo(100, 80);
    doc.CurveTo(100, 40, 140, 40, 140, 80);
    doc.CurveTo(140, 100, 100, 100, 100, 80);
    doc.ClosePath();
    doc.EndPath(PDF_STYLE_FILL);
    const auto& log = doc.GetOperationLog(1);
    EXPECT_EQ(Count(log, fmt::format("c {} {} {} {} {} {}", Num(100 * kMm), Num(40 * kMm), Num(140 * kMm),
                                     Num(40 * kMm), Num(140 * kMm), Num(80 * kMm))),
              1);
    const wxImage page = Render(Save(doc, dir), 1, dir);
    EXPECT_TRUE(Near(PixelMm(page, 50, 40), 0, 0, 0));
    EXPECT_TRUE(Near(PixelMm(page, 50, 60), 255, 255, 255));
    EXPECT_TRUE(Near(PixelMm(page, 120, 65), 0, 0, 0));
    EXPECT_TRUE(Near(PixelMm(page, 120, 88), 0, 0, 0));
    EXPECT_TRUE(Near(PixelMm(page, 120, 45), 255, 255, 255));
}

// ---- Transforms the page can't take, and guarded drawings -------------------------

namespace {

/// Draws "after" on the page and tells whether the written page shows it:
/// a drawing state put out of order loses everything drawn after it.
bool PageStillDraws(PdfDocument& doc, const testsupport::TempDir& dir) {
    doc.SetFont(wxS("Arial"), wxString(), 12);
    doc.Text(20, 250, wxS("after"));
    return PageText(Save(doc, dir), 1).find("after") != std::string::npos;
}

} // namespace

TEST(PdfDocument, TransformsThatLeaveNoSizeAreRefused) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double before; ///< a scale applied 12 times first (1: none)
        std::array<double, 6> m;
        bool applied;
    };
    const Case cases[] = {
        {"a shift", 1, {1, 0, 0, 1, 5, 5}, true},
        {"all zero", 1, {0, 0, 0, 0, 0, 0}, false},
        {"not a number", 1, {kNaN, 0, 0, 1, 0, 0}, false},
        {"an endless shift", 1, {1, 0, 0, 1, kInf, 0}, false},
        {"a shift beyond the range once scaled", 1e4, {1, 0, 0, 1, 1e306, 0}, false},
        {"scales down to 1e-96", 1e-4, {1e-4, 0, 0, 1, 0, 0}, true},
        {"scales down to 1e-104", 1e-4, {1e-4, 0, 0, 1e-4, 0, 0}, false},
        {"scales up to 1e104", 1e4, {1e4, 0, 0, 1e4, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        PdfDocument doc;
        doc.EnableOperationLog();
        doc.AddPage();
        doc.StartTransform();
        for (int i = 0; c.before != 1 && i < 12; ++i) EXPECT_TRUE(doc.Transform(c.before, 0, 0, c.before, 0, 0));
        const auto& m = c.m;
        EXPECT_EQ(doc.Transform(m[0], m[1], m[2], m[3], m[4], m[5]), c.applied);
        EXPECT_EQ(doc.GetOperationLog(1).back() == "cm singular (ignored)", !c.applied);
        doc.Rect(0, 0, 10, 10, PDF_STYLE_FILL);
        doc.StopTransform();
        EXPECT_TRUE(PageStillDraws(doc, dir));
    }
}

TEST(PdfDocument, ShapesTooSmallOrLargeForThePageAreNotDrawn) {
    struct Case {
        const char* name;
        std::function<void(PdfDocument&)> draw;
    };
    const Case cases[] = {
        {"a circle of radius 1e-300", [](PdfDocument& d) { d.Circle(50, 50, 1e-300, 0, 360, PDF_STYLE_FILL); }},
        {"a circle of radius 1e300", [](PdfDocument& d) { d.Circle(50, 50, 1e300, 0, 360, PDF_STYLE_FILL); }},
        {"an ellipse turned by no number",
         [](PdfDocument& d) {
             d.Ellipse(50, 50, 10, 5, std::numeric_limits<double>::quiet_NaN(), 0, 360, PDF_STYLE_FILL);
         }},
        {"a template of almost no size",
         [](PdfDocument& d) {
             const int id = d.BeginTemplate(0, 0, 10, 10);
             d.Rect(0, 0, 5, 5, PDF_STYLE_FILL);
             d.EndTemplate();
             d.UseTemplate(id, 10, 10, 1e-300, 1e-300);
         }},
        {"an image of almost no size",
         [](PdfDocument& d) { d.Image(wxS("dot"), wxImage(2, 2), 10, 10, 1e-300, 1e-300); }},
        {"a gradient on almost no area",
         [](PdfDocument& d) {
             d.SetFillGradient(10, 10, 1e-300, 1e-300, d.AxialGradient(PdfColour(255, 0, 0), PdfColour(0, 0, 255)));
         }},
        {"a font size beyond what a font takes", [](PdfDocument& d) { d.SetFont(wxS("Arial"), wxString(), 1e300); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        PdfDocument doc;
        doc.AddPage();
        c.draw(doc);
        EXPECT_TRUE(PageStillDraws(doc, dir));
    }
    PdfDocument doc;
    doc.SetFont(wxS("Arial"), wxString(), 1e300);
    doc.SetFontSize(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(doc.GetFontSize(), 12);
}

TEST(PdfDocument, GuardedDrawingsLandOnThePageAsDrawn) {
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.EnableOperationLog();
    doc.AddPage();
    // The clip and transform in force hold inside: a red square clipped to
    // 10 x 10 mm at (20, 30), shifted there by the transform.
    doc.StartTransform();
    doc.Translate(20, 30);
    doc.ClippingRect(0, 0, 10, 10);
    doc.BeginGuardedDrawing();
    doc.SetFillColour(wxColour(255, 0, 0));
    doc.Rect(0, 0, 40, 40, PDF_STYLE_FILL);
    // It can't pop what was pushed before it; what it pushes ends with it.
    doc.UnsetClipping();
    doc.StopTransform();
    doc.StartTransform();
    doc.BeginGuardedDrawing(); // nested
    doc.SetFillColour(wxColour(0, 0, 255));
    doc.Rect(5, 5, 2, 2, PDF_STYLE_FILL);
    EXPECT_TRUE(doc.EndGuardedDrawing());
    EXPECT_TRUE(doc.EndGuardedDrawing());
    EXPECT_TRUE(doc.EndGuardedDrawing()); // none open: nothing to end
    doc.UnsetClipping();
    doc.StopTransform();
    // A page ended with one open keeps what it drew.
    doc.BeginGuardedDrawing();
    doc.SetFillColour(wxColour(0, 160, 0));
    doc.Rect(100, 100, 10, 10, PDF_STYLE_FILL);
    doc.AddPage();
    const auto& log = doc.GetOperationLog(1);
    EXPECT_EQ(Count(log, "q"), 3);
    EXPECT_EQ(Count(log, "Q"), 3);
    const wxImage page = Render(Save(doc, dir), 1, dir);
    EXPECT_TRUE(Near(PixelMm(page, 22, 32), 255, 0, 0));
    EXPECT_TRUE(Near(PixelMm(page, 26, 36), 0, 0, 255));
    EXPECT_TRUE(Near(PixelMm(page, 35, 45), 255, 255, 255)); // clipped away
    EXPECT_TRUE(Near(PixelMm(page, 105, 105), 0, 160, 0));
}

TEST(PdfDocument, AGuardedDrawingBoundedToARectangleShowsOnlyThere) {
    // A drawing that shows only inside a rectangle (a clipped drawing) is
    // recorded no larger: its record is replayed whole wherever it is shown.
    // What falls outside is lost, on the page and in its pictures.
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.AddPage();
    doc.BeginGuardedDrawing(20, 30, 10, 10);
    doc.SetFillColour(wxColour(255, 0, 0));
    doc.Rect(10, 20, 40, 40, PDF_STYLE_FILL);
    EXPECT_TRUE(doc.EndGuardedDrawing());
    const wxImage page = Render(Save(doc, dir), 1, dir);
    EXPECT_TRUE(Near(PixelMm(page, 25, 35), 255, 0, 0));
    EXPECT_TRUE(Near(PixelMm(page, 15, 25), 255, 255, 255));
    EXPECT_TRUE(Near(PixelMm(page, 40, 50), 255, 255, 255));
    const double k = 72 / 25.4; // points per millimetre
    const wxImage picture = doc.RenderPage(1, 20, 30, 10, 10, static_cast<int>(10 * k), static_cast<int>(10 * k));
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetRed(5, 5), 255);
    EXPECT_EQ(picture.GetGreen(5, 5), 0);
}

namespace {

/// Processor seconds for a child process that writes a page of hostile
/// strokes (60 under the address sanitizer).
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kPageSeconds = 60;
#else
constexpr unsigned kPageSeconds = 10;
#endif

/// Writes out.pdf in `dir`: a page that says "before", then what `draw`
/// puts on it (false: it could not), then "after". The document's path, or
/// none when `draw` or the save failed.
std::optional<std::filesystem::path> SaveBetweenTexts(const testsupport::TempDir& dir,
                                                      const std::function<bool(PdfDocument&)>& draw) {
    PdfDocument doc;
    doc.AddPage();
    doc.SetFont(wxS("Arial"), wxString(), 12);
    doc.Text(20, 20, wxS("before"));
    if (!draw(doc)) return std::nullopt;
    doc.Text(20, 150, wxS("after"));
    const auto pdf = dir.File("out.pdf");
    if (!doc.SaveAsFile(wxString::FromUTF8(pdf.string()))) return std::nullopt;
    return pdf;
}

} // namespace

TEST(PdfDocument, StrokesWiderThanTheWriterTakesAreDrawnAtTheWidestItTakes) {
    // The document's writer measures a stroked curve with a pen of as many
    // points as the square root of its width along the page's largest axis:
    // a curve 10^12 points wide took it 9 to 27 s, one of 10^7 with round
    // joins some 30 ms. Strokes are drawn at most 10,000 points wide, with a
    // warning, and the document is written at once. Each in a child process
    // with 512 MiB and 10 s of processor time (60 s under the address
    // sanitizer).
    const std::string widest = "PDF document: strokes wider than 10000 points are drawn 10000 points wide, the widest "
                               "the document's writer takes";
    struct Case {
        const char* name;
        int curves;
        double width; ///< mm
        std::array<double, 4> matrix;
        int join;
    };
    const Case cases[] = {
        {"curves 10^12 points wide", 50, 1e12 / kMm, {1, 0, 0, 1}, 0},
        {"curves 10^7 points wide with round joins", 1000, 1e7 / kMm, {1, 0, 0, 1}, 1},
        // (Under one that stretches it 10^12 times and shrinks the other as
        // much, the writer can't write the stroke at all: see
        // StrokesTheWriterCannotWriteAreLeftOut.)
        // (Stretched no further than the graphics library's coordinates
        // reach, 2^23 points: beyond, the curves are left out whole.)
        {"curves 1 mm wide under a transform that stretches one axis 10^4 times", 50, 1, {1e4, 0, 0, 1e-3}, 0},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(RunWithin(512, kPageSeconds,
                              [&] {
                                  WarningLog log;
                                  testsupport::TempDir dir;
                                  const auto pdf = SaveBetweenTexts(dir, [&](PdfDocument& doc) {
                                      doc.StartTransform();
                                      const auto& m = c.matrix;
                                      doc.Transform(m[0], m[1], m[2], m[3], 0, 0);
                                      doc.SetLineStyle(PdfLineStyle(c.width, 0, c.join));
                                      for (int i = 0; i < c.curves; ++i) {
                                          doc.MoveTo(10 + i % 50, 40);
                                          doc.CurveTo(60, 50, 0, 90, 90, 90 + i % 20);
                                          doc.LineTo(120, 40);
                                          doc.EndPath(PDF_STYLE_DRAW);
                                      }
                                      doc.StopTransform();
                                      return true;
                                  });
                                  if (!pdf) return false;
                                  const std::string text = PageText(*pdf, 1);
                                  for (const std::string& w : log.warnings) std::cerr << w << "\n";
                                  return text.find("before") != std::string::npos &&
                                         text.find("after") != std::string::npos &&
                                         log.warnings == std::vector<std::string>{widest};
                              }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(PdfDocument, StrokesTheWriterCannotWriteAreLeftOut) {
    // The document's writer writes a stroke in the space of its transform
    // divided by the transform's largest entry, and its outline through the
    // inverse of that: under a transform that shrinks one axis of the page
    // 10^24 times more than the other it wrote the transform as one that
    // maps the page onto a line, under 10^320 times it wrote the outline as
    // "-nan" (readers stop there: the page's later texts were not shown) and
    // counted the document as written, and beyond it refused the page. Such
    // a stroke (a path, a clip's outline) is left out with a warning, its
    // fill drawn, and the page's other texts and shapes written, with
    // nothing that is no number; a text so flattened is left out whole, as
    // smaller along one axis than any reader shows. Each shape is small
    // enough that the transform keeps it within the reach of the graphics
    // library's coordinates (what lies beyond is left out whole: see
    // WhatLiesBeyondTheNumbersTheWriterTakesIsLeftOut). Each in a child
    // process with 512 MiB and 10 s of processor time (60 s under the
    // address sanitizer).
    const std::string flat = "PDF document: strokes under a transform that shrinks one axis a billion times more "
                             "than the other are not drawn";
    const std::string tiny = "PDF document: texts smaller than 0.001 points along an axis of the page are not drawn";
    struct Case {
        const char* name;
        std::array<double, 4> matrix; ///< applied `times` times (each entry one the writer takes)
        int kind;                     ///< 0 a filled and stroked path, 1 a rectangle's outline as a clip, 2 a text
        std::string warning;          ///< none: the stroke is drawn
        double size = 1;              ///< of the path or the rectangle, in the units under the transform
        int times = 2;
    };
    const Case cases[] = {
        {"shrunk 10^12 times, stretched 10^12 times", {1e6, 0, 0, 1e-6}, 0, flat, 1e-12},
        {"shrunk 10^160 times, stretched 10^160 times", {1e-20, 0, 0, 1e20}, 0, flat, 1e-160, 8},
        {"shrunk 10^170 times, stretched 10^170 times", {1e-17, 0, 0, 1e17}, 0, flat, 1e-170, 10},
        {"turned and shrunk along one axis 10^20 times", {0.6, 0.8, -0.8e-10, 0.6e-10}, 0, flat},
        {"a rectangle's outline as a clip", {1e-20, 0, 0, 1e20}, 1, flat, 1e-160, 8},
        {"a stroked text", {1e-6, 0, 0, 1}, 2, tiny},
        {"shrunk 10^8 times along one axis", {1, 0, 0, 1e-4}, 0, ""},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(RunWithin(512, kPageSeconds,
                              [&] {
                                  WarningLog log;
                                  testsupport::TempDir dir;
                                  const auto pdf = SaveBetweenTexts(dir, [&](PdfDocument& doc) {
                                      doc.StartTransform();
                                      doc.Transform(1, 0, 0, 1, 100, 100);
                                      const auto& m = c.matrix;
                                      bool placed = true;
                                      for (int i = 0; i < c.times; ++i)
                                          placed = doc.Transform(m[0], m[1], m[2], m[3], 0, 0) && placed;
                                      if (!placed) return false;
                                      doc.SetFillColour(PdfColour(255, 0, 0));
                                      if (c.kind == 0) {
                                          doc.MoveTo(0, 0);
                                          doc.LineTo(c.size, 0);
                                          doc.LineTo(c.size, c.size);
                                          doc.EndPath(PDF_STYLE_FILLDRAW);
                                      } else if (c.kind == 1) {
                                          doc.ClippingRect(0, 0, c.size, c.size, true);
                                          doc.UnsetClipping();
                                      } else {
                                          doc.SetTextRenderMode(PDF_TEXT_RENDER_FILLSTROKE);
                                          doc.Text(0, 0, wxS("stroked"));
                                          doc.SetTextRenderMode(PDF_TEXT_RENDER_FILL);
                                      }
                                      doc.StopTransform();
                                      doc.SetFillColour(PdfColour(0, 0, 255));
                                      doc.Rect(20, 160, 30, 30, PDF_STYLE_FILL);
                                      return true;
                                  });
                                  if (!pdf) return false;
                                  const std::string text = PageText(*pdf, 1);
                                  const std::string none = NotANumber(*pdf);
                                  for (const std::string& w : log.warnings) std::cerr << w << "\n";
                                  std::cerr << text << none << std::endl;
                                  const wxImage page = Render(*pdf, 1, dir);
                                  return text.find("before") != std::string::npos &&
                                         text.find("after") != std::string::npos && none.empty() &&
                                         Near(PixelMm(page, 35, 175), 0, 0, 255) &&
                                         log.warnings == (c.warning.empty() ? std::vector<std::string>{}
                                                                            : std::vector<std::string>{c.warning});
                              }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(PdfDocument, ADashLongerThanAnyLineIsWrittenAsANumber) {
    // The writer writes each dash's length on the page: a dash of 10^300
    // units under a transform that enlarges 10^30 times was written "inf".
    // A dash is handed on no longer than any line the graphics library
    // draws, so a line dashed so is drawn whole where its first dash is on,
    // not at all where it is off, and the document holds no value that is
    // no number. Each in a child process with 512 MiB and 10 s of processor
    // time (60 s under the address sanitizer).
    struct Case {
        const char* name;
        std::vector<double> dashes;
        bool drawn; ///< the line shows
    };
    const Case cases[] = {
        {"on and off 10^300 units each", {1e300, 1e300}, true},
        {"off for 10^300 units after a dot", {1e-300, 1e300}, false},
        {"a single length of 10^300 units", {1e300}, true},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(RunWithin(512, kPageSeconds,
                              [&] {
                                  WarningLog log;
                                  testsupport::TempDir dir;
                                  const auto pdf = SaveBetweenTexts(dir, [&](PdfDocument& doc) {
                                      doc.StartTransform();
                                      doc.Transform(1e30, 0, 0, 1e30, 0, 0);
                                      doc.SetLineStyle(PdfLineStyle(1e-30, 0, 0, c.dashes, 0, PdfColour(0, 0, 255)));
                                      doc.Line(20e-30, 100e-30, 180e-30, 100e-30);
                                      doc.StopTransform();
                                      return true;
                                  });
                                  if (!pdf) return false;
                                  const std::string text = PageText(*pdf, 1);
                                  const std::string none = NotANumber(*pdf);
                                  const bool blue = Near(PixelMm(Render(*pdf, 1, dir), 100, 100), 0, 0, 255, 100);
                                  std::cerr << text << none << (blue ? "blue" : "not blue") << std::endl;
                                  return text.find("before") != std::string::npos &&
                                         text.find("after") != std::string::npos && none.empty() &&
                                         (blue || !c.drawn) && log.warnings.empty();
                              }),
                    ::testing::ExitedWithCode(0), "");
    }
}

namespace {

/// The first number of the document's streams beyond the range its readers
/// take (some 3.4 x 10^38: 39 digits or more before its point), with what
/// stands before it; empty when there is none.
std::string BeyondTheRange(const std::filesystem::path& pdf) {
    static const std::regex huge(R"((^|[\s\[])-?[0-9]{39,}(?=[\s\].]|$))");
    for (const std::string& stream : Streams(pdf)) {
        std::smatch found;
        if (std::regex_search(stream, found, huge)) {
            const std::size_t at = static_cast<std::size_t>(found.position());
            return stream.substr(at > 40 ? at - 40 : 0, 80);
        }
    }
    return {};
}

} // namespace

TEST(PdfDocument, WhatLiesBeyondTheNumbersTheWriterTakesIsLeftOut) {
    // Every number the layer hands the graphics library is one it takes and
    // the document's readers take: a gradient's coordinates and radii, and
    // the entries of the transform a gradient or a picture is painted
    // through, within 10^30 (the writer writes them with every digit: 10^308
    // as 309, far beyond the some 3.4 x 10^38 readers take); a shape's points, a text's place, a picture's or a
    // template's or a link's corners within 8,000,000 points of the page's
    // origin (the graphics library's coordinates wrap around beyond 2^23).
    // What lies beyond is left out, with one warning; the rest of the page
    // is drawn. Each in a child process with 512 MiB and 10 s of processor
    // time (60 s under the address sanitizer).
    const std::string beyond = "PDF document: shapes and texts farther than 8000000 points from the page, and "
                               "gradients of numbers beyond 1e+30, are not drawn";
    struct Case {
        const char* name;
        std::function<void(PdfDocument&)> draw;
    };
    const PdfColour red(255, 0, 0), blue(0, 0, 255);
    const Case cases[] = {
        {"a linear gradient from 10^308",
         [&](PdfDocument& d) { d.SetFillGradient(20, 40, 50, 50, d.AxialGradient(red, blue, 1e308, 0, 1, 0)); }},
        {"a radial gradient of radius 10^40",
         [&](PdfDocument& d) {
             d.SetFillGradient(20, 40, 50, 50, d.RadialGradient(red, blue, 0.5, 0.5, 0, 0.5, 0.5, 1e40));
         }},
        {"a gradient over a square of 10^7 mm",
         [&](PdfDocument& d) { d.SetFillGradient(0, 0, 1e7, 1e7, d.AxialGradient(red, blue)); }},
        {"a path to 10^9 mm",
         [](PdfDocument& d) {
             d.MoveTo(20, 40);
             d.LineTo(1e9, 40);
             d.LineTo(20, 60);
             d.EndPath(PDF_STYLE_FILL);
         }},
        {"a curve through -10^9 mm",
         [](PdfDocument& d) {
             d.MoveTo(20, 40);
             d.CurveTo(-1e9, 40, 20, 60, 40, 60);
             d.EndPath(PDF_STYLE_FILL);
         }},
        {"a line to 10^300 mm", [](PdfDocument& d) { d.Line(20, 40, 1e300, 40); }},
        {"a rectangle 10^9 mm wide", [](PdfDocument& d) { d.Rect(-5e8, 40, 1e9, 20, PDF_STYLE_FILL); }},
        {"a rounded rectangle 10^9 mm wide",
         [](PdfDocument& d) { d.RoundedRect(-5e8, 40, 1e9, 20, 5, PDF_CORNER_ALL, PDF_STYLE_FILL); }},
        {"a polygon through 10^9 mm",
         [](PdfDocument& d) {
             d.Polygon({20, 1e9, 20}, {40, 40, 60}, PDF_STYLE_FILL);
         }},
        {"a circle of radius 10^7 mm", [](PdfDocument& d) { d.Circle(50, 50, 1e7, 0, 360, PDF_STYLE_FILL); }},
        {"a text at 10^9 mm", [](PdfDocument& d) { d.Text(1e9, 50, wxS("far")); }},
        // Only its start within reach: its advance or its underline runs
        // beyond, where the underline wrapped round and painted the page.
        {"an underlined text of 14 W at 11,289 points starting 7.99 x 10^6 points from the page",
         [](PdfDocument& d) {
             d.SetFont(wxS("Arial"), wxS("U"), 11289);
             d.Text(7.99e6 * 25.4 / 72, 50, wxString(14, 'W'));
             d.SetFont(wxS("Arial"), wxString(), 12);
         }},
        {"a text of 14 W at 11,289 points starting 7.99 x 10^6 points from the page",
         [](PdfDocument& d) {
             d.SetFont(wxS("Arial"), wxString(), 11289);
             d.Text(7.99e6 * 25.4 / 72, 50, wxString(14, 'W'));
             d.SetFont(wxS("Arial"), wxString(), 12);
         }},
        {"a transform of an entry of 10^40 and one that undoes it, then a square",
         [](PdfDocument& d) {
             d.StartTransform();
             d.Transform(1e40, 0, 0, 1e-40, 0, 0);
             d.Transform(1e-40, 0, 0, 1e40, 0, 0);
             d.Rect(20, 40, 10, 10, PDF_STYLE_FILL);
             d.StopTransform();
         }},
        {"a transform moving by 10^40 points and one moving back, then a square",
         [](PdfDocument& d) {
             d.StartTransform();
             d.Transform(1, 0, 0, 1, 1e40, 0);
             d.Transform(1, 0, 0, 1, -1e40, 0);
             d.Rect(20, 40, 10, 10, PDF_STYLE_FILL);
             d.StopTransform();
         }},
        {"a clip reaching 10^9 mm, then a square under it",
         [](PdfDocument& d) {
             d.ClippingRect(20, 40, 1e9, 20);
             d.Rect(20, 40, 10, 10, PDF_STYLE_FILL);
             d.UnsetClipping();
         }},
        {"a picture 10^9 mm wide", [](PdfDocument& d) { d.Image(wxS("dot"), wxImage(2, 2), 20, 40, 1e9, 10); }},
        {"a link 10^9 mm wide", [](PdfDocument& d) { d.Link(20, 40, 1e9, 10, PdfLink(wxS("https://example.org"))); }},
        {"a gradient under a transform of entries of 10^40",
         [&](PdfDocument& d) {
             d.StartTransform();
             d.Transform(1e40, 0, 0, 1e-40, 0, 0);
             d.SetFillGradient(0, 0, 1, 1e38, d.AxialGradient(red, blue));
             d.StopTransform();
         }},
        {"a picture under a transform of entries of 10^40",
         [&](PdfDocument& d) {
             d.StartTransform();
             d.Transform(1e40, 0, 0, 1e-40, 0, 0);
             d.Image(wxS("dot"), wxImage(2, 2), 0, 0, 1, 1e38);
             d.StopTransform();
         }},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(RunWithin(512, kPageSeconds,
                              [&] {
                                  WarningLog log;
                                  testsupport::TempDir dir;
                                  const auto pdf = SaveBetweenTexts(dir, [&](PdfDocument& doc) {
                                      doc.SetFillColour(red);
                                      c.draw(doc);
                                      doc.SetFillColour(blue);
                                      doc.Rect(20, 160, 30, 30, PDF_STYLE_FILL);
                                      return true;
                                  });
                                  if (!pdf) return false;
                                  const std::string text = PageText(*pdf, 1);
                                  const std::string huge = BeyondTheRange(*pdf);
                                  const std::string none = NotANumber(*pdf);
                                  for (const std::string& w : log.warnings) std::cerr << w << "\n";
                                  std::cerr << text << huge << none << std::endl;
                                  const wxImage page = Render(*pdf, 1, dir);
                                  return text.find("before") != std::string::npos &&
                                         text.find("after") != std::string::npos && huge.empty() && none.empty() &&
                                         Near(PixelMm(page, 35, 175), 0, 0, 255) &&
                                         log.warnings == std::vector<std::string>{beyond};
                              }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(PdfDocument, AClipIsKeptOrClipsAwayEverythingWhateverItsTurn) {
    // A clip is judged by the boxes its rectangles would be kept as along
    // the page's axes, however it is turned: 70 bars across and 70 down
    // (4,970 boxes) clip away everything they hold, along the axes, turned by
    // a ten-thousandth of a degree (which cairo keeps as an outline, and
    // which was kept and drawn) or by 30 degrees; 30 bars each way are kept,
    // turned or not. The turn is taken from the clip's longest side: from
    // its first rectangle's first side, 0.05 points long and its direction
    // rounded to the graphics library's grid by degrees, the same clip with
    // such a rectangle first was kept at 1 and 30 degrees, and 5,000 bars
    // of 0.05 x 100 points from 0.01 degrees on. Each in a child process
    // with 512 MiB and 10 s of processor time (60 s under the address
    // sanitizer).
    const std::string boxes = "PDF document: a clip of more than 4096 boxes clips away everything it holds";
    struct Case {
        std::string name;
        std::vector<Box> clip;
        double degrees;
        bool kept;
    };
    const std::vector<Box> many = Joined(Bars(70, true), Bars(70, false)), few = Joined(Bars(30, true), Bars(30, false));
    const std::vector<Box> thinFirst = Joined({{10, 10, 0.05, 300}}, many);
    std::vector<Box> thin;
    for (int i = 0; i < 5000; ++i) thin.push_back({10 + i * 0.1, 10, 0.05, 100});
    std::vector<Case> cases;
    for (const double degrees : {0.0, 0.0001, 1.0, 30.0}) {
        const std::string turn = degrees == 0 ? "along the axes" : fmt::format("turned by {} degrees", degrees);
        cases.push_back({"70 bars each way " + turn, many, degrees, false});
        cases.push_back({"30 bars each way " + turn, few, degrees, true});
        cases.push_back({"a bar 0.05 points wide, then 70 bars each way, " + turn, thinFirst, degrees, false});
    }
    for (const double degrees : {0.0, 0.01, 1.0, 30.0})
        cases.push_back({fmt::format("5,000 bars of 0.05 x 100 points turned by {} degrees", degrees), thin, degrees,
                         false});
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(RunWithin(512, kPageSeconds,
                              [&] {
                                  WarningLog log;
                                  testsupport::TempDir dir;
                                  PdfDocument doc(wxPORTRAIT, wxS("pt"));
                                  doc.AddPage();
                                  doc.StartTransform();
                                  const double turn = c.degrees * 3.141592653589793 / 180;
                                  // About the first bar's corner (10, 10).
                                  doc.Transform(std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn),
                                                10 - 10 * std::cos(turn) + 10 * std::sin(turn),
                                                10 - 10 * std::sin(turn) - 10 * std::cos(turn));
                                  ClipTo(doc, c.clip);
                                  const double kept = doc.ClipBoxes();
                                  doc.SetFillColour(wxColour(255, 0, 0));
                                  doc.Rect(0, 0, 400, 400, PDF_STYLE_FILL);
                                  doc.UnsetClipping();
                                  doc.StopTransform();
                                  const wxImage page = Render(Save(doc, dir), 1, dir);
                                  // On the first bar across, 10 points along it, on its middle.
                                  const double x = 10 + 10 * std::cos(turn) - std::sin(turn);
                                  const double y = 10 + 10 * std::sin(turn) + std::cos(turn);
                                  const bool red = Near(PixelMm(page, x / kMm, y / kMm), 255, 0, 0);
                                  for (const std::string& w : log.warnings) std::cerr << w << "\n";
                                  std::cerr << kept << " boxes, " << (red ? "red" : "not red") << std::endl;
                                  return c.kept ? kept > 0 && red && log.warnings.empty()
                                                : kept == 0 && !red && log.warnings == std::vector<std::string>{boxes};
                              }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(PdfDocument, CharactersTheWriterRefusesAreWrittenAsTheReplacementCharacter) {
    // Noncharacters (legal in XML and in the toolkit's strings) and lone
    // surrogates: the graphics library refuses a text that holds one (what
    // follows on the page was lost) and the document's writer a bookmark or
    // metadata entry (the document was written as 0 bytes). Wherever a text
    // enters the document, they are written as U+FFFD with one warning.
    const std::string replaced =
        "PDF document: characters the document's writer refuses (noncharacters) are written as U+FFFD";
    const wxString text =
        wxS("x") + wxString(wxUniChar(0xFDD0)) + wxS("y") + wxString(wxUniChar(0xD800)) + wxString(wxUniChar(0x10FFFF));
    const std::string shown = "x\uFFFDy\uFFFD\uFFFD";
    struct Case {
        const char* name;
        std::function<void(PdfDocument&)> put;
        bool shows;       ///< on the page
        const char* info; ///< the metadata entry that holds it
    };
    const Case cases[] = {
        {"a text", [&](PdfDocument& d) { d.Text(20, 40, text); }, true, nullptr},
        {"a cell", [&](PdfDocument& d) { d.Cell(80, 10, text, PDF_BORDER_NONE, 1, PDF_ALIGN_RIGHT); }, true, nullptr},
        // Longer than a text measured whole: only its end, which shows, is
        // laid out.
        {"the end of a long text in a cell",
         [&](PdfDocument& d) { d.Cell(80, 10, wxString(wxS('w'), 400) + text, PDF_BORDER_NONE, 1, PDF_ALIGN_RIGHT); },
         true, nullptr},
        {"a multi-line cell", [&](PdfDocument& d) { d.MultiCell(80, 5, wxS("a b ") + text + wxS(" c")); }, true,
         nullptr},
        {"flowing text", [&](PdfDocument& d) { d.Write(5, text); }, true, nullptr},
        {"markup", [&](PdfDocument& d) { d.WriteXml(wxS("<b>") + text + wxS("</b>")); }, true, nullptr},
        {"a bookmark", [&](PdfDocument& d) { d.Bookmark(text); }, false, nullptr},
        {"the title", [&](PdfDocument& d) { d.SetTitle(text); }, false, "Title:"},
        {"the author", [&](PdfDocument& d) { d.SetAuthor(text); }, false, "Author:"},
        {"the creator", [&](PdfDocument& d) { d.SetCreator(text); }, false, "Creator:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarningLog log;
        testsupport::TempDir dir;
        PdfDocument doc;
        doc.AddPage();
        doc.SetFont(wxS("DejaVu Sans"), wxString(), 12);
        doc.Text(20, 20, wxS("before"));
        doc.SetXY(20, 30);
        c.put(doc);
        doc.Text(20, 150, wxS("after"));
        doc.AddPage();
        doc.Text(20, 20, wxS("second"));
        const auto pdf = Save(doc, dir);
        EXPECT_EQ(log.warnings, std::vector<std::string>{replaced});
        const std::string info = PdfInfo(pdf);
        EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
        if (c.info) {
            const std::size_t entry = info.find(c.info);
            ASSERT_NE(entry, std::string::npos) << info;
            EXPECT_EQ(info.substr(entry, info.find('\n', entry) - entry).ends_with(" " + shown), true) << info;
        }
        const std::string first = PageText(pdf, 1);
        for (const char* expected : {"before", "after"}) EXPECT_NE(first.find(expected), std::string::npos) << first;
        EXPECT_EQ(first.find(shown) != std::string::npos, c.shows) << first;
        EXPECT_NE(PageText(pdf, 2).find("second"), std::string::npos);
    }
}

TEST(PdfDocument, ALinksAddressIsWrittenAsAnAddressCarriesIt) {
    // The writer puts a link's address into the file as it is, between
    // parentheses: a backslash or a lone parenthesis broke the file's
    // syntax. Bytes beyond printable ASCII and those three are written as
    // %XX; a noncharacter as U+FFFD's bytes.
    const struct {
        const char* name;
        wxString address;
        const char* written;
    } cases[] = {
        {"a plain address", wxS("https://example.org/a?b=1&c=%20"), "/URI (https://example.org/a?b=1&c=%20)"},
        {"a backslash", wxS("https://example.org/a\\"), "/URI (https://example.org/a%5C)"},
        {"a lone parenthesis", wxS("https://example.org/a)b"), "/URI (https://example.org/a%29b)"},
        {"blanks and a line end", wxS("https://example.org/a b\nc"), "/URI (https://example.org/a%20b%0Ac)"},
        {"letters beyond ASCII", wxString::FromUTF8("https://example.org/m\u00B3"),
         "/URI (https://example.org/m%C2%B3)"},
        {"a noncharacter", wxS("https://example.org/") + wxString(wxUniChar(0xFFFF)),
         "/URI (https://example.org/%EF%BF%BD)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        PdfDocument doc;
        doc.AddPage();
        doc.SetFont(wxS("Arial"), wxString(), 12);
        doc.Cell(40, 5, wxS("link"), PDF_BORDER_NONE, 1, PDF_ALIGN_LEFT, 0, PdfLink(c.address));
        const auto pdf = Save(doc, dir);
        const std::string bytes = testsupport::ReadFileBytes(pdf);
        EXPECT_NE(bytes.find(c.written), std::string::npos);
        int status = 0;
        const std::string info = testsupport::RunCommand("pdfinfo " + Quote(pdf) + " 2>&1", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(info.find("Syntax Error"), std::string::npos) << info;
    }
}

TEST(PdfDocument, APageGoesOnAfterAGuardedDrawingInTheStateItWasIn) {
    // A page keeps its guarded drawings apart from its own recording, which
    // goes on after each in a new one: with the transforms and clips pushed
    // before the drawing, each undone by its pop, and the drawing shown
    // under the clip in force around it, in the file and in the page's
    // picture alike.
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.AddPage();
    doc.StartTransform();
    doc.Translate(10, 10);
    doc.ClippingRect(0, 0, 50, 50); // (10, 10) to (60, 60) on the page
    doc.StartTransform();
    doc.Translate(100, 0);
    doc.StartTransform();
    doc.Translate(-100, 0);
    doc.BeginGuardedDrawing();
    doc.SetFillColour(wxColour(0, 0, 255));
    doc.Rect(-10, -10, 30, 30, PDF_STYLE_FILL); // blue from (10, 10) to (30, 30)
    EXPECT_TRUE(doc.EndGuardedDrawing());
    doc.SetFillColour(wxColour(255, 0, 0));
    doc.Rect(40, 40, 30, 30, PDF_STYLE_FILL); // red from (50, 50), clipped at (60, 60)
    // A pop restores the colours too.
    doc.StopTransform();
    doc.SetFillColour(wxColour(255, 0, 0));
    doc.Rect(-100, 0, 5, 5, PDF_STYLE_FILL); // the shift of 100 is in force again: red at (10, 10)
    doc.StopTransform();
    doc.UnsetClipping();
    doc.SetFillColour(wxColour(255, 0, 0));
    doc.Rect(60, 60, 10, 10, PDF_STYLE_FILL); // no clip: red from (70, 70)
    doc.StopTransform();
    doc.SetFillColour(wxColour(255, 0, 0));
    doc.Rect(100, 100, 10, 10, PDF_STYLE_FILL); // no transform: red at (100, 100)
    const auto& log = doc.GetOperationLog(1);
    EXPECT_EQ(Count(log, "q"), Count(log, "Q"));
    const wxImage picture = doc.RenderPage(1, 0, 0, 120, 120, 120, 120); // a pixel a millimetre
    ASSERT_TRUE(picture.IsOk());
    const wxImage page = Render(Save(doc, dir), 1, dir);
    const struct {
        double x, y;
        int r, g, b;
    } expected[] = {{20, 20, 0, 0, 255}, {12, 12, 255, 0, 0},   {55, 55, 255, 0, 0},    {65, 65, 255, 255, 255},
                    {75, 75, 255, 0, 0}, {105, 105, 255, 0, 0}, {40, 40, 255, 255, 255}};
    for (const auto& e : expected) {
        SCOPED_TRACE(fmt::format("at ({}, {})", e.x, e.y));
        EXPECT_TRUE(Near(PixelMm(page, e.x, e.y), e.r, e.g, e.b));
        const int px = static_cast<int>(e.x), py = static_cast<int>(e.y);
        const bool painted = picture.GetAlpha(px, py) > 128;
        EXPECT_EQ(painted, !(e.r == 255 && e.g == 255 && e.b == 255));
        if (painted) {
            EXPECT_TRUE(Near(wxColour(picture.GetRed(px, py), picture.GetGreen(px, py), picture.GetBlue(px, py)), e.r,
                             e.g, e.b));
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(PdfDocument, AGuardedDrawingThatFailsLeavesThePageWhole) {
    // A path that outgrows the memory at hand puts the drawing's state out of
    // order; the page goes on.
    testsupport::TempDir dir;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWithin(64, 60,
                          [&] {
                              PdfDocument doc;
                              doc.AddPage();
                              doc.SetFont(wxS("Arial"), wxString(), 12);
                              doc.Text(20, 20, wxS("before"));
                              doc.BeginGuardedDrawing();
                              doc.MoveTo(0, 0);
                              for (int i = 0; i < 20'000'000; ++i) doc.LineTo(i % 100, i % 77);
                              doc.EndPath(PDF_STYLE_FILL);
                              const bool failed = !doc.EndGuardedDrawing();
                              const bool drawn = PageStillDraws(doc, dir);
                              std::cerr << "failed " << failed << ", drawn after " << drawn << std::endl;
                              return failed && drawn;
                          }),
                ::testing::ExitedWithCode(0), "");
}
#endif

namespace {

/// Draws through a PdfDC (as the report's diagrams do) a text at a usual
/// size and one at 70,000 points, beyond what the font library takes: the
/// document's writer fails on what holds them. (The layer's own texts are
/// never drawn that large.) The text library keeps a face it failed to
/// make at that size: a process fails so once in each face (a family, bold
/// or not, italic or not).
void DrawRefused(PdfDocument& doc, const wxString& face = wxS("DejaVu Sans"), bool bold = false, bool italic = false) {
    PdfDC dc(&doc, 100, 100);
    dc.SetFont(wxFont(wxFontInfo(12).FaceName(face)));
    dc.DrawText(wxS("refused"), 10, 10);
    dc.SetFont(wxFont(wxFontInfo(70000).FaceName(face).Bold(bold).Italic(italic)));
    dc.DrawText(wxS("b"), 10, 100);
}

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Square(PdfDocument& doc, double x, double y, const wxColour& colour) {
    doc.SetFillColour(colour);
    doc.Rect(x, y, 10, 10, PDF_STYLE_FILL);
}

} // namespace

TEST(PdfDocument, WhatTheWriterRefusesIsLeftOutAndTheRestWritten) {
    // The document's writer refused the whole document for one value it
    // can't take (written as 0 bytes, every page lost). Whatever the bounds
    // of the values it is handed miss, what it refuses is left out with a
    // warning: a guarded drawing, else the page that holds it, written
    // empty; the other drawings, the texts around and the other pages are
    // written. Each in a child process with 512 MiB and 60 s of processor
    // time.
    const wxColour red(255, 0, 0), blue(0, 0, 255);
    struct Case {
        const char* name;
        std::function<void(PdfDocument&)> draw;
        std::vector<std::string> texts;             ///< per page
        std::vector<std::pair<double, double>> red; ///< mm, page 1
        std::string warning;
    };
    const Case cases[] = {
        {"a guarded drawing",
         [&](PdfDocument& doc) {
             doc.Text(20, 20, wxS("before"));
             doc.StartTransform();
             doc.Translate(0, 10);
             doc.ClippingRect(0, 0, 150, 150);
             doc.BeginGuardedDrawing();
             Square(doc, 20, 30, red);
             doc.EndGuardedDrawing();
             doc.BeginGuardedDrawing();
             DrawRefused(doc);
             Square(doc, 40, 30, blue);
             doc.EndGuardedDrawing();
             doc.BeginGuardedDrawing();
             Square(doc, 60, 30, red);
             doc.EndGuardedDrawing();
             Square(doc, 80, 30, red);
             doc.UnsetClipping();
             doc.StopTransform();
             doc.Text(20, 150, wxS("after"));
             doc.AddPage();
             doc.BeginGuardedDrawing();
             doc.Text(20, 20, wxS("second"));
             doc.EndGuardedDrawing();
         },
         {"before after", "second"},
         {{25, 45}, {65, 45}, {85, 45}},
         "PDF document: drawings the document's writer refused are left out (page 1)"},
        {"guarded drawings on two pages among others",
         [&](PdfDocument& doc) {
             for (int page = 0; page < 3; ++page) {
                 if (page > 0) doc.AddPage();
                 doc.Text(20, 20, wxString::Format(wxS("page%d"), page + 1));
                 for (int i = 0; i < 4; ++i) {
                     doc.BeginGuardedDrawing();
                     if (page != 1 && i == page + 1)
                         DrawRefused(doc, page == 0 ? wxS("DejaVu Sans") : wxS("Liberation Serif"));
                     Square(doc, 20 + 20 * i, 30, red);
                     doc.EndGuardedDrawing();
                 }
             }
         },
         {"page1", "page2", "page3"},
         {{25, 35}, {65, 35}, {85, 35}},
         "PDF document: drawings the document's writer refused are left out (pages 1, 3)"},
        {"a page",
         [&](PdfDocument& doc) {
             doc.Text(20, 20, wxS("first"));
             doc.AddPage();
             DrawRefused(doc);
             doc.Text(20, 20, wxS("lost"));
             doc.AddPage();
             doc.Text(20, 20, wxS("third"));
             Square(doc, 20, 30, red);
         },
         {"first", "", "third"},
         {},
         "PDF document: pages the document's writer refused are written empty (page 2)"},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(RunWithin(512, 60,
                              [&] {
                                  WarningLog log;
                                  testsupport::TempDir dir;
                                  PdfDocument doc;
                                  doc.AddPage();
                                  doc.SetFont(wxS("Arial"), wxString(), 12);
                                  c.draw(doc);
                                  const auto pdf = dir.File("out.pdf");
                                  if (!doc.SaveAsFile(wxString::FromUTF8(pdf.string()))) return false;
                                  bool whole = log.warnings == std::vector<std::string>{c.warning};
                                  for (const std::string& w : log.warnings) std::cerr << w << "\n";
                                  const std::string info = PdfInfo(pdf);
                                  whole = whole && info.find(fmt::format("Pages:           {}\n", c.texts.size())) !=
                                                       std::string::npos;
                                  for (std::size_t page = 0; page < c.texts.size(); ++page) {
                                      std::string text = PageText(pdf, static_cast<int>(page) + 1);
                                      std::replace(text.begin(), text.end(), '\n', ' ');
                                      text.erase(std::unique(text.begin(), text.end(),
                                                             [](char a, char b) { return a == ' ' && b == ' '; }),
                                                 text.end());
                                      while (!text.empty() && (text.back() == ' ' || text.back() == '\f'))
                                          text.pop_back();
                                      while (!text.empty() && text.front() == ' ') text.erase(0, 1);
                                      std::cerr << "page " << page + 1 << ": " << text << "\n";
                                      whole = whole && text == c.texts[page];
                                  }
                                  const wxImage first = Render(pdf, 1, dir);
                                  for (const auto& [x, y] : c.red)
                                      whole = whole && Near(PixelMm(first, x, y), 255, 0, 0);
                                  return whole;
                              }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(PdfDocument, ADocumentTheWriterRefusesWholeIsNotSaved) {
    // Nothing of the document can be written: it is not reported as
    // written, its bytes are empty and a file of the same name is kept as
    // it was. In a child process with 512 MiB and 60 s of processor time.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWithin(512, 60,
                          [&] {
                              WarningLog log;
                              testsupport::TempDir dir;
                              const auto pdf = dir.File("out.pdf");
                              if (!testsupport::WriteFileBytes(pdf, "the previous report")) return false;
                              PdfDocument doc;
                              doc.AddPage();
                              doc.SetFont(wxS("Arial"), wxString(), 12);
                              doc.Text(20, 20, wxS("text"));
                              DrawRefused(doc);
                              const bool saved = doc.SaveAsFile(wxString::FromUTF8(pdf.string()));
                              for (const std::string& w : log.warnings) std::cerr << w << "\n";
                              return !saved && doc.CloseAndGetBuffer().GetLength() == 0 &&
                                     testsupport::ReadFileBytes(pdf) == "the previous report" &&
                                     log.warnings == std::vector<std::string>{
                                                         "PDF document: the document's writer refused the document; "
                                                         "nothing was written"};
                          }),
                ::testing::ExitedWithCode(0), "");
}

TEST(PdfDocument, WhatTheWriterRefusesAmongManyPagesIsFoundInAFewWrites) {
    // The writer refuses something on six of 1,800 pages, each with a
    // guarded drawing: the page itself, or its drawing. What it refuses is
    // found trying each page and each drawing once or twice: the document
    // costs at most five times (measured: twice) what the same document
    // without what is refused costs to write. A search by halving wrote the
    // whole document once for each group it halved (most pages empty each
    // time): 11 and 63 times as much. Each in a child process with 512 MiB
    // and 60 s of processor time.
    constexpr int kPages = 1800;
    // The text library fails once in each family: six pages are refused,
    // each in a family of its own.
    const wxString families[] = {wxS("DejaVu Sans"),     wxS("DejaVu Serif"),     wxS("DejaVu Sans Mono"),
                                 wxS("Liberation Sans"), wxS("Liberation Serif"), wxS("Liberation Mono")};
    constexpr int kEvery = kPages / static_cast<int>(std::size(families));
    std::string refusedPages;
    for (int page = 0; page < kPages; page += kEvery) refusedPages += (page ? ", " : "") + std::to_string(page + 1);
    const struct {
        const char* name;
        bool guarded; ///< the refused text in a guarded drawing of its page
        std::string warning;
    } cases[] = {
        {"pages refused", false,
         "PDF document: pages the document's writer refused are written empty (pages " + refusedPages + ")"},
        {"drawings refused", true,
         "PDF document: drawings the document's writer refused are left out (pages " + refusedPages + ")"},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            RunWithin(512, 60,
                      [&] {
                          // The document, with what the writer refuses or without, and the
                          // processor seconds its writing took.
                          // What the document tells its host it refused.
                          std::vector<int> writtenEmpty, drawingsLeftOut;
                          const auto written = [&](bool refused, wxMemoryOutputStream& bytes) {
                              PdfDocument doc;
                              doc.SetFont(wxS("Arial"), wxString(), 12);
                              for (int page = 0; page < kPages; ++page) {
                                  doc.AddPage();
                                  doc.Text(20, 20, wxString::Format(wxS("page%d"), page + 1));
                                  // A drawing on every page, and a text refused on some.
                                  doc.BeginGuardedDrawing();
                                  Square(doc, 20, 30, wxColour(255, 0, 0));
                                  const bool refusedHere = refused && page % kEvery == 0;
                                  if (refusedHere && c.guarded) DrawRefused(doc, families[page / kEvery]);
                                  doc.EndGuardedDrawing();
                                  if (refusedHere && !c.guarded) DrawRefused(doc, families[page / kEvery]);
                              }
                              const double start = ProcessorSeconds();
                              const wxMemoryOutputStream& out = doc.CloseAndGetBuffer();
                              const double seconds = ProcessorSeconds() - start;
                              bytes.Write(out.GetOutputStreamBuffer()->GetBufferStart(), out.GetLength());
                              writtenEmpty = doc.PagesWrittenEmpty();
                              drawingsLeftOut = doc.PagesWithDrawingsLeftOut();
                              return seconds;
                          };
                          wxMemoryOutputStream plain, bytes;
                          const double reference = written(false, plain);
                          WarningLog log;
                          const double seconds = written(true, bytes);
                          std::cerr << seconds << " s, without what is refused " << reference << " s\n";
                          for (const std::string& w : log.warnings) std::cerr << w << "\n";
                          testsupport::TempDir dir;
                          const auto pdf = dir.File("out.pdf");
                          if (!testsupport::WriteFileBytes(
                                  pdf,
                                  std::string(static_cast<const char*>(bytes.GetOutputStreamBuffer()->GetBufferStart()),
                                              bytes.GetLength())))
                              return false;
                          std::vector<int> refusedNumbers;
                          for (int page = 0; page < kPages; page += kEvery) refusedNumbers.push_back(page + 1);
                          if ((c.guarded ? drawingsLeftOut : writtenEmpty) != refusedNumbers ||
                              !(c.guarded ? writtenEmpty : drawingsLeftOut).empty()) {
                              std::cerr << "the document told its host of other pages\n";
                              return false;
                          }
                          // Every page written, the last with its text.
                          return seconds <= 5 * reference && log.warnings == std::vector<std::string>{c.warning} &&
                                 PdfInfo(pdf).find(fmt::format("Pages:           {}\n", kPages)) != std::string::npos &&
                                 PageText(pdf, kPages).find(fmt::format("page{}", kPages)) != std::string::npos;
                      }),
            ::testing::ExitedWithCode(0), "");
    }
}

// A document of more pages than it keeps until it ends (256) writes its
// finished pages as they finish, and they leave memory; the file is the
// one a document of few pages makes: each page shows its page total and its
// own text; a link to an address on an early page, and one to a page whose
// place was set only after the linking page was written, lead where they
// lead; the outline's entries of early and late pages and the metadata's
// title stay. The operation log of an early page stays; its picture is no
// longer made, the last page's is.
TEST(PdfDocument, PagesWrittenBeforeTheDocumentEndsKeepTheirTotalsLinksAndOutline) {
    constexpr int kPages = 400;
    testsupport::TempDir dir;
    const auto pdf = dir.File("long.pdf");
    {
        NumberedDocument doc;
        doc.EnableOperationLog();
        doc.SetTitle(wxS("A long document"));
        const int later = doc.AddLink();
        for (int page = 1; page <= kPages; ++page) {
            doc.AddPage();
            doc.SetXY(20, 40);
            doc.Cell(80, 8, wxString::Format(wxS("text of page %d"), page), PDF_BORDER_NONE, 1);
            if (page == 2)
                doc.Cell(40, 8, wxS("to an address"), 0, 1, PDF_ALIGN_LEFT, 0, PdfLink(wxS("https://example.org/a")));
            if (page == 3) doc.Cell(40, 8, wxS("to a later page"), 0, 1, PDF_ALIGN_LEFT, 0, PdfLink(later));
            if (page == 350) {
                EXPECT_TRUE(doc.SetLink(later, 10));
            }
            if (page == 1 || page == 300) doc.Bookmark(wxString::Format(wxS("entry %d"), page), 0, 20);
        }
        EXPECT_FALSE(doc.RenderPage(1, 0, 0, 100, 100, 50, 50).IsOk());
        EXPECT_TRUE(doc.RenderPage(kPages, 0, 0, 100, 100, 50, 50).IsOk());
        EXPECT_FALSE(doc.GetOperationLog(1).empty());
        ASSERT_TRUE(doc.SaveAsFile(wxString::FromUTF8(pdf.string())));
    }
    const std::string info = PdfInfo(pdf);
    EXPECT_NE(info.find("Pages:           400\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           A long document\n"), std::string::npos) << info;
    const std::string text = Shell("pdftotext -layout " + Quote(pdf) + " -");
    std::size_t begin = 0;
    for (int page = 1; page <= kPages; ++page) {
        const std::size_t end = text.find('\f', begin);
        const std::string pageText = text.substr(begin, end - begin);
        begin = end + 1;
        if (pageText.find(fmt::format("page {}/{}", page, kPages)) == std::string::npos ||
            pageText.find(fmt::format("text of page {}\n", page)) == std::string::npos) {
            ADD_FAILURE() << "page " << page << ":\n" << pageText;
            break;
        }
    }
    const std::string xml = Shell("pdftohtml -xml -i -stdout " + Quote(pdf));
    EXPECT_TRUE(std::regex_search(
        xml,
        std::regex(R"(<outline>\s*<item page="1">entry 1</item>\s*<item page="300">entry 300</item>\s*</outline>)")))
        << xml.substr(xml.size() - 400);
    EXPECT_TRUE(std::regex_search(
        xml, std::regex(R"(<page number="2"[^]*?<a href="https://example.org/a">to an address</a>)")));
    EXPECT_TRUE(std::regex_search(xml, std::regex(R"(<page number="3"[^]*?<a href="[^"]*#350">to a later page</a>)")));
}

// Writing the finished pages of a long document is work as their drawing
// was: it counts toward the meter's next reading of its clock, so that a
// ceiling reached while pages are written is seen between them and the
// walk stops at its next charge. Here a meter of no processor time is
// charged, page by page, less than the units between two readings: while
// no page is written (250 pages) the clock is never read and the meter
// holds; where the first pages are written (300 pages) the reading comes
// and the meter is spent by its ceiling of time. Every page drawn is still
// written. Before, writing was never counted and the meter of 300 pages
// held too.
TEST(PdfDocument, WritingFinishedPagesCountsTowardTheMetersReadingOfItsClock) {
    // A ceiling reached is counted for the whole process
    // (WorkMeter::CeilingsReached), which the tests after this one hold at
    // nought: it is reached in a child.
    const auto check = [] {
        using aquacommon::WorkMeter;
        for (const int pages : {250, 300}) {
            SCOPED_TRACE(pages);
            // A budget of a billion units meant to cost nothing: any reading of
            // the clock finds the allowance taken.
            WorkMeter meter(0, aquacommon::WorkRate{0, 1e9, 1e9, 1e-18});
            const double perPage = std::floor(WorkMeter::kCheckUnits / 300) - WorkMeter::kUnitsPerCharge - 1;
            testsupport::TempDir dir;
            const auto pdf = dir.File("metered.pdf");
            {
                PdfDocument doc;
                doc.SetWorkMeter(&meter);
                for (int page = 1; page <= pages; ++page) {
                    doc.AddPage();
                    doc.SetFont(wxS("Arial"), wxString(), 10);
                    meter.Charge(perPage);
                    doc.SetXY(20, 40);
                    doc.Cell(80, 8, wxString::Format(wxS("text of page %d"), page), PDF_BORDER_NONE, 1);
                }
                EXPECT_EQ(meter.Spent(), pages == 300);
                EXPECT_EQ(meter.OverTime(), pages == 300);
                doc.SetWorkMeter(nullptr);
                ASSERT_TRUE(doc.SaveAsFile(wxString::FromUTF8(pdf.string())));
            }
            EXPECT_NE(PdfInfo(pdf).find(fmt::format("Pages:           {}\n", pages)), std::string::npos);
            EXPECT_NE(PageText(pdf, pages).find(fmt::format("text of page {}", pages)), std::string::npos);
            EXPECT_NE(PageText(pdf, 1).find("text of page 1\n"), std::string::npos);
        }
    };
    const int status = testsupport::InChild([&] {
        check();
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}
