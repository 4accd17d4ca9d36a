// A minimal host: links the five libraries as the real host application does,
// builds the sample databases, opens and deciphers them, prints the master-data
// version through the installer's call, saves and reloads a project, and runs
// the road of a project through the module factory with the test modules.
//
//   aquahost [--report-units iso|us] [--report-language en|de] [WORKDIR]
//                        keeps the sample databases in WORKDIR; without it they
//                        live in a temporary directory removed at the end. The
//                        sample report is printed in the unit system and the
//                        language given (default: ISO units, English; German
//                        through the catalogue the library ships).
//   aquahost --gui [--panel NAME] [--units iso|us] [--screenshot FILE] [WORKDIR]
//                        opens a window with a registered panel (panel_registry.h;
//                        the demonstration module panel without --panel) on its
//                        sample project, the unit systems read from the sample
//                        catalogue; the menu switches between "iso" and "us",
//                        --units chooses the one it opens in. With --screenshot
//                        the window is saved as a PNG once it is on the screen
//                        and the host ends.
//   aquahost --list-panels
//                        prints the registered panels, one a line: the name,
//                        then what it shows.
//   --verbose            also prints the toolkit's debug and trace messages.
//
// The last line says whether every step succeeded ("aquahost: every step
// succeeded") or which one failed ("aquahost: FAILED: ..."); the exit status
// agrees. A wrong command line ends with a message and status 2.
#include <aquacommon/library_info.h>
#include <aquadata/file_replacement.h>
#include <aquadata/library_info.h>
#include <aquagui/library_info.h>
#include <aquaproject/library_info.h>
#include <aquasetup/library_info.h>

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>
#include <aquasetup/masterdataversion.h>
#include <aquaproject/iex_project.h>
#include <aquaproject/project_data.h>
#include <aquaproject/project_factory.h>

#include "host_databases.h"
#include "host_gui.h"
#include "panel_registry.h"
#include "project_log.h"
#include "sample_data.h"

#include <dlfcn.h>
#include <malloc.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <wx/init.h>
#include <wx/log.h>

// ---- The sample report (its own block) ----
#include <aquacommon/ipoparser.h>
#include <aquacommon/report/report_controller.h>
#include <aquacommon/report/report_diagram_factory.h>
#include <aquacommon/replacement.h>
#include <aquacommon/svg/svg_graphic_info.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <vector>
#include <wx/mstream.h>
#include <wx/translation.h>
#include <wx/xml/xml.h>

namespace {

// Path of the shared object that holds the given function.
const char* LoadedFrom(const void* symbol) {
    Dl_info info{};
    if (dladdr(symbol, &info) && info.dli_fname) return info.dli_fname;
    return "(unknown)";
}

void ReportLibrary(const char* info, const void* symbol) { std::printf("  %-22s %s\n", info, LoadedFrom(symbol)); }

// Counts the model's messages: reading a project into a fresh data root
// reports every detail it adds, which a real host would write to its log.
class CountingLogger : public ILogger {
public:
    void Log(const std::string&, const LogLocation&) override { ++count; }
    int count = 0;
};

std::filesystem::path DataFile(const char* name) { return std::filesystem::path(AQUA_DATA_DIR) / name; }

// True when the file does not start with SQLite's plain header.
bool LooksEnciphered(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::string(head, sizeof head) != std::string("SQLite format 3\0", 16);
}

void AddDetail(DetailList& list, const char* cls, const char* name, const char* type, const char* unit,
               const wxString& value) {
    list.AddDetail(wxString(cls) + "/" + name, DetailData(cls, name, type, unit, value, 0, value));
}

void FillDemoProject(ProjectData& project) {
    DetailList& d = *project.GetDetails();
    AddDetail(d, "project", "mtype", "string", "n/a", "IX");
    AddDetail(d, "project", "mversion", "long", "n/a", "2");
    AddDetail(d, "project", "master.version", "long", "n/a", "1");
    AddDetail(d, "project", "prj.no", "string", "n/a", "DEMO-1");
    AddDetail(d, "project", "prj.date", "date", "n/a", "2024-03-05");
    AddDetail(d, "project", "mod.date", "date", "n/a", "2024-03-05");
    AddDetail(d, "project", "prj.title", "string", "n/a", "Demineralisation demo");
    AddDetail(d, "project", "ac.agent", "string", "n/a", "Host example");
    LiquidData* raw = project.InsertLiquid(0);
    AddDetail(*raw->GetDetails(), "liquid", "na.meql", "double", "meq/l", "2.5");
    AddDetail(*raw->GetDetails(), "liquid", "ca.meql", "double", "meq/l", "1.75");
}

void PrintProject(const char* source, const ProjectData& project) {
    std::printf("  from %-9s \"%s\" no. %s, uuid %s, %zu liquid(s)\n", source,
                project.GetProjectTitle().utf8_string().c_str(), project.GetProjectNumber().utf8_string().c_str(),
                project.GetProjectUuid().utf8_string().c_str(), project.GetLiquids().size());
    for (const auto& [id, liquid] : project.GetLiquids())
        for (const auto& [key, detail] : *liquid.GetDetails())
            std::printf("    liquid %ld %s = %s %s\n", id, key.utf8_string().c_str(),
                        detail.GetValueAsString().utf8_string().c_str(), detail.GetUnit().utf8_string().c_str());
}

// Saves a project with one liquid to the open project database and to an
// exchange file, reads both back and prints what was read.
void ProjectRoundTrip(const std::filesystem::path& dir) {
    const std::filesystem::path exchange = dir / "demo.dvx";
    std::printf("aquahost: project round trip\n");
    CountingLogger logger;
    const UserProfile profile("Host Example", "Example Water", "host@example.org");

    ProjectData project(profile, LoggerRef(logger));
    FillDemoProject(project);
    if (!project.SaveToDatabase()) throw std::runtime_error("saving to the project database failed");
    std::printf("  saved to the project database as project %d\n", project.GetProjectId());
    if (!project.SaveToFile(wxString::FromUTF8(exchange.string())))
        throw std::runtime_error("writing the exchange file failed");
    std::printf("  saved the exchange file (%ju bytes)\n",
                static_cast<std::uintmax_t>(std::filesystem::file_size(exchange)));

    ProjectData fromDb(profile, LoggerRef(logger));
    fromDb.SetProjectId(project.GetProjectId());
    if (!fromDb.LoadFromDatabase() || !fromDb.ExtractInfo())
        throw std::runtime_error("reading from the project database failed");
    PrintProject("database", fromDb);

    ProjectData fromFile(profile, LoggerRef(logger));
    wxString error;
    if (!fromFile.LoadFromFile(wxString::FromUTF8(exchange.string()), 0, error) || !fromFile.ExtractInfo())
        throw std::runtime_error("reading the exchange file failed: " + error.utf8_string());
    PrintProject("file", fromFile);
    std::printf("  %d message(s) to the project logger\n", logger.count);
}

// ---- The sample report ------------------------------------------------------------
// The host's road of a report: the general project tree and one tree per
// calculation module go through the report stylesheets installed with the
// data; the PDF comes back in memory and the host writes it.

// The report's words: English as the stylesheets write them, or German from
// the catalogue the library ships (the build compiles it below
// AQUA_LOCALE_DIR), read through a translation set of its own so that the
// process's language is left as it is.
class ReportLanguage : public ITranslationProvider, public IPOParser {
public:
    explicit ReportLanguage(bool german) {
        if (!german) return;
        const std::filesystem::path mo = std::filesystem::path(AQUA_LOCALE_DIR) / "de" / "LC_MESSAGES" / "delvaris.mo";
        if (!std::filesystem::exists(mo))
            throw std::runtime_error("the German catalogue " + mo.string() + " is missing");
        m_catalogue.SetLoader(new CatalogueFile(mo));
        m_catalogue.SetLanguage(wxS("de"));
        if (!m_catalogue.AddCatalog(wxS("delvaris"))) throw std::runtime_error("cannot read " + mo.string());
        m_german = true;
    }
    std::string Translate(const std::string& text) const override { return German(text); }
    std::string GetTranslation(const std::string& language, const std::string& text) const override {
        return language.rfind("de", 0) == 0 ? German(text) : std::string();
    }

private:
    // Loads the one catalogue file for the report's domain.
    class CatalogueFile : public wxTranslationsLoader {
    public:
        explicit CatalogueFile(std::filesystem::path file) : m_file(std::move(file)) {}
        wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override {
            return wxMsgCatalog::CreateFromFile(wxString::FromUTF8(m_file.string()), domain);
        }
        wxArrayString GetAvailableTranslations(const wxString&) const override {
            wxArrayString languages;
            languages.Add(wxS("de"));
            return languages;
        }

    private:
        std::filesystem::path m_file;
    };

    std::string German(const std::string& text) const {
        if (!m_german) return {};
        const wxString* found = m_catalogue.GetTranslatedString(wxString::FromUTF8(text), wxS("delvaris"));
        return found ? found->utf8_string() : std::string();
    }

    wxTranslations m_catalogue;
    bool m_german = false;
};

// How the sample report is printed (--report-units, --report-language).
struct ReportOptions {
    std::string units = "iso";
    std::string language = "en";
};

// Fills the placeholders of module messages, "$(name)" or "$(name,qualifier)",
// with the sample project's limits; an unknown one stays as it is.
class SampleMessageFormatter : public MessageTextFormatter {
public:
    std::string Format(const std::string&, const std::string& text, const std::string&) override {
        static const std::map<std::string, std::string> values{
            {"toc.limit", "3 mg/l"},          {"sdi.limit", "3"},
            {"turbidity.limit", "1 NTU"},     {"range.recovery.min", "75 %"},
            {"range.recovery.max", "95 %"},   {"range.recovery.cc.min", "80 %"},
            {"range.recovery.cc.max", "97 %"}};
        std::string out;
        size_t at = 0;
        for (size_t open; (open = text.find("$(", at)) != std::string::npos;) {
            const size_t close = text.find(')', open);
            if (close == std::string::npos) break;
            const std::string name = text.substr(open + 2, close - open - 2);
            const auto value = values.find(name.substr(0, name.find(',')));
            out += text.substr(at, open - at);
            out += value == values.end() ? text.substr(open, close + 1 - open) : value->second;
            at = close + 1;
        }
        return out + text.substr(at);
    }
};

// A new element appended as the last child of parent (the toolkit's
// constructor with a parent puts it first).
wxXmlNode* AppendElement(wxXmlNode* parent, const char* name) {
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    parent->AddChild(element);
    return element;
}

// A detail element as the project writes them.
void AddDetailElement(wxXmlNode* details, const char* cls, const char* name, const char* type, const char* unit,
                      const char* value) {
    wxXmlNode* detail = AppendElement(details, "detail");
    detail->AddAttribute("class", cls);
    detail->AddAttribute("name", name);
    detail->AddAttribute("type", type);
    detail->AddAttribute("unit", wxString::FromUTF8(unit));
    detail->AddAttribute("value", wxString::FromUTF8(value));
}

struct SampleDetail {
    const char* cls;
    const char* name;
    const char* type;
    const char* unit;
    const char* value;
};

wxXmlNode* AddGroup(wxXmlNode* parent, const char* name, int id, std::initializer_list<SampleDetail> details) {
    wxXmlNode* group = AppendElement(parent, name);
    group->AddAttribute("id", wxString::Format("%d", id));
    wxXmlNode* list = AppendElement(group, "details");
    for (const SampleDetail& d : details) AddDetailElement(list, d.cls, d.name, d.type, d.unit, d.value);
    return group;
}

// The tree a calculation module's project writes: delvaris/project with its
// details; the caller adds the module's own groups.
wxXmlNode* ModuleTree(std::initializer_list<SampleDetail> details, wxXmlNode*& project) {
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "delvaris");
    project = AddGroup(root, "project", 1, details);
    return root;
}

// The sample plant: ultrafiltration ahead of a closed-circuit RO.
wxXmlNode* UltrafiltrationTree() {
    wxXmlNode* project = nullptr;
    return ModuleTree({{"project", "mtype", "string", "n/a", "UF"},
                       {"project", "title", "string", "n/a", "Ultrafiltration"},
                       {"system", "feed.flow", "double", "m3/h", "120"},
                       {"system", "permeate.flow", "double", "m3/h", "110"},
                       {"system", "recovery", "double", "%", "91.7"},
                       {"system", "modules", "long", "n/a", "24"},
                       {"system", "module.type", "string", "n/a", "UFX-77"},
                       {"system", "flux", "double", "l/m2h", "58.5"},
                       {"messages", "flags1", "long", "n/a", "65"},
                       {"messages", "flags2", "long", "n/a", "0"},
                       {"uf", "feed", "double", "m3/h", "120"},
                       {"uf", "bw", "double", "m3/h", "35"},
                       {"uf", "treated", "double", "m3/h", "110"},
                       {"uf", "airscour", "double", "Nm3/h", "12"},
                       {"uf", "acid", "string", "n/a", "HCl"},
                       {"uf", "acidtank", "double", "m3", "2"},
                       {"uf", "acidflow", "double", "l/h", "3"},
                       {"uf", "base", "string", "n/a", "NaOH"},
                       {"uf", "basetank", "double", "m3", "4"},
                       {"uf", "baseflow", "double", "l/h", "5"},
                       {"uf", "chlorite", "string", "n/a", "NaOCl"},
                       {"uf", "chloritetank", "double", "m3", "6"},
                       {"uf", "chloriteflow", "double", "l/h", "7"}},
                      project);
}

wxXmlNode* ClosedCircuitTree() {
    wxXmlNode* project = nullptr;
    wxXmlNode* root = ModuleTree({{"project", "mtype", "string", "n/a", "ROCC"},
                                  {"project", "title", "string", "n/a", "Closed-circuit RO"},
                                  {"system", "feed.flow", "double", "m3/h", "110"},
                                  {"system", "permeate.flow", "double", "m3/h", "93.5"},
                                  {"system", "recovery", "double", "%", "85"},
                                  {"system", "temperature", "double", "°C", "18"},
                                  {"system", "feed.pressure", "double", "bar", "11.2"},
                                  {"messages", "flags1", "long", "n/a", "132129"},
                                  {"messages", "flags2", "long", "n/a", "0"}},
                                 project);
    wxXmlNode* passes = AppendElement(project, "passes");
    const SampleDetail stageDetails[][4] = {{{"stage", "vessels", "long", "n/a", "6"},
                                             {"stage", "elements", "long", "n/a", "6"},
                                             {"stage", "feed.flow", "double", "m3/h", "110"},
                                             {"stage", "permeate.flow", "double", "m3/h", "61.2"}},
                                            {{"stage", "vessels", "long", "n/a", "3"},
                                             {"stage", "elements", "long", "n/a", "6"},
                                             {"stage", "feed.flow", "double", "m3/h", "48.8"},
                                             {"stage", "permeate.flow", "double", "m3/h", "32.3"}}};
    wxXmlNode* pass = AddGroup(passes, "pass", 1,
                               {{"diagram", "erd.type", "string", "n/a", "NO"},
                                {"diagram", "booster", "bool", "n/a", "true"},
                                {"diagram", "booster.stage", "long", "n/a", "2"},
                                {"overview", "adjust.ph", "bool", "n/a", "true"},
                                {"overview", "chemical", "string", "n/a", "NaOH"}});
    wxXmlNode* stages = AppendElement(pass, "stages");
    int id = 0;
    for (const auto& stage : stageDetails) AddGroup(stages, "stage", ++id, {stage[0], stage[1], stage[2], stage[3]});
    return root;
}

// The project's plant graphics, step 1 first, for the general page's
// "plantoverview" element: the plant drawing of the image archive installed
// with the data, its texts filled with the sample plant's values in the
// report's units, decimal separator and words (the host writes them, as it
// writes every value it gives a drawing).
void AddPlantGraphics(DelvarisReportConfig& config, const wxString& projectUuid, const ITranslationProvider& words,
                      const wxString& decimalSeparator) {
    const bool us = config.unitSystem == wxS("us");
    const auto flow = [&](double cubicMetresAnHour) {
        // 1 m³/h is 4.402868 US gallons a minute.
        wxString text = us ? wxString::Format(wxS("%.2f gpm"), cubicMetresAnHour * 4.402868)
                           : wxString::Format(wxS("%g "), cubicMetresAnHour) + wxString::FromUTF8("m³/h");
        text.Replace(wxS("."), decimalSeparator);
        return text;
    };
    // A word in the report's language; English where the catalogue has none.
    const auto word = [&](const char* english) {
        const std::string translated = words.Translate(english);
        return wxString::FromUTF8(translated.empty() ? std::string(english) : translated);
    };
    const std::vector<std::shared_ptr<TextReplaceMapping>> values{
        std::make_shared<StaticReplaceMapping>(wxS("T_FEED"), flow(110)),
        std::make_shared<StaticReplaceMapping>(wxS("T_PERMEATE"), flow(93.5)),
        std::make_shared<StaticReplaceMapping>(wxS("T_RECOVERY"), word("Recovery") + wxS(" 85 %")),
        // The drawing's own words.
        std::make_shared<StaticReplaceMapping>(wxS("T_TITLE"), word("RO plant")),
        std::make_shared<StaticReplaceMapping>(wxS("T_FEED_TANK"), word("Feed tank")),
        std::make_shared<StaticReplaceMapping>(wxS("T_PERMEATE_WORD"), word("Permeate")),
        std::make_shared<StaticReplaceMapping>(wxS("T_CONCENTRATE"), word("Concentrate"))};
    // The archive is named by its folder, which ends with a separator.
    const std::string folder = std::string(AQUA_DATA_DIR) + "/";
    config.projectGraphics[projectUuid] = {
        SvgGraphicInfo<ArchiveLoadPolicy>("svg/plant.svg", folder, config.unitSystem.utf8_string(), values)};
}

// Builds the sample project's report through the report pipeline and writes
// it as dir/report.pdf.
void WriteSampleReport(const std::filesystem::path& dir, const ReportOptions& options) {
    std::printf("aquahost: sample report (%s units, %s)\n", options.units == "us" ? "US" : "ISO",
                options.language == "de" ? "German" : "English");
    const bool german = options.language == "de";
    CountingLogger logger;
    ProjectData project(UserProfile("Host Example", "Example Water", "host@example.org"), LoggerRef(logger));
    FillDemoProject(project);
    AddDetail(*project.GetDetails(), "project", "customer", "string", "n/a", "Example Water");
    AddDetail(*project.GetDetails(), "project", "location", "string", "n/a", "Harbour works, line 2");
    if (LiquidData* feed = project.GetLiquid(0)) {
        AddDetail(*feed->GetDetails(), "liquid", "mg.meql", "double", "meq/l", "0.9");
        AddDetail(*feed->GetDetails(), "liquid", "hco3.meql", "double", "meq/l", "2.1");
        AddDetail(*feed->GetDetails(), "liquid", "cl.meql", "double", "meq/l", "2.3");
        AddDetail(*feed->GetDetails(), "liquid", "so4.meql", "double", "meq/l", "0.55");
    }
    if (!project.ExtractInfo()) throw std::runtime_error("the sample project is incomplete");
    auto* general = new wxXmlNode(wxXML_ELEMENT_NODE, "delvaris");
    project.Save(general);

    ProjectDataToXmlConverter::Input input;
    input.root = general;
    input.modules = {{UltrafiltrationTree(), "UF"}, {ClosedCircuitTree(), "ROCC"}};
    input.unitSystem = wxString::FromUTF8(options.units);
    input.xsltDirectory = wxString::FromUTF8(DataFile("report").string());
    input.decimalSeparator = german ? "," : ".";

    DelvarisReportConfig config;
    // The host's own words in the report's language, as its catalogue would give them.
    config.longTitle = project.GetProjectTitle() + " - " +
                       (german ? wxString::FromUTF8("Ultrafiltration und Umkehrosmose im geschlossenen Kreislauf")
                               : wxString("ultrafiltration and closed-circuit RO"));
    config.shortTitle = german ? "Beispielbericht" : "Sample report";
    config.versionInfo = aquacommon::LibraryInfo();
    config.unitSystem = input.unitSystem;
    config.author = "Host Example";
    config.projectNumber = project.GetProjectNumber();
    config.projectTitle = project.GetProjectTitle();
    config.projectAgent = "Host example";
    config.resourceDirectory = input.xsltDirectory;
    config.font = {"UTF", "Arial"};
    config.diagramFactory = std::make_unique<DelvarisReportDiagramFactory>();
    config.messageFormatter = std::make_unique<SampleMessageFormatter>();
    const ReportLanguage language(german);
    AddPlantGraphics(config, project.GetProjectUuid(), language, input.decimalSeparator);

    // Pages: 1 design, 2 stages, 4 notes (8, the appendix, is left out).
    ReportController controller(input, std::move(config), language);
    const wxMemoryOutputStream& pdf = controller.CreateReportTranslated(
        {{"UF", 1 | 4, "module_report.xsl"}, {"ROCC", 1 | 2 | 4, "module_report.xsl"}}, language,
        german ? "de_DE" : "en_GB");
    const wxStreamBuffer& bytes = *pdf.GetOutputStreamBuffer();
    const auto target = dir / "report.pdf";
    // A temporary file renamed over the target: a failed write leaves no half report.
    if (!aquadata::ReplaceFileContent(
            target, std::string_view(static_cast<const char*>(bytes.GetBufferStart()), bytes.GetIntPosition())))
        throw std::runtime_error("writing " + target.string() + " failed");
    std::printf("  wrote report.pdf (%ju bytes) from the general part and the parts UF and ROCC\n",
                static_cast<std::uintmax_t>(std::filesystem::file_size(target)));
    // A part its data kept from being made is left out, one whose pages reached what its data may cost is cut
    // short, and the report says so on its last page.
    for (const ProjectDataToXmlConverter::MissingPart& part : controller.MissingParts()) {
        const std::string name = part.module.empty() ? std::string("the general part") : "the part " + part.module;
        std::printf("  the report is incomplete: %s is %s: %s (%s)\n", name.c_str(),
                    part.cutShort ? "cut short" : "left out", part.reason.c_str(), part.error.c_str());
    }
}
// ---- End of the sample report -------------------------------------------------------

wxString DetailText(const Project& project, const char* key, long liquid = -1) {
    const DetailData* d = project.FindDetail(key, liquid, -1, -1, -1, -1);
    if (d == nullptr) return "(none)";
    const wxString unit = d->GetUnit();
    return unit.empty() || unit == "n/a" ? d->GetValueAsString() : d->GetValueAsString() + " " + unit;
}

// What the ion-exchange sample project holds: its design tree, its
// regeneration sequence and the blend its feed calculation gave.
void PrintIonExchangeProject(Project& project) {
    auto* iexProject = dynamic_cast<iex::IEXProject*>(&project);
    if (iexProject == nullptr) throw std::runtime_error("the IX module made no ion-exchange project");
    const IEXProjectData& tree = *iexProject->GetProjectData();
    for (const auto& [stepId, step] : tree.GetSteps())
        for (const auto& [filterId, filter] : step.GetFilters())
            for (const auto& [compartmentId, compartment] : filter->GetCompartments())
                for (const auto& [componentId, component] : compartment.GetComponents())
                    std::printf("    step %ld filter %ld compartment %ld component %ld: %zu regeneration step(s)\n",
                                stepId, filterId, compartmentId, componentId, component.GetRegSeqSteps().size());
    std::string sequence;
    for (const RegSeqStep& row : iexProject->GetRegSeqData().steps)
        sequence += (sequence.empty() ? "" : ", ") + row.values.type + " " + row.values.direction;
    std::printf("    regeneration sequence: %s\n", sequence.c_str());
    for (const char* key : {"liquid/na.meql", "liquid/hco3.meql", "summary/gsc"}) {
        const DetailData* d = project.FindDetail(key, 0, -1, -1, -1, -1);
        std::printf("    blend %s = %.2f\n", key, d == nullptr ? 0.0 : d->GetDoubleValue());
    }
}

// The road of a project: the factory finds the installed modules, the RO
// module makes a new project, which is saved to the project database and
// opened again through the factory; then the ion-exchange module's sample
// project, which the window (--gui) shows its panels on.
void ModuleRoad() {
    std::printf("aquahost: the road of a project\n");
    aquahost::InitializeModuleFactory();
    std::printf("  module factory: BASE %s, RO %s (version %d), IX %s\n",
                ProjectFactory::IsInstalled("BASE") ? "installed" : "missing",
                ProjectFactory::IsInstalled("RO") ? "installed" : "missing", ProjectFactory::GetModuleVersion("RO"),
                ProjectFactory::IsInstalled("IX") ? "installed" : "missing");

    aquahost::PrintingLogger logger;
    const UserProfile profile("Host Example", "Example Water", "host@example.org");
    const int master = MasterDatabase::GetMasterVersion();
    int pid = 0;
    {
        ProjectHandle project =
            ProjectFactory::AllocateProject(profile, "RO", 1, 1, master, 0, false, LoggerRef(logger));
        DetailList& details = *project->GetProjectData()->GetDetails();
        details.GetDetail("project/prj.no")->SetValue(wxString("RO-7"));
        details.GetDetail("project/prj.title")->SetValue(wxString("Brackish water, two passes"));
        project->GetLiquid(1)->FindDetail("liquid/na.orig")->SetValue(412.5);
        project->GetLiquid(1)->FindDetail("liquid/flow.rate")->SetValue(80.0);
        if (!project->Save()) throw std::runtime_error("saving the module's project failed");
        pid = project->GetProjectId();
        std::printf("  saved as project %d, uuid %s\n", pid,
                    project->GetProjectData()->GetProjectUuid().utf8_string().c_str());
    }
    ProjectHandle reloaded =
        ProjectFactory::AllocateProject(profile, "RO", 1, 1, master, pid, false, LoggerRef(logger));
    std::printf("  module RO: reloaded project %d \"%s\"\n", reloaded->GetProjectId(),
                reloaded->GetTitle().utf8_string().c_str());
    for (const char* key : {"project/prj.uuid", "project/mod.date"})
        std::printf("    %s = %s\n", key, DetailText(*reloaded, key).utf8_string().c_str());
    for (const char* key : {"liquid/na.orig", "liquid/na.unit", "liquid/flow.rate"})
        std::printf("    feed 1 %s = %s\n", key, DetailText(*reloaded, key, 1).utf8_string().c_str());
    std::printf("  %d detail(s) reported as read into the reopened project\n", logger.detailReports);
    reloaded.reset();

    ProjectHandle sample = aquahost::OpenSampleProject("IX", LoggerRef(logger));
    std::printf("  module IX: sample project %d \"%s\", calculated, saved and reopened\n", sample->GetProjectId(),
                sample->GetTitle().utf8_string().c_str());
    PrintIonExchangeProject(*sample);
}

// Runs every step with the sample databases in dir; returns the failure, or
// an empty text when every step succeeded.
std::string Run(const std::filesystem::path& dir, bool temporary, const ReportOptions& report) {
    const auto master = dir / "catalogue.db";
    const auto projects = dir / "projects.db";
    std::string failure;
    try {
        if (temporary)
            std::printf("aquahost: sample databases in a temporary directory, removed at the end\n");
        else
            std::printf("aquahost: sample databases in %s\n", dir.c_str());
        aquahost::BuildSampleDatabases(master, projects);
        std::printf("  catalogue %s, project database %s\n", LooksEnciphered(master) ? "enciphered" : "PLAIN",
                    LooksEnciphered(projects) ? "enciphered" : "PLAIN");
        // The installer's call opens the catalogue on its own and answers -1
        // when it cannot read a version.
        const int version = CheckMasterDataVersion(master.c_str());
        std::printf("  master-data version (installer check): %d\n", version);
        if (version < 0) throw std::runtime_error("the installer check could not read the catalogue");

        aquahost::OpenDatabases(master, projects);
        std::printf("  opened and deciphered both databases; catalogue says master_version %d\n",
                    MasterDatabase::GetMasterVersion());
        ProjectRoundTrip(dir);
        WriteSampleReport(dir, report);
        ModuleRoad();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    aquahost::CloseDatabases();
    return failure;
}

// The closing line and the exit status.
int Finish(const std::string& failure) {
    if (!failure.empty()) {
        std::printf("aquahost: FAILED: %s\n", failure.c_str());
        return 1;
    }
    std::printf("aquahost: every step succeeded\n");
    return 0;
}

// A temporary directory for the sample databases, removed by the caller.
std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "aquahost-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    return pattern;
}

// The command line.
struct Options {
    ReportOptions report;
    bool gui = false;
    bool listPanels = false;
    bool verbose = false;
    aquahost::GuiOptions window;
    std::string workdir;
};

// Status of a wrong command line.
constexpr int kUsageError = 2;

// Reads the command line; a message on stderr and false when it is wrong.
bool ReadOptions(int argc, char** argv, Options& options) {
    options.window.panel = aquahost::kDefaultPanel;
    bool windowOption = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](std::string& target) {
            if (i + 1 >= argc) return false;
            target = argv[++i];
            windowOption = true;
            return true;
        };
        if (arg == "--gui") {
            options.gui = true;
        } else if (arg == "--list-panels") {
            options.listPanels = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--panel" || arg == "--units") {
            if (!value(arg == "--panel" ? options.window.panel : options.window.units)) {
                std::fprintf(stderr, "aquahost: %s needs a value\n", arg.c_str());
                return false;
            }
        } else if (arg == "--report-units" || arg == "--report-language") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "aquahost: %s needs a value\n", arg.c_str());
                return false;
            }
            std::string& target = arg == "--report-units" ? options.report.units : options.report.language;
            target = argv[++i];
            const bool units = arg == "--report-units";
            if (units ? (target != "iso" && target != "us") : (target != "en" && target != "de")) {
                std::fprintf(stderr, "aquahost: %s takes %s, not %s\n", arg.c_str(), units ? "iso or us" : "en or de",
                             target.c_str());
                return false;
            }
        } else if (arg == "--screenshot") {
            std::string file;
            if (!value(file)) {
                std::fprintf(stderr, "aquahost: --screenshot needs a file\n");
                return false;
            }
            options.window.screenshot = file;
        } else if (arg.starts_with("--")) {
            std::fprintf(stderr, "aquahost: unknown option %s\n", arg.c_str());
            return false;
        } else if (options.workdir.empty()) {
            options.workdir = arg;
        } else {
            std::fprintf(stderr, "aquahost: one working directory only (%s)\n", arg.c_str());
            return false;
        }
    }
    if (options.gui && (options.report.units != "iso" || options.report.language != "en")) {
        std::fprintf(stderr, "aquahost: --report-units and --report-language belong to the run without --gui\n");
        return false;
    }
    if (windowOption && !options.gui) {
        std::fprintf(stderr, "aquahost: --panel, --units and --screenshot belong to --gui\n");
        return false;
    }
    if (options.window.units != "iso" && options.window.units != "us") {
        std::fprintf(stderr, "aquahost: --units takes iso or us, not %s\n", options.window.units.c_str());
        return false;
    }
    if (aquahost::FindPanel(options.window.panel) == nullptr) {
        std::string names;
        for (const auto& [name, entry] : aquahost::Panels()) names += (names.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "aquahost: there is no panel \"%s\"; the panels are: %s\n", options.window.panel.c_str(),
                     names.c_str());
        return false;
    }
    return true;
}

void ListPanels() {
    for (const auto& [name, entry] : aquahost::Panels()) std::printf("%-20s %s\n", name.c_str(), entry.title.c_str());
}

int MainGui(char* program, Options& options) {
    const bool temporary = options.workdir.empty();
    if (temporary) options.workdir = MakeTempDir();
    if (options.workdir.empty()) {
        std::fprintf(stderr, "aquahost: cannot create a temporary directory\n");
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(options.workdir, ec);
    options.window.workdir = options.workdir;
    const int rc = aquahost::RunGui(program, options.window);
    if (temporary) std::filesystem::remove_all(options.workdir, ec);
    return rc;
}

/// Free memory a heap keeps at its top instead of giving it back.
constexpr int kHeapTopKept = 64 << 20;

} // namespace

int main(int argc, char** argv) {
    // The report's parts are made at once, each on a thread with a heap of
    // its own. glibc gives the free top of such a heap back to the system as
    // soon as it passes a small threshold, so every later report touches all
    // of its memory anew (about 60 MB a part for a large project). Keeping
    // up to 64 MB free per heap lets later reports reuse it.
    mallopt(M_TRIM_THRESHOLD, kHeapTopKept);
    Options options;
    if (!ReadOptions(argc, argv, options)) return kUsageError;
    // A user reads what the host prints; the libraries' and the toolkit's
    // debug and trace messages are for whoever asks for them.
    wxLog::SetLogLevel(options.verbose ? wxLOG_Max : wxLOG_Info);
    wxLog::SetVerbose(options.verbose);
    if (options.listPanels) {
        ListPanels();
        return 0;
    }
    if (options.gui) return MainGui(argv[0], options);
    wxInitializer init(argc, argv);
    if (!init.IsOk()) return Finish("wxWidgets failed to initialise");
    std::printf("aquahost: libraries loaded\n");
    ReportLibrary(aquadata::LibraryInfo(), reinterpret_cast<const void*>(&aquadata::LibraryInfo));
    ReportLibrary(aquacommon::LibraryInfo(), reinterpret_cast<const void*>(&aquacommon::LibraryInfo));
    ReportLibrary(aquaproject::LibraryInfo(), reinterpret_cast<const void*>(&aquaproject::LibraryInfo));
    ReportLibrary(aquagui::LibraryInfo(), reinterpret_cast<const void*>(&aquagui::LibraryInfo));
    ReportLibrary(aquasetup::LibraryInfo(), reinterpret_cast<const void*>(&aquasetup::LibraryInfo));
    if (!options.workdir.empty()) {
        const std::filesystem::path dir(options.workdir);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        return Finish(Run(dir, false, options.report));
    }
    std::string pattern = MakeTempDir();
    if (pattern.empty()) return Finish("cannot create a temporary directory");
    std::string failure = Run(pattern, true, options.report);
    // The directory is gone at the end: a failure names it in words only.
    for (size_t at; (at = failure.find(pattern)) != std::string::npos;)
        failure.replace(at, pattern.size(), "(temporary directory)");
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    if (ec && failure.empty())
        failure = "the temporary directory " + pattern + " could not be removed: " + ec.message();
    return Finish(failure);
}
