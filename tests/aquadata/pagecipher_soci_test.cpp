// The page cipher as the session layer meets it: SOCI's SQLite 3 backend on a
// plain path, the cipher and key pragmas as once-statements.
//
// Left out of the sanitizer build: UBSan's vptr check needs the typeinfo of
// soci::details::ref_counted_statement, which Debian's libsoci_core does not
// export, so a test that streams statements into a session cannot link there.
// The cipher itself runs under the sanitizers in the other suites.
#if !defined(__SANITIZE_ADDRESS__)
#include <aquadata/pagecipher.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>
// Boost is not installed: SOCI's Boost conversions are left out.
#include <soci/soci-config.h>
#undef SOCI_HAVE_BOOST
#undef SOCI_HAVE_BOOST_DATE_TIME
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <string>

namespace {

using testsupport::TempDir;
using testsupport::WriteFileBytes;

class PageCipherSociTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(aquadata::RegisterPageCipher());
        const auto script = m_dir.File("schema.sql");
        ASSERT_TRUE(WriteFileBytes(script, "CREATE TABLE global_params(pname TEXT, ptype TEXT, pvalue TEXT);\n"
                                           "INSERT INTO global_params VALUES ('master_version', 'int', '612');\n"));
        aquadata::BuildDatabaseOptions options;
        options.scripts = {script};
        options.target = m_catalogue = m_dir.File("catalogue.db").string();
        options.key = "cat'key";
        aquadata::BuildDatabase(options);
        options.target = m_project = m_dir.File("project.db").string();
        options.key = "prj-key";
        options.cipher = "aes128cbc";
        aquadata::BuildDatabase(options);
    }

    TempDir m_dir;
    std::string m_catalogue;
    std::string m_project;
};

TEST_F(PageCipherSociTest, DecryptPragmasOpenBothDatabases) {
    {
        soci::session master(soci::sqlite3, m_catalogue);
        master << "pragma key='cat''key';";
        std::string version;
        master << "SELECT pvalue FROM global_params WHERE pname = 'master_version'", soci::into(version);
        EXPECT_EQ(version, "612");
    }
    {
        soci::session project(soci::sqlite3, m_project);
        project << "pragma cipher = 'aes128cbc'";
        project << "pragma key='prj-key';";
        int count = 0;
        project << "SELECT count(*) FROM global_params", soci::into(count);
        EXPECT_EQ(count, 1);
    }
}

TEST_F(PageCipherSociTest, WithoutOrWithAWrongKeyTheFirstStatementFails) {
    for (const char* key : {"", "wrong"}) {
        SCOPED_TRACE(key);
        soci::session project(soci::sqlite3, m_project);
        if (*key) {
            project << "pragma cipher = 'aes128cbc'";
            project << "pragma key='" + std::string(key) + "';";
        }
        int count = 0;
        try {
            project << "SELECT count(*) FROM global_params", soci::into(count);
            FAIL() << "the statement must fail";
        } catch (const soci::soci_error& e) {
            EXPECT_NE(std::string(e.what()).find("file is not a database"), std::string::npos) << e.what();
        }
    }
}

} // namespace

#endif // !__SANITIZE_ADDRESS__
