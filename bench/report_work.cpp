// The table of the report's prices against what the work costs
// (testsupport/report_work.h): for each kind of work, a part of that work
// alone read until its meter runs out at two budgets, each reading in a
// process of its own (the quicker of two), and the processor time a unit
// took between them. A row whose slope is far from the others' is a price
// to measure again (aquacommon/report/report_work.h).
//   bench_report_work              every row at 8 and 32 million units
//   bench_report_work UNITS NAME.. the rows named, the upper budget UNITS
#include <testsupport/report_work.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <wx/init.h>

namespace {

namespace rw = testsupport::reportwork;

/// Rows of characters that show nothing (their glyphs are empty) or little,
/// in cells, lines of markup and titles: what a hostile sender may fill a
/// text with so that it never reaches a cell's width (besides the
/// calibration's own rows of soft hyphens and of two directions).
std::vector<rw::Row> ZeroWidthRows() {
    using rw::Repeat;
    const std::string zwsp = "\xe2\x80\x8b", wj = "\xe2\x81\xa0", vs = "\xef\xb8\x8f", shy = "\xc2\xad";
    // Embeddings and overrides, each closed: runs of their own levels.
    const std::string bidi = "\xe2\x80\xae\xe2\x80\xac\xe2\x80\xad\xe2\x80\xac";
    const std::string bidiLetters = "\xe2\x80\xae\xd7\x90\xe2\x80\xac\xe2\x80\xad"
                                    "a"
                                    "\xe2\x80\xac";
    // A letter under as many variation selectors as a text keeps after one.
    const std::string selectors = Repeat("a" + Repeat(vs, 490), 8);
    const std::string cell = R"(<cell width="30" height="5" ln="1">)";
    const std::string line = R"(<xmlcell width="270">)";
    return {
        {"zero-width blanks in cells", cell + "x" + Repeat(zwsp, 4095) + "</cell>", "cell, character, cell character"},
        {"word joiners in cells", cell + "x" + Repeat(wj, 4095) + "</cell>", "cell, character, cell character"},
        {"bidi controls in cells", cell + "x" + Repeat(bidi, 1023) + "</cell>", "cell, character, cell character"},
        {"selectors in cells", R"(<cell width="150" height="5" ln="1">)" + selectors + "</cell>",
         "cell, character, cell character"},
        {"zero-width blanks in lines", line + "x" + Repeat(zwsp, 4095) + "</xmlcell>",
         "markup node, character, shaped byte, line"},
        {"bidi controls in lines", line + "x" + Repeat(bidi, 1023) + "</xmlcell>",
         "markup node, character, shaped byte, line"},
        {"selectors in lines", line + selectors + "</xmlcell>", "markup node, character, shaped byte, line"},
        {"word joiners in titles", "<page/>", "page, title character", false, "x" + Repeat(wj, 5000)},
        {"soft hyphens in titles", "<page/>", "page, title character", false, "x" + Repeat(shy, 5000)},
        {"bidi controls in titles", "<page/>", "page, title character", false, "x" + Repeat(bidi, 1200)},
        {"bidi letters in titles", "<page/>", "page, title character, title run", false, Repeat(bidiLetters, 800)},
        {"selectors in titles", "<page/>", "page, title character", false, selectors},
    };
}

} // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    // ATTACK_ALLOWANCE_SCALE widens the meters' allowance of processor time,
    // so that a row its allowance cuts is read by its budget.
    if (const char* scale = std::getenv("ATTACK_ALLOWANCE_SCALE"); scale && std::atof(scale) > 0)
        aquacommon::WorkMeter::SetAllowanceScale(std::atof(scale));
    double upperUnits = 32e6;
    int first = 1;
    if (argc > 1 && std::atof(argv[1]) > 0) {
        upperUnits = std::atof(argv[1]);
        first = 2;
    }
    std::printf("%-22s %9s %8s %8s %6s %8s %9s  %s\n", "row", "units_M", "lower_s", "upper_s", "pages", "peak_MB",
                "ns/unit", "price");
    std::vector<rw::Row> rows = rw::Rows();
    for (rw::Row& row : ZeroWidthRows()) rows.push_back(std::move(row));
    for (const rw::Row& row : rows) {
        bool chosen = first >= argc;
        for (int i = first; i < argc; ++i) chosen = chosen || row.name.find(argv[i]) != std::string::npos;
        if (!chosen) continue;
        const auto best = [&](double units) {
            rw::Measure best;
            for (int reading = 0; reading < 2; ++reading) {
                const rw::Measure m = rw::InChild(row, units, 120);
                if (m.done && (!best.done || m.seconds < best.seconds)) best = m;
            }
            return best;
        };
        const rw::Measure upper = best(upperUnits), lower = best(upperUnits / 4);
        std::printf("%-22s %9.1f %8.3f %8.3f %6d %8.0f %9.2f  %s%s\n", row.name.c_str(), upper.units / 1e6,
                    lower.seconds, upper.seconds, upper.pages, static_cast<double>(upper.peakKiB) / 1024,
                    rw::Slope(lower, upper) * 1e9, row.price.c_str(),
                    !upper.cut         ? " (not cut)"
                    : upper.overTime   ? " (ceiling of time)"
                    : upper.overMemory ? " (ceiling of memory)"
                                       : "");
        std::fflush(stdout);
    }
    return 0;
}
