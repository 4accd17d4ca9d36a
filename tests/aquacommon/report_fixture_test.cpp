// The fixture report XML built into a PDF and checked the way a reader sees
// it: metadata, page texts and totals, header positions, fonts, images, the
// outline, and the rendered pages against reviewed reference images.
#include "report_test_support.h"

#include <aquacommon/work_meter.h>

#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>

using namespace pdftest;
using namespace reporttest;

namespace {

// Builds one PDF from the fixture report XML and checks the saved file from outside, by reading
// what the poppler command-line tools report about it. The suite setup does the building and
// saving once; the tests then share the file's path and the recorded hook calls through static
// members and do not change them, so they can run in any order. Text, font, image and outline
// checks parse tool output, while the last test renders the pages and compares pixels. That last
// test can also rewrite its reference images, when an environment variable asks for it.
constexpr int kPages = 5;

/// Builds the fixture once per test binary run and keeps the file.
class ReportFixture : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite. A failed ASSERT here returns
    // from the setup at once, so the steps after it do not run.
    static void SetUpTestSuite() {
        ms_dir = new testsupport::TempDir;
        ms_provider = new TableProvider(GermanTable());
        TestReport report(FixtureConfig(), *ms_provider);
        // Registered before CreateReport, because the handler has to be in place when the walk
        // over the XML reaches the diagram.
        report.RegisterMarkerDiagram();
        wxXmlDocument xml;
        ASSERT_TRUE(xml.Load(wxString::FromUTF8(testsupport::Fixture("report/report.xml").string())));
        // The count is taken before the build and compared after it, not compared with zero, so
        // ceilings reached earlier in the same run do not matter.
        const unsigned long ceilings = aquacommon::WorkMeter::CeilingsReached();
        report.CreateReport(xml.GetRoot());
        // Its drawings are honest: none comes near the ceiling of processor
        // time beneath its meter.
        EXPECT_EQ(aquacommon::WorkMeter::CeilingsReached(), ceilings);
        // A copy, because the report is a local of this function and its call list goes with it.
        ms_calls = new std::vector<std::string>(report.calls);
        ms_pdf = new std::filesystem::path(ms_dir->File("report.pdf"));
        ASSERT_TRUE(report.SaveAsFile(wxString::FromUTF8(ms_pdf->string())));
        // Optional copy for looking at the result by eye. The variable names a directory that must
        // already exist: copy_file does not create it, and throws when it fails. A copy from an
        // earlier run is replaced.
        if (const char* keep = std::getenv("AQUA_PDF_TEST_KEEP"))
            std::filesystem::copy_file(*ms_pdf, std::filesystem::path(keep) / "fixture-report.pdf",
                                       std::filesystem::copy_options::overwrite_existing);
    }
    static void TearDownTestSuite() {
        delete ms_calls;
        delete ms_pdf;
        delete ms_provider;
        delete ms_dir;
    }
    // Static because GoogleTest makes a new fixture object for each test; only static members
    // carry the built report from one test to the next.
    static testsupport::TempDir* ms_dir;
    static TableProvider* ms_provider;
    static std::filesystem::path* ms_pdf;
    static std::vector<std::string>* ms_calls;
};

testsupport::TempDir* ReportFixture::ms_dir = nullptr;
TableProvider* ReportFixture::ms_provider = nullptr;
std::filesystem::path* ReportFixture::ms_pdf = nullptr;
std::vector<std::string>* ReportFixture::ms_calls = nullptr;

// Plain, case-sensitive substring search: "100.0" is also found within "1100.0", so an expected
// text should be distinctive on its page.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

TEST_F(ReportFixture, MetadataAndPageCount) {
    const std::string info = PdfInfo(*ms_pdf);
    // The run of blanks is pdfinfo's column padding and part of the match, so these strings must
    // keep their exact spacing.
    EXPECT_TRUE(Contains(info, "Pages:           5")) << info;
    EXPECT_TRUE(Contains(info, "Title:           P-17: Desalination North (City Water Works)")) << info;
    EXPECT_TRUE(Contains(info, "Author:          J. M\xc3\xbcller")) << info;
    EXPECT_TRUE(Contains(info, "Creator:         Delvaris (6.0.1)")) << info;
    // A4 in landscape: 297 mm * 72 / 25.4 = 841.89 points across, and 210 mm gives 595.28 down.
    EXPECT_TRUE(Contains(info, "841.89 x 595.28 pts (A4)")) << info;
}

TEST_F(ReportFixture, PageTextsCarryHeaderAndTotals) {
    // Expected texts by page, not a full listing. Non-ASCII characters are written as UTF-8 bytes;
    // the degree sign is split from its "C" because C is a hex digit and would otherwise be read
    // as part of the escape.
    struct {
        int page;
        std::vector<std::string> texts;
    } pages[] = {
        {1,
         {"Delvaris", "Reverse Osmosis", "Desalination plant North - seawater reverse osmosis", "Design 3 of 4", "1/5",
          "Project", "Desalination plant North", "Customer", "City Water Works", "Feed flow", "100.0", "m\xc2\xb3/h",
          "25.0",
          "\xc2\xb0"
          "C",
          "Design notes", "Permeatstrom", "Signature"}},
        {2, {"Reverse Osmosis - Results", "2/5", "Results of stage 1", "Row 1", "1.01", "Row 27", "27.27"}},
        {3, {"Reverse Osmosis - Results", "3/5", "Row 28", "28.28"}},
        {4,
         {"Closed Circuit RO", "4/5", "Diagrams and notes", "diagram at 20,50", "notes ROCC 5 0", "plant overview",
          "plant overview from file"}},
        {5, {"Closed Circuit RO", "5/5", "disclaimer heading", "disclaimer text", "closed-circuit note"}},
    };
    for (const auto& expected : pages) {
        SCOPED_TRACE(expected.page);
        const std::string text = PageText(*ms_pdf, expected.page);
        for (const std::string& part : expected.texts) EXPECT_TRUE(Contains(text, part)) << part << "\n" << text;
    }
    // The msg text went through the printout-language provider only.
    EXPECT_FALSE(Contains(PageText(*ms_pdf, 1), "Permeate flow"));
    // Row 28 did not fit above the bottom margin of 5 mm and moved on.
    EXPECT_FALSE(Contains(PageText(*ms_pdf, 2), "Row 28"));
}

TEST_F(ReportFixture, HooksAndDiagramHandlerAreCalledInDocumentOrder) {
    const std::vector<std::string> expected = {
        "diagram 20 50 100",           "notes ROCC 5 0",  "plantoverview",      "plantoverview_xml",
        "disclaimer header on page 5", "disclaimer text", "closed-circuit note"};
    // Whole vectors are compared, so an extra, missing or repeated call fails as well as a wrong
    // order.
    EXPECT_EQ(*ms_calls, expected);
}

TEST_F(ReportFixture, HeaderTextsStandAtTheirPlaces) {
    const std::vector<Word> words = Words(*ms_pdf);
    // Centres and edges in millimetres on every page.
    for (int page = 1; page <= kPages; ++page) {
        SCOPED_TRACE(page);
        const Word* title = FindWord(words, "Delvaris", page);
        ASSERT_NE(title, nullptr);
        EXPECT_NEAR((title->xMin + title->xMax) / 2 / kMm, 150, 0.6); // cell 125..175, centred
        EXPECT_GT(title->yMin / kMm, 10);
        EXPECT_LT(title->yMax / kMm, 20);
        // The total is written out here, as in the metadata and page text tests; a change of the
        // page count has to reach those strings as well as kPages.
        const std::string number = std::to_string(page) + "/5";
        const Word* pageNo = FindWord(words, number, page);
        ASSERT_NE(pageNo, nullptr);
        EXPECT_NEAR(pageNo->xMax / kMm, 287, 0.6); // right-aligned in 268..288, 1 mm padding
        EXPECT_GT(pageNo->yMin / kMm, 23.5);
        EXPECT_LT(pageNo->yMax / kMm, 28.5);
        const Word* design = FindWord(words, "Design", page); // short title, centred at 150
        ASSERT_NE(design, nullptr);
        EXPECT_GT(design->yMin / kMm, 23.5);
    }
    // Checked on page 1 only, since the module name in the header changes from page 4 on.
    const Word* module = FindWord(words, "Reverse", 1);
    ASSERT_NE(module, nullptr);
    EXPECT_NEAR(module->xMin / kMm, 46, 0.6); // left in the cell at 45
    // The long title, at its fitting size, is centred in 45..251.
    const Word* first = FindWord(words, "Desalination", 1);
    const Word* last = FindWord(words, "osmosis", 1);
    ASSERT_TRUE(first && last);
    // The title comes back as separate words, so its centre is taken from the left edge of the
    // first and the right edge of the last: (45 + 251) / 2 = 148.
    EXPECT_NEAR((first->xMin + last->xMax) / 2 / kMm, 148, 0.6);
    EXPECT_GT(first->yMin / kMm, 17.5);
    EXPECT_LT(first->yMax / kMm, 23);
}

TEST_F(ReportFixture, FontsAreEmbedded) {
    const std::string fonts = Shell("pdffonts " + Quote(*ms_pdf));
    EXPECT_TRUE(Contains(fonts, "DejaVuSans")) << fonts;
    EXPECT_TRUE(Contains(fonts, "DejaVuSans-Bold")) << fonts;
    EXPECT_TRUE(Contains(fonts, "LiberationSans")) << fonts; // the page numbers' "Arial"
    int rows = 0;
    std::istringstream in(fonts);
    std::string line;
    while (std::getline(in, line)) {
        // Skips the heading, the dashed rule below it and blank lines, leaving one line for each
        // font.
        if (line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0 || line.empty()) continue;
        ++rows;
        // Columns: name type encoding emb sub uni object ID
        std::istringstream fields(line);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        ASSERT_GE(f.size(), 7U) << line;
        // Counted from the end because the type can be more than one word, as in "CID TrueType",
        // which shifts the columns after it. The last five fields are emb, sub, uni, object number
        // and generation, so this one is emb.
        EXPECT_EQ(f[f.size() - 5], "yes") << line;
    }
    // Keeps the loop from passing on output without font rows: at least three are needed.
    EXPECT_GT(rows, 2);
}

TEST_F(ReportFixture, EachLogoIsEmbeddedOnce) {
    const std::string list = Shell("pdfimages -list " + Quote(*ms_pdf));
    int images = 0;
    std::istringstream in(list);
    std::string line;
    std::vector<std::string> sizes;
    while (std::getline(in, line)) {
        if (line.rfind("page", 0) == 0 || line.rfind("----", 0) == 0 || line.empty()) continue;
        std::istringstream fields(line);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        ASSERT_GE(f.size(), 5U) << line;
        // Transparency masks have rows of their own, of type "smask", and are not counted as
        // logos.
        if (f[2] != "image") continue;
        ++images;
        sizes.push_back(f[3] + "x" + f[4]);
    }
    // Header logos on all five pages, the company logo on page 1: three images.
    std::sort(sizes.begin(), sizes.end());
    // In string order, to match the sort above: "300x100" comes before "300x80" because '1' sorts
    // before '8'.
    const std::vector<std::string> expected = {"200x100", "300x100", "300x80"};
    std::vector<std::string> unique = sizes;
    // std::unique drops only neighbouring duplicates, so it relies on the list being sorted.
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(unique, expected) << list;
    // pdfimages lists every placement; the objects must be shared.
    std::istringstream again(list);
    std::set<std::string> objects;
    while (std::getline(again, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        // Field 10 is the object number; placements that share an object collapse to one set
        // entry. The heading and rule need no skipping here, since their third field is not
        // "image".
        if (f.size() >= 12 && f[2] == "image") objects.insert(f[10]);
    }
    EXPECT_EQ(objects.size(), 3U) << list;
    // Two header logos on each of five pages and one company logo: 2 * 5 + 1 = 11 placements.
    EXPECT_EQ(images, 2 * kPages + 1) << list;
}

TEST_F(ReportFixture, OutlineHasTwoLevelsInThePrintoutLanguage) {
    const std::string xml = Shell("pdftohtml -xml -i -q -stdout " + Quote(*ms_pdf));
    const size_t start = xml.find("<outline>");
    ASSERT_NE(start, std::string::npos) << xml.substr(0, 2000);
    // From the first opening tag to the last closing one, so the nested outlines stay inside; 10
    // is the length of "</outline>".
    std::string outline = xml.substr(start, xml.rfind("</outline>") + 10 - start);
    // With the line breaks gone, the expected text can be written as one string.
    std::erase(outline, '\n');
    // Level-1 entries nest in an inner outline after their level-0 parent.
    const std::string expected =
        "<outline><item page=\"1\">Projektdaten</item><outline><item page=\"1\">Zulaufwasser</item></outline>"
        "<item page=\"2\">Ergebnisse</item><outline><item page=\"2\">Stage 1</item></outline>"
        "<item page=\"4\">Closed circuit</item></outline>";
    EXPECT_EQ(outline, expected);
}

TEST_F(ReportFixture, PagesMatchReviewedReferenceImages) {
    // wxImage can load PNG only with its handler registered. The check avoids a second one, and
    // wxImage owns the handler once added.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    // Being set is enough, whatever the value. Such a run replaces the reference images and
    // compares nothing, so the new images need looking at before they are kept.
    const bool write = std::getenv("AQUA_REPORT_WRITE_REFERENCE") != nullptr;
    constexpr int kDpi = 40;
    const double pxPerMm = kDpi / 25.4;
    for (int page = 1; page <= kPages; ++page) {
        SCOPED_TRACE(page);
        const auto prefix = ms_dir->File("page" + std::to_string(page));
        // With -singlefile, pdftoppm writes exactly the prefix plus ".png", without a page number;
        // the name built below depends on that.
        Shell(fmt::format("pdftoppm -r {} -png -singlefile -f {} -l {} {} {}", kDpi, page, page, Quote(*ms_pdf),
                          Quote(prefix)));
        const std::string rendered = prefix.string() + ".png";
        const auto reference = testsupport::Fixture("report/reference/page-" + std::to_string(page) + ".png");
        if (write) {
            std::filesystem::create_directories(reference.parent_path());
            std::filesystem::copy_file(rendered, reference, std::filesystem::copy_options::overwrite_existing);
            continue;
        }
        wxImage actual(wxString::FromUTF8(rendered), wxBITMAP_TYPE_PNG);
        wxImage expected(wxString::FromUTF8(reference.string()), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(actual.IsOk() && expected.IsOk());
        // The loops below index both images by the size of the rendered one, so unequal sizes must
        // stop the test here.
        ASSERT_EQ(actual.GetSize(), expected.GetSize());
        // The creation time is the one text that differs from run to run.
        const wxRect timestamp(static_cast<int>(8 * pxPerMm), static_cast<int>(22.5 * pxPerMm),
                               static_cast<int>(36 * pxPerMm), static_cast<int>(7.5 * pxPerMm));
        int differing = 0;
        for (int y = 0; y < actual.GetHeight(); ++y)
            for (int x = 0; x < actual.GetWidth(); ++x) {
                if (timestamp.Contains(x, y)) continue;
                // The largest of the three channel differences decides: differences of 10, 60 and
                // 0 give 60, which counts as differing. The channel bytes are promoted to int, so
                // the subtraction may go negative before std::abs.
                const int d = std::max({std::abs(actual.GetRed(x, y) - expected.GetRed(x, y)),
                                        std::abs(actual.GetGreen(x, y) - expected.GetGreen(x, y)),
                                        std::abs(actual.GetBlue(x, y) - expected.GetBlue(x, y))});
                if (d > 48) ++differing;
            }
        // Up to one pixel in 500 may differ. A landscape A4 page at 40 dpi is about 468 by 331
        // pixels, which allows some 309.
        EXPECT_LE(differing, actual.GetWidth() * actual.GetHeight() / 500) << "pixels differing: " << differing;
    }
}
