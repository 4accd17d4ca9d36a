// The waste water of the sample ion-exchange project's first step: backwash
// and regeneration, the composition one cycle leaves and the regenerant.
#include "panel_registry.h"

#include <aquagui/iex/waste_water.h>

#include <aquaproject/project.h>

namespace {

const aquahost::PanelRegistration kPanel{{
    .name = "waste-water",
    .title = "ion exchange: waste-water volume and composition",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        const auto detail = [&project](const char* key) {
            return project.FindDetail(wxString::FromUTF8(key), 1, -1, -1, -1);
        };
        const std::vector<WasteData> entries = {
            {wxS("Backwash"), detail("step/ww.vol.bw"), detail("step/ww.q.bw")},
            {wxS("Regeneration"), detail("step/ww.vol.reg"), detail("step/ww.q.reg")},
        };
        return new DvWasteWaterAndComposition(&project, parent, entries, wxS("Composition of the waste water"), 1,
                                              kOneRegenerant);
    },
    .frameSize = {660, 560},
}};

} // namespace
