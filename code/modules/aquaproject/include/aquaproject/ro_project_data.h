#pragma once
// The data root of a reverse-osmosis project: the plant's passes and the
// project's treatments.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_list.h>
#include <aquaproject/logger.h>
#include <aquaproject/project_data.h>
#include <aquaproject/ro_pass_data.h>
#include <aquaproject/user_profile.h>

#include <wx/string.h>

#include <map>
#include <memory>

class wxXmlNode;

/// One numbered group of details for a treatment unit of the plant.
/// Element "treatment". Copy and move construction take the list with its
/// logger; assignment takes id and details, the target keeps its logger.
class AQUAPROJECT_EXPORT TreatmentData {
public:
    explicit TreatmentData(const LoggerRef& logger);
    TreatmentData(const TreatmentData& other) = default;
    TreatmentData(TreatmentData&& other) noexcept = default;
    TreatmentData& operator=(const TreatmentData& other) = default;
    TreatmentData& operator=(TreatmentData&& other) noexcept = default;
    virtual ~TreatmentData();

    long GetId() const { return m_id; }
    void SetId(long id) { m_id = id; }
    DetailList* GetDetails() { return &m_details; }
    const DetailList* GetDetails() const { return &m_details; }
    /// The detail or null (the list logs a missing key).
    DetailData* FindDetail(const wxString& name);
    const DetailData* FindDetail(const wxString& name) const;

    /// The id (unusable: false, nothing read), then every `details` child,
    /// stopping with false at the first that fails.
    bool Load(wxXmlNode* treatment);
    /// Appends `treatment` with `id` and `details` (null parent: nothing).
    void Save(wxXmlNode* parent) const;

private:
    long m_id = 0;
    DetailList m_details;
};

/// Root of an RO project's tree: passes and treatments by id (keys equal
/// ids; new children get the project's logger). Saving writes the passes
/// with id <= "arrangement/pass.count" and the treatments with
/// 0 <= id <= "arrangement/treat.count"; a count that is needed (there is a
/// pass, or a treatment) but missing, or not a long, throws DetailTypeError
/// and appends nothing. Loading keeps every pass and treatment of the file;
/// a load after which the tree lacks a count its save needs (those above,
/// and of each pass and stage written, see PassData and StageData) fails,
/// what was read kept, with the count and where it is missing in the log
/// and named to the load running (ProjectLoad::Incomplete): the exchange
/// file's message says it.
class AQUAPROJECT_EXPORT ROProjectData : public ProjectData {
public:
    using PassMap = std::map<long, PassData>;
    using TreatmentMap = std::map<long, TreatmentData>;

    ROProjectData(const UserProfile& profile, const LoggerRef& logger);
    ROProjectData(const ROProjectData& other) = default;
    ROProjectData(ROProjectData&& other) noexcept = default;
    ROProjectData& operator=(const ROProjectData& other) = default;
    ROProjectData& operator=(ROProjectData&& other) noexcept = default;
    ~ROProjectData() override;

    /// A copy of the whole tree as an RO root.
    std::unique_ptr<ProjectData> Clone() const override;

    /// pass < 0: the project-level detail (other ids ignored); otherwise that
    /// pass's FindDetail (name, stage, element, stream). A missing child
    /// throws std::out_of_range ("invalid map<K, T> key").
    const DetailData* FindDetail(const wxString& name, long pass, long stage, long element, long stream) const override;
    DetailData* FindDetail(const wxString& name, long pass, long stage, long element, long stream) override;

    PassData* GetPass(long id);
    const PassData* GetPass(long id) const;
    /// The pass with that id, inserted empty when missing.
    PassData* InsertPass(long id);
    void DeletePass(long id);
    const PassMap& GetPasses() const { return m_passes; }

    TreatmentData* GetTreatment(long id);
    const TreatmentData* GetTreatment(long id) const;
    /// The treatment must exist (std::out_of_range), then its detail or null.
    DetailData* FindTreatmentDetail(const wxString& name, long id);
    const DetailData* FindTreatmentDetail(const wxString& name, long id) const;
    /// The treatment with that id, inserted empty when missing.
    TreatmentData* InsertTreatment(long id);
    void DeleteTreatment(long id);
    const TreatmentMap& GetTreatments() const { return m_treatments; }

private:
    void DoSave(wxXmlNode* projectElement) const override;
    bool DoLoad(wxXmlNode* projectElement) override;
    void SavePasses(wxXmlNode*& passes) const;
    void SaveTreatments(wxXmlNode*& treatments) const;
    void LoadPasses(bool& ok, wxXmlNode* passes);
    void LoadTreatments(bool& ok, wxXmlNode* treatments);
    /// The first count the save needs and can't read, with where it is
    /// ("pass 2, stage 1: Detail: stage/element.count doesn't exist."); empty
    /// when the tree can be saved.
    wxString UnsavableCount() const;

    PassMap m_passes;
    TreatmentMap m_treatments;
};
