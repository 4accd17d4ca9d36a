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
#include <string>

struct MathExpression::Impl {
    double xmin = 0.0;
    double xmax = 0.0;
    bool xminActive = false;
    bool xmaxActive = false;
    double x = 0.0; // the storage the parser reads as "x"
    std::array<double, 10> a{};
    mu::Parser parser;
};

MathExpression::MathExpression(const DBObjects::MathExpressionFormula& formula) : m_impl(std::make_unique<Impl>())
{
    Impl& impl = *m_impl;
    impl.xmin = formula.xminval;
    impl.xmax = formula.xmaxval;
    impl.xminActive = formula.xminActive;
    impl.xmaxActive = formula.xmaxActive;
    impl.a = {formula.a0, formula.a1, formula.a2, formula.a3, formula.a4,
              formula.a5, formula.a6, formula.a7, formula.a8, formula.a9};
    // A faulty formula must not fail construction: its error shows in Evaluate.
    try {
        impl.parser.SetExpr(formula.formula);
    } catch (const mu::ParserError&) {
    }
    try {
        impl.parser.DefineVar("x", &impl.x);
        for (size_t i = 0; i < impl.a.size(); ++i)
            impl.parser.DefineConst("a" + std::to_string(i), impl.a[i]);
    } catch (const mu::ParserError&) {
    }
}

MathExpression::~MathExpression() = default;

double MathExpression::Evaluate(double x)
{
    Impl& impl = *m_impl;
    impl.x = x;
    if (impl.xminActive && impl.xmin > impl.x)
        impl.x = impl.xmin;
    if (impl.xmaxActive && impl.x > impl.xmax)
        impl.x = impl.xmax;
    try {
        return impl.parser.Eval();
    } catch (const mu::ParserError&) {
        return 0.0;
    }
}
