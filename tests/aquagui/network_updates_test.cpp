// Update and setup downloads and support requests against the loopback site.
#include "network_site_support.h"

#include <aquagui/network/download_thread.h>

#include <gtest/gtest.h>
#include <log_capture.h>

#include <algorithm>

namespace {

using nettest::HasField;
using nettest::Utf8;

// Fixture for downloads and support requests. Each test puts the site's answer in place with
// Serve, calls Network, and then checks what is left in the target folder, the form the site
// recorded, the captured log and the last response code. The base class supplies servers,
// catalogue and site settings. The target folder belongs to the fixture object, which the
// framework creates anew for each test, so it starts empty.
class UpdateTest : public nettest::SiteTest {
protected:
    void SetUp() override {
        nettest::SiteTest::SetUp();
        // A skip in the base SetUp only returns from that function. Without this check the next
        // line would use a project database that was not created, because the base opens it after
        // the point where it skips.
        if (IsSkipped()) return;
        // The update form must carry this value. The setup test checks that its own form does not.
        ProjectDatabase::SetUserParameter("client.fingerprint", "0123456789abcdef0123456789abcdef");
    }
    wxString Folder() const { return wxString(m_out.Path().string()); }
    std::filesystem::path Target(const std::string& name = "update.zip") const { return m_out.File(name); }
    /// The names in the target folder.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_out.Path()))
            names.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to compare equal from
        // run to run.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Joins the captured messages without a separator. Comparing the result with one expected text
    // therefore also fails when an additional message was logged.
    static std::string Joined(const testsupport::LogCapture& log) {
        std::string all;
        for (const wxString& m : log.Messages()) all += Utf8(m);
        return all;
    }

    testsupport::TempDir m_out;
};

TEST_F(UpdateTest, UpdateIsStoredAtTheTarget) {
    Serve("update", "PK-update-bytes");
    EXPECT_TRUE(Network::LoadUpdateFile(Folder(), "update.zip", false, nullptr, nullptr));
    EXPECT_EQ(testsupport::ReadFileBytes(Target()), "PK-update-bytes");
    // Comparing the whole listing, not just the target, also catches a temporary or partial file
    // left beside it.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"update.zip"});
    const std::string form = Posted("update");
    EXPECT_EQ(nettest::FieldNames(form), (std::vector<std::string>{"fingerprint", "file", "md"}));
    EXPECT_TRUE(HasField(form, "fingerprint", "0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(HasField(form, "file", "update.zip"));
    // The value comes from the master_version row that CatalogueRows inserts.
    EXPECT_TRUE(HasField(form, "md", "6012"));
    EXPECT_EQ(Network::GetLastResponseCode(), 200);
}

// A failed update leaves the target as it was (no error document, no partial
// file) and names the site's explanation or the status.
TEST_F(UpdateTest, FailedUpdateCases) {
    // The message is the complete expected log text: a line chosen by status, a blank line, then
    // the site's explanation or, failing that, the HTTP code. The third case shows that the
    // element name is matched case-sensitively: its 403 body is ignored and the code is reported
    // instead.
    struct Case {
        const char* name;
        std::string body;
        int status;
        std::string message;
    } cases[] = {
        {"denied, with explanation", "<delvaris-error>Licence expired.</delvaris-error>", 403,
         "Access to Delvaris update site denied.\n\nLicence expired."},
        {"missing", "<delvaris-error>No such file.</delvaris-error>", 404,
         "File not found on Delvaris update site.\n\nNo such file."},
        {"root in other case", "<Delvaris-Error>x</Delvaris-Error>", 403,
         "Access to Delvaris update site denied.\n\nHTTP error code: 403"},
        {"no XML", "Internal error", 500, "Failed to connect to Delvaris update site.\n\nHTTP error code: 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(Target(), std::ios::binary) << "previous update";
        // Serve writes a status file only for a status other than 200 and never deletes one, so an
        // earlier case's status is cleared first.
        std::filesystem::remove(s->site / "update.status");
        Serve("update", c.body, c.status);
        {
            // Each call gets a capture in its own scope, so the message of the loud call cannot
            // show up in the check of the quiet one.
            testsupport::LogCapture log;
            EXPECT_FALSE(Network::LoadUpdateFile(Folder(), "update.zip", false, nullptr, nullptr));
            EXPECT_EQ(Joined(log), c.message);
            EXPECT_EQ(Network::GetLastResponseCode(), c.status);
        }
        {
            testsupport::LogCapture log;
            EXPECT_FALSE(Network::LoadUpdateFile(Folder(), "update.zip", true, nullptr, nullptr));
            EXPECT_TRUE(log.Messages().empty()) << "quiet";
            EXPECT_EQ(Network::GetLastResponseCode(), c.status);
        }
        EXPECT_EQ(testsupport::ReadFileBytes(Target()), "previous update");
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"update.zip"});
    }
}

TEST_F(UpdateTest, NoAnswerClearsTheVerifiedConnection) {
    // The old catalogue is released before its successor is built. A plain assignment would
    // construct the new one while the old one still existed.
    m_catalogue.reset();
    // The UPDATE runs after the inserted rows and redirects only the download address, to a port
    // where nothing listens. The connection test still reaches the site.
    m_catalogue = std::make_unique<testsupport::MasterCatalogue>(
        CatalogueRows() + "UPDATE global_params SET pvalue = 'http://127.0.0.1:" +
        std::to_string(testsupport::UnusedLoopbackPort()) + "/u' WHERE pname = 'delv.url2.download';");
    testsupport::LogCapture log;
    EXPECT_FALSE(Network::LoadUpdateFile(Folder(), "update.zip", false, nullptr, nullptr));
    EXPECT_EQ(Joined(log), "Failed to connect to Delvaris update site.\n\nHTTP error code: 0");
    EXPECT_FALSE(std::filesystem::exists(Target()));
    EXPECT_TRUE(FolderNames().empty());
    const long before = SiteRequests();
    EXPECT_FALSE(Network::LoadUpdateFile(Folder(), "update.zip", true, nullptr, nullptr));
    // Reading the counter is itself a request. If before is 5, the new connection test makes it 6
    // and this reading returns 7. Had the connection still counted as verified, the result would
    // be 6.
    EXPECT_EQ(SiteRequests(), before + 2) << "the connection was tested again";
}

// A file name from a server never leads out of the target folder.
TEST_F(UpdateTest, FileNamesThatLeaveTheFolderAreRefused) {
    Serve("update", "bytes");
    DownloadThread thread;
    // Covers the empty name, the folder itself, its parent, paths with either kind of slash, and
    // an absolute path.
    for (const char* name : {"", ".", "..", "../update.zip", "sub/update.zip", "..\\update.zip", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        const long before = SiteRequests();
        testsupport::LogCapture log;
        EXPECT_FALSE(Network::LoadUpdateFile(Folder(), wxString::FromUTF8(name), false, nullptr, nullptr));
        EXPECT_FALSE(Network::LoadUpdateFile(Folder(), wxString::FromUTF8(name), true, &thread, nullptr));
        EXPECT_EQ(Network::LoadSetupFile(Folder(), wxString::FromUTF8(name), &thread, nullptr),
                  CurlThreadNoValidStream);
        // The one additional request is the reading of the counter. Not even a connection test
        // went out, although SetUp leaves the connection unverified, so the name is refused before
        // any network access.
        EXPECT_EQ(SiteRequests(), before + 1) << "nothing was requested";
    }
    EXPECT_TRUE(FolderNames().empty());
}

TEST_F(UpdateTest, UpdateOnAThread) {
    Serve("update", testsupport::PatternBytes(300000));
    Network::SetConnectionVerified(true);
    const int lastCode = Network::GetLastResponseCode();
    nettest::RecordingHandler handler;
    {
        DownloadThread thread(&handler, 42);
        EXPECT_TRUE(Network::LoadUpdateFile(Folder(), "update.zip", false, &thread, nullptr));
        // Wait returns the thread's exit code, 1 for a successful transfer and 0 for a failed one.
        // It also ensures the transfer is over before the file is examined.
        EXPECT_EQ(thread.Wait(), reinterpret_cast<wxThread::ExitCode>(1));
    }
    EXPECT_EQ(testsupport::ReadFileBytes(Target()), testsupport::PatternBytes(300000));
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"update.zip"});
    EXPECT_EQ(Network::GetLastResponseCode(), lastCode) << "a thread's transfer leaves the last code alone";
    // The thread's events are queued for the handler and arrive only when this thread processes
    // them, so they must be pumped before the handler's records are read.
    ASSERT_TRUE(nettest::PumpUntil([&] { return !handler.ends.empty(); }));
    EXPECT_EQ(handler.ends.front(), (std::pair<long, bool>{200, true}));
    EXPECT_TRUE(handler.progress.empty()) << "flags 2: begin and end events only";
    for (int id : handler.ids) EXPECT_EQ(id, 42);

    // A failed transfer on the thread keeps the previous file and leaves nothing else.
    Serve("update", "<delvaris-error>No.</delvaris-error>", 403);
    {
        DownloadThread thread(&handler, 42);
        // With a thread, true means only that the transfer was started. The 403 shows up in the
        // exit code below.
        EXPECT_TRUE(Network::LoadUpdateFile(Folder(), "update.zip", true, &thread, nullptr));
        EXPECT_EQ(thread.Wait(), reinterpret_cast<wxThread::ExitCode>(0));
    }
    EXPECT_EQ(testsupport::ReadFileBytes(Target()), testsupport::PatternBytes(300000));
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"update.zip"});
}

TEST_F(UpdateTest, SetupIsDownloadedOnTheThreadAndOnlyStored) {
    Serve("setup", "#!/bin/sh\necho run\n");
    nettest::RecordingHandler handler;
    {
        DownloadThread thread(&handler, 5);
        EXPECT_EQ(Network::LoadSetupFile(Folder(), "setup.sh", &thread, nullptr), CurlThreadNoError);
        EXPECT_EQ(thread.Wait(), reinterpret_cast<wxThread::ExitCode>(1));
    }
    EXPECT_EQ(testsupport::ReadFileBytes(Target("setup.sh")), "#!/bin/sh\necho run\n");
    const auto perms = std::filesystem::status(Target("setup.sh")).permissions();
    // Masks out the three execute bits and expects none of them: the script is saved as data and
    // cannot be run directly.
    EXPECT_EQ(perms & (std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                       std::filesystem::perms::others_exec),
              std::filesystem::perms::none);
    const std::string form = Posted("setup");
    EXPECT_EQ(nettest::FieldNames(form), (std::vector<std::string>{"fingerprint", "file", "md"}));
    // Setup identifies itself with the fingerprint from the site settings, not the one stored in
    // the project database.
    EXPECT_TRUE(HasField(form, "fingerprint", Utf8(Network::GetSiteSettings().setupFingerprint)));
    EXPECT_FALSE(HasField(form, "fingerprint", "0123456789abcdef0123456789abcdef"));
    ASSERT_TRUE(nettest::PumpUntil([&] { return !handler.ends.empty(); }));
    EXPECT_FALSE(handler.progress.empty()) << "flags 3: progress events as well";

    // A setup download needs a thread and is refused without one, whereas LoadUpdateFile then
    // transfers directly.
    EXPECT_EQ(Network::LoadSetupFile(Folder(), "setup.sh", nullptr, nullptr), CurlThreadNoValidStream);
}

TEST_F(UpdateTest, ConnectionTestFailureEndsEveryRequest) {
    NetworkSiteSettings sites = Network::GetSiteSettings();
    // Only the connection test is pointed at a dead port. The update and support addresses still
    // work, so the empty forms below prove that the requests stopped before posting. The base
    // TearDown resets the settings.
    sites.connectionTestHost = wxString::FromUTF8("127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()));
    Network::SetSiteSettings(sites);
    Serve("update", "bytes");
    Serve("support", "ok");
    DownloadThread thread;
    wxString error;
    testsupport::LogCapture log;
    EXPECT_FALSE(Network::LoadUpdateFile(Folder(), "update.zip", true, nullptr, &error));
    // The reason is handed back through the error argument even though the call is quiet.
    EXPECT_EQ(error, "No network detected.");
    EXPECT_EQ(Network::LoadSetupFile(Folder(), "setup.sh", &thread, nullptr), CurlThreadNoValidStream);
    EXPECT_FALSE(Network::SendSupportRequest("bug", "text", nullptr));
    // Covers all three calls, including the support request, which has no quiet flag.
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(Posted("update"), "");
    EXPECT_EQ(Posted("support"), "");
    EXPECT_TRUE(FolderNames().empty());
}

TEST_F(UpdateTest, SupportRequestPostsItsForm) {
    Serve("support", "thanks");
    EXPECT_TRUE(Network::SendSupportRequest("question", wxString::FromUTF8("Grüße, how?"), nullptr));
    const std::string form = Posted("support");
    EXPECT_EQ(nettest::FieldNames(form), (std::vector<std::string>{"type", "message", "fingerprint", "md"}));
    EXPECT_TRUE(HasField(form, "type", "question"));
    // HasField compares bytes, so the umlaut and the sharp s must arrive as UTF-8.
    EXPECT_TRUE(HasField(form, "message", "Grüße, how?"));
    EXPECT_TRUE(HasField(form, "fingerprint", Utf8(Network::GetSiteSettings().supportFingerprint)));
    EXPECT_TRUE(HasField(form, "md", "6012"));
    // Were the two fingerprints equal, the check above could not tell whether the right one was
    // sent.
    EXPECT_NE(Network::GetSiteSettings().supportFingerprint, Network::GetSiteSettings().setupFingerprint);
    EXPECT_EQ(Network::GetLastResponseCode(), 200);
}

TEST_F(UpdateTest, RefusedSupportRequestIsExplained) {
    struct Case {
        const char* name;
        std::string body;
        int status;
        // The part after the fixed first sentence: the site's explanation if the body has one,
        // otherwise the status code.
        std::string detail;
    } cases[] = {
        {"explained", "<delvaris-error>Message too long.</delvaris-error>", 400, "Message too long."},
        {"plain", "Bad request", 400, "HTTP error code: 400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(s->site / "support.status");
        Serve("support", c.body, c.status);
        testsupport::LogCapture log;
        EXPECT_FALSE(Network::SendSupportRequest("bug", "text", nullptr));
        EXPECT_EQ(Joined(log), "Submitting your support request failed.\n\n" + c.detail);
        EXPECT_EQ(Network::GetLastResponseCode(), c.status);
    }
}

TEST_F(UpdateTest, RemoveFileIfExists) {
    std::ofstream(Target()) << "x";
    Network::RemoveFileIfExists(wxString(Target().string()));
    EXPECT_FALSE(std::filesystem::exists(Target()));
    testsupport::LogCapture log;
    // The file is already gone here, and removing it again must not log anything.
    Network::RemoveFileIfExists(wxString(Target().string()));
    EXPECT_TRUE(log.Messages().empty());
}

} // namespace
