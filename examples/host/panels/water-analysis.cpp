// The water-analysis panel on feed 1 of the ion-exchange module's sample
// project, with the extra-ion rows and the osmotic pressure; the module's
// calculation balances the water and derives its free CO2 and summary.
#include "panel_registry.h"
#include "sample_data.h"

#include <aquagui/water/water_analysis_panel.h>
#include <aquagui/widgets/dv_helpfileprovider.h>
#include <aquaproject/project.h>

#include <wx/clntdata.h>

#include <memory>

namespace {

// The host's help provider for the panel's dialogs, kept by the panel's
// window and destroyed after it.
class HelpOfPanel : public wxClientData {
public:
    HelpOfPanel() : provider(aquahost::HelpFolder().string(), std::string()) {}
    DVHelpFileProvider provider;
};

const aquahost::PanelRegistration kPanel{{
    .name = "water-analysis",
    .title = "water analysis: ions, others, summary, balancing and CO2",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        // The sample feed with its free CO2 calculated by the module, beside
        // the sodium that balancing adds.
        if (DetailData* co2 = project.FindLiquidDetail("liquid/calculate.co2", 1)) co2->SetValue(true);
        project.Calculate();
        project.SetChanged(false);
        auto help = std::make_unique<HelpOfPanel>();
        auto* panel =
            new WaterAnalysisPanel(&project, 1, WaterAnalysisOptions::ExtraIons | WaterAnalysisOptions::OsmoticPressure,
                                   parent, help->provider);
        panel->SetClientObject(help.release());
        return panel;
    },
    .frameSize = {1420, 860},
}};

} // namespace
