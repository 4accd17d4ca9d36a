#include <aquagui/compounds/panel_not_exist.h>

#include <aquagui/controls/dv_localizable_controls.h>

#include <wx/sizer.h>

PanelNotExist::PanelNotExist(Project*, wxWindow* parent, int id, const wxString&, const wxPoint& pos,
                             const wxSize& size, long style)
    : DvPanel(parent, id, pos, size, style, wxString()) {
    auto* vertical = new wxBoxSizer(wxVERTICAL);
    auto* horizontal = new wxBoxSizer(wxHORIZONTAL);
    m_message = new DvStaticText(this, wxID_ANY, wxS("This panel doesn't exist for this configuration"),
                                 wxDefaultPosition, wxDefaultSize, 0, wxString(), wxString(), wxString());
    // Centred both ways by stretching space around it: the toolkit ignores
    // (and complains about) an alignment along a box sizer's own direction.
    horizontal->AddStretchSpacer(1);
    horizontal->Add(m_message, 0, wxALIGN_CENTER_VERTICAL);
    horizontal->AddStretchSpacer(1);
    vertical->AddStretchSpacer(1);
    vertical->Add(horizontal, 0, wxEXPAND);
    vertical->AddStretchSpacer(1);
    SetSizerAndFit(vertical);
}

PanelNotExist::~PanelNotExist() = default;

void PanelNotExist::UpdateUnits(bool) {}
