// How much feed water the ion-exchange sample project's source delivers:
// source flow rate, running time, water volume and number of lines.
#include "panel_registry.h"

#include <aquagui/compounds/feed_water_flow.h>
#include <aquaproject/project.h>

#include <wx/sizer.h>

namespace {

const aquahost::PanelRegistration kPanel{{
    .name = "feed-water",
    .title = "feed water: flow rate, running time, volume, lines",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        // The panel keeps its own size; the host's window gets a plain
        // background around it.
        auto* page = new wxPanel(parent);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new FeedWaterSpecification(&project, 0, page), 0, wxALL, 10);
        page->SetSizer(sizer);
        return page;
    },
    .frameSize = {760, 260},
}};

} // namespace
