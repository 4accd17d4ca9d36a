#include <aquagui/controls/image_loader.h>

#include <wx/base64.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/mstream.h>

#include <memory>
#include <string>

wxString ImageLoader::m_dataPath;

namespace {

const wxString kArchiveName(wxS("aquabase.zrc"));

// The toolkit keeps every file-system handler it is given for the rest of
// the process, so the archive handler is added only while none can open
// archive paths (also when the host registered one itself).
void EnsureArchiveHandler(const wxString& location) {
    if (!wxFileSystem::HasHandlerForPath(location)) wxFileSystem::AddHandler(new wxArchiveFSHandler);
}

wxBitmapType TypeFromName(const wxString& name) {
    return name.EndsWith(wxS(".png")) ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_XPM;
}

} // namespace

void ImageLoader::Init(const wxString& dataPath) { m_dataPath = dataPath; }

bool ImageLoader::LoadImageResource(wxImage& image, const wxString& name, wxBitmapType type) {
    // '#' chains another file-system location and ':' names a protocol:
    // either would let the name reach beyond the archive's entries.
    if (name.find_first_of(wxS("#:")) != wxString::npos) return false;

    const wxString archive = m_dataPath + wxFileName::GetPathSeparator() + kArchiveName;
    const wxString location = wxFileSystem::FileNameToURL(wxFileName(archive)) + wxS("#zip:") + name;
    EnsureArchiveHandler(location);

    wxFileSystem fileSystem;
    std::unique_ptr<wxFSFile> file(fileSystem.OpenFile(location, wxFS_READ));
    if (!file || file->GetStream() == nullptr) return false;
    return image.LoadFile(*file->GetStream(), type, -1) && image.IsOk();
}

wxImage ImageLoader::LoadImageResource(const wxString& name) {
    wxImage image;
    if (!LoadImageResource(image, name, TypeFromName(name))) return wxImage();
    return image;
}

wxBitmap ImageLoader::LoadBitmapResource(const wxString& name) {
    const wxImage image = LoadImageResource(name);
    if (!image.IsOk()) return wxNullBitmap;
    return wxBitmap(image, -1, 1.0);
}

wxBitmap ImageLoader::FromBase64(const wxString& base64) {
    std::string ascii;
    ascii.reserve(base64.length());
    for (const wxUniChar c : base64) ascii.push_back(c.IsAscii() ? static_cast<char>(c.GetValue()) : '_');
    const wxMemoryBuffer bytes = wxBase64Decode(ascii.data(), ascii.size(), wxBase64DecodeMode_Strict);
    if (bytes.GetDataLen() == 0) return wxBitmap();
    wxMemoryInputStream stream(bytes.GetData(), bytes.GetDataLen());
    const wxImage image(stream, wxBITMAP_TYPE_PNG, -1);
    // The toolkit refuses to make a bitmap of an invalid image.
    if (!image.IsOk()) return wxBitmap();
    return wxBitmap(image, -1, 1.0);
}
