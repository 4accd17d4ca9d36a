// The water-analysis panel on the ion-exchange test module's sample project
// (the example host's sample catalogue, the module loaded by the factory):
// created and shown with every detail of its feed water (target: under
// 100 ms), and one edit committed: the controls taken, the water normalised,
// the module's feed calculation run, the details shown again and the panel
// redrawn (target: under 50 ms).
//
// Needs a display: xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" build/bin/bench_water_analysis_panel
#include "bench_gui.h"
#include "bench_sample.h"
#include "host_frame.h"
#include "sample_data.h"

#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/water/water_analysis_panel.h>
#include <aquagui/widgets/dv_helpfileprovider.h>
#include <aquaproject/project.h>
#include <aquaproject/unit_system_manager.h>

#include <testsupport/paths.h>
#include <test_database.h>

#include <memory>
#include <string>

namespace {

using bench::QuietLogger;
using bench::SampleSetting;

constexpr int kOptions = WaterAnalysisOptions::ExtraIons | WaterAnalysisOptions::OsmoticPressure;

void CreateAndShowWaterAnalysisPanel(benchmark::State& state) {
    SampleSetting setting;
    QuietLogger logger;
    ProjectHandle project = aquahost::OpenSampleProject("IX", LoggerRef(logger));
    for (auto _ : state) {
        auto* frame = new aquahost::HostFrame("bench", wxSize(1240, 860));
        auto* panel = new WaterAnalysisPanel(project.get(), 1, kOptions, frame->GetPanelParent(), *setting.help);
        frame->SetPanel(panel, project.get());
        if (!bench::ShowAndWait(frame)) state.SkipWithError("the frame was not shown");
        benchmark::DoNotOptimize(panel->TdsOutput()->GetValue());
        state.PauseTiming();
        frame->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(CreateAndShowWaterAnalysisPanel)->Unit(benchmark::kMillisecond)->Iterations(20);

void CommitAnEdit(benchmark::State& state) {
    SampleSetting setting;
    QuietLogger logger;
    ProjectHandle project = aquahost::OpenSampleProject("IX", LoggerRef(logger));
    auto* frame = new aquahost::HostFrame("bench", wxSize(1240, 860));
    auto* panel = new WaterAnalysisPanel(project.get(), 1, kOptions, frame->GetPanelParent(), *setting.help);
    frame->SetPanel(panel, project.get());
    if (!bench::ShowAndWait(frame)) state.SkipWithError("the frame was not shown");
    DvTextCtrl* calcium = panel->IonInput("ca");
    int edit = 0;
    for (auto _ : state) {
        // A new calcium value as the user leaves it in the field, then Enter.
        calcium->ChangeValue(wxString::Format("%d", 60 + (edit++ % 40)));
        calcium->MarkDirty();
        wxCommandEvent enter(wxEVT_TEXT_ENTER, calcium->GetId());
        enter.SetEventObject(calcium);
        calcium->GetEventHandler()->ProcessEvent(enter);
        panel->Update();
        benchmark::DoNotOptimize(panel->SumCationsOutput()->GetValue());
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
BENCHMARK(CommitAnEdit)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv) { return bench::RunOnDisplay(argc, argv); }
