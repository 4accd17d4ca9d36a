#include <aquacommon/work_meter.h>

#include <time.h>

#include <atomic>

namespace aquacommon {

namespace {

std::atomic<double> g_allowanceScale{1.0};
std::atomic<unsigned long> g_ceilingsReached{0};

} // namespace

void WorkMeter::SetAllowanceScale(double scale) noexcept { g_allowanceScale.store(scale); }

double WorkMeter::AllowanceScale() noexcept { return g_allowanceScale.load(); }

unsigned long WorkMeter::CeilingsReached() noexcept { return g_ceilingsReached.load(); }

double WorkMeter::ThreadSeconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool WorkMeter::InTime() noexcept {
    m_untilCheck = kCheckUnits;
    if (ThreadSeconds() - m_start <= m_allowance) return true;
    m_spent = m_overTime = true;
    g_ceilingsReached.fetch_add(1);
    return false;
}

} // namespace aquacommon
