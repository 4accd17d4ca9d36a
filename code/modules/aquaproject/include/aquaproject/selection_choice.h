#pragma once
// One entry of a choice list that the catalogue fills and the choice editors
// offer: the sequence editor's step types, mediums and directions.
#include <wx/string.h>

#include <string>

/// `id` is what a choice stores, `label` the untranslated text shown for it,
/// `status` the catalogue's status of the row: the choice editors offer only
/// the entries of status "S", while a stored id of any entry is still shown
/// by its label.
struct SelectionChoice {
    wxString id;
    wxString label;
    std::string status;
};
