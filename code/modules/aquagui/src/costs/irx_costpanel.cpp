// The frame of the cost panel: construction, the layout of its sections, the
// field update, the transfers, units, texts and notifications.
#include <aquagui/costs/irx_costpanel.h>

#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_transfer_detail.h>

#include <aquaproject/iex_project.h>
#include <aquaproject/unit_system_manager.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/wupdlock.h>

#include "irx_chemical_costs_panel.h"
#include "irx_costpanel_support.h"

#include <exception>
#include <functional>
#include <stdexcept>

using namespace aquagui_detail::costs;

IRXCostsPanel::IRXCostsPanel(iex::IEXProject* project, wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                             long style, bool create)
    : DvPanel(parent, id, pos, size, style, wxString()),
      m_project(project),
      m_notifier(std::make_unique<events::WindowNotification>(this, kHostWindowId)) {
    // Handlers are bound by id on the panel, so this can come before any control exists. The
    // currencies are loaded before Init, which may need a stored rate for the default code.
    BindEvents();
    LoadCurrencies();
    Init();
    // The hooks of the derived panel exist only once its constructor is done.
    // Built from the event loop, a failure has no caller to go to: it is
    // logged like a handler's.
    if (create)
        CallAfter([this] {
            // A pending call is dropped with its event handler, so a panel destroyed before the
            // event loop gets here does not run this.
            Guarded("Create", [this] { Create(GetParent(), GetId(), GetPosition(), GetSize(), GetWindowStyle()); });
        });
}

// Makes no window and takes no project. Create returns false for as long as there is no window
// handle.
IRXCostsPanel::IRXCostsPanel() : m_notifier(std::make_unique<events::WindowNotification>(nullptr, kHostWindowId)) {
    BindEvents();
}

IRXCostsPanel::~IRXCostsPanel() = default;

// Command events travel up from the controls to this panel, so one binding per id serves controls
// made later, and fields that share kFieldId all end in OnFieldUpdate.
void IRXCostsPanel::BindEvents() {
    wxPanel::Bind(wxEVT_CHECKBOX, &IRXCostsPanel::OnIncludeInReportClick, this, kIncludeInReportId);
    wxPanel::Bind(wxEVT_CHOICE, &IRXCostsPanel::OnCurrencySelected, this, kCurrencyChoiceId);
    wxPanel::Bind(wxEVT_TEXT_ENTER, &IRXCostsPanel::OnConversionRateUpdate, this, kProjectRateId);
    wxPanel::Bind(wxEVT_TEXT_ENTER, &IRXCostsPanel::OnFieldUpdate, this, kFieldId);
    wxPanel::Bind(wxEVT_BUTTON, &IRXCostsPanel::OnUpdateRatesClick, this, kUpdateRatesId);
    wxPanel::Bind(wxEVT_BUTTON, &IRXCostsPanel::OnCopyRateClick, this, kCopyRateId);
    wxPanel::Bind(wxEVT_BUTTON, &IRXCostsPanel::OnSetRateClick, this, kSetRateId);
    for (const int restore : {kCapitalRestoreId, kOperatingRestoreId, kProjectionRestoreId})
        wxPanel::Bind(wxEVT_BUTTON, &IRXCostsPanel::OnRestoreClick, this, restore);
}

// Settles currency and rate from the project before anything is shown. A project without a
// currency code receives the panel's default code; otherwise its own code replaces the default.
// The capacity is then derived from the gross flow: a qbrutto of 10 gives 10 * 24 = 240 per day.
// None of these writes is accompanied by SetChanged.
void IRXCostsPanel::Init() {
    DetailData& currency = CostDetail(wxS("cost/currency"));
    DetailData& rateDetail = CostDetail(wxS("cost/currency.rate"));
    const wxString code = currency.GetStringValue();
    double rate = rateDetail.GetDoubleValue();
    if (code.empty()) {
        currency.SetValue(m_currencyCode);
        rate = StoredRate(m_currencyCode);
    } else {
        m_currencyCode = code;
    }
    // NaN differs even from itself, so it is caught here along with the values UsableRate
    // replaces. The 1.0 goes into the detail as well, because ProjectRate reads the rate from
    // there.
    if (UsableRate(rate) != rate) {
        rateDetail.SetValue(1.0);
        rate = 1.0;
    }
    m_listRate = m_projectRate = rate;
    // The gross flow per hour as a capacity per day.
    CostDetail(wxS("cost/system.capacity")).SetValue(CostDetail(wxS("project/qbrutto")).GetDoubleValue() * 24.0);
}

// Builds the panel once. It returns false without a project or a window, and a later call only
// repeats the outcome of the first: true if that succeeded, false if it failed. The first failure
// itself leaves as an exception.
bool IRXCostsPanel::Create(wxWindow*, int, const wxPoint&, const wxSize&, long) {
    if (m_project == nullptr || GetHandle() == nullptr) return false;
    if (m_created) return !m_failed;
    // Set before the work starts, so a build that throws halfway is not started again on top of
    // the controls it left behind.
    m_created = true;
    try {
        // The details are filled before CreateControls makes and binds the fields, and Prepare
        // comes last because it calculates and then writes into those fields.
        CreateConditioningStructIfNeeded();
        CopyVolumeToCostDetails();
        DoCopyRegenerantsToCostDetail();
        DoCopyConditionersToCostDetail();
        CreateControls();
        UpdateCurrencyConversionInfo(true);
        ConnectOnFieldUpdateToParent();
        Prepare();
    } catch (...) {
        // What was built stays on the screen but takes no input: fields that
        // never showed their details would write their empty texts back as
        // zeros. Unit and language changes pass it by.
        m_failed = true;
        Disable();
        throw;
    }
    if (GetSizer() != nullptr) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// Nests the layout as scrolled window, inner panel, then four bands: report checkbox, design and
// currency, notebook, projection and product water. The transfers are bound at the end, when the
// fields exist.
void IRXCostsPanel::CreateControls() {
    wxWindowUpdateLocker freeze(this);
    const std::string unitSystem = UnitSystem();

    // Field widths from a text control's own measure of the longest numbers
    // the fields show, so that no digit is clipped.
    int narrow = 0;
    int medium = 0;
    int wide = 0;
    {
        // A throwaway control, needed only because the border and margins around a text depend on
        // the platform's native control. GetSizeFromTextSize adds them to the bare text extent.
        auto* probe = new wxTextCtrl(this, wxID_ANY);
        const auto width = [probe](const wchar_t* text) {
            return probe->GetSizeFromTextSize(probe->GetTextExtent(text)).GetWidth();
        };
        narrow = width(L"12345.12");
        medium = width(L"1234567890.123");
        wide = width(L"123456789012345.0");
        probe->Destroy();
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // The small initial size keeps the content from dictating the panel's minimum size; the sizer
    // proportion of 1 stretches the window to the space there is.
    auto* scrolled = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxSize(100, 100),
                                          wxHSCROLL | wxVSCROLL | wxSUNKEN_BORDER);
    // Without a scroll rate the window would show no scrollbars, whatever its content measures.
    scrolled->SetScrollRate(1, 1);
    top->Add(scrolled, 1, wxEXPAND);
    auto* scrolledSizer = new wxBoxSizer(wxVERTICAL);
    scrolled->SetSizer(scrolledSizer);

    m_inner = new wxPanel(scrolled, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    scrolledSizer->Add(m_inner, 0, wxEXPAND | wxALL, kBorder);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    m_inner->SetSizer(inner);

    AddIncludeRep(m_inner, inner);

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    inner->Add(upper, 0, wxEXPAND | wxALL, kBorder);
    AddDesignedSystem(m_inner, upper, unitSystem, wide);
    // Takes up the spare width, which pushes the currency box to the right edge.
    upper->AddStretchSpacer(1);
    AddCurrency(m_inner, upper, wide);

    m_notebook = new wxNotebook(m_inner, kNotebookId);
    inner->Add(m_notebook, 0, wxEXPAND | wxALL, kBorder);
    // The capital page must be added first: Localize names the pages by index, 0 for capital and 1
    // for operating cost.
    AddTabCapCost(unitSystem, narrow, wide);
    AddTabOpCost(unitSystem, narrow, wide);

    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    inner->Add(lower, 0, wxEXPAND | wxALL, kBorder);
    AddCostProjection(m_inner, lower, unitSystem, wide);
    AddProdWaterCost(m_inner, lower, unitSystem, medium);

    AddDetailsToTransfer();
    // Sets the scrollable area from the finished sizer, so it has to follow the last added
    // control.
    scrolled->FitInside();
}

// Each BindDetail call records a field pointer, so these run only after the sections have created
// their fields.
void IRXCostsPanel::AddDetailsToTransfer() {
    AddCostProjectionToTransfer();
    AddDesignToTransfer();
    AddCapCostToTransfer();
    AddOpCostToTransfer();
    AddProdWaterCostToTransfer();
}

void IRXCostsPanel::AddIncludeRep(wxWindow* parent, wxSizer* sizer) {
    m_includeInReport = new wxCheckBox(parent, kIncludeInReportId, Translate(wxS("Include in report")));
    MakeBold(m_includeInReport);
    // The checkbox has no entry in the transfers: it reads its detail once here, and
    // OnIncludeInReportClick writes it back.
    m_includeInReport->SetValue(CostDetail(wxS("cost/used")).GetBoolValue());
    sizer->Add(m_includeInReport, 0, wxALL, kBorder);
}

void IRXCostsPanel::ConnectOnFieldUpdateToParent() {
    wxStatusBar* statusBar = GetTopLevelStatusBar();
    if (statusBar == nullptr) return;
    // Rows 1, 2 and 4 are the inputs plant life, interest rate and cost escalation. Rows 0, 3 and
    // 5 show results and are left out.
    for (const int input : {1, 2, 4}) AddStatusBar(m_projection[input].field, statusBar);
    for (const ResinRow& row : m_resins) AddStatusBar(row.costField, statusBar);
    AddStatusBar(m_qr17.costField, statusBar);
    AddStatusBar(m_qr23.costField, statusBar);
    for (const WaterRow& row : m_water) AddStatusBar(row.costField, statusBar);
    AddStatusBar(m_projectRateField, statusBar);
}

// ---------------------------------------------------------------------------
// Life cycle

void IRXCostsPanel::Prepare() {
    SetCurrencyDisplay();
    // False because the costs are not calculated yet; the fields are filled once, by the transfer
    // at the end.
    UpdateUnits(false);
    // The results are brought up to date with the inputs every time the
    // panel is shown; that is no edit of the project.
    m_recalculate = true;
    CalculateCost();
    SetMessagesAndIndicators();
    TransferDetailsToWindow();
}

// Does nothing unless an input changed or Prepare asked for it, so confirming an unchanged field
// costs no calculation.
void IRXCostsPanel::CalculateCost() {
    if (!m_recalculate) return;
    m_project->CalculateCost();
    // Cleared only once the calculation went through: a failed one is
    // tried again after the next change.
    m_recalculate = false;
    // This moves only the bound doubles into the fields. New results in the details arrive with
    // TransferDetailsToWindow, which Prepare and OnFieldUpdate both call afterwards.
    wxWindow::TransferDataToWindow();
}

// The order matters: inputs go into the details, the project calculates from them, and the results
// come back to the fields before messages and status are updated. An exception skips the remaining
// steps and is logged by Guarded.
void IRXCostsPanel::OnFieldUpdate(wxCommandEvent&) {
    Guarded("OnFieldUpdate", [this] {
        TransferDetailsFromWindow();
        CalculateCost();
        TransferDetailsToWindow();
        SetMessagesAndIndicators();
        DoResetProjectStatus();
    });
}

void IRXCostsPanel::TransferDetailsFromWindow() {
    if (!Built()) return;
    // Must be the rate the fields were shown with. A cost of 100 EUR shown as 110 at 1.1 returns
    // as 100 only if 1.1 is applied again.
    const double rate = ProjectRate();
    // First stage, from the texts to the bound doubles; the TransferDetail call below takes those
    // doubles on to the details. Swapped, the details would receive the previous values.
    wxWindow::TransferDataFromWindow();
    bool report = false;
    const bool changed =
        TransferDetail::TransferFromWindow(m_transfers, m_project->GetUnitSystemDisplay(), report, rate);
    // A field taken back unchanged leaves the project's mark alone: it may
    // stand for an edit elsewhere that is not saved yet.
    if (changed) {
        m_project->SetChanged(true);
        m_recalculate = true;
    }
    // Reporting is decided by the transfer separately from `changed`, so the host is told only
    // when the transfer asks for it.
    if (report) PostChange();
}

// Runs the two stages outwards: details to bound doubles, then doubles to fields. The range flags
// and the message event follow, when the fields already hold the new values.
void IRXCostsPanel::TransferDetailsToWindow() {
    if (!Built()) return;
    TransferDetail::TransferToWindow(m_transfers, m_project->GetUnitSystemDisplay(), ProjectRate());
    wxWindow::TransferDataToWindow();
    TransferDetail::TransferRangeFlags(m_transfers);
    SendVisualizeMessageEvent();
}

// Replaces the standard check, which asks the children's validators, so the content of a field
// cannot keep a host dialog from closing.
bool IRXCostsPanel::Validate() { return true; }

// The report flag does not enter the costs, so m_recalculate stays as it is and nothing is
// calculated.
void IRXCostsPanel::OnIncludeInReportClick(wxCommandEvent&) {
    Guarded("OnIncludeInReportClick", [this] {
        CostDetail(wxS("cost/used")).SetValue(m_includeInReport->GetValue());
        // A changed detail that is not marked would be lost when the host
        // closes the project without asking to save it.
        m_project->SetChanged(true);
        PostChange();
    });
}

void IRXCostsPanel::OnRestoreClick(wxCommandEvent&) {}

void IRXCostsPanel::PostChange() const { m_notifier->Send(dvCHANGE_EVENT, -1, 0, wxString()); }

void IRXCostsPanel::SendVisualizeMessageEvent() const {
    wxWindow* parent = GetParent();
    // The event is addressed to the parent, so without one there is nobody to receive it.
    if (parent == nullptr) return;
    VisualizeMessageEvent event(dvVISUALIZE_MESSAGE, 0, FromUtf8(m_project->GetModuleType()),
                                m_project->GetUnitSystemDisplay(), GetActiveMessagesFromGroup());
    // Queues a copy, so the local event may go out of scope, and the parent handles it only after
    // the current handler has returned.
    parent->GetEventHandler()->AddPendingEvent(event);
}

std::vector<std::string> IRXCostsPanel::GetActiveMessagesFromGroup() const { return DoGetActiveMessagesFromGroup(); }

void IRXCostsPanel::ResetProjectStatus() { DoResetProjectStatus(); }

// ---------------------------------------------------------------------------
// Units and texts

void IRXCostsPanel::UpdateUnits(bool transfer) {
    // Rewrites the unit labels first, then the numbers if `transfer` is set, and lays out last
    // because the new texts change the label sizes. Labels are tested for null one by one.
    if (!Built()) return;
    wxWindowUpdateLocker freeze(this);
    const auto set = [](wxStaticText* label, const wxString& text) {
        if (label != nullptr) label->SetLabel(text);
    };
    set(m_design[0].unitLabel, Unit("m3/d", true));
    set(m_design[1].unitLabel, Unit("m3", true));
    set(m_design[2].unitLabel, Unit("m3/h", true));
    set(m_design[3].unitLabel, Unit("m3/h", true));
    set(m_projection[1].unitLabel, Unit("a", true));
    set(m_projection[4].unitLabel, Unit("%/a", true));
    // Cuts off the four characters "EUR/" and closes the bracket: "EUR/m3" becomes "m3]". The text
    // before it is not part of this label.
    const wxString perVolume = Unit("EUR/m3", false).Mid(4) + "]";
    for (ProductWaterRow& row : m_productWater) set(row.unitLabel, perVolume);
    const wxString litres = Unit("l", true);
    const wxString resinCost = CostUnitLabel(m_currencyCode, "EUR/l", "l", UnitSystem());
    // The five resin slots and the two separate rows share the same units, so they are handled as
    // one list.
    for (ResinRow* row : {&m_resins[0], &m_resins[1], &m_resins[2], &m_resins[3], &m_resins[4], &m_qr17, &m_qr23}) {
        set(row->volumeUnitLabel, litres);
        set(row->costUnitLabel, resinCost);
    }
    const wxString cubicMetres = Unit("m3", true);
    const wxString waterCost = CostUnitLabel(m_currencyCode, "EUR/m3", "m3", UnitSystem());
    for (WaterRow& row : m_water) {
        set(row.volumeUnitLabel, cubicMetres);
        set(row.costUnitLabel, waterCost);
    }
    // The sub-panels always get true, even when this panel postpones its own transfer: they hold
    // their own fields, which TransferDetailsToWindow does not fill.
    if (m_regenerantsPanel != nullptr) m_regenerantsPanel->UpdateUnits(true);
    if (m_conditioning && m_conditioning->panel != nullptr) m_conditioning->panel->UpdateUnits(true);
    if (transfer) TransferDetailsToWindow();
    DoUpdateUnits();
    UpdateCurrencyDisplay();
    Relayout();
}

// Sets each text anew from its untranslated key, so the language can change any number of times.
// Controls that a layout did not create are skipped.
void IRXCostsPanel::Localize() {
    if (!Built()) return;
    wxWindowUpdateLocker freeze(this);
    const auto set = [](wxWindow* window, const wchar_t* text) {
        if (window != nullptr) window->SetLabel(Translate(text));
    };
    set(m_includeInReport, L"Include in report");
    set(m_designBox, L"Designed system (Single line)");
    set(m_design[0].label, L"System capacity");
    set(m_design[1].label, L"Net capacity");
    set(m_design[2].label, L"Gross flow rate");
    set(m_design[3].label, L"Net flow rate");
    set(m_currencyBox, L"Currency");
    set(m_updateRatesButton, L"Update rates");
    set(m_copyRateButton, L"Copy rate");
    set(m_setRateButton, L"Set rate");
    // The colon is added after the translation, so the lookup key stays the bare word.
    if (m_listLabel != nullptr) m_listLabel->SetLabel(Translate(wxS("List")) + ":");
    if (m_projectLabel != nullptr) m_projectLabel->SetLabel(Translate(wxS("Project")) + ":");
    set(m_resinsBox, L"Cost parameters");
    set(m_waterBox, L"Water");
    // Setting the text of a page that does not exist is an error in the toolkit, hence the count
    // test.
    if (m_notebook != nullptr && m_notebook->GetPageCount() >= 2) {
        m_notebook->SetPageText(0, Translate(wxS("Capital cost")));
        m_notebook->SetPageText(1, Translate(wxS("Operating cost")));
    }
    set(m_projectionBox, L"Cost projection");
    // The order must match the rows of m_projection, because the loop below pairs them by index; a
    // new row needs a text here too.
    const wchar_t* projection[] = {L"Total system cost",     L"Projected plant life",      L"Interest rate",
                                   L"Annual operating cost", L"Operating cost escalation", L"Net present value"};
    for (size_t i = 0; i < m_projection.size(); ++i) set(m_projection[i].label, projection[i]);
    set(m_productWaterBox, L"Product water cost");
    const wchar_t* productWater[] = {L"Capital cost", L"Operating cost", L"Total water cost"};
    for (size_t i = 0; i < m_productWater.size(); ++i) set(m_productWater[i].label, productWater[i]);
    // The bold texts take the room of their new words.
    for (wxWindow* bold : {static_cast<wxWindow*>(m_includeInReport), static_cast<wxWindow*>(m_projection[5].label),
                           static_cast<wxWindow*>(m_productWater[2].label)})
        if (bold != nullptr) FitBoldText(bold);
    set(m_regenerationBox, L"Regeneration");
    set(m_costComponentsBox, L"Cost components");
    set(m_water[0].nameLabel, L"Supply and service water");
    set(m_water[1].nameLabel, L"Waste water");
    set(m_qr17.costLabel, L"Costs");
    set(m_qr23.costLabel, L"Costs");
    for (wxStaticText* label : m_costLabels) set(label, L"Cost");
    // Tooltips are set apart from the labels, since the helper above only changes label texts.
    if (m_currencyChoice != nullptr) m_currencyChoice->SetToolTip(Translate(wxS("Select currency")));
    if (m_copyRateButton != nullptr) m_copyRateButton->SetToolTip(Translate(wxS("Copy conversion rate to project")));
    if (m_updateRatesButton != nullptr) m_updateRatesButton->SetToolTip(Translate(wxS("Update conversion rates")));
    if (m_setRateButton != nullptr)
        m_setRateButton->SetToolTip(Translate(wxS("Set user-defined conversion rate for project")));
    // The sub-panels keep their own texts; they follow the language as well.
    if (m_regenerantsPanel != nullptr) m_regenerantsPanel->Localize(UnitSystem());
    if (m_conditioning && m_conditioning->panel != nullptr) m_conditioning->panel->Localize(UnitSystem());
    DoLocalize();
    // Follows DoLocalize, so the currency texts are applied after whatever a derived panel has
    // set.
    UpdateCurrencyDisplay();
    UpdateCurrencyLabels();
    Relayout();
    Refresh(true);
}

void IRXCostsPanel::Relayout() {
    // Null until CreateControls has built the content; before that there is nothing to lay out.
    if (m_inner == nullptr) return;
    // New texts change the sizes of labels deep in the notebook: every level
    // measures again, the pages last, once the notebook has its size (a
    // notebook whose size stays does not lay its pages out again).
    m_notebook->InvalidateBestSize();
    // Best sizes are cached, so the notebook drops its own first and then the panel around it.
    // Otherwise Layout would work with the sizes of the old texts.
    m_inner->InvalidateBestSize();
    m_inner->Layout();
    for (wxWindow* page : {m_capitalPage, m_operatingPage})
        if (page != nullptr) page->Layout();
    // The parent is the scrolled window: its scrollable area is measured again, so that the
    // scrollbars match the new content size.
    m_inner->GetParent()->FitInside();
    Layout();
    if (GetParent() != nullptr) GetParent()->Layout();
}

// ---------------------------------------------------------------------------
// Hooks

void IRXCostsPanel::SetMessagesAndIndicators() {}
void IRXCostsPanel::CheckProjectArrangement() {}
// This hook and DoUpdateUnits run before the currency display and the layout are refreshed, so an
// override can change labels without laying out itself.
void IRXCostsPanel::DoLocalize() {}
void IRXCostsPanel::DoUpdateUnits() {}
void IRXCostsPanel::DoUpdateCurrencyDisplay() {}
void IRXCostsPanel::DoResetProjectStatus() {}
void IRXCostsPanel::DoAddFieldsServWasteWater(int, wxString, wxString) {}

// ---------------------------------------------------------------------------
// Helpers

DetailData& IRXCostsPanel::CostDetail(const wxString& key) const {
    DetailData* detail = m_project->FindDetail(key, -1, -1, -1, -1);
    // Turns a missing detail into an exception that names the key, so callers can use the
    // reference without a test. Inside a guarded handler it ends up in the log.
    if (detail == nullptr) throw std::runtime_error("IRXCostsPanel: the project has no detail " + key.utf8_string());
    return *detail;
}

// Reads the detail on every call instead of a cached member, and passes it through UsableRate so
// that an unusable stored value does not reach the transfers.
double IRXCostsPanel::ProjectRate() const { return UsableRate(CostDetail(wxS("cost/currency.rate")).GetDoubleValue()); }

// Looks the detail up directly, so unlike CostDetail it does not throw for an unknown key. `value`
// and `field` are kept as pointers and must outlive the entry in m_transfers.
void IRXCostsPanel::BindDetail(int flags, double* value, DvTextCtrl* field, const wxString& key) {
    m_transfers.push_back(
        std::make_unique<TransferDetail>(flags, value, field, m_project->FindDetail(key, -1, -1, -1, -1)));
}

std::string IRXCostsPanel::UnitSystem() const { return m_project->GetUnitSystemDisplay().utf8_string(); }

wxString IRXCostsPanel::Unit(const char* isoUnit, bool brackets) const {
    return FromUtf8(UnitSystemManager::GetUnit(std::string(isoUnit), UnitSystem(), brackets));
}

// Keeps standard exceptions from leaving an event handler, where no caller could deal with them.
// The steps done before the throw are not undone; anything not derived from std::exception passes
// through.
void IRXCostsPanel::Guarded(const char* handler, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        wxLogError("%s", wxString::FromUTF8(std::string("Exception in  IRXCostsPanel::") + handler + ": " + e.what()));
    }
}

wxStaticText* IRXCostsPanel::GetResinNameLabel(int slot) const {
    // ResinSlot answers null for a slot it does not know, and the getters pass that on, so callers
    // must test the result.
    const ResinRow* row = ResinSlot(slot);
    return row != nullptr ? row->nameLabel : nullptr;
}

// Stored only so that Localize can retitle the box; it stays null, and is skipped there, until a
// layout hands one over.
void IRXCostsPanel::SetRegenerationBox(wxStaticBox* box) { m_regenerationBox = static_cast<wxWindow*>(box); }

void IRXCostsPanel::SetCostComponentsBox(wxStaticBox* box) { m_costComponentsBox = static_cast<wxWindow*>(box); }

DvTextCtrl* IRXCostsPanel::GetResinVolumeField(int slot) const {
    const ResinRow* row = ResinSlot(slot);
    return row != nullptr ? row->volumeField : nullptr;
}

DvTextCtrl* IRXCostsPanel::GetResinCostField(int slot) const {
    const ResinRow* row = ResinSlot(slot);
    return row != nullptr ? row->costField : nullptr;
}

wxStaticText* IRXCostsPanel::GetResinCostUnitLabel(int slot) const {
    const ResinRow* row = ResinSlot(slot);
    return row != nullptr ? row->costUnitLabel : nullptr;
}

DvTextCtrl* IRXCostsPanel::GetWaterCostField(int row) const {
    // Row 0 is supply and service water, row 1 waste water. The test for negative rows comes
    // before the cast, which would turn -1 into a huge index.
    return row >= 0 && row < 2 ? m_water[static_cast<size_t>(row)].costField : nullptr;
}

DvTextCtrl* IRXCostsPanel::GetWaterVolumeField(int row) const {
    return row >= 0 && row < 2 ? m_water[static_cast<size_t>(row)].volumeField : nullptr;
}

wxStaticText* IRXCostsPanel::GetWaterCostUnitLabel(int row) const {
    return row >= 0 && row < 2 ? m_water[static_cast<size_t>(row)].costUnitLabel : nullptr;
}

DvTextCtrl* IRXCostsPanel::GetWaterCostResultField(int row) const {
    // Rows 0 to 2 are capital, operating and total water cost, in the order Localize labels them.
    return row >= 0 && row < 3 ? m_productWater[static_cast<size_t>(row)].field : nullptr;
}

DvTextCtrl* IRXCostsPanel::GetDesignField(int row) const {
    // Rows 0 to 3 are system capacity, net capacity, gross flow and net flow; any other row gives
    // null.
    return row >= 0 && row < 4 ? m_design[static_cast<size_t>(row)].field : nullptr;
}

wxStaticText* IRXCostsPanel::GetDesignUnitLabel(int row) const {
    return row >= 0 && row < 4 ? m_design[static_cast<size_t>(row)].unitLabel : nullptr;
}

wxWindow* IRXCostsPanel::GetRegenerantsPanel() const { return m_regenerantsPanel; }

// Null both while there is no conditioning structure and while that structure has no panel yet.
wxWindow* IRXCostsPanel::GetConditionersPanel() const { return m_conditioning ? m_conditioning->panel : nullptr; }
