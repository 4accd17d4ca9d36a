#include <aquagui/widgets/dv_multichoicedialog.h>

#include <aquagui/controls/dv_localizable_controls.h>

#include <wx/checklst.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include <algorithm>
#include <exception>

DvMultiChoiceDialog::DvMultiChoiceDialog(wxWindow* parent, const wxString& message, const wxString& caption, int n,
                                         const wxString* choices, long style, const wxPoint& pos)
    : wxMultiChoiceDialog(parent, message, caption, n, choices, style, pos) {
    CreateControls();
}

DvMultiChoiceDialog::~DvMultiChoiceDialog() = default;

void DvMultiChoiceDialog::CreateControls() {
    wxSizer* top = GetSizer();
    if (top == nullptr) return; // the toolkit dialog was not created

    // The buttons keep their labels untranslated, so that a language switch
    // can translate them again like every other button of the panels.
    auto* selectAll = new DvButton(this, wxID_ANY, wxS("Select all"));
    auto* deselectAll = new DvButton(this, wxID_ANY, wxS("Deselect all"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(selectAll, 0, 0, 0);
    row->AddStretchSpacer(1);
    row->Add(deselectAll, 0, 0, 0);
    selectAll->Bind(wxEVT_BUTTON, &DvMultiChoiceDialog::OnSelectAll, this);
    deselectAll->Bind(wxEVT_BUTTON, &DvMultiChoiceDialog::OnDeselectAll, this);

    // Between the list (item 1) and the dialog's own buttons.
    const size_t at = std::min<size_t>(2, top->GetItemCount());
    top->Insert(at, row, wxSizerFlags().Expand().TripleBorder(wxLEFT | wxRIGHT));
    top->SetSizeHints(this);
    Fit();
}

void DvMultiChoiceDialog::CheckAll(bool check) const {
    auto* list = dynamic_cast<wxCheckListBox*>(m_listbox);
    if (list == nullptr) return;
    try {
        const unsigned int count = list->GetCount();
        for (unsigned int i = 0; i < count; ++i) list->Check(i, check);
    } catch (const std::exception& e) {
        wxLogError(wxS("An exception occurred in DvMultiChoiceDialog::CheckAll: %s"), wxString::FromUTF8(e.what()));
    }
}

void DvMultiChoiceDialog::OnSelectAll(wxCommandEvent&) { CheckAll(true); }

void DvMultiChoiceDialog::OnDeselectAll(wxCommandEvent&) { CheckAll(false); }
