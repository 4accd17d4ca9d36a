/*
 * Checks on a worker thread whether the test address can be reached, and finds proxy settings that
 * work when the stored ones don't. Initialize copies the stored settings into the members, so it
 * has to come before the thread runs. Entry tries them, then detected proxies, then a login,
 * overwriting the members as it goes. OnExit tells the owner, and SaveSettings writes the members
 * back if the run marked them as changed.
 */
#include <aquagui/network/network.h>
#include <aquagui/network/proxy_info.h>
#include <aquagui/network/test_connection_thread.h>

#include "network/endpoints.h"

#include <wx/event.h>
#include <wx/window.h>

// A joinable thread does not delete itself: whoever creates it must wait for it and then destroy
// it.
TestConnectionThread::TestConnectionThread(wxWindow* owner, int id)
    : wxThread(wxTHREAD_JOINABLE), m_owner(owner), m_id(id), m_testAddress(aquagui::network::ConnectionTestAddress()) {}

TestConnectionThread::~TestConnectionThread() = default;

void TestConnectionThread::Initialize() { LoadSettings(); }

void TestConnectionThread::LoadSettings() {
    m_changeSettings = false;
    const aquagui::network::StoredProxySettings s = aquagui::network::LoadProxySettings();
    m_useProxy = s.use;
    m_httpHost = s.httpHost;
    m_httpPort = s.httpPort;
    m_protocolAll = s.protocolAll;
    m_httpsHost = s.httpsHost;
    m_httpsPort = s.httpsPort;
    m_proxyAuth = s.auth;
    m_user = s.user;
    m_password = s.password;
}

void TestConnectionThread::SaveSettings() {
    if (!m_changeSettings) return;
    aquagui::network::StoredProxySettings s;
    s.use = m_useProxy;
    s.httpHost = m_httpHost;
    s.httpPort = m_httpPort;
    s.protocolAll = m_protocolAll;
    s.httpsHost = m_httpsHost;
    s.httpsPort = m_httpsPort;
    s.auth = m_proxyAuth;
    s.user = m_user;
    s.password = m_password;
    aquagui::network::StoreProxySettings(s);
}

wxThread::ExitCode TestConnectionThread::Entry() {
    // The same checks as Network::TestConnection, without dialog; settings
    // count as changed only when they carried a successful check, so a run
    // during an outage leaves the stored ones alone.
    int rc = Network::TestURL(m_testAddress, m_useProxy, m_httpHost, m_httpPort, m_proxyAuth, m_user, m_password);
    if (rc == 200) {
        m_connectionVerified = true;
        return nullptr;
    }
    // Only 0 leads to detection. A 407 goes straight to the login step, and any other code, such
    // as 404, ends as a failure. Detection can itself yield 407, and the login step then uses the
    // host found here.
    if (rc == 0) {
        const ProxyInfo info(CreateProxySettings());
        const ProxySettingEntries entries = info.GetProxySettings();
        if (entries.http.valid || entries.https.valid) {
            m_useProxy = true;
            // Equal entries, say both on port 8080, collapse into one proxy for all protocols;
            // differing ports, or only one valid entry, keep the two apart.
            if (entries.http.valid && entries.https.valid && entries.http.domain == entries.https.domain &&
                entries.http.port == entries.https.port) {
                m_protocolAll = true;
                m_httpHost = entries.http.domain;
                m_httpPort = entries.http.port;
                m_httpsHost.clear();
                m_httpsPort.clear();
            } else {
                m_protocolAll = false;
                m_httpHost = entries.http.domain;
                m_httpPort = entries.http.port;
                m_httpsHost = entries.https.domain;
                m_httpsPort = entries.https.port;
            }
            // Tried with an empty login; the stored user and password come in only after a 407.
            rc = Network::TestURL(m_testAddress, true, m_httpHost, m_httpPort, true, wxString(), wxString());
        } else {
            m_useProxy = false;
            rc = Network::TestURL(m_testAddress, false, wxString(), wxString(), false, wxString(), wxString());
        }
        if (rc == 200) {
            m_connectionVerified = true;
            m_changeSettings = true;
            return nullptr;
        }
    }
    if (rc == 407) {
        m_proxyAuth = true;
        rc = Network::TestURL(m_testAddress, true, m_httpHost, m_httpPort, true, m_user, m_password);
        if (rc == 200) {
            // What worked went through the proxy with this login.
            m_useProxy = true;
            m_changeSettings = true;
            m_connectionVerified = true;
            return nullptr;
        }
    }
    // The members may hold detected values that failed; clearing the flag keeps SaveSettings from
    // storing them.
    m_connectionVerified = false;
    m_changeSettings = false;
    return nullptr;
}

void TestConnectionThread::OnExit() {
    if (!m_owner) return;
    // Runs on the worker thread, so the event is queued for the owner, not handled here.
    wxCommandEvent event(wxEVT_BUTTON, m_id);
    wxPostEvent(m_owner->GetEventHandler(), event);
}
