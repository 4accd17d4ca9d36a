/*
 * Ties check boxes and a date picker to a DetailData value: the control is loaded from the detail,
 * and a user's change is written back and announced with dvCHANGE_EVENT. The variants build on the
 * plain check box, one switching a group of windows with its state, two others letting an option
 * decide whether the box is visible, editable or held at a default. Loading uses
 * wxCheckBox::SetValue directly, while clicks go through the virtual SetValue, so loading never
 * writes the detail. The check boxes accept a null detail; the date picker refuses one.
 */
#include <aquagui/controls/dv_checkbox.h>

#include <aquagui/controls/dv_events.h>

#include <aquaproject/detail_data.h>

#include "dv_translate.h"

#include <stdexcept>

using aquagui_detail::Translate;

// ---------------------------------------------------------------------------
// DvCheckBox

DvCheckBox::DvCheckBox(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size,
                       long style, const wxValidator& validator, const wxString& name, DetailData* detail,
                       const wxString& suffix)
    : wxCheckBox(parent, id, label, pos, size, style, validator, name),
      m_label(label),
      m_detail(detail),
      m_suffix(suffix) {
    // m_label keeps the untranslated text; this call replaces the label given to the base class
    // with the translation plus suffix.
    Localize(std::string());
    if (m_detail != nullptr) wxCheckBox::SetValue(m_detail->GetBoolValue());
    // Not virtual here: every class of the family binds the click once, here.
    DvCheckBox::BindCheckEvent();
}

DvCheckBox::~DvCheckBox() = default;

void DvCheckBox::BindCheckEvent() { Bind(wxEVT_CHECKBOX, &DvCheckBox::OnCheck, this); }

// Starts from the untranslated label each time, so repeated language changes never translate a
// translation or add the suffix twice.
void DvCheckBox::Localize(const std::string&) { SetLabel(Translate(m_label) + m_suffix); }

void DvCheckBox::Localize() {
    Localize(std::string());
    TransferDetailToWindow();
}

// The qualified call bypasses DvEnablingGroup::SetValue, which would write the value straight back
// to the detail.
void DvCheckBox::TransferDetailToWindow() {
    if (m_detail != nullptr) wxCheckBox::SetValue(m_detail->GetBoolValue());
}

void DvCheckBox::UpdateUnit(const std::string&) {}

// Writes the value without marking the detail as changed; OnCheck sets that mark for a user's
// click.
void DvCheckBox::SetDetailValue(bool value) const {
    if (m_detail != nullptr) m_detail->SetValue(value);
}

// Stores the pointer only. The box shows the new detail's value after the next
// TransferDetailToWindow or Localize().
void DvCheckBox::SetValueDetail(DetailData* detail) { m_detail = detail; }

void DvCheckBox::SetFontWeight(wxFontWeight weight) {
    wxFont font = GetFont();
    font.SetWeight(weight);
    SetFont(font);
}

// Order matters: the box and its group are set, then the detail is written and marked, and only
// then is the change announced, so a listener reads the new value. Skipping lets further handlers
// see the click.
void DvCheckBox::OnCheck(wxCommandEvent& event) {
    // Through the virtual setter, so that an enabling group follows.
    SetValue(event.IsChecked());
    if (m_detail != nullptr) {
        m_detail->SetValue(IsChecked());
        m_detail->SetChanged(true);
    }
    events::SendEvent(this, dvCHANGE_EVENT, GetId(), 0, wxString());
    event.Skip();
}

// ---------------------------------------------------------------------------
// DvEnablingGroup

DvEnablingGroup::DvEnablingGroup(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
                                 const wxSize& size, long style, const wxValidator& validator, const wxString& name,
                                 DetailData* detail, const wxString& suffix)
    : DvCheckBox(parent, id, label, pos, size, style, validator, name, detail, suffix) {
    // A second handler on the same event. wxWidgets calls the handler bound last first, so
    // OnGroupCheck runs before DvCheckBox::OnCheck.
    Bind(wxEVT_CHECKBOX, &DvEnablingGroup::OnGroupCheck, this);
}

// The window takes on the current check state at once, so it can be added at any time after
// construction. Null is ignored.
void DvEnablingGroup::Add(wxWindow* window) {
    if (window == nullptr) return;
    window->Enable(IsChecked());
    m_group.push_back(window);
}

// Also serves changes made by the program: the windows, the detail and the box move together, but
// no event is sent and the detail is not marked as changed.
void DvEnablingGroup::SetValue(bool value) {
    for (wxWindow* window : m_group) window->Enable(value);
    SetDetailValue(value);
    wxCheckBox::SetValue(value);
}

void DvEnablingGroup::OnGroupCheck(wxCommandEvent& event) {
    for (wxWindow* window : m_group) window->Enable(event.IsChecked());
    // Without the skip DvCheckBox::OnCheck would not run, and the click would never reach the
    // detail.
    event.Skip();
}

// ---------------------------------------------------------------------------
// DvOptionCheckBox

DvOptionCheckBox::DvOptionCheckBox(wxWindow* parent, int id, const wxString& label, const Option& option,
                                   DetailData* detail, const wxPoint& pos, const wxSize& size, long style,
                                   const wxValidator& validator, const wxString& name)
    : DvCheckBox(parent, id, label, pos, size, style, validator, name, detail, wxString()), m_option(option) {
    // False keeps construction from overwriting a stored value with the option's default.
    Apply(false);
}

void DvOptionCheckBox::UpdateOption(const Option& option) {
    m_option = option;
    Apply(true);
}

// Ignores outside requests, since the option alone decides whether the box is editable; false
// reports that nothing changed. Apply calls wxCheckBox::Enable to get past this override.
bool DvOptionCheckBox::Enable(bool) { return false; }

void DvOptionCheckBox::Apply(bool forceValue) {
    wxCheckBox::Enable(m_option.changeable);
    Show(m_option.allowed);
    // The default is imposed only on an option the user cannot change, and only after
    // UpdateOption.
    if (forceValue && !m_option.changeable) SetDetailValue(m_option.defaultvalue);
}

// ---------------------------------------------------------------------------
// DvProcessOptionCheckBox

DvProcessOptionCheckBox::DvProcessOptionCheckBox(wxWindow* parent, int id, const wxString& label,
                                                 const DBObjects::ProcessOption& option, DetailData* detail,
                                                 const wxPoint& pos, const wxSize& size, long style,
                                                 const wxValidator& validator, const wxString& name)
    : DvCheckBox(parent, id, label, pos, size, style, validator, name, detail, wxString()), m_option(option) {
    Apply(false);
}

void DvProcessOptionCheckBox::UpdateOption(const DBObjects::ProcessOption& option) {
    m_option = option;
    Apply(true);
}

bool DvProcessOptionCheckBox::Enable(bool) { return false; }

// With changeable false, defaultvalue true and an unchecked box, UpdateOption writes true to the
// detail and checks the box. The box is set explicitly because the final transfer does nothing
// without a detail. A box already at the default causes no write.
void DvProcessOptionCheckBox::Apply(bool forceValue) {
    wxCheckBox::Enable(m_option.changeable);
    Show(m_option.allowed);
    if (forceValue && !m_option.changeable && IsChecked() != m_option.defaultvalue) {
        SetDetailValue(m_option.defaultvalue);
        wxCheckBox::SetValue(m_option.defaultvalue);
    }
    TransferDetailToWindow();
}

// ---------------------------------------------------------------------------
// DvDatePickerCtrl

namespace {

// Returns the parent so that the check can sit in the base class initialiser and throw before a
// window is created.
wxWindow* RequireDetail(DetailData* detail, wxWindow* parent) {
    if (detail == nullptr) throw std::invalid_argument("DvDatePickerCtrl: a date picker needs its detail");
    return parent;
}

} // namespace

// m_transfer receives the address of m_date, so the two members must stay together for the life of
// the control.
DvDatePickerCtrl::DvDatePickerCtrl(DetailData* detail, wxWindow* parent, int id, const wxDateTime& date,
                                   const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                                   const wxString& name)
    : wxDatePickerCtrl(RequireDetail(detail, parent), id, date, pos, size, style, validator, name),
      m_notifyWindow(parent),
      m_transfer(0, &m_date, this, detail),
      m_detail(detail) {
    Bind(wxEVT_DATE_CHANGED, &DvDatePickerCtrl::OnDateChanged, this);
    TransferDetailToWindow();
}

void DvDatePickerCtrl::TransferDetailToWindow() {
    m_transfer.TransferToWindow(wxS("iso"), 1.0);
    m_transfer.TransferRangeFlags();
    // A picker without wxDP_ALLOWNONE must hold a date, so an invalid one is passed on only when
    // that style is set.
    if (m_date.IsValid() || HasFlag(wxDP_ALLOWNONE)) SetValue(m_date);
    wxDatePickerCtrl::TransferDataToWindow();
}

void DvDatePickerCtrl::OnDateChanged(wxDateEvent& event) {
    // Queued: the panel handles it after the detail below is written.
    events::SendEvent(m_notifyWindow, dvCHANGE_EVENT, GetId(), 0, wxString());
    wxDateTime date = event.GetDate();
    const wxDateTime now = wxDateTime::Now();
    // An invalid or future date becomes the current moment: tomorrow is replaced by now, while
    // today at midnight is kept. The closing transfer then shows the corrected date in the
    // control.
    if (!date.IsValid() || date.IsLaterThan(now)) date = now;
    m_date = date;
    m_detail->SetValue(m_date);
    TransferDetailToWindow();
}
