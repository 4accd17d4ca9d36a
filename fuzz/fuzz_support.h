#pragma once
// What the fuzz targets share: the toolkit started without a display, a
// private scratch folder for the readers that take a path, the exchange
// checksum the readers verify before they parse, and the price of an input's
// work (work_price.h).
#include "work_price.h"

#include <aquacommon/checksum.h>
#include <aquacommon/work_meter.h>

#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/string.h>
#include <wx/zipstrm.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace fuzzsupport {

// A toolkit assertion is a misuse of the toolkit by our code: a finding, not
// noise, so it ends the run like any other fault.
inline void AbortOnAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                             const wxString& msg) {
    std::fprintf(stderr, "toolkit assertion at %s:%d in %s: %s %s\n", file.utf8_string().c_str(), line,
                 func.utf8_string().c_str(), cond.utf8_string().c_str(), msg.utf8_string().c_str());
    std::abort();
}

/// Ends the run when a reading reached the ceiling of processor time beneath
/// its meter (aquacommon::WorkMeter), whichever reader it was and whatever
/// else the target checks: a reading that reaches it is work priced too low.
inline void FailOnCeiling() {
    if (aquacommon::WorkMeter::CeilingsReached() == 0) return;
    std::fprintf(stderr, "==aqua-fuzz== ERROR: a reading reached the ceiling of processor time beneath its meter\n");
    std::abort();
}

/// Starts the toolkit once for the process (strings, streams, XML; no
/// display) and silences its log: the readers report through their results.
inline void StartToolkit() {
    static wxInitializer* initializer = nullptr;
    if (initializer) return;
    std::setlocale(LC_ALL, "C.UTF-8");
    initializer = new wxInitializer;
    if (!initializer->IsOk()) {
        std::fprintf(stderr, "the toolkit could not be started\n");
        std::abort();
    }
    wxSetAssertHandler(AbortOnAssertion);
    wxLog::EnableLogging(false);
}

/// A folder of this process's own under the temporary folder, removed at a
/// normal exit (a run that ends on a finding may leave it behind).
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "aqua-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

/// Writes the bytes to `name` in the scratch folder and returns its path.
inline std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = ScratchFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
    return path.string();
}

/// The checksum text the exchange readers compare an entry with.
inline std::string ChecksumOf(const std::string& bytes) {
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5)->CalculateChecksum(in).utf8_string();
}

/// A zip archive of the given entries (name, bytes), in order.
inline std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    wxMemoryOutputStream out;
    {
        wxZipOutputStream zip(out, -1, wxConvUTF8);
        for (const auto& [name, bytes] : entries) {
            zip.PutNextEntry(wxString::FromUTF8(name));
            zip.Write(bytes.data(), bytes.size());
        }
        zip.Close();
    }
    std::string archive(out.GetLength(), '\0');
    out.CopyTo(archive.data(), archive.size());
    return archive;
}

/// A zip archive begins with a local file header ("PK\3\4"); the targets that
/// read archives take any other input as the document to put into one.
inline bool LooksLikeZip(const std::uint8_t* data, std::size_t size) {
    return size >= 2 && data[0] == 'P' && data[1] == 'K';
}

} // namespace fuzzsupport
