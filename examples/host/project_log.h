#pragma once
// The example host's project log.
#include <aquaproject/logger.h>

#include <cstdio>
#include <string>

namespace aquahost {

/// Prints what the modules' projects tell the host, as a host writes its log;
/// only counts the details a project reports missing (reading a stored
/// project into fresh details reports every one).
class PrintingLogger : public ILogger {
public:
    void Log(const std::string& message, const LogLocation&) override {
        if (message.starts_with("Detail: "))
            ++detailReports;
        else
            std::printf("    [project log] %s\n", message.c_str());
    }
    int detailReports = 0;
};

} // namespace aquahost
