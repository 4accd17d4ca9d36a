#pragma once
// The organics input panel with its controller on the sample project of the
// test ion-exchange module, in the example host's frame, as a module builds
// them: the project's feed medium is water at 20 °C (the first medium the
// sample catalogue offers a feed of organics), the organic substance and its
// amount are the project details "project/organics" and
// "project/organics.value". The medium box is reached through the panel:
// its controls by their window ids.
#include "gui_support.h"
#include "project_fixture.h"
#include "project_panel_fixture.h"

#include <aquagui/compounds/organics_input.h>

#include <aquadata/masterdatabase.h>
#include <aquaproject/iex_project.h>

#include <wx/choice.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace guitest {

class OrganicsPanelFixture : public ProjectPanelFixture {
protected:
    enum BoxId : int { kDensity = 6150, kTemperature = 6151, kUnit = 6152, kViscosity = 6153, kMedium = 6154 };
    enum UnitPosition : int { kKelvin = 0, kCelsius = 1, kFahrenheit = 2 };

    /// The catalogue's media for a feed of organics, in its order.
    static std::vector<DBObjects::FeedMedium> Media() { return MasterDatabase::GetFeedMediums("IX", "INPUT_ORGANICS"); }

    /// The record the controller makes of a catalogue medium at a temperature.
    static FeedMedium::Data Derived(const DBObjects::FeedMedium& row, const Temperature& temperature) {
        FeedMedium::Data record;
        record.id = row.rowid;
        record.key = row.id;
        record.name = row.name;
        record.minimumTemperature = Temperature(row.tempmin, TemperatureUnit::Celsius);
        record.maximumTemperature = Temperature(row.tempmax, TemperatureUnit::Celsius);
        record.temperature = temperature;
        record.temperatureUnit = temperature.GetUnit();
        record.previousTemperatureUnit = temperature.GetUnit();
        record.density = row.density;
        return FeedMedium(record, std::make_unique<ViscosityCalculator>(), nullptr).GetData();
    }

    /// The sample project with water at 20 °C stored, not marked changed.
    iex::IEXProject& CreateOrganicsProject() {
        iex::IEXProject& project = CreateIexProject();
        project.SaveFeedMediumToDetails(Derived(Media().at(0), Temperature(20.0, TemperatureUnit::Celsius)));
        project.SetChanged(false);
        return project;
    }

    /// Panel and controller as a module builds them, shown in the frame.
    OrganicsInputPanel* ShowOrganics(iex::IEXProject& project) {
        Frame()->SetSize(Frame()->FromDIP(wxSize(980, 240)));
        panel = ShowPanel(new OrganicsInputPanel(OrganicsDetail(project), ValueDetail(project), PanelParent(),
                                                 Frame()->GetStatusBar()),
                          project);
        controller = std::make_unique<OrganicsInputPanelController>(&project, panel);
        Settle();
        return panel;
    }

    static DetailData* OrganicsDetail(Project& project) {
        return project.FindDetail("project/organics", -1, -1, -1, -1);
    }
    static DetailData* ValueDetail(Project& project) {
        return project.FindDetail("project/organics.value", -1, -1, -1, -1);
    }
    static double ProjectValue(Project& project, const char* key) {
        return project.FindDetail(wxString::FromUTF8(key), -1, -1, -1, -1)->GetDoubleValue();
    }
    static std::string Document(iex::IEXProject& project) { return projecttest::DocumentOf(*project.GetProjectData()); }

    wxTextCtrl* Field(int id) const { return dynamic_cast<wxTextCtrl*>(panel->GetMediumBox()->FindWindow(id)); }
    wxChoice* Choice(int id) const { return dynamic_cast<wxChoice*>(panel->GetMediumBox()->FindWindow(id)); }

    /// The change events (id -1) the frame received since the panel was shown.
    size_t PanelChanges() const {
        size_t count = 0;
        for (int id : changeIds)
            if (id == -1) ++count;
        return count;
    }

    void TearDown() override {
        controller.reset();
        ProjectPanelFixture::TearDown();
    }

    OrganicsInputPanel* panel = nullptr;
    std::unique_ptr<OrganicsInputPanelController> controller;
};

} // namespace guitest
