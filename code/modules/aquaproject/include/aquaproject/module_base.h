#pragma once
// The contract between the system and a calculation module library.
//
// A module is a shared library "<folder>/<mfile>.so", where mfile is the file
// name of its row in the catalogue's module table; the "BASE" module lies in
// the application folder, every other one in the module folder. The library
// must
//  - carry the module marker (DELVARIS_MODULE_MARKER below, once in the
//    library): the factory reads the file, without loading it, and counts
//    the module as installed only when the file is an ELF shared object of
//    the system's architecture that holds the marker;
//  - export "GetModuleBase" with C linkage (DELVARIS_MODULE_ENTRY): no
//    arguments, returns a new ModuleBase that the system owns from then on
//    and destroys through its virtual destructor before it unloads the
//    library; it is called once per loading and must not return null (a
//    module that does is not valid and is not kept);
//  - derive its ModuleBase and its Project class (project.h). A project made
//    by CreateProject must accept, in this order, GetProjectData, the data
//    root's SetModuleType, and Load, which for a project id of 0 or less
//    returns true without reading the database.
//
// What the system guarantees: CreateProject receives the arguments the host
// passed to ProjectFactory::AllocateProject, unchanged; every project and
// panel factory a module made comes back once to the ModuleBase that made it;
// everything runs on the host's GUI thread. Modules stay loaded until the
// project library unloads, so the host releases its projects and panel
// factories first.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/logger.h>
#include <aquaproject/user_profile.h>

#include <cstdint>
#include <string>

class Project;
/// A module's factory of input panels. Declared by the host and the modules;
/// the system only hands out pointers to it and never calls it.
class ProjectPanelFactory;

/// What a module library returns from GetModuleBase. Abstract, no data.
class AQUAPROJECT_EXPORT ModuleBase {
public:
    ModuleBase() = default;
    ModuleBase(const ModuleBase&) = default;
    ModuleBase& operator=(const ModuleBase&) = default;
    virtual ~ModuleBase();

    /// A new project of the module's own Project class, which stores the five
    /// values between the profile and the logger (module version, module
    /// master, master-data version, project id, copy flag); null when the
    /// module cannot make one. The module type is set by the factory afterwards.
    virtual Project* CreateProject(const UserProfile& profile, int moduleVersion, int moduleMaster, int masterVersion,
                                   int projectId, bool copy, const LoggerRef& logger) = 0;
    /// A new panel factory; null (the base) for a module without input panels.
    virtual ProjectPanelFactory* CreateProjectPanelFactory();
    /// Destroys a panel factory this module made.
    virtual void DeleteProjectPanelFactory(ProjectPanelFactory* factory) = 0;

    /// Destroys a project this module made, through its virtual destructor (so
    /// the module's destructor runs); null does nothing.
    void DeleteProject(Project* project);
};

/// Lets a module ask about other modules. Abstract, no data.
class AQUAPROJECT_EXPORT ModuleInformation {
public:
    virtual ~ModuleInformation() = 0;
    virtual int GetModuleVersion(const std::string& moduleType) const = 0;
    virtual int GetModulePageList(const std::string& moduleType) const = 0;
};

/// Answers from the module factory: the recorded version (0 for a module that
/// is not installed) and page-list value (-1 for one that is not installed).
/// Module types are UTF-8. Made by the host or a module, never by the system.
class AQUAPROJECT_EXPORT DvModuleInformation : public ModuleInformation {
public:
    DvModuleInformation() = default;
    DvModuleInformation(const DvModuleInformation&) = default;
    DvModuleInformation& operator=(const DvModuleInformation&) = default;
    ~DvModuleInformation() override;

    int GetModuleVersion(const std::string& moduleType) const override;
    int GetModulePageList(const std::string& moduleType) const override;
};

/// The entry point every module exports, and its name.
using GetModuleBaseFunction = ModuleBase* (*)();
inline constexpr const char* kModuleEntryPoint = "GetModuleBase";

/// Declares the entry point with C linkage and default visibility:
///   DELVARIS_MODULE_ENTRY ModuleBase* GetModuleBase() { return new MyModule; }
#define DELVARIS_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

/// The module marker is an ELF note in its own section: owner "Delvaris",
/// type 1, no descriptor. The layout is fixed: it is read from module files.
struct DelvarisModuleNote {
    std::uint32_t nameSize;
    std::uint32_t descriptorSize;
    std::uint32_t type;
    char name[12];
};
inline constexpr const char* kModuleNoteSection = ".note.delvaris.module";
inline constexpr const char kModuleNoteOwner[] = "Delvaris";
inline constexpr std::uint32_t kModuleNoteType = 1;

/// Puts the module marker into the library; use once, at namespace scope.
#define DELVARIS_MODULE_MARKER()                                                                                       \
    [[gnu::used, gnu::section(".note.delvaris.module"),                                                                \
      gnu::aligned(4)]] static const DelvarisModuleNote delvarisModuleMarker = {sizeof(kModuleNoteOwner), 0,           \
                                                                                kModuleNoteType, "Delvaris"}
