#include <aquaproject/file_validator.h>

#include <aquacommon/checksum.h>
#include <aquacommon/files.h>

#include <memory>

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/log.h>
#include <wx/wfstream.h>

IFileValidator::~IFileValidator() = default;

FileValidator::FileValidator(const ChecksumCalculator& calculator) : m_calculator(calculator) {}

FileValidator::~FileValidator() = default;

wxString FileValidator::CalculateChecksum(const wxString& location) const {
    const wxLogNull quiet; // a file that can't be opened is an answer, not a message
    // A plain path goes straight to the file: the virtual file system would
    // read '#' and '%' in a file name as parts of a location.
    if (wxFileName::FileExists(location)) {
        wxFFileInputStream in(location);
        if (!in.IsOk()) return wxString();
        return m_calculator.CalculateChecksum(in);
    }
    wxFileSystem fs;
    const std::unique_ptr<wxFSFile> file(fs.OpenFile(location, wxFS_READ));
    if (!file || !file->GetStream()) return wxString();
    return m_calculator.CalculateChecksum(*file->GetStream());
}

bool FileValidator::ValidateCheckSums(const wxString& directory, const std::vector<DBObjects::Checksum>& rows) const {
    wxFileName base = wxFileName::DirName(directory);
    base.AppendDir("..");
    const wxString basePath = base.GetPath(wxPATH_GET_VOLUME, wxPATH_NATIVE);

    bool ok = true;
    for (const DBObjects::Checksum& row : rows) {
        if (!ok) continue;
        const wxString name = wxString::FromUTF8(row.filename.data(), row.filename.size());
        // A catalogue file name may only name a file in the one folder it belongs to.
        if (!Files::IsPlainFileName(name)) {
            ok = false;
            continue;
        }
        // A file that can't be read has the empty checksum, which only a row
        // without a checksum matches.
        const wxString actual = CalculateChecksum(basePath + wxFileName::GetPathSeparator() + name);
        ok = wxString::FromUTF8(row.checksum.data(), row.checksum.size()) == actual;
    }
    return ok;
}
