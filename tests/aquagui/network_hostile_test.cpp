// Hostile answers of the loopback site to every request that reads a
// document: one nested a million levels deep. Each request fails the way it
// fails for a bad answer, and nothing stored changes. What could crash the
// process runs in a child process, so a fault fails the test instead of the
// test binary.
#include "network_site_support.h"

#include <aquadata/projectdatabase.h>
#include <testsupport/address_space.h>

#include <gtest/gtest.h>
#include <log_capture.h>

#include <cerrno>
#include <exception>
#include <functional>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using NetObjects::DataSheetInfo;
using nettest::Utf8;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve more address space than any limit would leave.
constexpr bool kCanLimitAddressSpace = false;
#else
constexpr bool kCanLimitAddressSpace = true;
#endif

// Room for a request and its bounded answer (and the resolver's thread with
// its heap), far less than an unbounded answer grows to.
constexpr std::size_t kChildRoomKiB = 512 * 1024;

// A well-formed document whose root holds `levels` nested elements.
std::string Deep(const std::string& root, std::size_t levels) {
    std::string doc = "<" + root + ">";
    doc.reserve(levels * 7 + 2 * root.size() + 8);
    for (std::size_t i = 0; i < levels; ++i) doc += "<a>";
    for (std::size_t i = 0; i < levels; ++i) doc += "</a>";
    return doc + "</" + root + ">";
}

std::string Joined(const testsupport::LogCapture& log) {
    std::string all;
    for (const wxString& m : log.Messages()) all += (all.empty() ? "" : " | ") + Utf8(m);
    return all;
}

class HostileSiteTest : public nettest::SiteTest {
protected:
    void SetUp() override {
        nettest::SiteTest::SetUp();
        if (IsSkipped()) return;
        // The data-sheet cache lives under HOME, temporary lists under
        // TMPDIR: both ours and empty.
        m_dirs = std::make_unique<nettest::ScopedEnv>(
            nettest::ScopedEnv::Values{{"HOME", m_home.Path().string()}, {"TMPDIR", m_tmp.Path().string()}});
        ProjectDatabase::SetConversionRate("CHF", 0.5);
    }
    void TearDown() override {
        m_dirs.reset();
        nettest::SiteTest::TearDown();
    }

    /// Runs `body` in a child process with its own databases (a connection is
    /// never used across a fork) and, when `limitMemory` is set and the build
    /// allows it, a limited address space. Returns what body returned, or how
    /// the child ended when it did not return.
    std::string InChild(const std::function<std::string()>& body, bool limitMemory) const {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            std::string report;
            try {
                testsupport::ProjectStore store;
                testsupport::MasterCatalogue catalogue(CatalogueRows());
                ProjectDatabase::SetConversionRate("CHF", 0.5);
                if (limitMemory && kCanLimitAddressSpace && !testsupport::LimitAddressSpace(kChildRoomKiB))
                    report = "no address-space limit could be set";
                else
                    report = body();
            } catch (const std::exception& e) {
                report = std::string("exception: ") + e.what();
            } catch (...) {
                report = "unknown exception";
            }
            for (size_t at = 0; at < report.size();) {
                const ssize_t n = write(fds[1], report.data() + at, report.size() - at);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            _exit(0);
        }
        close(fds[1]);
        if (child < 0) {
            close(fds[0]);
            return "no child";
        }
        std::string report;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            report.append(buffer, static_cast<size_t>(n));
        }
        close(fds[0]);
        int status = 0;
        if (waitpid(child, &status, 0) != child) return "child lost";
        if (WIFSIGNALED(status)) return report + "child ended by signal " + std::to_string(WTERMSIG(status));
        return report;
    }

    // The requests, each describing its outcome.
    static std::string Rates() {
        testsupport::LogCapture log;
        const bool result = Network::UpdateCurrencyConversionRates(nullptr);
        return "result " + std::to_string(result) + "; " + Joined(log) + "; CHF " +
               std::to_string(ProjectDatabase::GetConversionRate("CHF"));
    }
    static std::string Lists() {
        testsupport::LogCapture log;
        std::vector<DataSheetInfo> pds{DataSheetInfo{}};
        std::vector<DataSheetInfo> msds{DataSheetInfo{}};
        const bool result = Network::LoadDataSheetLists("4711", pds, msds, nullptr);
        return "result " + std::to_string(result) + "; " + Joined(log) + "; sheets " +
               std::to_string(pds.size() + msds.size());
    }
    static std::string Support() {
        testsupport::LogCapture log;
        const bool result = Network::SendSupportRequest("bug", "text", nullptr);
        return "result " + std::to_string(result) + "; " + Joined(log);
    }
    std::string Update() const {
        std::ofstream(m_out.File("update.zip"), std::ios::binary) << "previous update";
        testsupport::LogCapture log;
        const bool result =
            Network::LoadUpdateFile(wxString(m_out.Path().string()), "update.zip", false, nullptr, nullptr);
        return "result " + std::to_string(result) + "; " + Joined(log) + "; kept " +
               testsupport::ReadFileBytes(m_out.File("update.zip"));
    }
    testsupport::TempDir m_home;
    testsupport::TempDir m_tmp;
    testsupport::TempDir m_out;
    std::unique_ptr<nettest::ScopedEnv> m_dirs;
};

// The toolkit frees a tree by recursion: a document a million levels deep is
// refused while it is read, and the request fails as it does for any
// document it cannot read.
TEST_F(HostileSiteTest, DocumentsNestedTooDeepAreRefused) {
    constexpr std::size_t kLevels = 1000000;

    struct Case {
        const char* name;
        std::function<void()> serve;
        std::function<std::string()> request;
        std::string outcome;
    } cases[] = {
        {"currency rates", [&] { Serve("rates.xml", Deep("UN_OPERATIONAL_RATES_DATASET", kLevels)); }, Rates,
         "result 0; Invalid data received from currency server.; CHF 0.500000"},
        {"data-sheet lists",
         [&] {
             Serve("pds-list", Deep("list", kLevels));
             Serve("msds+list", Deep("products", kLevels));
         },
         Lists, "result 0; Product Data Sheet list invalid. | Material Safety Data Sheet list invalid.; sheets 0"},
        {"support answer", [&] { Serve("support", Deep("delvaris-error", kLevels), 400); }, Support,
         "result 0; Submitting your support request failed.\n\nHTTP error code: 400"},
        {"update check", [&] { Serve("update", Deep("delvaris-error", kLevels), 403); }, [this] { return Update(); },
         "result 0; Access to Delvaris update site denied.\n\nHTTP error code: 403; kept previous update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        EXPECT_EQ(InChild(c.request, false), c.outcome);
    }
}

} // namespace
