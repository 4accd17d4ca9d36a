// The spreadsheet writer against the bare xlsx library doing the same work in
// the same run: a workbook of 100,000 numeric cells (1,000 rows of 100
// columns), every cell with one format, and one line chart over the first
// column, written to a file. Compare the real times of the pair; the writer's
// file goes through a temporary name and a rename, which is part of its cost.
#include <aquaproject/spreadsheet/xlsx_workbook.h>

#include "bench_main.h"

#include <benchmark/benchmark.h>
#include <testsupport/paths.h>

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/colour.h>

namespace {

constexpr unsigned kRows = 1000;
constexpr unsigned kCols = 100;

testsupport::TempDir& Dir() {
    static testsupport::TempDir dir;
    return dir;
}

double Value(unsigned row, unsigned col) { return row * 0.5 + col * 0.25; }

void BM_WriterWorkbook100k(benchmark::State& state) {
    const wxString path = wxString::FromUTF8(Dir().File("writer.xlsx").string());
    for (auto _ : state) {
        wxXlsxWorkbook book(path);
        wxXlsxWorksheet sheet = book.AddWorksheet("Data");
        wxXlsxFormat format = book.AddFormat();
        format.SetNumFormat("0.00");
        format.SetBackgroundColor(wxColour(255, 128, 0));
        for (unsigned row = 0; row < kRows; ++row)
            for (unsigned col = 0; col < kCols; ++col) sheet.WriteNumber(row, col, Value(row, col), format);
        wxXlsxChart chart = book.AddChart(wxXLSX_CHART_LINE);
        chart.AddSeries(wxString(), "=Data!$A$1:$A$1000");
        sheet.InsertChart(2, kCols + 1, chart);
        if (book.Close() != wxXLSX_NO_ERROR) state.SkipWithError("the writer failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows * kCols);
}
BENCHMARK(BM_WriterWorkbook100k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_BareLibraryWorkbook100k(benchmark::State& state) {
    const std::string path = Dir().File("bare.xlsx").string();
    for (auto _ : state) {
        lxw_workbook* book = workbook_new(path.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
        lxw_format* format = workbook_add_format(book);
        format_set_num_format(format, "0.00");
        format_set_bg_color(format, 0xFF8000);
        for (unsigned row = 0; row < kRows; ++row)
            for (unsigned col = 0; col < kCols; ++col)
                worksheet_write_number(sheet, row, static_cast<lxw_col_t>(col), Value(row, col), format);
        lxw_chart* chart = workbook_add_chart(book, LXW_CHART_LINE);
        chart_add_series(chart, nullptr, "=Data!$A$1:$A$1000");
        worksheet_insert_chart(sheet, 2, kCols + 1, chart);
        if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("the library failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows * kCols);
}
BENCHMARK(BM_BareLibraryWorkbook100k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

int main(int argc, char** argv) { return bench::RunWithToolkit(argc, argv); }
