/*
 * Solves for the value of one detail that makes a calculated detail reach a wanted value,
 * recalculating the whole project for each trial. FindStartValues() walks from the present value
 * until the target crosses the wanted one, and Calculate() then narrows that bracket by weighted
 * false position. Both work on the caller's live details, so a failed search has to put the
 * original back. A separate helper gathers the change marks of the liquid feeds into one project
 * flag.
 */
#include <aquaproject/what_if.h>

#include <aquaproject/iex_project.h>
#include <aquaproject/project.h>

#include <cmath>

namespace {

// Slope below which a false-position step is replaced by bisection.
constexpr double kFlatSlope = 1e-12;
// Weight of the end that stays when the Anderson-Bjoerck factor is unusable.
constexpr double kMinimumWeight = 1e-5;

} // namespace

WhatIf::WhatIf(Project* project) : m_project(project) {}

WhatIf::~WhatIf() = default;

void WhatIf::Restore(const DetailData& original) {
    *m_varied = original;
    m_project->Calculate();
}

// Steps grow or shrink geometrically and cross zero by a fixed amount, since halving alone would
// never change the sign. With a band of 1, Up goes -2, -1, -0.5, 0.5, 1, 2 and Down goes 2, 1, 0,
// -1, -2.
double WhatIf::StepFrom(double v, Step step) const {
    if (step == Step::Up) {
        if (v > 0.0) return 2.0 * v;
        if (v > -m_band) return v + 1.0;
        return v / 2.0;
    }
    if (v > m_band) return v / 2.0;
    // The band's upper edge steps down too: doubling it would walk upwards.
    if (v >= 0.0) return v - m_band;
    return 2.0 * v;
}

void WhatIf::FindStartValues(int maximumIterations, bool& ok, DetailData& a, DetailData& b) {
    m_project->Calculate();
    double t0 = TargetValue();
    if (t0 == 0.0 || !std::isfinite(t0)) {
        m_varied->SetValue(m_varied->GetDoubleValue() + 1e-10);
        m_project->Calculate();
        t0 = TargetValue();
    }
    const DetailData saved = *m_varied;
    // A small probe shows whether the target rises or falls with the varied value; this picks the
    // walking direction below.
    m_varied->SetValue(m_varied->GetDoubleValue() + 0.01);
    m_project->Calculate();
    const double t1 = TargetValue();
    *m_varied = saved;
    m_project->Calculate();

    const double desired = Desired();
    Step step = Step::Up;
    bool belowWanted = true; // walk while the target is at most the wanted value
    bool foundIsB = true;
    if (desired > t0 && t1 > t0) {
        step = Step::Up;
    } else if (desired > t0 && t1 <= t0) {
        step = Step::Down;
        foundIsB = false;
    } else if (desired <= t0 && t1 > t0) {
        step = Step::Down;
        belowWanted = false;
    } else if (desired <= t0 && t1 <= t0) {
        step = Step::Up;
        belowWanted = false;
        foundIsB = false;
    } else {
        // Reached only when a comparison involves NaN, as the four cases cover all other numbers.
        ok = false;
        return;
    }
    const auto walking = [&] { return belowWanted ? Desired() >= TargetValue() : TargetValue() >= Desired(); };

    int i = 0;
    // For a target of 3x, a start of 10 and a wanted 100, the walk goes 10, 20, 40 with targets
    // 30, 60, 120, and the bracket is 10 to 40.
    while (walking() && i < maximumIterations) {
        const double next = StepFrom(m_varied->GetDoubleValue(), step);
        m_varied->SetValue(next);
        m_project->Calculate();
        ++i;
        if (!std::isfinite(next) || !std::isfinite(TargetValue())) {
            ok = false;
            return;
        }
    }
    // A crossing reached on the last permitted step also counts as not found.
    ok = i < maximumIterations;
    const DetailData found = *m_varied;
    *m_varied = saved;
    a = foundIsB ? saved : found;
    b = foundIsB ? found : saved;
}

double WhatIf::Calculate(DetailData* varied, DetailData* target, double tolerance, int maximumIterations, bool& ok) {
    if (varied == nullptr || target == nullptr) return 0.0;
    // Copied before the first calculation, because m_target points to the live detail that
    // calculations overwrite.
    m_desired = *target;
    m_target = target;
    m_varied = varied;
    const DetailData original = *varied;

    DetailData a;
    DetailData b;
    FindStartValues(maximumIterations, ok, a, b);
    // Returns 0.0, which is also the result of an exact hit, so callers must look at ok.
    const auto fail = [&] {
        ok = false;
        Restore(original);
        return 0.0;
    };
    if (!ok) return fail();

    *m_varied = a;
    m_project->Calculate();
    double fa = TargetValue() - Desired();
    *m_varied = b;
    m_project->Calculate();
    double fb = TargetValue() - Desired();
    double xa = a.GetDoubleValue();
    double xb = b.GetDoubleValue();
    if (!std::isfinite(fa) || !std::isfinite(fb)) return fail();

    double xn = xb;
    double fn = fb;
    int i = 0;
    do {
        const double slope = (fb - fa) / (xb - xa);
        // From the bracket 10 to 40 with differences -70 and 20 the slope is 3 and the trial
        // 33.33. A NaN slope fails the comparison too and leads to bisection.
        xn = std::abs(slope) > kFlatSlope ? xa - fa / slope : (xa + xb) / 2.0;
        if (!std::isfinite(xn)) return fail();
        m_varied->SetValue(xn);
        m_project->Calculate();
        fn = TargetValue() - Desired();
        if (!std::isfinite(fn)) return fail();
        // A sign change makes the previous trial the other end. Otherwise xa stays and its
        // difference is scaled down, which draws the next trial towards it; fb can't be zero in
        // that division, as a zero product comes here.
        if (fn * fb <= 0.0) {
            xa = xb;
            fa = fb;
        } else {
            double m = 1.0 - fn / fb;
            if (!(m > kMinimumWeight)) m = 0.5;
            fa *= m;
        }
        if (i > maximumIterations) break;
        xb = xn;
        fb = fn;
        ++i;
        // Relative to the trial's magnitude, so a negative trial value does not
        // pass for converged.
    } while (std::abs(xn - xa) > tolerance * std::abs(xn));
    m_varied->SetValue(xn);
    // The difference still left, also when the iteration limit ended the loop; the varied detail
    // keeps the last trial.
    return fn;
}

namespace WaterProject {

void InitCalculateQBrutto(iex::IEXProject* project) {
    if (project == nullptr) return;
    const DetailData* count = project->FindDetail("arrangement/feed.count", -1, -1, -1, -1);
    const long feeds = count == nullptr ? 0 : count->GetLongValue();
    bool changed = false;
    // No early exit at the first changed feed: every flow found must have its mark cleared, so
    // that the next call sees only newer changes.
    for (long feed = 1; feed <= feeds; ++feed) {
        DetailData* flow = project->FindLiquidDetail("liquid/flow.rate", feed);
        if (flow == nullptr) continue;
        changed = changed || flow->HasChanged();
        flow->SetChanged(false);
    }
    if (DetailData* flag = project->FindDetail("arrangement/calculate.qbrutto", -1, -1, -1, -1))
        flag->SetValue(changed);
}

} // namespace WaterProject
