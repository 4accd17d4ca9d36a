// The currency of the cost panel: the catalogue's currencies, the rates
// stored in the project database (the list rates), the project's own rate
// and the labels that name the currency.
#include <aquagui/costs/irx_costpanel.h>

#include <aquagui/network/network.h>

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>

#include <aquaproject/iex_project.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/utils.h>

#include "irx_chemical_costs_panel.h"
#include "irx_costpanel_support.h"

using namespace aquagui_detail::costs;

namespace {

/// Every rate shows with four decimals.
constexpr int kRateDecimals = 4;

} // namespace

// The currency part reads database rates only through here, so UsableRate is applied alike on
// loading, on reloading one rate and after an update of all rates.
double IRXCostsPanel::StoredRate(const wxString& currency) {
    return UsableRate(ProjectDatabase::GetConversionRate(currency.utf8_string()));
}

// Fills codes, names, texts, list rates and project rates in step: index i means the same currency
// in each of them and in the choice control. It appends without clearing, so it is meant to run
// once, and before AddCurrency hands the texts to the choice.
void IRXCostsPanel::LoadCurrencies() {
    std::string stored;
    ProjectDatabase::GetUserParameter("/Settings/Currency", stored, std::string());
    m_currencyCode = FromUtf8(stored);
    int index = 0;
    for (const DBObjects::Currency& row : MasterDatabase::GetCurrencies()) {
        const wxString code = FromUtf8(row.currency);
        const wxString name = FromUtf8(row.name);
        m_currencyCodes.Add(code);
        m_currencyNames.Add(name);
        m_currencyTexts.Add(code + " - " + Translate(name));
        // If no catalogue code matches the stored one, m_currencySelection keeps the value it had.
        // SetCurrencyDisplay falls back on this index.
        if (code == m_currencyCode) m_currencySelection = index;
        const double rate = StoredRate(code);
        m_listRates.push_back(rate);
        // A project rate starts out equal to the list rate; SetCurrencyDisplay, "Copy rate" and
        // "Set rate" replace it for a single currency.
        m_projectRates.push_back(rate);
        ++index;
    }
}

// Lays the box out on a grid: row 0 holds the choice and the update button, row 1 the list rate,
// row 2 the project's rate. The choice is filled from m_currencyTexts, so LoadCurrencies has to
// come first.
void IRXCostsPanel::AddCurrency(wxWindow* parent, wxSizer* sizer, int width) {
    auto* boxSizer = new wxStaticBoxSizer(wxVERTICAL, parent, Translate(wxS("Currency")));
    m_currencyBox = boxSizer->GetStaticBox();
    sizer->Add(boxSizer, 0, wxEXPAND | wxALL, kBorder);
    auto* grid = new wxGridBagSizer(10, 20);
    boxSizer->Add(grid, 0, wxEXPAND);
    wxWindow* box = m_currencyBox;

    m_currencyChoice = new wxChoice(box, kCurrencyChoiceId, wxDefaultPosition, wxDefaultSize, m_currencyTexts);
    m_currencyChoice->SetBackgroundColour(ValidatorColours::Input());
    // With an empty catalogue even index 0 is out of range, and the choice is left without a
    // selection.
    if (m_currencySelection < static_cast<int>(m_currencyCodes.size()))
        m_currencyChoice->SetSelection(m_currencySelection);
    grid->Add(m_currencyChoice, wxGBPosition(0, 0), wxGBSpan(1, 4), wxEXPAND | wxBOTTOM, kBorder);
    grid->Add(5, 5, wxGBPosition(0, 4), wxDefaultSpan, wxTOP | wxLEFT | wxRIGHT, kBorder);
    m_updateRatesButton = new wxButton(box, kUpdateRatesId, Translate(wxS("Update rates")));
    grid->Add(m_updateRatesButton, wxGBPosition(0, 5), wxDefaultSpan, wxEXPAND | wxBOTTOM | wxLEFT | wxRIGHT, kBorder);

    // The label, field and button pointers are passed by reference so that the new controls land
    // in the panel's members. The tooltips and validators below rely on that, and so does
    // ShowRates.
    const auto addRateRow = [&](int row, const wxString& name, wxStaticText*& nameLabel, DvTextCtrl*& field,
                                wxStaticText*& currencyLabel, int fieldId, bool editable, wxButton*& button,
                                int buttonId, const wxString& buttonText) {
        nameLabel = Label(box, kLabelId, Translate(name) + ":");
        grid->Add(nameLabel, wxGBPosition(row, 0), wxDefaultSpan,
                  wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT | wxRIGHT, kBorder);
        grid->Add(Label(box, kLabelId, wxS("1 EUR =")), wxGBPosition(row, 1), wxDefaultSpan,
                  wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kBorder);
        field = Field(box, fieldId, editable, width);
        grid->Add(field, wxGBPosition(row, 2), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kBorder);
        // ShowRates replaces this text with the code of the current currency.
        currencyLabel = Label(box, kLabelId, wxS("XXX"));
        grid->Add(currencyLabel, wxGBPosition(row, 3), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT,
                  kBorder);
        button = new wxButton(box, buttonId, Translate(buttonText));
        grid->Add(button, wxGBPosition(row, 5), wxDefaultSpan, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    };
    addRateRow(1, wxS("List"), m_listLabel, m_listRateField, m_listCurrencyLabel, wxID_ANY, false, m_copyRateButton,
               kCopyRateId, wxS("Copy rate"));
    addRateRow(2, wxS("Project"), m_projectLabel, m_projectRateField, m_projectCurrencyLabel, kProjectRateId, true,
               m_setRateButton, kSetRateId, wxS("Set rate"));
    // There is nothing to set until the user edits the project rate. OnConversionRateUpdate
    // enables the button, and copying or setting a rate disables it again.
    m_setRateButton->Disable();

    m_copyRateButton->SetToolTip(Translate(wxS("Copy conversion rate to project")));
    m_setRateButton->SetToolTip(Translate(wxS("Set user-defined conversion rate for project")));
    m_updateRatesButton->SetToolTip(Translate(wxS("Update conversion rates")));
    m_currencyChoice->SetToolTip(Translate(wxS("Select currency")));

    // Rates show as written, "%.4f" with the locale's decimal separator.
    m_listRateField->SetValidator(DoubleValidator(&m_listRate, DvTextCtrlFormat::Fixed, kRateDecimals,
                                                  ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum, 0.0,
                                                  kMaxValue, 0.0));
    // The validator points at m_projectRate, as the one above points at m_listRate. Code that
    // assigns either member therefore needs only ShowRates to bring the field up to date.
    m_projectRateField->SetValidator(
        DoubleValidator(&m_projectRate, DvTextCtrlFormat::Fixed, kRateDecimals, kShownFlags, 0.0, kMaxValue, 0.0));
}

// Gives an index that fits all the parallel currency lists, or -1 when there is no control, no
// selection or a selection past the catalogue. With three currencies only 0, 1 and 2 pass, so the
// callers test for a negative result and then index freely.
int IRXCostsPanel::SelectedCurrency() const {
    if (m_currencyChoice == nullptr) return -1;
    const int selection = m_currencyChoice->GetSelection();
    return selection >= 0 && selection < static_cast<int>(m_currencyCodes.size()) ? selection : -1;
}

// Shows the members as they stand, so m_currencyCode, m_listRate and m_projectRate have to be
// assigned before the call. The null checks let it run before AddCurrency has built the controls.
void IRXCostsPanel::ShowRates() {
    if (m_listCurrencyLabel != nullptr) m_listCurrencyLabel->SetLabel(m_currencyCode);
    if (m_projectCurrencyLabel != nullptr) m_projectCurrencyLabel->SetLabel(m_currencyCode);
    if (m_listRateField != nullptr) m_listRateField->TransferDataToWindow();
    if (m_projectRateField != nullptr) m_projectRateField->TransferDataToWindow();
}

// Decides by m_currencyCode, so callers assign the code first.
void IRXCostsPanel::EnableProjectRate() {
    // The base currency converts at 1 by definition.
    if (m_projectRateField != nullptr) m_projectRateField->Enable(m_currencyCode != wxS("EUR"));
}

// Takes the currency and rate stored in the project over into the panel. The code is matched
// case-sensitively against the catalogue, and the three cases are a known currency, an unknown one
// with a catalogue to fall back on, and an empty catalogue.
void IRXCostsPanel::SetCurrencyDisplay() {
    wxString code = CostDetail(wxS("cost/currency")).GetStringValue();
    double rate = ProjectRate();
    int index = m_currencyCodes.Index(code, true);
    if (index != wxNOT_FOUND) {
        // The project's stored rate replaces the list rate as well. With 1.08 in the database and
        // 1.10 in the project, both fields show 1.1000 until the list rate is read again.
        m_listRates[static_cast<size_t>(index)] = m_projectRates[static_cast<size_t>(index)] = rate;
    } else if (!m_currencyCodes.empty()) {
        // A currency the catalogue does not know: the user's default instead.
        index = m_currencySelection;
        code = m_currencyCodes[static_cast<size_t>(index)];
        rate = m_listRates[static_cast<size_t>(index)];
    }
    // Without any catalogue currency the project keeps its own.
    if (index != wxNOT_FOUND) m_currencyChoice->SetSelection(index);
    m_currencyCode = code;
    m_listRate = m_projectRate = rate;
    ShowRates();
    EnableProjectRate();
    // Writes code and rate back into the project, so a fallback currency also replaces the unknown
    // one there. Passing false keeps the list rate assigned above from being overwritten by the
    // database's.
    UpdateCurrencyConversionInfo(false);
}

// Common last step of every currency change: shows the rates, stores code and project rate in the
// project and refreshes whatever names the currency. With reload set, the list rate of the current
// currency is first read from the database again; the project rate is never reloaded.
void IRXCostsPanel::UpdateCurrencyConversionInfo(bool reload) {
    if (reload) {
        m_listRate = StoredRate(m_currencyCode);
        // "Copy rate" takes the list rate the field shows.
        const int index = m_currencyCodes.Index(m_currencyCode, true);
        if (index != wxNOT_FOUND) m_listRates[static_cast<size_t>(index)] = m_listRate;
    }
    ShowRates();
    // Stored before UpdateCurrencyDisplay runs, since that asks ProjectRate for the rate instead
    // of reading m_projectRate.
    CostDetail(wxS("cost/currency")).SetValue(m_currencyCode);
    CostDetail(wxS("cost/currency.rate")).SetValue(m_projectRate);
    UpdateCurrencyDisplay();
}

// Does nothing until the panel is built. Afterwards it renews the unit labels, passes code and
// rate on to the chemical panels, and only then transfers the details to the window, so that
// amounts and labels change together. The layout comes last because the new texts may differ in
// width.
void IRXCostsPanel::UpdateCurrencyDisplay() {
    if (!Built()) return;
    const wxString& c = m_currencyCode;
    // Rows that were never created have null labels: with two declared resins, the labels of the
    // other three slots are skipped here.
    const auto set = [](wxStaticText* label, const wxString& text) {
        if (label != nullptr) label->SetLabel(text);
    };
    const wxString resinCost = CostUnitLabel(c, "EUR/l", "l", UnitSystem());
    for (ResinRow* row : {&m_resins[0], &m_resins[1], &m_resins[2], &m_resins[3], &m_resins[4], &m_qr17, &m_qr23})
        set(row->costUnitLabel, resinCost);
    const wxString waterCost = CostUnitLabel(c, "EUR/m3", "m3", UnitSystem());
    for (WaterRow& row : m_water) set(row.costUnitLabel, waterCost);
    set(m_projection[0].unitLabel, "[" + c + "]");
    set(m_projection[5].unitLabel, "[" + c + "]");
    set(m_projection[3].unitLabel, CostUnitLabel(c, "EUR/a", "a", UnitSystem()));
    for (ProductWaterRow& row : m_productWater) set(row.currencyLabel, "[" + c);
    const double rate = ProjectRate();
    if (m_regenerantsPanel != nullptr) m_regenerantsPanel->SetCurrency(c, rate);
    if (m_conditioning && m_conditioning->panel != nullptr) m_conditioning->panel->SetCurrency(c, rate);
    DoUpdateCurrencyDisplay();
    TransferDetailsToWindow();
    Relayout();
}

// Builds the texts again from the untranslated names, which is why m_currencyNames is kept beside
// m_currencyTexts. The order of entries does not change, so an index stays valid across the call.
void IRXCostsPanel::UpdateCurrencyLabels() {
    for (size_t i = 0; i < m_currencyCodes.size(); ++i)
        m_currencyTexts[i] = m_currencyCodes[i] + " - " + Translate(m_currencyNames[i]);
    if (m_currencyChoice == nullptr) return;
    // Read before Clear, which drops the selection. Setting it again from code raises no selection
    // event, so OnCurrencySelected does not run.
    const int selection = m_currencyChoice->GetSelection();
    m_currencyChoice->Clear();
    m_currencyChoice->Append(m_currencyTexts);
    if (selection != wxNOT_FOUND) m_currencyChoice->SetSelection(selection);
}

void IRXCostsPanel::OnCurrencySelected(wxCommandEvent&) {
    Guarded("OnCurrencySelected", [this] {
        const int i = SelectedCurrency();
        if (i < 0) return;
        const auto index = static_cast<size_t>(i);
        // Picking the current currency again does not mark the project as changed, but its rates
        // are still fetched and shown below.
        if (m_currencyCodes[index] != m_currencyCode) {
            m_project->SetChanged(true);
            m_recalculate = true;
            m_currencyCode = m_currencyCodes[index];
        }
        // The project rate comes from m_projectRates, so a rate copied or set earlier for this
        // currency returns when the user switches away and back. The list rate is read again from
        // the database by the last call.
        m_listRate = m_listRates[index];
        m_projectRate = m_projectRates[index];
        EnableProjectRate();
        PostChange();
        CalculateCost();
        UpdateCurrencyConversionInfo(true);
    });
}

// Takes the typed rate into m_projectRate and no further; OnSetRateClick is what enters it in the
// rate lists and recalculates the costs.
void IRXCostsPanel::OnConversionRateUpdate(wxCommandEvent&) {
    Guarded("OnConversionRateUpdate", [this] {
        wxValidator* validator = m_projectRateField->GetValidator();
        // The transfer has to come before the comparison, since it is what puts the typed number
        // into m_projectRate. Typing 0 then turns the field into 1.0000.
        if (validator != nullptr && validator->TransferFromWindow() && m_projectRate == 0.0) {
            // No currency is worth nothing: a rate of 0 stands for 1.
            m_projectRate = 1.0;
            validator->TransferToWindow();
        }
        m_setRateButton->Enable();
    });
}

// Makes the list rate of the selected currency the project's rate. Unlike OnSetRateClick it
// neither reads the amounts back from the window nor recalculates: the stored costs are the fixed
// side here and the shown amounts move.
void IRXCostsPanel::OnCopyRateClick(wxCommandEvent&) {
    Guarded("OnCopyRateClick", [this] {
        const int i = SelectedCurrency();
        if (i < 0) return;
        const auto index = static_cast<size_t>(i);
        m_currencyCode = m_currencyCodes[index];
        const double rate = m_listRates[index];
        m_listRate = m_projectRate = rate;
        m_projectRates[index] = rate;
        EnableProjectRate();
        m_project->SetChanged(true);
        PostChange();
        // The stored costs stay; they show at the new rate.
        UpdateCurrencyConversionInfo(false);
        m_setRateButton->Disable();
    });
}

// The counterpart of OnCopyRateClick: the amounts on screen are the fixed side and the stored
// costs move. A price shown as 12.00 and taken back at 1.2 per EUR is stored as 10 EUR.
void IRXCostsPanel::OnSetRateClick(wxCommandEvent&) {
    Guarded("OnSetRateClick", [this] {
        const int i = SelectedCurrency();
        if (i < 0) return;
        const auto index = static_cast<size_t>(i);
        m_currencyCode = m_currencyCodes[index];
        if (m_projectRate == 0.0) m_projectRate = 1.0;
        // The typed rate also becomes the list rate in memory; it lasts until the list rate is
        // next read from the database.
        m_listRates[index] = m_projectRates[index] = m_projectRate;
        // Stored here already, ahead of UpdateCurrencyConversionInfo, because the transfer from
        // the window below has to work with the new rate.
        CostDetail(wxS("cost/currency.rate")).SetValue(m_projectRate);
        m_project->SetChanged(true);
        PostChange();
        // The amounts shown stay: they are taken back at the new rate, and
        // the results follow the inputs now stored.
        TransferDetailsFromWindow();
        CalculateCost();
        UpdateCurrencyConversionInfo(false);
        m_setRateButton->Disable();
    });
}

// Refreshes the list rates only: m_projectRates is left alone, so the project keeps its rate until
// the user copies a new one. A failure with a reason is logged as an error; one without gets a
// general message.
void IRXCostsPanel::OnUpdateRatesClick(wxCommandEvent&) {
    Guarded("OnUpdateRatesClick", [this] {
        bool ok = false;
        wxString error;
        {
            // The inner scope ends the busy cursor before a message box opens.
            wxBusyCursor busy;
            ok = Network::UpdateCurrencyConversionRates(&error);
            if (ok) {
                // Inputs still in the fields are stored first, because the display update at the
                // end writes the details over them.
                TransferDetailsFromWindow();
                CalculateCost();
                // All currencies are read again here, since UpdateCurrencyConversionInfo reloads
                // only the current one and a later "Copy rate" takes its value from this list.
                for (size_t i = 0; i < m_currencyCodes.size(); ++i) m_listRates[i] = StoredRate(m_currencyCodes[i]);
                UpdateCurrencyConversionInfo(true);
            }
        }
        if (ok)
            wxMessageBox(Translate(wxS("Conversion rates have been updated successfully.")),
                         Translate(wxS("Conversion Rate Update Info")), wxOK | wxICON_INFORMATION, this);
        else if (error.empty())
            wxMessageBox(Translate(wxS("Update of conversion rates failed.")),
                         Translate(wxS("Conversion Rate Update Error")), wxOK | wxICON_ERROR, this);
        else
            wxLogError("%s", error);
    });
}
