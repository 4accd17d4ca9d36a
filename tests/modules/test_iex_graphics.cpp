/*
 * Names the single plant drawing and its one text configuration.
 */
#include "test_iex_graphics.h"

namespace testix {

std::vector<std::pair<std::string, std::vector<std::string>>> GraphicConfigTypes() { return {{"PLANT", {"IX_PLANT"}}}; }

} // namespace testix
