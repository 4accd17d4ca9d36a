// The regeneration mediums of the sample ion-exchange project's sequence.
#include "panel_registry.h"

#include <aquagui/iex/regeneration_mediums.h>

#include <aquaproject/iex_project.h>

namespace {

const aquahost::PanelRegistration kPanel{{
    .name = "regeneration-mediums",
    .title = "ion exchange: regeneration mediums and their volumes",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        // The reference cast throws std::bad_cast when the project is not an IEXProject, so the
        // panel can only open on ion-exchange projects. The parent window owns and destroys the
        // returned sub-panel.
        return new DVRegenerationMediumsSubpanel(&dynamic_cast<iex::IEXProject&>(project), parent);
    },
    .frameSize = {420, 300},
}};

} // namespace
