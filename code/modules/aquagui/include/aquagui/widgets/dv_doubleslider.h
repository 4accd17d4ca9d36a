#pragma once
// A decimal value on the toolkit's integer slider: a number of decimal places
// fixes the factor between a slider position and the value (with 2 places,
// position 125 means 1.25; with -1, position 3 means 30). With
// wxSL_MIN_MAX_LABELS or wxSL_VALUE_LABEL in the style, the minimum, the
// value and the maximum are written under the slider with that many decimals
// (any one of the two bits gives all three). The labels follow SetValue and
// SetRange only: when the user drags the slider, the owner calls SetValue
// from its own slider-event handler. GUI thread only.
#include <aquagui/aquagui_export.h>

#include <wx/panel.h>
#include <wx/slider.h>

class wxBoxSizer;
class wxStaticText;

class AQUAGUI_EXPORT DvDoubleSlider : public wxPanel {
public:
    /// No windows; every operation does nothing and returns 0.
    DvDoubleSlider();
    DvDoubleSlider(wxWindow* parent, int id, int decimalPlaces, int value, int minValue, int maxValue,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxSL_HORIZONTAL, const wxValidator& validator = wxDefaultValidator,
                   const wxString& name = wxASCII_STR(wxSliderNameStr));
    ~DvDoubleSlider() override;

    /// The slider's position.
    int GetValue() const;
    /// The position divided by the factor (10 to the power of the places).
    double GetDoubleValue() const;
    /// Moves the slider and writes the value label.
    void SetValue(int value) const;
    /// Sets the slider's range and writes the minimum and maximum labels.
    void SetRange(int minValue, int maxValue) const;
    void SetPageSize(int pageSize) const;

private:
    static double ConvertDecimalPlacesToConversionFactor(int decimalPlaces);
    static int LimitDecimalPlacesToPositiveValue(int decimalPlaces);
    static bool StyleHasLabels(long style);
    static long GetStyleWithoutLabels(long style);
    wxString ToFormattedDoubleString(int position) const;

    void CreateControls(int id, int value, int minValue, int maxValue, const wxPoint& pos, const wxSize& size,
                        long style, const wxValidator& validator, const wxString& name);
    void CreateSizers();
    void CreateSlider(int id, int value, int minValue, int maxValue, const wxPoint& pos, const wxSize& size, long style,
                      const wxValidator& validator, const wxString& name);
    void CreateSliderWithLabels(int id, int value, int minValue, int maxValue, const wxPoint& pos, const wxSize& size,
                                long style, const wxValidator& validator, const wxString& name);
    void CreateLabels();
    void CreateMinLabel();
    void CreateValueLabel();
    void CreateMaxLabel();
    void SetMinLabel(int minValue) const;
    void SetMaxLabel(int maxValue) const;
    void SetMinMaxLabels(int minValue, int maxValue) const;
    void SetValueLabel(int value) const;
    void SetSliderRange(int minValue, int maxValue) const;
    void SetSliderValue(int value) const;

    int m_decimalPlaces = 0;
    double m_conversionFactor = 0.0;
    wxSlider* m_slider = nullptr;
    wxStaticText* m_minLabel = nullptr;
    wxStaticText* m_maxLabel = nullptr;
    wxStaticText* m_valueLabel = nullptr;
    wxBoxSizer* m_sliderRow = nullptr;
    wxBoxSizer* m_labelRow = nullptr;
};
