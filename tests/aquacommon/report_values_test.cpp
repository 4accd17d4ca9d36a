// The report's values as its reader reads them, through the report
// stylesheets installed with the data (data/report): each number in the
// unit system with the digits it has, in the tables as in the drawings;
// each row of a water and of the appendix saying what it is and where it
// stands; and each line that says what a table left out, in the printout
// language.
#include "report_test_support.h"

#include <aquacommon/ipoparser.h>
#include <aquacommon/messages/message_catalogues.h>
#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/report/report_controller.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace pdftest;
using namespace reporttest;

namespace {

using Input = ProjectDataToXmlConverter::Input;

/// A general project tree without waters, for the tests of a module part.
constexpr const char* kNoWaters = R"(<delvaris><project id="1"><details>
  <detail class="project" name="prj.no" type="string" unit="n/a" value="P-1"/>
</details></project></delvaris>)";

/// The report tree of the general part (its XML) and of one module part
/// (module type "M", its XML, the pages chosen); the trees are consumed.
std::unique_ptr<wxXmlNode> ReportTree(const std::string& general, const std::string& module, int pages,
                                      const wxString& unitSystem, const wxString& separator = wxS(".")) {
    Input input;
    input.root = Parse(general)->DetachRoot();
    if (!module.empty()) input.modules = {{Parse(module)->DetachRoot(), wxS("M")}};
    input.unitSystem = unitSystem;
    input.decimalSeparator = separator;
    input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
    return ProjectDataToXmlConverter(input, {{"M", pages, "module_report.xsl"}}).GetAsXml();
}

/// A module's project tree with these details of its own.
std::string ModuleTree(const std::string& details) {
    return R"(<delvaris><project id="1"><details>
  <detail class="project" name="mtype" type="string" unit="n/a" value="UF"/>
  <detail class="project" name="title" type="string" unit="n/a" value="Ultrafiltration"/>
)" + details +
           "</details></project></delvaris>";
}

/// The text of a node, its pieces one after the other.
std::string Text(const wxXmlNode* node) {
    std::string text;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        text += child->GetType() == wxXML_TEXT_NODE ? child->GetContent().utf8_string() : Text(child);
    return text;
}

using Table = std::vector<std::vector<std::string>>;

/// The tables below a node, each as its rows of cell texts, headings first.
std::vector<Table> Tables(const wxXmlNode* node) {
    std::vector<Table> tables;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() != wxS("table")) {
            const auto inner = Tables(child);
            tables.insert(tables.end(), inner.begin(), inner.end());
            continue;
        }
        Table rows;
        for (const wxXmlNode* tr = child->GetChildren(); tr; tr = tr->GetNext()) {
            if (tr->GetType() != wxXML_ELEMENT_NODE) continue;
            std::vector<std::string> cells;
            for (const wxXmlNode* cell = tr->GetChildren(); cell; cell = cell->GetNext())
                if (cell->GetType() == wxXML_ELEMENT_NODE) cells.push_back(Text(cell));
            rows.push_back(cells);
        }
        tables.push_back(rows);
    }
    return tables;
}

/// The first element of the name below `node`, or null.
const wxXmlNode* FindElement(const wxXmlNode* node, const wxString& name) {
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() == name) return child;
        if (const wxXmlNode* found = FindElement(child, name)) return found;
    }
    return nullptr;
}

/// The report's waters: each heading of the first page (an outline entry
/// of level 1) with the tables under it.
std::vector<std::pair<std::string, std::vector<Table>>> Waters(const wxXmlNode* report) {
    std::vector<std::pair<std::string, std::vector<Table>>> waters;
    for (const wxXmlNode* child : WalkedChildren(report)) {
        if (child->GetName() == wxS("bookmark") && child->GetAttribute(wxS("level")) == wxS("1"))
            waters.emplace_back(child->GetAttribute(wxS("label")).utf8_string(), std::vector<Table>{});
        else if (child->GetName() == wxS("xmlcell") && !waters.empty())
            for (const Table& table : Tables(child)) waters.back().second.push_back(table);
        else if (child->GetName() == wxS("page") && !waters.empty())
            break;
    }
    return waters;
}

/// The rows of the appendix (its plain cells, a row ending with the cell
/// that moves to the next line), the row of headings first.
Table AppendixRows(const wxXmlNode* report) {
    Table rows(1);
    for (const wxXmlNode* child = report->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() != wxS("cell")) continue;
        rows.back().push_back(Text(child));
        if (child->GetAttribute(wxS("ln")) == wxS("1")) rows.emplace_back();
    }
    rows.pop_back();
    return rows;
}

/// The lines of formatted text that are not tables nor headings.
std::vector<std::string> Lines(const wxXmlNode* report) {
    std::vector<std::string> lines;
    for (const wxXmlNode* child : WalkedChildren(report))
        if (child->GetName() == wxS("xmlcell") && !FindElement(child, wxS("table")) && !FindElement(child, wxS("b")))
            lines.push_back(Text(child));
    return lines;
}

} // namespace

// A UF drawing's value is the value of the tables in the unit system: in
// US units converted as the library's unit systems convert it (1 gpm is
// 0.2271247 m³/h, 1 gal 0.003785411784 m³, 1 psi 0.06894757 bar and
// 6.894757 kPa, a degree Fahrenheit 5/9 of one Celsius from 32, 1 gph
// 3.785411784 l/h, 1 scfm 1.6074675 Nm³/h), with one decimal, and a value
// below 1 with its first two significant digits, in each of the three
// drawings; a converted value with the decimals of the ISO value's
// printout, fewer by floor(log10) of the US units to an ISO unit (two
// fewer in gallons, one in psi a bar, one more in psi a kPa, in gph and in
// scfm), so that it carries no digit the ISO value does not (each drawing
// is given the values it draws). Before, the drawings printed the ISO
// number beside the US unit ("120 gpm" for 120 m³/h, "2 gal" for 2 m³) and
// 0.04 l/h as "0"; then 2 m³ as "528.34 gal", where 0.005 m³ is 1.3 gal,
// and dosing and air scour in l/h and Nm³/h in US units.
TEST(ReportValues, UfDrawingValuesAreConvertedWithTheirDigits) {
    const struct {
        const char* unit;
        const char* value;
        const char* isoFigure;
        const char* isoUnit;
        const char* usFigure;
        const char* usUnit;
        const char* usTable; ///< the same value in the appendix
    } cases[] = {
        {"m3/h", "120", "120", "m³/h", "528.3", "gpm", "528.34 gpm"},
        {"m3/h", "1234.56", "1234.6", "m³/h", "5435.6", "gpm", "5435.60 gpm"},
        {"m3/h", "0.0456", "0.046", "m³/h", "0.201", "gpm", "0.201 gpm"},
        {"m3/h", "0", "0", "m³/h", "0", "gpm", "0.00 gpm"},
        {"l/h", "0.04", "0.04", "l/h", "0.0106", "gph", "0.0106 gph"},
        {"l/h", "0.004", "0.004", "l/h", "0.00106", "gph", "0.00106 gph"},
        {"l/h", "7", "7", "l/h", "1.85", "gph", "1.849 gph"},
        {"l/h", "0.000004", "4E-6", "l/h", "1.1E-6", "gph", "1.1E-6 gph"},
        {"m3", "2", "2", "m³", "528", "gal", "528 gal"},
        {"m3", "1250", "1250", "m³", "330215", "gal", "330215 gal"},
        {"m3", "0.0005", "0.0005", "m³", "0.132", "gal", "0.132 gal"},
        {"m3", "0", "0", "m³", "0", "gal", "0 gal"},
        {"bar", "2.5", "2.5", "bar", "36", "psi", "36.3 psi"},
        {"kPa", "101.3", "101.3", "kPa", "14.69", "psi", "14.692 psi"},
        {"°C", "25", "25", "°C", "77", "°F", "77.00 °F"},
        {"Nm3/h", "12", "12", "Nm³/h", "7.47", "scfm", "7.465 scfm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.unit);
        for (const bool us : {false, true}) {
            const auto tree = ReportTree(
                kNoWaters,
                // The feed, which the filtration and the overview draw, and
                // the backwash, which its own drawing draws.
                ModuleTree(fmt::format(R"(<detail class="uf" name="feed" type="double" unit="{0}" value="{1}"/>)"
                                       R"(<detail class="uf" name="bw" type="double" unit="{0}" value="{1}"/>)",
                                       c.unit, c.value)),
                1 | 8, us ? wxS("us") : wxS("iso"));
            int drawings = 0;
            for (const wxXmlNode* diagram = tree->GetChildren(); diagram; diagram = diagram->GetNext()) {
                if (diagram->GetName() != wxS("diagram")) continue;
                ++drawings;
                const wxXmlNode* parameter = FindElement(diagram, wxS("parameter"));
                ASSERT_NE(parameter, nullptr);
                EXPECT_EQ(parameter->GetAttribute(wxS("value")).utf8_string(), us ? c.usFigure : c.isoFigure);
                EXPECT_EQ(parameter->GetAttribute(wxS("unit")).utf8_string(), us ? c.usUnit : c.isoUnit);
            }
            EXPECT_EQ(drawings, 3);
            if (us) {
                EXPECT_EQ(AppendixRows(tree.get()).back().back(), c.usTable);
            }
        }
    }
}

// A value whose conversion into US units lies beyond the largest number is
// printed in exponent form with the 15 digits of the converted value, its
// mantissa between 1 and 10, as are ISO values near the largest number and
// their conversions. Before, a factor that carried the mantissa past 10
// more than once printed it with one power of ten and 17 digits:
// "237.75488999999999E+308 gal" for 9e307 m³.
TEST(ReportValues, ValuesBeyondTheLargestNumberAreWrittenInExponentForm) {
    const struct {
        const char* unit;
        const char* value;
        const char* iso;
        const char* us;
    } cases[] = {
        {"m3", "9e307", "9E+307 m³", "2.37754847122334E+310 gal"},
        {"m3", "1e306", "1E+306 m³", "2.64172052358148E+308 gal"},
        {"m3", "1.7e308", "1.7E+308 m³", "4.49092489008852E+310 gal"},
        {"bar", "-7e307", "-7E+307 bar", "-1.01526420728098E+309 psi"},
        {"kPa", "1e308", "1E+308 kPa", "1.45037743897283E+307 psi"},
        {"m3/h", "1.7976931348623157e308", "1.79769313486232E+308 m³/h", "7.91500499444717E+308 gpm"},
        {"m3/h", "-1.7976931348623157e308", "-1.79769313486232E+308 m³/h", "-7.91500499444717E+308 gpm"},
        {"m3/h", "9.999999999999999e307", "1E+308 m³/h", "4.40286767577458E+308 gpm"},
        {"°C", "1.7976931348623157e308", "1.79769313486232E+308 °C", "3.23584764275217E+308 °F"},
        {"%", "1.7976931348623157e308", "1.79769313486232E+308 %", "1.79769313486232E+308 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.unit);
        for (const bool us : {false, true}) {
            const auto tree = ReportTree(
                kNoWaters,
                ModuleTree(fmt::format(R"(<detail class="system" name="x" type="double" unit="{}" value="{}"/>)",
                                       c.unit, c.value)),
                8, us ? wxS("us") : wxS("iso"));
            EXPECT_EQ(AppendixRows(tree.get()).back().back(), us ? c.us : c.iso);
        }
    }
}

// The first page's waters: each headed by its role as the project numbers
// them (liquid 0 the blend of the feeds 1 to 3, or the only raw water, the
// "Feed water"), a water's name in its heading ("Feed 1: North well");
// its ions under their concentrations in meq/l and mg/l,
// one row each (an ion of no concentration left out, a further ion under
// the name the water gives it); its temperature once, in the unit system,
// pH, flow, sums and other values each once under a label of its own (the
// forms as entered and the switch of an optional value not printed, an
// optional value whose switch is off neither); a flag as "yes" or "no", the
// ion exchange's summary figures under labels that say what they are and in
// which unit; the TDS or conductivity of a short analysis left out where the
// water's analysis is not short, and the third anion figure, which no
// calculation sets, where it is 0. Before, every detail stood under "Ion |
// Concentration" named by its text up to the first point ("Sum" twice,
// "Temp" three times, "Flow 100.00 m³/h" as a concentration) and the waters
// were headed "Feed water", "Water 2" to "Water 4"; later a flag read "true",
// a summary figure "gh" or "a2_a1a2" without a unit, and a full analysis
// printed the stale "Conductivity of a short analysis".
// The kind of analysis is said in words ("Full"), not by its key ("FULL").
TEST(ReportValues, AWatersRowsSayWhatTheyAre) {
    const Table ions{{"Ion", "Equivalent concentration", "Mass concentration"}};
    const auto with = [](Table table, const Table& rows) {
        table.insert(table.end(), rows.begin(), rows.end());
        return table;
    };
    const Table properties{{"Property", "Value"}};
    struct Water {
        std::string heading;
        std::vector<Table> tables;
    };
    const struct {
        const char* unitSystem;
        std::vector<Water> waters;
    } cases[] = {
        {"iso",
         {{"Blend",
           {with(ions, {{"Na", "2.50 meq/l", "57.47 mg/l"}, {"Cl", "2.50 meq/l", "88.63 mg/l"}}),
            with(properties, {{"Temperature", "15.00 °C"},
                              {"pH", "7.40"},
                              {"Flow", "100.00 m³/h"},
                              {"Sum of cations", "2.50 meq/l"},
                              {"Sum of anions", "2.50 meq/l"},
                              {"Osmotic pressure", "12.50 kPa"},
                              {"Balanced automatically", "yes"},
                              {"Analysis", "Full"},
                              {"Total hardness (meq/l)", "0.00"},
                              {"Weak-acid anions, % of total anions", "12.50"}})}},
          {"Feed 1: North well",
           {with(ions, {{"Ca", "3.00 meq/l", "60.12 mg/l"}, {"HCO3", "3.00 meq/l", "183.06 mg/l"}}),
            with(properties, {{"Temperature", "12.00 °C"},
                              {"pH", "7.10"},
                              {"Flow", "40.00 m³/h"},
                              {"Share of the blend (%)", "40.00"},
                              {"Sum of cations", "3.00 meq/l"},
                              {"Sum of anions", "3.00 meq/l"},
                              {"Free chlorine", "0.20 mg/l"}})}},
          {"Feed 2",
           {with(ions, {{"Li", "0.10 meq/l", "0.69 mg/l"}, {"H+", "0.0001 meq/l", "0.0001 mg/l"}}),
            with(properties, {{"Temperature", "20.00 °C"},
                              {"pH", "8.00"},
                              {"Flow", "35.00 m³/h"},
                              {"Sum of cations", "0.10 meq/l"},
                              {"Sum of anions", "0.00 meq/l"}})}},
          {"Feed 3",
           {with(ions, {{"SO4", "1.20 meq/l", "57.64 mg/l"}, {"B", "", "0.50 mg/l"}}),
            with(properties, {{"Temperature", "18.00 °C"},
                              {"pH", "6.90"},
                              {"Flow", "25.00 m³/h"},
                              {"Sum of cations", "0.00 meq/l"},
                              {"Sum of anions", "1.20 meq/l"},
                              {"Water type", "WT_WELL"}})}}}},
        // Temperature, flow and pressure converted; concentrations as they are.
        {"us",
         {{"Blend",
           {with(ions, {{"Na", "2.50 meq/l", "57.47 mg/l"}, {"Cl", "2.50 meq/l", "88.63 mg/l"}}),
            with(properties, {{"Temperature", "59.00 °F"},
                              {"pH", "7.40"},
                              {"Flow", "440.29 gpm"},
                              {"Sum of cations", "2.50 meq/l"},
                              {"Sum of anions", "2.50 meq/l"},
                              {"Osmotic pressure", "1.813 psi"},
                              {"Balanced automatically", "yes"},
                              {"Analysis", "Full"},
                              {"Total hardness (meq/l)", "0.00"},
                              {"Weak-acid anions, % of total anions", "12.50"}})}},
          {"Feed 1: North well",
           {with(ions, {{"Ca", "3.00 meq/l", "60.12 mg/l"}, {"HCO3", "3.00 meq/l", "183.06 mg/l"}}),
            with(properties, {{"Temperature", "53.60 °F"},
                              {"pH", "7.10"},
                              {"Flow", "176.11 gpm"},
                              {"Share of the blend (%)", "40.00"},
                              {"Sum of cations", "3.00 meq/l"},
                              {"Sum of anions", "3.00 meq/l"},
                              {"Free chlorine", "0.20 mg/l"}})}},
          {"Feed 2",
           {with(ions, {{"Li", "0.10 meq/l", "0.69 mg/l"}, {"H+", "0.0001 meq/l", "0.0001 mg/l"}}),
            with(properties, {{"Temperature", "68.00 °F"},
                              {"pH", "8.00"},
                              {"Flow", "154.10 gpm"},
                              {"Sum of cations", "0.10 meq/l"},
                              {"Sum of anions", "0.00 meq/l"}})}},
          {"Feed 3",
           {with(ions, {{"SO4", "1.20 meq/l", "57.64 mg/l"}, {"B", "", "0.50 mg/l"}}),
            with(properties, {{"Temperature", "64.40 °F"},
                              {"pH", "6.90"},
                              {"Flow", "110.07 gpm"},
                              {"Sum of cations", "0.00 meq/l"},
                              {"Sum of anions", "1.20 meq/l"},
                              {"Water type", "WT_WELL"}})}}}},
    };
    const std::string waters = testsupport::ReadFileBytes(testsupport::Fixture("report/project/waters.xml"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitSystem);
        const auto tree = ReportTree(waters, std::string(), 0, wxString::FromUTF8(c.unitSystem));
        const auto shown = Waters(tree.get());
        ASSERT_EQ(shown.size(), c.waters.size());
        for (size_t w = 0; w < shown.size(); ++w) {
            EXPECT_EQ(shown[w].first, c.waters[w].heading);
            EXPECT_EQ(shown[w].second, c.waters[w].tables) << c.waters[w].heading;
        }
    }
    // The only water of a project is its feed water.
    const auto one = ReportTree(R"(<delvaris><project id="1"><details/><liquids><liquid id="0"><details>
  <detail class="liquid" name="ph" type="double" unit="" value="7"/>
</details></liquid></liquids></project></delvaris>)",
                                std::string(), 0, wxS("iso"));
    const auto shown = Waters(one.get());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Feed water");
    EXPECT_EQ(shown[0].second, std::vector<Table>{with(properties, {{"pH", "7.00"}})});
}

// The appendix says where each value stands: above the values of an
// element, a line of its own names the numbered elements that hold them
// (pass, stage, cycle stage, ...) with the project's own numbers (the room
// asked for first, an empty cell, so that the line never stands alone at a
// page's foot); each value's group is its class. Before, the group was the
// class only: "stage | feed.flow | 111.00 m³/h" stood there once for each
// stage of each pass; later the place led every row's group cell, where a
// deep ion-exchange place ("step 1, filter 1, compartment 1, component 1,
// regseqstep 0: regseqstep") was cut with its class and ids. A cycle stage
// of a closed-circuit pass is named as its stage page names it ("Cycle
// 2.1"), not "pass 2, stage 101".
TEST(ReportValues, TheAppendixSaysWhereEachValueStands) {
    const std::string project = R"(<delvaris><project id="1"><details>
  <detail class="project" name="mtype" type="string" unit="n/a" value="ROCC"/>
  <detail class="project" name="title" type="string" unit="n/a" value="RO"/>
  <detail class="system" name="feed.flow" type="double" unit="m3/h" value="222"/>
</details><passes>
  <pass id="1"><details>
    <detail class="diagram" name="erd.type" type="string" unit="n/a" value="TURBO"/>
  </details><stages>
    <stage id="1"><details><detail class="stage" name="feed.flow" type="double" unit="m3/h" value="111"/></details></stage>
    <stage id="2"><details><detail class="stage" name="feed.flow" type="double" unit="m3/h" value="112"/></details></stage>
    <stage id="3"><details><detail class="stage" name="feed.flow" type="double" unit="m3/h" value="113"/></details></stage>
  </stages></pass>
  <pass id="2"><details>
    <detail class="pass" name="ccd.cycle.count.rounded" type="long" unit="n/a" value="1"/>
  </details><stages>
    <stage id="1"><details><detail class="stage" name="feed.flow" type="double" unit="m3/h" value="121"/></details></stage>
    <stage id="2"><details><detail class="stage" name="feed.flow" type="double" unit="m3/h" value="122"/></details></stage>
    <stage id="101"><details><detail class="cycle" name="recovery" type="double" unit="%" value="9"/></details></stage>
  </stages></pass>
</passes></project></delvaris>)";
    const Table expected{
        {"Group", "Name", "Value"},
        {"project", "mtype", "ROCC"},
        {"project", "title", "RO"},
        {"system", "feed.flow", "222.00 m³/h"},
        {"", "pass 1"},
        {"diagram", "erd.type", "TURBO"},
        {"", "pass 1, stage 1"},
        {"stage", "feed.flow", "111.00 m³/h"},
        {"", "pass 1, stage 2"},
        {"stage", "feed.flow", "112.00 m³/h"},
        {"", "pass 1, stage 3"},
        {"stage", "feed.flow", "113.00 m³/h"},
        {"", "pass 2"},
        {"pass", "ccd.cycle.count.rounded", "1"},
        {"", "pass 2, stage 1"},
        {"stage", "feed.flow", "121.00 m³/h"},
        {"", "pass 2, stage 2"},
        {"stage", "feed.flow", "122.00 m³/h"},
        {"", "Cycle 2.1"},
        {"cycle", "recovery", "9.00 %"},
    };
    const auto tree = ReportTree(kNoWaters, project, 8, wxS("iso"));
    // The general part's appendix first, then the module's.
    Table rows = AppendixRows(tree.get());
    rows.erase(rows.begin(), std::find(rows.begin() + 1, rows.end(), expected[0]));
    EXPECT_EQ(rows, expected);
}

/// The texts of the report's own words below a node (its "msg" elements),
/// which print in the printout language.
void Messages(const wxXmlNode* node, std::vector<std::string>& texts) {
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        if (child->GetName() == wxS("msg"))
            texts.push_back(Text(child));
        else
            Messages(child, texts);
    }
}

// A part's pages say what they hold, in the printout language: headed by
// the part's title, or where its tree gives none (an ion-exchange project
// writes none) by its kind of module; the notes page's two sentences, of
// which the report prints the true one, the module line, the appendix's
// column headings and a flag's "yes" are the report's own words. Before, a
// part without a title was headed ": design" and ": notes", and those words
// printed in English whatever the printout language; later a part's own
// title and the word after it were looked up as one text ("Line 2:
// design"), which no catalogue holds: now the word alone is.
TEST(ReportValues, AModulesPagesSayWhatTheyHoldInThePrintoutLanguage) {
    const struct {
        const char* name;
        const char* details;
        const char* heading;
        const char* marked; ///< the heading's text looked up
    } cases[] = {
        {"an ion-exchange part without a title, no notes",
         R"(<detail class="project" name="mtype" type="string" unit="n/a" value="IX"/>
  <detail class="messages" name="flags1" type="long" unit="n/a" value="0"/>
  <detail class="messages" name="flags2" type="long" unit="n/a" value="0"/>)",
         "Ion exchange: design", "Ion exchange: design"},
        {"a part without flags", R"(<detail class="project" name="mtype" type="string" unit="n/a" value="UF"/>)",
         "Ultrafiltration: design", "Ultrafiltration: design"},
        {"a part with a title and notes",
         R"(<detail class="project" name="mtype" type="string" unit="n/a" value="RO"/>
  <detail class="project" name="title" type="string" unit="n/a" value="Line 2"/>
  <detail class="messages" name="flags1" type="long" unit="n/a" value="0"/>
  <detail class="messages" name="flags2" type="long" unit="n/a" value="4"/>)",
         "Line 2: design", "design"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string module = std::string(R"(<delvaris><project id="1"><details>)") + c.details +
                                   R"(<detail class="system" name="ok" type="bool" unit="n/a" value="true"/>
</details></project></delvaris>)";
        const auto tree = ReportTree(kNoWaters, module, 1 | 4 | 8, wxS("iso"));
        std::vector<std::string> messages;
        Messages(tree.get(), messages);
        const auto has = [&messages](const std::string& text) {
            return std::find(messages.begin(), messages.end(), text) != messages.end();
        };
        EXPECT_TRUE(has(c.marked));
        const wxXmlNode* notes = FindElement(tree.get(), wxS("notes"));
        ASSERT_NE(notes, nullptr);
        std::vector<std::string> sentences;
        Messages(notes, sentences);
        EXPECT_EQ(sentences,
                  (std::vector<std::string>{
                      "The design calculation raised these notes:", "The design calculation raised no notes.",
                      "The notes of this module cannot be shown: the report has no catalogue of them."}));
        for (const char* word : {"Group", "Name", "Value", "yes"}) EXPECT_TRUE(has(word)) << word;
        const std::string title = std::string(c.heading).substr(0, std::string(c.heading).find(':'));
        const wxXmlNode* line = FindElement(tree.get(), wxS("projecttitle"));
        bool found = false;
        for (; line; line = line->GetNext())
            if (line->GetName() == wxS("projecttitle") && Text(line) == title) found = true;
        EXPECT_TRUE(found) << title;
    }
}

// A stage table that leaves headings out (at most four value cells for
// each stage and its details) says how many under the table. Six stages of
// five details each, all of other names: 24 of the 30 headings are shown.
// Before, nothing said that six were left out.
TEST(ReportValues, AStageTableSaysHowManyColumnsItLeavesOut) {
    const struct {
        const char* name;
        bool sameNames;
        size_t headings; ///< shown, with the stage's
        std::vector<std::string> lines;
    } cases[] = {
        {"stages of the same details", true, 6, {}},
        {"stages of details of their own", false, 25, {"6 more columns are not printed."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string project = R"(<delvaris><project id="1"><details>
  <detail class="project" name="mtype" type="string" unit="n/a" value="RO"/>
  <detail class="project" name="title" type="string" unit="n/a" value="RO"/>
</details><passes><pass id="1"><details/><stages>)";
        for (int s = 1; s <= 6; ++s) {
            project += fmt::format(R"(<stage id="{}"><details>)", s);
            for (const char* name : {"a", "b", "c", "d", "e"})
                project += fmt::format(R"(<detail class="stage" name="{}{}" type="long" unit="n/a" value="{}"/>)", name,
                                       c.sameNames ? 0 : s, s);
            project += "</details></stage>";
        }
        project += "</stages></pass></passes></project></delvaris>";
        const auto tree = ReportTree(kNoWaters, project, 2, wxS("iso"));
        // The table as its reader reads it: its bands of columns as one.
        const auto tables = BandsJoined(Tables(tree.get()));
        ASSERT_FALSE(tables.empty());
        EXPECT_EQ(tables.back().front().size(), c.headings);
        std::vector<std::string> lines = Lines(tree.get());
        EXPECT_EQ(lines, c.lines);
    }
}

namespace {

class NoParser : public IPOParser {
public:
    std::string GetTranslation(const std::string&, const std::string&) const override { return {}; }
};

} // namespace

// Each line that says what the report left out is printed in the printout
// language, its count before the sentence: the waters of the first page
// beyond its 50, the values of a water beyond its 200 rows, the columns a
// stage table leaves out and the details beyond a part's appendix. Before,
// each was printed in English whatever the language (and the appendix's
// in a plain cell, which is never translated).
TEST(ReportValues, WhatTheReportLeavesOutIsSaidInThePrintoutLanguage) {
    const std::map<std::string, std::string> german{
        {"more waters are not printed.", "weitere Wasser sind nicht gedruckt."},
        {"more values are not printed.", "weitere Werte sind nicht gedruckt."},
        {"more columns are not printed.", "weitere Spalten sind nicht gedruckt."},
        {"more details are not printed.", "weitere Einzelwerte sind nicht gedruckt."},
    };
    // 52 waters, the first of 203 values; 10,002 project details; six
    // stages of five details of their own.
    std::string general = R"(<delvaris><project id="1"><details>)";
    for (int d = 0; d < 10002; ++d)
        general += fmt::format(R"(<detail class="result" name="r{}" type="double" unit="m3/h" value="{}"/>)", d, d);
    general += "</details><liquids>";
    for (int w = 0; w < 52; ++w) {
        general += fmt::format(R"(<liquid id="{}"><details>)", w);
        for (int v = 0; v < (w == 0 ? 203 : 1); ++v)
            general += fmt::format(R"(<detail class="liquid" name="v{}" type="double" unit="" value="1"/>)", v);
        general += "</details></liquid>";
    }
    general += "</liquids></project></delvaris>";
    std::string module = R"(<delvaris><project id="1"><details>
  <detail class="project" name="mtype" type="string" unit="n/a" value="RO"/>
  <detail class="project" name="title" type="string" unit="n/a" value="RO"/>
</details><passes><pass id="1"><details/><stages>)";
    for (int s = 1; s <= 6; ++s) {
        module += fmt::format(R"(<stage id="{}"><details>)", s);
        for (const char* name : {"a", "b", "c", "d", "e"})
            module += fmt::format(R"(<detail class="stage" name="{}{}" type="long" unit="n/a" value="1"/>)", name, s);
        module += "</details></stage>";
    }
    module += "</stages></pass></passes></project></delvaris>";

    Input input;
    input.root = Parse(general)->DetachRoot();
    input.modules = {{Parse(module)->DetachRoot(), wxS("RO")}};
    input.unitSystem = wxS("iso");
    input.decimalSeparator = wxS(",");
    input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
    TableProvider provider(german);
    NoParser parser;
    ReportController controller(std::move(input), FixtureConfig(), provider);
    const wxMemoryOutputStream& out = controller.CreateReportTranslated({{"RO", 2, "module_report.xsl"}}, parser, "de");
    testsupport::TempDir dir;
    const auto pdf = dir.File("report.pdf");
    ASSERT_TRUE(testsupport::WriteFileBytes(
        pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));
    std::string text = Shell("pdftotext " + Quote(pdf) + " -");
    std::replace(text.begin(), text.end(), '\n', ' ');
    const struct {
        const char* count;
        const char* sentence;
    } lines[] = {
        {"2", "more waters are not printed."},
        {"3", "more values are not printed."},
        {"6", "more columns are not printed."},
        {"2", "more details are not printed."},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.sentence);
        EXPECT_NE(text.find(std::string(line.count) + " " + german.at(line.sentence)), std::string::npos);
        EXPECT_EQ(text.find(line.sentence), std::string::npos);
    }
}

namespace {

/// Prints a message as its catalogue gives it.
class PlainFormatter : public MessageTextFormatter {
public:
    std::string Format(const std::string&, const std::string& text, const std::string&) override { return text; }
};

/// The text of a PDF as one line, its runs of white space single blanks.
std::string FlatPdfText(const std::filesystem::path& pdf) {
    std::string flat;
    for (const char c : Shell("pdftotext " + Quote(pdf) + " -")) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
        if (blank && (flat.empty() || flat.back() == ' ')) continue;
        flat += blank ? ' ' : c;
    }
    return flat;
}

} // namespace

// The notes page says "these notes:" only above notes it lists. Which
// messages the flags switch on only the module's catalogue tells: flags
// whose bits select no message, flag texts that are no 32-bit whole number
// and module types without a catalogue list none; a module type without a
// catalogue (plain RO, IX) says that its notes cannot be shown, not that
// there are none. Before, the stylesheet chose the sentence by the flags'
// value as a number, and each of these printed "The design calculation
// raised these notes:" above nothing; later a plain RO part with its flags
// set said "The design calculation raised no notes.".
TEST(ReportValues, TheNotesPageSaysTheCalculationRaisedNotesOnlyAboveThem) {
    const char* const some = "The design calculation raised these notes:";
    const char* const none = "The design calculation raised no notes.";
    const char* const unknown = "The notes of this module cannot be shown: the report has no catalogue of them.";
    const auto active = [](const char* type, std::uint32_t first) {
        auto catalogue = messages::CreateMessageManager(type);
        catalogue->SetActive({first, 0});
        return catalogue->ActiveTexts();
    };
    const struct {
        const char* name;
        const char* type;
        const char* flags1;
        const char* flags2;
        std::vector<std::string> listed;
        bool catalogued = true;
    } cases[] = {
        {"messages 0 and 2", "VE", "5", "0", active("VE", 5)},
        {"a module type without a catalogue", "RO", "-1", "4", {}, false},
        {"an ion exchanger, without a catalogue", "IX", "1", "0", {}, false},
        {"no flags set", "UF", "0", "0", {}},
        {"a number beyond 32 bits", "VE", "1e300", "0", {}},
        {"not a number", "VE", "NaN", "NaN", {}},
        {"a fraction", "VE", "1.5", "0", {}},
        {"a bit beyond the catalogue's messages", "VE", "0", "-2147483648", {}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string module = fmt::format(R"(<delvaris><project id="1"><details>
  <detail class="project" name="mtype" type="string" unit="n/a" value="{}"/>
  <detail class="project" name="title" type="string" unit="n/a" value="Line 2"/>
  <detail class="messages" name="flags1" type="long" unit="n/a" value="{}"/>
  <detail class="messages" name="flags2" type="long" unit="n/a" value="{}"/>
</details></project></delvaris>)",
                                               c.type, c.flags1, c.flags2);
        Input input;
        input.root = Parse(kNoWaters)->DetachRoot();
        input.modules = {{Parse(module)->DetachRoot(), wxString::FromUTF8(c.type)}};
        input.unitSystem = wxS("iso");
        input.decimalSeparator = wxS(".");
        input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
        DelvarisReportConfig config = FixtureConfig();
        config.messageFormatter = std::make_unique<PlainFormatter>();
        TableProvider provider;
        NoParser parser;
        ReportController controller(std::move(input), std::move(config), provider);
        const wxMemoryOutputStream& out =
            controller.CreateReportTranslated({{c.type, 4, "module_report.xsl"}}, parser, "en");
        const auto pdf = dir.File("notes.pdf");
        ASSERT_TRUE(testsupport::WriteFileBytes(
            pdf,
            std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));
        const std::string text = FlatPdfText(pdf);
        const char* const said = !c.catalogued ? unknown : c.listed.empty() ? none : some;
        for (const char* sentence : {some, none, unknown})
            EXPECT_EQ(text.find(sentence) != std::string::npos, sentence == said) << sentence << "\n" << text;
        // Each listed note a bullet, its first words after it, in order.
        size_t at = text.find(some);
        for (const std::string& note : c.listed) {
            at = text.find("- " + note.substr(0, note.find(' ', 20)), at);
            EXPECT_NE(at, std::string::npos) << note;
        }
    }
}
