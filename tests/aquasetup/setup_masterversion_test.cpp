// The installer's master-data version check on real catalogue files.
#include <aquasetup/masterdataversion.h>

#include <aquadata/masterdatabase.h>
#include <aquadata/pagecipher.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

// A catalogue enciphered with `key` (the installer's key unless given), built
// from the schema plus `extraSql`, as the real catalogues are shipped.
void MakeCatalogue(const std::filesystem::path& path, const std::string& extraSql,
                   const std::string& key = aquasetup::MasterDataKey()) {
    // The script is named after its catalogue, so catalogues in one directory don't share it:
    // first.db gets first.db.extra.sql. It is removed again once the build is done.
    const auto extra = path.string() + ".extra.sql";
    ASSERT_TRUE(testsupport::WriteFileBytes(extra, extraSql));
    aquadata::BuildDatabaseOptions options;
    options.target = path;
    // The schema runs first because the extra SQL works on its tables: it inserts into
    // global_params or drops it.
    options.scripts = {testsupport::SourceDir() / "data" / "master_schema.sql", extra};
    options.key = key;
    ASSERT_NO_THROW(aquadata::BuildDatabase(options));
    std::filesystem::remove(extra);
}

// One global_params row with the version as quoted text and 'int' as its type; Version(6012) gives
// ('master_version', 'int', '6012').
std::string Version(int v) {
    return "INSERT INTO global_params VALUES ('master_version', 'int', '" + std::to_string(v) + "');";
}

class MasterDataVersionTest : public testing::Test {
protected:
    // The master key outlives the fixture, so a key set by one test would otherwise still apply
    // when the next one builds or opens a catalogue.
    void TearDown() override { SetMasterDataKey(nullptr); }
    testsupport::TempDir m_dir;
};

TEST_F(MasterDataVersionTest, ReturnsTheVersionOfEachCatalogue) {
    const auto first = m_dir.File("first.db");
    const auto second = m_dir.File("second catalogue.db");
    MakeCatalogue(first, Version(6012));
    MakeCatalogue(second, Version(7001));
    const std::string sample = testsupport::ReadFileBytes(testsupport::SourceDir() / "data" / "master_sample.sql");
    const auto withSample = m_dir.File("sample.db");
    MakeCatalogue(withSample, sample);

    EXPECT_EQ(CheckMasterDataVersion(first.c_str()), 6012);
    EXPECT_EQ(CheckMasterDataVersion(second.c_str()), 7001);
    // The connection stays on the last file.
    EXPECT_EQ(MasterDatabase::GetMasterVersion(), 7001);
    // The sample script brings its own version row, so the test asks only for a positive number
    // and holds when the sample's version moves on.
    EXPECT_GT(CheckMasterDataVersion(withSample.c_str()), 0);
}

TEST_F(MasterDataVersionTest, AnswersMinusOneWhenNoVersionCanBeRead) {
    const auto missing = m_dir.File("missing.db");
    const auto text = m_dir.File("notes.txt");
    std::ofstream(text) << "this is no database, just a long enough text to fill a header page";
    const auto noRow = m_dir.File("norow.db");
    MakeCatalogue(noRow, "");
    const auto noTable = m_dir.File("empty.db");
    MakeCatalogue(noTable, "DROP TABLE global_params;");
    const auto plain = m_dir.File("plain.db");
    // Carries the same version row as a readable catalogue, so the -1 can't come from missing
    // data.
    MakeCatalogue(plain, Version(6012), /*key=*/"");

    struct Case {
        const char* name;
        std::filesystem::path path;
    };
    const Case cases[] = {
        {"path to nothing", missing},
        {"plain text file", text},
        {"catalogue without the version row", noRow},
        {"catalogue without global parameters", noTable},
        {"plain catalogue, not enciphered", plain},
        {"directory", m_dir.Path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckMasterDataVersion(c.path.c_str()), -1);
    }
    // Null stands outside the table because c_str() of a path never returns it.
    EXPECT_EQ(CheckMasterDataVersion(nullptr), -1);
    EXPECT_FALSE(std::filesystem::exists(missing)) << "the check must not leave a file behind";
}

TEST_F(MasterDataVersionTest, MissingPathLeavesNoFileOpen) {
    const auto missing = m_dir.File("missing.db");
    // Counts this process's open descriptors through Linux's /proc. The iterator's own descriptor
    // is in both counts, so it cancels out in the comparison.
    const auto countOpen = [] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    // An earlier check may have left its catalogue connected. Closing it before the first count
    // keeps its descriptor from disappearing between the two counts and hiding one left open.
    MasterDatabase::CloseDB();
    const auto before = countOpen();
    EXPECT_EQ(CheckMasterDataVersion(missing.c_str()), -1);
    EXPECT_EQ(countOpen(), before);
}

TEST_F(MasterDataVersionTest, MasterKeyIsASettingWithABuiltInDefault) {
    // Copied before any key is set, as the value the setting must return to at the end.
    const std::string builtIn = aquasetup::MasterDataKey();
    ASSERT_EQ(builtIn.size(), 32u);
    for (char c : builtIn) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(c));
    const auto other = m_dir.File("other-key.db");
    MakeCatalogue(other, Version(6100), "another key");
    EXPECT_EQ(CheckMasterDataVersion(other.c_str()), -1) << "the built-in key must not open it";
    // The same file that just gave -1 now has to give 6100, so the key alone decides the result.
    SetMasterDataKey("another key");
    EXPECT_EQ(aquasetup::MasterDataKey(), "another key");
    EXPECT_EQ(CheckMasterDataVersion(other.c_str()), 6100);
    // An empty key brings back the built-in one instead of being used as a key itself.
    SetMasterDataKey("");
    EXPECT_EQ(aquasetup::MasterDataKey(), builtIn);
}

} // namespace
