#pragma once
// A resin component with its regeneration sequence and sums, and a filter
// compartment with its components.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/logger.h>
#include <aquaproject/project_data_group.h>
#include <aquaproject/regseq_data.h>

#include <wx/string.h>

#include <map>
#include <string>
#include <vector>

class wxXmlNode;

/// One resin component (element "component"): details, the regeneration
/// steps keyed by their position in the sequence, and the sums keyed by id.
/// The sequence operations keep every step's id equal to its key.
///
/// Addressing: a step key that names no step makes FindDetail throw
/// std::out_of_range ("invalid map<K, T> key"); the getters answer null.
/// Step types are compared byte for byte with "regseqstep/type" (UTF-8); a
/// step without that detail has no type.
class AQUAPROJECT_EXPORT ComponentData : public ProjectDataGroup {
public:
    using StepMap = std::map<long, RegSeqStepData>;
    using SumMap = std::map<long, RegSeqSumData>;
    using StepIterator = StepMap::iterator;
    using ConstStepIterator = StepMap::const_iterator;
    using ReverseStepIterator = StepMap::reverse_iterator;
    using ConstReverseStepIterator = StepMap::const_reverse_iterator;

    explicit ComponentData(const LoggerRef& logger);
    ComponentData(int id, const LoggerRef& logger);
    /// Takes over both maps.
    ComponentData(int id, StepMap steps, SumMap sums, const LoggerRef& logger);

    /// Reads a `component` element: the id (unusable: false, nothing changes),
    /// then, with all steps removed first, `details`, `regseqstep` (the first
    /// of an id wins) and `regseqsum` (merged into an existing sum of that
    /// id). Stops with false at the first failure; what was read stays.
    bool Load(wxXmlNode* componentElement) override;
    /// Appends `component`: id, `details`, the steps, then the sums.
    void Save(wxXmlNode* parent) const override;

    using ProjectDataGroup::FindDetail;
    /// step < 0: the component's own detail; otherwise the detail of the step
    /// with that key (std::out_of_range when there is none).
    DetailData* FindDetail(const wxString& name, int step);
    const DetailData* FindDetail(const wxString& name, int step) const;

    DetailList* GetRegSeqStepDetails(long key);
    const DetailList* GetRegSeqStepDetails(long key) const;
    /// The step under `key`, or a new empty one (id = key) inserted there.
    RegSeqStepData* InsertRegSeqStep(long key);
    /// The sum under `key`, or a new empty one (id = key) inserted there.
    RegSeqSumData* InsertRegSeqSum(long key);
    /// Removes every step; the sums stay.
    void ClearRegSeqSteps();

    /// The step of that type with the highest key, or null.
    RegSeqStepData* GetLastRegSeqStepOfType(const std::string& type);
    /// Moves every step from the last one of the type upwards one key and
    /// leaves a full copy of that step directly after it; returns the copy
    /// (null, nothing changed, when no step has the type).
    RegSeqStepData* DublicateLastRegSeqStepOfType(const std::string& type);
    /// Duplicates the last step of `afterType`; the copy gets its numeric
    /// values cleared (flags false) and `type` and `medium`. Null when no
    /// step has `afterType`.
    RegSeqStepData* InsertRegSeqStepAfterStep(std::string afterType, const std::string& type,
                                              const std::string& medium);
    /// The first step of `type` unchanged, else InsertRegSeqStepAfterStep.
    RegSeqStepData* InsertRegSeqStepAfterStepIfNotExists(std::string afterType, const std::string& type,
                                                         const std::string& medium);
    /// A new step directly after the step with key `position`, made from a
    /// copy of it with numeric values cleared and type, medium, removable and
    /// active set. Null, nothing changed, when no step has that key.
    RegSeqStepData* InsertRegSeqStepAtPos(int position, const std::string& type, const std::string& medium,
                                          bool removable, bool active);
    /// InsertRegSeqStepAtPos after the last step of `lastType`; null when
    /// there is none.
    RegSeqStepData* InsertStepAfterLastStepOfType(const std::string& lastType, std::string type,
                                                  const std::string& medium, bool removable, bool active);
    /// Removes the index-th (from 0) step of the type; the later steps move
    /// down one key. Nothing happens when there are not that many.
    void RemoveRegSeqStep(const std::string& type, long index);
    /// Erases every step of the type beyond the first `maximum`, without
    /// renumbering (keys may have gaps afterwards).
    void LimitNumberOfRegenerationSteps(const std::string& type, long maximum);
    /// Sets the needs-initialisation flag of detail `detailKey` in every step
    /// of the type (compared as text, case-sensitive) that has it.
    void SetNeedsInitForAllRegSeqSteps(const wxString& type, const wxString& detailKey);

    /// Copies the step `r` designates (key K) to key K + 1 with id + 1 and
    /// returns that step; step K stays as it was.
    RegSeqStepData* CopyRegStepAndIncreaseId(ReverseStepIterator r);
    /// The step at `i` (key K) takes a copy of step K + 1 with that step's
    /// id - 1; nothing when there is no step K + 1.
    void CopyRegStepAndDecreaseId(StepIterator i);

    /// One entry per sum in key order: the text of detail `mediumKey` and the
    /// double of detail `sumKey` (empty text and 0 for a missing detail).
    std::vector<MediumSumsData> GetRegSeqSums(const wxString& mediumKey, const wxString& sumKey) const;
    /// Rebuilds the sums from the entries (ids 0, 1, ...), each a copy of
    /// the former sum 0 with the entry's medium and sum set under the entry's
    /// keys (a key the template lacks is not set). Without a sum 0:
    /// std::out_of_range and nothing changes.
    void WriteRegSeqSums(const std::vector<MediumSumsData>& entries);

    StepIterator RegSeqBegin() { return m_steps.begin(); }
    StepIterator RegSeqEnd() { return m_steps.end(); }
    ConstStepIterator RegSeqBeginConst() const { return m_steps.cbegin(); }
    ConstStepIterator RegSeqEndConst() const { return m_steps.cend(); }
    ReverseStepIterator RegSeqRBegin() { return m_steps.rbegin(); }
    ReverseStepIterator RegSeqREnd() { return m_steps.rend(); }
    ConstReverseStepIterator RegSeqRBeginConst() const { return m_steps.crbegin(); }
    ConstReverseStepIterator RegSeqEndRConst() const { return m_steps.crend(); }

    const StepMap& GetRegSeqSteps() const { return m_steps; }
    const SumMap& GetRegSeqSumMap() const { return m_sums; }

private:
    /// The key of the last step of the type, or false.
    bool LastKeyOfType(const std::string& type, long& key);
    /// Moves the steps from key `from` upwards one key, leaving step `from`
    /// and its copy at `from` + 1. Gaps above `from` are kept: no step is
    /// lost or doubled.
    void ShiftUpFrom(long from);
    /// Copy of step `key` into `key` + 1 with id + 1.
    RegSeqStepData& CopyUp(long key);
    static void ClearForNewStep(RegSeqStepData& step, const std::string& type, const std::string& medium);

    StepMap m_steps;
    SumMap m_sums;
};

/// One compartment of a filter (element "compartment") with its components
/// by id. The sequence operations forward to the component `component`,
/// which must exist (std::out_of_range otherwise).
class AQUAPROJECT_EXPORT CompartmentData : public ProjectDataGroup {
public:
    using ComponentMap = std::map<long, ComponentData>;

    /// Id 0 and an empty element name, which Load sets to "compartment".
    explicit CompartmentData(const LoggerRef& logger);
    CompartmentData(int id, const LoggerRef& logger);

    /// Reads a `compartment` element: id, `details`, and each `component` of
    /// `components` (an existing one reads it in place, a new one is added
    /// under the id it read). Stops with false at the first failure.
    bool Load(wxXmlNode* compartmentElement) override;
    /// Appends `compartment`: id, `details`, `components` (always present).
    void Save(wxXmlNode* parent) const override;

    using ProjectDataGroup::FindDetail;
    /// component < 0: the compartment's own detail; otherwise
    /// ComponentData::FindDetail (name, step) of that component.
    DetailData* FindDetail(const wxString& name, long component, long step);
    const DetailData* FindDetail(const wxString& name, long component, long step) const;

    ComponentData* GetComponentData(long id);
    const ComponentData* GetComponentData(long id) const;
    DetailList* GetComponentDetails(long id);
    const DetailList* GetComponentDetails(long id) const;
    ComponentMap& GetComponents() { return m_components; }
    const ComponentMap& GetComponents() const { return m_components; }
    unsigned int GetComponentCount() const { return static_cast<unsigned int>(m_components.size()); }
    /// The component with that id, inserted empty when missing.
    ComponentData* InsertComponent(long id);

    RegSeqStepData* DublicateLastRegSeqStepOfType(const std::string& type, long component);
    RegSeqStepData* GetLastRegSeqStepOfType(const std::string& type, long component);
    RegSeqStepData* InsertRegSeqStepAtPos(int position, const std::string& type, const std::string& medium,
                                          long component, bool removable, bool active);
    void LimitNumberOfRegenerationSteps(const std::string& type, long component, long maximum);
    void RemoveRegSeqStep(const std::string& type, long index, long component);
    void SetNeedsInitForAllRegSeqSteps(const wxString& type, const wxString& detailKey, long component);
    std::vector<MediumSumsData> GetRegSeqSums(int component, const wxString& mediumKey, const wxString& sumKey) const;
    void SetRegSeqSums(int component, const std::vector<MediumSumsData>& entries);
    ComponentData::StepIterator RegSeqBegin(long component);
    ComponentData::StepIterator RegSeqEnd(long component);
    ComponentData::ConstStepIterator RegSeqBeginConst(long component) const;
    ComponentData::ConstStepIterator RegSeqEndConst(long component) const;
    ComponentData::ReverseStepIterator RegSeqRBegin(long component);
    ComponentData::ReverseStepIterator RegSeqREnd(long component);
    ComponentData::ConstReverseStepIterator RegSeqRBeginConst(long component) const;
    ComponentData::ConstReverseStepIterator RegSeqEndRConst(long component) const;

private:
    ComponentData& Component(long id);
    const ComponentData& Component(long id) const;

    ComponentMap m_components;
};
