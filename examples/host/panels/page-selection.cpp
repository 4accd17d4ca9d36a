// The report page selection for a project of the reverse-osmosis module and
// an ultrafiltration module, shown over the host's window.
#include "dialog_over_frame.h"
#include "panel_registry.h"

#include <aquagui/views/page_selection_dialog.h>

namespace {

// The user's page level: pages above it are offered but not available.
constexpr int kLevel = 1;

const aquahost::PanelRegistration kPanel{{
    .name = "page-selection",
    .title = "report page selection (dialog over the window)",
    .moduleType = "RO",
    .build = [](wxWindow* parent, Project&) -> wxWindow* {
        auto* dialog = new PageSelectionDialog({{wxS("RO"), kLevel}, {wxS("UF"), kLevel}}, wxGetTopLevelParent(parent),
                                               wxID_ANY, wxS("Report pages"));
        return aquahost::ShowDialogOverFrame(parent, dialog);
    },
    .frameSize = {560, 560},
}};

} // namespace
