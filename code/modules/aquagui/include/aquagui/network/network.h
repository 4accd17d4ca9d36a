#pragma once
// The system's one door to the web: the connection test with the stored proxy
// settings, update and setup downloads, support requests, data sheets and
// currency rates.
//
// Every operation is static and runs on the caller's thread (the GUI thread:
// the connection test may show the proxy-authentication dialog). Operations
// report success by their bool result; where they take an errorText, only
// the connection test writes into it. User-facing failures are translated and
// logged at error level; proxy passwords, fingerprints and the cipher's key
// never reach a log, a protocol text or an error text.
//
// Every request is bounded in time, and every answer read in memory in size
// (NetworkTransferLimits); the documents that servers send are refused when
// they nest deeper than the reader of outside XML allows, before a tree of
// them exists.
//
// Stored proxy settings are nine user parameters of the project database
// ("proxy.use", "proxy.server.http", "proxy.port.http", "proxy.protocol.all",
// "proxy.server.https", "proxy.port.https", "proxy.auth", "proxy.user",
// "proxy.pswd"); flags are stored as "true"/"false", the password enciphered
// in full with the settings string cipher (aquaproject/cryptor.h). Without an
// open project database the operations that read them throw std::logic_error
// "No database connection (Project Database).".
#include <aquagui/aquagui_export.h>
#include <aquagui/network/curl_thread.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class CurlHTTP;
class DownloadThread;

namespace NetObjects {

/// One data sheet of a list.
struct DataSheetInfo {
    std::string language;  ///< language code
    std::string legalArea; ///< safety data sheets: legal area, upper case
    std::string url;       ///< safety data sheets: the sheet's address at the service
    std::string status;    ///< product data sheets: mapped status, "unknown" or "cached"
    std::string company;   ///< safety data sheets: company
};

} // namespace NetObjects

/// Bounds of the requests of Network. A request that runs longer, or whose
/// answer is larger, fails as any failed transfer does (its message carries
/// the status that came, 0 when none did; the product-data-sheet list then
/// lists the cache) and changes nothing stored: no rate, no replaced file.
/// The connection test keeps its own limit of 5 seconds. Downloads on a
/// DownloadThread have the session's limits (curl.h): the host can stop them
/// at any time.
struct NetworkTransferLimits {
    /// The connection-test page: only its status counts, its body is dropped.
    /// A real page is a few hundred bytes.
    std::size_t testPageBytes = 1024 * 1024;
    /// The longest a request whose answer is read in memory may take: the
    /// currency rates, a data-sheet list, a support request. Their answers
    /// are some kilobytes; this leaves time for the connection timeout (30 s)
    /// and a slow server and line several times over, while a server that
    /// drips its answer holds the caller's window for two minutes at most.
    long documentSeconds = 120;
    /// The currency-rate document: a few tens of kilobytes for the some 160
    /// currencies it lists.
    std::size_t ratesBytes = 4 * 1024 * 1024;
    /// A data-sheet list: a few kilobytes for a product's sheets in every
    /// language and legal area.
    std::size_t listBytes = 4 * 1024 * 1024;
    /// The answer to a support request, and the error document read after a
    /// failed update download: an acknowledgement or a short explanation.
    std::size_t answerBytes = 1024 * 1024;
    /// The longest a synchronous download into a file may take: an update
    /// file, a data sheet. 30 minutes carry 225 MB at 1 Mbit/s.
    long fileSeconds = 30 * 60;
};

/// The addresses and client identities that the library holds built in. A
/// setting: the host may replace them at start-up (a mirror, a test site),
/// before any request and never while one runs. The fingerprints are never
/// logged or shown.
struct NetworkSiteSettings {
    /// Host (optionally with ":port") of the connection-test page, whose path
    /// is "/connectiontest.html".
    wxString connectionTestHost;
    /// Full address of the currency-rate document.
    wxString currencyRatesUrl;
    /// File of trusted certificates (PEM) for every request of Network;
    /// empty: the system's.
    wxString trustedCertificates;
    /// Client identities sent with setup downloads and support requests
    /// (32 lowercase hexadecimal digits each).
    wxString setupFingerprint;
    wxString supportFingerprint;
    /// Time and size bounds of the requests.
    NetworkTransferLimits limits;
};

class AQUAGUI_EXPORT Network {
public:
    Network(const Network&) = default;
    Network& operator=(const Network&) = default;

    /// Start and stop the transfer component; called by the host once each.
    static void Initialize();
    static void Terminate();

    /// The current site settings; ResetSiteSettings returns to the built-in
    /// ones.
    static NetworkSiteSettings GetSiteSettings();
    static void SetSiteSettings(const NetworkSiteSettings& settings);
    static void ResetSiteSettings();

    // ---- Connection test ---------------------------------------------------------

    /// True when the web is reachable with the settings the test ends with.
    /// After a success (not testOnly) later calls return true at once until a
    /// failed transfer with status 0 or 407 clears the flag. The test tries
    /// the stored settings, then the system's proxy (or none), then proxy
    /// credentials (a dialog when interactive). Settings are stored only when
    /// they carried a successful check (what worked through a proxy with the
    /// proxy switched on); a failed check never changes them. testOnly: run
    /// even when verified, and neither set the flag nor store. errorText (may
    /// be null):
    /// "Unexpected HTTP error code: %d.", "No network detected." or "Proxy
    /// authentication failed. HTTP error: %d". With verbose and a protocol
    /// text, a readable log of each step is appended to it (never the
    /// password). reserved is not used.
    static bool TestConnection(bool interactive, bool testOnly, wxString* errorText, bool verbose = false,
                               wxString* protocol = nullptr, const wxString* reserved = nullptr);
    /// One GET of url (limit 5 seconds; the body beyond the site settings'
    /// testPageBytes is not fetched) with exactly these proxy settings
    /// (proxyPort read as a decimal number, 0 when it is none); the HTTP
    /// status, 0 when nothing answered. Safe on any thread: touches no
    /// static state but the site settings.
    static int TestURL(const wxString& url, bool useProxy, const wxString& proxyHost, const wxString& proxyPort,
                       bool proxyAuth, const wxString& user, const wxString& password, bool verbose = false,
                       wxString* protocol = nullptr);
    /// Clears the verified flag for rc 0 or 407.
    static void CheckConnectionReset(int rc);
    static void SetConnectionVerified(bool verified);
    /// Status of the last synchronous update, support or data-sheet transfer.
    static int GetLastResponseCode();
    /// Asks for the proxy user and password and stores them ("proxy.user",
    /// "proxy.pswd"); false when cancelled (nothing stored).
    static bool ShowAuthenticationDialog();

    // ---- Updates, setups, support ------------------------------------------------

    /// Fetches the update file `file` (a plain file name: one that names a
    /// folder or leaves the target folder is refused with false) into the
    /// folder `path`. Without a thread: synchronously; true when received.
    /// The target file is replaced only by a complete, successful download; a
    /// failure leaves it as it was (an error document of the site is read for
    /// the message, never kept). With a thread: the transfer runs there
    /// (events to the thread's handler and id) and the target is replaced
    /// when it succeeded; true when the thread started. quiet: no dialog in
    /// the connection test, no message.
    static bool LoadUpdateFile(const wxString& path, const wxString& file, bool quiet, DownloadThread* thread,
                               wxString* errorText);
    /// Fetches the setup package `file` (a plain file name, as above) into
    /// `path` on the thread, which must be given; the result of starting it,
    /// CurlThreadNoValidStream when the connection test failed or the name
    /// was refused. The package is only stored, never run.
    static CurlThreadError LoadSetupFile(const wxString& path, const wxString& file, DownloadThread* thread,
                                         wxString* errorText);
    /// Posts a support request; true when the service accepted it.
    static bool SendSupportRequest(const wxString& type, const wxString& message, wxString* errorText);
    /// Deletes the file when it exists; reports nothing.
    static void RemoveFileIfExists(const wxString& path);

    // ---- Data sheets -------------------------------------------------------------

    /// Post the form names[i] = values[i] (values holds at least as many
    /// entries) to url and write the answer into localFile. rc (may be null)
    /// is -1 until a transfer ran, then its status; a failed transfer is
    /// logged only when rc is null.
    static bool GetDatafolioFile(const wxString& url, const wxString& localFile, const wxArrayString& names,
                                 const wxArrayString& values, int* rc, wxString* errorText);
    /// As GetDatafolioFile; spaces in url are sent as "+".
    static bool GetSheetvaultFile(const wxString& url, const wxString& localFile, const wxArrayString& names,
                                  const wxArrayString& values, int* rc, wxString* errorText);
    /// Both lists of the product, always both; true when either was loaded.
    /// Offline, the product data sheets of the local cache are listed.
    static bool LoadDataSheetLists(const wxString& productId, std::vector<NetObjects::DataSheetInfo>& pdsList,
                                   std::vector<NetObjects::DataSheetInfo>& msdsList, wxString* errorText);
    /// Fetch one sheet into localFile. rc, when given, receives the status
    /// of a failed transfer (-1 when none ran) and silences its message.
    static bool LoadPdsFile(const wxString& productId, const wxString& language, const wxString& localFile, int* rc,
                            wxString* errorText);
    static bool LoadMsdsFile(const wxString& productId, const wxString& language, const wxString& legalArea,
                             const wxString& msdsUrl, const wxString& localFile, int* rc, wxString* errorText);

    // ---- Currency rates ----------------------------------------------------------

    /// Fetches the current rates and stores each, as a rate against "EUR", in
    /// the project database, all in one transaction. True only when rates
    /// were stored; false (nothing stored, the reason logged at error level)
    /// when the connection test or the transfer failed or the document held
    /// no usable euro rate or no usable rate at all.
    static bool UpdateCurrencyConversionRates(wxString* errorText);

protected:
    static bool LoadPdsList(const wxString& productId, std::vector<NetObjects::DataSheetInfo>& list,
                            wxString* errorText);
    static bool LoadMsdsList(const wxString& productId, std::vector<NetObjects::DataSheetInfo>& list,
                             wxString* errorText);

private:
    Network();
    virtual ~Network();

    static void SetUserAgent(CurlHTTP& request);
    /// Applies the stored proxy settings (and the trusted certificates) to a
    /// request that has its URL; always true.
    static bool SetProxyInfo(CurlHTTP& request);
    /// A request for url with the user agent, the stored proxy settings and
    /// the form names[i] = values[i] (a missing value is sent empty).
    static std::unique_ptr<CurlHTTP> MakeFormRequest(const wxString& url, const wxArrayString& names,
                                                     const wxArrayString& values);
    /// The data-sheet transport: connection test, then the form posted to url
    /// with the answer written into localFile; failureMessage is logged with
    /// the status when rc is null. The transfer may take at most seconds and
    /// write at most bytes (0: no size limit).
    static bool PostFormToFile(const wxString& url, const wxString& localFile, const wxArrayString& names,
                               const wxArrayString& values, int* rc, wxString* errorText,
                               const wxString& failureMessage, long seconds, std::size_t bytes);

    static bool ms_connectionVerified;
    static int ms_rcLast;
};
