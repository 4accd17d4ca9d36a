#pragma once
// The organic load of a feed: the feed medium (medium, temperature, density,
// viscosity), which organic substance the feed carries and how much of it.
//
// A calculation module builds OrganicsInputPanel on its input page with two
// details of its project (the string detail holding the organic substance's
// id and the numeric detail of its amount), then OrganicsInputPanelController
// for it:
//
//   auto* panel = new OrganicsInputPanel(organicsDetail, valueDetail, page, statusBar);
//   auto controller = std::make_unique<OrganicsInputPanelController>(&project, panel);
//
// The controller fills the lists from the master catalogue and shows the
// project's stored medium. After the user changes the medium it derives the
// medium's values (catalogue density unless typed, viscosity at the
// effective temperature unless typed), shows them, stores the medium in the
// project (Project::SaveFeedMediumToDetails) and posts dvCHANGE_EVENT (id -1)
// to the panel. Showing or hiding the panel only refreshes the derived values
// on screen: it never edits the project.
//
// The organics choice and the value row write their own details; each posts
// dvCHANGE_EVENT with its control's id when its detail really changed, and
// the controller then marks the project changed.
//
// Every field is wide enough for the longest number it shows, and a window
// narrower than the panel scrolls it rather than squeezing the controls.
//
// Details, project and status bar are not owned. The panel must outlive its
// controller; a controller that goes first unbinds itself. GUI thread only.
#include <aquagui/aquagui_export.h>

#include <aquashared/feed_medium.h>

#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class DetailData;
class FeedMediumBox;
class Project;
class dvChoiceAdv;
class wxChoice;
class wxCommandEvent;
class wxShowEvent;
class wxStatusBar;
class wxTextCtrl;
class DvStaticBoxSizer;

template <class T>
class InputCombination;

namespace LocalizeableCtrl {
class LocalizableTrait;
}

class AQUAGUI_EXPORT OrganicsInputPanel : public wxScrolled<wxPanel> {
public:
    /// (id, label) pairs of the medium and temperature-unit choices.
    using Items = std::vector<std::pair<long, wxString>>;
    /// (id, untranslated name) pairs of the organic substances.
    using OrganicsItems = std::vector<std::pair<wxString, wxString>>;

    /// Builds the panel and shows both details. `organicsDetail` (string)
    /// and `valueDetail` (double) are required (std::invalid_argument, before
    /// any window is made).
    OrganicsInputPanel(DetailData* organicsDetail, DetailData* valueDetail, wxWindow* parent, wxStatusBar* statusBar,
                       int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxTAB_TRAVERSAL);
    ~OrganicsInputPanel() override;

    /// The medium box's record.
    FeedMedium::Data GetMedium() const;
    /// Shows the record in the medium box (posts nothing).
    void SetMedium(const FeedMedium::Data& medium) const;
    void SetMediumSelection(const Items& items) const;
    /// Codes in order from 0 ((0, "K"), (1, "°C"), (2, "°F")); selects °C.
    void SetTemperatureUnitSelection(const Items& items) const;
    /// Replaces the organic substances (shown translated) and selects the one
    /// whose id the organics detail holds (case counts); none when no id
    /// matches. Writes nothing.
    void SetOrganicsSelection(const OrganicsItems& items) const;
    /// Translates the texts again; the medium box shows the units of `unitSystem`.
    void Localize(const std::string& unitSystem) const;

    /// The medium box (its controls are found by window id: 6154 medium,
    /// 6151 temperature, 6152 temperature unit, 6150 density, 6153 viscosity).
    wxWindow* GetMediumBox() const;
    wxChoice* GetOrganicsChoice() const;
    wxTextCtrl* GetValueCtrl() const;

private:
    void OnMediumChanged(wxCommandEvent& event);
    void OnShow(wxShowEvent& event);
    void OnOrganicsChoice(wxCommandEvent& event);
    void PostInputChanged(bool byUser);
    void Relayout() const;

    DetailData* m_valueDetail;
    DetailData* m_organicsDetail;
    std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>> m_localizableControls;
    wxStatusBar* m_statusBar;
    std::unique_ptr<InputCombination<double>> m_valueRow;
    FeedMediumBox* m_mediumBox = nullptr;
    DvStaticBoxSizer* m_organicsBox = nullptr;
    dvChoiceAdv* m_organicsChoice = nullptr;
    /// The organics detail's text as last shown, to tell a real choice.
    wxString m_shownOrganics;
};

class AQUAGUI_EXPORT OrganicsInputPanelController {
public:
    /// Fills the panel's lists from the catalogue for the project's module
    /// type ("INPUT_ORGANICS" media, organics, K / °C / °F), shows the
    /// project's stored medium and binds the panel's events. A catalogue
    /// failure (no database connection) passes out of the constructor.
    OrganicsInputPanelController(Project* project, OrganicsInputPanel* panel);
    ~OrganicsInputPanelController();
    OrganicsInputPanelController(const OrganicsInputPanelController&) = delete;
    OrganicsInputPanelController& operator=(const OrganicsInputPanelController&) = delete;

private:
    /// The box's record completed from its catalogue medium and derived
    /// again, shown in the box.
    void UpdateMedium() const;
    void OnInputChanged(wxCommandEvent& event);
    void OnPanelChange(wxCommandEvent& event);

    wxWeakRef<OrganicsInputPanel> m_panel;
    Project* m_project;
};
