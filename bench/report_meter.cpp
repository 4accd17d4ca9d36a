// What a report costs its host for projects a hostile sender writes, and for
// the largest honest project a load accepts: each report made in a process
// of its own from the sample report's trees with one part replaced or
// grown, through the report pipeline (stylesheets, translation, the
// document built and written). Printed for each: the size of the project's
// text, the processor seconds of the report (user and system, every
// thread), the peak memory it added (resident, kernel's high-water mark
// less what the process held before), its pages, and whether the pipeline
// said it was whole (and why not).
//   bench_report_meter            every case
//   bench_report_meter NAME...    the cases whose names contain one of NAME
//   METER_STEP=1 bench_report_meter ...   the general part's stylesheet step
//                                 alone (readied and transformed on this
//                                 thread, as ConvertPart does): its
//                                 processor seconds and peak memory
//   METER_UNITS=1 bench_report_meter ...  besides, the units the sample's
//                                 parts used of their budgets
#include <aquacommon/ipoparser.h>
#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/report/report_controller.h>

#include <testsupport/paths.h>
#include <testsupport/report_work.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

namespace {

using Input = ProjectDataToXmlConverter::Input;

// Answers each lookup with an empty string and reads no catalogue, so a run needs no translation
// files and their loading is no part of the measured time.
class NoTranslation : public ITranslationProvider {
public:
    std::string Translate(const std::string&) const override { return {}; }
};

// The parser counterpart of NoTranslation: CreateReportTranslated takes an IPOParser beside the
// language code, and this one returns an empty string whatever it is asked.
class NoParser : public IPOParser {
public:
    std::string GetTranslation(const std::string&, const std::string&) const override { return {}; }
};

// Hands back its second argument as it came and ignores the other two, so message texts cost a
// string copy and nothing for layout.
class PlainFormatter : public MessageTextFormatter {
public:
    std::string Format(const std::string&, const std::string& text, const std::string&) override { return text; }
};

// Reads the bytes unchanged, with no newline conversion. The stream's state is not checked: a path
// that cannot be opened gives an empty string, which ParseTree then refuses with an exception.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The caller owns the returned root. DetachRoot takes it out of the local document, whose
// destructor would otherwise delete the tree on return. Text that does not load throws, and main's
// child turns that into a row beginning "failed:".
wxXmlNode* ParseTree(const std::string& xml) {
    wxXmlDocument document;
    wxStringInputStream in(wxString::FromUTF8(xml));
    if (!document.Load(in)) throw std::runtime_error("a case's project text is no XML");
    return document.DetachRoot();
}

using testsupport::reportwork::Words;

// Puts the arguments into the attributes as they are, without escaping, so callers must pass text
// free of double quotes, ampersands and less-than signs or the tree will not parse. The markup
// around the five arguments comes to 65 bytes, the figure from which the reserve calls further
// down can be checked.
std::string Detail(const std::string& cls, const std::string& name, const std::string& type, const std::string& unit,
                   const std::string& value) {
    return fmt::format(R"(<detail class="{}" name="{}" type="{}" unit="{}" value="{}" rangeflag="0"/>)", cls, name,
                       type, unit, value);
}

/// The general part of the sample: its project details, then `waters` as
/// the liquids and `details` more project details.
std::string General(const std::string& waters, const std::string& details = {}) {
    // Starts from the sample's text afresh on each call, so nothing one case changed reaches
    // another. An empty argument leaves the matching part of the sample as it is.
    std::string xml = ReadFile(testsupport::Fixture("report/project/general.xml"));
    if (!waters.empty()) {
        // The 10 is the length of the closing liquids tag, so the range from..to takes in both
        // tags and the replacement has to write them again.
        const size_t from = xml.find("<liquids>"), to = xml.find("</liquids>") + 10;
        xml.replace(from, to - from, "<liquids>" + waters + "</liquids>");
    }
    // The first closing details tag must be the project's own for the new rows to land there. This
    // holds because the project details stand before the liquids; after them, the rows would fall
    // into the first water.
    if (!details.empty()) xml.insert(xml.find("</details>"), details);
    return xml;
}

/// A water of `values` values of `length` characters each.
std::string Water(int id, int values, size_t length) {
    // Names run q0000, q0001 and so on, distinct within a water. A length of 0 asks for numbers in
    // place of words: value 3 is then "3.5". Otherwise Words gets v + 1, so neighbouring values
    // are asked for with different seeds.
    std::string xml = fmt::format(R"(<liquid id="{}"><details>)", id);
    for (int v = 0; v < values; ++v)
        xml += Detail("liquid", fmt::format("q{:04}", v), "string", "n/a",
                      length > 0 ? Words(length, static_cast<unsigned>(v + 1)) : fmt::format("{}.5", v));
    return xml + "</details></liquid>";
}

/// An RO part: system values, then passes.
std::string RoPart(const std::string& system, const std::string& passes) {
    // Both arguments are markup and go in as they stand: system among the project's own details,
    // after the title and flag, and passes inside the passes element. With no passes that element
    // is still written, but empty, which is how the cases about system values use it.
    return R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1"><details>)" +
           Detail("project", "mtype", "string", "n/a", "RO") + Detail("project", "title", "string", "n/a", "RO") +
           Detail("messages", "flags1", "long", "n/a", "5") + system + "</details><passes>" + passes +
           "</passes></project></delvaris>";
}

// An aggregate filled by position in Cases, so a new field belongs at the end, with a default, or
// the existing initialisers shift. The builders are functions rather than texts: Run calls them in
// the child, so listing the cases builds no project text and the parent holds none of it for its
// children to inherit.
struct Case {
    // A bare pointer, so it must point at text that outlives Cases, such as a literal. A name
    // formatted into a local string would dangle by the time main prints it. It is also what the
    // command line's words are matched against.
    const char* name;
    /// The general part and the RO part (empty: the sample's).
    std::function<std::string()> general;
    // An empty result is the signal for the sample's own text, both here and in general: Run then
    // reads the fixture and adds nothing for it to the size it prints.
    std::function<std::string()> ro;
    /// The RO part's pages (-1 all).
    int roPages = -1;
    /// Module parts besides the sample's UF and ROCC, after them, every page
    /// chosen: their codes and project texts.
    std::function<std::vector<std::pair<std::string, std::string>>()> extra = nullptr;
    /// The unit system the report prints in.
    const char* units = "iso";
};

// Returns the cases in the order they are run and printed. The closures outlive this function, so
// they capture by value, and what they use without capturing has to be static.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    // Stands for "leave this part as the sample has it". Run tests the returned text for
    // emptiness, so a case changes one part and passes this for the other.
    const auto sample = [] { return std::string(); };
    // The sample report itself: what an honest report costs.
    cases.push_back({"sample: the sample report", sample, sample});
    // The first page's waters.
    cases.push_back(
        {"waters: one of 200 values of 4,000 characters", [] { return General(Water(0, 200, 4000)); }, sample});
    // Together 1,000 values and 900,000 characters, near the 800,000 of the single water above but
    // spread over 50 waters. The next case has 10,000 values and 4,000,000 characters, and the one
    // after it the same 10,000 values as short numbers, which parts the cost of rows from the cost
    // of text.
    cases.push_back({"waters: 50 of 20 values of 900 characters",
                     [] {
                         std::string w;
                         for (int i = 0; i < 50; ++i) w += Water(i, 20, 900);
                         return General(w);
                     },
                     sample});
    cases.push_back({"waters: 50 of 200 values of 400 characters",
                     [] {
                         std::string w;
                         for (int i = 0; i < 50; ++i) w += Water(i, 200, 400);
                         return General(w);
                     },
                     sample});
    cases.push_back({"waters: 50 of 200 short numbers",
                     [] {
                         std::string w;
                         for (int i = 0; i < 50; ++i) w += Water(i, 200, 0);
                         return General(w);
                     },
                     sample});
    // The design page's table of system values.
    cases.push_back({"system: 200 texts of 4,000 characters", sample, [] {
                         std::string s;
                         for (int i = 0; i < 200; ++i)
                             s += Detail("system", fmt::format("s{:05}", i), "string", "n/a", Words(4000, i + 1));
                         return RoPart(s, "");
                     }});
    // Each detail takes at most 96 bytes, so the text comes to nearly 29 MB. The system case
    // before it has 200 values, so the two set a few long texts against a great many short ones in
    // the same place.
    cases.push_back({"system: 300,000 short values", sample, [] {
                         std::string s;
                         for (int i = 0; i < 300000; ++i)
                             s += Detail("system", fmt::format("s{:06}", i), "double", "m3/h", fmt::format("{}.5", i));
                         return RoPart(s, "");
                     }});
    // Stages and passes.
    cases.push_back({"stages: 200 stages of 8 values of 900 characters", sample, [] {
                         std::string p = R"(<pass id="1"><details/><stages>)";
                         // The seed s * 8 + d differs for each value, since d stays below 8: stage
                         // 1 takes 8 to 15, stage 2 takes 16 to 23, and stage 200 ends at 1607. A
                         // ninth value per stage would need the factor raised as well.
                         for (int s = 1; s <= 200; ++s) {
                             p += fmt::format(R"(<stage id="{}"><details>)", s);
                             for (int d = 0; d < 8; ++d)
                                 p += Detail("stage", fmt::format("v{}", d), "string", "n/a", Words(900, s * 8 + d));
                             p += "</details></stage>";
                         }
                         return RoPart("", p + "</stages></pass>");
                     }});
    // The name is picked from literals instead of being formatted from the count, because Case
    // keeps the pointer alone. A count added to this list also needs its own branch, or it is
    // printed under the last name.
    for (int passes : {8000, 15000, 40000})
        cases.push_back(
            {passes == 8000    ? "passes: 8,000 of one stage"
             : passes == 15000 ? "passes: 15,000 of one stage"
                               : "passes: 40,000 of one stage",
             sample, [passes] {
                 std::string p;
                 for (int i = 1; i <= passes; ++i)
                     p += fmt::format(
                         R"(<pass id="{0}"><details>{1}</details><stages><stage id="1"><details>{2}</details></stage></stages></pass>)",
                         i, Detail("overview", "chemical", "string", "n/a", "NaOH"),
                         Detail("stage", "vessels", "long", "n/a", "6"));
                 return RoPart("", p);
             }});
    // The pass count of the largest case above, but with the page mask 4 in place of -1, and with
    // no chemical in the pass details. It shows what so many passes cost when the pages that
    // tabulate them are not asked for.
    cases.push_back(
        {"passes: 40,000 of one stage, only the notes chosen", sample,
         [] {
             std::string p;
             for (int i = 1; i <= 40000; ++i)
                 p += fmt::format(
                     R"(<pass id="{0}"><details/><stages><stage id="1"><details>{1}</details></stage></stages></pass>)",
                     i, Detail("stage", "vessels", "long", "n/a", "6"));
             return RoPart("", p);
         },
         4});
    // One stage of many distinct headings.
    for (int details : {16000, 32000})
        cases.push_back({details == 16000 ? "headings: one stage of 16,000 distinct details"
                                          : "headings: one stage of 32,000 distinct details",
                         sample, [details] {
                             std::string p = R"(<pass id="1"><details/><stages><stage id="1"><details>)";
                             for (int d = 0; d < details; ++d)
                                 p += Detail("stage", fmt::format("d{:05}", d), "long", "n/a", "1");
                             return RoPart("", p + "</details></stage></stages></pass>");
                         }});
    // A pass of many details and as many stages numbered from 101, and a
    // pass of many stages carrying one detail: the stage table's keys.
    cases.push_back({"stages: a pass of 8,000 details, 8,000 stages from 101", sample, [] {
                         std::string p = R"(<pass id="1"><details>)";
                         for (int d = 0; d < 8000; ++d) p += Detail("x", fmt::format("p{:05}", d), "long", "n/a", "1");
                         p += "</details><stages>";
                         for (int s = 0; s < 8000; ++s)
                             p += fmt::format(R"(<stage id="{}"><details>{}</details></stage>)", 101 + s,
                                              Detail("stage", "v", "string", "n/a", "x"));
                         return RoPart("", p + "</stages></pass>");
                     }});
    cases.push_back({"stages: a pass of 150,000 stages of one detail", sample, [] {
                         std::string p = R"(<pass id="1"><details/><stages>)";
                         for (int s = 1; s <= 150000; ++s)
                             p += fmt::format(R"(<stage id="{}"><details>{}</details></stage>)", s,
                                              Detail("stage", "v", "string", "n/a", "x"));
                         return RoPart("", p + "</stages></pass>");
                     }});
    // A water whose values' other forms and switches stand in many classes
    // of one name.
    cases.push_back({"waters: 8,000 classes of a value, switch, entered form",
                     [] {
                         std::string w = R"(<liquid id="0"><details>)";
                         for (int c = 0; c < 8000; ++c)
                             for (const char* name : {"x", "x.enabled", "x.orig"})
                                 w += Detail(fmt::format("c{:05}", c), name, "string", "n/a", "true");
                         return General(w + "</details></liquid>");
                     },
                     sample});
    // The largest honest project a load accepts: 310,000 details.
    const auto largest = [] {
        std::string d;
        // A detail here is at most 97 bytes long: 65 of markup, 6 of class, 11 of name, 6 of type,
        // 4 of unit and up to 5 of value, as in "511.9". The 110 apiece therefore covers the whole
        // text and the string does not have to grow while it is filled.
        d.reserve(310000 * 110);
        for (int i = 0; i < 310000; ++i)
            d += Detail("result", fmt::format("value{:06}", i), "double", "m3/h",
                        fmt::format("{}.{}", 12 + i % 500, i % 10));
        return General({}, d);
    };
    cases.push_back({"largest: 310,000 details", largest, sample});
    // Texts whose letters change script or direction at every letter: each
    // letter a run of its own, in every cell of the appendix's rows.
    const auto byLetters = [](const std::vector<char32_t>& alphabets, size_t letters, int seed) {
        wxString text;
        for (size_t i = 0; i < letters; ++i)
            text += wxUniChar(static_cast<wxUint32>(alphabets[i % alphabets.size()] +
                                                    (i / alphabets.size() + static_cast<size_t>(seed)) % 20));
        return text.utf8_string();
    };
    // Each row holds 150 such letters: 40 of class, 30 of name and 80 of value. The offsets 7 and
    // 13 make the three texts start at different letters, so a row's name is not the beginning of
    // its class.
    const auto appendixOf = [byLetters](const std::vector<char32_t>& alphabets) {
        std::string d;
        for (int i = 0; i < 10000; ++i)
            d += Detail(byLetters(alphabets, 40, i), byLetters(alphabets, 30, i + 7), "string", "n/a",
                        byLetters(alphabets, 80, i + 13));
        return General({}, d);
    };
    // Static, because the closures below name these two lists without capturing them and run long
    // after Cases has returned.
    static const std::vector<char32_t> latinHebrew{U'a', 0x5D0};
    static const std::vector<char32_t> fiveScripts{U'a', 0x3B1, 0x430, 0x561, 0x10D0};
    cases.push_back({"appendix: 10,000 details, Latin and Hebrew by letters",
                     [appendixOf] { return appendixOf(latinHebrew); }, sample});
    cases.push_back({"appendix: 10,000 details, Latin, Greek, Cyrillic, Armenian, Georgian by letters",
                     [appendixOf] { return appendixOf(fiveScripts); }, sample});
    // An honest-looking project in Hebrew: phrases with a product's name and
    // a number in them, a few runs each.
    cases.push_back({"hebrew: 10,000 details of Hebrew phrases",
                     [] {
                         // The second phrase is written as two adjacent literals that the language
                         // joins, so the array has three entries, as the modulo 3 below requires.
                         // A comma between them would make four and leave the last unused.
                         static const char* const phrases[] = {
                             "\xd7\x9e\xd7\xa1\xd7\xa0\xd7\x9f \xd7\xa8\xd7\x90\xd7\xa9\xd7\x99",
                             "\xd7\x9e\xd7\xa9\xd7\x90\xd7\x91\xd7\x94 \xd7\x9c\xd7\x97\xd7\xa5 "
                             "\xd7\x92\xd7\x91\xd7\x95\xd7\x94",
                             "\xd7\x9e\xd7\x99\xd7\x9b\xd7\x9c \xd7\x9b\xd7\x99\xd7\x9e\xd7\x99\xd7\xa7\xd7\x9c\xd7\x99\xd7\x9d"};
                         std::string d;
                         // The phrases on either side of the number differ in each row: row 0 uses
                         // the first and second, row 2 the third and first. The number runs from
                         // 100 to 999, so it keeps three digits and the rows stay alike in length.
                         for (int i = 0; i < 10000; ++i)
                             d += Detail("result", fmt::format("value{:05}", i), "string", "n/a",
                                         fmt::format("{} Delvaris-8040 {} {}", phrases[i % 3], 100 + i % 900,
                                                     phrases[(i + 1) % 3]));
                         return General({}, d);
                     },
                     sample});
    // The sample's honest module parts beside a hostile general part: each
    // keeps all its pages.
    cases.push_back({"beside: the sample's modules beside the appendix of two directions by letters",
                     [appendixOf] { return appendixOf(latinHebrew); }, sample});
    cases.push_back({"beside: the sample's modules beside an appendix of marks",
                     [] {
                         std::string d;
                         // The offset 55555 is larger than the number of rows, so the seeds of the
                         // names, 55555 to 65554, do not meet those of the classes, 0 to 9999.
                         // Fewer than 55,556 rows keeps it so.
                         for (unsigned i = 0; i < 10000; ++i)
                             d += Detail(testsupport::reportwork::Combining(600, i),
                                         testsupport::reportwork::Combining(600, i + 55555), "double", "n/a",
                                         fmt::format("{}.5", i));
                         return General({}, d);
                     },
                     sample});
    // Hostile module parts beside the sample's three honest parts: the
    // report's ceiling shared among many, the honest parts at the floor.
    const auto numbers = [](int n, int seed) {
        std::string s;
        s.reserve(static_cast<size_t>(n) * 100);
        for (int i = 0; i < n; ++i)
            s += Detail("system", fmt::format("v{:07}", i), "double", "m3/h",
                        fmt::format("{}.{}", 12 + (i + seed) % 500, i % 10));
        return s;
    };
    // Makes details with as little text as possible while keeping each pair of class and name
    // distinct: i = 27 gives class b, name 1. At 250,000 details the name has at most 4 digits and
    // a detail 78 bytes, within the 80 reserved.
    const auto shortDetails = [](int n) {
        std::string s;
        s.reserve(static_cast<size_t>(n) * 80);
        for (int i = 0; i < n; ++i)
            s += Detail(std::string(1, static_cast<char>('a' + i % 26)), fmt::format("{}", i / 26), "long", "n/a",
                        std::to_string(i % 10));
        return s;
    };
    // A module with details but no passes element, unlike RoPart, which writes one even when
    // empty. The code serves as both type and title. It must contain exactly one closing project
    // tag, because moduleOf looks for that tag to place the passes.
    const auto moduleText = [](const std::string& code, const std::string& details) {
        return R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1"><details>)" +
               Detail("project", "mtype", "string", "n/a", code) + Detail("project", "title", "string", "n/a", code) +
               Detail("messages", "flags1", "long", "n/a", "5") + details + "</details></project></delvaris>";
    };
    // One row for each crowd: how many modules join the sample, how many details each has, and
    // which builder makes them. With dearToFree set the details come from shortDetails, else from
    // numbers.
    struct Crowd {
        const char* name;
        int parts;
        int details;
        bool dearToFree;
    };
    // The last three rows carry similar totals, 3.25, 3.48 and 3.66 million details, split among
    // 13, 29 and 61 modules, so they show what the number of parts adds. The two rows of 13
    // modules have equal counts and differ in the kind of detail.
    static const Crowd crowds[] = {
        {"crowd: sample + 61 modules of 2,000 numbers", 61, 2000, false},
        {"crowd: sample + 61 modules of 20,000 numbers", 61, 20000, false},
        {"crowd: sample + 13 modules of 250,000 numbers", 13, 250000, false},
        {"crowd: sample + 5 modules of 250,000 numbers", 5, 250000, false},
        {"crowd: sample + 8 modules of 250,000 short details", 8, 250000, true},
        {"crowd: sample + 13 modules of 250,000 short details", 13, 250000, true},
        {"crowd: sample + 29 modules of 120,000 short details", 29, 120000, true},
        {"crowd: sample + 61 modules of 60,000 short details", 61, 60000, true},
    };
    for (const Crowd& crowd : crowds)
        cases.push_back({crowd.name, sample, sample, -1, [crowd, numbers, shortDetails, moduleText] {
                             std::vector<std::pair<std::string, std::string>> parts;
                             for (int p = 0; p < crowd.parts; ++p) {
                                 // The codes H0, H1 and on match neither UF nor ROCC, so a loss
                                 // among these parts is counted by Run and not listed singly with
                                 // the sample's.
                                 const std::string code = fmt::format("H{}", p);
                                 parts.emplace_back(code,
                                                    moduleText(code, crowd.dearToFree ? shortDetails(crowd.details)
                                                                                      : numbers(crowd.details, p)));
                             }
                             return parts;
                         }});
    // The largest honest general part beside hostile modules near the floor.
    static const char* const besideNames[] = {
        "", "largest beside: 1 module of 250,000 short details", "largest beside: 2 modules of 250,000 short details",
        "largest beside: 3 modules of 250,000 short details", "largest beside: 4 modules of 250,000 short details"};
    // The count itself is the index into the names, so entry 0 is a filler that no case uses.
    // Another count in this list needs another name at the end of the array.
    for (int parts : {1, 2, 3, 4})
        cases.push_back({besideNames[parts], largest, sample, -1, [parts, shortDetails, moduleText] {
                             std::vector<std::pair<std::string, std::string>> m;
                             for (int p = 0; p < parts; ++p)
                                 m.emplace_back(fmt::format("H{}", p),
                                                moduleText(fmt::format("H{}", p), shortDetails(250000)));
                             return m;
                         }});
    // An honest general part of 10,000 ordinary details: what every hostile
    // case should cost at most.
    cases.push_back({"honest: 10,000 details",
                     [] {
                         std::string d;
                         for (int i = 0; i < 10000; ++i)
                             d += Detail("result", fmt::format("value{:06}", i), "double", "m3/h",
                                         fmt::format("{}.{}", 12 + i % 500, i % 10));
                         return General({}, d);
                     },
                     sample});
    // More hostile files: what each step does per byte where its keys,
    // numbers, labels and places grow.
    // Numbers that print long, in units the US system converts (and a unit
    // of 300 letters no table knows).
    cases.push_back({"numbers: appendix of 10,000 numbers that print long, US units",
                     [] {
                         // The first is the largest finite double and the second the negative
                         // subnormal nearest zero, so a conversion factor can push one past the
                         // range and the other to zero. The rest carry more digits than a double
                         // holds or a long run of leading zeros.
                         static const char* const values[] = {"1.7976931348623157e308", "-4.9406564584124654e-324",
                                                              "0.000000000000000000001234567890123456789",
                                                              "123456789012345678901234567890.123456789",
                                                              "-0.0000000000000000000000000000000000001"};
                         static const char* const units[] = {"°C", "m3/h", "bar", "m3", "kg/m3", "EUR/m3"};
                         const std::string longUnit = Words(300, 3);
                         std::string d;
                         // The cycles of 5 values, 6 units and the seventh row's long unit have no
                         // common factor, so the combinations repeat only after 210 rows. Types
                         // follow a cycle of 3: rows 0, 3, 6 and so on are called long although
                         // their values are no whole numbers.
                         for (int i = 0; i < 10000; ++i)
                             d += Detail("result", fmt::format("v{:05}", i), i % 3 ? "double" : "long",
                                         i % 7 == 0 ? longUnit : units[i % 6], values[i % 5]);
                         return General({}, d);
                     },
                     sample, -1, nullptr, "us"});
    // Yes and no: each a message looked up in the appendix.
    cases.push_back({"messages: appendix of 10,000 yes/no values of label names",
                     [] {
                         static const char* const names[] = {"duration", "remark", "temp", "tds", "ph"};
                         // Five names and two values make a cycle of ten rows, so a lookup sees
                         // the same few labels again and again: "duration" is true in row 5 and
                         // false in row 0.
                         std::string d;
                         for (int i = 0; i < 10000; ++i)
                             d += Detail("result", names[i % 5], "bool", "n/a", i % 2 ? "true" : "false");
                         return General({}, d);
                     },
                     sample});
    // The waters' rows put in the order of their labels: labels that share a
    // long start, and labels all the same.
    cases.push_back({"waters: 50 of 1,000 values whose names share 240 letters",
                     [] {
                         const std::string start = Words(240, 5);
                         std::string w;
                         for (int i = 0; i < 50; ++i) {
                             w += fmt::format(R"(<liquid id="{}"><details>)", i);
                             // 7919 has no factor in common with 1000, so (v * 7919) % 1000 visits
                             // each suffix from 0000 to 0999 once, out of order: 0000, 0919, 0838.
                             // The rows thus arrive unsorted, and comparing two names means
                             // reading past the 240 shared letters.
                             for (int v = 0; v < 1000; ++v)
                                 w += Detail("liquid", start + fmt::format("{:04}", (v * 7919) % 1000), "double",
                                             "mg/l", "1.5");
                             w += "</details></liquid>";
                         }
                         return General(w);
                     },
                     sample});
    cases.push_back({"waters: 50 of 1,000 values of one name",
                     [] {
                         std::string w;
                         for (int i = 0; i < 50; ++i) {
                             w += fmt::format(R"(<liquid id="{}"><details>)", i);
                             // All 1,000 names in a water are equal, so sorting by label meets
                             // nothing but ties. The values run from 0.5 to 999.5, which lets the
                             // original order be told apart in the printed rows.
                             for (int v = 0; v < 1000; ++v)
                                 w += Detail("liquid", "na.meql", "double", "meq/l", fmt::format("{}.5", v));
                             w += "</details></liquid>";
                         }
                         return General(w);
                     },
                     sample});
    // The waters' tables are markup: lines whose runs change at every letter.
    cases.push_back({"waters: 50 of 200 values, Latin and Hebrew by letters",
                     [byLetters] {
                         std::string w;
                         // In all 10,000 rows, each with 30 letters of name and 120 of value, so
                         // about 1.5 million letters, where each one differs in direction from its
                         // neighbour.
                         for (int i = 0; i < 50; ++i) {
                             w += fmt::format(R"(<liquid id="{}"><details>)", i);
                             for (int v = 0; v < 200; ++v)
                                 w += Detail("liquid", byLetters(latinHebrew, 30, i * 200 + v), "string", "n/a",
                                             byLetters(latinHebrew, 120, i * 200 + v + 5));
                             w += "</details></liquid>";
                         }
                         return General(w);
                     },
                     sample});
    // The information page's names, again and again, after the appendix's
    // rows (a tree only: a project keeps one detail of a class and name).
    cases.push_back({"information: 10,000 details, then 9,000 customers of 2,500 letters (tree only)",
                     [] {
                         std::string d;
                         for (int i = 0; i < 10000; ++i)
                             d += Detail("result", fmt::format("v{:05}", i), "long", "n/a", "1");
                         // Even rows are locations and odd rows customers, 4,500 of each and 22.5
                         // million characters together. They are added after the result rows, so a
                         // search for the information page's names passes 10,000 others first.
                         for (int i = 0; i < 9000; ++i)
                             d += Detail("project", i % 2 ? "customer" : "location", "string", "n/a", Words(2500, i));
                         return General({}, d);
                     },
                     sample});
    // Each of the information page's names once, of 2 MB of words.
    cases.push_back({"information: its 8 names of 2 MB of words each",
                     [] {
                         std::string d;
                         // The eight texts come to 16 MB. The seed is the second letter of the
                         // name, so the four names beginning with prj are asked for with one and
                         // the same seed.
                         for (const char* n : {"prj.no", "prj.title", "customer", "location", "ac.agent", "prj.date",
                                               "mod.date", "prj.uuid"})
                             d += Detail("project", n, "string", "n/a", Words(2000000, static_cast<unsigned>(n[1])));
                         // The sample's text is taken unchanged here and the new details go in at
                         // the end. Inserted earlier, they would match the keys below and be
                         // renamed along with the sample's own.
                         std::string xml = General({}, {});
                         // The sample's own names give way to these.
                         for (const char* n : {"prj.no", "prj.title", "customer", "location", "ac.agent", "prj.date",
                                               "mod.date", "prj.uuid"}) {
                             const std::string key = fmt::format(R"(class="project" name="{}")", n);
                             // Each turn searches from the start again. The loop ends because the
                             // replacement, named "was", matches none of the eight keys, so each
                             // turn leaves one match fewer. The key relies on class and name
                             // standing side by side in that order, as Detail writes them.
                             for (size_t at; (at = xml.find(key)) != std::string::npos;)
                                 xml.replace(at, key.size(), R"(class="project" name="was")");
                         }
                         xml.insert(xml.find("</details>"), d);
                         return xml;
                     },
                     sample});
    // Many parts of nothing: each its pages' constant work.
    cases.push_back({"tiny: sample + 61 modules of one detail", sample, sample, -1, [moduleText] {
                         std::vector<std::pair<std::string, std::string>> parts;
                         for (int p = 0; p < 61; ++p)
                             parts.emplace_back(
                                 fmt::format("T{}", p),
                                 moduleText(fmt::format("T{}", p), Detail("system", "a", "long", "n/a", "1")));
                         return parts;
                     }});
    // Places: the appendix's rows in groups of three, each under a place
    // line of pass, stage and element.
    cases.push_back({"places: RO part of 4 passes x 30 stages x 100 elements of 3 details", sample, [] {
                         // 4 x 30 x 100 elements make 12,000 places, and at three details each
                         // 36,000 rows. Every element has the same three names and value, so what
                         // changes from group to group is the place.
                         std::string p;
                         for (int i = 1; i <= 4; ++i) {
                             p += fmt::format(R"(<pass id="{}"><details/><stages>)", i);
                             for (int s = 1; s <= 30; ++s) {
                                 p += fmt::format(R"(<stage id="{}"><details>{}</details><elements>)", s,
                                                  Detail("stage", "vessels", "long", "n/a", "6"));
                                 for (int e = 1; e <= 100; ++e) {
                                     p += fmt::format(R"(<element id="{}"><details>)", e);
                                     for (const char* n : {"permeate.flow", "feed.pressure", "tds"})
                                         p += Detail("element", n, "double", "m3/h", "1.25");
                                     p += "</details></element>";
                                 }
                                 p += "</elements></stage>";
                             }
                             p += "</stages></pass>";
                         }
                         return RoPart("", p);
                     }});
    // Stage tables of every ion on every side: many columns of label words.
    cases.push_back({"stages: 4 passes x 30 stages x 3 sides x 30 ions, US units", sample,
                     [] {
                         static const char* const ions[] = {
                             "na", "ca",  "mg",  "k",    "sr",       "ba",     "nh4", "fe2",  "mn", "al",
                             "cl", "so4", "co3", "hco3", "no3",      "no2",    "f",   "sio2", "b",  "po4",
                             "br", "as3", "as5", "co2",  "oh.minus", "h.plus", "x1",  "x2",   "y1", "y2"};
                         std::string p;
                         for (int i = 1; i <= 4; ++i) {
                             p += fmt::format(R"(<pass id="{}"><details/><stages>)", i);
                             for (int s = 1; s <= 30; ++s) {
                                 // Three sides of 30 ions and the feed pressure give a stage 91
                                 // values, so the 120 stages hold 10,920. The names are the same
                                 // in each stage, which keeps the number of distinct columns at 91
                                 // however many stages there are.
                                 p += fmt::format(R"(<stage id="{}"><details>)", s);
                                 for (const char* side : {"feed", "permeate", "concentrate"})
                                     for (const char* ion : ions)
                                         p += Detail("stage", fmt::format("{}.{}", side, ion), "double", "mg/l",
                                                     fmt::format("{}.25", s));
                                 p += Detail("stage", "feed.pressure", "double", "bar", "12.5");
                                 p += "</details></stage>";
                             }
                             p += "</stages></pass>";
                         }
                         return RoPart("", p);
                     },
                     -1, nullptr, "us"});
    // Honest projects of every module, larger than the report tests': each
    // must print whole, also with every core busy.
    const auto stageAnalyses = [](int passes, int stages, int elements) {
        // These 14 ions on three sides are 42 values; with the six written out for each stage they
        // make the 48 that the case's name states. Change either list and that name has to follow.
        static const char* const ions[] = {"na",   "ca",  "mg",   "k", "nh4", "cl", "so4",
                                           "hco3", "no3", "sio2", "b", "f",   "sr", "ba"};
        std::string p;
        for (int i = 1; i <= passes; ++i) {
            p += fmt::format(R"(<pass id="{}"><details>)", i) +
                 Detail("pass", "stage.count", "long", "n/a", std::to_string(stages)) +
                 Detail("pass", "recovery", "double", "%", fmt::format("{}.0", 70 + i)) +
                 Detail("diagram", "erd.type", "string", "n/a", i == 1 ? "TURBO" : "NO") +
                 Detail("overview", "chemical", "string", "n/a", "NaOH") + "</details><stages>";
            for (int s = 1; s <= stages; ++s) {
                // The formulas fall with the stage number but stay positive for the sizes used
                // here: at stage 16 there are 4 vessels, a feed flow of 68.80 and a feed pressure
                // of 10.44. From 20 stages on the vessel count would be 0 or less.
                p += fmt::format(R"(<stage id="{}"><details>)", s) +
                     Detail("stage", "element.count", "long", "n/a", std::to_string(elements)) +
                     Detail("stage", "vessels", "long", "n/a", std::to_string(20 - s)) +
                     Detail("stage", "feed.flow", "double", "m3/h", fmt::format("{:.2f}", 118.4 - 3.1 * s)) +
                     Detail("stage", "permeate.flow", "double", "m3/h", fmt::format("{:.2f}", 12.4 - 0.2 * s)) +
                     Detail("stage", "recovery", "double", "%", fmt::format("{:.2f}", 11.0 + 0.1 * s)) +
                     Detail("stage", "feed.pressure", "double", "bar", fmt::format("{:.2f}", 15.4 - 0.31 * s));
                for (size_t k = 0; k < std::size(ions); ++k)
                    for (const char* side : {"feed", "permeate", "concentrate"})
                        p += Detail("stage", fmt::format("{}.{}", side, ions[k]), "double", "mg/l",
                                    fmt::format("{:.2f}", 1811.01 / static_cast<double>(k + 1) + 40.0 * s + 7.0 * i));
                p += "</details><elements>";
                for (int e = 1; e <= elements; ++e)
                    p += fmt::format(R"(<element id="{}"><details>{}</details></element>)", e,
                                     Detail("element", "permeate.flow", "double", "m3/h",
                                            fmt::format("{:.2f}", 1.9 - 0.12 * e + 0.01 * s)));
                p += "</elements></stage>";
            }
            p += "</stages></pass>";
        }
        return p;
    };
    const auto systemValues = [](int n) {
        static const char* const units[] = {"m3/h", "bar", "%", "°C", "mg/l", "m3", "kPa", "kg"};
        std::string s;
        // Every fifth value, from 0 on, is a text of 40 characters and the others are numbers:
        // value.003 is 7.25 in °C. The unit follows its own cycle of eight, so texts carry units
        // as well.
        for (int i = 0; i < n; ++i)
            s += Detail("system", fmt::format("value.{:03}", i), i % 5 ? "double" : "string", units[i % 8],
                        i % 5 ? fmt::format("{:.2f}", 3.5 + i * 1.25) : Words(40, static_cast<unsigned>(i)));
        return s;
    };
    // Puts the passes between the details and the end of the project. With no passes the text is
    // left without a passes element, which is what the IX and UF parts here want.
    const auto moduleOf = [moduleText](const std::string& code, const std::string& details, const std::string& passes) {
        std::string xml = moduleText(code, details);
        if (!passes.empty()) xml.insert(xml.find("</project>"), "<passes>" + passes + "</passes>");
        return xml;
    };
    const auto honestGeneral = [] {
        std::string w;
        for (int i = 0; i < 12; ++i) {
            // Each water gets 28 details: twelve ions in two units, then temperature, pH,
            // dissolved solids and type. Water 0 is the blend and the other eleven are wells.
            w += fmt::format(R"(<liquid id="{}"><details>)", i);
            for (const char* ion : {"na", "ca", "mg", "k", "nh4", "cl", "so4", "hco3", "no3", "sio2", "b", "f"})
                w += Detail("liquid", fmt::format("{}.meql", ion), "double", "meq/l", fmt::format("{}.25", i + 1)) +
                     Detail("liquid", fmt::format("{}.mgl", ion), "double", "mg/l", fmt::format("{}.5", 20 * i + 3));
            w += Detail("liquid", "temp", "double", "°C", "16.5") + Detail("liquid", "ph", "double", "", "7.4") +
                 Detail("liquid", "tds", "double", "mg/l", "455.0") +
                 Detail("liquid", "water.type", "string", "n/a", i ? "WT_WELL" : "WT_BLEND") + "</details></liquid>";
        }
        std::string d;
        // Classes change every 500 rows, from result.0 to result.19, the last with 400. Every
        // fourth row, from 0 on, is a text of 60 characters without a unit; the rest are numbers
        // such as 13.50 in row 1.
        for (int i = 0; i < 9900; ++i)
            d += Detail(fmt::format("result.{}", i / 500), fmt::format("value.{:05}", i), i % 4 ? "double" : "string",
                        i % 4 ? "m3/h" : "n/a",
                        i % 4 ? fmt::format("{:.2f}", 12.5 + i % 300) : Words(60, static_cast<unsigned>(i)));
        return General(w, d);
    };
    const auto honestModules = [=] {
        std::vector<std::pair<std::string, std::string>> m;
        // The pass count given here repeats the first argument of stageAnalyses and must be
        // changed together with it.
        m.emplace_back("RO", moduleOf("RO", Detail("arrangement", "pass.count", "long", "n/a", "6") + systemValues(60),
                                      stageAnalyses(6, 16, 8)));
        // The part's code and the type inside its text are separate things: this is a second RO
        // project under the code RO2, as UF2 below is a second UF beside the sample's own.
        // Distinct codes keep the parts apart in the reports list and in what Run prints.
        m.emplace_back("RO2", moduleOf("RO", systemValues(40), stageAnalyses(2, 3, 7)));
        m.emplace_back("IX", moduleOf("IX", systemValues(400), {}));
        m.emplace_back(
            "UF2", moduleOf("UF", systemValues(300) + Detail("system", "remark", "string", "n/a", Words(4000, 9)), {}));
        return m;
    };
    cases.push_back({"honest large: RO of 6 passes x 16 stages of 48 values and 8 elements, US units", sample,
                     [=] { return RoPart(systemValues(60), stageAnalyses(6, 16, 8)); }, -1, nullptr, "us"});
    cases.push_back(
        {"honest large: IX of 1,400 system values", sample, [=] { return RoPart(systemValues(1400), ""); }});
    cases.push_back({"honest large: general of 9,900 details and 12 waters beside RO, RO, IX and UF", honestGeneral,
                     sample, -1, honestModules});
    cases.push_back({"honest large: the same in US units", honestGeneral, sample, -1, honestModules, "us"});
    return cases;
}

// What Run hands back for one row. The defaults matter: when a case throws, main prints them as
// they are, so the row reads zero seconds, zero pages and "no" with the reason.
struct Figures {
    double seconds = 0;
    double peakMiB = 0;
    int pages = 0;
    bool complete = false;
    char why[700] = {};
};

// The key must include the colon, as in "VmHWM:", since the rest of the line goes straight to
// stod. That skips the blanks before the number and stops at the unit behind it. A key that is not
// found gives 0.
double StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key)));
    return 0;
}

// RUSAGE_SELF adds up all threads of the process, so work spread over several cores counts in full
// and the result can exceed the elapsed time. It counts from the start of the process, so callers
// take a difference.
double ProcessSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

/// The report of the case, in this process.
Figures Run(const Case& c, size_t& textBytes) {
    // Building and parsing the texts comes before the first reading of memory and time, so neither
    // is charged to the report and the parsed trees belong to the baseline. The size is stored
    // before any parsing, which lets main still print it when a text fails to load.
    Input input;
    const std::string general = c.general(), ro = c.ro();
    textBytes = general.size() + ro.size();
    input.root = ParseTree(general.empty() ? ReadFile(testsupport::Fixture("report/project/general.xml")) : general);
    input.modules = {
        {ParseTree(ReadFile(testsupport::Fixture("report/project/uf.xml"))), wxS("UF")},
        {ParseTree(ro.empty() ? ReadFile(testsupport::Fixture("report/project/rocc.xml")) : ro), wxS("ROCC")}};
    // The last module list and this one go together by code: each part needs an entry in both, as
    // the loop below does for the extra ones. The middle number is a mask of pages, with -1 for
    // all, so the sample's UF prints those of bits 1 and 4.
    std::vector<ProjectDataToXmlConverter::ActiveReport> reports{{"UF", 1 | 4, "module_report.xsl"},
                                                                 {"ROCC", c.roPages, "module_report.xsl"}};
    if (c.extra)
        for (auto& [code, xml] : c.extra()) {
            textBytes += xml.size();
            input.modules.push_back({ParseTree(xml), wxString::FromUTF8(code)});
            reports.push_back({code, -1, "module_report.xsl"});
        }
    input.unitSystem = wxString::FromUTF8(c.units);
    input.decimalSeparator = wxS(".");
    input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
    DelvarisReportConfig config;
    config.longTitle = wxS("Desalination North");
    config.shortTitle = wxS("Report meter");
    // Taken from the input rather than set again, so the converter and the configuration cannot
    // name different unit systems.
    config.unitSystem = input.unitSystem;
    config.projectTitle = wxS("Desalination North");
    config.resourceDirectory = wxString::FromUTF8(testsupport::Fixture("report").string());
    config.font = {wxS("UTF"), wxS("DejaVu Sans")};
    config.messageFormatter = std::make_unique<PlainFormatter>();
    // Declared before the controller, these two are destroyed after it, so a reference it might
    // keep stays valid for its whole life.
    const NoTranslation provider;
    const NoParser parser;
    Figures figures;
    if (std::getenv("METER_STEP"))
        for (auto& module : input.modules) delete module.root;
    const double rssKiB = StatusKiB("VmRSS:");
    const double start = ProcessSeconds();
    if (std::getenv("METER_STEP")) {
        // The unique_ptr takes over the general tree. The seconds and the peak are read while the
        // result is still alive, so freeing it is not included, and a null result shows as "no" in
        // the last column. Pages stay 0 here because nothing is printed.
        const auto result =
            ProjectDataToXmlConverter::ConvertPart(std::unique_ptr<wxXmlNode>(input.root),
                                                   wxString::FromUTF8((testsupport::SourceDir() / "data" / "report" /
                                                                       ProjectDataToXmlConverter::kGeneralStylesheet)
                                                                          .string()),
                                                   input.unitSystem, input.decimalSeparator, -1);
        figures.seconds = ProcessSeconds() - start;
        figures.peakMiB = (StatusKiB("VmHWM:") - rssKiB) / 1024;
        figures.complete = result != nullptr;
        return figures;
    }
    // The configuration owns its formatter through a unique_ptr and so cannot be copied; after the
    // move it must not be used again.
    ReportController controller(input, std::move(config), provider);
    const wxMemoryOutputStream& out = controller.CreateReportTranslated(reports, parser, "en_GB");
    // Both figures are read before the PDF is copied into a string and its pages are counted, so
    // that work is not charged to the report.
    figures.seconds = ProcessSeconds() - start;
    figures.peakMiB = (StatusKiB("VmHWM:") - rssKiB) / 1024;
    const std::string pdf(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength());
    figures.pages = testsupport::reportwork::PdfPages(pdf);
    figures.complete = controller.IsComplete();
    // The honest parts cut or left out, each; of the others how many.
    std::string why;
    size_t others = 0;
    std::string first;
    // An empty module name means the general part. Losses among the sample's parts are written out
    // one by one; of the others the first is kept and the rest are counted, so 61 lost modules
    // still fit on the line: "+61 other parts cut or left out (the first, H0: ...)".
    for (const auto& m : controller.MissingParts()) {
        if (m.module.empty() || m.module == "UF" || m.module == "ROCC")
            why += fmt::format("[{}: {} {}] ", m.module.empty() ? "general" : m.module, m.reason, m.error);
        else if (others++ == 0)
            first = fmt::format(" (the first, {}: {} {})", m.module, m.reason, m.error);
    }
    if (others > 0) why += fmt::format("+{} other parts cut or left out{}", others, first);
    // METER_UNITS=1: the units each of the sample's parts used of its budget.
    if (std::getenv("METER_UNITS"))
        for (const auto& w : controller.PartsWork())
            if (w.module.empty() || w.module == "UF" || w.module == "ROCC")
                why += fmt::format(" {}:{:.0f}/{:.0f}M", w.module.empty() ? "general" : w.module, w.used / 1e6,
                                   w.budget / 1e6);
    // The text is passed as an argument, not as the format, so a percent sign in a reason prints
    // as itself. Anything beyond 699 characters is cut.
    std::snprintf(figures.why, sizeof figures.why, "%s", why.c_str());
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    // Set up once before the forks, so each child starts with wx ready and its initialisation is
    // not part of any case.
    wxInitializer wx;
    std::vector<std::string> wanted(argv + 1, argv + argc);
    // The widths here match those of the child's format string and the row's own name column;
    // change them together or the headings drift from the figures.
    std::printf("%-55s %9s %8s %9s %6s  %s\n", "case", "text_KB", "cpu_s", "peak_MiB", "pages", "whole");
    for (const Case& c : Cases()) {
        bool chosen = wanted.empty();
        // One matching word is enough, and the match is a plain substring that heeds case:
        // "beside" picks the "largest beside" cases too. With no words each case runs.
        for (const std::string& w : wanted) chosen = chosen || std::strstr(c.name, w.c_str()) != nullptr;
        if (!chosen) continue;
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return 1;
        // Empties the buffer before it is duplicated by the fork, so a child holds no pending text
        // that could be printed a second time.
        std::fflush(stdout);
        // A process's peak memory and processor time do not go down again, so a second case in the
        // same process would start from the first one's peak. A child of its own gives each case
        // fresh figures, and one that is killed costs a single row.
        const pid_t child = fork();
        if (child == 0) {
            close(pipe_fds[0]);
            size_t bytes = 0;
            Figures f;
            try {
                f = Run(c, bytes);
            } catch (const std::exception& e) {
                std::snprintf(f.why, sizeof f.why, "failed: %s", e.what());
            }
            // A KB is 1,000 bytes here, so 12,345 bytes print as 12.3, while the peak is in units
            // of 1,024 x 1,024.
            const std::string line = fmt::format("{:9.1f} {:8.2f} {:9.0f} {:6d}  {}{}", bytes / 1000.0, f.seconds,
                                                 f.peakMiB, f.pages, f.complete ? "yes" : "no ", f.why);
            // The line is far shorter than a pipe's capacity, so one write takes it whole before
            // the parent has read anything. Leaving through _exit skips the exit handlers and
            // static destructors inherited from the parent.
            if (write(pipe_fds[1], line.data(), line.size()) < 0) _exit(2);
            _exit(0);
        }
        // The parent has to close its copy of the writing end first. While it stayed open, read
        // would not report the end of the data after the child is gone, and the loop below would
        // wait for good.
        close(pipe_fds[1]);
        std::string line;
        char buffer[512];
        for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
            line.append(buffer, static_cast<size_t>(n));
        close(pipe_fds[0]);
        int status = 0;
        // Waiting comes after the reading, so the child is not held up by a full pipe, and it also
        // clears the ended process away. The status is the raw one: on Linux a child killed by
        // signal 9 shows 9, and one that left with code 2 shows 512.
        waitpid(child, &status, 0);
        if (line.empty()) line = fmt::format("(the child ended with status {})", status);
        std::printf("%-55s %s\n", c.name, line.c_str());
        // Shows each row as soon as its case is done, which matters when the output goes to a file
        // or a pipe and a case takes long.
        std::fflush(stdout);
    }
    return 0;
}
