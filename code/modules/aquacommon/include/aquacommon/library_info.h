#pragma once
#include <aquacommon/aquacommon_export.h>

namespace aquacommon {

/// Name and version of this library as built, e.g. "aquacommon 6.0.0".
AQUACOMMON_EXPORT const char* LibraryInfo();

} // namespace aquacommon
