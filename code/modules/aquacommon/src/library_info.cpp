/*
 * Names the library together with its version, joined at compile time.
 */
#include <aquacommon/library_info.h>

namespace aquacommon {

const char* LibraryInfo() { return "aquacommon " AQUA_VERSION; }

} // namespace aquacommon
