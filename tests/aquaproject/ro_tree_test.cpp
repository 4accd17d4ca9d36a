/*
 * Builds the tree of a plant project (passes, stages, elements, streams and treatments, each with
 * its detail list) in memory, saves it to XML and loads it back, comparing ids, detail values and
 * log messages. Control runs from the small nodes to the whole project: elements first, then
 * passes, then the project data that owns them. Count details held in the tree decide which
 * children a save writes, so a test has to set the counts before it saves. The helpers in between
 * fill such trees, read ids out of the XML, or damage a tree or its XML before the next step. Each
 * test has its own logger, and the trees it builds report to that logger.
 */
#include "model_fake_logger.h"
#include "project_fixture.h"
#include "xml_support.h"

#include <aquaproject/ro_project_data.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using modeltest::RecordingLogger;
using projecttest::DocumentOf;
using projecttest::MakeDetail;
using projecttest::ParseXml;
using projecttest::XmlText;

// Every project in these tests is built with this profile; no test compares its values.
const UserProfile kProfile("Ann", "Water Works", "ann@example.org");

// Splits the key at its first slash and files the detail under the whole key: "pass/stage.count"
// becomes class "pass" and name "stage.count". A key without a slash would give an empty name, so
// callers pass both halves.
void AddValue(DetailList& details, const wxString& key, const wxString& type, const wxString& value) {
    details.AddDetail(key, MakeDetail(key.BeforeFirst('/'), key.AfterFirst('/'), type, value));
}

// Stores the number as decimal text with type "long", which is the type the saves demand of a
// count.
void AddLong(DetailList& details, const wxString& key, long value) {
    AddValue(details, key, "long", wxString::Format("%ld", value));
}

// The ids of the children named `name` of the container `container` of `element`.
std::vector<long> WrittenIds(const wxXmlNode* element, const char* container, const char* name) {
    // Ids come in document order and repeats are kept, so a comparison also checks the order of
    // writing. A missing container gives an empty list, the same as an empty container.
    std::vector<long> ids;
    for (const wxXmlNode* c = element->GetChildren(); c != nullptr; c = c->GetNext()) {
        if (c->GetName() != container) continue;
        for (const wxXmlNode* child = c->GetChildren(); child != nullptr; child = child->GetNext()) {
            if (child->GetName() != name) continue;
            // An absent id attribute leaves the 0 set here, so it can't be told from a written id
            // of 0.
            long id = 0;
            child->GetAttribute("id").ToLong(&id);
            ids.push_back(id);
        }
    }
    return ids;
}

// Saves an element, loads the result into a second one and saves that again. Equal text from both
// saves shows that nothing was lost on the way, without comparing node by node.
TEST(RoElementTest, SavesEveryStreamAndLoadsThemBack) {
    RecordingLogger log;
    ElementData element{LoggerRef(log)};
    element.SetId(3);
    AddLong(*element.GetDetails(), "element/count", 2);
    // Inserting an id that is already there returns the existing stream, so both calls give the
    // same pointer.
    EXPECT_EQ(element.InsertStream(3), element.InsertStream(3));
    AddLong(*element.InsertStream(1)->GetDetails(), "stream/flow", 7);
    wxXmlNode holder(wxXML_ELEMENT_NODE, "holder");
    element.Save(&holder);
    const std::string text = XmlText(holder.GetChildren());
    // Stream 3 was inserted before stream 1, yet 1 is written first: the order follows the ids,
    // not the insertion.
    EXPECT_EQ(WrittenIds(holder.GetChildren(), "streams", "stream"), (std::vector<long>{1, 3}));

    ElementData loaded{LoggerRef(log)};
    // Load takes the element node itself, which is the holder's only child, not the holder.
    ASSERT_TRUE(loaded.Load(holder.GetChildren()));
    EXPECT_EQ(loaded.GetId(), 3);
    wxXmlNode again(wxXML_ELEMENT_NODE, "holder");
    loaded.Save(&again);
    EXPECT_EQ(XmlText(again.GetChildren()), text);

    // A fresh element has id 0 and still writes both containers, empty.
    ElementData empty{LoggerRef(log)};
    wxXmlNode bare(wxXML_ELEMENT_NODE, "holder");
    empty.Save(&bare);
    EXPECT_EQ(XmlText(bare.GetChildren()), R"(<element id="0"><details/><streams/></element>)");
}

// Two stream nodes with the same id end up in one stream holding the details of both. An id that
// is missing or isn't a number makes the load return false.
TEST(RoElementTest, StreamsMergeByIdAndBadInputStops) {
    RecordingLogger log;
    ElementData element{LoggerRef(log)};
    const auto twice =
        ParseXml(R"(<element id="1"><streams><stream id="2"><details>)"
                 R"(<detail class="stream" name="a" type="long" unit="-" value="1"/></details></stream>)"
                 R"(<stream id="2"><details><detail class="stream" name="b" type="long" unit="-" value="2"/></details>)"
                 R"(</stream></streams></element>)");
    ASSERT_TRUE(element.Load(twice->GetRoot()));
    ASSERT_EQ(element.GetStreams().size(), 1u);
    EXPECT_EQ(element.GetStreamDetails(2)->Size(), 2u);
    // Detail b came from the second node with id 2, so finding it there shows that the first was
    // extended and not replaced.
    EXPECT_EQ(element.FindDetail("stream/b", 2)->GetLongValue(), 2);
    // The two lookups differ for an unknown stream: FindDetail throws, while GetStreamDetails
    // returns null and leaves the check to its caller.
    EXPECT_THROW(element.FindDetail("stream/b", 7), std::out_of_range);
    EXPECT_EQ(element.GetStreamDetails(7), nullptr);

    const auto noId = ParseXml(R"(<element id="1"><streams><stream/></streams></element>)");
    EXPECT_FALSE(element.Load(noId->GetRoot()));
    const auto badId = ParseXml(R"(<element id="x"/>)");
    EXPECT_FALSE(element.Load(badId->GetRoot()));
    // The unreadable id "x" leaves the id from the earlier loads in place instead of resetting it
    // to 0.
    EXPECT_EQ(element.GetId(), 1);
}

// An ordinary pass writes the stages with ids up to and including its stage count. A pass with a
// cycle count ignores the stage count: it writes stages 1 to 3 and then 101 up to 100 plus the
// cycles, so 2 cycles select 1, 2, 3, 101 and 102 although stages 4, 5 and 103 exist.
TEST(RoPassTest, SavingWritesTheStagesAndElementsTheCountsCover) {
    RecordingLogger log;
    const struct {
        const char* name;
        long stageCount;
        long cycles; // -1: an ordinary pass
        std::vector<long> stages;
        std::vector<long> written;
    } cases[] = {
        {"ordinary", 2, -1, {1, 2, 3}, {1, 2}},
        {"ordinary with a stage 0", 1, -1, {0, 1, 2}, {0, 1}},
        {"closed circuit", 6, 2, {1, 2, 3, 4, 5, 101, 102, 103}, {1, 2, 3, 101, 102}},
        {"closed circuit without cycles", 1, 0, {1, 2, 3, 4, 101}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PassData pass(1, LoggerRef(log));
        AddLong(*pass.GetDetails(), "pass/stage.count", c.stageCount);
        // The presence of this detail makes the pass a closed circuit, even with the value 0, so
        // an ordinary pass must not get it at all.
        if (c.cycles >= 0) AddLong(*pass.GetDetails(), "pass/ccd.cycle.count.rounded", c.cycles);
        // The save reads the element count of each stage it writes and throws without one, so
        // every stage gets it.
        for (long id : c.stages) AddLong(*pass.InsertStage(id)->GetDetails(), "stage/element.count", 1);
        wxXmlNode holder(wxXML_ELEMENT_NODE, "holder");
        pass.Save(&holder);
        EXPECT_EQ(WrittenIds(holder.GetChildren(), "stages", "stage"), c.written);
        // Loading keeps what was written, whatever the counts say.
        PassData loaded{LoggerRef(log)};
        ASSERT_TRUE(loaded.Load(holder.GetChildren()));
        EXPECT_EQ(loaded.GetStages().size(), c.written.size());
    }

    // Elements follow the same rule one level down: a count of 4 keeps ids 1 to 4 of the six
    // inserted.
    StageData stage(1, LoggerRef(log));
    AddLong(*stage.GetDetails(), "stage/element.count", 4);
    for (long id = 1; id <= 6; ++id) stage.InsertElement(id);
    wxXmlNode holder(wxXML_ELEMENT_NODE, "holder");
    stage.Save(&holder);
    EXPECT_EQ(WrittenIds(holder.GetChildren(), "elements", "element"), (std::vector<long>{1, 2, 3, 4}));
    // Where both counts exist, the cycle's count wins: 1 element is written although
    // stage/element.count still says 4.
    AddLong(*stage.GetDetails(), "cycle/element.count", 1);
    wxXmlNode cycle(wxXML_ELEMENT_NODE, "holder");
    stage.Save(&cycle);
    EXPECT_EQ(WrittenIds(cycle.GetChildren(), "elements", "element"), (std::vector<long>{1}));
}

// Saving looks for the cycle count to tell the two kinds of pass apart. Its absence is no error,
// but the lookup logs one message, and comparing the whole list shows that it isn't repeated. A
// stage count of 0 still writes an empty stages node.
TEST(RoPassTest, AnOrdinaryPassReportsTheCycleCountItLacksOnce) {
    RecordingLogger log;
    PassData pass(1, LoggerRef(log));
    AddLong(*pass.GetDetails(), "pass/stage.count", 0);
    wxXmlNode holder(wxXML_ELEMENT_NODE, "holder");
    pass.Save(&holder);
    EXPECT_EQ(XmlText(holder.GetChildren()),
              R"(<pass id="1"><details><detail class="pass" name="stage.count" type="long" unit="n/a" value="0")"
              R"( rangeflag="0"/></details><streams/><stages/></pass>)");
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Detail: pass/ccd.cycle.count.rounded doesn't exist."});
}

// An address is stage, element and stream, with -1 for a level that isn't used. Each node gets its
// own value from 1 to 6, so a lookup that ends at the wrong node shows up as a wrong number even
// where the key, such as stream/value, is the same on three levels.
TEST(RoPassTest, AddressesRouteThroughStagesElementsAndStreams) {
    RecordingLogger log;
    PassData pass(1, LoggerRef(log));
    AddLong(*pass.GetDetails(), "pass/value", 1);
    AddLong(*pass.InsertStream(4)->GetDetails(), "stream/value", 2);
    StageData* stage = pass.InsertStage(1);
    EXPECT_EQ(pass.InsertStage(1), stage);
    AddLong(*stage->GetDetails(), "stage/value", 3);
    AddLong(*stage->InsertStream(5)->GetDetails(), "stream/value", 4);
    ElementData* element = stage->InsertElement(3);
    AddLong(*element->GetDetails(), "element/value", 5);
    AddLong(*element->InsertStream(6)->GetDetails(), "stream/value", 6);

    // In the first row element 5 doesn't exist, but with stage -1 the element is ignored and the
    // detail of the pass is found.
    const struct {
        const char* name;
        const char* key;
        long stage, element, stream;
        long value;
    } found[] = {
        {"pass", "pass/value", -1, 5, -1, 1},      {"pass stream", "stream/value", -1, -1, 4, 2},
        {"stage", "stage/value", 1, -1, -1, 3},    {"stage stream", "stream/value", 1, -1, 5, 4},
        {"element", "element/value", 1, 3, -1, 5}, {"element stream", "stream/value", 1, 3, 6, 6},
    };
    for (const auto& c : found) {
        SCOPED_TRACE(c.name);
        // The lookup goes through a const reference, so it has to work on a pass that may not be
        // changed; the failing lookups below use the pass directly.
        EXPECT_EQ(std::as_const(pass).FindDetail(c.key, c.stage, c.element, c.stream)->GetLongValue(), c.value);
    }
    const struct {
        const char* name;
        long stage, element, stream;
    } missing[] = {
        {"stage", 2, -1, -1}, {"pass stream", -1, -1, 9}, {"element", 1, 9, -1}, {"element stream", 1, 3, 9}};
    // Each row names one node that isn't there, below parents that are: the last finds stage 1 and
    // element 3 but no stream 9.
    for (const auto& c : missing) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(pass.FindDetail("x/y", c.stage, c.element, c.stream), std::out_of_range);
    }
    EXPECT_EQ(pass.FindStreamDetails(-1, -1, 4), pass.GetStreamDetails(4));
    // A missing stream gives null, but a missing stage or element on the way to it throws, as the
    // last two checks show with stage 2 and element 4.
    EXPECT_EQ(pass.FindStreamDetails(-1, -1, 9), nullptr);
    EXPECT_EQ(pass.FindStreamDetails(1, 3, 9), nullptr);
    EXPECT_EQ(pass.FindStreamDetails(1, -1, 5), stage->GetStreamDetails(5));
    EXPECT_THROW(pass.FindStreamDetails(2, 3, 4), std::out_of_range);
    EXPECT_THROW(pass.FindStreamDetails(1, 4, 4), std::out_of_range);
}

// Loading adds to what the pass already holds: stage 2 keeps its own detail and gains the one
// read, which gives one stage with two details.
TEST(RoPassTest, LoadMergesAStageThatIsAlreadyThere) {
    RecordingLogger log;
    PassData pass(1, LoggerRef(log));
    AddLong(*pass.InsertStage(2)->GetDetails(), "stage/kept", 1);
    const auto doc = ParseXml(R"(<pass id="1"><stages><stage id="2"><details>)"
                              R"(<detail class="stage" name="read" type="long" unit="-" value="2"/>)"
                              R"(</details></stage></stages></pass>)");
    ASSERT_TRUE(pass.Load(doc->GetRoot()));
    ASSERT_EQ(pass.GetStages().size(), 1u);
    EXPECT_EQ(pass.GetStageDetails(2)->Size(), 2u);
}

// ---- Project data -------------------------------------------------------------------

// Passes 1 and 2, each with stage 1 holding element 1; treatments 0, 1, 2.
void FillPlant(ROProjectData& project, long passCount, long treatCount) {
    AddLong(*project.GetDetails(), "arrangement/pass.count", passCount);
    AddLong(*project.GetDetails(), "arrangement/treat.count", treatCount);
    // Both passes are made whatever passCount says, so a test can set a count below the number of
    // passes and see what the save leaves out.
    for (long p : {1L, 2L}) {
        PassData* pass = project.InsertPass(p);
        AddLong(*pass->GetDetails(), "pass/stage.count", 1);
        StageData* stage = pass->InsertStage(1);
        AddLong(*stage->GetDetails(), "stage/element.count", 1);
        stage->InsertElement(1);
    }
    for (long t : {0L, 1L, 2L}) AddLong(*project.InsertTreatment(t)->GetDetails(), "treatment/value", t);
}

// Pass and treatment counts are upper limits for ids. Treatments start at 0, so a count of 1
// writes 0 and 1, while a count of 0 leaves out the whole treatments node, treatment 0 included.
TEST(RoProjectDataTest, CountsSelectWhatIsWritten) {
    RecordingLogger log;
    const struct {
        const char* name;
        long passCount, treatCount;
        std::vector<long> passes, treatments;
        bool treatmentsElement;
    } cases[] = {
        {"one pass, one treatment", 1, 1, {1}, {0, 1}, true},
        {"both passes, no treatments", 2, 0, {1, 2}, {}, false},
        {"no pass covered", 0, 2, {}, {0, 1, 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ROProjectData project(kProfile, LoggerRef(log));
        FillPlant(project, c.passCount, c.treatCount);
        // A negative id lies below the range the count covers, so this treatment appears in none
        // of the expected lists.
        project.InsertTreatment(-1);
        const auto doc = ParseXml(DocumentOf(project));
        // The project is the first child of the document's root, and it is this node that Load
        // takes.
        const wxXmlNode* element = doc->GetRoot()->GetChildren();
        EXPECT_EQ(WrittenIds(element, "passes", "pass"), c.passes);
        EXPECT_EQ(WrittenIds(element, "treatments", "treatment"), c.treatments);
        bool hasTreatments = false;
        for (const wxXmlNode* n = element->GetChildren(); n != nullptr; n = n->GetNext())
            hasTreatments = hasTreatments || n->GetName() == "treatments";
        EXPECT_EQ(hasTreatments, c.treatmentsElement);

        ROProjectData loaded(kProfile, LoggerRef(log));
        ASSERT_TRUE(loaded.Load(doc->GetRoot()->GetChildren()));
        EXPECT_EQ(loaded.GetPasses().size(), c.passes.size());
        EXPECT_EQ(loaded.GetTreatments().size(), c.treatments.size());
    }

    // Without passes and treatments the save needs no counts: none are set here and the document
    // is still produced, with neither container in it.
    ROProjectData empty(kProfile, LoggerRef(log));
    const std::string text = DocumentOf(empty);
    EXPECT_EQ(text.find("passes"), std::string::npos);
    EXPECT_EQ(text.find("treatments"), std::string::npos);
}

// Replaces the details by a list holding only `key` (a long of 2), or none.
void KeepOnly(DetailList& details, const wxString& key) {
    DetailList kept(details.GetLogger());
    if (!key.empty()) AddLong(kept, key, 2);
    // Assigning into the existing list keeps its address, so the tree's own list changes and
    // pointers to it stay valid.
    details = kept;
}

// Every row damages one count that the save reads. The save must throw DetailTypeError with
// exactly that message; another exception type isn't caught here and fails the test.
TEST(RoProjectDataTest, AMissingOrMistypedCountIsAnErrorAndWritesNothing) {
    RecordingLogger log;
    const struct {
        const char* name;
        std::function<void(ROProjectData&)> spoil;
        std::string message;
    } cases[] = {
        {"pass count missing", [](ROProjectData& p) { KeepOnly(*p.GetDetails(), "arrangement/treat.count"); },
         "Detail: arrangement/pass.count doesn't exist."},
        {"treatment count missing", [](ROProjectData& p) { KeepOnly(*p.GetDetails(), "arrangement/pass.count"); },
         "Detail: arrangement/treat.count doesn't exist."},
        {"stage count missing", [](ROProjectData& p) { KeepOnly(*p.GetPass(2)->GetDetails(), ""); },
         "Detail: pass/stage.count doesn't exist."},
        {"element count missing", [](ROProjectData& p) { KeepOnly(*p.GetPass(2)->GetStage(1)->GetDetails(), ""); },
         "Detail: stage/element.count doesn't exist."},
        {"element count of another type",
         [](ROProjectData& p) {
             // The list is emptied first, and then the count comes back under the same key as a
             // string.
             DetailList& d = *p.GetPass(1)->GetStage(1)->GetDetails();
             KeepOnly(d, "");
             AddValue(d, "stage/element.count", "string", "four");
         },
         "Detail element.count is not from type long"},
        {"cycle count of another type",
         [](ROProjectData& p) {
             // An optional count may be absent, but one that is present must have the right type:
             // a double is an error and doesn't turn the pass into an ordinary one.
             AddValue(*p.GetPass(1)->GetDetails(), "pass/ccd.cycle.count.rounded", "double", "2.5");
         },
         "Detail ccd.cycle.count.rounded is not from type long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ROProjectData project(kProfile, LoggerRef(log));
        FillPlant(project, 2, 2);
        c.spoil(project);
        wxXmlNode parent(wxXML_ELEMENT_NODE, "root");
        try {
            project.Save(&parent);
            ADD_FAILURE() << "no error";
        } catch (const DetailTypeError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // Several rows damage pass 2, when pass 1 could already have been written. The parent must
        // still be empty, so a half-built project never gets attached.
        EXPECT_EQ(parent.GetChildren(), nullptr);
    }
}

// The first child element of `node` named `name` whose id is `id` (any id: -1).
wxXmlNode* ChildOf(wxXmlNode* node, const char* name, long id = -1) {
    for (wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
        long read = 0;
        // With an id given, a node whose id attribute is missing or isn't a number doesn't match.
        // With -1 the attribute isn't looked at.
        if (child->GetName() == name && (id < 0 || (child->GetAttribute("id").ToLong(&read) && read == id)))
            return child;
    }
    return nullptr;
}

// The details element of pass `pass` (stage `stage`, when not -1) of a project element.
wxXmlNode* DetailsOf(wxXmlNode* project, long pass, long stage = -1) {
    // The path has to exist: each ChildOf result is used as the node of the next call, without a
    // check for null.
    wxXmlNode* node = ChildOf(ChildOf(project, "passes"), "pass", pass);
    if (stage >= 0) node = ChildOf(ChildOf(node, "stages"), "stage", stage);
    return ChildOf(node, "details");
}

// Removes the detail of that name from a details element.
void RemoveDetail(wxXmlNode* details, const char* name) {
    for (wxXmlNode* d = details->GetChildren(); d != nullptr; d = d->GetNext())
        if (d->GetAttribute("name") == name) {
            // RemoveChild only detaches the node, so it is deleted here. The loop must end at
            // once, since its next step would read the deleted node.
            details->RemoveChild(d);
            delete d;
            return;
        }
    ADD_FAILURE() << "no detail " << name;
}

// A loaded tree is one its save can write: one that lacks a count the save
// reads (to choose what it writes) is refused at its load, with the count
// and where it lacks it, instead of failing every later save (the report's
// among them) with a count nobody can find.
TEST(RoProjectDataTest, ALoadRefusesATreeItsSaveCouldNotWriteNamingWhatItLacks) {
    const struct {
        const char* name;
        std::function<void(wxXmlNode*)> spoil;
        std::string reason; // empty: it loads
    } cases[] = {
        {"as written", [](wxXmlNode*) {}, ""},
        {"a stage without its element count", [](wxXmlNode* p) { RemoveDetail(DetailsOf(p, 2, 1), "element.count"); },
         "pass 2, stage 1: Detail: stage/element.count doesn't exist."},
        {"a pass without its stage count", [](wxXmlNode* p) { RemoveDetail(DetailsOf(p, 1), "stage.count"); },
         "pass 1: Detail: pass/stage.count doesn't exist."},
        {"the plant without its pass count", [](wxXmlNode* p) { RemoveDetail(ChildOf(p, "details"), "pass.count"); },
         "Detail: arrangement/pass.count doesn't exist."},
        {"the plant without its treatment count",
         [](wxXmlNode* p) { RemoveDetail(ChildOf(p, "details"), "treat.count"); },
         "Detail: arrangement/treat.count doesn't exist."},
        {"an element count of another type",
         [](wxXmlNode* p) {
             // The element count is the only detail FillPlant gives a stage, so the first detail
             // node is the right one.
             wxXmlNode* count = ChildOf(DetailsOf(p, 2, 1), "detail");
             // AddAttribute appends without looking for the same name, so the old type has to go
             // first or the node would have two.
             count->DeleteAttribute("type");
             count->AddAttribute("type", "string");
         },
         "pass 2, stage 1: Detail element.count is not from type long"},
        {"a stage beyond the stage count needs none",
         [](wxXmlNode* p) {
             // Constructing the node with a parent links it into the tree, which then owns it.
             // Stage 2 has no element count, but with a stage count of 1 the save never reads it.
             wxXmlNode* stage = new wxXmlNode(ChildOf(ChildOf(ChildOf(p, "passes"), "pass", 1), "stages"),
                                              wxXML_ELEMENT_NODE, "stage");
             stage->AddAttribute("id", "2");
         },
         ""},
        {"a pass beyond the pass count needs none",
         [](wxXmlNode* p) {
             // The pass count is 2, so pass 3 is outside what a save writes and may lack its stage
             // count.
             wxXmlNode* pass = new wxXmlNode(ChildOf(p, "passes"), wxXML_ELEMENT_NODE, "pass");
             pass->AddAttribute("id", "3");
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLogger log;
        ROProjectData written(kProfile, LoggerRef(log));
        FillPlant(written, 2, 2);
        const auto doc = ParseXml(DocumentOf(written));
        wxXmlNode* element = doc->GetRoot()->GetChildren();
        c.spoil(element);

        ROProjectData loaded(kProfile, LoggerRef(log));
        EXPECT_EQ(loaded.Load(element), c.reason.empty());
        const std::vector<std::string> messages = log.Messages();
        const std::string said = "ROProjectData::Load: the project can't be saved: " + c.reason;
        // The exact message must be in the log when a reason is expected, and absent otherwise.
        // Other messages may stand beside it.
        EXPECT_EQ(std::find(messages.begin(), messages.end(), said) != messages.end(), !c.reason.empty());
        if (c.reason.empty()) {
            wxXmlNode parent(wxXML_ELEMENT_NODE, "root");
            // The other half of the rule: a tree that was accepted has to save without an
            // exception and produce a node.
            EXPECT_NO_THROW(loaded.Save(&parent));
            EXPECT_NE(parent.GetChildren(), nullptr);
        }
    }
}

// Covers lookup, insertion and deletion at project level, then copying and moving. Deleting a pass
// that doesn't exist changes nothing.
TEST(RoProjectDataTest, PassesAndTreatmentsByIdAndAddress) {
    RecordingLogger log;
    ROProjectData project(kProfile, LoggerRef(log));
    FillPlant(project, 2, 2);
    AddLong(*project.GetDetails(), "project/value", 7);
    // Pass -1 addresses the project itself, so the three 3s after it are ignored.
    EXPECT_EQ(project.FindDetail("project/value", -1, 3, 3, 3)->GetLongValue(), 7);
    EXPECT_THROW(project.FindDetail("project/value", 4, -1, -1, -1), std::out_of_range);
    EXPECT_NE(project.FindDetail("stage/element.count", 1, 1, -1, -1), nullptr);
    // Treatment 2 came from FillPlant; inserting it again returns it with its details, as the next
    // lookup confirms.
    EXPECT_EQ(project.InsertTreatment(2)->GetId(), 2);
    EXPECT_EQ(project.FindTreatmentDetail("treatment/value", 2)->GetLongValue(), 2);
    EXPECT_THROW(project.FindTreatmentDetail("treatment/value", 5), std::out_of_range);
    const TreatmentData fresh{LoggerRef(log)};
    EXPECT_EQ(fresh.GetId(), 0);
    project.DeletePass(9);
    EXPECT_EQ(project.GetPasses().size(), 2u);
    project.DeletePass(2);
    project.DeleteTreatment(0);
    EXPECT_EQ(project.GetPass(2), nullptr);
    EXPECT_EQ(project.GetTreatment(0), nullptr);

    ROProjectData copy(project);
    // The copy has passes and details of its own: setting its count to 5 leaves 1 in the source,
    // and the move afterwards carries the 5 along.
    copy.GetPass(1)->GetDetails()->GetDetail("pass/stage.count")->SetValue(5L);
    EXPECT_EQ(project.FindDetail("pass/stage.count", 1, -1, -1, -1)->GetLongValue(), 1);
    ROProjectData moved(std::move(copy));
    EXPECT_EQ(moved.FindDetail("pass/stage.count", 1, -1, -1, -1)->GetLongValue(), 5);
}

// A load that fails part-way doesn't undo what it has read. Pass 1 stays, the pass without an id
// adds nothing, and the treatments after it aren't loaded.
TEST(RoProjectDataTest, LoadStopsAtAPassWithoutIdKeepingTheFirst) {
    RecordingLogger log;
    ROProjectData project(kProfile, LoggerRef(log));
    const auto doc = ParseXml(R"(<project id="2"><passes><pass id="1"/><pass/></passes>)"
                              R"(<treatments><treatment id="1"/></treatments></project>)");
    EXPECT_FALSE(project.Load(doc->GetRoot()));
    EXPECT_NE(project.GetPass(1), nullptr);
    EXPECT_EQ(project.GetPasses().size(), 1u);
    EXPECT_TRUE(project.GetTreatments().empty());
}

} // namespace
