// Sessions against real servers on loopback: HTTP and HTTPS started by the
// test (python3), FTP (pyftpdlib).
#include "network_test_support.h"

#include <aquagui/network/curl.h>

#include <gtest/gtest.h>
#include <testsupport/loopback_servers.h>
#include <testsupport/paths.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include <wx/mstream.h>
#include <wx/stream.h>

namespace {

using nettest::Bytes;
using nettest::Utf8;
using testsupport::PatternBytes;
using Clock = std::chrono::steady_clock;

// Takes the steady clock, so a change of the system time during a test can't distort the result.
// Fractions are kept: 1500 ms gives 1.5.
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One HTTP server for the whole suite, started on first use.
class CurlHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static locals are destroyed in reverse order, so the server goes before the folder it
        // was started with.
        static testsupport::TempDir dir;
        static testsupport::LoopbackHttpServer server;
        static std::string failure;
        static bool tried = false;
        // The start is tried once. The statics keep its outcome, so after a failure later tests
        // report the same reason without waiting for another attempt.
        if (!tried) {
            tried = true;
            // An empty failure text means success in the check below, so a failed start without a
            // reason has to be given one.
            if (!server.Start(dir.Path(), failure)) failure = failure.empty() ? "unknown" : failure;
        }
        if (!failure.empty()) AQUA_SERVER_UNAVAILABLE(failure);
        m_server = &server;
    }
    wxString Url(const std::string& path) const { return wxString::FromUTF8(m_server->Url(path)); }

    testsupport::LoopbackHttpServer* m_server = nullptr;
};

TEST_F(CurlHttpTest, GetWritesTheWholeBodyIntoTheStream) {
    // Sizes go from an empty body to about 3 MB. Comparing the content and not just the length
    // also catches pieces that are lost, repeated or out of order.
    for (size_t size : {size_t{0}, size_t{1}, size_t{251}, size_t{100000}, size_t{3000001}}) {
        SCOPED_TRACE(size);
        CurlHTTP http(Url("/bytes?n=" + std::to_string(size)));
        wxMemoryOutputStream out;
        EXPECT_TRUE(http.Get(out));
        EXPECT_EQ(http.GetResponseCode(), 200);
        EXPECT_TRUE(http.GetErrorString().empty());
        EXPECT_TRUE(http.GetDetailedErrorString().empty());
        EXPECT_EQ(Bytes(out), PatternBytes(size));
    }
}

TEST_F(CurlHttpTest, RemotePathReplacesTheBaseUrlForOneTransfer) {
    // The base address would answer 500, so a successful Get shows that the address passed to it
    // was the one requested.
    CurlHTTP http(Url("/status?code=500"));
    wxMemoryOutputStream out;
    EXPECT_TRUE(http.Get(out, Url("/bytes?n=10")));
    EXPECT_EQ(Bytes(out), PatternBytes(10));
    // After the transfer GetURL gives the address that was used, while GetBaseURL still gives the
    // one from the constructor.
    EXPECT_EQ(http.GetURL(), Url("/bytes?n=10"));
    EXPECT_EQ(http.GetBaseURL(), Url("/status?code=500"));
}

// A refusal is a failed transfer with the server's status, and its body (an
// error document) still reaches the stream.
TEST_F(CurlHttpTest, ErrorStatusFailsWithTheStatusAndKeepsTheBody) {
    for (int code : {403, 404, 500}) {
        SCOPED_TRACE(code);
        CurlHTTP http(Url("/status?code=" + std::to_string(code)));
        wxMemoryOutputStream out;
        EXPECT_FALSE(http.Get(out));
        EXPECT_EQ(http.GetResponseCode(), code);
        EXPECT_EQ(Bytes(out), "status " + std::to_string(code));
        EXPECT_FALSE(http.GetErrorString().empty());
        // The detailed text has to contain the status number, so that a user's report tells a 403
        // from a 404.
        EXPECT_NE(Utf8(http.GetDetailedErrorString()).find(std::to_string(code)), std::string::npos);
    }
}

TEST_F(CurlHttpTest, NothingAnsweringGivesCodeZero) {
    CurlHTTP http(wxString::Format("http://127.0.0.1:%d/", testsupport::UnusedLoopbackPort()));
    wxMemoryOutputStream out;
    EXPECT_FALSE(http.Get(out));
    // Without any HTTP response there is no status, and 0 tells this case from a refusal by the
    // server.
    EXPECT_EQ(http.GetResponseCode(), 0);
    // The short error string is libcurl's fixed text for its error code, so this and the similar
    // comparisons below depend on the library's wording.
    EXPECT_EQ(http.GetErrorString(), "Couldn't connect to server");
    EXPECT_FALSE(http.GetDetailedErrorString().empty());
}

TEST_F(CurlHttpTest, UserAgentIsSent) {
    CurlHTTP http(Url("/agent"));
    http.SetUserAgent("libcurl-agent/7.50.3");
    wxMemoryOutputStream out;
    ASSERT_TRUE(http.Get(out));
    EXPECT_EQ(Bytes(out), "libcurl-agent/7.50.3");
}

// Fields go out as one multipart form, in order, as UTF-8; the clear flag
// drops what was added before.
TEST_F(CurlHttpTest, PostSendsTheFormAsMultipart) {
    CurlHTTP http(Url("/echo"));
    // Two calls in a row pass the clear flag: the second drops "stale" and starts the form again
    // with "fingerprint". The later calls pass false and append.
    ASSERT_TRUE(http.AddFormW(true, "stale", "dropped by the next clear"));
    ASSERT_TRUE(http.AddFormW(true, "fingerprint", "0123456789abcdef0123456789abcdef"));
    ASSERT_TRUE(http.AddFormW(false, "file", wxString::FromUTF8("Grüße °C.zip")));
    ASSERT_TRUE(http.AddFormW(false, "md", "42"));
    wxMemoryOutputStream out;
    ASSERT_TRUE(http.Post(out));
    EXPECT_EQ(http.GetResponseCode(), 200);
    const std::string echo = Bytes(out);
    // rfind with position 0 can match only at the start, so this is a "starts with" test: the echo
    // begins with the content type of the request.
    EXPECT_EQ(echo.rfind("multipart/form-data; boundary=", 0), 0u) << echo;
    EXPECT_EQ(echo.find("stale"), std::string::npos);
    // The value must follow the name after one blank line, so a part that carried a file name or a
    // content type of its own would not match.
    const size_t fingerprint = echo.find("name=\"fingerprint\"\r\n\r\n0123456789abcdef0123456789abcdef\r\n");
    // The literal is split because a hex escape takes in all hex digits that follow: the "e" after
    // \x9F and the "C" after \xB0 would otherwise become part of the escape.
    const size_t file = echo.find("name=\"file\"\r\n\r\nGr\xC3\xBC\xC3\x9F"
                                  "e \xC2\xB0"
                                  "C.zip\r\n");
    const size_t md = echo.find("name=\"md\"\r\n\r\n42\r\n");
    ASSERT_NE(fingerprint, std::string::npos) << echo;
    ASSERT_NE(file, std::string::npos) << echo;
    ASSERT_NE(md, std::string::npos) << echo;
    // The three offsets into the echo must rise, which proves that the fields were sent in the
    // order they were added.
    EXPECT_LT(fingerprint, file);
    EXPECT_LT(file, md);

    wxString error;
    // A field without a name is refused, and the reason is put into the optional last argument.
    EXPECT_FALSE(http.AddFormW(false, "", "value", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(CurlHttpTest, PostWithoutFieldsSendsAnEmptyBody) {
    CurlHTTP http(Url("/echo"));
    wxMemoryOutputStream out;
    ASSERT_TRUE(http.Post(out));
    // The echo separates what it says about the request from the body by an empty line. If that
    // separator starts two characters before the end, nothing follows it, so the body was empty.
    EXPECT_EQ(Bytes(out).find("\n\n"), Bytes(out).size() - 2);
}

TEST_F(CurlHttpTest, PostIntoAFile) {
    testsupport::TempDir dir;
    CurlHTTP http(Url("/echo"));
    http.AddFormW(true, "type", "question");
    // This overload takes a path and writes the answer to that file instead of a stream.
    ASSERT_TRUE(http.Post(wxString(dir.File("answer.txt").string())));
    EXPECT_NE(testsupport::ReadFileBytes(dir.File("answer.txt")).find("question"), std::string::npos);

    // A refused request leaves the service's answer in the file.
    CurlHTTP refused(Url("/status?code=403"));
    EXPECT_FALSE(refused.Post(wxString(dir.File("error.txt").string())));
    EXPECT_EQ(refused.GetResponseCode(), 403);
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File("error.txt")), "status 403");
}

// The answer can't be kept: reported as a failure, never as success.
TEST_F(CurlHttpTest, PostIntoAFileThatCannotBeWrittenFails) {
    testsupport::TempDir dir;
    // The first two paths can't be opened as a file for writing. /dev/full can be opened, but
    // writing to it fails with "no space left", so both kinds of failure are covered.
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing folder", dir.File("missing/answer.txt").string()},
        {"folder", dir.Path().string()},
        {"full disk", "/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurlHTTP http(Url("/bytes?n=100000"));
        EXPECT_FALSE(http.Post(wxString(c.path)));
        // The same error is expected for a file that can't be opened as for one that can't be
        // written, so a caller has one case to handle.
        EXPECT_EQ(http.GetErrorString(), "Failed writing received data to disk/application");
        EXPECT_FALSE(http.GetDetailedErrorString().empty());
    }
}

// A proxy named in the environment is never used unless asked for: the
// variables point at a port where nothing listens.
TEST_F(CurlHttpTest, NoProxyIsSetExplicitly) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort());
    // Both spellings of the names are set, so the result doesn't depend on which of them libcurl
    // reads. The no_proxy pair has no value, because an exception for the loopback address would
    // let the request go direct and hide a proxy that was used.
    nettest::ScopedEnv env(nettest::ScopedEnv::Values{{"http_proxy", dead},
                                                      {"HTTP_PROXY", dead},
                                                      {"https_proxy", dead},
                                                      {"HTTPS_PROXY", dead},
                                                      {"all_proxy", dead},
                                                      {"ALL_PROXY", dead},
                                                      {"no_proxy", std::nullopt},
                                                      {"NO_PROXY", std::nullopt}});
    {
        CurlHTTP http(Url("/bytes?n=20"));
        wxMemoryOutputStream out;
        // Through the dead proxy this would fail, so success means that the request went straight
        // to the server.
        EXPECT_TRUE(http.Get(out));
        EXPECT_EQ(Bytes(out), PatternBytes(20));
    }
    {
        // A proxy switched on without a host goes direct as well.
        CurlHTTP http(Url("/bytes?n=20"));
        http.UseProxy(true);
        wxMemoryOutputStream out;
        EXPECT_TRUE(http.Get(out));
    }
    {
        // The same variables do reach a request that asks for that proxy.
        CurlHTTP http(Url("/bytes?n=20"));
        http.UseProxy(true);
        http.SetProxyHost(wxString::FromUTF8(dead));
        wxMemoryOutputStream out;
        // The counterpart to the two blocks above: the server itself would answer, so a failure
        // with code 0 shows that the request really went to the proxy.
        EXPECT_FALSE(http.Get(out));
        EXPECT_EQ(http.GetResponseCode(), 0);
    }
}

TEST_F(CurlHttpTest, SchemesOtherThanHttpAreRefused) {
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.File("secret.txt"), "local file");
    // The file exists, so a refusal can't be blamed on a missing one. The other two addresses
    // would fail anyway, but with a connection error; the text expected below shows that the
    // scheme was refused first.
    for (const std::string& url : {"file://" + dir.File("secret.txt").string(), std::string("ftp://127.0.0.1:1/x"),
                                   std::string("gopher://127.0.0.1:1/x")}) {
        SCOPED_TRACE(url);
        CurlHTTP http(wxString::FromUTF8(url));
        wxMemoryOutputStream out;
        EXPECT_FALSE(http.Get(out));
        EXPECT_EQ(http.GetErrorString(), "Unsupported protocol");
        EXPECT_EQ(out.GetLength(), 0);
    }
}

TEST_F(CurlHttpTest, AddressWithoutSchemeIsReadAsHttp) {
    const std::string url = m_server->Url("/bytes?n=5");
    CurlHTTP http(wxString::FromUTF8(url.substr(url.find("//") + 2)));
    wxMemoryOutputStream out;
    EXPECT_TRUE(http.Get(out));
    EXPECT_EQ(Bytes(out), PatternBytes(5));
}

// ---- Timeouts -------------------------------------------------------------------

TEST_F(CurlHttpTest, LowSpeedTimeoutEndsATransferThatStalls) {
    // Nothing of the body comes (the speed is measured as an average over the
    // last seconds, so a first burst of data would delay the timeout).
    CurlHTTP http(Url("/stall?n=0"));
    http.SetLowSpeedTimeout(1);
    wxMemoryOutputStream out;
    const auto start = Clock::now();
    EXPECT_FALSE(http.Get(out));
    // The bound is far above the one second that was set, so a slow machine passes, while a
    // transfer that goes on waiting does not.
    EXPECT_LT(SecondsSince(start), 10.0);
    EXPECT_EQ(http.GetErrorString(), "Timeout was reached");
    EXPECT_EQ(http.GetResponseCode(), 200); // the headers had come
    EXPECT_EQ(out.GetLength(), 0);
}

TEST_F(CurlHttpTest, LimitEndsATransferThatTakesTooLong) {
    CurlHTTP http(Url("/hang"));
    wxMemoryOutputStream out;
    const auto start = Clock::now();
    // The empty path keeps the base address, and the last argument limits this one transfer to a
    // second.
    EXPECT_FALSE(http.Get(out, wxString(), 1));
    EXPECT_LT(SecondsSince(start), 10.0);
    EXPECT_EQ(http.GetErrorString(), "Timeout was reached");
    // Unlike the stalled transfer above, no headers came before the limit, so there is no status
    // to report.
    EXPECT_EQ(http.GetResponseCode(), 0);
}

// A server that drips its body (2 bytes a second, above the low-speed
// limit) is ended by the session's overall time limit.
TEST_F(CurlHttpTest, TimeLimitEndsATransferThatDrips) {
    // 40 bytes at 2 a second would take about 20 seconds, so a limit of one second ends the
    // transfer after the first few bytes.
    CurlHTTP http(Url("/drip?n=40&rate=2"));
    http.SetTimeLimit(1);
    wxMemoryOutputStream out;
    EXPECT_FALSE(http.Get(out));
    EXPECT_EQ(http.GetErrorString(), "Timeout was reached");
    EXPECT_LT(out.GetLength(), 40);
}

// A body is written up to the size limit and no further: one announced
// larger is refused before it comes, one without an announced length when it
// crosses the limit.
TEST_F(CurlHttpTest, SizeLimitEndsABodyThatIsTooLarge) {
    constexpr long long kLimit = 1024 * 1024;
    struct Case {
        const char* name;
        std::string path;
        bool fits;
    } cases[] = {
        {"announced at the limit", "/bytes?n=" + std::to_string(kLimit), true},
        {"announced one byte more", "/bytes?n=" + std::to_string(kLimit + 1), false},
        {"endless, no length announced", "/endless", false},
    };
    // The limit itself still fits: 1048576 announced bytes pass and 1048577 are refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurlHTTP http(Url(c.path));
        http.SetSizeLimit(kLimit);
        wxMemoryOutputStream out;
        EXPECT_EQ(http.Get(out), c.fits);
        // The status is 200 in the refused cases too, because the headers come before the body is
        // judged. A caller therefore has to go by the result of Get, not by the status.
        EXPECT_EQ(http.GetResponseCode(), 200);
        // For the endless body this means that the piece crossing the limit must not be written in
        // a way that takes the stream past it.
        EXPECT_LE(out.GetLength(), kLimit);
        if (c.fits) {
            EXPECT_EQ(Bytes(out), PatternBytes(kLimit));
        } else {
            EXPECT_EQ(http.GetErrorString(), "Maximum file size exceeded");
            EXPECT_NE(Utf8(http.GetDetailedErrorString()).find(std::to_string(kLimit)), std::string::npos);
        }
    }
}

// A listener whose queue is full and never accepts: the kernel drops further
// connection attempts, so the connection never completes.
TEST(CurlTimeoutTest, ConnectionTimeoutEndsAConnectionThatNeverCompletes) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The port was left at 0, so the system picked a free one at bind. It is read back here for
    // the connections below.
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    std::vector<int> fillers;
    // Even with a backlog of 0 Linux queues a connection, so several are opened to make sure that
    // the queue is full.
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise hold up the
        // test itself. Its result is ignored, since a connection still in progress is expected
        // here.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    // Gives the loopback handshakes time to fill the queue before the session under test tries to
    // connect.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // The port is stored in network byte order. Without ntohs, 8080 (0x1F90) would read as 36895
    // (0x901F) on a little-endian machine.
    CurlHTTP http(wxString::Format("http://127.0.0.1:%d/", ntohs(address.sin_port)));
    http.SetConnectionTimeout(1);
    // Longer than the connection timeout, so that the latter is the first to run out.
    http.SetLowSpeedTimeout(3);
    wxMemoryOutputStream out;
    const auto start = Clock::now();
    EXPECT_FALSE(http.Get(out));
    const double seconds = SecondsSince(start);
    // The lower bound shows that the session waited for its timeout and was not refused at once;
    // 0.9 leaves some room for timer rounding.
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(http.GetErrorString(), "Timeout was reached");
    EXPECT_NE(Utf8(http.GetDetailedErrorString()).find("Failed to connect"), std::string::npos)
        << Utf8(http.GetDetailedErrorString());
    EXPECT_EQ(http.GetResponseCode(), 0);
    for (int fd : fillers) close(fd);
    close(listener);
}

// ---- Events -----------------------------------------------------------------------

TEST_F(CurlHttpTest, EventsFollowTheFlags) {
    // The flags and threadTransfer are the input, beginEnd and progress the events expected from
    // them. The last two cases differ only in how the events are delivered, so they must give the
    // same records.
    struct Case {
        const char* name;
        long flags;
        bool threadTransfer;
        bool beginEnd;
        bool progress;
    } cases[] = {
        {"none", 0, false, false, false},
        {"begin and end", CurlSendBeginEndEvents, false, true, false},
        {"progress", CurlSendProgressEvents, false, false, true},
        {"all, processed at once", CurlSendBeginEndEvents | CurlSendProgressEvents, false, true, true},
        {"all, queued", CurlSendBeginEndEvents | CurlSendProgressEvents, true, true, true},
    };
    const size_t size = 2000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new handler for each case, so that the counts below start from nothing.
        nettest::RecordingHandler handler;
        CurlHTTP http(Url("/bytes?n=" + std::to_string(size)), "", "", &handler, 77, c.flags);
        // Has to be set before Get, since it decides whether the events are handled during the
        // transfer or queued for the event loop.
        http.m_threadTransfer = c.threadTransfer;
        wxCountingOutputStream out; // only the events matter here
        ASSERT_TRUE(http.Get(out));
        EXPECT_EQ(out.GetLength(), static_cast<wxFileOffset>(size));
        if (c.threadTransfer) {
            // Queued: nothing has been handled yet.
            EXPECT_TRUE(handler.ends.empty());
            // Waits for the end event because it is the last one of a transfer: once it is
            // handled, the begin and progress events queued before it have been handled too. The
            // wait gives up after 2000 ms.
            nettest::PumpUntil([&] { return !handler.ends.empty(); }, 2000);
        }
        EXPECT_EQ(handler.begins.size(), c.beginEnd ? 1u : 0u);
        ASSERT_EQ(handler.ends.size(), c.beginEnd ? 1u : 0u);
        if (c.beginEnd) {
            EXPECT_EQ(handler.begins[0], http.GetURL());
            EXPECT_EQ(handler.ends[0], std::make_pair(200L, true));
        }
        EXPECT_EQ(!handler.progress.empty(), c.progress);
        if (c.progress) {
            // Rising, ending with everything received.
            for (size_t i = 1; i < handler.progress.size(); ++i)
                EXPECT_GT(handler.progress[i].first, handler.progress[i - 1].first);
            // Both numbers of the last progress event, received and total, must equal the size of
            // the body, so a progress bar ends full.
            EXPECT_EQ(handler.progress.back().first, static_cast<long long>(size));
            EXPECT_EQ(handler.progress.back().second, static_cast<long long>(size));
        }
        for (int id : handler.ids) EXPECT_EQ(id, 77);
    }
}

TEST_F(CurlHttpTest, EndEventOfAFailedTransferCarriesItsStatus) {
    nettest::RecordingHandler handler;
    CurlHTTP http(Url("/status?code=404"), "", "", &handler, 1, CurlSendBeginEndEvents);
    wxMemoryOutputStream out;
    EXPECT_FALSE(http.Get(out));
    ASSERT_EQ(handler.ends.size(), 1u);
    // The pair holds the status and the success flag, so a handler can tell a refusal from a
    // finished download without asking the session.
    EXPECT_EQ(handler.ends[0], std::make_pair(404L, false));
}

// ---- Verbose log --------------------------------------------------------------------

TEST_F(CurlHttpTest, VerboseLogShowsTheExchangeWithoutLoginHeaders) {
    CurlHTTP http(Url("/bytes?n=10"), "user-name", "server-Pa55word");
    http.SetVerbose(true);
    wxMemoryOutputStream out;
    ASSERT_TRUE(http.Get(out));
    // The text put in beforehand shows that GetVerboseString appends to the log and does not
    // replace it.
    wxString log = "before\n";
    ASSERT_TRUE(http.GetVerboseString(log));
    const std::string text = Utf8(log);
    EXPECT_EQ(text.rfind("before\n", 0), 0u);
    EXPECT_NE(text.find("> GET /bytes?n=10 HTTP/1.1"), std::string::npos) << text;
    EXPECT_NE(text.find("< HTTP/1.1 200 OK"), std::string::npos) << text;
    EXPECT_NE(text.find("> Authorization: [removed]"), std::string::npos) << text;
    // The password is looked for as plain text and as base64, because Basic authentication merely
    // encodes the login and anyone could decode it from a log.
    EXPECT_EQ(text.find("server-Pa55word"), std::string::npos);
    EXPECT_EQ(text.find("dXNlci1uYW1lOnNlcnZlci1QYTU1d29yZA"), std::string::npos); // base64 of the login

    CurlHTTP quiet(Url("/bytes?n=10"));
    ASSERT_TRUE(quiet.Get(out));
    wxString none;
    // Without SetVerbose there is no log: the call returns false and leaves the string as it was.
    EXPECT_FALSE(quiet.GetVerboseString(none));
    EXPECT_TRUE(none.empty());
}

// ---- HTTPS --------------------------------------------------------------------------

class CurlHttpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        // The certificate must exist before the server starts with it, and || keeps that order: if
        // making it fails, the server isn't started. Either step leaves its explanation in reason.
        if (!testsupport::MakeTestCertificate(m_dir.Path(), "DNS:localhost,IP:127.0.0.1", m_certificate, reason) ||
            !m_server.Start(m_dir.Path(), reason, &m_certificate))
            AQUA_SERVER_UNAVAILABLE(reason);
    }
    wxString Url(const std::string& path) const { return wxString::FromUTF8(m_server.Url(path)); }

    // Members are destroyed in reverse order, so the folder with the certificate outlives the
    // server that was started with it.
    testsupport::TempDir m_dir;
    testsupport::TestCertificate m_certificate;
    testsupport::LoopbackHttpServer m_server;
};

TEST_F(CurlHttpsTest, CertificateIsVerified) {
    {
        // Not signed by anyone the system trusts.
        CurlHTTP http(Url("/bytes?n=100"));
        wxMemoryOutputStream out;
        EXPECT_FALSE(http.Get(out));
        // The handshake fails before a request is sent, so there is neither a status nor a body.
        EXPECT_EQ(http.GetResponseCode(), 0);
        EXPECT_EQ(out.GetLength(), 0);
        EXPECT_NE(Utf8(http.GetDetailedErrorString()).find("certificate"), std::string::npos)
            << Utf8(http.GetDetailedErrorString());
    }
    {
        CurlHTTP http(Url("/bytes?n=100"));
        // Makes the test certificate itself the trusted authority. Nothing else differs from the
        // block above, so the success comes from this setting.
        http.SetCAInfo(wxString(m_certificate.certificate.string()));
        wxMemoryOutputStream out;
        EXPECT_TRUE(http.Get(out)) << Utf8(http.GetDetailedErrorString());
        EXPECT_EQ(Bytes(out), PatternBytes(100));
    }
}

TEST_F(CurlHttpsTest, CertificateOfAnotherHostIsRefused) {
    testsupport::TempDir other;
    testsupport::TestCertificate elsewhere;
    std::string reason;
    ASSERT_TRUE(testsupport::MakeTestCertificate(other.Path(), "DNS:elsewhere.invalid", elsewhere, reason)) << reason;
    testsupport::LoopbackHttpServer server;
    if (!server.Start(other.Path(), reason, &elsewhere)) AQUA_SERVER_UNAVAILABLE(reason);
    CurlHTTP http(wxString::FromUTF8(server.Url("/bytes?n=10")));
    // The certificate is trusted here, which leaves the host name as the one reason to refuse: it
    // was issued for elsewhere.invalid, while the address names localhost.
    http.SetCAInfo(wxString(elsewhere.certificate.string()));
    wxMemoryOutputStream out;
    EXPECT_FALSE(http.Get(out));
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_NE(Utf8(http.GetDetailedErrorString()).find("localhost"), std::string::npos)
        << Utf8(http.GetDetailedErrorString());
}

TEST_F(CurlHttpsTest, FormPostOverHttps) {
    CurlHTTP http(Url("/echo"));
    http.SetCAInfo(wxString(m_certificate.certificate.string()));
    http.AddFormW(true, "type", "support");
    http.AddFormW(false, "message", "line one\nline two");
    wxMemoryOutputStream out;
    ASSERT_TRUE(http.Post(out)) << Utf8(http.GetDetailedErrorString());
    // The single newline inside the value must arrive unchanged, not turned into the CRLF that
    // multipart uses between its own lines.
    EXPECT_NE(Bytes(out).find("name=\"message\"\r\n\r\nline one\nline two\r\n"), std::string::npos);
}

// ---- FTP ------------------------------------------------------------------------------

class CurlFtpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The served files get a folder of their own below m_dir, and m_dir itself is passed to
        // Start separately.
        std::filesystem::create_directory(m_dir.File("root"));
        testsupport::WriteFileBytes(m_dir.File("root") / "data.bin", PatternBytes(700000));
        std::string reason;
        if (!m_server.Start(m_dir.File("root"), "tester", "ftp-Secret", m_dir.Path(), reason))
            AQUA_SERVER_UNAVAILABLE(reason);
    }
    // The path follows the port directly, so it has to begin with a slash.
    wxString Url(const std::string& path) const {
        return wxString::Format("ftp://127.0.0.1:%d%s", m_server.Port(), wxString::FromUTF8(path));
    }

    testsupport::TempDir m_dir;
    testsupport::LoopbackFtpServer m_server;
};

TEST_F(CurlFtpTest, GetWritesTheFile) {
    CurlFTP ftp(Url("/data.bin"), "tester", "ftp-Secret");
    wxMemoryOutputStream out;
    ASSERT_TRUE(ftp.Get(out)) << Utf8(ftp.GetDetailedErrorString());
    // For FTP the response code is the server's last reply: 226 closes the data connection after a
    // complete transfer. Code that tests for 200 as with HTTP would take this for a failure.
    EXPECT_EQ(ftp.GetResponseCode(), 226);
    EXPECT_EQ(Bytes(out), PatternBytes(700000));
}

TEST_F(CurlFtpTest, FailuresCarryTheReplyCode) {
    struct Case {
        const char* name;
        const char* password;
        const char* path;
        long code;
    } cases[] = {
        {"wrong password", "wrong", "/data.bin", 530},
        {"missing file", "ftp-Secret", "/missing.bin", 550},
    };
    // Each case has a single fault: the wrong password asks for a file that exists, and the
    // missing file is asked for with the right login. So 530 can come only from the login and 550
    // only from the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurlFTP ftp(Url(c.path), "tester", c.password);
        wxMemoryOutputStream out;
        EXPECT_FALSE(ftp.Get(out));
        EXPECT_EQ(ftp.GetResponseCode(), c.code);
        EXPECT_FALSE(ftp.GetErrorString().empty());
    }
}

TEST_F(CurlFtpTest, FtpSessionRefusesHttp) {
    CurlFTP ftp("http://127.0.0.1:1/");
    wxMemoryOutputStream out;
    EXPECT_FALSE(ftp.Get(out));
    // The counterpart to the scheme test for HTTP sessions. Nothing is expected to answer on port
    // 1, but the text shows that the scheme was refused and not the connection.
    EXPECT_EQ(ftp.GetErrorString(), "Unsupported protocol");
}

} // namespace
