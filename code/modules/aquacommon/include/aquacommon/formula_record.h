#pragma once
// The catalogue's formula record (one formula of x with ten coefficients, as
// the "functions" and "bedexpansion" tables hold it).
//
// NOTE: this record belongs to aquadata's records. This header holds it until
// aquadata's record header provides it; then it becomes a plain include of
// that header, with no other change.
#include <string>

namespace DBObjects {

struct MathExpressionFormula {
    std::string xparam;       ///< name of the formula's input value
    std::string formula;      ///< muParser syntax over x and a0 to a9
    double xminval = 0.0;     ///< lower limit of x
    double xmaxval = 0.0;     ///< upper limit of x
    bool xminActive = true;   ///< the lower limit applies
    bool xmaxActive = true;   ///< the upper limit applies
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0, a4 = 0.0;
    double a5 = 0.0, a6 = 0.0, a7 = 0.0, a8 = 0.0, a9 = 0.0;
};

} // namespace DBObjects
