#pragma once
// The plant overview of an ion-exchange module: one drawing (an SvgPanel)
// per graphic that the project names for its current arrangement
// (Project::GetGraphicConfigTypes), read from the catalogue (graphic file and
// text bindings) and loaded from the image archive, its texts showing the
// project's values in the display unit system. The set of drawings is made
// once, when the panel is created; unit-system and language changes update
// the drawings in place.
//
// Abstract: the module library derives the concrete panel, supplies its
// status, its messages and the sizer that arranges the drawings, and calls
// Create() at the end of its constructor. The panel has no input controls
// and edits nothing but what the design calculation run at creation writes.
// GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_modulepanelbase.h>

#include <wx/string.h>

#include <string>
#include <vector>

class Project;
class SvgPanel;
class wxBoxSizer;
class wxSizer;

namespace iex {

class AQUAGUI_EXPORT IEXPlantOverviewPanelImpl : public ModulePanelBase {
public:
    /// `resourcePath`: the folder of the image archive "aquabase.zrc",
    /// ending with its separator; the panel keeps a copy of it. Nothing is
    /// drawn until Create() runs DoCreateControls.
    IEXPlantOverviewPanelImpl(Project* project, wxWindow* parent, const wxString& resourcePath, int id = wxID_ANY,
                              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                              long style = wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL);
    ~IEXPlantOverviewPanelImpl() override;

private:
    // ---- Hooks of the module library -------------------------------------
    /// The panel's active messages.
    virtual std::vector<std::string> DoGetActiveMessages() const = 0;
    /// A new sizer that arranges the drawings; the panel takes it over.
    virtual wxSizer* DoCreateSvgPanelSizer() const = 0;

    // ---- ModulePanelBase --------------------------------------------------
    /// Sets the project's status to GetPanelProjectStatus().
    void DoResetProjectStatus() override;
    /// The content sizer, the drawings, then the design calculation. A
    /// failure while the drawings are made (no catalogue, a missing or
    /// broken drawing) is logged as an error; the drawings made before it
    /// stay, the rest are left out.
    void DoCreateControls() override;
    void DoSetTransferDetails() override {}
    void DoSetValidators() override {}
    void DoBindEvents() override {}
    void DoPrepare() override {}
    /// Every drawing shows the project's display unit system.
    void DoUpdateUnits() override;
    /// Every drawing repaints (its texts are translated when drawn).
    void DoLocalize() override;
    void DoUpdateValues() override {}
    void DoConnectDvTextCtrlsToStatusbar() override {}
    /// The active messages go to the parent.
    void DoSendVisualizeMessageEvent() override;
    bool DoValidate() override { return true; }

    void CreateContentSizer();
    void CreateSVGPanels();
    wxSizer* CreateSvgPanelSizer() const;
    std::vector<std::string> GetActiveMessages() const;

    Project* m_project;
    /// The drawings in the order they were made (child windows, not owned).
    std::vector<SvgPanel*> m_svgPanels;
    wxString m_resourcePath;
    wxBoxSizer* m_contentSizer = nullptr;
};

} // namespace iex
