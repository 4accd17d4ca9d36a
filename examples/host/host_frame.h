#pragma once
// The frame the example host keeps a module panel in, shared with the GUI
// tests so that a panel is tested in the window the host shows it in: a
// status bar for the fields' hints, a Units menu that switches the display
// unit system between "iso" and "us", and a Water menu that takes the
// project's feed water (liquid 1) from and into the water library and copies
// and pastes it through the water clipboard. The frame never exceeds the
// work area of its screen, and the panel scrolls where it needs more room
// than the frame gives it (a laptop screen); where it fits it fills the
// frame, without scroll bars.
#include <aquagui/controls/dv_text_controls.h>

#include <wx/frame.h>
#include <wx/string.h>

class Project;
class wxScrolledWindow;

namespace aquahost {

class HostFrame : public wxFrame {
public:
    /// A frame of that size, or as large as the work area of the screen it
    /// is on where that is smaller (then at the work area's top left), with
    /// the menu and a status bar of three fields.
    HostFrame(const wxString& title, const wxSize& size);

    /// The window to build the panel in (its parent): the frame's panel
    /// area, which fills the frame and scrolls where the panel needs more
    /// room than it has. Events the panel sends up reach the frame through it.
    wxWindow* GetPanelParent() const;
    /// Puts `panel` (built with GetPanelParent() as its parent) in the frame
    /// for `project` (which outlives the frame): the panel fills the area
    /// where it fits and scrolls in it where it needs more room. The menu
    /// shows the project's display unit system. std::logic_error when the
    /// panel has another parent.
    void SetPanel(wxWindow* panel, Project* project);
    wxWindow* GetPanel() const { return m_panel; }

    /// What the Units menu does: the project's display unit system becomes
    /// `system` ("iso" or "us"), the menu shows it and the panel is told
    /// (dvCHANGEUNITSYSTEM_EVENT). Nothing without a panel.
    void SwitchUnits(const wxString& system);

    DvStatusBar* GetDvStatusBar() const { return m_statusBar; }

    /// What the Water menu does with the feed water (nothing without a
    /// panel). A water taken over from the library or pasted is normalised
    /// and calculated, marks the project changed and is shown by the panel.
    /// A save says in the status bar whether the water was saved; a database
    /// error it logs as the reason the water was not saved.
    void OpenWaterLibrary();
    void SaveWaterToLibrary();
    void CopyWater();
    void PasteWater();

    enum MenuIds : int { kIsoId = wxID_HIGHEST + 1, kUsId, kWaterLibraryId, kSaveWaterId, kCopyWaterId, kPasteWaterId };

private:
    /// After the feed water was replaced: normalised, calculated, marked and shown.
    void FeedWaterReplaced();

    DvStatusBar* m_statusBar = nullptr;
    wxScrolledWindow* m_area = nullptr;
    wxWindow* m_panel = nullptr;
    Project* m_project = nullptr;
};

} // namespace aquahost
