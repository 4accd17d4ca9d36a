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
#include <cmath>
#include <cstddef>

namespace aquacommon {

/// How a budget follows from the size of an input: `perByte` units for each
/// byte, plus `base`, at most `cap`.
struct WorkRate {
    double perByte;
    double base;
    double cap;
};

class WorkMeter {
public:
    /// A meter whose budget is rate.perByte × inputBytes + rate.base, at most
    /// rate.cap.
    WorkMeter(std::size_t inputBytes, const WorkRate& rate) noexcept
        : m_budget(std::fmin(rate.cap, rate.perByte * static_cast<double>(inputBytes) + rate.base)) {}

    /// Charges `units` of work. False, now and at every later charge, when
    /// the budget does not hold them: the work is not to be done. A charge
    /// that is no number or below 0 (made of a hostile input's numbers)
    /// spends the budget too.
    bool Charge(double units) noexcept {
        if (m_spent) return false;
        if (!(units >= 0) || units > m_budget - m_used) {
            m_spent = true;
            return false;
        }
        m_used += units;
        return true;
    }

    /// Whether a charge failed: the input asked more than its budget.
    bool Spent() const noexcept { return m_spent; }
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

private:
    double m_budget;
    double m_used = 0;
    bool m_spent = false;
    bool m_reported = false;
    unsigned m_notices = 0;
};

} // namespace aquacommon
