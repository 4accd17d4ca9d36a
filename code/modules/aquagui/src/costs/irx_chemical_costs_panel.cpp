/*
 * Builds a static box with two grid rows per chemical and moves numbers between its fields and the
 * cost details in two stages. Validators carry a field's text to and from the doubles in its Row,
 * and the TransferDetail objects carry those doubles to and from the details, applying the display
 * units and m_rate. Confirming a cost runs both stages inwards, then both outwards, and posts a
 * change event if a detail took a new value. The rows must stay at fixed addresses, because
 * validators and transfers both point into them.
 */
#include "irx_chemical_costs_panel.h"

#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>

#include <aquaproject/project.h>
#include <aquaproject/unit_system_manager.h>

#include <wx/log.h>
#include <wx/statbox.h>
#include <wx/wupdlock.h>

#include "irx_costpanel_support.h"

#include <exception>

using namespace aquagui_detail::costs;

IRXChemicalCostsPanel::IRXChemicalCostsPanel(const std::map<wxString, ChemicalCostEntry>& entries,
                                             const wxString& title, const wxString& currency, double rate,
                                             int projectStatus, Project* project, wxWindow* parent, int id,
                                             const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : ModulePanelBase(project, parent, id, pos, size, style, name),
      m_entries(entries),
      m_title(title),
      m_currency(currency),
      m_rate(rate),
      m_projectStatus(projectStatus) {
    // Called from the body, when the base and all members are ready: DoCreateControls reads
    // m_entries, m_title and m_currency, and virtual calls reach this class's overrides only after
    // the base constructor has finished.
    Create();
}

wxString IRXChemicalCostsPanel::CostUnit() const {
    return CostUnitLabel(m_currency, "EUR/t", "t", GetCurrentDisplayUnitSystem());
}

void IRXChemicalCostsPanel::DoCreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 1, wxEXPAND | wxALL, kBorder);
    auto* box = new DvStaticBoxSizer(wxVERTICAL, this, m_title);
    AddLocalizableControl(box);
    row->Add(box, 1, wxEXPAND);
    // Three columns, so the six controls of a chemical fill two lines: name, amount, unit, then
    // "Cost", cost, unit.
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    box->Add(grid, 0, wxALL, kBorder);
    wxWindow* parent = box->GetStaticBox();

    const wxString amountUnit = FromUtf8(UnitSystemManager::GetUnit("t", GetCurrentDisplayUnitSystem(), true));
    // The validators hold pointers into the rows: they must not move.
    m_rows.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries) {
        // A chemical the project has no numbered details for cannot be shown
        // or priced (the cost panel logged it).
        if (entry.amountDetail == nullptr || entry.costDetail == nullptr) continue;
        // The reserve above covers skipped entries too, so this never reallocates and the
        // addresses of r.amount and r.cost taken below stay valid.
        Row& r = m_rows.emplace_back();
        auto* name = new DvStaticText(parent, IRXCostsPanel::kLabelId, key);
        // Amounts of this size: some tonnes with two decimals.
        const int width = FromDIP(90);
        r.amountField = Field(parent, wxID_ANY, false, width);
        r.amountUnit = Label(parent, IRXCostsPanel::kLabelId, amountUnit);
        auto* costLabel = new DvStaticText(parent, IRXCostsPanel::kLabelId, wxS("Cost"));
        AddLocalizableControl(costLabel);
        r.costField = Field(parent, wxID_ANY, true, width);
        r.costUnit = new DvStaticText(parent, IRXCostsPanel::kLabelId, CostUnit());
        r.amountField->SetValidator(
            DoubleValidator(&r.amount, DvTextCtrlFormat::Fixed, 2, kInputFlags, 0.0, kMaxValue, 0.0));
        r.costField->SetValidator(
            DoubleValidator(&r.cost, DvTextCtrlFormat::Fixed, 2, kInputFlags, 0.0, kMaxValue, 0.0));
        // The amount's transfer has no FromWindow flag, the cost's has: only costs are taken back
        // into their details.
        m_transfers.push_back(std::make_unique<TransferDetail>(0, &r.amount, r.amountField, entry.amountDetail));
        m_transfers.push_back(
            std::make_unique<TransferDetail>(TransferFlags::FromWindow, &r.cost, r.costField, entry.costDetail));
        // Bound on the field itself, since the fields get automatic ids and cannot be told apart
        // by a fixed one.
        r.costField->Bind(wxEVT_TEXT_ENTER, &IRXChemicalCostsPanel::OnCostEntered, this);
        ConnectControlToStatusBar(r.costField);
        // The order of this list is the order in which the grid fills its cells.
        for (wxWindow* w : {static_cast<wxWindow*>(name), static_cast<wxWindow*>(r.amountField),
                            static_cast<wxWindow*>(r.amountUnit), static_cast<wxWindow*>(costLabel),
                            static_cast<wxWindow*>(r.costField), static_cast<wxWindow*>(r.costUnit)})
            grid->Add(w, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_CENTER_VERTICAL, kBorder);
    }
    SetSizer(top);
}

void IRXChemicalCostsPanel::DoTransferDetailsToWindows() {
    TransferDetail::TransferToWindow(m_transfers, GetUnitSystemDisplay(), m_rate);
    ModulePanelBase::DoTransferDetailsToWindows();
}

void IRXChemicalCostsPanel::DoUpdateUnits() {
    const wxString amountUnit = FromUtf8(UnitSystemManager::GetUnit("t", GetCurrentDisplayUnitSystem(), true));
    const wxString costUnit = CostUnit();
    for (Row& r : m_rows) {
        r.amountUnit->SetLabel(amountUnit);
        r.costUnit->SetLabelText(costUnit);
    }
    FitToRows();
}

void IRXChemicalCostsPanel::FitToRows() {
    // The base fixed the panel's smallest size to the texts it was made
    // with: wider unit texts must get their room.
    if (wxSizer* sizer = GetSizer()) sizer->SetSizeHints(this);
}

// Currency and rate are stored first because CostUnit and the transfer read them. The details keep
// their values; only the display changes: 100 EUR/t at a rate of 1.1 reads 110.00.
void IRXChemicalCostsPanel::SetCurrency(const wxString& currency, double rate) {
    wxWindowUpdateLocker freeze(this);
    m_currency = currency;
    m_rate = rate;
    const wxString costUnit = CostUnit();
    for (Row& r : m_rows) r.costUnit->SetLabelText(costUnit);
    DoTransferDetailsToWindows();
    FitToRows();
}

void IRXChemicalCostsPanel::OnCostEntered(wxCommandEvent& event) {
    // Ends here: the cost panel learns of a change from the change event.
    try {
        auto* field = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (field == nullptr || field->GetValidator() == nullptr) return;
        // Only the confirmed field's text goes into its row value. The other rows keep the values
        // last shown, so a half-typed cost elsewhere is not taken.
        field->GetValidator()->TransferFromWindow();
        bool reported = false;
        const bool changed = TransferDetail::TransferFromWindow(m_transfers, GetUnitSystemDisplay(), reported, m_rate);
        // Shows what was accepted in the fixed two-decimal form, and replaces unconfirmed text in
        // other fields with their details' values.
        DoTransferDetailsToWindows();
        if (changed) events::SendEvent(this, dvCHANGE_EVENT, field->GetId(), 0, wxString());
    } catch (const std::exception& e) {
        // The message is passed as an argument to "%s", so a percent sign in it is not read as a
        // format.
        wxLogError("%s",
                   wxString::FromUTF8(std::string("Exception in  IRXChemicalCostsPanel::OnCostEntered: ") + e.what()));
    }
}
