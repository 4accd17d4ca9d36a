// Module panels on the screen: building and showing the demonstration panel
// with its details bound (target: shown with its values in under 100 ms),
// and one transfer of 1,000 bound details into the window and back.
//
// Needs a display: xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" build/bin/bench_module_panel
#include "aquagui_test_units.h"
#include "bench_gui.h"
#include "demo_panel.h"

#include <aquagui/controls/dv_modulepanelbase.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>
#include <aquaproject/detail_data.h>
#include <aquaproject/detail_list.h>
#include <aquaproject/project_data.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

// Times a panel from its creation until ShowAndWait has returned and the flow value has been read.
// The project is declared after the unit systems and the logger, so it is destroyed before them.
void CreateAndShowDemoPanel(benchmark::State& state) {
    guitest::UnitSystemsScope units;
    demo::SilentLogger logger;
    demo::DemoProject project{LoggerRef(logger)};
    for (auto _ : state) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(640, 720));
        auto* panel = new demo::DemoModulePanel(&project, frame);
        if (!bench::ShowAndWait(frame)) state.SkipWithError("the frame was not shown");
        benchmark::DoNotOptimize(panel->FlowCtrl()->GetValue());
        // Teardown stays out of the measured time. Destroy only schedules a frame for deletion;
        // ProcessIdle carries it out, so windows do not pile up over the 20 iterations.
        state.PauseTiming();
        frame->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(CreateAndShowDemoPanel)->Unit(benchmark::kMillisecond)->Iterations(20);

// A panel of `count` number fields, each bound to a detail of its own.
class ManyFieldsPanel : public ModulePanelBase {
public:
    ManyFieldsPanel(Project* project, wxWindow* parent, std::vector<DetailData*> details)
        : ModulePanelBase(project, parent), m_details(std::move(details)), m_values(m_details.size()) {
        // Must run in this constructor, not the base one: virtual calls reach the overrides below
        // only once the base part is built, and those need m_details and m_values filled.
        Create();
    }
    void ToWindow() { TransferDetailsToWindow(); }
    // The order matters: wxWindow's transfer runs the validators, which put the fields' contents
    // into m_values, and only then can the values go on to the details.
    bool FromWindow() {
        wxWindow::TransferDataFromWindow();
        return TransferDetailsFromWindow();
    }

private:
    long GetPanelProjectStatus() const override { return 1; }
    void DoResetProjectStatus() override {}
    void DoResetMessages() override {}
    void DoCreateControls() override {
        // 40 columns, so 1,000 fields make 25 rows.
        auto* grid = new wxGridSizer(40);
        for (size_t i = 0; i < m_details.size(); ++i) {
            m_fields.push_back(new DvTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(60, -1)));
            grid->Add(m_fields.back());
        }
        SetSizer(grid);
    }
    // Ties value i, field i and detail i together. The fields must already exist, and since
    // element addresses are handed out here and to the validators, m_values must not be resized
    // afterwards.
    void DoSetTransferDetails() override {
        for (size_t i = 0; i < m_details.size(); ++i)
            AddTransfer(TransferDetail(TransferFlags::FromWindow | TransferFlags::MarksChanged, &m_values[i],
                                       m_fields[i], m_details[i]));
    }
    void DoSetValidators() override {
        // Infinite limits, so no bound value can be rejected as out of range.
        const double inf = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < m_fields.size(); ++i)
            m_fields[i]->SetValidator(
                DoubleValidator(&m_values[i], DvTextCtrlFormat::Fixed, 3, ValidatorFlags::TrimZeros, -inf, inf, 0.0));
    }
    void DoBindEvents() override {}
    void DoPrepare() override {}
    void DoUpdateUnits() override {}
    void DoLocalize() override {}
    void DoUpdateValues() override {}
    void DoConnectDvTextCtrlsToStatusbar() override {}
    void DoSendVisualizeMessageEvent() override {}

    // Keep this declared before m_values, whose initializer takes its size from it.
    std::vector<DetailData*> m_details;
    std::vector<double> m_values;
    std::vector<DvTextCtrl*> m_fields;
};

void TransferThousandDetails(benchmark::State& state) {
    guitest::UnitSystemsScope units;
    demo::SilentLogger logger;
    demo::DemoProject project{LoggerRef(logger)};
    project.ChangeUnitSystemDisplay(wxS("us"));
    DetailList& list = *project.GetProjectData()->GetDetails();
    std::vector<DetailData*> details;
    // Flows and pressures alternate: detail 0 is 10 m3/h, detail 1 is 11 kPa, detail 999 is 1009
    // kPa. The numbered key keeps each one separate in the list.
    for (int i = 0; i < 1000; ++i) {
        const wxString key = wxString::Format("bench/value.%d", i);
        list.AddDetail(key, guitest::MakeDoubleDetail("value", i % 2 == 0 ? "m3/h" : "kPa", 10.0 + i));
        details.push_back(list.GetDetail(key));
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 900));
    auto* panel = new ManyFieldsPanel(&project, frame, details);
    bench::ShowAndWait(frame);
    for (auto _ : state) {
        panel->ToWindow();
        benchmark::DoNotOptimize(panel->FromWindow());
    }
    // The panel holds pointers to the project and its details, so it has to be really deleted, by
    // ProcessIdle, before the project goes out of scope.
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
BENCHMARK(TransferThousandDetails)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) { return bench::RunOnDisplay(argc, argv); }
