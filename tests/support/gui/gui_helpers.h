#pragma once
// Helpers for tests that run the real wx event loop.
#include <functional>
#include <wx/defs.h>
#include <wx/string.h>

class wxWindow;

namespace testsupport {

/// How long a wait for the display lasts before it counts as failed. A busy
/// machine answers late, so it is long; a wait that succeeds ends as soon as
/// its condition holds.
inline constexpr int kDisplayPatienceMs = 20000;

/// Runs the event loop until pred() holds or timeoutMs passed; returns pred().
bool RunLoopUntil(const std::function<bool()>& pred, int timeoutMs = kDisplayPatienceMs);
/// Runs the event loop for a while, then handles what the display and the
/// queues hold (SyncWithDisplay).
void PumpEvents(int ms = 50);
/// Shows the window, raises it and waits until it is really on screen (a
/// top-level window: and active), with everything the display did for that
/// handled.
bool ShowAndWait(wxWindow* window, int timeoutMs = kDisplayPatienceMs);
/// A round trip to the display, then every event it sent is handled, until
/// none comes back.
void SyncWithDisplay();

/// While alive, every modal dialog that would be shown is answered at once
/// with `answer` instead (wxID_OK, wxID_CANCEL, wxID_YES, ...); the titles
/// and messages seen are recorded.
class ModalAnswerer {
public:
    explicit ModalAnswerer(int answer);
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    int Count() const;
    /// Title of the last dialog answered, empty if none.
    wxString LastTitle() const;
    /// Message of the last wxMessageDialog answered, empty if none.
    wxString LastMessage() const;

private:
    class Hook;
    Hook* m_hook;
};

} // namespace testsupport
