#pragma once
// Limits this process's address space to what it uses now plus some room:
// allocations beyond it, and new thread stacks, then fail. For death tests,
// whose child process is the one limited.
#include <sys/resource.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace testsupport {

/// False when the current size can't be read or the limit can't be set.
inline bool LimitAddressSpace(std::size_t roomKiB) {
    std::ifstream status("/proc/self/status");
    std::string line;
    unsigned long kib = 0;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) kib = std::stoul(line.substr(7));
    rlimit limit{};
    if (kib == 0 || getrlimit(RLIMIT_AS, &limit) != 0) return false;
    limit.rlim_cur = (kib + roomKiB) * 1024;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace testsupport
