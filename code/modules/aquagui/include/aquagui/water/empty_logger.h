#pragma once
// Loggers for objects that need somewhere to log but belong to no project,
// such as the water clipboard's liquid. The text they build is the host's
// usual log text; the empty logger builds it and then drops it.
#include <aquaproject/logger.h>

#include <ctime>
#include <sstream>
#include <string>

/// Builds the log text and hands it to `Derived::Write(const std::string&)`.
template <class Derived>
class Logger : public ILogger {
public:
    void Log(const std::string& message, const LogLocation& location) override {
        static_cast<Derived&>(*this).Write(LogText(message, location, std::time(nullptr)));
    }

    /// "[" + `now` in UTC as asctime writes it, without its newline, + " GMT]";
    /// "[" + class + "::" + function + ":" + line + "]" only when both names are
    /// there (the project model sends no location); the message. Each part
    /// ends with a newline.
    static std::string LogText(const std::string& message, const LogLocation& location, std::time_t now) {
        std::ostringstream text;
        std::tm utc{};
        char stamp[32] = {};
        // The reentrant forms: the static buffers of gmtime/asctime are shared
        // with whatever else in the process formats times.
        if (gmtime_r(&now, &utc) != nullptr && asctime_r(&utc, stamp) != nullptr) {
            std::string time(stamp);
            if (!time.empty() && time.back() == '\n') time.pop_back();
            text << '[' << time << " GMT]\n";
        } else {
            text << "[ GMT]\n";
        }
        if (!location.className.empty() && !location.functionName.empty())
            text << '[' << location.className << "::" << location.functionName << ':' << location.line << "]\n";
        text << message << '\n';
        return text.str();
    }
};

/// Writes nothing anywhere.
class EmptyLogger final : public Logger<EmptyLogger> {
public:
    void Write(const std::string&) {}
};
