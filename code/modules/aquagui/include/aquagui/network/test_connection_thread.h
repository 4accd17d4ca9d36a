#pragma once
// The connection test on a worker thread, without dialog, log or messages, so
// that the host can check the connection without blocking its windows.
//
// Use (GUI thread): construct with a window and an id, Initialize (loads the
// stored proxy settings), Create and Run; on the wxEVT_BUTTON event with that
// id read the flags and call SaveSettings to keep what was found; then Wait
// and delete the thread. The project database is touched only by Initialize
// and SaveSettings, never from the worker.
#include <aquagui/aquagui_export.h>

#include <wx/string.h>
#include <wx/thread.h>

class wxWindow;

class AQUAGUI_EXPORT TestConnectionThread : public wxThread {
public:
    /// owner (may be null: no event) receives wxEVT_BUTTON with id when the
    /// run ends. The thread is joinable.
    TestConnectionThread(wxWindow* owner, int id);
    ~TestConnectionThread() override;

    /// LoadSettings.
    void Initialize();
    /// Reads the nine stored proxy settings; change settings := false.
    void LoadSettings();
    /// Stores the nine settings found, only when the run found changed
    /// settings that carried a successful check.
    void SaveSettings();

    /// The run ended with a 200 answer (false before the run ends).
    bool GetConnectionVerified() const { return m_connectionVerified; }
    /// The run found settings other than the stored ones that reached the
    /// connection-test page.
    bool GetChangeSettings() const { return m_changeSettings; }
    bool GetProxyAuth() const { return m_proxyAuth; }

protected:
    ExitCode Entry() override;
    /// Posts the completion event to the owner.
    void OnExit() override;

private:
    wxWindow* m_owner;
    int m_id;
    bool m_connectionVerified = false;
    bool m_changeSettings = false;
    bool m_useProxy = false;
    bool m_protocolAll = false;
    bool m_proxyAuth = false;
    wxString m_httpHost;
    wxString m_httpPort;
    wxString m_httpsHost;
    wxString m_httpsPort;
    wxString m_user;
    wxString m_password;
    wxString m_testAddress;
};
