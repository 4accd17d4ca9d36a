// The spreadsheet writer fed with texts from outside (project and module
// texts, names the user typed): cell texts, formulas, links, headers and
// footers, sheet, defined and property names, number formats and chart
// ranges, written into a workbook that is then closed. The input is a
// sequence of operations, each taking its texts from the input.
#include "fuzz_support.h"

#include <aquaproject/spreadsheet/xlsx_workbook.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <wx/dynarray.h>

#include <string>
#include <vector>

namespace {

// A text as the host may hand it over: UTF-8 from a file, or UTF-16 code
// units as the toolkit holds them on other systems (lone surrogates and
// zero characters included).
wxString Text(FuzzedDataProvider& input) {
    if (input.ConsumeBool()) return wxString::FromUTF8(input.ConsumeRandomLengthString(300));
    wxString text;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 64);
    for (std::size_t i = 0; i < length && input.remaining_bytes() > 0; ++i)
        text.append(1, static_cast<wchar_t>(input.ConsumeIntegral<std::uint16_t>()));
    return text;
}

// Rows and columns mostly small, sometimes at or beyond the sheet's limits.
unsigned Index(FuzzedDataProvider& input) {
    return input.ConsumeBool() ? input.ConsumeIntegralInRange<unsigned>(0, 20) : input.ConsumeIntegral<unsigned>();
}

// How far a merged range or an array formula reaches: the library writes a
// cell for each cell a merged range covers, and no outside input sets a
// range (the callers' own code does), so the target keeps them to what a
// sheet of results holds; its texts are what comes from outside.
unsigned Extent(FuzzedDataProvider& input) { return input.ConsumeIntegralInRange<unsigned>(0, 255); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::StartToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const wxString path = wxString::FromUTF8((fuzzsupport::ScratchFolder() / "book.xlsx").string());
    wxXlsxWorkbook book(path, input.ConsumeBool() ? 1 : 0);
    std::vector<wxXlsxWorksheet> sheets{book.AddWorksheet()};
    wxXlsxFormat format = book.AddFormat();
    wxXlsxChart chart = book.AddChart(wxXLSX_CHART_COLUMN);
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        wxXlsxWorksheet& sheet = sheets[input.ConsumeIntegralInRange<std::size_t>(0, sheets.size() - 1)];
        switch (input.ConsumeIntegralInRange(0, 16)) {
        case 0: sheets.push_back(book.AddWorksheet(Text(input))); break;
        case 1: book.GetWorksheetByName(Text(input)); break;
        case 2: sheet.WriteString(Index(input), Index(input), Text(input), format); break;
        case 3: sheet.WriteFormula(Index(input), Index(input), Text(input)); break;
        case 4: {
            const unsigned row = Index(input), col = Index(input);
            sheet.WriteArrayFormula(row, col, row + Extent(input), col + Extent(input), Text(input));
            break;
        }
        case 5: sheet.WriteUrl(Index(input), Index(input), Text(input)); break;
        case 6: sheet.WriteUrlOpt(Index(input), Index(input), Text(input), Text(input), Text(input)); break;
        case 7: {
            const unsigned row = Index(input), col = Index(input);
            sheet.MergeRange(row, col, row + Extent(input), col + Extent(input), Text(input));
            break;
        }
        case 8: sheet.SetHeader(Text(input)); break;
        case 9: sheet.SetFooterOpt(Text(input), input.ConsumeFloatingPoint<double>()); break;
        case 10: book.DefineName(Text(input), Text(input)); break;
        case 11: book.SetCustomProperty(Text(input), Text(input)); break;
        case 12: {
            wxXlsxDocProperties properties;
            properties.SetTitle(Text(input));
            properties.SetAuthor(Text(input));
            properties.SetComments(Text(input));
            properties.SetHyperlinkBase(Text(input));
            book.SetProperties(properties);
            break;
        }
        case 13: format.SetNumFormat(Text(input)); break;
        case 14: format.SetFontName(Text(input)); break;
        case 15:
            if (chart.AddSeries(Text(input), Text(input))) sheet.InsertChart(Index(input), Index(input), chart);
            break;
        case 16: sheet.Protect(Text(input), input.ConsumeIntegral<int>()); break;
        }
    }
    book.Close();
    return 0;
}
