/*
 * Holds the site settings shared by the whole process and gives access to the stored parameters
 * that the network code uses. The site settings start from built-in values and live in memory
 * only, so a replacement lasts until it is reset or the process ends. Proxy settings are user
 * parameters of the project database, with the password encrypted on writing and decrypted on
 * reading. Service addresses and similar values come from the master database.
 */
#include "network/endpoints.h"

#include <aquacommon/utf8.h>
#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>
#include <aquaproject/cryptor.h>

#include <charconv>
#include <string>

namespace aquagui::network {

namespace {

// Created on first use, so it does not depend on the order in which static objects are set up. The
// reference lets the setters below change the one shared object.
NetworkSiteSettings& CurrentSiteSettings() {
    static NetworkSiteSettings settings = BuiltInSiteSettings();
    return settings;
}

std::string Text(const std::string& name) {
    std::string value;
    ProjectDatabase::GetUserParameter(name, value, std::string());
    return value;
}

bool Flag(const std::string& name) {
    bool value = false;
    ProjectDatabase::GetUserParameter(name, value, false);
    return value;
}

std::string FlagText(bool flag) { return flag ? "true" : "false"; }

} // namespace

NetworkSiteSettings BuiltInSiteSettings() {
    NetworkSiteSettings settings;
    settings.connectionTestHost = wxS("www.delvaris.com");
    settings.currencyRatesUrl = wxS("https://treasury.un.org/operationalrates/xsql2XML.php");
    settings.setupFingerprint = wxS("c40372ff8126844f96eee59ccbe1f28d");
    settings.supportFingerprint = wxS("db6996a8f1754fcc6963e2134e0c6879");
    return settings;
}

wxString ConnectionTestAddress() {
    return CurrentSiteSettings().connectionTestHost + wxString::FromUTF8(kConnectionTestPath);
}

// Reads the same nine parameters that StoreProxySettings writes, so a name changed in one must be
// changed in the other.
StoredProxySettings LoadProxySettings() {
    StoredProxySettings s;
    s.use = Flag("proxy.use");
    s.httpHost = wxString::FromUTF8(Text("proxy.server.http"));
    s.httpPort = wxString::FromUTF8(Text("proxy.port.http"));
    s.protocolAll = Flag("proxy.protocol.all");
    s.httpsHost = wxString::FromUTF8(Text("proxy.server.https"));
    s.httpsPort = wxString::FromUTF8(Text("proxy.port.https"));
    s.auth = Flag("proxy.auth");
    s.user = wxString::FromUTF8(Text("proxy.user"));
    s.password = wxString::FromUTF8(Cryptor::DecryptString(Text("proxy.pswd")));
    return s;
}

void StoreProxySettings(const StoredProxySettings& s) {
    // Groups the writes so that host, port and credentials are committed together, not one by one.
    ProjectDatabase::Transaction transaction;
    ProjectDatabase::SetUserParameter("proxy.use", FlagText(s.use));
    ProjectDatabase::SetUserParameter("proxy.server.http", aquacommon::Utf8(s.httpHost));
    ProjectDatabase::SetUserParameter("proxy.port.http", aquacommon::Utf8(s.httpPort));
    ProjectDatabase::SetUserParameter("proxy.protocol.all", FlagText(s.protocolAll));
    ProjectDatabase::SetUserParameter("proxy.server.https", aquacommon::Utf8(s.httpsHost));
    ProjectDatabase::SetUserParameter("proxy.port.https", aquacommon::Utf8(s.httpsPort));
    ProjectDatabase::SetUserParameter("proxy.auth", FlagText(s.auth));
    ProjectDatabase::SetUserParameter("proxy.user", aquacommon::Utf8(s.user));
    ProjectDatabase::SetUserParameter("proxy.pswd", Cryptor::EncryptString(aquacommon::Utf8(s.password)));
    transaction.Commit();
}

// Writes user and password only; the other proxy parameters keep their stored values.
void StoreProxyCredentials(const wxString& user, const wxString& password) {
    ProjectDatabase::Transaction transaction;
    ProjectDatabase::SetUserParameter("proxy.user", aquacommon::Utf8(user));
    ProjectDatabase::SetUserParameter("proxy.pswd", Cryptor::EncryptString(aquacommon::Utf8(password)));
    transaction.Commit();
}

long PortNumber(const wxString& text) {
    const std::string digits = aquacommon::Utf8(text);
    long port = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, port);
    // The whole text must be a number: "8080" gives 8080, while "80a", "+80", "-1", an empty text
    // and an overflowing number all give 0. No upper limit is applied here.
    if (ec != std::errc() || ptr != end || port < 0) return 0;
    return port;
}

wxString GlobalParameter(const std::string& name) {
    return wxString::FromUTF8(MasterDatabase::GetGlobalParameter(name).pvalue);
}

wxString ClientFingerprint() {
    std::string fingerprint;
    ProjectDatabase::GetUserParameter(kClientFingerprintParameter, fingerprint, std::string());
    return wxString::FromUTF8(fingerprint);
}

} // namespace aquagui::network

// Returns a copy, so a caller's limits stay the same during a transfer even if the settings are
// replaced meanwhile.
NetworkSiteSettings Network::GetSiteSettings() { return aquagui::network::CurrentSiteSettings(); }

void Network::SetSiteSettings(const NetworkSiteSettings& settings) {
    aquagui::network::CurrentSiteSettings() = settings;
}

void Network::ResetSiteSettings() { aquagui::network::CurrentSiteSettings() = aquagui::network::BuiltInSiteSettings(); }
