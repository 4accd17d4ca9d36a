// Storing and reading back a project's compressed data (2 MB) in the project
// database, through the same calls the project library makes.
#include <aquadata/projectdatabase.h>

#include <testsupport/paths.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>
#include <string>

namespace {

// A fresh project database made from data/project_schema.sql, opened as the
// project session for as long as the object lives.
class BenchDb {
public:
    BenchDb() : m_path(m_dir.File("bench.db")) {
        const std::string schema = testsupport::ReadFileBytes(testsupport::SourceDir() / "data" / "project_schema.sql");
        sqlite3* db = nullptr;
        sqlite3_open(m_path.c_str(), &db);
        sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ProjectDatabase::OpenDB(m_path.string(), DBType::SQLite);
    }
    ~BenchDb() { ProjectDatabase::Close(); }

private:
    testsupport::TempDir m_dir;
    std::filesystem::path m_path;
};

std::string ProjectBytes() {
    // Compressed data looks random.
    std::string bytes(2 * 1024 * 1024, '\0');
    std::mt19937 random(7);
    for (auto& c : bytes) c = static_cast<char>(random());
    return bytes;
}

void BM_StoreProjectData2MB(benchmark::State& state) {
    BenchDb db;
    const std::string bytes = ProjectBytes();
    for (auto _ : state) ProjectDatabase::InsertIntoProjectsData(1, bytes.data(), static_cast<unsigned>(bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_StoreProjectData2MB)->Unit(benchmark::kMillisecond);

void BM_ReadProjectData2MB(benchmark::State& state) {
    BenchDb db;
    const std::string bytes = ProjectBytes();
    ProjectDatabase::InsertIntoProjectsData(1, bytes.data(), static_cast<unsigned>(bytes.size()));
    for (auto _ : state) {
        unsigned int size = 0;
        auto data = ProjectDatabase::GetProjectData(1, size);
        benchmark::DoNotOptimize(data.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadProjectData2MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
