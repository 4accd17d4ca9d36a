#pragma once
// The check that makes a module library count as installed, done by reading
// the file without loading it.
#include <string>

namespace aquaproject::modules {

/// True when `path` is a readable regular file holding an ELF shared object
/// of this process's class, byte order and machine whose note sections carry
/// the module marker (module_base.h). Never throws.
bool IsModuleFile(const std::string& path) noexcept;

} // namespace aquaproject::modules
