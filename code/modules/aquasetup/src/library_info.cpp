/*
 * Joins the library's name and version at compile time.
 */
#include <aquasetup/library_info.h>

namespace aquasetup {

// AQUA_VERSION must expand to a string literal; callers never free the result.
const char* LibraryInfo() { return "aquasetup " AQUA_VERSION; }

} // namespace aquasetup
