// Test main for code that uses wxWidgets strings, streams and XML but needs
// no display.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include "wx_assertions.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk()) return 2;
    wxLog::SetActiveTarget(new wxLogStderr);
    testsupport::FailTestsOnWxAssertions();
    const int rc = RUN_ALL_TESTS();
    return testsupport::WxAssertedOutsideTests() ? 1 : rc;
}
