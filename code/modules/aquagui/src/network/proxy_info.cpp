/*
 * Works out which proxy the operating system would use for the connection test address, once over
 * http and once over https. The settings object supplies a semicolon-separated list for an
 * address; the list is split, each item is checked by the address parser, and the first item that
 * fits the wanted protocol becomes the entry. Protocol, domain and port are each extracted from
 * the same item text on their own, so an item must pass IsProxyListItem before its parts are used.
 */
#include <aquagui/network/proxy_info.h>

#include "network/endpoints.h"

#include <stdexcept>

#include <wx/tokenzr.h>

namespace {

// Plain ASCII only: a host name with other letters is rejected and has to come in its encoded
// form.
bool IsHostNameChar(wxUniChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool IsIPv6Char(wxUniChar c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// An address and optional port as it stands after any prefix: "host",
// "host:port", "[v6]", "[v6]:port", also with a leading "scheme://" and a
// trailing path. port stays empty when none was written.
struct Address {
    bool ok = false;
    wxString host;
    wxString port;
};

Address ParseAddress(wxString text) {
    Address address;
    const size_t scheme = text.find(wxS("://"));
    if (scheme != wxString::npos) text = text.substr(scheme + 3);
    const size_t slash = text.find('/');
    if (slash != wxString::npos) text = text.substr(0, slash);

    wxString rest;
    if (text.StartsWith(wxS("["))) {
        const size_t close = text.find(']');
        // At least two characters must stand between the brackets, the shortest being "[::]" with
        // the closing bracket at 3.
        if (close == wxString::npos || close < 3) return address;
        for (size_t i = 1; i < close; ++i)
            if (!IsIPv6Char(text[i])) return address;
        // The brackets stay part of the host, so that a port can be appended without ambiguity.
        address.host = text.substr(0, close + 1);
        rest = text.substr(close + 1);
    } else {
        const size_t colon = text.find(':');
        address.host = text.substr(0, colon);
        rest = colon == wxString::npos ? wxString() : text.substr(colon);
        if (address.host.empty() || address.host[0] == '-' || address.host[0] == '.') return address;
        for (wxUniChar c : address.host)
            if (!IsHostNameChar(c)) return address;
        // "DIRECT" has the form of a host name but means a connection without a proxy.
        if (address.host.CmpNoCase(wxS("DIRECT")) == 0) return address;
    }
    if (!rest.empty()) {
        if (rest[0] != ':') return address;
        const wxString digits = rest.substr(1);
        // Five digits are enough for 65535 and keep the number far from overflow. A bare colon, as
        // in "host:", is accepted and counts as no port.
        if (digits.length() > 5) return address;
        for (wxUniChar c : digits)
            if (c < '0' || c > '9') return address;
        if (!digits.empty()) {
            unsigned long number = 0;
            if (!digits.ToULong(&number) || number == 0 || number > 65535) return address;
        }
        address.port = digits;
    }
    address.ok = true;
    return address;
}

} // namespace

// ---- ProxySettingEntry ---------------------------------------------------------

ProxySettingEntry::ProxySettingEntry(const wxString& protocol_, const wxString& domain_, const wxString& port_,
                                     bool valid_)
    : protocol(protocol_), domain(domain_), port(port_), valid(valid_) {}

bool ProxySettingEntry::operator==(const ProxySettingEntry& other) const {
    return protocol == other.protocol && domain == other.domain && port == other.port && valid == other.valid;
}

ProxySettings::~ProxySettings() = default;

// ---- ProxyInfo ------------------------------------------------------------------

ProxyInfo::ProxyInfo(std::unique_ptr<ProxySettings> settings) : m_settings(std::move(settings)) {
    // Later calls use m_settings without a check, so null is refused here.
    if (!m_settings) throw std::invalid_argument("proxysettings in nullptr");
}

ProxyInfo::~ProxyInfo() = default;

ProxySettingEntries ProxyInfo::GetProxySettings() const {
    return {GetProxySettingForUrl(GetTestURL()), GetProxySettingForUrl(GetTestURLSSL())};
}

bool ProxyInfo::IsProxyCheckByUserRequired(const bool& flag) const {
    const bool configured = IsProxyConfiguredInOs();
    return configured && !flag;
}

wxString ProxyInfo::GetTestURL() { return wxS("http://") + aquagui::network::ConnectionTestAddress(); }

wxString ProxyInfo::GetTestURLSSL() { return wxS("https://") + aquagui::network::ConnectionTestAddress(); }

bool ProxyInfo::IsProxyConfiguredInOs() const {
    // The https address is looked up only if http gave no valid entry.
    return GetProxySettingForUrl(GetTestURL()).valid || GetProxySettingForUrl(GetTestURLSSL()).valid;
}

ProxySettingEntry ProxyInfo::GetProxySettingForUrl(const wxString& url) const {
    const wxString list(m_settings->GetProxyList(url.ToStdWstring()));
    if (list.empty()) return {};
    // The longer name is tested first, since an https address also starts with "http".
    const wxString wanted = url.StartsWith(wxS("https")) ? wxS("https") : wxS("http");
    return GetProxySettingFromProxyList(list, wanted);
}

ProxySettingEntry ProxyInfo::GetProxySettingFromProxyList(const wxString& list, const wxString& protocol) {
    wxStringTokenizer items(list, wxS(";"), wxTOKEN_RET_EMPTY_ALL);
    while (items.HasMoreTokens()) {
        const wxString item = items.GetNextToken().Trim(true).Trim(false);
        // Must come before the item is taken apart: GetProxySettingFromProxyListItem marks
        // whatever it is given as valid.
        if (!IsProxyListItem(item)) continue;
        ProxySettingEntry entry = GetProxySettingFromProxyListItem(item);
        // The first fitting item wins. For "http=a:1;https=b:2" and https the first item is passed
        // over and the second gives domain "b" and port "2".
        if (entry.protocol == protocol || entry.protocol == wxS("all")) return entry;
    }
    return {};
}

ProxySettingEntry ProxyInfo::GetProxySettingFromProxyListItem(const wxString& item) {
    return {ExtractProtocol(item), ExtractDomain(item), ExtractPort(item), true};
}

bool ProxyInfo::IsProxyListItem(const wxString& item) {
    if (item.empty()) return false;
    return ParseAddress(RemoveProtocolPrefix(item)).ok;
}

wxString ProxyInfo::ExtractProtocol(const wxString& item) {
    // HTTPS is tested before HTTP, which is a prefix of it.
    if (item.StartsWith(wxS("HTTPS"))) return wxS("https");
    if (item.StartsWith(wxS("HTTP"))) return wxS("http");
    const size_t equals = item.find('=');
    if (equals != wxString::npos) return item.substr(0, equals);
    return wxS("all");
}

wxString ProxyInfo::RemoveProtocolPrefix(const wxString& item) {
    // Only a prefix at the start counts, followed by any number of blanks; an
    // item "name=address" loses its name and "=", so its domain is the bare
    // address. Any other word before a blank ("SOCKS host") is left in place,
    // which makes the item no HTTP proxy.
    for (const wxString prefix : {wxS("PROXY "), wxS("HTTPS "), wxS("HTTP ")}) {
        if (item.StartsWith(prefix)) return wxString(item.substr(prefix.length())).Trim(false);
    }
    const size_t equals = item.find('=');
    if (equals != wxString::npos) return wxString(item.substr(equals + 1)).Trim(false);
    return item;
}

wxString ProxyInfo::ExtractDomain(const wxString& item) { return ParseAddress(RemoveProtocolPrefix(item)).host; }

wxString ProxyInfo::ExtractPort(const wxString& item) {
    const Address address = ParseAddress(RemoveProtocolPrefix(item));
    if (!address.port.empty()) return address.port;
    // The default follows the item's protocol: "HTTPS host" gives 443, while "PROXY host", whose
    // protocol is "all", gives 80.
    return ExtractProtocol(item) == wxS("https") ? wxS("443") : wxS("80");
}
