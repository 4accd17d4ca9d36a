/*
 * Tests a goal search, which varies one input detail until an output detail reaches a wanted
 * value, and the setting of the gross flow flag from changed feed flows. ModelProject replaces a
 * real calculation with an arbitrary function, so a case can pick a curve whose answer or failure
 * is known. The wanted value travels in the output detail itself: a test writes it there, and the
 * runs of the search replace it with results. FlowProject supplies liquids with flow details and a
 * calculation that does nothing.
 */
#include "iex_catalogue.h"
#include "model_fake_logger.h"
#include "model_fake_units.h"
#include "project_fixture.h"

#include <aquaproject/iex_project.h>
#include <aquaproject/project.h>
#include <aquaproject/what_if.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

using modeltest::RecordingLogger;
using modeltest::UnitSystemsScope;
using projecttest::IexCatalogue;
using projecttest::MakeDetail;

// A module whose calculation is "calc/y" = model("calc/x"), counting its runs.
class ModelProject : public Project {
public:
    ModelProject(const LoggerRef& logger, std::function<double(double)> model)
        : Project(UserProfile(), logger), m_model(std::move(model)) {
        GetProjectData()->GetDetails()->AddDetail("calc/x", MakeDetail("calc", "x", "double", "0"));
        GetProjectData()->GetDetails()->AddDetail("calc/y", MakeDetail("calc", "y", "double", "0"));
    }
    void Create() override {}
    void Init() override {}
    // The count rises before the model runs, so a run that throws is counted too. Each completed
    // run overwrites y, which also carries the wanted value, so a search has to read that value
    // before its first run.
    void Calculate() override {
        ++calculations;
        y().SetValue(m_model(x().GetDoubleValue()));
    }
    // The result is dereferenced unchecked; this relies on the constructor having added both keys.
    DetailData& x() { return *FindDetail("calc/x", -1, -1, -1, -1); }
    DetailData& y() { return *FindDetail("calc/y", -1, -1, -1, -1); }

    int calculations = 0;

private:
    std::function<double(double)> m_model;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(WhatIfTest, Searches) {
    // Rows with ok false start at 1 and expect 1 back with tolerance 0, so a failed search must
    // restore the input exactly. For the exponential, doubling reaches 512, where the result is
    // about 1e222 and still below the wanted 1e301, then overflows at 1024. The model undefined
    // above 6 fails at walk point 8, while the gap from 4.5 to 5.5 lies between walk points 4 and
    // 8 and is hit by the trial at 5.
    const struct {
        const char* name;
        std::function<double(double)> model;
        double start;
        double wanted;
        int iterations;
        bool ok;
        double x;         // where the input ends
        double tolerance; // how close to x
        int calculations; // -1: not checked
    } cases[] = {
        // Walk 1 doubles x to 2, 4 and 8; false position hits 5 twice.
        {"2x+1 reaches 11", [](double x) { return 2 * x + 1; }, 1, 11, 1000, true, 5, 0, 10},
        {"wanted value equal to the result", [](double x) { return 2 * x + 1; }, 1, 3, 1000, true, 1, 1e-9, -1},
        {"from zero", [](double x) { return 2 * x + 1; }, 0, 11, 1000, true, 5, 1e-9, -1},
        {"falling result", [](double x) { return 10 - x; }, 1, 2, 1000, true, 8, 1e-9, -1},
        // The first false-position trial is not the answer; the search goes on
        // although the trial values are negative.
        {"solution at a negative input", [](double x) { return x * x * x + x; }, 1, -10, 1000, true, -2, 1e-4, -1},
        {"no solution", [](double x) { return x * x + 1; }, 1, 0, 50, false, 1, 0, -1},
        {"no steps allowed", [](double x) { return 2 * x + 1; }, 1, 11, 0, false, 1, 0, -1},
        {"walk runs into infinity", [](double x) { return std::exp(x); }, 1, 1e300 * 10, 1000, false, 1, 0, -1},
        {"walk runs into an undefined result", [](double x) { return x > 6 ? kNaN : 2 * x + 1; }, 1, 11, 1000, false, 1,
         0, -1},
        {"trial runs into an undefined result", [](double x) { return x > 4.5 && x < 5.5 ? kNaN : 2 * x + 1; }, 1, 11,
         1000, false, 1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLogger log;
        ModelProject project(LoggerRef(log), c.model);
        project.x().SetValue(c.start);
        project.y().SetValue(c.wanted);
        WhatIf whatIf(&project);
        // Starts as the opposite of the expected answer, so a search that never writes ok fails
        // the test.
        bool ok = !c.ok;
        const double deviation = whatIf.Calculate(&project.x(), &project.y(), 1e-5, c.iterations, ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_NEAR(project.x().GetDoubleValue(), c.x, c.tolerance);
        if (c.calculations >= 0) {
            EXPECT_EQ(project.calculations, c.calculations);
        }
        if (c.ok) {
            EXPECT_NEAR(deviation, 0.0, 1e-6);
        } else {
            // A failed search reports exactly 0, so the deviation alone cannot tell failure from
            // success; callers need ok.
            EXPECT_EQ(deviation, 0.0);
        }
        // The project's results belong to the input it holds.
        EXPECT_EQ(project.y().GetDoubleValue(), c.model(project.x().GetDoubleValue()));
    }
}

TEST(WhatIfTest, NullDetailsChangeNothing) {
    RecordingLogger log;
    ModelProject project(LoggerRef(log), [](double x) { return x; });
    WhatIf whatIf(&project);
    bool ok = true;
    EXPECT_EQ(whatIf.Calculate(nullptr, &project.y(), 1e-5, 10, ok), 0.0);
    EXPECT_EQ(whatIf.Calculate(&project.x(), nullptr, 1e-5, 10, ok), 0.0);
    // With a null detail, ok keeps the value it had and no calculation runs.
    EXPECT_TRUE(ok);
    EXPECT_EQ(project.calculations, 0);
}

TEST(WhatIfTest, ACalculationErrorPasses) {
    RecordingLogger log;
    ModelProject project(LoggerRef(log), [](double x) -> double {
        if (x > 3) throw std::runtime_error("no design");
        return x;
    });
    project.x().SetValue(1.0);
    project.y().SetValue(10.0);
    WhatIf whatIf(&project);
    bool ok = false;
    // Doubling from 1 passes 2 and reaches 4, where the model throws. The exception has to reach
    // the caller instead of being turned into ok = false.
    EXPECT_THROW(whatIf.Calculate(&project.x(), &project.y(), 1e-5, 100, ok), std::runtime_error);
}

// ---- Gross flow flag --------------------------------------------------------------

class FlowProject : public iex::IEXProject {
public:
    explicit FlowProject(const LoggerRef& logger) : IEXProject(UserProfile(), 1, 1, 1, 0, false, logger) {
        GetProjectData()->GetDetails()->LoadGroup("IX", "project");
        for (long id : {0L, 1L, 2L, 3L}) GetProjectData()->InsertLiquid(id)->GetDetails()->LoadGroup("BASE", "liquid");
    }
    void Calculate() override {}
    DetailData& Detail(const char* key) { return *FindDetail(key, -1, -1, -1, -1); }
    DetailData& Flow(long feed) { return *FindLiquidDetail("liquid/flow.rate", feed); }
};

TEST(WhatIfTest, GrossFlowIsRecalculatedAfterAFeedFlowChanged) {
    UnitSystemsScope scope(std::make_shared<IexCatalogue>(), false);
    RecordingLogger log;
    FlowProject project{LoggerRef(log)};
    const struct {
        const char* name;
        long feeds;
        long changedFeed; // 0: none
        bool flag;
    } cases[] = {
        {"second feed changed", 2, 2, true},
        {"nothing changed", 2, 0, false},
        {"a feed beyond the count changed", 2, 3, false},
        {"no feeds", 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The project is shared by all cases, so each feed's changed mark is set or cleared here
        // to drop what the previous case left.
        for (long feed : {1L, 2L, 3L}) project.Flow(feed).SetChanged(feed == c.changedFeed);
        project.Detail("arrangement/feed.count").SetValue(c.feeds);
        // Preset to the opposite of the expected flag, so the call must write false as well as
        // true.
        project.Detail("arrangement/calculate.qbrutto").SetValue(!c.flag);
        WaterProject::InitCalculateQBrutto(&project);
        EXPECT_EQ(project.Detail("arrangement/calculate.qbrutto").GetBoolValue(), c.flag);
        // Feeds within the count must have lost their changed mark; a feed beyond it, such as 3
        // with a count of 2, is not checked.
        for (long feed = 1; feed <= c.feeds; ++feed) EXPECT_FALSE(project.Flow(feed).HasChanged());
    }
    // A null project must be tolerated; the test passes if the call simply returns.
    WaterProject::InitCalculateQBrutto(nullptr);
}

} // namespace
