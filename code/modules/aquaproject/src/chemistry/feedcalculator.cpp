#include <aquaproject/chemistry/feedcalculator.h>

#include <cstddef>
#include <utility>

namespace {

void RecalculateWith(Liquid& liquid, const PerLiquidInput& input) {
    const Liquid::InputLiquidCalculationConfig& c = input.config;
    FeedCalculator::RecalculateLiquid(liquid, c.suppressPhFromFreeAcidOrBase, c.calculateCo2, c.balanceAutomatically,
                                      c.balanceWithFreeAcidOrBase, input.liquid.temperature);
}

// The derived values of a finished blend (and of the balanced blend).
void FinishBlend(Liquid& liquid) {
    liquid.UpdateMglIons();
    liquid.CalculateTds();
    liquid.CalculateIonicStrength();
    liquid.CalculateOsmoticPressure();
    liquid.CalculateConductivity();
    liquid.CalculateCalciumMagnesiumPpm();
    liquid.CalculateStrontiumPpm();
    liquid.CalculateBariumPpm();
}

} // namespace

FeedCalculator::FeedCalculator(FeedConfig config) : m_config(std::move(config)) {}

Liquid FeedCalculator::PrepareFeed(const Liquid& feed, const PerLiquidInput& input) const {
    Liquid prepared(feed);
    if (input.flowNeedsInit) prepared.flowRate = m_config.flowRateInit;
    return prepared;
}

void FeedCalculator::RecalculateLiquid(Liquid& liquid, bool suppressPhFromFreeAcidOrBase, bool calculateCo2,
                                       bool balanceAutomatically, bool balanceWithFreeAcidOrBase,
                                       const Temperature& temperature) {
    liquid.temperature = temperature;
    if (balanceAutomatically) {
        liquid.BalanceIons(balanceWithFreeAcidOrBase);
    } else {
        liquid.ions.naPlus.value = 0.0;
        liquid.ions.clPlus.value = 0.0;
    }
    liquid.CalculateTds();
    liquid.CalculateIonicStrength();
    liquid.CalculateSummary();
    if (!suppressPhFromFreeAcidOrBase && liquid.HasFreeAcidOrBase()) liquid.CalculatePhFromFreeAcidOrBase();
    if (calculateCo2) liquid.CalculateCo2();
    liquid.UpdateMglIons();
    liquid.CalculateConductivity();
    liquid.CalculateIonicStrength();
    liquid.CalculateOsmoticPressure();
    liquid.CalculateCalciumMagnesiumPpm();
    liquid.CalculateStrontiumPpm();
    liquid.CalculateBariumPpm();
    liquid.UpdateMglIons();
}

void FeedCalculator::MixFeeds() {
    Liquid& blend = m_result.blend;
    double temperature = 0.0;
    double ph = 0.0;
    const std::size_t count = m_result.flowFractions.empty() ? 0 : m_result.flowFractions.size() - 1;
    for (std::size_t i = 0; i < m_result.feeds.size() && i < count; ++i) {
        const Liquid& feed = m_result.feeds[i];
        const double weight = m_result.flowFractions[i + 1] / 100.0;
        blend.ions += Ions::Scaled(weight, feed.ions);
        blend.toc += weight * feed.toc;
        temperature += weight * feed.temperature.GetCelsius();
        ph += weight * feed.ph;
    }
    blend.temperature = Temperature(temperature, TemperatureUnit::Celsius);
    if (!m_config.calculateBlend) {
        blend.ph = ph;
    } else {
        blend.origIons = blend.ions;
        blend.CalculatePh();
    }
    blend.UpdateMglIons();
    blend.CalculateCalciumMagnesiumPpm();
    blend.CalculateStrontiumPpm();
    blend.CalculateBariumPpm();
}

void FeedCalculator::Calculate() {
    m_result = FeedResult();
    const std::size_t feedCount = m_config.feeds.size();
    const Liquid& blendInputLiquid = m_config.blendInput.liquid;

    // Mix the feeds when there are several and the blend is wanted or was
    // not entered at all.
    const bool blendInputHasIons = blendInputLiquid.GetCationSum() > 0.0 || blendInputLiquid.GetAnionSum() > 0.0;
    const bool calculated = feedCount >= 2 && (m_config.calculateBlend || !blendInputHasIons);
    m_config.calculateBlend = calculated;
    m_result.blendCalculated = calculated;

    // Input units.
    if (feedCount >= 2) m_result.units.push_back(m_config.blendInput.units);
    for (const PerLiquidInput& feed : m_config.feeds) m_result.units.push_back(feed.units);

    // Uniform entered units where asked.
    for (PerLiquidInput& feed : m_config.feeds)
        if (feed.config.uniformInputUnit) feed.liquid.origIons.SetUniformUnit();

    // Prepare, complete short analyses and recalculate each feed.
    m_result.feeds.reserve(feedCount);
    for (const PerLiquidInput& input : m_config.feeds) m_result.feeds.push_back(PrepareFeed(input.liquid, input));
    for (Liquid& feed : m_result.feeds) feed.ConvertShortAnalysis();
    for (std::size_t i = 0; i < feedCount; ++i) {
        Liquid& feed = m_result.feeds[i];
        const PerLiquidInput& input = m_config.feeds[i];
        feed.calculationConfig = input.config;
        RecalculateWith(feed, input);
    }

    // Total flow and each feed's share. When the flows add up to
    // nothing the feeds mix with equal weights (their mean) rather than
    // each at full weight, which would add temperatures and concentrations.
    double totalFlow = 0.0;
    for (const Liquid& feed : m_result.feeds) totalFlow += feed.flowRate;
    m_result.blend.flowRate = totalFlow;
    m_result.flowFractions.clear();
    m_result.flowFractions.push_back(100.0);
    for (const Liquid& feed : m_result.feeds)
        m_result.flowFractions.push_back(totalFlow > 0.0 ? feed.flowRate / totalFlow * 100.0
                                                         : 100.0 / static_cast<double>(feedCount));

    // Mix.
    MixFeeds();

    // The calculated mixture, or the blend water as entered.
    Liquid& blend = m_result.blend;
    if (calculated) {
        blend.calculationConfig = m_config.blendInput.config;
        RecalculateWith(blend, m_config.blendInput);
    } else {
        const double flowRate = blend.flowRate;
        const double ph = blend.ph;
        blend = blendInputLiquid;
        blend.flowRate = flowRate;
        blend.ph = ph;
        if (m_config.blendInput.config.balanceAutomatically)
            blend.BalanceIons(m_config.blendInput.config.balanceWithFreeAcidOrBase);
    }

    // Summary values.
    blend.CalculateSummary();
    for (Liquid& feed : m_result.feeds) feed.CalculateSummaryShares();
    blend.CalculateSummaryShares();

    // The balanced blend carries the make-up as real sodium and
    // chloride. The make-up entries are moved, not copied: left in place
    // they would count twice in the balanced blend's TDS and mg/l values.
    // The blend keeps them for whoever needs the make-up amounts.
    m_result.balancedBlend = blend;
    FinishBlend(blend);
    Liquid& balanced = m_result.balancedBlend;
    balanced.ions.na += balanced.ions.naPlus;
    balanced.ions.cl += balanced.ions.clPlus;
    balanced.ions.naPlus.value = 0.0;
    balanced.ions.clPlus.value = 0.0;
    FinishBlend(balanced);

    // Water type.
    m_result.waterType = feedCount == 1 ? m_config.feeds.front().waterType : m_config.blendInput.waterType;

    // Water quality.
    if (m_config.copyWaterQuality) {
        const Liquid& source = feedCount == 1 ? m_config.feeds.front().liquid : blendInputLiquid;
        blend.tss = source.tss;
        blend.turbidity = source.turbidity;
        blend.toc = source.toc;
    }
}
