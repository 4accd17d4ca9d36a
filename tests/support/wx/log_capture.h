#pragma once
// Collects what reaches the toolkit log while alive, instead of printing it.
#include <wx/log.h>

#include <vector>

namespace testsupport {

class LogCapture {
public:
    LogCapture() : m_previous(wxLog::SetActiveTarget(&m_log)) {}
    ~LogCapture() { wxLog::SetActiveTarget(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<wxString>& Messages() const { return m_log.messages; }

private:
    class Log : public wxLog {
    public:
        std::vector<wxString> messages;

    protected:
        void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override { messages.push_back(msg); }
    };

    Log m_log;
    wxLog* m_previous;
};

} // namespace testsupport
