// A download on its worker thread reports to a window through the real event
// loop, as the host's progress display receives it; stopping it from the
// window's own handler ends a stalled transfer.
#include <aquagui/network/curl.h>
#include <aquagui/network/download_thread.h>

#include <gtest/gtest.h>
#include <testsupport/loopback_servers.h>
#include <testsupport/paths.h>

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/mstream.h>

#include "gui_helpers.h"
#include "gui_support.h"

namespace {

class DownloadWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CurlBase::Init());
        std::string reason;
        // Comes before the window is made, so without a server there is no frame to clean up.
        if (!m_server.Start(m_dir.Path(), reason)) AQUA_SERVER_UNAVAILABLE(reason);
        frame = new wxFrame(nullptr, wxID_ANY, "download", wxDefaultPosition, wxSize(300, 80));
        gauge = new wxGauge(frame, wxID_ANY, 100);
        ASSERT_TRUE(testsupport::ShowAndWait(frame));
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp stopped early, and frame is still null then.
        if (frame) guitest::DestroyAndWait(frame);
        CurlBase::Shutdown();
    }

    // Declared before the server that uses it, so it is destroyed after the server.
    testsupport::TempDir m_dir;
    testsupport::LoopbackHttpServer m_server;
    wxFrame* frame = nullptr;
    wxGauge* gauge = nullptr;
};

TEST_F(DownloadWindowTest, ProgressAndEndReachTheWindowInTheLoop) {
    int begins = 0;
    std::vector<double> percents;
    // A value no response code takes; the loop below runs until the end event replaces it.
    long endCode = -1;
    bool endSucceeded = false;
    frame->Bind(dvCURL_BEGIN_PERFORM_EVENT, [&](CurlBeginPerformEvent& e) {
        EXPECT_EQ(e.GetId(), 7);
        ++begins;
    });
    frame->Bind(dvCURL_DOWNLOAD_EVENT, [&](CurlDownloadEvent& e) {
        percents.push_back(e.GetPercent());
        gauge->SetValue(static_cast<int>(e.GetPercent()));
    });
    frame->Bind(dvCURL_END_PERFORM_EVENT, [&](CurlEndPerformEvent& e) {
        endCode = e.GetResponseCode();
        endSucceeded = e.IsSuccessful();
    });

    // Used both in the request and for the final length, so a lost or doubled block would show.
    const size_t size = 20000000;
    // Declared before the thread that writes into it, so it outlives the thread.
    wxMemoryOutputStream out;
    // The constructor also starts the transfer; there is no Run call.
    DownloadThread thread(frame, 7, wxString::FromUTF8(m_server.Url("/bytes?n=" + std::to_string(size))), &out);
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return endCode != -1; }, 20000));
    // Called after the end event has arrived. The exit code is a pointer holding a number: 1 here,
    // 0 for the stopped transfer in the next test.
    EXPECT_EQ(reinterpret_cast<long>(thread.Wait()), 1);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(endCode, 200);
    EXPECT_TRUE(endSucceeded);
    ASSERT_FALSE(percents.empty());
    EXPECT_DOUBLE_EQ(percents.back(), 100.0);
    EXPECT_EQ(gauge->GetValue(), 100);
    EXPECT_EQ(static_cast<size_t>(out.GetLength()), size);
}

TEST_F(DownloadWindowTest, StopFromTheWindowEndsAStalledDownload) {
    wxMemoryOutputStream out;
    // The handler below reaches the thread through this variable. That works because events are
    // delivered only once the loop runs, after the assignment.
    auto thread = std::make_unique<DownloadThread>(frame, 8, wxString::FromUTF8(m_server.Url("/stall?n=4000")), &out);
    bool stopped = false;
    long endCode = -1;
    frame->Bind(dvCURL_DOWNLOAD_EVENT, [&](CurlDownloadEvent& e) {
        // The first data arrived; the server sends nothing more. The user
        // presses "Cancel".
        if (e.GetDownloadedBytes() == 4000 && !stopped) {
            // Set before Abort, so another event with the same byte count does not abort a second
            // time.
            stopped = true;
            EXPECT_EQ(thread->Abort(), CurlThreadNoError);
        }
    });
    frame->Bind(dvCURL_END_PERFORM_EVENT, [&](CurlEndPerformEvent& e) { endCode = e.GetResponseCode(); });
    // Both conditions are needed: an end event without the stop would mean the transfer ended by
    // itself, and the wait then fails after 10 seconds.
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return stopped && endCode != -1; }, 10000));
    EXPECT_EQ(reinterpret_cast<long>(thread->Wait()), 0);
    // The 4000 bytes received before the stop stay in the stream; stopping does not discard them.
    EXPECT_EQ(out.GetLength(), 4000);
}

} // namespace
