#pragma once
// main() of the benchmarks that need the toolkit initialised (fonts, images,
// XML, streams).
#include <aquacommon/work_meter.h>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cstdlib>
#include <cstring>

namespace bench {

/// Takes "--allowance_scale=X" out of the arguments and scales the ceiling of
/// processor time beneath every work meter by X: under an instruction
/// counter, which runs a program some fifty times slower, an honest reading
/// would reach it and stop early (e.g. --allowance_scale=100 under valgrind).
inline void TakeAllowanceScale(int& argc, char** argv) {
    constexpr const char* kFlag = "--allowance_scale=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) == 0) {
            const double scale = std::strtod(argv[i] + std::strlen(kFlag), nullptr);
            if (scale > 0) aquacommon::WorkMeter::SetAllowanceScale(scale);
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
}

/// Initialises the toolkit and runs the benchmarks the arguments select;
/// 1 when the toolkit can't be initialised or an argument is unknown.
inline int RunWithToolkit(int argc, char** argv) {
    wxInitializer init;
    if (!init.IsOk()) return 1;
    TakeAllowanceScale(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
