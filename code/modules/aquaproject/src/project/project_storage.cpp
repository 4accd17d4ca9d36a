// The three stored forms of a project document: the exchange file, the
// project database and a compressed block in memory.
#include <aquaproject/project_data.h>

#include "project_io.h"

#include <aquacommon/checksum.h>
#include <aquacommon/utf8.h>
#include <aquadata/projectdatabase.h>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <fstream>
#include <future>
#include <memory>
#include <system_error>

using aquacommon::Utf8;

namespace {

// The checksum entry holds 32 hex digits; anything much longer is not one.
constexpr std::size_t kMaxChecksumBytes = 4096;

std::string DbDate(const wxDateTime& date) {
    return date.IsValid() ? Utf8(date.Format("%Y-%m-%d %H:%M:%S")) : std::string();
}

std::string ChecksumOf(const std::string& bytes) {
    wxMemoryInputStream in(bytes.data(), bytes.size());
    const auto calculator = ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5);
    return Utf8(calculator->CalculateChecksum(in));
}

// The checksum of `bytes`, made on another thread when they are many (the
// caller keeps them unchanged until it has the result).
std::future<std::string> ChecksumLater(const std::string& bytes) {
    constexpr std::size_t kAsyncFrom = std::size_t{1} << 20;
    if (bytes.size() >= kAsyncFrom) {
        try {
            return std::async(std::launch::async, [&bytes] { return ChecksumOf(bytes); });
        } catch (const std::system_error&) {
            // No thread to be had: made when it is asked for.
        }
    }
    return std::async(std::launch::deferred, [&bytes] { return ChecksumOf(bytes); });
}

// The first word of the checksum entry: blanks, tabs and line ends separate.
std::string FirstWord(const std::string& text) {
    std::size_t begin = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const char* blanks = " \t\r\n";
    begin = text.find_first_not_of(blanks, begin);
    if (begin == std::string::npos) return {};
    const std::size_t end = text.find_first_of(blanks, begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Reads the current zip entry completely; false when it is damaged (its CRC
// fails), cut short, or larger than `limit`.
bool ReadEntry(wxZipInputStream& zip, std::size_t limit, std::string& out) {
    out.clear();
    char chunk[65536];
    while (true) {
        zip.Read(chunk, sizeof chunk);
        const std::size_t n = zip.LastRead();
        if (out.size() + n > limit) return false;
        out.append(chunk, n);
        if (zip.GetLastError() == wxSTREAM_EOF) return true;
        if (!zip.IsOk()) return false;
        if (n == 0) return false;
    }
}

bool ReadWholeFile(const wxString& path, std::size_t limit, std::string& bytes) {
    std::ifstream in(Utf8(path), std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<unsigned long long>(size) > limit) return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    return bytes.empty() || static_cast<bool>(in.read(bytes.data(), size));
}

bool IsExchangeRoot(const wxString& name) {
    return name == "tavorin" || name == "delvaris" || name == "delvaris-online";
}

// Writes the project's document into `sink`; false when it cannot be written.
bool WriteDocument(const ProjectData& project, projectio::ChunkSink& sink) {
    {
        // Detail lists write their elements as text, not as nodes.
        wxXmlDocument doc;
        wxXmlNode* root = projectio::NewRoot(doc, "delvaris");
        {
            projectio::SerializedDetailsScope serialized;
            project.Save(root);
        }
        switch (projectio::WriteProjectXml(doc, sink)) {
        case projectio::WriteOutcome::Written: return true;
        case projectio::WriteOutcome::Unencodable: return false;
        case projectio::WriteOutcome::Unsupported: break;
        }
    }
    // What a subclass added needs the toolkit's writer, which knows nodes only.
    sink.Reset();
    wxXmlDocument doc;
    wxXmlNode* root = projectio::NewRoot(doc, "delvaris");
    project.Save(root);
    std::string bytes;
    return projectio::WriteXml(doc, bytes) && sink.Take(bytes);
}

// The document compressed as it is written, never held whole.
bool CompressedDocument(const ProjectData& project, std::string& compressed) {
    projectio::DeflateSink sink(compressed);
    return WriteDocument(project, sink) && sink.Finish();
}

} // namespace

bool ProjectData::BuildDocument(std::string& bytes) const {
    bytes.clear();
    projectio::StringSink sink(bytes);
    return WriteDocument(*this, sink);
}

bool ProjectData::LoadDocument(const std::string& bytes) {
    wxXmlDocument doc;
    if (!projectio::ParseXml(bytes.data(), bytes.size(), doc, true)) return false;
    wxXmlNode* project = projectio::FirstElementChild(doc.GetRoot());
    return project != nullptr && Load(project);
}

// ---- Exchange file --------------------------------------------------------------

bool ProjectData::SaveToFile(const wxString& path) const {
    std::string document;
    if (!BuildDocument(document)) return false;
    // The checksum of a large document is made while it is compressed.
    std::future<std::string> pending = ChecksumLater(document);

    std::string bytes;
    {
        projectio::StringOutput archive(bytes);
        wxZipOutputStream zip(archive, -1, wxConvUTF8);
        const wxDateTime now = wxDateTime::Now();
        if (!zip.PutNextEntry("project.dat", now)) return false;
        zip.Write(document.data(), document.size());
        const std::string checksum = pending.get();
        if (checksum.empty()) return false;
        if (zip.LastWrite() != document.size() || !zip.PutNextEntry("checksum.dat", now)) return false;
        zip.Write(checksum.data(), checksum.size());
        if (zip.LastWrite() != checksum.size() || !zip.Close()) return false;
    }
    return projectio::WriteFile(path, bytes);
}

bool ProjectData::LoadFromFile(const wxString& path, int index, wxString& error) {
    const wxString projectName = index < 1 ? wxString("project.dat") : wxString::Format("project%d.dat", index);
    const wxString checksumName = index < 1 ? wxString("checksum.dat") : wxString::Format("checksum%d.dat", index);

    // Entry names are only compared with the two wanted names, never used as paths.
    std::string project, checksum;
    bool haveProject = false, projectReadable = false, haveChecksum = false, checksumReadable = false;
    std::string archive;
    if (ReadWholeFile(path, projectio::kMaxDocumentBytes, archive)) {
        wxLogNull quiet;
        wxMemoryInputStream in(archive.data(), archive.size());
        wxZipInputStream zip(in, wxConvUTF8);
        std::unique_ptr<wxZipEntry> entry;
        while (entry.reset(zip.GetNextEntry()), entry != nullptr) {
            const wxString name = entry->GetInternalName();
            if (!haveProject && name == projectName) {
                haveProject = true;
                projectReadable = ReadEntry(zip, projectio::kMaxDocumentBytes, project);
            } else if (!haveChecksum && name == checksumName) {
                haveChecksum = true;
                checksumReadable = ReadEntry(zip, kMaxChecksumBytes, checksum);
            }
            if (haveProject && haveChecksum) break;
        }
    }

    if (!haveChecksum || !checksumReadable) {
        error = _("No checksum data found in Delvaris Exchange File");
        return false;
    }
    const std::string stored = FirstWord(checksum);
    if (!haveProject) {
        error = _("No project data found in Delvaris Exchange File");
        return false;
    }
    if (!projectReadable || stored.empty()) {
        error = _("Checksum error in Delvaris Exchange File");
        return false;
    }
    // A large document is read while its checksum is made; what was read
    // counts only when the checksum matches.
    std::future<std::string> pending = ChecksumLater(project);
    wxXmlDocument doc;
    const bool parsed = projectio::ParseXml(project.data(), project.size(), doc, true);
    if (pending.get() != stored) {
        error = _("Checksum error in Delvaris Exchange File");
        return false;
    }
    if (!parsed) {
        error = _("Invalid XML format in Delvaris Exchange File");
        return false;
    }
    const wxXmlNode* root = doc.GetRoot();
    if (root == nullptr || !IsExchangeRoot(root->GetName())) {
        error = _("Invalid document type in Delvaris Exchange File");
        return false;
    }
    wxXmlNode* element = projectio::FirstElementChild(root);
    if (element == nullptr || !Load(element)) {
        error = _("Invalid data in Delvaris Exchange File");
        return false;
    }
    return true;
}

// ---- Project database --------------------------------------------------------------

bool ProjectData::SaveToDatabase() {
    ExtractInfo();
    std::string compressed;
    if (!CompressedDocument(*this, compressed)) return false;

    // Row and data are written together or not at all; the id is kept only
    // once both are stored.
    ProjectDatabase::Transaction transaction;
    const bool isNew = m_projectId <= 0;
    const int pid = isNew ? ProjectDatabase::GetNextProjectId() : m_projectId;
    if (!isNew) {
        std::string storedUuid;
        // The row of this id belongs to another project: never write over it.
        if (ProjectDatabase::GetProjectUuid(pid, storedUuid) && storedUuid != Utf8(m_uuid)) return false;
    }

    DBObjects::ProjectInfo info;
    info.pid = pid;
    info.mtype = Utf8(m_mtype);
    info.mversion = m_moduleVersion;
    info.dversion = m_masterVersion;
    info.moddate = DbDate(m_modDate);
    info.prjuuid = Utf8(m_uuid);
    info.prjno = Utf8(m_projectNumber);
    info.prjdate = DbDate(m_projectDate);
    info.prjtitle = Utf8(m_title);
    info.prjsubtitle = Utf8(m_subtitle);
    info.prjagent = Utf8(m_agent);
    info.prjstate = Utf8(m_state);
    if (isNew)
        ProjectDatabase::InsertNewProject(info);
    else
        ProjectDatabase::InsertProject(info);
    ProjectDatabase::InsertIntoProjectsData(pid, compressed.data(), static_cast<unsigned int>(compressed.size()));
    transaction.Commit();
    m_projectId = pid;
    return true;
}

bool ProjectData::LoadFromDatabase() {
    unsigned int size = 0;
    const std::shared_ptr<char> data = ProjectDatabase::GetProjectData(m_projectId, size);
    // The buffer ends with one added zero byte that is not part of the data.
    if (!data || size <= 1) return false;
    std::string document;
    if (!projectio::Inflate(data.get(), size - 1, projectio::kMaxDocumentBytes, document)) return false;
    return LoadDocument(document);
}

bool ProjectData::DeleteFromDatabase(int pid) {
    try {
        ProjectDatabase::Transaction transaction;
        ProjectDatabase::DeleteProjectFromDb(pid);
        ProjectDatabase::DeleteFromFolderProjects(pid, -1);
        transaction.Commit();
        return true;
    } catch (...) {
        return false;
    }
}

// ---- Memory --------------------------------------------------------------------------

bool ProjectData::SaveToMemory(wxMemoryOutputStream& stream) {
    ExtractInfo();
    std::string compressed;
    if (!CompressedDocument(*this, compressed)) return false;
    stream.Write(compressed.data(), compressed.size());
    return stream.IsOk() && stream.LastWrite() == compressed.size();
}

bool ProjectData::LoadFromMemory(const wxMemoryOutputStream& stream) {
    const wxStreamBuffer* buffer = stream.GetOutputStreamBuffer();
    const wxFileOffset length = stream.GetLength();
    if (buffer == nullptr || length <= 0) return false;
    std::string document;
    if (!projectio::Inflate(static_cast<const char*>(buffer->GetBufferStart()), static_cast<std::size_t>(length),
                            projectio::kMaxDocumentBytes, document))
        return false;
    return LoadDocument(document) && ExtractInfo();
}
