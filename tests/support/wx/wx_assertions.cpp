#include "wx_assertions.h"

#include <aquacommon/utf8.h>

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {
namespace {

struct Assertion {
    std::string file;
    int line = 0;
    std::string function;
    std::string condition;
    std::string message;
};

std::mutex g_mutex;
std::vector<Assertion> g_pending; // fired since the current test started
bool g_outsideTests = false;
bool g_inTest = false;

using aquacommon::Utf8;

// The handler may run on any thread, so it only records; the listener reports
// on the test's own thread when the test ends.
void RecordAssertion(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    Assertion a{Utf8(file), line, Utf8(func), Utf8(cond), Utf8(msg)};
    std::lock_guard lock(g_mutex);
    if (!g_inTest) {
        g_outsideTests = true;
        fprintf(stderr, "%s:%d: toolkit assertion outside any test in %s: \"%s\" %s\n", a.file.c_str(), a.line,
                a.function.c_str(), a.condition.c_str(), a.message.c_str());
        return;
    }
    g_pending.push_back(std::move(a));
}

class AssertionListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        std::lock_guard lock(g_mutex);
        g_pending.clear();
        g_inTest = true;
    }
    // Listeners see OnTestEnd in reverse order of registration, so this runs
    // before the result printer and the failure counts for the test.
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::vector<Assertion> fired;
        {
            std::lock_guard lock(g_mutex);
            fired.swap(g_pending);
            g_inTest = false;
        }
        for (const Assertion& a : fired)
            ADD_FAILURE_AT(a.file.c_str(), a.line)
                << "toolkit assertion in " << a.function << ": \"" << a.condition << "\" " << a.message;
    }
};

} // namespace

void FailTestsOnWxAssertions() {
    wxSetAssertHandler(RecordAssertion);
    ::testing::UnitTest::GetInstance()->listeners().Append(new AssertionListener);
}

bool WxAssertedOutsideTests() {
    std::lock_guard lock(g_mutex);
    return g_outsideTests;
}

} // namespace testsupport
