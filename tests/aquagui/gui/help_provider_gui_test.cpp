// The help viewer opened by the provider: a page with its anchor, the table
// of contents and the page of the book chosen last.
#include <aquagui/widgets/dv_helpfileprovider.h>

#include "../help_book_writer.h"
#include "gui_helpers.h"
#include "widgets_support.h"

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/cshelp.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

namespace {

class HelpViewerTest : public widgettest::WidgetFrame {
protected:
    void SetUp() override {
        WidgetFrame::SetUp();
        // All three books hold the same pages, and the marker in their text ("en: water", "root:
        // water") is what shows which book a page came from.
        for (const char* folder : {"", "en", "de"}) {
            const wxString marker = *folder == 0 ? wxString(wxS("root")) : wxString::FromUTF8(folder);
            ASSERT_TRUE(helpbook::WriteProductBook(locale.Path() / folder / "delvaris6.htb", marker));
        }
    }
    void TearDown() override {
        // The provider goes first, while the event loop can still run: the pumping after it lets
        // the viewer's delayed deletion happen before the base class takes its frame down.
        // Resetting is harmless where a test has already done so.
        provider.reset();
        testsupport::PumpEvents(50);
        delete wxHelpProvider::Set(nullptr);
        WidgetFrame::TearDown();
    }

    // The HTML window of the open help viewer; null while none is open.
    static wxHtmlWindow* Viewer() {
        auto* installed = dynamic_cast<wxHelpControllerHelpProvider*>(wxHelpProvider::Get());
        if (installed == nullptr) return nullptr;
        auto* controller = dynamic_cast<wxHtmlHelpController*>(installed->GetHelpController());
        // The help window exists only once something was displayed. Null at every missing link
        // lets Shows() poll from before the viewer opens.
        if (controller == nullptr || controller->GetHelpWindow() == nullptr) return nullptr;
        return controller->GetHelpWindow()->GetHtmlWindow();
    }
    // Whether the viewer comes to show `expected` on a page read as HTML
    // (not its source text).
    static bool Shows(const wxString& expected) {
        const bool shown = testsupport::RunLoopUntil([&] {
            wxHtmlWindow* html = Viewer();
            return html != nullptr && html->ToText().Find(expected) != wxNOT_FOUND;
        });
        // The viewer is asked again only if the wait succeeded, as it may be null otherwise. The
        // expected words would also be found in a page shown as raw source, but then the tags
        // would be in the text too.
        return shown && !Viewer()->ToText().Contains(wxS("<p>"));
    }
    static wxFrame* ViewerFrame() {
        wxHtmlWindow* html = Viewer();
        return html == nullptr ? nullptr : dynamic_cast<wxFrame*>(wxGetTopLevelParent(html));
    }

    testsupport::TempDir locale;
    // A pointer, so that each test picks its folder and can end the provider's life early.
    std::unique_ptr<DVHelpFileProvider> provider;
};

TEST_F(HelpViewerTest, SectionsOpenAtTheirPageAndAnchor) {
    provider = std::make_unique<DVHelpFileProvider>(locale.Path().string(), "en");
    struct Case {
        const char* name;
        const char* section;
        const char* page;
        const char* anchor;
        const char* text;
    };
    const Case cases[] = {
        {"the alkalization dialog's section", "cp-water.htm#alkalize", "cp-water.htm", "alkalize", "en: water"},
        {"the what-if dialog's page", "project_what_if.htm", "project_what_if.htm", "", "en: what-if"},
    };
    // The order matters: the second page has no anchor, so an "alkalize" left over from the first
    // would be noticed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        provider->DisplayHelpSection(c.section);
        ASSERT_TRUE(Shows(wxString::FromUTF8(c.text)));
        wxHtmlWindow* html = Viewer();
        EXPECT_TRUE(html->GetOpenedPage().EndsWith(wxString::FromUTF8(c.page))) << html->GetOpenedPage();
        EXPECT_EQ(html->GetOpenedAnchor(), wxString::FromUTF8(c.anchor));
    }
    // The anchor is far down the page: the viewer scrolled to it.
    provider->DisplayHelpSection("cp-water.htm#alkalize");
    // The text is that of the whole page, wherever it is scrolled, so this wait proves only that
    // the page is loaded. The scrolling gets a little more time and is then checked by the view's
    // start, which is 0 at the top.
    ASSERT_TRUE(Shows(wxS("en: water")));
    testsupport::PumpEvents(100);
    int x = 0;
    int y = 0;
    Viewer()->GetViewStart(&x, &y);
    EXPECT_GT(y, 0);
    EXPECT_TRUE(widgettest::Screenshot(ViewerFrame(), "help_viewer_section").IsOk());
}

TEST_F(HelpViewerTest, ContentsShowTheBooksStartPage) {
    provider = std::make_unique<DVHelpFileProvider>(locale.Path().string(), "de");
    provider->DisplayHelpContent();
    EXPECT_TRUE(Shows(wxS("de: contents")));
}

TEST_F(HelpViewerTest, AfterAChangeTheNewBooksPagesOpen) {
    provider = std::make_unique<DVHelpFileProvider>(locale.Path().string(), "en");
    provider->DisplayHelpSection("cp-water.htm");
    ASSERT_TRUE(Shows(wxS("en: water")));

    struct Step {
        const char* folder;
        const char* text;
    };
    // "fr" has no folder and gets the root book. Each text differs from the one shown before it
    // (en, de, root, en), so a page left over from the previous book cannot satisfy the wait.
    const Step steps[] = {{"de", "de: water"}, {"fr", "root: water"}, {"en", "en: water"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.folder);
        ASSERT_TRUE(provider->ChangeHelpFile(step.folder));
        testsupport::PumpEvents(50);
        provider->DisplayHelpSection("cp-water.htm");
        EXPECT_TRUE(Shows(wxString::FromUTF8(step.text)));
    }
}

TEST_F(HelpViewerTest, TheOpenViewerClosesWithTheProvider) {
    provider = std::make_unique<DVHelpFileProvider>(locale.Path().string(), "en");
    provider->DisplayHelpSection("project_what_if.htm");
    ASSERT_TRUE(Shows(wxS("en: what-if")));
    wxFrame* viewer = ViewerFrame();
    ASSERT_NE(viewer, nullptr);
    provider.reset();
    EXPECT_EQ(wxHelpProvider::Get(), nullptr);
    // Top-level windows are deleted later, from the event loop, hence the wait. `viewer` may
    // already be gone by then, so its address is only compared with the windows still listed and
    // never followed.
    EXPECT_TRUE(testsupport::RunLoopUntil([&] {
        for (wxWindow* top : wxTopLevelWindows)
            if (top == viewer) return false;
        return true;
    }));
}

} // namespace
