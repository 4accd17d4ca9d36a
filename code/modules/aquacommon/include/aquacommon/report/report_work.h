#pragma once
// The work one part of a report may cost, and what each step of building
// the report's pages costs, in units of aquacommon::WorkMeter. A part's
// pages are made from its project data by its stylesheet, whose results
// are bounded by what the stylesheet prints (rows, columns, pages of each
// table); the report then walks what the stylesheet made and draws it. The
// walk charges one meter for each part in every loop whose trips grow with
// the part: each element of the stylesheet's result walked, each cell and
// its text, each page begun with its header, each table's cells, each
// text laid out by the bytes the text library shapes and the lines drawn,
// each box drawn for a character no installed font has, each diagram, picture and drawing placed, each message. A part
// whose meter runs out stops where it is: what it printed stays, the rest of its elements are passed over, and the
// report's last page and the pipeline (ReportController::MissingParts) say which part was cut short and why. One part
// never costs the others: each has its own budget, from the size of the project data its stylesheet read. A plant
// drawing has meters of its own (aquacommon/svg/svg_work.h), which bound it; the part it is drawn into pays for the
// units they counted.
//
// A unit is some ten nanoseconds of processor time of the report's own
// work and of the libraries' on its behalf (the text library's shaping,
// the graphics library's drawing and writing of the document), on the
// machines the tests run on. Each price was measured with a report of that
// kind of work alone that runs its budget out (bench_report_work prints
// the table, the ReportWork calibration test holds every row of it): on a
// machine busy on every core a unit of the rows cost from 1.5 ns (elements
// of no handler) to some 15 ns, where before the prices were measured
// pages cost 36 ns a unit, shaped text 47, messages 43 and the drawings 45
// (their own meters' units were not charged to the part). Measured again
// with the appendix of a part of 10,000 details, cells with their texts
// cost 41 ns a unit, pages, lines, table cells and shaped text 13 to 20:
// repriced, on an idle machine every row costs 4 to 12 ns a unit.
#include <aquacommon/work_meter.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace aquacommon::report {

/// The budget of one part: 24 million units plus 80 for each byte of its
/// project data as text and 256 bytes' worth for each of its details up to
/// the appendix's bound of rows (kBytesPerDetail), at most 1.2 billion
/// (decimal). The constant pays for a part's own pages whatever its data:
/// the sample report's parts, with their drawings and pictures, take 0.6,
/// 2.0 and 7.2 million units. The bytes pay for what a project's data
/// prints beyond them; the details for the appendix, the dearest honest
/// page per byte: a row of it (three cells and a share of a page) costs
/// some 15,000 units, so that a general part of 10,000 details (0.9 MB)
/// prints its appendix's bound of rows in 154 million units of its 302
/// million. A hostile part of a few hundred kilobytes of long texts gets
/// some 90 million units: a second of processor time on a busy machine.
/// The ceiling of processor time beneath the units: a unit is meant to cost
/// 10 ns, so a part may take four times that for its budget (0.96 s at the
/// smallest), and never more than 8 s (the general part of 10,000 details
/// takes some 3 s on an idle machine). The ceiling of memory beside it: the
/// pages of a report leave memory as they are written (the PDF layer keeps
/// some 290 at most), so a part keeps little beyond what it sets up: a unit
/// may keep an eighth of a byte (4 x 0.125 x 24 M + 128 MiB: 140 MiB at
/// the smallest budget, 700 MiB at the cap).
inline constexpr WorkRate kReportWork{80, 24e6, 1.2e9, 10e-9, 8, 0.125};

/// What a part's project data weighs for its budget besides its bytes: each
/// of its details, up to the bound of rows of a part's appendix (the rows
/// "detail-appendix" of report_common.xsl prints), pays for the row of
/// three cells it prints there as this many bytes (20,480 units, where a
/// row costs some 15,000: its cells with their texts and its share of a
/// page). Its bytes pay for what the detail prints elsewhere.
inline constexpr double kAppendixRows = 10000;
inline constexpr double kBytesPerDetail = 256;

/// The operations of the stylesheet processor of each kind (instructions
/// carried out, steps of XPath expressions: XsltInMemoryTransformer::
/// LimitOperations) a part's stylesheet may take for each unit of the
/// part's budget, before the report's bound shares it out; a part that
/// reaches them is left out, and its line says it reached the work its
/// project data may cost. Counted, so that a part ends or stops the same on
/// every machine. Measured, both kinds added up, since the stylesheets make
/// only the rows their pages can show: the sample report's parts take
/// 0.0002 to 0.0006 operations a unit, the largest project a load accepts
/// (310,000 details, at the cap) 0.0076, an RO part of 4 passes of 12
/// stages of 48 values each in US units 0.031 (the most of any honest part
/// measured: stage tables cost the most operations a byte); the hostile
/// parts of the report's attack bench at most 0.029, ended first by the
/// stylesheets' own bounds. An operation costs 84 to 340 ns of the step.
inline constexpr double kOperationsPerUnit = 0.1;

/// The processor seconds every part may take at the least, its stylesheet
/// step and its walk together, where the report's ceiling leaves each of
/// its parts that much (PartsSeconds): a small part beside large ones keeps
/// this, not its small share by budget. Measured on a machine busy on every
/// core (six loops beside the honest report tests): the sample report's
/// parts' steps take 1 to 6 ms and their walks 3 to 110 ms, a general part
/// of 105 KB its step in 34 to 64 ms. What the floors keep is taken from
/// the large parts beside: the general part of the largest project a load
/// accepts, beside the sample's two module parts, takes 3.9 to 5.5 s on
/// its own (its step 2.1 to 3.1 s, its walk 1.3 to 2.5 s), which a floor
/// of a second each (5.44 s left to it) cut short in five reports of
/// seventeen on an idle machine.
inline constexpr double kPartFloorSeconds = 0.5;

/// The processor seconds that freeing a part's project tree, and the
/// document its stylesheet read, take for each byte the part weighs, the
/// allocator's sorting of the blocks freed included: the part pays for them
/// out of what it may take, its stylesheet step's clock leaving them room
/// (FreeingSeconds). A part whose room for them leaves its step nothing is
/// left out before its document is made. Measured with eight module parts
/// of 250,000 details (23 MB each) side by side: freeing a tree took 0.1 to
/// 0.4 s and the allocator's sorting after them 0.2 s a tree, freeing a
/// document and sorting after it 0.3 s: some 30 ns a byte.
inline constexpr double kFreeingSecondsPerByte = 30e-9;

/// The weight of the parts (ProjectDataToXmlConverter::WeighPart) whose
/// stylesheet steps may run at once: a step holds a document of its part's
/// tree and what its stylesheet makes of it, some 18 bytes of memory for
/// each byte its part weighs. Two module parts of 360,000 one-letter
/// details (33 MB each) grew the report by 1,111 MiB side by side, and by
/// 613 MiB one after the other. A part of more runs alone. The general
/// part of the largest project a load accepts (35 MB) still runs beside
/// small module parts, and two parts of more than 20 MB never run at once.
inline constexpr double kStepsAtOnceBytes = 40e6;

/// The memory a part's stylesheet step may hold (XsltInMemoryTransformer::
/// LimitMemory: its result and the trees its variables hold, counted from
/// inside the step) for a part that weighs `bytes`: what the part's walk
/// may grow the report by (kReportWork's ceiling of memory for the part's
/// budget), 140 MiB at the smallest budget, 700 MiB at the cap. A part
/// that reaches it is left out, and its line says it reached the memory
/// its project data may cost. Measured (XsltInMemoryTransformer::Memory,
/// the most a step held): the sample's parts 29 KB, 58 KB and 121 KB of
/// some 140 MiB; the largest project a load accepts (310,000 details) 24.7
/// MB of 277 MiB; every case of the report's attack bench at most 55 MB,
/// and at most a ninth of its bound (a module part of 300,000 short system
/// values 26.6 MB of 276 MiB, a pass of 150,000 stages 55 MB of 700 MiB).
inline double StepMemoryBytes(double bytes) {
    const double budget = kReportWork.Budget(bytes);
    return WorkMeter(0, WorkRate{0, budget, budget, 0, 0, kReportWork.unitBytes}).MemoryAllowance();
}

/// kFreeingSecondsPerByte for a part that weighs `bytes`, scaled as
/// the parts' allowances are (PartsSeconds).
inline double FreeingSeconds(double bytes) {
    return kFreeingSecondsPerByte * bytes * kSlowBuildAllowance * WorkMeter::AllowanceScale();
}

/// The processor seconds of the report's ceiling that its own work takes
/// besides its parts' steps and walks, kept from what the parts share
/// (PartsSeconds): a share of the whole, and a share for each part. The
/// report translates its parts' pages, weighs each part (reading its tree),
/// prints a page for each part left out and the pages it ends with, and
/// writes the document; a walk cut short stops at its meter's next reading
/// of the clock. Measured on a machine busy on every core: 32 module parts
/// of 2,000 details each, sharing the whole ceiling, took 8.6 to 8.8 s, 64
/// such parts 8.0 to 8.4 s, a general part and 31 modules 8.9 to 9.2 s.
inline constexpr double kReportOwnSeconds = 0.5;
inline constexpr double kPartOwnSeconds = 0.02;

/// The processor seconds each part of a report whose parts have these
/// budgets may take, its stylesheet step and its walk together, so that the
/// report's parts together take at most the report's ceiling
/// (kReportWork.ceilingSeconds) less what the report's own work takes
/// (kReportOwnSeconds, kPartOwnSeconds; at most half of it): each part
/// what its units may cost (kAllowanceFactor times what they are meant to
/// cost, the budgets shared out by the cap) where they all fit, else its
/// share of the ceiling by its budget, at least kPartFloorSeconds or an
/// equal share of the ceiling, whichever is less, and at most what its
/// units may cost;
/// what a part can't take goes to the others by their budgets. Times the
/// allowance's scale of the build and of the tests (as a WorkMeter's).
/// `taken`: the processor seconds the report has already spent on no
/// part's clock (the trees of the parts it does not print, freed), which
/// the parts' ceiling gives up.
inline std::vector<double> PartsSeconds(const std::vector<double>& budgets, double taken = 0) {
    const WorkRate& rate = kReportWork;
    const double scale = kSlowBuildAllowance * WorkMeter::AllowanceScale();
    double total = 0;
    for (double budget : budgets) total += budget;
    const double whole = rate.ceilingSeconds * scale;
    const double own = std::fmin(whole / 2, (kReportOwnSeconds + kPartOwnSeconds * budgets.size()) * scale);
    const double ceiling = std::fmax(0.0, whole - own - taken);
    const double floor = budgets.empty() ? 0 : std::fmin(kPartFloorSeconds * scale, ceiling / budgets.size());
    // What each part's units may cost, with the budgets shared out by the
    // report's cap; never less than the floor.
    std::vector<double> most(budgets.size());
    for (size_t i = 0; i < budgets.size(); ++i) {
        const double shared = total > rate.cap ? budgets[i] * rate.cap / total : budgets[i];
        most[i] = std::fmax(floor, std::fmin(ceiling, kAllowanceFactor * rate.unitSeconds * shared * scale));
    }
    const auto given = [&](double perUnit, std::vector<double>* seconds) {
        double sum = 0;
        for (size_t i = 0; i < budgets.size(); ++i) {
            const double part = std::clamp(perUnit * budgets[i], floor, most[i]);
            if (seconds) (*seconds)[i] = part;
            sum += part;
        }
        return sum;
    };
    std::vector<double> seconds(budgets.size());
    // The seconds of a unit of budget that share the ceiling out, between
    // none (each part its floor: they fit) and enough for every part's most.
    double low = 0, high = 1;
    while (given(high, nullptr) < ceiling && high < 1e30) {
        low = high;
        high *= 2;
    }
    if (given(high, nullptr) <= ceiling) low = high;
    for (int step = 0; step < 100 && low < high; ++step) {
        const double middle = (low + high) / 2;
        if (middle <= low || middle >= high) break;
        (given(middle, nullptr) <= ceiling ? low : high) = middle;
    }
    given(low, &seconds);
    return seconds;
}

/// The units the pages of a report's parts may have cost, in all, that are
/// kept unwritten when a part ends (PdfDocument::KeepsUnwritten): beyond
/// them, or where the next part could make the document write them while
/// it draws (its budget's pages and units beyond what the document keeps,
/// kPagesANextPartMayAdd), every page of the part, its last included, is
/// written then, on the ending part's meter, and those kept of the parts
/// before it first, on the report's own meter. A document whose pages are
/// written as they finish writes its page totals again at its end: the
/// sample report (9 pages, its parts 0.6, 2.0 and 7.2 million units) took
/// some 15 % longer so, where kept whole it is written in some 20 ms at
/// the end. What is kept is written when the document closes, on the
/// report's own meter (kReportOwnWork): never on another part's clock.
inline constexpr double kUnitsKeptBetweenParts = 12e6;
/// The pages a part may begin beyond those its budget pays for
/// (kWorkPerPage each): an element drawn when its meter ran out still ends
/// on the page it broke onto.
inline constexpr double kPagesANextPartMayAdd = 16;

/// The report's own work beside its parts, on a meter of its own: its
/// closing pages (the disclaimer, the page of what the report lacks) take
/// some 0.4 million units; the budget is this, and what the pages kept
/// unwritten cost their parts (written at the close on it), and for each
/// page of the document what closing it costs (kWorkPerPageClosed) and
/// what freeing it costs (kWorkPerPageFreed, and kWorkPerUnitFreed for each
/// unit of the pages kept). What is left of this pays for the document's
/// end that grows with neither: the writer's finishing of it (its fonts'
/// subsets, its objects), 1.7 to 6 ms (0.6 to 2 million units) in every
/// report measured, of 21 to 1,053 pages. The meter has this budget (and
/// the host's titles on its pages, as a part's has) from the report's
/// start, so that a part's few kept pages written on it are not weighed
/// against a ceiling of their units alone. Its ceiling of processor time
/// follows from its units as a part's does.
inline constexpr double kReportOwnWork = 8e6;
/// A page of the document when it closes: its page total and its links
/// written again onto it where the pages were written as they finished,
/// and moved back to its place in the file, its objects finished by the
/// writer. Measured (the document's close timed alone, processor time of
/// the thread, two runs each interleaved on a machine busy on every core,
/// where a unit of the cells' cost 2.0 to 2.9 ns): the largest project a load
/// accepts, 303 pages, 13 to 14 ms; a general part of 10,000 details, 303
/// pages, 17 to 28 ms; an RO part of 413 pages 16 to 17 ms; the largest
/// project beside modules of 250,000 details, 600 to 1,053 pages, 23 to 60
/// ms; the honest large report, 590 pages, 33 to 66 ms: 33 to 112 us a
/// page beyond the pages kept, whatever the page holds (pages of marks,
/// of two directions by letters, 22 KB a page where the others write 3.3,
/// cost as much a page: the bytes do not weigh). At 16,384 a page a unit
/// cost 2 to 7 ns; at this, 1.0 to 3.4 ns.
inline constexpr double kWorkPerPageClosed = 32768;
/// A page of the document freed when it closes: what the pages written as
/// they finished still hold (their page totals and links, written at the
/// end). Measured as kWorkPerPageClosed: 0.13 to 0.65 ms for 300 to 1,053
/// such pages, 0.3 to 1.1 us a page: a unit 0.6 to 2.1 ns.
inline constexpr double kWorkPerPageFreed = 512;
/// A unit of the work of a page kept to the end, freed when the document
/// closes: its recordings, what they hold. Measured as kWorkPerPageClosed:
/// the sample report, its 9 pages (11 million units, its drawings and
/// pictures among them) kept, freed in 0.22 to 0.26 ms, 0.02 ns a unit
/// kept; at 0.05 a unit a unit of the price cost 0.4 ns, at this 2.0 to
/// 2.4 ns.
inline constexpr double kWorkPerUnitFreed = 0.01;

/// An element of the stylesheet's result walked: its name looked up among
/// the handlers, its attributes read.
inline constexpr double kWorkPerElement = 48;
/// A character of an element's text or attributes that its handler reads
/// (a cell's text measured and cut to its width, a bookmark's label, a
/// diagram's parameter).
inline constexpr double kWorkPerCharacter = 4;
/// A page begun: the page itself and its header (two logos placed, three
/// titles of plain letters drawn, the line, the time and the page number).
inline constexpr double kWorkPerPage = 131072;
/// A cell element drawn: its frame and its one line of text, measured to
/// be cut to its width (and again where it is placed right or centred),
/// laid out to be drawn, and its share of the page the document writes
/// (measured: cells of a few characters, 35 to 50 us each on an idle
/// machine, in rows of three as the appendix prints them the dearest).
inline constexpr double kWorkPerCell = 3072;
/// A character of a cell's text laid out, each of the times it is (some
/// 0.5 us a character each time, measured), up to kCellCharactersLaidOut
/// of them: a longer text is measured only as far as the cell's width
/// reaches.
inline constexpr double kWorkPerCellCharacter = 64;
inline constexpr double kCellCharactersLaidOut = 256;
/// A run of a cell's text beyond its first, among the characters laid out
/// (kCellCharactersLaidOut): the text library cuts a text wherever its
/// script, font or direction changes, and each run is itemized, shaped and
/// measured on its own each time the text is laid out: charged once when
/// the text is itemized to tell its runs, and once for each run of the
/// start laid out each time the text is measured to fit it to the cell
/// (once where it fits, some eight times, each a longer or shorter start,
/// where it is cut to its width). And a run of what the cell shows beyond
/// its first, drawn and written on its own (kWorkPerCellRunDrawn), each
/// time the cell is drawn. Measured (the appendix of a general part of
/// 10,000 details whose class, name and value change script or direction
/// at every letter, and the row "runs in cells"): unpriced, a unit of the
/// part cost 145 ns on a machine busy on every core, its rows 3.5 ms each
/// for their 147 runs, and the part reached its ceiling of processor time
/// at a sixth of its budget. At 2,048 a run when itemized and 1,024 a run
/// drawn a unit of the row cost 4.1 ns where the cells' cost 2.1 (at twice
/// that, 2.5 ns, but a project of 10,000 details of Hebrew phrases with a
/// product's name and a number in them, a few runs a value, was cut short
/// by its budget at 289 of its 303 pages): the measuring is charged by the
/// times it lays the text out, which a text cut to its width pays for. So,
/// a unit of the row costs 2.9 ns where the cells' cost 2.5, the part of
/// Latin and Hebrew by letters ends by its budget in some 1.2 s, and the
/// Hebrew project prints whole.
inline constexpr double kWorkPerCellRun = 1024;
inline constexpr double kWorkPerCellRunDrawn = 2048;
/// A character of a cell's text no installed font has, among those laid
/// out (kCellCharactersLaidOut), besides its box if it is drawn
/// (kWorkPerMissingGlyph): the text library looks through the installed
/// fonts for it each of the times it lays it out to fit the text to the
/// cell. Measured (the row "missing glyphs, cells": cells of such letters,
/// cut to their width): with their boxes alone priced a unit of the row
/// cost 1.2 to 1.8 times the cells' on a machine busy on every core, at 512
/// a character 0.7 to 1.6 times, at 1,024 0.5 to 1.0 times.
inline constexpr double kWorkPerMissingCellCharacter = 1024;
/// A node of a markup cell visited before it is read, to make its texts
/// printable (and each node and character of the copy made where one is
/// not): the scan reads each text's characters (kWorkPerCharacter) and
/// stops where the meter runs out, so that a cell of many nodes is never
/// scanned or copied whole on a spent meter.
inline constexpr double kWorkPerScannedMarkupNode = 16;
/// A "msg" element of a cell's text looked up in the catalogue of the
/// printout language: besides its characters (kWorkPerCharacter), hashed
/// and compared as the look-up reads them.
inline constexpr double kWorkPerMessageLookup = 256;
/// A node of the stylesheets' result visited by the translation of its
/// texts into the printout language (TranslateXmlNodes, on the meter of
/// the part the node belongs to), besides each text it looks up
/// (kWorkPerMessageLookup and kWorkPerCharacter, as a cell's "msg" texts
/// are charged): its name compared with those of the elements translated.
/// Measured on a machine busy on every core (load 24 to 30 on 8 cores):
/// a node walked 13 to 28 ns (the joined tree of the largest project a load
/// accepts, 60,141 nodes, and a tree of 100,000 messages), some 1.6 ns a
/// unit; a message of 17 characters looked up in a catalogue of 4,000 some
/// 200 to 240 ns (324 units), a character of a long one 2.2 to 3.4 ns:
/// below the cells' cost of a unit, so that an honest report's translation
/// (some a million units for the largest project) is paid for.
inline constexpr double kWorkPerTranslatedNode = 16;
/// A node of a cell's markup read into blocks and runs of text.
inline constexpr double kWorkPerMarkupNode = 64;
/// A byte of text the text library lays out (itemizes, shapes, breaks into
/// lines), in windows of a paragraph: a window is laid out again when it
/// holds less than a line, and each byte laid out is charged.
inline constexpr double kWorkPerShapedByte = 256;
/// A line of markup text drawn: its glyphs shown through the graphics
/// library and written into the page.
inline constexpr double kWorkPerLine = 4096;
/// A run of a line of markup text beyond its first: the text library cuts
/// a line wherever its script, font, direction or style changes, and each
/// run is shown and written on its own. Measured (the rows "two directions
/// in lines" and "two directions by letters in lines": Latin and Hebrew by
/// turns, a run a word or a letter): 7 to 16 us a run, and unpriced a unit of them cost 17 to
/// 30 ns, against the shaped text's 5.5.
inline constexpr double kWorkPerLineRun = 4096;
/// A glyph of a line drawn that the document places on its own (a mark
/// on its letter), besides the line: each is written into the page with a
/// position of its own, which the document's writer formats and compresses.
/// Letters in a run cost nothing here: the run is written as one string.
/// Measured (the row "combining marks": letters and marks with no blank):
/// priced by their bytes alone a unit of it cost 2.7 times the cells' on a
/// machine busy on every core (28.6 ns against 10.4), some 1,000 to 1,400
/// units a mark short; at 1,024 a mark it cost 1.0 to 1.5 times the
/// cells', at 2,048 1.3 times on one machine and 2.9 times on another beside
/// a full test run (19.5 ns against 6.7); at 6,144 0.6 times (5.4 ns against
/// the cells' 8.8 on that machine). A part
/// of 2,000 texts of 4,000 letters and marks went past its ceiling of
/// memory at 467 of its 720 million units and 5.8 s; its budget cuts it.
inline constexpr double kWorkPerPositionedGlyph = 6144;
/// A glyph of a cell's text that the document places on its own, counted
/// as a line's are (PdfDocument::PlacedGlyphs), besides the cell. Dearer
/// than in a line: each cell is measured to be cut to its width, its
/// marks among its letters, and laid out and shown on its own; and a part
/// of such cells at the largest budget is cut by the budget only where a
/// unit of it costs well below the ceiling's share. Measured (the row
/// "marks in cells": the appendix's rows of a class and a name of 600
/// letters and marks each): at 6,144 a mark a unit of it cost 7.6 to 8 ns
/// on a machine busy on every core, below the cells' 10; but a general part
/// of 10,000 such details took 7.4 ns a unit of walk and writing, and
/// reached its ceiling of processor time (8 s) at 1.1 of its 1.2 billion
/// units. At four times that a unit of the row costs 1.6 to 3.8 ns, and
/// the part ends by its budget in some 2.5 s.
inline constexpr double kWorkPerPositionedCellGlyph = 4 * kWorkPerPositionedGlyph;
/// A page header's title (the long and the short title, the module's
/// name) is fitted to its width once for all the pages that show it
/// (DelvarisReport::FitTitle), but laid out, drawn and written on each.
/// The page's price pays for titles of plain letters of up to
/// kPlainTitleCharacters each; beyond them a page's part pays for each
/// title, besides the page, for each further character shown, each run
/// beyond the first, each glyph placed on its own and each character no
/// installed font has (kWorkPerMissingGlyph). Measured (the rows "... in
/// titles": pages under a long and a short title of one kind, unpriced,
/// against the plain titles' pages at 4.5 ns a unit): letters under 1 us a
/// character, zero-width blanks 2.7 us; letters of two scripts by turns
/// 12 us a run beyond the character; a letter under 512 marks 3.8 us a mark
/// beyond the character; characters no installed font has 25 us a box
/// beyond the character and its run. Unpriced, a page under titles of such
/// kinds cost 8 to 22 ms, and a part of such pages reached its ceiling of
/// processor time at a budget of 8 million units after some 20 to 40 pages;
/// priced so, a unit of each row costs 3.2 to 5.1 ns where the plain pages'
/// cost 3.6. Zero-width blanks count among the glyphs placed on their own,
/// as in cells (where measuring a cell of them costs what they are charged
/// there): in a title they are charged beyond what they cost.
inline constexpr double kPlainTitleCharacters = 64;
inline constexpr double kWorkPerTitleCharacter = 512;
inline constexpr double kWorkPerTitleRun = 4096;
inline constexpr double kWorkPerTitleGlyph = 1024;
/// The pages a part's budget pays for whatever its data (kReportWork's
/// constant at kWorkPerPage): its budget pays for the host's long and
/// short title on each of them too, as the part's data doesn't hold them.
inline constexpr double kPagesOfAPart = kReportWork.base / kWorkPerPage;

/// A character no installed font has, drawn in a line of markup or a
/// cell, besides the line or the cell: the text library draws it as a box
/// of its code, a frame and a string for each digit (four, six beyond the
/// first plane), each set in a font of its own and written into the page on
/// its own. Measured (the row "missing glyphs": letters no installed font
/// has, with no blank): a box costs 33 to 49 us beyond laying its letter
/// out on a machine busy on every core where a unit of the cells' cost 11
/// to 14 ns, some 3,300 to 3,900 units; unpriced, a unit of the row cost 37
/// to 54 ns, four times the cells', and a part of such texts reached its
/// ceiling of processor time long before its budget. At 4,096 a box the row
/// cost 0.9 to 1.5 times the cells' on that machine, but 1.7 to 2.9 times
/// on a machine of two cores busy with a full test run, where a box cost
/// 57 to 81 us. At 8,192 it costs about what the cells' do on both.
inline constexpr double kWorkPerMissingGlyph = 8192;
/// A cell of a markup table laid out (its columns shared out, its frame
/// drawn on each page its row stands on).
inline constexpr double kWorkPerTableCell = 1024;
/// A diagram drawn from its parameters onto a template of its own (an RO
/// pass or overview: its symbols, lines and labels, bounded whatever the
/// parameters say), a parameter of it read besides. Its page is written
/// on its part's meter when the part ends, and a page that holds a drawing
/// is tried apart before the document's writer is given it: measured
/// (bench_report_work, the row "diagrams" at 32 million units, an idle
/// machine of eight cores), at 262,144 a unit cost 3.65 to 3.89 ns against
/// the cells' 2.2, where it cost 2.0 while its pages were written at the
/// document's end; at 524,288 about what the cells' do.
inline constexpr double kWorkPerDiagram = 524288;
inline constexpr double kWorkPerParameter = 256;
/// A picture diagram (the UF drawings): drawn into an image of its own,
/// which the document compresses and keeps.
inline constexpr double kWorkPerPicture = 2097152;
/// A plant drawing placed: handing it over and placing it. The drawing's
/// own meters count the work of copying and drawing it, within budgets of
/// their own; the part is charged their units afterwards, at the same
/// price of a unit, since its ceiling of processor time sees that work.
inline constexpr double kWorkPerDrawing = 262144;
/// A module message printed: translated, completed and laid out as a
/// bulleted paragraph (its characters besides, kWorkPerShapedByte, and
/// each of them no installed font has: kWorkPerMissingMessageGlyph; its
/// words are measured to break it into lines,
/// then drawn). Measured (the row "missing glyphs, messages": every message
/// in letters no installed font has): with only their bytes priced a unit
/// of the row cost ten times the cells' on a machine busy on every core (81
/// ns against 8), and a part of messages completed with long values in such
/// letters reached its ceiling of processor time at a tenth of its budget;
/// priced so, 1.2 times the cells'.
inline constexpr double kWorkPerMessage = 32768;
/// A character of a module message no installed font has: looked for
/// through the installed fonts each time the message is laid out, and
/// drawn as a box of its code (kWorkPerMissingGlyph). Dearer than a cell's
/// (kWorkPerMissingCellCharacter and kWorkPerMissingGlyph, 9,216 together)
/// on two cores busy with a full test run (bench_report_work, the row
/// "missing glyphs, messages" against the cells', 8 to 32 million units,
/// 14 readings): at 9,216 a unit of the row cost 1.2 to 7.3 ns (mean 4.4)
/// where the cells' cost 1.2 to 4.9 (mean 2.3); its messages with few
/// boxes (five each) cost less than the cells', and with a blank every 20
/// boxes, so that no word is cut between its characters, as much as
/// without: the boxes are what is dear. The row is not linear: from 32 to
/// 128 million units it cost about what the cells' did (1.8 to 2.3 ns), so
/// its slope depends on which of the catalogue's messages the budgets
/// reach. At 12,288 it cost 2.2 to 3.6 ns against 1.2 to 3.0 (1.3 times
/// the cells' on the mean, too near the bound; 0.9 to 2.8 against 1.8 to
/// 5.7 on six cores of the machine busy with builds); at 16,384 0.7 to 2.0
/// against 1.7 to 3.2 on those two cores (6 readings), and in the
/// calibration test 1.0 against 2.5 there, 0.8 against 2.8 on the six
/// cores. On eight cores it cost 0.9 times the cells' at 9,216.
inline constexpr double kWorkPerMissingMessageGlyph = 16384;

} // namespace aquacommon::report
