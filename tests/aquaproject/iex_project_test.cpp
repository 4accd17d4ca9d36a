/*
 * Checks the calculations, specification rules and stored data of an ion-exchange project through
 * a small subclass whose Calculate does nothing. The fixture sets up a fake catalogue first and
 * then builds the project, whose constructor loads the detail groups the tests work on. A typical
 * test writes values into details found by key, calls a project method and reads the results back
 * from the project, a liquid or a step. Gtest builds a new fixture for each test, so changes to
 * the tree do not carry over. The later tests cover construction from a given root, a root of
 * another family, and copying.
 */
#include "iex_catalogue.h"
#include "model_fake_logger.h"
#include "model_fake_units.h"
#include "project_fixture.h"

#include <aquaproject/iex_project.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using modeltest::RecordingLogger;
using modeltest::UnitSystemsScope;
using projecttest::IexCatalogue;
using projecttest::MakeDetail;

const UserProfile kProfile("Ann", "Water Works", "ann@example.org");

// An ion-exchange module's project with the catalogue's project details and
// liquids 0 (the blend) and 1.
class WaterProject : public iex::IEXProject {
public:
    // The numbers 3, 2 and 7 are distinct so that BothConstructorsStoreWhatTheyAreGiven can tell
    // module version, module master and master version apart. Changing them here means changing
    // that test too.
    explicit WaterProject(const LoggerRef& logger) : IEXProject(kProfile, 3, 2, 7, 0, false, logger) {
        SetModuleType("IX");
        GetProjectData()->SetModuleType("IX");
        GetProjectData()->GetDetails()->LoadGroup("IX", "project");
        // A liquid has to be inserted before its group can be loaded, since LoadGroup works on the
        // details of the liquid that InsertLiquid returns.
        for (long id : {0L, 1L}) GetProjectData()->InsertLiquid(id)->GetDetails()->LoadGroup("BASE", "liquid");
    }
    void Calculate() override {}

    // The four -1 arguments select no step or component, so the key is looked up at project level.
    // The pointer is dereferenced unchecked, so a test may name only keys that the loaded groups
    // contain.
    DetailData& Detail(const wxString& key) { return *FindDetail(key, -1, -1, -1, -1); }
    DetailData& Water(long liquid, const wxString& key) { return *FindLiquidDetail(key, liquid); }
    // Builds the key from the ion name, so "na" addresses liquid/na.meql and "na.plus" addresses
    // the separate detail liquid/na.plus.meql.
    void SetIon(long liquid, const char* ion, double meql) {
        Water(liquid, wxString("liquid/") + ion + ".meql").SetValue(meql);
    }
};

class IexProjectTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The catalogue scope and the logger
    // must come before the project, because the project's constructor loads groups and takes a
    // LoggerRef to log.
    UnitSystemsScope scope{std::make_shared<IexCatalogue>()};
    RecordingLogger log;
    WaterProject project{LoggerRef(log)};
};

TEST_F(IexProjectTest, WaterSummaryOfALiquid) {
    const struct {
        const char* name;
        const char* unit;
        // One meq/l is 1000 meq/m3. The second pass enters the same water with numbers 1000 times
        // larger, and the summary must come out the same.
        double factor;
    } units[] = {{"meq/l", "meq/l", 1.0}, {"meq/m3", "meq/m3", 1000.0}};
    // Worked from the analysis below: gh is ca 2 + mg 1 = 3, gsc is sum.c 6.5 + na.plus 0.5 = 7,
    // a1 is so4 1 + cl 2.5 = 3.5, and gsa is a1 + a2 = 7.5. The names with two parts are
    // percentages: na_gsc is 3.5 / 7, so 50. A share is not capped at 100, as kh_gh with 4 / 3
    // shows. No silica is entered, so sio2_a2 is 0.
    const std::pair<const char*, double> expected[] = {
        {"gh", 3},
        {"gsc", 7},
        {"a2", 4},
        {"a1", 3.5},
        {"gsa", 7.5},
        {"gs", 7.5},
        {"alk", 4},
        {"mono_gsc", 50},
        {"ca_gsc", 200.0 / 7},
        {"na_gsc", 50},
        {"kh_gsc", 400.0 / 7},
        {"mg_gh", 100.0 / 3},
        {"kh_gh", 400.0 / 3},
        {"so4_a1", 100 / 3.5},
        {"sio2_a2", 0},
        {"a2_a1a2", 400 / 7.5},
    };
    for (const auto& u : units) {
        SCOPED_TRACE(u.name);
        const std::pair<const char*, double> analysis[] = {{"ca", 2},      {"mg", 1},   {"na", 3},  {"na.plus", 0.5},
                                                           {"sum.c", 6.5}, {"hco3", 4}, {"so4", 1}, {"cl", 2.5}};
        for (const auto& [ion, value] : analysis) {
            // The value is written first and the unit after it. The expected numbers hold only if
            // SetUnit relabels the value without converting it: ca must then read as 2000 meq/m3,
            // which is 2 meq/l.
            project.SetIon(1, ion, value * u.factor);
            project.Water(1, wxString("liquid/") + ion + ".meql").SetUnit(u.unit);
        }
        project.CalculateSummary(1);
        for (const auto& [name, value] : expected) {
            SCOPED_TRACE(name);
            // The tolerance absorbs rounding from the unit conversion and from quotients such as
            // 200 / 7.
            EXPECT_NEAR(project.Water(1, wxString("summary/") + name).GetDoubleValue(), value, 1e-9);
        }
        // The blend was not touched.
        EXPECT_EQ(project.Water(0, "summary/gh").GetDoubleValue(), 0.0);
    }
}

// With no ions entered, the totals that the percentages divide by are 0. The result must be
// exactly 0 and not NaN, which would fail the comparison because NaN equals nothing.
TEST_F(IexProjectTest, AnEmptyLiquidHasAZeroSummary) {
    project.CalculateSummary(0);
    for (const char* name : {"gs", "mono_gsc", "mg_gh", "so4_a1", "a2_a1a2"})
        EXPECT_EQ(project.Water(0, wxString("summary/") + name).GetDoubleValue(), 0.0) << name;
}

TEST_F(IexProjectTest, NkParametersFromTheBlend) {
    project.SetIon(0, "k", 1);
    project.SetIon(0, "na", 2);
    // This value must stay out of mono_gsc: (k 1 + na 2 + nh4 1) / gsc 8 gives 50, whereas adding
    // 5 would give 112.5.
    project.SetIon(0, "na.plus", 5);
    project.SetIon(0, "nh4", 1);
    project.SetIon(0, "so4", 3);
    // The summary totals are written directly, so the test does not depend on CalculateSummary
    // having run. With gsa 6, so4 3 gives the expected 50 percent.
    project.Water(0, "summary/gsc").SetValue(8.0);
    project.Water(0, "summary/gsa").SetValue(6.0);
    project.Water(0, "summary/gh").SetValue(3.0);
    project.CalculateNkParameters();
    EXPECT_DOUBLE_EQ(project.Detail("liquid/mono_gsc").GetDoubleValue(), 50);
    EXPECT_DOUBLE_EQ(project.Detail("liquid/so4_gsa").GetDoubleValue(), 50);
    EXPECT_DOUBLE_EQ(project.Detail("liquid/alkalinity").GetDoubleValue(), 100);
    // While hco3 is 0 there is nothing to divide by and alkalinity is 100. With hco3 at 2 the
    // second run must replace that with the quotient 1.5.
    project.SetIon(0, "hco3", 2);
    project.CalculateNkParameters();
    EXPECT_DOUBLE_EQ(project.Detail("liquid/alkalinity").GetDoubleValue(), 1.5);
}

TEST_F(IexProjectTest, TheBlendBecomesProjectDetails) {
    project.SetIon(0, "na", 2);
    project.SetIon(0, "na.plus", 0.5);
    project.SetIon(0, "cl", 1);
    project.SetIon(0, "cl.plus", 0.25);
    project.SetIon(0, "h.plus", 0.1);
    project.Water(0, "liquid/sum.c.meql").SetValue(4.0);
    project.Water(0, "liquid/sum.a.meql").SetValue(3.0);
    project.Water(0, "liquid/temp").SetValue(21.5);
    project.Water(0, "summary/gh").SetValue(1.75);
    // Starts at a value other than 0, so the test can see that the copy overwrites y3 with 0.
    project.Detail("liquid/y3").SetValue(9.0);
    project.CopyLiquidToProject();
    const std::pair<const char*, double> expected[] = {
        {"liquid/na", 2.5},    {"liquid/cl", 1.25},   {"liquid/hplus", 0.1}, {"liquid/sumc", 4.5},
        {"liquid/suma", 3.25}, {"liquid/temp", 21.5}, {"liquid/gh", 1.75},   {"liquid/y3", 0},
    };
    for (const auto& [key, value] : expected) EXPECT_DOUBLE_EQ(project.Detail(key).GetDoubleValue(), value) << key;
}

TEST_F(IexProjectTest, ConditioningOfTheFirstComponentOfEachStep) {
    EXPECT_FALSE(project.HasConditioning());
    IEXProjectData& data = *project.GetProjectData();
    for (long step : {1L, 2L}) {
        // Step 2 gets components 2 and 1. For step 1 both calls use id 1, so that step has a
        // single component id.
        data.InsertStep(step, false)->InsertComponent(step)->GetDetails()->LoadGroup("IX", "stepcomp");
        data.GetStep(step)->InsertComponent(1)->GetDetails()->LoadGroup("IX", "stepcomp");
    }
    data.FindDetail("stepcomp/has.conditioning", 2, -1, -1, 2)->SetValue(true);
    // The arrangement type decides which component counts as the first of step 2: component 2 for
    // MS, component 1 for CF. The flag was set on component 2, so conditioning is found with MS
    // and missed with CF.
    const struct {
        const char* type;
        int firstOfStep2;
        bool has;
    } cases[] = {{"MS", 2, true}, {"CF", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        project.Detail("arrangement/type").SetValue(wxString(c.type));
        EXPECT_EQ(project.DetermineFirstComponentId(2), c.firstOfStep2);
        EXPECT_EQ(project.HasConditioning(), c.has);
        EXPECT_EQ(project.StepHasConditioning(2), c.has);
        EXPECT_FALSE(project.StepHasConditioning(1));
        // Step 3 was not inserted. Asking about it gives false, not an exception.
        EXPECT_FALSE(project.StepHasConditioning(3));
    }
}

// The rule kept is throughput = flow * run time. A changed flow of 10 with run time 0 and
// throughput 50 gives run time 5, but with run time 4 it gives throughput 40. A changed throughput
// of 60 first settles the run time from the flow, 60 / 10 = 6, and falls back to the flow, 60 / 4
// = 15, when the flow is 0. With neither to divide by, or with no change flagged, the three values
// stay as they are.
TEST_F(IexProjectTest, SpecificationWritesTheOneValueTheChangeLeavesOpen) {
    const struct {
        const char* name;
        double q, l, w;
        const char* changed;
        double expectQ, expectL, expectW;
    } cases[] = {
        {"flow changed, no run time", 10, 0, 50, "project/qbrutto", 10, 5, 50},
        {"flow changed, flow 0", 0, 5, 50, "project/qbrutto", 0, 5, 0},
        {"flow changed, both set", 10, 4, 50, "project/qbrutto", 10, 4, 40},
        {"run time changed, no flow", 0, 5, 50, "project/lz", 10, 5, 50},
        {"run time changed, both set", 2, 5, 50, "project/lz", 2, 5, 10},
        {"throughput changed, flow set", 10, 4, 60, "project/wbrutto", 10, 6, 60},
        {"throughput changed, run time set", 0, 4, 60, "project/wbrutto", 15, 4, 60},
        {"throughput changed, neither", 0, 0, 60, "project/wbrutto", 0, 0, 60},
        {"nothing changed", 1, 2, 60, "", 1, 2, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The project is shared by the cases, so flags from the previous case must go. The values
        // are set after this, and the cases rely on SetValue not raising the flag again.
        for (const char* key : {"project/qbrutto", "project/lz", "project/wbrutto"})
            project.Detail(key).SetChanged(false);
        project.Detail("project/qbrutto").SetValue(c.q);
        project.Detail("project/lz").SetValue(c.l);
        project.Detail("project/wbrutto").SetValue(c.w);
        if (*c.changed != 0) project.Detail(c.changed).SetChanged(true);
        project.Specification();
        EXPECT_DOUBLE_EQ(project.Detail("project/qbrutto").GetDoubleValue(), c.expectQ);
        EXPECT_DOUBLE_EQ(project.Detail("project/lz").GetDoubleValue(), c.expectL);
        EXPECT_DOUBLE_EQ(project.Detail("project/wbrutto").GetDoubleValue(), c.expectW);
    }
}

TEST_F(IexProjectTest, ConditioningCostsAreClearedWhereTheyExist) {
    // Drops what building the project may have logged, so the count of four below starts from the
    // call under test.
    log.calls.clear();
    project.ClearCondCostDetails();
    EXPECT_EQ(project.Detail("cost/op.name.cond1").GetStringValue(), "");
    EXPECT_EQ(project.Detail("cost/op.amount.cond1").GetDoubleValue(), 0.0);
    EXPECT_EQ(log.Messages().size(), 4u);
    EXPECT_EQ(project.GetRegSeqPanelStatus(), 0);
}

// The argument names the step that holds the allowed values, and the results go to the step before
// it: called with 2, the ".info" values of step 2 land in the end points of step 1. Step 2's own
// end point stays 0.
TEST_F(IexProjectTest, EndPointsTakeTheAllowedValuesOfAStep) {
    IEXProjectData& data = *project.GetProjectData();
    for (long step : {1L, 2L}) data.InsertStep(step, false)->GetDetails()->LoadGroup("IX", "step");
    data.FindDetail("step/wqsio2.info", 2, -1, -1, -1)->SetValue(0.02);
    data.FindDetail("step/wqws.info", 2, -1, -1, -1)->SetValue(18.0);
    data.FindDetail("step/wqlf.info", 2, -1, -1, -1)->SetValue(0.055);
    project.SetEndpointSilicaToAllowedValue(2);
    project.SetEnpointConductivityResistivityToAllowedValues(2);
    EXPECT_DOUBLE_EQ(data.FindDetail("step/wqsio2", 1, -1, -1, -1)->GetDoubleValue(), 0.02);
    EXPECT_DOUBLE_EQ(data.FindDetail("step/wqws", 1, -1, -1, -1)->GetDoubleValue(), 18.0);
    EXPECT_DOUBLE_EQ(data.FindDetail("step/wqlf", 1, -1, -1, -1)->GetDoubleValue(), 0.055);
    EXPECT_DOUBLE_EQ(data.FindDetail("step/wqsio2", 2, -1, -1, -1)->GetDoubleValue(), 0.0);
}

TEST_F(IexProjectTest, InitialisingALiquidSwitchesBalancingOn) {
    project.InitializeLiquid(project.GetLiquid(1));
    for (const char* key : {"liquid/balance.auto", "liquid/balance.ph", "liquid/analysis.extended"})
        EXPECT_TRUE(project.Water(1, key).GetBoolValue()) << key;
    EXPECT_EQ(project.Water(1, "liquid/na.unit").GetStringValue(), "meq/l");
    // A null liquid is accepted and ignored.
    project.InitializeLiquid(nullptr);

    // A unit other than the default makes the reset visible. Unlike InitializeLiquid, ResetFeed
    // leaves automatic balancing off.
    project.Water(0, "liquid/ca.unit").SetValue(wxString("mg/l"));
    project.ResetFeed(0);
    EXPECT_EQ(project.Water(0, "liquid/ca.unit").GetStringValue(), "meq/l");
    EXPECT_FALSE(project.Water(0, "liquid/balance.auto").GetBoolValue());
}

TEST_F(IexProjectTest, RegenerationSequenceWithTheEditor) {
    project.Detail("project/regseq.remarks").SetValue(wxString("soak longer"));
    RegSeqUIData data = project.GetRegSeqData();
    ASSERT_EQ(data.stepTypes.size(), 4u);
    EXPECT_EQ(data.stepTypes[0].id, "REGSEQ_BACKWASH");
    EXPECT_EQ(data.stepTypes[0].label, "Backwash");
    EXPECT_EQ(data.stepTypes[0].status, "A");
    EXPECT_EQ(data.mediums.size(), 2u);
    EXPECT_EQ(data.directions[1].id, "UP");
    EXPECT_TRUE(data.steps.empty());
    EXPECT_EQ(data.remarks, "soak longer");
    EXPECT_TRUE(data.selectedRows.empty());

    RegSeqStep row;
    row.values.type = "REGSEQ_BACKWASH";
    row.values.active = true;
    row.values.velocityInputAllowed = true;
    row.values.v = 12;
    // Two equal rows must be stored as two steps and not merged into one.
    data.steps = {row, row};
    data.remarks = "two backwashes";
    project.SaveRegSeqData(data);
    EXPECT_EQ(project.GetRegSeqRemarks(), "two backwashes");
    const RegSeqUIData again = project.GetRegSeqData();
    ASSERT_EQ(again.steps.size(), 2u);
    EXPECT_DOUBLE_EQ(again.steps[1].values.v, 12);

    // Saving the steps alone with an empty list removes the stored rows but must leave the
    // remarks, which SaveRegSeqData wrote together with them.
    project.SaveRegSeqSteps({});
    EXPECT_TRUE(project.GetRegSeqData().steps.empty());
    EXPECT_EQ(project.GetRegSeqRemarks(), "two backwashes");

    // Comes last because the editor's choice lists need the catalogue, so GetRegSeqData fails from
    // here on.
    SetModelCatalogue(std::make_shared<modeltest::DisconnectedCatalogue>());
    EXPECT_THROW(project.GetRegSeqData(), std::logic_error);
}

TEST_F(IexProjectTest, SumsOfAComponent) {
    IEXProjectData& data = *project.GetProjectData();
    ComponentData* component =
        data.InsertStep(1, false)->InsertFilter(1, nullptr)->InsertCompartment(1)->InsertComponent(1);
    DetailList& sum = *component->InsertRegSeqSum(0)->GetDetails();
    sum.AddDetail("regseqsum/medium", MakeDetail("regseqsum", "medium", "string", "HCL"));
    sum.AddDetail("regseqsum/sum", MakeDetail("regseqsum", "sum", "double", "2.5"));
    // The four ids follow the path built above: step, filter, compartment, component. A path that
    // leads nowhere throws out_of_range and does not return an empty list.
    const std::vector<MediumSumsData> sums = project.GetRegSeqSums(1, 1, 1, 1);
    ASSERT_EQ(sums.size(), 1u);
    EXPECT_EQ(sums[0].mediumKey, "regseqsum/medium");
    EXPECT_EQ(sums[0].medium, "HCL");
    EXPECT_DOUBLE_EQ(sums[0].sum, 2.5);
    EXPECT_THROW(project.GetRegSeqSums(2, 1, 1, 1), std::out_of_range);
}

TEST_F(IexProjectTest, BothConstructorsStoreWhatTheyAreGiven) {
    EXPECT_EQ(project.GetModuleVersion(), 3);
    EXPECT_EQ(project.GetModuleMaster(), 2);
    EXPECT_EQ(project.GetMasterVersion(), 7);
    EXPECT_EQ(project.GetUnitSystemDisplay(), "iso");

    class Built : public iex::IEXProject {
    public:
        using IEXProject::IEXProject;
        void Calculate() override {}
    };
    auto root = std::make_unique<IEXProjectData>(kProfile, LoggerRef(log));
    // The raw pointer is taken before the move, because root is null afterwards. Comparing it
    // shows that the project keeps the very object it was given.
    IEXProjectData* given = root.get();
    const Built built(4, 5, 6, 12, true, std::move(root), LoggerRef(log));
    EXPECT_EQ(built.GetProjectData(), given);
    EXPECT_EQ(built.GetModuleVersion(), 4);
    EXPECT_EQ(built.GetModuleMaster(), 5);
    EXPECT_EQ(built.GetMasterVersion(), 6);
    EXPECT_EQ(built.GetProjectId(), 12);
    EXPECT_TRUE(built.GetCopy());
    EXPECT_EQ(built.GetUnitSystemDisplay(), "iso");

    // Without a root the project would have no tree at all.
    EXPECT_THROW(Built(1, 1, 1, 0, false, nullptr, LoggerRef(log)), std::invalid_argument);
}

// A module may hand over a root of another family: the project takes it,
// reports no ion-exchange data, and what needs that data refuses to run.
TEST_F(IexProjectTest, APlainRootIsTakenAndGivesNoIonExchangeData) {
    class Built : public iex::IEXProject {
    public:
        using IEXProject::IEXProject;
        void Calculate() override {}
    };
    auto root = std::make_unique<ProjectData>(kProfile, LoggerRef(log));
    root->GetDetails()->AddDetail("project/regseq.remarks",
                                  MakeDetail("project", "regseq.remarks", "string", wxS("kept")));
    root->InsertLiquid(1);
    const ProjectData* given = root.get();
    Built built(4, 5, 6, 12, false, std::move(root), LoggerRef(log));
    // The ion-exchange accessor hides the one in Project, so the root itself is reached through
    // the qualified call. Both the const and the non-const accessor must return null for this
    // root.
    EXPECT_EQ(built.GetProjectData(), nullptr);
    EXPECT_EQ(std::as_const(built).GetProjectData(), nullptr);
    EXPECT_EQ(built.Project::GetProjectData(), given);
    EXPECT_EQ(built.GetModuleVersion(), 4);
    EXPECT_EQ(built.GetProjectId(), 12);
    // What lives in the root itself still works.
    EXPECT_EQ(built.GetRegSeqRemarks(), wxS("kept"));
    EXPECT_NE(built.GetLiquid(1), nullptr);
    EXPECT_EQ(built.GetLiquid(2), nullptr);
    // A copy takes a copy of the same family.
    const Built copy(built);
    EXPECT_EQ(copy.GetProjectData(), nullptr);
    EXPECT_NE(copy.Project::GetProjectData(), nullptr);

    // The calls throw before looking at their arguments' targets. With an ion-exchange root a
    // missing step just has no conditioning, so this refusal differs from "nothing found".
    const struct {
        const char* name;
        std::function<void()> call;
    } needsTree[] = {
        {"sequence rows", [&] { built.SaveRegSeqSteps({}); }},
        {"sums", [&] { built.GetRegSeqSums(1, 1, 1, 1); }},
        {"conditioning", [&] { built.HasConditioning(); }},
        {"conditioning of a step", [&] { built.StepHasConditioning(1); }},
    };
    for (const auto& c : needsTree) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.call(), std::logic_error);
    }
}

TEST_F(IexProjectTest, ACopiedProjectKeepsItsWholeTree) {
    IEXProjectData& data = *project.GetProjectData();
    data.InsertFeedCompound(1);
    const auto shared = data.InsertFilter(1);
    // The step gets the same filter object that the project's own map holds, so two places in the
    // tree refer to it.
    data.InsertStep(1, true)->InsertFilter(1, shared);
    const WaterProject copy(project);
    const IEXProjectData* copied = copy.GetProjectData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetFeedCompounds().size(), 1u);
    // The copy must rebuild that sharing inside itself: its step points to the filter in its own
    // map, not to a second clone and not to the original's filter.
    EXPECT_EQ(copied->GetStep(1)->GetFilter(1), copied->GetFilters().at(1).get());
    EXPECT_NE(copied->GetStep(1)->GetFilter(1), shared.get());
    EXPECT_TRUE(copy.GetCopy());
}

} // namespace
