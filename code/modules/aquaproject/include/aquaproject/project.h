#pragma once
// One open design project: the facade over its data tree that every
// calculation module derives its project class from. It adds what belongs to
// the open project rather than to the stored tree: module type and versions,
// unit and rounding systems, database id, changed and copy flags, the host's
// logger; and the operations on the project's waters, its status, message
// flags, loading and saving.
//
// Liquid ids: 0 is the blend (the water the design works on), 1, 2, 3 are the
// feeds, 1 being the input water.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_data.h>
#include <aquaproject/logger.h>
#include <aquaproject/project_data.h>
#include <aquaproject/user_profile.h>

#include <aquashared/feed_composition.h>
#include <aquashared/feed_medium.h>

#include <wx/datetime.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class wxXmlNode;

/// Owns its data root. Lookups of a missing detail give null (the detail list
/// logs the key); the operations below that work on details skip a detail or
/// liquid that is missing instead of failing, unless they say otherwise.
/// GUI thread only; the logger must outlive the project.
class AQUAPROJECT_EXPORT Project {
public:
    /// A copy with a data root of its own made by the source root's Clone, so
    /// a derived root stays derived with all its groups. The copy is a new
    /// project: project id 0 and the copy flag set; its first save gives it a
    /// new id and a new UUID and never touches its source's row.
    Project(const Project& other);
    /// Takes the data root and every member; the source keeps no root and its
    /// module type becomes empty: it may only be destroyed afterwards.
    Project(Project&& other) noexcept;
    Project& operator=(const Project&) = delete;
    Project& operator=(Project&&) = delete;
    virtual ~Project();

    // ---- Virtual operations, in this order -----------------------------------
    virtual void Create() = 0;
    virtual void Init() = 0;
    /// Project id 0 or less: true at once, nothing is read. Otherwise the
    /// stored project of that id is read into the data root, its header is
    /// extracted and the module's message flags are loaded. False when nothing
    /// readable is stored, the header is incomplete or a stored detail holds
    /// another kind of value than its reader needs (logged, not thrown);
    /// database errors pass.
    virtual bool Load();
    /// Stores the project in the project database: the modification date
    /// becomes now and the module's two message-flag words go into their
    /// details; a new project (id 0) gets a new id, a copy a new UUID and a
    /// row of its own (never its source's). True: the project id is the
    /// stored one, copy and changed flags are cleared. False, or an exception
    /// of the database layer (which passes): the project keeps the UUID and
    /// the ids it had, and its flags. A copy for which libuuid gives no UUID
    /// is not saved (false, logged).
    virtual bool Save();
    /// "project/mod.date" becomes now.
    virtual void SetModDate();
    /// Does nothing here.
    virtual void CalculateCost();
    /// Does nothing here; a module makes this project a copy of `source`, a
    /// project of the same module.
    virtual void MakeItACopyFrom(Project* source);
    /// The detail of that liquid; null when the liquid or the detail is missing.
    virtual const DetailData* FindLiquidDetail(const wxString& name, long liquid) const;
    virtual DetailData* FindLiquidDetail(const wxString& name, long liquid);
    /// The detail at a tree position, outermost id first; -1 leaves a level
    /// out (all -1: the project-level details). How the ids are resolved is
    /// the data root's (a plain root ignores them).
    virtual const DetailData* FindDetail(const wxString& name, int step, int filter, int compartment,
                                         int component) const;
    virtual DetailData* FindDetail(const wxString& name, int step, int filter, int compartment, int component);
    /// A liquid of 0 or more: that liquid's detail; a negative liquid: the
    /// detail at the tree position.
    virtual const DetailData* FindDetail(const wxString& name, long liquid, int step, int filter, int compartment,
                                         int component) const;
    virtual DetailData* FindDetail(const wxString& name, long liquid, int step, int filter, int compartment,
                                   int component);
    /// Throw std::logic_error unless a module with such waters overrides them.
    virtual LiquidData GetWasteWater();
    virtual LiquidData GetProductWater();
    /// Takes a water analysis as the input water (feed 1); nothing happens
    /// without feed 1. Feed 1 gets the catalogue's default liquid details
    /// where it lacks one, takes the values of the analysis, is normalised
    /// and the status becomes 1; RO and ROCC projects are marked for
    /// recalculation with automatic balancing, a UF permeate becomes potable
    /// water of SDI below 3.
    virtual void SetInputWaterAnalysis(const LiquidData& water);
    virtual double GetProductWaterFlow();
    virtual double GetWasteWaterFlow();
    /// The blend takes the values of feed 1.
    virtual void CopyFeed1ToBlend();
    /// Closes the gap after feed `removedFeed` (of at most three) was removed:
    /// the later feeds move down and feed 3's numbers are cleared.
    virtual void ShiftLiquids(int removedFeed);
    virtual const ProjectData* GetProjectData() const;
    virtual ProjectData* GetProjectData();
    /// The module's full design calculation.
    virtual void Calculate() = 0;
    /// Loads the feed configuration from the details, blends the feeds and
    /// writes feeds, blend and balanced blend back. Missing catalogue settings
    /// or feeds throw before anything is written.
    virtual void CalculateFeed();

    // ---- Plain accessors --------------------------------------------------------
    int GetProjectId() const { return m_projectId; }
    /// The data root's id is passed down only by Load and Save.
    void SetProjectId(int id) { m_projectId = id; }
    int GetFolder() const { return m_folder; }
    void SetFolder(int folder) { m_folder = folder; }
    bool GetCopy() const { return m_copy; }
    void SetCopy(bool copy) { m_copy = copy; }
    bool GetChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }
    void ResetChanged() { m_changed = false; }
    int GetModuleVersion() const { return m_moduleVersion; }
    int GetModuleMaster() const { return m_moduleMaster; }
    int GetMasterVersion() const { return m_masterVersion; }
    std::string GetModuleType() const { return m_moduleType; }
    wxString GetUnitSystem() const { return m_unitSystem; }
    wxString GetUnitSystemDisplay() const { return m_unitSystemDisplay; }
    /// Changes only the display unit system.
    void ChangeUnitSystemDisplay(const wxString& system) { m_unitSystemDisplay = system; }
    const LoggerRef& GetLogger() const { return m_logger; }

    // ---- Data access --------------------------------------------------------------
    const LiquidData* GetLiquid(long id) const;
    LiquidData* GetLiquid(long id);
    /// The liquid's detail list; null when there is no such liquid.
    const DetailList* GetLiquidDetails(long id) const;
    DetailList* GetLiquidDetails(long id);
    /// The double value of the liquid's detail, in meq/l: a value in "meq/m3"
    /// is divided by 1000. 0 when the detail is missing.
    double FindLiquidMeqlValue(const wxString& name, long liquid) const;
    /// Free-input ions x1, x2 (cations) and y1, y2 (anions): user-named ions
    /// whose identity is the text of their ".name" detail.
    bool IsFreeInputCation(const wxString& ion) const { return ion.StartsWith("x"); }
    bool IsFreeInputAnion(const wxString& ion) const { return ion.StartsWith("y"); }
    /// True when the liquid's detail base + ".name" holds only white space;
    /// false when that detail is missing (nothing entered is thrown away).
    bool ShouldResetName(const wxString& base, int liquid) const;
    /// The project-level detail `key` at the tree position its prefix names:
    /// "project/" and "liquid/" the project level, "step/" the step,
    /// "stepcomp/" the step's component, "filter/" the filter, "filtcomp/" its
    /// component, "compartment/" the compartment, "compcomp/" its component.
    /// Any other prefix: null, nothing looked up.
    DetailData* GetParameterDetail(const wxString& key, int step, int filter, int compartment, int component);

    // ---- Wrappers over the module's hooks -----------------------------------------
    std::vector<long> GetMsgsFlags() { return DoGetMsgsFlags(); }
    void LoadMessageFlags() { DoLoadMsgsFlags(); }
    void InitXmlProject() { DoInitXmlProject(); }
    void SaveFeedMediumToDetails(const FeedMedium::Data& medium) { DoSaveFeedMediumToDetails(medium); }
    void SaveFeedCompositionToDetails(const FeedComposition* composition) {
        DoSaveFeedCompositionToDetails(composition);
    }
    FeedComposition LoadFeedCompositionFromDetails() { return DoLoadFeedCompositionFromDetails(); }
    FeedMedium::Data LoadFeedMediumFromDetails() const { return DoLoadFeedMediumFromDetails(); }
    std::string GetFeedInputMode() const { return DoGetInputMode(); }
    std::vector<std::pair<std::string, std::vector<std::string>>> GetGraphicConfigTypes() {
        return DoGetGraphicConfigTypes();
    }

    /// Always an empty text.
    wxString GetMessage(int id);
    /// Project number + " - " + title, each cut to 15 characters followed by
    /// "..." when longer; empty when both are empty.
    wxString GetTitle();
    /// Passes the message to the logger with an empty location.
    void Log(const std::string& message) const;

    // ---- Liquids ---------------------------------------------------------------------
    /// Resets one liquid to its empty start state: every entered ion in `unit`
    /// and 0, sums 0, the start temperature of the module ("temp.init", degrees
    /// Celsius) shown in the display unit system, pH "ph.range". Both settings
    /// are read, and the temperature converted, before anything changes: a
    /// missing setting throws DetailTypeError, an unregistered display system
    /// std::out_of_range, and the liquid is left as it was. Null: nothing.
    void InitializeLiquid(LiquidData* liquid, const std::string& unit) const;
    /// 21 ions in "meq/l" and 0, both make-ups and sums 0; temperature and pH stay.
    void InitializeLiquidIons(LiquidData* liquid);
    /// ".meql" and ".mgl" of "liquid/" + ion from ".orig" and ".unit". With
    /// reset set and no name given (ShouldResetName), ".orig" becomes 0 instead.
    void NormalizeIon(const wxString& ion, int liquid, bool reset);
    /// NormalizeIon over the entered ions (reset for x1, x2, y1, y2); extended
    /// adds co3, co2, h.plus and oh.minus.
    void NormalizeIons(int liquid, bool extended);
    void NormalizeLiquid(int liquid, bool extended) { NormalizeIons(liquid, extended); }
    /// One concentration in meq/l. A free-input ion converts as the ion its
    /// ".name" detail names when the ion table knows it, else as "na" (x) or "cl" (y).
    double GetMeqlValue(const wxString& ion, double value, const wxString& unit, const wxString& base,
                        int liquid) const;
    /// meq/l into mg/l by the same choice of ion.
    double GetMglValue(const wxString& ion, double meql, const wxString& base, int liquid) const;
    /// Feed 1's flow rate, when it has that detail.
    void SetInputWaterFlow(double flow);

    // ---- Loading from XML -------------------------------------------------------------
    /// The data root reads the element (its verdict is not used), then the
    /// module loads its message flags.
    void LoadProjectDataFromXml(wxXmlNode* projectElement);
    /// Reads the element, lets the module initialise on the loaded values,
    /// then reads the element again so that every value it holds wins.
    void LoadAndInitProjectFromXml(wxXmlNode* projectElement);

    // ---- Status and message flags ---------------------------------------------------
    /// "project/status" and "project/status.high"; 0 when missing.
    long GetStatus() const;
    long GetHighStatus() const;
    /// A different status is stored and marks the project changed.
    void SetStatus(long status);
    /// Status and high status both become `status`; the changed flag stays.
    void ResetStatus(long status);
    /// Raises the high status to the status; never lowers it.
    void UpdateHighStatus();
    /// Status above the high status, or a high status of 0.
    bool NeedsInitialization() const;
    /// Word 0 is "project/msg.flags.1", word 1 "project/msg.flags.2"; other
    /// words: nothing changes, TestMsgFlag gives false. None marks the project changed.
    void SetMsgFlag(long mask, unsigned int word);
    void ResetMsgFlag(long mask, unsigned int word);
    /// Every bit of the mask set in the word.
    bool TestMsgFlag(long mask, unsigned int word) const;

    // ---- Unit and rounding systems ---------------------------------------------------
    /// Round system: the user's base system ("/Settings/UserBaseSystem",
    /// default "iso") for the "user" unit system, else the unit system.
    /// The display system becomes the unit system.
    void SetUnitSystems();
    /// Takes the systems stored in "project/unit.system" and
    /// "project/round.system"; an empty detail takes the current system instead.
    void UpdateUnitSystems();
    /// The printout's unit system, with the user's units of temperature,
    /// flow and pressure; display and round systems stay.
    void ChangePrintoutUnitSystem(const wxString& system);
    void ChangeRoundSystem(const wxString& system);
    /// The stored round system (the member follows the detail).
    wxString GetRoundSystem();

    /// A newer module version is taken (and marks the project changed). A
    /// newer master-data version is taken too; when the stored one is below
    /// the module master, the stored results are reset (status 0; RO and ROCC
    /// also recalculate their arrangement).
    void AdaptVersions(int moduleVersion, int masterVersion);

    // ---- Feeds -------------------------------------------------------------------------
    /// Marks the blend for calculation from feeds 1..feedCount (which must
    /// exist; std::out_of_range otherwise, before anything changes), clears
    /// the blend's water quality when asked, and runs Calculate.
    void CalculateFeedBlend(int feedCount, bool clearWaterQuality);
    /// After feed `feed` was added: its flow rate (and for the second feed
    /// also a feed 1 flow of 0) is flagged to take the module's initial flow.
    void InitFlowRateOnAddFeed(int feed);
    /// Empties feed `feed` (InitializeLiquid with `unit`, quality values 0,
    /// flow 0, no source, unknown water type, feed 1's country, no comments).
    /// Nothing happens when the feed does not exist.
    void ResetFeed(int feed, const std::string& unit);

    /// Exchanges the two projects' whole data trees and their members; the
    /// projects' own loggers stay where they were.
    friend AQUAPROJECT_EXPORT void swap(Project& a, Project& b) noexcept;

protected:
    /// A plain data root from the profile and the logger.
    Project(const UserProfile& profile, const LoggerRef& logger);
    /// Takes over the given data root (a family's derived root); it must not be null.
    Project(std::unique_ptr<ProjectData> projectData, const LoggerRef& logger);

    // The module's project class stores what the factory passed it: the three
    // versions here, the project id and copy flag through SetProjectId and SetCopy.
    /// The module type as UTF-8.
    void SetModuleType(const wxString& type) { m_moduleType = type.utf8_string(); }
    void SetModuleVersion(int version) { m_moduleVersion = version; }
    void SetModuleMaster(int version) { m_moduleMaster = version; }
    void SetMasterVersion(int version) { m_masterVersion = version; }

    /// Copies the blend's turbidity, SDI, TSS, iron, free chlorine and H2S
    /// into the target (null: nothing).
    void SetAdditionalWaterInformations(LiquidData* target);

    /// The typed value of a detail; a null detail gives 0, 0.0, an invalid
    /// date, an empty text or false. A value of another kind throws
    /// DetailTypeError.
    template <class T>
    T GetValueFromDetail(const DetailData* detail) const;

    /// Project-level detail (all four positions -1).
    DetailData* ProjectDetail(const wxString& key);
    const DetailData* ProjectDetail(const wxString& key) const;

private:
    virtual std::vector<long> DoGetMsgsFlags();
    virtual void DoLoadMsgsFlags();
    virtual void DoSaveFeedMediumToDetails(const FeedMedium::Data& medium);
    virtual void DoSaveFeedCompositionToDetails(const FeedComposition* composition);
    virtual FeedComposition DoLoadFeedCompositionFromDetails();
    virtual FeedMedium::Data DoLoadFeedMediumFromDetails() const;
    virtual void DoInitXmlProject();
    virtual std::string DoGetInputMode() const;
    virtual std::vector<std::pair<std::string, std::vector<std::string>>> DoGetGraphicConfigTypes();

    /// Feed 1 has a flow of 0 when the second feed is added: flag it too.
    void HandleFirstFeedOnAddSecondFeed();
    void SetFlowRateNeedInit(int liquid);
    /// Stores the module's two message-flag words into their details.
    void SaveMessageFlagsToDetails();
    /// The ion name a free-input ion converts as (see GetMeqlValue).
    std::string ConversionIon(const wxString& ion, const wxString& base, int liquid) const;

    std::unique_ptr<ProjectData> m_projectData;
    wxString m_unitSystemDisplay;
    wxString m_unitSystem = "iso";
    wxString m_roundSystem;
    std::string m_moduleType = "UNKNOWN";
    int m_moduleVersion = 0;
    int m_moduleMaster = 0;
    int m_masterVersion = 0;
    int m_projectId = 0;
    bool m_copy = false;
    bool m_changed = false;
    int m_folder = 1;
    LoggerRef m_logger;
};

template <class T>
T Project::GetValueFromDetail(const DetailData* detail) const {
    if constexpr (std::is_same_v<T, long>) {
        return detail == nullptr ? 0L : detail->GetLongValue();
    } else if constexpr (std::is_same_v<T, double>) {
        return detail == nullptr ? 0.0 : detail->GetDoubleValue();
    } else if constexpr (std::is_same_v<T, wxDateTime>) {
        return detail == nullptr ? wxDateTime() : detail->GetDateValue();
    } else if constexpr (std::is_same_v<T, wxString>) {
        return detail == nullptr ? wxString() : detail->GetStringValue();
    } else {
        static_assert(std::is_same_v<T, bool>, "details hold long, double, wxDateTime, wxString or bool");
        return detail != nullptr && detail->GetBoolValue();
    }
}
