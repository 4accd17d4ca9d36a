#pragma once
// What the network code may write into a log: login headers and credentials
// in URLs are replaced before any text leaves a session.
#include <string>
#include <string_view>

#include <wx/string.h>

namespace aquagui::network {

/// The text that stands for a removed secret.
inline constexpr std::string_view kRemoved = "[removed]";

/// A block of request header lines or FTP commands (as sent, "\r\n" or "\n"
/// separated) with the value of every login line ("Authorization",
/// "Proxy-Authorization" headers, the FTP "PASS" command; any letter case)
/// replaced by kRemoved.
std::string RedactHeaderLines(std::string_view block);

/// The URL with the user name and password of its authority part (the text
/// between "//" and "@" before the host) replaced by kRemoved.
wxString RedactURL(const wxString& url);

} // namespace aquagui::network
