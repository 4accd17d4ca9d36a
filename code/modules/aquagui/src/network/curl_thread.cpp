#include <aquagui/network/curl_thread.h>

#include <aquagui/network/curl.h>

namespace {

// Below this a request for a stack size is not honoured: a TLS handshake alone
// needs more than some callers ask for.
constexpr unsigned int kSmallestStack = 256 * 1024;

CurlThreadError FromThreadError(wxThreadError error) {
    switch (error) {
    case wxTHREAD_NO_ERROR: return CurlThreadNoError;
    case wxTHREAD_NO_RESOURCE: return CurlThreadNoResource;
    case wxTHREAD_RUNNING: return CurlThreadAlreadyRunning;
    case wxTHREAD_NOT_RUNNING: return CurlThreadNotRunning;
    default: return CurlThreadMiscError;
    }
}

} // namespace

CurlBaseThread::CurlBaseThread(wxEvtHandler* handler, int id)
    : wxThread(wxTHREAD_JOINABLE), m_handler(handler), m_id(id) {}

CurlBaseThread::~CurlBaseThread() { StopAndWait(); }

void CurlBaseThread::StopAndWait() {
    if (!m_started || m_joined) return;
    m_stopRequested = true;
    if (IsPaused()) wxThread::Resume();
    m_exitCode = wxThread::Wait();
    m_joined = true;
}

CurlThreadError CurlBaseThread::SetURL(const wxString& url) {
    if (IsAlive()) return CurlThreadAlreadyRunning;
    if (url.empty()) return CurlThreadInvalidURL;
    const size_t schemeEnd = url.find(wxS("://"));
    const wxString scheme = schemeEnd == wxString::npos ? wxString() : url.substr(0, schemeEnd).Lower();
    const long flags = CurlSendProgressEvents | CurlSendBeginEndEvents;
    CurlBase* session = nullptr;
    CurlProtocol protocol = CurlProtocolHTTPGet;
    if (scheme.empty() || scheme == wxS("http") || scheme == wxS("https")) {
        session = new CurlHTTP(url, wxString(), wxString(), m_handler, m_id, flags);
    } else if (scheme == wxS("ftp") || scheme == wxS("ftps")) {
        session = new CurlFTP(url, wxString(), wxString(), m_handler, m_id, flags);
        protocol = CurlProtocolFTPGet;
    } else {
        return CurlThreadInvalidURL;
    }
    session->m_threadTransfer = true;
    TakeSession(session, protocol);
    return CurlThreadNoError;
}

void CurlBaseThread::TakeSession(CurlBase* session, CurlProtocol protocol) {
    if (session != m_pCurl.get()) m_pCurl.reset(session);
    m_protocol = protocol;
    m_url = session ? session->GetURL() : wxString();
    // The session asks this on the transferring thread only; elsewhere (a
    // session used directly before the hand-over) it never stops a transfer.
    if (session) session->SetAbortCheck([this] { return wxThread::This() == this && TestDestroy(); });
}

bool CurlBaseThread::TestDestroy() {
    // wxThread's own check may only run on the thread itself, where it also
    // waits out a pending Pause.
    const bool cancelled = wxThread::This() == this && wxThread::TestDestroy();
    return cancelled || m_stopRequested.load();
}

bool CurlBaseThread::IsOk() const { return m_pCurl && m_pCurl->IsOk(); }

CurlThreadError CurlBaseThread::Abort() {
    if (!m_started || m_joined) return CurlThreadNotRunning;
    StopAndWait();
    return CurlThreadNoError;
}

wxThread::ExitCode CurlBaseThread::Wait(wxThreadWait waitMode) {
    if (!m_started) return reinterpret_cast<ExitCode>(-1);
    if (!m_joined) {
        m_exitCode = wxThread::Wait(waitMode);
        m_joined = true;
    }
    return m_exitCode;
}

CurlThreadError CurlBaseThread::Pause() {
    if (!IsRunning()) return CurlThreadNotRunning;
    return FromThreadError(wxThread::Pause());
}

CurlThreadError CurlBaseThread::Resume() {
    if (!IsPaused()) return CurlThreadNotRunning;
    return FromThreadError(wxThread::Resume());
}

CurlThreadError CurlBaseThread::Create(unsigned int stackSize) {
    if (IsAlive()) return CurlThreadAlreadyRunning;
    return FromThreadError(wxThread::Create(stackSize < kSmallestStack ? 0 : stackSize));
}

CurlThreadError CurlBaseThread::Run() {
    if (IsAlive()) return CurlThreadAlreadyRunning;
    const CurlThreadError error = FromThreadError(wxThread::Run());
    if (error == CurlThreadNoError) m_started = true;
    return error;
}

CurlThreadError CurlBaseThread::Delete() {
    if (!m_started || m_joined) return CurlThreadNotRunning;
    // wxThread::Delete does not collect a joinable thread that has already
    // ended by itself; asking through our own flag and waiting always does.
    OnDelete();
    StopAndWait();
    return CurlThreadNoError;
}
