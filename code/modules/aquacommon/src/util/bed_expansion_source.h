#pragma once
#include <aquacommon/formula_record.h>

#include <expected>
#include <string>

namespace aquacommon {

/// The resin's bed-expansion formula from the master catalogue, or the
/// catalogue's error text for a resin without one. Exceptions of the query
/// (no open catalogue) pass through.
std::expected<DBObjects::MathExpressionFormula, std::string> ReadBedExpansionFormula(const std::string& resinName);

} // namespace aquacommon
