#include <aquacommon/bed_expansion.h>
#include <aquacommon/math_expression.h>
#include <aquacommon/unit_symbols.h>
#include <aquadata/masterdatabase.h>

#include <aquashared/temperature.h>

#include <test_database.h>
#include <testsupport/address_space.h>
#include <testsupport/child_process.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

DBObjects::MathExpressionFormula Formula(const std::string& text, double a0 = 0, double a1 = 0) {
    // As the catalogue delivers a bed-expansion formula: limits off.
    DBObjects::MathExpressionFormula f;
    f.formula = text;
    f.a0 = a0;
    f.a1 = a1;
    f.xminActive = false;
    f.xmaxActive = false;
    return f;
}

// "x<op>x<op>...<op>x" of `terms` names, with `blanks` leading blanks.
std::string Chain(const char* op, std::size_t terms, std::size_t blanks = 0) {
    std::string text(blanks, ' ');
    text += "x";
    for (std::size_t i = 1; i < terms; ++i) (text += op) += "x";
    return text;
}

} // namespace

TEST(MathExpressionTest, LimitsApplyOnlyWhenFlagged) {
    DBObjects::MathExpressionFormula f;
    EXPECT_TRUE(f.xminActive && f.xmaxActive); // the record's defaults
    f.formula = "x";
    f.xminval = 1;
    f.xmaxval = 10;
    MathExpression limited(f);
    EXPECT_EQ(limited.Evaluate(0.5), 1);
    EXPECT_EQ(limited.Evaluate(12), 10);
    EXPECT_EQ(limited.Evaluate(5), 5);
    EXPECT_EQ(limited.Evaluate(1), 1);
    EXPECT_TRUE(std::isnan(limited.Evaluate(std::numeric_limits<double>::quiet_NaN())));

    f.xminActive = f.xmaxActive = false;
    MathExpression free(f);
    EXPECT_EQ(free.Evaluate(0.5), 0.5);
    EXPECT_EQ(free.Evaluate(12), 12);
    EXPECT_EQ(free.Evaluate(5), 5);

    f.xminActive = true;
    MathExpression lowerOnly(f);
    EXPECT_EQ(lowerOnly.Evaluate(0), 1);
    EXPECT_EQ(lowerOnly.Evaluate(100), 100);
}

TEST(MathExpressionTest, CoefficientsFunctionsAndErrors) {
    DBObjects::MathExpressionFormula f = Formula("a0 + a1*x + a2*x^2 + a9");
    f.a0 = 1;
    f.a1 = 2;
    f.a2 = 0.5;
    EXPECT_DOUBLE_EQ(MathExpression(f).Evaluate(2), 1 + 4 + 2);
    EXPECT_DOUBLE_EQ(MathExpression(Formula("sqrt(x) + exp(0) + _pi*0", 0, 0)).Evaluate(9), 4);
    struct Case {
        const char* formula;
    } faulty[] = {{"x +"}, {"y * 2"}, {"a10"}, {""}, {"(x"}};
    for (const Case& c : faulty) {
        SCOPED_TRACE(c.formula);
        MathExpression e(Formula(c.formula));
        EXPECT_EQ(e.Evaluate(3), 0);
        EXPECT_EQ(e.Evaluate(4), 0);
    }
    // The same object evaluates again at a new x.
    MathExpression square(Formula("x*x"));
    EXPECT_EQ(square.Evaluate(3), 9);
    EXPECT_EQ(square.Evaluate(-4), 16);
}

TEST(MathExpressionTest, AFormulaBeyondTheBoundIsAnError) {
    const std::string longest = Chain("+", 256, 1);
    ASSERT_EQ(longest.size(), MathExpression::kMaxFormulaLength);
    EXPECT_EQ(MathExpression(Formula(longest)).TryEvaluate(2).value_or(0), 512);
    const auto refused = MathExpression(Formula(" " + longest)).TryEvaluate(2);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "The formula is longer than 512 characters.");
    EXPECT_EQ(BedExpansionByFunction(Formula(" " + longest)).GetExpansionAtCelsius(2, 20), 0.0);
}

// The expression parser takes time with the square of a run of names and
// operators without digits or blanks: compiling 20,000 characters of them
// (its own limit) took a second or more, and a formula was compiled again
// for every copy, every expression made of the same record and every
// evaluation of the bed-expansion law. Beyond the bound a formula is
// refused uncompiled; within it, it is compiled once: at the bound, 10,000
// evaluations of a law and of copies, which took 10 s, take milliseconds.
TEST(MathExpressionTest, FormulasAreCompiledOnceAndLongOnesNever) {
    // The child's status: 1 a refused formula evaluated, 2 a wrong value, 3 no limit could be set.
    const int status = testsupport::InChild([] {
        if (!testsupport::LimitResource(RLIMIT_CPU, 2) ||
            (testsupport::kCanLimitAddressSpace && !testsupport::LimitAddressSpace(256 * 1024)))
            return 3;
        const DBObjects::MathExpressionFormula longest = Formula(Chain("+", 256, 1));
        const BedExpansionByFunction law(longest);
        const MathExpression expression(longest);
        for (int i = 0; i < 10000; ++i) {
            if (std::abs(law.GetExpansionAtCelsius(1, 20) - 2.56) > 1e-12) return 2;
            if (MathExpression(expression).Evaluate(1) != 256) return 2;
        }
        for (const char* op : {"+", "<"}) {
            const DBObjects::MathExpressionFormula hostile = Formula(Chain(op, 10000));
            MathExpression refused(hostile);
            for (int i = 0; i < 3; ++i)
                if (MathExpression(refused).TryEvaluate(1) || MathExpression(hostile).TryEvaluate(1)) return 1;
            if (BedExpansionByFunction(hostile).GetExpansionAtCelsius(1, 20) != 0.0) return 1;
        }
        return 0;
    });
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST(BedExpansionTest, ViscosityCorrectionOfTheFormula) {
    const BedExpansionByFunction law(Formula("50"));
    EXPECT_TRUE(law.HasFormula());
    struct Case {
        const char* name;
        Temperature temperature;
        double expected;
        double tolerance;
    } cases[] = {
        {"20 C", {20, TemperatureUnit::Celsius}, 0.5, 1e-15},
        {"293.15 K", {293.15, TemperatureUnit::Kelvin}, 0.5, 1e-12},
        {"68 F", {68, TemperatureUnit::Fahrenheit}, 0.5, 1e-12},
        {"unknown code 7 reads as Celsius", {20, 7}, 0.5, 1e-15},
        {"10 C", {10, TemperatureUnit::Celsius}, 0.651, 5e-4},
        {"40 C", {40, TemperatureUnit::Celsius}, 0.325, 5e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(law.GetExpansion(3.0, c.temperature), c.expected, c.tolerance);
    }
    // Vogel equation at 10 C against 20 C, written out.
    const double ratio = std::exp(507.88 / (283.15 - 149.3)) / std::exp(507.88 / (293.15 - 149.3));
    EXPECT_DOUBLE_EQ(law.GetExpansion(1.0, Temperature(10, TemperatureUnit::Celsius)), 0.5 * ratio);
}

TEST(BedExpansionTest, FormulaOfVelocityAndNonPositiveResults) {
    const Temperature t20(20, TemperatureUnit::Celsius);
    EXPECT_DOUBLE_EQ(BedExpansionByFunction(Formula("a0 + a1*x", 4, 3)).GetExpansion(2, t20), 0.10);
    // a2..a9 read 0 when the catalogue gave only a0 and a1.
    EXPECT_DOUBLE_EQ(BedExpansionByFunction(Formula("a1*x + a2 + a9", 0, 10)).GetExpansion(5, t20), 0.5);
    for (const char* formula : {"0", "-5", "x +", "0/0"}) {
        SCOPED_TRACE(formula);
        EXPECT_EQ(BedExpansionByFunction(Formula(formula)).GetExpansion(3, t20), 0);
    }
}

TEST(BedExpansionTest, CoefficientTextAndLawWithoutFormula) {
    EXPECT_EQ(BedExpansionByFunction(Formula("a1*x", 0, 2.5)).GetCoefficientText(), "2.5");
    EXPECT_EQ(BedExpansionByFunction(Formula("a1*x", 0, 3)).GetCoefficientText(), "3");
    EXPECT_EQ(BedExpansionByFunction(Formula("a1*x", 0, 0.1)).GetCoefficientText(), "0.1");
    EXPECT_EQ(BedExpansionByFunction(Formula("a1*x", 1, 3)).GetCoefficientText(), "");
    EXPECT_EQ(BedExpansionByFunction(Formula("a1*x", std::numeric_limits<double>::quiet_NaN(), 3)).GetCoefficientText(),
              "");

    const std::unique_ptr<BedExpansionI> none = std::make_unique<BedExpansionByFunction>(
        std::unexpected(std::string("No bed expansion coefficient found for resin: R")));
    EXPECT_FALSE(none->HasFormula());
    EXPECT_EQ(none->GetCoefficientText(), "N/A");
    for (const double v : {0.0, 5.0, 40.0})
        EXPECT_EQ(none->GetExpansion(v, Temperature(10, TemperatureUnit::Celsius)), 0);
}

TEST(BedExpansionTest, FactoryReadsTheResinsFormulaFromTheCatalogue) {
    const testsupport::MasterCatalogue catalogue("INSERT INTO bedexpansion VALUES ('R1', 'a0 + a1*x', 0, 2.5);"
                                                 "INSERT INTO bedexpansion VALUES ('R2', 'a0 + a1*x', 1, 3);");
    const Temperature t20(20, TemperatureUnit::Celsius);

    const std::unique_ptr<BedExpansionI> r1 = BedExpansionDesktopFactory::Create("R1");
    ASSERT_TRUE(r1);
    EXPECT_TRUE(r1->HasFormula());
    EXPECT_EQ(r1->GetCoefficientText(), "2.5");
    // 2.5 % per m/h at 20 degrees Celsius; no clamp of the velocity.
    EXPECT_NEAR(r1->GetExpansion(10, t20), 0.25, 1e-12);
    EXPECT_NEAR(r1->GetExpansion(1000, t20), 25.0, 1e-9);

    EXPECT_EQ(BedExpansionDesktopFactory::Create("R2")->GetCoefficientText(), "");

    // A resin without a row (also one that only matches as a pattern) gives a
    // law without formula, never a null pointer.
    for (const char* resin : {"R3", "R%", ""}) {
        SCOPED_TRACE(resin);
        const std::unique_ptr<BedExpansionI> none = BedExpansionDesktopFactory::Create(resin);
        ASSERT_TRUE(none);
        EXPECT_FALSE(none->HasFormula());
        EXPECT_EQ(none->GetCoefficientText(), "N/A");
        EXPECT_EQ(none->GetExpansion(10, t20), 0);
    }
}

TEST(BedExpansionTest, FactoryWithoutCatalogueLetsTheQueryErrorPass) {
    MasterDatabase::CloseDB();
    EXPECT_THROW(BedExpansionDesktopFactory::Create("R1"), std::exception);
}

TEST(UnitSymbolsTest, Utf8Texts) {
    EXPECT_EQ(UnitSymbols::Degree, "\xC2\xB0");
    EXPECT_EQ(UnitSymbols::DegreeCelsius, "\xC2\xB0"
                                          "C");
    EXPECT_EQ(UnitSymbols::DegreeFahrenheit, "\xC2\xB0"
                                             "F");
    EXPECT_EQ(UnitSymbols::GermanHardness, "\xC2\xB0"
                                           "d");
    EXPECT_EQ(UnitSymbols::FrenchHardness, "\xC2\xB0"
                                           "f");
    EXPECT_EQ(UnitSymbols::AmericanHardness, "\xC2\xB0"
                                             "a");
    EXPECT_EQ(UnitSymbols::EnglishHardness, "\xC2\xB0"
                                            "e");
    EXPECT_EQ(UnitSymbols::DegreeBrix, "\xC2\xB0"
                                       "Bx");
    EXPECT_EQ(UnitSymbols::Kelvin, "K");
}
