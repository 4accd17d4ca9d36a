#include <aquacommon/files.h>

#include <cerrno>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

std::vector<wxString> Files::ms_tempFiles;

namespace {

constexpr std::wstring_view kAllowed = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 _+-.#$";
constexpr size_t kMaxFileNameLength = 72;

std::mutex& TempFilesMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

wxString Files::ConstructFileName(const wxString& text) {
    wxString result;
    wxUniChar previous = ' ';
    for (const wxUniChar c : text) {
        if (kAllowed.find(static_cast<wchar_t>(c.GetValue())) != std::wstring_view::npos) {
            result += c;
            previous = c;
        } else {
            if (previous != ' ') result += ' ';
            previous = ' ';
        }
    }
    result.Trim(true);
    result.Truncate(kMaxFileNameLength);
    // "." and ".." (and longer runs of dots, which some file systems treat
    // alike) name folders, not files: such a text gives no name at all, as a
    // text without any allowed character does.
    if (result.find_first_not_of(wxS('.')) == wxString::npos) result.clear();
    return result;
}

bool Files::IsPlainFileName(const wxString& name) {
    if (name.empty() || name == wxS(".") || name == wxS("..")) return false;
    for (const wxUniChar c : name)
        if (c == '/' || c == '\\' || c == wxUniChar(0)) return false;
    return true;
}

wxString Files::CreateTempFile(const wxString& extension, const wxString& directory) {
    if (extension.find_first_of(wxS("/\\")) != wxString::npos || extension.find(wxUniChar(0)) != wxString::npos)
        return wxString();

    wxFileName dir;
    dir.AssignDir(directory);
    wxString path = dir.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    // No directory given: the system's temporary folder, not the working directory.
    if (path.empty()) path = wxFileName::GetTempDir() + wxFileName::GetPathSeparator();

    // mkstemps creates the file with O_CREAT|O_EXCL under a fresh random name,
    // extension included, so the name is never free for someone else to take
    // between choosing it and creating it.
    std::string pattern = path.utf8_string() + "XXXXXX";
    int suffixLength = 0;
    if (!extension.empty()) {
        const std::string suffix = "." + extension.utf8_string();
        pattern += suffix;
        suffixLength = static_cast<int>(suffix.size());
    }
    const int fd = ::mkstemps(pattern.data(), suffixLength);
    if (fd < 0) return wxString();
    ::close(fd);

    const wxString result = wxString::FromUTF8(pattern);
    std::lock_guard lock(TempFilesMutex());
    ms_tempFiles.push_back(result);
    return result;
}

void Files::RemoveTempFiles() {
    std::lock_guard lock(TempFilesMutex());
    for (const wxString& path : ms_tempFiles) {
        const std::string native = path.utf8_string();
        struct stat info {};
        if (::lstat(native.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(native.c_str());
    }
}
