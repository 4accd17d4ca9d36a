/*
 * Runs the compound editor with a dialog, a panel of fields and a controller between the panel and
 * the caller's Compound. A committed edit is read into the panel's m_data and announced by an
 * event that the panel posts to itself. The controller picks it up, applies the values to its
 * compound and sends a complete new Data back through SetData, which redraws everything. Save and
 * Clear take the same route. The panel must exist before the controller binds to it and must
 * outlive it, and the caller's Compound must outlive the dialog.
 */
#include <aquagui/compounds/compound_editor.h>

#include "compound_editor_events.h"

#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>
#include <aquacommon/utf8.h>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>

#include <stdexcept>
#include <string>

// The panel posts all three to itself without a payload; a handler that needs the values fetches
// them with GetData.
wxDEFINE_EVENT(UICallbackUpdateEvent, wxCommandEvent);
wxDEFINE_EVENT(UICallbackSaveEvent, wxCommandEvent);
wxDEFINE_EVENT(UICallbackClearEvent, wxCommandEvent);

namespace {

using aquacommon::FromUtf8;

using aquacommon::Utf8;

wxString Decimal(long value) { return wxString::Format(wxS("%ld"), value); }

// Wide enough for a 12-digit number; the cells grow with their labels.
constexpr int kFieldWidth = 150;

} // namespace

// ---------------------------------------------------------------------------
// The controller: a working copy of the caller's compound, derived values
// shown after every edit, copied back on save.

class CompoundEditorPanelController {
public:
    // Keeps the address of the caller's compound for the later save, so the reference must stay
    // valid as long as the controller. Filling the panel at the end shows the compound at once,
    // with Save disabled because m_saved starts as true.
    CompoundEditorPanelController(Compound& compound, CompoundEditorPanel* panel)
        : m_compound(&compound), m_workingCopy(compound), m_panel(panel) {
        // None of these handlers calls Skip, so each ends the search for further handlers. A
        // handler that should also see one of the events has to be bound later than these, because
        // the toolkit calls the most recently bound handler first.
        m_panel->Bind(UICallbackUpdateEvent, &CompoundEditorPanelController::OnUICallbackUpdate, this);
        m_panel->Bind(UICallbackSaveEvent, &CompoundEditorPanelController::OnUICallbackSave, this);
        m_panel->Bind(UICallbackClearEvent, &CompoundEditorPanelController::OnUICallbackClear, this);
        TransferDataToPanel();
    }
    // Each Unbind must name the same event, method and object as its Bind, or it finds nothing to
    // remove. A handler left behind would let an event still in the panel's queue call into the
    // destroyed controller.
    ~CompoundEditorPanelController() {
        m_panel->Unbind(UICallbackUpdateEvent, &CompoundEditorPanelController::OnUICallbackUpdate, this);
        m_panel->Unbind(UICallbackSaveEvent, &CompoundEditorPanelController::OnUICallbackSave, this);
        m_panel->Unbind(UICallbackClearEvent, &CompoundEditorPanelController::OnUICallbackClear, this);
    }
    CompoundEditorPanelController(const CompoundEditorPanelController&) = delete;
    CompoundEditorPanelController& operator=(const CompoundEditorPanelController&) = delete;

    bool IsSaved() const { return m_saved; }

private:
    // Reads only what the user can edit. Ka, pKb, Kb, the weight, the fraction, the oxidation
    // numbers and the element list are left out: they go from the compound to the panel only, so
    // whatever text their read-only fields hold cannot reach the compound.
    void TransferDataFromPanel() {
        const CompoundEditorPanel::Data data = m_panel->GetData();
        m_workingCopy.SetFormula(Utf8(data.formula));
        m_workingCopy.SetPka(data.pKa);
        m_workingCopy.SetValency(static_cast<int>(data.valency));
        m_workingCopy.SetName(Utf8(data.name));
        m_workingCopy.SetAcidBaseType(static_cast<int>(data.acidBase));
        m_workingCopy.SetIonicCharge(static_cast<int>(data.ionicCharge));
        m_workingCopy.SetOxidationNrCommon(static_cast<int>(data.oxidationNrCommon));
        m_workingCopy.SetCategory(Utf8(data.category));
    }

    // Builds a complete Data from the working copy, since SetData replaces everything the panel
    // holds; a field forgotten here would show its default. m_saved travels along and decides
    // whether Save is enabled, so callers set it before the call.
    void TransferDataToPanel() {
        CompoundEditorPanel::Data data;
        data.name = FromUtf8(m_workingCopy.GetName());
        data.formula = FromUtf8(m_workingCopy.GetFormula());
        data.oxidationNrCommon = m_workingCopy.GetOxidationNrCommon();
        data.valency = m_workingCopy.GetValency();
        data.pKa = m_workingCopy.GetPka();
        data.Ka = m_workingCopy.GetKa();
        data.pKb = m_workingCopy.GetPkb();
        data.Kb = m_workingCopy.GetKb();
        data.acidBase = m_workingCopy.GetAcidBaseType();
        data.ionicCharge = m_workingCopy.GetIonicCharge();
        data.molecularWeight = m_workingCopy.GetMolecularWeight();
        data.baseElementFraction = m_workingCopy.GetBaseElementFraction();
        data.oxidationNumbers = FromUtf8(m_workingCopy.GetOxidationNumbers());
        data.category = FromUtf8(m_workingCopy.GetCategory());
        data.elements = m_workingCopy.GetElements();
        data.saved = m_saved;
        m_panel->SetData(data);
    }

    // Marks the compound as unsaved without comparing old and new values. The way back to the
    // panel is needed even for a single changed field, because the compound's getters supply the
    // derived values and the element list.
    void OnUICallbackUpdate(wxCommandEvent&) {
        m_saved = false;
        TransferDataFromPanel();
        TransferDataToPanel();
    }

    // Reads the panel once more before copying, so the caller's compound gets the values the panel
    // holds at this moment. The last transfer disables the Save button again.
    void OnUICallbackSave(wxCommandEvent&) {
        m_saved = true;
        TransferDataFromPanel();
        *m_compound = m_workingCopy; // keeps the caller's id
        TransferDataToPanel();
    }

    // Empties the working copy only; the caller's compound keeps its values. With m_saved true the
    // Save button is disabled and closing asks nothing until the next edit.
    void OnUICallbackClear(wxCommandEvent&) {
        m_saved = true;
        m_workingCopy.Clear();
        TransferDataToPanel();
    }

    Compound* m_compound;
    Compound m_workingCopy;
    CompoundEditorPanel* m_panel;
    bool m_saved = true;
};

// ---------------------------------------------------------------------------
// CompoundElementListCtrl

CompoundElementListCtrl::CompoundElementListCtrl(wxWindow* parent, int id)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL) {
    AddColumns();
}

// The order of the titles is the column numbering that OnGetItemText switches on: 13 titles for
// cases 0 to 12. A column added or moved here needs the same change there.
void CompoundElementListCtrl::AddColumns() {
    const char* const titles[] = {"Element",         "Name",          "Count",           "Atomic mass",
                                  "Class",           "Atomic number", "Electron config", "Group 1",
                                  "Group 2",         "Period",        "State",           "E-1 Oxidation numbers",
                                  "Oxidation number"};
    for (const char* title : titles)
        AppendColumn(wxGetTranslation(wxString::FromUTF8(title)), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE_USEHEADER);
}

// Replaces all rows and returns their number. The list is virtual: it stores no text and asks
// OnGetItemText for each cell, so m_rows must be filled before SetItemCount announces the rows,
// and the widths can be measured only after that.
long CompoundElementListCtrl::InsertRows(const std::vector<Compound::CompoundElement>& rows) {
    Hide();
    m_rows = rows;
    SetItemCount(static_cast<long>(m_rows.size()));
    AutoSizeHeaders();
    Refresh();
    Show();
    return static_cast<long>(m_rows.size());
}

// Returns the new number of rows, not the index of the added one. The column widths stay as the
// last InsertRows left them.
long CompoundElementListCtrl::InsertRow(const Compound::CompoundElement& row) {
    Hide();
    m_rows.push_back(row);
    SetItemCount(static_cast<long>(m_rows.size()));
    Refresh();
    Show();
    return static_cast<long>(m_rows.size());
}

void CompoundElementListCtrl::ClearList() {
    Hide();
    m_rows.clear();
    SetItemCount(0);
    Refresh();
    Show();
}

// Throws std::out_of_range for a row that does not exist, unlike OnGetItemText, which answers with
// an empty text.
Compound::CompoundElement CompoundElementListCtrl::GetItem(unsigned row) const { return m_rows.at(row); }

void CompoundElementListCtrl::AutoSizeHeaders() {
    // Each column as wide as its header and its texts with the margins the
    // list draws them with, no wider: the toolkit's own sizing to the header
    // leaves some thirty pixels per column, and thirteen columns then do not
    // fit the editor on a common screen.
    const int headerMargin = FromDIP(16);
    // Example at 100% scaling: a header text 60 pixels wide asks for 60 + 16 = 76 and a cell text
    // of 80 for 80 + 12 = 92, so the column becomes 92 pixels wide.
    const int textMargin = FromDIP(12);
    int total = 0;
    for (int column = 0; column < GetColumnCount(); ++column) {
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        GetColumn(column, header);
        int width = GetTextExtent(header.GetText()).GetWidth() + headerMargin;
        for (long row = 0; row < GetItemCount(); ++row)
            width = std::max(width, GetTextExtent(OnGetItemText(row, column)).GetWidth() + textMargin);
        SetColumnWidth(column, width);
        total += width;
    }
    // Every column in view: a list wider than its window hides its last
    // columns and cuts the one at the edge, whose text then reads as another.
    const int frame = GetSize().x - GetClientSize().x;
    // Room for the vertical scroll bar is reserved even while none is shown, so that its
    // appearance does not cover the last column. GetMetric gives -1 where the platform has no such
    // value, which counts as 0.
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    // Only the minimum width is set; the height keeps its earlier minimum. GrowWindowToContent
    // later finds this width in the dialog's sizer.
    SetMinSize(wxSize(total + frame + std::max(scrollBar, 0), GetMinSize().y));
}

// Called by the toolkit while drawing and by AutoSizeHeaders while measuring. The range check
// covers a request for a row that m_rows no longer holds, as between the two steps of ClearList.
wxString CompoundElementListCtrl::OnGetItemText(long row, long column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) return wxString();
    const Compound::CompoundElement& entry = m_rows[static_cast<std::size_t>(row)];
    const Element& e = entry.element;
    switch (column) {
    case 0: return wxGetTranslation(FromUtf8(e.element));
    case 1: return wxGetTranslation(FromUtf8(e.name));
    case 2: return Decimal(entry.count);
    // Six significant digits without trailing zeros: 35.450 is shown as 35.45 and 196.96657 as
    // 196.967.
    case 3: return wxString::Format(wxS("%g"), e.atomicmass);
    case 4: return wxGetTranslation(FromUtf8(e.elementClass));
    case 5: return Decimal(e.atomicnumber);
    case 6: return FromUtf8(e.electronconfig);
    case 7: return Decimal(e.group1);
    case 8: return FromUtf8(e.group2);
    case 9: return Decimal(e.period);
    case 10: return wxGetTranslation(FromUtf8(e.state));
    case 11: return FromUtf8(e.oxidationnumbers);
    case 12: return Decimal(e.oxnumbercommon);
    default: return wxString();
    }
}

// ---------------------------------------------------------------------------
// CompoundEditorPanel

CompoundEditorPanel::CompoundEditorPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, wxPanelNameStr) {
    CreateControls();
    BindEvents();
}

CompoundEditorPanel::~CompoundEditorPanel() = default;

// The main sizer comes first because the other three steps add to it, and their order is the order
// from top to bottom.
void CompoundEditorPanel::CreateControls() {
    CreateMainSizer();
    AddButtons();
    AddHeaderFields();
    AddListControl();
}

void CompoundEditorPanel::CreateMainSizer() {
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_mainSizer);
}

void CompoundEditorPanel::AddButtons() {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_saveButton = new wxButton(this, ID_SAVE, wxS("Save"));
    m_clearButton = new wxButton(this, ID_CLEAR, wxS("Clear"));
    row->Add(m_saveButton, 0, wxALL, 3);
    row->Add(m_clearButton, 0, wxALL, 3);
    m_mainSizer->Add(row, 0, wxALL, 10);
}

void CompoundEditorPanel::AddHeaderFields() {
    // Columns as wide as their widest cell, so that the long labels are not
    // cut at the dialog's width.
    m_headerGrid = new wxFlexGridSizer(6, 0, 0);
    // The validators below get the addresses of m_data's fields, and TransferDataToWindow and
    // TransferDataFromWindow move the values through them. New values must therefore be assigned
    // into m_data, as SetData does.
    const long readOnly = wxTE_READONLY;
    const int flags = ValidatorFlags::Common;
    auto derived = [](double* value) {
        return DoubleValidator(value, DvTextCtrlFormat::Automatic, 6, ValidatorFlags::Common, 0.0, 999999.0, 0.0);
    };
    AddLabelTextCombo(_("Name"), ID_NAME, TextEnterValidator(&m_data.name), 0);
    AddLabelTextCombo(_("Category"), ID_CATEGORY, TextEnterValidator(&m_data.category), 0);
    // The grid fills row by row with six cells each. Name and Category plus four spacers complete
    // the first row, so that Formula starts the second; the twelve cells from Formula on make two
    // full rows. Adding a field shifts all cells after it.
    for (int spacer = 0; spacer < 4; ++spacer) m_headerGrid->Add(1, 1);
    AddLabelTextCombo(_("Formula"), ID_FORMULA, TextEnterValidator(&m_data.formula), 0);
    AddLabelTextCombo(_("Valency"), ID_VALENCY,
                      IntegerValidator(&m_data.valency, DvTextCtrlFormat::Automatic, flags, 1, 8, 0), 0);
    AddLabelTextCombo(_("pKa"), ID_PKA,
                      DoubleValidator(&m_data.pKa, DvTextCtrlFormat::Automatic, 6, flags, 0.0, 14.0, 0.0), 0);
    m_acidBaseChoice = AddLabelSelectionBoxCombo(_("Acid/Base"), ID_ACID_BASE,
                                                 {{0, wxS("Neutral")},
                                                  {1, wxS("Strong acid")},
                                                  {2, wxS("Weak acid")},
                                                  {3, wxS("Strong base")},
                                                  {4, wxS("Weak base")}});
    // Position and code differ here: Cation is the second entry but has code 2, and Anion is the
    // third with code 1. The selection is therefore read and set by code, never by list position.
    m_ionicChargeChoice = AddLabelSelectionBoxCombo(_("Ionic charge"), ID_IONIC_CHARGE,
                                                    {{0, wxS("Neutral")}, {2, wxS("Cation")}, {1, wxS("Anion")}});
    AddLabelTextCombo(_("Oxidation number"), ID_OXIDATION_NR_COMMON,
                      IntegerValidator(&m_data.oxidationNrCommon, DvTextCtrlFormat::Automatic, flags, 0, 999999, 0), 0);
    AddLabelTextCombo(_("Molweight [g/mol]"), ID_MOLECULAR_WEIGHT, derived(&m_data.molecularWeight), readOnly);
    AddLabelTextCombo(_("E-1 Oxidation numbers"), ID_OXIDATION_NUMBERS, TextEnterValidator(&m_data.oxidationNumbers),
                      readOnly);
    AddLabelTextCombo(_("Ka"), ID_KA, derived(&m_data.Ka), readOnly);
    AddLabelTextCombo(_("pKb"), ID_PKB, derived(&m_data.pKb), readOnly);
    AddLabelTextCombo(_("Kb"), ID_KB, derived(&m_data.Kb), readOnly);
    AddLabelTextCombo(_("Molweight fraction base element") + wxS(" [%]"), ID_BASE_ELEMENT_FRACTION,
                      derived(&m_data.baseElementFraction), readOnly);
    m_mainSizer->Add(m_headerGrid, 0, wxALL, 10);
}

// The validator may be a temporary, because a toolkit window keeps its own clone. The label and
// the field share one grid cell.
void CompoundEditorPanel::AddLabelTextCombo(const wxString& label, int id, const wxValidator& validator, long style) {
    auto* cell = new wxBoxSizer(wxVERTICAL);
    cell->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL, 3);
    cell->Add(new DvTextCtrl(this, id, wxString(), wxDefaultPosition, wxSize(kFieldWidth, -1), style, validator), 0,
              wxALL | wxEXPAND, 3);
    m_headerGrid->Add(cell, 0, wxALL | wxEXPAND, 3);
}

dvChoice* CompoundEditorPanel::AddLabelSelectionBoxCombo(const wxString& label, int id,
                                                         const std::vector<std::pair<long, wxString>>& items) {
    auto* cell = new wxBoxSizer(wxVERTICAL);
    cell->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL, 3);
    auto* choice = new dvChoice(items, this, id);
    cell->Add(choice, 0, wxALL | wxEXPAND, 3);
    m_headerGrid->Add(cell, 0, wxALL | wxEXPAND, 3);
    return choice;
}

// Proportion 1 gives the list all the height that the buttons and fields leave over.
void CompoundEditorPanel::AddListControl() {
    m_elementList = new CompoundElementListCtrl(this, wxID_ANY);
    m_mainSizer->Add(m_elementList, 1, wxEXPAND);
}

// The events come from the child controls and reach the panel because command events travel up to
// the parent; the ids select the right ones. The read-only fields are not listed, as they never
// start an update.
void CompoundEditorPanel::BindEvents() {
    for (int id : {ID_NAME, ID_FORMULA, ID_VALENCY, ID_PKA, ID_OXIDATION_NR_COMMON, ID_CATEGORY})
        Bind(wxEVT_TEXT_ENTER, &CompoundEditorPanel::OnModelUpdate, this, id);
    for (int id : {ID_IONIC_CHARGE, ID_ACID_BASE}) Bind(wxEVT_CHOICE, &CompoundEditorPanel::OnModelUpdate, this, id);
    Bind(wxEVT_BUTTON, &CompoundEditorPanel::OnSaveClick, this, ID_SAVE);
    Bind(wxEVT_BUTTON, &CompoundEditorPanel::OnClearClick, this, ID_CLEAR);
}

// The cast to long selects the search by id rather than by window name. Gives null when no child
// has the id or the child is not a text control.
wxTextCtrl* CompoundEditorPanel::GetTextControl(controIds id) const {
    return dynamic_cast<wxTextCtrl*>(FindWindow(static_cast<long>(id)));
}

// Null for every id that is not one of the two choices, so callers must test the result.
dvChoice* CompoundEditorPanel::GetChoiceControl(controIds id) const {
    if (id == ID_ACID_BASE) return m_acidBaseChoice;
    if (id == ID_IONIC_CHARGE) return m_ionicChargeChoice;
    return nullptr;
}

// Commits an edit: text fields first, then the length check, then the choices. A refused formula
// ends the method before any event is posted, so the compound is not touched; other fields already
// read stay in m_data and go along with the next update.
void CompoundEditorPanel::OnModelUpdate(wxCommandEvent&) {
    TransferDataFromWindow();
    if (Utf8(m_data.formula).size() > DBObjects::kMaxCompoundFormulaLength) {
        // A formula beyond any real one is refused before it reaches the
        // compound, by the measure every other way in applies.
        m_data.formula = m_shownFormula;
        // Writes the restored formula back through this one validator, so the other fields keep
        // what the user sees in them.
        if (wxWindow* field = GetTextControl(ID_FORMULA); field != nullptr && field->GetValidator() != nullptr)
            field->GetValidator()->TransferToWindow();
        wxMessageBox(wxString::Format(_("The formula is too long (at most %d characters)."),
                                      static_cast<int>(DBObjects::kMaxCompoundFormulaLength)),
                     wxS("Error"), wxOK | wxICON_ERROR, this);
        return;
    }
    TransferSelectionDataFromWindow();
    PostUICallbackUpdateEvent();
}

// Tests m_data, not the controls. A missing name or formula stops here, before any event, so
// neither the controller nor the dialog sees the save.
void CompoundEditorPanel::OnSaveClick(wxCommandEvent&) {
    if (m_data.name.empty()) {
        wxMessageBox(_("Please enter a name"), wxS("Error"), wxOK | wxICON_ERROR, this);
        return;
    }
    if (m_data.formula.empty()) {
        wxMessageBox(_("Please enter a formula"), wxS("Error"), wxOK | wxICON_ERROR, this);
        return;
    }
    PostUICallbackSaveEvent();
}

void CompoundEditorPanel::OnClearClick(wxCommandEvent&) { PostUICallbackClearEvent(); }

// Posting only queues the event: the controller rewrites the controls after the control's own
// handler has returned, not in the middle of it. Queued events are handled in order, so an update
// posted before a save is applied first.
void CompoundEditorPanel::PostUICallbackUpdateEvent() {
    wxCommandEvent event(UICallbackUpdateEvent, 0);
    wxPostEvent(this, event);
}

void CompoundEditorPanel::PostUICallbackSaveEvent() {
    wxCommandEvent event(UICallbackSaveEvent, 0);
    wxPostEvent(this, event);
}

void CompoundEditorPanel::PostUICallbackClearEvent() {
    wxCommandEvent event(UICallbackClearEvent, 0);
    wxPostEvent(this, event);
}

// The choices are created without a validator, so TransferDataFromWindow does not cover them and
// they are read here. Returns whether a code differed from the stored one.
bool CompoundEditorPanel::TransferSelectionDataFromWindow() {
    // A choice without a selection (a code no entry has) keeps the stored
    // code: there is no entry to read it from.
    bool changed = false;
    auto read = [&changed](const dvChoice* choice, long& value) {
        if (choice == nullptr || choice->GetSelection() == wxNOT_FOUND) return;
        const long id = choice->GetID();
        changed = changed || id != value;
        value = id;
    };
    read(m_acidBaseChoice, m_data.acidBase);
    read(m_ionicChargeChoice, m_data.ionicCharge);
    return changed;
}

void CompoundEditorPanel::SetData(const Data& data) {
    m_data = data;
    // Remembers the last formula that came from the compound; OnModelUpdate goes back to it when
    // an entered one is too long.
    m_shownFormula = m_data.formula;
    UpdateDisplay();
}

// Holds back repainting until all four steps are done, so the user does not see old and new values
// side by side. The lock ends with the method.
void CompoundEditorPanel::UpdateDisplay() {
    wxWindowUpdateLocker freeze(this);
    TransferDataToWindow();
    UpdateSelectionBoxes();
    UpdateElementList();
    UpdateButtons();
}

void CompoundEditorPanel::UpdateSelectionBoxes() {
    SetSelectionBoxValue(ID_ACID_BASE, m_data.acidBase);
    SetSelectionBoxValue(ID_IONIC_CHARGE, m_data.ionicCharge);
}

void CompoundEditorPanel::SetSelectionBoxValue(controIds id, long value) {
    if (dvChoice* choice = GetChoiceControl(id); choice != nullptr) choice->SetDefault(value);
}

void CompoundEditorPanel::UpdateButtons() {
    m_saveButton->Enable(!m_data.saved);
    m_clearButton->Enable(true);
}

// InsertRows may have changed the list's minimum width, so the window is checked for size
// afterwards.
void CompoundEditorPanel::UpdateElementList() {
    m_elementList->InsertRows(m_data.elements);
    GrowWindowToContent();
}

void CompoundEditorPanel::GrowWindowToContent() {
    // The dialog keeps the size it was opened with unless its content needs
    // more: then it grows, so that the element list shows every column.
    wxWindow* top = wxGetTopLevelParent(this);
    // Does nothing unless the panel sits directly in the top-level window's own sizer. This is
    // also the case on the first fill: the controller sends its data before the dialog has added
    // the panel.
    if (top == nullptr || top->GetSizer() == nullptr || top->GetSizer()->GetItem(this) == nullptr) return;
    const wxSize needed = top->GetSizer()->GetMinSize();
    top->SetMinClientSize(needed);
    wxSize client = top->GetClientSize();
    if (client.x < needed.x || client.y < needed.y) {
        // IncTo raises each dimension separately and never lowers one: a client area of 800 x 600
        // with 900 x 500 needed becomes 900 x 600.
        client.IncTo(needed);
        top->SetClientSize(client);
    }
    // Needed even when the window keeps its size, because the minimum sizes inside it may have
    // changed.
    top->Layout();
}

// ---------------------------------------------------------------------------
// CompoundEditorDialog

CompoundEditorDialog::CompoundEditorDialog(Compound& compound, wxWindow* parent, int id, const wxString& title,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, wxDialogNameStr) {
    Create(compound);
    BindEvents();
}

CompoundEditorDialog::~CompoundEditorDialog() {
    // The controller unbinds itself from the panel, which still exists here.
    m_controller.reset();
}

// The controller fills the panel while the panel is not yet in the sizer, so that fill cannot size
// the dialog; the explicit call at the end makes up for it.
void CompoundEditorDialog::Create(Compound& compound) {
    m_sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(m_sizer);
    m_panel = new CompoundEditorPanel(this, wxID_ANY);
    m_controller = std::make_unique<CompoundEditorPanelController>(compound, m_panel);
    m_sizer->Add(m_panel, 1, wxEXPAND);
    m_panel->GrowWindowToContent();
}

// Must run after Create: it needs the panel, and its save handler has to be bound after the
// controller's so that it is called first.
void CompoundEditorDialog::BindEvents() {
    Bind(wxEVT_CLOSE_WINDOW, &CompoundEditorDialog::OnCloseWindow, this);
    m_panel->Bind(UICallbackSaveEvent, &CompoundEditorDialog::OnSaveClick, this);
}

bool CompoundEditorDialog::IsSaved() const { return m_controller == nullptr || m_controller->IsSaved(); }

// Asks only when there are unsaved changes and the close can be refused; a forced close goes
// through without a question. Skip hands the event to the toolkit's own close handling, without
// which the dialog would stay open.
void CompoundEditorDialog::OnCloseWindow(wxCloseEvent& event) {
    if (!IsSaved() && event.CanVeto() &&
        wxMessageBox(_("There are unsaved changes. Do you really want to close?"), _("Close editor"),
                     wxYES_NO | wxICON_INFORMATION, this) != wxYES) {
        event.Veto();
        return;
    }
    event.Skip();
}

// Runs before the controller's handler for the same event. Skip is essential: it lets the
// controller copy the compound to the caller, which happens before ShowModal returns because
// EndModal only ends the loop. A dialog shown non-modally saves and stays open.
void CompoundEditorDialog::OnSaveClick(wxCommandEvent& event) {
    if (IsModal()) EndModal(wxID_SAVE);
    event.Skip();
}
