// The three stored forms of a project document: the exchange file, the
// project database and a compressed block in memory.
#include <aquaproject/project_data.h>

#include <aquaproject/project_load.h>

#include "byte_sinks.h"
#include "project_io.h"
#include <aquacommon/xml_parse.h>
#include "xml_writer.h"

#include <aquacommon/checksum.h>
#include <aquacommon/utf8.h>
#include <aquadata/file_replacement.h>
#include <aquadata/projectdatabase.h>

#include <wx/convauto.h>
#include <wx/strconv.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <new>
#include <utility>

namespace projectio = aquaproject::projectio;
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

// The checksum entry as text in UTF-8: in the encoding its byte-order mark
// names (UTF-16 or UTF-32 in either byte order, as the toolkit detects it),
// without one as its bytes stand (a UTF-8 mark dropped); empty when its code
// units make no text.
std::string ChecksumText(const std::string& entry) {
    const wxBOM bom = wxConvAuto::DetectBOM(entry.data(), entry.size());
    std::unique_ptr<wxMBConv> conv;
    switch (bom) {
    case wxBOM_UTF32BE: conv = std::make_unique<wxMBConvUTF32BE>(); break;
    case wxBOM_UTF32LE: conv = std::make_unique<wxMBConvUTF32LE>(); break;
    case wxBOM_UTF16BE: conv = std::make_unique<wxMBConvUTF16BE>(); break;
    case wxBOM_UTF16LE: conv = std::make_unique<wxMBConvUTF16LE>(); break;
    case wxBOM_UTF8: return entry.substr(3);
    case wxBOM_None:
    case wxBOM_Unknown: return entry;
    }
    std::size_t mark = 0;
    wxConvAuto::GetBOMChars(bom, &mark);
    return wxString(entry.data() + mark, *conv, entry.size() - mark).utf8_string();
}

// The first word of the checksum entry, read as text (ChecksumText): blanks,
// tabs and line ends separate.
std::string FirstWord(const std::string& entry) {
    const std::string text = ChecksumText(entry);
    const char* blanks = " \t\r\n";
    const std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos) return {};
    const std::size_t end = text.find_first_of(blanks, begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

enum class Read { Complete, Damaged, TooLarge };

// Reads the current zip entry completely: damaged when its CRC fails or it is
// cut short; too large when it holds (or says it holds) more than `limit`,
// `known` then being the most it is known to hold.
Read ReadEntry(wxZipInputStream& zip, const wxZipEntry& entry, std::size_t limit, std::string& out,
               std::size_t& known) {
    out.clear();
    if (entry.GetSize() > 0 && static_cast<unsigned long long>(entry.GetSize()) > limit) {
        known = static_cast<std::size_t>(entry.GetSize());
        return Read::TooLarge;
    }
    // Room for what the entry says it holds (within the limit), read in place.
    if (entry.GetSize() > 0) out.reserve(static_cast<std::size_t>(entry.GetSize()));
    char chunk[65536];
    while (true) {
        zip.Read(chunk, sizeof chunk);
        const std::size_t n = zip.LastRead();
        if (out.size() + n > limit) {
            known = out.size() + n;
            return Read::TooLarge;
        }
        out.append(chunk, n);
        if (zip.GetLastError() == wxSTREAM_EOF) return Read::Complete;
        if (!zip.IsOk() || n == 0) return Read::Damaged;
    }
}

// A zip entry's local header: what it says of the entry's data and where
// the data starts.
struct LocalHeader {
    unsigned flags = 0;
    unsigned method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0;
    std::uint64_t size = 0;
    std::size_t dataStart = 0;
};

std::uint64_t LittleEndian(const std::string& bytes, std::size_t at, int length) {
    std::uint64_t value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// A 32-bit size that stands for one in the zip64 extra field.
constexpr std::uint64_t kZip64Size = 0xFFFFFFFF;
constexpr unsigned kZip64Field = 0x0001;

// Reads the sizes a zip64 extra field among the header's `length` bytes of
// extra fields at `at` carries for those the header marks (kZip64Size):
// the entry's size, then its compressed size, each in 8 bytes, as
// streaming writers write them. False when a marked size has no room in
// the field: the header is damaged. A marked size without a zip64 field
// among the fields is read as it stands.
bool ReadZip64Sizes(const std::string& archive, std::size_t at, std::size_t length, LocalHeader& header) {
    const std::size_t end = at + length;
    while (end - at >= 4) {
        const std::uint64_t id = LittleEndian(archive, at, 2);
        const auto size = static_cast<std::size_t>(LittleEndian(archive, at + 2, 2));
        at += 4;
        if (size > end - at) break;
        if (id == kZip64Field) {
            std::size_t field = at;
            for (std::uint64_t* value : {&header.size, &header.compressed}) {
                if (*value != kZip64Size) continue;
                if (at + size - field < 8) return false;
                *value = LittleEndian(archive, field, 8);
                field += 8;
            }
            return true;
        }
        at += size;
    }
    return true;
}

// False when `offset` holds no complete local header.
bool ReadLocalHeader(const std::string& archive, wxFileOffset offset, LocalHeader& header) {
    constexpr std::size_t kFixed = 30;
    if (offset < 0 || archive.size() < kFixed || static_cast<std::size_t>(offset) > archive.size() - kFixed)
        return false;
    const auto at = static_cast<std::size_t>(offset);
    if (archive.compare(at, 4, "PK\x03\x04") != 0) return false;
    header.flags = static_cast<unsigned>(LittleEndian(archive, at + 6, 2));
    header.method = static_cast<unsigned>(LittleEndian(archive, at + 8, 2));
    header.crc = static_cast<std::uint32_t>(LittleEndian(archive, at + 14, 4));
    header.compressed = LittleEndian(archive, at + 18, 4);
    header.size = LittleEndian(archive, at + 22, 4);
    const auto name = static_cast<std::size_t>(LittleEndian(archive, at + 26, 2));
    const auto extra = static_cast<std::size_t>(LittleEndian(archive, at + 28, 2));
    header.dataStart = at + kFixed + name + extra;
    if (header.dataStart > archive.size()) return false;
    return (header.size != kZip64Size && header.compressed != kZip64Size) ||
           ReadZip64Sizes(archive, at + kFixed + name, extra, header);
}

constexpr unsigned kEncrypted = 0x01;
constexpr unsigned kDescriptorFollows = 0x08;
constexpr unsigned kStored = 0;
constexpr unsigned kDeflated = 8;

// Reads the project entry from the archive held in memory. The directory
// (`entry`) says where the entry is; its local header says where its data
// starts, and, as the toolkit's reader takes them, its CRC and sizes: each
// from the local header when it carries it (no data descriptor announced,
// or not zero; a stored entry's sizes always), else from the directory. How
// far the document may expand is judged against the bytes its deflate stream
// really takes: claims of a header, bytes after the stream and other entries
// raise nothing. Too large (`known` the most it is known to hold) beyond the
// bounds of a load; damaged when the data does not end as claimed, fails its
// CRC or is of a kind the toolkit's reader does not read either.
Read ReadProjectEntry(const std::string& archive, const wxZipEntry& entry, std::string& out, std::size_t& known,
                      std::size_t& limit) {
    out.clear();
    LocalHeader header;
    if (!ReadLocalHeader(archive, entry.GetOffset(), header) || (header.flags & kEncrypted) != 0) return Read::Damaged;
    const bool carried = (header.flags & kDescriptorFollows) == 0;
    const auto directory = [](wxFileOffset value) {
        return value < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(value);
    };
    const std::uint32_t crc = carried || header.crc != 0 ? header.crc : static_cast<std::uint32_t>(entry.GetCrc());
    const bool sizesCarried = carried || header.method == kStored;
    const std::uint64_t compressed =
        sizesCarried || header.compressed != 0 ? header.compressed : directory(entry.GetCompressedSize());
    const std::uint64_t size = sizesCarried || header.size != 0 ? header.size : directory(entry.GetSize());
    // No entry's data reaches past the archive, whatever its headers say.
    const std::size_t span =
        static_cast<std::size_t>(std::min<std::uint64_t>(compressed, archive.size() - header.dataStart));
    limit = projectio::DocumentLimit(span);
    if (size > limit) {
        known = static_cast<std::size_t>(std::min<std::uint64_t>(size, SIZE_MAX));
        return Read::TooLarge;
    }
    std::uint32_t sum = 0;
    if (header.method == kStored) {
        if (size > archive.size() - header.dataStart) return Read::Damaged;
        out.assign(archive, header.dataStart, static_cast<std::size_t>(size));
        sum = static_cast<std::uint32_t>(
            crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())));
    } else if (header.method == kDeflated) {
        // Room for what the entry says it holds (within the bounds), read in place.
        out.reserve(static_cast<std::size_t>(size));
        switch (projectio::InflateDocument(archive.data() + header.dataStart, span, projectio::Deflated::Raw, out,
                                           known, &sum)) {
        case projectio::InflateResult::Complete: break;
        case projectio::InflateResult::TooLarge: return Read::TooLarge;
        case projectio::InflateResult::Damaged: return Read::Damaged;
        }
    } else {
        return Read::Damaged;
    }
    return out.size() == size && sum == crc ? Read::Complete : Read::Damaged;
}

// The bytes the deflate stream of an archive's first entry takes, as its
// local header says (archives made here carry it there).
std::size_t FirstEntryStoredSize(const std::string& archive) {
    LocalHeader header;
    return ReadLocalHeader(archive, 0, header)
               ? static_cast<std::size_t>(std::min<std::uint64_t>(header.compressed, SIZE_MAX))
               : archive.size();
}

// Ends the archive held in memory at its end-of-directory record, the
// comment after it dropped: the toolkit's reader looks for the record only
// within the last 65,531 bytes (4 short of the longest comment, 65,535)
// and would read an archive with a longer comment as no archive at all.
// The record is the last signature whose comment reaches exactly to the
// end of the file; without one the archive stays as it is.
void DropArchiveComment(std::string& archive) {
    constexpr std::size_t kRecord = 22;
    constexpr std::size_t kMaxComment = 0xFFFF;
    if (archive.size() < kRecord) return;
    const std::size_t last = archive.size() - kRecord;
    const std::size_t first = last > kMaxComment ? last - kMaxComment : 0;
    for (std::size_t at = last + 1; at-- > first;) {
        if (archive[at] != 'P' || archive.compare(at, 4, "PK\x05\x06") != 0) continue;
        const auto comment = static_cast<std::size_t>(LittleEndian(archive, at + 20, 2));
        if (comment != last - at) continue;
        if (comment == 0) return;
        archive[at + 20] = archive[at + 21] = '\0';
        archive.resize(at + kRecord);
        return;
    }
}

// The compression methods the reader reads: stored and deflated.
bool MethodRead(int method) { return method == static_cast<int>(kStored) || method == static_cast<int>(kDeflated); }

// A compression method's name in the refusal of an entry it compresses.
wxString MethodName(int method) {
    switch (method) {
    case 9: return "Deflate64 (method 9)";
    case 12: return "bzip2 (method 12)";
    case 14: return "LZMA (method 14)";
    case 93: return "Zstandard (method 93)";
    case 95: return "XZ (method 95)";
    case 98: return "PPMd (method 98)";
    case 99: return "AES encryption (method 99)";
    default: return wxString::Format("method %d", method);
    }
}

// The exchange file's message for an entry compressed with a method the
// reader does not read.
wxString ExchangeMethodRefusal(const wxString& entry, int method) {
    return wxString::Format(_("%s in Delvaris Exchange File is compressed with %s, which this program does not read"),
                            entry, MethodName(method));
}

Read ReadWholeFile(const wxString& path, std::size_t limit, std::string& bytes) {
    std::ifstream in(Utf8(path), std::ios::binary);
    if (!in) return Read::Damaged;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return Read::Damaged;
    if (static_cast<unsigned long long>(size) > limit) return Read::TooLarge;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    return bytes.empty() || static_cast<bool>(in.read(bytes.data(), size)) ? Read::Complete : Read::Damaged;
}

// The exchange file's message for a document refused before it is read, or
// stopped by its allowance of processor time (TooLong: `allowance` in
// seconds) or of memory (TooMuchMemory: in bytes).
wxString ExchangeRefusal(projectio::Refusal refusal, double allowance = 0) {
    switch (refusal) {
    case projectio::Refusal::TooLarge:
        return wxString::Format(_("Project data in Delvaris Exchange File is larger than %d MiB"),
                                static_cast<int>(projectio::kMaxDocumentBytes >> 20));
    case projectio::Refusal::Expands:
        return wxString::Format(
            _("Project data in Delvaris Exchange File expands to more than %d times its stored size"),
            static_cast<int>(projectio::kMaxExpansion));
    case projectio::Refusal::TreeTooLarge:
        return wxString::Format(_("Project data in Delvaris Exchange File would take more than %d times its size in "
                                  "memory"),
                                static_cast<int>(projectio::kTreeBudgetFactor));
    case projectio::Refusal::TooMuchWork:
        return _("Project data in Delvaris Exchange File would take more work to load than its size allows");
    case projectio::Refusal::TooLong:
        return wxString::Format(_("Project data in Delvaris Exchange File takes more than %.2f s of processor time "
                                  "to load"),
                                allowance);
    case projectio::Refusal::TooMuchMemory:
        return wxString::Format(_("Project data in Delvaris Exchange File takes more than %.0f MiB of memory to load"),
                                allowance / (1 << 20));
    case projectio::Refusal::TooManyNames:
        return wxString::Format(
            _("Project data in Delvaris Exchange File uses more than %d distinct element and attribute names"),
            static_cast<int>(projectio::kMaxNames));
    case projectio::Refusal::ProjectTooLarge:
        return wxString::Format(
            _("Project data in Delvaris Exchange File would make a project of more than %d times its size in memory"),
            static_cast<int>(projectio::kProjectBudgetFactor));
    }
    return _("Invalid data in Delvaris Exchange File");
}

// The exchange file's message for a document two of whose entries would
// be read as one (ProjectLoad::Merged).
wxString ExchangeMerged(const wxString& what) {
    return wxString::Format(_("Project data in Delvaris Exchange File holds two entries that would be read as one: %s"),
                            what);
}

// The database and memory forms log a document two of whose entries would
// be read as one.
void LogMerged(const ProjectData& project, const char* load, const wxString& what) {
    project.GetDetails()->GetLogger().Log(std::string(load) +
                                          ": the stored project is not read: it holds two entries that would be "
                                          "read as one: " +
                                          Utf8(what));
}

// The database and memory forms report a refused document to the log.
void LogRefusal(const ProjectData& project, const char* load, projectio::Refusal refusal, double allowance = 0) {
    project.GetDetails()->GetLogger().Log(std::string(load) + ": the stored project is not read: it " +
                                          projectio::RefusalReason(refusal, allowance));
}

// Why a load whose meter is spent ended: its budget, or its allowance of
// processor time or of memory.
projectio::Refusal SpentRefusal(const ProjectLoad& load) {
    if (load.OverTime()) return projectio::Refusal::TooLong;
    return load.Meter().OverMemory() ? projectio::Refusal::TooMuchMemory : projectio::Refusal::TooMuchWork;
}

// The allowance the refusal of a load names: of memory when that ran out,
// else of processor time.
double SpentAllowance(const ProjectLoad& load) {
    return load.Meter().OverMemory() ? load.Meter().MemoryAllowance() : load.Meter().Allowance();
}

// A load that ran out of memory is refused like any other, and says so
// when the log still finds the room (the load's own memory is freed by now).
void LogNoMemory(const ProjectData& project, const char* load) noexcept {
    try {
        project.GetDetails()->GetLogger().Log(std::string(load) +
                                              ": the stored project is not read: there is not enough memory for it");
    } catch (...) {
    }
}

// How parsing a project document ended.
enum class Parsed { Read, NotXml, Refused };

// Parses a project document within the tree budget and the bound on names of
// project documents, charging it to `load` first (a document beyond its
// budget is not parsed) and its distinct names after; `refusal` says why a
// document was refused.
Parsed ParseDocument(const std::string& bytes, wxXmlDocument& doc, ProjectLoad& load, projectio::Refusal& refusal) {
    if (!load.ChargeDocument(bytes)) {
        refusal = SpentRefusal(load);
        return Parsed::Refused;
    }
    aquacommon::XmlParseOptions options;
    options.treeBudgetFactor = projectio::kTreeBudgetFactor;
    options.meter = &load.Meter();
    options.maxNames = projectio::kMaxNames;
    std::size_t names = 0;
    switch (aquacommon::ParseXml(bytes.data(), bytes.size(), doc, options, &names)) {
    case aquacommon::XmlParseResult::Read:
        if (load.Charge(ProjectLoad::kNameUnits * static_cast<double>(names))) return Parsed::Read;
        refusal = SpentRefusal(load);
        return Parsed::Refused;
    case aquacommon::XmlParseResult::NotXml: return Parsed::NotXml;
    case aquacommon::XmlParseResult::OverBudget:
        // The parse stops over budget also when a ceiling of the load's
        // meter (processor time, memory) stops it.
        refusal = load.OverTime() || load.Meter().OverMemory() ? SpentRefusal(load) : projectio::Refusal::TreeTooLarge;
        return Parsed::Refused;
    case aquacommon::XmlParseResult::TooManyNames: refusal = projectio::Refusal::TooManyNames; return Parsed::Refused;
    }
    return Parsed::NotXml;
}

// How rewriting a document of 16 or 32 bits a character in UTF-8 ended.
enum class Widened { Utf8, NotXml, Refused };

// Rewrites a document of 16 or 32 bits a character in place in UTF-8, the
// form the parser reads, within the bounds of a load: the UTF-8 text, up to
// 1.5 times the bytes read, may take no more than `limit` (the document
// limit of its stored size); `refusal` says why a longer one is refused.
Widened WidenedToUtf8(std::string& bytes, std::size_t limit, projectio::Refusal& refusal) {
    std::string utf8;
    switch (aquacommon::TranscodeWideXml(bytes.data(), bytes.size(), utf8, limit)) {
    case aquacommon::WideTranscoding::NotWide: return Widened::Utf8;
    case aquacommon::WideTranscoding::Transcoded: bytes.swap(utf8); return Widened::Utf8;
    case aquacommon::WideTranscoding::Malformed:
    case aquacommon::WideTranscoding::Conflict: return Widened::NotXml;
    case aquacommon::WideTranscoding::TooLarge: refusal = projectio::RefusalOf(utf8.size()); return Widened::Refused;
    }
    return Widened::NotXml;
}

bool IsExchangeRoot(const wxString& name) {
    return name == "tavorin" || name == "delvaris" || name == "delvaris-online";
}

// The project's document: a root "delvaris" holding what Save appends.
void BuildDocument(const ProjectData& project, wxXmlDocument& doc) {
    project.Save(projectio::NewRoot(doc, "delvaris"));
}

// The document compressed as it is written, never held whole; false when it
// can't be written faithfully or could not be loaded again.
bool CompressedDocument(const ProjectData& project, std::string& compressed) {
    wxXmlDocument doc;
    BuildDocument(project, doc);
    projectio::DeflateSink sink(compressed);
    return projectio::WriteXml(doc, sink) && sink.Finish() && projectio::Reloadable(sink.Taken(), compressed.size());
}

// Notes the work a load charged when the load ends, however it ends.
struct WorkNote {
    const ProjectLoad& load;
    double& used;
    ~WorkNote() { used = load.Meter().Used(); }
};

// Inflates the stored block of the database or memory form within the
// bounds of a load; a refusal is logged for `load`.
bool InflateStored(const ProjectData& project, const char* load, const char* data, std::size_t size,
                   std::string& document) {
    std::size_t known = 0;
    switch (projectio::InflateDocument(data, size, projectio::Deflated::ZlibOrGzip, document, known)) {
    case projectio::InflateResult::Complete: return true;
    case projectio::InflateResult::Damaged: return false;
    case projectio::InflateResult::TooLarge: LogRefusal(project, load, projectio::RefusalOf(known)); return false;
    }
    return false;
}

// Reads a document of the database or memory form into the project: any
// root, its first element child as the project element. The bytes are let go
// once they are parsed: the tree and the details need the room. A document
// whose tree or load would take more than its budget is refused before the
// project is touched, the reason logged for `load`.
bool LoadDocument(ProjectData& project, const char* load, std::string&& bytes, std::size_t storedBytes, double& used) {
    projectio::Refusal widening{};
    switch (WidenedToUtf8(bytes, projectio::DocumentLimit(storedBytes), widening)) {
    case Widened::Utf8: break;
    case Widened::NotXml: return false;
    case Widened::Refused: LogRefusal(project, load, widening); return false;
    }
    ProjectLoad work(bytes.size());
    const WorkNote note{work, used};
    wxXmlDocument doc;
    projectio::Refusal refusal{};
    switch (ParseDocument(bytes, doc, work, refusal)) {
    case Parsed::Read: break;
    case Parsed::NotXml: return false;
    case Parsed::Refused: LogRefusal(project, load, refusal, SpentAllowance(work)); return false;
    }
    std::string().swap(bytes);
    wxXmlNode* element = projectio::FirstElementChild(doc.GetRoot());
    if (element == nullptr) return false;
    if (project.Load(element, work)) return true;
    if (!work.Merged().empty())
        LogMerged(project, load, work.Merged());
    else if (work.Spent())
        LogRefusal(project, load, SpentRefusal(work), SpentAllowance(work));
    else if (work.BuildsTooMuch())
        LogRefusal(project, load, projectio::Refusal::ProjectTooLarge);
    return false;
}

} // namespace

// ---- Exchange file --------------------------------------------------------------

bool ProjectData::SaveToFile(const wxString& path) const {
    std::string document;
    {
        wxXmlDocument doc;
        BuildDocument(*this, doc);
        projectio::StringSink sink(document);
        if (!projectio::WriteXml(doc, sink)) return false;
    }
    const std::string checksum = ChecksumOf(document);
    if (checksum.empty()) return false;

    std::string bytes;
    // Documents compress to about a tenth.
    bytes.reserve(document.size() / 4 + 4096);
    {
        projectio::StringOutput archive(bytes);
        wxZipOutputStream zip(archive, -1, wxConvUTF8);
        const wxDateTime now = wxDateTime::Now();
        if (!zip.PutNextEntry("project.dat", now)) return false;
        zip.Write(document.data(), document.size());
        if (zip.LastWrite() != document.size() || !zip.PutNextEntry("checksum.dat", now)) return false;
        zip.Write(checksum.data(), checksum.size());
        if (zip.LastWrite() != checksum.size() || !zip.Close()) return false;
    }
    // What could not be loaded again is not written: a load reads no larger
    // file, nor a document that expands more from its own entry.
    if (bytes.size() > projectio::kMaxDocumentBytes ||
        !projectio::Reloadable(document.size(), FirstEntryStoredSize(bytes)))
        return false;
    return aquadata::ReplaceFileContent(Utf8(path), bytes);
}

namespace {

// LoadFromFile without its guard against running out of memory; `used`
// receives the work the load charged.
bool ReadExchangeFile(ProjectData& target, const wxString& path, int index, wxString& error, double& used) {
    const wxString projectName = index < 1 ? wxString("project.dat") : wxString::Format("project%d.dat", index);
    const wxString checksumName = index < 1 ? wxString("checksum.dat") : wxString::Format("checksum%d.dat", index);

    // Entry names are only compared with the two wanted names, never used as paths.
    std::string archive, project, checksum;
    const Read file = ReadWholeFile(path, projectio::kMaxDocumentBytes, archive);
    if (file == Read::TooLarge) {
        error = ExchangeRefusal(projectio::Refusal::TooLarge);
        return false;
    }
    if (file == Read::Complete) DropArchiveComment(archive);
    bool haveProject = false, haveChecksum = false, tooManyEntries = false;
    int projectMethod = 0, checksumMethod = 0;
    Read projectRead = Read::Damaged, checksumRead = Read::Damaged;
    std::size_t known = 0, projectLimit = projectio::kMaxDocumentBytes;
    if (file == Read::Complete) {
        wxLogNull quiet;
        wxMemoryInputStream in(archive.data(), archive.size());
        wxZipInputStream zip(in, wxConvUTF8);
        std::unique_ptr<wxZipEntry> entry;
        std::size_t entries = 0;
        while (entry.reset(zip.GetNextEntry()), entry != nullptr) {
            if (++entries > projectio::kMaxArchiveEntries) {
                tooManyEntries = true;
                break;
            }
            const wxString name = entry->GetInternalName();
            if (!haveProject && name == projectName) {
                haveProject = true;
                projectMethod = entry->GetMethod();
                projectRead = ReadProjectEntry(archive, *entry, project, known, projectLimit);
            } else if (!haveChecksum && name == checksumName) {
                haveChecksum = true;
                checksumMethod = entry->GetMethod();
                std::size_t ignored = 0;
                checksumRead = ReadEntry(zip, *entry, kMaxChecksumBytes, checksum, ignored);
            }
            if (haveProject && haveChecksum) break;
        }
    }
    archive = std::string();

    if (tooManyEntries) {
        error = wxString::Format(_("Delvaris Exchange File holds more than %d entries before its project data"),
                                 static_cast<int>(projectio::kMaxArchiveEntries));
        return false;
    }
    if (haveChecksum && !MethodRead(checksumMethod)) {
        error = ExchangeMethodRefusal(checksumName, checksumMethod);
        return false;
    }
    if (!haveChecksum || checksumRead != Read::Complete) {
        error = _("No checksum data found in Delvaris Exchange File");
        return false;
    }
    const std::string storedChecksum = FirstWord(checksum);
    if (!haveProject) {
        error = _("No project data found in Delvaris Exchange File");
        return false;
    }
    if (!MethodRead(projectMethod)) {
        error = ExchangeMethodRefusal(projectName, projectMethod);
        return false;
    }
    // More than any project this library can load is no project of it.
    if (projectRead == Read::TooLarge) {
        error = ExchangeRefusal(projectio::RefusalOf(known));
        return false;
    }
    if (projectRead != Read::Complete || storedChecksum.empty() || ChecksumOf(project) != storedChecksum) {
        error = _("Checksum error in Delvaris Exchange File");
        return false;
    }
    projectio::Refusal refusal{};
    switch (WidenedToUtf8(project, projectLimit, refusal)) {
    case Widened::Utf8: break;
    case Widened::NotXml: error = _("Invalid XML format in Delvaris Exchange File"); return false;
    case Widened::Refused: error = ExchangeRefusal(refusal); return false;
    }
    ProjectLoad work(project.size());
    const WorkNote note{work, used};
    wxXmlDocument doc;
    switch (ParseDocument(project, doc, work, refusal)) {
    case Parsed::Read: break;
    case Parsed::NotXml: error = _("Invalid XML format in Delvaris Exchange File"); return false;
    case Parsed::Refused: error = ExchangeRefusal(refusal, SpentAllowance(work)); return false;
    }
    project = std::string();
    const wxXmlNode* root = doc.GetRoot();
    if (root == nullptr || !IsExchangeRoot(root->GetName())) {
        error = _("Invalid document type in Delvaris Exchange File");
        return false;
    }
    wxXmlNode* element = projectio::FirstElementChild(root);
    if (element == nullptr || !target.Load(element, work)) {
        if (!work.Merged().empty())
            error = ExchangeMerged(work.Merged());
        else if (!work.Incomplete().empty())
            error = wxString::Format(_("Project data in Delvaris Exchange File is incomplete: %s"), work.Incomplete());
        else if (work.Spent())
            error = ExchangeRefusal(SpentRefusal(work), SpentAllowance(work));
        else if (work.BuildsTooMuch())
            error = ExchangeRefusal(projectio::Refusal::ProjectTooLarge);
        else
            error = _("Invalid data in Delvaris Exchange File");
        return false;
    }
    return true;
}

} // namespace

bool ProjectData::LoadFromFile(const wxString& path, int index, wxString& error) {
    try {
        m_lastLoadWork = 0;
        return ReadExchangeFile(*this, path, index, error, m_lastLoadWork);
    } catch (const std::bad_alloc&) {
        error = _("Invalid data in Delvaris Exchange File");
        return false;
    }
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
    m_lastLoadWork = 0;
    try {
        unsigned int size = 0;
        std::shared_ptr<char> data = ProjectDatabase::GetProjectData(m_projectId, size);
        // The buffer ends with one added zero byte that is not part of the data.
        if (!data || size <= 1) return false;
        std::string document;
        if (!InflateStored(*this, "ProjectData::LoadFromDatabase", data.get(), size - 1, document)) return false;
        data.reset();
        return LoadDocument(*this, "ProjectData::LoadFromDatabase", std::move(document), size - 1, m_lastLoadWork);
    } catch (const std::bad_alloc&) {
        LogNoMemory(*this, "ProjectData::LoadFromDatabase");
        return false;
    }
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
    m_lastLoadWork = 0;
    if (buffer == nullptr || length <= 0) return false;
    try {
        constexpr const char* kLoad = "ProjectData::LoadFromMemory";
        std::string document;
        if (!InflateStored(*this, kLoad, static_cast<const char*>(buffer->GetBufferStart()),
                           static_cast<std::size_t>(length), document) ||
            !LoadDocument(*this, kLoad, std::move(document), static_cast<std::size_t>(length), m_lastLoadWork))
            return false;
        return ExtractInfo();
    } catch (const DetailTypeError& e) {
        // A header detail holding another kind of value than the header
        // needs: the stored data is at fault, the load fails.
        Logger().Log(std::string("ProjectData::LoadFromMemory: ") + e.what());
        return false;
    } catch (const std::bad_alloc&) {
        LogNoMemory(*this, "ProjectData::LoadFromMemory");
        return false;
    }
}
