// An SVG drawing of 1,000, 10,000 and 100,000 elements (and 3,000 and 30,000
// between, to show how the time grows) made into a PDF page:
// our converter (parse the file, convert onto a report page, close the
// document to its PDF bytes) next to `rsvg-convert -f pdf` of the same file
// (a process per run, so its start-up is in its figure: about that of an
// empty drawing, measured as BM_RsvgConvert/0).
//
// The drawings mix what plant overviews hold: groups placed by transforms,
// rectangles (plain, rounded, one in ten with a gradient), circles,
// ellipses, lines, dashed polylines, polygons, paths with curves and arcs,
// and a label in each group; classes from a style element for some.
// Figures: ms per drawing (real time), the size of the PDF, the work the
// drawing charged to its budget (see aquacommon/svg/svg_work.h) and whether
// it was drawn whole (1) or stopped when its budget ran out (0).
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>

#include "bench_drawing.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <fmt/format.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

extern char** environ;

namespace {

class SilentProvider : public ITranslationProvider {
public:
    std::string Translate(const std::string&) const override { return {}; }
};

class PlainReport : public DelvarisReport {
public:
    PlainReport() : DelvarisReport(Config(), Provider()) {}
    void Header() override {}

private:
    static DelvarisReportConfig Config() {
        DelvarisReportConfig config;
        config.unit = wxS("pt");
        return config;
    }
    static const SilentProvider& Provider() {
        static SilentProvider provider;
        return provider;
    }
};

/// The drawing files, written once per size.
const std::filesystem::path& DrawingFile(int elements) {
    static std::map<int, std::filesystem::path> files;
    auto it = files.find(elements);
    if (it == files.end()) {
        const auto dir = std::filesystem::temp_directory_path() / fmt::format("bench_svg_{}", getpid());
        std::filesystem::create_directories(dir);
        const auto path = dir / fmt::format("plant_{}.svg", elements);
        std::ofstream(path) << (elements > 0
                                    ? bench::Drawing(elements)
                                    : std::string(
                                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"));
        it = files.emplace(elements, path).first;
    }
    return it->second;
}

/// The work the last conversion of ours charged to the drawing's budget, and
/// whether the drawing stopped short of it.
double g_work = 0;
bool g_stopped = false;

/// Notes whether a drawing warned that it stopped.
class StopLog : public wxLog {
public:
    StopLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~StopLog() override { wxLog::SetActiveTarget(m_previous); }
    StopLog(const StopLog&) = delete;
    StopLog& operator=(const StopLog&) = delete;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
        if (level == wxLOG_Warning) g_stopped = true;
    }

private:
    wxLog* m_previous;
};

std::size_t ConvertWithOurs(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    wxXmlDocument doc;
    wxMemoryInputStream stream(text.data(), text.size());
    doc.Load(stream, wxS("UTF-8"), wxXMLDOC_KEEP_WHITESPACE_NODES);
    PlainReport report;
    report.AddPage(wxLANDSCAPE);
    report.SetXY(0, 0);
    SvgToPdfConverter converter;
    const StopLog log;
    converter.ConvertSvgToPdf(doc.GetRoot(), &report, 0, 0, 840, 592.5);
    g_work = converter.WorkUsed();
    return report.CloseAndGetBuffer().GetLength();
}

std::size_t ConvertWithRsvg(const std::filesystem::path& file) {
    const std::string out = file.string() + ".rsvg.pdf";
    const std::string in = file.string();
    const char* argv[] = {"rsvg-convert", "-f", "pdf", "-o", out.c_str(), in.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    return std::filesystem::file_size(out);
}

template <std::size_t (*Convert)(const std::filesystem::path&)>
void Measure(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    const auto& file = DrawingFile(elements);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = Convert(file);
        benchmark::DoNotOptimize(bytes);
    }
    if (bytes == 0) state.SkipWithError("conversion failed");
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}

void BM_Converter(benchmark::State& state) {
    g_stopped = false;
    Measure<ConvertWithOurs>(state);
    // Drawings up to some 18,000 elements are drawn whole within their
    // budget of work (10,000 elements: 70 million units, a quarter of them
    // for the characters of their labels laid out and written); those of
    // 30,000 and 100,000 elements ask more than the largest budget and are
    // drawn until that runs out (whole = 0), about their first 18,000
    // elements.
    state.counters["work"] = g_work;
    state.counters["whole"] = g_stopped ? 0 : 1;
}
void BM_RsvgConvert(benchmark::State& state) { Measure<ConvertWithRsvg>(state); }

} // namespace

BENCHMARK(BM_Converter)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RsvgConvert)->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    wxInitializer init;
    bench::TakeAllowanceScale(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / fmt::format("bench_svg_{}", getpid()),
                                ignored);
    return 0;
}
