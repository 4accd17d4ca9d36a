#include <aquaproject/spreadsheet/xlsx_workbook.h>

#include "xlsx_datetime.h"
#include "xlsx_library.h"

#include <aquadata/file_replacement.h>

#include <xlsxwriter.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using aquaproject::spreadsheet::BookState;
using aquaproject::spreadsheet::FromLibraryError;
using aquaproject::spreadsheet::kLibraryFieldBytes;
using aquaproject::spreadsheet::LibraryText;
using aquaproject::spreadsheet::TextUse;

namespace {

uint8_t ChartTypeCode(wxXlsxChartType type) {
    // By name: the library's numbering has kinds the writer doesn't offer.
    switch (type) {
    case wxXLSX_CHART_AREA: return LXW_CHART_AREA;
    case wxXLSX_CHART_AREA_STACKED: return LXW_CHART_AREA_STACKED;
    case wxXLSX_CHART_AREA_STACKED_PERCENT: return LXW_CHART_AREA_STACKED_PERCENT;
    case wxXLSX_CHART_BAR: return LXW_CHART_BAR;
    case wxXLSX_CHART_BAR_STACKED: return LXW_CHART_BAR_STACKED;
    case wxXLSX_CHART_BAR_STACKED_PERCENT: return LXW_CHART_BAR_STACKED_PERCENT;
    case wxXLSX_CHART_COLUMN: return LXW_CHART_COLUMN;
    case wxXLSX_CHART_COLUMN_STACKED: return LXW_CHART_COLUMN_STACKED;
    case wxXLSX_CHART_COLUMN_STACKED_PERCENT: return LXW_CHART_COLUMN_STACKED_PERCENT;
    case wxXLSX_CHART_DOUGHNUT: return LXW_CHART_DOUGHNUT;
    case wxXLSX_CHART_LINE: return LXW_CHART_LINE;
    case wxXLSX_CHART_PIE: return LXW_CHART_PIE;
    case wxXLSX_CHART_SCATTER: return LXW_CHART_SCATTER;
    case wxXLSX_CHART_SCATTER_STRAIGHT: return LXW_CHART_SCATTER_STRAIGHT;
    case wxXLSX_CHART_SCATTER_STRAIGHT_WITH_MARKERS: return LXW_CHART_SCATTER_STRAIGHT_WITH_MARKERS;
    case wxXLSX_CHART_SCATTER_SMOOTH: return LXW_CHART_SCATTER_SMOOTH;
    case wxXLSX_CHART_SCATTER_SMOOTH_WITH_MARKERS: return LXW_CHART_SCATTER_SMOOTH_WITH_MARKERS;
    case wxXLSX_CHART_RADAR: return LXW_CHART_RADAR;
    case wxXLSX_CHART_RADAR_WITH_MARKERS: return LXW_CHART_RADAR_WITH_MARKERS;
    case wxXLSX_CHART_RADAR_FILLED: return LXW_CHART_RADAR_FILLED;
    default: return LXW_CHART_NONE;
    }
}

/// Whether a spreadsheet application accepts the name (after an optional
/// "Sheet!" prefix, whose sheet the library checks): a letter, '_' or '\\'
/// first, then letters, digits, '_', '.' and '\\'; not a cell reference in
/// either notation. The library writes any name, and one of these breaks the
/// whole file for the application that opens it.
bool IsDefinableName(const wxString& qualified) {
    const int bang = qualified.Find('!', true);
    const wxString name = bang == wxNOT_FOUND ? qualified : qualified.Mid(static_cast<size_t>(bang) + 1);
    if (name.empty()) return false;
    // Letters by code point, not by the current locale: any character beyond
    // ASCII counts as one.
    const auto letter = [](wxUniChar c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c.GetValue() > 0x7F;
    };
    const wxUniChar first = name[0];
    if (!(letter(first) || first == '_' || first == '\\')) return false;
    for (const wxUniChar c : name)
        if (!(letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '\\')) return false;
    static const std::regex a1(R"(^[A-Za-z]{1,3}[0-9]+$)");
    static const std::regex r1c1(R"(^[Rr][0-9]*([Cc][0-9]*)?$|^[Cc][0-9]*$)");
    const std::string text = name.utf8_string();
    return !std::regex_match(text, a1) && !std::regex_match(text, r1c1);
}

// In constant-memory mode the library keeps each sheet's rows in a temporary
// file of its own until the workbook is written, and closes that file only
// when it copies rows out of it at close: never for a sheet without rows, nor
// for the sheets a failed close did not reach, nor when the workbook is freed
// unwritten. Left to it, each of those would keep a descriptor (of a deleted
// file) for the life of the process, and a host that writes such workbooks
// runs out of descriptors. So the writer closes what the library leaves open.

/// A sheet's row file, handed to the library for the close through a stream
/// of ours that tells whether the library closed it.
class RowFile {
public:
    explicit RowFile(FILE* file) : m_file(file) {
        const cookie_io_functions_t functions{&RowFile::Read, &RowFile::Write, &RowFile::Seek, &RowFile::Close};
        m_stream = fopencookie(this, "w+", functions);
    }
    /// Closes the file unless the library did.
    ~RowFile() {
        if (m_stream) {
            if (!m_closed) std::fclose(m_stream);
        } else {
            std::fclose(m_file);
        }
    }
    RowFile(const RowFile&) = delete;
    RowFile& operator=(const RowFile&) = delete;

    /// The stream the library gets in place of the file; null when none
    /// could be made.
    FILE* Stream() const { return m_stream; }

private:
    static ssize_t Read(void* self, char* buffer, size_t size) {
        FILE* file = static_cast<RowFile*>(self)->m_file;
        const size_t n = std::fread(buffer, 1, size, file);
        return n == 0 && std::ferror(file) ? -1 : static_cast<ssize_t>(n);
    }
    static ssize_t Write(void* self, const char* buffer, size_t size) {
        return static_cast<ssize_t>(std::fwrite(buffer, 1, size, static_cast<RowFile*>(self)->m_file));
    }
    static int Seek(void* self, off64_t* position, int whence) {
        FILE* file = static_cast<RowFile*>(self)->m_file;
        if (fseeko(file, *position, whence) != 0) return -1;
        *position = ftello(file);
        return *position < 0 ? -1 : 0;
    }
    static int Close(void* self) {
        auto* rowFile = static_cast<RowFile*>(self);
        rowFile->m_closed = true;
        return std::fclose(rowFile->m_file) == 0 ? 0 : -1;
    }

    FILE* m_file;
    FILE* m_stream = nullptr;
    bool m_closed = false;
};

/// A sheet's row file taken out of the library's hands.
struct SheetRowFile {
    lxw_worksheet* sheet;
    bool lastRow; ///< the sheet also writes its last row into it at close
    std::unique_ptr<RowFile> file;
};

/// Takes every sheet's row file (the sheets then have none), so that it is
/// closed with its SheetRowFile unless handed back.
std::vector<SheetRowFile> TakeRowFiles(lxw_workbook* workbook) {
    std::vector<SheetRowFile> files;
    lxw_worksheet* ws = nullptr;
    LXW_FOREACH_WORKSHEET(ws, workbook) {
        if (!ws->optimize_tmpfile) continue;
        const bool lastRow = ws->file == ws->optimize_tmpfile;
        if (lastRow) ws->file = nullptr;
        files.push_back({ws, lastRow, std::make_unique<RowFile>(std::exchange(ws->optimize_tmpfile, nullptr))});
    }
    return files;
}

/// Gives each sheet its row file back as the stream of its RowFile; false
/// (nothing given back) when a stream could not be made.
bool HandBackRowFiles(const std::vector<SheetRowFile>& files) {
    for (const SheetRowFile& f : files)
        if (!f.file->Stream()) return false;
    for (const SheetRowFile& f : files) {
        f.sheet->optimize_tmpfile = f.file->Stream();
        if (f.lastRow) f.sheet->file = f.file->Stream();
    }
    return true;
}

/// Seconds since 1970 (UTC) without the toolkit's range assertion.
time_t ToTimeT(const wxDateTime& value) {
    const wxDateTime epoch(static_cast<time_t>(0));
    return static_cast<time_t>((value - epoch).GetSeconds().GetValue());
}

} // namespace

wxXlsxWorkbook::wxXlsxWorkbook(const wxString& path, int constantMemory) : m_book(std::make_shared<BookState>()) {
    // The draft fixes the target now: a later change of the working folder
    // must not move the file. A path the file system can't be given as it
    // is (a NUL would end it early, naming another file) gets none.
    if (const std::optional<std::string> target = LibraryText(path, TextUse::Name)) {
        auto draft = std::make_unique<aquadata::FileReplacement>(fs::path(*target));
        if (draft->Ok()) m_draft = std::move(draft);
    }
    // Without a draft Close can't write; the workbook still takes content
    // (into a file it would only make at Close) so that the failure is
    // reported there, once.
    const std::string name =
        m_draft ? m_draft->TemporaryPath().string() : aquaproject::spreadsheet::Utf8WithReplacements(path);
    if (constantMemory != 0) {
        lxw_workbook_options options{};
        options.constant_memory = 1;
        m_workbook = workbook_new_opt(name.c_str(), &options);
    } else {
        m_workbook = workbook_new(name.c_str());
    }
    if (!m_workbook) m_book->open = false;
}

wxXlsxWorkbook::wxXlsxWorkbook(wxXlsxWorkbook&& other) noexcept
    : m_workbook(std::exchange(other.m_workbook, nullptr)),
      m_book(std::move(other.m_book)),
      m_draft(std::move(other.m_draft)) {}

wxXlsxWorkbook& wxXlsxWorkbook::operator=(wxXlsxWorkbook&& other) noexcept {
    if (this != &other) {
        Release();
        m_workbook = std::exchange(other.m_workbook, nullptr);
        m_book = std::move(other.m_book);
        m_draft = std::move(other.m_draft);
    }
    return *this;
}

wxXlsxWorkbook::~wxXlsxWorkbook() { Release(); }

void wxXlsxWorkbook::Release() {
    if (m_book) m_book->open = false;
    if (m_workbook) {
        // Closed with the vector: the library frees a workbook without
        // closing its sheets' row files.
        const std::vector<SheetRowFile> rowFiles = TakeRowFiles(m_workbook);
        lxw_workbook_free(m_workbook);
    }
    m_workbook = nullptr;
    m_draft.reset(); // removes the temporary file
}

wxXlsxWorksheet wxXlsxWorkbook::AddWorksheet(const wxString& name) {
    const std::optional<std::string> text = LibraryText(name, TextUse::Markup);
    if (!m_workbook || !text) return wxXlsxWorksheet();
    lxw_worksheet* ws = workbook_add_worksheet(m_workbook, text->empty() ? nullptr : text->c_str());
    return ws ? wxXlsxWorksheet(ws, m_book) : wxXlsxWorksheet();
}

wxXlsxWorksheet wxXlsxWorkbook::GetWorksheetByName(const wxString& name) {
    const std::optional<std::string> text = LibraryText(name, TextUse::Name);
    if (!m_workbook || !text) return wxXlsxWorksheet();
    lxw_worksheet* ws = workbook_get_worksheet_by_name(m_workbook, text->c_str());
    return ws ? wxXlsxWorksheet(ws, m_book) : wxXlsxWorksheet();
}

wxXlsxFormat wxXlsxWorkbook::AddFormat() {
    if (!m_workbook) return wxXlsxFormat();
    lxw_format* format = workbook_add_format(m_workbook);
    return format ? wxXlsxFormat(format, m_book) : wxXlsxFormat();
}

wxXlsxChart wxXlsxWorkbook::AddChart(wxXlsxChartType type) {
    const uint8_t code = ChartTypeCode(type);
    // The library makes a chart of no kind that crashes it once it is used.
    if (!m_workbook || code == LXW_CHART_NONE) return wxXlsxChart();
    lxw_chart* chart = workbook_add_chart(m_workbook, code);
    return chart ? wxXlsxChart(chart, m_book) : wxXlsxChart();
}

wxXlsxError wxXlsxWorkbook::DefineName(const wxString& name, const wxString& formula) {
    if (!m_workbook) return wxXLSX_ERROR_NULL_PARAMETER_IGNORED;
    if (!IsDefinableName(name)) return wxXLSX_ERROR_OTHER;
    const std::optional<std::string> name8 = LibraryText(name, TextUse::Markup);
    const std::optional<std::string> formula8 = LibraryText(formula, TextUse::Markup);
    if (!name8 || !formula8) return wxXLSX_ERROR_OTHER;
    // The library keeps both in fixed fields (the formula without its '='),
    // cutting a longer text through a character and the file's UTF-8 with it.
    const std::size_t formulaBytes = formula8->size() - (formula8->starts_with('=') ? 1 : 0);
    if (name8->size() > kLibraryFieldBytes || formulaBytes > kLibraryFieldBytes) return wxXLSX_ERROR_OTHER;
    return FromLibraryError(workbook_define_name(m_workbook, name8->c_str(), formula8->c_str()));
}

bool wxXlsxWorkbook::SetProperties(const wxXlsxDocProperties& properties) {
    if (!m_workbook) return false;
    const wxString given[10] = {properties.GetTitle(),        properties.GetSubject(),  properties.GetAuthor(),
                                properties.GetManager(),      properties.GetCompany(),  properties.GetCategory(),
                                properties.GetKeywords(),     properties.GetComments(), properties.GetStatus(),
                                properties.GetHyperlinkBase()};
    std::string texts[10];
    for (int i = 0; i < 10; ++i) {
        std::optional<std::string> utf8 = LibraryText(given[i], TextUse::Markup);
        if (!utf8) return false;
        texts[i] = std::move(*utf8);
    }
    // The record's texts are not const in the library's interface; it copies them.
    const auto text = [&texts](int i) { return texts[i].empty() ? nullptr : texts[i].data(); };
    lxw_doc_properties record{};
    record.title = text(0);
    record.subject = text(1);
    record.author = text(2);
    record.manager = text(3);
    record.company = text(4);
    record.category = text(5);
    record.keywords = text(6);
    record.comments = text(7);
    record.status = text(8);
    record.hyperlink_base = text(9);
    // 0 lets the library stamp the time of writing.
    const wxDateTime created = properties.GetCreationTime();
    record.created = created.IsValid() ? ToTimeT(created) : 0;
    return workbook_set_properties(m_workbook, &record) == LXW_NO_ERROR;
}

wxXlsxError wxXlsxWorkbook::SetCustomProperty(const wxString& name, const wxString& value) {
    if (!m_workbook) return wxXLSX_ERROR_NULL_PARAMETER_IGNORED;
    const std::optional<std::string> name8 = LibraryText(name, TextUse::Markup);
    const std::optional<std::string> value8 = LibraryText(value, TextUse::Markup);
    if (!name8 || !value8) return wxXLSX_ERROR_OTHER;
    return FromLibraryError(workbook_set_custom_property_string(m_workbook, name8->c_str(), value8->c_str()));
}

wxXlsxError wxXlsxWorkbook::SetCustomProperty(const wxString& name, const wxDateTime& value) {
    if (!m_workbook) return wxXLSX_ERROR_NULL_PARAMETER_IGNORED;
    std::optional<lxw_datetime> date = aquaproject::spreadsheet::ToLibraryDate(value);
    const std::optional<std::string> name8 = LibraryText(name, TextUse::Markup);
    if (!date || !name8) return wxXLSX_ERROR_OTHER;
    return FromLibraryError(workbook_set_custom_property_datetime(m_workbook, name8->c_str(), &*date));
}

wxXlsxError wxXlsxWorkbook::SetCustomProperty(const wxString& name, int value) {
    if (!m_workbook) return wxXLSX_ERROR_NULL_PARAMETER_IGNORED;
    const std::optional<std::string> name8 = LibraryText(name, TextUse::Markup);
    if (!name8) return wxXLSX_ERROR_OTHER;
    return FromLibraryError(workbook_set_custom_property_integer(m_workbook, name8->c_str(), value));
}

wxXlsxError wxXlsxWorkbook::SetCustomProperty(const wxString& name, double value) {
    if (!m_workbook) return wxXLSX_ERROR_NULL_PARAMETER_IGNORED;
    const std::optional<std::string> name8 = LibraryText(name, TextUse::Markup);
    if (!name8) return wxXLSX_ERROR_OTHER;
    return FromLibraryError(workbook_set_custom_property_number(m_workbook, name8->c_str(), value));
}

wxXlsxError wxXlsxWorkbook::SetCustomProperty(const wxString& name, bool value) {
    if (!m_workbook) return wxXLSX_ERROR_NULL_PARAMETER_IGNORED;
    const std::optional<std::string> name8 = LibraryText(name, TextUse::Markup);
    if (!name8) return wxXLSX_ERROR_OTHER;
    return FromLibraryError(workbook_set_custom_property_boolean(m_workbook, name8->c_str(), value ? 1 : 0));
}

wxXlsxError wxXlsxWorkbook::SetCustomProperty(const wxString& name, const char* value) {
    return SetCustomProperty(name, value ? wxString::FromUTF8(value) : wxString());
}

wxXlsxError wxXlsxWorkbook::SetCustomProperty(const wxString& name, const wchar_t* value) {
    return SetCustomProperty(name, value ? wxString(value) : wxString());
}

wxXlsxError wxXlsxWorkbook::Close() {
    if (!m_workbook) return wxXLSX_ERROR_NULL_PARAMETER_IGNORED;
    m_book->open = false;
    lxw_workbook* workbook = std::exchange(m_workbook, nullptr);
    // A file needs a sheet: the library adds one itself to a workbook without
    // any, but goes on with none (and crashes) when it can't.
    if (m_draft && workbook->num_sheets == 0 && !workbook_add_worksheet(workbook, nullptr)) {
        lxw_workbook_free(workbook);
        return wxXLSX_ERROR_CREATING_TMPFILE;
    }
    // Every sheet's row file is closed with rowFiles unless the library closed it.
    std::vector<SheetRowFile> rowFiles = TakeRowFiles(workbook);
    if (!m_draft || !HandBackRowFiles(rowFiles)) {
        lxw_workbook_free(workbook);
        return m_draft ? wxXLSX_ERROR_MEMORY_MALLOC_FAILED : wxXLSX_ERROR_CREATING_XLSX_FILE;
    }
    // The library frees the workbook whatever the result; the row files it
    // did not close go with rowFiles.
    const wxXlsxError result = FromLibraryError(workbook_close(workbook));
    rowFiles.clear();
    // Gone with it, the temporary file too unless it was put in place.
    const std::unique_ptr<aquadata::FileReplacement> draft = std::move(m_draft);
    if (result != wxXLSX_NO_ERROR) return result;
    return draft->Commit() ? wxXLSX_NO_ERROR : wxXLSX_ERROR_CREATING_XLSX_FILE;
}

void wxXlsxWorkbook::AssembleXmlFile() {
    // The library writes this part into the file it assembles while closing;
    // before that it has no file and would write through a null stream.
    if (m_workbook && m_workbook->file) lxw_workbook_assemble_xml_file(m_workbook);
}

void wxXlsxWorkbook::SetDefaultXfIndices() {
    if (m_workbook) lxw_workbook_set_default_xf_indices(m_workbook);
}
