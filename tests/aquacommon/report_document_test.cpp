// The report document: configuration, set-up, header, the element walk and
// the attribute edge cases of its elements, and its drawing helpers.
#include "report_test_support.h"

#include <aquacommon/pdf/pdf_dc.h>
#include <aquacommon/pdf/pdf_font_manager.h>

#include <wx/filename.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>

using namespace pdftest;
using namespace reporttest;

namespace {

/// A prepared report on its first page, position at the body start.
struct Prepared {
    explicit Prepared(DelvarisReportConfig config = DelvarisReportConfig())
        : provider(GermanTable()), report(std::move(config), provider) {
        report.EnableOperationLog();
        report.PrepareReportSettings();
        report.AddPage(-1, true);
    }
    /// Walks the children of <r>xml</r>.
    void Walk(const std::string& xml) {
        auto doc = Parse("<r>" + xml + "</r>");
        report.CreateReportPartFromXML(doc->GetRoot());
    }
    const std::vector<std::string>& Log() { return report.GetOperationLog(report.PageNo()); }
    TableProvider provider;
    TestReport report;
};

int Count(const std::vector<std::string>& log, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
}

std::string Num(double v) { return fmt::format("{:.4g}", v); }

} // namespace

TEST(DelvarisReport, ConfigurationDefaultsAndMove) {
    DelvarisReportConfig config;
    EXPECT_EQ(config.orientation, wxLANDSCAPE);
    EXPECT_EQ(config.unit, wxS("mm"));
    EXPECT_EQ(config.paperFormat, wxPAPER_A4);
    EXPECT_EQ(config.locale, wxS("en_GB"));
    struct Formatter : MessageTextFormatter {
        std::string Format(const std::string&, const std::string& t, const std::string&) override { return t; }
    };
    config.messageFormatter = std::make_unique<Formatter>();
    config.longTitle = wxS("long");
    DelvarisReportConfig moved(std::move(config));
    EXPECT_TRUE(moved.messageFormatter);
    EXPECT_EQ(moved.longTitle, wxS("long"));
    DelvarisReportConfig assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.messageFormatter);
    EXPECT_FALSE(moved.messageFormatter);
}

TEST(DelvarisReport, ConstructionSetsPathsTimestampAndDefaults) {
    TableProvider provider;
    DelvarisReportConfig config;
    config.resourceDirectory = wxS("res");
    config.companyLogo = wxS("logo.png");
    TestReport report(std::move(config), provider);
    wxFileName expected(wxS("res"), wxS("corvant-logo-pdf.gif"));
    expected.MakeAbsolute();
    EXPECT_EQ(report.GetCorvantLogoFilePath(), expected.GetFullPath());
    expected.SetFullName(wxS("delvaris-logo.png"));
    EXPECT_EQ(report.GetDelvarisLogoFilePath(), expected.GetFullPath());
    expected.SetFullName(wxS("report.xsl"));
    EXPECT_EQ(report.GetFullXSLTFilePath(wxS("report.xsl")), expected.GetFullPath());
    EXPECT_TRUE(std::regex_match(report.GetTimeStamp().utf8_string(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << report.GetTimeStamp();
    EXPECT_EQ(report.GetDefaultFont(), wxS("Arial"));
    EXPECT_FALSE(report.HasROCC());
    EXPECT_TRUE(report.HasCompanyLogo());
    EXPECT_FALSE(report.HasLongTitle());
}

TEST(DelvarisReport, PreparationSetsLayoutFontAndTranslation) {
    DelvarisReportConfig config;
    config.font = {wxS("UTF"), wxS("DejaVu Sans")};
    Prepared p(std::move(config));
    EXPECT_EQ(p.report.GetDefaultFont(), wxS("DejaVu Sans"));
    EXPECT_EQ(p.report.GetFontFamily(), wxS("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(p.report.GetFontSize(), 10);
    EXPECT_DOUBLE_EQ(p.report.GetLeftMargin(), 10);
    EXPECT_DOUBLE_EQ(p.report.GetTopMargin(), 25);
    EXPECT_TRUE(p.report.GetAutoPageBreak());
    EXPECT_DOUBLE_EQ(p.report.GetBreakMargin(), 5);
    EXPECT_DOUBLE_EQ(p.report.GetLineHeight(), 4);
    EXPECT_TRUE(p.report.GetMessageTranslateMode());
    // The header leaves the body at y 30, left margin, in the body font.
    EXPECT_DOUBLE_EQ(p.report.GetY(), 30);
    EXPECT_DOUBLE_EQ(p.report.GetX(), 10);
    EXPECT_EQ(p.report.GetFontFamily(), wxS("DejaVu Sans"));

    // Without a configured font the report keeps its own family.
    Prepared plain;
    EXPECT_EQ(plain.report.GetDefaultFont(), wxS("Arial"));
}

TEST(DelvarisReport, BoldFaceOfAFontFileIsFoundByItsName) {
    testsupport::TempDir dir;
    const std::filesystem::path bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    ASSERT_TRUE(std::filesystem::exists(bold));
    // Only the bold file exists, so the alias is registered only when the
    // bold name was derived correctly.
    std::filesystem::create_directories(dir.File("fonts.d"));
    struct {
        std::string given, boldFile;
    } cases[] = {
        {"base.ttf", "base-Bold.ttf"},
        {"noextension", "noextension-Bold"},
        {"fonts.d/plain", "fonts.d/plain-Bold"},
        {"two.dots.ttf", "two.dots-Bold.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        std::filesystem::copy_file(bold, dir.File(c.boldFile));
        const wxString name = wxString::FromUTF8(dir.File(c.given).string());
        DelvarisReportConfig config;
        config.font = {wxS("CJK-UNI"), name};
        TableProvider provider;
        TestReport report(std::move(config), provider);
        report.PrepareReportSettings();
        EXPECT_TRUE(PdfFontManager::GetFontManager()->IsRegistered(name));
    }
}

TEST(DelvarisReport, TitlesShrinkToFitTheirCells) {
    // Shrunk no smaller than 4 pt: a title too long for that is cut where its
    // cell ends, measured only as far as that, on every page.
    std::string endless;
    while (endless.size() < 1 << 20) endless += "seawater plant ";
    struct {
        std::string longTitle;
        std::string shortTitle;
        double longSpan; // expected width in mm; < 0: as measured at 10 pt
        double shortSpan;
        bool cut;
    } cases[] = {
        {"Plant North", "Design 1", -1, -1, false},
        {"A very long title of a seawater reverse osmosis plant with three passes, two stages, energy "
         "recovery, remineralisation and a brine concentrator at the eastern site",
         "A rather long short title of this design and of its second and third variants", 200, 120, false},
        {endless, endless, 200, 120, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longTitle.substr(0, 40));
        testsupport::TempDir dir;
        DelvarisReportConfig config;
        config.longTitle = wxString::FromUTF8(c.longTitle);
        config.shortTitle = wxString::FromUTF8(c.shortTitle);
        config.font = {wxS("UTF"), wxS("DejaVu Sans")};
        TableProvider provider;
        TestReport report(std::move(config), provider);
        report.PrepareReportSettings();
        report.SetFont(wxS("DejaVu Sans"), wxString(), 10);
        const double longAt10 = report.GetStringWidth(wxString::FromUTF8(c.longTitle));
        const double shortAt10 = report.GetStringWidth(wxString::FromUTF8(c.shortTitle));
        report.AddPage(-1, true);
        const auto pdf = Save(report, dir);
        const std::vector<Word> words = Words(pdf);
        auto span = [&](double yTop, double yBottom) {
            double left = 1e9, right = -1e9;
            for (const Word& w : words) {
                const double mid = (w.yMin + w.yMax) / 2 / kMm;
                if (mid < yTop || mid > yBottom || w.xMin / kMm < 44 || w.xMax / kMm > 252) continue;
                left = std::min(left, w.xMin / kMm);
                right = std::max(right, w.xMax / kMm);
            }
            return std::pair{left, right};
        };
        const auto [longLeft, longRight] = span(17.5, 22.5);
        const double longWidth = c.longSpan < 0 ? longAt10 : c.longSpan;
        EXPECT_NEAR(longRight - longLeft, longWidth, 1.0);
        EXPECT_NEAR((longLeft + longRight) / 2, 45 + 206 / 2.0, 0.6);
        // The short title shares its line with the module cell (empty here).
        const auto [shortLeft, shortRight] = span(23.5, 28.5);
        const double shortWidth = c.shortSpan < 0 ? shortAt10 : c.shortSpan;
        if (c.shortSpan > 0) {
            EXPECT_GT(longAt10, 200);
            EXPECT_GT(shortAt10, 120);
        }
        EXPECT_NEAR(shortRight - shortLeft, shortWidth, 1.0);
        EXPECT_NEAR((shortLeft + shortRight) / 2, 150, 0.6);
        // A cut title is written at 4 pt: its words are as high as that
        // font's ascent and descent (1.16 times the size).
        for (const Word& w : words) {
            const double mid = (w.yMin + w.yMax) / 2 / kMm;
            if (c.cut && mid > 17.5 && mid < 28.5 && w.xMin / kMm > 44 && w.xMax / kMm < 252) {
                EXPECT_NEAR(w.yMax - w.yMin, 1.16 * 4, 0.3) << w.text;
            }
        }
    }
}

TEST(DelvarisReport, AModulesNameIsFittedToItsCellAsTheTitlesAre) {
    // The module line (a module's project title, on every page of its part)
    // shares its line with the short title and the page number: it is
    // fitted into its cell of 80 mm at 45 mm as the titles are, shrunk from
    // 9 pt to 4 pt at the least and cut where its cell ends at that size.
    // Before, a title of 120 characters ran on over the short title and the
    // page number.
    std::string endless;
    while (endless.size() < 1 << 20) endless += "reverse osmosis ";
    const struct {
        const char* name;
        std::string title;
        bool shrunk;
        bool cut;
    } cases[] = {
        {"a name that fits", "Closed-circuit RO", false, false},
        {"120 characters",
         std::string("Closed-circuit reverse osmosis of the second pass with interstage booster, energy "
                     "recovery and permeate blending line")
             .substr(0, 120),
         true, false},
        {"a megabyte", endless, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        DelvarisReportConfig config;
        config.shortTitle = wxS("Sample report");
        config.font = {wxS("UTF"), wxS("DejaVu Sans")};
        TableProvider provider;
        TestReport report(std::move(config), provider);
        report.PrepareReportSettings();
        report.SetModuleType(wxString::FromUTF8(c.title));
        report.SetFont(wxS("DejaVu Sans"), wxString(), 9);
        const double at9 = report.GetStringWidth(wxString::FromUTF8(c.title.substr(0, 4096)));
        report.AddPage(-1, true);
        const auto pdf = Save(report, dir);
        const std::vector<Word> words = Words(pdf);
        // The short title and the page number stand alone at their places.
        std::vector<std::string> shortTitle;
        const Word* pageNumber = nullptr;
        double left = 1e9, right = -1e9;
        for (const Word& w : words) {
            const double mid = (w.yMin + w.yMax) / 2 / kMm;
            if (mid < 23.5 || mid > 28.5 || w.xMin / kMm < 40) continue;
            if (w.text == "Sample" || w.text == "report") {
                shortTitle.push_back(w.text);
                EXPECT_NEAR((w.xMin + w.xMax) / 2 / kMm, w.text == "Sample" ? 144.5 : 156, 3);
            } else if (w.text == "1/1") {
                pageNumber = &w;
            } else {
                left = std::min(left, w.xMin / kMm);
                right = std::max(right, w.xMax / kMm);
                if (c.cut) {
                    EXPECT_NEAR(w.yMax - w.yMin, 1.16 * 4, 0.3) << w.text;
                }
            }
        }
        EXPECT_EQ(shortTitle, (std::vector<std::string>{"Sample", "report"}));
        ASSERT_NE(pageNumber, nullptr);
        EXPECT_NEAR(pageNumber->xMax / kMm, 287, 0.6);
        // The module's name from the cell's left margin, within the cell.
        EXPECT_NEAR(left, 46, 0.6);
        if (c.cut) { // where a letter at 4 pt ends
            EXPECT_LE(right, 124.2);
            EXPECT_GT(right, 121);
        } else if (c.shrunk) {
            EXPECT_NEAR(right, 124, 0.6);
        } else {
            EXPECT_NEAR(right - left, at9, 0.6);
        }
        EXPECT_GT(at9, c.shrunk ? 78 : 0);
    }
}

TEST(DelvarisReport, EmptyTitlesPrintNothing) {
    testsupport::TempDir dir;
    TableProvider provider;
    TestReport report(DelvarisReportConfig(), provider);
    report.PrepareReportSettings();
    report.AddPage(-1, true);
    const auto pdf = Save(report, dir);
    std::vector<std::string> texts;
    for (const Word& w : Words(pdf)) texts.push_back(w.text);
    // Main title, the two words of the timestamp and the page number only.
    ASSERT_EQ(texts.size(), 4U);
    EXPECT_EQ(texts[0], "Delvaris");
    EXPECT_EQ(texts[3], "1/1");
}

TEST(DelvarisReport, WalkDispatchesElementsOnlyWithoutRegardToCase) {
    Prepared p;
    std::vector<std::string> seen;
    p.report.RegisterXmlHandler(
        wxS("Probe"), [&](const wxXmlNode* node) { seen.push_back(XMLHelpers::GetNodeContent(node).utf8_string()); });
    // The root itself is never dispatched; unknown wrappers are transparent;
    // each element comes before its children.
    auto doc = Parse("<probe>root<x><PROBE>a<probe>b</probe></PROBE><!-- probe --></x>"
                     "<y><z><Probe>c</Probe></z></y></probe>");
    p.report.CreateReportPartFromXML(doc->GetRoot());
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    p.report.CreateReportPartFromXML(nullptr);
    // CallXmlNodeHandler leaves the children alone.
    seen.clear();
    p.report.CallXmlNodeHandler(doc->GetRoot()->GetChildren()->GetNext()->GetChildren());
    EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
}

TEST(DelvarisReport, CellAttributes) {
    const double k = kMm;
    struct {
        const char* xml;
        double xAfter;                // mm
        double heightUsed;            // mm, seen through a following <ln/>
        std::vector<std::string> log; // expected entries, in order, among the frame operations
    } cases[] = {
        {R"(<Cell width="27.9" height="5.5" border="LTRB">x</Cell>)",
         37,
         5,
         {fmt::format("re {} {} {} {}", Num(10 * k), Num(30 * k), Num(27 * k), Num(5 * k)), "S"}},
        {R"(<cell width="20" height="6" border="lt">x</cell>)",
         30,
         6,
         {fmt::format("m {} {}", Num(10 * k), Num(30 * k)), fmt::format("l {} {}", Num(10 * k), Num(36 * k)), "S",
          fmt::format("m {} {}", Num(10 * k), Num(30 * k)), fmt::format("l {} {}", Num(30 * k), Num(30 * k)), "S"}},
        {R"(<cell width="20" height="4" fill="1" border="">x</cell>)",
         30,
         4,
         {fmt::format("re {} {} {} {}", Num(10 * k), Num(30 * k), Num(20 * k), Num(4 * k)), "f"}},
        {R"(<cell width="20" height="4" fill="yes">x</cell>)", 30, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Prepared p;
        const size_t before = p.Log().size();
        p.Walk(c.xml);
        EXPECT_NEAR(p.report.GetX(), c.xAfter, 1e-9);
        std::vector<std::string> frame;
        for (size_t i = before; i < p.Log().size(); ++i) {
            const std::string& e = p.Log()[i];
            if (e.rfind("re ", 0) == 0 || e.rfind("m ", 0) == 0 || e.rfind("l ", 0) == 0 || e == "S" || e == "f" ||
                e == "B")
                frame.push_back(e);
        }
        EXPECT_EQ(frame, c.log);
        p.Walk("<ln/>");
        EXPECT_NEAR(p.report.GetY(), 30 + c.heightUsed, 1e-9);
        EXPECT_DOUBLE_EQ(p.report.GetX(), 10);
    }
}

TEST(DelvarisReport, CellWithoutAttributesReachesTheRightMargin) {
    Prepared p;
    const size_t before = p.Log().size();
    p.Walk("<cell>plain</cell>");
    EXPECT_NEAR(p.report.GetX(), p.report.GetPageWidth() - p.report.GetRightMargin(), 1e-9);
    EXPECT_DOUBLE_EQ(p.report.GetY(), 30);
    EXPECT_EQ(Count({p.Log().begin() + before, p.Log().end()}, "re "), 0);
    EXPECT_EQ(p.Log().back(), "text plain");
    // ln="1" moves to the start of the next line.
    p.Walk(R"(<cell width="10" height="7" ln="1" align="right">r</cell>)");
    EXPECT_DOUBLE_EQ(p.report.GetX(), 10);
    EXPECT_DOUBLE_EQ(p.report.GetY(), 37);
}

namespace {

/// The texts drawn, as the operation log names them, from entry `from` on.
std::vector<wxString> DrawnTexts(const std::vector<std::string>& log, size_t from = 0) {
    std::vector<wxString> texts;
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].rfind("text ", 0) == 0) texts.push_back(wxString::FromUTF8(log[i].substr(5)));
    return texts;
}

/// A text with a character as a reader sees it in a few code points: what
/// a cut of it must keep whole.
struct Graphemes {
    const char* name;
    wxString text;
    size_t unit; ///< code points of each character a reader sees
};

std::vector<Graphemes> LongTexts() {
    const wxString acute(wxUniChar(0x0301));
    // The flag of Germany: two regional indicators.
    const wxString flag = wxString(wxUniChar(0x1F1E9)) + wxString(wxUniChar(0x1F1EA));
    wxString words, accents, flags;
    while (words.length() < 600) words += wxS("Stadtwerke Nordwerk Wasseraufbereitung ");
    for (int i = 0; i < 600; ++i) accents += wxS("e") + acute;
    for (int i = 0; i < 600; ++i) flags += flag;
    return {{"words", words, 1}, {"letters with a separate accent", accents, 2}, {"flags", flags, 2}};
}

/// Whether `shown` is `text` cut with an ellipsis where a character as a
/// reader sees it ends.
::testing::AssertionResult CutWithAnEllipsis(const wxString& shown, const Graphemes& g) {
    const wxString ellipsis(wxUniChar(0x2026));
    if (!shown.EndsWith(ellipsis)) return ::testing::AssertionFailure() << "no ellipsis: " << shown.utf8_string();
    const wxString kept = shown.Left(shown.length() - 1);
    if (kept.empty() || !g.text.StartsWith(kept))
        return ::testing::AssertionFailure() << "not a start of the text: " << shown.utf8_string();
    if (kept.length() % g.unit != 0)
        return ::testing::AssertionFailure() << "cut inside a character after " << kept.length() << " code points";
    return ::testing::AssertionSuccess();
}

} // namespace

// A cell's text wider than the cell is cut where a character as a reader
// sees it ends, with "…" where it was cut, and stays inside the cell: a
// letter keeps its separate accent, a flag both its letters. Before, a
// customer of 78 characters in the appendix's cell of 60 mm, right-aligned
// beside its label, was printed over the label.
TEST(DelvarisReport, ACellsTextTooWideIsCutWithAnEllipsisInsideTheCell) {
    const wxString customer = wxS("Stadtwerke Nordwerk Wasseraufbereitung und Abwasserbehandlung GmbH & Co KG Ost");
    ASSERT_EQ(customer.length(), 78U);
    std::vector<Graphemes> texts = LongTexts();
    texts.push_back({"a customer of 78 characters", customer, 1});
    for (const char* align : {"right", "left", "center"}) {
        for (const Graphemes& g : texts) {
            SCOPED_TRACE(std::string(align) + ", " + g.name);
            testsupport::TempDir dir;
            Prepared p;
            const size_t before = p.Log().size();
            wxString escaped = g.text;
            escaped.Replace(wxS("&"), wxS("&amp;"));
            auto doc = Parse(fmt::format(R"(<r><cell width="70" height="5">Customer</cell>)"
                                         R"(<cell width="60" height="5" align="{}" ln="1">{}</cell>)"
                                         R"(<cell width="60" height="5" align="{}">Example Water</cell></r>)",
                                         align, escaped.utf8_string(), align));
            p.report.CreateReportPartFromXML(doc->GetRoot());
            const std::vector<wxString> drawn = DrawnTexts(p.Log(), before);
            ASSERT_EQ(drawn.size(), 3U);
            EXPECT_EQ(drawn[0], wxS("Customer"));
            EXPECT_TRUE(CutWithAnEllipsis(drawn[1], g));
            EXPECT_LE(p.report.GetStringWidth(drawn[1]), 60 - 2 * p.report.GetCellMargin());
            // A text that fits is printed whole.
            EXPECT_EQ(drawn[2], wxS("Example Water"));
            if (g.unit != 1) continue;
            // Read back: the label whole, the value's words inside its cell.
            const std::vector<Word> words = Words(Save(p.report, dir));
            EXPECT_NE(FindWord(words, "Customer"), nullptr);
            for (const Word& w : words) {
                if (w.yMin / kMm < 30 || w.yMax / kMm > 35 || w.text == "Customer") continue;
                EXPECT_GE(w.xMin / kMm, 80 - 0.05) << w.text;
                EXPECT_LE(w.xMax / kMm, 140 + 0.05) << w.text;
            }
        }
    }
}

// A header title too long even at the smallest size ends with "…" where it
// was cut, at the end of a character as a reader sees it: the long and the
// short title and the module's line alike. Before, such a title ended where
// its cell did, mid-word and without a mark ("…Nordwerk Wassera").
TEST(DelvarisReport, AHeaderTitleCutEndsWithAnEllipsis) {
    for (const Graphemes& g : LongTexts()) {
        SCOPED_TRACE(g.name);
        DelvarisReportConfig config;
        config.longTitle = g.text;
        config.shortTitle = g.text;
        TableProvider provider;
        TestReport report(std::move(config), provider);
        report.EnableOperationLog();
        report.PrepareReportSettings();
        report.SetModuleType(g.text);
        report.AddPage(-1, true);
        int titles = 0;
        for (const wxString& drawn : DrawnTexts(report.GetOperationLog(1))) {
            if (!drawn.StartsWith(g.text.Left(4))) continue;
            ++titles;
            EXPECT_TRUE(CutWithAnEllipsis(drawn, g));
        }
        EXPECT_EQ(titles, 3);
    }
}

TEST(DelvarisReport, LineFeedsAndPositions) {
    Prepared p;
    p.Walk(R"(<cell width="20" height="8">a</cell><ln height=""/>)");
    EXPECT_DOUBLE_EQ(p.report.GetY(), 38); // empty: the last cell's height
    p.Walk(R"(<cell width="20" height="8">a</cell><ln height="0"/>)");
    EXPECT_DOUBLE_EQ(p.report.GetY(), 38); // 0: back to the left margin only
    EXPECT_DOUBLE_EQ(p.report.GetX(), 10);
    p.Walk(R"(<ln height="2.5"/>)");
    EXPECT_DOUBLE_EQ(p.report.GetY(), 40.5);

    p.report.SetXY(33.7, 40);
    p.Walk(R"(<setxy y="50.9"/>)");
    EXPECT_DOUBLE_EQ(p.report.GetX(), 33); // current x, cut to an integer
    EXPECT_DOUBLE_EQ(p.report.GetY(), 50);
    p.Walk(R"(<setxy x="27.9"/>)");
    EXPECT_DOUBLE_EQ(p.report.GetX(), 27);
    EXPECT_DOUBLE_EQ(p.report.GetY(), 50); // current y kept
}

TEST(DelvarisReport, ProjectTypeAndTitle) {
    Prepared p;
    p.Walk("<projecttype>ROCC</projecttype><projecttitle>Closed Circuit</projecttitle>");
    EXPECT_TRUE(p.report.HasROCC());
    EXPECT_EQ(p.report.GetModuleType(), wxS("Closed Circuit"));
    p.Walk("<projecttype>rocc</projecttype>");
    EXPECT_FALSE(p.report.HasROCC());
    EXPECT_EQ(p.report.GetCurrentComponenType(), wxS("rocc"));
    p.Walk("<projecttype>ROCC</projecttype><projecttype>RO</projecttype>");
    EXPECT_FALSE(p.report.HasROCC());
    // The module line of every later page shows the title.
    p.Walk("<projecttitle>UF</projecttitle><page/>");
    EXPECT_EQ(p.report.PageNo(), 2);
    const auto& log = p.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "text UF"), log.end());
}

// The report's own words in a cell or the module line are marked as
// messages, as in formatted text, and print in the printout language. Before,
// a cell printed its first text alone: a marked word was left out.
TEST(DelvarisReport, ACellAndTheModuleLinePrintTheirMessagesInThePrintoutLanguage) {
    struct {
        const char* xml;
        const char* printed;
    } cases[] = {
        {"<cell width=\"80\" height=\"5\"><msg>Results</msg></cell>", "text Ergebnisse"},
        {"<cell width=\"80\" height=\"5\"><msg>Unknown text</msg></cell>", "text Unknown text"},
        {"<cell width=\"80\" height=\"5\"><msg>Feed water</msg> 2</cell>", "text Zulaufwasser 2"},
        {"<cell width=\"80\" height=\"5\">Plain <b>x</b></cell>", "text Plain "},
        {"<projecttitle><msg>Project information</msg></projecttitle><page/>", "text Projektdaten"},
        {"<projecttitle>Feed water</projecttitle><page/>", "text Feed water"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Prepared p;
        p.Walk(c.xml);
        const auto& log = p.Log();
        EXPECT_NE(std::find(log.begin(), log.end(), c.printed), log.end());
    }
}

TEST(DelvarisReport, CompanyLogoOnlyWhenConfigured) {
    {
        Prepared p;
        p.report.SetXY(50, 60);
        const size_t before = p.Log().size();
        p.Walk(R"(<companylogo x="200" y="40"/>)");
        EXPECT_EQ(p.Log().size(), before);
        EXPECT_DOUBLE_EQ(p.report.GetX(), 50);
        EXPECT_DOUBLE_EQ(p.report.GetY(), 60);
    }
    DelvarisReportConfig config;
    config.companyLogo = wxString::FromUTF8(testsupport::Fixture("report/company-logo.jpg").string());
    Prepared p(std::move(config));
    p.report.SetXY(50.8, 60.6);
    p.Walk(R"(<companylogo y="40.2"/>)");
    EXPECT_DOUBLE_EQ(p.report.GetX(), 50);
    EXPECT_DOUBLE_EQ(p.report.GetY(), 40);
    EXPECT_EQ(Count(p.Log(), "image "), 1); // no resource folder: no header logos
    // 200 x 100 pixels placed 40 wide: 20 high, at (50, 40).
    testsupport::TempDir dir;
    const wxImage page = Render(Save(p.report, dir), 1, dir);
    EXPECT_TRUE(Near(PixelMm(page, 51, 41), 0xe0, 0x80, 0x20));
    EXPECT_TRUE(Near(PixelMm(page, 89, 59), 0xe0, 0x80, 0x20));
    EXPECT_TRUE(Near(PixelMm(page, 89, 61), 255, 255, 255));
    EXPECT_TRUE(Near(PixelMm(page, 91, 59), 255, 255, 255));
}

TEST(DelvarisReport, BookmarkLabelsAreInThePrintoutLanguage) {
    Prepared p;
    p.Walk(R"(<bookmark label="Results" level="1" position="40"/><bookmark label="Unknown text"/><bookmark/>)");
    EXPECT_EQ(p.provider.asked, (std::vector<std::string>{"Results", "Unknown text"}));
    testsupport::TempDir dir;
    const auto pdf = Save(p.report, dir);
    const std::string xml = Shell("pdftohtml -xml -i -q -stdout " + Quote(pdf));
    EXPECT_NE(xml.find(">Ergebnisse</item>"), std::string::npos) << xml;
    EXPECT_NE(xml.find(">Unknown text</item>"), std::string::npos) << xml;
}

// A label given as words, a marked word and its number, is printed as a
// cell's words are: the word looked up alone, the number beside it as it
// stands. The label's attribute, whole, is not looked up.
TEST(DelvarisReport, ABookmarkGivenAsWordsHasItsMarkedWordInThePrintoutLanguage) {
    Prepared p;
    p.Walk(R"(<bookmark label="Results 17" level="1" position="40"><msg>Results</msg> 17</bookmark>)");
    EXPECT_EQ(p.provider.asked, (std::vector<std::string>{"Results"}));
    testsupport::TempDir dir;
    const auto pdf = Save(p.report, dir);
    const std::string xml = Shell("pdftohtml -xml -i -q -stdout " + Quote(pdf));
    EXPECT_NE(xml.find(">Ergebnisse 17</item>"), std::string::npos) << xml;
}

TEST(DelvarisReport, XmlCellWrapsInsideItsWidthAndRestoresMargins) {
    Prepared p;
    p.report.SetX(40);
    const double right = p.report.GetRightMargin();
    p.Walk(
        R"(<xmlcell width="50">A <b>formatted</b> text that is long enough to wrap several times inside fifty millimetres, with a <msg>Permeate flow</msg>.</xmlcell>)");
    EXPECT_DOUBLE_EQ(p.report.GetLeftMargin(), 10);
    EXPECT_DOUBLE_EQ(p.report.GetRightMargin(), right);
    EXPECT_DOUBLE_EQ(p.report.GetX(), 10);
    EXPECT_GT(p.report.GetY(), 30 + 3 * 4 - 1e-9); // at least four lines of 4
    testsupport::TempDir dir;
    const auto pdf = Save(p.report, dir);
    bool translated = false;
    for (const Word& w : Words(pdf)) {
        if (w.yMin / kMm < 29.5) continue;           // header
        EXPECT_GE(w.xMin / kMm, 10 - 0.2) << w.text; // starts at the left margin, not at x 40
        EXPECT_LE(w.xMax / kMm, 60 + 0.2) << w.text;
        translated = translated || w.text.rfind("Permeatstrom", 0) == 0;
    }
    EXPECT_TRUE(translated);
}

// Diagrams are drawn without page breaks; afterwards breaks are on again
// with the bottom margin the report had, whatever the diagram did to it and
// however it ended, also for a type without a handler.
TEST(DelvarisReport, DiagramsRestoreTheBottomMargin) {
    Prepared p;
    std::vector<std::string> seen;
    bool breakDuring = true;
    p.report.RegisterDiagramHandler(wxS("PASS"), [&](const wxXmlNode*, const wxPoint& at, double width) {
        seen.push_back(fmt::format("{} {} {}", at.x, at.y, width));
        breakDuring = p.report.GetAutoPageBreak();
        p.report.SetAutoPageBreak(false, 0);
    });
    p.report.RegisterDiagramHandler(wxS("fails"), [&](const wxXmlNode*, const wxPoint&, double) {
        p.report.SetAutoPageBreak(true, 17);
        throw std::runtime_error("diagram failed");
    });
    const struct {
        const char* name;
        const char* xml;
    } cases[] = {
        {"a diagram that changes the margin", R"(<diagram type="Pass" x="20.7" y="50" width="100"/>)"},
        {"a width with a decimal point", R"(<diagram type="pass" width="12.5"/>)"},
        {"a type without a handler", R"(<diagram type="unknown" x="1" y="1" width="1"/>)"},
        {"a diagram that throws", R"(<diagram type="fails"/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a diagram that throws")
            EXPECT_THROW(p.Walk(c.xml), std::runtime_error);
        else
            p.Walk(c.xml);
        EXPECT_TRUE(p.report.GetAutoPageBreak());
        EXPECT_DOUBLE_EQ(p.report.GetBreakMargin(), 5);
    }
    // Without "x" a diagram stands at x 0; without "y" at the current y.
    EXPECT_EQ(seen, (std::vector<std::string>{"20 50 100", "0 30 0"}));
    EXPECT_FALSE(breakDuring);
    // A cell that reaches into the last 5 mm goes to the next page.
    p.report.SetXY(10, p.report.GetPageHeight() - 8);
    const int page = p.report.PageNo();
    p.report.Cell(20, 4, wxS("last"));
    EXPECT_EQ(p.report.PageNo(), page + 1);
}

TEST(DelvarisReport, ClosePdfPathPaintsByStyleAndFillingRule) {
    struct {
        int style, rule;
        const char* paint;
    } cases[] = {{1, PDF_FILL_ODDEVEN, "S"},  {2, PDF_FILL_ODDEVEN, "f*"}, {2, PDF_FILL_WINDING, "f"},
                 {3, PDF_FILL_ODDEVEN, "B*"}, {3, PDF_FILL_WINDING, "B"},  {0, PDF_FILL_ODDEVEN, "n"},
                 {7, PDF_FILL_WINDING, "n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Prepared p;
        p.report.SetFillingRule(c.rule);
        p.report.MoveTo(20, 40);
        p.report.LineTo(40, 40);
        p.report.LineTo(30, 60);
        p.report.ClosePdfPath(c.style);
        const auto& log = p.Log();
        ASSERT_GE(log.size(), 2U);
        EXPECT_EQ(log[log.size() - 2], "h");
        EXPECT_EQ(log.back(), c.paint);
        EXPECT_EQ(p.report.GetFillingRule(), c.rule);
    }
}

TEST(DelvarisReport, TransformWithYAxisMirrorsFirstAndUnitSwitchMovesNothing) {
    Prepared p;
    p.report.TransformWithYAxis(1, 0, 0, 1, 0, 0);
    const auto& log = p.Log();
    ASSERT_GE(log.size(), 2U);
    EXPECT_EQ(log[log.size() - 2], "cm 1 0 0 -1 0 0");
    EXPECT_EQ(log.back(), "cm 1 0 0 1 0 0");

    p.report.SetXY(20, 30);
    p.report.SetUnit(wxS("pt"));
    EXPECT_DOUBLE_EQ(p.report.GetScaleFactor(), 1);
    EXPECT_DOUBLE_EQ(p.report.GetX(), 20);
    EXPECT_DOUBLE_EQ(p.report.GetY(), 30);
    p.report.SetUnit(wxS("mm"));
    EXPECT_DOUBLE_EQ(p.report.GetScaleFactor(), kMm);
}

TEST(DelvarisReport, BuildsAddTheDisclaimerPageAndReportWriteFailures) {
    testsupport::TempDir dir;
    TableProvider provider;
    {
        DelvarisReportConfig config;
        config.pdfFileName = wxString::FromUTF8(dir.File("saved.pdf").string());
        TestReport report(std::move(config), provider);
        auto doc = Parse("<r><page/><projecttype>ROCC</projecttype></r>");
        EXPECT_TRUE(report.CreateAndSaveFile(doc->GetRoot()));
        EXPECT_EQ(report.calls,
                  (std::vector<std::string>{"disclaimer header on page 2", "disclaimer text", "closed-circuit note"}));
        EXPECT_NE(PdfInfo(dir.File("saved.pdf")).find("Pages:           2"), std::string::npos);
    }
    {
        DelvarisReportConfig config;
        config.pdfFileName = wxS("/dev/full");
        TestReport report(std::move(config), provider);
        auto doc = Parse("<r/>");
        EXPECT_FALSE(report.CreateAndSaveFile(doc->GetRoot()));
        EXPECT_EQ(report.calls.size(), 2U); // no closed-circuit note
    }
    {
        TestReport report(DelvarisReportConfig(), provider);
        auto doc = Parse("<r/>");
        report.Create(doc->GetRoot());
        EXPECT_FALSE(report.IsClosed());
        EXPECT_EQ(report.PageNo(), 1);
    }
}

namespace {

/// A report tree of `pages` pages, each of twenty framed cells.
std::unique_ptr<wxXmlNode> PagesOfCells(int pages) {
    auto root = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxS("report"));
    wxXmlNode* last = nullptr;
    const auto add = [&](wxXmlNode* node) {
        if (last)
            root->InsertChildAfter(node, last);
        else
            root->AddChild(node);
        last = node;
    };
    for (int page = 1; page <= pages; ++page) {
        add(new wxXmlNode(wxXML_ELEMENT_NODE, wxS("page")));
        auto* at = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("setxy"));
        at->AddAttribute(wxS("x"), wxS("10"));
        at->AddAttribute(wxS("y"), wxS("35"));
        add(at);
        for (int cell = 0; cell < 20; ++cell) {
            auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("cell"));
            node->AddAttribute(wxS("width"), wxS("60"));
            node->AddAttribute(wxS("height"), wxS("6"));
            node->AddAttribute(wxS("border"), wxS("LTRB"));
            if (cell % 4 == 3) node->AddAttribute(wxS("ln"), wxS("1"));
            node->AddChild(
                new wxXmlNode(wxXML_TEXT_NODE, wxString(), wxString::Format(wxS("Value %d.%d m3/h"), page, cell)));
            add(node);
        }
    }
    return root;
}

/// The process's resident memory now (VmRSS) or at its peak (VmHWM), in MiB.
double ResidentMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field) + 1)) / 1024;
    return 0;
}

/// Starts measuring the peak of resident memory again from now on; the
/// memory resident now.
double ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return ResidentMiB("VmRSS");
}

} // namespace

// A report of thousands of pages holds a few of them at a time: finished
// pages are written to the file as they finish and leave memory, and each
// page still shows its number of the right total in its header. The report
// of 2,000 pages of framed cells takes less than 24 MiB more memory at its
// peak than the one of 400 (measured: 7 MiB; its file is some 6 MiB
// larger), and every page of it reads "n/2001" (with the disclaimer page).
// In a child process with 1 GiB and 120 s of processor time. Before, every
// page was kept until the document was written: 52 MiB more (and 3.0 GB
// for a report of 4,145 pages).
TEST(DelvarisReport, ThousandsOfPagesTakeTheMemoryOfAFewAndKeepTheirTotals) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testsupport::OneHeapInChildren oneHeap;
    EXPECT_EXIT(
        RunWithin(
            1024, 120,
            [] {
                TableProvider provider;
                /// The report of so many pages written to `pdf`; the
                /// memory it took at its peak beyond what was resident before.
                const auto report = [&](int pages, const std::filesystem::path& pdf) {
                    auto tree = PagesOfCells(pages);
                    const double before = ResetPeak();
                    DelvarisReport document(FixtureConfig(), provider);
                    const wxMemoryOutputStream& out = document.CreateReport(std::move(tree));
                    const double took = ResidentMiB("VmHWM") - before;
                    return testsupport::WriteFileBytes(
                               pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()),
                                                out.GetLength()))
                               ? took
                               : -1.0;
                };
                testsupport::TempDir dir;
                const double few = report(400, dir.File("few.pdf"));
                const auto pdf = dir.File("many.pdf");
                const double many = report(2000, pdf);
                std::cerr << "the report of 400 pages took " << few << " MiB, of 2,000 pages " << many << " MiB\n";
                bool right = few > 0 && many > 0 && many - few < 24 &&
                             PdfInfo(pdf).find("Pages:           2001\n") != std::string::npos;
                // Every page's header, in order.
                const std::string text = Shell("pdftotext -layout " + Quote(pdf) + " -");
                std::size_t begin = 0;
                for (int page = 1; page <= 2001 && right; ++page) {
                    const std::size_t end = text.find('\f', begin);
                    const std::string pageText = text.substr(begin, end - begin);
                    if (!std::regex_search(pageText, std::regex("(^|\\s)" + std::to_string(page) + "/2001(\\s|$)"))) {
                        std::cerr << "page " << page << ":\n" << pageText.substr(0, 400) << "\n";
                        right = false;
                    }
                    begin = end + 1;
                }
                return right;
            }),
        ::testing::ExitedWithCode(0), "");
}

// Rows that go on over pages go on below their running head: the column
// headings (cells marked as the head) and the line that says where the
// rows stand (marked as the place), at the top of each page they go on
// to, the place the one of that page's first row; neither stands on a page
// after something else ended the rows, nor on the disclaimer's. Before, an
// appendix page went on with rows under no headings and no place: a reader
// of "stage | feed.flow | 111.00 m³/h" on page 11 had to leaf back to find
// which pass and stage it belongs to.
TEST(DelvarisReport, RowsGoOnBelowTheirRunningHead) {
    std::string xml = "<cell width=\"60\" height=\"5\" repeat=\"head\"><msg>Group</msg></cell>"
                      "<cell width=\"60\" height=\"5\" ln=\"1\" repeat=\"head\"><msg>Value</msg></cell>";
    for (int g = 1; g <= 3; ++g) {
        xml += fmt::format("<cell width=\"0\" height=\"10\" repeat=\"place\"/><ln height=\"0\"/>"
                           "<cell width=\"200\" height=\"5\" ln=\"1\" repeat=\"place\">place {}</cell>",
                           g);
        for (int r = 0; r < 37; ++r)
            xml += fmt::format("<cell width=\"60\" height=\"5\">row{}.{}</cell><cell width=\"60\" height=\"5\" "
                               "ln=\"1\">{}</cell>",
                               g, r, r);
    }
    // Rows after the running head ended.
    xml += "<xmlcell width=\"270\">The end.</xmlcell>";
    for (int r = 0; r < 60; ++r) xml += fmt::format("<cell width=\"60\" height=\"5\" ln=\"1\">late{}</cell>", r);
    Prepared p;
    p.Walk(xml);
    const int last = p.report.PageNo();
    ASSERT_GE(last, 4);
    int endPage = 0;
    std::string place;
    for (int page = 1; page <= last; ++page) {
        SCOPED_TRACE(page);
        const auto& log = p.report.GetOperationLog(page);
        std::vector<std::string> texts;
        for (const std::string& entry : log)
            if (entry.rfind("text ", 0) == 0) texts.push_back(entry.substr(5));
        const auto at = [&texts](const std::string& prefix) {
            return std::find_if(texts.begin(), texts.end(),
                                [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
        };
        const auto firstRow = at("row");
        if (at("The end.") != texts.end()) endPage = page;
        if (page > 1 && firstRow != texts.end() && !endPage) {
            // The head, then the place of the page's first row, then the row.
            const auto group = at("Group");
            ASSERT_NE(group, texts.end());
            EXPECT_LT(group, firstRow);
            const std::string rowPlace = "place " + firstRow->substr(3, 1);
            const auto shown = at("place ");
            ASSERT_NE(shown, texts.end());
            EXPECT_EQ(*shown, rowPlace);
            EXPECT_LT(shown, firstRow);
            EXPECT_EQ(std::count(texts.begin(), texts.end(), "Group"), 1);
        }
        if (endPage && page > endPage) {
            EXPECT_EQ(at("Group"), texts.end());
            EXPECT_EQ(at("place "), texts.end());
        }
    }
    EXPECT_GT(last, endPage);
    // The disclaimer's page after rows with a head shows none of it.
    Prepared q;
    q.Walk("<cell width=\"60\" height=\"5\" ln=\"1\" repeat=\"head\">Group</cell>"
           "<cell width=\"60\" height=\"5\" ln=\"1\">row</cell>");
    q.report.AddDisclaimer();
    EXPECT_EQ(Count(q.Log(), "text Group"), 0);
}

// The host learns of pages the document's writer refused, as of parts cut
// short: each by the part whose page it is. Before, they were only logged
// and the report was said to be whole.
TEST(DelvarisReport, PagesTheWriterRefusesAreTheirPartsMissingPages) {
    // In a child: a font the font library failed to make stays failed in
    // its process (cairo keeps the face in error), which would spoil the
    // texts of later tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(1024, 60,
                                   [] {
                                       TableProvider provider;
                                       TestReport report(FixtureConfig(), provider);
                                       // A text at a size the font library refuses to make: the
                                       // writer refuses its page.
                                       report.RegisterDiagramHandler(
                                           wxS("refused"), [&report](const wxXmlNode*, const wxPoint&, double) {
                                               PdfDC dc(&report, 100, 100);
                                               dc.SetFont(wxFont(wxFontInfo(12).FaceName(wxS("DejaVu Sans"))));
                                               dc.DrawText(wxS("refused"), 10, 10);
                                               dc.SetFont(wxFont(wxFontInfo(70000).FaceName(wxS("DejaVu Sans"))));
                                               dc.DrawText(wxS("b"), 10, 100);
                                           });
                                       const auto doc = Parse(
                                           R"(<report><reportpart module="RO" bytes="0"/><page/><setxy x="10" y="33"/>)"
                                           R"(<cell width="50" height="5">first</cell><page/>)"
                                           R"(<diagram type="refused" width="50"/>)"
                                           R"(<reportpart module="UF" bytes="0"/><page/>)"
                                           R"(<cell width="50" height="5">whole</cell></report>)");
                                       const wxMemoryOutputStream& bytes = report.CreateReport(doc->GetRoot());
                                       const auto& cut = report.CutParts();
                                       const bool right =
                                           bytes.GetLength() > 0 && report.PagesWrittenEmpty() == std::vector<int>{2} &&
                                           cut.size() == 1 && cut[0].module == "RO" &&
                                           cut[0].reason == "Pages of it could not be written and are printed empty." &&
                                           cut[0].detail == "page 2";
                                       if (!right)
                                           for (const auto& part : cut)
                                               std::cerr << part.module << ": " << part.reason << " (" << part.detail
                                                         << ")\n";
                                       return right;
                                   }),
                ::testing::ExitedWithCode(0), "");
}
