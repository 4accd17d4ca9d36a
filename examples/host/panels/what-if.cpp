// The what-if dialog on the ion-exchange sample project, shown over the
// host's window, with one search run as a user runs it: a value typed into
// the first row's "Enter value" cell.
#include "dialog_over_frame.h"
#include "panel_registry.h"

#include "../../../tests/aquagui/help_book_writer.h"

#include <aquagui/controls/image_loader.h>
#include <aquagui/views/what_if_dialog.h>
#include <aquagui/widgets/dv_helpfileprovider.h>

#include <wx/clntdata.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace {

// The searched row and the value entered in its target cell (the blend's
// TDS, mg/l in either unit system).
constexpr int kSearchRow = 0;
constexpr const char* kWantedValue = "700";

// A help book with the dialog's topic in a folder of its own, removed with
// the panel.
class HelpBook : public wxClientData {
public:
    HelpBook() : m_folder(std::filesystem::temp_directory_path() / ("aquahost-help-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_folder);
        if (!helpbook::WriteProductBook(m_folder / "delvaris6.htb", wxS("Example host")))
            throw std::runtime_error("the help book could not be written");
        provider = std::make_unique<DVHelpFileProvider>(m_folder.string(), std::string());
    }
    ~HelpBook() override {
        provider.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::unique_ptr<DVHelpFileProvider> provider;

private:
    std::filesystem::path m_folder;
};

// What a user does in the cell: opens its editor, types, leaves it.
void EnterValue(wxGrid* grid, int row, int col, const wxString& text) {
    grid->SetGridCursor(row, col);
    grid->EnableCellEditControl();
    // The grid hands out a reference of its own.
    const wxGridCellEditorPtr cell(grid->GetCellEditor(row, col));
    auto* editor = dynamic_cast<wxTextCtrl*>(cell->GetControl());
    if (editor != nullptr) editor->SetValue(text);
    grid->DisableCellEditControl();
}

const aquahost::PanelRegistration kPanel{{
    .name = "what-if",
    .title = "what-if dialog: which feed value gives the wanted blend (one search run)",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        ImageLoader::Init(wxString::FromUTF8(AQUA_DATA_DIR));
        auto* book = new HelpBook;
        auto* dialog = new WhatIfDialog(WhatIfGridPairLoader::GetTable(&project, "FEED", {}), &project,
                                        wxGetTopLevelParent(parent), wxID_ANY, wxS("What if"), *book->provider);
        wxWindow* panel = aquahost::ShowDialogOverFrame(parent, dialog);
        panel->SetClientObject(book);
        dialog->CallAfter([dialog] {
            EnterValue(dialog->GetGrid(), kSearchRow, 4, kWantedValue);
            std::printf("what-if: searched row %d for %s, status \"%s\"\n", kSearchRow, kWantedValue,
                        dialog->GetStatus().utf8_string().c_str());
        });
        return panel;
    },
    .frameSize = {740, 360},
}};

} // namespace
