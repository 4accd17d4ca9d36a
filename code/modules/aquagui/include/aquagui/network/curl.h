#pragma once
// Thin transfer sessions over libcurl: HTTP GET and multipart form POST, FTP
// GET, into a wxOutputStream or a file.
//
// Every transfer of a session:
// - has a connection timeout and a low-speed timeout (a transfer that moves
//   less than one byte per second for that long fails), both set per session;
// - has an overall time limit, set per session (SetTimeLimit; 4 hours unless
//   set, long enough for a setup package on a slow line, and short enough
//   that a server dripping a few bytes a second can't keep a transfer alive
//   for ever); a transfer that runs longer fails;
// - writes at most the session's size limit into its output when one is set
//   (SetSizeLimit; none unless set): a larger body fails the transfer, and
//   one announced larger fails it before the body comes. Whoever keeps the
//   body in memory sets a limit that fits what it fetches;
// - verifies the server's certificate and host name (and an HTTPS proxy's);
// - goes direct unless UseProxy(true) was called: "no proxy" is set
//   explicitly, so proxy variables in the environment are never used;
// - offers proxy credentials to any method the proxy asks for (Basic and
//   stronger ones);
// - reports a proxy's 407 as the response code, also when it answers the
//   CONNECT of an HTTPS tunnel;
// - never puts login headers or passwords into its verbose log.
//
// A session is used by one thread at a time. It may be created on one thread
// and used on another (a download thread does so); its events then reach the
// handler through the handler's event queue.
#include <aquagui/aquagui_export.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

class wxOutputStream;

/// Flags of a session: which events it sends to its handler.
enum CurlEventFlags : long {
    CurlSendProgressEvents = 1, ///< CurlDownloadEvent while data arrives
    CurlSendBeginEndEvents = 2, ///< CurlBeginPerformEvent and CurlEndPerformEvent
};

/// Base of the sessions: what every transfer shares (URL, login, proxy,
/// timeouts, certificates, verbose log, events, results).
class AQUAGUI_EXPORT CurlBase {
public:
    /// Starts the transfer library for the process; call once before the
    /// first transfer (on the main thread, before any other thread transfers).
    /// False when it could not be started.
    static bool Init();
    /// Stops it again; call once at the end, when no session is left.
    static void Shutdown();

    /// url: where transfers go when they name no other; userName and password:
    /// the server login (empty: none); evtHandler and id: where events go (null:
    /// none); flags: CurlEventFlags.
    CurlBase(const wxString& url, const wxString& userName, const wxString& password, wxEvtHandler* evtHandler, int id,
             long flags);
    virtual ~CurlBase();
    CurlBase(const CurlBase&) = delete;
    CurlBase& operator=(const CurlBase&) = delete;

    /// True when the session holds its transfer handle (false only when the
    /// library could not make one).
    bool IsOk() const;

    // ---- Address and login ---------------------------------------------------

    void SetBaseURL(const wxString& url);
    /// The URL given at construction or by SetBaseURL.
    const wxString& GetBaseURL() const;
    /// The URL of the last transfer started (the base URL until a transfer
    /// names another one).
    const wxString& GetURL() const;
    void SetUsername(const wxString& userName);
    void SetPassword(const wxString& password);

    void SetUserAgent(const wxString& userAgent);
    const wxString& GetUserAgent() const;

    // ---- Proxy ----------------------------------------------------------------

    /// With false (the default) every transfer goes direct, whatever the
    /// environment says. With true it goes through the proxy host and port;
    /// an empty host then also means direct.
    void UseProxy(bool use);
    bool IsProxyUsed() const;
    /// Host name or address, optionally with a scheme ("https://" for a proxy
    /// spoken to over TLS) and a port.
    void SetProxyHost(const wxString& host);
    /// Port of the proxy; 0 leaves the library's default.
    void SetProxyPort(long port);
    void SetProxyUsername(const wxString& userName);
    void SetProxyPassword(const wxString& password);

    // ---- Timeouts and certificates ---------------------------------------------

    /// Longest wait for a connection, in seconds (at least 1; default 30).
    void SetConnectionTimeout(long seconds);
    /// A transfer that moves less than one byte per second for this many
    /// seconds fails (at least 1; default 60).
    void SetLowSpeedTimeout(long seconds);
    /// The longest a whole transfer may take, in seconds (at least 1; default
    /// kDefaultTimeLimit). HTTP Get's own limit, when given, replaces it for
    /// that transfer.
    void SetTimeLimit(long seconds);
    /// The most bytes a transfer may write into its output; a larger body
    /// fails the transfer ("Maximum file size exceeded") after at most this
    /// many bytes were written. 0 (the default): no limit.
    void SetSizeLimit(long long bytes);
    /// The overall time limit of a session that sets none: 4 hours, in
    /// seconds.
    static constexpr long kDefaultTimeLimit = 4 * 60 * 60;
    /// A file of trusted certificates (PEM) used instead of the system's, for
    /// the server and for an HTTPS proxy; empty: the system's.
    void SetCAInfo(const wxString& path);

    // ---- Verbose log ------------------------------------------------------------

    /// With true each transfer records what happens (connection, headers, TLS)
    /// in a readable log; login headers appear with their value removed.
    void SetVerbose(bool verbose);
    bool IsVerbose() const;
    /// Appends the log of the session's transfers so far to text; false when
    /// there is none.
    bool GetVerboseString(wxString& text) const;

    // ---- Events ---------------------------------------------------------------

    /// Where the session's events go and with which id (null handler: none).
    /// The handler must outlive every transfer of the session.
    void SetEvtHandler(wxEvtHandler* evtHandler, int id = wxID_ANY);
    wxEvtHandler* GetEvtHandler() const;
    int GetId() const;
    void SetFlags(long flags);
    long GetFlags() const;

    /// True when the session's transfers run on a worker thread: its events
    /// are then queued to the handler. When false, a transfer on the main
    /// thread has its handler process each event at once (the handler must
    /// not destroy the session then); a transfer on any other thread always
    /// queues them.
    bool m_threadTransfer = false;

    // ---- Results --------------------------------------------------------------

    /// Status of the last transfer: the HTTP status (the proxy's status when
    /// the tunnel to the server was refused, e.g. 407) or the FTP reply code;
    /// 0 when nothing answered.
    long GetResponseCode() const;
    /// Short text of the last transfer's outcome (empty after success).
    wxString GetErrorString() const;
    /// Detailed text of the last transfer's outcome (empty after success).
    wxString GetDetailedErrorString() const;

    /// A check that the session asks about once a second and whenever data
    /// arrives, on the transferring thread; when it returns true the transfer
    /// ends at once as failed. A download thread sets it to its stop request.
    void SetAbortCheck(std::function<bool()> check);

protected:
    enum class Method { Get, Post };
    struct FormField {
        std::string name;  // UTF-8
        std::string value; // UTF-8
    };
    /// Runs one transfer to url (empty: the base URL) writing the body into
    /// out; returns whether it succeeded (for HTTP also a 2xx status).
    /// protocols: the schemes allowed, the first one assumed for a URL without
    /// a scheme, e.g. "http,https"; limit: whole-transfer time limit in
    /// seconds, -1 for the session's; form: the fields of a POST (null: none).
    bool Perform(Method method, const wxString& url, wxOutputStream& out, const char* protocols, long limit,
                 const std::vector<FormField>* form = nullptr);
    /// Ends a transfer that could not start (e.g. the output file did not open)
    /// with response code 0 and the given texts.
    void FailWithoutTransfer(const wxString& shortText, const wxString& detailedText);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// HTTP and HTTPS session.
class AQUAGUI_EXPORT CurlHTTP : public CurlBase {
public:
    explicit CurlHTTP(const wxString& url = wxString(), const wxString& userName = wxString(),
                      const wxString& password = wxString(), wxEvtHandler* evtHandler = nullptr, int id = wxID_ANY,
                      long flags = 0);
    ~CurlHTTP() override;

    /// Adds a field to the multipart form that Post sends; with clear the
    /// fields added before are dropped first. Name and value travel as UTF-8.
    /// False (with a text in *error when given) for an empty name.
    bool AddFormW(bool clear, const wxString& name, const wxString& value, wxString* error = nullptr);
    /// Drops every form field.
    void ClearForm();

    /// POSTs the form to remotePath (a full URL; empty: the base URL) and
    /// writes the response body into out. True for a completed transfer with a
    /// 2xx status; the body is written whatever the status.
    bool Post(wxOutputStream& out, const wxString& remotePath = wxString());
    /// As above, into the file localFile (created or truncated).
    bool Post(const wxString& localFile, const wxString& remotePath = wxString());
    /// GETs remotePath (a full URL; empty: the base URL) into out. limit: the
    /// longest the whole transfer may take, in seconds; -1 for the session's
    /// time limit. True for a completed transfer with a 2xx status.
    bool Get(wxOutputStream& out, const wxString& remotePath = wxString(), long limit = -1);

private:
    std::vector<FormField> m_form;
};

/// FTP and FTPS session (passive mode).
class AQUAGUI_EXPORT CurlFTP : public CurlBase {
public:
    explicit CurlFTP(const wxString& url = wxString(), const wxString& userName = wxString(),
                     const wxString& password = wxString(), wxEvtHandler* evtHandler = nullptr, int id = wxID_ANY,
                     long flags = 0);
    ~CurlFTP() override;

    /// Fetches remotePath (a full URL; empty: the base URL) into out; true for
    /// a completed transfer.
    bool Get(wxOutputStream& out, const wxString& remotePath = wxString());
};

// ---- Events ---------------------------------------------------------------------

/// A transfer begins (sent with CurlSendBeginEndEvents).
class AQUAGUI_EXPORT CurlBeginPerformEvent : public wxEvent {
public:
    CurlBeginPerformEvent(int id = wxID_ANY, const wxString& url = wxString());
    wxEvent* Clone() const override;
    const wxString& GetURL() const { return m_url; }

private:
    wxString m_url;
};

/// A transfer ended (sent with CurlSendBeginEndEvents).
class AQUAGUI_EXPORT CurlEndPerformEvent : public wxEvent {
public:
    CurlEndPerformEvent(int id = wxID_ANY, const wxString& url = wxString(), long responseCode = 0,
                        bool succeeded = false);
    wxEvent* Clone() const override;
    const wxString& GetURL() const { return m_url; }
    long GetResponseCode() const { return m_responseCode; }
    bool IsSuccessful() const { return m_succeeded; }

private:
    wxString m_url;
    long m_responseCode;
    bool m_succeeded;
};

/// Data arrived (sent with CurlSendProgressEvents, at most ten times a second
/// and once more when the last byte arrived).
class AQUAGUI_EXPORT CurlDownloadEvent : public wxEvent {
public:
    CurlDownloadEvent(int id = wxID_ANY, const wxString& url = wxString(), long long downloaded = 0,
                      long long total = 0, double bytesPerSecond = 0.0);
    wxEvent* Clone() const override;
    const wxString& GetURL() const { return m_url; }
    /// Bytes received so far.
    long long GetDownloadedBytes() const { return m_downloaded; }
    /// Bytes announced by the server; 0 when unknown.
    long long GetTotalBytes() const { return m_total; }
    /// Average speed so far, bytes per second.
    double GetSpeed() const { return m_speed; }
    /// Percentage received, 0 when the total is unknown.
    double GetPercent() const;

private:
    wxString m_url;
    long long m_downloaded;
    long long m_total;
    double m_speed;
};

wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvCURL_BEGIN_PERFORM_EVENT, CurlBeginPerformEvent);
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvCURL_END_PERFORM_EVENT, CurlEndPerformEvent);
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvCURL_DOWNLOAD_EVENT, CurlDownloadEvent);
