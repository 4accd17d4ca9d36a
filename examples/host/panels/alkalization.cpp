// The alkalization dialog over the host's window, on the sample project of
// the conditioning test module ("CP"): the feed water as the sample has it,
// dosed with the catalogue's first agent towards the stored target pH.
#include "dialog_over_frame.h"
#include "panel_registry.h"
#include "sample_data.h"

#include <aquagui/controls/image_loader.h>
#include <aquagui/water/alkalization_dialog.h>
#include <aquagui/widgets/dv_helpfileprovider.h>

#include <wx/clntdata.h>

#include <memory>

namespace {

// The host's help provider for the dialog's help button, kept by the frame's
// panel.
class HelpOfDialog : public wxClientData {
public:
    HelpOfDialog() : provider(aquahost::HelpFolder().string(), std::string()) {}
    DVHelpFileProvider provider;
};

const aquahost::PanelRegistration kPanel{{
    .name = "alkalization",
    .title = "alkalization of the feed water (dialog over the window)",
    .moduleType = "CP",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        // The help button's image comes from the host's image archive.
        ImageLoader::Init(wxString::FromUTF8(AQUA_DATA_DIR));
        auto help = std::make_unique<HelpOfDialog>();
        auto* dialog = new AlkalizationDialog(&project, wxGetTopLevelParent(parent), help->provider,
                                              AlkalizationDialog::kDialogId, wxS("Alkalization"));
        wxWindow* panel = aquahost::ShowDialogOverFrame(parent, dialog);
        panel->SetClientObject(help.release());
        return panel;
    },
    .frameSize = {900, 420},
}};

} // namespace
