#pragma once
// What the writer's classes share about the xlsx library.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/spreadsheet/xlsx_types.h>

#include <wx/defs.h>

namespace aquaproject::spreadsheet {

/// Shared by a workbook and everything taken from it; cleared when the
/// library workbook is written or freed, after which no handle taken from
/// it may reach the library.
struct BookState {
    bool open = true;
};

/// The writer's value for a library error code (an lxw_error), by meaning.
AQUAPROJECT_EXPORT wxXlsxError FromLibraryError(int code);

/// The spreadsheet format's paper number for a toolkit paper size; 0 (the
/// printer's default) for a size without one.
int PaperCode(wxPaperSize paper);

} // namespace aquaproject::spreadsheet
