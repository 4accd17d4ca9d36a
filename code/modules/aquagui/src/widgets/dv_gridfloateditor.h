#pragma once
// The toolkit's float cell editor with a field that keeps what the user
// enters. The toolkit's own field refuses a key that would give more decimals
// than the editor's precision, and rounds its text when it loses the focus:
// to that precision, and without one to six significant digits. The grid
// takes the focus from the field just before it reads the text, so a pasted
// "1.504" was stored as 1.50 and a typed "1234.5678" as 1234.57, while the
// field showed them whole. This field only keeps out characters no number
// has; whether the text is a number is decided where the edit is read.
// GUI thread only.
#include <wx/grid.h>

class DvGridCellFloatEditor : public wxGridCellFloatEditor {
public:
    /// As the toolkit's editor: `precision` is how many decimals the field
    /// shows when it opens, not how many it takes.
    using wxGridCellFloatEditor::wxGridCellFloatEditor;

    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    /// A copy of the same kind, as the grid expects of every editor.
    wxGridCellEditor* Clone() const override;
};
