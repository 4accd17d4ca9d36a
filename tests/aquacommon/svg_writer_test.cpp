// What the document's writer does with a drawing the report reads: it
// writes the document after every reading has ended, so what it will do is
// charged to the drawing's meter when each drawing call is made (a clip
// written again with every call under it, the frames and digits of
// characters no font has), the writer is handed only what was charged (a
// stroke whose dashes were refused is written solid), a long call is made in
// pieces with the clock and the memory read between them, and what the
// writer would write beyond the numbers its readers take never reaches it.
// Each drawing is read as the report reads it (converted into a rectangle
// of a page and at its own size on another, the document written and read
// back) in a child process under a limit of processor time and of address
// space.
#include "svg_test_support.h"

#include <testsupport/address_space.h>
#include <testsupport/allowance_scale.h>
#include <testsupport/hostile_drawings.h>
#include <testsupport/paths.h>

#include <fmt/format.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace svgtest;
namespace hostile = testsupport::hostile;

namespace {

/// Processor seconds for a child process in which the report reads a
/// drawing (60 under the address sanitizer).
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kReadingSeconds = 60;
#else
constexpr unsigned kReadingSeconds = 10;
#endif

/// The root attributes of a drawing of 1000 x 1000 units.
constexpr const char* kSquare = "width='1000' height='1000'";

/// The document's writer left out what it refused, or failed.
bool WriterRefused(const std::set<std::string>& said) {
    for (const std::string& w : said)
        if (w.find("refused") != std::string::npos || w.find("drawing failed") != std::string::npos) return true;
    return false;
}

/// The process's resident memory (of files too, as its peak counts it).
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

/// What the report's reading of a drawing came to.
struct Reading {
    bool drawn = false; ///< both conversions drew, the document was written
    std::set<std::string> said;
    std::filesystem::path pdf;
    /// Processor seconds of the two conversions, and of writing the document.
    double readingSeconds = 0;
    double writingSeconds = 0;
    /// What the process's memory grew by up to the end of the readings,
    /// and the allowance of memory of each reading's meter.
    double grownBytes = 0;
    double memoryAllowance = 0;
    /// The allowance of processor time of each reading's meter.
    double allowance = 0;
};

/// Reads `svg` as the report does (in a child): converted into a rectangle
/// of 100 x 80 mm and, on a second page, at its own size, then the document
/// saved into `dir`; what it cost goes to the standard error.
Reading ReadAsTheReport(const std::string& svg, const testsupport::TempDir& dir) {
    Reading r;
    pdftest::WarningLog log;
    const auto doc = ParseSvg(svg);
    const aquacommon::WorkMeter own(aquacommon::svg::DrawingBytes(doc->GetRoot()), aquacommon::svg::kDrawingWork);
    r.allowance = own.Allowance();
    r.memoryAllowance = own.MemoryAllowance();
    const double startBytes = ResidentBytes();
    const double start = aquacommon::WorkMeter::ThreadSeconds();
    PlainReport report;
    report.AddPage();
    report.SetXY(20, 30);
    SvgToPdfConverter converter;
    bool drawn = converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 80);
    report.AddPage();
    drawn = drawn && converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 0, 0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    r.grownBytes = static_cast<double>(usage.ru_maxrss) * 1024 - startBytes;
    const double read = aquacommon::WorkMeter::ThreadSeconds();
    r.readingSeconds = read - start;
    const std::vector<std::string> first = report.GetOperationLog(1), second = report.GetOperationLog(2);
    const auto balanced = [](const std::vector<std::string>& ops) { return Count(ops, "q") == Count(ops, "Q"); };
    r.pdf = dir.File("drawing.pdf");
    const bool saved = report.SaveAsFile(wxString::FromUTF8(r.pdf.string()));
    r.writingSeconds = aquacommon::WorkMeter::ThreadSeconds() - read;
    r.said.insert(log.warnings.begin(), log.warnings.end());
    r.drawn = drawn && saved && balanced(first) && balanced(second) && !WriterRefused(r.said);
    for (const std::string& w : r.said) std::cerr << w << "\n";
    std::cerr << fmt::format("read in {:.2f} s, written in {:.2f} s (allowance {:.2f} s); grew by {:.0f} MiB "
                             "(allowance {:.0f} MiB){}",
                             r.readingSeconds, r.writingSeconds, r.allowance, r.grownBytes / (1 << 20),
                             r.memoryAllowance / (1 << 20), r.drawn ? "" : "; not drawn or not written")
              << std::endl;
    return r;
}

/// The dash lists the document's streams set ("[a b] c d"), but the empty
/// one of a solid stroke.
std::vector<std::string> DashLists(const std::filesystem::path& pdf) {
    static const std::regex dash(R"(\[ ?([0-9.]+(?: [0-9.]+)*)\] -?[0-9.]+ d\b)");
    std::vector<std::string> lists;
    for (const std::string& stream : pdftest::Streams(pdf))
        for (std::sregex_iterator it(stream.begin(), stream.end(), dash), end; it != end; ++it)
            lists.push_back(it->str());
    return lists;
}

} // namespace

TEST(SvgConverter, AStrokeWhoseDashesWereRefusedIsWrittenSolid) {
    // A stroke of more dashes than one stroke may have is drawn solid, with
    // a warning, in every way the report draws one: a shape, a text of one
    // run or of several, a text drawn through references. A text's style,
    // its dash list with it, was handed to the report before its dashes
    // were counted, and a text of one run was never styled again: the report
    // said "drawn solid" and the writer wrote the dashes, stepping each of
    // them when the document was written, after the meter (one text of 256
    // blocks dashed every 0.01 units, through 30 references: 22 s; ten
    // letters at a size of 30,000: 2 to 9 s and 255 MB to write, and 19 s
    // and a gigabyte for a reader to show). Each drawing is read as the report
    // reads it in a child process with 1 GiB and 10 s of processor time (60
    // s under the address sanitizer); no stream of its document sets a dash
    // list.
    const std::string solid = fmt::format("SVG drawing: strokes of more than {:.0f} dashes are drawn solid",
                                          aquacommon::svg::kMaxStrokeDashes);
    struct Case {
        const char* name;
        std::function<std::string()> body; ///< made in the child only
        std::string root;
    };
    const Case cases[] = {
        {"a text of 256 blocks at a size of 1,000 dashed every 0.01 units, drawn through 30 references",
         [] { return hostile::DashedStrokedText(256, 1000, 900, "0.01", 30); }, kSquare},
        {"ten letters at a size of 30,000 dashed every 0.4 units",
         [] {
             return std::string("<text x='0' y='900' font-size='30000' fill='none' stroke='#000' "
                                "stroke-dasharray='0.4'>WWWWWWWWWW</text>");
         },
         "viewBox='0 0 1000 1000' width='100mm' height='100mm'"},
        {"a text of two runs of 20 blocks each at a size of 500 dashed every 0.01 units",
         [] {
             std::string blocks;
             for (int i = 0; i < 20; ++i) hostile::detail::AppendUtf8(blocks, 0x2588);
             return "<text x='0' y='500' font-size='500' fill='none' stroke='#000' stroke-dasharray='0.01'>" + blocks +
                    "<tspan stroke='#00f'>" + blocks + "</tspan></text>";
         },
         kSquare},
        {"a path of 100 lines across the drawing dashed every 0.001 units",
         [] {
             std::string d = "M0 0";
             for (int i = 1; i <= 100; ++i) d += fmt::format(" L{} {}", i % 2 ? 1000 : 0, i * 10);
             return "<path fill='none' stroke='#000' stroke-dasharray='0.001' d='" + d + "'/>";
         },
         kSquare},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(pdftest::RunWithin(1024, kReadingSeconds,
                                       [&] {
                                           testsupport::TempDir dir;
                                           const Reading r = ReadAsTheReport(Svg(c.body(), c.root), dir);
                                           const std::vector<std::string> dashes = DashLists(r.pdf);
                                           for (const std::string& d : dashes) std::cerr << "dashed: " << d << "\n";
                                           return r.drawn && dashes.empty() && r.said == std::set<std::string>{solid};
                                       }),
                    ::testing::ExitedWithCode(0), "");
        std::cerr << c.name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
}

TEST(SvgConverter, AClipWrittenAgainWithEveryCallIsChargedWhenTheCallIsMade) {
    // The document's writer writes each drawing call's clip cut to where the
    // call draws (its boxes, the points of an outline), again for every
    // call that draws elsewhere or under another clip than the one before:
    // writing a clip of some 4,000 boxes takes milliseconds, a star of 1,000
    // points a millisecond and a half, when the document is written, after
    // the meter. The call pays for it when it is made, so the budget ends
    // the drawing before the writing costs more than its units are worth.
    // Before, only the copy of a clip's boxes each call keeps was charged:
    // a letter, then the letter and a text in a viewport of their own, under
    // a clip of 62 bars each way, by turns through a thousand references,
    // took 4 to 16 s to write for each conversion; 4,800 texts under the
    // star 3.5 to 11 s. Each drawing is read as the report reads it in a
    // child process with 1 GiB and 10 s of processor time (60 s under the
    // address sanitizer); its budget ends it, and the document is written
    // within the time the reading's units may take (its allowance). A fill
    // and a mitred stroke under a grid clip of 4,096 boxes, each call at x 0
    // and 1 by turns so that the writer writes the clip cut to the call
    // again for each: the boxes were priced at 0.64 us where the writer
    // takes 2 to 5 us for each (the square: read in 0.2 s, written in 1.9
    // to 2.2 s); reading and writing together take at most half the
    // allowance, as they would take all of it on a machine twice as slow.
    struct Case {
        const char* name;
        std::function<std::string()> body; ///< made in the child only
        double share = 1; ///< of the allowance for the reading and the writing together
    };
    const Case cases[] = {
        {"a letter, and a letter and a text in a viewport, by turns through 1,000 references under a clip of 62 bars "
         "each way, in a drawing of a megabyte",
         [] { return hostile::ClipsWrittenByTurns(62, 1000) + hostile::Description(900000); }},
        {"4,800 texts under a star of 1,000 points, in a drawing of 800 KB",
         [] { return hostile::TextsUnderAStar(1000, 4800) + hostile::Description(600000); }},
        {"a square under a grid of 64 bars each way, through 30,000 references by turns",
         [] {
             return hostile::UsesUnderAGrid("<rect id='s' x='100' y='100' width='800' height='800'/>", 64, 7,
                                            30000);
         },
         0.5},
        {"a spike of two short lines 10 wide at an angle of 16 degrees under a grid of 64 bars each way, through "
         "30,000 references by turns",
         [] {
             return hostile::UsesUnderAGrid(
                 "<path id='s' d='M470 500 l20 0 l-19.2 5.5' fill='none' stroke='#000' stroke-width='10'/>", 64, 7,
                 30000);
         },
         0.5},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(pdftest::RunWithin(1024, kReadingSeconds,
                                       [&] {
                                           testsupport::TempDir dir;
                                           const std::string svg = Svg(c.body(), kSquare);
                                           const Reading r = ReadAsTheReport(svg, dir);
                                           return r.drawn && r.said == std::set<std::string>{WorkStop(svg)} &&
                                                  r.writingSeconds <= r.allowance &&
                                                  r.readingSeconds + r.writingSeconds <= c.share * r.allowance;
                                       }),
                    ::testing::ExitedWithCode(0), "");
        std::cerr << c.name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
}

TEST(SvgConverter, JoinsAreMitredAsSvgMitresThem) {
    // SVG mitres a join up to a miter four times the stroke's width
    // (stroke-miterlimit's initial value) and bevels a sharper one; the
    // graphics library's own limit of 10 drew a join of 16 degrees as a
    // spike three and a half times the width long, and the document's
    // writer wrote the clip of every such stroke cut to the spike. The
    // drawing's strokes are handed the graphics library with SVG's limit,
    // which the document sets; the report's own strokes after the drawing
    // keep the document's.
    testsupport::TempDir dir;
    const Reading r = ReadAsTheReport(
        Svg("<path d='M100 100 l200 0 l-192 55' fill='none' stroke='#000' stroke-width='20'/>", kSquare), dir);
    static const std::regex limit(R"((^|\s)4 M(\s|$))");
    bool four = false;
    for (const std::string& stream : pdftest::Streams(r.pdf)) four = four || std::regex_search(stream, limit);
    EXPECT_TRUE(r.drawn);
    EXPECT_TRUE(four) << "no miter limit of 4 in the document";
}

TEST(SvgConverter, CharactersNoFontHasUnderAClipOfManyBoxesEndWithTheirWarning) {
    // The text library draws a character no installed font has as a frame
    // and a call for each digit of its code, five to seven calls, each
    // copying and keeping the boxes of the clip in force; all of a text's
    // calls were made inside one call of the report's, whose memory no
    // meter read. 4,096 ideographs under 62 bars each way grew the process
    // by 0.7 to 1.4 GB, supplementary characters by 1.2 to 1.9 GB, drawn
    // whole where the reading's allowance of memory is some 600 MiB; under
    // a limit of the address space part of the drawing was lost, then the
    // process died while the document was destroyed, or on an allocation
    // nothing caught. Each frame and digit is charged as the call it is,
    // and a text of more than 64 such characters is drawn in pieces of 64,
    // the clock and memory read between them. Each drawing is read as the
    // report reads it in a child process with 10 s of processor time (60
    // s under the address sanitizer) and 1 GiB, or 600 MiB, of address
    // space: it ends with the budget's warning, its memory within its
    // allowance, and the document is written.
    struct Case {
        const char* name;
        char32_t first;
        std::size_t memoryMiB;
    };
    const Case cases[] = {
        {"4,096 ideographs, 1 GiB", 0x4e00, 1024},
        {"4,096 ideographs, 600 MiB", 0x4e00, 600},
        {"4,096 private use characters beyond the first plane, 1 GiB", 0x100000, 1024},
        {"4,096 private use characters beyond the first plane, 600 MiB", 0x100000, 600},
    };
    const testsupport::OneHeapInChildren oneHeap;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(
            pdftest::RunWithin(c.memoryMiB, kReadingSeconds,
                               [&] {
                                   testsupport::TempDir dir;
                                   const std::string svg = Svg(hostile::BoxedCharactersUnderBars(62, 1, 4096, c.first) +
                                                                   hostile::Description(900000),
                                                               kSquare);
                                   const Reading r = ReadAsTheReport(svg, dir);
                                   // (The sanitizers' shadow memory grows beside.)
                                   return r.drawn && r.said == std::set<std::string>{WorkStop(svg)} &&
                                          (!testsupport::kCanLimitAddressSpace || r.grownBytes <= r.memoryAllowance);
                               }),
            ::testing::ExitedWithCode(0), "");
        std::cerr << c.name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
}

TEST(SvgConverter, ALongTextIsDrawnInPiecesWithTheMemoryReadBetweenThem) {
    // The ceiling of memory holds however a text's calls are priced: the
    // 4,096 ideographs under 62 bars each way, read with a budget of a
    // billion units and an allowance of memory scaled down to 64 MiB, as if
    // their prices kept far more than they were charged for. The text is
    // drawn in pieces of 64 characters no installed font has, the memory
    // read between them (a piece under this clip keeps some 30 MB), so the
    // reading stops once it grew beyond its allowance, by a piece at most,
    // says so in one warning that names it, and the document is written.
    // Before, the text was drawn by one call of the report's, which grew the
    // process by 1.2 GB before the memory was read again; under a limit of
    // the address space the process died. In a child process with 1 GiB (the
    // free heap it inherits taken up first, so that what the reading keeps
    // grows the process) and 10 s of processor time (60 s under the address
    // sanitizer).
    constexpr aquacommon::WorkRate kRate{0, 1e9, 1e9, 0, 0, 1};
    constexpr double kAllowanceMiB = 64;
    const std::string svg = Svg(hostile::BoxedCharactersUnderBars(62, 1, 4096, 0x4e00), kSquare);
    const testsupport::OneHeapInChildren oneHeap;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(
                    1024, kReadingSeconds,
                    [&] {
                        const auto doc = ParseSvg(svg);
                        pdftest::WarningLog log;
                        PlainReport report;
                        report.AddPage();
                        SvgToPdfConverter converter;
                        testsupport::TakeFreeHeap();
                        aquacommon::WorkMeter::SetMemoryAllowanceScale(
                            kAllowanceMiB * (1 << 20) / aquacommon::WorkMeter(0, kRate).MemoryAllowance());
                        aquacommon::WorkMeter meter(0, kRate);
                        converter.SetWorkMeter(&meter);
                        const double before = aquacommon::WorkMeter::MemoryBytes();
                        const bool converted = converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 100);
                        const double grown = aquacommon::WorkMeter::MemoryBytes() - before;
                        const std::vector<std::string>& ops = report.GetOperationLog(1);
                        const auto pieces = std::count_if(ops.begin(), ops.end(),
                                                          [](const auto& op) { return op.rfind("text ", 0) == 0; });
                        const bool written = report.CloseAndGetBuffer().GetLength() > 0;
                        for (const std::string& w : log.warnings) std::cerr << w << "\n";
                        std::cerr << pieces << " pieces drawn, grew by " << grown / (1 << 20) << " MiB" << std::endl;
                        const std::vector<std::string> expected{
                            "SVG drawing: stopped after 64 MiB of memory, the most this drawing may take"};
                        return converted && meter.OverMemory() && log.warnings == expected && pieces > 0 &&
                               pieces < 64 && grown <= 2 * kAllowanceMiB * (1 << 20) && written;
                    }),
                ::testing::ExitedWithCode(4), "");
}

TEST(SvgConverter, ClipsAndFontsCostWhatTheLibrariesDoWithThem) {
    // Work no price saw, each within the ceiling of processor time but
    // taking seconds: the graphics library copies the boxes of the clip in
    // force whenever it saves its state, and cuts them for a clip set
    // inside (20,000 viewports nested 200 deep under a clip of 62 bars each
    // way: 3 to 4 s); the document counts the boxes of a clip set inside
    // another by setting both again on a scratch, box by box (3,000 empty
    // groups clipped to two squares inside that clip: 4 s, the views
    // stopped by their ceiling); the text library lays a font smaller than
    // a unit out enlarged, which costs it three times a font of an ordinary
    // size (250 texts of sizes 0.05 to 0.97: 2.6 to 2.9 s); the text
    // library compares each font it is asked for with every font before it
    // of its family and style whose size has the same whole part (256 texts
    // of sizes 0.001 apart within one point: 1.5 to 2.1 s, drawn whole where
    // 256 sizes a point apart take 0.5 s). Each is charged
    // for it. Each drawing is read as the report reads it in a child process
    // with 1 GiB and 10 s of processor time (60 s under the address
    // sanitizer): its budget ends it, never its ceiling, also where it had
    // but half its allowance of processor time (as on a machine twice as
    // slow: work priced at a half to a third of what it costs reached it).
    // It runs with no other test beside it (tests/CMakeLists.txt, ALONE).
    struct Case {
        const char* name;
        std::function<std::string()> body; ///< made in the child only
        double allowance = 0.5;            ///< the share of its allowance of processor time
    };
    const Case cases[] = {
        {"20,000 viewports nested 200 deep under a clip of 62 bars each way, in a drawing of a megabyte",
         [] { return hostile::ViewportsUnderBars(62, 200, 100) + hostile::Description(900000); }, 1},
        {"3,000 empty groups clipped inside a clip of 62 bars each way, in a drawing of a megabyte",
         [] { return hostile::ClippedEmptyGroups(62, 3000) + hostile::Description(900000); }},
        {"250 texts of sizes of their own below a unit, in a drawing of a megabyte",
         [] {
             std::string texts;
             for (int i = 0; i < 250; ++i)
                 texts +=
                     fmt::format("<text x='10' y='{}' font-size='{:.4f}'>ab</text>", 10 + i * 3, 0.05 + i * 0.0037);
             return texts + hostile::Description(900000);
         }},
        {"256 texts of sizes of their own within one point, in a drawing of a megabyte",
         [] { return hostile::TextsInSizesWithinOnePoint(256) + hostile::Description(900000); }},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(pdftest::RunWithin(1024, kReadingSeconds,
                                       [&] {
                                           const testsupport::AllowanceScale allowance(c.allowance);
                                           testsupport::TempDir dir;
                                           const std::string svg = Svg(c.body(), kSquare);
                                           const Reading r = ReadAsTheReport(svg, dir);
                                           return r.drawn && r.said == std::set<std::string>{WorkStop(svg)};
                                       }),
                    ::testing::ExitedWithCode(0), "");
        std::cerr << c.name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
}

TEST(SvgConverter, GlyphsAndPointsCostWhatTheLibrariesDoWithThem) {
    // A character laid out and drawn costs the text library, the graphics
    // library and the document's writer some 1.5 to 3 us (a mark placed
    // over its letter the most), and a point of an outline painted costs
    // the writer 2.5 to 4 us to print and compress each time it is written
    // (the more when stroked); they were charged 8 and 128 units. A text of
    // 4,096 characters seen whole through 100 references spent the
    // reading's allowance of processor time on 3.5 million units, and a walk
    // of 50,000 lines through 40 references, 24 to 32 ns a unit in all, was
    // written in more than its units' time. The writer embeds each glyph
    // drawn in a font once and maps it back to its character through the
    // font's whole table, 20 to 42 us a glyph, the more the more glyphs of
    // the font it embedded before: every glyph of every installed face
    // (116,000 glyphs in 34 faces where it was measured) at the largest
    // budget was read in 1.8 to 2.1 s and written in 4.3 to 4.4 s, beyond
    // the reading's whole allowance, when embedding cost nothing (now: read
    // in 0.4 to 0.6 s, written in 0.7 to 1 s). Each drawing is read as the
    // report reads it in a child process with 1 GiB and 10 s of processor
    // time (60 s under the address sanitizer): its budget ends it, never its
    // ceiling, with half its allowance of processor time for the texts, the
    // glyphs of every face and the stroked walk, and the document is written
    // within the time the reading's units may take (at 25 ns a unit before,
    // the filled walk was written within its whole allowance or just beyond
    // it, by the load of the machine; the stroked one, at 31 ns, beyond half
    // of it).
    struct Case {
        const char* name;
        std::function<std::string()> body; ///< made in the child only
        double allowance = 1;              ///< the share of its allowance of processor time
    };
    const Case cases[] = {
        {"a text of 4,096 letters and blanks seen whole, through 100 references",
         [] { return hostile::LongTextSeenWhole(4096, 100, false); }, 0.5},
        {"a letter under 4,095 marks seen whole, through 100 references",
         [] { return hostile::LongTextSeenWhole(4096, 100, true); }, 0.5},
        {"a walk of 50,000 lines filled, through 40 references, in a drawing of 300 KB",
         [] { return hostile::RandomWalk(50000, 40, false) + hostile::Description(300000); }},
        {"a walk of 50,000 lines stroked, through 40 references, in a drawing of 300 KB",
         [] { return hostile::RandomWalk(50000, 40, true) + hostile::Description(300000); }, 0.5},
        {"every glyph of every installed face, in texts of 64 characters at a size of 0.1, and 600 KB besides",
         [] { return hostile::EveryGlyphOfEveryFace(64, 0.1) + hostile::Description(600000); }, 0.5},
        {"every glyph of every installed face under eight spellings of its family, in texts of 64 characters at a "
         "size of 0.1",
         [] { return hostile::EveryGlyphOfEveryFace(64, 0.1, 8); }, 0.5},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(pdftest::RunWithin(1024, kReadingSeconds,
                                       [&] {
                                           const testsupport::AllowanceScale allowance(c.allowance);
                                           testsupport::TempDir dir;
                                           const std::string svg = Svg(c.body(), kSquare);
                                           const Reading r = ReadAsTheReport(svg, dir);
                                           return r.drawn && r.said == std::set<std::string>{WorkStop(svg)} &&
                                                  r.writingSeconds <= r.allowance;
                                       }),
                    ::testing::ExitedWithCode(0), "");
        std::cerr << c.name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
}

TEST(SvgConverter, AFontIsOneFontToItsPriceHoweverItsFamilyIsSpelt) {
    // The document's writer embeds each font once, dearer for each glyph
    // of the font it embedded before; the font library matches family
    // names without regard to case or blanks. The price took each spelling
    // of a family for a font of its own: every installed face's glyphs,
    // its texts naming its family in eight spellings by turns ("DejaVu
    // Sans", "dejavu sans", "DEJAVU SANS", ...), were charged an eighth of
    // what the writer does with them, and some 1.6 times the text was drawn
    // for the budget of the same drawing under one spelling. Each drawing of
    // 1.2 MB (a description besides, for the same budget) is converted once
    // with its own budget, in a child process with 1 GiB and 10 s of
    // processor time (60 s under the address sanitizer): under eight
    // spellings no more text is drawn than under one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(
                    1024, kReadingSeconds,
                    [&] {
                        const auto texts = [](int spellings) {
                            std::string body = hostile::EveryGlyphOfEveryFace(64, 0.1, spellings);
                            body += hostile::Description(body.size() < 1200000 ? 1200000 - body.size() : 0);
                            const auto doc = ParseSvg(Svg(body, kSquare));
                            pdftest::WarningLog log;
                            PlainReport report;
                            report.AddPage();
                            SvgToPdfConverter converter;
                            converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 80);
                            const std::vector<std::string>& ops = report.GetOperationLog(1);
                            return std::count_if(ops.begin(), ops.end(),
                                                 [](const auto& op) { return op.rfind("text ", 0) == 0; });
                        };
                        const auto one = texts(1), eight = texts(8);
                        std::cerr << one << " texts drawn under one spelling, " << eight << " under eight"
                                  << std::endl;
                        return one > 0 && eight <= one;
                    }),
                ::testing::ExitedWithCode(0), "");
}

TEST(SvgConverter, GlyphsTheGraphicsLibraryDroppedCostTheirLoadAgain) {
    // The graphics library keeps 16,384 glyphs of all its fonts and drops
    // one at random to load another; each glyph a drawing draws takes a
    // place in the font its text is laid out in and in the one it is drawn
    // in, and the writer draws it again in the second. Charged as kept, one
    // face's 4,096 glyphs at three sizes drawn 24 times took 1.2 to 1.6 s a
    // conversion with the document written (340,000 glyphs loaded again),
    // against 0.7 s at one size 72 times (all kept). Each drawing is
    // converted with two and with three uses of its texts, the document
    // written, in a child process with 1 GiB and 30 s of processor time (240
    // s under the address sanitizer; some 4 s here): where its glyphs are
    // more than the library keeps, the third use costs a character half
    // again what it costs at one size in one face, and the same where they
    // are kept.
    struct Case {
        const char* name;
        int faces, sizes;
        std::size_t glyphs;
        bool kept;
    };
    const Case cases[] = {
        {"one face's 2,048 glyphs at three sizes: kept", 1, 3, 2048, true},
        {"one face's 4,096 glyphs at three sizes", 1, 3, 4096, false},
        {"six faces' 4,096 glyphs", 6, 1, 4096, false},
    };
    // What the third use of a drawing's texts costs a character.
    const auto thirdUse = [](int faces, int sizes, std::size_t glyphs) {
        double units[2] = {};
        for (int uses = 2; uses <= 3; ++uses) {
            const auto doc = ParseSvg(Svg(hostile::GlyphsPastTheCache(faces, sizes, glyphs, uses), kSquare));
            PlainReport report;
            report.AddPage();
            SvgToPdfConverter converter;
            aquacommon::WorkMeter meter(0, aquacommon::WorkRate{0, 4e9, 4e9});
            converter.SetWorkMeter(&meter);
            converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, 100, 80);
            report.CloseAndGetBuffer();
            if (meter.Spent()) return -1.0;
            units[uses - 2] = meter.Used();
        }
        return (units[1] - units[0]) / (static_cast<double>(faces * sizes) * static_cast<double>(glyphs));
    };
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSeconds = 240;
#else
    constexpr unsigned kSeconds = 30;
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(1024, kSeconds,
                                   [&] {
                                       bool right = true;
                                       std::map<std::size_t, double> ones;
                                       for (const Case& c : cases) {
                                           if (!ones.count(c.glyphs)) ones[c.glyphs] = thirdUse(1, 1, c.glyphs);
                                           const double one = ones[c.glyphs];
                                           const double each = thirdUse(c.faces, c.sizes, c.glyphs);
                                           std::cerr << c.name << ": " << each << " units a character, " << one
                                                     << " at one size in one face\n";
                                           right = right && one > 0 &&
                                                   (c.kept ? each > 0 && each < 1.05 * one : each > 1.5 * one);
                                       }
                                       return right;
                                   }),
                ::testing::ExitedWithCode(0), "");
}

TEST(SvgConverter, WhatAClipThatClipsAwayEverythingHoldsCostsNothingDrawn) {
    // A text under a clip that clips away everything (one beyond the boxes
    // a clip may be kept as, or one that holds nothing) draws nothing, and
    // costs no more than reading it: the drawing goes on after it. Before,
    // each was charged as drawn, and 3,000 texts under two nested clips of
    // 200 bars spent the budget: the blue square and the closing text after
    // them were lost. In a child process with 1 GiB and 10 s of processor
    // time (60 s under the address sanitizer).
    const std::string svg = Svg(hostile::TextsUnderCrossedClips(200, 3000) +
                                    "<rect x='900' y='900' width='100' height='100' fill='#00f'/>"
                                    "<text x='10' y='990' font-size='20'>closing</text>" +
                                    "<defs><clipPath id='none'/></defs><g clip-path='url(#none)'>" +
                                    hostile::FontSwitches(200) + "</g>" + hostile::Description(800000),
                                kSquare);
    const std::string boxes = fmt::format("PDF document: a clip of more than {} boxes clips away everything it holds",
                                          PdfDocument::kMaxClipBoxes);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(1024, kReadingSeconds,
                                   [&] {
                                       testsupport::TempDir dir;
                                       const Reading r = ReadAsTheReport(svg, dir);
                                       const std::string text = pdftest::PageText(r.pdf, 1);
                                       // The square, 100 x 80 mm at (20, 30), the drawing 80 mm wide centred.
                                       const wxImage page = pdftest::Render(r.pdf, 1, dir);
                                       const bool blue =
                                           pdftest::Near(pdftest::PixelMm(page, 30 + 76, 30 + 76), 0, 0, 255);
                                       std::cerr << text << (blue ? "blue" : "not blue") << std::endl;
                                       return r.drawn && r.said == std::set<std::string>{boxes} &&
                                              text.find("closing") != std::string::npos && blue;
                                   }),
                ::testing::ExitedWithCode(0), "");
}

TEST(SvgConverter, NumbersBeyondTheWritersRangeNeverReachIt) {
    // A gradient's coordinates, a shape's points and a text's place reach
    // the document's writer in numbers it writes with every digit: x1 of
    // 10^308 on a gradient was written as a number of 309 digits, far beyond
    // what the document's readers take, and points beyond the reach of the
    // graphics library's coordinates wrapped around to the other side of
    // the page. What lies beyond is left out, with a warning; the rest of
    // the drawing is drawn. Each drawing in a child process with 1 GiB and
    // 10 s of processor time (60 s under the address sanitizer).
    const std::string beyond = "PDF document: shapes and texts farther than 8000000 points from the page, and "
                               "gradients of numbers beyond 1e+30, are not drawn";
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"a gradient from 10^308",
         "<defs><linearGradient id='g' x1='1e308'><stop stop-color='red'/><stop offset='1' stop-color='blue'/>"
         "</linearGradient></defs><rect width='500' height='500' fill='url(#g)'/>"},
        {"a radial gradient of radius 10^200",
         "<defs><radialGradient id='g' r='1e200'><stop stop-color='red'/><stop offset='1' stop-color='blue'/>"
         "</radialGradient></defs><rect width='500' height='500' fill='url(#g)'/>"},
        {"a rectangle of 2 x 10^12 units across the drawing", "<rect x='-1e12' y='10' width='2e12' height='10'/>"},
        {"a text at 10^12", "<text x='1e12' y='20'>far</text>"},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(
                        1024, kReadingSeconds,
                        [&] {
                            testsupport::TempDir dir;
                            const Reading r = ReadAsTheReport(
                                Svg(c.body + "<text x='10' y='900' font-size='40'>closing</text>", kSquare), dir);
                            const std::string text = pdftest::PageText(r.pdf, 1);
                            static const std::regex huge(R"((^|[\s\[])-?[0-9]{39,}(?=[\s\].]|$))");
                            bool holdsHuge = false;
                            for (const std::string& stream : pdftest::Streams(r.pdf))
                                holdsHuge = holdsHuge || std::regex_search(stream, huge);
                            std::cerr << text << (holdsHuge ? "a number beyond the range" : "") << std::endl;
                            return r.drawn && r.said == std::set<std::string>{beyond} && !holdsHuge &&
                                   pdftest::NotANumber(r.pdf).empty() && text.find("closing") != std::string::npos;
                        }),
                    ::testing::ExitedWithCode(0), "");
    }
}
