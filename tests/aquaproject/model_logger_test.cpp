/*
 * Checks that a LoggerRef, its copy and an assigned one all forward to a single RecordingLogger,
 * which keeps the calls in order for comparison. The calls differ in message and location, so an
 * altered argument or a call sent elsewhere shows up in that record.
 */
#include "model_fake_logger.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

TEST(LoggerRefTest, CopiesReachTheSameLoggerWithArgumentsUnchanged) {
    RecordingLogger logger;
    const LoggerRef ref(logger);
    const LoggerRef copy = ref;
    LoggerRef assigned(ref);
    assigned = copy;
    ref.Log("first", LogLocation{"Project", "Save", 42});
    copy.Log(reinterpret_cast<const char*>(u8"m³/h °C"), LogLocation{});
    assigned.Log("");
    ASSERT_EQ(logger.calls.size(), 3u);
    EXPECT_EQ(logger.calls[0].message, "first");
    EXPECT_EQ(logger.calls[0].location.className, "Project");
    EXPECT_EQ(logger.calls[0].location.functionName, "Save");
    EXPECT_EQ(logger.calls[0].location.line, 42);
    EXPECT_EQ(logger.calls[1].message, reinterpret_cast<const char*>(u8"m³/h °C"));
    EXPECT_TRUE(logger.calls[2].message.empty());
    EXPECT_TRUE(logger.calls[2].location.className.empty());
    EXPECT_EQ(logger.calls[2].location.line, 0);
    EXPECT_EQ(&copy.Get(), &logger);
}

} // namespace
