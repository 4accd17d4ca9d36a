#pragma once
#include <aquaproject/aquaproject_export.h>

namespace aquaproject {

/// Name and version of this library as built, e.g. "aquaproject 6.0.0".
AQUAPROJECT_EXPORT const char* LibraryInfo();

} // namespace aquaproject
