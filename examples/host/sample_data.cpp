/*
 * Supplies the sample catalogue's script paths and a ready sample project. OpenSampleProject
 * creates a project through the factory, has FillSampleProject enter and calculate the feed water,
 * saves it, and opens the stored copy by its id. The module factory must be initialised and the
 * databases open before that.
 */
#include "sample_data.h"

#include <aquadata/masterdatabase.h>
#include <aquaproject/project.h>

#include <algorithm>
#include <stdexcept>

namespace aquahost {

namespace {

const std::filesystem::path kDataDir = AQUA_DATA_DIR;
const std::filesystem::path kHostDir = AQUA_HOST_DIR;
const std::filesystem::path kModulesDir = AQUA_TEST_MODULES_DIR;
const std::filesystem::path kHelpDir = AQUA_HOST_HELP_DIR;

// The module version and the master-data version below which a module
// resets stored results, as the host passes them to the factory.
constexpr int kModuleVersion = 1;
constexpr int kModuleMaster = 1;

// The sample feed water as a user enters it: mg/l, balanced within 0.2 %.
struct Concentration {
    // The middle part of the detail keys: "na" leads to "liquid/na.orig" for the value and
    // "liquid/na.unit" for its unit.
    const char* ion;
    double mgl;
};
constexpr Concentration kSampleWater[] = {
    {"na", 71.3}, {"ca", 80.0},  {"mg", 12.2},  {"k", 3.9},    {"hco3", 244.0},
    {"cl", 71.0}, {"so4", 96.0}, {"no3", 12.4}, {"sio2", 9.0},
};
constexpr double kSampleFlow = 50.0;        // m3/h
constexpr double kSampleTemperature = 15.0; // °C
constexpr double kSamplePh = 7.4;

void SetText(Project& project, const char* key, const wxString& text) {
    if (DetailData* d = project.GetProjectData()->GetDetails()->GetDetail(key)) d->SetValue(text);
}

// Writes to feed 1 only; a key the module does not have is skipped silently.
void SetFeed(Project& project, const wxString& key, double value) {
    if (DetailData* d = project.FindLiquidDetail(key, 1)) d->SetValue(value);
}

} // namespace

std::filesystem::path CatalogueSchemaScript() { return kDataDir / "master_schema.sql"; }

std::vector<std::filesystem::path> CatalogueRowScripts() {
    // These three run in the listed order ahead of the panels' rows, which can therefore refer to
    // them.
    std::vector<std::filesystem::path> scripts = {kDataDir / "master_sample.sql", kDataDir / "catalogue_sample.sql",
                                                  kHostDir / "host_modules.sql"};
    std::vector<std::filesystem::path> panels;
    // Throws std::filesystem::filesystem_error if the folder cannot be read. The iteration order
    // is unspecified, hence the sort below.
    for (const auto& entry : std::filesystem::directory_iterator(kHostDir / "panels"))
        if (entry.is_regular_file() && entry.path().extension() == ".sql") panels.push_back(entry.path());
    // In name order: a panel's rows may build on another's.
    std::sort(panels.begin(), panels.end());
    scripts.insert(scripts.end(), panels.begin(), panels.end());
    return scripts;
}

std::filesystem::path HelpFolder() { return kHelpDir; }

void InitializeModuleFactory() {
    ProjectFactory::Initialize(wxString::FromUTF8((kModulesDir / "app").string()),
                               wxString::FromUTF8((kModulesDir / "modules").string()));
}

UserProfile SampleUser() { return UserProfile("Host Example", "Example Water", "host@example.org"); }

void FillSampleProject(Project& project) {
    SetText(project, "project/prj.no", "SAMPLE-" + wxString::FromUTF8(project.GetModuleType()));
    SetText(project, "project/prj.title", "Sample plant");
    for (const Concentration& c : kSampleWater) {
        const wxString ion = wxString("liquid/") + c.ion;
        SetFeed(project, ion + ".orig", c.mgl);
        if (DetailData* unit = project.FindLiquidDetail(ion + ".unit", 1)) unit->SetValue(wxString("mg/l"));
    }
    SetFeed(project, "liquid/flow.rate", kSampleFlow);
    SetFeed(project, "liquid/temp", kSampleTemperature);
    SetFeed(project, "liquid/ph", kSamplePh);
    // Must follow the loop and the settings above, because normalising works on the entered values
    // and units, and the calculation on the normalised feed.
    project.NormalizeIons(1, false);
    project.Calculate();
}

ProjectHandle OpenSampleProject(const wxString& moduleType, const LoggerRef& logger) {
    const UserProfile user = SampleUser();
    const int master = MasterDatabase::GetMasterVersion();
    int stored = 0;
    {
        // The inner block releases this first handle before the project is opened again; only the
        // id outlives it. The 0 in the argument list stands where the second call passes the
        // stored id.
        ProjectHandle made =
            ProjectFactory::AllocateProject(user, moduleType, kModuleVersion, kModuleMaster, master, 0, false, logger);
        FillSampleProject(*made);
        // Stops here on a failed save, so the reopening below is not tried with an id that was
        // never stored.
        if (!made->Save()) throw std::runtime_error("saving the sample project failed");
        stored = made->GetProjectId();
    }
    return ProjectFactory::AllocateProject(user, moduleType, kModuleVersion, kModuleMaster, master, stored, false,
                                           logger);
}

} // namespace aquahost
