/*
 * Lays out the feed composition view (medium box, compound list with filters, feed and effluent
 * pages with their totals) and moves values between the controls and m_data. Data comes in through
 * SetComposition and SetCompoundSelection, which fill m_data, the grids and the list; validators
 * then carry m_data to the fields. User actions run the other way: a handler updates m_data or
 * collects compound ids, then posts an event to the panel itself. The composition is not changed
 * here; a new state arrives with the next SetComposition. CreateControls has to run before
 * anything else that touches a control.
 */
#include <aquagui/compounds/feed_composition_panel.h>

#include "../controls/dv_translate.h"
#include "feed_composition_events.h"
#include "feed_composition_grids.h"
#include "feed_medium_box.h"
#include "field_width.h"

#include <aquagui/controls/dv_checkbox.h>
#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>
#include <aquagui/widgets/dv_multichoicedialog.h>
#include <aquashared/compound.h>
#include <aquashared/feed_composition.h>
#include <aquacommon/utf8.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/valgen.h>
#include <wx/wupdlock.h>

// These are the definitions behind the declarations in feed_composition_events.h. Each event type
// may be defined in one source file only; the four that the grids post are defined beside the
// grids.
wxDEFINE_EVENT(CompoundAddedEvent, wxCommandEvent);
wxDEFINE_EVENT(CompoundEditEvent, wxCommandEvent);
wxDEFINE_EVENT(CompoundSelectedEvent, wxCommandEvent);
wxDEFINE_EVENT(CompoundDeleteEvent, CompoundIdsEvent);

using aquagui_detail::Translate;

namespace {

// Indexed by unit in BuildTotalsPage, so the order must be that of the totals, which is also the
// order of the grids' unit columns: index 0 is column 5 (mg/l), index 6 is column 11 (ppt).
const wxChar* const kUnitLabels[] = {wxS("mg/l"),  wxS("mmol/l"), wxS("meq/l"), wxS("mg/kg"),
                                     wxS("µeq/l"), wxS("ppb"),    wxS("ppt")};
// The position here is the column number that SetCompoundSelection writes to, 0 for the name up to
// 12 for Kb. Inserting or moving a header means renumbering the SetItem calls there.
const wxChar* const kListColumns[] = {wxS("Name"),
                                      wxS("Formula"),
                                      wxS("Category"),
                                      wxS("Conjugate"),
                                      wxS("Ionic Charge"),
                                      wxS("pKa"),
                                      wxS("pKb"),
                                      wxS("Valency"),
                                      wxS("Molecular Weight"),
                                      wxS("Oxidation Number Common"),
                                      wxS("E1 Oxidation Number"),
                                      wxS("Ka"),
                                      wxS("Kb")};
// Indexed by the panel's kReplace and kKeepBoth, so those constants must match the positions here.
// "Skip" has to stay first, since the duplicate dialog preselects entry 0 in its choice and in
// each row.
const wxChar* const kDecisionTexts[] = {wxS("Skip"), wxS("Replace"), wxS("Keep both")};
// In device-independent pixels: each use passes it through FromDIP. It is the starting width of
// the value fields and the least width FitTotalsToValues gives a total.
constexpr int kFieldWidth = 160;
const wxString kCvcfWildcard = wxS("cvcf files (*.cvcf)|*.cvcf");
const wxString kDefaultFileName = wxS("compounds.cvcf");

using aquacommon::FromUtf8;

// A decision text as its code: the translated "Replace" and "Keep both",
// anything else Skip.
int DecisionCode(const wxString& text) {
    // The comparison is with the translated words because the dialog fills its choice and its
    // cells with translations; comparing with the untranslated text would turn every decision into
    // Skip in another language.
    if (text == Translate(kDecisionTexts[FeedCompositionPanel::kReplace])) return FeedCompositionPanel::kReplace;
    if (text == Translate(kDecisionTexts[FeedCompositionPanel::kKeepBoth])) return FeedCompositionPanel::kKeepBoth;
    return FeedCompositionPanel::kSkip;
}

} // namespace

// Handlers bound with an id receive command events that travel up from the child controls. Only
// the ids the panel acts on are bound; the clicks of New, Import and Export and the choices of the
// two filters are left to whoever binds them on the panel.
FeedCompositionPanel::FeedCompositionPanel(wxWindow* parent, wxWindowID id, wxStatusBar* statusBar, const wxPoint& pos,
                                           const wxSize& size, long style)
    : wxScrolled<wxPanel>(parent, id, pos, size, style), m_statusBar(statusBar) {
    // Measured once and added to the text width in FitTotalsToValues, so it must be set before the
    // first SetComposition.
    m_fieldMargins = compounds_detail::FieldMargins(this);
    CreateControls();
    // A window narrower than the panel scrolls it: squeezed, the medium's
    // name and the numbers would be cut.
    SetScrollRate(FromDIP(10), FromDIP(10));
    Bind(wxEVT_BUTTON, &FeedCompositionPanel::OnDeleteCompoundClick, this, kDelete);
    Bind(wxEVT_BUTTON, &FeedCompositionPanel::OnEditCompoundClick, this, kEdit);
    Bind(wxEVT_LIST_ITEM_SELECTED, &FeedCompositionPanel::OnCompoundSelected, this, kCompoundList);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &FeedCompositionPanel::OnCompoundAddedToComposition, this, kCompoundList);
    Bind(wxEVT_CHECKBOX, &FeedCompositionPanel::OnAdjustPhChecked, this, kAdjustPh);
    Bind(wxEVT_CHECKBOX, &FeedCompositionPanel::OnUseEffluentChecked, this, kUseEffluent);
    Bind(wxEVT_TEXT_ENTER, &FeedCompositionPanel::OnTotalPhEnter, this, kPh);
    Bind(FeedMediumChangedEvent, &FeedCompositionPanel::OnFeedMediumChanged, this);
    Bind(wxEVT_SHOW, &FeedCompositionPanel::OnShow, this);
    // Bound on the list itself because key events, unlike command events, do not travel up to the
    // parent window.
    m_compoundList->Bind(wxEVT_KEY_DOWN, &FeedCompositionPanel::OnCompoundListCtrlKeyDown, this);
    // On the control itself: the search control keeps its Enter to itself.
    m_search->Bind(wxEVT_TEXT_ENTER, &FeedCompositionPanel::OnSearchEnter, this);
    // Starts with no compound details and with Edit and Delete disabled. It reads the list's
    // selection and writes to fields and buttons, so it cannot come before CreateControls.
    UnSelectedCompound();
}

FeedCompositionPanel::~FeedCompositionPanel() = default;

// Wraps controls of unrelated classes, sizers included, in one common interface, so that Localize
// can go through a single list. A new control with translatable text needs a Keep call, or it
// keeps its first language.
template <class Ctrl>
void FeedCompositionPanel::Keep(Ctrl* ctrl) {
    m_localizable.push_back(std::make_shared<LocalizeableCtrl::ContCtrl<Ctrl*>>(ctrl));
}

// Creates the controls from top to bottom. Later steps rely on earlier ones: each page must exist
// before its grid and totals, and the totals' validators are tied to m_data while the pages are
// built.
void FeedCompositionPanel::CreateControls() {
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(panelSizer);

    m_compositionBox = new DvStaticBoxSizer(wxVERTICAL, this, wxS("Feed composition"));
    panelSizer->Add(m_compositionBox, 1, wxEXPAND);
    Keep(m_compositionBox);

    m_mediumBox = new FeedMediumBox(m_statusBar, this, false, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxTAB_TRAVERSAL | wxNO_BORDER);
    m_compositionBox->Add(m_mediumBox, 0, wxALL, 10);
    Keep(m_mediumBox);

    auto* compoundRow = new wxBoxSizer(wxHORIZONTAL);
    m_compositionBox->Add(compoundRow, 1, wxEXPAND);
    auto* selectionBox = new DvStaticBoxSizer(wxVERTICAL, this, wxS("Compound selection"));
    compoundRow->Add(selectionBox, 1, wxEXPAND | wxALL, 10);
    Keep(selectionBox);

    auto* filterText =
        new DvStaticText(this, wxID_STATIC, wxS("Filter by element or category, or search for compounds"));
    selectionBox->Add(filterText, 0, wxALL, 3);
    Keep(filterText);

    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    selectionBox->Add(filterRow, 0, wxEXPAND);
    // Both filters share the id kFilter, so a choice in either one arrives as the same event; a
    // handler reads the two current selections through the getters instead of relying on the id.
    m_elementFilter = new dvChoice(dvChoice::Items(), this, kFilter);
    filterRow->Add(m_elementFilter, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    Keep(m_elementFilter);
    m_categoryFilter = new dvChoice(dvChoice::Items(), this, kFilter);
    filterRow->Add(m_categoryFilter, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    Keep(m_categoryFilter);
    m_search = new DvSearchControl(this, kSearch);
    m_search->SetHint(wxS("Search for compound ..."));
    m_search->ShowSearchButton(true);
    m_search->ShowCancelButton(true);
    filterRow->Add(m_search, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    Keep(m_search);
    filterRow->AddStretchSpacer();
    m_newButton = new DvButton(this, kNew, wxS("New"));
    m_editButton = new DvButton(this, kEdit, wxS("Edit"));
    m_deleteButton = new DvButton(this, kDelete, wxS("Delete"));
    for (DvButton* button : {m_newButton, m_editButton, m_deleteButton}) {
        filterRow->Add(button, 0, wxALIGN_CENTER_VERTICAL);
        Keep(button);
    }

    // Without wxLC_SINGLE_SEL the list allows several selected rows, which Delete and Ctrl+A use.
    // The list is not registered with Keep: its headers are translated anew whenever
    // SetCompoundSelection rebuilds it.
    m_compoundList = new wxListView(this, kCompoundList, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    selectionBox->Add(m_compoundList, 1, wxEXPAND | wxALL, 3);

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    selectionBox->Add(fileRow, 0, wxEXPAND);
    auto* importButton = new DvButton(this, kImport, wxS("Import"));
    fileRow->Add(importButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    Keep(importButton);
    fileRow->AddStretchSpacer();
    auto* hint = new DvStaticText(this, wxID_STATIC, wxS("Double click a compound to add it to the feed"));
    fileRow->Add(hint, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    Keep(hint);
    fileRow->AddStretchSpacer();
    auto* exportButton = new DvButton(this, kExport, wxS("Export"));
    fileRow->Add(exportButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    Keep(exportButton);

    m_notebook = new DvNotebook(this, wxID_ANY, wxString());
    m_compositionBox->Add(m_notebook, 1, wxEXPAND | wxALL, 3);
    Keep(m_notebook);

    // Page "Feed": the grid and the feed totals with the pH.
    m_feedPage = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_feedPage->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* feedSizer = new wxBoxSizer(wxVERTICAL);
    m_feedPage->SetSizer(feedSizer);
    m_notebook->AddPage(m_feedPage, wxS("Feed"), false);
    m_feedGrid = new FeedCompositionGrid(m_feedPage, kFeedGrid, wxDefaultPosition, wxDefaultSize,
                                         wxBORDER_STATIC | wxWANTS_CHARS);
    m_feedGrid->SetStatusBar(m_statusBar);
    feedSizer->Add(m_feedGrid, 1, wxEXPAND | wxALL, 3);
    Keep(m_feedGrid);
    BuildTotalsPage(m_feedPage, feedSizer, true);

    // Page "Effluent": the switch, the grid and the effluent totals.
    m_effluentPage = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_effluentPage->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* effluentSizer = new wxBoxSizer(wxVERTICAL);
    m_effluentPage->SetSizer(effluentSizer);
    m_notebook->AddPage(m_effluentPage, wxS("Effluent"), false);
    m_useEffluentBox =
        new DvEnablingGroup(m_effluentPage, kUseEffluent, Translate(wxS("Enable effluent composition input")));
    effluentSizer->Add(m_useEffluentBox, 0, wxALL, 3);
    m_effluentGrid = new EffluentCompositionGrid(m_effluentPage, kEffluentGrid, wxDefaultPosition, wxDefaultSize,
                                                 wxBORDER_STATIC | wxWANTS_CHARS);
    m_effluentGrid->SetStatusBar(m_statusBar);
    effluentSizer->Add(m_effluentGrid, 1, wxEXPAND | wxALL, 3);
    m_useEffluentBox->Add(m_effluentGrid);
    Keep(m_effluentGrid);
    BuildTotalsPage(m_effluentPage, effluentSizer, false);
}

// Builds the totals box of one page; only the feed variant gets a row with the pH and its check
// box above the units. The validators are given the addresses of elements of m_data, so that
// storage must stay in place for as long as the fields exist.
void FeedCompositionPanel::BuildTotalsPage(wxWindow* page, wxBoxSizer* pageSizer, bool feed) {
    auto* box = new DvStaticBoxSizer(wxHORIZONTAL, page,
                                     feed ? wxS("Total feed composition") : wxS("Total effluent composition"));
    pageSizer->Add(box, 0, wxEXPAND | wxALL, 10);
    Keep(box);
    // All value fields start read-only. The pH field is the only one that UpdateTotalPhInputMode
    // later makes editable; the totals are results and stay as they are.
    const long style = wxTE_READONLY | wxTE_RIGHT;
    Totals& totals = feed ? m_data.feedTotal : m_data.effluentTotal;
    std::vector<DvTextCtrl*>& fields = feed ? m_feedTotalFields : m_effluentTotalFields;

    wxSizer* unitRow = box;
    if (feed) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        box->Add(column, 1, wxEXPAND);
        auto* phRow = new wxBoxSizer(wxHORIZONTAL);
        column->Add(phRow, 0, wxEXPAND | wxBOTTOM, 5);
        const DoubleValidator phValidator(&m_data.pH, DvTextCtrlFormat::Fixed, 3, ValidatorFlags::Common, 0.0, 14.0,
                                          0.0);
        m_phField = AddLabelTextCombo(page, phRow, wxS("pH"), kPh, phValidator, style).text;
        m_adjustPhBox =
            AddLabelCheckboxCombo(page, phRow, wxS("Adjust pH"), kAdjustPh, wxGenericValidator(&m_data.adjustPh), style)
                .checkBox;
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        column->Add(row, 0, wxEXPAND);
        unitRow = row;
    }
    for (std::size_t unit = 0; unit < totals.size(); ++unit) {
        // The last total is ppt, the smallest unit, and gets one decimal more, as in the grids.
        // With seven totals, unit 6 gives 6 + 1 == 7 and so 5 decimals, while units 0 to 5 get 4.
        const bool ppt = unit + 1 == totals.size();
        const DoubleValidator validator(&totals[unit], DvTextCtrlFormat::Fixed, ppt ? 5 : 4,
                                        ppt ? ValidatorFlags::TrimZeros : ValidatorFlags::Common, 0.0, 999999.0, 0.0);
        // Collected in unit order for FitTotalsToValues. The pH field is not added, so its width
        // stays fixed.
        fields.push_back(AddLabelTextCombo(page, unitRow, kUnitLabels[unit], wxID_ANY, validator, style).text);
    }
}

// Stacks a label over a field and registers both: the label for translation, the field in
// m_validated. Without the second, TransferToFields and TransferFromFields would pass the field
// by. Space is reserved for hidden items, so hiding one does not shift its neighbours.
FeedCompositionPanel::LabelTextComboRetVal FeedCompositionPanel::AddLabelTextCombo(wxWindow* parent, wxSizer* sizer,
                                                                                   const wxString& label, int id,
                                                                                   const wxValidator& validator,
                                                                                   long style) {
    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* text = new DvStaticText(parent, wxID_STATIC, label);
    box->Add(text, 0, wxALIGN_CENTER_HORIZONTAL | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 3);
    Keep(text);
    auto* field =
        new DvTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(FromDIP(kFieldWidth), -1), style, validator);
    field->SetStatusBar(m_statusBar);
    box->Add(field, 0, wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 3);
    sizer->Add(box, 0, wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 3);
    m_validated.push_back(field);
    return {text, field};
}

FeedCompositionPanel::LabelCheckBoxComboRetVal
FeedCompositionPanel::AddLabelCheckboxCombo(wxWindow* parent, wxSizer* sizer, const wxString& label, int id,
                                            const wxValidator& validator, long style) {
    auto* box = new wxBoxSizer(wxVERTICAL);
    // An empty label takes the place that the caption has in AddLabelTextCombo, so the check box
    // is built like the fields beside it. The visible text belongs to the check box.
    auto* text = new DvStaticText(parent, wxID_STATIC, wxString());
    box->Add(text, 0, wxALIGN_CENTER_HORIZONTAL | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 3);
    Keep(text);
    // The text fields' style puts the box's text to the left of the box.
    const long checkStyle = (style & wxTE_RIGHT) != 0 ? wxALIGN_RIGHT : 0;
    auto* check = new DvCheckBox(parent, id, label, wxDefaultPosition, wxDefaultSize, checkStyle, validator);
    box->Add(check, 0, wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 3);
    Keep(check);
    sizer->Add(box, 0, wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 3);
    m_validated.push_back(check);
    return {text, check};
}

// ---- Transfers ---------------------------------------------------------------------

void FeedCompositionPanel::TransferToFields() {
    // Goes through the fields and check boxes made by the two AddLabel helpers. The effluent
    // switch is not among them, which is why SetComposition sets it directly.
    for (wxWindow* window : m_validated)
        if (wxValidator* validator = window->GetValidator()) validator->TransferToWindow();
}

// Reads back every registered control, not just the one that changed. The read-only totals are
// included, but SetTotalCompositionResults overwrites them with the next composition.
void FeedCompositionPanel::TransferFromFields() {
    for (wxWindow* window : m_validated)
        if (wxValidator* validator = window->GetValidator()) validator->TransferFromWindow();
}

// ---- Public operations ---------------------------------------------------------------

void FeedCompositionPanel::Localize(const std::string& unitSystem) {
    // The two grids are in this list as well, so they translate their headers and refill their
    // rows from the entries they hold.
    for (const auto& control : m_localizable) control->Localize(unitSystem);
    // Acts as if the user had chosen a filter, so that a handler can rebuild the compound list in
    // the new language. The event carries no selection of its own; the handler has to ask the
    // getters. Being posted, it is handled only after Localize has returned.
    wxCommandEvent choice(wxEVT_CHOICE, kFilter);
    choice.SetEventObject(this);
    wxPostEvent(this, choice);
}

void FeedCompositionPanel::CancelTextSearch() const { m_search->SetValue(wxString()); }

wxString FeedCompositionPanel::GetElementSearchString() const { return m_search->GetValue(); }

wxString FeedCompositionPanel::GetSelectedElement() const { return m_elementFilter->GetStringSelection(); }

wxString FeedCompositionPanel::GetSelectedCategory() const { return m_categoryFilter->GetStringSelection(); }

// A position in the filter's current item list, not a lasting id: it is -1 when nothing is
// selected and may mean another element after SetElementSelection.
int FeedCompositionPanel::GetSelectedElementID() const { return m_elementFilter->GetSelection(); }

int FeedCompositionPanel::GetSelectedCategoryID() const { return m_categoryFilter->GetSelection(); }

// Replacing the items in code raises no choice event by itself, so one is posted by hand. Without
// it the compound list could stay filtered by an element that is no longer selected.
void FeedCompositionPanel::SetElementSelection(const Items& items) {
    m_elementFilter->Set(items);
    m_elementFilter->SetDefault(-1);
    wxCommandEvent choice(wxEVT_CHOICE, kFilter);
    choice.SetEventObject(this);
    wxPostEvent(this, choice);
}

// Works like SetElementSelection but announces the change under kCategoryChoiceEvent instead of
// kFilter. Handlers are chosen by id, so the two should not be swapped or merged without looking
// at who binds them.
void FeedCompositionPanel::SetCategorySelection(const Items& items) {
    m_categoryFilter->Set(items);
    m_categoryFilter->SetDefault(-1);
    wxCommandEvent choice(wxEVT_CHOICE, kCategoryChoiceEvent);
    choice.SetEventObject(this);
    wxPostEvent(this, choice);
}

// Picks the first item that matches without regard to case, so "na" selects "Na". Without a match
// the old selection stays, yet the event is posted all the same and the filter is applied again.
void FeedCompositionPanel::SelectElement(const wxString& element) {
    for (unsigned i = 0; i < m_elementFilter->GetCount(); ++i) {
        if (m_elementFilter->GetString(i).CmpNoCase(element) == 0) {
            m_elementFilter->SetSelection(static_cast<int>(i));
            break;
        }
    }
    wxCommandEvent choice(wxEVT_CHOICE, kFilter);
    choice.SetEventObject(this);
    wxPostEvent(this, choice);
}

void FeedCompositionPanel::SetMediumSelection(const Items& items) const { m_mediumBox->SetMediumSelection(items); }

void FeedCompositionPanel::SetTemperatureUnitSelection(const Items& items) const {
    m_mediumBox->SetTemperatureUnitSelection(items);
}

// Rebuilds the list from nothing. ClearAll drops the columns together with the rows, so the
// headers are appended again in the current language. The details of the old selection are cleared
// first, because the rows they belonged to disappear.
void FeedCompositionPanel::SetCompoundSelection(const std::vector<Compound>& compounds) {
    wxWindowUpdateLocker freeze(this);
    UnSelectedCompound();
    m_compoundList->ClearAll();
    for (const wxChar* column : kListColumns) m_compoundList->AppendColumn(Translate(column));
    for (std::size_t i = 0; i < compounds.size(); ++i) {
        const Compound& compound = compounds[i];
        const long item = m_compoundList->InsertItem(static_cast<long>(i), FromUtf8(compound.GetName()));
        m_compoundList->SetItem(item, 1, FromUtf8(compound.GetFormula()));
        m_compoundList->SetItem(item, 2, FromUtf8(compound.GetCategory()));
        m_compoundList->SetItem(item, 3, FromUtf8(compound.GetAcidBaseString()));
        m_compoundList->SetItem(item, 4, FromUtf8(compound.GetIonicChargeString()));
        m_compoundList->SetItem(item, 5, wxString::Format("%f", compound.GetPka()));
        m_compoundList->SetItem(item, 6, wxString::Format("%f", compound.GetPkb()));
        m_compoundList->SetItem(item, 7, wxString::Format("%d", compound.GetValency()));
        m_compoundList->SetItem(item, 8, wxString::Format("%f", compound.GetMolecularWeight()));
        m_compoundList->SetItem(item, 9, wxString::Format("%d", compound.GetOxidationNrCommon()));
        m_compoundList->SetItem(item, 10, FromUtf8(compound.GetOxidationNumbers()));
        m_compoundList->SetItem(item, 11, wxString::Format("%f", compound.GetKa()));
        m_compoundList->SetItem(item, 12, wxString::Format("%f", compound.GetKb()));
        // Ties the row to its compound. SelectedCompoundIds and the double click read this value,
        // so events carry compound ids and do not depend on row positions, which change with each
        // filter.
        m_compoundList->SetItemData(item, compound.GetId());
    }
    for (int column = 0; column < m_compoundList->GetColumnCount(); ++column)
        m_compoundList->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
}

void FeedCompositionPanel::SelectCompound(const CompoundDetails& details) {
    // The list's selection may have grown since the compound was asked for
    // (its event is handled later): several selected items show none.
    if (m_compoundList->GetSelectedItemCount() > 1) return;
    m_data.selectedCompound = details;
    TransferToFields();
}

// Default details replace those of the last compound. The buttons are then set from the list's
// actual selection, so this may also be called while several rows are selected: Delete stays
// enabled and only Edit is switched off.
void FeedCompositionPanel::UnSelectedCompound() {
    m_data.selectedCompound = CompoundDetails();
    TransferToFields();
    EnableEditAndDeleteCompoundButtons();
}

// Shows a complete composition; the order matters. m_data is filled before TransferToFields, which
// copies it to the fields, and FitTotalsToValues comes last because it measures the text then
// shown. The pH column is hidden or shown after the feed grid has been refilled, since the refill
// works out the column's width. No change event is posted, so showing a composition cannot start a
// new round of changes.
void FeedCompositionPanel::SetComposition(const FeedComposition& composition) {
    SetMedium(composition);
    SetTotalCompositionResults(composition);
    // The feed grid checks typed values with the density the controller converts them with.
    m_feedGrid->SetDensity(composition.GetMedium().density);
    m_feedGrid->SetComposition(composition.GetEntries());
    m_effluentGrid->SetComposition(composition.GetEntries());
    UpdateTotalPhInputMode(composition.GetPhAdjustment());
    m_data.useEffluent = composition.GetUseEffluentInput();
    m_useEffluentBox->SetValue(m_data.useEffluent);
    m_feedGrid->ShowPhColumn(!m_data.adjustPh);
    TransferToFields();
    FitTotalsToValues();
}

// Gives each total the width its text needs, at least kFieldWidth, so fields also shrink again
// after a long value. With a minimum of 160 pixels and margins of 10, a text of 120 gives 130 and
// so 160, while a text of 200 gives 210. If no width changes, the layout is left alone, which
// avoids needless redrawing.
void FeedCompositionPanel::FitTotalsToValues() {
    bool resized = false;
    for (const std::vector<DvTextCtrl*>* fields : {&m_feedTotalFields, &m_effluentTotalFields}) {
        for (DvTextCtrl* field : *fields) {
            const int width =
                std::max(FromDIP(kFieldWidth), field->GetTextExtent(field->GetValue()).GetWidth() + m_fieldMargins);
            if (field->GetMinSize().GetWidth() == width) continue;
            field->SetMinSize(wxSize(width, field->GetMinSize().GetHeight()));
            resized = true;
        }
    }
    if (!resized) return;
    // The pages are laid out first because the fields sit in their sizers; FitInside then renews
    // the scrollable area, so that the scroll bars match the new widths.
    m_feedPage->Layout();
    m_effluentPage->Layout();
    FitInside();
    Layout();
}

void FeedCompositionPanel::SetMedium(const FeedComposition& composition) {
    m_data.feedMedium = composition.GetMedium();
    if (m_mediumBox != nullptr) m_mediumBox->SetData(m_data.feedMedium);
}

// Copies element by element into the existing storage, so the addresses held by the validators
// stay valid. The target must have at least as many elements as the source. The fields change only
// with the next TransferToFields.
void FeedCompositionPanel::SetTotalCompositionResults(const FeedComposition& composition) {
    const FeedComposition::Values& feed = composition.GetFeedTotals();
    const FeedComposition::Values& effluent = composition.GetEffluentTotals();
    std::copy(feed.begin(), feed.end(), m_data.feedTotal.begin());
    std::copy(effluent.begin(), effluent.end(), m_data.effluentTotal.begin());
    m_data.pH = composition.GetPh();
}

// Reports a change that belongs to no single cell; row and column -1 tell it from a grid edit. The
// event carries no values, so callers must have updated m_data before they call this. The parent
// is told separately through dvCHANGE_EVENT.
void FeedCompositionPanel::PostCompositionChangedEvent() {
    wxGridEvent changed(GetId(), FeedCompositionChangedEvent, this, -1, -1, -1, -1, true);
    changed.SetString(wxString());
    wxPostEvent(this, changed);
    events::SendEvent(GetParent(), dvCHANGE_EVENT, -1, 0, wxString());
}

// The check box itself is not touched here; it follows m_data with the next TransferToFields.
// While the pH is not adjusted, the field only displays it.
void FeedCompositionPanel::UpdateTotalPhInputMode(bool adjustPh) {
    m_data.adjustPh = adjustPh;
    m_phField->SetEditable(adjustPh);
}

// Editing needs exactly one compound, deleting at least one: with three rows selected Edit is off
// and Delete is on. New does not depend on the selection.
void FeedCompositionPanel::EnableEditAndDeleteCompoundButtons() {
    wxWindowUpdateLocker freeze(this);
    const int selected = m_compoundList->GetSelectedItemCount();
    m_newButton->Enable();
    m_editButton->Enable(selected == 1);
    m_deleteButton->Enable(selected >= 1);
}

// Walks the selection from the top row down and returns ids, not rows. If rows 2 and 5 hold the
// compounds 40 and 17, the result is {40, 17}; without a selection it is empty.
std::vector<int> FeedCompositionPanel::SelectedCompoundIds() const {
    std::vector<int> ids;
    for (long item = m_compoundList->GetFirstSelected(); item != -1; item = m_compoundList->GetNextSelected(item))
        ids.push_back(static_cast<int>(m_compoundList->GetItemData(item)));
    return ids;
}

void FeedCompositionPanel::PostCompoundEvent(wxEventType type, int id) {
    wxCommandEvent event(type, 0);
    event.SetEventObject(this);
    event.SetInt(id);
    wxPostEvent(this, event);
}

// ---- Dialogs -------------------------------------------------------------------------

FeedCompositionPanel::DuplicateResolutionResult
FeedCompositionPanel::ShowDuplicateResolutionDialog(const std::vector<DuplicateEntry>& duplicates) {
    // Runs modally and reports through the result alone. On cancel only the cancelled flag is set
    // and no decision is recorded, so callers have to check that flag first.
    wxDialog dialog(nullptr, wxID_ANY, Translate(wxS("Resolve Duplicate Compounds")), wxDefaultPosition,
                    wxSize(700, 400));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* applyAll = new DvCheckBox(&dialog, wxID_ANY, wxS("Apply this decision to all duplicates"));
    sizer->Add(applyAll, 0, wxEXPAND | wxALL, 5);
    wxArrayString decisions;
    for (const wxChar* text : kDecisionTexts) decisions.Add(Translate(text));
    auto* choice = new wxChoice(&dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, decisions);
    choice->SetSelection(0);
    // Matches the unchecked box above: either the common choice or the grid is usable, never both.
    // The check box handler below swaps the two.
    choice->Disable();
    sizer->Add(choice, 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxGrid(&dialog, wxID_ANY);
    grid->CreateGrid(static_cast<int>(duplicates.size()), 4);
    grid->SetRowLabelSize(0);
    const wxChar* headers[] = {wxS("Name"), wxS("Formula"), wxS("Existing vs Incoming"), wxS("Decision")};
    for (int column = 0; column < 4; ++column) grid->SetColLabelValue(column, Translate(headers[column]));
    for (std::size_t i = 0; i < duplicates.size(); ++i) {
        const DuplicateEntry& entry = duplicates[i];
        const int row = static_cast<int>(i);
        grid->SetCellValue(row, 0, FromUtf8(entry.incoming.name));
        grid->SetCellValue(row, 1, FromUtf8(entry.incoming.formula));
        grid->SetCellValue(row, 2,
                           Translate(wxS("Existing pKa: ")) + wxString::Format("%.2f", entry.existing.pka) +
                               Translate(wxS(" | Incoming pKa: ")) + wxString::Format("%.2f", entry.incoming.pka));
        for (int column = 0; column < 3; ++column) grid->SetReadOnly(row, column);
        // Each row gets an editor of its own, since the grid takes ownership of it. The last
        // argument forbids free text, so a cell can hold only one of the three decisions.
        grid->SetCellEditor(row, 3, new wxGridCellChoiceEditor(decisions, false));
        grid->SetCellValue(row, 3, decisions[0]);
    }
    grid->AutoSizeColumns(true);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 5);
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_RIGHT | wxALL, 5);
    dialog.SetSizer(sizer);
    sizer->Fit(&dialog);
    applyAll->Bind(wxEVT_CHECKBOX, [grid, choice](wxCommandEvent& event) {
        grid->Enable(!event.IsChecked());
        choice->Enable(event.IsChecked());
        event.Skip();
    });

    DuplicateResolutionResult result;
    if (dialog.ShowModal() != wxID_OK) {
        result.cancelled = true;
        return result;
    }
    // Writes the value of a cell editor that is still open into its cell. Without this, a decision
    // picked just before OK would be read below as the old one.
    grid->SaveEditControlValue();
    result.applyToAll = applyAll->GetValue();
    // Fills only one of the two forms. With the box checked, decisions stays empty and
    // decisionForAll counts; otherwise there is one code per duplicate in the order given, so rows
    // set to Skip, Replace and Keep both give kSkip, kReplace, kKeepBoth.
    if (result.applyToAll)
        result.decisionForAll = DecisionCode(choice->GetStringSelection());
    else
        for (std::size_t i = 0; i < duplicates.size(); ++i)
            result.decisions.push_back(DecisionCode(grid->GetCellValue(static_cast<int>(i), 3)));
    return result;
}

// Asks for the compounds first and then for the file. Cancelling either dialog returns an empty
// selection and an empty path, so a choice already made is dropped when the file dialog is
// cancelled.
std::pair<wxArrayInt, wxString> FeedCompositionPanel::ShowExportCompoundDialog(int count, const wxString* names) {
    DvMultiChoiceDialog choose(this, Translate(wxS("Choose compounds to export")), Translate(wxS("Export Compounds")),
                               count, names);
    if (choose.ShowModal() != wxID_OK) return {};
    const wxArrayInt chosen = choose.GetSelections();
    wxFileDialog save(this, Translate(wxS("Save cvcf file")), wxString(), kDefaultFileName, kCvcfWildcard,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (save.ShowModal() != wxID_OK) return {};
    return {chosen, save.GetPath()};
}

// Cancelling returns an empty array, the same as confirming with nothing chosen; in both cases
// there is nothing to import.
wxArrayInt FeedCompositionPanel::ShowImportCompoundDialog(int count, const wxString* names) {
    DvMultiChoiceDialog choose(this, Translate(wxS("Choose compounds to import")), Translate(wxS("Import Compounds")),
                               count, names);
    if (choose.ShowModal() != wxID_OK) return {};
    return choose.GetSelections();
}

// The first value tells the outcome, wxID_OK or wxID_CANCEL, and the path is filled only with
// wxID_OK.
std::pair<int, wxString> FeedCompositionPanel::ShowImportFileDialog() {
    wxFileDialog open(this, Translate(wxS("Open cvcf file")), wxString(), kDefaultFileName, kCvcfWildcard, wxFD_OPEN);
    if (open.ShowModal() != wxID_OK) return {wxID_CANCEL, wxString()};
    return {wxID_OK, open.GetPath()};
}

// The message is passed as an argument, not as the format, so a percent sign in it is printed as
// it is.
void FeedCompositionPanel::ShowErrorMessage(const wxString& message) const { wxLogError("%s", message); }

void FeedCompositionPanel::ShowInfoMessage(const wxString& message) const { wxLogInfo("%s", message); }

// ---- Controls --------------------------------------------------------------------------

wxGrid* FeedCompositionPanel::GetFeedGrid() const { return m_feedGrid; }
wxGrid* FeedCompositionPanel::GetEffluentGrid() const { return m_effluentGrid; }
wxChoice* FeedCompositionPanel::GetElementFilter() const { return m_elementFilter; }
wxChoice* FeedCompositionPanel::GetCategoryFilter() const { return m_categoryFilter; }
wxSearchCtrl* FeedCompositionPanel::GetSearchControl() const { return m_search; }
wxTextCtrl* FeedCompositionPanel::GetPhField() const { return m_phField; }
wxCheckBox* FeedCompositionPanel::GetAdjustPhBox() const { return m_adjustPhBox; }
wxCheckBox* FeedCompositionPanel::GetUseEffluentBox() const { return m_useEffluentBox; }
wxButton* FeedCompositionPanel::GetNewButton() const { return m_newButton; }
wxButton* FeedCompositionPanel::GetEditButton() const { return m_editButton; }
wxButton* FeedCompositionPanel::GetDeleteButton() const { return m_deleteButton; }
wxWindow* FeedCompositionPanel::GetMediumBox() const { return m_mediumBox; }

// ---- User actions ----------------------------------------------------------------------

void FeedCompositionPanel::OnCompoundSelected(wxListEvent& event) {
    EnableEditAndDeleteCompoundButtons();
    const std::vector<int> ids = SelectedCompoundIds();
    // One selected compound is asked for by id, and its details come back later through
    // SelectCompound. With two or more there is no single compound to show, so the details are
    // cleared at once.
    if (ids.size() < 2) {
        if (!ids.empty()) PostCompoundEvent(CompoundSelectedEvent, ids.front());
    } else {
        UnSelectedCompound();
    }
    event.Skip();
}

void FeedCompositionPanel::OnCompoundAddedToComposition(wxListEvent& event) {
    const std::vector<int> ids = SelectedCompoundIds();
    // Takes the topmost selected compound, or the activated row's own data if nothing is selected.
    // Both are the id stored by SetCompoundSelection.
    const int id = !ids.empty() ? ids.front() : static_cast<int>(event.GetData());
    PostCompoundEvent(CompoundAddedEvent, id);
    PostCompositionChangedEvent();
}

void FeedCompositionPanel::OnCompoundListCtrlKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == 'A' && event.ControlDown()) {
        wxWindowUpdateLocker freeze(m_compoundList);
        // Selecting row by row can raise a selection event for each row. With three rows and none
        // selected before, the first leaves one selected and asks for its details; by the time the
        // answer comes, three are selected and SelectCompound ignores it.
        for (long item = 0; item < m_compoundList->GetItemCount(); ++item) m_compoundList->Select(item, true);
        return;
    }
    event.Skip();
}

void FeedCompositionPanel::OnEditCompoundClick(wxCommandEvent&) {
    const std::vector<int> ids = SelectedCompoundIds();
    if (!ids.empty()) PostCompoundEvent(CompoundEditEvent, ids.front());
    PostCompositionChangedEvent();
}

void FeedCompositionPanel::OnDeleteCompoundClick(wxCommandEvent&) {
    std::vector<int> ids = SelectedCompoundIds();
    if (ids.empty()) return;
    const bool one = ids.size() == 1;
    const wxString text = Translate(one ? wxS("Do you really want to delete this entry?")
                                        : wxS("Do you really want to delete these entries?"));
    const wxString caption = Translate(one ? wxS("Delete entry") : wxS("Delete entries"));
    if (wxMessageBox(text, caption, wxYES_NO | wxICON_INFORMATION, this) != wxYES) return;
    // The ids move into the event, and wxPostEvent queues a clone of it, so the local event may go
    // out of scope. The ids were read before the question was asked, so exactly the compounds then
    // selected are named.
    CompoundIdsEvent event(CompoundDeleteEvent, 0, std::move(ids));
    event.SetEventObject(this);
    wxPostEvent(this, event);
    PostCompositionChangedEvent();
}

void FeedCompositionPanel::OnAdjustPhChecked(wxCommandEvent& event) {
    m_data.adjustPh = event.IsChecked();
    // Brings the pH field into m_data as well, so that the change report finds both values up to
    // date. Whether the field can be edited changes only when SetComposition returns the new
    // state.
    TransferFromFields();
    PostCompositionChangedEvent();
}

void FeedCompositionPanel::OnUseEffluentChecked(wxCommandEvent& event) {
    // Taken from the event because this switch has no validator in m_validated; TransferFromFields
    // would not pick it up.
    m_data.useEffluent = event.IsChecked();
    TransferFromFields();
    PostCompositionChangedEvent();
}

void FeedCompositionPanel::OnTotalPhEnter(wxCommandEvent&) {
    // The validator sends Enter when the field loses the focus too: a field
    // the user cannot edit commits nothing.
    if (!m_phField->IsEditable()) return;
    TransferFromFields();
    PostCompositionChangedEvent();
}

void FeedCompositionPanel::OnSearchEnter(wxCommandEvent& event) {
    // The toolkit starts no search for an empty field: Enter after the text
    // was deleted would leave the list narrowed by a text no longer shown.
    // It counts as the search's clear button.
    if (m_search->GetValue().empty()) {
        wxCommandEvent cancel(wxEVT_SEARCH_CANCEL, kSearch);
        cancel.SetEventObject(m_search);
        wxPostEvent(this, cancel);
    }
    event.Skip();
}

void FeedCompositionPanel::OnFeedMediumChanged(wxCommandEvent& event) {
    // The new medium must be in m_data before the change is posted. Skip then lets the event
    // travel on to other handlers.
    m_data.feedMedium = m_mediumBox->GetData();
    PostCompositionChangedEvent();
    event.Skip();
}

void FeedCompositionPanel::OnShow(wxShowEvent& event) {
    // Showing re-labels the grids only: it never reports a change, so the
    // project stays as it was.
    if (event.IsShown()) {
        // Both grids ignore the argument and refill from the entries they already hold, so no
        // composition has to be passed in again.
        m_feedGrid->Localize(std::string());
        m_effluentGrid->Localize(std::string());
    }
    event.Skip();
}
