/*
 * Holds reverse-osmosis results as a tree in which a pass has stages, a stage has elements, and
 * all three can have streams, each node carrying its own detail list. Load walks down from the
 * pass: a node reads its id, then its details, then hands its containers to the children. Save
 * walks the same way, but counts read from the details, not the size of the maps, decide which
 * stages and elements are written, while streams carry no such limit. Lookups also go down level
 * by level, and a negative index means that the level is not addressed.
 */
#include <aquaproject/ro_element_data.h>
#include <aquaproject/ro_pass_data.h>

#include "project/tree_xml.h"
#include "ro/ro_counts.h"

#include <wx/xml/xml.h>

namespace tree = aquaproject::tree;

// ---- Counts the save reads ---------------------------------------------------------

namespace {

/// Whether the list holds the key, asked as the probe says.
bool Holds(const DetailList& details, const wxString& key, aquaproject::ro::Probe probe) {
    // Both ways answer the same question through different calls on the list. The Save methods
    // below pass Reported, so they ask through GetDetail, where a null pointer means the key is
    // absent.
    return probe == aquaproject::ro::Probe::Quiet ? details.Contains(key) : details.GetDetail(key) != nullptr;
}

} // namespace

// Works out which stages of a pass are to be saved. An ordinary pass with a stage count of 5 gives
// limit 5 and leaves closedCircuit false. If the same pass also has a rounded cycle count of 4,
// the limit becomes 3 and cycles becomes 4. The stage count is read first in both cases, even
// though a closed-circuit pass then replaces it.
aquaproject::ro::SavedStages aquaproject::ro::SavedStagesOf(const DetailList& passDetails, Probe probe) {
    SavedStages saved;
    saved.limit = tree::RequiredCount(passDetails, "pass/stage.count");
    // A closed-circuit pass has three stages and the stages of its cycles,
    // numbered from 101.
    saved.closedCircuit = Holds(passDetails, "pass/ccd.cycle.count.rounded", probe);
    // The presence of the key decides, not its value, so a cycle count of 0 also leads into this
    // branch.
    if (saved.closedCircuit) {
        saved.limit = 3;
        saved.cycles = tree::RequiredCount(passDetails, "pass/ccd.cycle.count.rounded");
    }
    return saved;
}

// The cycle's count wins when a stage has both: with 6 under the cycle key and 4 under the stage
// key the result is 6. Only the chosen key is read as a count, so a stage of a cycle doesn't need
// the other one.
long aquaproject::ro::SavedElementsOf(const DetailList& stageDetails, Probe probe) {
    return Holds(stageDetails, "cycle/element.count", probe) ? tree::RequiredCount(stageDetails, "cycle/element.count")
                                                             : tree::RequiredCount(stageDetails, "stage/element.count");
}

namespace {

// One template serves the const and the non-const getters: the return type follows the constness
// of the map. The begin() in the decltype is never run, so an empty map does no harm there. An
// unknown id gives nullptr and adds nothing to the map.
template <class Map>
auto StreamDetailsIn(Map& streams, long id) -> decltype(streams.begin()->second.GetDetails()) {
    const auto it = streams.find(id);
    return it == streams.end() ? nullptr : it->second.GetDetails();
}

// The container is attached even when there are no streams, so a saved node has a "streams" child
// in any case. It joins the element before it is filled, which leaves the element as its owner if
// the filling is cut short.
template <class Map>
void AppendStreams(wxXmlNode* element, const Map& streams) {
    auto* container = new wxXmlNode(wxXML_ELEMENT_NODE, "streams");
    element->AddChild(container);
    tree::AppendAllSaved(container, streams);
}

} // namespace

// ---- StreamData ------------------------------------------------------------------

StreamData::StreamData(const LoggerRef& logger) : ProjectDataGroup(0, "stream", logger) {}

// The InsertStream methods use this constructor with the map key as id. The factories in the Load
// methods use the one above, where the id starts at 0.
StreamData::StreamData(int id, const LoggerRef& logger) : ProjectDataGroup(id, "stream", logger) {}

// ---- ElementData -----------------------------------------------------------------

ElementData::ElementData(const LoggerRef& logger) : ProjectDataGroup(0, std::string(), logger) {}

// A negative stream asks for the element's own details. Zero is an ordinary stream id and goes to
// the map.
DetailData* ElementData::FindDetail(const wxString& name, long stream) {
    if (stream < 0) return ProjectDataGroup::FindDetail(name);
    return tree::ChildAt(m_streams, stream).FindDetail(name);
}

const DetailData* ElementData::FindDetail(const wxString& name, long stream) const {
    if (stream < 0) return ProjectDataGroup::FindDetail(name);
    return tree::ChildAt(m_streams, stream).FindDetail(name);
}

// Returns the stream already there, unchanged, or makes one that shares this element's logger. Two
// calls with id 3 give the same stream.
StreamData* ElementData::InsertStream(long id) {
    auto it = m_streams.find(id);
    if (it == m_streams.end()) it = m_streams.emplace(id, StreamData(static_cast<int>(id), GetLogger())).first;
    return &it->second;
}

// Returns null for an unknown stream, so callers have to test the result.
DetailList* ElementData::GetStreamDetails(long id) { return StreamDetailsIn(m_streams, id); }

const DetailList* ElementData::GetStreamDetails(long id) const { return StreamDetailsIn(m_streams, id); }

// Stops at the first part that can't be read and returns false. What was read before that stays in
// the object, so a caller shouldn't use an element whose load failed.
bool ElementData::Load(wxXmlNode* element) {
    long id = 0;
    if (!tree::ReadId(element, id)) return false;
    SetId(id);
    const auto newStream = [this] { return StreamData(GetLogger()); };
    // The children may come in any order, and one with another name is passed over without failing
    // the load.
    for (wxXmlNode* child = element->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (tree::IsElement(child, "details")) {
            if (!GetDetails()->Load(child)) return false;
        } else if (tree::IsElement(child, "streams")) {
            if (!tree::LoadChildren(child, "stream", m_streams, newStream)) return false;
        }
    }
    return true;
}

// The node is built apart from the tree and attached last, so the parent doesn't get a
// half-written element if a step before that throws.
void ElementData::Save(wxXmlNode* parent) const {
    if (parent == nullptr) return;
    auto element = tree::NewGroupElement("element", GetId(), *GetDetails());
    AppendStreams(element.get(), m_streams);
    // The parent node owns its children and deletes them, so the smart pointer has to let go here.
    parent->AddChild(element.release());
}

// ---- StageData -------------------------------------------------------------------

StageData::StageData(const LoggerRef& logger) : ProjectDataGroup(0, "stage", logger) {}

StageData::StageData(int id, const LoggerRef& logger) : ProjectDataGroup(id, "stage", logger) {}

// The element is looked at first and takes the stream along. Element 2 with stream -1 reads the
// element's own details, element -1 with stream 1 reads a stream of the stage, and -1 for both
// reads the stage itself. The const overload has to keep the same order.
DetailData* StageData::FindDetail(const wxString& name, long element, long stream) {
    if (element >= 0) return tree::ChildAt(m_elements, element).FindDetail(name, stream);
    if (stream >= 0) return tree::ChildAt(m_streams, stream).FindDetail(name);
    return ProjectDataGroup::FindDetail(name);
}

const DetailData* StageData::FindDetail(const wxString& name, long element, long stream) const {
    if (element >= 0) return tree::ChildAt(m_elements, element).FindDetail(name, stream);
    if (stream >= 0) return tree::ChildAt(m_streams, stream).FindDetail(name);
    return ProjectDataGroup::FindDetail(name);
}

// A negative element means the stage's own streams. Unlike in FindDetail, a negative stream has no
// special meaning here: it is looked up like any other key.
DetailList* StageData::FindStreamDetails(long element, long stream) {
    if (element < 0) return StreamDetailsIn(m_streams, stream);
    return tree::ChildAt(m_elements, element).GetStreamDetails(stream);
}

const DetailList* StageData::FindStreamDetails(long element, long stream) const {
    if (element < 0) return StreamDetailsIn(m_streams, stream);
    return tree::ChildAt(m_elements, element).GetStreamDetails(stream);
}

// Only looks, and returns null for an unknown id; InsertElement is the one that creates.
DetailList* StageData::GetElementDetails(long id) {
    const auto it = m_elements.find(id);
    return it == m_elements.end() ? nullptr : it->second.GetDetails();
}

DetailList* StageData::GetStreamDetails(long id) { return StreamDetailsIn(m_streams, id); }

const DetailList* StageData::GetStreamDetails(long id) const { return StreamDetailsIn(m_streams, id); }

ElementData* StageData::InsertElement(long id) {
    auto it = m_elements.find(id);
    if (it == m_elements.end()) {
        // The element is built with the logger alone, so its id is set before it moves into the
        // map. Key and id must agree, because Save compares the key but writes the id.
        ElementData element(GetLogger());
        element.SetId(id);
        it = m_elements.emplace(id, std::move(element)).first;
    }
    return &it->second;
}

StreamData* StageData::InsertStream(long id) {
    auto it = m_streams.find(id);
    if (it == m_streams.end()) it = m_streams.emplace(id, StreamData(static_cast<int>(id), GetLogger())).first;
    return &it->second;
}

// Takes in the elements without comparing them with the element count, so the details may come
// before or after them. The count matters only in Save.
bool StageData::Load(wxXmlNode* stage) {
    long id = 0;
    if (!tree::ReadId(stage, id)) return false;
    SetId(id);
    const auto newStream = [this] { return StreamData(GetLogger()); };
    const auto newElement = [this] { return ElementData(GetLogger()); };
    for (wxXmlNode* child = stage->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (tree::IsElement(child, "details")) {
            if (!GetDetails()->Load(child)) return false;
        } else if (tree::IsElement(child, "streams")) {
            if (!tree::LoadChildren(child, "stream", m_streams, newStream)) return false;
        } else if (tree::IsElement(child, "elements")) {
            if (!tree::LoadChildren(child, "element", m_elements, newElement)) return false;
        }
    }
    return true;
}

void StageData::Save(wxXmlNode* parent) const {
    if (parent == nullptr) return;
    // The count is settled first, so a stage that can't say how many elements
    // it has writes nothing at all.
    const DetailList& details = *GetDetails();
    const long count = aquaproject::ro::SavedElementsOf(details, aquaproject::ro::Probe::Reported);
    auto element = tree::NewGroupElement("stage", GetId(), details);
    AppendStreams(element.get(), m_streams);
    auto* elements = new wxXmlNode(wxXML_ELEMENT_NODE, "elements");
    element->AddChild(elements);
    tree::ChildAppender out(elements);
    // The id is compared with the count, not the position in the map: with a count of 4 and
    // elements 1, 2 and 6, the first two are written. Element 6 stays in memory.
    for (const auto& [id, child] : m_elements)
        if (id <= count) out.AppendSaved(child);
    parent->AddChild(element.release());
}

// ---- PassData --------------------------------------------------------------------

PassData::PassData(const LoggerRef& logger) : ProjectDataGroup(0, "pass", logger) {}

PassData::PassData(int id, const LoggerRef& logger) : ProjectDataGroup(id, "pass", logger) {}

// The first level that is addressed decides. Stage 1, element 3, stream 2 goes down all three
// levels, while stage -1, element 3, stream 2 ignores the element and reads stream 2 of the pass.
DetailData* PassData::FindDetail(const wxString& name, long stage, long element, long stream) {
    if (stage >= 0) return tree::ChildAt(m_stages, stage).FindDetail(name, element, stream);
    if (stream >= 0) return tree::ChildAt(m_streams, stream).FindDetail(name);
    return ProjectDataGroup::FindDetail(name);
}

const DetailData* PassData::FindDetail(const wxString& name, long stage, long element, long stream) const {
    if (stage >= 0) return tree::ChildAt(m_stages, stage).FindDetail(name, element, stream);
    if (stream >= 0) return tree::ChildAt(m_streams, stream).FindDetail(name);
    return ProjectDataGroup::FindDetail(name);
}

// With a negative stage the element is ignored and the stream is taken from the pass itself.
DetailList* PassData::FindStreamDetails(long stage, long element, long stream) {
    if (stage < 0) return StreamDetailsIn(m_streams, stream);
    return tree::ChildAt(m_stages, stage).FindStreamDetails(element, stream);
}

const DetailList* PassData::FindStreamDetails(long stage, long element, long stream) const {
    if (stage < 0) return StreamDetailsIn(m_streams, stream);
    return tree::ChildAt(m_stages, stage).FindStreamDetails(element, stream);
}

StageData* PassData::GetStage(long id) {
    const auto it = m_stages.find(id);
    return it == m_stages.end() ? nullptr : &it->second;
}

// Null when the stage doesn't exist, so a caller can ask for any id without creating a stage.
DetailList* PassData::GetStageDetails(long id) {
    StageData* stage = GetStage(id);
    return stage == nullptr ? nullptr : stage->GetDetails();
}

StreamData* PassData::GetStream(long id) {
    const auto it = m_streams.find(id);
    return it == m_streams.end() ? nullptr : &it->second;
}

DetailList* PassData::GetStreamDetails(long id) { return StreamDetailsIn(m_streams, id); }

const DetailList* PassData::GetStreamDetails(long id) const { return StreamDetailsIn(m_streams, id); }

StageData* PassData::InsertStage(long id) {
    auto it = m_stages.find(id);
    if (it == m_stages.end()) it = m_stages.emplace(id, StageData(static_cast<int>(id), GetLogger())).first;
    return &it->second;
}

StreamData* PassData::InsertStream(long id) {
    auto it = m_streams.find(id);
    if (it == m_streams.end()) it = m_streams.emplace(id, StreamData(static_cast<int>(id), GetLogger())).first;
    return &it->second;
}

// Follows the same pattern as StageData::Load. Stages of closed-circuit cycles are read from the
// same container and kept in the same map as the others, told apart by their ids alone.
bool PassData::Load(wxXmlNode* pass) {
    long id = 0;
    if (!tree::ReadId(pass, id)) return false;
    SetId(id);
    const auto newStream = [this] { return StreamData(GetLogger()); };
    const auto newStage = [this] { return StageData(GetLogger()); };
    for (wxXmlNode* child = pass->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (tree::IsElement(child, "details")) {
            if (!GetDetails()->Load(child)) return false;
        } else if (tree::IsElement(child, "streams")) {
            if (!tree::LoadChildren(child, "stream", m_streams, newStream)) return false;
        } else if (tree::IsElement(child, "stages")) {
            if (!tree::LoadChildren(child, "stage", m_stages, newStage)) return false;
        }
    }
    return true;
}

void PassData::Save(wxXmlNode* parent) const {
    if (parent == nullptr) return;
    const DetailList& details = *GetDetails();
    // Settled before any node is made, so if the counts can't be had the parent is left as it was.
    const aquaproject::ro::SavedStages saved =
        aquaproject::ro::SavedStagesOf(details, aquaproject::ro::Probe::Reported);
    auto element = tree::NewGroupElement("pass", GetId(), details);
    AppendStreams(element.get(), m_streams);
    auto* stages = new wxXmlNode(wxXML_ELEMENT_NODE, "stages");
    element->AddChild(stages);
    tree::ChildAppender out(stages);
    // A stage outside the saved range is left out of the file but stays in the map, so lowering
    // the count doesn't remove it from memory.
    for (const auto& [id, stage] : m_stages)
        if (saved.Has(id)) out.AppendSaved(stage);
    parent->AddChild(element.release());
}
