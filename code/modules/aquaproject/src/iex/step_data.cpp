/*
 * Holds one step of the ion-exchange tree: its own details, its components by value and its
 * filters behind shared pointers. A flag set at construction decides whether the filters belong to
 * the step or refer to filters of the project, and copying, loading and saving all branch on it.
 * Calls about compartments, components or regeneration steps pick a filter by key and pass the
 * remaining arguments on to it. Load and Save mirror each other; with references, the project must
 * already hold the filters before a step is loaded.
 */
#include <aquaproject/step_data.h>

#include <aquaproject/iex_project_data.h>

#include "iex/iex_xml.h"
#include "project/project_io.h"
#include "project/tree_xml.h"

#include <wx/xml/xml.h>

#include <utility>

namespace tree = aquaproject::tree;
namespace projectio = aquaproject::projectio;

StepData::StepData(const LoggerRef& logger, bool usesFilterReferences)
    : ProjectDataGroup(0, std::string(), logger), m_usesFilterReferences(usesFilterReferences) {}

StepData::StepData(int id, const LoggerRef& logger, bool usesFilterReferences)
    : ProjectDataGroup(id, "step", logger), m_usesFilterReferences(usesFilterReferences) {}

// Components are copied by value in both modes, while filters follow the flag. A step that owns
// its filters gets a separate FilterData for each one, so later edits to the copy do not reach the
// source. Empty holders stay in the map as empty holders.
StepData::StepData(const StepData& other)
    : ProjectDataGroup(other), m_usesFilterReferences(other.m_usesFilterReferences), m_components(other.m_components) {
    // References must go on pointing at the same objects; cloning here would cut the copy off from
    // the project's filters.
    if (m_usesFilterReferences) {
        m_filters = other.m_filters;
        return;
    }
    for (const auto& [key, filter] : other.m_filters)
        m_filters.emplace(key, filter ? std::make_shared<FilterData>(*filter) : nullptr);
}

// Starts as an empty step with the other's logger and flag, then trades contents. The source is
// left with empty maps and the same flag.
StepData::StepData(StepData&& other) noexcept
    : ProjectDataGroup(0, std::string(), other.GetLogger()), m_usesFilterReferences(other.m_usesFilterReferences) {
    swap(*this, other);
}

// The parameter is taken by value, so this one operator serves copy and move assignment. Copying
// happens before the body runs: if it throws, the target is unchanged, and self-assignment needs
// no check.
StepData& StepData::operator=(StepData other) noexcept {
    swap(*this, other);
    return *this;
}

StepData::~StepData() = default;

void swap(StepData& a, StepData& b) noexcept {
    // The casts select the base class swap; without them this call would pick this function again
    // and recurse without end. A new member of StepData must be added below, or assignment and
    // move will lose it.
    swap(static_cast<ProjectDataGroup&>(a), static_cast<ProjectDataGroup&>(b));
    std::swap(a.m_usesFilterReferences, b.m_usesFilterReferences);
    a.m_components.swap(b.m_components);
    a.m_filters.swap(b.m_filters);
}

// Returns a reference, so a missing key cannot be reported as null here; GetFilter is the lookup
// for keys that may be absent.
FilterData& StepData::Filter(long key) { return tree::SharedChildAt(m_filters, key); }

const FilterData& StepData::Filter(long key) const { return tree::SharedChildAt(m_filters, key); }

// Negative numbers mean "not given", and the filter is tested first. Filter 2 with component 5
// searches component 5 inside filter 2; filter -1 with component 5 searches the step's own
// component 5; with both at -1 the step's own details are searched. The compartment counts only
// together with a filter, and the step index is ignored in the last case.
DetailData* StepData::FindDetail(const wxString& name, long filter, long compartment, long component, long step) {
    if (filter >= 0) return Filter(filter).FindDetail(name, compartment, component, step);
    if (component >= 0) return tree::ChildAt(m_components, component).FindDetail(name, static_cast<int>(step));
    return ProjectDataGroup::FindDetail(name);
}

const DetailData* StepData::FindDetail(const wxString& name, long filter, long compartment, long component,
                                       long step) const {
    if (filter >= 0) return Filter(filter).FindDetail(name, compartment, component, step);
    if (component >= 0) return tree::ChildAt(m_components, component).FindDetail(name, static_cast<int>(step));
    return ProjectDataGroup::FindDetail(name);
}

// Null means either that the key is unknown or that its holder is empty. Nothing is inserted, and
// the step keeps its share of the ownership.
FilterData* StepData::GetFilter(long key) {
    const auto it = m_filters.find(key);
    return it == m_filters.end() ? nullptr : it->second.get();
}

const FilterData* StepData::GetFilter(long key) const {
    const auto it = m_filters.find(key);
    return it == m_filters.end() ? nullptr : it->second.get();
}

// Inserts, replaces or just looks up, depending on the arguments. A given filter is stored under
// the key, replacing a present one; without one, a present entry is left alone and an unknown key
// gets a new filter.
FilterData* StepData::InsertFilter(long key, std::shared_ptr<FilterData> filter) {
    auto it = m_filters.find(key);
    if (it == m_filters.end()) {
        if (!filter) {
            filter = std::make_shared<FilterData>(GetLogger());
            // Only a filter created here takes the key as its id. One passed in keeps its own,
            // because with references key and id may differ and Save writes both.
            filter->SetId(key);
        }
        it = m_filters.emplace(key, std::move(filter)).first;
    } else if (filter) {
        // The old filter is destroyed here if this was its last holder, so raw pointers obtained
        // earlier from GetFilter may no longer be used.
        it->second = std::move(filter);
    }
    return it->second.get();
}

// An unknown key is ignored. A filter that is also held elsewhere, such as by the project, lives
// on.
void StepData::DeleteFilter(long key) { m_filters.erase(key); }

// The pointer leads into a map node, so it stays valid while other components are inserted or
// erased, but not once this one is erased.
ComponentData* StepData::GetComponentData(long id) {
    const auto it = m_components.find(id);
    return it == m_components.end() ? nullptr : &it->second;
}

const ComponentData* StepData::GetComponentData(long id) const {
    const auto it = m_components.find(id);
    return it == m_components.end() ? nullptr : &it->second;
}

DetailList* StepData::GetComponentDetails(long id) {
    ComponentData* c = GetComponentData(id);
    return c == nullptr ? nullptr : c->GetDetails();
}

const DetailList* StepData::GetComponentDetails(long id) const {
    const ComponentData* c = GetComponentData(id);
    return c == nullptr ? nullptr : c->GetDetails();
}

// An existing component is returned untouched, so calling this twice with the same id is harmless;
// the second call does not reset its data.
ComponentData* StepData::InsertComponent(long id) {
    auto it = m_components.find(id);
    if (it == m_components.end()) it = m_components.emplace(id, ComponentData(static_cast<int>(id), GetLogger())).first;
    return &it->second;
}

unsigned int StepData::GetCompartmentCount(int filter) const { return Filter(filter).GetCompartmentCount(); }

unsigned int StepData::GetComponentCount(int filter, int compartment) const {
    return Filter(filter).GetComponentCount(compartment);
}

// Assignment also takes over the other step's id, so the own id is put back afterwards. The filter
// mode comes from the other step too, which means filters are shared or cloned according to its
// flag.
void StepData::CopyDataFrom(const StepData& other) {
    const long id = GetId();
    *this = other;
    SetId(id);
}

// This and the following regeneration step calls use the filter key only to choose the filter.
// Unlike FindDetail, they have no fallback to the step's own components for a negative filter.
RegSeqStepData* StepData::DublicateLastRegSeqStepOfType(const std::string& type, long filter, long compartment,
                                                        long component) {
    return Filter(filter).DublicateLastRegSeqStepOfType(type, compartment, component);
}

RegSeqStepData* StepData::GetLastRegSeqStepOfType(const std::string& type, long filter, long compartment,
                                                  long component) {
    return Filter(filter).GetLastRegSeqStepOfType(type, compartment, component);
}

RegSeqStepData* StepData::InsertRegSeqStepAtPos(int position, const std::string& type, const std::string& medium,
                                                long filter, long compartment, long component, bool removable,
                                                bool active) {
    return Filter(filter).InsertRegSeqStepAtPos(position, type, medium, compartment, component, removable, active);
}

void StepData::LimitNumberOfRegenerationSteps(const std::string& type, long filter, long compartment, long component,
                                              long maximum) {
    Filter(filter).LimitNumberOfRegenerationSteps(type, compartment, component, maximum);
}

void StepData::RemoveRegSeqStep(const std::string& type, long index, long filter, long compartment, long component) {
    Filter(filter).RemoveRegSeqStep(type, index, compartment, component);
}

void StepData::SetNeedsInitForAllRegSeqSteps(const wxString& type, const wxString& detailKey, long filter,
                                             long compartment, long component) {
    Filter(filter).SetNeedsInitForAllRegSeqSteps(type, detailKey, compartment, component);
}

std::vector<MediumSumsData> StepData::GetRegSeqSums(int filter, int compartment, int component,
                                                    const wxString& mediumKey, const wxString& sumKey) const {
    return Filter(filter).GetRegSeqSums(compartment, component, mediumKey, sumKey);
}

void StepData::SetRegSeqSums(int filter, int compartment, int component, const std::vector<MediumSumsData>& entries) {
    Filter(filter).SetRegSeqSums(compartment, component, entries);
}

// Begin and end must be asked for with the same filter, compartment and component; iterators from
// different sequences cannot be compared.
ComponentData::StepIterator StepData::RegSeqBegin(long filter, long compartment, long component) {
    return Filter(filter).RegSeqBegin(compartment, component);
}

ComponentData::StepIterator StepData::RegSeqEnd(long filter, long compartment, long component) {
    return Filter(filter).RegSeqEnd(compartment, component);
}

ComponentData::ConstStepIterator StepData::RegSeqBeginConst(long filter, long compartment, long component) const {
    return Filter(filter).RegSeqBeginConst(compartment, component);
}

ComponentData::ConstStepIterator StepData::RegSeqEndConst(long filter, long compartment, long component) const {
    return Filter(filter).RegSeqEndConst(compartment, component);
}

ComponentData::ReverseStepIterator StepData::RegSeqRBegin(long filter, long compartment, long component) {
    return Filter(filter).RegSeqRBegin(compartment, component);
}

ComponentData::ReverseStepIterator StepData::RegSeqREnd(long filter, long compartment, long component) {
    return Filter(filter).RegSeqREnd(compartment, component);
}

ComponentData::ConstReverseStepIterator StepData::RegSeqRBeginConst(long filter, long compartment,
                                                                    long component) const {
    return Filter(filter).RegSeqRBeginConst(compartment, component);
}

ComponentData::ConstReverseStepIterator StepData::RegSeqEndRConst(long filter, long compartment, long component) const {
    return Filter(filter).RegSeqEndRConst(compartment, component);
}

// Without a project no filter reference could be resolved, so this form reads nothing and reports
// failure. Use the overload that takes the project.
bool StepData::Load(wxXmlNode*) { return false; }

// Stops at the first failure, and whatever was read up to then, including the id, stays in the
// step. Unknown child elements are skipped. Containers may come in any order or be absent.
bool StepData::Load(wxXmlNode* stepElement, IEXProjectData* project) {
    long id = 0;
    if (!tree::ReadId(stepElement, id)) return false;
    SetId(id);
    for (wxXmlNode* child = stepElement->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (tree::IsElement(child, "details")) {
            if (!GetDetails()->Load(child)) return false;
        } else if (tree::IsElement(child, "components")) {
            if (!tree::LoadComponentContainer(child, m_components, GetLogger())) return false;
        } else if (tree::IsElement(child, "filters")) {
            if (!LoadFilters(child, project)) return false;
        }
    }
    return true;
}

bool StepData::LoadFilters(wxXmlNode* container, IEXProjectData* project) {
    for (wxXmlNode* child = container->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (!tree::IsElement(child, "filter")) continue;
        // In a reference, "id" is the key within this step and "refid" the id of the project's
        // filter. With id 1 and refid 7, the project's filter 7 is placed under key 1. A missing
        // project or an unknown refid fails the load instead of leaving an empty holder.
        if (m_usesFilterReferences) {
            long key = 0;
            long refid = 0;
            if (!tree::ReadId(child, key) || !projectio::ParseId(child->GetAttribute("refid", wxString()), refid) ||
                project == nullptr)
                return false;
            std::shared_ptr<FilterData> shared = project->GetFilter(refid);
            if (!shared) return false;
            m_filters.insert_or_assign(key, std::move(shared));
            continue;
        }
        // A filter already present is read in place, so pointers to it remain valid and no second
        // object appears for the same key.
        const auto existing = m_filters.find(tree::NodeId(child));
        if (existing != m_filters.end() && existing->second) {
            if (!existing->second->Load(child)) return false;
            continue;
        }
        auto filter = std::make_shared<FilterData>(GetLogger());
        // A new filter enters the map only after it has loaded, under the id it read from its
        // element.
        if (!filter->Load(child)) return false;
        const long key = filter->GetId();
        m_filters.insert_or_assign(key, std::move(filter));
    }
    return true;
}

// Builds the whole element first and attaches it to the parent last. Both containers are written
// even when they have no children, and a null parent writes nothing.
void StepData::Save(wxXmlNode* parent) const {
    if (parent == nullptr) return;
    auto element = tree::NewGroupElement("step", GetId(), *GetDetails());
    auto* components = new wxXmlNode(wxXML_ELEMENT_NODE, "components");
    // Attached before it is filled, so the step element owns the container and frees it if saving
    // a child throws.
    element->AddChild(components);
    tree::ChildAppender componentsOut(components);
    for (const auto& [id, component] : m_components) componentsOut.AppendSaved(component);
    auto* filters = new wxXmlNode(wxXML_ELEMENT_NODE, "filters");
    element->AddChild(filters);
    tree::ChildAppender filtersOut(filters);
    for (const auto& [key, filter] : m_filters) {
        if (m_usesFilterReferences) {
            // An empty holder refers to nothing and is not written.
            if (!filter) continue;
            // Only the link is written; the filter's content is not repeated here. LoadFilters
            // reads the same two attributes back.
            auto* reference = new wxXmlNode(wxXML_ELEMENT_NODE, "filter");
            reference->AddAttribute("id", projectio::IntText(key));
            reference->AddAttribute("refid", projectio::IntText(filter->GetId()));
            filtersOut.Append(reference);
        } else if (filter) {
            filtersOut.AppendSaved(*filter);
        }
    }
    // Releasing hands ownership of the finished element to the parent node.
    parent->AddChild(element.release());
}
