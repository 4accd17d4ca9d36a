#include <testsupport/paths.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testsupport {

std::filesystem::path FixturesDir() { return AQUA_FIXTURES_DIR; }
std::filesystem::path Fixture(const std::string& relative) { return FixturesDir() / relative; }
std::filesystem::path BinaryDir() { return AQUA_BINARY_DIR; }
std::filesystem::path SourceDir() { return AQUA_SOURCE_DIR; }

namespace {

// The scratch directories alive now, each with the process that made it. A
// test that runs again in a death test's child process (googletest's
// "threadsafe" style runs the test binary again up to the statement) makes
// its directories again there, and the child ends through _exit, which runs
// no destructor: the child removes what it made itself before it ends. A
// child forked from the test inherits the list and leaves the test's own
// directories alone.
struct LiveDirs {
    std::mutex mutex;
    std::vector<std::pair<pid_t, std::filesystem::path>> dirs;
};

LiveDirs& Live() {
    static LiveDirs* live = [] {
        auto* made = new LiveDirs;
        std::atexit(RemoveOwnTempDirs);
        return made;
    }();
    return *live;
}

} // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "aquatest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    m_path = pattern;
    LiveDirs& live = Live();
    const std::lock_guard<std::mutex> lock(live.mutex);
    live.dirs.emplace_back(getpid(), m_path);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
    LiveDirs& live = Live();
    const std::lock_guard<std::mutex> lock(live.mutex);
    live.dirs.erase(
        std::remove_if(live.dirs.begin(), live.dirs.end(), [this](const auto& dir) { return dir.second == m_path; }),
        live.dirs.end());
}

void RemoveOwnTempDirs() {
    LiveDirs& live = Live();
    const std::lock_guard<std::mutex> lock(live.mutex);
    const pid_t self = getpid();
    for (const auto& [owner, path] : live.dirs)
        if (owner == self) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

std::string RunCommand(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int rc = pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return output;
}

} // namespace testsupport
