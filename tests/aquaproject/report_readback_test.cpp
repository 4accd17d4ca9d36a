// The report read back as its reader reads it. Small honest projects, as
// the project model writes them (every module's part: ion exchange, reverse
// osmosis of one to four passes, a closed-circuit pass, ultrafiltration with
// the values of its drawings; long texts and a right-to-left one) and a
// large plant whose stage tables are printed in bands of columns, are
// printed in both unit systems through the report pipeline and the
// stylesheets installed with the data; an independent reader (poppler) then
// reads the finished document. On every page: no word beyond its page, none
// printed over another or under a picture; every number printed with a unit
// is the project's value converted by the project model's unit converter and
// stands under its own label; every text of the project is printed whole, or
// cut with a visible mark; the values the stylesheets hand to the drawings
// are converted with their unit.
#include "model_fake_logger.h"
#include "report_readback.h"
#include "test_database.h"

#include <aquacommon/ipoparser.h>
#include <aquacommon/replacement.h>
#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/report/report_controller.h>
#include <aquacommon/report/report_diagram_factory.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquadata/masterdatabase.h>
#include <aquaproject/model_catalogue.h>
#include <aquaproject/project_data.h>
#include <aquaproject/ro_project_data.h>
#include <aquaproject/unit_system_manager.h>

#include <testsupport/catalogue_file.h>
#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <wx/mstream.h>
#include <wx/translation.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using readback::Document;
using readback::Line;
using readback::Page;
using readback::Quantity;
using readback::Reading;
using readback::Word;

// ---- What the report calls things -------------------------------------------------
// Every label, heading and mark the reader looks for, in one place: where the
// report's wording changes, it changes here.

/// The label of a detail in the project table, a water's table and a part's
/// design and stage tables; a name without one here is printed as it is.
const std::map<std::string, std::string> kLabels = {
    // The project table.
    {"prj.no", "Project number"},
    {"prj.title", "Project title"},
    {"customer", "Customer"},
    {"location", "Location"},
    {"ac.agent", "Prepared by"},
    {"prj.date", "Project date"},
    {"mod.date", "Last change"},
    // A water: its ions by their formulae under their concentrations, its
    // other values each under a label of its own.
    {"na.meql", "Na"},
    {"ca.meql", "Ca"},
    {"mg.meql", "Mg"},
    {"k.meql", "K"},
    {"nh4.meql", "NH4"},
    {"cl.meql", "Cl"},
    {"so4.meql", "SO4"},
    {"hco3.meql", "HCO3"},
    // Ions whose mass concentration the waters hold as well.
    {"na.mgl", "Na"},
    {"ca.mgl", "Ca"},
    {"cl.mgl", "Cl"},
    {"hco3.mgl", "HCO3"},
    {"no3.meql", "NO3"},
    {"sum.c.meql", "Sum of cations"},
    {"sum.a.meql", "Sum of anions"},
    {"temp", "Temperature"},
    {"ph", "pH"},
    {"flow.rate", "Flow"},
    {"tds", "TDS"},
    {"toc", "TOC"},
    // The parts' design and stage tables.
    {"feed.flow", "Feed flow"},
    {"permeate.flow", "Permeate flow"},
    {"concentrate.flow", "Concentrate flow"},
    {"recovery", "Recovery"},
    {"temperature", "Temperature"},
    {"feed.pressure", "Feed pressure"},
    {"vessels", "Pressure vessels"},
    {"elements", "Elements per vessel"},
    {"element.type", "Element type"},
    {"modules", "Modules"},
    {"module.type", "Module type"},
    {"element.count", "Elements"},
    {"feed.tds", "Feed TDS"},
    {"permeate.tds", "Permeate TDS"},
    {"concentrate.tds", "Concentrate TDS"},
    {"conc.pressure", "Concentrate pressure"},
    {"net.flow", "Net flow"},
    {"tmp", "Transmembrane pressure"},
    {"energy", "Specific energy"},
    {"seawater", "Seawater"},
    {"backwash.flow", "Backwash flow"},
    {"backwash.interval", "Backwash interval"},
    {"ceb.interval", "CEB interval"},
    {"pressure.drop", "Pressure drop"},
    {"regeneration.time", "Regeneration time"},
    {"resin.type", "Resin type"},
    {"resin.volume", "Resin volume"},
    {"run.time", "Run time"},
    {"service.flow", "Service flow"},
    {"throughput", "Throughput"},
    {"duration", "Duration"},
    {"remark", "Remark"},
};

/// The report being read in German: the words it prints from the catalogue
/// the library ships, as the build compiles it, read through a translation
/// set of the test's own (the process's language is left alone). The
/// read-back's words are English; W gives each as the report prints it.
class GermanCatalogue : public ITranslationProvider, public IPOParser {
public:
    GermanCatalogue() {
        m_catalogue.SetLoader(new testsupport::CatalogueFile(std::filesystem::path(AQUA_BINARY_DIR) / "locale" / "de" /
                                                             "LC_MESSAGES" / "delvaris.mo"));
        m_catalogue.SetLanguage(wxS("de"));
        m_loaded = m_catalogue.AddCatalog(wxS("delvaris"));
    }
    bool Loaded() const { return m_loaded; }
    std::string Of(const std::string& text) const {
        const wxString* found = m_catalogue.GetTranslatedString(wxString::FromUTF8(text), wxS("delvaris"));
        return found ? found->utf8_string() : std::string();
    }
    std::string Translate(const std::string& text) const override { return Of(text); }
    std::string GetTranslation(const std::string& language, const std::string& text) const override {
        return language.rfind("de", 0) == 0 ? Of(text) : std::string();
    }

private:
    wxTranslations m_catalogue;
    bool m_loaded = false;
};

/// The catalogue of the report being read when it is German, else none
/// (set by each test for its report).
const GermanCatalogue* gGerman = nullptr;

/// A word as the report prints it: its German where the report is German
/// and the catalogue has it.
std::string W(const std::string& english) {
    if (!gGerman) return english;
    const std::string german = gGerman->Of(english);
    return german.empty() ? english : german;
}

/// The decimal separator the report is printed with.
char Separator() { return gGerman ? ',' : '.'; }

/// The sides of a stage whose ions the stage tables label by the side and
/// the ion's formula ("concentrate.hco3" under "Concentrate HCO3").
const std::map<std::string, std::string> kSides = {
    {"feed", "Feed"}, {"permeate", "Permeate"}, {"concentrate", "Concentrate"}};

std::string Label(const std::string& name) {
    const auto it = kLabels.find(name);
    if (it != kLabels.end()) return W(it->second);
    const auto dot = name.find('.');
    const auto side = kSides.find(name.substr(0, dot));
    if (dot != std::string::npos && side != kSides.end()) {
        const auto ion = kLabels.find(name.substr(dot + 1) + ".meql");
        if (ion != kLabels.end()) return W(side->second) + " " + ion->second;
        for (const auto& [key, formula] :
             std::map<std::string, std::string>{{"sio2", "SiO2"}, {"b", "B"}, {"f", "F"}, {"sr", "Sr"}, {"ba", "Ba"}})
            if (name.substr(dot + 1) == key) return W(side->second) + " " + formula;
    }
    return name;
}

/// The heading of a water: its role as the project numbers it (0 the blend
/// of the feeds, or the only water where there are none).
std::string WaterHeading(long id, size_t waters) {
    if (id == 0) return W(waters > 1 ? "Blend" : "Feed water");
    return fmt::format("{} {}", W("Feed"), id);
}

/// The headings that open the report's sections.
std::string InformationHeading() { return W("Project information"); }
std::string GeneralAppendixHeading() { return W("Project details"); }
/// A part's section: the title and the word as one text of the catalogue
/// (a module's kind), else the title, translated where the catalogue has
/// it, and the word.
std::string PartHeading(const std::string& title, const char* page) {
    const std::string whole = title + ": " + page;
    if (gGerman && !gGerman->Of(whole).empty()) return gGerman->Of(whole);
    return W(title) + ": " + W(page);
}
std::string DisclaimerHeading() { return W("Disclaimer"); }

/// The first heading of a stage table, of a table of cycle stages, and a
/// stage's row: the pass and the stage's place among its kind ("2.1"; the
/// cycle stage 101 of pass 1: "1.1").
std::string StageColumn() { return W("Stage"); }
std::string CycleColumn() { return W("Cycle"); }
std::string StageRow(long pass, long place) { return fmt::format("{}.{}", pass, place); }
/// The appendix's column of detail names.
std::string NameColumn() { return W("Name"); }
/// A text of at most this many characters stands whole in the appendix
/// (a project's id, a customer or a place); a longer one may be cut there
/// with a mark.
constexpr size_t kAppendixWhole = 80;
/// The label the design page puts above a pass's drawing, and the overview
/// drawing above a pass, with the chemical of its pH adjustment at most this
/// far beneath it; the overview shows at least this many passes.
std::string PassLabel(long pass) { return fmt::format("{} {}", W("Pass"), pass); }

constexpr double kMm = 72.0 / 25.4;
/// Where a pass's drawing stands under its label: from the label's bottom
/// down this far, from this left of the label's start to this right of it;
/// and the dark pixels (at a pixel a point) it leaves there at the least.
constexpr double kDrawingBelow = 30 * kMm, kDrawingBeside = 5 * kMm, kDrawingWidth = 70 * kMm;
constexpr int kDrawingInk = 40;
constexpr double kOverviewLabelAbove = 25 * kMm;
constexpr long kOverviewPasses = 2;
/// The page header ends above this; the body starts below.
constexpr double kBodyTop = 29 * kMm;
/// The header's line of the long title: its words' middles lie within.
constexpr double kTitleTop = 18 * kMm, kTitleBottom = 22 * kMm;

// ---- Honest projects ---------------------------------------------------------------

struct Detail {
    std::string cls, name, type, unit, value;
};
using Details = std::vector<Detail>;

struct Stage {
    long id = 0; ///< 1 to 3, or from 101 for the cycle stages of a closed-circuit pass
    Details details;
    long elements = 0; ///< element positions, each with its permeate flow
};

struct Pass {
    Details details;
    std::vector<Stage> stages;
};

struct Part {
    std::string module; ///< "IX", "RO", "ROCC", "UF"
    std::string title;
    Details details;
    std::vector<Pass> passes; ///< reverse osmosis only
};

struct Project {
    std::string name;
    Details general;             ///< the project's details
    std::vector<Details> waters; ///< 0 the blend, then the feeds
    Part part;
};

/// The heading of a water as the report prints it: its role, then the
/// name the user gave it, if any ("Feed 2: Weser river intake").
std::string WaterHeading(long id, const std::vector<Details>& waters) {
    std::string heading = WaterHeading(id, waters.size());
    if (id >= 0 && static_cast<size_t>(id) < waters.size())
        for (const Detail& d : waters[static_cast<size_t>(id)])
            if (d.cls == "liquid" && d.name == "name") heading += ": " + d.value;
    return heading;
}

std::string Number(double value, int decimals = 2) { return fmt::format("{:.{}f}", value, decimals); }

Detail Text(const char* cls, const char* name, const std::string& value) { return {cls, name, "string", "n/a", value}; }
Detail Long(const char* cls, const char* name, long value) { return {cls, name, "long", "n/a", std::to_string(value)}; }
Detail Double(const char* cls, const char* name, const char* unit, double value, int decimals = 2) {
    return {cls, name, "double", unit, Number(value, decimals)};
}

/// A feed's analysis; the blend's values are the feeds' mixed by their flows.
struct Analysis {
    double na, ca, mg, k, nh4, cl, so4, hco3, no3; // meq/l
    double temp, ph, flow, tds, toc;
    const char* type;
    const char* name = nullptr; ///< the name the user gave it, printed in its heading
};

Details WaterDetails(const Analysis& a) {
    const double cations = a.na + a.ca + a.mg + a.k + a.nh4;
    const double anions = a.cl + a.so4 + a.hco3 + a.no3;
    Details details = {Double("liquid", "na.meql", "meq/l", a.na),
                       Double("liquid", "ca.meql", "meq/l", a.ca),
                       Double("liquid", "mg.meql", "meq/l", a.mg),
                       Double("liquid", "k.meql", "meq/l", a.k),
                       Double("liquid", "nh4.meql", "meq/l", a.nh4),
                       Double("liquid", "cl.meql", "meq/l", a.cl),
                       Double("liquid", "so4.meql", "meq/l", a.so4),
                       Double("liquid", "hco3.meql", "meq/l", a.hco3),
                       Double("liquid", "no3.meql", "meq/l", a.no3),
                       // Some ions with their mass concentrations too (mg per meq:
                       // Na 22.99, Ca 20.04, Cl 35.45, HCO3 61.02), which the table
                       // prints in a column of their own beside the meq/l.
                       Double("liquid", "na.mgl", "mg/l", a.na * 22.99),
                       Double("liquid", "ca.mgl", "mg/l", a.ca * 20.04),
                       Double("liquid", "cl.mgl", "mg/l", a.cl * 35.45),
                       Double("liquid", "hco3.mgl", "mg/l", a.hco3 * 61.02),
                       Double("liquid", "sum.c.meql", "meq/l", cations),
                       Double("liquid", "sum.a.meql", "meq/l", anions),
                       Double("liquid", "temp", "°C", a.temp, 1),
                       Text("liquid", "temp.unit", "°C"),
                       // The temperature as it was entered, in the unit of temp.unit.
                       Double("liquid", "temp.orig", "", a.temp, 1),
                       Double("liquid", "ph", "", a.ph),
                       Double("liquid", "flow.rate", "m3/h", a.flow, 1),
                       Double("liquid", "tds", "mg/l", a.tds, 1),
                       Double("liquid", "toc", "mg/l", a.toc, 1),
                       {"liquid", "balance.auto", "bool", "n/a", "true"},
                       {"liquid", "calculate.co2", "bool", "n/a", "false"},
                       Text("liquid", "analysis.type", "FULL"),
                       Text("liquid", "water.type", a.type)};
    if (a.name) details.push_back(Text("liquid", "name", a.name));
    return details;
}

const Analysis kFeeds[] = {
    {2.50, 3.10, 1.20, 0.15, 0.02, 2.80, 1.45, 2.60, 0.12, 14.0, 7.40, 60.0, 412.0, 1.8, "WT_WELL"},
    {1.10, 2.20, 0.80, 0.10, 0.05, 1.30, 0.90, 1.95, 0.05, 18.5, 7.80, 35.0, 268.0, 4.2, "WT_SURFACE",
     "Weser river intake"},
    {4.20, 1.60, 0.70, 0.30, 0.40, 3.90, 1.80, 1.40, 0.10, 22.0, 7.10, 23.4, 598.0, 6.5, "WT_WASTE"},
};

/// The blend of the first `feeds` feeds and the feeds themselves.
std::vector<Details> Waters(int feeds) {
    Analysis blend{};
    double flow = 0;
    for (int f = 0; f < feeds; ++f) flow += kFeeds[f].flow;
    double* const blended[] = {&blend.na,   &blend.ca,  &blend.mg,   &blend.k,  &blend.nh4, &blend.cl, &blend.so4,
                               &blend.hco3, &blend.no3, &blend.temp, &blend.ph, &blend.tds, &blend.toc};
    for (int f = 0; f < feeds; ++f) {
        const Analysis& a = kFeeds[f];
        const double share = a.flow / flow;
        const double values[] = {a.na, a.ca, a.mg, a.k, a.nh4, a.cl, a.so4, a.hco3, a.no3, a.temp, a.ph, a.tds, a.toc};
        for (size_t v = 0; v < std::size(values); ++v) *blended[v] += share * values[v];
    }
    blend.flow = flow;
    blend.type = "WT_BLEND";
    std::vector<Details> waters{WaterDetails(blend)};
    for (int f = 0; f < feeds; ++f) waters.push_back(WaterDetails(kFeeds[f]));
    return waters;
}

const char* const kProjectNumber = "P-2024-117";
const char* const kAgent = "J. Miller, process engineering";

struct ProjectTexts {
    std::string title = "Harbour works demineralisation, line 2";
    std::string customer = "City Water Works";
    std::string location = "Harbour works, Bremen";
};

Details GeneralDetails(const std::string& module, const ProjectTexts& texts) {
    return {Text("project", "mtype", module),
            Long("project", "mversion", 2),
            Long("project", "master.version", 1),
            Text("project", "prj.no", kProjectNumber),
            {"project", "prj.date", "date", "n/a", "2024-03-05"},
            {"project", "mod.date", "date", "n/a", "2024-04-11"},
            Text("project", "prj.title", texts.title),
            Text("project", "ac.agent", kAgent),
            Text("project", "customer", texts.customer),
            Text("project", "location", texts.location),
            Text("project", "prj.uuid", "6F0C2B4E-1D2A-4C55-9E8B-0A1B2C3D4E5F")};
}

Details Messages() { return {Long("messages", "flags1", 0), Long("messages", "flags2", 0)}; }

Part IonExchange() {
    Part part{"IX", "Ion exchange", {}, {}};
    part.details = {Text("project", "mtype", "IX"),
                    Text("project", "title", "Ion exchange"),
                    Double("system", "feed.flow", "m3/h", 45.0),
                    Double("system", "service.flow", "m3/h", 42.5),
                    Double("system", "throughput", "m3", 1250.0),
                    Double("system", "run.time", "h", 28.4),
                    Double("system", "pressure.drop", "bar", 0.85),
                    Double("system", "temperature", "°C", 18.0),
                    Double("system", "regeneration.time", "min", 95.0),
                    Double("system", "resin.volume", "m3", 6.2),
                    Long("system", "vessels", 2),
                    Text("system", "resin.type", "SAC-12 gel")};
    for (const Detail& d : Messages()) part.details.push_back(d);
    return part;
}

/// Reverse osmosis of one to four passes; `closedCircuit`: one
/// closed-circuit pass of three stages and two cycle stages; `analyses`:
/// each stage with the ions of its feed and permeate besides (34 values).
Part ReverseOsmosis(int passes, bool closedCircuit, bool analyses = false) {
    Part part{closedCircuit ? "ROCC" : "RO", closedCircuit ? "Closed-circuit RO" : "Reverse osmosis", {}, {}};
    const double feed = 118.4;
    part.details = {Text("project", "mtype", part.module),
                    Text("project", "title", part.title),
                    Long("arrangement", "pass.count", passes),
                    Double("system", "feed.flow", "m3/h", feed),
                    Double("system", "permeate.flow", "m3/h", 88.8),
                    Double("system", "concentrate.flow", "m3/h", 29.6),
                    Double("system", "recovery", "%", 75.0),
                    Double("system", "temperature", "°C", 16.9),
                    Double("system", "feed.pressure", "bar", 12.6),
                    Double("system", "conc.pressure", "bar", 10.9),
                    Double("system", "feed.tds", "mg/l", 455.0),
                    Double("system", "permeate.tds", "mg/l", 18.5),
                    Long("system", "vessels", 24),
                    Long("system", "elements", 6),
                    Text("system", "element.type", "LP-440 brackish")};
    for (const Detail& d : Messages()) part.details.push_back(d);
    const char* const chemicals[] = {"NaOH", "HCl", "H2SO4", "NaHSO3"};
    double flow = feed;
    for (int p = 1; p <= passes; ++p) {
        Pass pass;
        const int stages = closedCircuit ? 3 : p <= 2 ? 2 : 1;
        pass.details = {Long("pass", "stage.count", stages),
                        Double("pass", "recovery", "%", 75.0 + 5 * (p - 1)),
                        Text("diagram", "erd.type", p == 1 ? "TURBO" : "NO"),
                        {"diagram", "booster", "bool", "n/a", p > 1 ? "true" : "false"},
                        {"overview", "adjust.ph", "bool", "n/a", "true"},
                        Text("overview", "chemical", chemicals[p - 1])};
        if (closedCircuit) pass.details.push_back(Long("pass", "ccd.cycle.count.rounded", 2));
        double stageFeed = flow;
        for (int s = 1; s <= stages; ++s) {
            const double permeate = stageFeed * (s == 1 ? 0.52 : 0.41);
            pass.stages.push_back(
                {s,
                 {Long("stage", "element.count", 6), Long("stage", "vessels", std::max(1, 8 / s - p)),
                  Double("stage", "feed.flow", "m3/h", stageFeed), Double("stage", "permeate.flow", "m3/h", permeate),
                  Double("stage", "feed.pressure", "bar", 12.6 - 1.4 * (s - 1) - 2.0 * (p - 1)),
                  Double("stage", "permeate.tds", "mg/l", 12.0 + 6.5 * s + 3 * p)},
                 6});
            if (analyses) {
                const char* const ions[] = {"na",   "ca",  "mg",   "k", "nh4", "cl", "so4",
                                            "hco3", "no3", "sio2", "b", "f",   "sr", "ba"};
                for (size_t i = 0; i < std::size(ions); ++i) {
                    const double feedValue = 1811.01 / static_cast<double>(i + 1) + 40.0 * s;
                    const std::string ion = ions[i];
                    pass.stages.back().details.push_back({"stage", "feed." + ion, "double", "mg/l", Number(feedValue)});
                    pass.stages.back().details.push_back(
                        {"stage", "permeate." + ion, "double", "mg/l", Number(feedValue * 0.012)});
                }
            }
            stageFeed -= permeate;
        }
        if (closedCircuit)
            for (int c = 1; c <= 2; ++c)
                pass.stages.push_back(
                    {100 + c,
                     {Long("cycle", "element.count", 6), Double("cycle", "duration", "min", 22.5 + 4 * c),
                      Double("cycle", "feed.pressure", "bar", 9.8 + 2.7 * c),
                      Double("cycle", "recovery", "%", 38.0 + 14 * c),
                      Double("cycle", "permeate.flow", "m3/h", 86.5 - 3.2 * c)},
                     6});
        part.passes.push_back(std::move(pass));
        flow *= 0.72;
    }
    return part;
}

/// A large plant: reverse osmosis of four passes of twelve stages, each
/// stage with six process values and the analyses of its feed, permeate
/// and concentrate of fourteen ions, eight element positions each with its
/// permeate flow. Its stage tables of 48 columns are printed in bands of
/// columns over several pages: bands begin at the top of a page and go on
/// over a page break, and a heading wider than its column is wrapped.
Part LargeReverseOsmosis() {
    Part part = ReverseOsmosis(4, false);
    const char* const ions[] = {"na", "ca", "mg", "k", "nh4", "cl", "so4", "hco3", "no3", "sio2", "b", "f", "sr", "ba"};
    double flow = 118.4;
    for (int p = 1; p <= 4; ++p) {
        Pass& pass = part.passes[static_cast<size_t>(p - 1)];
        pass.details.front() = Long("pass", "stage.count", 12);
        pass.stages.clear();
        double stageFeed = flow;
        for (int s = 1; s <= 12; ++s) {
            // Values that differ from stage to stage and pass to pass, so
            // that a value under another stage's or column's heading shows.
            const double permeate = stageFeed * (0.11 + 0.001 * s);
            Stage stage{s,
                        {Long("stage", "element.count", 8), Long("stage", "vessels", 13 - s + p),
                         Double("stage", "feed.flow", "m3/h", stageFeed),
                         Double("stage", "permeate.flow", "m3/h", permeate),
                         Double("stage", "recovery", "%", 100 * permeate / stageFeed),
                         Double("stage", "feed.pressure", "bar", 15.4 - 0.31 * s - 1.7 * (p - 1))},
                        8};
            for (size_t i = 0; i < std::size(ions); ++i) {
                const std::string ion = ions[i];
                const double feedValue = 1811.01 / static_cast<double>(i + 1) + 40.0 * s + 7.0 * p;
                stage.details.push_back({"stage", "feed." + ion, "double", "mg/l", Number(feedValue)});
                stage.details.push_back({"stage", "permeate." + ion, "double", "mg/l", Number(feedValue * 0.012)});
                stage.details.push_back(
                    {"stage", "concentrate." + ion, "double", "mg/l", Number(feedValue * 1.13 + 0.01 * s)});
            }
            pass.stages.push_back(std::move(stage));
            stageFeed -= permeate;
        }
        flow *= 0.72;
    }
    return part;
}

Part Ultrafiltration(const std::string& remark) {
    Part part{"UF", "Ultrafiltration", {}, {}};
    part.details = {Text("project", "mtype", "UF"),
                    Text("project", "title", "Ultrafiltration"),
                    Double("system", "feed.flow", "m3/h", 120.0),
                    Double("system", "permeate.flow", "m3/h", 110.0),
                    Double("system", "recovery", "%", 91.67),
                    Long("system", "modules", 24),
                    Text("system", "module.type", "UFX-77 hollow fibre"),
                    Double("system", "temperature", "°C", 14.0),
                    Double("system", "tmp", "bar", 0.40),
                    Double("system", "feed.pressure", "bar", 2.1),
                    Double("system", "backwash.flow", "m3/h", 35.0),
                    Double("system", "backwash.interval", "min", 45.0),
                    Double("system", "ceb.interval", "h", 24.0),
                    Double("system", "net.flow", "m3/h", 108.2)};
    if (!remark.empty()) part.details.push_back(Text("system", "remark", remark));
    for (const Detail& d : Messages()) part.details.push_back(d);
    // The values of its three drawings.
    const Details drawings = {Double("uf", "feed", "m3/h", 120.0),
                              Double("uf", "bw", "m3/h", 35.0),
                              Double("uf", "treated", "m3/h", 110.0),
                              Double("uf", "airscour", "Nm3/h", 12.0),
                              Text("uf", "acid", "HCl"),
                              Double("uf", "acidtank", "m3", 2.0),
                              Double("uf", "acidflow", "l/h", 3.0),
                              Text("uf", "base", "NaOH"),
                              Double("uf", "basetank", "m3", 4.0),
                              Double("uf", "baseflow", "l/h", 5.0),
                              Text("uf", "chlorite", "NaOCl"),
                              Double("uf", "chloritetank", "m3", 6.0),
                              Double("uf", "chloriteflow", "l/h", 0.04)};
    part.details.insert(part.details.end(), drawings.begin(), drawings.end());
    return part;
}

/// A remark of about 4,000 characters in numbered sentences.
std::string LongRemark() {
    std::string remark;
    for (int s = 1; remark.size() < 4000; ++s)
        remark += fmt::format("Remark {} on the plant: the filtrate tank {} is rinsed after each {} cycles. ", s, s,
                              s % 7 + 2);
    remark.pop_back();
    return remark;
}

/// A title of 300 characters, its words of the project's kind.
std::string LongTitle() {
    const char* const words[] = {"Nordwerk", "Water",   "treatment", "works",  "ultrafiltration", "ahead",    "of",
                                 "reverse",  "osmosis", "for",       "the",    "harbour",         "district", "stage",
                                 "three",    "and",     "its",       "reserve"};
    std::string title;
    for (size_t w = 0; title.size() < 300; ++w) title += std::string(words[w % std::size(words)]) + " ";
    title.resize(300);
    while (title.back() == ' ') title.back() = 'x';
    return title;
}

/// A Hebrew customer with a Latin product name every fourth word.
std::string RightToLeftCustomer() {
    const char* const hebrew[] = {"מפעל", "התפלה", "צפון", "מערכת", "טיפול", "מים", "תחנת", "שאיבה", "מרכזית"};
    const char* const latin[] = {"AquaPure", "ClearFlow", "HydroMax", "BlueLine"};
    std::string text;
    for (int w = 0, h = 0, l = 0; w < 24; ++w) {
        if (w) text += ' ';
        text += w % 4 == 3 ? latin[l++ % std::size(latin)] : hebrew[h++ % std::size(hebrew)];
    }
    return text;
}

struct Row {
    std::string name;
    std::string unitSystem;
    std::function<Project()> make;
    bool german = false; ///< printed in German, else English
};

/// A row as googletest names it in its messages.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

Project Make(const std::string& name, const Part& part, int feeds, const ProjectTexts& texts = {}) {
    Project project;
    project.name = name;
    project.general = GeneralDetails(part.module, texts);
    project.waters = Waters(feeds);
    project.part = part;
    return project;
}

std::vector<Row> Rows() {
    std::vector<Row> rows;
    const auto both = [&rows](const std::string& name, std::function<Project()> make) {
        rows.push_back({name + "_iso", "iso", make});
        rows.push_back({name + "_us", "us", make});
    };
    // In German too, the projects of every module: the words from the
    // catalogue, numbers with a decimal comma.
    const auto german = [&rows](const std::string& name, std::function<Project()> make) {
        rows.push_back({name + "_iso_german", "iso", make, true});
        rows.push_back({name + "_us_german", "us", make, true});
    };
    both("ion_exchange", [] { return Make("ion exchange", IonExchange(), 1); });
    german("ion_exchange", [] { return Make("ion exchange", IonExchange(), 1); });
    german("ro_two_passes", [] { return Make("RO, two passes", ReverseOsmosis(2, false), 2); });
    german("ro_stage_analyses",
           [] { return Make("RO, stages with their analyses", ReverseOsmosis(1, false, true), 1); });
    german("closed_circuit", [] { return Make("closed-circuit RO", ReverseOsmosis(1, true), 1); });
    german("ultrafiltration", [] { return Make("ultrafiltration", Ultrafiltration({}), 1); });
    both("ro_one_pass", [] { return Make("RO, one pass", ReverseOsmosis(1, false), 3); });
    both("ro_two_passes", [] { return Make("RO, two passes", ReverseOsmosis(2, false), 1); });
    both("ro_three_passes", [] { return Make("RO, three passes", ReverseOsmosis(3, false), 2); });
    both("ro_four_passes", [] { return Make("RO, four passes", ReverseOsmosis(4, false), 3); });
    both("ro_stage_analyses", [] { return Make("RO, stages with their analyses", ReverseOsmosis(1, false, true), 1); });
    both("ro_large",
         [] { return Make("RO, four passes of twelve stages with their analyses", LargeReverseOsmosis(), 3); });
    both("closed_circuit", [] { return Make("closed-circuit RO", ReverseOsmosis(1, true), 1); });
    both("ultrafiltration", [] { return Make("ultrafiltration", Ultrafiltration({}), 1); });
    both("long_texts", [] {
        ProjectTexts texts;
        texts.title = LongTitle();
        texts.customer = "Zweckverband Wasserversorgung Nordwerk-Harbour und Umland, Betriebsteil Ost 7";
        texts.location = "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch";
        return Make("long texts", Ultrafiltration(LongRemark()), 1, texts);
    });
    both("right_to_left", [] {
        ProjectTexts texts;
        texts.customer = RightToLeftCustomer();
        return Make("right-to-left customer", ReverseOsmosis(2, false), 1, texts);
    });
    return rows;
}

// ---- The trees the project model writes --------------------------------------------

void Add(DetailList& list, const Detail& d) {
    const wxString cls = wxString::FromUTF8(d.cls), name = wxString::FromUTF8(d.name);
    const wxString value = wxString::FromUTF8(d.value);
    list.AddDetail(cls + "/" + name,
                   DetailData(cls, name, wxString::FromUTF8(d.type), wxString::FromUTF8(d.unit), value, 0, value));
}

void AddAll(DetailList& list, const Details& details) {
    for (const Detail& d : details) Add(list, d);
}

wxXmlNode* Root() { return new wxXmlNode(wxXML_ELEMENT_NODE, wxS("delvaris")); }

wxXmlNode* GeneralTree(const Project& project, modeltest::RecordingLogger& logger) {
    ProjectData data(UserProfile("Read back", "Delvaris test", "test@example.org"), LoggerRef(logger));
    AddAll(*data.GetDetails(), project.general);
    for (size_t w = 0; w < project.waters.size(); ++w)
        AddAll(*data.InsertLiquid(static_cast<long>(w))->GetDetails(), project.waters[w]);
    EXPECT_TRUE(data.ExtractInfo());
    wxXmlNode* root = Root();
    data.Save(root);
    return root;
}

wxXmlNode* PartTree(const Part& part, modeltest::RecordingLogger& logger) {
    const UserProfile profile("Read back", "Delvaris test", "test@example.org");
    wxXmlNode* root = Root();
    if (part.passes.empty()) {
        ProjectData data(profile, LoggerRef(logger));
        AddAll(*data.GetDetails(), part.details);
        data.Save(root);
        return root;
    }
    ROProjectData data(profile, LoggerRef(logger));
    AddAll(*data.GetDetails(), part.details);
    for (size_t p = 0; p < part.passes.size(); ++p) {
        PassData* pass = data.InsertPass(static_cast<long>(p + 1));
        AddAll(*pass->GetDetails(), part.passes[p].details);
        for (const Stage& s : part.passes[p].stages) {
            StageData* stage = pass->InsertStage(s.id);
            AddAll(*stage->GetDetails(), s.details);
            for (long e = 1; e <= s.elements; ++e) {
                const double flow = 1.9 - 0.12 * static_cast<double>(e) + 0.01 * static_cast<double>(s.id);
                AddAll(*stage->GetElementDetails(stage->InsertElement(e)->GetId()),
                       {Double("element", "permeate.flow", "m3/h", flow)});
            }
        }
    }
    data.Save(root);
    return root;
}

// ---- What the project holds, read from the trees the report gets ------------------

/// One detail of a tree and where it stands.
struct Entry {
    std::string cls, name, type, unit, value;
    long liquid = -1;  ///< the water's id
    long pass = 0;     ///< the pass's place (from 1), 0 outside passes
    long stage = -1;   ///< the stage's id
    long element = -1; ///< the element's id

    std::string Where() const {
        std::string where;
        if (liquid >= 0) where += fmt::format("water {} ", liquid);
        if (pass > 0) where += fmt::format("pass {} ", pass);
        if (stage >= 0) where += fmt::format("stage {} ", stage);
        if (element >= 0) where += fmt::format("element {} ", element);
        return where + cls + "/" + name;
    }
};

std::string Attribute(const wxXmlNode* node, const char* name) {
    return node->GetAttribute(wxString::FromUTF8(name)).utf8_string();
}

void Collect(const wxXmlNode* node, Entry at, std::vector<Entry>& entries) {
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        const wxString name = child->GetName();
        Entry inner = at;
        long id = 0;
        child->GetAttribute(wxS("id")).ToLong(&id);
        if (name == wxS("detail")) {
            Entry e = at;
            e.cls = Attribute(child, "class");
            e.name = Attribute(child, "name");
            e.type = Attribute(child, "type");
            e.unit = Attribute(child, "unit");
            e.value = Attribute(child, "value");
            entries.push_back(std::move(e));
            continue;
        }
        if (name == wxS("liquid")) inner.liquid = id;
        if (name == wxS("pass")) {
            long place = 0;
            for (const wxXmlNode* p = node->GetChildren(); p; p = p->GetNext())
                if (p->GetName() == wxS("pass")) {
                    ++place;
                    if (p == child) break;
                }
            inner.pass = place;
        }
        if (name == wxS("stage")) inner.stage = id;
        if (name == wxS("element")) inner.element = id;
        Collect(child, inner, entries);
    }
}

std::vector<Entry> Entries(const wxXmlNode* root) {
    std::vector<Entry> entries;
    Collect(root, Entry{}, entries);
    return entries;
}

/// Where the appendix says a detail stands: the numbered elements that
/// hold it, outermost first ("pass 2, stage 1, element 3"), a cycle stage
/// as the stage page names it ("Cycle 2.1, element 3" for stage 101 of pass
/// 2; the projects have stages from 101 on in closed-circuit passes alone);
/// nothing for a detail of the tree's top. The projects number their passes
/// from 1 in their order.
std::string PlaceOf(const Entry& e) {
    std::string place;
    const auto add = [&place](const char* element, long id) {
        place += fmt::format("{}{} {}", place.empty() ? "" : ", ", W(element), id);
    };
    if (e.liquid >= 0) add("liquid", e.liquid);
    if (e.stage > 100 && e.pass > 0)
        place += fmt::format("{}{} {}.{}", place.empty() ? "" : ", ", W("Cycle"), e.pass, e.stage - 100);
    else if (e.pass > 0)
        add("pass", e.pass);
    if (e.stage >= 0 && e.stage <= 100) add("stage", e.stage);
    if (e.element >= 0) add("element", e.element);
    return place;
}

bool IsNumber(const Entry& e) { return e.type == "double" || e.type == "long"; }

/// The unit a detail is printed with in the unit system: the converter's
/// label, none for a detail without a unit.
std::string ShownUnit(const Entry& e, const std::string& system) {
    if (!IsNumber(e) || e.unit.empty() || e.unit == "n/a") return {};
    return UnitSystemManager::GetUnit(e.unit, system, false);
}

bool HasUnit(const Entry& e, const std::string& system) { return !ShownUnit(e, system).empty(); }

double Converted(const Entry& e, const std::string& system) {
    return UnitSystemManager::FromISO(e.unit, system, std::stod(e.value));
}

/// What is wrong with a number printed for a detail; empty when it is the
/// detail's value converted, rounded to the digits printed, with the
/// converter's unit. Beside the rounding, the catalogue's factors may differ
/// from another writing of them in the seventh digit.
std::string Wrong(double printed, int decimals, const std::string& unit, const Entry& e, const std::string& system) {
    const double expected = Converted(e, system);
    const std::string expectedUnit = ShownUnit(e, system);
    const double half = 0.5 * std::pow(10.0, -decimals);
    std::string wrong;
    if (unit != expectedUnit || std::abs(printed - expected) > half + 1e-6 * std::abs(expected) ||
        (printed == 0 && expected != 0))
        wrong = fmt::format("{}: the project's {} {} is {} {}", e.Where(), e.value, e.unit,
                            Number(expected, std::max(decimals, 2)), expectedUnit);
    return wrong;
}

// ---- The report -------------------------------------------------------------------

class EnglishParser : public IPOParser {
public:
    std::string GetTranslation(const std::string&, const std::string&) const override { return {}; }
};

class EnglishProvider : public ITranslationProvider {
public:
    std::string Translate(const std::string&) const override { return {}; }
};

class PlainFormatter : public MessageTextFormatter {
public:
    std::string Format(const std::string&, const std::string& text, const std::string&) override { return text; }
};

/// What the plant drawing of the first page shows of the project: its texts
/// as the host fills them in, in the unit system.
std::vector<std::pair<wxString, std::string>> PlantValues(const Project& project, const std::string& system) {
    std::vector<std::pair<wxString, std::string>> values;
    for (const Detail& d : project.part.details)
        if (d.cls == "system" && (d.name == "feed.flow" || d.name == "permeate.flow")) {
            // One decimal, as the host writes them into drawings.
            const Entry e{d.cls, d.name, d.type, d.unit, d.value};
            values.push_back({d.name == "feed.flow" ? wxS("T_FEED") : wxS("T_PERMEATE"),
                              Number(Converted(e, system), 1) + " " + ShownUnit(e, system)});
        }
    return values;
}

struct Report {
    std::string pdf;
    std::unique_ptr<wxXmlNode> tree; ///< the report tree of the same input, for the drawings' values
    std::vector<Entry> general, part;
};

ProjectDataToXmlConverter::Input InputOf(const Project& project, const std::string& system,
                                         modeltest::RecordingLogger& logger) {
    ProjectDataToXmlConverter::Input input;
    input.root = GeneralTree(project, logger);
    input.modules = {{PartTree(project.part, logger), wxString::FromUTF8(project.part.module)}};
    input.unitSystem = wxString::FromUTF8(system);
    input.decimalSeparator = wxString(Separator());
    input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
    return input;
}

Report MakeReport(const Project& project, const std::string& system) {
    modeltest::RecordingLogger logger;
    Report report;
    const std::vector<ProjectDataToXmlConverter::ActiveReport> parts{{project.part.module, -1, "module_report.xsl"}};
    {
        ProjectDataToXmlConverter::Input input = InputOf(project, system, logger);
        // The drawings' values as the tree gives them, with a point.
        input.decimalSeparator = wxS(".");
        report.general = Entries(input.root);
        report.part = Entries(input.modules[0].root);
        report.tree = ProjectDataToXmlConverter(input, parts).GetAsXml();
    }
    ProjectDataToXmlConverter::Input input = InputOf(project, system, logger);
    wxString uuid;
    for (const Entry& e : report.general)
        if (e.cls == "project" && e.name == "prj.uuid") uuid = wxString::FromUTF8(e.value);
    DelvarisReportConfig config;
    const Entry* title = nullptr;
    for (const Entry& e : report.general)
        if (e.name == "prj.title") title = &e;
    config.longTitle = title ? wxString::FromUTF8(title->value) : wxString();
    config.shortTitle = wxS("Design report");
    config.versionInfo = wxS("6.0");
    config.unitSystem = wxString::FromUTF8(system);
    config.author = wxS("J. Miller");
    config.projectNumber = wxString::FromUTF8(kProjectNumber);
    config.projectTitle = config.longTitle;
    config.projectAgent = wxString::FromUTF8(kAgent);
    config.resourceDirectory = input.xsltDirectory;
    config.font = {wxS("UTF"), wxS("DejaVu Sans")};
    config.diagramFactory = std::make_unique<DelvarisReportDiagramFactory>();
    config.messageFormatter = std::make_unique<PlainFormatter>();
    std::vector<std::shared_ptr<TextReplaceMapping>> values;
    for (const auto& [id, text] : PlantValues(project, system))
        values.push_back(std::make_shared<StaticReplaceMapping>(id, wxString::FromUTF8(text)));
    config.projectGraphics[uuid] = {SvgGraphicInfo<ArchiveLoadPolicy>(
        "svg/plant.svg", (testsupport::SourceDir() / "data").string() + "/", system, values)};
    const EnglishProvider english;
    const EnglishParser englishParser;
    const ITranslationProvider& provider = gGerman ? static_cast<const ITranslationProvider&>(*gGerman) : english;
    const IPOParser& parser = gGerman ? static_cast<const IPOParser&>(*gGerman) : englishParser;
    ReportController controller(input, std::move(config), provider);
    const wxMemoryOutputStream& out = controller.CreateReportTranslated(parts, parser, gGerman ? "de_DE" : "en_GB");
    report.pdf.assign(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength());
    return report;
}

// ---- Reading it -------------------------------------------------------------------

/// What one check found, said once a check with its first findings.
class Findings {
public:
    void Add(const std::string& check, std::string what) { m_found[check].push_back(std::move(what)); }
    void AddAll(const std::string& check, const std::vector<std::string>& what) {
        for (const std::string& w : what) Add(check, w);
    }
    /// The findings of a check, at most `shown` of them and how many more.
    std::string Of(const std::string& check, size_t shown = 12) const {
        const auto it = m_found.find(check);
        if (it == m_found.end()) return {};
        std::string text;
        for (size_t i = 0; i < it->second.size() && i < shown; ++i) text += "\n  " + it->second[i];
        if (it->second.size() > shown) text += fmt::format("\n  ... and {} more", it->second.size() - shown);
        return text;
    }

private:
    std::map<std::string, std::vector<std::string>> m_found;
};

struct Section {
    std::string heading;
    int first = 0, last = 0; ///< pages, from 1
};

/// The report's sections: each starts with its heading as the first line of
/// a page's body and goes on to the next one's; a page the section goes on
/// to that opens with the section's heading again is one of its pages.
std::vector<Section> Sections(const Document& document, const std::vector<std::string>& headings) {
    std::vector<Section> sections;
    for (const Page& page : document.pages) {
        std::string first;
        for (const Line& line : page.lines) {
            if (line.box.y0 < kBodyTop) continue;
            for (size_t w = 0; w < line.words.size(); ++w) first += (w ? " " : "") + line.words[w].text;
            break;
        }
        const bool again = !sections.empty() && sections.back().heading == first &&
                           sections.back().last + 1 == page.number;
        if (!again && std::find(headings.begin(), headings.end(), first) != headings.end())
            sections.push_back({first, page.number, page.number});
        else if (!sections.empty())
            sections.back().last = page.number;
    }
    return sections;
}

const Section* Find(const std::vector<Section>& sections, const std::string& heading) {
    for (const Section& s : sections)
        if (s.heading == heading) return &s;
    return nullptr;
}

/// The labels of the units the projects' values carry (those of
/// report_units.sql), a number followed by one of them is a number with a unit.
std::vector<std::string> UnitLabels(const std::string& system) {
    std::vector<std::string> labels;
    for (const char* unit : {"m3/h", "bar", "°C", "m3", "%", "meq/l", "mg/l", "Nm3/h", "l/h", "h", "min"})
        labels.push_back(UnitSystemManager::GetUnit(std::string(unit), system, false));
    // The other system's too: a number printed with the wrong system's unit
    // is a number with a unit all the same.
    const std::string other = system == "us" ? "iso" : "us";
    for (const char* unit : {"m3/h", "bar", "°C", "m3"})
        labels.push_back(UnitSystemManager::GetUnit(std::string(unit), other, false));
    return labels;
}

std::string Joined(const std::vector<Word>& words) {
    std::string text;
    for (const Word& w : words) text += (text.empty() ? "" : " ") + w.text;
    return text;
}

std::string Shortened(const std::string& text, size_t most = 90) {
    if (text.size() <= most) return text;
    size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + " [...]";
}

/// The characters (code points) of a UTF-8 text.
size_t Characters(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void CheckReading(Findings& found, const std::string& what, const Reading& reading) {
    if (reading.whole || reading.cut) return;
    found.Add("texts", what + ": " + reading.problem + "; read: '" + Shortened(reading.shown) + "'");
}

/// The headings of a water's ion table's columns of concentrations and of
/// its table of other values; a number stands in a column when its right
/// end lies within this of the column heading's.
std::string EquivalentColumn() { return W("Equivalent concentration"); }
std::string MassColumn() { return W("Mass concentration"); }
std::string PropertyColumn() { return W("Property"); }

/// Where a design value stands as an engineer reads a plant: what it is
/// built of, its flows, its pressures, its recovery, its other figures,
/// its analyses. Each group before the next on the design page.
int DesignGroup(const std::string& name) {
    const auto endsWith = [&name](const std::string& tail) { return name == tail || name.ends_with("." + tail); };
    if (name == "vessels" || name == "elements" || name == "modules" || endsWith("type") || endsWith("volume") ||
        endsWith("area"))
        return 0;
    if (endsWith("flow") || name == "flux" || name == "throughput") return 1;
    if (endsWith("pressure") || name == "tmp" || name == "pressure.drop") return 2;
    if (name == "recovery") return 3;
    if (endsWith("tds")) return 5;
    return 4;
}

/// The anions of a water's table, which an analysis lists after its
/// cations.
const std::set<std::string> kAnions = {"Cl", "SO4", "CO3", "HCO3", "NO3", "NO2", "F", "SiO2", "B", "PO4", "Br"};

constexpr double kColumnSlack = 3.0;

/// Where the words of `text` end on the line, where they stand on it in a
/// row.
std::optional<double> EndOf(const Line& line, const std::string& text) {
    const std::vector<std::string> words = readback::WordsOf(text);
    for (size_t i = 0; i + words.size() <= line.words.size(); ++i) {
        size_t n = 0;
        while (n < words.size() && line.words[i + n].text == words[n]) ++n;
        if (n == words.size()) return line.words[i + n - 1].box.x1;
    }
    return std::nullopt;
}

/// A page as the eye sees it: rendered by poppler in grey at 72 dots an
/// inch (a pixel a point), white 255.
struct Rendering {
    int width = 0, height = 0;
    std::string pixels;

    /// The pixels darker than half grey within a box of points.
    int InkWithin(double x0, double y0, double x1, double y1) const {
        int ink = 0;
        for (int y = std::max(0, static_cast<int>(y0)); y < std::min(height, static_cast<int>(y1)); ++y)
            for (int x = std::max(0, static_cast<int>(x0)); x < std::min(width, static_cast<int>(x1)); ++x)
                ink += static_cast<unsigned char>(
                           pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]) < 128;
        return ink;
    }
};

/// Page `page` (from 1) of a PDF file, rendered; empty where poppler could not.
Rendering Render(const std::filesystem::path& pdf, int page, const std::filesystem::path& scratch) {
    const auto stem = scratch / fmt::format("page-{}", page);
    int status = -1;
    testsupport::RunCommand(
        fmt::format("pdftoppm -gray -r 72 -f {} -l {} -singlefile '{}' '{}'", page, page, pdf.string(), stem.string()),
        &status);
    Rendering rendering;
    if (status != 0) return rendering;
    const std::string file = testsupport::ReadFileBytes(stem.string() + ".pgm");
    // "P5", width, height, the largest value, one blank, then the pixels.
    std::istringstream head(file);
    std::string magic;
    int most = 0;
    head >> magic >> rendering.width >> rendering.height >> most;
    const auto start = static_cast<size_t>(head.tellg()) + 1;
    if (magic != "P5" || most != 255 || file.size() < start + static_cast<size_t>(rendering.width * rendering.height))
        return {};
    rendering.pixels = file.substr(start);
    return rendering;
}

/// The reading of the whole document, with the project and the report's
/// unit system, for the checks.
struct Reader {
    const Document& document;
    const Report& report;
    const Project& project;
    const std::string& system;
    std::vector<Section> sections;
    Findings found;
    /// The report as a file, for its pages' renderings, and a folder for them.
    std::filesystem::path pdfFile;
    std::filesystem::path scratch;

    std::vector<Quantity> QuantitiesOf(const Section& s) const {
        std::vector<Quantity> all;
        for (int p = s.first; p <= s.last; ++p) {
            auto some =
                readback::Quantities(document.pages[static_cast<size_t>(p - 1)], UnitLabels(system), Separator());
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }

    // -- The first page: the project table, the waters, the plant drawing.
    void Information() {
        const Section* s = Find(sections, InformationHeading());
        if (!s) {
            found.Add("sections", std::string("no page starts with '") + InformationHeading() + "'");
            return;
        }
        for (const Entry& e : report.general)
            if (e.liquid < 0 && (e.type == "string" || e.type == "date") && kLabels.count(e.name))
                CheckReading(found, "the project table's " + e.name,
                             readback::ReadTextBeside(document, Label(e.name), e.value, s->first, s->last));
        // The waters: each under its heading; each of its numbers under its
        // own label, each label once.
        std::map<long, std::map<std::string, std::vector<const Entry*>>> labelled;
        for (const Entry& e : report.general)
            if (e.liquid >= 0 && HasUnit(e, system)) labelled[e.liquid][Label(e.name)].push_back(&e);
        std::map<std::string, long> headings;
        for (const auto& [liquid, labels] : labelled) headings[WaterHeading(liquid, project.waters)] = liquid;
        std::set<std::string> drawn;
        for (const auto& [id, text] : PlantValues(project, system)) drawn.insert(text);
        std::map<const Entry*, int> printed;
        std::map<long, std::map<std::string, int>> labelsSeen;
        std::optional<long> water;
        // Where the ion table's columns of equivalent and mass
        // concentrations end (their headings and numbers stand right),
        // from its row of headings to the end of the table; a table of no
        // mass concentration has no column of them.
        bool ionTable = false;
        double equivalentEnd = 0, massEnd = 0;
        std::set<long> headed;
        std::map<int, std::string> unheaded;              // page -> its first number under no water's heading
        std::map<long, std::vector<std::string>> ionRows; // a water's ion rows in their order
        for (int p = s->first; p <= s->last; ++p) {
            const Page& page = document.pages[static_cast<size_t>(p - 1)];
            const auto quantities = readback::Quantities(page, UnitLabels(system), Separator());
            size_t q = 0;
            for (const Line& line : page.lines) {
                const auto heading = headings.find(Joined(line.words));
                if (heading != headings.end()) {
                    water = heading->second;
                    headed.insert(heading->second);
                    ionTable = false;
                }
                const auto equivalent = EndOf(line, EquivalentColumn()), mass = EndOf(line, MassColumn());
                if (equivalent) {
                    ionTable = true;
                    equivalentEnd = *equivalent;
                    massEnd = mass ? *mass : -1e9;
                }
                if (EndOf(line, PropertyColumn())) ionTable = false;
                for (; q < quantities.size() && quantities[q].numberWord.box.y0 <= line.box.y1; ++q) {
                    const Quantity& quantity = quantities[q];
                    const std::string shown = quantity.number + " " + quantity.unit;
                    if (drawn.count(shown)) continue; // the plant drawing's
                    const std::string at = Describe(quantity);
                    if (!water) {
                        if (!unheaded.count(p)) unheaded[p] = at;
                        continue;
                    }
                    // An ion's number is read by its column: its mass
                    // concentration ("na.mgl") or its equivalent one.
                    const char* column = nullptr;
                    if (ionTable) {
                        const double right = quantity.unitWord.box.x1;
                        if (std::abs(right - massEnd) < kColumnSlack)
                            column = ".mgl";
                        else if (std::abs(right - equivalentEnd) < kColumnSlack)
                            column = ".meql";
                    }
                    ++labelsSeen[*water][quantity.rowLabel + (column ? column : "")];
                    if (column) {
                        // Its cations before its anions.
                        std::vector<std::string>& ions = ionRows[*water];
                        if (ions.empty() || ions.back() != quantity.rowLabel) ions.push_back(quantity.rowLabel);
                    }
                    const auto& labels = labelled[*water];
                    const auto entries = labels.find(quantity.rowLabel);
                    if (entries == labels.end()) {
                        found.Add("values", at + " of " + WaterHeading(*water, project.waters) +
                                                " stands under a label that names no value of the water");
                        continue;
                    }
                    const Entry* chosen = entries->second.front();
                    if (column) {
                        chosen = nullptr;
                        for (const Entry* candidate : entries->second)
                            if (candidate->name.ends_with(column)) chosen = candidate;
                        if (!chosen) {
                            found.Add("values", at + " of " + WaterHeading(*water, project.waters) +
                                                    " stands in the column of " +
                                                    (column == std::string(".mgl") ? "mass" : "equivalent") +
                                                    " concentrations, where the water has no such value");
                            continue;
                        }
                    } else if (ionTable) {
                        found.Add("values", at + " of " + WaterHeading(*water, project.waters) +
                                                " stands in no column of the ion table");
                        continue;
                    }
                    const Entry& e = *chosen;
                    ++printed[&e];
                    const std::string wrong = Wrong(quantity.value, quantity.decimals, quantity.unit, e, system);
                    if (!wrong.empty()) found.Add("values", at + ": " + wrong);
                }
            }
        }
        for (const auto& [page, first] : unheaded)
            found.Add("waters", fmt::format("p{}: numbers stand under no water's heading, the first {}", page, first));
        for (const auto& [liquid, labels] : labelled) {
            if (!headed.count(liquid))
                found.Add("waters", "no heading '" + WaterHeading(liquid, project.waters) + "' for water " +
                                        std::to_string(liquid));
            for (const auto& [label, entries] : labels)
                // Each of an ion's concentrations in its column; of another
                // label the first value.
                for (const Entry* entry : entries)
                    if (headed.count(liquid) && !printed.count(entry) &&
                        (entry == entries.front() || entry->name.ends_with(".mgl")))
                        found.Add("values", entry->Where() + " is not printed under '" + label + "' of " +
                                                WaterHeading(liquid, project.waters));
        }
        for (const auto& [liquid, ions] : ionRows)
            for (size_t i = 1; i < ions.size(); ++i)
                if (kAnions.count(ions[i - 1]) && !kAnions.count(ions[i]))
                    found.Add("order", fmt::format("{}: the cation {} stands below the anion {}",
                                                   WaterHeading(liquid, project.waters), ions[i], ions[i - 1]));
        for (const auto& [liquid, seen] : labelsSeen)
            for (const auto& [label, times] : seen)
                if (times > 1)
                    found.Add("waters", fmt::format("{} labels {} of its numbers '{}'",
                                                    WaterHeading(liquid, project.waters), times, label));
        LabelsOnce(*s);
        // The plant drawing's values, whole on the page.
        for (const std::string& text : drawn) {
            bool whole = false;
            for (int p = s->first; p <= s->last && !whole; ++p)
                whole = readback::PageText(document.pages[static_cast<size_t>(p - 1)]).find(text) != std::string::npos;
            if (!whole) found.Add("drawings", "the plant drawing's '" + text + "' is not printed");
        }
    }

    // In each table (a run of lines without a gap between them) every
    // number stands under a label of its own.
    void LabelsOnce(const Section& s) {
        for (int p = s.first; p <= s.last; ++p) {
            const Page& page = document.pages[static_cast<size_t>(p - 1)];
            std::map<std::string, int> seen;
            double bottom = 0;
            for (const Quantity& q : readback::Quantities(page, UnitLabels(system), Separator())) {
                if (q.inGrid || q.rowLabel.empty()) continue;
                if (q.numberWord.box.y0 - bottom > q.numberWord.box.Height()) {
                    for (const auto& [label, times] : seen)
                        if (times > 1)
                            found.Add("labels",
                                      fmt::format("p{}: a table labels {} of its numbers '{}'", p, times, label));
                    seen.clear();
                }
                bottom = q.numberWord.box.y1;
                ++seen[q.rowLabel];
            }
            for (const auto& [label, times] : seen)
                if (times > 1)
                    found.Add("labels", fmt::format("p{}: a table labels {} of its numbers '{}'", p, times, label));
        }
    }

    std::string Describe(const Quantity& q) const {
        return fmt::format("p{} '{} {}'{}", q.numberWord.page, q.number, q.unit,
                           q.rowLabel.empty() ? std::string() : " under '" + q.rowLabel + "'");
    }

    // -- A part's design page: the table of its system values, the drawings.
    void Design() {
        const std::string heading = PartHeading(project.part.title, "design");
        const Section* s = Find(sections, heading);
        if (!s) {
            found.Add("sections", "no page starts with '" + heading + "'");
            return;
        }
        std::map<std::string, const Entry*> labelled;
        for (const Entry& e : report.part)
            if (e.cls == "system" && e.pass == 0) labelled[Label(e.name)] = &e;
        LabelsOnce(*s);
        std::set<const Entry*> printed;
        const Entry* last = nullptr; // the value printed above
        for (const Quantity& q : QuantitiesOf(*s)) {
            const auto it = labelled.find(q.rowLabel);
            if (it == labelled.end()) {
                found.Add("values", Describe(q) + " on the design page names no system value of the part");
                continue;
            }
            printed.insert(it->second);
            const std::string wrong = Wrong(q.value, q.decimals, q.unit, *it->second, system);
            if (!wrong.empty()) found.Add("values", Describe(q) + ": " + wrong);
            if (last && DesignGroup(last->name) > DesignGroup(it->second->name))
                found.Add("order", Describe(q) + " stands below '" + Label(last->name) + "' on the design page");
            last = it->second;
        }
        for (const auto& [label, e] : labelled) {
            if (HasUnit(*e, system) && !printed.count(e))
                found.Add("values", e->Where() + " is not printed under '" + label + "' on the design page");
            if (e->type == "string")
                CheckReading(found, "the design table's " + e->name,
                             readback::ReadTextBeside(document, label, e->value, s->first, s->last));
        }
        // Each pass's drawing, headed by its label, on the page: the label
        // found, and under each of its places the drawing's ink (a pass's
        // drawing carries no words of its own), from just below the label
        // as far as a drawing's top reaches and as wide as a drawing.
        std::map<int, Rendering> rendered;
        for (long pass = 1; pass <= static_cast<long>(project.part.passes.size()); ++pass) {
            bool shown = false;
            for (int p = s->first; p <= s->last; ++p)
                for (const Line& line : document.pages[static_cast<size_t>(p - 1)].lines)
                    for (size_t w = 0; w + 1 < line.words.size(); ++w) {
                        const Word& first = line.words[w];
                        if (first.text + " " + line.words[w + 1].text != PassLabel(pass) ||
                            line.words[w + 1].box.x1 > document.pages[static_cast<size_t>(p - 1)].width)
                            continue;
                        shown = true;
                        if (!rendered.count(p)) rendered[p] = Render(pdfFile, p, scratch);
                        const Rendering& page = rendered[p];
                        if (page.pixels.empty()) {
                            found.Add("drawings", fmt::format("p{} could not be rendered", p));
                            continue;
                        }
                        if (page.InkWithin(first.box.x0 - kDrawingBeside, first.box.y1 + 1,
                                           first.box.x0 + kDrawingWidth, first.box.y1 + kDrawingBelow) < kDrawingInk)
                            found.Add("drawings",
                                      "no drawing under '" + PassLabel(pass) + "' at " + readback::Describe(first));
                    }
            if (!shown) found.Add("drawings", "the design pages show no '" + PassLabel(pass) + "' over its drawing");
        }
        Overview(*s);
    }

    // The overview drawing of reverse osmosis shows the chemical each pass's
    // pH is adjusted with beneath the pass's label: the first two passes'
    // at least, each beneath its own label (the nearest above it).
    void Overview(const Section& s) {
        if (project.part.passes.empty()) return;
        struct Shown {
            long pass;
            const Word* word;
        };
        std::vector<Shown> labels;
        std::vector<const Word*> words;
        for (int p = s.first; p <= s.last; ++p)
            for (const Line& line : document.pages[static_cast<size_t>(p - 1)].lines)
                for (size_t w = 0; w < line.words.size(); ++w) {
                    words.push_back(&line.words[w]);
                    for (long pass = 1;
                         w + 1 < line.words.size() && pass <= static_cast<long>(project.part.passes.size()); ++pass)
                        if (line.words[w].text + " " + line.words[w + 1].text == PassLabel(pass))
                            labels.push_back({pass, &line.words[w]});
                }
        const auto middle = [](const Word* w) { return (w->box.x0 + w->box.x1) / 2; };
        for (const Entry& e : report.part) {
            if (e.cls != "overview" || e.name != "chemical") continue;
            const Word* shown = nullptr;
            for (const Word* w : words)
                if (w->text == e.value) shown = w;
            if (!shown) {
                if (e.pass <= kOverviewPasses)
                    found.Add("drawings", e.Where() + " '" + e.value + "' is not in the overview drawing");
                continue;
            }
            const Shown* nearest = nullptr;
            for (const Shown& label : labels)
                if (label.word->page == shown->page && label.word->box.y1 <= shown->box.y0 &&
                    shown->box.y0 - label.word->box.y1 < kOverviewLabelAbove &&
                    (!nearest ||
                     std::abs(middle(label.word) - middle(shown)) < std::abs(middle(nearest->word) - middle(shown))))
                    nearest = &label;
            if (nearest && nearest->pass != e.pass)
                found.Add("drawings", e.Where() + " '" + e.value + "' stands beneath '" + PassLabel(nearest->pass) +
                                          "' in the overview drawing");
        }
    }

    // -- The stage tables: a number under its column's heading, in the row of its stage.
    void Stages() {
        if (project.part.passes.empty()) return;
        const std::string heading = PartHeading(project.part.title, "stages");
        const Section* s = Find(sections, heading);
        if (!s) {
            found.Add("sections", "no page starts with '" + heading + "'");
            return;
        }
        // (table, row, column) -> the detail. A heading wider than its
        // column is wrapped, a word broken where the column ends
        // ("concentrate.hco" over "3"): headings are compared without
        // their blanks.
        const auto unbroken = [](std::string heading) {
            heading.erase(std::remove(heading.begin(), heading.end(), ' '), heading.end());
            return heading;
        };
        std::map<std::tuple<std::string, std::string, std::string>, const Entry*> cells;
        std::map<std::pair<long, long>, int> places; // (pass, stage id) -> place among its kind
        for (const Entry& e : report.part) {
            if (e.stage < 0 || e.element >= 0) continue;
            const bool cycle = e.stage > 100;
            if (!places.count({e.pass, e.stage})) {
                int place = 0;
                for (const auto& [key, p] : places)
                    if (key.first == e.pass && (key.second > 100) == cycle) place = std::max(place, p);
                places[{e.pass, e.stage}] = place + 1;
            }
            const std::string row = StageRow(e.pass, cycle ? e.stage - 100 : places[{e.pass, e.stage}]);
            std::string column = Label(e.name);
            if (e.cls != (cycle ? "cycle" : "stage")) column += " (" + e.cls + ")";
            if (HasUnit(e, system)) cells[{cycle ? CycleColumn() : StageColumn(), row, unbroken(column)}] = &e;
        }
        std::set<const Entry*> printed;
        for (int p = s->first; p <= s->last; ++p) {
            const Page& page = document.pages[static_cast<size_t>(p - 1)];
            for (const Quantity& q : readback::Quantities(page, UnitLabels(system), Separator())) {
                std::string table;
                for (const Line& line : page.lines)
                    if (line.box.y1 <= q.numberWord.box.y0 && !line.words.empty() &&
                        (line.words.front().text == StageColumn() || line.words.front().text == CycleColumn()))
                        table = line.words.front().text;
                const auto it = cells.find({table, q.rowFirst, unbroken(q.heading)});
                const std::string at = fmt::format("p{} '{} {}' in row '{}' of the {} table under '{}'",
                                                   q.numberWord.page, q.number, q.unit, q.rowFirst, table, q.heading);
                if (it == cells.end()) {
                    found.Add("values", at + " names no value of a stage");
                    continue;
                }
                printed.insert(it->second);
                const std::string wrong = Wrong(q.value, q.decimals, q.unit, *it->second, system);
                if (!wrong.empty()) found.Add("values", at + ": " + wrong);
            }
        }
        for (const auto& [cell, e] : cells)
            if (!printed.count(e))
                found.Add("values", e->Where() + " is not printed in row '" + std::get<1>(cell) + "' under '" +
                                        Label(e->name) + "'");
    }

    // -- An appendix: every detail in the order of the project, a row each,
    // its row saying which it is.
    void Appendix(const std::string& heading, const std::vector<Entry>& entries) {
        const Section* s = Find(sections, heading);
        if (!s) {
            found.Add("sections", "no page starts with '" + heading + "'");
            return;
        }
        // Rows start with a word in the column of names; a line without
        // one above them says where the rows below it stand ("pass 1,
        // stage 2"), up to the next such line, and one that starts right of
        // the names holds more of the value of the row above.
        std::optional<double> nameX;
        struct Row {
            int page;
            size_t line;
            size_t name; ///< the name's word
            std::string place;
        };
        std::vector<Row> rows;
        std::string place;
        for (int p = s->first; p <= s->last; ++p) {
            const Page& page = document.pages[static_cast<size_t>(p - 1)];
            for (size_t l = 0; l < page.lines.size(); ++l) {
                const Line& line = page.lines[l];
                if (line.box.y0 < kBodyTop) continue;
                if (!nameX) {
                    for (const Word& w : line.words)
                        if (w.text == NameColumn()) nameX = w.box.x0;
                    continue;
                }
                // The column headings again at the top of a page the rows
                // go on to.
                if (line.words.size() == 3 && line.words[1].text == NameColumn() &&
                    std::abs(line.words[1].box.x0 - *nameX) < 1.5)
                    continue;
                bool row = false;
                for (size_t w = 0; w < line.words.size() && !row; ++w)
                    if (std::abs(line.words[w].box.x0 - *nameX) < 1.5) {
                        rows.push_back({p, l, w, place});
                        row = true;
                    }
                if (!row && !line.words.empty() && line.words.front().box.x0 > *nameX + 1.5) continue;
                if (!row) place = Joined(line.words);
            }
        }
        if (!nameX) {
            found.Add("appendix", "'" + heading + "' has no column '" + NameColumn() + "'");
            return;
        }
        // Rows and details side by side; where a row is missing or one
        // more stands, the two are brought together again at the next
        // name they share.
        std::map<std::string, std::vector<size_t>> labels;
        const auto lineOf = [&](size_t r) -> const Line& {
            return document.pages[static_cast<size_t>(rows[r].page - 1)].lines[rows[r].line];
        };
        const auto nameOf = [&](size_t r) { return lineOf(r).words[rows[r].name].text; };
        const auto labelOf = [&](size_t r) {
            const Line& line = lineOf(r);
            return (rows[r].place.empty() ? "" : rows[r].place + ": ") +
                   Joined({line.words.begin(), line.words.begin() + static_cast<long>(rows[r].name) + 1});
        };
        const auto rowAt = [&](size_t r) { return fmt::format("p{} row '{}'", rows[r].page, labelOf(r)); };
        size_t r = 0, d = 0;
        constexpr size_t kWindow = 8;
        while (r < rows.size() && d < entries.size()) {
            if (nameOf(r) != entries[d].name) {
                size_t later = d + 1;
                while (later < entries.size() && later <= d + kWindow && entries[later].name != nameOf(r)) ++later;
                size_t laterRow = r + 1;
                while (laterRow < rows.size() && laterRow <= r + kWindow && nameOf(laterRow) != entries[d].name)
                    ++laterRow;
                if (later < entries.size() && later <= d + kWindow) {
                    for (; d < later; ++d)
                        found.Add("appendix", entries[d].Where() + " has no row of its own (before " + rowAt(r) + ")");
                } else if (laterRow < rows.size() && laterRow <= r + kWindow) {
                    for (; r < laterRow; ++r)
                        found.Add("appendix", rowAt(r) + " stands where " + entries[d].Where() + " was expected");
                } else {
                    found.Add("appendix", rowAt(r) + " stands where " + entries[d].Where() + " was expected");
                    ++r;
                    ++d;
                }
                continue;
            }
            const Entry& e = entries[d];
            const Line& line = lineOf(r);
            const Word& name = line.words[rows[r].name];
            labels[labelOf(r)].push_back(d);
            if (rows[r].place != PlaceOf(e))
                found.Add("appendix",
                          fmt::format("{} stands under '{}', not under '{}'", rowAt(r), rows[r].place, PlaceOf(e)));
            const std::string at = rowAt(r);
            const int page = rows[r].page;
            const size_t after = rows[r].name + 1;
            ++r;
            ++d;
            if (HasUnit(e, system)) {
                const auto quantities = readback::Quantities(document.pages[static_cast<size_t>(page - 1)],
                                                             UnitLabels(system), Separator());
                const Quantity* q = nullptr;
                for (const Quantity& candidate : quantities)
                    if (std::abs(candidate.numberWord.box.y0 - name.box.y0) < 1 &&
                        candidate.numberWord.box.x0 > name.box.x1)
                        q = &candidate;
                if (!q) {
                    found.Add("values", at + " shows no number with a unit for " + e.Where());
                    continue;
                }
                const std::string wrong = Wrong(q->value, q->decimals, q->unit, e, system);
                if (!wrong.empty()) found.Add("values", fmt::format("{} '{} {}': {}", at, q->number, q->unit, wrong));
            } else if ((e.type == "string" || e.type == "date") && !e.value.empty()) {
                const bool rtl = readback::IsRightToLeft(e.value);
                if (after >= line.words.size()) {
                    found.Add("texts", at + ": the text of " + e.Where() + " is not printed");
                    continue;
                }
                const Word& first = rtl ? line.words.back() : line.words[after];
                const Reading reading = readback::ReadText(document, first, e.value);
                CheckReading(found, "the appendix's " + e.Where(), reading);
                if (reading.cut && Characters(e.value) <= kAppendixWhole)
                    found.Add("texts", fmt::format("the appendix's {} of {} characters is cut: '{}'", e.Where(),
                                                   Characters(e.value), Shortened(reading.shown)));
            }
        }
        for (; d < entries.size(); ++d) found.Add("appendix", entries[d].Where() + " has no row in the appendix");
        for (; r < rows.size(); ++r) found.Add("appendix", rowAt(r) + " stands after the project's last detail");
        for (const auto& [label, at] : labels)
            if (at.size() > 1) {
                std::set<std::string> values;
                for (const size_t r : at) values.insert(entries[r].value);
                if (values.size() > 1)
                    found.Add("appendix", fmt::format("{} rows are labelled '{}', with {} values", at.size(), label,
                                                      values.size()));
            }
    }

    // -- The page header's title on every page, and the document's title.
    void Titles() {
        std::string title;
        for (const Detail& d : project.general)
            if (d.name == "prj.title") title = d.value;
        // The header is the same on every page: what it shows is said once,
        // with the pages that show it.
        std::map<std::string, std::pair<std::vector<int>, Reading>> shown;
        for (const Page& page : document.pages) {
            const Line* header = nullptr;
            for (const Line& line : page.lines)
                if (line.box.MiddleY() > kTitleTop && line.box.MiddleY() < kTitleBottom) header = &line;
            Reading reading;
            if (header)
                reading = readback::ReadText(document, header->words.front(), title, true);
            else
                reading.problem = "the header shows no title";
            if (reading.whole || reading.cut) continue;
            auto& [pages, first] = shown[reading.shown];
            if (pages.empty()) first = reading;
            pages.push_back(page.number);
        }
        for (const auto& [text, at] : shown) {
            std::string pages;
            for (const int p : at.first) pages += (pages.empty() ? "" : ", ") + std::to_string(p);
            CheckReading(found, "the header's title on pages " + pages, at.second);
        }
        // The document's title entry: number, title and agent.
        const std::string entry = std::string(kProjectNumber) + ": " + title + " (" + kAgent + ")";
        if (document.title != entry) {
            // A cut title keeps pieces of the entry, each where a mark shows
            // what was left out.
            const std::string mark = "…";
            bool right = document.title.find(mark) != std::string::npos;
            size_t from = 0, at = 0;
            while (right && at <= document.title.size()) {
                const size_t end = std::min(document.title.find(mark, at), document.title.size());
                const std::string piece = document.title.substr(at, end - at);
                const size_t where = entry.find(piece, from);
                right = where != std::string::npos;
                from = right ? where + piece.size() : from;
                at = end + mark.size();
            }
            if (!right)
                found.Add("texts", "the document's title '" + Shortened(document.title, 400) +
                                       "' is neither the project's nor a cut of it with a mark");
        }
    }

    // -- The values the stylesheets hand to the drawings.
    void Drawings() {
        std::vector<const wxXmlNode*> diagrams;
        std::function<void(const wxXmlNode*)> walk = [&](const wxXmlNode* node) {
            for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
                if (child->GetName() == wxS("diagram")) diagrams.push_back(child);
                walk(child);
            }
        };
        walk(report.tree.get());
        long passDiagram = 0;
        for (const wxXmlNode* diagram : diagrams) {
            const std::string type = Attribute(diagram, "type");
            if (type == "pass") ++passDiagram;
            for (const wxXmlNode* p = diagram->GetChildren(); p; p = p->GetNext()) {
                if (p->GetName() != wxS("parameter")) continue;
                const std::string name = Attribute(p, "name"), value = Attribute(p, "value");
                if (type == "pass" && name == "stage.count" &&
                    passDiagram <= static_cast<long>(project.part.passes.size())) {
                    long stages = 0;
                    for (const Stage& stage : project.part.passes[static_cast<size_t>(passDiagram - 1)].stages)
                        stages += stage.id <= 100;
                    if (value != std::to_string(stages))
                        found.Add("drawings", fmt::format("the drawing of pass {} is handed {} stages; the pass has {}",
                                                          passDiagram, value, stages));
                }
                if (!p->HasAttribute(wxS("unit"))) continue;
                const Entry* e = nullptr;
                for (const Entry& candidate : report.part)
                    if (candidate.cls == "uf" && candidate.name == name) e = &candidate;
                int decimals = 0;
                const auto number = readback::Number(value, '.', &decimals);
                const std::string unit = Attribute(p, "unit");
                const std::string at = fmt::format("the {} drawing's '{}' is '{} {}'", type, name, value, unit);
                if (!e) {
                    found.Add("drawings", at + ", a value the project does not hold");
                } else if (!number) {
                    found.Add("drawings", at + ", no number");
                } else if (const std::string wrong = Wrong(*number, decimals, unit, *e, system); !wrong.empty()) {
                    found.Add("drawings", at + ": " + wrong);
                }
            }
        }
    }
};

// ---- The test ----------------------------------------------------------------------

/// The catalogue the unit converter reads: its units; the user's choices
/// are the defaults.
class CatalogueUnits : public ModelCatalogue {
public:
    std::string GetUserParameter(const std::string&, const std::string& defaultValue) const override {
        return defaultValue;
    }
};

/// The sample catalogue and the units the report prints, opened for each
/// test (made in one transaction: a statement a transaction takes seconds
/// on a busy disk).
class ReportReadBack : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        const auto data = testsupport::SourceDir() / "data";
        std::string sql = "BEGIN;\n";
        for (const auto& script : {data / "master_schema.sql", data / "master_sample.sql",
                                   data / "catalogue_sample.sql", testsupport::Fixture("report/report_units.sql")})
            sql += testsupport::ReadFileBytes(script) + "\n";
        sql += "COMMIT;\n";
        const auto path = m_dir.File("catalogue.db");
        testsupport::CreateDatabase(path, {}, sql);
        MasterDatabase::OpenDB(path.string(), DBType::SQLite);
        SetModelCatalogue(std::make_shared<CatalogueUnits>());
        UnitSystemManager::Reset();
        UnitSystemManager::Init();
    }
    void TearDown() override {
        UnitSystemManager::Reset();
        SetModelCatalogue(nullptr);
        MasterDatabase::CloseDB();
    }

    testsupport::TempDir m_dir;
};

TEST_P(ReportReadBack, ReadsAsItsReaderReadsIt) {
    const Row& row = GetParam();
    // The catalogue of a German report, for the words the reader looks for.
    const GermanCatalogue catalogue;
    ASSERT_TRUE(!row.german || catalogue.Loaded()) << "the build's German catalogue";
    gGerman = row.german ? &catalogue : nullptr;
    struct Reset {
        ~Reset() { gGerman = nullptr; }
    } reset;
    const Project project = row.make();
    const auto start = std::chrono::steady_clock::now();
    const Report report = MakeReport(project, row.unitSystem);
    testsupport::TempDir scratch;
    Document document = readback::Read(report.pdf, scratch.Path());
    ASSERT_EQ(document.error, "");
    ASSERT_FALSE(document.pages.empty());
    document.bodyTop = kBodyTop;
    // For looking at it: AQUA_READBACK_KEEP=<folder> keeps each report.
    if (const char* keep = std::getenv("AQUA_READBACK_KEEP"))
        testsupport::WriteFileBytes(std::filesystem::path(keep) / (row.name + ".pdf"), report.pdf);

    Reader reader{document, report, project, row.unitSystem, {}, {}, scratch.File("report.pdf"), scratch.Path()};
    ASSERT_TRUE(testsupport::WriteFileBytes(reader.pdfFile, report.pdf));
    std::vector<std::string> headings{InformationHeading(), GeneralAppendixHeading(), DisclaimerHeading()};
    for (const char* page : {"design", "stages", "notes", "all values"})
        headings.push_back(PartHeading(project.part.title, page));
    reader.sections = Sections(document, headings);
    reader.found.AddAll("geometry", readback::OutsideTheirPage(document));
    reader.found.AddAll("geometry", readback::OverEachOther(document));
    reader.found.AddAll("geometry", readback::UnderPictures(document));
    reader.Information();
    reader.Design();
    reader.Stages();
    reader.Appendix(GeneralAppendixHeading(), [&] {
        std::vector<Entry> project;
        for (const Entry& e : report.general)
            if (e.liquid < 0) project.push_back(e);
        return project;
    }());
    reader.Appendix(PartHeading(project.part.title, "all values"), report.part);
    reader.Titles();
    reader.Drawings();

    const std::string what = project.name + " in " + row.unitSystem + " units" + (row.german ? ", in German" : "");
    EXPECT_EQ(reader.found.Of("sections"), "") << what << ": the sections";
    EXPECT_EQ(reader.found.Of("geometry"), "")
        << what << ": words beyond their page, over each other or under pictures";
    EXPECT_EQ(reader.found.Of("values"), "") << what << ": numbers with units under their labels";
    EXPECT_EQ(reader.found.Of("waters"), "") << what << ": the waters' tables";
    EXPECT_EQ(reader.found.Of("labels"), "") << what << ": a label of its own for each number of a table";
    EXPECT_EQ(reader.found.Of("order"), "")
        << what << ": the waters' ions and the design values in an engineer's order";
    EXPECT_EQ(reader.found.Of("appendix"), "") << what << ": the appendices' rows";
    EXPECT_EQ(reader.found.Of("texts"), "") << what << ": texts whole or cut with a mark";
    EXPECT_EQ(reader.found.Of("drawings"), "") << what << ": the drawings' values";
    std::cerr << what << ": " << document.pages.size() << " pages, "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
}

INSTANTIATE_TEST_SUITE_P(HonestProjects, ReportReadBack, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

} // namespace
