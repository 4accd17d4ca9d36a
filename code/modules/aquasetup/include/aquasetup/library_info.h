#pragma once
#include <aquasetup/aquasetup_export.h>

namespace aquasetup {

/// Name and version of this library as built, e.g. "aquasetup 6.0.0".
AQUASETUP_EXPORT const char* LibraryInfo();

} // namespace aquasetup
