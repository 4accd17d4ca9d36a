/*
 * Implements drop-down lists whose entries show translated or unit-dependent text while their
 * detail stores a language-neutral value. The dvChoice family stores the untranslated label and
 * dvChoiceAdv stores the item's id. Each control keeps its items in m_items in the same order as
 * the window's entries, so a selected position leads back to the item; sorting the window's list
 * would break that. A pick writes the detail and lets the event continue, and loading selects the
 * matching entry without writing. Unit lists replace only the two virtual steps that fill and
 * relabel the entries, and resin lists only supply items from the catalogue.
 */
#include <aquagui/controls/dv_choice.h>

#include <aquagui/controls/dv_events.h>

#include <aquacommon/utf8.h>
#include <aquadata/masterdatabase.h>
#include <aquaproject/detail_data.h>
#include <aquaproject/unit_system_manager.h>

#include "dv_translate.h"

#include <stdexcept>

using aquacommon::Utf8;
using aquagui_detail::Translate;

namespace {

// One label per item, in item order; the raw labels stay in m_items for comparing with the detail.
wxArrayString TranslatedLabels(const dvChoice::Items& items) {
    wxArrayString labels;
    for (const auto& item : items) labels.Add(Translate(item.second));
    return labels;
}

wxArrayString TranslatedLabels(const std::vector<dvChoiceAdv::Item>& items) {
    wxArrayString labels;
    for (const auto& item : items) labels.Add(Translate(item.label));
    return labels;
}

// Turns a stored unit name into the text for the given unit system, converting to UTF-8 for the
// lookup and back for display.
wxString UnitLabel(const wxString& unit, const std::string& unitSystem) {
    return wxString::FromUTF8(UnitSystemManager::GetUnit(Utf8(unit), unitSystem, false));
}

} // namespace

// ---------------------------------------------------------------------------
// dvChoice

dvChoice::dvChoice(const Items& items, DetailData* detail, wxWindow* parent, int id, const wxPoint& pos,
                   const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : wxChoice(parent, id, pos, size, TranslatedLabels(items), style, validator, name),
      m_items(items),
      m_detail(detail) {
    Init();
    TransferDetailToWindow();
}

dvChoice::dvChoice(const Items& items, wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                   const wxValidator& validator, const wxString& name)
    : wxChoice(parent, id, pos, size, TranslatedLabels(items), style, validator, name), m_items(items) {
    Init();
}

dvChoice::~dvChoice() = default;

// The client data type must be wxClientData_Void for wxWidgets to hand out the pointers that
// DoGetItemClientData supplies.
void dvChoice::Init() {
    SetClientDataType(wxClientData_Void);
    Bind(wxEVT_MOUSEWHEEL, &dvChoice::OnMouseWheel, this);
    Bind(wxEVT_CHOICE, &dvChoice::OnChoice, this);
}

// Folds every unusable selection into -1, including a position beyond m_items, so callers need a
// single test before indexing.
int dvChoice::SelectedIndex() const {
    const int selection = GetSelection();
    if (selection == wxNOT_FOUND || selection < 0 || static_cast<size_t>(selection) >= m_items.size()) return -1;
    return selection;
}

long dvChoice::GetID() const {
    const int index = SelectedIndex();
    if (index < 0) throw std::out_of_range("dvChoice::GetID: nothing is selected");
    return m_items[static_cast<size_t>(index)].first;
}

// Falls back to the first item when nothing is selected and throws only for an empty list. A
// caller that must know whether an entry is really selected checks SelectedIndex first, as
// WriteSelectionToDetail does.
std::pair<long, wxString> dvChoice::GetSelectedData() {
    if (m_items.empty()) throw std::out_of_range("dvChoice::GetSelectedData: the choice has no items");
    const int index = SelectedIndex();
    return m_items[index < 0 ? 0 : static_cast<size_t>(index)];
}

// Returns the label as stored in the item, which is the form the detail holds, not the text on
// screen.
wxString dvChoice::GetStringUnlocalized() const {
    const int index = SelectedIndex();
    if (index < 0) throw std::out_of_range("dvChoice::GetStringUnlocalized: nothing is selected");
    return m_items[static_cast<size_t>(index)].second;
}

void dvChoice::WriteSelectionToDetail() {
    // Only an entry really selected is written: a detail never receives a
    // label the control does not show.
    if (m_detail == nullptr || SelectedIndex() < 0) return;
    const wxString label = GetSelectedData().second;
    // Choosing the value already stored neither writes it nor marks the detail as changed.
    if (m_detail->GetStringValue() == label) return;
    m_detail->SetValue(label);
    m_detail->SetChanged(true);
}

// Looks up an id, not a position. With the items (1, A) and (2, B), id 2 selects position 1 and
// writes B to the detail, while id 9 clears the selection and leaves the detail as it was. The
// first of several equal ids wins.
void dvChoice::SetDefault(long id) {
    int found = wxNOT_FOUND;
    for (size_t i = 0; i < m_items.size() && i < GetCount(); ++i)
        if (m_items[i].first == id) {
            found = static_cast<int>(i);
            break;
        }
    SetSelection(found);
    WriteSelectionToDetail();
}

// Unlike SetDefault, an unknown label falls back to the first item, and that item's label is then
// written to the detail. An empty list has no fallback, so it throws.
void dvChoice::SetStringSelectionFromUnlocalized(const wxString& label) {
    if (m_items.empty() || GetCount() == 0)
        throw std::out_of_range("dvChoice::SetStringSelectionFromUnlocalized: the choice has no items");
    int found = 0;
    for (size_t i = 0; i < m_items.size() && i < GetCount(); ++i)
        if (m_items[i].second == label) {
            found = static_cast<int>(i);
            break;
        }
    SetSelection(found);
    WriteSelectionToDetail();
}

void dvChoice::Set(const Items& items) {
    // m_items has to be updated before DoSetItems, because both versions of that method ignore
    // their argument and read the member.
    if (&items != &m_items) m_items = items;
    DoSetItems(items);
    // Clear resets the client data type, so it is set again after the refill. The refill also
    // drops the selection; TransferDetailToWindow brings it back from the detail.
    SetClientDataType(wxClientData_Void);
}

void dvChoice::DoSetItems(const Items&) {
    Clear();
    if (!m_items.empty()) Append(TranslatedLabels(m_items));
}

// Relabels the entries in place, so positions and the pairing with m_items stay the same. The two
// bounds keep the loop inside the shorter list.
void dvChoice::DoLocalizeItems(const std::string&) {
    for (size_t i = 0; i < m_items.size() && i < GetCount(); ++i)
        SetString(static_cast<unsigned int>(i), Translate(m_items[i].second));
}

// The pointer leads into m_items, so it must not be kept across a call to Set, which can replace
// the items. The const_cast is needed because the wxWidgets interface returns a plain void
// pointer.
void* dvChoice::DoGetItemClientData(unsigned int n) const {
    if (n >= m_items.size()) return nullptr;
    return const_cast<std::pair<long, wxString>*>(&m_items[n]);
}

void dvChoice::Localize(const std::string& unitSystem) { DoLocalizeItems(unitSystem); }

// Compares untranslated labels, so the match does not depend on the display language. An empty or
// unknown value clears the selection but stays in the detail; without a detail or items the
// control is left alone.
void dvChoice::TransferDetailToWindow() {
    if (m_detail == nullptr || m_items.empty()) return;
    const wxString value = m_detail->GetStringValue();
    int found = wxNOT_FOUND;
    if (!value.empty())
        for (size_t i = 0; i < m_items.size() && i < GetCount(); ++i)
            if (m_items[i].second == value) {
                found = static_cast<int>(i);
                break;
            }
    SetSelection(found);
}

void dvChoice::UpdateUnit(const std::string&) {}

// The detail is written before the change is announced, so a listener reads the new value.
// Skipping lets other wxEVT_CHOICE handlers run too.
void dvChoice::OnChoice(wxCommandEvent& event) {
    WriteSelectionToDetail();
    events::SendEvent(this, dvCHANGE_EVENT, GetId(), 0, wxString());
    event.Skip();
}

void dvChoice::OnMouseWheel(wxMouseEvent& event) {
    // An event that is not skipped ends here, so the wheel cannot change the selection unless
    // m_mouseWheelScrolling is set.
    if (m_mouseWheelScrolling) event.Skip();
}

// ---------------------------------------------------------------------------
// dvUnitChoice

dvUnitChoice::dvUnitChoice(wxWindow* parent, const Items& items, DetailData* detail, int id, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : dvChoice(items, detail, parent, id, pos, size, style, validator, name) {}

// Starts without items or a detail; Set supplies the units later.
dvUnitChoice::dvUnitChoice(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name)
    : dvChoice(Items(), parent, id, pos, size, style, validator, name) {}

// Fills the list with the iso texts. A following Localize switches the entries to another unit
// system.
void dvUnitChoice::DoSetItems(const Items&) {
    Clear();
    wxArrayString labels;
    for (const auto& item : m_items) labels.Add(UnitLabel(item.second, "iso"));
    if (!labels.empty()) Append(labels);
}

// Derives the text from the stored unit name each time, not from the text shown, so switching back
// and forth between unit systems loses nothing.
void dvUnitChoice::DoLocalizeItems(const std::string& unitSystem) {
    for (size_t i = 0; i < m_items.size() && i < GetCount(); ++i)
        SetString(static_cast<unsigned int>(i), UnitLabel(m_items[i].second, unitSystem));
}

// ---------------------------------------------------------------------------
// dvResinChoice

namespace {

// The items of the resin choice, queried before the window exists so that a
// catalogue failure leaves no half-made control behind.
dvChoice::Items ResinItems(const wxString& resinType, const wxString& resinKind, const wxString& moduleType,
                           const wxString& processId, double minTemperature, const DetailData* detail) {
    // Checked ahead of the query, so a missing detail throws without asking the catalogue.
    if (detail == nullptr) throw std::invalid_argument("dvResinChoice: a resin choice needs its detail");
    dvChoice::Items items;
    // Ids number the resins in the order returned: three resins get 1, 2 and 3 at positions 0, 1
    // and 2. They can differ after another query, so the detail stores the resin name.
    long id = 1;
    for (const auto& resin :
         MasterDatabase::GetResins(Utf8(moduleType), Utf8(processId), Utf8(resinType), Utf8(resinKind), minTemperature))
        items.emplace_back(id++, wxString::FromUTF8(resin.resin));
    return items;
}

} // namespace

// The items are built inside the base class initialiser; the dvChoice constructor then selects the
// resin named in the detail.
dvResinChoice::dvResinChoice(const wxString& resinType, const wxString& resinKind, const wxString& moduleType,
                             const wxString& processId, double minTemperature, DetailData* detail, wxWindow* parent,
                             int id, const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                             const wxString& name)
    : dvChoice(ResinItems(resinType, resinKind, moduleType, processId, minTemperature, detail), detail, parent, id, pos,
               size, style, validator, name) {}

// ---------------------------------------------------------------------------
// dvChoiceAdv

dvChoiceAdv::dvChoiceAdv(const std::vector<Item>& items, wxWindow* parent, int id, DetailData* detail,
                         const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                         const wxString& name)
    : wxChoice(parent, id, pos, size, TranslatedLabels(items), style, validator, name),
      m_items(items),
      m_detail(detail) {
    Bind(wxEVT_CHOICE, &dvChoiceAdv::OnChoice, this);
    // The selection can be set only now, when the window has its entries and m_items is filled.
    if (m_detail != nullptr) SelectFromDetail();
}

wxString dvChoiceAdv::GetID() const {
    const int selection = GetSelection();
    if (selection == wxNOT_FOUND || selection < 0 || static_cast<size_t>(selection) >= m_items.size())
        throw std::out_of_range("dvChoiceAdv::GetID: nothing is selected");
    return m_items[static_cast<size_t>(selection)].id;
}

// Refilling drops the selection, so it is looked up again from the detail at the end. Without a
// detail nothing is selected afterwards.
void dvChoiceAdv::Set(const std::vector<Item>& items) {
    if (&items != &m_items) m_items = items;
    Clear();
    if (!m_items.empty()) Append(TranslatedLabels(m_items));
    Localize(std::string());
    if (m_detail != nullptr) SelectFromDetail();
}

// Only moves the selection: no detail is written and no event is sent. The id arrives as UTF-8 and
// is converted once for the comparison; an unknown id clears the selection.
void dvChoiceAdv::SetDefault(const std::string& id) {
    const wxString key = wxString::FromUTF8(id);
    for (size_t i = 0; i < m_items.size() && i < GetCount(); ++i)
        if (m_items[i].id == key) {
            SetSelection(static_cast<int>(i));
            return;
        }
    SetSelection(wxNOT_FOUND);
}

// Takes a position, whereas dvChoice::SetDefault(long) takes an id. The test for a negative value
// comes first, because the cast would turn it into a large unsigned number.
void dvChoiceAdv::SetDefault(long index) {
    const bool inRange = index >= 0 && static_cast<unsigned long>(index) < GetCount();
    SetSelection(inRange ? static_cast<int>(index) : wxNOT_FOUND);
}

void dvChoiceAdv::Localize(const std::string&) {
    for (size_t i = 0; i < m_items.size() && i < GetCount(); ++i)
        SetString(static_cast<unsigned int>(i), Translate(m_items[i].label));
}

void dvChoiceAdv::SelectFromDetail() {
    // An empty detail shows no selection (and is not written).
    const std::string value = m_detail->GetStdStringValue();
    if (value.empty())
        SetSelection(wxNOT_FOUND);
    else
        SetDefault(value);
}

void dvChoiceAdv::OnChoice(wxCommandEvent& event) {
    if (m_detail != nullptr) {
        // Stores the id of the picked item and then selects again from the detail, so the control
        // shows what the detail actually holds.
        m_detail->SetValue(GetID());
        SelectFromDetail();
    }
    event.Skip();
}
