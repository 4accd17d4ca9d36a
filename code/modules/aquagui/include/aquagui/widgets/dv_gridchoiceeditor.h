#pragma once
// A grid cell choice editor filled from (id, untranslated label, status)
// records: it offers the translated labels of the choices of status "S" and
// reports the id of the chosen label. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquaproject/selection_choice.h>

#include <wx/grid.h>

#include <vector>

class AQUAGUI_EXPORT DvGridCellChoiceEditor : public wxGridCellChoiceEditor {
public:
    /// Offers the translated labels of the choices of status "S", in order;
    /// `allowOthers` lets the user type free text. Keeps all choices.
    DvGridCellChoiceEditor(const std::vector<SelectionChoice>& choices, bool allowOthers);
    DvGridCellChoiceEditor(const DvGridCellChoiceEditor& other);
    ~DvGridCellChoiceEditor() override;

    /// A copy of the same kind, as the grid expects of every editor.
    wxGridCellEditor* Clone() const override;

    /// All choices, of every status.
    std::vector<SelectionChoice> GetChoices() const;
    /// The id of the first choice (of any status, in order) whose translated
    /// label equals the editor's current value exactly (case-sensitive);
    /// empty when none does, or before the grid created the editor's control.
    wxString GetSelectedId();

private:
    static wxArrayString ToWxChoices(const std::vector<SelectionChoice>& choices);

    std::vector<SelectionChoice> m_choices;
};
