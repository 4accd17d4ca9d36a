#include <aquagui/widgets/dv_gridchoiceeditor.h>

#include <wx/combobox.h>
#include <wx/intl.h>

namespace {

wxString Translate(const wxString& text) { return text.empty() ? text : wxGetTranslation(text); }

} // namespace

DvGridCellChoiceEditor::DvGridCellChoiceEditor(const std::vector<SelectionChoice>& choices, bool allowOthers)
    : wxGridCellChoiceEditor(ToWxChoices(choices), allowOthers), m_choices(choices) {}

DvGridCellChoiceEditor::DvGridCellChoiceEditor(const DvGridCellChoiceEditor& other)
    : wxGridCellChoiceEditor(other), m_choices(other.m_choices) {}

DvGridCellChoiceEditor::~DvGridCellChoiceEditor() = default;

wxGridCellEditor* DvGridCellChoiceEditor::Clone() const { return new DvGridCellChoiceEditor(*this); }

std::vector<SelectionChoice> DvGridCellChoiceEditor::GetChoices() const { return m_choices; }

wxString DvGridCellChoiceEditor::GetSelectedId() {
    if (!IsCreated()) return wxString();
    const wxString value = GetValue();
    for (const SelectionChoice& choice : m_choices)
        if (Translate(choice.label) == value) return choice.id;
    return wxString();
}

wxArrayString DvGridCellChoiceEditor::ToWxChoices(const std::vector<SelectionChoice>& choices) {
    wxArrayString labels;
    for (const SelectionChoice& choice : choices)
        if (choice.status == "S") labels.Add(Translate(choice.label));
    return labels;
}
