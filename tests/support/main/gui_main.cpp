// Test main for tests that need a display: a plain wxApp runs the real event
// loop (see gui_helpers.h); run the binary under Xvfb.
#include <gtest/gtest.h>
#include <cstdlib>
#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>

#include "wx_assertions.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS(); // discovery needs no display
    // What the toolkit's dialogs remember (a file chooser's folder) stays in
    // memory: the test display has no desktop bus to store it.
    ::setenv("GSETTINGS_BACKEND", "memory", 0);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) return 2; // no display: fail cleanly
    wxTheApp->CallOnInit();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();
    delete wxLog::SetActiveTarget(new wxLogStderr); // no modal log boxes
    testsupport::FailTestsOnWxAssertions();
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return testsupport::WxAssertedOutsideTests() ? 1 : rc;
}
