// The demonstration module panel on its own project, the host's default.
#include "demo_panel.h"
#include "panel_registry.h"

#include <aquagui/controls/dv_events.h>

#include <cstdio>
#include <string>

namespace {

// Returns the text by value; the c_str() taken from it in the printf call below stays valid until
// that call ends.
std::string IsoValue(demo::DemoProject& project, const wxString& key) {
    return project.Detail(key).GetValueAsString().utf8_string();
}

// Has no moduleType, which the registration accepts only because makeProject is given.
const aquahost::PanelRegistration kDemo{{
    .name = "demo",
    .title = "the demonstration module panel on its own project",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        // Throws std::bad_cast for another kind of project; makeProject below makes the matching
        // one.
        auto& demoProject = dynamic_cast<demo::DemoProject&>(project);
        // What the panel tells its host after each committed field.
        parent->Bind(dvCHANGE_EVENT, [&demoProject](wxCommandEvent& e) {
            // Events with another id print nothing but are still passed on.
            if (e.GetId() == -1)
                std::printf("  change: feed flow %s m3/h, permeate %s m3/h (ISO)\n",
                            IsoValue(demoProject, demo::keys::kFeedFlow).c_str(),
                            IsoValue(demoProject, demo::keys::kPermeateFlow).c_str());
            // Without this the event would end here and reach no further handler.
            e.Skip();
        });
        return new demo::DemoModulePanel(&demoProject, parent);
    },
    .makeProject = [](const LoggerRef& logger) { return ProjectHandle(new demo::DemoProject(logger)); },
}};

} // namespace
