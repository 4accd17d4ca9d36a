#pragma once
// Shared set-up of the project benchmarks: a logger that drops every
// message and the user profile the projects are made under.
#include <aquaproject/project_data.h>

#include <string>

namespace bench {

class QuietLogger : public ILogger {
public:
    void Log(const std::string&, const LogLocation&) override {}
};

inline QuietLogger& Logger() {
    static QuietLogger logger;
    return logger;
}

inline const UserProfile& Profile() {
    static const UserProfile profile("Bench", "Bench Co", "bench@example.org");
    return profile;
}

} // namespace bench
