#pragma once
// Servers on the loopback interface that the network tests start for
// themselves: HTTP and HTTPS and FTP (Debian's python3, with
// tests/fixtures/network/loopback_server.py), an authenticating proxy
// (tinyproxy in the foreground), and test certificates (openssl). Each runs
// as a child process that is stopped by its id when the object goes away, and
// killed by the system should the test process die first.
//
// Start functions return false with a reason when the server could not be
// started; tests then use AQUA_SERVER_UNAVAILABLE, which skips the test, or
// fails it when CI=true (CI installs everything the servers need).
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

#define AQUA_SERVER_UNAVAILABLE(reason)                                                                                \
    do {                                                                                                               \
        if (::testsupport::RunningInCI())                                                                              \
            FAIL() << "loopback server could not start: " << (reason);                                                 \
        else                                                                                                           \
            GTEST_SKIP() << "loopback server could not start: " << (reason);                                           \
    } while (0)

namespace testsupport {

/// True when the environment says CI=true.
bool RunningInCI();

/// A child process with its standard output readable line by line and its
/// standard error kept in a file.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Starts argv[0] (an absolute path) with the arguments; standard error
    /// goes to stderrFile. False when it could not be started.
    bool Start(const std::vector<std::string>& argv, const std::filesystem::path& stderrFile);
    /// The next line of its standard output (without the newline); false when
    /// none came within timeoutMs or the process ended.
    bool ReadLine(std::string& line, int timeoutMs);
    /// True while the process has not ended.
    bool Running();
    /// Ends the process (SIGTERM, SIGKILL after a while) and collects it.
    void Stop();
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    std::string m_buffer;
};

/// Debian's interpreter (not a pyenv shim found first on PATH); empty when
/// missing.
std::string DebianPython();

/// A self-signed certificate with its key, made with the openssl command.
struct TestCertificate {
    std::filesystem::path certificate;
    std::filesystem::path key;
};
/// Makes one in dir for the given subject alternative names (e.g.
/// "DNS:localhost,IP:127.0.0.1"); false with a reason when it failed.
bool MakeTestCertificate(const std::filesystem::path& dir, const std::string& altNames, TestCertificate& out,
                         std::string& reason);

/// HTTP server of loopback_server.py (see its paths there); HTTPS when given
/// a certificate. extraArguments go to the script (e.g. "--site", dir).
class LoopbackHttpServer {
public:
    bool Start(const std::filesystem::path& workDir, std::string& reason, const TestCertificate* certificate = nullptr,
               const std::vector<std::string>& extraArguments = {});
    void Stop() { m_process.Stop(); }
    int Port() const { return m_port; }
    /// "http://127.0.0.1:<port>" + path, or "https://localhost:<port>" + path.
    std::string Url(const std::string& path) const;

private:
    ChildProcess m_process;
    int m_port = 0;
    bool m_tls = false;
};

/// FTP server (pyftpdlib) serving root read-only to one user.
class LoopbackFtpServer {
public:
    bool Start(const std::filesystem::path& root, const std::string& user, const std::string& password,
               const std::filesystem::path& workDir, std::string& reason);
    void Stop() { m_process.Stop(); }
    int Port() const { return m_port; }

private:
    ChildProcess m_process;
    int m_port = 0;
};

/// tinyproxy on a free loopback port, with Basic authentication when a user
/// is given; its log (one line per request) is kept in a file.
class LoopbackProxy {
public:
    bool Start(const std::filesystem::path& workDir, const std::string& user, const std::string& password,
               std::string& reason);
    void Stop() { m_process.Stop(); }
    int Port() const { return m_port; }
    /// What the proxy has logged so far.
    std::string Log() const;

private:
    ChildProcess m_process;
    int m_port = 0;
    std::filesystem::path m_log;
};

/// A loopback port on which nothing listens at the moment of the call.
int UnusedLoopbackPort();

/// The bytes /bytes?n=N of loopback_server.py sends: i % 251 for i < n.
std::string PatternBytes(size_t n);

} // namespace testsupport
