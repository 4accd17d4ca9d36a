/*
 * Models one filter as a tree node with details of its own, components directly below it, and
 * compartments that hold further components. Lookups walk down this tree by id, while the
 * regeneration sequence calls pick a compartment and leave the work to it. `Load` reads the three
 * parts from XML children and `Save` writes them back under one `filter` element. The Insert
 * methods create an absent child, whereas `GetCompartment` and `GetComponentDetails` answer null
 * for it.
 */
#include <aquaproject/filter_data.h>

#include "iex/iex_xml.h"
#include "project/tree_xml.h"

#include <wx/xml/xml.h>

#include <utility>

namespace tree = aquaproject::tree;

FilterData::FilterData(const LoggerRef& logger) : ProjectDataGroup(0, std::string(), logger) {}

// Gives a reference, so it has no null to offer for an absent id; where the id may not exist, go
// through `GetCompartment`.
CompartmentData& FilterData::Compartment(long id) { return tree::ChildAt(m_compartments, id); }

const CompartmentData& FilterData::Compartment(long id) const { return tree::ChildAt(m_compartments, id); }

// A negative id means that level is not addressed, and the compartment is tested first. So (name,
// 2, 1, -1) goes to compartment 2, which resolves component 1 itself; (name, -1, 1, 3) asks the
// filter's own component 1 for step 3; and (name, -1, -1, 3) reads the filter's own details and
// ignores the step.
DetailData* FilterData::FindDetail(const wxString& name, long compartment, long component, long step) {
    if (compartment >= 0) return Compartment(compartment).FindDetail(name, component, step);
    if (component >= 0) return tree::ChildAt(m_components, component).FindDetail(name, static_cast<int>(step));
    return ProjectDataGroup::FindDetail(name);
}

const DetailData* FilterData::FindDetail(const wxString& name, long compartment, long component, long step) const {
    if (compartment >= 0) return Compartment(compartment).FindDetail(name, component, step);
    if (component >= 0) return tree::ChildAt(m_components, component).FindDetail(name, static_cast<int>(step));
    return ProjectDataGroup::FindDetail(name);
}

// The pointer leads into the map's own entry, so it must not be used after `DeleteCompartment` has
// erased that id.
CompartmentData* FilterData::GetCompartment(long id) {
    const auto it = m_compartments.find(id);
    return it == m_compartments.end() ? nullptr : &it->second;
}

const CompartmentData* FilterData::GetCompartment(long id) const {
    const auto it = m_compartments.find(id);
    return it == m_compartments.end() ? nullptr : &it->second;
}

unsigned int FilterData::GetComponentCount(int compartment) const {
    return Compartment(compartment).GetComponentCount();
}

// Searches the components directly below the filter; a component inside a compartment is not found
// here, even if its id matches.
DetailList* FilterData::GetComponentDetails(long id) {
    const auto it = m_components.find(id);
    return it == m_components.end() ? nullptr : it->second.GetDetails();
}

const DetailList* FilterData::GetComponentDetails(long id) const {
    const auto it = m_components.find(id);
    return it == m_components.end() ? nullptr : it->second.GetDetails();
}

// An id already present gives back the existing compartment with its content untouched, so the
// call can be repeated. A new one is built with the same id as its key and with the filter's
// logger.
CompartmentData* FilterData::InsertCompartment(long id) {
    auto it = m_compartments.find(id);
    if (it == m_compartments.end())
        it = m_compartments.emplace(id, CompartmentData(static_cast<int>(id), GetLogger())).first;
    return &it->second;
}

ComponentData* FilterData::InsertComponent(long id) {
    auto it = m_components.find(id);
    if (it == m_components.end()) it = m_components.emplace(id, ComponentData(static_cast<int>(id), GetLogger())).first;
    return &it->second;
}

// Erasing by key makes this a no-op for an id that is not there.
void FilterData::DeleteCompartment(long id) { m_compartments.erase(id); }

// From here on the regeneration calls address a component through its compartment. Unlike
// `FindDetail`, they have no branch for a negative compartment id, so the caller must name a real
// compartment.
RegSeqStepData* FilterData::DublicateLastRegSeqStepOfType(const std::string& type, long compartment, long component) {
    return Compartment(compartment).DublicateLastRegSeqStepOfType(type, component);
}

RegSeqStepData* FilterData::GetLastRegSeqStepOfType(const std::string& type, long compartment, long component) {
    return Compartment(compartment).GetLastRegSeqStepOfType(type, component);
}

RegSeqStepData* FilterData::InsertRegSeqStepAtPos(int position, const std::string& type, const std::string& medium,
                                                  long compartment, long component, bool removable, bool active) {
    return Compartment(compartment).InsertRegSeqStepAtPos(position, type, medium, component, removable, active);
}

void FilterData::LimitNumberOfRegenerationSteps(const std::string& type, long compartment, long component,
                                                long maximum) {
    Compartment(compartment).LimitNumberOfRegenerationSteps(type, component, maximum);
}

void FilterData::RemoveRegSeqStep(const std::string& type, long index, long compartment, long component) {
    Compartment(compartment).RemoveRegSeqStep(type, index, component);
}

void FilterData::SetNeedsInitForAllRegSeqSteps(const wxString& type, const wxString& detailKey, long compartment,
                                               long component) {
    Compartment(compartment).SetNeedsInitForAllRegSeqSteps(type, detailKey, component);
}

std::vector<MediumSumsData> FilterData::GetRegSeqSums(int compartment, int component, const wxString& mediumKey,
                                                      const wxString& sumKey) const {
    return Compartment(compartment).GetRegSeqSums(component, mediumKey, sumKey);
}

void FilterData::SetRegSeqSums(int compartment, int component, const std::vector<MediumSumsData>& entries) {
    Compartment(compartment).SetRegSeqSums(component, entries);
}

// Take begin and end with the same compartment and component ids: both belong to one component's
// sequence, and a loop across two sequences would be undefined.
ComponentData::StepIterator FilterData::RegSeqBegin(long compartment, long component) {
    return Compartment(compartment).RegSeqBegin(component);
}

ComponentData::StepIterator FilterData::RegSeqEnd(long compartment, long component) {
    return Compartment(compartment).RegSeqEnd(component);
}

ComponentData::ConstStepIterator FilterData::RegSeqBeginConst(long compartment, long component) const {
    return Compartment(compartment).RegSeqBeginConst(component);
}

ComponentData::ConstStepIterator FilterData::RegSeqEndConst(long compartment, long component) const {
    return Compartment(compartment).RegSeqEndConst(component);
}

ComponentData::ReverseStepIterator FilterData::RegSeqRBegin(long compartment, long component) {
    return Compartment(compartment).RegSeqRBegin(component);
}

ComponentData::ReverseStepIterator FilterData::RegSeqREnd(long compartment, long component) {
    return Compartment(compartment).RegSeqREnd(component);
}

ComponentData::ConstReverseStepIterator FilterData::RegSeqRBeginConst(long compartment, long component) const {
    return Compartment(compartment).RegSeqRBeginConst(component);
}

ComponentData::ConstReverseStepIterator FilterData::RegSeqEndRConst(long compartment, long component) const {
    return Compartment(compartment).RegSeqEndRConst(component);
}

// The id is read first, and without one nothing else is touched. Child elements are taken in
// document order and unknown names are skipped. A failing child ends the load at once, leaving the
// new id and the parts already read in place, so the caller has to discard or accept a half-filled
// filter.
bool FilterData::Load(wxXmlNode* filterElement) {
    long id = 0;
    if (!tree::ReadId(filterElement, id)) return false;
    SetId(id);
    for (wxXmlNode* child = filterElement->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (tree::IsElement(child, "details")) {
            if (!GetDetails()->Load(child)) return false;
        } else if (tree::IsElement(child, "components")) {
            if (!tree::LoadComponentContainer(child, m_components, GetLogger())) return false;
        } else if (tree::IsElement(child, "compartments")) {
            if (!tree::LoadChildren(child, "compartment", m_compartments,
                                    [this] { return CompartmentData(GetLogger()); }))
                return false;
        }
    }
    return true;
}

void FilterData::Save(wxXmlNode* parent) const {
    if (parent == nullptr) return;
    auto element = tree::NewGroupElement("filter", GetId(), *GetDetails());
    // The container joins the element before it is filled, so that if saving a component throws,
    // destroying the element frees the container as well. Both containers are written even when
    // they are empty.
    auto* components = new wxXmlNode(wxXML_ELEMENT_NODE, "components");
    element->AddChild(components);
    tree::ChildAppender componentsOut(components);
    for (const auto& [id, component] : m_components) componentsOut.AppendSaved(component);
    auto* compartments = new wxXmlNode(wxXML_ELEMENT_NODE, "compartments");
    element->AddChild(compartments);
    tree::ChildAppender compartmentsOut(compartments);
    for (const auto& [id, compartment] : m_compartments) compartmentsOut.AppendSaved(compartment);
    // Attached as the last step, so the parent never sees a partly written filter.
    parent->AddChild(element.release());
}
