/*
 * Shows a labelled, read-only combo box whose drop-down is a multi-column list, and ties the
 * list's first column to a detail's string value. The popup keeps the chosen row in m_currentIndex
 * and announces it with a queued wxEVT_COMBOBOX. The row's handler then reads the popup, drops a
 * value equal to m_lastValue, writes a new one to the detail and sends dvCHANGE_EVENT to the
 * parent. m_columns mirrors the list's columns with raw headings and units, and m_converted holds
 * the ISO value behind a converted cell, so columns have to be added and removed through this
 * class and not on the popup directly.
 */
#include <aquagui/controls/dv_combo_combination.h>

#include <aquagui/controls/dv_events.h>

#include <aquaproject/detail_data.h>
#include <aquaproject/unit_system_manager.h>

#include "dv_sizer_flags.h"
#include "dv_translate.h"

#include <wx/stattext.h>

#include <algorithm>
#include <charconv>
#include <clocale>

using aquagui_detail::Translate;

namespace {

constexpr int kMaxColumnWidth = 200;
constexpr int kScrollBarRoom = 20;
constexpr int kDefaultRowHeight = 20;

// The shortest text that reads back as exactly `value`, with the current
// locale's decimal separator (the one wxString::ToDouble reads).
wxString FullPrecisionText(double value) {
    // 64 characters are enough: the shortest round-trip form of a double has at most 24, as in
    // -1.7976931348623157e+308, so the result is not checked for an error.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    const char* separator = std::localeconv()->decimal_point;
    if (separator != nullptr && std::string(separator) != ".") {
        const auto dot = text.find('.');
        // With a comma locale 2.5 becomes 2,5; a whole number such as 5 comes without a dot and
        // stays as it is.
        if (dot != std::string::npos) text.replace(dot, 1, separator);
    }
    return wxString::FromUTF8(text);
}

wxString UnitLabel(const wxString& unit, const std::string& unitSystem) {
    return wxString::FromUTF8(UnitSystemManager::GetUnit(unit.utf8_string(), unitSystem, false));
}

} // namespace

// ---------------------------------------------------------------------------
// dvListViewComboPopup

dvListViewComboPopup::dvListViewComboPopup(wxWindow*, wxWindowID, const wxPoint&, const wxSize&, long,
                                           const wxValidator&, const wxString&) {
    // The window does not exist yet: wxComboCtrl makes it later through Create, so the
    // constructor's arguments are ignored and only the handlers are tied here.
    Bind(wxEVT_LEFT_DOWN, &dvListViewComboPopup::OnLeftDown, this);
    Bind(wxEVT_MOTION, &dvListViewComboPopup::OnMouseMove, this);
    Bind(wxEVT_COMMAND_ENTER, &dvListViewComboPopup::OnEnterKey, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &dvListViewComboPopup::OnActivated, this);
    Bind(wxEVT_KEY_UP, &dvListViewComboPopup::OnComboKeyEvent, this);
}

dvListViewComboPopup::~dvListViewComboPopup() = default;

bool dvListViewComboPopup::Create(wxWindow* parent) {
    return wxListView::Create(parent, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL,
                              wxDefaultValidator);
}

// Selects the first row whose first column equals the text. Without a match the old row stays
// current, so GetStringValue can then differ from the text asked for.
void dvListViewComboPopup::SetStringValue(const wxString& text) {
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i)
        if (GetItemText(i, 0) == text) {
            Select(i);
            m_currentIndex = i;
            return;
        }
}

wxString dvListViewComboPopup::GetStringValue() const {
    // The index can outlive its row, for example after the list was emptied; the answer is then an
    // empty text.
    if (m_currentIndex < 0 || m_currentIndex >= GetItemCount()) return wxString();
    return GetItemText(m_currentIndex, 0);
}

wxSize dvListViewComboPopup::GetAdjustedSize(int minWidth, int prefHeight, int maxHeight) {
    wxRect bounds;
    const int rowHeight =
        GetItemCount() > 0 && GetItemRect(0, bounds, wxLIST_RECT_BOUNDS) ? bounds.height : kDefaultRowHeight;
    // Two rows are counted on top of the entries, and the header takes part of that room: 5
    // entries of 18 pixels ask for (5 + 2) * 18 = 126.
    const int neededHeight = (GetItemCount() + 2) * rowHeight;
    int width = 0;
    for (int c = 0; c < GetColumnCount(); ++c) width += GetColumnWidth(c);
    // With 30 entries of 20 pixels the list needs 640; if only 400 are preferred it will scroll,
    // and the bar would otherwise cover part of the last column.
    if (neededHeight > prefHeight) width += kScrollBarRoom;
    width = std::max(width, minWidth);
    const int height = std::min({neededHeight, prefHeight, maxHeight});
    return wxSize(width, height);
}

// The text goes into the field at once, while the event is only queued: its handlers run later and
// find the new row already current.
void dvListViewComboPopup::TakeCurrent() {
    if (wxComboCtrl* combo = GetComboCtrl(); combo != nullptr) combo->SetText(GetStringValue());
    PostSelectionEvent();
}

void dvListViewComboPopup::OnComboKeyEvent(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_UP:
        // At either end of the list the index stays, yet the event is still posted; OnFieldUpdate
        // drops it because the value is the same.
        if (m_currentIndex > 0) --m_currentIndex;
        TakeCurrent();
        break;
    case WXK_DOWN:
        if (m_currentIndex < GetItemCount() - 1) ++m_currentIndex;
        TakeCurrent();
        break;
    default: event.Skip();
    }
}

void dvListViewComboPopup::OnLeftDown(wxMouseEvent& event) {
    // A click without a mouse move over the list first: the entry hit.
    int index = m_indexUnderMouse;
    if (index < 0) {
        int flags = 0;
        index = static_cast<int>(HitTest(event.GetPosition(), flags));
    }
    if (index >= 0) {
        m_currentIndex = index;
        TakeCurrent();
    }
    // When no row is found the popup closes as well, and the old choice stays.
    Dismiss();
}

void dvListViewComboPopup::OnMouseMove(wxMouseEvent& event) {
    int flags = 0;
    const long index = HitTest(event.GetPosition(), flags);
    if (index >= 0) {
        // Hovering marks a row but does not choose it: m_currentIndex waits for the click, so
        // closing the popup in another way keeps the former value.
        Select(index);
        m_indexUnderMouse = static_cast<int>(index);
    }
    event.Skip();
}

void dvListViewComboPopup::OnEnterKey(wxCommandEvent&) {
    PostSelectionEvent();
    Dismiss();
}

void dvListViewComboPopup::OnActivated(wxListEvent&) {
    PostSelectionEvent();
    Dismiss();
}

// The event names the combo but not the chosen row, so a receiver has to ask the popup for it.
void dvListViewComboPopup::PostSelectionEvent() {
    wxComboCtrl* combo = GetComboCtrl();
    if (combo == nullptr) return;
    wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
    combo->GetEventHandler()->AddPendingEvent(event);
}

// ---------------------------------------------------------------------------
// ComboCombination

ComboCombination::ComboCombination(wxWindow* parent, int id, const wxString& label, DetailData* detail, wxSizer* sizer,
                                   const wxPoint&, const wxString&, const wxColour& colour)
    : m_parent(parent),
      m_label(new wxStaticText(parent, wxID_STATIC, Translate(label), wxDefaultPosition, wxDefaultSize, 0)),
      m_sizer(sizer),
      m_untranslatedLabel(label),
      m_detail(detail),
      m_unitSystem("iso") {
    // A null detail is allowed: the row then starts empty and its choices are written nowhere.
    const wxString value = detail != nullptr ? detail->GetStringValue() : wxString();
    m_combo = new wxComboCtrl(parent, id, value, wxDefaultPosition, wxDefaultSize, wxCB_READONLY, wxDefaultValidator);
    m_comboWatch = m_combo;
    m_popup = new dvListViewComboPopup();
    // The combo takes ownership of the popup; m_popup is only a borrowed pointer from here on and
    // is valid as long as the combo lives.
    m_combo->SetPopupControl(m_popup);
    InitCtrls(colour);
}

ComboCombination::~ComboCombination() {
    // The parent window may have destroyed the combo before this row goes. If the combo still
    // lives, the handler must be untied, or a later selection would call into a deleted object.
    if (m_comboWatch) m_combo->Unbind(wxEVT_COMBOBOX, &ComboCombination::OnFieldUpdate, this);
}

void ComboCombination::InitCtrls(const wxColour& colour) {
    if (colour.IsOk()) m_combo->SetBackgroundColour(colour);
    if (m_sizer == nullptr) m_sizer = new wxBoxSizer(wxHORIZONTAL);
    m_sizer->Add(m_label);
    aquagui_detail::AddToSizer(m_sizer, m_combo, 0, wxLEFT | wxRIGHT, wxSizerFlags::GetDefaultBorder());
    m_combo->Bind(wxEVT_COMBOBOX, &ComboCombination::OnFieldUpdate, this);
}

void ComboCombination::OnFieldUpdate(wxCommandEvent&) {
    const wxString value = m_popup->GetStringValue();
    // This test also ends the echo of a value the row set itself: TransferDetailToWindow and
    // SetToDetailValue put it into m_lastValue beforehand.
    if (value == m_lastValue) return;
    m_lastValue = value;
    // Without a detail the choice is remembered, but the parent hears nothing.
    if (m_detail == nullptr) return;
    m_detail->SetValue(value);
    events::SendEvent(m_parent, dvCHANGE_EVENT, m_combo->GetId(), 0, wxString());
}

long ComboCombination::FindEntry(const wxString& text) const {
    const int count = m_popup->GetItemCount();
    for (int i = 0; i < count; ++i)
        if (m_popup->GetItemText(i, 0) == text) return i;
    return -1;
}

// The field shows the detail's value even if no row has it; the popup then keeps its former row.
void ComboCombination::TransferDetailToWindow() {
    if (m_detail == nullptr) return;
    const wxString value = m_detail->GetStringValue();
    m_combo->SetText(value);
    m_popup->SetStringValue(value);
    // The detail's value is shown: taking it again is no change.
    m_lastValue = value;
}

// Selects the detail's row and announces it, but only if the list has such a row. m_lastValue is
// set before the event is posted, so OnFieldUpdate does not write the detail's own value back to
// it.
void ComboCombination::SetToDetailValue() {
    if (m_detail == nullptr) return;
    const wxString value = m_detail->GetStringValue();
    if (FindEntry(value) < 0) return;
    m_popup->SetStringValue(value);
    m_lastValue = value;
    m_popup->PostSelectionEvent();
}

void ComboCombination::SetComboPopUpText(const wxString& text) const { m_popup->SetStringValue(text); }

// Length with the unit m becomes Length [m]; an empty unit leaves the heading bare.
wxString ComboCombination::HeadingWithUnit(const wxString& heading, const wxString& unit) const {
    return unit.empty() ? heading : heading + wxS(" [") + unit + wxS("]");
}

// Rebuilds the texts from the raw headings and units in m_columns, never from what is shown;
// otherwise a translated heading would be translated again and a second unit set behind the first.
// m_unitSystem is stored first because SetColumn reads it for the unit label.
void ComboCombination::Localize(const std::string& unitSystem) {
    m_unitSystem = unitSystem;
    m_label->SetLabel(Translate(m_untranslatedLabel));
    const int count = std::min(m_popup->GetColumnCount(), static_cast<int>(m_columns.size()));
    for (int i = 0; i < count; ++i) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
        // Format and width are fetched too, since SetColumn writes all three back and would
        // otherwise overwrite them with defaults.
        m_popup->GetColumn(i, column);
        column.SetText(m_columns[static_cast<size_t>(i)].first);
        const wxString unit = m_columns[static_cast<size_t>(i)].second;
        SetColumn(i, column, unit);
    }
}

void ComboCombination::UpdateUnit(const std::string& unitSystem) {
    // Localize overwrites m_unitSystem, and the numbers in the cells are still in the former
    // system, so its name is saved first.
    const std::string previous = m_unitSystem;
    Localize(unitSystem);
    const int rows = m_popup->GetItemCount();
    const int columns = std::min(m_popup->GetColumnCount(), static_cast<int>(m_columns.size()));
    for (int c = 0; c < columns; ++c) {
        const std::string unit = m_columns[static_cast<size_t>(c)].second.utf8_string();
        if (unit.empty()) continue;
        for (long r = 0; r < rows; ++r) {
            const wxString text = m_popup->GetItemText(r, c);
            double isoValue = 0.0;
            // A cell converted before has its exact ISO value here, and the next conversion starts
            // from that instead of the shown number, so switching back and forth adds no rounding
            // errors. The entry counts only while both text and system still match; a cell filled
            // anew in the meantime is read from its text.
            const auto known = m_converted.find({r, c});
            if (known != m_converted.end() && known->second.text == text && known->second.unitSystem == previous) {
                isoValue = known->second.isoValue;
            } else {
                double number = 0.0;
                // A text that is not a number stays as it is.
                if (!text.ToDouble(&number)) continue;
                isoValue = UnitSystemManager::ToISO(unit, previous, number);
            }
            const wxString converted = FullPrecisionText(UnitSystemManager::FromISO(unit, unitSystem, isoValue));
            wxListItem cell;
            cell.SetId(r);
            cell.SetColumn(c);
            cell.SetMask(wxLIST_MASK_TEXT);
            cell.SetText(converted);
            m_popup->SetItem(cell);
            m_converted[{r, c}] = ConvertedCell{converted, unitSystem, isoValue};
        }
    }
    m_unitSystem = unitSystem;
    TransferDetailToWindow();
}

void ComboCombination::EnableCtrl(bool enable) {
    if (m_combo != nullptr) m_combo->Enable(enable);
}

void ComboCombination::SetStatusBar(wxStatusBar*) {}

long ComboCombination::GetId() { return m_combo != nullptr ? m_combo->GetId() : -1; }

// This colours the drop-down list; the colour of the field is set by InitCtrls.
bool ComboCombination::SetBackgroundColour(const wxColour& colour) { return m_popup->SetBackgroundColour(colour); }

long ComboCombination::AppendColumn(const wxString& heading, wxListColumnFormat format, int width,
                                    const wxString& unit) {
    m_columns.emplace_back(heading, unit);
    return m_popup->AppendColumn(HeadingWithUnit(Translate(heading), UnitLabel(unit, m_unitSystem)), format, width);
}

long ComboCombination::InsertColumn(long index, const wxString& heading, int format, int width, const wxString& unit) {
    // With three columns, index 3 appends and 4 is refused. The check comes first so that
    // m_columns and the list stay in step.
    if (index < 0 || static_cast<size_t>(index) > m_columns.size()) return -1;
    m_columns.insert(m_columns.begin() + index, {heading, unit});
    return m_popup->InsertColumn(index, HeadingWithUnit(heading, unit), format, width);
}

long ComboCombination::InsertColumn(long index, wxListItem item, const wxString& unit) {
    if (index < 0 || static_cast<size_t>(index) > m_columns.size()) return -1;
    // The plain heading must be stored before the next line puts the unit into the item. The item
    // is a copy, so the caller's own stays as it was.
    m_columns.insert(m_columns.begin() + index, {item.GetText(), unit});
    item.SetText(HeadingWithUnit(item.GetText(), unit));
    return m_popup->InsertColumn(index, item);
}

// The caller's item comes back with the composed heading, such as Length [m]; passing it in a
// second time would store that text as the raw heading.
bool ComboCombination::SetColumn(int index, wxListItem& item, const wxString& unit) {
    if (index < 0 || static_cast<size_t>(index) > m_columns.size()) return false;
    InsertUnit(index, item.GetText(), unit);
    item.SetText(HeadingWithUnit(Translate(item.GetText()), UnitLabel(unit, m_unitSystem)));
    return m_popup->SetColumn(index, item);
}

// Replaces the entry at an existing index and appends one only at the end; no other entry moves.
void ComboCombination::InsertUnit(long index, const wxString& heading, const wxString& unit) {
    if (index < 0 || static_cast<size_t>(index) > m_columns.size()) return;
    if (static_cast<size_t>(index) == m_columns.size())
        m_columns.emplace_back(heading, unit);
    else
        m_columns[static_cast<size_t>(index)] = {heading, unit};
}

bool ComboCombination::DeleteColumn(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_columns.size()) return false;
    m_columns.erase(m_columns.begin() + index);
    // The columns behind the deleted one move to the left, so the keys of the cached cells no
    // longer fit. The next conversion reads the texts instead.
    m_converted.clear();
    return m_popup->DeleteColumn(index);
}

bool ComboCombination::DeleteAllColumns() {
    m_columns.clear();
    m_converted.clear();
    return m_popup->DeleteAllColumns();
}

bool ComboCombination::DeleteAllItems() {
    // New rows will use the same row numbers again, so the cached values must go with the old
    // rows.
    m_converted.clear();
    return m_popup->DeleteAllItems();
}

void ComboCombination::ClearAll() {
    m_columns.clear();
    m_converted.clear();
    m_popup->ClearAll();
}

// Takes the content's width if it lies above the header's and below the limit, and never returns
// more than kMaxColumnWidth: content 150 and header 80 give 150, 90 and 120 give 120, 250 and 220
// give 200.
int ComboCombination::ChooseColumnWidth(int contentWidth, int headerWidth) {
    if (contentWidth > headerWidth && contentWidth < kMaxColumnWidth) return contentWidth;
    if (headerWidth < kMaxColumnWidth) return headerWidth;
    return kMaxColumnWidth;
}

// The list reveals an automatic width only by applying it, so each of the two is set and read back
// before the final width is chosen.
void ComboCombination::AdjustColumnWidth(int column) const {
    m_popup->SetColumnWidth(column, wxLIST_AUTOSIZE);
    const int content = m_popup->GetColumnWidth(column);
    m_popup->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
    const int header = m_popup->GetColumnWidth(column);
    m_popup->SetColumnWidth(column, ChooseColumnWidth(content, header));
}

void ComboCombination::AdjustColumnsWidth() const {
    for (int c = 0; c < m_popup->GetColumnCount(); ++c) AdjustColumnWidth(c);
}
