#pragma once
// The what-if search: which value of a design input makes a result of the
// module's calculation reach a wanted value.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_data.h>

class Project;

namespace iex {
class IEXProject;
}

/// One question: made for it, then discarded. The project is recalculated
/// (Project::Calculate) for every trial value; both details must be of type
/// "double" and belong to the project, which must outlive the search.
/// GUI thread only.
class AQUAPROJECT_EXPORT WhatIf {
public:
    explicit WhatIf(Project* project);
    WhatIf(const WhatIf&) = delete;
    WhatIf& operator=(const WhatIf&) = delete;
    ~WhatIf();

    /// Changes `varied` until `target` reaches the value it holds when the
    /// call starts. First an outward walk from the current input until the
    /// target lies on the other side of the wanted value (fewer than
    /// `maximumIterations` steps), then false-position steps (weighted when
    /// one end stays) until the relative change of the trial value is at most
    /// `tolerance`, or after maximumIterations + 2 trials.
    ///
    /// Success: `ok` true, the varied detail at the last trial with the
    /// project calculated for it, and the target's deviation from the wanted
    /// value returned (without convergence, the last deviation: the caller
    /// compares it with its tolerance).
    /// Failure - no crossing found in time, an undecidable comparison, or a
    /// search that runs into an infinite or undefined value: `ok` false, 0
    /// returned, and the varied detail holds the value it had when the call
    /// started, with the project calculated for it again.
    /// A null detail: 0 returned, nothing changed, `ok` not written.
    /// Exceptions of Calculate and of the detail accessors pass, with the
    /// varied detail as far as the search had brought it.
    double Calculate(DetailData* varied, DetailData* target, double tolerance, int maximumIterations, bool& ok);

private:
    enum class Step { Up, Down };

    double TargetValue() const { return m_target->GetDoubleValue(); }
    double Desired() const { return m_desired.GetDoubleValue(); }
    double StepFrom(double value, Step step) const;
    /// The outward walk; sets ok and the two end states.
    void FindStartValues(int maximumIterations, bool& ok, DetailData& a, DetailData& b);
    /// Puts the varied detail back to `original` and recalculates.
    void Restore(const DetailData& original);

    DetailData m_desired;
    DetailData* m_target = nullptr;
    DetailData* m_varied = nullptr;
    Project* m_project;
    /// Half-width of the region around zero where the walk changes its rule.
    const double m_band = 1e-5;
};

namespace WaterProject {

/// "arrangement/calculate.qbrutto" becomes true when the flow rate of any
/// feed 1 .. "arrangement/feed.count" was changed; the change marks of
/// those flow rates are cleared. Missing details are skipped (a missing
/// feed count counts as no feeds). Null: nothing.
AQUAPROJECT_EXPORT void InitCalculateQBrutto(iex::IEXProject* project);

} // namespace WaterProject
