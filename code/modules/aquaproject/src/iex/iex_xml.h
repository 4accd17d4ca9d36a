#pragma once
// Reading the child containers of the ion-exchange tree. Internal.
#include <aquaproject/component_data.h>

#include <map>

class wxXmlNode;

namespace aquaproject::tree {

/// Reads the `component` children of a `components` container into `map`:
/// an existing component reads its element in place, a new one (with
/// `logger`) is inserted under the id it read when that succeeds (an id
/// already present keeps its component). False at the first failure.
bool LoadComponentContainer(wxXmlNode* container, std::map<long, ComponentData>& map, const LoggerRef& logger);

} // namespace aquaproject::tree
