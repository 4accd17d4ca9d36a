#pragma once
// The module panel that shows, for one step of an ion-exchange design, the
// net production of each waste-water entry the module names (net capacity in
// m3 and net flow rate in m3/h), the ion composition of the step's waste
// water (cations and anions, as amount in eq and as concentration in meq/l),
// whether neutralisation applies, and the consumption of each regenerant of
// the step. Every value is a project detail the module's calculation fills;
// the panel only shows them, in read-only fields that follow the unit system
// and the language. Its rows and columns are fixed when it is built.
//
// The composition fields show the step's details ("step/m.th", "step/c.th",
// ...), the regenerant rows those of step components 1 and (with two
// regenerants) 2 ("stepcomp/rm", "stepcomp/m.neutral", ...). A detail the
// project lacks leaves its field empty (the project logs the key); a step or
// component the project lacks makes the constructor fail with the project's
// range error. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_modulepanelbase.h>

#include <vector>

class DetailData;
class Project;
class wxFlexGridSizer;
class wxSizer;
class wxSizerFlags;

/// One waste-water entry: its column heading (untranslated) and the details
/// of its net capacity and net flow rate (not owned; null shows nothing).
struct WasteData {
    wxString caption;
    DetailData* capacity = nullptr;
    DetailData* flowRate = nullptr;
};

/// Whether the step has a second regenerant: only kTwoRegenerants (0) adds
/// its row.
enum TwoRegenerants : int {
    kTwoRegenerants = 0,
    kOneRegenerant = 1,
};

class AQUAGUI_EXPORT DvWasteWaterAndComposition : public ModulePanelBase {
public:
    /// Builds the whole panel for step `step` of the project (required, it
    /// outlives the panel). `compositionTitle` is untranslated.
    DvWasteWaterAndComposition(Project* project, wxWindow* parent, const std::vector<WasteData>& entries,
                               const wxString& compositionTitle, int step, TwoRegenerants regenerants,
                               int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL,
                               const wxString& name = wxPanelNameStr);
    ~DvWasteWaterAndComposition() override;

private:
    long GetPanelProjectStatus() const override;
    void DoResetProjectStatus() override;
    void DoResetMessages() override;
    void DoCreateControls() override;
    void DoSetTransferDetails() override;
    void DoSetValidators() override;
    void DoBindEvents() override;
    void DoPrepare() override;
    void DoUpdateUnits() override;
    void DoLocalize() override;
    void DoConnectDvTextCtrlsToStatusbar() override;
    void DoSendVisualizeMessageEvent() override;
    bool DoValidate() override;
    bool DoHasWhatIf() override;

    void CreateVolumeBox(wxSizer* panelSizer);
    void CreateCompositionBox(wxSizer* panelSizer);
    wxFlexGridSizer* CreateIonGrid(const wxString& heading, const char* const (*rows)[3], std::size_t count);
    wxFlexGridSizer* CreateRegenerantGrid();
    void AddLabel(wxSizer* sizer, const wxString& text, const wxSizerFlags& flags, bool heading = false);
    void AddUnit(wxSizer* sizer, const wxString& unit);
    void AddField(wxSizer* sizer, DetailData* detail, int width, const wxSizerFlags& flags);
    DetailData* StepDetail(const char* key, int component) const;

    std::vector<WasteData> m_entries;
    Project* m_project;
    wxString m_compositionTitle;
    int m_step;
    TwoRegenerants m_regenerants;
};
