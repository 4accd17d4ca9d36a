// Converting values between unit systems and formatting numbers for XML,
// next to a bare std::to_chars loop over the same values.
#include <aquaproject/detail_data.h>
#include <aquaproject/unit_system_manager.h>
#include <aquashared/number_converter.h>

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Values converted in one pass of a benchmark loop; SetItemsProcessed multiplies by it, so the
// reported rate is per value and not per pass.
constexpr std::size_t kCount = 1'000'000;

// Stands in for the model catalogue, so the conversions run on fixed unit rows held in memory.
class BenchCatalogue : public ModelCatalogue {
public:
    std::vector<UnitRow> GetUnits(const std::string& utsid, const std::string&, const std::string&) const override {
        const std::string degC = reinterpret_cast<const char*>(u8"°C");
        // The factor is ISO units per US unit: 1 psi is 6.894757 kPa. For temperature the offset
        // comes before the factor: (212 - 32) * 5 / 9 = 100 °C.
        if (utsid == "us")
            return {{"us", degC, reinterpret_cast<const char*>(u8"°F"), 5.0 / 9.0, -32.0, ""},
                    {"us", "kPa", "psi", 6.894757, 0.0, ""},
                    {"us", "m3/h", "gpm", 0.2271247, 0.0, ""}};
        if (utsid == "user") return {};
        // Any other system id gets the ISO units back under its own id, with factor 1 and offset
        // 0, so its values stay unchanged.
        return {{utsid, degC, degC, 1.0, 0.0, ""},
                {utsid, "kPa", "kPa", 1.0, 0.0, ""},
                {utsid, "m3/h", "m3/h", 1.0, 0.0, ""}};
    }
    std::string GetUserParameter(const std::string&, const std::string& def) const override { return def; }
};

// Built on the first call and then shared. Each benchmark fetches it before its timed loop, so the
// generation is not measured. The values are positive, from 1e-12 to just under 1e13, and the
// fixed seed gives each benchmark the same series.
const std::vector<double>& Values() {
    static const std::vector<double> values = [] {
        std::mt19937_64 rng(12345);
        std::uniform_real_distribution<double> mantissa(1.0, 10.0);
        std::uniform_int_distribution<int> exponent(-12, 12);
        std::vector<double> v(kCount);
        for (double& x : v) x = mantissa(rng) * std::pow(10.0, exponent(rng));
        return v;
    }();
    return values;
}

// The benchmark library may call a benchmark function several times while it settles the iteration
// count; the flag keeps the set-up to one run.
void SetUpUnits() {
    static bool done = false;
    if (done) return;
    SetModelCatalogue(std::make_shared<BenchCatalogue>());
    UnitSystemManager::Init();
    done = true;
}

void BM_BareToChars(benchmark::State& state) {
    const auto& values = Values();
    std::array<char, 64> buf{};
    for (auto _ : state) {
        std::size_t total = 0;
        for (const double v : values) {
            // The shortest text of a double needs at most 24 characters, so the 64-byte buffer
            // cannot overflow and the error code needs no check.
            const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
            total += static_cast<std::size_t>(res.ptr - buf.data());
        }
        // Makes the result count as used; otherwise the compiler could drop the whole loop.
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_BareToChars)->Unit(benchmark::kMillisecond);

void BM_UnitConversionToUs(benchmark::State& state) {
    SetUpUnits();
    const auto& values = Values();
    const std::string units[] = {reinterpret_cast<const char*>(u8"°C"), "kPa", "m3/h"};
    const std::string system = "us";
    for (auto _ : state) {
        double sum = 0.0;
        std::size_t i = 0;
        // The units take turns: values 0, 1, 2 are °C, kPa, m3/h, value 3 is °C again. This mixes
        // the offset conversion with the two purely scaled ones.
        for (const double v : values) sum += UnitSystemManager::FromISO(units[i++ % 3], system, v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_UnitConversionToUs)->Unit(benchmark::kMillisecond);

void BM_XmlNumberText(benchmark::State& state) {
    const auto& values = Values();
    for (auto _ : state) {
        std::size_t total = 0;
        for (const double v : values) total += NumberConverter::ToExactString(v).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_XmlNumberText)->Unit(benchmark::kMillisecond);

// The whole path of a detail's value into its XML attribute text.
void BM_DetailValueText(benchmark::State& state) {
    const auto& values = Values();
    // One object serves all passes, so the timing covers setting and formatting a value but not
    // constructing the detail.
    DetailData detail("liquid", "flow", "double", "m3/h");
    for (auto _ : state) {
        std::size_t total = 0;
        for (const double v : values) {
            detail.SetValue(v);
            total += detail.GetValueAsString().length();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_DetailValueText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::RunWithToolkit(argc, argv); }
