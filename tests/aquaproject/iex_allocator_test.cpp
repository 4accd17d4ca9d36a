/*
 * Drives an arrangement allocator against an IEXProjectData and checks the tree of steps, filters,
 * compartments, components and regeneration steps it builds. The fixture loads the project's
 * details and sets the number of steps; a small test allocator reads those details back and adds
 * nodes to the same project. A changed detail reaches the tree when a build or rebuild runs, so
 * the tests edit details first, then allocate, then inspect the project. Comparisons of whole
 * trees use the project's document text as a snapshot.
 */
#include "iex_catalogue.h"
#include "model_fake_logger.h"
#include "model_fake_units.h"
#include "project_fixture.h"

#include <aquaproject/arrangement_allocator.h>
#include <aquaproject/iex_project_data.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using modeltest::RecordingLogger;
using modeltest::UnitSystemsScope;
using projecttest::DocumentOf;
using projecttest::IexCatalogue;
using projecttest::MakeDetail;

const UserProfile kProfile("Ann", "Water Works", "ann@example.org");

// A module's allocator: one step per "arrangement/number.steps", each with
// filter 1, compartment 1 and one component (numbered like its step in a
// "MS" arrangement), and a backwash and a regeneration step; a rinse follows
// the regeneration when the regeneration has a cycle rinse.
class TestAllocator : public ArrangementAllocator {
public:
    using ArrangementAllocator::AddRegSeqStep;
    using ArrangementAllocator::AddStepAfterLastStepOfType;
    using ArrangementAllocator::ArrangementAllocator;
    using ArrangementAllocator::ClearRegSeqSteps;
    using ArrangementAllocator::InsertRegSeqStepAfterLastOfType;

    // Public because the fixture's lookups must name the same component as the build. For step 2
    // that is component 2 under "MS" and component 1 otherwise, also when the type detail is
    // missing.
    int Component(int step) const { return GetArrangementTypeValue() == "MS" ? step : 1; }

private:
    // The four -1 arguments address the project itself rather than a step. The result is
    // dereferenced at once, so the project must already hold this detail when a build starts.
    long Steps() const {
        return GetProjectData()->FindDetail("arrangement/number.steps", -1, -1, -1, -1)->GetLongValue();
    }

    // Shared by the full build and the sequence rebuild, so both use the same keys: backwash at 0,
    // regeneration at 1.
    void AddSequence(int step) const {
        const int component = Component(step);
        AddRegSeqStep(step, 1, 1, component, 0, "REGSEQ_BACKWASH", "WATER", true);
        AddRegSeqStep(step, 1, 1, component, 1, "REGSEQ_REGENERATION", GetRegenerationType() == "CO" ? "HCL" : "NAOH",
                      true);
        // The rinse is placed relative to the regeneration step, so that step has to be added
        // first.
        if (HasCycleRinse())
            InsertRegSeqStepAfterStepIfNotExists(step, 1, 1, component, "REGSEQ_REGENERATION", "REGSEQ_RINSE", "WATER");
    }

    void DoAllocate() const override {
        for (int step = 1; step <= Steps(); ++step) {
            // Must come before AddSequence, which needs this branch in place: AddRegSeqStep throws
            // out_of_range for a filter that does not exist.
            AddComponent(step, 1, 1, Component(step));
            SetNumberStepComponents(step, 1);
            AddSequence(step);
        }
    }

    void DoReAllocateRegSeq() const override {
        for (int step = 1; step <= Steps(); ++step) {
            // Clearing first keeps repeated rebuilds from piling up steps: two in a row still
            // leave one backwash and one regeneration. The component's own details stay as they
            // were.
            ClearRegSeqSteps(step, 1, 1, Component(step));
            AddSequence(step);
        }
    }
};

class AllocatorTest : public ::testing::Test {
protected:
    // The group has to be loaded before SetSteps, because SetNumberSteps adds no detail to a
    // project that lacks one and the 2 would be lost.
    AllocatorTest() {
        project.GetDetails()->LoadGroup("IX", "project");
        SetSteps(2);
    }
    void SetSteps(long n) { allocator.SetNumberSteps(n); }
    DetailData* ProjectDetail(const char* key) { return project.FindDetail(key, -1, -1, -1, -1); }
    // Returns the type names in the order the sequence is walked, so comparisons cover order as
    // well as content. Each step must hold a type detail, since the lookup result is used
    // unchecked.
    std::vector<std::string> SequenceTypes(int step) {
        std::vector<std::string> types;
        const int component = allocator.Component(step);
        for (auto it = project.RegSeqBeginConst(step, 1, 1, component);
             it != project.RegSeqEndConst(step, 1, 1, component); ++it)
            types.push_back(it->second.FindDetail("regseqstep/type")->GetStdStringValue());
        return types;
    }

    // Members are built top to bottom and destroyed in reverse: the scope is in place before the
    // project loads details, the logger outlives the project, and the project outlives the
    // allocator that holds its address.
    UnitSystemsScope scope{std::make_shared<IexCatalogue>(), false};
    RecordingLogger log;
    IEXProjectData project{kProfile, LoggerRef(log)};
    TestAllocator allocator{&project, "IX"};
};

TEST_F(AllocatorTest, BuildsTheTreeFromTheArrangementDetails) {
    // Set before building, so component numbers follow the steps. Step 2 is the telling case: it
    // must get component 2, while step 1 has component 1 under either numbering.
    ProjectDetail("arrangement/type")->SetValue(wxString("MS"));
    allocator.Allocate();
    ASSERT_EQ(project.NumberSteps(), 2u);
    for (int step : {1, 2}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(project.NumberFilters(step), 1u);
        EXPECT_EQ(project.NumberStepComponents(step), 1u);
        EXPECT_EQ(project.NumberCompartments(step, 1), 1u);
        EXPECT_EQ(project.NumberComponents(step, 1, 1), 1u);
        EXPECT_FALSE(project.GetStep(step)->UseFilterRefs());
        // The first letter picks the address: "filter/value" is asked at filter 1, "step/value"
        // with -1 for no filter. In the lookups below -1 likewise marks a level left out, so
        // "filtcomp/value" names a filter and a component but no compartment.
        for (const char* key : {"step/value", "filter/value"})
            EXPECT_DOUBLE_EQ(project.FindDetail(key, step, key[0] == 'f' ? 1 : -1, -1, -1)->GetDoubleValue(), 1.5);
        EXPECT_DOUBLE_EQ(project.FindDetail("stepcomp/value", step, -1, -1, step)->GetDoubleValue(), 1.5);
        EXPECT_DOUBLE_EQ(project.FindDetail("filtcomp/value", step, 1, -1, step)->GetDoubleValue(), 1.5);
        EXPECT_DOUBLE_EQ(project.FindDetail("compartment/value", step, 1, 1, -1)->GetDoubleValue(), 1.5);
        EXPECT_DOUBLE_EQ(project.FindDetail("compcomp/value", step, 1, 1, step)->GetDoubleValue(), 1.5);
        EXPECT_EQ(project.FindDetail("step/number.components", step, -1, -1, -1)->GetLongValue(), 1);
        EXPECT_EQ(SequenceTypes(step), (std::vector<std::string>{"REGSEQ_BACKWASH", "REGSEQ_REGENERATION"}));
        const RegSeqStepData* regeneration = project.GetLastRegSeqStepOfType("REGSEQ_REGENERATION", step, 1, 1, step);
        EXPECT_EQ(regeneration->FindDetail("regseqstep/medium")->GetStringValue(), "HCL");
    }
    EXPECT_EQ(ProjectDetail("arrangement/number.steps")->GetLongValue(), 2);
}

TEST_F(AllocatorTest, BuildingAgainChangesNothingAndKeepsEditedValues) {
    allocator.Allocate();
    project.FindDetail("compcomp/value", 1, 1, 1, 1)->SetValue(7.0);
    project.GetLastRegSeqStepOfType("REGSEQ_BACKWASH", 1, 1, 1, 1)->FindDetail("regseqstep/v")->SetValue(12.0);
    // Taken after the edits, so an equal text later shows both that nothing was added twice and
    // that 7.0 and 12.0 survived the second build.
    const std::string built = DocumentOf(project);
    allocator.Allocate();
    EXPECT_EQ(DocumentOf(project), built);
    allocator.ReAllocateRegSeq();
    allocator.ReAllocateRegSeq();
    EXPECT_EQ(SequenceTypes(1), (std::vector<std::string>{"REGSEQ_BACKWASH", "REGSEQ_REGENERATION"}));
    EXPECT_DOUBLE_EQ(project.FindDetail("compcomp/value", 1, 1, 1, 1)->GetDoubleValue(), 7.0);
}

TEST_F(AllocatorTest, RebuildingFollowsChangedArrangementDetails) {
    SetSteps(3);
    allocator.Allocate();
    // These project-level entries do not come from the allocator. The rebuild below drops the
    // filters but keeps the feed compound and the project's own regeneration step.
    project.InsertFilter(1);
    project.InsertFilter(2);
    project.InsertFeedCompound(1);
    project.InsertRegSeqStepAtFirstNewIndex(0);

    // None of these changes touches the tree until ReAllocate. Then step 3 disappears, the medium
    // becomes NAOH because "CT" is not "CO", and the cycle rinse adds a third sequence step.
    SetSteps(2);
    ProjectDetail("regeneration/reg.type")->SetValue(wxString("CT"));
    ProjectDetail("regeneration/cyclerinse")->SetValue(true);
    allocator.ReAllocate();
    EXPECT_EQ(project.NumberSteps(), 2u);
    EXPECT_EQ(project.GetStep(3), nullptr);
    EXPECT_TRUE(project.GetFilters().empty());
    EXPECT_NE(project.GetFeedCompound(1), nullptr);
    EXPECT_EQ(project.GetRegSeqStepList().size(), 1u);
    EXPECT_EQ(SequenceTypes(2), (std::vector<std::string>{"REGSEQ_BACKWASH", "REGSEQ_REGENERATION", "REGSEQ_RINSE"}));
    EXPECT_EQ(project.GetLastRegSeqStepOfType("REGSEQ_REGENERATION", 2, 1, 1, 1)
                  ->FindDetail("regseqstep/medium")
                  ->GetStringValue(),
              "NAOH");

    // Rebuilt twice from the same details: the same tree.
    const std::string rebuilt = DocumentOf(project);
    allocator.ReAllocate();
    EXPECT_EQ(DocumentOf(project), rebuilt);

    // A reset empties the step but leaves it in the project; a delete removes it, so the lookup
    // then gives null.
    allocator.ResetStep(2);
    EXPECT_TRUE(project.GetStep(2)->GetDetails()->IsEmpty());
    allocator.DeleteStep(2);
    EXPECT_EQ(project.GetStep(2), nullptr);
}

TEST_F(AllocatorTest, RegenerationStepOperations) {
    allocator.Allocate();
    // Key 0 already holds the backwash, and with false as the last argument the call leaves it
    // there.
    allocator.AddRegSeqStep(1, 1, 1, 1, 0, "REGSEQ_DRAIN", "AIR", false);
    EXPECT_EQ(SequenceTypes(1), (std::vector<std::string>{"REGSEQ_BACKWASH", "REGSEQ_REGENERATION"}));

    // There is no soaking step to follow, so nothing is added. The next call finds the backwash
    // and puts the drain right behind it, ahead of the regeneration, although 5 was passed.
    allocator.AddStepAfterLastStepOfType(1, 1, 1, 1, 5, "REGSEQ_SOAKING", "REGSEQ_DRAIN", "AIR", true, true);
    EXPECT_EQ(SequenceTypes(1), (std::vector<std::string>{"REGSEQ_BACKWASH", "REGSEQ_REGENERATION"}));
    allocator.AddStepAfterLastStepOfType(1, 1, 1, 1, 5, "REGSEQ_BACKWASH", "REGSEQ_DRAIN", "AIR", true, true);
    EXPECT_EQ(SequenceTypes(1), (std::vector<std::string>{"REGSEQ_BACKWASH", "REGSEQ_DRAIN", "REGSEQ_REGENERATION"}));

    // A new step of its own: the key it asked for.
    EXPECT_EQ(allocator.InsertRegSeqStepAfterLastOfType(1, 1, 1, 1, 3, "REGSEQ_BACKWASH", "REGSEQ_FILL", "WATER", true),
              3);
    EXPECT_EQ(SequenceTypes(1),
              (std::vector<std::string>{"REGSEQ_BACKWASH", "REGSEQ_DRAIN", "REGSEQ_REGENERATION", "REGSEQ_FILL"}));
    // Step 2 has details: a step is inserted after the backwash, which moves it up one key.
    EXPECT_EQ(allocator.InsertRegSeqStepAfterLastOfType(1, 1, 1, 1, 2, "REGSEQ_BACKWASH", "REGSEQ_AIR", "AIR", true),
              3);
    EXPECT_EQ(SequenceTypes(1), (std::vector<std::string>{"REGSEQ_BACKWASH", "REGSEQ_AIR", "REGSEQ_DRAIN",
                                                          "REGSEQ_REGENERATION", "REGSEQ_FILL"}));
    // Inserted after the step: it keeps its key.
    EXPECT_EQ(allocator.InsertRegSeqStepAfterLastOfType(1, 1, 1, 1, 0, "REGSEQ_FILL", "REGSEQ_END", "AIR", true), 0);

    allocator.ClearRegSeqSteps(1, 1, 1, 1);
    EXPECT_TRUE(SequenceTypes(1).empty());
    // Filter 2 and step 3 do not exist. Both operations throw instead of creating the missing
    // branch.
    EXPECT_THROW(allocator.AddRegSeqStep(1, 2, 1, 1, 0, "REGSEQ_DRAIN", "AIR", true), std::out_of_range);
    EXPECT_THROW(allocator.ClearRegSeqSteps(3, 1, 1, 1), std::out_of_range);
}

TEST_F(AllocatorTest, MissingArrangementDetailsReadAsEmpty) {
    IEXProjectData bare(kProfile, LoggerRef(log));
    TestAllocator other(&bare, "IX");
    // Without loaded details this leaves the list empty, and the missing type does not read as
    // "MS", so the component number is 1.
    other.SetNumberSteps(4);
    EXPECT_EQ(bare.GetDetails()->Size(), 0u);
    EXPECT_EQ(other.Component(1), 1);
}

} // namespace
