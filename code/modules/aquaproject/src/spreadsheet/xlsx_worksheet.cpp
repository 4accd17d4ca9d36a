/*
 * Turns calls on a sheet handle into libxlsxwriter calls, checking first what the library would
 * accept wrongly or cut short. A handle is a plain pointer plus the BookState it shares with its
 * workbook; Usable gives the pointer up once that state says the book is closed, so a handle that
 * has a book may outlive it. Methods with a result convert their texts and dates first, then
 * mostly go through CellCall, which checks sheet, columns and format before running the library
 * call and translating its error. Methods without a result do nothing when the sheet is unusable
 * or a number doesn't fit the library's type.
 */
#include <aquaproject/spreadsheet/xlsx_workbook.h>

#include "xlsx_datetime.h"
#include "xlsx_library.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using aquaproject::spreadsheet::FromLibraryError;
using aquaproject::spreadsheet::LibraryText;
using aquaproject::spreadsheet::TextUse;

namespace {

template <class T>
bool Fits(long long v) {
    // Compares by value, not by converted bits: for uint8_t, 255 fits while 256 and -1 don't. The
    // long long parameter holds any unsigned or int argument unchanged, so nothing is lost before
    // the test.
    return std::in_range<T>(v);
}

// Packs the channels as 0xRRGGBB, the library's colour layout: red 255, green 128, blue 0 gives
// 0xFF8000. Alpha is dropped.
lxw_color_t Rgb(const wxColour& colour) {
    return static_cast<lxw_color_t>(colour.Red()) << 16 | static_cast<lxw_color_t>(colour.Green()) << 8 |
           static_cast<lxw_color_t>(colour.Blue());
}

// Reads three flag bits: 1 hides, 2 puts the row or column at outline level 1, 4 marks it
// collapsed. So 5 gives hidden and collapsed at level 0. Other bits are ignored, and no deeper
// level than 1 can be asked for.
lxw_row_col_options RowColOptions(int options) {
    lxw_row_col_options o{};
    o.hidden = (options & 1) ? 1 : 0;
    o.level = (options & 2) ? 1 : 0;
    o.collapsed = (options & 4) ? 1 : 0;
    return o;
}

// Position of each protection option (as the library's record orders them)
// and the flag bit that sets it.
constexpr int kProtectionBits[15] = {0, 1, 2, 3, 4, 8, 6, 5, 9, 7, 10, 11, 12, 13, 14};

lxw_protection Protection(int flags) {
    lxw_protection p{};
    // The order here must match kProtectionBits entry for entry, as the loop pairs them by index
    // alone. Moving a line in one list without the other makes a flag set a different option.
    uint8_t* options[15] = {&p.no_select_locked_cells,
                            &p.no_select_unlocked_cells,
                            &p.format_cells,
                            &p.format_columns,
                            &p.format_rows,
                            &p.insert_columns,
                            &p.insert_rows,
                            &p.insert_hyperlinks,
                            &p.delete_columns,
                            &p.delete_rows,
                            &p.sort,
                            &p.autofilter,
                            &p.pivot_tables,
                            &p.scenarios,
                            &p.objects};
    // The bits don't follow the record's order in the middle: i = 5 (insert_columns) reads bit 8,
    // so flags 256 sets it, while i = 7 (insert_hyperlinks) reads bit 5, value 32. The mask leaves
    // 0 or 1 in each field.
    for (int i = 0; i < 15; ++i) *options[i] = (flags >> kProtectionBits[i]) & 1;
    return p;
}

/// Break positions for the library: sorted, each once, ended by 0. Null for
/// a position the spreadsheet can't have (0, negative, beyond `max`).
template <class T>
std::optional<std::vector<T>> Breaks(const wxArrayInt& positions, long long max) {
    std::vector<T> breaks;
    // One more than the input, for the closing 0.
    breaks.reserve(positions.size() + 1);
    for (const int p : positions) {
        // One bad position rejects the whole list. A 0 let through would also be taken for the end
        // mark, and after the sort it would come first and hide every break behind it.
        if (p < 1 || p > max) return std::nullopt;
        breaks.push_back(static_cast<T>(p));
    }
    // Sorting must come before unique, which removes only neighbouring duplicates: {20, 5, 20}
    // becomes {5, 20, 20}, then {5, 20}, and with the end mark {5, 20, 0}. An empty input gives
    // just {0}.
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    breaks.push_back(0);
    return breaks;
}

/// What a call returns for a text the library can't be given (see LibraryText).
constexpr lxw_error kTextRefused = LXW_ERROR_PARAMETER_VALIDATION;

/// A header or footer text for the library; nullopt when it can't be one.
/// An image placeholder ("&G", or "&[Picture]", which the library turns into
/// it) asks for an image, and the writer gives none: the library refuses
/// such a text only after it freed the sheet's header, which it then writes
/// at close from freed memory.
std::optional<std::string> HeaderFooterText(const wxString& text) {
    // The conversion comes first so that the search runs on the text the library would get. A
    // refused conversion skips the search and is returned as it is, so callers have one nullopt to
    // test for both reasons.
    std::optional<std::string> utf8 = LibraryText(text, TextUse::Markup);
    if (utf8 && (utf8->find("&G") != std::string::npos || utf8->find("&[Picture]") != std::string::npos))
        return std::nullopt;
    return utf8;
}

/// The pointer the library gets for an optional text: null when empty.
const char* OrNull(const std::optional<std::string>& text) { return text->empty() ? nullptr : text->c_str(); }

} // namespace

// An empty handle: IsOk is false, calls with a result return an error and the others do nothing.
// The workbook returns one when it can't provide a sheet.
wxXlsxWorksheet::wxXlsxWorksheet() : m_worksheet(nullptr) {}
// Without a BookState, Usable can't tell when the workbook closes, so whoever holds such a handle
// must stop using it before then.
wxXlsxWorksheet::wxXlsxWorksheet(lxw_worksheet* handle) : m_worksheet(handle) {}
wxXlsxWorksheet::wxXlsxWorksheet(lxw_worksheet* handle, std::shared_ptr<aquaproject::spreadsheet::BookState> book)
    : m_worksheet(handle), m_book(std::move(book)) {}
// A copy refers to the same library sheet and shares the same BookState, so closing the workbook
// disables all copies together.
wxXlsxWorksheet::wxXlsxWorksheet(const wxXlsxWorksheet&) = default;
wxXlsxWorksheet& wxXlsxWorksheet::operator=(const wxXlsxWorksheet&) = default;
// Nothing of the library's is freed here: the sheet belongs to its workbook.
wxXlsxWorksheet::~wxXlsxWorksheet() = default;

// The workbook clears the open flag before it frees or writes its sheets, and the shared state
// outlives it, so the flag can still be read when m_worksheet no longer points to anything. Ask
// again in each method instead of keeping the result.
lxw_worksheet* wxXlsxWorksheet::Usable() const { return (!m_book || m_book->open) ? m_worksheet : nullptr; }
bool wxXlsxWorksheet::IsOk() const { return Usable() != nullptr; }

// Tells three cases apart: no format given (success with a null handle), a usable one (success
// with its pointer), and one that can't be used (an error). A caller must look at the result,
// since null alone doesn't mean failure.
wxXlsxError wxXlsxWorksheet::FormatFor(const wxXlsxFormat& format, lxw_format*& handle) const {
    handle = nullptr;
    if (!format.m_format) return wxXLSX_NO_ERROR; // the default format
    // A format of another workbook would carry that workbook's numbering.
    if (format.m_book && m_book && format.m_book != m_book) return wxXLSX_ERROR_OTHER;
    // A format that was given but is no longer usable is reported; falling back to the default
    // format would lose the formatting silently.
    handle = format.Usable();
    return handle ? wxXLSX_NO_ERROR : wxXLSX_ERROR_NULL_PARAMETER_IGNORED;
}

// The common path for calls with a result. `call` gets the sheet, both columns in the library's
// type and the format pointer, and returns the library's error. It runs only after the checks here
// pass, so a refused text, tested inside `call`, is reported after a closed workbook, a bad column
// or a foreign format. Rows are passed on unchecked: the library's row type is as wide as
// unsigned, and the library tests their range itself.
template <class Call>
wxXlsxError wxXlsxWorksheet::CellCall(unsigned firstCol, unsigned lastCol, const wxXlsxFormat& format,
                                      Call call) const {
    lxw_worksheet* ws = Usable();
    if (!ws) return wxXLSX_ERROR_NULL_PARAMETER_IGNORED;
    // Cut to the library's column type, a column would name another cell.
    if (!Fits<lxw_col_t>(firstCol) || !Fits<lxw_col_t>(lastCol)) return wxXLSX_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    lxw_format* f = nullptr;
    // Stops before the library is called, so a bad format leaves the cell as it was.
    if (const wxXlsxError e = FormatFor(format, f); e != wxXLSX_NO_ERROR) return e;
    return FromLibraryError(call(ws, static_cast<lxw_col_t>(firstCol), static_cast<lxw_col_t>(lastCol), f));
}

wxXlsxError wxXlsxWorksheet::WriteNumber(unsigned row, unsigned col, double value, const wxXlsxFormat& format) {
    // A single cell passes its column as both ends of the range, and the lambda ignores the
    // second.
    return CellCall(col, col, format, [&](lxw_worksheet* ws, lxw_col_t c, lxw_col_t, lxw_format* f) {
        return worksheet_write_number(ws, row, c, value, f);
    });
}

wxXlsxError wxXlsxWorksheet::WriteString(unsigned row, unsigned col, const wxString& text, const wxXlsxFormat& format) {
    // Converted outside the lambda so that the bytes live until the library call has returned.
    const auto utf8 = LibraryText(text, TextUse::Cell);
    return CellCall(col, col, format, [&](lxw_worksheet* ws, lxw_col_t c, lxw_col_t, lxw_format* f) {
        return utf8 ? worksheet_write_string(ws, row, c, utf8->c_str(), f) : kTextRefused;
    });
}

wxXlsxError wxXlsxWorksheet::WriteFormula(unsigned row, unsigned col, const wxString& formula,
                                          const wxXlsxFormat& format) {
    const auto utf8 = LibraryText(formula, TextUse::Markup);
    return CellCall(col, col, format, [&](lxw_worksheet* ws, lxw_col_t c, lxw_col_t, lxw_format* f) {
        return utf8 ? worksheet_write_formula(ws, row, c, utf8->c_str(), f) : kTextRefused;
    });
}

wxXlsxError wxXlsxWorksheet::WriteFormulaNum(unsigned row, unsigned col, const wxString& formula, double value,
                                             const wxXlsxFormat& format) {
    const auto utf8 = LibraryText(formula, TextUse::Markup);
    return CellCall(col, col, format, [&](lxw_worksheet* ws, lxw_col_t c, lxw_col_t, lxw_format* f) {
        // The library calculates nothing; `value` is stored as the formula's result, for
        // applications that show the file without recalculating it.
        return utf8 ? worksheet_write_formula_num(ws, row, c, utf8->c_str(), f, value) : kTextRefused;
    });
}

wxXlsxError wxXlsxWorksheet::WriteArrayFormula(unsigned firstRow, unsigned firstCol, unsigned lastRow, unsigned lastCol,
                                               const wxString& formula, const wxXlsxFormat& format) {
    const auto utf8 = LibraryText(formula, TextUse::Markup);
    // The columns must come from the lambda's checked fc and lc, not from the unsigned parameters,
    // which would be narrowed again without a check. The rows can be used directly.
    return CellCall(firstCol, lastCol, format, [&](lxw_worksheet* ws, lxw_col_t fc, lxw_col_t lc, lxw_format* f) {
        return utf8 ? worksheet_write_array_formula(ws, firstRow, fc, lastRow, lc, utf8->c_str(), f) : kTextRefused;
    });
}

wxXlsxError wxXlsxWorksheet::WriteArrayFormulaNum(unsigned firstRow, unsigned firstCol, unsigned lastRow,
                                                  unsigned lastCol, const wxString& formula, double value,
                                                  const wxXlsxFormat& format) {
    const auto utf8 = LibraryText(formula, TextUse::Markup);
    return CellCall(firstCol, lastCol, format, [&](lxw_worksheet* ws, lxw_col_t fc, lxw_col_t lc, lxw_format* f) {
        return utf8 ? worksheet_write_array_formula_num(ws, firstRow, fc, lastRow, lc, utf8->c_str(), f, value)
                    : kTextRefused;
    });
}

wxXlsxError wxXlsxWorksheet::WriteBlank(unsigned row, unsigned col, const wxXlsxFormat& format) {
    return CellCall(col, col, format, [&](lxw_worksheet* ws, lxw_col_t c, lxw_col_t, lxw_format* f) {
        return worksheet_write_blank(ws, row, c, f);
    });
}

wxXlsxError wxXlsxWorksheet::WriteBoolean(unsigned row, unsigned col, bool value, const wxXlsxFormat& format) {
    return CellCall(col, col, format, [&](lxw_worksheet* ws, lxw_col_t c, lxw_col_t, lxw_format* f) {
        return worksheet_write_boolean(ws, row, c, value ? 1 : 0, f);
    });
}

wxXlsxError wxXlsxWorksheet::WriteDateTime(unsigned row, unsigned col, const wxDateTime& value,
                                           const wxXlsxFormat& format) {
    // Not const, because the library takes the date through a pointer to non-const. A date that
    // can't be converted leaves this empty and is refused in the lambda.
    std::optional<lxw_datetime> date = aquaproject::spreadsheet::ToLibraryDate(value);
    return CellCall(col, col, format, [&](lxw_worksheet* ws, lxw_col_t c, lxw_col_t, lxw_format* f) {
        // A cell holds a date as a serial number, so it shows as a plain number unless `format`
        // has a date pattern.
        return date ? worksheet_write_datetime(ws, row, c, &*date, f) : LXW_ERROR_PARAMETER_VALIDATION;
    });
}

wxXlsxError wxXlsxWorksheet::WriteUrl(unsigned row, unsigned col, const wxString& url, const wxXlsxFormat& format) {
    const auto utf8 = LibraryText(url, TextUse::Markup);
    return CellCall(col, col, format, [&](lxw_worksheet* ws, lxw_col_t c, lxw_col_t, lxw_format* f) {
        return utf8 ? worksheet_write_url(ws, row, c, utf8->c_str(), f) : kTextRefused;
    });
}

wxXlsxError wxXlsxWorksheet::WriteUrlOpt(unsigned row, unsigned col, const wxString& url, const wxString& text,
                                         const wxString& tooltip, const wxXlsxFormat& format) {
    const auto url8 = LibraryText(url, TextUse::Markup);
    // The text is what the cell shows, so it is converted as cell text; the address and the
    // tooltip go into other markup.
    const auto text8 = LibraryText(text, TextUse::Cell);
    const auto tip8 = LibraryText(tooltip, TextUse::Markup);
    return CellCall(col, col, format, [&](lxw_worksheet* ws, lxw_col_t c, lxw_col_t, lxw_format* f) {
        // One refused text refuses the whole link, so no cell is written with part of it.
        if (!url8 || !text8 || !tip8) return kTextRefused;
        return worksheet_write_url_opt(ws, row, c, url8->c_str(), f, text8->c_str(), tip8->c_str());
    });
}

wxXlsxError wxXlsxWorksheet::MergeRange(unsigned firstRow, unsigned firstCol, unsigned lastRow, unsigned lastCol,
                                        const wxString& text, const wxXlsxFormat& format) {
    const auto utf8 = LibraryText(text, TextUse::Cell);
    return CellCall(firstCol, lastCol, format, [&](lxw_worksheet* ws, lxw_col_t fc, lxw_col_t lc, lxw_format* f) {
        // The library puts the text in the first cell and refuses a range of a single cell, which
        // can't be merged.
        return utf8 ? worksheet_merge_range(ws, firstRow, fc, lastRow, lc, utf8->c_str(), f) : kTextRefused;
    });
}

wxXlsxError wxXlsxWorksheet::SetRow(unsigned row, double height, const wxXlsxFormat& format) {
    // A row call has no column; 0 always fits, which leaves the sheet and format checks of
    // CellCall in force.
    return CellCall(0, 0, format, [&](lxw_worksheet* ws, lxw_col_t, lxw_col_t, lxw_format* f) {
        return worksheet_set_row(ws, row, height, f);
    });
}

wxXlsxError wxXlsxWorksheet::SetRowOpt(unsigned row, double height, int options, const wxXlsxFormat& format) {
    // Lives until CellCall returns, as the lambda hands the library its address.
    lxw_row_col_options o = RowColOptions(options);
    return CellCall(0, 0, format, [&](lxw_worksheet* ws, lxw_col_t, lxw_col_t, lxw_format* f) {
        return worksheet_set_row_opt(ws, row, height, f, &o);
    });
}

wxXlsxError wxXlsxWorksheet::SetColumn(unsigned firstCol, unsigned lastCol, double width, const wxXlsxFormat& format) {
    return CellCall(firstCol, lastCol, format, [&](lxw_worksheet* ws, lxw_col_t fc, lxw_col_t lc, lxw_format* f) {
        return worksheet_set_column(ws, fc, lc, width, f);
    });
}

wxXlsxError wxXlsxWorksheet::SetColumnOpt(unsigned firstCol, unsigned lastCol, double width, int options,
                                          const wxXlsxFormat& format) {
    lxw_row_col_options o = RowColOptions(options);
    return CellCall(firstCol, lastCol, format, [&](lxw_worksheet* ws, lxw_col_t fc, lxw_col_t lc, lxw_format* f) {
        return worksheet_set_column_opt(ws, fc, lc, width, f, &o);
    });
}

wxXlsxError wxXlsxWorksheet::InsertImage(unsigned row, unsigned col, const wxString& file) {
    // The file's name is also written into the drawing part.
    const auto utf8 = LibraryText(file, TextUse::Markup);
    // The empty format passes FormatFor as the default one, and the lambda ignores the handle. The
    // other calls without a format do the same.
    return CellCall(col, col, wxXlsxFormat(), [&](lxw_worksheet* ws, lxw_col_t c, lxw_col_t, lxw_format*) {
        return utf8 ? worksheet_insert_image(ws, row, c, utf8->c_str()) : kTextRefused;
    });
}

wxXlsxError wxXlsxWorksheet::InsertImageOpt(unsigned row, unsigned col, const wxString& file,
                                            const wxXlsxImageOptions& options) {
    const auto file8 = LibraryText(file, TextUse::Markup);
    const auto url8 = LibraryText(options.GetUrl(), TextUse::Markup);
    const auto tip8 = LibraryText(options.GetTip(), TextUse::Markup);
    return CellCall(col, col, wxXlsxFormat(), [&](lxw_worksheet* ws, lxw_col_t c, lxw_col_t, lxw_format*) {
        // Must come before OrNull, which reads the text without testing that there is one.
        if (!file8 || !url8 || !tip8) return kTextRefused;
        // Zeroed first, so fields not set below keep the library's defaults.
        lxw_image_options o{};
        o.x_offset = options.GetXOffset();
        o.y_offset = options.GetYOffset();
        o.x_scale = options.GetXScale();
        o.y_scale = options.GetYScale();
        // The record's texts are not const in the library's interface; it copies them.
        o.url = const_cast<char*>(OrNull(url8));
        o.tip = const_cast<char*>(OrNull(tip8));
        return worksheet_insert_image_opt(ws, row, c, file8->c_str(), &o);
    });
}

wxXlsxError wxXlsxWorksheet::InsertChart(unsigned row, unsigned col, const wxXlsxChart& chart) {
    return InsertChartOpt(row, col, chart, wxXlsxImageOptions());
}

// Follows CellCall's order of checks by hand, because the object to match against the workbook is
// a chart, not a format.
wxXlsxError wxXlsxWorksheet::InsertChartOpt(unsigned row, unsigned col, const wxXlsxChart& chart,
                                            const wxXlsxImageOptions& options) {
    lxw_worksheet* ws = Usable();
    if (!ws) return wxXLSX_ERROR_NULL_PARAMETER_IGNORED;
    if (!Fits<lxw_col_t>(col)) return wxXLSX_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    // A chart lives in its workbook's list: placed in another workbook's
    // sheet it would be missing from the file, or outlive its workbook.
    if (chart.m_book && m_book && chart.m_book != m_book) return wxXLSX_ERROR_OTHER;
    // An empty chart handle, such as AddChart returns for an unknown type, ends here with an
    // error.
    lxw_chart* c = chart.Usable();
    if (!c) return wxXLSX_ERROR_NULL_PARAMETER_IGNORED;
    // Of the options, the offsets and scales are used; a chart is placed without the address and
    // tip that an image can have.
    lxw_chart_options o{};
    o.x_offset = options.GetXOffset();
    o.y_offset = options.GetYOffset();
    o.x_scale = options.GetXScale();
    o.y_scale = options.GetYScale();
    return FromLibraryError(worksheet_insert_chart_opt(ws, row, static_cast<lxw_col_t>(col), c, &o));
}

wxXlsxError wxXlsxWorksheet::AutoFilter(unsigned firstRow, unsigned firstCol, unsigned lastRow, unsigned lastCol) {
    return CellCall(firstCol, lastCol, wxXlsxFormat(), [&](lxw_worksheet* ws, lxw_col_t fc, lxw_col_t lc, lxw_format*) {
        return worksheet_autofilter(ws, firstRow, fc, lastRow, lc);
    });
}

wxXlsxError wxXlsxWorksheet::PrintArea(unsigned firstRow, unsigned firstCol, unsigned lastRow, unsigned lastCol) {
    return CellCall(firstCol, lastCol, wxXlsxFormat(), [&](lxw_worksheet* ws, lxw_col_t fc, lxw_col_t lc, lxw_format*) {
        return worksheet_print_area(ws, firstRow, fc, lastRow, lc);
    });
}

wxXlsxError wxXlsxWorksheet::RepeatRows(unsigned firstRow, unsigned lastRow) {
    // Rows only, so the column arguments are a dummy 0 as in SetRow.
    return CellCall(0, 0, wxXlsxFormat(), [&](lxw_worksheet* ws, lxw_col_t, lxw_col_t, lxw_format*) {
        return worksheet_repeat_rows(ws, firstRow, lastRow);
    });
}

wxXlsxError wxXlsxWorksheet::RepeatColumns(unsigned firstCol, unsigned lastCol) {
    return CellCall(firstCol, lastCol, wxXlsxFormat(), [&](lxw_worksheet* ws, lxw_col_t fc, lxw_col_t lc, lxw_format*) {
        return worksheet_repeat_columns(ws, fc, lc);
    });
}

wxXlsxError wxXlsxWorksheet::SetHeader(const wxString& text) {
    const auto utf8 = HeaderFooterText(text);
    return CellCall(0, 0, wxXlsxFormat(), [&](lxw_worksheet* ws, lxw_col_t, lxw_col_t, lxw_format*) {
        return utf8 ? worksheet_set_header(ws, utf8->c_str()) : kTextRefused;
    });
}

wxXlsxError wxXlsxWorksheet::SetFooter(const wxString& text) {
    const auto utf8 = HeaderFooterText(text);
    return CellCall(0, 0, wxXlsxFormat(), [&](lxw_worksheet* ws, lxw_col_t, lxw_col_t, lxw_format*) {
        return utf8 ? worksheet_set_footer(ws, utf8->c_str()) : kTextRefused;
    });
}

wxXlsxError wxXlsxWorksheet::SetHeaderOpt(const wxString& text, double margin) {
    // Zeroed so that the record's other fields, such as image names, stay unset; only the margin,
    // in inches, is passed on.
    lxw_header_footer_options o{};
    o.margin = margin;
    const auto utf8 = HeaderFooterText(text);
    return CellCall(0, 0, wxXlsxFormat(), [&](lxw_worksheet* ws, lxw_col_t, lxw_col_t, lxw_format*) {
        return utf8 ? worksheet_set_header_opt(ws, utf8->c_str(), &o) : kTextRefused;
    });
}

wxXlsxError wxXlsxWorksheet::SetFooterOpt(const wxString& text, double margin) {
    lxw_header_footer_options o{};
    o.margin = margin;
    const auto utf8 = HeaderFooterText(text);
    return CellCall(0, 0, wxXlsxFormat(), [&](lxw_worksheet* ws, lxw_col_t, lxw_col_t, lxw_format*) {
        return utf8 ? worksheet_set_footer_opt(ws, utf8->c_str(), &o) : kTextRefused;
    });
}

// The library copies the breaks into an array of its own on every call but
// frees only the last one: the array of an earlier call is released here
// first. It is the sheet's own (allocated by the library with calloc), and a
// library that frees it itself finds null.
template <class T>
void ForgetBreaks(T*& breaks, uint16_t& count) {
    // The pointer and count are reset at once, so that if the library's next call fails, the sheet
    // holds no freed array that would be read or freed again at close.
    std::free(breaks);
    breaks = nullptr;
    count = 0;
}

wxXlsxError wxXlsxWorksheet::SetHorizontalPageBreaks(const wxArrayInt& rows) {
    // A break at n falls between rows n and n + 1 counted from 1, so the last possible one is one
    // less than the number of rows: 1048575 of 1048576.
    auto breaks = Breaks<lxw_row_t>(rows, LXW_ROW_MAX - 1);
    return CellCall(0, 0, wxXlsxFormat(), [&](lxw_worksheet* ws, lxw_col_t, lxw_col_t, lxw_format*) {
        // Tested before ForgetBreaks, so a refused list leaves the sheet's earlier breaks in
        // place.
        if (!breaks) return LXW_ERROR_PARAMETER_VALIDATION;
        ForgetBreaks(ws->hbreaks, ws->hbreaks_count);
        return worksheet_set_h_pagebreaks(ws, breaks->data());
    });
}

wxXlsxError wxXlsxWorksheet::SetVerticalPageBreaks(const wxArrayInt& cols) {
    // At most 16383 of 16384 columns, which also keeps the cast to the 16-bit column type inside
    // Breaks exact.
    auto breaks = Breaks<lxw_col_t>(cols, LXW_COL_MAX - 1);
    return CellCall(0, 0, wxXlsxFormat(), [&](lxw_worksheet* ws, lxw_col_t, lxw_col_t, lxw_format*) {
        if (!breaks) return LXW_ERROR_PARAMETER_VALIDATION;
        ForgetBreaks(ws->vbreaks, ws->vbreaks_count);
        return worksheet_set_v_pagebreaks(ws, breaks->data());
    });
}

// ---- settings without a result --------------------------------------------------

void wxXlsxWorksheet::Activate() {
    // There is no result to carry an error here or in the methods below: on an unusable sheet the
    // call is dropped. IsOk tells beforehand.
    if (lxw_worksheet* ws = Usable()) worksheet_activate(ws);
}
void wxXlsxWorksheet::Select() {
    if (lxw_worksheet* ws = Usable()) worksheet_select(ws);
}
void wxXlsxWorksheet::Hide() {
    if (lxw_worksheet* ws = Usable()) worksheet_hide(ws);
}
void wxXlsxWorksheet::SetFirstSheet() {
    if (lxw_worksheet* ws = Usable()) worksheet_set_first_sheet(ws);
}
void wxXlsxWorksheet::SetLandscape() {
    if (lxw_worksheet* ws = Usable()) worksheet_set_landscape(ws);
}
void wxXlsxWorksheet::SetPortrait() {
    if (lxw_worksheet* ws = Usable()) worksheet_set_portrait(ws);
}
void wxXlsxWorksheet::SetPageView() {
    if (lxw_worksheet* ws = Usable()) worksheet_set_page_view(ws);
}
void wxXlsxWorksheet::SetPaper(wxPaperSize paper) {
    if (lxw_worksheet* ws = Usable())
        worksheet_set_paper(ws, static_cast<uint8_t>(aquaproject::spreadsheet::PaperCode(paper)));
}
void wxXlsxWorksheet::SetMargins(double left, double right, double top, double bottom) {
    if (lxw_worksheet* ws = Usable()) worksheet_set_margins(ws, left, right, top, bottom);
}
void wxXlsxWorksheet::CenterHorizontally() {
    if (lxw_worksheet* ws = Usable()) worksheet_center_horizontally(ws);
}
void wxXlsxWorksheet::CenterVertically() {
    if (lxw_worksheet* ws = Usable()) worksheet_center_vertically(ws);
}
void wxXlsxWorksheet::GridLines(wxXlsxGridLines option) {
    // An option out of range is ignored. Cut to eight bits, 256 would become 0, which hides all
    // gridlines.
    if (lxw_worksheet* ws = Usable(); ws && Fits<uint8_t>(option))
        worksheet_gridlines(ws, static_cast<uint8_t>(option));
}
void wxXlsxWorksheet::RowColHeaders() {
    if (lxw_worksheet* ws = Usable()) worksheet_print_row_col_headers(ws);
}
void wxXlsxWorksheet::PrintAcross() {
    if (lxw_worksheet* ws = Usable()) worksheet_print_across(ws);
}
void wxXlsxWorksheet::FitToPages(int width, int height) {
    // 0 fits and is meaningful: as many pages as needed in that direction. A negative count is
    // ignored; cast, -1 would ask for 65535 pages.
    if (lxw_worksheet* ws = Usable(); ws && Fits<uint16_t>(width) && Fits<uint16_t>(height))
        worksheet_fit_to_pages(ws, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
}
void wxXlsxWorksheet::SetStartPage(int page) {
    if (lxw_worksheet* ws = Usable(); ws && Fits<uint16_t>(page))
        worksheet_set_start_page(ws, static_cast<uint16_t>(page));
}
void wxXlsxWorksheet::SetPrintScale(int scale) {
    // The check must precede the cast: 65636 cut to 16 bits is 100, a scale the library would
    // accept as if it had been asked for. SetZoom has the same need.
    if (lxw_worksheet* ws = Usable(); ws && Fits<uint16_t>(scale))
        worksheet_set_print_scale(ws, static_cast<uint16_t>(scale));
}
void wxXlsxWorksheet::SetZoom(int scale) {
    if (lxw_worksheet* ws = Usable(); ws && Fits<uint16_t>(scale)) worksheet_set_zoom(ws, static_cast<uint16_t>(scale));
}
void wxXlsxWorksheet::RightToLeft() {
    if (lxw_worksheet* ws = Usable()) worksheet_right_to_left(ws);
}
void wxXlsxWorksheet::HideZero() {
    if (lxw_worksheet* ws = Usable()) worksheet_hide_zero(ws);
}
void wxXlsxWorksheet::SetTabColor(const wxColour& colour) {
    if (lxw_worksheet* ws = Usable()) worksheet_set_tab_color(ws, Rgb(colour));
}
void wxXlsxWorksheet::SetDefaultRow(double height, bool hideUnusedRows) {
    if (lxw_worksheet* ws = Usable()) worksheet_set_default_row(ws, height, hideUnusedRows ? 1 : 0);
}
void wxXlsxWorksheet::SetSelection(unsigned firstRow, unsigned firstCol, unsigned lastRow, unsigned lastCol) {
    // Both columns must fit or the selection stays as it was; a cut column would select other
    // cells.
    if (lxw_worksheet* ws = Usable(); ws && Fits<lxw_col_t>(firstCol) && Fits<lxw_col_t>(lastCol))
        worksheet_set_selection(ws, firstRow, static_cast<lxw_col_t>(firstCol), lastRow,
                                static_cast<lxw_col_t>(lastCol));
}
void wxXlsxWorksheet::FreezePanes(unsigned row, unsigned col) {
    if (lxw_worksheet* ws = Usable(); ws && Fits<lxw_col_t>(col))
        worksheet_freeze_panes(ws, row, static_cast<lxw_col_t>(col));
}
void wxXlsxWorksheet::FreezePanesOpt(unsigned firstRow, unsigned firstCol, unsigned topRow, unsigned leftCol,
                                     int type) {
    // Either column or the type out of range drops the whole call, so panes are never frozen from
    // a mix of good and cut values.
    if (lxw_worksheet* ws = Usable();
        ws && Fits<lxw_col_t>(firstCol) && Fits<lxw_col_t>(leftCol) && Fits<uint8_t>(type))
        worksheet_freeze_panes_opt(ws, firstRow, static_cast<lxw_col_t>(firstCol), topRow,
                                   static_cast<lxw_col_t>(leftCol), static_cast<uint8_t>(type));
}
void wxXlsxWorksheet::SplitPanes(double vertical, double horizontal) {
    if (lxw_worksheet* ws = Usable()) worksheet_split_panes(ws, vertical, horizontal);
}
void wxXlsxWorksheet::SplitPanesOpt(double vertical, double horizontal, unsigned topRow, unsigned leftCol) {
    // Only the column needs a check: the split positions are doubles and the row has the library's
    // width.
    if (lxw_worksheet* ws = Usable(); ws && Fits<lxw_col_t>(leftCol))
        worksheet_split_panes_opt(ws, vertical, horizontal, topRow, static_cast<lxw_col_t>(leftCol));
}
void wxXlsxWorksheet::Protect(const wxString& password, int flags) {
    lxw_worksheet* ws = Usable();
    if (!ws) return;
    // With flags 0 the record is all zeros, which gives the library's default protection. The
    // first two options forbid selecting cells, while the others allow something that protection
    // otherwise blocks.
    lxw_protection protection = Protection(flags);
    // Only the password's hash is kept, so any character will do; one
    // without a UTF-8 form (or a NUL, where the text would end) becomes
    // U+FFFD rather than leaving the sheet unprotected. An empty text is no
    // password: the library would store the hash of "".
    const std::string text = aquaproject::spreadsheet::Utf8WithReplacements(password);
    worksheet_protect(ws, text.empty() ? nullptr : text.c_str(), &protection);
}
