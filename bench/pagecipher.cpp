// What page encryption costs: a 2 MB project blob stored and read back, and a
// 10,000-row catalogue scan, each on a plain database and on enciphered ones,
// in one run. Ends with the enciphered/plain ratios (medians when run with
// --benchmark_repetitions).
//
// SQLite's own page cache is emptied before every read, so each read goes
// through the VFS (and the cipher) to the operating system's file cache. The
// NoSync blob variant turns disk flushes off to show the cipher's CPU cost
// alone; the Durable one keeps SQLite's default flush per commit, as the
// databases are used.
//
// Run it as
//   bench_pagecipher --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// so that plain and enciphered runs alternate in random order and a change in
// the machine's load falls on all of them alike.
#include <aquadata/pagecipher.h>

#include <testsupport/paths.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const kModes[] = {"plain", "aes128cbc", "aes256cbc"};

class Connection {
public:
    Connection(const fs::path& path, int mode, bool durable = false) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + path.string());
        }
        if (mode != 0) {
            Exec(std::string("pragma cipher = '") + kModes[mode] + "'");
            Exec("pragma key='bench key';");
        }
        if (!durable) Exec("PRAGMA synchronous = OFF");
    }
    ~Connection() { sqlite3_close(m_db); }
    void Exec(const std::string& sql) {
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
    }
    sqlite3* Handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

void BlobRoundTrip(benchmark::State& state, bool durable) {
    aquadata::RegisterPageCipher();
    const int mode = static_cast<int>(state.range(0));
    testsupport::TempDir dir;
    Connection db(dir.File("blob.db"), mode, durable);
    db.Exec("CREATE TABLE project_data(pid INTEGER PRIMARY KEY, prjdata BLOB)");
    std::string blob(2 * 1024 * 1024, '\0');
    std::mt19937 random(7);
    for (auto& c : blob) c = static_cast<char>(random());

    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db.Handle(), "INSERT OR REPLACE INTO project_data VALUES (1, ?)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db.Handle(), "SELECT prjdata FROM project_data WHERE pid = 1", -1, &select, nullptr);
    for (auto _ : state) {
        sqlite3_bind_blob(insert, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
        sqlite3_reset(insert);
        sqlite3_db_release_memory(db.Handle());
        if (sqlite3_step(select) != SQLITE_ROW || sqlite3_column_bytes(select, 0) != static_cast<int>(blob.size())) {
            state.SkipWithError("read back failed");
        }
        benchmark::DoNotOptimize(sqlite3_column_blob(select, 0));
        sqlite3_reset(select);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * static_cast<std::int64_t>(blob.size()));
    state.SetLabel(kModes[mode]);
}

void CatalogueScan(benchmark::State& state) {
    aquadata::RegisterPageCipher();
    const int mode = static_cast<int>(state.range(0));
    testsupport::TempDir dir;
    const fs::path script = dir.File("catalogue.sql");
    testsupport::WriteFileBytes(script,
                                "CREATE TABLE settings(mtype TEXT, processid TEXT, vname TEXT, vrank INTEGER, "
                                "vdefault TEXT, vminval REAL, vmaxval REAL);\n"
                                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<10000) "
                                "INSERT INTO settings SELECT 'IX', printf('process%03d', x % 97), "
                                "printf('setting name %05d', x), x, printf('%d.5', x), x * 0.25, x * 4.0 FROM c;\n");
    aquadata::BuildDatabaseOptions options;
    options.target = dir.File("catalogue.db");
    options.scripts = {script};
    if (mode != 0) {
        options.key = "bench key";
        options.cipher = kModes[mode];
    }
    aquadata::BuildDatabase(options);

    Connection db(options.target, mode);
    sqlite3_stmt* scan = nullptr;
    sqlite3_prepare_v2(db.Handle(), "SELECT mtype, processid, vname, vrank, vdefault, vminval, vmaxval FROM settings",
                       -1, &scan, nullptr);
    for (auto _ : state) {
        sqlite3_db_release_memory(db.Handle());
        int rows = 0;
        double sum = 0;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(scan, 2));
            sum += sqlite3_column_double(scan, 5);
            ++rows;
        }
        sqlite3_reset(scan);
        if (rows != 10000) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(scan);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10000);
    state.SetLabel(kModes[mode]);
}

// Not a per-query cost: the key derivation a connection pays once.
void OpenWithKey(benchmark::State& state) {
    aquadata::RegisterPageCipher();
    testsupport::TempDir dir;
    const fs::path path = dir.File("open.db");
    {
        Connection db(path, 1);
        db.Exec("CREATE TABLE t(x)");
    }
    for (auto _ : state) {
        Connection db(path, 1);
        db.Exec("SELECT count(*) FROM t");
    }
}

BENCHMARK_CAPTURE(BlobRoundTrip, NoSync, false)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
// As the databases are used: SQLite's default durability, a flush per commit.
BENCHMARK_CAPTURE(BlobRoundTrip, Durable, true)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(CatalogueScan)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenWithKey)->Unit(benchmark::kMillisecond);

/// Prints as usual and keeps each run's time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions, the median stands for the benchmark.
            if (run.run_type == Run::RT_Iteration && !m_medians.count(run.run_name.str())) {
                m_times[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_times[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
                m_medians.insert(run.run_name.str());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        std::printf("\nenciphered / plain (target: at most 1.5)   real time   CPU time\n");
        for (const char* name : {"BlobRoundTrip/NoSync", "BlobRoundTrip/Durable", "CatalogueScan"}) {
            const auto plain = m_times.find(std::string(name) + "/0");
            if (plain == m_times.end() || plain->second.real <= 0 || plain->second.cpu <= 0) continue;
            for (int mode = 1; mode <= 2; ++mode) {
                const auto enc = m_times.find(std::string(name) + "/" + std::to_string(mode));
                if (enc == m_times.end()) continue;
                std::printf("  %-22s %-10s %17.2f %10.2f\n", name, kModes[mode], enc->second.real / plain->second.real,
                            enc->second.cpu / plain->second.cpu);
            }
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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
