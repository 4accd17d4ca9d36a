#pragma once
// The toolkit's multiple-choice dialog with two more buttons, "Select all"
// and "Deselect all", that check or clear every entry at once. The caller
// reads the toolkit dialog's own selections afterwards. GUI thread only.
#include <aquagui/aquagui_export.h>

#include <wx/choicdlg.h>

class AQUAGUI_EXPORT DvMultiChoiceDialog : public wxMultiChoiceDialog {
public:
    DvMultiChoiceDialog(wxWindow* parent, const wxString& message, const wxString& caption, int n,
                        const wxString* choices, long style = wxCHOICEDLG_STYLE,
                        const wxPoint& pos = wxDefaultPosition);
    ~DvMultiChoiceDialog() override;

private:
    void CreateControls();
    /// Checks or clears every entry; never lets an exception out (it is
    /// logged and the remaining entries stay as they are).
    void CheckAll(bool check) const;
    void OnSelectAll(wxCommandEvent& event);
    void OnDeselectAll(wxCommandEvent& event);
};
