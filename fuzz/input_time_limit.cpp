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
//
// The same wrapper judges each input's processor time against its work
// (work_price.h): the time is measured around the target's call and
// compared with the price the target set for the units it was charged (its
// size in bytes when it charged none). The process's time also counts what
// the sanitizers' allocator does now and then from within some allocation
// (draining its quarantine of freed blocks, giving memory back to the
// system), a pause of up to some tenths of a second whichever input it falls
// in: an input beyond its price is run once more, and is a finding only when
// that run is beyond its price too. Work that the input itself makes costly
// costs the same again. With AQUA_FUZZ_REPORT set, every input's seconds and
// units are written to standard error, for measuring a price.
#include "work_price.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int __real_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

timer_t g_timer;
long g_seconds = 0; // 0: no limit

bool g_priced = false;
fuzzsupport::WorkPrice g_price{};
// What the current input was charged, and whether it was charged at all.
double g_units = 0.0;
bool g_charged = false;

double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One run of the target on the input, under the processor-time limit: its
// result, and the processor seconds it took.
struct Run {
    int result;
    double seconds;
};

Run Measured(const std::uint8_t* data, std::size_t size) {
    g_units = 0.0;
    g_charged = false;
    if (g_seconds > 0) {
        itimerspec limit = {};
        limit.it_value.tv_sec = g_seconds;
        timer_settime(g_timer, 0, &limit, nullptr);
    }
    const double start = ProcessorSeconds();
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    const double seconds = ProcessorSeconds() - start;
    if (g_seconds > 0) {
        const itimerspec off = {};
        timer_settime(g_timer, 0, &off, nullptr);
    }
    return {result, seconds};
}

// The units of the run just made: those charged, or the input's bytes when
// the target charged none.
double Units(std::size_t size) { return g_charged ? g_units : static_cast<double>(size); }

// What the units of the run just made allow.
double Allowed(std::size_t size) { return g_price.seconds + g_price.perUnit * Units(size); }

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

namespace fuzzsupport {

void SetWorkPrice(WorkPrice price) {
    g_price = price;
    g_priced = true;
}

void ChargeInput(double units) {
    g_units += units;
    g_charged = true;
}

} // namespace fuzzsupport

extern "C" int __wrap_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = (Start(), true);
    static_cast<void>(started);
    // With AQUA_FUZZ_REPORT set, each input's figures, for measuring a price.
    static const bool report = std::getenv("AQUA_FUZZ_REPORT") != nullptr;
    const Run first = Measured(data, size);
    if (report)
        std::fprintf(stderr, "==aqua-fuzz== input: %zu bytes, %.4f s for %.0f units (%.1f ns a unit)\n", size,
                     first.seconds, Units(size), first.seconds / std::max(1.0, Units(size)) * 1e9);
    if (!g_priced || first.seconds <= Allowed(size)) return first.result;
    const Run again = Measured(data, size);
    const double allowed = Allowed(size);
    if (again.seconds <= allowed) return again.result;
    std::fprintf(stderr,
                 "\n==aqua-fuzz== ERROR: work beyond its price: %.3f s of processor time (%.3f s run again) for %.0f "
                 "units (%s), which allow %.3f s (%g s + %g s a unit)\n",
                 first.seconds, again.seconds, Units(size), g_charged ? "charged" : "bytes", allowed, g_price.seconds, g_price.perUnit);
    std::abort();
}
