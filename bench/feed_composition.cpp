// The feed composition panel with its controller on the ion-exchange test
// module's sample project (the example host's sample catalogue, the module
// loaded by the factory), with a feed of 200 compounds:
//  - FillBothGrids: the composition shown, both grids refilled with the 200
//    rows (target: under 100 ms);
//  - OneEdit: one concentration typed into the feed grid and taken: the
//    controller recalculates the composition, refills both grids and saves
//    the project's details (target: under 100 ms).
//
// Needs a display: xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" build/bin/bench_feed_composition
#include "bench_gui.h"
#include "bench_sample.h"
#include "host_frame.h"
#include "sample_data.h"

#include <aquadata/masterdatabase.h>
#include <aquagui/compounds/feed_composition_controller.h>
#include <aquagui/compounds/feed_composition_panel.h>
#include <aquagui/controls/image_loader.h>
#include <aquaproject/feed_compound_data.h>
#include <aquaproject/iex_project.h>
#include <aquaproject/iex_project_data.h>
#include <aquaproject/unit_system_manager.h>
#include <aquashared/feed_composition.h>

#include <testsupport/paths.h>
#include <test_database.h>

#include <wx/grid.h>

#include <memory>
#include <string>

namespace {

constexpr int kCompounds = 200;

using bench::QuietLogger;
using bench::SampleSetting;

// Feed compounds 0 .. kCompounds-1 in the project: three kinds in turn.
void AddFeedCompounds(iex::IEXProject& project) {
    const char* const names[] = {"Calcium carbonate", "Acetic acid", "Water"};
    const char* const formulas[] = {"CaCO3", "C2H4O2", "H2O"};
    const char* const acidBase[] = {"0", "2", "0"};
    for (long id = 0; id < kCompounds; ++id) {
        DetailList* details = project.GetProjectData()->InsertFeedCompound(id)->GetDetails();
        details->LoadGroup(wxString::FromUTF8(project.GetModuleType()), wxS("feedcompound"));
        const int kind = static_cast<int>(id % 3);
        details->GetDetail(wxS("feedcompound/name"))->SetValue(wxString::Format("%s %ld", names[kind], id));
        details->GetDetail(wxS("feedcompound/formula"))->SetValue(wxString(formulas[kind]));
        details->GetDetail(wxS("feedcompound/acid_base"))->SetValueFromString(acidBase[kind]);
        details->GetDetail(wxS("feedcompound/pka"))->SetValue(4.76);
        details->GetDetail(wxS("feedcompound/conc.meql"))->SetValue(0.01 * static_cast<double>(id + 1));
    }
}

// A frame with the panel and its controller on the project.
struct Shown {
    Shown(iex::IEXProject& project, benchmark::State& state) {
        frame = new aquahost::HostFrame("bench", wxSize(1300, 900));
        panel = new FeedCompositionPanel(frame->GetPanelParent(), wxID_ANY, frame->GetStatusBar());
        controller =
            std::make_unique<FeedCompositionPanelController>(&project, std::make_unique<FeedComposition>(), panel);
        frame->SetPanel(panel, &project);
        if (!bench::ShowAndWait(frame)) state.SkipWithError("the frame was not shown");
        wxTheApp->ProcessPendingEvents();
    }
    ~Shown() {
        controller.reset();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    aquahost::HostFrame* frame = nullptr;
    FeedCompositionPanel* panel = nullptr;
    std::unique_ptr<FeedCompositionPanelController> controller;
};

void FillBothGrids(benchmark::State& state) {
    SampleSetting setting;
    QuietLogger logger;
    ProjectHandle handle = aquahost::OpenSampleProject("IX", LoggerRef(logger));
    auto& project = dynamic_cast<iex::IEXProject&>(*handle);
    AddFeedCompounds(project);
    Shown shown(project, state);
    const FeedComposition& composition = *shown.controller->GetComposition();
    if (shown.panel->GetFeedGrid()->GetNumberRows() != kCompounds) state.SkipWithError("the feed was not loaded");
    for (auto _ : state) {
        shown.panel->SetComposition(composition);
        shown.panel->Update();
        benchmark::DoNotOptimize(shown.panel->GetEffluentGrid()->GetNumberRows());
    }
}
BENCHMARK(FillBothGrids)->Unit(benchmark::kMillisecond)->Iterations(20);

void OneEdit(benchmark::State& state) {
    SampleSetting setting;
    QuietLogger logger;
    ProjectHandle handle = aquahost::OpenSampleProject("IX", LoggerRef(logger));
    auto& project = dynamic_cast<iex::IEXProject&>(*handle);
    AddFeedCompounds(project);
    Shown shown(project, state);
    wxGrid* grid = shown.panel->GetFeedGrid();
    int edit = 0;
    for (auto _ : state) {
        // A new meq/l value in row `edit`, as the grid's editor hands it over.
        const int row = edit++ % kCompounds;
        wxGridEvent changing(grid->GetId(), wxEVT_GRID_CELL_CHANGING, grid, row, 7);
        changing.SetString(wxString::Format("%d", 1 + edit % 7));
        grid->GetEventHandler()->ProcessEvent(changing);
        wxTheApp->ProcessPendingEvents();
        shown.panel->Update();
        benchmark::DoNotOptimize(grid->GetCellValue(row, 7));
    }
}
BENCHMARK(OneEdit)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) { return bench::RunOnDisplay(argc, argv); }
