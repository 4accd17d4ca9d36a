/*
 * Shows the steps of a regeneration sequence as grid rows and writes edits back into its own copy,
 * m_rows. The kRoles table drives this: for each column position it names the step's field, the
 * condition for input and the code an edit leaves behind. Quantities stay in ISO units in m_rows
 * and are converted only on the way to and from a cell. New steps or a new unit system first close
 * an open edit, then rebuild all rows. An edit passes OnCellChanging, which refuses text that is
 * not a number, before OnCellChanged stores it.
 */
#include "iex/regseq_grid.h"

#include "controls/dv_translate.h"
#include "iex/handler_guard.h"

#include <aquagui/controls/dv_validators.h>
#include <aquagui/widgets/dv_gridchoiceeditor.h>

#include <aquaproject/unit_system_manager.h>

#include <wx/wupdlock.h>

#include <array>

namespace {

// When a cell of an active step takes input.
enum class Input { WhenRemoveable, WhenVelocityAllowed, WhenTimeAllowed, Never, Always };

// What each column position shows of a step and the code an edit of it
// leaves in `lastInput` (the codes follow the step's quantities, not the
// columns). A null field marks a choice column.
struct ColumnRole {
    // Exactly one of the two member pointers is set in each row of the table; StoreEdit relies on
    // this when it uses `quantity` because `choice` is null.
    double RegSeqStepValues::*quantity;
    std::string RegSeqStepValues::*choice;
    Input input;
    long lastInput;
};

// Must equal the number of records in RegSeqGridColumns, from which the grid takes its column
// count.
constexpr int kColumns = 10;
constexpr int kTypeColumn = 0;
constexpr int kMediumColumn = 1;
constexpr int kDirectionColumn = 9;

// Indexed by column position, so the rows must follow the ids of RegSeqGridColumns, not the order
// of its records. Position and code differ: an edit of the velocity at position 2 leaves 3, one of
// the direction at position 9 leaves 10.
const std::array<ColumnRole, kColumns> kRoles = {{
    {nullptr, &RegSeqStepValues::type, Input::WhenRemoveable, 1},
    {nullptr, &RegSeqStepValues::medium, Input::WhenRemoveable, 2},
    {&RegSeqStepValues::v, nullptr, Input::WhenVelocityAllowed, 3},
    {&RegSeqStepValues::q, nullptr, Input::Never, 4},
    {&RegSeqStepValues::qBv, nullptr, Input::Never, 9},
    {&RegSeqStepValues::t, nullptr, Input::WhenTimeAllowed, 5},
    {&RegSeqStepValues::tMinutes, nullptr, Input::WhenTimeAllowed, 6},
    {&RegSeqStepValues::vol, nullptr, Input::Never, 7},
    {&RegSeqStepValues::bv, nullptr, Input::Never, 8},
    {nullptr, &RegSeqStepValues::direction, Input::Always, 10},
}};

// The numeric columns in the order their input background is given.
constexpr std::array<int, 7> kNumericColumns = {2, 3, 5, 6, 7, 8, 4};

const wxColour kInactiveBackground(200, 200, 200);
const wxColour kInactiveText(150, 150, 150);

// Searches by id because the records are not in position order: position 4 is the ninth record, in
// BV/h, while index 4 would give the time in hours. An unknown position gets the first record,
// which has no unit.
const RegSeqColumnDef& ColumnAt(int position) {
    for (const RegSeqColumnDef& column : RegSeqGridColumns)
        if (column.id == position) return column;
    return RegSeqGridColumns.front();
}

// Looks only at the step's permissions; whether the step is active at all is decided in
// ApplyRowState.
bool TakesInput(const RegSeqStepValues& step, Input input) {
    switch (input) {
    case Input::WhenRemoveable: return step.removeable;
    case Input::WhenVelocityAllowed: return step.velocityInputAllowed;
    case Input::WhenTimeAllowed: return step.timeInputAllowed;
    case Input::Always: return true;
    case Input::Never: break;
    }
    return false;
}

// The translated label of the first choice with that id, offered or not.
bool ChoiceText(const std::vector<SelectionChoice>& choices, const std::string& id, wxString& text) {
    const wxString wanted = wxString::FromUTF8(id);
    for (const SelectionChoice& choice : choices)
        if (choice.id == wanted) {
            text = aquagui_detail::Translate(choice.label);
            return true;
        }
    return false;
}

} // namespace

DVRegSeqGrid::DVRegSeqGrid(const std::vector<SelectionChoice>& typeChoices,
                           const std::vector<SelectionChoice>& mediumChoices,
                           const std::vector<SelectionChoice>& directionChoices, const wxString& unitSystem,
                           wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxGrid(parent, id, pos, size, style, wxGridNameStr),
      m_typeChoices(typeChoices),
      m_mediumChoices(mediumChoices),
      m_directionChoices(directionChoices),
      m_unitSystem(unitSystem) {
    {
        wxWindowUpdateLocker freeze(this);
        // Starts without rows and columns: the columns follow at once, since SetColumnLabels needs
        // them, and the rows come with Rebuild.
        CreateGrid(0, 0, wxGridSelectCells);
        UseNativeColHeader(true);
        AppendCols(static_cast<int>(RegSeqGridColumns.size()));
        // Ten columns side by side: each unit under its label.
        regseq_detail::SetColumnLabels(*this, RegSeqGridColumns, m_unitSystem.utf8_string(),
                                       regseq_detail::UnitPlace::Below);
        SetDefaultCellAlignment(wxALIGN_CENTRE, wxALIGN_BOTTOM);
        // Room for the step numbers, and more for the ten columns.
        SetRowLabelSize(FromDIP(40));
    }
    Bind(wxEVT_GRID_CELL_CHANGING, &DVRegSeqGrid::OnCellChanging, this);
    Bind(wxEVT_GRID_CELL_CHANGED, &DVRegSeqGrid::OnCellChanged, this);
}

// The choice editors of the cells go with their cell attributes; each
// releases the handler it pushed onto its control itself.
DVRegSeqGrid::~DVRegSeqGrid() = default;

// Like the two setters below, this only stores the list. Cell texts and editors are made from it
// in the next Rebuild, so set the choices before the rows.
void DVRegSeqGrid::SetChoicesType(const std::vector<SelectionChoice>& choices) { m_typeChoices = choices; }
void DVRegSeqGrid::SetChoicesMedium(const std::vector<SelectionChoice>& choices) { m_mediumChoices = choices; }
void DVRegSeqGrid::SetChoicesDirection(const std::vector<SelectionChoice>& choices) { m_directionChoices = choices; }

void DVRegSeqGrid::SetSequenceRows(const std::vector<RegSeqStep>& rows) {
    // Closing an edit can still store its value through StoreEdit. That must happen while m_rows
    // holds the old steps, or the value would land in a new one.
    FinishOpenEdit();
    m_rows = rows;
    Rebuild();
}

// The result holds row numbers, not steps, so it is valid only until the rows change.
std::vector<unsigned> DVRegSeqGrid::GetSelectedAndRemoveableRows() const {
    std::vector<unsigned> result;
    for (int index : GetSelectedRows()) {
        if (index < 0 || static_cast<std::size_t>(index) >= m_rows.size()) break;
        if (m_rows[static_cast<std::size_t>(index)].values.removeable) result.push_back(static_cast<unsigned>(index));
    }
    return result;
}

void DVRegSeqGrid::SetUnitSystem(const std::string& unitSystem) {
    // An open edit was typed in the old units.
    FinishOpenEdit();
    // The steps themselves are not touched: only labels and cell texts change, so repeated
    // switching adds no rounding error to m_rows.
    m_unitSystem = wxString::FromUTF8(unitSystem);
    wxWindowUpdateLocker freeze(this);
    ClearGrid();
    regseq_detail::SetColumnLabels(*this, RegSeqGridColumns, unitSystem, regseq_detail::UnitPlace::Below);
    Rebuild();
}

void DVRegSeqGrid::FinishOpenEdit() {
    // Ending the edit makes the grid save the editor's value, which sends the changing and changed
    // events if the text differs.
    if (IsCellEditControlEnabled()) DisableCellEditControl();
}

void DVRegSeqGrid::Rebuild() {
    wxWindowUpdateLocker freeze(this);
    if (GetNumberRows() > 0) DeleteRows(0, GetNumberRows());
    AppendRows(static_cast<int>(m_rows.size()));
    for (int row = 0; row < GetNumberRows(); ++row) {
        // The grid takes over each new editor. Every cell gets its own, which goes when the row is
        // deleted.
        SetCellEditor(row, kTypeColumn, new DvGridCellChoiceEditor(m_typeChoices, false));
        SetCellEditor(row, kMediumColumn, new DvGridCellChoiceEditor(m_mediumChoices, false));
        SetCellEditor(row, kDirectionColumn, new DvGridCellChoiceEditor(m_directionChoices, false));
        FillRow(row);
    }
    // A second pass, because FillRow has just painted the cells of active steps white. Cells of
    // inactive steps are read-only and so keep their grey.
    for (int row = 0; row < GetNumberRows(); ++row)
        for (int column : kNumericColumns)
            if (!IsReadOnly(row, column)) SetCellBackgroundColour(row, column, ValidatorColours::Input());
    AutoSizeColumns(true);
    regseq_detail::FitColumnsToLabels(*this);
}

void DVRegSeqGrid::FillRow(int row) {
    const RegSeqStepValues& step = m_rows[static_cast<std::size_t>(row)].values;
    const std::string system = m_unitSystem.utf8_string();
    wxString text;
    // An id without a matching choice leaves the fresh cell empty, while the step in m_rows keeps
    // that id.
    if (ChoiceText(m_typeChoices, step.type, text)) SetCellValue(row, kTypeColumn, text);
    if (ChoiceText(m_mediumChoices, step.medium, text)) SetCellValue(row, kMediumColumn, text);
    if (ChoiceText(m_directionChoices, step.direction, text)) SetCellValue(row, kDirectionColumn, text);
    for (int column = 0; column < kColumns; ++column) {
        const ColumnRole& role = kRoles[static_cast<std::size_t>(column)];
        if (role.quantity == nullptr) continue;
        // The cell shows at most two decimals, but the step keeps full precision until this cell
        // is edited: 1.234 appears with 1.23 and stays 1.234 in m_rows.
        SetCellValue(row, column, regseq_detail::FormatQuantity(step.*role.quantity, ColumnAt(column).unit, system));
    }
    ApplyRowState(row);
}

// An inactive step is locked in every column, even the direction, which otherwise always takes
// input. An active step that is not removeable has its type and medium locked but its direction
// open.
void DVRegSeqGrid::ApplyRowState(int row) {
    const RegSeqStepValues& step = m_rows[static_cast<std::size_t>(row)].values;
    for (int column = 0; column < kColumns; ++column) {
        if (step.active) {
            SetReadOnly(row, column, !TakesInput(step, kRoles[static_cast<std::size_t>(column)].input));
            SetCellBackgroundColour(row, column, *wxWHITE);
            SetCellTextColour(row, column, *wxBLACK);
        } else {
            SetReadOnly(row, column, true);
            SetCellBackgroundColour(row, column, kInactiveBackground);
            SetCellTextColour(row, column, kInactiveText);
        }
    }
}

// Runs before the grid accepts the new text, which so far exists only in the event. The number
// read here serves only as a test; StoreEdit reads it again from the cell.
void DVRegSeqGrid::OnCellChanging(wxGridEvent& event) {
    const int column = event.GetCol();
    double value = 0.0;
    if (column >= 0 && column < kColumns && kRoles[static_cast<std::size_t>(column)].quantity != nullptr &&
        !regseq_detail::ReadQuantity(event.GetString(), value)) {
        // The step keeps its value and the cell its text.
        event.Veto();
        regseq_detail::ShowNotANumber(this, event.GetString());
        return;
    }
    event.Skip();
}

void DVRegSeqGrid::OnCellChanged(wxGridEvent& event) {
    iex_detail::Guarded("DVRegSeqGrid::OnCellChanged", [this, &event] { StoreEdit(event.GetRow(), event.GetCol()); });
    // Outside the guard, so the event goes on to other handlers even if storing failed.
    event.Skip();
}

// Changes one field and the code of the last input, nothing else. After an edit of the hours, `t`
// is new and lastInput is 5, while `tMinutes` keeps its old value until the steps are set again.
void DVRegSeqGrid::StoreEdit(int row, int column) {
    if (row >= 0 && static_cast<std::size_t>(row) < m_rows.size() && column >= 0 && column < kColumns) {
        RegSeqStepValues& step = m_rows[static_cast<std::size_t>(row)].values;
        const ColumnRole& role = kRoles[static_cast<std::size_t>(column)];
        bool stored = true;
        if (role.choice != nullptr) {
            wxString id;
            // GetCellEditor adds a reference for the caller, which the DecRef below gives back;
            // the chosen id is taken out before that.
            if (wxGridCellEditor* editor = GetCellEditor(row, column)) {
                if (auto* choices = dynamic_cast<DvGridCellChoiceEditor*>(editor)) id = choices->GetSelectedId();
                editor->DecRef();
            }
            step.*role.choice = id.utf8_string();
        } else {
            double shown = 0.0;
            stored = regseq_detail::ReadQuantity(GetCellValue(row, column), shown);
            if (stored)
                step.*role.quantity =
                    UnitSystemManager::ToISO(ColumnAt(column).unit.utf8_string(), m_unitSystem.utf8_string(), shown);
        }
        // Text that could not be read leaves both the quantity and the earlier code as they were.
        if (stored) step.lastInput = role.lastInput;
    }
}
