#include <aquacommon/save_to_zip.h>

#include <aquacommon/checksum.h>

#include <fmt/format.h>
#include <wx/datetime.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

SaveToZip::SaveToZip(wxMemoryOutputStream& stream, const wxString& prefix, const wxString& comment)
    : m_prefix(prefix.utf8_string())
{
    m_streams.push_back({stream, comment});
}

SaveToZip::SaveToZip(const std::string& prefix) : m_prefix(prefix) {}

void SaveToZip::AddStream(wxMemoryOutputStream& stream, const wxString& comment)
{
    m_streams.push_back({stream, comment});
}

bool SaveToZip::Save(wxOutputStream& out)
{
    bool ok = true;
    {
        // -1: the toolkit's default compression level. Names and comments in UTF-8.
        wxZipOutputStream zip(out, -1, wxConvUTF8);
        unsigned number = 1;
        for (const Entry& entry : m_streams) {
            wxMemoryOutputStream& source = entry.stream.get();
            // A copy of the whole content, so the caller's stream is not consumed.
            wxMemoryInputStream data(source);

            auto* dataEntry = new wxZipEntry(
                wxString::FromUTF8(fmt::format("{}{}.dat", m_prefix, number)), wxDateTime::Now());
            if (!entry.comment.empty())
                dataEntry->SetComment(entry.comment);
            ok = zip.PutNextEntry(dataEntry) && ok;
            if (ok && data.GetLength() > 0) {
                zip.Write(data);
                ok = zip.IsOk() && ok;
            }

            data.SeekI(0, wxFromStart);
            const wxString checksum =
                ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5)->CalculateChecksum(data);
            ok = !checksum.empty() && ok;

            ok = zip.PutNextEntry(wxString::FromUTF8(fmt::format("checksum{}.dat", number)), wxDateTime::Now()) && ok;
            const wxScopedCharBuffer digits = checksum.utf8_str();
            ok = zip.WriteAll(digits.data(), digits.length()) && ok;
            ++number;
            if (!ok)
                break;
        }
        // Close writes the central directory; its failure means no usable archive.
        ok = zip.Close() && ok;
    }
    return ok && out.IsOk();
}
