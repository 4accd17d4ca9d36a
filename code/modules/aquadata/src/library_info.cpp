/*
 * Gives name and version as one literal, joined at compile time.
 */
#include <aquadata/library_info.h>

namespace aquadata {

const char* LibraryInfo() { return "aquadata " AQUA_VERSION; }

} // namespace aquadata
