/*
 * Keeps the numbered sequence steps and sums of a component, groups components into compartments,
 * and reads and writes both as XML. Steps live in a map ordered by key, and the editing methods
 * change key and id together so that the two stay in line. Insertion finds a step by type, shifts
 * the sequence up from there, which leaves a duplicate behind the original, and then resets the
 * duplicate to its new type and medium. CompartmentData adds no sequence logic: it picks a
 * component by id and forwards the call.
 */
#include <aquaproject/component_data.h>

#include "iex/iex_xml.h"
#include "project/tree_xml.h"

#include <wx/xml/xml.h>

#include <utility>
#include <vector>

namespace tree = aquaproject::tree;

namespace {

// Writes only to a detail the step already has; without it the step is left as it is.
void SetText(RegSeqStepData& step, const wxString& key, const std::string& utf8) {
    if (DetailData* d = step.GetDetails()->GetDetail(key)) d->SetValue(utf8.c_str());
}

void SetFlag(RegSeqStepData& step, const wxString& key, bool value) {
    if (DetailData* d = step.GetDetails()->GetDetail(key)) d->SetValue(value);
}

} // namespace

// ---- ComponentData ------------------------------------------------------------

ComponentData::ComponentData(const LoggerRef& logger) : ProjectDataGroup(0, "component", logger) {}

ComponentData::ComponentData(int id, const LoggerRef& logger) : ProjectDataGroup(id, "component", logger) {}

ComponentData::ComponentData(int id, StepMap steps, SumMap sums, const LoggerRef& logger)
    : ProjectDataGroup(id, "component", logger), m_steps(std::move(steps)), m_sums(std::move(sums)) {}

// A negative step addresses the component's own details, any other value the step under that key.
DetailData* ComponentData::FindDetail(const wxString& name, int step) {
    if (step < 0) return ProjectDataGroup::FindDetail(name);
    return tree::ChildAt(m_steps, step).FindDetail(name);
}

const DetailData* ComponentData::FindDetail(const wxString& name, int step) const {
    if (step < 0) return ProjectDataGroup::FindDetail(name);
    return tree::ChildAt(m_steps, step).FindDetail(name);
}

// Unlike FindDetail, this answers an unknown key with null. The pointer leads into the map and is
// good only while the step stays there.
DetailList* ComponentData::GetRegSeqStepDetails(long key) {
    const auto it = m_steps.find(key);
    return it == m_steps.end() ? nullptr : it->second.GetDetails();
}

const DetailList* ComponentData::GetRegSeqStepDetails(long key) const {
    const auto it = m_steps.find(key);
    return it == m_steps.end() ? nullptr : it->second.GetDetails();
}

// Finds or creates: an existing step comes back untouched, a new one gets the key as its id. Later
// insertions into the map don't invalidate the pointer, but a shift may put another step's content
// behind it.
RegSeqStepData* ComponentData::InsertRegSeqStep(long key) {
    auto it = m_steps.find(key);
    if (it == m_steps.end()) it = m_steps.emplace(key, RegSeqStepData(static_cast<int>(key), GetLogger())).first;
    return &it->second;
}

RegSeqSumData* ComponentData::InsertRegSeqSum(long key) {
    auto it = m_sums.find(key);
    if (it == m_sums.end()) it = m_sums.emplace(key, RegSeqSumData(static_cast<int>(key), GetLogger())).first;
    return &it->second;
}

void ComponentData::ClearRegSeqSteps() { m_steps.clear(); }

// Searches from the highest key down, so the first hit is the last step of the type. `key` is
// written only when the result is true.
bool ComponentData::LastKeyOfType(const std::string& type, long& key) {
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
        if (RegSeqStepContainsType(it->second, type)) {
            key = it->first;
            return true;
        }
    }
    return false;
}

RegSeqStepData* ComponentData::GetLastRegSeqStepOfType(const std::string& type) {
    long key = 0;
    return LastKeyOfType(type, key) ? &m_steps.at(key) : nullptr;
}

// Copies the step at `key` to key + 1 and raises the copy's id by one, so key 3 with id 3 also
// appears as key 4 with id 4. The source stays, and a step already at key + 1 is overwritten;
// whoever still needs that one must move it first.
RegSeqStepData& ComponentData::CopyUp(long key) {
    RegSeqStepData copy = tree::ChildAt(m_steps, key);
    // Read now, because `copy` may be moved from below.
    const long id = copy.GetId();
    auto target = m_steps.find(key + 1);
    if (target != m_steps.end())
        target->second = copy;
    else
        target = m_steps.emplace(key + 1, std::move(copy)).first;
    target->second.SetId(id + 1);
    return target->second;
}

// Moves the steps from key `from` upwards by one and leaves the step at `from` in place as well,
// so it then exists twice. Keys 2, 3 and 5 shifted from 2 become 2, 3, 4 and 6, where 3 is the
// copy of 2, 4 the old 3 and 6 the old 5.
void ComponentData::ShiftUpFrom(long from) {
    std::vector<long> keys;
    // Keys are collected first because the loop below adds and erases entries. The order is
    // highest first: going upwards, each copy would overwrite the next step before that one had
    // been moved.
    for (auto it = m_steps.rbegin(); it != m_steps.rend() && it->first >= from; ++it) keys.push_back(it->first);
    for (const long key : keys) {
        CopyUp(key);
        // Without a step directly below, nothing will be copied into this key:
        // its step now lives one key higher and must not stay here as well.
        if (key != from && m_steps.find(key - 1) == m_steps.end()) m_steps.erase(key);
    }
}

// Copies a single step over its upper neighbour without shifting the rest. To keep the neighbour,
// go from the highest key down.
RegSeqStepData* ComponentData::CopyRegStepAndIncreaseId(ReverseStepIterator r) {
    if (r == m_steps.rend()) return nullptr;
    return &CopyUp(r->first);
}

// Overwrites the step at `i` with the one from the next key and lowers the id to match. The source
// stays at its key, so the caller has to remove or overwrite it. Nothing happens at the end or
// before a gap.
void ComponentData::CopyRegStepAndDecreaseId(StepIterator i) {
    if (i == m_steps.end()) return;
    const auto next = m_steps.find(i->first + 1);
    if (next == m_steps.end()) return;
    i->second = next->second;
    i->second.SetId(next->second.GetId() - 1);
}

// Returns the copy, at key + 1; the original keeps its key. Null means that no step has the type,
// and then nothing has been shifted.
RegSeqStepData* ComponentData::DublicateLastRegSeqStepOfType(const std::string& type) {
    long key = 0;
    if (!LastKeyOfType(type, key)) return nullptr;
    ShiftUpFrom(key);
    return &m_steps.at(key + 1);
}

// Turns a duplicate into a new step. Details that are neither numeric nor set here keep the values
// of the step it was copied from.
void ComponentData::ClearForNewStep(RegSeqStepData& step, const std::string& type, const std::string& medium) {
    step.GetDetails()->ClearNumericValues();
    SetText(step, "regseqstep/type", type);
    SetText(step, "regseqstep/medium", medium);
}

// Takes no removable or active flag and doesn't set them, in contrast to InsertRegSeqStepAtPos.
RegSeqStepData* ComponentData::InsertRegSeqStepAfterStep(std::string afterType, const std::string& type,
                                                         const std::string& medium) {
    RegSeqStepData* step = DublicateLastRegSeqStepOfType(afterType);
    if (step != nullptr) ClearForNewStep(*step, type, medium);
    return step;
}

RegSeqStepData* ComponentData::InsertRegSeqStepAfterStepIfNotExists(std::string afterType, const std::string& type,
                                                                    const std::string& medium) {
    // An existing step of the type is returned unchanged, even when its medium differs from
    // `medium`. With several, it is the one with the lowest key.
    for (auto& [key, step] : m_steps)
        if (RegSeqStepContainsType(step, type)) return &step;
    return InsertRegSeqStepAfterStep(std::move(afterType), type, medium);
}

// `position` is the key of an existing step, and the new step lands behind it: position 2 gives a
// new step at key 3, while the old step 3 moves to 4.
RegSeqStepData* ComponentData::InsertRegSeqStepAtPos(int position, const std::string& type, const std::string& medium,
                                                     bool removable, bool active) {
    // Checked before the shift, since only a step at `position` leaves the duplicate at position +
    // 1 that is reworked below.
    if (m_steps.find(position) == m_steps.end()) return nullptr;
    ShiftUpFrom(position);
    RegSeqStepData& step = m_steps.at(static_cast<long>(position) + 1);
    ClearForNewStep(step, type, medium);
    SetFlag(step, "regseqstep/removeable", removable);
    SetFlag(step, "regseqstep/active", active);
    return &step;
}

RegSeqStepData* ComponentData::InsertStepAfterLastStepOfType(const std::string& lastType, std::string type,
                                                             const std::string& medium, bool removable, bool active) {
    long key = 0;
    if (!LastKeyOfType(lastType, key)) return nullptr;
    return InsertRegSeqStepAtPos(static_cast<int>(key), type, medium, removable, active);
}

// `index` counts from 0 among the steps of the type and is not a key. With the type at keys 1 and
// 4, index 1 removes the step at key 4. An index beyond the matches, or a negative one, removes
// nothing.
void ComponentData::RemoveRegSeqStep(const std::string& type, long index) {
    long count = 0;
    auto it = m_steps.begin();
    for (; it != m_steps.end(); ++it) {
        if (!RegSeqStepContainsType(it->second, type)) continue;
        if (count == index) break;
        ++count;
    }
    if (it == m_steps.end()) return;
    // The steps of the run above move down one key; the last of the run goes.
    // A gap ends the run, so the steps beyond it keep their keys.
    long key = it->first;
    // With keys 4, 5, 6 and 9 and step 4 to be removed, 5 is copied to 4 and 6 to 5. Then `key` is
    // 6, the leftover that is erased, and 9 stays.
    while (m_steps.find(key + 1) != m_steps.end()) {
        CopyRegStepAndDecreaseId(m_steps.find(key));
        ++key;
    }
    m_steps.erase(key);
}

// Keeps the first `maximum` steps of the type in key order and erases the later ones. The
// remaining steps keep their keys and ids, so gaps can arise: with the type at 1, 3 and 5 and a
// maximum of 2, only 5 goes.
void ComponentData::LimitNumberOfRegenerationSteps(const std::string& type, long maximum) {
    long count = 0;
    for (auto it = m_steps.begin(); it != m_steps.end();) {
        // The count rises only for steps of the type, because && skips the increment for the
        // others.
        if (RegSeqStepContainsType(it->second, type) && ++count > maximum) {
            it = m_steps.erase(it);
            continue;
        }
        ++it;
    }
}

// Compares the whole type text for equality, whereas the other searches by type use
// RegSeqStepContainsType. Steps without a type or without the wanted detail are passed over.
void ComponentData::SetNeedsInitForAllRegSeqSteps(const wxString& type, const wxString& detailKey) {
    for (auto& [key, step] : m_steps) {
        const DetailData* stepType = step.FindDetail("regseqstep/type");
        if (stepType == nullptr || stepType->GetStringValue() != type) continue;
        if (DetailData* d = step.FindDetail(detailKey)) d->SetNeedsInit(true);
    }
}

// Gives one entry per sum in key order, with empty text or 0.0 as fallback for a missing detail.
// The two keys travel along in the entry, so WriteRegSeqSums knows which details to write back.
std::vector<MediumSumsData> ComponentData::GetRegSeqSums(const wxString& mediumKey, const wxString& sumKey) const {
    std::vector<MediumSumsData> out;
    out.reserve(m_sums.size());
    for (const auto& [key, sum] : m_sums) {
        out.push_back({mediumKey, tree::TextOr(sum.FindDetail(mediumKey), wxString()), sumKey,
                       tree::DoubleOr(sum.FindDetail(sumKey), 0.0)});
    }
    return out;
}

// Replaces all sums by one per entry, numbered from 0 in the order of the entries. The sum under
// key 0 must exist beforehand: each new sum starts as a copy of it and so inherits the details
// that an entry doesn't set.
void ComponentData::WriteRegSeqSums(const std::vector<MediumSumsData>& entries) {
    const RegSeqSumData pattern = tree::ChildAt(m_sums, 0);
    // Built apart from m_sums, so the old sums stay in place until the new set is complete.
    SumMap rebuilt;
    long id = 0;
    for (const MediumSumsData& entry : entries) {
        RegSeqSumData sum = pattern;
        if (DetailData* d = sum.FindDetail(entry.mediumKey)) d->SetValue(entry.medium);
        if (DetailData* d = sum.FindDetail(entry.sumKey)) d->SetValue(entry.sum);
        sum.SetId(id);
        rebuilt.emplace(id, std::move(sum));
        ++id;
    }
    m_sums = std::move(rebuilt);
}

// Steps are replaced as a whole, while sums already present are kept and loaded over. False is
// returned at the first part that can't be read; what came before it has been taken over by then.
// Elements of other names are ignored.
bool ComponentData::Load(wxXmlNode* componentElement) {
    long id = 0;
    if (!tree::ReadId(componentElement, id)) return false;
    SetId(id);
    m_steps.clear();
    for (wxXmlNode* child = componentElement->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (tree::IsElement(child, "details")) {
            if (!GetDetails()->Load(child)) return false;
        } else if (tree::IsElement(child, "regseqstep")) {
            RegSeqStepData step(GetLogger());
            if (!step.Load(child)) return false;
            // If two steps carry the same id, the first one read stays.
            m_steps.try_emplace(step.GetId(), std::move(step));
        } else if (tree::IsElement(child, "regseqsum")) {
            long sumId = 0;
            // An unreadable id counts as no match, which leaves the verdict on the element to the
            // Load of a new sum below.
            const auto existing = tree::ReadId(child, sumId) ? m_sums.find(sumId) : m_sums.end();
            if (existing != m_sums.end()) {
                if (!existing->second.Load(child)) return false;
                continue;
            }
            RegSeqSumData sum(GetLogger());
            if (!sum.Load(child)) return false;
            m_sums.try_emplace(sum.GetId(), std::move(sum));
        }
    }
    return true;
}

// Writes details, then steps, then sums, the latter two in key order.
void ComponentData::Save(wxXmlNode* parent) const {
    if (parent == nullptr) return;
    auto element = tree::NewGroupElement("component", GetId(), *GetDetails());
    tree::ChildAppender out(element.get());
    for (const auto& [key, step] : m_steps) out.AppendSaved(step);
    for (const auto& [key, sum] : m_sums) out.AppendSaved(sum);
    // Ownership passes to the parent only once the element is complete; until then `element` frees
    // it if something throws.
    parent->AddChild(element.release());
}

// ---- CompartmentData ----------------------------------------------------------

CompartmentData::CompartmentData(const LoggerRef& logger) : ProjectDataGroup(0, std::string(), logger) {}

CompartmentData::CompartmentData(int id, const LoggerRef& logger) : ProjectDataGroup(id, "compartment", logger) {}

// The forwarding methods below come through here and need an existing component. GetComponentData
// is the way to ask whether there is one.
ComponentData& CompartmentData::Component(long id) { return tree::ChildAt(m_components, id); }

const ComponentData& CompartmentData::Component(long id) const { return tree::ChildAt(m_components, id); }

// The indices narrow the search: a negative component means the compartment's own details,
// whatever `step` says, and a negative step the component's own.
DetailData* CompartmentData::FindDetail(const wxString& name, long component, long step) {
    if (component < 0) return ProjectDataGroup::FindDetail(name);
    return Component(component).FindDetail(name, static_cast<int>(step));
}

const DetailData* CompartmentData::FindDetail(const wxString& name, long component, long step) const {
    if (component < 0) return ProjectDataGroup::FindDetail(name);
    return Component(component).FindDetail(name, static_cast<int>(step));
}

ComponentData* CompartmentData::GetComponentData(long id) {
    const auto it = m_components.find(id);
    return it == m_components.end() ? nullptr : &it->second;
}

const ComponentData* CompartmentData::GetComponentData(long id) const {
    const auto it = m_components.find(id);
    return it == m_components.end() ? nullptr : &it->second;
}

// Null stands for a component that doesn't exist, so the two lookups can be chained without a
// check in between.
DetailList* CompartmentData::GetComponentDetails(long id) {
    ComponentData* c = GetComponentData(id);
    return c == nullptr ? nullptr : c->GetDetails();
}

const DetailList* CompartmentData::GetComponentDetails(long id) const {
    const ComponentData* c = GetComponentData(id);
    return c == nullptr ? nullptr : c->GetDetails();
}

// Finds or creates, like InsertRegSeqStep: a component that is already there keeps its steps and
// sums.
ComponentData* CompartmentData::InsertComponent(long id) {
    auto it = m_components.find(id);
    if (it == m_components.end()) it = m_components.emplace(id, ComponentData(static_cast<int>(id), GetLogger())).first;
    return &it->second;
}

RegSeqStepData* CompartmentData::DublicateLastRegSeqStepOfType(const std::string& type, long component) {
    return Component(component).DublicateLastRegSeqStepOfType(type);
}

RegSeqStepData* CompartmentData::GetLastRegSeqStepOfType(const std::string& type, long component) {
    return Component(component).GetLastRegSeqStepOfType(type);
}

RegSeqStepData* CompartmentData::InsertRegSeqStepAtPos(int position, const std::string& type, const std::string& medium,
                                                       long component, bool removable, bool active) {
    return Component(component).InsertRegSeqStepAtPos(position, type, medium, removable, active);
}

void CompartmentData::LimitNumberOfRegenerationSteps(const std::string& type, long component, long maximum) {
    Component(component).LimitNumberOfRegenerationSteps(type, maximum);
}

void CompartmentData::RemoveRegSeqStep(const std::string& type, long index, long component) {
    Component(component).RemoveRegSeqStep(type, index);
}

void CompartmentData::SetNeedsInitForAllRegSeqSteps(const wxString& type, const wxString& detailKey, long component) {
    Component(component).SetNeedsInitForAllRegSeqSteps(type, detailKey);
}

std::vector<MediumSumsData> CompartmentData::GetRegSeqSums(int component, const wxString& mediumKey,
                                                           const wxString& sumKey) const {
    return Component(component).GetRegSeqSums(mediumKey, sumKey);
}

void CompartmentData::SetRegSeqSums(int component, const std::vector<MediumSumsData>& entries) {
    Component(component).WriteRegSeqSums(entries);
}

// Both ends of a loop must come from the same component, since each component has its own map.
// Editing calls that erase steps, such as RemoveRegSeqStep, invalidate iterators to the erased
// ones.
ComponentData::StepIterator CompartmentData::RegSeqBegin(long component) { return Component(component).RegSeqBegin(); }

ComponentData::StepIterator CompartmentData::RegSeqEnd(long component) { return Component(component).RegSeqEnd(); }

ComponentData::ConstStepIterator CompartmentData::RegSeqBeginConst(long component) const {
    return Component(component).RegSeqBeginConst();
}

ComponentData::ConstStepIterator CompartmentData::RegSeqEndConst(long component) const {
    return Component(component).RegSeqEndConst();
}

ComponentData::ReverseStepIterator CompartmentData::RegSeqRBegin(long component) {
    return Component(component).RegSeqRBegin();
}

ComponentData::ReverseStepIterator CompartmentData::RegSeqREnd(long component) {
    return Component(component).RegSeqREnd();
}

ComponentData::ConstReverseStepIterator CompartmentData::RegSeqRBeginConst(long component) const {
    return Component(component).RegSeqRBeginConst();
}

ComponentData::ConstReverseStepIterator CompartmentData::RegSeqEndRConst(long component) const {
    return Component(component).RegSeqEndRConst();
}

bool CompartmentData::Load(wxXmlNode* compartmentElement) {
    // The constructor that takes only a logger leaves the element name empty, so it is set here.
    SetElementName("compartment");
    long id = 0;
    if (!tree::ReadId(compartmentElement, id)) return false;
    SetId(id);
    for (wxXmlNode* child = compartmentElement->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (tree::IsElement(child, "details")) {
            if (!GetDetails()->Load(child)) return false;
        } else if (tree::IsElement(child, "components")) {
            // Components sit in a container element of their own rather than directly under the
            // compartment, which matches what Save writes.
            if (!tree::LoadComponentContainer(child, m_components, GetLogger())) return false;
        }
    }
    return true;
}

void CompartmentData::Save(wxXmlNode* parent) const {
    if (parent == nullptr) return;
    auto element = tree::NewGroupElement("compartment", GetId(), *GetDetails());
    auto* components = new wxXmlNode(wxXML_ELEMENT_NODE, "components");
    // Attached at once, so `element` owns the container before anything is added to it. It is
    // written even when there are no components.
    element->AddChild(components);
    tree::ChildAppender out(components);
    for (const auto& [id, component] : m_components) out.AppendSaved(component);
    parent->AddChild(element.release());
}

// ---- Shared readers -------------------------------------------------------------

namespace aquaproject::tree {

bool LoadComponentContainer(wxXmlNode* container, std::map<long, ComponentData>& map, const LoggerRef& logger) {
    // The lambda makes the blank component for an element to be read into; it is needed because
    // ComponentData wants a logger when constructed.
    return LoadChildren(container, "component", map, [&logger] { return ComponentData(logger); });
}

} // namespace aquaproject::tree
