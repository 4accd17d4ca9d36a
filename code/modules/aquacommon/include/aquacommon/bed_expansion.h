#pragma once
// The bed-expansion law of a resin: relative expansion of the resin bed for a
// flow velocity and a water temperature, corrected for the viscosity of water.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/math_expression.h>
#include <aquadata/dbobjects.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>

class Temperature;

class AQUACOMMON_EXPORT BedExpansionI {
public:
    virtual ~BedExpansionI();
    /// Relative expansion as a fraction (0.5 is 50 %) at the velocity and
    /// temperature; 0 without a formula or when the formula gives no positive value.
    virtual double GetExpansion(double flowVelocity, const Temperature& temperature) const = 0;
    /// "N/A" without formula; empty when a0 is not 0; otherwise a1 as the
    /// shortest text that reads back as the same value ("2.5", "3").
    virtual std::string GetCoefficientText() const = 0;
    /// True when the law holds a formula record.
    virtual bool HasFormula() const = 0;
};

/// The law over the catalogue's answer: a formula record or its error text.
/// The formula is compiled once, by the law's first evaluation; the law may
/// be evaluated on several threads at once.
class AQUACOMMON_EXPORT BedExpansionByFunction : public BedExpansionI {
public:
    explicit BedExpansionByFunction(std::expected<DBObjects::MathExpressionFormula, std::string> formula);

    double GetExpansion(double flowVelocity, const Temperature& temperature) const override;
    std::string GetCoefficientText() const override;
    bool HasFormula() const override;

    /// GetExpansion with the temperature already in degrees Celsius.
    double GetExpansionAtCelsius(double flowVelocity, double celsius) const;

private:
    const std::expected<DBObjects::MathExpressionFormula, std::string> m_formula;
    // Of the formula record, when there is one. Evaluating it writes only the
    // expression's own variable, under the expression's lock.
    mutable std::optional<MathExpression> m_expression;
};

class AQUACOMMON_EXPORT BedExpansionDesktopFactory {
public:
    /// The law of the resin, read from the master catalogue; never empty: a
    /// resin without a formula gives a law whose HasFormula is false.
    /// Exceptions of the catalogue query pass through unchanged.
    static std::unique_ptr<BedExpansionI> Create(const std::string& resinName);
};
