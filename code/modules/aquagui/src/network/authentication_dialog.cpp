/*
 * Asks for a proxy user name and password in a modal dialog and stores what was entered.
 * ShowAuthenticationDialog fills the dialog from the stored settings and shows it again until both
 * values are given or the user cancels. Inside the dialog, validators tie the two text fields to
 * member strings: opening the dialog copies the strings into the fields, and OnOK copies the
 * fields back, so the entries can be read once ShowModal has returned wxID_OK.
 */
#include <aquagui/network/authentication_dialog.h>
#include <aquagui/network/network.h>

#include "network/endpoints.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

wxIMPLEMENT_CLASS(AuthenticationEntryDialog, wxDialog);

wxBEGIN_EVENT_TABLE(AuthenticationEntryDialog, wxDialog) EVT_BUTTON(wxID_OK, AuthenticationEntryDialog::OnOK)
    wxEND_EVENT_TABLE()

        AuthenticationEntryDialog::AuthenticationEntryDialog(wxWindow* parent, const wxString& message,
                                                             const wxString& title, const wxString& userId,
                                                             const wxPoint& pos)
    : wxDialog(parent, wxID_ANY, title, pos, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_userId(userId),
      m_message(message) {
    wxBusyCursor busy;
    // Makes validation and data transfer descend into nested child windows as well.
    SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    CreateControls();
    SetMinSize(wxSize(350, -1));
    GetSizer()->Fit(this);
    Centre(wxBOTH);
    m_userCtrl->SetSelection(-1, -1);
    m_userCtrl->SetFocus();
}

AuthenticationEntryDialog::~AuthenticationEntryDialog() = default;

void AuthenticationEntryDialog::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    top->Add(new wxStaticText(this, wxID_STATIC, _("Please enter your proxy server authentication!")), 0, wxALL, 3);

    // Two columns without gaps; the second, with the entry fields, takes any extra width.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    top->Add(grid, 0, wxEXPAND | wxALL, 3);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("User ID") + wxS(":")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // The validator keeps a pointer to m_userId and accepts any text, even none. Empty entries are
    // therefore turned down by the caller's loop, not here.
    m_userCtrl = new wxTextCtrl(this, wxID_ANY, m_userId, wxDefaultPosition, wxDefaultSize, 0,
                                wxTextValidator(wxFILTER_NONE, &m_userId));
    grid->Add(m_userCtrl, 0, wxEXPAND | wxALL, 3);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Password") + wxS(":")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_passwordCtrl = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD,
                                    wxTextValidator(wxFILTER_NONE, &m_password));
    grid->Add(m_passwordCtrl, 0, wxEXPAND | wxALL, 3);

    m_messageLabel = new wxStaticText(this, wxID_ANY, m_message);
    wxFont bold = m_messageLabel->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_messageLabel->SetFont(bold);
    m_messageLabel->SetForegroundColour(wxColour(255, 0, 0));
    top->Add(m_messageLabel, 0, wxALL, 3);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    // Realize puts the buttons in the platform's usual order, so it has to follow the last
    // AddButton.
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void AuthenticationEntryDialog::SetUserId(const wxString& userId) {
    // Both copies are needed: ShowModal fills the field from the member again, so a value set only
    // in the control would be lost.
    m_userId = userId;
    m_userCtrl->ChangeValue(userId);
}

void AuthenticationEntryDialog::SetPassword(const wxString& password) {
    m_password = password;
    m_passwordCtrl->ChangeValue(password);
}

void AuthenticationEntryDialog::SetMessage(const wxString& message) {
    m_message = message;
    m_messageLabel->SetLabel(message);
}

// The dialog closes only after the fields have been copied into the members. The event is not
// skipped, so the toolkit's own handling of OK does not run as well.
void AuthenticationEntryDialog::OnOK(wxCommandEvent&) {
    if (Validate() && TransferDataFromWindow()) EndModal(wxID_OK);
}

// Returns true once new credentials are stored, and false on cancel, which leaves the stored ones
// untouched. One dialog serves all rounds, so a user name typed before a refusal is still there in
// the next round.
bool Network::ShowAuthenticationDialog() {
    wxString user;
    wxString password;
    {
        const aquagui::network::StoredProxySettings s = aquagui::network::LoadProxySettings();
        user = s.user;
        password = s.password;
    }
    AuthenticationEntryDialog dialog(nullptr, wxString(), _("Proxy server authentication"), wxString());
    dialog.SetUserId(user);
    dialog.SetPassword(password);
    while (true) {
        if (dialog.ShowModal() != wxID_OK) return false;
        if (!dialog.GetUserId().empty() && !dialog.GetPassword().empty()) {
            aquagui::network::StoreProxyCredentials(dialog.GetUserId(), dialog.GetPassword());
            return true;
        }
        dialog.SetMessage(_("User ID or password empty."));
    }
}
