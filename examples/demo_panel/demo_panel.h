#pragma once
// A demonstration of the module panel base with the controls a calculation
// module places on its panels, on a small project of its own: a feed with
// flow, pressure and temperature (numeric fields bound through the panel's
// transfers, limits from the details), a recovery and the permeate flow the
// calculation gives, a silica content with a choice of units, a membrane
// type and a pretreatment to choose, cleaning check boxes (one enabling the
// other), an option check box, a start date and a lock button.
//
// The example host shows it, the GUI tests drive it and the benchmarks time
// it; all three use this one copy.
#include <aquagui/controls/dv_checkbox.h>
#include <aquagui/controls/dv_choice.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_modulepanelbase.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_unit_choice_input.h>

#include <aquaproject/logger.h>
#include <aquaproject/project.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace demo {

/// Keys of the project's details ("class/name").
namespace keys {
inline const wxString kFeedFlow = wxS("design/feed.flow");
inline const wxString kFeedPressure = wxS("design/feed.pressure");
inline const wxString kFeedTemperature = wxS("design/feed.temp");
inline const wxString kRecovery = wxS("design/recovery");
inline const wxString kPermeateFlow = wxS("design/permeate.flow");
inline const wxString kSilica = wxS("design/silica");
inline const wxString kSilicaUnit = wxS("design/silica.unit");
inline const wxString kMembrane = wxS("design/membrane");
inline const wxString kPretreatment = wxS("design/pretreatment");
inline const wxString kCleaning = wxS("design/cleaning");
inline const wxString kAcidCleaning = wxS("design/cleaning.acid");
inline const wxString kAntiscalant = wxS("design/antiscalant");
inline const wxString kStartDate = wxS("design/start.date");
inline const wxString kLocked = wxS("design/locked");
} // namespace keys

/// A logger that drops every message (the demonstration has no log).
class SilentLogger : public ILogger {
public:
    void Log(const std::string&, const LogLocation&) override {}
};

/// The project the demonstration panel edits: module type "DEMO", display
/// unit system "iso", the details above with ISO values and limits, status
/// 0. Its calculation gives the permeate flow (feed flow x recovery / 100)
/// and throws std::runtime_error while FailCalculation is set.
class DemoProject : public Project {
public:
    explicit DemoProject(const LoggerRef& logger);

    void Create() override {}
    void Init() override {}
    void Calculate() override;

    /// The project-level detail of that key (it must exist).
    DetailData& Detail(const wxString& key);
    int Calculations() const { return m_calculations; }
    void FailCalculation(bool fail) { m_failCalculation = fail; }

private:
    int m_calculations = 0;
    bool m_failCalculation = false;
};

/// The demonstration panel; the project's status while it is edited is 2.
/// A recovery above 85 % gives one message.
class DemoModulePanel : public ModulePanelBase {
public:
    static constexpr long kPanelStatus = 2;
    enum Ids : int {
        kFlowId = 7101,
        kPressureId,
        kTemperatureId,
        kRecoveryId,
        kPermeateId,
        kSilicaId,
        kMembraneId,
        kPretreatmentId,
        kCleaningId,
        kAcidId,
        kAntiscalantId,
        kStartDateId,
        kLockedId,
        kCalculateId,
    };

    /// Builds the panel and shows the project (which it does not change).
    DemoModulePanel(DemoProject* project, wxWindow* parent);
    ~DemoModulePanel() override;

    // What the tests look at.
    DvTextCtrl* FlowCtrl() const { return m_flowCtrl; }
    DvTextCtrl* PressureCtrl() const { return m_pressureCtrl; }
    DvTextCtrl* TemperatureCtrl() const { return m_temperatureCtrl; }
    DvTextCtrl* RecoveryCtrl() const { return m_recoveryCtrl; }
    DvTextCtrl* PermeateCtrl() const { return m_permeateCtrl; }
    InputCombinationUnitChoice* Silica() const { return m_silica.get(); }
    dvChoice* MembraneChoice() const { return m_membrane; }
    dvChoiceAdv* PretreatmentChoice() const { return m_pretreatment; }
    DvEnablingGroup* CleaningBox() const { return m_cleaning; }
    DvCheckBox* AcidBox() const { return m_acid; }
    DvOptionCheckBox* AntiscalantBox() const { return m_antiscalant; }
    DvDatePickerCtrl* StartDatePicker() const { return m_startDate; }
    TwoStateBitmapButton* LockButton() const { return m_lock; }
    DvStaticText* FlowLabel() const { return m_flowLabel; }
    DvStaticBoxSizer* FeedBox() const { return m_feedBox; }
    int StatusResets() const { return m_statusResets; }
    const std::vector<std::string>& Messages() const { return m_messages; }

    // The life cycle's public entry points, for the tests and the host.
    using ModulePanelBase::RecreatePanel;
    using ModulePanelBase::SynchronizeProject;

private:
    long GetPanelProjectStatus() const override { return kPanelStatus; }
    void DoResetProjectStatus() override { ++m_statusResets; }
    void DoResetMessages() override { m_messages.clear(); }
    void DoCreateControls() override;
    void DoSetTransferDetails() override;
    void DoSetValidators() override;
    void DoBindEvents() override;
    void DoPrepare() override {}
    void DoUpdateUnits() override {}
    void DoLocalize() override {}
    void DoConnectDvTextCtrlsToStatusbar() override;
    void DoSendVisualizeMessageEvent() override;
    void DoUpdateValidators() override;

    DvTextCtrl* AddNumberRow(wxSizer* grid, const wxString& label, int id, const wxString& isoUnit, bool input);

    DemoProject* m_demoProject;
    double m_flow = 0.0;
    double m_pressure = 0.0;
    double m_temperature = 0.0;
    double m_recovery = 0.0;
    double m_permeate = 0.0;
    DvTextCtrl* m_flowCtrl = nullptr;
    DvTextCtrl* m_pressureCtrl = nullptr;
    DvTextCtrl* m_temperatureCtrl = nullptr;
    DvTextCtrl* m_recoveryCtrl = nullptr;
    DvTextCtrl* m_permeateCtrl = nullptr;
    std::unique_ptr<InputCombinationUnitChoice> m_silica;
    dvChoice* m_membrane = nullptr;
    dvChoiceAdv* m_pretreatment = nullptr;
    DvEnablingGroup* m_cleaning = nullptr;
    DvCheckBox* m_acid = nullptr;
    DvOptionCheckBox* m_antiscalant = nullptr;
    DvDatePickerCtrl* m_startDate = nullptr;
    TwoStateBitmapButton* m_lock = nullptr;
    DvStaticText* m_flowLabel = nullptr;
    DvStaticBoxSizer* m_feedBox = nullptr;
    int m_statusResets = 0;
    std::vector<std::string> m_messages;
};

/// Saves what `window` shows on the screen as a PNG, read from the screen: a
/// frame with its menu bar, tool bar and status bar (without the window
/// manager's title bar). What covers the window is in the picture too. False
/// when nothing of it is on the screen or the file could not be written.
bool SaveScreenshot(wxWindow* window, const std::filesystem::path& file);

} // namespace demo
