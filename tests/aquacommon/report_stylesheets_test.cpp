// The report stylesheets installed with the data (data/report): the pages
// each page-list bit chooses, numbers in the unit system with the decimal
// separator, and a whole report whose markup the PDF layer draws completely.
#include "report_test_support.h"

#include <aquacommon/ipoparser.h>
#include <aquacommon/messages/message_catalogues.h>
#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/report/report_controller.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace pdftest;
using namespace reporttest;

namespace {

using Input = ProjectDataToXmlConverter::Input;

wxXmlNode* ProjectTree(const std::string& name) {
    wxXmlDocument document;
    EXPECT_TRUE(document.Load(wxString::FromUTF8(testsupport::Fixture("report/project/" + name).string())));
    return document.DetachRoot();
}

Input SampleInput(const wxString& unitSystem = wxS("iso"), const wxString& separator = wxS(".")) {
    Input input;
    input.root = ProjectTree("general.xml");
    input.modules = {{ProjectTree("uf.xml"), wxS("UF")}, {ProjectTree("rocc.xml"), wxS("ROCC")}};
    input.unitSystem = unitSystem;
    input.decimalSeparator = separator;
    input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
    return input;
}

/// Frees the module trees a conversion left to the caller.
void FreeUnconverted(const Input& input, const std::vector<std::string>& converted) {
    for (const auto& module : input.modules)
        if (std::find(converted.begin(), converted.end(), module.module.utf8_string()) == converted.end())
            delete module.root;
}

std::vector<std::string> Bookmarks(const wxXmlNode* root) {
    std::vector<std::string> labels;
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
        if (child->GetName() == wxS("bookmark")) labels.push_back(child->GetAttribute("label").utf8_string());
    return labels;
}

/// All text below a node, blanks between the pieces.
std::string Texts(const wxXmlNode* node) {
    std::string text;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_TEXT_NODE) text += child->GetContent().utf8_string() + " ";
        text += Texts(child);
    }
    return text;
}

class NoParser : public IPOParser {
public:
    std::string GetTranslation(const std::string&, const std::string&) const override { return {}; }
};

class PlainFormatter : public MessageTextFormatter {
public:
    std::string Format(const std::string&, const std::string& text, const std::string&) override { return text; }
};

} // namespace

TEST(ReportStylesheets, PageListChoosesTheModulePages) {
    const std::vector<std::string> general{"Project information", "Feed water", "Project details"};
    const std::vector<std::string> design{"Closed-circuit RO: design"};
    const std::vector<std::string> stages{"Closed-circuit RO: stages", "Pass 1", "Pass 2"};
    const std::vector<std::string> notes{"Closed-circuit RO: notes"};
    const std::vector<std::string> appendix{"Closed-circuit RO: all values"};
    auto join = [](std::initializer_list<std::vector<std::string>> lists) {
        std::vector<std::string> all;
        for (const auto& list : lists) all.insert(all.end(), list.begin(), list.end());
        return all;
    };
    const struct {
        int pageList;
        std::vector<std::string> bookmarks;
        int pages;
    } cases[] = {
        {0, general, 2},
        {1, join({general, design}), 3},
        {2, join({general, stages}), 3},
        {4, join({general, notes}), 3},
        {8, join({general, appendix}), 3},
        {5, join({general, design, notes}), 4},
        {16, general, 2},
        {-1, join({general, design, stages, notes, appendix}), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageList);
        const Input input = SampleInput();
        const auto tree = ProjectDataToXmlConverter(input, {{"ROCC", c.pageList, "module_report.xsl"}}).GetAsXml();
        FreeUnconverted(input, {"ROCC"});
        EXPECT_EQ(Bookmarks(tree.get()), c.bookmarks);
        int pages = 0;
        for (const wxXmlNode* child = tree->GetChildren(); child; child = child->GetNext())
            pages += child->GetName() == wxS("page");
        EXPECT_EQ(pages, c.pages);
    }
}

TEST(ReportStylesheets, NumbersInTheUnitSystemWithTheDecimalSeparator) {
    const struct {
        const char* unitSystem;
        const char* separator;
        std::vector<std::string> shown;
    } cases[] = {
        {"iso", ".", {"110.00 m³/h", "11.20 bar", "85.00 %", "48.80 m³/h", "15.00 °C", "1.75 meq/l"}},
        {"iso", ",", {"110,00 m³/h", "11,20 bar", "85,00 %", "48,80 m³/h", "15,00 °C"}},
        {"us", ",", {"484,32 gpm", "162,44 psi", "85,00 %", "214,86 gpm", "59,00 °F", "1,75 meq/l"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unitSystem) + " " + c.separator);
        const Input input = SampleInput(wxString::FromUTF8(c.unitSystem), wxString::FromUTF8(c.separator));
        const auto tree = ProjectDataToXmlConverter(input, {{"ROCC", -1, "module_report.xsl"}}).GetAsXml();
        FreeUnconverted(input, {"ROCC"});
        const std::string text = Texts(tree.get());
        for (const std::string& shown : c.shown) EXPECT_NE(text.find(shown), std::string::npos) << shown;
        EXPECT_NE(text.find("Unit system " + std::string(c.unitSystem)), std::string::npos) << text;
    }
}

// The sample report: every markup tag and attribute the stylesheets emit is
// drawn (the PDF layer reports anything else), the module messages, the
// diagrams and the disclaimer page with the closed-circuit note.
TEST(ReportStylesheets, SampleReportIsDrawnCompletely) {
    testsupport::TempDir dir;
    WarningLog log;
    TableProvider provider;
    NoParser parser;
    DelvarisReportConfig config = FixtureConfig();
    config.messageFormatter = std::make_unique<PlainFormatter>();
    ReportController controller(SampleInput(), std::move(config), provider);
    const wxMemoryOutputStream& out = controller.CreateReportTranslated(
        {{"UF", 1 | 4, "module_report.xsl"}, {"ROCC", -1, "module_report.xsl"}}, parser, "en_GB");
    EXPECT_EQ(log.warnings, std::vector<std::string>{});
    const auto pdf = dir.File("sample.pdf");
    ASSERT_TRUE(testsupport::WriteFileBytes(
        pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));

    // General: information and appendix; UF: design, notes; ROCC: design,
    // stages, notes, appendix; the disclaimer.
    EXPECT_NE(PdfInfo(pdf).find("Pages:           9"), std::string::npos) << PdfInfo(pdf);
    const std::string text = Shell("pdftotext " + Quote(pdf) + " -");
    for (const char* expected : {"Project information", "J. Müller & Partner", "HCO3", "Ultrafiltration: notes",
                                 "Closed-circuit RO: stages", "Disclaimer", "for more information."})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    auto notes = messages::CreateMessageManager("ROCC");
    notes->SetActive({5});
    for (const std::string& message : notes->ActiveTexts())
        EXPECT_NE(text.find(message.substr(0, 40)), std::string::npos) << message;
    // The three UF pictures, each at 640 x 360 pixels.
    const std::string images = Shell("pdfimages -list " + Quote(pdf));
    int pictures = 0;
    std::istringstream lines(images);
    for (std::string line; std::getline(lines, line);)
        pictures += std::regex_search(line, std::regex(R"(\bimage\s+640\s+360\s)"));
    EXPECT_EQ(pictures, 3) << images;
}

namespace {

/// The first detail of the class and name below `node`; null when there is none.
wxXmlNode* FindDetail(wxXmlNode* node, const wxString& detailClass, const wxString& name) {
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() == wxS("detail") && child->GetAttribute(wxS("class")) == detailClass &&
            child->GetAttribute(wxS("name")) == name)
            return child;
        if (wxXmlNode* found = FindDetail(child, detailClass, name)) return found;
    }
    return nullptr;
}

/// The first element of the name below `node`.
wxXmlNode* FindElement(wxXmlNode* node, const wxString& name) {
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() == name) return child;
        if (wxXmlNode* found = FindElement(child, name)) return found;
    }
    return nullptr;
}

/// Sets a detail's value, adding the detail (a string) to the first
/// "details" element below `root` when it has none.
void SetDetail(wxXmlNode* root, const wxString& detailClass, const wxString& name, const wxString& value) {
    wxXmlNode* detail = FindDetail(root, detailClass, name);
    if (!detail) {
        detail = new wxXmlNode(FindElement(root, wxS("details")), wxXML_ELEMENT_NODE, wxS("detail"));
        for (const auto& [key, text] : {std::pair{"class", detailClass},
                                        {"name", name},
                                        {"type", wxS("string")},
                                        {"unit", wxS("n/a")},
                                        {"rangeflag", wxS("0")}})
            detail->AddAttribute(wxString::FromUTF8(key), text);
    }
    if (detail->HasAttribute(wxS("value"))) detail->DeleteAttribute(wxS("value"));
    detail->AddAttribute(wxS("value"), value);
}

/// Whether the sample report's document was written with its nine pages
/// and the texts around a project's text "Harbour ... works" (which shows
/// with U+FFFD): the first page's table, the overview diagram's labels
/// drawn after the chemical, the notes and the disclaimer at the end. For
/// the child of a death test: what is missing goes to the standard error.
bool WrittenWhole(const wxMemoryOutputStream& out) {
    std::cerr << out.GetLength() << " bytes" << std::endl;
    testsupport::TempDir dir;
    const auto pdf = dir.File("report.pdf");
    if (!testsupport::WriteFileBytes(
            pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())))
        return false;
    const std::string info = PdfInfo(pdf);
    bool whole = info.find("Pages:           9") != std::string::npos;
    const std::string text = Shell("pdftotext " + Quote(pdf) + " -");
    for (const char* expected :
         {"Project information", "HCO3", "P1.1", "F2.1", ": notes", "for more information.", "Harbour \uFFFD works"})
        if (text.find(expected) == std::string::npos) {
            std::cerr << "missing: " << expected << "\n";
            whole = false;
        }
    if (!whole) std::cerr << info << std::endl;
    return whole;
}

} // namespace

TEST(ReportStylesheets, ACharacterTheWriterRefusesSpoilsNothingOfTheReport) {
    // Noncharacters are legal XML but for U+FFFE and U+FFFF, so an exchange
    // file carries them into a project's texts; the document's writer
    // refuses a text that holds one, and a metadata entry or a bookmark
    // that does cost the whole document. In each text of a project that
    // reaches the report (through the stylesheets into cells, headings and
    // bookmarks, the overview diagram, the page header and the document's
    // metadata), one of them (U+FFFE and U+FFFF through the stylesheets
    // once): the report keeps its nine pages and the texts around, with the
    // character written as U+FFFD. Each report is made in a child process
    // with 1 GiB and 60 s of processor time; before, each was written as 0
    // bytes, lost the rest of a page or a diagram, or was not made at all (a
    // character XML does not take).
    struct Case {
        const char* name;
        std::function<void(Input&, DelvarisReportConfig&, const wxString&)> put;
        char32_t character;
    };
    const auto general = [](const char* detailClass, const char* name) {
        return [=](Input& input, DelvarisReportConfig&, const wxString& value) {
            SetDetail(input.root, wxString::FromUTF8(detailClass), wxString::FromUTF8(name), value);
        };
    };
    const auto module = [](const char* detailClass, const char* name) {
        return [=](Input& input, DelvarisReportConfig&, const wxString& value) {
            SetDetail(input.modules[1].root, wxString::FromUTF8(detailClass), wxString::FromUTF8(name), value);
        };
    };
    const auto titles = [](Input&, DelvarisReportConfig& config, const wxString& value) {
        config.projectTitle = value;
        config.longTitle = value;
        config.shortTitle = value;
        config.projectAgent = value;
        config.author = value;
    };
    const Case cases[] = {
        {"the customer", general("project", "customer"), 0xFDD0},
        {"the customer", general("project", "customer"), 0xFFFE},
        {"the location", general("project", "location"), 0x1FFFE},
        {"the project's title", general("project", "prj.title"), 0xFDD0},
        {"a liquid's name", general("liquid", "name"), 0x1FFFE},
        {"a liquid's name", general("liquid", "name"), 0xFFFF},
        {"a module's title (headings and bookmarks)", module("project", "title"), 0xFDD0},
        {"the chemical of the overview diagram", module("overview", "chemical"), 0x1FFFE},
        {"the report's titles (page header and metadata)", titles, 0xFFFE},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} with U+{:04X}", c.name, static_cast<std::uint32_t>(c.character)));
        EXPECT_EXIT(pdftest::RunWithin(1024, 60,
                                       [&] {
                                           TableProvider provider;
                                           NoParser parser;
                                           DelvarisReportConfig config = FixtureConfig();
                                           config.messageFormatter = std::make_unique<PlainFormatter>();
                                           Input input = SampleInput();
                                           c.put(input, config,
                                                 wxS("Harbour ") + wxString(wxUniChar(c.character)) + wxS(" works"));
                                           ReportController controller(std::move(input), std::move(config), provider);
                                           const wxMemoryOutputStream& out = controller.CreateReportTranslated(
                                               {{"UF", 1 | 4, "module_report.xsl"}, {"ROCC", -1, "module_report.xsl"}},
                                               parser, "en_GB");
                                           return WrittenWhole(out);
                                       }),
                    ::testing::ExitedWithCode(0), "");
    }
}
