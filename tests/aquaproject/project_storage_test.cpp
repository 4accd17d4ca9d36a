#include "iex_catalogue.h"
#include "model_fake_logger.h"
#include "project_fixture.h"

#include <aquacommon/checksum.h>
#include <aquacommon/xml_parse.h>
#include <aquadata/projectdatabase.h>
#include <aquaproject/arrangement_allocator.h>
#include <aquaproject/iex_project_data.h>
#include <aquaproject/model_catalogue.h>
#include <aquaproject/project_data.h>
#include <aquaproject/project_load.h>
#include <aquaproject/ro_project_data.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <testsupport/address_space.h>
#include <testsupport/allowance_scale.h>
#include <testsupport/child_process.h>
#include <testsupport/string_output.h>
#include <test_database.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using modeltest::RecordingLogger;
using projecttest::DocumentOf;
using projecttest::FillSampleProject;
using projecttest::ProjectDatabaseScope;
using testsupport::InChild;
using testsupport::TempDir;

const UserProfile kProfile("Ann", "Water Works", "ann@example.org");

// Why a load refuses a document before reading it: the exchange file's
// message, and what the other forms log.
const char* const kTooLarge = "Project data in Delvaris Exchange File is larger than 32 MiB";
const char* const kExpands = "Project data in Delvaris Exchange File expands to more than 64 times its stored size";
const char* const kTreeTooLarge =
    "Project data in Delvaris Exchange File would take more than 18 times its size in memory";
const char* const kTooMuchWork =
    "Project data in Delvaris Exchange File would take more work to load than its size allows";
const char* const kTooManyNames =
    "Project data in Delvaris Exchange File uses more than 1024 distinct element and attribute names";
const char* const kTooLargeLogged = "larger than 32 MiB";
const char* const kExpandsLogged = "expands to more than 64 times its stored size";
const char* const kTreeTooLargeLogged = "would take more than 18 times its size in memory";
const char* const kTooMuchWorkLogged = "would take more work to load than its size allows";
const char* const kTooManyNamesLogged = "uses more than 1024 distinct element and attribute names";
const char* const kProjectTooLarge =
    "Project data in Delvaris Exchange File would make a project of more than 12 times its size in memory";
const char* const kProjectTooLargeLogged = "would make a project of more than 12 times its size in memory";

std::string Checksum(const std::string& bytes) {
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5)->CalculateChecksum(in).utf8_string();
}

// An archive with exactly the given entries, in order.
void WriteArchive(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    wxMemoryOutputStream mem;
    {
        wxZipOutputStream zip(mem, -1, wxConvUTF8);
        for (const auto& [name, content] : entries) {
            ASSERT_TRUE(zip.PutNextEntry(wxString::FromUTF8(name)));
            zip.Write(content.data(), content.size());
        }
        ASSERT_TRUE(zip.Close());
    }
    std::string bytes(static_cast<std::size_t>(mem.GetLength()), '\0');
    mem.CopyTo(bytes.data(), bytes.size());
    ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
}

// An entry of an archive made for a test: deflated unless `stored`.
struct ArchiveEntry {
    std::string name;
    std::string content;
    bool stored = false;
};

// The bytes of an archive of the entries, in order. Written to a stream that
// can seek back, each local header carries its entry's sizes; `streamed`
// writes to one that can't: the local headers' sizes are 0 and a data
// descriptor after each entry's data carries them. The stream that seeks is
// a temporary file: the toolkit's memory stream grows by each write, which
// an allocator that moves the block at every growth (the sanitizers') makes
// quadratic in an archive of a hundred thousand entries.
std::string ArchiveBytes(const std::vector<ArchiveEntry>& entries, bool streamed = false) {
    std::string bytes;
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), &std::fclose);
    if (!file) {
        ADD_FAILURE() << "no temporary file";
        return bytes;
    }
    {
        // The stream closes what it is given: a descriptor of its own.
        wxFileOutputStream seekable(dup(fileno(file.get())));
        testsupport::StringOutput unseekable(bytes);
        wxZipOutputStream zip(streamed ? static_cast<wxOutputStream&>(unseekable) : seekable, -1, wxConvUTF8);
        for (const ArchiveEntry& e : entries) {
            auto* entry = new wxZipEntry(wxString::FromUTF8(e.name));
            if (e.stored) entry->SetMethod(wxZIP_METHOD_STORE);
            EXPECT_TRUE(zip.PutNextEntry(entry));
            zip.Write(e.content.data(), e.content.size());
        }
        EXPECT_TRUE(zip.Close());
        EXPECT_TRUE(seekable.Close());
    }
    if (!streamed) {
        EXPECT_EQ(std::fseek(file.get(), 0, SEEK_END), 0);
        bytes.resize(static_cast<std::size_t>(std::ftell(file.get())));
        std::rewind(file.get());
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    }
    return bytes;
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Where the record of entry `name` starts: its local header ("PK\3\4", the
// name 30 bytes on) or its record in the directory ("PK\1\2", 46 bytes on).
std::size_t RecordOf(const std::string& archive, const std::string& signature, std::size_t nameAt,
                     const std::string& name) {
    for (std::size_t at = archive.find(signature); at != std::string::npos; at = archive.find(signature, at + 1))
        if (archive.compare(at + nameAt, name.size(), name) == 0) return at;
    ADD_FAILURE() << "no record of " << name;
    return 0;
}

std::string SampleDocument(const std::string& root = "delvaris") {
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    std::string doc = DocumentOf(project);
    if (root != "delvaris") {
        doc.replace(doc.find("<delvaris>"), 10, "<" + root + ">");
        doc.replace(doc.find("</delvaris>"), 11, "</" + root + ">");
    }
    return doc;
}

/// What loading an archive file into a fresh project gave: whether it
/// loaded, the error it said, and the loaded project's document (when it
/// loaded).
struct ArchiveLoad {
    bool ok = false;
    wxString error;
    std::string document;
};

ArchiveLoad LoadArchive(const std::filesystem::path& path, int index = 0) {
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    ArchiveLoad load;
    load.ok = project.LoadFromFile(wxString::FromUTF8(path.string()), index, load.error);
    if (load.ok) load.document = DocumentOf(project);
    return load;
}

std::string Compress(const std::string& bytes) {
    wxMemoryOutputStream mem;
    {
        wxZlibOutputStream zlib(mem, -1, wxZLIB_ZLIB);
        zlib.Write(bytes.data(), bytes.size());
        zlib.Close();
    }
    std::string out(static_cast<std::size_t>(mem.GetLength()), '\0');
    mem.CopyTo(out.data(), out.size());
    return out;
}

// ---- Exchange file --------------------------------------------------------------

TEST(ProjectStorageFileTest, SaveAndLoadReproduceTheProject) {
    TempDir dir;
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    const wxString path = wxString::FromUTF8(dir.File("demo.dvx").string());
    ASSERT_TRUE(project.SaveToFile(path));

    int status = -1;
    const std::string listing = testsupport::RunCommand("unzip -l '" + dir.File("demo.dvx").string() + "'", &status);
    ASSERT_EQ(status, 0) << listing;
    const auto projectAt = listing.find("project.dat");
    const auto checksumAt = listing.find("checksum.dat");
    ASSERT_NE(projectAt, std::string::npos) << listing;
    ASSERT_NE(checksumAt, std::string::npos) << listing;
    EXPECT_LT(projectAt, checksumAt);
    EXPECT_EQ(testsupport::RunCommand("unzip -p '" + dir.File("demo.dvx").string() + "' project.dat"),
              DocumentOf(project));
    const std::string stored = testsupport::RunCommand("unzip -p '" + dir.File("demo.dvx").string() + "' checksum.dat");
    EXPECT_EQ(stored, Checksum(DocumentOf(project)));

    ProjectData loaded(kProfile, LoggerRef(log));
    wxString error = "untouched";
    ASSERT_TRUE(loaded.LoadFromFile(path, 0, error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(DocumentOf(loaded), DocumentOf(project));
}

TEST(ProjectStorageFileTest, EntriesCarryTheirSizesInTheirOwnHeaders) {
    // No data descriptor follows an entry's data, however large: readers
    // that go by the local headers alone read the file too.
    TempDir dir;
    RecordingLogger log;
    for (const int details : {0, 20000}) {
        SCOPED_TRACE(details);
        ProjectData project(kProfile, LoggerRef(log));
        FillSampleProject(project);
        for (int i = 0; i < details; ++i) {
            const wxString name = wxString::Format("x%05d", i);
            project.GetDetails()->AddDetail(
                "result/" + name, DetailData("result", name, "double", "m", wxString::Format("%d.5", i), 0, ""));
        }
        const std::filesystem::path path = dir.File("sizes.dvx");
        ASSERT_TRUE(project.SaveToFile(wxString::FromUTF8(path.string())));
        const std::string archive = testsupport::ReadFileBytes(path);
        ASSERT_GE(archive.size(), 30u);
        ASSERT_EQ(archive.compare(0, 4, "PK\x03\x04"), 0);
        EXPECT_EQ(static_cast<unsigned char>(archive[6]) & 0x08, 0); // general purpose flag: no descriptor
        EXPECT_NE(archive.compare(14, 4, std::string(4, '\0')), 0);  // CRC
        EXPECT_NE(archive.compare(18, 4, std::string(4, '\0')), 0);  // compressed size
        ProjectData loaded(kProfile, LoggerRef(log));
        wxString error;
        EXPECT_TRUE(loaded.LoadFromFile(wxString::FromUTF8(path.string()), 0, error)) << error.utf8_string();
    }
}

TEST(ProjectStorageFileTest, ArchivesAreCheckedBeforeTheyAreRead) {
    const std::string doc = SampleDocument();
    std::string tampered = doc;
    tampered[tampered.find("Agent")] = 'a';
    const std::string noChild = "<?xml version=\"1.0\"?>\n<delvaris/>\n";
    const std::string noId = "<?xml version=\"1.0\"?>\n<delvaris><project/></delvaris>\n";
    const std::string entity = "<?xml version=\"1.0\"?>\n<!DOCTYPE delvaris [<!ENTITY a \"aaaaaaaaaa\">]>\n"
                               "<delvaris><project id=\"1\"><details><detail class=\"p\" name=\"&a;\" type=\"string\" "
                               "unit=\"\" value=\"\"/></details></project></delvaris>\n";
    // The same declaration spelled in UTF-16, which the XML parser also reads.
    std::string entity16 = "\xFF\xFE";
    for (const char c : entity) entity16 += std::string{c, '\0'};
    // A UTF-8 mark before a declaration of ISO-8859-1, the text in UTF-8:
    // read in the declared encoding, a customer "Müller & Söhne" would
    // become "MÃ¼ller & SÃ¶hne".
    std::string marked = doc;
    marked.replace(marked.find("encoding=\"UTF-8\""), 16, "encoding=\"ISO-8859-1\"");
    marked.replace(marked.find("Agent"), 5, "M\xC3\xBCller &amp; S\xC3\xB6hne");
    marked = "\xEF\xBB\xBF" + marked;
    const std::string plant = SampleDocument("plant");
    const std::string notXml = "project <";
    const char* const kChecksumError = "Checksum error in Delvaris Exchange File";
    using Entries = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* name;
        Entries entries;
        int index;
        const char* error; // nullptr: loads
    } cases[] = {
        {"tampered byte", {{"project.dat", tampered}, {"checksum.dat", Checksum(doc)}}, 0, kChecksumError},
        {"tampered with its own checksum",
         {{"project.dat", tampered}, {"checksum.dat", Checksum(tampered)}},
         0,
         nullptr},
        {"upper-case digest",
         {{"project.dat", doc}, {"checksum.dat", wxString::FromUTF8(Checksum(doc)).Upper().utf8_string()}},
         0,
         kChecksumError},
        {"empty checksum", {{"project.dat", doc}, {"checksum.dat", ""}}, 0, kChecksumError},
        {"digest and line end", {{"project.dat", doc}, {"checksum.dat", Checksum(doc) + "\r\n"}}, 0, nullptr},
        {"root tavorin",
         {{"project.dat", SampleDocument("tavorin")}, {"checksum.dat", Checksum(SampleDocument("tavorin"))}},
         0,
         nullptr},
        {"root delvaris-online",
         {{"project.dat", SampleDocument("delvaris-online")},
          {"checksum.dat", Checksum(SampleDocument("delvaris-online"))}},
         0,
         nullptr},
        {"root plant",
         {{"project.dat", plant}, {"checksum.dat", Checksum(plant)}},
         0,
         "Invalid document type in Delvaris Exchange File"},
        {"no xml",
         {{"project.dat", notXml}, {"checksum.dat", Checksum(notXml)}},
         0,
         "Invalid XML format in Delvaris Exchange File"},
        {"entity declaration",
         {{"project.dat", entity}, {"checksum.dat", Checksum(entity)}},
         0,
         "Invalid XML format in Delvaris Exchange File"},
        {"a byte-order mark against the declared encoding",
         {{"project.dat", marked}, {"checksum.dat", Checksum(marked)}},
         0,
         "Invalid XML format in Delvaris Exchange File"},
        {"entity declaration in UTF-16",
         {{"project.dat", entity16}, {"checksum.dat", Checksum(entity16)}},
         0,
         "Invalid XML format in Delvaris Exchange File"},
        {"root without child",
         {{"project.dat", noChild}, {"checksum.dat", Checksum(noChild)}},
         0,
         "Invalid data in Delvaris Exchange File"},
        {"project without id",
         {{"project.dat", noId}, {"checksum.dat", Checksum(noId)}},
         0,
         "Invalid data in Delvaris Exchange File"},
        {"index 2 of a single project",
         {{"project.dat", doc}, {"checksum.dat", Checksum(doc)}},
         2,
         "No checksum data found in Delvaris Exchange File"},
        {"numbered variant", {{"project2.dat", doc}, {"checksum2.dat", Checksum(doc)}}, 2, nullptr},
        {"numbered variant read as index 0",
         {{"project2.dat", doc}, {"checksum2.dat", Checksum(doc)}},
         0,
         "No checksum data found in Delvaris Exchange File"},
        {"project entry wrongly cased",
         {{"Project.dat", doc}, {"checksum.dat", Checksum(doc)}},
         0,
         "No project data found in Delvaris Exchange File"},
        {"checksum entry wrongly cased",
         {{"project.dat", doc}, {"CHECKSUM.DAT", Checksum(doc)}},
         0,
         "No checksum data found in Delvaris Exchange File"},
        {"entries in a folder",
         {{"x/project.dat", doc}, {"../checksum.dat", Checksum(doc)}},
         0,
         "No checksum data found in Delvaris Exchange File"},
        {"checksum first", {{"checksum.dat", Checksum(doc)}, {"project.dat", doc}}, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteArchive(dir.File("case.dvx"), c.entries);
        const ArchiveLoad load = LoadArchive(dir.File("case.dvx"), c.index);
        if (c.error == nullptr) {
            EXPECT_TRUE(load.ok) << load.error;
            EXPECT_EQ(load.document.find("<project id=\"5\">") != std::string::npos, true);
        } else {
            EXPECT_FALSE(load.ok);
            EXPECT_EQ(load.error, c.error);
        }
    }
}

TEST(ProjectStorageFileTest, EntriesWrittenAsOtherWritersDoLoad) {
    // Archives not made here: sizes in a data descriptor after the data,
    // or the document stored as it is.
    const std::string doc = SampleDocument();
    const struct {
        const char* name;
        bool stored;
        bool streamed;
    } cases[] = {
        {"sizes in a data descriptor", false, true},
        {"stored as it is", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string archive =
            ArchiveBytes({{"project.dat", doc, c.stored}, {"checksum.dat", Checksum(doc)}}, c.streamed);
        ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("other.dvx"), archive));
        const ArchiveLoad load = LoadArchive(dir.File("other.dvx"));
        EXPECT_TRUE(load.ok) << load.error;
        EXPECT_EQ(load.document, doc);
    }
}

TEST(ProjectStorageFileTest, ArchivesWithACommentOfAnyLengthLoad) {
    // A zip archive may end in a comment of up to 65,535 bytes after its
    // end-of-directory record; one may even hold what looks like a record.
    const std::string doc = SampleDocument();
    const std::string archive = ArchiveBytes({{"project.dat", doc}, {"checksum.dat", Checksum(doc)}});
    ASSERT_EQ(archive.compare(archive.size() - 22, 4, "PK\x05\x06"), 0);
    const struct {
        const char* name;
        std::size_t length;
        bool fakeRecord;
    } cases[] = {
        {"none", 0, false},
        {"one byte", 1, false},
        {"65,531 bytes", 65531, false},
        {"65,532 bytes", 65532, false},
        {"65,535 bytes", 65535, false},
        {"65,535 bytes ending in a record's signature", 65535, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = archive;
        bytes[bytes.size() - 2] = static_cast<char>(c.length & 0xFF);
        bytes[bytes.size() - 1] = static_cast<char>(c.length >> 8);
        std::string comment(c.length, 'c');
        // A record of an empty comment 22 bytes before the end: not the
        // archive's, as its comment does not reach the end.
        if (c.fakeRecord) comment.replace(c.length - 30, 22, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
        bytes += comment;
        TempDir dir;
        ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("comment.dvx"), bytes));
        const ArchiveLoad load = LoadArchive(dir.File("comment.dvx"));
        EXPECT_TRUE(load.ok) << load.error;
        EXPECT_EQ(load.document, doc);
    }
}

TEST(ProjectStorageFileTest, EntriesOfAnotherCompressionMethodAreRefusedByName) {
    // Only stored and deflated entries are read; an entry of another
    // method is there, and the message says what keeps it from being read.
    const std::string doc = SampleDocument();
    const struct {
        const char* name;
        int projectMethod;
        int checksumMethod;
        const char* error;
    } cases[] = {
        {"both bzip2", 12, 12,
         "checksum.dat in Delvaris Exchange File is compressed with bzip2 (method 12), which this program does not "
         "read"},
        {"project LZMA", 14, 0,
         "project.dat in Delvaris Exchange File is compressed with LZMA (method 14), which this program does not "
         "read"},
        {"checksum of an unknown method", 0, 77,
         "checksum.dat in Delvaris Exchange File is compressed with method 77, which this program does not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = ArchiveBytes({{"project.dat", doc, true}, {"checksum.dat", Checksum(doc), true}});
        for (const auto& [entry, method] : {std::pair{std::string("project.dat"), c.projectMethod},
                                            std::pair{std::string("checksum.dat"), c.checksumMethod}}) {
            bytes[RecordOf(bytes, "PK\x03\x04", 30, entry) + 8] = static_cast<char>(method);
            bytes[RecordOf(bytes, "PK\x01\x02", 46, entry) + 10] = static_cast<char>(method);
        }
        TempDir dir;
        ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("method.dvx"), bytes));
        const ArchiveLoad load = LoadArchive(dir.File("method.dvx"));
        EXPECT_FALSE(load.ok);
        EXPECT_EQ(load.error, c.error);
    }
}

TEST(ProjectStorageFileTest, TruncatedOrMissingFilesFail) {
    TempDir dir;
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    const std::filesystem::path path = dir.File("full.dvx");
    ASSERT_TRUE(project.SaveToFile(wxString::FromUTF8(path.string())));
    const std::string bytes = testsupport::ReadFileBytes(path);
    for (const std::size_t keep : {bytes.size() - 30, bytes.size() / 2, std::size_t{40}, std::size_t{0}}) {
        SCOPED_TRACE(keep);
        const std::filesystem::path cut = dir.File("cut.dvx");
        ASSERT_TRUE(testsupport::WriteFileBytes(cut, bytes.substr(0, keep)));
        ProjectData loaded(kProfile, LoggerRef(log));
        wxString error;
        EXPECT_FALSE(loaded.LoadFromFile(wxString::FromUTF8(cut.string()), 0, error));
        EXPECT_FALSE(error.empty());
    }
    ProjectData loaded(kProfile, LoggerRef(log));
    wxString error;
    EXPECT_FALSE(loaded.LoadFromFile(wxString::FromUTF8(dir.File("none.dvx").string()), 0, error));
    EXPECT_EQ(error, "No checksum data found in Delvaris Exchange File");
}

TEST(ProjectStorageFileTest, FailedWritesAreReported) {
    TempDir dir;
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    EXPECT_FALSE(project.SaveToFile("/dev/full"));
    EXPECT_FALSE(project.SaveToFile(wxString::FromUTF8((dir.Path() / "missing" / "p.dvx").string())));
    EXPECT_FALSE(project.SaveToFile(wxString::FromUTF8(dir.Path().string())));
}

std::vector<std::string> FileNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
}

TEST(ProjectStorageFileTest, FailedSaveLeavesThePreviousFileAsItWas) {
    // A disk that fills up while the new archive is written: the save fails,
    // the previous file keeps every byte and nothing else is left behind.
    TempDir dir;
    RecordingLogger log;
    ProjectData small(kProfile, LoggerRef(log));
    FillSampleProject(small);
    const std::filesystem::path path = dir.File("kept.dvx");
    ASSERT_TRUE(small.SaveToFile(wxString::FromUTF8(path.string())));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string before = testsupport::ReadFileBytes(path);

    ProjectData large(kProfile, LoggerRef(log));
    projecttest::FillLargeProject(large, 5000);
    const int status = InChild([&] {
        signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead
        const rlimit limit{16 * 1024, 16 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        return large.SaveToFile(wxString::FromUTF8(path.string())) ? 1 : 0;
    });
    EXPECT_EQ(status, 0) << "the save did not report its failure";
    EXPECT_TRUE(testsupport::ReadFileBytes(path) == before);
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"kept.dvx"});

    // A save that succeeds replaces the file, with its permissions.
    ASSERT_TRUE(large.SaveToFile(wxString::FromUTF8(path.string())));
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"kept.dvx"});
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ProjectData loaded(kProfile, LoggerRef(log));
    wxString error;
    ASSERT_TRUE(loaded.LoadFromFile(wxString::FromUTF8(path.string()), 0, error)) << error;
    EXPECT_EQ(loaded.GetDetails()->Size(), large.GetDetails()->Size());
}

TEST(ProjectStorageFileTest, SavesThroughALinkAndNeverOverADevice) {
    TempDir dir;
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    const std::filesystem::path target = dir.File("target.dvx");
    const std::filesystem::path link = dir.File("link.dvx");
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(project.SaveToFile(wxString::FromUTF8(link.string())));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testsupport::ReadFileBytes(target).compare(0, 4, "PK\x03\x04"), 0);
    // /dev/full is no file to replace (and the folder is not to be written).
    EXPECT_FALSE(project.SaveToFile("/dev/full"));
    struct stat info {};
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(ProjectStorageFileTest, OversizedArchivesAndEntriesAreRefusedAsTooLarge) {
    // More than the loaders accept is not a project of this library; the
    // checksum has nothing to do with it, and the message says why.
    TempDir dir;
    const std::string doc = SampleDocument();
    WriteArchive(dir.File("declared.dvx"), {{"project.dat", doc}, {"checksum.dat", Checksum(doc)}});
    // The entry says it holds 600 MiB: in its local header and in the
    // archive's directory.
    std::string bytes = testsupport::ReadFileBytes(dir.File("declared.dvx"));
    const std::uint32_t declared = 600u * 1024 * 1024;
    auto put32 = [&bytes](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
    };
    ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
    put32(22, declared);
    const std::size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    ASSERT_EQ(bytes.compare(central + 46, 11, "project.dat"), 0);
    put32(central + 24, declared);
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("declared.dvx"), bytes));

    // An archive file larger than any document (sparse: no disk is used).
    const std::filesystem::path huge = dir.File("huge.dvx");
    ASSERT_TRUE(testsupport::WriteFileBytes(huge, testsupport::ReadFileBytes(dir.File("declared.dvx"))));
    std::filesystem::resize_file(huge, std::uintmax_t{513} * 1024 * 1024);

    for (const char* name : {"declared.dvx", "huge.dvx"}) {
        SCOPED_TRACE(name);
        const ArchiveLoad load = LoadArchive(dir.File(name));
        EXPECT_FALSE(load.ok);
        EXPECT_EQ(load.error, kTooLarge);
    }
}

// `text` (UTF-8) in code units of `unit` bytes (2: UTF-16, 4: UTF-32),
// a mark before it when `mark`.
std::string WideText(const std::string& text, int unit, bool bigEndian, bool mark) {
    std::string out;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < unit; ++i) out += static_cast<char>(v >> (8 * (bigEndian ? unit - 1 - i : i)) & 0xFF);
    };
    if (mark) put(0xFEFF);
    for (const wxUniChar c : wxString::FromUTF8(text)) {
        const auto v = static_cast<std::uint32_t>(c.GetValue());
        if (unit == 2 && v >= 0x10000) {
            put(0xD800 + ((v - 0x10000) >> 10));
            put(0xDC00 + ((v - 0x10000) & 0x3FF));
        } else {
            put(v);
        }
    }
    return out;
}

std::string WithEncoding(std::string doc, const std::string& name) {
    const std::string declared = "encoding=\"UTF-8\"";
    const std::size_t at = doc.find(declared);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) doc.replace(at, declared.size(), "encoding=\"" + name + "\"");
    return doc;
}

TEST(ProjectStorageFileTest, DocumentsOfSixteenOrThirtyTwoBitsACharacterLoad) {
    // XML read in UTF-16 by every reader, and UTF-32, with the byte order
    // of a mark or of the declaration's first characters: each form loads
    // the project a UTF-8 document holds.
    const std::string doc = SampleDocument();
    ASSERT_NE(doc.find('\xC3'), std::string::npos) << "the sample holds characters beyond ASCII";
    const struct {
        const char* name;
        std::string document;
    } cases[] = {
        {"UTF-16LE, mark", WideText(WithEncoding(doc, "UTF-16"), 2, false, true)},
        {"UTF-16BE, mark", WideText(WithEncoding(doc, "UTF-16"), 2, true, true)},
        {"UTF-16LE, no mark", WideText(WithEncoding(doc, "UTF-16LE"), 2, false, false)},
        {"UTF-16BE, mark, no declaration", WideText(doc.substr(doc.find("?>") + 2), 2, true, true)},
        {"UTF-32LE, mark", WideText(WithEncoding(doc, "UTF-32"), 4, false, true)},
        {"UTF-32BE, no mark", WideText(WithEncoding(doc, "UTF-32BE"), 4, true, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteArchive(dir.File("wide.dvx"), {{"project.dat", c.document}, {"checksum.dat", Checksum(c.document)}});
        RecordingLogger log;
        ProjectData fromFile(kProfile, LoggerRef(log));
        wxString error;
        EXPECT_TRUE(fromFile.LoadFromFile(wxString::FromUTF8(dir.File("wide.dvx").string()), 0, error)) << error;
        EXPECT_EQ(DocumentOf(fromFile), doc);
        ProjectData fromMemory(kProfile, LoggerRef(log));
        wxMemoryOutputStream packed;
        const std::string compressed = Compress(c.document);
        packed.Write(compressed.data(), compressed.size());
        EXPECT_TRUE(fromMemory.LoadFromMemory(packed));
        EXPECT_EQ(DocumentOf(fromMemory), doc);
    }

    // A mark against the declaration, read in the mark's width, is no
    // document in either encoding.
    TempDir dir;
    const std::string conflicting = WideText(doc, 2, false, true);
    WriteArchive(dir.File("conflict.dvx"), {{"project.dat", conflicting}, {"checksum.dat", Checksum(conflicting)}});
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    wxString error;
    EXPECT_FALSE(project.LoadFromFile(wxString::FromUTF8(dir.File("conflict.dvx").string()), 0, error));
    EXPECT_EQ(error, "Invalid XML format in Delvaris Exchange File");
}

// `text` (UTF-8) in one byte a character: ISO-8859-1, or US-ASCII with
// character references for the rest.
std::string OneByteText(const std::string& text, bool ascii) {
    std::string out;
    for (const wxUniChar c : wxString::FromUTF8(text)) {
        const auto v = static_cast<std::uint32_t>(c.GetValue());
        if (v < 0x80 || (!ascii && v <= 0xFF))
            out += static_cast<char>(v);
        else
            out += "&#" + std::to_string(v) + ";";
    }
    return out;
}

TEST(ProjectStorageFileTest, DocumentsDeclaringTheirEncodingByARegisteredNameLoad) {
    // A document written in one byte a character or in UTF-8, declared by
    // any name the character set registry gives its encoding (and "UTF8"
    // and "ASCII"), loads the project its UTF-8 form holds. Before,
    // "latin1", "ASCII" and "UTF8" were refused as invalid XML. An encoding
    // not read here is still refused.
    const std::string doc = SampleDocument();
    ASSERT_NE(doc.find('\xC3'), std::string::npos) << "the sample holds characters beyond ASCII";
    const std::string latin1 = OneByteText(doc, false);
    const std::string ascii = OneByteText(doc, true);
    const char* const kInvalid = "Invalid XML format in Delvaris Exchange File";
    const struct {
        const char* name;
        const std::string& text;
        const char* error; // nullptr: loads
    } cases[] = {
        {"latin1", latin1, nullptr},      {"ISO_8859-1", latin1, nullptr},    {"l1", latin1, nullptr},
        {"csISOLatin1", latin1, nullptr}, {"cswindows1252", latin1, nullptr}, {"ASCII", ascii, nullptr},
        {"us-ascii", ascii, nullptr},     {"ANSI_X3.4-1968", ascii, nullptr}, {"UTF8", doc, nullptr},
        {"utf-8", doc, nullptr},          {"csUTF8", doc, nullptr},           {"ASCII", latin1, kInvalid},
        {"x-unknown", ascii, kInvalid},   {"UTF16", ascii, kInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document = WithEncoding(c.text, c.name);
        TempDir dir;
        WriteArchive(dir.File("named.dvx"), {{"project.dat", document}, {"checksum.dat", Checksum(document)}});
        const ArchiveLoad load = LoadArchive(dir.File("named.dvx"));
        if (c.error != nullptr) {
            EXPECT_FALSE(load.ok);
            EXPECT_EQ(load.error, c.error);
            continue;
        }
        EXPECT_TRUE(load.ok) << load.error;
        EXPECT_EQ(load.document, doc);
        RecordingLogger log;
        ProjectData fromMemory(kProfile, LoggerRef(log));
        wxMemoryOutputStream packed;
        const std::string compressed = Compress(document);
        packed.Write(compressed.data(), compressed.size());
        EXPECT_TRUE(fromMemory.LoadFromMemory(packed));
        EXPECT_EQ(DocumentOf(fromMemory), doc);
    }
}

TEST(ProjectStorageFileTest, TheChecksumIsReadInTheEncodingItsMarkNames) {
    // The checksum entry is read as text in the encoding its byte-order
    // mark names: UTF-16 or UTF-32 in either byte order, or UTF-8. Before,
    // a checksum written in UTF-16 failed the load with the checksum error.
    const std::string doc = SampleDocument();
    const std::string digest = Checksum(doc);
    const std::string upper = wxString::FromUTF8(digest).Upper().utf8_string();
    const char* const kChecksumError = "Checksum error in Delvaris Exchange File";
    const struct {
        const char* name;
        std::string checksum;
        const char* error; // nullptr: loads
    } cases[] = {
        {"UTF-16LE", WideText(digest, 2, false, true), nullptr},
        {"UTF-16BE", WideText(digest, 2, true, true), nullptr},
        {"UTF-16LE, a line end after it", WideText(digest + "\r\n", 2, false, true), nullptr},
        {"UTF-32LE", WideText(digest, 4, false, true), nullptr},
        {"UTF-32BE", WideText(digest, 4, true, true), nullptr},
        {"UTF-8, marked", "\xEF\xBB\xBF" + digest, nullptr},
        {"UTF-16LE, in upper case", WideText(upper, 2, false, true), kChecksumError},
        {"UTF-16LE, a byte over", WideText(digest, 2, false, true) + "x", kChecksumError},
        {"UTF-16LE without a mark", WideText(digest, 2, false, false), kChecksumError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteArchive(dir.File("sum.dvx"), {{"project.dat", doc}, {"checksum.dat", c.checksum}});
        const ArchiveLoad load = LoadArchive(dir.File("sum.dvx"));
        EXPECT_EQ(load.ok, c.error == nullptr) << load.error;
        EXPECT_EQ(load.error, c.error == nullptr ? "" : c.error);
        if (load.ok) {
            EXPECT_EQ(load.document, doc);
        }
    }
}

// CRC-32 of zip archives, bit by bit.
std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

std::string RawDeflate(const std::string& bytes) {
    wxMemoryOutputStream mem;
    {
        wxZlibOutputStream zlib(mem, -1, wxZLIB_NO_HEADER);
        zlib.Write(bytes.data(), bytes.size());
        zlib.Close();
    }
    std::string out(static_cast<std::size_t>(mem.GetLength()), '\0');
    mem.CopyTo(out.data(), out.size());
    return out;
}

void PutLittle(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// How a hand-made archive writes its entries' sizes (and offsets) in zip64
// extra fields, as streaming writers do.
struct Zip64Form {
    bool local = true;          // local headers: sizes 0xFFFFFFFF, both in the field
    bool central = false;       // directory records: sizes 0xFFFFFFFF, in the field
    bool centralOffset = false; // directory records: the offset too
    bool stored = false;        // entries stored as they are, else deflated
    // What the local field says of the project entry's size, when not its own.
    std::optional<std::uint64_t> claimedSize;
    // Bytes of the local field kept (16 whole; fewer cuts it short).
    std::size_t localFieldBytes = 16;
};

// The bytes of an archive of the entries, in order, written by hand in `form`.
std::string Zip64ArchiveBytes(const std::vector<std::pair<std::string, std::string>>& entries, const Zip64Form& form) {
    std::string archive, directory;
    for (const auto& [name, content] : entries) {
        const std::string data = form.stored ? content : RawDeflate(content);
        const std::uint32_t crc = Crc32(content);
        const std::uint64_t size =
            name == "project.dat" && form.claimedSize ? *form.claimedSize : std::uint64_t{content.size()};
        const std::size_t offset = archive.size();
        std::string localField;
        if (form.local) {
            std::string values;
            PutLittle(values, size, 8);
            PutLittle(values, data.size(), 8);
            values.resize(std::min(form.localFieldBytes, values.size()));
            PutLittle(localField, 1, 2);
            PutLittle(localField, values.size(), 2);
            localField += values;
        }
        archive += "PK\x03\x04";
        PutLittle(archive, 45, 2);                  // version needed: zip64
        PutLittle(archive, 0, 2);                   // flags
        PutLittle(archive, form.stored ? 0 : 8, 2); // method
        PutLittle(archive, 0, 4);                   // time and date
        PutLittle(archive, crc, 4);
        PutLittle(archive, form.local ? 0xFFFFFFFF : data.size(), 4);
        PutLittle(archive, form.local ? 0xFFFFFFFF : size, 4);
        PutLittle(archive, name.size(), 2);
        PutLittle(archive, localField.size(), 2);
        archive += name + localField + data;

        std::string centralField;
        if (form.central || form.centralOffset) {
            std::string values;
            if (form.central) {
                PutLittle(values, content.size(), 8);
                PutLittle(values, data.size(), 8);
            }
            if (form.centralOffset) PutLittle(values, offset, 8);
            PutLittle(centralField, 1, 2);
            PutLittle(centralField, values.size(), 2);
            centralField += values;
        }
        directory += "PK\x01\x02";
        PutLittle(directory, 45 | 3 << 8, 2); // made by: Unix, zip64
        PutLittle(directory, 45, 2);
        PutLittle(directory, 0, 2);
        PutLittle(directory, form.stored ? 0 : 8, 2);
        PutLittle(directory, 0, 4);
        PutLittle(directory, crc, 4);
        PutLittle(directory, form.central ? 0xFFFFFFFF : data.size(), 4);
        PutLittle(directory, form.central ? 0xFFFFFFFF : content.size(), 4);
        PutLittle(directory, name.size(), 2);
        PutLittle(directory, centralField.size(), 2);
        PutLittle(directory, 0, 2); // comment
        PutLittle(directory, 0, 2); // disk
        PutLittle(directory, 0, 2); // internal attributes
        PutLittle(directory, 0100644u << 16, 4);
        PutLittle(directory, form.centralOffset ? 0xFFFFFFFF : offset, 4);
        directory += name + centralField;
    }
    const std::size_t directoryAt = archive.size();
    archive += directory;
    archive += "PK\x05\x06";
    PutLittle(archive, 0, 4);
    PutLittle(archive, entries.size(), 2);
    PutLittle(archive, entries.size(), 2);
    PutLittle(archive, directory.size(), 4);
    PutLittle(archive, directoryAt, 4);
    PutLittle(archive, 0, 2);
    return archive;
}

TEST(ProjectStorageFileTest, EntriesWithSizesInZip64FieldsLoad) {
    // Streaming zip writers write an entry's sizes as 0xFFFFFFFF in its
    // local header and the real ones in a zip64 extra field, in the
    // directory too when they are large: such a file loads. What the field
    // says is held to the bounds of a load as any size is, and a field too
    // short for the sizes it stands for is damage.
    const std::string doc = SampleDocument();
    const std::vector<std::pair<std::string, std::string>> entries = {{"project.dat", doc},
                                                                      {"checksum.dat", Checksum(doc)}};
    const auto form = [](auto change) {
        Zip64Form f;
        change(f);
        return f;
    };
    const struct {
        const char* name;
        Zip64Form form;
        const char* error; // nullptr: loads (and passes `unzip -t`)
    } cases[] = {
        {"local headers", {}, nullptr},
        {"local headers, stored", form([](Zip64Form& f) { f.stored = true; }), nullptr},
        {"local headers and directory", form([](Zip64Form& f) { f.central = true; }), nullptr},
        {"local headers and directory with offsets", form([](Zip64Form& f) { f.central = f.centralOffset = true; }),
         nullptr},
        {"directory only", form([](Zip64Form& f) {
             f.local = false;
             f.central = true;
         }),
         nullptr},
        {"a size beyond the largest document", form([](Zip64Form& f) { f.claimedSize = std::uint64_t{40} << 20; }),
         kTooLarge},
        {"a size beyond what 32 bits hold", form([](Zip64Form& f) { f.claimedSize = std::uint64_t{1} << 40; }),
         kTooLarge},
        {"a field cut short", form([](Zip64Form& f) { f.localFieldBytes = 8; }),
         "Checksum error in Delvaris Exchange File"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::filesystem::path path = dir.File("zip64.dvx");
        ASSERT_TRUE(testsupport::WriteFileBytes(path, Zip64ArchiveBytes(entries, c.form)));
        if (c.error == nullptr) {
            int status = -1;
            const std::string test = testsupport::RunCommand("unzip -t '" + path.string() + "'", &status);
            ASSERT_EQ(status, 0) << test;
        }
        const ArchiveLoad load = LoadArchive(path);
        if (c.error == nullptr) {
            EXPECT_TRUE(load.ok) << load.error;
            EXPECT_EQ(load.document, doc);
        } else {
            EXPECT_FALSE(load.ok);
            EXPECT_EQ(load.error, c.error);
        }
    }
}

// ---- Project database --------------------------------------------------------------

TEST(ProjectStorageDatabaseTest, SaveDrawsTheNextIdAndReloads) {
    ProjectDatabaseScope db;
    db.Execute("INSERT INTO projects (pid, prjuuid) VALUES (41, 'OTHER');");
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    ASSERT_TRUE(project.SaveToDatabase());
    EXPECT_EQ(project.GetProjectId(), 42);
    EXPECT_EQ(db.QueryText("SELECT mtype || '|' || mversion || '|' || dversion || '|' || moddate || '|' || prjuuid"
                           " || '|' || prjno || '|' || prjdate || '|' || prjtitle || '|' || prjsubtitle || '|' ||"
                           " prjagent || '|' || prjstate FROM projects WHERE pid = 42"),
              "IX|2|7|2024-03-06 00:00:00|0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9|P-42 \xC3\xA4|2024-03-05 00:00:00|"
              "Demin <line> & \"feed\"|Subtitle|Agent|E");

    // A second save replaces the same rows.
    project.GetDetails()->GetDetail("project/prj.title")->SetValue(wxString("Renamed"));
    ASSERT_TRUE(project.SaveToDatabase());
    EXPECT_EQ(project.GetProjectId(), 42);
    EXPECT_EQ(db.QueryText("SELECT count(*) FROM projects"), "2");
    EXPECT_EQ(db.QueryText("SELECT count(*) FROM project_data"), "1");
    EXPECT_EQ(db.QueryText("SELECT prjtitle FROM projects WHERE pid = 42"), "Renamed");

    ProjectData loaded(kProfile, LoggerRef(log));
    loaded.SetProjectId(42);
    ASSERT_TRUE(loaded.LoadFromDatabase());
    EXPECT_EQ(DocumentOf(loaded), DocumentOf(project));
    ASSERT_TRUE(loaded.ExtractInfo());
    EXPECT_EQ(loaded.GetProjectTitle(), "Renamed");
}

TEST(ProjectStorageDatabaseTest, NeverWritesOverAnotherProjectsRow) {
    ProjectDatabaseScope db;
    db.Execute("INSERT INTO projects (pid, prjuuid, prjtitle) VALUES (3, 'SOMEONE-ELSE', 'theirs');"
               "INSERT INTO project_data (pid, prjdata) VALUES (3, x'0102');");
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    project.SetProjectId(3);
    EXPECT_FALSE(project.SaveToDatabase());
    EXPECT_EQ(db.QueryText("SELECT prjtitle FROM projects WHERE pid = 3"), "theirs");
    EXPECT_EQ(db.QueryText("SELECT hex(prjdata) FROM project_data WHERE pid = 3"), "0102");
}

TEST(ProjectStorageDatabaseTest, FailedSaveLeavesNeitherRowNorId) {
    ProjectDatabaseScope db;
    db.Execute("CREATE TRIGGER refuse BEFORE INSERT ON project_data BEGIN SELECT RAISE(ABORT, 'disk trouble'); END;");
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    EXPECT_ANY_THROW(project.SaveToDatabase());
    EXPECT_EQ(project.GetProjectId(), 0);
    EXPECT_EQ(db.QueryText("SELECT count(*) FROM projects"), "0");
}

TEST(ProjectStorageDatabaseTest, MissingOrDamagedDataDoesNotLoad) {
    ProjectDatabaseScope db;
    const std::string doc = SampleDocument();
    const std::string compressed = Compress(doc);
    std::string hex;
    for (const unsigned char c : compressed.substr(0, compressed.size() / 2)) {
        static const char* digits = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    db.Execute("INSERT INTO project_data (pid, prjdata) VALUES (2, x'" + hex +
               "');"
               "INSERT INTO project_data (pid, prjdata) VALUES (3, 'not compressed');");
    for (const int pid : {1, 2, 3}) {
        SCOPED_TRACE(pid);
        RecordingLogger log;
        ProjectData project(kProfile, LoggerRef(log));
        project.SetProjectId(pid);
        EXPECT_FALSE(project.LoadFromDatabase());
    }
}

class DeletingProject : public ProjectData {
public:
    using ProjectData::DeleteFromDatabase;
    using ProjectData::ProjectData;
};

TEST(ProjectStorageDatabaseTest, DeleteRemovesRowDataAndFolderLinks) {
    ProjectDatabaseScope db;
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    ASSERT_TRUE(project.SaveToDatabase());
    const int pid = project.GetProjectId();
    db.Execute("INSERT INTO folderprojects (fid, pid) VALUES (1, " + std::to_string(pid) + ");");
    EXPECT_TRUE(DeletingProject::DeleteFromDatabase(pid));
    EXPECT_EQ(db.QueryText("SELECT count(*) FROM projects"), "0");
    EXPECT_EQ(db.QueryText("SELECT count(*) FROM project_data"), "0");
    EXPECT_EQ(db.QueryText("SELECT count(*) FROM folderprojects"), "0");
}

TEST(ProjectStorageDatabaseTest, WithoutDatabaseTheErrorPasses) {
    ProjectDatabase::Close();
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    EXPECT_THROW(project.SaveToDatabase(), std::logic_error);
    EXPECT_THROW(project.LoadFromDatabase(), std::logic_error);
    EXPECT_FALSE(DeletingProject::DeleteFromDatabase(1));
}

// ---- Memory ----------------------------------------------------------------------------

TEST(ProjectStorageMemoryTest, RoundTripReproducesProjectAndHeader) {
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    wxMemoryOutputStream stream;
    ASSERT_TRUE(project.SaveToMemory(stream));

    ProjectData loaded(kProfile, LoggerRef(log));
    ASSERT_TRUE(loaded.LoadFromMemory(stream));
    EXPECT_EQ(DocumentOf(loaded), DocumentOf(project));
    EXPECT_EQ(loaded.GetProjectUuid(), project.GetProjectUuid());
    EXPECT_EQ(loaded.GetModuleType(), "IX");
    EXPECT_EQ(loaded.GetMasterVersion(), 7);
    EXPECT_EQ(loaded.GetProjectTitle(), project.GetProjectTitle());
}

TEST(ProjectStorageMemoryTest, DamagedBlocksDoNotLoad) {
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    FillSampleProject(project);
    wxMemoryOutputStream good;
    ASSERT_TRUE(project.SaveToMemory(good));
    std::string bytes(static_cast<std::size_t>(good.GetLength()), '\0');
    good.CopyTo(bytes.data(), bytes.size());

    std::string flipped = bytes;
    flipped[flipped.size() / 2] ^= 0x55;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", bytes.substr(0, bytes.size() - 8)},
        {"flipped byte", flipped},
        {"plain text", "<delvaris><project id=\"1\"/></delvaris>"},
        {"root without child", Compress("<?xml version=\"1.0\"?><delvaris/>")},
        {"no header cache", Compress("<?xml version=\"1.0\"?><delvaris><project id=\"1\"/></delvaris>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxMemoryOutputStream stream;
        stream.Write(c.bytes.data(), c.bytes.size());
        ProjectData loaded(kProfile, LoggerRef(log));
        EXPECT_FALSE(loaded.LoadFromMemory(stream));
    }
}

// A stored RO project whose tree lacks a count its save reads is refused
// when it is read, by every stored form, saying which count and where: read,
// it could not be saved again, nor its report made.
TEST(ProjectStorageTest, AnRoTreeItsSaveCouldNotWriteIsRefusedNamingWhatItLacks) {
    RecordingLogger log;
    ROProjectData written(kProfile, LoggerRef(log));
    projecttest::AddBenchHeader(written, "RO");
    const auto addLong = [](DetailList& details, const wxString& key, long value) {
        details.AddDetail(key, projecttest::MakeDetail(key.BeforeFirst('/'), key.AfterFirst('/'), "long",
                                                       wxString::Format("%ld", value)));
    };
    addLong(*written.GetDetails(), "arrangement/pass.count", 1);
    addLong(*written.GetDetails(), "arrangement/treat.count", 0);
    PassData* pass = written.InsertPass(1);
    addLong(*pass->GetDetails(), "pass/stage.count", 2);
    for (long id : {1L, 2L}) addLong(*pass->InsertStage(id)->GetDetails(), "stage/element.count", 6);
    const std::string honest = DocumentOf(written);
    // Stage 2's count is the second of the two alike.
    const std::string count = R"(<detail class="stage" name="element.count")";
    std::string lacking = honest;
    const std::size_t second = lacking.find(count, lacking.find(count) + 1);
    ASSERT_NE(second, std::string::npos);
    lacking.erase(second, lacking.find("/>", second) + 2 - second);
    const std::string reason = "pass 1, stage 2: Detail: stage/element.count doesn't exist.";

    TempDir dir;
    for (const auto& [doc, loads] : {std::pair{honest, true}, std::pair{lacking, false}}) {
        SCOPED_TRACE(loads ? "as written" : "lacking a count");
        const auto file = dir.File(loads ? "honest.dvx" : "lacking.dvx");
        WriteArchive(file, {{"project.dat", doc}, {"checksum.dat", Checksum(doc)}});
        ROProjectData fromFile(kProfile, LoggerRef(log));
        wxString error;
        EXPECT_EQ(fromFile.LoadFromFile(wxString::FromUTF8(file.string()), 0, error), loads);
        EXPECT_EQ(error.utf8_string(), loads ? "" : "Project data in Delvaris Exchange File is incomplete: " + reason);

        log.calls.clear();
        wxMemoryOutputStream stream;
        const std::string stored = Compress(doc);
        stream.Write(stored.data(), stored.size());
        ROProjectData fromMemory(kProfile, LoggerRef(log));
        EXPECT_EQ(fromMemory.LoadFromMemory(stream), loads);
        const std::vector<std::string> messages = log.Messages();
        EXPECT_EQ(
            std::count(messages.begin(), messages.end(), "ROProjectData::Load: the project can't be saved: " + reason),
            loads ? 0 : 1);
        if (loads) {
            wxMemoryOutputStream again;
            EXPECT_TRUE(fromMemory.SaveToMemory(again));
        }
    }
}

TEST(ProjectStorageMemoryTest, HeaderDetailsOfAnotherTypeFailTheLoad) {
    // A stored project whose header details hold other kinds of values than
    // the header needs is refused with the reason in the log, never thrown
    // out of the load.
    const struct {
        const char* name;
        const char* type;
        const char* value;
    } cases[] = {
        {"mtype", "double", "1.5"},        {"mversion", "string", "2"},
        {"master.version", "double", "7"}, {"prj.uuid", "long", "12"},
        {"prj.no", "bool", "1"},           {"prj.date", "string", "2024-03-05"},
        {"mod.date", "long", "3"},         {"prj.title", "date", "2024-03-05"},
        {"prj.subtitle", "double", "0.5"}, {"ac.agent", "long", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLogger log;
        ProjectData project(kProfile, LoggerRef(log));
        FillSampleProject(project);
        DetailData* header = project.GetDetails()->GetDetail(wxString("project/") + c.name);
        ASSERT_NE(header, nullptr);
        *header = projecttest::MakeDetail("project", c.name, c.type, c.value);
        const std::string compressed = Compress(DocumentOf(project));
        wxMemoryOutputStream stream;
        stream.Write(compressed.data(), compressed.size());

        RecordingLogger loadLog;
        ProjectData loaded(kProfile, LoggerRef(loadLog));
        bool result = true;
        EXPECT_NO_THROW(result = loaded.LoadFromMemory(stream));
        EXPECT_FALSE(result);
        const std::string reason = std::string("Detail ") + c.name + " is not from type";
        const std::vector<std::string> messages = loadLog.Messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
            return m.find(reason) != std::string::npos;
        })) << "no logged reason";
    }
}

// ---- Every form ----------------------------------------------------------------------

class StepGroup : public ProjectDataGroup {
public:
    explicit StepGroup(const LoggerRef& logger) : ProjectDataGroup(5, "step", logger) {}
};

// A project whose subclass builds its group's element apart and copies it
// into the tree, an ordinary toolkit idiom.
class CopyingProject : public ProjectData {
public:
    explicit CopyingProject(const LoggerRef& logger) : ProjectData(kProfile, logger), group(logger) {}
    StepGroup group;

private:
    void DoSave(wxXmlNode* projectElement) const override {
        wxXmlNode holder(wxXML_ELEMENT_NODE, "holder");
        group.Save(&holder);
        projectElement->AddChild(new wxXmlNode(*holder.GetChildren()));
    }
    bool DoLoad(wxXmlNode* projectElement) override {
        for (wxXmlNode* c = projectElement->GetChildren(); c != nullptr; c = c->GetNext())
            if (c->GetName() == "step") return group.Load(c);
        return false;
    }
};

std::string Describe(const DetailList& list) {
    std::ostringstream out;
    for (const auto& [key, d] : list)
        out << key.utf8_string() << " | " << d.GetType().utf8_string() << " | " << d.GetUnit().utf8_string() << " | "
            << d.GetValueAsString().utf8_string() << " | " << d.GetRangeFlag() << "\n";
    return out.str();
}

// Saves `project` in one stored form and loads it into `loaded`.
struct StoredForm {
    const char* name;
    std::function<bool(ProjectData& project, ProjectData& loaded)> roundTrip;
};

std::vector<StoredForm> StoredForms(const TempDir& dir) {
    const wxString file = wxString::FromUTF8(dir.File("form.dvx").string());
    return {
        {"exchange file",
         [file](ProjectData& project, ProjectData& loaded) {
             wxString error;
             return project.SaveToFile(file) && loaded.LoadFromFile(file, 0, error);
         }},
        {"project database",
         [](ProjectData& project, ProjectData& loaded) {
             ProjectDatabaseScope db;
             if (!project.SaveToDatabase()) return false;
             loaded.SetProjectId(project.GetProjectId());
             return loaded.LoadFromDatabase();
         }},
        {"memory",
         [](ProjectData& project, ProjectData& loaded) {
             wxMemoryOutputStream stream;
             return project.SaveToMemory(stream) && loaded.LoadFromMemory(stream);
         }},
    };
}

TEST(ProjectStorageTest, GroupsCopiedIntoTheTreeKeepEveryDetail) {
    TempDir dir;
    for (const StoredForm& form : StoredForms(dir)) {
        SCOPED_TRACE(form.name);
        RecordingLogger log;
        CopyingProject project{LoggerRef(log)};
        FillSampleProject(project);
        DetailList& step = *project.group.GetDetails();
        step.AddDetail("step/flow", DetailData("step", "flow", "double", "m3/h", "12.5", 1, ""));
        step.AddDetail("step/name", DetailData("step", "name", "string", "", "A & <B>", 0, ""));
        step.AddDetail("step/n", DetailData("step", "n", "long", "", "-3", -1, ""));

        CopyingProject loaded{LoggerRef(log)};
        ASSERT_TRUE(form.roundTrip(project, loaded));
        EXPECT_EQ(Describe(*loaded.group.GetDetails()), Describe(step));
        EXPECT_EQ(Describe(*loaded.GetDetails()), Describe(*project.GetDetails()));
    }
}

TEST(ProjectStorageTest, NumbersWithoutValueAndInfinitiesRoundTrip) {
    // NaN is a number without a value (an empty field); infinities keep
    // their sign. None of them comes back as 0.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double value;
    } numbers[] = {{"none", kNaN}, {"up", kInf}, {"down", -kInf}, {"plain", 1.5}};
    TempDir dir;
    for (const StoredForm& form : StoredForms(dir)) {
        SCOPED_TRACE(form.name);
        // Read into an empty project and into one that holds the details.
        for (const bool known : {false, true}) {
            SCOPED_TRACE(known);
            RecordingLogger log;
            ProjectData project(kProfile, LoggerRef(log));
            FillSampleProject(project);
            ProjectData loaded(kProfile, LoggerRef(log));
            for (const auto& n : numbers) {
                DetailData d("result", n.name, "double", "m", "7", 0, "");
                if (known) loaded.GetDetails()->AddDetail(wxString("result/") + n.name, d);
                d.SetValue(n.value);
                project.GetDetails()->AddDetail(wxString("result/") + n.name, d);
            }
            ASSERT_TRUE(form.roundTrip(project, loaded));
            for (const auto& n : numbers) {
                SCOPED_TRACE(n.name);
                const DetailData* d = loaded.GetDetails()->GetDetail(wxString("result/") + n.name);
                ASSERT_NE(d, nullptr);
                if (std::isnan(n.value))
                    EXPECT_TRUE(std::isnan(d->GetDoubleValue()));
                else
                    EXPECT_EQ(d->GetDoubleValue(), n.value);
            }
        }
    }
}

TEST(ProjectStorageTest, DenseDocumentsLoadWithinTheirBudget) {
    // The tree of detail elements written without any white space and with
    // the shortest texts takes the most memory per byte a project document
    // needs; it stays within the budget.
    std::string doc = "<delvaris><project id=\"1\"><details>";
    for (int i = 0; i < 10000; ++i)
        doc += "<detail class=\"r\" name=\"" + std::to_string(i) +
               "\" type=\"long\" unit=\"\" value=\"1\" "
               "rangeflag=\"0\"/>";
    doc += "</details></project></delvaris>";
    wxMemoryOutputStream packed;
    const std::string compressed = Compress(doc);
    packed.Write(compressed.data(), compressed.size());
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    // The header details are missing: the document loads, ExtractInfo fails.
    EXPECT_FALSE(project.LoadFromMemory(packed));
    EXPECT_EQ(project.GetDetails()->Size(), 10000u);
    EXPECT_EQ(project.GetId(), 1);
}

// A document of tiny elements, compressed to a thousandth of its size: read
// into toolkit nodes it would take some 40 times its size in memory.
std::string FloodDocument(std::size_t bytes) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris><project id=\"1\">";
    doc.reserve(bytes + 64);
    while (doc.size() < bytes) doc += "<a/>";
    return doc + "</project></delvaris>\n";
}

// `count` lower-case letters drawn by `random`.
std::string Letters(std::mt19937& random, int count) {
    std::string letters;
    for (int i = 0; i < count; ++i) letters += static_cast<char>('a' + random() % 26);
    return letters;
}

// `block` repeated to `bytes`, between `head` and `tail`. A block of random
// names longer than the compressor's window of 32 KiB compresses no better
// repeated than once, and is made once.
std::string Repeated(const std::string& head, const std::string& block, std::size_t bytes, const std::string& tail) {
    std::string doc = head;
    doc.reserve(bytes + block.size() + tail.size());
    while (doc.size() < bytes) doc += block;
    return doc + tail;
}

// A project document of detail elements, `bytes` long. Their names are drawn
// at random, so that it compresses no better than a real project; or all
// alike, so that it compresses a thousandfold.
std::string DetailDocument(std::size_t bytes, bool alike) {
    std::mt19937 random(46);
    std::string block;
    while (block.size() < (alike ? 1u : 256u * 1024))
        block += "<detail class=\"result\" name=\"" + (alike ? std::string("value") : Letters(random, 8)) +
                 "\" type=\"double\" unit=\"m3/h\" value=\"1.125\" rangeflag=\"0\"/>";
    return Repeated("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris><project id=\"1\"><details>", block, bytes,
                    "</details></project></delvaris>\n");
}

// Elements of one short attribute with values drawn at random, `bytes` long:
// read into toolkit nodes they take some 24 times their size.
std::string SmallElementDocument(std::size_t bytes) {
    std::mt19937 random(46);
    std::string block;
    while (block.size() < 256u * 1024) block += "<a xy=\"" + Letters(random, 4) + "\"/>";
    return Repeated("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris><project id=\"1\">", block, bytes,
                    "</project></delvaris>\n");
}

// Detail elements of the shortest texts, each of a key of its own, `bytes`
// long: some 33 bytes each, where a detail the project keeps takes some 700.
std::string ShortDetailDocument(std::size_t bytes) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris><project id=\"1\"><details>";
    doc.reserve(bytes + 64);
    for (int i = 0; doc.size() < bytes; ++i) doc += "<detail class=\"r\" name=\"" + std::to_string(i) + "\"/>";
    return doc + "</details></project></delvaris>\n";
}

// One compressed document in each stored form a project loads from.
struct StoredDocument {
    wxString file;               // an exchange file holding it
    wxMemoryOutputStream packed; // the memory form
    std::string compressed;      // the block the project database holds
};

void StoreDocument(const std::string& doc, const std::filesystem::path& file, StoredDocument& stored) {
    WriteArchive(file, {{"project.dat", doc}, {"checksum.dat", Checksum(doc)}});
    stored.file = wxString::FromUTF8(file.string());
    stored.compressed = Compress(doc);
    stored.packed.Write(stored.compressed.data(), stored.compressed.size());
}

// How every load of a stored document must fail.
struct Failure {
    std::string error;  // the exchange file's message
    std::string logged; // part of what the memory and database loads log;
                        // empty: a failure while reading, which logs nothing
                        // and may leave part of the document read
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve terabytes of address space: it can't be limited;
// and they make the code several times slower.
constexpr bool kLimitAddressSpace = false;
constexpr int kSlowdown = 5;
#else
constexpr bool kLimitAddressSpace = true;
constexpr int kSlowdown = 1;
#endif

// Details of the largest project the stored forms must take. The bounds are
// checked without the sanitizers; with them the same paths run on a tenth:
// the whole project takes them minutes.
constexpr int kLargestProject = kLimitAddressSpace ? 100000 : 10000;

// What a child loads a stored document into, beyond its own project
// database: the kind of project and the catalogue it reads.
struct LoadSetting {
    // The project, filled as an open project is before a refused load.
    std::function<std::unique_ptr<ProjectData>(const LoggerRef& logger)> project = [](const LoggerRef& logger) {
        return std::make_unique<ProjectData>(kProfile, logger);
    };
    std::function<void(ProjectData& project)> fill = [](ProjectData& project) { FillSampleProject(project); };
    // Rows of a master catalogue the child opens (SQL), or a catalogue it
    // installs; neither: none.
    std::string catalogueRows;
    std::shared_ptr<const ModelCatalogue> catalogue;
    int cpuSeconds = 60;
};

// Loads `stored` in each form into a project, in a child process
// whose address space has room for `roomBytes` more than it maps when the
// loads start (where it can be limited) and that may spend `cpuSeconds` of
// processor time. Every load must fail as `failure` says; a refused
// document leaves a filled project as it was. The child's status says what did
// not hold (1: the exchange file loaded, 2: its message differs, 3: memory
// loaded, 4: the database loaded, 5: no limit could be set, 6: a reason
// was not logged, 7: a refused load changed the project, 100: an exception
// left a load; 152 or 137: out of processor time).
int LoadEveryFormWithRoomFor(std::size_t roomBytes, const StoredDocument& stored, const Failure& failure,
                             const LoadSetting& setting = {}) {
    return InChild([&] {
        RecordingLogger log;
        // The child's own databases: a connection is never used across a fork.
        ProjectDatabaseScope db;
        std::optional<testsupport::MasterCatalogue> master;
        if (!setting.catalogueRows.empty()) master.emplace(setting.catalogueRows);
        SetModelCatalogue(setting.catalogue);
        constexpr int kPid = 3;
        ProjectDatabase::InsertIntoProjectsData(kPid, stored.compressed.data(),
                                                static_cast<unsigned int>(stored.compressed.size()));
        const std::unique_ptr<ProjectData> owner = setting.project(LoggerRef(log));
        ProjectData& project = *owner;
        const bool refusal = !failure.logged.empty();
        // Only a refusal is sure to leave the project as it was; filling it
        // otherwise would leave freed heap inside the room of the load.
        if (refusal) setting.fill(project);
        project.SetProjectId(kPid);
        const std::string before = refusal ? DocumentOf(project) : std::string();
        auto logged = [&log, &failure] {
            const std::vector<std::string> messages = log.Messages();
            const bool found = std::any_of(messages.begin(), messages.end(), [&failure](const std::string& m) {
                return m.find(failure.logged) != std::string::npos;
            });
            log.calls.clear();
            return found;
        };
        // The heap the tests before this one freed is no room of the load.
        if (kLimitAddressSpace) testsupport::TakeFreeHeap();
        if (kLimitAddressSpace && !testsupport::LimitAddressSpace(roomBytes / 1024)) return 5;
        if (!testsupport::LimitResource(RLIMIT_CPU, static_cast<rlim_t>(setting.cpuSeconds * kSlowdown))) return 5;
        wxString error;
        if (project.LoadFromFile(stored.file, 0, error)) return 1;
        if (error.utf8_string() != failure.error) return 2;
        if (refusal && DocumentOf(project) != before) return 7;
        if (project.LoadFromMemory(stored.packed)) return 3;
        if (refusal && !logged()) return 6;
        if (refusal && DocumentOf(project) != before) return 7;
        if (project.LoadFromDatabase()) return 4;
        if (refusal && !logged()) return 6;
        if (refusal && DocumentOf(project) != before) return 7;
        return 0;
    });
}

TEST(ProjectStorageTest, DocumentsBeyondTheLoadBoundsAreRefusedWithTheirReason) {
    // A document may not be larger than any project, nor expand from its
    // stored form more than any project does, nor build a tree larger than
    // any project's: each is refused before it costs what it would.
    constexpr std::size_t kMiB = 1024 * 1024;
    const struct {
        const char* name;
        std::function<std::string()> document;
        Failure failure;
    } cases[] = {
        {"a flood of tiny elements", [] { return FloodDocument(8 * kMiB); }, {kExpands, kExpandsLogged}},
        {"details compressed a thousandfold",
         [] { return DetailDocument(24 * kMiB, true); },
         {kExpands, kExpandsLogged}},
        {"details beyond the largest document",
         [] { return DetailDocument(33 * kMiB, false); },
         {kTooLarge, kTooLargeLogged}},
        {"elements beyond the tree budget",
         [] { return SmallElementDocument(4 * kMiB); },
         {kTreeTooLarge, kTreeTooLargeLogged}},
        // Its tree stays within its budget; the details it makes would not
        // (at 30 MB, 13 s and 1.2 GB to load).
        {"detail elements of the shortest texts",
         [] { return ShortDetailDocument(6 * kMiB); },
         {kProjectTooLarge, kProjectTooLargeLogged}},
        // Each looked up among the others for an id that reads the same:
        // what the look-ups keep stays within what the project may take.
        {"elements each of an id of its own, with leading zeros",
         [] {
             std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris><project id=\"1\"><xs>";
             for (int id = 0; doc.size() < 4 * kMiB; ++id) doc += fmt::format("<x id=\"{:010}\"/>", id);
             return doc + "</xs></project></delvaris>\n";
         },
         {kProjectTooLarge, kProjectTooLargeLogged}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        StoredDocument stored;
        StoreDocument(c.document(), dir.File("hostile.dvx"), stored);
        // Room for a refusal, not for the tree any of them would build.
        const int status = LoadEveryFormWithRoomFor(160 * kMiB, stored, c.failure);
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(ProjectStorageTest, AWideDocumentIsBoundedByWhatItsUtf8FormTakes) {
    // UTF-16 of characters that take 3 bytes in UTF-8 (and hardly
    // compress): 24 MiB read become 36 MiB, beyond the largest document.
    constexpr std::size_t kMiB = 1024 * 1024;
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> cjk(0x4E00, 0x9FFF);
    // Written as UTF-16LE directly: 12 Mi characters.
    std::string wide =
        WideText("<?xml version=\"1.0\" encoding=\"UTF-16\"?><delvaris><project id=\"1\"><r>", 2, false, true);
    wide.reserve(24 * kMiB + 256);
    std::size_t utf8Bytes = 0;
    while (utf8Bytes < 36 * kMiB) {
        const std::uint32_t c = cjk(random);
        wide += static_cast<char>(c & 0xFF);
        wide += static_cast<char>(c >> 8);
        utf8Bytes += 3;
    }
    wide += WideText("</r></project></delvaris>", 2, false, false);
    ASSERT_LT(wide.size(), 25 * kMiB);
    TempDir dir;
    // Written through a file: the toolkit's memory stream grows by each
    // write, which the sanitizers' allocator makes quadratic.
    StoredDocument stored;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("wide.dvx"),
                                            ArchiveBytes({{"project.dat", wide}, {"checksum.dat", Checksum(wide)}})));
    stored.file = wxString::FromUTF8(dir.File("wide.dvx").string());
    stored.compressed = Compress(wide);
    stored.packed.Write(stored.compressed.data(), stored.compressed.size());
    ASSERT_LT(stored.compressed.size(), 32 * kMiB);
    const int status = LoadEveryFormWithRoomFor(200 * kMiB, stored, {kTooLarge, kTooLargeLogged});
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

// A project document of about `bytes` whose every name is new: lines of an
// element `x` of `perLine` attributes, or lines of an empty element each
// (`perLine` 0); `comment` first leaves it to the full parser.
std::string NewNamesDocument(std::size_t bytes, int perLine, bool comment) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris><project id=\"1\">\n";
    if (comment) doc += "<!-- read by the full parser -->\n";
    doc.reserve(bytes + 64);
    for (int name = 0; doc.size() < bytes;) {
        if (perLine == 0) {
            doc += "<n" + std::to_string(name++) + "/>\n";
            continue;
        }
        doc += "<x";
        for (int i = 0; i < perLine; ++i) doc += " n" + std::to_string(name++) + "=\"\"";
        doc += "/>\n";
    }
    return doc + "</project></delvaris>\n";
}

TEST(ProjectStorageTest, DocumentsOfAFloodOfNamesAreRefusedWithTheirBound) {
    // The parser keeps every new name it meets, at a microsecond or more
    // each and memory that the tree's budget did not count: 8 MB of such
    // lines, which projects never write, took seconds and hundreds of
    // megabytes in each form. Project documents use a few dozen names; one
    // of more than the bound is refused while it is read, by either reader.
    constexpr std::size_t kMiB = 1024 * 1024;
    const struct {
        const char* name;
        std::function<std::string()> document;
    } cases[] = {
        {"lines of 30 new attribute names after a comment", [] { return NewNamesDocument(8 * kMiB, 30, true); }},
        {"lines of 30 new attribute names", [] { return NewNamesDocument(8 * kMiB, 30, false); }},
        // The parser keeps all the names of an element before it is seen.
        {"one element of new attribute names", [] { return NewNamesDocument(8 * kMiB, 800000, true); }},
        {"new element names after a comment", [] { return NewNamesDocument(8 * kMiB, 0, true); }},
        {"new element names", [] { return NewNamesDocument(8 * kMiB, 0, false); }},
    };
    // The three forms refuse each in about a second of processor time in all
    // (the document read, inflated and checked first); the names alone took
    // seconds in each.
    LoadSetting setting;
    setting.cpuSeconds = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        StoredDocument stored;
        StoreDocument(c.document(), dir.File("hostile.dvx"), stored);
        const int status = LoadEveryFormWithRoomFor(160 * kMiB, stored, {kTooManyNames, kTooManyNamesLogged}, setting);
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(ProjectStorageTest, ExchangeFilesOfAFloodOfEntriesAreRefused) {
    // The toolkit's reader takes some microseconds for each entry it passes
    // over (it converts the entry's name and date): 330,000 empty entries
    // before the project, 29 MB, took 1.7 s where the project alone took
    // 0.1 s. The entries looked at for the project are bounded.
    const std::string doc = SampleDocument();
    const auto flood = [&doc](int entries, bool stored) {
        std::vector<ArchiveEntry> all;
        all.reserve(static_cast<std::size_t>(entries) + 2);
        for (int i = 0; i < entries; ++i) all.push_back({"e" + std::to_string(i), std::string(), stored});
        all.push_back({"project.dat", doc});
        all.push_back({"checksum.dat", Checksum(doc)});
        return ArchiveBytes(all);
    };
    const struct {
        const char* name;
        std::function<std::string()> archive;
    } cases[] = {
        {"empty stored entries before the project", [&] { return flood(100000, true); }},
        {"empty deflated entries before the project", [&] { return flood(100000, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("hostile.dvx"), c.archive()));
        const wxString file = wxString::FromUTF8(dir.File("hostile.dvx").string());
        const int status = InChild([&] {
            RecordingLogger log;
            ProjectData project(kProfile, LoggerRef(log));
            constexpr std::size_t kMiB = 1024 * 1024;
            if (kLimitAddressSpace) testsupport::TakeFreeHeap();
            if (kLimitAddressSpace && !testsupport::LimitAddressSpace(128 * kMiB / 1024)) return 5;
            // A guard against a load that never ends, with room for a busy
            // machine: what is judged is the refusal, and the entries of
            // such a file were read in a second or two before they were
            // bounded.
            if (!testsupport::LimitResource(RLIMIT_CPU, static_cast<rlim_t>(10 * kSlowdown))) return 5;
            wxString error;
            if (project.LoadFromFile(file, 0, error)) return 1;
            return error == "Delvaris Exchange File holds more than 4096 entries before its project data" ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
    // A file of a project at the end of the entries it may hold still loads.
    TempDir dir;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("full.dvx"), flood(4094, true)));
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    wxString error;
    EXPECT_TRUE(project.LoadFromFile(wxString::FromUTF8(dir.File("full.dvx").string()), 0, error)) << error;
}

TEST(ProjectStorageTest, DocumentsExpandAtMostFromTheirOwnStream) {
    // How far a document may expand is judged against the bytes of its own
    // compressed stream: an entry the load never reads, a header's claim or
    // bytes after the stream raise nothing.
    constexpr std::size_t kMiB = 1024 * 1024;
    // Compresses a thousandfold: 8 MiB from some 8 KiB.
    const std::string doc = DetailDocument(8 * kMiB, true);
    std::mt19937 random(46);
    std::string junk(256 * 1024, '\0');
    for (char& c : junk) c = static_cast<char>(random());
    const ArchiveEntry project{"project.dat", doc};
    const ArchiveEntry checksum{"checksum.dat", Checksum(doc)};
    const ArchiveEntry unread{"unread.bin", junk, true};
    const struct {
        const char* name;
        std::function<std::string()> archive;
    } cases[] = {
        {"a stored entry after the checksum",
         [&] {
             return ArchiveBytes({project, checksum, unread});
         }},
        {"headers that claim the entry after the stream",
         [&] {
             std::string archive = ArchiveBytes({project, unread, checksum});
             // The project's data claims all up to the checksum's header.
             const std::size_t local = RecordOf(archive, "PK\x03\x04", 30, "project.dat");
             const std::size_t data = local + 30 + 11 +
                                      (static_cast<unsigned char>(archive[local + 28]) |
                                       static_cast<unsigned char>(archive[local + 29]) << 8);
             const auto claim = static_cast<std::uint32_t>(RecordOf(archive, "PK\x03\x04", 30, "checksum.dat") - data);
             Put32(archive, local + 18, claim);
             Put32(archive, RecordOf(archive, "PK\x01\x02", 46, "project.dat") + 20, claim);
             return archive;
         }},
        {"sizes in a data descriptor and an entry after the checksum",
         [&] {
             // Random bytes, deflated as they are: a streamed archive
             // stores no entry without knowing its size first.
             return ArchiveBytes({project, checksum, {"unread.bin", junk}}, true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        StoredDocument stored;
        ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("hostile.dvx"), c.archive()));
        stored.file = wxString::FromUTF8(dir.File("hostile.dvx").string());
        // The block of the other forms, with the bytes after its stream.
        stored.compressed = Compress(doc) + junk;
        stored.packed.Write(stored.compressed.data(), stored.compressed.size());
        const int status = LoadEveryFormWithRoomFor(160 * kMiB, stored, {kExpands, kExpandsLogged});
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

// ---- What a load may cost in work -----------------------------------------------------

// The catalogue groups an ion-exchange load adds, 40 details each (the
// sequence steps' of the base module, the feed compounds' of the module
// type), among 5,000 rows of other groups: a catalogue of a real one's size,
// which every look-up of a group reads through.
std::string IonExchangeCatalogueRows() {
    std::string sql = "INSERT INTO attributes (mtype, vclass, vname, vtype, vunit, vdefault) VALUES ";
    const auto row = [&sql](const std::string& mtype, const std::string& group, const std::string& name) {
        if (sql.back() != ' ') sql += ',';
        sql += "('" + mtype + "','" + group + "','" + name + "','double','m3/h','0')";
    };
    for (int i = 0; i < 40; ++i) {
        row("BD", "regseqstep", "v" + std::to_string(i));
        row("IX", "feedcompound", "c" + std::to_string(i));
    }
    for (int i = 0; i < 5000; ++i) row("M" + std::to_string(i % 50), "g" + std::to_string(i % 37), std::to_string(i));
    return sql + ";";
}

// The open ion-exchange project a refused load must leave as it was: the
// sample project with a design step, sequence steps and feed compounds.
LoadSetting IonExchangeSetting() {
    LoadSetting setting;
    setting.project = [](const LoggerRef& logger) {
        auto project = std::make_unique<IEXProjectData>(kProfile, logger);
        project->SetModuleType("IX");
        return project;
    };
    setting.fill = [](ProjectData& root) {
        FillSampleProject(root);
        auto& project = dynamic_cast<IEXProjectData&>(root);
        project.InsertStep(1, false)->GetDetails()->AddDetail("step/flow",
                                                              projecttest::MakeDetail("step", "flow", "double", "40"));
        for (const long id : {0L, 1L}) {
            project.InsertRegSeqStepAtFirstNewIndex(id)->GetDetails()->AddDetail(
                "regseqstep/type", projecttest::MakeDetail("regseqstep", "type", "string", "REGSEQ_BACKWASH"));
            project.InsertFeedCompound(id)->GetDetails()->AddDetail(
                "feedcompound/name", projecttest::MakeDetail("feedcompound", "name", "string", "Na"));
        }
    };
    setting.catalogueRows = IonExchangeCatalogueRows();
    return setting;
}

// An ion-exchange project document of `element`s in their `container`, about
// `bytes` long: each with the id 1, or each with an id of its own. A note of
// random letters keeps it from compressing more than a real project.
std::string IonExchangeDocument(std::size_t bytes, const std::string& container, const std::string& element,
                                bool ownIds) {
    std::mt19937 random(46);
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris><project id=\"1\"><" + container + ">";
    doc.reserve(bytes + 256);
    for (int id = 1; doc.size() < bytes; ++id)
        doc += "<" + element + " id=\"" + std::to_string(ownIds ? id : 1) + "\" note=\"" + Letters(random, 8) + "\"/>";
    return doc + "</" + container + "></project></delvaris>\n";
}

TEST(ProjectStorageTest, DocumentsBeyondTheirWorkBudgetAreRefusedWithTheirReason) {
    // Each element of these makes a catalogue group of details (and used to
    // look the group up in the catalogue again): a small file would take
    // minutes and gigabytes. The load's work is counted before the project
    // is touched, and the document is refused within seconds.
    constexpr std::size_t kMiB = 1024 * 1024;
    const struct {
        const char* name;
        std::function<std::string()> document;
    } cases[] = {
        {"one sequence step over and over",
         [] { return IonExchangeDocument(6 * kMiB, "regseqsteps", "regseqstep", false); }},
        {"sequence steps each of an id of its own",
         [] { return IonExchangeDocument(2 * kMiB, "regseqsteps", "regseqstep", true); }},
        {"feed compounds each of an id of its own",
         [] { return IonExchangeDocument(3 * kMiB, "feedcompounds", "feedcompound", true); }},
    };
    LoadSetting setting = IonExchangeSetting();
    setting.cpuSeconds = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        StoredDocument stored;
        StoreDocument(c.document(), dir.File("hostile.dvx"), stored);
        const int status = LoadEveryFormWithRoomFor(256 * kMiB, stored, {kTooMuchWork, kTooMuchWorkLogged}, setting);
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(ProjectStorageTest, ALoadBeyondItsAllowanceOfProcessorTimeIsRefusedWithItsReason) {
    // The ceiling of processor time beneath a load's units holds whatever
    // their prices: the largest project, whose load takes a small part of
    // its allowance, is loaded with the allowance scaled down to 10 ms, as
    // if every price were far too low. Each form's load is stopped while
    // the document is read, before the project is touched, and refused with
    // a reason that names the time.
    constexpr std::size_t kMiB = 1024 * 1024;
    constexpr double kAllowance = 0.01;
    std::string doc;
    {
        RecordingLogger log;
        ProjectData source(kProfile, LoggerRef(log));
        projecttest::FillLargeProject(source, kLargestProject);
        doc = DocumentOf(source);
    }
    TempDir dir;
    StoredDocument stored;
    StoreDocument(doc, dir.File("slow.dvx"), stored);
    const testsupport::AllowanceScale scale(kAllowance /
                                            aquacommon::WorkMeter(doc.size(), ProjectLoad::kRate).Allowance());
    const Failure failure{"Project data in Delvaris Exchange File takes more than 0.01 s of processor time to load",
                          "takes more than 0.01 s of processor time to load"};
    const int status = LoadEveryFormWithRoomFor(512 * kMiB, stored, failure);
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST(ProjectStorageTest, ALoadBeyondItsAllowanceOfMemoryIsRefusedWithItsReason) {
    // The ceiling of memory beside a load's units holds whatever they may
    // keep: the largest project, whose tree and project take some hundreds
    // of MiB, is loaded with the allowance of memory scaled down to 8 MiB,
    // as if every price kept far more than it was charged for. Each form's
    // load is stopped as its memory grows beyond that, before the project
    // is touched, and refused with a reason that names the memory.
    constexpr std::size_t kMiB = 1024 * 1024;
    constexpr double kAllowance = 8.0 * kMiB;
    std::string doc;
    {
        RecordingLogger log;
        ProjectData source(kProfile, LoggerRef(log));
        projecttest::FillLargeProject(source, kLargestProject);
        doc = DocumentOf(source);
    }
    TempDir dir;
    StoredDocument stored;
    StoreDocument(doc, dir.File("greedy.dvx"), stored);
    const double before = aquacommon::WorkMeter::MemoryAllowanceScale();
    aquacommon::WorkMeter::SetMemoryAllowanceScale(
        kAllowance / aquacommon::WorkMeter(doc.size(), ProjectLoad::kRate).MemoryAllowance());
    const Failure failure{"Project data in Delvaris Exchange File takes more than 8 MiB of memory to load",
                          "takes more than 8 MiB of memory to load"};
    const int status = LoadEveryFormWithRoomFor(512 * kMiB, stored, failure);
    aquacommon::WorkMeter::SetMemoryAllowanceScale(before);
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

// Builds an ion-exchange design as a module does: steps of two filters of
// two compartments of two components, each node with its catalogue group.
class DesignAllocator : public ArrangementAllocatorBase {
public:
    DesignAllocator(IEXProjectData* data, int steps) : ArrangementAllocatorBase(data, "IX"), m_steps(steps) {}

private:
    void DoAllocate() const override {
        for (int step = 1; step <= m_steps; ++step)
            for (int filter = 1; filter <= 2; ++filter)
                for (int compartment = 1; compartment <= 2; ++compartment)
                    for (int component = 1; component <= 2; ++component)
                        AddComponent(step, filter, compartment, component);
    }
    void DoReAllocateRegSeq() const override {}
    int m_steps;
};

// An ion-exchange project as its module builds it: a design of `steps`
// steps, a sequence of `sequence` steps and `compounds` feed compounds,
// each with its catalogue group (IexCatalogue's).
void FillIonExchangeProject(IEXProjectData& project, int steps, int sequence, int compounds) {
    FillSampleProject(project);
    project.SetModuleType("IX");
    DesignAllocator(&project, steps).Allocate();
    std::vector<RegSeqStep> rows(static_cast<std::size_t>(sequence));
    for (RegSeqStep& row : rows) row.values.type = "REGSEQ_BACKWASH";
    project.SaveRegSeqSteps(rows);
    for (int id = 0; id < compounds; ++id)
        project.InsertFeedCompound(id)->GetDetails()->LoadGroup("IX", "feedcompound");
}

// A module's ion-exchange root with an element of its own, read after the
// root's own through DoLoad as modules do.
class NotedProject : public IEXProjectData {
public:
    using IEXProjectData::IEXProjectData;
    wxString note;

private:
    void DoSave(wxXmlNode* projectElement) const override {
        IEXProjectData::DoSave(projectElement);
        auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "note");
        element->AddAttribute("text", note);
        projectElement->AddChild(element);
    }
    bool DoLoad(wxXmlNode* projectElement) override {
        if (!IEXProjectData::DoLoad(projectElement)) return false;
        for (wxXmlNode* child = projectElement->GetChildren(); child != nullptr; child = child->GetNext())
            if (child->GetName() == "note") note = child->GetAttribute("text");
        return true;
    }
};

TEST(ProjectStorageTest, EachCatalogueGroupIsLookedUpOncePerLoad) {
    // However many sequence steps and feed compounds a project holds; and a
    // subclass of the root still reads its own elements.
    auto catalogue = std::make_shared<projecttest::IexCatalogue>();
    modeltest::UnitSystemsScope scope(catalogue, false);
    TempDir dir;
    for (const StoredForm& form : StoredForms(dir)) {
        SCOPED_TRACE(form.name);
        RecordingLogger log;
        NotedProject project(kProfile, LoggerRef(log));
        FillIonExchangeProject(project, 1, 6, 6);
        project.note = "kept";
        NotedProject loaded(kProfile, LoggerRef(log));
        loaded.SetModuleType("IX");
        catalogue->groupReads.clear();
        ASSERT_TRUE(form.roundTrip(project, loaded));
        EXPECT_EQ(catalogue->groupReads["regseqstep"], 1);
        EXPECT_EQ(catalogue->groupReads["feedcompound"], 1);
        EXPECT_EQ(loaded.note, "kept");
        EXPECT_EQ(DocumentOf(loaded), DocumentOf(project));
    }
}

TEST(ProjectStorageTest, RealProjectsLoadWithinAQuarterOfTheirBudget) {
    // What loading a project costs, against its budget: real projects, and
    // the largest and densest the storage must take, leave three quarters
    // of it unused. In a child: the largest project's tree would leave room
    // in the heap of the tests after it.
    const int status = InChild([] {
        auto catalogue = std::make_shared<projecttest::IexCatalogue>();
        modeltest::UnitSystemsScope scope(catalogue, false);
        RecordingLogger log;
        std::string dense = "<delvaris><project id=\"1\"><details>";
        for (int i = 0; i < 10000; ++i)
            dense += "<detail class=\"r\" name=\"" + std::to_string(i) +
                     "\" type=\"long\" unit=\"\" value=\"1\" rangeflag=\"0\"/>";
        dense += "</details></project></delvaris>";
        const struct {
            std::function<std::unique_ptr<ProjectData>()> project;
            std::function<std::string(ProjectData&)> document;
        } cases[] = {
            {[&log] { return std::make_unique<ProjectData>(kProfile, LoggerRef(log)); },
             [](ProjectData& p) {
                 projecttest::FillLargeProject(p, kLargestProject);
                 return DocumentOf(p);
             }},
            {[&log] { return std::make_unique<ProjectData>(kProfile, LoggerRef(log)); },
             [&dense](ProjectData&) { return dense; }},
            {[&log] { return std::make_unique<IEXProjectData>(kProfile, LoggerRef(log)); },
             [](ProjectData& p) {
                 FillIonExchangeProject(dynamic_cast<IEXProjectData&>(p), 2, 12, 20);
                 return DocumentOf(p);
             }},
            {[&log] { return std::make_unique<IEXProjectData>(kProfile, LoggerRef(log)); },
             [](ProjectData& p) {
                 FillIonExchangeProject(dynamic_cast<IEXProjectData&>(p), 20, 500, 500);
                 return DocumentOf(p);
             }},
        };
        int number = 0;
        for (const auto& c : cases) {
            ++number;
            std::string document;
            {
                const std::unique_ptr<ProjectData> source = c.project();
                document = c.document(*source);
            }
            // As a stored form reads it: its document, its tree, then the first pass.
            ProjectLoad load(document.size());
            wxXmlDocument doc;
            if (!load.ChargeDocument(document) ||
                aquacommon::ParseXml(document.data(), document.size(), doc) != aquacommon::XmlParseResult::Read)
                return number;
            const std::unique_ptr<ProjectData> project = c.project();
            project->SetModuleType("IX");
            wxXmlNode* element = doc.GetRoot()->GetChildren();
            const bool charged = project->ChargeLoad(element, load);
            if (!charged || 4 * load.Meter().Used() > load.Meter().Budget()) return 10 + number;
        }
        return 0;
    });
    // 1 to 4: a case's document did not read; 11 to 14: it took more than a
    // quarter of its budget (the project of 100,000 details, the dense
    // details, an ion-exchange project, one with 500 sequence steps and
    // feed compounds).
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST(ProjectStorageTest, TheStorageTestsProjectsLoadInEveryFormWithHalfTheirAllowance) {
    // The projects of these tests and of the storage benchmarks load far
    // from the ceiling of processor time beneath their load's meter: in
    // every form also with half their allowance, as on a machine twice as
    // slow (the largest the storage must take: LargestProjectLoadsInEveryForm).
    // In a child: the allowance is set for the whole process.
    const int status = InChild([] {
        if (!testsupport::LimitResource(RLIMIT_CPU, 120 * kSlowdown)) return 2;
        auto catalogue = std::make_shared<projecttest::IexCatalogue>();
        modeltest::UnitSystemsScope scope(catalogue, false);
        const testsupport::AllowanceScale half(0.5);
        RecordingLogger log;
        TempDir dir;
        const auto plain = [&log] { return std::make_unique<ProjectData>(kProfile, LoggerRef(log)); };
        const auto ionExchange = [&log]() -> std::unique_ptr<ProjectData> {
            auto project = std::make_unique<IEXProjectData>(kProfile, LoggerRef(log));
            project->SetModuleType("IX");
            return project;
        };
        const struct {
            std::function<std::unique_ptr<ProjectData>()> make;
            std::function<void(ProjectData&)> fill;
        } cases[] = {
            {plain, [](ProjectData& p) { FillSampleProject(p); }},
            {ionExchange, [](ProjectData& p) { FillIonExchangeProject(dynamic_cast<IEXProjectData&>(p), 2, 12, 20); }},
            {ionExchange,
             [](ProjectData& p) { FillIonExchangeProject(dynamic_cast<IEXProjectData&>(p), 20, 500, 500); }},
        };
        int number = 0;
        for (const auto& c : cases) {
            ++number;
            const std::unique_ptr<ProjectData> project = c.make();
            c.fill(*project);
            // The stored forms give the project its UUID first.
            if (!project->ExtractInfo()) return 10 * number;
            int form = 0;
            for (const StoredForm& stored : StoredForms(dir)) {
                ++form;
                const std::unique_ptr<ProjectData> loaded = c.make();
                if (!stored.roundTrip(*project, *loaded)) return 10 * number + form;
                if (DocumentOf(*loaded) != DocumentOf(*project)) return 50 + 10 * number + form;
            }
        }
        return aquacommon::WorkMeter::CeilingsReached() == 0 ? 0 : 3;
    });
    // 10, 20, 30: the sample project, the ion-exchange projects had no
    // header; + 1, 2, 3: the exchange file, the database,
    // memory did not load; 50 more: they loaded another project; 3: a load
    // reached its ceiling.
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST(ProjectStorageTest, LargestProjectLoadsInEveryForm) {
    // The bounds leave room for a project of 100,000 details, far more than
    // any real one, and what it costs is bounded too: its loads end far from
    // the ceiling of processor time, also with half their allowance, as on a
    // machine twice as slow. In a child: what it builds and frees would
    // leave room in the heap of the tests after it.
    const int status = InChild([] {
        if (kLimitAddressSpace) testsupport::TakeFreeHeap();
        if (kLimitAddressSpace && !testsupport::LimitAddressSpace(std::size_t{1} << 20)) return 5;
        if (!testsupport::LimitResource(RLIMIT_CPU, 60 * kSlowdown)) return 5;
        const testsupport::AllowanceScale half(0.5);
        TempDir dir;
        RecordingLogger log;
        ProjectData project(kProfile, LoggerRef(log));
        projecttest::FillLargeProject(project, kLargestProject);
        // The stored forms give the project its UUID first.
        if (!project.ExtractInfo()) return 6;
        const std::string document = DocumentOf(project);
        int form = 0;
        for (const StoredForm& stored : StoredForms(dir)) {
            ++form;
            ProjectData loaded(kProfile, LoggerRef(log));
            if (!stored.roundTrip(project, loaded)) return 10 + form;
            if (DocumentOf(loaded) != document) return 20 + form;
        }
        return aquacommon::WorkMeter::CeilingsReached() == 0 ? 0 : 7;
    });
    // 11, 12, 13: the exchange file, the database, memory did not load; 21,
    // 22, 23: they loaded another project; 7: a load reached its ceiling.
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(ProjectStorageTest, TheLargestDocumentOfOrdinaryDetailsLoadsInEveryFormWithHalfItsAllowance) {
    // A document of ordinary details just under the largest a load accepts
    // (310,000 details, 33.4 MB, 1.6 MB as an exchange file) loads in every
    // form far from the ceiling of processor time beneath its meter, also
    // with its allowance halved, as on a machine twice as slow. Under a
    // fixed ceiling of 4 s it took 2.1 to 3.6 s and was refused so. In a
    // child limited in processor time and address space (its tree and
    // project take some 700 MB); not in the sanitizers' builds, where the
    // address space can't be limited and the load takes minutes. It runs
    // with no other test beside it (tests/CMakeLists.txt, ALONE): loads of
    // hundreds of megabytes beside it stretched it past its halved allowance.
    constexpr std::size_t kMiB = 1024 * 1024;
    const int status = InChild([] {
        if (!testsupport::LimitResource(RLIMIT_CPU, 240)) return 5;
        std::string doc;
        std::size_t details = 0;
        std::vector<std::size_t> liquidDetails;
        {
            RecordingLogger log;
            ProjectData source(kProfile, LoggerRef(log));
            projecttest::FillLargeProject(source, projecttest::kLargestDocumentDetails);
            // The memory form gives the project its UUID first.
            if (!source.ExtractInfo()) return 6;
            details = source.GetDetails()->Size();
            for (long id = 0; id < 8; ++id) liquidDetails.push_back(source.GetLiquid(id)->GetDetails()->Size());
            doc = DocumentOf(source);
        }
        if (doc.size() > 32 * kMiB || doc.size() < 31 * kMiB) return 6;
        const std::size_t documentBytes = doc.size();
        TempDir dir;
        StoredDocument stored;
        StoreDocument(doc, dir.File("largest.dvx"), stored);
        doc = std::string();
        ProjectDatabaseScope db;
        constexpr int kPid = 3;
        ProjectDatabase::InsertIntoProjectsData(kPid, stored.compressed.data(),
                                                static_cast<unsigned int>(stored.compressed.size()));
        // A logger that keeps nothing: the host's keeps a line a read detail.
        struct Quiet : ILogger {
            void Log(const std::string&, const LogLocation&) override {}
        } quiet;
        testsupport::TakeFreeHeap();
        if (!testsupport::LimitAddressSpace(1536 * 1024)) return 5;
        const testsupport::AllowanceScale half(0.5);
        const std::function<bool(ProjectData&)> forms[] = {
            [&stored](ProjectData& p) {
                wxString error;
                return p.LoadFromFile(stored.file, 0, error);
            },
            [](ProjectData& p) {
                p.SetProjectId(kPid);
                return p.LoadFromDatabase();
            },
            [&stored](ProjectData& p) { return p.LoadFromMemory(stored.packed); },
        };
        int form = 0;
        for (const auto& load : forms) {
            ++form;
            ProjectData loaded(kProfile, LoggerRef(quiet));
            if (!load(loaded)) return 10 + form;
            bool same = loaded.GetDetails()->Size() == details;
            for (long id = 0; id < 8; ++id)
                same = same && loaded.GetLiquid(id) != nullptr &&
                       loaded.GetLiquid(id)->GetDetails()->Size() == liquidDetails[static_cast<std::size_t>(id)];
            if (!same) return 20 + form;
            // Whatever this machine's speed: the halved allowance holds the
            // work the load was charged at twice its meant cost.
            const aquacommon::WorkMeter meter(documentBytes, ProjectLoad::kRate);
            if (meter.Allowance() < 2 * ProjectLoad::kRate.unitSeconds * loaded.LastLoadWork()) return 30 + form;
        }
        return aquacommon::WorkMeter::CeilingsReached() == 0 ? 0 : 7;
    });
    // 5: no limit could be set; 6: the document is not of the largest size;
    // 11, 12, 13: the exchange file, the database, memory did not load; 21,
    // 22, 23: they loaded another project; 31, 32, 33: the halved allowance
    // does not hold their work at twice its meant cost; 7: a load reached its
    // ceiling.
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}
#endif

TEST(ProjectStorageTest, ProjectsBeyondTheLoadBoundsAreNotSaved) {
    // What could not be loaded again is not stored: each save fails and
    // leaves what was stored before as it was.
    // Four bytes of UTF-8 a character: the document grows beyond the
    // largest one at a quarter of the characters to copy.
    std::mt19937 random(46);
    std::string faces;
    while (faces.size() < 33u * 1024 * 1024) {
        faces += "\xF0\x9F\x98";
        faces += static_cast<char>(0x80 + random() % 26);
    }
    const struct {
        const char* name;
        wxString text;
    } cases[] = {
        {"a text that expands beyond any project", wxString(2 * 1024 * 1024, 'x')},
        {"a text beyond the largest document", wxString::FromUTF8(faces)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RecordingLogger log;
        ProjectData project(kProfile, LoggerRef(log));
        FillSampleProject(project);
        const wxString file = wxString::FromUTF8(dir.File("kept.dvx").string());
        ASSERT_TRUE(project.SaveToFile(file));
        const std::string kept = testsupport::ReadFileBytes(dir.File("kept.dvx"));
        project.GetDetails()->AddDetail("project/remark",
                                        projecttest::MakeDetail("project", "remark", "string", c.text));

        EXPECT_FALSE(project.SaveToFile(file));
        EXPECT_TRUE(testsupport::ReadFileBytes(dir.File("kept.dvx")) == kept);
        wxMemoryOutputStream stream;
        EXPECT_FALSE(project.SaveToMemory(stream));
        EXPECT_EQ(stream.GetLength(), 0);
        ProjectDatabaseScope db;
        EXPECT_FALSE(project.SaveToDatabase());
        EXPECT_EQ(db.QueryText("SELECT count(*) FROM project_data"), "0");
        EXPECT_EQ(project.GetProjectId(), 0);
    }
}

// `text` with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

const char* const kMergedDetails = "details of class \"a/b\" and name \"c\", and of class \"a\" and name \"b/c\"";

TEST(ProjectStorageTest, EntriesThatWouldBeReadAsOneAreRefusedAndNamed) {
    // Liquids of ids "0" and "+0" became one liquid with the name of one and
    // the values of both; details of class "a/b" and name "c", and of class
    // "a" and name "b/c", one detail of key "a/b/c" with the other's value;
    // nothing was said. Every form refuses such a document, names both
    // entries and leaves the open project as it was.
    const std::string doc = SampleDocument();
    const std::string slashed =
        "<detail class=\"a/b\" name=\"c\" type=\"string\" unit=\"n/a\" value=\"one\" rangeflag=\"0\"/>"
        "<detail class=\"a\" name=\"b/c\" type=\"string\" unit=\"n/a\" value=\"two\" rangeflag=\"0\"/>";
    const std::string ionExchange = [] {
        auto catalogue = std::make_shared<projecttest::IexCatalogue>();
        modeltest::UnitSystemsScope scope(catalogue, false);
        RecordingLogger log;
        IEXProjectData project(kProfile, LoggerRef(log));
        FillIonExchangeProject(project, 1, 2, 2);
        return DocumentOf(project);
    }();
    const struct {
        const char* name;
        std::string document;
        std::string merged; // how the message names the two entries
        bool ionExchange = false;
    } cases[] = {
        {"liquids 0 and +0", Replaced(doc, "<liquid id=\"1\">", "<liquid id=\"+0\">"), "liquid ids \"0\" and \"+0\""},
        {"liquids 1 and 0001", Replaced(doc, "<liquid id=\"0\">", "<liquid id=\"0001\">"),
         "liquid ids \"0001\" and \"1\""},
        {"liquids in two containers",
         Replaced(doc, "</liquids>", "</liquids><liquids><liquid id=\"-0\"><details/></liquid></liquids>"),
         "liquid ids \"0\" and \"-0\""},
        {"details of the project", Replaced(doc, "<details>", "<details>" + slashed), kMergedDetails},
        {"details of a liquid in two lists",
         Replaced(doc, "<liquid id=\"1\">",
                  "<liquid id=\"1\"><details>" + slashed.substr(0, slashed.find("/><") + 2) + "</details><details>" +
                      slashed.substr(slashed.find("/><") + 2) + "</details>"),
         kMergedDetails},
        {"sequence steps 0 and +0", Replaced(ionExchange, "<regseqstep id=\"1\">", "<regseqstep id=\"+0\">"),
         "regseqstep ids \"0\" and \"+0\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        StoredDocument stored;
        StoreDocument(c.document, dir.File("merged.dvx"), stored);
        const LoadSetting setting = c.ionExchange ? IonExchangeSetting() : LoadSetting{};
        const std::string reason = "holds two entries that would be read as one: " + c.merged;
        const int status = LoadEveryFormWithRoomFor(
            std::size_t{256} << 20, stored, {"Project data in Delvaris Exchange File " + reason, reason}, setting);
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(ProjectStorageTest, EntriesOfOneIdOrKeyInDifferentPlacesStayApart) {
    // The same id in different collections, the same key in different
    // lists, and an id written the same twice (the same entry, read into
    // itself again) load as they always did.
    const std::string doc = SampleDocument();
    const struct {
        const char* name;
        std::string document;
        std::function<bool(const ProjectData&)> holds;
    } cases[] = {
        {"key a/b/c in the project and in a liquid",
         Replaced(Replaced(doc, "<details>",
                           "<details><detail class=\"a/b\" name=\"c\" type=\"string\" unit=\"n/a\" value=\"one\" "
                           "rangeflag=\"0\"/>"),
                  "<liquid id=\"1\">",
                  "<liquid id=\"1\"><details><detail class=\"a\" name=\"b/c\" type=\"string\" unit=\"n/a\" "
                  "value=\"two\" rangeflag=\"0\"/></details>"),
         [](const ProjectData& p) {
             const DetailData* own = p.GetDetails()->GetDetail("a/b/c");
             const DetailData* liquid = p.FindLiquidDetail("a/b/c", 1);
             return own != nullptr && liquid != nullptr && own->GetClass() == "a/b" && own->GetStringValue() == "one" &&
                    liquid->GetClass() == "a" && liquid->GetStringValue() == "two";
         }},
        {"liquid 0 written twice",
         Replaced(doc, "</liquids>",
                  "<liquid id=\"0\"><details><detail class=\"liquid\" name=\"k.meql\" type=\"double\" "
                  "unit=\"meq/l\" value=\"0.5\" rangeflag=\"0\"/></details></liquid></liquids>"),
         [](const ProjectData& p) {
             return p.FindLiquidDetail("liquid/na.meql", 0) != nullptr &&
                    p.FindLiquidDetail("liquid/k.meql", 0) != nullptr;
         }},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoredDocument stored;
        StoreDocument(c.document, dir.File("apart.dvx"), stored);
        RecordingLogger log;
        ProjectData fromFile(kProfile, LoggerRef(log)), fromMemory(kProfile, LoggerRef(log));
        wxString error;
        ASSERT_TRUE(fromFile.LoadFromFile(stored.file, 0, error)) << error;
        EXPECT_TRUE(c.holds(fromFile));
        ASSERT_TRUE(fromMemory.LoadFromMemory(stored.packed));
        EXPECT_TRUE(c.holds(fromMemory));
    }
}

TEST(ProjectStorageTest, ADetailOfAnotherClassUnderAKeyTheProjectHoldsIsRefused) {
    // A project that holds "a/b" and "c" as key "a/b/c" does not take the
    // value of "a" and "b/c" into it: the load stops at that detail and
    // names both.
    const std::string doc =
        Replaced(SampleDocument(), "<details>",
                 "<details><detail class=\"a\" name=\"b/c\" type=\"string\" unit=\"n/a\" value=\"two\" "
                 "rangeflag=\"0\"/>");
    TempDir dir;
    StoredDocument stored;
    StoreDocument(doc, dir.File("held.dvx"), stored);
    RecordingLogger log;
    ProjectData project(kProfile, LoggerRef(log));
    project.GetDetails()->AddDetail("a/b/c", projecttest::MakeDetail("a/b", "c", "string", "one"));
    wxString error;
    EXPECT_FALSE(project.LoadFromFile(stored.file, 0, error));
    EXPECT_EQ(error,
              std::string("Project data in Delvaris Exchange File holds two entries that would be read as one: ") +
                  kMergedDetails);
    log.calls.clear();
    EXPECT_FALSE(project.LoadFromMemory(stored.packed));
    const std::vector<std::string> messages = log.Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.find(std::string("holds two entries that would be read as one: ") + kMergedDetails) !=
               std::string::npos;
    }));
    const DetailData* held = project.GetDetails()->GetDetail("a/b/c");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetClass(), "a/b");
    EXPECT_EQ(held->GetStringValue(), "one");
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(ProjectStorageTest, RunningOutOfMemoryIsAFailedLoad) {
    // Wherever the room runs out (reading the stored form, parsing, the
    // first pass with its catalogue look-ups, the second), the load fails
    // and nothing aborts.
    auto catalogue = std::make_shared<projecttest::IexCatalogue>();
    modeltest::UnitSystemsScope scope(catalogue, false);
    LoadSetting ionExchange;
    ionExchange.project = [](const LoggerRef& logger) {
        auto project = std::make_unique<IEXProjectData>(kProfile, logger);
        project->SetModuleType("IX");
        return project;
    };
    ionExchange.catalogue = catalogue;
    const struct {
        const char* name;
        LoadSetting setting;
        std::function<void(ProjectData&)> fill;
        std::vector<std::size_t> rooms;
    } cases[] = {
        {"details", {}, [](ProjectData& p) { projecttest::FillLargeProject(p, 20000); }, {512 * 1024}},
        {"an ion-exchange design with its sequence",
         ionExchange,
         [](ProjectData& p) { FillIonExchangeProject(dynamic_cast<IEXProjectData&>(p), 20, 500, 500); },
         // It loads from some 20 MiB of room on.
         {512 * 1024, 4 * 1024 * 1024, 12 * 1024 * 1024}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RecordingLogger log;
        const std::unique_ptr<ProjectData> project = c.setting.project(LoggerRef(log));
        c.fill(*project);
        StoredDocument stored;
        stored.file = wxString::FromUTF8(dir.File("large.dvx").string());
        ASSERT_TRUE(project->SaveToFile(stored.file));
        ASSERT_TRUE(project->SaveToMemory(stored.packed));
        stored.compressed = Compress(DocumentOf(*project));
        for (const std::size_t room : c.rooms) {
            SCOPED_TRACE(room);
            const int status =
                LoadEveryFormWithRoomFor(room, stored, {"Invalid data in Delvaris Exchange File", ""}, c.setting);
            EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
        }
    }
}
#endif

} // namespace
