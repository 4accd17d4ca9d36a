#pragma once
// A small panel with which a mixed-bed module lets the engineer choose the
// regeneration type of the bed and whether neutralisation applies. It writes
// the choices into two project details the module passes in (not owned,
// both required): the type detail holds "parallel", "serial1" (acid first)
// or "serial2" (caustic first); the neutralisation detail a bool.
//
// A plain panel, not a module panel: it is built at once, reads the details
// only then, and its Localize is called by whoever places it. Choosing a
// type writes it and posts dvCHANGE_EVENT (id -1) to the panel; ticking the
// check box writes the detail and the box posts its own dvCHANGE_EVENT.
// A stored type that matches none of the three values (exactly) shows no
// button on until the engineer chooses one. Window ids: the buttons 6100 to
// 6102, the check box 6103. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>

#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

class DetailData;
class DvCheckBox;

class AQUAGUI_EXPORT MBRegenerationType : public wxPanel {
public:
    enum : int {
        kParallelId = 6100,
        kSerialAcidFirstId = 6101,
        kSerialCausticFirstId = 6102,
        kNeutralisationId = 6103,
    };

    /// Builds the controls; the check box starts from the neutralisation
    /// detail. std::invalid_argument without both details.
    MBRegenerationType(DetailData* neutralisation, DetailData* regenerationType, wxWindow* parent, int id = wxID_ANY,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxTAB_TRAVERSAL, const wxString& name = wxPanelNameStr);
    ~MBRegenerationType() override;

    /// The box title, the three labels and the check box's label in the
    /// current language; the unit system is not used.
    void Localize(const std::string& unitSystem);

private:
    void CreateControls();
    void OnTypeChosen(wxCommandEvent& event);
    void OnNeutralisationChanged(wxCommandEvent& event);

    DetailData* m_neutralisation;
    DetailData* m_regenerationType;
    std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>> m_localizableControls;
    DvCheckBox* m_neutralisationBox = nullptr;
};
