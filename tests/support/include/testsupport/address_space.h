#pragma once
// Limits this process's address space to what it uses now plus some room:
// allocations beyond it, and new thread stacks, then fail. For death tests,
// whose child process is the one limited.
#include <malloc.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>

namespace testsupport {

/// Whether this build's address space can be limited: the sanitizers reserve
/// terabytes of it, more than any limit would leave.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kCanLimitAddressSpace = false;
#else
inline constexpr bool kCanLimitAddressSpace = true;
#endif

/// False when the current size can't be read or the limit can't be set.
/// Threads started from here on keep their heap in the process's one arena
/// of the C library's allocator (as OneHeapInChildren does for a child
/// started afresh): an arena of a thread's own reserves 64 MiB of address
/// space at once, so the room would be taken as much by when the threads of
/// a reading (the report's parts, the text library's font sorting) start
/// on a busy machine as by what they allocate.
inline bool LimitAddressSpace(std::size_t roomKiB) {
    mallopt(M_ARENA_MAX, 1);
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

/// While it lives, the processes this process starts (a death test's
/// child of the "threadsafe" style, which starts the test program afresh)
/// keep their heap in one arena of the C library's allocator. Else each
/// thread that allocates gets an arena of its own, and reserves 64 MiB of
/// address space for it at once: a reading that starts threads (the report's
/// parts, the text library's font sorting) would hold a limit of the address
/// space as much by when its threads start as by what it takes.
class OneHeapInChildren {
public:
    OneHeapInChildren() {
        const char* before = std::getenv(kVariable);
        m_had = before != nullptr;
        if (m_had) m_before = before;
        setenv(kVariable, "1", 1);
    }
    ~OneHeapInChildren() {
        if (m_had)
            setenv(kVariable, m_before.c_str(), 1);
        else
            unsetenv(kVariable);
    }
    OneHeapInChildren(const OneHeapInChildren&) = delete;
    OneHeapInChildren& operator=(const OneHeapInChildren&) = delete;

private:
    static constexpr const char* kVariable = "MALLOC_ARENA_MAX";
    bool m_had = false;
    std::string m_before;
};

/// Takes up the free blocks of this process's heap: what the tests before
/// freed, which a forked child inherits and would allocate from without
/// touching the limit of LimitAddressSpace. Afterwards the room is all a
/// load can take. For a child only: the blocks are never given back.
inline void TakeFreeHeap() {
    struct Block {
        Block* next;
    };
    // Blocks of the smallest size split every free block of the heap.
    constexpr std::size_t kBlockBytes = 32;
    std::size_t left = mallinfo2().fordblks;
    Block* chain = nullptr;
    for (; left >= kBlockBytes; left -= kBlockBytes) {
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
        if (block == nullptr) break;
        block->next = chain;
        chain = block;
    }
    // Kept where a leak check sees them reachable.
    static Block* volatile taken = nullptr;
    taken = chain;
    (void)taken;
}

} // namespace testsupport
