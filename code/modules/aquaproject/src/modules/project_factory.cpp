#include <aquaproject/project_factory.h>
#include <aquacommon/utf8.h>

#include <aquaproject/model_catalogue.h>
#include <aquaproject/project_data_group.h>

#include "module_file.h"

#include <wx/dynlib.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <filesystem>
#include <map>

namespace {

using aquaproject::modules::IsModuleFile;

constexpr int kInstalledVersion = 100;
constexpr int kInstalledPageList = 2147483647;

// The factory's state. Built when the library loads and destroyed when it
// unloads, members in reverse order: every ModuleBase goes before the
// libraries that hold its code.
struct Registry {
    wxString appPath;
    std::map<wxString, std::unique_ptr<wxDynamicLibrary>> moduleList;
    std::map<wxString, int> modulePageList;
    wxString modulePath;
    std::map<wxString, int> moduleVersion;
    std::map<wxString, std::unique_ptr<ModuleBase>> modules;
};

Registry registry;

using aquacommon::FromUtf8;

wxString AbsoluteFolder(const wxString& folder) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder.utf8_string(), ec);
    return ec ? folder : wxString::FromUTF8(absolute.lexically_normal().string());
}

// The file a catalogue row names: "BASE" in the application folder, any other
// type in the module folder. Empty when the file name could reach anywhere
// else (a path separator, "..") or names nothing.
wxString ModuleFilePath(const wxString& moduleType, const wxString& mfile) {
    if (mfile.empty() || mfile.find_first_of(wxString("/\\")) != wxString::npos || mfile.Contains("..") ||
        mfile.find(wxUniChar(0)) != wxString::npos)
        return wxString();
    const wxString& folder = moduleType == "BASE" ? registry.appPath : registry.modulePath;
    return folder + "/" + mfile + ".so";
}

bool IsInstalledFile(const wxString& path) { return !path.empty() && IsModuleFile(path.utf8_string()); }

// The error is logged with the text it is thrown with.
[[noreturn]] void Fail(const wxString& message) {
    wxLogError("%s", message);
    throw DelvarisException(message);
}

} // namespace

void ProjectDeleter::operator()(Project* project) const {
    if (module != nullptr)
        module->DeleteProject(project);
    else
        delete project;
}

void PanelFactoryDeleter::operator()(ProjectPanelFactory* factory) const {
    if (module != nullptr) module->DeleteProjectPanelFactory(factory);
}

void ProjectFactory::Initialize(const wxString& appPath, const wxString& modulePath) {
    registry.appPath = AbsoluteFolder(appPath);
    registry.modulePath = AbsoluteFolder(modulePath);
    FindInstalledModules();
}

void ProjectFactory::FindInstalledModules() {
    for (const DBObjects::Module& row : GetModelCatalogue().GetModules(false)) {
        const wxString type = FromUtf8(row.mtype);
        if (!IsInstalledFile(ModuleFilePath(type, FromUtf8(row.mfile)))) continue;
        registry.modulePageList[type] = kInstalledPageList;
        registry.moduleVersion[type] = kInstalledVersion;
    }
}

bool ProjectFactory::IsInstalled(const wxString& moduleType) { return registry.moduleVersion.contains(moduleType); }

int ProjectFactory::GetModuleVersion(const wxString& moduleType) {
    const auto it = registry.moduleVersion.find(moduleType);
    return it == registry.moduleVersion.end() ? 0 : it->second;
}

int ProjectFactory::GetBaseModuleVersion() { return registry.moduleVersion.try_emplace("BASE", 0).first->second; }

int ProjectFactory::GetModulePageList(const wxString& moduleType) {
    const auto it = registry.modulePageList.find(moduleType);
    return it == registry.modulePageList.end() ? -1 : it->second;
}

void ProjectFactory::SetModulePageList(const wxString& moduleType, int value) {
    const auto it = registry.modulePageList.find(moduleType);
    if (it != registry.modulePageList.end()) it->second = value;
}

bool ProjectFactory::IsLoaded(const wxString& moduleType) { return registry.modules.contains(moduleType); }

bool ProjectFactory::IsAvailable(const wxString& moduleType) {
    if (IsLoaded(moduleType)) return true;
    if (!IsInstalled(moduleType)) return false;
    // The first row of the type whose file is installed now: the file may have
    // changed since it was recorded, and "BASE" may have been recorded without one.
    for (const DBObjects::Module& row : GetModelCatalogue().GetModules(false)) {
        if (FromUtf8(row.mtype) != moduleType) continue;
        const wxString path = ModuleFilePath(moduleType, FromUtf8(row.mfile));
        if (IsInstalledFile(path)) return ImportModule(moduleType, path);
    }
    return false;
}

bool ProjectFactory::ImportModule(const wxString& moduleType, const wxString& libraryPath) {
    // Exactly this file, never a name for the library search; symbols bound now.
    auto library = std::make_unique<wxDynamicLibrary>();
    if (!library->Load(libraryPath, wxDL_NOW | wxDL_VERBATIM)) {
        wxLogError("%s", "ProjectFactory::ImportModule: " +
                             wxString::Format(_("Delvaris module '%s' could not be loaded."), libraryPath));
        return false;
    }
    const auto notValid = [&libraryPath] {
        wxLogError("%s", "ProjectFactory::ImportModule: " +
                             wxString::Format(_("'%s' is not a valid Delvaris module."), libraryPath));
        return false;
    };
    // A library that is no module is unloaded again (when `library` goes).
    if (!library->HasSymbol(kModuleEntryPoint)) return notValid();
    const auto entry = reinterpret_cast<GetModuleBaseFunction>(library->GetSymbol(kModuleEntryPoint));
    std::unique_ptr<ModuleBase> base(entry());
    if (!base) return notValid();
    registry.modules[moduleType] = std::move(base);
    registry.moduleList[moduleType] = std::move(library);
    return true;
}

ProjectHandle ProjectFactory::AllocateProject(const UserProfile& profile, const wxString& moduleType, int moduleVersion,
                                              int moduleMaster, int masterVersion, int projectId, bool copy,
                                              const LoggerRef& logger) {
    const wxString shownType = moduleType.Upper();
    if (!IsAvailable(moduleType)) Fail(_("Selected module is NOT installed. ") + shownType);
    const auto it = registry.modules.find(moduleType);
    if (it == registry.modules.end()) return ProjectHandle();

    ModuleBase* module = it->second.get();
    ProjectHandle project(
        module->CreateProject(profile, moduleVersion, moduleMaster, masterVersion, projectId, copy, logger),
        ProjectDeleter{module});
    if (!project) Fail(_("Unable to allocate new project. Type=") + shownType);
    // The root itself, of whatever family the module gave it.
    project->Project::GetProjectData()->SetModuleType(moduleType);
    if (!project->Load()) {
        wxLogError("%s", _("Unable to load new project. Type=") + shownType);
        // The handle hands the project back to its module on the way out.
        throw DelvarisException(_("Unable to allocate new project. Type=") + shownType);
    }
    return project;
}

PanelFactoryHandle ProjectFactory::createProjectPanelFactory(const wxString& moduleType) {
    const auto it = registry.modules.find(moduleType);
    if (it == registry.modules.end()) return PanelFactoryHandle();
    ModuleBase* module = it->second.get();
    return PanelFactoryHandle(module->CreateProjectPanelFactory(), PanelFactoryDeleter{module});
}
