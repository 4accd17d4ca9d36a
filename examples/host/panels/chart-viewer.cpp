// The resin chart viewer with the host's chart side: the catalogue's resins,
// their pressure drop and bed expansion over the flow velocity.
#include "panel_registry.h"
#include "resin_charts.h"

#include <aquagui/controls/image_loader.h>

namespace {

const aquahost::PanelRegistration kPanel{{
    .name = "chart-viewer",
    .title = "resin chart viewer: pressure drop and bed expansion of the catalogue's resins",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project&) -> wxWindow* {
        // The logos are in the image archive of the host's data.
        ImageLoader::Init(wxString::FromUTF8(AQUA_DATA_DIR));
        return aquahost::MakeResinChartViewer(parent);
    },
    .frameSize = {800, 860},
}};

} // namespace
