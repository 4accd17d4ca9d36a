// The stand-in for an input panel that the configuration does not have.
#include "panel_registry.h"

#include <aquagui/compounds/panel_not_exist.h>

namespace {

const aquahost::PanelRegistration kPanel{{
    .name = "panel-not-exist",
    .title = "placeholder for a panel the configuration does not have",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        return new PanelNotExist(&project, parent, wxID_ANY, wxString());
    },
    .frameSize = {560, 300},
}};

} // namespace
