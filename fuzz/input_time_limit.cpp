// The processor time one input may take, linked into every fuzz target.
// libFuzzer's own -timeout counts wall time, which a busy machine stretches
// for every input alike; this counts what the input costs the process, so a
// slow input is a finding and a busy machine is none. The targets are linked
// with --wrap=LLVMFuzzerTestOneInput: libFuzzer calls the wrapper below,
// which arms a processor-time timer of the process before the target runs
// the input and disarms it after. When it fires, the input ends with a
// message scripts/fuzz.sh recognises and an abort, which libFuzzer reports
// with the stack of where the time went and keeps the input as a finding.
// AQUA_FUZZ_INPUT_SECONDS sets the limit in whole seconds; unset, there is
// none.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int __real_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

timer_t g_timer;
long g_seconds = 0; // 0: no limit

void OnLimit(int) {
    static const char kMessage[] = "\n==aqua-fuzz== ERROR: processor-time limit: one input took more than "
                                   "AQUA_FUZZ_INPUT_SECONDS\n";
    // Nothing to do when stderr is gone: the abort still reports the input.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
    std::abort();
}

// Reads the limit and makes the timer, once, on the thread that runs the
// inputs: the signal goes to that thread, so the stack shows the input's work.
void Start() {
    const char* text = std::getenv("AQUA_FUZZ_INPUT_SECONDS");
    if (text == nullptr) return;
    char* end = nullptr;
    errno = 0;
    const long seconds = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || seconds <= 0) {
        std::fprintf(stderr, "AQUA_FUZZ_INPUT_SECONDS is no positive number of seconds: %s\n", text);
        std::abort();
    }
    struct sigaction action = {};
    action.sa_handler = OnLimit;
    sigemptyset(&action.sa_mask);
    sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGXCPU;
    event._sigev_un._tid = gettid(); // glibc 2.36 names no field for SIGEV_THREAD_ID
    if (sigaction(SIGXCPU, &action, nullptr) != 0 || timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &g_timer) != 0) {
        std::perror("processor-time limit");
        std::abort();
    }
    g_seconds = seconds;
}

} // namespace

extern "C" int __wrap_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = (Start(), true);
    static_cast<void>(started);
    if (g_seconds == 0) return __real_LLVMFuzzerTestOneInput(data, size);
    itimerspec limit = {};
    limit.it_value.tv_sec = g_seconds;
    timer_settime(g_timer, 0, &limit, nullptr);
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    const itimerspec off = {};
    timer_settime(g_timer, 0, &off, nullptr);
    return result;
}
