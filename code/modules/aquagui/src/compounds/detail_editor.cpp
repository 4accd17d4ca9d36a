/*
 * Lets the user edit a map of details in a one-column grid inside a dialog. The grid writes each
 * accepted edit straight into the caller's map, converted from the shown unit system, while the
 * dialog keeps a copy of the original values to tell whether anything changed and to undo it.
 * Apply leaves the map as it is and reports the outcome; Discard and the close box share one path
 * that asks, restores and reports no change. The map must outlive both windows and keep its
 * elements, because the grid holds pointers to them.
 */
#include <aquagui/compounds/detail_editor.h>
#include <aquagui/compounds/detail_editor_grid.h>

#include "../controls/dv_display_numbers.h"
#include "../widgets/dv_gridfloateditor.h"

#include <aquacommon/utf8.h>
#include <aquaproject/detail_data.h>
#include <aquaproject/unit_system_manager.h>
#include <aquashared/number_converter.h>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <exception>
#include <string>

using aquacommon::FromUtf8;
using aquacommon::Utf8;

namespace {

// Only the values count, not the units. Details that are neither number nor text are taken as
// equal, so they never make the dialog report a change.
bool SameValue(const DetailData& a, const DetailData& b) {
    if (a.IsDouble()) return a.GetDoubleValue() == b.GetDoubleValue();
    if (a.IsString()) return a.GetStringValue() == b.GetStringValue();
    return true;
}

// A click on a button takes the focus from the cell's field, but the grid
// ends the edit only after the button's handler ran: the dialog would judge
// its changes without the edit, which would then land in the map after the
// dialog ended. The buttons and the close box end an open edit first.
void EndOpenEdit(wxGrid& grid) {
    // Ending the edit raises the grid's change event, through which OnCellChanged stores the typed
    // text in the map.
    if (grid.IsCellEditControlEnabled()) grid.DisableCellEditControl();
}

} // namespace

// ---------------------------------------------------------------------------
// DetailEditorGrid

DetailEditorGrid::DetailEditorGrid(std::map<wxString, DetailData>& details, const wxString& unitSystem,
                                   wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxGrid(parent, id, pos, size, style), m_details(&details), m_unitSystem(unitSystem) {
    CreateGrid(static_cast<int>(details.size()), 1, wxGridSelectCells);
    SetColLabelValue(0, _("Value"));
    FillCells();
    SetRowLabelSize(wxGRID_AUTOSIZE);
    Bind(wxEVT_GRID_CELL_CHANGED, &DetailEditorGrid::OnCellChanged, this);
}

wxString DetailEditorGrid::GetRowLabel(const wxString& name, const DetailData& detail) const {
    return wxGetTranslation(name) + wxS(" ") +
           FromUtf8(UnitSystemManager::GetUnit(Utf8(detail.GetUnit()), Utf8(m_unitSystem), true));
}

// The map holds the value in its ISO unit; only the text is converted and cut to two decimals. The
// stored number keeps its precision until the cell is edited, when the typed text replaces it.
wxString DetailEditorGrid::FormatValue(const DetailData& detail) const {
    const double shown =
        UnitSystemManager::FromISO(Utf8(detail.GetUnit()), Utf8(m_unitSystem), detail.GetDoubleValue());
    return FromUtf8(aquagui_detail::DisplayNumberConverter(false).ToFixedString(shown, 2, true));
}

// Null for a row that FillCells gave no detail.
DetailData* DetailEditorGrid::GetRowDetail(int row) const {
    const auto found = m_rowDetails.find(row);
    return found != m_rowDetails.end() ? found->second : nullptr;
}

// Rows follow the key order of the map. Runs again after each edit and after a restore, and
// rebuilds the row table each time.
void DetailEditorGrid::FillCells() {
    m_rowDetails.clear();
    int row = 0;
    for (auto& [name, detail] : *m_details) {
        SetRowLabelValue(row, GetRowLabel(name, detail));
        if (detail.IsDouble()) {
            SetCellValue(row, 0, FormatValue(detail));
            // The grid takes ownership of the editor, so each filling needs a new one.
            SetCellEditor(row, 0, new DvGridCellFloatEditor(-1, 2, wxGRID_FLOAT_FORMAT_FIXED));
            SetCellAlignment(row, 0, wxALIGN_RIGHT, wxALIGN_CENTRE);
        } else if (detail.IsString()) {
            SetCellValue(row, 0, detail.GetStringValue());
        } else {
            break;
        }
        // The address of a map element holds as long as the element isn't erased, so values may be
        // assigned but the map not rebuilt while the grid lives.
        m_rowDetails[row] = &detail;
        AutoSizeColumns(true);
        ++row;
    }
}

void DetailEditorGrid::OnCellChanged(wxGridEvent& event) {
    try {
        DetailData* detail = GetRowDetail(event.GetRow());
        if (detail != nullptr) {
            const wxString text = GetCellValue(event.GetRow(), event.GetCol());
            if (detail->IsString()) {
                detail->SetValueFromString(text);
            } else if (detail->IsDouble()) {
                // The same reading as every number field of the program: the
                // locale's separators, and a text that is not a number stores
                // nothing.
                double value = 0.0;
                if (aquagui_detail::DisplayNumberConverter(false).ToDouble(Utf8(text.Strip(wxString::both)), value))
                    detail->SetValue(UnitSystemManager::ToISO(Utf8(detail->GetUnit()), Utf8(m_unitSystem), value));
            }
            // Puts the stored value back into the cell: a typed 1.5 is shown with two decimals,
            // and a text that was not a number gives way to the old value.
            FillCells();
        }
    } catch (const std::exception& e) {
        wxLogError("%s", wxString::FromUTF8(std::string("Exception in  DetailEditorGrid::OnCellChanged: ") + e.what()));
    }
    // Lets the event travel on to the dialog, whose own handler then fits the window to the new
    // column widths.
    event.Skip();
}

// ---------------------------------------------------------------------------
// DetailEditor

DetailEditor::DetailEditor(std::map<wxString, DetailData>& details, const wxString& unitSystem, wxWindow* parent,
                           int id, const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, wxDialogNameStr),
      m_details(&details),
      m_original(details),
      m_unitSystem(unitSystem) {
    CreateControls();
    BindEvents();
    Fit();
}

DetailEditor::~DetailEditor() = default;

void DetailEditor::CreateControls() {
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_mainSizer);
    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_mainSizer->Add(m_panel, 0, 0, 0);
    m_grid =
        new DetailEditorGrid(*m_details, m_unitSystem, this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    m_mainSizer->Add(m_grid, 1, wxEXPAND);
    CreateButtons();
}

void DetailEditor::CreateButtons() {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(this, ID_APPLY, _("Apply")), 0, 0);
    row->AddStretchSpacer(1);
    row->Add(new wxButton(this, ID_DISCARD, _("Discard")), 0, 0);
    m_mainSizer->Add(row, 0, wxEXPAND | wxALL, 10);
}

void DetailEditor::BindEvents() {
    Bind(wxEVT_BUTTON, &DetailEditor::OnApplyClick, this, ID_APPLY);
    Bind(wxEVT_BUTTON, &DetailEditor::OnDiscardClick, this, ID_DISCARD);
    Bind(wxEVT_CLOSE_WINDOW, &DetailEditor::OnCloseWindow, this);
    Bind(wxEVT_GRID_CELL_CHANGED, &DetailEditor::OnGridCellChanged, this);
}

// Compares with the copy instead of noting edits, so a value changed and then changed back counts
// as unchanged.
bool DetailEditor::HasChanges() const {
    for (const auto& [name, detail] : *m_details) {
        const auto before = m_original.find(name);
        if (before == m_original.end() || !SameValue(before->second, detail)) return true;
    }
    return false;
}

// Assigns into the existing elements, which keeps the grid's row pointers valid.
void DetailEditor::RestoreDetails() {
    for (auto& [name, detail] : *m_details) {
        const auto before = m_original.find(name);
        if (before != m_original.end()) detail = before->second;
    }
}

void DetailEditor::Finish(int code) {
    if (IsModal()) {
        EndModal(code);
    } else {
        // Shown without a modal loop (the example host): the same result,
        // then out of sight.
        SetReturnCode(code);
        Hide();
    }
}

bool DetailEditor::AskDiscardChanges() {
    return wxMessageBox(_("Do you really want to discard all changes?"), _("Discard changes"), wxYES_NO) == wxYES;
}

void DetailEditor::OnGridCellChanged(wxGridEvent& event) {
    Fit();
    event.Skip();
}

void DetailEditor::OnApplyClick(wxCommandEvent&) {
    EndOpenEdit(*m_grid);
    // Nothing is left to copy at this point: the edits are already in the map, and only the return
    // code tells the caller whether there were any.
    Finish(HasChanges() ? kApplied : kUnchanged);
}

// Closing without force raises a close event that can be vetoed, so this button asks the same
// question as the close box.
void DetailEditor::OnDiscardClick(wxCommandEvent&) { Close(false); }

void DetailEditor::OnCloseWindow(wxCloseEvent& event) {
    EndOpenEdit(*m_grid);
    if (HasChanges()) {
        // A close that can't be vetoed drops the changes without asking. After a veto the dialog
        // stays open with the edits still in the map.
        if (event.CanVeto() && !AskDiscardChanges()) {
            event.Veto();
            return;
        }
        RestoreDetails();
        // The cells still show the discarded values, and a dialog that was only hidden could be
        // shown again.
        m_grid->FillCells();
    }
    Finish(kUnchanged);
}
