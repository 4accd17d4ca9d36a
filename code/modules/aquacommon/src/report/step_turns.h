#pragma once

#include <aquacommon/report/report_work.h>

#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace aquacommon::report {

/// Hands the parts' steps out in order, to the threads they run on and to
/// a part run apart (the general part's on the caller's thread), so that
/// the parts whose steps run at once weigh no more together than
/// kStepsAtOnceBytes, or one runs alone (a step's document weighs some 18
/// bytes of memory for each byte its part weighs). A thread that ends a
/// step takes the next part before any that waits, so that a part that had
/// to wait runs where the memory of the last one went back to the heap: the
/// allocator keeps what a thread freed for that thread. A step waits before
/// its clock starts, so that waiting costs it no processor time, and none
/// waits for anything while it runs, so that every part gets its turn.
class StepTurns {
public:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    /// The parts handed out, in their order, and what every part weighs.
    StepTurns(std::vector<std::size_t> order, std::vector<double> bytes)
        : m_order(std::move(order)), m_bytes(std::move(bytes)) {}

    /// Ends the step of part `ended` (kNone for none) and waits for the next
    /// part this thread is to run; kNone when none is left.
    std::size_t Next(std::size_t ended) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (ended != kNone) EndLocked(ended);
        for (;;) {
            if (m_next == m_order.size()) return kNone;
            const std::size_t part = m_order[m_next];
            if (FitsLocked(part)) {
                ++m_next;
                BeginLocked(part);
                return part;
            }
            m_changed.wait(lock);
        }
    }

    /// Waits until the step of `part`, not among those handed out, may run.
    void Begin(std::size_t part) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return FitsLocked(part); });
        BeginLocked(part);
    }

    /// The step of `part`, begun through Begin, has ended.
    void End(std::size_t part) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        EndLocked(part);
    }

private:
    bool FitsLocked(std::size_t part) const {
        return m_running == 0 || m_held + m_bytes[part] <= aquacommon::report::kStepsAtOnceBytes;
    }
    void BeginLocked(std::size_t part) {
        ++m_running;
        m_held += m_bytes[part];
    }
    void EndLocked(std::size_t part) {
        --m_running;
        m_held = m_running == 0 ? 0 : m_held - m_bytes[part];
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::vector<std::size_t> m_order;
    const std::vector<double> m_bytes;
    std::size_t m_next = 0;
    std::size_t m_running = 0;
    double m_held = 0;
};

} // namespace aquacommon::report
