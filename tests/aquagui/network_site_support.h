#pragma once
// The maker's site on loopback for the network-service tests: a site server
// (plain and TLS) whose endpoints the test catalogue's global parameters name,
// the connection-test page, two stand-in proxies that answer absolute URLs
// themselves (one wanting a login, one open) and two real proxies (tinyproxy,
// open and with Basic login). Started once per process.
#include "network_test_support.h"

#include <aquadata/projectdatabase.h>
#include <aquagui/network/network.h>

#include <gtest/gtest.h>
#include <test_database.h>
#include <testsupport/loopback_servers.h>
#include <testsupport/paths.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <wx/mstream.h>

namespace nettest {

inline constexpr const char* kProxyUser = "puser";
inline constexpr const char* kProxyPassword = "proxy-Pa55word";

struct SiteServers {
    testsupport::TempDir dir;
    std::filesystem::path site; // what the site serves as /site/NAME
    testsupport::TestCertificate certificate;
    testsupport::LoopbackHttpServer http;
    testsupport::LoopbackHttpServer https;
    testsupport::LoopbackHttpServer loginProxy; // 407 until kProxyUser / kProxyPassword come, then 200
    testsupport::LoopbackHttpServer openProxy;  // 200 without a login
    testsupport::LoopbackProxy proxy;           // tinyproxy, no login
    testsupport::LoopbackProxy authProxy;       // tinyproxy, kProxyUser / kProxyPassword
    std::string failure;

    SiteServers() : site(dir.File("site")) {
        std::filesystem::create_directory(site);
        for (const char* sub : {"http", "https", "login", "open", "proxy", "auth"})
            std::filesystem::create_directory(dir.File(sub));
        std::string reason;
        const std::vector<std::string> siteArgs = {"--site", site.string()};
        if (!testsupport::MakeTestCertificate(dir.Path(), "DNS:localhost,IP:127.0.0.1", certificate, reason) ||
            !http.Start(dir.File("http"), reason, nullptr, siteArgs) ||
            !https.Start(dir.File("https"), reason, &certificate, siteArgs) ||
            !loginProxy.Start(dir.File("login"), reason, nullptr,
                              {"--proxy-login", std::string(kProxyUser) + ":" + kProxyPassword}) ||
            !openProxy.Start(dir.File("open"), reason, nullptr, {"--open-proxy"}) ||
            !proxy.Start(dir.File("proxy"), "", "", reason) ||
            !authProxy.Start(dir.File("auth"), kProxyUser, kProxyPassword, reason))
            failure = reason;
    }

    static SiteServers& Get() {
        static SiteServers servers;
        return servers;
    }
};

inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

/// A project database and a catalogue naming the site's endpoints, the site
/// settings pointing at the loopback site, no proxy in the environment.
class SiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        s = &SiteServers::Get();
        if (!s->failure.empty()) AQUA_SERVER_UNAVAILABLE(s->failure);
        for (const auto& entry : std::filesystem::directory_iterator(s->site))
            std::filesystem::remove_all(entry.path());
        m_env = std::make_unique<ScopedEnv>(NoProxyVariables());
        m_store = std::make_unique<testsupport::ProjectStore>();
        m_catalogue = std::make_unique<testsupport::MasterCatalogue>(CatalogueRows());
        NetworkSiteSettings sites = Network::GetSiteSettings();
        sites.connectionTestHost = wxString::FromUTF8("127.0.0.1:" + std::to_string(s->http.Port()));
        sites.currencyRatesUrl = wxString::FromUTF8(s->https.Url("/site/rates.xml"));
        sites.trustedCertificates = wxString(s->certificate.certificate.string());
        Network::SetSiteSettings(sites);
        Network::SetConnectionVerified(false);
    }
    void TearDown() override {
        Network::ResetSiteSettings();
        Network::SetConnectionVerified(false);
        m_catalogue.reset();
        m_store.reset();
        m_env.reset();
    }

    std::string CatalogueRows() const {
        const auto url = [this](const std::string& name) { return Quote(s->http.Url("/site/" + name)); };
        return "INSERT INTO global_params (pname, ptype, pvalue) VALUES "
               "('master_version','int','6012'),"
               "('delv.url2.download','string'," +
               url("update") + "),('delv.url2.dlsetup','string'," + url("setup") +
               "),"
               "('delv.url.support','string'," +
               url("support") + "),('pds.url2.list','string'," + url("pds-list") +
               "),"
               "('pds.url2.get','string'," +
               url("pds-file") + "),('msds.url2.list','string'," + url("msds list") +
               "),"
               "('msds.url2.get','string'," +
               url("msds-file") +
               "),"
               "('pds.language.repl','string','DE:de|de:xx|FR:fr|de:de|en'),"
               "('pds.status.repl','string','A:approved|R:released'),"
               "('msds.language.repl','string','en:EN|de:DE');";
    }

    /// The site answers /site/name with body and status.
    void Serve(const std::string& name, const std::string& body, int status = 200) const {
        std::ofstream(s->site / name, std::ios::binary) << body;
        if (status != 200) std::ofstream(s->site / (name + ".status")) << status;
    }
    /// The last form posted to /site/name ("" when none came).
    std::string Posted(const std::string& name) const {
        return testsupport::ReadFileBytes(s->site / (name + ".request"));
    }
    /// How many requests the site has answered so far.
    long SiteRequests() const {
        CurlHTTP request(wxString::FromUTF8(s->http.Url("/count")));
        wxMemoryOutputStream out;
        request.Get(out);
        return std::stol(Bytes(out));
    }

    static void StoreProxy(const std::map<std::string, std::string>& values) {
        for (const auto& [name, value] : values) ProjectDatabase::SetUserParameter(name, value);
    }
    std::string Stored(const std::string& name) const { return m_store->UserParameterText(name); }
    std::string Port(const testsupport::LoopbackHttpServer& server) const { return std::to_string(server.Port()); }
    std::string Port(const testsupport::LoopbackProxy& proxy) const { return std::to_string(proxy.Port()); }

    SiteServers* s = nullptr;
    std::unique_ptr<ScopedEnv> m_env;
    std::unique_ptr<testsupport::ProjectStore> m_store;
    std::unique_ptr<testsupport::MasterCatalogue> m_catalogue;
};

/// True when the multipart body holds the field with exactly this value.
inline bool HasField(const std::string& body, const std::string& name, const std::string& value) {
    const std::string head = "name=\"" + name + "\"";
    const size_t at = body.find(head);
    if (at == std::string::npos) return false;
    const size_t start = body.find("\r\n\r\n", at);
    if (start == std::string::npos) return false;
    const size_t end = body.find("\r\n", start + 4);
    return end != std::string::npos && body.substr(start + 4, end - start - 4) == value;
}

/// The field names of a multipart body, in order.
inline std::vector<std::string> FieldNames(const std::string& body) {
    std::vector<std::string> names;
    for (size_t at = body.find("name=\""); at != std::string::npos; at = body.find("name=\"", at + 1)) {
        const size_t end = body.find('"', at + 6);
        names.push_back(body.substr(at + 6, end - at - 6));
    }
    return names;
}

} // namespace nettest
