#pragma once
// The record of the user that the host passes when it creates a project.
#include <wx/string.h>

/// Plain value record; the project model reads the user's name, company and
/// e-mail address from it (creator and account details of a project).
class UserProfile {
public:
    UserProfile() = default;
    UserProfile(const wxString& userName, const wxString& company, const wxString& email)
        : m_userName(userName), m_company(company), m_email(email) {}

    const wxString& GetUserName() const { return m_userName; }
    const wxString& GetCompany() const { return m_company; }
    const wxString& GetEmail() const { return m_email; }
    void SetUserName(const wxString& v) { m_userName = v; }
    void SetCompany(const wxString& v) { m_company = v; }
    void SetEmail(const wxString& v) { m_email = v; }

    bool operator==(const UserProfile&) const = default;

private:
    wxString m_userName;
    wxString m_company;
    wxString m_email;
};
