#pragma once
// The one reading of a concentration typed into the feed composition: the
// grids decide with it whether to pass an edit on, the controller reads the
// value with it, so both accept exactly the same texts.
#include "../controls/dv_display_numbers.h"

#include <aquashared/feed_composition.h>
#include <aquashared/number_converter.h>

#include <wx/string.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace compounds_detail {

/// The most of one compound the composition takes, per unit in the
/// composition's order (mg/l, mmol/l, meq/l, mg/kg, µeq/l, ppb, ppt).
/// A kilogram of water holds at most a kilogram of anything (1e6 mg/kg),
/// and a litre of it no more than 1e6 mg of one compound. The molar and
/// equivalent bounds (1e6 mmol/l and meq/l, 1000 mol/l, where pure water is
/// 55.5 mol/l) lie above what the mass bound leaves for any real compound:
/// hydrogen, the lightest, gives 0.99e6 mmol/l, and no ion carries more
/// equivalents per mole than it weighs in g/mol. They hold back a compound
/// whose weight is unknown (a charged formula has none). µeq/l, ppb and ppt
/// are the same bounds in their scale. Within them every derived value, the
/// totals and the pH stay finite.
inline constexpr FeedComposition::Values kConcentrationLimits{1e6, 1e6, 1e6, 1e6, 1e9, 1e9, 1e12};

namespace limits_detail {

// Rounding of the unit conversions (0.998 g/cm3 is no binary fraction) must
// not refuse a value that is exactly at a bound; a millionth of a millionth
// is no concentration any analysis tells apart.
inline constexpr double kSlack = 1e-12;

inline FeedComposition::Values Converted(const FeedComposition::CompoundEntry& entry,
                                         const FeedComposition::Values& side, FeedComposition::Unit unit, double value,
                                         double density) {
    FeedComposition::CompoundEntry scratch = entry;
    FeedComposition::Values converted = side;
    scratch.ApplyUnit(unit, converted, value, density);
    return converted;
}

inline bool Within(const FeedComposition::Values& values) {
    for (std::size_t u = 0; u < FeedComposition::kUnitCount; ++u)
        if (!(std::fabs(values[u]) <= kConcentrationLimits[u] * (1.0 + kSlack))) return false;
    return true;
}

} // namespace limits_detail

/// Whether `value` (0 or more) given in `unit` keeps every unit of one side
/// of `entry` (`side`: its feed or its effluent values) finite and within
/// kConcentrationLimits, converted by the composition's own rule for that
/// unit with the medium's `density`. When it does not and `maximum` is
/// given, it receives the greatest value of `unit` that does (0 when none).
inline bool ConcentrationWithinLimits(const FeedComposition::CompoundEntry& entry, const FeedComposition::Values& side,
                                      FeedComposition::Unit unit, double value, double density,
                                      double* maximum = nullptr) {
    using namespace limits_detail;
    if (std::isfinite(value) && Within(Converted(entry, side, unit, value, density))) return true;
    if (maximum == nullptr) return false;
    // Every unit is a straight line in the value given (a unit the rule
    // leaves as it was is a constant one): where each line leaves its
    // bound, the value given is at most that.
    const FeedComposition::Values atZero = Converted(entry, side, unit, 0.0, density);
    const FeedComposition::Values atOne = Converted(entry, side, unit, 1.0, density);
    double greatest = std::numeric_limits<double>::infinity();
    for (std::size_t u = 0; u < FeedComposition::kUnitCount; ++u) {
        const double limit = kConcentrationLimits[u];
        const double slope = atOne[u] - atZero[u];
        if (slope == 0.0) {
            if (!(std::fabs(atZero[u]) <= limit)) greatest = 0.0;
            continue;
        }
        const double reach = (limit - std::copysign(1.0, slope) * atZero[u]) / std::fabs(slope);
        greatest = std::min(greatest, reach);
    }
    *maximum = std::isfinite(greatest) && greatest > 0.0 ? greatest : 0.0;
    return false;
}

/// The number in `text` with the locale's decimal separator (grouping
/// characters ignored, white space around it allowed, nothing else); false
/// and `value` 0 when the whole text is not a number.
inline bool ParseConcentration(const wxString& text, double& value) {
    return aquagui_detail::DisplayNumberConverter(false).ToDouble(text.utf8_string(), value);
}

} // namespace compounds_detail
