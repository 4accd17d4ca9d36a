// The ion-exchange plant overview on the sample project of the test module:
// the plant drawing of the image archive with the project's values.
#include "panel_registry.h"

#include <aquagui/iex/iex_plant_overview.h>

#include <wx/sizer.h>

#include <string>
#include <vector>

namespace {

/// What a module library adds to the overview: its sizer, status and
/// messages. The drawings stand one below the other.
class SamplePlantOverview : public iex::IEXPlantOverviewPanelImpl {
public:
    SamplePlantOverview(Project* project, wxWindow* parent)
        : IEXPlantOverviewPanelImpl(project, parent, wxString::FromUTF8(AQUA_DATA_DIR "/")) {
        Create();
    }

private:
    long GetPanelProjectStatus() const override { return 0; }
    void DoResetMessages() override {}
    std::vector<std::string> DoGetActiveMessages() const override { return {}; }
    wxSizer* DoCreateSvgPanelSizer() const override { return new wxBoxSizer(wxVERTICAL); }
};

const aquahost::PanelRegistration kPanel{{
    .name = "iex-plant-overview",
    .title = "ion exchange: plant overview",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* { return new SamplePlantOverview(&project, parent); },
    .frameSize = {600, 430},
}};

} // namespace
