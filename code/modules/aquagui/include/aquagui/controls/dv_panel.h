#pragma once
// Base of the panels that are not module input panels (water analysis, cost
// estimate, the placeholder of a missing configuration). It listens to the
// host's unit-system and language events on itself and does not pass them
// on; a std::exception out of their handlers is logged ("Exception in  DvPanel::"
// + handler + ": " + text, at error level) and goes no further.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_transfer_detail.h>

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

class wxStatusBar;

class AQUAGUI_EXPORT DvPanel : public wxPanel {
public:
    /// For creation in two steps (wxPanel::Create); binds the events already.
    DvPanel();
    DvPanel(wxWindow* parent, int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL, const wxString& name = wxPanelNameStr);
    ~DvPanel() override;

    /// dvCHANGEUNITSYSTEM_EVENT: by default UpdateUnits(true).
    virtual void OnChangeUnitSystem(wxCommandEvent& event);
    virtual void SetStatusBar(wxStatusBar* statusBar);
    virtual void TransferDetailsToWindow();
    /// Shows the units of the project's display unit system; `transfer`
    /// moves the details into the controls again.
    virtual void UpdateUnits(bool transfer) = 0;
    /// Re-translates the panel's texts (dvLOCALIZE_EVENT).
    virtual void Localize();
    virtual bool HasWhatIf();
    virtual void ShowWhatIf();

    /// dvLOCALIZE_EVENT: Localize().
    void OnLocalize(wxCommandEvent& event);
    /// Hands the status bar to the window's validator when both are given
    /// and the validator is a Validator.
    void AddStatusBar(wxWindow* window, wxStatusBar* statusBar);
    /// The status bar of the top-level window above the panel when that is
    /// a frame; null otherwise (a dialog, or no top-level window).
    wxStatusBar* GetTopLevelStatusBar();

protected:
    /// ImageLoader::LoadBitmapResource(name).
    wxBitmap GetBitmapResource(const wxString& name);

    /// The subclasses' bindings, deleted with the panel.
    std::vector<std::unique_ptr<TransferDetail>> m_transferDetails;

private:
    void BindHostEvents();
};

/// Serves the host's report handling; holds the window it was made for (not
/// owned).
class AQUAGUI_EXPORT DvReportController {
public:
    explicit DvReportController(wxWindow* parent);

private:
    wxWindow* m_parent;
};
