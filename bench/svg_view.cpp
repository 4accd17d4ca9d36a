// The plant drawing of bench_svg_to_pdf (1,000, 10,000 and 100,000
// elements) as the views show it: read by the views' parser (its canvas
// drawn as the report draws it, its texts and pictures read on top) and
// painted by their renderer onto a picture of the canvas's size, as a panel
// paints. Figures (on standard error): ms per reading (BM_ViewRead, the file
// loaded and parsed) and per paint after the first (BM_ViewPaint). Needs no
// display.
#include <aquagui/views/svg_renderer.h>

#include "bench_drawing.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <fmt/format.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

namespace {

/// The drawing file of one size, written once; removed at the end.
class DrawingFiles {
public:
    ~DrawingFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    const std::filesystem::path& Dir() const { return m_dir; }
    std::string Name(int elements) {
        const std::string name = fmt::format("plant_{}.svg", elements);
        if (m_written.emplace(elements, true).second) {
            std::filesystem::create_directories(m_dir);
            std::ofstream(m_dir / name) << bench::Drawing(elements);
        }
        return name;
    }

private:
    std::filesystem::path m_dir = std::filesystem::temp_directory_path() / fmt::format("bench_svg_view_{}", getpid());
    std::map<int, bool> m_written;
};

DrawingFiles& Files() {
    static DrawingFiles files;
    return files;
}

void Paint(SvgRenderer<FileLoadPolicy>& renderer) {
    const wxSize size = renderer.GetDrawableMinSize();
    wxImage image(size.x, size.y);
    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(image));
    renderer.DrawOnContext(context.get());
}

void BM_ViewRead(benchmark::State& state) {
    const std::string name = Files().Name(static_cast<int>(state.range(0)));
    const std::string dir = Files().Dir().string();
    for (auto _ : state) {
        const SvgGraphicInfo<FileLoadPolicy> graphic(name, dir, "iso", {});
        std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
        SvgRenderer<FileLoadPolicy> renderer(graphic, parser);
        benchmark::DoNotOptimize(renderer.GetDrawableMinSize());
    }
}

void BM_ViewPaint(benchmark::State& state) {
    const SvgGraphicInfo<FileLoadPolicy> graphic(Files().Name(static_cast<int>(state.range(0))), Files().Dir().string(),
                                                 "iso", {});
    std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
    SvgRenderer<FileLoadPolicy> renderer(graphic, parser);
    Paint(renderer); // texts are laid out at the first paint
    for (auto _ : state) Paint(renderer);
}

} // namespace

BENCHMARK(BM_ViewRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewPaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // The readers trace their work on standard output: the figures go to
    // standard error instead, and the trace nowhere.
    std::freopen("/dev/null", "w", stdout);
    wxInitializer init;
    if (!init.IsOk()) return 1;
    wxLog::EnableLogging(false);
    wxInitAllImageHandlers();
    bench::TakeAllowanceScale(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
