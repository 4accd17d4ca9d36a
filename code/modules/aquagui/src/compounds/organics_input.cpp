/*
 * Lets the user describe an organic feed: a medium box, a choice of organics and an amount. The
 * panel only shows and reports; the controller fills its lists from the master database and writes
 * to the project. A medium change is posted by the panel to itself, and the controller then
 * completes the record from the database, shows it, saves it and sends a change event. The
 * organics choice and the amount work directly on their details and report through the same change
 * event, which the controller answers by marking the project as changed.
 */
#include <aquagui/compounds/organics_input.h>

#include "compounds/feed_medium_box.h"
#include "compounds/field_width.h"
#include "iex/handler_guard.h"

#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_data_combination.h>
#include <aquagui/controls/dv_detail_container.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_text_controls.h>

#include <aquadata/masterdatabase.h>
#include <aquaproject/detail_data.h>
#include <aquaproject/project.h>
#include <aquacommon/utf8.h>

#include <wx/sizer.h>

#include <limits>
#include <stdexcept>

namespace {

// Posted by the panel to itself: the int is 1 after a change in the medium
// box (the controller stores the medium), 0 when the panel was shown or
// hidden (the controller only refreshes what the box shows).
wxDEFINE_EVENT(OrganicsInputChangedEvent, wxCommandEvent);

constexpr int kValueWidth = 80;
constexpr int kValueDigits = 4;
// The longest text of the amount: it has no upper limit, so four digits in
// the exponential form with a three-digit exponent.
const wxChar* const kLongestValue = wxS("0.0000e+000");

// Wraps controls of unrelated types in one common type, so that Localize can run over a single
// list of them.
template <class T>
std::shared_ptr<LocalizeableCtrl::LocalizableTrait> Localizable(T* control) {
    return std::make_shared<LocalizeableCtrl::ContCtrl<T*>>(control);
}

// Runs inside the initializer of the base class, so a missing detail throws before any window has
// been created and before the constructor body uses the pointers.
wxWindow* CheckedParent(const DetailData* organicsDetail, const DetailData* valueDetail, wxWindow* parent) {
    if (organicsDetail == nullptr || valueDetail == nullptr)
        throw std::invalid_argument("OrganicsInputPanel: the organics and the value detail are required");
    return parent;
}

using aquacommon::FromUtf8;

// The value row's limits: an amount is never negative; the detail's own
// limits narrow that further when it has them.
DataCombinationConfig ValueRowConfig(wxWindow* parent, wxSizer* sizer, const DetailData& detail) {
    DataCombinationConfig config;
    config.parent = parent;
    config.sizer = sizer;
    // The wider of the two wins: a text of 55 with margins of 10 needs 65 and gets the least width
    // of 80, while a text of 90 gets 100. The height of -1 is left to the control.
    config.textSize = wxSize(compounds_detail::FieldWidthFor(parent, kLongestValue, kValueWidth), -1);
    config.format = DvTextCtrlFormat::Automatic;
    config.digits = kValueDigits;
    config.validatorFlags = ValidatorFlags::Common;
    // Only a positive minimum of the detail counts: 0.5 stays 0.5, while -5 or no minimum at all
    // gives 0.
    config.minimum = detail.HasMinValue() && detail.GetMinValue() > 0.0 ? detail.GetMinValue() : 0.0;
    // Infinity stands for "no upper limit" when the detail has none, so the row needs no separate
    // case for it.
    config.maximum = detail.HasMaxValue() ? detail.GetMaxValue() : std::numeric_limits<double>::infinity();
    return config;
}

} // namespace

// ---------------------------------------------------------------------------
// OrganicsInputPanel

OrganicsInputPanel::OrganicsInputPanel(DetailData* organicsDetail, DetailData* valueDetail, wxWindow* parent,
                                       wxStatusBar* statusBar, int id, const wxPoint& pos, const wxSize& size,
                                       long style)
    : wxScrolled<wxPanel>(CheckedParent(organicsDetail, valueDetail, parent), id, pos, size, style, wxPanelNameStr),
      m_valueDetail(valueDetail),
      m_organicsDetail(organicsDetail),
      m_statusBar(statusBar) {
    auto* sizer = new DvStaticBoxSizer(wxVERTICAL, this, wxS("Organics input"));
    m_localizableControls.push_back(Localizable(sizer));

    m_mediumBox = new FeedMediumBox(m_statusBar, this, true, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxTAB_TRAVERSAL | wxBORDER_NONE);
    sizer->Add(m_mediumBox, wxSizerFlags(0).Expand().Border(wxALL, 5));
    m_localizableControls.push_back(Localizable(m_mediumBox));

    m_organicsBox = new DvStaticBoxSizer(wxHORIZONTAL, this, wxS("Organics"));
    // The choice starts without entries but already knows its detail. SetOrganicsSelection
    // supplies the entries later.
    m_organicsChoice = new dvChoiceAdv({}, this, wxID_ANY, m_organicsDetail);
    m_organicsBox->Add(m_organicsChoice, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    sizer->Add(m_organicsBox, wxSizerFlags(1).Expand().Border(wxALL, 5));

    auto* grid = new wxFlexGridSizer(3, 0, 0);
    m_valueRow = std::make_unique<InputCombination<double>>(wxID_ANY, wxString(), m_valueDetail->GetUnit(),
                                                            m_valueDetail, ValueRowConfig(this, grid, *m_valueDetail));
    m_valueRow->SetStatusBar(m_statusBar);
    m_organicsBox->Add(grid, wxSizerFlags().CentreVertical().Border(wxALL, 3));
    m_valueRow->TransferDetailToWindow();
    // Remembers the id the panel starts with, as OnOrganicsChoice compares against it to tell a
    // real change from picking the same entry again.
    m_shownOrganics = m_organicsDetail->GetStringValue();

    SetSizer(sizer);
    // A window narrower than the panel scrolls it: squeezed, the medium's
    // name and the numbers would be cut.
    SetScrollRate(FromDIP(10), FromDIP(10));

    Bind(FeedMediumChangedEvent, &OrganicsInputPanel::OnMediumChanged, this);
    Bind(wxEVT_SHOW, &OrganicsInputPanel::OnShow, this);
    // Bound to this one id, because choice events travel up from child windows and one from
    // another choice on the panel must not be taken for the organics.
    Bind(wxEVT_CHOICE, &OrganicsInputPanel::OnOrganicsChoice, this, m_organicsChoice->GetId());
}

OrganicsInputPanel::~OrganicsInputPanel() = default;

FeedMedium::Data OrganicsInputPanel::GetMedium() const {
    return m_mediumBox != nullptr ? m_mediumBox->GetData() : FeedMedium::Data();
}

void OrganicsInputPanel::SetMedium(const FeedMedium::Data& medium) const {
    if (m_mediumBox != nullptr) m_mediumBox->SetData(medium);
}

void OrganicsInputPanel::SetMediumSelection(const Items& items) const {
    if (m_mediumBox == nullptr) return;
    m_mediumBox->SetMediumSelection(items);
    Relayout();
}

void OrganicsInputPanel::SetTemperatureUnitSelection(const Items& items) const {
    if (m_mediumBox == nullptr) return;
    m_mediumBox->SetTemperatureUnitSelection(items);
    Relayout();
}

void OrganicsInputPanel::SetOrganicsSelection(const OrganicsItems& items) const {
    if (m_organicsChoice == nullptr) return;
    std::vector<dvChoiceAdv::Item> entries;
    entries.reserve(items.size());
    for (const auto& [id, name] : items) entries.push_back({id, name});
    // Shows the translated names and selects the detail's id.
    m_organicsChoice->Set(entries);
    // The toolkit caches a control's best size. Without dropping it, the layout that follows could
    // still use the width of the old entries.
    m_organicsChoice->InvalidateBestSize();
    Relayout();
}

void OrganicsInputPanel::Relayout() const {
    // New entries change the choices' widths; the window's layout is not
    // part of what the panel shows.
    auto* self = const_cast<OrganicsInputPanel*>(this);
    // FitInside first adapts the scrollable area to what the content now needs; Layout then places
    // the controls within that area.
    self->FitInside();
    self->Layout();
}

void OrganicsInputPanel::Localize(const std::string& unitSystem) const {
    for (const auto& control : m_localizableControls)
        if (control) control->Localize(unitSystem);
    Relayout();
}

wxWindow* OrganicsInputPanel::GetMediumBox() const { return m_mediumBox; }

wxChoice* OrganicsInputPanel::GetOrganicsChoice() const { return m_organicsChoice; }

wxTextCtrl* OrganicsInputPanel::GetValueCtrl() const {
    if (!m_valueRow) return nullptr;
    return m_valueRow->GetTextCtrl();
}

// Queues a copy of the event instead of handling it at once, so the local variable may go out of
// scope, and the controller updates the medium box only after the handler that called this has
// returned.
void OrganicsInputPanel::PostInputChanged(bool byUser) {
    wxCommandEvent event(OrganicsInputChangedEvent, 0);
    event.SetInt(byUser ? 1 : 0);
    wxPostEvent(this, event);
}

void OrganicsInputPanel::OnMediumChanged(wxCommandEvent&) {
    // The box's event ends here; the controller hears of it through ours.
    PostInputChanged(true);
}

// Showing and hiding are treated alike, as the event's state is not looked at. Skip lets the
// toolkit's own handling of the event continue.
void OrganicsInputPanel::OnShow(wxShowEvent& event) {
    PostInputChanged(false);
    event.Skip();
}

void OrganicsInputPanel::OnOrganicsChoice(wxCommandEvent& event) {
    event.Skip();
    // The choice has written the chosen id into the detail already.
    const wxString chosen = m_organicsDetail->GetStringValue();
    if (chosen == m_shownOrganics) return;
    // Stored before the event is sent, so picking the same entry once more ends at the test above.
    // With "A" remembered, picking "A" does nothing, while picking "B" remembers it, marks the
    // detail and reports the change once.
    m_shownOrganics = chosen;
    m_organicsDetail->SetChanged(true);
    events::SendEvent(m_organicsChoice, dvCHANGE_EVENT, m_organicsChoice->GetId(), 0, wxString());
}

// ---------------------------------------------------------------------------
// OrganicsInputPanelController

OrganicsInputPanelController::OrganicsInputPanelController(Project* project, OrganicsInputPanel* panel)
    : m_panel(panel), m_project(project) {
    // Without a panel or a project nothing is filled and nothing is bound; the destructor makes
    // the same test before it unbinds.
    if (panel == nullptr || project == nullptr) return;
    const std::string moduleType = project->GetModuleType();

    OrganicsInputPanel::Items media;
    for (const DBObjects::FeedMedium& row : MasterDatabase::GetFeedMediums(moduleType, "INPUT_ORGANICS"))
        media.emplace_back(row.rowid, FromUtf8(row.name));
    panel->SetMediumSelection(media);

    OrganicsInputPanel::OrganicsItems organics;
    for (const DBObjects::Organic& row : MasterDatabase::GetOrganics(moduleType))
        organics.emplace_back(FromUtf8(row.id), FromUtf8(row.name));
    panel->SetOrganicsSelection(organics);

    panel->SetTemperatureUnitSelection({{TemperatureUnit::Kelvin, wxS("K")},
                                        {TemperatureUnit::Celsius, wxS("°C")},
                                        {TemperatureUnit::Fahrenheit, wxS("°F")}});
    // The stored medium is shown after the lists are filled, so the entries its ids refer to are
    // already there.
    panel->SetMedium(project->LoadFeedMediumFromDetails());

    panel->Bind(OrganicsInputChangedEvent, &OrganicsInputPanelController::OnInputChanged, this);
    // Bound without an id, so it receives the reports of the panel's own controls as well as the
    // medium's report with -1. OnPanelChange tells them apart.
    panel->Bind(dvCHANGE_EVENT, &OrganicsInputPanelController::OnPanelChange, this);
}

OrganicsInputPanelController::~OrganicsInputPanelController() {
    // A queued event of the panel must not reach a controller that is gone.
    OrganicsInputPanel* panel = m_panel.get();
    // The panel may be destroyed before the controller, in which case there is nothing left to
    // unbind.
    if (panel == nullptr || m_project == nullptr) return;
    panel->Unbind(OrganicsInputChangedEvent, &OrganicsInputPanelController::OnInputChanged, this);
    panel->Unbind(dvCHANGE_EVENT, &OrganicsInputPanelController::OnPanelChange, this);
}

// Rebuilds the shown medium around the database row of its id. Fields not replaced below keep what
// the box holds; the finished record passes through FeedMedium, and the data that object returns
// is what the box shows in the end.
void OrganicsInputPanelController::UpdateMedium() const {
    OrganicsInputPanel* panel = m_panel.get();
    if (panel == nullptr) return;
    const FeedMedium::Data shown = panel->GetMedium();
    const DBObjects::FeedMedium row = MasterDatabase::GetFeedMedium(shown.id);

    FeedMedium::Data record = shown;
    // Two identifiers are in play: rowid is the one the medium list was filled with, so it goes
    // into id, while the row's own id becomes the key.
    record.id = row.rowid;
    record.key = row.id;
    record.name = row.name;
    // The limits of the row are taken as Celsius whatever unit the box shows: a tempmin of 5 means
    // 5 °C, which is 278.15 K.
    record.minimumTemperature = Temperature(row.tempmin, TemperatureUnit::Celsius);
    record.maximumTemperature = Temperature(row.tempmax, TemperatureUnit::Celsius);
    // A density the user gave wins over the database. With 998 in the row and 1010 entered, 1010
    // stays; without an entry the record gets 998.
    if (!shown.densityGiven) record.density = row.density;
    record.effectiveTemperature = Temperature(0.0, TemperatureUnit::Celsius);

    const FeedMedium medium(record, std::make_unique<ViscosityCalculator>(), std::make_unique<TemperatureConverter>());
    panel->SetMedium(medium.GetData());
}

void OrganicsInputPanelController::OnInputChanged(wxCommandEvent& event) {
    iex_detail::Guarded("OrganicsInputPanelController::OnInputChanged", [this, &event] {
        OrganicsInputPanel* panel = m_panel.get();
        if (panel == nullptr) return;
        // Runs for both kinds of event and before the save, so that GetMedium below returns the
        // completed record and not the bare input.
        UpdateMedium();
        // Showing or hiding the panel edits nothing.
        if (event.GetInt() == 0) return;
        m_project->SaveFeedMediumToDetails(panel->GetMedium());
        // Sent on the panel itself, so OnPanelChange receives it too and, through its Skip, passes
        // it on to the windows above.
        events::SendEvent(panel, dvCHANGE_EVENT, -1, 0, wxString());
    });
}

void OrganicsInputPanelController::OnPanelChange(wxCommandEvent& event) {
    // The event has to continue upwards: this handler only deals with the project's mark, and the
    // host may be waiting for the same report.
    event.Skip();
    OrganicsInputPanel* panel = m_panel.get();
    if (panel == nullptr) return;
    // The organics choice and the value row report only real changes of
    // their details; the medium's own report (-1) follows the save, which
    // marks the project when something changed.
    const wxTextCtrl* value = panel->GetValueCtrl();
    const wxChoice* organics = panel->GetOrganicsChoice();
    const int id = event.GetId();
    // The toolkit does not give -1 to a control as its id, so the medium's report matches neither
    // side here and leaves the mark to the save.
    if ((value != nullptr && id == value->GetId()) || (organics != nullptr && id == organics->GetId()))
        m_project->SetChanged(true);
}
