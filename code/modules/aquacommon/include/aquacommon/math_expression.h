#pragma once
// A catalogue formula as a function of one variable x with the coefficients
// a0 to a9, evaluated by muParser. No muParser or wx header is seen here.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/formula_record.h>

#include <memory>

class AQUACOMMON_EXPORT MathExpression {
public:
    /// Compiles nothing yet: a syntax error shows only in Evaluate.
    explicit MathExpression(const DBObjects::MathExpressionFormula& formula);
    ~MathExpression();
    MathExpression(const MathExpression&) = delete;
    MathExpression& operator=(const MathExpression&) = delete;

    /// The formula's value at x, x first limited to [xminval, xmaxval] where
    /// the record's flags say so (a value at a limit, or NaN, stays). 0 when
    /// the parser reports an error (syntax, unknown name). Writes the
    /// object's variable: one thread at a time per instance.
    double Evaluate(double x);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
