// Data files checked against the catalogue's checksums: files are looked up
// beside the given folder.
#include <aquaproject/file_validator.h>

#include <aquacommon/checksum.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/mstream.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Records every location it is asked about.
class RecordingValidator : public FileValidator {
public:
    using FileValidator::FileValidator;
    // Notes the location and then computes the real checksum, so the results are those of the base
    // class. Recording works because ValidateCheckSums obtains its checksums through this virtual
    // method.
    wxString CalculateChecksum(const wxString& location) const override {
        asked.push_back(location.utf8_string());
        return FileValidator::CalculateChecksum(location);
    }
    // Mutable because the overridden method is const. It grows over all calls, so a test with
    // several checks clears it in between.
    mutable std::vector<std::string> asked;
};

// The data files lie in the temporary directory itself, while the validator is given its subfolder
// "modules". Every valid name is thus reached through "modules/../", one level above the given
// folder.
class FileValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder must really exist: on POSIX systems a path through "modules/.." can't be
        // resolved without it.
        std::filesystem::create_directory(m_dir.File("modules"));
        Write("a.xsl", "first file");
        // The length is given because of the zero byte: 6 + 1 + 4 = 11. Without it the string
        // would end after "second".
        Write("b.png", std::string("second\0file", 11));
        Write("c.txt", "third file");
    }
    void Write(const std::string& name, const std::string& bytes) {
        // A failed assertion leaves only this helper; the calling test goes on, but is marked as
        // failed.
        ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(name), bytes));
    }
    /// The checksum the calculator gives these bytes.
    std::string Sum(const std::string& bytes) const {
        // The stream reads from the caller's buffer without copying it, so bytes must live until
        // the checksum is computed.
        wxMemoryInputStream in(bytes.data(), bytes.size());
        return m_calculator->CalculateChecksum(in).utf8_string();
    }
    // The first two fields are the same in every row; the tests vary only name and checksum.
    DBObjects::Checksum Row(const std::string& name, const std::string& checksum) const {
        return {"RO", "xslt", name, checksum};
    }
    // The checksums are of the contents written by SetUp, so a test that rewrites a file gets a
    // row that no longer matches.
    std::vector<DBObjects::Checksum> AllRows() const {
        return {Row("a.xsl", Sum("first file")), Row("b.png", Sum(std::string("second\0file", 11))),
                Row("c.txt", Sum("third file"))};
    }
    wxString Folder() const { return wxString::FromUTF8(m_dir.File("modules").string()); }

    testsupport::TempDir m_dir;
    // Declared before m_validator, which is built from it, and so also destroyed after it.
    std::unique_ptr<ChecksumCalculator> m_calculator =
        ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5);
    RecordingValidator m_validator{*m_calculator};
};

} // namespace

TEST_F(FileValidatorTest, FilesBesideTheFolderThatAllMatch) {
    EXPECT_TRUE(m_validator.ValidateCheckSums(Folder(), AllRows()));
    const std::string base = m_dir.File("modules").string() + "/../";
    // The files are asked for once each and in row order, with the folder, "/../" and the name
    // simply joined.
    EXPECT_EQ(m_validator.asked, (std::vector<std::string>{base + "a.xsl", base + "b.png", base + "c.txt"}));
    // The same with the folder given with a trailing separator.
    m_validator.asked.clear();
    EXPECT_TRUE(m_validator.ValidateCheckSums(Folder() + "/", AllRows()));
    // The trailing separator isn't doubled: the location is exactly the same as without it.
    EXPECT_EQ(m_validator.asked.front(), base + "a.xsl");
}

TEST_F(FileValidatorTest, TheFirstMismatchEndsTheCheck) {
    // Same length as before, with only the last byte changed. The difference lies behind the zero
    // byte, so it is noticed only if the whole file is read.
    Write("b.png", std::string("second\0fila", 11));
    EXPECT_FALSE(m_validator.ValidateCheckSums(Folder(), AllRows()));
    EXPECT_EQ(m_validator.asked.size(), 2u); // c.txt is not read
}

// Each case puts a failing row before a good one. The number of locations asked for shows whether
// the name was refused before a file was touched.
TEST_F(FileValidatorTest, RowsThatFail) {
    // The right checksum in the wrong case: it must not match, so checksums are compared exactly.
    std::string upper = Sum("first file");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* name;
        DBObjects::Checksum row;
        // True when the row fails on its checksum, false when its name alone is refused.
        bool reachesFile;
    } cases[] = {
        {"upper-case checksum", Row("a.xsl", upper), true},
        {"missing file", Row("missing.xsl", Sum("")), true},
        {"a folder", Row("modules", Sum("")), true},
        {"an existing file, empty row checksum", Row("a.xsl", ""), true},
        {"climbing out", Row("../a.xsl", Sum("first file")), false},
        {"a sub-path", Row("modules/a.xsl", Sum("first file")), false},
        {"a Windows sub-path", Row("modules\\a.xsl", Sum("first file")), false},
        {"an absolute path", Row(m_dir.File("a.xsl").string(), Sum("first file")), false},
        {"the parent itself", Row("..", ""), false},
        {"the folder itself", Row(".", ""), false},
        {"no name", Row("", ""), false},
        {"a zero byte", Row(std::string("a.xsl\0.txt", 10), Sum("first file")), false},
        {"no UTF-8", Row("a\xff.xsl", Sum("first file")), false},
    };
    // The missing file and the folder are listed with Sum(""), the checksum of zero bytes. That
    // differs from the empty string an unreadable file yields, so these rows fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_validator.asked.clear();
        EXPECT_FALSE(m_validator.ValidateCheckSums(Folder(), {c.row, Row("c.txt", Sum("third file"))}));
        // Never 2: the good row for c.txt isn't reached after a failure.
        EXPECT_EQ(m_validator.asked.size(), c.reachesFile ? 1u : 0u);
    }
}

// A file that can't be read has the empty checksum: a row that lists no
// checksum either matches it, and the check goes on with the next row.
TEST_F(FileValidatorTest, AnUnreadableFileMatchesAnEmptyRowChecksum) {
    // One name doesn't exist and the other is a folder; both count as unreadable.
    for (const char* name : {"missing.xsl", "modules"}) {
        SCOPED_TRACE(name);
        m_validator.asked.clear();
        EXPECT_TRUE(m_validator.ValidateCheckSums(Folder(), {Row(name, ""), Row("c.txt", Sum("third file"))}));
        // Two locations show that the unreadable file was really tried and that the next row was
        // checked as well.
        EXPECT_EQ(m_validator.asked.size(), 2u);
    }
}

TEST_F(FileValidatorTest, AnEmptyListIsValidWithoutReadingAnything) {
    EXPECT_TRUE(m_validator.ValidateCheckSums(Folder(), {}));
    EXPECT_TRUE(m_validator.asked.empty());
}

TEST_F(FileValidatorTest, NamesWithLocationCharactersAreReadAsFiles) {
    // '#' and '%' mean something to the virtual file system, nothing here.
    Write("data #1 100%20.xml", "hash and percent");
    // The bytes of the u8 literal are passed on as plain char, so the file name on disk and the
    // name in the row below are the same UTF-8.
    Write(reinterpret_cast<const char*>(u8"Prüfung.xml"), "umlaut");
    EXPECT_TRUE(
        m_validator.ValidateCheckSums(Folder(), {Row("data #1 100%20.xml", Sum("hash and percent")),
                                                 Row(reinterpret_cast<const char*>(u8"Prüfung.xml"), Sum("umlaut"))}));
}

TEST_F(FileValidatorTest, ChecksumOfALocation) {
    // The plain class is enough here, as no locations need to be recorded.
    const FileValidator validator(*m_calculator);
    EXPECT_EQ(validator.CalculateChecksum(wxString::FromUTF8(m_dir.File("c.txt").string())).utf8_string(),
              Sum("third file"));
    // A missing file, like the folder in the next check, gives an empty string and no exception.
    EXPECT_EQ(validator.CalculateChecksum(wxString::FromUTF8(m_dir.File("none").string())), "");
    EXPECT_EQ(validator.CalculateChecksum(Folder()), "");
    // A file: location goes through the toolkit's file system.
    EXPECT_EQ(validator.CalculateChecksum("file://" + wxString::FromUTF8(m_dir.File("c.txt").string())).utf8_string(),
              Sum("third file"));
}
