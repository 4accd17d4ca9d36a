#pragma once
// A catalogue formula as a function of one variable x with the coefficients
// a0 to a9, evaluated by muParser. No muParser or wx header is seen here.
#include <aquacommon/aquacommon_export.h>
#include <aquadata/dbobjects.h>

#include <expected>
#include <memory>
#include <string>

class AQUACOMMON_EXPORT MathExpression {
public:
    /// Compiles nothing yet: a syntax error shows only when evaluated.
    explicit MathExpression(const DBObjects::MathExpressionFormula& formula);
    ~MathExpression();
    /// A copy has a parser of its own, bound to its own variable: it
    /// evaluates whatever happens to the original afterwards.
    MathExpression(const MathExpression& other);
    MathExpression& operator=(const MathExpression& other);
    /// Takes the implementation over; the source is left empty (it then
    /// evaluates as a formula the parser rejects).
    MathExpression(MathExpression&& other) noexcept;
    MathExpression& operator=(MathExpression&& other) noexcept;

    /// The formula's value at x, x first limited to [xminval, xmaxval] where
    /// the record's flags say so (a value at a limit, or NaN, stays). 0 when
    /// the parser rejects the formula (syntax, unknown name). Writes the
    /// object's variable: one thread at a time per instance.
    double Evaluate(double x);

    /// As Evaluate, but a formula the parser rejects gives the parser's
    /// message instead of 0 ("The expression is empty." for a moved-from
    /// object).
    std::expected<double, std::string> TryEvaluate(double x);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
