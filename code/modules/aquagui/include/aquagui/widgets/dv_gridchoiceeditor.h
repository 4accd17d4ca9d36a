#pragma once
// A grid cell choice editor filled from (id, untranslated label, kind)
// records: it offers the translated labels of the choices of kind "S" and
// reports the id of the chosen label. GUI thread only.
#include <aquagui/aquagui_export.h>

#include <wx/grid.h>

#include <string>
#include <vector>

/// One entry of a choice list (also used by the regeneration-sequence grid).
struct SelectionChoice {
    wxString id;
    wxString label;   ///< untranslated
    std::string kind; ///< only "S" is offered in the editor's list
};

class AQUAGUI_EXPORT DvGridCellChoiceEditor : public wxGridCellChoiceEditor {
public:
    /// Offers the translated labels of the choices of kind "S", in order;
    /// `allowOthers` lets the user type free text. Keeps all choices.
    DvGridCellChoiceEditor(const std::vector<SelectionChoice>& choices, bool allowOthers);
    DvGridCellChoiceEditor(const DvGridCellChoiceEditor& other);
    ~DvGridCellChoiceEditor() override;

    /// A copy of the same kind, as the grid expects of every editor.
    wxGridCellEditor* Clone() const override;

    /// All choices, of every kind.
    std::vector<SelectionChoice> GetChoices() const;
    /// The id of the first choice (of any kind, in order) whose translated
    /// label equals the editor's current value exactly (case-sensitive);
    /// empty when none does, or before the grid created the editor's control.
    wxString GetSelectedId();

private:
    static wxArrayString ToWxChoices(const std::vector<SelectionChoice>& choices);

    std::vector<SelectionChoice> m_choices;
};
