/*
 * Checks regeneration sequence steps, the sums kept per medium, and the component and compartment
 * that own them. Steps sit in a map ordered by key, and most sequence operations insert, remove or
 * renumber entries there. Fill builds a sequence from a string of letters, an operation changes
 * it, and Describe turns the result back into one line of text to compare. The later tests cover
 * lookup by key, rewriting sums from a pattern, and saving and loading as XML, where a failed load
 * must leave the old steps in place.
 */
#include "model_fake_logger.h"
#include "project_fixture.h"
#include "xml_support.h"

#include <aquaproject/component_data.h>
#include <aquaproject/regseq_data.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using modeltest::RecordingLogger;
using projecttest::MakeDetail;
using projecttest::ParseXml;
using projecttest::XmlText;

// Details are given as text and read back through their type, so v is written with %g, for example
// 11 as "11". The medium is "m" plus the key, which lets a test see whose medium a step carries.
// Steps start active and not removeable, so a test can tell when an insertion sets these flags
// itself.
void AddStep(ComponentData& component, long key, const std::string& type, double v) {
    RegSeqStepData* step = component.InsertRegSeqStep(key);
    DetailList& d = *step->GetDetails();
    d.AddDetail("regseqstep/type", MakeDetail("regseqstep", "type", "string", wxString::FromUTF8(type)));
    d.AddDetail("regseqstep/medium", MakeDetail("regseqstep", "medium", "string", wxString::Format("m%ld", key)));
    d.AddDetail("regseqstep/active", MakeDetail("regseqstep", "active", "bool", "true"));
    d.AddDetail("regseqstep/removeable", MakeDetail("regseqstep", "removeable", "bool", "false"));
    d.AddDetail("regseqstep/v", MakeDetail("regseqstep", "v", "double", wxString::Format("%g", v)));
}

// One step per letter under the keys given (default 0, 1, 2, ...); v is
// 10 * key + 1, so every step's values can be told apart.
void Fill(ComponentData& component, const std::string& types, std::vector<long> keys = {}) {
    for (std::size_t i = 0; i < types.size(); ++i) {
        // When keys are given there must be at least as many as letters, because they are paired
        // by index without a check. They need not be contiguous: "AAC" with 0, 2, 3 leaves key 1
        // free.
        const long key = keys.empty() ? static_cast<long>(i) : keys[i];
        AddStep(component, key, std::string(1, types[i]), 10.0 * static_cast<double>(key) + 1);
    }
}

// "key:type/v" per step in key order; a step whose id differs from its key
// shows "#id" as well.
std::string Describe(const ComponentData& component) {
    std::string out;
    for (auto it = component.RegSeqBeginConst(); it != component.RegSeqEndConst(); ++it) {
        const RegSeqStepData& step = it->second;
        if (!out.empty()) out += ' ';
        // Type and v are dereferenced unchecked, so a step described here needs both details. As v
        // comes from the original key, it shows where a step came from after renumbering: "4:C/31"
        // is the step that Fill put at key 3.
        out += std::to_string(it->first) + ":" + step.FindDetail("regseqstep/type")->GetStdStringValue() + "/" +
               wxString::Format("%g", step.FindDetail("regseqstep/v")->GetDoubleValue()).utf8_string();
        // Renumbering has to change the step's own id along with its map key. If an operation
        // forgot the id, the extra text would make the comparison fail.
        if (step.GetId() != it->first) out += "#" + std::to_string(step.GetId());
    }
    return out;
}

TEST(RegSeqStepTest, AddDetailActiveAddsOnlyAMissingFlag) {
    RecordingLogger log;
    RegSeqStepData fresh{LoggerRef(log)};
    // On a step without the flag, the added detail has the value true, so the step counts as
    // active.
    fresh.AddDetailActive();
    ASSERT_EQ(fresh.GetDetails()->Size(), 1u);
    const DetailData* active = fresh.FindDetail("regseqstep/active");
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetType(), "bool");
    EXPECT_EQ(active->GetUnit(), "-");
    EXPECT_TRUE(RegSeqStepIsActive(fresh));

    RegSeqStepData inactive(3, LoggerRef(log));
    inactive.GetDetails()->AddDetail("regseqstep/active", MakeDetail("regseqstep", "active", "bool", "false"));
    // A flag that is already there keeps its value: the step stays inactive, and the default of
    // true does not overwrite it.
    inactive.AddDetailActive();
    EXPECT_FALSE(RegSeqStepIsActive(inactive));
    EXPECT_EQ(inactive.GetElementName(), "regseqstep");
}

// The comparison takes the whole text with its letter case and blanks, so neither a prefix nor a
// trailing blank matches.
TEST(RegSeqStepTest, TypeComparisonIsExact) {
    RecordingLogger log;
    RegSeqStepData step{LoggerRef(log)};
    step.GetDetails()->AddDetail("regseqstep/type", MakeDetail("regseqstep", "type", "string", "REGSEQ_SOAKING"));
    const struct {
        const char* name;
        std::string type;
        bool matches;
    } cases[] = {
        {"same", "REGSEQ_SOAKING", true},
        {"letter case", "regseq_soaking", false},
        {"trailing blank", "REGSEQ_SOAKING ", false},
        {"prefix", "REGSEQ_SOAK", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RegSeqStepContainsType(step, c.type), c.matches);
    }
}

TEST(RegSeqStepTest, StepWithoutTheTestedDetailsIsNeitherTypedNorActive) {
    RecordingLogger log;
    const RegSeqStepData bare{LoggerRef(log)};
    EXPECT_FALSE(RegSeqStepContainsType(bare, ""));
    EXPECT_FALSE(RegSeqStepIsActive(bare));
    // A missing detail makes the answer false and does not throw, but each of the two lookups
    // leaves one message, in the order of the calls.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Detail: regseqstep/type doesn't exist.",
                                                        "Detail: regseqstep/active doesn't exist."}));
}

TEST(RegSeqStepTest, SumElementsNeedAWholeNumberId) {
    RecordingLogger log;
    RegSeqSumData sum{LoggerRef(log)};
    const auto good = ParseXml(R"(<regseqsum id="1"><details>)"
                               R"(<detail class="regseqsum" name="sum" type="double" unit="kg" value="2.5"/>)"
                               R"(</details></regseqsum>)");
    ASSERT_TRUE(sum.Load(good->GetRoot()));
    EXPECT_EQ(sum.GetId(), 1);
    EXPECT_DOUBLE_EQ(sum.FindDetail("regseqsum/sum")->GetDoubleValue(), 2.5);
    EXPECT_EQ(sum.GetElementName(), "regseqsum");

    // The id "a" is not a whole number, so Load reports failure by returning false.
    const auto bad = ParseXml(R"(<regseqsum id="a"><details/></regseqsum>)");
    RegSeqSumData other{LoggerRef(log)};
    EXPECT_FALSE(other.Load(bad->GetRoot()));
}

// Runs the sequence operations from a table, each on a new component. New steps go behind the step
// they refer to: duplicating the last A of "ABACB", at key 2, puts the copy at key 3 and moves C
// and B to 4 and 5. An inserted step shows v 0, while a duplicate keeps its source's v. If the
// type or the position does not exist, the sequence stays unchanged and null comes back.
TEST(ComponentSequenceTest, Operations) {
    using Op = std::function<RegSeqStepData*(ComponentData&)>;
    // RemoveRegSeqStep counts occurrences from 0 and closes the hole: removing B number 0 from
    // "ABACB" moves A, C and B down to 1, 2 and 3. LimitNumberOfRegenerationSteps keeps the first
    // steps of a type up to the limit, erases the others and does not renumber. Limiting B to 0
    // therefore leaves keys 0, 2 and 3, the kind of gap that the last cases start from.
    const struct {
        const char* name;
        std::string types;
        // Empty means the default keys 0, 1, 2 and so on. With gaps, a position is a key and not a
        // count: inserting at 1 into keys 0, 2, 3 does nothing, as there is no step 1 to insert
        // after.
        std::vector<long> keys;
        // Operations without a result are wrapped with a comma expression that yields nullptr, so
        // that they fit this signature.
        Op op;
        // Expected text from Describe. With gaps, an insertion shifts later keys by one even if a
        // free key lies between: duplicating C in keys 0, 1, 3 gives 2 to the copy and moves 3 to
        // 4. A removal moves down only the run directly behind it: removing key 0 from 0, 1, 3
        // turns 1 into 0 and leaves 3, and removing 0 from 0, 2, 3 moves nothing.
        std::string after;
        long returnedKey; // -1: null; -2: the operation returns nothing
    } cases[] = {
        {"last of a type",
         "ABACB",
         {},
         [](ComponentData& c) { return c.GetLastRegSeqStepOfType("A"); },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:B/41",
         2},
        {"last of an absent type",
         "ABACB",
         {},
         [](ComponentData& c) { return c.GetLastRegSeqStepOfType("D"); },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:B/41",
         -1},
        {"duplicate",
         "ABACB",
         {},
         [](ComponentData& c) { return c.DublicateLastRegSeqStepOfType("A"); },
         "0:A/1 1:B/11 2:A/21 3:A/21 4:C/31 5:B/41",
         3},
        {"duplicate the last step",
         "ABACB",
         {},
         [](ComponentData& c) { return c.DublicateLastRegSeqStepOfType("B"); },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:B/41 5:B/41",
         5},
        {"duplicate an absent type",
         "ABACB",
         {},
         [](ComponentData& c) { return c.DublicateLastRegSeqStepOfType("D"); },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:B/41",
         -1},
        {"insert at a position",
         "ABACB",
         {},
         [](ComponentData& c) { return c.InsertRegSeqStepAtPos(1, "D", "M", true, true); },
         "0:A/1 1:B/11 2:D/0 3:A/21 4:C/31 5:B/41",
         2},
        {"insert after the last step",
         "ABACB",
         {},
         [](ComponentData& c) { return c.InsertRegSeqStepAtPos(4, "D", "M", true, true); },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:B/41 5:D/0",
         5},
        {"insert beyond the sequence",
         "ABACB",
         {},
         [](ComponentData& c) { return c.InsertRegSeqStepAtPos(7, "D", "M", true, true); },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:B/41",
         -1},
        {"insert at a negative position",
         "ABACB",
         {},
         [](ComponentData& c) { return c.InsertRegSeqStepAtPos(-1, "D", "M", true, true); },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:B/41",
         -1},
        {"insert after a type",
         "ABACB",
         {},
         [](ComponentData& c) { return c.InsertRegSeqStepAfterStep("A", "E", "M"); },
         "0:A/1 1:B/11 2:A/21 3:E/0 4:C/31 5:B/41",
         3},
        {"insert after an absent type",
         "ABACB",
         {},
         [](ComponentData& c) { return c.InsertRegSeqStepAfterStep("D", "E", "M"); },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:B/41",
         -1},
        {"insert if not there: present",
         "ABACB",
         {},
         [](ComponentData& c) { return c.InsertRegSeqStepAfterStepIfNotExists("A", "C", "M"); },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:B/41",
         3},
        {"insert if not there: absent",
         "ABACB",
         {},
         [](ComponentData& c) { return c.InsertRegSeqStepAfterStepIfNotExists("C", "E", "M"); },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:E/0 5:B/41",
         4},
        {"insert after the last of a type",
         "ABACB",
         {},
         [](ComponentData& c) { return c.InsertStepAfterLastStepOfType("B", "F", "M", false, true); },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:B/41 5:F/0",
         5},
        {"insert after the last of an absent type",
         "ABACB",
         {},
         [](ComponentData& c) { return c.InsertStepAfterLastStepOfType("D", "F", "M", false, true); },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:B/41",
         -1},
        {"remove the first of a type",
         "ABACB",
         {},
         [](ComponentData& c) { return c.RemoveRegSeqStep("B", 0), nullptr; },
         "0:A/1 1:A/21 2:C/31 3:B/41",
         -2},
        {"remove the second of a type",
         "ABACB",
         {},
         [](ComponentData& c) { return c.RemoveRegSeqStep("B", 1), nullptr; },
         "0:A/1 1:B/11 2:A/21 3:C/31",
         -2},
        {"remove beyond the count",
         "ABACB",
         {},
         [](ComponentData& c) { return c.RemoveRegSeqStep("B", 2), nullptr; },
         "0:A/1 1:B/11 2:A/21 3:C/31 4:B/41",
         -2},
        {"limit to one",
         "ABACB",
         {},
         [](ComponentData& c) { return c.LimitNumberOfRegenerationSteps("B", 1), nullptr; },
         "0:A/1 1:B/11 2:A/21 3:C/31",
         -2},
        {"limit to none",
         "ABACB",
         {},
         [](ComponentData& c) { return c.LimitNumberOfRegenerationSteps("B", 0), nullptr; },
         "0:A/1 2:A/21 3:C/31",
         -2},
        {"limit adjacent steps to one",
         "ABBB",
         {},
         [](ComponentData& c) { return c.LimitNumberOfRegenerationSteps("B", 1), nullptr; },
         "0:A/1 1:B/11",
         -2},
        {"limit adjacent steps to none",
         "ABBB",
         {},
         [](ComponentData& c) { return c.LimitNumberOfRegenerationSteps("B", 0), nullptr; },
         "0:A/1",
         -2},
        // Keys with gaps, as limiting leaves them: no step is lost or doubled.
        {"duplicate across a gap",
         "AAC",
         {0, 2, 3},
         [](ComponentData& c) { return c.DublicateLastRegSeqStepOfType("A"); },
         "0:A/1 2:A/21 3:A/21 4:C/31",
         3},
        {"duplicate below a gap",
         "ACA",
         {0, 1, 3},
         [](ComponentData& c) { return c.DublicateLastRegSeqStepOfType("C"); },
         "0:A/1 1:C/11 2:C/11 4:A/31",
         2},
        {"insert at a missing key",
         "AAC",
         {0, 2, 3},
         [](ComponentData& c) { return c.InsertRegSeqStepAtPos(1, "D", "M", true, true); },
         "0:A/1 2:A/21 3:C/31",
         -1},
        {"remove before a gap",
         "ABC",
         {0, 2, 3},
         [](ComponentData& c) { return c.RemoveRegSeqStep("A", 0), nullptr; },
         "2:B/21 3:C/31",
         -2},
        {"remove in a run before a gap",
         "ABC",
         {0, 1, 3},
         [](ComponentData& c) { return c.RemoveRegSeqStep("A", 0), nullptr; },
         "0:B/11 3:C/31",
         -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLogger log;
        ComponentData component(1, LoggerRef(log));
        Fill(component, c.types, c.keys);
        RegSeqStepData* returned = c.op(component);
        EXPECT_EQ(Describe(component), c.after);
        // The marker -2 is covered by neither branch, so for operations without a result only the
        // sequence text is compared.
        if (c.returnedKey == -1) {
            EXPECT_EQ(returned, nullptr);
        } else if (c.returnedKey >= 0) {
            ASSERT_NE(returned, nullptr);
            // Compares addresses, not contents: the returned pointer must refer to the step stored
            // in the component, so that a caller can go on editing it. A pointer to a detached
            // copy would fail here.
            EXPECT_EQ(returned->GetDetails(), component.GetRegSeqStepDetails(c.returnedKey));
            EXPECT_EQ(returned->GetId(), c.returnedKey);
        }
    }
}

TEST(ComponentSequenceTest, NewStepsTakeTheirFlagsAndTextsAndClearNumbers) {
    RecordingLogger log;
    ComponentData component{LoggerRef(log)};
    Fill(component, "ABACB");
    // An extra text on step 1 shows that a step inserted behind it starts as a copy of it. Numbers
    // are cleared, texts that the call does not set are kept.
    component.GetRegSeqStepDetails(1)->AddDetail("regseqstep/note",
                                                 MakeDetail("regseqstep", "note", "string", "kept text"));

    const RegSeqStepData* atPos = component.InsertRegSeqStepAtPos(1, "D", "M", true, true);
    ASSERT_NE(atPos, nullptr);
    EXPECT_EQ(atPos->FindDetail("regseqstep/medium")->GetStringValue(), "M");
    EXPECT_TRUE(atPos->FindDetail("regseqstep/removeable")->GetBoolValue());
    EXPECT_TRUE(atPos->FindDetail("regseqstep/active")->GetBoolValue());
    EXPECT_EQ(atPos->FindDetail("regseqstep/note")->GetStringValue(), "kept text");
    // The step it was made from keeps its values.
    EXPECT_EQ(component.FindDetail("regseqstep/medium", 1)->GetStringValue(), "m1");

    const RegSeqStepData* after = component.InsertRegSeqStepAfterStep("A", "E", "N");
    ASSERT_NE(after, nullptr);
    // The A step this one is placed behind is active, so false here shows that the insertion sets
    // the flag itself and does not inherit it.
    EXPECT_FALSE(after->FindDetail("regseqstep/active")->GetBoolValue());
    EXPECT_FALSE(after->FindDetail("regseqstep/removeable")->GetBoolValue());
    EXPECT_EQ(after->FindDetail("regseqstep/medium")->GetStringValue(), "N");
}

// Step 0 is of type A but lacks q, so the first call must skip it without failing and still reach
// step 2. The second call uses v, which all three steps have, so the type alone keeps step 1
// unmarked.
TEST(ComponentSequenceTest, NeedsInitMarksOnlyStepsOfTheTypeThatHaveTheDetail) {
    RecordingLogger log;
    ComponentData component{LoggerRef(log)};
    Fill(component, "ABA");
    component.GetRegSeqStepDetails(2)->AddDetail("regseqstep/q", MakeDetail("regseqstep", "q", "double", "1"));
    component.SetNeedsInitForAllRegSeqSteps("A", "regseqstep/q");
    EXPECT_TRUE(component.FindDetail("regseqstep/q", 2)->NeedsInit());
    component.SetNeedsInitForAllRegSeqSteps("A", "regseqstep/v");
    EXPECT_TRUE(component.FindDetail("regseqstep/v", 0)->NeedsInit());
    EXPECT_FALSE(component.FindDetail("regseqstep/v", 1)->NeedsInit());
    EXPECT_TRUE(component.FindDetail("regseqstep/v", 2)->NeedsInit());
}

TEST(ComponentSequenceTest, FindDetailAddressesStepsByKey) {
    RecordingLogger log;
    ComponentData component{LoggerRef(log)};
    component.GetDetails()->AddDetail("compcomp/x", MakeDetail("compcomp", "x", "long", "4"));
    Fill(component, "A");
    // The key -1 addresses the component's own details, while 0 and above address a step.
    EXPECT_EQ(component.FindDetail("compcomp/x", -1)->GetLongValue(), 4);
    EXPECT_EQ(component.FindDetail("regseqstep/v", 0)->GetDoubleValue(), 1.0);
    // Written as try and catch because the text of the exception is checked as well as its type.
    try {
        component.FindDetail("regseqstep/v", 3);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
    // Asking for a step's details by an unknown key returns null, where FindDetail throws. The
    // size check after it makes sure that neither lookup has added an empty step to the map.
    EXPECT_EQ(component.GetRegSeqStepDetails(3), nullptr);
    EXPECT_EQ(component.GetRegSeqSteps().size(), 1u);
}

// Fills in the two detail keys used throughout these tests, leaving the medium and the value to
// the caller.
MediumSumsData Sum(const wxString& medium, double value) {
    return {"regseqsum/medium", medium, "regseqsum/sum", value};
}

// Sum 0 serves as the pattern for the rewritten entries. The old keys 0 and 5 are replaced by 0, 1
// and 2 in the order of the given list, so nothing of entry 5 remains. Sums are read back in key
// order, which is why index 1 is NAOH.
TEST(ComponentSumsTest, WriteRebuildsFromSumZeroAndReadsBack) {
    RecordingLogger log;
    ComponentData component{LoggerRef(log)};
    for (long key : {0L, 5L}) {
        DetailList& d = *component.InsertRegSeqSum(key)->GetDetails();
        d.AddDetail("regseqsum/medium", MakeDetail("regseqsum", "medium", "string", "OLD"));
        d.AddDetail("regseqsum/sum", MakeDetail("regseqsum", "sum", "double", "9", "kg"));
    }
    component.WriteRegSeqSums({Sum("HCL", 1.5), Sum("NAOH", 2.5), Sum("NACL", 3.5)});
    const std::vector<MediumSumsData> sums = component.GetRegSeqSums("regseqsum/medium", "regseqsum/sum");
    ASSERT_EQ(sums.size(), 3u);
    EXPECT_EQ(sums[1].medium, "NAOH");
    EXPECT_DOUBLE_EQ(sums[2].sum, 3.5);
    std::vector<long> keys;
    for (const auto& [key, sum] : component.GetRegSeqSumMap()) {
        keys.push_back(key);
        EXPECT_EQ(sum.GetId(), key);
        // The caller passes no unit. Finding kg on sums 1 and 2 as well shows that it came from
        // the pattern and that just medium and value were replaced.
        EXPECT_EQ(sum.FindDetail("regseqsum/sum")->GetUnit(), "kg");
    }
    EXPECT_EQ(keys, (std::vector<long>{0, 1, 2}));

    // An empty list removes sum 0 too, and with it the pattern. The next write therefore has
    // nothing to copy and throws.
    component.WriteRegSeqSums({});
    EXPECT_TRUE(component.GetRegSeqSumMap().empty());
    // Without a sum 0 there is no pattern: nothing changes.
    EXPECT_THROW(component.WriteRegSeqSums({Sum("HCL", 1)}), std::out_of_range);
    EXPECT_TRUE(component.GetRegSeqSumMap().empty());
}

TEST(ComponentXmlTest, LoadReplacesStepsAndMergesSums) {
    RecordingLogger log;
    ComponentData source(7, LoggerRef(log));
    Fill(source, "AB");
    DetailList& sumDetails = *source.InsertRegSeqSum(0)->GetDetails();
    sumDetails.AddDetail("regseqsum/sum", MakeDetail("regseqsum", "sum", "double", "4"));
    // Save appends its element to a parent node, so the test needs a holder and takes the holder's
    // first child as the saved component.
    wxXmlNode holder(wxXML_ELEMENT_NODE, "holder");
    source.Save(&holder);
    const wxXmlNode* element = holder.GetChildren();
    ASSERT_NE(element, nullptr);
    std::vector<wxString> childNames;
    for (const wxXmlNode* c = element->GetChildren(); c != nullptr; c = c->GetNext())
        childNames.push_back(c->GetName());
    // The order of the child elements is part of the format checked here: details, then steps,
    // then sums.
    EXPECT_EQ(childNames, (std::vector<wxString>{"details", "regseqstep", "regseqstep", "regseqsum"}));

    ComponentData target{LoggerRef(log)};
    Fill(target, "CCC");
    // Sum 3 is not in the saved element. Loading adds sum 0 beside it, giving two sums, whereas
    // the three C steps disappear in favour of A and B.
    target.InsertRegSeqSum(3);
    ASSERT_TRUE(target.Load(holder.GetChildren()));
    EXPECT_EQ(target.GetId(), 7);
    EXPECT_EQ(Describe(target), "0:A/1 1:B/11");
    EXPECT_EQ(target.GetRegSeqSumMap().size(), 2u);

    // The first step of an id wins; a bad id fails and keeps the steps.
    const auto doubled = ParseXml(R"(<component id="2"><regseqstep id="0"><details>)"
                                  R"(<detail class="regseqstep" name="type" type="string" unit="-" value="X"/>)"
                                  R"(<detail class="regseqstep" name="v" type="double" unit="-" value="1"/>)"
                                  R"(</details></regseqstep><regseqstep id="0"><details>)"
                                  R"(<detail class="regseqstep" name="type" type="string" unit="-" value="Y"/>)"
                                  R"(<detail class="regseqstep" name="v" type="double" unit="-" value="2"/>)"
                                  R"(</details></regseqstep></component>)");
    // Both steps have id 0, and the result keeps X with v 1. The component's id changes from 7 to
    // 2 with this load.
    ASSERT_TRUE(target.Load(doubled->GetRoot()));
    EXPECT_EQ(Describe(target), "0:X/1");
    const auto badId = ParseXml(R"(<component id="x"/>)");
    // A component id that is not a number makes Load return false, and the id from the load
    // before, 2, survives along with the steps.
    EXPECT_FALSE(target.Load(badId->GetRoot()));
    EXPECT_EQ(Describe(target), "0:X/1");
    EXPECT_EQ(target.GetId(), 2);
}

TEST(CompartmentTest, SavesEmptyComponentsAndForwardsToItsComponents) {
    RecordingLogger log;
    CompartmentData empty(4, LoggerRef(log));
    wxXmlNode holder(wxXML_ELEMENT_NODE, "holder");
    // A compartment without components still writes an empty components element.
    empty.Save(&holder);
    EXPECT_EQ(XmlText(holder.GetChildren()), R"(<compartment id="4"><details/><components/></compartment>)");

    CompartmentData loaded{LoggerRef(log)};
    // A compartment built without an id has no element name yet. Load supplies it, which matters
    // to code that asks for the name before loading.
    EXPECT_EQ(loaded.GetElementName(), "");
    ASSERT_TRUE(loaded.Load(holder.GetChildren()));
    EXPECT_EQ(loaded.GetElementName(), "compartment");
    EXPECT_EQ(loaded.GetComponentCount(), 0u);

    Fill(*loaded.InsertComponent(2), "AB");
    // Inserting an id that is already there returns the existing component, so the steps filled in
    // just before are not lost.
    EXPECT_EQ(loaded.InsertComponent(2), loaded.GetComponentData(2));
    EXPECT_EQ(loaded.GetLastRegSeqStepOfType("B", 2)->GetId(), 1);
    // The component id comes before the step key: component 2, step 1, whose v is 10 * 1 + 1 = 11.
    EXPECT_EQ(loaded.FindDetail("regseqstep/v", 2, 1)->GetDoubleValue(), 11.0);
    EXPECT_EQ(loaded.RegSeqBegin(2)->first, 0);
    // There is no component 3. The forwarding calls throw out_of_range for it, including a removal
    // and a request for an iterator, and do not create the component or pass the call over
    // silently.
    EXPECT_THROW(loaded.FindDetail("regseqstep/v", 3, 0), std::out_of_range);
    EXPECT_THROW(loaded.RemoveRegSeqStep("A", 0, 3), std::out_of_range);
    EXPECT_THROW(loaded.RegSeqEndRConst(3), std::out_of_range);
}

} // namespace
