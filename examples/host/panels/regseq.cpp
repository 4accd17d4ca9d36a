// The regeneration-sequence sub-panel with its controller on the sample
// ion-exchange project.
#include "panel_registry.h"

#include <aquagui/iex/regseq_controller.h>
#include <aquagui/iex/regseq_subpanel.h>

#include <aquaproject/iex_project.h>

namespace {

// The status a module gives its sequence panel.
constexpr int kSequenceStatus = 1;

const aquahost::PanelRegistration kPanel{{
    .name = "regseq",
    .title = "ion exchange: regeneration sequence",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        auto& iexProject = dynamic_cast<iex::IEXProject&>(project);
        auto* panel = new DVRegSeqSubPanel(&iexProject, parent, kSequenceStatus);
        // The controller lives as long as the panel, as a module keeps it.
        auto* controller = new DVRegSeqSubPanelController(panel, &iexProject);
        panel->Bind(wxEVT_DESTROY, [panel, controller](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == panel) delete controller;
            event.Skip();
        });
        return panel;
    },
    .frameSize = {1240, 560},
}};

} // namespace
