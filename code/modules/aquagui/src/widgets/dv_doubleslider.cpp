#include <aquagui/widgets/dv_doubleslider.h>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>

DvDoubleSlider::DvDoubleSlider() = default;

DvDoubleSlider::DvDoubleSlider(wxWindow* parent, int id, int decimalPlaces, int value, int minValue, int maxValue,
                               const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                               const wxString& name)
    : wxPanel(parent, id, pos, size, 0, name),
      m_decimalPlaces(LimitDecimalPlacesToPositiveValue(decimalPlaces)),
      m_conversionFactor(ConvertDecimalPlacesToConversionFactor(decimalPlaces)) {
    CreateSizers();
    CreateControls(id, value, minValue, maxValue, pos, size, style, validator, name);
    SetMinMaxLabels(minValue, maxValue);
    SetValue(value);
}

DvDoubleSlider::~DvDoubleSlider() = default;

int DvDoubleSlider::GetValue() const { return m_slider != nullptr ? m_slider->GetValue() : 0; }

double DvDoubleSlider::GetDoubleValue() const {
    if (m_slider == nullptr || !(m_conversionFactor > 0.0)) return 0.0;
    return m_slider->GetValue() / m_conversionFactor;
}

// The value label shows where the slider is: the slider keeps a value, or a
// range, that would put it outside at the nearest end.
void DvDoubleSlider::SetValue(int value) const {
    SetSliderValue(value);
    SetValueLabel(m_slider != nullptr ? m_slider->GetValue() : value);
}

void DvDoubleSlider::SetRange(int minValue, int maxValue) const {
    SetSliderRange(minValue, maxValue);
    SetMinMaxLabels(minValue, maxValue);
    if (m_slider != nullptr) SetValueLabel(m_slider->GetValue());
}

void DvDoubleSlider::SetPageSize(int pageSize) const {
    if (m_slider != nullptr) m_slider->SetPageSize(pageSize);
}

double DvDoubleSlider::ConvertDecimalPlacesToConversionFactor(int decimalPlaces) {
    return std::pow(10.0, decimalPlaces);
}

int DvDoubleSlider::LimitDecimalPlacesToPositiveValue(int decimalPlaces) {
    return decimalPlaces > 0 ? decimalPlaces : 0;
}

bool DvDoubleSlider::StyleHasLabels(long style) { return (style & (wxSL_MIN_MAX_LABELS | wxSL_VALUE_LABEL)) != 0; }

long DvDoubleSlider::GetStyleWithoutLabels(long style) { return style & ~(wxSL_MIN_MAX_LABELS | wxSL_VALUE_LABEL); }

wxString DvDoubleSlider::ToFormattedDoubleString(int position) const {
    if (!(m_conversionFactor > 0.0)) return wxString();
    return wxString::Format(wxS("%.*f"), m_decimalPlaces, position / m_conversionFactor);
}

void DvDoubleSlider::CreateControls(int id, int value, int minValue, int maxValue, const wxPoint& pos,
                                    const wxSize& size, long style, const wxValidator& validator,
                                    const wxString& name) {
    if (StyleHasLabels(style)) {
        CreateSliderWithLabels(id, value, minValue, maxValue, pos, size, style, validator, name);
        CreateLabels();
    } else {
        CreateSlider(id, value, minValue, maxValue, pos, size, style, validator, name);
    }
}

void DvDoubleSlider::CreateSizers() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_sliderRow = new wxBoxSizer(wxHORIZONTAL);
    m_labelRow = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_sliderRow, 1, wxEXPAND);
    sizer->Add(m_labelRow, 1, wxEXPAND);
    SetSizer(sizer);
}

void DvDoubleSlider::CreateSlider(int id, int value, int minValue, int maxValue, const wxPoint& pos, const wxSize& size,
                                  long style, const wxValidator& validator, const wxString& name) {
    m_slider = new wxSlider(this, id, value, minValue, maxValue, pos, size, style, validator, name);
    m_sliderRow->Add(m_slider, 1, wxEXPAND);
}

void DvDoubleSlider::CreateSliderWithLabels(int id, int value, int minValue, int maxValue, const wxPoint& pos,
                                            const wxSize& size, long style, const wxValidator& validator,
                                            const wxString& name) {
    CreateSlider(id, value, minValue, maxValue, pos, size, GetStyleWithoutLabels(style), validator, name);
}

void DvDoubleSlider::CreateLabels() {
    CreateMinLabel();
    m_labelRow->AddStretchSpacer(1);
    CreateValueLabel();
    m_labelRow->AddStretchSpacer(1);
    CreateMaxLabel();
}

void DvDoubleSlider::CreateMinLabel() {
    m_minLabel = new wxStaticText(this, wxID_ANY, wxString());
    m_labelRow->Add(m_minLabel, 0, 0);
}

void DvDoubleSlider::CreateValueLabel() {
    m_valueLabel = new wxStaticText(this, wxID_ANY, wxString());
    m_labelRow->Add(m_valueLabel, 0, 0);
}

void DvDoubleSlider::CreateMaxLabel() {
    m_maxLabel = new wxStaticText(this, wxID_ANY, wxString());
    m_labelRow->Add(m_maxLabel, 0, 0);
}

void DvDoubleSlider::SetMinLabel(int minValue) const {
    if (m_minLabel != nullptr) m_minLabel->SetLabel(ToFormattedDoubleString(minValue));
}

void DvDoubleSlider::SetMaxLabel(int maxValue) const {
    if (m_maxLabel != nullptr) m_maxLabel->SetLabel(ToFormattedDoubleString(maxValue));
}

void DvDoubleSlider::SetMinMaxLabels(int minValue, int maxValue) const {
    SetMinLabel(minValue);
    SetMaxLabel(maxValue);
    if (m_labelRow != nullptr) m_labelRow->Layout();
}

void DvDoubleSlider::SetValueLabel(int value) const {
    if (m_valueLabel == nullptr) return;
    m_valueLabel->SetLabel(ToFormattedDoubleString(value));
    if (m_labelRow != nullptr) m_labelRow->Layout();
}

void DvDoubleSlider::SetSliderRange(int minValue, int maxValue) const {
    if (m_slider != nullptr) m_slider->SetRange(minValue, maxValue);
}

void DvDoubleSlider::SetSliderValue(int value) const {
    if (m_slider != nullptr) m_slider->SetValue(value);
}
