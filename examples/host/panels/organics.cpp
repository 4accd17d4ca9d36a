// The organic load of the ion-exchange module's sample feed: its medium
// (water at 20 °C, with the density and viscosity the catalogue and the
// medium's curve give) and the organic substance with its amount.
#include "panel_registry.h"

#include <aquagui/compounds/organics_input.h>
#include <aquagui/controls/dv_events.h>

#include <aquadata/masterdatabase.h>
#include <aquaproject/project.h>

#include <wx/frame.h>

#include <memory>

namespace {

// The sample feed's medium: the first medium the catalogue offers a feed of
// organics, at 20 °C.
void StoreSampleMedium(Project& project) {
    const auto media = MasterDatabase::GetFeedMediums(project.GetModuleType(), "INPUT_ORGANICS");
    if (media.empty()) return;
    const DBObjects::FeedMedium& row = media.front();
    FeedMedium::Data record;
    record.id = row.rowid;
    record.key = row.id;
    record.name = row.name;
    record.minimumTemperature = Temperature(row.tempmin, TemperatureUnit::Celsius);
    record.maximumTemperature = Temperature(row.tempmax, TemperatureUnit::Celsius);
    record.temperature = Temperature(20.0, TemperatureUnit::Celsius);
    record.density = row.density;
    const FeedMedium medium(record, std::make_unique<ViscosityCalculator>(), std::make_unique<TemperatureConverter>());
    project.SaveFeedMediumToDetails(medium.GetData());
}

const aquahost::PanelRegistration kPanel{{
    .name = "organics",
    .title = "feed: medium and organics",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        StoreSampleMedium(project);
        project.SetChanged(false);
        auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(parent));
        auto* panel = new OrganicsInputPanel(project.FindDetail("project/organics", -1, -1, -1, -1),
                                             project.FindDetail("project/organics.value", -1, -1, -1, -1), parent,
                                             frame != nullptr ? frame->GetStatusBar() : nullptr);
        // The controller lives as long as the panel, as a module keeps it.
        auto* controller = new OrganicsInputPanelController(&project, panel);
        panel->Bind(wxEVT_DESTROY, [panel, controller](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == panel) delete controller;
            event.Skip();
        });
        // The module re-localises its input page when the display unit
        // system changes.
        panel->Localize(project.GetUnitSystemDisplay().utf8_string());
        panel->Bind(dvCHANGEUNITSYSTEM_EVENT, [panel, &project](wxCommandEvent& event) {
            panel->Localize(project.GetUnitSystemDisplay().utf8_string());
            panel->Layout();
            event.Skip();
        });
        return panel;
    },
    .frameSize = {980, 240},
}};

} // namespace
