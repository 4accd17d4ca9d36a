// Data-sheet lists and files from the loopback site; the product data sheets
// of the local cache when the list cannot be fetched.
#include "network_site_support.h"

#include <aquadata/projectdatabase.h>

#include <gtest/gtest.h>
#include <log_capture.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include <wx/stdpaths.h>

namespace {

using NetObjects::DataSheetInfo;
using nettest::Utf8;

std::string Describe(const DataSheetInfo& d) {
    return d.language + "|" + d.legalArea + "|" + d.url + "|" + d.status + "|" + d.company;
}

std::vector<std::string> Describe(const std::vector<DataSheetInfo>& list) {
    std::vector<std::string> out;
    for (const DataSheetInfo& d : list) out.push_back(Describe(d));
    return out;
}

class DataSheetTest : public nettest::SiteTest {
protected:
    void SetUp() override {
        nettest::SiteTest::SetUp();
        if (IsSkipped()) return;
        // The cache lives under HOME, temporary lists under TMPDIR: both ours.
        m_dirs = std::make_unique<nettest::ScopedEnv>(
            nettest::ScopedEnv::Values{{"HOME", m_home.Path().string()}, {"TMPDIR", m_tmp.Path().string()}});
    }
    void TearDown() override {
        m_dirs.reset();
        nettest::SiteTest::TearDown();
    }
    /// Files left in the temporary folder (not the test's own folders).
    std::vector<std::string> TemporaryFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_tmp.Path()))
            if (!e.path().filename().string().starts_with("aquatest-")) names.push_back(e.path().filename().string());
        return names;
    }
    std::filesystem::path CacheDir() const {
        return std::filesystem::path(wxStandardPaths::Get().GetUserLocalDataDir().utf8_string());
    }
    /// The site's list endpoints no longer answer (the connection test still passes).
    void ListsUnreachable() {
        const std::string dead = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/x";
        m_catalogue.reset();
        m_catalogue = std::make_unique<testsupport::MasterCatalogue>(
            CatalogueRows() + "UPDATE global_params SET pvalue = " + nettest::Quote(dead) +
            " WHERE pname IN ('pds.url2.list','msds.url2.list');");
    }

    testsupport::TempDir m_home;
    testsupport::TempDir m_tmp;
    std::unique_ptr<nettest::ScopedEnv> m_dirs;
};

TEST_F(DataSheetTest, ListsAreReadAndMapped) {
    Serve("pds-list", "<?xml version=\"1.0\"?><list>"
                      "<pds status=\"A\" language=\"DE\"/>"
                      "<PDS status=\"R\" language=\"de\"/>" // last matching key of the map wins
                      "<pds language=\"fr\"/>"              // no status; key "FR" doesn't match "fr"
                      "<pds status=\"a\" language=\"en\"/>" // keys match case-sensitively
                      "<other status=\"A\" language=\"DE\"/>"
                      "</list>");
    Serve("msds+list", "<?xml version=\"1.0\"?><products>"
                       "<product><Language>EN-us</Language><legalarea>eu</legalarea>"
                       "<url>https://sheets.example/a b.pdf</url><company>Delvaris &amp; Co</company></product>"
                       "<PRODUCT><language>fr-CA</language><legalArea>ca</legalArea></PRODUCT>"
                       "<product><language>de</language><language>it</language></product>"
                       "<product><company>no language</company></product>"
                       "<product><language></language></product>"
                       "</products>");
    std::vector<DataSheetInfo> pds(1);
    std::vector<DataSheetInfo> msds(1);
    EXPECT_TRUE(Network::LoadDataSheetLists("4711", pds, msds, nullptr));
    EXPECT_EQ(Describe(pds),
              (std::vector<std::string>{"de|||approved|", "de|||released|", "en|||unknown|", "en|||unknown|"}));
    EXPECT_EQ(Describe(msds),
              (std::vector<std::string>{"EN|EU|https://sheets.example/a b.pdf||Delvaris & Co", "fr|CA|||", "it||||"}));
    EXPECT_TRUE(nettest::HasField(Posted("pds-list"), "prodid", "4711"));
    EXPECT_TRUE(nettest::HasField(Posted("msds+list"), "uvp", "4711")) << "spaces in the address are sent as +";
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{}) << "the temporary list files are removed";
}

TEST_F(DataSheetTest, ListDocumentCases) {
    struct Case {
        const char* name;
        std::string body;
        int status;
        bool result;
        const char* log;
    } cases[] = {
        {"no sheets", "<list/>", 200, true, nullptr},
        {"not XML", "<list><pds", 200, false, "Product Data Sheet list invalid."},
        // Only a failed transfer lists the cache.
        {"server error", "<list><pds language=\"de\"/></list>", 500, true,
         "Corvant Datafolio error: Product data sheet currently not available. (500)"},
    };
    std::filesystem::create_directories(CacheDir());
    std::ofstream(CacheDir() / "pds-4711-de.pdf") << "%PDF";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(s->site / "pds-list.status");
        std::filesystem::remove(s->site / "msds+list.status");
        Serve("pds-list", c.body, c.status);
        Serve("msds+list", c.body, c.status);
        testsupport::LogCapture log;
        std::vector<DataSheetInfo> pds;
        std::vector<DataSheetInfo> msds;
        EXPECT_EQ(Network::LoadDataSheetLists("4711", pds, msds, nullptr), c.result);
        EXPECT_EQ(Describe(pds),
                  c.status == 200 ? std::vector<std::string>{} : std::vector<std::string>{"de|||cached|"});
        EXPECT_TRUE(msds.empty());
        if (c.log) {
            const auto& m = log.Messages();
            EXPECT_NE(std::find(m.begin(), m.end(), wxString::FromUTF8(c.log)), m.end());
        }
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    }
}

// Offline, the product data sheets already kept in the cache are listed;
// the safety data sheets have no cache.
TEST_F(DataSheetTest, CacheStandsInForTheProductList) {
    std::filesystem::create_directories(CacheDir());
    for (const char* name : {"pds-4711-de.pdf", "pds-4711-fr.pdf", "pds-4711.pdf", "pds-47111-en.pdf",
                             "pds-4712-en.pdf", "pds-4711-it.txt"})
        std::ofstream(CacheDir() / name) << "%PDF";
    std::filesystem::create_directory(CacheDir() / "pds-4711-xx.pdf"); // a folder, not a file
    ListsUnreachable();
    Network::SetConnectionVerified(true);
    testsupport::LogCapture log;
    std::vector<DataSheetInfo> pds;
    std::vector<DataSheetInfo> msds;
    EXPECT_TRUE(Network::LoadDataSheetLists("4711", pds, msds, nullptr));
    std::vector<std::string> listed = Describe(pds);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"de|||cached|", "fr|||cached|"}));
    EXPECT_TRUE(msds.empty());
    EXPECT_EQ(Network::GetLastResponseCode(), 0);

    // A product id that would widen the file pattern lists nothing.
    EXPECT_FALSE(Network::LoadDataSheetLists("47*", pds, msds, nullptr));
    EXPECT_TRUE(pds.empty());
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

TEST_F(DataSheetTest, WithoutCacheOrNetworkNothingIsListed) {
    ListsUnreachable();
    Network::SetConnectionVerified(true);
    std::vector<DataSheetInfo> pds;
    std::vector<DataSheetInfo> msds;
    EXPECT_FALSE(Network::LoadDataSheetLists("4711", pds, msds, nullptr));
}

TEST_F(DataSheetTest, SafetyListAloneIsEnough) {
    Serve("msds+list", "<p><product><language>de</language></product></p>");
    std::vector<DataSheetInfo> pds;
    std::vector<DataSheetInfo> msds;
    EXPECT_TRUE(Network::LoadDataSheetLists("4711", pds, msds, nullptr)) << "pds-list answers 404";
    EXPECT_TRUE(pds.empty());
    EXPECT_EQ(Describe(msds), std::vector<std::string>{"DE||||"});
}

TEST_F(DataSheetTest, SheetFilesSendTheirForms) {
    ProjectDatabase::SetUserParameter("client.fingerprint", "0123456789abcdef0123456789abcdef");
    Serve("pds-file", "%PDF-pds");
    Serve("msds-file", "%PDF-msds");
    const testsupport::TempDir out;
    const wxString pdsFile(out.File("pds.pdf").string());
    const wxString msdsFile(out.File("msds.pdf").string());
    EXPECT_TRUE(Network::LoadPdsFile("4711", "de", pdsFile, nullptr, nullptr));
    EXPECT_EQ(testsupport::ReadFileBytes(out.File("pds.pdf")), "%PDF-pds");
    EXPECT_EQ(nettest::FieldNames(Posted("pds-file")), (std::vector<std::string>{"fingerprint", "prodid", "language"}));
    EXPECT_TRUE(nettest::HasField(Posted("pds-file"), "fingerprint", "0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(nettest::HasField(Posted("pds-file"), "language", "de"));

    EXPECT_TRUE(Network::LoadMsdsFile("4711", "en", "EU", "https://sheets.example/a.pdf", msdsFile, nullptr, nullptr));
    EXPECT_EQ(testsupport::ReadFileBytes(out.File("msds.pdf")), "%PDF-msds");
    EXPECT_EQ(nettest::FieldNames(Posted("msds-file")),
              (std::vector<std::string>{"fingerprint", "uvp", "language", "legalarea", "msdsurl"}));
    EXPECT_TRUE(nettest::HasField(Posted("msds-file"), "msdsurl", "https://sheets.example/a.pdf"));
    EXPECT_EQ(Network::GetLastResponseCode(), 200);
}

// With rc given, a failed transfer is reported through it and not logged.
TEST_F(DataSheetTest, FailedFileReportsThroughRcOrTheLog) {
    Serve("pds-file", "gone", 404);
    const testsupport::TempDir out;
    const wxString file(out.File("pds.pdf").string());
    // A sheet kept from an earlier download stays as it was: the error page
    // never takes its place.
    ASSERT_TRUE(testsupport::WriteFileBytes(out.File("pds.pdf"), "%PDF earlier sheet"));
    {
        testsupport::LogCapture log;
        int rc = 7;
        EXPECT_FALSE(Network::LoadPdsFile("4711", "de", file, &rc, nullptr));
        EXPECT_EQ(rc, 404);
        EXPECT_TRUE(log.Messages().empty());
    }
    {
        testsupport::LogCapture log;
        EXPECT_FALSE(Network::LoadMsdsFile("4711", "de", "EU", "u", file, nullptr, nullptr));
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(Utf8(log.Messages()[0]),
                  "Corvant Sheetvault error: Material safety data sheet currently not available. (404)");
    }
    EXPECT_EQ(Network::GetLastResponseCode(), 404);
    EXPECT_EQ(testsupport::ReadFileBytes(out.File("pds.pdf")), "%PDF earlier sheet");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 1) << "no temporary file left";

    // The connection test fails: rc stays -1, nothing is sent.
    NetworkSiteSettings sites = Network::GetSiteSettings();
    sites.connectionTestHost = wxString::FromUTF8("127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()));
    Network::SetSiteSettings(sites);
    Network::SetConnectionVerified(false);
    int rc = 7;
    EXPECT_FALSE(Network::LoadPdsFile("4711", "de", file, &rc, nullptr));
    EXPECT_EQ(rc, -1);
}

} // namespace
