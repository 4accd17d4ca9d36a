#pragma once
// Shared measuring of the PDF benchmarks: time and size per page of a
// document built `pages` pages long, reported as Google Benchmark counters.
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

namespace bench {

/// Runs `build()` (which returns the document's size in bytes) once per
/// iteration and sets the counters ms_per_page and bytes_per_page.
template <class Build>
void MeasurePages(benchmark::State& state, int pages, Build build) {
    std::size_t bytes = 0;
    double milliseconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bytes = build();
        benchmark::DoNotOptimize(bytes);
        milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms_per_page"] = milliseconds / (static_cast<double>(state.iterations()) * pages);
    state.counters["bytes_per_page"] = static_cast<double>(bytes) / pages;
}

} // namespace bench
