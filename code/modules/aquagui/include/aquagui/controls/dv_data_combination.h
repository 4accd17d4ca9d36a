#pragma once
// Value rows: a label, a text control and a unit label in one sizer, bound
// to one number (T = double) or text (T = wxString) detail.
//
// The detail holds ISO values; the row shows them in the unit system given
// to its last Localize (or UpdateUnit), or always in "iso" when it does not
// follow the display unit system, and converts on every transfer. Limits are
// given in the detail's ISO unit and shown converted. A number text that is
// not a number is rejected by the validator: the old value stays and nothing
// is written.
//
//  - InputCombination<T>: editable, pale yellow; Enter (or leaving a changed
//    field) commits: every validator of the parent moves its text into its
//    variable, the row writes its detail and, when the value changed, posts
//    dvCHANGE_EVENT (the text control's id, 0, empty text) to the parent.
//  - OutputCombination<double>: read-only and white; never writes.
//
// CountryPlaceCombination: a label, an auto-completing box of countries
// bound to a country detail (holding the country id) and an input row for
// the place bound to a place detail.
//
// Windows are children of the parent and details belong to the project;
// rows own neither. A row's handlers are bound to the row, so rows are not
// copied; the destructor unbinds from windows still alive. A detail of the
// wrong type makes the constructor throw (the detail's getter); an unknown
// unit system makes the conversions throw std::out_of_range. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>
#include <aquagui/controls/dv_transfer_detail.h>
#include <aquagui/controls/dv_validators.h>

#include <wx/colour.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class DetailData;
class DvTextCtrl;
class DvUnitLabel;
class dvAutoComboBox;
class wxStaticText;

/// Layout and validation settings of a value row; panels copy the defaults
/// and set at least parent and sizer.
struct AQUAGUI_EXPORT DataCombinationConfig {
    wxWindow* parent = nullptr;
    /// Receives the controls; null makes the row create a horizontal box
    /// sizer, which the caller adds (GetSizer) to a sizer that then owns it.
    wxSizer* sizer = nullptr;
    /// Validator limits in the detail's ISO unit.
    double minimum = 0.0;
    double maximum = 0.0;
    int validatorFlags = ValidatorFlags::TrimZeros;
    DvTextCtrlFormat format = DvTextCtrlFormat::Automatic;
    int digits = 6;
    wxSize textSize = wxSize(80, -1);
    /// Position of a number row's text control.
    wxPoint position = wxDefaultPosition;
    /// Not read by the rows.
    wxSize size = wxDefaultSize;
    long style = wxTAB_TRAVERSAL;
    wxString name = wxPanelNameStr;
    int spare = 0;
    /// Appended to the translated label (such as ":").
    wxString labelSuffix;
    int labelAlignment = 0;
    int unitAlignment = wxALIGN_RIGHT;
    wxSizerFlags textFlags =
        wxSizerFlags().Align(wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT).Border(wxLEFT | wxRIGHT | wxTOP, 3);
    wxSizerFlags labelFlags =
        wxSizerFlags().Align(wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL).Border(wxALL, 0);
    /// Values and units in the unit system of Localize; when false always in "iso".
    bool followsDisplayUnitSystem = true;
    /// The unit label stands between label and text control.
    bool unitBeforeValue = false;
};

template <class T>
class AQUAGUI_EXPORT DataCombination : public DataBaseCombination {
public:
    /// Size, style, name and the trailing int are not read.
    DataCombination(wxWindow* parent, int id, const wxString& label, const wxString& unit, DetailData* detail,
                    wxSizer* sizer, double minimum, double maximum, int validatorFlags, DvTextCtrlFormat format,
                    int digits, const wxSize& textSize, const wxPoint& pos, const wxSize& size, long style,
                    const wxString& name, const wxColour& background, long textStyle, int transferFlags,
                    int labelAlignment, wxString labelSuffix, int unitAlignment, wxSizerFlags textFlags,
                    wxSizerFlags labelFlags, bool followsDisplayUnitSystem, bool unitBeforeValue, int spare);
    ~DataCombination() override;
    DataCombination(const DataCombination&) = delete;
    DataCombination& operator=(const DataCombination&) = delete;

    /// The detail's value, converted into the shown unit system, into the
    /// text control; the validator's range flag into the detail.
    void TransferDetailToWindow() override;
    /// Stores the unit system the row shows from now on.
    void UpdateUnit(const std::string& unitSystem) override;
    /// UpdateUnit, label, unit label, validator limits, then shows the detail.
    void Localize(const std::string& unitSystem) override;
    /// The text control only.
    void EnableCtrl(bool enable) override;
    /// Number rows hand it to the text control; text rows ignore it.
    void SetStatusBar(wxStatusBar* statusBar) override;
    long GetId() override;
    /// Number rows: the limits converted into the shown unit system.
    void UpdateValidator();
    /// New limits in the detail's ISO unit (an infinite one is no limit);
    /// they reach the validator with the next UpdateValidator.
    void SetLimits(double minimum, double maximum);
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }

    wxSizer* GetSizer() const { return m_sizer; }
    DvTextCtrl* GetTextCtrl() const { return m_text; }
    wxStaticText* GetLabelCtrl() const { return m_label; }
    DvUnitLabel* GetUnitLabel() const { return m_unitLabel; }

protected:
    virtual void InitCtrls(const wxColour& background);
    /// The unit system values are shown in.
    std::string ShownUnitSystem() const;
    void Layout(const wxColour& background);

    wxWindow* m_parent;
    wxSizer* m_sizer;
    wxStaticText* m_label;
    DvUnitLabel* m_unitLabel;
    wxString m_untranslatedLabel;
    wxString m_unit;
    T m_value;
    DvTextCtrl* m_text;
    TransferDetailT<T> m_transfer;
    std::string m_unitSystem;
    int m_labelAlignment;
    wxString m_labelSuffix;
    int m_unitAlignment;
    wxSizerFlags m_textFlags;
    wxSizerFlags m_labelFlags;
    bool m_followsDisplayUnitSystem;
    bool m_unitBeforeValue;
    double m_minimum;
    double m_maximum;
};

/// An editable value row; commits on Enter or when a changed field is left.
template <class T>
class AQUAGUI_EXPORT InputCombination : public DataCombination<T> {
public:
    InputCombination(int id, const wxString& label, const wxString& unit, DetailData* detail,
                     DataCombinationConfig config);
    ~InputCombination() override;

private:
    void OnTextEnter(wxCommandEvent& event);
    wxWeakRef<wxWindow> m_textWatch;
};

template <class T>
class OutputCombination;

/// A read-only number row of a computed value; never writes its detail.
template <>
class AQUAGUI_EXPORT OutputCombination<double> : public DataCombination<double> {
public:
    OutputCombination(const wxString& label, const wxString& unit, DetailData* detail, DataCombinationConfig config);
};

extern template class DataCombination<double>;
extern template class DataCombination<wxString>;
extern template class InputCombination<double>;
extern template class InputCombination<wxString>;

struct AQUAGUI_EXPORT CountryPlaceCombinationConfig {
    DetailData* countryDetail = nullptr;
    DetailData* placeDetail = nullptr;
    /// Untranslated.
    wxString label;
    wxString placeLabel;
    wxSizer* sizer = nullptr;
    wxWindow* parent = nullptr;
    /// Country id and untranslated name, in list order.
    std::vector<std::pair<wxString, wxString>> countries;
    int countryBoxId = wxID_ANY;
    int placeTextId = wxID_ANY;
};

/// Label, country box and place row. Choosing or typing a country that the
/// list has writes its id into the country detail (once per change) and
/// posts dvCHANGE_EVENT with the box's id; a text that matches no country
/// selects nothing and writes nothing. The place commits through its own
/// input row. Both details and the sizer are required
/// (std::invalid_argument without them).
class AQUAGUI_EXPORT CountryPlaceCombination : public DataBaseCombination {
public:
    explicit CountryPlaceCombination(CountryPlaceCombinationConfig config);
    ~CountryPlaceCombination() override;
    CountryPlaceCombination(const CountryPlaceCombination&) = delete;
    CountryPlaceCombination& operator=(const CountryPlaceCombination&) = delete;

    /// The place, then the detail's country.
    void TransferDetailToWindow() override;
    void UpdateUnit(const std::string& unitSystem) override;
    void Localize(const std::string& unitSystem) override;
    void EnableCtrl(bool enable) override;
    void SetStatusBar(wxStatusBar* statusBar) override;
    /// Always -1: a panel binding the row by id binds every id.
    long GetId() override;

    dvAutoComboBox* GetCountryBox() const { return m_countryBox; }
    InputCombination<wxString>* GetPlaceRow() const { return m_placeRow.get(); }
    wxStaticText* GetLabelCtrl() const { return m_label; }

private:
    void ShowDetailCountry();
    void OnCountrySelected(wxCommandEvent& event);

    wxWindow* m_parent;
    wxSizer* m_sizer;
    wxString m_untranslatedLabel;
    DetailData* m_countryDetail;
    wxStaticText* m_label = nullptr;
    dvAutoComboBox* m_countryBox = nullptr;
    std::unique_ptr<InputCombination<wxString>> m_placeRow;
    wxString m_selection;
    std::vector<std::pair<wxString, wxString>> m_countries;
    wxWeakRef<wxWindow> m_boxWatch;
};
