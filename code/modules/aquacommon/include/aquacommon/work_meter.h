#pragma once
// One budget of work for one piece of outside input: a drawing, a project
// document. Bounding each dimension of an input on its own (elements,
// characters, fonts, ...) leaves the next dimension nobody counted to a
// hostile sender; a meter instead is charged by every loop whose number of
// trips grows with the input, wherever that loop sits, in units of work that
// are the same on every machine (never time). The budget follows from the
// size of the input, so what an input may cost grows with what it brings
// and nothing is ever refused for being large within the size bounds alone.
//
// A unit is about the work of reading one character or looking at one node
// of a tree; a reader charges a costlier step (a look-up in the catalogue,
// a new font, an edge a painter must trace) as the number of units it costs.
// Once the budget is spent every further charge fails: the reader stops
// where it is (a drawing keeps what it drew) or refuses the input (a load
// leaves the open project as it was), and says why once.
//
// The units are only as good as their prices. Beneath them the meter holds
// a ceiling of real processor time that holds whatever the prices: it reads
// the processor time of its thread (CLOCK_THREAD_CPUTIME_ID) now and then
// as it is charged, and once the reading has taken more than its allowance
// the meter is spent like a budget run out, and says so (OverTime). The
// allowance is kAllowanceFactor times what the budget's units are meant to
// cost (WorkRate::unitSeconds), at most the rate's fixed ceiling
// (WorkRate::ceilingSeconds), times kSlowBuildAllowance in a sanitizer's
// build and times AllowanceScale(). An honest reading never reaches it: a
// reading that does is work priced too low, which every check fails on.
//
// Beside it the meter holds a ceiling of memory, for what one library call
// keeps that no price saw (a graphics library that copies a clip's boxes
// at every call reached 4.5 GB for a drawing of 1 MB, a call at a time).
// Whenever it reads its clock it reads how much the process's resident
// memory of its own (not the pages of files it maps: fonts, libraries) has
// grown since the meter was made (MemoryBytes), and once that is more than
// its allowance the meter is spent too, and says so (OverMemory). The
// allowance is kAllowanceFactor times the bytes the budget's units may
// keep (WorkRate::unitBytes), plus kMemoryRoom for what a reader sets up
// whatever its budget. The growth is the process's: where readings run on
// several threads at once, each sees the others' growth too. The readings
// of this system run one at a time (a report's parts are transformed side
// by side without a meter; its drawings are drawn after, on one thread),
// and a reading's growth counts what it keeps of what it allocates, not
// what it frees again or what the process had free before. In the
// sanitizers' builds the meter reads instead the bytes their allocator has
// handed out and not taken back: it keeps what is freed in quarantine and
// hands that out again later, so their resident memory would show a
// reading's growth only where it needs fresh pages.
//
// How often the clock is read. Reading it takes 1.5 to 1.9 us of processor
// time, measured on a virtual machine busy with other builds (a system
// call: the C library's fast clocks do not serve a thread's time), reading
// the resident memory (one read of /proc/self/statm, kept open) 2 to 2.5
// us more. Both are read once kCheckUnits units have been charged since
// the last reading, each charge counting kUnitsPerCharge units besides its
// own, so once per 65,536 units and at least once per 16,384 charges. At
// honest prices (10 ns a unit for drawings, more for project loads) that
// is once in 0.65 ms of work or more: some 0.6 % of it (the report's
// conversion of 10,000 elements of BM_Converter reads both 750 times,
// some 3 ms of its 0.9 s). The cheapest charges
// measured (the calibration's rows at the largest budget) take 23 ns each,
// 16,384 of them 0.4 ms. A drawing of the largest budget reads the clock
// about 2,000 times (8 ms with its memory), the largest project of the
// storage tests some 50 times in its 0.08 s. A price a hundred times too
// low (a unit that costs a microsecond) is caught within 65 ms after the
// allowance; charges that carry nothing for a microsecond of work each
// within 16 ms.
#include <aquacommon/aquacommon_export.h>

#include <cmath>
#include <cstddef>
#include <limits>

namespace aquacommon {

/// How a budget follows from the size of an input: `perByte` units for each
/// byte, plus `base`, at most `cap`; and the processor time its units are
/// meant to cost, which sets the meter's ceiling (0: none).
struct WorkRate {
    double perByte;
    double base;
    double cap;
    /// The processor seconds one unit is meant to cost on the machines the
    /// prices were measured on; 0 for a meter without a ceiling of time.
    double unitSeconds = 0;
    /// The most processor seconds a reading at this rate may take, however
    /// large its budget (0: no more than its units allow).
    double ceilingSeconds = 0;
    /// The most bytes of memory one unit may keep, as the prices were set;
    /// 0 for a meter without a ceiling of memory.
    double unitBytes = 0;

    /// The budget of a reading of `bytes`: its bytes' units and the base, at
    /// most the cap.
    double Budget(double bytes) const noexcept { return std::fmin(cap, perByte * bytes + base); }
};

/// What the allowance of a meter is, times what its budget's units are meant
/// to cost: room for the dearest honest work per unit, for a machine busy
/// with other work and for the reader's set-up. Measured on the meter's own
/// clock on a machine busy with other builds: every row of the drawings'
/// calibration at the test's budget (16 million units, 0.64 s allowed) took
/// at most 0.31 s (19 ns a unit, twice the meant cost); at the largest
/// budget, where the drawings' ceiling of 4 s holds, at most 1.48 s (a
/// machine busy on every core stretches that two to three times); the largest
/// project of the storage tests, loaded into a fresh heap, 0.75 s of its
/// 10.8 s (41 ns a unit against the meant 30); the largest document a load
/// accepts (310,000 details in 33.4 MB) 2.1 to 3.6 s in a fresh process, of
/// the loads' ceiling of 16.1 s, the cap's units at four times their cost.
inline constexpr double kAllowanceFactor = 4;

/// The sanitizers' builds (the tests' debug build with the address and
/// undefined-behaviour sanitizers, and the fuzz build) run the readers many
/// times slower (the calibration test allows them 16 times the time a unit
/// may take); their allowance is this many times that of an ordinary build,
/// decided when the library is compiled.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr double kSlowBuildAllowance = 16;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr double kSlowBuildAllowance = 16;
#else
inline constexpr double kSlowBuildAllowance = 1;
#endif
#else
inline constexpr double kSlowBuildAllowance = 1;
#endif

/// The bytes every meter with a ceiling of memory may grow by besides what
/// its units may keep: what a reader sets up whatever its budget. Measured:
/// the views' reading of a drawing of the largest canvas (2048 x 2048
/// pixels, drawn, kept as a picture and as a bitmap), the text library set
/// up by it, grows the process by 33 MB; the report's first drawing of a
/// process by 2 MB.
inline constexpr double kMemoryRoom = 128.0 * (1 << 20);

class AQUACOMMON_EXPORT WorkMeter {
public:
    /// Units charged between two readings of the clock and the memory, and
    /// what each charge counts for besides its units (see the head of this
    /// file).
    static constexpr double kCheckUnits = 65536;
    static constexpr double kUnitsPerCharge = 4;

    /// A meter whose budget is rate.perByte × inputBytes + rate.base, at most
    /// rate.cap, and whose allowances of processor time and of memory follow
    /// from it (see Allowance and MemoryAllowance), counted from now.
    WorkMeter(std::size_t inputBytes, const WorkRate& rate) noexcept
        : m_budget(rate.Budget(static_cast<double>(inputBytes))),
          m_allowance(AllowanceOf(rate, m_budget)),
          m_memoryAllowance(MemoryAllowanceOf(rate, m_budget)) {
        if (std::isfinite(m_allowance)) m_start = ThreadSeconds();
        if (std::isfinite(m_memoryAllowance)) m_startBytes = MemoryBytes();
        if (std::isfinite(m_allowance) || std::isfinite(m_memoryAllowance)) m_untilCheck = kCheckUnits;
    }

    /// Charges `units` of work. False, now and at every later charge, when
    /// the budget does not hold them, or when the reading has taken more
    /// processor time or grown by more memory than its allowance: the work
    /// is not to be done. A charge that is no number or below 0 (made of a
    /// hostile input's numbers) spends the budget too.
    bool Charge(double units) noexcept {
        if (m_spent) return false;
        if (!(units >= 0) || units > m_budget - m_used) {
            m_spent = true;
            return false;
        }
        m_used += units;
        m_untilCheck -= units + kUnitsPerCharge;
        return m_untilCheck > 0 || WithinCeilings();
    }

    /// Counts `steps` steps of work done now that the reading charged before
    /// (a document charged whole before it is parsed and read): nothing is
    /// charged, but each step counts toward the next reading of the clock as
    /// a charge does (kUnitsPerCharge). False, now and at every later
    /// charge, once the meter is spent.
    bool Done(std::size_t steps) noexcept {
        if (m_spent) return false;
        m_untilCheck -= static_cast<double>(steps) * kUnitsPerCharge;
        return m_untilCheck > 0 || WithinCeilings();
    }

    /// Allows the reading `seconds` of processor time in all, counted from
    /// when the meter was made, in place of its allowance: the share of a
    /// larger allowance that the work before it (on another thread) left.
    /// The clock is read at the next charge. A meter without an allowance
    /// of processor time keeps none.
    void Reallow(double seconds) noexcept {
        if (!std::isfinite(m_allowance)) return;
        m_allowance = seconds > 0 ? seconds : 0;
        m_untilCheck = 0;
    }

    /// Whether a charge failed: the input asked more than its budget, or
    /// the reading took more than an allowance.
    bool Spent() const noexcept { return m_spent; }
    /// Whether it was the allowance of processor time that ran out.
    bool OverTime() const noexcept { return m_overTime; }
    /// Whether it was the allowance of memory that ran out.
    bool OverMemory() const noexcept { return m_overMemory; }
    /// True once, to the first who asks after the budget is spent: where
    /// several readers share a meter, one of them says why the input
    /// stopped, once.
    bool TakeReport() noexcept {
        if (!m_spent || m_reported) return false;
        m_reported = true;
        return true;
    }
    /// True once per notice (a bit of `notice`), to the first who asks:
    /// readers that share a meter say each refusal of the input once.
    bool TakeNotice(unsigned notice) noexcept {
        if (m_notices & notice) return false;
        m_notices |= notice;
        return true;
    }
    double Budget() const noexcept { return m_budget; }
    /// The units charged so far (those of a failed charge not included).
    double Used() const noexcept { return m_used; }
    /// The processor seconds the reading may take: kAllowanceFactor ×
    /// rate.unitSeconds × the budget, at most rate.ceilingSeconds, times
    /// kSlowBuildAllowance and AllowanceScale() as they were when the meter
    /// was made; infinite for a rate without unitSeconds or an endless
    /// budget.
    double Allowance() const noexcept { return m_allowance; }
    /// The bytes the process's memory (MemoryBytes) may grow by while the
    /// meter reads: kAllowanceFactor × rate.unitBytes × the budget, plus
    /// kMemoryRoom, times MemoryAllowanceScale() as it was when the meter
    /// was made; infinite for a rate without unitBytes or an endless
    /// budget.
    double MemoryAllowance() const noexcept { return m_memoryAllowance; }

    /// Scales the allowance of processor time of every meter made from now
    /// on in this process (1 unless set): the tests show that honest
    /// readings end the same on a machine half as fast (0.5). Not a setting
    /// of the product: a user's readings keep the allowance their rates
    /// give.
    static void SetAllowanceScale(double scale) noexcept;
    static double AllowanceScale() noexcept;
    /// Scales the allowance of memory of every meter made from now on in
    /// this process (1 unless set), for the tests of what a reading that
    /// grows beyond it does. Not a setting of the product either.
    static void SetMemoryAllowanceScale(double scale) noexcept;
    static double MemoryAllowanceScale() noexcept;
    /// The processor time this thread has taken, in seconds.
    static double ThreadSeconds() noexcept;
    /// The process's memory of its own in bytes: its resident pages less
    /// those of files and memory it shares (statm's resident less shared);
    /// in the sanitizers' builds the bytes their allocator has handed out
    /// and not taken back. NaN when it can't be read (no growth is then
    /// seen).
    static double MemoryBytes() noexcept;
    /// How many meters of this process have run out of their allowance of
    /// processor time or of memory so far: a check (a fuzz target, a test)
    /// fails when a reading it ran reached a ceiling, whichever reader it
    /// was.
    static unsigned long CeilingsReached() noexcept;

private:
    static double AllowanceOf(const WorkRate& rate, double budget) noexcept {
        if (!(rate.unitSeconds > 0) || !std::isfinite(budget)) return std::numeric_limits<double>::infinity();
        double own = kAllowanceFactor * rate.unitSeconds * budget;
        if (rate.ceilingSeconds > 0) own = std::fmin(rate.ceilingSeconds, own);
        return own * kSlowBuildAllowance * AllowanceScale();
    }
    static double MemoryAllowanceOf(const WorkRate& rate, double budget) noexcept {
        if (!(rate.unitBytes > 0) || !std::isfinite(budget)) return std::numeric_limits<double>::infinity();
        return (kAllowanceFactor * rate.unitBytes * budget + kMemoryRoom) * MemoryAllowanceScale();
    }

    /// Reads the clock and the memory: false, and the meter spent, when
    /// the reading took more than an allowance.
    bool WithinCeilings() noexcept;

    double m_budget;
    double m_used = 0;
    double m_allowance;
    double m_memoryAllowance;
    double m_start = 0;
    double m_startBytes = 0;
    double m_untilCheck = std::numeric_limits<double>::infinity();
    bool m_spent = false;
    bool m_overTime = false;
    bool m_overMemory = false;
    bool m_reported = false;
    unsigned m_notices = 0;
};

} // namespace aquacommon
