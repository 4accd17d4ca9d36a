// The compound editor on a user compound (calcium hydrogen carbonate), shown
// over the host's window; its formula is parsed against the catalogue's
// periodic system, so the derived values and the element list are filled.
#include "dialog_over_frame.h"
#include "panel_registry.h"

#include <aquadata/masterdatabase.h>
#include <aquagui/compounds/compound_editor.h>

#include <wx/intl.h>

#include <memory>
#include <optional>

namespace {

// The editor works on the caller's compound, which must outlive it: the
// host's one editor keeps it for the life of the process.
std::optional<Compound>& EditedCompound() {
    static std::optional<Compound> compound;
    return compound;
}

const aquahost::PanelRegistration kPanel{{
    .name = "compound-editor",
    .title = "compound editor (dialog over the window)",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project&) -> wxWindow* {
        auto parser = std::make_unique<ChemicalFormulaParser>(MasterDatabase::GetElementsFromPeriodicSystem());
        EditedCompound().emplace(std::move(parser), 7, "Calcium hydrogen carbonate", "Ca(HCO3)2", 6.35, 2, 2,
                                 Compound::WeakBase, Compound::Cation, "Hardness");
        auto* dialog = new CompoundEditorDialog(*EditedCompound(), wxGetTopLevelParent(parent), wxID_ANY,
                                                _("Compound editor"), wxDefaultPosition, wxSize(1200, 500),
                                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX);
        return aquahost::ShowDialogOverFrame(parent, dialog);
    },
    .frameSize = {1240, 600},
}};

} // namespace
