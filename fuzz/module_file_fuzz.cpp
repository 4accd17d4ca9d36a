// The module check: whether a file in the module folder is an ELF shared
// object of ours, decided by reading its headers and notes without loading
// it. Every offset and size it reads comes from the file.
#include "fuzz_support.h"

#include "modules/module_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Measured under the fuzz build, first input of a process: the seed 3 ms;
    // the test modules (0.7 and 2.9 MB) 4-10 ms, a library of ours (20 MB)
    // 82 ms, a toolkit library (9 MB) 41 ms, files of 65,536 section headers
    // over the same notes (4.5 MB) 57-63 ms: at most 14 ns a byte, mostly
    // writing the file. On a busy machine the same input measured up to
    // seven times its quiet time: eight times the worst a byte, and 0.1 s
    // for start-up and noise.
    fuzzsupport::SetWorkPrice({0.1, 1.2e-7});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratchFile("module.so", data, size);
    aquaproject::modules::IsModuleFile(path);
    return 0;
}
