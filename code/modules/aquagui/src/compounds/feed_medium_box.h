#pragma once
// The strip of inputs with which the user picks the medium of a feed and
// states its temperature, density, viscosity and (optionally) total organic
// carbon. The box holds one FeedMedium::Data record and does no chemistry:
// after every user change it posts FeedMediumChangedEvent (id 0, to itself;
// as a command event it travels on to the embedding panel), whose controller
// derives the medium's values and writes them back with SetData, which posts
// nothing.
//
// Field validators point into the record, so TransferDataFromWindow and
// TransferDataToWindow of the box move values between fields and record.
// Unit codes of the temperature: 0 K, 1 °C, 2 °F; the temperature-unit
// choice must list them in that order (its position is the code). The
// value fields are wide enough for the longest number they show.
// GUI thread only.
#include <aquashared/feed_medium.h>

#include <wx/event.h>
#include <wx/panel.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class DvTextCtrl;
class dvChoice;
class wxStatusBar;

namespace LocalizeableCtrl {
class LocalizableTrait;
}

/// Posted by the box after each user change (not by SetData).
wxDECLARE_EVENT(FeedMediumChangedEvent, wxCommandEvent);

class FeedMediumBox : public wxPanel {
public:
    using Items = std::vector<std::pair<long, wxString>>;

    /// Window ids of the box's controls.
    enum ControlId : int {
        kDensityId = 6150,
        kTemperatureId = 6151,
        kTemperatureUnitId = 6152,
        kViscosityId = 6153,
        kMediumId = 6154,
        kTocId = 6155,
    };

    /// `withoutToc` leaves the TOC row out (the record's TOC then passes
    /// through unchanged). The status bar (not owned, may be null) receives
    /// the fields' limit and value hints.
    FeedMediumBox(wxStatusBar* statusBar, wxWindow* parent, bool withoutToc, int id = wxID_ANY,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxTAB_TRAVERSAL | wxBORDER_NONE);
    ~FeedMediumBox() override;

    /// A copy of the record (as the last transfer from the fields left it).
    FeedMedium::Data GetData() const;
    /// Copies the record, selects its medium id and temperature unit, limits
    /// the temperature field to the medium's range in that unit and shows
    /// every value. Posts nothing.
    void SetData(const FeedMedium::Data& data);
    /// Replaces the media; a non-empty list selects its first entry and the
    /// record takes that id. Posts nothing.
    void SetMediumSelection(const Items& items);
    /// Replaces the temperature units (codes in order from 0) and selects
    /// the entry with id 1; the record's temperature takes the selected code
    /// with its number unchanged. Posts nothing.
    void SetTemperatureUnitSelection(const Items& items);
    /// Translates the labels and medium names again and shows the units of
    /// `unitSystem`.
    void Localize(const std::string& unitSystem);

private:
    void CreateControls();
    void BindEvents();
    /// The temperature field's limits: the record's range converted into
    /// `unit`, or 0 .. 999999 °C converted when the record has no range.
    void ApplyTemperatureLimits(int unit);
    /// The selected temperature-unit code, or -1.
    int SelectedTemperatureUnit() const;
    void PostChanged();

    void OnTemperatureEnter(wxCommandEvent& event);
    void OnTemperatureUnitChoice(wxCommandEvent& event);
    void OnDensityEnter(wxCommandEvent& event);
    void OnViscosityEnter(wxCommandEvent& event);
    void OnTocEnter(wxCommandEvent& event);
    void OnMediumChoice(wxCommandEvent& event);

    FeedMedium::Data m_data;
    dvChoice* m_mediumChoice = nullptr;
    std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>> m_localizableControls;
    wxStatusBar* m_statusBar;
    bool m_withoutToc;
    dvChoice* m_temperatureUnitChoice = nullptr;
    DvTextCtrl* m_temperatureField = nullptr;
};
