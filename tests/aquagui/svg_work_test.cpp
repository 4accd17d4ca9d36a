// The prices of drawing work (aquacommon/svg/svg_work.h) against what the
// work costs: for each kind of work a drawing can ask of its readers
// (testsupport/drawing_work.h), a drawing of that kind read by the report
// and by the views until a budget of 16 million units runs out or a bound
// ends it (an eighth of the largest budget, so the table costs seconds),
// each reading in a child process of its own. Each reading must take no
// more than what the units it was charged are worth, and end as its row
// says: by its budget, by the bound named, or not at all. bench_svg_work
// prints the same table at the largest budget.
//
// The test reads the examples and the rows of the matrix's sample (every
// value and at least two ways of every property, and the rows of the other
// groups that differ most; the sanitizer's build every tenth of them); the
// environment variable AQUA_SVG_WORK_ROWS chooses others: "all", or parts
// of row names separated by "|" (e.g. "fill / |clips / viewports").
//
// The test measures processor time, which other work on the same cores
// stretches: ctest runs it alone (tests/CMakeLists.txt: SvgWorkCalibration).
#include <testsupport/drawing_work.h>
#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <tuple>

namespace {

namespace work = testsupport::work;

/// What a unit may cost at most, and what a reading costs besides (a
/// picture of the drawing's size, the reader's set-up). Honest prices cost
/// some 10 ns a unit on a quiet machine, so the largest budget takes a
/// second or two; the ceiling leaves room for a busy machine (and for the
/// address sanitizer, whose debug build runs our share of the work some
/// twenty times slower). Before every kind was priced, rows took from 40
/// to 5,000 ns a unit.
/// The views besides make a canvas of the drawing's size, turn it into a
/// bitmap and paint it twice whatever the drawing holds (a bounded cost,
/// never charged: an empty drawing of the largest canvas takes 0.37 s, of a
/// million pixels 0.1 s).
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSecondsPerUnit = 400e-9;
constexpr double kSecondsBesides = 3;
constexpr double kSecondsPerCanvasPixel = 2e-6;
#else
constexpr double kSecondsPerUnit = 25e-9;
// A reading's set-up measured up to 0.3 s on two cores busy with other tests.
constexpr double kSecondsBesides = 0.25;
constexpr double kSecondsPerCanvasPixel = 100e-9;
#endif

/// Of the matrix's sample, the rows the test reads: the sanitizer's build
/// reads every tenth (with the examples), as all of the sample would take it
/// a quarter of an hour.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMatrixStride = 10;
#else
constexpr int kMatrixStride = 1;
#endif

/// The processor time a reading may take before its child is ended: four
/// times the ceiling of the whole budget, so a row priced far too low
/// fails without holding the test up.
unsigned CpuLimit() {
    const double largestCanvas = 2048.0 * 2048.0;
    return static_cast<unsigned>(std::ceil(
        4 * (kSecondsBesides + largestCanvas * kSecondsPerCanvasPixel + work::kTestRate.cap * kSecondsPerUnit)));
}

/// The processor time a reading may take for what it was charged.
double Allowed(const work::Measure& m) {
    return kSecondsBesides + m.canvasPixels * kSecondsPerCanvasPixel + m.units * kSecondsPerUnit;
}

/// The rows AQUA_SVG_WORK_ROWS asks for: empty for the sample, {""} for all.
std::vector<std::string> AskedRows() {
    const char* asked = std::getenv("AQUA_SVG_WORK_ROWS");
    if (!asked || !*asked) return {};
    if (std::string(asked) == "all") return {""};
    std::vector<std::string> parts;
    const std::string text(asked);
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('|', start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string Describe(const work::Measure& m) {
    return m.done ? std::to_string(m.seconds) + " s for " + std::to_string(m.units / 1e6) +
                        " M units, ended: " + work::ShortEnding(work::EndingOf(m)) + " (" + work::WarningsOf(m) + ")"
                  : "did not finish";
}

} // namespace

TEST(SvgWork, DISABLED_EveryKindOfWorkCostsAboutWhatItIsCharged) {
    testsupport::TempDir dir;
    // The font configuration and the text library, read once beforehand:
    // the children measure the readers, not the start of the process.
    const work::Kind warm{"warm-up", [] { return "<text x='10' y='20'>warm</text><rect width='5' height='5'/>"; }, {}};
    std::ofstream(dir.File("warm.svg")) << work::Document(warm);
    work::Measure ignored;
    work::ReportReading("warm.svg", dir.Path().string(), warm, work::kTestRate, ignored);
    work::ViewReading("warm.svg", dir.Path().string(), warm, work::kTestRate, ignored);

    const std::vector<std::string> asked = AskedRows();
    const auto started = std::chrono::steady_clock::now();
    int rows = 0, matrixSample = 0;
    for (const work::Kind& kind : work::Kinds()) {
        if (!asked.empty() ? !work::Wanted(kind, asked)
                           : !kind.sampled || (kind.matrix && matrixSample++ % kMatrixStride != 0))
            continue;
        SCOPED_TRACE(kind.name);
        ++rows;
        std::ofstream(dir.File("drawing.svg")) << work::Document(kind);
        // A reading beyond what it may cost is measured twice more and
        // judged by its quickest: on a machine busy with other work a
        // reading of a fraction of a second now and then takes half as long
        // again, while one priced too low is beyond it every time.
        const auto measure = [&](auto&& read) {
            work::Measure best;
            for (int attempt = 0; attempt < 3; ++attempt) {
                const work::Measure m = work::InChild(read, CpuLimit());
                if (attempt == 0 || (m.done && (!best.done || m.seconds < best.seconds))) best = m;
                if (best.done && best.seconds <= Allowed(best)) break;
            }
            return best;
        };
        const work::Measure report = measure([&](work::Measure& m) {
            work::ReportReading("drawing.svg", dir.Path().string(), kind, work::kTestRate, m);
        });
        const work::Measure view = measure(
            [&](work::Measure& m) { work::ViewReading("drawing.svg", dir.Path().string(), kind, work::kTestRate, m); });
        std::cerr << kind.name << ": report " << Describe(report) << "; view " << Describe(view) << "\n";
        EXPECT_TRUE(report.done) << "the report's reading did not finish within " << CpuLimit()
                                 << " s of processor time";
        EXPECT_TRUE(view.done) << "the views' reading did not finish within " << CpuLimit() << " s of processor time";
        // A reading may cost what it was charged, whatever ended it, and
        // ends as its row says.
        for (const auto& [reader, m, expected] :
             {std::tuple{"report", &report, &kind.report}, std::tuple{"view", &view, &kind.view}}) {
            if (!m->done) continue;
            EXPECT_LE(m->seconds, Allowed(*m)) << reader << ": " << m->units / 1e6 << " M units";
            EXPECT_TRUE(work::EndedAs(*m, *expected))
                << reader << ": expected to end: " << work::ShortEnding(*expected)
                << "; it ended: " << work::ShortEnding(work::EndingOf(*m)) << " (" << work::WarningsOf(*m) << ")";
            // Whatever else it said: a reading that reached the ceiling of
            // processor time beneath its meter is work priced too low.
            EXPECT_EQ(work::WarningsOf(*m).find("ceiling"), std::string::npos)
                << reader << ": the reading reached its ceiling of processor time";
        }
    }
    if (!asked.empty()) {
        EXPECT_GT(rows, 0) << "AQUA_SVG_WORK_ROWS names no row";
    }
    std::cerr << rows << " rows in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s\n";
}
