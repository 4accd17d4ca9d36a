#pragma once
// Scales the allowance of processor time of every meter of work made while
// it lives (aquacommon::WorkMeter::SetAllowanceScale), then sets it back: at
// 0.5 a reading has the time it would have on a machine twice as slow.
#include <aquacommon/work_meter.h>

namespace testsupport {

class AllowanceScale {
public:
    explicit AllowanceScale(double scale) : m_before(aquacommon::WorkMeter::AllowanceScale()) {
        aquacommon::WorkMeter::SetAllowanceScale(scale);
    }
    ~AllowanceScale() { aquacommon::WorkMeter::SetAllowanceScale(m_before); }
    AllowanceScale(const AllowanceScale&) = delete;
    AllowanceScale& operator=(const AllowanceScale&) = delete;

private:
    double m_before;
};

/// The scales at which an honest reading must end as it would without a
/// ceiling: its allowance as given, and halved.
inline constexpr double kHonestScales[] = {1.0, 0.5};

} // namespace testsupport
