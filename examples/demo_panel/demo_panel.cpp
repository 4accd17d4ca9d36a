/*
 * Builds a small water-plant project and a panel that edits it, and saves pictures of windows as
 * PNG files. The project constructor fills a list of keyed details, and the panel's controls are
 * tied to those same details by address, so the project must be complete before a panel is made on
 * it and must outlive it. Numbers typed into the text boxes reach the details through transfer
 * records, while the choices, check boxes and silica input are handed their details directly. The
 * calculation reads flow and recovery from the details and writes the permeate flow back as
 * another detail. The screenshot function is independent of the project and works on any window.
 */
#include "demo_panel.h"

#include <aquagui/controls/dv_validators.h>

#include <aquaproject/detail_data.h>
#include <aquaproject/detail_list.h>
#include <aquaproject/project_data.h>
#include <aquaproject/user_profile.h>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/sizer.h>

#include <cairo.h>

#include <limits>
#include <stdexcept>

namespace demo {

namespace {

// Stands for "no limit" on the permeate flow's maximum and as the open bounds of the validators.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Splits the key at its first slash only: "project/prj.title" gives the class "project" and the
// name "prj.title", and any dot stays in the name. A key without a slash would give the whole key
// as class and an empty name.
void Add(DetailList& list, const wxString& key, const char* type, const wxString& unit, const wxString& value) {
    const wxString cls = key.BeforeFirst('/');
    const wxString name = key.AfterFirst('/');
    list.AddDetail(key, DetailData(cls, name, wxString::FromUTF8(type), unit, value, 0, value));
}

// The detail is added with an empty text first and then fetched from the list, because value and
// limits are set on the stored entry. The number goes in as a double, so it never passes through
// text formatting. The lookup result is used unchecked and relies on the add just before it.
void AddNumber(DetailList& list, const wxString& key, const wxString& unit, double value, double minValue,
               double maxValue) {
    Add(list, key, "double", unit, wxString());
    DetailData* detail = list.GetDetail(key);
    detail->SetValue(value);
    detail->SetMinValue(minValue);
    detail->SetMaxValue(maxValue);
}

// A square of one colour, the two faces of the lock button.
wxBitmap Square(const wxColour& colour) {
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

} // namespace

// ---------------------------------------------------------------------------
// DemoProject

DemoProject::DemoProject(const LoggerRef& logger)
    : Project(UserProfile("Demo User", "Demo Water Works", "demo@example.org"), logger) {
    SetModuleType(wxS("DEMO"));
    ChangeUnitSystemDisplay(wxS("iso"));
    // Every key the panel or Calculate asks for has to be added below, since Detail throws on a
    // missing one. A new control on the panel therefore needs its detail here first.
    DetailList& d = *GetProjectData()->GetDetails();
    Add(d, wxS("project/status"), "long", wxS("n/a"), wxS("0"));
    Add(d, wxS("project/status.high"), "long", wxS("n/a"), wxS("0"));
    Add(d, wxS("project/prj.title"), "string", wxS("n/a"), wxS("Demonstration plant"));
    AddNumber(d, keys::kFeedFlow, wxS("m3/h"), 50.0, 1.0, 500.0);
    AddNumber(d, keys::kFeedPressure, wxS("kPa"), 1500.0, 100.0, 8000.0);
    AddNumber(d, keys::kFeedTemperature,
              wxString::FromUTF8("\xC2\xB0"
                                 "C"),
              25.0, 5.0, 45.0);
    // The bounds 10 and 95 are repeated as fixed numbers in DoSetValidators, so change both
    // together.
    AddNumber(d, keys::kRecovery, wxString(), 75.0, 10.0, 95.0);
    // Starts at the value Calculate would give for the defaults above: 50 * 75 / 100 = 37.5.
    AddNumber(d, keys::kPermeateFlow, wxS("m3/h"), 37.5, 0.0, kInfinity);
    AddNumber(d, keys::kSilica, wxS("mg/l"), 12.0, 0.0, 100.0);
    Add(d, keys::kSilicaUnit, "string", wxS("n/a"), wxS("mg/l"));
    Add(d, keys::kMembrane, "string", wxS("n/a"), wxString());
    Add(d, keys::kPretreatment, "string", wxS("n/a"), wxString());
    Add(d, keys::kCleaning, "bool", wxS("n/a"), wxS("false"));
    Add(d, keys::kAcidCleaning, "bool", wxS("n/a"), wxS("false"));
    Add(d, keys::kAntiscalant, "bool", wxS("n/a"), wxS("true"));
    Add(d, keys::kStartDate, "date", wxS("n/a"), wxS("2024-03-05"));
    Add(d, keys::kLocked, "bool", wxS("n/a"), wxS("false"));
}

// Turns a null lookup result into an exception, so callers can use the reference, or take its
// address for a control, without a check of their own.
DetailData& DemoProject::Detail(const wxString& key) {
    DetailData* detail = FindDetail(key, -1, -1, -1, -1);
    if (detail == nullptr) throw std::out_of_range("demo project has no detail " + key.utf8_string());
    return *detail;
}

// The run counter goes up before the failure switch is tested, so a run that throws is counted too
// and leaves the permeate flow as it was. Recovery is a percentage, hence the division by 100: a
// flow of 50 at 80 % gives 40.
void DemoProject::Calculate() {
    ++m_calculations;
    if (m_failCalculation) throw std::runtime_error("the demonstration calculation failed");
    const double flow = Detail(keys::kFeedFlow).GetDoubleValue();
    const double recovery = Detail(keys::kRecovery).GetDoubleValue();
    Detail(keys::kPermeateFlow).SetValue(flow * recovery / 100.0);
}

// ---------------------------------------------------------------------------
// DemoModulePanel

DemoModulePanel::DemoModulePanel(DemoProject* project, wxWindow* parent)
    : ModulePanelBase(project, parent, wxID_ANY), m_demoProject(project) {
    // At this point m_demoProject is set and virtual calls reach this class's overrides; neither
    // would hold if the base constructor made the call.
    Create();
}

DemoModulePanel::~DemoModulePanel() = default;

// Adds exactly three cells, label, box and unit, to match the three-column grid; a row with
// another count would shift all rows after it. The box gets no detail here: DoSetTransferDetails
// connects it later through the returned pointer.
DvTextCtrl* DemoModulePanel::AddNumberRow(wxSizer* grid, const wxString& label, int id, const wxString& isoUnit,
                                          bool input) {
    auto* text = new DvStaticText(this, wxID_ANY, label, wxS(":"));
    AddLocalizableControl(text);
    auto* ctrl = new DvTextCtrl(this, id, wxString(), wxDefaultPosition, wxSize(FromDIP(120), -1),
                                wxTE_RIGHT | (input ? 0 : wxTE_READONLY));
    auto* unit = new DvUnitLabel(this, isoUnit, false, true);
    AddLocalizableControl(unit);
    grid->Add(text, wxSizerFlags().CentreVertical());
    grid->Add(ctrl, wxSizerFlags().Expand());
    grid->Add(unit, wxSizerFlags().CentreVertical());
    if (id == kFlowId) m_flowLabel = text;
    return ctrl;
}

// The controls receive addresses of the project's details, and a missing key throws out of this
// method. Windows are children of the panel and the sizers end up owned by it through SetSizer;
// the silica combination is instead held by a unique_ptr, and only its sizer joins the layout.
void DemoModulePanel::DoCreateControls() {
    DemoProject& p = *m_demoProject;
    auto* top = new wxBoxSizer(wxVERTICAL);

    m_feedBox = new DvStaticBoxSizer(wxVERTICAL, this, wxS("Feed"));
    AddLocalizableControl(m_feedBox);
    auto* grid = new wxFlexGridSizer(3, FromDIP(4), FromDIP(8));
    m_flowCtrl = AddNumberRow(grid, wxS("Feed flow"), kFlowId, wxS("m3/h"), true);
    m_pressureCtrl = AddNumberRow(grid, wxS("Feed pressure"), kPressureId, wxS("kPa"), true);
    m_temperatureCtrl = AddNumberRow(grid, wxS("Feed temperature"), kTemperatureId,
                                     wxString::FromUTF8("\xC2\xB0"
                                                        "C"),
                                     true);
    m_recoveryCtrl = AddNumberRow(grid, wxS("Recovery"), kRecoveryId, wxString(), true);
    m_permeateCtrl = AddNumberRow(grid, wxS("Permeate flow"), kPermeateId, wxS("m3/h"), false);
    m_permeateCtrl->SetEditable(false);
    m_feedBox->Add(grid, wxSizerFlags().Border(wxALL, FromDIP(4)));

    // Takes both its details, value and unit, at construction, which is why it has no entry in
    // DoSetTransferDetails. The bounds 0 to 100 equal those of the silica detail and are refreshed
    // from it in DoUpdateValidators.
    m_silica = std::make_unique<InputCombinationUnitChoice>(
        this, kSilicaId, wxS("Silica"), InputCombinationUnitChoice::Units{{0, wxS("mg/l")}, {1, wxS("ppm")}},
        &p.Detail(keys::kSilica), &p.Detail(keys::kSilicaUnit), nullptr, 0.0, 100.0,
        ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum, DvTextCtrlFormat::Fixed, 2,
        wxSize(FromDIP(120), -1), ValidatorColours::Input(), 0, TransferFlags::FromWindow | TransferFlags::MarksChanged,
        wxS(":"), wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(8)), wxSizerFlags().CentreVertical(), wxSizerFlags());
    AddLocalizableControl(m_silica.get());
    AddToDetailContainerWindows(m_silica.get());
    BindControlToOnFieldUpdate(m_silica.get(), dvCHANGE_EVENT);
    m_feedBox->Add(m_silica->GetSizer(), wxSizerFlags().Border(wxALL, FromDIP(4)));
    top->Add(m_feedBox, wxSizerFlags().Expand().Border(wxALL, FromDIP(6)));

    auto* options = new DvStaticBoxSizer(wxVERTICAL, this, wxS("Options"));
    AddLocalizableControl(options);
    auto* choices = new wxFlexGridSizer(2, FromDIP(4), FromDIP(8));
    auto* membraneLabel = new DvStaticText(this, wxID_ANY, wxS("Membrane"), wxS(":"));
    AddLocalizableControl(membraneLabel);
    // Keyed by integers, unlike the pretreatment choice with its text keys. The detail starts as
    // an empty text, which matches none of the three.
    m_membrane = new dvChoice({{1, wxS("Spiral wound")}, {2, wxS("Hollow fibre")}, {3, wxS("Tubular")}},
                              &p.Detail(keys::kMembrane), this, kMembraneId);
    AddLocalizableControl(m_membrane);
    AddToDetailContainerWindows(m_membrane);
    BindControlToOnFieldUpdate(static_cast<wxControl*>(m_membrane), dvCHANGE_EVENT);
    choices->Add(membraneLabel, wxSizerFlags().CentreVertical());
    choices->Add(m_membrane, wxSizerFlags().Expand());

    auto* pretreatmentLabel = new DvStaticText(this, wxID_ANY, wxS("Pretreatment"), wxS(":"));
    AddLocalizableControl(pretreatmentLabel);
    // "NONE" is a stored value of its own and differs from the empty text the detail starts with.
    m_pretreatment = new dvChoiceAdv(
        {{wxS("UF"), wxS("Ultrafiltration")}, {wxS("MMF"), wxS("Multimedia filter")}, {wxS("NONE"), wxS("None")}}, this,
        kPretreatmentId, &p.Detail(keys::kPretreatment));
    AddLocalizableControl(m_pretreatment);
    // On the panel: the choice's own handler writes the detail first, then
    // the event comes up to the panel.
    BindControlToOnFieldUpdate(wxEVT_CHOICE, kPretreatmentId, kPretreatmentId);
    choices->Add(pretreatmentLabel, wxSizerFlags().CentreVertical());
    choices->Add(m_pretreatment, wxSizerFlags().Expand());

    auto* dateLabel = new DvStaticText(this, wxID_ANY, wxS("Start of operation"), wxS(":"));
    AddLocalizableControl(dateLabel);
    m_startDate = new DvDatePickerCtrl(&p.Detail(keys::kStartDate), this, kStartDateId);
    BindControlToOnFieldUpdate(dvCHANGE_EVENT, kStartDateId, kStartDateId);
    choices->Add(dateLabel, wxSizerFlags().CentreVertical());
    choices->Add(m_startDate);
    options->Add(choices, wxSizerFlags().Border(wxALL, FromDIP(4)));

    m_cleaning = new DvEnablingGroup(this, kCleaningId, wxS("Chemical cleaning"), wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, wxCheckBoxNameStr, &p.Detail(keys::kCleaning));
    m_acid = new DvCheckBox(this, kAcidId, wxS("Acid cleaning"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, wxCheckBoxNameStr, &p.Detail(keys::kAcidCleaning));
    // This only makes the box a member of the group. Its place on the page comes from the options
    // sizer below, where a left border of 24 sets it in under the group's check box.
    m_cleaning->Add(m_acid);
    m_antiscalant = new DvOptionCheckBox(this, kAntiscalantId, wxS("Antiscalant dosing"), DvOptionCheckBox::Option{},
                                         &p.Detail(keys::kAntiscalant));
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (DvCheckBox* box : {static_cast<DvCheckBox*>(m_cleaning), m_acid, static_cast<DvCheckBox*>(m_antiscalant)}) {
        AddLocalizableControl(box);
        AddToDetailContainerWindows(box);
        BindControlToOnFieldUpdate(static_cast<wxControl*>(box), dvCHANGE_EVENT);
    }
    options->Add(m_cleaning, wxSizerFlags().Border(wxALL, FromDIP(4)));
    options->Add(m_acid, wxSizerFlags().Border(wxLEFT, FromDIP(24)));
    options->Add(m_antiscalant, wxSizerFlags().Border(wxALL, FromDIP(4)));
    top->Add(options, wxSizerFlags().Expand().Border(wxALL, FromDIP(6)));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_lock = new TwoStateBitmapButton(this, kLockedId, &p.Detail(keys::kLocked),
                                      {Square(wxColour(200, 40, 40)), Square(wxColour(40, 160, 40))});
    AddToDetailContainerWindows(m_lock);
    BindControlToOnFieldUpdate(wxEVT_BUTTON, kLockedId, kLockedId);
    auto* calculate = new DvButton(this, kCalculateId, wxS("Calculate"));
    AddLocalizableControl(calculate);
    // The button has no handler of its own: its click takes the same field-update route as the
    // edits, told apart by its id.
    BindControlToOnFieldUpdate(wxEVT_BUTTON, kCalculateId, kCalculateId);
    buttons->Add(m_lock, wxSizerFlags().CentreVertical().Border(wxRIGHT, FromDIP(8)));
    buttons->Add(calculate);
    top->Add(buttons, wxSizerFlags().Border(wxALL, FromDIP(6)));

    SetSizer(top);
}

// Each record joins a member variable, a text box and a detail. The member must be the one the
// box's validator is given in DoSetValidators, or the two would work on different numbers.
void DemoModulePanel::DoSetTransferDetails() {
    DemoProject& p = *m_demoProject;
    const int input = TransferFlags::FromWindow | TransferFlags::MarksChanged;
    AddTransfer(TransferDetail(input, &m_flow, m_flowCtrl, &p.Detail(keys::kFeedFlow)));
    AddTransfer(TransferDetail(input, &m_pressure, m_pressureCtrl, &p.Detail(keys::kFeedPressure)));
    AddTransfer(TransferDetail(input, &m_temperature, m_temperatureCtrl, &p.Detail(keys::kFeedTemperature)));
    AddTransfer(TransferDetail(input, &m_recovery, m_recoveryCtrl, &p.Detail(keys::kRecovery)));
    // No flags: the permeate flow is a result, so the box is not read back into the detail and
    // does not mark the project as changed.
    AddTransfer(TransferDetail(0, &m_permeate, m_permeateCtrl, &p.Detail(keys::kPermeateFlow)));
}

void DemoModulePanel::DoSetValidators() {
    namespace F = ValidatorFlags;
    // The limits of the numbers with a unit follow the details
    // (DoUpdateValidators); the recovery has no unit and keeps its own.
    const int limits = F::BelowMinimum | F::AboveMaximum | F::TrimZeros;
    // With infinite bounds the two limit flags have nothing to reject until DoUpdateValidators
    // sets the real limits. Running this method again puts the open bounds back, so the update has
    // to follow it.
    m_flowCtrl->SetValidator(DoubleValidator(&m_flow, DvTextCtrlFormat::Fixed, 2, limits, -kInfinity, kInfinity, 0));
    m_pressureCtrl->SetValidator(
        DoubleValidator(&m_pressure, DvTextCtrlFormat::Fixed, 2, limits, -kInfinity, kInfinity, 0));
    m_temperatureCtrl->SetValidator(
        DoubleValidator(&m_temperature, DvTextCtrlFormat::Fixed, 1, limits, -kInfinity, kInfinity, 0));
    m_recoveryCtrl->SetValidator(DoubleValidator(&m_recovery, DvTextCtrlFormat::Fixed, 1, F::Common, 10.0, 95.0, 0));
    m_permeateCtrl->SetValidator(
        DoubleValidator(&m_permeate, DvTextCtrlFormat::Fixed, 2, F::TrimZeros, -kInfinity, kInfinity, 0));
}

// Empty because DoCreateControls already binds each control's event as it makes the control.
void DemoModulePanel::DoBindEvents() {}

void DemoModulePanel::DoConnectDvTextCtrlsToStatusbar() {
    for (DvTextCtrl* ctrl : {m_flowCtrl, m_pressureCtrl, m_temperatureCtrl, m_recoveryCtrl}) SetupInputControl(ctrl);
    ConnectControlToStatusBar(m_permeateCtrl);
    ConnectControlToStatusBar(m_silica.get());
}

// Permeate flow is left out along with recovery, since its validator carries no limit flags.
void DemoModulePanel::DoUpdateValidators() {
    DemoProject& p = *m_demoProject;
    UpdateLimitsFromDetail(m_flowCtrl, &p.Detail(keys::kFeedFlow));
    UpdateLimitsFromDetail(m_pressureCtrl, &p.Detail(keys::kFeedPressure));
    UpdateLimitsFromDetail(m_temperatureCtrl, &p.Detail(keys::kFeedTemperature));
    m_silica->UpdateLimitsFromDetail();
}

// The list is rebuilt from scratch and sent even when empty, so a warning that no longer applies
// is not sent again. The comparison is strict: 85 gives no message, 85.1 does.
void DemoModulePanel::DoSendVisualizeMessageEvent() {
    m_messages.clear();
    if (m_demoProject->Detail(keys::kRecovery).GetDoubleValue() > 85.0)
        m_messages.emplace_back("Recovery above 85 %: check the scaling of the last stage");
    SendVisualizeMessageEvent(m_messages);
}

// ---------------------------------------------------------------------------

namespace {

// The part of the screen a window covers as its user sees it. The toolkit's
// drawing of a frame covers its client area only: a frame's menu bar, tool
// bar and status bar lie outside it and are added here.
wxRect ShownRect(wxWindow* window) {
    // Starts from the client area in screen coordinates; for a window that is not a frame this is
    // the whole result before clipping. For a frame with its client area at (100, 150), sized 800
    // x 600, and a menu bar of height 30 directly above, the union is (100, 120), 800 x 630.
    wxRect shown(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
    if (auto* frame = dynamic_cast<wxFrame*>(window)) {
        for (wxWindow* part : {static_cast<wxWindow*>(frame->GetMenuBar()), static_cast<wxWindow*>(frame->GetToolBar()),
                               static_cast<wxWindow*>(frame->GetStatusBar())})
            if (part != nullptr && part->IsShown()) shown.Union(part->GetScreenRect());
    }
    // Only what lies on the screen can be read from it.
    return shown.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
}

} // namespace

// Returns false for a null window, for one with no part on the screen, and when copying or saving
// fails. Other windows lying over this one appear in the picture, because the pixels come from the
// screen.
bool SaveScreenshot(wxWindow* window, const std::filesystem::path& file) {
    if (window == nullptr) return false;
    // Painted now: the shown pixels are read.
    window->Refresh();
    // Refresh only marks the window as needing a repaint; Update carries it out before the pixels
    // are read.
    window->Update();
    const wxRect shown = ShownRect(window);
    if (shown.IsEmpty()) return false;
    wxBitmap shot(shown.GetSize());
    {
        // Read from the screen: the window's own drawing holds neither the
        // frame's bars nor what the native controls draw outside it.
        wxScreenDC screen;
        // The toolkit keeps one cairo surface of the screen, and cairo
        // reads it as a picture taken once until the surface is marked as
        // drawn on: marked, it is read anew for every shot.
        if (wxGraphicsContext* context = screen.GetGraphicsContext())
            if (auto* cr = static_cast<cairo_t*>(context->GetNativeContext()))
                cairo_surface_mark_dirty(cairo_get_target(cr));
        // The bitmap stays selected into this context until the block ends, and it has to be
        // released before ConvertToImage reads it.
        wxMemoryDC memory(shot);
        // The source offset is in screen coordinates, so the window's visible corner lands at (0,
        // 0) of a bitmap of exactly that size.
        if (!memory.Blit(0, 0, shown.width, shown.height, &screen, shown.x, shown.y)) return false;
    }
    // Registered only if absent, so repeated shots do not add further handlers; wxImage owns the
    // added one.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    std::error_code ec;
    // A bare file name has no parent and needs no directory. The error code form keeps a failure
    // from throwing; a directory that is still missing shows up as false from SaveFile.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return shot.ConvertToImage().SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
}

} // namespace demo
