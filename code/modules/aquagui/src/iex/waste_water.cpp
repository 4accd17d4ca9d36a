/*
 * Builds a display panel of waste water figures for one regeneration step: a box of net volumes
 * with one column per entry, and below it a box with ion amounts, concentrations and regenerants.
 * The layout is driven by the key tables at the top: each key is looked up as a project detail for
 * the step, and the detail is bound to a read-only field. Fields with a detail are registered with
 * the base, which keeps them current, so most hooks have nothing to do. The grids are filled cell
 * by cell from left to right, so each cell needs an item, even an empty one, or later cells shift.
 */
#include <aquagui/iex/waste_water.h>

#include <aquagui/controls/dv_checkbox.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>

#include <aquaproject/project.h>

#include <wx/font.h>
#include <wx/sizer.h>

#include <limits>

namespace {

// The window id of plain labels and unit labels.
constexpr int kLabelId = 5105;
// Read-only is part of the shared style, so number fields, name fields and empty placeholders
// alike refuse typing.
constexpr long kFieldStyle = wxTE_RICH2 | wxTE_RIGHT | wxTE_READONLY;
constexpr int kCompositionFieldWidth = 80;
// Wide enough for a regenerant's name such as "Hydrochloric acid".
constexpr int kNameFieldWidth = 150;
// Used with both signs as a validator range, so no finite value lies outside it.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// Label, amount key (eq) and concentration key (meq/l) of each ion row.
const char* const kCations[][3] = {
    {"TH", "step/m.th", "step/c.th"},
    {"Na, K, NH4", "step/m.na_k_nh4", "step/c.na_k_nh4"},
    {"Other cations", "step/m.other.c", "step/c.other.c"},
};
// Same element order as the cations, because one function reads both tables by index: 0 is the
// label, 1 the amount key, 2 the concentration key. The order of the rows here is the order on
// screen.
const char* const kAnions[][3] = {
    {"Cl", "step/m.cl", "step/c.cl"},
    {"SO4", "step/m.so4", "step/c.so4"},
    {"HCO3", "step/m.hco3", "step/c.hco3"},
    {"SiO2", "step/m.sio2", "step/c.sio2"},
    {"Other anions", "step/m.other.a", "step/c.other.a"},
};
// A regenerant row's number columns after its name: key and unit.
const char* const kRegenerantColumns[][2] = {
    {"stepcomp/m.neutral", "eq"},
    {"stepcomp/rb.neutral", "kg 100%"},
    {"stepcomp/rb.delta", "kg 100%"},
    {"stepcomp/rb.spec", "kg/m3"},
};

// Row labels sit against the right edge of their column, next to the unit or field that follows.
wxSizerFlags RowLabelFlags() { return wxSizerFlags().Align(wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL).Border(wxTOP, 3); }

wxSizerFlags CentredFlags() { return wxSizerFlags().Align(wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL); }

} // namespace

DvWasteWaterAndComposition::DvWasteWaterAndComposition(Project* project, wxWindow* parent,
                                                       const std::vector<WasteData>& entries,
                                                       const wxString& compositionTitle, int step,
                                                       TwoRegenerants regenerants, int id, const wxPoint& pos,
                                                       const wxSize& size, long style, const wxString& name)
    : ModulePanelBase(project, parent, id, pos, size, style, name),
      m_entries(entries),
      m_project(project),
      m_compositionTitle(compositionTitle),
      m_step(step),
      m_regenerants(regenerants) {
    // The members are initialised before this body runs, so code that builds the controls can read
    // the entries, title, step and regenerant choice. Virtual calls made during construction reach
    // this class's overrides, not those of a class derived from it.
    Create();
}

DvWasteWaterAndComposition::~DvWasteWaterAndComposition() = default;

long DvWasteWaterAndComposition::GetPanelProjectStatus() const { return 0; }
void DvWasteWaterAndComposition::DoResetProjectStatus() {}
void DvWasteWaterAndComposition::DoResetMessages() {}
void DvWasteWaterAndComposition::DoSetTransferDetails() {}
void DvWasteWaterAndComposition::DoSetValidators() {}
void DvWasteWaterAndComposition::DoBindEvents() {}
void DvWasteWaterAndComposition::DoPrepare() {}
// Labels, units and fields follow unit system and language through the
// base's localisable controls, and show their details through its
// detail-container windows.
void DvWasteWaterAndComposition::DoUpdateUnits() {}
void DvWasteWaterAndComposition::DoLocalize() {}
void DvWasteWaterAndComposition::DoConnectDvTextCtrlsToStatusbar() {}
void DvWasteWaterAndComposition::DoSendVisualizeMessageEvent() {}
// With read-only fields and a disabled check box there is no user input that could be wrong.
bool DvWasteWaterAndComposition::DoValidate() { return true; }
bool DvWasteWaterAndComposition::DoHasWhatIf() { return false; }

// Looks a key up for this panel's step. Ion rows pass -1 as the component, regenerant rows pass 1
// or 2. The project must not be null; the result may be, and the code that makes the fields then
// puts an empty one in place.
DetailData* DvWasteWaterAndComposition::StepDetail(const char* key, int component) const {
    return m_project->FindDetail(wxString::FromUTF8(key), m_step, -1, -1, component);
}

void DvWasteWaterAndComposition::DoCreateControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    CreateVolumeBox(sizer);
    CreateCompositionBox(sizer);
}

// A heading is bold and has no colon. A row label gets its colon as a separate argument, so the
// text itself stays "Net capacity" and not "Net capacity:".
void DvWasteWaterAndComposition::AddLabel(wxSizer* sizer, const wxString& text, const wxSizerFlags& flags,
                                          bool heading) {
    auto* label = new DvStaticText(this, kLabelId, text, wxDefaultPosition, wxDefaultSize, 0, wxString(),
                                   heading ? wxString() : wxString(wxS(":")), wxString());
    if (heading) label->SetFontWeight(wxFONTWEIGHT_BOLD);
    AddLocalizableControl(label);
    sizer->Add(label, flags);
}

void DvWasteWaterAndComposition::AddUnit(wxSizer* sizer, const wxString& unit) {
    auto* label = new DvUnitLabel(this, unit, false, true, wxString(), kLabelId);
    AddLocalizableControl(label);
    sizer->Add(label, CentredFlags().Border(wxLEFT | wxRIGHT, 3));
}

// Adds exactly one item to the sizer whether or not there is a detail, which the grids rely on. A
// width of -1 leaves the width to the toolkit.
void DvWasteWaterAndComposition::AddField(wxSizer* sizer, DetailData* detail, int width, const wxSizerFlags& flags) {
    if (detail == nullptr) {
        // Bound to nothing: an empty read-only field keeps the grid's shape.
        sizer->Add(new DvTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(width, -1), kFieldStyle),
                   flags);
        // The placeholder has no value or unit to follow, so it is not registered with the base.
        return;
    }
    ValidatedDoubleTextCtrlConfig config;
    config.parent = this;
    config.size = wxSize(width, -1);
    config.style = kFieldStyle;
    config.detail = detail;
    // Shown as the module computed it: a display field has no limits to
    // clamp to.
    config.validator.minValue = -kNoLimit;
    config.validator.maxValue = kNoLimit;
    config.validator.flags = ValidatorFlags::TrimZeros;
    config.transferFlags = 0;
    auto* field = new DvValidatedDoubleTextCtrl(config);
    AddLocalizableControl(field);
    // Needed besides the localisable list: this registration is the one through which the field
    // shows its detail.
    AddToDetailContainerWindows(field);
    sizer->Add(field, flags);
}

void DvWasteWaterAndComposition::CreateVolumeBox(wxSizer* panelSizer) {
    auto* box = new DvStaticBoxSizer(wxHORIZONTAL, this, wxS("Net production"));
    AddLocalizableControl(box);
    panelSizer->Add(box, wxSizerFlags().Expand().Border(wxALL, 3));
    // Two columns for label and unit plus one per entry: three entries give 5 columns, and each of
    // the three rows below must add 5 items.
    auto* grid = new wxFlexGridSizer(static_cast<int>(m_entries.size()) + 2, 0, 0);
    box->Add(grid, wxSizerFlags().Align(wxALIGN_CENTER_VERTICAL).Border(wxLEFT | wxRIGHT | wxBOTTOM, 3));

    // These fill the heading cells above the label and unit columns, so the first caption lands in
    // the third column. All three loops run over the entries in the same order, which keeps a
    // caption above its own capacity and flow rate.
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    for (const WasteData& entry : m_entries) AddLabel(grid, entry.caption, CentredFlags().Border(wxTOP, 3), true);

    const wxSizerFlags fieldFlags = wxSizerFlags().Border(wxALL, 3);
    AddLabel(grid, wxS("Net capacity"), RowLabelFlags());
    AddUnit(grid, wxS("m3"));
    for (const WasteData& entry : m_entries) AddField(grid, entry.capacity, -1, fieldFlags);
    AddLabel(grid, wxS("Net flow rate"), RowLabelFlags());
    AddUnit(grid, wxS("m3/h"));
    for (const WasteData& entry : m_entries) AddField(grid, entry.flowRate, -1, fieldFlags);
}

// One heading row with the two units, then a label and two fields per ion; three cations make 4
// rows of 3 cells. The pointer carries no length, so the count must be that of the table passed
// in.
wxFlexGridSizer* DvWasteWaterAndComposition::CreateIonGrid(const wxString& heading, const char* const (*rows)[3],
                                                           std::size_t count) {
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    AddLabel(grid, heading, wxSizerFlags().Align(wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL), true);
    AddUnit(grid, wxS("eq"));
    AddUnit(grid, wxS("meq/l"));
    const wxSizerFlags fieldFlags = wxSizerFlags().Border(wxALL, 3);
    for (std::size_t i = 0; i < count; ++i) {
        AddLabel(grid, wxString::FromUTF8(rows[i][0]), RowLabelFlags());
        AddField(grid, StepDetail(rows[i][1], -1), kCompositionFieldWidth, fieldFlags);
        AddField(grid, StepDetail(rows[i][2], -1), kCompositionFieldWidth, fieldFlags);
    }
    return grid;
}

wxFlexGridSizer* DvWasteWaterAndComposition::CreateRegenerantGrid() {
    // One column for the name and one for each of the four entries of the regenerant column table.
    // Adding an entry there means raising this number and extending the heading row too.
    auto* grid = new wxFlexGridSizer(5, 0, 0);
    AddLabel(grid, wxS("Regenerants"), wxSizerFlags().Align(wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL), true);
    // Heading row: the title, this gap and three headings make 5 cells. The unit row below
    // likewise starts with a gap under the title and adds four units.
    grid->AddSpacer(0);
    for (const char* heading : {"Total", "Neutralization", "Spec. consumption"})
        AddLabel(grid, wxString::FromUTF8(heading), CentredFlags().Border(wxLEFT | wxRIGHT, 3), true);
    grid->AddSpacer(0);
    for (const auto& column : kRegenerantColumns) AddUnit(grid, wxString::FromUTF8(column[1]));

    const wxSizerFlags fieldFlags = wxSizerFlags().Border(wxALL, 3);
    // Any value other than kTwoRegenerants gives a single row. Components are numbered from 1, so
    // two regenerants are looked up as 1 and 2.
    const int regenerants = m_regenerants == kTwoRegenerants ? 2 : 1;
    for (int component = 1; component <= regenerants; ++component) {
        DetailData* name = StepDetail("stepcomp/rm", component);
        const wxSizerFlags nameFlags = wxSizerFlags().Align(wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL).Border(wxALL, 3);
        // The name is text, so it needs a text field with its own configuration and cannot go
        // through AddField, which makes number fields.
        if (name != nullptr) {
            ValidatedTextCtrlConfig config;
            config.parent = this;
            // The width is given in device-independent pixels: where the toolkit scales them, 150
            // becomes 225 at 150 %. The -1 for the height stays a default.
            config.size = FromDIP(wxSize(kNameFieldWidth, -1));
            config.style = kFieldStyle;
            config.detail = name;
            config.transferFlags = 0;
            auto* field = new DvValidatedTextCtrl(config);
            AddLocalizableControl(field);
            AddToDetailContainerWindows(field);
            grid->Add(field, nameFlags);
        } else {
            // Keeps the name cell filled; without it the four number fields would move one column
            // to the left.
            grid->Add(new DvTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition,
                                     FromDIP(wxSize(kNameFieldWidth, -1)), kFieldStyle),
                      nameFlags);
        }
        for (const auto& column : kRegenerantColumns)
            AddField(grid, StepDetail(column[0], component), kCompositionFieldWidth, fieldFlags);
    }
    return grid;
}

// Nests the layout: the upper part holds the cations, with the check box beneath them, beside the
// anions, and the regenerants take the full width below.
void DvWasteWaterAndComposition::CreateCompositionBox(wxSizer* panelSizer) {
    auto* box = new DvStaticBoxSizer(wxHORIZONTAL, this, m_compositionTitle);
    AddLocalizableControl(box);
    panelSizer->Add(box, wxSizerFlags().Expand().Border(wxALL, 3));
    auto* column = new wxBoxSizer(wxVERTICAL);
    box->Add(column, wxSizerFlags(1).Expand());
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    column->Add(upper, wxSizerFlags().Expand());

    auto* stack = new wxBoxSizer(wxVERTICAL);
    upper->Add(stack, wxSizerFlags().Expand());
    // The size is taken from the array itself, so a row added to the table appears without a
    // change here.
    stack->Add(CreateIonGrid(wxS("Cations"), kCations, std::size(kCations)),
               wxSizerFlags().Align(wxALIGN_CENTER_HORIZONTAL).Border(wxLEFT | wxRIGHT | wxBOTTOM, 3));
    stack->AddSpacer(3);
    stack->AddSpacer(3);
    // It only shows the value: disabled, bound to the detail, translated
    // once when it is made.
    auto* neutral = new DvCheckBox(this, wxID_ANY, wxS("Neutralisation"), wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, wxCheckBoxNameStr, StepDetail("step/neutral", -1));
    neutral->SetFontWeight(wxFONTWEIGHT_BOLD);
    neutral->Disable();
    AddToDetailContainerWindows(neutral);
    // The width of the column: the toolkit applies the bold font after the
    // box's size was measured, and a bold label in the measured width does
    // not fit.
    stack->Add(neutral, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxTOP, 3));

    // With five rows against three, the anions are normally the taller side; the check box, the
    // only stretching item of the left stack, takes up the height left under the cations.
    upper->Add(CreateIonGrid(wxS("Anions"), kAnions, std::size(kAnions)), wxSizerFlags().Border(wxLEFT | wxRIGHT, 3));

    auto* regenerants = new wxBoxSizer(wxHORIZONTAL);
    regenerants->Add(CreateRegenerantGrid());
    column->Add(regenerants, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 3));
}
