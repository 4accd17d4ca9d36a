/*
 * Builds rows that tie a text field with its label and unit, or a country box with a place field,
 * to the details behind them. m_transfer carries a value between the detail and m_value, and the
 * validator carries it between m_value and the field. On Enter an input row runs this path
 * backwards and sends dvCHANGE_EVENT to the parent if the detail changed. Limits are kept in ISO
 * units, so Localize converts them for the validator before it shows the value again. The controls
 * belong to the parent window, hence the watch members that the destructors check.
 */
#include <aquagui/controls/dv_data_combination.h>

#include <aquagui/controls/dv_autocombobox.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_text_controls.h>

#include <aquaproject/detail_data.h>
#include <aquaproject/unit_system_manager.h>

#include "dv_sizer_flags.h"
#include "dv_translate.h"

#include <wx/stattext.h>

#include <stdexcept>
#include <type_traits>

using aquagui_detail::AddToSizer;
using aquagui_detail::Translate;

namespace {

// The system the limits are kept in, and the one used by rows that do not follow the display unit
// system.
const std::string kIso = "iso";

// wxTE_PROCESS_ENTER makes the field send wxEVT_TEXT_ENTER, on which an input row depends to take
// its text.
constexpr long kInputTextStyle = wxTE_RICH2 | wxTE_PROCESS_ENTER | wxTE_RIGHT;
constexpr long kOutputTextStyle = wxTE_RICH2 | wxTE_RIGHT | wxTE_READONLY;
// These bits are cleared from a label's flags before its own alignment is set; leftovers would mix
// with the new ones.
constexpr int kAlignmentBits = wxALIGN_CENTER_HORIZONTAL | wxALIGN_RIGHT | wxALIGN_BOTTOM;

// The second argument is never read: its type alone picks the overload for the row's value type,
// so a null pointer will do.
double InitialValue(const DetailData* detail, double*) { return detail->GetDoubleValue(); }
wxString InitialValue(const DetailData* detail, wxString*) { return detail->GetStringValue(); }

// Gives six decimals, so 1.5 starts as 1.500000 until the validator writes the field in its own
// format.
wxString InitialText(double value) { return wxString::Format(wxS("%f"), value); }
wxString InitialText(const wxString& value) { return value; }

// Hands its argument back so that the check can stand inside an initialiser, where InitialValue
// would otherwise follow a null pointer before the constructor's body begins.
DetailData* RequireDetail(DetailData* detail, const char* row) {
    if (detail == nullptr) throw std::invalid_argument(std::string(row) + ": the row needs its detail");
    return detail;
}

} // namespace

// ---------------------------------------------------------------------------
// DataCombination<T>

template <class T>
DataCombination<T>::DataCombination(wxWindow* parent, int id, const wxString& label, const wxString& unit,
                                    DetailData* detail, wxSizer* sizer, double minimum, double maximum,
                                    int validatorFlags, DvTextCtrlFormat format, int digits, const wxSize& textSize,
                                    const wxPoint& pos, const wxSize&, long, const wxString&,
                                    const wxColour& background, long textStyle, int transferFlags, int labelAlignment,
                                    wxString labelSuffix, int unitAlignment, wxSizerFlags textFlags,
                                    wxSizerFlags labelFlags, bool followsDisplayUnitSystem, bool unitBeforeValue, int)
    : m_parent(parent),
      m_sizer(sizer),
      m_label(nullptr),
      m_unitLabel(nullptr),
      m_untranslatedLabel(label),
      m_unit(unit),
      m_value(InitialValue(RequireDetail(detail, "DataCombination"), static_cast<T*>(nullptr))),
      m_text(nullptr),
      m_transfer(transferFlags, &m_value, nullptr, detail),
      m_unitSystem(kIso),
      m_labelAlignment(labelAlignment),
      m_labelSuffix(std::move(labelSuffix)),
      m_unitAlignment(unitAlignment),
      m_textFlags(textFlags),
      m_labelFlags(labelFlags),
      m_followsDisplayUnitSystem(followsDisplayUnitSystem),
      m_unitBeforeValue(unitBeforeValue),
      m_minimum(minimum),
      m_maximum(maximum) {
    m_label = new wxStaticText(parent, wxID_STATIC, label, wxDefaultPosition, wxDefaultSize, 0);
    m_unitLabel = new DvUnitLabel(parent, unit, true, followsDisplayUnitSystem, wxString(), wxID_STATIC,
                                  wxDefaultPosition, wxDefaultSize, 0, wxString());
    // A text row is placed by its sizer alone.
    const wxPoint textPos = std::is_same_v<T, double> ? pos : wxDefaultPosition;
    m_text =
        new DvTextCtrl(parent, id, InitialText(m_value), textPos, textSize, textStyle, wxDefaultValidator, wxString());
    // The initialiser list had no text field to pass, so the transfer is made anew here. It shares
    // m_value by address with the validator, which is how a value gets from one to the other.
    m_transfer = TransferDetailT<T>(transferFlags, &m_value, m_text, detail);
    // SetValidator keeps a clone, so later changes must go through GetValidator, as in
    // UpdateValidator.
    if constexpr (std::is_same_v<T, double>)
        m_text->SetValidator(ValidatorT<double>(&m_value, format, digits, validatorFlags, minimum, maximum, 0.0));
    else
        m_text->SetValidator(ValidatorT<wxString>(&m_value));
    Layout(background);
    // Only now do the labels, the field and the validator that Localize touches all exist. The
    // qualified name states which version runs: a derived class is not built yet at this point.
    DataCombination<T>::Localize(m_unitSystem);
    DataCombination<T>::TransferDetailToWindow();
    m_text->TransferDataToWindow();
}

template <class T>
DataCombination<T>::~DataCombination() = default;

template <class T>
std::string DataCombination<T>::ShownUnitSystem() const {
    // The limits and the value, in both directions, are converted with this answer. If one of them
    // used m_unitSystem directly, a fixed ISO row would be read in one unit and checked in
    // another.
    return m_followsDisplayUnitSystem ? m_unitSystem : kIso;
}

template <class T>
void DataCombination<T>::Layout(const wxColour& background) {
    if (m_sizer == nullptr) m_sizer = new wxBoxSizer(wxHORIZONTAL);
    if (background.IsOk()) m_text->SetBackgroundColour(background);
    // Align replaces the whole alignment, so the bits to keep are passed in again. With right and
    // bottom set before and a label alignment of wxALIGN_CENTER_HORIZONTAL, both old bits go and
    // the label is centred both ways.
    m_labelFlags.Align((m_labelFlags.GetFlags() & wxALIGN_MASK & ~kAlignmentBits) | m_labelAlignment |
                       wxALIGN_CENTER_VERTICAL);
    // The unit's horizontal alignment is dropped, and vertical centring keeps it level with the
    // field.
    const int unitFlags = (m_unitAlignment & ~(wxALIGN_CENTER_HORIZONTAL | wxALIGN_RIGHT)) | wxALIGN_CENTER_VERTICAL;
    AddToSizer(m_sizer, m_label, m_labelFlags);
    if (m_unitBeforeValue) {
        AddToSizer(m_sizer, m_unitLabel, 0, unitFlags, 0);
        AddToSizer(m_sizer, m_text, m_textFlags);
    } else {
        AddToSizer(m_sizer, m_text, m_textFlags);
        AddToSizer(m_sizer, m_unitLabel, 0, unitFlags, 0);
    }
}

template <class T>
void DataCombination<T>::InitCtrls(const wxColour& background) {
    Layout(background);
    Localize(m_unitSystem);
}

template <class T>
void DataCombination<T>::TransferDetailToWindow() {
    m_transfer.TransferToWindow(wxString::FromUTF8(ShownUnitSystem()), 1.0);
    // The validator checks the new value first; its range flag then goes
    // into the detail.
    m_text->TransferDataToWindow();
    m_transfer.TransferRangeFlags();
}

template <class T>
void DataCombination<T>::UpdateUnit(const std::string& unitSystem) {
    // Only notes the system. Unit label, limits and text keep their old units until Localize runs.
    m_unitSystem = unitSystem;
}

template <class T>
void DataCombination<T>::Localize(const std::string& unitSystem) {
    // The order matters. The system comes first because the later conversions read it, and the
    // limits come before the value because showing the value has it checked. Suppose the display
    // unit is a thousandth of the ISO one: 50 within 0 to 100 is shown as 50000, which the old
    // maximum of 100 would flag and the new one of 100000 accepts.
    UpdateUnit(unitSystem);
    m_label->SetLabel(Translate(m_untranslatedLabel) + m_labelSuffix);
    m_unitLabel->Localize(m_unitSystem);
    UpdateValidator();
    TransferDetailToWindow();
}

template <class T>
void DataCombination<T>::EnableCtrl(bool enable) {
    if (m_text != nullptr) m_text->Enable(enable);
}

template <class T>
void DataCombination<T>::SetStatusBar(wxStatusBar* statusBar) {
    // For a text row the call has no effect.
    if constexpr (std::is_same_v<T, double>) {
        if (m_text != nullptr) m_text->SetStatusBar(statusBar);
    }
}

template <class T>
long DataCombination<T>::GetId() {
    return m_text != nullptr ? m_text->GetId() : -1;
}

template <class T>
void DataCombination<T>::UpdateValidator() {
    if constexpr (std::is_same_v<T, double>) {
        // The limits are derived from the ISO members each time, so repeated unit changes do not
        // pile up rounding errors. A field with a validator of another type, or with none, is left
        // alone.
        auto* validator = dynamic_cast<DoubleValidator*>(m_text->GetValidator());
        if (validator == nullptr) return;
        const std::string unit = m_unit.utf8_string();
        const std::string system = ShownUnitSystem();
        validator->SetMinValue(UnitSystemManager::FromISO(unit, system, m_minimum));
        validator->SetMaxValue(UnitSystemManager::FromISO(unit, system, m_maximum));
    }
}

template <class T>
void DataCombination<T>::SetLimits(double minimum, double maximum) {
    // Takes ISO values, whatever unit the row shows. The validator goes on with the old limits
    // until the next Localize hands these over.
    m_minimum = minimum;
    m_maximum = maximum;
}

// ---------------------------------------------------------------------------
// InputCombination<T>

template <class T>
InputCombination<T>::InputCombination(int id, const wxString& label, const wxString& unit, DetailData* detail,
                                      DataCombinationConfig config)
    : DataCombination<T>(config.parent, id, label, unit, detail, config.sizer, config.minimum, config.maximum,
                         config.validatorFlags, config.format, config.digits, config.textSize, config.position,
                         config.size, config.style, config.name, ValidatorColours::Input(), kInputTextStyle,
                         TransferFlags::FromWindow | TransferFlags::MarksChanged, config.labelAlignment,
                         config.labelSuffix, config.unitAlignment, config.textFlags, config.labelFlags,
                         config.followsDisplayUnitSystem, config.unitBeforeValue, config.spare),
      m_textWatch(this->m_text) {
    // Bound here and not in the base class, so an output row does not react to Enter.
    this->m_text->Bind(wxEVT_TEXT_ENTER, &InputCombination<T>::OnTextEnter, this);
}

template <class T>
InputCombination<T>::~InputCombination() {
    // The parent window may have deleted the field already; if not, the handler must not outlive
    // the row.
    if (m_textWatch) this->m_text->Unbind(wxEVT_TEXT_ENTER, &InputCombination<T>::OnTextEnter, this);
}

template <class T>
void InputCombination<T>::OnTextEnter(wxCommandEvent& event) {
    // Every validator of the parent moves its text into its variable; a
    // number text that is not a number is rejected there and keeps the old
    // value, so nothing changes below.
    this->m_parent->TransferDataFromWindow();
    bool changed = false;
    // The number is read in the system it was shown in. The flag alone decides whether the parent
    // is told, so pressing Enter on an unchanged value stays silent.
    this->m_transfer.TransferFromWindow(wxString::FromUTF8(this->ShownUnitSystem()), changed, 1.0);
    if (changed) events::SendEvent(this->m_parent, dvCHANGE_EVENT, this->m_text->GetId(), 0, wxString());
    // Writes the variables back into the fields, so a rejected entry gives way to the value still
    // in force. The change event is only queued, and its handlers run after this.
    this->m_parent->TransferDataToWindow();
    event.Skip();
}

// ---------------------------------------------------------------------------
// OutputCombination<double>

OutputCombination<double>::OutputCombination(const wxString& label, const wxString& unit, DetailData* detail,
                                             DataCombinationConfig config)
    : DataCombination<double>(config.parent, wxID_ANY, label, unit, detail, config.sizer, config.minimum,
                              config.maximum, config.validatorFlags, config.format, config.digits, config.textSize,
                              config.position, config.size, config.style, config.name, *wxWHITE, kOutputTextStyle,
                              TransferFlags::MarksChanged, config.labelAlignment, config.labelSuffix,
                              config.unitAlignment, config.textFlags, config.labelFlags,
                              config.followsDisplayUnitSystem, config.unitBeforeValue, config.spare) {}

// The template bodies are visible in this source file alone, so other sources can use just the
// types instantiated here. A further type also needs its own InitialValue and InitialText
// overloads.
template class DataCombination<double>;
template class DataCombination<wxString>;
template class InputCombination<double>;
template class InputCombination<wxString>;

// ---------------------------------------------------------------------------
// CountryPlaceCombination

namespace {

// Runs while m_parent is initialised, before the constructor's body makes a window, so a refused
// config leaves no controls behind in the parent.
const CountryPlaceCombinationConfig& RequireConfig(const CountryPlaceCombinationConfig& config) {
    if (config.countryDetail == nullptr || config.placeDetail == nullptr || config.sizer == nullptr ||
        config.parent == nullptr)
        throw std::invalid_argument("CountryPlaceCombination: the row needs its parent, sizer and both details");
    return config;
}

} // namespace

CountryPlaceCombination::CountryPlaceCombination(CountryPlaceCombinationConfig config)
    : m_parent(RequireConfig(config).parent),
      m_sizer(config.sizer),
      m_untranslatedLabel(config.label),
      m_countryDetail(config.countryDetail),
      m_countries(config.countries) {
    m_label = new wxStaticText(m_parent, wxID_STATIC, Translate(config.label) + wxS(":"), wxDefaultPosition,
                               wxDefaultSize, 0);
    AddToSizer(m_sizer, m_label, 0, wxRIGHT | wxTOP, 3);
    // The label goes into the caller's sizer, the country box and the place row into a horizontal
    // one of their own, so these two stay side by side whichever way the caller's sizer runs.
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    m_sizer->Add(inner, 0, aquagui_detail::FlagsForSizer(m_sizer, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM), 3);
    m_countryBox = new dvAutoComboBox(m_countries, m_parent, config.countryBoxId, wxString(), wxDefaultPosition,
                                      wxSize(200, -1), 0, wxDefaultValidator);
    m_boxWatch = m_countryBox;
    inner->Add(m_countryBox, 1, wxEXPAND | wxTOP | wxRIGHT, 3);
    inner->AddSpacer(3);
    DataCombinationConfig place;
    place.parent = m_parent;
    place.sizer = inner;
    place.labelSuffix = wxS(":");
    // Proportion 1, as for the country box, so both grow with the window.
    place.textFlags = wxSizerFlags(1).Align(wxALIGN_CENTER_VERTICAL).Border(wxLEFT | wxTOP, 3);
    // The place is a complete input row with an empty unit: it handles Enter and writes its detail
    // by itself, so only the country needs a handler here.
    m_placeRow = std::make_unique<InputCombination<wxString>>(config.placeTextId, config.placeLabel, wxString(),
                                                              config.placeDetail, place);
    m_countryBox->SetBackgroundColour(ValidatorColours::Input());
    m_countryBox->Bind(wxEVT_COMBOBOX, &CountryPlaceCombination::OnCountrySelected, this);
}

CountryPlaceCombination::~CountryPlaceCombination() {
    if (m_boxWatch) m_countryBox->Unbind(wxEVT_COMBOBOX, &CountryPlaceCombination::OnCountrySelected, this);
}

void CountryPlaceCombination::TransferDetailToWindow() {
    m_placeRow->TransferDetailToWindow();
    ShowDetailCountry();
}

void CountryPlaceCombination::UpdateUnit(const std::string& unitSystem) { m_placeRow->UpdateUnit(unitSystem); }

void CountryPlaceCombination::Localize(const std::string& unitSystem) {
    m_placeRow->Localize(unitSystem);
    m_label->SetLabel(Translate(m_untranslatedLabel) + wxS(":"));
    // The box has to change its language before the country is shown again. ShowDetailCountry also
    // renews m_selection; with the former language's name still in it, choosing the same country
    // would count as a change.
    m_countryBox->Localize();
    ShowDetailCountry();
}

void CountryPlaceCombination::EnableCtrl(bool enable) {
    m_placeRow->EnableCtrl(enable);
    m_countryBox->Enable(enable);
}

void CountryPlaceCombination::SetStatusBar(wxStatusBar* statusBar) { m_placeRow->SetStatusBar(statusBar); }

// The row has two controls and no single id; its change events carry the id of the country box or
// of the place field.
long CountryPlaceCombination::GetId() { return -1; }

void CountryPlaceCombination::ShowDetailCountry() {
    // An id that is missing from m_countries leaves both the box and m_selection as they were.
    const wxString id = m_countryDetail->GetStringValue();
    for (const auto& [countryId, name] : m_countries)
        if (countryId == id) {
            // The shown country is the stored one: choosing it again is no change.
            m_selection = Translate(name);
            m_countryBox->SetValue(m_selection);
        }
}

void CountryPlaceCombination::OnCountrySelected(wxCommandEvent&) {
    // A text that matches no country selects none: nothing to write.
    const int index = m_countryBox->GetSelection();
    if (index == wxNOT_FOUND) return;
    const wxString text = m_countryBox->GetString(static_cast<unsigned int>(index));
    // Shown names are compared, not ids: m_selection comes from Translate or from the box itself.
    if (text == m_selection) return;
    m_selection = text;
    // GetID supplies the value that the detail stores and ShowDetailCountry later looks up; GetId
    // below is the id of the window. The two must not be swapped.
    m_countryDetail->SetValue(m_countryBox->GetID());
    events::SendEvent(m_parent, dvCHANGE_EVENT, m_countryBox->GetId(), 0, wxString());
}
