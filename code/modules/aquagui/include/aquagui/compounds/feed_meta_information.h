#pragma once
// The descriptive data of a feed water in a window the host owns: a choice
// among fixed items, a free text, a country with a place, a comment behind
// a picture button and, when the host gives a date detail, a date. The
// controls are children of the host's window, laid out in the host's sizer
// (give a horizontal one: the rows and the comment column stand side by
// side) and bound to the host's details. A comment changed through the
// button's dialog is stored trimmed, marks the comment detail changed and
// posts dvCHANGE_EVENT (id -1) to the host's window; a cancelled or
// unchanged comment does nothing. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>

#include <wx/bitmap.h>
#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class DetailData;
class DvChoiceCombination;
class DvDatePickerCtrl;
class DvStaticText;
class CountryPlaceCombination;
template <class T>
class InputCombination;
class wxBitmapButton;
class wxCommandEvent;
class wxFlexGridSizer;
class wxSizer;
class wxWindow;

struct AQUAGUI_EXPORT FeedMetaInformationConfig {
    DetailData* textDetail = nullptr;
    DetailData* commentDetail = nullptr;
    /// Its long value is the id of the chosen item.
    DetailData* choiceDetail = nullptr;
    DetailData* countryDetail = nullptr;
    DetailData* placeDetail = nullptr;
    /// Null: no date row.
    DetailData* dateDetail = nullptr;
    /// Labels and the tooltip untranslated.
    wxString textLabel;
    wxString choiceLabel;
    wxString countryLabel;
    wxString placeLabel;
    wxString dateLabel;
    int textId = -1;
    int commentButtonId = -1;
    int choiceId = -1;
    int countryId = -1;
    int placeId = -1;
    int dateId = -1;
    wxBitmap noCommentBitmap;
    wxBitmap commentBitmap;
    wxString commentToolTip;
    wxWindow* parent = nullptr;
    wxSizer* sizer = nullptr;
    std::vector<std::pair<long, wxString>> choiceItems;
    /// Country id and untranslated name, in list order.
    std::vector<std::pair<wxString, wxString>> countries;
};

class AQUAGUI_EXPORT FeedMetaInformation : public DetailContainerWindow {
public:
    /// Every detail but the date detail is required; a detail of the wrong
    /// type throws (the detail's getter).
    explicit FeedMetaInformation(FeedMetaInformationConfig config);
    ~FeedMetaInformation() override;
    FeedMetaInformation(const FeedMetaInformation&) = delete;
    FeedMetaInformation& operator=(const FeedMetaInformation&) = delete;

    /// The rows and the date show their details; the comment button keeps
    /// its picture.
    void TransferDetailToWindow() override;
    /// Nothing: no value here has a unit.
    void UpdateUnit(const std::string& unitSystem) override;
    void Localize(const std::string& unitSystem);

    wxBitmapButton* GetCommentButton() const { return m_commentButton; }
    DvDatePickerCtrl* GetDateCtrl() const { return m_dateCtrl; }
    DvStaticText* GetDateLabel() const { return m_dateLabel; }
    InputCombination<wxString>* GetTextRow() const { return m_textRow.get(); }
    DvChoiceCombination* GetChoiceRow() const { return m_choiceRow.get(); }
    CountryPlaceCombination* GetCountryPlaceRow() const { return m_countryPlaceRow.get(); }

private:
    void OnEditComments(wxCommandEvent& event);
    void EditComment();

    wxWindow* m_parent;
    wxFlexGridSizer* m_grid = nullptr;
    wxBitmapButton* m_commentButton = nullptr;
    /// Empty once the button is gone (it belongs to the host's window).
    wxWeakRef<wxWindow> m_commentButtonWatch;
    std::unique_ptr<InputCombination<wxString>> m_textRow;
    std::unique_ptr<DvChoiceCombination> m_choiceRow;
    std::unique_ptr<CountryPlaceCombination> m_countryPlaceRow;
    std::vector<DetailContainerWindow*> m_rows;
    wxBitmap m_noCommentBitmap;
    wxBitmap m_commentBitmap;
    wxString m_commentToolTip;
    DvStaticText* m_dateLabel = nullptr;
    DvDatePickerCtrl* m_dateCtrl = nullptr;
    DetailData* m_dateDetail = nullptr;
    DetailData* m_commentDetail = nullptr;
};
