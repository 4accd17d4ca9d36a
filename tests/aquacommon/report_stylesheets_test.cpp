// The report stylesheets installed with the data (data/report): the pages
// each page-list bit chooses, numbers in the unit system with the decimal
// separator, a whole report whose markup the PDF layer draws completely, and
// what a report costs when its project holds long texts or many details.
#include "report_test_support.h"

#include <aquacommon/ipoparser.h>
#include <aquacommon/messages/message_catalogues.h>
#include <aquacommon/printable_text.h>
#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/report/report_controller.h>
#include <aquacommon/xslt_transformer.h>

#include "report/xml_text.h"

#include <testsupport/allowance_scale.h>
#include <testsupport/busy_cores.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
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
    for (const wxXmlNode* child : WalkedChildren(root))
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

/// A text of about `length` letters in words of one to ten, each followed by
/// a blank, or (without blanks) one word of them all; the same every time.
wxString LongText(size_t length, bool blanks, unsigned seed) {
    std::string text;
    text.reserve(length);
    unsigned state = seed;
    const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    while (text.size() < length) {
        const unsigned letters = blanks ? 1 + next() % 10 : 1;
        for (unsigned i = 0; i < letters; ++i) text += static_cast<char>('a' + next() % 26);
        if (blanks) text += ' ';
    }
    text.resize(length);
    return wxString::FromUTF8(text);
}

/// The project's details element of the general tree.
wxXmlNode* ProjectDetails(wxXmlNode* general) {
    for (wxXmlNode* project = general->GetChildren(); project; project = project->GetNext())
        if (project->GetName() == wxS("project"))
            for (wxXmlNode* child = project->GetChildren(); child; child = child->GetNext())
                if (child->GetName() == wxS("details")) return child;
    return nullptr;
}

/// Appends detail elements after the last child of `details`.
void AppendDetails(wxXmlNode* details, const std::vector<std::vector<std::pair<const char*, wxString>>>& rows) {
    wxXmlNode* last = details->GetChildren();
    while (last && last->GetNext()) last = last->GetNext();
    for (const auto& attributes : rows) {
        auto* detail = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("detail"));
        for (const auto& [name, value] : attributes) detail->AddAttribute(wxString::FromUTF8(name), value);
        detail->SetParent(details);
        if (last)
            last->SetNext(detail);
        else
            details->SetChildren(detail);
        last = detail;
    }
}

/// Appends `count` results, "value000000" on, to the project's details: the
/// largest project a load accepts holds 310,000 of them.
void AppendResults(wxXmlNode* details, int count) {
    std::vector<std::vector<std::pair<const char*, wxString>>> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back({{"class", wxS("result")},
                        {"name", wxString::Format(wxS("value%06d"), i)},
                        {"type", wxS("double")},
                        {"unit", wxS("m3/h")},
                        {"value", wxString::Format(wxS("%d.%d"), 12 + i % 500, i % 10)}});
        if (rows.size() == 10000 || i + 1 == count) {
            AppendDetails(details, rows);
            rows.clear();
        }
    }
}

/// The sample report as the example host makes it, its headers titled with
/// the project title, written to `pdf`.
void WriteSampleReport(Input input, const std::filesystem::path& pdf) {
    wxString title = wxS("Desalination North");
    for (const wxXmlNode* detail = ProjectDetails(input.root)->GetChildren(); detail; detail = detail->GetNext())
        if (detail->GetAttribute(wxS("name")) == wxS("prj.title")) title = detail->GetAttribute(wxS("value"));
    DelvarisReportConfig config = FixtureConfig();
    config.longTitle = title + wxS(" - ultrafiltration and closed-circuit RO");
    config.shortTitle = wxS("Sample report");
    config.messageFormatter = std::make_unique<PlainFormatter>();
    TableProvider provider;
    NoParser parser;
    ReportController controller(std::move(input), std::move(config), provider);
    const wxMemoryOutputStream& out = controller.CreateReportTranslated(
        {{"UF", 1 | 4, "module_report.xsl"}, {"ROCC", 1 | 2 | 4, "module_report.xsl"}}, parser, "en_GB");
    if (!testsupport::WriteFileBytes(
            pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())))
        throw std::runtime_error("the report was not written");
}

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
        {"us", ",", {"484,32 gpm", "162,4 psi", "85,00 %", "214,86 gpm", "59,00 °F", "1,75 meq/l"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unitSystem) + " " + c.separator);
        const Input input = SampleInput(wxString::FromUTF8(c.unitSystem), wxString::FromUTF8(c.separator));
        const auto tree = ProjectDataToXmlConverter(input, {{"ROCC", -1, "module_report.xsl"}}).GetAsXml();
        FreeUnconverted(input, {"ROCC"});
        const std::string text = Texts(tree.get());
        for (const std::string& shown : c.shown) EXPECT_NE(text.find(shown), std::string::npos) << shown;
        // The system in words.
        EXPECT_NE(
            text.find(std::string("Unit system ") + (c.unitSystem == std::string("us") ? "US units" : "ISO units")),
            std::string::npos)
            << text;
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

// The sample report of a project whose texts or details are many: a field of
// a megabyte in each of the five project texts the report prints (also in
// the headers' title), with blanks and without, and 40,000 details (the
// appendix prints 10,000 of them and says how many more there are). Each in a child process with a bound on the memory
// the report may add and on its processor time (60 s under the address sanitizer). Before, the texts were laid out and
// written whole where they ran off the page, and the title shrunk to fit on every page: 41 s and 24 s; the details held
// their documents, their report tree and all pages at once in 498 MiB. Now the pages show the start of each text with
// blanks and the end of each right-aligned one without, in a second or two and 96 to 100 MiB of memory (110 to 122 MiB
// of address space); the details take 182 MiB (213 MiB), and 3.5 s of processor time, up to 12 s beside five copies of
// themselves on a machine busy with builds, when all 40,000 were printed (1,151 pages; 293 now). The child keeps its
// heap in one arena (testsupport::OneHeapInChildren): with an arena for
// each thread the report's parts and the text library's font sorting
// reserved 64 MiB of address space each, 245 MiB in all for the texts, and
// a thread started late found none left.
namespace {

/// The words below the header of each page (30 mm), as lines (a word as high
/// as the line's first word is on it, from the left), page after page.
std::vector<std::vector<Word>> BodyLines(std::vector<Word> words) {
    std::erase_if(words, [](const Word& w) { return w.yMin < 30 * kMm; });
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

TEST(ReportStylesheets, ASampleReportCostsWhatItPrints) {
    constexpr int kAppendixRows = 10000;
#if defined(__SANITIZE_ADDRESS__)
    // No room is limited there (see RunWithin): fewer details suffice.
    constexpr int kDetails = 5000, kDetailPages = 155;
    const auto seconds = [](unsigned) { return 60u; };
#else
    // The appendix prints 10,000 of them, then how many more there are,
    // the column headings again at the top of each of its pages.
    constexpr int kDetails = 40000, kDetailPages = 302;
    const auto seconds = [](unsigned s) { return s; };
#endif
    const char* const fields[] = {"prj.no", "prj.title", "customer", "location", "ac.agent"};
    struct Case {
        const char* name;
        bool blanks; ///< the texts of the fields, with or without blanks
        int details; ///< details added
        size_t memoryMiB;
        unsigned seconds;
        int pages;
    };
    // The first page's table shows the 4,096 characters kept of each text,
    // broken into lines, over the pages they need, and so does the
    // appendix, in its column.
    const Case cases[] = {
        {"five texts of a megabyte with blanks", true, 0, 192, seconds(10), 27},
        {"five texts of a megabyte without blanks", false, 0, 192, seconds(10), 27},
        {"40,000 details", true, kDetails, 320, seconds(30), kDetailPages},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testsupport::OneHeapInChildren oneHeap;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(pdftest::RunWithin(
                        c.memoryMiB, c.seconds,
                        [&] {
                            Input input = SampleInput();
                            wxXmlNode* details = ProjectDetails(input.root);
                            // What the pages show: the start of a text with
                            // blanks, the end of one without (its lines
                            // broken inside it).
                            std::vector<std::string> shown;
                            std::vector<std::vector<std::pair<const char*, wxString>>> rows;
                            if (c.details == 0) {
                                std::vector<wxString> texts;
                                for (unsigned i = 0; i < std::size(fields); ++i) {
                                    texts.push_back(LongText(1 << 20, c.blanks, i + 1));
                                    shown.push_back(
                                        (c.blanks ? texts.back().Left(24).BeforeLast(' ') : texts.back().Right(40))
                                            .utf8_string());
                                }
                                for (wxXmlNode* detail = details->GetChildren(); detail; detail = detail->GetNext())
                                    for (unsigned i = 0; i < std::size(fields); ++i)
                                        if (detail->GetAttribute(wxS("name")) == wxString::FromUTF8(fields[i])) {
                                            detail->DeleteAttribute(wxS("value"));
                                            detail->AddAttribute(wxS("value"), texts[i]);
                                        }
                                rows.push_back({{"class", wxS("project")},
                                                {"name", wxS("location")},
                                                {"type", wxS("string")},
                                                {"unit", wxS("n/a")},
                                                {"value", texts[3]}});
                            }
                            for (int i = 0; i < c.details; ++i)
                                rows.push_back({{"class", wxS("result")},
                                                {"name", wxString::Format(wxS("value%05d"), i)},
                                                {"type", wxS("double")},
                                                {"unit", wxS("m3/h")},
                                                {"value", wxString::Format(wxS("%d.%d"), 12 + i % 500, i % 10)}});
                            AppendDetails(details, rows);
                            rows.clear();
                            int all = 0;
                            for (const wxXmlNode* d = details->GetChildren(); d; d = d->GetNext()) ++all;
                            const std::string last = all > kAppendixRows
                                                         ? fmt::format("{} more details are not", all - kAppendixRows)
                                                         : fmt::format("value{:05}", c.details - 1);
                            testsupport::TempDir dir;
                            const auto pdf = dir.File("report.pdf");
                            WriteSampleReport(std::move(input), pdf);
                            // Of many details the first and the last, or the
                            // line saying how many more the appendix left
                            // out: it ends six pages before the report.
                            std::string text;
                            if (c.details > 0) {
                                shown = {"value00000", last};
                                text = PageText(pdf, 2) + PageText(pdf, c.pages - 6);
                                std::replace(text.begin(), text.end(), '\n', ' ');
                            } else {
                                // The words below the pages' headers, line
                                // after line, without the blanks: lines
                                // broken in the cells are one text again,
                                // also where a page broke them.
                                for (const auto& line : BodyLines(Words(pdf)))
                                    for (const Word& w : line) text += w.text;
                                for (std::string& part : shown) std::erase(part, ' ');
                            }
                            const std::string info = PdfInfo(pdf);
                            std::filesystem::remove_all(dir.Path());
                            bool whole = info.find("Pages:           " + std::to_string(c.pages)) != std::string::npos;
                            if (!whole) std::cerr << info;
                            for (const std::string& part : shown) {
                                if (text.find(part) != std::string::npos) continue;
                                std::cerr << "missing: " << part << "\n";
                                whole = false;
                            }
                            return whole;
                        }),
                    ::testing::ExitedWithCode(0), "");
        std::cerr << c.name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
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

namespace {

/// Sets an attribute of the first detail of the class and name below `root`.
void SetDetailAttribute(wxXmlNode* root, const wxString& detailClass, const wxString& name, const wxString& attribute,
                        const wxString& value) {
    wxXmlNode* detail = FindDetail(root, detailClass, name);
    ASSERT_NE(detail, nullptr) << detailClass << "/" << name;
    if (detail->HasAttribute(attribute)) detail->DeleteAttribute(attribute);
    detail->AddAttribute(attribute, value);
}

/// The sample report of ACharacterTheWriterRefusesSpoilsNothingOfTheReport
/// (nine pages: the UF design and notes, every page of the closed-circuit
/// part) with a project's texts put in by `put`; its bytes live as long as
/// the object.
class SampleReport {
public:
    using Reports = std::vector<ProjectDataToXmlConverter::ActiveReport>;
    const wxMemoryOutputStream& Make(const std::function<void(Input&, DelvarisReportConfig&)>& put,
                                     const Reports& reports = {{"UF", 1 | 4, "module_report.xsl"},
                                                               {"ROCC", -1, "module_report.xsl"}},
                                     const IPOParser* parser = nullptr) {
        DelvarisReportConfig config = FixtureConfig();
        config.messageFormatter = std::make_unique<PlainFormatter>();
        Input input = SampleInput();
        put(input, config);
        m_controller = std::make_unique<ReportController>(std::move(input), std::move(config), m_provider);
        return m_controller->CreateReportTranslated(reports, parser ? *parser : m_parser, "en_GB");
    }
    const ReportController& Controller() const { return *m_controller; }

private:
    TableProvider m_provider;
    NoParser m_parser;
    std::unique_ptr<ReportController> m_controller;
};

/// Whether the report was written with its pages (nine, or more where a
/// project's text flows on), the texts around a project's texts (the first
/// page's table, the overview diagram's labels drawn after the chemical,
/// the notes, the disclaimer at the end) and the three UF pictures. For the
/// child of a death test: what is missing goes to the standard error.
bool WrittenWithItsPages(const wxMemoryOutputStream& out, int pages = 9) {
    testsupport::TempDir dir;
    const auto pdf = dir.File("report.pdf");
    if (!testsupport::WriteFileBytes(
            pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())))
        return false;
    const std::string info = PdfInfo(pdf);
    bool whole = info.find("Pages:           " + std::to_string(pages) + "\n") != std::string::npos;
    if (!whole) std::cerr << info << std::endl;
    const std::string text = Shell("pdftotext " + Quote(pdf) + " -");
    for (const char* expected : {"Project information", "HCO3", "P1.1", "F2.1", ": notes", "for more information."})
        if (text.find(expected) == std::string::npos) {
            std::cerr << "missing: " << expected << "\n";
            whole = false;
        }
    const std::string images = Shell("pdfimages -list " + Quote(pdf));
    int pictures = 0;
    std::istringstream lines(images);
    for (std::string line; std::getline(lines, line);)
        pictures += std::regex_search(line, std::regex(R"(\bimage\s+640\s+360\s)"));
    if (pictures != 3) {
        std::cerr << "UF pictures: " << pictures << "\n" << images;
        whole = false;
    }
    return whole;
}

/// `count` times `unit`.
wxString Times(const wxString& unit, size_t count) {
    wxString text;
    text.reserve(unit.length() * count);
    for (size_t i = 0; i < count; ++i) text += unit;
    return text;
}

} // namespace

TEST(ReportStylesheets, AProjectsTextCostsTheReportWhatItShows) {
    // A project's text in each place the report shows it: the UF drawings'
    // labels (drawn on a graphics context), the overview diagram's chemical
    // (through the PDF device context), the first page's table and the
    // appendix, and the titles (each page's header, the headings, the
    // outline and the document's metadata). Each as a hostile sender writes
    // it into an exchange file: lines by the hundred thousand, a letter with
    // 100,000 marks, ten megabytes of zero-width blanks, a long word with the
    // page-count alias. Each report is made in a child process with 2 s of
    // processor time (60 s under the address sanitizer) and a bound on the
    // memory it may add, and is written with its pages (the headings of
    // long titles flow on to a few more, and so does a long value in the
    // appendix's column). Before, the labels' lines cost the
    // text library's layout time quadratic in their number (94 s for
    // 100,000), the marks were measured one by one (10 s in a cell, 23 s as
    // the title), the zero-width blanks were measured and written whole
    // (46 s and 911 MB, 13 MB of them in the metadata), the alias sent the
    // whole text down the page total's path, measured twice (4.6 s), and
    // each heading of a title of words flowed over as many pages as it took.
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSeconds = 60;
#else
    constexpr unsigned kSeconds = 2;
#endif
    const auto general = [](const char* detailClass, const char* name) {
        return [=](Input& input, DelvarisReportConfig&, const wxString& value) {
            SetDetail(input.root, wxString::FromUTF8(detailClass), wxString::FromUTF8(name), value);
        };
    };
    const auto module = [](size_t part, const char* detailClass, const char* name) {
        return [=](Input& input, DelvarisReportConfig&, const wxString& value) {
            SetDetail(input.modules[part].root, wxString::FromUTF8(detailClass), wxString::FromUTF8(name), value);
        };
    };
    // The UF part of the fixture draws the seawater overview, which has no
    // acid dosing: the plant overview with one.
    const auto ufAcid = [](Input& input, DelvarisReportConfig&, const wxString& value) {
        SetDetail(input.modules[0].root, wxS("system"), wxS("seawater"), wxS("false"));
        SetDetail(input.modules[0].root, wxS("uf"), wxS("acid"), value);
    };
    const auto ufFeedUnit = [](Input& input, DelvarisReportConfig&, const wxString& value) {
        SetDetailAttribute(input.modules[0].root, wxS("uf"), wxS("feed"), wxS("unit"), value);
    };
    // The project's title in the general part and the headers' long title,
    // the metadata's title, and both modules' names.
    const auto titles = [](Input& input, DelvarisReportConfig& config, const wxString& value) {
        SetDetail(input.root, wxS("project"), wxS("prj.title"), value);
        config.projectTitle = value;
        config.longTitle = value + wxS(" - ultrafiltration and closed-circuit RO");
        for (auto& part : input.modules) SetDetail(part.root, wxS("project"), wxS("title"), value);
    };
    const wxString acute(wxUniChar(0x0301));
    const struct {
        const char* name;
        std::function<void(Input&, DelvarisReportConfig&, const wxString&)> put;
        std::function<wxString()> text;
        size_t memoryMiB;
        int pages = 9; ///< more where the headings flow on
        /// Processor seconds; twice as many where the headings print pages
        /// of words of two scripts, each word laid out in two runs.
        unsigned seconds = kSeconds;
    } cases[] = {
        {"the UF chemical, 100,000 lines", ufAcid, [] { return wxS("ab") + Times(wxS("\nab"), 99'999); }, 256},
        {"the UF chemical, 100,000 paragraphs", ufAcid, [] { return wxS("ab") + Times(wxS("\u2029ab"), 99'999); }, 256},
        {"the unit of the UF feed, 100,000 lines", ufFeedUnit, [] { return wxS("m3/h") + Times(wxS("\nh"), 99'999); },
         256},
        // The appendix shows the 4,096 characters kept in its column, over
        // two more pages.
        {"the overview's chemical, 100,000 paragraphs", module(1, "overview", "chemical"),
         [] { return wxS("ab") + Times(wxS("\u2029ab"), 99'999); }, 256, 11},
        {"the overview's chemical, 1,000,000 lines", module(1, "overview", "chemical"),
         [] { return wxS("ab") + Times(wxS("\nab"), 999'999); }, 256, 11},
        {"a letter and 100,000 marks as the customer", general("project", "customer"),
         [&] { return wxS("a") + Times(acute, 100'000); }, 256},
        {"a letter and 100,000 marks as the titles", titles, [&] { return wxS("a") + Times(acute, 100'000); }, 256},
        {"ten megabytes of zero-width blanks as the customer", general("project", "customer"),
         [] { return wxS("x") + Times(wxS("\u200B"), 3'333'333); }, 512},
        {"ten megabytes of zero-width blanks as the titles", titles,
         [] { return wxS("x") + Times(wxS("\u200B"), 3'333'333); }, 512},
        // The first page's table shows the customer's 4,096 letters kept,
        // broken into lines, over two more pages, and the appendix in its
        // column over one more.
        {"a word of a million letters and the page-count alias as the customer", general("project", "customer"),
         [] { return LongText(1 << 20, false, 7) + wxS("{nb}"); }, 256, 12},
        // One value over the XML parser's bound on a text (10 MB), which
        // once failed the whole report: it reaches the stylesheets cut (the
        // appendix shows the 4,096 characters kept on a page more).
        {"a value of 10.1 million characters as the project's remarks", general("project", "remarks"),
         [] { return LongText(10'100'000, true, 3); }, 512, 10},
        // The text library lays each change of script out apart (and
        // starts a thread to sort the fonts that have its letters).
        {"lines of two scripts in the UF drawings", ufAcid,
         [] { return Times(Times(wxS("a\u05D0"), 600) + wxS("\n"), 100); }, 512},
        // The design pages' headings fill their pages: each part's drawings
        // stand below its table, on a page of their own; the appendix shows
        // each part's title kept in its column, over a page more.
        {"words of two scripts as the titles", titles, [] { return Times(wxS("a\u05D0 "), 300'000); }, 512, 17,
         2 * kSeconds},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(c.memoryMiB, c.seconds,
                                       [&] {
                                           const wxString text = c.text();
                                           SampleReport report;
                                           return WrittenWithItsPages(
                                               report.Make([&](Input& input, DelvarisReportConfig& config) {
                                                   c.put(input, config, text);
                                               }),
                                               c.pages);
                                       }),
                    ::testing::ExitedWithCode(0), "");
    }
}

namespace {

/// The document's entries a viewer shows of the report: its title and its
/// outline's entries, as poppler reads them.
std::vector<wxString> DocumentEntries(const std::filesystem::path& pdf) {
    std::vector<wxString> entries;
    const std::string info = Shell("pdfinfo -enc UTF-8 " + Quote(pdf));
    const std::size_t title = info.find("Title:");
    if (title != std::string::npos) {
        const std::size_t value = info.find_first_not_of(' ', title + 6);
        entries.push_back(wxString::FromUTF8(info.substr(value, info.find('\n', value) - value)));
    }
    const std::string outline = Shell("pdftohtml -xml -i -q -stdout -enc UTF-8 " + Quote(pdf));
    static const std::regex item(R"(<item page="\d+">([^<]*)</item>)");
    for (auto it = std::sregex_iterator(outline.begin(), outline.end(), item); it != std::sregex_iterator(); ++it)
        entries.push_back(wxString::FromUTF8((*it)[1].str()));
    return entries;
}

} // namespace

TEST(ReportStylesheets, ALongTitleIsCutWithAnEllipsisInTheDocumentsEntries) {
    // A project title of 3,369 characters, each word "Mühle" with its
    // umlaut written after the letter and each pair of flags two letters
    // each: the document's title (number, title and agent) and the outline
    // entries of the modules' headings show the start and the end of it,
    // an ellipsis between them, cut where the cursor may stand. Before,
    // the two halves of the title were joined without a mark, the first
    // "Mu" without its umlaut and the first flag after the seam made of two
    // countries' letters.
    const wxString unit = wxString(wxS("Mu\u0308hle ")) + wxS("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7 ");
    const wxString title = Times(unit, 280) + wxS("Waterwork");
    SampleReport report;
    const wxMemoryOutputStream& out = report.Make([&](Input& input, DelvarisReportConfig& config) {
        config.projectTitle = title;
        for (auto& part : input.modules) SetDetail(part.root, wxS("project"), wxS("title"), title);
    });
    testsupport::TempDir dir;
    const auto pdf = dir.File("report.pdf");
    ASSERT_TRUE(testsupport::WriteFileBytes(
        pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));
    const std::vector<wxString> entries = DocumentEntries(pdf);
    ASSERT_GE(entries.size(), 2u);
    const struct {
        wxString start, end;
        std::size_t least; ///< entries
    } expected[] = {
        {wxS("P-17: Mu\u0308hle "), wxS("Waterwork (City Water Works)"), 1},
        {wxS("Mu\u0308hle "), wxS("Waterwork: design"), 2},
    };
    for (const auto& e : expected) {
        std::size_t found = 0;
        for (const wxString& entry : entries) {
            if (!entry.StartsWith(e.start) || !entry.EndsWith(e.end)) continue;
            SCOPED_TRACE(entry.utf8_string());
            ++found;
            EXPECT_LE(entry.length(), aquacommon::kDocumentEntry.characters);
            EXPECT_EQ(entry.Freq(wxUniChar(0x2026)), 1);
            // Every "u" with its umlaut, every flag of two letters.
            std::size_t indicators = 0;
            for (std::size_t i = 0; i < entry.length(); ++i) {
                const wxUniChar c = entry[i];
                if (c == 'u') {
                    EXPECT_TRUE(i + 1 < entry.length() && entry[i + 1] == wxUniChar(0x0308)) << i;
                }
                if (c == wxUniChar(0x0308)) {
                    EXPECT_TRUE(i > 0 && entry[i - 1] == 'u') << i;
                }
                const bool indicator = c.GetValue() >= 0x1F1E6 && c.GetValue() <= 0x1F1FF;
                if (!indicator) {
                    EXPECT_EQ(indicators % 2, 0u) << i;
                }
                indicators = indicator ? indicators + 1 : 0;
                // Each pair a country of the title's.
                if (indicator && indicators % 2 == 0) {
                    EXPECT_TRUE((entry[i - 1] == wxUniChar(0x1F1E9) && c == wxUniChar(0x1F1EA)) ||
                                (entry[i - 1] == wxUniChar(0x1F1EB) && c == wxUniChar(0x1F1F7)))
                        << i;
                }
            }
        }
        EXPECT_GE(found, e.least) << e.end.utf8_string();
    }
}

TEST(ReportStylesheets, ThePageCountAliasIsPrintedAsWrittenInAProjectsTexts) {
    // "{nb}" stands for the page count where the report writes it itself,
    // in each page's number; in a project's texts it is printed as written:
    // the first page's table, the appendix, the headers' titles, the
    // headings and module lines of a module's pages, the overview diagram
    // and the metadata. Before, each was printed with the page count.
    const wxString customer = wxS("Customer {nb} Ltd");
    SampleReport report;
    const wxMemoryOutputStream& out = report.Make([&](Input& input, DelvarisReportConfig& config) {
        for (const char* name : {"customer", "location", "prj.title"})
            SetDetail(input.root, wxS("project"), wxString::FromUTF8(name), customer);
        SetDetail(FindElement(input.root, wxS("liquid")), wxS("liquid"), wxS("name"), customer);
        SetDetail(input.modules[1].root, wxS("project"), wxS("title"), customer);
        SetDetail(input.modules[1].root, wxS("overview"), wxS("chemical"), customer);
        config.projectTitle = customer;
        config.longTitle = customer + wxS(" - ultrafiltration and closed-circuit RO");
        config.shortTitle = customer;
    });
    testsupport::TempDir dir;
    const auto pdf = dir.File("report.pdf");
    ASSERT_TRUE(testsupport::WriteFileBytes(
        pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));
    EXPECT_NE(PdfInfo(pdf).find("Title:           P-17: Customer {nb} Ltd (City Water Works)"), std::string::npos)
        << PdfInfo(pdf);
    const struct {
        int page;
        int times; ///< at least
    } pages[] = {
        // The headers' two titles; the project table's customer, location
        // and title, the water's name.
        {1, 6},
        // The titles; the appendix's customer, location and title.
        {2, 5},
        // The closed-circuit design: the titles, the module line, the
        // heading and the overview's chemical.
        {5, 5},
        // Its appendix: the titles, the module line, the heading, and the
        // module's title and the chemical among its values.
        {8, 6},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        const std::string text = PageText(pdf, p.page);
        int times = 0;
        for (size_t at = text.find("Customer {nb} Ltd"); at != std::string::npos;
             at = text.find("Customer {nb} Ltd", at + 1))
            ++times;
        EXPECT_GE(times, p.times) << text;
        EXPECT_EQ(text.find("Customer 9 Ltd"), std::string::npos) << text;
        EXPECT_NE(text.find(std::to_string(p.page) + "/9"), std::string::npos) << text;
    }
}

// A customer written right to left reads as written in the first page's
// table (drawn as markup) as in the appendix's plain cells: from the right,
// its first word first. Before, the table drew each word on its own from the
// left, so that the customer "שלום עולם" read "עולם שלום" there.
TEST(ReportStylesheets, ARightToLeftCustomerReadsAsWrittenInEveryTable) {
    testsupport::TempDir dir;
    const auto pdf = dir.File("report.pdf");
    Input input = SampleInput();
    SetDetail(input.root, wxS("project"), wxS("customer"), wxString::FromUTF8("שלום עולם"));
    WriteSampleReport(std::move(input), pdf);
    const std::vector<Word> words = Words(pdf);
    for (const int page : {1, 2}) {
        SCOPED_TRACE(page == 1 ? "the project information's table" : "the appendix");
        // The letters on the page from the right (the PDF's text reader
        // takes each letter of a right-to-left word as a word of its own).
        std::vector<Word> letters;
        for (const Word& w : words)
            if (w.page == page && w.text.size() == 2 && static_cast<unsigned char>(w.text[0]) == 0xD7)
                letters.push_back(w);
        std::sort(letters.begin(), letters.end(), [](const Word& a, const Word& b) { return a.xMin > b.xMin; });
        std::string read;
        for (const Word& w : letters) read += w.text;
        EXPECT_EQ(read, "שלוםעולם");
    }
}

namespace {

/// The text of a table cell, its pieces one after the other.
std::string CellText(const wxXmlNode* node) {
    std::string text;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        text += child->GetType() == wxXML_TEXT_NODE ? child->GetContent().utf8_string() : CellText(child);
    return text;
}

using Table = std::vector<std::vector<std::string>>;

/// Every table of the tree whose first heading is "Stage" or "Cycle", in
/// document order, as its rows of cell texts, headings first; with
/// `columnWidths`, the widths its cells are given too.
void CollectStageTables(const wxXmlNode* node, std::vector<Table>& tables,
                        std::vector<std::vector<std::string>>* columnWidths = nullptr) {
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() != wxS("table")) {
            CollectStageTables(child, tables, columnWidths);
            continue;
        }
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> widths;
        for (const wxXmlNode* tr = child->GetChildren(); tr; tr = tr->GetNext()) {
            if (tr->GetName() != wxS("tr")) continue;
            std::vector<std::string> cells, rowWidths;
            for (const wxXmlNode* cell = tr->GetChildren(); cell; cell = cell->GetNext()) {
                if (cell->GetType() != wxXML_ELEMENT_NODE) continue;
                cells.push_back(CellText(cell));
                rowWidths.push_back(cell->GetAttribute(wxS("width")).utf8_string());
            }
            // Every row shares out the same widths.
            if (rows.empty()) widths = rowWidths;
            EXPECT_EQ(rowWidths, widths);
            rows.push_back(cells);
        }
        if (!rows.empty() && !rows[0].empty() && (rows[0][0] == "Stage" || rows[0][0] == "Cycle")) {
            tables.push_back(rows);
            if (columnWidths) columnWidths->push_back(widths);
        }
    }
}

/// The tables of the stage page as a reader reads them, a table printed
/// in bands of columns as one.
std::vector<Table> StageTables(const wxXmlNode* node) {
    std::vector<Table> bands;
    CollectStageTables(node, bands);
    return BandsJoined(bands);
}

} // namespace

// Each value of a stage stands under the heading of its own detail: a
// stage without a detail leaves its cell empty, a detail only a later stage
// carries gets a heading of its own, and the cycle stages of a
// closed-circuit pass (ids from 101 on, with details of their own kind) have
// a table of their own. Before, the headings were those of stage 1 and each
// row's values were lined up by position: the permeate flow of a stage
// without feed flow stood under "Feed flow", one detail more made a cell
// without heading, and the cycles' recovery stood under "Pressure vessels".
TEST(ReportStylesheets, EachStageValueStandsUnderItsOwnHeading) {
    const std::string project = R"(<?xml version="1.0" encoding="UTF-8"?>
<delvaris><project id="1"><details>
  <detail class="project" name="mtype" type="string" unit="n/a" value="ROCC"/>
  <detail class="project" name="title" type="string" unit="n/a" value="Closed-circuit RO"/>
</details><passes>
  <pass id="1"><details/><stages>
    <stage id="1"><details>
      <detail class="stage" name="vessels" type="long" unit="n/a" value="6"/>
      <detail class="stage" name="feed.flow" type="double" unit="m3/h" value="110"/>
      <detail class="stage" name="permeate.flow" type="double" unit="m3/h" value="61.2"/>
    </details></stage>
    <stage id="2"><details>
      <detail class="stage" name="vessels" type="long" unit="n/a" value="3"/>
      <detail class="stage" name="permeate.flow" type="double" unit="m3/h" value="32.3"/>
    </details></stage>
    <stage id="3"><details>
      <detail class="stage" name="permeate.flow" type="double" unit="m3/h" value="10"/>
      <detail class="stage" name="recovery" type="double" unit="%" value="50"/>
      <detail class="stage" name="vessels" type="long" unit="n/a" value="2"/>
      <detail class="stage" name="feed.flow" type="double" unit="m3/h" value="20"/>
    </details></stage>
  </stages></pass>
  <pass id="2"><details>
    <detail class="pass" name="ccd.cycle.count.rounded" type="long" unit="n/a" value="2"/>
  </details><stages>
    <stage id="1"><details>
      <detail class="stage" name="vessels" type="long" unit="n/a" value="4"/>
      <detail class="stage" name="element.count" type="long" unit="n/a" value="6"/>
    </details></stage>
    <stage id="2"><details>
      <detail class="stage" name="vessels" type="long" unit="n/a" value="2"/>
      <detail class="stage" name="element.count" type="long" unit="n/a" value="6"/>
    </details></stage>
    <stage id="3"><details>
      <detail class="stage" name="vessels" type="long" unit="n/a" value="1"/>
      <detail class="stage" name="element.count" type="long" unit="n/a" value="6"/>
    </details></stage>
    <stage id="101"><details>
      <detail class="cycle" name="element.count" type="long" unit="n/a" value="1"/>
      <detail class="cycle" name="recovery" type="double" unit="%" value="1.4"/>
    </details></stage>
    <stage id="102"><details>
      <detail class="cycle" name="element.count" type="long" unit="n/a" value="1"/>
      <detail class="cycle" name="recovery" type="double" unit="%" value="1.5"/>
      <detail class="stage" name="recovery" type="double" unit="%" value="7"/>
    </details></stage>
  </stages></pass>
</passes></project></delvaris>)";
    const std::vector<std::vector<std::vector<std::string>>> expected{
        {{"Stage", "Pressure vessels", "Feed flow", "Permeate flow", "Recovery"},
         {"1.1", "6", "110.00 m³/h", "61.20 m³/h", ""},
         {"1.2", "3", "", "32.30 m³/h", ""},
         {"1.3", "2", "20.00 m³/h", "10.00 m³/h", "50.00 %"}},
        {{"Stage", "Pressure vessels", "Elements"}, {"2.1", "4", "6"}, {"2.2", "2", "6"}, {"2.3", "1", "6"}},
        // A detail of another class under a name the cycles use has a heading of its own.
        {{"Cycle", "Elements", "Recovery", "Recovery (stage)"},
         {"2.1", "1", "1.40 %", ""},
         {"2.2", "1", "1.50 %", "7.00 %"}},
    };
    Input input = SampleInput();
    delete input.modules[1].root;
    input.modules[1].root = Parse(project)->DetachRoot();
    const auto tree = ProjectDataToXmlConverter(input, {{"ROCC", 2, "module_report.xsl"}}).GetAsXml();
    FreeUnconverted(input, {"ROCC"});
    EXPECT_EQ(StageTables(tree.get()), expected);
}

// A stage table of more values than the page's width holds readably is
// printed in bands of at most seven value columns, one under the other,
// each repeating the column of stages; the bands of a table give their
// value columns one width, so that they stand under each other and a value
// with its unit fits its column. Read band by band, the table is the whole
// one: every heading once, in the order of the stages' details, every value
// in its stage's row. A table of seven values or fewer stays one table over
// the page's width. Before, 34 values a stage made columns of 7 mm, and
// "1811.01 m³/h" was broken over five lines.
TEST(ReportStylesheets, AStageTableTooWideForThePageIsPrintedInBands) {
    const struct {
        const char* name;
        int values;                            ///< of each ordinary stage
        int cycleValues;                       ///< of each cycle stage (a closed-circuit pass), 0 for none
        bool farId;                            ///< an ordinary stage of id 101 in a pass that is not closed-circuit
        std::vector<size_t> bands, cycleBands; ///< the value columns of each band
    } cases[] = {
        {"seven values", 7, 0, false, {7}, {}},
        {"eight values", 8, 0, false, {7, 1}, {}},
        {"34 values", 34, 0, false, {7, 7, 7, 7, 6}, {}},
        {"closed-circuit", 9, 15, false, {7, 2}, {7, 7, 1}},
        {"a stage of id 101 in an ordinary pass", 10, 0, true, {7, 3}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string project = R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1"><details>
  <detail class="project" name="mtype" type="string" unit="n/a" value="ROCC"/>
  <detail class="project" name="title" type="string" unit="n/a" value="RO"/>
</details><passes><pass id="1"><details>)";
        if (c.cycleValues)
            project += R"(<detail class="pass" name="ccd.cycle.count.rounded" type="long" unit="n/a" value="2"/>)";
        project += "</details><stages>";
        // Stage by stage: the second and a far one carry values the first
        // lacks, so that headings come from several stages.
        Table expected{{"Stage"}}, expectedCycles{{"Cycle"}};
        const auto stage = [&](int id, int from, int to, const char* cls, Table& table, const std::string& row) {
            project += fmt::format(R"(<stage id="{}"><details>)", id);
            std::vector<std::string> cells{row};
            for (int v = from; v < to; ++v) {
                const std::string name = fmt::format("{}{:02}", cls[0], v);
                project += fmt::format(R"(<detail class="{}" name="{}" type="double" unit="m3/h" value="{}.01"/>)", cls,
                                       name, 1811 + v);
                if (std::find(table[0].begin(), table[0].end(), name) == table[0].end()) table[0].push_back(name);
            }
            project += "</details></stage>";
            table.push_back(cells);
        };
        stage(1, 0, c.values - 1, "stage", expected, "1.1");
        stage(2, 0, c.values, "stage", expected, "1.2");
        if (c.farId) stage(101, 0, c.values, "stage", expected, "1.3");
        if (c.cycleValues) {
            stage(101, 0, c.cycleValues, "cycle", expectedCycles, "1.1");
            stage(102, 1, c.cycleValues, "cycle", expectedCycles, "1.2");
        }
        project += "</stages></pass></passes></project></delvaris>";
        // The cells: each stage's value under its heading, empty where it has none.
        for (Table* table : {&expected, &expectedCycles}) {
            const int first = table == &expected ? 0 : 1; // the first stage's first value
            for (size_t r = 1; r < table->size(); ++r)
                for (size_t h = 1; h < (*table)[0].size(); ++h) {
                    const int v = static_cast<int>(h) - 1;
                    const bool has = table == &expected ? (r > 1 || v < c.values - 1) : (r > 1 ? v >= first : true);
                    (*table)[r].push_back(has ? fmt::format("{}.01 m³/h", 1811 + v) : "");
                }
        }
        std::vector<Table> whole{expected};
        if (c.cycleValues) whole.push_back(expectedCycles);
        std::vector<size_t> expectedBands = c.bands;
        expectedBands.insert(expectedBands.end(), c.cycleBands.begin(), c.cycleBands.end());
        const auto check = [&](const wxXmlNode* tree) {
            EXPECT_EQ(StageTables(tree), whole);
            // The bands as printed.
            std::vector<Table> bands;
            std::vector<std::vector<std::string>> widths;
            CollectStageTables(tree, bands, &widths);
            std::vector<size_t> printed;
            for (const Table& band : bands) printed.push_back(band[0].size() - 1);
            EXPECT_EQ(printed, expectedBands);
            for (size_t b = 0; b < bands.size() && b < expectedBands.size(); ++b) {
                const bool banded = (b < c.bands.size() ? c.bands.size() : c.cycleBands.size()) > 1;
                std::vector<std::string> expectedWidths(bands[b][0].size(), banded ? "12%" : "");
                expectedWidths[0] = "16%";
                EXPECT_EQ(widths[b], expectedWidths) << "band " << b;
            }
        };
        {
            SCOPED_TRACE("through the report pipeline, its headings marked");
            Input input = SampleInput();
            delete input.modules[1].root;
            input.modules[1].root = Parse(project)->DetachRoot();
            const auto tree = ProjectDataToXmlConverter(input, {{"ROCC", 2, "module_report.xsl"}}).GetAsXml();
            FreeUnconverted(input, {"ROCC"});
            check(tree.get());
        }
        {
            SCOPED_TRACE("the stylesheet alone, its headings found by it");
            XsltInMemoryTransformer transformer;
            const std::unique_ptr<wxXmlNode> tree(transformer.Transform(
                wxString::FromUTF8(project),
                wxString::FromUTF8((testsupport::SourceDir() / "data" / "report" / "module_report.xsl").string()),
                wxS("iso"), wxS("."), 2));
            ASSERT_TRUE(tree);
            check(tree.get());
        }
    }
}

// A number too large for the digits a double tells for certain (15) is
// shown in exponent form with the digits it has, in every place a number
// reaches the report (tables, the appendix, the UF drawings' values) and in
// both unit systems, also where a conversion is beyond the largest number;
// ordinary numbers are printed as ever. Before, 1e307 and the largest
// number were printed as runs of zeros, 2.5e100 as 101 digits (invented
// after the 17th) that a right-aligned cell drew from their end, and the
// largest number in US units as "NaN". An infinite value ("inf" and
// "-inf", as project values write infinity) is shown as infinity,
// "Infinity" with its sign, as format-number shows it; a text that is not a
// number stays "NaN". Before, infinity was printed "NaN": XPath does not
// read "inf" as a number. US values are those of the library's unit
// systems (1 gpm is 0.2271247 m³/h), the drawings' values too: before,
// the drawings printed the ISO number beside the US unit.
TEST(ReportStylesheets, LargeNumbersAreShownWithTheDigitsTheyHave) {
    const struct {
        const char* value;
        const char* iso;      ///< in ISO units with "."
        const char* us;       ///< in US units (m³/h as gpm) with ","
        const char* figure;   ///< as a UF drawing's value in ISO units
        const char* usFigure; ///< as a UF drawing's value in US units
    } cases[] = {
        {"110", "110.00 m³/h", "484,32 gpm", "110", "484,3"},
        {"48.8", "48.80 m³/h", "214,86 gpm", "48.8", "214,9"},
        {"9999999999999.99", "9999999999999.99 m³/h", "4,40286767577458E+13 gpm", "10000000000000", "44028676757745,8"},
        {"12345678901234.5", "1.23456789012345E+13 m³/h", "5,43563905697377E+13 gpm", "12345678901234.5",
         "54356390569737,7"},
        {"1e307", "1E+307 m³/h", "4,40286767577459E+307 gpm", "1E+307", "4,40286767577459E+307"},
        {"-1e307", "-1E+307 m³/h", "-4,40286767577459E+307 gpm", "-1E+307", "-4,40286767577459E+307"},
        {"1.7976931348623157e308", "1.79769313486232E+308 m³/h", "7,91500499444717E+308 gpm", "1.79769313486232E+308",
         "7,91500499444717E+308"},
        {"2.5e100", "2.5E+100 m³/h", "1,10071691894365E+101 gpm", "2.5E+100", "1,10071691894365E+101"},
        {"1e200", "1E+200 m³/h", "4,40286767577459E+200 gpm", "1E+200", "4,40286767577459E+200"},
        {"1e300", "1E+300 m³/h", "4,40286767577459E+300 gpm", "1E+300", "4,40286767577459E+300"},
        {"123456789012345678901234", "1.23456789012346E+23 m³/h", "5,4356390569738E+23 gpm", "1.23456789012346E+23",
         "5,4356390569738E+23"},
        {"inf", "Infinity m³/h", "Infinity gpm", "Infinity", "Infinity"},
        {"-inf", "-Infinity m³/h", "-Infinity gpm", "-Infinity", "-Infinity"},
        {"nan", "NaN m³/h", "NaN gpm", "NaN", "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        for (const bool us : {false, true}) {
            Input input = SampleInput(us ? wxS("us") : wxS("iso"), us ? wxS(",") : wxS("."));
            SetDetail(input.modules[0].root, wxS("system"), wxS("feed.flow"), wxString::FromUTF8(c.value));
            SetDetail(input.modules[0].root, wxS("uf"), wxS("feed"), wxString::FromUTF8(c.value));
            const auto tree = ProjectDataToXmlConverter(input, {{"UF", 1 | 8, "module_report.xsl"}}).GetAsXml();
            FreeUnconverted(input, {"UF"});
            const std::string text = Texts(tree.get());
            const std::string shown = us ? c.us : c.iso;
            // The design page's table and the appendix.
            EXPECT_NE(text.find(" " + shown + " "), std::string::npos) << shown;
            const wxXmlNode* parameter = FindElement(tree.get(), wxS("parameter"));
            while (parameter && parameter->GetAttribute(wxS("name")) != wxS("feed")) parameter = parameter->GetNext();
            ASSERT_NE(parameter, nullptr);
            EXPECT_EQ(parameter->GetAttribute(wxS("value")).utf8_string(), us ? c.usFigure : c.figure);
            EXPECT_EQ(parameter->GetAttribute(wxS("unit")).utf8_string(), us ? "gpm" : "m³/h");
        }
    }
}

// Stages that each carry details of their own do not make a table of every
// stage by every detail: a table has at most the first headings that keep
// it within four value cells for each of its stages and their details, so
// that the report costs in proportion to the project (the appendix still
// lists every detail). Here 2,000 stages of two details each: 12 headings,
// not 4,000 (8 million cells), in two bands of columns; the rows beyond
// what the stage tables' 30 pages can show (a row at least a line of
// 9-point type) are not made, so the second band stops after some of its
// stages. In a child process with 512 MiB and 60 s of processor time.
TEST(ReportStylesheets, AStageTableCostsInProportionToItsStagesAndDetails) {
    constexpr int kStages = 2000;
    std::string project = R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1"><details>
  <detail class="project" name="mtype" type="string" unit="n/a" value="RO"/>
  <detail class="project" name="title" type="string" unit="n/a" value="RO"/>
</details><passes><pass id="1"><details/><stages>)";
    for (int s = 1; s <= kStages; ++s)
        project += fmt::format(R"(<stage id="{0}"><details>
  <detail class="stage" name="a{0}" type="long" unit="n/a" value="{0}"/>
  <detail class="stage" name="b{0}" type="long" unit="n/a" value="{0}"/>
</details></stage>)",
                               s);
    project += "</stages></pass></passes></project></delvaris>";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        pdftest::RunWithin(
            512, 60,
            [&] {
                Input input = SampleInput();
                delete input.modules[1].root;
                input.modules[1].root = Parse(project)->DetachRoot();
                const auto tree = ProjectDataToXmlConverter(input, {{"ROCC", 2, "module_report.xsl"}}).GetAsXml();
                FreeUnconverted(input, {"ROCC"});
                const auto tables = StageTables(tree.get());
                // The bands are not joined where the second is cut short.
                const std::vector<std::string> first{"Stage", "a1", "b1", "a2", "b2", "a3", "b3", "a4"},
                    second{"Stage", "b4", "a5", "b5", "a6", "b6"};
                bool right = tables.size() == 2 && tables[0].size() == kStages + 1 && tables[0][0] == first &&
                             tables[0][1] == std::vector<std::string>{"1.1", "1", "1", "", "", "", "", ""} &&
                             tables[0][kStages].size() == first.size() && tables[1][0] == second &&
                             tables[1].size() > 1 && tables[1].size() < kStages + 1;
                for (size_t r = 1; right && r < tables[1].size(); ++r)
                    right = tables[1][r].size() == second.size() && tables[1][r][0] == fmt::format("1.{}", r);
                if (!right) std::cerr << "tables: " << tables.size() << "\n";
                return right;
            }),
        ::testing::ExitedWithCode(0), "");
}

// The largest project of ordinary details a load accepts
// (projecttest::kLargestDocumentDetails: 310,000 details in 33.4 MB), its
// report made in a child process with a bound on its processor time and
// its address space. The appendix prints a part's first 10,000 details
// and a line saying how many more it left out; the report keeps its other
// pages. Before, it printed every detail: 300,000 took the report 72 s of
// processor time, 1.6 GB of memory and 8,574 pages (a 17 MB document).
// Under the address sanitizer fewer details (still more than the appendix
// prints) make the same pages. (Each appendix page after the first repeats
// the column headings: nine pages more than the rows alone take.)
TEST(ReportStylesheets, TheReportOfTheLargestProjectEndsWithinItsBounds) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kDetails = 30000;
    constexpr unsigned kSeconds = 120;
#else
    constexpr int kDetails = 310000;
    constexpr unsigned kSeconds = 40;
#endif
    constexpr int kPrinted = 10000, kPages = 303;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testsupport::OneHeapInChildren oneHeap;
    EXPECT_EXIT(
        pdftest::RunWithin(
            1024, kSeconds,
            [&] {
                int details = 0;
                SampleReport report;
                const wxMemoryOutputStream& out = report.Make([&](Input& input, DelvarisReportConfig&) {
                    wxXmlNode* list = ProjectDetails(input.root);
                    AppendResults(list, kDetails);
                    for (const wxXmlNode* d = list->GetChildren(); d; d = d->GetNext()) ++details;
                });
                bool whole = WrittenWithItsPages(out, kPages);
                testsupport::TempDir dir;
                const auto pdf = dir.File("report.pdf");
                if (!testsupport::WriteFileBytes(
                        pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()),
                                         out.GetLength())))
                    return false;
                std::string text = Shell("pdftotext " + Quote(pdf) + " -");
                std::replace(text.begin(), text.end(), '\n', ' ');
                const int first = kPrinted - (details - kDetails);
                for (const std::string& expected :
                     {std::string("value000000"), fmt::format("value{:06}", first - 1),
                      fmt::format("{} more details are not printed.", details - kPrinted)})
                    if (text.find(expected) == std::string::npos) {
                        std::cerr << "missing: " << expected << "\n";
                        whole = false;
                    }
                if (text.find(fmt::format("value{:06}", first)) != std::string::npos) {
                    std::cerr << "printed beyond the appendix's rows\n";
                    whole = false;
                }
                return whole;
            }),
        ::testing::ExitedWithCode(0), "");
}

// No clock decides an honest report: the sample report and that of the
// largest project a load accepts are made whole with every ceiling of
// processor time beneath their meters scaled to a third, while a loop keeps
// every core of the machine busy, each in a child under a bound on its
// processor time and address space: a machine three times slower, or as
// busy, prints them as this one does. Before the report's pipeline handed
// each stylesheet only what its pages print, the largest project's report
// took 4.1 to 4.6 s of processor time on a busy machine and was cut at
// 140 to 264 of its 303 pages where the ceiling left it 2.5 s.
TEST(ReportStylesheets, HonestReportsAreWholeWithAThirdOfTheirCeilingsOnABusyMachine) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kDetails = 30000;
    constexpr unsigned kSeconds = 240;
#else
    constexpr int kDetails = 310000;
    constexpr unsigned kSeconds = 60;
#endif
    const struct {
        const char* name;
        int details; ///< added to the project's details
        int pages;
    } cases[] = {{"the sample report", 0, 9}, {"the largest project", kDetails, 303}};
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testsupport::OneHeapInChildren oneHeap;
    // In this process, not the child: its processor time is the report's.
    const testsupport::BusyCores busy;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(
                        1024, kSeconds,
                        [&] {
                            const testsupport::AllowanceScale third(1.0 / 3);
                            SampleReport report;
                            const wxMemoryOutputStream& out = report.Make([&](Input& input, DelvarisReportConfig&) {
                                AppendResults(ProjectDetails(input.root), c.details);
                            });
                            bool whole = WrittenWithItsPages(out, c.pages);
                            if (!report.Controller().IsComplete()) {
                                for (const auto& part : report.Controller().MissingParts())
                                    std::cerr << "missing: " << part.module << ": " << part.reason << " ("
                                              << part.error << ")\n";
                                whole = false;
                            }
                            return whole;
                        }),
                    ::testing::ExitedWithCode(0), "");
    }
}

// The first page's waters of a project the loader accepts in 100 to 300 KB:
// one water of 100,000 values, or 30,000 waters. The page shows 50 waters
// of 200 values each and says how many more there are. Before, it showed
// them all: 39 s of processor time, 761 MB and 2,328 pages for the values,
// 27 s and 3,106 pages for the waters. (A page more than the rows alone
// take: a table's column headings stand again at the top of each page it
// goes on to, and a water's heading starts a page with its first rows.)
TEST(ReportStylesheets, TheFirstPageShowsABoundedShareOfTheWaters) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSeconds = 120;
#else
    constexpr unsigned kSeconds = 20;
#endif
    const struct {
        const char* name;
        int waters; ///< added after the feed water (0: values added to it)
        int values; ///< of each water added
        const char* line;
        int pages;
    } cases[] = {
        {"one water of 100,000 values", 0, 100000, "99804 more values are not printed.", 14},
        {"30,000 waters", 30000, 1, "29951 more waters are not printed.", 15},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            pdftest::RunWithin(
                1024, kSeconds,
                [&] {
                    SampleReport report;
                    const wxMemoryOutputStream& out = report.Make([&](Input& input, DelvarisReportConfig&) {
                        // After the fixture's feed water: more waters, or
                        // more values of the feed water.
                        wxXmlNode* target = FindElement(input.root, wxS("liquids"));
                        if (c.waters == 0) target = FindElement(target, wxS("details"));
                        std::string xml = "<more>";
                        for (int w = 1; w <= std::max(c.waters, 1); ++w) {
                            if (c.waters > 0) xml += fmt::format("<liquid id=\"{}\"><details>", w);
                            for (int v = 0; v < c.values; ++v)
                                xml += fmt::format("<detail class=\"liquid\" name=\"x{:06}.meql\" type=\"double\" "
                                                   "unit=\"meq/l\" value=\"1.5\"/>",
                                                   v);
                            if (c.waters > 0) xml += "</details></liquid>";
                        }
                        xml += "</more>";
                        const auto more = Parse(xml);
                        wxXmlNode* last = target->GetChildren();
                        while (last && last->GetNext()) last = last->GetNext();
                        wxXmlNode* first = more->GetRoot()->GetChildren();
                        more->GetRoot()->SetChildren(nullptr);
                        for (wxXmlNode* node = first; node; node = node->GetNext()) node->SetParent(target);
                        if (last)
                            last->SetNext(first);
                        else
                            target->SetChildren(first);
                    });
                    bool whole = WrittenWithItsPages(out, c.pages);
                    testsupport::TempDir dir;
                    const auto pdf = dir.File("report.pdf");
                    if (!testsupport::WriteFileBytes(
                            pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()),
                                             out.GetLength())))
                        return false;
                    if (Shell("pdftotext " + Quote(pdf) + " -").find(c.line) == std::string::npos) {
                        std::cerr << "missing: " << c.line << "\n";
                        whole = false;
                    }
                    return whole;
                }),
            ::testing::ExitedWithCode(0), "");
    }
}

// The headings of a stage table are found in one walk of its stages: a pass
// of 12,000 stages of three details makes its table in a moment, whether
// its stages carry the same details or two sets of them by turns. Before,
// each detail asked for all the others of its name, and 12,000 stages took
// about a minute. The table's rows end where the 30 pages of the stage
// tables do (a row is at least a line of 9-point type, a page body 175 mm
// high: some 1,650 rows); the stages after those are not made. In a child
// process with 1 GiB and 40 s of processor time (the sanitizer build takes
// some 12 s).
TEST(ReportStylesheets, ATableOfManyStagesCostsInProportionToThem) {
    constexpr int kStages = 12000;
    const struct {
        const char* shape;
        bool byTurns;
        std::vector<std::string> headings;
    } cases[] = {
        {"the same details", false, {"Stage", "x", "y", "z"}},
        {"two sets by turns", true, {"Stage", "x", "y", "z", "u", "v", "w"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        std::string project = R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1"><details>
  <detail class="project" name="mtype" type="string" unit="n/a" value="RO"/>
  <detail class="project" name="title" type="string" unit="n/a" value="RO"/>
</details><passes><pass id="1"><details/><stages>)";
        for (int s = 1; s <= kStages; ++s) {
            const bool other = c.byTurns && s % 2 == 0;
            project += fmt::format(R"(<stage id="{0}"><details>
  <detail class="stage" name="{1}" type="string" unit="n/a" value="{0}"/>
  <detail class="stage" name="{2}" type="string" unit="n/a" value="{0}"/>
  <detail class="stage" name="{3}" type="string" unit="n/a" value="{0}"/>
</details></stage>)",
                                   s, other ? "u" : "x", other ? "v" : "y", other ? "w" : "z");
        }
        project += "</stages></pass></passes></project></delvaris>";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            pdftest::RunWithin(
                1024, 40,
                [&] {
                    Input input = SampleInput();
                    delete input.modules[1].root;
                    input.modules[1].root = Parse(project)->DetachRoot();
                    const auto tree = ProjectDataToXmlConverter(input, {{"ROCC", 2, "module_report.xsl"}}).GetAsXml();
                    FreeUnconverted(input, {"ROCC"});
                    const auto tables = StageTables(tree.get());
                    // The last stage made, each of its values under its heading.
                    const int made = tables.empty() ? 0 : static_cast<int>(tables[0].size()) - 1;
                    std::vector<std::string> last{fmt::format("1.{}", made)};
                    for (size_t h = 1; h < c.headings.size(); ++h)
                        last.push_back(!c.byTurns || (h > 3) == (made % 2 == 0) ? std::to_string(made) : "");
                    const bool right = tables.size() == 1 && made >= 1650 && made < kStages &&
                                       tables[0][0] == c.headings && tables[0].back() == last;
                    if (!right) std::cerr << "tables: " << tables.size() << "\n";
                    return right;
                }),
            ::testing::ExitedWithCode(0), "");
    }
}

// A customer's runs of blanks are printed as written in the first page's
// table (drawn as markup) as in the appendix: "Qa    Qb\t\tQc Qd" keeps
// four blanks, then two tabs as two blanks, then one. Before, the table
// printed every run as one blank.
TEST(ReportStylesheets, ACustomersBlanksArePrintedAsWrittenInTheTables) {
    testsupport::TempDir dir;
    const auto pdf = dir.File("report.pdf");
    Input input = SampleInput();
    SetDetail(input.root, wxS("project"), wxS("customer"), wxS("Qa    Qb\t\tQc Qd"));
    WriteSampleReport(std::move(input), pdf);
    const std::vector<Word> words = Words(pdf);
    for (const int page : {1, 2}) {
        SCOPED_TRACE(page == 1 ? "the project information's table" : "the appendix");
        std::vector<Word> customer;
        for (const Word& w : words)
            if (w.page == page && (w.text == "Qa" || w.text == "Qb" || w.text == "Qc" || w.text == "Qd"))
                customer.push_back(w);
        ASSERT_EQ(customer.size(), 4u);
        std::sort(customer.begin(), customer.end(), [](const Word& a, const Word& b) { return a.xMin < b.xMin; });
        const double one = customer[3].xMin - customer[2].xMax;
        ASSERT_GT(one, 0);
        EXPECT_NEAR((customer[1].xMin - customer[0].xMax) / one, 4, 0.5);
        EXPECT_NEAR((customer[2].xMin - customer[1].xMax) / one, 2, 0.5);
    }
}

namespace {

/// Appends the elements of `xml` (a fragment inside one root) after the
/// last child of `target`, without walking its children for each.
void AppendXml(wxXmlNode* target, const std::string& xml) {
    const auto more = Parse(xml);
    wxXmlNode* last = target->GetChildren();
    while (last && last->GetNext()) last = last->GetNext();
    wxXmlNode* first = more->GetRoot()->GetChildren();
    more->GetRoot()->SetChildren(nullptr);
    for (wxXmlNode* node = first; node; node = node->GetNext()) node->SetParent(target);
    if (last)
        last->SetNext(first);
    else
        target->SetChildren(first);
}

/// Translates from a table; an empty text where it has none.
class TableParser : public IPOParser {
public:
    explicit TableParser(std::map<std::string, std::string> table) : m_table(std::move(table)) {}
    std::string GetTranslation(const std::string&, const std::string& text) const override {
        const auto it = m_table.find(text);
        return it == m_table.end() ? std::string() : it->second;
    }

private:
    std::map<std::string, std::string> m_table;
};

/// Processor seconds of the whole process so far, every thread's.
double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

} // namespace

// A part whose stylesheet fails on the project's data (here the
// closed-circuit part's, which stops) leaves the other parts printed: in its
// place a page says which part is missing and why, in the printout language
// through the message catalogue, the report's last page names it among what
// the report lacks, and the controller tells the host that the report is
// incomplete and what it left out. Before, no report was made; then the
// last page was printed only for parts cut short, so a report whose only
// fault was a part left out ended on its disclaimer as a whole one does.
TEST(ReportStylesheets, APartThatCannotBeMadeLeavesTheOthersPrinted) {
    testsupport::TempDir sheets;
    for (const char* name : {"general_specification.xsl", "module_report.xsl", "report_common.xsl"})
        std::filesystem::copy_file(testsupport::SourceDir() / "data" / "report" / name, sheets.File(name));
    ASSERT_TRUE(testsupport::WriteFileBytes(
        sheets.File("stops.xsl"), R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
      <xsl:template match="/"><xsl:message terminate="yes">stopped on the project's data</xsl:message></xsl:template>
    </xsl:stylesheet>)"));
    const TableParser german({{"A part of this report could not be made and is left out:", "Ein Teil fehlt:"},
                              {"Its stylesheet could not make it from the project's data.", "Ohne Stil."}});
    SampleReport report;
    const wxMemoryOutputStream& out = report.Make(
        [&](Input& input, DelvarisReportConfig&) { input.xsltDirectory = wxString::FromUTF8(sheets.Path().string()); },
        {{"UF", 1 | 4, "module_report.xsl"}, {"ROCC", -1, "stops.xsl"}}, &german);
    testsupport::TempDir dir;
    const auto pdf = dir.File("report.pdf");
    ASSERT_TRUE(testsupport::WriteFileBytes(
        pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));
    // The general part (two pages), the UF design and notes, the line's
    // page, the disclaimer and the last page.
    EXPECT_NE(PdfInfo(pdf).find("Pages:           7\n"), std::string::npos) << PdfInfo(pdf);
    const std::string last = PageText(pdf, 7);
    for (const char* expected :
         {"This report is incomplete", "These parts of the report could not be made and are left out:",
          "ROCC: Its stylesheet could not make it from the project's data."})
        EXPECT_NE(last.find(expected), std::string::npos) << expected << "\n" << last;
    // No part was cut short.
    EXPECT_EQ(last.find("stop where they reached"), std::string::npos) << last;
    // The line, and the page header's module line naming the part.
    const std::string missing = PageText(pdf, 5);
    EXPECT_NE(missing.find("Ein Teil fehlt: ROCC. Ohne Stil."), std::string::npos) << missing;
    EXPECT_NE(missing.find("ROCC"), missing.rfind("ROCC")) << missing;
    const std::string text = Shell("pdftotext " + Quote(pdf) + " -");
    for (const char* expected : {"Project information", "Ultrafiltration: notes", "Disclaimer"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // Nor its note on the disclaimer page.
    EXPECT_EQ(text.find("Closed-circuit RO"), std::string::npos);
    EXPECT_EQ(text.find("for more information."), std::string::npos);

    const ReportController& controller = report.Controller();
    EXPECT_FALSE(controller.IsComplete());
    ASSERT_EQ(controller.MissingParts().size(), 1u);
    EXPECT_EQ(controller.MissingParts()[0].module, "ROCC");
    EXPECT_EQ(controller.MissingParts()[0].reason, "Its stylesheet could not make it from the project's data.");
    EXPECT_EQ(controller.MissingParts()[0].error.rfind("XSLT transformation failed", 0), 0u)
        << controller.MissingParts()[0].error;

    // The whole report says so.
    SampleReport whole;
    whole.Make([](Input&, DelvarisReportConfig&) {});
    EXPECT_TRUE(whole.Controller().IsComplete());
    EXPECT_TRUE(whole.Controller().MissingParts().empty());
}

// A part whose text would be more than the XML parser reads (it refuses a
// value looked for more than 10 MB into a text): 24,000 values of 500
// characters in the UF part, which its design and notes pages do not print.
// The report is printed whole, in a child process with 768 MiB and 20 s of
// processor time (60 s under the address sanitizer). Before, the parser
// refused the part's text ("Huge input lookup") and no report was made.
TEST(ReportStylesheets, APartBeyondTheXmlParsersBoundIsPrintedWhole) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSeconds = 60;
#else
    constexpr unsigned kSeconds = 20;
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        pdftest::RunWithin(768, kSeconds,
                           [&] {
                               SampleReport report;
                               const wxMemoryOutputStream& out = report.Make([&](Input& input, DelvarisReportConfig&) {
                                   std::string xml = "<more>";
                                   const std::string value(500, 'v');
                                   for (int i = 0; i < 24'000; ++i)
                                       xml += fmt::format("<detail class=\"result\" name=\"r{}\" type=\"string\" "
                                                          "unit=\"n/a\" value=\"{}{}\"/>",
                                                          i, i, value);
                                   AppendXml(FindElement(input.modules[0].root, wxS("details")), xml + "</more>");
                               });
                               const bool complete = report.Controller().IsComplete();
                               if (!complete) std::cerr << report.Controller().MissingParts()[0].error;
                               return WrittenWithItsPages(out) && complete;
                           }),
        ::testing::ExitedWithCode(0), "");
}

// A part chosen with none of its pages costs its report nothing beyond its
// load: the closed-circuit part with 8,000 passes more (each with details
// and two stages, 128,000 elements), chosen with page list 0, costs the
// report the processor time it costs when it is not chosen at all and its
// tree is freed (within a quarter of what loading the passes took). In a
// child process with 1 GiB and 60 s. Before, its tree was written as text,
// read again and transformed: twice its load and more.
TEST(ReportStylesheets, APartWithoutAChosenPageCostsNothingBeyondItsLoad) {
    const auto addPasses = [](Input& input) {
        std::string xml = "<more>";
        for (int pass = 3; pass < 8'003; ++pass) {
            xml += fmt::format("<pass id=\"{}\"><details>", pass);
            for (const char* name : {"pressure", "chemical", "flow"})
                xml += fmt::format(R"(<detail class="overview" name="{}" type="double" unit="bar" value="{}.5"/>)",
                                   name, pass);
            xml += "</details><stages>";
            for (int stage = 1; stage <= 2; ++stage) {
                xml += fmt::format("<stage id=\"{}\"><details>", stage);
                for (const char* name : {"vessels", "feed.flow", "permeate.flow"})
                    xml += fmt::format(R"(<detail class="stage" name="{}" type="long" unit="n/a" value="{}"/>)", name,
                                       stage + pass);
                xml += "</details></stage>";
            }
            xml += "</stages></pass>";
        }
        AppendXml(FindElement(input.modules[1].root, wxS("passes")), xml + "</more>");
    };
    /// The processor time of the report but for loading the passes, with
    /// the closed-circuit part chosen without pages or not chosen.
    const auto cost = [&](bool chosen, double& load) {
        const SampleReport::Reports noPage{{"UF", 1 | 4, "module_report.xsl"}, {"ROCC", 0, "module_report.xsl"}};
        const SampleReport::Reports notChosen{{"UF", 1 | 4, "module_report.xsl"}};
        const double start = ProcessorSeconds();
        SampleReport().Make(
            [&](Input& input, DelvarisReportConfig&) {
                const double before = ProcessorSeconds();
                addPasses(input);
                load = ProcessorSeconds() - before;
                // Not chosen, the tree stays the caller's: freed here, before
                // the report, as the report frees the chosen one.
                if (chosen) return;
                delete input.modules[1].root;
                input.modules[1].root = nullptr;
            },
            chosen ? noPage : notChosen);
        return ProcessorSeconds() - start - load;
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(1024, 60,
                                   [&] {
                                       // Fonts and stylesheets are set up before.
                                       SampleReport().Make([](Input&, DelvarisReportConfig&) {});
                                       double load = 0, unchosenLoad = 0;
                                       const double chosen = cost(true, load);
                                       const double unchosen = cost(false, unchosenLoad);
                                       std::cerr << "load " << load << " s; report with the part chosen without pages "
                                                 << chosen << " s, without the part " << unchosen << " s\n";
                                       return chosen - unchosen < std::min(load, unchosenLoad) / 4;
                                   }),
                ::testing::ExitedWithCode(0), "");
}

// The report's stylesheets read a part's tree handed over as they read its
// text: each part of the sample project, with every page, in both unit
// systems, makes the same report tree either way (the text as the report
// once wrote it, indented, and parsed by the XML library).
TEST(ReportStylesheets, APartsTreeHandedOverMakesWhatItsTextMade) {
    const auto written = [](const wxXmlNode& root) {
        wxXmlDocument document;
        document.SetRoot(new wxXmlNode(root));
        wxStringOutputStream out;
        EXPECT_TRUE(document.Save(out, wxXML_NO_INDENTATION));
        return out.GetString().utf8_string();
    };
    const wxString sheets = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
    for (const char* units : {"iso", "us"}) {
        for (const auto& [fixture, sheet] :
             {std::pair{"general.xml", ProjectDataToXmlConverter::kGeneralStylesheet},
              std::pair{"uf.xml", "module_report.xsl"}, std::pair{"rocc.xml", "module_report.xsl"}}) {
            SCOPED_TRACE(std::string(fixture) + " " + units);
            const wxString path = sheets + wxS("/") + wxString::FromUTF8(sheet);
            const std::unique_ptr<wxXmlNode> tree(ProjectTree(fixture));
            std::string text;
            ASSERT_TRUE(aquacommon::report::AppendXmlDocumentText(*tree, 2, text));
            XsltInMemoryTransformer transformer;
            const std::unique_ptr<wxXmlNode> fromText(
                transformer.Transform(std::string_view(text), path, wxString::FromUTF8(units), wxS("."), -1));
            const auto fromTree = ProjectDataToXmlConverter::ConvertPart(std::make_unique<wxXmlNode>(*tree), path,
                                                                         wxString::FromUTF8(units), wxS("."), -1);
            EXPECT_EQ(written(*fromTree), written(*fromText));
        }
    }
}
