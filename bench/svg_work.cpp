// The calibration table of the prices of drawing work
// (aquacommon/svg/svg_work.h): for each kind of work a drawing can ask of
// its readers, a drawing of that kind at the largest budget (16 million
// units plus 128 a byte, at most 128 million: the drawing is padded to
// reach it) read by the report (values put in, converted, the document
// written) and by the views (read, canvas and texts, painted twice), each
// in a process of its own. Figures: the processor seconds until the budget
// ran out, the units charged and what a unit took. At honest prices no row
// takes more than 2 s; a row far above the others is work priced too low.
//   bench_svg_work [NAME...]   only the kinds whose names contain a NAME
//   bench_svg_work --write DIR  writes each kind's drawing (without padding)
//                               to DIR/<kind>.svg, e.g. to measure a price
// Needs no display.
#include <testsupport/drawing_work.h>

#include <wx/init.h>
#include <wx/log.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace work = testsupport::work;

FILE* g_out = stdout;

/// Warms the font configuration and the text library, which the children
/// inherit: their figures are those of a reader that has run before.
void WarmUp(const std::filesystem::path& dir) {
    const work::Kind kind{"warm-up", "<text x='10' y='20'>warm</text><rect width='5' height='5'/>", {}};
    std::ofstream(dir / "warm.svg") << work::Document(kind);
    work::Measure ignored;
    work::ReportReading("warm.svg", dir.string(), kind, aquacommon::svg::kDrawingWork, ignored);
    work::ViewReading("warm.svg", dir.string(), kind, aquacommon::svg::kDrawingWork, ignored);
}

void Row(const char* reader, const work::Measure& m) {
    if (!m.done) {
        std::fprintf(g_out, "  %-7s did not finish within the limit\n", reader);
        return;
    }
    std::fprintf(g_out, "  %-7s %6.2f s  %6.1f M of %5.1f M units  %6.1f ns/unit  %5ld MB\n", reader, m.seconds, m.units / 1e6,
                m.budget / 1e6, m.units > 0 ? m.seconds / m.units * 1e9 : 0.0, m.peakKiB / 1024);
}

} // namespace

int main(int argc, char** argv) {
    wxInitializer toolkit;
    wxLog::EnableLogging(false);
    // The readers trace to standard output: the table goes there alone.
    std::fflush(g_out);
    g_out = fdopen(dup(STDOUT_FILENO), "w");
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    close(quiet);
    wxInitAllImageHandlers();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_svg_work_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    WarmUp(dir);
    const std::vector<std::string> wanted(argv + 1, argv + argc);
    if (!wanted.empty() && wanted.front() == "--write" && wanted.size() == 2) {
        for (const work::Kind& kind : work::Kinds()) {
            std::string name = kind.name;
            for (char& c : name)
                if (c == ' ') c = '_';
            std::ofstream(std::filesystem::path(wanted[1]) / (name + ".svg")) << work::Document(kind);
        }
        std::filesystem::remove_all(dir);
        return 0;
    }
    if (const char* only = std::getenv("AQUA_SVG_WORK_PROFILE")) {
        // One reading in this process, for a profiler: "report" or "view".
        for (const work::Kind& kind : work::Kinds()) {
            if (wanted.empty() || kind.name.find(wanted.front()) == std::string::npos) continue;
            std::ofstream(dir / "drawing.svg") << work::Document(kind, work::CapPadding());
            work::Measure m;
            if (std::string(only) == "report")
                work::ReportReading("drawing.svg", dir.string(), kind, aquacommon::svg::kDrawingWork, m);
            else
                work::ViewReading("drawing.svg", dir.string(), kind, aquacommon::svg::kDrawingWork, m);
            m.done = true;
            Row(only, m);
            break;
        }
        std::filesystem::remove_all(dir);
        return 0;
    }
    std::fprintf(g_out, "kind / reader: processor seconds at the cap, units charged, seconds per unit, peak memory\n");
    for (const work::Kind& kind : work::Kinds()) {
        bool take = wanted.empty();
        for (const std::string& name : wanted) take = take || kind.name.find(name) != std::string::npos;
        if (!take) continue;
        const std::string file = "drawing.svg";
        std::ofstream(dir / file) << work::Document(kind, work::CapPadding());
        std::fprintf(g_out, "%s\n", kind.name.c_str());
        std::fflush(g_out);
        Row("report", work::InChild(
                          [&](work::Measure& m) {
                              work::ReportReading(file, dir.string(), kind, aquacommon::svg::kDrawingWork, m);
                          },
                          60));
        Row("view", work::InChild(
                        [&](work::Measure& m) {
                            work::ViewReading(file, dir.string(), kind, aquacommon::svg::kDrawingWork, m);
                        },
                        60));
        std::fflush(g_out);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
