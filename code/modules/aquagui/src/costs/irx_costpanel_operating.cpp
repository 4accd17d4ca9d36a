// The operating-cost tab of the cost panel: the chemicals the regeneration
// and the conditioning consume, collected from the design's steps into
// numbered cost details, and the water the plant uses and discharges.
#include <aquagui/costs/irx_costpanel.h>

#include <aquaproject/iex_project.h>
#include <aquaproject/step_data.h>

#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/statbox.h>

#include "irx_chemical_costs_panel.h"
#include "irx_costpanel_support.h"

#include <fmt/format.h>

#include <algorithm>

using namespace aquagui_detail::costs;

namespace {

// Looks a detail up without the detail list's report of a missing key: the
// steps and the numbered details are probed for what the design has.
DetailData* Probe(DetailList& details, const wxString& key) {
    // The list is walked as key and value pairs, and GetDetail is called only for a key that was
    // found. A missing key gives null, which callers have to expect.
    const bool present =
        std::any_of(details.begin(), details.end(), [&key](const auto& entry) { return entry.first == key; });
    return present ? details.GetDetail(key) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Chemicals

void IRXCostsPanel::CreateConditioningStructIfNeeded() {
    // m_conditioning holds a value only for a design with conditioning, and the other conditioning
    // code tests it before doing anything. It has to be set before AddTabOpCost, which otherwise
    // builds no panel for conditioners. Calling this again starts with empty entries and without
    // the earlier panel pointer.
    if (m_project->GetProjectData() != nullptr && m_project->HasConditioning()) m_conditioning = Conditioning{};
}

// Collects amounts under name and strength together, so one chemical at two strengths makes two
// entries. An amount of 600 of "HCl" at 30 percent adds 600 / (30 * 10) = 2 to "HCl (30.00%)".
// Strengths that agree to two decimals share an entry.
void IRXCostsPanel::AddChemical(std::map<wxString, ChemicalCostEntry>& map, const DetailData* name,
                                const DetailData* amount, const DetailData* concentration) {
    // Lets the callers pass lookups on unchecked: a step or component that lacks any of the three
    // details adds nothing.
    if (name == nullptr || amount == nullptr || concentration == nullptr) return;
    const double percent = concentration->GetDoubleValue();
    // The concentration in the key keeps '.' in every language: the key is
    // stored as the chemical's name.
    const wxString key = name->GetStringValue() + " (" + wxString::FromUTF8(fmt::format("{:.2f}", percent)) + "%)";
    // The same chemical in several steps is bought once for all of them.
    map[key].amount += amount->GetDoubleValue() / (percent * 10.0);
}

// Gathers the regenerants of all steps into the map and then writes them to the numbered cost
// details. A step names its regenerant either for the whole step or for each component, and both
// forms end in AddChemical.
void IRXCostsPanel::DoCopyRegenerantsToCostDetail() {
    IEXProjectData* data = m_project->GetProjectData();
    if (data == nullptr) return;
    // AddChemical adds to what is there, so without clearing a second run would double every
    // amount.
    m_regenerants.clear();
    const unsigned int steps = data->NumberSteps();
    for (unsigned int s = 1; s <= steps; ++s) {
        StepData* step = data->GetStep(static_cast<long>(s));
        if (step == nullptr) break;
        DetailList& stepDetails = *step->GetDetails();
        // The presence of the step's own regenerant name decides the case, even if its amount or
        // concentration is missing.
        if (const DetailData* name = Probe(stepDetails, wxS("step/rm"))) {
            AddChemical(m_regenerants, name, Probe(stepDetails, wxS("step/rb.ges")),
                        Probe(stepDetails, wxS("step/konz.d")));
            // A step with its own regenerant skips its components, so that its consumption is not
            // counted a second time.
            continue;
        }
        const int id = static_cast<int>(s);
        // Components count from 1. The two -1 arguments leave filter and compartment open, as
        // these details belong to the step and component alone.
        for (int c = 1; c <= step->GetStepComponentCount(); ++c)
            AddChemical(m_regenerants, m_project->FindDetail(wxS("stepcomp/rm"), id, -1, -1, c),
                        m_project->FindDetail(wxS("stepcomp/rb.neutral"), id, -1, -1, c),
                        m_project->FindDetail(wxS("stepcomp/konz.d"), id, -1, -1, c));
    }
    WriteRegenerantMapToDetails();
}

// Works like the regenerant copy, except that it reads only step components and only steps that
// have conditioning. Without a conditioning structure it leaves the details untouched.
void IRXCostsPanel::DoCopyConditionersToCostDetail() {
    IEXProjectData* data = m_project->GetProjectData();
    if (!m_conditioning || data == nullptr) return;
    // Only what the design conditions now: a conditioner taken out of the
    // design must not stay priced.
    m_conditioning->entries.clear();
    const unsigned int steps = data->NumberSteps();
    for (unsigned int s = 1; s <= steps; ++s) {
        if (!m_project->StepHasConditioning(s)) continue;
        StepData* step = data->GetStep(static_cast<long>(s));
        if (step == nullptr) break;
        const int id = static_cast<int>(s);
        for (int c = 1; c <= step->GetStepComponentCount(); ++c)
            AddChemical(m_conditioning->entries, m_project->FindDetail(wxS("stepcomp/cond.chemical"), id, -1, -1, c),
                        m_project->FindDetail(wxS("stepcomp/cond.amount"), id, -1, -1, c),
                        m_project->FindDetail(wxS("stepcomp/cond.konz.d"), id, -1, -1, c));
    }
    WriteCondMapToDetails();
}

void IRXCostsPanel::CopyRegenerantsToCostDetail() { DoCopyRegenerantsToCostDetail(); }

void IRXCostsPanel::CopyConditionersToCostDetail() { DoCopyConditionersToCostDetail(); }

void IRXCostsPanel::WriteRegenerantMapToDetails() {
    WriteChemicalMap(m_regenerants, L"cost/op.name.regen", L"cost/op.amount.regen", L"cost/op.cost.regen");
}

void IRXCostsPanel::WriteCondMapToDetails() {
    if (!m_conditioning) return;
    WriteChemicalMap(m_conditioning->entries, L"cost/op.name.cond", L"cost/op.amount.cond", L"cost/op.cost.cond");
}

// Writes the entries under the numbers 1, 2, 3 and so on in the sorted order of the map's keys,
// not in the order of the steps. The project data has to exist, which both copying methods check
// before they get here.
void IRXCostsPanel::WriteChemicalMap(std::map<wxString, ChemicalCostEntry>& map, const wchar_t* nameKey,
                                     const wchar_t* amountKey, const wchar_t* costKey) {
    DetailList& details = *m_project->GetProjectData()->GetDetails();
    int k = 0;
    for (auto& [key, entry] : map) {
        // Counted up even for an entry that is then skipped, so a number always equals the entry's
        // position in the map.
        ++k;
        DetailData* name = Probe(details, Numbered(nameKey, k));
        DetailData* amount = Probe(details, Numbered(amountKey, k));
        DetailData* cost = Probe(details, Numbered(costKey, k));
        if (name == nullptr || amount == nullptr || cost == nullptr) {
            m_project->Log("IRXCostsPanel: no cost details for chemical " + std::to_string(k) + " (" +
                           key.utf8_string() + "); it is not priced");
            continue;
        }
        name->SetValue(key);
        amount->SetValue(entry.amount);
        // The entry remembers its details so that users of the map can reach price and amount
        // without the number. Clearing the map drops these pointers, which is why each new
        // collection is followed by this method.
        entry.costDetail = cost;
        entry.amountDetail = amount;
    }
    // Numbers past the chemicals of the design may still name chemicals of
    // an earlier design: emptied, so that the cost calculation leaves them
    // out. Their prices stay for a chemical that comes back.
    for (++k;; ++k) {
        // With two chemicals and details for five, the first loop ends at k = 2; this one empties
        // 3, 4 and 5 and stops at 6.
        DetailData* name = Probe(details, Numbered(nameKey, k));
        DetailData* amount = Probe(details, Numbered(amountKey, k));
        // The first missing number ends the loop, which has no other limit. It relies on the
        // numbered details having no gaps.
        if (name == nullptr || amount == nullptr) break;
        name->SetValue(wxString());
        amount->SetValue(0.0);
    }
}

// ---------------------------------------------------------------------------
// The tab

IRXChemicalCostsPanel* IRXCostsPanel::AddChemicalPanel(wxWindow* page, wxSizer* sizer,
                                                       const std::map<wxString, ChemicalCostEntry>& entries,
                                                       const wxString& title) {
    auto* panel = new IRXChemicalCostsPanel(entries, title, m_currencyCode, ProjectRate(), 0, m_project, page);
    // A price edited inside the sub-panel reaches the cost panel only through this event.
    panel->Bind(dvCHANGE_EVENT, &IRXCostsPanel::OnChemicalCostChange, this);
    sizer->Add(panel, 0, wxEXPAND);
    return panel;
}

void IRXCostsPanel::AddTabOpCost(const std::string&, int, int width) {
    const wxString volume = Unit("m3", true);
    const wxString cost = CostUnitLabel(m_currencyCode, "EUR/m3", "m3", UnitSystem());

    auto* page =
        new wxPanel(m_notebook, kOperatingPageId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_operatingPage = page;
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(pageSizer);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    pageSizer->Add(row, 1, wxEXPAND | wxALL, kBorder);

    m_regenerantsPanel = AddChemicalPanel(page, row, m_regenerants, wxS("Regenerants"));
    // Without conditioning there is no second panel; UpdateCurrencyDisplay tests for both the
    // structure and its panel for this reason.
    if (m_conditioning)
        m_conditioning->panel = AddChemicalPanel(page, row, m_conditioning->entries, wxS("Conditioners"));

    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, Translate(wxS("Water")));
    m_waterBox = box->GetStaticBox();
    row->Add(box, 1, wxEXPAND | wxALL, kBorder);
    // Grid and box are members because AddWasteWaterOpCostParameter creates the water controls in
    // them; both have to be set before AddFieldsServWasteWater is called.
    m_waterGrid = new wxFlexGridSizer(3, 0, 0);
    box->Add(m_waterGrid, 0, wxALL, kBorder);
    AddFieldsServWasteWater(width, volume, cost);
    // Laid out at its own size until the notebook gives it room: the
    // chemicals' sub-panels are never allocated less than their rows.
    page->Fit();

    m_notebook->AddPage(page, Translate(wxS("Operating cost")), false);
}

void IRXCostsPanel::AddFieldsServWasteWater(int width, wxString volumeUnit, wxString costUnit) {
    // The order must match m_water: index 0 is supply and service water, index 1 waste water.
    // AddOpCostToTransfer binds the detail keys by the same indices, and each element of m_water
    // needs a name here.
    const wchar_t* names[] = {L"Supply and service water", L"Waste water"};
    for (size_t i = 0; i < m_water.size(); ++i) {
        WaterRow& row = m_water[i];
        AddWasteWaterOpCostParameter(row.nameLabel, Translate(names[i]), row.volumeField, width, row.volumeUnitLabel,
                                     volumeUnit, row.costLabel, row.costField, row.costUnitLabel, costUnit);
        // The validators get the addresses of members of m_water, which last as long as the panel.
        row.volumeField->SetValidator(DoubleValidator(&row.volume, DvTextCtrlFormat::Fixed, 1,
                                                      kDesignFlags | ValidatorFlags::TrimZeros, 0.0, kMaxValue, 0.0));
        row.costField->SetValidator(
            DoubleValidator(&row.cost, DvTextCtrlFormat::Fixed, 2, kInputFlags, 0.0, kMaxValue, 0.0));
    }
    DoAddFieldsServWasteWater(width, volumeUnit, costUnit);
}

void IRXCostsPanel::AddWasteWaterOpCostParameter(wxStaticText*& nameLabel, const wxString& name,
                                                 DvTextCtrl*& volumeField, int width, wxStaticText*& volumeUnitLabel,
                                                 const wxString& volumeUnit, wxStaticText*& costLabel,
                                                 DvTextCtrl*& costField, wxStaticText*& costUnitLabel,
                                                 const wxString& costUnit) {
    // A local row is enough to collect the pointers: the controls themselves belong to their
    // parent window and outlive it. The pointers are copied out to the caller's references at the
    // end.
    PricedRow row;
    AddPricedRow(m_waterBox, m_waterGrid, row, name, kLabelId, width, volumeUnit, costUnit);
    m_costLabels.push_back(row.costLabel);
    nameLabel = row.nameLabel;
    volumeField = row.volumeField;
    volumeUnitLabel = row.volumeUnitLabel;
    costLabel = row.costLabel;
    costField = row.costField;
    costUnitLabel = row.costUnitLabel;
}

// Needs the tab to be built, since fields that are still null are not bound. The volumes are the
// design's totals and are bound without flags; the two prices are input and mark the project as
// changed.
void IRXCostsPanel::AddOpCostToTransfer() {
    const int input = TransferFlags::FromWindow | TransferFlags::MarksChanged;
    if (m_water[0].volumeField != nullptr)
        BindDetail(0, &m_water[0].volume, m_water[0].volumeField, wxS("project/vol.serv.all"));
    if (m_water[0].costField != nullptr)
        BindDetail(input, &m_water[0].cost, m_water[0].costField, wxS("cost/op.cost.servwater"));
    if (m_water[1].volumeField != nullptr)
        BindDetail(0, &m_water[1].volume, m_water[1].volumeField, wxS("project/vol.waste.all"));
    if (m_water[1].costField != nullptr)
        BindDetail(input, &m_water[1].cost, m_water[1].costField, wxS("cost/op.cost.wastewater"));
}

// Runs when a price in a chemical panel changes. The order matters: the window's inputs are
// stored, the costs are calculated from them, and the results go back to the window before the
// messages and indicators are set.
void IRXCostsPanel::OnChemicalCostChange(wxCommandEvent&) {
    Guarded("OnChemicalCostChange", [this] {
        m_project->SetChanged(true);
        m_recalculate = true;
        PostChange();
        TransferDetailsFromWindow();
        CalculateCost();
        TransferDetailsToWindow();
        SetMessagesAndIndicators();
        DoResetProjectStatus();
    });
}
