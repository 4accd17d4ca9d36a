// SVG graphics: loading through the archive and file policies, text
// replacement in the working copy, and the node walk.
#include "svg_test_support.h"

#include <aquacommon/svg/svg_bounds.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquacommon/svg/svg_work.h>
#include <aquacommon/work_meter.h>

#include <testsupport/allowance_scale.h>
#include <testsupport/child_process.h>

#include <fmt/format.h>

#include <wx/sstream.h>

#include <fstream>
#include <functional>
#include <iostream>

#include <malloc.h>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of the bytes its allocator has handed out and not
// taken back (the C library's arena holds none of them).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace svgtest;

namespace {

using Mappings = std::vector<std::shared_ptr<TextReplaceMapping>>;

/// A replacement whose text depends on the unit system.
class FlowMapping : public TextReplaceMapping {
public:
    explicit FlowMapping(const wxString& id) : TextReplaceMapping(id) {}
    wxString GetDisplayValue(const wxString& unitSystem) const override {
        return unitSystem == wxS("us") ? wxS("530.6 gpm") : wxString::FromUTF8("120.5 m³/h");
    }
};

std::shared_ptr<TextReplaceMapping> Static(const char* id, const char* value) {
    return std::make_shared<StaticReplaceMapping>(wxString::FromUTF8(id), wxString::FromUTF8(value));
}

/// A data folder with the image archive and the plant drawing as a file.
struct DataFolder {
    testsupport::TempDir dir;
    DataFolder() {
        const auto data = dir.Path() / "data";
        std::filesystem::create_directories(data / "svg");
        std::filesystem::copy_file(testsupport::Fixture("report/plant/aquabase.zrc"), data / "aquabase.zrc");
        std::filesystem::copy_file(testsupport::Fixture("report/plant/svg/plant.svg"), data / "svg" / "plant.svg");
    }
    wxString Data() const { return wxString::FromUTF8((dir.Path() / "data").string() + "/"); }
};

/// The most memory this process has held so far, in MiB.
double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

void Write(const std::filesystem::path& path, const std::string& text) {
    ASSERT_TRUE(testsupport::WriteFileBytes(path, text));
}

/// The text of the element with the id, as the drawing would show it.
wxString TextOf(wxXmlNode* root, const wxString& id) {
    for (wxXmlNode* node : GetNodesOfType(root, wxXML_ELEMENT_NODE))
        if (node->GetAttribute(wxS("id"), wxString()) == id) return SvgToPdfConverter::GetTextContent(node);
    return wxS("(no such element)");
}

/// A drawing of `first`, then 5 MB of links of nine attributes: a tree of
/// some 100 MiB, just within what a drawing may build.
std::string LinksDrawing(const std::string& first) {
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>" + first;
    const std::string link = "<a a='1' b='2' c='3' d='4' e='5' f='6' g='7' h='8' i='9'/>";
    while (svg.size() < 5'000'000) svg += link;
    return svg + "</svg>";
}

/// Processor seconds for a child process in which the report reads a
/// drawing of links (120 under the address sanitizer).
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kLinksSeconds = 120;
#else
constexpr unsigned kLinksSeconds = 30;
#endif

/// Exposes the report's drawing of a plant overview.
class OverviewReport : public PlainReport {
public:
    using DelvarisReport::DrawSvgPlantOverview;
};

} // namespace

TEST(SvgGraphicInfo, ArchiveEntriesByName) {
    DataFolder folder;
    const auto doc = ArchiveLoadPolicy::Load(wxS("svg/plant.svg"), folder.Data());
    ASSERT_TRUE(doc && doc->GetRoot());
    EXPECT_EQ(doc->GetRoot()->GetName(), wxS("svg"));

    struct Case {
        const char* name;
        const char* entry;
        wxString resource;
        const char* error;
    };
    const Case cases[] = {
        {"a missing entry", "svg/none.svg", folder.Data(), "SvgRenderer: File not found in archive"},
        {"a resource path without separator runs into the archive name", "svg/plant.svg", folder.Data().BeforeLast('/'),
         "SvgRenderer: File not found in archive"},
        {"'#' would start another location", "svg/plant.svg#zip:x.svg", folder.Data(),
         "SvgRenderer: Invalid entry name in archive"},
        {"':' would name a protocol", "file:/etc/passwd", folder.Data(), "SvgRenderer: Invalid entry name in archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ArchiveLoadPolicy::Load(wxString::FromUTF8(c.entry), c.resource);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(SvgGraphicInfo, ArchiveEntryThatIsNoXmlHasNoRoot) {
    testsupport::TempDir dir;
    const auto zip = dir.File("aquabase.zrc");
    testsupport::RunCommand("cd " + pdftest::Quote(dir.Path()) + " && printf 'not xml' > a.svg && zip -q -X " +
                            pdftest::Quote(zip) + " a.svg");
    const auto doc = ArchiveLoadPolicy::Load(wxS("a.svg"), wxString::FromUTF8(dir.Path().string() + "/"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetRoot(), nullptr);
}

TEST(SvgGraphicInfo, FilesAndTheirErrors) {
    testsupport::TempDir dir;
    const wxString folder = wxString::FromUTF8(dir.Path().string());
    Write(dir.File("good.svg"), Svg("<rect/>"));
    Write(dir.File("bad.svg"), "<svg>\n  <rect>\n</svg>");
    std::string deep = "<svg>";
    for (int i = 0; i < 100000; ++i) deep += "<g>";
    for (int i = 0; i < 100000; ++i) deep += "</g>";
    Write(dir.File("deep.svg"), deep + "</svg>");
    std::filesystem::create_directory(dir.File("folder.svg"));
    // Drawing programs write SVG 1.1's public declaration: read, never fetched.
    Write(dir.File("public.svg"),
          "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n" +
              Svg("<rect/>"));
    // An internal subset could declare entities: refused.
    Write(dir.File("doctype.svg"), "<!DOCTYPE svg [<!ENTITY e \"x\">]>\n" + Svg("<rect/>"));
    Write(dir.File("utf16.svg"), std::string("\xFF\xFE<\0s\0v\0g\0/\0>\0", 14));
    // An encoding of several bytes a character under a name the parser does
    // not know is refused by its name.
    Write(dir.File("utf16-name.svg"), "<?xml version=\"1.0\" encoding=\"UTF16\"?>\n" + Svg("<text>\xE4</text>"));
    // An encoding is read by any name the character set registry gives it;
    // a drawing read as UTF-8 under another of its names is explained as
    // read so. Before, both were refused as of an unknown encoding.
    Write(dir.File("latin1.svg"), "<?xml version=\"1.0\" encoding=\"latin1\"?>\n" + Svg("<text>M\xFCller</text>"));
    Write(dir.File("utf8-name.svg"), "<?xml version=\"1.0\" encoding=\"UTF8\"?>\n<svg>\n  <text>\xC3\xA4\n</svg>");
    // A UTF-8 mark before a declaration of another encoding: the parser
    // would read the text in the declared one.
    Write(dir.File("mark.svg"),
          "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + Svg("<text>M\xC3\xBCller</text>"));
    std::string flood = "<svg>";
    for (int i = 0; i < 100000; ++i) flood += "<a/>";
    Write(dir.File("flood.svg"), flood + "</svg>");
    // A flood of attribute names, each element within the readers' bound.
    std::string names = "<svg>";
    for (int i = 0; i < 100000; i += 4)
        names += fmt::format("<g a{}='' a{}='' a{}='' a{}=''/>", i, i + 1, i + 2, i + 3);
    Write(dir.File("names.svg"), names + "</svg>");

    EXPECT_TRUE(FileLoadPolicy::Load(wxS("good.svg"), folder)->GetRoot());
    EXPECT_TRUE(FileLoadPolicy::Load(wxS("good.svg"), folder + wxS("/"))->GetRoot());
    EXPECT_TRUE(FileLoadPolicy::Load(wxS("public.svg"), folder)->GetRoot());
    const auto latin1 = FileLoadPolicy::Load(wxS("latin1.svg"), folder);
    ASSERT_TRUE(latin1->GetRoot() && latin1->GetRoot()->GetChildren());
    EXPECT_EQ(latin1->GetRoot()->GetChildren()->GetNodeContent(), wxS("M\u00FCller"));

    const std::string path = dir.Path().string() + "/";
    struct Case {
        const char* file;
        std::string error;
    };
    const Case cases[] = {
        {"none.svg", "SvgRenderer: File not found at path: " + path + "none.svg"},
        {"bad.svg", "SvgRenderer: Failed to parse XML from file: " + path +
                        "bad.svg error: line: 3, column: 2, message: mismatched tag"},
        {"deep.svg", "SvgRenderer: Drawing nested too deeply: " + path + "deep.svg"},
        {"doctype.svg", "SvgRenderer: Failed to parse XML from file: " + path +
                            "doctype.svg error: line: 1, column: 14, message: document type declaration not read"},
        {"utf16.svg", "SvgRenderer: Failed to parse XML from file: " + path +
                          "utf16.svg error: line: 1, column: 3, message: zero byte (only UTF-8 and one-byte codes are "
                          "read)"},
        {"utf16-name.svg", "SvgRenderer: Failed to parse XML from file: " + path +
                               "utf16-name.svg error: line: 1, column: 30, message: unknown encoding \"UTF16\""},
        {"utf8-name.svg", "SvgRenderer: Failed to parse XML from file: " + path +
                              "utf8-name.svg error: line: 4, column: 2, message: mismatched tag"},
        {"mark.svg", "SvgRenderer: Failed to parse XML from file: " + path +
                         "mark.svg error: line: 1, column: 30, message: byte-order mark of UTF-8 against the declared "
                         "encoding \"ISO-8859-1\""},
        {"flood.svg", "SvgRenderer: File too large: " + path + "flood.svg"},
        {"names.svg", "SvgRenderer: File too large: " + path + "names.svg"},
        {"folder.svg", "SvgRenderer: File not found at path: " + path + "folder.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            FileLoadPolicy::Load(wxString::FromUTF8(c.file), folder);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

TEST(SvgGraphicInfo, DeepUnclosedNestingIsRefusedWhileRead) {
    // 600 KB of groups that never close: refused at the depth limit while
    // it is read, not built 150,000 levels deep and then freed by recursion.
    testsupport::TempDir dir;
    std::string deep = "<svg xmlns='http://www.w3.org/2000/svg'>";
    for (int i = 0; i < 150000; ++i) deep += "<g>";
    Write(dir.File("deep.svg"), deep);
    testsupport::RunCommand("cd " + pdftest::Quote(dir.Path()) + " && zip -q -X aquabase.zrc deep.svg");
    const wxString folder = wxString::FromUTF8(dir.Path().string() + "/");
    const std::string expected = "SvgRenderer: Drawing nested too deeply: " + dir.Path().string() + "/deep.svg";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(512, 60,
                                   [&] {
                                       std::string file, archive;
                                       try {
                                           FileLoadPolicy::Load(wxS("deep.svg"), folder);
                                       } catch (const std::runtime_error& e) {
                                           file = e.what();
                                       }
                                       try {
                                           ArchiveLoadPolicy::Load(wxS("deep.svg"), folder);
                                       } catch (const std::runtime_error& e) {
                                           archive = e.what();
                                       }
                                       std::cerr << file << "\n" << archive << std::endl;
                                       return file == expected && archive == "SvgRenderer: Drawing nested too deeply";
                                   }),
                ::testing::ExitedWithCode(0), "");
}

TEST(SvgGraphicInfo, WhatNoDrawingMayReadIsRefusedBeforeATreeIsBuilt) {
    // A drawing larger than one drawing may read (16 MiB) is refused as it
    // is read, from a file or from the archive, before any tree is built: in
    // a child process with 160 MiB beyond what it uses, where the tree of
    // 17 MiB of empty elements (some 400 MB) can't be had. One within that
    // size whose tree the process can't hold is refused alike, never thrown
    // out as an allocation failure.
    testsupport::TempDir dir;
    std::string flood = "<svg>";
    while (flood.size() < (17u << 20)) flood += "<a></a>";
    Write(dir.File("flood.svg"), flood + "</svg>");
    flood.resize(5 + ((15u << 20) - 5) / 7 * 7); // whole elements after "<svg>"
    Write(dir.File("within.svg"), flood + "</svg>");
    testsupport::RunCommand("cd " + pdftest::Quote(dir.Path()) + " && zip -q -X aquabase.zrc flood.svg");
    const wxString folder = wxString::FromUTF8(dir.Path().string() + "/");
    const std::string path = dir.Path().string() + "/";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(
                    160, 60,
                    [&] {
                        auto refusal = [](auto&& load) {
                            try {
                                load();
                            } catch (const std::runtime_error& e) {
                                return std::string(e.what());
                            }
                            return std::string("read");
                        };
                        const std::string file = refusal([&] { FileLoadPolicy::Load(wxS("flood.svg"), folder); });
                        const std::string archive = refusal([&] { ArchiveLoadPolicy::Load(wxS("flood.svg"), folder); });
                        const std::string within = refusal([&] { FileLoadPolicy::Load(wxS("within.svg"), folder); });
                        std::cerr << file << "\n" << archive << "\n" << within << std::endl;
#if defined(__SANITIZE_ADDRESS__)
                        // No room is limited under the address sanitizer (see RunWithin).
                        const bool refusedWithin = true;
#else
                        const bool refusedWithin = within == "SvgRenderer: File too large: " + path + "within.svg";
#endif
                        return file == "SvgRenderer: File too large: " + path + "flood.svg" &&
                               archive == "SvgRenderer: Entry too large in archive" && refusedWithin;
                    }),
                ::testing::ExitedWithCode(0), "");
}

TEST(SvgGraphicInfo, ADrawingsTreeIsBoundedWhateverItsSize) {
    // Drawings within the 16 MiB one drawing may read whose tree would take
    // hundreds of megabytes (and seconds to build and copy before a budget
    // of work is involved) are refused while they are read, once their tree
    // reaches what a drawing may build: each loaded and copied as the report
    // does, in a child process with 512 MiB at hand, and the processor time
    // and the memory of loading and copying it measured. One of a few
    // megabytes of small shapes is read whole.
    const std::string head = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";
    auto filled = [&](const std::string& element, std::size_t bytes) {
        std::string svg = head;
        while (svg.size() + element.size() + 6 <= bytes) svg += element;
        return svg + "</svg>";
    };
    const std::string rect = "<rect x='1' y='2' width='3' height='4'/>";
    const std::size_t mostRead = aquacommon::svg::kMaxTextRead;
    struct Case {
        const char* name;
        std::string svg;
        bool refused;
        std::size_t elements; ///< the root's children when read
    };
    const Case cases[] = {
        {"16 MiB of small rectangles", filled(rect, mostRead), true, 0},
        {"16 MiB of links of nine attributes",
         filled("<a a='1' b='2' c='3' d='4' e='5' f='6' g='7' h='8' i='9'/>", mostRead), true, 0},
        {"16 MiB of empty groups", filled("<g/>", mostRead), true, 0},
        {"2 MB of small rectangles", filled(rect, 2'000'000), false, (2'000'000 - head.size() - 6) / rect.size()},
    };
    testsupport::TempDir dir;
    const std::string folder = dir.Path().string();
    for (std::size_t i = 0; i < std::size(cases); ++i) Write(dir.File(fmt::format("{}.svg", i)), cases[i].svg);
#if defined(__SANITIZE_ADDRESS__)
    constexpr double kSeconds = 30;
    // The sanitizer keeps what is freed for a while: memory is not measured.
    constexpr double kMiB = 1e9;
#else
    // A tree of at most 128 MiB, with the file's bytes; unbounded, a tree of
    // 400 MB before the refusal.
    constexpr double kMiB = 256;
    // Refused, each takes under a second (a tree of up to 128 MiB built and
    // freed); unbounded, two to nine.
    constexpr double kSeconds = 3;
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(pdftest::RunWithin(
                        512, 120,
                        [&] {
                            const std::string file = fmt::format("{}.svg", i);
                            const double start = aquacommon::WorkMeter::ThreadSeconds(), held = PeakMiB();
                            bool expected = false;
                            try {
                                SvgGraphicInfo<FileLoadPolicy> graphic(file, folder, "iso", {});
                                graphic.ResetWorkingDocument();
                                std::size_t elements = 0;
                                for (const wxXmlNode* n = graphic.GetWorkingDocument().GetRoot()->GetChildren(); n;
                                     n = n->GetNext())
                                    ++elements;
                                std::cerr << elements << " elements" << std::endl;
                                expected = !c.refused && elements == c.elements;
                            } catch (const std::runtime_error& e) {
                                std::cerr << e.what() << std::endl;
                                expected = c.refused && std::string(e.what()) ==
                                                            "SvgRenderer: File too large: " + folder + "/" + file;
                            }
                            const double seconds = aquacommon::WorkMeter::ThreadSeconds() - start;
                            const double grown = PeakMiB() - held;
                            std::cerr << seconds << " s, " << grown << " MiB" << std::endl;
                            return expected && seconds < kSeconds && grown < kMiB;
                        }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(SvgGraphicInfo, TheReportsCopyOfADrawingIsChargedToAMeterMadeBeforeIt) {
    // A drawing of 5 MB of links of nine attributes, whose tree (some 100
    // MiB) is just within what a drawing may build, read by the report with
    // its allowance of processor time scaled down to a tenth of what copying
    // the whole tree takes (measured first, in the same process): the
    // ceiling beneath the copy's meter, made before the copy, stops the copy
    // itself, with its warning first, before half of it, and the links
    // copied are read (and draw nothing) within the drawing's own allowance,
    // which may end them too, with its own. Unmetered, the copy was made
    // whole before the meter existed and took its time (0.35 to 0.55 s)
    // outside the ceiling. (The reading besides walks the loaded tree once
    // to size its meters and frees the copy it had: a machine busy with
    // other work stretches that, and once held a reading to half of a whole
    // copy in vain.) In a child process with 1 GiB (the file, the loaded
    // tree and two copies) and 30 s of processor time (120 s under the
    // address sanitizer); pdftest::RunWithin ends a child whose reading
    // reached its ceiling with 4.
    testsupport::TempDir dir;
    Write(dir.File("links.svg"), LinksDrawing(""));
    const std::string folder = dir.Path().string();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        pdftest::RunWithin(
            1024, kLinksSeconds,
            [&] {
                SvgGraphicInfo<FileLoadPolicy> graphic("links.svg", folder, "iso", {});
                std::size_t links = 0;
                for (const wxXmlNode* n = graphic.GetDocument()->GetRoot()->GetChildren(); n; n = n->GetNext()) ++links;
                // The whole copy, unmetered, kept so the report copies into
                // fresh memory as it does on its own.
                double start = aquacommon::WorkMeter::ThreadSeconds();
                wxXmlDocument whole;
                aquacommon::svg::CopyDocument(*graphic.GetDocument(), whole);
                const double copying = aquacommon::WorkMeter::ThreadSeconds() - start;

                // The ceiling set to a tenth of what the whole copy took here,
                // whatever the machine and whatever else it does.
                const auto size = aquacommon::svg::SizeOfLoaded(graphic.GetDocument().get());
                const double ceiling = aquacommon::svg::CopyMeter(size, aquacommon::svg::kDrawingWork).Allowance();
                const testsupport::AllowanceScale allowance(copying / 10 / ceiling);
                pdftest::WarningLog log;
                OverviewReport report;
                report.AddPage();
                const auto node = ParseSvg("<plantoverview_xml x='10' y='10' w='100' h='100'/>");
                start = aquacommon::WorkMeter::ThreadSeconds();
                report.DrawSvgPlantOverview(node->GetRoot(), graphic);
                const double reading = aquacommon::WorkMeter::ThreadSeconds() - start;
                std::size_t copied = 0;
                if (const wxXmlNode* root = graphic.GetWorkingDocument().GetRoot())
                    for (const wxXmlNode* n = root->GetChildren(); n; n = n->GetNext()) ++copied;
                for (const std::string& w : log.warnings) std::cerr << w << "\n";
                std::cerr << copied << " of " << links << " links copied; the reading took " << reading
                          << " s, a whole copy " << copying << " s" << std::endl;
                const auto warning = [](const aquacommon::WorkMeter& meter) {
                    return fmt::format("SVG drawing: stopped after {:.2f} s of processor time, the most this "
                                       "drawing may take",
                                       meter.Allowance());
                };
                const std::string copy = warning(aquacommon::svg::CopyMeter(size, aquacommon::svg::kDrawingWork));
                const std::string drawing = warning(aquacommon::svg::DrawingMeter(size, aquacommon::svg::kDrawingWork));
                const bool warned = log.warnings == std::vector<std::string>{copy} ||
                                    log.warnings == std::vector<std::string>{copy, drawing};
                return warned && copied > 0 && copied < links / 2 && report.CloseAndGetBuffer().GetLength() > 0;
            }),
        ::testing::ExitedWithCode(4), "");
}

TEST(SvgGraphicInfo, ACopyCutShortIsDrawnAsFarAsItWasCopied) {
    // A red square over the whole drawing, then 5 MB of links of nine
    // attributes (a tree of some 100 MiB), read by the report with its
    // allowances of processor time scaled far down: the copy's ceiling cuts
    // the copy short, with its warning, and what was copied, the square
    // first, is drawn within the drawing's own budget: the page shows the
    // square. (When the copy and the drawing shared one meter, the copy
    // spent it and nothing of the drawing was drawn.) In a child process
    // with 1 GiB and 30 s of processor time (120 s under the address
    // sanitizer); pdftest::RunWithin ends a child whose reading reached its
    // ceiling with 4.
    testsupport::TempDir dir;
    Write(dir.File("square.svg"), LinksDrawing("<rect width='100' height='100' fill='#ff0000'/>"));
    const std::string folder = dir.Path().string();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(
                    1024, kLinksSeconds,
                    [&] {
                        SvgGraphicInfo<FileLoadPolicy> graphic("square.svg", folder, "iso", {});
                        std::size_t nodes = 0;
                        for (const wxXmlNode* n = graphic.GetDocument()->GetRoot()->GetChildren(); n; n = n->GetNext())
                            ++nodes;
                        const testsupport::AllowanceScale allowance(0.005 / aquacommon::kSlowBuildAllowance);
                        pdftest::WarningLog log;
                        OverviewReport report;
                        report.AddPage();
                        const auto node = ParseSvg("<plantoverview_xml x='10' y='10' w='100' h='100'/>");
                        report.DrawSvgPlantOverview(node->GetRoot(), graphic);
                        std::size_t copied = 0;
                        if (const wxXmlNode* root = graphic.GetWorkingDocument().GetRoot())
                            for (const wxXmlNode* n = root->GetChildren(); n; n = n->GetNext()) ++copied;
                        for (const std::string& w : log.warnings) std::cerr << w << "\n";
                        const wxColour middle =
                            pdftest::PixelMm(pdftest::Render(pdftest::Save(report, dir), 1, dir), 60, 60);
                        std::cerr << copied << " of " << nodes << " nodes copied; the middle of the drawing is "
                                  << middle.GetAsString(wxC2S_HTML_SYNTAX).utf8_string() << std::endl;
                        const bool warned =
                            !log.warnings.empty() && log.warnings[0].starts_with("SVG drawing: stopped after ") &&
                            log.warnings[0].ends_with(" s of processor time, the most this drawing may take");
                        return warned && copied > 1 && copied < nodes && pdftest::Near(middle, 255, 0, 0);
                    }),
                ::testing::ExitedWithCode(4), "");
}

TEST(SvgGraphicInfo, ACopyIsChargedWhatItsWorkSays) {
    // The budget of a drawing the report copies counts on the copy charging
    // CopyWork, whatever the drawing's nodes: with that budget the copy is
    // whole; with a unit less it stops, false, with all but the last of the
    // drawing's nodes copied. The copy's meter and the drawing's are sized
    // in one walk of the document: the copy's budget is the whole copy and
    // the rate's base, the drawing's the root element's bytes at the rate,
    // and it opens charged for the root's characters (what lies before and
    // after the root is copied, not read as drawing).
    const std::function<std::size_t(const wxXmlNode*)> nodes = [&](const wxXmlNode* node) {
        std::size_t n = 0;
        for (; node; node = node->GetNext()) n += 1 + nodes(node->GetChildren());
        return n;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string longText(5000, 'x');
    const Case cases[] = {
        {"elements and attributes", Svg("<g id='a' class='pipe'><rect x='1' y='2' width='3'/><circle r='4'/></g>")},
        {"texts, character data, comments and instructions",
         "<?xml version='1.0'?>\n<!-- before -->\n<?pi data?>\n" +
             Svg("\n  <text x='1'>T<tspan>s</tspan><![CDATA[<c>]]></text><!-- note -->\n") +
             "\n<!-- after -->\n<?end data?>"},
        {"long texts and values", Svg("<text font-family='" + longText + "'>" + longText + "</text>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = ParseSvg(c.text);
        const double work = aquacommon::svg::CopyWork(*doc);
        ASSERT_GT(work, 0);
        const double bytes = static_cast<double>(aquacommon::svg::DrawingBytes(doc->GetRoot()));
        const aquacommon::svg::LoadedDrawingSize size = aquacommon::svg::SizeOfLoaded(doc.get());
        EXPECT_DOUBLE_EQ(size.copy, work);
        EXPECT_DOUBLE_EQ(static_cast<double>(size.bytes), bytes);
        const aquacommon::WorkRate rate{3, 100, 1e12};
        const aquacommon::WorkMeter copying = aquacommon::svg::CopyMeter(size, rate);
        EXPECT_DOUBLE_EQ(copying.Budget(), work + 100);
        EXPECT_DOUBLE_EQ(copying.Used(), 0);
        const aquacommon::WorkMeter sized = aquacommon::svg::DrawingMeter(size, rate);
        EXPECT_DOUBLE_EQ(sized.Budget(), 3 * bytes + 100);
        EXPECT_DOUBLE_EQ(sized.Used(), aquacommon::svg::kWorkPerCharacter * bytes);
        for (const double budget : {work, work - 1}) {
            SCOPED_TRACE(budget);
            aquacommon::WorkMeter meter(0, aquacommon::WorkRate{0, budget, budget});
            wxXmlDocument copy;
            const bool whole = aquacommon::svg::CopyDocument(*doc, copy, &meter);
            EXPECT_EQ(whole, budget == work);
            EXPECT_EQ(meter.Spent(), budget < work);
            ASSERT_TRUE(copy.GetRoot());
            EXPECT_EQ(copy.GetRoot()->GetName(), wxS("svg"));
            EXPECT_EQ(nodes(copy.GetDocumentNode()) + (whole ? 0 : 1), nodes(doc->GetDocumentNode()));
            if (whole) {
                EXPECT_EQ(meter.Used(), work);
            }
        }
    }
}

TEST(SvgGraphicInfo, ACopyIsChargedForTheMemoryItTakes) {
    // Most of a copy's time is the allocation and first touch of the fresh
    // memory it takes (measured 5 to 10 ns a byte on a busy machine, for
    // nodes, attributes and long texts alike), so whatever a drawing holds
    // its copy is charged at least 3/8 of a unit for each byte it takes. A
    // tree of empty elements of one-letter names, the dearest honest copy a
    // unit, is charged 0.41. Texts of a thousand characters charged a
    // quarter of a unit a byte took 30 to 40 ns a unit. Each copy is made in
    // a child process of its own, with 1 GiB and 30 s of processor time
    // (120 s under the address sanitizer, whose own count of the bytes
    // asked for is read there).
    struct Case {
        const char* name;
        std::string repeated;
    };
    const std::string thousand(1000, 'x');
    const Case cases[] = {
        {"empty elements", "<a></a>"},
        {"short attributes", "<a a='1' b='2' c='3' d='4' e='5' f='6' g='7' h='8' i='9'/>"},
        {"long names", "<" + thousand + "/>"},
        {"long attribute values", "<a b='" + thousand + "'/>"},
        {"long texts", "<text>" + thousand + "</text>"},
        {"comments, instructions and character data",
         "<!--" + thousand + "--><?pi " + thousand + "?><![CDATA[" + thousand + "]]>"},
    };
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned kSeconds = 120;
#else
    constexpr unsigned kSeconds = 30;
#endif
    constexpr double kLeastUnitsPerByte = 0.375;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body;
        while (body.size() < 250'000) body += c.repeated;
        const auto doc = ParseSvg(Svg(body));
        const double units = aquacommon::svg::CopyWork(*doc);
        const int status = testsupport::InChild([&] {
            if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds)) return 2;
#if !defined(__SANITIZE_ADDRESS__)
            if (!testsupport::LimitAddressSpace(std::size_t{1} << 20)) return 2;
#endif
            const auto allocated = [] {
#if defined(__SANITIZE_ADDRESS__)
                return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
                const struct mallinfo2 info = mallinfo2();
                return static_cast<double>(info.uordblks + info.hblkhd);
#endif
            };
            const double before = allocated();
            wxXmlDocument copy;
            aquacommon::svg::CopyDocument(*doc, copy);
            const double bytes = allocated() - before;
            std::cerr << c.name << ": " << units << " units for " << bytes << " bytes, " << units / bytes << " a byte"
                      << std::endl;
            return units >= kLeastUnitsPerByte * bytes ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(SvgGraphicInfo, WorkingCopyIsTheWholeDocument) {
    // The toolkit's own copy is the reference: both written out are the same.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- before -->\n<?pi data?>\n" +
                             Svg("\n  <g id='a' class='b'>\n    <text x='1'>T<tspan>s</tspan><![CDATA[<c>]]></text>\n"
                                 "    <!-- note --><rect width='2' height='3'/>\n  </g>\n  <path d='M0 0'/>\n");
    auto doc = ParseSvg(text);
    wxXmlDocument ours;
    aquacommon::svg::CopyDocument(*doc, ours);
    const wxXmlDocument theirs(*doc);
    auto written = [](const wxXmlDocument& d) {
        wxStringOutputStream out;
        d.Save(out, wxXML_NO_INDENTATION);
        return out.GetString();
    };
    EXPECT_EQ(written(ours), written(theirs));
    EXPECT_EQ(ours.GetVersion(), doc->GetVersion());
    EXPECT_EQ(ours.GetFileEncoding(), doc->GetFileEncoding());
    // Copying again replaces what was there.
    aquacommon::svg::CopyDocument(*ParseSvg(Svg("<circle/>")), ours);
    EXPECT_EQ(ours.GetRoot()->GetChildren()->GetName(), wxS("circle"));
}

TEST(SvgGraphicInfo, ManyAttributesAreCutAndSiblingsLoadAndCopyInProportion) {
    // One element with 10,000 attributes (of names fewer than a drawing may
    // use) and 100,000 siblings: the element keeps one attribute more than
    // the readers draw, so they still refuse it, and reading and copying the
    // siblings take time in proportion to the drawing (the toolkit's reader
    // and copy walk the chain for each child they append); the processor
    // limit is far above what is needed.
    testsupport::TempDir dir;
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'><rect";
    for (int i = 0; i < 10000; ++i) svg += fmt::format(" a{}='{}'", i, i);
    svg += "/>";
    // Siblings of a few bytes each stay within what a drawing may build.
    for (int i = 0; i < 100000; ++i) svg += "<g></g>";
    Write(dir.File("many.svg"), svg + "</svg>");
    // At the readers' bound an element is kept whole.
    svg = "<svg xmlns='http://www.w3.org/2000/svg'><rect";
    for (std::size_t i = 0; i < aquacommon::svg::kMaxAttributes; ++i) svg += fmt::format(" a{}='{}'", i, i);
    Write(dir.File("bound.svg"), svg + "/></svg>");
    const std::string folder = dir.Path().string();
    struct Case {
        const char* file;
        std::size_t attributes;
        int siblings;
    } cases[] = {
        {"bound.svg", aquacommon::svg::kMaxAttributes, 0},
        {"many.svg", aquacommon::svg::kMaxAttributes + 1, 100000},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EXIT(pdftest::RunWithin(1024, 20,
                                       [&] {
                                           SvgGraphicInfo<FileLoadPolicy> graphic(c.file, folder, "iso", {});
                                           graphic.ResetWorkingDocument();
                                           const wxXmlNode* rect =
                                               graphic.GetWorkingDocument().GetRoot()->GetChildren();
                                           std::size_t attributes = 0;
                                           int siblings = 0;
                                           wxString last;
                                           for (const wxXmlAttribute* a = rect->GetAttributes(); a;
                                                a = a->GetNext(), ++attributes)
                                               last = a->GetName();
                                           for (const wxXmlNode* n = rect->GetNext(); n; n = n->GetNext()) ++siblings;
                                           std::cerr << attributes << " " << siblings << " " << last << std::endl;
                                           return attributes == c.attributes && siblings == c.siblings &&
                                                  last == wxString::Format("a%zu", c.attributes - 1);
                                       }),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(SvgGraphicInfo, ConstructionLoadsAndKeepsItsSettings) {
    DataFolder folder;
    const SvgGraphicInfo<ArchiveLoadPolicy> none;
    EXPECT_FALSE(none.GetDocument());
    EXPECT_EQ(none.GetUnitSystem(), wxS("iso"));

    const Mappings mappings{std::make_shared<FlowMapping>(wxS("T_FEED"))};
    SvgGraphicInfo<ArchiveLoadPolicy> graphic("svg/plant.svg", std::string(folder.Data().utf8_str()), "us", mappings);
    ASSERT_TRUE(graphic.GetDocument());
    EXPECT_EQ(graphic.GetUnitSystem(), wxS("us"));
    EXPECT_EQ(graphic.GetMappings().size(), 1u);
    EXPECT_THROW(SvgGraphicInfo<ArchiveLoadPolicy>("svg/none.svg", std::string(folder.Data().utf8_str()), "iso", {}),
                 std::runtime_error);

    // Copies share the loaded document and the mappings.
    SvgGraphicInfo<ArchiveLoadPolicy> copy = graphic;
    EXPECT_EQ(copy.GetDocument(), graphic.GetDocument());
    EXPECT_EQ(copy.GetMappings()[0], graphic.GetMappings()[0]);
}

TEST(SvgGraphicInfo, TextsAreReplacedInTheWorkingCopyOnly) {
    DataFolder folder;
    const Mappings mappings{std::make_shared<FlowMapping>(wxS("T_FEED")), Static("T_PERMEATE", "96.2 m³/h"),
                            Static("T_FEED", "second mapping of an id"), Static("T_RECOVERY", "Recovery 80 %"),
                            Static("", "no id")};
    SvgGraphicInfo<ArchiveLoadPolicy> graphic("svg/plant.svg", std::string(folder.Data().utf8_str()), "iso", mappings);
    for (const char* unitSystem : {"iso", "us"}) {
        SCOPED_TRACE(unitSystem);
        graphic.SetUnitSystem(wxString::FromUTF8(unitSystem));
        graphic.ResetWorkingDocument();
        wxXmlNode* root = graphic.GetWorkingDocument().GetRoot();
        ASSERT_TRUE(root);
        graphic.ReplaceTexts(root);
        EXPECT_EQ(TextOf(root, wxS("T_FEED")),
                  std::string(unitSystem) == "us" ? wxS("530.6 gpm") : wxString::FromUTF8("120.5 m³/h"));
        EXPECT_EQ(TextOf(root, wxS("T_PERMEATE")), wxString::FromUTF8("96.2 m³/h"));
        // The element without a text of its own gets one; its neighbours keep theirs.
        EXPECT_EQ(TextOf(root, wxS("T_RECOVERY")), wxS("Recovery 80 %"));
        const wxString all = [&] {
            wxString text;
            for (wxXmlNode* node : GetNodesOfType(root, wxXML_TEXT_NODE)) text += node->GetContent() + wxS("|");
            return text;
        }();
        EXPECT_TRUE(all.Contains(wxS("|permeate|"))) << all;
        EXPECT_TRUE(all.Contains(wxS("|feed tank|"))) << all;
        EXPECT_TRUE(all.Contains(wxS("|RO plant|"))) << all;
        EXPECT_FALSE(all.Contains(wxS("no id"))) << all;
        EXPECT_FALSE(all.Contains(wxS("###"))) << all;
    }
    // The loaded document still holds the placeholders.
    EXPECT_EQ(TextOf(graphic.GetDocument()->GetRoot(), wxS("T_FEED")), wxS("###"));
}

TEST(SvgGraphicInfo, OwnTextIsTheFirstTextThatIsNotBlank) {
    struct Case {
        const char* name;
        const char* body;
        const char* after; ///< all texts of the drawing after the replacement of "e"
    };
    const Case cases[] = {
        {"direct text", "<text id='e'>old</text><text>next</text>", "new|next|"},
        {"blanks before a span", "<text id='e'>\n  <tspan>old</tspan>\n</text>", "\n  |new|\n|"},
        {"only blanks", "<text id='e'> </text><text>next</text>", "new|next|"},
        {"no text: a text is added, the neighbour keeps its own", "<text id='e'/><text>next</text>", "new|next|"},
        {"character data", "<text id='e'><![CDATA[old]]></text>", "new|"},
        {"only the first text", "<text id='e'><tspan>a</tspan><tspan>b</tspan></text>", "new|b|"},
        {"elements inside are visited too", "<g id='e'><text id='e'>inner</text></g>", "new|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mappings mappings{Static("e", "new")};
        testsupport::TempDir dir;
        Write(dir.File("d.svg"), Svg(c.body));
        SvgGraphicInfo<FileLoadPolicy> loaded("d.svg", dir.Path().string(), "iso", mappings);
        loaded.ResetWorkingDocument();
        loaded.ReplaceTexts(loaded.GetWorkingDocument().GetRoot());
        wxString texts;
        for (wxXmlNode* node : GetNodesOfType(loaded.GetWorkingDocument().GetRoot()->GetChildren(), wxXML_TEXT_NODE))
            texts += node->GetContent() + wxS("|");
        for (wxXmlNode* node :
             GetNodesOfType(loaded.GetWorkingDocument().GetRoot()->GetChildren(), wxXML_CDATA_SECTION_NODE))
            texts += node->GetContent() + wxS("|");
        EXPECT_EQ(texts, wxString::FromUTF8(c.after));
    }
}

TEST(SvgGraphicInfo, ReplacedTextsAreBoundedAsTheDrawingsOwn) {
    // A project value of 4 MB named by many texts of a drawing: each text
    // gets what a text of the drawing may hold (the first 4096 characters),
    // and replacing ends once the texts hold what one drawing may read. In a
    // child process with 512 MiB and 60 s of processor time; unbounded, the
    // copies took gigabytes.
    const std::string replaced = "SVG drawing: texts are replaced up to 16777216 characters, the most one drawing "
                                 "may read";
    struct Case {
        const char* name;
        int elements;      ///< texts with the id
        int full;          ///< of them, those that get a value
        std::size_t value; ///< characters of the value
        std::size_t shown; ///< characters each of them gets
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"a short value", 3, 3, 12, 12, {}},
        {"a value of 4 MB on a thousand texts", 1000, 1000, 4u << 20, 4096, {}},
        {"a value of 4 MB on 5,000 texts", 5000, 4096, 4u << 20, 4096, {replaced}},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::string body;
        for (int i = 0; i < c.elements; ++i) body += "<text id='v'>###</text>";
        Write(dir.File("d.svg"), Svg(body));
        const Mappings mappings{Static("v", std::string(c.value, 'x').c_str())};
        EXPECT_EXIT(
            pdftest::RunWithin(
                512, 60,
                [&] {
                    pdftest::WarningLog log;
                    SvgGraphicInfo<FileLoadPolicy> graphic("d.svg", dir.Path().string(), "iso", mappings);
                    graphic.ResetWorkingDocument();
                    graphic.ReplaceTexts(graphic.GetWorkingDocument().GetRoot());
                    int full = 0, placeholders = 0, other = 0;
                    for (wxXmlNode* node : GetNodesOfType(graphic.GetWorkingDocument().GetRoot(), wxXML_TEXT_NODE)) {
                        const wxString& text = node->GetContent();
                        if (text == wxS("###"))
                            ++placeholders;
                        else if (text.length() == c.shown)
                            ++full;
                        else
                            ++other;
                    }
                    for (const std::string& w : log.warnings) std::cerr << w << "\n";
                    std::cerr << full << " replaced, " << placeholders << " kept, " << other << " other" << std::endl;
                    return full == c.full && placeholders == c.elements - c.full && other == 0 &&
                           log.warnings == c.warnings;
                }),
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(SvgGraphicInfo, NodesOfTypeInPreOrderOverSiblings) {
    auto doc = ParseSvg("<r><a>1<b>2</b></a><c>3</c>4</r>");
    wxXmlNode* a = doc->GetRoot()->GetChildren();
    wxString order;
    for (wxXmlNode* node : GetNodesOfType(a, wxXML_TEXT_NODE)) order += node->GetContent();
    EXPECT_EQ(order, wxS("1234"));
    order.clear();
    for (wxXmlNode* node : GetNodesOfType(a, wxXML_ELEMENT_NODE)) order += node->GetName();
    EXPECT_EQ(order, wxS("abc"));
}
