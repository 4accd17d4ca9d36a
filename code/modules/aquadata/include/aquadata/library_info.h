#pragma once
#include <aquadata/aquadata_export.h>

namespace aquadata {

/// Name and version of this library as built, e.g. "aquadata 6.0.0".
AQUADATA_EXPORT const char* LibraryInfo();

} // namespace aquadata
