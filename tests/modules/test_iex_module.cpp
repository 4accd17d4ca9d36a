// An ion-exchange calculation module as a test double: a real shared object
// that the module factory loads with dlopen, whose projects are ion-exchange
// projects. A new project takes its default details from the catalogue of
// the module type it is built for (TEST_MODULE_TYPE): the project groups, the
// waters of the base module, one step with one filter, compartment and
// component, and a regeneration sequence on that component and on the
// project. Its calculation is the feed calculation every module runs first.
// Its regeneration lives in test_iex_regeneration.cpp, its cost estimate in
// test_iex_costs.cpp, the details of its feed medium and feed composition in
// test_iex_feed.cpp.
// Its projects log their creation and destruction through the host's logger.
#include <aquaproject/arrangement_allocator.h>
#include <aquaproject/iex_project.h>
#include <aquaproject/module_base.h>

#include "test_iex_costs.h"
#include "test_iex_feed.h"
#include "test_iex_graphics.h"
#include "test_iex_regeneration.h"

#include <string>
#include <vector>

DELVARIS_MODULE_MARKER();

class ProjectPanelFactory {};

namespace {

const std::string kType = TEST_MODULE_TYPE;

// The project-level attribute groups of a new project.
const char* const kProjectGroups[] = {"project", "arrangement", "regeneration", "liquid"};
// The attribute groups of each water (the base module's).
const char* const kLiquidGroups[] = {"liquid", "summary"};

// One step of the regeneration sequence: the catalogue's step type, medium
// and direction ids, a velocity in m/h and a time in minutes.
struct SequenceStep {
    const char* type;
    const char* medium;
    const char* direction;
    double velocity;
    double minutes;
};

// Backwash, then regeneration, with the catalogue's ids of this module type.
const SequenceStep kSequence[] = {
    {"REGSEQ_BW", "RAW", "UP", 10.0, 10.0},
    {"REGSEQ_REG", "RAW", "DOWN", 5.0, 30.0},
};

// The tree of the design: step 1 with filter 1, compartment 1 and component
// 1, which carries the regeneration sequence.
class Allocator : public ArrangementAllocator {
public:
    Allocator(IEXProjectData* data, const wxString& type) : ArrangementAllocator(data, type) {}

private:
    void DoAllocate() const override {
        AddComponent(1, 1, 1, 1);
        SetNumberSteps(1);
        SetNumberStepComponents(1, 1);
        DoReAllocateRegSeq();
    }

    void DoReAllocateRegSeq() const override {
        int id = 0;
        for (const SequenceStep& s : kSequence) AddRegSeqStep(1, 1, 1, 1, id++, s.type, s.medium, true);
    }
};

class TestIexProject : public iex::IEXProject {
public:
    TestIexProject(const UserProfile& profile, int moduleVersion, int moduleMaster, int masterVersion, int projectId,
                   bool copy, const LoggerRef& logger)
        : IEXProject(profile, moduleVersion, moduleMaster, masterVersion, projectId, copy, logger) {
        SetModuleType(kType);
        // The factory names the tree's module type only after the project
        // is made; the defaults below are read for it before that.
        GetProjectData()->SetModuleType(kType);
        if (projectId <= 0) LoadDefaults(moduleVersion, masterVersion);
        testix::SetRegenerantLimits(*this);
        Log("created " + kType + " project " + std::to_string(projectId));
    }
    ~TestIexProject() override { Log("destroyed " + kType + " project " + std::to_string(GetProjectId())); }

    void Calculate() override {
        CalculateFeed();
        testix::CalculateRegeneration(*this);
        testix::SizeForCosts(*this);
    }
    void CalculateCost() override { testix::CalculateCosts(*this); }

    bool Load() override {
        const bool loaded = IEXProject::Load();
        testix::SetRegenerantLimits(*this);
        return loaded;
    }

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> DoGetGraphicConfigTypes() override {
        return testix::GraphicConfigTypes();
    }

    void DoSaveFeedMediumToDetails(const FeedMedium::Data& medium) override { testix::SaveFeedMedium(*this, medium); }
    FeedMedium::Data DoLoadFeedMediumFromDetails() const override { return testix::LoadFeedMedium(*this); }
    void DoSaveFeedCompositionToDetails(const FeedComposition* composition) override {
        testix::SaveFeedComposition(*this, composition);
    }
    FeedComposition DoLoadFeedCompositionFromDetails() override { return testix::LoadFeedCompositionBase(*this); }

    void LoadDefaults(int moduleVersion, int masterVersion) {
        IEXProjectData* root = GetProjectData();
        DetailList& details = *root->GetDetails();
        for (const char* group : kProjectGroups) details.LoadGroup(kType, group);
        testix::LoadCostDefaults(*this, kType);
        if (DetailData* d = details.GetDetail("project/mtype")) d->SetValue(wxString(kType));
        if (DetailData* d = details.GetDetail("project/mversion")) d->SetValue(static_cast<long>(moduleVersion));
        if (DetailData* d = details.GetDetail("project/master.version")) d->SetValue(static_cast<long>(masterVersion));
        // The blend and the first feed.
        for (long liquid : {0L, 1L})
            for (const char* group : kLiquidGroups) root->InsertLiquid(liquid)->GetDetails()->LoadGroup("BASE", group);
        Allocator(root, kType).Allocate();
        // The sequence the sequence editor shows, in the same steps.
        std::vector<RegSeqStep> rows;
        for (const SequenceStep& s : kSequence) {
            RegSeqStep row;
            row.values.type = s.type;
            row.values.medium = s.medium;
            row.values.direction = s.direction;
            row.values.v = s.velocity;
            row.values.tMinutes = s.minutes;
            row.values.t = s.minutes / 60.0;
            row.values.active = true;
            rows.push_back(row);
        }
        SaveRegSeqSteps(rows);
    }
};

class TestIexModule : public ModuleBase {
public:
    Project* CreateProject(const UserProfile& profile, int moduleVersion, int moduleMaster, int masterVersion,
                           int projectId, bool copy, const LoggerRef& logger) override {
        return new TestIexProject(profile, moduleVersion, moduleMaster, masterVersion, projectId, copy, logger);
    }
    void DeleteProjectPanelFactory(ProjectPanelFactory* factory) override { delete factory; }
};

} // namespace

DELVARIS_MODULE_ENTRY ModuleBase* GetModuleBase() { return new TestIexModule; }
