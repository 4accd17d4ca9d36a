// The one place where the bed-expansion law reads the master catalogue.
#include "bed_expansion_source.h"

#include <stdexcept>

namespace aquacommon {

std::expected<DBObjects::MathExpressionFormula, std::string> ReadBedExpansionFormula(const std::string& resinName)
{
    // TODO: return MasterDatabase::GetBedExpansionFormula(resinName) once the
    // catalogue query exists in aquadata.
    (void)resinName;
    throw std::logic_error("Bed-expansion formulas can't be read: the catalogue query is not available");
}

} // namespace aquacommon
