#pragma once
// The process-wide registry of calculation modules: which are installed, the
// loaded module libraries, and the projects and panel factories they make.
// The module contract is in module_base.h.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/logger.h>
#include <aquaproject/module_base.h>
#include <aquaproject/project.h>
#include <aquaproject/user_profile.h>

#include <wx/string.h>

#include <memory>

/// Hands a project back to the module that made it (a deleter without a
/// module deletes the project through its virtual destructor).
struct AQUAPROJECT_EXPORT ProjectDeleter {
    ModuleBase* module = nullptr;
    void operator()(Project* project) const;
};

/// Hands a panel factory back to the module that made it (without a module: nothing).
struct AQUAPROJECT_EXPORT PanelFactoryDeleter {
    ModuleBase* module = nullptr;
    void operator()(ProjectPanelFactory* factory) const;
};

using ProjectHandle = std::unique_ptr<Project, ProjectDeleter>;
using PanelFactoryHandle = std::unique_ptr<ProjectPanelFactory, PanelFactoryDeleter>;

/// Static only. Module types are the catalogue's codes, compared exactly
/// (case-sensitive). Installed modules report version 100 and page list
/// 2147483647. A module library is loaded on the first AllocateProject of its
/// type, from exactly the absolute path that was checked, and stays loaded
/// until this library unloads; every ModuleBase is destroyed before any
/// library is unloaded. Handles must be released before that. Errors are
/// reported to the toolkit log; the host sets its target. GUI thread only:
/// nothing is locked.
class AQUAPROJECT_EXPORT ProjectFactory {
public:
    ProjectFactory() = default;
    ProjectFactory& operator=(const ProjectFactory&) { return *this; }
    ProjectFactory& operator=(ProjectFactory&&) noexcept { return *this; }

    /// Keeps both folders (made absolute) and records every module of the
    /// catalogue's module table that is installed: "BASE" as
    /// <appPath>/<mfile>.so, any other as <modulePath>/<mfile>.so. A file
    /// counts as installed when it is a readable ELF shared object of this
    /// architecture carrying the module marker (see module_base.h); an mfile
    /// that is empty or holds a path separator or ".." never does. Loads
    /// nothing. Calling it again adds and refreshes entries, never removes
    /// one. Catalogue errors pass.
    static void Initialize(const wxString& appPath, const wxString& modulePath);
    static bool IsInstalled(const wxString& moduleType);
    /// The recorded version; 0 for a type that is not recorded.
    static int GetModuleVersion(const wxString& moduleType);
    /// The version recorded for "BASE"; without one, "BASE" is recorded with
    /// 0 (and counts as installed from then on) and 0 is returned.
    static int GetBaseModuleVersion();
    /// The recorded page-list value; -1 for a type that is not recorded.
    static int GetModulePageList(const wxString& moduleType);
    /// Replaces the recorded value; nothing happens for a type without an entry.
    static void SetModulePageList(const wxString& moduleType, int value);

    /// A new project of the module type, loaded: the module's CreateProject
    /// receives the profile, the five values and the logger unchanged; the
    /// data root's module type becomes `moduleType`; then the project's Load
    /// runs (project id 0 or less: a new project, nothing is read).
    /// Throws DelvarisException (and logs the same text as an error), the
    /// type upper-cased after the translated text:
    ///  - "Selected module is NOT installed. " + type: not installed, or its
    ///    library does not load or is not a valid module;
    ///  - "Unable to allocate new project. Type=" + type: the module made no
    ///    project, or the project did not load (logged as "Unable to load new
    ///    project. Type=" + type; the project went back to its module).
    /// Errors of the project's Load (database errors) pass, the project back
    /// with its module.
    static ProjectHandle AllocateProject(const UserProfile& profile, const wxString& moduleType, int moduleVersion,
                                         int moduleMaster, int masterVersion, int projectId, bool copy,
                                         const LoggerRef& logger);
    /// The loaded module's panel factory; a null handle without a deleter when
    /// the type is not loaded (it is not loaded here), a null handle with a
    /// deleter for a module without panels.
    static PanelFactoryHandle createProjectPanelFactory(const wxString& moduleType);

private:
    static void FindInstalledModules();
    /// Loaded, or installed and loadable now.
    static bool IsAvailable(const wxString& moduleType);
    static bool IsLoaded(const wxString& moduleType);
    /// Loads the library at `libraryPath` and keeps its ModuleBase under the type.
    static bool ImportModule(const wxString& moduleType, const wxString& libraryPath);
};
