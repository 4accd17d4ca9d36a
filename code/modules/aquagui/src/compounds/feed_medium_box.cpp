/*
 * Builds a one-line panel of input fields whose validators read and write one shared record,
 * m_data. Data comes in through SetData and the two list setters, which update the record and
 * controls without posting. User input goes the other way: a handler pulls the fields into the
 * record, adjusts flags, unit or medium id, then queues a change event for the embedding code,
 * which fetches the record with GetData. The unit and range in the record also decide the
 * temperature field's limits, so these must be renewed before a temperature in another unit is
 * shown.
 */
#include "compounds/feed_medium_box.h"

#include "compounds/field_width.h"
#include "iex/handler_guard.h"

#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_detail_container.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>

#include <wx/sizer.h>

wxDEFINE_EVENT(FeedMediumChangedEvent, wxCommandEvent);

namespace {

constexpr int kFieldWidth = 80;
// The longest text of the fields (three decimals, trailing zeros trimmed):
// a temperature of up to 999999 °C shown in °F when the medium brings no
// range of its own; the other values stay below 999999.999.
const wxChar* const kLongestText = wxS("1800030.999");
constexpr int kDigits = 3;
constexpr int kFlags = ValidatorFlags::Common;
// Upper limit of the value fields, in °C for the temperature. In °F it becomes 999999 × 1.8 + 32 =
// 1800030.2, which gives kLongestText its seven leading digits; raise one and the other must grow
// too.
constexpr double kMaximum = 999999.0;

// Wraps controls of different types in one trait type, so that Localize can walk them in a single
// list.
template <class T>
std::shared_ptr<LocalizeableCtrl::LocalizableTrait> Localizable(T* control) {
    return std::make_shared<LocalizeableCtrl::ContCtrl<T*>>(control);
}

} // namespace

FeedMediumBox::FeedMediumBox(wxStatusBar* statusBar, wxWindow* parent, bool withoutToc, int id, const wxPoint& pos,
                             const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, wxPanelNameStr), m_statusBar(statusBar), m_withoutToc(withoutToc) {
    CreateControls();
    BindEvents();
}

FeedMediumBox::~FeedMediumBox() = default;

// The validators get addresses of m_data members, so the record must stay in place; SetData
// therefore assigns into it and never replaces the object.
void FeedMediumBox::CreateControls() {
    auto* box = new DvStaticBoxSizer(wxHORIZONTAL, this, wxS("Medium"));
    const wxSizerFlags item = wxSizerFlags().Border(wxALL, 3).ReserveSpaceEvenIfHidden();
    const wxSizerFlags centred = wxSizerFlags(item).CentreVertical();

    // Rows stand side by side in the horizontal box: proportion 1 takes up spare width, 0 keeps a
    // row at its minimum.
    const auto addRow = [box](int proportion) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        box->Add(row, wxSizerFlags(proportion).Border(wxALL, 3));
        return row;
    };
    const auto addLabel = [this, centred](wxSizer* row, const wxString& text) {
        auto* label = new DvStaticText(this, wxID_ANY, text, text.empty() ? wxString() : wxString(wxS(":")));
        row->Add(label, centred);
        m_localizableControls.push_back(Localizable(label));
    };
    // All fields alike, wide enough for the longest of them.
    const int fieldWidth = compounds_detail::FieldWidthFor(this, kLongestText, kFieldWidth);
    const auto addField = [this, centred, fieldWidth](wxSizer* row, int id, const wxValidator& validator) {
        // Without wxTE_PROCESS_ENTER the field would send no wxEVT_TEXT_ENTER, and the Enter
        // handlers would not run.
        auto* field = new DvTextCtrl(this, id, wxString(), wxDefaultPosition, wxSize(fieldWidth, -1),
                                     wxTE_RIGHT | wxTE_PROCESS_ENTER, validator);
        field->SetStatusBar(m_statusBar);
        row->Add(field, centred);
        return field;
    };
    const auto addUnit = [this, centred](wxSizer* row, const wxString& unit) {
        auto* label = new DvUnitLabel(this, unit, true, true, wxString(), wxID_STATIC);
        row->Add(label, centred);
        m_localizableControls.push_back(Localizable(label));
    };
    const auto doubleValidator = [](double* value) {
        return DoubleValidator(value, DvTextCtrlFormat::Fixed, kDigits, kFlags, 0.0, kMaximum, 0.0);
    };

    // Medium: the choice takes the width the other rows leave.
    wxSizer* row = addRow(1);
    addLabel(row, wxString());
    // Starts without entries; SetMediumSelection fills it later, so handlers must expect that
    // nothing is selected.
    m_mediumChoice = new dvChoice(dvChoice::Items(), this, kMediumId);
    row->Add(m_mediumChoice, wxSizerFlags(item).Proportion(1).Expand());
    m_localizableControls.push_back(Localizable(m_mediumChoice));

    row = addRow(0);
    addLabel(row, wxS("Temperature"));
    // These first limits, 0 to 999999 °C, hold until ApplyTemperatureLimits replaces them.
    const Temperature celsius0(0.0, TemperatureUnit::Celsius);
    m_temperatureField =
        addField(row, kTemperatureId,
                 TemperatureValidator(&m_data.temperature, DvTextCtrlFormat::Fixed, kDigits, kFlags, celsius0,
                                      Temperature(kMaximum, TemperatureUnit::Celsius), celsius0));
    m_temperatureUnitChoice = new dvChoice(dvChoice::Items(), this, kTemperatureUnitId);
    row->Add(m_temperatureUnitChoice, centred);

    row = addRow(0);
    addLabel(row, wxS("Density"));
    addField(row, kDensityId, doubleValidator(&m_data.density));
    addUnit(row, wxS("g/cm3"));

    row = addRow(0);
    addLabel(row, wxS("Viscosity"));
    addField(row, kViscosityId, doubleValidator(&m_data.viscosity));
    addUnit(row, wxS("cP"));

    if (!m_withoutToc) {
        row = addRow(0);
        addLabel(row, wxS("TOC"));
        addField(row, kTocId, doubleValidator(&m_data.toc));
        addUnit(row, wxS("ppm"));
    }

    SetSizer(box);
}

// Command events climb from the control to this panel, so binding here by id is enough. The
// handlers do not call Skip, so parents hear of a change through FeedMediumChangedEvent instead of
// the raw Enter or choice event.
void FeedMediumBox::BindEvents() {
    Bind(wxEVT_TEXT_ENTER, &FeedMediumBox::OnTemperatureEnter, this, kTemperatureId);
    Bind(wxEVT_CHOICE, &FeedMediumBox::OnTemperatureUnitChoice, this, kTemperatureUnitId);
    Bind(wxEVT_TEXT_ENTER, &FeedMediumBox::OnDensityEnter, this, kDensityId);
    Bind(wxEVT_TEXT_ENTER, &FeedMediumBox::OnViscosityEnter, this, kViscosityId);
    if (!m_withoutToc) Bind(wxEVT_TEXT_ENTER, &FeedMediumBox::OnTocEnter, this, kTocId);
    Bind(wxEVT_CHOICE, &FeedMediumBox::OnMediumChoice, this, kMediumId);
}

FeedMedium::Data FeedMediumBox::GetData() const { return m_data; }

void FeedMediumBox::SetData(const FeedMedium::Data& data) {
    m_data = data;
    if (m_mediumChoice != nullptr) m_mediumChoice->SetDefault(m_data.id);
    if (m_temperatureUnitChoice != nullptr) {
        const int unit = m_data.temperatureUnit;
        // With three units listed, code 2 selects the third entry, while -1 or 3 clears the
        // selection.
        const bool listed = unit >= 0 && static_cast<unsigned>(unit) < m_temperatureUnitChoice->GetCount();
        m_temperatureUnitChoice->SetSelection(listed ? unit : wxNOT_FOUND);
    }
    // Needs the new record, whose range it reads, and must precede the transfer so that the new
    // temperature meets its own limits and not those of the former medium.
    ApplyTemperatureLimits(m_data.temperatureUnit);
    TransferDataToWindow();
}

void FeedMediumBox::SetMediumSelection(const Items& items) {
    if (m_mediumChoice == nullptr) return;
    m_mediumChoice->Set(items);
    // An empty list leaves the record's medium id as it was.
    if (!items.empty()) {
        m_mediumChoice->SetDefault(items.front().first);
        m_data.id = static_cast<int>(m_mediumChoice->GetID());
    }
    // The names decide the choice's width.
    m_mediumChoice->InvalidateBestSize();
    Layout();
}

void FeedMediumBox::SetTemperatureUnitSelection(const Items& items) {
    if (m_temperatureUnitChoice == nullptr) return;
    m_temperatureUnitChoice->Set(items);
    if (items.empty()) return;
    // SetDefault looks for an entry's id, but SelectedTemperatureUnit returns its position; the
    // two agree only while the list is in code order.
    m_temperatureUnitChoice->SetDefault(TemperatureUnit::Celsius);
    const int selected = SelectedTemperatureUnit();
    if (selected < 0) return;
    m_data.previousTemperatureUnit = m_data.temperatureUnit;
    m_data.temperatureUnit = selected;
    // Only the unit changes here: 20 stays 20. OnTemperatureUnitChoice, in contrast, converts the
    // number.
    m_data.temperature.SetUnit(selected);
    m_temperatureUnitChoice->InvalidateBestSize();
    Layout();
}

void FeedMediumBox::Localize(const std::string& unitSystem) {
    for (const auto& control : m_localizableControls)
        if (control) control->Localize(unitSystem);
    // Translated texts and other units can differ in width, so the rows are arranged again.
    Layout();
}

// Changes the validator only, not the shown text; callers transfer the value afterwards. A
// medium's range of 10 to 40 °C becomes 50 to 104 for °F.
void FeedMediumBox::ApplyTemperatureLimits(int unit) {
    if (m_temperatureField == nullptr) return;
    auto* validator = dynamic_cast<TemperatureValidator*>(m_temperatureField->GetValidator());
    if (validator == nullptr) return;
    // A medium the catalogue does not hold comes with the range 0 .. 0 °C;
    // limiting the field to it would turn every shown temperature into 0.
    const bool hasRange =
        m_data.minimumTemperature.GetCelsius() != 0.0 || m_data.maximumTemperature.GetCelsius() != 0.0;
    // One non-zero end is enough for a range: 0 to 40 °C is used as given, and only 0 to 0 falls
    // back to the wide limits.
    const Temperature minimum = hasRange ? m_data.minimumTemperature : Temperature(0.0, TemperatureUnit::Celsius);
    const Temperature maximum = hasRange ? m_data.maximumTemperature : Temperature(kMaximum, TemperatureUnit::Celsius);
    validator->SetMinValue(ConvertTemperature(minimum, unit));
    validator->SetMaxValue(ConvertTemperature(maximum, unit));
}

// Returns -1 both for a missing control and for no selection, so callers need a single sign test
// before using the result as a code.
int FeedMediumBox::SelectedTemperatureUnit() const {
    if (m_temperatureUnitChoice == nullptr) return -1;
    const int selected = m_temperatureUnitChoice->GetSelection();
    return selected == wxNOT_FOUND ? -1 : selected;
}

// wxPostEvent queues the event, so its receiver runs after the current handler has finished with
// the record. The event carries no values.
void FeedMediumBox::PostChanged() {
    wxCommandEvent event(FeedMediumChangedEvent, 0);
    wxPostEvent(this, event);
}

void FeedMediumBox::OnTemperatureEnter(wxCommandEvent&) {
    iex_detail::Guarded("FeedMediumBox::OnTemperatureEnter", [this] {
        TransferDataFromWindow();
        const int selected = SelectedTemperatureUnit();
        if (selected >= 0) {
            // Saved before the next line overwrites it. After Enter with an unchanged unit, both
            // codes are equal.
            m_data.previousTemperatureUnit = m_data.temperatureUnit;
            m_data.temperatureUnit = selected;
            m_data.temperature.SetUnit(selected);
        }
        PostChanged();
    });
}

void FeedMediumBox::OnTemperatureUnitChoice(wxCommandEvent&) {
    iex_detail::Guarded("FeedMediumBox::OnTemperatureUnitChoice", [this] {
        // The field still shows the temperature in the unit chosen before.
        TransferDataFromWindow();
        const int selected = SelectedTemperatureUnit();
        if (selected >= 0) {
            // The conversion below needs the old code as its source unit, so it is saved before
            // the new one is stored.
            m_data.previousTemperatureUnit = m_data.temperatureUnit;
            m_data.temperatureUnit = selected;
            // The same temperature in the new unit: 20 °C becomes 68 °F.
            m_data.temperature = ConvertTemperature(
                Temperature(m_data.temperature.GetValue(), m_data.previousTemperatureUnit), selected);
            // Limits first: going from °F to °C, the field must not check the converted number
            // against the °F range.
            ApplyTemperatureLimits(selected);
            if (m_temperatureField != nullptr) m_temperatureField->TransferDataToWindow();
        }
        PostChanged();
    });
}

void FeedMediumBox::OnDensityEnter(wxCommandEvent&) {
    iex_detail::Guarded("FeedMediumBox::OnDensityEnter", [this] {
        // Marks the density as entered by the user; it is set before posting so that the receiver
        // finds it in the record. Choosing another medium clears it.
        m_data.densityGiven = true;
        TransferDataFromWindow();
        PostChanged();
    });
}

void FeedMediumBox::OnViscosityEnter(wxCommandEvent&) {
    iex_detail::Guarded("FeedMediumBox::OnViscosityEnter", [this] {
        m_data.viscosityGiven = true;
        TransferDataFromWindow();
        PostChanged();
    });
}

// Unlike density and viscosity, this value has no flag to tell that the user entered it.
void FeedMediumBox::OnTocEnter(wxCommandEvent&) {
    iex_detail::Guarded("FeedMediumBox::OnTocEnter", [this] {
        TransferDataFromWindow();
        PostChanged();
    });
}

void FeedMediumBox::OnMediumChoice(wxCommandEvent&) {
    iex_detail::Guarded("FeedMediumBox::OnMediumChoice", [this] {
        // A new medium brings its own density and viscosity.
        m_data.densityGiven = false;
        // The transfer below still reads the former medium's density and viscosity from the
        // fields; the cleared flags tell the receiver that they are not user input for the new
        // one.
        m_data.viscosityGiven = false;
        TransferDataFromWindow();
        // An empty list has no selection: GetID would throw.
        if (m_mediumChoice != nullptr && m_mediumChoice->GetSelection() != wxNOT_FOUND)
            m_data.id = static_cast<int>(m_mediumChoice->GetID());
        PostChanged();
    });
}
