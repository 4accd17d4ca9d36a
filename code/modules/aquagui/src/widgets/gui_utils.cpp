#include <aquagui/widgets/gui_utils.h>

#include <aquadata/masterdatabase.h>

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <algorithm>

namespace {

constexpr size_t kShownNameLength = 50;
constexpr size_t kProposedNameLength = 72;

const wxString& AllowedCharacters() {
    static const wxString allowed = wxS("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 _+-.#$");
    return allowed;
}

// Every run of characters outside the allowed set becomes one blank (none
// before the first allowed character); trailing blanks go; at most 72
// characters remain.
wxString ProposedFileName(const wxString& name) {
    const wxString& allowed = AllowedCharacters();
    wxString proposed;
    wxUniChar last = ' ';
    for (const wxUniChar c : name) {
        if (allowed.find(c) != wxString::npos) {
            proposed += c;
            last = c;
        } else {
            if (last != ' ') proposed += ' ';
            last = ' ';
        }
    }
    proposed.Trim(true);
    if (proposed.length() > kProposedNameLength) proposed.Truncate(kProposedNameLength);
    return proposed;
}

// Whether a file may be written at `path`: an existing regular file must be
// writable; a new file needs an existing, writable folder. Anything else at
// the path (a folder, say) cannot take the file.
bool CanWriteFile(const wxFileName& path) {
    if (path.FileExists()) return path.IsFileWritable();
    if (wxFileName::DirExists(path.GetFullPath())) return false;
    return path.IsDirWritable();
}

// The native dialog reports its full path only once it has really been shown;
// a dialog answered without showing it (an automated run) still reports the
// folder and the name.
wxString ChosenPath(const wxFileDialog& dialog) {
    const wxString path = dialog.GetPath();
    if (!path.empty() || dialog.GetFilename().empty()) return path;
    return wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
}

} // namespace

wxFileName FileNameCreator::operator()(wxWindow* parent, const wxString& messagePrefix, const wxString& name,
                                       const wxString& extension, const wxString& defaultDir,
                                       const wxString& fallbackName) const {
    wxString shownName = name;
    if (shownName.length() > kShownNameLength) shownName = shownName.Left(kShownNameLength) + wxS("...");

    const wxString lowerExtension = extension.Lower();
    wxString defaultFile = ProposedFileName(name);
    if (defaultFile.empty()) defaultFile = fallbackName;
    defaultFile += wxS(".") + lowerExtension;

    const wxString filter = wxS("Delvaris ") + extension.Upper() + wxS(" ") + wxGetTranslation(wxS("Files")) +
                            wxS(" (*.") + lowerExtension + wxS(")|*.") + lowerExtension;

    wxFileDialog dialog(parent, messagePrefix + shownName, defaultDir, defaultFile, filter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    for (;;) {
        if (dialog.ShowModal() != wxID_OK) return wxFileName();
        const wxString chosen = ChosenPath(dialog);
        const wxFileName path(chosen);
        if (!chosen.empty() && CanWriteFile(path)) return path;

        const wxString text = wxString::Format(wxGetTranslation(wxS("File '%s' is not writable!")), chosen) +
                              wxS("\n\n") + wxGetTranslation(wxS("Do you want to choose another file?"));
        const int answer =
            wxMessageBox(text, wxGetTranslation(wxS("Printing Project as PDF")), wxYES_NO | wxICON_QUESTION, parent);
        // A path that cannot be written is never handed back as if it could.
        if (answer != wxYES) return wxFileName();
    }
}

namespace gui_utils {

std::vector<std::pair<wxString, wxString>> GetCountries() {
    std::vector<std::pair<wxString, wxString>> result;
    for (const auto& country : MasterDatabase::GetCountries()) {
        std::pair<wxString, wxString> entry(wxString::FromUTF8(country.cc2), wxString::FromUTF8(country.name));
        if (std::find(result.begin(), result.end(), entry) != result.end()) continue;
        // After every entry whose name is less or equal: names ascending, and
        // equal names in the catalogue's code order.
        const auto at = std::upper_bound(result.begin(), result.end(), entry.second,
                                         [](const wxString& name, const auto& other) { return name < other.second; });
        result.insert(at, entry);
    }
    return result;
}

} // namespace gui_utils
