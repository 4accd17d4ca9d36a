#pragma once
// The chemicals of the cost panel's operating-cost tab: one box with, per
// chemical, its amount as delivered and its cost per mass, bound to the
// chemical's numbered cost details. Made only by the cost panel.
//
// Amounts and costs are shown and taken in the display unit system and, for
// the costs, in the chosen currency (the cost panel passes the rate). A cost
// that took another value is written into its detail and reported by
// dvCHANGE_EVENT (the field's id) queued on this panel, where the cost panel
// recalculates; the sub-panel itself runs no design calculation and leaves
// the project's status alone.
#include <aquagui/controls/dv_modulepanelbase.h>
#include <aquagui/costs/irx_costpanel.h>

#include <map>
#include <memory>
#include <vector>

class DvStaticText;

class IRXChemicalCostsPanel : public ModulePanelBase {
public:
    /// Builds one row pair per entry that has both details (in key order);
    /// `rate` is 1 EUR in the currency `currency`.
    IRXChemicalCostsPanel(const std::map<wxString, ChemicalCostEntry>& entries, const wxString& title,
                          const wxString& currency, double rate, int projectStatus, Project* project, wxWindow* parent,
                          int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = 0, const wxString& name = wxString());

    /// Relabels the costs in `currency` and shows them at `rate`.
    void SetCurrency(const wxString& currency, double rate);

private:
    struct Row {
        DvTextCtrl* amountField = nullptr;
        DvTextCtrl* costField = nullptr;
        wxStaticText* amountUnit = nullptr;
        DvStaticText* costUnit = nullptr;
        double amount = 0.0;
        double cost = 0.0;
    };

    long GetPanelProjectStatus() const override { return m_projectStatus; }
    void DoTransferDetailsToWindows() override;
    void DoResetProjectStatus() override {}
    void DoResetMessages() override {}
    void DoCreateControls() override;
    void DoSetTransferDetails() override {}
    void DoSetValidators() override {}
    void DoBindEvents() override {}
    void DoPrepare() override {}
    void DoUpdateUnits() override;
    void DoLocalize() override {}
    void DoConnectDvTextCtrlsToStatusbar() override {}
    void DoSendVisualizeMessageEvent() override {}

    void OnCostEntered(wxCommandEvent& event);
    void FitToRows();
    wxString CostUnit() const;

    std::map<wxString, ChemicalCostEntry> m_entries;
    wxString m_title;
    wxString m_currency;
    double m_rate;
    int m_projectStatus;
    std::vector<Row> m_rows;
    std::vector<std::unique_ptr<TransferDetail>> m_transfers;
};
