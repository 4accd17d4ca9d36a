#pragma once
// Which proxy the operating system would use for the connection-test URLs.
//
// ProxyInfo asks a ProxySettings for the system's proxy list of a URL and
// turns it into one ProxySettingEntry. A list holds items separated by ";",
// each an address with an optional ":" and port, preceded by "PROXY ",
// "HTTP ", "HTTPS ", by a protocol name and "=", or by nothing; "DIRECT"
// items and items of other kinds ("SOCKS ...") name no HTTP proxy and are
// skipped. The address is a host name, a dotted IPv4 address or a bracketed
// IPv6 address.
#include <aquagui/aquagui_export.h>

#include <memory>
#include <string>

#include <wx/string.h>

/// One proxy: protocol ("http", "https", "all", or the name before "=" of a
/// list item), domain (the proxy host, without protocol name or port), port
/// (text; "80", or "443" for an https item, when the item names none) and
/// whether the entry was found at all.
class AQUAGUI_EXPORT ProxySettingEntry {
public:
    /// A default entry: three empty texts, not valid.
    ProxySettingEntry() = default;
    ProxySettingEntry(const wxString& protocol, const wxString& domain, const wxString& port, bool valid = true);

    /// Texts compared case-sensitively, and the flag.
    bool operator==(const ProxySettingEntry& other) const;
    bool operator!=(const ProxySettingEntry& other) const { return !(*this == other); }

    wxString protocol;
    wxString domain;
    wxString port;
    bool valid = false;
};

/// The entries for the two connection-test URLs.
struct ProxySettingEntries {
    ProxySettingEntry http;  ///< for the plain HTTP test URL
    ProxySettingEntry https; ///< for the HTTPS test URL
};

/// Where the system's proxy list comes from.
class AQUAGUI_EXPORT ProxySettings {
public:
    virtual ~ProxySettings();
    /// The proxy list that the system would use for the URL, in the syntax
    /// above; empty when it would use none (or cannot say).
    virtual std::wstring GetProxyList(const std::wstring& url) const = 0;
};

/// The system's proxy settings as libproxy reports them (the desktop's
/// settings where a libproxy plug-in reads them, the proxy variables of the
/// environment, automatic configuration where a plug-in runs it). Each call
/// asks afresh.
class AQUAGUI_EXPORT ProxySettingsLibproxy : public ProxySettings {
public:
    ProxySettingsLibproxy();
    ~ProxySettingsLibproxy() override;
    /// Plain HTTP proxies only ("http://" answers; HTTPS and SOCKS proxies
    /// cannot serve the callers and are left out), each as "PROXY host:port";
    /// "DIRECT" where libproxy also offers a direct connection after a proxy;
    /// empty when it offers only direct connections or nothing.
    std::wstring GetProxyList(const std::wstring& url) const override;
};

/// The system's proxy settings for this platform.
AQUAGUI_EXPORT std::unique_ptr<ProxySettings> CreateProxySettings();

class AQUAGUI_EXPORT ProxyInfo {
public:
    /// Takes ownership; an empty pointer throws std::invalid_argument
    /// "proxysettings in nullptr".
    explicit ProxyInfo(std::unique_ptr<ProxySettings> settings);
    ~ProxyInfo();
    ProxyInfo(const ProxyInfo&) = delete;
    ProxyInfo& operator=(const ProxyInfo&) = delete;

    /// The entries for the HTTP and the HTTPS test URL, in that order.
    ProxySettingEntries GetProxySettings() const;
    /// True when the system names a proxy for either test URL and flag is
    /// false (the system is asked first, whatever the flag).
    bool IsProxyCheckByUserRequired(const bool& flag) const;

private:
    static wxString GetTestURL();
    static wxString GetTestURLSSL();
    bool IsProxyConfiguredInOs() const;
    ProxySettingEntry GetProxySettingForUrl(const wxString& url) const;
    static ProxySettingEntry GetProxySettingFromProxyList(const wxString& list, const wxString& protocol);
    static ProxySettingEntry GetProxySettingFromProxyListItem(const wxString& item);
    static bool IsProxyListItem(const wxString& item);
    static wxString ExtractProtocol(const wxString& item);
    static wxString ExtractDomain(const wxString& item);
    static wxString ExtractPort(const wxString& item);
    static wxString RemoveProtocolPrefix(const wxString& item);

    std::unique_ptr<ProxySettings> m_settings;
};
