#include <aquagui/widgets/dv_dialogs.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {

// An empty text stays empty (a catalogue answers the empty key with its
// header).
wxString Translate(const wxString& text) { return text.empty() ? text : wxGetTranslation(text); }

// The message is plain text: every character that HTML would read as markup
// is escaped, and line breaks become breaks, so what the user sees is what
// was written and nothing in it can load a page or a picture.
wxString TextAsHtml(const wxString& text) {
    wxString html;
    html.reserve(text.length() + 16);
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '&')
            html += wxS("&amp;");
        else if (c == '<')
            html += wxS("&lt;");
        else if (c == '>')
            html += wxS("&gt;");
        else if (c == '"')
            html += wxS("&quot;");
        else if (c == '\'')
            html += wxS("&#39;");
        else if (c == '\r') {
            // "\r\n" is one break; a lone "\r" is one too.
            wxString::const_iterator next = it + 1;
            if (next == text.end() || *next != '\n') html += wxS("<br>");
        } else if (c == '\n')
            html += wxS("<br>");
        else
            html += c;
    }
    return html;
}

} // namespace

// ---- CommentEntryDialog -----------------------------------------------------

CommentEntryDialog::CommentEntryDialog() = default;

CommentEntryDialog::CommentEntryDialog(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                       const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

CommentEntryDialog::~CommentEntryDialog() = default;

bool CommentEntryDialog::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                const wxSize& size, long style) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
    CreateControls();
    BindEvents();
    if (GetSizer() != nullptr) GetSizer()->SetSizeHints(this);
    return true;
}

wxString CommentEntryDialog::GetComment() const { return m_comment; }

void CommentEntryDialog::SetComment(const wxString& comment) { m_comment = comment; }

void CommentEntryDialog::CreateControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);

    auto* label = new wxStaticText(this, wxID_STATIC, wxGetTranslation(wxS("Comments")) + wxS(":"));
    sizer->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, 3);

    m_commentText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    m_commentText->SetBackgroundColour(wxColour(255, 248, 208));
    sizer->Add(m_commentText, 1, wxEXPAND | wxALL, 3);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_SAVE, wxGetTranslation(wxS("&Save"))));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation(wxS("&Cancel"))));
    buttons->Realize();
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);

    SetValidators();
}

void CommentEntryDialog::SetValidators() { m_commentText->SetValidator(wxTextValidator(wxFILTER_NONE, &m_comment)); }

void CommentEntryDialog::BindEvents() {
    Bind(wxEVT_BUTTON, &CommentEntryDialog::OnCancelClick, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CommentEntryDialog::OnSaveClick, this, wxID_SAVE);
}

void CommentEntryDialog::OnSaveClick(wxCommandEvent&) {
    m_comment = m_commentText->GetValue();
    // Also usable when shown without a modal loop: ending a loop that does
    // not run is a toolkit error.
    if (IsModal())
        EndModal(wxID_SAVE);
    else {
        SetReturnCode(wxID_SAVE);
        Hide();
    }
}

void CommentEntryDialog::OnCancelClick(wxCommandEvent& event) {
    // The dialog's standard handling ends it with wxID_CANCEL.
    event.Skip();
}

// ---- InfoMessageDialog ------------------------------------------------------

InfoMessageDialog::InfoMessageDialog(const wxString& message, wxWindow* parent, int id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, Translate(title), pos, size, style, name) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxSize(400, 200),
                                  wxVSCROLL | wxHSCROLL | wxBORDER_THEME | wxHW_SCROLLBAR_AUTO, wxS("htmlWindow"));
    // A link is never followed inside the message window.
    html->Bind(wxEVT_HTML_LINK_CLICKED, [](wxHtmlLinkEvent&) {});
    html->AppendToPage(TextAsHtml(Translate(message)));
    sizer->Add(html, 0, 0, 0);

    m_checkBox = new wxCheckBox(this, wxID_ANY, wxGetTranslation(wxS("&Don't show this message again.")));
    m_checkBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { m_dontShowAgain = event.IsChecked(); });
    sizer->Add(m_checkBox, wxSizerFlags().Border(wxALL));

    sizer->AddSpacer(5);
    if (wxSizer* buttons = CreateButtonSizer(wxOK)) sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);

    SetSizer(sizer);
    Fit();
}

InfoMessageDialog::~InfoMessageDialog() = default;

bool InfoMessageDialog::GetDontShowAgainValue() const { return m_dontShowAgain; }
