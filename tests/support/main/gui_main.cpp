// Test main for tests that need a display: a plain wxApp runs the real event
// loop (see gui_helpers.h); run the binary under Xvfb.
#include <gtest/gtest.h>
#include <cstdlib>
#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>

#include "gui_helpers.h"
#include "wx_assertions.h"

#include <wx/gdicmn.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <X11/Xlib.h>

#include <dlfcn.h>

namespace {

// The toolkit's theme animates changes (a field's background fades to its
// new colour), on its own schedule, later on a busy machine; without the
// animations a painted window shows its final state. The toolkit is reached
// through the loaded library: its headers are not needed for one setting.
void SwitchOffToolkitAnimations() {
    using GetSettings = void* (*)();
    using SetProperties = void (*)(void*, const char*, ...);
    const auto getSettings = reinterpret_cast<GetSettings>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    const auto setProperties = reinterpret_cast<SetProperties>(dlsym(RTLD_DEFAULT, "g_object_set"));
    if (getSettings == nullptr || setProperties == nullptr) return;
    if (void* settings = getSettings())
        setProperties(settings, "gtk-enable-animations", 0, static_cast<void*>(nullptr));
}

// A window a test leaves on the screen covers the next test's windows: its
// pictures and focus would depend on the order the tests run in. The test
// that left it fails, and the window goes before the next test starts.
class LeftoverWindowCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        wxTheApp->ProcessIdle(); // windows already destroyed are deleted at idle time
        bool left = false;
        for (wxWindow* window : wxTopLevelWindows) {
            if (!window->IsShown() || window->IsBeingDeleted()) continue;
            ADD_FAILURE() << "the test left the window \"" << window->GetLabel().utf8_string() << "\" on the screen";
            window->Destroy();
            left = true;
        }
        if (!left) return;
        testsupport::RunLoopUntil([] {
            wxTheApp->ProcessIdle();
            for (wxWindow* window : wxTopLevelWindows)
                if (window->IsShown()) return false;
            return true;
        });
        testsupport::SyncWithDisplay();
    }
};

// Without a window manager the display gives the keyboard focus to the
// window under the pointer, and that window hears the pointer enter and
// move. A test that clicked leaves the pointer where the next test's window
// opens, which then has the focus, or not, depending on which tests ran
// before. Every test starts with the pointer in the screen's far corner,
// where no test's window opens.
class PointerAside : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        // Straight to the display: the toolkit's simulator asks the window
        // under test for its scale, and between tests there may be none
        // (the graphics library then reports a failed assertion).
        Display* display = wxGetX11Display();
        if (display == nullptr) return;
        const wxSize screen = wxGetDisplaySize();
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, screen.x - 1, screen.y - 1);
        testsupport::SyncWithDisplay();
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS(); // discovery needs no display
    // What the toolkit's dialogs remember (a file chooser's folder) stays in
    // memory: the test display has no desktop bus to store it.
    ::setenv("GSETTINGS_BACKEND", "memory", 0);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) return 2; // no display: fail cleanly
    SwitchOffToolkitAnimations();
    wxTheApp->CallOnInit();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();
    delete wxLog::SetActiveTarget(new wxLogStderr); // no modal log boxes
    testsupport::FailTestsOnWxAssertions();
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverWindowCheck);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PointerAside);
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return testsupport::WxAssertedOutsideTests() ? 1 : rc;
}
