// Fonts, string widths, cells, multi-line cells and flowing text.
#include "pdf_test_support.h"

#include <aquacommon/pdf/pdf_document.h>
#include <aquacommon/pdf/pdf_font_manager.h>

#include <wx/filename.h>

#include <pango/pangocairo.h>

#include <algorithm>

using namespace pdftest;

namespace {

std::string Fonts(const std::filesystem::path& pdf) { return Shell("pdffonts " + Quote(pdf)); }

/// A font file of the machine's font set (fonts-liberation2 is part of the setup).
std::string FontFile(const std::string& pattern) { return Shell("fc-match -f '%{file}' '" + pattern + "'"); }

/// A word of `length` letters, the same every time.
wxString LongWord(size_t length) {
    wxString word;
    word.reserve(length);
    unsigned state = 7;
    while (word.length() < length) word += wxUniChar('a' + ((state = state * 1103515245u + 12345u) >> 16) % 26);
    return word;
}

/// The texts the document's operation log shows drawn on a page.
std::vector<wxString> TextsDrawn(const PdfDocument& doc, int page) {
    std::vector<wxString> texts;
    for (const std::string& entry : doc.GetOperationLog(page))
        if (entry.rfind("text ", 0) == 0) texts.push_back(wxString::FromUTF8(entry.substr(5)));
    return texts;
}

} // namespace

TEST(PdfText, StringWidthsAreExactAndScaleWithTheSize) {
    PdfDocument doc(wxLANDSCAPE, wxS("mm"));
    EXPECT_TRUE(doc.SetFont(wxS("Arial"), wxString(), 10));
    const wxString title = wxS("Reverse osmosis design of a three-stage plant with recirculation");
    const double w10 = doc.GetStringWidth(title);
    doc.SetFontSize(20);
    EXPECT_NEAR(doc.GetStringWidth(title), 2 * w10, 1e-9);
    // Fitting a title to 200 mm by "size 2000 / width" makes it exactly 200 wide.
    doc.SetFontSize(2000 / w10);
    EXPECT_NEAR(doc.GetStringWidth(title), 200, 1e-6);
    // Liberation Sans (metric-compatible with Arial): "H" advances 1479/2048 em.
    doc.SetFontSize(100);
    EXPECT_NEAR(doc.GetStringWidth(wxS("H")), 100 * 1479.0 / 2048 / kMm, 1e-3);
    EXPECT_DOUBLE_EQ(doc.GetStringWidth(wxString()), 0);
    // Bold is wider.
    doc.SetFont(wxS("Arial"), wxS("B"), 10);
    EXPECT_GT(doc.GetStringWidth(title), w10);
    EXPECT_EQ(doc.GetFontStyle(), wxS("B"));
}

TEST(PdfText, TheRunsOfATextAreThoseTheTextLibraryCutsItInto) {
    // A text is cut into runs where its script, its font or its direction
    // level changes, and laid out and drawn run by run: as a layout of the
    // text library cuts it (the runs of its line, found in the order of the
    // text). An Arabic question mark is of no script, but of the
    // right-to-left direction: between letters each one is a run of its own.
    const wxString question(wxUniChar(0x61f));
    const wxString shalom = wxString::FromUTF8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    struct Case {
        const char* name;
        wxString text;
        std::vector<std::size_t> starts;
    };
    const Case cases[] = {
        {"no text", wxString(), {}},
        {"one word", wxS("Pump"), {0}},
        {"letters, digits and signs of one line", wxS("P-101: 12.5 m3/h (max)"), {0}},
        {"a line break, drawn as a blank", wxS("feed\nwater"), {0}},
        {"letters and question marks by turns", wxS("a") + question + wxS("a") + question + wxS("a"), {0, 1, 2, 3, 4}},
        {"a Hebrew word between Latin ones", wxS("abc ") + shalom + wxS(" def"), {0, 4, 8, 9}},
        {"a right-to-left text with a number", shalom + wxS(" 12 ") + shalom, {0, 5, 7}},
    };
    PangoFontMap* fonts = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(fonts);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 10");
    PdfDocument doc(wxPORTRAIT, wxS("pt"));
    doc.SetFont(wxS("DejaVu Sans"), wxString(), 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::size_t> runs = doc.TextRuns(c.text);
        EXPECT_EQ(runs, c.starts);
        // The layout's own runs.
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font);
        std::string utf8 = c.text.utf8_string();
        std::replace(utf8.begin(), utf8.end(), '\n', ' ');
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
        std::vector<std::size_t> laidOut;
        if (!c.text.empty())
            for (const GSList* run = pango_layout_get_line_readonly(layout, 0)->runs; run; run = run->next) {
                const int offset = static_cast<const PangoGlyphItem*>(run->data)->item->offset;
                laidOut.push_back(
                    static_cast<std::size_t>(g_utf8_pointer_to_offset(utf8.data(), utf8.data() + offset)));
            }
        std::sort(laidOut.begin(), laidOut.end());
        EXPECT_EQ(runs, laidOut);
        g_object_unref(layout);
    }
    pango_font_description_free(font);
    g_object_unref(context);
    g_object_unref(fonts);
}

// A glyph the document places on its own (a mark on its letter: no
// advance of its own, or moved off the pen) is written with a position of
// its own, which a report pays for: each is counted, in a text of any
// length; letters with their accents composed, signs and punctuation are
// set on the pen and count nothing.
TEST(PdfText, TheGlyphsATextPlacesOnTheirOwnAreItsMarks) {
    const wxString acute(wxUniChar(0x301)), circumflex(wxUniChar(0x302)), dotBelow(wxUniChar(0x323));
    wxString stacked = wxS("x");
    for (int i = 0; i < 600; ++i) stacked += acute;
    const struct {
        const char* name;
        wxString text;
        double placed;
    } cases[] = {
        {"no text", wxString(), 0},
        {"letters, digits and signs", wxS("P-101: 12.5 m3/h (max)"), 0},
        {"precomposed letters and signs of Latin-1",
         wxString::FromUTF8("M\xc3\xbcller 25 \xc2\xb0"
                            "C m\xc2\xb3/h"),
         0},
        {"punctuation beyond the marks' block", wxString::FromUTF8("feed \xe2\x80\x93 permeate\xe2\x80\xa6"), 0},
        // The text library sets a letter and its marks as one where the
        // font has them composed.
        {"a letter with a mark the font has composed", wxS("Jose") + acute, 0},
        {"a letter with two marks the font has composed", wxS("e") + dotBelow + circumflex, 0},
        {"a letter with a mark", wxS("x") + acute, 1},
        {"a letter with two marks, among words", wxS("a q") + dotBelow + circumflex + wxS(" b"), 2},
        {"a letter under 600 marks, laid out piece by piece", stacked, 600},
        // Only a text with a mark or a character of no width of its own is
        // laid out for them: others place none, whatever their script.
        {"signs beyond Latin-1", wxString::FromUTF8("\xe2\x89\xa4 5 \xe2\x80\x93 7 \xe2\x84\x83, 3 \xc3\x97 \xce\xbcS/cm"), 0},
        {"Greek, Cyrillic and Chinese", wxString::FromUTF8("\xce\xb1\xce\xb2 \xd0\xb2\xd0\xbe\xd0\xb4\xd0\xb0 \xe6\xb0\xb4"), 0},
        {"characters of no width", wxString::FromUTF8("a\xe2\x80\x8b" "b\xe2\x80\x8d" "c\xe2\x80\x8f" "d\xef\xb8\x8f"), 4},
        {"Hebrew points and Devanagari signs", wxString::FromUTF8("\xd7\xa9\xd6\xb8\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d \xe0\xa4\xa8\xe0\xa4\xbf\xe0\xa4\x82"), 2},
    };
    PdfDocument doc(wxPORTRAIT, wxS("pt"));
    doc.SetFont(wxS("DejaVu Sans"), wxString(), 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc.PlacedGlyphs(c.text), c.placed);
    }
}

TEST(PdfText, FamiliesResolveThroughFontconfig) {
    PdfDocument doc;
    EXPECT_TRUE(doc.AddFont(wxS("Arial")));
    EXPECT_TRUE(doc.AddFont(wxS("Times New Roman"), wxS("B")));
    EXPECT_TRUE(doc.AddFont(wxS("DejaVu Sans")));
    EXPECT_FALSE(doc.AddFont(wxS("No Such Family 4711")));
    EXPECT_FALSE(doc.AddFont(wxS("Alias"), wxString(), wxS("/nonexistent/font.ttf")));
    // An unknown family still writes text, in a fallback face.
    EXPECT_FALSE(doc.SetFont(wxS("No Such Family 4711"), wxString(), 10));
    EXPECT_GT(doc.GetStringWidth(wxS("abc")), 0);
}

TEST(PdfText, RegisteredFontFilesServeTheirAlias) {
    const std::string regular = FontFile("Liberation Serif:style=Regular");
    const std::string bold = FontFile("Liberation Serif:style=Bold");
    ASSERT_FALSE(regular.empty());
    PdfFontManager* fonts = PdfFontManager::GetFontManager();
    wxFileName regularName(wxString::FromUTF8(regular));
    EXPECT_TRUE(fonts->AddSearchPath(regularName.GetPath()));
    EXPECT_FALSE(fonts->AddSearchPath(wxS("/nonexistent-folder")));
    // Relative to a search folder, both faces under one alias.
    EXPECT_TRUE(fonts->RegisterFont(regularName.GetFullName(), wxS("cjk-like.ttf")));
    EXPECT_TRUE(fonts->RegisterFont(wxString::FromUTF8(bold), wxS("cjk-like.ttf")));
    EXPECT_FALSE(fonts->RegisterFont(wxS("missing-font.ttf"), wxS("other")));
    EXPECT_TRUE(fonts->IsRegistered(wxS("CJK-like.ttf")));

    testsupport::TempDir dir;
    PdfDocument doc;
    doc.AddPage();
    EXPECT_TRUE(doc.SetFont(wxS("cjk-like.ttf"), wxString(), 12));
    doc.Cell(0, 8, wxS("Regular face"), 0, 1);
    doc.SetFont(wxS("cjk-like.ttf"), wxS("B"), 12);
    doc.Cell(0, 8, wxS("Bold face"), 0, 1);
    const std::string fontList = Fonts(Save(doc, dir));
    EXPECT_NE(fontList.find("LiberationSerif "), std::string::npos) << fontList;
    EXPECT_NE(fontList.find("LiberationSerif-Bold"), std::string::npos) << fontList;
}

TEST(PdfText, FontsAreEmbedded) {
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.AddPage();
    doc.SetFont(wxS("Arial"), wxString(), 10);
    doc.Cell(0, 5, wxS("Regular text \u00e4\u00f6\u00fc m\u00b3/h"), 0, 1);
    doc.SetFont(wxS("Arial"), wxS("B"), 10);
    doc.Cell(0, 5, wxS("Bold text"), 0, 1);
    const auto pdf = Save(doc, dir);
    EXPECT_NE(PageText(pdf, 1).find("\xc3\xa4\xc3\xb6\xc3\xbc m\xc2\xb3/h"), std::string::npos);
    const std::string fonts = Fonts(pdf);
    EXPECT_NE(fonts.find("LiberationSans "), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
    // Every font line says "emb yes".
    std::istringstream lines(fonts);
    std::string line;
    int fontLines = 0;
    while (std::getline(lines, line)) {
        if (line.find("Liberation") == std::string::npos) continue;
        ++fontLines;
        EXPECT_NE(line.find(" yes yes "), std::string::npos) << line;
    }
    EXPECT_EQ(fontLines, 2);
}

TEST(PdfText, CellAlignmentAndBorders) {
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.EnableOperationLog();
    doc.AddPage();
    doc.SetFont(wxS("Arial"), wxString(), 10);
    struct Case {
        const char* text;
        int align;
    } cases[] = {{"Left", PDF_ALIGN_LEFT}, {"Centre", PDF_ALIGN_CENTER}, {"Right", PDF_ALIGN_RIGHT}};
    for (const Case& c : cases) {
        doc.SetX(20);
        doc.Cell(100, 10, wxString::FromUTF8(c.text), PDF_BORDER_LEFT | PDF_BORDER_TOP, 1, c.align);
    }
    doc.SetX(20);
    doc.SetFillColour(wxColour(200, 200, 255));
    doc.Cell(100, 10, wxS("Filled"), PDF_BORDER_FRAME, 1, PDF_ALIGN_LEFT, 1);
    const auto pdf = Save(doc, dir);
    const auto words = Words(pdf);
    const double cm = doc.GetCellMargin();
    const Word* left = FindWord(words, "Left");
    const Word* centre = FindWord(words, "Centre");
    const Word* right = FindWord(words, "Right");
    ASSERT_TRUE(left && centre && right);
    EXPECT_NEAR(left->xMin, (20 + cm) * kMm, 0.5);
    EXPECT_NEAR((centre->xMin + centre->xMax) / 2, 70 * kMm, 0.5);
    EXPECT_NEAR(right->xMax, (120 - cm) * kMm, 0.5);
    // Text is centred vertically in its 10 mm cell.
    EXPECT_NEAR((left->yMin + left->yMax) / 2, (doc.GetTopMargin() + 5) * kMm, 1.5);
    const auto& log = doc.GetOperationLog(1);
    EXPECT_NE(std::find(log.begin(), log.end(), "B"), log.end()); // the filled frame
    const wxImage page = Render(pdf, 1, dir);
    int darkest = 255; // the hairline of the left border
    for (double x = 19.5; x <= 20.5; x += 0.1)
        darkest = std::min(darkest, int(PixelMm(page, x, doc.GetTopMargin() + 5).Red()));
    EXPECT_LT(darkest, 128);
    EXPECT_TRUE(Near(PixelMm(page, 110, doc.GetTopMargin() + 35), 200, 200, 255, 10));
}

TEST(PdfText, CellsAndTextsStayOnOneLine) {
    // Values with line breaks (a remark typed over several lines) must not
    // spill out of their cell onto the rows below.
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.AddPage();
    doc.SetFont(wxS("Arial"), wxString(), 10);
    EXPECT_NEAR(doc.GetStringWidth(wxS("one\ntwo")), doc.GetStringWidth(wxS("one two")), 1e-9);
    EXPECT_NEAR(doc.GetStringWidth(wxS("one\r\ntwo")), doc.GetStringWidth(wxS("one  two")), 1e-9);
    struct {
        const char* text;
        const char* first;
        const char* last;
    } cases[] = {
        {"Remark one\nremark two", "Remark", "two"},
        {"\n    Padded\n  ", "Padded", "Padded"},
        {"Right\r\naligned", "Right", "aligned"},
    };
    for (const auto& c : cases) doc.Cell(80, 6, wxString::FromUTF8(c.text), PDF_BORDER_FRAME, 1, PDF_ALIGN_RIGHT);
    doc.Text(20, 80, wxS("Text\nsecond"));
    const auto pdf = Save(doc, dir);
    const auto words = Words(pdf);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        const Word* first = FindWord(words, cases[i].first);
        const Word* last = FindWord(words, cases[i].last);
        ASSERT_TRUE(first && last);
        const double top = (doc.GetTopMargin() + 6 * i) * kMm;
        EXPECT_NEAR(first->yMin, last->yMin, 0.1);
        EXPECT_GT(first->yMin, top);
        EXPECT_LT(first->yMax, top + 6 * kMm);
        // Right-aligned with the blanks the breaks became.
        EXPECT_LE(last->xMax, (doc.GetLeftMargin() + 80 - doc.GetCellMargin()) * kMm + 0.5);
    }
    const Word* text = FindWord(words, "Text");
    const Word* second = FindWord(words, "second");
    ASSERT_TRUE(text && second);
    EXPECT_NEAR(text->yMin, second->yMin, 0.1);
    EXPECT_GT(second->xMin, text->xMax);
}

TEST(PdfText, MultiCellJustifiesAllButTheLastLine) {
    testsupport::TempDir dir;
    PdfDocument doc(wxLANDSCAPE);
    doc.SetMargins(10, 10);
    doc.AddPage();
    doc.SetFont(wxS("Arial"), wxString(), 11);
    const wxString paragraph = wxS("This know-how is given in good faith but without warranty, and it does not release "
                                   "you from the obligation to verify the information currently provided, especially "
                                   "that contained in our safety data and technical information sheets.");
    doc.SetXY(10, 45);
    EXPECT_EQ(doc.MultiCell(120, 5,
                            paragraph + wxS("\n\n") +
                                wxS("Our products are sold  in "
                                    "accordance with the conditions."),
                            0, PDF_ALIGN_JUSTIFY),
              0);
    EXPECT_DOUBLE_EQ(doc.GetX(), 10);
    const double afterJustified = doc.GetY();
    doc.SetXY(12, afterJustified + 5);
    doc.MultiCell(120, 5, paragraph, 0, PDF_ALIGN_LEFT);
    const auto pdf = Save(doc, dir);
    const auto words = Words(pdf);

    // Group the justified block's words into lines by their top.
    std::map<int, std::pair<double, double>> lines; // y -> (xMin, xMax)
    std::map<int, std::pair<double, double>> leftLines;
    for (const Word& w : words) {
        auto& target = w.yMin < afterJustified * kMm ? lines : leftLines;
        auto [it, inserted] = target.try_emplace(static_cast<int>(w.yMin), w.xMin, w.xMax);
        if (!inserted) {
            it->second.first = std::min(it->second.first, w.xMin);
            it->second.second = std::max(it->second.second, w.xMax);
        }
    }
    ASSERT_GE(lines.size(), 4u);
    const double cm = doc.GetCellMargin();
    int flush = 0, ragged = 0;
    for (const auto& [y, span] : lines) {
        EXPECT_NEAR(span.first, (10 + cm) * kMm, 0.5);
        if (std::abs(span.second - (130 - cm) * kMm) < 0.5) {
            ++flush;
        } else {
            ++ragged;
        }
        EXPECT_LE(span.second, (130 - cm) * kMm + 0.5);
    }
    // Two paragraphs: their last lines are ragged; the empty line prints nothing.
    EXPECT_EQ(ragged, 2);
    EXPECT_EQ(flush, static_cast<int>(lines.size()) - 2);
    // Left-aligned: every line starts at the x the multi-cell started at.
    int leftFlush = 0;
    for (const auto& [y, span] : leftLines) {
        EXPECT_NEAR(span.first, (12 + cm) * kMm, 0.5);
        if (std::abs(span.second - (132 - cm) * kMm) < 0.3) ++leftFlush;
    }
    EXPECT_GE(leftLines.size(), 3u);
    EXPECT_EQ(leftFlush, 0);
}

// A justified line of a multi-line cell is one line of the text library
// with its blanks widened: its words keep the order they are read in, right
// to left as well, and the line still reaches both edges. Before, each word
// was drawn on its own from the left, so that a right-to-left paragraph
// read backwards on every line but its last.
TEST(PdfText, JustifiedLinesKeepTheOrderTheirWordsAreReadIn) {
    const std::vector<std::string> words{"אחד",   "שניים", "שלושה", "ארבעה", "חמישה", "שישה",  "שבעה",
                                         "שמונה", "תשעה",  "עשרה",  "אחד",   "שניים", "שלושה", "ארבעה",
                                         "חמישה", "שישה",  "שבעה",  "שמונה", "תשעה",  "עשרה"};
    std::string text;
    for (const std::string& word : words) text += word + " ";
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.SetMargins(10, 10);
    doc.AddPage();
    doc.SetFont(wxS("DejaVu Sans"), wxString(), 10);
    doc.SetXY(10, 30);
    doc.MultiCell(90, 5, wxString::FromUTF8(text), 0, PDF_ALIGN_JUSTIFY);
    const auto pdf = Save(doc, dir);
    const std::vector<Word> letters = Words(pdf);
    const std::string line = Reversed(FirstLineFromTheLeft(letters));
    const std::string written = Reversed(Shown(std::vector<std::string>(words.rbegin(), words.rend())));
    ASSERT_GT(line.size(), 20U);
    ASSERT_LT(line.size(), written.size());
    EXPECT_EQ(written.substr(0, line.size()), line);
    double left = 1e9, right = 0;
    for (const Word& w : letters)
        if (std::abs(w.yMin - letters.front().yMin) < 2) {
            left = std::min(left, w.xMin);
            right = std::max(right, w.xMax);
        }
    const double cm = doc.GetCellMargin();
    EXPECT_NEAR(left, (10 + cm) * kMm, 0.5);
    EXPECT_NEAR(right, (100 - cm) * kMm, 0.5);
}

TEST(PdfText, MultiCellStopsAfterMaxLines) {
    PdfDocument doc;
    doc.AddPage();
    doc.SetFont(wxS("Arial"), wxString(), 10);
    const wxString text = wxS("one two three four five six seven eight nine ten eleven twelve");
    const double y = doc.GetY();
    const int rest = doc.MultiCell(30, 5, text, 0, PDF_ALIGN_LEFT, 0, 2);
    ASSERT_GT(rest, 0);
    EXPECT_DOUBLE_EQ(doc.GetY(), y + 10);
    // What is left starts with a whole word.
    const wxString remaining = text.Mid(rest);
    EXPECT_FALSE(remaining.StartsWith(wxS(" "))) << remaining;
    EXPECT_TRUE(text.Mid(0, rest).EndsWith(wxS(" ")) || text[rest - 1] != ' ') << rest;
}

TEST(PdfText, WriteFlowsFromTheCurrentPositionAndWraps) {
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.SetMargins(20, 20, 100); // 90 mm wide text column on A4
    doc.AddPage();
    doc.SetFont(wxS("Arial"), wxString(), 10);
    doc.Write(5, wxS("-"));
    const double afterDash = doc.GetX();
    EXPECT_NEAR(afterDash, 20 + doc.GetStringWidth(wxS("-")), 1e-9);
    doc.SetXY(afterDash + 2, doc.GetY());
    doc.Write(5, wxS("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda my ny xi "
                     "omikron pi rho sigma tau"));
    const auto pdf = Save(doc, dir);
    const auto words = Words(pdf);
    const Word* alpha = FindWord(words, "alpha");
    const Word* tau = FindWord(words, "tau");
    ASSERT_TRUE(alpha && tau);
    EXPECT_NEAR(alpha->xMin, (afterDash + 2) * kMm, 0.5);
    EXPECT_GT(tau->yMin, alpha->yMax); // wrapped
    for (const Word& w : words) {
        EXPECT_LE(w.xMax, 110 * kMm + 0.5) << w.text;
        if (w.yMin > alpha->yMax) {
            EXPECT_GE(w.xMin, 20 * kMm - 0.5) << w.text;
        }
    }
    // The wrapped lines start at the left margin.
    double minX = 1e9;
    for (const Word& w : words)
        if (w.yMin > alpha->yMax) minX = std::min(minX, w.xMin);
    EXPECT_NEAR(minX, 20 * kMm, 0.5);
}

TEST(PdfText, TextSitsOnItsBaselineAndRenderModes) {
    testsupport::TempDir dir;
    PdfDocument doc;
    doc.AddPage();
    doc.SetFont(wxS("Arial"), wxString(), 20);
    doc.SetTextColour(wxColour(255, 0, 0));
    doc.Text(50, 100, wxS("Baseline"));
    doc.SetTextRenderMode(PDF_TEXT_RENDER_STROKE);
    doc.Text(50, 150, wxS("Outline"));
    doc.SetTextRenderMode(PDF_TEXT_RENDER_INVISIBLE);
    doc.Text(50, 180, wxS("Invisible"));
    const auto pdf = Save(doc, dir);
    const auto words = Words(pdf);
    const Word* baseline = FindWord(words, "Baseline");
    ASSERT_NE(baseline, nullptr);
    EXPECT_NEAR(baseline->xMin, 50 * kMm, 0.5);
    // The glyph box reaches from above the baseline to the descent below it.
    EXPECT_LT(baseline->yMin, 100 * kMm);
    EXPECT_GT(baseline->yMax, 100 * kMm);
    EXPECT_LT(baseline->yMax - 100 * kMm, 0.3 * 20);
    EXPECT_EQ(FindWord(words, "Outline"), nullptr); // outlines are paths, not text
    EXPECT_EQ(FindWord(words, "Invisible"), nullptr);
    const wxImage page = Render(pdf, 1, dir);
    // Red glyph ink somewhere in the first letters.
    bool red = false;
    for (double x = 50; x < 56; x += 0.2)
        for (double y = 94; y < 100; y += 0.2)
            if (Near(PixelMm(page, x, y), 255, 0, 0, 60)) red = true;
    EXPECT_TRUE(red);
}

TEST(PdfText, LongTextsAreMeasuredWholeAndDrawnOnlyWhereTheyCanBeSeen) {
    testsupport::TempDir dir;
    PdfDocument doc(wxLANDSCAPE);
    doc.AddPage();
    doc.SetFont(wxS("DejaVu Sans"), wxString(), 10);
    // Digits have no kerning: a long text of them is as wide as its parts.
    // Measured whole at the size widths are taken at, its width would not
    // fit the integer the text library keeps it in.
    const wxString digits = wxS("0123456789");
    wxString many;
    for (int i = 0; i < 2000; ++i) many += digits;
    EXPECT_NEAR(doc.GetStringWidth(many), 2000 * doc.GetStringWidth(digits), 1e-6 * doc.GetStringWidth(many));

    // A word of 200,000 letters in cells of 60 mm at x = 100 mm on a page
    // 297 mm wide: only what reaches the page is laid out and written, where
    // the whole word would have it. Beside each, its first or last 100
    // letters as a short text, in the same cell on the next line.
    const wxString word = LongWord(200000);
    const struct {
        int align;
        wxString shortText;
    } cases[] = {{PDF_ALIGN_LEFT, word.Left(100)}, {PDF_ALIGN_RIGHT, word.Right(100)}, {PDF_ALIGN_CENTER, wxString()}};
    for (const auto& c : cases) {
        doc.SetXY(100, 30 + 30 * c.align);
        doc.Cell(60, 10, word, PDF_BORDER_NONE, 2, c.align);
        doc.Cell(60, 10, c.shortText, PDF_BORDER_NONE, 2, c.align);
    }
    const auto pdf = Save(doc, dir);
    // Drawn whole, the three would take some 3 MB.
    EXPECT_LT(std::filesystem::file_size(pdf), 100'000U);
    const std::vector<Word> words = Words(pdf);
    const double pageWidth = 297 * kMm;
    // The word on the line from y (mm) down.
    const auto onLine = [&](double y) -> const Word* {
        for (const Word& w : words)
            if (w.yMin > y * kMm && w.yMax < (y + 10) * kMm) return &w;
        return nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        const double y = 30 + 30 * c.align;
        const Word* seen = onLine(y);
        ASSERT_NE(seen, nullptr);
        const wxString text = wxString::FromUTF8(seen->text);
        EXPECT_LT(text.length(), 2000U);
        if (c.align == PDF_ALIGN_LEFT) { // starts in the cell, runs off the page
            EXPECT_TRUE(word.StartsWith(text));
            ASSERT_NE(onLine(y + 10), nullptr);
            EXPECT_NEAR(seen->xMin, onLine(y + 10)->xMin, 0.1);
            EXPECT_GT(seen->xMax, pageWidth - 10);
        } else if (c.align == PDF_ALIGN_RIGHT) { // ends in the cell, starts before the page
            EXPECT_TRUE(word.EndsWith(text));
            ASSERT_NE(onLine(y + 10), nullptr);
            EXPECT_NEAR(seen->xMax, onLine(y + 10)->xMax, 0.1);
            EXPECT_LT(seen->xMin, 10);
        } else { // runs off both edges
            EXPECT_NE(word.Find(text), wxNOT_FOUND);
            EXPECT_LT(seen->xMin, 10);
            EXPECT_GT(seen->xMax, pageWidth - 10);
        }
    }
}

TEST(PdfText, ALongTextMeasuredPieceByPieceIsAsWideAsWhole) {
    // A long text of one unit repeated is as wide as the units, plus what
    // the font adds or takes between two of them, each time: as short texts
    // measure it. The pieces it is measured in are cut between two letters
    // the font kerns or before a mark that belongs to the letter before it,
    // and the width takes that in.
    const struct {
        const char* name;
        const char* font;
        const char* unit;
    } cases[] = {
        {"kerned pairs across the cut", "Arial", "VAT"},
        {"kerned pairs across the cut, another face", "DejaVu Sans", "AVo"},
        {"marks after their letters", "DejaVu Sans", "A\u0301V"},
        {"a blank in every unit", "Arial", "To Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument doc;
        doc.SetFont(wxString::FromUTF8(c.font), wxString(), 10);
        const wxString unit = wxString::FromUTF8(c.unit);
        const double single = doc.GetStringWidth(unit);
        const double between = doc.GetStringWidth(unit + unit) - 2 * single;
        for (const size_t n : {300U, 5000U}) {
            wxString text;
            for (size_t i = 0; i < n; ++i) text += unit;
            const double expected = static_cast<double>(n) * single + static_cast<double>(n - 1) * between;
            EXPECT_NEAR(doc.GetStringWidth(text), expected, 1e-6 * expected) << n << " units";
        }
    }
}

TEST(PdfText, MultiCellCutsAWordLongerThanItsLineWhereTheLineIsFull) {
    // Each line takes the longest start of the rest that fits, at least one
    // character, as measured alone; found in a few measurements a line, so
    // that lines of thousands of characters cost no more than short ones.
    const struct {
        const char* name;
        double size;
        double width;
        size_t length;
    } cases[] = {
        {"lines of some 40 characters", 10, 60, 400},
        {"a narrow cell of one character a line", 40, 5, 20},
        {"lines of some 3,000 characters", 0.2, 100, 40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument doc;
        doc.EnableOperationLog();
        doc.AddPage();
        doc.SetFont(wxS("Arial"), wxString(), c.size);
        const wxString word = LongWord(c.length);
        doc.MultiCell(c.width, 5, word, PDF_BORDER_NONE, PDF_ALIGN_LEFT);
        std::vector<wxString> lines;
        for (int page = 1; page <= doc.PageNo(); ++page)
            for (const wxString& line : TextsDrawn(doc, page)) lines.push_back(line);
        ASSERT_GE(lines.size(), 2U);
        const double wmax = c.width - 2 * doc.GetCellMargin();
        wxString joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            joined += lines[i];
            if (i + 1 == lines.size()) continue;
            if (lines[i].length() > 1) {
                EXPECT_LE(doc.GetStringWidth(lines[i]), wmax) << i;
            }
            EXPECT_GT(doc.GetStringWidth(lines[i] + lines[i + 1][0]), wmax) << i;
        }
        EXPECT_EQ(joined, word);
    }

    // With a most number of lines, the rest of the word is not broken.
    PdfDocument doc;
    doc.EnableOperationLog();
    doc.AddPage();
    doc.SetFont(wxS("Arial"), wxString(), 10);
    const wxString word = LongWord(1 << 20);
    const int rest = doc.MultiCell(60, 5, word, PDF_BORDER_NONE, PDF_ALIGN_LEFT, 0, 2);
    const std::vector<wxString> lines = TextsDrawn(doc, 1);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(static_cast<size_t>(rest), lines[0].length() + lines[1].length());
}
