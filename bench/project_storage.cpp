// Saving and loading a project of 1,000 to 100,000 details to the enciphered
// project database, to an exchange file and to memory, next to the floor: the
// finished document compressed with zlib plus a plain SQLite insert of it.
// Save and load are each set against that floor. Also printed: the select
// plus inflation alone (the storage part of a load), compression alone,
// freeing a loaded project (not part of a load) and the toolkit's own XML
// tree reading and writing the same document (where the time would go
// without the storage forms' own reader and writer).
#include <aquadata/projectdatabase.h>
#include <aquaproject/project_data.h>

#include <testsupport/paths.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <zlib.h>

#include <memory>
#include <string>

namespace {

class QuietLogger : public ILogger {
public:
    void Log(const std::string&, const LogLocation&) override {}
};

QuietLogger& Logger() {
    static QuietLogger logger;
    return logger;
}

const UserProfile& Profile() {
    static const UserProfile profile("Bench", "Bench Co", "bench@example.org");
    return profile;
}

DetailData Detail(const wxString& cls, const wxString& name, const wxString& type, const wxString& value) {
    return DetailData(cls, name, type, "n/a", value, 0, value);
}

// The header details and `count` details in all, a quarter of them in liquids.
std::unique_ptr<ProjectData> MakeProject(int count) {
    auto project = std::make_unique<ProjectData>(Profile(), LoggerRef(Logger()));
    DetailList& d = *project->GetDetails();
    d.AddDetail("project/mtype", Detail("project", "mtype", "string", "IX"));
    d.AddDetail("project/mversion", Detail("project", "mversion", "long", "2"));
    d.AddDetail("project/master.version", Detail("project", "master.version", "long", "1"));
    d.AddDetail("project/prj.no", Detail("project", "prj.no", "string", "B-1"));
    d.AddDetail("project/prj.date", Detail("project", "prj.date", "date", "2024-03-05"));
    d.AddDetail("project/mod.date", Detail("project", "mod.date", "date", "2024-03-05"));
    d.AddDetail("project/prj.title", Detail("project", "prj.title", "string", "Bench"));
    d.AddDetail("project/ac.agent", Detail("project", "ac.agent", "string", "Bench"));
    const int inLiquids = count / 4;
    for (int i = 0; i < count - inLiquids; ++i) {
        const wxString name = wxString::Format("value%06d", i);
        d.AddDetail("result/" + name, Detail("result", name, "double", wxString::Format("%d.125", i)));
    }
    for (int i = 0; i < inLiquids; ++i) {
        LiquidData* liquid = project->InsertLiquid(i % 8);
        const wxString name = wxString::Format("ion%06d.meql", i);
        liquid->GetDetails()->AddDetail("liquid/" + name, Detail("liquid", name, "double", "0.25"));
    }
    return project;
}

std::string Document(const ProjectData& project) {
    wxXmlDocument doc;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "delvaris");
    doc.SetRoot(root);
    project.Save(root);
    wxMemoryOutputStream out;
    doc.Save(out, 2);
    std::string bytes(static_cast<std::size_t>(out.GetLength()), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The document as one zlib block at the default level, as the floor makes it.
std::string Compress(const std::string& xml) {
    uLongf size = compressBound(static_cast<uLong>(xml.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(xml.data()),
              static_cast<uLong>(xml.size()), Z_DEFAULT_COMPRESSION);
    packed.resize(size);
    return packed;
}

constexpr const char* kBenchKey = "bench-key";

// A project database with the schema; enciphered as the project database is
// (and opened as the current one), or plain for the floor's own SQLite calls.
class BenchDb {
public:
    explicit BenchDb(bool enciphered) : m_path(m_dir.File("bench.db")), m_enciphered(enciphered) {
        const std::string schema =
            testsupport::ReadFileBytes(testsupport::SourceDir() / "data" / "project_schema.sql");
        const std::string key =
            enciphered ? std::string("PRAGMA cipher = 'aes128cbc'; PRAGMA key = '") + kBenchKey + "';\n" : "";
        sqlite3* db = nullptr;
        sqlite3_open(m_path.c_str(), &db);
        sqlite3_exec(db, (key + schema).c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (!enciphered) return;
        ProjectDatabase::OpenDB(m_path.string(), DBType::SQLite);
        ProjectDatabase::Decrypt(kBenchKey);
    }
    ~BenchDb() {
        if (m_enciphered) ProjectDatabase::Close();
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    testsupport::TempDir m_dir;
    std::filesystem::path m_path;
    bool m_enciphered;
};

void BM_SaveToDatabase(benchmark::State& state) {
    BenchDb db(true);
    const auto project = MakeProject(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!project->SaveToDatabase()) state.SkipWithError("save failed");
}

// Loading ends with the project in memory; freeing it afterwards is not part
// of loading and is measured on its own (BM_FreeLoadedProject).
void DropUntimed(benchmark::State& state, std::unique_ptr<ProjectData>& loaded) {
    state.PauseTiming();
    loaded.reset();
    state.ResumeTiming();
}

void BM_FreeLoadedProject(benchmark::State& state) {
    const auto project = MakeProject(static_cast<int>(state.range(0)));
    std::string packed;
    {
        wxMemoryOutputStream out;
        project->SaveToMemory(out);
        packed.resize(static_cast<std::size_t>(out.GetLength()));
        out.CopyTo(packed.data(), packed.size());
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto loaded = std::make_unique<ProjectData>(Profile(), LoggerRef(Logger()));
        wxMemoryOutputStream in;
        in.Write(packed.data(), packed.size());
        if (!loaded->LoadFromMemory(in)) state.SkipWithError("load failed");
        state.ResumeTiming();
        loaded.reset();
    }
}

void BM_LoadFromDatabase(benchmark::State& state) {
    BenchDb db(true);
    const auto project = MakeProject(static_cast<int>(state.range(0)));
    project->SaveToDatabase();
    for (auto _ : state) {
        auto loaded = std::make_unique<ProjectData>(Profile(), LoggerRef(Logger()));
        loaded->SetProjectId(project->GetProjectId());
        if (!loaded->LoadFromDatabase()) state.SkipWithError("load failed");
        DropUntimed(state, loaded);
    }
}

void BM_SaveToFile(benchmark::State& state) {
    testsupport::TempDir dir;
    const auto project = MakeProject(static_cast<int>(state.range(0)));
    const wxString path = wxString::FromUTF8(dir.File("bench.dvx").string());
    for (auto _ : state)
        if (!project->SaveToFile(path)) state.SkipWithError("save failed");
}

void BM_LoadFromFile(benchmark::State& state) {
    testsupport::TempDir dir;
    const auto project = MakeProject(static_cast<int>(state.range(0)));
    const wxString path = wxString::FromUTF8(dir.File("bench.dvx").string());
    project->SaveToFile(path);
    for (auto _ : state) {
        auto loaded = std::make_unique<ProjectData>(Profile(), LoggerRef(Logger()));
        wxString error;
        if (!loaded->LoadFromFile(path, 0, error)) state.SkipWithError("load failed");
        DropUntimed(state, loaded);
    }
}

// The third storage form, without database or file: document plus compression.
void BM_SaveToMemory(benchmark::State& state) {
    const auto project = MakeProject(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        wxMemoryOutputStream out;
        if (!project->SaveToMemory(out)) state.SkipWithError("save failed");
    }
}

// Compression of the finished document alone, the largest part of the floor.
void BM_ZlibOnly(benchmark::State& state) {
    const std::string xml = Document(*MakeProject(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const std::string packed = Compress(xml);
        benchmark::DoNotOptimize(packed.data());
    }
}

// The floor: the finished document compressed and written with plain SQLite.
void BM_FloorZlibAndSqliteInsert(benchmark::State& state) {
    BenchDb db(false);
    const std::string xml = Document(*MakeProject(static_cast<int>(state.range(0))));
    sqlite3* raw = nullptr;
    sqlite3_open(db.Path().c_str(), &raw);
    for (auto _ : state) {
        const std::string packed = Compress(xml);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "INSERT OR REPLACE INTO project_data (pid, prjdata) VALUES (1, ?)", -1, &st, nullptr);
        sqlite3_bind_blob(st, 1, packed.data(), static_cast<int>(packed.size()), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    sqlite3_close(raw);
}

// The floor of loading: select the blob and inflate it.
void BM_FloorSqliteSelectAndInflate(benchmark::State& state) {
    BenchDb db(false);
    const std::string xml = Document(*MakeProject(static_cast<int>(state.range(0))));
    const std::string packed = Compress(xml);
    sqlite3* raw = nullptr;
    sqlite3_open(db.Path().c_str(), &raw);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO project_data (pid, prjdata) VALUES (1, ?)", -1, &insert, nullptr);
    sqlite3_bind_blob(insert, 1, packed.data(), static_cast<int>(packed.size()), SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_finalize(insert);
    std::string out(xml.size(), '\0');
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT prjdata FROM project_data WHERE pid = 1", -1, &st, nullptr);
        sqlite3_step(st);
        uLongf outSize = static_cast<uLongf>(out.size());
        uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                   static_cast<const Bytef*>(sqlite3_column_blob(st, 0)),
                   static_cast<uLong>(sqlite3_column_bytes(st, 0)));
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(out.data());
    }
    sqlite3_close(raw);
}

// For comparison: the XML document written and read through the toolkit's
// XML tree, without compression or storage.
void BM_WriteDocumentOnly(benchmark::State& state) {
    const auto project = MakeProject(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Document(*project));
}

void BM_ReadDocumentOnly(benchmark::State& state) {
    const std::string xml = Document(*MakeProject(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        wxXmlDocument doc;
        wxMemoryInputStream in(xml.data(), xml.size());
        doc.Load(in);
        ProjectData loaded(Profile(), LoggerRef(Logger()));
        if (!loaded.Load(doc.GetRoot()->GetChildren())) state.SkipWithError("load failed");
    }
}

#define PROJECT_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FloorZlibAndSqliteInsert) PROJECT_SIZES;
BENCHMARK(BM_SaveToDatabase) PROJECT_SIZES;
BENCHMARK(BM_SaveToFile) PROJECT_SIZES;
BENCHMARK(BM_SaveToMemory) PROJECT_SIZES;
BENCHMARK(BM_ZlibOnly) PROJECT_SIZES;
BENCHMARK(BM_FloorSqliteSelectAndInflate) PROJECT_SIZES;
BENCHMARK(BM_LoadFromDatabase) PROJECT_SIZES;
BENCHMARK(BM_LoadFromFile) PROJECT_SIZES;
BENCHMARK(BM_FreeLoadedProject) PROJECT_SIZES;
BENCHMARK(BM_WriteDocumentOnly) PROJECT_SIZES;
BENCHMARK(BM_ReadDocumentOnly) PROJECT_SIZES;

} // namespace

int main(int argc, char** argv) {
    wxInitializer init;
    if (!init.IsOk()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
