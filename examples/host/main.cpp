// A minimal host: links the five libraries as the real host application does,
// builds the sample databases, opens and deciphers them, prints the master-data
// version through the installer's call, saves and reloads a project, and runs
// the road of a project through the module factory with the test modules.
//
//   aquahost [WORKDIR]   keeps the sample databases in WORKDIR; without it they
//                        live in a temporary directory removed at the end.
//   aquahost --gui [--screenshot FILE] [WORKDIR]
//                        opens a window with the demonstration module panel on
//                        its sample project, the unit systems read from the
//                        sample catalogue; the menu switches between "iso" and
//                        "us". With --screenshot the window is saved as a PNG
//                        once it is on the screen and the host ends.
#include <aquacommon/library_info.h>
#include <aquadata/library_info.h>
#include <aquagui/library_info.h>
#include <aquaproject/library_info.h>
#include <aquasetup/library_info.h>

#include <aquadata/masterdatabase.h>
#include <aquadata/pagecipher.h>
#include <aquadata/projectdatabase.h>
#include <aquasetup/masterdataversion.h>
#include <aquaproject/project_data.h>
#include <aquaproject/project_factory.h>
#include <aquaproject/unit_system_manager.h>

#include <aquagui/dv_events.h>
#include <aquagui/dv_text_controls.h>

#include "demo_panel.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/timer.h>

namespace {

// Path of the shared object that holds the given function.
const char* LoadedFrom(const void* symbol) {
    Dl_info info{};
    if (dladdr(symbol, &info) && info.dli_fname) return info.dli_fname;
    return "(unknown)";
}

void ReportLibrary(const char* info, const void* symbol) {
    std::printf("  %-22s %s\n", info, LoadedFrom(symbol));
}

// Counts the model's messages: reading a project into a fresh data root
// reports every detail it adds, which a real host would write to its log.
class CountingLogger : public ILogger {
public:
    void Log(const std::string&, const LogLocation&) override { ++count; }
    int count = 0;
};

// The key of the demonstration project database. A real host keeps its own
// key in its configuration; it is never printed.
constexpr const char* kDemoProjectKey = "aquahost demo project key";

std::filesystem::path DataFile(const char* name) { return std::filesystem::path(AQUA_DATA_DIR) / name; }

// Builds the enciphered sample catalogue and an empty enciphered project
// database from the SQL the installation ships.
void BuildSampleDatabases(const std::filesystem::path& master, const std::filesystem::path& projects) {
    aquadata::BuildDatabaseOptions catalogue;
    catalogue.target = master;
    catalogue.scripts = {DataFile("master_schema.sql"), DataFile("master_sample.sql")};
    if (std::filesystem::exists(DataFile("catalogue_sample.sql")))
        catalogue.scripts.push_back(DataFile("catalogue_sample.sql"));
    catalogue.scripts.push_back(AQUA_HOST_MODULES_SQL);
    catalogue.key = aquasetup::MasterDataKey();
    catalogue.overwrite = true;
    aquadata::BuildDatabase(catalogue);

    aquadata::BuildDatabaseOptions project;
    project.target = projects;
    project.scripts = {DataFile("project_schema.sql")};
    project.key = kDemoProjectKey;
    project.cipher = "aes128cbc";
    project.overwrite = true;
    aquadata::BuildDatabase(project);
}

// True when the file does not start with SQLite's plain header.
bool LooksEnciphered(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::string(head, sizeof head) != std::string("SQLite format 3\0", 16);
}

// Opens both databases in the host's order: catalogue, then project database.
void OpenDatabases(const std::filesystem::path& master, const std::filesystem::path& projects) {
    MasterDatabase::OpenDB(master.string(), DBType::SQLite);
    MasterDatabase::Decrypt(aquasetup::MasterDataKey());
    ProjectDatabase::OpenDB(projects.string(), DBType::SQLite);
    ProjectDatabase::Decrypt(kDemoProjectKey);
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

// Prints what the modules' projects tell the host, as a host writes its log;
// only counts the details a project read from storage reports adding.
class PrintingLogger : public ILogger {
public:
    void Log(const std::string& message, const LogLocation&) override {
        if (message.starts_with("Detail: "))
            ++detailReports;
        else
            std::printf("    [project log] %s\n", message.c_str());
    }
    int detailReports = 0;
};

wxString DetailText(const Project& project, const char* key, long liquid = -1) {
    const DetailData* d = project.FindDetail(key, liquid, -1, -1, -1, -1);
    if (d == nullptr) return "(none)";
    return d->GetUnit() == "n/a" ? d->GetValueAsString() : d->GetValueAsString() + " " + d->GetUnit();
}

// The road of a project: the factory finds the installed modules, the RO
// module makes a new project, which is saved to the project database and
// opened again through the factory.
void ModuleRoad() {
    std::printf("aquahost: the road of a project\n");
    const std::filesystem::path modules(AQUA_TEST_MODULES_DIR);
    ProjectFactory::Initialize(wxString::FromUTF8((modules / "app").string()),
                               wxString::FromUTF8((modules / "modules").string()));
    std::printf("  module factory: BASE %s, RO %s (version %d)\n",
                ProjectFactory::IsInstalled("BASE") ? "installed" : "missing",
                ProjectFactory::IsInstalled("RO") ? "installed" : "missing", ProjectFactory::GetModuleVersion("RO"));

    PrintingLogger logger;
    const UserProfile profile("Host Example", "Example Water", "host@example.org");
    const int master = MasterDatabase::GetMasterVersion();
    int pid = 0;
    {
        ProjectHandle project = ProjectFactory::AllocateProject(profile, "RO", 1, 1, master, 0, false, LoggerRef(logger));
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
    ProjectHandle reloaded = ProjectFactory::AllocateProject(profile, "RO", 1, 1, master, pid, false, LoggerRef(logger));
    std::printf("  module RO: reloaded project %d \"%s\"\n", reloaded->GetProjectId(),
                reloaded->GetTitle().utf8_string().c_str());
    for (const char* key : {"project/prj.uuid", "project/mod.date"})
        std::printf("    %s = %s\n", key, DetailText(*reloaded, key).utf8_string().c_str());
    for (const char* key : {"liquid/na.orig", "liquid/na.unit", "liquid/flow.rate"})
        std::printf("    feed 1 %s = %s\n", key, DetailText(*reloaded, key, 1).utf8_string().c_str());
    std::printf("  %d detail(s) reported as read into the reopened project\n", logger.detailReports);
}

// ---------------------------------------------------------------------------
// The demonstration window (--gui)

// The frame a host keeps its module panels in: a status bar for the fields'
// hints and a menu that switches the display unit system.
class DemoFrame : public wxFrame {
public:
    explicit DemoFrame(demo::DemoProject& project)
        : wxFrame(nullptr, wxID_ANY, "aquahost - demonstration panel", wxDefaultPosition, wxSize(660, 760)),
          m_project(project) {
        auto* statusBar = new DvStatusBar(this);
        statusBar->SetFieldsCount(3);
        SetStatusBar(statusBar);
        auto* units = new wxMenu;
        units->AppendRadioItem(kIso, "&ISO units");
        units->AppendRadioItem(kUs, "&US units");
        auto* bar = new wxMenuBar;
        bar->Append(units, "&Units");
        SetMenuBar(bar);
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { SwitchUnits(e.GetId() == kUs ? "us" : "iso"); }, kIso, kUs);
        m_panel = new demo::DemoModulePanel(&m_project, this);
        // What the panel tells its host.
        Bind(dvCHANGE_EVENT, [this](wxCommandEvent& e) {
            if (e.GetId() == -1)
                std::printf("  change: feed flow %s m3/h, permeate %s m3/h (ISO)\n",
                            Iso(demo::keys::kFeedFlow).c_str(), Iso(demo::keys::kPermeateFlow).c_str());
        });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_panel, 1, wxEXPAND);
        SetSizer(sizer);
    }

private:
    enum { kIso = wxID_HIGHEST + 1, kUs };

    void SwitchUnits(const char* system) {
        m_project.ChangeUnitSystemDisplay(system);
        wxCommandEvent event(dvCHANGEUNITSYSTEM_EVENT);
        m_panel->GetEventHandler()->ProcessEvent(event);
    }
    std::string Iso(const wxString& key) { return m_project.Detail(key).GetValueAsString().utf8_string(); }

    demo::DemoProject& m_project;
    demo::DemoModulePanel* m_panel = nullptr;
};

int RunGui(int argc, char** argv, const std::filesystem::path& dir, const std::string& screenshot) {
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "aquahost: no display for --gui\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    int rc = 0;
    try {
        const auto master = dir / "catalogue.db";
        const auto projects = dir / "projects.db";
        BuildSampleDatabases(master, projects);
        OpenDatabases(master, projects);
        // The host's start-up order: databases, then the unit systems.
        UnitSystemManager::Init();
        demo::SilentLogger logger;
        demo::DemoProject project{LoggerRef(logger)};
        auto* frame = new DemoFrame(project);
        frame->Show();
        std::printf("aquahost: demonstration panel shown\n");
        wxTimer timer;
        if (!screenshot.empty()) {
            // Saved once the window is on the screen and painted, then the
            // host ends.
            timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                if (!frame->IsShownOnScreen()) return;
                timer.Stop();
                if (demo::SaveScreenshot(frame, screenshot)) {
                    std::printf("aquahost: screenshot %s\n", screenshot.c_str());
                } else {
                    std::fprintf(stderr, "aquahost: the screenshot could not be written\n");
                    rc = 1;
                }
                frame->Close(true);
            });
            timer.Start(300);
        }
        wxTheApp->OnRun();
        UnitSystemManager::Reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "aquahost: %s\n", e.what());
        rc = 1;
    }
    ProjectDatabase::Close();
    MasterDatabase::CloseDB();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}

int Run(const std::filesystem::path& dir) {
    const auto master = dir / "catalogue.db";
    const auto projects = dir / "projects.db";
    try {
        std::printf("aquahost: sample databases in %s\n", dir.c_str());
        BuildSampleDatabases(master, projects);
        std::printf("  catalogue %s, project database %s\n",
                    LooksEnciphered(master) ? "enciphered" : "PLAIN",
                    LooksEnciphered(projects) ? "enciphered" : "PLAIN");
        // The installer's call opens the catalogue on its own and answers -1
        // when it cannot read a version.
        const int version = CheckMasterDataVersion(master.c_str());
        std::printf("  master-data version (installer check): %d\n", version);
        if (version < 0) throw std::runtime_error("the installer check could not read the catalogue");

        OpenDatabases(master, projects);
        std::printf("  opened and deciphered both databases; catalogue says master_version %d\n",
                    MasterDatabase::GetMasterVersion());
        ProjectRoundTrip(dir);
        ModuleRoad();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "aquahost: %s\n", e.what());
        ProjectDatabase::Close();
        MasterDatabase::CloseDB();
        return 1;
    }
    ProjectDatabase::Close();
    MasterDatabase::CloseDB();
    return 0;
}


// A temporary directory for the sample databases, removed by the caller.
std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "aquahost-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    return pattern;
}

int MainGui(int argc, char** argv) {
    std::string screenshot;
    std::string workdir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--gui") continue;
        if (arg == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else
            workdir = arg;
    }
    const bool temporary = workdir.empty();
    if (temporary) workdir = MakeTempDir();
    if (workdir.empty()) {
        std::fprintf(stderr, "aquahost: cannot create a temporary directory\n");
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(workdir, ec);
    // The toolkit takes only the program name; our options are read above.
    int toolkitArgc = 1;
    const int rc = RunGui(toolkitArgc, argv, workdir, screenshot);
    if (temporary) std::filesystem::remove_all(workdir, ec);
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--gui") return MainGui(argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk()) {
        std::fprintf(stderr, "aquahost: wxWidgets failed to initialise\n");
        return 1;
    }
    std::printf("aquahost: libraries loaded\n");
    ReportLibrary(aquadata::LibraryInfo(), reinterpret_cast<const void*>(&aquadata::LibraryInfo));
    ReportLibrary(aquacommon::LibraryInfo(), reinterpret_cast<const void*>(&aquacommon::LibraryInfo));
    ReportLibrary(aquaproject::LibraryInfo(), reinterpret_cast<const void*>(&aquaproject::LibraryInfo));
    ReportLibrary(aquagui::LibraryInfo(), reinterpret_cast<const void*>(&aquagui::LibraryInfo));
    ReportLibrary(aquasetup::LibraryInfo(), reinterpret_cast<const void*>(&aquasetup::LibraryInfo));
    if (argc > 1) {
        const std::filesystem::path dir(argv[1]);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        return Run(dir);
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "aquahost-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "aquahost: cannot create a temporary directory\n");
        return 1;
    }
    const int rc = Run(pattern);
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return rc;
}
