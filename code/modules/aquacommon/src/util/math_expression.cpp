// muParser is built narrow on Debian; a wx header seen before it would switch
// it to wide strings. This file therefore includes no wx header at all.
#include <aquacommon/math_expression.h>

// Should a precompiled header ever bring wx in, undo its _UNICODE/_T here.
#pragma push_macro("_UNICODE")
#pragma push_macro("_T")
#undef _UNICODE
#undef _T
#include <muParser.h>
#pragma pop_macro("_T")
#pragma pop_macro("_UNICODE")

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

// Shared by an expression and its copies: the text is compiled once, by the
// first evaluation of any of them.
struct MathExpression::Impl {
    // The parser keeps the address of `x`: an Impl never moves once built.
    explicit Impl(const DBObjects::MathExpressionFormula& formula);
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    DBObjects::MathExpressionFormula record; // both texts, limits, flags, coefficients
    std::mutex mutex;                        // one evaluation at a time: it writes x and the parser
    double x = 0.0;                          // the storage the parser reads as "x"
    std::array<double, 10> a{};
    mu::Parser parser;
    // The parser's message for a formula it rejected. An error shows when
    // the text is compiled, whatever x is; the parser would compile it again
    // at every evaluation, so its message is kept instead.
    std::optional<std::string> error;
};

MathExpression::Impl::Impl(const DBObjects::MathExpressionFormula& formula)
    : record(formula), a{formula.a0, formula.a1, formula.a2, formula.a3, formula.a4,
                         formula.a5, formula.a6, formula.a7, formula.a8, formula.a9} {
    if (record.formula.size() > kMaxFormulaLength) {
        error = "The formula is longer than " + std::to_string(kMaxFormulaLength) + " characters.";
        return;
    }
    // A faulty formula must not fail construction: its error shows when evaluated.
    try {
        parser.SetExpr(record.formula);
    } catch (const mu::ParserError&) {
    }
    try {
        parser.DefineVar("x", &x);
        for (size_t i = 0; i < a.size(); ++i) parser.DefineConst("a" + std::to_string(i), a[i]);
    } catch (const mu::ParserError&) {
    }
}

MathExpression::MathExpression(const DBObjects::MathExpressionFormula& formula)
    : m_impl(std::make_shared<Impl>(formula)) {}

MathExpression::~MathExpression() = default;
MathExpression::MathExpression(const MathExpression& other) = default;
MathExpression& MathExpression::operator=(const MathExpression& other) = default;
MathExpression::MathExpression(MathExpression&& other) noexcept = default;
MathExpression& MathExpression::operator=(MathExpression&& other) noexcept = default;

double MathExpression::Evaluate(double x) { return TryEvaluate(x).value_or(0.0); }

std::expected<double, std::string> MathExpression::TryEvaluate(double x) {
    if (!m_impl) return std::unexpected(std::string("The expression is empty."));
    Impl& impl = *m_impl;
    const std::lock_guard lock(impl.mutex);
    if (impl.error) return std::unexpected(*impl.error);
    impl.x = x;
    if (impl.record.xminActive && impl.record.xminval > impl.x) impl.x = impl.record.xminval;
    if (impl.record.xmaxActive && impl.x > impl.record.xmaxval) impl.x = impl.record.xmaxval;
    try {
        return impl.parser.Eval();
    } catch (const mu::ParserError& e) {
        impl.error = e.GetMsg();
        return std::unexpected(*impl.error);
    }
}
