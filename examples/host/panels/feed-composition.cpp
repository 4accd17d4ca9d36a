// The feed composition panel with its controller on the sample ion-exchange
// project: a few user compounds in the project database to choose from, and
// a feed of three of them in the project.
#include "panel_registry.h"

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>
#include <aquagui/compounds/feed_composition_controller.h>
#include <aquagui/compounds/feed_composition_panel.h>
#include <aquagui/controls/image_loader.h>
#include <aquaproject/feed_compound_data.h>
#include <aquaproject/iex_project.h>
#include <aquaproject/iex_project_data.h>
#include <aquashared/feed_composition.h>

#include <wx/frame.h>

#include <memory>
#include <vector>

namespace {

// name, formula, pKa, valency, common oxidation number, acid/base type,
// ionic charge, category
const DBObjects::Compound kUserCompounds[] = {
    {-1, "Na", "Sodium chloride", "NaCl", 0.0, 1, 1, 0, 0, "Salts"},
    {-1, "Ca", "Calcium carbonate", "CaCO3", 0.0, 2, 2, 0, 0, "Salts"},
    {-1, "H", "Sulfuric acid", "H2SO4", -3.0, 2, 1, 1, 1, "Acids"},
    {-1, "C", "Acetic acid", "C2H4O2", 4.76, 1, 4, 2, 1, "Acids"},
    {-1, "Na", "Sodium hydroxide", "NaOH", 0.0, 1, 1, 3, 2, "Bases"},
    {-1, "N", "Ammonia", "NH3", 9.25, 1, -3, 4, 2, "Bases"},
};

// Inserts a feed compound under the given id and copies the table row into its details, with meql
// as its concentration. A detail that the loaded group does not have is passed over without a
// message, so the compound can end up partly filled.
void AddFeedCompound(iex::IEXProject& project, long id, const DBObjects::Compound& compound, double meql) {
    FeedCompoundData* data = project.GetProjectData()->InsertFeedCompound(id);
    DetailList* details = data->GetDetails();
    // Has to come before the lookups below, which fill only details they find.
    details->LoadGroup(wxString::FromUTF8(project.GetModuleType()), wxS("feedcompound"));
    // Takes every value as text, which is why the whole numbers are formatted with %d first.
    auto set = [&](const wxChar* key, const wxString& value) {
        if (DetailData* detail = details->GetDetail(key)) detail->SetValueFromString(value);
    };
    set(wxS("feedcompound/name"), wxString::FromUTF8(compound.name));
    set(wxS("feedcompound/formula"), wxString::FromUTF8(compound.formula));
    set(wxS("feedcompound/category"), wxString::FromUTF8(compound.category));
    set(wxS("feedcompound/ioniccharge"), wxString::Format("%d", compound.ionicCharge));
    set(wxS("feedcompound/acid_base"), wxString::Format("%d", compound.conjugate));
    set(wxS("feedcompound/oxidationNrCommon"), wxString::Format("%d", compound.oxidationNrCommon));
    set(wxS("feedcompound/valency"), wxString::Format("%d", compound.valency));
    // The pKa and the concentration are set as numbers, so no decimal point has to survive a
    // conversion to text and back.
    if (DetailData* detail = details->GetDetail(wxS("feedcompound/pka"))) detail->SetValue(compound.pka);
    if (DetailData* detail = details->GetDetail(wxS("feedcompound/conc.meql"))) detail->SetValue(meql);
}

// The build runs in a fixed order: sample data first, then the reset of the changed mark, then the
// panel and last the controller that works on it.
const aquahost::PanelRegistration kPanel{{
    .name = "feed-composition",
    .title = "feed composition: medium, user compounds, feed and effluent grids",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        // Throws std::bad_cast if the project is not an ion-exchange one; the module type above
        // selects the sample project.
        auto& iexProject = dynamic_cast<iex::IEXProject&>(project);
        // The feed grid's delete icons.
        ImageLoader::Init(wxString::FromUTF8(AQUA_DATA_DIR));
        // Written on every build, unlike the feed below, which is filled only while it is empty.
        for (const DBObjects::Compound& compound : kUserCompounds) ProjectDatabase::InsertOrReplaceCompound(compound);
        // The ids 0 to 2 are fixed, so a project that already has feed compounds keeps them and
        // gets none added.
        if (iexProject.GetProjectData()->GetFeedCompounds().empty()) {
            // The compounds are picked by their place in the table: sodium chloride with 2.0,
            // calcium carbonate with 1.5 and sulfuric acid with 0.4. Reordering the table changes
            // this feed.
            AddFeedCompound(iexProject, 0, kUserCompounds[0], 2.0);
            AddFeedCompound(iexProject, 1, kUserCompounds[1], 1.5);
            AddFeedCompound(iexProject, 2, kUserCompounds[2], 0.4);
        }
        // The feed is water at 20 °C.
        const std::vector<DBObjects::FeedMedium> media =
            MasterDatabase::GetFeedMediums(project.GetModuleType(), "INPUT_FULL");
        // The test for an empty list comes first because front() needs an element. A stored id of
        // 0 counts as no medium yet; any other medium is left as it is.
        if (!media.empty() && project.LoadFeedMediumFromDetails().id == 0) {
            FeedMedium::Data water;
            // The names cross over here: the record's id is the row id, and its key is the row's
            // id.
            water.id = media.front().rowid;
            water.key = media.front().id;
            water.name = media.front().name;
            water.minimumTemperature = Temperature(media.front().tempmin, TemperatureUnit::Celsius);
            water.maximumTemperature = Temperature(media.front().tempmax, TemperatureUnit::Celsius);
            water.temperature = Temperature(20.0, TemperatureUnit::Celsius);
            water.density = media.front().density;
            // The medium exists only to hand out its data and is gone after this statement,
            // together with the calculator it was given.
            project.SaveFeedMediumToDetails(
                FeedMedium(water, std::make_unique<ViscosityCalculator>(), nullptr).GetData());
        }
        // Comes after the sample data is stored, so that filling it in does not leave the project
        // marked as changed.
        project.SetChanged(false);
        // Gives null when the top-level window is not a frame; the panel then gets no status bar.
        auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(parent));
        auto* panel = new FeedCompositionPanel(parent, wxID_ANY, frame != nullptr ? frame->GetStatusBar() : nullptr);
        // The controller lives as long as the panel, as a module keeps it.
        auto* controller = new FeedCompositionPanelController(&iexProject, std::make_unique<FeedComposition>(), panel);
        // Destroy events of child windows travel up to the panel as well. Without the comparison
        // the first child to go would delete the controller, and the next one would delete it
        // again.
        panel->Bind(wxEVT_DESTROY, [panel, controller](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == panel) delete controller;
            event.Skip();
        });
        return panel;
    },
    .frameSize = {1260, 900},
}};

} // namespace
