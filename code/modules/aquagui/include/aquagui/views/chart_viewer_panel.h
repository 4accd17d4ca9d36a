#pragma once
// The view of the resin chart viewer: the chart, the choice of resin,
// diagram type and medium, the abscissa range (m/h), three parameter sets
// (temperatures, or temperatures with viscosities) and the chart's export.
//
// The view is passive. Every user change posts one of the six event types
// below as a wxCommandEvent with the panel's window id to the panel itself
// (queued; it travels up through the parents like any command event). The
// chart side (the host, with the chart model) then reads the view through
// its Do operations, computes the curves and hands the view a chart to show
// (SetChart). The Do operations post none of the events. The abscissa values
// and the parameter sets are shown as stored (m/h, degrees Celsius, cP),
// whatever the display unit system. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>
#include <aquagui/views/chart.h>

#include <aquaproject/chart_viewer_model.h>
#include <aquashared/temperature.h>

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

class DvButton;
class DvUnitLabel;
class dvChoice;
class wxStaticText;

/// Enter (or the validator's Enter on leaving the field) in the start value.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, UIUpdateStartValue, wxCommandEvent);
/// The same for the end value.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, UIUpdateEndValue, wxCommandEvent);
/// A diagram type was chosen.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, UIUpdateDiagramType, wxCommandEvent);
/// A medium was chosen.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, UIUpdateMedium, wxCommandEvent);
/// Enter (or leaving the field) in any field of a parameter set.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, UIUpdateSetParameter, wxCommandEvent);
/// A resin was chosen, or the user-interface language changed.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, UICallbackUpdateChart, wxCommandEvent);

/// Gives a class template access to the class that derives from it.
template <class T>
class crtp {
protected:
    T& underlying() { return static_cast<T&>(*this); }
    const T& underlying() const { return static_cast<const T&>(*this); }
};

/// One parameter set of a chart: a water temperature, or the temperature and
/// viscosity of another medium.
using ChartSetParameter = std::variant<Temperature, std::tuple<Temperature, curve_calculations::Viscosity>>;

/// A logo of the image archive as a draw area: every pixel of the image
/// (opaque where the image has no alpha channel), then scaled to a height of
/// 70 pixels keeping its proportions (width truncated), interpolated and
/// softened with a blur of 1. An image that cannot be loaded gives an empty
/// area.
AQUAGUI_EXPORT chart::DrawArea LoadChartLogo(const wxString& name);

/// What the chart side keeps with the view: the chart shown (owned), the
/// product's and the maker's logo, and the colours of the charts.
template <class Panel>
class ChartViewerPanelI : public crtp<Panel> {
public:
    /// The logos in the image archive.
    static constexpr const char* kProductLogo = "/delvaris-logo.png";
    static constexpr const char* kMakerLogo = "/corvant-logo.png";
    /// What a chart without data shows in its plot area.
    static constexpr const char* kNoDataText = "No data available";
    static chart::TextStyle NoDataStyle() { return {wxS("Times New Roman"), 16, false, true, 0xF11A29}; }

    /// Shows `chart` and keeps it, destroying the one shown before; null
    /// shows none.
    void SetChart(std::unique_ptr<chart::LineChart> chart) {
        m_chart = std::move(chart);
        this->underlying().ShowChart(m_chart.get());
    }
    /// The chart shown; null until the chart side sets one.
    chart::LineChart* GetChart() const { return m_chart.get(); }

    const chart::DrawArea& GetProductLogo() const { return m_productLogo; }
    const chart::DrawArea& GetMakerLogo() const { return m_makerLogo; }
    /// Light grey, red, black.
    const std::vector<chart::Colour>& GetColours() const { return m_colours; }

protected:
    ChartViewerPanelI() : m_makerLogo(LoadChartLogo(kMakerLogo)), m_productLogo(LoadChartLogo(kProductLogo)) {}
    ~ChartViewerPanelI() = default;
    ChartViewerPanelI(const ChartViewerPanelI&) = delete;
    ChartViewerPanelI& operator=(const ChartViewerPanelI&) = delete;

private:
    std::unique_ptr<chart::LineChart> m_chart;
    chart::DrawArea m_makerLogo;
    chart::DrawArea m_productLogo;
    std::vector<chart::Colour> m_colours{0xCCCCCC, 0xF11A29, 0x000000};
};

class ChartViewerWaterParameterPdPanel;
class ChartViewerNonWaterParameterPdPanel;

class AQUAGUI_EXPORT ChartViewerPanel : public wxScrolled<wxPanel>, public ChartViewerPanelI<ChartViewerPanel> {
public:
    /// Items of a choice: (id, untranslated label).
    using Items = std::vector<std::pair<long, wxString>>;

    /// Window ids.
    enum : int { kStartValueId = 6001, kEndValueId = 6002, kExportId = 6006 };

    /// Each choice selects its first item; the range is 0 to 100 m/h; the
    /// water sets (10, 15 and 20 degrees Celsius) are shown. Export stays
    /// disabled until a chart is shown.
    ChartViewerPanel(const Items& diagramTypes, const Items& resins, const Items& media, wxWindow* parent,
                     wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~ChartViewerPanel() override;

    /// The id of the chosen item; std::out_of_range without a selection (an
    /// empty list).
    DIAGRAM_TYPE DoGetDiagramTypeSelection() const;
    MEDIUM DoGetMediumSelection() const;
    /// The untranslated label of the chosen resin, in UTF-8; std::out_of_range
    /// without a selection.
    std::string DoGetResinSelection() const;
    /// The range as last taken from the fields (m/h).
    double DoGetStartValue() const { return m_startValue; }
    double DoGetEndValue() const { return m_endValue; }
    /// Stores the value and shows every value again.
    void DoSetStartValue(double value);
    void DoSetEndValue(double value);
    /// Selects the medium item at that position (the value is an index, not
    /// an id); a position beyond the items clears the selection.
    void DoSetMediumSelection(MEDIUM medium) const;
    void DoEnableMediumSelection(bool enable) const;
    /// Shows the water sets and hides the other medium's.
    void DoUseTemperaturePanel();
    /// Shows the other medium's sets and hides the water sets.
    void DoUseViscosityAndTemperaturePanel();
    /// Medium 0 or diagram type 1: the three water temperatures; medium 1
    /// with diagram type 0: the three (temperature, viscosity) sets; else
    /// none. In set order, as last taken from the fields.
    std::vector<ChartSetParameter> DoGetSetParameter() const;
    /// Every label of the abscissa rows after the first two gets
    /// label + " " + n + ":" (n from 1), translated; as built there are only
    /// the two.
    void DoUpdateSetLabels(const wxString& label) const;
    /// Every unit label of the abscissa rows after the first two shows the
    /// text as it is; as built there are only the two.
    void DoUpdateSetUnits(const wxString& unit) const;
    /// Reports the message (UTF-8) through the toolkit's error log.
    void DoShowErrorMessage(const std::string& message) const;

    /// The range and every parameter set, between the fields and the values.
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    chart::ChartView* GetChartView() const { return m_chartViewer; }
    /// The panels of the parameter sets (their fields are their children).
    wxWindow* GetWaterParameterPanel() const;
    wxWindow* GetOtherMediumParameterPanel() const;

    /// The file types the export offers.
    static constexpr const char* kExportFileTypes =
        "png files (*.png)|*.png|JPG files(*.jpg; *.jpeg)|*.jpg;*.jpeg|BMP files(*.bmp)|*.bmp|GIF files(*.gif)|*.gif";

private:
    friend class ChartViewerPanelI<ChartViewerPanel>;

    void CreateControls(const Items& diagramTypes, const Items& resins, const Items& media);
    void BindEvents();
    void Post(wxEventType type);
    void ShowChart(chart::LineChart* chart);
    void OnChoice(wxCommandEvent& event, wxEventType type);
    void OnValueEnter(wxCommandEvent& event, wxEventType type);
    void OnSetParameterEnter(wxCommandEvent& event);
    void OnLocalize(wxCommandEvent& event);
    void OnExportChart(wxCommandEvent& event);

    chart::ChartView* m_chartViewer = nullptr;
    dvChoice* m_resinChoice = nullptr;
    dvChoice* m_diagramTypeChoice = nullptr;
    dvChoice* m_mediumChoice = nullptr;
    std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>> m_localizableControls;
    double m_startValue = 0.0;
    double m_endValue = 100.0;
    std::vector<wxStaticText*> m_labels;
    std::vector<DvUnitLabel*> m_units;
    /// Holds the two parameter panels below.
    wxPanel* m_parameterPanel = nullptr;
    ChartViewerWaterParameterPdPanel* m_waterPanel = nullptr;
    ChartViewerNonWaterParameterPdPanel* m_nonWaterPanel = nullptr;
    DvButton* m_exportButton = nullptr;
};
