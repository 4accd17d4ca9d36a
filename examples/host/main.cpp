// A minimal host: links the five libraries as the real host application does
// and reports what it loaded.
#include <aquacommon/library_info.h>
#include <aquadata/library_info.h>
#include <aquagui/library_info.h>
#include <aquaproject/library_info.h>
#include <aquasetup/library_info.h>

#include <aquadata/projectdatabase.h>
#include <aquaproject/project_data.h>

#include <dlfcn.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <wx/init.h>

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

// A new project database file made from the schema the installation ships.
bool CreateProjectDatabase(const std::filesystem::path& path) {
    std::ifstream in(std::filesystem::path(AQUA_DATA_DIR) / "project_schema.sql", std::ios::binary);
    const std::string schema((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (schema.empty()) return false;
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
    const bool ok = opened && sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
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

// Saves a project with one liquid to a new project database and to an
// exchange file, reads both back and prints what was read.
int ProjectRoundTrip() {
    std::string pattern = (std::filesystem::temp_directory_path() / "aquahost-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const std::filesystem::path dir(pattern);
    const std::filesystem::path dbPath = dir / "projects.db";
    const std::filesystem::path exchange = dir / "demo.dvx";
    int rc = 1;
    try {
        std::printf("aquahost: project round trip\n");
        if (!CreateProjectDatabase(dbPath)) throw std::runtime_error("cannot create the project database");
        ProjectDatabase::OpenDB(dbPath.string(), DBType::SQLite);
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
        rc = 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "aquahost: %s\n", e.what());
    }
    ProjectDatabase::Close();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return rc;
}

} // namespace

int main(int argc, char** argv) {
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
    return ProjectRoundTrip();
}
