#pragma once
// Helpers shared by the network tests of aquagui.
#include <aquacommon/utf8.h>
#include <aquagui/network/curl.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/mstream.h>
#include <wx/string.h>

namespace nettest {

using aquacommon::Utf8;

inline std::string Bytes(const wxMemoryOutputStream& stream) {
    const wxStreamBuffer* buffer = stream.GetOutputStreamBuffer();
    return std::string(static_cast<const char*>(buffer->GetBufferStart()), static_cast<size_t>(stream.GetLength()));
}

/// Sets (or, with nullopt, removes) environment variables and restores them.
class ScopedEnv {
public:
    using Values = std::vector<std::pair<const char*, std::optional<std::string>>>;
    explicit ScopedEnv(const Values& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    ~ScopedEnv() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

/// Every proxy variable libcurl or libproxy would read, removed.
inline ScopedEnv::Values NoProxyVariables() {
    return {{"http_proxy", std::nullopt},  {"HTTP_PROXY", std::nullopt}, {"https_proxy", std::nullopt},
            {"HTTPS_PROXY", std::nullopt}, {"all_proxy", std::nullopt},  {"ALL_PROXY", std::nullopt},
            {"ftp_proxy", std::nullopt},   {"FTP_PROXY", std::nullopt},  {"no_proxy", std::nullopt},
            {"NO_PROXY", std::nullopt}};
}

/// Records the session events it receives, in order.
class RecordingHandler : public wxEvtHandler {
public:
    RecordingHandler() {
        Bind(dvCURL_BEGIN_PERFORM_EVENT, [this](CurlBeginPerformEvent& e) {
            begins.push_back(e.GetURL());
            ids.push_back(e.GetId());
        });
        Bind(dvCURL_DOWNLOAD_EVENT, [this](CurlDownloadEvent& e) {
            progress.push_back({e.GetDownloadedBytes(), e.GetTotalBytes()});
            ids.push_back(e.GetId());
        });
        Bind(dvCURL_END_PERFORM_EVENT, [this](CurlEndPerformEvent& e) {
            ends.push_back({e.GetResponseCode(), e.IsSuccessful()});
            ids.push_back(e.GetId());
        });
    }
    std::vector<wxString> begins;
    std::vector<std::pair<long long, long long>> progress; // downloaded, total
    std::vector<std::pair<long, bool>> ends;               // response code, success
    std::vector<int> ids;
};

/// Handles queued events (as an event loop would) until pred() holds or the
/// time is up; returns pred().
inline bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // The console main has a console application object, which the
        // wxTheApp macro would wrongly cast to a GUI one.
        if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

/// While alive, toolkit assertions are collected here instead of failing the
/// test: for the cases where a debug assertion is the documented answer.
class ExpectedAssertions {
public:
    ExpectedAssertions() : m_previous(wxSetAssertHandler(&Record)) { Messages().clear(); }
    ~ExpectedAssertions() { wxSetAssertHandler(m_previous); }
    ExpectedAssertions(const ExpectedAssertions&) = delete;
    ExpectedAssertions& operator=(const ExpectedAssertions&) = delete;
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }

private:
    static void Record(const wxString&, int, const wxString&, const wxString&, const wxString& message) {
        Messages().push_back(Utf8(message));
    }
    wxAssertHandler_t m_previous;
};

} // namespace nettest
