#pragma once
// The cost estimate of the ion-exchange test module, kept apart from its
// other parts: the cost details of a new project, the design figures the
// cost panel shows and prices, and the cost calculation, which runs through
// the library's cost calculator.
#include <string>

namespace iex {
class IEXProject;
}

namespace testix {

/// The catalogue's cost details of the module type, added to a new project.
void LoadCostDefaults(iex::IEXProject& project, const std::string& moduleType);

/// The figures of the design that the cost estimate reads, sized from feed
/// 1's flow (part of the module's calculation).
void SizeForCosts(iex::IEXProject& project);

/// The cost results from the cost inputs (the project's CalculateCost).
void CalculateCosts(iex::IEXProject& project);

} // namespace testix
