#pragma once
// Two free-standing services for the host: asking where to save a file the
// program is about to write, and the catalogue's countries for a country
// choice. GUI thread only.
#include <aquagui/aquagui_export.h>

#include <wx/filename.h>
#include <wx/string.h>

#include <utility>
#include <vector>

class wxWindow;

/// Asks the user where to save a file (for example a project printed as PDF).
/// Stateless; the call operator does everything.
class AQUAGUI_EXPORT FileNameCreator {
public:
    /// Shows the toolkit's save dialog with the message `messagePrefix`
    /// followed by `name` (its first 50 characters and "..." when longer), in
    /// `defaultDir`, proposing a file name made from `name`: every run of
    /// characters outside "A-Z a-z 0-9 blank _+-.#$" becomes one blank,
    /// trailing blanks go, the result is cut to 72 characters, and
    /// `fallbackName` stands in when nothing is left; "." and the lower-case
    /// `extension` follow. The filter reads "Delvaris PDF Files (*.pdf)|*.pdf"
    /// for the extension pdf.
    ///
    /// Returns the chosen path only when it can be written: an existing
    /// regular file that is writable, or a new file in an existing, writable
    /// folder. Otherwise a message box says that the file is not writable and
    /// asks whether to choose another file: Yes shows the save dialog again,
    /// No gives an empty wxFileName, as does cancelling the save dialog.
    /// Callers test for an empty result before writing.
    wxFileName operator()(wxWindow* parent, const wxString& messagePrefix, const wxString& name,
                          const wxString& extension, const wxString& defaultDir, const wxString& fallbackName) const;
};

namespace gui_utils {

/// The catalogue's countries as (two-letter code, name) pairs, sorted by name
/// (plain, case-sensitive comparison of the untranslated names); equal names
/// keep the catalogue's code order, and a row repeated with the same code and
/// name comes once. Throws what MasterDatabase::GetCountries throws
/// (std::logic_error "No database connection." without a catalogue).
AQUAGUI_EXPORT std::vector<std::pair<wxString, wxString>> GetCountries();

} // namespace gui_utils
