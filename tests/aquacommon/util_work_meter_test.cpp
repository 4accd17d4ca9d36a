#include <aquacommon/work_meter.h>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using aquacommon::WorkMeter;
using aquacommon::WorkRate;

TEST(WorkMeter, TheBudgetGrowsWithTheInputUpToItsCap) {
    const WorkRate rate{8, 1000, 100000};
    struct Case {
        std::size_t bytes;
        double budget;
    };
    const Case cases[] = {{0, 1000}, {10, 1080}, {12375, 100000}, {std::numeric_limits<std::size_t>::max(), 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(WorkMeter(c.bytes, rate).Budget(), c.budget);
    }
}

TEST(WorkMeter, AChargeBeyondTheBudgetFailsAndEveryLaterOneToo) {
    WorkMeter meter(0, WorkRate{0, 100, 100});
    EXPECT_TRUE(meter.Charge(60));
    EXPECT_TRUE(meter.Charge(40)); // the whole budget may be spent
    EXPECT_FALSE(meter.Spent());
    EXPECT_FALSE(meter.Charge(1));
    EXPECT_TRUE(meter.Spent());
    EXPECT_FALSE(meter.Charge(0)); // nothing more is done once it ran out
    EXPECT_EQ(meter.Used(), 100);
}

TEST(WorkMeter, AChargeMadeOfNumbersThatAreNoAmountSpendsTheBudget) {
    // Charges are worked out from an input's numbers: what is no amount of
    // work is refused, never added.
    const double charges[] = {std::numeric_limits<double>::quiet_NaN(), -1, std::numeric_limits<double>::infinity(),
                              1e300};
    for (const double charge : charges) {
        SCOPED_TRACE(charge);
        WorkMeter meter(0, WorkRate{0, 100, 100});
        EXPECT_FALSE(meter.Charge(charge));
        EXPECT_TRUE(meter.Spent());
        EXPECT_EQ(meter.Used(), 0);
    }
}

TEST(WorkMeter, OnlyTheFirstReaderToAskAfterTheBudgetRanOutSaysWhy) {
    // Readers sharing one meter each stop when it runs out; one line in the
    // log says why, not one per reader.
    WorkMeter meter(0, WorkRate{0, 10, 10});
    EXPECT_FALSE(meter.TakeReport()); // nothing to say while the budget holds
    EXPECT_FALSE(meter.Charge(11));
    EXPECT_TRUE(meter.TakeReport());
    EXPECT_FALSE(meter.TakeReport());
    EXPECT_FALSE(meter.Charge(1));
    EXPECT_FALSE(meter.TakeReport());
}
