// The log text of the loggers for objects without a project.
#include <aquagui/water/empty_logger.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LoggerText, TimeStampThenContextOnlyWithBothNamesThenMessage) {
    struct Case {
        const char* name;
        LogLocation location;
        std::time_t now;
        const char* expected;
    };
    const Case cases[] = {
        {"class, function and line",
         {"WaterClipboard", "PutLiquid", 42},
         0,
         "[Thu Jan  1 00:00:00 1970 GMT]\n[WaterClipboard::PutLiquid:42]\nno catalogue\n"},
        {"line 0 with both names",
         {"A", "B", 0},
         1700000000,
         "[Tue Nov 14 22:13:20 2023 GMT]\n[A::B:0]\nno catalogue\n"},
        {"no class name", {"", "PutLiquid", 42}, 0, "[Thu Jan  1 00:00:00 1970 GMT]\nno catalogue\n"},
        {"no function name", {"WaterClipboard", "", 42}, 0, "[Thu Jan  1 00:00:00 1970 GMT]\nno catalogue\n"},
        {"no location", {}, 0, "[Thu Jan  1 00:00:00 1970 GMT]\nno catalogue\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Logger<EmptyLogger>::LogText("no catalogue", c.location, c.now), c.expected);
    }
}

// What a logger built on the same base receives: the text of the current time.
class CapturingLogger : public Logger<CapturingLogger> {
public:
    void Write(const std::string& text) { texts.push_back(text); }
    std::vector<std::string> texts;
};

TEST(LoggerText, LogHandsTheTextOfTheCurrentTimeToTheLogger) {
    CapturingLogger logger;
    const std::time_t before = std::time(nullptr);
    static_cast<ILogger&>(logger).Log("message", {"Class", "Function", 7});
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(logger.texts.size(), 1u);
    const std::string& text = logger.texts.front();
    // The second may turn between the call and the reading of the clock.
    EXPECT_TRUE(text == Logger<CapturingLogger>::LogText("message", {"Class", "Function", 7}, before) ||
                text == Logger<CapturingLogger>::LogText("message", {"Class", "Function", 7}, after))
        << text;
}

} // namespace
