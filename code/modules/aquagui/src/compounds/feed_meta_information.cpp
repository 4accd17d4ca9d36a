/*
 * Builds the block of general project data: a three-column grid with a choice, a text and a
 * country/place row, and beside it a column with the comment button and, when the project has a
 * date detail, a date picker. The controls are created as children of the host's window, while
 * this object keeps the row objects and talks to the details through them. Loading runs from the
 * details to the controls in one pass over the rows. A comment takes its own path: button, modal
 * dialog, detail, then a change event to the host's window.
 */
#include <aquagui/compounds/feed_meta_information.h>

#include <aquagui/controls/dv_checkbox.h>
#include <aquagui/controls/dv_choice_combinations.h>
#include <aquagui/controls/dv_data_combination.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/widgets/dv_dialogs.h>

#include <aquaproject/detail_data.h>

#include <wx/bmpbuttn.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include <exception>
#include <string>

FeedMetaInformation::FeedMetaInformation(FeedMetaInformationConfig config)
    : m_parent(config.parent),
      m_noCommentBitmap(config.noCommentBitmap),
      m_commentBitmap(config.commentBitmap),
      m_commentToolTip(config.commentToolTip),
      m_dateDetail(config.dateDetail),
      m_commentDetail(config.commentDetail) {
    // Zero rows lets the grid grow with its content. Cells are filled from left to right in the
    // order of the Add calls, so the order of construction below is also the order on screen.
    m_grid = new wxFlexGridSizer(0, 3, 0, 0);
    config.sizer->Add(m_grid, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);

    m_choiceRow = std::make_unique<DvChoiceCombination>(
        m_parent, config.choiceId, config.choiceLabel, config.choiceDetail, m_grid, config.choiceItems,
        wxDefaultPosition, wxS("panel"), wxDefaultSize, wxS("iso"), wxColour(255, 255, 255, 255), wxALIGN_LEFT, 1);
    // m_rows holds bare pointers for the common loop, and the unique_ptr members own the rows.
    // Replacing a row therefore means replacing its entry here as well.
    m_rows.push_back(m_choiceRow.get());
    // Takes up one cell after the choice row. Without it, each control added later would move one
    // cell to the left.
    m_grid->AddStretchSpacer(1);

    DataCombinationConfig text;
    text.parent = m_parent;
    text.sizer = m_grid;
    text.validatorFlags = 17;
    text.textSize = wxDefaultSize;
    text.labelSuffix = wxS(":");
    // The text fills its cell; an alignment beside wxEXPAND would be ignored.
    text.textFlags = wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxTOP, 3);
    m_textRow = std::make_unique<InputCombination<wxString>>(config.textId, config.textLabel, wxString(),
                                                             config.textDetail, text);
    m_rows.push_back(m_textRow.get());

    CountryPlaceCombinationConfig place;
    place.countryDetail = config.countryDetail;
    place.placeDetail = config.placeDetail;
    place.label = config.countryLabel;
    place.placeLabel = config.placeLabel;
    place.sizer = m_grid;
    place.parent = m_parent;
    place.countries = config.countries;
    place.countryBoxId = config.countryId;
    place.placeTextId = config.placeId;
    m_countryPlaceRow = std::make_unique<CountryPlaceCombination>(place);
    m_rows.push_back(m_countryPlaceRow.get());
    m_grid->Add(0, 0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    config.sizer->Add(column, 0, wxLEFT | wxRIGHT, 3);
    // A null detail and an empty text both start with the "no comment" picture.
    const bool hasComment = m_commentDetail != nullptr && !m_commentDetail->GetStringValue().empty();
    m_commentButton =
        new wxBitmapButton(m_parent, config.commentButtonId, hasComment ? m_commentBitmap : m_noCommentBitmap,
                           wxDefaultPosition, wxSize(32, -1), wxBU_AUTODRAW);
    m_commentButton->SetToolTip(wxGetTranslation(m_commentToolTip));
    column->Add(m_commentButton, 0, wxLEFT | wxRIGHT | wxTOP, 3);
    m_commentButton->Bind(wxEVT_BUTTON, &FeedMetaInformation::OnEditComments, this);
    // The destructor asks this handle, not the plain pointer, whether the button still exists: the
    // host's window may delete its children before this object goes, and the plain pointer would
    // not show that.
    m_commentButtonWatch = m_commentButton;

    // Without a date detail neither the label nor the picker is created. The methods below rely on
    // both pointers being null in that case.
    if (m_dateDetail != nullptr) {
        column->AddSpacer(8);
        m_dateLabel = new DvStaticText(m_parent, wxID_STATIC, config.dateLabel, wxDefaultPosition, wxDefaultSize, 0,
                                       wxString(), wxS(":"), wxString());
        column->Add(m_dateLabel, 0, wxLEFT | wxRIGHT | wxTOP, 3);
        m_dateCtrl =
            new DvDatePickerCtrl(m_dateDetail, m_parent, config.dateId, wxInvalidDateTime, wxDefaultPosition,
                                 wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY, wxDefaultValidator, wxS("datectrl"));
        m_dateCtrl->SetBackgroundColour(wxColour(255, 248, 208));
        column->Add(m_dateCtrl, 0, wxLEFT | wxRIGHT, 3);
    }
}

FeedMetaInformation::~FeedMetaInformation() {
    // The button stays with the host's window; it must not call back into
    // this object any more.
    if (m_commentButtonWatch) m_commentButton->Unbind(wxEVT_BUTTON, &FeedMetaInformation::OnEditComments, this);
}

void FeedMetaInformation::TransferDetailToWindow() {
    for (DetailContainerWindow* row : m_rows) row->TransferDetailToWindow();
    // The picker is not one of the rows in m_rows, so the loop above does not reach it.
    if (m_dateCtrl != nullptr) m_dateCtrl->TransferDetailToWindow();
}

void FeedMetaInformation::UpdateUnit(const std::string&) {}

void FeedMetaInformation::Localize(const std::string& unitSystem) {
    m_choiceRow->Localize(unitSystem);
    m_textRow->Localize(unitSystem);
    m_countryPlaceRow->Localize(unitSystem);
    if (m_dateLabel != nullptr) m_dateLabel->Localize(unitSystem);
    // The tooltip is kept untranslated in the member, so it can be looked up again after each
    // change of language.
    m_commentButton->SetToolTip(wxGetTranslation(m_commentToolTip));
}

void FeedMetaInformation::OnEditComments(wxCommandEvent&) {
    try {
        EditComment();
    } catch (const std::exception& e) {
        wxLogError("%s",
                   wxString::FromUTF8(std::string("Exception in  FeedMetaInformation::OnEditComments: ") + e.what()));
    }
}

// Opens the dialog under the button with the right edges aligned, in screen coordinates as a
// top-level window needs. A button at x = 500 that is 32 wide gives a left edge of 500 + 32 - 225
// = 307, so the dialog ends at 532, where the button ends.
void FeedMetaInformation::EditComment() {
    constexpr int kWidth = 225;
    constexpr int kHeight = 100;
    const wxPoint at = m_commentButton->GetScreenPosition();
    const wxSize button = m_commentButton->GetSize();
    CommentEntryDialog dialog(m_parent, wxID_ANY, wxString(), wxPoint(at.x + button.x - kWidth, at.y + button.y),
                              wxSize(kWidth, kHeight), wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
    dialog.SetSize(kWidth, kHeight);
    dialog.SetComment(m_commentDetail->GetStringValue());
    if (dialog.ShowModal() == wxID_CANCEL) return;
    // Stripping comes before the comparison: a stored "ok" edited to " ok " counts as unchanged,
    // and a text of blanks alone becomes empty and brings back the "no comment" picture.
    const wxString comment = dialog.GetComment().Strip(wxString::both);
    if (comment == m_commentDetail->GetStringValue()) return;
    // The detail gets its new text before the event goes out, so a listener that reads it finds
    // the edited comment.
    m_commentDetail->SetValue(comment);
    m_commentButton->SetBitmapLabel(comment.empty() ? m_noCommentBitmap : m_commentBitmap);
    // The host keeps the project's changed mark from the reports of its
    // controls: the comment is reported like any other edit.
    m_commentDetail->SetChanged(true);
    events::SendEvent(m_parent, dvCHANGE_EVENT, -1, 0, wxString());
}
