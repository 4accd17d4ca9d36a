// The sections of the cost panel outside its notebook: the designed system
// above it, the cost projection and the cost of the product water below it.
// The panel only shows their results; the project's cost calculation stores
// them.
#include <aquagui/costs/irx_costpanel.h>

#include <aquaproject/iex_project.h>

#include <wx/statbox.h>

#include "irx_costpanel_support.h"

using namespace aquagui_detail::costs;

namespace {

// Passed for the rows the user can edit, whose text is read back from the window and whose change
// marks the project. Rows that only show a result are bound with 0 instead.
constexpr int kInput = TransferFlags::FromWindow | TransferFlags::MarksChanged;

} // namespace

// Fills the first two cells of a row in a grid of three columns, so the caller must add the unit
// as the third cell before the next call; otherwise the next label would land in the unit column.
// The label comes back through labelCtrl, the field as the result. All editable fields share the
// id kFieldId, while read-only ones get wxID_ANY.
DvTextCtrl* IRXCostsPanel::AddValueRow(wxWindow* parent, wxSizer* grid, const wxString& label, wxStaticText*& labelCtrl,
                                       bool editable, int width) {
    labelCtrl = Label(parent, kLabelId, Translate(label));
    AddCell(grid, labelCtrl);
    DvTextCtrl* field =
        Field(parent, editable ? static_cast<int>(kFieldId) : static_cast<int>(wxID_ANY), editable, width);
    AddCell(grid, field);
    return field;
}

// ---------------------------------------------------------------------------
// Designed system

void IRXCostsPanel::AddDesignedSystem(wxWindow* parent, wxSizer* sizer, const std::string&, int width) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, Translate(wxS("Designed system (Single line)")));
    m_designBox = box->GetStaticBox();
    sizer->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    box->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    struct Row {
        const wchar_t* label;
        const char* unit;
    };
    // The order is that of m_design and of the keys in AddDesignToTransfer: entry i must mean the
    // same quantity in all three, as nothing but the index ties them together.
    const Row rows[] = {{L"System capacity", "m3/d"},
                        {L"Net capacity", "m3"},
                        {L"Gross flow rate", "m3/h"},
                        {L"Net flow rate", "m3/h"}};
    for (size_t i = 0; i < m_design.size(); ++i) {
        ValueRow& row = m_design[i];
        row.field = AddValueRow(m_designBox, grid, rows[i].label, row.label, false, width);
        row.unitLabel = Label(m_designBox, kLabelId, Unit(rows[i].unit, true));
        AddCell(grid, row.unitLabel);
        // The validator gets the address of row.value, the same address AddDesignToTransfer binds
        // to the project's detail. That shared number is how a result reaches the field, so the
        // rows must not move in memory once they are built.
        row.field->SetValidator(
            DoubleValidator(&row.value, DvTextCtrlFormat::Fixed, 1, kDesignFlags, 0.0, kMaxValue, 0.0));
    }
}

// Needs the fields AddDesignedSystem makes, so it must run after it. The flags are 0 because these
// four quantities are only shown and nothing is read back from their fields.
void IRXCostsPanel::AddDesignToTransfer() {
    const wchar_t* keys[] = {L"cost/system.capacity", L"project/wnetto", L"project/qbrutto", L"project/qnetto"};
    for (size_t i = 0; i < m_design.size(); ++i) BindDetail(0, &m_design[i].value, m_design[i].field, keys[i]);
}

// ---------------------------------------------------------------------------
// Cost projection

void IRXCostsPanel::AddCostProjection(wxWindow* parent, wxSizer* sizer, const std::string&, int width) {
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, parent, Translate(wxS("Cost projection")));
    m_projectionBox = box->GetStaticBox();
    sizer->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Two grids side by side take three rows each, which keeps the box low and lets the columns of
    // each half align on their own.
    wxSizer* grids[] = {new wxFlexGridSizer(3, 0, 0), new wxFlexGridSizer(3, 0, 0)};
    box->Add(grids[0], 0, wxALL, kBorder);
    box->Add(5, 5);
    box->Add(grids[1], 0, wxALL, kBorder);
    // The product-water box, which follows in the row, sits at its end.
    sizer->AddStretchSpacer(1);

    struct Row {
        const wchar_t* label;
        bool editable;
        // An empty text is a third case beside null and a real unit: it gives the fixed label
        // "[%]" without asking the unit system.
        const char* unit; // null: a currency label
        DvTextCtrlFormat format;
        int digits;
        int flags;
        double maximum;
    };
    const Row rows[] = {
        {L"Total system cost", false, nullptr, DvTextCtrlFormat::Automatic, 0, kGroupedFlags, kMaxValue},
        // Nobody plans a plant for a century.
        {L"Projected plant life", true, "a", DvTextCtrlFormat::Automatic, 6, kShownFlags, 99.0},
        {L"Interest rate", true, "", DvTextCtrlFormat::Automatic, 6, kShownFlags, kMaxValue},
        {L"Annual operating cost", false, nullptr, DvTextCtrlFormat::Fixed, 0, kGroupedFlags, kMaxValue},
        {L"Operating cost escalation", true, "%/a", DvTextCtrlFormat::Automatic, 6, kShownFlags, kMaxValue},
        {L"Net present value", false, nullptr, DvTextCtrlFormat::Fixed, 0, kGroupedFlags, kMaxValue},
    };
    for (size_t i = 0; i < m_projection.size(); ++i) {
        // Integer division deals out the rows: 0 to 2 go left, 3 to 5 go right. A seventh row
        // would give index 2 and read past the end of grids.
        wxSizer* grid = grids[i / 3];
        ValueRow& row = m_projection[i];
        row.field = AddValueRow(m_projectionBox, grid, rows[i].label, row.label, rows[i].editable, width);
        if (rows[i].unit == nullptr) {
            auto* cell = new wxBoxSizer(wxHORIZONTAL);
            row.unitLabel = Label(m_projectionBox, kLabelId, wxS("EUR"));
            cell->Add(row.unitLabel, 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(cell, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
        } else {
            // The interest rate is a plain percentage in every unit system.
            row.unitLabel = Label(m_projectionBox, kLabelId,
                                  *rows[i].unit == '\0' ? wxString(wxS("[%]")) : Unit(rows[i].unit, true));
            AddCell(grid, row.unitLabel);
        }
        // The maximum binds only the rows with kShownFlags, here the three inputs: a plant life of
        // 120 lies above 99 and is clamped to it. The grouped totals carry no AboveMaximum, so a
        // system cost of 2500000 is shown in full.
        row.field->SetValidator(
            DoubleValidator(&row.value, rows[i].format, rows[i].digits, rows[i].flags, 0.0, rows[i].maximum, 0.0));
    }
    // Index 5 is the net present value, the outcome of the box. The number has to follow if the
    // rows are reordered.
    MakeBold(m_projection[5].label);
}

// Binds the fields made by AddCostProjection and so has to come after it.
void IRXCostsPanel::AddCostProjectionToTransfer() {
    struct Binding {
        const wchar_t* key;
        int flags;
    };
    // Listed in the order of the rows there. The entries with kInput, at 1, 2 and 4, are exactly
    // the editable rows; a row made editable needs the flag here too.
    const Binding bindings[] = {{L"cost/cost.system.total", 0},         {L"cost/cost.plant.life", kInput},
                                {L"cost/cost.interest.rate", kInput},   {L"cost/cost.oper.annual", 0},
                                {L"cost/cost.oper.escalation", kInput}, {L"cost/cost.npv", 0}};
    for (size_t i = 0; i < m_projection.size(); ++i)
        BindDetail(bindings[i].flags, &m_projection[i].value, m_projection[i].field, bindings[i].key);
}

// ---------------------------------------------------------------------------
// Product water

void IRXCostsPanel::AddProdWaterCost(wxWindow* parent, wxSizer* sizer, const std::string&, int width) {
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, parent, Translate(wxS("Product water cost")));
    m_productWaterBox = box->GetStaticBox();
    sizer->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    box->Add(grid, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    const wchar_t* labels[] = {L"Capital cost", L"Operating cost", L"Total water cost"};
    // "EUR/m3" in the unit system without its currency: the volume part.
    const wxString volume = Unit("EUR/m3", false).Mid(4) + "]";
    for (size_t i = 0; i < m_productWater.size(); ++i) {
        ProductWaterRow& row = m_productWater[i];
        row.field = AddValueRow(m_productWaterBox, grid, labels[i], row.label, false, width);
        auto* cell = new wxBoxSizer(wxHORIZONTAL);
        row.currencyLabel = Label(m_productWaterBox, kLabelId, wxS("EUR"));
        // The volume text is the unit's text less its first four characters, "EUR/", plus a
        // closing bracket: "EUR/m3" becomes "m3]". It stands in a label apart from the currency,
        // and the row keeps a pointer to each, so either text can be set alone.
        row.unitLabel = Label(m_productWaterBox, kLabelId, volume);
        cell->Add(row.currencyLabel, 0, wxALIGN_CENTER_VERTICAL);
        cell->Add(Label(m_productWaterBox, kLabelId, wxS("/")), 0, wxALIGN_CENTER_VERTICAL);
        cell->Add(row.unitLabel, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(cell, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
        row.field->SetValidator(
            DoubleValidator(&row.value, DvTextCtrlFormat::Fixed, 3, kShownFlags, 0.0, kMaxValue, 0.0));
    }
    // The last row is the total of the water cost and stands out from its two parts.
    MakeBold(m_productWater[2].label);
}

// Takes the fields from AddProdWaterCost, which must have run before; key i belongs to label i
// there.
void IRXCostsPanel::AddProdWaterCostToTransfer() {
    const wchar_t* keys[] = {L"cost/cc.watercost", L"cost/op.watercost", L"cost/system.watercost"};
    for (size_t i = 0; i < m_productWater.size(); ++i)
        BindDetail(0, &m_productWater[i].value, m_productWater[i].field, keys[i]);
}
