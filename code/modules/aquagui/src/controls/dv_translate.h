#pragma once
// The one translation rule of the controls: the toolkit's current translation
// of a kept untranslated text (default domain, no context), or the text
// itself when there is none; an empty text stays empty.
#include <wx/string.h>
#include <wx/translation.h>

namespace aquagui_detail {

inline wxString Translate(const wxString& text) { return text.empty() ? text : wxGetTranslation(text); }

} // namespace aquagui_detail
