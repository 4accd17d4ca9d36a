// Transfers through a real proxy on loopback (tinyproxy run in the
// foreground by the test), with and without authentication, to HTTP and HTTPS
// servers started by the test.
#include "network_test_support.h"

#include <aquagui/network/curl.h>

#include <gtest/gtest.h>
#include <log_capture.h>
#include <testsupport/loopback_servers.h>
#include <testsupport/paths.h>

#include <wx/log.h>
#include <wx/mstream.h>

namespace {

using nettest::Bytes;
using nettest::Utf8;
using testsupport::PatternBytes;

constexpr const char* kUser = "puser";
constexpr const char* kPassword = "proxy-Pa55word";
constexpr const char* kPasswordBase64 = "cHVzZXI6cHJveHktUGE1NXdvcmQ"; // of "puser:proxy-Pa55word"

struct Servers {
    testsupport::TempDir dir;
    testsupport::TestCertificate certificate;
    testsupport::LoopbackHttpServer http;
    testsupport::LoopbackHttpServer https;
    testsupport::LoopbackProxy authenticating;
    testsupport::LoopbackProxy open;
    std::string failure;

    Servers() {
        std::filesystem::create_directory(dir.File("auth"));
        std::filesystem::create_directory(dir.File("open"));
        std::string reason;
        if (!testsupport::MakeTestCertificate(dir.Path(), "DNS:localhost,IP:127.0.0.1", certificate, reason) ||
            !http.Start(dir.Path(), reason) || !https.Start(dir.Path(), reason, &certificate))
            failure = reason;
        else if (!authenticating.Start(dir.File("auth"), kUser, kPassword, reason))
            failure = reason;
        else if (!open.Start(dir.File("open"), "", "", reason))
            failure = reason;
    }
};

class CurlProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        static Servers servers; // started on first use, stopped at the end of the process
        if (!servers.failure.empty()) AQUA_SERVER_UNAVAILABLE(servers.failure);
        s = &servers;
    }

    struct Target {
        const char* name;
        bool https;
    };
    static constexpr Target kTargets[] = {{"http", false}, {"https tunnel", true}};

    std::unique_ptr<CurlHTTP> Request(const Target& target, const std::string& path) {
        auto request = std::make_unique<CurlHTTP>(wxString::FromUTF8((target.https ? s->https : s->http).Url(path)));
        request->SetCAInfo(wxString(s->certificate.certificate.string()));
        return request;
    }
    static void ThroughProxy(CurlBase& request, const testsupport::LoopbackProxy& proxy,
                             const wxString& host = "127.0.0.1") {
        request.UseProxy(true);
        request.SetProxyHost(host);
        request.SetProxyPort(proxy.Port());
    }

    Servers* s = nullptr;
};

// The proxy's refusal comes back as its status: 407 when no login was sent,
// also when it refuses the tunnel to an HTTPS server (where the server itself
// never answers). This proxy answers a wrong login with 401.
TEST_F(CurlProxyTest, ProxyWantingALoginAnswersWithItsStatus) {
    struct Login {
        const char* name;
        bool given;
        const char* password;
        long code;
    } logins[] = {{"no login", false, "", 407}, {"wrong password", true, "wrong", 401}, {"empty login", true, "", 401}};
    for (const Target& target : kTargets) {
        for (const Login& login : logins) {
            SCOPED_TRACE(std::string(target.name) + ", " + login.name);
            auto request = Request(target, "/bytes?n=10");
            ThroughProxy(*request, s->authenticating);
            if (login.given) {
                request->SetProxyUsername(login.password[0] ? kUser : "");
                request->SetProxyPassword(login.password);
            }
            wxMemoryOutputStream out;
            EXPECT_FALSE(request->Get(out));
            EXPECT_EQ(request->GetResponseCode(), login.code);
            EXPECT_FALSE(request->GetErrorString().empty());
        }
    }
}

TEST_F(CurlProxyTest, LoginCarriesTheTransfer) {
    // The proxy may be named by address or by host name, with a scheme or
    // without.
    for (const wxString host : {"127.0.0.1", "localhost", "http://localhost"}) {
        for (const Target& target : kTargets) {
            SCOPED_TRACE(Utf8(host) + ", " + target.name);
            auto request = Request(target, "/bytes?n=300000");
            ThroughProxy(*request, s->authenticating, host);
            request->SetProxyUsername(kUser);
            request->SetProxyPassword(kPassword);
            wxMemoryOutputStream out;
            EXPECT_TRUE(request->Get(out)) << Utf8(request->GetDetailedErrorString());
            EXPECT_EQ(request->GetResponseCode(), 200);
            EXPECT_EQ(Bytes(out), PatternBytes(300000));
        }
    }
    const std::string log = s->authenticating.Log();
    EXPECT_NE(log.find("GET " + s->http.Url("/bytes?n=300000")), std::string::npos) << log;
    EXPECT_NE(log.find("CONNECT localhost:" + std::to_string(s->https.Port())), std::string::npos) << log;
}

// The form survives the proxy's first refusal: it is sent again with the login.
TEST_F(CurlProxyTest, FormPostThroughTheProxy) {
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.name);
        auto request = Request(target, "/echo");
        ThroughProxy(*request, s->authenticating);
        request->SetProxyUsername(kUser);
        request->SetProxyPassword(kPassword);
        request->AddFormW(true, "fingerprint", "00112233445566778899aabbccddeeff");
        request->AddFormW(false, "md", "7");
        wxMemoryOutputStream out;
        ASSERT_TRUE(request->Post(out)) << Utf8(request->GetDetailedErrorString());
        const std::string echo = Bytes(out);
        EXPECT_NE(echo.find("name=\"fingerprint\"\r\n\r\n00112233445566778899aabbccddeeff\r\n"), std::string::npos)
            << echo;
        EXPECT_NE(echo.find("name=\"md\"\r\n\r\n7\r\n"), std::string::npos) << echo;
    }
}

TEST_F(CurlProxyTest, ProxyWithoutAuthenticationNeedsNoLogin) {
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.name);
        auto request = Request(target, "/bytes?n=1000");
        ThroughProxy(*request, s->open);
        wxMemoryOutputStream out;
        EXPECT_TRUE(request->Get(out)) << Utf8(request->GetDetailedErrorString());
        EXPECT_EQ(Bytes(out), PatternBytes(1000));
    }
    const std::string log = s->open.Log();
    EXPECT_NE(log.find("GET " + s->http.Url("/bytes?n=1000")), std::string::npos) << log;
    EXPECT_NE(log.find("CONNECT localhost:" + std::to_string(s->https.Port())), std::string::npos) << log;
}

// Neither the verbose log of a session nor anything that reaches the
// toolkit's log shows the proxy password or the header that carries it.
TEST_F(CurlProxyTest, ProxyPasswordNeverReachesALog) {
    testsupport::LogCapture capture;
    const wxLogLevel level = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    wxString verbose;
    for (const Target& target : kTargets) {
        for (const char* password : {kPassword, "wrong"}) {
            SCOPED_TRACE(target.name);
            auto request = Request(target, "/bytes?n=10");
            ThroughProxy(*request, s->authenticating);
            request->SetProxyUsername(kUser);
            request->SetProxyPassword(password);
            request->SetVerbose(true);
            wxMemoryOutputStream out;
            request->Get(out);
            EXPECT_TRUE(request->GetVerboseString(verbose));
        }
    }
    wxLog::FlushActive();
    wxLog::SetLogLevel(level);
    const std::string text = Utf8(verbose);
    // The login was sent (the proxy let the transfers through) and shows
    // only with its value removed.
    EXPECT_NE(text.find("> Proxy-Authorization: [removed]"), std::string::npos) << text;
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    EXPECT_EQ(text.find(kPasswordBase64), std::string::npos);
    for (const wxString& message : capture.Messages()) {
        EXPECT_EQ(Utf8(message).find(kPassword), std::string::npos) << Utf8(message);
        EXPECT_EQ(Utf8(message).find(kPasswordBase64), std::string::npos) << Utf8(message);
    }
}

// A proxy that offers Digest besides Basic gets Digest: the password is not
// sent in clear. (The loopback server plays the proxy here; it reports the
// scheme it was answered with.)
TEST(CurlProxyLoginTest, StrongerLoginThanBasicIsChosen) {
    testsupport::TempDir dir;
    testsupport::LoopbackHttpServer proxy;
    std::string reason;
    if (!proxy.Start(dir.Path(), reason)) AQUA_SERVER_UNAVAILABLE(reason);
    CurlHTTP request("http://update.example.invalid/file.zip");
    request.UseProxy(true);
    request.SetProxyHost("127.0.0.1");
    request.SetProxyPort(proxy.Port());
    request.SetProxyUsername(kUser);
    request.SetProxyPassword(kPassword);
    request.SetVerbose(true);
    wxMemoryOutputStream out;
    ASSERT_TRUE(request.Get(out)) << Utf8(request.GetDetailedErrorString());
    EXPECT_EQ(Bytes(out), "Digest");
    wxString log;
    request.GetVerboseString(log);
    EXPECT_NE(Utf8(log).find("> Proxy-Authorization: [removed]"), std::string::npos) << Utf8(log);
    EXPECT_EQ(Utf8(log).find("Digest username"), std::string::npos) << Utf8(log);
}

} // namespace
