// What a report costs for projects a hostile sender writes, made the way a
// user meets them: each case's project documents are read into the project
// model, written as exchange files, and in a process of its own each file
// is loaded again (within the load's own bounds, which refuse what a user
// could never open) and the report of the loaded projects is made through
// the report pipeline with every page of every part chosen. Printed for
// each: the bytes of the exchange files and of the project documents, the
// processor seconds of the report (user and system, every thread), the
// peak memory the report added (kernel's high-water mark less what the
// process held after loading), the pages, and whether the report said it
// was whole (and why not).
//   bench_report_attack                 the list of cases
//   bench_report_attack NAME...         the cases whose names contain NAME
//   ATTACK_XSLT=1 bench_report_attack   the stylesheets alone (no document)
//   ATTACK_PDF=DIR                      keeps each report as DIR/<n>.pdf
//   ATTACK_PAGES=MASK                   the modules' pages chosen (default -1: all; 1 design, 2 stages,
//                                       4 notes, 8 appendix), where a case doesn't choose them itself
//   ATTACK_N=COUNT                      the details of each part of the "parts" cases
//   ATTACK_M=COUNT                      the details of each small part of the "many" and "titles" cases
//   ATTACK_TITLES=KIND                  the host's titles hostile ("zwsp", "marks", ... HostileTitle)
// Each case's line also gives what each part it prints weighs and the processor
// seconds the report's ceiling shares out to it (PartsSeconds), less the
// room its step leaves for freeing (FreeingSeconds): "weight/allowance/room".
// Built with -DAQUA_BUILD_BENCH=ON (target bench_report_attack). A case
// runs in a child process limited to 120 s of processor time.
#include <aquacommon/ipoparser.h>
#include <aquacommon/report/project_data_to_xml_converter.h>
#include <aquacommon/report/report_controller.h>
#include <aquacommon/report/report_work.h>
#include <aquacommon/utf8.h>
#include <aquaproject/logger.h>
#include <aquaproject/project_data.h>
#include <aquaproject/ro_project_data.h>
#include <aquaproject/user_profile.h>

#include <testsupport/paths.h>
#include <testsupport/report_work.h>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

class QuietLogger : public ILogger {
public:
    void Log(const std::string&, const LogLocation&) override {}
};

class NoTranslation : public ITranslationProvider {
public:
    std::string Translate(const std::string&) const override { return {}; }
};

class NoParser : public IPOParser {
public:
    std::string GetTranslation(const std::string&, const std::string&) const override { return {}; }
};

class PlainFormatter : public MessageTextFormatter {
public:
    std::string Format(const std::string&, const std::string& text, const std::string&) override { return text; }
};

const UserProfile kProfile("Attack", "Delvaris bench", "bench@example.org");

std::string Esc(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    return out;
}

std::string D(const std::string& cls, const std::string& name, const std::string& type, const std::string& unit,
              const std::string& value) {
    return fmt::format(R"(<detail class="{}" name="{}" type="{}" unit="{}" value="{}" rangeflag="0"/>)", Esc(cls),
                       Esc(name), Esc(type), Esc(unit), Esc(value));
}

using testsupport::reportwork::Words;

/// `length` pieces drawn at random from `alphabet` (UTF-8 pieces), the same every time.
std::string Drawn(const std::vector<std::string>& alphabet, size_t length, unsigned seed) {
    std::string text;
    unsigned state = seed * 2654435761u + 1;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        text += alphabet[(state >> 16) % alphabet.size()];
    }
    return text;
}

/// Letters each with a run of combining marks.
std::string Combining(size_t length, unsigned seed) {
    return Drawn({"a", "e", "\xcc\x81", "\xcc\x82", "\xcc\x83", "\xcc\x84", "\xcc\xa3", "\xcd\x85", "\xe0\xa4\x95",
                  "\xe0\xa5\x8d", "\xe0\xa4\xb7", "\xe2\x80\x8d"},
                 length, seed);
}

/// Combining marks and letters of scripts no installed font has (Han,
/// Thai, Ethiopic, Hangul, Tamil): each such letter is drawn as a box of
/// its code.
std::string NoFont(size_t length, unsigned seed) {
    return Drawn({"a", "\xcc\x81", "\xcc\xa3", "\xe4\xb8\x80", "\xe4\xb8\xad", "\xe0\xb8\x81", "\xe1\x88\x80",
                  "\xea\xb0\x80", "\xe0\xae\x95", "\xe2\x80\x8d"},
                 length, seed);
}

/// Hebrew, Arabic and Latin words with bidi embeddings and overrides.
std::string Bidi(size_t length, unsigned seed) {
    return Drawn({"\xe2\x80\xae", "\xe2\x80\xad", "\xe2\x80\xab", "\xe2\x80\xac", "\xe2\x81\xa6", "\xe2\x81\xa9",
                  "\xd7\xa9", "\xd7\x9c", "\xd9\x84", "\xd8\xa7", " ", "a", "1"},
                 length, seed);
}

/// Characters that show nothing, of one kind, after one letter: `length`
/// in all, drawn at random (`seed`) among those of the kind, so that a
/// project of them compresses no more than a load accepts. Kinds: "zwsp"
/// zero-width blanks, joiners of words, direction marks, invisible
/// operators; "shy" soft hyphens and zero-width blanks; "bidi" embeddings,
/// overrides and their ends; "vs" a letter under 490 variation selectors,
/// again and again.
std::string ZeroWidth(const std::string& kind, size_t length, unsigned seed = 1) {
    if (kind == "vs") {
        std::string text;
        for (size_t n = 0; n < length; n += 491) {
            text += "a";
            text +=
                Drawn({"\xef\xb8\x80", "\xef\xb8\x81", "\xef\xb8\x82", "\xef\xb8\x83", "\xef\xb8\x84", "\xef\xb8\x85",
                       "\xef\xb8\x86", "\xef\xb8\x87", "\xef\xb8\x88", "\xef\xb8\x89", "\xef\xb8\x8a", "\xef\xb8\x8b",
                       "\xef\xb8\x8c", "\xef\xb8\x8d", "\xef\xb8\x8e", "\xef\xb8\x8f"},
                      490, seed + static_cast<unsigned>(n));
        }
        return text;
    }
    const std::vector<std::string> units =
        kind == "zwsp"
            ? std::vector<std::string>{"\xe2\x80\x8b", "\xe2\x80\x8e", "\xe2\x80\x8f", "\xe2\x81\xa0", "\xe2\x81\xa1",
                                       "\xe2\x81\xa2", "\xe2\x81\xa3", "\xe2\x81\xa4", "\xef\xbb\xbf", "\xe2\x81\xaa"}
        : kind == "shy"
            ? std::vector<std::string>{"\xc2\xad", "\xe2\x80\x8b"}
            : std::vector<std::string>{"\xe2\x80\xaa", "\xe2\x80\xab", "\xe2\x80\xac", "\xe2\x80\xad", "\xe2\x80\xae"};
    return "x" + Drawn(units, length - 1, seed);
}

std::string Astral(const std::string& kind, size_t length, unsigned seed);

/// A hostile title of `kind`: one of ZeroWidth's kinds, "marks" (a letter
/// under 500 marks, again and again), "nofont" (letters no installed font
/// has, with marks), "runs" (Hebrew and Latin by turns), "letters" (4,000
/// letters in words), "emoji" (family sequences and flags), "astral-KIND"
/// (4,000 characters beyond the first plane, Astral's KIND), `seed` making
/// each different.
std::string HostileTitle(const std::string& kind, unsigned seed) {
    if (kind == "marks") {
        std::string t;
        for (int n = 0; n < 8; ++n) {
            t += static_cast<char>('a' + (seed + static_cast<unsigned>(n)) % 26);
            for (int k = 0; k < 490; ++k) t += "\xcc\x81";
        }
        return t;
    }
    if (kind == "nofont") return NoFont(4000, seed);
    if (kind == "runs") {
        std::string t = std::to_string(seed);
        for (int n = 0; n < 2000; ++n) t += "a\xd7\x90 ";
        return t;
    }
    if (kind == "letters") return Words(4000, seed);
    if (kind.rfind("astral-", 0) == 0) return std::to_string(seed) + Astral(kind.substr(7), 4000, seed);
    if (kind == "emoji") {
        std::string t = std::to_string(seed);
        for (int n = 0; n < 400; ++n)
            t += "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7\xef\xb8\x8f"
                 "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa";
        return t;
    }
    return std::to_string(seed) + ZeroWidth(kind, 4090, seed);
}

/// Text that looks like the report's markup and placeholders.
std::string Markup(size_t length, unsigned seed) {
    return Drawn({"<b>", "</b>", "<font size=\"99\">", "</font>", "<table>", "<tr><td>", "&amp;", "{nb}", "<msg>",
                  "<page/>", "x", " "},
                 length, seed);
}

/// `length` characters beyond the first plane (four bytes each in UTF-8),
/// drawn at random (`seed`) from ranges of one kind: "emoji" (faces and
/// symbols), "hanb" (the second plane's Han letters), "math" (styled
/// mathematical letters), "tags" (a letter under a run of invisible tag
/// characters), "vss" (a letter under runs of variation selectors of the
/// fourteenth plane), "mixed" (all of them and plain letters by turns).
std::string Astral(const std::string& kind, size_t length, unsigned seed) {
    struct Range {
        char32_t first, count;
    };
    const auto ranges = [&]() -> std::vector<Range> {
        if (kind == "emoji") return {{0x1F300, 0x350}};
        if (kind == "hanb") return {{0x20000, 0xA6E0}};
        if (kind == "math") return {{0x1D400, 0x2A4}};
        if (kind == "tags") return {{0xE0020, 0x5F}};
        if (kind == "vss") return {{0xE0100, 0xF0}};
        return {{0x1F300, 0x350}, {0x20000, 0xA6E0}, {0x1D400, 0x2A4}, {0xE0100, 0xF0}, {'a', 26}};
    }();
    std::string text;
    text.reserve(length * 4 + 16);
    unsigned state = seed * 2654435761u + 7;
    const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 8; };
    const bool marks = kind == "tags" || kind == "vss";
    for (size_t i = 0; i < length; ++i) {
        if (marks && i % 2000 == 0) {
            text += static_cast<char>('a' + next() % 26);
            continue;
        }
        const Range& r = ranges[next() % ranges.size()];
        aquacommon::AppendUtf8(text, r.first + static_cast<std::uint32_t>(next() % r.count));
    }
    return text;
}

/// The general project: its header details, `extra` project details and `liquids` (whole liquid elements).
std::string General(const std::string& extra = {}, const std::string& liquids = {}) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1"><details>)" +
           D("project", "prj.no", "string", "n/a", "P-17") +
           D("project", "prj.title", "string", "n/a", "Desalination North") +
           D("project", "prj.uuid", "string", "n/a", "6F0C2B4E-1D2A-4C55-9E8B-0A1B2C3D4E5F") +
           D("project", "mtype", "string", "n/a", "RO") + D("project", "mversion", "long", "n/a", "1") +
           D("project", "prj.date", "date", "n/a", "2024-03-05") +
           D("project", "mod.date", "date", "n/a", "2024-03-06") + extra + "</details><liquids>" +
           (liquids.empty() ? R"(<liquid id="0"><details>)" + D("liquid", "na.meql", "double", "meq/l", "2.5") +
                                  "</details></liquid>"
                            : liquids) +
           "</liquids></project></delvaris>";
}

/// A module project: its details (mtype, title, messages, `system`) and `passes`.
/// An RO stage: the count of its elements (none), then `details`.
std::string Stage(long id, const std::string& details, const char* cls = "stage") {
    return fmt::format(R"(<stage id="{}"><details>)", id) + D(cls, "element.count", "long", "n/a", "0") + details +
           "</details></stage>";
}

/// An RO pass: the count of its stages, `details`, then `stages` (whole stage elements).
std::string Pass(long id, long stageCount, const std::string& details, const std::string& stages) {
    return fmt::format(R"(<pass id="{}"><details>)", id) +
           D("pass", "stage.count", "long", "n/a", std::to_string(stageCount)) + details + "</details><stages>" +
           stages + "</stages></pass>";
}

std::string Module(const std::string& mtype, const std::string& system, const std::string& passes = {}) {
    size_t count = 0;
    for (size_t at = passes.find("<pass "); at != std::string::npos; at = passes.find("<pass ", at + 1)) ++count;
    return R"(<?xml version="1.0" encoding="UTF-8"?><delvaris><project id="1"><details>)" +
           D("project", "mtype", "string", "n/a", mtype) + D("project", "title", "string", "n/a", mtype + " part") +
           D("arrangement", "pass.count", "long", "n/a", std::to_string(count)) +
           D("messages", "flags1", "long", "n/a", "5") + system + "</details>" +
           (passes.empty() ? std::string() : "<passes>" + passes + "</passes>") + "</project></delvaris>";
}

/// A module project as Module makes it, titled `title`.
std::string TitledModule(const std::string& mtype, const std::string& title, const std::string& system,
                         const std::string& passes = {}) {
    std::string xml = Module(mtype, system, passes);
    const std::string plain = D("project", "title", "string", "n/a", mtype + " part");
    xml.replace(xml.find(plain), plain.size(), D("project", "title", "string", "n/a", title));
    return xml;
}

/// A module's pages as ATTACK_PAGES chooses them (else every page).
constexpr int kChosenPages = -2;

struct ModuleCase {
    std::string code;
    std::string xml;
    bool ro = false;
    /// The module's pages chosen (the stylesheet's mask: 1 design, 2 stages,
    /// 4 notes, 8 appendix; -1 all, 0 none), or kChosenPages.
    int pages = kChosenPages;
};

struct Case {
    std::string name;
    std::function<std::string()> general;
    std::function<std::vector<ModuleCase>()> modules;
    const char* unitSystem = "iso";
};

/// `n` details of class `cls` named by number, short numbers in m3/h.
std::string Numbers(const std::string& cls, int n, const std::string& unit = "m3/h", const std::string& type = "double",
                    int from = 0) {
    std::string s;
    s.reserve(static_cast<size_t>(n) * 100);
    for (int i = from; i < from + n; ++i)
        s += D(cls, fmt::format("v{:07}", i), type, unit, fmt::format("{}.{}", 12 + i % 500, i % 10));
    return s;
}

/// The number in base 36, lower case: the shortest names that differ.
std::string Base36(int n) {
    std::string s;
    do {
        s.insert(s.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
        n /= 36;
    } while (n > 0);
    return s;
}

/// The details of the "parts" cases: ATTACK_N, else 250,000.
int PartDetails() {
    const char* n = std::getenv("ATTACK_N");
    return n ? std::atoi(n) : 250000;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const auto noModules = [] { return std::vector<ModuleCase>{}; };
    const auto plain = [] { return General(); };

    // The sample-sized report, for a base line.
    cases.push_back(
        {"base: small general, one RO module", plain, [] {
             return std::vector<ModuleCase>{
                 {"RO", Module("RO", Numbers("system", 5), Pass(1, 1, {}, Stage(1, Numbers("stage", 4)))), true}};
         }});

    // Many parts, each the largest document a load accepts of the kind the
    // report prints dearest per byte: short numbers.
    for (int parts : {1, 4, 8}) {
        cases.push_back({fmt::format("parts: {} modules of 250,000 system numbers each", parts), plain, [parts] {
                             std::vector<ModuleCase> m;
                             for (int p = 0; p < parts; ++p)
                                 m.push_back({fmt::format("M{}", p),
                                              Module(fmt::format("M{}", p), Numbers("system", PartDetails())), false});
                             return m;
                         }});
    }
    cases.push_back({"parts: general of 250,000 project numbers + 4 such modules",
                     [] { return General(Numbers("result", PartDetails())); },
                     [] {
                         std::vector<ModuleCase> m;
                         for (int p = 0; p < 4; ++p)
                             m.push_back({fmt::format("M{}", p),
                                          Module(fmt::format("M{}", p), Numbers("system", PartDetails())), false});
                         return m;
                     }});
    // The same in the US system: every number converted by the stylesheet.
    cases.push_back({"parts: 4 modules of 250,000 numbers, us units", plain,
                     [] {
                         std::vector<ModuleCase> m;
                         for (int p = 0; p < 4; ++p)
                             m.push_back({fmt::format("M{}", p),
                                          Module(fmt::format("M{}", p), Numbers("system", PartDetails(), "°C")),
                                          false});
                         return m;
                     },
                     "us"});

    // Numbers that print as long texts: the largest doubles, in US units
    // beyond the largest number once converted.
    cases.push_back({"numbers: 250,000 of 1.7976931348623157e308 in us units", plain,
                     [] {
                         std::string s;
                         for (int i = 0; i < 250000; ++i)
                             s += D("system", fmt::format("v{:07}", i), "double", i % 2 ? "m3" : "°C",
                                    i % 3 ? "1.7976931348623157e308" : "-4.9406564584124654e-324");
                         return std::vector<ModuleCase>{{"RO", Module("RO", s), false}};
                     },
                     "us"});

    // Passes: one pass with 200,000 diagram and overview parameters (the
    // drawings' parameters, one element each).
    cases.push_back({"diagram: one pass of 150,000 diagram + 150,000 overview parameters", plain, [] {
                         std::string d;
                         for (int i = 0; i < 150000; ++i) {
                             d += D("diagram", fmt::format("d{:06}", i), "string", "n/a", "TURBO");
                             d += D("overview", fmt::format("o{:06}", i), "string", "n/a", "NaOH");
                         }
                         const std::string p = Pass(1, 1, d, Stage(1, D("stage", "vessels", "long", "n/a", "6")));
                         return std::vector<ModuleCase>{{"RO", Module("RO", {}, p), true}};
                     }});
    // Drawing parameters whose names are the drawing's own labels, with long values.
    cases.push_back({"diagram: 200 passes of 12 named diagram values of 4,000 chars", plain, [] {
                         std::string p;
                         const char* names[] = {"erd.type",         "erd.bp.stage", "feed.flow",     "permeate.flow",
                                                "concentrate.flow", "recovery",     "feed.pressure", "stage.count",
                                                "chemical",         "adjust.ph",    "tds",           "temperature"};
                         const std::string w = Words(4000);
                         for (int i = 1; i <= 200; ++i) {
                             std::string d;
                             for (const char* n : names)
                                 d += D("diagram", n, "string", "n/a",
                                        Words(4000, i * 16 + static_cast<unsigned>(n[0])));
                             d += D("overview", "chemical", "string", "n/a", w);
                             p += Pass(i, 1, d, Stage(1, {}));
                         }
                         return std::vector<ModuleCase>{{"RO", Module("RO", {}, p), true}};
                     }});
    // UF pictures: 100,000 values of class uf, each a parameter of three pictures.
    cases.push_back({"uf: 100,000 picture values", plain, [] {
                         return std::vector<ModuleCase>{{"UF", Module("UF", Numbers("uf", 100000)), false}};
                     }});
    cases.push_back({"uf: 3,000 picture values of 4,000 chars", plain, [] {
                         std::string s;
                         for (int i = 0; i < 3000; ++i)
                             s += D("uf", fmt::format("T_{:06}", i), "string", "n/a", Words(4000, i));
                         return std::vector<ModuleCase>{{"UF", Module("UF", s), false}};
                     }});

    // Texts that are hard to lay out: combining marks, bidi controls,
    // markup-like text, in the system table and the waters.
    cases.push_back({"texts: 2,000 system values of combining marks / bidi / markup", plain, [] {
                         std::string s;
                         for (int i = 0; i < 2000; ++i)
                             s += D("system", fmt::format("t{:05}", i), "string", "n/a",
                                    i % 3 == 0   ? Combining(4000, i)
                                    : i % 3 == 1 ? Bidi(4000, i)
                                                 : Markup(1000, i));
                         return std::vector<ModuleCase>{{"RO", Module("RO", s), false}};
                     }});
    cases.push_back({"texts: 2,000 system values of combining marks and letters no font has", plain, [] {
                         std::string s;
                         for (int i = 0; i < 2000; ++i)
                             s += D("system", fmt::format("t{:05}", i), "string", "n/a", NoFont(4000, i));
                         return std::vector<ModuleCase>{{"RO", Module("RO", s), false}};
                     }});
    for (const char* kind : {"combining", "bidi", "markup"}) {
        cases.push_back({fmt::format("texts: 2,000 system values of {} alone", kind), plain, [kind] {
                             std::string s;
                             const std::string k = kind;
                             for (int i = 0; i < 2000; ++i)
                                 s += D("system", fmt::format("t{:05}", i), "string", "n/a",
                                        k == "combining" ? Combining(4000, i)
                                        : k == "bidi"    ? Bidi(4000, i)
                                                         : Markup(1000, i));
                             return std::vector<ModuleCase>{{"RO", Module("RO", s), false}};
                         }});
    }
    cases.push_back({"texts: stage table of 7 columns x 1,500 stages of 1,000 combining marks", plain, [] {
                         std::string st;
                         for (int s = 1; s <= 1500; ++s) {
                             std::string d;
                             for (int c = 0; c < 6; ++c)
                                 d += D("stage", fmt::format("c{}", c), "string", "n/a", Combining(1000, s * 8 + c));
                             st += Stage(s, d);
                         }
                         return std::vector<ModuleCase>{{"RO", Module("RO", {}, Pass(1, 1500, {}, st)), true}};
                     }});

    // Texts of characters that show nothing: they never reach a cell's
    // width, so the whole of each is laid out to be cut to it.
    for (const char* kind : {"zwsp", "shy", "bidi", "vs"}) {
        cases.push_back({fmt::format("zero-width: 2,000 system values of 4,000 {}", kind), plain, [kind] {
                             std::string s;
                             for (int i = 0; i < 2000; ++i)
                                 s += D("system", fmt::format("t{:05}", i), "string", "n/a",
                                        ZeroWidth(kind, 4000, static_cast<unsigned>(i)));
                             return std::vector<ModuleCase>{{"RO", Module("RO", s), false}};
                         }});
        for (const auto& [details, length] : {std::pair{10000, 300}, std::pair{3000, 1200}})
            cases.push_back(
                {fmt::format("zero-width: appendix of {} details, classes and names of {} {}", details, length, kind),
                 plain, [kind, details = details, length = length] {
                     std::string s;
                     for (int i = 0; i < details; ++i)
                         s += D(fmt::format("{}{}", ZeroWidth(kind, length, static_cast<unsigned>(i)), i),
                                fmt::format("{}{}", i, ZeroWidth(kind, length, static_cast<unsigned>(i + 55555))),
                                "double", "m3/h", "1.5");
                     return std::vector<ModuleCase>{{"M0", Module("M0", s), false}};
                 }});
    }
    // Modules named with hostile titles, on every page of their parts:
    // one with many pages, and many each named differently.
    for (const char* kind :
         {"zwsp", "shy", "bidi", "vs", "marks", "nofont", "runs", "letters", "emoji", "astral-mixed", "astral-tags"}) {
        cases.push_back({fmt::format("titles: module named {} over 20,000 system numbers", kind), plain, [kind] {
                             return std::vector<ModuleCase>{
                                 {"M0", TitledModule("M0", HostileTitle(kind, 1), Numbers("system", 20000)), false}};
                         }});
        cases.push_back(
            {fmt::format("titles: 64 modules named {}, each differently, of ATTACK_M numbers", kind), plain, [kind] {
                 const char* m = std::getenv("ATTACK_M");
                 const int n = m ? std::atoi(m) : 2000;
                 std::vector<ModuleCase> mods;
                 for (int p = 0; p < 64; ++p)
                     mods.push_back(
                         {fmt::format("M{}", p),
                          TitledModule(fmt::format("M{}", p), HostileTitle(kind, static_cast<unsigned>(p + 1)),
                                       Numbers("system", n)),
                          false});
                 return mods;
             }});
    }
    cases.push_back({"titles: 64 modules each of another hostile kind, of ATTACK_M numbers", plain, [] {
                         const char* m = std::getenv("ATTACK_M");
                         const int n = m ? std::atoi(m) : 2000;
                         const char* kinds[] = {"zwsp", "shy", "bidi", "vs", "marks", "nofont", "runs", "emoji"};
                         std::vector<ModuleCase> mods;
                         for (int p = 0; p < 64; ++p)
                             mods.push_back({fmt::format("M{}", p),
                                             TitledModule(fmt::format("M{}", p),
                                                          HostileTitle(kinds[p % 8], static_cast<unsigned>(p + 1)),
                                                          Numbers("system", n)),
                                             false});
                         return mods;
                     }});

    // Many distinct classes and names of stage details, in many passes.
    cases.push_back({"stages: 800 passes x 50 stages x 5 distinct headings", plain, [] {
                         std::string p;
                         for (int i = 1; i <= 800; ++i) {
                             std::string st;
                             for (int s = 1; s <= 50; ++s) {
                                 std::string d;
                                 for (int c = 0; c < 5; ++c)
                                     d += D(fmt::format("k{}", s), fmt::format("n{}", c), "long", "n/a", "6");
                                 st += Stage(s, d);
                             }
                             p += Pass(i, 50, {}, st);
                         }
                         return std::vector<ModuleCase>{{"RO", Module("RO", {}, p), true}};
                     }});
    // Closed-circuit passes whose stages are cycles and not, alternating.
    cases.push_back({"stages: closed pass of 60,000 alternating cycle stages", plain, [] {
                         std::string st;
                         for (int s = 1; s <= 3; ++s) st += Stage(s, D("stage", "vessels", "long", "n/a", "6"));
                         for (int s = 1; s <= 60000; ++s)
                             st += Stage(100 + s,
                                         D("cycle", fmt::format("n{}", s % 11), "long", "n/a", "6") +
                                             D("stage", fmt::format("c{}", s % 13), "double", "bar", "1.5"),
                                         "cycle");
                         const std::string p =
                             Pass(1, 3, D("pass", "ccd.cycle.count.rounded", "long", "n/a", "60000"), st);
                         return std::vector<ModuleCase>{{"ROCC", Module("ROCC", {}, p), true}};
                     }});
    // Elements of stages: deep details, each group the first of its place.
    cases.push_back({"appendix: 10,000 groups of one detail (place lines)", plain, [] {
                         std::string p;
                         for (int i = 1; i <= 100; ++i) {
                             std::string st;
                             for (int s = 1; s <= 100; ++s) st += Stage(s, {});
                             p += Pass(i, 100, {}, st);
                         }
                         return std::vector<ModuleCase>{{"RO", Module("RO", {}, p), true}};
                     }});
    // Waters: many liquids of many classes, each value its own class.
    cases.push_back({"waters: 50 waters of 200 values, each its own class",
                     [] {
                         std::string l;
                         for (int w = 0; w < 50; ++w) {
                             l += fmt::format(R"(<liquid id="{}"><details>)", w);
                             for (int v = 0; v < 200; ++v)
                                 l += D(fmt::format("c{}_{}", w, v), fmt::format("x{}", v), "double", "mg/l", "1.5");
                             l += "</details></liquid>";
                         }
                         return General({}, l);
                     },
                     noModules});
    cases.push_back({"waters: one water of 250,000 ion values",
                     [] {
                         std::string l = R"(<liquid id="0"><details>)";
                         for (int v = 0; v < 250000; ++v)
                             l += D("liquid", fmt::format("x{:06}.meql", v), "double", "meq/l", "1.5");
                         return General({}, l + "</details></liquid>");
                     },
                     noModules});
    cases.push_back({"waters: 50 waters of 5,000 values of other classes",
                     [] {
                         std::string l;
                         for (int w = 0; w < 50; ++w) {
                             l += fmt::format(R"(<liquid id="{}"><details>)", w);
                             for (int v = 0; v < 5000; ++v)
                                 l += D(fmt::format("k{}", v % 7), fmt::format("x{:05}.mgl", v), "double", "mg/l",
                                        "1.5");
                             l += "</details></liquid>";
                         }
                         return General({}, l);
                     },
                     noModules});
    cases.push_back({"waters: 5,000 waters of 60 values",
                     [] {
                         std::string l;
                         for (int w = 0; w < 5000; ++w) {
                             l += fmt::format(R"(<liquid id="{}"><details>)", w);
                             for (int v = 0; v < 60; ++v)
                                 l += D("liquid", fmt::format("x{}.meql", v), "double", "meq/l", "1.5");
                             l += "</details></liquid>";
                         }
                         return General({}, l);
                     },
                     noModules});
    // Notes: flag words with every bit set, in many modules.
    cases.push_back({"notes: 16 modules with every note flag set", plain, [] {
                         std::vector<ModuleCase> m;
                         for (int p = 0; p < 16; ++p)
                             m.push_back(
                                 {fmt::format("N{}", p),
                                  Module(fmt::format("N{}", p), D("messages", "flags2", "long", "n/a", "-1") +
                                                                    D("messages", "flags1x", "long", "n/a", "-1")),
                                  false});
                         for (auto& x : m) {
                             const size_t at = x.xml.find(R"(value="5")");
                             x.xml.replace(at, 9, R"(value="-1")");
                         }
                         return m;
                     }});
    // Combining marks in the appendix's class and name cells: each mark is
    // a glyph the document places on its own.
    for (int length : {100, 300, 600, 1200}) {
        cases.push_back(
            {fmt::format("marks: appendix of 10,000 details, classes and names of {} combining marks", length), plain,
             [length] {
                 std::string s;
                 for (int i = 0; i < 10000; ++i)
                     s += D(Combining(static_cast<size_t>(length), static_cast<unsigned>(i)),
                            Combining(static_cast<size_t>(length), static_cast<unsigned>(i + 55555)), "double", "m3/h",
                            "1.5");
                 return std::vector<ModuleCase>{{"M0", Module("M0", s), false}};
             }});
    }
    cases.push_back({"marks: appendix of 10,000 details, class 'a' + 300 U+0301, name the same", plain, [] {
                         std::string s, marks = "a";
                         for (int k = 0; k < 300; ++k) marks += "\xcc\x81";
                         for (int i = 0; i < 10000; ++i)
                             s += D(fmt::format("{}{}", marks, i), fmt::format("{}{}", i, marks), "double", "m3/h",
                                    "1.5");
                         return std::vector<ModuleCase>{{"M0", Module("M0", s), false}};
                     }});
    // Many module parts: honest small ones, small beside one large, and
    // parts whose allowance falls to the floor.
    const auto small = [] {
        const char* m = std::getenv("ATTACK_M");
        return m ? std::atoi(m) : 2000;
    };
    for (int parts : {16, 32, 64}) {
        cases.push_back({fmt::format("many: {} modules of ATTACK_M (2,000) system numbers", parts), plain,
                         [parts, small] {
                             std::vector<ModuleCase> m;
                             for (int p = 0; p < parts; ++p)
                                 m.push_back({fmt::format("M{}", p),
                                              Module(fmt::format("M{}", p), Numbers("system", small())), false});
                             return m;
                         }});
    }
    cases.push_back({"many: 1 module of ATTACK_N (250,000) + 15 of ATTACK_M (2,000) system numbers", plain,
                     [small] {
                         std::vector<ModuleCase> m;
                         m.push_back({"L0", Module("L0", Numbers("system", PartDetails())), false});
                         for (int p = 1; p < 16; ++p)
                             m.push_back({fmt::format("M{}", p),
                                          Module(fmt::format("M{}", p), Numbers("system", small())), false});
                         return m;
                     }});
    for (int parts : {16, 24}) {
        cases.push_back({fmt::format("many: {} modules of ATTACK_N/8 system numbers", parts), plain, [parts] {
                             std::vector<ModuleCase> m;
                             for (int p = 0; p < parts; ++p)
                                 m.push_back({fmt::format("M{}", p),
                                              Module(fmt::format("M{}", p), Numbers("system", PartDetails() / 8)),
                                              false});
                             return m;
                         }});
    }
    // Trees dear to free and to make documents of for what they weigh:
    // details of one-letter classes, names and values; passes of empty stages.
    const auto shortDetails = [] {
        std::string s;
        for (int i = 0; i < PartDetails(); ++i)
            s += D(std::string(1, static_cast<char>('a' + i % 26)), Base36(i / 26), "long", "n/a",
                   std::to_string(i % 10));
        return s;
    };
    for (int parts : {1, 2, 3, 4, 6, 8}) {
        cases.push_back({fmt::format("free: {} modules of ATTACK_N (250,000) details of one-letter classes, short names",
                                     parts),
                         plain, [parts, shortDetails] {
                             std::vector<ModuleCase> m;
                             for (int p = 0; p < parts; ++p)
                                 m.push_back({fmt::format("M{}", p), Module(fmt::format("M{}", p), shortDetails()),
                                              false});
                             return m;
                         }});
    }
    cases.push_back({"free: general and 2 modules of ATTACK_N details of one-letter classes, short names",
                     [shortDetails] { return General(shortDetails()); },
                     [shortDetails] {
                         std::vector<ModuleCase> m;
                         for (int p = 0; p < 2; ++p)
                             m.push_back({fmt::format("M{}", p), Module(fmt::format("M{}", p), shortDetails()), false});
                         return m;
                     }});
    cases.push_back({"free: 4 RO modules of 100 passes x 100 empty stages", plain, [] {
                         std::vector<ModuleCase> m;
                         for (int k = 0; k < 4; ++k) {
                             std::string p;
                             for (int i = 1; i <= 100; ++i) {
                                 std::string st;
                                 for (int s = 1; s <= 100; ++s) st += Stage(s, {});
                                 p += Pass(i, 100, {}, st);
                             }
                             m.push_back({fmt::format("R{}", k), Module("RO", {}, p), true});
                         }
                         return m;
                     }});
    // Parts whose texts are dear to make printable (one word longer than
    // any place shows, cut where a cursor may stand), a cost each part's
    // step must hold within its share.
    for (int parts : {1, 4, 12})
        for (const char* kind : {"letters", "marks"}) {
            cases.push_back({fmt::format("weigh: {} modules of ATTACK_M (2,000) system values of a 4,500-piece {} word",
                                         parts, kind),
                             plain, [parts, kind] {
                                 const char* m = std::getenv("ATTACK_M");
                                 const int n = m ? std::atoi(m) : 2000;
                                 const bool marks = std::string(kind) == "marks";
                                 std::vector<ModuleCase> mods;
                                 for (int p = 0; p < parts; ++p) {
                                     std::string s;
                                     for (int i = 0; i < n; ++i) {
                                         const auto seed = static_cast<unsigned>(p * 100000 + i);
                                         s += D("system", fmt::format("t{:05}", i), "string", "n/a",
                                                marks ? Combining(4500, seed)
                                                      : Drawn({"a", "b", "c", "d", "e", "f", "g", "h"}, 4500, seed));
                                     }
                                     mods.push_back({fmt::format("M{}", p), Module(fmt::format("M{}", p), s), false});
                                 }
                                 return mods;
                             }});
        }
    // An honest general part as large as a load accepts, beside hostile modules.
    const auto largest = [] {
        std::string d;
        d.reserve(310000 * 110);
        for (int i = 0; i < 310000; ++i)
            d += D("result", fmt::format("value{:06}", i), "double", "m3/h",
                   fmt::format("{}.{}", 12 + i % 500, i % 10));
        return General(d);
    };
    cases.push_back({"honest: general of 310,000 details alone", largest, noModules});
    for (int parts : {1, 2, 3, 4, 8}) {
        cases.push_back({fmt::format("honest: general of 310,000 details + {} modules of ATTACK_N numbers", parts),
                         largest, [parts] {
                             std::vector<ModuleCase> m;
                             for (int p = 0; p < parts; ++p)
                                 m.push_back({fmt::format("M{}", p),
                                              Module(fmt::format("M{}", p), Numbers("system", PartDetails())), false});
                             return m;
                         }});
    }
    // Beside modules whose documents are the dearest in memory for what
    // they weigh: the three steps at once hold the most.
    for (int parts : {1, 2, 4})
        cases.push_back(
            {fmt::format("honest: general of 310,000 details + {} modules of ATTACK_N one-letter details", parts),
             largest, [parts, shortDetails] {
                 std::vector<ModuleCase> m;
                 for (int p = 0; p < parts; ++p)
                     m.push_back({fmt::format("M{}", p), Module(fmt::format("M{}", p), shortDetails()), false});
                 return m;
             }});
    cases.push_back({"honest: general of 310,000 details + 31 modules of ATTACK_M numbers", largest, [small] {
                         std::vector<ModuleCase> m;
                         for (int p = 0; p < 31; ++p)
                             m.push_back({fmt::format("M{}", p),
                                          Module(fmt::format("M{}", p), Numbers("system", small())), false});
                         return m;
                     }});

    // Texts of characters beyond the first plane: four bytes each in the
    // files, one character each where the report weighs its parts; most
    // are drawn as boxes of six digits, or show nothing.
    for (const char* kind : {"emoji", "hanb", "math", "tags", "vss", "mixed"})
        cases.push_back({fmt::format("astral: 2,000 system values of 4,000 {}", kind), plain, [kind] {
                             std::string s;
                             for (int i = 0; i < 2000; ++i)
                                 s += D("system", fmt::format("t{:05}", i), "string", "n/a",
                                        Astral(kind, 4000, static_cast<unsigned>(i)));
                             return std::vector<ModuleCase>{{"RO", Module("RO", s), false}};
                         }});
    cases.push_back({"astral: 200,000 system values of 8 mixed", plain, [] {
                         std::string s;
                         for (int i = 0; i < 200000; ++i)
                             s += D("system", fmt::format("t{:06}", i), "string", "n/a",
                                    Astral("mixed", 8, static_cast<unsigned>(i)));
                         return std::vector<ModuleCase>{{"RO", Module("RO", s), false}};
                     }});
    for (const char* kind : {"mixed", "vss", "hanb"})
        cases.push_back({fmt::format("astral: appendix of 10,000 details, classes, names and values of 250 {}", kind),
                         plain, [kind] {
                             std::string s;
                             for (int i = 0; i < 10000; ++i)
                                 s += D(Astral(kind, 250, static_cast<unsigned>(i)) + std::to_string(i),
                                        Astral(kind, 250, static_cast<unsigned>(i + 55555)), "string", "n/a",
                                        Astral(kind, 250, static_cast<unsigned>(i + 99999)));
                             return std::vector<ModuleCase>{{"M0", Module("M0", s), false}};
                         }});
    cases.push_back({"astral: stage table of 7 columns x 1,500 stages of 1,000 mixed", plain, [] {
                         std::string st;
                         for (int s = 1; s <= 1500; ++s) {
                             std::string d;
                             for (int c = 0; c < 6; ++c)
                                 d += D(c % 2 ? "stage" : Astral("mixed", 40, static_cast<unsigned>(c)),
                                        fmt::format("c{}", c), "string", "n/a",
                                        Astral("mixed", 1000, static_cast<unsigned>(s * 8 + c)));
                             st += Stage(s, d);
                         }
                         return std::vector<ModuleCase>{{"RO", Module("RO", {}, Pass(1, 1500, {}, st)), true}};
                     }});
    cases.push_back(
        {"astral: 50 waters of 200 values of 300 mixed, their names too",
         [] {
             std::string l;
             for (int w = 0; w < 50; ++w) {
                 l += fmt::format(R"(<liquid id="{}"><details>)", w);
                 for (int v = 0; v < 200; ++v)
                     l += D("liquid", fmt::format("x{}.", v) + Astral("mixed", 30, static_cast<unsigned>(w * 1000 + v)),
                            "string", "mg/l", Astral("mixed", 300, static_cast<unsigned>(w * 1000 + v + 7)));
                 l += "</details></liquid>";
             }
             return General({}, l);
         },
         noModules});
    cases.push_back({"astral: general of 10,000 project details of 700 mixed, beside 4 such modules",
                     [] {
                         std::string s;
                         for (int i = 0; i < 10000; ++i)
                             s += D("result", fmt::format("r{:05}", i), "string", "n/a",
                                    Astral("mixed", 700, static_cast<unsigned>(i)));
                         return General(s);
                     },
                     [] {
                         std::vector<ModuleCase> m;
                         for (int p = 0; p < 4; ++p) {
                             std::string s;
                             for (int i = 0; i < 10000; ++i)
                                 s += D("system", fmt::format("r{:05}", i), "string", "n/a",
                                        Astral("mixed", 700, static_cast<unsigned>(p * 100000 + i)));
                             m.push_back({fmt::format("M{}", p), Module(fmt::format("M{}", p), s), false});
                         }
                         return m;
                     }});

    // Modules of which some or none of the pages are chosen, beside the
    // largest honest general part and honest small modules: a part that
    // prints nothing costs nothing beyond its load, and one that prints
    // few pages costs what those pages do.
    struct PagesMix {
        const char* name;
        std::vector<int> heavy; ///< the pages chosen of each heavy module
        int honest;             ///< small honest modules beside, all pages chosen
    };
    for (const PagesMix& mix : std::vector<PagesMix>{
             {"4 honest modules alone", {}, 4},
             {"8 heavy modules, none of their pages chosen", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
             {"8 heavy modules, none of their pages chosen, 4 honest modules", {0, 0, 0, 0, 0, 0, 0, 0}, 4},
             {"4 heavy modules, their notes alone chosen, 4 honest modules", {4, 4, 4, 4}, 4},
             {"4 heavy modules none chosen and 4 all chosen, by turns", {0, -1, 0, -1, 0, -1, 0, -1}, 0},
             {"4 heavy modules, their design alone chosen", {1, 1, 1, 1}, 0},
         })
        cases.push_back({fmt::format("pages: largest general + {}", mix.name), largest, [mix, shortDetails] {
                             std::vector<ModuleCase> m;
                             for (size_t p = 0; p < mix.heavy.size(); ++p)
                                 m.push_back({fmt::format("H{}", p), Module(fmt::format("H{}", p), shortDetails()),
                                              false, mix.heavy[p]});
                             for (int p = 0; p < mix.honest; ++p)
                                 m.push_back({fmt::format("S{}", p),
                                              Module(fmt::format("S{}", p), Numbers("system", 2000)), false, -1});
                             return m;
                         }});

    // RO parts whose stage details each open a heading of their pass's
    // tables (or share the headings of their pass): the steps mark each
    // with attributes of its own after the part is weighed. The parts, in
    // the order given, each weighing about that many megabytes:
    // ATTACK_SIZES (e.g. "19.9,19.9,33") or the case's own.
    const auto stageHeavy = [](double megabytes, bool ownHeadings, unsigned seed) {
        std::string passes;
        std::string pass;
        // The model writes such a document back some 1.25 times as long:
        // the part weighs about `megabytes`.
        const size_t target = static_cast<size_t>(megabytes * 1e6 / 1.246);
        long passId = 1, stageId = 0, detail = 0;
        const auto endPass = [&] {
            passes += Pass(passId++, stageId, {}, pass);
            pass.clear();
            stageId = 0;
            detail = 0;
        };
        while (passes.size() + pass.size() < target) {
            std::string d;
            for (int k = 0; k < 30; ++k, ++detail) {
                const long n = ownHeadings ? detail : k;
                d += D(std::string(1, static_cast<char>('a' + n % 26)),
                       Base36(static_cast<int>(n / 26 + static_cast<long>(seed % 7))), "long", "n/a",
                       std::to_string((n + static_cast<long>(seed)) % 10));
            }
            pass += Stage(++stageId, d);
            if (stageId == 1000) endPass();
        }
        if (stageId > 0) endPass();
        return Module("RO", {}, passes);
    };
    const auto sizes = [](std::vector<double> own) {
        const char* given = std::getenv("ATTACK_SIZES");
        if (!given) return own;
        std::vector<double> out;
        for (const char* at = given; *at;) {
            char* end = nullptr;
            out.push_back(std::strtod(at, &end));
            if (end == at) break;
            at = *end == ',' ? end + 1 : end;
        }
        return out;
    };
    struct HeadingsMix {
        std::vector<double> megabytes;
        bool ownHeadings;
        /// The general part: 0 plain, -1 the largest honest one, else
        /// that many details of one-letter classes (ATTACK_G, where given).
        int general;
    };
    for (const HeadingsMix& mix : std::vector<HeadingsMix>{
             {{19.9}, true, 0},
             {{19.9}, false, 0},
             {{33}, true, 0},
             {{19.9, 19.9, 33}, true, 0},
             {{33, 19.9, 19.9}, true, 0},
             {{19.9, 33, 19.9}, true, 0},
             {{19.9, 19.9, 19.9, 19.9}, true, 0},
             {{19.9, 19.9, 19.9, 19.9}, false, 0},
             {{19.9, 19.9, 33}, true, -1},
             {{13.3, 13.3}, true, 126000},
             {{13.3, 13.3, 13.3, 13.3}, true, 126000},
         }) {
        std::string list;
        for (double mb : mix.megabytes) list += fmt::format("{}{}", list.empty() ? "" : ", ", mb);
        const std::string general = mix.general < 0 ? "largest general + "
                                    : mix.general == 0
                                        ? ""
                                        : fmt::format("general of ATTACK_G ({}) one-letter details + ", mix.general);
        cases.push_back(
            {fmt::format("headings: {}RO parts weighing {} MB of stage details (ATTACK_SIZES), {}", general, list,
                         mix.ownHeadings ? "each its own heading" : "the same headings in every stage"),
             [mix, largest] {
                 if (mix.general < 0) return largest();
                 if (mix.general == 0) return General();
                 const char* g = std::getenv("ATTACK_G");
                 const int n = g ? std::atoi(g) : mix.general;
                 std::string s;
                 for (int i = 0; i < n; ++i)
                     s += D(std::string(1, static_cast<char>('a' + i % 26)), Base36(i / 26), "long", "n/a",
                            std::to_string(i % 10));
                 return General(s);
             },
             [mix, stageHeavy, sizes] {
                 std::vector<ModuleCase> m;
                 unsigned seed = 0;
                 for (double mb : sizes(mix.megabytes))
                     m.push_back({fmt::format("R{}", seed), stageHeavy(mb, mix.ownHeadings, seed), true}), ++seed;
                 return m;
             }});
    }

    // Three steps at once (the general part's on the caller's thread, two
    // modules' on the step threads), together just within the weight that
    // may run at once: parts of the details dearest in memory for what they
    // weigh, ATTACK_G of them each.
    for (int modules : {2, 4})
        cases.push_back({fmt::format("steps: general and {} modules of ATTACK_G (126,000) one-letter details", modules),
                         [] {
                             const char* g = std::getenv("ATTACK_G");
                             const int n = g ? std::atoi(g) : 126000;
                             std::string s;
                             for (int i = 0; i < n; ++i)
                                 s += D(std::string(1, static_cast<char>('a' + i % 26)), Base36(i / 26), "long", "n/a",
                                        std::to_string(i % 10));
                             return General(s);
                         },
                         [modules] {
                             const char* g = std::getenv("ATTACK_G");
                             const int n = g ? std::atoi(g) : 126000;
                             std::vector<ModuleCase> m;
                             for (int p = 0; p < modules; ++p) {
                                 std::string s;
                                 for (int i = 0; i < n; ++i)
                                     s += D(std::string(1, static_cast<char>('a' + (i + p) % 26)), Base36(i / 26),
                                            "long", "n/a", std::to_string(i % 10));
                                 m.push_back({fmt::format("M{}", p), Module(fmt::format("M{}", p), s), false});
                             }
                             return m;
                         }});

    // Parts whose texts the stylesheets copy whole into what they make
    // (the appendix's rows print each detail's class, name and value):
    // every step's result is kept until the walk, four bytes a character.
    for (int parts : {4, 8, 12})
        for (const bool system : {false, true})
            cases.push_back(
                {fmt::format("held: {} modules of 10,000 details of ATTACK_L (3,100) letters{}", parts,
                             system ? ", system values" : ", in class, name and value"),
                 plain, [parts, system] {
                     const char* l = std::getenv("ATTACK_L");
                     const size_t letters = l ? static_cast<size_t>(std::atol(l)) : 3100;
                     const std::vector<std::string> abc = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k",
                                                           "l", "m", "n", "o", "p", "q", "r", "s", "t", " "};
                     std::vector<ModuleCase> m;
                     for (int p = 0; p < parts; ++p) {
                         std::string s;
                         s.reserve(10000 * (letters + 120));
                         for (int i = 0; i < 10000; ++i) {
                             const auto seed = static_cast<unsigned>(p * 1000003 + i * 3);
                             if (system)
                                 s += D("system", fmt::format("{:05}", i) + Drawn(abc, letters / 2 - 5, seed), "string",
                                        "n/a", Drawn(abc, letters / 2, seed + 1));
                             else
                                 s += D(fmt::format("{:05}", i) + Drawn(abc, letters / 3 - 5, seed),
                                        Drawn(abc, letters / 3, seed + 1), "string", "n/a",
                                        Drawn(abc, letters / 3, seed + 2));
                         }
                         m.push_back({fmt::format("M{}", p), Module(fmt::format("M{}", p), s), false});
                     }
                     return m;
                 }});
    return cases;
}

double Seconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double ProcessSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage);
}

double StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key)));
    return 0;
}

double WallSeconds() {
    timeval t{};
    gettimeofday(&t, nullptr);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

/// Reads the document into the model and writes it as an exchange file.
bool WriteExchange(const std::string& xml, bool ro, const std::filesystem::path& path) {
    QuietLogger logger;
    wxXmlDocument document;
    wxStringInputStream in(wxString::FromUTF8(xml));
    if (!document.Load(in)) throw std::runtime_error("a case's document is no XML");
    wxXmlNode* project = document.GetRoot()->GetChildren();
    while (project && project->GetName() != wxS("project")) project = project->GetNext();
    std::unique_ptr<ProjectData> data = ro ? std::make_unique<ROProjectData>(kProfile, LoggerRef(logger))
                                           : std::make_unique<ProjectData>(kProfile, LoggerRef(logger));
    if (!data->Load(project)) std::fprintf(stderr, "  (the model read %s with complaints)\n", path.c_str());
    return data->SaveToFile(wxString::FromUTF8(path.string()));
}

/// "weight MB/allowance s/freeing room s" of each part, or of the first,
/// the least and the greatest of many.
std::string Shares(const std::vector<double>& weights) {
    std::vector<double> budgets;
    for (double w : weights) budgets.push_back(aquacommon::report::kReportWork.Budget(w));
    const std::vector<double> seconds = aquacommon::report::PartsSeconds(budgets);
    const auto one = [&](size_t i) {
        return fmt::format("{:.2f}/{:.2f}/{:.2f}", weights[i] / 1e6, seconds[i],
                           aquacommon::report::FreeingSeconds(weights[i]));
    };
    std::string out;
    if (weights.size() <= 10) {
        for (size_t i = 0; i < weights.size(); ++i) out += (i ? " " : "") + one(i);
        return out;
    }
    double sum = 0;
    for (double s : seconds) sum += s;
    const auto [lo, hi] = std::minmax_element(weights.begin() + 1, weights.end());
    return fmt::format("general {} modules least {} greatest {} (sum {:.2f} s)", one(0),
                       one(static_cast<size_t>(lo - weights.begin())), one(static_cast<size_t>(hi - weights.begin())),
                       sum);
}

/// In the child: loads the files, makes the report, prints one line.
std::string MakeReport(const Case& c, const std::vector<std::filesystem::path>& files,
                       const std::vector<ModuleCase>& mods, const std::string& pdfPath) {
    QuietLogger logger;
    const double loadStart = ProcessSeconds();
    std::vector<std::unique_ptr<ProjectData>> loaded;
    for (size_t i = 0; i < files.size(); ++i) {
        const bool ro = i > 0 && mods[i - 1].ro;
        loaded.push_back(ro ? std::make_unique<ROProjectData>(kProfile, LoggerRef(logger))
                            : std::make_unique<ProjectData>(kProfile, LoggerRef(logger)));
        wxString error;
        if (!loaded.back()->LoadFromFile(wxString::FromUTF8(files[i].string()), 0, error))
            return fmt::format("load of {} refused: {}", files[i].filename().string(), error.utf8_string());
    }
    if (!loaded.front()->ExtractInfo()) std::fprintf(stderr, "  (the general project is incomplete)\n");
    const auto tree = [](const ProjectData& p) {
        auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("delvaris"));
        p.Save(root);
        return root;
    };
    ProjectDataToXmlConverter::Input input;
    input.root = tree(*loaded.front());
    std::vector<ProjectDataToXmlConverter::ActiveReport> parts;
    for (size_t i = 1; i < loaded.size(); ++i) {
        input.modules.push_back({tree(*loaded[i]), wxString::FromUTF8(mods[i - 1].code)});
        const int chosen = std::getenv("ATTACK_PAGES") ? std::atoi(std::getenv("ATTACK_PAGES")) : -1;
        parts.push_back(
            {mods[i - 1].code, mods[i - 1].pages == kChosenPages ? chosen : mods[i - 1].pages, "module_report.xsl"});
    }
    // The pipeline shares the ceiling among the parts it prints only.
    std::vector<double> weights{ProjectDataToXmlConverter::WeighPart(input.root)};
    size_t unread = 0;
    for (size_t i = 0; i < input.modules.size(); ++i) {
        if (parts[i].pageList == 0)
            ++unread;
        else
            weights.push_back(ProjectDataToXmlConverter::WeighPart(input.modules[i].root));
    }
    std::string shares = Shares(weights);
    if (unread > 0) shares += fmt::format(" ({} modules print nothing: freed unread)", unread);
    const wxString uuid = loaded.front()->GetProjectUuid();
    loaded.clear();
    const double loadSeconds = ProcessSeconds() - loadStart;
    input.unitSystem = wxString::FromUTF8(c.unitSystem);
    input.decimalSeparator = wxS(".");
    input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());

    // The load's own peak is not the report's: the kernel's high-water mark
    // starts again from what the process holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double rssKiB = StatusKiB("VmRSS:");
    const double start = ProcessSeconds(), wallStart = WallSeconds();
    if (std::getenv("ATTACK_XSLT")) {
        std::vector<ProjectDataToXmlConverter::MissingPart> missing;
        const ProjectDataToXmlConverter converter(input, parts);
        auto result = converter.GetAsXml(true, &missing);
        size_t elements = 0;
        // Each part made says what it may take, its step and walk together,
        // and what its step and its tree's freeing took of that.
        std::string steps;
        for (wxXmlNode* n = result->GetChildren(); n; n = n->GetNext()) {
            ++elements;
            if (n->GetName() == wxS("reportpart") && n->HasAttribute(wxS("seconds")))
                steps += fmt::format(" {}:{}/{}", n->GetAttribute(wxS("module")).utf8_string(),
                                     n->GetAttribute(wxS("seconds")).utf8_string(),
                                     n->GetAttribute(wxS("allowance")).utf8_string());
        }
        std::string why;
        for (const auto& m : missing)
            why += fmt::format(" [{}: {} {}]", m.module.empty() ? "general" : m.module, m.reason, m.error);
        return fmt::format(
            "load {:6.2f} s | stylesheets alone {:7.2f} cpu s {:7.2f} wall s {:8.0f} MiB peak, "
            "{} top elements, {} left out{}\n  step s/allowance s:{}\n  weight MB/allowance s/freeing room s: {}",
            loadSeconds, ProcessSeconds() - start, WallSeconds() - wallStart, (StatusKiB("VmHWM:") - rssKiB) / 1024,
            elements, missing.size(), why, steps, shares);
    }
    DelvarisReportConfig config;
    config.longTitle = wxS("Desalination North");
    config.shortTitle = wxS("Attack");
    // ATTACK_TITLES=KIND: the host's long and short title hostile (HostileTitle).
    if (const char* kind = std::getenv("ATTACK_TITLES"); kind && *kind) {
        config.longTitle = wxString::FromUTF8(HostileTitle(kind, 1));
        config.shortTitle = wxString::FromUTF8(HostileTitle(kind, 2));
    }
    config.unitSystem = input.unitSystem;
    config.projectTitle = wxS("Desalination North");
    config.resourceDirectory = input.xsltDirectory;
    config.font = {wxS("UTF"), wxS("DejaVu Sans")};
    config.diagramFactory = std::make_unique<DelvarisReportDiagramFactory>();
    config.messageFormatter = std::make_unique<PlainFormatter>();
    (void)uuid;
    const NoTranslation provider;
    const NoParser parser;
    ReportController controller(input, std::move(config), provider);
    std::string why;
    int pages = 0;
    try {
        const wxMemoryOutputStream& out = controller.CreateReportTranslated(parts, parser, "en_GB");
        const std::string pdf(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength());
        pages = testsupport::reportwork::PdfPages(pdf);
        if (!pdfPath.empty()) std::ofstream(pdfPath, std::ios::binary) << pdf;
    } catch (const std::exception& e) {
        why = std::string("FAILED: ") + e.what();
    }
    const double seconds = ProcessSeconds() - start, wall = WallSeconds() - wallStart;
    for (const auto& m : controller.MissingParts())
        why += fmt::format("[{}: {} {}] ", m.module.empty() ? "general" : m.module, m.reason, m.error);
    return fmt::format("load {:6.2f} s | report {:7.2f} cpu s {:7.2f} wall s {:8.0f} MiB peak {:6d} pages  {} {}\n"
                       "  weight MB/allowance s/freeing room s: {}",
                       loadSeconds, seconds, wall, (StatusKiB("VmHWM:") - rssKiB) / 1024, pages,
                       controller.IsComplete() ? "whole" : "CUT", why, shares);
}

} // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    std::vector<std::string> wanted(argv + 1, argv + argc);
    const std::vector<Case> cases = Cases();
    if (wanted.empty()) {
        for (const Case& c : cases) std::printf("%s\n", c.name.c_str());
        return 0;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / fmt::format("report_attack.{}", getpid());
    std::filesystem::create_directories(dir);
    const char* keep = std::getenv("ATTACK_PDF");
    int number = 0;
    for (const Case& c : cases) {
        bool chosen = false;
        for (const std::string& w : wanted) chosen = chosen || c.name.find(w) != std::string::npos;
        if (!chosen) continue;
        ++number;
        // The case's exchange files, written by the model.
        const std::vector<ModuleCase> mods = c.modules();
        std::vector<std::filesystem::path> files{dir / "general.dvx"};
        std::string generalXml = c.general();
        double documentBytes = static_cast<double>(generalXml.size());
        bool written = WriteExchange(generalXml, false, files[0]);
        generalXml.clear();
        for (size_t i = 0; i < mods.size(); ++i) {
            files.push_back(dir / fmt::format("module{}.dvx", i));
            documentBytes += static_cast<double>(mods[i].xml.size());
            written = WriteExchange(mods[i].xml, mods[i].ro, files.back()) && written;
        }
        double fileBytes = 0;
        for (const auto& f : files)
            fileBytes += std::filesystem::exists(f) ? static_cast<double>(std::filesystem::file_size(f)) : 0;
        if (!written) {
            std::printf("%s\n  a project of the case could not be saved (%.1f MB of documents)\n", c.name.c_str(),
                        documentBytes / 1e6);
            continue;
        }
        std::printf("%s\n  %zu exchange files, %.1f MB stored, %.1f MB of documents%s\n", c.name.c_str(), files.size(),
                    fileBytes / 1e6, documentBytes / 1e6, written ? "" : " (a save FAILED)");
        std::fflush(stdout);
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(pipe_fds[0]);
            // No case may take the machine: a minute of processor time at most.
            const rlimit cpu{120, 125};
            setrlimit(RLIMIT_CPU, &cpu);
            std::string line;
            try {
                line = MakeReport(c, files, mods, keep ? fmt::format("{}/{}.pdf", keep, number) : std::string());
            } catch (const std::exception& e) {
                line = std::string("failed: ") + e.what();
            }
            if (write(pipe_fds[1], line.data(), line.size()) < 0) _exit(2);
            _exit(0);
        }
        close(pipe_fds[1]);
        std::string line;
        char buffer[512];
        for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
            line.append(buffer, static_cast<size_t>(n));
        close(pipe_fds[0]);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (line.empty()) line = fmt::format("(the child ended with status {:#x})", status);
        std::printf("  %s\n  child in all: %.2f cpu s, %.0f MiB peak RSS\n", line.c_str(), Seconds(usage),
                    static_cast<double>(usage.ru_maxrss) / 1024);
        std::fflush(stdout);
        for (const auto& f : files) std::filesystem::remove(f);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
