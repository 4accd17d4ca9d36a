#pragma once
// The example host's chart side of the resin chart viewer, shared with the
// GUI tests: it keeps the chart model, answers the viewer's events by
// reading the viewer and the catalogue, and hands the viewer a new chart.
//
// The curves (over the flow velocity v in m/h, for each parameter set):
//  - pressure drop in kPa/m: the resin's catalogue coefficient (kPa/m per
//    m/h at 20 degrees Celsius) times v, scaled by the viscosity relative to
//    water at 20 degrees Celsius: water's at the set's temperature, or the
//    set's own viscosity for another medium;
//  - bed expansion in %: the resin's bed-expansion law at v and the set's
//    temperature (water only; the medium choice is then off).
// A resin without a coefficient or law gives a chart without curves. A
// range the model refuses (start not below end, or a span too wide to be a
// number) is shown as the model keeps it and explained in the error log.
#include <aquagui/views/chart_viewer_panel.h>

#include <aquaproject/chart_viewer_model.h>

#include <wx/clntdata.h>

#include <memory>

namespace aquahost {

class ResinChartController : public wxClientData {
public:
    /// Takes the model's choices from the panel and shows the first chart.
    explicit ResinChartController(ChartViewerPanel& panel);

    /// Computes the curves anew and hands the panel the chart.
    void Redraw();
    const ChartViewerModel& GetModel() const { return *m_model; }

    /// The chart's size in pixels.
    static constexpr int kChartWidth = 720;
    static constexpr int kChartHeight = 420;

private:
    void OnStartValue();
    void OnEndValue();
    void OnDiagramType();
    void OnMedium();
    void OnSetParameter();
    void OnUpdateChart();
    void UseMediumPanel();

    ChartViewerPanel& m_panel;
    std::unique_ptr<ChartViewerModel> m_model;
};

/// A chart viewer on the catalogue's resins (diagram types "Pressure drop"
/// and "Bed expansion", media "Water" and "Other medium"), driven by a
/// controller that the panel owns.
ChartViewerPanel* MakeResinChartViewer(wxWindow* parent);

} // namespace aquahost
