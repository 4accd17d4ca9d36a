// The download thread and its output filter against servers on loopback; the
// thread's events are handled by pumping the handlers' queues as an event
// loop would.
#include "network_test_support.h"

#include <aquagui/network/curl.h>
#include <aquagui/network/download_thread.h>

#include <gtest/gtest.h>
#include <log_capture.h>
#include <testsupport/loopback_servers.h>
#include <testsupport/paths.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

namespace {

using nettest::Bytes;
using nettest::Utf8;
using testsupport::PatternBytes;
using Clock = std::chrono::steady_clock;

constexpr size_t kSize = 3000000;

long ExitCode(DownloadThread& thread) { return reinterpret_cast<long>(thread.Wait()); }

// A stream that counts what it takes and can be told to take nothing.
class CountingStream : public wxOutputStream {
public:
    std::atomic<size_t> written{0};
    std::atomic<int> writes{0};
    std::string bytes;

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override {
        bytes.append(static_cast<const char*>(buffer), size);
        written += size;
        ++writes;
        return size;
    }
};

// A thread whose stop request is given by the test.
class StoppableThread : public DownloadThread {
public:
    using DownloadThread::DownloadThread;
    std::function<bool()> stop;
    bool TestDestroy() override { return (stop && stop()) || DownloadThread::TestDestroy(); }
};

class DownloadThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        static testsupport::TempDir dir;
        static testsupport::LoopbackHttpServer server;
        static std::string failure;
        static bool tried = false;
        if (!tried) {
            tried = true;
            server.Start(dir.Path(), failure);
        }
        if (!failure.empty()) AQUA_SERVER_UNAVAILABLE(failure);
        m_server = &server;
    }
    wxString Url(const std::string& path) const { return wxString::FromUTF8(m_server->Url(path)); }
    wxString BytesUrl(size_t size = kSize) const { return Url("/bytes?n=" + std::to_string(size)); }

    testsupport::LoopbackHttpServer* m_server = nullptr;
    testsupport::TempDir m_dir;
};

TEST_F(DownloadThreadTest, WithoutUrlNothingStarts) {
    DownloadThread thread;
    EXPECT_FALSE(thread.IsAlive());
    EXPECT_FALSE(thread.IsOk()); // no session, and a filter without a stream
    EXPECT_EQ(thread.GetCurlSession(), nullptr);
    EXPECT_EQ(thread.GetOutputStream(), nullptr);
    EXPECT_EQ(thread.Wait(), reinterpret_cast<wxThread::ExitCode>(-1));
    EXPECT_EQ(thread.Abort(), CurlThreadNotRunning);
}

TEST_F(DownloadThreadTest, DownloadsIntoTheStreamAndReportsToTheHandler) {
    nettest::RecordingHandler handler;
    wxMemoryOutputStream out;
    DownloadThread thread(&handler, 42, BytesUrl(), &out);
    EXPECT_EQ(ExitCode(thread), 1);
    EXPECT_EQ(Bytes(out), PatternBytes(kSize));
    EXPECT_EQ(thread.GetOutputStream(), &out);
    EXPECT_EQ(thread.GetEvtHandler(), &handler);
    EXPECT_EQ(thread.GetEvtHandlerId(), 42);

    ASSERT_TRUE(nettest::PumpUntil([&] { return !handler.ends.empty(); }));
    ASSERT_EQ(handler.begins.size(), 1u);
    EXPECT_EQ(handler.begins[0], BytesUrl());
    EXPECT_EQ(handler.ends[0], std::make_pair(200L, true));
    ASSERT_FALSE(handler.progress.empty());
    EXPECT_EQ(handler.progress.back(), std::make_pair(static_cast<long long>(kSize), static_cast<long long>(kSize)));
    for (int id : handler.ids) EXPECT_EQ(id, 42);
}

TEST_F(DownloadThreadTest, WithoutStreamDownloadsIntoATemporaryFile) {
    DownloadThread thread(nullptr, -1, BytesUrl(1000));
    EXPECT_EQ(ExitCode(thread), 1);
    const std::filesystem::path path = Utf8(thread.GetTemporaryFileName());
    EXPECT_EQ(path.parent_path(), std::filesystem::temp_directory_path());
    EXPECT_EQ(path.filename().string().rfind("download", 0), 0u) << path;
    std::unique_ptr<wxOutputStream> stream(thread.GetOutputStream());
    ASSERT_NE(stream, nullptr);
    stream.reset(); // the caller's: deleting it closes the file
    EXPECT_EQ(testsupport::ReadFileBytes(path), PatternBytes(1000));
    std::filesystem::remove(path);
}

TEST_F(DownloadThreadTest, DownloadIntoAFileClosesItWithTheThread) {
    const wxString file(m_dir.File("update.bin").string());
    testsupport::WriteFileBytes(m_dir.File("update.bin"), "old content that is longer than the new one");
    {
        DownloadThread thread;
        ASSERT_EQ(thread.SetURL(BytesUrl(10)), CurlThreadNoError);
        ASSERT_EQ(thread.Download(file), CurlThreadNoError);
        EXPECT_EQ(ExitCode(thread), 1);
    }
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("update.bin")), PatternBytes(10));
}

TEST_F(DownloadThreadTest, StreamsThatCannotTakeTheDownloadAreRefused) {
    {
        DownloadThread thread;
        ASSERT_EQ(thread.SetURL(BytesUrl(10)), CurlThreadNoError);
        EXPECT_EQ(thread.Download(wxString(m_dir.File("missing/update.bin").string())), CurlThreadNoValidStream);
        EXPECT_FALSE(thread.IsAlive());
        EXPECT_FALSE(thread.IsOk());
    }
    {
        wxLogNull quiet;
        wxFileOutputStream bad(wxString(m_dir.File("missing/other.bin").string()));
        DownloadThread thread;
        ASSERT_EQ(thread.SetURL(BytesUrl(10)), CurlThreadNoError);
        EXPECT_EQ(thread.SetOutputStream(&bad), CurlThreadNoValidStream);
        EXPECT_EQ(thread.Download(BytesUrl(10), &bad), CurlThreadNoValidStream);
        EXPECT_FALSE(thread.IsAlive());
    }
}

// A full disk fails the transfer; it is never reported as done.
TEST_F(DownloadThreadTest, FullDiskFailsTheDownload) {
    DownloadThread thread;
    ASSERT_EQ(thread.SetURL(BytesUrl(100000)), CurlThreadNoError);
    ASSERT_EQ(thread.Download(wxString("/dev/full")), CurlThreadNoError);
    EXPECT_EQ(ExitCode(thread), 0);
    EXPECT_EQ(thread.GetCurlSession()->GetErrorString(), "Failed writing received data to disk/application");
}

TEST_F(DownloadThreadTest, SetOutputStreamWithoutStreamKeepsAUsableOne) {
    wxMemoryOutputStream out;
    DownloadThread thread;
    ASSERT_EQ(thread.SetURL(BytesUrl(10)), CurlThreadNoError);
    ASSERT_EQ(thread.SetOutputStream(&out), CurlThreadNoError);
    EXPECT_EQ(thread.SetOutputStream(nullptr), CurlThreadNoError);
    EXPECT_EQ(thread.GetOutputStream(), &out);
    EXPECT_TRUE(thread.GetTemporaryFileName().empty());
    EXPECT_TRUE(thread.IsOk());
}

TEST_F(DownloadThreadTest, UrlsChooseTheSession) {
    struct Case {
        const char* url;
        CurlThreadError result;
        bool ftp;
    } cases[] = {
        {"http://127.0.0.1/x", CurlThreadNoError, false},    {"HTTPS://127.0.0.1/x", CurlThreadNoError, false},
        {"127.0.0.1/x", CurlThreadNoError, false},           {"ftp://127.0.0.1/x", CurlThreadNoError, true},
        {"file:///etc/passwd", CurlThreadInvalidURL, false}, {"", CurlThreadInvalidURL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        DownloadThread thread;
        EXPECT_EQ(thread.SetURL(c.url), c.result);
        if (c.result != CurlThreadNoError) {
            EXPECT_EQ(thread.GetCurlSession(), nullptr);
            continue;
        }
        EXPECT_EQ(thread.GetURL(), c.url);
        EXPECT_EQ(thread.GetProtocol(), c.ftp ? CurlProtocolFTPGet : CurlProtocolHTTPGet);
        EXPECT_EQ(dynamic_cast<CurlFTP*>(thread.GetCurlSession()) != nullptr, c.ftp);
        EXPECT_TRUE(thread.GetCurlSession()->m_threadTransfer);
    }
}

// A running thread refuses every change and goes on with its transfer.
TEST_F(DownloadThreadTest, RunningThreadRefusesChanges) {
    CountingStream out;
    DownloadThread thread(nullptr, -1, Url("/stall?n=1000"), &out);
    ASSERT_TRUE(nettest::PumpUntil([&] { return out.written == 1000; }));
    const wxString kept(m_dir.File("kept.bin").string());
    testsupport::WriteFileBytes(m_dir.File("kept.bin"), "keep me");
    wxMemoryOutputStream other;
    auto* unused = new CurlHTTP(BytesUrl(10));
    {
        nettest::ExpectedAssertions assertions;
        EXPECT_EQ(thread.Download(), CurlThreadAlreadyRunning);
        EXPECT_EQ(thread.Download(BytesUrl(10), &other), CurlThreadAlreadyRunning);
        EXPECT_EQ(thread.Download(kept), CurlThreadAlreadyRunning);
        EXPECT_EQ(thread.SetOutputStream(&other), CurlThreadAlreadyRunning);
        EXPECT_EQ(thread.SetURL(BytesUrl(10)), CurlThreadAlreadyRunning);
        thread.SetCurlSession(unused, CurlProtocolHTTPGet);
        EXPECT_EQ(thread.GetOutputStream(), nullptr);
        const std::vector<std::string> expected = {
            "Cannot use this function after the transfer has begun",
            "Cannot use this function after the transfer has begun",
            "Cannot use this function after the transfer has begun",
            "Cannot use this function after the transfer has begun",
            "Cannot use this function after the transfer has begun",
            "You cannot access the output stream while the thread is running!",
        };
        EXPECT_EQ(nettest::ExpectedAssertions::Messages(), expected);
    }
    delete unused; // refused, so still the caller's
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("kept.bin")), "keep me");
    EXPECT_EQ(thread.GetURL(), Url("/stall?n=1000"));
    EXPECT_EQ(thread.Abort(), CurlThreadNoError);
    EXPECT_EQ(reinterpret_cast<long>(thread.Wait()), 0);
    EXPECT_EQ(thread.GetOutputStream(), &out);
    EXPECT_EQ(out.bytes, PatternBytes(1000));
    EXPECT_EQ(other.GetLength(), 0);
}

// A pause holds the transfer (the thread waits in its stop check) until it is
// resumed; the download then completes.
TEST_F(DownloadThreadTest, PauseHoldsTheTransferUntilResumed) {
    CountingStream out;
    DownloadThread thread(nullptr, -1, Url("/trickle?n=300000"), &out);
    EXPECT_EQ(thread.Resume(), CurlThreadNotRunning);
    ASSERT_TRUE(nettest::PumpUntil([&] { return out.written > 0; }));
    ASSERT_EQ(thread.Pause(), CurlThreadNoError);
    EXPECT_TRUE(thread.IsPaused());
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the pause takes hold at the next check
    const size_t held = out.written;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(out.written, held);
    EXPECT_LT(held, 300000u);
    EXPECT_TRUE(thread.IsAlive());
    ASSERT_EQ(thread.Resume(), CurlThreadNoError);
    EXPECT_EQ(ExitCode(thread), 1);
    EXPECT_EQ(out.bytes, PatternBytes(300000));
    EXPECT_EQ(thread.Pause(), CurlThreadNotRunning);
}

// A stop request ends a transfer whose server has stopped sending, long
// before any timeout would.
TEST_F(DownloadThreadTest, StopRequestEndsAStalledTransfer) {
    enum class Stop { Abort, Delete, Destroy };
    for (Stop how : {Stop::Abort, Stop::Delete, Stop::Destroy}) {
        SCOPED_TRACE(static_cast<int>(how));
        CountingStream out;
        auto thread = std::make_unique<DownloadThread>(nullptr, -1, Url("/stall?n=20000"), &out);
        ASSERT_TRUE(nettest::PumpUntil([&] { return out.written == 20000; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto start = Clock::now();
        switch (how) {
        case Stop::Abort: EXPECT_EQ(thread->Abort(), CurlThreadNoError); break;
        case Stop::Delete: EXPECT_EQ(thread->Delete(), CurlThreadNoError); break;
        case Stop::Destroy: thread.reset(); break;
        }
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 3.0);
        if (thread) {
            EXPECT_FALSE(thread->IsAlive());
            EXPECT_EQ(ExitCode(*thread), 0);
            EXPECT_EQ(thread->GetCurlSession()->GetErrorString(), "Operation was aborted by an application callback");
        }
    }
}

// Once the thread is asked to stop, the filter refuses the next write with
// the all-ones count and leaves the real stream alone.
TEST_F(DownloadThreadTest, FilterRefusesWritesOnceTheThreadIsToldToStop) {
    testsupport::LogCapture capture;
    const wxLogLevel level = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    bool stop = false;
    StoppableThread thread;
    thread.stop = [&stop] { return stop; };
    ASSERT_EQ(thread.SetURL("http://127.0.0.1/x"), CurlThreadNoError);
    thread.GetCurlSession()->SetVerbose(true);
    CountingStream real;
    DownloadThreadOutputFilter filter(&thread);
    EXPECT_FALSE(filter.IsOk());
    EXPECT_EQ(filter.GetLength(), wxInvalidOffset);
    EXPECT_FALSE(filter.Close());
    filter.SetStream(&real);
    EXPECT_TRUE(filter.IsOk());
    EXPECT_EQ(filter.GetRealStream(), &real);

    filter.Write("abc", 3);
    EXPECT_EQ(filter.LastWrite(), 3u);
    stop = true;
    filter.Write("def", 3);
    EXPECT_EQ(filter.LastWrite(), static_cast<size_t>(-1));
    EXPECT_EQ(real.bytes, "abc");
    wxLog::FlushActive();
    wxLog::SetLogLevel(level);
    const auto& messages = capture.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "[wxCURL] a wxCurlDownloadThread has been aborted - ignore following message:"),
              messages.end());
}

// The whole way: the thread is told to stop after the first bytes arrived;
// the transfer ends failed and nothing more reaches the stream.
TEST_F(DownloadThreadTest, StopDuringTheTransferEndsItAsFailed) {
    CountingStream real;
    StoppableThread thread(nullptr, -1);
    thread.stop = [&real] { return real.writes > 0; };
    ASSERT_EQ(thread.Download(BytesUrl(20000000), &real), CurlThreadNoError);
    EXPECT_EQ(ExitCode(thread), 0);
    EXPECT_EQ(real.writes, 1);
    EXPECT_LT(real.written, 20000000u);
}

TEST_F(DownloadThreadTest, HandedSessionPostsItsFormToItsOwnUrl) {
    nettest::RecordingHandler handler;
    wxMemoryOutputStream out;
    DownloadThread thread(&handler, 9);
    auto* session = new CurlHTTP(Url("/status?code=500"));
    session->AddFormW(true, "fingerprint", "ffeeddccbbaa99887766554433221100");
    session->AddFormW(false, "file", "setup.exe");
    session->SetEvtHandler(&handler, 9);
    session->SetFlags(CurlSendBeginEndEvents | CurlSendProgressEvents);
    session->m_threadTransfer = true;
    thread.SetCurlSession(session, CurlProtocolHTTPPost);
    EXPECT_EQ(thread.GetURL(), Url("/status?code=500"));
    session->SetBaseURL(Url("/echo")); // the session's own URL now differs from the thread's
    ASSERT_EQ(thread.SetOutputStream(&out), CurlThreadNoError);
    ASSERT_EQ(thread.StartTransfer(), CurlThreadNoError);
    EXPECT_EQ(ExitCode(thread), 1);
    const std::string echo = Bytes(out);
    EXPECT_NE(echo.find("name=\"fingerprint\"\r\n\r\nffeeddccbbaa99887766554433221100\r\n"), std::string::npos) << echo;
    ASSERT_TRUE(nettest::PumpUntil([&] { return !handler.ends.empty(); }));
    EXPECT_EQ(handler.ends[0], std::make_pair(200L, true));
}

// Nothing is transferred when the protocol is unknown or the session is of
// the wrong kind for it.
TEST_F(DownloadThreadTest, UnknownProtocolOrWrongSessionTransfersNothing) {
    struct Case {
        const char* name;
        bool ftpSession;
        int protocol;
    } cases[] = {
        {"protocol 3", false, 3},
        {"protocol -1", false, -1},
        {"FTP session for HTTP GET", true, CurlProtocolHTTPGet},
        {"FTP session for HTTP POST", true, CurlProtocolHTTPPost},
        {"HTTP session for FTP", false, CurlProtocolFTPGet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingStream out;
        DownloadThread thread;
        CurlBase* session = c.ftpSession ? static_cast<CurlBase*>(new CurlFTP(BytesUrl(10)))
                                         : static_cast<CurlBase*>(new CurlHTTP(BytesUrl(10)));
        thread.SetCurlSession(session, static_cast<CurlProtocol>(c.protocol));
        ASSERT_EQ(thread.SetOutputStream(&out), CurlThreadNoError);
        ASSERT_EQ(thread.Download(), CurlThreadNoError);
        EXPECT_EQ(ExitCode(thread), 0);
        EXPECT_EQ(out.writes, 0);
    }
}

TEST_F(DownloadThreadTest, FailedTransferEndsWithZero) {
    nettest::RecordingHandler handler;
    wxMemoryOutputStream out;
    DownloadThread thread(&handler, 1, Url("/status?code=404"), &out);
    EXPECT_EQ(ExitCode(thread), 0);
    EXPECT_EQ(thread.GetCurlSession()->GetResponseCode(), 404);
    ASSERT_TRUE(nettest::PumpUntil([&] { return !handler.ends.empty(); }));
    EXPECT_EQ(handler.ends[0], std::make_pair(404L, false));
}

// ---- HTTPS and FTP ------------------------------------------------------------------

TEST(DownloadThreadHttpsTest, CertificateIsVerifiedOnTheThread) {
    testsupport::TempDir dir;
    testsupport::TestCertificate certificate;
    testsupport::LoopbackHttpServer server;
    std::string reason;
    if (!testsupport::MakeTestCertificate(dir.Path(), "DNS:localhost,IP:127.0.0.1", certificate, reason) ||
        !server.Start(dir.Path(), reason, &certificate))
        AQUA_SERVER_UNAVAILABLE(reason);
    const wxString url = wxString::FromUTF8(server.Url("/bytes?n=50000"));
    {
        wxMemoryOutputStream out;
        DownloadThread thread(nullptr, -1, url, &out);
        EXPECT_EQ(ExitCode(thread), 0);
        EXPECT_EQ(out.GetLength(), 0);
    }
    {
        wxMemoryOutputStream out;
        DownloadThread thread;
        ASSERT_EQ(thread.SetURL(url), CurlThreadNoError);
        thread.GetCurlSession()->SetCAInfo(wxString(certificate.certificate.string()));
        ASSERT_EQ(thread.SetOutputStream(&out), CurlThreadNoError);
        ASSERT_EQ(thread.Download(), CurlThreadNoError);
        EXPECT_EQ(ExitCode(thread), 1);
        EXPECT_EQ(Bytes(out), PatternBytes(50000));
    }
}

// An FTP URL with its login: the file arrives, and the login never shows in
// the thread's log line.
TEST(DownloadThreadFtpTest, FtpDownloadKeepsTheLoginOutOfTheLog) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.File("root"));
    testsupport::WriteFileBytes(dir.File("root") / "setup.bin", PatternBytes(400000));
    testsupport::LoopbackFtpServer server;
    std::string reason;
    if (!server.Start(dir.File("root"), "tester", "ftp-Secret", dir.Path(), reason)) AQUA_SERVER_UNAVAILABLE(reason);

    testsupport::LogCapture capture;
    const wxLogLevel level = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    const wxString url = wxString::Format("ftp://tester:ftp-Secret@127.0.0.1:%d/setup.bin", server.Port());
    wxMemoryOutputStream out;
    DownloadThread thread;
    ASSERT_EQ(thread.SetURL(url), CurlThreadNoError);
    thread.GetCurlSession()->SetVerbose(true);
    ASSERT_EQ(thread.Download(url, &out), CurlThreadNoError);
    EXPECT_EQ(ExitCode(thread), 1);
    EXPECT_EQ(Bytes(out), PatternBytes(400000));
    wxLog::FlushActive();
    wxLog::SetLogLevel(level);

    // Download(url, out) made a new session: verbose again only for the first.
    bool lineSeen = false;
    for (const wxString& message : capture.Messages()) {
        EXPECT_EQ(Utf8(message).find("ftp-Secret"), std::string::npos) << Utf8(message);
        lineSeen = lineSeen || message.StartsWith("wxCurlDownloadThread - downloading from ");
    }
    EXPECT_FALSE(lineSeen);

    DownloadThread verbose;
    ASSERT_EQ(verbose.SetURL(url), CurlThreadNoError);
    verbose.GetCurlSession()->SetVerbose(true);
    wxMemoryOutputStream again;
    ASSERT_EQ(verbose.SetOutputStream(&again), CurlThreadNoError);
    {
        testsupport::LogCapture second;
        wxLog::SetLogLevel(wxLOG_Max);
        ASSERT_EQ(verbose.Download(), CurlThreadNoError);
        EXPECT_EQ(ExitCode(verbose), 1);
        wxLog::FlushActive();
        wxLog::SetLogLevel(level);
        const wxString expected = wxString::Format(
            "wxCurlDownloadThread - downloading from ftp://[removed]@127.0.0.1:%d/setup.bin", server.Port());
        bool found = false;
        for (const wxString& message : second.Messages()) {
            EXPECT_EQ(Utf8(message).find("ftp-Secret"), std::string::npos) << Utf8(message);
            found = found || message == expected;
        }
        EXPECT_TRUE(found);
        wxString log;
        verbose.GetCurlSession()->GetVerboseString(log);
        EXPECT_EQ(Utf8(log).find("ftp-Secret"), std::string::npos);
    }
}

} // namespace
