#pragma once
// The small modal dialog that asks for the proxy user ID and password.
#include <aquagui/aquagui_export.h>

#include <wx/dialog.h>
#include <wx/string.h>

class wxStaticText;
class wxTextCtrl;

class AQUAGUI_EXPORT AuthenticationEntryDialog : public wxDialog {
public:
    /// message: the text of the red message line (may be empty); userId: the
    /// user ID shown at first; the password starts empty. The user field has
    /// the focus with its whole text selected.
    AuthenticationEntryDialog(wxWindow* parent, const wxString& message, const wxString& title, const wxString& userId,
                              const wxPoint& pos = wxDefaultPosition);
    ~AuthenticationEntryDialog() override;

    /// The values; the setters also show them in the controls.
    const wxString& GetUserId() const { return m_userId; }
    const wxString& GetPassword() const { return m_password; }
    const wxString& GetMessage() const { return m_message; }
    void SetUserId(const wxString& userId);
    void SetPassword(const wxString& password);
    void SetMessage(const wxString& message);

    /// The controls, for the host's layout checks and for tests.
    wxTextCtrl* GetUserControl() const { return m_userCtrl; }
    wxTextCtrl* GetPasswordControl() const { return m_passwordCtrl; }
    wxStaticText* GetMessageLabel() const { return m_messageLabel; }

private:
    void CreateControls();
    /// Ends the modal loop with wxID_OK once the validators accept the input.
    void OnOK(wxCommandEvent& event);

    wxStaticText* m_messageLabel = nullptr;
    wxTextCtrl* m_userCtrl = nullptr;
    wxTextCtrl* m_passwordCtrl = nullptr;
    wxString m_userId;
    wxString m_password;
    wxString m_message;

    wxDECLARE_CLASS(AuthenticationEntryDialog);
    wxDECLARE_EVENT_TABLE();
};
