#pragma once
// One treatment step of an ion-exchange design: its details, the resin
// components of the step as a whole, and its filters, owned or shared with
// the project.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/component_data.h>
#include <aquaproject/filter_data.h>
#include <aquaproject/logger.h>
#include <aquaproject/project_data_group.h>

#include <wx/string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class IEXProjectData;
class wxXmlNode;

/// A step either owns its filters or refers to filters the project holds
/// (UseFilterRefs), fixed when it is made: copies take over the source's
/// choice. A copy of an owning step has filters of its own; a copy of a
/// referring step shares the same filter objects. In a referring step the
/// map key is the step's own number for the filter, which keeps its project id.
///
/// Addressing: a filter key or step-component id that names no child, or a
/// filter key whose holder is empty, throws std::out_of_range ("invalid
/// map<K, T> key"); so do the forwarded sequence operations and the counts.
class AQUAPROJECT_EXPORT StepData : public ProjectDataGroup {
public:
    using ComponentMap = std::map<long, ComponentData>;
    using FilterMap = std::map<long, std::shared_ptr<FilterData>>;

    /// Id 0, empty element name.
    StepData(const LoggerRef& logger, bool usesFilterReferences);
    /// Element name "step".
    StepData(int id, const LoggerRef& logger, bool usesFilterReferences);
    StepData(const StepData& other);
    /// The source is left an empty step with its flag.
    StepData(StepData&& other) noexcept;
    /// Copy (or move) and swap: assigning from an lvalue copies as above.
    StepData& operator=(StepData other) noexcept;
    ~StepData() override;

    /// Exchanges ids, details, flags, step components and filters; loggers
    /// and element names stay.
    friend AQUAPROJECT_EXPORT void swap(StepData& a, StepData& b) noexcept;

    /// A step is read only with its project (below): always false.
    bool Load(wxXmlNode* element) override;
    /// Appends `step`: id, `details`, `components`, `filters` (both always
    /// present). An owning step writes whole `filter` elements; a referring
    /// one empty `filter` elements with `id` (its key) and `refid` (the
    /// shared filter's id).
    void Save(wxXmlNode* parent) const override;
    /// Reads a `step` element. A referring step takes each filter from
    /// `project` by `refid` (both `id` and `refid` required); a missing
    /// project or project filter fails the read. Stops with false at the
    /// first failure; what was read before stays.
    bool Load(wxXmlNode* stepElement, IEXProjectData* project);

    bool UseFilterRefs() const { return m_usesFilterReferences; }

    using ProjectDataGroup::FindDetail;
    /// filter >= 0: that filter's FindDetail (name, compartment, component,
    /// step); filter < 0 and component < 0: the step's own detail (the
    /// compartment is ignored); filter < 0 and component >= 0: that step
    /// component's FindDetail (name, step).
    DetailData* FindDetail(const wxString& name, long filter, long compartment, long component, long step);
    const DetailData* FindDetail(const wxString& name, long filter, long compartment, long component, long step) const;

    /// The filter under the key, or null (also for an empty holder).
    FilterData* GetFilter(long key);
    const FilterData* GetFilter(long key) const;
    FilterMap& GetFilters() { return m_filters; }
    const FilterMap& GetFilters() const { return m_filters; }
    unsigned int GetFilterCount() const { return static_cast<unsigned int>(m_filters.size()); }
    /// No entry under the key: stores `filter`, or a new filter with this
    /// step's logger and the key as id when `filter` is empty. An entry: a
    /// non-empty `filter` replaces it, an empty one leaves it. Returns the
    /// stored filter (null for an empty holder).
    FilterData* InsertFilter(long key, std::shared_ptr<FilterData> filter);
    /// Removes the entry; the filter lives on while others hold it.
    void DeleteFilter(long key);

    ComponentMap& GetComponents() { return m_components; }
    const ComponentMap& GetComponents() const { return m_components; }
    int GetStepComponentCount() const { return static_cast<int>(m_components.size()); }
    ComponentData* GetComponentData(long id);
    const ComponentData* GetComponentData(long id) const;
    DetailList* GetComponentDetails(long id);
    const DetailList* GetComponentDetails(long id) const;
    /// The step component with that id, inserted empty when missing.
    ComponentData* InsertComponent(long id);

    unsigned int GetCompartmentCount(int filter) const;
    unsigned int GetComponentCount(int filter, int compartment) const;

    /// Becomes a copy of `other` (owning or referring as `other` is) and
    /// keeps its own id.
    void CopyDataFrom(const StepData& other);

    RegSeqStepData* DublicateLastRegSeqStepOfType(const std::string& type, long filter, long compartment,
                                                  long component);
    RegSeqStepData* GetLastRegSeqStepOfType(const std::string& type, long filter, long compartment, long component);
    RegSeqStepData* InsertRegSeqStepAtPos(int position, const std::string& type, const std::string& medium, long filter,
                                          long compartment, long component, bool removable, bool active);
    void LimitNumberOfRegenerationSteps(const std::string& type, long filter, long compartment, long component,
                                        long maximum);
    void RemoveRegSeqStep(const std::string& type, long index, long filter, long compartment, long component);
    void SetNeedsInitForAllRegSeqSteps(const wxString& type, const wxString& detailKey, long filter, long compartment,
                                       long component);
    std::vector<MediumSumsData> GetRegSeqSums(int filter, int compartment, int component, const wxString& mediumKey,
                                              const wxString& sumKey) const;
    void SetRegSeqSums(int filter, int compartment, int component, const std::vector<MediumSumsData>& entries);
    ComponentData::StepIterator RegSeqBegin(long filter, long compartment, long component);
    ComponentData::StepIterator RegSeqEnd(long filter, long compartment, long component);
    ComponentData::ConstStepIterator RegSeqBeginConst(long filter, long compartment, long component) const;
    ComponentData::ConstStepIterator RegSeqEndConst(long filter, long compartment, long component) const;
    ComponentData::ReverseStepIterator RegSeqRBegin(long filter, long compartment, long component);
    ComponentData::ReverseStepIterator RegSeqREnd(long filter, long compartment, long component);
    ComponentData::ConstReverseStepIterator RegSeqRBeginConst(long filter, long compartment, long component) const;
    ComponentData::ConstReverseStepIterator RegSeqEndRConst(long filter, long compartment, long component) const;

private:
    FilterData& Filter(long key);
    const FilterData& Filter(long key) const;
    bool LoadFilters(wxXmlNode* container, IEXProjectData* project);

    bool m_usesFilterReferences;
    ComponentMap m_components;
    FilterMap m_filters;
};
