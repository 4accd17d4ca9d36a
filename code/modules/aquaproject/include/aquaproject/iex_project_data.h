#pragma once
// The data root of an ion-exchange project: steps, the project's shared
// filters, the feed compounds and the project-level regeneration sequence,
// with the rows in which that sequence crosses to the sequence editor.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/feed_compound_data.h>
#include <aquaproject/filter_data.h>
#include <aquaproject/logger.h>
#include <aquaproject/project_data.h>
#include <aquaproject/regseq_data.h>
#include <aquaproject/step_data.h>
#include <aquaproject/user_profile.h>

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxXmlNode;

/// The values of one sequence row, each mirroring a detail of the step
/// ("regseqstep/" + the name), except gridFlag (false in every row made
/// here) and the two input permissions (the catalogue's flags of the type).
struct RegSeqStepValues {
    std::string type;
    std::string medium;
    double v = 0.0;
    double q = 0.0;
    double t = 0.0;
    double tMinutes = 0.0;
    double vol = 0.0;
    double bv = 0.0;
    double qBv = 0.0;
    long lastInput = 0;
    bool removeable = false;
    bool gridFlag = false;
    std::string direction;
    bool velocityInputAllowed = false;
    bool timeInputAllowed = false;
    bool active = false;
};

/// The stored quantities of a step that its row shows as 0.
struct RegSeqKeptQuantities {
    double v = 0.0;
    double q = 0.0;
    double vol = 0.0;
    double bv = 0.0;
};

/// One entry of the list in a row's reserved part.
struct RegSeqReservedEntry {
    std::int32_t code = 0;
    double value = 0.0;
};
static_assert(sizeof(RegSeqReservedEntry) == 16);

/// The part a sequence row carries ahead of its values and that nothing
/// interprets. The sequence editor (grid, sub-panel, controller) keeps
/// everything it shows and takes in `RegSeqStep::values`: the quantities in
/// ISO units and the code of the quantity entered last; this part only
/// travels with the row, copied unchanged, and a row the editor makes has it
/// in the initial state below (numbers 0, code 1, no entries). This library
/// makes every row in that state and never reads or stores it.
struct RegSeqReservedPart {
    std::array<double, 6> numbers{};
    double number = 0.0;
    std::int32_t code = 1;
    double value = 0.0;
    std::vector<RegSeqReservedEntry> entries;
};

/// One row of the sequence editor: the reserved part, the model's own part
/// and the values. `kept` is the project model's own part, which the
/// editor copies unchanged: a row shows v, q, vol and bv as 0 for a step
/// that is inactive or whose type takes no velocity input (and v for a
/// soaking step); `kept` holds the step's stored values of those, and saving
/// the row stores them again as long as the row still hides them. A row made
/// by the editor has no `kept` values.
struct RegSeqStep {
    RegSeqReservedPart reserved;
    std::optional<RegSeqKeptQuantities> kept;
    RegSeqStepValues values;
};

/// Root of an ion-exchange project's tree. Every map iterates in ascending id
/// order and its keys equal the children's ids; new children get the
/// project's logger. A step whose filters are references shares the filter
/// objects of the project's filter map.
///
/// Copies, moves and assignment carry every collection, the feed compounds
/// included: a copy shares no filter object with its source (a referring
/// step of the copy points to the copy's filters). GUI thread only.
class AQUAPROJECT_EXPORT IEXProjectData : public ProjectData {
public:
    using FilterMap = std::map<long, std::shared_ptr<FilterData>>;
    using StepMap = std::map<long, StepData>;
    using FeedCompoundMap = std::map<long, FeedCompoundData>;
    using RegSeqStepMap = std::map<long, RegSeqStepData>;

    IEXProjectData(const UserProfile& profile, const LoggerRef& logger);
    IEXProjectData(const IEXProjectData& other);
    IEXProjectData(IEXProjectData&& other) noexcept;
    /// Copy (or move) and swap; the target keeps its logger.
    IEXProjectData& operator=(IEXProjectData other) noexcept;
    ~IEXProjectData() override;

    /// Exchanges filters, steps, feed compounds and the regeneration
    /// sequence; the two bases (details, liquids, header) stay.
    friend AQUAPROJECT_EXPORT void swap(IEXProjectData& a, IEXProjectData& b) noexcept;

    /// A copy as above, as an ion-exchange root.
    std::unique_ptr<ProjectData> Clone() const override;

    /// step < 0: the project-level detail (other ids ignored); otherwise
    /// StepData::FindDetail (name, filter, compartment, component, -1) of
    /// that step. A missing step (or lower child) throws std::out_of_range
    /// ("invalid map<K, T> key").
    const DetailData* FindDetail(const wxString& name, long step, long filter, long compartment,
                                 long component) const override;
    DetailData* FindDetail(const wxString& name, long step, long filter, long compartment, long component) override;

    // ---- Steps ------------------------------------------------------------------
    StepMap& GetSteps() { return m_steps; }
    const StepMap& GetSteps() const { return m_steps; }
    StepData* GetStep(long id);
    const StepData* GetStep(long id) const;
    /// The step with that id (its reference flag unchanged), or a new one
    /// with `usesFilterReferences`.
    StepData* InsertStep(long id, bool usesFilterReferences);
    /// Replaces (or inserts) the step by an empty owning one with that id.
    void ResetStep(long id);
    void DeleteStep(long id);
    unsigned int NumberSteps() const { return static_cast<unsigned int>(m_steps.size()); }
    /// Counts inside a step; every child named must exist (std::out_of_range).
    unsigned int NumberFilters(int step) const;
    unsigned int NumberStepComponents(int step) const;
    unsigned int NumberCompartments(int step, int filter) const;
    unsigned int NumberComponents(int step, int filter, int compartment) const;
    /// Empties the steps and the filters; feed compounds and the regeneration
    /// sequence stay.
    void Clear();

    // ---- Filters ------------------------------------------------------------------
    /// A shared holder of the filter, or an empty one.
    std::shared_ptr<FilterData> GetFilter(long id);
    /// The filter with that id, made (project logger, that id) when missing.
    std::shared_ptr<FilterData> InsertFilter(long id);
    /// Removes the project's holder; steps holding the filter keep it.
    void DeleteFilter(long id);
    const FilterMap& GetFilters() const { return m_filters; }

    // ---- Feed compounds -----------------------------------------------------------
    FeedCompoundData* GetFeedCompound(long id);
    /// A copy of the whole map.
    FeedCompoundMap GetFeedCompounds() const { return m_feedCompounds; }
    /// The feed compound with that id, made empty when missing.
    FeedCompoundData* InsertFeedCompound(long id);
    void DeleteFeedCompound(long id);
    void ClearFeedCompounds() { m_feedCompounds.clear(); }

    // ---- Regeneration steps of a component, forwarded to the step ------------------
    // The step (and the filter, compartment and component below it) must
    // exist: std::out_of_range otherwise.
    RegSeqStepData* DublicateLastRegSeqStepOfType(const std::string& type, long step, long filter, long compartment,
                                                  long component);
    RegSeqStepData* GetLastRegSeqStepOfType(const std::string& type, long step, long filter, long compartment,
                                            long component);
    RegSeqStepData* InsertRegSeqStepAtPos(int position, const std::string& type, const std::string& medium, long step,
                                          long filter, long compartment, long component, bool removable, bool active);
    void LimitNumberOfRegenerationSteps(const std::string& type, long step, long filter, long compartment,
                                        long component, long maximum);
    void RemoveRegSeqStep(const std::string& type, long index, long step, long filter, long compartment,
                          long component);
    void SetNeedsInitForAllRegSeqSteps(const wxString& type, const wxString& detailKey, long step, long filter,
                                       long compartment, long component);
    std::vector<MediumSumsData> GetRegSeqSums(int step, int filter, int compartment, int component,
                                              const wxString& mediumKey, const wxString& sumKey) const;
    void SetRegSeqSums(int step, int filter, int compartment, int component,
                       const std::vector<MediumSumsData>& entries);
    ComponentData::StepIterator RegSeqBegin(long step, long filter, long compartment, long component);
    ComponentData::ConstStepIterator RegSeqBeginConst(long step, long filter, long compartment, long component) const;
    ComponentData::StepIterator RegSeqEnd(long step, long filter, long compartment, long component);
    ComponentData::ConstStepIterator RegSeqEndConst(long step, long filter, long compartment, long component) const;
    ComponentData::ReverseStepIterator RegSeqRBegin(long step, long filter, long compartment, long component);
    ComponentData::ConstReverseStepIterator RegSeqRBeginConst(long step, long filter, long compartment,
                                                              long component) const;
    ComponentData::ReverseStepIterator RegSeqREnd(long step, long filter, long compartment, long component);
    ComponentData::ConstReverseStepIterator RegSeqEndRConst(long step, long filter, long compartment,
                                                            long component) const;

    // ---- Project-level regeneration sequence ---------------------------------------
    RegSeqStepMap& GetRegSeqStepList() { return m_regSeqSteps; }
    void ClearRegSeqSteps() { m_regSeqSteps.clear(); }
    /// A new empty step under the smallest free id >= `id`.
    RegSeqStepData* InsertRegSeqStepAtFirstNewIndex(long id);
    /// One row per step in id order: the step's values, the catalogue's input
    /// permissions of its type for the project's module type (both false for
    /// a type the catalogue lacks), direction "NONE" and v 0 for a
    /// "REGSEQ_SOAKING" step, and v, q, vol, bv 0 for a step that is inactive
    /// or takes no velocity input (those kept in the row, see RegSeqStep).
    /// A missing detail reads as 0, false or an empty text; one of another
    /// type throws DetailTypeError. Catalogue exceptions pass.
    std::vector<RegSeqStep> GetRegSeqSteps() const;
    /// Replaces the sequence by the rows (ids 0, 1, ...): each step gets the
    /// catalogue's group "regseqstep" of the module type and the row's
    /// values (kept values where the row still hides them). A key the group
    /// lacks is not stored. On an exception nothing changes.
    void SaveRegSeqSteps(const std::vector<RegSeqStep>& rows);

protected:
    /// True when a step's "regseqstep/type" equals `type` (case-sensitive).
    bool ExistsRegSeqStepType(const wxString& type) const;
    void DoSave(wxXmlNode* projectElement) const override;
    /// Reads filters, steps, feed compounds and the sequence. Within a load
    /// (DoLoadCharged) with the catalogue groups the load looked up; called
    /// on its own, looking each group up once. A subclass that reads
    /// elements of its own overrides this and calls it.
    bool DoLoad(wxXmlNode* projectElement) override;
    /// Each feed compound read may make the module type's group
    /// "feedcompound", each sequence step read adds the base module's group
    /// "regseqstep" (whether its id is new or not): charged per element as
    /// ProjectLoad::ChargeDefaults says, each group looked up once.
    bool DoChargeLoad(const wxXmlNode* projectElement, ProjectLoad& load) const override;
    /// Runs DoLoad (the subclass's, where it has one) with `load` as the
    /// load in progress.
    bool DoLoadCharged(wxXmlNode* projectElement, ProjectLoad& load) override;

private:
    const LoggerRef& ProjectLogger() const { return GetDetails()->GetLogger(); }
    StepData& Step(long id);
    const StepData& Step(long id) const;
    RegSeqStepData* InsertRegSeqStep(long id);

    void SaveFilters(wxXmlNode*& container) const;
    void SaveSteps(wxXmlNode*& container) const;
    void SaveFeedCompounds(wxXmlNode*& container) const;
    void SaveRegSeqSteps(wxXmlNode*& container) const;
    void LoadFilters(bool& ok, wxXmlNode* container);
    void LoadSteps(bool& ok, wxXmlNode* container);
    bool LoadTree(wxXmlNode* projectElement, ProjectLoad& load);
    void LoadFeedCompounds(bool& ok, wxXmlNode* container, ProjectLoad& load);
    void LoadRegSeqSteps(bool& ok, wxXmlNode* container, ProjectLoad& load);

    FilterMap m_filters;
    StepMap m_steps;
    FeedCompoundMap m_feedCompounds;
    RegSeqStepMap m_regSeqSteps;
    // The load whose second pass runs DoLoad, else null. Only DoLoadCharged
    // sets it, for its own call; copies, moves and swaps leave it alone.
    ProjectLoad* m_load = nullptr;
};
