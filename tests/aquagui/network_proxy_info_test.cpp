// The system's proxy for the connection-test URLs: the list reading of
// ProxyInfo on fixed lists, and libproxy as the system's source.
#include "network_test_support.h"

#include <aquagui/network/proxy_info.h>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

using nettest::Utf8;

// Answers every URL with one list, or the HTTPS URL with its own; counts the
// questions.
class FixedProxySettings : public ProxySettings {
public:
    FixedProxySettings(std::wstring list, std::wstring httpsList, int* calls)
        : m_list(std::move(list)), m_httpsList(std::move(httpsList)), m_calls(calls) {}
    std::wstring GetProxyList(const std::wstring& url) const override {
        if (m_calls) ++*m_calls;
        return url.rfind(L"https://", 0) == 0 ? m_httpsList : m_list;
    }

private:
    std::wstring m_list;
    std::wstring m_httpsList;
    int* m_calls;
};

ProxyInfo InfoFor(const std::wstring& list, int* calls = nullptr) {
    return ProxyInfo(std::make_unique<FixedProxySettings>(list, list, calls));
}

std::string Describe(const ProxySettingEntry& e) {
    return Utf8(e.protocol) + "|" + Utf8(e.domain) + "|" + Utf8(e.port) + "|" + (e.valid ? "valid" : "-");
}

const ProxySettingEntry kNone;

TEST(ProxyInfoTest, ListsGiveOneEntryPerTestUrl) {
    struct Case {
        const char* name;
        std::wstring list;
        ProxySettingEntry http;
        ProxySettingEntry https;
    } cases[] = {
        {"proxy for all, then direct",
         L"PROXY 10.1.2.3:8080; DIRECT",
         {"all", "10.1.2.3", "8080"},
         {"all", "10.1.2.3", "8080"}},
        {"bare address", L"10.1.2.3", {"all", "10.1.2.3", "80"}, {"all", "10.1.2.3", "80"}},
        {"HTTPS only", L"HTTPS 10.1.2.3", kNone, {"https", "10.1.2.3", "443"}},
        {"HTTP only", L"HTTP 10.1.2.3:3128", {"http", "10.1.2.3", "3128"}, kNone},
        {"empty", L"", kNone, kNone},
        {"direct only", L"DIRECT", kNone, kNone},
        {"first item for the other protocol",
         L"HTTPS 10.0.0.1:1; HTTP 10.0.0.2:2",
         {"http", "10.0.0.2", "2"},
         {"https", "10.0.0.1", "1"}},
        {"first item for the other protocol, then one for all",
         L"HTTP 10.0.0.2:2;PROXY 10.0.0.3:3",
         {"http", "10.0.0.2", "2"},
         {"all", "10.0.0.3", "3"}},
        // Host names are proxies as well as addresses.
        {"host name", L"PROXY gateway:8080", {"all", "gateway", "8080"}, {"all", "gateway", "8080"}},
        {"qualified host name",
         L"PROXY proxy.corp.example:3128",
         {"all", "proxy.corp.example", "3128"},
         {"all", "proxy.corp.example", "3128"}},
        {"IPv6", L"PROXY [fd00::1]:8080", {"all", "[fd00::1]", "8080"}, {"all", "[fd00::1]", "8080"}},
        // "name=address" items yield the bare address as the domain.
        {"per protocol",
         L"http=proxy.corp:3128;https=proxy.corp:3129",
         {"http", "proxy.corp", "3128"},
         {"https", "proxy.corp", "3129"}},
        {"per protocol with scheme", L"http=http://10.1.2.3:8080", {"http", "10.1.2.3", "8080"}, kNone},
        {"address with scheme", L"http://10.1.2.3:8080/", {"all", "10.1.2.3", "8080"}, {"all", "10.1.2.3", "8080"}},
        // A prefix counts only at the start of the (trimmed) item.
        {"blank before the prefix",
         L"DIRECT;  PROXY 10.1.2.3:8080",
         {"all", "10.1.2.3", "8080"},
         {"all", "10.1.2.3", "8080"}},
        // Items that name no HTTP proxy are skipped.
        {"SOCKS", L"SOCKS 10.1.2.3:1080; PROXY 10.9.9.9:80", {"all", "10.9.9.9", "80"}, {"all", "10.9.9.9", "80"}},
        {"socks by name", L"socks=10.1.2.3:1080", kNone, kNone},
        {"port out of range", L"PROXY 10.1.2.3:99999", kNone, kNone},
        {"port not a number", L"PROXY 10.1.2.3:80a", kNone, kNone},
        {"blank inside", L"PROXY 10.1.2.3 :80", kNone, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProxySettingEntries entries = InfoFor(c.list).GetProxySettings();
        EXPECT_EQ(Describe(entries.http), Describe(c.http));
        EXPECT_EQ(Describe(entries.https), Describe(c.https));
    }
}

TEST(ProxyInfoTest, TheTwoTestUrlsAreAskedSeparately) {
    ProxyInfo info(std::make_unique<FixedProxySettings>(L"PROXY 10.0.0.1:81", L"PROXY 10.0.0.2:82", nullptr));
    const ProxySettingEntries entries = info.GetProxySettings();
    EXPECT_EQ(Describe(entries.http), "all|10.0.0.1|81|valid");
    EXPECT_EQ(Describe(entries.https), "all|10.0.0.2|82|valid");
}

TEST(ProxyInfoTest, UserCheckIsRequiredOnlyWithASystemProxyAndWithoutTheFlag) {
    struct Case {
        const char* name;
        std::wstring list;
        bool flag;
        bool required;
    } cases[] = {
        {"proxy, no flag", L"PROXY 10.1.2.3:8080", false, true},
        {"proxy, flag", L"PROXY 10.1.2.3:8080", true, false},
        {"HTTPS proxy only", L"HTTPS 10.1.2.3", false, true},
        {"none, no flag", L"", false, false},
        {"none, flag", L"", true, false},
        {"direct", L"DIRECT", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        const ProxyInfo info = InfoFor(c.list, &calls);
        EXPECT_EQ(info.IsProxyCheckByUserRequired(c.flag), c.required);
        EXPECT_GE(calls, 1); // the system is asked whatever the flag
    }
}

TEST(ProxyInfoTest, EmptySettingsAreRefused) {
    try {
        ProxyInfo info(nullptr);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "proxysettings in nullptr");
    }
}

TEST(ProxyInfoTest, EntriesCompareAllFourMembers) {
    const ProxySettingEntry entry("all", "Proxy", "80");
    EXPECT_TRUE(entry.valid);
    EXPECT_EQ(entry, ProxySettingEntry("all", "Proxy", "80"));
    EXPECT_NE(entry, ProxySettingEntry("all", "proxy", "80")); // case-sensitive
    EXPECT_NE(entry, ProxySettingEntry("http", "Proxy", "80"));
    EXPECT_NE(entry, ProxySettingEntry("all", "Proxy", "8080"));
    EXPECT_NE(entry, ProxySettingEntry("all", "Proxy", "80", false));
    EXPECT_EQ(ProxySettingEntry(), ProxySettingEntry("", "", "", false));
    ProxySettingEntry copy = entry;
    ProxySettingEntry moved = std::move(copy);
    EXPECT_EQ(moved, entry);
}

// ---- libproxy ------------------------------------------------------------------------

const std::wstring kTestUrl = L"http://www.delvaris.com/connectiontest.html";
const std::wstring kTestUrlSSL = L"https://www.delvaris.com/connectiontest.html";

TEST(ProxySettingsLibproxyTest, ProxyOfTheEnvironment) {
    struct Case {
        const char* name;
        nettest::ScopedEnv::Values env;
        std::wstring http;
        std::wstring https;
    } cases[] = {
        {"none", {}, L"", L""},
        // Without its own variable, HTTPS takes the HTTP proxy.
        {"one for HTTP", {{"http_proxy", "http://10.1.2.3:3128"}}, L"PROXY 10.1.2.3:3128", L"PROXY 10.1.2.3:3128"},
        {"one for each",
         {{"http_proxy", "http://proxy.corp.example:3128"}, {"https_proxy", "http://10.1.2.4:3129"}},
         L"PROXY proxy.corp.example:3128",
         L"PROXY 10.1.2.4:3129"},
        // Credentials in the variable stay out of the list.
        {"with a login",
         {{"http_proxy", "http://user:env-Secret@10.1.2.3:3128"}},
         L"PROXY 10.1.2.3:3128",
         L"PROXY 10.1.2.3:3128"},
        {"not for this host", {{"http_proxy", "http://10.1.2.3:3128"}, {"no_proxy", "www.delvaris.com"}}, L"", L""},
        // A SOCKS proxy can't serve an HTTP request as the callers send it.
        {"SOCKS", {{"http_proxy", "socks5://10.1.2.3:1080"}}, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nettest::ScopedEnv clean(nettest::NoProxyVariables());
        nettest::ScopedEnv env(c.env);
        const std::unique_ptr<ProxySettings> settings = CreateProxySettings();
        EXPECT_EQ(Utf8(settings->GetProxyList(kTestUrl)), Utf8(c.http));
        EXPECT_EQ(Utf8(settings->GetProxyList(kTestUrlSSL)), Utf8(c.https));
    }
}

TEST(ProxySettingsLibproxyTest, ProxyInfoReadsTheSystemsProxy) {
    nettest::ScopedEnv clean(nettest::NoProxyVariables());
    {
        nettest::ScopedEnv env(
            nettest::ScopedEnv::Values{{"http_proxy", "http://gateway:8080"}, {"https_proxy", "http://gateway:8080"}});
        const ProxyInfo info(CreateProxySettings());
        const ProxySettingEntries entries = info.GetProxySettings();
        EXPECT_EQ(Describe(entries.http), "all|gateway|8080|valid");
        EXPECT_EQ(Describe(entries.https), "all|gateway|8080|valid");
        EXPECT_TRUE(info.IsProxyCheckByUserRequired(false));
    }
    const ProxyInfo info(CreateProxySettings());
    EXPECT_EQ(Describe(info.GetProxySettings().http), Describe(kNone));
    EXPECT_FALSE(info.IsProxyCheckByUserRequired(false));
}

} // namespace
