// The catalogue's evaluable formulas (text over x and the coefficients a0 to
// a9, evaluated by the expression parser) with their limits, the functions
// built on them, the lookup tables and the bed-expansion law. The tail of
// the input gives the numbers, the rest is the formula text.
#include <aquacommon/bed_expansion.h>
#include <aquacommon/math_expression.h>
#include <aquaproject/formula/evaluable.h>
#include <aquaproject/formula/interpolating_tabular.h>

#include "work_price.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Measured under the fuzz build, first input of a process: the seeds and
    // formulas at the bound whose compilation grows with the square of
    // their length (x+x+..., x<x<..., a0*a0*...) 5-10 ms; texts of 4 KB and
    // 64 KB beyond the bound 5-6 ms. The compilation at the bound is the
    // most an input costs: 0.1 s covers it with start-up and the noise of a
    // busy machine (up to seven times the quiet time), and 2 us a byte what
    // grows with the input's length.
    fuzzsupport::SetWorkPrice({0.1, 2e-6});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    DBObjects::MathExpressionFormula record;
    record.xminActive = input.ConsumeBool();
    record.xmaxActive = input.ConsumeBool();
    record.xminval = input.ConsumeFloatingPoint<double>();
    record.xmaxval = input.ConsumeFloatingPoint<double>();
    for (double* a : {&record.a0, &record.a1, &record.a2, &record.a3, &record.a4, &record.a5, &record.a6, &record.a7,
                      &record.a8, &record.a9})
        *a = input.ConsumeFloatingPoint<double>();
    const double xs[] = {input.ConsumeFloatingPoint<double>(), input.ConsumeProbability<double>() * 100.0};
    std::vector<std::pair<double, double>> lookup(input.ConsumeIntegralInRange<std::size_t>(0, 8));
    for (auto& [x, y] : lookup) {
        x = input.ConsumeFloatingPoint<double>();
        y = input.ConsumeFloatingPoint<double>();
    }
    record.formula = input.ConsumeRemainingBytesAsString();

    MathExpression expression(record);
    MathExpression copy(expression);
    Evaluable::EvaluableObject<MathExpression> function{MathExpression(record)};
    for (const double x : xs) {
        const auto tried = expression.TryEvaluate(x);
        const double value = expression.Evaluate(x);
        if (!Same(value, tried ? *tried : 0.0)) Fail("Evaluate and TryEvaluate disagree");
        if (!Same(copy.Evaluate(x), value)) Fail("a copied formula evaluates differently");
        if (!Same(function.Evaluate(x), tried ? *tried : std::nan(""))) Fail("a formula function hides an error");
    }
    MathExpression moved(std::move(copy));
    moved.Evaluate(xs[0]);
    if (copy.TryEvaluate(xs[0])) Fail("a moved-from formula still evaluates");

    const BedExpansionByFunction law(record);
    law.GetExpansionAtCelsius(xs[1], xs[0]);
    law.GetCoefficientText();

    // The catalogue keeps lookup tables in ascending x, and x is a number.
    std::erase_if(lookup, [](const auto& p) { return std::isnan(p.first) || std::isnan(p.second); });
    std::sort(lookup.begin(), lookup.end());
    Evaluable::EvaluableObject<InterpolatingTabular> table{InterpolatingTabular(lookup)};
    for (const double x : xs) table.Evaluate(x);
    return 0;
}
