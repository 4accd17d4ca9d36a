#include <aquagui/iex/regeneration_mediums.h>

#include "iex/regseq_mediums_grid.h"

#include <aquagui/controls/dv_localizable_controls.h>

#include <aquaproject/iex_project.h>

#include <wx/sizer.h>
#include <wx/statbox.h>

DVRegenerationMediumsSubpanel::DVRegenerationMediumsSubpanel(iex::IEXProject* project, wxWindow* parent, int id,
                                                             const wxPoint& pos, const wxSize& size, long style,
                                                             const wxString& name)
    : ModulePanelBase(project, parent, id, pos, size, style, name), m_project(project) {
    Create();
}

DVRegenerationMediumsSubpanel::~DVRegenerationMediumsSubpanel() = default;

void DVRegenerationMediumsSubpanel::UpdateGrid() {
    if (m_grid == nullptr || m_project == nullptr) return;
    bd::DVRegSeqMediumsGrid::Volumes volumes;
    // The sums of the one component the sequence belongs to; a later sum of
    // the same medium replaces an earlier one.
    for (const MediumSumsData& sum : m_project->GetRegSeqSums(1, 1, 1, 1)) volumes[sum.medium.utf8_string()] = sum.sum;
    m_grid->SetVolumes(volumes);
}

void DVRegenerationMediumsSubpanel::SetProjectStatusValue(int status) { m_statusValue = status; }

long DVRegenerationMediumsSubpanel::GetPanelProjectStatus() const { return m_statusValue; }
void DVRegenerationMediumsSubpanel::DoResetProjectStatus() {}
void DVRegenerationMediumsSubpanel::DoResetMessages() {}
void DVRegenerationMediumsSubpanel::DoSetTransferDetails() {}
void DVRegenerationMediumsSubpanel::DoSetValidators() {}
void DVRegenerationMediumsSubpanel::DoBindEvents() {}
void DVRegenerationMediumsSubpanel::DoPrepare() {}
// The box and the grid follow unit system and language through the base's
// localisable controls.
void DVRegenerationMediumsSubpanel::DoUpdateUnits() {}
void DVRegenerationMediumsSubpanel::DoLocalize() {}
// Nothing to calculate: the panel only shows the module's sums.
void DVRegenerationMediumsSubpanel::DoUpdateValues() {}
void DVRegenerationMediumsSubpanel::DoConnectDvTextCtrlsToStatusbar() {}
void DVRegenerationMediumsSubpanel::DoSendVisualizeMessageEvent() {}
bool DVRegenerationMediumsSubpanel::DoValidate() { return true; }
bool DVRegenerationMediumsSubpanel::DoHasWhatIf() { return false; }

void DVRegenerationMediumsSubpanel::DoCreateControls() {
    auto* box = new DvStaticBoxSizer(wxVERTICAL, this, wxS("Medium volumes"));
    SetSizer(box);
    AddLocalizableControl(box);
    // A child of the box, so that the box's frame and title stay clear.
    m_grid = new bd::DVRegSeqMediumsGrid(box->GetStaticBox(), wxID_ANY, wxString::FromUTF8(m_project->GetModuleType()),
                                         wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxSTATIC_BORDER);
    m_grid->SetMinSize(FromDIP(wxSize(200, 80)));
    AddLocalizableControl(m_grid);
    box->Add(m_grid, wxSizerFlags(1).Expand().Border(wxALL, 3));
    UpdateGrid();
}
