#pragma once
// What the writer's classes share about the xlsx library.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/spreadsheet/xlsx_types.h>

#include <wx/defs.h>
#include <wx/string.h>

#include <cstddef>
#include <optional>
#include <string>

namespace aquaproject::spreadsheet {

/// Shared by a workbook and everything taken from it; cleared when the
/// library workbook is written or freed, after which no handle taken from
/// it may reach the library.
struct BookState {
    bool open = true;
};

/// The writer's value for a library error code (an lxw_error), by meaning.
AQUAPROJECT_EXPORT wxXlsxError FromLibraryError(int code);

/// How the library puts a text into the file.
enum class TextUse {
    /// Copied into an XML part as it is: every character must be one XML carries.
    Markup,
    /// A cell's text: the library writes the control characters XML can't
    /// carry in the spreadsheet format's own escaped form (_x0001_).
    Cell,
    /// Only compared or opened by the library, never written into the file
    /// (a sheet name looked up, the workbook's own file).
    Name,
};

/// The UTF-8 bytes the library gets for `text`; nullopt when the text would
/// not reach the file as it is: a NUL (the library's texts end there), a
/// lone surrogate or a value beyond U+10FFFF (no UTF-8 form, so the file
/// would not be UTF-8), or, unless `use` is Name, a character the file's XML
/// can't carry, which would leave a part no reader opens.
std::optional<std::string> LibraryText(const wxString& text, TextUse use);

/// The UTF-8 bytes of `text` with U+FFFD in place of each NUL and of each
/// character without a UTF-8 form.
std::string Utf8WithReplacements(const wxString& text);

/// The longest text (UTF-8 bytes) the library keeps in its fixed fields: a
/// format's font name and number format, a defined name and its formula.
/// It cuts anything longer, a character's bytes included.
inline constexpr std::size_t kLibraryFieldBytes = 127;

/// The spreadsheet format's paper number for a toolkit paper size; 0 (the
/// printer's default) for a size without one.
int PaperCode(wxPaperSize paper);

} // namespace aquaproject::spreadsheet
