// The report as its reader reads it, in the printout language and the unit
// system: finished documents read back with poppler, in English and German
// (the catalogue the library ships), in ISO and US units.
#include "report_catalogue_support.h"
#include "report_test_support.h"

#include <aquacommon/messages/message_catalogues.h>
#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/report/report_controller.h>

#include <testsupport/paths.h>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace reporttest;
using pdftest::Quote;
using pdftest::Shell;

namespace {

/// A finished report as poppler reads it.
struct Printed {
    std::string text;    ///< every page, lines joined by blanks
    std::string layout;  ///< every page as laid out, a line a line
    std::string rows;    ///< the same, blanks between words one
    std::string outline; ///< the document's outline and words as XML
    int pages = 0;
    std::filesystem::path pdf;
    testsupport::TempDir dir;
};

/// The report of the general tree and one part (module type, its tree,
/// its pages), in the language ("de_DE" German, else English) and the unit
/// system.
/// Prints a module's notes as the catalogue writes them, placeholders and all.
class PlainFormatter : public MessageTextFormatter {
public:
    std::string Format(const std::string&, const std::string& text, const std::string&) override { return text; }
};

std::unique_ptr<Printed> Print(const std::string& general, const std::string& module, const std::string& type,
                               int pages, const std::string& system, bool german, const ShippedGerman& catalogue) {
    ProjectDataToXmlConverter::Input input;
    input.root = Parse(general)->DetachRoot();
    if (!module.empty()) input.modules.push_back({Parse(module)->DetachRoot(), wxString::FromUTF8(type)});
    input.unitSystem = wxString::FromUTF8(system);
    input.decimalSeparator = german ? wxS(",") : wxS(".");
    input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
    const TableProvider english;
    const ITranslationProvider& provider = german ? static_cast<const ITranslationProvider&>(catalogue) : english;
    DelvarisReportConfig config = FixtureConfig();
    config.messageFormatter = std::make_unique<PlainFormatter>();
    ReportController controller(std::move(input), std::move(config), provider);
    std::vector<ProjectDataToXmlConverter::ActiveReport> reports;
    if (!module.empty()) reports.push_back({type, pages, "module_report.xsl"});
    const wxMemoryOutputStream& out = controller.CreateReportTranslated(reports, catalogue, german ? "de_DE" : "en_GB");
    auto printed = std::make_unique<Printed>();
    printed->pdf = printed->dir.File("report.pdf");
    EXPECT_TRUE(testsupport::WriteFileBytes(
        printed->pdf,
        std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));
    printed->layout = Shell("pdftotext -layout " + Quote(printed->pdf) + " -");
    // A table's row on a line, its cells apart by one blank.
    printed->rows = printed->layout;
    printed->rows.erase(
        std::unique(printed->rows.begin(), printed->rows.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
        printed->rows.end());
    printed->text = Shell("pdftotext " + Quote(printed->pdf) + " -");
    std::replace(printed->text.begin(), printed->text.end(), '\n', ' ');
    // Words apart by one blank, however far apart they stand.
    printed->text.erase(
        std::unique(printed->text.begin(), printed->text.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
        printed->text.end());
    printed->outline = Shell("pdftohtml -xml -i -q -stdout -enc UTF-8 " + Quote(printed->pdf));
    printed->pages = static_cast<int>(std::count(printed->layout.begin(), printed->layout.end(), '\f'));
    return printed;
}

std::string Detail(const char* cls, const char* name, const char* type, const char* unit, const char* value) {
    return fmt::format(R"(<detail class="{}" name="{}" type="{}" unit="{}" value="{}"/>)", cls, name, type, unit,
                       value);
}

/// A part's tree: its module type and title, its own details and what
/// follows them (passes, stages).
std::string PartTree(const std::string& type, const std::string& title, const std::string& details,
                     const std::string& below = {}) {
    return "<delvaris><project id=\"1\"><details>" + Detail("project", "mtype", "string", "n/a", type.c_str()) +
           Detail("project", "title", "string", "n/a", title.c_str()) + details + "</details>" + below +
           "</project></delvaris>";
}

constexpr const char* kNoWaters =
    R"(<delvaris><project id="1"><details><detail class="project" name="prj.no" type="string" unit="n/a" value="P-1"/></details></project></delvaris>)";

struct Language {
    bool german;
    const char* name;
};
constexpr Language kLanguages[] = {{false, "English"}, {true, "German"}};

} // namespace

// A number is printed with the digits it carries: a value below 0.00001 in
// exponent form with two significant digits, as every other small value
// has, converted or not; a converted value smaller than the stored value's
// last written digit (converted) is that rounding's noise and printed as
// 0; a unit once, beside the value, not in the label as well; squares and
// cubes of metres as superscripts in every unit; an area and a specific
// energy in US units in square feet and kWh per thousand gallons, and a
// flux in US gallons a square foot a day (gfd), as every flow is converted.
// Before, they printed "1200.00 m²", "3.10 kWh/m³" and "58.50 l/m²h" in US
// units, 0.000001 m³/h
// printed "4.40286767577458E-6 gpm", -17.777778 °C "-3.99999997569012E-7
// °F", the blend's share "Share of the blend (%) 48.00 %", and "l/m2h",
// "kWh/m3", "m2" beside "m³".
TEST(ReportReaderWords, NumbersArePrintedWithTheDigitsTheyCarryAndTheirUnitOnce) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    const std::string general = R"(<delvaris><project id="1"><details/><liquids>
      <liquid id="0"><details>)" +
                                Detail("liquid", "ph", "double", "", "7") +
                                R"(</details></liquid>
      <liquid id="1"><details>)" +
                                Detail("liquid", "flow.fraction", "double", "%", "48") +
                                R"(</details></liquid>
      <liquid id="2"><details>)" +
                                Detail("liquid", "flow.fraction", "double", "", "52") +
                                R"(</details></liquid></liquids></project></delvaris>)";
    const std::string part = PartTree(
        "M", "Values",
        Detail("system", "tiny", "double", "m3/h", "0.000001") +
            Detail("system", "noise", "double", "°C", "-17.777778") +
            Detail("system", "small", "double", "mg/l", "0.0000012345") +
            Detail("system", "cold", "double", "°C", "-17.78") + Detail("system", "flux", "double", "l/m2h", "58.5") +
            Detail("system", "energy", "double", "kWh/m3", "3.1") + Detail("system", "area", "double", "m2", "1200"));
    const struct {
        const char* system;
        std::vector<std::string> shown; ///< with "." for the decimal separator
        std::vector<std::string> never;
    } cases[] = {
        {"iso",
         {"1E-6 m³/h", "-17.78 °C", "1.2E-6 mg/l", "58.50 l/m²h", "3.10 kWh/m³", "1200.00 m²"},
         {"1.2345E-6", "m2", "m3"}},
        {"us",
         {"4.4E-6 gpm", "0.00 °F", "1.2E-6 mg/l", "34.458 gfd", "11.73 kWh/kgal", "12916.7 ft²"},
         {"4.40286767577458", "-0.00", "E-7", "m2", "m3", "00 m²", "kWh/m³", "l/m²h"}},
    };
    for (const auto& c : cases) {
        for (const Language& language : kLanguages) {
            SCOPED_TRACE(std::string(c.system) + ", " + language.name);
            const auto printed = Print(general, part, "M", -1, c.system, language.german, catalogue);
            const auto local = [&](std::string text) {
                if (language.german) std::replace(text.begin(), text.end(), '.', ',');
                return text;
            };
            for (const std::string& shown : c.shown)
                EXPECT_NE(printed->text.find(" " + local(shown) + " "), std::string::npos) << shown;
            for (const std::string& never : c.never)
                EXPECT_EQ(printed->text.find(local(never)), std::string::npos) << never;
            // The blend's share: its unit once, beside the value where it
            // has one, in the label where it has none.
            const std::string share = language.german ? "Anteil an der Mischung" : "Share of the blend";
            EXPECT_NE(printed->rows.find(share + " " + local("48.00 %") + "\n"), std::string::npos) << printed->rows;
            EXPECT_NE(printed->rows.find(share + " (%) " + local("52.00") + "\n"), std::string::npos);
            EXPECT_EQ(printed->rows.find("(%) " + local("48.00")), std::string::npos);
        }
    }
}

// The drawings speak the report's language, through the provider the
// report is made with: the RO overview's passes ("Passage 1" in German, as
// the label above the drawing says) and the UF pictures' words ("Feed",
// "BW", "Permeate", "Air scour"), whatever the user interface's language.
// Before, the overview asked the process's catalogue ("Pass 1" in a German
// report under an English interface) and the UF pictures did too, so that
// the report's provider was never asked for their words.
TEST(ReportReaderWords, TheDrawingsSpeakTheReportsLanguage) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    std::string passes = "<passes>";
    for (int p = 1; p <= 2; ++p)
        passes += fmt::format(
            R"(<pass id="{}"><details/><stages><stage id="1"><details>{}</details></stage></stages></pass>)", p,
            Detail("stage", "vessels", "long", "n/a", "3"));
    passes += "</passes>";
    const std::string ro = PartTree("RO", "", "", passes);
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const auto printed = Print(kNoWaters, ro, "RO", 1, "iso", language.german, catalogue);
        const std::string word = language.german ? catalogue.German("Pass") : "Pass";
        ASSERT_FALSE(word.empty());
        for (int p = 1; p <= 2; ++p) {
            // The label above the pass's drawing, and the overview's box.
            const std::string pass = fmt::format("{} {}", word, p);
            size_t times = 0;
            for (size_t at = printed->text.find(pass); at != std::string::npos; at = printed->text.find(pass, at + 1))
                ++times;
            EXPECT_EQ(times, 2u) << pass;
            if (language.german) {
                EXPECT_EQ(printed->text.find(fmt::format("Pass {}", p)), std::string::npos);
            }
        }
    }
    const std::string uf = PartTree(
        "UF", "Ultrafiltration",
        Detail("uf", "feed", "double", "m3/h", "120") + Detail("uf", "bw", "double", "m3/h", "35") +
            Detail("uf", "treated", "double", "m3/h", "110") + Detail("uf", "airscour", "double", "Nm3/h", "12"));
    const ShippedGerman fresh; // asked by the UF part alone
    ASSERT_TRUE(fresh.Loaded());
    Print(kNoWaters, uf, "UF", 1, "iso", true, fresh);
    const std::set<std::string> asked = fresh.Asked();
    for (const char* word : {"Feed", "BW", "Permeate", "Air scour"}) {
        EXPECT_EQ(asked.count(word), 1u) << word;
        EXPECT_FALSE(fresh.German(word).empty()) << word;
    }
}

// The report says what it knows and what it does not: an ion exchanger's
// vessels are vessels, not the pressure tubes of reverse osmosis; the
// overview of a plant of more than two passes, which draws passes 1 and 2,
// says so above it, each pass's drawing under its label. Before, an IX
// part printed "Pressure vessels" ("Druckrohre") and the overview of four
// passes drew two with nothing said of the others.
TEST(ReportReaderWords, TheReportSaysWhatItDraws) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    const std::string ix = PartTree("IX", "", Detail("system", "vessels", "long", "n/a", "4"));
    std::string passes = "<passes>";
    for (int p = 1; p <= 4; ++p)
        passes += fmt::format(
            R"(<pass id="{}"><details/><stages><stage id="1"><details>{}</details></stage></stages></pass>)", p,
            Detail("stage", "vessels", "long", "n/a", "3"));
    passes += "</passes>";
    const std::string ro = PartTree("RO", "", "", passes);
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const auto word = [&](const char* english) { return language.german ? catalogue.German(english) : english; };
        const auto exchanger = Print(kNoWaters, ix, "IX", 1, "iso", language.german, catalogue);
        EXPECT_NE(exchanger->text.find(word("Vessels") + " 4"), std::string::npos) << exchanger->text;
        EXPECT_EQ(exchanger->text.find(word("Pressure vessels")), std::string::npos);
        const auto plant = Print(kNoWaters, ro, "RO", 1, "iso", language.german, catalogue);
        EXPECT_NE(plant->text.find(word("Overview of passes 1 and 2 of") + " 4"), std::string::npos) << plant->text;
        for (int p = 1; p <= 4; ++p)
            EXPECT_NE(plant->text.find(fmt::format("{} {}", word("Pass"), p)), std::string::npos) << p;
    }
}

// A section that goes on to another page says there what it continues: its
// heading stands at the top of each page it goes on to, below the page
// header, in the printout language (the catalogue has no word for a
// continuation: the plain heading), once in the outline; a titled part's
// as its title and the word. The design of four passes puts the drawing of
// pass 4 on a page of its own. Before, that drawing stood on its page below
// the page header alone.
TEST(ReportReaderWords, ASectionsHeadingStandsOnEachPageItGoesOnTo) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    std::string passes = "<passes>";
    for (int p = 1; p <= 4; ++p)
        passes += fmt::format(
            R"(<pass id="{}"><details/><stages><stage id="1"><details>{}</details></stage></stages></pass>)", p,
            Detail("stage", "vessels", "long", "n/a", "3"));
    passes += "</passes>";
    const struct {
        const char* title;
        const char* english; ///< the heading in English
        bool whole;          ///< the catalogue translates the heading whole, else the word after the title
    } parts[] = {{"", "Reverse osmosis: design", true}, {"Seawater RO", "Seawater RO: design", false}};
    for (const auto& part : parts) {
        for (const Language& language : kLanguages) {
            SCOPED_TRACE(std::string(part.english) + ", " + language.name);
            std::string heading = part.english;
            if (language.german)
                heading = part.whole ? catalogue.German(heading)
                                     : std::string(part.title) + ": " + catalogue.German("design");
            const auto printed =
                Print(kNoWaters, PartTree("RO", part.title, "", passes), "RO", 1, "iso", language.german, catalogue);
            // The part's pages: those after the general part's one.
            std::vector<std::string> pages;
            for (size_t at = 0, end; (end = printed->layout.find('\f', at)) != std::string::npos; at = end + 1)
                pages.push_back(printed->layout.substr(at, end - at));
            ASSERT_GE(pages.size(), 4u);
            const std::string pass = language.german ? catalogue.German("Pass") : "Pass";
            // The pages with drawings of passes: the first of the design's
            // and the one pass 4's drawing goes on to.
            int design = 0;
            size_t last = 0;
            for (size_t p = 1; p < pages.size(); ++p) {
                const size_t label = pages[p].find(pass + " ");
                if (label == std::string::npos) continue;
                ++design;
                last = p;
                // Above the drawings' labels.
                const size_t at = pages[p].find(heading);
                EXPECT_NE(at, std::string::npos) << "page " << p + 1 << "\n" << pages[p];
                EXPECT_LT(at, label) << pages[p];
            }
            EXPECT_EQ(design, 2);
            EXPECT_NE(pages[last].find(pass + " 4"), std::string::npos) << printed->layout;
            // One entry in the outline.
            size_t entries = 0;
            for (size_t at = printed->outline.find(">" + heading + "</item>"); at != std::string::npos;
                 at = printed->outline.find(">" + heading + "</item>", at + 1))
                ++entries;
            EXPECT_EQ(entries, 1u) << printed->outline;
        }
    }
}

// Every heading and place line in the printout language: a part of its own
// title is headed by the title and the word after it ("Seawater RO:
// Auslegung"), in the page and in the outline; a part titled with its
// kind's name is that name in the printout language, in the headings and
// the page header; the appendix names where a value stands in the printout
// language, a cycle stage as its stage page does ("Cycle 1.1"). Before, a
// titled part's headings were looked up whole and printed in English, a
// part titled "Closed-circuit RO" kept its English header, and the
// appendix said "pass 1, stage 101".
TEST(ReportReaderWords, HeadingsAndPlacesAreInThePrintoutLanguage) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    const std::string stages =
        "<passes><pass id=\"1\"><details>" + Detail("pass", "ccd.cycle.count.rounded", "long", "n/a", "2") +
        "</details><stages><stage id=\"1\"><details>" + Detail("stage", "vessels", "long", "n/a", "3") +
        "</details></stage><stage id=\"101\"><details>" + Detail("cycle", "duration", "double", "min", "12") +
        "</details></stage></stages></pass></passes>";
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const auto word = [&](const char* english) {
            const std::string german = catalogue.German(english);
            EXPECT_FALSE(german.empty()) << english;
            return language.german ? german : english;
        };
        const auto titled = Print(kNoWaters, PartTree("ROCC", "Seawater RO", "", stages), "ROCC", -1, "iso",
                                  language.german, catalogue);
        for (const char* section : {"design", "stages", "notes", "all values"}) {
            const std::string heading = "Seawater RO: " + word(section);
            EXPECT_NE(titled->text.find(heading), std::string::npos) << heading;
            EXPECT_NE(titled->outline.find(">" + heading + "</item>"), std::string::npos) << heading;
        }
        EXPECT_NE(titled->text.find(word("pass") + " 1, " + word("stage") + " 1"), std::string::npos);
        EXPECT_NE(titled->text.find(word("Cycle") + " 1.1"), std::string::npos);
        EXPECT_EQ(titled->text.find("101"), std::string::npos);
        if (language.german) {
            for (const char* english : {": design", ": stages", ": notes", ": all values", "pass 1", "stage 1"})
                EXPECT_EQ(titled->text.find(english), std::string::npos) << english;
        }
        const auto kind = Print(kNoWaters, PartTree("ROCC", "Closed-circuit RO", "", stages), "ROCC", -1, "iso",
                                language.german, catalogue);
        EXPECT_NE(kind->text.find(word("Closed-circuit RO: design")), std::string::npos);
        // In the page header and the headings; the appendix prints the
        // title as the project holds it.
        const size_t first = kind->text.find("Closed-circuit RO");
        EXPECT_EQ(first != kind->text.rfind("Closed-circuit RO"), !language.german);
        EXPECT_EQ(kind->text.find("Closed-circuit RO:") == std::string::npos, language.german);
    }
}

// A German report prints its notes, its disclaimer and the closed-circuit
// note in German: the catalogue the library ships holds them (the notes
// those the sample plant raises), the note's web link kept as a link.
// Before, all of them printed in English in a German report.
TEST(ReportReaderWords, NotesAndDisclaimerPrintInThePrintoutLanguage) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    const struct {
        const char* type;
        const char* flags;
        std::vector<std::string> german; ///< beginnings of what the report prints
        std::vector<std::string> english;
    } cases[] = {
        {"UF",
         "65",
         {"Wasseranalyse: SDI über dem empfohlenen Grenzwert von 20.",
          "Auslegung: Die Rückspülhäufigkeit weicht von den Auslegungsrichtlinien ab.", "Haftungsausschluss",
          "Dieses Delvaris-Softwareprogramm dient"},
         {"Water analysis", "Design:", "Disclaimer", "This Delvaris software"}},
        {"ROCC",
         "132129",
         {"Wasseranalyse: Eine Vorbehandlung wird empfohlen", "Wasseranalyse: Unpolare organische Stoffe",
          "Auslegung: Der Zulaufstrom je Druckrohr", "Haftungsausschluss",
          "Hinweis:", "Die vom Delvaris-System empfohlenen Corvant-Membranen",
          "Weitere Informationen finden Sie unter www.closed-circuit-licensor.example."},
         {"Water analysis", "Design:", "Disclaimer", "Corvant membranes recommended", "Please visit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string part = PartTree(c.type, "",
                                          Detail("messages", "flags1", "long", "n/a", c.flags) +
                                              Detail("messages", "flags2", "long", "n/a", "0"));
        const auto printed = Print(kNoWaters, part, c.type, 4, "iso", true, catalogue);
        for (const std::string& text : c.german) EXPECT_NE(printed->text.find(text), std::string::npos) << text;
        for (const std::string& text : c.english) EXPECT_EQ(printed->text.find(text), std::string::npos) << text;
        // The link stays a link.
        if (std::string(c.type) == "ROCC") {
            EXPECT_NE(Shell("pdfinfo -url " + Quote(printed->pdf)).find("www.closed-circuit-licensor.example"),
                      std::string::npos);
        }
    }
}

// Every note the sample plant's modules can print (ultrafiltration and
// closed-circuit RO, every flag set) has German in the catalogue the
// library ships and prints whole in German in a German report, none of
// them in English. Before, the five notes the sample plant raises had
// German and the other 32 printed in English.
TEST(ReportReaderWords, EveryNoteOfTheSamplePlantsModulesPrintsInGerman) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    for (const char* type : {"UF", "ROCC"}) {
        SCOPED_TRACE(type);
        const auto notes = messages::CreateMessageManager(type);
        ASSERT_TRUE(notes);
        notes->SetActive({~0u, ~0u});
        const std::vector<std::string> english = notes->ActiveTexts();
        ASSERT_GE(english.size(), 10u);
        const std::string part = PartTree(type, "",
                                          Detail("messages", "flags1", "long", "n/a", "-1") +
                                              Detail("messages", "flags2", "long", "n/a", "-1"));
        const auto printed = Print(kNoWaters, part, type, 4, "iso", true, catalogue);
        for (const std::string& text : english) {
            const std::string german = catalogue.German(text);
            EXPECT_FALSE(german.empty()) << text;
            if (german.empty()) continue;
            EXPECT_NE(printed->text.find(german), std::string::npos) << german;
            EXPECT_EQ(printed->text.find(text), std::string::npos) << text;
        }
    }
}

// A value longer than the appendix's column goes on below in its column,
// whole, rather than being cut: a title of 96 characters on two lines, and
// a remark of many lines that goes on to the next page, below the table's
// headings there. Before, each was cut to one line ending in "…".
TEST(ReportReaderWords, AppendixValuesLongerThanTheirColumnGoOnBelow) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    const std::string title =
        "North harbour seawater reverse osmosis plant, second extension with pressure exchangers, 2027-28";
    ASSERT_EQ(title.size(), 96u);
    std::string remark;
    for (int word = 1; word <= 400; ++word) remark += fmt::format("{}w{:04}", word > 1 ? " " : "", word);
    // Rows enough above the remark that it reaches the next page.
    std::string details;
    for (int row = 1; row <= 20; ++row)
        details += Detail("system", fmt::format("v{:02}", row).c_str(), "double", "n/a", "1");
    details += Detail("system", "plant.title", "string", "n/a", title.c_str()) +
               Detail("system", "remark", "string", "n/a", remark.c_str()) +
               Detail("system", "after", "double", "n/a", "2");
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const auto printed = Print(kNoWaters, PartTree("RO", "", details), "RO", 8, "iso", language.german, catalogue);
        EXPECT_EQ(printed->text.find("…"), std::string::npos);
        // The title begins on its row and goes on below.
        EXPECT_NE(printed->rows.find("\nsystem plant.title North harbour seawater"), std::string::npos)
            << printed->rows;
        EXPECT_NE(printed->text.find(title), std::string::npos) << printed->text;
        // Every word of the remark, in order, and the row after it below.
        size_t at = 0;
        for (int word = 1; word <= 400; ++word) {
            const size_t found = printed->text.find(fmt::format(" w{:04}", word), at);
            ASSERT_NE(found, std::string::npos) << word << "\n" << printed->text;
            at = found;
        }
        EXPECT_NE(printed->rows.find(language.german ? "\nsystem after 2,00" : "\nsystem after 2.00",
                                     printed->rows.find("w0400")),
                  std::string::npos)
            << printed->rows;
        // The page the remark ends on shows the table's headings.
        const size_t end = printed->layout.find("w0400");
        const size_t page = printed->layout.rfind('\f', end);
        ASSERT_NE(page, std::string::npos) << "the remark ends on the appendix's first page";
        EXPECT_NE(printed->layout.substr(page, end - page).find(language.german ? catalogue.German("Group") : "Group"),
                  std::string::npos);
    }
}

// A value is labelled by what it is, in the printout language, never by its
// detail's name: the design values of the modules (ion exchange, reverse
// osmosis, ultrafiltration) and the stage tables' columns; the unit system
// and the kind of a water's analysis are said in words; an ion of a
// stage's feed, permeate or concentrate by the side and the ion's formula
// ("Concentrate HCO3"). Before, the design
// table printed "pressure.drop", "tmp", "seawater yes", the stage tables
// "element.count" and "permeate.tds", the project table "Unit system iso"
// and a water "Analysis FULL", the analyses' columns "feed.na" and
// "concentrate.hco3" (broken as "concentrate.hco" over "3"), in English
// and German alike.
TEST(ReportReaderWords, ValuesAreLabelledByWhatTheyAre) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    const struct {
        const char* name;
        const char* type;
        const char* value;
        const char* english;
    } values[] = {
        {"feed.tds", "double", "2.5", "Feed TDS"},
        {"concentrate.tds", "double", "2.5", "Concentrate TDS"},
        {"conc.pressure", "double", "2.5", "Concentrate pressure"},
        {"net.flow", "double", "2.5", "Net flow"},
        {"tmp", "double", "2.5", "Transmembrane pressure"},
        {"energy", "double", "2.5", "Specific energy"},
        {"seawater", "bool", "true", "Seawater"},
        {"backwash.flow", "double", "2.5", "Backwash flow"},
        {"backwash.interval", "double", "2.5", "Backwash interval"},
        {"ceb.interval", "double", "2.5", "CEB interval"},
        {"pressure.drop", "double", "2.5", "Pressure drop"},
        {"regeneration.time", "double", "2.5", "Regeneration time"},
        {"resin.type", "string", "SAC gel", "Resin type"},
        {"resin.volume", "double", "2.5", "Resin volume"},
        {"run.time", "double", "2.5", "Run time"},
        {"service.flow", "double", "2.5", "Service flow"},
        {"throughput", "double", "2.5", "Throughput"},
        {"remark", "string", "Rinse weekly", "Remark"},
    };
    std::string system;
    for (const auto& v : values) system += Detail("system", v.name, v.type, "n/a", v.value);
    const std::string stages =
        "<passes><pass id=\"1\"><details/><stages><stage id=\"1\"><details>" +
        Detail("stage", "element.count", "long", "n/a", "6") + Detail("stage", "permeate.tds", "double", "mg/l", "80") +
        Detail("stage", "feed.na", "double", "mg/l", "410") +
        Detail("stage", "concentrate.hco3", "double", "mg/l", "95") + "</details></stage></stages></pass></passes>";
    const std::string general = R"(<delvaris><project id="1"><details/><liquids><liquid id="0"><details>)" +
                                Detail("liquid", "analysis.type", "string", "n/a", "FULL") +
                                "</details></liquid></liquids></project></delvaris>";
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const auto word = [&](const char* english) {
            const std::string german = catalogue.German(english);
            EXPECT_FALSE(german.empty()) << english;
            return language.german ? german : english;
        };
        // The design and stage pages, not the appendix, which names each
        // value by its detail.
        const auto printed =
            Print(general, PartTree("RO", "", system, stages), "RO", 1 | 2, "iso", language.german, catalogue);
        for (const auto& v : values) {
            EXPECT_NE(printed->rows.find(word(v.english) + " "), std::string::npos) << v.english;
            // No row opens with the name.
            for (const char* before : {"\n", "\n "})
                EXPECT_EQ(printed->rows.find(before + std::string(v.name) + " "), std::string::npos) << v.name;
        }
        for (const char* label : {"Elements", "Permeate TDS"})
            EXPECT_NE(printed->text.find(word(label)), std::string::npos) << label;
        // An ion of a stage's side: the side's word and the ion's formula.
        for (const auto& [side, ion] : {std::pair{"Feed", "Na"}, std::pair{"Concentrate", "HCO3"}})
            EXPECT_NE(printed->text.find(word(side) + " " + ion), std::string::npos) << side << " " << ion;
        for (const char* name : {"element.count", "permeate.tds", "feed.na", "concentrate.hco"})
            EXPECT_EQ(printed->text.find(name), std::string::npos) << name;
        EXPECT_NE(printed->rows.find(word("Unit system") + " " + word("ISO units") + "\n"), std::string::npos)
            << printed->rows;
        EXPECT_NE(printed->rows.find(word("Analysis") + " " + word("Full") + "\n"), std::string::npos);
    }
}

// A stage table's columns stand as an engineer reads a stage: the counts,
// flows, pressures and recovery first, then the analyses by ion with the
// feed, permeate and concentrate side by side, whatever the details' names
// (the tree holds a stage's details sorted by name). Before, a table opened
// with "Elements" and ended with "Pressure vessels", and every
// "concentrate.*" column came before "Feed flow".
TEST(ReportReaderWords, StageTablesStandInAnEngineersOrder) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    const auto stage = [](const std::vector<const char*>& names) {
        std::string details;
        for (const char* name : names) details += Detail("stage", name, "double", "n/a", "5");
        return "<stages><stage id=\"1\"><details>" + details + "</details></stage></stages>";
    };
    // Each pass's stage details as the tree sorts them, by name.
    const std::string passes =
        "<passes><pass id=\"1\"><details/>" +
        stage({"element.count", "feed.flow", "feed.pressure", "permeate.flow", "recovery", "temperature", "vessels"}) +
        "</pass><pass id=\"2\"><details/>" +
        stage({"concentrate.cl", "concentrate.na", "feed.cl", "feed.flow", "feed.na", "permeate.cl", "permeate.na"}) +
        "</pass></passes>";
    const std::vector<std::vector<const char*>> tables = {
        {"Pressure vessels", "Elements", "Feed flow", "Permeate flow", "Feed pressure", "Recovery", "Temperature"},
        {"Feed flow", "Feed Na", "Permeate Na", "Concentrate Na", "Feed Cl", "Permeate Cl", "Concentrate Cl"}};
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const auto word = [&](const std::string& english) {
            // An ion's column: the side's word and the formula.
            const auto blank = english.find(' ');
            const bool ion = blank != std::string::npos && english.substr(blank + 1).size() <= 2 &&
                             english != "Feed flow" && english != "Feed pressure";
            if (!language.german) return english;
            if (ion) return catalogue.German(english.substr(0, blank)) + english.substr(blank);
            return catalogue.German(english);
        };
        const auto printed =
            Print(kNoWaters, PartTree("RO", "", "", passes), "RO", 2, "iso", language.german, catalogue);
        size_t at = 0;
        for (const auto& table : tables) {
            std::string row = "Stage";
            if (language.german) row = catalogue.German(row);
            for (const char* label : table) row += " " + word(label);
            const size_t found = printed->rows.find(row, at);
            EXPECT_NE(found, std::string::npos) << row << "\n" << printed->rows;
            if (found != std::string::npos) at = found;
        }
    }
}

// A water's values stand in the order of their labels in the printout
// language, and a feed's name in its heading ("Feed 1: Well 3"), not among
// its values. Before, the rows followed the details' names: a German
// report's rows the English order ("Freies Chlor", "Leitfähigkeit",
// "Durchfluss"), and "Name Well 3" stood between the flow and the pH.
TEST(ReportReaderWords, WaterRowsStandInTheOrderOfTheirLabels) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    std::string details;
    // As the tree holds them, by name.
    for (const char* name : {"cl.free", "cond", "flow.rate", "ph", "sum.a.meql", "sum.c.meql", "temp"})
        details += Detail("liquid", name, "double", "n/a", "5");
    const std::string withName = details + Detail("liquid", "name", "string", "n/a", "Well 3");
    const std::string general = R"(<delvaris><project id="1"><details/><liquids><liquid id="0"><details>)" + details +
                                R"(</details></liquid><liquid id="1"><details>)" + withName +
                                "</details></liquid></liquids></project></delvaris>";
    const struct {
        bool german;
        const char* name;
        std::vector<std::string> rows;
        const char* heading;
    } cases[] = {
        {false,
         "English",
         {"Conductivity", "Flow", "Free chlorine", "pH", "Sum of anions", "Sum of cations", "Temperature"},
         "Feed 1: Well 3"},
        {true,
         "German",
         {"Durchfluss", "Freies Chlor", "Leitfähigkeit", "pH", "Summe der Anionen", "Summe der Kationen", "Temperatur"},
         "Zulauf 1: Well 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto printed = Print(general, "", "", 0, "iso", c.german, catalogue);
        // Each water's rows in that order: the blend's, then the feed's.
        size_t at = 0;
        for (int water = 0; water < 2; ++water)
            for (const std::string& label : c.rows) {
                const size_t found = printed->rows.find("\n" + label + " 5", at);
                ASSERT_NE(found, std::string::npos) << label << " of water " << water << " after " << at << "\n"
                                                    << printed->rows;
                at = found + 1;
            }
        const size_t heading = printed->rows.find(c.heading);
        EXPECT_NE(heading, std::string::npos) << printed->rows;
        EXPECT_NE(printed->outline.find(c.heading), std::string::npos);
        for (const char* label : {"\nName ", "\nBezeichnung "})
            EXPECT_EQ(printed->rows.find(label), std::string::npos) << label;
    }
}

// A water's ions stand as an analysis lists them, the cations before the
// anions (the formulae's order), whatever the details' names; an ion the
// report does not know after them. Before, they followed the names: "Ca",
// "Cl", "HCO3", "K", "Mg", "Na", the anions among the cations.
TEST(ReportReaderWords, AWatersIonsStandAsAnAnalysisListsThem) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    std::string details;
    // As the tree holds them, by name; boron and silica by their mass alone.
    for (const char* name : {"b.mgl", "ca.meql", "cl.meql", "hco3.meql", "k.meql", "li.meql", "mg.meql", "na.meql",
                             "sio2.mgl", "so4.meql"})
        details += Detail("liquid", name, "double", std::string(name).ends_with(".mgl") ? "mg/l" : "meq/l", "5");
    const std::string general = R"(<delvaris><project id="1"><details/><liquids><liquid id="0"><details>)" + details +
                                "</details></liquid></liquids></project></delvaris>";
    const std::vector<std::string> ions = {"Na", "Ca", "Mg", "K", "Cl", "SO4", "HCO3", "SiO2", "B", "li"};
    for (const Language& language : kLanguages)
        for (const char* system : {"iso", "us"}) {
            SCOPED_TRACE(fmt::format("{}, {}", language.name, system));
            const auto printed = Print(general, "", "", 0, system, language.german, catalogue);
            size_t at = 0;
            for (const std::string& ion : ions) {
                const size_t found = printed->rows.find("\n" + ion + " ", at);
                ASSERT_NE(found, std::string::npos) << ion << " after " << at << "\n" << printed->rows;
                at = found + 1;
            }
        }
}

// A part's design table stands as an engineer reads a plant, as its stage
// tables do: what it is built of, its flows, pressures and recovery, its
// other figures, its analyses, a remark last; a value the report has no
// label for after them. Before, the rows followed the details' names: a
// reverse osmosis table opened with "Concentrate pressure" and closed with
// "Pressure vessels", an ion exchanger's with "Feed flow" and "Vessels".
TEST(ReportReaderWords, ADesignTableStandsInAnEngineersOrder) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    const struct {
        const char* type;
        std::vector<std::pair<const char*, const char*>> details; ///< name, value: as the tree sorts them
        std::vector<const char*> rows;                            ///< the labels in the order printed
    } parts[] = {
        {"RO",
         {{"conc.pressure", "10.9"},
          {"concentrate.flow", "29.6"},
          {"element.type", "LP-440"},
          {"elements", "6"},
          {"feed.flow", "118.4"},
          {"feed.pressure", "12.6"},
          {"feed.tds", "455"},
          {"permeate.flow", "88.8"},
          {"recovery", "75"},
          {"remark", "Rinse weekly"},
          {"temperature", "16.9"},
          {"vessels", "24"},
          {"zeta", "1.5"}},
         {"Pressure vessels", "Elements per vessel", "Element type", "Feed flow", "Permeate flow", "Concentrate flow",
          "Feed pressure", "Concentrate pressure", "Recovery", "Temperature", "Feed TDS", "Remark", "zeta"}},
        {"IX",
         {{"feed.flow", "45"},
          {"pressure.drop", "0.85"},
          {"resin.type", "SAC-12"},
          {"run.time", "28.4"},
          {"service.flow", "42.5"},
          {"vessels", "2"}},
         {"Vessels", "Resin type", "Feed flow", "Service flow", "Pressure drop", "Run time"}},
    };
    for (const auto& part : parts)
        for (const Language& language : kLanguages)
            for (const char* system : {"iso", "us"}) {
                SCOPED_TRACE(fmt::format("{}, {}, {}", part.type, language.name, system));
                std::string details;
                for (const auto& [name, value] : part.details) {
                    const bool text = std::string(value).find_first_not_of("0123456789.") != std::string::npos;
                    details += Detail("system", name, text ? "string" : "double", "n/a", value);
                }
                const auto printed = Print(kNoWaters, PartTree(part.type, "", details), part.type, 1, system,
                                           language.german, catalogue);
                size_t at = 0;
                for (const char* english : part.rows) {
                    const std::string german = catalogue.German(english);
                    const std::string label = language.german && !german.empty() ? german : english;
                    const size_t found = printed->rows.find("\n" + label + " ", at);
                    ASSERT_NE(found, std::string::npos) << label << " after " << at << "\n" << printed->rows;
                    at = found + 1;
                }
            }
}

// A water's ion table has a column of mass concentrations where an ion of
// that table has one, and none where the water is given in meq/l alone:
// of a blend given in meq/l and a feed with one ion in mg/l besides, the
// feed's table has the column, the blend's not. Before, the blend's table
// printed an empty column under "Mass concentration".
TEST(ReportReaderWords, AnIonTableHasAMassColumnWhereAnIonHasAMassConcentration) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    const std::string meql = Detail("liquid", "na.meql", "double", "meq/l", "2.5") +
                             Detail("liquid", "ca.meql", "double", "meq/l", "1.75") +
                             Detail("liquid", "cl.meql", "double", "meq/l", "4.25");
    const std::string general = R"(<delvaris><project id="1"><details/><liquids><liquid id="0"><details>)" + meql +
                                R"(</details></liquid><liquid id="1"><details>)" + meql +
                                Detail("liquid", "na.mgl", "double", "mg/l", "57.48") +
                                "</details></liquid></liquids></project></delvaris>";
    for (const Language& language : kLanguages)
        for (const char* system : {"iso", "us"}) {
            SCOPED_TRACE(fmt::format("{}, {}", language.name, system));
            const auto word = [&](const char* english) {
                const std::string german = catalogue.German(english);
                EXPECT_FALSE(german.empty()) << english;
                return language.german ? german : std::string(english);
            };
            const auto local = [&](std::string text) {
                if (language.german) std::replace(text.begin(), text.end(), '.', ',');
                return text;
            };
            const auto printed = Print(general, "", "", 0, system, language.german, catalogue);
            const auto count = [&](const std::string& text) {
                size_t times = 0;
                for (size_t at = printed->rows.find(text); at != std::string::npos; at = printed->rows.find(text, at + 1))
                    ++times;
                return times;
            };
            const std::string ion = word("Ion"), equivalent = word("Equivalent concentration"),
                              mass = word("Mass concentration");
            EXPECT_EQ(count(equivalent), 2u) << printed->rows;
            EXPECT_EQ(count(mass), 1u) << printed->rows;
            // The blend's headings, then the feed's, each table's row of
            // sodium under them.
            const size_t blend = printed->rows.find(ion + " " + equivalent + "\n");
            const size_t feed = printed->rows.find(ion + " " + equivalent + " " + mass + "\n");
            ASSERT_NE(blend, std::string::npos) << printed->rows;
            ASSERT_NE(feed, std::string::npos) << printed->rows;
            EXPECT_LT(blend, feed);
            const std::string sodium = "\nNa " + local("2.50 meq/l");
            EXPECT_EQ(printed->rows.find(sodium + "\n", blend), printed->rows.find(sodium, blend));
            EXPECT_NE(printed->rows.find(sodium + " " + local("57.48 mg/l") + "\n", feed), std::string::npos);
        }
}

// A converted number carries the digits its ISO printout carries, in the
// design table and the appendix alike: the decimals of the ISO printout,
// fewer by floor(log10) of the US units to an ISO unit (a cubic metre is
// 264 gallons: two fewer; a bar 14.5 psi: one fewer; a cubic metre an hour
// 4.4 gpm and a degree 1.8 °F: as many), so that 0.005 m³, 1.3 gal, is
// not printed to the hundredth of a gallon. Before, an ion exchanger's
// 1250.00 m³ printed "330215.07 gal", its 6.20 m³ of resin "1637.87 gal"
// and a reverse osmosis plant's 12.60 bar "182.75 psi".
TEST(ReportReaderWords, AConvertedNumberCarriesNoDigitItsValueDoesNot) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    const struct {
        const char* type;
        const char* name;
        const char* unit;
        const char* value; ///< as the project stores it
        const char* label;
        const char* iso;
        const char* us;
        const char* noise; ///< what the US printout carried before
    } values[] = {
        {"IX", "throughput", "m3", "1250.00", "Throughput", "1250.00 m³", "330215 gal", "330215.07"},
        {"IX", "resin.volume", "m3", "6.20", "Resin volume", "6.20 m³", "1638 gal", "1637.87"},
        {"IX", "pressure.drop", "bar", "0.85", "Pressure drop", "0.85 bar", "12.3 psi", "12.33"},
        {"IX", "service.flow", "m3/h", "42.50", "Service flow", "42.50 m³/h", "187.12 gpm", "187.1 "},
        {"IX", "temperature", "°C", "18.00", "Temperature", "18.00 °C", "64.40 °F", "64.4 "},
        {"RO", "feed.pressure", "bar", "12.60", "Feed pressure", "12.60 bar", "182.7 psi", "182.75"},
        {"RO", "conc.pressure", "bar", "10.90", "Concentrate pressure", "10.90 bar", "158.1 psi", "158.09"},
        {"RO", "permeate.flow", "m3/h", "88.80", "Permeate flow", "88.80 m³/h", "390.97 gpm", "390.9 "},
    };
    for (const char* type : {"IX", "RO"}) {
        std::string details;
        for (const auto& v : values)
            if (std::string(v.type) == type) details += Detail("system", v.name, "double", v.unit, v.value);
        const std::string part = PartTree(type, "", details);
        for (const Language& language : kLanguages)
            for (const char* system : {"iso", "us"}) {
                SCOPED_TRACE(fmt::format("{}, {}, {}", type, language.name, system));
                const bool us = std::string(system) == "us";
                // The design page and the appendix.
                const auto printed = Print(kNoWaters, part, type, 1 | 8, system, language.german, catalogue);
                const auto local = [&](std::string text) {
                    if (language.german) std::replace(text.begin(), text.end(), '.', ',');
                    return text;
                };
                for (const auto& v : values) {
                    if (std::string(v.type) != type) continue;
                    const std::string german = catalogue.German(v.label);
                    EXPECT_FALSE(german.empty()) << v.label;
                    const std::string label = language.german ? german : v.label;
                    const std::string row = label + " " + local(us ? v.us : v.iso) + "\n";
                    EXPECT_NE(printed->rows.find(row), std::string::npos) << row << printed->rows;
                    // In the appendix as well, beside the value's name.
                    EXPECT_NE(printed->rows.find(" " + local(us ? v.us : v.iso) + "\n", printed->rows.find(row) + 1),
                              std::string::npos)
                        << v.name;
                    if (us) {
                        EXPECT_EQ(printed->rows.find(local(v.noise)), std::string::npos) << v.noise;
                    }
                }
            }
    }
}

// Every unit of a plant's values is converted in US units, in the design
// table and in the drawings: a membrane area in square feet (1 ft² is
// 0.09290304 m²), a specific energy in kWh per thousand US gallons (1
// kWh/kgal is 0.264172 kWh/m³), the ultrafiltration's dosing in US gallons
// an hour (1 gph is 3.785411784 l/h) and its air scour in standard cubic
// feet a minute (1 scfm is 1.6074675 Nm³/h: a normal cubic metre at 0 °C,
// a standard cubic foot at 60 °F, both at 101.325 kPa). Before, the US
// report printed "Membrane area 8920.00 m²", "Specific energy 3.12
// kWh/m³", and the ultrafiltration drawing "0.004 l/h" and "12 Nm³/h".
TEST(ReportReaderWords, EveryUnitOfAPlantIsConvertedInUsUnits) {
    const ShippedGerman catalogue;
    ASSERT_TRUE(catalogue.Loaded()) << catalogue.CompilerOutput();
    const std::string ro = PartTree("RO", "",
                                    Detail("system", "membrane.area", "double", "m2", "8920.00") +
                                        Detail("system", "energy", "double", "kWh/m3", "3.12"));
    const std::string uf = PartTree(
        "UF", "Ultrafiltration",
        Detail("uf", "feed", "double", "m3/h", "120") + Detail("uf", "bw", "double", "m3/h", "35") +
            Detail("uf", "treated", "double", "m3/h", "110") + Detail("uf", "airscour", "double", "Nm3/h", "12") +
            Detail("uf", "chlorite", "string", "n/a", "NaOCl") +
            Detail("uf", "chloriteflow", "double", "l/h", "0.004"));
    const struct {
        const char* system;
        std::vector<std::pair<const char*, const char*>> rows; ///< label, value of the design table
        std::vector<const char*> drawn;                        ///< the drawings' values in the appendix
        std::vector<const char*> never;
    } cases[] = {
        {"iso",
         {{"Membrane area", "8920.00 m²"}, {"Specific energy", "3.12 kWh/m³"}},
         {"12.00 Nm³/h", "0.004 l/h"},
         {"ft²", "kWh/kgal", "scfm", "gph"}},
        {"us",
         {{"Membrane area", "96014.1 ft²"}, {"Specific energy", "11.81 kWh/kgal"}},
         {"7.465 scfm", "0.00106 gph"},
         {"m²", "kWh/m³", "Nm³/h", "l/h"}},
    };
    for (const auto& c : cases)
        for (const Language& language : kLanguages) {
            SCOPED_TRACE(fmt::format("{}, {}", c.system, language.name));
            const auto local = [&](std::string text) {
                if (language.german) std::replace(text.begin(), text.end(), '.', ',');
                return text;
            };
            const auto plant = Print(kNoWaters, ro, "RO", 1, c.system, language.german, catalogue);
            for (const auto& [english, value] : c.rows) {
                const std::string german = catalogue.German(english);
                EXPECT_FALSE(german.empty()) << english;
                const std::string row = (language.german ? german : english) + " " + local(value) + "\n";
                EXPECT_NE(plant->rows.find(row), std::string::npos) << row << plant->rows;
            }
            // The drawings' values as the appendix prints them (the
            // drawings' own figures are held to them by ReportValues).
            const auto filtration = Print(kNoWaters, uf, "UF", 1 | 8, c.system, language.german, catalogue);
            for (const char* value : c.drawn)
                EXPECT_NE(filtration->rows.find(" " + local(value) + "\n"), std::string::npos) << value
                                                                                                << filtration->rows;
            for (const char* unit : c.never) {
                EXPECT_EQ(plant->text.find(unit), std::string::npos) << unit;
                EXPECT_EQ(filtration->text.find(unit), std::string::npos) << unit;
            }
        }
}
