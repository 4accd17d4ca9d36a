// Water chemistry throughput: balancing and summarising many waters, and
// blending three feeds many times. Each benchmark iteration processes
// kWaters waters (or blends); "per_water" / "per_blend" give the time
// of one.
#include <aquaproject/chemistry/feedcalculator.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWaters = 100000;

// Deterministic spread of analyses (no two alike, some unbalanced, some with
// free acid), so that every branch of the balance is taken.
class Spread {
public:
    double Next(double low, double high) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(m_state >> 11) / 9007199254740992.0;
        return low + unit * (high - low);
    }

private:
    std::uint64_t m_state = 42;
};

Liquid MakeWater(Spread& s) {
    Liquid l;
    l.temperature = Temperature(s.Next(5.0, 35.0), TemperatureUnit::Celsius);
    l.ph = s.Next(6.0, 8.5);
    l.flowRate = s.Next(10.0, 100.0);
    Ions& i = l.ions;
    i.na.value = s.Next(0.5, 5.0);
    i.ca.value = s.Next(0.5, 4.0);
    i.mg.value = s.Next(0.1, 2.0);
    i.k.value = s.Next(0.0, 0.3);
    i.sr.value = s.Next(0.0, 0.05);
    i.ba.value = s.Next(0.0, 0.005);
    i.fe2.value = s.Next(0.0, 0.01);
    i.cl.value = s.Next(0.5, 5.0);
    i.so4.value = s.Next(0.2, 3.0);
    i.hco3.value = s.Next(0.5, 5.0);
    i.no3.value = s.Next(0.0, 0.5);
    i.sio2.value = s.Next(0.0, 0.5);
    i.co2.value = s.Next(0.05, 1.0);
    if (s.Next(0.0, 1.0) < 0.1) i.hPlus.value = s.Next(0.0, 0.1);
    l.mglIons = i.ToMgl();
    return l;
}

void SetPerItemCounter(benchmark::State& state, const char* name) {
    // Seconds per item (printed with an SI prefix, e.g. 5.2u = 5.2 µs).
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * kWaters,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kWaters);
}

// The full recalculation of a balanced water (what each feed goes through)
// plus its summary shares.
void BM_BalanceAndSummariseWaters(benchmark::State& state) {
    Spread spread;
    std::vector<Liquid> waters;
    waters.reserve(kWaters);
    for (int n = 0; n < kWaters; ++n) waters.push_back(MakeWater(spread));
    std::vector<Liquid> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = waters;
        state.ResumeTiming();
        for (Liquid& l : work) {
            FeedCalculator::RecalculateLiquid(l, false, true, true, true, l.temperature);
            l.CalculateSummaryShares();
        }
        benchmark::DoNotOptimize(work.data());
    }
    SetPerItemCounter(state, "per_water");
}
BENCHMARK(BM_BalanceAndSummariseWaters)->Unit(benchmark::kMillisecond);

// Only the ion balance and the summary values, without the derived
// conductivity, osmotic pressure and CO2.
void BM_BalanceOnlyWaters(benchmark::State& state) {
    Spread spread;
    std::vector<Liquid> waters;
    waters.reserve(kWaters);
    for (int n = 0; n < kWaters; ++n) waters.push_back(MakeWater(spread));
    for (auto _ : state) {
        for (Liquid& l : waters) {
            l.BalanceIons(true);
            l.CalculateSummary();
            l.CalculateSummaryShares();
        }
        benchmark::DoNotOptimize(waters.data());
    }
    SetPerItemCounter(state, "per_water");
}
BENCHMARK(BM_BalanceOnlyWaters)->Unit(benchmark::kMillisecond);

// A whole feed calculation of three feeds into a calculated blend.
void BM_BlendThreeFeeds(benchmark::State& state) {
    Spread spread;
    FeedConfig config;
    config.calculateBlend = true;
    for (int n = 0; n < 3; ++n) {
        PerLiquidInput input;
        input.liquid = MakeWater(spread);
        input.config.balanceAutomatically = true;
        input.config.calculateCo2 = n == 1;
        config.feeds.push_back(input);
    }
    config.blendInput.config.balanceAutomatically = true;
    config.blendInput.liquid.temperature = Temperature(15.0, TemperatureUnit::Celsius);
    for (auto _ : state) {
        for (int n = 0; n < kWaters; ++n) {
            FeedCalculator calculator(config);
            calculator.Calculate();
            benchmark::DoNotOptimize(calculator.GetResult().balancedBlend.tds);
        }
    }
    SetPerItemCounter(state, "per_blend");
}
BENCHMARK(BM_BlendThreeFeeds)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
