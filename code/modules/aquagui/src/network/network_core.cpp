// Client set-up, the stored proxy settings on each request, and the
// connection test.
#include <aquagui/network/authentication_dialog.h>
#include <aquagui/network/curl.h>
#include <aquagui/network/network.h>
#include <aquagui/network/proxy_info.h>

#include "network/endpoints.h"

#include <wx/intl.h>
#include <wx/mstream.h>

namespace {

using aquagui::network::StoredProxySettings;

constexpr const char* kUserAgent = "libcurl-agent/7.50.3";
// Whole-transfer limit of one connection check, in seconds.
constexpr long kTestLimit = 5;

// Appends to the protocol text when one is kept.
class Protocol {
public:
    // Without verbose, or with no text given, the pointer is null and the calls do nothing, so
    // callers can log without asking first. The text belongs to the caller and must outlive this
    // object.
    Protocol(bool verbose, wxString* text) : m_text(verbose ? text : nullptr) {}
    void operator()(const wxString& line) const {
        if (m_text) *m_text += line;
    }

private:
    wxString* m_text;
};

// Writes the proxy hosts, ports and user name into the protocol text; the password is left out on
// purpose of that text being shown or passed on.
void LogCurrentSettings(const Protocol& log, const StoredProxySettings& s) {
    log(wxS("*** Delvaris TestConnection (SSPI): Current settings\n"));
    if (s.use) {
        log(wxS(" - Proxy for HTTP: ") + s.httpHost + wxS(":") + s.httpPort + wxS("\n"));
        if (s.protocolAll)
            log(wxS(" - Proxy for HTTPS: Same proxy as for HTTP\n"));
        else
            log(wxS(" - Proxy for HTTPS: ") + s.httpsHost + wxS(":") + s.httpsPort + wxS("\n"));
        if (s.auth)
            log(wxS(" - Proxy authentication for user: ") + s.user + wxS("\n"));
        else
            log(wxS(" - No proxy authentication\n"));
    } else {
        log(wxS(" - Direct connection without proxy\n"));
    }
    log(wxS("*** Delvaris TestConnection: Network activity protocol\n"));
    log(wxS("*** Delvaris TestConnection: Check with current settings\n"));
}

void SetError(wxString* errorText, const wxString& text) {
    if (errorText) *errorText = text;
}

// Asks for the proxy login; false when cancelled (user and password are then
// emptied). The dialog asks again while a field is empty.
bool AskForLogin(wxString& user, wxString& password, const wxString& message) {
    AuthenticationEntryDialog dialog(nullptr, message, _("Proxy server authentication"), user);
    dialog.SetPassword(password);
    // One dialog object serves all rounds, so a round with an empty field only changes the
    // message. The loop ends with both fields filled or with a cancel.
    while (true) {
        if (dialog.ShowModal() != wxID_OK) {
            user.clear();
            password.clear();
            return false;
        }
        if (!dialog.GetUserId().empty() && !dialog.GetPassword().empty()) {
            user = dialog.GetUserId();
            password = dialog.GetPassword();
            return true;
        }
        dialog.SetMessage(_("User ID or password empty."));
    }
}

} // namespace

// Shared by the whole process: once a check has succeeded, TestConnection answers at once until
// CheckConnectionReset, SetConnectionVerified or a failed proxy login clears the flag.
bool Network::ms_connectionVerified = false;
int Network::ms_rcLast = 0;

Network::Network() = default;
Network::~Network() = default;

void Network::Initialize() { CurlBase::Init(); }

void Network::Terminate() { CurlBase::Shutdown(); }

void Network::SetUserAgent(CurlHTTP& request) { request.SetUserAgent(wxString::FromUTF8(kUserAgent)); }

bool Network::SetProxyInfo(CurlHTTP& request) {
    // The certificates are set before the proxy settings are looked at, because the early returns
    // below would otherwise leave direct connections without them.
    const wxString certificates = GetSiteSettings().trustedCertificates;
    if (!certificates.empty()) request.SetCAInfo(certificates);

    const StoredProxySettings s = aquagui::network::LoadProxySettings();
    if (!s.use) return true;
    const bool https = request.GetBaseURL().Lower().StartsWith(wxS("https")) && !s.protocolAll;
    if (https) {
        // No host and no port for HTTPS means such requests go direct, even though a proxy is in
        // use for HTTP.
        if (s.httpsHost.empty() && s.httpsPort.empty()) return true;
        request.UseProxy(true);
        request.SetProxyHost(s.httpsHost);
        request.SetProxyPort(aquagui::network::PortNumber(s.httpsPort));
    } else {
        request.UseProxy(true);
        request.SetProxyHost(s.httpHost);
        request.SetProxyPort(aquagui::network::PortNumber(s.httpPort));
    }
    if (s.auth) {
        request.SetProxyUsername(s.user);
        request.SetProxyPassword(s.password);
    }
    return true;
}

// Makes one request with exactly the proxy settings passed in, not the stored ones, so that
// TestConnection can try candidates before it keeps them. Returns the HTTP status, or 0 when no
// response came.
int Network::TestURL(const wxString& url, bool useProxy, const wxString& proxyHost, const wxString& proxyPort,
                     bool proxyAuth, const wxString& user, const wxString& password, bool verbose, wxString* protocol) {
    CurlHTTP request(url, wxString(), wxString(), nullptr, -1, 0);
    const NetworkSiteSettings site = GetSiteSettings();
    if (!site.trustedCertificates.empty()) request.SetCAInfo(site.trustedCertificates);
    if (useProxy) {
        request.UseProxy(true);
        request.SetProxyHost(proxyHost);
        request.SetProxyPort(aquagui::network::PortNumber(proxyPort));
        if (proxyAuth) {
            request.SetProxyUsername(user);
            request.SetProxyPassword(password);
        }
    }
    SetUserAgent(request);
    if (verbose) request.SetVerbose(true);

    // Only the status matters: the body is discarded, and kept small while
    // it comes (a page too large still gives its status).
    request.SetSizeLimit(static_cast<long long>(site.limits.testPageBytes));
    wxMemoryOutputStream body;
    // The result of Get is ignored on purpose: a body cut off by the size limit makes the transfer
    // fail, yet the status has already arrived and is read below.
    request.Get(body, wxString(), kTestLimit);
    const int rc = static_cast<int>(request.GetResponseCode());
    if (verbose && protocol) {
        request.GetVerboseString(*protocol);
        *protocol += wxS(" - cURL Msg short: ") + request.GetErrorString() + wxS("\n - cURL Msg detail: ") +
                     request.GetDetailedErrorString() + wxS("\n");
    }
    return rc;
}

// Tries the stored settings first, then those of the system if nothing answered, and last a proxy
// login if one is demanded. The copy in s is changed along the way and always holds what the next
// check or a store would use. With testOnly the check runs even if the connection is already
// verified, and a success neither sets the flag nor stores anything.
bool Network::TestConnection(bool interactive, bool testOnly, wxString* errorText, bool verbose, wxString* protocol,
                             const wxString* /*reserved*/) {
    if (!testOnly && ms_connectionVerified) return true;

    StoredProxySettings s = aquagui::network::LoadProxySettings();
    const Protocol log(verbose, protocol);
    LogCurrentSettings(log, s);
    const wxString address = aquagui::network::ConnectionTestAddress();

    // Settings are stored only when a check with them succeeded: a failed
    // check (an outage, a refused login) never replaces what the user keeps.
    const auto succeeded = [&](bool store) {
        if (testOnly) return true;
        ms_connectionVerified = true;
        if (store) aquagui::network::StoreProxySettings(s);
        return true;
    };

    const int rc1 = TestURL(address, s.use, s.httpHost, s.httpPort, s.auth, s.user, s.password, verbose, protocol);
    // The stored settings themselves worked, so there is nothing new to write.
    if (rc1 == 200) return succeeded(false);

    // No response at all may mean that the stored proxy is wrong or gone, so the system's proxy
    // settings are tried instead.
    if (rc1 == 0) {
        const ProxyInfo info(CreateProxySettings());
        const ProxySettingEntries entries = info.GetProxySettings();
        int rc2 = 0;
        if (entries.http.valid || entries.https.valid) {
            s.use = true;
            // The same host and port for both protocols is kept as one proxy for all: two entries
            // of "proxy" with port 8080 give httpHost "proxy", httpPort "8080", protocolAll set
            // and the HTTPS fields empty.
            if (entries.http.valid && entries.https.valid && entries.http.domain == entries.https.domain &&
                entries.http.port == entries.https.port) {
                s.protocolAll = true;
                s.httpHost = entries.http.domain;
                s.httpPort = entries.http.port;
                s.httpsHost.clear();
                s.httpsPort.clear();
            } else {
                s.protocolAll = false;
                s.httpHost = entries.http.domain;
                s.httpPort = entries.http.port;
                s.httpsHost = entries.https.domain;
                s.httpsPort = entries.https.port;
            }
            log(wxS("*** Delvaris TestConnection: Recheck with proxy (SSO or no authentication required)\n"));
            rc2 = TestURL(address, true, s.httpHost, s.httpPort, true, wxString(), wxString(), verbose, protocol);
        } else {
            // The system names no proxy, so a direct connection is tried; if it works, the stored
            // settings are changed to no proxy.
            s.use = false;
            log(wxS("*** Delvaris TestConnection: Recheck without proxy\n"));
            rc2 = TestURL(address, false, wxString(), wxString(), false, wxString(), wxString(), verbose, protocol);
        }
        if (rc2 == 200) return succeeded(true);
        // 407 is the proxy asking for a login and goes on to the loop below, with the host and
        // port now in s. Other results end here: 0 is reported as no network, 500 as an unexpected
        // code.
        if (rc2 != 407) {
            SetError(errorText, rc2 != 0 ? wxString::Format(_("Unexpected HTTP error code: %d."), rc2)
                                         : wxString(_("No network detected.")));
            return false;
        }
    } else if (rc1 != 407) {
        SetError(errorText, wxString::Format(_("Unexpected HTTP error code: %d."), rc1));
        return false;
    }

    // A proxy wants a login.
    wxString message;
    // Each login the user confirms gives one more check. The loop ends with a success, or after a
    // check for which no login was entered, so a non-interactive call makes exactly one, with the
    // stored user and password.
    while (true) {
        // A cancelled dialog empties the login; the check still runs once.
        const bool entered = interactive && AskForLogin(s.user, s.password, message);
        log(wxS("*** Delvaris TestConnection: Check with proxy and authentication\n"));
        const int rc3 = TestURL(address, true, s.httpHost, s.httpPort, true, s.user, s.password, verbose, protocol);
        if (rc3 == 200) {
            // What worked went through the proxy with this login.
            s.use = true;
            s.auth = true;
            return succeeded(true);
        }
        // Set only after a refused check, so the first dialog opens without an error message and
        // later ones say why they are back.
        message = _("User ID or password invalid.");
        if (!entered) {
            // Clearing the flag makes the next ordinary call check the connection again instead of
            // relying on an earlier success.
            ms_connectionVerified = false;
            SetError(errorText, wxString::Format(_("Proxy authentication failed. HTTP error: %d"), rc3));
            return false;
        }
    }
}

// To be given the status of a failed request. 0 (no response) and 407 (proxy login wanted) put the
// connection itself in doubt; a 404 or 500 shows that it works, so the flag stays.
void Network::CheckConnectionReset(int rc) {
    if (rc == 0 || rc == 407) ms_connectionVerified = false;
}

// Setting true lets the next TestConnection without testOnly return success without making a
// request.
void Network::SetConnectionVerified(bool verified) { ms_connectionVerified = verified; }

int Network::GetLastResponseCode() { return ms_rcLast; }
