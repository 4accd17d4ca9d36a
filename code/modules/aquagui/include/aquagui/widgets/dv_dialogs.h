#pragma once
// Two small modal dialogs shared by the panels and the host: a comment editor
// and an information message with a "don't show again" check box. The texts
// the dialogs make themselves are translated when the dialog is built; a text
// without translation is shown as it is. GUI thread only.
#include <aquagui/aquagui_export.h>

#include <wx/dialog.h>
#include <wx/string.h>

class wxCheckBox;
class wxTextCtrl;

/// Edits one free, multi-line comment. ShowModal gives wxID_SAVE after Save
/// (the comment then holds the edited text, line breaks included) and
/// wxID_CANCEL after Cancel or closing (the comment keeps its value).
class AQUAGUI_EXPORT CommentEntryDialog : public wxDialog {
public:
    /// An empty comment and no window yet; call Create.
    CommentEntryDialog();
    CommentEntryDialog(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    ~CommentEntryDialog() override;

    /// Creates the window (blocking events from reaching the parent) and its
    /// controls. False only when the toolkit could not create the window.
    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    wxString GetComment() const;
    /// The text field shows the comment when the dialog is shown (the
    /// toolkit initialises the controls from their validators then).
    void SetComment(const wxString& comment);

private:
    void CreateControls();
    void SetValidators();
    void BindEvents();
    void OnSaveClick(wxCommandEvent& event);
    void OnCancelClick(wxCommandEvent& event);

    wxTextCtrl* m_commentText = nullptr; // owned by the window hierarchy
    wxString m_comment;
};

/// Shows a message with an OK button and a check box "Don't show this message
/// again."; the caller reads the check box afterwards and decides itself
/// whether to show the message again.
///
/// The message is text, not markup: it is translated, escaped and shown in
/// an HTML window, so "<", "&" and quotes appear as typed and line breaks
/// are kept. Links never navigate inside the dialog.
class AQUAGUI_EXPORT InfoMessageDialog : public wxDialog {
public:
    InfoMessageDialog(const wxString& message, wxWindow* parent, int id = wxID_ANY, const wxString& title = wxString(),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxASCII_STR(wxDialogNameStr));
    ~InfoMessageDialog() override;

    /// The check box as last changed by the user; false when never ticked.
    bool GetDontShowAgainValue() const;

private:
    bool m_dontShowAgain = false;
    wxCheckBox* m_checkBox = nullptr;
};
