/*
 * Builds and edits the tree of steps, filters, compartments and components inside an
 * IEXProjectData, which is reached by pointer and holds all the state changed here. The base class
 * creates the nodes of one component and loads their detail groups for the module type. The
 * derived class reads project settings and edits the sequence steps of a component, which it finds
 * through Component. AddComponent therefore has to come first for a given position, since
 * Component throws when any level of the path is absent.
 */
#include <aquaproject/arrangement_allocator.h>

#include <aquaproject/iex_project_data.h>

#include "project/project_io.h"
#include "project/tree_xml.h"

#include <memory>
#include <stdexcept>

namespace tree = aquaproject::tree;
using aquaproject::projectio::Utf8;

// ---- ArrangementAllocatorBase -------------------------------------------------------

ArrangementAllocatorBase::ArrangementAllocatorBase(IEXProjectData* data, const wxString& moduleType)
    : m_data(data), m_moduleType(moduleType) {}

ArrangementAllocatorBase::~ArrangementAllocatorBase() = default;

void ArrangementAllocatorBase::Allocate() const { DoAllocate(); }

void ArrangementAllocatorBase::ReAllocate() const {
    // The old content has to go first: DoAllocate alone, as in Allocate, would work on top of it.
    m_data->Clear();
    DoAllocate();
}

void ArrangementAllocatorBase::ReAllocateRegSeq() const { DoReAllocateRegSeq(); }

void ArrangementAllocatorBase::DeleteStep(int step) const { m_data->DeleteStep(step); }

void ArrangementAllocatorBase::ResetStep(int step) const { m_data->ResetStep(step); }

// Enters the same component number at three levels, in the step, in the filter and in the
// compartment. Each level holds its own ComponentData with its own detail group: stepcomp,
// filtcomp and compcomp.
void ArrangementAllocatorBase::AddComponent(int step, int filter, int compartment, int component) const {
    StepData* s = m_data->InsertStep(step, false);
    s->GetDetails()->LoadGroup(m_moduleType, "step");
    s->InsertComponent(component)->GetDetails()->LoadGroup(m_moduleType, "stepcomp");
    // The null argument offers no filter of our own. A filter that comes back is used as it is;
    // only a null result makes the block below supply a new one.
    FilterData* f = s->InsertFilter(filter, nullptr);
    // A holder left empty under the key would leave the step without the filter.
    if (f == nullptr) {
        auto made = std::make_shared<FilterData>(m_data->GetDetails()->GetLogger());
        // The id is set before the filter goes into the step, so it matches the key it is inserted
        // under.
        made->SetId(filter);
        f = s->InsertFilter(filter, std::move(made));
    }
    f->GetDetails()->LoadGroup(m_moduleType, "filter");
    CompartmentData* c = f->InsertCompartment(compartment);
    ComponentData* compartmentComponent = c->InsertComponent(component);
    f->InsertComponent(component)->GetDetails()->LoadGroup(m_moduleType, "filtcomp");
    c->GetDetails()->LoadGroup(m_moduleType, "compartment");
    compartmentComponent->GetDetails()->LoadGroup(m_moduleType, "compcomp");
}

// ---- ArrangementAllocator -----------------------------------------------------------

ArrangementAllocator::ArrangementAllocator(IEXProjectData* data, const wxString& moduleType)
    : ArrangementAllocatorBase(data, moduleType) {}

ArrangementAllocator::~ArrangementAllocator() = default;

// Writes the number only; no steps are inserted or deleted. Without the detail the call does
// nothing. The four -1 arguments select no step, filter, compartment or component, so the detail
// is looked up at project level.
void ArrangementAllocator::SetNumberSteps(long n) const {
    if (DetailData* d = GetProjectData()->FindDetail("arrangement/number.steps", -1, -1, -1, -1)) d->SetValue(n);
}

void ArrangementAllocator::SetNumberStepComponents(int step, long n) const {
    if (DetailData* d = GetProjectData()->FindDetail("step/number.components", step, -1, -1, -1)) d->SetValue(n);
}

// Falls back to an empty string, so callers can't tell a missing detail from an empty one.
wxString ArrangementAllocator::ProjectText(const wxString& key) const {
    return tree::TextOr(GetProjectData()->FindDetail(key, -1, -1, -1, -1), wxString());
}

wxString ArrangementAllocator::GetArrangementTypeValue() const { return ProjectText("arrangement/type"); }

wxString ArrangementAllocator::GetConfigAValue() const { return ProjectText("arrangement/ca.config.a"); }

wxString ArrangementAllocator::GetConfigCValue() const { return ProjectText("arrangement/ca.config.c"); }

wxString ArrangementAllocator::GetRegenerationType() const { return ProjectText("regeneration/reg.type"); }

bool ArrangementAllocator::HasCycleRinse() const {
    return tree::BoolOr(GetProjectData()->FindDetail("regeneration/cyclerinse", -1, -1, -1, -1), false);
}

// Walks down from the step and passes a null on from level to level, so one check at the end
// covers a gap anywhere on the path. The reference points into the project data and must not
// outlive the component.
ComponentData& ArrangementAllocator::Component(int step, int filter, int compartment, int component) const {
    StepData* s = GetProjectData()->GetStep(step);
    FilterData* f = s == nullptr ? nullptr : s->GetFilter(filter);
    CompartmentData* c = f == nullptr ? nullptr : f->GetCompartment(compartment);
    ComponentData* result = c == nullptr ? nullptr : c->GetComponentData(component);
    if (result == nullptr) throw std::out_of_range(tree::kMissingChild);
    return *result;
}

void ArrangementAllocator::FillNewStep(RegSeqStepData& step, const wxString& type, const wxString& medium,
                                       bool active) const {
    // The group must be loaded before the values are set: on a step without details the lookups
    // below would find nothing to write to.
    step.GetDetails()->LoadGroup(GetModuleType(), "regseqstep");
    if (DetailData* d = step.FindDetail("regseqstep/type")) d->SetValue(type);
    if (DetailData* d = step.FindDetail("regseqstep/medium")) d->SetValue(medium);
    if (DetailData* d = step.FindDetail("regseqstep/active")) d->SetValue(active);
}

void ArrangementAllocator::AddRegSeqStep(int step, int filter, int compartment, int component, int id,
                                         const wxString& type, const wxString& medium, bool active) const {
    RegSeqStepData* regStep = Component(step, filter, compartment, component).InsertRegSeqStep(id);
    // InsertRegSeqStep hands back an existing step unchanged. Empty details mark a new one, so a
    // step that is already filled keeps its type, medium and active flag.
    if (regStep->GetDetails()->IsEmpty()) FillNewStep(*regStep, type, medium, active);
}

void ArrangementAllocator::AddStepAfterLastStepOfType(int step, int filter, int compartment, int component, int,
                                                      const wxString& lastType, const wxString& type,
                                                      const wxString& medium, bool removable, bool active) const {
    RegSeqStepData* inserted =
        Component(step, filter, compartment, component)
            .InsertStepAfterLastStepOfType(Utf8(lastType), Utf8(type), Utf8(medium), removable, active);
    // The inserted step is a copy of its predecessor and normally brings details along; it is
    // filled here only if that source had none.
    if (inserted != nullptr && inserted->GetDetails()->IsEmpty()) FillNewStep(*inserted, type, medium, active);
}

// Returns the key under which the step asked for as `id` is found afterwards. If the step was
// still empty it is filled in place, and lastType plays no part. Otherwise a further step goes in
// behind the last one of lastType. With that one at key 2 the new step gets id 3: an `id` of 5 has
// moved to 6, while an `id` of 2 stays 2.
int ArrangementAllocator::InsertRegSeqStepAfterLastOfType(int step, int filter, int compartment, int component, int id,
                                                          const wxString& lastType, const wxString& type,
                                                          const wxString& medium, bool active) const {
    ComponentData& target = Component(step, filter, compartment, component);
    RegSeqStepData* regStep = target.InsertRegSeqStep(id);
    if (regStep->GetDetails()->IsEmpty()) {
        FillNewStep(*regStep, type, medium, active);
        return id;
    }
    const RegSeqStepData* inserted =
        target.InsertStepAfterLastStepOfType(Utf8(lastType), Utf8(type), Utf8(medium), false, active);
    // The sequence moves up behind an inserted step: the step of `id` moved
    // with it when the insertion went at or before its key.
    return inserted != nullptr && inserted->GetId() <= id ? id + 1 : id;
}

void ArrangementAllocator::InsertRegSeqStepAfterStepIfNotExists(int step, int filter, int compartment, int component,
                                                                const wxString& afterType, const wxString& type,
                                                                const wxString& medium) const {
    Component(step, filter, compartment, component)
        .InsertRegSeqStepAfterStepIfNotExists(Utf8(afterType), Utf8(type), Utf8(medium));
}

// Removes the steps only; the sums of the component stay.
void ArrangementAllocator::ClearRegSeqSteps(int step, int filter, int compartment, int component) const {
    Component(step, filter, compartment, component).ClearRegSeqSteps();
}
