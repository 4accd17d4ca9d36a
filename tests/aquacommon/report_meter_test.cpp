// Each part of a report has a meter of its own (aquacommon/report/
// report_work.h): a part that reaches its budget or a ceiling stops where
// it is, what it printed stays, the report's last page says which part was
// cut short and why, and the pipeline tells the host the report is not
// whole. The prices are held to what the work costs by the calibration
// (ReportWork.DISABLED_EveryKindOfWorkCostsAboutWhatItIsCharged, run alone
// by ctest as ReportWorkCalibration).
#include "report_catalogue_support.h"
#include "report_test_support.h"

#include <aquacommon/ipoparser.h>
#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/report/report_controller.h>
#include <aquacommon/report/report_work.h>
#include <aquacommon/work_meter.h>

#include <testsupport/allowance_scale.h>
#include <testsupport/child_process.h>
#include <testsupport/paths.h>
#include <testsupport/report_work.h>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <wx/mstream.h>

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace reporttest;
using pdftest::PdfInfo;
using pdftest::Quote;
using pdftest::Shell;
using Input = ProjectDataToXmlConverter::Input;

namespace {

class NoParser : public IPOParser {
public:
    std::string GetTranslation(const std::string&, const std::string&) const override { return {}; }
};

class PlainFormatter : public MessageTextFormatter {
public:
    std::string Format(const std::string&, const std::string& text, const std::string&) override { return text; }
};

/// The text of the report, pages `first` to `last` (0: to the end), its
/// lines joined by blanks.
std::string ReportText(const wxMemoryOutputStream& out, int first = 1, int last = 0) {
    testsupport::TempDir dir;
    const auto pdf = dir.File("report.pdf");
    if (!testsupport::WriteFileBytes(
            pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())))
        return {};
    std::string text =
        Shell(fmt::format("pdftotext -f {} {} {} -", first, last > 0 ? fmt::format("-l {}", last) : "", Quote(pdf)));
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

int Pages(const wxMemoryOutputStream& out) {
    testsupport::TempDir dir;
    const auto pdf = dir.File("report.pdf");
    if (!testsupport::WriteFileBytes(
            pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())))
        return 0;
    const std::string info = PdfInfo(pdf);
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

wxXmlNode* TreeOf(const std::string& xml) { return Parse(xml)->DetachRoot(); }

std::string Detail(const std::string& cls, const std::string& name, const std::string& type, const std::string& value) {
    return fmt::format(R"(<detail class="{}" name="{}" type="{}" unit="n/a" value="{}" rangeflag="0"/>)", cls, name,
                       type, value);
}

/// The sample's general part with `waters` as its liquids.
std::string General(const std::string& waters) {
    std::string xml = ReadFile(testsupport::Fixture("report/project/general.xml"));
    const std::size_t from = xml.find("<liquids>"), to = xml.find("</liquids>") + 10;
    xml.replace(from, to - from, "<liquids>" + waters + "</liquids>");
    return xml;
}

/// An RO part of the closed-circuit kind: system values, then passes.
std::string RoPart(const std::string& system, const std::string& passes) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1"><details>)" +
           Detail("project", "mtype", "string", "ROCC") + Detail("project", "title", "string", "ROCC") + system +
           "</details><passes>" + passes + "</passes></project></delvaris>";
}

/// The sample report with the general part or the closed-circuit part
/// replaced (empty: the sample's), through the report pipeline.
struct Made {
    std::unique_ptr<ReportController> controller;
    const wxMemoryOutputStream* out = nullptr;
};

Made MakeReport(const std::string& general, const std::string& rocc, const ITranslationProvider& provider,
                int roccPages = -1, const std::optional<aquacommon::WorkRate>& workRate = std::nullopt,
                const std::string& uf = {}) {
    Input input;
    input.root = TreeOf(general.empty() ? ReadFile(testsupport::Fixture("report/project/general.xml")) : general);
    input.modules = {
        {TreeOf(uf.empty() ? ReadFile(testsupport::Fixture("report/project/uf.xml")) : uf), wxS("UF")},
        {TreeOf(rocc.empty() ? ReadFile(testsupport::Fixture("report/project/rocc.xml")) : rocc), wxS("ROCC")}};
    input.unitSystem = wxS("iso");
    input.decimalSeparator = wxS(".");
    input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
    DelvarisReportConfig config = FixtureConfig();
    config.messageFormatter = std::make_unique<PlainFormatter>();
    if (workRate) config.workRate = *workRate;
    Made made;
    made.controller = std::make_unique<ReportController>(std::move(input), std::move(config), provider);
    static const NoParser parser;
    made.out = &made.controller->CreateReportTranslated(
        {{"UF", 1 | 4, "module_report.xsl"}, {"ROCC", roccPages, "module_report.xsl"}}, parser, "en_GB");
    return made;
}

const char* const kCutWork = "It reached the work its project data may cost the report.";

/// Whether `text` holds each of `expected`; each it lacks is named on the
/// error stream, for the test's failure message from its child process.
bool HoldsAll(const std::string& text, std::initializer_list<const char*> expected) {
    bool all = true;
    for (const char* one : expected)
        if (text.find(one) == std::string::npos) {
            std::cerr << "missing: " << one << "\n";
            all = false;
        }
    return all;
}

/// Whether the report's last page, beyond its first, says that a part
/// reached the work its project data may cost; says what it reads
/// otherwise, on the error stream.
bool LastPageSaysAPartReachedItsWork(const wxMemoryOutputStream& out) {
    const int pages = Pages(out);
    const std::string last = ReportText(out, pages, pages);
    if (pages >= 2 && last.find(kCutWork) != std::string::npos) return true;
    std::cerr << "the last page (" << pages << ") does not say the part reached its work: " << last << "\n";
    return false;
}

/// Calls `visit` with each node of the tree from `root`, in document order.
template <class Visit>
void InDocumentOrder(const wxXmlNode* root, Visit&& visit) {
    std::vector<const wxXmlNode*> next{root};
    while (!next.empty()) {
        const wxXmlNode* node = next.back();
        next.pop_back();
        visit(node);
        const std::size_t end = next.size();
        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) next.push_back(child);
        std::reverse(next.begin() + static_cast<std::ptrdiff_t>(end), next.end());
    }
}

/// Names each part the report left out or cut short, with its reason and
/// what stopped it, on the error stream.
void TellMissingParts(const ReportController& controller) {
    for (const auto& part : controller.MissingParts())
        std::cerr << "left out or cut: " << part.module << ": " << part.reason << " (" << part.error << ")\n";
}

/// The report tree of a general part given as text, through the pipeline
/// with the report's own stylesheets (ISO units); null where it failed.
std::unique_ptr<wxXmlNode> GeneralReportTree(const std::string& general) {
    Input input;
    input.root = TreeOf(general);
    input.unitSystem = wxS("iso");
    input.decimalSeparator = wxS(".");
    input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
    const ProjectDataToXmlConverter converter(input, {});
    return converter.GetAsXml(true);
}

} // namespace

// A part whose meter runs out stops at the row it reached: its first rows
// stay printed, the part after it prints whole with its own budget, and
// the last page names the part cut short and why, in the printout
// language where the report's catalogue has it, after any part the
// pipeline left out.
TEST(ReportMeter, APartCutShortKeepsWhatItPrintedAndTheLastPageSaysWhy) {
    std::string xml = R"(<report><reportpart module="RO" bytes="0"/><page/><setxy x="10" y="33"/>)";
    for (int i = 0; i < 5000; ++i) xml += fmt::format(R"(<cell width="60" height="5" ln="1">RO row {}.</cell>)", i);
    xml += R"(<reportpart module="UF" bytes="0"/><page/><setxy x="10" y="33"/>)"
           R"(<cell width="60" height="5" ln="1">UF printed whole.</cell></report>)";
    const char* const kCutTime = "It reached the processor time its project data may cost the report.";
    const std::map<std::string, std::string> german{
        {"This report is incomplete", "Dieser Bericht ist unvollst\u00e4ndig"},
        {"These parts of the report could not be made and are left out:",
         "Diese Teile des Berichts konnten nicht erstellt werden und fehlen:"},
        {"Its stylesheet could not make it from the project's data.",
         "Sein Stylesheet konnte ihn nicht aus den Projektdaten erstellen."},
        {"These parts of the report stop where they reached what their project data may cost the report; what they "
         "would have printed after that is left out:",
         "Diese Teile des Berichts enden dort, wo sie erreicht haben, was ihre Projektdaten den Bericht kosten "
         "d\u00fcrfen; was sie danach gedruckt h\u00e4tten, fehlt:"},
        {kCutWork, "Er hat die Arbeit erreicht, die seine Projektdaten den Bericht kosten d\u00fcrfen."}};
    const struct {
        const char* language;
        std::map<std::string, std::string> catalogue;
        /// The meters' allowance of processor time, times theirs: large
        /// where the budget is to end the part, whatever the machine's
        /// load; nothing where the ceiling is.
        double allowance;
        const char* reason;
        /// What the last page holds, in its order.
        std::vector<std::string> lastPage;
        std::vector<DelvarisReport::CutPart> leftOut = {};
    } cases[] = {
        {"English",
         {},
         16,
         kCutWork,
         {"This report is incomplete", "RO: It reached the work its project data may cost the report."}},
        {"German",
         german,
         16,
         kCutWork,
         {"Dieser Bericht ist unvollst\u00e4ndig", "Diese Teile des Berichts enden dort",
          "RO: Er hat die Arbeit erreicht, die seine Projektdaten den Bericht kosten d\u00fcrfen."}},
        {"German, after a part left out",
         german,
         16,
         kCutWork,
         {"Dieser Bericht ist unvollst\u00e4ndig", "Diese Teile des Berichts konnten nicht erstellt werden und fehlen:",
          "ROCC: Sein Stylesheet konnte ihn nicht aus den Projektdaten erstellen.",
          "Diese Teile des Berichts enden dort",
          "RO: Er hat die Arbeit erreicht, die seine Projektdaten den Bericht kosten d\u00fcrfen."},
         {{"ROCC", "Its stylesheet could not make it from the project's data.", "stopped"}}},
        {"English, by the ceiling of processor time",
         {},
         1e-9,
         kCutTime,
         {"This report is incomplete", "RO: It reached the processor time its project data may cost the report."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const auto check = [&] {
            const testsupport::AllowanceScale allowance(c.allowance);
            DelvarisReportConfig config = FixtureConfig();
            // Eight million units a part, the two within the cap: some
            // 1,750 cells with their pages.
            config.workRate = {0, 8e6, 16e6, 10e-9, 8, 0.125};
            TableProvider provider(c.catalogue);
            DelvarisReport report(std::move(config), provider);
            report.SetPartsLeftOut(c.leftOut);
            const auto doc = Parse(xml);
            const wxMemoryOutputStream& out = report.CreateReport(doc->GetRoot());
            // Where the ceiling is nothing the part after it reaches it too.
            const bool byWork = c.reason == std::string(kCutWork);
            ASSERT_EQ(report.CutParts().size(), byWork ? 1u : 2u);
            EXPECT_EQ(report.CutParts()[0].module, "RO");
            for (const DelvarisReport::CutPart& cut : report.CutParts()) EXPECT_EQ(cut.reason, c.reason);
            ASSERT_EQ(report.PartsWork().size(), 2u);
            EXPECT_LE(report.PartsWork()[0].used, report.PartsWork()[0].budget);
            const int pages = Pages(out);
            const std::string text = ReportText(out, 1, pages - 1);
            EXPECT_EQ(text.find("RO row 4999."), std::string::npos);
            EXPECT_EQ(text.find("This report is incomplete"), std::string::npos);
            const std::string last = ReportText(out, pages, pages);
            size_t at = 0;
            for (const std::string& expected : c.lastPage) {
                at = last.find(expected, at);
                ASSERT_NE(at, std::string::npos) << expected << "\n" << last;
            }
            if (byWork) {
                EXPECT_GT(report.PartsWork()[0].used, 0.9 * report.PartsWork()[0].budget);
                EXPECT_NE(text.find("RO row 0."), std::string::npos);
                EXPECT_NE(text.find("RO row 1000."), std::string::npos);
                EXPECT_NE(text.find("UF printed whole."), std::string::npos);
                EXPECT_EQ(last.find("UF:"), std::string::npos) << last;
            }
        };
        if (c.reason == std::string(kCutWork)) {
            check();
            continue;
        }
        // A ceiling reached is counted for the whole process
        // (WorkMeter::CeilingsReached), which the tests after this one in
        // the same process hold at nought: it is reached in a child.
        const int status = testsupport::InChild([&] {
            check();
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

// Where the parts' budgets together pass the report's cap, each part keeps
// of its budget what pays for its own pages (the rate's base) and the
// large parts share what is left: a small honest part beside large ones
// prints whole, and a large part cut short by its share is told so, not
// that its own data cost too much. Before, every budget was cut by the
// same share: here the small part kept a quarter of its units and stopped
// after some 50 of its 100 rows.
TEST(ReportMeter, ASmallPartKeepsTheUnitsOfItsOwnPagesBesideLargeParts) {
    std::string xml = "<report>";
    for (int p = 1; p <= 4; ++p) {
        xml += fmt::format(R"(<reportpart module="M{}" bytes="1000000"/><page/><setxy x="10" y="33"/>)", p);
        for (int i = 0; i < 1000; ++i)
            xml += fmt::format(R"(<cell width="60" height="5" ln="1">M{} row {}.</cell>)", p, i);
    }
    xml += R"(<reportpart module="UF" bytes="0"/><page/><setxy x="10" y="33"/>)";
    for (int i = 0; i < 100; ++i) xml += fmt::format(R"(<cell width="60" height="5" ln="1">UF row {}.</cell>)", i);
    xml += "</report>";
    // Time is no bound here: the units are.
    const testsupport::AllowanceScale allowance(16);
    DelvarisReportConfig config = FixtureConfig();
    // A part's pages a million units (some 200 cells), each large part
    // eight million alone, the report eight million.
    config.workRate = {80, 1e6, 8e6, 10e-9, 8, 0.125};
    TableProvider provider;
    DelvarisReport report(std::move(config), provider);
    const auto doc = Parse(xml);
    const wxMemoryOutputStream& out = report.CreateReport(doc->GetRoot());
    std::vector<std::string> cut;
    for (const DelvarisReport::CutPart& part : report.CutParts()) cut.push_back(part.module + ": " + part.reason);
    const std::string share = "It reached its share of the work the report's parts may cost together.";
    EXPECT_EQ(cut, (std::vector<std::string>{"M1: " + share, "M2: " + share, "M3: " + share, "M4: " + share}));
    double total = 0;
    for (const auto& part : report.PartsWork()) total += part.budget;
    EXPECT_LE(total, 8e6 * (1 + 1e-9));
    const std::string text = ReportText(out);
    EXPECT_NE(text.find("UF row 99."), std::string::npos);
    EXPECT_NE(text.find("M4 row 100."), std::string::npos);
}

// The pipeline tells a part's walk whether the other parts left it less of
// the report's processor time than it would have had alone: a part cut
// short by its clock is then told it reached its share of what the parts
// may take together, not that its own data cost too much, on the last page
// and to the host.
TEST(ReportMeter, APartTheOthersLeftLessTimeIsNotToldItsDataCostTooMuch) {
    const struct {
        const char* shared;
        const char* reason;
    } cases[] = {
        {"", "It reached the processor time its project data may cost the report."},
        {R"( shared="1")", "It reached its share of the processor time the report's parts may take together."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // A ceiling reached is counted for the whole process: in a child.
        const int status = testsupport::InChild([&] {
            std::string xml = fmt::format(
                R"(<report><reportpart module="RO" bytes="0" allowance="0.000001" seconds="0"{}/><page/>)", c.shared);
            for (int i = 0; i < 2000; ++i)
                xml += fmt::format(R"(<cell width="60" height="5" ln="1">RO row {}.</cell>)", i);
            xml += "</report>";
            TableProvider provider;
            DelvarisReport report(FixtureConfig(), provider);
            const auto doc = Parse(xml);
            const wxMemoryOutputStream& out = report.CreateReport(doc->GetRoot());
            EXPECT_TRUE(report.CutParts().size() == 1 && report.CutParts()[0].reason == c.reason);
            const std::string last = ReportText(out, Pages(out), Pages(out));
            EXPECT_NE(last.find(std::string("RO: ") + c.reason), std::string::npos) << last;
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

// What a part's walk, whole, did not take of the processor time the report
// shared out to it is the later parts', each its share of it by budget:
// the parts together still take no more than their shares, and a part
// after one that took less than its share is not cut short by its own
// share on a slow or busy machine. Before, a general part that took half
// of its share left nothing to the module parts after it, which their
// shares cut short with every core busy. A part cut short leaves nothing.
TEST(ReportMeter, WhatAPartLeavesOfItsProcessorTimeIsTheLaterPartsOwn) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 30;
#else
    constexpr unsigned kSlow = 1;
#endif
    const auto part = [](const char* module, const char* allowance, int rows) {
        std::string xml = fmt::format(
            R"(<reportpart module="{}" bytes="0" allowance="{}" seconds="0" shared="1"/><page/>)", module, allowance);
        for (int i = 0; i < rows; ++i)
            xml += fmt::format(R"(<cell width="60" height="5" ln="1">{} row {}.</cell>)", module, i);
        return xml;
    };
    const struct {
        const char* name;
        std::string xml;
        std::vector<std::string> cut; ///< the parts cut short, in order
    } cases[] = {
        {"a part whole leaves its time to the one after it", part("A", "30", 10) + part("B", "0.000001", 2000), {}},
        {"to the two after it, by their budgets",
         part("A", "30", 10) + part("B", "0.000001", 2000) + part("C", "0.000001", 2000),
         {}},
        {"a part cut short leaves nothing", part("A", "0.000001", 2000) + part("B", "0.000001", 2000), {"A", "B"}},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(
                        1024, 60 * kSlow,
                        [&] {
                            TableProvider provider;
                            DelvarisReport report(FixtureConfig(), provider);
                            const auto doc = Parse("<report>" + c.xml + "</report>");
                            const wxMemoryOutputStream& out = report.CreateReport(doc->GetRoot());
                            std::vector<std::string> cut;
                            for (const DelvarisReport::CutPart& p : report.CutParts()) {
                                cut.push_back(p.module);
                                std::cerr << "cut: " << p.module << ": " << p.reason << " (" << p.detail << ")\n";
                            }
                            bool right = cut == c.cut;
                            // Each part whole counted every row it printed.
                            for (const DelvarisReport::PartWork& w : report.PartsWork())
                                if (std::find(cut.begin(), cut.end(), w.module) == cut.end() && w.module != "A")
                                    right = right && w.used >= 2000 * aquacommon::report::kWorkPerCell;
                            const std::string text = ReportText(out);
                            if (c.cut.empty()) right = right && text.find("B row 1999.") != std::string::npos;
                            return right;
                        }),
                    // Where a part is cut short by its clock the child says
                    // so: a reading reached its ceiling (RunWithin).
                    ::testing::ExitedWithCode(c.cut.empty() ? 0 : 4), "");
    }
}

// A report of many large parts costs no more than one part may at most:
// where the parts' budgets together exceed one part's cap, each part gets
// its share of the cap by its budget (and of the ceiling of processor
// time), and each still prints what its share pays for. Before, each part
// had its own budget and ceiling whatever the others had, so that a
// project of eight module parts could cost eight times what one may. A
// report whose parts stay within the cap keeps their own budgets.
TEST(ReportMeter, AReportOfManyPartsCostsNoMoreThanOnePartMayAtMost) {
    const auto report = [](int parts, const char* bytes) {
        std::string xml = "<report>";
        for (int p = 0; p < parts; ++p) {
            xml += fmt::format(R"(<reportpart module="M{}" bytes="{}"/><page/><setxy x="10" y="33"/>)", p, bytes);
            for (int i = 0; i < 3000; ++i)
                xml += fmt::format(R"(<cell width="60" height="5" ln="1">M{} row {}.</cell>)", p, i);
        }
        return xml + "</report>";
    };
    const struct {
        const char* name;
        int parts;
        const char* bytes;
        double budget; ///< each part's
        std::size_t cut;
        const char* reason; ///< of each part cut
    } cases[] = {
        // Five parts of 10 million units each (the cap): 2 million each,
        // each cut by its share.
        {"five parts each at the cap", 5, "20000000", 2e6, 5,
         "It reached its share of the work the report's parts may cost together."},
        // Two of 3 million: within the cap, each keeps its own.
        {"two parts within the cap", 2, "2000000", 3e6, 2, kCutWork},
        // One small part: its own budget.
        {"one small part", 1, "0", 1e6, 1, kCutWork},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::AllowanceScale allowance(16);
        DelvarisReportConfig config = FixtureConfig();
        config.workRate = {1, 1e6, 10e6, 10e-9, 8, 0.125};
        TableProvider provider;
        DelvarisReport made(std::move(config), provider);
        const auto doc = Parse(report(c.parts, c.bytes));
        const wxMemoryOutputStream& out = made.CreateReport(doc->GetRoot());
        ASSERT_EQ(made.PartsWork().size(), static_cast<std::size_t>(c.parts));
        double total = 0;
        for (const DelvarisReport::PartWork& part : made.PartsWork()) {
            EXPECT_DOUBLE_EQ(part.budget, c.budget) << part.module;
            EXPECT_LE(part.used, part.budget) << part.module;
            total += part.budget;
        }
        EXPECT_LE(total, 10e6 * (1 + 1e-9));
        ASSERT_EQ(made.CutParts().size(), c.cut);
        for (const DelvarisReport::CutPart& cut : made.CutParts()) EXPECT_EQ(cut.reason, c.reason);
        // Each part printed its first rows, within its share.
        const std::string text = ReportText(out);
        for (int p = 0; p < c.parts; ++p) EXPECT_NE(text.find(fmt::format("M{} row 100.", p)), std::string::npos);
    }
}

// The report's ceiling of processor time is the whole report's: each part
// may take, its stylesheet step and its walk together, what its units may
// cost where the parts fit within the ceiling, else its share of the
// ceiling by its budget, with a floor for the smallest parts that the
// others pay for, never adding up to more than the ceiling less what the
// report's own work takes besides its parts. Before, each
// step took its share or a second, whichever was more, and each walk kept
// its share or a second besides what the step took: the floors added up
// with the parts, and eight parts of a second's share took twice the
// ceiling.
TEST(ReportMeter, TheReportsProcessorTimeIsSharedAmongItsPartsWithinItsCeiling) {
    using aquacommon::report::kPartFloorSeconds;
    using aquacommon::report::kPartOwnSeconds;
    using aquacommon::report::kReportOwnSeconds;
    using aquacommon::report::kReportWork;
    using aquacommon::report::PartsSeconds;
    const double scale = aquacommon::kSlowBuildAllowance * aquacommon::WorkMeter::AllowanceScale();
    const double cost = aquacommon::kAllowanceFactor * kReportWork.unitSeconds * scale; // a unit's, at most
    const double least = kReportWork.base;
    // What the parts share: the ceiling less the report's own work.
    const auto shared = [&](size_t parts) {
        const double ceiling = kReportWork.ceilingSeconds;
        return ceiling - std::fmin(ceiling / 2, kReportOwnSeconds + kPartOwnSeconds * static_cast<double>(parts));
    };
    const double cap = kReportWork.cap;
    const struct {
        const char* name;
        std::vector<double> budgets;
        std::vector<double> seconds; ///< unscaled; empty: every part the same share
    } cases[] = {
        {"the sample report's parts: what their units cost, above the floor",
         {24.6e6, 26e6, 31e6},
         {0.984, 1.04, 1.24}},
        {"one part at the cap: the ceiling less the report's own work", {cap}, {shared(1)}},
        // Its report takes 3.9 to 5.5 s whole on an idle machine.
        {"the largest project beside two small parts: the rest, 6.44 s",
         {cap, least, least},
         {6.44, kPartFloorSeconds, kPartFloorSeconds}},
        {"four parts of a quarter of the cap: a quarter each", std::vector<double>(4, cap / 4), {}},
        {"sixteen parts at the cap: a sixteenth each", std::vector<double>(16, cap), {}},
        {"a hundred of the least: an equal share, below the floor", std::vector<double>(100, least), {}},
        {"a small part beside six large: the floor, the rest by budget",
         {least, cap, cap, cap, cap, cap, cap},
         {kPartFloorSeconds, (shared(7) - kPartFloorSeconds) / 6, (shared(7) - kPartFloorSeconds) / 6,
          (shared(7) - kPartFloorSeconds) / 6, (shared(7) - kPartFloorSeconds) / 6, (shared(7) - kPartFloorSeconds) / 6,
          (shared(7) - kPartFloorSeconds) / 6}},
        {"no parts", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> seconds = PartsSeconds(c.budgets);
        ASSERT_EQ(seconds.size(), c.budgets.size());
        double total = 0;
        for (size_t i = 0; i < seconds.size(); ++i) {
            total += seconds[i];
            const double expected = c.seconds.empty() ? shared(c.budgets.size()) / c.budgets.size() : c.seconds[i];
            EXPECT_NEAR(seconds[i], expected * scale, 1e-6 * scale) << "part " << i;
            // Never more than its units may cost, unless it is the floor.
            EXPECT_LE(seconds[i], std::fmax(kPartFloorSeconds * scale, cost * c.budgets[i]) * (1 + 1e-9));
        }
        EXPECT_LE(total, shared(c.budgets.size()) * scale * (1 + 1e-9));
    }
}

// What a "bound" element holds prints over at most the pages it names, from
// where it begins: cells, the lines of a text and the rows of a table stop
// there, and only then its "leftout" child says what was left out; a bound
// its content stays within prints all of it and says nothing.
TEST(ReportMeter, ABoundStopsWhereItsPagesEndAndSaysWhatWasLeftOut) {
    const auto cells = [](int n) {
        std::string xml;
        for (int i = 0; i < n; ++i) xml += fmt::format(R"(<cell width="60" height="5" ln="1">Row {}.</cell>)", i);
        return xml;
    };
    const auto table = [](int n) {
        std::string xml = R"(<xmlcell width="200"><table border="1">)";
        for (int i = 0; i < n; ++i) xml += fmt::format("<tr><td>Row {}.</td><td>1.5</td></tr>", i);
        return xml + "</table></xmlcell>";
    };
    const auto text = [](int n) {
        std::string xml = R"(<xmlcell width="200">)";
        for (int i = 0; i < n; ++i) xml += fmt::format("Row {}.<br/>", i);
        return xml + "</xmlcell>";
    };
    const struct {
        const char* name;
        std::string content;
        int pages;       ///< the bound's
        bool leftOut;    ///< whether the bound is reached
        int lastPrinted; ///< a row printed
    } cases[] = {
        {"cells beyond one page", cells(400), 1, true, 20},  {"cells beyond two pages", cells(400), 2, true, 50},
        {"cells within two pages", cells(20), 2, false, 19}, {"a table beyond one page", table(400), 1, true, 20},
        {"lines beyond one page", text(400), 1, true, 20},   {"lines within one page", text(10), 1, false, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableProvider provider;
        DelvarisReport report(FixtureConfig(), provider);
        const auto doc = Parse(fmt::format(R"(<report><reportpart module="RO" bytes="0"/><page/><setxy x="10" y="33"/>)"
                                           R"(<bound pages="{}">{}<leftout><cell width="90" height="5" ln="1">)"
                                           R"(Rows are left out.</cell></leftout></bound>)"
                                           R"(<cell width="60" height="5" ln="1">After the bound.</cell></report>)",
                                           c.pages, c.content));
        const wxMemoryOutputStream& out = report.CreateReport(doc->GetRoot());
        EXPECT_TRUE(report.CutParts().empty());
        const std::string all = ReportText(out);
        EXPECT_NE(all.find(fmt::format("Row {}.", c.lastPrinted)), std::string::npos);
        EXPECT_EQ(all.find("Row 399."), std::string::npos);
        EXPECT_EQ(all.find("Rows are left out.") != std::string::npos, c.leftOut);
        EXPECT_NE(all.find("After the bound."), std::string::npos);
        // The first page, the bound's pages, and the disclaimer.
        EXPECT_LE(Pages(out), 1 + c.pages + 1);
        if (c.leftOut) {
            const std::size_t at = all.find("Rows are left out.");
            EXPECT_LT(at, all.find("After the bound."));
        }
    }
}

// A report whose parts printed all they had says nothing of the sort, and
// its parts took no more than three quarters of their budgets: the sample
// report's parts (0.6, 7.2 and 2.0 million units of some 24 million), and
// a general part of 10,000 details whose appendix prints its bound of rows
// (154 million units of 302 million). Units are counted, not timed: the
// shares are the same on every machine.
TEST(ReportMeter, HonestPartsStayWellWithinTheirBudgets) {
    TableProvider provider;
    std::string details;
    for (int d = 0; d < 10000; ++d)
        details += fmt::format(R"(<detail class="result" name="value{:06}" type="double" unit="m3/h" value="{}.5"/>)",
                               d, 12 + d % 500);
    std::string general = ReadFile(testsupport::Fixture("report/project/general.xml"));
    general.insert(general.find("</details>"), details);
    for (const std::string& root : {std::string(), general}) {
        SCOPED_TRACE(root.empty() ? "the sample" : "10,000 details");
        const Made made = MakeReport(root, {}, provider);
        EXPECT_TRUE(made.controller->IsComplete());
        EXPECT_TRUE(made.controller->MissingParts().empty());
        ASSERT_EQ(made.controller->PartsWork().size(), 3u);
        for (const DelvarisReport::PartWork& part : made.controller->PartsWork()) {
            SCOPED_TRACE(part.module);
            EXPECT_LT(part.used, 0.75 * part.budget) << part.used << " of " << part.budget;
        }
        EXPECT_EQ(ReportText(*made.out).find("This report is incomplete"), std::string::npos);
    }
}

// The report of a hostile project, each in a child process under a limit
// of processor time and of memory: a part that would print far more than
// its project data pays for stops at its budget, the other parts print
// whole, and the host is told which part was cut short and why. Before,
// each took the seconds beside it (on a quiet machine) and the host was
// told the report was whole; now each takes 1.0 to 2.5 s on a machine busy
// on every core, whose processor time the limits leave room for. Each of
// these sections now stops at its bound of pages first (see
// ASectionOfLongRowsStopsAtItsPagesAndSaysWhatItLeftOut), within a
// fraction of its part's budget at the report's own rate; so the reports
// here are made at a rate that pays each part 12 million units whatever
// its size (the sample's parts cost up to 7.2 million, the hostile
// sections 17 to 82 million before their bounds), and the meter stops
// each first.
TEST(ReportMeter, AHostileProjectCostsItsReportWhatItsDataPaysFor) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 30;
#else
    constexpr unsigned kSlow = 1;
#endif
    using testsupport::reportwork::Combining;
    using testsupport::reportwork::Words;
    const struct {
        const char* name;
        std::function<std::string()> general, rocc;
        const char* cut; ///< the part cut short
        unsigned seconds;
        std::size_t memoryMiB;
        int roccPages = -1;
    } cases[] = {
        // 2.9 to 3.5 s and 205 pages.
        {"a water of 200 values of 4,000 characters",
         [] {
             std::string w = R"(<liquid id="0"><details>)";
             for (int v = 0; v < 200; ++v)
                 w += Detail("liquid", fmt::format("q{:04}", v), "string", Words(4000, static_cast<unsigned>(v + 1)));
             return General(w + "</details></liquid>");
         },
         [] { return std::string(); }, "", 3, 512},
        // 2.5 to 2.8 s.
        {"a design table of 200 texts of 4,000 characters", [] { return std::string(); },
         [] {
             std::string s;
             for (int i = 0; i < 200; ++i)
                 s += Detail("system", fmt::format("s{:05}", i), "string", Words(4000, static_cast<unsigned>(i + 1)));
             return RoPart(s, "");
         },
         "ROCC", 3, 512},
        // 23.5 to 26.4 s.
        {"200 stages of 8 values of 900 characters", [] { return std::string(); },
         [] {
             std::string p = R"(<pass id="1"><details/><stages>)";
             for (int s = 1; s <= 200; ++s) {
                 p += fmt::format(R"(<stage id="{}"><details>)", s);
                 for (int d = 0; d < 8; ++d)
                     p +=
                         Detail("stage", fmt::format("v{}", d), "string", Words(900, static_cast<unsigned>(s * 8 + d)));
                 p += "</details></stage>";
             }
             return RoPart("", p + "</stages></pass>");
         },
         "ROCC", 5, 512},
        // The document places each mark on its own: 2,000 texts of letters
        // under combining marks. Before their glyphs were priced, the pages
        // held back were written after the part's ceiling of processor
        // time, 17 s of it on a busy machine.
        {"2,000 system values of 4,000 letters and combining marks", [] { return std::string(); },
         [] {
             std::string s;
             for (int i = 0; i < 2000; ++i)
                 s += Detail("system", fmt::format("t{:05}", i), "string", Combining(4000, static_cast<unsigned>(i)));
             return RoPart(s, "");
         },
         "ROCC", 30, 1024},
    };
    aquacommon::WorkRate rate = aquacommon::report::kReportWork;
    rate.perByte = 0;
    rate.base = 12e6;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            pdftest::RunWithin(c.memoryMiB, c.seconds * kSlow,
                               [&] {
                                   TableProvider provider;
                                   const Made made = MakeReport(c.general(), c.rocc(), provider, c.roccPages, rate);
                                   const ReportController& controller = *made.controller;
                                   bool right = !controller.IsComplete() && controller.MissingParts().size() == 1 &&
                                                controller.MissingParts()[0].module == c.cut &&
                                                controller.MissingParts()[0].cutShort;
                                   right = HoldsAll(ReportText(*made.out),
                                                    {"Project information", "This report is incomplete", kCutWork}) &&
                                           right;
                                   if (!right) TellMissingParts(controller);
                                   return right;
                               }),
            ::testing::ExitedWithCode(0), "");
    }
}

// A character no installed font has is drawn as a box of its code: a frame
// and a string for each digit, each set and written into the page on its
// own, many times what a letter costs. A part of texts of such letters ends
// by its budget (not by a ceiling) wherever they are printed: in the lines
// of the design page's table of system values, with combining marks among
// them or not, and in the one-line cells of the appendix. Each hostile
// project in a child process under a limit of processor time and memory;
// the part is cut short by the work its data may cost, and the report's
// last page says so. Before the boxes were priced, a box was charged as a
// letter of its line or its cell: the appendix's part ran into its ceiling
// of processor time at half its budget (5.8 to 6.1 of 12 million units),
// and a unit of lines of such letters cost three to five times a unit of
// the cells' (the calibration's row "missing glyphs").
TEST(ReportMeter, LettersNoInstalledFontHasCostTheirPartWhatTheirBoxesDo) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 30;
#else
    constexpr unsigned kSlow = 1;
#endif
    using testsupport::reportwork::NoFont;
    const struct {
        const char* name;
        int roccPages;
        bool marks;
    } cases[] = {
        {"the design page's system values: letters no installed font has", 1, false},
        {"the design page's system values: those letters among combining marks", 1, true},
        {"the appendix's cells: letters no installed font has", 8, false},
    };
    aquacommon::WorkRate rate = aquacommon::report::kReportWork;
    rate.perByte = 0;
    rate.base = 12e6;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(1024, 30 * kSlow,
                                       [&] {
                                           std::string s;
                                           for (int i = 0; i < 200; ++i)
                                               s += Detail("system", fmt::format("t{:05}", i), "string",
                                                           NoFont(4000, static_cast<unsigned>(i), c.marks));
                                           TableProvider provider;
                                           const Made made = MakeReport("", RoPart(s, ""), provider, c.roccPages, rate);
                                           const ReportController& controller = *made.controller;
                                           bool right = !controller.IsComplete() &&
                                                        controller.MissingParts().size() == 1 &&
                                                        controller.MissingParts()[0].module == "ROCC" &&
                                                        controller.MissingParts()[0].cutShort;
                                           right = LastPageSaysAPartReachedItsWork(*made.out) && right;
                                           if (!right) TellMissingParts(controller);
                                           return right;
                                       }),
                    ::testing::ExitedWithCode(0), "");
    }
}

// A page header's titles are fitted once for all the pages that show
// them, but laid out, drawn and written on each: beyond plain letters, a
// page's part pays for what they hold. A part of pages under titles of
// stacked marks, of letters and marks of scripts no installed font has, of
// zero-width blanks or of letters of two scripts by turns prints the pages
// its budget pays for at that price, a fraction of the pages it prints
// under plain titles, and says it reached its work. Before, the titles
// were fitted again on every page and charged nowhere: such a page cost 8
// to 40 ms against a plain one's 0.6, and the part printed as many pages
// as under plain titles until its ceiling of processor time. The host's
// titles are in no part's data: each part's budget holds them on the pages
// its constant pays for, so that a part of a few pages under them prints
// whole with the report's own rate.
TEST(ReportMeter, TheHeadersTitlesCostEachPageWhatTheyHoldBeyondPlainLetters) {
    using testsupport::reportwork::Combining;
    using testsupport::reportwork::NoFont;
    using testsupport::reportwork::Repeat;
    struct Printed {
        int rows = 0;
        std::vector<DelvarisReport::CutPart> cut;
    };
    const auto print = [](const std::string& titles, const aquacommon::WorkRate& rate, int pages) {
        std::string xml = R"(<report><reportpart module="RO" bytes="0"/><projecttitle>RO</projecttitle>)";
        for (int i = 0; i < pages; ++i)
            xml += fmt::format(R"(<page/><setxy x="10" y="33"/><cell width="60" height="5">Row {}.</cell>)", i);
        xml += "</report>";
        DelvarisReportConfig config = FixtureConfig();
        if (!titles.empty()) config.longTitle = config.shortTitle = wxString::FromUTF8(titles);
        config.workRate = rate;
        TableProvider provider;
        DelvarisReport report(std::move(config), provider);
        const auto doc = Parse(xml);
        const std::string text = ReportText(report.CreateReport(doc->GetRoot()));
        Printed printed{0, report.CutParts()};
        for (std::size_t at = text.find("Row "); at != std::string::npos; at = text.find("Row ", at + 1))
            ++printed.rows;
        return printed;
    };
    const struct {
        const char* name;
        std::string titles;
    } cases[] = {
        {"a letter under 100,000 marks", "a" + Repeat("\xcc\x81", 100000)},
        {"letters and marks of scripts no installed font has", NoFont(600, 3, true)},
        {"letters and marks", Combining(600, 13)},
        {"a letter and 5,000 zero-width blanks", "x" + Repeat("\xe2\x80\x8b", 5000)},
        {"letters of two scripts by turns", Repeat("a\xd7\x90 ", 2000)},
    };
    // Sixteen million units, less than a part's constant: some 120 pages of
    // a row under plain titles. The ceiling of processor time well beyond
    // what they may cost.
    const aquacommon::WorkRate small{0, 16e6, 16e6, 10e-9, 8, 0.125};
    const testsupport::AllowanceScale allowance(4);
    const Printed plain = print("", small, 400);
    ASSERT_EQ(plain.cut.size(), 1u);
    EXPECT_GT(plain.rows, 80);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Printed printed = print(c.titles, small, 400);
        ASSERT_EQ(printed.cut.size(), 1u);
        EXPECT_EQ(printed.cut[0].reason, "It reached the work its project data may cost the report.");
        EXPECT_GE(printed.rows, 1);
        EXPECT_LE(printed.rows * 4, plain.rows);
        // The report's own rate: a part without data prints 30 pages whole.
        const Printed whole = print(c.titles, aquacommon::report::kReportWork, 30);
        EXPECT_TRUE(whole.cut.empty()) << whole.cut.front().reason << " " << whole.cut.front().detail;
        EXPECT_EQ(whole.rows, 30);
    }
}

// A mark on its letter is a glyph the document places on its own: each is
// written into the page with a position of its own, which the document's
// writer formats, compresses and joins into the page's region, whether it
// stands in a line or a cell. A general part of 10,000 details whose
// classes and names are 600 combining marks each (its appendix prints them
// in its one-line cells, and each class as the place its rows stand in)
// is cut short by its meter's budget, and every page it drew is written on
// its own meter, the rest on the report's own, in a child process under a
// limit of processor time and memory. Judged by what the meters counted:
// the cut and its reason, the pages written on each meter; the ceilings of
// processor time are scaled to four times theirs, so that a busy machine's
// clock never decides, and the processor time the report took is only a
// backstop four times what it takes on a machine busy on every core. Before,
// a cell was charged for its characters alone, and the pages a document
// keeps to the end were written after the meter that paid for them
// stopped: the part reached its ceiling (8 s) and the report took 13 to
// 15 s on a machine busy on every core. Now the cells' marks are charged
// before they are drawn, and the part ends by its budget, in some 2.5 s
// (5.3 s on two busy cores, where this test once failed on the clock).
TEST(ReportMeter, MarksInTheAppendixsCellsAreWrittenWithinThePartsCeiling) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 30;
#else
    constexpr unsigned kSlow = 1;
#endif
    using testsupport::reportwork::Combining;
    using testsupport::reportwork::ProcessSeconds;
    std::string details;
    for (unsigned d = 0; d < 10000; ++d)
        details += Detail(Combining(600, d), Combining(600, d + 55555), "double", fmt::format("{}.5", d));
    std::string general = ReadFile(testsupport::Fixture("report/project/general.xml"));
    general.insert(general.find("</details>"), details);
    // The backstop: four times what the walk and the writing take on two
    // cores busy with other work.
    constexpr double kBackstopSeconds = 24;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(2048, 60 * kSlow,
                                   [&] {
                                       const testsupport::AllowanceScale scale(4);
                                       std::unique_ptr<wxXmlNode> tree = GeneralReportTree(general);
                                       if (!tree) return false;
                                       DelvarisReportConfig config = FixtureConfig();
                                       config.messageFormatter = std::make_unique<PlainFormatter>();
                                       TableProvider provider;
                                       const double before = ProcessSeconds();
                                       DelvarisReport report(std::move(config), provider);
                                       const wxMemoryOutputStream& out = report.CreateReport(tree.get());
                                       const double took = ProcessSeconds() - before;
                                       // Cut short by its budget, once.
                                       bool right = report.CutParts().size() == 1 &&
                                                    report.CutParts()[0].module.empty() &&
                                                    report.CutParts()[0].reason == kCutWork;
                                       right = LastPageSaysAPartReachedItsWork(out) && right;
                                       // Every page it drew written on its own meter, the rest on the
                                       // report's own, within its budget.
                                       const int pages = Pages(out);
                                       const auto& work = report.PartsWork();
                                       const DelvarisReport::OwnWork& own = report.ReportsOwnWork();
                                       right = work.size() == 1 && work[0].firstPage == 1 &&
                                               work[0].pagesWritten == work[0].lastPage && !own.spent &&
                                               work[0].pagesWritten + own.pagesWritten == pages && right;
                                       right = took <= kBackstopSeconds * kSlow && right;
                                       std::cerr << fmt::format("walk and writing: {:.2f} s, {} pages\n", took, pages);
                                       for (const DelvarisReport::PartWork& part : work)
                                           std::cerr << fmt::format("work: {:.0f} of {:.0f} units, pages {} to {}, {} "
                                                                    "written on its meter\n",
                                                                    part.used, part.budget, part.firstPage,
                                                                    part.lastPage, part.pagesWritten);
                                       std::cerr << fmt::format("the report's own: {} pages, {:.0f} of {:.0f} units{}\n",
                                                                own.pagesWritten, own.used, own.budget,
                                                                own.spent ? ", spent" : "");
                                       for (const DelvarisReport::CutPart& cut : report.CutParts())
                                           std::cerr << "cut: " << cut.module << ": " << cut.reason << " ("
                                                     << cut.detail << ")\n";
                                       return right;
                                   }),
                ::testing::ExitedWithCode(0), "");
}

// The text library cuts a text into runs wherever its script or its
// direction changes, and lays out, shapes and draws each run on its own,
// each time a cell's text is measured to be cut to its width and when it is
// drawn. A general part of 10,000 details whose class, name and value
// change script or direction at every letter (its appendix prints them in
// its one-line cells) ends within its meter: whole, or cut short by its
// budget, never by its ceiling of processor time (scaled to four times
// its own, so that a busy machine's clock never decides), with every page
// it drew written on its own meter, in a child process under a limit of
// processor time and memory; the processor time of the walk and the
// writing is only a backstop, four times what they take on two busy
// cores. Before the runs of a cell were charged, a cell paid for its
// characters alone: the part of Latin and Hebrew by letters reached its
// ceiling of processor time at 65 of its 415 million units (145 ns a unit,
// 84 pages), the walk and writing taking 10.1 s on a machine busy on every
// core, the five scripts' at 70 million units in 7.9 s; now each is cut by
// its budget, in some 1 to 1.5 s (20 to 23 pages).
TEST(ReportMeter, RunsOfTheAppendixsCellsCostTheirPartWhatTheTextLibraryMakesOfThem) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 30;
#else
    constexpr unsigned kSlow = 1;
#endif
    using testsupport::reportwork::ProcessSeconds;
    /// `letters` letters, each of the next of `alphabets` (their first
    /// letters) by turns, as many letters on in each as `seed` says.
    const auto byLetters = [](const std::vector<char32_t>& alphabets, std::size_t letters, unsigned seed) {
        wxString text;
        for (std::size_t i = 0; i < letters; ++i)
            text += wxUniChar(static_cast<wxUint32>(alphabets[i % alphabets.size()] +
                                                    (i / alphabets.size() + seed) % 20));
        return text.utf8_string();
    };
    const struct {
        const char* name;
        std::vector<char32_t> alphabets;
    } cases[] = {
        {"Latin and Hebrew by letters", {U'a', 0x5D0}},
        {"Latin, Greek, Cyrillic, Armenian and Georgian by letters", {U'a', 0x3B1, 0x430, 0x561, 0x10D0}},
    };
    // The backstop: four times what the walk and the writing take on two
    // cores busy with other work.
    constexpr double kBackstopSeconds = 24;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string details;
        for (unsigned d = 0; d < 10000; ++d)
            details += Detail(byLetters(c.alphabets, 40, d), byLetters(c.alphabets, 30, d + 7), "string",
                              byLetters(c.alphabets, 80, d + 13));
        std::string general = ReadFile(testsupport::Fixture("report/project/general.xml"));
        general.insert(general.find("</details>"), details);
        EXPECT_EXIT(
            pdftest::RunWithin(2048, 60 * kSlow,
                               [&] {
                                   // The meters judge, not a busy machine's clock.
                                   const testsupport::AllowanceScale scale(4);
                                   std::unique_ptr<wxXmlNode> tree = GeneralReportTree(general);
                                   if (!tree) return false;
                                   DelvarisReportConfig config = FixtureConfig();
                                   config.messageFormatter = std::make_unique<PlainFormatter>();
                                   TableProvider provider;
                                   const double before = ProcessSeconds();
                                   DelvarisReport report(std::move(config), provider);
                                   const wxMemoryOutputStream& out = report.CreateReport(tree.get());
                                   const double took = ProcessSeconds() - before;
                                   // Whole, or cut short by its budget: the meter, not the clock.
                                   bool right = report.CutParts().empty() ||
                                                (report.CutParts().size() == 1 &&
                                                 report.CutParts()[0].module.empty() &&
                                                 report.CutParts()[0].reason == kCutWork);
                                   // Every page it drew written on its own meter, the rest on the
                                   // report's own, within its budget.
                                   const int pages = Pages(out);
                                   const auto& work = report.PartsWork();
                                   const DelvarisReport::OwnWork& own = report.ReportsOwnWork();
                                   right = work.size() == 1 && work[0].firstPage == 1 &&
                                           work[0].pagesWritten == work[0].lastPage && !own.spent &&
                                           work[0].pagesWritten + own.pagesWritten == pages && right;
                                   right = took <= kBackstopSeconds * kSlow && right;
                                   std::cerr << fmt::format("walk and writing: {:.2f} s, {} pages\n", took, pages);
                                   for (const DelvarisReport::CutPart& cut : report.CutParts())
                                       std::cerr << "cut: " << cut.module << ": " << cut.reason << " ("
                                                 << cut.detail << ")\n";
                                   for (const DelvarisReport::PartWork& part : work)
                                       std::cerr << fmt::format("work: {:.0f} of {:.0f} units, pages {} to {}, {} "
                                                                "written on its meter\n",
                                                                part.used, part.budget, part.firstPage, part.lastPage,
                                                                part.pagesWritten);
                                   std::cerr << fmt::format("the report's own: {} pages, {:.0f} of {:.0f} units{}\n",
                                                            own.pagesWritten, own.used, own.budget,
                                                            own.spent ? ", spent" : "");
                                   return right;
                               }),
            ::testing::ExitedWithCode(0), "");
    }
}

// The report's own words in a cell ("msg") are looked up in the printout
// language's catalogue by their whole text, each of them: the part pays for
// each look-up and the characters it reads before it is made, whatever the
// translation prints. Before, a cell paid for what it printed alone: a
// message of a million letters, or 20,000 messages, printed as one short
// word each cost their part no more than the word.
TEST(ReportMeter, TheMessagesOfACellAreChargedBeforeTheyAreLookedUp) {
    class OneWord : public ITranslationProvider {
    public:
        std::string Translate(const std::string&) const override { return "Word"; }
    };
    const auto used = [](const std::string& cell) {
        const std::string xml = R"(<report><reportpart module="RO" bytes="0"/><page/><setxy x="10" y="33"/>)"
                                R"(<cell width="60" height="5" ln="1">)" +
                                cell + "</cell></report>";
        DelvarisReportConfig config = FixtureConfig();
        const OneWord provider;
        DelvarisReport report(std::move(config), provider);
        const auto doc = Parse(xml);
        report.CreateReport(doc->GetRoot());
        EXPECT_TRUE(report.CutParts().empty());
        return report.PartsWork().empty() ? 0.0 : report.PartsWork()[0].used;
    };
    namespace work = aquacommon::report;
    const double plain = used("Word");
    const struct {
        const char* name;
        std::string cell;
        double messages, characters;
    } cases[] = {
        {"a message of a million letters", "<msg>" + testsupport::reportwork::Words(1000000) + "</msg>", 1, 1e6},
        {"20,000 messages", testsupport::reportwork::Repeat("<msg>ab</msg>", 20000), 20000, 40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(used(c.cell) - plain,
                  c.messages * work::kWorkPerMessageLookup + c.characters * work::kWorkPerCharacter);
    }
}

// The stylesheets' result is translated into the printout language as each
// of its elements is built, on the meter of the part it belongs to: each
// node visited and each text looked up is charged before the work. The
// sample report costs its parts what it cost them built from the same tree
// untranslated, and besides exactly its translation's nodes and look-ups;
// with budgets too small for that, a part's look-ups stop where its meter
// runs out, and the part is cut short for its work. Before, the pass over
// the joined tree was charged nowhere: the two reports cost the same, and
// every text was looked up whatever the budgets.
TEST(ReportMeter, ThePartsTextsAreTranslatedOnTheirMetersChargedBeforeTheLookUps) {
    class CountingParser : public IPOParser {
    public:
        std::string GetTranslation(const std::string&, const std::string& text) const override {
            ++lookups;
            characters += static_cast<double>(wxString::FromUTF8(text).length());
            return {};
        }
        mutable double lookups = 0, characters = 0;
    };
    const auto input = [] {
        Input in;
        in.root = TreeOf(ReadFile(testsupport::Fixture("report/project/general.xml")));
        in.modules = {{TreeOf(ReadFile(testsupport::Fixture("report/project/uf.xml"))), wxS("UF")},
                      {TreeOf(ReadFile(testsupport::Fixture("report/project/rocc.xml"))), wxS("ROCC")}};
        in.unitSystem = wxS("iso");
        in.decimalSeparator = wxS(".");
        in.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
        return in;
    };
    const std::vector<ProjectDataToXmlConverter::ActiveReport> reports{{"UF", 1 | 4, "module_report.xsl"},
                                                                       {"ROCC", -1, "module_report.xsl"}};
    const auto config = [](double budget) {
        DelvarisReportConfig c = FixtureConfig();
        c.messageFormatter = std::make_unique<PlainFormatter>();
        if (budget > 0) c.workRate = {0, budget, 1e9, 10e-9, 8, 0.125};
        return c;
    };
    const auto sum = [](const std::vector<DelvarisReport::PartWork>& parts) {
        double used = 0;
        for (const DelvarisReport::PartWork& part : parts) used += part.used;
        return used;
    };
    namespace work = aquacommon::report;

    // The same tree, untranslated, built directly; what its translation walks.
    const ProjectDataToXmlConverter converter(input(), reports);
    std::unique_ptr<wxXmlNode> tree = converter.GetAsXml(true);
    ASSERT_TRUE(tree);
    double nodes = 0, texts = 0;
    for (const wxXmlNode* element = tree->GetChildren(); element; element = element->GetNext()) {
        if (element->GetName() == wxS("reportpart")) continue;
        InDocumentOrder(element, [&](const wxXmlNode* node) {
            ++nodes;
            if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == wxS("msg") && node->GetChildren() &&
                !node->GetChildren()->GetContent().empty())
                ++texts;
        });
    }
    ASSERT_GT(texts, 50);
    double untranslated = 0;
    {
        TableProvider provider;
        DelvarisReport report(config(0), provider);
        report.CreateReport(std::move(tree));
        EXPECT_TRUE(report.CutParts().empty());
        untranslated = sum(report.PartsWork());
    }

    {
        SCOPED_TRACE("whole budgets");
        const CountingParser parser;
        TableProvider provider;
        ReportController controller(input(), config(0), provider);
        controller.CreateReportTranslated(reports, parser, "en_GB");
        EXPECT_TRUE(controller.IsComplete());
        EXPECT_GE(parser.lookups, texts);
        const double translation = nodes * work::kWorkPerTranslatedNode + parser.lookups * work::kWorkPerMessageLookup +
                                   parser.characters * work::kWorkPerCharacter;
        EXPECT_NEAR(sum(controller.PartsWork()) - untranslated, translation, 1)
            << "nodes " << nodes << ", look-ups " << parser.lookups << ", characters " << parser.characters;
    }
    {
        SCOPED_TRACE("budgets too small for the translation");
        // Each part's budget: the units of a few dozen look-ups.
        constexpr double kBudget = 12000;
        const CountingParser parser;
        TableProvider provider;
        ReportController controller(input(), config(kBudget), provider);
        controller.CreateReportTranslated(reports, parser, "en_GB");
        EXPECT_FALSE(controller.IsComplete());
        // Three parts, each stopped where its meter ran out: no look-up after.
        EXPECT_LE(parser.lookups, 3 * kBudget / work::kWorkPerMessageLookup + 3);
        EXPECT_LT(parser.lookups, texts / 2);
        bool general = false;
        for (const auto& part : controller.MissingParts())
            general = general || (part.module.empty() && part.reason == kCutWork);
        EXPECT_TRUE(general);
    }
}

// A markup cell is made printable before it is read: each of its nodes is
// scanned, and where a text is not printable as it is (longer than flowing
// text shows) the cell is copied. The part pays for the copy before it is
// made. Before, neither the scan nor the copy was charged: a cell of
// 10,000 empty elements and a text of 5,000 letters cost its part what
// the same cell with a text of 4,000 letters did.
TEST(ReportMeter, AMarkupCellsCopyIsChargedBeforeItIsMade) {
    using testsupport::reportwork::Repeat;
    using testsupport::reportwork::Words;
    const auto used = [](const std::string& markup) {
        const std::string xml = R"(<report><reportpart module="RO" bytes="0"/><page/><setxy x="10" y="33"/>)"
                                R"(<xmlcell width="270">)" +
                                markup + "</xmlcell></report>";
        DelvarisReportConfig config = FixtureConfig();
        config.workRate = {0, 400e6, 400e6, 10e-9, 8, 0.125};
        TableProvider provider;
        DelvarisReport report(std::move(config), provider);
        const auto doc = Parse(xml);
        report.CreateReport(doc->GetRoot());
        EXPECT_TRUE(report.CutParts().empty()) << report.CutParts().front().reason;
        return report.PartsWork().empty() ? 0.0 : report.PartsWork()[0].used;
    };
    constexpr double kNodes = 10000;
    const std::string nodes = Repeat("<i/>", static_cast<int>(kNodes));
    // What the nodes cost the cell with a text printable as it is, and with
    // one that is not.
    const double printable = used(Words(4000) + nodes) - used(Words(4000));
    const double copied = used(Words(5000) + nodes) - used(Words(5000));
    EXPECT_GE(copied - printable, kNodes * aquacommon::report::kWorkPerScannedMarkupNode);
}

// Each part's pages, its last included, are written on its own meter when
// it ends, within its clock: a part never pays for another's, and the
// pages a few cheap parts keep to the end are written on the report's own
// meter, with its own closing pages. Judged by what the meters counted:
// the pages written on each, the pages each part had, and no part cut; a
// limit of processor time far above the work is only a backstop. Before,
// a part's last page was written on the next part's meter or when the
// document closed, on no meter: the general part of 256 pages wrote 255 of
// them, and its last was written on the UF part's clock (an allowance of
// 0.02 s against some 0.05 s of writing cut the UF part short on a busy
// machine); kept pages were written by whichever part began the
// document's writing.
TEST(ReportMeter, APartsPagesAreWrittenOnItsOwnMeter) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 30;
#else
    constexpr unsigned kSlow = 1;
#endif
    /// A part and `pages` pages of `rows` rows of three cells, each row
    /// saying its page.
    const auto part = [](const char* module, double bytes, const char* name, int pages, int rows) {
        std::string xml = fmt::format(R"(<reportpart module="{}" bytes="{:.0f}"/>)", module, bytes);
        for (int p = 0; p < pages; ++p) {
            xml += R"(<page/><setxy x="10" y="33"/>)";
            for (int r = 0; r < rows; ++r)
                xml += fmt::format(R"(<cell width="68" height="5">{} page {}.</cell><cell width="52" height="5">)"
                                   R"(value{:03}</cell><cell width="157" height="5" align="right" ln="1">{}.5</cell>)",
                                   name, p, r, r);
        }
        return xml;
    };
    struct Expected {
        int pages;   ///< the part's pages
        int written; ///< written on its own meter when it ended
        bool kept;   ///< kept to be written on the report's own meter
    };
    const struct {
        const char* name;
        std::string parts;
        std::vector<Expected> expected;
        int ownWritten; ///< pages written on the report's own meter
    } cases[] = {
        // The general part's pages cost more than a document keeps between
        // parts: all 256 are written when it ends, the UF part's when it
        // ends (the document writes its pages as they finish by then), the
        // disclaimer on the report's own meter.
        {"a general part of 256 pages, then a UF part of 2",
         part("", 1e6, "General", 256, 10) + part("UF", 0, "UF", 2, 3),
         {{256, 256, false}, {2, 2, false}},
         1},
        // Few and cheap, with nothing after them that could make the
        // document write them: kept, and written with the disclaimer when
        // the document closes, on the report's own meter.
        {"two short parts", part("", 0, "General", 2, 3) + part("UF", 0, "UF", 2, 3), {{2, 0, true}, {2, 0, true}}, 5},
        // The third part's budget could make the document write while it
        // draws: the pages kept before it are written when the UF part
        // ends, the general part's on the report's own meter, the UF
        // part's on its own.
        {"two short parts, then a part that could fill the document",
         part("", 0, "General", 2, 3) + part("UF", 0, "UF", 2, 3) + part("RO", 1e6, "RO", 3, 3),
         {{2, 0, true}, {2, 2, false}, {3, 3, false}},
         3},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = "<report>" + c.parts + "</report>";
        EXPECT_EXIT(
            pdftest::RunWithin(1024, 60 * kSlow,
                               [&] {
                                   DelvarisReportConfig config = FixtureConfig();
                                   TableProvider provider;
                                   DelvarisReport report(std::move(config), provider);
                                   const auto doc = Parse(xml);
                                   const wxMemoryOutputStream& out = report.CreateReport(doc->GetRoot());
                                   bool right = report.CutParts().empty();
                                   for (const DelvarisReport::CutPart& cut : report.CutParts())
                                       std::cerr << "cut: " << cut.module << ": " << cut.reason << " (" << cut.detail
                                                 << ")\n";
                                   const auto& work = report.PartsWork();
                                   right = work.size() == c.expected.size() && right;
                                   int page = 1, written = 0;
                                   for (std::size_t i = 0; i < work.size() && i < c.expected.size(); ++i) {
                                       const DelvarisReport::PartWork& w = work[i];
                                       const Expected& e = c.expected[i];
                                       std::cerr << fmt::format("part {}: pages {} to {}, {} written on its meter, "
                                                                "{}, {:.0f} of {:.0f} units\n",
                                                                w.module, w.firstPage, w.lastPage, w.pagesWritten,
                                                                w.kept ? "kept" : "not kept", w.used, w.budget);
                                       right = w.firstPage == page && w.lastPage == page + e.pages - 1 &&
                                               w.pagesWritten == e.written && w.kept == e.kept && w.used > 0 &&
                                               w.used < w.budget && right;
                                       page += e.pages;
                                       written += w.pagesWritten;
                                   }
                                   const DelvarisReport::OwnWork& own = report.ReportsOwnWork();
                                   std::cerr << fmt::format("the report's own: {} pages written, {:.0f} of {:.0f} "
                                                            "units, {:.3f} of {:.3f} s{}\n",
                                                            own.pagesWritten, own.used, own.budget, own.seconds,
                                                            own.allowance, own.spent ? ", spent" : "");
                                   // Every page written once, on the meter of the part whose page it is or
                                   // on the report's own; the report's own work within its budget.
                                   right = own.pagesWritten == c.ownWritten && !own.spent && own.used > 0 && right;
                                   const int pages = Pages(out);
                                   right = pages == page && written + own.pagesWritten == pages && right;
                                   // Each part's rows are printed on its own pages.
                                   page = 1;
                                   for (std::size_t i = 0; i < work.size() && i < c.expected.size(); ++i) {
                                       const int last = page + c.expected[i].pages - 1;
                                       const std::string name = work[i].module.empty() ? "General" : work[i].module;
                                       const std::string text = ReportText(out, last, last);
                                       const bool holds = HoldsAll(
                                           text, {fmt::format("{} page {}.", name, c.expected[i].pages - 1).c_str()});
                                       if (!holds) std::cerr << "page " << last << ": " << text << "\n";
                                       right = holds && right;
                                       page = last + 1;
                                   }
                                   return right;
                               }),
            ::testing::ExitedWithCode(0), "");
    }
}

// A module message is drawn as the printout language has it, completed
// with the project's values: in a script no installed font has, each of its
// letters is drawn as a box of its code, as in lines and cells. A part of
// such messages (every message of the closed-circuit module, completed with
// long values in such letters, the flags of its notes many times over) ends
// by its budget, not by its ceiling of processor time, in a child process
// under a limit of processor time and memory, and the report's last page
// says it reached the work its project data may cost. Before the messages'
// boxes were priced, a message was charged for the bytes of its text alone:
// the part reached its ceiling of processor time at 1.2 to 1.8 million of
// its 12 million units on a machine busy on every core, and a unit of
// messages in such letters cost ten times a unit of the cells' (the
// calibration's row "missing glyphs, messages": 81 ns against 8).
TEST(ReportMeter, MessagesInLettersNoInstalledFontHasCostTheirPartWhatTheirBoxesDo) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 30;
#else
    constexpr unsigned kSlow = 1;
#endif
    /// Completes each message with a value of ordinary words far longer
    /// than the catalogue's text.
    class LongValueFormatter : public MessageTextFormatter {
    public:
        std::string Format(const std::string&, const std::string& text, const std::string&) override {
            return text + " " + testsupport::reportwork::Words(40000);
        }
    };
    const struct {
        const char* name;
        std::function<std::unique_ptr<MessageTextFormatter>()> formatter;
    } cases[] = {
        // Each of some 41 messages, 4,100 characters, drawn as 16,400 letters.
        {"letters no installed font has", [] { return std::make_unique<testsupport::reportwork::NoFontFormatter>(4); }},
        // Before the text laid out was charged for, only the catalogue's
        // bytes were: the part reached its ceiling of processor time.
        {"long values of ordinary words", [] { return std::make_unique<LongValueFormatter>(); }},
    };
    std::string xml = R"(<report><reportpart module="ROCC" bytes="0"/><page/><setxy x="10" y="33"/>)";
    for (int i = 0; i < 20; ++i) xml += R"(<notes mtype="ROCC" flags1="-1" flags2="-1"/>)";
    xml += "</report>";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(1024, 30 * kSlow,
                                       [&] {
                                           DelvarisReportConfig config = FixtureConfig();
                                           config.messageFormatter = c.formatter();
                                           config.workRate = {0, 12e6, 12e6, 10e-9, 8, 0.125};
                                           TableProvider provider;
                                           DelvarisReport report(std::move(config), provider);
                                           const auto doc = Parse(xml);
                                           const wxMemoryOutputStream& out = report.CreateReport(doc->GetRoot());
                                           bool right = report.CutParts().size() == 1 &&
                                                        report.CutParts()[0].module == "ROCC" &&
                                                        report.CutParts()[0].reason == kCutWork;
                                           right = LastPageSaysAPartReachedItsWork(out) && right;
                                           if (!right) {
                                               for (const DelvarisReport::CutPart& cut : report.CutParts())
                                                   std::cerr << "cut: " << cut.module << ": " << cut.reason << "\n";
                                               for (const DelvarisReport::PartWork& part : report.PartsWork())
                                                   std::cerr << "work: " << part.module << ": " << part.used << " of "
                                                             << part.budget << "\n";
                                           }
                                           return right;
                                       }),
                    ::testing::ExitedWithCode(0), "");
    }
}

// Rows alone do not bound what a section of the report prints: a value may
// be a text that fills a page. Each section whose rows a project may make
// long (the first page's waters, the design page's system values and its
// drawings of the passes, the stage tables) prints over at most its pages,
// then a line says what it left out, and what follows it is printed. Each
// hostile project in a child process under a limit of processor time and
// memory; the report is whole (no part reached its meter), and the line
// stands on the section's last page or the one after it. Before, each
// section printed on until its part's meter ran out, the host was told the
// report was not whole and what followed the section was lost: 147, 150,
// 79 and 48 pages in 1.5, 0.8, 1.9 and 0.5 s of processor time on a machine
// busy on every core; now 38, 27, 37 and 17 pages in 0.5, 0.5, 1.2 and
// 0.4 s.
TEST(ReportMeter, ASectionOfLongRowsStopsAtItsPagesAndSaysWhatItLeftOut) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 30;
#else
    constexpr unsigned kSlow = 1;
#endif
    using testsupport::reportwork::Words;
    const struct {
        const char* name;
        std::function<std::string()> general, rocc;
        int roccPages;
        const char* heading; ///< the section's heading, on the page it begins
        const char* leftOut; ///< the line, as the stylesheet writes it
        const char* german;  ///< and as the report's catalogue has it
        int pages;           ///< the section's bound
        const char* printed; ///< a row printed before the bound
        const char* last;    ///< the section's last row, not printed in it
        const char* after;   ///< what follows the section
        unsigned seconds;
    } cases[] = {
        {"the first page's waters: a water of 200 values of 4,000 characters",
         [] {
             std::string w = R"(<liquid id="0"><details>)";
             for (int v = 0; v < 200; ++v)
                 w += Detail("liquid", fmt::format("q{:04}", v), "string", Words(4000, static_cast<unsigned>(v + 1)));
             return General(w + "</details></liquid>");
         },
         [] { return std::string(); }, 1 | 4, "Project information",
         "The rest of the waters is not printed: it would take more than 30 pages.",
         "Die \u00fcbrigen Wasser sind nicht gedruckt: sie w\u00fcrden mehr als 30 Seiten f\u00fcllen.", 30, "q0000",
         "q0199", "Project details", 4},
        {"the design page's system values: 200 texts of 4,000 characters", [] { return std::string(); },
         [] {
             std::string s;
             for (int i = 0; i < 200; ++i)
                 s += Detail("system", fmt::format("s{:05}", i), "string", Words(4000, static_cast<unsigned>(i + 1)));
             return RoPart(s, "");
         },
         1 | 4, "ROCC: design", "The rest of the system values is not printed: it would take more than 20 pages.",
         "Die \u00fcbrigen Systemwerte sind nicht gedruckt: sie w\u00fcrden mehr als 20 Seiten f\u00fcllen.", 20,
         "s00000", "s00199", "ROCC: notes", 4},
        {"the stage tables: 200 stages of 8 values of 900 characters", [] { return std::string(); },
         [] {
             std::string p = R"(<pass id="1"><details/><stages>)";
             for (int s = 1; s <= 200; ++s) {
                 p += fmt::format(R"(<stage id="{}"><details>)", s);
                 for (int d = 0; d < 8; ++d)
                     p +=
                         Detail("stage", fmt::format("v{}", d), "string", Words(900, static_cast<unsigned>(s * 8 + d)));
                 p += "</details></stage>";
             }
             return RoPart("", p + "</stages></pass>");
         },
         2 | 4, "ROCC: stages", "The rest of the stage tables is not printed: it would take more than 30 pages.",
         "Die \u00fcbrigen Stufentabellen sind nicht gedruckt: sie w\u00fcrden mehr als 30 Seiten f\u00fcllen.", 30,
         "1.1", "1.200", "ROCC: notes", 6},
        {"the design page's drawings: 400 passes", [] { return std::string(); },
         [] {
             std::string p;
             for (int i = 1; i <= 400; ++i)
                 p += fmt::format(R"(<pass id="{}"><details>{}</details><stages><stage id="1"><details>{})"
                                  R"(</details></stage></stages></pass>)",
                                  i, Detail("overview", "chemical", "string", "NaOH"),
                                  Detail("stage", "vessels", "long", "6"));
             return RoPart("", p);
         },
         1 | 4, "ROCC: design", "The rest of the pass drawings is not printed: it would take more than 10 pages.",
         "Die \u00fcbrigen Zeichnungen der Passes sind nicht gedruckt: sie w\u00fcrden mehr als 10 Seiten "
         "f\u00fcllen.",
         10, "Pass 2", "Pass 400", "ROCC: notes", 4},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            pdftest::RunWithin(
                512, c.seconds * kSlow,
                [&] {
                    const TableProvider provider(std::map<std::string, std::string>{{c.leftOut, c.german}});
                    const Made made = MakeReport(c.general(), c.rocc(), provider, c.roccPages);
                    bool right = made.controller->IsComplete() && made.controller->MissingParts().empty();
                    // Each page's text, its lines joined by blanks.
                    std::vector<std::string> pages;
                    for (int p = 1, last = Pages(*made.out); p <= last; ++p)
                        pages.push_back(ReportText(*made.out, p, p));
                    const auto pageOf = [&](const std::string& text, std::size_t from = 0) {
                        for (std::size_t p = from; p < pages.size(); ++p)
                            if (pages[p].find(text) != std::string::npos) return static_cast<int>(p) + 1;
                        return 0;
                    };
                    const int begins = pageOf(c.heading), leftOut = pageOf(c.german);
                    const int after = leftOut > 0 ? pageOf(c.after, static_cast<std::size_t>(leftOut - 1)) : 0;
                    const int printed = begins > 0 ? pageOf(c.printed, static_cast<std::size_t>(begins - 1)) : 0;
                    // Its last row stands after the line (in the
                    // appendix) or nowhere.
                    const int last = begins > 0 ? pageOf(c.last, static_cast<std::size_t>(begins - 1)) : 0;
                    if (begins == 0 || leftOut < begins + c.pages || leftOut > begins + c.pages + 1 || printed == 0 ||
                        printed > leftOut || (last != 0 && last <= leftOut) || after == 0 || pageOf(c.leftOut) != 0) {
                        std::cerr << "the section begins on page " << begins << ", its row is printed on " << printed
                                  << ", its last on " << last << ", the line is on " << leftOut << ", what follows on "
                                  << after << " of " << pages.size() << "\n";
                        right = false;
                    }
                    // The line comes before what follows.
                    if (leftOut > 0 && after == leftOut) {
                        const std::string& page = pages[static_cast<std::size_t>(leftOut - 1)];
                        right = right && page.find(c.german) < page.find(c.after);
                    }
                    if (!right) TellMissingParts(*made.controller);
                    return right;
                }),
            ::testing::ExitedWithCode(0), "");
    }
}

// A German report of a section beyond its bound (the first page's waters:
// a water of 200 values of 4,000 characters each, rows that run over pages)
// says in German what it left out, as the shipped catalogue has it, on the
// bound's last page and before what follows; no English of the line is
// printed. Before, the catalogue had no German for the line and the report
// printed it in English, alone at the top of the page after the bound.
TEST(ReportMeter, ASectionsLineOfWhatItLeftOutIsPrintedInGermanOnItsLastPage) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 30;
#else
    constexpr unsigned kSlow = 1;
#endif
    const char* const english = "The rest of the waters is not printed: it would take more than 30 pages.";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        pdftest::RunWithin(512, 4 * kSlow,
                           [&] {
                               const ShippedGerman german;
                               const std::string line = german.German(english);
                               if (!german.Loaded() || line.empty()) {
                                   std::cerr << "no German of the line: " << german.CompilerOutput() << "\n";
                                   return false;
                               }
                               std::string water = R"(<liquid id="0"><details>)";
                               for (int v = 0; v < 200; ++v)
                                   water += Detail("liquid", fmt::format("q{:04}", v), "string",
                                                   testsupport::reportwork::Words(4000, static_cast<unsigned>(v + 1)));
                               const Made made = MakeReport(General(water + "</details></liquid>"), "", german, 1 | 4);
                               std::vector<std::string> pages;
                               for (int p = 1, last = Pages(*made.out); p <= last; ++p)
                                   pages.push_back(ReportText(*made.out, p, p));
                               const auto pageOf = [&](const std::string& text) {
                                   for (std::size_t p = 0; p < pages.size(); ++p)
                                       if (pages[p].find(text) != std::string::npos) return static_cast<int>(p) + 1;
                                   return 0;
                               };
                               // The section's heading, in German too.
                               const int begins = pageOf(german.German("Project information"));
                               const int at = pageOf(line);
                               const int after = pageOf(german.German("Project details"));
                               bool right = made.controller->IsComplete() && begins > 0 && at == begins + 30 &&
                                            pageOf(english) == 0 && after >= at;
                               if (right && after == at) {
                                   const std::string& page = pages[static_cast<std::size_t>(at - 1)];
                                   right = page.find(line) < page.find(german.German("Project details"));
                               }
                               if (!right)
                                   std::cerr << "the section begins on page " << begins << ", the German line is on "
                                             << at << ", the English on " << pageOf(english) << ", what follows on "
                                             << after << "\n";
                               return right;
                           }),
        ::testing::ExitedWithCode(0), "");
}

// A section whose bound is reached inside one long row (a value of a text
// that fills pages) stops that row on the bound's last page, at the height
// the section began, and the line of what it left out stands below the
// row on that page, before what follows the section. Before, the row went
// on to the foot of that page and the line stood alone at the top of the
// next. Short rows before the long one, and a long paragraph (which
// stopped so before too), end the same way.
TEST(ReportMeter, ABoundReachedInALongRowStopsItOnTheBoundsLastPageAboveTheLine) {
    std::string words;
    for (int i = 1; i <= 4000; ++i) words += fmt::format("w{} ", i);
    const std::string longRow = R"(<tr><td width="30%">long</td><td width="70%">)" + words + "</td></tr>";
    std::string shortRows;
    for (int i = 1; i <= 30; ++i)
        shortRows += fmt::format(R"(<tr><td width="30%">r{}</td><td width="70%">value</td></tr>)", i);
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"one long row", R"(<table border="1">)" + longRow + "</table>"},
        {"short rows, then a long row", R"(<table border="1">)" + shortRows + longRow + "</table>"},
        {"a long paragraph", words},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml =
            R"(<report><page/><setxy x="10" y="60"/><xmlcell width="277">Section begins</xmlcell><ln/>)"
            R"(<bound pages="1"><xmlcell width="140"><font size="9">)" +
            c.body +
            R"(</font></xmlcell><ln height="2"/><leftout><xmlcell width="140"><font size="9">Leftout line.</font>)"
            R"(</xmlcell><ln height="4"/></leftout></bound><xmlcell width="277">After the section.</xmlcell></report>)";
        TableProvider provider;
        DelvarisReport report(FixtureConfig(), provider);
        const auto doc = Parse(xml);
        const wxMemoryOutputStream& out = report.CreateReport(doc->GetRoot());
        testsupport::TempDir dir;
        const auto pdf = dir.File("report.pdf");
        ASSERT_TRUE(testsupport::WriteFileBytes(
            pdf,
            std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));
        const std::vector<pdftest::Word> read = pdftest::Words(pdf);
        const pdftest::Word* begins = pdftest::FindWord(read, "begins");
        const pdftest::Word* line = pdftest::FindWord(read, "Leftout");
        const pdftest::Word* after = pdftest::FindWord(read, "After");
        ASSERT_NE(begins, nullptr);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(after, nullptr);
        // The bound of one page ends on the page after the one the section
        // begins on, at the height it began.
        EXPECT_EQ(line->page, begins->page + 1);
        int lastPage = 0;
        double lowest = 0;
        for (const pdftest::Word& w : read) {
            if (w.text.size() < 2 || (w.text[0] != 'w' && w.text[0] != 'r') || !std::isdigit(w.text[1])) continue;
            if (w.page > lastPage) lowest = 0;
            lastPage = std::max(lastPage, w.page);
            if (w.page == lastPage) lowest = std::max(lowest, w.yMax);
        }
        EXPECT_EQ(lastPage, line->page);
        EXPECT_GT(line->yMin, lowest);
        // Where the section began, give or take the last line begun above it.
        EXPECT_LT(lowest, begins->yMax + 20);
        EXPECT_TRUE(after->page > line->page || (after->page == line->page && after->yMin > line->yMax));
    }
}

// An honest report prints what it printed before its sections were
// bounded: the sample (both unit systems, every page), and the sample with
// four waters of full analyses, each with a remark of 4,000 characters, and
// such a remark in the closed-circuit part's system values (fourteen pages
// of waters and four of system values, the most an honest project prints
// there), made from their report trees as the stylesheets make them
// and from the same trees with each bound's elements in its place, read
// back word by word with their boxes. No bound is reached, and no line
// says that one was. (A bound of twelve pages for the waters, or of three
// for the system values, fails here.)
TEST(ReportMeter, AnHonestReportIsTheSameWithinItsBounds) {
    const auto unbound = [](wxXmlNode* root) {
        // Each bound's elements in its place, its leftout dropped.
        std::vector<wxXmlNode*> next{root};
        while (!next.empty()) {
            wxXmlNode* node = next.back();
            next.pop_back();
            for (wxXmlNode* child = node->GetChildren(); child;) {
                wxXmlNode* following = child->GetNext();
                if (child->GetName() == wxS("bound")) {
                    for (wxXmlNode* inner = child->GetChildren(); inner;) {
                        wxXmlNode* nextInner = inner->GetNext();
                        child->RemoveChild(inner);
                        if (inner->GetName() == wxS("leftout"))
                            delete inner;
                        else
                            node->InsertChild(inner, child);
                        inner = nextInner;
                    }
                    node->RemoveChild(child);
                    delete child;
                } else {
                    next.push_back(child);
                }
                child = following;
            }
        }
    };
    const auto wordsOf = [](const wxMemoryOutputStream& out) {
        testsupport::TempDir dir;
        const auto pdf = dir.File("report.pdf");
        EXPECT_TRUE(testsupport::WriteFileBytes(
            pdf,
            std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));
        // Each page's words with their boxes; the time a report was made
        // (on each page's header) aside.
        std::string words;
        const auto clock = [](const std::string& t) {
            return t.size() == 8 && t[2] == ':' && t[5] == ':' &&
                   std::all_of(t.begin(), t.end(), [](char c) { return c == ':' || (c >= '0' && c <= '9'); });
        };
        for (const pdftest::Word& w : pdftest::Words(pdf))
            if (!clock(w.text))
                words +=
                    fmt::format("{} {:.2f} {:.2f} {:.2f} {:.2f} {}\n", w.page, w.xMin, w.yMin, w.xMax, w.yMax, w.text);
        return words;
    };
    // A remark of 4,000 characters in numbered sentences, as an engineer
    // might keep one in a water and in a module's system values.
    std::string remark;
    for (int s = 1; remark.size() < 4000; ++s)
        remark += fmt::format("Remark {} on the plant: the filtrate tank {} is rinsed after each {} cycles. ", s, s,
                              s % 7 + 2);
    const auto remarked = [&](std::string xml) {
        // At the end of each water's details.
        for (std::size_t at = 0; (at = xml.find("</liquid>", at)) != std::string::npos;) {
            const std::string detail = Detail("liquid", "comments", "string", remark);
            xml.insert(xml.rfind("</details>", at), detail);
            at += detail.size() + 1;
        }
        return xml;
    };
    const std::string waters = ReadFile(testsupport::Fixture("report/project/waters.xml"));
    const std::string rocc = ReadFile(testsupport::Fixture("report/project/rocc.xml"));
    std::string remarkedRocc = rocc;
    remarkedRocc.insert(remarkedRocc.find("</details>"), Detail("system", "remark", "string", remark));
    const struct {
        const char* name;
        std::string general, rocc;
        const char* unitSystem;
    } cases[] = {
        {"the sample", ReadFile(testsupport::Fixture("report/project/general.xml")), rocc, "iso"},
        {"the sample in US units", ReadFile(testsupport::Fixture("report/project/general.xml")), rocc, "us"},
        // Fourteen pages of waters, four of system values.
        {"four waters of full analyses, each with a remark, and a remark in the system values", remarked(waters),
         remarkedRocc, "iso"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input input;
        input.root = TreeOf(c.general);
        input.modules = {{TreeOf(ReadFile(testsupport::Fixture("report/project/uf.xml"))), wxS("UF")},
                         {TreeOf(c.rocc), wxS("ROCC")}};
        input.unitSystem = wxString::FromUTF8(c.unitSystem);
        input.decimalSeparator = wxS(".");
        input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
        const auto tree =
            ProjectDataToXmlConverter(input, {{"UF", -1, "module_report.xsl"}, {"ROCC", -1, "module_report.xsl"}})
                .GetAsXml();
        ASSERT_TRUE(tree);
        int bounds = 0;
        for (std::vector<const wxXmlNode*> next{tree.get()}; !next.empty();) {
            const wxXmlNode* node = next.back();
            next.pop_back();
            bounds += node->GetName() == wxS("bound");
            for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) next.push_back(child);
        }
        // The waters; each part's system values; the RO's drawings and stages.
        EXPECT_EQ(bounds, 5);
        auto copy = std::make_unique<wxXmlNode>(*tree);
        unbound(copy.get());
        TableProvider provider;
        const auto config = [] {
            DelvarisReportConfig config = FixtureConfig();
            config.messageFormatter = std::make_unique<PlainFormatter>();
            return config;
        };
        DelvarisReport bounded(config(), provider), whole(config(), provider);
        const std::string within = wordsOf(bounded.CreateReport(tree.get()));
        const std::string unbounded = wordsOf(whole.CreateReport(copy.get()));
        // The first word that differs, where one does.
        std::size_t at = 0;
        while (at < within.size() && at < unbounded.size() && within[at] == unbounded[at]) ++at;
        at = within.rfind('\n', at) + 1;
        EXPECT_TRUE(within == unbounded) << within.substr(at, within.find('\n', at) - at) << "\nunbounded:\n"
                                         << unbounded.substr(at, unbounded.find('\n', at) - at);
        EXPECT_EQ(within.find("is not printed: it would take more than"), std::string::npos);
        EXPECT_NE(within.find("Disclaimer"), std::string::npos);
    }
}

// The stage table's headings cost their number once: one stage of 16,000
// distinct details through the stylesheet of its stage page, in a child
// process under a limit of processor time and memory. Before, the test of
// whether the table's details were marked was made again for each detail,
// and libxml2 copied the marked details' set each time: on a machine busy
// on every core 6.0 s for 8,000 details, some four times that for 16,000;
// now 2.5 s for 8,000, 4.5 s for 16,000 and 14 s for 32,000.
TEST(ReportMeter, AStageTableOfManyDistinctHeadingsCostsEachHeadingOnce) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSeconds = 60;
#else
    constexpr unsigned kSeconds = 12;
#endif
    std::string stage = R"(<pass id="1"><details/><stages><stage id="1"><details>)";
    for (int d = 0; d < 16000; ++d) stage += Detail("stage", fmt::format("d{:05}", d), "long", "1");
    const std::string part = RoPart("", stage + "</details></stage></stages></pass>");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        pdftest::RunWithin(1024, kSeconds,
                           [&] {
                               const auto tree = ProjectDataToXmlConverter::ConvertPart(
                                   std::unique_ptr<wxXmlNode>(TreeOf(part)),
                                   wxString::FromUTF8(
                                       (testsupport::SourceDir() / "data" / "report" / "module_report.xsl").string()),
                                   wxS("iso"), wxS("."), 2);
                               // The table's first heading and the first stage's value in it.
                               std::string text;
                               std::vector<const wxXmlNode*> next{tree.get()};
                               while (!next.empty() && text.size() < (1u << 20)) {
                                   const wxXmlNode* node = next.back();
                                   next.pop_back();
                                   if (node->GetType() == wxXML_TEXT_NODE) text += node->GetContent().utf8_string();
                                   for (const wxXmlNode* c = node->GetChildren(); c; c = c->GetNext())
                                       next.push_back(c);
                               }
                               return text.find("d00000") != std::string::npos;
                           }),
        ::testing::ExitedWithCode(0), "");
}

// A part's stylesheet costs in proportion to the part, whatever it holds:
// the stylesheet runs before the report's meter sees a single element.
// Each hostile part below goes through its stylesheet alone (the pages
// named, as ConvertPart readies and converts a part), in a child process
// under a limit of processor time and memory. Before, each took the
// seconds beside it, in the square of its size or worse, as libxml2 copied
// a node-set variable each time it was named, or libxslt copied a key's
// whole group for each node asking for it; now the seconds in brackets
// (both on a machine busy on every core).
TEST(ReportMeter, AHostilePartsStylesheetCostsInProportionToThePart) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 5;
#else
    constexpr unsigned kSlow = 1;
#endif
    const struct {
        const char* name;
        const char* stylesheet;
        int pages;
        std::function<std::string()> part;
        /// A text the result holds when the stylesheet came to its end (the
        /// line of the section's bound, written after its rows: the rows
        /// beyond what the bound's pages show are not made).
        const char* last;
        unsigned seconds;
    } cases[] = {
        // 19 s (1.1 s): the design page's drawings looked for each pass's
        // neighbour among all the passes.
        {"the drawings of 8,000 passes", "module_report.xsl", 1,
         [] {
             std::string p;
             for (int i = 1; i <= 8000; ++i)
                 p += fmt::format(R"(<pass id="{}"><details>{}</details><stages><stage id="1"><details>{})"
                                  R"(</details></stage></stages></pass>)",
                                  i, Detail("overview", "chemical", "string", "NaOH"),
                                  Detail("stage", "vessels", "long", "6"));
             return RoPart("", p);
         },
         "The rest of the pass drawings is not printed", 6},
        // 26 s (7.5 s): each band of seven headings tested whether the
        // table's headings were marked, copying all of them.
        {"a stage of 64,000 distinct texts", "module_report.xsl", 2,
         [] {
             std::string p = R"(<pass id="1"><details/><stages><stage id="1"><details>)";
             for (int d = 0; d < 64000; ++d) p += Detail("stage", fmt::format("d{:05}", d), "string", "x");
             return RoPart("", p + "</details></stage></stages></pass>");
         },
         "The rest of the stage tables is not printed", 20},
        // 36 s (0.8 s): the key of the stage details asked each of them
        // whether its pass was closed-circuit, through the pass's details.
        {"a pass of 6,000 details and 6,000 stages numbered from 101", "module_report.xsl", 2,
         [] {
             std::string p = R"(<pass id="1"><details>)";
             for (int d = 0; d < 6000; ++d) p += Detail("x", fmt::format("p{:05}", d), "long", "1");
             p += "</details><stages>";
             for (int s = 0; s < 6000; ++s)
                 p += fmt::format(R"(<stage id="{}"><details>{}</details></stage>)", 101 + s,
                                  Detail("stage", "v", "string", "x"));
             return RoPart("", p + "</stages></pass>");
         },
         "The rest of the stage tables is not printed", 6},
        // 25 s (1.0 s): the key of a water's details grouped a name's
        // details of every class, and a group was copied for each detail
        // asking for a value's other forms or its switch.
        {"a water of 4,000 classes of a value, its switch and its entered form", "general_specification.xsl", 1,
         [] {
             std::string w = R"(<liquid id="0"><details>)";
             for (int c = 0; c < 4000; ++c)
                 for (const char* name : {"x", "x.enabled", "x.orig"})
                     w += Detail(fmt::format("c{:05}", c), name, "string", "true");
             return General(w + "</details></liquid>");
         },
         "more values are not printed.", 6},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            pdftest::RunWithin(
                2048, c.seconds * kSlow,
                [&] {
                    const auto tree = ProjectDataToXmlConverter::ConvertPart(
                        std::unique_ptr<wxXmlNode>(TreeOf(c.part())),
                        wxString::FromUTF8((testsupport::SourceDir() / "data" / "report" / c.stylesheet).string()),
                        wxS("iso"), wxS("."), c.pages);
                    std::vector<const wxXmlNode*> next{tree.get()};
                    while (!next.empty()) {
                        const wxXmlNode* node = next.back();
                        next.pop_back();
                        if (node->GetType() == wxXML_TEXT_NODE &&
                            node->GetContent().utf8_string().find(c.last) != std::string::npos)
                            return true;
                        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                            next.push_back(child);
                    }
                    std::cerr << "missing: " << c.last << "\n";
                    return false;
                }),
            ::testing::ExitedWithCode(0), "");
    }
}

// The general part's stylesheet step costs what the first page prints of
// a project's waters, however many waters and values the project holds:
// the waters' tables make no more rows than their pages can show, a water
// is read up to its first thousand details and the key of the waters'
// details holds no more. Each hostile general part is made in a child
// process, then its step (the part readied and transformed, as
// ConvertPart does it) runs under a limit of processor time of its own.
// Before, the step took the seconds beside each case on a machine busy on
// every core, as the key of every water detail was built and asked once
// for each detail, and 200 rows were made for each of 50 waters; now
// those in brackets, most of it making the stylesheet's document of the
// part's tree. A water's count of values not printed stays exact.
TEST(ReportMeter, AHostileGeneralPartsStylesheetStepCostsWhatItsWatersPrint) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 5;
#else
    constexpr unsigned kSlow = 1;
#endif
    const auto waters = [](int count, int values, const std::function<std::string(int, int)>& detail) {
        std::string xml;
        for (int w = 0; w < count; ++w) {
            xml += fmt::format(R"(<liquid id="{}"><details>)", w);
            for (int v = 0; v < values; ++v) xml += detail(w, v);
            xml += "</details></liquid>";
        }
        return General(xml);
    };
    const struct {
        const char* name;
        std::function<std::string()> general;
        /// A text the result holds where the step came to its end.
        const char* last;
        unsigned seconds;
    } cases[] = {
        // 8.5 s (2.8 s).
        {"50 waters of 5,000 values of other classes",
         [&] {
             return waters(50, 5000, [](int, int v) {
                 return Detail(fmt::format("k{}", v % 7), fmt::format("x{:05}.mgl", v), "double", "1.5");
             });
         },
         "4800 more values are not printed.", 6},
        // 6.0 s (1.8 s; 2.2 s beside a sanitized test run, and past 4 s in
        // a full test run on a slower machine).
        {"one water of 250,000 ion values",
         [&] {
             return waters(1, 250000,
                           [](int, int v) { return Detail("liquid", fmt::format("x{:06}.meql", v), "double", "1.5"); });
         },
         "249800 more values are not printed.", 5},
        // 7.2 s (2.4 s; up to 4.6 s seen beside a sanitized test run).
        {"5,000 waters of 60 values",
         [&] {
             return waters(5000, 60,
                           [](int, int v) { return Detail("liquid", fmt::format("x{}.meql", v), "double", "1.5"); });
         },
         "4950 more waters are not printed.", 6},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            pdftest::RunWithin(
                2048, 120,
                [&] {
                    auto tree = std::unique_ptr<wxXmlNode>(TreeOf(c.general()));
                    // The step's own limit, beyond what making the part took.
                    rusage usage{};
                    getrusage(RUSAGE_SELF, &usage);
                    const auto used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1);
                    const rlimit step{used + c.seconds * kSlow, used + c.seconds * kSlow};
                    if (setrlimit(RLIMIT_CPU, &step) != 0) return false;
                    const auto result = ProjectDataToXmlConverter::ConvertPart(
                        std::move(tree),
                        wxString::FromUTF8(
                            (testsupport::SourceDir() / "data" / "report" / "general_specification.xsl").string()),
                        wxS("iso"), wxS("."), -1);
                    // The rows the waters' tables made, and the text, in
                    // document order.
                    int rows = 0;
                    std::string text;
                    InDocumentOrder(result.get(), [&](const wxXmlNode* node) {
                        rows += node->GetName() == wxS("tr");
                        if (node->GetType() == wxXML_TEXT_NODE) text += node->GetContent().utf8_string();
                    });
                    const bool found = text.find(c.last) != std::string::npos;
                    // The project table's rows, each table's headings and
                    // the rows the waters' pages could show at most.
                    if (!found || rows > 10 + 2 * 50 + 2000) {
                        std::cerr << "rows made: " << rows << (found ? "" : ", missing: ") << (found ? "" : c.last)
                                  << "\n";
                        return false;
                    }
                    return true;
                }),
            ::testing::ExitedWithCode(0), "");
    }
}

// The stage tables' step costs what their 30 pages can print, however many
// stages the part holds and whatever details they carry: the keys of the
// stage details index only the stages whose rows the tables' bound can
// reach, as the report pipeline marks them (the least row each stage's own
// row can take), and of a stage's details of one class and name only the
// first, the one its cell shows. Each hostile module part is made in a
// child process, then its step for the stage page alone (the part readied
// and transformed, as ConvertPart does it) runs under a limit of processor
// time of its own. Before, the step took the seconds beside each case on a
// machine busy on every core, libxslt building the keys over every stage
// detail of every pass when the first was asked for, a group of one
// stage's details of one name in the square of its size; now those in
// brackets, most of it readying the part's tree. The tables print the
// same: the last pass and stage the bound reaches, then its line.
TEST(ReportMeter, AHostileModulePartsStageTablesCostWhatTheirPagesPrint) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 5;
#else
    constexpr unsigned kSlow = 1;
#endif
    const struct {
        const char* name;
        std::function<std::string()> part;
        /// Texts the result holds, in this order, each text of the result
        /// on a line of its own (a pass's heading is its word, looked up
        /// alone, and its number beside it).
        std::vector<std::string> shown;
        unsigned seconds;
    } cases[] = {
        // 5.6 s (0.7 s).
        {"a stage of 100,000 details of one name",
         [] {
             std::string p = R"(<pass id="1"><details/><stages><stage id="1"><details>)";
             for (int d = 0; d < 100000; ++d) p += fmt::format(R"(<detail class="stage" name="v" value="{}"/>)", d);
             return RoPart("", p + "</details></stage></stages></pass>");
         },
         {"Pass\n 1\n", "1.1", "The rest of the stage tables is not printed"},
         2},
        // 5.5 s (0.8 s).
        {"a closed-circuit pass's 2,101st cycle stage of 100,000 details of one name",
         [] {
             std::string p = R"(<pass id="1"><details>)" + Detail("pass", "ccd.cycle.count.rounded", "long", "2101") +
                             "</details><stages>";
             for (int s = 1; s <= 3; ++s)
                 p += fmt::format(
                     R"(<stage id="{}"><details><detail class="stage" name="v" value="1"/></details></stage>)", s);
             for (int s = 1; s <= 2100; ++s)
                 p += fmt::format(
                     R"(<stage id="{}"><details><detail class="cycle" name="v" value="1"/></details></stage>)",
                     100 + s);
             p += R"(<stage id="2201"><details>)";
             for (int d = 0; d < 100000; ++d) p += R"(<detail class="cycle" name="v" value="2"/>)";
             return RoPart("", p + "</details></stage></stages></pass>");
         },
         {"Cycle", "1.2093", "The rest of the stage tables is not printed"},
         2},
        // 6.3 s (0.7 s).
        {"a stage of 100,000 details of one name after the rows of 2,100 stages",
         [] {
             std::string p = R"(<pass id="1"><details/><stages>)";
             for (int s = 1; s <= 2100; ++s)
                 p += fmt::format(
                     R"(<stage id="{}"><details><detail class="stage" name="v" value="1"/></details></stage>)", s);
             p += R"(</stages></pass><pass id="2"><details/><stages><stage id="1"><details>)";
             for (int d = 0; d < 100000; ++d) p += R"(<detail class="stage" name="v" value="2"/>)";
             return RoPart("", p + "</details></stage></stages></pass>");
         },
         {"Pass\n 1\n", "1.2098", "The rest of the stage tables is not printed"},
         2},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(
                        2048, 120,
                        [&] {
                            auto tree = std::unique_ptr<wxXmlNode>(TreeOf(c.part()));
                            // The step's own limit, beyond what making the part took:
                            // the processor's, whole seconds, and the step's seconds
                            // as measured.
                            using testsupport::reportwork::ProcessSeconds;
                            const double before = ProcessSeconds();
                            const auto used = static_cast<rlim_t>(before + 1);
                            const rlimit step{used + c.seconds * kSlow, used + c.seconds * kSlow};
                            if (setrlimit(RLIMIT_CPU, &step) != 0) return false;
                            const auto result = ProjectDataToXmlConverter::ConvertPart(
                                std::move(tree),
                                wxString::FromUTF8(
                                    (testsupport::SourceDir() / "data" / "report" / "module_report.xsl").string()),
                                wxS("iso"), wxS("."), 2);
                            const double took = ProcessSeconds() - before;
                            if (took > c.seconds * kSlow) {
                                std::cerr << "the step took " << took << " s\n";
                                return false;
                            }
                            std::string text;
                            InDocumentOrder(result.get(), [&text](const wxXmlNode* node) {
                                if (node->GetType() == wxXML_TEXT_NODE) text += node->GetContent().utf8_string() + "\n";
                            });
                            size_t at = 0;
                            for (const std::string& expected : c.shown) {
                                at = text.find(expected, at);
                                if (at == std::string::npos) {
                                    std::cerr << "missing: " << expected << "\n";
                                    return false;
                                }
                            }
                            return true;
                        }),
                    ::testing::ExitedWithCode(0), "");
    }
}

// A module part's stylesheet makes what its report can print, not all that
// its project holds: the drawings are given only the values they draw (the
// last of each name they read), and the design page's system values and
// the stage tables only the rows their bounds' pages can show, so that the
// walk still stops at each bound and prints its line. Each report of a
// hostile part in a child process under a limit of processor time and
// memory, read back with poppler: it is whole, and the line of the bound
// whose rows were cut stands in it, before what follows the section. Before,
// the stylesheet formatted each value for each drawing and every row of the
// section (processor seconds of the whole child beside each case, on a
// machine busy on every core; now those in brackets). (The stage tables'
// rows: ReportStylesheets.ATableOfManyStagesCostsInProportionToThem.)
TEST(ReportMeter, AModulePartsStylesheetMakesWhatItsReportCanPrint) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 5;
#else
    constexpr unsigned kSlow = 1;
#endif
    const auto numbers = [](const char* cls, int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += fmt::format(R"(<detail class="{}" name="v{:07}" type="double" unit="m3/h" value="{}.{}"/>)", cls, i,
                             12 + i % 500, i % 10);
        return s;
    };
    const struct {
        const char* name;
        std::function<std::string()> uf, rocc;
        int roccPages;
        const char* shown; ///< a text the report prints: the bound's line where rows were cut
        const char* after; ///< what follows the section, printed
        unsigned seconds;
    } cases[] = {
        // 10.4 s (2.1 s): each of the three pictures had every value.
        {"a UF part of 60,000 picture values",
         [&] {
             return R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1"><details>)" +
                    Detail("project", "mtype", "string", "UF") + Detail("project", "title", "string", "UF") +
                    numbers("uf", 60000) +
                    R"(<detail class="uf" name="feed" type="double" unit="m3/h" value="98.5"/>)" +
                    "</details></project></delvaris>";
         },
         [] { return std::string(); }, 1 | 4, "UF: design", "UF: notes", 7},
        // 9.7 s (3.1 s): every system value was formatted, though 20 pages
        // show some 1,100 of them.
        {"a design table of 100,000 system values", [] { return std::string(); },
         [&] { return RoPart(numbers("system", 100000), ""); }, 1 | 4,
         "The rest of the system values is not printed: it would take more than 20 pages.", "ROCC: notes", 7},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(1536, c.seconds * kSlow,
                                       [&] {
                                           TableProvider provider;
                                           const Made made =
                                               MakeReport("", c.rocc(), provider, c.roccPages, std::nullopt, c.uf());
                                           bool right =
                                               made.controller->IsComplete() && made.controller->MissingParts().empty();
                                           const std::string text = ReportText(*made.out);
                                           right = HoldsAll(text, {c.shown, c.after, "Disclaimer"}) && right &&
                                                   text.find(c.shown) < text.find(c.after);
                                           TellMissingParts(*made.controller);
                                           return right;
                                       }),
                    ::testing::ExitedWithCode(0), "");
    }
}

// A part's stylesheet may take the operations its budget pays for and no
// more: a stylesheet that runs away (2^40 calls, each reading the part's
// elements: days) stops at its limit of operations, counted the same on
// every machine, within a child process's limit of processor time and
// memory. The part is left out with a line saying why, the other parts are
// printed whole, and the host is told the report is not whole, naming it.
TEST(ReportMeter, AStylesheetStopsAtTheOperationsItsPartPaysFor) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSeconds = 60;
#else
    constexpr unsigned kSeconds = 10;
#endif
    testsupport::TempDir folder;
    const auto source = testsupport::SourceDir() / "data" / "report";
    std::filesystem::copy(source, folder.Path(), std::filesystem::copy_options::recursive);
    {
        std::ofstream sheet(folder.File("runaway.xsl"), std::ios::binary);
        // Each call makes two more, 2^40 in all, and reads every element.
        sheet << R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
              <xsl:template match="/"><report><xsl:call-template name="both"/></report></xsl:template>
              <xsl:template name="both"><xsl:param name="depth" select="40"/>
                <xsl:if test="$depth > 0 and count(//*) > 0">
                  <xsl:call-template name="both"><xsl:with-param name="depth" select="$depth - 1"/></xsl:call-template>
                  <xsl:call-template name="both"><xsl:with-param name="depth" select="$depth - 1"/></xsl:call-template>
                </xsl:if></xsl:template>
            </xsl:stylesheet>)";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        pdftest::RunWithin(
            1024, kSeconds,
            [&] {
                Input input;
                input.root = TreeOf(ReadFile(testsupport::Fixture("report/project/general.xml")));
                input.modules = {{TreeOf(ReadFile(testsupport::Fixture("report/project/uf.xml"))), wxS("UF")},
                                 {TreeOf(ReadFile(testsupport::Fixture("report/project/rocc.xml"))), wxS("ROCC")}};
                input.unitSystem = wxS("iso");
                input.decimalSeparator = wxS(".");
                input.xsltDirectory = wxString::FromUTF8(folder.Path().string());
                DelvarisReportConfig config = FixtureConfig();
                config.messageFormatter = std::make_unique<PlainFormatter>();
                TableProvider provider;
                ReportController controller(std::move(input), std::move(config), provider);
                static const NoParser parser;
                const wxMemoryOutputStream& out = controller.CreateReportTranslated(
                    {{"UF", -1, "runaway.xsl"}, {"ROCC", -1, "module_report.xsl"}}, parser, "en_GB");
                const auto& missing = controller.MissingParts();
                bool right = !controller.IsComplete() && missing.size() == 1 && missing[0].module == "UF" &&
                             missing[0].reason == kCutWork && !missing[0].cutShort &&
                             missing[0].error.find("limit of operations") != std::string::npos;
                right = HoldsAll(ReportText(out),
                                 {"Project information", "A part of this report could not be made and is left out: UF.",
                                  kCutWork, "Pass 1"}) &&
                        right;
                TellMissingParts(controller);
                return right;
            }),
        ::testing::ExitedWithCode(0), "");
}

// A part's stylesheet step may hold the memory its part's budget pays for
// and no more, counted from inside the step: a UF part of a text of 4,000
// letters and 3,000 elements, through a stylesheet that copies the part's
// whole tree into a cell for each of its elements (3,000 copies of some
// 400 KB: 1.2 GB, in a few of the 2.6 million operations the part pays
// for), stops where it passes its bound (some 150 MB) in a child process
// whose address space would not hold what it grows to. The part is left out with a line saying it reached the
// memory its project data may cost, the other parts print whole, and the
// host is told. Before, the step had no bound of memory: it grew until the
// address space ran out.
TEST(ReportMeter, AStylesheetStepStopsAtTheMemoryItsPartPaysFor) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSeconds = 120;
#else
    constexpr unsigned kSeconds = 30;
#endif
    const char* const kCutMemory = "It reached the memory its project data may cost the report.";
    testsupport::TempDir folder;
    std::filesystem::copy(testsupport::SourceDir() / "data" / "report", folder.Path(),
                          std::filesystem::copy_options::recursive);
    {
        std::ofstream sheet(folder.File("grow.xsl"), std::ios::binary);
        sheet << R"xsl(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
              <xsl:template match="/"><report><page/><xsl:for-each select="/delvaris/r">
                <cell width="60" height="5" ln="1"><xsl:copy-of select="/delvaris"/></cell>
              </xsl:for-each></report></xsl:template>
            </xsl:stylesheet>)xsl";
    }
    // A text as long as a part's texts are handed to its stylesheet.
    std::string uf = "<delvaris><big>" + testsupport::reportwork::Words(4000) + "</big>";
    for (int i = 0; i < 3000; ++i) uf += "<r/>";
    uf += "</delvaris>";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        pdftest::RunWithin(
            1024, kSeconds,
            [&] {
                // The step's bound of memory is what is tested, not its
                // share of processor time: that is given eight times over,
                // so that a busy machine reaches the memory first.
                const testsupport::AllowanceScale roomy(8);
                Input input;
                input.root = TreeOf(ReadFile(testsupport::Fixture("report/project/general.xml")));
                input.modules = {{TreeOf(uf), wxS("UF")},
                                 {TreeOf(ReadFile(testsupport::Fixture("report/project/rocc.xml"))), wxS("ROCC")}};
                input.unitSystem = wxS("iso");
                input.decimalSeparator = wxS(".");
                input.xsltDirectory = wxString::FromUTF8(folder.Path().string());
                DelvarisReportConfig config = FixtureConfig();
                config.messageFormatter = std::make_unique<PlainFormatter>();
                TableProvider provider;
                ReportController controller(std::move(input), std::move(config), provider);
                static const NoParser parser;
                const wxMemoryOutputStream& out = controller.CreateReportTranslated(
                    {{"UF", -1, "grow.xsl"}, {"ROCC", -1, "module_report.xsl"}}, parser, "en_GB");
                const auto& missing = controller.MissingParts();
                bool right = !controller.IsComplete() && missing.size() == 1 && missing[0].module == "UF" &&
                             missing[0].reason == kCutMemory && !missing[0].cutShort &&
                             missing[0].error.find("limit of memory") != std::string::npos;
                right = HoldsAll(ReportText(out),
                                 {"Project information", "A part of this report could not be made and is left out: UF.",
                                  kCutMemory, "Pass 1"}) &&
                        right;
                TellMissingParts(controller);
                return right;
            }),
        ::testing::ExitedWithCode(0), "");
}

namespace {

/// The report of the sample's general part, UF part and ROCC part, the UF
/// part through `ufSheet`, the others through their own stylesheets, from
/// a copy of the installed stylesheets with `sheets` (name, text) added.
Made MakeReportWithSheets(const std::vector<std::pair<std::string, std::string>>& sheets, const std::string& ufSheet,
                          const ITranslationProvider& provider, testsupport::TempDir& folder,
                          std::vector<std::pair<std::string, std::string>> extraModules = {}) {
    std::filesystem::copy(testsupport::SourceDir() / "data" / "report", folder.Path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    for (const auto& [name, text] : sheets) {
        std::ofstream sheet(folder.File(name), std::ios::binary);
        sheet << text;
    }
    Input input;
    input.root = TreeOf(ReadFile(testsupport::Fixture("report/project/general.xml")));
    input.modules = {{TreeOf(ReadFile(testsupport::Fixture("report/project/uf.xml"))), wxS("UF")},
                     {TreeOf(ReadFile(testsupport::Fixture("report/project/rocc.xml"))), wxS("ROCC")}};
    std::vector<ProjectDataToXmlConverter::ActiveReport> reports{{"UF", -1, ufSheet},
                                                                 {"ROCC", -1, "module_report.xsl"}};
    for (const auto& [module, xml] : extraModules) {
        input.modules.push_back({TreeOf(xml), wxString::FromUTF8(module)});
        reports.push_back({module, -1, "slow.xsl"});
    }
    input.unitSystem = wxS("iso");
    input.decimalSeparator = wxS(".");
    input.xsltDirectory = wxString::FromUTF8(folder.Path().string());
    DelvarisReportConfig config = FixtureConfig();
    config.messageFormatter = std::make_unique<PlainFormatter>();
    Made made;
    made.controller = std::make_unique<ReportController>(std::move(input), std::move(config), provider);
    static const NoParser parser;
    made.out = &made.controller->CreateReportTranslated(reports, parser, "en_GB");
    return made;
}

/// A module stylesheet that takes processor seconds in few of the
/// processor's operations: for each element of its part, nested four
/// times, it looks through a text of a million characters (a fragment of
/// the result tree made a text each time: a millisecond), before it makes
/// the module's pages. Minutes for a part of ten elements, hours for the
/// sample's, in either build: the work is the stylesheet processor's, which
/// the sanitizers do not slow, while they give the step sixteen times the
/// time (nested thrice, the sample's UF part took some 10 s of its 16 in
/// that build, and ended). (A call of an XPath function is not
/// stopped within: the text library's translate() of such a text takes
/// minutes in the sanitizers' build, whose allocator copies a buffer at
/// each of the many times it grows.)
const char* const kSlowSheet = R"xsl(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="module_report.xsl"/>
  <xsl:template name="long"><xsl:param name="text" select="'abcdefgh'"/>
    <xsl:choose>
      <xsl:when test="string-length($text) &lt; 1000000">
        <xsl:call-template name="long"><xsl:with-param name="text" select="concat($text, $text)"/></xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
  <xsl:variable name="long"><xsl:call-template name="long"/></xsl:variable>
  <xsl:template match="/">
    <xsl:variable name="found">
      <xsl:for-each select="//*"><xsl:for-each select="//*"><xsl:for-each select="//*"><xsl:for-each select="//*">
        <xsl:if test="contains($long, 'z')">z</xsl:if>
      </xsl:for-each></xsl:for-each></xsl:for-each></xsl:for-each>
    </xsl:variable>
    <xsl:if test="string-length($found) = 0"><xsl:apply-imports/></xsl:if>
  </xsl:template>
</xsl:stylesheet>)xsl";

const char* const kCutTime = "It reached the processor time its project data may cost the report.";
/// What a part is told that the other parts left less processor time than
/// it would have had alone.
const char* const kCutShare = "It reached its share of the processor time the report's parts may take together.";

} // namespace

// A part's stylesheet step may take the part's share of the report's
// processor time and no more (or the step's floor, where that is more): a
// stylesheet that takes seconds in few operations of the stylesheet
// processor, far within its bound of operations, stops once its thread
// has taken that time. The part is left out with a line saying why, the
// other parts print whole, and the report costs little more than the
// part's allowance: the report is made in a child process under a limit
// of processor time. Before, the step's seconds were counted nowhere: the
// part's step ran for as long as its stylesheet took.
TEST(ReportMeter, APartsStylesheetStepStopsAtItsShareOfProcessorTime) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 16;
#else
    constexpr unsigned kSlow = 1;
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        pdftest::RunWithin(
            1024, 8 * kSlow,
            [&] {
                testsupport::TempDir folder;
                TableProvider provider;
                using testsupport::reportwork::ProcessSeconds;
                const double before = ProcessSeconds();
                const Made made = MakeReportWithSheets({{"slow.xsl", kSlowSheet}}, "slow.xsl", provider, folder);
                const double took = ProcessSeconds() - before;
                const ReportController& controller = *made.controller;
                const auto& missing = controller.MissingParts();
                bool right = !controller.IsComplete() && missing.size() == 1 && missing[0].module == "UF" &&
                             missing[0].reason == kCutTime && !missing[0].cutShort &&
                             missing[0].error.find("limit of processor time") != std::string::npos;
                right = HoldsAll(ReportText(*made.out),
                                 {"Project information", "A part of this report could not be made and is left out: UF.",
                                  kCutTime, "Pass 1", "Disclaimer"}) &&
                        right;
                // The sample's parts are small: each may take about a
                // second, its step and walk together. The others' steps
                // and walks besides.
                const double allowed = 1.2 * kSlow;
                if (took > allowed + 2.0 * kSlow) {
                    std::cerr << "the report took " << took << " s\n";
                    right = false;
                }
                TellMissingParts(controller);
                return right;
            }),
        ::testing::ExitedWithCode(0), "");
}

// A small honest part keeps its floor beside large hostile parts: two
// module parts of 16 MB each (4,000 system values of 4,000 characters),
// whose stylesheet takes seconds in few operations, take the report's
// processor time nearly all by their budgets, so that the sample's parts'
// shares are some 0.08 s (0.04 s at the half of the allowance this test
// runs with, which scales the floor too: a quarter of a second, where the
// sample's parts take some 0.1 s at most on a busy machine; a quarter in
// the sanitizers' build, whose floor is 2 s). The hostile
// parts' steps stop at their shares and are left out; the sample's parts
// take their steps side by side with them and print whole, their walks
// given what their steps left of the floor. Before, the hostile parts'
// steps ran for as long as their stylesheet took.
TEST(ReportMeter, TheStepsFloorKeepsASmallHonestPartWholeBesideLargeHostileParts) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 16;
    // The sanitizers' build scales the floor sixteen times besides.
    constexpr double kScale = 0.25;
#else
    constexpr unsigned kSlow = 1;
    constexpr double kScale = 0.5;
#endif
    const auto hostile = [] {
        std::string system;
        for (int i = 0; i < 4000; ++i)
            system += Detail("system", fmt::format("v{:05}", i), "string", std::string(4000, 'a' + i % 26));
        return RoPart(system, "");
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        pdftest::RunWithin(
            3072, 20 * kSlow,
            [&] {
                const testsupport::AllowanceScale allowance(kScale);
                testsupport::TempDir folder;
                TableProvider provider;
                const Made made = MakeReportWithSheets({{"slow.xsl", kSlowSheet}}, "module_report.xsl", provider,
                                                       folder, {{"H1", hostile()}, {"H2", hostile()}});
                const ReportController& controller = *made.controller;
                std::vector<std::string> missing;
                for (const auto& part : controller.MissingParts()) missing.push_back(part.module + ": " + part.reason);
                const std::vector<std::string> expected{std::string("H1: ") + kCutShare, std::string("H2: ") + kCutShare};
                bool right = missing == expected;
                right = HoldsAll(ReportText(*made.out), {"Project information", "Ultrafiltration: notes",
                                                         "Closed-circuit RO: stages", "Disclaimer"}) &&
                        right;
                TellMissingParts(controller);
                return right;
            }),
        ::testing::ExitedWithCode(0), "");
}

// Many parts together take no more than the report's ceiling of processor
// time: 24 small module parts whose stylesheet takes seconds in few
// operations, beside the sample's parts, each get a share of the ceiling
// (half of it, as this test runs with: 4 s in all, some 0.13 s a part),
// their steps stop there and they are left out; the sample's parts print
// whole (its UF part takes some 0.07 s, its step and walk together: at a
// quarter of the ceiling, 0.064 s a part, it was once cut on a busy
// machine). Before, each step took its share or the step's floor (a
// quarter of a second here), whichever was more, so that the 24 steps
// took 6 s.
TEST(ReportMeter, ManyPartsTogetherTakeNoMoreThanTheReportsCeiling) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 16;
#else
    constexpr unsigned kSlow = 1;
#endif
    constexpr int kParts = 24;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        pdftest::RunWithin(
            2048, 20 * kSlow,
            [&] {
                const testsupport::AllowanceScale allowance(0.5);
                testsupport::TempDir folder;
                TableProvider provider;
                std::vector<std::pair<std::string, std::string>> slow;
                for (int p = 1; p <= kParts; ++p)
                    slow.emplace_back(fmt::format("S{}", p), RoPart(Detail("system", "v", "double", "1.5"), ""));
                using testsupport::reportwork::ProcessSeconds;
                const double before = ProcessSeconds();
                const Made made = MakeReportWithSheets({{"slow.xsl", kSlowSheet}}, "module_report.xsl", provider,
                                                       folder, slow);
                const double took = ProcessSeconds() - before;
                const ReportController& controller = *made.controller;
                int cut = 0;
                for (const auto& part : controller.MissingParts())
                    cut += part.module.starts_with("S") && part.reason == kCutShare && !part.cutShort;
                bool right = cut == kParts && controller.MissingParts().size() == kParts;
                right = HoldsAll(ReportText(*made.out), {"Project information", "Ultrafiltration: notes",
                                                         "Closed-circuit RO: stages", "Disclaimer"}) &&
                        right;
                // The ceiling, and what the sample's parts and the report's
                // own pages take besides.
                const double ceiling = aquacommon::report::kReportWork.ceilingSeconds * 0.5 * kSlow;
                if (took > ceiling + 1.0 * kSlow) {
                    std::cerr << "the report took " << took << " s\n";
                    right = false;
                }
                if (!right) TellMissingParts(controller);
                return right;
            }),
        ::testing::ExitedWithCode(0), "");
}

// Making many parts' trees ready for their stylesheets takes no more than
// the report's ceiling: a project may be made of several documents that
// each load within their own bounds, and a text that is not printable as
// it stands (a word of 4,500 letters and marks, longer than any place
// shows) costs a fraction of a millisecond to make printable. Twelve
// module parts of 1,000 such values each get a share of the ceiling (an
// eighth of it, as this test runs with: 1 s in all); the making ready of
// each stops there, and the part is left out with a line saying it reached
// its share: some 0.7 s. Before, every part's texts were made printable
// while it was weighed, before the shares were known and on no clock: 3.8
// to 4.2 s.
TEST(ReportMeter, MakingManyPartsReadyTakesNoMoreThanTheReportsCeiling) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSlow = 16;
#else
    constexpr unsigned kSlow = 1;
#endif
    constexpr int kParts = 12;
    constexpr double kScale = 0.125;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        pdftest::RunWithin(
            2048, 30 * kSlow,
            [&] {
                using testsupport::reportwork::Combining;
                using testsupport::reportwork::ProcessSeconds;
                const testsupport::AllowanceScale allowance(kScale);
                Input input;
                input.root = TreeOf(ReadFile(testsupport::Fixture("report/project/general.xml")));
                std::vector<ProjectDataToXmlConverter::ActiveReport> reports;
                // The trees are made as nodes: parsing their text would take
                // longer than the report.
                for (int p = 0; p < kParts; ++p) {
                    wxXmlNode* part = TreeOf(RoPart("", ""));
                    wxXmlNode* details = part->GetChildren()->GetChildren();
                    const wxString value = wxString::FromUTF8(Combining(4500, static_cast<unsigned>(p + 1)));
                    for (int i = 0; i < 1000; ++i) {
                        auto* detail = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("detail"));
                        detail->AddAttribute(wxS("class"), wxS("system"));
                        detail->AddAttribute(wxS("name"), wxString::Format(wxS("t%04d"), i));
                        detail->AddAttribute(wxS("type"), wxS("string"));
                        detail->AddAttribute(wxS("unit"), wxS("n/a"));
                        detail->AddAttribute(wxS("value"), value);
                        detail->AddAttribute(wxS("rangeflag"), wxS("0"));
                        details->AddChild(detail);
                    }
                    const std::string module = fmt::format("M{}", p);
                    input.modules.push_back({part, wxString::FromUTF8(module)});
                    reports.push_back({module, -1, "module_report.xsl"});
                }
                input.unitSystem = wxS("iso");
                input.decimalSeparator = wxS(".");
                input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
                std::vector<ProjectDataToXmlConverter::MissingPart> missing;
                const double before = ProcessSeconds();
                const std::unique_ptr<wxXmlNode> tree =
                    ProjectDataToXmlConverter(input, reports).GetAsXml(true, &missing);
                const double took = ProcessSeconds() - before;
                int cut = 0;
                for (const auto& part : missing) {
                    const bool right = part.module.starts_with("M") && part.reason == kCutShare &&
                                       part.error.find("limit of processor time") != std::string::npos;
                    cut += right;
                    if (!right || cut == 1) std::cerr << part.module << ": " << part.reason << " (" << part.error << ")\n";
                }
                bool right = tree && cut == kParts && missing.size() == kParts;
                // The ceiling, and what the general part and the trees'
                // freeing take besides.
                const double ceiling = aquacommon::report::kReportWork.ceilingSeconds * kScale * kSlow;
                if (took > ceiling + 0.5 * kSlow) right = false;
                std::cerr << fmt::format("the parts' steps took {:.2f} s\n", took);
                return right;
            }),
        ::testing::ExitedWithCode(0), "");
}

// ---- Calibration -------------------------------------------------------------

namespace {

namespace rw = testsupport::reportwork;

/// What a unit may cost at most, and what a reading costs besides (the
/// report's set-up, its first page and the pages it ends with). Honest
/// prices cost some 10 ns a unit on a quiet machine; the meter's ceiling
/// of processor time is four times that.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSecondsPerUnit = 400e-9;
constexpr double kSecondsBesides = 3;
#else
constexpr double kSecondsPerUnit = 25e-9;
constexpr double kSecondsBesides = 0.3;
#endif
/// A row's slope may be at most this many times the slope of the
/// reference row (cells: a page's header and frame and text), measured
/// beside it, so that a kind of work priced at half of what it costs
/// fails on a quiet machine and on a busy one alike.
constexpr double kReferenceShare = 1.6;
/// The address sanitizer slows our own code several times more than the
/// libraries it calls, which are not instrumented: a row that is mostly our
/// walk (markup nodes) costs two to four times the reference there while it
/// costs less than the reference in the build users run. The slopes are
/// judged in that build; the sanitizer build holds each row to its absolute
/// bound and to ending by its budget.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kJudgeSlopes = false;
#else
constexpr bool kJudgeSlopes = true;
#endif
constexpr double kUpperUnits = 32e6;

/// Keeps `m` in `best` where it is done and the quicker.
void KeepQuicker(rw::Measure& best, const rw::Measure& m) {
    if (m.done && (!best.done || m.seconds < best.seconds)) best = m;
}

/// The quicker of two readings of the row at `units`.
rw::Measure Best(const rw::Row& row, double units) {
    rw::Measure best;
    for (int reading = 0; reading < 2; ++reading) KeepQuicker(best, rw::InChild(row, units, 60));
    return best;
}

} // namespace

// Every kind of work the report's walk charges costs about what it is
// charged: each row of testsupport/report_work.h read until its budget
// runs out (not by a ceiling), within what its units may cost, at a slope
// between two budgets within kReferenceShare of the reference's.
TEST(ReportWork, DISABLED_EveryKindOfWorkCostsAboutWhatItIsCharged) {
    const std::vector<rw::Row> rows = rw::Rows();
    const auto cells = std::find_if(rows.begin(), rows.end(), [](const rw::Row& row) { return row.name == "cells"; });
    ASSERT_NE(cells, rows.end());
    const auto slopeOf = [](const rw::Row& row) {
        return rw::Slope(Best(row, kUpperUnits / 4), Best(row, kUpperUnits));
    };
    const double reference = slopeOf(*cells);
    for (const rw::Row& row : rows) {
        SCOPED_TRACE(row.name);
        const rw::Measure upper = Best(row, kUpperUnits), lower = Best(row, kUpperUnits / 4);
        ASSERT_TRUE(upper.done && lower.done);
        EXPECT_TRUE(upper.cut && lower.cut);
        EXPECT_FALSE(upper.overTime || upper.overMemory);
        EXPECT_LE(upper.seconds, kSecondsBesides + upper.units * kSecondsPerUnit);
        const double slope = rw::Slope(lower, upper);
        std::cout << fmt::format("{:<22} {:8.3f} s {:8.3f} s {:7.2f} ns/unit (reference {:.2f})\n", row.name,
                                 lower.seconds, upper.seconds, slope * 1e9, reference * 1e9);
        if (!kJudgeSlopes || slope <= kReferenceShare * reference) continue;
        // A machine whose load changed since the reference was read makes
        // a row look dear: the row and the reference are read again side
        // by side and judged by each other. A machine whose speed changes
        // by the second (a reading of 32 million units of cells took 0.11 s
        // or 0.18 s by turns, its pages the same; the reference's slope was
        // read at 0.8 and at 4.6 ns a unit within one run with nothing
        // beside it) makes a slope too steep or too flat, whichever of its
        // two readings it slows, and may keep doing so for one row and not
        // for the other: each is read in five rounds, the row's and the
        // reference's readings by turns, and judged by the mean of its
        // rounds' slopes, so that both meet the machine's changes alike. A
        // row priced at half of what it costs is twice the reference on
        // any machine, and still fails.
        double cellsSlopes = 0, rowSlopes = 0;
        constexpr int kRounds = 5;
        for (int round = 0; round < kRounds; ++round) {
            const rw::Measure cellsLower = Best(*cells, kUpperUnits / 4), rowLower = Best(row, kUpperUnits / 4);
            const rw::Measure cellsUpper = Best(*cells, kUpperUnits), rowUpper = Best(row, kUpperUnits);
            cellsSlopes += rw::Slope(cellsLower, cellsUpper);
            rowSlopes += rw::Slope(rowLower, rowUpper);
        }
        const double again = cellsSlopes / kRounds, rowAgain = rowSlopes / kRounds;
        std::cout << fmt::format("{:<22} again: {:7.2f} ns/unit (reference {:.2f})\n", row.name, rowAgain * 1e9,
                                 again * 1e9);
        EXPECT_LE(rowAgain, kReferenceShare * again);
    }
}
