// The prices of drawing work (aquacommon/svg/svg_work.h) against what the
// work costs: for each kind of work a drawing can ask of its readers, a
// drawing of that kind read by the report and by the views until a budget
// of 16 million units runs out (an eighth of the largest, so the table costs
// seconds), each reading in a child process of its own. bench_svg_work
// prints the same table at the largest budget. The test measures processor
// time, which other work on the same cores stretches: ctest runs it alone
// (tests/CMakeLists.txt: SvgWorkCalibration).
#include <testsupport/drawing_work.h>
#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <iostream>

namespace {

namespace work = testsupport::work;

/// The budget of each reading.
constexpr aquacommon::WorkRate kRate{0, 16e6, 16e6};
/// What a unit may cost at most, and what a reading costs besides (a
/// picture of the drawing's size, the reader's set-up). Honest prices cost
/// some 10 ns a unit on a quiet machine, so the largest budget takes a
/// second or two; the ceiling leaves room for a busy machine (and for the
/// address sanitizer, whose debug build runs our share of the work some
/// twenty times slower). Before every kind was priced, rows took from 40
/// to 5,000 ns a unit.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSecondsPerUnit = 400e-9;
constexpr double kSecondsBesides = 3;
#else
constexpr double kSecondsPerUnit = 25e-9;
constexpr double kSecondsBesides = 0.15;
#endif

} // namespace

TEST(SvgWork, DISABLED_EveryKindOfWorkCostsAboutWhatItIsCharged) {
    testsupport::TempDir dir;
    // The font configuration and the text library, read once beforehand:
    // the children measure the readers, not the start of the process.
    const work::Kind warm{"warm-up", "<text x='10' y='20'>warm</text><rect width='5' height='5'/>", {}};
    std::ofstream(dir.File("warm.svg")) << work::Document(warm);
    work::Measure ignored;
    work::ReportReading("warm.svg", dir.Path().string(), warm, kRate, ignored);
    work::ViewReading("warm.svg", dir.Path().string(), warm, kRate, ignored);

    const double ceiling = kSecondsBesides + kRate.cap * kSecondsPerUnit;
    for (const work::Kind& kind : work::Kinds()) {
        SCOPED_TRACE(kind.name);
        std::ofstream(dir.File("drawing.svg")) << work::Document(kind);
        const work::Measure report = work::InChild(
            [&](work::Measure& m) { work::ReportReading("drawing.svg", dir.Path().string(), kind, kRate, m); }, 60);
        const work::Measure view = work::InChild(
            [&](work::Measure& m) { work::ViewReading("drawing.svg", dir.Path().string(), kind, kRate, m); }, 60);
        EXPECT_TRUE(report.done && view.done);
        EXPECT_LE(report.seconds, ceiling) << report.units << " units";
        EXPECT_LE(view.seconds, ceiling) << view.units << " units";
        std::cerr << kind.name << ": report " << report.seconds << " s for " << report.units / 1e6 << " M units, view "
                  << view.seconds << " s for " << view.units / 1e6 << " M units\n";
    }
}
