// The proxy-authentication dialog as the connection test and the host show
// it, answered by a script that fills in the shown dialog and presses its
// buttons; and the connection-test thread reporting to a window.
#include "../network_site_support.h"

#include <aquagui/network/authentication_dialog.h>
#include <aquagui/network/curl.h>
#include <aquagui/network/network.h>
#include <aquagui/network/test_connection_thread.h>
#include <aquaproject/cryptor.h>

#include <gtest/gtest.h>

#include <functional>

#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "gui_helpers.h"

namespace {

using nettest::kProxyPassword;
using nettest::kProxyUser;
using nettest::Utf8;

/// Answers each modal showing of the dialog with the next step (every step
/// ends the showing), and records what the dialog showed when it came up.
class DialogScript : public wxTimer {
public:
    using Step = std::function<void(AuthenticationEntryDialog&)>;
    // Ticks every 20 ms. A modal dialog runs its own event loop, so the ticks go on while the
    // tested call is blocked in it.
    explicit DialogScript(std::vector<Step> steps) : m_steps(std::move(steps)) { Start(20); }
    // Stops the ticks while the steps still exist.
    ~DialogScript() override { Stop(); }

    // Copies of the texts, so the test can compare them after the dialog is gone.
    struct Shown {
        std::string message;
        std::string user;
        std::string password;
    };
    std::vector<Shown> shown;
    // Zero once the script is used up. It cannot wrap around, because Notify takes no step past
    // the end.
    size_t Remaining() const { return m_steps.size() - m_next; }

    static void Answer(AuthenticationEntryDialog& dialog, const char* user, const char* password) {
        dialog.GetUserControl()->SetValue(wxString::FromUTF8(user));
        dialog.GetPasswordControl()->SetValue(wxString::FromUTF8(password));
        Press(dialog, wxID_OK);
    }
    // Sends a click to the dialog as its button would, naming the button as sender. ProcessEvent
    // handles it before returning, so the dialog has been told to end by then.
    static void Press(AuthenticationEntryDialog& dialog, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.GetEventHandler()->ProcessEvent(click);
    }

    // Looks among the top-level windows for the dialog in its modal state and plays at most one
    // step per tick.
    void Notify() override {
        // With the steps used up, a further showing gets no answer from here.
        if (m_next >= m_steps.size()) return;
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<AuthenticationEntryDialog*>(window);
            // A dialog that exists but is not in its modal loop is passed over, since a press
            // could not end a showing.
            if (!dialog || !dialog->IsModal()) continue;
            // Recorded before the step runs, because the step may overwrite the fields.
            shown.push_back({Utf8(dialog->GetMessageLabel()->GetLabel()), Utf8(dialog->GetUserControl()->GetValue()),
                             Utf8(dialog->GetPasswordControl()->GetValue())});
            // The index moves on before the step's body runs, so a tick arriving during the step
            // could not play it twice.
            m_steps[m_next++](*dialog);
            // Leaves the loop at once, as the step may have changed the window list being walked.
            return;
        }
    }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
};

class AuthenticationGuiTest : public nettest::SiteTest {
protected:
    void SetUp() override {
        // curl is started before the base fixture sets up the site, and TearDown undoes this in
        // reverse.
        ASSERT_TRUE(CurlBase::Init());
        nettest::SiteTest::SetUp();
    }
    void TearDown() override {
        nettest::SiteTest::TearDown();
        // Lets events still in the queue run before curl is shut down.
        testsupport::PumpEvents(20);
        CurlBase::Shutdown();
    }
    // Stores a proxy that is in use and has a user but is marked as needing no login. The password
    // is enciphered first, as the stored setting is expected to be.
    void StoreLoginProxy(const char* password) const {
        StoreProxy({{"proxy.use", "true"},
                    {"proxy.server.http", "127.0.0.1"},
                    {"proxy.port.http", Port(s->authProxy)},
                    {"proxy.auth", "false"},
                    {"proxy.user", kProxyUser},
                    {"proxy.pswd", Cryptor::EncryptString(password)}});
    }
};

// The dialog is only built, never shown, so no script is needed. The message line starts empty and
// is already styled as a warning: red and bold.
TEST_F(AuthenticationGuiTest, DialogLayout) {
    AuthenticationEntryDialog dialog(nullptr, wxString(), "Proxy server authentication", "bob");
    EXPECT_EQ(dialog.GetTitle(), "Proxy server authentication");
    EXPECT_EQ(dialog.GetUserControl()->GetValue(), "bob");
    EXPECT_TRUE(dialog.GetPasswordControl()->GetValue().empty());
    EXPECT_TRUE(dialog.GetPasswordControl()->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(dialog.GetMessageLabel()->GetLabel().empty());
    EXPECT_EQ(dialog.GetMessageLabel()->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(dialog.GetMessageLabel()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_GE(dialog.GetSize().GetWidth(), 350);
    EXPECT_TRUE(dialog.FindWindow(wxID_OK));
    EXPECT_TRUE(dialog.FindWindow(wxID_CANCEL));
    EXPECT_STREQ(dialog.GetClassInfo()->GetClassName(), L"AuthenticationEntryDialog");
}

// Wrong login, then an empty password, then the right one: the message line
// says why it asks again; what worked is stored, the password enciphered.
TEST_F(AuthenticationGuiTest, ConnectionTestAsksUntilTheLoginWorks) {
    StoreLoginProxy("");
    // The steps are played in this order, one per showing. TestConnection blocks in the dialogs
    // until the timer has answered them.
    DialogScript script({[](auto& d) { DialogScript::Answer(d, kProxyUser, "wrong"); },
                         [](auto& d) { DialogScript::Answer(d, kProxyUser, ""); },
                         [](auto& d) { DialogScript::Answer(d, kProxyUser, kProxyPassword); }});
    wxString error;
    EXPECT_TRUE(Network::TestConnection(true, false, &error)) << Utf8(error);
    // Together these rule out a missing and an extra showing: the steps are used up and exactly
    // three dialogs were seen.
    EXPECT_EQ(script.Remaining(), 0u);
    ASSERT_EQ(script.shown.size(), 3u);
    EXPECT_EQ(script.shown[0].message, "");
    EXPECT_EQ(script.shown[0].user, kProxyUser);
    // The message explains the answer before it: "wrong" led to this one, the empty password to
    // the next.
    EXPECT_EQ(script.shown[1].message, "User ID or password invalid.");
    EXPECT_EQ(script.shown[2].message, "User ID or password empty.");
    // Stored as "false" before the run; the successful login turns it on.
    EXPECT_EQ(Stored("proxy.auth"), "true");
    EXPECT_EQ(Stored("proxy.use"), "true");
    EXPECT_EQ(Cryptor::DecryptString(Stored("proxy.pswd")), kProxyPassword);
}

// Cancel empties the login; the check runs once with the empty pair and the
// refusal is reported; nothing is stored.
TEST_F(AuthenticationGuiTest, CancelledLoginFails) {
    StoreLoginProxy("old-password");
    DialogScript script({[](auto& d) { DialogScript::Press(d, wxID_CANCEL); }});
    wxString error;
    EXPECT_FALSE(Network::TestConnection(true, false, &error));
    // Only the beginning is compared, as the text of the HTTP error follows it.
    EXPECT_TRUE(Utf8(error).starts_with("Proxy authentication failed. HTTP error: ")) << Utf8(error);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].password, "old-password") << "the stored login is filled in";
    EXPECT_EQ(Cryptor::DecryptString(Stored("proxy.pswd")), "old-password");
    EXPECT_EQ(Stored("proxy.auth"), "false");
}

// Here the dialog stands alone, without a connection test: it checks only that both fields are
// filled, then stores them.
TEST_F(AuthenticationGuiTest, HostDialogStoresTheLogin) {
    StoreProxy({{"proxy.user", "alice"}, {"proxy.pswd", Cryptor::EncryptString("old")}, {"proxy.auth", "false"}});
    {
        // The script ends with its block, so its timer is gone before the second script starts.
        DialogScript script({[](auto& d) { DialogScript::Press(d, wxID_CANCEL); }});
        EXPECT_FALSE(Network::ShowAuthenticationDialog());
        ASSERT_EQ(script.shown.size(), 1u);
        EXPECT_EQ(script.shown[0].user, "alice");
        EXPECT_EQ(script.shown[0].password, "old");
        EXPECT_EQ(Stored("proxy.user"), "alice");
        EXPECT_EQ(Cryptor::DecryptString(Stored("proxy.pswd")), "old");
    }
    {
        // An empty user is refused even with a password given, so the dialog comes up again and
        // the second step is needed.
        DialogScript script({[](auto& d) { DialogScript::Answer(d, "", "new"); },
                             [](auto& d) { DialogScript::Answer(d, "bob", "n3w secret"); }});
        EXPECT_TRUE(Network::ShowAuthenticationDialog());
        ASSERT_EQ(script.shown.size(), 2u);
        EXPECT_EQ(script.shown[0].message, "");
        EXPECT_EQ(script.shown[1].message, "User ID or password empty.");
        EXPECT_EQ(Stored("proxy.user"), "bob");
        // The stored form must not contain the readable password, while deciphering it must return
        // the whole.
        EXPECT_EQ(Stored("proxy.pswd").find("n3w"), std::string::npos);
        EXPECT_EQ(Cryptor::DecryptString(Stored("proxy.pswd")), "n3w secret");
        EXPECT_EQ(Stored("proxy.auth"), "false") << "only the login is stored";
    }
}

// The thread reports with a button event carrying the id it was given, 77, and its results are
// read from the object afterwards.
TEST_F(AuthenticationGuiTest, ThreadReportsToItsWindow) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "connection");
    ASSERT_TRUE(testsupport::ShowAndWait(frame));
    std::vector<int> ids;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { ids.push_back(e.GetId()); });
    auto* thread = new TestConnectionThread(frame, 77);
    // Comes before Create and Run, while no second thread can be using the object.
    thread->Initialize();
    ASSERT_EQ(thread->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    // The report is delivered by the window's event loop, so the test has to run the loop;
    // blocking in Wait first would leave ids empty.
    EXPECT_TRUE(testsupport::RunLoopUntil([&] { return !ids.empty(); }, 10000));
    EXPECT_EQ(ids, std::vector<int>{77});
    EXPECT_TRUE(thread->GetConnectionVerified());
    EXPECT_FALSE(thread->GetChangeSettings());
    // A joinable wxThread must be waited for before it is deleted. The frame goes last, because
    // the thread reports to it.
    thread->Wait();
    delete thread;
    frame->Destroy();
}

} // namespace
