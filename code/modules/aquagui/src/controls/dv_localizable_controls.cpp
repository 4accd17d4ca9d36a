/*
 * Provides wx controls that keep their untranslated text and show its translation. Localize
 * translates the stored text afresh, so it can run again after a change of language; the
 * translated text must not be stored in its place, because it is no key for the next translation.
 * The unit system passed to Localize is not used by these controls. The notebook also keeps a list
 * of page titles in step with its pages and passes Localize on to the module panels among them.
 */
#include <aquagui/controls/dv_localizable_controls.h>

#include <aquagui/controls/dv_modulepanelbase.h>

#include "dv_translate.h"

#include <wx/statbox.h>
#include <wx/tooltip.h>

using aquagui_detail::Translate;

// ---------------------------------------------------------------------------
// DvButton

DvButton::DvButton(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size, long style,
                   const wxValidator& validator, const wxString& name)
    : wxButton(parent, id, label, pos, size, style, validator, name), m_label(label) {
    Localize(std::string());
}

void DvButton::Localize(const std::string&) {
    SetLabel(Translate(m_label));
    ShowToolTip();
}

// Calls the toolkit's DoSetToolTip by its qualified name: the override below would store the
// translated tip in m_toolTip as if it were the original.
void DvButton::ShowToolTip() {
    if (m_toolTip.empty()) return;
    wxButton::DoSetToolTip(new wxToolTip(Translate(m_toolTip)));
}

void DvButton::DoSetToolTipText(const wxString& tip) {
    m_toolTip = tip;
    wxButton::DoSetToolTip(tip.empty() ? nullptr : new wxToolTip(Translate(tip)));
}

// Takes ownership of `tip`: its text is copied before the object is deleted, and a new tooltip
// with the translation goes to the toolkit.
void DvButton::DoSetToolTip(wxToolTip* tip) {
    if (tip == nullptr) return;
    m_toolTip = tip->GetTip();
    delete tip;
    wxButton::DoSetToolTip(new wxToolTip(Translate(m_toolTip)));
}

// ---------------------------------------------------------------------------
// DvBitmapButton

DvBitmapButton::DvBitmapButton(wxWindow* parent, int id, const wxBitmap& bitmap, const wxControl* sibling,
                               const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                               const wxString& name, const wxString& toolTip)
    : wxBitmapButton(parent, id, wxBitmapBundle(bitmap), pos, size, style, validator, name),
      m_toolTip(toolTip),
      m_sibling(sibling) {
    Localize(std::string());
}

void DvBitmapButton::Localize(const std::string&) {
    if (!m_toolTip.empty()) SetToolTip(Translate(m_toolTip));
}

// ---------------------------------------------------------------------------
// DvRadioButton

DvRadioButton::DvRadioButton(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size,
                             long style, const wxValidator& validator, const wxString& name)
    : wxRadioButton(parent, id, label, pos, size, style, validator, name), m_label(label) {
    Localize(std::string());
}

void DvRadioButton::Localize(const std::string&) { SetLabel(Translate(m_label)); }

// ---------------------------------------------------------------------------
// DvStaticText

DvStaticText::DvStaticText(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name, const wxString& suffix, const wxString& toolTip)
    : wxStaticText(parent, id, label, pos, size, style, name), m_label(label), m_suffix(suffix), m_toolTip(toolTip) {
    Localize(std::string());
}

DvStaticText::DvStaticText(wxWindow* parent, int id, const wxString& label, const wxString& suffix)
    : DvStaticText(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, wxString(), suffix, wxString()) {}

// Expects the untranslated text, which replaces the stored label; the suffix is added again by
// Localize.
void DvStaticText::SetLabelText(const wxString& text) {
    m_label = text;
    Localize(std::string());
}

// Stores the suffix without redrawing; it appears with the next Localize.
void DvStaticText::SetSuffix(const wxString& suffix) { m_suffix = suffix; }

void DvStaticText::SetTranslatableToolTip(const wxString& toolTip) {
    m_toolTip = toolTip;
    Localize(std::string());
}

// GetFont returns a wxFont object of its own, so the change shows once SetFont hands it back.
void DvStaticText::SetFontUnderlined(bool underlined) {
    wxFont font = GetFont();
    font.SetUnderlined(underlined);
    SetFont(font);
}

void DvStaticText::SetFontWeight(wxFontWeight weight) {
    wxFont font = GetFont();
    font.SetWeight(weight);
    SetFont(font);
}

// The suffix is appended untranslated. The qualified call matters: this class's own SetLabelText
// calls Localize, which would recurse without end and store the translation as the label.
void DvStaticText::Localize(const std::string&) {
    // Shown as text: a "&" in a translation is no mnemonic.
    wxStaticText::SetLabelText(Translate(m_label) + m_suffix);
    if (!m_toolTip.empty()) SetToolTip(Translate(m_toolTip));
}

// ---------------------------------------------------------------------------
// DvStaticBoxSizer

DvStaticBoxSizer::DvStaticBoxSizer(int orient, wxWindow* parent, const wxString& label)
    : wxStaticBoxSizer(orient, parent, label), m_label(label) {
    Localize(std::string());
}

// A sizer is no window, so the label to translate belongs to the static box it surrounds its items
// with.
void DvStaticBoxSizer::Localize(const std::string&) const { GetStaticBox()->SetLabel(Translate(m_label)); }

// ---------------------------------------------------------------------------
// DvSearchControl

DvSearchControl::DvSearchControl(wxWindow* parent, int id, const wxString& value, const wxPoint& pos,
                                 const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : wxSearchCtrl(parent, id, value, pos, size, style, validator, name) {}

bool DvSearchControl::SetHint(const wxString& hint) {
    const bool result = wxSearchCtrl::SetHint(hint);
    FitToHint();
    return result;
}

void DvSearchControl::Localize(const std::string&) {
    if (!m_toolTip.empty()) wxSearchCtrl::DoSetToolTip(new wxToolTip(Translate(m_toolTip)));
    FitToHint();
}

void DvSearchControl::DoSetToolTipText(const wxString& tip) {
    m_toolTip = tip;
    if (tip.empty()) wxSearchCtrl::DoSetToolTip(nullptr);
    Localize(std::string());
}

// The text is read before the toolkit takes over the tip, because Localize replaces that tip at
// once with a translated one.
void DvSearchControl::DoSetToolTip(wxToolTip* tip) {
    if (tip == nullptr) return;
    m_toolTip = tip->GetTip();
    wxSearchCtrl::DoSetToolTip(tip);
    Localize(std::string());
}

// Makes the minimum width the hint's text width plus 60 DPI-independent pixels: a hint 120 pixels
// wide gives 180 at 100 % scaling. The height stays free (-1), and without a hint the size is left
// alone.
void DvSearchControl::FitToHint() {
    const wxString hint = GetHint();
    if (hint.empty()) return;
    const int width = GetTextExtent(hint).GetWidth() + FromDIP(60);
    SetMinSize(wxSize(width, -1));
    if (wxSizer* sizer = GetContainingSizer()) sizer->Layout();
}

// ---------------------------------------------------------------------------
// DvNotebook

DvNotebook::DvNotebook(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size,
                       long style, const wxString& name)
    : wxNotebook(parent, id, pos, size, style, name), m_label(label) {
    Localize("iso");
}

// Entry i of m_titles is the untranslated title of page i; a page is appended to both, while the
// tab shows the translation.
bool DvNotebook::AddPage(wxWindow* page, const wxString& text, bool select, int imageId) {
    m_titles.push_back(text);
    return wxNotebook::AddPage(page, Translate(text), select, imageId);
}

// The title goes with its page, so later entries move up together: deleting page 1 of A, B, C
// leaves A, C with C at 1 in both lists. An index past the end changes nothing.
bool DvNotebook::DeletePage(size_t n) {
    if (n >= m_titles.size()) return false;
    m_titles.erase(m_titles.begin() + static_cast<std::ptrdiff_t>(n));
    return wxNotebook::DeletePage(n);
}

// As DeletePage, but the toolkit leaves the page window alive for the caller.
bool DvNotebook::RemovePage(size_t n) {
    if (n >= m_titles.size()) return false;
    m_titles.erase(m_titles.begin() + static_cast<std::ptrdiff_t>(n));
    return wxNotebook::RemovePage(n);
}

bool DvNotebook::DeleteAllPages() {
    m_titles.clear();
    // The toolkit's DeleteAllPages deletes through the virtual DeletePage,
    // which refuses every page once the titles are gone: delete them here.
    bool ok = true;
    while (GetPageCount() > 0) ok = wxNotebook::DeletePage(GetPageCount() - 1) && ok;
    return ok;
}

void DvNotebook::Localize(const std::string&) {
    SetLabel(Translate(m_label));
    for (size_t i = 0; i < m_titles.size() && i < GetPageCount(); ++i) SetPageText(i, Translate(m_titles[i]));
    // Pages of other types are passed over. The "iso" does not switch a panel's units, as
    // ModulePanelBase::Localize ignores its argument.
    for (size_t i = 0; i < GetPageCount(); ++i)
        if (auto* panel = dynamic_cast<ModulePanelBase*>(GetPage(i))) panel->Localize("iso");
}

// ---------------------------------------------------------------------------
// AdvancedInputOptions

AdvancedInputOptions::AdvancedInputOptions(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
                                           const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, wxS("panel")), m_label(label) {
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, label);
    SetSizer(box);
    // The button is a child of the static box, not of the panel, as wx advises for windows placed
    // inside a static box sizer.
    box->Add(new wxButton(box->GetStaticBox(), wxID_ANY, Translate(wxS("Reset"))), 0, 0, 0);
}
