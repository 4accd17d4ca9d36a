// Hostile answers of the loopback site to every request that reads a
// document: one nested a million levels deep, a body that never ends, a body
// that drips. Each request fails the way it fails for a bad answer, and
// nothing stored changes. What could crash the process or eat its memory
// runs in a child process (with a limited address space where the sanitizers
// allow one), so a fault fails the test instead of the test binary or the
// machine.
#include "network_site_support.h"

#include <aquadata/projectdatabase.h>
#include <testsupport/address_space.h>
#include <testsupport/child_process.h>

#include <gtest/gtest.h>
#include <log_capture.h>

#include <cerrno>
#include <cmath>
#include <exception>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using NetObjects::DataSheetInfo;
using nettest::Utf8;

// Room for a request and its bounded answer (and the resolver's thread with
// its heap), far less than an unbounded answer grows to.
constexpr std::size_t kChildRoomKiB = 512 * 1024;
// What a site has sent of an answer cut at its limit (at most 4 MiB) stays
// below this, the sockets' buffers included; an unbounded answer goes far
// beyond it.
constexpr long kMostSentPastTheLimit = 64L * 1024 * 1024;

std::string Row(const std::string& code, const std::string& rate) {
    return "<UN_OPERATIONAL_RATES><f_curr_code>" + code + "</f_curr_code><rate>" + rate +
           "</rate></UN_OPERATIONAL_RATES>";
}

const std::string kRates = "<?xml version=\"1.0\"?><UN_OPERATIONAL_RATES_DATASET>" + Row("EUR", "0.92") +
                           Row("CHF", "0.88") + "</UN_OPERATIONAL_RATES_DATASET>";
const std::string kPdsList = "<list><pds status=\"A\" language=\"DE\"/></list>";
const std::string kMsdsList = "<products><product><language>de</language></product></products>";

// A well-formed document whose root holds `levels` nested elements.
std::string Deep(const std::string& root, std::size_t levels) {
    std::string doc = "<" + root + ">";
    doc.reserve(levels * 7 + 2 * root.size() + 8);
    for (std::size_t i = 0; i < levels; ++i) doc += "<a>";
    for (std::size_t i = 0; i < levels; ++i) doc += "</a>";
    return doc + "</" + root + ">";
}

// A well-formed document whose root holds empty elements of names never used
// before, about `bytes` long, after a comment that leaves it to the full parser.
std::string NewNames(const std::string& root, std::size_t bytes) {
    std::string doc = "<" + root + "><!-- read by the full parser -->";
    doc.reserve(bytes + 2 * root.size() + 16);
    for (int i = 0; doc.size() < bytes; ++i) doc += "<n" + std::to_string(i) + "/>";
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

    /// The site answers /site/name with status and body, then `filler` over
    /// and over until the client hangs up.
    void ServeEndless(const std::string& name, const std::string& body, const std::string& filler,
                      int status = 200) const {
        Serve(name, body, status);
        std::ofstream(s->site / (name + ".endless"), std::ios::binary) << filler;
    }
    /// The site answers /site/name with status and body, `rate` bytes a second.
    void ServeDrip(const std::string& name, const std::string& body, int rate, int status = 200) const {
        Serve(name, body, status);
        std::ofstream(s->site / (name + ".drip")) << rate;
    }
    /// How many bytes the site sent for /site/name before the client hung
    /// up; -1 when it has not said so yet.
    long Sent(const std::string& name) const {
        const std::filesystem::path file = s->site / (name + ".sent");
        nettest::PumpUntil([&] { return std::filesystem::exists(file); }, 60000);
        const std::string text = testsupport::ReadFileBytes(file);
        return text.empty() ? -1 : std::stol(text);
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
                if (limitMemory && testsupport::kCanLimitAddressSpace && !testsupport::LimitAddressSpace(kChildRoomKiB))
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
    std::string DataSheet() const {
        std::ofstream(m_out.File("pds.pdf"), std::ios::binary) << "previous sheet";
        testsupport::LogCapture log;
        const bool result =
            Network::LoadPdsFile("4711", "de", wxString(m_out.File("pds.pdf").string()), nullptr, nullptr);
        return "result " + std::to_string(result) + "; " + Joined(log) + "; kept " +
               testsupport::ReadFileBytes(m_out.File("pds.pdf"));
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
    // Room for the deep documents, so that they reach the reader.
    NetworkSiteSettings sites = Network::GetSiteSettings();
    sites.limits.ratesBytes = sites.limits.listBytes = sites.limits.answerBytes = 16 * 1024 * 1024;
    Network::SetSiteSettings(sites);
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

// The parser keeps every new name it meets, at a microsecond or more each:
// an answer of a flood of names is refused while it is read, and the request
// fails as it does for any document it cannot read, in a child limited in
// processor time and memory. Answers are read from memory (the rates) or
// from a file (the lists), through the same reader.
TEST_F(HostileSiteTest, DocumentsOfAFloodOfNamesAreRefused) {
    // A request is refused in less than a second; the names of one such
    // answer took six.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr rlim_t kSeconds = 60;
#else
    constexpr rlim_t kSeconds = 3;
#endif
    // Room for the floods, so that they reach the reader.
    NetworkSiteSettings sites = Network::GetSiteSettings();
    sites.limits.ratesBytes = sites.limits.listBytes = sites.limits.answerBytes = 16 * 1024 * 1024;
    Network::SetSiteSettings(sites);
    constexpr std::size_t kBytes = 16 * 1024 * 1024 - 1024;

    struct Case {
        const char* name;
        std::function<void()> serve;
        std::function<std::string()> request;
        std::string outcome;
    } cases[] = {
        {"currency rates", [&] { Serve("rates.xml", NewNames("UN_OPERATIONAL_RATES_DATASET", kBytes)); }, Rates,
         "result 0; Invalid data received from currency server.; CHF 0.500000"},
        {"data-sheet lists",
         [&] {
             Serve("pds-list", NewNames("list", kBytes));
             Serve("msds+list", NewNames("products", kBytes));
         },
         Lists, "result 0; Product Data Sheet list invalid. | Material Safety Data Sheet list invalid.; sheets 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        const auto limited = [&c] {
            if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds)) return std::string("no processor-time limit");
            return c.request();
        };
        EXPECT_EQ(InChild(limited, true), c.outcome);
    }
}

// Rates that each read as a number but lie so far apart that, turned into
// rates against the euro, one becomes infinite and another 0: the update is
// refused as a whole and every stored rate stays a rate a cost can use.
TEST_F(HostileSiteTest, RatesThatOverflowAgainstTheEuroAreRefused) {
    Serve("rates.xml", "<?xml version=\"1.0\"?><UN_OPERATIONAL_RATES_DATASET>" + Row("EUR", "1e-300") +
                           Row("CHF", "1e-320") + Row("USD", "1e300") + "</UN_OPERATIONAL_RATES_DATASET>");
    const std::string outcome = InChild(
        [] {
            alarm(60); // a hang ends the child
            ProjectDatabase::SetConversionRate("USD", 1.1);
            std::string report = Rates();
            const double usd = ProjectDatabase::GetConversionRate("USD");
            return report + "; USD " + (std::isfinite(usd) ? std::to_string(usd) : std::string("not finite"));
        },
        true);
    EXPECT_EQ(outcome, "result 0; Unusable conversion rate received from currency server.; CHF 0.500000; USD 1.100000");
}

// A body that never ends is cut at the size that fits what the request
// fetches: the request fails (the connection test, which only needs the
// status, passes), and the site sent little more than that size.
TEST_F(HostileSiteTest, EndlessAnswersAreCutAtTheirLimit) {
    struct Case {
        const char* name;
        std::vector<std::string> endless; // the site files sent without end
        std::function<std::string()> request;
        std::string outcome;
    } cases[] = {
        {"connection-test page",
         {"connectiontest.html"},
         [] {
             wxString error;
             const bool result = Network::TestConnection(false, true, &error);
             return "result " + std::to_string(result) + "; " + Utf8(error);
         },
         "result 1; "},
        {"currency rates",
         {"rates.xml"},
         Rates,
         "result 0; Failed to connect to the currency server. (200); CHF 0.500000"},
        {"data-sheet lists",
         {"pds-list", "msds+list"},
         Lists,
         "result 0; Corvant Datafolio error: Product data sheet currently not available. (200) | "
         "Corvant Sheetvault error: Material safety data sheet currently not available. (200); sheets 0"},
        {"support answer",
         {"support"},
         Support,
         "result 0; Submitting your support request failed.\n\nHTTP error code: 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serve("connectiontest.html", "<html><body>ok</body></html>");
        Serve("rates.xml", kRates);
        Serve("pds-list", kPdsList);
        Serve("msds+list", kMsdsList);
        Serve("support", "thanks");
        for (const std::string& name : c.endless) {
            std::filesystem::remove(s->site / (name + ".sent"));
            ServeEndless(name, testsupport::ReadFileBytes(s->site / name), "more ");
        }
        EXPECT_EQ(InChild(c.request, true), c.outcome);
        for (const std::string& name : c.endless) {
            SCOPED_TRACE(name);
            const long sent = Sent(name);
            EXPECT_GT(sent, 0);
            EXPECT_LT(sent, kMostSentPastTheLimit);
            std::filesystem::remove(s->site / (name + ".endless"));
        }
    }
}

// An answer that drips in is ended by the request's time limit (made short
// here) long before it is complete; the request fails and nothing is stored.
TEST_F(HostileSiteTest, DrippingAnswersEndAtTheTimeLimit) {
    NetworkSiteSettings sites = Network::GetSiteSettings();
    sites.limits.documentSeconds = 1;
    sites.limits.fileSeconds = 1;
    Network::SetSiteSettings(sites);
    ProjectDatabase::SetUserParameter("client.fingerprint", "0123456789abcdef0123456789abcdef");
    // Each answer would take at least 20 seconds to come whole.
    const auto drip = [this](const std::string& name, const std::string& body) {
        ServeDrip(name, body, static_cast<int>(body.size() / 20) + 1);
    };

    struct Case {
        const char* name;
        std::function<void()> serve;
        std::function<std::string()> request;
        std::string outcomeStart; // the status in a message may be 0 or 200
        std::string outcomeEnd;
    } cases[] = {
        {"currency rates", [&] { drip("rates.xml", kRates); }, Rates,
         "result 0; Failed to connect to the currency server. (", "; CHF 0.500000"},
        {"data-sheet lists",
         [&] {
             drip("pds-list", kPdsList);
             drip("msds+list", kMsdsList);
         },
         Lists, "result 0; Corvant Datafolio error: Product data sheet currently not available. (", "; sheets 0"},
        {"data sheet", [&] { drip("pds-file", "%PDF-1.4 a data sheet of some length"); },
         [this] { return DataSheet(); },
         "result 0; Corvant Datafolio error: Product data sheet currently not available. (", "; kept previous sheet"},
        {"support request", [&] { drip("support", "thanks for your request"); }, Support,
         "result 0; Submitting your support request failed.\n\nHTTP error code: ", ""},
        {"update download", [&] { drip("update", "PK an update file of some length"); }, [this] { return Update(); },
         "result 0; Failed to connect to Delvaris update site.\n\nHTTP error code: ", "; kept previous update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network::SetConnectionVerified(true);
        c.serve();
        const std::string outcome = c.request();
        EXPECT_TRUE(outcome.starts_with(c.outcomeStart)) << outcome;
        EXPECT_TRUE(outcome.ends_with(c.outcomeEnd)) << outcome;
    }
    EXPECT_EQ(ProjectDatabase::GetConversionRate("CHF"), 0.5);
}

} // namespace
