#pragma once
// The stand-in for an input panel that the current configuration does not
// have: one centred sentence. Unit-system and language changes leave it as
// it is (the sentence stays in the language it was made in).
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_panel.h>

class DvStaticText;
class Project;

class AQUAGUI_EXPORT PanelNotExist : public DvPanel {
public:
    /// The project and the text are not used.
    PanelNotExist(Project* project, wxWindow* parent, int id, const wxString& text,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxTAB_TRAVERSAL);
    ~PanelNotExist() override;

    void UpdateUnits(bool transfer) override;

    DvStaticText* GetMessage() const { return m_message; }

private:
    DvStaticText* m_message = nullptr;
};
