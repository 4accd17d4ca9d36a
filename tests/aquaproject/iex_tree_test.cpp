/*
 * Exercises the ion exchange project tree in memory, from step to filter to compartment to
 * component to regeneration step, plus feed compounds. MakeFilter builds one branch with a
 * different number at each level, so a lookup that takes a wrong turn shows up as a wrong value.
 * SavedText captures what an object writes as XML; the round trip tests parse that text with
 * ParseXml and load it into a fresh object. Steps get the closest look, because a step either owns
 * its filters or refers to filters of an IEXProjectData, and copying, saving and loading differ
 * between the two.
 */
#include "model_fake_logger.h"
#include "project_fixture.h"
#include "xml_support.h"

#include <aquaproject/feed_compound_data.h>
#include <aquaproject/filter_data.h>
#include <aquaproject/iex_project_data.h>
#include <aquaproject/step_data.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using modeltest::RecordingLogger;
using projecttest::MakeDetail;
using projecttest::ParseXml;
using projecttest::XmlText;

// Needed only to construct an IEXProjectData; the tests below do not look at its contents.
const UserProfile kProfile("Ann", "Water Works", "ann@example.org");

// Class and name come from splitting the key at its first slash, so "filter/value" becomes class
// "filter" and name "value". The number is stored as text through %g, which keeps six significant
// digits; use short values here or the exact comparisons below will fail.
void AddDouble(DetailList& details, const wxString& key, double value) {
    const wxString cls = key.BeforeFirst('/');
    const wxString name = key.AfterFirst('/');
    details.AddDetail(key, MakeDetail(cls, name, "double", wxString::Format("%g", value)));
}

// A filter with its own detail, filter component 1, compartment 2 with
// component 3, whose regeneration step 0 has "regseqstep/v".
std::shared_ptr<FilterData> MakeFilter(const LoggerRef& logger, long id, double value) {
    // Each level adds one to the value: with 10 the filter holds 10, its own component 11, the
    // compartment 12, the compartment's component 13 and the regeneration step 14. The expected
    // numbers in the tests depend on this ladder.
    auto filter = std::make_shared<FilterData>(logger);
    filter->SetId(id);
    AddDouble(*filter->GetDetails(), "filter/value", value);
    AddDouble(*filter->InsertComponent(1)->GetDetails(), "filtcomp/value", value + 1);
    CompartmentData* compartment = filter->InsertCompartment(2);
    AddDouble(*compartment->GetDetails(), "compartment/value", value + 2);
    ComponentData* component = compartment->InsertComponent(3);
    AddDouble(*component->GetDetails(), "compcomp/value", value + 3);
    AddDouble(*component->InsertRegSeqStep(0)->GetDetails(), "regseqstep/v", value + 4);
    return filter;
}

// The save callback appends to a temporary parent node, and only the first child is turned into
// text. If nothing was appended the result is an empty string. The text is taken before the
// holder, which owns its children, goes out of scope.
std::string SavedText(const std::function<void(wxXmlNode*)>& save) {
    wxXmlNode holder(wxXML_ELEMENT_NODE, "holder");
    save(&holder);
    return holder.GetChildren() == nullptr ? std::string() : XmlText(holder.GetChildren());
}

// ---- Filter ---------------------------------------------------------------------

TEST(FilterTest, NewFilterSavesItsThreeContainers) {
    RecordingLogger log;
    const FilterData filter{LoggerRef(log)};
    EXPECT_EQ(SavedText([&](wxXmlNode* p) { filter.Save(p); }),
              R"(<filter id="0"><details/><components/><compartments/></filter>)");
}

// In the calls below -1 stands for a level that is not selected.
TEST(FilterTest, FindDetailRoutesByCompartmentComponentAndStep) {
    RecordingLogger log;
    const auto filter = MakeFilter(LoggerRef(log), 5, 10);
    // The path is chosen by which ids are set. With compartment -1 and component 1 the filter's
    // own component answers with 11, while compartment 2 with component 3 leads to 13, and adding
    // step 0 to that leads to 14.
    const struct {
        const char* name;
        const char* key;
        long compartment, component, step;
        double value;
    } cases[] = {
        {"own detail, step ignored", "filter/value", -1, -1, 3, 10},
        {"filter component", "filtcomp/value", -1, 1, -1, 11},
        {"compartment", "compartment/value", 2, -1, -1, 12},
        {"compartment component", "compcomp/value", 2, 3, -1, 13},
        {"regeneration step", "regseqstep/v", 2, 3, 0, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // as_const makes the call go through a const filter; the loop over the missing children
        // uses the non-const one, so both ways in are covered.
        const DetailData* d = std::as_const(*filter).FindDetail(c.key, c.compartment, c.component, c.step);
        ASSERT_NE(d, nullptr);
        EXPECT_DOUBLE_EQ(d->GetDoubleValue(), c.value);
    }
    // Each row names one absent child under parents that exist. In the last, compartment 2 and
    // component 3 are present but the component has only step 0, so asking for step 4 must throw.
    const struct {
        const char* name;
        long compartment, component, step;
    } missing[] = {
        {"filter component", -1, 2, -1},
        {"compartment", 9, -1, -1},
        {"compartment component", 2, 9, -1},
        {"regeneration step", 2, 3, 4},
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(filter->FindDetail("x/y", c.compartment, c.component, c.step), std::out_of_range);
    }
    // The failed lookups went through a non-const filter, so the counts show that asking for an
    // absent child does not create it.
    EXPECT_EQ(filter->GetCompartmentCount(), 1u);
    EXPECT_EQ(filter->GetComponents().size(), 1u);
}

TEST(FilterTest, ChildrenAreMadeOnceAndCountedWhereTheyLive) {
    RecordingLogger log;
    FilterData filter{LoggerRef(log)};
    filter.InsertComponent(1);
    CompartmentData* compartment = filter.InsertCompartment(4);
    // Inserting an id that exists returns the same object, so pointers handed out earlier stay
    // usable.
    EXPECT_EQ(filter.InsertCompartment(4), compartment);
    EXPECT_EQ(compartment->GetElementName(), "compartment");
    EXPECT_EQ(compartment->GetId(), 4);
    compartment->InsertComponent(1);
    compartment->InsertComponent(2);
    // Counts the two components inside compartment 4, not the filter's own component 1. The next
    // line asks for 1, which is a component id but no compartment, and so throws.
    EXPECT_EQ(filter.GetComponentCount(4), 2u);
    EXPECT_THROW(filter.GetComponentCount(1), std::out_of_range);
    // Deleting an absent id changes nothing and does not throw.
    filter.DeleteCompartment(9);
    EXPECT_EQ(filter.GetCompartmentCount(), 1u);
    filter.DeleteCompartment(4);
    EXPECT_EQ(filter.GetCompartmentCount(), 0u);
}

// The second compartment has no id, which ends the load with false. Compartment 1 stays, and the
// valid compartment 2 after the bad one is not reached. A caller that gets false therefore holds a
// partly filled filter, not an empty one.
TEST(FilterTest, LoadStopsAtTheFirstBadCompartmentKeepingWhatItRead) {
    RecordingLogger log;
    FilterData filter{LoggerRef(log)};
    const auto doc = ParseXml(R"(<filter id="3"><details/><components/><compartments>)"
                              R"(<compartment id="1"><details/><components/></compartment>)"
                              R"(<compartment><details/></compartment>)"
                              R"(<compartment id="2"/></compartments></filter>)");
    EXPECT_FALSE(filter.Load(doc->GetRoot()));
    EXPECT_EQ(filter.GetId(), 3);
    ASSERT_NE(filter.GetCompartment(1), nullptr);
    EXPECT_EQ(filter.GetCompartment(2), nullptr);
}

TEST(FilterTest, SaveAndLoadReproduceTheTree) {
    RecordingLogger log;
    const auto source = MakeFilter(LoggerRef(log), 5, 10);
    const std::string text = SavedText([&](wxXmlNode* p) { source->Save(p); });
    const auto doc = ParseXml(text);
    FilterData loaded{LoggerRef(log)};
    ASSERT_TRUE(loaded.Load(doc->GetRoot()));
    // Comparing the second save with the first covers the whole tree at once; the lookup after it
    // proves that the deepest value, 10 + 4, can still be reached by its ids.
    EXPECT_EQ(SavedText([&](wxXmlNode* p) { loaded.Save(p); }), text);
    EXPECT_DOUBLE_EQ(loaded.FindDetail("regseqstep/v", 2, 3, 0)->GetDoubleValue(), 14);
}

// ---- Step -------------------------------------------------------------------------

TEST(StepTest, FindDetailRoutesAndAddsNothingForMissingChildren) {
    RecordingLogger log;
    // The last argument is the flag that UseFilterRefs reports: false means the step owns its
    // filters, true means it refers to them.
    StepData step(1, LoggerRef(log), false);
    AddDouble(*step.GetDetails(), "step/value", 1);
    AddDouble(*step.InsertComponent(2)->GetDetails(), "stepcomp/value", 2);
    step.InsertFilter(4, MakeFilter(LoggerRef(log), 4, 10));
    // The ids are filter, compartment, component and regeneration step. Without a filter, the
    // compartment id 5 plays no part and the step's own detail answers; a component id alone
    // selects a component of the step.
    EXPECT_DOUBLE_EQ(step.FindDetail("step/value", -1, 5, -1, -1)->GetDoubleValue(), 1);
    EXPECT_DOUBLE_EQ(step.FindDetail("stepcomp/value", -1, -1, 2, -1)->GetDoubleValue(), 2);
    EXPECT_DOUBLE_EQ(step.FindDetail("compcomp/value", 4, 2, 3, -1)->GetDoubleValue(), 13);
    // The step itself has "step/value", yet naming an absent filter throws. There is no fallback
    // to a higher level.
    EXPECT_THROW(step.FindDetail("step/value", 3, -1, -1, -1), std::out_of_range);
    EXPECT_THROW(step.FindDetail("step/value", -1, -1, 7, -1), std::out_of_range);
    EXPECT_EQ(step.GetFilterCount(), 1u);
    EXPECT_EQ(step.GetStepComponentCount(), 1);

    // A key that holds an empty pointer is as missing as an absent key.
    step.GetFilters()[6] = nullptr;
    EXPECT_EQ(step.GetFilter(6), nullptr);
    EXPECT_THROW(step.FindDetail("filter/value", 6, -1, -1, -1), std::out_of_range);
    EXPECT_THROW(step.GetCompartmentCount(6), std::out_of_range);
}

TEST(StepTest, InsertFilterMakesReplacesOrKeeps) {
    RecordingLogger log;
    StepData step(1, LoggerRef(log), false);
    // With a null pointer the step makes a filter whose id is the key. Repeating the call keeps
    // that filter instead of replacing it.
    FilterData* made = step.InsertFilter(4, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetId(), 4);
    EXPECT_EQ(step.InsertFilter(4, nullptr), made);
    auto given = MakeFilter(LoggerRef(log), 9, 1);
    // A given filter replaces the one under the key, so the earlier pointer is not used from here
    // on. The filter keeps its own id: key 4 now holds a filter with id 9.
    EXPECT_EQ(step.InsertFilter(4, given), given.get());
    EXPECT_EQ(step.GetFilter(4)->GetId(), 9);
    step.DeleteFilter(4);
    step.DeleteFilter(4);
    EXPECT_EQ(step.GetFilterCount(), 0u);
    // Back to one owner, which shows that the step released its share when the filter was deleted.
    EXPECT_EQ(given.use_count(), 1);
}

TEST(StepTest, CopiesOwnOrShareTheirFiltersAsTheSourceDoes) {
    RecordingLogger log;
    for (const bool refers : {false, true}) {
        SCOPED_TRACE(refers ? "referring" : "owning");
        StepData source(1, LoggerRef(log), refers);
        source.InsertFilter(1, MakeFilter(LoggerRef(log), 7, 10));
        StepData copy(source);
        // Writing through the copy tells the two modes apart: an owning source still reads 10,
        // while a referring source reads 99 because both steps point at the same filter.
        copy.FindDetail("filter/value", 1, -1, -1, -1)->SetValue(99.0);
        EXPECT_EQ(source.FindDetail("filter/value", 1, -1, -1, -1)->GetDoubleValue(), refers ? 99.0 : 10.0);
        EXPECT_EQ(copy.UseFilterRefs(), refers);

        // Starts with the opposite flag, so the check fails if assignment copies the filters but
        // leaves the flag alone.
        StepData assigned(2, LoggerRef(log), !refers);
        assigned = source;
        EXPECT_EQ(assigned.UseFilterRefs(), refers);
        EXPECT_EQ(assigned.GetFilter(1) == source.GetFilter(1), refers);

        StepData target(3, LoggerRef(log), !refers);
        AddDouble(*source.GetDetails(), "step/value", 5);
        // Unlike copying or assigning, this keeps the target's own id, 3, while details, filters'
        // mode and flag come from the source.
        target.CopyDataFrom(source);
        EXPECT_EQ(target.GetId(), 3);
        EXPECT_EQ(target.UseFilterRefs(), refers);
        EXPECT_DOUBLE_EQ(target.FindDetail("step/value", -1, -1, -1, -1)->GetDoubleValue(), 5);

        // Has to stay the last use of the source's data in the loop, since the move empties it.
        StepData moved(std::move(source));
        EXPECT_EQ(moved.GetId(), 1);
        EXPECT_EQ(moved.GetFilterCount(), 1u);
        // The move leaves the source an empty step with its flag.
        EXPECT_EQ(source.GetFilterCount(), 0u);
        EXPECT_EQ(source.UseFilterRefs(), refers);
    }
}

// A key left holding an empty pointer (the map is open to callers) has no
// filter to write: saving passes it over instead of reading through it, and
// the saved step reads back with its real filters.
TEST(StepTest, AnEmptyFilterHolderIsNotSaved) {
    RecordingLogger log;
    IEXProjectData project(kProfile, LoggerRef(log));
    const auto shared = project.InsertFilter(7);
    for (const bool refers : {false, true}) {
        SCOPED_TRACE(refers ? "referring" : "owning");
        StepData step(1, LoggerRef(log), refers);
        // In the referring round key 1 leads to the project's filter 7; in the owning round the
        // step gets a filter of its own.
        step.InsertFilter(1, refers ? shared : MakeFilter(LoggerRef(log), 1, 10));
        // Indexing the map creates key 6, so the step now has a key without a filter behind it.
        step.GetFilters()[6] = nullptr;
        const std::string text = SavedText([&](wxXmlNode* p) { step.Save(p); });
        EXPECT_EQ(text.find("id=\"6\""), std::string::npos) << text;
        const auto doc = ParseXml(text);
        StepData loaded(0, LoggerRef(log), refers);
        ASSERT_TRUE(loaded.Load(doc->GetRoot(), &project));
        EXPECT_EQ(loaded.GetFilterCount(), 1u);
        ASSERT_NE(loaded.GetFilter(1), nullptr);
        // Only the referring step ends up with the project's object. The owning one builds a new
        // filter from the XML.
        EXPECT_EQ(loaded.GetFilter(1) == shared.get(), refers);
    }
}

TEST(StepTest, AnEmptyStepSavesEmptyContainers) {
    RecordingLogger log;
    const StepData step(2, LoggerRef(log), false);
    EXPECT_EQ(SavedText([&](wxXmlNode* p) { step.Save(p); }),
              R"(<step id="2"><details/><components/><filters/></step>)");
    StepData other(0, LoggerRef(log), false);
    const auto doc = ParseXml(R"(<step id="2"/>)");
    // The form without a project returns false for the same element that the two-argument form
    // accepts. Load steps through the latter; a null project is enough here because there are no
    // references to resolve.
    EXPECT_FALSE(other.Load(doc->GetRoot()));
    EXPECT_TRUE(other.Load(doc->GetRoot(), nullptr));
}

TEST(StepTest, ReferringStepWritesReferencesAndReadsThemFromTheProject) {
    RecordingLogger log;
    IEXProjectData project(kProfile, LoggerRef(log));
    const auto f7 = project.InsertFilter(7);
    const auto f8 = project.InsertFilter(8);
    StepData step(1, LoggerRef(log), true);
    step.InsertFilter(1, f7);
    step.InsertFilter(2, f8);
    const std::string text = SavedText([&](wxXmlNode* p) { step.Save(p); });
    // In a reference, id is the key within the step and refid is the id of the project's filter,
    // so key 1 is written with refid 7. The filter's content is not written.
    EXPECT_EQ(text, R"(<step id="1"><details/><components/><filters>)"
                    R"(<filter id="1" refid="7"/><filter id="2" refid="8"/></filters></step>)");

    const auto doc = ParseXml(text);
    StepData loaded(0, LoggerRef(log), true);
    ASSERT_TRUE(loaded.Load(doc->GetRoot(), &project));
    // Equal pointers, not just equal content: a loaded step shares the project's filters, so a
    // change to one is seen in both.
    EXPECT_EQ(loaded.GetFilter(1), f7.get());
    EXPECT_EQ(loaded.GetFilter(2), f8.get());

    // The local f8 still keeps the object alive, but references are looked up by id in the
    // project. The second one now fails, and the load returns false while keeping filter 1.
    project.DeleteFilter(8);
    StepData partial(0, LoggerRef(log), true);
    EXPECT_FALSE(partial.Load(doc->GetRoot(), &project));
    EXPECT_EQ(partial.GetFilter(1), f7.get());
    EXPECT_EQ(partial.GetFilterCount(), 1u);

    // Both numbers are required, and a refid must be a number to its last character: "7x" is
    // refused, not read as 7, although the project has a filter 7.
    const struct {
        const char* name;
        const char* xml;
    } bad[] = {
        {"no refid", R"(<step id="1"><filters><filter id="1"/></filters></step>)"},
        {"no id", R"(<step id="1"><filters><filter refid="7"/></filters></step>)"},
        {"refid not a number", R"(<step id="1"><filters><filter id="1" refid="7x"/></filters></step>)"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        StepData s(0, LoggerRef(log), true);
        const auto d = ParseXml(c.xml);
        EXPECT_FALSE(s.Load(d->GetRoot(), &project));
    }
    StepData withoutProject(0, LoggerRef(log), true);
    EXPECT_FALSE(withoutProject.Load(doc->GetRoot(), nullptr));
}

TEST(StepTest, ForwardedSequenceOperationsNeedEveryChild) {
    RecordingLogger log;
    StepData step(1, LoggerRef(log), false);
    step.InsertFilter(4, MakeFilter(LoggerRef(log), 4, 10));
    // Gives component 3 one sum entry, so that setting an empty list on the next line has
    // something to clear.
    step.GetFilter(4)->GetCompartment(2)->GetComponentData(3)->InsertRegSeqSum(0);
    step.SetRegSeqSums(4, 2, 3, {});
    EXPECT_EQ(step.GetRegSeqSums(4, 2, 3, "regseqsum/medium", "regseqsum/sum").size(), 0u);
    EXPECT_EQ(step.RegSeqBegin(4, 2, 3)->first, 0);
    // Each row gets exactly one level wrong and leaves the others valid, so the calls must check
    // every level on the way down and not just the first.
    const struct {
        const char* name;
        long filter, compartment, component;
    } cases[] = {{"filter", 5, 2, 3}, {"compartment", 4, 1, 3}, {"component", 4, 2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(step.DublicateLastRegSeqStepOfType("A", c.filter, c.compartment, c.component), std::out_of_range);
        EXPECT_THROW(step.RemoveRegSeqStep("A", 0, c.filter, c.compartment, c.component), std::out_of_range);
        EXPECT_THROW(step.GetRegSeqSums(static_cast<int>(c.filter), static_cast<int>(c.compartment),
                                        static_cast<int>(c.component), "m", "s"),
                     std::out_of_range);
        EXPECT_THROW(step.RegSeqEndConst(c.filter, c.compartment, c.component), std::out_of_range);
    }
}

// ---- Feed compounds -------------------------------------------------------------------

TEST(FeedCompoundTest, LoadNeedsAWholeNumberIdAndReadsEveryDetailsChild) {
    RecordingLogger log;
    const FeedCompoundData fresh{LoggerRef(log)};
    EXPECT_EQ(SavedText([&](wxXmlNode* p) { fresh.Save(p); }), R"(<feedcompound id="0"><details/></feedcompound>)");

    // The id must be a whole number; when it is refused the compound keeps its initial id 0. The
    // element's name is not checked, as the first row loads from an "x" element, and a details
    // child is optional. Where there are two, both are read into one list, giving a size of 2.
    const struct {
        const char* name;
        const char* xml;
        bool ok;
        long id;
        unsigned details;
    } cases[] = {
        {"bare", R"(<x id="12"/>)", true, 12, 0},
        {"empty id", R"(<feedcompound id=""/>)", false, 0, 0},
        {"trailing letters", R"(<feedcompound id="1a"/>)", false, 0, 0},
        {"two details children",
         R"(<feedcompound id="2"><details><detail class="feedcompound" name="a" type="long" unit="-" value="1"/>)"
         R"(</details><details><detail class="feedcompound" name="b" type="long" unit="-" value="2"/></details>)"
         R"(</feedcompound>)",
         true, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeedCompoundData compound{LoggerRef(log)};
        const auto doc = ParseXml(c.xml);
        EXPECT_EQ(compound.Load(doc->GetRoot()), c.ok);
        EXPECT_EQ(compound.GetId(), c.id);
        EXPECT_EQ(compound.GetDetails()->Size(), c.details);
    }
    FeedCompoundData compound{LoggerRef(log)};
    // An absent key gives null here, whereas absent children in the filter and step tests throw.
    EXPECT_EQ(compound.FindDetail("feedcompound/name"), nullptr);
}

} // namespace
