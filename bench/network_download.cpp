// Download of a 200 MB file from a loopback HTTP server: our transfer layer
// (CurlHTTP::Get into a file stream, and DownloadThread into a file) next to
// the `curl` command fetching the same file into a file, in one run. Both
// also into /dev/null, which leaves out the page cache. The server (in this
// program, on its own thread) sends the file with sendfile, so it is not what
// limits the transfer. At the end the ratio of each of ours to the command is
// printed (medians of the repetitions, wall time).
//
//   bench_network_download --benchmark_repetitions=5
#include <aquagui/network/curl.h>
#include <aquagui/network/download_thread.h>

#include <benchmark/benchmark.h>
#include <testsupport/paths.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <wx/init.h>
#include <wx/wfstream.h>

namespace {

constexpr size_t kFileSize = 200u * 1000u * 1000u;

// Created on the first call and shared by the served file and the received one.
testsupport::TempDir& Dir() {
    static testsupport::TempDir dir;
    return dir;
}

// Answers every request on its connection with the whole file, then closes.
class FileServer {
public:
    explicit FileServer(const std::filesystem::path& file) : m_file(file) {
        // Close-on-exec, here and on the accepted socket and the file, keeps these descriptors out
        // of the curl process that BM_CurlCommand starts. A client socket inherited there would
        // stay open after Serve closes its own copy.
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so bind picks a free one and getsockname reads it back for Url().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            listen(m_listener, 16) != 0) {
            fmt::print(stderr, "the loopback server could not listen\n");
            std::exit(1);
        }
        m_port = ntohs(address.sin_port);
        // Started last, when the socket is listening and the port is known. A client that connects
        // before the first accept4 waits in the backlog.
        m_thread = std::thread([this] { Serve(); });
    }
    // The flag is set before shutdown wakes a blocked accept4, so the loop in Serve sees it and
    // ends; join then waits for a transfer still under way.
    ~FileServer() {
        m_stop = true;
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }
    std::string Url() const { return fmt::format("http://127.0.0.1:{}/file.bin", m_port); }

private:
    // Serves one connection at a time; further clients wait in the backlog of 16. A failed accept4
    // goes back to the loop condition, which is how the thread stops.
    void Serve() {
        while (!m_stop) {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string request;
            char buffer[4096];
            // The blank line ending the request header can be split over two reads, so the search
            // covers everything received so far, not just the latest piece.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            const int fd = open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat info {};
            fstat(fd, &info);
            const std::string head =
                fmt::format("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: {}\r\n"
                            "Connection: close\r\n\r\n",
                            info.st_size);
            if (write(client, head.data(), head.size()) == static_cast<ssize_t>(head.size())) {
                off_t offset = 0;
                // sendfile may send less than asked. It advances offset itself, so the next call
                // asks for the remainder; on an error or 0 the client gets fewer bytes than
                // Content-Length announced.
                while (offset < info.st_size)
                    if (sendfile(client, fd, &offset, static_cast<size_t>(info.st_size - offset)) <= 0) break;
            }
            close(fd);
            close(client);
        }
    }

    std::filesystem::path m_file;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

FileServer& Server() {
    // Built once, by the first benchmark that asks for the URL. The server is held by a pointer
    // that is not deleted, so its thread serves until the process ends.
    static FileServer* server = [] {
        const std::filesystem::path file = Dir().File("file.bin");
        std::string chunk(1 << 20, '\0');
        // A fixed pattern cut to the low byte: i = 1 gives 7919 >> 3 = 989, stored as 221; i = 2
        // gives 1979, stored as 187.
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 7919u) >> 3);
        FILE* out = std::fopen(file.c_str(), "wb");
        // The size is no multiple of the 1 MiB chunk: 190 full chunks make 199,229,440 bytes, and
        // the last write adds the other 770,560.
        for (size_t written = 0; written < kFileSize; written += chunk.size())
            std::fwrite(chunk.data(), 1, std::min(chunk.size(), kFileSize - written), out);
        // Closing flushes the buffered tail, so the server finds the full size when it opens the
        // file.
        std::fclose(out);
        return new FileServer(file);
    }();
    return *server;
}

std::string Sink(bool toFile) { return toFile ? Dir().File("received.bin").string() : "/dev/null"; }

// Each iteration overwrites the same file, so this checks the last one. /dev/null has no size to
// compare.
void CheckReceived(benchmark::State& state, bool toFile) {
    if (toFile && std::filesystem::file_size(Sink(true)) != kFileSize) state.SkipWithError("incomplete file");
}

void BM_CurlCommand(benchmark::State& state) {
    const bool toFile = state.range(0) != 0;
    // Fetched before the loop, so creating the 200 MB file is not timed. The strings are also
    // ready before fork, which leaves the child nothing to allocate before execl.
    const std::string url = Server().Url();
    const std::string sink = Sink(toFile);
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/usr/bin/curl", "curl", "-s", "-o", sink.c_str(), url.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the parent's static destructors and
            // buffered output in the child, and 127 makes the check below report the failure.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
    }
    CheckReceived(state, toFile);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_CurlHTTPGet(benchmark::State& state) {
    const bool toFile = state.range(0) != 0;
    const wxString url = wxString::FromUTF8(Server().Url());
    const wxString sink = wxString::FromUTF8(Sink(toFile));
    for (auto _ : state) {
        // A new object for each iteration, so its setup is part of the time, as process start is
        // for the command.
        CurlHTTP http(url);
        wxFileOutputStream out(sink);
        if (!http.Get(out)) state.SkipWithError("transfer failed");
        // Closed within the timed loop, since the command's time also includes closing its output.
        out.Close();
    }
    CheckReceived(state, toFile);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_DownloadThread(benchmark::State& state) {
    const bool toFile = state.range(0) != 0;
    const wxString url = wxString::FromUTF8(Server().Url());
    const wxString sink = wxString::FromUTF8(Sink(toFile));
    for (auto _ : state) {
        DownloadThread thread;
        thread.SetURL(url);
        thread.Download(sink);
        // Wait blocks until the thread has ended, which must happen before the local object is
        // destroyed. Exit code 1 is taken as success.
        if (thread.Wait() != reinterpret_cast<wxThread::ExitCode>(1)) state.SkipWithError("transfer failed");
    }
    CheckReceived(state, toFile);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// Wall time is used because the work happens in another process or thread, which the calling
// thread's CPU time would miss. The argument name, the 3 iterations and the real-time setting
// become part of the run name that RatioReporter::Finalize looks up, so change them together.
BENCHMARK(BM_CurlCommand)->ArgName("file")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlHTTPGet)->ArgName("file")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DownloadThread)
    ->ArgName("file")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Prints what the console reporter prints, then each of ours against the
// command: the median wall time (or the mean, without repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // With 5 repetitions the single runs are passed over and their median is stored; without
    // repetitions the one run is stored. Both use the run name without the aggregate suffix, so
    // Finalize needs only one lookup.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                m_times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    // The ratios wait until all runs are in. A benchmark left out by a filter has no entry, and
    // its line is skipped.
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* sink : {"file:1", "file:0"}) {
            const auto command = m_times.find(fmt::format("BM_CurlCommand/{}/iterations:3/real_time", sink));
            if (command == m_times.end()) continue;
            for (const char* ours : {"BM_CurlHTTPGet", "BM_DownloadThread"}) {
                const auto it = m_times.find(fmt::format("{}/{}/iterations:3/real_time", ours, sink));
                if (it == m_times.end()) continue;
                // Above 1 means slower than the command: 150 ms against 100 ms prints 1.50x. The
                // times are in milliseconds because each benchmark sets that unit.
                fmt::print("{} {} vs curl command: {:.1f} ms vs {:.1f} ms = {:.2f}x\n", ours,
                           sink == std::string("file:1") ? "into a file" : "into /dev/null", it->second,
                           command->second, it->second / command->second);
            }
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    wxInitializer init;
    // wxWidgets and the curl layer must both be up before a benchmark uses them; if either fails,
    // nothing is run.
    if (!init.IsOk() || !CurlBase::Init()) return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    CurlBase::Shutdown();
    return 0;
}
