// The two sessions on enciphered files, as the host uses them: build, open,
// decipher, store and read back, and what a wrong key does.
#include <aquadata/masterdatabase.h>
#include <aquadata/pagecipher.h>
#include <aquadata/projectdatabase.h>

#include <testsupport/paths.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Builds the path from the source directory, so the tests do not depend on the directory they are
// started in.
std::filesystem::path DataFile(const char* name) { return testsupport::SourceDir() / "data" / name; }

// Creates a database file from SQL scripts. An empty key gives a plain SQLite file, and an empty
// cipher name leaves the choice to the library's default.
void Build(const std::filesystem::path& target, std::vector<std::filesystem::path> scripts, const std::string& key,
           const std::string& cipher = {}) {
    aquadata::BuildDatabaseOptions options;
    options.target = target;
    options.scripts = std::move(scripts);
    options.key = key;
    options.cipher = cipher;
    aquadata::BuildDatabase(options);
}

// The text of the exception `f` throws, or "" when it throws none.
template <class F>
std::string ErrorOf(F f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Both sessions are static and outlive a single test, so each test has to end with them closed.
// TearDown runs before the members are destroyed, which means the files are closed before m_dir
// goes away.
class EncipheredSessionTest : public ::testing::Test {
protected:
    void TearDown() override {
        ProjectDatabase::Close();
        MasterDatabase::CloseDB();
    }
    testsupport::TempDir m_dir;
};

TEST_F(EncipheredSessionTest, ProjectDataRoundTripsAndNoPlainTextReachesTheFile) {
    const auto path = m_dir.File("projects.db");
    const std::string key = "it's the project key"; // a quote must pass safely
    Build(path, {DataFile("project_schema.sql")}, key, "aes128cbc");

    // 2 MB of project data with a recognisable marker and zero bytes.
    std::string data(2 * 1024 * 1024, '\0');
    // Since 251 is prime, the values run through 0 to 250 and repeat every 251 bytes: 0, 138, 25
    // and so on. Zero bytes thus occur throughout, and a read that stops at one would be noticed.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919) % 251);
    const std::string marker = "MARKER-Desalination-Plant-North";
    std::memcpy(data.data() + 1000, marker.data(), marker.size());

    ProjectDatabase::OpenDB(path.string(), DBType::SQLite);
    ProjectDatabase::Decrypt(key);
    const int pid = ProjectDatabase::GetNextProjectId();
    ProjectDatabase::InsertIntoProjectsData(pid, data.data(), static_cast<unsigned int>(data.size()));
    ProjectDatabase::Close();

    const std::string bytes = testsupport::ReadFileBytes(path);
    // The file must be larger than the 2 MB payload. This shows that the data has reached the
    // disk, without which the missing marker below would prove nothing.
    ASSERT_GT(bytes.size(), data.size());
    // A plain SQLite file begins with these 15 characters and a zero byte. The explicit length 16
    // keeps that zero in the comparison.
    EXPECT_NE(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(bytes.find(marker), std::string::npos);

    ProjectDatabase::OpenDB(path.string(), DBType::SQLite);
    ProjectDatabase::Decrypt(key);
    unsigned int size = 0;
    const auto back = ProjectDatabase::GetProjectData(pid, size);
    ASSERT_EQ(size, data.size() + 1) << "the stored bytes plus a terminating zero";
    // The comparison covers size bytes, one more than the payload. That is valid because
    // std::string keeps a zero behind its last character, and so the terminating zero is checked
    // too.
    EXPECT_EQ(std::memcmp(back.get(), data.data(), size), 0);
}

TEST_F(EncipheredSessionTest, WrongKeyFailsAtTheFirstQueryWithoutTheKeyAndChangesNothing) {
    const auto path = m_dir.File("projects.db");
    Build(path, {DataFile("project_schema.sql")}, "right key", "aes128cbc");
    const std::string before = testsupport::ReadFileBytes(path);

    ProjectDatabase::OpenDB(path.string(), DBType::SQLite);
    // Decrypt itself does not report the wrong key. The error appears when a query first has to
    // read the file.
    ProjectDatabase::Decrypt("WrongSecretKey");
    EXPECT_FALSE(ProjectDatabase::SetConversionRate("EUR", 1.1)) << "a failed write is reported";
    const std::string error = ErrorOf([] { ProjectDatabase::GetNextProjectId(); });
    EXPECT_THAT(error, HasSubstr("file is not a database"));
    EXPECT_THAT(error, Not(HasSubstr("WrongSecretKey")));
    // The session is closed before the bytes are compared, so that anything it might still write
    // on closing is included.
    ProjectDatabase::Close();
    EXPECT_EQ(testsupport::ReadFileBytes(path), before) << "a wrong key must not write";
}

TEST_F(EncipheredSessionTest, CatalogueOpensReadOnlyWithTheDefaultCipher) {
    const auto path = m_dir.File("catalogue.db");
    // No cipher is named here, and the session below is not told of one either: build and open
    // must agree on the default.
    Build(path, {DataFile("master_schema.sql"), DataFile("master_sample.sql")}, "catalogue key");

    MasterDatabase::OpenDB(path.string(), DBType::SQLite);
    MasterDatabase::Decrypt("catalogue key");
    EXPECT_EQ(MasterDatabase::GetMasterVersion(), 6012);

    // The session is opened again without closing it first. The second key must be judged afresh
    // and not profit from the first, correct one.
    MasterDatabase::OpenDB(path.string(), DBType::SQLite);
    MasterDatabase::Decrypt("not the catalogue key");
    EXPECT_THAT(ErrorOf([] { MasterDatabase::GetMasterVersion(); }), HasSubstr("file is not a database"));
}

TEST_F(EncipheredSessionTest, PlainDatabaseWithoutAKeyStillOpens) {
    const auto path = m_dir.File("plain.db");
    Build(path, {DataFile("project_schema.sql")}, "");
    EXPECT_EQ(testsupport::ReadFileBytes(path).substr(0, 16), std::string("SQLite format 3\0", 16));
    // Decrypt is left out altogether: for a plain file, OpenDB alone is enough to write and read.
    ProjectDatabase::OpenDB(path.string(), DBType::SQLite);
    ProjectDatabase::SetConversionRate("EUR", 1.25);
    EXPECT_DOUBLE_EQ(ProjectDatabase::GetConversionRate("EUR"), 1.25);
}

} // namespace
