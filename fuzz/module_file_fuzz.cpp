// The module check: whether a file in the module folder is an ELF shared
// object of ours, decided by reading its headers and notes without loading
// it. Every offset and size it reads comes from the file.
#include "fuzz_support.h"

#include "modules/module_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratchFile("module.so", data, size);
    aquaproject::modules::IsModuleFile(path);
    return 0;
}
