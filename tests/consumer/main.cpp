// Links every installed library and calls into each; a toolkit type crosses
// the interface, so the toolkit's flags must have come along too.
#include <aquacommon/files.h>
#include <aquacommon/library_info.h>
#include <aquadata/keyed_hash.h>
#include <aquadata/library_info.h>
#include <aquagui/library_info.h>
#include <aquaproject/library_info.h>
#include <aquasetup/library_info.h>

#include <cstdio>
#include <functional>
#include <unordered_set>

int main() {
    for (const char* info : {aquadata::LibraryInfo(), aquacommon::LibraryInfo(), aquaproject::LibraryInfo(),
                             aquagui::LibraryInfo(), aquasetup::LibraryInfo()})
        std::printf("%s\n", info);
    const wxString name = Files::ConstructFileName(wxS("Plant: Line 1/2"));
    std::printf("file name: %s\n", name.utf8_string().c_str());
    // The keyed hash's header comes without the hashing library's.
    const std::unordered_set<wxString, aquadata::KeyedHash, std::equal_to<wxString>> names{name};
    return name == wxS("Plant  Line 1 2") && names.count(wxS("Plant  Line 1 2")) == 1 ? 0 : 1;
}
