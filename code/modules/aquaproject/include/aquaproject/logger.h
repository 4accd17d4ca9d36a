#pragma once
// The host's logger as the project model reaches it.
#include <aquaproject/aquaproject_export.h>

#include <string>

/// Where a message comes from. Empty texts and line 0 mean "no location";
/// the project model always sends such an empty location.
struct LogLocation {
    std::string className;
    std::string functionName;
    int line = 0;
};

/// Implemented by the host. Called on the thread that uses the model (the GUI
/// thread), without locking: a logger shared with other threads guards itself.
class AQUAPROJECT_EXPORT ILogger {
public:
    virtual ~ILogger();
    /// `message` is a UTF-8 byte string.
    virtual void Log(const std::string& message, const LogLocation& location) = 0;
};

/// Non-owning, copyable handle to the host's logger: every copy reaches the
/// same logger, which must outlive every object holding a handle.
class LoggerRef {
public:
    explicit LoggerRef(ILogger& logger) : m_logger(&logger) {}
    /// Passes both arguments unchanged to the logger.
    void Log(const std::string& message, const LogLocation& location = {}) const { m_logger->Log(message, location); }
    /// The logger this handle reaches (for telling handles apart).
    ILogger& Get() const { return *m_logger; }

private:
    ILogger* m_logger;
};
