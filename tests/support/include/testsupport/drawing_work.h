#pragma once
// The calibration of what drawing work costs (aquacommon/svg/svg_work.h):
// drawings each made of one kind of work, large enough that any budget of
// work stops them, and the processor time each reader of drawings takes
// with one of them until its budget runs out. At honest prices every row
// costs about the same time per unit of budget; a kind whose time per unit
// stands out is priced too low. bench_svg_work prints the table for
// drawings at the cap of the budget; the calibration test holds each row
// under a ceiling at a smaller budget.
//
// The readers are measured as they read a drawing from outside: the
// report's (its values put in, converted onto a page, the document written
// out) and the views' (read, canvas and texts, and painted twice). Each
// measurement runs in a child process of its own.
#include <aquagui/views/svg_renderer.h>

#include <aquacommon/replacement.h>
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_bounds.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>
#include <aquacommon/svg/svg_work.h>
#include <aquacommon/work_meter.h>
#include <aquacommon/xml_parse.h>

#include <testsupport/hostile_drawings.h>

#include <fmt/format.h>

#include <wx/base64.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport::work {

/// A drawing of one kind of work: the content of a root "svg" element of
/// 1000 x 1000 units, and the values (id, text) its texts show.
struct Kind {
    std::string name;
    std::string body;
    std::vector<std::pair<std::string, std::string>> values;
};

using testsupport::hostile::Fanout;

/// `count` copies of `text`.
inline std::string Times(int count, const std::string& text) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

/// A picture of width x height pixels of one colour, as the base64 text of a PNG.
inline std::string PngText(int width, int height) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryOutputStream out;
    wxImage(width, height, true).SaveFile(out, wxBITMAP_TYPE_PNG);
    wxMemoryBuffer bytes(out.GetSize());
    out.CopyTo(bytes.GetWriteBuf(out.GetSize()), out.GetSize());
    bytes.UngetWriteBuf(out.GetSize());
    return std::string(wxBase64Encode(bytes).utf8_str());
}

/// One drawing for each kind of work a drawing can ask of its readers.
inline std::vector<Kind> Kinds() {
    namespace h = testsupport::hostile;
    std::vector<Kind> kinds;
    auto add = [&](std::string name, std::string body, std::vector<std::pair<std::string, std::string>> values = {}) {
        kinds.push_back(Kind{std::move(name), std::move(body), std::move(values)});
    };
    std::string smallShapes = "<g id='l0'>";
    for (int i = 0; i < 1000; ++i)
        smallShapes += fmt::format("<rect x='{}' y='{}' width='3' height='3'/>", i % 33 * 30, i / 33 * 30);
    add("small shapes", Fanout(smallShapes + "</g>", 4));
    // What a plant overview holds: a group of pieces of a plant.
    const std::string style = "<style>.pipe{fill:none;stroke:#234;stroke-width:2}</style>";
    const std::string pieces =
        "<rect x='1' y='1' width='12' height='9' rx='2' fill='#cde' stroke='#234'/>"
        "<circle cx='19' cy='5' r='4' fill='#fc3' stroke='#234' stroke-width='1.5'/>"
        "<ellipse cx='19' cy='14' rx='4' ry='2' style='fill:#8ac;stroke:none'/>"
        "<line x1='0' y1='12' x2='14' y2='12' stroke='#234' stroke-width='0.8'/>"
        "<polyline points='0,16 4,18 8,16 12,18' fill='none' stroke='#080' stroke-dasharray='2,1'/>"
        "<polygon points='22,18 26,20 22,22' fill='#234'/>"
        "<path class='pipe' d='M 14 6 C 16 2 18 2 20 6 S 24 10 26 6'/>"
        "<path d='M 2 20 a 3 3 0 1 0 6 0 a 3 3 0 1 0 -6 0 z M 4 20 h 2 v 1 h -2 z' fill-rule='evenodd' fill='#f80'/>"
        "<rect x='10' y='19' width='6' height='4' fill='#fff' stroke='#999' stroke-width='0.5'/>";
    add("plant groups", Fanout(style + "<g id='l0' transform='translate(5 5)'>" + pieces +
                                   "<text x='7' y='27' font-size='6' text-anchor='middle'>P1</text></g>",
                               6));
    // The same, each group of its own in a large drawing: a tree too large
    // for the processor's caches, every node read from memory.
    std::string large = style;
    for (int g = 0; g < 4000; ++g)
        large += fmt::format("<g transform='translate({} {})'>", 5 + g % 40 * 24.8, 5 + g / 40 % 40 * 24.8) + pieces +
                 fmt::format("<text x='7' y='27' font-size='6' text-anchor='middle'>P{}</text></g>", g);
    add("a large drawing", large);
    add("shapes over the drawing",
        Fanout("<rect id='l0' width='1000' height='1000' fill='#f00' fill-opacity='0.01'/>", 7));
    std::string strokedPaths = "<g id='l0'>";
    for (int i = 0; i < 1000; ++i)
        strokedPaths += fmt::format("<path fill='none' stroke='#000' d='M{} {}l3 0l0 3l-3 0l1 -1l1 1'/>", i % 33 * 30,
                                    i / 33 * 30);
    add("stroked paths", Fanout(strokedPaths + "</g>", 4));
    std::string longPath = "M0 0";
    for (int i = 0; i < 20000; ++i) longPath += fmt::format(" L{} {}", i % 997, i * 7 % 991);
    add("path commands", Fanout("<path id='l0' fill='none' stroke='#000' d='" + longPath + "'/>", 4));
    // The longest path data an element may have, of the shortest commands:
    // a path too large for the processor's caches.
    add("one long path", h::LongPath(aquacommon::svg::kMaxPathData, 100));
    // The same, neither filled nor stroked (its stroke misspelt): nothing of
    // it is painted, but its data are there at every reference.
    add("unpainted paths", h::UnpaintedPath(aquacommon::svg::kMaxPathData, 100));
    add("curves", Fanout("<path id='l0' fill='none' stroke='#000' d='M0 500" +
                             Times(100, " c300 900 600 -900 900 0 s-300 900 -900 0") + "'/>",
                         5));
    add("long dash lists", Fanout("<line id='l0' x2='10' stroke='#000' stroke-dasharray='" + Times(5000, "1 ") +
                                      "'/>",
                                  6));
    add("dashed strokes", Fanout("<path id='l0' fill='none' stroke='#000' stroke-width='3' stroke-dasharray='0.5' "
                                 "d='M0 0L1000 1000M0 1000L1000 0'/>",
                                 7));
    std::string texts = "<g id='l0'>";
    for (int i = 0; i < 100; ++i)
        texts += fmt::format("<text x='{}' y='{}' font-size='8'>ab</text>", i % 10 * 100, 10 + i / 10 * 100);
    add("texts", Fanout(texts + "</g>", 6));
    std::string runs = "<text id='l0' x='0' y='100' font-size='8'>";
    for (int i = 0; i < 100; ++i) runs += "<tspan fill='#00f'>a</tspan>b";
    add("runs", Fanout(runs + "</text>", 6));
    add("long texts", Fanout("<text id='l0' x='0' y='100' font-size='8'>" + Times(400, "abcdefghij") + "</text>", 6));
    add("font loads", h::FontSwitches(100000));
    std::string families;
    for (int i = 0; i < 2000; ++i)
        families += fmt::format("<text x='10' y='{}' font-size='{}' font-family='{}'>a</text>", 10 + i % 900,
                                8 + i % 500, fmt::format("q{},r{},s{},t{},u{},v{},w{},x{},y{}", i, i, i, i, i, i, i, i, i));
    add("family lists", families);
    add("class rules", h::LongClassList(5000, 100000));
    add("class values", Fanout("<style>.c{display:" + std::string(4096, 'x') + ";font-size:" +
                                   std::string(4096, '1') + ";fill:#" + std::string(4096, 'f') +
                                   "}</style><g id='l0' class='c'/>",
                               7));
    add("style attributes", Fanout("<g id='l0' style='" + Times(500, "a:b;") + "'/>", 7));
    add("long values", Fanout("<rect id='l0' width='10' height='10' fill='" + std::string(20000, 'x') +
                                  "' style='stroke:" + std::string(20000, 'y') + "'/>",
                              6));
    std::string attributes = "<g id='l0'";
    for (int i = 0; i < 250; ++i) attributes += fmt::format(" a{}='1'", i);
    add("attributes", Fanout(attributes + "/>", 7));
    add("transform lists", Fanout("<g id='l0' transform='" + Times(400, "translate(0) ") + "'/>", 7));
    add("switches", h::SwitchLanguages(20000, 100000));
    add("skipped children", h::SkippedChildren(1000, 5));
    add("use fan-out", Fanout("<g id='l0'/>", 8));
    add("gradients", Fanout("<linearGradient id='g'><stop stop-color='red'/><stop offset='1' stop-color='blue'/>"
                            "</linearGradient><rect id='l0' x='10' y='10' width='20' height='20' fill='url(#g)'/>",
                            7));
    std::string clipPath = h::CrossingClip(200);
    clipPath = clipPath.substr(6, clipPath.find("</defs>") - 6); // the clip path itself
    add("clips", Fanout(clipPath + "<path id='l0' d='M0 0 L10 0 L5 10z' clip-path='url(#c)'/>", 6));
    std::string star = h::StarUnderClip(101);
    const std::size_t starClip = star.find("</defs>");
    add("fills under clips", Fanout(star.substr(6, starClip - 6) + "<path id='l0'" + star.substr(starClip + 12), 6));
    add("pictures", Fanout("<image id='l0' width='100' height='100' xlink:href='data:image/png;base64," +
                               PngText(256, 256) + "'/>",
                           6));
    add("text replacement", h::NestedIds("v", 200, 20000) + "<text id='v'>x</text>", {{"v", "12.5"}});
    return kinds;
}

/// The drawing of a kind as a document of 1000 x 1000 units; with `padding`
/// characters of description besides, which give it a larger budget.
inline std::string Document(const Kind& kind, std::size_t padding = 0) {
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='1000' "
           "height='1000'>" +
           (padding ? "<desc>" + std::string(padding, 'p') + "</desc>" : std::string()) + kind.body + "</svg>";
}

/// The description that brings a drawing of a kind to the largest budget.
inline std::size_t CapPadding() {
    const aquacommon::WorkRate& rate = aquacommon::svg::kDrawingWork;
    return static_cast<std::size_t>((rate.cap - rate.base) / rate.perByte) + 1;
}

/// What one reader took with one drawing.
struct Measure {
    bool done = false; ///< the child measured (and did not die)
    double seconds = 0; ///< processor seconds of the reading
    double units = 0;   ///< units charged to the drawing's budget
    double budget = 0;
    long peakKiB = 0;
};

inline double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// Runs `reading` in a child process with at most `cpuSeconds` of processor
/// time; it fills the measure, which comes back through a pipe.
inline Measure InChild(const std::function<void(Measure&)>& reading, unsigned cpuSeconds) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const rlimit cpu{cpuSeconds, cpuSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
        Measure measure;
        reading(measure);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        measure.peakKiB = usage.ru_maxrss;
        measure.done = true;
        [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &measure, sizeof measure);
        _exit(0);
    }
    close(pipeEnds[1]);
    Measure measure;
    if (child > 0 && read(pipeEnds[0], &measure, sizeof measure) != sizeof measure) measure = Measure{};
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return measure;
}

class NoTranslation : public ITranslationProvider {
public:
    std::string Translate(const std::string&) const override { return {}; }
};

/// A report page without page header.
class Page : public DelvarisReport {
public:
    Page() : DelvarisReport(Config(), Translations()) {}
    void Header() override {}

private:
    static DelvarisReportConfig Config() {
        DelvarisReportConfig config;
        config.orientation = wxPORTRAIT;
        return config;
    }
    static const NoTranslation& Translations() {
        static const NoTranslation none;
        return none;
    }
};

inline SvgGraphicInfo<FileLoadPolicy>::Mappings MappingsOf(const Kind& kind) {
    SvgGraphicInfo<FileLoadPolicy>::Mappings mappings;
    for (const auto& [id, value] : kind.values)
        mappings.push_back(
            std::make_shared<StaticReplaceMapping>(wxString::FromUTF8(id), wxString::FromUTF8(value)));
    return mappings;
}

/// The report's reading of the drawing `file` (in `folder`) with the budget
/// `rate` gives it: its values put in, converted into a rectangle of a page,
/// the document written.
inline void ReportReading(const std::string& file, const std::string& folder, const Kind& kind,
                          const aquacommon::WorkRate& rate, Measure& measure) {
    SvgGraphicInfo<FileLoadPolicy> graphic(file, folder, "iso", MappingsOf(kind));
    graphic.ResetWorkingDocument();
    wxXmlNode* root = graphic.GetWorkingDocument().GetRoot();
    if (!root) return;
    const double start = ProcessorSeconds();
    const std::size_t bytes = aquacommon::svg::DrawingBytes(root);
    aquacommon::WorkMeter meter(bytes, rate);
    meter.Charge(aquacommon::svg::kWorkPerCharacter * static_cast<double>(bytes));
    graphic.ReplaceTexts(root, &meter);
    Page page;
    page.AddPage();
    page.SetXY(20, 30);
    SvgToPdfConverter converter;
    converter.SetWorkMeter(&meter);
    converter.ConvertSvgToPdf(root, &page, 0, 0, 100, 80);
    page.CloseAndGetBuffer();
    measure.seconds = ProcessorSeconds() - start;
    measure.units = meter.Used();
    measure.budget = meter.Budget();
}

/// The views' reading of the drawing `file` (in `folder`): read with the
/// budget `rate` gives it, then painted twice at its own size.
inline void ViewReading(const std::string& file, const std::string& folder, const Kind& kind,
                        const aquacommon::WorkRate& rate, Measure& measure) {
    const SvgGraphicInfo<FileLoadPolicy> graphic(file, folder, "iso", MappingsOf(kind));
    const double start = ProcessorSeconds();
    auto owned = std::make_unique<SvgParser>(rate);
    SvgParser& parser = *owned;
    std::unique_ptr<SvgParserBase> holder = std::move(owned);
    SvgRenderer<FileLoadPolicy> renderer(graphic, holder);
    for (int paint = 0; paint < 2; ++paint) {
        const wxSize size = renderer.GetDrawableMinSize();
        if (size.x <= 0 || size.y <= 0) break;
        wxImage image(size.x, size.y);
        std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(image));
        renderer.DrawOnContext(context.get());
    }
    measure.seconds = ProcessorSeconds() - start;
    measure.units = parser.WorkUsed();
    measure.budget = parser.WorkBudget();
}

} // namespace testsupport::work
