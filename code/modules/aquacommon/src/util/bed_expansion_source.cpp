// The one place where the bed-expansion law reads the master catalogue.
#include "bed_expansion_source.h"

#include <aquadata/masterdatabase.h>

namespace aquacommon {

std::expected<DBObjects::MathExpressionFormula, std::string> ReadBedExpansionFormula(const std::string& resinName) {
    return MasterDatabase::GetBedExpansionFormula(resinName);
}

} // namespace aquacommon
