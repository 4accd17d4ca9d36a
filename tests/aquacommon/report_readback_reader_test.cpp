// The reader the report tests read finished documents back with
// (tests/support/readback): pages drawn by the PDF layer where each word
// stands, read back through poppler. What the reader calls a fault is one,
// and a page without one passes: words apart, a paragraph's lines, a text
// over a page break, a right-to-left line, a table's numbers under their
// labels and headings.
#include "pdf_test_support.h"

#include <report_readback.h>

#include <functional>

using namespace pdftest;

namespace {

/// A landscape A4 document in millimetres, its first page begun, in the
/// report's font.
struct Drawing {
    PdfDocument doc{wxLANDSCAPE, wxS("mm")};
    Drawing() {
        doc.AddPage();
        doc.SetFont(wxS("DejaVu Sans"), wxString(), 10);
    }
    readback::Document Read() {
        testsupport::TempDir scratch;
        readback::Document document = readback::Read(Bytes(doc), scratch.Path());
        EXPECT_EQ(document.error, "");
        document.bodyTop = 0;
        return document;
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

const wxString kHebrewOne = wxString::FromUTF8("מפעל התפלה צפון");
const wxString kHebrewTwo = wxString::FromUTF8("מערכת טיפול");
const std::string kRightToLeft = "מפעל התפלה צפון AquaPure מערכת טיפול";

} // namespace

TEST(ReportReadBackReader, SeesWordsBeyondThePageOverEachOtherAndUnderPictures) {
    const wxString logo = wxString::FromUTF8(testsupport::Fixture("report/company-logo.jpg").string());
    const struct {
        const char* name;
        std::function<void(PdfDocument&)> draw;
        const char* outside; ///< what each check finds, a part of its first finding; "" nothing
        const char* over;
        const char* under;
    } cases[] = {
        {"words apart, and a paragraph's lines close together",
         [](PdfDocument& d) {
             d.Text(20, 30, wxS("Feed"));
             d.Text(40, 30, wxS("flow"));
             d.SetXY(20, 40);
             d.MultiCell(50, 3.6, wxS("Lines of a paragraph touch each other and never cover each other at all."));
         },
         "", "", ""},
        {"a word printed over another",
         [](PdfDocument& d) {
             d.Text(20, 30, wxS("Filtration"));
             d.Text(24, 31, wxS("Temperature"));
         },
         "", "'Filtration'", ""},
        // The reader reads what the page shows: of a word beyond its edge,
        // the letters that reach onto it.
        {"a word beyond the right edge", [](PdfDocument& d) { d.Text(290, 30, wxS("concentrate")); }, "p1 'conc'", "",
         ""},
        {"a word reaching beyond the foot", [](PdfDocument& d) { d.Text(30, 209.8, wxS("permeate")); }, "p1 'permeate'",
         "", ""},
        {"a word under a picture",
         [&logo](PdfDocument& d) {
             d.Text(30, 30, wxS("hidden"));
             d.Image(logo, 20, 20, 40);
         },
         "", "", "p1 'hidden'"},
        {"a word beside a picture",
         [&logo](PdfDocument& d) {
             d.Text(70, 30, wxS("shown"));
             d.Image(logo, 20, 20, 40);
         },
         "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing drawing;
        c.draw(drawing.doc);
        const readback::Document document = drawing.Read();
        for (const auto& [found, expected] : {std::pair{readback::OutsideTheirPage(document), c.outside},
                                              {readback::OverEachOther(document), c.over},
                                              {readback::UnderPictures(document), c.under}}) {
            if (*expected == '\0') {
                EXPECT_EQ(Joined(found), "");
            } else {
                EXPECT_TRUE(found.size() == 1 && found[0].find(expected) != std::string::npos)
                    << Joined(found) << "expected: " << expected;
            }
        }
    }
}

TEST(ReportReadBackReader, ReadsATextWholeAcrossLinesAndPagesOrSaysWhereItStops) {
    const std::string text =
        "The filtrate tank is rinsed after each third cycle and drained before the plant starts again";
    const struct {
        const char* name;
        std::function<void(PdfDocument&)> draw;
        bool whole, cut;
        const char* problem; ///< a part of what the reading says where it stopped
        size_t pages = 1;
    } cases[] = {
        {"wrapped in a narrow cell",
         [&](PdfDocument& d) {
             d.Text(10, 30, wxS("Remark"));
             d.SetXY(40, 26.5);
             d.MultiCell(40, 4.5, wxString::FromUTF8(text), PDF_BORDER_NONE, PDF_ALIGN_LEFT);
         },
         true, false, ""},
        {"right-aligned beside a neighbour's cell",
         [&](PdfDocument& d) {
             d.Text(10, 30, wxS("Remark"));
             d.SetXY(40, 26.5);
             d.MultiCell(60, 4.5, wxString::FromUTF8(text), PDF_BORDER_NONE, PDF_ALIGN_RIGHT);
             d.Text(110, 34, wxS("neighbour"));
         },
         true, false, ""},
        {"going on at the top of the next page",
         [&](PdfDocument& d) {
             d.Text(10, 196, wxS("Remark"));
             d.SetXY(40, 192.5);
             d.MultiCell(40, 4.5, wxString::FromUTF8(text), PDF_BORDER_NONE, PDF_ALIGN_LEFT);
         },
         true, false, "", 2},
        {"a word broken at the end of its line",
         [](PdfDocument& d) {
             d.Text(10, 30, wxS("Remark"));
             d.Text(40, 30, wxS("The filtrate tank is rinsed after each th-"));
             d.Text(40, 34.5, wxS("ird cycle and drained before the plant starts again"));
         },
         true, false, ""},
        {"a word left out",
         [](PdfDocument& d) {
             d.Text(10, 30, wxS("Remark"));
             d.Text(40, 30, wxS("The filtrate tank is rinsed after each third"));
             d.Text(40, 34.5, wxS("and drained before the plant starts again"));
         },
         false, false, "'cycle' expected, p1 'and'"},
        {"the foot of a page cutting it without a mark",
         [](PdfDocument& d) {
             d.Text(10, 30, wxS("Remark"));
             d.Text(40, 30, wxS("The filtrate tank is rinsed after each third cycle and"));
         },
         false, false, "ends after p1 'and'"},
        {"cut at its start with a mark",
         [](PdfDocument& d) {
             d.Text(10, 30, wxS("Remark"));
             d.Text(40, 30, wxString::FromUTF8("\u2026third cycle and drained before the plant starts again"));
         },
         false, true, ""},
        {"cut with a mark",
         [](PdfDocument& d) {
             d.Text(10, 30, wxS("Remark"));
             d.Text(40, 30, wxString::FromUTF8("The filtrate tank is rinsed after each th\u2026"));
         },
         false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing drawing;
        drawing.doc.SetAutoPageBreak(true, 10);
        c.draw(drawing.doc);
        const readback::Document document = drawing.Read();
        EXPECT_EQ(document.pages.size(), c.pages);
        const readback::Reading reading = readback::ReadTextBeside(document, "Remark", text, 1, 1);
        EXPECT_EQ(reading.whole, c.whole) << reading.problem << "\nread: " << reading.shown;
        EXPECT_EQ(reading.cut, c.cut) << reading.problem;
        EXPECT_NE(reading.problem.find(c.problem), std::string::npos) << reading.problem;
    }
}

TEST(ReportReadBackReader, ReadsARightToLeftTextFromTheRightOfEachLine) {
    // The second line starts with a Latin word: laid out right to left (a
    // right-to-left mark first) it reads on from its right end; laid out
    // left to right, its words stand in the wrong order.
    const struct {
        const char* name;
        wxString second;
        bool whole;
    } cases[] = {
        {"each line right to left", wxString::FromUTF8("\u200F") + wxS("AquaPure ") + kHebrewTwo, true},
        {"the second line left to right", wxS("AquaPure ") + kHebrewTwo, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing drawing;
        drawing.doc.Text(10, 30, wxS("Customer"));
        drawing.doc.SetXY(40, 26.5);
        drawing.doc.Cell(80, 5, kHebrewOne, PDF_BORDER_NONE, 2, PDF_ALIGN_RIGHT);
        drawing.doc.SetX(40);
        drawing.doc.Cell(80, 5, c.second, PDF_BORDER_NONE, 2, PDF_ALIGN_RIGHT);
        const readback::Document document = drawing.Read();
        const readback::Reading reading = readback::ReadTextBeside(document, "Customer", kRightToLeft, 1, 1);
        EXPECT_EQ(reading.whole, c.whole) << reading.problem << "\nread: " << reading.shown;
        if (!c.whole) {
            EXPECT_NE(reading.problem.find("'AquaPure' expected"), std::string::npos) << reading.problem;
        }
    }
}

TEST(ReportReadBackReader, FindsNumbersWithTheirUnitsLabelsAndHeadings) {
    Drawing drawing;
    PdfDocument& d = drawing.doc;
    // A table of two columns, and a grid with its headings above.
    d.Text(20, 30, wxS("Feed flow"));
    d.SetXY(60, 26.5);
    d.Cell(50, 5, wxString::FromUTF8("110.00 m³/h"), PDF_BORDER_NONE, 0, PDF_ALIGN_RIGHT);
    d.Text(20, 50, wxS("Stage"));
    d.SetXY(60, 46.5);
    d.Cell(30, 5, wxS("Feed pressure"), PDF_BORDER_NONE, 0, PDF_ALIGN_RIGHT);
    d.Text(20, 55, wxS("1.1"));
    d.SetXY(60, 51.5);
    d.Cell(30, 5, wxS("12.60 bar"), PDF_BORDER_NONE, 0, PDF_ALIGN_RIGHT);
    d.Text(20, 60, wxS("1.2"));
    d.SetXY(60, 56.5);
    d.Cell(30, 5, wxS("11.20 bar"), PDF_BORDER_NONE, 0, PDF_ALIGN_RIGHT);
    // Two numbers run into each other are none.
    d.Text(20, 80, wxS("Temperature"));
    d.Text(60, 80, wxString::FromUTF8("1811.0182.00 °C"));
    const readback::Document document = drawing.Read();
    const auto quantities = readback::Quantities(document.pages.at(0), {"m³/h", "bar", "°C"}, '.');
    ASSERT_EQ(quantities.size(), 3u);
    EXPECT_EQ(quantities[0].number, "110.00");
    EXPECT_EQ(quantities[0].value, 110.0);
    EXPECT_EQ(quantities[0].decimals, 2);
    EXPECT_EQ(quantities[0].unit, "m³/h");
    EXPECT_EQ(quantities[0].rowLabel, "Feed flow");
    EXPECT_FALSE(quantities[0].inGrid);
    EXPECT_EQ(quantities[2].number, "11.20");
    EXPECT_TRUE(quantities[2].inGrid);
    EXPECT_EQ(quantities[2].rowFirst, "1.2");
    EXPECT_EQ(quantities[2].heading, "Feed pressure");

    const struct {
        const char* text;
        char separator;
        std::optional<double> value;
        int decimals;
    } numbers[] = {
        {"12.60", '.', 12.6, 2},       {"12,5", ',', 12.5, 1},          {"-7", '.', -7.0, 0},
        {"2.5E+100", '.', 2.5e100, 1}, {"1.2.3", '.', std::nullopt, 0}, {"12,5", '.', std::nullopt, 0},
        {"12.", '.', std::nullopt, 0}, {"E+5", '.', std::nullopt, 0},   {"5E+", '.', std::nullopt, 0},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        int decimals = -1;
        EXPECT_EQ(readback::Number(n.text, n.separator, &decimals), n.value);
        if (n.value) {
            EXPECT_EQ(decimals, n.decimals);
        }
    }
}

// A table wider than a page is printed in bands of columns, one under the
// other, each with its row of headings; a band may begin at the top of a
// page, just under the page's header, and a heading wider than its column
// is wrapped onto a second line while its neighbours take one. Each number
// is given the heading of its own band's column: the whole of a wrapped
// one, nothing of the page's header, and nothing of the band above where
// its own band leaves the column's heading empty.
TEST(ReportReadBackReader, ReadsEachColumnsHeadingInItsOwnBand) {
    Drawing drawing;
    PdfDocument& d = drawing.doc;
    const auto cell = [&d](double x, double baseline, const char* text) {
        d.SetXY(x, baseline - 3.5);
        d.Cell(30, 5, wxString::FromUTF8(text), PDF_BORDER_NONE, 0, PDF_ALIGN_RIGHT);
    };
    // The page's header, a line above the first band, over its columns.
    d.Text(10.5, 25, wxS("2026-12-17 01:28:43 Reverse osmosis Design report"));
    // The first band: one heading wrapped, "concentrate.hco" over "3".
    d.Text(11, 29.5, wxS("Stage"));
    cell(40, 29.5, "Feed flow");
    cell(75, 29.5, "concentrate.hco");
    cell(75, 34, "3");
    d.Text(11, 38.5, wxS("1.1"));
    cell(40, 38.5, "12.60 bar");
    cell(75, 38.5, "3.05 mg/l");
    d.Text(11, 43, wxS("1.2"));
    cell(40, 43, "11.20 bar");
    cell(75, 43, "3.50 mg/l");
    // The second band, 2 mm below: the heading of its second column left
    // empty.
    d.Text(11, 50, wxS("Stage"));
    cell(40, 50, "Recovery");
    d.Text(11, 54.5, wxS("1.1"));
    cell(40, 54.5, "11.10 %");
    cell(75, 54.5, "7.50 mg/l");
    const readback::Document document = drawing.Read();
    const auto quantities = readback::Quantities(document.pages.at(0), {"bar", "mg/l", "%"}, '.');
    std::vector<std::string> read;
    for (const readback::Quantity& q : quantities) read.push_back(q.rowFirst + " " + q.number + " '" + q.heading + "'");
    EXPECT_EQ(Joined(read), Joined({"1.1 12.60 'Feed flow'", "1.1 3.05 'concentrate.hco 3'", "1.2 11.20 'Feed flow'",
                                    "1.2 3.50 'concentrate.hco 3'", "1.1 11.10 'Recovery'", "1.1 7.50 ''"}));
}
