#pragma once
// The toolkit's advanced notebook with its arrangement of pages saved to and
// restored from one text, so that the host can keep a user's split tab
// layout from one run to the next. GUI thread only.
//
// Perspective text: the tab part, "@", then the docking manager's own
// perspective (wxAuiManager::SavePerspective). The tab part lists one entry
// per tab control, separated by "|", in the manager's pane order:
//   <pane name>=<page>,<page>,...
// A page is its index in the notebook's page order (GetPage), in decimal,
// marked "*" when it is the notebook's selection or "+" when it is the
// active page of its tab control. Example, pages 0 to 3 split into panes A
// (pages 2 and 0, 0 active) and B (pages 1 and 3, 3 selected):
//   A=2,+0|B=1,*3@layout2|...
#include <aquagui/aquagui_export.h>

#include <wx/aui/auibook.h>

class AQUAGUI_EXPORT AuiNotebook : public wxAuiNotebook {
public:
    AuiNotebook();
    AuiNotebook(wxWindow* parent, int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxAUI_NB_DEFAULT_STYLE);

    /// The perspective text of the current arrangement.
    wxString SavePerspective();

    /// Rebuilds the arrangement from a perspective text, on a notebook that
    /// holds the same pages in the same order as the one that saved it.
    /// References to pages the notebook does not have, and repeated
    /// references, are skipped; pages the text does not mention join the
    /// first tab control, and a tab control without an active page shows its
    /// first one, so every page stays reachable. Every tab control is shown
    /// docked whatever the manager's part says.
    ///
    /// Returns false and changes nothing when the text cannot be applied: a
    /// page that is in no tab control, a text with no tab control for a
    /// notebook that has pages, or two tab controls of the same name (or the
    /// name "dummy", the notebook's placeholder).
    bool LoadPerspective(const wxString& layout);
};
