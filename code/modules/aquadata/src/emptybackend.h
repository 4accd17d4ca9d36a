#pragma once
// A SOCI backend that connects to nothing: every statement runs and delivers
// no rows, every write is accepted and dropped. Registered as "empty".
#include "soci_include.h"

namespace aquadata {

/// The factory; also registered with SOCI's backend registry under "empty".
const soci::backend_factory& EmptyBackendFactory();

} // namespace aquadata
