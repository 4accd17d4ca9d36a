#pragma once
// One filter of an ion-exchange step: its details, the resin components that
// sit directly in it, and its compartments.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/component_data.h>
#include <aquaproject/logger.h>
#include <aquaproject/project_data_group.h>

#include <wx/string.h>

#include <map>
#include <string>
#include <vector>

class wxXmlNode;

/// Held through shared pointers by steps and by the ion-exchange project, so
/// that several steps can refer to one filter. Element "filter" (the stored
/// element name is not used). Copies and assignment take both maps along;
/// assignment keeps the target's logger.
///
/// The sequence operations reach only components inside compartments and
/// need an existing compartment and component: a missing one throws
/// std::out_of_range ("invalid map<K, T> key"), as FindDetail does.
class AQUAPROJECT_EXPORT FilterData : public ProjectDataGroup {
public:
    using ComponentMap = std::map<long, ComponentData>;
    using CompartmentMap = std::map<long, CompartmentData>;

    /// Id 0, empty element name; callers set the id (SetId) or load it.
    explicit FilterData(const LoggerRef& logger);

    /// Reads a `filter` element: id, `details`, the `component` children of
    /// `components` and the `compartment` children of `compartments`
    /// (existing children read their element in place, new ones are added
    /// under the id they read). Stops with false at the first failure; what
    /// was read before stays.
    bool Load(wxXmlNode* filterElement) override;
    /// Appends `filter`: id, `details`, `components`, `compartments`.
    void Save(wxXmlNode* parent) const override;

    using ProjectDataGroup::FindDetail;
    /// compartment < 0 and component < 0: the filter's own detail;
    /// compartment < 0 and component >= 0: that filter component's
    /// FindDetail (name, step); compartment >= 0: that compartment's
    /// FindDetail (name, component, step).
    DetailData* FindDetail(const wxString& name, long compartment, long component, long step);
    const DetailData* FindDetail(const wxString& name, long compartment, long component, long step) const;

    CompartmentData* GetCompartment(long id);
    const CompartmentData* GetCompartment(long id) const;
    CompartmentMap& GetCompartments() { return m_compartments; }
    const CompartmentMap& GetCompartments() const { return m_compartments; }
    unsigned int GetCompartmentCount() const { return static_cast<unsigned int>(m_compartments.size()); }
    /// The number of components of that compartment (not the filter
    /// components); std::out_of_range when it does not exist.
    unsigned int GetComponentCount(int compartment) const;
    ComponentMap& GetComponents() { return m_components; }
    const ComponentMap& GetComponents() const { return m_components; }
    DetailList* GetComponentDetails(long id);
    const DetailList* GetComponentDetails(long id) const;
    /// The compartment with that id, inserted empty ("compartment") when missing.
    CompartmentData* InsertCompartment(long id);
    /// The filter component with that id, inserted empty when missing.
    ComponentData* InsertComponent(long id);
    void DeleteCompartment(long id);

    RegSeqStepData* DublicateLastRegSeqStepOfType(const std::string& type, long compartment, long component);
    RegSeqStepData* GetLastRegSeqStepOfType(const std::string& type, long compartment, long component);
    RegSeqStepData* InsertRegSeqStepAtPos(int position, const std::string& type, const std::string& medium,
                                          long compartment, long component, bool removable, bool active);
    void LimitNumberOfRegenerationSteps(const std::string& type, long compartment, long component, long maximum);
    void RemoveRegSeqStep(const std::string& type, long index, long compartment, long component);
    void SetNeedsInitForAllRegSeqSteps(const wxString& type, const wxString& detailKey, long compartment,
                                       long component);
    std::vector<MediumSumsData> GetRegSeqSums(int compartment, int component, const wxString& mediumKey,
                                              const wxString& sumKey) const;
    void SetRegSeqSums(int compartment, int component, const std::vector<MediumSumsData>& entries);
    ComponentData::StepIterator RegSeqBegin(long compartment, long component);
    ComponentData::StepIterator RegSeqEnd(long compartment, long component);
    ComponentData::ConstStepIterator RegSeqBeginConst(long compartment, long component) const;
    ComponentData::ConstStepIterator RegSeqEndConst(long compartment, long component) const;
    ComponentData::ReverseStepIterator RegSeqRBegin(long compartment, long component);
    ComponentData::ReverseStepIterator RegSeqREnd(long compartment, long component);
    ComponentData::ConstReverseStepIterator RegSeqRBeginConst(long compartment, long component) const;
    ComponentData::ConstReverseStepIterator RegSeqEndRConst(long compartment, long component) const;

private:
    CompartmentData& Compartment(long id);
    const CompartmentData& Compartment(long id) const;

    ComponentMap m_components;
    CompartmentMap m_compartments;
};
