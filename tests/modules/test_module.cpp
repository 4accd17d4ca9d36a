// A calculation module as a test double: a real shared object that the module
// factory loads with dlopen. One source, built as several libraries whose
// definitions decide what each one gets wrong:
//   TEST_MODULE_TYPE      the module type its projects report
//   TEST_MODULE_PANELS    makes panel factories (else keeps the base's null)
//   TEST_MODULE_NO_ENTRY  exports no GetModuleBase
//   TEST_MODULE_NULL_BASE GetModuleBase returns null
//   TEST_MODULE_NO_PROJECT CreateProject returns null
//   TEST_MODULE_NO_MARKER carries no module marker
// Its projects log their creation and destruction through the host's logger,
// so a test sees that a handle gave its project back to this module.
#include <aquaproject/module_base.h>
#include <aquaproject/project.h>

#include <string>

#ifndef TEST_MODULE_NO_MARKER
DELVARIS_MODULE_MARKER();
#endif

// The panel factory of this module; the system only passes pointers to it.
class ProjectPanelFactory {
public:
    int panels = 3;
};

namespace {

int entryCalls = 0;
int panelFactoriesAlive = 0;

const std::string kType = TEST_MODULE_TYPE;

class TestModuleProject : public Project {
public:
    TestModuleProject(const UserProfile& profile, int moduleVersion, int moduleMaster, int masterVersion, int projectId,
                      bool copy, const LoggerRef& logger)
        : Project(profile, logger) {
        SetModuleType(kType);
        SetModuleVersion(moduleVersion);
        SetModuleMaster(moduleMaster);
        SetMasterVersion(masterVersion);
        SetProjectId(projectId);
        SetCopy(copy);
        SetUnitSystems();
        if (projectId <= 0) LoadDefaults(moduleVersion, masterVersion);
        Log("created " + kType + " project " + std::to_string(projectId));
    }
    ~TestModuleProject() override { Log("destroyed " + kType + " project " + std::to_string(GetProjectId())); }

    void Create() override {}
    void Init() override {}
    void Calculate() override { CalculateFeed(); }

private:
    // A new project: the catalogue's default details for the project and for
    // the blend and the first feed.
    void LoadDefaults(int moduleVersion, int masterVersion) {
        ProjectData* root = GetProjectData();
        DetailList& details = *root->GetDetails();
        details.LoadGroup(kType, "project");
        if (DetailData* d = details.GetDetail("project/mtype")) d->SetValue(wxString(kType));
        if (DetailData* d = details.GetDetail("project/mversion")) d->SetValue(static_cast<long>(moduleVersion));
        if (DetailData* d = details.GetDetail("project/master.version")) d->SetValue(static_cast<long>(masterVersion));
        for (long liquid : {0L, 1L}) root->InsertLiquid(liquid)->GetDetails()->LoadGroup("BASE", "liquid");
        // The feed calculation takes the number of feeds from the
        // arrangement: with the catalogue's rows of it, Calculate works out
        // the water of feed 1 (balancing, free CO2, summary).
        details.LoadGroup(kType, "arrangement");
        // Project-level water values of the module (a conditioning module
        // keeps the alkalization of its feed water there); none for most.
        details.LoadGroup(kType, "liquid");
    }
};

class TestModule : public ModuleBase {
public:
    Project* CreateProject(const UserProfile& profile, int moduleVersion, int moduleMaster, int masterVersion,
                           int projectId, bool copy, const LoggerRef& logger) override {
#ifdef TEST_MODULE_NO_PROJECT
        (void)profile, (void)moduleVersion, (void)moduleMaster, (void)masterVersion, (void)projectId, (void)copy,
            (void)logger;
        return nullptr;
#else
        return new TestModuleProject(profile, moduleVersion, moduleMaster, masterVersion, projectId, copy, logger);
#endif
    }

#ifdef TEST_MODULE_PANELS
    ProjectPanelFactory* CreateProjectPanelFactory() override {
        ++panelFactoriesAlive;
        return new ProjectPanelFactory;
    }
#endif

    void DeleteProjectPanelFactory(ProjectPanelFactory* factory) override {
        if (factory != nullptr) --panelFactoriesAlive;
        delete factory;
    }
};

} // namespace

#ifndef TEST_MODULE_NO_ENTRY
DELVARIS_MODULE_ENTRY ModuleBase* GetModuleBase() {
    ++entryCalls;
#ifdef TEST_MODULE_NULL_BASE
    return nullptr;
#else
    return new TestModule;
#endif
}
#endif

// What the tests ask a loaded module (through dlsym) about its own state.
DELVARIS_MODULE_ENTRY int TestModuleEntryCalls() { return entryCalls; }
DELVARIS_MODULE_ENTRY int TestModulePanelFactoriesAlive() { return panelFactoriesAlive; }
