#include "gui_helpers.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>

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
    // However little of that time a busy machine gave the loop, what the
    // display and the queues hold by now is handled.
    SyncWithDisplay();
}

bool ShowAndWait(wxWindow* window, int timeoutMs) {
    window->Show();
    auto* top = wxDynamicCast(window, wxTopLevelWindow);
    if (top != nullptr) top->Raise();
    if (!RunLoopUntil([window, top] { return window->IsShownOnScreen() && (top == nullptr || top->IsActive()); },
                      timeoutMs))
        return false;
    // Showing and raising make the display move its focus more than once
    // (the pointer's focus giving way to the window's, say), and a busy
    // display reports that late: a window that seemed active loses and
    // regains the focus in the middle of the test. Everything the display
    // did for these requests is handled here instead.
    SyncWithDisplay();
    return true;
}

void SyncWithDisplay() {
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    // A handled event may make more requests; bounded rounds keep a window
    // that asks for work for ever from holding the test here.
    for (int round = 0; round < 20; ++round) {
        if (Display* display = wxGetX11Display()) XSync(display, False);
        bool handled = false;
        for (int dispatched = 0; dispatched < 1000 && loop.Pending(); ++dispatched) {
            loop.Dispatch();
            handled = true;
        }
        if (wxTheApp != nullptr && wxTheApp->HasPendingEvents()) {
            wxTheApp->ProcessPendingEvents();
            handled = true;
        }
        if (!handled) return;
    }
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
