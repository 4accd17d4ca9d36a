#pragma once
// Addresses of the maker's web service that are fixed in the library.
#include <wx/string.h>

namespace aquagui::network {

/// Host of the connection-test page.
inline constexpr const char* kConnectionTestHost = "www.delvaris.com";
/// Path of the connection-test page on that host.
inline constexpr const char* kConnectionTestPath = "/connectiontest.html";

/// The connection-test address without a scheme (a transfer reads it as plain
/// HTTP).
inline wxString ConnectionTestAddress() {
    return wxString::FromUTF8(kConnectionTestHost) + wxString::FromUTF8(kConnectionTestPath);
}

} // namespace aquagui::network
