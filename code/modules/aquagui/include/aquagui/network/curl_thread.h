#pragma once
// A worker thread that runs transfers of a session (see curl.h).
//
// The thread is joinable: its owner ends it with Wait, Abort or Delete and
// then destroys the object (destroying an object whose thread still runs asks
// it to stop and waits for it first). A stop request (Abort, Delete) ends a
// running transfer within about a second, also when the server has stopped
// sending.
#include <aquagui/aquagui_export.h>

#include <atomic>
#include <memory>

#include <wx/string.h>
#include <wx/thread.h>

class CurlBase;
class wxEvtHandler;

/// What a thread's session does. The values are fixed: callers store them.
enum CurlProtocol : int {
    CurlProtocolHTTPGet = 0,  ///< HTTP(S) GET of the thread's URL
    CurlProtocolHTTPPost = 1, ///< HTTP(S) POST of the session's form to the session's own URL
    CurlProtocolFTPGet = 2,   ///< FTP GET of the thread's URL
};

/// Results of the thread's operations. The values are fixed: callers compare
/// them with numbers.
enum CurlThreadError : int {
    CurlThreadNoError = 0,
    CurlThreadAlreadyRunning = 1, ///< the transfer has begun; nothing changed
    CurlThreadNoResource = 2,     ///< no thread could be made
    CurlThreadInvalidURL = 3,     ///< empty URL or a scheme without a session kind
    CurlThreadNoValidStream = 4,  ///< the output stream is not usable
    CurlThreadNotRunning = 5,     ///< the thread does not run
    CurlThreadMiscError = 6,
};

class AQUAGUI_EXPORT CurlBaseThread : public wxThread {
public:
    /// handler and id: where the sessions this thread makes send their events.
    explicit CurlBaseThread(wxEvtHandler* handler = nullptr, int id = wxID_ANY);
    ~CurlBaseThread() override;

    wxEvtHandler* GetEvtHandler() const { return m_handler; }
    /// The id given at construction (wxThread::GetId is the system thread's).
    int GetEvtHandlerId() const { return m_id; }

    /// Makes a new session for the URL (replacing the one held): http and
    /// https URLs and URLs without a scheme get an HTTP session and
    /// CurlProtocolHTTPGet, ftp and ftps URLs an FTP session and
    /// CurlProtocolFTPGet. The session sends begin, end and progress events
    /// to the thread's handler. CurlThreadAlreadyRunning while the thread is
    /// alive, CurlThreadInvalidURL for an empty URL or another scheme.
    CurlThreadError SetURL(const wxString& url);
    const wxString& GetURL() const { return m_url; }
    /// The session held (owned by the thread), null when none.
    CurlBase* GetCurlSession() const { return m_pCurl.get(); }
    CurlProtocol GetProtocol() const { return m_protocol; }

    /// True once Abort or Delete asked the thread to stop. On the thread
    /// itself it also pauses there while a Pause is pending.
    bool TestDestroy() override;

    /// True when the thread holds a session with a transfer handle.
    virtual bool IsOk() const;
    /// Starts the thread's transfer.
    virtual CurlThreadError StartTransfer() = 0;

    /// Asks the thread to stop and waits until it has ended.
    /// CurlThreadNotRunning when it was not running.
    virtual CurlThreadError Abort();
    /// Waits until the thread has ended; its exit code, or (ExitCode)-1 when it
    /// was never started.
    virtual ExitCode Wait(wxThreadWait waitMode = wxTHREAD_WAIT_DEFAULT);
    virtual CurlThreadError Pause();
    virtual CurlThreadError Resume();
    /// Makes the system thread. stackSize is a request in bytes; a request too
    /// small for a transfer (TLS needs far more than a few kilobytes) gets the
    /// system's default stack instead.
    virtual CurlThreadError Create(unsigned int stackSize = 0);
    virtual CurlThreadError Run();
    /// Asks the thread to stop and waits until it has ended.
    virtual CurlThreadError Delete();

protected:
    /// Takes the session (owned from now on; the one held before is deleted
    /// unless it is the same) with its protocol, and copies its URL.
    void TakeSession(CurlBase* session, CurlProtocol protocol);
    /// Stops a thread that still runs and waits for it; derived destructors
    /// call it first, before their members that the thread uses go away.
    void StopAndWait();

    std::unique_ptr<CurlBase> m_pCurl;
    CurlProtocol m_protocol = CurlProtocolHTTPGet;
    wxString m_url;

private:
    wxEvtHandler* m_handler;
    int m_id;
    std::atomic<bool> m_stopRequested{false};
    bool m_started = false; // Run succeeded
    bool m_joined = false;  // Wait or Delete collected the system thread
    ExitCode m_exitCode = nullptr;
};
