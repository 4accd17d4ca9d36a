// The water-analysis panel's behaviour: the commit that takes the controls
// into the liquid, normalises it by analysis type and lets the module
// recalculate; the analysis types and what switching between them does;
// balancing and free CO2; the default unit; the names of the extra ions; and
// the notifications to the host.
#include <aquagui/water/water_analysis_panel.h>

#include "controls/dv_translate.h"
#include "water/water_analysis_rows.h"

#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/water/co2_calculator.h>

#include <aquaproject/project.h>

#include <aquashared/unitconverter.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/collpane.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/wupdlock.h>

#include <cmath>
#include <utility>

using aquagui_detail::Translate;
using namespace aquagui_detail::water;

namespace {

constexpr double kPureSaltTolerance = 1e-6;

// Restores a flag when the scope ends, also when an exception leaves it.
class FlagRestorer {
public:
    FlagRestorer(bool& flag, bool value) : m_flag(flag), m_saved(flag) { m_flag = value; }
    ~FlagRestorer() { m_flag = m_saved; }
    FlagRestorer(const FlagRestorer&) = delete;
    FlagRestorer& operator=(const FlagRestorer&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

// Puts a text back into a detail when the scope ends, also when an exception
// leaves it.
class BasisRestorer {
public:
    BasisRestorer(DetailData* detail, wxString text) : m_detail(detail), m_text(std::move(text)) {}
    ~BasisRestorer() {
        // The detail took a text just before, so it takes this one too; a
        // destructor must not throw in any case.
        try {
            if (m_detail != nullptr) m_detail->SetValue(m_text);
        } catch (...) {
        }
    }
    BasisRestorer(const BasisRestorer&) = delete;
    BasisRestorer& operator=(const BasisRestorer&) = delete;

private:
    DetailData* m_detail;
    wxString m_text;
};

} // namespace

// ---------------------------------------------------------------------------
// The commit

void WaterAnalysisPanel::SynchronizeProject() {
    try {
        if (m_liquid != 0)
            if (DetailData* blend = m_project->FindDetail(wxS("arrangement/calculate.blend"), -1, -1, -1, -1))
                blend->SetValue(true);
        bool userModified = false;
        TakeControls(userModified);
        const wxString type = LiquidText(wxS("liquid/analysis.type"));
        if (type == wxS("SHORT_TDS"))
            ShortAnalysisTDS();
        else if (type == wxS("SHORT_COND"))
            ShortAnalysisCond();
        else
            NormalizeLiquid();
        m_project->Calculate();
        RefreshControls();
        if (userModified) {
            // The water has been entered: the design has reached at least
            // that stage (showing the panel alone does not say so).
            if (m_project->GetStatus() < 1) m_project->SetStatus(1);
            PostChange();
            Signal();
        }
    } catch (const std::exception& e) {
        LogException("SynchronizeProject", e);
        throw;
    }
}

void WaterAnalysisPanel::SignalChanges() {
    wxCommandEvent notification(wxEVT_BUTTON, kNotificationId);
    notification.SetEventObject(this);
    notification.SetExtraLong(m_fullAnalysisRadio->GetValue() ? 1 : 0);
    GetEventHandler()->ProcessEvent(notification);
}

void WaterAnalysisPanel::Signal() {
    m_changed = true;
    SignalChanges();
}

void WaterAnalysisPanel::NotifyType() { SignalChanges(); }

void WaterAnalysisPanel::UpdateAnalysis() {
    SynchronizeProject();
    CheckAnalysisType();
}

// ---------------------------------------------------------------------------
// Normalisation

void WaterAnalysisPanel::NormalizeLiquid() {
    try {
        m_project->NormalizeIons(m_liquid, m_extended);
        // An extra ion without a name is no ion: the model only clears the
        // value as entered, so its meq/l and mg/l go here, or it would still
        // count in the sums, the balance and the TDS.
        for (const char* ion : {"x1", "x2", "y1", "y2"})
            if (const DetailData* name = LiquidDetail(Key(ion, ".name"));
                name != nullptr && TrimmedRight(name->GetStringValue()).empty())
                NormalizeIon(wxString::FromUTF8(ion), true);
        if (m_isCP) CalculateAlkalization();
    } catch (const std::exception& e) {
        LogException("NormalizeLiquid", e);
        throw;
    }
}

void WaterAnalysisPanel::ShortAnalysisTDS() {
    try {
        {
            // Carbonate, free CO2, H+ and OH- stay as they are.
            FlagRestorer notExtended(m_extended, false);
            NormalizeLiquid();
        }
        TransferDetailsToWindow();
    } catch (const std::exception& e) {
        LogException("ShortAnalysisTDS", e);
        throw;
    }
}

void WaterAnalysisPanel::ShortAnalysisCond() {
    FlagRestorer notExtended(m_extended, false);
    NormalizeLiquid();
}

void WaterAnalysisPanel::NormalizeIon(const wxString& ion, bool checkName) {
    try {
        const wxString key = wxS("liquid/") + ion;
        wxString name;
        bool reset = false;
        if (checkName) {
            // Without a name detail nothing entered is thrown away.
            if (const DetailData* nameDetail = LiquidDetail(key + wxS(".name"))) {
                name = nameDetail->GetStringValue();
                reset = TrimmedRight(name).empty();
            }
        }
        const auto set = [this, &key](const char* suffix, double value) {
            if (DetailData* d = LiquidDetail(key + wxString::FromUTF8(suffix))) d->SetValue(value);
        };
        if (reset) {
            set(".orig", 0.0);
            set(".meql", 0.0);
            set(".mgl", 0.0);
            return;
        }
        const UnitConverter& converter = UnitConverter::Instance();
        const std::string ionName = ion.utf8_string();
        const double meql =
            converter.ToMeql(LiquidDouble(key + wxS(".orig")), ionName, LiquidText(key + wxS(".unit")).utf8_string());
        std::string weightOf = ionName;
        if (ion.StartsWith(wxS("x")))
            weightOf = checkName && name.Lower() == wxS("nh4") ? "nh4" : "na";
        else if (ion.StartsWith(wxS("y")))
            weightOf = "cl";
        set(".meql", meql);
        set(".mgl", converter.MeqlToMgl(meql, weightOf));
    } catch (const std::exception& e) {
        LogException("NormalizeIon", e);
        throw;
    }
}

void WaterAnalysisPanel::CalculateAlkalization() {
    try {
        DetailData* type = m_project->FindDetail(wxS("liquid/alk.type"), -1, -1, -1, -1);
        const wxString remembered = type != nullptr ? type->GetStringValue() : wxString();
        if (type != nullptr) type->SetValue(wxString(wxS("ph")));
        {
            // The basis the user chose comes back even when the dose fails.
            const BasisRestorer restore(type, remembered);
            AlkalizeSilently();
        }
        m_project->NormalizeIon(wxS("h.plus"), m_liquid, false);
        m_project->NormalizeIon(wxS("oh.minus"), m_liquid, false);
    } catch (const std::exception& e) {
        LogException("CalculateAlkalization", e);
        throw;
    }
}

double WaterAnalysisPanel::ReversePolarizationEffect(double conductivity) {
    const double x = conductivity;
    if (x == 0.0) return 0.0;
    const double k = 0.075 / std::log(10.0);
    double y = x;
    double next = y;
    for (int step = 0; step < 20; ++step) {
        const double g = 1.0783 - 0.075 * std::log10(y);
        next = y - (g * y - x) / (g - k);
        if (std::fabs(next - y) <= 1e-6) break;
        y = next;
    }
    return next;
}

// ---------------------------------------------------------------------------
// Analysis types

void WaterAnalysisPanel::CheckAnalysisType() {
    try {
        const wxString type = LiquidText(wxS("liquid/analysis.type"));
        m_fullAnalysis = type == wxS("FULL");
        if (m_fullAnalysis) {
            m_fullAnalysisRadio->SetValue(true);
            // A short analysis describes a sodium chloride water; only such a
            // water can be switched to one without losing ions.
            const bool pureSalt =
                std::fabs(LiquidDouble(wxS("liquid/na.meql")) - LiquidDouble(wxS("liquid/sum.c.meql"))) <
                    kPureSaltTolerance &&
                std::fabs(LiquidDouble(wxS("liquid/cl.meql")) - LiquidDouble(wxS("liquid/sum.a.meql"))) <
                    kPureSaltTolerance &&
                LiquidDouble(wxS("liquid/sio2.meql")) < kPureSaltTolerance &&
                LiquidDouble(wxS("liquid/b.meql")) < kPureSaltTolerance;
            m_shortTdsRadio->Enable(pureSalt);
            m_shortCondRadio->Enable(pureSalt);
            m_shortTdsInput->Disable();
            m_shortTdsUnitLabel->Disable();
            m_shortCondInput->Disable();
            m_shortCondUnitLabel->Disable();
        } else {
            m_fullAnalysisRadio->Enable();
            m_shortTdsRadio->Enable();
            m_shortCondRadio->Enable();
            const bool tds = type == wxS("SHORT_TDS");
            (tds ? m_shortTdsRadio : m_shortCondRadio)->SetValue(true);
            m_shortTdsInput->Enable(tds);
            m_shortTdsUnitLabel->Enable(tds);
            m_shortCondInput->Enable(!tds);
            m_shortCondUnitLabel->Enable(!tds);
        }

        const bool full = m_fullAnalysis;
        m_defaultUnitButton->Enable(full && m_defaultUnitButtonEnabled);
        for (size_t i = 0; i < m_ions.size(); ++i) {
            IonRow& row = m_ions[i];
            if (row.orig == nullptr) continue;
            const std::string key = row.key;
            bool enable = full;
            if (key == "nh4") {
                enable = full && !m_isCP;
            } else if (row.name != nullptr) {
                row.name->Enable(full);
                enable = full && !LiquidText(Key(row.key, ".name")).empty();
            } else if (key == "h.plus" || key == "oh.minus") {
                enable = full && m_extended && !m_isCP;
            } else if (key == "co3") {
                enable = full && m_extended;
            }
            row.orig->Enable(enable);
            row.unit->Enable(enable);
        }
        const bool co2 = full && m_extended && !LiquidBool(wxS("liquid/calculate.co2"));
        m_co2Orig->Enable(co2);
        m_co2Unit->Enable(co2);
    } catch (const std::exception& e) {
        LogException("CheckAnalysisType", e);
        throw;
    }
}

void WaterAnalysisPanel::CommitAnalysisType() {
    // The controls show the new details first: the commit takes them back.
    RefreshControls();
    SynchronizeProject();
    // Switching the type is a change of the analysis whether or not a value
    // moved.
    m_project->SetChanged(true);
    PostChange();
    Signal();
    CheckAnalysisType();
}

void WaterAnalysisPanel::OnAnalysisFullSelected(wxCommandEvent&) {
    try {
        if (DetailData* type = LiquidDetail(wxS("liquid/analysis.type"))) type->SetValue(wxString(wxS("FULL")));
        m_fullAnalysis = true;
        if (m_extended) InitializeExtended();
        CommitAnalysisType();
    } catch (const std::exception& e) {
        LogException("OnAnalysisFullSelected", e);
    }
}

void WaterAnalysisPanel::OnAnalysisShortTdsSelected(wxCommandEvent&) {
    try {
        if (DetailData* type = LiquidDetail(wxS("liquid/analysis.type"))) type->SetValue(wxString(wxS("SHORT_TDS")));
        m_fullAnalysis = false;
        if (DetailData* tds = LiquidDetail(wxS("liquid/tds.short"))) tds->SetValue(LiquidDouble(wxS("liquid/tds")));
        CommitAnalysisType();
    } catch (const std::exception& e) {
        LogException("OnAnalysisShortTdsSelected", e);
    }
}

void WaterAnalysisPanel::OnAnalysisShortCondSelected(wxCommandEvent&) {
    try {
        if (DetailData* type = LiquidDetail(wxS("liquid/analysis.type"))) type->SetValue(wxString(wxS("SHORT_COND")));
        m_fullAnalysis = false;
        if (DetailData* cond = LiquidDetail(wxS("liquid/cond.short"))) cond->SetValue(LiquidDouble(wxS("liquid/cond")));
        CommitAnalysisType();
    } catch (const std::exception& e) {
        LogException("OnAnalysisShortCondSelected", e);
    }
}

void WaterAnalysisPanel::OnShortTDSChanged(wxCommandEvent&) {
    try {
        bool userModified = false;
        if (TakeControls(userModified)) PostChange();
        ShortAnalysisTDS();
        SynchronizeProject();
        SynchronizeProject();
        CheckAnalysisType();
        if (userModified) Signal();
        RefreshControls();
    } catch (const std::exception& e) {
        LogException("OnShortTDSChanged", e);
    }
}

void WaterAnalysisPanel::OnShortCondChanged(wxCommandEvent&) {
    try {
        bool userModified = false;
        if (TakeControls(userModified)) PostChange();
        ShortAnalysisCond();
        SynchronizeProject();
        if (userModified) Signal();
        RefreshControls();
    } catch (const std::exception& e) {
        LogException("OnShortCondChanged", e);
    }
}

// ---------------------------------------------------------------------------
// Field updates

void WaterAnalysisPanel::OnFieldUpdate(wxCommandEvent&) {
    // Not passed on: the table's handlers of the same control must not
    // commit a second time.
    try {
        SynchronizeProject();
        CheckAnalysisType();
    } catch (const std::exception& e) {
        LogException("OnFieldUpdate", e);
    }
}

void WaterAnalysisPanel::OnTemparatureUnitChanged(wxCommandEvent& event) {
    try {
        UpdateTempOrigCtrlValidatorLimits(event.GetString());
        // The number as entered is read in the chosen unit. Outside that
        // unit's limits it goes onto the limit it broke at once, so the
        // commit stores what the field shows and no calculation ever sees
        // it outside; a later commit then finds nothing to change.
        wxString hint;
        int field = 0;
        const bool clamped = KeepTemperatureWithinLimits(hint, field);
        SynchronizeProject();
        // Said after the commit, whose refresh lets a field with the focus
        // write its own hints.
        if (wxStatusBar* statusBar = clamped ? GetTopLevelStatusBar() : nullptr) {
            for (int i = 0; i < 2 && i < statusBar->GetFieldsCount(); ++i)
                statusBar->wxStatusBarBase::SetStatusText(i == field ? hint : wxString(), i);
        }
    } catch (const std::exception& e) {
        LogException("OnTemparatureUnitChanged", e);
    }
}

void WaterAnalysisPanel::OnCollPaneChanged(wxCollapsiblePaneEvent& event) {
    wxWindowUpdateLocker freeze(this);
    // The pane keeps the window's size: the panel asks its parent for the
    // room the opened or closed grids take.
    m_mainSizer->SetSizeHints(this);
    Layout();
    if (GetParent() != nullptr) GetParent()->Layout();
    event.Skip();
}

// ---------------------------------------------------------------------------
// Balancing and free CO2

void WaterAnalysisPanel::SwitchChanged(const wxString& key, bool checked, bool alsoPh, bool signal) {
    DetailData* detail = LiquidDetail(key);
    if (detail == nullptr || detail->GetBoolValue() == checked) return;
    detail->SetValue(checked);
    if (key == wxS("liquid/balance.auto")) m_balanceAuto = checked;
    if (key == wxS("liquid/balance.ph") || alsoPh) {
        m_balancePH = checked;
        if (DetailData* ph = LiquidDetail(wxS("liquid/balance.ph"))) ph->SetValue(checked);
        m_balancePHCheck->SetValue(checked);
    }
    m_project->SetChanged(true);
    PostChange();
    EnableInputFields();
    SynchronizeProject();
    CheckAnalysisType();
    if (signal) Signal();
}

void WaterAnalysisPanel::OnBalanceAutoClick(wxCommandEvent& event) {
    try {
        SwitchChanged(wxS("liquid/balance.auto"), event.IsChecked(), true, true);
    } catch (const std::exception& e) {
        LogException("OnBalanceAutoClick", e);
    }
}

void WaterAnalysisPanel::OnBalancePHClick(wxCommandEvent& event) {
    try {
        SwitchChanged(wxS("liquid/balance.ph"), event.IsChecked(), false, true);
    } catch (const std::exception& e) {
        LogException("OnBalancePHClick", e);
    }
}

void WaterAnalysisPanel::OnCalculateCO2Click(wxCommandEvent& event) {
    try {
        SwitchChanged(wxS("liquid/calculate.co2"), event.IsChecked(), false, false);
    } catch (const std::exception& e) {
        LogException("OnCalculateCO2Click", e);
    }
}

void WaterAnalysisPanel::OnCO2CalculatorClick(wxCommandEvent&) {
    try {
        dvCO2CalculatorDialog dialog(m_project, m_liquid, this, wxID_ANY, Translate(wxS("CO2 Calculator")),
                                     wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, wxS("CO2 Calculator"));
        if (dialog.ShowModal() == wxID_OK) {
            TransferDetailsToWindow();
            SynchronizeProject();
            CheckAnalysisType();
            SignalChanges();
        } else {
            // The dialog put the liquid back and recalculated it.
            TransferDetailsToWindow();
            CheckAnalysisType();
        }
    } catch (const std::exception& e) {
        if (m_project != nullptr)
            m_project->Log(std::string("Exception in WaterAnalysisPanel::OnCO2CalculatorClick: ") + e.what());
    }
}

void WaterAnalysisPanel::OnAlkalizationClick(wxCommandEvent&) {
    try {
        if (!AlkalizeInteractively()) return;
        RefreshControls();
        SynchronizeProject();
        CheckAnalysisType();
        SignalChanges();
    } catch (const std::exception& e) {
        LogException("OnAlkalizationClick", e);
    }
}

// ---------------------------------------------------------------------------
// Default unit

void WaterAnalysisPanel::OnDefaultUnitClicked(wxCommandEvent&) {
    try {
        IonRow* sodium = FindRow(wxS("na"));
        wxString unit = sodium->unit->GetStringSelection();
        if (unit.empty()) unit = wxS("meq/l");
        for (IonRow& row : m_ions) {
            const std::string key = row.key;
            if (row.unit == nullptr || key == "na" || key == "h.plus" || key == "oh.minus") continue;
            int index = row.unit->FindString(unit, true);
            if (index == wxNOT_FOUND) index = row.unit->FindString(wxS("meq/l"), true);
            row.unit->SetSelection(index);
        }
        // The commit recalculates, so sums and summary follow the new units.
        SynchronizeProject();
        CheckAnalysisType();
    } catch (const std::exception& e) {
        LogException("OnDefaultUnitClicked", e);
    }
}

// ---------------------------------------------------------------------------
// Names of the extra ions

WaterAnalysisPanel::IonRow* WaterAnalysisPanel::ExtraRowOfId(int id) {
    const int index = id % 10;
    if (index < 0 || index > 3) return nullptr;
    static constexpr const char* kExtra[] = {"x1", "x2", "y1", "y2"};
    IonRow* row = FindRow(wxString::FromUTF8(kExtra[index]));
    return row != nullptr && row->name != nullptr ? row : nullptr;
}

void WaterAnalysisPanel::ResetNamedIonIfBlank(IonRow& row) {
    // Only a name taken away leaves values to reset: a field left blank as
    // it was stored changes nothing, and a cleared field the user leaves was
    // committed by its validator already.
    if (!TrimmedRight(row.name->GetValue()).empty() || TrimmedRight(LiquidText(Key(row.key, ".name"))).empty()) return;
    // The commit writes the empty name, resets the ion's values (the
    // normalisation of an unnamed extra ion) and recalculates the sums.
    SynchronizeProject();
    CheckAnalysisType();
}

void WaterAnalysisPanel::OnNameUpdate(wxUpdateUIEvent& event) {
    try {
        IonRow* row = ExtraRowOfId(event.GetId());
        if (row == nullptr || m_project == nullptr) return;
        const bool named = !TrimmedRight(row->name->GetValue()).empty();
        event.Enable(m_fullAnalysis && named);
        if (!named) ResetNamedIonIfBlank(*row);
    } catch (const std::exception& e) {
        LogException("OnNameUpdate", e);
    }
}

void WaterAnalysisPanel::OnFocusLost(wxFocusEvent& event) {
    event.Skip();
    // A field loses the focus also when its window is being closed: there is
    // nobody left to commit to.
    if (IsBeingDeleted()) return;
    try {
        const int id = event.GetId();
        if (id < kFirstNameId || id > kFirstNameId + 3) return;
        if (IonRow* row = ExtraRowOfId(id)) ResetNamedIonIfBlank(*row);
    } catch (const std::exception& e) {
        LogException("OnFocusLost", e);
    }
}

void WaterAnalysisPanel::OnNameChange(wxCommandEvent& event) {
    try {
        IonRow* row = ExtraRowOfId(event.GetId());
        if (row == nullptr) {
            event.Skip();
            return;
        }
        if (row->name->IsModified()) ResetNamedIonIfBlank(*row);
    } catch (const std::exception& e) {
        LogException("OnNameChange", e);
    }
}

// ---------------------------------------------------------------------------
// H+, OH- and pH: given free acid or base decides the pH, and only one of
// the two can be given.

void WaterAnalysisPanel::OnHPlusUpdate(wxUpdateUIEvent& event) {
    if (!m_fullAnalysis || !m_extended || m_isCP) return;
    event.Enable(FindRow(wxS("oh.minus"))->meqlValue <= 0.0);
}

void WaterAnalysisPanel::OnOhMinusUpdate(wxUpdateUIEvent& event) {
    if (!m_fullAnalysis || !m_extended || m_isCP) return;
    event.Enable(FindRow(wxS("h.plus"))->meqlValue <= 0.0);
}

void WaterAnalysisPanel::OnPhUpdate(wxUpdateUIEvent& event) {
    if (!m_fullAnalysis || !m_extended || m_isCP) return;
    event.Enable(FindRow(wxS("h.plus"))->meqlValue <= 0.0 && FindRow(wxS("oh.minus"))->meqlValue <= 0.0);
}

// ---------------------------------------------------------------------------
// Event table

// clang-format off
wxBEGIN_EVENT_TABLE(WaterAnalysisPanel, DvPanel)
    EVT_RADIOBUTTON(WaterAnalysisPanel::kFullAnalysisId, WaterAnalysisPanel::OnAnalysisFullSelected)
    EVT_RADIOBUTTON(WaterAnalysisPanel::kShortTdsId, WaterAnalysisPanel::OnAnalysisShortTdsSelected)
    EVT_RADIOBUTTON(WaterAnalysisPanel::kShortCondId, WaterAnalysisPanel::OnAnalysisShortCondSelected)
    EVT_UPDATE_UI(WaterAnalysisPanel::kFirstInputId, WaterAnalysisPanel::OnNameUpdate)
    EVT_UPDATE_UI(WaterAnalysisPanel::kFirstInputId + 1, WaterAnalysisPanel::OnNameUpdate)
    EVT_UPDATE_UI(WaterAnalysisPanel::kFirstInputId + 2, WaterAnalysisPanel::OnNameUpdate)
    EVT_UPDATE_UI(WaterAnalysisPanel::kFirstInputId + 3, WaterAnalysisPanel::OnNameUpdate)
    EVT_UPDATE_UI(WaterAnalysisPanel::kFirstUnitId, WaterAnalysisPanel::OnNameUpdate)
    EVT_UPDATE_UI(WaterAnalysisPanel::kFirstUnitId + 1, WaterAnalysisPanel::OnNameUpdate)
    EVT_UPDATE_UI(WaterAnalysisPanel::kFirstUnitId + 2, WaterAnalysisPanel::OnNameUpdate)
    EVT_UPDATE_UI(WaterAnalysisPanel::kFirstUnitId + 3, WaterAnalysisPanel::OnNameUpdate)
    EVT_UPDATE_UI(WaterAnalysisPanel::kHPlusInputId, WaterAnalysisPanel::OnHPlusUpdate)
    EVT_UPDATE_UI(WaterAnalysisPanel::kHPlusUnitId, WaterAnalysisPanel::OnHPlusUpdate)
    EVT_UPDATE_UI(WaterAnalysisPanel::kOhMinusInputId, WaterAnalysisPanel::OnOhMinusUpdate)
    EVT_UPDATE_UI(WaterAnalysisPanel::kOhMinusUnitId, WaterAnalysisPanel::OnOhMinusUpdate)
    EVT_UPDATE_UI(WaterAnalysisPanel::kPhId, WaterAnalysisPanel::OnPhUpdate)
    EVT_TEXT_ENTER(WaterAnalysisPanel::kFirstNameId, WaterAnalysisPanel::OnFieldUpdate)
    EVT_TEXT_ENTER(WaterAnalysisPanel::kFirstNameId + 1, WaterAnalysisPanel::OnFieldUpdate)
    EVT_TEXT_ENTER(WaterAnalysisPanel::kFirstNameId + 2, WaterAnalysisPanel::OnFieldUpdate)
    EVT_TEXT_ENTER(WaterAnalysisPanel::kFirstNameId + 3, WaterAnalysisPanel::OnFieldUpdate)
    EVT_TEXT_ENTER(WaterAnalysisPanel::kShortTdsInputId, WaterAnalysisPanel::OnShortTDSChanged)
    EVT_TEXT_ENTER(WaterAnalysisPanel::kShortCondInputId, WaterAnalysisPanel::OnShortCondChanged)
    EVT_CHECKBOX(WaterAnalysisPanel::kCalculateCo2Id, WaterAnalysisPanel::OnCalculateCO2Click)
    EVT_CHECKBOX(WaterAnalysisPanel::kBalanceAutoId, WaterAnalysisPanel::OnBalanceAutoClick)
    EVT_CHECKBOX(WaterAnalysisPanel::kBalancePhId, WaterAnalysisPanel::OnBalancePHClick)
    EVT_BUTTON(WaterAnalysisPanel::kAlkalizeId, WaterAnalysisPanel::OnAlkalizationClick)
    EVT_BUTTON(WaterAnalysisPanel::kCo2CalculatorId, WaterAnalysisPanel::OnCO2CalculatorClick)
wxEND_EVENT_TABLE()
    // clang-format on
