#pragma once
// The cost figures of an ion-exchange plant, for the calculation modules and
// the host: they build a map of named values and priced items, and each
// operation reads from it what its formula needs. The library itself never
// calls the calculator (the cost panel shows what the project's cost
// calculation stored).
#include <aquagui/aquagui_export.h>

#include <wx/string.h>

#include <map>
#include <utility>

namespace iex {

/// Stateless; every operation may run on any thread while no thread changes
/// the map.
///
/// The map holds two kinds of entries, ordered by wxString's ordinal,
/// case-sensitive comparison:
///  - items: the sums below add first x second of every entry whose key does
///    not contain ".total" (case-sensitive, anywhere in the key; such an
///    entry is a subtotal and skipped);
///  - named values, read by exact key, `first` only: "capTotal", "opTotal",
///    "systemNetCapacity", "systemCapacity" (per day), "servWater",
///    "operEscalation", "plantLife" (years), "interestRate",
///    "annualOperatingCost". Rates are fractions per year (0.05 for 5 %).
/// A named value the operation needs that the map lacks throws
/// std::out_of_range("invalid map<K, T> key"); the map is never changed.
class AQUAGUI_EXPORT IRXCostCalculator {
public:
    using ValueMap = std::map<wxString, std::pair<double, double>>;

    /// i and e of calcNpv that differ by no more than this count as equal:
    /// the general form then loses more digits to cancellation than the
    /// equal-rates form is off by (for plant lives up to 100 years both stay
    /// below 1e-6 relative), and rates that differ only by the rounding of
    /// decimal input (some 1e-17) take the equal-rates form.
    static constexpr double kEqualRatesTolerance = 1e-9;

    IRXCostCalculator() = default;
    IRXCostCalculator(const IRXCostCalculator&) = default;
    IRXCostCalculator& operator=(const IRXCostCalculator&) = default;
    virtual ~IRXCostCalculator();

    /// Sum of first x second over the items; 0 for an empty map; never throws.
    virtual double calcSystemTotal(const ValueMap& values);
    /// "capTotal" / "systemNetCapacity"; 0 unless the capacity is above 0.
    virtual double calcCapProdWater(const ValueMap& values);
    /// "opTotal" / "systemNetCapacity"; 0 unless the capacity is above 0.
    virtual double calcOpProdWater(const ValueMap& values);
    /// ("opTotal" + "capTotal") / "systemNetCapacity"; 0 unless the capacity
    /// is above 0.
    virtual double calcTotalProdWater(const ValueMap& values);
    /// calcSystemTotal plus the first of "servWater". "servWater" is an item
    /// as well (its key has no ".total"), so its product is part of the sum:
    /// a caller that wants the service water counted once gives it a second
    /// of 0.
    virtual double calcOpCost(const ValueMap& values);
    /// ("opTotal" / "systemNetCapacity") x "systemCapacity" x 365 days; 0
    /// unless the net capacity is above 0.
    virtual double calcAnnualOpCost(const ValueMap& values);
    /// Present value of an operating cost A ("annualOperatingCost") growing
    /// by e ("operEscalation") a year, discounted at i ("interestRate") a
    /// year, over n ("plantLife") years: (1 - (1+e)^n / (1+i)^n) / (i - e) x A,
    /// or A x n / (1 + i) when i and e are equal within kEqualRatesTolerance.
    /// No guard: a rate of -1 gives infinities or NaN.
    virtual double calcNpv(const ValueMap& values);
};

} // namespace iex
