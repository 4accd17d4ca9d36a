/*
 * Returns the module's name and version, joined into one literal while compiling.
 */
#include <aquagui/library_info.h>

namespace aquagui {

const char* LibraryInfo() { return "aquagui " AQUA_VERSION; }

} // namespace aquagui
