// The report pipeline's stylesheet step on project XML of 1 MB per part,
// with the report stylesheets installed with the data:
//   BM_OnePart           one part on the calling thread (tree -> the
//                        stylesheet's document -> transform -> result
//                        tree), the XSLT step;
//   BM_Xsltproc          xsltproc on the same stylesheet and the same text;
//   BM_ProjectText/own   a part's project tree written as text by the
//                        writer the report once handed its stylesheets;
//                        /toolkit: the same bytes through
//                        wxXmlDocument::Save into memory;
//   BM_EightPartsSerial  the general part and seven module parts one after
//                        the other on the calling thread;
//   BM_EightPartsParallel  the same eight parts through GetAsXml, one task
//                        each, merged into one report tree.
// Each run is timed until its result trees exist; freeing them is timed apart.
// With --host-allocator the whole run uses the example host's allocator
// setting instead of glibc's defaults.
// Figures per run: real time (manual), cpu_ms (CPU time of the whole process,
// all threads; for xsltproc that of the child processes), faults (minor page
// faults: memory touched for the first time) and the machine's load average
// when the benchmark started, free_ms (freeing the result trees).
#include <aquacommon/report/project_data_to_xml_converter.h>

#include "report/xml_text.h"

#include <benchmark/benchmark.h>
#include <testsupport/paths.h>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

namespace {

using Input = ProjectDataToXmlConverter::Input;
constexpr int kModuleParts = 7;

const std::filesystem::path& SheetDir() {
    static const std::filesystem::path dir = testsupport::SourceDir() / "data" / "report";
    return dir;
}

testsupport::TempDir& Dir() {
    static testsupport::TempDir dir;
    return dir;
}

/// A module's project data of about `bytes`: system values, two passes with
/// stages, and a long list of result details.
std::string ProjectXml(const std::string& module, size_t bytes) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<delvaris><project id=\"1\"><details>";
    auto detail = [&](const std::string& cls, const std::string& name, const char* type, const char* unit,
                      const std::string& value) {
        xml += fmt::format("<detail class=\"{}\" name=\"{}\" type=\"{}\" unit=\"{}\" value=\"{}\" rangeflag=\"0\"/>",
                           cls, name, type, unit, value);
    };
    detail("project", "mtype", "string", "n/a", module);
    detail("project", "title", "string", "n/a", "Module " + module);
    detail("project", "prj.no", "string", "n/a", "P-17");
    detail("system", "feed.flow", "double", "m3/h", "110");
    detail("system", "recovery", "double", "%", "85");
    detail("messages", "flags1", "long", "n/a", "5");
    for (unsigned i = 0; xml.size() < bytes - 2000; ++i)
        detail("result", fmt::format("value{:05}", i), i % 3 ? "double" : "long", i % 2 ? "m3/h" : "bar",
               fmt::format("{:.4f}", 12.5 + (i * 37 % 1000) / 7.0));
    xml += "</details><passes>";
    for (int pass = 1; pass <= 2; ++pass) {
        xml += fmt::format("<pass id=\"{}\"><details>", pass);
        detail("diagram", "erd.type", "string", "n/a", "TURBO");
        xml += "</details><stages>";
        for (int stage = 1; stage <= 3; ++stage) {
            xml += fmt::format("<stage id=\"{}\"><details>", stage);
            detail("stage", "vessels", "long", "n/a", "6");
            detail("stage", "feed.flow", "double", "m3/h", "48.8");
            xml += "</details></stage>";
        }
        xml += "</stages></pass>";
    }
    return xml + "</passes></project></delvaris>\n";
}

const std::string& Xml() {
    static const std::string xml = ProjectXml("RO", 1u << 20);
    return xml;
}

wxXmlNode* Tree() {
    wxXmlDocument document;
    wxStringInputStream in(wxString::FromUTF8(Xml()));
    if (!document.Load(in)) std::abort();
    return document.DetachRoot();
}

/// A part's tree as text, as a file for xsltproc.
const std::filesystem::path& XmlFile() {
    static const std::filesystem::path path = [] {
        wxXmlDocument document;
        document.SetRoot(Tree());
        const auto file = Dir().File("project.xml");
        if (!document.Save(wxString::FromUTF8(file.string()), 2)) std::abort();
        return file;
    }();
    return path;
}

double CpuSeconds(int who, bool system = false) {
    rusage usage{};
    getrusage(who, &usage);
    const timeval& t = system ? usage.ru_stime : usage.ru_utime;
    return t.tv_sec + t.tv_usec / 1e6;
}

double MinorFaults(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_minflt);
}

/// Times one run of `run` after `prepare` (not timed): wall time as the
/// iteration time, CPU time of `who` into cpu_ms, its page faults into faults.
/// The clock stops when the run has built its result; freeing that result
/// is timed apart, into free_ms.
template <class Prepare, class Run>
void Measure(benchmark::State& state, int who, Prepare prepare, Run run) {
    double user = 0, system = 0, faults = 0, freeing = 0;
    for (auto _ : state) {
        auto prepared = prepare();
        const double userStart = CpuSeconds(who), systemStart = CpuSeconds(who, true);
        const double faultsStart = MinorFaults(who);
        const auto start = std::chrono::steady_clock::now();
        auto built = run(prepared);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        user += CpuSeconds(who) - userStart;
        system += CpuSeconds(who, true) - systemStart;
        faults += MinorFaults(who) - faultsStart;
        benchmark::DoNotOptimize(built);
        built = decltype(built)();
        freeing += std::chrono::duration<double>(std::chrono::steady_clock::now() - end).count();
    }
    state.counters["cpu_ms"] = benchmark::Counter((user + system) * 1000, benchmark::Counter::kAvgIterations);
    state.counters["sys_ms"] = benchmark::Counter(system * 1000, benchmark::Counter::kAvgIterations);
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    state.counters["free_ms"] = benchmark::Counter(freeing * 1000, benchmark::Counter::kAvgIterations);
    double load[3] = {};
    if (getloadavg(load, 3) > 0) state.counters["load1"] = load[0];
}

wxString SheetPath(const char* name) { return wxString::FromUTF8((SheetDir() / name).string()); }

void BM_OnePart(benchmark::State& state) {
    Measure(
        state, RUSAGE_SELF, [] { return std::unique_ptr<wxXmlNode>(Tree()); },
        [](std::unique_ptr<wxXmlNode>& tree) {
            return ProjectDataToXmlConverter::ConvertPart(std::move(tree), SheetPath("module_report.xsl"), wxS("iso"),
                                                          wxS("."), -1);
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Xml().size()));
}
BENCHMARK(BM_OnePart)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);

void BM_Xsltproc(benchmark::State& state) {
    const std::string command = "xsltproc --stringparam unitsystem iso --stringparam decsep . --param pagelist -1 '" +
                                (SheetDir() / "module_report.xsl").string() + "' '" + XmlFile().string() +
                                "' > /dev/null";
    Measure(
        state, RUSAGE_CHILDREN, [] { return 0; },
        [&](int) {
            if (std::system(command.c_str()) != 0) std::abort();
            return 0;
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Xml().size()));
}
BENCHMARK(BM_Xsltproc)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);

/// A part's project tree as text: the report's own writer or, with
/// `toolkit`, the toolkit's document writer into memory.
void BM_ProjectText(benchmark::State& state, bool toolkit) {
    const std::unique_ptr<wxXmlNode> tree(Tree());
    size_t bytes = 0;
    Measure(
        state, RUSAGE_SELF, [] { return 0; },
        [&](int) {
            std::string text;
            if (toolkit) {
                wxXmlDocument document;
                document.SetRoot(tree.get());
                wxMemoryOutputStream out;
                const bool saved = document.Save(out, 2);
                document.DetachRoot();
                if (!saved) std::abort();
                text.resize(static_cast<size_t>(out.GetLength()));
                out.CopyTo(text.data(), text.size());
            } else if (!aquacommon::report::AppendXmlDocumentText(*tree, 2, text)) {
                std::abort();
            }
            bytes = text.size();
            return text;
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK_CAPTURE(BM_ProjectText, own, false)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);
BENCHMARK_CAPTURE(BM_ProjectText, toolkit, true)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);

/// The eight project trees of one report: the general one and seven modules.
Input EightParts() {
    Input input;
    input.root = Tree();
    for (int i = 1; i <= kModuleParts; ++i) input.modules.push_back({Tree(), wxString::Format("M%d", i)});
    input.unitSystem = wxS("iso");
    input.decimalSeparator = wxS(".");
    input.xsltDirectory = wxString::FromUTF8(SheetDir().string());
    return input;
}

std::vector<ProjectDataToXmlConverter::ActiveReport> Reports() {
    std::vector<ProjectDataToXmlConverter::ActiveReport> reports;
    for (int i = 1; i <= kModuleParts; ++i) reports.push_back({fmt::format("M{}", i), -1, "module_report.xsl"});
    return reports;
}

void BM_EightPartsSerial(benchmark::State& state) {
    Measure(state, RUSAGE_SELF, EightParts, [](Input& input) {
        std::vector<std::unique_ptr<wxXmlNode>> results;
        results.push_back(ProjectDataToXmlConverter::ConvertPart(
            std::unique_ptr<wxXmlNode>(input.root), SheetPath(ProjectDataToXmlConverter::kGeneralStylesheet),
            input.unitSystem, input.decimalSeparator, -1));
        for (const auto& module : input.modules)
            results.push_back(ProjectDataToXmlConverter::ConvertPart(std::unique_ptr<wxXmlNode>(module.root),
                                                                     SheetPath("module_report.xsl"), input.unitSystem,
                                                                     input.decimalSeparator, -1));
        return results;
    });
    state.counters["parts"] = 1 + kModuleParts;
}
BENCHMARK(BM_EightPartsSerial)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5);

void BM_EightPartsParallel(benchmark::State& state) {
    Measure(state, RUSAGE_SELF, EightParts,
            [](Input& input) { return ProjectDataToXmlConverter(input, Reports()).GetAsXml(); });
    state.counters["parts"] = 1 + kModuleParts;
    state.counters["cores"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_EightPartsParallel)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5);

} // namespace

int main(int argc, char** argv) {
    // --host-allocator: the example host's allocator setting (free heap tops
    // of up to 64 MB kept, see examples/host/main.cpp) instead of glibc's
    // defaults, for the whole run.
    bool hostAllocator = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--host-allocator") continue;
        hostAllocator = true;
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    if (hostAllocator) mallopt(M_TRIM_THRESHOLD, 64 << 20);
    wxInitializer init;
    if (!init.IsOk()) return 2;
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::fprintf(stderr, "load average at start: %.2f %.2f %.2f on %u cores\n", load[0], load[1], load[2],
                     std::thread::hardware_concurrency());
    std::fprintf(stderr, "allocator: %s\n",
                 hostAllocator ? "free heap tops of up to 64 MB kept (the example host's setting)" : "glibc defaults");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
