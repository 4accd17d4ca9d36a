#pragma once
// The calibration of the report's prices (aquacommon/report/report_work.h):
// for each kind of work the report's walk charges, a part made of that work
// alone, repeated until its meter runs out, walked by the report and
// written. Each reading runs in a child process of its own and gives the
// processor time of the report (set-up, walk and document written) and
// the units it was charged. The time a unit costs between two readings at
// two budgets (the slope) leaves out what a report costs whatever its
// part holds (fonts, logos, the disclaimer, the file's end).
//   tests: ReportWork.DISABLED_EveryKindOfWorkCostsAboutWhatItIsCharged
//   bench: bench_report_work prints the table
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/report/report_work.h>
#include <aquacommon/work_meter.h>

#include <testsupport/paths.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

namespace testsupport::reportwork {

/// One kind of work: the element (or elements) that repeated make a part of
/// it alone, and the price it mostly pays.
struct Row {
    std::string name;
    std::string unit;  ///< the report's elements of one repeat
    std::string price; ///< what is charged for it, by name
    /// Its messages are printed in a language whose letters no installed
    /// font has (NoFontFormatter), not as the catalogue has them.
    bool noFontMessages = false;
    /// The headers' long and short titles, where not the plain ones.
    std::string titles = {};
};

/// A text of `length` letters in words of one to ten, the same every time.
inline std::string Words(std::size_t length, unsigned seed = 1) {
    std::string text;
    text.reserve(length + 11);
    unsigned state = seed;
    const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    while (text.size() < length) {
        for (unsigned i = 1 + next() % 10; i > 0; --i) text += static_cast<char>('a' + next() % 26);
        text += ' ';
    }
    text.resize(length);
    return text;
}

/// Letters each with a run of combining marks (Latin and Devanagari, with
/// joiners), `length` of them drawn at random with no blank between them,
/// the same every time: each mark is a glyph placed on its own.
inline std::string Combining(std::size_t length, unsigned seed = 1) {
    static const char* const pieces[] = {
        "a",        "e",        "\xcc\x81",     "\xcc\x82",     "\xcc\x83",     "\xcc\x84",
        "\xcc\xa3", "\xcd\x85", "\xe0\xa4\x95", "\xe0\xa5\x8d", "\xe0\xa4\xb7", "\xe2\x80\x8d"};
    std::string text;
    unsigned state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        text += pieces[(state >> 16) % (sizeof pieces / sizeof *pieces)];
    }
    return text;
}

/// Letters of scripts no installed font has (Han, Thai, Ethiopic, Hangul,
/// Tamil), `length` of them drawn at random with no blank between them,
/// the same every time, and with `marks` combining marks and joiners among
/// them: the text library draws each such letter as a box of its code.
inline std::string NoFont(std::size_t length, unsigned seed = 1, bool marks = false) {
    static const char* const pieces[] = {"\xe4\xb8\x80", "\xe4\xb8\xad", "\xe0\xb8\x81", "\xe1\x88\x80", "\xea\xb0\x80",
                                         "\xe0\xae\x95", "\xcc\x81",     "\xcc\xa3",     "\xe2\x80\x8d", "a"};
    const unsigned choices = marks ? sizeof pieces / sizeof *pieces : 6;
    std::string text;
    unsigned state = seed * 2654435761u + 7;
    for (std::size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        text += pieces[(state >> 16) % choices];
    }
    return text;
}

inline std::string Repeat(const std::string& unit, int times) {
    std::string text;
    text.reserve(unit.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

inline std::vector<Row> Rows() {
    const std::string pass = R"(<diagram type="pass" x="10" y="40" width="135">)"
                             R"(<parameter name="stage.count" value="3"/>)"
                             R"(<parameter name="throttling.perm" value="true"/>)"
                             R"(<parameter name="booster" value="true"/><parameter name="booster.stage" value="2"/>)"
                             R"(<parameter name="erd.type" value="TURBO"/><parameter name="erd.bp.stage" value="3"/>)"
                             R"(</diagram>)";
    const std::string uf = R"(<diagram type="uf_design" x="10" y="40" width="100">)"
                           R"(<parameter name="feed" value="120" unit="m3/h"/>)"
                           R"(<parameter name="bw" value="35" unit="m3/h"/>)"
                           R"(<parameter name="treated" value="110" unit="m3/h"/>)"
                           R"(<parameter name="acid" value="HCl"/><parameter name="acidtank" value="2" unit="m3"/>)"
                           R"(</diagram>)";
    return {
        {"elements", R"(<x a="1"/>)", "element"},
        {"attribute characters", R"(<x a=")" + Repeat("a", 2000) + R"("/>)", "element, character"},
        {"pages", "<page/>", "page"},
        {"cells", R"(<cell width="30" height="5" ln="1">12.5</cell>)", "cell, cell character"},
        {"cell characters", R"(<cell width="30" height="5" ln="1">)" + Words(4000) + "</cell>",
         "cell, character, cell character"},
        {"markup nodes", R"(<xmlcell width="270">)" + Repeat("<i/>", 2000) + "</xmlcell>", "markup node"},
        {"shaped text", R"(<xmlcell width="270">)" + Words(20000, 7) + "</xmlcell>",
         "markup node, character, shaped byte, line"},
        {"combining marks", R"(<xmlcell width="270">)" + Combining(2000, 3) + "</xmlcell>",
         "markup node, character, shaped byte, line, positioned glyph"},
        {"marks in cells",
         R"(<cell width="68" height="5">)" + Combining(600, 11) + R"(</cell><cell width="52" height="5">)" +
             Combining(600, 12) + R"(</cell><cell width="157" height="5" align="right" ln="1">1.5</cell>)",
         "cell, character, cell character, positioned glyph"},
        // Latin and Hebrew by turns in an appendix's row: a run a letter, each
        // cell's text measured to be cut to its width.
        {"runs in cells",
         R"(<cell width="68" height="5">)" + Repeat("a\xd7\x90", 20) + R"(</cell><cell width="52" height="5">)" +
             Repeat("b\xd7\x91", 15) + R"(</cell><cell width="157" height="5" align="right" ln="1">)" +
             Repeat("c\xd7\x92", 40) + "</cell>",
         "cell, character, cell character, cell run"},
        // Soft hyphens have no width but where a line breaks: a cell of them
        // is measured whole.
        {"soft hyphens in cells", R"(<cell width="30" height="5" ln="1">x)" + Repeat("\xc2\xad", 4095) + "</cell>",
         "cell, character, cell character, positioned glyph"},
        // Latin and Hebrew by turns (a module's name in its headings): a
        // run a word or a letter.
        {"two directions in lines", R"(<xmlcell width="270"><b>)" + Repeat("a\xd7\x90 ", 2000) + "</b></xmlcell>",
         "markup node, character, shaped byte, line, line run"},
        {"two directions by letters in lines", R"(<xmlcell width="270">)" + Repeat("a\xd7\x90", 3000) + "</xmlcell>",
         "markup node, character, shaped byte, line, line run"},
        {"missing glyphs", R"(<xmlcell width="270">)" + NoFont(2000, 5) + "</xmlcell>",
         "markup node, character, shaped byte, line, missing glyph"},
        {"missing glyphs, cells", R"(<cell width="157" height="5" ln="1">)" + NoFont(400, 9) + "</cell>",
         "cell, character, cell character, missing glyph"},
        {"lines", R"(<xmlcell width="270">)" + Repeat("ab<br/>", 500) + "</xmlcell>", "markup node, line"},
        {"table cells",
         R"(<xmlcell width="270"><table>)" + Repeat("<tr>" + Repeat("<td>1.5</td>", 8) + "</tr>", 200) +
             "</table></xmlcell>",
         "markup node, table cell, line"},
        {"diagrams", "<page/>" + pass, "diagram, parameter"},
        {"pictures", "<page/>" + uf, "picture, parameter"},
        {"drawings",
         R"(<page/><plantoverview_xml filename="plant.svg" stepid="1" x="0" y="30" w="270" h="150">)"
         R"(<replacement element="T_FEED" value="120.5 m3/h"/></plantoverview_xml>)",
         "drawing"},
        {"messages", R"(<notes mtype="ROCC" flags1="-1" flags2="-1"/>)", "message, shaped byte"},
        // Pages under a long and a short title of one kind each.
        {"letters in titles", "<page/>", "page, title character", false, Words(4096)},
        {"zero-width blanks in titles", "<page/>", "page, title character", false,
         "x" + Repeat("\xe2\x80\x8b", 5000)},
        {"runs in titles", "<page/>", "page, title character, title run", false, Repeat("a\xd7\x90 ", 2000)},
        {"stacked marks in titles", "<page/>", "page, title character, title glyph", false,
         "a" + Repeat("\xcc\x81", 100000)},
        {"marks in titles", "<page/>", "page, title character, title run, title glyph, missing glyph", false,
         Combining(600, 13)},
        {"missing glyphs in titles", "<page/>", "page, title character, title run, missing glyph", false, NoFont(600, 3)},
        {"missing glyphs, messages", R"(<notes mtype="ROCC" flags1="-1" flags2="-1"/>)",
         "message, shaped byte, missing glyph", true},
    };
}

/// The pages of a document the report wrote: the count of the page tree the
/// last revision's catalogue names. The PDF layer appends a revision that
/// writes each page object again (and the outline has a count of its own),
/// so neither the page objects nor the counts in the file can be added up.
inline int PdfPages(const std::string& pdf) {
    // The object that `key` in `text` refers to (as "/Root 3418 0 R"
    // does), as the last revision defines it.
    const auto object = [&](const std::string& text, const char* key) -> std::string {
        const std::size_t from = text.find(key);
        if (from == std::string::npos) return {};
        const long number = std::strtol(text.c_str() + from + std::strlen(key), nullptr, 10);
        const std::size_t defined = pdf.rfind("\n" + std::to_string(number) + " 0 obj");
        if (defined == std::string::npos) return {};
        return pdf.substr(defined, pdf.find("endobj", defined) - defined);
    };
    const std::size_t trailer = pdf.rfind("trailer");
    if (trailer == std::string::npos) return 0;
    const std::string tree = object(object(pdf.substr(trailer), "/Root "), "/Pages ");
    const std::size_t count = tree.find("/Count ");
    return count == std::string::npos ? 0 : std::atoi(tree.c_str() + count + 7);
}

/// What a reading came to, as the child tells it.
struct Measure {
    bool done = false;
    bool cut = false;        ///< the part's meter ran out (what the rows are made for)
    bool overTime = false;   ///< by its ceiling of processor time
    bool overMemory = false; ///< by its ceiling of memory
    double units = 0;        ///< the part's budget, all charged when cut
    double seconds = 0;      ///< processor time of the report, every thread
    long peakKiB = 0;
    int pages = 0;
};

/// The rate of a reading: a budget of `units` whatever the part's size, the
/// report's ceilings beneath it.
inline aquacommon::WorkRate RateOf(double units) {
    const aquacommon::WorkRate& r = aquacommon::report::kReportWork;
    return {0, units, units, r.unitSeconds, r.ceilingSeconds, r.unitBytes};
}

class NoTranslation : public ITranslationProvider {
public:
    std::string Translate(const std::string&) const override { return {}; }
};

class PlainFormatter : public MessageTextFormatter {
public:
    std::string Format(const std::string&, const std::string& text, const std::string&) override { return text; }
};

/// Each message as a language no installed font has prints it: letters of
/// such scripts (NoFont), `perCharacter` of them for each character of the
/// text it is given (more than one: completed with long values of the
/// project's in them).
class NoFontFormatter : public MessageTextFormatter {
public:
    explicit NoFontFormatter(std::size_t perCharacter = 1) : m_perCharacter(perCharacter) {}
    std::string Format(const std::string&, const std::string& text, const std::string&) override {
        const auto characters = static_cast<std::size_t>(std::count_if(
            text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
        return NoFont(characters * m_perCharacter, static_cast<unsigned>(text.size()));
    }

private:
    std::size_t m_perCharacter;
};

inline double ProcessSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

/// The part of the row for a budget of `units`: enough repeats to spend it
/// at the row's cheapest, read into a tree before the clock starts.
inline std::unique_ptr<wxXmlDocument> PartOf(const Row& row, double units) {
    // No repeat costs less than 48 units (an element), none of those that
    // draw less than 1,500, nor less than 4 units for each of its
    // characters: the part holds what the budget may buy, and a little more.
    const double least = row.name == "elements" ? 48 : std::max(1500.0, 4 * static_cast<double>(row.unit.size()));
    const int repeats = static_cast<int>(std::ceil(units / least * 1.1)) + 1;
    std::string xml = R"(<report><reportpart module="ROCC" bytes="0"/><projecttype>ROCC</projecttype>)";
    xml += R"(<projecttitle>ROCC</projecttitle><page/><setxy x="10" y="33"/>)";
    xml.reserve(xml.size() + row.unit.size() * static_cast<std::size_t>(repeats) + 10);
    for (int i = 0; i < repeats; ++i) xml += row.unit;
    xml += "</report>";
    auto document = std::make_unique<wxXmlDocument>();
    wxStringInputStream in(wxString::FromUTF8(xml));
    if (!document->Load(in)) return nullptr;
    return document;
}

/// The reading of `row` at a budget of `units`, in this process, in `dir`
/// (the drawings' file stands in its folder "data").
inline Measure Read(const Row& row, double units, const std::filesystem::path& dir) {
    Measure m;
    std::filesystem::current_path(dir);
    std::unique_ptr<wxXmlDocument> part = PartOf(row, units);
    if (!part) return m;
    DelvarisReportConfig config;
    config.longTitle = wxS("Desalination plant North - seawater reverse osmosis");
    config.shortTitle = wxS("Calibration");
    if (!row.titles.empty()) config.longTitle = config.shortTitle = wxString::FromUTF8(row.titles);
    config.unitSystem = wxS("METRIC");
    config.projectTitle = wxS("Desalination North");
    config.resourceDirectory = wxString::FromUTF8(testsupport::Fixture("report").string());
    config.font = {wxS("UTF"), wxS("DejaVu Sans")};
    if (row.noFontMessages)
        config.messageFormatter = std::make_unique<NoFontFormatter>();
    else
        config.messageFormatter = std::make_unique<PlainFormatter>();
    config.diagramFactory = std::make_unique<DelvarisReportDiagramFactory>();
    config.workRate = RateOf(units);
    NoTranslation provider;
    const double start = ProcessSeconds();
    {
        DelvarisReport report(std::move(config), provider);
        const wxMemoryOutputStream& out = report.CreateReport(part->GetRoot());
        m.seconds = ProcessSeconds() - start;
        const std::string pdf(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength());
        m.pages = PdfPages(pdf);
        m.done = out.GetLength() > 0;
        // AQUA_REPORT_WORK_KEEP names a file to keep the report in, to look at.
        if (const char* keep = std::getenv("AQUA_REPORT_WORK_KEEP"); keep && *keep)
            if (FILE* file = std::fopen(keep, "wb")) {
                std::fwrite(pdf.data(), 1, pdf.size(), file);
                std::fclose(file);
            }
        for (const DelvarisReport::CutPart& cut : report.CutParts()) {
            m.cut = true;
            m.overTime = cut.reason.find("processor time") != std::string::npos;
            m.overMemory = cut.reason.find("memory") != std::string::npos;
        }
    }
    m.units = units;
    return m;
}

/// Read in a child process with at most `cpuSeconds` of processor time,
/// after the drawings' file is put in place; not done when the child failed.
inline Measure InChild(const Row& row, double units, unsigned cpuSeconds) {
    char folder[] = "/tmp/aqua-report-work-XXXXXX";
    if (!mkdtemp(folder)) return {};
    const std::filesystem::path dir(folder);
    std::error_code error;
    std::filesystem::create_directories(dir / "data", error);
    std::filesystem::copy_file(testsupport::Fixture("report/plant/svg/plant.svg"), dir / "data" / "plant.svg", error);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    std::fflush(nullptr);
    malloc_trim(0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const rlimit cpu{cpuSeconds, cpuSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
        wxLog::EnableLogging(false);
        Measure m;
        try {
            m = Read(row, units, dir);
        } catch (...) {
            m.done = false;
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        m.peakKiB = usage.ru_maxrss;
        [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &m, sizeof m);
        _exit(0);
    }
    close(pipeEnds[1]);
    Measure m;
    if (child > 0 && read(pipeEnds[0], &m, sizeof m) != sizeof m) m = Measure{};
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    std::filesystem::remove_all(dir, error);
    return m;
}

/// The processor time a unit took between two readings; NaN when one of
/// them was not done or not cut.
inline double Slope(const Measure& lower, const Measure& upper) {
    if (!lower.done || !upper.done || !lower.cut || !upper.cut || !(upper.units > lower.units)) return std::nan("");
    return (upper.seconds - lower.seconds) / (upper.units - lower.units);
}

} // namespace testsupport::reportwork
