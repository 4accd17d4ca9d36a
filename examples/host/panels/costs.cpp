// The cost estimate of the ion-exchange test module's sample project.
#include "panel_registry.h"
#include "sample_costs_panel.h"

#include <aquaproject/iex_project.h>

namespace {

const aquahost::PanelRegistration kCosts{{
    .name = "costs",
    .title = "ion exchange: capital and operating costs with currency rates",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        return new aquahost::SampleCostsPanel(&dynamic_cast<iex::IEXProject&>(project), parent);
    },
    .frameSize = {1180, 860},
}};

} // namespace
