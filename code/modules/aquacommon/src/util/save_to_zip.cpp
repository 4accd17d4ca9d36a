#include <aquacommon/save_to_zip.h>

#include <aquacommon/checksum.h>

#include <fmt/format.h>
#include <wx/datetime.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

SaveToZip::SaveToZip(wxMemoryOutputStream& stream, const wxString& prefix, const wxString& comment)
    : m_prefix(prefix.utf8_string()) {
    m_streams.push_back({stream, comment});
}

SaveToZip::SaveToZip(const std::string& prefix) : m_prefix(prefix) {}

void SaveToZip::AddStream(wxMemoryOutputStream& stream, const wxString& comment) {
    m_streams.push_back({stream, comment});
}

namespace {

// The bytes a memory stream holds. A memory input stream made from an empty
// output stream asserts, so the content is read through the buffer instead.
wxMemoryInputStream ContentOf(wxMemoryOutputStream& source) {
    static const char none = 0;
    const wxFileOffset length = source.GetLength();
    if (length <= 0) return wxMemoryInputStream(&none, 0);
    return wxMemoryInputStream(source.GetOutputStreamBuffer()->GetBufferStart(), static_cast<size_t>(length));
}

} // namespace

bool SaveToZip::Save(wxOutputStream& out) {
    // The archive is built in memory and handed to `out` in one write: a
    // failing target (a full disk) then fails once, and the archive writer
    // never goes on writing entries into a stream that has already failed.
    wxMemoryOutputStream archive;
    {
        // -1: the toolkit's default compression level. Names and comments in UTF-8.
        wxZipOutputStream zip(archive, -1, wxConvUTF8);
        unsigned number = 1;
        for (const Entry& entry : m_streams) {
            // Reads the caller's bytes in place, so the stream is not consumed.
            wxMemoryInputStream data = ContentOf(entry.stream.get());

            auto* dataEntry =
                new wxZipEntry(wxString::FromUTF8(fmt::format("{}{}.dat", m_prefix, number)), wxDateTime::Now());
            if (!entry.comment.empty()) dataEntry->SetComment(entry.comment);
            if (!zip.PutNextEntry(dataEntry)) return false;
            if (data.GetLength() > 0 && !zip.Write(data).IsOk()) return false;

            data.SeekI(0, wxFromStart);
            const wxString checksum =
                ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5)->CalculateChecksum(data);
            if (checksum.empty()) return false;

            if (!zip.PutNextEntry(wxString::FromUTF8(fmt::format("checksum{}.dat", number)), wxDateTime::Now()))
                return false;
            const wxScopedCharBuffer digits = checksum.utf8_str();
            if (!zip.WriteAll(digits.data(), digits.length())) return false;
            ++number;
        }
        // Close writes the central directory; its failure means no usable archive.
        if (!zip.Close()) return false;
    }
    const wxStreamBuffer* buffer = archive.GetOutputStreamBuffer();
    return out.WriteAll(buffer->GetBufferStart(), static_cast<size_t>(archive.GetLength())) && out.IsOk();
}
