/*
 * Runs one HTTP or FTP transfer on a joinable worker thread and writes what arrives into a stream.
 * The caller's side sets the session and the stream, then starts the thread; the worker enters at
 * Entry, picks the request by protocol and writes through the output filter, which looks for a
 * stop request before it passes a block on. Session, stream and replacement are shared without a
 * lock: the setters refuse to work while the thread is alive, so they must be called before the
 * start or after the end. A replacing download is written to a temporary path, and the target is
 * touched only by the commit at the end.
 */
#include <aquagui/network/download_thread.h>

#include <aquagui/network/curl.h>
#include <aquadata/file_replacement.h>

#include "network/log_redaction.h"

#include <filesystem>

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

namespace {

// Wait hands these out as the thread's exit code. They differ from the -1 that Wait returns for a
// thread that was never started.
const wxThread::ExitCode kTransferred = reinterpret_cast<wxThread::ExitCode>(1);
const wxThread::ExitCode kNotTransferred = reinterpret_cast<wxThread::ExitCode>(0);

} // namespace

// ---- DownloadThreadOutputFilter ---------------------------------------------------

DownloadThreadOutputFilter::DownloadThreadOutputFilter(DownloadThread* thread) : m_thread(thread) {}

DownloadThreadOutputFilter::~DownloadThreadOutputFilter() = default;

// The stream's own state is part of the answer, so a file that could not be opened counts as
// unusable although a stream object is set.
bool DownloadThreadOutputFilter::IsOk() const { return m_thread && m_stream && m_stream->IsOk(); }

wxFileOffset DownloadThreadOutputFilter::GetLength() const {
    return m_stream ? m_stream->GetLength() : wxInvalidOffset;
}

bool DownloadThreadOutputFilter::Close() { return m_stream && m_stream->Close(); }

// Called on the worker for the data received. TestDestroy comes before the write because it also
// waits out a pending pause, so a paused thread stops here with the block still unwritten and goes
// on with it after Resume.
size_t DownloadThreadOutputFilter::OnSysWrite(const void* buffer, size_t size) {
    if (!m_stream || !m_thread) {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    if (!m_thread->TestDestroy()) {
        m_stream->Write(buffer, size);
        // The real count goes back, not the requested size, so a short write such as one on a full
        // disk is visible to the caller.
        return m_stream->LastWrite();
    }
    const CurlBase* session = m_thread->GetCurlSession();
    if (session && session->IsVerbose())
        wxLogDebug("[wxCURL] a wxCurlDownloadThread has been aborted - ignore following message:");
    // No block has this size, so a caller that compares the count with what it passed sees a
    // failed write and can end the transfer.
    return static_cast<size_t>(-1);
}

// ---- DownloadThread -----------------------------------------------------------------

DownloadThread::DownloadThread(wxEvtHandler* handler, int id, const wxString& url, wxOutputStream* out)
    : CurlBaseThread(handler, id), m_output(this) {
    if (url.empty()) return;
    // A constructor cannot return the error: when a step fails, the object simply stays unstarted,
    // and the setters can still be used on it.
    if (SetURL(url) != CurlThreadNoError) return;
    if (SetOutputStream(out) != CurlThreadNoError) return;
    Download();
}

DownloadThread::~DownloadThread() {
    // The thread writes through m_output and m_fileStream: it must have
    // ended before they go.
    StopAndWait();
    CloseOwnFile();
}

void DownloadThread::CloseOwnFile() {
    if (!m_fileStream) return;
    // The filter must let go of the stream before it is deleted. A stream the caller supplied is a
    // different pointer and stays set.
    if (m_output.GetRealStream() == m_fileStream) m_output.SetStream(nullptr);
    delete m_fileStream;
    m_fileStream = nullptr;
}

CurlThreadError DownloadThread::Download() {
    if (IsAlive()) {
        wxFAIL_MSG("Cannot use this function after the transfer has begun");
        return CurlThreadAlreadyRunning;
    }
    // A joinable wxThread has to be created before it can run; when creation fails, Run is not
    // tried and the reason is returned.
    const CurlThreadError created = Create();
    if (created != CurlThreadNoError) return created;
    return Run();
}

CurlThreadError DownloadThread::Download(const wxString& url, wxOutputStream* out) {
    if (IsAlive()) {
        wxFAIL_MSG("Cannot use this function after the transfer has begun");
        return CurlThreadAlreadyRunning;
    }
    CurlThreadError error = SetURL(url);
    // Each step runs only if the one before it succeeded. What was already taken stays: with a
    // good URL and a bad stream the new session is kept, but nothing starts.
    if (error == CurlThreadNoError) error = SetOutputStream(out);
    if (error == CurlThreadNoError) error = Download();
    return error;
}

CurlThreadError DownloadThread::Download(const wxString& fileName) {
    // Checked before the file is opened: opening truncates it, and it may be
    // the very file a running transfer writes.
    if (IsAlive()) {
        wxFAIL_MSG("Cannot use this function after the transfer has begun");
        return CurlThreadAlreadyRunning;
    }
    CloseOwnFile();
    {
        wxLogNull quiet; // a file that cannot be opened is reported by the result
        m_fileStream = new wxFileOutputStream(fileName);
    }
    // This is where a failed open shows, as CurlThreadNoValidStream. The stream object then stays
    // in m_fileStream until the next CloseOwnFile or the destructor deletes it.
    const CurlThreadError error = SetOutputStream(m_fileStream);
    if (error != CurlThreadNoError) return error;
    return Download();
}

// Like Download to a file, but the data goes to the replacement's temporary path, so a failed or
// cancelled transfer leaves the existing file as it was. The worker finishes the job in
// FinishReplacing.
CurlThreadError DownloadThread::DownloadReplacing(const wxString& fileName) {
    if (IsAlive()) {
        wxFAIL_MSG("Cannot use this function after the transfer has begun");
        return CurlThreadAlreadyRunning;
    }
    CloseOwnFile();
    m_replacement = std::make_unique<aquadata::FileReplacement>(std::filesystem::path(fileName.utf8_string()));
    if (!m_replacement->Ok()) {
        m_replacement.reset();
        return CurlThreadNoValidStream;
    }
    {
        wxLogNull quiet; // a file that cannot be opened is reported by the result
        m_fileStream = new wxFileOutputStream(wxString::FromUTF8(m_replacement->TemporaryPath().string()));
    }
    CurlThreadError error = SetOutputStream(m_fileStream);
    if (error == CurlThreadNoError) error = Download();
    if (error != CurlThreadNoError) {
        // The stream is closed before the replacement goes, because dropping the replacement
        // removes the temporary file and an open file cannot be removed on every platform.
        CloseOwnFile();
        m_replacement.reset();
    }
    return error;
}

CurlThreadError DownloadThread::SetOutputStream(wxOutputStream* out) {
    if (IsAlive()) {
        wxFAIL_MSG("Cannot use this function after the transfer has begun");
        return CurlThreadAlreadyRunning;
    }
    if (out) {
        m_output.SetStream(out);
        return m_output.IsOk() ? CurlThreadNoError : CurlThreadNoValidStream;
    }
    // A null stream means "keep the one in use"; a temporary file is made only when there is no
    // usable one.
    if (m_output.IsOk()) return CurlThreadNoError;

    wxLogNull quiet;
    wxFile file;
    const wxString name = wxFileName::CreateTempFileName(wxS("download"), &file);
    if (name.empty() || !file.IsOpened()) return CurlThreadNoValidStream;
    // The stream takes over the open descriptor (and closes it when deleted).
    auto* stream = new wxFileOutputStream(file.fd());
    file.Detach();
    if (!stream->IsOk()) {
        // Deleting the stream closes the descriptor, which must happen before the file is removed.
        delete stream;
        wxRemoveFile(name);
        return CurlThreadNoValidStream;
    }
    m_temporaryFileName = name;
    m_output.SetStream(stream);
    return CurlThreadNoError;
}

wxOutputStream* DownloadThread::GetOutputStream() const {
    if (IsRunning()) {
        wxFAIL_MSG("You cannot access the output stream while the thread is running!");
        return nullptr;
    }
    return m_output.GetRealStream();
}

void DownloadThread::SetCurlSession(CurlBase* session, CurlProtocol protocol) {
    // Swapping the session under a running transfer would free what the
    // worker uses.
    if (IsAlive()) {
        wxFAIL_MSG("Cannot use this function after the transfer has begun");
        return;
    }
    TakeSession(session, protocol);
}

bool DownloadThread::IsOk() const { return CurlBaseThread::IsOk() && m_output.IsOk(); }

CurlThreadError DownloadThread::StartTransfer() { return Download(); }

bool DownloadThread::RunTransfer() {
    // The base class owns the session. The pointer stays valid for the whole transfer because
    // SetURL and SetCurlSession refuse to replace it while the thread is alive.
    CurlBase* session = m_pCurl.get();
    if (!session || !session->IsOk()) return false;
    if (!m_output.IsOk()) return false;
    if (session->IsVerbose())
        wxLogDebug("wxCurlDownloadThread - downloading from %s", aquagui::network::RedactURL(m_url));

    // A session of the wrong kind for the protocol transfers nothing.
    bool transferred = false;
    switch (m_protocol) {
    case CurlProtocolHTTPGet: {
        auto* http = dynamic_cast<CurlHTTP*>(session);
        if (!http) return false;
        transferred = http->Get(m_output, m_url, -1);
        break;
    }
    case CurlProtocolHTTPPost: {
        auto* http = dynamic_cast<CurlHTTP*>(session);
        if (!http) return false;
        transferred = http->Post(m_output, wxString());
        break;
    }
    case CurlProtocolFTPGet: {
        auto* ftp = dynamic_cast<CurlFTP*>(session);
        if (!ftp) return false;
        transferred = ftp->Get(m_output, m_url);
        break;
    }
    default: return false;
    }
    return transferred;
}

wxThread::ExitCode DownloadThread::Entry() {
    bool transferred = RunTransfer();
    // For a replacing download the exit code also covers the commit: a complete transfer whose
    // file could not be put in place ends as not transferred.
    if (m_replacement) transferred = FinishReplacing(transferred);
    return transferred ? kTransferred : kNotTransferred;
}

bool DownloadThread::FinishReplacing(bool transferred) {
    // Runs on the worker; the replacement reports by error code, not through
    // the toolkit's log. Without a commit the new file is removed.
    const bool replaced = m_fileStream->Close() && transferred && m_replacement->Commit();
    m_replacement.reset();
    return replaced;
}
