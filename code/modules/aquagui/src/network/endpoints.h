#pragma once
// Addresses of the maker's web service that the library holds built in, and
// the proxy settings kept in the project database, and the fields of the
// forms posted to it.
#include <aquagui/network/network.h>

#include <initializer_list>
#include <string>
#include <utility>

#include <wx/arrstr.h>
#include <wx/string.h>

namespace aquagui::network {

/// Path of the connection-test page on its host.
inline constexpr const char* kConnectionTestPath = "/connectiontest.html";

/// The user parameter that holds the client's fingerprint (sent with update
/// downloads and data-sheet requests).
inline constexpr const char* kClientFingerprintParameter = "client.fingerprint";

/// The fields of a posted form as the name and value lists the transfers
/// take, in the order given.
struct FormFields {
    FormFields(std::initializer_list<std::pair<wxString, wxString>> fields) {
        for (const auto& [name, value] : fields) {
            names.Add(name);
            values.Add(value);
        }
    }
    wxArrayString names;
    wxArrayString values;
};

/// A global parameter of the catalogue as text (empty when it is missing).
wxString GlobalParameter(const std::string& name);
/// The client's fingerprint from the user parameters (empty when none).
wxString ClientFingerprint();

/// The built-in site settings (the defaults of NetworkSiteSettings).
NetworkSiteSettings BuiltInSiteSettings();

/// The connection-test address without a scheme (a transfer reads it as plain
/// HTTP): the current host followed by the path.
wxString ConnectionTestAddress();

/// The nine stored proxy settings, password deciphered.
struct StoredProxySettings {
    bool use = false;
    wxString httpHost;
    wxString httpPort;
    bool protocolAll = false;
    wxString httpsHost;
    wxString httpsPort;
    bool auth = false;
    wxString user;
    wxString password;
};

/// Reads the nine user parameters (defaults for missing ones) and deciphers
/// the password (a stored text that is no enciphered form reads as empty).
StoredProxySettings LoadProxySettings();
/// Writes the nine user parameters in their order, in one transaction; flags
/// as "true"/"false", the password enciphered.
void StoreProxySettings(const StoredProxySettings& settings);
/// Writes "proxy.user" and "proxy.pswd" (enciphered) only, in one transaction.
void StoreProxyCredentials(const wxString& user, const wxString& password);

/// A decimal port text as a number; 0 for a text that is not wholly one or is
/// out of range.
long PortNumber(const wxString& text);

} // namespace aquagui::network
