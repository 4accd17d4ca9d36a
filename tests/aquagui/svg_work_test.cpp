// The prices of drawing work (aquacommon/svg/svg_work.h) against what the
// work costs: for each kind of work a drawing can ask of its readers
// (testsupport/drawing_work.h), a drawing of that kind read by the report
// (to the document written) and by the views until a budget of 16 million
// units runs out or a bound ends it (an eighth of the largest budget, so
// the table costs seconds), each reading in a child process of its own.
// Each reading must take no more than what the units it was charged are
// worth (kSecondsPerUnit a unit, and kSecondsBesides and the views' canvas
// besides), and end as its row says: by its budget, by the bound named, or
// not at all. Each row is read at a smaller budget too (a sixteenth, or a
// quarter of the units of a reading a bound ended before), and the
// processor time a unit took between the two readings (the slope: what a
// reading costs besides its units falls out of it) must stay within what a
// unit may cost on this machine: no more than kReferenceShare times what a
// unit of the reference row costs here, measured when the test begins and
// again beside a row beyond it, so that a kind of work priced at half of
// what it costs fails on any machine (SvgWork.WorkPricedAtHalfItsCostFails
// shows it, judged by the slope alone). bench_svg_work prints the same
// table at the largest budget.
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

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

/// What a unit may cost between a row's readings at its two budgets, on
/// the machine the test runs on: at most this many times what a unit of the
/// reference row (kReferenceRow) costs there, read precisely. That row's
/// views cost most a unit of all rows, quiet or busy (some 11 ns where the
/// prices were measured, on a quiet machine, where the letters and marks of
/// the other direction by turns cost 9 ns; 24 to 38 ns on a machine busy
/// with builds on every core, where those took 14 to 24 ns and the dearest
/// other rows 30 ns), so that every honest row is within it, and a row
/// whose work is priced at half of what it costs, where a unit costs what it
/// is meant to, is beyond it on any machine, fast or slow, quiet or busy:
/// the reference read twice for the units it is charged once costs twice
/// what it costs (SvgWork.WorkPricedAtHalfItsCostFails). What a unit costs
/// in seconds is held by the time a reading may take (Allowed).
constexpr double kReferenceShare = 1.5;
/// A square of half opacity over the largest canvas, drawn through
/// references until the budget is spent: the views' reading of it (the
/// area they paint) is the reference of what a unit costs.
const char* const kReferenceRow = "area / solid / 2048";
#if defined(__SANITIZE_ADDRESS__)
/// The sanitizer's build, whose slowing differs from one kind of work to
/// another, holds the slope to what its readings may cost a unit, and to
/// nothing else.
constexpr double kSlopePerUnit = 400e-9;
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

/// One reader's readings of a row: at the test's budget and, where it is
/// needed, at a smaller one (work::LowerRate), and the slope between them
/// (NaN: not told). Where that slope is not clearly within what a unit may
/// cost, the readings at four times those budgets (`precise`), whose slope
/// is the one judged.
struct Readings {
    work::Measure lower;
    work::Measure upper;
    double slope = std::nan("");
    std::optional<std::pair<work::Measure, work::Measure>> precise;
};

/// The budget at which a slope not clearly within what a unit may cost is
/// told again: four times the test's, half the largest.
constexpr aquacommon::WorkRate kPreciseRate{0,
                                            4 * work::kTestRate.cap,
                                            4 * work::kTestRate.cap,
                                            work::kTestRate.unitSeconds,
                                            work::kTestRate.ceilingSeconds,
                                            work::kTestRate.unitBytes};

#if !defined(__SANITIZE_ADDRESS__)
/// The row named `name`.
work::Kind RowNamed(const std::string& name) {
    for (work::Kind& kind : work::Kinds())
        if (kind.name == name) return kind;
    return {};
}

/// What a unit of the reference row's views costs on this machine now,
/// read precisely at its price (the quickest of two readings at each of the
/// precise budgets, in a folder of their own); NaN when it could not be
/// told.
double MeasureReference() {
    testsupport::TempDir dir;
    const work::Kind kind = RowNamed(kReferenceRow);
    if (kind.name.empty()) return std::nan("");
    std::ofstream(dir.File("reference.svg")) << work::Document(kind);
    const auto at = [&](const aquacommon::WorkRate& rate) {
        return work::InChild(
            [&](work::Measure& m) { work::ViewReading("reference.svg", dir.Path().string(), kind, rate, m); },
            CpuLimit());
    };
    work::Measure lower, upper;
    for (int reading = 0; reading < 2; ++reading) {
        const work::Measure u = at(kPreciseRate);
        if (u.done && (!upper.done || u.seconds < upper.seconds)) upper = u;
        if (!upper.done) break;
        const work::Measure l = at(work::LowerRate(kPreciseRate, upper.units));
        if (l.done && (!lower.done || l.seconds < lower.seconds)) lower = l;
    }
    return work::Slope(lower, upper);
}

/// The reference the rows are judged by: measured when it is first asked
/// for, and again beside a row beyond it (a machine busy with other work
/// stretches some kinds of work more than others, and its load changes).
double g_reference = std::nan("");

double ReferenceSlope() {
    if (std::isnan(g_reference)) g_reference = MeasureReference();
    return g_reference;
}

/// What a unit may cost for a row beyond it: the reference is read again
/// beside it, as the machine is now, and the larger of the two readings
/// judges it (the rows after it are judged by the new reading).
double SlopePerUnitReadAgain() {
    const double again = MeasureReference();
    std::cerr << kReferenceRow << " read again: " << again * 1e9 << " ns a unit\n";
    if (!std::isfinite(again)) return kReferenceShare * g_reference;
    const double perUnit = kReferenceShare * std::max(g_reference, again);
    g_reference = again;
    return perUnit;
}
#endif

/// What a unit may cost between a row's readings on this machine:
/// kReferenceShare times what a unit of the reference costs here (but in
/// the sanitizer's build).
double SlopePerUnit() {
#if defined(__SANITIZE_ADDRESS__)
    return kSlopePerUnit;
#else
    return kReferenceShare * ReferenceSlope();
#endif
}

/// A slope from the readings at the test's budget is told to a quarter (a
/// reading of a fifth of a second, of which the views' canvas may be half):
/// it passes there only when it is within this share of what a unit may
/// cost, else it is told again at the precise budgets, to a few per cent,
/// and judged there. So no reading's noise lets a slope beyond what a unit
/// may cost pass, and a slope is given no room besides.
constexpr double kClearlyWithin = 0.75;

/// The most the slope can be, from the reading at the test's budget alone:
/// the reading at the smaller budget took no time and was charged all of
/// that budget. NaN when that leaves too few units to tell.
double SlopeBound(const work::Measure& upper) {
    const work::Measure spentNothing{.done = true, .units = work::LowerRate(work::kTestRate, upper.units).cap};
    return work::Slope(spentNothing, upper);
}

/// Whether the units of the reading at the test's budget beyond those of
/// the one at the smaller budget cost what they are worth (or those of the
/// precise readings, where they were taken): at most `share` of what a unit
/// may cost (`perUnit`).
bool SlopeWithin(const Readings& r, double share = 1, double perUnit = SlopePerUnit()) {
    if (std::isnan(r.slope)) return true;
    const auto& [lower, upper] = r.precise ? *r.precise : std::pair(r.lower, r.upper);
    return upper.seconds - lower.seconds <= share * perUnit * (upper.units - lower.units);
}

/// A reader's readings of a row, each in a child: `read(rate, measure)`.
/// The reading at the smaller budget is taken only when the one at the
/// test's budget does not show by itself that the slope is clearly within
/// what a unit may cost (most readings of the report, which cost little
/// besides their units, do). Readings beyond what they may cost are taken
/// twice more and each budget's quickest judged: on a machine busy with
/// other work a reading of a fraction of a second now and then takes half
/// as long again, while work priced too low is beyond it every time. A
/// slope not clearly within (kClearlyWithin) is told again at four times
/// both budgets, twice at most, and judged there.
template <class Read>
Readings Measured(const work::Kind& kind, Read&& read) {
    Readings r;
    const auto quickest = [&](work::Measure& best, const aquacommon::WorkRate& rate, bool first) {
        const work::Measure m = work::InChildren(
            kind, [&](work::Measure& into) { read(rate, into); }, CpuLimit());
        if (first || (m.done && (!best.done || m.seconds < best.seconds))) best = m;
    };
    const double clearly = kClearlyWithin * SlopePerUnit();
    for (int attempt = 0; attempt < 3; ++attempt) {
        quickest(r.upper, work::kTestRate, attempt == 0);
        if (!r.upper.done) break;
        if (SlopeBound(r.upper) <= clearly) {
            r.slope = std::nan("");
        } else {
            quickest(r.lower, work::LowerRate(work::kTestRate, r.upper.units), !r.lower.done);
            r.slope = work::Slope(r.lower, r.upper);
        }
        if (r.upper.seconds > Allowed(r.upper)) continue;
        if (SlopeWithin(r, kClearlyWithin)) return r;
        if (SlopeWithin(r)) break; // within, not clearly: told precisely
    }
    if (!r.upper.done || std::isnan(r.slope)) return r;
    Readings precise;
    for (int attempt = 0; attempt < 2; ++attempt) {
        quickest(precise.upper, kPreciseRate, attempt == 0);
        if (!precise.upper.done) break;
        quickest(precise.lower, work::LowerRate(kPreciseRate, precise.upper.units), attempt == 0);
        precise.slope = work::Slope(precise.lower, precise.upper);
        if (std::isnan(precise.slope) || SlopeWithin(precise)) break;
    }
    if (!std::isnan(precise.slope)) {
        r.precise = std::pair(precise.lower, precise.upper);
        r.slope = precise.slope;
    }
    return r;
}

/// The report's readings of `kind`, its drawing written to "drawing.svg" in
/// `dir`.
Readings ReportReadingsOf(const work::Kind& kind, const testsupport::TempDir& dir) {
    return Measured(kind, [&](const aquacommon::WorkRate& rate, work::Measure& m) {
        work::ReportReading("drawing.svg", dir.Path().string(), kind, rate, m);
    });
}

/// The views' reading of `kind` at `rate`, its drawing written to
/// "drawing.svg" in `dir`.
void ViewReadingOf(const work::Kind& kind, const testsupport::TempDir& dir, const aquacommon::WorkRate& rate,
                   work::Measure& m) {
    work::ViewReading("drawing.svg", dir.Path().string(), kind, rate, m);
}

/// The views' readings of `kind`, its drawing written to "drawing.svg" in
/// `dir`.
Readings ViewReadingsOf(const work::Kind& kind, const testsupport::TempDir& dir) {
    return Measured(kind,
                    [&](const aquacommon::WorkRate& rate, work::Measure& m) { ViewReadingOf(kind, dir, rate, m); });
}

/// The font configuration and the text library, read once beforehand: the
/// children measure the readers, not the start of the process.
void WarmUp(const testsupport::TempDir& dir) {
    const work::Kind warm{"warm-up", [] { return "<text x='10' y='20'>warm</text><rect width='5' height='5'/>"; }, {}};
    std::ofstream(dir.File("warm.svg")) << work::Document(warm);
    work::Measure ignored;
    work::ReportReading("warm.svg", dir.Path().string(), warm, work::kTestRate, ignored);
    work::ViewReading("warm.svg", dir.Path().string(), warm, work::kTestRate, ignored);
}

std::string Describe(const Readings& r) {
    const work::Measure& m = r.upper;
    if (!m.done) return "did not finish";
    const std::string slope = r.precise ? "slope " + std::to_string(r.slope * 1e9) + " ns/unit from " +
                                              std::to_string(r.precise->first.units / 1e6) + " to " +
                                              std::to_string(r.precise->second.units / 1e6) + " M units"
                              : !std::isnan(r.slope) ? "slope " + std::to_string(r.slope * 1e9) + " ns/unit from " +
                                                           std::to_string(r.lower.units / 1e6) + " M units"
                              : !std::isnan(SlopeBound(m))
                                  ? "slope at most " + std::to_string(SlopeBound(m) * 1e9) + " ns/unit"
                                  : std::string("no slope");
    return std::to_string(m.seconds) + " s for " + std::to_string(m.units / 1e6) + " M units, " + slope +
           ", ended: " + work::ShortEnding(work::EndingOf(m)) + " (" + work::WarningsOf(m) + ")";
}

} // namespace

TEST(SvgWork, DISABLED_EveryKindOfWorkCostsAboutWhatItIsCharged) {
    testsupport::TempDir dir;
    WarmUp(dir);
#if !defined(__SANITIZE_ADDRESS__)
    ASSERT_TRUE(std::isfinite(ReferenceSlope())) << kReferenceRow << ": no slope of its views";
    std::cerr << kReferenceRow << ": its views take " << ReferenceSlope() * 1e9 << " ns a unit here; a unit may cost "
              << SlopePerUnit() * 1e9 << " ns\n";
#endif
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
        const Readings report = ReportReadingsOf(kind, dir);
        const Readings view = ViewReadingsOf(kind, dir);
        std::cerr << kind.name << ": report " << Describe(report) << "; view " << Describe(view) << "\n";
        // A reading may cost what it was charged, whatever ended it, and
        // ends as its row says; the work its units pay for costs what a
        // unit may.
        for (const auto& [reader, r, expected] :
             {std::tuple{"report", &report, &kind.report}, std::tuple{"view", &view, &kind.view}}) {
            const work::Measure& m = r->upper;
            EXPECT_TRUE(m.done) << reader << ": the reading did not finish within " << CpuLimit()
                                << " s of processor time";
            if (!m.done) continue;
            EXPECT_LE(m.seconds, Allowed(m)) << reader << ": " << m.units / 1e6 << " M units";
            double perUnit = SlopePerUnit();
            const Readings* judged = r;
#if !defined(__SANITIZE_ADDRESS__)
            // Beyond: judged again by the reference read beside it, as the
            // machine is now (and the rows after it so). Still beyond, the
            // row is read again, twice at most: a row whose whole work is a
            // tenth of a second (the views' text replacement: 36 ms between
            // its readings, told in ticks of 4 ms) was read once at 15.7 ns
            // a unit where 12.4 were allowed, on a machine whose speed
            // changed by the second. Work priced too low is beyond at every
            // reading.
            if (!SlopeWithin(*r)) perUnit = SlopePerUnitReadAgain();
            // A reading again takes the first's place in the judgement of
            // the slope only where it is as whole as the first must be.
            Readings again[2];
            for (int time = 0; time < 2 && !SlopeWithin(*judged, 1, perUnit); ++time) {
                again[time] = r == &report ? ReportReadingsOf(kind, dir) : ViewReadingsOf(kind, dir);
                std::cerr << kind.name << ": " << reader << " read again: " << Describe(again[time]) << "\n";
                const work::Measure& a = again[time].upper;
                if (a.done && a.seconds <= Allowed(a) && work::EndedAs(a, *expected) &&
                    work::WarningsOf(a).find("ceiling") == std::string::npos)
                    judged = &again[time];
            }
#endif
            const auto& [lower, upper] = judged->precise ? *judged->precise : std::pair(judged->lower, judged->upper);
            EXPECT_TRUE(SlopeWithin(*judged, 1, perUnit))
                << reader << ": " << judged->slope * 1e9 << " ns a unit from " << lower.units / 1e6 << " to "
                << upper.units / 1e6 << " M units (" << lower.seconds << " s to " << upper.seconds
                << " s), where a unit may cost " << perUnit * 1e9 << " ns";
            EXPECT_TRUE(work::EndedAs(m, *expected))
                << reader << ": expected to end: " << work::ShortEnding(*expected)
                << "; it ended: " << work::ShortEnding(work::EndingOf(m)) << " (" << work::WarningsOf(m) << ")";
            // Whatever else it said: a reading that reached a ceiling
            // beneath its meter (of processor time, or of memory) is work
            // priced too low.
            EXPECT_EQ(work::WarningsOf(m).find("ceiling"), std::string::npos)
                << reader << ": the reading reached a ceiling beneath its meter (" << work::WarningsOf(m) << ")";
        }
    }
    if (!asked.empty()) {
        EXPECT_GT(rows, 0) << "AQUA_SVG_WORK_ROWS names no row";
    }
    std::cerr << rows << " rows in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s\n";
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(SvgWork, DISABLED_WorkPricedAtHalfItsCostFails) {
    // The reference row, its readings each done twice for the units they are
    // charged once: its work priced at half of what it costs. Measured as
    // every row is, and judged by its slope alone (what it takes besides its
    // units, which the time a reading may take also holds, falls out of
    // it) against the reference read again beside it, as a row beyond is,
    // it fails on any machine: a unit may cost at most kReferenceShare times
    // what a unit of this row costs at its price on the machine, and at half
    // its price it costs twice that.
    testsupport::TempDir dir;
    WarmUp(dir);
    const double atItsPrice = ReferenceSlope();
    ASSERT_TRUE(std::isfinite(atItsPrice)) << kReferenceRow << ": no slope of its views";
    work::Kind row = RowNamed(kReferenceRow);
    ASSERT_TRUE(row.sampled);
    std::ofstream(dir.File("drawing.svg")) << work::Document(row);
    row.passes = 2;
    const Readings halved = ViewReadingsOf(row, dir);
    std::cerr << row.name << " at half its price: view " << Describe(halved) << "\n";
    ASSERT_TRUE(halved.upper.done);
    ASSERT_FALSE(std::isnan(halved.slope)) << row.name << ": no slope at half its price (" << Describe(halved) << ")";
    const double perUnit = SlopePerUnitReadAgain();
    EXPECT_FALSE(SlopeWithin(halved, 1, perUnit))
        << row.name << ": at half its price its views' slope passed (" << Describe(halved) << "); at its price a unit "
        << "takes " << atItsPrice * 1e9 << " ns, and may take " << perUnit * 1e9 << " ns";
}
#endif
