// The mixed-bed regeneration type, on two project details of the sample
// ion-exchange project.
#include "panel_registry.h"

#include <aquagui/iex/mb_regeneration_type.h>

#include <aquaproject/project.h>

namespace {

const aquahost::PanelRegistration kPanel{{
    .name = "mb-regeneration-type",
    .title = "mixed bed: regeneration type and neutralisation",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        return new MBRegenerationType(project.FindDetail("regeneration/mb.neutral", -1, -1, -1, -1),
                                      project.FindDetail("regeneration/mb.type", -1, -1, -1, -1), parent);
    },
    .frameSize = {640, 200},
}};

} // namespace
