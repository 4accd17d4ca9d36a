#pragma once
// main() of the benchmarks that need the toolkit initialised (fonts, images,
// XML, streams).
#include <benchmark/benchmark.h>
#include <wx/init.h>

namespace bench {

/// Initialises the toolkit and runs the benchmarks the arguments select;
/// 1 when the toolkit can't be initialised or an argument is unknown.
inline int RunWithToolkit(int argc, char** argv) {
    wxInitializer init;
    if (!init.IsOk()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
