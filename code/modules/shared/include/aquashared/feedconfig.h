#pragma once
// The records of a feed calculation: the input of each liquid, what drives
// the calculation, and what it produces. Shared with the calculation modules:
// field order, types and defaults are an interface.

#include <aquashared/liquid.h>

#include <string>
#include <vector>

/// The input of one liquid to the feed calculation.
struct PerLiquidInput {
    Liquid::InputLiquidCalculationConfig config; ///< the liquid's calculation switches
    Liquid liquid;                               ///< the liquid as loaded from its details
    bool flowNeedsInit = false;                  ///< the flow-rate detail still needs initialising
    std::string waterType;                       ///< "liquid/water.type", empty when none
    LiquidUnits units;                           ///< the input units of the liquid's ions
};

/// What drives one feed calculation.
struct FeedConfig {
    bool calculateBlend = false;       ///< blend the feeds into liquid 0
    bool copyWaterQuality = false;     ///< copy tss, turbidity and toc into the blend
    std::vector<PerLiquidInput> feeds; ///< liquids 1 to n in order
    PerLiquidInput blendInput;         ///< liquid 0 as entered
    double flowRateInit = 0.0;         ///< flow rate for a feed whose flow still needs initialising
    double balanceTolerance = 0.0;     ///< balance tolerance as a fraction (carried for the modules)
    double a2A1a2Limit = 0.0;          ///< carried for the modules
    double khGscLimit = 0.0;           ///< carried for the modules
};

/// What one feed calculation produces.
struct FeedResult {
    std::vector<double> flowFractions; ///< percent: the blend (100) first, then each feed
    std::vector<Liquid> feeds;         ///< the recalculated feeds, in configuration order
    Liquid blend;                      ///< mixed from the feeds, or the recalculated blend input
    Liquid balancedBlend;              ///< blend with its make-up folded into na and cl
    bool blendCalculated = false;      ///< the blend was mixed from the feeds
    std::string waterType;             ///< of the only feed, else of the blend input
    std::vector<LiquidUnits> units;    ///< blend input's first (two or more feeds), then each feed's
};
