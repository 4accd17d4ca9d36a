/*
 * Runs HTTP and FTP transfers over one libcurl easy handle per session object and reports them
 * through toolkit events. The setters only store values in Impl; Perform applies them to the
 * handle afresh for each transfer, blocks until it ends, and turns the outcome into a response
 * code and two error texts. Meanwhile libcurl calls back into Impl with body blocks, progress and
 * log data. The HTTP and FTP classes add the allowed protocols, the form fields and a file as
 * target. Init belongs before the first session, Shutdown after the last one is destroyed.
 */
#include <aquagui/network/curl.h>
#include <aquacommon/utf8.h>

#include "network/log_redaction.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <curl/curl.h>
#include <wx/file.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/thread.h>
#include <wx/wfstream.h>

// A transfer sends begin, then progress, then end. CurlSendBeginEndEvents turns on the outer two,
// CurlSendProgressEvents the middle one.
wxDEFINE_EVENT(dvCURL_BEGIN_PERFORM_EVENT, CurlBeginPerformEvent);
wxDEFINE_EVENT(dvCURL_END_PERFORM_EVENT, CurlEndPerformEvent);
wxDEFINE_EVENT(dvCURL_DOWNLOAD_EVENT, CurlDownloadEvent);

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kDefaultConnectionTimeout = 30;
// In seconds, like the one above. Perform pairs it with a limit of one byte per second, so it ends
// a transfer that has practically stalled.
constexpr long kDefaultLowSpeedTimeout = 60;
// Progress events are a display matter: ten a second is plenty, and a fast
// transfer would otherwise flood the handler's queue.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// Receive buffer of 100 KiB (the library's default is 16 KiB): a fifth of the
// write calls into the stream and of the system calls behind it. Measured on
// 200 MB from a loopback server (bench/network_download.cpp): 25-35% less
// time into /dev/null, 15-25% less through a download thread into a file.
constexpr long kReceiveBufferSize = 100 * 1024;

using aquacommon::Utf8;

// Transfer logs are mostly ASCII; a server may send header bytes that are not
// UTF-8, which must not make the whole log vanish.
wxString LogText(const std::string& bytes) {
    // FromUTF8 gives an empty string for invalid input. The fallback then maps each byte to one
    // character, so a lone byte E9 shows as "é", and the whole text is treated that way, not just
    // the bad byte.
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty()) text = wxString::From8BitData(bytes.data(), bytes.size());
    return text;
}

} // namespace

// Holds the settings, which last from one transfer to the next, and the state of the running
// transfer, which Perform resets. The callbacks get a pointer to it, and nothing here locks, so
// one session must not be used by two threads at once.
struct CurlBase::Impl {
    // Needed by Send, which asks the session whether it runs on behalf of a thread.
    CurlBase* owner = nullptr;
    CURL* handle = nullptr;

    wxString baseUrl;
    // The address of the latest transfer, or baseUrl before the first one.
    wxString url;
    wxString userName;
    wxString password;
    wxString userAgent;

    bool useProxy = false;
    wxString proxyHost;
    // 0 means not given: libcurl then uses a port named in the host text, or its default.
    long proxyPort = 0;
    bool proxyCredentials = false; // a proxy user or password was given
    wxString proxyUserName;
    wxString proxyPassword;

    long connectionTimeout = kDefaultConnectionTimeout;
    long lowSpeedTimeout = kDefaultLowSpeedTimeout;
    long timeLimit = CurlBase::kDefaultTimeLimit;
    curl_off_t sizeLimit = 0; // 0: none
    wxString caInfo;

    bool verbose = false;
    // Perform does not empty it, so the logs of successive transfers follow one another.
    std::string verboseLog;

    // Not owned; null means that no events are sent. It has to outlive the transfers that report
    // to it.
    wxEvtHandler* handler = nullptr;
    int id = wxID_ANY;
    long flags = 0;

    long responseCode = 0;
    wxString errorShort;
    wxString errorDetailed;
    // Called from OnProgress, hence on the thread that runs Perform; returning true ends the
    // transfer.
    std::function<bool()> abortCheck;

    // State of the running transfer.
    wxOutputStream* out = nullptr;
    bool writeFailed = false;
    curl_off_t written = 0;
    bool tooLarge = false;
    Clock::time_point started;
    Clock::time_point lastProgressEvent;
    // -1 stands for nothing reported yet, so that even a count of 0 bytes differs from it.
    curl_off_t lastReported = -1;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Off the main thread the handler gets a queued copy, which it then owns, because the event
    // itself lives on the sender's stack. On the main thread the handler runs at once, inside
    // Perform, and holds up the transfer until it returns.
    void Send(wxEvent& event) {
        if (!handler) return;
        if (owner->m_threadTransfer || !wxThread::IsMain())
            handler->QueueEvent(event.Clone());
        else
            handler->ProcessEvent(event);
    }

    // The speed is the average since the start, not the current rate: 5,000,000 bytes after 2
    // seconds give 2,500,000. With no measurable time passed it is 0, which avoids a division by
    // zero.
    void SendProgress(curl_off_t downloaded, curl_off_t total) {
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        CurlDownloadEvent event(id, url, downloaded, total, seconds > 0 ? downloaded / seconds : 0.0);
        Send(event);
        lastReported = downloaded;
        lastProgressEvent = Clock::now();
    }

    // libcurl hands over the body in blocks; returning any count but the block's own size makes it
    // stop with CURLE_WRITE_ERROR.
    static size_t OnWrite(char* data, size_t size, size_t count, void* userData) {
        Impl* self = static_cast<Impl*>(userData);
        const size_t bytes = size * count;
        // A body without an announced length is only known to be too large
        // when it has come this far; the block that crosses the limit is not
        // written.
        if (self->sizeLimit > 0 && static_cast<curl_off_t>(bytes) > self->sizeLimit - self->written) {
            // With a limit of 1000 and 900 bytes written, a block of 100 still passes and one of
            // 101 ends here. The flag lets Perform tell this case from a stream that could not
            // write.
            self->tooLarge = true;
            return 0;
        }
        self->written += static_cast<curl_off_t>(bytes);
        self->out->Write(data, bytes);
        // Any other count, including a refusal of the whole block, ends the
        // transfer as failed.
        if (self->out->LastWrite() != bytes) {
            self->writeFailed = true;
            return 0;
        }
        return bytes;
    }

    static int OnProgress(void* userData, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t) {
        Impl* self = static_cast<Impl*>(userData);
        // Called at least once a second even while nothing arrives, so a stop
        // request also ends a transfer that has stalled.
        if (self->abortCheck && self->abortCheck()) return 1;
        // Sends an event only if the count has changed and either the interval has passed or the
        // announced total is reached, so the last step is not held back. A total of 0 means that
        // it is unknown.
        if ((self->flags & CurlSendProgressEvents) && self->handler && downloaded != self->lastReported &&
            (Clock::now() - self->lastProgressEvent >= kProgressInterval ||
             (downloadTotal > 0 && downloaded == downloadTotal))) {
            self->SendProgress(downloaded, downloadTotal);
        }
        return 0;
    }

    static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* userData) {
        Impl* self = static_cast<Impl*>(userData);
        // The data has no terminating zero, so its size must go with it.
        const std::string_view text(data, size);
        auto appendLines = [self](std::string_view prefix, std::string_view block) {
            // Gives each line of the block its own prefix and line end: "a\nb" under "* " becomes
            // "* a\n* b\n". An empty block adds nothing.
            while (!block.empty()) {
                const size_t end = block.find('\n');
                std::string_view line = block.substr(0, end == std::string_view::npos ? block.size() : end + 1);
                block.remove_prefix(line.size());
                self->verboseLog.append(prefix);
                self->verboseLog.append(line);
                if (!line.ends_with('\n')) self->verboseLog += '\n';
            }
        };
        switch (type) {
        case CURLINFO_TEXT: appendLines("* ", text); break;
        case CURLINFO_HEADER_IN: appendLines("< ", text); break;
        // Request headers pass through the filter before they are kept: the
        // login headers carry passwords (Basic) or reusable tokens.
        case CURLINFO_HEADER_OUT: appendLines("> ", aquagui::network::RedactHeaderLines(text)); break;
        default: break; // bodies and TLS records are not logged
        }
        return 0;
    }
};

// ---- CurlBase -------------------------------------------------------------------

bool CurlBase::Init() { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }

void CurlBase::Shutdown() { curl_global_cleanup(); }

CurlBase::CurlBase(const wxString& url, const wxString& userName, const wxString& password, wxEvtHandler* evtHandler,
                   int id, long flags)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->owner = this;
    // This may fail and leave null; IsOk tells, and Perform then fails without starting a
    // transfer.
    m_impl->handle = curl_easy_init();
    m_impl->baseUrl = url;
    m_impl->url = url;
    m_impl->userName = userName;
    m_impl->password = password;
    m_impl->handler = evtHandler;
    m_impl->id = id;
    m_impl->flags = flags;
}

CurlBase::~CurlBase() {
    // Also closes the connections that the handle kept open for reuse.
    if (m_impl->handle) curl_easy_cleanup(m_impl->handle);
}

bool CurlBase::IsOk() const { return m_impl->handle != nullptr; }

void CurlBase::SetBaseURL(const wxString& url) {
    m_impl->baseUrl = url;
    m_impl->url = url;
}
const wxString& CurlBase::GetBaseURL() const { return m_impl->baseUrl; }
const wxString& CurlBase::GetURL() const { return m_impl->url; }
void CurlBase::SetUsername(const wxString& userName) { m_impl->userName = userName; }
void CurlBase::SetPassword(const wxString& password) { m_impl->password = password; }
void CurlBase::SetUserAgent(const wxString& userAgent) { m_impl->userAgent = userAgent; }
const wxString& CurlBase::GetUserAgent() const { return m_impl->userAgent; }

void CurlBase::UseProxy(bool use) { m_impl->useProxy = use; }
bool CurlBase::IsProxyUsed() const { return m_impl->useProxy; }
void CurlBase::SetProxyHost(const wxString& host) { m_impl->proxyHost = host; }
void CurlBase::SetProxyPort(long port) { m_impl->proxyPort = port; }
void CurlBase::SetProxyUsername(const wxString& userName) {
    // Even an empty name counts as given: Perform then passes both name and password to libcurl.
    m_impl->proxyUserName = userName;
    m_impl->proxyCredentials = true;
}
void CurlBase::SetProxyPassword(const wxString& password) {
    m_impl->proxyPassword = password;
    m_impl->proxyCredentials = true;
}

// These three accept no less than one second, because 0 has another meaning for libcurl: its own
// default for connecting, and no limit for the other two.
void CurlBase::SetConnectionTimeout(long seconds) { m_impl->connectionTimeout = std::max(seconds, 1L); }
void CurlBase::SetLowSpeedTimeout(long seconds) { m_impl->lowSpeedTimeout = std::max(seconds, 1L); }
void CurlBase::SetTimeLimit(long seconds) { m_impl->timeLimit = std::max(seconds, 1L); }
// A negative value becomes 0, which is no limit.
void CurlBase::SetSizeLimit(long long bytes) { m_impl->sizeLimit = std::max(bytes, 0LL); }
void CurlBase::SetCAInfo(const wxString& path) { m_impl->caInfo = path; }

void CurlBase::SetVerbose(bool verbose) { m_impl->verbose = verbose; }
bool CurlBase::IsVerbose() const { return m_impl->verbose; }
// Appends to the text given; without a log it returns false and leaves the text as it was.
bool CurlBase::GetVerboseString(wxString& text) const {
    if (m_impl->verboseLog.empty()) return false;
    text += LogText(m_impl->verboseLog);
    return true;
}

void CurlBase::SetEvtHandler(wxEvtHandler* evtHandler, int id) {
    m_impl->handler = evtHandler;
    m_impl->id = id;
}
wxEvtHandler* CurlBase::GetEvtHandler() const { return m_impl->handler; }
int CurlBase::GetId() const { return m_impl->id; }
void CurlBase::SetFlags(long flags) { m_impl->flags = flags; }
long CurlBase::GetFlags() const { return m_impl->flags; }

long CurlBase::GetResponseCode() const { return m_impl->responseCode; }
wxString CurlBase::GetErrorString() const { return m_impl->errorShort; }
wxString CurlBase::GetDetailedErrorString() const { return m_impl->errorDetailed; }

void CurlBase::SetAbortCheck(std::function<bool()> check) { m_impl->abortCheck = std::move(check); }

// Also used after a transfer whose file could not be closed; the response code of the answer is
// then replaced by 0.
void CurlBase::FailWithoutTransfer(const wxString& shortText, const wxString& detailedText) {
    m_impl->responseCode = 0;
    m_impl->errorShort = shortText;
    m_impl->errorDetailed = detailedText;
}

// Returns true only if libcurl succeeded and, for HTTP and HTTPS, the status is 2xx. The first
// entry of protocols is assumed for an address without a scheme and decides whether the status is
// checked. A positive limit, in seconds, replaces the session's time limit for this one transfer.
bool CurlBase::Perform(Method method, const wxString& url, wxOutputStream& out, const char* protocols, long limit,
                       const std::vector<FormField>* form) {
    Impl& d = *m_impl;
    // A given address replaces the base address as a whole; the two are not joined.
    d.url = url.empty() ? d.baseUrl : url;
    d.responseCode = 0;
    d.errorShort.clear();
    d.errorDetailed.clear();
    // Returns before any event is sent, so a handler sees neither begin nor end.
    if (!d.handle) {
        FailWithoutTransfer(wxString::FromUTF8(curl_easy_strerror(CURLE_FAILED_INIT)),
                            wxS("No transfer handle could be made."));
        return false;
    }

    CURL* h = d.handle;
    // Every transfer starts from the library's defaults (connections and
    // caches are kept), so nothing of an earlier transfer carries over.
    curl_easy_reset(h);
    const std::string urlBytes = Utf8(d.url);
    const std::string_view allowed(protocols);
    // The text up to the first comma: "http,https" gives "http". Without a comma the whole text is
    // taken.
    const std::string defaultProtocol(allowed.substr(0, allowed.find(',')));
    const std::string userAgent = Utf8(d.userAgent);
    const std::string userName = Utf8(d.userName);
    const std::string password = Utf8(d.password);
    const std::string caInfo = Utf8(d.caInfo);
    const std::string proxyHost = Utf8(d.proxyHost);
    const std::string proxyUserName = Utf8(d.proxyUserName);
    const std::string proxyPassword = Utf8(d.proxyPassword);

    // Options that the library copies; a refused value fails the transfer.
    CURLcode setup = CURLE_OK;
    // After the first refused option the rest are skipped, and its error stands as the result of
    // the transfer. The value passes through a variadic call that can't convert it, so its type
    // must be exactly the one the option expects: 1L, not 1.
    auto set = [&setup, h](CURLoption option, auto value) {
        if (setup == CURLE_OK) setup = curl_easy_setopt(h, option, value);
    };
    set(CURLOPT_URL, urlBytes.c_str());
    set(CURLOPT_PROTOCOLS_STR, protocols);
    set(CURLOPT_DEFAULT_PROTOCOL, defaultProtocol.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    set(CURLOPT_ERRORBUFFER, d.errorBuffer);
    // An old message left here would be taken for this transfer's, as the first character decides
    // below whether there is one.
    d.errorBuffer[0] = '\0';
    set(CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
    set(CURLOPT_WRITEDATA, &d);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
    set(CURLOPT_XFERINFODATA, &d);
    set(CURLOPT_CONNECTTIMEOUT, d.connectionTimeout);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, d.lowSpeedTimeout);
    set(CURLOPT_TIMEOUT, limit > 0 ? limit : d.timeLimit);
    // An announced length above the limit ends the transfer before its body.
    if (d.sizeLimit > 0) set(CURLOPT_MAXFILESIZE_LARGE, d.sizeLimit);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    set(CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    // One file serves for checking both the server and an HTTPS proxy. When empty, libcurl's
    // default certificates apply.
    if (!caInfo.empty()) {
        set(CURLOPT_CAINFO, caInfo.c_str());
        set(CURLOPT_PROXY_CAINFO, caInfo.c_str());
    }
    if (!userAgent.empty()) set(CURLOPT_USERAGENT, userAgent.c_str());
    // One of the two is enough; the other is then sent empty.
    if (!userName.empty() || !password.empty()) {
        set(CURLOPT_USERNAME, userName.c_str());
        set(CURLOPT_PASSWORD, password.c_str());
    }
    // A proxy that is switched on but has no host counts as none, and the connection is direct.
    if (d.useProxy && !proxyHost.empty()) {
        set(CURLOPT_PROXY, proxyHost.c_str());
        if (d.proxyPort != 0) set(CURLOPT_PROXYPORT, d.proxyPort);
        set(CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_ANY));
        if (d.proxyCredentials) {
            set(CURLOPT_PROXYUSERNAME, proxyUserName.c_str());
            set(CURLOPT_PROXYPASSWORD, proxyPassword.c_str());
        }
    } else {
        // An empty proxy is the library's "no proxy": without it the proxy
        // variables of the environment would be used.
        set(CURLOPT_PROXY, "");
    }
    if (d.verbose) {
        set(CURLOPT_VERBOSE, 1L);
        set(CURLOPT_DEBUGFUNCTION, &Impl::OnDebug);
        set(CURLOPT_DEBUGDATA, &d);
    }

    curl_mime* mime = nullptr;
    // Three kinds of request: a GET, a multipart POST with the form fields, or, without fields, a
    // POST whose body is explicitly empty.
    if (method == Method::Get) {
        set(CURLOPT_HTTPGET, 1L);
    } else if (form && !form->empty()) {
        mime = curl_mime_init(h);
        // Names and values are copied into the parts. Values go with their length, so they may
        // contain zero bytes.
        for (const FormField& field : *form) {
            curl_mimepart* part = curl_mime_addpart(mime);
            if (setup == CURLE_OK) setup = curl_mime_name(part, field.name.c_str());
            if (setup == CURLE_OK) setup = curl_mime_data(part, field.value.data(), field.value.size());
        }
        set(CURLOPT_MIMEPOST, mime);
    } else {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDS, "");
        set(CURLOPT_POSTFIELDSIZE, 0L);
    }

    d.out = &out;
    d.writeFailed = false;
    d.written = 0;
    d.tooLarge = false;
    d.started = Clock::now();
    // Set back by one interval so that the first progress call is not held up.
    d.lastProgressEvent = d.started - kProgressInterval;
    d.lastReported = -1;

    // Sent even if an option was refused, since the failure is reported through the end event like
    // any other.
    if (d.flags & CurlSendBeginEndEvents) {
        CurlBeginPerformEvent begin(d.id, d.url);
        d.Send(begin);
    }

    const CURLcode result = setup == CURLE_OK ? curl_easy_perform(h) : setup;

    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    // Only codes from 300 up are taken from the proxy: if it opened the tunnel with 200 and the
    // TLS handshake then failed, the code stays 0, as the server itself never answered.
    if (code == 0) {
        // A proxy that refuses the tunnel (CONNECT) to an HTTPS server answers
        // for itself; its status is the one the caller needs, e.g. 407.
        long connectCode = 0;
        curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        if (connectCode >= 300) code = connectCode;
    }
    d.responseCode = code;

    // Holds for HTTPS too, because its list starts with "http". FTP reply codes are not judged
    // here.
    const bool http = defaultProtocol == "http";
    bool succeeded = result == CURLE_OK;
    // Excess size shows in two ways, as libcurl's own error or as a write error caused by OnWrite;
    // both give the caller the same message.
    if (result == CURLE_FILESIZE_EXCEEDED || (result == CURLE_WRITE_ERROR && d.tooLarge)) {
        d.errorShort = wxString::FromUTF8(curl_easy_strerror(CURLE_FILESIZE_EXCEEDED));
        d.errorDetailed = wxString::Format(wxS("The answer is larger than the limit of %lld bytes."),
                                           static_cast<long long>(d.sizeLimit));
    } else if (result != CURLE_OK) {
        d.errorShort = wxString::FromUTF8(curl_easy_strerror(result));
        // The buffer describes this particular failure; libcurl may leave it empty, and then the
        // general text has to do.
        d.errorDetailed = d.errorBuffer[0] ? LogText(d.errorBuffer) : d.errorShort;
    } else if (http && (code < 200 || code >= 300)) {
        // libcurl is not told to follow redirects or to fail on error statuses, so a 302 ends here
        // just like a 404, and the body of such an answer has already been written to the stream.
        succeeded = false;
        d.errorShort = wxString::FromUTF8(curl_easy_strerror(CURLE_HTTP_RETURNED_ERROR));
        d.errorDetailed = wxString::Format(wxS("The requested URL returned error: %ld"), code);
    }

    // Reports the final count if the interval held it back, as happens when the length was not
    // announced. The count also serves as the total, which makes 100 percent unless the body was
    // empty.
    if (succeeded && (d.flags & CurlSendProgressEvents) && d.handler) {
        curl_off_t downloaded = 0;
        curl_easy_getinfo(h, CURLINFO_SIZE_DOWNLOAD_T, &downloaded);
        if (downloaded != d.lastReported) d.SendProgress(downloaded, downloaded);
    }
    // Comes after the error texts are set, so a handler that runs at once can already read them.
    if (d.flags & CurlSendBeginEndEvents) {
        CurlEndPerformEvent end(d.id, d.url, code, succeeded);
        d.Send(end);
    }

    // The handle keeps pointers to the form until it is reset or given another.
    if (mime) {
        curl_easy_setopt(h, CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
        curl_mime_free(mime);
    }
    // The stream belongs to the caller and may be gone after this call.
    d.out = nullptr;
    return succeeded;
}

// ---- CurlHTTP -------------------------------------------------------------------

CurlHTTP::CurlHTTP(const wxString& url, const wxString& userName, const wxString& password, wxEvtHandler* evtHandler,
                   int id, long flags)
    : CurlBase(url, userName, password, evtHandler, id, flags) {}

CurlHTTP::~CurlHTTP() = default;

// The form is cleared before the name is checked, so a refused field can still empty it. A
// repeated name adds a second field instead of replacing the first. The error text is written only
// on failure.
bool CurlHTTP::AddFormW(bool clear, const wxString& name, const wxString& value, wxString* error) {
    if (clear) m_form.clear();
    if (name.empty()) {
        if (error) *error = wxS("A form field needs a name.");
        return false;
    }
    m_form.push_back({Utf8(name), Utf8(value)});
    return true;
}

void CurlHTTP::ClearForm() { m_form.clear(); }

// The fields stay after sending, so the next Post sends them again unless they are cleared. The -1
// selects the session's time limit.
bool CurlHTTP::Post(wxOutputStream& out, const wxString& remotePath) {
    return Perform(Method::Post, remotePath, out, "http,https", -1, &m_form);
}

bool CurlHTTP::Post(const wxString& localFile, const wxString& remotePath) {
    // The session reports its own failures; the toolkit's file errors would
    // only repeat them (and pop up at the next idle time in a GUI).
    wxLogNull quiet;
    wxFile file;
    // An existing file is emptied before the request starts. If the transfer fails, the file stays
    // with whatever had arrived.
    if (!file.Create(localFile, true)) {
        FailWithoutTransfer(wxString::FromUTF8(curl_easy_strerror(CURLE_WRITE_ERROR)),
                            wxS("The file to receive the answer could not be created: ") + localFile);
        return false;
    }
    // The stream only borrows the file and does not close it, which leaves the result of Close to
    // be checked below.
    wxFileOutputStream stream(file);
    bool succeeded = Post(stream, remotePath);
    // Close comes first in the condition, so it runs after a failed transfer too; the error of
    // that transfer is then kept.
    if (!file.Close() && succeeded) {
        FailWithoutTransfer(wxString::FromUTF8(curl_easy_strerror(CURLE_WRITE_ERROR)),
                            wxS("The received file could not be closed: ") + localFile);
        succeeded = false;
    }
    return succeeded;
}

// A limit of 0 or less means the session's own time limit.
bool CurlHTTP::Get(wxOutputStream& out, const wxString& remotePath, long limit) {
    return Perform(Method::Get, remotePath, out, "http,https", limit);
}

// ---- CurlFTP --------------------------------------------------------------------

CurlFTP::CurlFTP(const wxString& url, const wxString& userName, const wxString& password, wxEvtHandler* evtHandler,
                 int id, long flags)
    : CurlBase(url, userName, password, evtHandler, id, flags) {}

CurlFTP::~CurlFTP() = default;

bool CurlFTP::Get(wxOutputStream& out, const wxString& remotePath) {
    return Perform(Method::Get, remotePath, out, "ftp,ftps", -1);
}

// ---- Events ---------------------------------------------------------------------

CurlBeginPerformEvent::CurlBeginPerformEvent(int id, const wxString& url)
    : wxEvent(id, dvCURL_BEGIN_PERFORM_EVENT), m_url(url) {}
// Needed for queued delivery, where a heap copy outlives the event on the stack of Perform.
wxEvent* CurlBeginPerformEvent::Clone() const { return new CurlBeginPerformEvent(*this); }

// Sent from within Perform, so a file that can't be closed afterwards in Post no longer changes
// its success flag. The code is 0 if no answer came.
CurlEndPerformEvent::CurlEndPerformEvent(int id, const wxString& url, long responseCode, bool succeeded)
    : wxEvent(id, dvCURL_END_PERFORM_EVENT), m_url(url), m_responseCode(responseCode), m_succeeded(succeeded) {}
wxEvent* CurlEndPerformEvent::Clone() const { return new CurlEndPerformEvent(*this); }

CurlDownloadEvent::CurlDownloadEvent(int id, const wxString& url, long long downloaded, long long total,
                                     double bytesPerSecond)
    : wxEvent(id, dvCURL_DOWNLOAD_EVENT),
      m_url(url),
      m_downloaded(downloaded),
      m_total(total),
      m_speed(bytesPerSecond) {}
wxEvent* CurlDownloadEvent::Clone() const { return new CurlDownloadEvent(*this); }
// 50 of 200 bytes give 25. While the total is unknown it is 0, and so is the result.
double CurlDownloadEvent::GetPercent() const {
    return m_total > 0 ? 100.0 * static_cast<double>(m_downloaded) / static_cast<double>(m_total) : 0.0;
}
