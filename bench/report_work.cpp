// The table of the report's prices against what the work costs
// (testsupport/report_work.h): for each kind of work, a part of that work
// alone read until its meter runs out at two budgets, each reading in a
// process of its own (the quicker of two), and the processor time a unit
// took between them. A row whose slope is far from the others' is a price
// to measure again (aquacommon/report/report_work.h).
//   bench_report_work              every row at 8 and 32 million units
//   bench_report_work UNITS NAME.. the rows named, the upper budget UNITS
#include <testsupport/report_work.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/init.h>

int main(int argc, char** argv) {
    wxInitializer wx;
    namespace rw = testsupport::reportwork;
    double upperUnits = 32e6;
    int first = 1;
    if (argc > 1 && std::atof(argv[1]) > 0) {
        upperUnits = std::atof(argv[1]);
        first = 2;
    }
    std::printf("%-22s %9s %8s %8s %6s %8s %9s  %s\n", "row", "units_M", "lower_s", "upper_s", "pages", "peak_MB",
                "ns/unit", "price");
    for (const rw::Row& row : rw::Rows()) {
        bool chosen = first >= argc;
        for (int i = first; i < argc; ++i) chosen = chosen || row.name.find(argv[i]) != std::string::npos;
        if (!chosen) continue;
        const auto best = [&](double units) {
            rw::Measure best;
            for (int reading = 0; reading < 2; ++reading) {
                const rw::Measure m = rw::InChild(row, units, 120);
                if (m.done && (!best.done || m.seconds < best.seconds)) best = m;
            }
            return best;
        };
        const rw::Measure upper = best(upperUnits), lower = best(upperUnits / 4);
        std::printf("%-22s %9.1f %8.3f %8.3f %6d %8.0f %9.2f  %s%s\n", row.name.c_str(), upper.units / 1e6,
                    lower.seconds, upper.seconds, upper.pages, static_cast<double>(upper.peakKiB) / 1024,
                    rw::Slope(lower, upper) * 1e9, row.price.c_str(),
                    !upper.cut         ? " (not cut)"
                    : upper.overTime   ? " (ceiling of time)"
                    : upper.overMemory ? " (ceiling of memory)"
                                       : "");
        std::fflush(stdout);
    }
    return 0;
}
