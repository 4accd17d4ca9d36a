#include <aquagui/network/proxy_info.h>

#include <algorithm>
#include <string_view>

#include <proxy.h>
#include <wx/string.h>

namespace {

// The address of a proxy URL: what follows "scheme://" and any credentials,
// up to the first "/". Credentials never leave this function.
std::string_view AddressOf(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
    url = url.substr(0, url.find('/'));
    const size_t at = url.rfind('@');
    if (at != std::string_view::npos) url.remove_prefix(at + 1);
    return url;
}

} // namespace

ProxySettingsLibproxy::ProxySettingsLibproxy() = default;

ProxySettingsLibproxy::~ProxySettingsLibproxy() = default;

std::wstring ProxySettingsLibproxy::GetProxyList(const std::wstring& url) const {
    pxProxyFactory* factory = px_proxy_factory_new();
    if (!factory) return {};
    // The buffer of a temporary string's conversion may point into that
    // string: keep the string.
    const wxString urlText(url);
    const wxScopedCharBuffer urlBytes = urlText.utf8_str();
    char** proxies = px_proxy_factory_get_proxies(factory, urlBytes.data());
    wxString list;
    bool proxyFound = false;
    for (char** p = proxies; p && *p; ++p) {
        const std::string_view answer(*p);
        if (answer.starts_with("direct://")) {
            if (proxyFound) list += wxS("; DIRECT");
            continue;
        }
        if (!answer.starts_with("http://")) continue;
        const std::string_view address = AddressOf(answer);
        if (address.empty()) continue;
        if (!list.empty()) list += wxS("; ");
        list += wxS("PROXY ") + wxString::FromUTF8(address.data(), address.size());
        proxyFound = true;
    }
    if (proxies) px_proxy_factory_free_proxies(proxies);
    px_proxy_factory_free(factory);
    return list.ToStdWstring();
}

std::unique_ptr<ProxySettings> CreateProxySettings() { return std::make_unique<ProxySettingsLibproxy>(); }
