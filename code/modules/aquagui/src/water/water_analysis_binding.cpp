// The water-analysis panel's binding: one variable per control, the
// transfer list that moves the variables to and from the liquid's details,
// the validators with their limits, and the unit labels of the display unit
// system.
#include <aquagui/water/water_analysis_panel.h>

#include "controls/dv_display_numbers.h"
#include "water/water_analysis_rows.h"

#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>

#include <aquaproject/project.h>
#include <aquaproject/settings.h>
#include <aquaproject/unit_system_manager.h>

#include <aquashared/number_converter.h>
#include <aquashared/temperature.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <utility>

using aquagui_detail::DisplayNumberConverter;
using namespace aquagui_detail::water;

namespace {

// Flag words of the numeric validators.
constexpr int kClampTrimmed = ValidatorFlags::Common; // inclusive limits, clamped, trailing zeros trimmed
constexpr int kClamped = ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum | ValidatorFlags::Clamp;
constexpr int kClampedBelow = ValidatorFlags::BelowMinimum | ValidatorFlags::Clamp;
constexpr int kColoured = ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum;
constexpr int kBelowOnly = ValidatorFlags::BelowMinimum;

constexpr int kInput = TransferFlags::FromWindow | TransferFlags::MarksChanged;
constexpr int kDisplay = 0;

// The unit of a unit choice: the choice shows the stored unit, or nothing
// when its list does not offer it; only a unit the user can see selected is
// taken back, so a stored unit the list lacks is never replaced by an empty
// text (the value would then count as meq/l). A choice with a fallback shows
// that unit instead of nothing, the unit the calculation reads such a text
// as; the next commit then stores it.
class UnitChoiceValidator : public wxValidator {
public:
    explicit UnitChoiceValidator(wxString* value, wxString fallback = wxString())
        : m_value(value), m_fallback(std::move(fallback)) {}
    UnitChoiceValidator(const UnitChoiceValidator& other)
        : wxValidator(), m_value(other.m_value), m_fallback(other.m_fallback) {
        Copy(other);
    }
    UnitChoiceValidator& operator=(const UnitChoiceValidator&) = delete;

    wxObject* Clone() const override { return new UnitChoiceValidator(*this); }
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override {
        if (auto* choice = dynamic_cast<wxChoice*>(GetWindow())) {
            int index = choice->FindString(*m_value, true);
            if (index == wxNOT_FOUND && !m_fallback.empty()) index = choice->FindString(m_fallback, true);
            choice->SetSelection(index);
        }
        return true;
    }
    bool TransferFromWindow() override {
        const auto* choice = dynamic_cast<wxChoice*>(GetWindow());
        if (choice != nullptr && choice->GetSelection() != wxNOT_FOUND) *m_value = choice->GetStringSelection();
        return true;
    }

private:
    wxString* m_value;
    wxString m_fallback;
};

// The unit code of a temperature unit text, as the model reads it.
bool TemperatureUnitCode(const wxString& unit, int& code) {
    if (unit == FromUtf8(u8"°C")) {
        code = TemperatureUnit::Celsius;
    } else if (unit == FromUtf8(u8"°F")) {
        code = TemperatureUnit::Fahrenheit;
    } else if (unit == wxS("K")) {
        code = TemperatureUnit::Kelvin;
    } else {
        code = TemperatureUnit::Celsius;
        return false;
    }
    return true;
}

} // namespace

void WaterAnalysisPanel::AddTransfer(int flags, void* variable, wxWindow* window, const wxString& key) {
    m_transferDetails.push_back(std::make_unique<TransferDetail>(flags, variable, window, LiquidDetail(key)));
}

void WaterAnalysisPanel::SetTransferInfo() {
    try {
        if (m_transferDetails.capacity() < 200) m_transferDetails.reserve(200);
        AddTransfer(kInput, &m_tdsShortValue, m_shortTdsInput, wxS("liquid/tds.short"));
        AddTransfer(kInput, &m_condShortValue, m_shortCondInput, wxS("liquid/cond.short"));
        const auto addRow = [this](IonRow& row) {
            if (row.orig == nullptr) return; // an extra ion without its option
            if (row.name != nullptr) AddTransfer(kInput, &row.nameValue, row.name, Key(row.key, ".name"));
            AddTransfer(kInput, &row.origValue, row.orig, Key(row.key, ".orig"));
            AddTransfer(kInput, &row.unitValue, row.unit, Key(row.key, ".unit"));
            AddTransfer(kDisplay, &row.meqlValue, row.meql, Key(row.key, ".meql"));
        };
        for (size_t i = 0; i < kFirstAnionRow; ++i) addRow(m_ions[i]);
        AddTransfer(kDisplay, &m_sumCValue, m_sumC, wxS("liquid/sum.c.meql"));
        AddTransfer(kDisplay, &m_naPlusValue, m_naPlus, wxS("liquid/na.plus.meql"));
        for (size_t i = kFirstAnionRow; i < m_ions.size(); ++i) addRow(m_ions[i]);
        AddTransfer(kDisplay, &m_sumAValue, m_sumA, wxS("liquid/sum.a.meql"));
        AddTransfer(kDisplay, &m_clPlusValue, m_clPlus, wxS("liquid/cl.plus.meql"));
        AddTransfer(kInput, &m_tempOrigValue, m_tempOrig, wxS("liquid/temp.orig"));
        AddTransfer(kInput, &m_tempUnitValue, m_tempUnit, wxS("liquid/temp.unit"));
        AddTransfer(kDisplay, &m_tempValue, m_temp, wxS("liquid/temp"));
        AddTransfer(kInput, &m_phValue, m_ph, wxS("liquid/ph"));
        AddTransfer(kInput, &m_co2OrigValue, m_co2Orig, wxS("liquid/co2.orig"));
        AddTransfer(kInput, &m_co2UnitValue, m_co2Unit, wxS("liquid/co2.unit"));
        AddTransfer(kDisplay, &m_co2MglValue, m_co2Mgl, wxS("liquid/co2.mgl"));
        AddTransfer(kInput, &m_turbidityValue, m_turbidity, wxS("liquid/turbidity"));
        AddTransfer(kInput, &m_sdiValue, m_sdi, wxS("liquid/sdi"));
        AddTransfer(kInput, &m_tssValue, m_tss, wxS("liquid/tss"));
        AddTransfer(kInput, &m_tocValue, m_toc, wxS("liquid/toc"));
        AddTransfer(kInput, &m_feTotalValue, m_feTotal, wxS("liquid/fe.total"));
        AddTransfer(kInput, &m_clFreeValue, m_clFree, wxS("liquid/cl.free"));
        AddTransfer(kInput, &m_h2sValue, m_h2s, wxS("liquid/h2s"));
        AddTransfer(kDisplay, &m_tdsValue, m_tds, wxS("liquid/tds"));
        AddTransfer(kDisplay, &m_condValue, m_cond, wxS("liquid/cond"));
        AddTransfer(kDisplay, &m_cond25Value, m_cond25, wxS("liquid/cond25"));
        if ((m_options & WaterAnalysisOptions::OsmoticPressure) != 0) {
            AddTransfer(kDisplay, &m_osmoticPressureValue, m_osmoticPressure, wxS("liquid/p.osmotic"));
            AddTransfer(kDisplay, &m_ionicStrengthValue, m_ionicStrength, wxS("liquid/ionic.strength"));
        }
        m_transferDetails.shrink_to_fit();
    } catch (const std::exception& e) {
        LogException("SetTransferInfo", e);
        throw;
    }
}

void WaterAnalysisPanel::SetNumberValidator(wxWindow* ctrl, double* variable, int format, int digits, int flags,
                                            double minimum, double maximum) {
    ctrl->SetValidator(
        DoubleValidator(variable, static_cast<DvTextCtrlFormat>(format), digits, flags, minimum, maximum, 0.0));
}

void WaterAnalysisPanel::SetValidators(const std::string& unitSystem) {
    try {
        constexpr int fixed = static_cast<int>(DvTextCtrlFormat::Fixed);
        constexpr int automatic = static_cast<int>(DvTextCtrlFormat::Automatic);
        const std::string moduleType = m_project->GetModuleType();
        const DetailData temperature = Settings::GetSetting(moduleType, "temp.init", "-", "-", "-");
        const DetailData ph = Settings::GetSetting(moduleType, "ph.range", "-", "-", "-");

        SetNumberValidator(m_shortTdsInput, &m_tdsShortValue, fixed, 4, kClampTrimmed, 0.0, kMaxConcentration);
        SetNumberValidator(m_shortCondInput, &m_condShortValue, fixed, 4, kClampTrimmed, 0.0, kMaxConcentration);
        const auto setRow = [&](IonRow& row, const IonRowInfo& info) {
            if (row.orig == nullptr) return;
            if (row.name != nullptr) row.name->SetValidator(TextEnterValidator(&row.nameValue));
            if (info.automaticFormat)
                SetNumberValidator(row.orig, &row.origValue, automatic, 6, kClamped, 0.0, kMaxConcentration);
            else
                SetNumberValidator(row.orig, &row.origValue, fixed, 4, kClampTrimmed, 0.0, kMaxConcentration);
            row.unit->SetValidator(UnitChoiceValidator(&row.unitValue));
            const bool freeAcidOrBase = std::string(row.key) == "h.plus" || std::string(row.key) == "oh.minus";
            SetNumberValidator(row.meql, &row.meqlValue, fixed, 5, freeAcidOrBase ? kBelowOnly : kClampTrimmed, 0.0,
                               kMaxConcentration);
        };
        for (size_t i = 0; i < kFirstAnionRow; ++i) setRow(m_ions[i], aquagui_detail::water::kIonRows[i]);
        SetNumberValidator(m_sumC, &m_sumCValue, fixed, 5, kBelowOnly, 0.0, kMaxConcentration);
        // A maximum of 0: a make-up that balancing had to add shows in the
        // colour of a broken maximum, and its detail gets range flag 1.
        SetNumberValidator(m_naPlus, &m_naPlusValue, fixed, 5, kColoured, 0.0, 0.0);
        for (size_t i = kFirstAnionRow; i < m_ions.size(); ++i) setRow(m_ions[i], aquagui_detail::water::kIonRows[i]);
        SetNumberValidator(m_sumA, &m_sumAValue, fixed, 5, kBelowOnly, 0.0, kMaxConcentration);
        SetNumberValidator(m_clPlus, &m_clPlusValue, fixed, 5, kColoured, 0.0, 0.0);

        SetNumberValidator(m_tempOrig, &m_tempOrigValue, fixed, 4, kClampTrimmed, 0.0,
                           temperature.GetMaxValue() + 273.15);
        // The limits of the unit the choice shows: a stored unit it does not
        // offer is shown, read and stored as degrees Celsius.
        UpdateTempOrigCtrlValidatorLimits(m_tempUnit->GetStringSelection());
        m_tempUnit->SetValidator(UnitChoiceValidator(&m_tempUnitValue, FromUtf8(u8"°C")));
        SetNumberValidator(m_temp, &m_tempValue, fixed, 2, kColoured,
                           UnitSystemManager::FromISO(u8"°C", unitSystem, temperature.GetMinValue()),
                           UnitSystemManager::FromISO(u8"°C", unitSystem, temperature.GetMaxValue()));
        SetNumberValidator(m_ph, &m_phValue, fixed, 2, kClampTrimmed, ph.GetMinValue(), ph.GetMaxValue());
        SetNumberValidator(m_co2Orig, &m_co2OrigValue, fixed, 2, kClampTrimmed, 0.0, kMaxConcentration);
        m_co2Unit->SetValidator(UnitChoiceValidator(&m_co2UnitValue));
        SetNumberValidator(m_co2Mgl, &m_co2MglValue, fixed, 2, kClampedBelow, 0.0, kMaxConcentration);
        const std::pair<DvTextCtrl*, double*> others[] = {
            {m_turbidity, &m_turbidityValue}, {m_sdi, &m_sdiValue},       {m_tss, &m_tssValue}, {m_toc, &m_tocValue},
            {m_feTotal, &m_feTotalValue},     {m_clFree, &m_clFreeValue}, {m_h2s, &m_h2sValue},
        };
        for (const auto& [ctrl, variable] : others)
            SetNumberValidator(ctrl, variable, fixed, 4, kClampTrimmed, 0.0, kMaxConcentration);
        SetNumberValidator(m_tds, &m_tdsValue, fixed, 2, kClamped, 0.0, kMaxConcentration);
        SetNumberValidator(m_cond, &m_condValue, fixed, 2, kClamped, 0.0, kMaxConcentration);
        SetNumberValidator(m_cond25, &m_cond25Value, fixed, 2, kClamped, 0.0, kMaxConcentration);
        if ((m_options & WaterAnalysisOptions::OsmoticPressure) != 0) {
            SetNumberValidator(m_osmoticPressure, &m_osmoticPressureValue, fixed, 2, kClamped, 0.0, kMaxConcentration);
            SetNumberValidator(m_ionicStrength, &m_ionicStrengthValue, fixed, 3, kClamped, 0.0, kMaxConcentration);
        }
    } catch (const std::exception& e) {
        LogException("SetValidators", e);
        throw;
    }
}

void WaterAnalysisPanel::UpdateTempOrigCtrlValidatorLimits(wxString unit) {
    try {
        if (unit.empty()) return;
        const DetailData temperature = Settings::GetSetting(m_project->GetModuleType(), "temp.init", "-", "-", "-");
        int code = TemperatureUnit::Celsius;
        if (!TemperatureUnitCode(unit, code))
            m_project->Log("Silent exception in  WaterAnalysisPanel::UpdateTempOrigCtrlValidatorLimits, set limits "
                           "from Celsius as default.");
        auto* validator = dynamic_cast<DoubleValidator*>(m_tempOrig->GetValidator());
        if (validator == nullptr) return;
        const TemperatureConverter converter;
        validator->SetMaxValue(converter.FromCelsius(temperature.GetMaxValue(), code));
        validator->SetMinValue(converter.FromCelsius(temperature.GetMinValue(), code));
    } catch (const std::exception& e) {
        LogException("UpdateTempOrigCtrlValidatorLimits", e);
        throw;
    }
}

bool WaterAnalysisPanel::KeepTemperatureWithinLimits(wxString& hint, int& field) {
    auto* validator = dynamic_cast<DoubleValidator*>(m_tempOrig->GetValidator());
    if (validator == nullptr) return false;
    // A number typed and not taken yet is the one the new unit applies to.
    validator->TransferFromWindow();
    const double entered = m_tempOrigValue;
    // The validator clamps what it shows onto the limit the number broke.
    validator->TransferToWindow();
    if (m_tempOrigValue == entered) return false;
    const bool minimum = m_tempOrigValue > entered;
    // In the form and the field of the input's own hints.
    const double limit = minimum ? validator->GetMinValue() : validator->GetMaxValue();
    hint =
        (minimum ? wxS("Min: ") : wxS("Max: ")) + wxString::FromUTF8(DisplayNumberConverter(false).ToString(limit, 7));
    field = minimum ? 0 : 1;
    return true;
}

bool WaterAnalysisPanel::TakeControls(bool& userModified) {
    wxWindow::TransferDataFromWindow();
    const bool changed =
        TransferDetail::TransferFromWindow(m_transferDetails, m_project->GetUnitSystemDisplay(), userModified, 1.0);
    // Only a change marks the project; a commit that changed nothing (the
    // user left a field as it was) must not clear an earlier edit's mark.
    if (changed) m_project->SetChanged(true);
    return changed;
}

void WaterAnalysisPanel::TransferDetailsFromWindow() {
    try {
        bool userModified = false;
        if (TakeControls(userModified)) PostChange();
        if (userModified) m_project->SetStatus(1);
    } catch (const std::exception& e) {
        LogException("TransferDetailsFromWindow", e);
        throw;
    }
}

void WaterAnalysisPanel::RefreshControls() {
    TransferDetail::TransferToWindow(m_transferDetails, m_project->GetUnitSystemDisplay(), 1.0);
    // The temperature field takes the limits of the unit the water now
    // comes in before it shows the number: with the limits of the unit shown
    // before, 300 K would be clamped to 45 and stored so at the next commit.
    // A unit the choice does not offer is shown as degrees Celsius.
    UpdateTempOrigCtrlValidatorLimits(m_tempUnit->FindString(m_tempUnitValue, true) == wxNOT_FOUND
                                          ? FromUtf8(u8"°C")
                                          : m_tempUnitValue);
    wxWindow::TransferDataToWindow();
    TransferDetail::TransferRangeFlags(m_transferDetails);
}

void WaterAnalysisPanel::TransferDetailsToWindow() {
    try {
        RefreshControls();
        m_balanceAuto = LiquidBool(wxS("liquid/balance.auto"));
        m_balanceAutoCheck->SetValue(m_balanceAuto);
        m_balancePH = LiquidBool(wxS("liquid/balance.ph"));
        m_balancePHCheck->SetValue(m_balancePH);
        EnableInputFields();
    } catch (const std::exception& e) {
        LogException("TransferDetailsToWindow", e);
        throw;
    }
}

void WaterAnalysisPanel::UpdateUnits(bool transfer) {
    try {
        const std::string unitSystem = DisplayUnitSystem();
        const auto label = [&](wxStaticText* text, const char* isoUnit) {
            if (text != nullptr) text->SetLabel(UnitLabel(isoUnit, unitSystem));
        };
        label(m_cationMeqlHeader, "meq/l");
        label(m_anionMeqlHeader, "meq/l");
        label(m_tempUnitLabel, reinterpret_cast<const char*>(u8"°C"));
        if (auto* validator = dynamic_cast<DoubleValidator*>(m_temp->GetValidator())) {
            const DetailData temperature = Settings::GetSetting(m_project->GetModuleType(), "temp.init", "-", "-", "-");
            validator->SetMinValue(UnitSystemManager::FromISO(u8"°C", unitSystem, temperature.GetMinValue()));
            validator->SetMaxValue(UnitSystemManager::FromISO(u8"°C", unitSystem, temperature.GetMaxValue()));
        }
        for (wxStaticText* text : {m_shortTdsUnitLabel, m_tdsUnitLabel, m_co2UnitLabel}) label(text, "mg/l");
        for (wxStaticText* text :
             {m_tssUnitLabel, m_tocUnitLabel, m_feTotalUnitLabel, m_clFreeUnitLabel, m_h2sUnitLabel})
            label(text, "ppm");
        for (wxStaticText* text : {m_shortCondUnitLabel, m_condUnitLabel, m_cond25UnitLabel}) label(text, "uS/cm");
        label(m_turbidityUnitLabel, "NTU");
        if ((m_options & WaterAnalysisOptions::OsmoticPressure) != 0) label(m_osmoticPressureUnitLabel, "kPa");
        if (transfer) RefreshControls();
        m_cationSizer->Layout();
        m_anionSizer->Layout();
        RefitColumns();
    } catch (const std::exception& e) {
        LogException("UpdateUnits", e);
        throw;
    }
}

void WaterAnalysisPanel::PostChange() { events::SendEvent(GetParent(), dvCHANGE_EVENT, -1, 0, wxString()); }
