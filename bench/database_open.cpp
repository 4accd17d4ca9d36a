// Start-up costs of the databases: opening and deciphering the master
// catalogue and the project database through the database classes, and the
// installer's version check, each up to its first real read (that is where
// the key is derived). Beside them, in the same run:
//   - a bare PBKDF2-HMAC-SHA256 of the iterations the page cipher derives its
//     key with (100,000; the part of every enciphered open that is there by
//     design: a guess at the passphrase costs an attacker as much);
//   - the same opens of plain copies, which show what the cipher adds.
// Ends with each open set against the bare PBKDF2 (medians when run with
// --benchmark_repetitions).
#include <aquadata/masterdatabase.h>
#include <aquadata/pagecipher.h>
#include <aquadata/projectdatabase.h>
#include <aquasetup/masterdataversion.h>

#include <testsupport/paths.h>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The page cipher's PBKDF2 iterations (its key derivation is internal).
constexpr int kCipherIterations = 100000;
const char* const kCatalogueKey = "bench catalogue key";
const char* const kProjectKey = "bench project key";

/// The sample catalogue and an empty project database, each enciphered as the
/// host keeps them and as a plain copy, built once for the whole run.
class Databases {
public:
    Databases() {
        const fs::path data = testsupport::SourceDir() / "data";
        Build(m_dir.File("catalogue.db"), {data / "master_schema.sql", data / "master_sample.sql"}, kCatalogueKey, "");
        Build(m_dir.File("catalogue-plain.db"), {data / "master_schema.sql", data / "master_sample.sql"}, "", "");
        Build(m_dir.File("projects.db"), {data / "project_schema.sql"}, kProjectKey, "aes128cbc");
        Build(m_dir.File("projects-plain.db"), {data / "project_schema.sql"}, "", "");
    }
    fs::path Catalogue(bool enciphered) const { return m_dir.File(enciphered ? "catalogue.db" : "catalogue-plain.db"); }
    fs::path Projects(bool enciphered) const { return m_dir.File(enciphered ? "projects.db" : "projects-plain.db"); }

private:
    static void Build(const fs::path& target, std::vector<fs::path> scripts, const std::string& key,
                      const std::string& cipher) {
        aquadata::BuildDatabaseOptions options;
        options.target = target;
        options.scripts = std::move(scripts);
        options.key = key;
        options.cipher = cipher;
        aquadata::BuildDatabase(options);
    }
    testsupport::TempDir m_dir;
};

const Databases& Files() {
    static const Databases files;
    return files;
}

const char* Label(bool enciphered) { return enciphered ? "enciphered" : "plain"; }

void BM_Pbkdf2(benchmark::State& state) {
    const std::string passphrase = kCatalogueKey;
    const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    unsigned char key[32];
    for (auto _ : state) {
        if (PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt, sizeof salt,
                              kCipherIterations, EVP_sha256(), sizeof key, key) != 1) {
            state.SkipWithError("PBKDF2 failed");
        }
        benchmark::DoNotOptimize(key);
    }
}

// OpenDB, Decrypt, the master-data version, CloseDB.
void BM_OpenCatalogue(benchmark::State& state) {
    const bool enciphered = state.range(0) != 0;
    const std::string path = Files().Catalogue(enciphered).string();
    for (auto _ : state) {
        MasterDatabase::OpenDB(path, DBType::SQLite);
        if (enciphered) MasterDatabase::Decrypt(kCatalogueKey);
        if (MasterDatabase::GetMasterVersion() != 6012) state.SkipWithError("wrong master-data version");
        MasterDatabase::CloseDB();
    }
    state.SetLabel(Label(enciphered));
}

// OpenDB, Decrypt, a first read (the next project id), Close.
void BM_OpenProjectDatabase(benchmark::State& state) {
    const bool enciphered = state.range(0) != 0;
    const std::string path = Files().Projects(enciphered).string();
    for (auto _ : state) {
        ProjectDatabase::OpenDB(path, DBType::SQLite);
        if (enciphered) ProjectDatabase::Decrypt(kProjectKey);
        if (ProjectDatabase::GetNextProjectId() != 1) state.SkipWithError("wrong next project id");
        ProjectDatabase::Close();
    }
    state.SetLabel(Label(enciphered));
}

// The installer's call on the enciphered catalogue.
void BM_CheckMasterDataVersion(benchmark::State& state) {
    const std::string path = Files().Catalogue(true).string();
    SetMasterDataKey(kCatalogueKey);
    for (auto _ : state) {
        if (CheckMasterDataVersion(path.c_str()) != 6012) state.SkipWithError("wrong master-data version");
    }
    MasterDatabase::CloseDB();
    SetMasterDataKey(nullptr);
}

BENCHMARK(BM_Pbkdf2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCatalogue)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProjectDatabase)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckMasterDataVersion)->Unit(benchmark::kMillisecond);

/// Prints as usual and keeps each benchmark's time for the comparison.
class ComparingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            // With repetitions, the median stands for the benchmark.
            if (run.run_type == Run::RT_Iteration && !m_medians.count(name)) {
                m_times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
                m_medians.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintComparison() const {
        const auto bare = m_times.find("BM_Pbkdf2");
        if (bare == m_times.end() || bare->second.real <= 0 || bare->second.cpu <= 0) return;
        std::printf("\nagainst a bare PBKDF2 (%.2f ms real, %.2f ms CPU)    real time   CPU time\n", bare->second.real,
                    bare->second.cpu);
        const char* const names[][2] = {
            {"BM_OpenCatalogue/1", "catalogue, enciphered"},
            {"BM_OpenCatalogue/0", "catalogue, plain"},
            {"BM_OpenProjectDatabase/1", "project database, enciphered"},
            {"BM_OpenProjectDatabase/0", "project database, plain"},
            {"BM_CheckMasterDataVersion", "installer's version check"},
        };
        for (const auto& [name, text] : names) {
            const auto found = m_times.find(name);
            if (found == m_times.end()) continue;
            std::printf("  %-46s %8.2f   %8.2f\n", text, found->second.real / bare->second.real,
                        found->second.cpu / bare->second.cpu);
        }
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> m_times;
    std::set<std::string> m_medians;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    aquadata::RegisterPageCipher();
    Files(); // built before any timing
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparison();
    benchmark::Shutdown();
    return 0;
}
