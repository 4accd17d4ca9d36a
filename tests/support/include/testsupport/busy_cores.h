#pragma once
// Keeps every core of the machine busy while it lives: a thread a core,
// each spinning, so that a reading measured meanwhile runs as on a machine
// whose other cores are all at work (shared caches, memory bandwidth and a
// lower clock), not on an idle one.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace testsupport {

class BusyCores {
public:
    BusyCores() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long spins = 0;
                while (!m_stop.load(std::memory_order_relaxed)) spins = spins + 1;
            });
    }
    ~BusyCores() {
        m_stop = true;
        for (std::thread& thread : m_threads) thread.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace testsupport
