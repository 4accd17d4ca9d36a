// A minimal host: links the five libraries as the real host application does
// and reports what it loaded.
#include <aquacommon/library_info.h>
#include <aquadata/library_info.h>
#include <aquagui/library_info.h>
#include <aquaproject/library_info.h>
#include <aquasetup/library_info.h>

#include <dlfcn.h>
#include <cstdio>
#include <wx/init.h>

namespace {

// Path of the shared object that holds the given function.
const char* LoadedFrom(const void* symbol) {
    Dl_info info{};
    if (dladdr(symbol, &info) && info.dli_fname) return info.dli_fname;
    return "(unknown)";
}

void Report(const char* info, const void* symbol) {
    std::printf("  %-22s %s\n", info, LoadedFrom(symbol));
}

} // namespace

int main(int argc, char** argv) {
    wxInitializer init(argc, argv);
    if (!init.IsOk()) {
        std::fprintf(stderr, "aquahost: wxWidgets failed to initialise\n");
        return 1;
    }
    std::printf("aquahost: libraries loaded\n");
    Report(aquadata::LibraryInfo(), reinterpret_cast<const void*>(&aquadata::LibraryInfo));
    Report(aquacommon::LibraryInfo(), reinterpret_cast<const void*>(&aquacommon::LibraryInfo));
    Report(aquaproject::LibraryInfo(), reinterpret_cast<const void*>(&aquaproject::LibraryInfo));
    Report(aquagui::LibraryInfo(), reinterpret_cast<const void*>(&aquagui::LibraryInfo));
    Report(aquasetup::LibraryInfo(), reinterpret_cast<const void*>(&aquasetup::LibraryInfo));
    return 0;
}
