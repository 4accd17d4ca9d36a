#pragma once
// Helpers of the dialog and widget tests: a frame to put controls in and
// pictures of windows (the German test catalogue is in gui_support.h).
#include "gui_support.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/string.h>

#include <string>

namespace widgettest {

/// A shown frame with a panel and a vertical sizer, destroyed after the test.
class WidgetFrame : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    wxFrame* frame = nullptr;
    wxWindow* panel = nullptr;
};

/// What is on screen inside the window (with its children), as the display
/// shows it; kept as build/screenshots/<name>.png. Empty image on failure.
wxImage Screenshot(wxWindow* window, const std::string& name);

/// Share of the pixels of `image` (inside `rect`) whose colour is within
/// `tolerance` of `colour` in every channel.
double ColourShare(const wxImage& image, const wxRect& rect, const wxColour& colour, int tolerance = 0);

} // namespace widgettest
