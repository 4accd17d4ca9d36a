/*
 * Replaces credentials in text meant for a log with a fixed marker. Header blocks are handled line
 * by line, keeping the name of a login line and its line ending, while URLs lose only the part
 * between the slashes and the host. Both functions build a new string and leave the input
 * untouched.
 */
#include "network/log_redaction.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace aquagui::network {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The length test comes first because std::equal reads as many characters of text as the
    // prefix has. The casts are needed since tolower is undefined for negative char values.
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool IsLoginHeader(std::string_view line) {
    // The FTP login command carries the password in clear.
    if (StartsWithNoCase(line, "pass ")) return true;
    // Leading blanks would make a folded continuation line; a login header
    // never has them, but a sender that writes "Authorization :" is caught too.
    static constexpr std::array<std::string_view, 2> names = {"authorization", "proxy-authorization"};
    for (std::string_view name : names) {
        if (!StartsWithNoCase(line, name)) continue;
        std::string_view rest = line.substr(name.size());
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        // The colon keeps longer names out: "Authorization-Info: x" leaves "-Info: x" after the
        // name and is not taken for a login header.
        if (!rest.empty() && rest.front() == ':') return true;
    }
    return false;
}

} // namespace

std::string RedactHeaderLines(std::string_view block) {
    std::string out;
    out.reserve(block.size());
    while (!block.empty()) {
        const size_t end = block.find('\n');
        // The line keeps its '\n', and a last line without one is taken whole, so each round
        // shortens the block and the loop ends.
        std::string_view line = block.substr(0, end == std::string_view::npos ? block.size() : end + 1);
        block.remove_prefix(line.size());
        if (IsLoginHeader(line)) {
            const size_t colon = line.find(':');
            // For a header the cut is just after the colon: "Authorization: Basic abc" becomes
            // "Authorization: [removed]".
            out.append(line.substr(0, colon == std::string_view::npos ? 4 : colon + 1));
            out += ' ';
            out.append(kRemoved);
            if (line.ends_with("\r\n"))
                out += "\r\n";
            else if (line.ends_with('\n'))
                out += '\n';
        } else {
            out.append(line);
        }
    }
    return out;
}

wxString RedactURL(const wxString& url) {
    const size_t slashes = url.find(wxS("//"));
    if (slashes == wxString::npos) return url;
    const size_t hostStart = slashes + 2;
    size_t hostEnd = url.find_first_of(wxS("/?#"), hostStart);
    if (hostEnd == wxString::npos) hostEnd = url.length();
    const size_t at = url.rfind('@', hostEnd);
    if (at == wxString::npos || at < hostStart) return url;
    return url.substr(0, hostStart) + wxString::FromUTF8(kRemoved.data(), kRemoved.size()) + url.substr(at);
}

} // namespace aquagui::network
