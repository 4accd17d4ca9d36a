// The report pipeline with small stylesheets: which parts run, in which
// order, with which parameters; who frees which tree; the errors that reach
// the caller; the locale; translation of the marked texts.
#include "report/step_turns.h"
#include "report_test_support.h"

#include <aquacommon/ipoparser.h>
#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/report/report_controller.h>
#include <aquacommon/xslt_transformer.h>

#include <testsupport/address_space.h>

#include <wx/filename.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <future>
#include <limits>
#include <locale.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace pdftest;
using namespace reporttest;

namespace {

using Input = ProjectDataToXmlConverter::Input;
using ActiveReport = ProjectDataToXmlConverter::ActiveReport;

/// A detached tree of its own, as the host hands them over.
wxXmlNode* Tree(const std::string& xml) {
    auto doc = Parse(xml);
    return doc->DetachRoot();
}

/// Each part writes one "part" element naming its input, its stylesheet and
/// its parameters, and a second element so that merging moves several.
std::string PartSheet(const std::string& sheet) {
    return R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:param name="unitsystem"/><xsl:param name="decsep"/><xsl:param name="pagelist"/>
  <xsl:template match="/">
    <report from="{name(/*)}"><part input="{/*/@code}" sheet=")" +
           sheet + R"(" pages="{$pagelist}" units="{$unitsystem}" sep="{$decsep}"/><end of=")" + sheet +
           R"("/></report>
  </xsl:template>
</xsl:stylesheet>
)";
}

/// A folder with the general stylesheet and the module stylesheets a.xsl and b.xsl.
struct SheetFolder {
    SheetFolder() {
        for (const char* name : {"general_specification.xsl", "a.xsl", "b.xsl"}) Write(name, PartSheet(name));
    }
    void Write(const std::string& name, const std::string& text) const {
        EXPECT_TRUE(testsupport::WriteFileBytes(dir.File(name), text));
    }
    wxString Path() const { return wxString::FromUTF8(dir.Path().string()); }
    testsupport::TempDir dir;
};

Input MakeInput(const SheetFolder& sheets, std::vector<std::string> modules) {
    Input input;
    input.root = Tree("<general code=\"G\"/>");
    for (const std::string& code : modules)
        input.modules.push_back({Tree("<module code=\"" + code + "\"/>"), wxString::FromUTF8(code)});
    input.unitSystem = wxS("us");
    input.decimalSeparator = wxS(",");
    input.xsltDirectory = sheets.Path();
    return input;
}

/// "input sheet pages" of every part element, in order.
std::vector<std::string> Parts(const wxXmlNode* root) {
    std::vector<std::string> parts;
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() != wxS("part")) continue;
        parts.push_back(
            (child->GetAttribute("input") + " " + child->GetAttribute("sheet") + " " + child->GetAttribute("pages"))
                .utf8_string());
    }
    return parts;
}

std::string ErrorOf(const ProjectDataToXmlConverter& converter) {
    try {
        converter.GetAsXml();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

/// Translates from a fixed table for any language.
class TableParser : public IPOParser {
public:
    explicit TableParser(std::map<std::string, std::string> table) : m_table(std::move(table)) {}
    std::string GetTranslation(const std::string& language, const std::string& text) const override {
        languages.push_back(language);
        const auto it = m_table.find(text);
        return it == m_table.end() ? std::string() : it->second;
    }
    mutable std::vector<std::string> languages;

private:
    std::map<std::string, std::string> m_table;
};

} // namespace

// Which module entries get a part, in which order, with which page list.
TEST(ReportPipeline, PartsFollowTheModuleOrderAndTheFirstChosenReport) {
    const struct {
        const char* name;
        std::vector<std::string> modules;
        std::vector<ActiveReport> reports;
        std::vector<std::string> parts;
        std::vector<std::string> left; ///< module roots that stay the caller's
    } cases[] = {
        {"no chosen part: the general part alone", {"RO", "UF"}, {}, {"G general_specification.xsl -1"}, {"RO", "UF"}},
        {"module order, not the order of the chosen parts",
         {"RO", "UF"},
         {{"UF", 2, "b.xsl"}, {"RO", 5, "a.xsl"}},
         {"G general_specification.xsl -1", "RO a.xsl 5", "UF b.xsl 2"},
         {}},
        {"the first chosen part of a module wins",
         {"RO"},
         {{"RO", 1, "a.xsl"}, {"RO", 2, "b.xsl"}},
         {"G general_specification.xsl -1", "RO a.xsl 1"},
         {}},
        {"codes are compared with letter case",
         {"RO"},
         {{"ro", 1, "a.xsl"}},
         {"G general_specification.xsl -1"},
         {"RO"}},
        {"a chosen part without its module is ignored",
         {"UF"},
         {{"RO", 1, "a.xsl"}, {"UF", 3, "b.xsl"}},
         {"G general_specification.xsl -1", "UF b.xsl 3"},
         {}},
    };
    SheetFolder sheets;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Input input = MakeInput(sheets, c.modules);
        const auto tree = ProjectDataToXmlConverter(input, c.reports).GetAsXml();
        ASSERT_TRUE(tree);
        // The general result is the root; the module results' children follow it.
        EXPECT_EQ(tree->GetName(), wxS("report"));
        EXPECT_EQ(tree->GetAttribute("from"), wxS("general"));
        EXPECT_EQ(Parts(tree.get()), c.parts);
        size_t ends = 0;
        for (const wxXmlNode* child = tree->GetChildren(); child; child = child->GetNext()) {
            EXPECT_EQ(child->GetParent(), tree.get());
            ends += child->GetName() == wxS("end");
        }
        EXPECT_EQ(ends, c.parts.size());
        // The parameters of every part.
        for (const wxXmlNode* child = tree->GetChildren(); child; child = child->GetNext()) {
            if (child->GetName() != wxS("part")) continue;
            EXPECT_EQ(child->GetAttribute("units"), wxS("us"));
            EXPECT_EQ(child->GetAttribute("sep"), wxS(","));
        }
        // Roots without a part are still the caller's, untouched.
        std::vector<std::string> left;
        for (const auto& module : input.modules) {
            const bool converted = std::any_of(c.parts.begin(), c.parts.end(), [&](const std::string& p) {
                return p.rfind(module.module.utf8_string() + " ", 0) == 0;
            });
            if (converted) continue;
            left.push_back(module.root->GetAttribute("code").utf8_string());
            delete module.root;
        }
        EXPECT_EQ(left, c.left);
    }
}

// A missing stylesheet names its path; any failed part fails the whole
// conversion with the first error in start order, and every tree and every
// result made so far is freed (the sanitizer build checks the freeing).
TEST(ReportPipeline, FailuresReachTheCallerInStartOrder) {
    SheetFolder sheets;
    sheets.Write("stops.xsl", R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
      <xsl:template match="/"><xsl:message terminate="yes">stopped here</xsl:message></xsl:template>
    </xsl:stylesheet>)");
    wxFileName missing(sheets.Path(), wxS("missing.xsl"));
    const std::string missingPath = missing.GetFullPath().utf8_string();
    const struct {
        const char* name;
        std::vector<ActiveReport> reports;
        std::string error;
    } cases[] = {
        {"missing stylesheet",
         {{"A", 1, "a.xsl"}, {"B", 1, "missing.xsl"}},
         "Failed to parse XSLT stylesheet: " + missingPath},
        {"the first failure in start order decides",
         {{"A", 1, "missing.xsl"}, {"B", 1, "stops.xsl"}},
         "Failed to parse XSLT stylesheet: " + missingPath},
        {"a stylesheet that stops", {{"A", 1, "stops.xsl"}, {"B", 1, "missing.xsl"}}, "XSLT transformation failed"},
        {"a name that leaves the folder",
         {{"A", 1, "../a.xsl"}, {"B", 1, "b.xsl"}},
         "Report stylesheet name not allowed: ../a.xsl"},
        {"an absolute name",
         {{"A", 1, "/etc/passwd"}, {"B", 1, "b.xsl"}},
         "Report stylesheet name not allowed: /etc/passwd"},
        {"a name in a subfolder",
         {{"A", 1, "sub/a.xsl"}, {"B", 1, "b.xsl"}},
         "Report stylesheet name not allowed: sub/a.xsl"},
        {"a backslash", {{"A", 1, "..\\a.xsl"}, {"B", 1, "b.xsl"}}, "Report stylesheet name not allowed: ..\\a.xsl"},
        {"an empty name", {{"A", 1, ""}, {"B", 1, "b.xsl"}}, "Report stylesheet name not allowed: "},
        {"a dot", {{"A", 1, "."}, {"B", 1, "b.xsl"}}, "Report stylesheet name not allowed: ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProjectDataToXmlConverter converter(MakeInput(sheets, {"A", "B"}), c.reports);
        const std::string error = ErrorOf(converter);
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        // The trees were consumed: a second call touches nothing.
        EXPECT_EQ(ErrorOf(converter), "Report project data trees were already converted");
    }

    // The general part's stylesheet is looked for in the folder too.
    testsupport::TempDir empty;
    Input input = MakeInput(sheets, {});
    input.xsltDirectory = wxString::FromUTF8(empty.Path().string());
    EXPECT_EQ(ErrorOf(ProjectDataToXmlConverter(input, {})),
              "Failed to parse XSLT stylesheet: " + empty.File("general_specification.xsl").string());
    input = MakeInput(sheets, {});
    delete input.root;
    input.root = nullptr;
    EXPECT_EQ(ErrorOf(ProjectDataToXmlConverter(input, {})), "Unable to save project data structure to stream");
}

namespace {

/// The texts of the lines that stand for a part left out, in order: "msg"
/// texts in brackets.
std::vector<std::string> MissingLines(const wxXmlNode* root) {
    std::vector<std::string> lines;
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() != wxS("xmlcell")) continue;
        std::string line;
        for (const wxXmlNode* piece = child->GetChildren(); piece; piece = piece->GetNext())
            line += piece->GetName() == wxS("msg") ? "[" + piece->GetNodeContent().utf8_string() + "]"
                                                   : piece->GetContent().utf8_string();
        lines.push_back(line);
    }
    return lines;
}

/// A stylesheet that makes no report markup: plain text.
constexpr const char* kTextSheet = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
      <xsl:output method="text"/><xsl:template match="/">plain</xsl:template>
    </xsl:stylesheet>)";
constexpr const char* kStopSheet = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
      <xsl:template match="/"><xsl:message terminate="yes">stopped here</xsl:message></xsl:template>
    </xsl:stylesheet>)";

} // namespace

// A part that its own data keeps from being made (its stylesheet stops on
// it, or makes no markup of it) is left out and the others are made: in its
// place a page with a line naming it and saying why, in messages the report
// translates; the caller learns which parts are missing. Faults of the
// installation still fail the whole conversion.
TEST(ReportPipeline, APartItsDataCannotMakeIsLeftOutAndTheOthersAreMade) {
    SheetFolder sheets;
    sheets.Write("stops.xsl", kStopSheet);
    sheets.Write("text.xsl", kTextSheet);
    const std::string part = "[A part of this report could not be made and is left out:] ";
    const std::string why = "[Its stylesheet could not make it from the project's data.]";
    const struct {
        const char* name;
        const char* general; ///< the general part's stylesheet
        std::vector<ActiveReport> reports;
        std::vector<std::string> parts;
        std::vector<std::string> lines;
        std::vector<std::string> missing; ///< module: the failure's text up to its first line end
        std::string order;                ///< the parts' elements and the lines, in the report's order
    } cases[] = {
        {"a module part whose stylesheet stops",
         "general_specification.xsl",
         {{"A", 1, "stops.xsl"}, {"B", 2, "b.xsl"}},
         {"G general_specification.xsl -1", "B b.xsl 2"},
         {part + "A. " + why},
         {"A: XSLT transformation failed"},
         "G page:line B "},
        {"a module part that makes no markup",
         "general_specification.xsl",
         {{"A", 1, "a.xsl"}, {"B", 2, "text.xsl"}},
         {"G general_specification.xsl -1", "A a.xsl 1"},
         {part + "B. " + why},
         {"B: Unable to load xml structure from xslt transformed buffer"},
         "G A page:line "},
        {"the general part and a module part",
         "stops.xsl",
         {{"A", 1, "stops.xsl"}, {"B", 2, "b.xsl"}},
         {"B b.xsl 2"},
         {"[The general part of this report could not be made and is left out.]" + why, part + "A. " + why},
         {": XSLT transformation failed", "A: XSLT transformation failed"},
         "page:line page:line B "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sheets.Write("general_specification.xsl",
                     c.general == std::string("stops.xsl") ? kStopSheet : PartSheet("general_specification.xsl"));
        std::vector<ProjectDataToXmlConverter::MissingPart> missing;
        const auto tree = ProjectDataToXmlConverter(MakeInput(sheets, {"A", "B"}), c.reports).GetAsXml(true, &missing);
        EXPECT_EQ(tree->GetName(), wxS("report"));
        EXPECT_EQ(Parts(tree.get()), c.parts);
        EXPECT_EQ(MissingLines(tree.get()), c.lines);
        std::vector<std::string> said;
        for (const auto& m : missing) {
            EXPECT_EQ("[" + m.reason + "]", why);
            said.push_back(m.module + ": " + m.error.substr(0, m.error.find('\n')));
        }
        EXPECT_EQ(said, c.missing);
        // Each line stands on a page of its own where its part would be.
        std::string order;
        for (const wxXmlNode* child = tree->GetChildren(); child; child = child->GetNext()) {
            if (child->GetName() == wxS("part")) order += child->GetAttribute("input").utf8_string() + " ";
            if (child->GetName() == wxS("page")) order += "page:";
            if (child->GetName() == wxS("xmlcell")) order += "line ";
        }
        EXPECT_EQ(order, c.order);
    }

    // Faults of the installation still fail the conversion whole.
    sheets.Write("general_specification.xsl", PartSheet("general_specification.xsl"));
    wxFileName missingSheet(sheets.Path(), wxS("missing.xsl"));
    for (const auto& [reports, error] :
         {std::pair{std::vector<ActiveReport>{{"A", 1, "stops.xsl"}, {"B", 1, "missing.xsl"}},
                    "Failed to parse XSLT stylesheet: " + missingSheet.GetFullPath().utf8_string()},
          std::pair{std::vector<ActiveReport>{{"A", 1, "../a.xsl"}, {"B", 1, "b.xsl"}},
                    std::string("Report stylesheet name not allowed: ../a.xsl")}}) {
        SCOPED_TRACE(error);
        std::vector<ProjectDataToXmlConverter::MissingPart> missing;
        try {
            ProjectDataToXmlConverter(MakeInput(sheets, {"A", "B"}), reports).GetAsXml(true, &missing);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), error);
        }
    }
}

// A module part whose page list chooses no page prints nothing: its tree is
// taken over and freed without being read, its stylesheet (here one that
// would stop) never runs.
TEST(ReportPipeline, APartWithoutAChosenPageIsFreedUnread) {
    SheetFolder sheets;
    sheets.Write("stops.xsl", kStopSheet);
    struct Watched : wxXmlNode {
        explicit Watched(bool& gone) : wxXmlNode(wxXML_ELEMENT_NODE, wxS("module")), m_gone(gone) {
            AddAttribute(wxS("code"), wxS("A"));
        }
        ~Watched() override { m_gone = true; }
        bool& m_gone;
    };
    bool gone = false;
    Input input = MakeInput(sheets, {"A", "B"});
    delete input.modules[0].root;
    input.modules[0].root = new Watched(gone);
    std::vector<ProjectDataToXmlConverter::MissingPart> missing;
    const auto tree =
        ProjectDataToXmlConverter(input, {{"A", 0, "stops.xsl"}, {"B", 2, "b.xsl"}}).GetAsXml(true, &missing);
    EXPECT_TRUE(gone);
    EXPECT_EQ(Parts(tree.get()), (std::vector<std::string>{"G general_specification.xsl -1", "B b.xsl 2"}));
    EXPECT_TRUE(missing.empty());
}

// Freeing the tree of a part that prints nothing is the report's work, on
// no part's clock: the parts share what the report's ceiling of processor
// time leaves after it. Here a general part whose units could take more
// than the whole ceiling (its 3 MB of texts) beside a module with no page
// chosen whose tree takes 0.3 s of processor time to free: the general
// part is told that much less, and that it has a share. Before, it was
// told the whole ceiling, and the report's parts with the freeing could
// take more than the report's 8 s.
TEST(ReportPipeline, FreeingAPartThatPrintsNothingIsTakenFromWhatThePartsShare) {
    constexpr double kBurn = 0.3;
    struct Burning : wxXmlNode {
        Burning() : wxXmlNode(wxXML_ELEMENT_NODE, wxS("module")) { AddAttribute(wxS("code"), wxS("A")); }
        ~Burning() override {
            const double start = aquacommon::WorkMeter::ThreadSeconds();
            while (aquacommon::WorkMeter::ThreadSeconds() - start < kBurn) {
            }
        }
    };
    SheetFolder sheets;
    const auto generalAllowance = [&](bool withUnread) {
        Input input = MakeInput(sheets, withUnread ? std::vector<std::string>{"A"} : std::vector<std::string>{});
        delete input.root;
        // Elements among the project's details before the appendix's rows
        // are handed over whole.
        std::string general = "<general code=\"G\"><project><details>";
        for (int d = 0; d < 30000; ++d) general += "<d>" + std::string(100, 'x') + "</d>";
        input.root = Tree(general + "</details></project></general>");
        if (withUnread) {
            delete input.modules[0].root;
            input.modules[0].root = new Burning;
        }
        const auto tree = ProjectDataToXmlConverter(input, {{"A", 0, "a.xsl"}}).GetAsXml(true, nullptr);
        for (const wxXmlNode* child = tree->GetChildren(); child; child = child->GetNext())
            if (child->GetName() == wxS("reportpart")) {
                double allowance = 0;
                EXPECT_TRUE(child->GetAttribute(wxS("allowance")).ToCDouble(&allowance));
                return std::make_pair(allowance, child->GetAttribute(wxS("shared")) == wxS("1"));
            }
        ADD_FAILURE() << "no part";
        return std::make_pair(0.0, false);
    };
    const auto [alone, aloneShared] = generalAllowance(false);
    const auto [beside, besideShared] = generalAllowance(true);
    // The ceiling less the report's own work.
    const double scale = aquacommon::kSlowBuildAllowance * aquacommon::WorkMeter::AllowanceScale();
    EXPECT_NEAR(alone, (8 - 0.5 - 0.02) * scale, 1e-3);
    EXPECT_FALSE(aloneShared);
    EXPECT_LE(beside, alone - kBurn);
    // What the freeing took, and no more: the allocator's sorting after it.
    EXPECT_GT(beside, alone - kBurn - 0.2);
    EXPECT_TRUE(besideShared);
}

// A tree given twice, or still part of another tree, would be freed twice:
// refused before anything is taken over.
TEST(ReportPipeline, SharedTreesAreRefusedAndStayTheCallers) {
    SheetFolder sheets;
    const std::string refused = "Report project data trees must be distinct trees of their own";
    {
        Input input = MakeInput(sheets, {"A"});
        delete input.modules[0].root;
        input.modules[0].root = input.root;
        EXPECT_EQ(ErrorOf(ProjectDataToXmlConverter(input, {{"A", 1, "a.xsl"}})), refused);
        delete input.root;
    }
    {
        Input input = MakeInput(sheets, {"A", "B"});
        delete input.modules[1].root;
        input.modules[1].root = input.modules[0].root;
        EXPECT_EQ(ErrorOf(ProjectDataToXmlConverter(input, {{"A", 1, "a.xsl"}, {"B", 1, "b.xsl"}})), refused);
        delete input.root;
        delete input.modules[0].root;
    }
    {
        auto document = Parse("<general code=\"G\"><inner code=\"I\"/></general>");
        Input input = MakeInput(sheets, {});
        delete input.root;
        input.root = document->GetRoot(); // still the document's
        EXPECT_EQ(ErrorOf(ProjectDataToXmlConverter(input, {})), refused);
        input.root = document->GetRoot()->GetChildren(); // part of the general tree
        EXPECT_EQ(ErrorOf(ProjectDataToXmlConverter(input, {})), refused);
    }
    {
        // A tree given to a part without a chosen report is not checked: it stays the caller's anyway.
        Input input = MakeInput(sheets, {"A"});
        wxXmlNode* unused = input.modules[0].root;
        input.modules.push_back({unused, wxS("A2")});
        EXPECT_NO_THROW(ProjectDataToXmlConverter(input, {}).GetAsXml());
        delete unused;
    }
}

// The parts format numbers in the "C" locale whatever the process's locale,
// and the caller's locale is the same afterwards, also after a failure.
TEST(ReportPipeline, NumbersInTheCLocaleAndTheCallersLocaleKept) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not available";
    const std::string german = std::setlocale(LC_ALL, nullptr);
    const locale_t threadLocale = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_NE(threadLocale, static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(threadLocale);

    SheetFolder sheets;
    sheets.Write("general_specification.xsl",
                 R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
      <xsl:template match="/"><report><v><xsl:value-of select="3 div 2"/></v></report></xsl:template>
    </xsl:stylesheet>)");
    const auto tree = ProjectDataToXmlConverter(MakeInput(sheets, {}), {}).GetAsXml();
    // The part's result follows the element that names the part.
    const wxXmlNode* value = tree->GetChildren();
    while (value && value->GetName() != wxS("v")) value = value->GetNext();
    EXPECT_NE(value, nullptr);
    EXPECT_EQ(value ? XMLHelpers::GetNodeContent(value) : wxString(), wxS("1.5"));
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), german);
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), threadLocale);

    // A failed conversion, in parallel and as one part on this thread.
    EXPECT_NE(ErrorOf(ProjectDataToXmlConverter(MakeInput(sheets, {"A"}), {{"A", 1, "missing.xsl"}})), "(no error)");
    EXPECT_THROW(ProjectDataToXmlConverter::ConvertPart(std::unique_ptr<wxXmlNode>(Tree("<g/>")),
                                                        sheets.Path() + wxS("/missing.xsl"), wxS("iso"), wxS("."), 1),
                 std::runtime_error);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), german);
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), threadLocale);

    uselocale(previous);
    freelocale(threadLocale);
    std::setlocale(LC_ALL, before.c_str());
}

// Parts with many results, merged by moving: tens of thousands of siblings
// go through conversion, merging, translation and the report walk.
TEST(ReportPipeline, ManySiblingsAreMergedTranslatedAndWalked) {
    SheetFolder sheets;
    const std::string many = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
      <xsl:template match="/"><report><xsl:for-each select="/*/n"><item><msg>Flow</msg></item><ln height="0"/></xsl:for-each></report></xsl:template>
    </xsl:stylesheet>)";
    // The general part's tree is handed over as far as its pages print it:
    // elements among the project's details before the appendix's rows.
    std::string general = many;
    general.replace(general.find("/*/n"), 4, "/*/project/details/n");
    sheets.Write("general_specification.xsl", general);
    sheets.Write("a.xsl", many);
    std::string items;
    for (int i = 0; i < 15000; ++i) items += "<n/>";
    Input input = MakeInput(sheets, {});
    delete input.root;
    input.root = Tree("<g><project><details>" + items + "</details></project></g>");
    input.modules.push_back({Tree("<m>" + items + "</m>"), wxS("A")});

    TableProvider provider;
    ReportController controller(input, DelvarisReportConfig(), provider);
    TableParser parser(std::map<std::string, std::string>{{"Flow", "Durchfluss"}});
    const wxMemoryOutputStream& pdf = controller.CreateReportTranslated({{"A", 1, "a.xsl"}}, parser, "de_DE");
    EXPECT_GT(pdf.GetLength(), 0U);
    ASSERT_FALSE(parser.languages.empty());
    EXPECT_EQ(parser.languages.size(), 30000U);
    EXPECT_EQ(parser.languages.front(), "de_DE");
}

// msg texts and replacement values arrive translated at the report; an
// empty translation keeps the text; other elements and attributes stay.
TEST(ReportPipeline, MarkedTextsAreTranslatedBeforeTheReportIsBuilt) {
    SheetFolder sheets;
    sheets.Write("general_specification.xsl",
                 R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
      <xsl:template match="/"><report>
        <page/>
        <setxy x="10" y="40"/>
        <xmlcell width="200"><msg>Feed water</msg> | <msg>Untranslated</msg> | <msg>Other</msg> | <b>Feed water</b></xmlcell>
        <cell width="100" height="6" ln="1">Feed water</cell>
        <plantoverview_xml filename="missing.svg" stepid="1"><replacement element="t1" value="Feed water"/><replacement element="t2" value="Other"/></plantoverview_xml>
      </report></xsl:template>
    </xsl:stylesheet>)");
    const TableParser parser(std::map<std::string, std::string>{{"Feed water", "Zulaufwasser"}, {"Other", ""}});

    // Through the controller, as the host runs it.
    testsupport::TempDir dir;
    TableProvider provider;
    ReportController controller(MakeInput(sheets, {}), DelvarisReportConfig(), provider);
    const wxMemoryOutputStream& out = controller.CreateReportTranslated({}, parser, "de_DE");
    const auto pdf = dir.File("translated.pdf");
    ASSERT_TRUE(testsupport::WriteFileBytes(
        pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));
    const std::string text = PageText(pdf, 1);
    EXPECT_NE(text.find("Zulaufwasser | Untranslated | Other | Feed water"), std::string::npos) << text;
    EXPECT_NE(text.find("\nFeed water"), std::string::npos) << "the plain cell keeps its text";
    EXPECT_EQ(parser.languages.front(), "de_DE");

    // The replacement values, seen by the plant overview handler.
    class Recording : public DelvarisReport {
    public:
        using DelvarisReport::DelvarisReport;
        std::vector<std::string> replacements;

    protected:
        void AddPlantOverviewXml(const wxXmlNode* node) override {
            for (const wxXmlNode* r = node->GetChildren(); r; r = r->GetNext())
                replacements.push_back((r->GetAttribute("element") + "=" + r->GetAttribute("value")).utf8_string());
        }
    };
    auto tree = ProjectDataToXmlConverter(MakeInput(sheets, {}), {}).GetAsXml();
    TranslateXmlNodes(parser, "de_DE", {{0, "msg", ""}, {1, "replacement", "value"}}).Translate(tree.get());
    Recording report(DelvarisReportConfig(), provider);
    report.Create(tree.get());
    EXPECT_EQ(report.replacements, (std::vector<std::string>{"t1=Zulaufwasser", "t2=Other"}));
}

// One controller makes one report.
TEST(ReportPipeline, AControllerMakesOneReport) {
    SheetFolder sheets;
    TableProvider provider;
    TableParser parser(std::map<std::string, std::string>{});
    ReportController controller(MakeInput(sheets, {}), DelvarisReportConfig(), provider);
    const wxMemoryOutputStream& pdf = controller.CreateReportTranslated({}, parser, "en_GB");
    EXPECT_GT(pdf.GetLength(), 0U);
    try {
        controller.CreateReportTranslated({}, parser, "en_GB");
        ADD_FAILURE() << "a second report";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The report of this controller was already created");
    }
}

// The parts' steps run at once only while their parts weigh no more than
// kStepsAtOnceBytes together, or one alone; a thread that ends a step takes
// the next part before a thread that waits for it, and a part run apart
// (the general part's, on the caller's thread) waits its turn as well.
TEST(ReportPipeline, HeavyPartsStepsTakeTurnsAndLightOnesRunBeside) {
    using aquacommon::report::kStepsAtOnceBytes;
    using aquacommon::report::StepTurns;
    constexpr double kHeavy = kStepsAtOnceBytes * 0.75;
    constexpr double kLight = kStepsAtOnceBytes * 0.05;

    // Light parts beside a heavy one, and a part heavier than the limit
    // alone: nothing waits.
    {
        StepTurns turns({1, 2, 3}, {kHeavy, kLight, kLight, kStepsAtOnceBytes * 3});
        turns.Begin(0);
        EXPECT_EQ(turns.Next(StepTurns::kNone), 1U);
        EXPECT_EQ(turns.Next(StepTurns::kNone), 2U);
        turns.End(0);
        // Part 3 waits while part 2 runs; whichever thread ends the last
        // step before it takes it.
        auto other = std::async(std::launch::async, [&] { return turns.Next(1); });
        EXPECT_EQ(other.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        const size_t here = turns.Next(2);
        const size_t there = other.get();
        EXPECT_EQ(std::min(here, there), 3U);
        EXPECT_EQ(std::max(here, there), StepTurns::kNone);
        EXPECT_EQ(turns.Next(3), StepTurns::kNone);
    }
    {
        StepTurns turns({1}, {0, kStepsAtOnceBytes * 3});
        EXPECT_EQ(turns.Next(StepTurns::kNone), 1U);
        EXPECT_EQ(turns.Next(1), StepTurns::kNone);
    }

    // Two heavy parts: the second waits, and the thread that ended the first
    // takes it, however the waiting thread is scheduled.
    {
        StepTurns turns({1, 2}, {0, kHeavy, kHeavy});
        EXPECT_EQ(turns.Next(StepTurns::kNone), 1U);
        auto waiting = std::async(std::launch::async, [&] { return turns.Next(StepTurns::kNone); });
        EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        EXPECT_EQ(turns.Next(1), 2U);
        EXPECT_EQ(waiting.get(), StepTurns::kNone);
        EXPECT_EQ(turns.Next(2), StepTurns::kNone);
    }

    // The general part waits for a heavy module part's step to end.
    {
        StepTurns turns({1}, {kHeavy, kHeavy});
        EXPECT_EQ(turns.Next(StepTurns::kNone), 1U);
        auto general = std::async(std::launch::async, [&] { turns.Begin(0); });
        EXPECT_EQ(general.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        EXPECT_EQ(turns.Next(1), StepTurns::kNone);
        general.get();
        turns.End(0);
    }

    // Many parts of many weights on three threads and the caller's: at no
    // time do the steps running weigh more than the limit, unless one runs
    // alone, and every part runs once.
    {
        constexpr size_t kParts = 60;
        std::vector<double> bytes(kParts);
        std::vector<size_t> order;
        for (size_t i = 0; i < kParts; ++i) {
            bytes[i] = kStepsAtOnceBytes * static_cast<double>((i * 37) % 23) / 10;
            if (i > 0) order.push_back(i);
        }
        StepTurns turns(order, bytes);
        std::mutex mutex;
        size_t running = 0;
        double held = 0;
        bool beyond = false;
        std::vector<int> runs(kParts);
        const auto step = [&](size_t part) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ++running;
                held += bytes[part];
                ++runs[part];
                beyond = beyond || (running > 1 && held > kStepsAtOnceBytes);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            const std::lock_guard<std::mutex> lock(mutex);
            --running;
            held -= bytes[part];
        };
        const auto thread = [&] {
            for (size_t i = turns.Next(StepTurns::kNone); i != StepTurns::kNone; i = turns.Next(i)) step(i);
        };
        std::vector<std::future<void>> threads;
        for (int t = 0; t < 3; ++t) threads.push_back(std::async(std::launch::async, thread));
        turns.Begin(0);
        step(0);
        turns.End(0);
        for (auto& t : threads) t.get();
        EXPECT_FALSE(beyond);
        EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), static_cast<long>(kParts));
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Converts two parts where the memory they need is at hand but no room is
// left for a thread's stack; the exit code tells whether it worked.
[[noreturn]] void ConvertWithoutRoomForAThread(const SheetFolder& sheets) {
    const Input input = MakeInput(sheets, {"A"});
    const ProjectDataToXmlConverter converter(input, {{"A", 7, "a.xsl"}});
    // Everything a conversion sets up once is set up before the limit, on
    // this thread: a thread started now would leave its stack for reuse.
    for (const char* sheet : {"general_specification.xsl", "a.xsl"})
        ProjectDataToXmlConverter::ConvertPart(std::unique_ptr<wxXmlNode>(Tree("<g/>")),
                                               sheets.Path() + wxS("/") + sheet, wxS("iso"), wxS("."), 1);
    // The heap keeps 128 MiB it has been given; a stack is mapped apart.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    std::vector<void*> blocks;
    for (int i = 0; i < 128; ++i) blocks.push_back(std::malloc(1024 * 1024));
    for (void* block : blocks) std::free(block);
    if (!testsupport::LimitAddressSpace(1024)) _exit(2);
    bool started = true;
    try {
        std::thread probe([] {});
        probe.join();
    } catch (const std::system_error&) {
        started = false;
    }
    if (started) _exit(3);
    const auto tree = converter.GetAsXml();
    const bool right = Parts(tree.get()) == std::vector<std::string>{"G general_specification.xsl -1", "A a.xsl 7"};
    testsupport::RemoveOwnTempDirs();
    _exit(right ? 0 : 1);
}

TEST(ReportPipeline, PartsRunOnTheCallingThreadWhenNoThreadCanBeStarted) {
    SheetFolder sheets;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ConvertWithoutRoomForAThread(sheets), ::testing::ExitedWithCode(0), "");
}
#endif
