// The cost calculator's figures on hand-built maps: what each operation sums
// and divides, which entries it skips, when it answers 0 instead of dividing,
// the net present value on both sides of the equal-rates form, and the
// missing values that end an operation.
#include <aquagui/costs/irx_cost_calculator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using iex::IRXCostCalculator;
using Map = IRXCostCalculator::ValueMap;
using Operation = double (IRXCostCalculator::*)(const Map&);

// Ordered comparisons with NaN are false, so a guard written as "net <= 0" would let it through to
// the division. The net capacity test uses it for that reason.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of a table. The operation is a pointer to a member function, so rows for different
// operations can share one table and one check.
struct Case {
    const char* name;
    Operation operation;
    Map values;
    double expected;
    double tolerance; // 0: exactly
};

// Uses a new calculator for each row, so no result can depend on the rows before it.
void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    IRXCostCalculator calculator;
    const double result = (calculator.*c.operation)(c.values);
    // Exact comparison suits rows whose result has no rounding, or where the rounding itself is
    // under test; the others state how far they may be off.
    if (c.tolerance == 0.0)
        EXPECT_EQ(result, c.expected);
    else
        EXPECT_NEAR(result, c.expected, c.tolerance);
}

// An item, a subtotal and the service water, as a module lists them.
Map ItemsWithSubtotalAndServiceWater() {
    // An item counts as first x second. The system total is 2 x 3 + 5 x 2 = 16, without the 100 of
    // the subtotal. The operating cost adds the service water's first value again: 16 + 5 = 21.
    return {{wxS("resin1"), {2.0, 3.0}}, {wxS("resins.total"), {100.0, 1.0}}, {wxS("servWater"), {5.0, 2.0}}};
}

TEST(IRXCostCalculatorTest, SumsOfItems) {
    // With a second value of 0 the service water's product adds nothing, and only the extra
    // addition counts: 2 x 150 + 40 = 340. Keys with "TOTAL" or "Total" are ordinary items, so 4 x
    // 2.5 + 1 x 1 gives 11, while "cc.total.resins" is skipped and leaves 1 x 2 = 2.
    const Case cases[] = {
        {"empty map", &IRXCostCalculator::calcSystemTotal, {}, 0.0, 0.0},
        {"subtotal skipped", &IRXCostCalculator::calcSystemTotal, ItemsWithSubtotalAndServiceWater(), 16.0, 0.0},
        {"service water summed and added once more", &IRXCostCalculator::calcOpCost, ItemsWithSubtotalAndServiceWater(),
         21.0, 0.0},
        {"service water of second 0 counted once",
         &IRXCostCalculator::calcOpCost,
         {{wxS("regen1"), {2.0, 150.0}}, {wxS("servWater"), {40.0, 0.0}}},
         340.0,
         0.0},
        {"the test is case-sensitive",
         &IRXCostCalculator::calcSystemTotal,
         {{wxS("resins.TOTAL"), {4.0, 2.5}}, {wxS("Total"), {1.0, 1.0}}},
         11.0,
         0.0},
        {"the subtotal mark anywhere in the key",
         &IRXCostCalculator::calcSystemTotal,
         {{wxS("cc.total.resins"), {7.0, 7.0}}, {wxS("x"), {1.0, 2.0}}},
         2.0,
         0.0},
        {"named values are items too",
         &IRXCostCalculator::calcSystemTotal,
         {{wxS("capTotal"), {10.0, 0.0}}, {wxS("plantLife"), {20.0, 1.0}}},
         20.0,
         0.0},
        {"keys beyond ASCII",
         &IRXCostCalculator::calcSystemTotal,
         {{wxString::FromUTF8("Säure 30 %"), {1.5, 2.0}}, {wxString::FromUTF8("Lauge.total"), {9.0, 9.0}}},
         3.0,
         0.0},
    };
    for (const Case& c : cases) Check(c);
}

TEST(IRXCostCalculatorTest, CostsPerUnitOfNetCapacity) {
    // The numbers divide without remainder, so the rows can be exact: 12 / 3 = 4, 6 / 3 = 2 and
    // (12 + 6) / 3 = 6. systemCapacity matters only to the annual cost.
    const Map capacity3 = {{wxS("capTotal"), {12.0, 0.0}},
                           {wxS("opTotal"), {6.0, 0.0}},
                           {wxS("systemNetCapacity"), {3.0, 0.0}},
                           {wxS("systemCapacity"), {1.0, 0.0}}};
    // Works on a copy, so capacity3 keeps its net capacity of 3 for the rows below.
    const auto withCapacity = [&](double net) {
        Map values = capacity3;
        values[wxS("systemNetCapacity")].first = net;
        return values;
    };
    const Case cases[] = {
        {"capital", &IRXCostCalculator::calcCapProdWater, capacity3, 4.0, 0.0},
        {"operating", &IRXCostCalculator::calcOpProdWater, capacity3, 2.0, 0.0},
        {"total", &IRXCostCalculator::calcTotalProdWater, capacity3, 6.0, 0.0},
        {"annual: (6 / 3) x (1 x 365.0)", &IRXCostCalculator::calcAnnualOpCost, capacity3, 730.0, 0.0},
        {"the second of a named value is not read",
         &IRXCostCalculator::calcCapProdWater,
         {{wxS("capTotal"), {12.0, 99.0}}, {wxS("systemNetCapacity"), {3.0, 0.0}}},
         4.0,
         0.0},
    };
    for (const Case& c : cases) Check(c);

    // A net capacity of 0, below 0 or not a number gives 0 without dividing.
    for (const double net : {0.0, -3.0, kNaN}) {
        SCOPED_TRACE(std::to_string(net));
        // The totals of 12 and 6 stay in the map, so a plain division could not give 0: 12 / -3
        // would be -4, and 12 / 0 infinite.
        for (const Operation op : {&IRXCostCalculator::calcCapProdWater, &IRXCostCalculator::calcOpProdWater,
                                   &IRXCostCalculator::calcTotalProdWater, &IRXCostCalculator::calcAnnualOpCost}) {
            IRXCostCalculator calculator;
            EXPECT_EQ((calculator.*op)(withCapacity(net)), 0.0);
        }
    }
}

Map Npv(double escalation, double life, double interest, double annual) {
    return {{wxS("operEscalation"), {escalation, 0.0}},
            {wxS("plantLife"), {life, 0.0}},
            {wxS("interestRate"), {interest, 0.0}},
            {wxS("annualOperatingCost"), {annual, 0.0}}};
}

TEST(IRXCostCalculatorTest, NetPresentValue) {
    // With escalation e, interest i, life n and annual cost a, the general form is (1 - ((1 + e) /
    // (1 + i))^n) / (i - e) x a. At e = i it would be 0 / 0, so that case has its own form, a x n
    // / (1 + i). Rates that differ only by rounding must take the second form too, as the general
    // one would divide two tiny rounding errors.
    const Case cases[] = {
        {"equal rates: 21 x 10 / 1.05", &IRXCostCalculator::calcNpv, Npv(0.05, 10, 0.05, 21), 200.0, 1e-9},
        {"one year at 10 %: (1 - 1 / 1.1) / 0.1 x 110", &IRXCostCalculator::calcNpv, Npv(0.0, 1, 0.1, 110), 100.0,
         1e-9},
        // 0.1 + 0.05 differs from 0.15 by one rounding step: still the
        // equal-rates form, exactly.
        {"rates equal but for rounding", &IRXCostCalculator::calcNpv, Npv(0.1 + 0.05, 20, 0.15, 1000),
         1000.0 * 20 / 1.15, 0.0},
        // Rates 1e-6 apart are no rounding: the general form, 0.17 above the
        // equal-rates value 19047.619 (reference worked out to 50 digits).
        {"rates slightly apart", &IRXCostCalculator::calcNpv, Npv(0.05 + 1e-6, 20, 0.05, 1000), 19047.791384, 1e-3},
        // Growth and discount at 3 % and 8 % over 15 years:
        // (1 - (1.03 / 1.08)^15) / 0.05 x 5000.
        {"growing cost", &IRXCostCalculator::calcNpv, Npv(0.03, 15, 0.08, 5000),
         (1.0 - std::pow(1.03 / 1.08, 15)) / 0.05 * 5000, 1e-6},
        {"a plant life that is no whole number", &IRXCostCalculator::calcNpv, Npv(0.0, 2.5, 0.1, 100),
         (1.0 - 1.0 / std::pow(1.1, 2.5)) / 0.1 * 100, 1e-9},
        {"no operating cost", &IRXCostCalculator::calcNpv, Npv(0.02, 30, 0.06, 0), 0.0, 0.0},
    };
    for (const Case& c : cases) Check(c);

    // No guard: an interest rate of -100 % divides by 0.
    IRXCostCalculator calculator;
    // The rates are equal, so the divisor is 1 + (-1) = 0, and 21 x 10 / 0 is infinite in
    // floating-point arithmetic instead of an exception.
    EXPECT_TRUE(std::isinf(calculator.calcNpv(Npv(-1.0, 10, -1.0, 21))));
}

TEST(IRXCostCalculatorTest, AMissingNamedValueEndsTheOperation) {
    struct MissingCase {
        const char* name;
        Operation operation;
        Map values;
    };
    // Each map lacks exactly one value its operation needs, so the exception can have only that
    // cause. Where a net capacity is given it is 1, so the answer 0 for an unusable capacity
    // cannot come instead.
    const MissingCase cases[] = {
        {"operating cost of an empty map", &IRXCostCalculator::calcOpCost, {}},
        {"operating cost without service water", &IRXCostCalculator::calcOpCost, {{wxS("regen1"), {1.0, 2.0}}}},
        {"capital without net capacity", &IRXCostCalculator::calcCapProdWater, {{wxS("capTotal"), {1.0, 0.0}}}},
        {"operating without operating total",
         &IRXCostCalculator::calcOpProdWater,
         {{wxS("systemNetCapacity"), {1.0, 0.0}}}},
        {"total without capital",
         &IRXCostCalculator::calcTotalProdWater,
         {{wxS("opTotal"), {1.0, 0.0}}, {wxS("systemNetCapacity"), {1.0, 0.0}}}},
        {"annual without capacity per day",
         &IRXCostCalculator::calcAnnualOpCost,
         {{wxS("opTotal"), {1.0, 0.0}}, {wxS("systemNetCapacity"), {1.0, 0.0}}}},
        {"keys are case-sensitive",
         &IRXCostCalculator::calcCapProdWater,
         {{wxS("CapTotal"), {1.0, 0.0}}, {wxS("systemNetCapacity"), {1.0, 0.0}}}},
        {"net present value without interest",
         &IRXCostCalculator::calcNpv,
         {{wxS("operEscalation"), {0.0, 0.0}},
          {wxS("plantLife"), {1.0, 0.0}},
          {wxS("annualOperatingCost"), {1.0, 0.0}}}},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        IRXCostCalculator calculator;
        // Kept to show that a failed lookup leaves the map as it was, with no entry added for the
        // missing key.
        const Map before = c.values;
        try {
            (calculator.*c.operation)(c.values);
            // Records the failure without leaving the function, so the map is still compared and
            // the remaining cases run.
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            // The whole text is compared, so an out_of_range with any other wording fails the case
            // as well.
            EXPECT_STREQ(e.what(), "invalid map<K, T> key");
        }
        EXPECT_EQ(c.values, before);
    }
}

} // namespace
