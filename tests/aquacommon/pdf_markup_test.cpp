// The formatted-text writer: inline styles, breaks, paragraphs, links,
// messages, tables, and text that is no markup.
#include "pdf_test_support.h"

#include <aquacommon/pdf/pdf_document.h>

#include <wx/translation.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

using namespace pdftest;

namespace {

struct MarkupPage {
    std::filesystem::path pdf;
    std::vector<Word> words;
    std::string bytes;
    double yAfter = 0; ///< mm
};

/// Writes the markup at (x, y) on an A4 portrait page with 10 mm margins;
/// `pageBreaks` false: without automatic page breaks.
MarkupPage WriteMarkup(const testsupport::TempDir& dir, const wxString& markup, double x = 10, double y = 30,
                       double rightMargin = 10, int* pages = nullptr, bool pageBreaks = true) {
    PdfDocument doc;
    doc.SetMargins(10, 10, rightMargin);
    doc.SetAutoPageBreak(pageBreaks, 10);
    doc.SetLineHeight(5);
    doc.AddPage();
    doc.SetFont(wxS("Arial"), wxString(), 10);
    doc.SetXY(x, y);
    doc.WriteXml(markup);
    if (pages) *pages = doc.PageNo();
    MarkupPage page;
    page.yAfter = doc.GetY();
    page.pdf = Save(doc, dir);
    page.words = Words(page.pdf);
    page.bytes = testsupport::ReadFileBytes(page.pdf);
    return page;
}

/// The words as lines (a word as high as the line's first word is on it,
/// from the left), page after page, top to bottom.
std::vector<std::vector<Word>> Lines(std::vector<Word> words) {
    std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
        return a.page != b.page ? a.page < b.page : a.yMin < b.yMin - 2;
    });
    std::vector<std::vector<Word>> lines;
    for (const Word& w : words) {
        if (lines.empty() || lines.back().front().page != w.page || std::abs(lines.back().front().yMin - w.yMin) > 2)
            lines.emplace_back();
        lines.back().push_back(w);
    }
    for (auto& line : lines)
        std::stable_sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.xMin < b.xMin; });
    return lines;
}

} // namespace

TEST(PdfMarkup, InlineStylesBreaksAndLinks) {
    testsupport::TempDir dir;
    const auto page =
        WriteMarkup(dir, wxS("<b>Note</b>:<br />First line with <i>italic</i> and <u>underlined</u> words."
                             "<br/>Please visit <a href=\"https://example.org/ccro\">example.org</a> for more "
                             "information."));
    const Word* note = FindWord(page.words, "Note:");
    const Word* first = FindWord(page.words, "First");
    const Word* please = FindWord(page.words, "Please");
    const Word* link = FindWord(page.words, "example.org");
    ASSERT_TRUE(note && first && please && link);
    EXPECT_NEAR(note->xMin, 10 * kMm, 0.5);
    EXPECT_NEAR(first->xMin, 10 * kMm, 0.5);
    // One line of 5 mm each.
    EXPECT_NEAR(first->yMin - note->yMin, 5 * kMm, 0.5);
    EXPECT_NEAR(please->yMin - first->yMin, 5 * kMm, 0.5);
    const std::string fonts = Shell("pdffonts " + Quote(page.pdf));
    EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationSans-Italic"), std::string::npos) << fonts;
    EXPECT_NE(page.bytes.find("/URI (https://example.org/ccro)"), std::string::npos);
}

TEST(PdfMarkup, WrapsBetweenTheMarginsAndStartsAtTheCurrentX) {
    testsupport::TempDir dir;
    wxString text;
    for (int i = 0; i < 40; ++i) text += wxString::Format(wxS("word%d "), i);
    // A 100 mm column: left margin 10, right margin 210 - 110 = 100.
    const auto page = WriteMarkup(dir, text, 30, 30, 100);
    const Word* word0 = FindWord(page.words, "word0");
    ASSERT_NE(word0, nullptr);
    EXPECT_NEAR(word0->xMin, 30 * kMm, 0.5);
    int lines = 0;
    double lastY = -1;
    for (const Word& w : page.words) {
        EXPECT_LE(w.xMax, 110 * kMm + 0.5) << w.text;
        if (w.yMin > lastY + 1) {
            ++lines;
            lastY = w.yMin;
            if (lines > 1) {
                EXPECT_NEAR(w.xMin, 10 * kMm, 0.5) << w.text;
            }
        }
    }
    EXPECT_GE(lines, 3);
}

TEST(PdfMarkup, ParagraphAlignmentColourSizeAndRaisedText) {
    testsupport::TempDir dir;
    const auto page = WriteMarkup(dir, wxS("<p align=\"center\">Middle</p><p align=\"right\">Edge</p>"
                                           "<font color=\"#ff0000\" size=\"20\">Big</font> Flow m<sup>3</sup>/h "
                                           "H<sub>2</sub>O"));
    const Word* middle = FindWord(page.words, "Middle");
    const Word* edge = FindWord(page.words, "Edge");
    const Word* big = FindWord(page.words, "Big");
    const Word* flow = FindWord(page.words, "Flow");
    ASSERT_TRUE(middle && edge && big && flow);
    EXPECT_NEAR((middle->xMin + middle->xMax) / 2, 105 * kMm, 0.5);
    EXPECT_NEAR(edge->xMax, 200 * kMm, 0.5);
    EXPECT_GT(big->yMax - big->yMin, 1.7 * (flow->yMax - flow->yMin));
    // Superscript above, subscript below the line's own letters.
    const Word* three = FindWord(page.words, "3");
    const Word* two = FindWord(page.words, "2");
    const Word* m = FindWord(page.words, "m");
    ASSERT_TRUE(three && m) << "words around the superscript";
    EXPECT_LT(three->yMin, m->yMin);
    if (two) {
        EXPECT_GT(two->yMax, flow->yMax);
    }
    const wxImage image = Render(page.pdf, 1, dir);
    bool red = false;
    for (double x = big->xMin / kMm; x < big->xMax / kMm; x += 0.2)
        for (double y = big->yMin / kMm; y < big->yMax / kMm; y += 0.2)
            if (Near(PixelMm(image, x, y), 255, 0, 0, 60)) red = true;
    EXPECT_TRUE(red);
}

TEST(PdfMarkup, TablesPlaceCellsInColumns) {
    testsupport::TempDir dir;
    const auto page =
        WriteMarkup(dir, wxS("<table border=\"1\"><tr><td width=\"50\">Name</td><td>Value</td></tr>"
                             "<tr><td width=\"50\">Flow</td><td align=\"right\">12.5</td></tr></table>After"));
    const Word* name = FindWord(page.words, "Name");
    const Word* value = FindWord(page.words, "Value");
    const Word* flow = FindWord(page.words, "Flow");
    const Word* number = FindWord(page.words, "12.5");
    const Word* after = FindWord(page.words, "After");
    ASSERT_TRUE(name && value && flow && number && after);
    const double cm = 28.35 / kMm / 10;
    EXPECT_NEAR(name->xMin, (10 + cm) * kMm, 0.5);
    EXPECT_NEAR(value->xMin, (60 + cm) * kMm, 0.5);
    EXPECT_NEAR(number->xMax, (200 - cm) * kMm, 0.5);
    EXPECT_GT(flow->yMin, name->yMax);
    EXPECT_GT(after->yMin, flow->yMax);
    EXPECT_NEAR(after->xMin, 10 * kMm, 0.5);
    const wxImage image = Render(page.pdf, 1, dir);
    int darkest = 255; // the border between the columns
    for (double x = 59.5; x <= 60.5; x += 0.1) darkest = std::min(darkest, int(PixelMm(image, x, 32).Red()));
    EXPECT_LT(darkest, 128);
}

TEST(PdfMarkup, MessagesAndTextThatIsNoMarkup) {
    testsupport::TempDir dir;
    {
        const auto page = WriteMarkup(dir, wxS("Before <msg>Membrane  cleaning\nrequired</msg>"));
        EXPECT_NE(FindWord(page.words, "cleaning"), nullptr);
        EXPECT_NE(FindWord(page.words, "required"), nullptr);
    }
    {
        const auto page = WriteMarkup(dir, wxS("<b>unclosed & broken"));
        EXPECT_NE(FindWord(page.words, "&lt;b&gt;unclosed"), nullptr);
        EXPECT_NE(FindWord(page.words, "broken"), nullptr);
    }
}

// A blank between two tags, or beside an entity, separates the words.
TEST(PdfMarkup, BlanksBetweenTagsAndBesideEntitiesAreKept) {
    testsupport::TempDir dir;
    const auto page = WriteMarkup(dir, wxS("<b>bold</b> <i>italic</i> <a href=\"x\">link</a> &amp; more &lt;here&gt;"));
    std::vector<std::string> words;
    for (const Word& w : page.words) words.push_back(w.text);
    EXPECT_EQ(words, (std::vector<std::string>{"bold", "italic", "link", "&amp;", "more", "&lt;here&gt;"}));
}

// Blanks between tags of any kind separate words, wherever they stand; no
// blank joins them. Runs of blanks with a line end count as one.
TEST(PdfMarkup, BlanksBetweenTagsSeparateWordsAndNoBlankJoinsThem) {
    const struct {
        const char* name;
        const wxChar* markup;
        std::vector<std::string> words;
    } cases[] = {
        {"a line break and an indent between tags", wxS("<b>bold</b>\n    <i>italic</i>"), {"bold", "italic"}},
        {"a tab between tags", wxS("<u>under</u>\t<b>bold</b>"), {"under", "bold"}},
        {"no blank between tags", wxS("<b>bold</b><i>italic</i>"), {"bolditalic"}},
        {"the blank inside the first tag", wxS("<b>bold </b><i>italic</i>"), {"bold", "italic"}},
        {"the blank inside the second tag", wxS("<b>bold</b><i> italic</i>"), {"bold", "italic"}},
        {"between nested tags", wxS("<b><i>one</i> <u>two</u></b> <msg>three</msg>"), {"one", "two", "three"}},
        {"inside a table cell", wxS("<table><tr><td><b>left</b> <i>right</i></td></tr></table>"), {"left", "right"}},
        {"an entity without blanks", wxS("x&amp;y"), {"x&amp;y"}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = WriteMarkup(dir, c.markup);
        std::vector<std::string> words;
        for (const Word& w : page.words) words.push_back(w.text);
        EXPECT_EQ(words, c.words);
    }
    // Many blanks between two tags leave one blank's room, not more.
    const auto one = WriteMarkup(dir, wxS("<b>first</b> <b>second</b>"));
    const auto many = WriteMarkup(dir, wxS("<b>first</b>   \n\n   <b>second</b>"));
    ASSERT_EQ(one.words.size(), 2U);
    ASSERT_EQ(many.words.size(), 2U);
    EXPECT_NEAR(many.words[1].xMin, one.words[1].xMin, 0.01);
}

// A run of blanks without a line end is text as written ("A    B", a tab
// as one blank): it keeps its width, in a paragraph as in a table cell,
// where a run with a line end (the layout of the markup's source) is one
// blank. Before, every run was one blank.
TEST(PdfMarkup, ARunOfBlanksWithoutALineEndIsKeptAsWritten) {
    const struct {
        const char* name;
        const wxChar* one;
        const wxChar* four;
        double ratio; ///< of the four-blank gap to the one-blank gap
    } cases[] = {
        {"in a paragraph", wxS("first second"), wxS("first    second"), 4},
        {"in a table cell", wxS("<table><tr><td>first second</td></tr></table>"),
         wxS("<table><tr><td>first    second</td></tr></table>"), 4},
        {"with a line end", wxS("first second"), wxS("first  \n  second"), 1},
        {"with a tab", wxS("first second"), wxS("first \t\t second"), 4},
        {"with a line end and a tab", wxS("first second"), wxS("first \n\t second"), 1},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto one = WriteMarkup(dir, c.one);
        const auto four = WriteMarkup(dir, c.four);
        ASSERT_EQ(one.words.size(), 2U);
        ASSERT_EQ(four.words.size(), 2U);
        const double gap = one.words[1].xMin - one.words[0].xMax;
        ASSERT_GT(gap, 0);
        EXPECT_NEAR((four.words[1].xMin - four.words[0].xMax) / gap, c.ratio, 0.3);
    }
}

TEST(PdfMarkup, LongTextBreaksThePage) {
    testsupport::TempDir dir;
    wxString text;
    for (int i = 0; i < 80; ++i) text += wxString::Format(wxS("Line %d<br/>"), i);
    int pages = 0;
    const auto page = WriteMarkup(dir, text, 10, 30, 10, &pages);
    EXPECT_EQ(pages, 2);
    for (const Word& w : page.words) EXPECT_LE(w.yMax, (297 - 10) * kMm) << w.text;
    const Word* last = FindWord(page.words, "79");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->page, 2);
}

TEST(PdfMarkup, TextsBeyondThePageAreNeitherMeasuredNorWritten) {
    // Where no page can be broken, a text is laid out only as far as the
    // page shows it: a table's cell of 20,000 words shows its lines down to
    // the page's edge, a right-aligned word of 200,000 letters, broken
    // between its letters, as many lines of its start; what lies below is
    // neither laid out nor written. Where pages can be broken, the cell's
    // row goes on over the pages it needs: every word is written once.
    testsupport::TempDir dir;
    wxString words, word;
    for (int i = 0; i < 20000; ++i) words += wxString::Format(wxS("w%d "), i);
    for (int i = 0; word.length() < 200000; ++i) word += wxString::Format(wxS("%c"), 'a' + i % 26);
    const wxString table = wxS("<table border=\"1\"><tr><td width=\"30%\">Label</td><td>") + words +
                           wxS("</td></tr><tr><td>Next</td><td>row</td></tr></table>");
    const struct {
        const char* name;
        wxString markup;
        bool word; ///< the long word's lines come first
    } cases[] = {
        {"a table's cell of 20,000 words", table, false},
        {"a right-aligned word of 200,000 letters", wxS("<p align=\"right\">") + word + wxS("</p>") + table, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int pages = 0;
        const auto page = WriteMarkup(dir, c.markup, 10, 30, 10, &pages, false);
        EXPECT_EQ(pages, 1);
        EXPECT_LT(page.bytes.size(), 100'000U);
        // Lines go on while they start on the page: the last reaches its edge.
        double lowest = 0;
        for (const Word& w : page.words) lowest = std::max(lowest, w.yMax);
        EXPECT_GT(lowest, (297 - 6) * kMm);
        EXPECT_EQ(FindWord(page.words, "w19999"), nullptr);
        EXPECT_EQ(FindWord(page.words, "Next"), nullptr);
        if (!c.word) continue;
        // The word's start, a line's worth on each line, every line ending
        // at the right margin.
        std::string shown;
        for (const Word& w : page.words) {
            EXPECT_NEAR(w.xMax, 200 * kMm, 0.5) << w.text;
            shown += w.text;
        }
        EXPECT_GT(shown.size(), 2000U);
        EXPECT_LT(shown.size(), 20000U);
        EXPECT_TRUE(word.StartsWith(wxString::FromUTF8(shown)));
    }
    int pages = 0;
    const auto page = WriteMarkup(dir, table, 10, 30, 10, &pages);
    EXPECT_GT(pages, 20);
    std::set<std::string> written;
    for (const Word& w : page.words) EXPECT_TRUE(written.insert(w.text).second) << w.text;
    int missing = 0;
    for (int i = 0; i < 20000; ++i) missing += written.count("w" + std::to_string(i)) == 0;
    EXPECT_EQ(missing, 0);
    const Word* next = FindWord(page.words, "Next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->page, pages);
}

TEST(PdfMarkup, MessagesAreTranslatedOnlyInTranslationMode) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.File("de"));
    testsupport::WriteFileBytes(dir.File("pdfmarkup.po"),
                                "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                "msgid \"Membrane cleaning\"\nmsgstr \"Membranreinigung\"\n");
    Shell("msgfmt -o " + Quote(dir.File("de/pdfmarkup.mo")) + " " + Quote(dir.File("pdfmarkup.po")));
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(dir.Path().string()));
    translations->SetLanguage(wxS("de"));
    ASSERT_TRUE(translations->AddCatalog(wxS("pdfmarkup")));

    for (bool translate : {false, true}) {
        SCOPED_TRACE(translate);
        PdfDocument doc;
        doc.AddPage();
        doc.SetFont(wxS("Arial"), wxString(), 10);
        doc.SetMessageTranslateMode(translate);
        doc.WriteXml(wxS("<msg>Membrane cleaning</msg> and plain Membrane cleaning"));
        const auto words = Words(Save(doc, dir));
        EXPECT_EQ(FindWord(words, "Membranreinigung") != nullptr, translate);
        EXPECT_NE(FindWord(words, "plain"), nullptr);
        EXPECT_NE(FindWord(words, "cleaning"), nullptr); // text outside msg stays
    }
    wxTranslations::Set(nullptr);
}

// What the writer does not draw is reported once per call, never dropped
// without a word; its text is still written.
TEST(PdfMarkup, TagsAndAttributesItDoesNotDrawAreReported) {
    const std::string prefix = "PDF markup: ";
    const std::string suffix = " is not supported and was left out; its text is written without it.";
    const struct {
        const char* name;
        const wxChar* markup;
        std::vector<std::string> reported;
    } cases[] = {
        {"everything it draws",
         wxS("<b>b</b><strong>s</strong><i>i</i><em>e</em><u>u</u><br/><p align=\"center\">p</p>"
             "<font color=\"red\" colour=\"blue\" size=\"9\" face=\"Arial\">f</font><span size=\"8\">s</span>"
             "<sup>2</sup><sub>x</sub><a href=\"https://example.org\">a</a><msg>m</msg>"
             "<table border=\"1\"><thead><tr><th width=\"20\" align=\"right\">h</th></tr></thead>"
             "<tbody><tr><td width=\"50%\">d</td></tr></tbody><tr><td>e</td></tr></table>"),
         {}},
        {"unknown tags, each once",
         wxS("<h1>Title</h1> <blink>one</blink> <H1>again</H1>"),
         {"<h1>", "<blink>", "<H1>"}},
        {"attributes it does not draw",
         wxS("<p style=\"x\">p</p><b class=\"c\">b</b><a href=\"h\" target=\"t\">a</a><table width=\"5\"><tr "
             "height=\"3\"><td colspan=\"2\">c</td></tr></table>"),
         {"attribute \"style\" of <p>", "attribute \"class\" of <b>", "attribute \"target\" of <a>",
          "attribute \"width\" of <table>", "attribute \"height\" of <tr>", "attribute \"colspan\" of <td>"}},
        {"what a table does not hold",
         wxS("<table><caption>c</caption><tbody><td>loose</td></tbody><tr><div>x</div><td>ok</td></tr></table>"),
         {"<caption>", "<td>", "<div>"}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WarningLog log;
        const auto page = WriteMarkup(dir, c.markup);
        std::vector<std::string> expected;
        for (const std::string& item : c.reported) expected.push_back(prefix + item + suffix);
        EXPECT_EQ(log.warnings, expected);
    }
    // The text of an unknown tag is still there.
    WarningLog log;
    const auto page = WriteMarkup(dir, wxS("before <h1>Title</h1> after"));
    EXPECT_NE(FindWord(page.words, "Title"), nullptr);
}

// A line of both directions is laid out as the bidirectional algorithm
// orders it, in a paragraph or a table cell, whatever its styles and its
// alignment: a right-to-left text reads from the right, its first word
// rightmost, as a plain cell shows it. Before, each word was drawn on its
// own from the left, so that "שלום עולם" read "עולם שלום".
TEST(PdfMarkup, WordsOfBothDirectionsStandInTheOrderTheyAreRead) {
    const struct {
        const char* name;
        const char* markup;
        std::vector<std::string> fromTheLeft; ///< the words the line shows from the left
    } cases[] = {
        {"a right-to-left text", "שלום עולם", {"עולם", "שלום"}},
        {"right-aligned in a table cell",
         "<table border=\"1\"><tr><td width=\"40%\">Customer</td><td width=\"60%\" align=\"right\">שלום "
         "עולם</td></tr></table>",
         {"Customer", "עולם", "שלום"}},
        {"each word in a style of its own",
         "<b>שלום</b> <i>עולם</i> <font color=\"#0000ff\">טוב</font>",
         {"טוב", "עולם", "שלום"}},
        {"within a left-to-right text", "Customer שלום עולם Ltd", {"Customer", "עולם", "שלום", "Ltd"}},
        {"a left-to-right word within a right-to-left text", "שלום Delvaris עולם", {"עולם", "Delvaris", "שלום"}},
        {"centred", "<p align=\"center\">שלום <b>עולם</b></p>", {"עולם", "שלום"}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = WriteMarkup(dir, wxString::FromUTF8(c.markup), 10, 30, 110);
        EXPECT_EQ(FirstLineFromTheLeft(page.words), Shown(c.fromTheLeft));
    }
    // The first line of a justified paragraph, read from the right: the
    // start of the text as it is written.
    const std::vector<std::string> words{"אחד",   "שניים", "שלושה", "ארבעה", "חמישה", "שישה",  "שבעה",
                                         "שמונה", "תשעה",  "עשרה",  "אחד",   "שניים", "שלושה", "ארבעה",
                                         "חמישה", "שישה",  "שבעה",  "שמונה", "תשעה",  "עשרה"};
    std::string text;
    for (const std::string& word : words) text += word + " ";
    const auto page =
        WriteMarkup(dir, wxS("<p align=\"justify\">") + wxString::FromUTF8(text) + wxS("</p>"), 10, 30, 110);
    const std::string line = Reversed(FirstLineFromTheLeft(page.words));
    const std::string written = Reversed(Shown(std::vector<std::string>(words.rbegin(), words.rend())));
    ASSERT_GT(line.size(), 20U);
    ASSERT_LT(line.size(), written.size());
    EXPECT_EQ(written.substr(0, line.size()), line);
}

// A justified line reaches the right edge, with its blanks widened in
// whatever style they stand; the paragraph's last line keeps its blanks.
TEST(PdfMarkup, JustifiedLinesReachTheRightEdge) {
    testsupport::TempDir dir;
    wxString text;
    for (int i = 0; i < 30; ++i) text += wxString::Format(i % 3 ? wxS("word%d ") : wxS("<b>word%d </b>"), i);
    const auto page = WriteMarkup(dir, wxS("<p align=\"justify\">") + text + wxS("end</p>"), 10, 30, 110);
    std::map<int, std::pair<double, double>> lines; // top -> left end, right end
    for (const Word& w : page.words) {
        auto [it, added] = lines.try_emplace(static_cast<int>(std::lround(w.yMin)), w.xMin, w.xMax);
        it->second.first = std::min(it->second.first, w.xMin);
        it->second.second = std::max(it->second.second, w.xMax);
    }
    ASSERT_GE(lines.size(), 3U);
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        SCOPED_TRACE(it->first);
        EXPECT_NEAR(it->second.first, 10 * kMm, 0.5);
        if (std::next(it) != lines.end())
            EXPECT_NEAR(it->second.second, 100 * kMm, 0.5);
        else
            EXPECT_LT(it->second.second, 60 * kMm);
    }
}

// A link covers its words where the line shows them, in either direction:
// the letters within its box are its own.
TEST(PdfMarkup, ALinkCoversItsWordsWhereTheLineShowsThem) {
    const struct {
        const char* name;
        const char* markup;
        std::string linked; ///< the linked text without blanks
    } cases[] = {
        {"left to right", "Please visit <a href=\"https://example.org/a\">example dot org</a> now", "exampledotorg"},
        {"right to left", "שלום <a href=\"https://example.org/a\">עולם גדול</a> טוב", "עולםגדול"},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = WriteMarkup(dir, wxString::FromUTF8(c.markup));
        std::smatch rect;
        ASSERT_TRUE(
            std::regex_search(page.bytes, rect, std::regex(R"(/Rect \[ *([-\d.]+) [-\d.]+ ([-\d.]+) [-\d.]+ *\])")));
        const double from = std::stod(rect[1]), to = std::stod(rect[2]);
        // The letters in the box, each once, against the linked text's.
        std::wstring inside;
        for (const Word& w : page.words) {
            const double middle = (w.xMin + w.xMax) / 2;
            if (middle > from && middle < to) inside += wxString::FromUTF8(w.text).ToStdWstring();
        }
        std::wstring linked = wxString::FromUTF8(c.linked).ToStdWstring();
        std::sort(inside.begin(), inside.end());
        std::sort(linked.begin(), linked.end());
        EXPECT_EQ(wxString(inside).utf8_string(), wxString(linked).utf8_string());
    }
}

// A run raised beyond the page (a superscript of a text of 10^300 points,
// itself at 9 points) is not seen; the rest of its line is.
TEST(PdfMarkup, ARunRaisedBeyondThePageIsNotSeen) {
    testsupport::TempDir dir;
    const auto page = WriteMarkup(dir, wxS("<font size=\"1e300\"><sup><font size=\"9\">raised</font></sup></font> "
                                           "<font size=\"9\">kept</font>"));
    EXPECT_EQ(FindWord(page.words, "raised"), nullptr);
    EXPECT_NE(FindWord(page.words, "kept"), nullptr);
}

// A word longer than its line breaks between its letters, and a script
// written without blanks wraps where the text library may break it: every
// letter stays in its column, and a cell's letters never cross its border.
// Before, a line broke only at a blank: a village's name of 58 letters ran
// over the next column, a Japanese title ran on one line over its label and
// off the page, and the values of a stage table of many narrow columns ran
// into each other ("1811.0182.00").
TEST(PdfMarkup, AWordLongerThanItsLineBreaksInsideItsColumn) {
    const std::string village = "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch";
    // Ideographs without blanks (no font here has them: each is drawn as a
    // box, which the PDF's text reader does not read).
    const std::string title = "日本の浄水場における逆浸透膜と限外濾過膜の設計計算書第二版改訂"
                              "東京都水道局北部浄水管理事務所御中概略設計報告書付録";
    struct Column {
        double left, right; ///< mm
        std::string text;   ///< what its words read, line after line
    };
    std::string stages = "<table>";
    std::vector<Column> stageColumns(16);
    for (int row = 0; row < 2; ++row) {
        stages += "<tr>";
        for (int i = 0; i < 16; ++i) {
            const std::string value = row == 0 ? (i % 2 ? "82.00" : "1811.01") : "0.004615";
            stages += "<td>" + value + "</td>";
            stageColumns[i].left = 10 + i * 190 / 16.0;
            stageColumns[i].right = 10 + (i + 1) * 190 / 16.0;
            stageColumns[i].text += value;
        }
        stages += "</tr>";
    }
    stages += "</table>";
    const struct {
        const char* name;
        std::string markup;
        std::vector<Column> columns;
        int lines;         ///< at least
        double inkFree[2]; ///< mm: where no letter lies, from the top of the text to its end
    } cases[] = {
        {"a village's name in a table's column",
         "<table><tr><td width=\"30%\">" + village + "</td><td width=\"70%\">Wales</td></tr></table>",
         {{10, 67, village}, {67, 200, "Wales"}},
         2,
         {67.05, 67.9}},
        {"a Japanese title beside its label, right-aligned",
         "<table><tr><td width=\"55%\">Title</td><td width=\"45%\" align=\"right\">" + title + "</td></tr></table>",
         {{10, 114.5, "Title"}},
         2,
         {30, 114.4}},
        {"the values of a stage table of 16 columns", stages, stageColumns, 4, {0, 0}},
        // Each letter on a line of its own, clipped at the border (the PDF's
        // text reader reads a clipped letter whole).
        {"letters wider than their column",
         "<table><tr><td width=\"2%\"><font size=\"30\">WW</font></td><td width=\"98%\">next</td></tr></table>",
         {},
         2,
         {14.0, 14.6}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = WriteMarkup(dir, wxString::FromUTF8(c.markup));
        for (const Column& column : c.columns) {
            SCOPED_TRACE(column.text);
            std::string read;
            for (const auto& line : Lines(page.words))
                for (const Word& w : line) {
                    const double middle = (w.xMin + w.xMax) / 2 / kMm;
                    if (middle < column.left || middle > column.right) continue;
                    EXPECT_GE(w.xMin, column.left * kMm - 0.2) << w.text;
                    EXPECT_LE(w.xMax, column.right * kMm + 0.2) << w.text;
                    read += w.text;
                }
            EXPECT_EQ(read, column.text);
        }
        EXPECT_GE(page.yAfter, 30 + 5 * c.lines);
        if (c.inkFree[1] > c.inkFree[0]) {
            const wxImage image = Render(page.pdf, 1, dir);
            int ink = 0;
            for (double x = c.inkFree[0]; x <= c.inkFree[1]; x += 0.1)
                for (double y = 30; y < page.yAfter; y += 0.2) ink += PixelMm(image, x, y).Red() < 160;
            EXPECT_EQ(ink, 0);
        }
    }
}

// Every line of a right-to-left paragraph is laid out right to left, also a
// line that starts with a word written left to right: read from the right,
// line after line, the page shows the paragraph as it is written. Before,
// each line took the direction of its own first word, so that a line that
// started with the product's name read from the left, its words in the
// wrong order.
TEST(PdfMarkup, EveryLineOfARightToLeftParagraphReadsFromTheRight) {
    const std::vector<std::string> hebrew{"לקוח", "מפעל", "מים", "מתפלים", "צפון", "הנגב", "חברה", "בעמ", "שלום"};
    std::string text, written;
    for (int i = 0; i < 60; ++i) {
        const std::string word = i % 4 == 3 ? "Delvaris" : hebrew[i % hebrew.size()];
        text += word + " ";
        written += word;
    }
    const struct {
        const char* name;
        std::string markup;
        double rightMargin; ///< mm
    } cases[] = {
        {"a paragraph", text, 130},
        {"right-aligned in a table's cell beside its label",
         "<table border=\"1\"><tr><td width=\"60%\">Customer</td><td width=\"40%\" align=\"right\">" + text +
             "</td></tr></table>",
         10},
        {"justified", "<p align=\"justify\">" + text + "</p>", 120},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = WriteMarkup(dir, wxString::FromUTF8(c.markup), 10, 30, c.rightMargin);
        std::vector<Word> words = page.words;
        std::erase_if(words, [](const Word& w) { return w.text == "Customer"; });
        const auto lines = Lines(words);
        ASSERT_GE(lines.size(), 3U);
        std::string read;
        int startsWithTheName = 0; // lines whose first word, the rightmost, is the product's name
        for (auto line : lines) {
            std::sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.xMax > b.xMax; });
            startsWithTheName += line.front().text == "Delvaris";
            for (const Word& w : line) read += w.text;
        }
        EXPECT_EQ(read, written);
        EXPECT_GT(startsWithTheName, 0);
    }
}

// A row taller than what is left of the page goes on over the pages it
// needs: its cells' lines are split between them, its frame drawn on each
// around what that page holds, and the rows after it follow it. Before, the
// row was cut at the page's edge and the rest of its lines were lost without
// a sign: of a remark of 133 sentences in a 120 mm table, 44 were printed.
TEST(PdfMarkup, ARowTallerThanAPageGoesOnOverThePagesItNeeds) {
    std::string remark, other;
    for (int i = 0; i < 133; ++i) remark += fmt::format("Sentence r{} of the long remark. ", i);
    for (int i = 0; i < 60; ++i) other += fmt::format("Note n{} beside it. ", i);
    const struct {
        const char* name;
        std::string cells;
        int remarks, notes;
    } cases[] = {
        {"a remark beside its label", "<td width=\"55%\">Remarks</td><td width=\"45%\">" + remark + "</td>", 133, 0},
        {"two long cells in one row", "<td width=\"55%\">" + other + "</td><td width=\"45%\">" + remark + "</td>", 133,
         60},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int pages = 0;
        // The table 120 mm wide, 40 mm above the page's foot.
        const auto page = WriteMarkup(dir,
                                      wxString::FromUTF8("<table border=\"1\"><tr>" + c.cells +
                                                         "</tr><tr><td>Next</td><td>row</td></tr></table>After"),
                                      10, 247, 80, &pages);
        EXPECT_GE(pages, 3);
        std::map<std::string, int> times;
        for (const Word& w : page.words) {
            ++times[w.text];
            EXPECT_LE(w.yMax, (297 - 10) * kMm + 0.5) << w.text;
            EXPECT_LE(w.xMax, 130 * kMm) << w.text;
        }
        for (int i = 0; i < c.remarks; ++i) EXPECT_EQ(times[fmt::format("r{}", i)], 1) << i;
        for (int i = 0; i < c.notes; ++i) EXPECT_EQ(times[fmt::format("n{}", i)], 1) << i;
        // The row starts where it is; the next row and the text after the
        // table follow it on its last page.
        const Word* first = FindWord(page.words, "r0");
        const Word* next = FindWord(page.words, "Next");
        const Word* after = FindWord(page.words, "After");
        ASSERT_TRUE(first && next && after);
        EXPECT_EQ(first->page, 1);
        EXPECT_EQ(next->page, pages);
        EXPECT_EQ(after->page, pages);
        EXPECT_GT(after->yMin, next->yMax);
        // The frame's left border on every page the row is on.
        for (int p = 1; p <= pages; ++p) {
            SCOPED_TRACE(p);
            const wxImage image = Render(page.pdf, p, dir);
            const double y = p == 1 ? 260 : 100;
            int darkest = 255;
            for (double x = 9.7; x <= 10.3; x += 0.1) darkest = std::min(darkest, int(PixelMm(image, x, y).Red()));
            EXPECT_LT(darkest, 128);
        }
    }
}

// A row taller than a page goes on below the table's headings on every page
// it goes on to, and the rows after it stand below them too: a long water
// comment in a "Property | Value" table. Before, the headings stood on the
// first page alone, and the rest of the row and the rows after it had none.
TEST(PdfMarkup, ATallRowGoesOnBelowItsTablesHeadings) {
    std::string remark;
    for (int i = 0; i < 133; ++i) remark += fmt::format("Sentence r{} of the long remark. ", i);
    testsupport::TempDir dir;
    int pages = 0;
    const auto page = WriteMarkup(dir,
                                  wxString::FromUTF8("<table border=\"1\"><tr><th>Property</th><th>Value</th></tr>"
                                                     "<tr><td>pH</td><td>7.2</td></tr><tr><td>Comments</td><td>" +
                                                     remark + "</td></tr><tr><td>Next</td><td>row</td></tr></table>"),
                                  10, 200, 80, &pages);
    ASSERT_GE(pages, 3);
    std::map<int, const Word*> headings; // the page's "Property"
    for (const Word& w : page.words)
        if (w.text == "Property") {
            EXPECT_EQ(headings.count(w.page), 0u) << w.page;
            headings[w.page] = &w;
        }
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(headings.count(p), 1u);
        // Above every word of the table on its page.
        for (const Word& w : page.words)
            if (w.page == p && w.text != "Property" && w.text != "Value") {
                EXPECT_GT(w.yMin, headings[p]->yMax) << w.text;
            }
    }
    const Word* next = FindWord(page.words, "Next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->page, pages);
    for (int i = 0; i < 133; ++i) {
        int times = 0;
        for (const Word& w : page.words) times += w.text == fmt::format("r{}", i);
        EXPECT_EQ(times, 1) << i;
    }
}

// A table whose heading row is taller than a page (a heading of 55 lines
// over 60 rows) is printed as a table without headings to repeat: the
// heading row goes on over the pages it needs once, the rows follow it,
// every word within the page's margins, no page empty. Before, such a
// table took 63 pages: the first empty, the headings alone on the second,
// then one row a page drawn into the bottom margin.
TEST(PdfMarkup, AHeadingRowTallerThanAPageIsNotRepeated) {
    std::string heading;
    for (int i = 0; i < 55; ++i) heading += fmt::format("h{}<br/>", i);
    std::string rows;
    for (int i = 0; i < 60; ++i) rows += fmt::format("<tr><td>row{}</td><td>{}</td></tr>", i, i);
    testsupport::TempDir dir;
    int pages = 0;
    const auto page = WriteMarkup(
        dir,
        wxString::FromUTF8("<table border=\"1\"><tr><th>" + heading + "</th><th>Value</th></tr>" + rows + "</table>"),
        10, 100, 80, &pages);
    EXPECT_LE(pages, 4);
    std::set<int> used;
    for (const Word& w : page.words) {
        used.insert(w.page);
        EXPECT_LE(w.yMax, (297 - 10) * kMm + 0.5) << w.text << " p" << w.page;
    }
    for (int p = 1; p <= pages; ++p) EXPECT_EQ(used.count(p), 1u) << "page " << p << " is empty";
    for (int i = 0; i < 60; ++i) EXPECT_NE(FindWord(page.words, fmt::format("row{}", i)), nullptr) << i;
    for (int i = 0; i < 55; ++i) {
        int times = 0;
        for (const Word& w : page.words) times += w.text == fmt::format("h{}", i);
        EXPECT_EQ(times, 1) << i;
    }
}

// A table that goes on over pages repeats its column headings (its first
// rows of <th> cells) at the top of each page it goes on to, and leaves no
// row alone: its headings start a page with its first two rows (a table of
// three stays whole), and its last two rows share a page. Tables of 1 to 120 rows, started high on the
// page and just above its foot. Before, a table went on below no headings,
// its headings could stand alone at the foot of a page, and its last row
// alone at the top of the next.
TEST(PdfMarkup, ATableGoesOnBelowItsHeadingsAndLeavesNoRowAlone) {
    testsupport::TempDir dir;
    for (const bool headed : {true, false})
        for (const int rows : {1, 2, 3, 50, 51, 52, 53, 120})
            for (const double top : {30.0, 272.0, 275.0, 280.0}) {
                SCOPED_TRACE(fmt::format("{} rows from {} mm{}", rows, top, headed ? "" : ", no headings"));
                std::string markup = "<table border=\"1\">";
                if (headed) markup += "<tr><th>Head</th><th>Value</th></tr>";
                for (int r = 0; r < rows; ++r) markup += fmt::format("<tr><td>r{}</td><td>{}</td></tr>", r, r * 7);
                markup += "</table>";
                int pages = 0;
                const auto page = WriteMarkup(dir, wxString::FromUTF8(markup), 10, top, 10, &pages);
                // Of each page: its body rows' words and its headings' words.
                std::map<int, std::vector<const Word*>> body, heads;
                std::map<std::string, int> times;
                for (const Word& w : page.words) {
                    if (w.text == "Head") heads[w.page].push_back(&w);
                    if (w.text.size() > 1 && w.text[0] == 'r') {
                        body[w.page].push_back(&w);
                        ++times[w.text];
                    }
                    EXPECT_LE(w.yMax, (297 - 10) * kMm + 0.5) << w.text;
                }
                for (int r = 0; r < rows; ++r) EXPECT_EQ(times[fmt::format("r{}", r)], 1) << r;
                ASSERT_FALSE(body.empty());
                for (const auto& [p, words] : body) {
                    SCOPED_TRACE(fmt::format("page {}", p));
                    if (headed) {
                        ASSERT_EQ(heads[p].size(), 1u);
                        for (const Word* w : words) EXPECT_LT(heads[p].front()->yMax, w->yMin + 0.5) << w->text;
                    }
                    // No row alone on a page, where the table has two.
                    if (rows >= 2) {
                        EXPECT_GE(words.size(), 2u);
                    }
                }
                EXPECT_EQ(heads.size(), headed ? body.size() : 0u);
                // The table starts where its headings and first two rows (all
                // of three) fit, 5 mm each, above the foot at 287 mm.
                const int kept = (headed ? 1 : 0) + (rows <= 3 ? rows : 2);
                EXPECT_EQ(body.begin()->first, top + 5 * kept <= 287 + 0.01 ? 1 : 2);
            }
}
