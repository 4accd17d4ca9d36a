#pragma once
// Feed blending: completes and recalculates every feed water, works out each
// feed's share of the total flow, mixes the feeds into a blend (or takes the
// blend water as entered), and derives a balanced blend whose make-up ions
// are folded into sodium and chloride.

#include <aquaproject/aquaproject_export.h>
#include <aquashared/feedconfig.h>

class AQUAPROJECT_EXPORT FeedCalculator {
public:
    /// Takes the configuration by value; Calculate runs once on it.
    explicit FeedCalculator(FeedConfig config);

    /// The whole calculation; fills the result (flow fractions in percent,
    /// blend first at 100; feeds whose flows add up to 0 or less share
    /// equally). Sets the configuration's
    /// calculateBlend to its own decision and, for feeds whose switches ask
    /// for it, makes the unit texts of their entered ions uniform.
    /// Passes std::invalid_argument through when ion entries that are added
    /// carry different unit texts; the result is then incomplete.
    void Calculate();

    /// A copy of feed whose flowRate is the configuration's flowRateInit when
    /// input.flowNeedsInit is set.
    Liquid PrepareFeed(const Liquid& feed, const PerLiquidInput& input) const;

    /// Mixes the result's feeds into its blend by their flow fractions.
    void MixFeeds();

    /// Recalculates one liquid at the given temperature in the fixed order:
    /// balance (or clear the make-up), TDS, ionic strength, summary, pH from
    /// free acid or base, CO2, mg/l values, conductivity, ionic strength,
    /// osmotic pressure, Ca+Mg, Sr and Ba as ppm, mg/l values.
    static void RecalculateLiquid(Liquid& liquid, bool suppressPhFromFreeAcidOrBase, bool calculateCo2,
                                  bool balanceAutomatically, bool balanceWithFreeAcidOrBase,
                                  const Temperature& temperature);

    const FeedConfig& GetConfig() const { return m_config; }
    const FeedResult& GetResult() const { return m_result; }
    FeedResult& GetResult() { return m_result; }

private:
    FeedConfig m_config;
    FeedResult m_result;
};
