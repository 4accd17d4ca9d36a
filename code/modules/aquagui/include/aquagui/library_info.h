#pragma once
#include <aquagui/aquagui_export.h>

namespace aquagui {

/// Name and version of this library as built, e.g. "aquagui 6.0.0".
AQUAGUI_EXPORT const char* LibraryInfo();

} // namespace aquagui
