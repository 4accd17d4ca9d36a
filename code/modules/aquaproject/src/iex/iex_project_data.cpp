/*
 * Owns the tree below an ion-exchange project: filters, steps, feed compounds and the
 * project-level regeneration sequence, each in a map by id. Filters are held by shared pointers
 * because steps may refer to them, and copying, deleting and loading all have to respect that.
 * Calls about compartments and components find the step and pass the rest of the address down.
 * Loading runs through `LoadTree`, which reads containers in document order with a `ProjectLoad`
 * that supplies catalogue defaults and can end the load. The sequence can also be exchanged as
 * rows, where hidden quantities are shown as 0 but kept alongside.
 */
#include <aquaproject/iex_project_data.h>

#include <aquaproject/model_catalogue.h>
#include <aquaproject/project_load.h>

#include "project/project_io.h"
#include "project/tree_xml.h"

#include <wx/xml/xml.h>

#include <memory>
#include <utility>

namespace tree = aquaproject::tree;
namespace projectio = aquaproject::projectio;

namespace {

const char* const kSoaking = "REGSEQ_SOAKING";

// Which quantities a row shows as 0 although the step holds a value.
struct Hidden {
    bool v = false;
    bool q = false;
    bool vol = false;
    bool bv = false;
    bool Any() const { return v || q || vol || bv; }
};

// The order of the tests matters: an inactive soaking step hides all four quantities, an active
// one that allows velocity input hides just `v`. The result depends on nothing but the row's own
// values, so reading and saving can each work it out.
Hidden HiddenIn(const RegSeqStepValues& values) {
    if (!values.velocityInputAllowed || !values.active) return {true, true, true, true};
    if (values.type == kSoaking) return {true, false, false, false};
    return {};
}

// The flag of a new step read from a file. The filter elements say it
// themselves (a reference carries `refid`); a step without filters follows
// the project: referring when the project has filters of its own.
bool StepRefersToFilters(const wxXmlNode* step, bool projectHasFilters) {
    for (const wxXmlNode* child = step->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (!tree::IsElement(child, "filters")) continue;
        // The first `filter` element decides for the whole step. An empty `filters` container
        // decides nothing, and the search moves on to the next sibling.
        for (const wxXmlNode* f = child->GetChildren(); f != nullptr; f = f->GetNext())
            if (tree::IsElement(f, "filter")) return f->HasAttribute("refid");
    }
    return projectHasFilters;
}

} // namespace

// ---- Special members ------------------------------------------------------------

IEXProjectData::IEXProjectData(const UserProfile& profile, const LoggerRef& logger) : ProjectData(profile, logger) {}

// `m_filters` is missing from the initializer list on purpose, because copying that map would copy
// pointers to the source's filters. The steps do arrive with such pointers and are redirected
// below.
IEXProjectData::IEXProjectData(const IEXProjectData& other)
    : ProjectData(other),
      m_steps(other.m_steps),
      m_feedCompounds(other.m_feedCompounds),
      m_regSeqSteps(other.m_regSeqSteps) {
    // Every filter object of the source gets exactly one copy, which all the
    // copy's holders of it share, so the copy shares nothing with the source.
    std::map<const FilterData*, std::shared_ptr<FilterData>> copies;
    for (const auto& [id, filter] : other.m_filters) {
        std::shared_ptr<FilterData> copy = filter ? std::make_shared<FilterData>(*filter) : nullptr;
        // The source address is the key for finding the copy again. If two steps refer to the same
        // filter, both look up the same address and end up with the same copy, so a change made
        // through one is seen through the other.
        if (filter) copies.emplace(filter.get(), copy);
        m_filters.emplace(id, std::move(copy));
    }
    for (auto& [id, step] : m_steps) {
        // Steps without references do not take part in the sharing and need no redirecting.
        if (!step.UseFilterRefs()) continue;
        for (auto& [key, holder] : step.GetFilters()) {
            if (!holder) continue;
            auto found = copies.find(holder.get());
            // A filter the source project no longer lists is copied too.
            if (found == copies.end())
                found = copies.emplace(holder.get(), std::make_shared<FilterData>(*holder)).first;
            // `holder` is a reference into the step's own map, so this assignment replaces the
            // pointer in place.
            holder = found->second;
        }
    }
}

// Moving `other` into the base first is fine: the base constructor sees only the ProjectData part,
// and the four maps are still intact when their turn comes. The shared pointers move along
// unchanged, so steps keep referring to the same filters and nothing has to be redirected as in a
// copy.
IEXProjectData::IEXProjectData(IEXProjectData&& other) noexcept
    : ProjectData(std::move(other)),
      m_filters(std::move(other.m_filters)),
      m_steps(std::move(other.m_steps)),
      m_feedCompounds(std::move(other.m_feedCompounds)),
      m_regSeqSteps(std::move(other.m_regSeqSteps)) {}

// The argument is taken by value, so any copying happens before the body starts; if it throws,
// this object is still unchanged. `swap` exchanges the four maps but not the base part, which
// therefore needs its own assignment. The old maps are destroyed together with the argument.
IEXProjectData& IEXProjectData::operator=(IEXProjectData other) noexcept {
    swap(*this, other);
    ProjectData::operator=(std::move(other));
    return *this;
}

IEXProjectData::~IEXProjectData() = default;

std::unique_ptr<ProjectData> IEXProjectData::Clone() const { return std::make_unique<IEXProjectData>(*this); }

// Covers the maps declared at this level and leaves the ProjectData part of both objects as it
// was, so it is not a full exchange of two projects.
void swap(IEXProjectData& a, IEXProjectData& b) noexcept {
    a.m_filters.swap(b.m_filters);
    a.m_steps.swap(b.m_steps);
    a.m_feedCompounds.swap(b.m_feedCompounds);
    a.m_regSeqSteps.swap(b.m_regSeqSteps);
}

// ---- Addressing -------------------------------------------------------------------

StepData& IEXProjectData::Step(long id) { return tree::ChildAt(m_steps, id); }

const StepData& IEXProjectData::Step(long id) const { return tree::ChildAt(m_steps, id); }

// A negative step means the detail belongs to the project itself and is looked up by the base
// class. Otherwise the step resolves the rest; the last argument is fixed at -1 because this
// signature addresses nothing below a component.
const DetailData* IEXProjectData::FindDetail(const wxString& name, long step, long filter, long compartment,
                                             long component) const {
    if (step < 0) return ProjectData::FindDetail(name, step, filter, compartment, component);
    return Step(step).FindDetail(name, filter, compartment, component, -1);
}

DetailData* IEXProjectData::FindDetail(const wxString& name, long step, long filter, long compartment, long component) {
    if (step < 0) return ProjectData::FindDetail(name, step, filter, compartment, component);
    return Step(step).FindDetail(name, filter, compartment, component, -1);
}

// ---- Steps ------------------------------------------------------------------------

StepData* IEXProjectData::GetStep(long id) {
    // A plain search that inserts nothing, for callers that can handle a missing step; `Step`
    // returns a reference and cannot report absence that way.
    const auto it = m_steps.find(id);
    return it == m_steps.end() ? nullptr : &it->second;
}

const StepData* IEXProjectData::GetStep(long id) const {
    const auto it = m_steps.find(id);
    return it == m_steps.end() ? nullptr : &it->second;
}

// `usesFilterReferences` takes effect only when the step is created. A step that already exists is
// returned as it is and keeps its own setting.
StepData* IEXProjectData::InsertStep(long id, bool usesFilterReferences) {
    auto it = m_steps.find(id);
    if (it == m_steps.end())
        it = m_steps.emplace(id, StepData(static_cast<int>(id), ProjectLogger(), usesFilterReferences)).first;
    return &it->second;
}

// Replaces the step with an empty one, or creates it if the id is free. The new step does not use
// filter references, whatever the old one did.
void IEXProjectData::ResetStep(long id) {
    m_steps.insert_or_assign(id, StepData(static_cast<int>(id), ProjectLogger(), false));
}

void IEXProjectData::DeleteStep(long id) { m_steps.erase(id); }

unsigned int IEXProjectData::NumberFilters(int step) const { return Step(step).GetFilterCount(); }

unsigned int IEXProjectData::NumberStepComponents(int step) const {
    return static_cast<unsigned int>(Step(step).GetStepComponentCount());
}

unsigned int IEXProjectData::NumberCompartments(int step, int filter) const {
    return Step(step).GetCompartmentCount(filter);
}

unsigned int IEXProjectData::NumberComponents(int step, int filter, int compartment) const {
    return Step(step).GetComponentCount(filter, compartment);
}

// Empties steps and filters only; feed compounds and the project-level sequence stay.
void IEXProjectData::Clear() {
    m_steps.clear();
    m_filters.clear();
}

// ---- Filters ------------------------------------------------------------------------

std::shared_ptr<FilterData> IEXProjectData::GetFilter(long id) {
    // The caller gets a share in the filter, not a bare pointer, so the object outlives a later
    // `DeleteFilter` for as long as the caller holds it.
    const auto it = m_filters.find(id);
    return it == m_filters.end() ? nullptr : it->second;
}

std::shared_ptr<FilterData> IEXProjectData::InsertFilter(long id) {
    // `operator[]` adds an empty holder for a new id, and the test below then fills it. An entry
    // that exists but holds null is repaired in the same way. The id is set at once so that the
    // filter and its key agree.
    std::shared_ptr<FilterData>& holder = m_filters[id];
    if (!holder) {
        holder = std::make_shared<FilterData>(ProjectLogger());
        holder->SetId(id);
    }
    return holder;
}

// Drops the project's own share. A step that still refers to the filter keeps it alive, which is
// why the copy constructor also has to deal with filters missing from this map.
void IEXProjectData::DeleteFilter(long id) { m_filters.erase(id); }

// ---- Feed compounds -------------------------------------------------------------------

FeedCompoundData* IEXProjectData::GetFeedCompound(long id) {
    const auto it = m_feedCompounds.find(id);
    return it == m_feedCompounds.end() ? nullptr : &it->second;
}

FeedCompoundData* IEXProjectData::InsertFeedCompound(long id) {
    auto it = m_feedCompounds.find(id);
    if (it == m_feedCompounds.end()) {
        // The compound is built from the logger alone, so its id has to be set separately before
        // it goes into the map.
        FeedCompoundData compound(ProjectLogger());
        compound.SetId(id);
        it = m_feedCompounds.emplace(id, std::move(compound)).first;
    }
    return &it->second;
}

void IEXProjectData::DeleteFeedCompound(long id) { m_feedCompounds.erase(id); }

// ---- Regeneration steps of a component -------------------------------------------------

RegSeqStepData* IEXProjectData::DublicateLastRegSeqStepOfType(const std::string& type, long step, long filter,
                                                              long compartment, long component) {
    // This and the following calls select the step and pass on filter, compartment and component.
    // They go through `Step`, so they are meant for ids known to exist and do not create missing
    // levels.
    return Step(step).DublicateLastRegSeqStepOfType(type, filter, compartment, component);
}

RegSeqStepData* IEXProjectData::GetLastRegSeqStepOfType(const std::string& type, long step, long filter,
                                                        long compartment, long component) {
    return Step(step).GetLastRegSeqStepOfType(type, filter, compartment, component);
}

RegSeqStepData* IEXProjectData::InsertRegSeqStepAtPos(int position, const std::string& type, const std::string& medium,
                                                      long step, long filter, long compartment, long component,
                                                      bool removable, bool active) {
    return Step(step).InsertRegSeqStepAtPos(position, type, medium, filter, compartment, component, removable, active);
}

void IEXProjectData::LimitNumberOfRegenerationSteps(const std::string& type, long step, long filter, long compartment,
                                                    long component, long maximum) {
    Step(step).LimitNumberOfRegenerationSteps(type, filter, compartment, component, maximum);
}

void IEXProjectData::RemoveRegSeqStep(const std::string& type, long index, long step, long filter, long compartment,
                                      long component) {
    Step(step).RemoveRegSeqStep(type, index, filter, compartment, component);
}

void IEXProjectData::SetNeedsInitForAllRegSeqSteps(const wxString& type, const wxString& detailKey, long step,
                                                   long filter, long compartment, long component) {
    Step(step).SetNeedsInitForAllRegSeqSteps(type, detailKey, filter, compartment, component);
}

std::vector<MediumSumsData> IEXProjectData::GetRegSeqSums(int step, int filter, int compartment, int component,
                                                          const wxString& mediumKey, const wxString& sumKey) const {
    return Step(step).GetRegSeqSums(filter, compartment, component, mediumKey, sumKey);
}

void IEXProjectData::SetRegSeqSums(int step, int filter, int compartment, int component,
                                   const std::vector<MediumSumsData>& entries) {
    Step(step).SetRegSeqSums(filter, compartment, component, entries);
}

// Begin and end must be requested with the same four ids, since the iterators run over the
// sequence of a single component.
ComponentData::StepIterator IEXProjectData::RegSeqBegin(long step, long filter, long compartment, long component) {
    return Step(step).RegSeqBegin(filter, compartment, component);
}

ComponentData::ConstStepIterator IEXProjectData::RegSeqBeginConst(long step, long filter, long compartment,
                                                                  long component) const {
    return Step(step).RegSeqBeginConst(filter, compartment, component);
}

ComponentData::StepIterator IEXProjectData::RegSeqEnd(long step, long filter, long compartment, long component) {
    return Step(step).RegSeqEnd(filter, compartment, component);
}

ComponentData::ConstStepIterator IEXProjectData::RegSeqEndConst(long step, long filter, long compartment,
                                                                long component) const {
    return Step(step).RegSeqEndConst(filter, compartment, component);
}

ComponentData::ReverseStepIterator IEXProjectData::RegSeqRBegin(long step, long filter, long compartment,
                                                                long component) {
    return Step(step).RegSeqRBegin(filter, compartment, component);
}

ComponentData::ConstReverseStepIterator IEXProjectData::RegSeqRBeginConst(long step, long filter, long compartment,
                                                                          long component) const {
    return Step(step).RegSeqRBeginConst(filter, compartment, component);
}

ComponentData::ReverseStepIterator IEXProjectData::RegSeqREnd(long step, long filter, long compartment,
                                                              long component) {
    return Step(step).RegSeqREnd(filter, compartment, component);
}

ComponentData::ConstReverseStepIterator IEXProjectData::RegSeqEndRConst(long step, long filter, long compartment,
                                                                        long component) const {
    return Step(step).RegSeqEndRConst(filter, compartment, component);
}

// ---- Project-level regeneration sequence -------------------------------------------------

RegSeqStepData* IEXProjectData::InsertRegSeqStep(long id) {
    // An existing step is returned with its values untouched, so the caller cannot assume that the
    // result is blank.
    auto it = m_regSeqSteps.find(id);
    if (it == m_regSeqSteps.end())
        it = m_regSeqSteps.emplace(id, RegSeqStepData(static_cast<int>(id), ProjectLogger())).first;
    return &it->second;
}

// Counts up from the given id to the first free one: with 0, 1 and 3 taken, a start at 0 gives 2
// and a start at 3 gives 4. Steps already there are never changed.
RegSeqStepData* IEXProjectData::InsertRegSeqStepAtFirstNewIndex(long id) {
    while (m_regSeqSteps.find(id) != m_regSeqSteps.end()) ++id;
    return InsertRegSeqStep(id);
}

// The type must match exactly, including case. Inactive steps count as well, and a step without
// the type detail is passed over.
bool IEXProjectData::ExistsRegSeqStepType(const wxString& type) const {
    for (const auto& [id, step] : m_regSeqSteps) {
        const DetailData* d = step.FindDetail("regseqstep/type");
        if (d != nullptr && d->GetStringValue() == type) return true;
    }
    return false;
}

// Builds one row for each stored step, in map order. Missing details read as false, 0 or empty
// text, so an incomplete step still gives a row.
std::vector<RegSeqStep> IEXProjectData::GetRegSeqSteps() const {
    const std::string moduleType = projectio::Utf8(GetModuleType());
    std::vector<RegSeqStep> rows;
    rows.reserve(m_regSeqSteps.size());
    for (const auto& [id, step] : m_regSeqSteps) {
        const auto detail = [&step](const char* key) { return step.FindDetail(key); };
        RegSeqStep row;
        RegSeqStepValues& v = row.values;
        v.active = tree::BoolOr(detail("regseqstep/active"), false);
        v.type = projectio::Utf8(tree::TextOr(detail("regseqstep/type"), wxString()));
        // What a step allows comes from the catalogue and not from the project, so it depends on
        // both the module type and the step type; `v.type` must be filled before this lookup.
        const DBObjects::RegSeqType stepType = GetModelCatalogue().GetRegSeqStepType(moduleType, v.type);
        v.velocityInputAllowed = stepType.velocityinputallowed;
        v.timeInputAllowed = stepType.timeinputallowed;
        const bool soaking = v.type == kSoaking;
        // A soaking step reports NONE whatever direction is stored.
        v.direction =
            soaking ? std::string("NONE") : projectio::Utf8(tree::TextOr(detail("regseqstep/direction"), wxString()));
        v.removeable = tree::BoolOr(detail("regseqstep/removeable"), false);
        v.lastInput = tree::LongOr(detail("regseqstep/lastinput"), 0);
        v.bv = tree::DoubleOr(detail("regseqstep/bv"), 0.0);
        v.vol = tree::DoubleOr(detail("regseqstep/vol"), 0.0);
        v.tMinutes = tree::DoubleOr(detail("regseqstep/t.minutes"), 0.0);
        v.t = tree::DoubleOr(detail("regseqstep/t"), 0.0);
        v.qBv = tree::DoubleOr(detail("regseqstep/q.bv"), 0.0);
        v.q = tree::DoubleOr(detail("regseqstep/q"), 0.0);
        v.medium = projectio::Utf8(tree::TextOr(detail("regseqstep/medium"), wxString()));
        v.gridFlag = false;
        // Has to come after `active`, `type` and `velocityInputAllowed` are set, as these three
        // decide what is hidden.
        const Hidden hidden = HiddenIn(v);
        // v is read only where the row needs it: shown, or kept while hidden.
        const double storedV = !soaking || hidden.Any() ? tree::DoubleOr(detail("regseqstep/v"), 0.0) : 0.0;
        v.v = soaking ? 0.0 : storedV;
        if (hidden.Any()) {
            // The stored numbers are saved before the lines below overwrite them with 0. For an
            // active soaking step that allows velocity input, with v 12 and q 30, the row shows v
            // 0 and q 30 while `kept` holds both 12 and 30; saving then writes 12 back.
            row.kept = RegSeqKeptQuantities{storedV, v.q, v.vol, v.bv};
            if (hidden.v) v.v = 0.0;
            if (hidden.q) v.q = 0.0;
            if (hidden.vol) v.vol = 0.0;
            if (hidden.bv) v.bv = 0.0;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Replaces the whole sequence with the given rows. Ids are assigned anew from 0 in row order, so
// steps 2, 5 and 9 come back as 0, 1 and 2, and an id remembered from before the call may then
// mean another step.
void IEXProjectData::SaveRegSeqSteps(const std::vector<RegSeqStep>& rows) {
    const wxString moduleType = GetModuleType();
    RegSeqStepMap sequence;
    long id = 0;
    for (const RegSeqStep& row : rows) {
        RegSeqStepData step(static_cast<int>(id), ProjectLogger());
        // The group has to be loaded first because `set` below only writes to details that exist;
        // a key the module type's group lacks is dropped silently.
        step.GetDetails()->LoadGroup(moduleType, "regseqstep");
        const RegSeqStepValues& v = row.values;
        // Without `kept` nothing is treated as hidden and the row's visible numbers are stored.
        // This also guards the `row.kept->` accesses below, which are reached only when `kept` is
        // present.
        const Hidden hidden = row.kept ? HiddenIn(v) : Hidden{};
        // Generic in the value, as the calls pass text, floating-point numbers, a counter and
        // flags.
        const auto set = [&step](const char* key, const auto& value) {
            if (DetailData* d = step.GetDetails()->GetDetail(key)) d->SetValue(value);
        };
        set("regseqstep/type", v.type.c_str());
        set("regseqstep/medium", v.medium.c_str());
        set("regseqstep/v", hidden.v ? row.kept->v : v.v);
        set("regseqstep/q", hidden.q ? row.kept->q : v.q);
        set("regseqstep/t", v.t);
        set("regseqstep/t.minutes", v.tMinutes);
        set("regseqstep/vol", hidden.vol ? row.kept->vol : v.vol);
        set("regseqstep/bv", hidden.bv ? row.kept->bv : v.bv);
        set("regseqstep/q.bv", v.qBv);
        set("regseqstep/lastinput", v.lastInput);
        set("regseqstep/removeable", v.removeable);
        set("regseqstep/direction", v.direction.c_str());
        set("regseqstep/active", v.active);
        sequence.emplace(id, std::move(step));
        ++id;
    }
    // The new sequence was built aside and replaces the old one here, so an exception on any row
    // leaves the stored sequence as it was.
    m_regSeqSteps = std::move(sequence);
}

// ---- XML ---------------------------------------------------------------------------------

void IEXProjectData::SaveFilters(wxXmlNode*& container) const {
    // The node is assigned to the caller's pointer before any filter is saved, so that `DoSave`
    // can delete it if one of them throws. The other container builders follow the same pattern.
    container = new wxXmlNode(wxXML_ELEMENT_NODE, "filters");
    tree::ChildAppender out(container);
    for (const auto& [id, filter] : m_filters)
        if (filter) out.AppendSaved(*filter);
}

void IEXProjectData::SaveSteps(wxXmlNode*& container) const {
    container = new wxXmlNode(wxXML_ELEMENT_NODE, "steps");
    tree::AppendAllSaved(container, m_steps);
}

void IEXProjectData::SaveFeedCompounds(wxXmlNode*& container) const {
    container = new wxXmlNode(wxXML_ELEMENT_NODE, "feedcompounds");
    tree::AppendAllSaved(container, m_feedCompounds);
}

void IEXProjectData::SaveRegSeqSteps(wxXmlNode*& container) const {
    container = new wxXmlNode(wxXML_ELEMENT_NODE, "regseqsteps");
    tree::AppendAllSaved(container, m_regSeqSteps);
}

// Filters are written before steps because loading follows document order and `LoadSteps` checks
// whether the project already has filters. An empty map gets no container element at all.
void IEXProjectData::DoSave(wxXmlNode* projectElement) const {
    tree::ChildAppender out(projectElement);
    const auto append = [this, &out](void (IEXProjectData::*build)(wxXmlNode*&) const) {
        wxXmlNode* container = nullptr;
        // Until it is appended, the container has no owner but this lambda. Deleting a wxXmlNode
        // also deletes its children, so nothing already saved into it is left behind.
        try {
            (this->*build)(container);
        } catch (...) {
            delete container;
            throw;
        }
        out.Append(container);
    };
    if (!m_filters.empty()) append(&IEXProjectData::SaveFilters);
    if (!m_steps.empty()) append(&IEXProjectData::SaveSteps);
    if (!m_feedCompounds.empty()) append(&IEXProjectData::SaveFeedCompounds);
    if (!m_regSeqSteps.empty()) append(&IEXProjectData::SaveRegSeqSteps);
}

namespace {

// The defaults of the sequence steps come from the base module's group,
// whatever the project's module type.
constexpr const char* kBaseModule = "BD";

// The elements of a container for each of which a load adds the catalogue
// group of the element's name.
struct DefaultsPerElement {
    const char* container;
    const char* element;
    bool baseModule; // the base module's group, else the project's module type's
};
constexpr DefaultsPerElement kDefaultsRead[] = {
    {"feedcompounds", "feedcompound", false},
    {"regseqsteps", "regseqstep", true},
};

} // namespace

// Builds nothing: it walks the element and makes one charge for each entry that will need
// catalogue defaults, so three `regseqstep` elements are charged three times. The first refusal
// ends the walk with false. The module types used here must match those requested in
// `LoadFeedCompounds` and `LoadRegSeqSteps`.
bool IEXProjectData::DoChargeLoad(const wxXmlNode* projectElement, ProjectLoad& load) const {
    for (const wxXmlNode* child = projectElement->GetChildren(); child != nullptr; child = child->GetNext()) {
        for (const DefaultsPerElement& read : kDefaultsRead) {
            if (!tree::IsElement(child, read.container)) continue;
            const wxString moduleType = read.baseModule ? wxString(kBaseModule) : GetModuleType();
            for (const wxXmlNode* e = child->GetChildren(); e != nullptr; e = e->GetNext())
                if (tree::IsElement(e, read.element) && !load.ChargeDefaults(moduleType, read.element, e)) return false;
        }
    }
    return true;
}

bool IEXProjectData::DoLoadCharged(wxXmlNode* projectElement, ProjectLoad& load) {
    // Through the virtual DoLoad, so that a subclass reads its own elements
    // too; the load is the object's for this call only.
    m_load = &load;
    // A unique_ptr serves as a scope guard here: its deleter sets `m_load` back to null on return
    // and on an exception alike. Otherwise the member would keep pointing at a load that may no
    // longer exist.
    const std::unique_ptr<ProjectLoad*, void (*)(ProjectLoad**)> reset(&m_load,
                                                                       [](ProjectLoad** slot) { *slot = nullptr; });
    return DoLoad(projectElement);
}

// Called through `DoLoadCharged`, it uses the load set there; called directly, it makes an
// unmetered one that lasts for this call.
bool IEXProjectData::DoLoad(wxXmlNode* projectElement) {
    if (m_load != nullptr) return LoadTree(projectElement, *m_load);
    ProjectLoad load = ProjectLoad::Unmetered();
    return LoadTree(projectElement, load);
}

// Nothing is changed unless the id can be read. Containers are then processed in document order
// until one fails; those already read stay in the project. Unknown elements are skipped.
bool IEXProjectData::LoadTree(wxXmlNode* projectElement, ProjectLoad& load) {
    long id = 0;
    if (!tree::ReadId(projectElement, id)) return false;
    SetId(id);
    bool ok = true;
    for (wxXmlNode* child = projectElement->GetChildren(); ok && child != nullptr; child = child->GetNext()) {
        if (tree::IsElement(child, "filters"))
            LoadFilters(ok, child);
        else if (tree::IsElement(child, "steps"))
            LoadSteps(ok, child);
        else if (tree::IsElement(child, "feedcompounds"))
            LoadFeedCompounds(ok, child, load);
        else if (tree::IsElement(child, "regseqsteps"))
            LoadRegSeqSteps(ok, child, load);
    }
    return ok;
}

void IEXProjectData::LoadFilters(bool& ok, wxXmlNode* container) {
    for (wxXmlNode* child = container->GetChildren(); ok && child != nullptr; child = child->GetNext()) {
        if (!tree::IsElement(child, "filter")) continue;
        if (!ProjectLoad::ElementRead()) {
            ok = false;
            return;
        }
        // A filter the project already has is loaded into the existing object, so steps that share
        // it see the new values. Replacing the object would leave them with the old one.
        const auto existing = m_filters.find(tree::NodeId(child));
        if (existing != m_filters.end() && existing->second) {
            ok = existing->second->Load(child);
            continue;
        }
        // A new filter enters the map only after it has loaded completely. An entry with a null
        // holder also comes this way, which is why `insert_or_assign` is used below: a plain
        // insert would leave the null in place.
        auto filter = std::make_shared<FilterData>(ProjectLogger());
        ok = filter->Load(child);
        if (ok) {
            const long key = filter->GetId();
            m_filters.insert_or_assign(key, std::move(filter));
        }
    }
}

void IEXProjectData::LoadSteps(bool& ok, wxXmlNode* container) {
    // Reflects the filters present when this container is reached, so a `filters` element placed
    // after `steps` has no influence on it.
    const bool projectHasFilters = !m_filters.empty();
    for (wxXmlNode* child = container->GetChildren(); ok && child != nullptr; child = child->GetNext()) {
        if (!tree::IsElement(child, "step")) continue;
        if (!ProjectLoad::ElementRead()) {
            ok = false;
            return;
        }
        // A step already in the project keeps the reference setting it was created with;
        // `StepRefersToFilters` is consulted only for new ones.
        const auto existing = m_steps.find(tree::NodeId(child));
        if (existing != m_steps.end()) {
            ok = existing->second.Load(child, this);
            continue;
        }
        StepData step(ProjectLogger(), StepRefersToFilters(child, projectHasFilters));
        ok = step.Load(child, this);
        if (ok) {
            const long key = step.GetId();
            m_steps.try_emplace(key, std::move(step));
        }
    }
}

void IEXProjectData::LoadFeedCompounds(bool& ok, wxXmlNode* container, ProjectLoad& load) {
    if (!ok) return;
    const std::vector<DetailData>* defaults = nullptr;
    ok = tree::LoadChildren(container, "feedcompound", m_feedCompounds, [&] {
        // Looked up once, and only when a new compound needs it.
        if (defaults == nullptr) defaults = load.Defaults(GetModuleType(), "feedcompound");
        FeedCompoundData compound(ProjectLogger());
        // Defaults go in before the element itself is read. Missing defaults are tolerated at this
        // point, and the `Spent` check after the loop turns an exhausted load into a failure.
        if (defaults != nullptr) compound.GetDetails()->AddDefaults(*defaults);
        return compound;
    });
    ok = ok && !load.Spent();
}

// New and existing steps alike get the defaults before their element is read. A new step is added
// to the map only if it loaded without failure.
void IEXProjectData::LoadRegSeqSteps(bool& ok, wxXmlNode* container, ProjectLoad& load) {
    const std::vector<DetailData>* defaults = nullptr;
    for (wxXmlNode* child = container->GetChildren(); ok && child != nullptr; child = child->GetNext()) {
        if (!tree::IsElement(child, "regseqstep")) continue;
        // The assignment inside the condition fetches the defaults once, at the first
        // `regseqstep`; a container without such elements never asks for them. Unlike with feed
        // compounds, missing defaults end the load here, so `*defaults` below can be used without
        // another check.
        if ((defaults == nullptr && (defaults = load.Defaults(kBaseModule, "regseqstep")) == nullptr) ||
            !ProjectLoad::ElementRead()) {
            ok = false;
            return;
        }
        const auto existing = m_regSeqSteps.find(tree::NodeId(child));
        if (existing != m_regSeqSteps.end()) {
            existing->second.GetDetails()->AddDefaults(*defaults);
            ok = existing->second.Load(child);
            continue;
        }
        RegSeqStepData step(ProjectLogger());
        step.GetDetails()->AddDefaults(*defaults);
        ok = step.Load(child);
        if (ok) {
            const long key = step.GetId();
            m_regSeqSteps.try_emplace(key, std::move(step));
        }
    }
}
