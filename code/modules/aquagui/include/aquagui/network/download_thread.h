#pragma once
// Runs one transfer (HTTP GET, HTTP form POST or FTP GET) on a worker thread
// and writes what arrives into an output stream, so that long downloads never
// block the user interface.
//
// Use: construct with the handler and id that are to receive the session's
// events (curl.h); either give a URL and a stream to start at once, or hand
// over a prepared session with SetCurlSession and start it with one of the
// Download overloads. Wait for the thread (or stop it with Abort or Delete),
// then destroy the object. Exit code 1: the transfer succeeded; 0: it failed,
// was stopped, or did not start (no session, no usable stream, unknown
// protocol).
#include <aquagui/aquagui_export.h>
#include <aquagui/network/curl_thread.h>

#include <memory>

#include <wx/stream.h>
#include <wx/string.h>

namespace aquadata {
class FileReplacement;
}

class DownloadThread;

/// The stream a download writes into: it forwards every write to the real
/// stream while the thread may go on, and refuses the next write once the
/// thread is asked to stop, which ends the transfer at once.
class AQUAGUI_EXPORT DownloadThreadOutputFilter : public wxOutputStream {
public:
    explicit DownloadThreadOutputFilter(DownloadThread* thread);
    /// Neither closes nor deletes the real stream.
    ~DownloadThreadOutputFilter() override;

    /// The real stream (not owned); null: none.
    void SetStream(wxOutputStream* stream) { m_stream = stream; }
    wxOutputStream* GetRealStream() const { return m_stream; }

    /// True when bound to a thread and holding a real stream that is OK.
    bool IsOk() const override;
    /// The real stream's length; wxInvalidOffset without a real stream.
    wxFileOffset GetLength() const override;
    /// Closes the real stream; false without one.
    bool Close() override;

protected:
    /// Writes to the real stream and returns what it took; once the thread is
    /// asked to stop, returns the all-ones count instead, which the session
    /// takes as a failed write.
    size_t OnSysWrite(const void* buffer, size_t size) override;

private:
    DownloadThread* m_thread;
    wxOutputStream* m_stream = nullptr;
};

class AQUAGUI_EXPORT DownloadThread : public CurlBaseThread {
public:
    /// With a URL the download starts at once (SetURL, SetOutputStream, then
    /// Download(); the first failure stops it silently: see IsOk, IsAlive).
    /// out stays the caller's; null: a temporary file (see SetOutputStream).
    explicit DownloadThread(wxEvtHandler* handler = nullptr, int id = -1, const wxString& url = wxString(),
                            wxOutputStream* out = nullptr);
    /// Stops a transfer that still runs and waits for it, then deletes the
    /// file stream of Download(fileName) (closing the file).
    ~DownloadThread() override;

    /// Starts the thread: CurlThreadAlreadyRunning while it is alive, else the
    /// result of Create and Run.
    CurlThreadError Download();
    /// SetURL, SetOutputStream, Download(); the first failure is returned.
    CurlThreadError Download(const wxString& url, wxOutputStream* out);
    /// Downloads into the file (created or truncated; owned by the thread and
    /// closed when the thread object is destroyed). The session or URL must
    /// have been set. CurlThreadAlreadyRunning while alive (the file is not
    /// touched then), CurlThreadNoValidStream when the file cannot be opened.
    CurlThreadError Download(const wxString& fileName);
    /// As Download(fileName), but the transfer writes into a new file beside
    /// fileName; once the thread has ended, that file has replaced fileName
    /// when the transfer succeeded, and is removed otherwise, so fileName
    /// never holds a partial download or a server's error answer. (The
    /// session's end event may arrive before the replacement: wait for the
    /// thread.) CurlThreadNoValidStream when the new file cannot be made.
    CurlThreadError DownloadReplacing(const wxString& fileName);

    /// Sets the stream to write into (not owned). With null: keeps a usable
    /// stream already set, or else opens a new temporary file named from the
    /// prefix "download" in the system's temporary folder; that stream is the
    /// caller's to delete (get it with GetOutputStream once the thread has
    /// stopped) and its path is GetTemporaryFileName(). CurlThreadNoValidStream
    /// when the stream is not usable, CurlThreadAlreadyRunning while alive.
    CurlThreadError SetOutputStream(wxOutputStream* out);
    /// The real stream; null while the thread runs.
    wxOutputStream* GetOutputStream() const;
    /// Path of the temporary file that SetOutputStream(null) opened; empty
    /// when it opened none.
    const wxString& GetTemporaryFileName() const { return m_temporaryFileName; }

    /// Takes the session (owned by the thread from now on) and what to do with
    /// it, and copies the session's URL. While the thread is alive nothing
    /// changes and the session stays the caller's.
    void SetCurlSession(CurlBase* session, CurlProtocol protocol);

    /// The thread holds a session with a transfer handle and a usable stream.
    bool IsOk() const override;
    /// Download().
    CurlThreadError StartTransfer() override;

protected:
    ExitCode Entry() override;

private:
    /// The transfer of Entry; true when it succeeded.
    bool RunTransfer();
    /// DownloadReplacing's end: the new file replaces the target after a
    /// successful transfer and is removed otherwise; true when replaced.
    bool FinishReplacing(bool transferred);
    /// Detaches and deletes the file stream this thread opened itself, if
    /// any; only while no transfer runs.
    void CloseOwnFile();

    DownloadThreadOutputFilter m_output;
    wxOutputStream* m_fileStream = nullptr; // owned: the stream of Download(fileName)
    wxString m_temporaryFileName;
    // DownloadReplacing: the new file written beside the target.
    std::unique_ptr<aquadata::FileReplacement> m_replacement;
};
