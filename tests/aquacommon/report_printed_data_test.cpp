// What of a general part's tree the report hands its stylesheet: the
// stylesheet itself, reading the whole tree, is the reference for what the
// chosen tree must print.
#include "report_test_support.h"

#include "report/printed_data.h"
#include "report/xml_text.h"

#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/xslt_transformer.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace reporttest;

namespace {

// The name is joined to the source tree's data/report directory, so the tests run the stylesheets
// as they stand in the sources.
wxString Stylesheet(const char* name) {
    return wxString::FromUTF8((testsupport::SourceDir() / "data" / "report" / name).string());
}

wxString GeneralStylesheet() { return Stylesheet(ProjectDataToXmlConverter::kGeneralStylesheet); }

/// What the stylesheet makes of the tree, as text.
std::string Printed(const wxXmlNode& root, const wxString& units, const wxString& stylesheet = GeneralStylesheet(),
                    int pageList = -1) {
    // Transform hands over a node the caller owns, so the result goes straight into a unique_ptr.
    // A null result or a failed serialization fails the expectation here, but the function still
    // returns what text it has. Two empty texts would compare equal later, so this check is what
    // reports a transform that made nothing.
    XsltInMemoryTransformer transformer;
    std::unique_ptr<wxXmlNode> result(transformer.Transform(root, stylesheet, units, wxS("."), pageList));
    std::string text;
    EXPECT_TRUE(result && aquacommon::report::AppendXmlDocumentText(*result, 1, text));
    return text;
}

// The arguments go into the XML as they are, without escaping, so a caller must pass text that is
// already valid in an attribute, and well-formed elements as `inner`. The unit is the same for
// each detail, even for a string.
std::string Detail(const std::string& cls, const std::string& name, const std::string& value,
                   const std::string& inner = {}, const std::string& type = "double") {
    const std::string open = fmt::format(R"(<detail class="{}" name="{}" type="{}" unit="m3/h" value="{}")", cls,
                                         name, type, value);
    return inner.empty() ? open + "/>" : open + ">" + inner + "</detail>";
}

// Numbers run from `from` up to, not including, `from + count`: Results(9990, 40) gives
// value009990 with 9990.5 up to value010029 with 10029.5. Calls with adjoining ranges therefore
// continue one series without repeating a name.
std::string Results(int from, int count) {
    std::string xml;
    for (int i = from; i < from + count; ++i) xml += Detail("result", fmt::format("value{:06}", i), fmt::format("{}.5", i));
    return xml;
}

std::string Information(const std::string& name, const std::string& value) {
    return fmt::format(R"(<detail class="project" name="{}" type="string" unit="n/a" value="{}"/>)", name, value);
}

/// A water of `values` values, its id as given.
std::string Water(const std::string& id, int values) {
    // The remark stands beside the details element and is no detail, so a water adds exactly
    // `values` to what Count finds.
    std::string xml = fmt::format(R"(<liquid id="{}"><details>)", id);
    for (int v = 0; v < values; ++v)
        xml += fmt::format(R"(<detail class="liquid" name="q{:04}" type="double" unit="mg/l" value="{}.25"/>)", v, v);
    return xml + "</details><remark>not read</remark></liquid>";
}

// The waters of one call share their id and their values, so nothing but their position tells them
// apart.
std::string Waters(int count, const std::string& id, int values) {
    std::string xml;
    for (int i = 0; i < count; ++i) xml += Water(id, values);
    return xml;
}

/// Equal texts, or where they first differ (the texts are long).
::testing::AssertionResult SameText(const std::string& printed, const std::string& expected) {
    if (printed == expected) return ::testing::AssertionSuccess();
    // The four-iterator mismatch stops at the end of the shorter text, so a text that is merely
    // cut short is reported at its end. `from` is thus never beyond either text and both substr
    // calls stay in range. A difference at byte 1000 shows bytes 800 to 1199 of each; one at byte
    // 150 shows them from byte 0.
    const auto [at, _] = std::mismatch(printed.begin(), printed.end(), expected.begin(), expected.end());
    const size_t from = static_cast<size_t>(at - printed.begin()) > 200 ? static_cast<size_t>(at - printed.begin()) - 200 : 0;
    return ::testing::AssertionFailure() << "printed " << printed.size() << " bytes, expected " << expected.size()
                                         << "; from byte " << from << " printed:\n"
                                         << printed.substr(from, 400) << "\nexpected:\n"
                                         << expected.substr(from, 400);
}

// `details` takes in those at any depth, the values of waters included, so a bound on it has to
// allow for both.
struct Counted {
    size_t details = 0;
    size_t waters = 0;
};

// Counts what lies below `node`, not the node itself, which must not be null. A nested detail
// counts as well as the one around it: a group holding ten results adds eleven.
Counted Count(const wxXmlNode* node) {
    Counted counted;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() == wxS("detail")) ++counted.details;
        if (child->GetName() == wxS("liquid")) ++counted.waters;
        const Counted below = Count(child);
        counted.details += below.details;
        counted.waters += below.waters;
    }
    return counted;
}

} // namespace

// Each case goes beyond a bound of the general part's pages: the tree the
// report chooses must print exactly what the whole tree prints, in both
// unit systems, and hold no more than the pages can show.
TEST(ReportPrintedData, TheChosenGeneralTreePrintsWhatTheWholeTreePrints) {
    // Three details, the 3 in the bounds below.
    const std::string info = Information("prj.no", "P-17") + Information("customer", "City Water Works") +
                             Information("prj.uuid", "6F0C2B4E-1D2A-4C55-9E8B-0A1B2C3D4E5F");
    const std::string feed = Water("0", 4);
    // The sizes are set around the bounds. In the second case the whole tree holds 10070 details,
    // in the third 10023, where the group is the 9998th detail and its ten children run to the
    // 10008th, so the 10000th lies inside it. The fourth has 60 waters, the one with id 3 being
    // the 56th.
    const struct {
        const char* name;
        std::string details; ///< the project's "details" elements, whole
        std::string liquids; ///< the project's "liquids" elements, whole
        std::string besides; ///< further children of the project
        std::string after;   ///< further children of the root
        // An upper bound over the whole chosen tree, waters' values and further projects included.
        // For the 60 waters it is 3 for `info`, 30 * 3 and 20 * 2 for the first fifty waters, 133
        // in all, where the whole tree holds 152. For the water of 1205 values it is 3 + 1000 and
        // one value from each of the next 49 waters.
        size_t most;         ///< the details the chosen tree may hold
    } cases[] = {
        {"nothing beyond a bound", "<details>" + info + Results(0, 20) + "</details>",
         "<liquids>" + feed + "</liquids>", "", "", 30},
        {"details beyond the appendix, information among and after them",
         "<details>" + info + Results(0, 9990) + Information("location", "North") + Results(9990, 40) +
             Information("prj.no", "P-17 second") + Results(10030, 30) + Information("mod.date", "2024-05-01") +
             "</details>",
         "<liquids>" + feed + "</liquids>", "", "", 10010},
        {"nested details across the appendix's rows, a second details element",
         "<details>" + info + Results(0, 9994) +
             Detail("group", "outer", "1", Results(20000, 5) + "<note>x</note>" + Results(20005, 5)) +
             Results(30000, 3) + "</details><details>" + Results(40000, 4) + Information("ac.agent", "J. M.") +
             Detail("project", "prj.title", "nested", Results(50000, 2)) + "</details>",
         "<liquids>" + feed + "</liquids>", "", "", 10010},
        {"waters beyond the first page, the only feed after them",
         "<details>" + info + "</details>",
         "<liquids>" + Waters(30, "0", 3) + "<other/></liquids><liquids>" + Waters(25, "0", 2) + Water("3", 5) +
             Waters(4, "2", 1) + "</liquids>",
         "", "", 3 + 30 * 3 + 20 * 2},
        {"a water of more values than are read, a feed among the first",
         "<details>" + info + "</details>", "<liquids>" + Water("1", 1205) + Waters(60, "0.5", 1) + "</liquids>", "",
         "", 3 + 1000 + 49},
        {"elements no page reads, a second project",
         "<details>" + info + Results(0, 10) + "</details>", "<liquids>" + feed + "</liquids>",
         R"(<passes><pass id="1"/></passes><remarks>not read</remarks>)",
         R"(<project id="2"><details>)" + Information("prj.no", "other") + Results(0, 100) + "</details><liquids>" +
             Waters(3, "1", 3) + "</liquids></project>",
         13 + 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // `after` follows the closing tag of the first project, so a second project becomes its
        // sibling under the root.
        const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1">)" + c.details +
                                c.liquids + c.besides + "</project>" + c.after + "</delvaris>";
        for (const wxString units : {wxS("iso"), wxS("us")}) {
            SCOPED_TRACE(units.utf8_string());
            // The text is parsed twice because choosing changes the tree in place; the whole tree
            // has to stay untouched to serve as the reference.
            const auto whole = Parse(xml);
            const auto chosen = Parse(xml);
            aquacommon::report::ChooseGeneralPrinted(chosen->GetRoot());
            const Counted held = Count(chosen->GetRoot());
            EXPECT_LE(held.details, c.most);
            // Fifty waters and one more, which leaves room for a water picked from beyond the
            // first fifty.
            EXPECT_LE(held.waters, 51U);
            const std::string expected = Printed(*whole->GetRoot(), units);
            const std::string printed = Printed(*chosen->GetRoot(), units);
            EXPECT_TRUE(SameText(printed, expected));
            // The counts of what is not printed reach the pages.
            if (std::string(c.name).find("beyond the appendix") != std::string::npos) {
                // Equal texts alone would also pass if neither had this line. The case is found by
                // a part of its name, so renaming it would silently drop the check.
                EXPECT_NE(printed.find("more details are not printed."), std::string::npos);
            }
        }
    }
}

// The stylesheet's step costs what the pages print: the tree handed over of
// a project of 310,000 details weighs what that of 20,000 weighs, and the
// stylesheet stops where the tree was chosen for other bounds than its own.
TEST(ReportPrintedData, WhatTheStylesheetReadsFollowsWhatItPrints) {
    // Weighs the tree after choosing, so the weight is that of what is handed over and not of what
    // was parsed.
    const auto weighed = [](int details) {
        const auto document = Parse(R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1"><details>)" +
                                    Results(0, details) + "</details><liquids>" + Water("0", 4) +
                                    "</liquids></project></delvaris>");
        aquacommon::report::ChooseGeneralPrinted(document->GetRoot());
        return ProjectDataToXmlConverter::WeighPart(document->GetRoot());
    };
    // Both sizes lie well beyond the 10000 rows. A weight that followed the details would be about
    // 15.5 times as large for the second, far outside the tolerance of a thousandth.
    const double small = weighed(20000), large = weighed(310000);
    EXPECT_NEAR(large, small, small * 0.001);

    const auto document = Parse(R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1"><details>)" +
                                Results(0, 10) + "</details></project></delvaris>");
    aquacommon::report::ChooseGeneralPrinted(document->GetRoot());
    // Relies on the order in the chosen tree: the project first under the root, its details first
    // in it, and the "unprinted" element next, present even for ten details. The assertion
    // confirms the node before it is altered.
    wxXmlNode* project = document->GetRoot()->GetChildren();
    wxXmlNode* unprinted = project->GetChildren()->GetNext();
    ASSERT_EQ(unprinted->GetName(), wxS("unprinted"));
    // AddAttribute appends without replacing, so the old value has to go first or the node would
    // carry two attributes of one name.
    unprinted->DeleteAttribute(wxS("within"));
    unprinted->AddAttribute(wxS("within"), wxS("20000 50 1000"));
    XsltInMemoryTransformer transformer;
    // Should Transform return instead of throwing, the delete frees its result and the expectation
    // still fails.
    EXPECT_THROW(delete transformer.Transform(*document->GetRoot(), GeneralStylesheet(), wxS("iso"), wxS("."), -1),
                 std::exception);
}

// The same for a module part: its project's details beyond the appendix's
// rows that its design page, drawings and notes print stay, an RO part's
// passes stay whole and are counted where they stand.
TEST(ReportPrintedData, TheChosenModuleTreePrintsWhatTheWholeTreePrints) {
    const auto system = [](int from, int count) {
        std::string xml;
        for (int i = from; i < from + count; ++i) xml += Detail("system", fmt::format("s{:05}", i), fmt::format("{}", i));
        return xml;
    };
    const auto text = [](const std::string& cls, const std::string& name, const std::string& value) {
        return Detail(cls, name, value, {}, "string");
    };
    std::string rocc = testsupport::ReadFileBytes(testsupport::Fixture("report/project/rocc.xml"));
    // The details go in before the first closing tag, at the end of the first details element, so
    // whatever follows that element in the fixture comes after more than 10000 details. Were the
    // tag not found, insert would throw.
    rocc.insert(rocc.find("</details>"), Results(0, 10010));
    // The first 10000 details end amid the "system" run: 1 + 8999 + 1000 of its 2000. The details
    // after that run therefore lie beyond the rows, some of them under repeated names (mtype,
    // feed, bw, seawater) so that the choice among equals is tested too.
    const std::string uf =
        R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1"><details>)" + Detail("uf", "feed", "100") +
        Results(0, 8999) + system(0, 2000) + text("project", "mtype", "UF") + text("project", "title", "Plant") +
        text("project", "mtype", "RO") + Detail("messages", "flags1", "3") + Detail("uf", "feed", "120") +
        Detail("uf", "bw", "30") + Detail("uf", "bw", "35") + Detail("uf", "feed", "125") +
        Detail("system", "seawater", "true", {}, "bool") + Detail("system", "seawater", "true", {}, "bool") +
        Results(20000, 50) + "</details></project><project id='2'><details>" + Results(0, 10) +
        "</details></project></delvaris>";
    const struct {
        const char* name;
        std::string xml;
        size_t most;      ///< the project's details the chosen tree may hold
        // A set of bits, as in 1 | 4 for the design page and the notes; -1 has every bit set.
        int pages = -1;   ///< the page list
        bool listed = true; ///< the appendix says how many details it left out
    } cases[] = {
        {"UF: what the other pages print after the appendix's rows", uf, 10000 + 400 + 2 + 1 + 2 + 1},
        {"UF: the design page and the notes", uf, 1400 + 3 + 2 + 1 + 1, 1 | 4, false},
        {"UF: the notes alone", uf, 3, 4, false},
        {"ROCC: passes after the project's details", rocc, 10000 + 3 * 20 + 80},
        {"ROCC: the stage tables", rocc, 3 + 3 * 20 + 80, 2, false},
        {"ROCC: the notes alone", rocc, 4, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const wxString units : {wxS("iso"), wxS("us")}) {
            SCOPED_TRACE(units.utf8_string());
            const auto whole = Parse(c.xml);
            const auto chosen = Parse(c.xml);
            // The same page list goes to the choice and to both transforms, since a tree chosen
            // for some pages need not hold what others print.
            aquacommon::report::ChooseModulePrinted(chosen->GetRoot(), c.pages);
            EXPECT_LE(Count(chosen->GetRoot()).details, c.most);
            const wxString stylesheet = Stylesheet(aquacommon::report::kModuleStylesheet);
            const std::string expected = Printed(*whole->GetRoot(), units, stylesheet, c.pages);
            EXPECT_TRUE(SameText(Printed(*chosen->GetRoot(), units, stylesheet, c.pages), expected));
            // Checked both ways: the line must appear where `listed` is true and must be absent
            // where it is false.
            EXPECT_EQ(expected.find("more details are not printed.") != std::string::npos, c.listed);
        }
    }
}
