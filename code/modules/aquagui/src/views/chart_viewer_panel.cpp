/*
 * Builds the chart page: the chart, the choices for resin, diagram type and medium, the abscissa
 * range, two parameter panels of which one is shown, and the export button. Validators tie the
 * fields to members, and the two transfer methods move the values for the page and both parameter
 * panels together. User input leaves the page as queued events that carry no values, so whoever
 * receives one has to read the state back from the panel. A finished chart comes in through
 * ShowChart, which also decides whether export is possible. The controls have to exist before
 * events are bound or data is transferred, because both steps use their pointers.
 */
#include <aquagui/views/chart_viewer_panel.h>

#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>
#include <aquagui/controls/image_loader.h>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/translation.h>

#include <stdexcept>

// These events carry only their type, the panel's id and the panel as event object (see Post). The
// new value itself has to be fetched from the panel.
wxDEFINE_EVENT(UIUpdateStartValue, wxCommandEvent);
wxDEFINE_EVENT(UIUpdateEndValue, wxCommandEvent);
wxDEFINE_EVENT(UIUpdateDiagramType, wxCommandEvent);
wxDEFINE_EVENT(UIUpdateMedium, wxCommandEvent);
wxDEFINE_EVENT(UIUpdateSetParameter, wxCommandEvent);
wxDEFINE_EVENT(UICallbackUpdateChart, wxCommandEvent);

namespace {

constexpr int kBorder = 3;
// Logos are scaled to this height in pixels; their width follows from the picture's proportions.
constexpr int kLogoHeight = 70;
// Validator flags of the fields: the abscissa only formats; a temperature
// is clamped to 0 .. 100 degrees Celsius, a viscosity to 0 and above.
constexpr int kRangeFlags = ValidatorFlags::TrimZeros;
constexpr int kTemperatureFlags =
    ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum | ValidatorFlags::Clamp | ValidatorFlags::TrimZeros;
constexpr int kViscosityFlags = ValidatorFlags::BelowMinimum | ValidatorFlags::Clamp | ValidatorFlags::TrimZeros;

Temperature Celsius(double value) { return {value, TemperatureUnit::Celsius}; }

// The validator works on the caller's Temperature through this pointer, so the object must keep
// its address for as long as the field exists.
TemperatureValidator MakeTemperatureValidator(Temperature* value) {
    return TemperatureValidator(value, DvTextCtrlFormat::Automatic, 6, kTemperatureFlags, Celsius(0.0), Celsius(100.0),
                                Celsius(0.0));
}

// One row of fields: label (right-aligned), field and unit, each with a
// border of 3 in the sizer.
struct Row {
    // The three pointers do not own anything: the controls are children of the parent window,
    // which destroys them.
    DvStaticText* label;
    DvTextCtrl* field;
    DvUnitLabel* unit;
};

// Adds exactly three cells to the sizer. The column counts of the grids below are built on that
// number, so a fourth cell here would shift every following row.
Row AddRow(wxWindow* parent, wxSizer* sizer, const wxString& label, int id, const wxValidator& validator,
           const wxString& unit) {
    Row row{};
    row.label = new DvStaticText(parent, wxID_ANY, label);
    sizer->Add(row.label, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // The width of 80 is scaled to the display's resolution; the height of -1 leaves the choice to
    // the control.
    row.field =
        new DvTextCtrl(parent, id, wxString(), wxDefaultPosition, parent->FromDIP(wxSize(80, -1)), 0, validator);
    sizer->Add(row.field, 0, wxALIGN_CENTER | wxALL, kBorder);
    // The values are shown as stored, so the unit is always the ISO one.
    row.unit = new DvUnitLabel(parent, unit, false, false, wxString(), wxID_STATIC);
    sizer->Add(row.unit, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return row;
}

// `n` counts from 1, as the user sees it: "Temperature" and 1 give "Temperature 1:".
wxString RowLabel(const char* what, std::size_t n) { return wxString::Format(wxS("%s %zu:"), what, n); }

template <class Ctrl>
void Keep(std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>>& list, Ctrl* ctrl) {
    // The wrapper gives controls of different types one common interface, so labels and buttons
    // can stand in the same list and be localized in one loop.
    list.push_back(std::make_shared<LocalizeableCtrl::ContCtrl<Ctrl*>>(ctrl));
}

void LocalizeAll(const std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>>& list) {
    for (const auto& ctrl : list) ctrl->Localize(std::string());
}

} // namespace

// ---------------------------------------------------------------------------
// Parameter panels

class ChartViewerWaterParameterPdPanel : public wxPanel {
public:
    // The sets are filled in the initializer list, before the body passes the addresses of the
    // elements to the validators.
    explicit ChartViewerWaterParameterPdPanel(wxWindow* parent)
        : wxPanel(parent, wxID_ANY), m_sets{Celsius(10.0), Celsius(15.0), Celsius(20.0)} {
        // Six columns: the three cells of AddRow and the three spacers added after them.
        auto* grid = new wxFlexGridSizer(6, kBorder, kBorder);
        for (std::size_t n = 1; n <= m_sets.size(); ++n) {
            const Row row = AddRow(this, grid, RowLabel("Temperature", n), wxID_ANY,
                                   MakeTemperatureValidator(&m_sets[n - 1]), wxS("°C"));
            Keep(m_localizableControls, row.label);
            // Fills the row up to six cells. Without the spacers the next label would continue on
            // the same line in the fourth column.
            for (int i = 0; i < 3; ++i) grid->AddSpacer(kBorder);
        }
        SetSizer(grid);
    }
    ~ChartViewerWaterParameterPdPanel() override = default;

    // Returns the stored sets, not the text in the fields: what was typed counts once
    // TransferDataFromWindow has run on this panel.
    const std::vector<Temperature>& GetSets() const { return m_sets; }
    void Localize() const { LocalizeAll(m_localizableControls); }

private:
    // Three sets, never resized: the validators keep pointers into it.
    std::vector<Temperature> m_sets;
    std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>> m_localizableControls;
};

// Pairs a viscosity with a temperature for media other than water. The tuple holds the temperature
// first, while the row on screen shows the viscosity first, so the indices of std::get run against
// the visual order.
class ChartViewerNonWaterParameterPdPanel : public wxPanel {
public:
    using Set = std::tuple<Temperature, curve_calculations::Viscosity>;

    explicit ChartViewerNonWaterParameterPdPanel(wxWindow* parent)
        : wxPanel(parent, wxID_ANY),
          m_sets{Set{Celsius(10.0), {20.0}}, Set{Celsius(15.0), {20.0}}, Set{Celsius(20.0), {20.0}}} {
        // Seven columns: three cells for the viscosity, one spacer and three cells for the
        // temperature, so each set takes one line.
        auto* grid = new wxFlexGridSizer(7, kBorder, kBorder);
        for (std::size_t n = 1; n <= m_sets.size(); ++n) {
            // This has to be a reference: the validators get addresses inside the set, and those
            // of a local copy would dangle after this pass of the loop.
            Set& set = m_sets[n - 1];
            const Row viscosity = AddRow(this, grid, RowLabel("Viscosity", n), wxID_ANY,
                                         DoubleValidator(&std::get<1>(set).value, DvTextCtrlFormat::Automatic, 6,
                                                         kViscosityFlags, 0.0, 999999.0, 0.0),
                                         wxS("cP"));
            grid->AddSpacer(30);
            const Row temperature = AddRow(this, grid, RowLabel("Temperature", n), wxID_ANY,
                                           MakeTemperatureValidator(&std::get<0>(set)), wxS("°C"));
            for (const Row& row : {viscosity, temperature}) Keep(m_localizableControls, row.label);
        }
        SetSizer(grid);
    }
    ~ChartViewerNonWaterParameterPdPanel() override = default;

    const std::vector<Set>& GetSets() const { return m_sets; }
    void Localize() const { LocalizeAll(m_localizableControls); }

private:
    // Three sets, never resized: the validators keep pointers into it.
    std::vector<Set> m_sets;
    std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>> m_localizableControls;
};

// ---------------------------------------------------------------------------
// Logos

chart::DrawArea LoadChartLogo(const wxString& name) {
    // Stays as constructed when the picture can't be loaded, so a caller gets an empty area and no
    // error.
    chart::DrawArea area;
    const wxImage image = ImageLoader::LoadImageResource(name);
    // A missing logo would give a zero height to scale by.
    if (!image.IsOk() || image.GetWidth() < 1 || image.GetHeight() < 1) return area;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    area.SetSize(width, height, 0xFFFFFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The chart side counts transparency where wxImage counts opacity, hence the inversion
            // below. An opaque red pixel (alpha 255) becomes 0x00FF0000, a fully transparent one
            // gets 0xFF in the top byte. Pictures without an alpha channel count as opaque.
            const chart::Colour alpha = image.HasAlpha() ? image.GetAlpha(x, y) : 255u;
            area.SetPixel(x, y,
                          ((255u - alpha) << 24) | (chart::Colour{image.GetRed(x, y)} << 16) |
                              (chart::Colour{image.GetGreen(x, y)} << 8) | chart::Colour{image.GetBlue(x, y)});
        }
    // The division is done in floating point, as 70 / 140 in integers would be 0. A picture of 200
    // x 140 pixels gets the factor 0.5 and becomes 100 x 70.
    const int scaledWidth = static_cast<int>(static_cast<double>(kLogoHeight) / height * width);
    area.Resize(scaledWidth, kLogoHeight, chart::ResizeFilter::Linear, 1.0);
    return area;
}

// ---------------------------------------------------------------------------
// ChartViewerPanel

ChartViewerPanel::ChartViewerPanel(const Items& diagramTypes, const Items& resins, const Items& media, wxWindow* parent,
                                   wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxScrolled<wxPanel>(parent, id, pos, size, style) {
    // Has to come first: BindEvents and TransferDataToWindow use the choices and panels created
    // here without checking them for null.
    CreateControls(diagramTypes, resins, media);
    BindEvents();
    TransferDataToWindow();
    // A scrolled window scrolls only once it has a scroll rate; here one step is one pixel in both
    // directions.
    SetScrollRate(1, 1);
}

bool ChartViewerPanel::TransferDataToWindow() {
    // The fields of the parameter sets sit on panels of their own.
    const bool own = wxScrolled<wxPanel>::TransferDataToWindow();
    // Each result is stored before the three are combined. Chaining the calls with && would skip
    // the remaining panels after the first failure and leave their fields out of date.
    const bool water = m_waterPanel->TransferDataToWindow();
    const bool other = m_nonWaterPanel->TransferDataToWindow();
    return own && water && other;
}

// The way back from the fields to m_startValue, m_endValue and the parameter sets. As above, a
// failure on one panel does not keep the others from being read.
bool ChartViewerPanel::TransferDataFromWindow() {
    const bool own = wxScrolled<wxPanel>::TransferDataFromWindow();
    const bool water = m_waterPanel->TransferDataFromWindow();
    const bool other = m_nonWaterPanel->TransferDataFromWindow();
    return own && water && other;
}

ChartViewerPanel::~ChartViewerPanel() = default;

// Creates the controls from top to bottom in the order they appear. Every control with a text to
// translate is also put into m_localizableControls, since OnLocalize reaches only what is listed
// there or called by name.
void ChartViewerPanel::CreateControls(const Items& diagramTypes, const Items& resins, const Items& media) {
    auto* chartBox = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Chart"));
    m_chartViewer = new chart::ChartView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    chartBox->Add(m_chartViewer, 0, wxEXPAND);
    chartBox->AddSpacer(20);

    auto* selectionBox = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Selection"));
    auto* selection = new wxFlexGridSizer(4, kBorder, kBorder);
    // Adds a label and a choice, two of the grid's four columns, so two choices share a line and
    // the third starts the next one. The choice is returned because the caller keeps it in a
    // member.
    const auto addChoice = [&](const char* label, const Items& items) {
        auto* text = new DvStaticText(this, wxID_ANY, label, wxS(":"));
        Keep(m_localizableControls, text);
        selection->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        auto* choice = new dvChoice(items, this, wxID_ANY);
        // Preselects the first entry; an empty list has no entry 0 and stays without a selection.
        if (!items.empty()) choice->SetSelection(0);
        selection->Add(choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        return choice;
    };
    m_resinChoice = addChoice("Resin", resins);
    m_diagramTypeChoice = addChoice("Diagram Type", diagramTypes);
    m_mediumChoice = addChoice("Medium", media);
    selectionBox->Add(selection);
    chartBox->Add(selectionBox, 0, wxEXPAND);

    auto* rangeBox = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Abscissa range"));
    // Seven columns again: start row, spacer and end row stand on one line.
    auto* range = new wxFlexGridSizer(7, kBorder, kBorder);
    // `value` points to a member of this panel, which therefore lives as long as the field bound
    // to it.
    const auto addRangeRow = [&](const char* label, int id, double* value) {
        const Row row =
            AddRow(this, range, label, id,
                   DoubleValidator(value, DvTextCtrlFormat::Automatic, 6, kRangeFlags, 0.0, 999999.0, 0.0), wxS("m/h"));
        Keep(m_localizableControls, row.label);
        m_labels.push_back(row.label);
        m_units.push_back(row.unit);
    };
    addRangeRow("Start value:", kStartValueId, &m_startValue);
    range->AddSpacer(40);
    addRangeRow("End value:", kEndValueId, &m_endValue);
    rangeBox->Add(range);
    chartBox->Add(rangeBox, 0, wxEXPAND);

    auto* parameterBox = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Parameter"));
    // One of the two parameter panels is hidden at any time. They sit on a
    // panel of their own: the toolkit moves every child of a scrolled window
    // when it scrolls, and moving a hidden one fails an assertion of the
    // graphics library.
    m_parameterPanel = new wxPanel(this);
    auto* parameters = new wxBoxSizer(wxVERTICAL);
    m_waterPanel = new ChartViewerWaterParameterPdPanel(m_parameterPanel);
    m_nonWaterPanel = new ChartViewerNonWaterParameterPdPanel(m_parameterPanel);
    parameters->Add(m_waterPanel);
    parameters->Add(m_nonWaterPanel);
    // The page starts with the temperature panel. DoUseTemperaturePanel and
    // DoUseViscosityAndTemperaturePanel swap the two later.
    m_nonWaterPanel->Hide();
    m_parameterPanel->SetSizer(parameters);
    parameterBox->Add(m_parameterPanel);
    chartBox->Add(parameterBox, 0, wxEXPAND);

    auto* exportBox = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Export"));
    m_exportButton = new DvButton(this, kExportId, wxS("Export Chart"));
    Keep(m_localizableControls, m_exportButton);
    // Nothing to export until the chart side shows a chart.
    m_exportButton->Disable();
    exportBox->Add(m_exportButton);
    chartBox->Add(exportBox, 0, wxEXPAND);

    SetSizer(chartBox);

    // Rejected entries are explained in the frame's status bar.
    if (auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(this)); frame != nullptr && frame->GetStatusBar())
        for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(m_waterPanel),
                                 static_cast<wxWindow*>(m_nonWaterPanel)})
            for (wxWindow* child : window->GetChildren())
                if (auto* field = dynamic_cast<DvTextCtrl*>(child)) field->SetStatusBar(frame->GetStatusBar());
}

// Links each control to the event it causes. The diagram type and the medium have events of their
// own, while a new resin asks for a new chart directly.
void ChartViewerPanel::BindEvents() {
    m_diagramTypeChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { OnChoice(e, UIUpdateDiagramType); });
    m_mediumChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { OnChoice(e, UIUpdateMedium); });
    m_resinChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { OnChoice(e, UICallbackUpdateChart); });
    // Enter in a field is a command event that travels up to this panel, where the id tells the
    // start field from the end field.
    Bind(
        wxEVT_TEXT_ENTER, [this](wxCommandEvent& e) { OnValueEnter(e, UIUpdateStartValue); }, kStartValueId);
    Bind(
        wxEVT_TEXT_ENTER, [this](wxCommandEvent& e) { OnValueEnter(e, UIUpdateEndValue); }, kEndValueId);
    // The fields of the sets have automatic ids, so they are recognized by the panel their event
    // passes through instead. One handler serves both panels.
    m_waterPanel->Bind(wxEVT_TEXT_ENTER, &ChartViewerPanel::OnSetParameterEnter, this);
    m_nonWaterPanel->Bind(wxEVT_TEXT_ENTER, &ChartViewerPanel::OnSetParameterEnter, this);
    Bind(dvLOCALIZE_EVENT, &ChartViewerPanel::OnLocalize, this);
    Bind(wxEVT_BUTTON, &ChartViewerPanel::OnExportChart, this, kExportId);
}

// Queues a copy of the event, so the local object may go out of scope, and its handlers run after
// the current one has returned instead of inside it.
void ChartViewerPanel::Post(wxEventType type) {
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    AddPendingEvent(event);
}

void ChartViewerPanel::OnChoice(wxCommandEvent& event, wxEventType type) {
    Post(type);
    // Lets the original event travel on, so handlers further up still see the selection change.
    event.Skip();
}

void ChartViewerPanel::OnValueEnter(wxCommandEvent& event, wxEventType type) {
    // Has to run before Post: the event has no value in it, and its receiver would otherwise find
    // the previous number in the member.
    TransferDataFromWindow();
    Post(type);
    event.Skip();
}

// One event stands for all fields of both parameter panels. It does not say which one changed, so
// the receiver has to fetch the sets as a whole.
void ChartViewerPanel::OnSetParameterEnter(wxCommandEvent& event) {
    TransferDataFromWindow();
    Post(UIUpdateSetParameter);
    event.Skip();
}

// The parameter panels keep lists of their own and the choices are in no list, so both are called
// separately. New texts have new widths, hence the Layout, and the chart is asked for again at the
// end because its texts may change too.
void ChartViewerPanel::OnLocalize(wxCommandEvent&) {
    LocalizeAll(m_localizableControls);
    m_waterPanel->Localize();
    m_nonWaterPanel->Localize();
    for (dvChoice* choice : {m_resinChoice, m_diagramTypeChoice, m_mediumChoice}) choice->Localize(std::string());
    Layout();
    Post(UICallbackUpdateChart);
}

void ChartViewerPanel::OnExportChart(wxCommandEvent&) {
    // The button is enabled only while a chart is shown; a file is written
    // only once the chart is.
    const chart::LineChart* shown = GetChart();
    if (shown == nullptr) return;
    wxFileDialog dialog(this, _("Save Chart"), wxString(), wxS("export_chart"), kExportFileTypes,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // Leaves before any path is read, so cancelling writes nothing. An existing file has already
    // been confirmed by the dialog's overwrite prompt.
    if (dialog.ShowModal() == wxID_CANCEL) return;
    const wxString path = dialog.GetPath();
    if (!shown->MakeChart(path)) wxLogError(_("Cannot save current contents in file '%s'."), path);
}

// Takes null as well, which means that there is no chart and switches the export off.
void ChartViewerPanel::ShowChart(chart::LineChart* chart) {
    m_chartViewer->SetChart(chart);
    m_exportButton->Enable(chart != nullptr);
    Layout();
    // Comes after Layout and sets the scrollable area anew from the sizer, as a chart of another
    // size changes how far the page reaches.
    FitInside();
    Refresh();
}

// The id of the selected entry is cast unchecked, so the ids in the list of diagram types have to
// be values of the enumeration. The same holds for the medium below.
DIAGRAM_TYPE ChartViewerPanel::DoGetDiagramTypeSelection() const {
    return static_cast<DIAGRAM_TYPE>(m_diagramTypeChoice->GetID());
}

MEDIUM ChartViewerPanel::DoGetMediumSelection() const { return static_cast<MEDIUM>(m_mediumChoice->GetID()); }

// Takes the name as it was before translation; a translated one would change with the user's
// language and no longer match the catalogue.
std::string ChartViewerPanel::DoGetResinSelection() const {
    // The chart model reads catalogue names as UTF-8.
    return m_resinChoice->GetStringUnlocalized().utf8_string();
}

void ChartViewerPanel::DoSetStartValue(double value) {
    m_startValue = value;
    // Rewrites every field from its stored value, not just this one. Text that was typed elsewhere
    // but not yet taken over is replaced.
    TransferDataToWindow();
}

void ChartViewerPanel::DoSetEndValue(double value) {
    m_endValue = value;
    TransferDataToWindow();
}

// Uses the enumeration value as a position in the list, whereas DoGetMediumSelection reads the
// entry's id. The two agree only if the media are listed in the order of the enumeration. A value
// outside the list, such as 2 with two entries, clears the selection.
void ChartViewerPanel::DoSetMediumSelection(MEDIUM medium) const {
    const long position = static_cast<long>(medium);
    m_mediumChoice->SetSelection(position >= 0 && position < static_cast<long>(m_mediumChoice->GetCount())
                                     ? static_cast<int>(position)
                                     : wxNOT_FOUND);
}

void ChartViewerPanel::DoEnableMediumSelection(bool enable) const { m_mediumChoice->Enable(enable); }

void ChartViewerPanel::DoUseTemperaturePanel() {
    m_waterPanel->Show();
    m_nonWaterPanel->Hide();
    // The container still remembers the best size it had with the other panel. That has to be
    // dropped before the layouts, which run from the inside out, and FitInside then adapts the
    // scroll range.
    m_parameterPanel->InvalidateBestSize();
    m_parameterPanel->Layout();
    Layout();
    FitInside();
}

// Mirror image of DoUseTemperaturePanel, with the same order of steps for the same reasons.
void ChartViewerPanel::DoUseViscosityAndTemperaturePanel() {
    m_waterPanel->Hide();
    m_nonWaterPanel->Show();
    m_parameterPanel->InvalidateBestSize();
    m_parameterPanel->Layout();
    Layout();
    FitInside();
}

// Chooses the sets by the current selections, not by which panel is visible, and returns the
// values as last transferred from the fields.
std::vector<ChartSetParameter> ChartViewerPanel::DoGetSetParameter() const {
    const long medium = m_mediumChoice->GetID();
    const long diagram = m_diagramTypeChoice->GetID();
    std::vector<ChartSetParameter> sets;
    // Bed expansion takes temperatures alone, even for a medium other than water. Only another
    // medium with a pressure drop diagram uses pairs of temperature and viscosity; any further
    // combination returns an empty list.
    if (medium == MEDIUM_WATER || diagram == DIAGRAM_BED_EXPANSION) {
        for (const Temperature& t : m_waterPanel->GetSets()) sets.emplace_back(t);
    } else if (medium == MEDIUM_OTHER && diagram == DIAGRAM_PRESSURE_DROP) {
        for (const auto& set : m_nonWaterPanel->GetSets()) sets.emplace_back(set);
    }
    return sets;
}

void ChartViewerPanel::DoUpdateSetLabels(const wxString& label) const {
    for (std::size_t i = 2; i < m_labels.size(); ++i)
        if (auto* text = dynamic_cast<DvStaticText*>(m_labels[i]))
            text->SetLabelText(wxString::Format(wxS("%s %zu:"), label, i - 1));
}

void ChartViewerPanel::DoUpdateSetUnits(const wxString& unit) const {
    for (std::size_t i = 2; i < m_units.size(); ++i) m_units[i]->SetLabel(unit);
}

void ChartViewerPanel::DoShowErrorMessage(const std::string& message) const {
    // The message is passed as an argument and not as the format, so a percent sign in it is
    // printed as it is.
    wxLogError(wxS("%s"), wxString::FromUTF8(message.data(), message.size()));
}

wxWindow* ChartViewerPanel::GetWaterParameterPanel() const { return m_waterPanel; }

wxWindow* ChartViewerPanel::GetOtherMediumParameterPanel() const { return m_nonWaterPanel; }
