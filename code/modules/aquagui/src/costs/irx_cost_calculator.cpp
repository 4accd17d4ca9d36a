#include <aquagui/costs/irx_cost_calculator.h>

#include <cmath>
#include <stdexcept>

namespace iex {

namespace {

// Named values are read by exact key; a missing one ends the operation with
// the standard map's answer.
double Value(const IRXCostCalculator::ValueMap& values, const wchar_t* key) {
    const auto it = values.find(wxString(key));
    if (it == values.end()) throw std::out_of_range("invalid map<K, T> key");
    return it->second.first;
}

// Cost per unit of net capacity; a capacity that is not above 0 (NaN
// included) gives 0 instead of a division.
double PerCapacity(double cost, double capacity) { return capacity > 0.0 ? cost / capacity : 0.0; }

} // namespace

IRXCostCalculator::~IRXCostCalculator() = default;

double IRXCostCalculator::calcSystemTotal(const ValueMap& values) {
    double sum = 0.0;
    for (const auto& [key, value] : values)
        if (key.Find(wxS(".total")) == wxNOT_FOUND) sum += value.second * value.first;
    return sum;
}

double IRXCostCalculator::calcCapProdWater(const ValueMap& values) {
    const double capital = Value(values, L"capTotal");
    return PerCapacity(capital, Value(values, L"systemNetCapacity"));
}

double IRXCostCalculator::calcOpProdWater(const ValueMap& values) {
    const double operating = Value(values, L"opTotal");
    return PerCapacity(operating, Value(values, L"systemNetCapacity"));
}

double IRXCostCalculator::calcTotalProdWater(const ValueMap& values) {
    const double capital = Value(values, L"capTotal");
    const double operating = Value(values, L"opTotal");
    return PerCapacity(operating + capital, Value(values, L"systemNetCapacity"));
}

double IRXCostCalculator::calcOpCost(const ValueMap& values) {
    const double sum = calcSystemTotal(values);
    return sum + Value(values, L"servWater");
}

double IRXCostCalculator::calcAnnualOpCost(const ValueMap& values) {
    const double perDay = Value(values, L"systemCapacity");
    const double operating = Value(values, L"opTotal");
    const double capacity = Value(values, L"systemNetCapacity");
    // The year of the cost figures has 365.0 days.
    return capacity > 0.0 ? operating / capacity * (perDay * 365.0) : 0.0;
}

double IRXCostCalculator::calcNpv(const ValueMap& values) {
    const double e = Value(values, L"operEscalation");
    const double n = Value(values, L"plantLife");
    const double i = Value(values, L"interestRate");
    const double a = Value(values, L"annualOperatingCost");
    if (std::abs(i - e) <= kEqualRatesTolerance) return a * n / (1.0 + i);
    return (1.0 - std::pow(1.0 + e, n) / std::pow(1.0 + i, n)) / (i - e) * a;
}

} // namespace iex
