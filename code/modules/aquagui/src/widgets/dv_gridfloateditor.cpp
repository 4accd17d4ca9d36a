#include "dv_gridfloateditor.h"

#include <wx/textctrl.h>
#include <wx/valtext.h>

void DvGridCellFloatEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) {
    wxGridCellFloatEditor::Create(parent, id, evtHandler);
    // Replaces the toolkit's rounding validator: digits, both decimal
    // separators, signs and the exponent pass, as typed or pasted.
    Text()->SetValidator(wxTextValidator(wxFILTER_NUMERIC));
}

wxGridCellEditor* DvGridCellFloatEditor::Clone() const { return new DvGridCellFloatEditor(*this); }
