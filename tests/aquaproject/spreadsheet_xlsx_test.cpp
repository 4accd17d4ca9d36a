// The spreadsheet writer: workbooks written through it and read back with an
// independent reader (unzip and the parts' XML), its error mapping, and the
// lifetime rules of what a workbook hands out.
#include <aquaproject/spreadsheet/xlsx_workbook.h>

#include "spreadsheet/xlsx_library.h"

#include <testsupport/child_process.h>
#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xlsxwriter.h>

#include <wx/colour.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The quotes keep spaces in a path together when the shell splits the command. A path given here
// must not hold a single quote itself.
std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

/// One part of the archive as the unzip tool reads it; empty when missing.
std::string Part(const fs::path& file, const std::string& name) {
    // With -p unzip writes only the bytes of the part, so the result can be compared with a file
    // or parsed directly. Its complaints are dropped, which is why a missing part shows up only as
    // empty text.
    return testsupport::RunCommand("unzip -p " + Quoted(file) + " " + name + " 2>/dev/null");
}

/// The archive's entry names, one a line.
std::string Listing(const fs::path& file) {
    // The -Z1 mode prints bare names without sizes or totals, so each line can be used as a part
    // name.
    return testsupport::RunCommand("unzip -Z1 " + Quoted(file) + " 2>/dev/null");
}

// Converts from UTF-8 explicitly, so the result doesn't depend on the locale the tests run in.
wxString Path(const fs::path& p) { return wxString::FromUTF8(p.string()); }

/// The archive's XML parts that an independent reader (libxml2, strict:
/// well-formed UTF-8) can't read, with its first complaint.
std::vector<std::string> UnreadableParts(const fs::path& file) {
    std::vector<std::string> unreadable;
    std::istringstream names(Listing(file));
    for (std::string name; std::getline(names, name);) {
        // Only XML parts and relationship files are parsed; images and other entries are passed
        // over.
        if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
        std::string pattern = name; // unzip takes a pattern: "[" stands for itself only in brackets
        // "[Content_Types].xml" becomes "[[]Content_Types].xml". The step of 3 skips the inserted
        // text, whose own bracket would otherwise be found again without end.
        for (std::size_t at = 0; (at = pattern.find('[', at)) != std::string::npos; at += 3)
            pattern.replace(at, 1, "[[]");
        const std::string xml = Part(file, pattern);
        // Without the recover option the parser returns null for a part that isn't well formed.
        // Its messages to the console are switched off because the first error is reported through
        // the result, and NONET keeps it from fetching anything.
        const std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
            xmlReadMemory(xml.data(), static_cast<int>(xml.size()), name.c_str(), nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
            xmlFreeDoc);
        // An empty part counts as unreadable too, so an entry that unzip couldn't extract doesn't
        // pass unnoticed.
        if (xml.empty() || !doc) {
            const xmlError* error = xmlGetLastError();
            unreadable.push_back(name + ": " + (error && error->message ? error->message : "empty"));
        }
    }
    return unreadable;
}

/// `before`, the character `code` (whatever it is), then `after`.
wxString WithCharacter(const char* before, unsigned code, const char* after) {
    wxString text = wxString::FromUTF8(before);
    // The code is appended as a bare wchar_t because FromUTF8 would reject a surrogate and end at
    // a NUL. This relies on a wchar_t of 32 bits, as on Linux, for codes such as 0x110000.
    text.append(1, static_cast<wchar_t>(code));
    return text + wxString::FromUTF8(after);
}

// The search resumes one character after each hit, so overlapping hits would count separately; the
// tags counted here can't overlap.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

/// The descriptors this process has open.
int OpenDescriptors() {
    // Linux lists one entry per open descriptor in this folder. Reading the folder opens one more,
    // which the result leaves out.
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n - 1; // the listing's own
}

/// The files of a folder, hidden ones included.
std::vector<std::string> Files(const fs::path& dir) {
    // The order is whatever the file system gives, so a caller that expects more than one name
    // sorts them first.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

// Writes one of each kind of content, closes the workbook and checks the XML of the parts. Nothing
// is read back through the writer, so a mistake made alike in writing and reading can't cancel
// out.
TEST(XlsxWriterTest, AWorkbookReadsBackWithAnIndependentReader) {
    testsupport::TempDir dir;
    const fs::path file = dir.File("export.xlsx");
    {
        wxXlsxWorkbook book(Path(file));
        wxXlsxWorksheet sheet = book.AddWorksheet("Data");
        ASSERT_TRUE(sheet.IsOk());
        wxXlsxFormat fill = book.AddFormat();
        // The pattern is set along with the colour because a fill without a pattern shows none.
        fill.SetPattern(wxXLSX_PATTERN_SOLID);
        fill.SetBackgroundColor(wxColour(255, 128, 0));
        fill.SetBold();
        // Rows 0 to 4 get 1.5, 3, 4.5, 6 and 7.5, which add up to the 22.5 given to the formula
        // below. Only row 0 has a format, so only A1 should refer to a style.
        for (unsigned row = 0; row < 5; ++row)
            EXPECT_EQ(sheet.WriteNumber(row, 0, 1.5 * (row + 1), row == 0 ? fill : wxXlsxFormat()), wxXLSX_NO_ERROR);
        EXPECT_EQ(sheet.WriteString(0, 1, wxString::FromUTF8("Résumé <&> m³/h")), wxXLSX_NO_ERROR);
        EXPECT_EQ(sheet.WriteBoolean(1, 1, true), wxXLSX_NO_ERROR);
        // The writer doesn't calculate: 22.5 is stored beside the formula as its result, for
        // readers that don't recalculate.
        EXPECT_EQ(sheet.WriteFormulaNum(2, 1, "=SUM(A1:A5)", 22.5), wxXLSX_NO_ERROR);

        wxXlsxChart chart = book.AddChart(wxXLSX_CHART_COLUMN);
        ASSERT_TRUE(chart.IsOk());
        EXPECT_TRUE(chart.AddSeries(wxString(), "=Data!$A$1:$A$5"));
        // Rows and columns count from 0, so this chart starts at D7.
        EXPECT_EQ(sheet.InsertChart(6, 3, chart), wxXLSX_NO_ERROR);
        EXPECT_EQ(sheet.InsertImage(0, 5, Path(testsupport::Fixture("report/delvaris-logo.png"))), wxXLSX_NO_ERROR);

        wxXlsxDocProperties properties;
        properties.SetTitle(wxString::FromUTF8("Plant export – Ü"));
        properties.SetAuthor("Engineer");
        properties.SetHyperlinkBase("https://example.invalid/base/");
        // The date is taken as midnight in UTC. Read as local time it would be shifted by the zone
        // of the machine, and the expected 2023-02-01T00:00:00Z would hold only in some places.
        properties.SetCreationTime(wxDateTime(1, wxDateTime::Feb, 2023, 0, 0, 0).FromTimezone(wxDateTime::UTC));
        EXPECT_TRUE(book.SetProperties(properties));
        // The file comes into being only here; the checks below need this close to have succeeded.
        EXPECT_EQ(book.Close(), wxXLSX_NO_ERROR);
    }
    const std::string listing = Listing(file);
    EXPECT_NE(listing.find("xl/worksheets/sheet1.xml"), std::string::npos) << listing;
    EXPECT_NE(listing.find("xl/charts/chart1.xml"), std::string::npos) << listing;
    EXPECT_NE(listing.find("xl/media/image1.png"), std::string::npos) << listing;

    const std::string sheet = Part(file, "xl/worksheets/sheet1.xml");
    // A1 carries s="1", the first format after the default one, while A5 below has no style
    // attribute at all.
    EXPECT_NE(sheet.find(R"(<c r="A1" s="1"><v>1.5</v></c>)"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find(R"(<c r="A5"><v>7.5</v></c>)"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find(R"(<c r="B2" t="b"><v>1</v></c>)"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find(R"(<f>SUM(A1:A5)</f><v>22.5</v>)"), std::string::npos) << sheet;
    // The markup characters have to be escaped and the accented ones kept as UTF-8. Cell texts are
    // held in the shared strings, not in the sheet.
    EXPECT_NE(Part(file, "xl/sharedStrings.xml").find("Résumé &lt;&amp;&gt; m³/h"), std::string::npos);

    const std::string styles = Part(file, "xl/styles.xml");
    // The colour 255, 128, 0 is FF8000 behind an opaque alpha of FF. In a solid fill the visible
    // colour is stored as the foreground, although it was set as the background.
    EXPECT_NE(styles.find(R"(<fgColor rgb="FFFF8000"/>)"), std::string::npos) << styles;
    EXPECT_NE(styles.find("<b/>"), std::string::npos);

    EXPECT_NE(Part(file, "xl/charts/chart1.xml").find("<c:f>Data!$A$1:$A$5</c:f>"), std::string::npos);
    // The image goes into the archive byte for byte, not encoded anew.
    EXPECT_EQ(Part(file, "xl/media/image1.png"),
              testsupport::ReadFileBytes(testsupport::Fixture("report/delvaris-logo.png")));

    const std::string core = Part(file, "docProps/core.xml");
    EXPECT_NE(core.find("<dc:title>Plant export – Ü</dc:title>"), std::string::npos) << core;
    EXPECT_NE(core.find("<dc:creator>Engineer</dc:creator>"), std::string::npos);
    EXPECT_NE(core.find(">2023-02-01T00:00:00Z</dcterms:created>"), std::string::npos) << core;
    EXPECT_NE(Part(file, "docProps/app.xml").find("<HyperlinkBase>https://example.invalid/base/</HyperlinkBase>"),
              std::string::npos);
    // Written beside the target and renamed: nothing else is left in the folder.
    EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{"export.xlsx"}));
}

// Goes through the library's codes one by one, so a mapping by number instead of by name would be
// noticed. A code without a counterpart of its own becomes wxXLSX_ERROR_OTHER.
TEST(XlsxWriterTest, LibraryErrorsMapByName) {
    struct Case {
        lxw_error library;
        wxXlsxError expected;
    } cases[] = {
        {LXW_NO_ERROR, wxXLSX_NO_ERROR},
        {LXW_ERROR_MEMORY_MALLOC_FAILED, wxXLSX_ERROR_MEMORY_MALLOC_FAILED},
        {LXW_ERROR_CREATING_XLSX_FILE, wxXLSX_ERROR_CREATING_XLSX_FILE},
        {LXW_ERROR_CREATING_TMPFILE, wxXLSX_ERROR_CREATING_TMPFILE},
        {LXW_ERROR_READING_TMPFILE, wxXLSX_ERROR_OTHER},
        {LXW_ERROR_ZIP_FILE_OPERATION, wxXLSX_ERROR_ZIP_FILE_OPERATION},
        {LXW_ERROR_ZIP_PARAMETER_ERROR, wxXLSX_ERROR_OTHER},
        {LXW_ERROR_ZIP_BAD_ZIP_FILE, wxXLSX_ERROR_OTHER},
        {LXW_ERROR_ZIP_INTERNAL_ERROR, wxXLSX_ERROR_OTHER},
        {LXW_ERROR_ZIP_FILE_ADD, wxXLSX_ERROR_ZIP_FILE_ADD},
        {LXW_ERROR_ZIP_CLOSE, wxXLSX_ERROR_ZIP_CLOSE},
        {LXW_ERROR_FEATURE_NOT_SUPPORTED, wxXLSX_ERROR_OTHER},
        {LXW_ERROR_NULL_PARAMETER_IGNORED, wxXLSX_ERROR_NULL_PARAMETER_IGNORED},
        {LXW_ERROR_PARAMETER_VALIDATION, wxXLSX_ERROR_OTHER},
        {LXW_ERROR_SHEETNAME_ALREADY_USED, wxXLSX_ERROR_OTHER},
        {LXW_ERROR_128_STRING_LENGTH_EXCEEDED, wxXLSX_ERROR_OTHER},
        {LXW_ERROR_255_STRING_LENGTH_EXCEEDED, wxXLSX_ERROR_255_STRING_LENGTH_EXCEEDED},
        {LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED, wxXLSX_ERROR_MAX_STRING_LENGTH_EXCEEDED},
        {LXW_ERROR_SHARED_STRING_INDEX_NOT_FOUND, wxXLSX_ERROR_SHARED_STRING_INDEX_NOT_FOUND},
        {LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, wxXLSX_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE},
        {LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED, wxXLSX_ERROR_OTHER},
        {LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED, wxXLSX_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED},
        {LXW_ERROR_IMAGE_DIMENSIONS, wxXLSX_ERROR_OTHER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(lxw_strerror(c.library));
        EXPECT_EQ(aquaproject::spreadsheet::FromLibraryError(c.library), c.expected);
    }
    // A value past the end of the library's range also has to give a defined result.
    EXPECT_EQ(aquaproject::spreadsheet::FromLibraryError(LXW_MAX_ERRNO + 5), wxXLSX_ERROR_OTHER);
}

// Provokes errors through ordinary calls and checks what comes back. The workbook must survive all
// of them: its close at the end still succeeds.
TEST(XlsxWriterTest, FailuresOfRealCallsComeBackMapped) {
    testsupport::TempDir dir;
    wxXlsxWorkbook book(Path(dir.File("errors.xlsx")));
    wxXlsxWorksheet sheet = book.AddWorksheet();
    // A cell holds at most 32767 characters, so the two lines test both sides of the limit.
    EXPECT_EQ(sheet.WriteString(0, 0, wxString(32768, 'x')), wxXLSX_ERROR_MAX_STRING_LENGTH_EXCEEDED);
    EXPECT_EQ(sheet.WriteString(0, 0, wxString(32767, 'x')), wxXLSX_NO_ERROR);
    // Indexes start at 0: the last row is 1048575 and the last column 16383, so each of these is
    // one too far.
    EXPECT_EQ(sheet.WriteNumber(1048576, 0, 1), wxXLSX_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(sheet.WriteNumber(0, 16384, 1), wxXLSX_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    // A column beyond the library's 16-bit type is refused, not cut to column 4464.
    EXPECT_EQ(sheet.WriteNumber(0, 70000, 1), wxXLSX_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    // The link has 24 + 2100 characters, more than the format allows for one.
    EXPECT_EQ(sheet.WriteUrl(0, 1, "https://example.invalid/" + wxString(2100, 'a')), wxXLSX_ERROR_OTHER);
    // Property names end at 255 characters, so 256 is the first length refused.
    EXPECT_EQ(book.SetCustomProperty(wxString(256, 'n'), 1), wxXLSX_ERROR_255_STRING_LENGTH_EXCEEDED);
    // A default-constructed wxDateTime holds no valid date. It is refused both as a cell and as a
    // property, instead of being written as some arbitrary day.
    EXPECT_EQ(sheet.WriteDateTime(0, 2, wxDateTime()), wxXLSX_ERROR_OTHER);
    EXPECT_EQ(book.SetCustomProperty("when", wxDateTime()), wxXLSX_ERROR_OTHER);
    EXPECT_EQ(sheet.InsertImage(0, 3, Path(dir.File("missing.png"))), wxXLSX_ERROR_OTHER);
    // A default-constructed worksheet belongs to no workbook; its calls return this error and
    // touch nothing.
    EXPECT_EQ(wxXlsxWorksheet().WriteNumber(0, 0, 1), wxXLSX_ERROR_NULL_PARAMETER_IGNORED);
    // A chart without a series is refused by the library.
    EXPECT_EQ(sheet.InsertChart(2, 2, book.AddChart(wxXLSX_CHART_LINE)), wxXLSX_ERROR_OTHER);
    EXPECT_EQ(book.Close(), wxXLSX_NO_ERROR);
}

// Checks which sheet names are taken and found again, and that each chart kind reaches the library
// as the kind meant, since the numbers of the two enumerations part ways after 11.
TEST(XlsxWriterTest, SheetsByNameAndChartKinds) {
    testsupport::TempDir dir;
    const fs::path file = dir.File("kinds.xlsx");
    wxXlsxWorkbook book(Path(file));
    wxXlsxWorksheet first = book.AddWorksheet();
    EXPECT_TRUE(first.IsOk());
    EXPECT_FALSE(book.AddWorksheet("Sheet1").IsOk()); // the library's default name is taken
    // A slash isn't allowed in a sheet name; the refusal shows as a worksheet that isn't OK.
    EXPECT_FALSE(book.AddWorksheet("bad/name").IsOk());
    EXPECT_TRUE(book.AddWorksheet(wxString::FromUTF8("Übersicht")).IsOk());
    EXPECT_TRUE(book.GetWorksheetByName(wxString::FromUTF8("Übersicht")).IsOk());
    EXPECT_FALSE(book.GetWorksheetByName("Nothing").IsOk());

    // Two numbers in A1 and A2 give the series of the charts a range to refer to.
    first.WriteNumber(0, 0, 1);
    first.WriteNumber(1, 0, 2);
    struct Case {
        wxXlsxChartType type;
        const char* element; // what the chart part holds
    } cases[] = {
        {wxXLSX_CHART_LINE, "<c:lineChart>"},         // 11 is the library's 11
        {wxXLSX_CHART_PIE, "<c:pieChart>"},           // 12 is the library's 14
        {wxXLSX_CHART_RADAR_FILLED, "<c:radarChart>"} // 20 is the library's 22
    };
    for (const Case& c : cases) {
        wxXlsxChart chart = book.AddChart(c.type);
        ASSERT_TRUE(chart.AddSeries(wxString(), "=Sheet1!$A$1:$A$2"));
        // The charts may share a cell, since each becomes a part of its own. They are numbered in
        // the order they are placed, which the loop after the close relies on.
        ASSERT_EQ(first.InsertChart(5, 5, chart), wxXLSX_NO_ERROR);
    }
    // No kind: no chart (the library would make one that crashes it).
    EXPECT_FALSE(book.AddChart(wxXLSX_CHART_NONE).IsOk());
    // 21 lies just past the last kind tested above, and a number that isn't a kind is refused like
    // none at all.
    EXPECT_FALSE(book.AddChart(static_cast<wxXlsxChartType>(21)).IsOk());
    EXPECT_EQ(book.Close(), wxXLSX_NO_ERROR);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].element);
        EXPECT_NE(Part(file, "xl/charts/chart" + std::to_string(i + 1) + ".xml").find(cases[i].element),
                  std::string::npos);
    }
    // A plain radar chart has the same element as a filled one, so only the style tells that the
    // right kind was made.
    EXPECT_NE(Part(file, "xl/charts/chart3.xml").find(R"(<c:radarStyle val="filled"/>)"), std::string::npos);
    EXPECT_NE(Part(file, "xl/workbook.xml").find(R"(name="Übersicht")"), std::string::npos);
}

// A name must not read as a cell reference in either notation: A1, c12 and xfd1048576 are cells,
// and R, rc and R1C1 are references by row and column. XFE passes, having no row number, and so
// does Rate, which merely starts with an R.
TEST(XlsxWriterTest, OnlyNamesTheApplicationAcceptsAreDefined) {
    testsupport::TempDir dir;
    const fs::path file = dir.File("names.xlsx");
    wxXlsxWorkbook book(Path(file));
    book.AddWorksheet();
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {
        {"Total", true}, {"_flow.max", true},   {"\\back", true},   {"Sheet1!local", true}, {"Durchfluß", true},
        {"Rate", true},  {"XFE", true},         {"", false},        {"not a name", false},  {"1abc", false},
        {"A1", false},   {"xfd1048576", false}, {"R1C1", false},    {"R", false},           {"c12", false},
        {"a:b", false},  {".dot", false},       {"Sheet1!", false}, {"rc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(book.DefineName(wxString::FromUTF8(c.name), "=Sheet1!$A$1"),
                  c.accepted ? wxXLSX_NO_ERROR : wxXLSX_ERROR_OTHER);
    }
    // A length of 256 is refused as well, whatever the characters are.
    EXPECT_EQ(book.DefineName(wxString(256, 'n'), "=Sheet1!$A$1"), wxXLSX_ERROR_OTHER);
    EXPECT_EQ(book.Close(), wxXLSX_NO_ERROR);
    const std::string workbook = Part(file, "xl/workbook.xml");
    // Seven of the rows above are accepted; a refused name must leave nothing in the workbook
    // part.
    EXPECT_EQ(Count(workbook, "<definedName "), 7) << workbook;
    // The sheet before the exclamation mark becomes the scope: "Sheet1!local" is written as the
    // name local, tied to sheet index 0. The equals sign of the formula isn't stored.
    EXPECT_NE(workbook.find(R"(<definedName name="local" localSheetId="0">Sheet1!$A$1</definedName>)"),
              std::string::npos);
}

// Sets page options on three sheets so that each also shows what the others must not have: breaks
// only on A3, refused breaks on Letter, cleared breaks on A6.
TEST(XlsxWriterTest, PageSetupAndRowOptions) {
    testsupport::TempDir dir;
    const fs::path file = dir.File("page.xlsx");
    wxXlsxWorkbook book(Path(file));
    wxXlsxWorksheet a3 = book.AddWorksheet("A3");
    wxXlsxWorksheet letter = book.AddWorksheet("Letter");
    wxXlsxWorksheet a6 = book.AddWorksheet("A6");
    a3.SetPaper(wxPAPER_A3);
    letter.SetPaper(wxPAPER_LETTER);
    a6.SetPaper(wxPAPER_A6);
    wxArrayInt rows;
    // Given out of order and with a repeat; the file must list 10 and 20 once each, in ascending
    // order.
    for (int r : {20, 10, 20}) rows.Add(r);
    EXPECT_EQ(a3.SetHorizontalPageBreaks(rows), wxXLSX_NO_ERROR);
    wxArrayInt cols;
    cols.Add(3);
    EXPECT_EQ(a3.SetVerticalPageBreaks(cols), wxXLSX_NO_ERROR);
    wxArrayInt zero;
    zero.Add(0);
    // A break before the first row would divide nothing, so 0 is refused.
    EXPECT_EQ(letter.SetHorizontalPageBreaks(zero), wxXLSX_ERROR_OTHER);
    wxArrayInt tooFar;
    tooFar.Add(70000);
    // 70000 is more columns than a sheet has and doesn't fit 16 bits either; it is refused, not
    // cut down.
    EXPECT_EQ(letter.SetVerticalPageBreaks(tooFar), wxXLSX_ERROR_OTHER);
    // Row index 2 is written as r="3" and index 3 as r="4", as the checks below expect.
    EXPECT_EQ(a3.SetRowOpt(2, 20, 5), wxXLSX_NO_ERROR);
    EXPECT_EQ(a3.SetRowOpt(3, 20, 2), wxXLSX_NO_ERROR);
    a3.Protect("", 0x100);
    letter.Protect("", 0x20);
    a6.Protect("password", 0);
    // Breaks set and then cleared.
    wxArrayInt some;
    some.Add(5);
    EXPECT_EQ(a6.SetHorizontalPageBreaks(some), wxXLSX_NO_ERROR);
    // An empty list isn't an error: it takes away the breaks set just before.
    EXPECT_EQ(a6.SetHorizontalPageBreaks(wxArrayInt()), wxXLSX_NO_ERROR);
    EXPECT_EQ(book.Close(), wxXLSX_NO_ERROR);

    const std::string sheetA3 = Part(file, "xl/worksheets/sheet1.xml");
    const std::string sheetLetter = Part(file, "xl/worksheets/sheet2.xml");
    EXPECT_NE(sheetA3.find(R"(paperSize="8")"), std::string::npos) << sheetA3;
    EXPECT_NE(sheetLetter.find(R"(paperSize="1")"), std::string::npos) << sheetLetter;
    // The paper constants of wxWidgets are translated to the numbers of the file format: A3 is 8,
    // Letter 1 and A6 70.
    EXPECT_NE(Part(file, "xl/worksheets/sheet3.xml").find(R"(paperSize="70")"), std::string::npos);
    // A row break runs across all columns, up to index 16383, and a column break down all rows, up
    // to 1048575.
    EXPECT_NE(sheetA3.find(R"(<rowBreaks count="2" manualBreakCount="2"><brk id="10" max="16383" man="1"/>)"
                           R"(<brk id="20" max="16383" man="1"/></rowBreaks>)"),
              std::string::npos)
        << sheetA3;
    EXPECT_NE(sheetA3.find(R"(<colBreaks count="1" manualBreakCount="1"><brk id="3" max="1048575" man="1"/>)"),
              std::string::npos);
    // The two refused lists must not leave even an empty breaks element behind.
    EXPECT_EQ(sheetLetter.find("Breaks"), std::string::npos);
    EXPECT_EQ(Part(file, "xl/worksheets/sheet3.xml").find("Breaks"), std::string::npos);
    // Options 5: hidden and collapsed at level 0; options 2: level 1.
    EXPECT_NE(sheetA3.find(R"(<row r="3" ht="20" hidden="1" customHeight="1" collapsed="1"/>)"), std::string::npos)
        << sheetA3;
    EXPECT_NE(sheetA3.find(R"(<row r="4" ht="20" customHeight="1" outlineLevel="1"/>)"), std::string::npos);
    // Flag 0x100 allows inserting columns only, 0x20 inserting hyperlinks
    // only; an empty password stores none.
    EXPECT_NE(sheetA3.find(R"(<sheetProtection sheet="1" objects="1" scenarios="1" insertColumns="0"/>)"),
              std::string::npos)
        << sheetA3;
    EXPECT_NE(sheetLetter.find(R"(<sheetProtection sheet="1" objects="1" scenarios="1" insertHyperlinks="0"/>)"),
              std::string::npos)
        << sheetLetter;
    // Only A6 has a password, and the file holds a short hash of it instead of the text.
    EXPECT_NE(Part(file, "xl/worksheets/sheet3.xml").find(R"(<sheetProtection password="83AF" sheet="1")"),
              std::string::npos);
}

// Checks how a date becomes a cell number and a property, how a scaled image differs from a plain
// one, and that each type of custom property is stored as that type.
TEST(XlsxWriterTest, DatesImagesAndCustomProperties) {
    testsupport::TempDir dir;
    const fs::path file = dir.File("dates.xlsx");
    wxXlsxWorkbook book(Path(file));
    wxXlsxWorksheet sheet = book.AddWorksheet();
    wxDateTime when(31, wxDateTime::Dec, 2024, 13, 45, 30, 500);
    EXPECT_EQ(sheet.WriteDateTime(0, 0, when), wxXLSX_NO_ERROR);
    const wxString logo = Path(testsupport::Fixture("report/delvaris-logo.png"));
    EXPECT_EQ(sheet.InsertImage(2, 0, logo), wxXLSX_NO_ERROR);
    wxXlsxImageOptions options;
    options.SetXScale(1.5); // the format takes any factor
    options.SetYScale(1.5);
    options.SetUrl("https://example.invalid/");
    EXPECT_EQ(sheet.InsertImageOpt(2, 8, logo, options), wxXLSX_NO_ERROR);
    // A string literal converts to bool by a built-in conversion, which C++ prefers to
    // constructing a wxString. Without an overload for literals this text could end up as a
    // boolean.
    EXPECT_EQ(book.SetCustomProperty("Project", "Plant 7"), wxXLSX_NO_ERROR); // a text, not a boolean
    EXPECT_EQ(book.SetCustomProperty("Checked", true), wxXLSX_NO_ERROR);
    EXPECT_EQ(book.SetCustomProperty("Passes", 3), wxXLSX_NO_ERROR);
    EXPECT_EQ(book.SetCustomProperty("Release", when), wxXLSX_NO_ERROR);
    EXPECT_EQ(book.Close(), wxXLSX_NO_ERROR);

    // 31 Dec 2024 is day 45657; 13:45:30 is 49530 s of 86400; milliseconds dropped.
    const std::string sheetXml = Part(file, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheetXml.find("<v>45657.57326388889</v>"), std::string::npos) << sheetXml;
    const std::string custom = Part(file, "docProps/custom.xml");
    EXPECT_NE(custom.find(R"(name="Project"><vt:lpwstr>Plant 7</vt:lpwstr>)"), std::string::npos) << custom;
    EXPECT_NE(custom.find(R"(name="Checked"><vt:bool>true</vt:bool>)"), std::string::npos);
    EXPECT_NE(custom.find(R"(name="Passes"><vt:i4>3</vt:i4>)"), std::string::npos);
    EXPECT_NE(custom.find(R"(name="Release"><vt:filetime>2024-12-31T13:45:30Z</vt:filetime>)"), std::string::npos);

    // The scaled image is 1.5 times the size of the plain one.
    const std::string drawing = Part(file, "xl/drawings/drawing1.xml");
    // Captures the width and height of each placed image, in the order of the drawing: the plain
    // one first, then the scaled one.
    std::regex extent(R"re(<a:ext cx="(\d+)" cy="(\d+)"/>)re");
    std::vector<long> widths;
    for (auto it = std::sregex_iterator(drawing.begin(), drawing.end(), extent); it != std::sregex_iterator(); ++it)
        widths.push_back(std::stol((*it)[1]));
    ASSERT_EQ(widths.size(), 2u) << drawing;
    // Sizes are whole numbers in the file, so the ratio may miss 1.5 slightly through rounding.
    EXPECT_NEAR(static_cast<double>(widths[1]) / widths[0], 1.5, 0.01);
    EXPECT_EQ(Count(Listing(file), "xl/media/image"), 1); // one image file, placed twice
}

TEST(XlsxWriterTest, ASeriesWithoutValuesIsRefusedEvenAfterItsChartIsPlaced) {
    // The library checks a chart's series when the chart is placed: a series
    // without values added afterwards was written from a null range at the
    // close, which ended the process.
    testsupport::TempDir dir;
    wxXlsxWorkbook book(Path(dir.File("series.xlsx")));
    wxXlsxWorksheet sheet = book.AddWorksheet();
    wxXlsxChart chart = book.AddChart(wxXLSX_CHART_BAR);
    // The refused series leaves the chart usable: the next one is accepted and the chart can be
    // placed.
    EXPECT_FALSE(chart.AddSeries(wxString(), wxString()));
    ASSERT_TRUE(chart.AddSeries(wxString(), "=Sheet1!$A$1:$A$2"));
    EXPECT_EQ(sheet.InsertChart(1, 1, chart), wxXLSX_NO_ERROR);
    EXPECT_FALSE(chart.AddSeries(wxString(), wxString()));
    EXPECT_NE(sheet.InsertChart(5, 1, chart), wxXLSX_NO_ERROR); // placed once
    // The close is what reads the series, so it has to complete after the refusals above.
    EXPECT_EQ(book.Close(), wxXLSX_NO_ERROR);
}

// Sheets, formats and charts refer to things the workbook owns. They work only with that workbook
// and only until it closes; after that each call must return an error or do nothing.
TEST(XlsxWriterTest, WhatAWorkbookHandsOutEndsWithIt) {
    testsupport::TempDir dir;
    wxXlsxWorkbook book(Path(dir.File("life.xlsx")));
    wxXlsxWorksheet sheet = book.AddWorksheet();
    wxXlsxFormat format = book.AddFormat();
    wxXlsxChart chart = book.AddChart(wxXLSX_CHART_BAR);
    ASSERT_TRUE(chart.AddSeries(wxString(), "=Sheet1!$A$1:$A$2"));

    // Formats and charts of another workbook are refused.
    wxXlsxWorkbook other(Path(dir.File("other.xlsx")));
    // The other workbook stays open throughout, so its format and chart are valid in themselves
    // and are refused only because they belong elsewhere.
    wxXlsxFormat foreign = other.AddFormat();
    wxXlsxChart foreignChart = other.AddChart(wxXLSX_CHART_BAR);
    ASSERT_TRUE(foreignChart.AddSeries(wxString(), "=Sheet1!$A$1:$A$2"));
    EXPECT_EQ(sheet.WriteNumber(0, 0, 1, foreign), wxXLSX_ERROR_OTHER);
    EXPECT_EQ(sheet.InsertChart(3, 3, foreignChart), wxXLSX_ERROR_OTHER);
    // The same cell takes the workbook's own format, so the refused write before it did no damage.
    EXPECT_EQ(sheet.WriteNumber(0, 0, 1, format), wxXLSX_NO_ERROR);

    // A default-constructed format is the default format; its setters do nothing.
    wxXlsxFormat none;
    EXPECT_FALSE(none.IsOk());
    none.SetBold();
    none.SetBackgroundColor(wxColour(255, 0, 0));
    EXPECT_EQ(sheet.WriteNumber(1, 0, 2, none), wxXLSX_NO_ERROR);

    EXPECT_EQ(book.Close(), wxXLSX_NO_ERROR);
    // One close ends all three kinds at once, without the handles being told one by one.
    EXPECT_FALSE(sheet.IsOk());
    EXPECT_FALSE(format.IsOk());
    EXPECT_FALSE(chart.IsOk());
    EXPECT_EQ(sheet.WriteNumber(2, 0, 3), wxXLSX_ERROR_NULL_PARAMETER_IGNORED);
    format.SetBold(); // ignored, no longer reaches the freed format
    sheet.SetLandscape();
    EXPECT_FALSE(chart.AddSeries(wxString(), "=Sheet1!$A$1:$A$2"));
    // A second close finds nothing to write and says so; it neither writes the file again nor
    // frees anything twice.
    EXPECT_EQ(book.Close(), wxXLSX_ERROR_NULL_PARAMETER_IGNORED);
    EXPECT_FALSE(book.AddWorksheet().IsOk());
    EXPECT_EQ(book.DefineName("x", "=1"), wxXLSX_ERROR_NULL_PARAMETER_IGNORED);
    EXPECT_FALSE(book.SetProperties(wxXlsxDocProperties()));
    // These two return nothing, so the test only shows that calling them on a closed workbook has
    // no ill effect.
    book.AssembleXmlFile();
    book.SetDefaultXfIndices();
}

// A worksheet handed out before a move has to follow its content into the new workbook, twice in a
// row, while the workbook moved from behaves like a closed one.
TEST(XlsxWriterTest, AWorkbookMovesWithEverythingItHandedOut) {
    testsupport::TempDir dir;
    const fs::path file = dir.File("moved.xlsx");
    wxXlsxWorkbook first(Path(file));
    wxXlsxWorksheet sheet = first.AddWorksheet();
    wxXlsxWorkbook second(std::move(first));
    EXPECT_EQ(first.Close(), wxXLSX_ERROR_NULL_PARAMETER_IGNORED); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(sheet.IsOk());
    EXPECT_EQ(sheet.WriteNumber(0, 0, 42), wxXLSX_NO_ERROR);
    wxXlsxWorkbook third(Path(dir.File("unused.xlsx")));
    // The path travels with the content, so closing the third workbook writes moved.xlsx and never
    // unused.xlsx.
    third = std::move(second); // the unused workbook is freed, writing nothing
    EXPECT_EQ(third.Close(), wxXLSX_NO_ERROR);
    EXPECT_NE(Part(file, "xl/worksheets/sheet1.xml").find("<v>42</v>"), std::string::npos);
    EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{"moved.xlsx"}));
}

// A close either puts a complete file in place or leaves the target as it was. The cases are a
// folder that is missing, no path at all, a folder in the target's place, and an existing file.
TEST(XlsxWriterTest, AFailedWriteLeavesThePreviousFile) {
    testsupport::TempDir dir;
    // A folder that doesn't exist: nothing can be written there.
    wxXlsxWorkbook nowhere(Path(dir.File("missing") / "book.xlsx"));
    nowhere.AddWorksheet().WriteNumber(0, 0, 1);
    EXPECT_EQ(nowhere.Close(), wxXLSX_ERROR_CREATING_XLSX_FILE);
    // The missing folder isn't created as a side effect.
    EXPECT_FALSE(fs::exists(dir.File("missing")));

    wxXlsxWorkbook noPath{wxString()};
    noPath.AddWorksheet().WriteNumber(0, 0, 1);
    EXPECT_EQ(noPath.Close(), wxXLSX_ERROR_CREATING_XLSX_FILE);

    // A target that is a folder: the written file can't replace it.
    fs::create_directory(dir.File("taken.xlsx"));
    wxXlsxWorkbook onFolder(Path(dir.File("taken.xlsx")));
    onFolder.AddWorksheet().WriteNumber(0, 0, 1);
    EXPECT_EQ(onFolder.Close(), wxXLSX_ERROR_CREATING_XLSX_FILE);
    EXPECT_TRUE(fs::is_directory(dir.File("taken.xlsx")));

    // An existing file stays as it was until a workbook is closed over it.
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("kept.xlsx"), "previous"));
    {
        // Destroyed without a close, the workbook writes nothing, so the old content must survive.
        wxXlsxWorkbook unclosed(Path(dir.File("kept.xlsx")));
        unclosed.AddWorksheet().WriteNumber(0, 0, 1);
    }
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File("kept.xlsx")), "previous");
    wxXlsxWorkbook replacing(Path(dir.File("kept.xlsx")));
    replacing.AddWorksheet().WriteNumber(0, 0, 1);
    EXPECT_EQ(replacing.Close(), wxXLSX_NO_ERROR);
    EXPECT_NE(Listing(dir.File("kept.xlsx")).find("xl/workbook.xml"), std::string::npos);

    // The final listing also shows that no temporary file was left behind, neither by the failed
    // closes nor by the successful one.
    std::vector<std::string> files = Files(dir.Path());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"kept.xlsx", "taken.xlsx"}));
}

// The second constructor argument turns on constant memory: a row is written out once a later one
// begins, so the rows have to come in ascending order.
TEST(XlsxWriterTest, ConstantMemoryWritesRowsAsTheyCome) {
    testsupport::TempDir dir;
    const fs::path file = dir.File("stream.xlsx");
    wxXlsxWorkbook book(Path(file), 1);
    wxXlsxWorksheet sheet = book.AddWorksheet();
    for (unsigned row = 0; row < 100; ++row) ASSERT_EQ(sheet.WriteNumber(row, 0, row), wxXLSX_NO_ERROR);
    EXPECT_EQ(book.Close(), wxXLSX_NO_ERROR);
    const std::string xml = Part(file, "xl/worksheets/sheet1.xml");
    // Row index 99 is A100 and holds its own index, so the last row, which no later one pushes
    // out, is checked.
    EXPECT_NE(xml.find(R"(<c r="A100"><v>99</v></c>)"), std::string::npos);
}

// Each constant-memory sheet holds a descriptor for its temporary file. Whether the sheets have
// rows, and whether the workbook is closed or only destroyed, the count must return to where it
// began.
TEST(XlsxWriterTest, ConstantMemorySheetsKeepNoDescriptorAfterTheirWorkbook) {
    testsupport::TempDir dir;
    const fs::path file = dir.File("sheets.xlsx");
    const struct {
        const char* name;
        bool rows;
        bool close;
    } cases[] = {
        {"empty sheets, closed", false, true},
        {"sheets with rows, closed", true, true},
        {"empty sheets, never closed", false, false},
        {"sheets with rows, never closed", true, false},
    };
    // Taken once before the first case, so a descriptor lost in one case would show in the
    // following ones too.
    const int before = OpenDescriptors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            wxXlsxWorkbook book(Path(file), 1);
            // With 100 sheets a leak of one descriptor per sheet can't be mistaken for anything
            // else.
            for (unsigned i = 0; i < 100; ++i) {
                wxXlsxWorksheet sheet = book.AddWorksheet();
                ASSERT_TRUE(sheet.IsOk());
                if (c.rows) {
                    ASSERT_EQ(sheet.WriteNumber(0, 0, i), wxXLSX_NO_ERROR);
                }
            }
            if (c.close) {
                EXPECT_EQ(book.Close(), wxXLSX_NO_ERROR);
            }
        }
        // Counted after the inner block, because a workbook that was never closed gives up its
        // descriptors only when it is destroyed.
        EXPECT_EQ(OpenDescriptors(), before);
        if (c.rows && c.close) {
            // The hundredth sheet got its index 99 in A1, so this shows that even the last sheet
            // has its own rows.
            EXPECT_NE(Part(file, "xl/worksheets/sheet100.xml").find(R"(<c r="A1"><v>99</v></c>)"), std::string::npos);
        }
    }
}

TEST(XlsxWriterTest, RunningOutOfDescriptorsIsAnError) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's run-time checks open a pipe to probe memory: with no
    // descriptor left they report errors of their own in whatever code runs.
    GTEST_SKIP() << "the sanitizer needs free descriptors of its own";
#endif
    testsupport::TempDir dir;
    const fs::path file = dir.File("many.xlsx");
    // A child limited to 64 descriptors writes constant-memory workbooks of
    // 100 sheets, each sheet taking one until its workbook is closed: the
    // sheets beyond the limit are refused, the close gives an error or a
    // complete file. Then a workbook whose only sheet finds no descriptor at
    // all is closed with an error, and one written afterwards succeeds. The
    // child's status says what failed (1: a refused sheet took a write,
    // 2: the file of a successful close isn't complete, 3: the sheetless
    // workbook's close gave no error, 4: the last workbook failed, 5: no
    // limit could be set).
    const int status = testsupport::InChild([&] {
        // The limit belongs to the child process, so the tests that run afterwards aren't
        // affected.
        if (!testsupport::LimitResource(RLIMIT_NOFILE, 64)) return 5;
        // Only the round with index 1 writes rows; the rounds before and after it leave the sheets
        // empty. Running several in one process shows that each workbook gives its descriptors
        // back, since otherwise the later ones would get fewer sheets.
        for (int round = 0; round < 3; ++round) {
            wxXlsxWorkbook book(Path(file), 1);
            for (unsigned i = 0; i < 100; ++i) {
                wxXlsxWorksheet sheet = book.AddWorksheet();
                if (sheet.IsOk()) {
                    if (round == 1) sheet.WriteNumber(0, 0, i);
                } else if (sheet.WriteNumber(0, 0, i) == wxXLSX_NO_ERROR) {
                    return 1;
                }
            }
            // An error from the close is a valid outcome here. Only a reported success is checked,
            // by looking for the end tag of the workbook part. Unzip can run at this point because
            // the close has released the descriptors of the sheets.
            if (book.Close() == wxXLSX_NO_ERROR &&
                Part(file, "xl/workbook.xml").find("</workbook>") == std::string::npos)
                return 2;
        }
        {
            // The workbook is constructed before the descriptors are used up, so it is the adding
            // of the sheet that finds none.
            wxXlsxWorkbook sheetless(Path(file), 1);
            std::vector<int> taken;
            // Opens until the system refuses, which leaves no descriptor free whatever number was
            // open before.
            for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
            // The sheet has to be refused first and the close has to fail after it; if the sheet
            // were accepted, the close wouldn't be called at all.
            const bool refused = !sheetless.AddWorksheet().IsOk() && sheetless.Close() != wxXLSX_NO_ERROR;
            // Given back before anything else runs, because the last workbook needs descriptors
            // again.
            for (const int fd : taken) close(fd);
            if (!refused) return 3;
        }
        wxXlsxWorkbook last(Path(file), 1);
        last.AddWorksheet().WriteNumber(0, 0, 1);
        return last.Close() == wxXLSX_NO_ERROR ? 0 : 4;
    });
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

// Sends each text through all four header and footer setters, with and without a margin. An
// accepted text has to appear in the file, and a refused one has to leave the earlier text
// standing.
TEST(XlsxWriterTest, HeaderAndFooterTextsAreWrittenOrRefused) {
    testsupport::TempDir dir;
    const fs::path file = dir.File("headers.xlsx");
    const struct {
        const char* name;
        std::string text;
        wxXlsxError result;
    } cases[] = {
        {"codes and text", "&LPlant &D&R&P of &N", wxXLSX_NO_ERROR},
        {"a literal ampersand", "Flow && pressure", wxXLSX_NO_ERROR},
        // The writer places no images, so their placeholders have nothing to show.
        {"the picture placeholder", "&C&[Picture]", wxXLSX_ERROR_OTHER},
        {"the image code", "&L&G", wxXLSX_ERROR_OTHER},
        {"an image code after a literal ampersand", "R&&G", wxXLSX_ERROR_OTHER},
        {"beyond 255 characters", std::string(256, 'x'), wxXLSX_ERROR_255_STRING_LENGTH_EXCEEDED},
    };
    // Written in a child: the library used to write a refused text's header
    // from freed memory at close.
    const int status = testsupport::InChild([&] {
        wxXlsxWorkbook book(Path(file));
        for (const auto& c : cases) {
            // Every case has its own sheet, refused or not, so case i is found in sheet i + 1
            // after the close.
            wxXlsxWorksheet sheet = book.AddWorksheet();
            // Sets a known text first. Without it, a refusal that wiped the header would look the
            // same as one that left it alone.
            if (sheet.SetHeader("&Cbefore") != wxXLSX_NO_ERROR || sheet.SetFooter("&Cbefore") != wxXLSX_NO_ERROR)
                return 1;
            const wxString text = wxString::FromUTF8(c.text);
            if (sheet.SetHeader(text) != c.result || sheet.SetHeaderOpt(text, 0.4) != c.result ||
                sheet.SetFooter(text) != c.result || sheet.SetFooterOpt(text, 0.4) != c.result)
                return 2;
        }
        return book.Close() == wxXLSX_NO_ERROR ? 0 : 3;
    });
    // The parent reads the file the child wrote, so a failed child leaves nothing worth checking
    // and the test stops here.
    ASSERT_EQ(status, 0) << testsupport::ChildStatusText(status);
    EXPECT_EQ(UnreadableParts(file), std::vector<std::string>());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A refused text leaves the one before it.
        std::string kept = cases[i].result == wxXLSX_NO_ERROR ? cases[i].text : "&Cbefore";
        // Escapes the text as XML does: "Flow && pressure" becomes "Flow &amp;&amp; pressure". The
        // step of 5 passes over the entity just inserted, whose own ampersand would otherwise be
        // replaced again and again.
        for (std::size_t at = 0; (at = kept.find('&', at)) != std::string::npos; at += 5) kept.replace(at, 1, "&amp;");
        const std::string sheet = Part(file, "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml");
        // Header and footer got the same text and stand next to each other, so one search covers
        // both.
        EXPECT_NE(sheet.find("<oddHeader>" + kept + "</oddHeader><oddFooter>" + kept + "</oddFooter>"),
                  std::string::npos)
            << sheet;
    }
}

// Puts each troublesome text into every call that takes one. All of them refuse it, except that
// the three calls writing it as cell text accept the control character, which the format can
// escape there. The finished file must parse and hold none of the refused content.
TEST(XlsxWriterTest, TextsThatCantReachTheFileAreRefused) {
    testsupport::TempDir dir;
    const fs::path file = dir.File("texts.xlsx");
    const fs::path logo = testsupport::Fixture("report/delvaris-logo.png");
    const struct {
        const char* name;
        wxString text;
        bool inCells; // cells take it: the library escapes it there
    } cases[] = {
        {"a lone high surrogate", WithCharacter("a", 0xD800, "b"), false},
        {"a lone low surrogate", WithCharacter("a", 0xDC00, "b"), false},
        {"beyond U+10FFFF", WithCharacter("a", 0x110000, "b"), false},
        {"a NUL, where the text would end", WithCharacter("a", 0, "b"), false},
        {"U+FFFE", WithCharacter("a", 0xFFFE, "b"), false},
        {"a control character", WithCharacter("a", 0x1, "b"), true},
    };
    wxXlsxWorkbook book(Path(file));
    wxXlsxWorksheet data = book.AddWorksheet("Data");
    ASSERT_EQ(data.WriteNumber(0, 0, 1), wxXLSX_NO_ERROR);
    ASSERT_EQ(data.WriteNumber(1, 0, 2), wxXLSX_NO_ERROR);
    wxXlsxFormat format = book.AddFormat();
    wxXlsxChart chart = book.AddChart(wxXLSX_CHART_LINE);
    // Rows 0 and 1 hold the numbers the chart refers to; each case then gets a row of its own.
    unsigned row = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Applies to the next three calls, where the text ends up as the content of a cell. The
        // other calls refuse it in every case.
        const wxXlsxError cell = c.inCells ? wxXLSX_NO_ERROR : wxXLSX_ERROR_OTHER;
        EXPECT_EQ(data.WriteString(row, 0, c.text), cell);
        EXPECT_EQ(data.MergeRange(row, 1, row, 2, c.text), cell);
        EXPECT_EQ(data.WriteUrlOpt(row, 3, "https://example.invalid/", c.text, "tip"), cell);
        // The same call takes a tip and a displayed text, but only the displayed text is cell
        // content, so the tip is refused even for the control character.
        EXPECT_EQ(data.WriteUrlOpt(row, 4, "https://example.invalid/", "link", c.text), wxXLSX_ERROR_OTHER);
        EXPECT_EQ(data.WriteUrl(row, 5, "https://example.invalid/" + c.text), wxXLSX_ERROR_OTHER);
        EXPECT_EQ(data.WriteFormula(row, 6, "=\"" + c.text + "\""), wxXLSX_ERROR_OTHER);
        EXPECT_EQ(data.WriteFormulaNum(row, 7, "=\"" + c.text + "\"", 1), wxXLSX_ERROR_OTHER);
        EXPECT_EQ(data.WriteArrayFormula(row, 8, row, 8, "{=\"" + c.text + "\"}"), wxXLSX_ERROR_OTHER);
        EXPECT_EQ(data.WriteArrayFormulaNum(row, 9, row, 9, "{=\"" + c.text + "\"}", 1), wxXLSX_ERROR_OTHER);
        // The path itself is altered here, while the next call uses the good path and spoils only
        // the image's description.
        EXPECT_EQ(data.InsertImage(row, 10, Path(logo) + c.text), wxXLSX_ERROR_OTHER);
        EXPECT_EQ(data.InsertImageOpt(row, 11, Path(logo), wxXlsxImageOptions(0, 0, 1, 1, "", c.text)),
                  wxXLSX_ERROR_OTHER);
        EXPECT_EQ(data.SetHeader("&C" + c.text), wxXLSX_ERROR_OTHER);
        EXPECT_FALSE(book.AddWorksheet("S" + c.text).IsOk());
        EXPECT_EQ(book.DefineName("Total", "=\"" + c.text + "\""), wxXLSX_ERROR_OTHER);
        EXPECT_EQ(book.SetCustomProperty("Note", c.text), wxXLSX_ERROR_OTHER);
        EXPECT_EQ(book.SetCustomProperty("N" + c.text, 1), wxXLSX_ERROR_OTHER);
        wxXlsxDocProperties properties;
        properties.SetTitle("Plant");
        // The title beside it is fine: one bad field refuses the whole set of properties.
        properties.SetComments(c.text);
        EXPECT_FALSE(book.SetProperties(properties));
        // The range before the character would be valid, so a text cut short would be accepted
        // here instead of refused.
        EXPECT_FALSE(chart.AddSeries(wxString(), "=Data!$A$1:$A$2" + c.text));
        format.SetFontName("Arial" + c.text); // ignored
        format.SetNumFormat("0.0" + c.text);  // ignored
        ++row;
    }
    // Looked up, a name with a NUL is not the name before the NUL.
    EXPECT_FALSE(book.GetWorksheetByName(WithCharacter("Data", 0, "x")).IsOk());
    // A password is only hashed: the sheet is protected whatever it holds.
    data.Protect(WithCharacter("pass", 0xD800, ""), 0);
    // Uses the format whose setters were ignored. If a font or number format had got through, it
    // would now appear in the styles.
    EXPECT_EQ(data.WriteNumber(row, 0, 3, format), wxXLSX_NO_ERROR);
    EXPECT_EQ(book.Close(), wxXLSX_NO_ERROR);

    EXPECT_EQ(UnreadableParts(file), std::vector<std::string>());
    const std::string sheet = Part(file, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<sheetProtection password="), std::string::npos) << sheet;
    // None of the four formula calls may leave a cell behind, whatever the case.
    EXPECT_EQ(Count(sheet, "<f>"), 0) << sheet;
    // No image was accepted and the chart was never placed, so the archive has no drawing part;
    // likewise no custom properties part follows from refused properties.
    EXPECT_EQ(Part(file, "xl/drawings/drawing1.xml"), "");
    EXPECT_EQ(Part(file, "docProps/custom.xml"), "");
    // Only Data remains: a refused sheet name adds no sheet.
    EXPECT_EQ(Count(Part(file, "xl/workbook.xml"), "<sheet "), 1);
    // The control character appears as _x0001_, the spreadsheet format's escape for characters
    // that XML can't hold.
    EXPECT_NE(Part(file, "xl/sharedStrings.xml").find("<t>a_x0001_b</t>"), std::string::npos);
    const std::string styles = Part(file, "xl/styles.xml");
    // The refused font name leaves the default font in place, not a shortened "Arial".
    EXPECT_EQ(styles.find("Arial"), std::string::npos) << styles;
    EXPECT_EQ(styles.find("<numFmt "), std::string::npos) << styles;
}

TEST(XlsxWriterTest, ThePathOfTheFileIsTakenWhole) {
    testsupport::TempDir dir;
    // Cut at its NUL, the path would name another file.
    wxXlsxWorkbook book(WithCharacter(dir.File("book.xlsx").c_str(), 0, ".old"));
    book.AddWorksheet().WriteNumber(0, 0, 1);
    // The close reports the same error as for a folder that can't be written to, and the empty
    // folder shows that no file appeared under the shortened name either.
    EXPECT_EQ(book.Close(), wxXLSX_ERROR_CREATING_XLSX_FILE);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// The limits count bytes of UTF-8, not characters, so the texts sit at 127 and 128 bytes in both
// one-byte and two-byte characters. What fits is written whole and what doesn't is refused.
TEST(XlsxWriterTest, TextsTheLibraryWouldCutAreRefused) {
    // The library keeps defined names, their formulas, font names and number
    // formats in fields of 127 bytes, cutting through a character.
    testsupport::TempDir dir;
    const fs::path file = dir.File("lengths.xlsx");
    wxXlsxWorkbook book(Path(file));
    wxXlsxWorksheet sheet = book.AddWorksheet();
    // 63 characters of two bytes each make 126 bytes, so one more byte reaches the limit and one
    // more character exceeds it.
    const std::string umlauts63 = [] {
        std::string s;
        for (int i = 0; i < 63; ++i) s += "\xC3\xA4";
        return s;
    }();
    std::string kLongest; // 1+1+...+1, 127 bytes
    // 63 times "1+" is 126 bytes, and the last "1" makes 127 and completes a valid formula.
    for (int i = 0; i < 63; ++i) kLongest += "1+";
    kLongest += "1";
    // The leading equals sign isn't counted, as it isn't stored. In the last row a quote, an x,
    // 126 bytes and a quote make 129; a cut at 127 would keep 125 bytes of two-byte characters and
    // so split the last one.
    const struct {
        const char* name;
        std::string definedName;
        std::string formula;
        bool defined;
    } names[] = {
        {"a name of 127 bytes", std::string(127, 'n'), "=1", true},
        {"a name of 128 bytes", std::string(128, 'm'), "=1", false},
        {"a name of 127 bytes in two-byte characters", "x" + umlauts63, "=1", true},
        {"a name of 128 bytes in two-byte characters", umlauts63 + "\xC3\xA4", "=1", false},
        {"a formula of 127 bytes after its '='", "Longest", "=" + kLongest, true},
        {"a formula of 128 bytes after its '='", "TooLong", "=" + kLongest + "1", false},
        {"a formula of 128 bytes without '='", "Bare", kLongest + "1", false},
        {"a formula cut within a character", "Cut", "=\"x" + umlauts63 + "\"", false},
    };
    // Counts the accepted rows, three in this table, so the check on the workbook part follows the
    // table when it changes.
    int defined = 0;
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        const wxXlsxError result = book.DefineName(wxString::FromUTF8(c.definedName), wxString::FromUTF8(c.formula));
        EXPECT_EQ(result, c.defined ? wxXLSX_NO_ERROR : wxXLSX_ERROR_OTHER);
        if (c.defined) ++defined;
    }
    wxXlsxFormat fitting = book.AddFormat();
    // The first 120 bytes are 60 whole characters, an even number being needed to avoid splitting
    // one. With the zero, the space and the quotes the format has 124 bytes and fits.
    fitting.SetNumFormat(wxString::FromUTF8("0 \"" + umlauts63.substr(0, 120) + "\""));
    wxXlsxFormat cut = book.AddFormat();
    // The same format with all 63 characters comes to 3 + 126 + 1 = 130 bytes and is too long.
    cut.SetNumFormat(wxString::FromUTF8("0 \"" + umlauts63 + "\""));
    // This font name has 126 + 1 = 127 bytes; whatever is written of it has to leave the styles
    // part readable.
    cut.SetFontName(wxString::FromUTF8(umlauts63 + "x"));
    EXPECT_EQ(sheet.WriteNumber(0, 0, 1, fitting), wxXLSX_NO_ERROR);
    // A refused setting doesn't make the format unusable: the cell is still written with it.
    EXPECT_EQ(sheet.WriteNumber(1, 0, 1, cut), wxXLSX_NO_ERROR);
    EXPECT_EQ(book.Close(), wxXLSX_NO_ERROR);

    EXPECT_EQ(UnreadableParts(file), std::vector<std::string>());
    const std::string workbook = Part(file, "xl/workbook.xml");
    EXPECT_EQ(Count(workbook, "<definedName "), defined);
    // The longest accepted formula must be there to its last byte, without its equals sign.
    EXPECT_NE(workbook.find(R"(<definedName name="Longest">)" + kLongest + "</definedName>"), std::string::npos)
        << workbook;
    const std::string styles = Part(file, "xl/styles.xml");
    // Only the fitting format adds an entry; the one that was too long must not appear in a
    // shortened form.
    EXPECT_EQ(Count(styles, "<numFmt "), 1) << styles;
}
