/*
 * Returns text joined at compile time, so AQUA_VERSION must be a string literal.
 */
#include <aquaproject/library_info.h>

namespace aquaproject {

const char* LibraryInfo() { return "aquaproject " AQUA_VERSION; }

} // namespace aquaproject
