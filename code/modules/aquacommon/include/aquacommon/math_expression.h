#pragma once
// A catalogue formula as a function of one variable x with the coefficients
// a0 to a9, evaluated by muParser. No muParser or wx header is seen here.
#include <aquacommon/aquacommon_export.h>
#include <aquadata/dbobjects.h>

#include <cstddef>
#include <expected>
#include <memory>
#include <string>

class AQUACOMMON_EXPORT MathExpression {
public:
    /// The longest formula text compiled, in bytes. The catalogue's formulas
    /// (polynomials of the ten coefficients and the like) have a few dozen
    /// characters; the expression parser's time grows with the square of a
    /// text's runs of names and operators, so a longer text is refused as
    /// an error before it is compiled.
    static constexpr std::size_t kMaxFormulaLength = 512;

    /// Compiles nothing yet: the formula is compiled by the first evaluation,
    /// and a syntax error, like a text longer than kMaxFormulaLength, shows
    /// only when evaluated.
    explicit MathExpression(const DBObjects::MathExpressionFormula& formula);
    ~MathExpression();
    /// A copy shares the compiled formula with the original, so the text is
    /// compiled once whatever is copied; each evaluation gives its own x to
    /// the shared formula under a lock, so a copy evaluates as the original
    /// would, whatever happens to the original afterwards, and copies may be
    /// evaluated on different threads.
    MathExpression(const MathExpression& other);
    MathExpression& operator=(const MathExpression& other);
    /// Takes the implementation over; the source is left empty (it then
    /// evaluates as a formula the parser rejects).
    MathExpression(MathExpression&& other) noexcept;
    MathExpression& operator=(MathExpression&& other) noexcept;

    /// The formula's value at x, x first limited to [xminval, xmaxval] where
    /// the record's flags say so (a value at a limit, or NaN, stays). 0 when
    /// the parser rejects the formula (syntax, unknown name, too long).
    double Evaluate(double x);

    /// As Evaluate, but a formula the parser rejects gives the parser's
    /// message instead of 0 ("The expression is empty." for a moved-from
    /// object; "The formula is longer than 512 characters." for a text over
    /// the bound).
    std::expected<double, std::string> TryEvaluate(double x);

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};
