/*
 * Builds form rows of a label and a selection field, and keeps each field in step with a
 * DetailData. A row is not itself a window: it creates the label and the field under a parent,
 * places them in a sizer and listens to the field's selection event. All three remember the text
 * last shown in m_selection and treat an event as a change only if the text differs, so loading
 * has to update that memory. The plain row stores the shown text, the other two the item's id. A
 * change is written first, then announced to the parent with dvCHANGE_EVENT.
 */
#include <aquagui/controls/dv_choice_combinations.h>

#include <aquagui/controls/dv_autocombobox.h>
#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_events.h>

#include <aquaproject/detail_data.h>

#include "dv_sizer_flags.h"
#include "dv_translate.h"

#include <wx/choice.h>
#include <wx/stattext.h>

#include <stdexcept>

using aquagui_detail::AddToSizer;
using aquagui_detail::Translate;

namespace {

constexpr int kRowBorder = 3;

// The parent window owns the label, so the rows never delete it.
wxStaticText* MakeLabel(wxWindow* parent, const wxString& label) {
    return new wxStaticText(parent, wxID_STATIC, label, wxDefaultPosition, wxDefaultSize, 0);
}

wxArrayString ToArray(const std::vector<wxString>& items) {
    wxArrayString array;
    for (const auto& item : items) array.Add(item);
    return array;
}

// Checked before any window is made.
wxWindow* RequireDetail(wxWindow* parent, const DetailData* detail) {
    if (detail == nullptr) throw std::invalid_argument("dvAutoComboBoxCombination: the row needs its detail");
    return parent;
}

} // namespace

// ---------------------------------------------------------------------------
// ChoiceCombination

ChoiceCombination::ChoiceCombination(wxWindow* parent, int id, const wxString& label, DetailData* detail,
                                     wxSizer* sizer, std::vector<wxString> items, const wxPoint&, const wxString&,
                                     const wxColour& colour)
    : m_label(MakeLabel(parent, label)),
      m_sizer(sizer),
      m_untranslatedLabel(label),
      m_detail(detail),
      m_parent(parent) {
    m_choice = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, ToArray(items), 0, wxDefaultValidator);
    m_choiceWatch = m_choice;
    // Runs before InitCtrls binds the handler; an empty list has nothing to select.
    if (!items.empty()) TransferDetailToWindow();
    InitCtrls(colour);
}

ChoiceCombination::~ChoiceCombination() {
    // The parent owns the field and may have destroyed it before the row. m_choice would still
    // hold the old address then, so the watch is tested instead.
    if (m_choiceWatch) m_choice->Unbind(wxEVT_CHOICE, &ChoiceCombination::OnFieldUpdate, this);
}

void ChoiceCombination::InitCtrls(const wxColour& colour) {
    if (colour.IsOk()) m_choice->SetBackgroundColour(colour);
    // A caller that passes no sizer gets a horizontal one made here; otherwise the row adds its
    // two parts to the sizer it was given.
    if (m_sizer == nullptr) m_sizer = new wxBoxSizer(wxHORIZONTAL);
    m_sizer->Add(m_label);
    AddToSizer(m_sizer, m_choice, 0, wxLEFT | wxRIGHT, wxSizerFlags::GetDefaultBorder());
    m_choice->Bind(wxEVT_CHOICE, &ChoiceCombination::OnFieldUpdate, this);
}

// Gives the text on screen, or an empty string when nothing is selected. OnFieldUpdate compares
// this value with m_selection.
wxString ChoiceCombination::GetSelection() const {
    const int index = m_choice->GetSelection();
    return index == wxNOT_FOUND ? wxString() : m_choice->GetString(static_cast<unsigned int>(index));
}

void ChoiceCombination::TransferDetailToWindow() {
    if (m_detail == nullptr || m_choice == nullptr || m_choice->GetCount() == 0) return;
    // Shows the detail as it is now; a value no item has shows nothing, and
    // the next pick of any item writes it.
    const int index = m_choice->FindString(m_detail->GetStringValue(), true);
    m_choice->SetSelection(index);
    // Remembering the loaded text keeps a later pick of the same item from counting as a change.
    // With the items A and B and the detail C, m_selection becomes empty, so picking A differs and
    // is written.
    m_selection = GetSelection();
}

void ChoiceCombination::UpdateUnit(const std::string&) {}

// Only the label is translated. The item texts are themselves the stored values, and translating
// them would break the FindString lookup.
void ChoiceCombination::Localize(const std::string&) { m_label->SetLabel(Translate(m_untranslatedLabel)); }

void ChoiceCombination::EnableCtrl(bool enable) {
    if (m_choice != nullptr) m_choice->Enable(enable);
}

void ChoiceCombination::SetStatusBar(wxStatusBar*) {}

long ChoiceCombination::GetId() { return m_choice != nullptr ? m_choice->GetId() : -1; }

// The new text is remembered even without a detail, but then nothing is written or announced. The
// notice carries the field's id, by which the parent can tell the rows apart.
void ChoiceCombination::OnFieldUpdate(wxCommandEvent&) {
    const wxString selection = GetSelection();
    if (selection == m_selection) return;
    m_selection = selection;
    if (m_detail == nullptr) return;
    m_detail->SetValue(selection);
    events::SendEvent(m_parent, dvCHANGE_EVENT, m_choice->GetId(), 0, wxString());
}

// ---------------------------------------------------------------------------
// DvChoiceCombination

DvChoiceCombination::DvChoiceCombination(wxWindow* parent, int id, const wxString& label, DetailData* detail,
                                         wxSizer* sizer, Items items, const wxPoint&, const wxString&,
                                         const wxSize& size, wxString unitSystem, const wxColour& colour,
                                         wxAlignment labelAlignment, int proportion)
    : m_label(MakeLabel(parent, label)),
      m_sizer(sizer),
      m_untranslatedLabel(label),
      m_detail(detail),
      m_unitSystem(std::move(unitSystem)),
      m_parent(parent),
      m_labelAlignment(labelAlignment),
      m_proportion(proportion) {
    // The field is created without the detail on purpose: dvChoice would store the label, while
    // this row stores the numeric id.
    m_choice = new dvChoice(items, parent, id, wxDefaultPosition, size, 0, wxDefaultValidator);
    m_choiceWatch = m_choice;
    InitCtrls(colour);
    // Selects after the entries have been localized. dvChoice::SetDefault sends no event, so
    // loading does not reach OnFieldUpdate.
    if (m_detail != nullptr) SetDefault(m_detail->GetLongValue());
}

DvChoiceCombination::~DvChoiceCombination() {
    // Tests the watch because the field belongs to the parent window and can be gone before the
    // row.
    if (m_choiceWatch) m_choice->Unbind(wxEVT_CHOICE, &DvChoiceCombination::OnFieldUpdate, this);
}

void DvChoiceCombination::InitCtrls(const wxColour& colour) {
    if (colour.IsOk()) m_choice->SetBackgroundColour(colour);
    if (m_sizer == nullptr) m_sizer = new wxBoxSizer(wxHORIZONTAL);
    AddToSizer(m_sizer, m_label, 0, m_labelAlignment | wxALIGN_CENTER_VERTICAL, 0);
    AddToSizer(m_sizer, m_choice, m_proportion, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP,
               kRowBorder);
    // Bound after dvChoice's own handler and therefore called first. OnFieldUpdate does not skip
    // the event, so dvChoice::OnChoice is not reached and the row sends the notices itself.
    m_choice->Bind(wxEVT_CHOICE, &DvChoiceCombination::OnFieldUpdate, this);
    Localize(m_unitSystem.utf8_string());
}

void DvChoiceCombination::SetDefault(long id) { m_choice->SetDefault(id); }

wxString DvChoiceCombination::GetSelection() const {
    const int index = m_choice->GetSelection();
    return index == wxNOT_FOUND ? wxString() : m_choice->GetString(static_cast<unsigned int>(index));
}

// Reads the detail as an id. An id that no item has clears the field and m_selection, and the
// detail keeps its value.
void DvChoiceCombination::TransferDetailToWindow() {
    if (m_detail == nullptr || m_choice == nullptr) return;
    SetDefault(m_detail->GetLongValue());
    m_selection = GetSelection();
}

void DvChoiceCombination::UpdateUnit(const std::string&) {}

void DvChoiceCombination::Localize(const std::string& unitSystem) {
    m_label->SetLabel(Translate(m_untranslatedLabel) + wxS(":"));
    if (m_choice == nullptr) return;
    // The shown item keeps counting as shown in the new language.
    const bool known = m_selection == GetSelection();
    // Relabelling changes the text of the selected entry, say from Yes to Ja. With Yes still in
    // m_selection, picking the same item again would look like a change. If the two already
    // differed beforehand, m_selection is left alone.
    m_choice->Localize(unitSystem);
    if (known) m_selection = GetSelection();
}

void DvChoiceCombination::EnableCtrl(bool enable) {
    if (m_choice != nullptr) m_choice->Enable(enable);
}

void DvChoiceCombination::SetStatusBar(wxStatusBar*) {}

long DvChoiceCombination::GetId() { return m_choice != nullptr ? m_choice->GetId() : -1; }

// Sends up to two notices for a real change: dvCHANGE_EVENT to the parent once the id is in the
// detail, and dvCHOICE_COMBINATION_CHANGED to the field itself, which also goes out for a row
// without a detail.
void DvChoiceCombination::OnFieldUpdate(wxCommandEvent&) {
    const wxString selection = GetSelection();
    if (selection == m_selection) return;
    m_selection = selection;
    if (m_detail != nullptr) {
        m_detail->SetValue(m_choice->GetID());
        events::SendEvent(m_parent, dvCHANGE_EVENT, m_choice->GetId(), 0, wxString());
    }
    events::SendEvent(m_choice, dvCHOICE_COMBINATION_CHANGED, m_choice->GetId(), 0, wxString());
}

// ---------------------------------------------------------------------------
// dvAutoComboBoxCombination

dvAutoComboBoxCombination::dvAutoComboBoxCombination(wxWindow* parent, int id, const wxString& label,
                                                     DetailData* detail, wxSizer* sizer, Items items,
                                                     const wxString& value, const wxPoint&, const wxString&,
                                                     const wxSize& size, wxString unitSystem, const wxColour& colour,
                                                     wxAlignment labelAlignment)
    : m_label(MakeLabel(RequireDetail(parent, detail), label)),
      m_sizer(sizer),
      m_untranslatedLabel(label),
      m_detail(detail),
      m_unitSystem(std::move(unitSystem)),
      m_parent(parent),
      m_labelAlignment(labelAlignment) {
    // Read before the box exists, so nothing that happens while it is built and bound can affect
    // the value to be shown.
    const wxString initial = m_detail->GetStringValue();
    m_box = new dvAutoComboBox(items, parent, id, value, wxDefaultPosition, size, 0, wxDefaultValidator);
    m_boxWatch = m_box;
    InitCtrls(colour);
    // The handler is already bound here, so the selection event sent by the box passes through
    // OnFieldUpdate; SetDefault prepares m_selection for that.
    SetDefault(initial);
}

dvAutoComboBoxCombination::~dvAutoComboBoxCombination() {
    // The watch tells whether the parent window has already destroyed the box.
    if (m_boxWatch) m_box->Unbind(wxEVT_COMBOBOX, &dvAutoComboBoxCombination::OnFieldUpdate, this);
}

void dvAutoComboBoxCombination::InitCtrls(const wxColour& colour) {
    if (colour.IsOk()) m_box->SetBackgroundColour(colour);
    if (m_sizer == nullptr) m_sizer = new wxBoxSizer(wxHORIZONTAL);
    AddToSizer(m_sizer, m_label, 0, m_labelAlignment | wxALIGN_CENTER_VERTICAL, 0);
    AddToSizer(m_sizer, m_box, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, kRowBorder);
    // The box announces every selection, the user's and the program's,
    // with wxEVT_COMBOBOX.
    m_box->Bind(wxEVT_COMBOBOX, &dvAutoComboBoxCombination::OnFieldUpdate, this);
}

// With the items (a, Alpha) and (b, Beta), id b puts Beta into m_selection; the event from the box
// then finds the same text and writes nothing. For an unknown id m_selection stays empty and the
// box selects nothing, so OnFieldUpdate returns at its first test and the detail keeps its value.
void dvAutoComboBoxCombination::SetDefault(const wxString& id) {
    // The item about to be shown is the detail's own: remembering it first
    // keeps the selection event that follows from counting as a change.
    m_selection.clear();
    const auto& items = m_box->GetItems();
    for (size_t i = 0; i < items.size() && i < m_box->GetCount(); ++i)
        if (items[i].first == id) {
            m_selection = m_box->GetString(static_cast<unsigned int>(i));
            break;
        }
    m_box->SetDefault(id);
}

wxString dvAutoComboBoxCombination::GetSelection() const {
    const int index = m_box->GetSelection();
    return index == wxNOT_FOUND ? wxString() : m_box->GetString(static_cast<unsigned int>(index));
}

void dvAutoComboBoxCombination::TransferDetailToWindow() {
    // The detail needs no null test, since the constructor refuses a row without one.
    if (m_box != nullptr) SetDefault(m_detail->GetStringValue());
}

void dvAutoComboBoxCombination::UpdateUnit(const std::string&) {}

void dvAutoComboBoxCombination::Localize(const std::string&) {
    m_label->SetLabel(Translate(m_untranslatedLabel));
    if (m_box == nullptr) return;
    // Compared before the entries are relabelled, while both texts are still in the old language;
    // afterwards the new text is remembered for the same item.
    const bool known = m_selection == GetSelection();
    m_box->Localize();
    if (known) m_selection = GetSelection();
}

void dvAutoComboBoxCombination::EnableCtrl(bool enable) {
    if (m_box != nullptr) m_box->Enable(enable);
}

void dvAutoComboBoxCombination::SetStatusBar(wxStatusBar*) {}

long dvAutoComboBoxCombination::GetId() { return m_box != nullptr ? m_box->GetId() : -1; }

// The box sends its event after every key release, so the comparison with m_selection filters out
// repeats. Typing B selects Beta and writes its id; the following e selects Beta again and writes
// nothing.
void dvAutoComboBoxCombination::OnFieldUpdate(wxCommandEvent&) {
    // A text that matches no item selects nothing: nothing to write.
    if (m_box->GetSelection() == wxNOT_FOUND) return;
    const wxString selection = GetSelection();
    if (selection == m_selection) return;
    m_selection = selection;
    // Stores the id, which stays the same in every language, not the translated text. GetID cannot
    // throw for lack of a selection after the test above.
    m_detail->SetValue(m_box->GetID());
    events::SendEvent(m_parent, dvCHANGE_EVENT, m_box->GetId(), 0, wxString());
}
