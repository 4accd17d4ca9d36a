// The dilution of the regenerant of the sample ion-exchange project's first
// step, with the catalogue's regenerants to choose from.
#include "panel_registry.h"

#include <aquagui/iex/chemical_dilution.h>

#include <aquadata/masterdatabase.h>
#include <aquaproject/project.h>

namespace {

// Numbers the regenerants from 0 in the order the catalogue returns them: three rows get the ids
// 0, 1 and 2. An id is thus a position in this list, not a catalogue key, and no rows give an
// empty list.
DvChemicalDiliutionPanel::Choices Regenerants(const Project& project) {
    DvChemicalDiliutionPanel::Choices choices;
    long id = 0;
    for (const DBObjects::RinseChemical& regenerant : MasterDatabase::GetRegenerants(project.GetModuleType()))
        choices.emplace_back(id++, wxString::FromUTF8(regenerant.name));
    return choices;
}

const aquahost::PanelRegistration kPanel{{
    .name = "chemical-dilution",
    .title = "ion exchange: dilution of the regenerant",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        // One lookup for all nine details keeps their indexes the same, so the fields cannot end
        // up on different steps.
        const auto detail = [&project](const char* key) {
            return project.FindDetail(wxString::FromUTF8(key), 1, -1, -1, 1);
        };
        // The arguments go by position and share one type, so a swapped pair would still compile.
        return MakeRegenerationPanel(detail("stepcomp/rm"), detail("stepcomp/reg.spec"), detail("stepcomp/reg.conc"),
                                     detail("stepcomp/reg.progressive"), detail("stepcomp/reg.dil1"),
                                     detail("stepcomp/reg.portion1"), detail("stepcomp/reg.dil2"),
                                     detail("stepcomp/reg.portion2"), detail("stepcomp/reg.temp"), Regenerants(project),
                                     &project, parent);
    },
    .frameSize = {560, 380},
}};

} // namespace
