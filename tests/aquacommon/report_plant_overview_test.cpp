// Plant overviews in a report: the image archive fixture and the plant
// drawing as a file, with project values put into their texts, found back in
// the PDF with pdftotext; step numbers, file names the report refuses, and
// where the drawing lands.
#include "report_test_support.h"
#include "svg_test_support.h"

#include <aquacommon/ipoparser.h>
#include <aquacommon/report/report_controller.h>
#include <aquacommon/report/report_work.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquacommon/work_meter.h>

#include <testsupport/hostile_drawings.h>
#include <testsupport/paths.h>

#include "log_capture.h"

#include <algorithm>
#include <filesystem>

using namespace reporttest;

namespace {

/// Runs in a folder holding data/aquabase.zrc and data/svg/plant.svg, the
/// way the report finds them below the current directory.
class PlantOverview : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = std::filesystem::current_path();
        const auto data = m_dir.Path() / "data";
        std::filesystem::create_directories(data / "svg");
        std::filesystem::copy_file(testsupport::Fixture("report/plant/aquabase.zrc"), data / "aquabase.zrc");
        std::filesystem::copy_file(testsupport::Fixture("report/plant/svg/plant.svg"), data / "svg" / "plant.svg");
        std::filesystem::copy_file(testsupport::Fixture("report/plant/svg/plant.svg"), data / "plant.svg");
        std::filesystem::current_path(m_dir.Path());
        m_ceilings = aquacommon::WorkMeter::CeilingsReached();
    }
    void TearDown() override {
        std::filesystem::current_path(m_saved);
        // The drawings are honest: none came near the ceiling of processor
        // time beneath its meter.
        EXPECT_EQ(aquacommon::WorkMeter::CeilingsReached(), m_ceilings);
    }

    /// Builds the report from the XML and writes it; returns the file.
    std::filesystem::path Build(const std::string& xml, DelvarisReportConfig config = FixtureConfig(),
                                const std::string& name = "report.pdf") {
        TableProvider provider;
        DelvarisReport report(std::move(config), provider);
        auto doc = Parse(xml);
        const wxMemoryOutputStream& bytes = report.CreateReport(doc->GetRoot());
        const auto path = m_out.File(name);
        const auto* start = static_cast<const char*>(bytes.GetOutputStreamBuffer()->GetBufferStart());
        EXPECT_TRUE(testsupport::WriteFileBytes(path, std::string(start, bytes.GetLength())));
        svgtest::Keep(path, name);
        return path;
    }

    static std::string Overview(const std::string& filename, const std::string& extra = "") {
        return "<report><page/><plantoverview_xml filename='" + filename + "' stepid='1' x='0' y='5' w='270' h='150' " +
               extra +
               ">"
               "<replacement element='T_FEED' value='120.5 m³/h'/>"
               "<replacement element='T_PERMEATE' value='96.2 m³/h'/>"
               "<replacement element='T_RECOVERY' value='Recovery 80 %'/>"
               "</plantoverview_xml></report>";
    }

    testsupport::TempDir m_dir;
    testsupport::TempDir m_out;
    std::filesystem::path m_saved;
    unsigned long m_ceilings = 0;
};

/// A value for the project graphics that depends on the unit system.
class PermeateFlow : public TextReplaceMapping {
public:
    PermeateFlow() : TextReplaceMapping(wxS("T_PERMEATE")) {}
    wxString GetDisplayValue(const wxString& unitSystem) const override {
        return unitSystem == wxS("us") ? wxS("423.6 gpm") : wxString::FromUTF8("96.2 m³/h");
    }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

TEST_F(PlantOverview, FromTheImageArchiveWithProjectValues) {
    const auto pdf = Build(Overview("#zip:svg/plant.svg"), FixtureConfig(), "archive.pdf");
    const std::string page = pdftest::PageText(pdf, 1);
    for (const char* text :
         {"120.5 m³/h", "96.2 m³/h", "permeate", "Recovery 80 %", "feed tank", "concentrate", "RO plant"})
        EXPECT_TRUE(Has(page, text)) << text << "\n" << page;
    EXPECT_FALSE(Has(page, "###")) << page;

    // The 540 x 300 drawing fills 270 x 150 mm from (10, 35) mm, half a
    // millimetre a unit: its frame's sides and the pump's yellow at (200, 185).
    const wxImage image = pdftest::Render(pdf, 1, m_out);
    EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(image, 110, 127.5), 255, 204, 51)) << "pump";
    EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(image, 11, 100), 153, 170, 187, 60)) << "left frame";
    EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(image, 279, 100), 153, 170, 187, 60)) << "right frame";
    EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(image, 140, 36), 153, 170, 187, 60)) << "top frame";
    EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(image, 140, 184), 153, 170, 187, 60)) << "bottom frame";
    EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(image, 140, 187), 255, 255, 255)) << "below the drawing";
    // The tank's water: the gradient inside the tank's clip.
    const wxColour water = pdftest::PixelMm(image, 10 + 85 / 2.0, 35 + 210 / 2.0);
    EXPECT_TRUE(water.Blue() > 200 && water.Red() < 150) << water.GetAsString().utf8_string();
}

// A project value put into the drawing is printed as written: "{nb}" in it
// is no page count, which the report writes only in its page numbers.
TEST_F(PlantOverview, ThePageCountAliasInAValueIsPrintedAsWritten) {
    std::string xml = Overview("#zip:svg/plant.svg");
    xml.replace(xml.find("120.5 m³/h"), std::string("120.5 m³/h").size(), "Feed {nb} tank");
    const std::string page = pdftest::PageText(Build(xml, FixtureConfig(), "alias.pdf"), 1);
    EXPECT_TRUE(Has(page, "Feed {nb} tank")) << page;
    EXPECT_FALSE(Has(page, "Feed 1 tank")) << page;
}

TEST_F(PlantOverview, FileNamesBelowTheDataFolder) {
    struct Case {
        const char* filename;
        bool drawn;
    };
    const Case cases[] = {
        {"svg/plant.svg", true},
        {"/svg/plant.svg", true},
        {"plant.svg", true},
        {"/plant.SVG", false}, // no such file (names are case-sensitive)
        {"../data/plant.svg", false},
        {"svg/../plant.svg", false},
        {"/etc/passwd", false},
        {"//svg/plant.svg", false},
        {"svg/./plant.svg", false},
        {"svg\\plant.svg", false},
        {"svg/plant.xml", false},
        {".svg", false},
        {"", false},
        {"#zip:svg/plant.svg#zip:a", false},
        {"#zip:svg/none.svg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filename);
        testsupport::LogCapture log;
        const std::string page = pdftest::PageText(Build(Overview(c.filename)), 1);
        EXPECT_EQ(Has(page, "120.5 m³/h"), c.drawn) << page;
        EXPECT_EQ(Has(page, "RO plant"), c.drawn) << page;
        // Refusals and failed loads are reported at debug level only.
        const auto& messages = log.Messages();
        const bool reported =
            std::find(messages.begin(), messages.end(), wxS("Could not create Graphic")) != messages.end();
        EXPECT_EQ(reported, !c.drawn);
    }
}

TEST_F(PlantOverview, ProjectGraphicsByStep) {
    auto config = [] {
        DelvarisReportConfig c = FixtureConfig();
        const std::vector<std::shared_ptr<TextReplaceMapping>> mappings{std::make_shared<PermeateFlow>()};
        c.projectGraphics[wxS("{P-17}")].emplace_back("svg/plant.svg", "data/", "us", mappings);
        return c;
    };
    struct Case {
        const char* attributes;
        int drawings;
    };
    const Case cases[] = {
        {"projectuuid='{P-17}' stepid='1'", 1}, {"projectuuid='{P-17}' stepid='2'", 0},
        {"projectuuid='{P-17}' stepid='0'", 0}, {"projectuuid='{P-17}' stepid='-1'", 0},
        {"projectuuid='{P-99}' stepid='1'", 0}, {"stepid='1'", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        testsupport::LogCapture log;
        const std::string xml = std::string("<report><page/><plantoverview ") + c.attributes +
                                " w='135' h='75'/><plantoverview " + c.attributes + " y='80' w='135' h='75'/></report>";
        const std::string page =
            pdftest::PageText(Build(xml, config(), "steps-" + std::to_string(&c - cases) + ".pdf"), 1);
        // Drawn twice from the same graphic: each drawing starts from the loaded document.
        std::size_t count = 0;
        for (std::size_t at = page.find("423.6 gpm"); at != std::string::npos; at = page.find("423.6 gpm", at + 1))
            ++count;
        EXPECT_EQ(count, 2u * c.drawings) << page;
        EXPECT_FALSE(Has(page, "96.2")) << page; // the value for the graphic's own unit system
        const bool unknown = Has(c.attributes, "{P-99}");
        const auto& messages = log.Messages();
        EXPECT_EQ(std::find(messages.begin(), messages.end(), wxS("No graphic for project with UUID {P-99} found")) !=
                      messages.end(),
                  unknown);
    }
}

TEST_F(PlantOverview, StepNumbersAreRequired) {
    struct Case {
        const char* xml;
        const char* error;
    };
    const Case cases[] = {
        {"<plantoverview projectuuid='x'/>", "XSLT attribute stepid missing"},
        {"<plantoverview projectuuid='x' stepid=''/>", "XSLT attribute stepid missing"},
        {"<plantoverview projectuuid='x' stepid='abc'/>", "Invalid XSLT attribute stepid"},
        {"<plantoverview projectuuid='x' stepid='1.5'/>", "Invalid XSLT attribute stepid"},
        {"<plantoverview projectuuid='x' stepid='+-1'/>", "Invalid XSLT attribute stepid"},
        {"<plantoverview projectuuid='x' stepid='99999999999'/>", "Invalid XSLT attribute stepid"},
        {"<plantoverview_xml filename='#zip:svg/plant.svg'/>", "XSLT attribute stepid missing"},
        {"<plantoverview_xml filename='#zip:svg/plant.svg' stepid='abc'/>", "Invalid XSLT attribute stepid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        TableProvider provider;
        DelvarisReport report(FixtureConfig(), provider);
        auto doc = Parse(std::string("<report><page/>") + c.xml + "</report>");
        try {
            report.CreateReport(doc->GetRoot());
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST_F(PlantOverview, DefaultSizeAndThePositionStays) {
    // Without "w" and "h" the drawing is 270 x 190 mm; its 540 x 300 units
    // fit 270 wide (0.5 mm a unit), 150 high, centred in the 190: from
    // 35 + 20 mm down. A cell after it starts where the position was.
    const auto pdf = Build("<report><page/><setxy x='10' y='35'/><plantoverview_xml filename='svg/plant.svg' "
                           "stepid='7'/><cell width='50' height='5'>after the drawing</cell></report>");
    const wxImage image = pdftest::Render(pdf, 1, m_out);
    EXPECT_TRUE(pdftest::Near(pdftest::PixelMm(image, 110, 147.5), 255, 204, 51)) << "pump";
    const auto words = pdftest::Words(pdf);
    const pdftest::Word* after = pdftest::FindWord(words, "after", 1);
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->yMin * 25.4 / 72, 35, 2.5);
}

// From a stylesheet through the report pipeline: the replacement values
// reach the drawing translated into the printout language, an untranslated
// one as it is.
TEST_F(PlantOverview, ReplacementsArriveTranslatedThroughThePipeline) {
    testsupport::TempDir sheets;
    ASSERT_TRUE(testsupport::WriteFileBytes(sheets.File("general_specification.xsl"), R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><report><page/>
    <plantoverview_xml filename="#zip:svg/plant.svg" stepid="1" x="0" y="5" w="270" h="150">
      <replacement element="T_FEED" value="{/*/@feed}"/>
      <replacement element="T_RECOVERY" value="Recovery"/>
    </plantoverview_xml>
  </report></xsl:template>
</xsl:stylesheet>
)"));
    class Parser : public IPOParser {
    public:
        std::string GetTranslation(const std::string& language, const std::string& text) const override {
            return language == "de_DE" && text == "Recovery" ? "Ausbeute" : std::string();
        }
    };
    ProjectDataToXmlConverter::Input input;
    wxXmlDocument project;
    wxStringInputStream xml(wxS("<project feed=\"Feed 12\"/>"));
    ASSERT_TRUE(project.Load(xml));
    input.root = project.DetachRoot();
    input.xsltDirectory = wxString::FromUTF8(sheets.Path().string());
    TableProvider provider;
    ReportController controller(input, FixtureConfig(), provider);
    const wxMemoryOutputStream& bytes = controller.CreateReportTranslated({}, Parser(), "de_DE");
    const auto pdf = m_out.File("pipeline.pdf");
    ASSERT_TRUE(testsupport::WriteFileBytes(
        pdf,
        std::string(static_cast<const char*>(bytes.GetOutputStreamBuffer()->GetBufferStart()), bytes.GetLength())));
    const std::string page = pdftest::PageText(pdf, 1);
    EXPECT_TRUE(Has(page, "Ausbeute")) << page;
    EXPECT_TRUE(Has(page, "Feed 12")) << page;
    EXPECT_TRUE(Has(page, "RO plant")) << page;
    EXPECT_FALSE(Has(page, "Recovery")) << page;
}

// A plant drawing its meter stops is not drawn whole: the report says so on
// its last page, and the host learns it as of a part cut short.
TEST_F(PlantOverview, ADrawingItsMeterStopsMakesTheReportIncomplete) {
    ASSERT_TRUE(testsupport::WriteFileBytes(
        m_dir.Path() / "data" / "fanout.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>" +
            testsupport::hostile::Fanout("<rect id='l0' width='10' height='10' fill='#036'/>", 7) + "</svg>"));
    TableProvider provider;
    DelvarisReport report(FixtureConfig(), provider);
    auto doc = Parse(Overview("fanout.svg"));
    const wxMemoryOutputStream& bytes = report.CreateReport(doc->GetRoot());
    ASSERT_EQ(report.CutParts().size(), 1u);
    EXPECT_EQ(report.CutParts()[0].module, "");
    EXPECT_EQ(report.CutParts()[0].reason, "Its plant drawing stops where it reached the work the drawing may cost.");
    const auto path = m_out.File("fanout.pdf");
    const auto* start = static_cast<const char*>(bytes.GetOutputStreamBuffer()->GetBufferStart());
    ASSERT_TRUE(testsupport::WriteFileBytes(path, std::string(start, bytes.GetLength())));
    std::string last = pdftest::Shell("pdftotext " + pdftest::Quote(path) + " -");
    std::replace(last.begin(), last.end(), '\n', ' ');
    EXPECT_TRUE(Has(last, "This report is incomplete")) << last;
    EXPECT_TRUE(Has(last, "Its plant drawing stops where it reached the work the drawing may cost.")) << last;
}

// A plant drawing is charged to its part before it is drawn, at what
// copying and drawing it will cost at the least, from the loaded drawing's
// size: where its part has less left than that, the drawing is left out
// before any of that work, the host is told why, and the part goes on.
// Before, the drawing was drawn whole and charged afterwards, whatever its
// part had left: its part was cut short after the work.
TEST_F(PlantOverview, ADrawingDearerThanWhatItsPartHasLeftIsLeftOutBeforeItIsDrawn) {
    namespace work = aquacommon::report;
    const char* const kLeftOut =
        "Its plant drawing is left out: drawing it would cost more than the work its part has left.";
    wxXmlDocument loaded;
    ASSERT_TRUE(loaded.Load(wxString::FromUTF8((m_dir.Path() / "data" / "plant.svg").string())));
    const auto size = aquacommon::svg::SizeOfLoaded(&loaded);
    const double least = size.copy + aquacommon::svg::DrawingWork(size);
    ASSERT_GT(least, 20000);
    const std::string part = "<report><reportpart module='RO' bytes='0'/>";
    const std::string drawing = part + Overview("plant.svg").substr(std::string("<report>").size());
    const std::string without = part + "<page/></report>";
    // What the part's meter counted, the cuts, and the page's text.
    struct Built {
        double used = 0;
        std::vector<DelvarisReport::CutPart> cuts;
        std::string text;
    };
    const auto build = [&](const std::string& xml, double budget) {
        DelvarisReportConfig config = FixtureConfig();
        if (budget > 0) config.workRate = {0, budget, 1e9, 10e-9, 8, 0.125};
        TableProvider provider;
        DelvarisReport report(std::move(config), provider);
        auto doc = Parse(xml);
        const wxMemoryOutputStream& bytes = report.CreateReport(doc->GetRoot());
        const auto path = m_out.File("left-out.pdf");
        const auto* start = static_cast<const char*>(bytes.GetOutputStreamBuffer()->GetBufferStart());
        EXPECT_TRUE(testsupport::WriteFileBytes(path, std::string(start, bytes.GetLength())));
        Built built;
        built.used = report.PartsWork().empty() ? 0 : report.PartsWork()[0].used;
        built.cuts = report.CutParts();
        built.text = pdftest::PageText(path, 1);
        return built;
    };
    {
        SCOPED_TRACE("a part with less left than the drawing costs");
        // The page and the drawing's placing, and half of what it costs.
        const double budget = build(without, 0).used + work::kWorkPerDrawing + 4096 + least / 2;
        const Built plain = build(without, budget);
        const Built left = build(drawing, budget);
        ASSERT_EQ(left.cuts.size(), 1u);
        EXPECT_EQ(left.cuts[0].module, "RO");
        EXPECT_EQ(left.cuts[0].reason, kLeftOut);
        // Its placing charged (and its element walked), none of its copying
        // or drawing.
        EXPECT_GE(left.used - plain.used, work::kWorkPerDrawing);
        EXPECT_LT(left.used - plain.used, work::kWorkPerDrawing + 4096);
        EXPECT_FALSE(Has(left.text, "RO plant")) << left.text;
    }
    {
        SCOPED_TRACE("a part with enough left");
        const Built plain = build(without, 0);
        const Built drawn = build(drawing, 0);
        EXPECT_TRUE(drawn.cuts.empty());
        EXPECT_GE(drawn.used - plain.used, work::kWorkPerDrawing + least);
        EXPECT_TRUE(Has(drawn.text, "RO plant")) << drawn.text;
    }
}
