/*
 * Runs what-if searches on a design: each grid row pairs a detail that may be varied, on the left,
 * with a target detail whose wanted value the user types in on the right. An entry is first
 * checked by the dialog and then by the grid, the table writes it into the target detail, and the
 * dialog then starts the solver to move the varied detail until the target is met. All of this
 * works on the live project, so Apply has nothing left to write, while Discard and closing take
 * the searches back through the history in the table. The dialog and the grid share that table,
 * and the grid owns it.
 */
#include <aquagui/views/what_if_dialog.h>

#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/image_loader.h>
#include <aquagui/widgets/dv_helpfileprovider.h>

#include <aquaproject/detail_data.h>
#include <aquaproject/project.h>
#include <aquaproject/what_if.h>

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <cmath>
#include <exception>

#include "../widgets/dv_gridfloateditor.h"
#include "what_if_grid.h"

namespace {

const wxColour kInputColour(255, 248, 208);

// The result refers to the vector inside `units` and does not copy it. The table therefore keeps
// its own copy in m_passThroughUnits, which has to be initialised before m_display and m_writer
// and has to outlive them.
PassThroughUnits Reference(const std::optional<std::vector<wxString>>& units) {
    if (!units) return std::nullopt;
    return std::cref(*units);
}

// The list owns the wrapper made here, not the control, which remains a child window of the
// dialog.
template <class Ctrl>
void Keep(std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>>& list, Ctrl* ctrl) {
    list.push_back(std::make_shared<LocalizeableCtrl::ContCtrl<Ctrl*>>(ctrl));
}

// Ends a modal run with `code`; shown without one, the dialog is hidden
// with that code.
void Finish(wxDialog& dialog, int code) {
    dialog.SetReturnCode(code);
    if (dialog.IsModal())
        dialog.EndModal(code);
    else
        dialog.Hide();
}

} // namespace

// ---------------------------------------------------------------------------
// WifTable

WifTable::WifTable(WifRows rows, std::string unitSystem, PassThroughUnits passThroughUnits)
    : m_rows(std::move(rows)),
      m_unitSystem(std::move(unitSystem)),
      m_passThroughUnits(passThroughUnits ? std::optional<std::vector<wxString>>(passThroughUnits->get())
                                          : std::nullopt),
      m_display(Reference(m_passThroughUnits)),
      m_writer(Reference(m_passThroughUnits)),
      m_labels{_("Name"), _("Found value"), _("Unit"), _("Name"), _("Enter value"), _("Unit")} {}

WifTable::~WifTable() = default;

int WifTable::GetNumberRows() { return static_cast<int>(m_rows.size()); }

int WifTable::GetNumberCols() { return kColumns; }

// Row and column check shared by the value accessors: null means a row out of range or a column
// holding a name or unit. A non-null result may still carry a null detail, so callers test both.
// The pointer goes into m_rows and would dangle if the rows were ever resized.
const WifDataPoint* WifTable::ValuePoint(int row, int col) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) return nullptr;
    if (col == kFoundValue) return &m_rows[static_cast<std::size_t>(row)].first;
    if (col == kTargetValue) return &m_rows[static_cast<std::size_t>(row)].second;
    return nullptr;
}

bool WifTable::IsDouble(const DetailData* detail) { return detail != nullptr && detail->GetType() == wxS("double"); }

wxString WifTable::GetValue(int row, int col) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) return {};
    const WifRow& r = m_rows[static_cast<std::size_t>(row)];
    const wxString system = wxString::FromUTF8(m_unitSystem.data(), m_unitSystem.size());
    switch (col) {
    case kFoundName: return r.first.label;
    case kTargetName: return r.second.label;
    case kFoundValue: return m_display.GetValueAsString(r.first.detail, system);
    case kTargetValue: return m_display.GetValueAsString(r.second.detail, system);
    case kFoundUnit: return m_display.GetUnitLabel(r.first.detail, system);
    case kTargetUnit: return m_display.GetUnitLabel(r.second.detail, system);
    default: return {};
    }
}

// Takes text for the two name columns and ignores it for the others. Numbers arrive through
// SetValueAsDouble instead.
void WifTable::SetValue(int row, int col, const wxString& value) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) return;
    if (col == kFoundName) m_rows[static_cast<std::size_t>(row)].first.label = value;
    if (col == kTargetName) m_rows[static_cast<std::size_t>(row)].second.label = value;
}

// The three detail type names passed through are also the names wxGrid uses for its float, number
// and bool cells, so they need no mapping. Whatever else a detail holds is treated as text.
wxString WifTable::GetTypeName(int row, int col) {
    const WifDataPoint* point = ValuePoint(row, col);
    if (point == nullptr || point->detail == nullptr) return wxGRID_VALUE_STRING;
    const wxString type = point->detail->GetType();
    if (type == wxS("double") || type == wxS("long") || type == wxS("bool")) return type;
    return wxGRID_VALUE_STRING;
}

// A value cell grants kDetailType even when its detail is null; GetValueAsCustom then returns
// null. When a float is refused, the float renderer falls back to the text from GetValue.
bool WifTable::CanGetValueAs(int row, int col, const wxString& typeName) {
    const WifDataPoint* point = ValuePoint(row, col);
    if (point == nullptr) return typeName == wxGRID_VALUE_STRING;
    if (typeName == kDetailType) return true;
    // Only a double detail is a number: another type or a missing detail
    // shows its text (empty without a detail) instead of a made-up 0.
    return typeName == wxGRID_VALUE_FLOAT && IsDouble(point->detail);
}

// Refusing strings in the target column steers an editor that asks here to SetValueAsDouble, since
// SetValue would drop the entry.
bool WifTable::CanSetValueAs(int, int col, const wxString& typeName) {
    if (col == kTargetValue) return typeName == wxGRID_VALUE_FLOAT;
    return typeName == wxGRID_VALUE_STRING;
}

// CanGetValueAs offers neither long nor bool, so this and the next method are mere placeholders
// for the table interface.
long WifTable::GetValueAsLong(int, int) { return 0; }

bool WifTable::GetValueAsBool(int, int) { return false; }

double WifTable::GetValueAsDouble(int row, int col) {
    const WifDataPoint* point = ValuePoint(row, col);
    if (point == nullptr || !IsDouble(point->detail)) return 0.0;
    return m_display.GetValue(point->detail, wxString::FromUTF8(m_unitSystem.data(), m_unitSystem.size()));
}

// Writes straight into the design's target detail, in the table's unit system. The search is not
// started here but by the dialog, once the grid reports the cell as changed.
void WifTable::SetValueAsDouble(int row, int col, double value) {
    if (col != kTargetValue) return;
    const WifDataPoint* point = ValuePoint(row, col);
    // Without the varied detail no search follows the entry: a target
    // written anyway would be a changed design that nothing takes back.
    const WifDataPoint* varied = ValuePoint(row, kFoundValue);
    // The order of the tests matters: a non-null `point` proves that the row exists, and only then
    // is `varied`, taken from the same row, sure to be non-null as well.
    if (point == nullptr || point->detail == nullptr || varied->detail == nullptr) return;
    m_writer.SetValue(point->detail, value, wxString::FromUTF8(m_unitSystem.data(), m_unitSystem.size()));
}

// Hands out the DetailData pointer as void*. WWhatIfGrid::GetDetail casts it back to exactly that
// type, so the two must change together.
void* WifTable::GetValueAsCustom(int row, int col, const wxString& typeName) {
    if (typeName != kDetailType) return nullptr;
    const WifDataPoint* point = ValuePoint(row, col);
    return point != nullptr ? point->detail : nullptr;
}

wxString WifTable::GetColLabelValue(int col) {
    if (col < 0 || col >= kColumns) return {};
    return m_labels[static_cast<std::size_t>(col)];
}

void WifTable::PushToUndoStack(DetailData* detail) { m_history.Add(StackElement(detail)); }

// An exception from a step leaves the loop with the remaining steps still in the history; the
// dialog's handlers catch it.
void WifTable::UndoAll() {
    while (m_history.UndoPossible()) m_history.Undo();
}

// ---------------------------------------------------------------------------
// WWhatIfGrid

WWhatIfGrid::WWhatIfGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxGrid(parent, id, pos, size, style, name) {
    SetRowLabelSize(0);
    // The dialog later binds its own handler to the same event on this grid. wxWidgets calls the
    // handler bound last first, so this check runs only when the dialog's handler skips the event.
    Bind(wxEVT_GRID_CELL_CHANGING, &WWhatIfGrid::OnCellChanging, this);
}

WWhatIfGrid::~WWhatIfGrid() = default;

// Needs the table to be set already, because the cell loop runs over its rows; rows added later
// would get no renderer, editor or input colour.
void WWhatIfGrid::SetUpColumns() {
    for (int col = 0; col < WifTable::kColumns; ++col) {
        auto* attr = new wxGridCellAttr;
        attr->SetReadOnly(col != WifTable::kTargetValue);
        // The grid takes over the attribute, which is why each column gets a new one and nothing
        // is deleted here.
        SetColAttr(col, attr);
    }
    // Cell attributes: a row colour set later does not cover them.
    for (int row = 0; row < GetNumberRows(); ++row) {
        // Fixed format with three decimals: 12.34567 is shown as 12.346. This affects the display
        // only, not the stored detail.
        SetCellRenderer(row, WifTable::kFoundValue, new wxGridCellFloatRenderer(2, 3, wxGRID_FLOAT_FORMAT_FIXED));
        SetCellBackgroundColour(row, WifTable::kTargetValue, kInputColour);
        SetCellRenderer(row, WifTable::kTargetValue, new wxGridCellFloatRenderer(2, 3, wxGRID_FLOAT_FORMAT_FIXED));
        SetCellEditor(row, WifTable::kTargetValue, new DvGridCellFloatEditor(-1, -1, wxGRID_FLOAT_FORMAT_FIXED));
    }
    ForceRefresh();
}

// Returns null without a table, for a row out of range and for columns other than the two value
// columns. The cast relies on the table answering kDetailType with a DetailData pointer.
DetailData* WWhatIfGrid::GetDetail(int row, int col) const {
    wxGridTableBase* table = GetTable();
    if (table == nullptr) return nullptr;
    return static_cast<DetailData*>(table->GetValueAsCustom(row, col, WifTable::kDetailType));
}

// The new attribute replaces the row's earlier one, so a white row after a successful search
// clears the red of a failed one.
void WWhatIfGrid::SetRowColour(int row, const wxColour& colour) {
    auto* attr = new wxGridCellAttr;
    attr->SetBackgroundColour(colour);
    SetRowAttr(row, attr);
    ForceRefresh();
}

WifTable* WWhatIfGrid::GetWifTable() const { return dynamic_cast<WifTable*>(GetTable()); }

// Runs before the value is stored, with the new text in the event. Only finite numbers above zero
// pass: "2.5" goes on, while "abc", "0" and "-5" are vetoed and the cell keeps its old value.
void WWhatIfGrid::OnCellChanging(wxGridEvent& event) {
    double value = 0.0;
    // The float editor reads its text the same way.
    if (!event.GetString().ToDouble(&value) || !std::isfinite(value) || !(value > 0.0)) {
        event.Veto();
        return;
    }
    event.Skip();
}

// ---------------------------------------------------------------------------
// WhatIfDialog

WhatIfDialog::WhatIfDialog(const WifRows& pairs, Project* project, wxWindow* parent, wxWindowID id,
                           const wxString& title, const DVHelpFileProvider& helpProvider,
                           PassThroughUnits passThroughUnits, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name), m_project(project), m_helpProvider(helpProvider) {
    // The controls must exist first, since BindEvents dereferences their pointers.
    CreateControls(pairs, passThroughUnits);
    BindEvents();
}

// The wrappers are dropped while the controls they point to still exist; the wxDialog base
// destructor deletes the child windows afterwards.
WhatIfDialog::~WhatIfDialog() { m_localizableControls.clear(); }

void WhatIfDialog::CreateControls(const WifRows& pairs, PassThroughUnits passThroughUnits) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    const auto bitmapButton = [&](int id, const char* image, const char* tip) {
        auto* button = new DvBitmapButton(this, id, ImageLoader::LoadBitmapResource(image), nullptr, wxDefaultPosition,
                                          wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, wxButtonNameStr, tip);
        tools->Add(button, 0, wxALL, 3);
        Keep(m_localizableControls, button);
        return button;
    };
    m_undoButton = bitmapButton(wxID_UNDO, "/icons/i16/undo.png", "Undo");
    m_redoButton = bitmapButton(wxID_REDO, "/icons/i16/redo.png", "Redo");
    tools->AddStretchSpacer(1);
    m_helpButton = bitmapButton(wxID_ANY, "/icons/i16/help.xpm", "Display help");
    m_undoButton->Disable();
    m_redoButton->Disable();
    sizer->Add(tools, 0, wxEXPAND);

    m_grid = new WWhatIfGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    m_table = new WifTable(pairs, GetCurrentDisplayUnitSystem(), passThroughUnits);
    // With `true` the grid takes ownership and deletes the table, so m_table is a borrowed pointer
    // that is valid as long as the grid. AutoSize and SetUpColumns must follow, as both read the
    // table.
    m_grid->SetTable(m_table, true, wxGrid::wxGridSelectCells);
    m_grid->AutoSize();
    m_grid->SetUpColumns();
    sizer->Add(m_grid);

    m_statusText = new DvStaticText(this, wxID_ANY, wxString());
    m_statusText->SetForegroundColour(*wxRED);
    Keep(m_localizableControls, m_statusText);
    sizer->Add(m_statusText);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_applyButton = new DvButton(this, wxID_ANY, wxS("Apply"));
    m_discardButton = new DvButton(this, wxID_ANY, wxS("Discard"));
    for (DvButton* button : {m_applyButton, m_discardButton}) {
        buttons->Add(button, 0, wxALIGN_CENTER | wxALL, 3);
        Keep(m_localizableControls, button);
    }
    sizer->Add(buttons);

    SetSizerAndFit(sizer);
    Layout();
}

void WhatIfDialog::BindEvents() {
    // Bound after the grid's own handler for this event and therefore called before it; OnChanging
    // has to skip the event for the number check to take place.
    m_grid->Bind(wxEVT_GRID_CELL_CHANGING, &WhatIfDialog::OnChanging, this);
    m_grid->Bind(wxEVT_GRID_CELL_CHANGED, &WhatIfDialog::OnEdited, this);
    m_undoButton->Bind(wxEVT_BUTTON, &WhatIfDialog::OnUndo, this);
    m_redoButton->Bind(wxEVT_BUTTON, &WhatIfDialog::OnRedo, this);
    m_helpButton->Bind(wxEVT_BUTTON, &WhatIfDialog::OnHelp, this);
    m_applyButton->Bind(wxEVT_BUTTON, &WhatIfDialog::OnApply, this);
    m_discardButton->Bind(wxEVT_BUTTON, &WhatIfDialog::OnDiscard, this);
    Bind(wxEVT_CLOSE_WINDOW, &WhatIfDialog::OnClose, this);
    Bind(wxEVT_IDLE, &WhatIfDialog::OnIdle, this);
    Bind(dvLOCALIZE_EVENT, &WhatIfDialog::OnLocalize, this);
}

std::string WhatIfDialog::GetCurrentDisplayUnitSystem() const {
    if (m_project == nullptr) return "iso";
    return m_project->GetUnitSystemDisplay().utf8_string();
}

// Returns how far the target was missed and reports through `ok` whether the solver succeeded.
// CalculationErrorHandling needs both.
double WhatIfDialog::Calculate(DetailData* varied, DetailData* target, bool& ok) {
    WhatIf solver(m_project);
    return solver.Calculate(varied, target, kTolerance, kMaximumIterations, ok);
}

// Turns the solver's two results into row colour, status text and a verdict. The difference is
// tested first, so a search that misses the target and also has `ok` false reports "Could not
// converge". The message about starting values appears only when the difference is within
// tolerance but `ok` is false.
bool WhatIfDialog::CalculationErrorHandling(int row, bool ok, double difference) {
    // Above or below: a target missed either way is missed.
    if (std::abs(difference) > kTolerance) {
        SetStatus(wxS("Could not converge"));
        m_grid->SetRowColour(row, *wxRED);
        return false;
    }
    if (ok) {
        m_grid->SetRowColour(row, *wxWHITE);
        SetStatus(wxString());
        return true;
    }
    SetStatus(wxS("Could not find starting values"));
    m_grid->SetRowColour(row, *wxRED);
    return false;
}

void WhatIfDialog::CalculateDesignAndDisplay() {
    if (m_project != nullptr) m_project->Calculate();
    m_grid->ForceRefresh();
}

void WhatIfDialog::SetDetailsChanged(DetailData* varied, DetailData* target, bool changed) const {
    for (DetailData* detail : {varied, target})
        if (detail != nullptr) detail->SetChanged(changed);
}

void WhatIfDialog::SetStatus(const wxString& untranslated) {
    // SetLabelText shows an ampersand literally instead of taking it as a mnemonic, which matters
    // because exception messages also end up here. The layout is redone because the text changes
    // its size.
    m_statusText->SetLabelText(untranslated);
    Layout();
}

void WhatIfDialog::UpdateUndoRedoButtons() {
    m_undoButton->Enable(m_table->UndoPossible());
    m_redoButton->Enable(m_table->RedoPossible());
}

// Exceptions from the history or the calculation pass through to the caller, which must catch them
// if the dialog is still to close.
void WhatIfDialog::UndoAll() {
    // Without a search there is nothing to take back, and a calculation
    // would touch a project the user only looked at.
    if (!m_table->UndoPossible()) return;
    m_table->UndoAll();
    CalculateDesignAndDisplay();
    UpdateUndoRedoButtons();
}

// Closing the editor makes the grid save its value, which sends the changing event and, if that is
// accepted, the changed event before the call returns. With `keep` the whole search has thus run
// by the time this method returns. Without it, m_droppingEntry makes OnChanging veto the entry, so
// the flag must be set before the call and cleared right after it.
void WhatIfDialog::EndOpenEntry(bool keep) {
    if (!m_grid->IsCellEditControlEnabled()) return;
    m_droppingEntry = !keep;
    m_grid->DisableCellEditControl();
    m_droppingEntry = false;
}

void WhatIfDialog::Localize() {
    for (const auto& ctrl : m_localizableControls) ctrl->Localize(GetCurrentDisplayUnitSystem());
    Layout();
}

void WhatIfDialog::LogException(const char* method, const std::exception& e) const {
    wxLogError(wxS("Exception in  WhatIfDialog::%s: %s"), method, wxString::FromUTF8(e.what()));
}

// Last point at which an entry can be refused without touching the design. Skipping the event
// passes it on to the grid's check of the number.
void WhatIfDialog::OnChanging(wxGridEvent& event) {
    const int row = event.GetRow();
    // Stored, the entry would change the design with no search to follow,
    // no undo entry and no mark.
    if (m_droppingEntry || m_project == nullptr || m_grid->GetFixedDetail(row) == nullptr ||
        m_grid->GetDetailToAdjust(row) == nullptr) {
        event.Veto();
        return;
    }
    event.Skip();
}

// By now the table has already written the new target into the design. What remains is to mark
// both details, record the varied one and search.
void WhatIfDialog::OnEdited(wxGridEvent& event) {
    const int row = event.GetRow();
    DetailData* target = m_grid->GetFixedDetail(row);
    DetailData* varied = m_grid->GetDetailToAdjust(row);
    // Such an entry was refused before it was stored.
    if (target == nullptr || varied == nullptr || m_project == nullptr) return;
    const wxBusyCursor busy;
    SetDetailsChanged(varied, target, true);
    // Pushed before the search, so the history entry is made from the detail as it stood before
    // the solver moved it. The entry also exists when the search fails or throws, which keeps Undo
    // available in those cases.
    m_table->PushToUndoStack(varied);
    try {
        bool ok = false;
        const double difference = Calculate(varied, target, ok);
        // A failed search removes only the changed marks; the details keep their values until the
        // user undoes the step.
        if (!CalculationErrorHandling(row, ok, difference)) SetDetailsChanged(varied, target, false);
    } catch (const std::exception& e) {
        // The design stays as far as the search brought it; Undo takes it back.
        LogException("OnEdited", e);
        SetStatus(wxString::FromUTF8(e.what()));
        m_grid->SetRowColour(row, *wxRED);
        SetDetailsChanged(varied, target, false);
    }
    UpdateUndoRedoButtons();
    m_grid->ForceRefresh();
    Update();
}

void WhatIfDialog::OnUndo(wxCommandEvent&) {
    // An entry still being typed is stored and searched first. It becomes the newest step, and the
    // undo below then takes back that step rather than the one before it.
    EndOpenEntry(true);
    try {
        m_table->Undo();
        CalculateDesignAndDisplay();
    } catch (const std::exception& e) {
        LogException("OnUndo", e);
    }
    UpdateUndoRedoButtons();
}

void WhatIfDialog::OnRedo(wxCommandEvent&) {
    EndOpenEntry(true);
    try {
        m_table->Redo();
        CalculateDesignAndDisplay();
    } catch (const std::exception& e) {
        LogException("OnRedo", e);
    }
    // Placed after the catch so that the buttons match the history even if the step or the
    // recalculation threw.
    UpdateUndoRedoButtons();
}

// The searches have already changed the design, so applying means completing an open entry and
// closing.
void WhatIfDialog::OnApply(wxCommandEvent&) {
    EndOpenEntry(true);
    Finish(*this, wxID_OK);
}

void WhatIfDialog::OnDiscard(wxCommandEvent&) {
    // Whatever the search would find, the discard would take it back.
    EndOpenEntry(false);
    try {
        UndoAll();
    } catch (const std::exception& e) {
        LogException("OnDiscard", e);
    }
    // The same code as Apply: the design was recalculated either way, and the
    // callers refresh what they show on wxID_OK.
    Finish(*this, wxID_OK);
}

void WhatIfDialog::OnHelp(wxCommandEvent&) {
    try {
        m_helpProvider.DisplayHelpSection("project_what_if.htm");
    } catch (const std::exception& e) {
        LogException("OnHelp", e);
    }
}

// The open entry is dropped before the question, so answering no keeps the finished searches but
// not the half-typed value. A close that cannot be vetoed skips the question and still undoes
// everything.
void WhatIfDialog::OnClose(wxCloseEvent& event) {
    EndOpenEntry(false);
    if (event.CanVeto() && m_table->UndoPossible()) {
        const int answer = wxMessageBox(_("Do you want to close without applying your changes to the design?"),
                                        _("Please confirm"), wxYES_NO | wxCENTRE | wxICON_QUESTION, nullptr);
        if (answer != wxYES) {
            event.Veto();
            return;
        }
    }
    try {
        UndoAll();
    } catch (const std::exception& e) {
        LogException("OnClose", e);
    }
    // Lets wxDialog's default close handling end the dialog as cancelled, unlike Apply and
    // Discard, which both finish with wxID_OK.
    event.Skip();
}

// Keeps the buttons in step with the history whichever path changed it.
void WhatIfDialog::OnIdle(wxIdleEvent& event) {
    UpdateUndoRedoButtons();
    event.Skip();
}

void WhatIfDialog::OnLocalize(wxCommandEvent&) { Localize(); }

// The window accessors return pointers to children that the dialog still owns; callers must not
// delete them or use them after the dialog is gone.
wxGrid* WhatIfDialog::GetGrid() const { return m_grid; }
wxWindow* WhatIfDialog::GetUndoButton() const { return m_undoButton; }
wxWindow* WhatIfDialog::GetRedoButton() const { return m_redoButton; }
wxWindow* WhatIfDialog::GetHelpButton() const { return m_helpButton; }
wxWindow* WhatIfDialog::GetApplyButton() const { return m_applyButton; }
wxWindow* WhatIfDialog::GetDiscardButton() const { return m_discardButton; }
wxString WhatIfDialog::GetStatus() const { return m_statusText->GetLabel(); }
