#pragma once
// Runs part of a test in a child process, so that what it does to a process
// (a resource limit, running out of descriptors, a crash, a hang) stays there
// and the test process carries on.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

namespace testsupport {

/// Forks; the child runs `body` and ends with its result as exit status (100
/// when it throws) without returning into the test. Returns that status, 128
/// plus the signal's number when a signal ended the child (139: SIGSEGV), or
/// -1 when there was no child.
inline int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        int status = 100;
        try {
            status = body();
        } catch (...) {
        }
        _exit(status);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// How a child ended, for a failure message: "exit 3", "signal 11 (Segmentation fault)".
inline std::string ChildStatusText(int status) {
    if (status < 0) return "no child";
    if (status > 128) return "signal " + std::to_string(status - 128) + " (" + strsignal(status - 128) + ")";
    return "exit " + std::to_string(status);
}

/// Sets one of the process's resource limits (both soft and hard), for use
/// in a child; false when it can't be set.
inline bool LimitResource(int resource, rlim_t value) {
    const rlimit limit{value, value};
    return setrlimit(resource, &limit) == 0;
}

} // namespace testsupport
