// The capital-cost tab of the cost panel: per resin its volume and a cost per
// volume unit, the resins declared by the module's filter array; and the copy
// of the resins' volumes from the design into the cost details.
#include <aquagui/costs/irx_costpanel.h>

#include <aquaproject/iex_project.h>

#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/statbox.h>

#include "irx_costpanel_support.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace aquagui_detail::costs;

namespace {

// Used only as translated row labels; the detail keys further down spell the same suffixes out for
// themselves.
const wxString kQR17(wxS("QR17"));
const wxString kQR23(wxS("QR23"));

} // namespace

// Keeps two lists. m_filterNames takes each name once, in the order of first registration, and its
// position fixes the resin's row and number. m_filterComponents takes every registration, repeats
// included, because CopyVolumeToCostDetails sums the volumes of a name over all of them.
// Registering "A" for filters 1 and 2 gives one row but two places to add up.
void IRXCostsPanel::AddToFilterarray(const wxString& name, int step, int filter, int compartment, int component) {
    FilterEntry entry{name, {step, filter, compartment, component}};
    const bool known = std::any_of(m_filterNames.begin(), m_filterNames.end(),
                                   [&name](const FilterEntry& e) { return e.name == name; });
    // Copied here, not moved, since the next statement still needs the entry whole and moves it
    // away.
    if (!known) m_filterNames.push_back(entry);
    m_filterComponents.push_back(std::move(entry));
}

// Has to be called before AddTabCapCost, which creates the inert rows from these flags.
// AddCapCostToTransfer later takes a set flag to mean that the row's volume field exists.
void IRXCostsPanel::SetInertResins(bool qr17, bool qr23) {
    m_hasQR17 = qr17;
    m_hasQR23 = qr23;
}

// One numbering for all resin rows: the declared resins come first, then QR17, then QR23. With
// five declared slots, 0 to 4 are m_resins, 5 is QR17 and 6 is QR23; a negative or larger number
// gives null.
const IRXCostsPanel::ResinRow* IRXCostsPanel::ResinSlot(int slot) const {
    if (slot >= 0 && slot < kResinSlots) return &m_resins[static_cast<size_t>(slot)];
    if (slot == kResinSlots) return &m_qr17;
    if (slot == kResinSlots + 1) return &m_qr23;
    return nullptr;
}

void IRXCostsPanel::AddTabCapCost(const std::string&, int, int width) {
    const wxString volumeBracketed = Unit("l", true);
    const wxString cost = CostUnitLabel(m_currencyCode, "EUR/l", "l", UnitSystem());

    auto* page =
        new wxPanel(m_notebook, kCapitalPageId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_capitalPage = page;
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(pageSizer);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    pageSizer->Add(row, 1, wxEXPAND | wxALL, kBorder);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, Translate(wxS("Resins")));
    // Set before any row is added, because AddResinRows creates its controls as children of this
    // box.
    m_resinsBox = box->GetStaticBox();
    row->Add(box, 0, wxEXPAND | wxALL, kBorder);
    // Three columns are what AddPricedRow counts on: its six controls fill two grid rows and its
    // three spacers a third. Another column count would shift every cell after the first row.
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    box->Add(grid, 0, wxALL, kBorder);

    addFieldsResins(grid, width, cost, volumeBracketed);
    // The inert resins follow the declared ones and stay outside the five slots. Their cost labels
    // carry the plain label id and are not added to m_costLabels.
    if (m_hasQR17) AddResinRows(grid, width, m_qr17, Translate(kQR17), kLabelId, cost, volumeBracketed);
    if (m_hasQR23) AddResinRows(grid, width, m_qr23, Translate(kQR23), kLabelId, cost, volumeBracketed);

    m_notebook->AddPage(page, Translate(wxS("Capital cost")), false);
}

// Row i shows the name at position i, which CopyVolumeToCostDetails stores under number i + 1.
// Both follow the order of first registration, so a row and its numbered details describe the same
// resin.
void IRXCostsPanel::addFieldsResins(wxSizer* grid, int width, const wxString& costUnit, const wxString& volumeUnit) {
    // Five pairs of resin details: a sixth name has nowhere to keep its
    // volume and cost, and gets no row.
    const size_t rows = std::min(m_filterNames.size(), m_resins.size());
    for (size_t i = 0; i < rows; ++i) {
        AddResinRows(grid, width, m_resins[i], Translate(m_filterNames[i].name), kResinCostLabelId, costUnit,
                     volumeUnit);
        m_costLabels.push_back(m_resins[i].costLabel);
    }
}

// Shared by the resin rows and the water rows. The volume field is created read-only and the cost
// field editable, and the pointers are left in the row so that validators, transfer bindings and
// currency labels can reach the controls later.
void IRXCostsPanel::AddPricedRow(wxWindow* parent, wxSizer* grid, PricedRow& row, const wxString& name, int costLabelId,
                                 int width, const wxString& volumeUnit, const wxString& costUnit) {
    row.nameLabel = Label(parent, kLabelId, name);
    row.volumeField = Field(parent, wxID_ANY, false, width);
    row.volumeUnitLabel = Label(parent, kLabelId, volumeUnit);
    row.costLabel = Label(parent, costLabelId, Translate(wxS("Cost")));
    row.costField = Field(parent, kFieldId, true, width);
    row.costUnitLabel = Label(parent, kLabelId, costUnit);
    for (wxWindow* cell : {static_cast<wxWindow*>(row.nameLabel), static_cast<wxWindow*>(row.volumeField),
                           static_cast<wxWindow*>(row.volumeUnitLabel), static_cast<wxWindow*>(row.costLabel),
                           static_cast<wxWindow*>(row.costField), static_cast<wxWindow*>(row.costUnitLabel)})
        AddCell(grid, cell);
    // An empty row between two priced rows.
    for (wxWindow* cell : {static_cast<wxWindow*>(row.costLabel), static_cast<wxWindow*>(row.costField),
                           static_cast<wxWindow*>(row.costUnitLabel)})
        grid->Add(cell->GetBestSize().GetWidth(), kBorder);
}

// The validators are given the addresses of the row's volume and cost, so the row has to be a
// lasting member such as m_resins[i] or m_qr17, never a local.
void IRXCostsPanel::AddResinRows(wxSizer* grid, int width, ResinRow& row, const wxString& name, int costLabelId,
                                 const wxString& costUnit, const wxString& volumeUnit) {
    AddPricedRow(m_resinsBox, grid, row, name, costLabelId, width, volumeUnit, costUnit);
    row.volumeField->SetValidator(
        DoubleValidator(&row.volume, DvTextCtrlFormat::Fixed, 1, kDesignFlags, 0.0, kMaxValue, 0.0));
    row.costField->SetValidator(
        DoubleValidator(&row.cost, DvTextCtrlFormat::Fixed, 2, kInputFlags, 0.0, kMaxValue, 0.0));
}

// Ties each value to its field and its detail key, so it has to run after the page is built: rows
// that were not created have null fields and are skipped. Volumes are bound without flags because
// they come from the design; only the costs are bound as input that is read from the window and
// marks a change.
void IRXCostsPanel::AddCapCostToTransfer() {
    const int input = TransferFlags::FromWindow | TransferFlags::MarksChanged;
    // The keys count from 1 and the array from 0, so k = 5 binds m_resins[4].
    for (int k = 1; k <= kResinSlots; ++k) {
        ResinRow& row = m_resins[static_cast<size_t>(k - 1)];
        if (row.volumeField != nullptr)
            BindDetail(0, &row.volume, row.volumeField, Numbered(wxS("cost/cc.volume.resin"), k));
    }
    for (int k = 1; k <= kResinSlots; ++k) {
        ResinRow& row = m_resins[static_cast<size_t>(k - 1)];
        if (row.costField != nullptr)
            BindDetail(input, &row.cost, row.costField, Numbered(wxS("cost/cc.cost.resin"), k));
    }
    if (m_qr17.costField != nullptr) BindDetail(input, &m_qr17.cost, m_qr17.costField, wxS("cost/cc.cost.QR17"));
    if (m_qr23.costField != nullptr) BindDetail(input, &m_qr23.cost, m_qr23.costField, wxS("cost/cc.cost.QR23"));
    // The inert volumes are bound to the design's totals themselves, not to the copies that
    // CopyVolumeToCostDetails writes into the cost details.
    if (m_hasQR17) BindDetail(0, &m_qr17.volume, m_qr17.volumeField, wxS("project/vol.inert.total"));
    if (m_hasQR23) BindDetail(0, &m_qr23.volume, m_qr23.volumeField, wxS("project/vol.inert.total.uc"));
}

// Empties the name and the volume together or not at all: if either detail is missing, the other
// stays as it is. The price is not touched.
void IRXCostsPanel::ClearCostResinNameAndVolume(const wxString& suffix) {
    DetailData* name = m_project->FindDetail(wxS("cost/cc.name.resin") + suffix, -1, -1, -1, -1);
    DetailData* volume = m_project->FindDetail(wxS("cost/cc.volume.resin") + suffix, -1, -1, -1, -1);
    if (name == nullptr || volume == nullptr) return;
    name->SetValue(wxString());
    volume->SetValueFromString(wxS("0.0"));
}

void IRXCostsPanel::ClearResinDetails() {
    for (int k = 1; k <= kResinSlots; ++k) ClearCostResinNameAndVolume(wxString::Format("%d", k));
    ClearCostResinNameAndVolume(wxS(".QR17"));
    ClearCostResinNameAndVolume(wxS(".QR23"));
}

// Looks one registered place up under m_volumeKey, which the caller has to choose first. The
// indices are read in the order step, filter, compartment, component, as AddToFilterarray stores
// them. Null means there is nothing to add, whether the detail is missing or the place does not
// exist.
const DetailData* IRXCostsPanel::ComponentVolume(const std::vector<int>& at) const {
    // The tree reports a step, filter, compartment or component it does not
    // have by throwing: a registration of one has no volume to add.
    try {
        return m_project->FindDetail(m_volumeKey, at[0], at[1], at[2], at[3]);
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

void IRXCostsPanel::CopyVolumeToCostDetails() {
    // Emptied first because the loop below writes only as many numbers as there are names now. If
    // an earlier copy filled three and this one fills two, number 3 would otherwise keep its old
    // name and volume.
    ClearResinDetails();
    const std::string type = m_project->GetModuleType();
    // The module type decides which component detail counts as the resin's volume. Any type other
    // than these three leaves m_volumeKey as it was.
    if (type == "MB" || type == "CP")
        m_volumeKey = wxS("compcomp/vol");
    else if (type == "FOODC")
        m_volumeKey = wxS("compcomp/vol.actual");

    // One sum per name, in the order the names first come, as the rows are:
    // a name whose components hold no volume keeps its number with a sum of
    // 0, so that every row shows the volume of its own name.
    std::vector<std::pair<wxString, double>> sums;
    // With registrations A (10), B (5) and A (20), the sums become A = 30 and B = 5, so A is
    // written under number 1 and B under number 2.
    for (const FilterEntry& entry : m_filterComponents) {
        auto it = std::find_if(sums.begin(), sums.end(), [&entry](const auto& s) { return s.first == entry.name; });
        // The iterator is taken from insert because growing the vector may move its elements and
        // make an older iterator invalid.
        if (it == sums.end()) it = sums.insert(sums.end(), {entry.name, 0.0});
        if (const DetailData* volume = ComponentVolume(entry.indices)) it->second += volume->GetDoubleValue();
    }
    // The sums are not cut off at the number of slots; a number for which the project has no
    // detail is passed over by the null checks.
    for (size_t k = 1; k <= sums.size(); ++k) {
        const int number = static_cast<int>(k);
        if (DetailData* name = m_project->FindDetail(Numbered(wxS("cost/cc.name.resin"), number), -1, -1, -1, -1))
            name->SetValue(sums[k - 1].first);
        if (DetailData* volume = m_project->FindDetail(Numbered(wxS("cost/cc.volume.resin"), number), -1, -1, -1, -1))
            volume->SetValue(sums[k - 1].second);
    }

    // An inert resin that is not present gets a volume of 0 instead of keeping an earlier one. The
    // source detail is looked up only when the resin is present.
    const auto copyInert = [this](bool present, const wchar_t* source, const wchar_t* target) {
        DetailData* volume = m_project->FindDetail(target, -1, -1, -1, -1);
        if (volume == nullptr) return;
        volume->SetValue(present ? CostDetail(source).GetDoubleValue() : 0.0);
    };
    copyInert(m_hasQR17, L"project/vol.inert.total", L"cost/cc.volume.QR17");
    copyInert(m_hasQR23, L"project/vol.inert.total.uc", L"cost/cc.volume.QR23");
}
