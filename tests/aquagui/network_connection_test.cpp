// The connection test against loopback servers: direct, through the stored
// proxy, through the system's proxy (the environment's, as libproxy reports
// it), with a proxy login; what is stored afterwards; and the same checks on
// the worker thread.
#include "network_site_support.h"

#include <aquagui/network/network.h>
#include <aquagui/network/test_connection_thread.h>
#include <aquaproject/cryptor.h>

#include <gtest/gtest.h>

namespace {

using nettest::kProxyPassword;
using nettest::kProxyUser;
using nettest::ScopedEnv;
using nettest::Utf8;

const char* const kNineSettings[] = {"proxy.use",          "proxy.server.http",  "proxy.port.http",
                                     "proxy.protocol.all", "proxy.server.https", "proxy.port.https",
                                     "proxy.auth",         "proxy.user",         "proxy.pswd"};

class ConnectionTest : public nettest::SiteTest {
protected:
    /// The stored texts of the nine settings.
    std::map<std::string, std::string> StoredSettings() const {
        std::map<std::string, std::string> values;
        for (const char* name : kNineSettings) values[name] = Stored(name);
        return values;
    }
    /// The connection-test host is a loopback port where nothing listens:
    /// only a proxy reaches it.
    void TestHostUnreachable() const {
        NetworkSiteSettings sites = Network::GetSiteSettings();
        sites.connectionTestHost = wxString::FromUTF8("127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()));
        Network::SetSiteSettings(sites);
    }
    /// The environment names this loopback proxy for both schemes.
    static std::unique_ptr<ScopedEnv> SystemProxy(int port) {
        const std::string proxy = "http://127.0.0.1:" + std::to_string(port);
        return std::make_unique<ScopedEnv>(ScopedEnv::Values{{"http_proxy", proxy}, {"https_proxy", proxy}});
    }
};

TEST_F(ConnectionTest, DirectSuccessIsRememberedAndStoresNothing) {
    wxString error;
    const long before = SiteRequests();
    EXPECT_TRUE(Network::TestConnection(false, false, &error));
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(SiteRequests(), before + 2) << "one check, then the count request";
    // Verified: the next test makes no request.
    EXPECT_TRUE(Network::TestConnection(true, false, &error));
    EXPECT_EQ(SiteRequests(), before + 3);
    // A first check answered 200 stores nothing, not even settings never written.
    for (const auto& [name, value] : StoredSettings()) EXPECT_EQ(value, "") << name;

    // testOnly runs the checks although verified, and leaves the flag set.
    EXPECT_TRUE(Network::TestConnection(false, true, &error));
    EXPECT_EQ(SiteRequests(), before + 5);
}

TEST_F(ConnectionTest, TestOnlyNeitherVerifiesNorStores) {
    TestHostUnreachable();
    const auto system = SystemProxy(s->openProxy.Port());
    EXPECT_TRUE(Network::TestConnection(false, true, nullptr));
    for (const auto& [name, value] : StoredSettings()) EXPECT_EQ(value, "") << name;
    // Not verified: the next ordinary test checks again (and now stores).
    EXPECT_TRUE(Network::TestConnection(false, false, nullptr));
    EXPECT_EQ(Stored("proxy.use"), "true");
}

TEST_F(ConnectionTest, VerboseProtocolShowsTheSettingsAndEachCheckButNoPassword) {
    StoreProxy({{"proxy.use", "true"},
                {"proxy.server.http", "127.0.0.1"},
                {"proxy.port.http", Port(s->proxy)},
                {"proxy.protocol.all", "true"},
                {"proxy.auth", "true"},
                {"proxy.user", kProxyUser},
                {"proxy.pswd", Cryptor::EncryptString(kProxyPassword)}});
    wxString protocol;
    EXPECT_TRUE(Network::TestConnection(false, true, nullptr, true, &protocol));
    const std::string text = Utf8(protocol);
    const std::string head = "*** Delvaris TestConnection (SSPI): Current settings\n"
                             " - Proxy for HTTP: 127.0.0.1:" +
                             Port(s->proxy) +
                             "\n"
                             " - Proxy for HTTPS: Same proxy as for HTTP\n"
                             " - Proxy authentication for user: puser\n"
                             "*** Delvaris TestConnection: Network activity protocol\n"
                             "*** Delvaris TestConnection: Check with current settings\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find(" - cURL Msg short: "), std::string::npos);
    EXPECT_NE(text.find("connectiontest.html"), std::string::npos) << "the transfer log";
    EXPECT_EQ(text.find(kProxyPassword), std::string::npos);

    // Without verbose nothing is appended.
    wxString untouched = "kept";
    EXPECT_TRUE(Network::TestConnection(false, true, nullptr, false, &untouched));
    EXPECT_EQ(untouched, "kept");
}

TEST_F(ConnectionTest, StoredProxyCarriesTheCheck) {
    StoreProxy({{"proxy.use", "true"}, {"proxy.server.http", "127.0.0.1"}, {"proxy.port.http", Port(s->proxy)}});
    const auto before = StoredSettings();
    EXPECT_TRUE(Network::TestConnection(false, false, nullptr));
    EXPECT_NE(s->proxy.Log().find("connectiontest.html"), std::string::npos) << "the check went through the proxy";
    EXPECT_EQ(StoredSettings(), before);
}

// A temporary outage (nothing answers, no system proxy) reports "No network
// detected." and keeps the user's proxy settings as they were.
TEST_F(ConnectionTest, OutageKeepsTheStoredSettings) {
    TestHostUnreachable();
    StoreProxy({{"proxy.use", "true"},
                {"proxy.server.http", "127.0.0.1"},
                {"proxy.port.http", std::to_string(testsupport::UnusedLoopbackPort())},
                {"proxy.auth", "true"},
                {"proxy.user", kProxyUser},
                {"proxy.pswd", Cryptor::EncryptString(kProxyPassword)}});
    const auto before = StoredSettings();
    for (const bool testOnly : {false, true}) {
        SCOPED_TRACE(testOnly ? "test only" : "ordinary");
        wxString error;
        EXPECT_FALSE(Network::TestConnection(false, testOnly, &error));
        EXPECT_EQ(error, "No network detected.");
        EXPECT_EQ(StoredSettings(), before);
    }
}

TEST_F(ConnectionTest, UnexpectedStatusIsReported) {
    NetworkSiteSettings sites = Network::GetSiteSettings();
    // The stand-in proxy reached directly answers the page with 404.
    sites.connectionTestHost = wxString::FromUTF8("127.0.0.1:" + Port(s->openProxy) + "/missing");
    Network::SetSiteSettings(sites);
    wxString error;
    EXPECT_FALSE(Network::TestConnection(false, false, &error));
    EXPECT_EQ(error, "Unexpected HTTP error code: 404.");
    EXPECT_EQ(Stored("proxy.use"), "");
}

// The system's proxy serves both test URLs with the same address: it is
// stored once, for all protocols, with the proxy switched on.
TEST_F(ConnectionTest, SystemProxyIsFoundAndStored) {
    TestHostUnreachable();
    StoreProxy({{"proxy.server.https", "old.example"}, {"proxy.port.https", "3129"}});
    const auto system = SystemProxy(s->openProxy.Port());
    wxString error;
    EXPECT_TRUE(Network::TestConnection(false, false, &error)) << Utf8(error);
    EXPECT_EQ(Stored("proxy.use"), "true");
    EXPECT_EQ(Stored("proxy.server.http"), "127.0.0.1");
    EXPECT_EQ(Stored("proxy.port.http"), Port(s->openProxy));
    EXPECT_EQ(Stored("proxy.protocol.all"), "true");
    EXPECT_EQ(Stored("proxy.server.https"), "");
    EXPECT_EQ(Stored("proxy.port.https"), "");
    EXPECT_EQ(Stored("proxy.auth"), "false");
    // Verified now: no further check.
    const long before = SiteRequests();
    EXPECT_TRUE(Network::TestConnection(false, false, &error));
    EXPECT_EQ(SiteRequests(), before + 1);
}

// Without a system proxy the recheck goes direct; when that works, the
// stored proxy that failed is switched off.
TEST_F(ConnectionTest, DirectRecheckSwitchesADeadStoredProxyOff) {
    StoreProxy({{"proxy.use", "true"},
                {"proxy.server.http", "127.0.0.1"},
                {"proxy.port.http", std::to_string(testsupport::UnusedLoopbackPort())}});
    EXPECT_TRUE(Network::TestConnection(false, false, nullptr));
    EXPECT_EQ(Stored("proxy.use"), "false");
}

// The system's proxy wants a login: without a dialog the stored login is
// tried once; what worked is stored with the proxy and the login switched on,
// the password enciphered in full.
TEST_F(ConnectionTest, SystemProxyWantingALoginTakesTheStoredOne) {
    TestHostUnreachable();
    StoreProxy({{"proxy.user", kProxyUser}, {"proxy.pswd", Cryptor::EncryptString(kProxyPassword)}});
    const auto system = SystemProxy(s->loginProxy.Port());
    wxString protocol;
    EXPECT_TRUE(Network::TestConnection(false, false, nullptr, true, &protocol));
    EXPECT_NE(Utf8(protocol).find("Recheck with proxy"), std::string::npos);
    EXPECT_NE(Utf8(protocol).find("Check with proxy and authentication"), std::string::npos);
    EXPECT_EQ(Utf8(protocol).find(kProxyPassword), std::string::npos);
    EXPECT_EQ(Stored("proxy.use"), "true");
    EXPECT_EQ(Stored("proxy.auth"), "true");
    EXPECT_EQ(Stored("proxy.server.http"), "127.0.0.1");
    EXPECT_EQ(Stored("proxy.user"), kProxyUser);
    const std::string cipher = Stored("proxy.pswd");
    EXPECT_EQ(cipher.find(kProxyPassword), std::string::npos);
    EXPECT_EQ(Cryptor::DecryptString(cipher), kProxyPassword);
}

// The system's proxy refuses the stored login: nothing is stored, not even
// the proxy the recheck found, and the flag stays clear.
TEST_F(ConnectionTest, SystemProxyRefusingTheLoginStoresNothing) {
    TestHostUnreachable();
    StoreProxy({{"proxy.user", kProxyUser}, {"proxy.pswd", Cryptor::EncryptString("wrong")}});
    const auto before = StoredSettings();
    const auto system = SystemProxy(s->loginProxy.Port());
    wxString error;
    EXPECT_FALSE(Network::TestConnection(false, false, &error));
    EXPECT_EQ(error, "Proxy authentication failed. HTTP error: 407");
    EXPECT_EQ(StoredSettings(), before);
}

// A stored proxy that wants a login (407) gets the stored one; the proxy is
// then stored switched on, also where the stored settings said "off".
TEST_F(ConnectionTest, ProxyLoginCases) {
    struct Case {
        const char* name;
        const char* password;
        bool ok;
    } cases[] = {
        {"right login", kProxyPassword, true},
        {"wrong login", "wrong", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network::SetConnectionVerified(false);
        StoreProxy({{"proxy.use", "true"},
                    {"proxy.server.http", "127.0.0.1"},
                    {"proxy.port.http", Port(s->authProxy)},
                    {"proxy.protocol.all", "true"},
                    {"proxy.auth", "false"},
                    {"proxy.user", kProxyUser},
                    {"proxy.pswd", Cryptor::EncryptString(c.password)}});
        const auto before = StoredSettings();
        wxString error;
        EXPECT_EQ(Network::TestConnection(false, false, &error), c.ok);
        if (c.ok) {
            EXPECT_TRUE(error.empty());
            EXPECT_EQ(Stored("proxy.auth"), "true");
            EXPECT_EQ(Stored("proxy.use"), "true");
            EXPECT_EQ(Cryptor::DecryptString(Stored("proxy.pswd")), c.password);
        } else {
            EXPECT_TRUE(Utf8(error).starts_with("Proxy authentication failed. HTTP error: ")) << Utf8(error);
            EXPECT_EQ(StoredSettings(), before) << "a refused login stores nothing";
        }
    }
}

// An HTTP check with the proxy switched on and an empty host still goes out
// (direct); a port that is no number counts as 0.
TEST_F(ConnectionTest, EmptyProxyHostAndOddPortGoDirect) {
    StoreProxy({{"proxy.use", "true"}, {"proxy.server.http", ""}, {"proxy.port.http", "eighty"}});
    EXPECT_TRUE(Network::TestConnection(false, false, nullptr));
    EXPECT_EQ(Stored("proxy.use"), "true");
}

TEST_F(ConnectionTest, ResetClearsTheFlagForNoAnswerAndProxyLoginOnly) {
    struct Case {
        int rc;
        bool stillVerified;
    } cases[] = {{0, false}, {407, false}, {200, true}, {404, true}, {500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rc);
        Network::SetConnectionVerified(true);
        Network::CheckConnectionReset(c.rc);
        const long before = SiteRequests();
        EXPECT_TRUE(Network::TestConnection(false, false, nullptr));
        EXPECT_EQ(SiteRequests() - before, c.stillVerified ? 1 : 2);
    }
}

TEST(ConnectionTestWithoutDatabase, SettingsNeedTheProjectDatabase) {
    Network::SetConnectionVerified(false);
    try {
        Network::TestConnection(false, false, nullptr);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "No database connection (Project Database).");
    }
}

// ---- The worker thread ---------------------------------------------------------------

class ConnectionThreadTest : public ConnectionTest {
protected:
    struct Result {
        bool verified;
        bool change;
        bool auth;
    };
    static Result Run(TestConnectionThread& thread) {
        thread.Initialize();
        EXPECT_EQ(thread.Create(), wxTHREAD_NO_ERROR);
        EXPECT_EQ(thread.Run(), wxTHREAD_NO_ERROR);
        thread.Wait();
        return {thread.GetConnectionVerified(), thread.GetChangeSettings(), thread.GetProxyAuth()};
    }
};

TEST_F(ConnectionThreadTest, DirectSuccessChangesNothing) {
    TestConnectionThread thread(nullptr, 7);
    EXPECT_FALSE(thread.GetConnectionVerified());
    const Result r = Run(thread);
    EXPECT_TRUE(r.verified);
    EXPECT_FALSE(r.change);
    thread.SaveSettings();
    for (const auto& [name, value] : StoredSettings()) EXPECT_EQ(value, "") << name;
}

TEST_F(ConnectionThreadTest, OutageChangesNothing) {
    TestHostUnreachable();
    StoreProxy({{"proxy.use", "true"}, {"proxy.server.http", "127.0.0.1"}, {"proxy.port.http", "1"}});
    const auto before = StoredSettings();
    TestConnectionThread thread(nullptr, 7);
    const Result r = Run(thread);
    EXPECT_FALSE(r.verified);
    EXPECT_FALSE(r.change);
    thread.SaveSettings();
    EXPECT_EQ(StoredSettings(), before);
}

TEST_F(ConnectionThreadTest, SystemProxyIsKeptOnRequest) {
    TestHostUnreachable();
    const auto system = SystemProxy(s->openProxy.Port());
    TestConnectionThread thread(nullptr, 7);
    const Result r = Run(thread);
    EXPECT_TRUE(r.verified);
    EXPECT_TRUE(r.change);
    EXPECT_EQ(Stored("proxy.use"), "") << "nothing stored before SaveSettings";
    thread.SaveSettings();
    EXPECT_EQ(Stored("proxy.use"), "true");
    EXPECT_EQ(Stored("proxy.protocol.all"), "true");
    EXPECT_EQ(Stored("proxy.port.http"), Port(s->openProxy));
}

TEST_F(ConnectionThreadTest, ProxyLoginIsRetriedOnceWithTheStoredLogin) {
    StoreProxy({{"proxy.use", "true"},
                {"proxy.server.http", "127.0.0.1"},
                {"proxy.port.http", Port(s->authProxy)},
                {"proxy.auth", "false"},
                {"proxy.user", kProxyUser},
                {"proxy.pswd", Cryptor::EncryptString(kProxyPassword)}});
    TestConnectionThread thread(nullptr, 7);
    const Result r = Run(thread);
    EXPECT_TRUE(r.verified);
    EXPECT_TRUE(r.change);
    EXPECT_TRUE(r.auth);
    thread.SaveSettings();
    EXPECT_EQ(Stored("proxy.auth"), "true");
    EXPECT_EQ(Cryptor::DecryptString(Stored("proxy.pswd")), kProxyPassword);
    // The thread leaves the process's verified flag alone.
    const long before = SiteRequests();
    StoreProxy({{"proxy.use", "false"}});
    EXPECT_TRUE(Network::TestConnection(false, false, nullptr));
    EXPECT_EQ(SiteRequests(), before + 2);
}

} // namespace
