// The smallest module library the module check accepts: nothing but the
// module marker. The fuzz build makes it the module target's first seed.
#include <aquaproject/module_base.h>

DELVARIS_MODULE_MARKER();
