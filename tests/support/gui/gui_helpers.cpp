#include "gui_helpers.h"

#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace testsupport {

bool RunLoopUntil(const std::function<bool()>& pred, int timeoutMs) {
    if (pred()) return true;
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    wxTimer timer;
    wxStopWatch watch;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (pred() || watch.Time() > timeoutMs) loop.Exit();
    });
    timer.Start(10);
    loop.Run();
    timer.Stop();
    return pred();
}

void PumpEvents(int ms) {
    wxStopWatch watch;
    RunLoopUntil([&] { return watch.Time() >= ms; }, ms + 1000);
}

bool ShowAndWait(wxWindow* window, int timeoutMs) {
    window->Show();
    if (auto* top = wxDynamicCast(window, wxTopLevelWindow)) top->Raise();
    return RunLoopUntil([window] { return window->IsShownOnScreen(); }, timeoutMs);
}

class ModalAnswerer::Hook : public wxModalDialogHook {
public:
    explicit Hook(int answer) : m_answer(answer) { Register(); }
    ~Hook() override { Unregister(); }

    int count = 0;
    wxString title;
    wxString message;

protected:
    int Enter(wxDialog* dialog) override {
        ++count;
        title = dialog->GetTitle();
        if (auto* box = wxDynamicCast(dialog, wxMessageDialog)) message = box->GetMessage();
        return m_answer;
    }
    void Exit(wxDialog*) override {}

private:
    int m_answer;
};

ModalAnswerer::ModalAnswerer(int answer) : m_hook(new Hook(answer)) {}
ModalAnswerer::~ModalAnswerer() { delete m_hook; }
int ModalAnswerer::Count() const { return m_hook->count; }
wxString ModalAnswerer::LastTitle() const { return m_hook->title; }
wxString ModalAnswerer::LastMessage() const { return m_hook->message; }

} // namespace testsupport
