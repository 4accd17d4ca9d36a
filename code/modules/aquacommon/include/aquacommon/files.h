#pragma once
// Safe file names and the temporary files the host removes all at once.
#include <aquacommon/aquacommon_export.h>

#include <vector>

#include <wx/string.h>

class AQUACOMMON_EXPORT Files {
public:
    Files() = delete;

    /// The text reduced to a file name that is safe on every file system:
    /// characters outside [A-Za-z0-9 _+-.#$] become one space (none after a
    /// space), trailing white space is removed, then the result is cut to at
    /// most 72 characters (so it may end with a space). Empty when no name
    /// is left: no allowed character, or only dots ("." and ".." name
    /// folders). Touches no file.
    static wxString ConstructFileName(const wxString& text);

    /// True when the text names a file inside one folder and nothing else:
    /// not empty, not "." or "..", and free of '/', '\\' and NUL, so it can
    /// neither climb out of the folder nor name the folder itself. A name
    /// taken from a catalogue or a server's list is checked with this before
    /// it is joined to a folder.
    static bool IsPlainFileName(const wxString& name);

    /// Creates a new, empty, uniquely named file in the directory, atomically
    /// (the name is never free for another process in between), with the
    /// extension (given without the dot, e.g. "xml") when one is given, and
    /// lists it for RemoveTempFiles. An empty directory means the system's
    /// temporary folder. Returns its full path; an empty text when
    /// no file could be created there (nothing is listed then). An extension
    /// holding a path separator is refused the same way.
    static wxString CreateTempFile(const wxString& extension, const wxString& directory);

    /// Deletes every listed file that still exists; failures are ignored and
    /// the list is kept, so a later call tries the same paths again.
    static void RemoveTempFiles();

private:
    static std::vector<wxString> ms_tempFiles;
};
