/*
 * Exercises IEXProjectData as the holder of a project's tree: saving and loading XML, copying,
 * moving, clearing and finding details. Much of it turns on filters shared between the project and
 * a step that refers to them, which must still be shared after a load or a copy; FillShared sets
 * that up for several tests. The later tests turn the project's regeneration sequence into editor
 * rows with GetRegSeqSteps and write them back with SaveRegSeqSteps. DocumentOf gives the text
 * used to compare whole projects, and ParseXml turns text into nodes for Load.
 */
#include "iex_catalogue.h"
#include "model_fake_logger.h"
#include "model_fake_units.h"
#include "project_fixture.h"
#include "xml_support.h"

#include <aquaproject/iex_project_data.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using modeltest::RecordingLogger;
using modeltest::UnitSystemsScope;
using projecttest::DocumentOf;
using projecttest::IexCatalogue;
using projecttest::MakeDetail;
using projecttest::ParseXml;

const UserProfile kProfile("Ann", "Water Works", "ann@example.org");

// Splits the key at its first slash, so "filter/value" gives class "filter" and name "value",
// while the full key is used for lookup. The number passes through "%g" text, which keeps six
// significant digits, so pass values that fit.
void AddDouble(DetailList& details, const wxString& key, double value) {
    details.AddDetail(key,
                      MakeDetail(key.BeforeFirst('/'), key.AfterFirst('/'), "double", wxString::Format("%g", value)));
}

void AddCompound(IEXProjectData& project, long id, const wxString& name) {
    project.InsertFeedCompound(id)->GetDetails()->AddDetail("feedcompound/name",
                                                            MakeDetail("feedcompound", "name", "string", name));
}

// Follows the iteration order of the project's collection, so comparing the result checks order
// too. Each compound must have a name detail, because the lookup result is used unchecked.
std::vector<wxString> CompoundNames(IEXProjectData& project) {
    std::vector<wxString> names;
    for (const auto& [id, compound] : project.GetFeedCompounds())
        names.push_back(compound.FindDetail("feedcompound/name")->GetStringValue());
    return names;
}

// Two project filters (1 and 2, each with compartment 1 and component 1)
// shared by the referring step 5; an owning step 6 with a filter of its own.
void FillShared(IEXProjectData& project, const LoggerRef& logger) {
    for (long id : {1L, 2L}) {
        const auto filter = project.InsertFilter(id);
        // The shared filters get 10 and 20 and the owned one below gets 60, so a value read
        // through a step tells which object answered.
        AddDouble(*filter->GetDetails(), "filter/value", 10.0 * static_cast<double>(id));
        filter->InsertCompartment(1)->InsertComponent(1);
    }
    // With true the step refers to filters instead of owning them. It is handed the project's own
    // pointers, so project and step share one object per filter.
    StepData* referring = project.InsertStep(5, true);
    referring->InsertFilter(1, project.GetFilter(1));
    referring->InsertFilter(2, project.GetFilter(2));
    StepData* owning = project.InsertStep(6, false);
    auto own = std::make_shared<FilterData>(logger);
    // The same id as project filter 1, but a separate object. Mixing the two up by id would show
    // as 10 where 60 is expected.
    own->SetId(1);
    AddDouble(*own->GetDetails(), "filter/value", 60);
    owning->InsertFilter(1, own);
}

// The returned document owns its nodes, so the caller must keep it while using them. The project
// element is the first child of the root, hence GetRoot()->GetChildren() in the calls to Load.
std::unique_ptr<wxXmlDocument> SavedDocument(const IEXProjectData& project) { return ParseXml(DocumentOf(project)); }

TEST(IexProjectDataTest, AnEmptyProjectAddsNothing) {
    RecordingLogger log;
    const IEXProjectData project(kProfile, LoggerRef(log));
    const auto doc = SavedDocument(project);
    const wxXmlNode* element = doc->GetRoot()->GetChildren();
    std::vector<wxString> names;
    for (const wxXmlNode* c = element->GetChildren(); c != nullptr; c = c->GetNext()) names.push_back(c->GetName());
    // Empty filters, steps, feed compounds and sequence leave no element behind, and the load
    // below has to succeed without them.
    EXPECT_EQ(names, std::vector<wxString>{"details"});

    IEXProjectData loaded(kProfile, LoggerRef(log));
    ASSERT_TRUE(loaded.Load(doc->GetRoot()->GetChildren()));
    EXPECT_EQ(loaded.NumberSteps(), 0u);
    EXPECT_TRUE(loaded.GetFilters().empty());
    EXPECT_TRUE(loaded.GetFeedCompounds().empty());
    EXPECT_TRUE(loaded.GetRegSeqStepList().empty());
}

TEST(IexProjectDataTest, SharedFiltersAreTheProjectsOwnObjectsAfterLoading) {
    UnitSystemsScope scope(std::make_shared<IexCatalogue>(), false);
    RecordingLogger log;
    IEXProjectData project(kProfile, LoggerRef(log));
    FillShared(project, LoggerRef(log));
    project.SetId(3);
    const std::string document = DocumentOf(project);
    const auto doc = ParseXml(document);
    std::vector<wxString> names;
    for (const wxXmlNode* c = doc->GetRoot()->GetChildren()->GetChildren(); c != nullptr; c = c->GetNext())
        names.push_back(c->GetName());
    // The project's filters are written ahead of the steps that refer to them. Feed compounds and
    // the sequence are empty here and so do not appear.
    EXPECT_EQ(names, (std::vector<wxString>{"details", "filters", "steps"}));

    IEXProjectData loaded(kProfile, LoggerRef(log));
    ASSERT_TRUE(loaded.Load(doc->GetRoot()->GetChildren()));
    EXPECT_EQ(loaded.GetId(), 3);
    StepData* referring = loaded.GetStep(5);
    ASSERT_NE(referring, nullptr);
    EXPECT_TRUE(referring->UseFilterRefs());
    // Compares addresses, not values: a separate filter with equal content would fail here.
    EXPECT_EQ(referring->GetFilter(1), loaded.GetFilter(1).get());
    EXPECT_EQ(referring->GetFilter(2), loaded.GetFilter(2).get());
    // A step that owns its filters stays an owner beside the project's filters.
    StepData* owning = loaded.GetStep(6);
    ASSERT_NE(owning, nullptr);
    EXPECT_FALSE(owning->UseFilterRefs());
    EXPECT_DOUBLE_EQ(loaded.FindDetail("filter/value", 6, 1, -1, -1)->GetDoubleValue(), 60);
    EXPECT_NE(owning->GetFilter(1), loaded.GetFilter(1).get());
    // Saving the loaded project gives the same text, so the id, the references and the owned
    // filter all survive the round trip.
    EXPECT_EQ(DocumentOf(loaded), document);
}

TEST(IexProjectDataTest, ACopyIsRepointedToItsOwnFilters) {
    RecordingLogger log;
    IEXProjectData source(kProfile, LoggerRef(log));
    FillShared(source, LoggerRef(log));
    // A filter the project no longer lists but a step still holds.
    auto orphan = source.InsertFilter(3);
    // The step holds this filter under two numbers, 3 and 4, and keeps it alive once the project
    // drops it. A copy then finds no project filter to point these entries at.
    source.GetStep(5)->InsertFilter(3, orphan);
    source.GetStep(5)->InsertFilter(4, orphan);
    source.DeleteFilter(3);

    IEXProjectData copy(source);
    StepData* step = copy.GetStep(5);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetFilter(1), copy.GetFilter(1).get());
    EXPECT_EQ(step->GetFilter(2), copy.GetFilter(2).get());
    EXPECT_NE(copy.GetFilter(1), source.GetFilter(1));
    // The copy gets an object of its own for the dropped filter, and the same one for both
    // numbers: sharing inside the step is kept, sharing with the source is not.
    EXPECT_NE(step->GetFilter(3), orphan.get());
    EXPECT_EQ(step->GetFilter(3), step->GetFilter(4));
    // Written through the copy's project filter and read back through its step 5 as 99, while the
    // source still reads 10. This fails if the step kept a private clone or still pointed into the
    // source.
    copy.GetFilter(1)->FindDetail("filter/value")->SetValue(99.0);
    EXPECT_DOUBLE_EQ(copy.FindDetail("filter/value", 5, 1, -1, -1)->GetDoubleValue(), 99);
    EXPECT_DOUBLE_EQ(source.FindDetail("filter/value", 5, 1, -1, -1)->GetDoubleValue(), 10);
    EXPECT_DOUBLE_EQ(source.FindDetail("filter/value", 6, 1, -1, -1)->GetDoubleValue(), 60);
    EXPECT_NE(copy.GetStep(6)->GetFilter(1), source.GetStep(6)->GetFilter(1));

    IEXProjectData assigned(kProfile, LoggerRef(log));
    // Assignment has to repoint the step's filters just as copy construction does.
    assigned = source;
    EXPECT_EQ(assigned.GetStep(5)->GetFilter(1), assigned.GetFilter(1).get());
    EXPECT_NE(assigned.GetFilter(1), source.GetFilter(1));
}

TEST(IexProjectDataTest, FeedCompoundsTravelWithCopiesMovesAndAssignment) {
    RecordingLogger log;
    IEXProjectData source(kProfile, LoggerRef(log));
    AddCompound(source, 1, "NaCl");
    AddCompound(source, 2, "CaCl2");
    const std::vector<wxString> expected{"NaCl", "CaCl2"};

    IEXProjectData copy(source);
    EXPECT_EQ(CompoundNames(copy), expected);

    IEXProjectData assigned(kProfile, LoggerRef(log));
    // Id 7 does not occur in the source, so an assignment that merged instead of replacing would
    // leave "old" in the list.
    AddCompound(assigned, 7, "old");
    assigned = source;
    EXPECT_EQ(CompoundNames(assigned), expected);

    IEXProjectData moveAssigned(kProfile, LoggerRef(log));
    // Moves from a temporary copy, which leaves source filled for the move construction below.
    // After that one, source is not read again.
    moveAssigned = IEXProjectData(source);
    EXPECT_EQ(CompoundNames(moveAssigned), expected);

    IEXProjectData moved(std::move(source));
    EXPECT_EQ(CompoundNames(moved), expected);

    IEXProjectData other(kProfile, LoggerRef(log));
    AddCompound(other, 3, "KCl");
    // The call is unqualified and relies on argument-dependent lookup. Both sides are checked,
    // because a one-way transfer would still leave one of them right.
    swap(moved, other);
    EXPECT_EQ(CompoundNames(moved), std::vector<wxString>{"KCl"});
    EXPECT_EQ(CompoundNames(other), expected);
}

TEST(IexProjectDataTest, StepsFiltersAndClearing) {
    RecordingLogger log;
    IEXProjectData project(kProfile, LoggerRef(log));
    FillShared(project, LoggerRef(log));
    AddCompound(project, 1, "NaCl");
    project.InsertRegSeqStepAtFirstNewIndex(0);

    // Asking for an id that exists returns the existing step and ignores the flag: step 5 still
    // refers to filters although false is passed.
    EXPECT_EQ(project.InsertStep(5, false), project.GetStep(5));
    EXPECT_TRUE(project.GetStep(5)->UseFilterRefs());
    EXPECT_EQ(project.NumberFilters(5), 2u);
    EXPECT_EQ(project.NumberCompartments(5, 1), 1u);
    EXPECT_EQ(project.NumberComponents(5, 1, 1), 1u);
    EXPECT_EQ(project.NumberStepComponents(5), 0u);
    // An absent step is an error, not a count of 0. Step 5 does give 0 step components above,
    // because it exists and has none.
    EXPECT_THROW(project.NumberFilters(9), std::out_of_range);

    // The project lets go of filter 1; the step still reaches it.
    project.DeleteFilter(1);
    EXPECT_EQ(project.GetFilter(1), nullptr);
    EXPECT_DOUBLE_EQ(project.FindDetail("filter/value", 5, 1, -1, -1)->GetDoubleValue(), 10);

    // Without a detail to remove, the empty check after the reset would pass even if the reset did
    // nothing.
    AddDouble(*project.GetStep(6)->GetDetails(), "step/value", 1);
    project.ResetStep(6);
    EXPECT_TRUE(project.GetStep(6)->GetDetails()->IsEmpty());
    EXPECT_EQ(project.GetStep(6)->GetFilterCount(), 0u);
    EXPECT_FALSE(project.GetStep(6)->UseFilterRefs());
    // Resetting a step that does not exist creates it.
    project.ResetStep(8);
    EXPECT_NE(project.GetStep(8), nullptr);

    // Clear drops steps and filters but keeps the feed compounds and the project-level sequence,
    // so it does not give back a blank project.
    project.Clear();
    EXPECT_EQ(project.NumberSteps(), 0u);
    EXPECT_TRUE(project.GetFilters().empty());
    EXPECT_EQ(CompoundNames(project), std::vector<wxString>{"NaCl"});
    EXPECT_EQ(project.GetRegSeqStepList().size(), 1u);
}

TEST(IexProjectDataTest, FindDetailRoutesByStepFirst) {
    RecordingLogger log;
    IEXProjectData project(kProfile, LoggerRef(log));
    AddDouble(*project.GetDetails(), "project/value", 4);
    FillShared(project, LoggerRef(log));
    // A step of -1 selects the project level, and the zeros after it do not matter.
    EXPECT_DOUBLE_EQ(project.FindDetail("project/value", -1, 0, 0, 0)->GetDoubleValue(), 4);
    EXPECT_DOUBLE_EQ(std::as_const(project).FindDetail("filter/value", 5, 2, -1, -1)->GetDoubleValue(), 20);
    // Step 7 is looked for first and its absence throws, although the key exists at project level:
    // there is no falling back. In the next line step 5 exists but has no filter 3.
    EXPECT_THROW(project.FindDetail("project/value", 7, -1, -1, -1), std::out_of_range);
    EXPECT_THROW(project.FindDetail("filter/value", 5, 3, -1, -1), std::out_of_range);
}

TEST(IexProjectDataTest, FeedCompoundsLoadOverCatalogueDefaultsAndMergeById) {
    UnitSystemsScope scope(std::make_shared<IexCatalogue>(), false);
    RecordingLogger log;
    IEXProjectData project(kProfile, LoggerRef(log));
    // Two elements carry id 4. The second is merged into the compound made by the first, so one
    // compound remains and its name is the later "B".
    const auto doc = ParseXml(
        R"(<project id="1"><feedcompounds>)"
        R"(<feedcompound id="4"><details><detail class="feedcompound" name="name" type="string" unit="-" value="A"/>)"
        R"(</details></feedcompound>)"
        R"(<feedcompound id="4"><details><detail class="feedcompound" name="name" type="string" unit="-" value="B"/>)"
        R"(</details></feedcompound></feedcompounds></project>)");
    ASSERT_TRUE(project.Load(doc->GetRoot()));
    ASSERT_EQ(project.GetFeedCompounds().size(), 1u);
    FeedCompoundData* compound = project.GetFeedCompound(4);
    EXPECT_EQ(compound->FindDetail("feedcompound/name")->GetStringValue(), "B");
    // The catalogue's details the file does not name are there with their defaults.
    EXPECT_NE(compound->FindDetail("feedcompound/conc.meql"), nullptr);
}

TEST(IexProjectDataTest, LoadStopsAtTheFirstBadElementKeepingWhatItRead) {
    RecordingLogger log;
    IEXProjectData project(kProfile, LoggerRef(log));
    // The second filter has no id, and the load fails there. Filter 1, read before it, stays, and
    // the steps after it are not reached, so a false result can leave a partly filled project.
    const auto doc = ParseXml(R"(<project id="1"><filters><filter id="1"/><filter/></filters>)"
                              R"(<steps><step id="1"/></steps></project>)");
    EXPECT_FALSE(project.Load(doc->GetRoot()));
    EXPECT_NE(project.GetFilter(1), nullptr);
    EXPECT_EQ(project.NumberSteps(), 0u);
    // The id "one" is not a number, so the load fails on the project element itself and its step
    // is not read.
    const auto badId = ParseXml(R"(<project id="one"><steps><step id="1"/></steps></project>)");
    IEXProjectData other(kProfile, LoggerRef(log));
    EXPECT_FALSE(other.Load(badId->GetRoot()));
    EXPECT_EQ(other.NumberSteps(), 0u);
}

// ---- Project-level regeneration sequence --------------------------------------------

class SequenceProject : public IEXProjectData {
public:
    using IEXProjectData::ExistsRegSeqStepType;
    using IEXProjectData::IEXProjectData;
};

// A step of the catalogue's group with these values.
void AddSequenceStep(IEXProjectData& project, long id, const char* type, bool active, double v, double q, double t,
                     double vol, double bv) {
    // The group has to be loaded before the values are set, since the details found by GetDetail
    // are used unchecked. It is picked by module type, which the caller must have set on the
    // project.
    DetailList& d = *project.InsertRegSeqStepAtFirstNewIndex(id)->GetDetails();
    d.LoadGroup(project.GetModuleType(), "regseqstep");
    d.GetDetail("regseqstep/type")->SetValue(type);
    d.GetDetail("regseqstep/medium")->SetValue("HCL");
    d.GetDetail("regseqstep/direction")->SetValue("DOWN");
    d.GetDetail("regseqstep/active")->SetValue(active);
    d.GetDetail("regseqstep/v")->SetValue(v);
    d.GetDetail("regseqstep/q")->SetValue(q);
    d.GetDetail("regseqstep/t")->SetValue(t);
    // Minutes are derived from t, so 0.5 gives 30. Below, q.bv is half of q, so 20 gives 10.
    d.GetDetail("regseqstep/t.minutes")->SetValue(t * 60);
    d.GetDetail("regseqstep/vol")->SetValue(vol);
    d.GetDetail("regseqstep/bv")->SetValue(bv);
    d.GetDetail("regseqstep/q.bv")->SetValue(q / 2);
    d.GetDetail("regseqstep/lastinput")->SetValue(3L);
}

class SequenceRowsTest : public ::testing::Test {
protected:
    // Has to happen before AddSequenceStep, which loads its details by module type.
    SequenceRowsTest() { project.SetModuleType("IX"); }
    UnitSystemsScope scope{std::make_shared<IexCatalogue>(), false};
    RecordingLogger log;
    SequenceProject project{kProfile, LoggerRef(log)};
};

TEST_F(SequenceRowsTest, RowsShowWhatTheEditorMayChange) {
    AddSequenceStep(project, 4, "REGSEQ_BACKWASH", true, 10, 20, 0.5, 3, 4);
    AddSequenceStep(project, 9, "REGSEQ_REGENERATION", false, 11, 21, 0.25, 5, 6);
    AddSequenceStep(project, 12, "REGSEQ_SOAKING", true, 12, 22, 1, 7, 8);
    AddSequenceStep(project, 13, "REGSEQ_UNKNOWN", true, 13, 23, 2, 9, 10);
    const std::vector<RegSeqStep> rows = project.GetRegSeqSteps();
    ASSERT_EQ(rows.size(), 4u);
    // Rows show v, q, vol and bv when the step is active and takes velocity input; otherwise these
    // read 0 and the row has something in kept. Step 9 is inactive, so its stored 11, 21, 5 and 6
    // become 0, while t stays 0.25 and qBv stays 21 / 2 = 10.5. Soaking also shows NONE instead of
    // the stored DOWN, and an unknown type takes neither velocity nor time input.
    const struct {
        const char* name;
        double v, q, vol, bv, t, qBv;
        std::string direction;
        bool velocity, time, kept;
    } expected[] = {
        {"active with velocity input", 10, 20, 3, 4, 0.5, 10, "DOWN", true, true, false},
        {"inactive", 0, 0, 0, 0, 0.25, 10.5, "DOWN", true, true, true},
        {"soaking", 0, 0, 0, 0, 1, 11, "NONE", false, true, true},
        {"unknown type", 0, 0, 0, 0, 2, 11.5, "DOWN", false, false, true},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const RegSeqStepValues& v = rows[i].values;
        EXPECT_DOUBLE_EQ(v.v, expected[i].v);
        EXPECT_DOUBLE_EQ(v.q, expected[i].q);
        EXPECT_DOUBLE_EQ(v.vol, expected[i].vol);
        EXPECT_DOUBLE_EQ(v.bv, expected[i].bv);
        EXPECT_DOUBLE_EQ(v.t, expected[i].t);
        EXPECT_DOUBLE_EQ(v.tMinutes, expected[i].t * 60);
        EXPECT_DOUBLE_EQ(v.qBv, expected[i].qBv);
        EXPECT_EQ(v.direction, expected[i].direction);
        EXPECT_EQ(v.velocityInputAllowed, expected[i].velocity);
        EXPECT_EQ(v.timeInputAllowed, expected[i].time);
        EXPECT_EQ(rows[i].kept.has_value(), expected[i].kept);
        EXPECT_EQ(v.medium, "HCL");
        EXPECT_EQ(v.lastInput, 3);
        EXPECT_FALSE(v.gridFlag);
    }
}

// The rows' reserved part crosses the model untouched: every row starts in
// the initial state, a copy carries what was put there, and none of it is
// stored with the steps.
TEST_F(SequenceRowsTest, RowsCarryTheReservedPartWithoutStoringIt) {
    // The initial state is not all zeros: code starts at 1.
    const auto isInitial = [](const RegSeqReservedPart& s) {
        for (double n : s.numbers)
            if (n != 0) return false;
        return s.number == 0 && s.code == 1 && s.value == 0 && s.entries.empty();
    };
    EXPECT_TRUE(isInitial(RegSeqStep().reserved));
    AddSequenceStep(project, 4, "REGSEQ_BACKWASH", true, 10, 20, 0.5, 3, 4);
    AddSequenceStep(project, 9, "REGSEQ_REGENERATION", false, 11, 21, 0.25, 5, 6);
    std::vector<RegSeqStep> rows = project.GetRegSeqSteps();
    ASSERT_EQ(rows.size(), 2u);
    for (const RegSeqStep& row : rows) EXPECT_TRUE(isInitial(row.reserved));
    // The baseline is taken after a save because saving renumbers steps 4 and 9 to 0 and 1. An
    // earlier text would differ for that reason alone.
    project.SaveRegSeqSteps(rows);
    const std::string untouched = DocumentOf(project);

    // A reference into rows, so the writes below change the very row that is saved later. Each
    // field gets a value unlike its initial one, so storing it would alter the document.
    RegSeqReservedPart& part = rows[0].reserved;
    part.numbers[0] = 7.5;
    part.number = 2;
    part.code = 6;
    part.value = 30;
    part.entries = {{3, 1.25}, {6, 30}};
    const RegSeqStep copy = rows[0];
    EXPECT_EQ(copy.reserved.numbers[0], 7.5);
    EXPECT_EQ(copy.reserved.code, 6);
    ASSERT_EQ(copy.reserved.entries.size(), 2u);
    EXPECT_EQ(copy.reserved.entries[1].code, 6);
    EXPECT_EQ(copy.reserved.entries[1].value, 30);
    EXPECT_EQ(copy.values.type, rows[0].values.type);

    project.SaveRegSeqSteps(rows);
    EXPECT_EQ(DocumentOf(project), untouched);
    // Rows read back start from the initial state again, so a caller that needs the reserved part
    // has to hold on to its own rows.
    for (const RegSeqStep& row : project.GetRegSeqSteps()) EXPECT_TRUE(isInitial(row.reserved));
}

TEST_F(SequenceRowsTest, SavingTheRowsKeepsWhatTheyHide) {
    AddSequenceStep(project, 4, "REGSEQ_BACKWASH", true, 10, 20, 0.5, 3, 4);
    AddSequenceStep(project, 9, "REGSEQ_REGENERATION", false, 11, 21, 0.25, 5, 6);
    AddSequenceStep(project, 12, "REGSEQ_SOAKING", true, 12, 22, 1, 7, 8);
    std::vector<RegSeqStep> rows = project.GetRegSeqSteps();
    // The rows go back unchanged, still showing zeros for the inactive and soaking steps. Those
    // zeros must not overwrite the stored numbers.
    project.SaveRegSeqSteps(rows);

    std::vector<long> ids;
    for (const auto& [id, step] : project.GetRegSeqStepList()) {
        ids.push_back(id);
        EXPECT_EQ(step.GetId(), id);
    }
    // Ids are given out again by row position: 4, 9 and 12 become 0, 1 and 2. An id remembered
    // from before a save no longer finds the same step.
    EXPECT_EQ(ids, (std::vector<long>{0, 1, 2}));
    const struct {
        long id;
        double v, q, vol, bv;
        const char* direction;
    } stored[] = {{0, 10, 20, 3, 4, "DOWN"}, {1, 11, 21, 5, 6, "DOWN"}, {2, 12, 22, 7, 8, "NONE"}};
    // Hidden numbers come back, for example 11, 21, 5 and 6 for the inactive step. The direction
    // is stored as shown, so the soaking step goes in as DOWN and ends as NONE.
    for (const auto& s : stored) {
        SCOPED_TRACE(s.id);
        const DetailList& d = *project.GetRegSeqStepList().at(s.id).GetDetails();
        EXPECT_DOUBLE_EQ(d.GetDetail("regseqstep/v")->GetDoubleValue(), s.v);
        EXPECT_DOUBLE_EQ(d.GetDetail("regseqstep/q")->GetDoubleValue(), s.q);
        EXPECT_DOUBLE_EQ(d.GetDetail("regseqstep/vol")->GetDoubleValue(), s.vol);
        EXPECT_DOUBLE_EQ(d.GetDetail("regseqstep/bv")->GetDoubleValue(), s.bv);
        EXPECT_EQ(d.GetDetail("regseqstep/direction")->GetStringValue(), s.direction);
    }
    EXPECT_EQ(project.GetRegSeqSteps().size(), 3u);

    // What the editor shows and changes is stored: an activated step takes
    // the row's numbers, and a row the editor made has nothing kept.
    rows = project.GetRegSeqSteps();
    // This row came in inactive, showing 0 while 11 and 21 were kept. Once it is active the shown
    // numbers win: v is stored as the new 1.5 and q as 0, not as 21.
    rows[1].values.active = true;
    rows[1].values.v = 1.5;
    RegSeqStep added;
    added.values.type = "REGSEQ_DRAIN";
    added.values.active = true;
    added.values.vol = 2;
    rows.push_back(added);
    project.SaveRegSeqSteps(rows);
    const DetailList& activated = *project.GetRegSeqStepList().at(1).GetDetails();
    EXPECT_DOUBLE_EQ(activated.GetDetail("regseqstep/v")->GetDoubleValue(), 1.5);
    EXPECT_DOUBLE_EQ(activated.GetDetail("regseqstep/q")->GetDoubleValue(), 0);
    // The added row is the fourth, so its id is 3.
    const DetailList& drain = *project.GetRegSeqStepList().at(3).GetDetails();
    EXPECT_DOUBLE_EQ(drain.GetDetail("regseqstep/vol")->GetDoubleValue(), 2);
}

TEST_F(SequenceRowsTest, TheSequenceTravelsThroughTheProjectDocument) {
    // Ids 0 and 1 are already what a save gives out, and both steps keep the direction DOWN. That
    // is why reading and saving the rows can leave the text identical; with ids such as 4 and 9 it
    // would change.
    AddSequenceStep(project, 0, "REGSEQ_BACKWASH", true, 10, 20, 0.5, 3, 4);
    AddSequenceStep(project, 1, "REGSEQ_REGENERATION", false, 11, 21, 0.25, 5, 6);
    const std::string document = DocumentOf(project);
    const auto doc = ParseXml(document);
    SequenceProject loaded(kProfile, LoggerRef(log));
    ASSERT_TRUE(loaded.Load(doc->GetRoot()->GetChildren()));
    loaded.SetModuleType("IX");
    loaded.SaveRegSeqSteps(loaded.GetRegSeqSteps());
    EXPECT_EQ(DocumentOf(loaded), document);

    // Saving an empty list removes the whole sequence, and the document then has no element for
    // it.
    loaded.SaveRegSeqSteps({});
    EXPECT_TRUE(loaded.GetRegSeqStepList().empty());
    EXPECT_EQ(DocumentOf(loaded).find("regseqsteps"), std::string::npos);
}

TEST_F(SequenceRowsTest, FreeIndexAndTypeSearch) {
    EXPECT_EQ(project.InsertRegSeqStepAtFirstNewIndex(1)->GetId(), 1);
    project.ClearRegSeqSteps();
    // A free index is used as asked, as with 1 above. With 1, 2 and 4 taken, asking for 1 moves up
    // to the first gap, which is 3.
    for (long id : {1L, 2L, 4L}) project.InsertRegSeqStepAtFirstNewIndex(id);
    EXPECT_EQ(project.InsertRegSeqStepAtFirstNewIndex(1)->GetId(), 3);
    // None of these steps has a type detail yet, so the search has to pass over steps without one.
    EXPECT_FALSE(project.ExistsRegSeqStepType("REGSEQ_SOAKING"));
    project.GetRegSeqStepList().at(4).GetDetails()->AddDetail(
        "regseqstep/type", MakeDetail("regseqstep", "type", "string", "REGSEQ_SOAKING"));
    EXPECT_TRUE(project.ExistsRegSeqStepType("REGSEQ_SOAKING"));
    // The search is case-sensitive, so the lower-case spelling does not match.
    EXPECT_FALSE(project.ExistsRegSeqStepType("regseq_soaking"));
}

} // namespace
