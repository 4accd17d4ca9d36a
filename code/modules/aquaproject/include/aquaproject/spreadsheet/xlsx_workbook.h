#pragma once
// Workbooks and worksheets of the spreadsheet writer (xlsx files), a thin
// layer over the xlsx library for the host: every method converts the
// toolkit's types (texts to UTF-8, colours to 0xRRGGBB, dates broken down in
// local time) and makes one library call.
//
// Rows and columns count from 0. Nothing throws: failures come back as
// wxXlsxError (a null handle from the factory methods). The library writes
// its own warnings to standard error.
//
// Texts: a text that would not reach the file as it is is refused with
// wxXLSX_ERROR_OTHER (false, or a handle whose IsOk is false; a setter
// without a result ignores it): one holding a NUL, a character without a
// UTF-8 form (a lone surrogate, a value beyond U+10FFFF), or a character XML
// can't carry (U+FFFE, U+FFFF, control characters other than tab and line
// ends). A cell's own text may hold control characters: the file has an
// escaped form for them. A file that Close reports written is always well
// formed.
//
// Lifetime: worksheets, formats and charts belong to their workbook. Once
// the workbook is closed or destroyed they are no longer usable: their
// methods do nothing and return wxXLSX_ERROR_NULL_PARAMETER_IGNORED. A
// format or chart of another workbook is refused (wxXLSX_ERROR_OTHER).
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/spreadsheet/xlsx_types.h>

#include <memory>
#include <string>

#include <wx/defs.h>
#include <wx/dynarray.h>
#include <wx/string.h>

struct lxw_workbook;
struct lxw_worksheet;

namespace aquadata {
class FileReplacement;
}

class AQUAPROJECT_EXPORT wxXlsxWorksheet {
public:
    /// A worksheet without a handle (IsOk false).
    wxXlsxWorksheet();
    /// A worksheet over a handle the caller got from the library itself; it is
    /// not tied to any wxXlsxWorkbook, so its lifetime is the caller's concern.
    explicit wxXlsxWorksheet(lxw_worksheet* handle);
    wxXlsxWorksheet(const wxXlsxWorksheet&);
    wxXlsxWorksheet& operator=(const wxXlsxWorksheet&);
    virtual ~wxXlsxWorksheet();

    /// True when there is a handle and its workbook is still open.
    bool IsOk() const;

    // Cells. A column beyond the library's column type gives
    // wxXLSX_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, as any position beyond the sheet.
    wxXlsxError WriteNumber(unsigned row, unsigned col, double value, const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError WriteString(unsigned row, unsigned col, const wxString& text,
                            const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError WriteFormula(unsigned row, unsigned col, const wxString& formula,
                             const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError WriteFormulaNum(unsigned row, unsigned col, const wxString& formula, double value,
                                const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError WriteArrayFormula(unsigned firstRow, unsigned firstCol, unsigned lastRow, unsigned lastCol,
                                  const wxString& formula, const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError WriteArrayFormulaNum(unsigned firstRow, unsigned firstCol, unsigned lastRow, unsigned lastCol,
                                     const wxString& formula, double value,
                                     const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError WriteBlank(unsigned row, unsigned col, const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError WriteBoolean(unsigned row, unsigned col, bool value, const wxXlsxFormat& format = wxXlsxFormat());
    /// The date broken down in local time, whole seconds; an invalid date
    /// gives wxXLSX_ERROR_OTHER.
    wxXlsxError WriteDateTime(unsigned row, unsigned col, const wxDateTime& value,
                              const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError WriteUrl(unsigned row, unsigned col, const wxString& url, const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError WriteUrlOpt(unsigned row, unsigned col, const wxString& url, const wxString& text,
                            const wxString& tooltip, const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError MergeRange(unsigned firstRow, unsigned firstCol, unsigned lastRow, unsigned lastCol,
                           const wxString& text, const wxXlsxFormat& format = wxXlsxFormat());

    // Rows and columns. The options of the Opt forms: bit 0 hidden, bit 1
    // outline level 1, bit 2 collapsed.
    wxXlsxError SetRow(unsigned row, double height, const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError SetRowOpt(unsigned row, double height, int options, const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError SetColumn(unsigned firstCol, unsigned lastCol, double width,
                          const wxXlsxFormat& format = wxXlsxFormat());
    wxXlsxError SetColumnOpt(unsigned firstCol, unsigned lastCol, double width, int options,
                             const wxXlsxFormat& format = wxXlsxFormat());

    // Images and charts. A chart needs a series (wxXlsxChart::AddSeries).
    wxXlsxError InsertImage(unsigned row, unsigned col, const wxString& file);
    wxXlsxError InsertImageOpt(unsigned row, unsigned col, const wxString& file, const wxXlsxImageOptions& options);
    wxXlsxError InsertChart(unsigned row, unsigned col, const wxXlsxChart& chart);
    /// Uses the offsets and scales of the options only.
    wxXlsxError InsertChartOpt(unsigned row, unsigned col, const wxXlsxChart& chart, const wxXlsxImageOptions& options);

    // Ranges, printing, headers and footers.
    wxXlsxError AutoFilter(unsigned firstRow, unsigned firstCol, unsigned lastRow, unsigned lastCol);
    wxXlsxError PrintArea(unsigned firstRow, unsigned firstCol, unsigned lastRow, unsigned lastCol);
    wxXlsxError RepeatRows(unsigned firstRow, unsigned lastRow);
    wxXlsxError RepeatColumns(unsigned firstCol, unsigned lastCol);
    /// Headers and footers place no images: a text with an image
    /// placeholder ("&G", "&[Picture]") gives wxXLSX_ERROR_OTHER and leaves
    /// the previous text.
    wxXlsxError SetHeader(const wxString& text);
    wxXlsxError SetFooter(const wxString& text);
    wxXlsxError SetHeaderOpt(const wxString& text, double margin);
    wxXlsxError SetFooterOpt(const wxString& text, double margin);
    /// Page breaks before the given rows (columns), each at least 1; sorted
    /// and each taken once. Any other value gives wxXLSX_ERROR_OTHER and
    /// sets nothing; an empty list clears the breaks.
    wxXlsxError SetHorizontalPageBreaks(const wxArrayInt& rows);
    wxXlsxError SetVerticalPageBreaks(const wxArrayInt& cols);

    // Settings without a result; each does nothing on an unusable sheet, and
    // those with a column or count argument do nothing when it doesn't fit
    // the library's type.
    void Activate();
    void Select();
    void Hide();
    void SetFirstSheet();
    void SetLandscape();
    void SetPortrait();
    void SetPageView();
    /// The paper as the spreadsheet format numbers it; a size that format
    /// has no number for (wxPAPER_NONE, A0, A1) leaves the printer's default.
    void SetPaper(wxPaperSize paper);
    /// Margins in inches; a negative value keeps the default.
    void SetMargins(double left, double right, double top, double bottom);
    void CenterHorizontally();
    void CenterVertically();
    void GridLines(wxXlsxGridLines option);
    void RowColHeaders();
    void PrintAcross();
    void FitToPages(int width, int height);
    void SetStartPage(int page);
    /// 10 to 400 percent; the library ignores anything else with a warning.
    void SetPrintScale(int scale);
    void SetZoom(int scale);
    void RightToLeft();
    void HideZero();
    void SetTabColor(const wxColour& colour);
    void SetDefaultRow(double height, bool hideUnusedRows);
    void SetSelection(unsigned firstRow, unsigned firstCol, unsigned lastRow, unsigned lastCol);
    void FreezePanes(unsigned row, unsigned col);
    void FreezePanesOpt(unsigned firstRow, unsigned firstCol, unsigned topRow, unsigned leftCol, int type);
    void SplitPanes(double vertical, double horizontal);
    void SplitPanesOpt(double vertical, double horizontal, unsigned topRow, unsigned leftCol);
    /// Protects the sheet. Flag bits, each allowing one action: 0 select
    /// locked cells (off: not allowed), 1 select unlocked cells (likewise),
    /// 2 format cells, 3 format columns, 4 format rows, 5 insert hyperlinks,
    /// 6 insert rows, 7 delete rows, 8 insert columns, 9 delete columns,
    /// 10 sort, 11 autofilter, 12 pivot tables, 13 scenarios, 14 objects.
    /// An empty password protects without a password. Only the password's
    /// hash is stored: a NUL or a character without a UTF-8 form counts as
    /// U+FFFD, so that the sheet is protected all the same.
    void Protect(const wxString& password, int flags);

private:
    friend class wxXlsxWorkbook;
    wxXlsxWorksheet(lxw_worksheet* handle, std::shared_ptr<aquaproject::spreadsheet::BookState> book);
    lxw_worksheet* Usable() const;
    /// The format's handle for a write (null: default), or an error.
    wxXlsxError FormatFor(const wxXlsxFormat& format, lxw_format*& handle) const;
    /// Checks the sheet, the column range and the format, then makes the call
    /// (used by the source file only).
    template <class Call>
    wxXlsxError CellCall(unsigned firstCol, unsigned lastCol, const wxXlsxFormat& format, Call call) const;

    lxw_worksheet* m_worksheet;
    std::shared_ptr<aquaproject::spreadsheet::BookState> m_book;
};

/// An xlsx file being written. The file appears only at Close: the library
/// writes it under a temporary name beside the target, which then replaces
/// the target (aquadata::FileReplacement: flushed to the disk, a replaced
/// file's permission bits kept, a link followed, a folder or device refused),
/// so a failed write leaves an existing file as it was.
/// Move-only: one object owns the library workbook.
class AQUAPROJECT_EXPORT wxXlsxWorkbook {
public:
    /// `constantMemory` other than 0 writes each row out as soon as a later
    /// row is begun (rows then have to be written in order), into a
    /// temporary file per sheet: each sheet holds a descriptor until the
    /// workbook is closed or destroyed, and a sheet that can't get one is
    /// refused (IsOk false).
    explicit wxXlsxWorkbook(const wxString& path, int constantMemory = 0);
    wxXlsxWorkbook(const wxXlsxWorkbook&) = delete;
    wxXlsxWorkbook& operator=(const wxXlsxWorkbook&) = delete;
    wxXlsxWorkbook(wxXlsxWorkbook&& other) noexcept;
    wxXlsxWorkbook& operator=(wxXlsxWorkbook&& other) noexcept;
    /// Without Close nothing is written.
    virtual ~wxXlsxWorkbook();

    /// An empty name lets the library name the sheet ("Sheet1", ...); a name
    /// in use or not allowed gives a worksheet whose IsOk is false.
    wxXlsxWorksheet AddWorksheet(const wxString& name = wxString());
    wxXlsxWorksheet GetWorksheetByName(const wxString& name);
    wxXlsxFormat AddFormat();
    /// A value that names no chart kind gives a chart whose IsOk is false.
    wxXlsxChart AddChart(wxXlsxChartType type);
    /// A name the spreadsheet application would refuse (empty, a cell
    /// reference, a blank or other character outside letters, digits, '_',
    /// '.', '\\') gives wxXLSX_ERROR_OTHER and defines nothing; so do a name
    /// or a formula (without its leading '=') longer than the 127 bytes of
    /// UTF-8 the library keeps.
    wxXlsxError DefineName(const wxString& name, const wxString& formula);
    /// Passes every property, the hyperlink base and the creation time
    /// included (empty texts as none); true when the library took them.
    bool SetProperties(const wxXlsxDocProperties& properties);
    wxXlsxError SetCustomProperty(const wxString& name, const wxString& value);
    /// Broken down in local time, whole seconds; an invalid date gives wxXLSX_ERROR_OTHER.
    wxXlsxError SetCustomProperty(const wxString& name, const wxDateTime& value);
    wxXlsxError SetCustomProperty(const wxString& name, int value);
    wxXlsxError SetCustomProperty(const wxString& name, double value);
    wxXlsxError SetCustomProperty(const wxString& name, bool value);
    /// Text literals are texts (UTF-8 for narrow ones), not booleans.
    wxXlsxError SetCustomProperty(const wxString& name, const char* value);
    wxXlsxError SetCustomProperty(const wxString& name, const wchar_t* value);
    /// Writes the file and releases the workbook; every worksheet, format
    /// and chart taken from it becomes unusable. A second call does nothing
    /// and gives wxXLSX_ERROR_NULL_PARAMETER_IGNORED. A workbook without a
    /// sheet gets one; when that sheet can't be made (constant memory and no
    /// descriptor left for its file) the result is
    /// wxXLSX_ERROR_CREATING_TMPFILE. Whatever the result, no temporary file
    /// of the workbook stays open.
    wxXlsxError Close();
    /// The library's workbook-part writer. It writes only while the library
    /// assembles the file during Close; called from outside it does nothing.
    void AssembleXmlFile();
    /// Lets the library give its formats their cell-format numbers now
    /// (Close does it anyway).
    void SetDefaultXfIndices();

private:
    void Release();

    lxw_workbook* m_workbook = nullptr;
    std::shared_ptr<aquaproject::spreadsheet::BookState> m_book;
    /// The temporary file Close writes and puts in place; null when none could be made.
    std::unique_ptr<aquadata::FileReplacement> m_draft;
};
