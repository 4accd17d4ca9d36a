#pragma once
// A read-only module panel listing the media a regeneration sequence uses
// and the volume of each: the sums the module's calculation stored for the
// first component (step, filter, compartment and component 1). One row per
// medium, ordered by medium id, in a box titled "Medium volumes"; the medium
// shows by its catalogue label, the volume in the display unit system.
//
// The panel reads the sums when it is built and on UpdateGrid, nothing
// else; it takes no input and posts nothing. Failures of reading the sums or
// the labels pass to the caller of the constructor or of UpdateGrid. Its
// status value starts at 0 (the base's own), so that building the panel never
// touches the project's status. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_modulepanelbase.h>

namespace iex {
class IEXProject;
}
namespace bd {
class DVRegSeqMediumsGrid;
}

class AQUAGUI_EXPORT DVRegenerationMediumsSubpanel : public ModulePanelBase {
public:
    /// Builds the panel and fills the grid. The project is required and
    /// outlives the panel.
    DVRegenerationMediumsSubpanel(iex::IEXProject* project, wxWindow* parent, int id = wxID_ANY,
                                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                  long style = wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL,
                                  const wxString& name = wxPanelNameStr);
    ~DVRegenerationMediumsSubpanel() override;

    /// Reads the sums from the project again and refills the grid.
    void UpdateGrid();
    /// The project status the panel stands for from now on.
    void SetProjectStatusValue(int status);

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
    void DoUpdateValues() override;
    void DoConnectDvTextCtrlsToStatusbar() override;
    void DoSendVisualizeMessageEvent() override;
    bool DoValidate() override;
    bool DoHasWhatIf() override;

    iex::IEXProject* m_project;
    bd::DVRegSeqMediumsGrid* m_grid = nullptr;
    int m_statusValue = 0;
};
