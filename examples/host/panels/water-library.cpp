// The water library over the host's window: the catalogue's waters and one
// water of the user's own library (the host builds the project database empty
// on every run, so the panel files one there), with the user's water selected
// and its analysis shown.
#include "dialog_over_frame.h"
#include "panel_registry.h"

#include <aquadata/projectdatabase.h>
#include <aquagui/water/water_library_dialog.h>
#include <aquaproject/project.h>

#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <vector>

namespace {

// A well of the user's in Cologne, as a save of a feed water stores it.
void FileUserWater() {
    if (ProjectDatabase::WaterLib_GetUserCountry("Germany").id != -1) return;
    const int country = ProjectDatabase::GetNextWaterLibCountryId();
    if (!ProjectDatabase::WaterLib_SaveUserCountry(country, "Germany")) return;
    const std::vector<DBObjects::WaterLibAttr> analysis = {
        {0, "liquid/na.orig", "Sodium", "45.2", "mg/l"},       {0, "liquid/ca.orig", "Calcium", "102.4", "mg/l"},
        {0, "liquid/cl.orig", "Chloride", "88.65", "mg/l"},    {0, "liquid/ph", "pH", "7.35", ""},
        {0, "liquid/temp", "Temperature", "11.5", "°C"},       {0, "liquid/water.type", "", "GW", ""},
        {0, "liquid/comments", "", "Raw water of well 2", ""}, {0, "liquid/sampling.date", "", "2024-09-02", ""},
    };
    ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(country, "Köln", "Well 2", analysis);
}

// The last country of the tree (the user's) and its first water.
void SelectUserWater(WaterLibDialog* dialog) {
    wxTreeCtrl* tree = dialog->Tree();
    wxTreeItemId category = tree->GetLastChild(tree->GetRootItem());
    if (!category.IsOk()) return;
    const wxTreeItemId country = tree->GetLastChild(category);
    if (!country.IsOk()) return;
    tree->SelectItem(country);
    if (dialog->WaterList()->GetItemCount() == 0) return;
    dialog->WaterList()->Select(0);
}

const aquahost::PanelRegistration kPanel{{
    .name = "water-library",
    .title = "water library (dialog over the window)",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        FileUserWater();
        auto* dialog = new WaterLibDialog(project.GetLogger(), wxGetTopLevelParent(parent));
        SelectUserWater(dialog);
        return aquahost::ShowDialogOverFrame(parent, dialog);
    },
    .frameSize = {760, 860},
}};

} // namespace
