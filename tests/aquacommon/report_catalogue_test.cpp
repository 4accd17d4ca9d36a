// The German catalogue the library ships against the texts the report
// prints in the printout language: those its stylesheets mark ("msg") and
// those its own code writes (the page of a part that could not be made, the
// last page of a report whose parts were cut short). A text without its
// German is printed in English in a German report.
#include "report_catalogue_support.h"
#include "report_test_support.h"

#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/report/report_controller.h>

#include <testsupport/allowance_scale.h>
#include <testsupport/child_process.h>
#include <testsupport/paths.h>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace reporttest;
using pdftest::Quote;
using pdftest::Shell;

namespace {

using Texts = std::set<std::string>;

/// The texts the report's stylesheets mark for translation, as far as the
/// stylesheets fix them: a "msg" element's own text; the text of each
/// branch of a template called inside one; the value a parameter has at
/// each call of its template, and a global variable's, where that is a
/// literal, a branch's text or a concat() of literals, constant numbers and
/// such values (one text for each combination). What the project's data
/// gives (a detail's name, a feed's number) is not fixed and is left out,
/// the expression kept in Unfixed().
class MarkedTexts {
public:
    explicit MarkedTexts(const std::filesystem::path& folder) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".xsl") continue;
            auto doc = std::make_unique<wxXmlDocument>();
            if (!doc->Load(wxString::FromUTF8(entry.path().string()))) {
                m_unreadable.push_back(entry.path().filename().string());
                continue;
            }
            for (wxXmlNode* child = doc->GetRoot()->GetChildren(); child; child = child->GetNext()) {
                const wxString name = child->GetAttribute(wxS("name"));
                if (child->GetName() == wxS("xsl:template") && !name.empty()) m_templates[name] = child;
                if (child->GetName() == wxS("xsl:variable")) m_globals[name] = child;
            }
            m_docs.push_back(std::move(doc));
        }
    }

    const std::vector<std::string>& Unreadable() const { return m_unreadable; }
    std::size_t Sheets() const { return m_docs.size(); }

    Texts Marked() const {
        Texts texts;
        Each(wxS("msg"), [&](const wxXmlNode* msg) {
            const Texts found = Outcomes(msg, 0);
            texts.insert(found.begin(), found.end());
        });
        return texts;
    }
    const Texts& Unfixed() const { return m_unfixed; }

private:
    template <typename F>
    void Each(const wxString& name, F&& visit) const {
        for (const auto& doc : m_docs) {
            std::vector<const wxXmlNode*> next{doc->GetRoot()};
            while (!next.empty()) {
                const wxXmlNode* node = next.back();
                next.pop_back();
                if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name) visit(node);
                for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                    next.push_back(child);
            }
        }
    }

    static Texts Product(const Texts& left, const Texts& right) {
        Texts out;
        for (const auto& a : left)
            for (const auto& b : right) out.insert(a + b);
        return out;
    }

    /// The arguments of a call's parentheses, split at its own commas.
    static std::optional<std::vector<std::string>> Arguments(const std::string& expr, const std::string& function) {
        if (expr.rfind(function + "(", 0) != 0 || expr.back() != ')') return std::nullopt;
        std::vector<std::string> args(1);
        int depth = 0;
        char quote = 0;
        for (std::size_t i = function.size() + 1; i + 1 < expr.size(); ++i) {
            const char c = expr[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth < 0) return std::nullopt; // the call ends before the expression does
            } else if (c == ',' && depth == 0) {
                args.emplace_back();
                continue;
            }
            args.back() += c;
        }
        return args;
    }

    static std::string Trimmed(const std::string& text) {
        const auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) return {};
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    }

    std::optional<Texts> Evaluate(const std::string& raw, const wxXmlNode* context, int depth) const {
        const std::string expr = Trimmed(raw);
        if (expr.size() >= 2 && (expr.front() == '\'' || expr.front() == '"') && expr.back() == expr.front() &&
            expr.find(expr.front(), 1) == expr.size() - 1)
            return Texts{expr.substr(1, expr.size() - 2)};
        if (!expr.empty() && std::all_of(expr.begin(), expr.end(), [](char c) { return std::isdigit(c) != 0; }))
            return Texts{expr};
        if (const auto args = Arguments(expr, "concat")) {
            Texts out{std::string()};
            for (const std::string& arg : *args) {
                const auto values = Evaluate(arg, context, depth + 1);
                if (!values) return std::nullopt;
                out = Product(out, *values);
            }
            return out;
        }
        if (expr.size() > 1 && expr[0] == '$') return Variable(expr.substr(1), context, depth + 1);
        m_unfixed.insert(expr);
        return std::nullopt;
    }

    /// A parameter of the template the expression stands in: its values at
    /// every call; else a global variable's. A variable of the template's
    /// own depends on where it stands: not fixed.
    std::optional<Texts> Variable(const std::string& name, const wxXmlNode* context, int depth) const {
        const wxXmlNode* in = context;
        while (in && in->GetName() != wxS("xsl:template")) in = in->GetParent();
        const wxString wanted = wxString::FromUTF8(name);
        if (in) {
            for (const wxXmlNode* child = in->GetChildren(); child; child = child->GetNext())
                if (child->GetName() == wxS("xsl:param") && child->GetAttribute(wxS("name")) == wanted)
                    return ParameterValues(in->GetAttribute(wxS("name")), wanted, depth);
            bool local = false;
            std::vector<const wxXmlNode*> next{in};
            while (!next.empty() && !local) {
                const wxXmlNode* node = next.back();
                next.pop_back();
                local =
                    node != in && node->GetName() == wxS("xsl:variable") && node->GetAttribute(wxS("name")) == wanted;
                for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                    next.push_back(child);
            }
            if (local) {
                m_unfixed.insert("$" + name);
                return std::nullopt;
            }
        }
        const auto global = m_globals.find(wanted);
        if (global != m_globals.end()) return Outcomes(global->second, depth);
        m_unfixed.insert("$" + name);
        return std::nullopt;
    }

    Texts ParameterValues(const wxString& templateName, const wxString& parameter, int depth) const {
        Texts values;
        if (templateName.empty()) return values;
        Each(wxS("xsl:call-template"), [&](const wxXmlNode* call) {
            if (call->GetAttribute(wxS("name")) != templateName) return;
            for (const wxXmlNode* with = call->GetChildren(); with; with = with->GetNext())
                if (with->GetName() == wxS("xsl:with-param") && with->GetAttribute(wxS("name")) == parameter) {
                    const Texts found = Outcomes(with, depth + 1);
                    values.insert(found.begin(), found.end());
                }
        });
        return values;
    }

    /// The texts an element gives: its select's, or its content's.
    Texts Outcomes(const wxXmlNode* node, int depth) const {
        if (depth > 32) return {}; // a template that calls itself
        wxString select;
        if (node->GetAttribute(wxS("select"), &select))
            return Evaluate(select.utf8_string(), node, depth).value_or(Texts{});
        Texts out{std::string()};
        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
            std::optional<Texts> part;
            const wxString name = child->GetName();
            if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE) {
                part = Texts{child->GetContent().utf8_string()};
            } else if (name == wxS("xsl:text")) {
                part = Texts{child->GetNodeContent().utf8_string()};
            } else if (name == wxS("xsl:choose")) {
                Texts branches;
                for (const wxXmlNode* branch = child->GetChildren(); branch; branch = branch->GetNext()) {
                    const Texts found = Outcomes(branch, depth + 1);
                    branches.insert(found.begin(), found.end());
                }
                part = branches;
            } else if (name == wxS("xsl:call-template")) {
                const auto called = m_templates.find(child->GetAttribute(wxS("name")));
                if (called != m_templates.end()) part = Outcomes(called->second, depth + 1);
            } else if (name == wxS("xsl:value-of")) {
                part = Evaluate(child->GetAttribute(wxS("select")).utf8_string(), child, depth + 1);
            }
            // A part that is not fixed (a detail's own name) adds nothing.
            if (part && !part->empty()) out = Product(out, *part);
        }
        out.erase(std::string());
        return out;
    }

    std::vector<std::unique_ptr<wxXmlDocument>> m_docs;
    std::map<wxString, const wxXmlNode*> m_templates, m_globals;
    std::vector<std::string> m_unreadable;
    mutable Texts m_unfixed;
};

/// The numbers a text holds, in order.
std::vector<std::string> Numbers(const std::string& text) {
    std::vector<std::string> numbers;
    std::string run;
    for (const char c : text + " ") {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            run += c;
        } else if (!run.empty()) {
            numbers.push_back(run);
            run.clear();
        }
    }
    return numbers;
}

std::string PdfText(const wxMemoryOutputStream& out) {
    testsupport::TempDir dir;
    const auto pdf = dir.File("report.pdf");
    if (!testsupport::WriteFileBytes(
            pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())))
        return {};
    std::string text = Shell("pdftotext " + Quote(pdf) + " -");
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

constexpr const char* kStopSheet = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
      <xsl:template match="/"><xsl:message terminate="yes">stopped here</xsl:message></xsl:template>
    </xsl:stylesheet>)";

} // namespace

// Every text the stylesheets mark has its German in the shipped catalogue,
// and the German keeps the numbers of its English ("more than 30 pages").
// Before, the lines of what a section leaves out (the first page's waters,
// the system values, the pass drawings, the stage tables, and the counted
// lines of waters, values, columns and details), a water's value labels,
// the project's detail labels and the tables' headings had none, and a
// German report printed them in English.
TEST(ReportCatalogue, EveryTextTheStylesheetsMarkHasItsGerman) {
    const ShippedGerman german;
    ASSERT_TRUE(german.Loaded()) << german.CompilerOutput();
    const MarkedTexts sheets(testsupport::SourceDir() / "data" / "report");
    EXPECT_EQ(sheets.Unreadable(), std::vector<std::string>{});
    EXPECT_GE(sheets.Sheets(), 3u);
    const Texts marked = sheets.Marked();
    // Each way a marked text is made is found: a msg's own text, a branch
    // of a template called in one, a heading's text from its calls (a
    // literal, a branch, a title of the part's kind with its page's name),
    // a line built from a constant number.
    for (const char* text : {"more waters are not printed.", "Temperature", "Project number", "Project information",
                             "Feed water", "Ultrafiltration: stages", "Pass 1",
                             "The rest of the stage tables is not printed: it would take more than 30 pages."})
        EXPECT_EQ(marked.count(text), 1u) << text;
    std::vector<std::string> missing, numbersLost;
    for (const std::string& text : marked) {
        const std::string translated = german.German(text);
        if (translated.empty())
            missing.push_back(text);
        else if (Numbers(translated) != Numbers(text))
            numbersLost.push_back(text + " -> " + translated);
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(numbersLost, std::vector<std::string>{});
}

// The texts the report's own code prints: the page of a part that could
// not be made (the general part's, a module part's, and why), and the last
// page of a report whose parts were left out or cut short (its heading, its sentences,
// the general part's name and why each part stopped: its work, its
// processor time). Each is asked of the catalogue and has its German there,
// and the German stands in the report as poppler reads it. Before, the
// page of a part that could not be made was printed in English.
TEST(ReportCatalogue, EveryTextTheReportsOwnPagesPrintHasItsGerman) {
    const auto untranslated = [](const ShippedGerman& catalogue) {
        std::vector<std::string> without;
        const Texts given = catalogue.Given();
        for (const std::string& text : catalogue.Asked())
            if (catalogue.German(text).empty() && given.count(text) == 0) without.push_back(text);
        return without;
    };
    {
        SCOPED_TRACE("parts that could not be made");
        testsupport::TempDir sheets;
        for (const char* name : {"general_specification.xsl", "stops.xsl"})
            ASSERT_TRUE(testsupport::WriteFileBytes(sheets.File(name), kStopSheet));
        ProjectDataToXmlConverter::Input input;
        input.root = Parse("<general/>")->DetachRoot();
        input.modules.push_back({Parse("<module/>")->DetachRoot(), wxS("RO")});
        input.unitSystem = wxS("iso");
        input.decimalSeparator = wxS(",");
        input.xsltDirectory = wxString::FromUTF8(sheets.Path().string());
        // The pipeline's parser translates the marked texts, the report's
        // provider what the document itself prints.
        const ShippedGerman parser, provider;
        ASSERT_TRUE(parser.Loaded()) << parser.CompilerOutput();
        ReportController controller(std::move(input), FixtureConfig(), provider);
        const wxMemoryOutputStream& out = controller.CreateReportTranslated({{"RO", 1, "stops.xsl"}}, parser, "de_DE");
        const std::string text = PdfText(out);
        for (const char* line : {"The general part of this report could not be made and is left out.",
                                 "A part of this report could not be made and is left out:",
                                 "Its stylesheet could not make it from the project's data."}) {
            SCOPED_TRACE(line);
            EXPECT_EQ(parser.Asked().count(line), 1u);
            const std::string translated = parser.German(line);
            ASSERT_FALSE(translated.empty());
            EXPECT_NE(text.find(translated), std::string::npos) << text;
            EXPECT_EQ(text.find(line), std::string::npos);
        }
        EXPECT_EQ(untranslated(parser), std::vector<std::string>{});
        // The last page names both parts among what the report lacks.
        for (const char* line :
             {"This report is incomplete", "These parts of the report could not be made and are left out:",
              "General project data", "Its stylesheet could not make it from the project's data."}) {
            SCOPED_TRACE(line);
            EXPECT_EQ(provider.Asked().count(line), 1u);
            const std::string translated = provider.German(line);
            ASSERT_FALSE(translated.empty());
            EXPECT_NE(text.find(translated), std::string::npos) << text;
        }
    }
    // A general part and a module part each far beyond their budget; the
    // second case leaves them no processor time.
    std::string xml = R"(<report><reportpart module="" bytes="0"/><page/><setxy x="10" y="33"/>)";
    for (int i = 0; i < 5000; ++i) xml += fmt::format(R"(<cell width="60" height="5" ln="1">G row {}.</cell>)", i);
    xml += R"(<reportpart module="RO" bytes="0"/><page/><setxy x="10" y="33"/>)";
    for (int i = 0; i < 5000; ++i) xml += fmt::format(R"(<cell width="60" height="5" ln="1">RO row {}.</cell>)", i);
    xml += "</report>";
    // Each part's own budget (the rate's base) is 8 million units: within
    // the cap of 16 million the two keep theirs; with a base of 16 million
    // each gets its share of the cap.
    const struct {
        double allowance;
        double base;
        const char* reason;
    } cases[] = {
        {16.0, 8e6, "It reached the work its project data may cost the report."},
        {16.0, 16e6, "It reached its share of the work the report's parts may cost together."},
        {1e-9, 8e6, "It reached the processor time its project data may cost the report."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const auto check = [&, allowance = c.allowance, reason = c.reason] {
            const testsupport::AllowanceScale scale(allowance);
            DelvarisReportConfig config = FixtureConfig();
            config.workRate = {0, c.base, 16e6, 10e-9, 8, 0.125};
            const ShippedGerman provider;
            // Its disclaimer hooks print markers: the disclaimer is no page of
            // the report's own making.
            TestReport report(std::move(config), provider);
            const auto doc = Parse(xml);
            const std::string text = PdfText(report.CreateReport(doc->GetRoot()));
            ASSERT_EQ(report.CutParts().size(), 2u);
            for (const char* line :
                 {"This report is incomplete",
                  "These parts of the report stop where they reached what their project data may cost the report; what "
                  "they would have printed after that is left out:",
                  "General project data", reason}) {
                SCOPED_TRACE(line);
                EXPECT_EQ(provider.Asked().count(line), 1u);
                const std::string translated = provider.German(line);
                ASSERT_FALSE(translated.empty());
                // The sentence runs over two lines: its beginning.
                EXPECT_NE(text.find(translated.substr(0, 40)), std::string::npos) << text;
            }
            EXPECT_EQ(untranslated(provider), std::vector<std::string>{});
        };
        if (c.allowance > 1) {
            check();
            continue;
        }
        // A ceiling reached is counted for the whole process
        // (WorkMeter::CeilingsReached), which the tests after this one hold
        // at nought: it is reached in a child.
        const int status = testsupport::InChild([&] {
            check();
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

// A numbered word ("Pass 6", "Feed 6", "Water 8") prints in the printout
// language whatever its number: the word is looked up alone, the number
// printed beside it. A plant of six passes drawn and tabled, and six feeds
// with a water of no feed's number, in German and in English, each read
// back from the page and from the document's outline. Before, only "Pass 1"
// to "Pass 4" had their German, and a German report printed "Pass 5",
// "Feed 1" and "Water 8" in English.
TEST(ReportCatalogue, ANumberedWordPrintsInThePrintoutLanguageWhateverItsNumber) {
    std::string general = R"(<delvaris><project id="1"><details/><liquids>)";
    for (const char* id : {"0", "1", "2", "3", "4", "5", "6", "7.5"})
        general += fmt::format(R"(<liquid id="{}"><details>)"
                               R"(<detail class="liquid" name="ph" type="double" unit="" value="7"/>)"
                               R"(</details></liquid>)",
                               id);
    general += "</liquids></project></delvaris>";
    std::string module = R"(<delvaris><project id="1"><details>
  <detail class="project" name="mtype" type="string" unit="n/a" value="RO"/>
  <detail class="project" name="title" type="string" unit="n/a" value="RO"/>
</details><passes>)";
    for (int p = 1; p <= 6; ++p) {
        module += fmt::format(R"(<pass id="{}"><details/><stages>)", p);
        for (int s = 1; s <= 2; ++s)
            module += fmt::format(R"(<stage id="{}"><details>)"
                                  R"(<detail class="stage" name="vessels" type="long" unit="n/a" value="3"/>)"
                                  R"(</details></stage>)",
                                  s);
        module += "</stages></pass>";
    }
    module += "</passes></project></delvaris>";

    const ShippedGerman german;
    ASSERT_TRUE(german.Loaded()) << german.CompilerOutput();
    const TableProvider english;
    for (const bool inGerman : {false, true}) {
        SCOPED_TRACE(inGerman ? "German" : "English");
        ProjectDataToXmlConverter::Input input;
        input.root = Parse(general)->DetachRoot();
        input.modules.push_back({Parse(module)->DetachRoot(), wxS("RO")});
        input.unitSystem = wxS("iso");
        input.decimalSeparator = wxS(",");
        input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
        const ITranslationProvider& provider = inGerman ? static_cast<const ITranslationProvider&>(german) : english;
        ReportController controller(std::move(input), FixtureConfig(), provider);
        const wxMemoryOutputStream& out = controller.CreateReportTranslated({{"RO", 1 | 2, "module_report.xsl"}},
                                                                            german, inGerman ? "de_DE" : "en_GB");
        testsupport::TempDir dir;
        const auto pdf = dir.File("report.pdf");
        ASSERT_TRUE(testsupport::WriteFileBytes(
            pdf,
            std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));
        std::string text = Shell("pdftotext " + Quote(pdf) + " -");
        std::replace(text.begin(), text.end(), '\n', ' ');
        const std::string outline = Shell("pdftohtml -xml -i -q -stdout -enc UTF-8 " + Quote(pdf));
        const auto word = [&](const std::string& english) { return inGerman ? german.German(english) : english; };
        ASSERT_FALSE(word("Pass").empty());
        ASSERT_FALSE(word("Feed").empty());
        ASSERT_FALSE(word("Water").empty());
        std::vector<std::string> printed, entries; // each with the number it should have
        for (int n = 1; n <= 6; ++n) {
            for (const char* each : {"Pass", "Feed"}) {
                printed.push_back(fmt::format("{} {}", word(each), n));
                // The stage tables' headings and the feeds' are outline entries.
                entries.push_back(fmt::format(">{} {}</item>", word(each), n));
            }
        }
        printed.push_back(word("Water") + " 8");
        entries.push_back(">" + word("Water") + " 8</item>");
        for (const std::string& line : printed) EXPECT_NE(text.find(line + " "), std::string::npos) << line;
        for (const std::string& entry : entries) EXPECT_NE(outline.find(entry), std::string::npos) << entry;
        if (inGerman) {
            for (const char* english : {"Pass 5", "Pass 6", "Feed 1", "Feed 6", "Water 8"})
                EXPECT_EQ(text.find(english), std::string::npos) << english;
        }
    }
}
