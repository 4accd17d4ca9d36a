#pragma once
// The drawings the test ion-exchange module's projects name for their plant
// overview.
#include <string>
#include <utility>
#include <vector>

namespace testix {

/// One graphic, "PLANT", with the text bindings of configuration
/// "IX_PLANT" (catalogue rows: examples/host/panels/iex-plant-overview.sql).
std::vector<std::pair<std::string, std::vector<std::string>>> GraphicConfigTypes();

} // namespace testix
