#pragma once
// Four values of the end-water analysis of a demineralisation line.
#include <aquaproject/aquaproject_export.h>

struct EndWaterAnalysisDemi {
    double quotient = 0.0;     ///< (first * factor) / 247
    double product = 0.0;      ///< (first * factor) * 0.00008
    double scaledSecond = 0.0; ///< second * factor
    double difference = 0.0;   ///< quotient - product
};

/// Plain arithmetic: no checks, roundings or unit conversions.
AQUAPROJECT_EXPORT EndWaterAnalysisDemi CalculateEndWaterAnalysis(double first, double second, double factor);
