// What the water-analysis panel calculates without a window: the inversion
// of the conductivity's logarithmic correction.
#include <aquagui/water/water_analysis_panel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The correction the model applies to a conductivity (Ions::GetConductivity).
double Corrected(double y) { return y * (1.0783 - 0.075 * std::log10(y)); }

TEST(WaterAnalysisPolarization, TheInversionGivesBackTheUncorrectedConductivity) {
    struct Case {
        const char* name;
        double conductivity;
    };
    const Case cases[] = {
        {"drinking water", 500.0}, {"a thousand", 1000.0}, {"brackish water", 15000.0},
        {"sea water", 55000.0},    {"pure water", 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double y = WaterAnalysisPanel::ReversePolarizationEffect(c.conductivity);
        // Newton's step stops within 1e-6 of the root; the corrected value
        // is as close to the given one.
        EXPECT_NEAR(Corrected(y), c.conductivity, 1e-6 * std::max(1.0, c.conductivity));
        EXPECT_GT(y, 0.0);
    }
}

TEST(WaterAnalysisPolarization, ZeroAndNegativeConductivities) {
    EXPECT_EQ(WaterAnalysisPanel::ReversePolarizationEffect(0.0), 0.0);
    // The first logarithm is undefined: no step ever converges.
    EXPECT_TRUE(std::isnan(WaterAnalysisPanel::ReversePolarizationEffect(-5.0)));
}

} // namespace
