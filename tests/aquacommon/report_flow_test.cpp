// How the drawings of a report flow with the page: a drawing without "y"
// stands at the current y, rows of drawings end below the tallest, a drawing
// that does not fit begins the next page; and the stylesheets' design and
// information pages read back with poppler: drawings below their tables,
// on the page, and nothing printed over anything else.
#include "report_test_support.h"
#include "ro_diagram_layouts.h"

#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/replacement.h>

#include <testsupport/paths.h>

#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace pdftest;
using namespace reporttest;

namespace {

using Input = ProjectDataToXmlConverter::Input;

/// Where a drawing was placed: page and box in millimetres.
struct Placed {
    int page;
    double x, y, width, height;
};

/// A report that records where it placed each drawing.
class PlacingReport : public DelvarisReport {
public:
    using DelvarisReport::AddPage;
    using DelvarisReport::CreateReportPartFromXML;
    using DelvarisReport::DelvarisReport;
    using DelvarisReport::PrepareReportSettings;

    std::vector<Placed> placed;

protected:
    void DrawingPlaced(double x, double y, double width, double height) override {
        placed.push_back({PageNo(), x, y, width, height});
    }
};

constexpr double kBottom = 210 - 5; // the page's bottom margin
constexpr double kEps = 0.01;

// ---- The builder's rule ------------------------------------------------------------

/// A drawing with its box, and where the position is after the walk.
struct FlowCase {
    const char* name;
    std::string body;
    std::vector<Placed> placed;
    int page;      ///< page of the position after the walk
    double y;      ///< the position's y after the walk
    double x = 10; ///< and its x
};

std::string PassAt(const std::string& attributes) {
    return "<diagram type='pass' " + attributes + "><parameter name='stage.count' value='2'/></diagram>";
}

} // namespace

TEST(ReportFlow, DrawingsWithoutYStandAtTheCurrentYAndBreakThePageWhenTheyDoNotFit) {
    // A pass drawing 92 wide is 36 high (460 x 180), the overview 135 wide
    // 50 high (540 x 200), a UF picture 88 wide 49.5 high (640 x 360).
    const double pass = 92.0 * 180 / 460;
    const double overview = 135.0 * 200 / 540;
    const double picture = 88.0 * 360 / 640;
    const FlowCase cases[] = {
        {"at the current y, rounded up to the millimetre; a line break moves below it",
         "<setxy x='10' y='100'/><ln height='0.4'/>" + PassAt("x='20' width='92'") + "<ln/>",
         {{1, 20, 101, 92, pass}},
         1,
         101 + pass},
        {"the position stays at the drawing's top, where it was across",
         "<setxy x='40' y='60'/>" + PassAt("x='20' width='92'"),
         {{1, 20, 60, 92, pass}},
         1,
         60,
         40},
        {"a row of two: the line break moves below the taller, whichever comes first",
         "<setxy x='10' y='60'/><diagram type='overview' x='10' width='135'/>" + PassAt("x='150' width='92'") + "<ln/>",
         {{1, 10, 60, 135, overview}, {1, 150, 60, 92, pass}},
         1,
         60 + overview},
        {"the shorter first",
         "<setxy x='10' y='60'/>" + PassAt("x='150' width='92'") + "<diagram type='overview' x='10' width='135'/><ln/>",
         {{1, 150, 60, 92, pass}, {1, 10, 60, 135, overview}},
         1,
         60 + overview},
        {"rows stack",
         "<setxy x='10' y='40'/>" + PassAt("x='10' width='92'") + "<ln/>" + PassAt("x='10' width='92'") + "<ln/>",
         {{1, 10, 40, 92, pass}, {1, 10, 40 + std::ceil(pass), 92, pass}},
         1,
         40 + std::ceil(pass) + pass},
        {"one that does not fit begins the next page at the body top",
         "<setxy x='10' y='170'/>" + PassAt("x='10' width='92'") + "<ln/>",
         {{2, 10, 30, 92, pass}},
         2,
         30 + pass},
        {"so does one whose y is given; the position goes with it",
         "<setxy x='10' y='50'/>" + PassAt("x='10' y='180' width='92'"),
         {{2, 10, 30, 92, pass}},
         2,
         30},
        {"one whose y is given and fits leaves the position as it was",
         "<setxy x='10' y='50'/>" + PassAt("x='10' y='150' width='92'"),
         {{1, 10, 150, 92, pass}},
         1,
         50},
        {"one that ends on the bottom margin fits",
         "<setxy x='10' y='169'/>" + PassAt("x='10' width='92'"),
         {{1, 10, kBottom - pass, 92, pass}},
         1,
         kBottom - pass},
        {"a picture that does not fit begins the next page",
         "<setxy x='10' y='160'/><diagram type='uf_backwash' x='10' width='88'/>",
         {{2, 10, 30, 88, picture}},
         2,
         30},
        {"one taller than the page body stays where it is",
         "<setxy x='10' y='40'/>" + PassAt("x='10' width='500'"),
         {{1, 10, 40, 500, 500.0 * 180 / 460}},
         1,
         40},
        {"labels go with their drawing when a cell asks for the room of both",
         "<setxy x='10' y='170'/><cell width='0' height='" + std::to_string(6 + pass) +
             "'/><ln height='0'/><cell width='60' height='5'>Label</cell><ln height='6'/>" +
             PassAt("x='10' width='92'") + "<ln/>",
         {{2, 10, 36, 92, pass}},
         2,
         36 + pass},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        TableProvider provider;
        PlacingReport report(FixtureConfig(), provider);
        report.PrepareReportSettings();
        report.AddPage(-1, true);
        auto doc = Parse("<r>" + c.body + "</r>");
        report.CreateReportPartFromXML(doc->GetRoot());
        ASSERT_EQ(report.placed.size(), c.placed.size());
        for (size_t i = 0; i < c.placed.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(report.placed[i].page, c.placed[i].page);
            EXPECT_NEAR(report.placed[i].x, c.placed[i].x, kEps);
            EXPECT_NEAR(report.placed[i].y, c.placed[i].y, kEps);
            EXPECT_NEAR(report.placed[i].width, c.placed[i].width, kEps);
            EXPECT_NEAR(report.placed[i].height, c.placed[i].height, kEps);
        }
        EXPECT_EQ(report.PageNo(), c.page);
        EXPECT_NEAR(report.GetY(), c.y, kEps);
        EXPECT_NEAR(report.GetX(), c.x, kEps);
        // The label stands on the drawing's page, just above it.
        if (c.body.find("Label") != std::string::npos) {
            testsupport::TempDir dir;
            const auto words = Words(Save(report, dir));
            const Word* label = FindWord(words, "Label");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->page, 2);
            EXPECT_LT(label->yMax / kMm, 36);
            EXPECT_GT(label->yMin / kMm, 30);
        }
    }
}

// ---- The stylesheets' pages ---------------------------------------------------------

namespace {

wxXmlNode* Fixture(const std::string& name) {
    wxXmlDocument document;
    EXPECT_TRUE(document.Load(wxString::FromUTF8(testsupport::Fixture("report/project/" + name).string())));
    return document.DetachRoot();
}

wxXmlNode* Child(wxXmlNode* node, const wxString& name) {
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child;
    return nullptr;
}

wxXmlNode* Append(wxXmlNode* parent, const wxString& name) {
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    parent->AddChild(node);
    return node;
}

void AddDetail(wxXmlNode* details, const std::string& cls, const std::string& name, const std::string& type,
               const std::string& unit, const std::string& value) {
    wxXmlNode* detail = Append(details, wxS("detail"));
    detail->AddAttribute(wxS("class"), wxString::FromUTF8(cls));
    detail->AddAttribute(wxS("name"), wxString::FromUTF8(name));
    detail->AddAttribute(wxS("type"), wxString::FromUTF8(type));
    detail->AddAttribute(wxS("unit"), wxString::FromUTF8(unit));
    detail->AddAttribute(wxS("value"), wxString::FromUTF8(value));
}

/// The project element's details of a module tree.
wxXmlNode* ProjectDetails(wxXmlNode* root) { return Child(Child(root, wxS("project")), wxS("details")); }

/// Removes the project's details of that class.
void RemoveDetails(wxXmlNode* root, const wxString& cls) {
    wxXmlNode* details = ProjectDetails(root);
    for (wxXmlNode* d = details->GetChildren(); d;) {
        wxXmlNode* next = d->GetNext();
        if (d->GetType() == wxXML_ELEMENT_NODE && d->GetAttribute(wxS("class")) == cls) {
            details->RemoveChild(d);
            delete d;
        }
        d = next;
    }
}

/// `count` system values, each a word of its own: "value.N" with N.25 bar.
void SystemValues(wxXmlNode* root, int count) {
    RemoveDetails(root, wxS("system"));
    for (int i = 1; i <= count; ++i)
        AddDetail(ProjectDetails(root), "system", "value." + std::to_string(i), "double", "bar",
                  std::to_string(i) + ".25");
}

/// An RO part of `passes` passes: each pass of two stages; pass 1 with its
/// chemical NaOH, pass 2 with H2SO4, every later pass with HCl, which the
/// overview, drawing two passes, must not show.
wxXmlNode* ROPart(int passes) {
    wxXmlNode* root = Fixture("rocc.xml");
    wxXmlNode* project = Child(root, wxS("project"));
    wxXmlNode* old = Child(project, wxS("passes"));
    project->RemoveChild(old);
    delete old;
    wxXmlNode* list = Append(project, wxS("passes"));
    for (int p = 1; p <= passes; ++p) {
        wxXmlNode* pass = Append(list, wxS("pass"));
        pass->AddAttribute(wxS("id"), wxString::Format(wxS("%d"), p));
        wxXmlNode* details = Append(pass, wxS("details"));
        AddDetail(details, "diagram", "erd.type", "string", "n/a", "NO");
        AddDetail(details, "overview", "adjust.ph", "bool", "n/a", "true");
        AddDetail(details, "overview", "chemical", "string", "n/a", p == 1 ? "NaOH" : p == 2 ? "H2SO4" : "HCl");
        wxXmlNode* stages = Append(pass, wxS("stages"));
        for (int s = 1; s <= 2; ++s) {
            wxXmlNode* stage = Append(stages, wxS("stage"));
            stage->AddAttribute(wxS("id"), wxString::Format(wxS("%d"), s));
            AddDetail(Append(stage, wxS("details")), "stage", "vessels", "long", "n/a", "3");
        }
    }
    return root;
}

/// A report of the general tree (null: none) and the module parts through
/// the stylesheets installed with the data, built by a report that records
/// its drawings, written to `pdf`.
std::vector<Placed> BuildReport(wxXmlNode* general, std::vector<ProjectDataToXmlConverter::ModuleXml> modules,
                                const std::filesystem::path& pdf, DelvarisReportConfig config = FixtureConfig(),
                                int pages = 1) {
    Input input;
    input.root = general ? general : Fixture("general.xml");
    input.modules = std::move(modules);
    input.unitSystem = wxS("iso");
    input.decimalSeparator = wxS(".");
    input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
    std::vector<ProjectDataToXmlConverter::ActiveReport> reports;
    for (const auto& module : input.modules)
        reports.push_back({module.module.utf8_string(), pages, "module_report.xsl"});
    const ProjectDataToXmlConverter converter(input, reports);
    std::unique_ptr<wxXmlNode> tree = converter.GetAsXml();
    TableProvider provider;
    PlacingReport report(std::move(config), provider);
    const wxMemoryOutputStream& out = report.CreateReport(tree.get());
    EXPECT_TRUE(testsupport::WriteFileBytes(
        pdf, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));
    if (const char* keep = std::getenv("AQUA_PDF_TEST_KEEP"))
        std::filesystem::copy_file(pdf, std::filesystem::path(keep) / pdf.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    return report.placed;
}

bool Inside(const Word& w, const Placed& d) {
    return w.page == d.page && w.xMin >= (d.x - kEps) * kMm && w.xMax <= (d.x + d.width + kEps) * kMm &&
           w.yMin >= (d.y - kEps) * kMm && w.yMax <= (d.y + d.height + kEps) * kMm;
}

bool Meets(const Word& w, const Placed& d) {
    return w.page == d.page && w.xMax > d.x * kMm && w.xMin < (d.x + d.width) * kMm && w.yMax > d.y * kMm &&
           w.yMin < (d.y + d.height) * kMm;
}

/// Two word boxes that share more than a sliver (poppler's boxes of
/// neighbouring lines touch).
bool Overlap(const Word& a, const Word& b) {
    const double slack = 0.5; // points
    return a.page == b.page && a.xMax > b.xMin + slack && b.xMax > a.xMin + slack && a.yMax > b.yMin + slack &&
           b.yMax > a.yMin + slack;
}

/// What a page shows must hold: every drawing on its page between the body
/// top and the bottom margin; no word reaches into a drawing unless it is
/// the drawing's own (wholly inside it), and no table value is inside one;
/// no two words outside the drawings are printed over each other.
void ExpectNothingOverlaps(const std::vector<Word>& words, const std::vector<Placed>& drawings,
                           const std::regex& tableWord) {
    for (const Placed& d : drawings) {
        EXPECT_GE(d.y, 30 - kEps) << "page " << d.page;
        EXPECT_LE(d.y + d.height, kBottom + kEps) << "page " << d.page << " at " << d.y;
    }
    std::vector<const Word*> outside;
    for (const Word& w : words) {
        bool inDrawing = false;
        for (const Placed& d : drawings) {
            if (!Meets(w, d)) continue;
            EXPECT_TRUE(Inside(w, d)) << w.text << " reaches into a drawing on page " << w.page;
            EXPECT_FALSE(std::regex_match(w.text, tableWord)) << w.text << " lies under a drawing on page " << w.page;
            inDrawing = true;
        }
        if (!inDrawing) outside.push_back(&w);
    }
    for (size_t i = 0; i < outside.size(); ++i)
        for (size_t j = i + 1; j < outside.size(); ++j)
            EXPECT_FALSE(Overlap(*outside[i], *outside[j]))
                << outside[i]->text << " and " << outside[j]->text << " on page " << outside[i]->page;
}

} // namespace

// The design page of each kind of part, with tables short and long and RO
// parts of one to four passes: the drawings stand below the table, every
// one on a page, each pass's label just above its drawing; nothing is
// printed over anything else; every value of the table is printed; and the
// overview, which draws two passes, shows no value of a third.
TEST(ReportFlow, DesignDrawingsStandBelowTheirTableOnThePage) {
    const struct {
        const char* name;
        bool ro;
        int values;
        int passes;
    } cases[] = {
        {"UF, 8 values", false, 8, 0},
        {"UF, 12 values", false, 12, 0},
        {"UF, 40 values", false, 40, 0},
        {"RO, 12 values, 1 pass", true, 12, 1},
        {"RO, 8 values, 3 passes", true, 8, 3},
        {"RO, 12 values, 4 passes", true, 12, 4},
        {"RO, 40 values, 2 passes", true, 40, 2},
    };
    testsupport::TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlNode* part = c.ro ? ROPart(c.passes) : Fixture("uf.xml");
        SystemValues(part, c.values);
        const auto pdf = dir.File("design-" + std::to_string(++n) + ".pdf");
        const std::vector<Placed> drawings = BuildReport(nullptr, {{part, c.ro ? wxS("ROCC") : wxS("UF")}}, pdf);
        const std::vector<Word> words = Words(pdf);

        // The general part's page first, then the design page(s).
        ASSERT_EQ(drawings.size(), c.ro ? 1u + c.passes : 3u);
        ExpectNothingOverlaps(words, drawings, std::regex(R"(value\.\d+|\d+\.25)"));
        // Every value of the table is printed, each above the drawings of its page.
        for (int i = 1; i <= c.values; ++i) {
            const Word* label = FindWord(words, "value." + std::to_string(i));
            const Word* value = FindWord(words, std::to_string(i) + ".25");
            ASSERT_NE(label, nullptr) << i;
            ASSERT_NE(value, nullptr) << i;
            for (const Placed& d : drawings) {
                if (d.page != label->page) continue;
                EXPECT_LT(label->yMax, d.y * kMm) << i;
            }
        }
        // Each drawing's label stands just above it, on its page.
        std::vector<std::pair<std::string, const Placed*>> labelled;
        if (c.ro) {
            for (int p = 1; p <= c.passes; ++p) labelled.emplace_back(std::to_string(p), &drawings[p]);
        } else {
            labelled = {{"Filtration", &drawings[0]}, {"Backwash", &drawings[1]}, {"Plant", &drawings[2]}};
        }
        for (const auto& [text, drawing] : labelled) {
            SCOPED_TRACE(text);
            bool found = false;
            for (const Word& w : words)
                found = found || (w.text == text && w.page == drawing->page && w.yMax <= drawing->y * kMm + 0.5 &&
                                  w.yMin >= (drawing->y - 7) * kMm && w.xMin >= (drawing->x - 1) * kMm &&
                                  w.xMax <= (drawing->x + drawing->width) * kMm);
            EXPECT_TRUE(found) << "no label above the drawing at " << drawing->x << ", " << drawing->y << " on page "
                               << drawing->page;
        }
        if (c.ro) {
            EXPECT_NE(FindWord(words, "NaOH"), nullptr);
            EXPECT_EQ(FindWord(words, "HCl"), nullptr) << "another pass's chemical in the overview";
        }
    }
}

namespace {

/// The parameters of the report tree's diagrams of that type, in order.
std::vector<std::map<std::string, std::string>> DiagramsOf(const wxXmlNode* node, const std::string& type) {
    std::vector<std::map<std::string, std::string>> found;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        if (child->GetName() == wxS("diagram") && child->GetAttribute(wxS("type")).utf8_string() == type) {
            std::map<std::string, std::string>& parameters = found.emplace_back();
            for (const wxXmlNode* p = child->GetChildren(); p; p = p->GetNext())
                if (p->GetName() == wxS("parameter"))
                    parameters[p->GetAttribute(wxS("name")).utf8_string()] =
                        p->GetAttribute(wxS("value")).utf8_string();
        }
        const auto below = DiagramsOf(child, type);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

/// The diagram types of the report tree, in order.
std::vector<std::string> DiagramTypes(const wxXmlNode* node) {
    std::vector<std::string> types;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() == wxS("diagram")) types.push_back(child->GetAttribute(wxS("type")).utf8_string());
        const auto below = DiagramTypes(child);
        types.insert(types.end(), below.begin(), below.end());
    }
    return types;
}

/// The report tree of the module parts, design pages only, without the general part's.
std::unique_ptr<wxXmlNode> ReportTree(std::vector<ProjectDataToXmlConverter::ModuleXml> modules) {
    Input input;
    input.root = Fixture("general.xml");
    input.modules = std::move(modules);
    input.unitSystem = wxS("iso");
    input.decimalSeparator = wxS(".");
    input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
    std::vector<ProjectDataToXmlConverter::ActiveReport> reports;
    for (const auto& module : input.modules) reports.push_back({module.module.utf8_string(), 1, "module_report.xsl"});
    return ProjectDataToXmlConverter(input, reports).GetAsXml();
}

} // namespace

// A closed-circuit pass numbers its cycle stages from 101: its drawing has
// its stages, not its cycles, as its stage table does.
TEST(ReportFlow, APassIsDrawnWithItsStagesNotItsCycleStages) {
    const struct {
        const char* name;
        bool closed;
        std::vector<int> stages;
        const char* drawn;
    } cases[] = {
        {"closed circuit: 3 stages and 2 cycle stages", true, {1, 2, 3, 101, 102}, "3"},
        {"closed circuit without cycle stages", true, {1, 2, 3}, "3"},
        {"an ordinary pass of 2 stages", false, {1, 2}, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlNode* root = ROPart(1);
        wxXmlNode* pass = Child(Child(Child(root, wxS("project")), wxS("passes")), wxS("pass"));
        if (c.closed) AddDetail(Child(pass, wxS("details")), "pass", "ccd.cycle.count.rounded", "long", "n/a", "2");
        wxXmlNode* old = Child(pass, wxS("stages"));
        pass->RemoveChild(old);
        delete old;
        wxXmlNode* stages = Append(pass, wxS("stages"));
        for (int id : c.stages) {
            wxXmlNode* stage = Append(stages, wxS("stage"));
            stage->AddAttribute(wxS("id"), wxString::Format(wxS("%d"), id));
            AddDetail(Append(stage, wxS("details")), id > 100 ? "cycle" : "stage", "vessels", "long", "n/a", "3");
        }
        const auto tree = ReportTree({{root, wxS("ROCC")}});
        const auto passes = DiagramsOf(tree.get(), "pass");
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_EQ(passes[0].at("stage.count"), c.drawn);
    }
}

// A pass drawing's count of stages, where the project gives one ("diagram"
// "stage.count"), is held to the stages the pass has: a count beyond them
// (2^31 - 1, a number beyond 32 bits, the stages and its cycle stages of a
// closed circuit) is read as the pass's stages, one that is negative or no
// number at all says nothing and the pass's stages are drawn; a count
// within them stands. The drawing shows four stages at most. Before, the
// count was given as the project had it: 2^31 - 1 drew four stages of a
// pass of one, a negative or not a number none of a pass of three.
TEST(ReportFlow, APassDrawingsStageCountIsHeldToTheStagesThePassHas) {
    const struct {
        const char* name;
        int stages;
        bool closed;
        std::vector<const char*> counts; // the project's values, in order
        const char* given;               // the count the drawing reads
        size_t drawn;                    // the stage boxes it draws
    } cases[] = {
        {"no count given", 3, false, {}, "3", 3},
        {"a count below the stages", 3, false, {"2"}, "2", 2},
        {"the stages' count", 3, false, {"3"}, "3", 3},
        {"a count of none", 3, false, {"0"}, "0", 0},
        {"a count of blanks and a fraction, read as the drawing reads it", 3, false, {" 2.5"}, " 2.5", 2},
        {"2^31 - 1 of a pass of one stage", 1, false, {"2147483647"}, "1", 1},
        {"a number beyond 32 bits", 2, false, {"99999999999999999999"}, "2", 2},
        {"one stage more than the pass has", 2, false, {"3"}, "2", 2},
        {"negative", 3, false, {"-1"}, "3", 3},
        {"the least int", 3, false, {"-2147483648"}, "3", 3},
        {"not a number", 3, false, {"NaN"}, "3", 3},
        {"infinity", 2, false, {"Infinity"}, "2", 2},
        {"a word", 2, false, {"three"}, "2", 2},
        {"empty", 2, false, {""}, "2", 2},
        {"the last value is the project's: an earlier one does not stand for it", 3, false, {"2", "-1"}, "3", 3},
        {"a closed circuit's cycle stages are no stages of its drawing", 3, true, {"5"}, "3", 3},
        {"six stages: four drawn", 6, false, {"6"}, "6", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlNode* root = ROPart(1);
        wxXmlNode* pass = Child(Child(Child(root, wxS("project")), wxS("passes")), wxS("pass"));
        wxXmlNode* details = Child(pass, wxS("details"));
        if (c.closed) AddDetail(details, "pass", "ccd.cycle.count.rounded", "long", "n/a", "2");
        for (const char* count : c.counts) AddDetail(details, "diagram", "stage.count", "long", "n/a", count);
        wxXmlNode* old = Child(pass, wxS("stages"));
        pass->RemoveChild(old);
        delete old;
        wxXmlNode* stages = Append(pass, wxS("stages"));
        std::vector<int> ids;
        for (int id = 1; id <= c.stages; ++id) ids.push_back(id);
        if (c.closed) ids.insert(ids.end(), {101, 102});
        for (int id : ids) {
            wxXmlNode* stage = Append(stages, wxS("stage"));
            stage->AddAttribute(wxS("id"), wxString::Format(wxS("%d"), id));
            AddDetail(Append(stage, wxS("details")), id > 100 ? "cycle" : "stage", "vessels", "long", "n/a", "3");
        }
        const auto tree = ReportTree({{root, wxS("ROCC")}});
        const auto passes = DiagramsOf(tree.get(), "pass");
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_EQ(passes[0].at("stage.count"), c.given);
        // The drawing made of the tree's element, as the report draws it.
        const std::function<const wxXmlNode*(const wxXmlNode*)> drawing = [&](const wxXmlNode* node) {
            for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
                if (child->GetName() == wxS("diagram") && child->GetAttribute(wxS("type")) == wxS("pass")) return child;
                if (const wxXmlNode* found = drawing(child)) return found;
            }
            return static_cast<const wxXmlNode*>(nullptr);
        };
        const wxXmlNode* element = drawing(tree.get());
        ASSERT_NE(element, nullptr);
        ROPassDiagram diagram(element, c.closed);
        testsupport::TempDir dir;
        const std::string file = dir.File("pass.svg").string();
        {
            svgtest::CairoSvg svg(file, 460, 180);
            {
                wxGCDC dc(svg.Context()); // takes the context
                diagram.Draw(dc, 460, 180, false);
            }
            svg.Finish();
        }
        EXPECT_EQ(rolayout::CountFilled(svgtest::Read(file), rolayout::kCyan), c.drawn);
    }
}

// A part gets the drawings of its own kind only: an ion-exchange part none
// of the UF pictures, an RO part without passes none either.
TEST(ReportFlow, APartGetsTheDrawingsOfItsOwnKindOnly) {
    const auto partOf = [](const char* fixture, const char* mtype) {
        wxXmlNode* root = Fixture(fixture);
        for (wxXmlNode* d = ProjectDetails(root)->GetChildren(); d; d = d->GetNext()) {
            if (d->GetAttribute(wxS("name")) != wxS("mtype")) continue;
            d->DeleteAttribute(wxS("value"));
            d->AddAttribute(wxS("value"), mtype);
        }
        return root;
    };
    // An ion-exchange part: system values, no drawing values.
    const auto ionExchange = [&](const char* mtype) {
        wxXmlNode* root = partOf("uf.xml", mtype);
        RemoveDetails(root, wxS("uf"));
        return root;
    };
    const auto withoutPasses = [&] {
        wxXmlNode* root = partOf("rocc.xml", "RO");
        wxXmlNode* project = Child(root, wxS("project"));
        wxXmlNode* passes = Child(project, wxS("passes"));
        project->RemoveChild(passes);
        delete passes;
        return root;
    };
    const struct {
        const char* name;
        std::function<wxXmlNode*()> part;
        const char* mtype;
        std::vector<std::string> types;
    } cases[] = {
        {"ultrafiltration",
         [&] { return partOf("uf.xml", "UF"); },
         "UF",
         {"uf_design", "uf_backwash", "uf_overview_seawater"}},
        {"ion exchange", [&] { return ionExchange("VE"); }, "VE", {}},
        {"mixed bed", [&] { return ionExchange("MB"); }, "MB", {}},
        {"closed-circuit RO", [&] { return partOf("rocc.xml", "ROCC"); }, "ROCC", {"overview", "pass", "pass"}},
        {"RO without passes", withoutPasses, "RO", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tree = ReportTree({{c.part(), wxString::FromUTF8(c.mtype)}});
        EXPECT_EQ(DiagramTypes(tree.get()), c.types);
    }
}

// The plant drawing of the information page stands below the waters: a
// water of many values pushes it whole onto the next page.
TEST(ReportFlow, ThePlantDrawingIsWholeBelowTheWaters) {
    testsupport::TempDir dir;
    for (const int ions : {4, 14, 26}) {
        SCOPED_TRACE(ions);
        wxXmlNode* general = Fixture("general.xml");
        wxXmlNode* project = Child(general, wxS("project"));
        wxString uuid;
        for (wxXmlNode* d = ProjectDetails(general)->GetChildren(); d; d = d->GetNext())
            if (d->GetAttribute(wxS("name")) == wxS("prj.uuid")) uuid = d->GetAttribute(wxS("value"));
        if (uuid.empty()) {
            uuid = wxS("{A1B2C3D4-0000-4000-8000-000000000001}");
            AddDetail(ProjectDetails(general), "project", "prj.uuid", "string", "n/a", uuid.utf8_string());
        }
        wxXmlNode* liquids = Child(project, wxS("liquids"));
        if (liquids) {
            project->RemoveChild(liquids);
            delete liquids;
        }
        liquids = Append(project, wxS("liquids"));
        wxXmlNode* liquid = Append(liquids, wxS("liquid"));
        liquid->AddAttribute(wxS("id"), wxS("0"));
        wxXmlNode* details = Append(liquid, wxS("details"));
        // Values of their own, each a word: 1.75, 2.75, ...
        static const char* const names[] = {"na", "k",   "ca", "mg",  "nh4",  "ba",  "sr",  "fe",  "mn",
                                            "al", "cu",  "zn", "li",  "hco3", "co3", "cl",  "so4", "no3",
                                            "f",  "po4", "br", "no2", "sio2", "b",   "co2", "h2s"};
        for (int i = 1; i <= ions; ++i)
            AddDetail(details, "liquid", std::string(names[i - 1]) + ".meql", "double", "meq/l",
                      std::to_string(i) + ".75");

        DelvarisReportConfig config = FixtureConfig();
        const std::vector<std::shared_ptr<TextReplaceMapping>> values{
            std::make_shared<StaticReplaceMapping>(wxS("T_FEED"), wxString::FromUTF8("110 m³/h"))};
        config.projectGraphics[uuid].emplace_back("svg/plant.svg", testsupport::Fixture("report/plant").string() + "/",
                                                  "iso", values);
        const auto pdf = dir.File("plant-" + std::to_string(ions) + ".pdf");
        const std::vector<Placed> drawings = BuildReport(general, {}, pdf, std::move(config));
        ASSERT_EQ(drawings.size(), 1u);
        const Placed& plant = drawings[0];
        const std::vector<Word> words = Words(pdf);
        ExpectNothingOverlaps(words, drawings, std::regex(R"(\d+\.75)"));
        // Every text of the drawing is printed, on the drawing's page, inside it.
        for (const char* text : {"110", "concentrate", "RO", "plant"}) {
            SCOPED_TRACE(text);
            EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                                    [&](const Word& w) { return w.text == text && Inside(w, plant); }));
        }
        // Below every value of the water.
        for (int i = 1; i <= ions; ++i) {
            const Word* value = FindWord(words, std::to_string(i) + ".75");
            ASSERT_NE(value, nullptr) << i;
            EXPECT_TRUE(value->page < plant.page || (value->page == plant.page && value->yMax <= plant.y * kMm)) << i;
        }
    }
}
