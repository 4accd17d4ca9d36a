#pragma once
// The frame in which an ion-exchange module builds the tree of its design
// (steps, filters, compartments, components and their regeneration steps)
// from the arrangement the user chose.
#include <aquaproject/aquaproject_export.h>

#include <wx/string.h>

class ComponentData;
class IEXProjectData;
class RegSeqStepData;

/// A module derives from ArrangementAllocator and implements the two hooks.
/// The allocator works on a tree it does not own and must not outlive it.
/// Catalogue groups are loaded for the module type given at construction;
/// loading a group adds only the keys a node lacks, so building again keeps
/// every value. Catalogue exceptions pass.
class AQUAPROJECT_EXPORT ArrangementAllocatorBase {
public:
    ArrangementAllocatorBase(IEXProjectData* data, const wxString& moduleType);
    virtual ~ArrangementAllocatorBase();

    /// Builds the module's tree (DoAllocate).
    void Allocate() const;
    /// Empties the steps and filters (feed compounds and the regeneration
    /// sequence stay), then builds the tree again.
    void ReAllocate() const;
    /// Rebuilds the regeneration sequence (DoReAllocateRegSeq).
    void ReAllocateRegSeq() const;
    void DeleteStep(int step) const;
    /// Replaces the step by an empty one.
    void ResetStep(int step) const;

protected:
    IEXProjectData* GetProjectData() const { return m_data; }
    wxString GetModuleType() const { return m_moduleType; }
    /// Makes sure step, step component, filter (owned by the step), filter
    /// component, compartment and compartment component exist with their
    /// catalogue defaults ("step", "stepcomp", "filter", "filtcomp",
    /// "compartment", "compcomp").
    void AddComponent(int step, int filter, int compartment, int component) const;

private:
    virtual void DoAllocate() const = 0;
    virtual void DoReAllocateRegSeq() const = 0;

    IEXProjectData* m_data;
    wxString m_moduleType;
};

/// Adds the arrangement details and the regeneration-step operations. The
/// regeneration-step operations work on the compartment component at
/// (step, filter, compartment, component), which must exist
/// (std::out_of_range otherwise). A missing arrangement detail reads as an
/// empty text or false and is not written.
class AQUAPROJECT_EXPORT ArrangementAllocator : public ArrangementAllocatorBase {
public:
    ArrangementAllocator(IEXProjectData* data, const wxString& moduleType);
    ~ArrangementAllocator() override;

    /// "arrangement/number.steps" of the project.
    void SetNumberSteps(long n) const;
    /// "step/number.components" of that step (which must exist).
    void SetNumberStepComponents(int step, long n) const;

protected:
    /// The texts of "arrangement/type", "arrangement/ca.config.a",
    /// "arrangement/ca.config.c" and "regeneration/reg.type".
    wxString GetArrangementTypeValue() const;
    wxString GetConfigAValue() const;
    wxString GetConfigCValue() const;
    wxString GetRegenerationType() const;
    /// "regeneration/cyclerinse".
    bool HasCycleRinse() const;

    /// The regeneration step `id`, made when missing; only a step without
    /// details gets the catalogue group "regseqstep" and `type`, `medium`
    /// and `active`. A step that has details is left as it is.
    void AddRegSeqStep(int step, int filter, int compartment, int component, int id, const wxString& type,
                       const wxString& medium, bool active) const;
    /// Inserts a step of `type` after the last step of `lastType` (nothing
    /// when there is none); a new step without details gets the group and
    /// `type`, `medium` and `active`. `id` is not used to find the step.
    void AddStepAfterLastStepOfType(int step, int filter, int compartment, int component, int id,
                                    const wxString& lastType, const wxString& type, const wxString& medium,
                                    bool removable, bool active) const;
    /// The regeneration step `id`, made when missing. With details already:
    /// a step of `type` (not removable) is inserted after the last step of
    /// `lastType`; without: it gets the group and `type`, `medium`, `active`.
    /// Returns the key the step of `id` has afterwards (one more when the
    /// insertion went before it).
    int InsertRegSeqStepAfterLastOfType(int step, int filter, int compartment, int component, int id,
                                        const wxString& lastType, const wxString& type, const wxString& medium,
                                        bool active) const;
    /// ComponentData::InsertRegSeqStepAfterStepIfNotExists with the three texts.
    void InsertRegSeqStepAfterStepIfNotExists(int step, int filter, int compartment, int component,
                                              const wxString& afterType, const wxString& type,
                                              const wxString& medium) const;
    /// Removes every regeneration step of that component.
    void ClearRegSeqSteps(int step, int filter, int compartment, int component) const;

private:
    ComponentData& Component(int step, int filter, int compartment, int component) const;
    /// Loads the group and sets type, medium and active.
    void FillNewStep(RegSeqStepData& step, const wxString& type, const wxString& medium, bool active) const;
    wxString ProjectText(const wxString& key) const;
};
