#pragma once
// The spreadsheet writer's small types: results, enumerations, cell formats,
// charts, document properties and image options. The writer is a thin layer
// over the xlsx library; nothing of the library's headers is seen here.
#include <aquaproject/aquaproject_export.h>

#include <memory>

#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/string.h>

struct lxw_format;
struct lxw_chart;

namespace aquaproject::spreadsheet {
struct BookState;
} // namespace aquaproject::spreadsheet

/// The result of every writer operation that can fail. Each of the
/// library's errors maps to one value (by the error's meaning, not its
/// number, which differs between library releases); everything else is
/// wxXLSX_ERROR_OTHER.
enum wxXlsxError : int {
    wxXLSX_NO_ERROR = 0,
    wxXLSX_ERROR_MEMORY_MALLOC_FAILED = 1,
    wxXLSX_ERROR_CREATING_XLSX_FILE = 2,
    wxXLSX_ERROR_CREATING_TMPFILE = 3,
    wxXLSX_ERROR_ZIP_FILE_OPERATION = 4,
    wxXLSX_ERROR_ZIP_FILE_ADD = 5,
    wxXLSX_ERROR_ZIP_CLOSE = 6,
    /// Also: an operation on a closed workbook or a null handle.
    wxXLSX_ERROR_NULL_PARAMETER_IGNORED = 7,
    wxXLSX_ERROR_MAX_STRING_LENGTH_EXCEEDED = 8,
    wxXLSX_ERROR_255_STRING_LENGTH_EXCEEDED = 9,
    wxXLSX_ERROR_SHARED_STRING_INDEX_NOT_FOUND = 10,
    wxXLSX_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE = 11,
    wxXLSX_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED = 12,
    /// Any other failure, among them an invalid argument.
    wxXLSX_ERROR_OTHER = 13
};

/// Chart kinds. Any other value makes a chart of no kind.
enum wxXlsxChartType : int {
    wxXLSX_CHART_NONE = 0,
    wxXLSX_CHART_AREA = 1,
    wxXLSX_CHART_AREA_STACKED = 2,
    wxXLSX_CHART_AREA_STACKED_PERCENT = 3,
    wxXLSX_CHART_BAR = 4,
    wxXLSX_CHART_BAR_STACKED = 5,
    wxXLSX_CHART_BAR_STACKED_PERCENT = 6,
    wxXLSX_CHART_COLUMN = 7,
    wxXLSX_CHART_COLUMN_STACKED = 8,
    wxXLSX_CHART_COLUMN_STACKED_PERCENT = 9,
    wxXLSX_CHART_DOUGHNUT = 10,
    wxXLSX_CHART_LINE = 11,
    wxXLSX_CHART_PIE = 12,
    wxXLSX_CHART_SCATTER = 13,
    wxXLSX_CHART_SCATTER_STRAIGHT = 14,
    wxXLSX_CHART_SCATTER_STRAIGHT_WITH_MARKERS = 15,
    wxXLSX_CHART_SCATTER_SMOOTH = 16,
    wxXLSX_CHART_SCATTER_SMOOTH_WITH_MARKERS = 17,
    wxXLSX_CHART_RADAR = 18,
    wxXLSX_CHART_RADAR_WITH_MARKERS = 19,
    wxXLSX_CHART_RADAR_FILLED = 20
};

// The following enumerations carry the library's own option numbers.
enum wxXlsxGridLines : int {
    wxXLSX_HIDE_ALL_GRIDLINES = 0,
    wxXLSX_SHOW_SCREEN_GRIDLINES = 1,
    wxXLSX_SHOW_PRINT_GRIDLINES = 2,
    wxXLSX_SHOW_ALL_GRIDLINES = 3
};

enum wxXlsxFormatUnderlines : int {
    wxXLSX_UNDERLINE_NONE = 0,
    wxXLSX_UNDERLINE_SINGLE = 1,
    wxXLSX_UNDERLINE_DOUBLE = 2,
    wxXLSX_UNDERLINE_SINGLE_ACCOUNTING = 3,
    wxXLSX_UNDERLINE_DOUBLE_ACCOUNTING = 4
};

enum wxXlsxFormatScripts : int { wxXLSX_FONT_SUPERSCRIPT = 1, wxXLSX_FONT_SUBSCRIPT = 2 };

enum wxXlsxFormatAlignments : int {
    wxXLSX_ALIGN_NONE = 0,
    wxXLSX_ALIGN_LEFT = 1,
    wxXLSX_ALIGN_CENTER = 2,
    wxXLSX_ALIGN_RIGHT = 3,
    wxXLSX_ALIGN_FILL = 4,
    wxXLSX_ALIGN_JUSTIFY = 5,
    wxXLSX_ALIGN_CENTER_ACROSS = 6,
    wxXLSX_ALIGN_DISTRIBUTED = 7,
    wxXLSX_ALIGN_VERTICAL_TOP = 8,
    wxXLSX_ALIGN_VERTICAL_BOTTOM = 9,
    wxXLSX_ALIGN_VERTICAL_CENTER = 10,
    wxXLSX_ALIGN_VERTICAL_JUSTIFY = 11,
    wxXLSX_ALIGN_VERTICAL_DISTRIBUTED = 12
};

enum wxXlsxFormatPatterns : int {
    wxXLSX_PATTERN_NONE = 0,
    wxXLSX_PATTERN_SOLID = 1,
    wxXLSX_PATTERN_MEDIUM_GRAY = 2,
    wxXLSX_PATTERN_DARK_GRAY = 3,
    wxXLSX_PATTERN_LIGHT_GRAY = 4,
    wxXLSX_PATTERN_DARK_HORIZONTAL = 5,
    wxXLSX_PATTERN_DARK_VERTICAL = 6,
    wxXLSX_PATTERN_DARK_DOWN = 7,
    wxXLSX_PATTERN_DARK_UP = 8,
    wxXLSX_PATTERN_DARK_GRID = 9,
    wxXLSX_PATTERN_DARK_TRELLIS = 10,
    wxXLSX_PATTERN_LIGHT_HORIZONTAL = 11,
    wxXLSX_PATTERN_LIGHT_VERTICAL = 12,
    wxXLSX_PATTERN_LIGHT_DOWN = 13,
    wxXLSX_PATTERN_LIGHT_UP = 14,
    wxXLSX_PATTERN_LIGHT_GRID = 15,
    wxXLSX_PATTERN_LIGHT_TRELLIS = 16,
    wxXLSX_PATTERN_GRAY_125 = 17,
    wxXLSX_PATTERN_GRAY_0625 = 18
};

enum wxXlsxFormatBorders : int {
    wxXLSX_BORDER_NONE = 0,
    wxXLSX_BORDER_THIN = 1,
    wxXLSX_BORDER_MEDIUM = 2,
    wxXLSX_BORDER_DASHED = 3,
    wxXLSX_BORDER_DOTTED = 4,
    wxXLSX_BORDER_THICK = 5,
    wxXLSX_BORDER_DOUBLE = 6,
    wxXLSX_BORDER_HAIR = 7,
    wxXLSX_BORDER_MEDIUM_DASHED = 8,
    wxXLSX_BORDER_DASH_DOT = 9,
    wxXLSX_BORDER_MEDIUM_DASH_DOT = 10,
    wxXLSX_BORDER_DASH_DOT_DOT = 11,
    wxXLSX_BORDER_MEDIUM_DASH_DOT_DOT = 12,
    wxXLSX_BORDER_SLANT_DASH_DOT = 13
};

/// A cell format of a workbook, made by wxXlsxWorkbook::AddFormat. The
/// workbook owns it: once the workbook is closed or destroyed the format is
/// no longer usable (IsOk false, setters ignored). A default-constructed
/// format stands for the library's default format when passed to a write.
/// Colours are passed as 0xRRGGBB (alpha ignored). A number that doesn't fit
/// the library's argument type (a byte for the options, index and indent) is
/// ignored rather than cut to another valid value; the library checks the
/// ranges of what it gets and warns on standard error. A font name or number
/// format the library can't take (see the texts in xlsx_workbook.h) or would
/// cut (beyond 127 bytes of UTF-8) is ignored too.
class AQUAPROJECT_EXPORT wxXlsxFormat {
public:
    wxXlsxFormat();
    /// A format over a handle the caller got from the library itself; it is
    /// not tied to any wxXlsxWorkbook.
    explicit wxXlsxFormat(lxw_format* handle);
    wxXlsxFormat(const wxXlsxFormat&);
    wxXlsxFormat& operator=(const wxXlsxFormat&);
    virtual ~wxXlsxFormat();

    /// True when the format has a handle and its workbook is still open.
    bool IsOk() const;

    void SetFontName(const wxString& name);
    /// The size in points, passed to the library as a double.
    void SetFontSize(int size);
    void SetFontColor(const wxColour& colour);
    void SetBold();
    void SetItalic();
    void SetUnderline(wxXlsxFormatUnderlines style);
    void SetFontStrikeOut();
    void SetFontScript(wxXlsxFormatScripts script);
    void SetNumFormat(const wxString& format);
    void SetNumFormatIndex(int index);
    void SetUnlocked();
    void SetHidden();
    void SetAlign(wxXlsxFormatAlignments alignment);
    void SetTextWrap();
    /// The library accepts -90 to 90 and 270 and warns about anything else.
    void SetRotation(int angle);
    void SetIndent(int level);
    void SetShrink();
    void SetPattern(wxXlsxFormatPatterns pattern);
    void SetBackgroundColor(const wxColour& colour);
    void SetForegroundColor(const wxColour& colour);
    void SetBorder(wxXlsxFormatBorders style);
    void SetBottom(wxXlsxFormatBorders style);
    void SetTop(wxXlsxFormatBorders style);
    void SetLeft(wxXlsxFormatBorders style);
    void SetRight(wxXlsxFormatBorders style);
    void SetBorderColor(const wxColour& colour);
    void SetBottomColor(const wxColour& colour);
    void SetTopColor(const wxColour& colour);
    void SetLeftColor(const wxColour& colour);
    void SetRightColor(const wxColour& colour);

private:
    friend class wxXlsxWorkbook;
    friend class wxXlsxWorksheet;
    wxXlsxFormat(lxw_format* handle, std::shared_ptr<aquaproject::spreadsheet::BookState> book);
    lxw_format* Usable() const;

    lxw_format* m_format;
    std::shared_ptr<aquaproject::spreadsheet::BookState> m_book;
};

/// A chart of a workbook, made by wxXlsxWorkbook::AddChart and placed with
/// wxXlsxWorksheet::InsertChart; owned by the workbook like a format.
class AQUAPROJECT_EXPORT wxXlsxChart {
public:
    wxXlsxChart();
    explicit wxXlsxChart(lxw_chart* handle);
    wxXlsxChart(const wxXlsxChart&);
    wxXlsxChart& operator=(const wxXlsxChart&);
    virtual ~wxXlsxChart();

    bool IsOk() const;

    /// Adds a data series: `values` and `categories` are ranges in formula
    /// form such as "=Sheet1!$A$1:$A$5" (categories may be empty). A chart
    /// needs at least one series before a sheet takes it. False when the
    /// chart is not usable, `values` is empty, a range is a text the library
    /// can't take (see xlsx_workbook.h) or the library refused the series.
    bool AddSeries(const wxString& categories, const wxString& values);

private:
    friend class wxXlsxWorkbook;
    friend class wxXlsxWorksheet;
    wxXlsxChart(lxw_chart* handle, std::shared_ptr<aquaproject::spreadsheet::BookState> book);
    lxw_chart* Usable() const;

    lxw_chart* m_chart;
    std::shared_ptr<aquaproject::spreadsheet::BookState> m_book;
};

/// The document properties a workbook carries; all texts empty and the
/// creation time invalid at first.
class AQUAPROJECT_EXPORT wxXlsxDocProperties {
public:
    wxXlsxDocProperties();
    wxXlsxDocProperties(const wxXlsxDocProperties&);
    wxXlsxDocProperties& operator=(const wxXlsxDocProperties&);
    virtual ~wxXlsxDocProperties();

    wxString GetTitle() const { return m_title; }
    void SetTitle(const wxString& v) { m_title = v; }
    wxString GetSubject() const { return m_subject; }
    void SetSubject(const wxString& v) { m_subject = v; }
    wxString GetAuthor() const { return m_author; }
    void SetAuthor(const wxString& v) { m_author = v; }
    wxString GetManager() const { return m_manager; }
    void SetManager(const wxString& v) { m_manager = v; }
    wxString GetCompany() const { return m_company; }
    void SetCompany(const wxString& v) { m_company = v; }
    wxString GetCategory() const { return m_category; }
    void SetCategory(const wxString& v) { m_category = v; }
    wxString GetKeywords() const { return m_keywords; }
    void SetKeywords(const wxString& v) { m_keywords = v; }
    wxString GetComments() const { return m_comments; }
    void SetComments(const wxString& v) { m_comments = v; }
    wxString GetStatus() const { return m_status; }
    void SetStatus(const wxString& v) { m_status = v; }
    wxString GetHyperlinkBase() const { return m_hyperlinkBase; }
    void SetHyperlinkBase(const wxString& v) { m_hyperlinkBase = v; }
    /// Invalid: the library stamps the time of writing.
    wxDateTime GetCreationTime() const { return m_creationTime; }
    void SetCreationTime(const wxDateTime& v) { m_creationTime = v; }

private:
    wxString m_title;
    wxString m_subject;
    wxString m_author;
    wxString m_manager;
    wxString m_company;
    wxString m_category;
    wxString m_keywords;
    wxString m_comments;
    wxString m_status;
    wxString m_hyperlinkBase;
    wxDateTime m_creationTime;
};

/// Placement of an image or a chart in a sheet: offsets in pixels from the
/// cell's corner, scales as factors (1 is the natural size), and for images
/// a link and its tip (each used only when not empty).
class AQUAPROJECT_EXPORT wxXlsxImageOptions {
public:
    explicit wxXlsxImageOptions(int xOffset = 0, int yOffset = 0, double xScale = 1.0, double yScale = 1.0,
                                const wxString& url = wxString(), const wxString& tip = wxString());
    wxXlsxImageOptions(const wxXlsxImageOptions&);
    wxXlsxImageOptions& operator=(const wxXlsxImageOptions&);
    virtual ~wxXlsxImageOptions();

    int GetXOffset() const { return m_xOffset; }
    int GetYOffset() const { return m_yOffset; }
    double GetXScale() const { return m_xScale; }
    double GetYScale() const { return m_yScale; }
    wxString GetUrl() const { return m_url; }
    wxString GetTip() const { return m_tip; }
    void SetXOffset(int v) { m_xOffset = v; }
    void SetYOffset(int v) { m_yOffset = v; }
    void SetXScale(double v) { m_xScale = v; }
    void SetYScale(double v) { m_yScale = v; }
    void SetUrl(const wxString& v) { m_url = v; }
    void SetTip(const wxString& v) { m_tip = v; }

private:
    int m_xOffset;
    int m_yOffset;
    double m_xScale;
    double m_yScale;
    wxString m_url;
    wxString m_tip;
};
