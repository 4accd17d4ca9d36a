#include <aquaproject/logger.h>

// Key function: keeps ILogger's vtable and type information in this library.
ILogger::~ILogger() = default;
