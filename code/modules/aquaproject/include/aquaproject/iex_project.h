#pragma once
// The project class of the ion-exchange modules: the water summary of an
// ion-exchange design, the blend's analysis as project-level details, the
// regeneration sequence as the sequence editor exchanges it, conditioning,
// end-point limits and the gross flow, run time and throughput.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/iex_project_data.h>
#include <aquaproject/logger.h>
#include <aquaproject/project.h>
#include <aquaproject/regseq_data.h>
#include <aquaproject/selection_choice.h>
#include <aquaproject/user_profile.h>

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

/// The regeneration sequence as the sequence editor shows and returns it.
struct RegSeqUIData {
    std::vector<SelectionChoice> stepTypes;
    std::vector<SelectionChoice> mediums;
    std::vector<SelectionChoice> directions;
    std::vector<RegSeqStep> steps;
    wxString remarks;
    /// The editor's selected rows; GetRegSeqData leaves it empty.
    std::vector<unsigned int> selectedRows;
};

namespace iex {

/// Every ion-exchange module derives its project from this class and
/// implements Calculate. The data root is an IEXProjectData unless a module
/// hands another root to the second constructor: GetProjectData then gives
/// null, and the operations that need the ion-exchange tree (the sequence,
/// its sums, conditioning) throw std::logic_error.
/// Values named "v(x)" below are the meq/l values of "liquid/x.meql"
/// (FindLiquidMeqlValue); a detail these operations write that is missing is
/// skipped, one they read that is missing reads as 0 (or empty, or false).
class AQUAPROJECT_EXPORT IEXProject : public Project {
public:
    /// An empty ion-exchange root; unit systems set; versions, project id and
    /// copy flag stored as given.
    IEXProject(const UserProfile& profile, int moduleVersion, int moduleMaster, int masterVersion, int projectId,
               bool copy, const LoggerRef& logger);
    /// Takes over `projectData` (std::invalid_argument for a null root), of
    /// any family; then as the first constructor.
    IEXProject(int moduleVersion, int moduleMaster, int masterVersion, int projectId, bool copy,
               std::unique_ptr<ProjectData> projectData, const LoggerRef& logger);
    IEXProject(const IEXProject& other) = default;
    ~IEXProject() override;

    /// Do nothing here.
    void Create() override;
    void Init() override;
    /// The root as ion-exchange data; null for a root of another family.
    const IEXProjectData* GetProjectData() const override;
    IEXProjectData* GetProjectData() override;

    /// Stores the water summary of liquid `liquid` in its "summary/" details:
    /// a1, a2, gh, gs, gsc, gsa, alk and the percentages mono_gsc, ca_gsc,
    /// na_gsc, kh_gsc, mg_gh, kh_gh, so4_a1, sio2_a2, a2_a1a2 (0 where the
    /// divisor is not above 0).
    void CalculateSummary(int liquid);
    /// "liquid/mono_gsc", "liquid/so4_gsa" and "liquid/alkalinity" of the
    /// project from the blend (liquid 0) and its summary.
    void CalculateNkParameters();
    /// Clears the conditioning cost pairs "cost/op.name.cond<i>" (empty) and
    /// "cost/op.amount.cond<i>" (0), i = 1 to 3, where they exist.
    void ClearCondCostDetails();
    /// The blend's ions, sums, temperature, pH, TOC and summary values as
    /// project-level "liquid/" details, in meq/l.
    void CopyLiquidToProject();
    /// `step` for a "MS" arrangement ("arrangement/type"), otherwise 1.
    int DetermineFirstComponentId(unsigned int step);

    /// The catalogue's step types, mediums and directions of the module type,
    /// the sequence rows and "project/regseq.remarks". Catalogue exceptions pass.
    RegSeqUIData GetRegSeqData();
    /// Stores the rows (IEXProjectData::SaveRegSeqSteps) and the remarks.
    void SaveRegSeqData(const RegSeqUIData& data);
    wxString GetRegSeqRemarks();
    void SaveRegSeqRemarks(const wxString& remarks);
    void SaveRegSeqSteps(const std::vector<RegSeqStep>& steps);
    /// The sums of that component ("regseqsum/medium", "regseqsum/sum").
    std::vector<MediumSumsData> GetRegSeqSums(int step, int filter, int compartment, int component);

    /// True when "stepcomp/has.conditioning" of the first component of a step
    /// 1 .. NumberSteps exists and is true. Steps and components that do not
    /// exist count as without conditioning.
    bool HasConditioning();
    bool StepHasConditioning(unsigned int step);

    /// Project::InitializeLiquid in meq/l, then "liquid/balance.auto",
    /// "liquid/balance.ph" and "liquid/analysis.extended" become true.
    void InitializeLiquid(LiquidData* liquid) const;
    /// Project::ResetFeed in meq/l.
    void ResetFeed(int feed);

    /// Step 1's "step/wqsio2" takes the given step's "step/wqsio2.info".
    void SetEndpointSilicaToAllowedValue(int step);
    /// Step 1's "step/wqws" and "step/wqlf" take the given step's
    /// "step/wqws.info" and "step/wqlf.info".
    void SetEnpointConductivityResistivityToAllowedValues(int step);

    /// Keeps gross throughput "project/wbrutto" = gross flow "project/qbrutto"
    /// x run time "project/lz", writing the one value the changed detail
    /// leaves open (flow first, then run time, then throughput).
    void Specification();

    /// The state of the regeneration-sequence panel; 0 here.
    virtual long GetRegSeqPanelStatus();

private:
    /// What every constructor stores: the unit systems, the versions the
    /// factory passed, the project id and the copy flag.
    void StoreCreation(int moduleVersion, int moduleMaster, int masterVersion, int projectId, bool copy);
    IEXProjectData& IexData();
    const IEXProjectData& IexData() const;
    double Meql(const char* ion, long liquid) const;
    double Double(const wxString& key, long liquid) const;
    void SetLiquidValue(const wxString& key, long liquid, double value);
    void SetProjectValue(const wxString& key, double value);
    const DetailData* FirstComponentConditioning(unsigned int step);
};

} // namespace iex
