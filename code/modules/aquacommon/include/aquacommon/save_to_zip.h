#pragma once
// Writes memory streams into one zip archive: each stream becomes a numbered
// data entry (prefix + n + ".dat", n from 1) followed by its checksum entry
// ("checksum" + n + ".dat", the 32 hex digits of ChecksumCalculator::MD5).
#include <aquacommon/aquacommon_export.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

class wxMemoryOutputStream;
class wxOutputStream;

class AQUACOMMON_EXPORT SaveToZip {
public:
    /// Starts the list with one stream. The prefix is taken as UTF-8.
    SaveToZip(wxMemoryOutputStream& stream, const wxString& prefix, const wxString& comment);
    /// An empty list; the prefix is UTF-8.
    explicit SaveToZip(const std::string& prefix);

    /// Appends a stream. The stream stays the caller's; it must outlive the
    /// last Save, and its content is read at the time of Save.
    void AddStream(wxMemoryOutputStream& stream, const wxString& comment);

    /// Writes a complete archive of the streams' current contents to out
    /// (the streams are copied, not consumed, so Save may run again).
    /// Returns false when anything failed (beginning an entry, writing, the
    /// central directory, or out itself, e.g. a full disk); the archive is
    /// then incomplete and must not be used.
    bool Save(wxOutputStream& out);

private:
    struct Entry {
        std::reference_wrapper<wxMemoryOutputStream> stream;
        wxString comment;
    };

    std::string m_prefix;
    std::vector<Entry> m_streams;
};
