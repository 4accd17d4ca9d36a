#pragma once
// How much feed water the source delivers: source flow rate and number of
// lines and, unless the host hides them, running time and water volume,
// bound to the project details "project/qbrutto", "project/nlines",
// "project/lz" and "project/wbrutto". Values show in the project's display
// unit system; details keep ISO units. Every committed input lets the module
// recalculate; one that changes a detail also marks the project changed,
// sets its status to 2 and tells the host (dvCHANGE_EVENT, id -1, through
// the parent), while one that changes nothing leaves the mark and the status
// as they were and reports nothing. Showing the panel does not touch the
// project. A missing detail throws out of the constructor. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>

#include <wx/panel.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class DvTextCtrl;
class Project;
class TransferDetail;
class wxStaticText;

class AQUAGUI_EXPORT FeedWaterSpecification : public wxPanel, public DetailContainerWindow {
public:
    /// `project` must not be null and must outlive the panel; `unused` is not read.
    FeedWaterSpecification(Project* project, int unused, wxWindow* parent, int id = wxID_ANY,
                           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                           long style = wxTAB_TRAVERSAL, bool hideVolumeRows = false);
    ~FeedWaterSpecification() override;

    /// The flow rate is not 0 and (volume rows hidden or the volume is not 0),
    /// as last transferred.
    bool Check() const;
    void EnableFlowRate(bool enable);
    /// Re-translates the labels.
    void Localize();
    void Localize(const std::string& unitSystem);
    void TransferDetailsFromWindow();
    void TransferDetailToWindow() override;
    /// Shows the unit texts of `unitSystem`; values are not transferred.
    void UpdateUnit(const std::string& unitSystem) override;

    DvTextCtrl* GetFlowRateCtrl() const { return m_flowRateCtrl; }
    DvTextCtrl* GetRunningTimeCtrl() const { return m_runningTimeCtrl; }
    DvTextCtrl* GetWaterVolumeCtrl() const { return m_waterVolumeCtrl; }
    DvTextCtrl* GetLinesCtrl() const { return m_linesCtrl; }
    wxStaticText* GetFlowRateUnit() const { return m_flowRateUnit; }
    wxStaticText* GetFlowRateLabel() const { return m_flowRateLabel; }
    std::size_t GetTransferCount() const { return m_transfers.size(); }

private:
    DvTextCtrl* MakeInput(const wxSize& size);
    wxStaticText* MakeText(const wxString& text);
    void AddTransfer(const char* key, void* variable, DvTextCtrl* ctrl);
    void OnFieldUpdate(wxCommandEvent& event);
    /// Inputs into the details; a change is marked and reported. True
    /// when a detail changed.
    bool CommitInputs();

    Project* m_project;
    wxStaticText* m_flowRateLabel = nullptr;
    wxStaticText* m_flowRateUnit = nullptr;
    wxStaticText* m_runningTimeLabel = nullptr;
    wxStaticText* m_runningTimeUnit = nullptr;
    wxStaticText* m_waterVolumeLabel = nullptr;
    wxStaticText* m_waterVolumeUnit = nullptr;
    wxStaticText* m_linesLabel = nullptr;
    DvTextCtrl* m_flowRateCtrl = nullptr;
    DvTextCtrl* m_runningTimeCtrl = nullptr;
    DvTextCtrl* m_waterVolumeCtrl = nullptr;
    DvTextCtrl* m_linesCtrl = nullptr;
    double m_flowRate = 0.0;
    double m_runningTime = 0.0;
    double m_waterVolume = 0.0;
    long m_lines = 0;
    bool m_hideVolumeRows = false;
    std::vector<std::unique_ptr<TransferDetail>> m_transfers;
};
