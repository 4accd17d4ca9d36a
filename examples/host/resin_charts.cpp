/*
 * Turns the choices made in a chart viewer panel into curves over the flow velocity. Panel events
 * reach the controller's handlers, which copy the changed choice into a ChartViewerModel, show the
 * panel what the model kept, and then call Redraw. Redraw builds a complete new chart from the
 * model's state and the panel's parameter sets and hands it over, so a shown chart is not edited
 * in place. The constructor only creates the model and binds the handlers; MakeResinChartViewer
 * asks for the first drawing.
 */
#include "resin_charts.h"

#include <aquacommon/bed_expansion.h>
#include <aquashared/feed_medium.h>

#include <wx/log.h>
#include <wx/numformatter.h>
#include <wx/translation.h>

#include <exception>
#include <functional>
#include <string>
#include <variant>

namespace aquahost {

namespace {

// 61 points make 60 equal intervals with both ends included: a range of 0 to 60 m/h is sampled at
// every whole m/h.
constexpr int kPoints = 61;
constexpr int kLogoHeight = 35;
// One colour per parameter set, distinct in print as well.
constexpr chart::Colour kCurveColours[] = {0x1F5FAF, 0xF11A29, 0x2E8B2E};

// Water's dynamic viscosity in cP (the catalogue's water curve).
double WaterViscosity(const Temperature& temperature) {
    return ViscosityCalculator().Calculate({"FM_WATER", Temperature(0.0, TemperatureUnit::Celsius),
                                            Temperature(100.0, TemperatureUnit::Celsius), temperature});
}

// The denominator of both viscosity ratios in Redraw, computed once during static initialisation.
// Water at 20 °C therefore gets the ratio 1 and leaves the resin's coefficient unscaled.
const double kWaterViscosityAt20C = WaterViscosity(Temperature(20.0, TemperatureUnit::Celsius));

// At most three decimals, trailing zeros dropped: 20.0 becomes "20" and 1.25 stays "1.25" (with
// the locale's decimal sign). Passing the style explicitly also leaves out thousands separators.
wxString Number(double value) {
    return wxNumberFormatter::ToString(value, 3, wxNumberFormatter::Style_NoTrailingZeroes);
}

// A range in order that the model still refuses: its span is no number.
std::string TooWide() {
    return _("The range from the start value to the end value is too wide to draw.").utf8_string();
}

// The legend name and the curve of one parameter set.
struct Curve {
    wxString name;
    std::function<double(double)> value;
};

} // namespace

// The model starts from the panel's current choices, so both agree before the first event arrives.
ResinChartController::ResinChartController(ChartViewerPanel& panel) : m_panel(panel) {
    m_model = std::make_unique<ChartViewerModel>(panel.DoGetResinSelection(), panel.DoGetDiagramTypeSelection(),
                                                 panel.DoGetMediumSelection(), panel.DoGetStartValue(),
                                                 panel.DoGetEndValue());
    // No exception may leave a handler into the toolkit's loop.
    const auto bind = [&](const wxEventTypeTag<wxCommandEvent>& type, void (ResinChartController::*handler)(),
                          const char* name) {
        // The lambda copies the handler and its name because the locals of this constructor are
        // gone when an event arrives. It also keeps this, so the controller must live as long as
        // the panel can send events.
        panel.Bind(type, [this, handler, name](wxCommandEvent&) {
            try {
                (this->*handler)();
            } catch (const std::exception& e) {
                wxLogError(wxS("Exception in  ResinChartController::%s: %s"), name, wxString::FromUTF8(e.what()));
            }
        });
    };
    bind(UIUpdateStartValue, &ResinChartController::OnStartValue, "OnStartValue");
    bind(UIUpdateEndValue, &ResinChartController::OnEndValue, "OnEndValue");
    bind(UIUpdateDiagramType, &ResinChartController::OnDiagramType, "OnDiagramType");
    bind(UIUpdateMedium, &ResinChartController::OnMedium, "OnMedium");
    bind(UIUpdateSetParameter, &ResinChartController::OnSetParameter, "OnSetParameter");
    bind(UICallbackUpdateChart, &ResinChartController::OnUpdateChart, "OnUpdateChart");
}

void ResinChartController::OnStartValue() {
    const double wanted = m_panel.DoGetStartValue();
    m_model->DoSetStartValue(wanted);
    // Reading the value back is how a refusal is noticed. With an end value of 100 and 120 wanted,
    // the model keeps its own value, the panel is set back to that, and since 120 < 100 is false
    // the message is the one about order.
    if (m_model->DoGetStartValue() != wanted) {
        m_panel.DoSetStartValue(m_model->DoGetStartValue());
        m_panel.DoShowErrorMessage(wanted < m_model->DoGetEndValue()
                                       ? TooWide()
                                       : _("The start value must be less than the end value.").utf8_string());
    }
    Redraw();
}

void ResinChartController::OnEndValue() {
    const double wanted = m_panel.DoGetEndValue();
    m_model->DoSetEndValue(wanted);
    if (m_model->DoGetEndValue() != wanted) {
        m_panel.DoSetEndValue(m_model->DoGetEndValue());
        // The mirror of OnStartValue: a wanted end equal to the start fails this strict comparison
        // and gets the message about order, while a larger one that was still refused is reported
        // as too wide.
        m_panel.DoShowErrorMessage(wanted > m_model->DoGetStartValue()
                                       ? TooWide()
                                       : _("The end value must be greater than the start value.").utf8_string());
    }
    Redraw();
}

void ResinChartController::OnDiagramType() {
    m_model->DoSetDiagramType(m_panel.DoGetDiagramTypeSelection());
    // The bed-expansion law is one of water.
    const bool expansion = m_model->DoGetDiagramType() == DIAGRAM_BED_EXPANSION;
    // Panel and model are both set to water here, before UseMediumPanel reads the model. Going
    // back to pressure drop enables the choice again but leaves water selected.
    if (expansion) {
        m_panel.DoSetMediumSelection(MEDIUM_WATER);
        m_model->DoSetMediumType(MEDIUM_WATER);
    }
    m_panel.DoEnableMediumSelection(!expansion);
    UseMediumPanel();
    Redraw();
}

void ResinChartController::OnMedium() {
    m_model->DoSetMediumType(m_panel.DoGetMediumSelection());
    UseMediumPanel();
    Redraw();
}

// The model holds no parameter sets; Redraw fetches them from the panel, so there is nothing to
// copy first.
void ResinChartController::OnSetParameter() { Redraw(); }

void ResinChartController::OnUpdateChart() {
    // The only handler that passes the resin on. The others redraw with the resin the model
    // already has.
    m_model->DoSetResin(m_panel.DoGetResinSelection());
    Redraw();
}

// Decides by the model's medium, not the panel's, so callers must update the model first.
void ResinChartController::UseMediumPanel() {
    if (m_model->DoGetMediumType() == MEDIUM_WATER)
        m_panel.DoUseTemperaturePanel();
    else
        m_panel.DoUseViscosityAndTemperaturePanel();
}

void ResinChartController::Redraw() {
    auto picture = std::make_unique<chart::LineChart>(kChartWidth, kChartHeight);
    const std::string resin = m_model->DoGetResin();
    const bool pressureDrop = m_model->DoGetDiagramType() == DIAGRAM_PRESSURE_DROP;
    picture->SetTitle((pressureDrop ? _("Pressure drop") : _("Bed expansion")) + wxS(" - ") +
                      wxString::FromUTF8(resin.data(), resin.size()));
    picture->SetXAxis(_("Flow velocity") + wxS(" [m/h]"), m_model->DoGetStartValue(), m_model->DoGetEndValue());
    picture->SetYAxisTitle(pressureDrop ? _("Pressure drop") + wxS(" [kPa/m]") : _("Bed expansion") + wxS(" [%]"));
    // Takes the first of the panel's colours, so that list must not be empty.
    picture->SetGridColour(m_panel.GetColours().front());
    picture->SetNoDataText(wxGetTranslation(ChartViewerPanel::kNoDataText), ChartViewerPanel::NoDataStyle());
    picture->AddLogo(m_panel.GetProductLogo(), chart::Corner::TopLeft, kLogoHeight);
    picture->AddLogo(m_panel.GetMakerLogo(), chart::Corner::TopRight, kLogoHeight);

    // Covers the catalogue lookups as well as the evaluation of the curves, since the formulas run
    // only when the points are sampled below.
    try {
        std::vector<Curve> curves;
        const std::vector<ChartSetParameter> sets = m_panel.DoGetSetParameter();
        if (pressureDrop) {
            const double coefficient = m_model->DoGetPressureDropCoefficient(resin);
            // Without a positive coefficient no curve is added, and the chart falls back to its
            // no-data text.
            if (coefficient > 0.0)
                for (const ChartSetParameter& set : sets) {
                    if (const auto* t = std::get_if<Temperature>(&set)) {
                        // Example: a coefficient of 2 at 30 m/h gives 60 kPa/m at ratio 1, and 120
                        // kPa/m when the viscosity is twice that of water at 20 °C.
                        const double ratio = WaterViscosity(*t) / kWaterViscosityAt20C;
                        curves.push_back(
                            {Number(t->GetCelsius()) + wxS(" °C"), [=](double v) { return coefficient * v * ratio; }});
                    } else {
                        const auto& [temperature, viscosity] =
                            std::get<std::tuple<Temperature, curve_calculations::Viscosity>>(set);
                        // For another medium the entered viscosity alone sets the slope; the
                        // temperature only appears in the legend.
                        const double ratio = viscosity.value / kWaterViscosityAt20C;
                        curves.push_back(
                            {Number(temperature.GetCelsius()) + wxS(" °C, ") + Number(viscosity.value) + wxS(" cP"),
                             [=](double v) { return coefficient * v * ratio; }});
                    }
                }
        } else {
            // The law is held by reference, here and in the lambdas, so it must stay alive until
            // the sampling loop has finished.
            const BedExpansionI& law = m_model->DoGetBedExpansionCoefficient(resin).get();
            if (law.HasFormula())
                for (const ChartSetParameter& set : sets)
                    if (const auto* t = std::get_if<Temperature>(&set))
                        curves.push_back({Number(t->GetCelsius()) + wxS(" °C"),
                                          [&law, t = *t](double v) { return law.GetExpansion(v, t) * 100.0; }});
        }
        const double start = m_model->DoGetStartValue();
        const double end = m_model->DoGetEndValue();
        for (std::size_t i = 0; i < curves.size(); ++i) {
            // Colours repeat after the last one, so a fourth set is drawn in the first colour
            // again.
            chart::Series series{curves[i].name, kCurveColours[i % std::size(kCurveColours)], {}};
            for (int p = 0; p < kPoints; ++p) {
                // The double factor comes first, which keeps the division from being an integer
                // one. From 0 to 100, p = 30 gives 50 and p = 60 gives exactly the end value.
                const double v = start + (end - start) * p / (kPoints - 1);
                series.points.emplace_back(v, curves[i].value(v));
            }
            picture->AddSeries(std::move(series));
        }
    } catch (const std::exception& e) {
        m_panel.DoShowErrorMessage(e.what());
        // Drops the partly filled picture, so a failure shows an empty chart instead of some of
        // the curves. SetChart below runs in both cases.
        picture = std::make_unique<chart::LineChart>(kChartWidth, kChartHeight);
        picture->SetNoDataText(wxGetTranslation(ChartViewerPanel::kNoDataText), ChartViewerPanel::NoDataStyle());
    }
    m_panel.SetChart(std::move(picture));
}

ChartViewerPanel* MakeResinChartViewer(wxWindow* parent) {
    const ChartViewerPanel::Items diagramTypes = {{DIAGRAM_PRESSURE_DROP, wxS("Pressure drop")},
                                                  {DIAGRAM_BED_EXPANSION, wxS("Bed expansion")}};
    const ChartViewerPanel::Items media = {{MEDIUM_WATER, wxS("Water")}, {MEDIUM_OTHER, wxS("Other medium")}};
    // The model's resin list without a model: the chart model is made by the
    // controller from the panel's first choices.
    const ChartViewerModel names(std::string(), DIAGRAM_PRESSURE_DROP, MEDIUM_WATER, 0.0, 100.0);
    auto* panel = new ChartViewerPanel(diagramTypes, names.DoGetResins(), media, parent);
    auto* controller = new ResinChartController(*panel);
    // The panel takes ownership and deletes the controller with itself, which is why the
    // controller can safely keep a plain reference to the panel.
    panel->SetClientObject(controller);
    controller->Redraw();
    return panel;
}

} // namespace aquahost
