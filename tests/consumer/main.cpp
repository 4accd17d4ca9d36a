// Links every installed library and calls into each; a toolkit type crosses
// the interface, so the toolkit's flags must have come along too.
#include <aquacommon/files.h>
#include <aquacommon/library_info.h>
#include <aquadata/library_info.h>
#include <aquagui/library_info.h>
#include <aquaproject/library_info.h>
#include <aquasetup/library_info.h>

#include <cstdio>

int main() {
    for (const char* info : {aquadata::LibraryInfo(), aquacommon::LibraryInfo(), aquaproject::LibraryInfo(),
                             aquagui::LibraryInfo(), aquasetup::LibraryInfo()})
        std::printf("%s\n", info);
    const wxString name = Files::ConstructFileName(wxS("Plant: Line 1/2"));
    std::printf("file name: %s\n", name.utf8_string().c_str());
    return name == wxS("Plant  Line 1 2") ? 0 : 1;
}
