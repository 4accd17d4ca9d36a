// Operating-capacity chains: the lookup tables and formulas they are made of,
// and building a chain from a real catalogue.
#include "formula_catalogue_scope.h"
#include "model_fake_logger.h"

#include <aquaproject/formula/evaluable.h>
#include <aquaproject/formula/interpolating_tabular.h>
#include <aquaproject/formula/operating_capacity.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Comparisons with NaN are always false, so results are tested with std::isnan and not with an
// equality check.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The limits hold x, not the result: Formula("x", 5, 80) gives 5 for x = 1 and 80 for x = 100.
// With the default range of 0 to 100, a test value outside it would be moved to the nearer end.
DBObjects::MathExpressionFormula Formula(const std::string& text, double xmin = 0, double xmax = 100) {
    DBObjects::MathExpressionFormula f;
    f.formula = text;
    f.xminval = xmin;
    f.xmaxval = xmax;
    return f;
}

// Evaluates through the same wrapper that a chain holds. This matters for an empty table: the
// wrapper gives 0, while InterpolatingTabular itself throws.
double Lookup(const std::vector<std::pair<double, double>>& table, double x) {
    return Evaluable::EvaluableObject<InterpolatingTabular>(InterpolatingTabular(table)).Evaluate(x);
}

} // namespace

TEST(InterpolatingTabularTest, LookupTablesInterpolateAndHoldTheirEnds) {
    // At x = 3, halfway between (2, 20) and (4, 40), the result is 20 + 0.5 * 20 = 30.
    const std::vector<std::pair<double, double>> table{{1, 10}, {2, 20}, {4, 40}};
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> table;
        double x;
        double expected;
    } cases[] = {
        {"between points", table, 3, 30},
        {"on a point", table, 2, 20},
        {"on the first point", table, 1, 10},
        {"below the grid: first value", table, 0, 10},
        {"above the grid: last value", table, 5, 40},
        {"far above", table, 1e300, 40},
        {"one point, below", {{1, 7}}, -5, 7},
        {"one point, on it", {{1, 7}}, 1, 7},
        {"one point, above", {{1, 7}}, 9, 7},
        {"no points", {}, 3, 0},
        {"a step (two points at one x) gives the later", {{1, 5}, {1, 7}, {2, 9}}, 1, 7},
        {"negative slope", {{0, 4}, {10, -6}}, 2.5, 1.5},
    };
    // The falling table checks the sign: at x = 2.5, a quarter of the way from 4 to -6, it gives 4
    // - 2.5 = 1.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(Lookup(c.table, c.x), c.expected);
    }
    // NaN is neither below nor above the grid. It must come out as NaN and not as one of the end
    // values.
    EXPECT_TRUE(std::isnan(Lookup(table, kNaN)));
}

TEST(InterpolatingTabularTest, TwoGridsInterpolateAlongBothAxes) {
    // V(i, j) at i * 2 + j: rows x = 0, 10; columns y = 0, 1.
    const InterpolatingTabular table({0, 100, 10, 110}, {0, 10}, {0, 1});
    EXPECT_DOUBLE_EQ(table.Evaluate(0, 0), 0);
    EXPECT_DOUBLE_EQ(table.Evaluate(10, 1), 110);
    // Along x the two columns give 5 and 105 at x = 5; halfway between them along y lies 55.
    EXPECT_DOUBLE_EQ(table.Evaluate(5, 0.5), 55);
    // x = -3 is held at 0 and y = 2 at 1, which picks index 0 * 2 + 1 = 1, the value 100.
    EXPECT_DOUBLE_EQ(table.Evaluate(-3, 2), 100); // both held at their ends
}

TEST(InterpolatingTabularTest, ValuesMissingFromTheTableThrow) {
    const InterpolatingTabular empty(std::vector<std::pair<double, double>>{});
    EXPECT_TRUE(empty.IsEmpty());
    try {
        // Only the direct call with two arguments throws; through the one-argument wrapper the
        // same empty table counts as 0.
        empty.Evaluate(1, 0);
        FAIL() << "an empty table has no value";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Matrix index out of range");
    }
    // Three x points but values for two rows only.
    const InterpolatingTabular shortTable({1, 2}, {0, 1, 2}, {0});
    // Only the rows for x = 0 and x = 1 are needed: 1 + 0.5 * (2 - 1) = 1.5. The missing third
    // value isn't noticed.
    EXPECT_DOUBLE_EQ(shortTable.Evaluate(0.5, 0), 1.5);
    // Between x = 1 and x = 2 the third row is needed, and it has no value.
    EXPECT_THROW(shortTable.Evaluate(1.5, 0), std::out_of_range);
}

TEST(MathExpressionCopyTest, ACopyEvaluatesAfterItsSourceIsGone) {
    // Held in an optional, so the source can be destroyed in the middle of the test.
    std::optional<MathExpression> source(std::in_place, Formula("x*x + a0", 0, 10));
    // a0 is not set by Formula and counts as 0 here: 3 * 3 + 0 = 9.
    EXPECT_DOUBLE_EQ(source->Evaluate(3), 9);
    MathExpression copy(*source);
    // Starts with another formula, so the assignment has to replace something that already exists.
    MathExpression assigned(Formula("0"));
    assigned = *source;
    source.reset(); // the copies keep what they share with it
    EXPECT_DOUBLE_EQ(copy.Evaluate(4), 16);
    // 20 is limited to 10, the upper limit given to the source, and 10 * 10 = 100.
    EXPECT_DOUBLE_EQ(copy.Evaluate(20), 100); // its own limits came along
    EXPECT_DOUBLE_EQ(assigned.Evaluate(2), 4);

    // Both evaluate as if each were alone.
    MathExpression a(Formula("x + 1"));
    MathExpression b(a);
    // The calls alternate between the two on purpose. If they shared the storage of x, the value 5
    // given to b could show in the second result of a.
    EXPECT_DOUBLE_EQ(a.Evaluate(1), 2);
    EXPECT_DOUBLE_EQ(b.Evaluate(5), 6);
    EXPECT_DOUBLE_EQ(a.Evaluate(1), 2);

    // An evaluable holds its own copy.
    auto function = [] {
        MathExpression local(Formula("2*x"));
        // The wrapper outlives the local expression, which is gone when the lambda returns, so it
        // must not merely refer to it.
        return std::make_shared<Evaluable::EvaluableObject<MathExpression>>(local);
    }();
    EXPECT_DOUBLE_EQ(function->Evaluate(21), 42);
}

TEST(MathExpressionCopyTest, AMoveLeavesTheSourceEmpty) {
    MathExpression source(Formula("x - 1"));
    MathExpression target(std::move(source));
    EXPECT_DOUBLE_EQ(target.Evaluate(3), 2);
    // An empty expression evaluates to 0. From this number alone a caller can't tell it from a
    // real result, which is why the error text is checked as well.
    EXPECT_EQ(source.Evaluate(3), 0); // NOLINT(bugprone-use-after-move): the state after a move is specified
    EXPECT_EQ(source.TryEvaluate(3).error(), "The expression is empty.");
    source = target; // a moved-from object takes a copy again
    EXPECT_DOUBLE_EQ(source.Evaluate(5), 4);
}

// The wrapper used in chains and the bare expression report the same failure differently: NaN in
// the one, 0 in the other. Code that calls the expression directly needs TryEvaluate to notice the
// failure.
TEST(EvaluableObjectTest, AFormulaTheParserRejectsIsNotANumber) {
    Evaluable::EvaluableObject<MathExpression> faulty{MathExpression(Formula("x +"))};
    EXPECT_TRUE(std::isnan(faulty.Evaluate(1)));
    MathExpression plain(Formula("x +"));
    EXPECT_EQ(plain.Evaluate(1), 0); // the expression itself keeps its 0
    EXPECT_FALSE(plain.TryEvaluate(1).has_value());
    // The wrapper keeps the formula's limits, so x = 1 is raised to 5 and x = 100 lowered to 80.
    Evaluable::EvaluableObject<MathExpression> limited{MathExpression(Formula("x", 5, 80))};
    EXPECT_DOUBLE_EQ(limited.Evaluate(1), 5);
    EXPECT_DOUBLE_EQ(limited.Evaluate(100), 80);
}

// Each function in a chain is paired with the name of a parameter. The constructor refuses a chain
// with an unknown name, so later steps can rely on every name being there.
TEST(OperatingCapacityTest, EveryReferenceMustBeAParameter) {
    auto f = std::make_shared<Evaluable::EvaluableObject<MathExpression>>(MathExpression(Formula("x")));
    // An empty chain is valid, because it has no reference that could be missing.
    EXPECT_NO_THROW(iex::OperatingCapacity({}, {}));
    EXPECT_NO_THROW(iex::OperatingCapacity({{"a", 0}, {"b", 0}}, {{f, "a"}, {f, "b"}}));
    struct Case {
        const char* name;
        std::map<std::string, double> parameters;
        // Pairs of a function and the name of the parameter it belongs to, in the order of the
        // chain.
        iex::OperatingCapacity::FunctionList functions;
    } cases[] = {
        {"no parameters at all", {}, {{f, "a"}}},
        {"the last reference is missing", {{"a", 0}}, {{f, "a"}, {f, "b"}}},
        {"names compare exactly", {{"A", 0}}, {{f, "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            iex::OperatingCapacity(c.parameters, c.functions);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "parameter for operating capacity calculation is not available");
        }
    }
    // The name is a known parameter here, so the null function alone is the reason, and it has its
    // own exception type.
    EXPECT_THROW(iex::OperatingCapacity({{"a", 0}}, {{nullptr, "a"}}), std::invalid_argument);

    iex::OperatingCapacity capacity({{"a", 0}}, {{f, "a"}});
    EXPECT_TRUE(capacity.SetParameter("a", 2.5));
    // An unknown name is refused and not added, as the single entry in the next check shows.
    EXPECT_FALSE(capacity.SetParameter("b", 1));
    EXPECT_EQ(capacity.GetParameters(), (std::map<std::string, double>{{"a", 2.5}}));
}

class OperatingCapacityCatalogueTest : public ::testing::Test {
protected:
    // Declared first, so each test has its own catalogue open before anything reads it and closes
    // it last.
    formulatest::CatalogueScope m_catalogue;
    modeltest::RecordingLogger m_logger;
    LoggerRef m_ref{m_logger};
};

TEST_F(OperatingCapacityCatalogueTest, TheChainComesInSequenceOrderWithItsParameters) {
    iex::OperatingCapacity capacity = MakeOperatingCapacity("IX", "SOFT", "ResA", "NaCl", "OC", m_ref);
    // These are the parameters of the whole module type, all starting at 0. cap.bad is among them
    // although no function of this chain refers to it.
    EXPECT_EQ(capacity.GetParameters(),
              (std::map<std::string, double>{{"cap.bad", 0}, {"cap.base", 0}, {"cap.salt", 0}, {"temp", 0}}));
    const auto& functions = capacity.GetFunctions();
    ASSERT_EQ(functions.size(), 2u);
    EXPECT_EQ(functions[0].second, "cap.base");
    EXPECT_EQ(functions[1].second, "cap.salt");
    // cap.base: 1.5 + 0.02 * temp, temp limited to 5..80.
    EXPECT_DOUBLE_EQ(functions[0].first->Evaluate(50), 2.5);
    // 0 is raised to the lower limit of 5: 1.5 + 0.02 * 5 = 1.6.
    EXPECT_DOUBLE_EQ(functions[0].first->Evaluate(0), 1.6);
    // 100 is lowered to 80: 1.5 + 0.02 * 80 = 3.1.
    EXPECT_DOUBLE_EQ(functions[0].first->Evaluate(100), 3.1);
    // cap.salt: the lookup (1, 10), (2, 20), (4, 40) in sequence order, refid "-" only.
    EXPECT_DOUBLE_EQ(functions[1].first->Evaluate(3), 30);
    // Below the first point the lookup stays at 10, and above the last one at 40; nothing is
    // extrapolated.
    EXPECT_DOUBLE_EQ(functions[1].first->Evaluate(0), 10);
    EXPECT_DOUBLE_EQ(functions[1].first->Evaluate(5), 40);
    EXPECT_TRUE(m_logger.calls.empty());

    // A copy shares the functions.
    const iex::OperatingCapacity copy = capacity;
    // Compares the pointers: the copy refers to the same function object and not to an equal one.
    EXPECT_EQ(copy.GetFunctions()[1].first, functions[1].first);
}

TEST_F(OperatingCapacityCatalogueTest, TheFourArgumentFormReadsProcessNk) {
    // Without a process argument a different chain is read: it holds only cap.base, while the one
    // for "SOFT" also has cap.salt.
    const iex::OperatingCapacity capacity = MakeOperatingCapacity("IX", "ResA", "NaCl", "OC", m_ref);
    ASSERT_EQ(capacity.GetFunctions().size(), 1u);
    EXPECT_EQ(capacity.GetFunctions()[0].second, "cap.base");
    // "OCBAD" has a function under "SOFT", as another test shows, but none here, so the result is
    // empty and not an error.
    EXPECT_TRUE(MakeOperatingCapacity("IX", "ResA", "NaCl", "OCBAD", m_ref).GetFunctions().empty());
}

TEST_F(OperatingCapacityCatalogueTest, AnUnknownUseGivesAnEmptyChain) {
    const iex::OperatingCapacity capacity = MakeOperatingCapacity("IX", "SOFT", "ResA", "HCl", "OC", m_ref);
    EXPECT_TRUE(capacity.GetFunctions().empty());
    // The parameters don't depend on the resin's use: all four are there even though the chain is
    // empty.
    EXPECT_EQ(capacity.GetParameters().size(), 4u);
}

TEST_F(OperatingCapacityCatalogueTest, AReferenceThatIsNoParameterThrows) {
    // cap.final is no function's variable.
    try {
        // The chain refers to cap.final, and the constructor's check turns that into an exception
        // instead of a chain with a gap.
        MakeOperatingCapacity("IX", "SOFT", "ResA", "NaCl", "OCMISSING", m_ref);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "parameter for operating capacity calculation is not available");
    }
    // A module type without functions has no parameters at all.
    EXPECT_TRUE(MakeOperatingCapacity("RO", "SOFT", "ResA", "NaCl", "OC", m_ref).GetFunctions().empty());
}

TEST_F(OperatingCapacityCatalogueTest, ARejectedFormulaIsLoggedAndGivesNoNumber) {
    const iex::OperatingCapacity capacity = MakeOperatingCapacity("IX", "SOFT", "ResA", "NaCl", "OCBAD", m_ref);
    // The faulty function stays in the chain and isn't dropped, so its place is kept and its
    // result is NaN.
    ASSERT_EQ(capacity.GetFunctions().size(), 1u);
    EXPECT_TRUE(std::isnan(capacity.GetFunctions()[0].first->Evaluate(10)));
    // One message in all, although the function has been both built and evaluated by now.
    ASSERT_EQ(m_logger.calls.size(), 1u);
    const std::string& message = m_logger.calls[0].message;
    // rfind with start position 0 can only match at the very beginning, so this checks the prefix
    // alone.
    EXPECT_EQ(message.rfind("Operating capacity function cap.bad: the formula \"x +\" can't be evaluated: ", 0), 0u)
        << message;
    // Something must follow the prefix, namely the reason. Its wording is left open, so a change
    // in the parser's messages doesn't break the test.
    EXPECT_GT(message.size(), std::string("Operating capacity function cap.bad: the formula \"x +\" can't be "
                                          "evaluated: ")
                                  .size());
    EXPECT_TRUE(m_logger.calls[0].location.className.empty());
}

// Callers without a logger build the same chains; a rejected formula is then
// reported to nobody.
TEST_F(OperatingCapacityCatalogueTest, TheFormsWithoutALoggerBuildTheSameChains) {
    // The chains are given as functions, so each is built inside the loop, under the trace that
    // names its case.
    const struct {
        const char* name;
        std::function<iex::OperatingCapacity()> without;
        std::function<iex::OperatingCapacity()> with;
    } cases[] = {
        {"five texts", [] { return MakeOperatingCapacity("IX", "SOFT", "ResA", "NaCl", "OC"); },
         [this] { return MakeOperatingCapacity("IX", "SOFT", "ResA", "NaCl", "OC", m_ref); }},
        {"process nk", [] { return MakeOperatingCapacity("IX", "ResA", "NaCl", "OC"); },
         [this] { return MakeOperatingCapacity("IX", "ResA", "NaCl", "OC", m_ref); }},
        {"a rejected formula", [] { return MakeOperatingCapacity("IX", "SOFT", "ResA", "NaCl", "OCBAD"); },
         [this] { return MakeOperatingCapacity("IX", "SOFT", "ResA", "NaCl", "OCBAD", m_ref); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const iex::OperatingCapacity without = c.without();
        const iex::OperatingCapacity with = c.with();
        // The chains can't be compared as a whole, since each call builds its own function
        // objects. Parameters, names and results at a few points are compared instead.
        EXPECT_EQ(without.GetParameters(), with.GetParameters());
        ASSERT_EQ(without.GetFunctions().size(), with.GetFunctions().size());
        for (std::size_t i = 0; i < with.GetFunctions().size(); ++i) {
            EXPECT_EQ(without.GetFunctions()[i].second, with.GetFunctions()[i].second);
            // 0 lies below the temperature limit and the first lookup point, 3 between two lookup
            // points and 50 above the last one.
            for (const double x : {0.0, 3.0, 50.0}) {
                const double expected = with.GetFunctions()[i].first->Evaluate(x);
                const double got = without.GetFunctions()[i].first->Evaluate(x);
                // The rejected formula gives NaN on both sides, which no equality check would
                // accept.
                if (std::isnan(expected))
                    EXPECT_TRUE(std::isnan(got));
                else
                    EXPECT_DOUBLE_EQ(got, expected);
            }
        }
    }
    // Only the calls with a logger reported the rejected formula.
    EXPECT_EQ(m_logger.calls.size(), 1u);
    // Leaving out the logger silences only the message; a reference to an unknown parameter still
    // throws.
    EXPECT_THROW(MakeOperatingCapacity("IX", "SOFT", "ResA", "NaCl", "OCMISSING"), std::runtime_error);
}

TEST(OperatingCapacityNoCatalogueTest, CatalogueErrorsPass) {
    // Makes sure that no catalogue is open, whatever ran before in this process.
    MasterDatabase::CloseDB();
    modeltest::RecordingLogger logger;
    // Any standard exception will do. What matters is that the error reaches the caller and isn't
    // turned into an empty chain.
    EXPECT_THROW(MakeOperatingCapacity("IX", "SOFT", "ResA", "NaCl", "OC", LoggerRef(logger)), std::exception);
    // The error is thrown and not logged as well, so the caller alone has to report it.
    EXPECT_TRUE(logger.calls.empty());
}
