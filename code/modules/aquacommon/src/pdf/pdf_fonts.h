#pragma once
// Font lookups shared by the document and the font registry.
#include <wx/string.h>

#include <string>

namespace aquacommon::pdf {

/// Grows whenever a font file is registered (font maps then need rebuilding).
unsigned FontGeneration();
/// The registered face of an alias that fits bold/italic best; false when
/// the alias has no registered face.
bool LookupRegisteredFace(const wxString& alias, bool bold, bool italic, std::string& family, int& pangoWeight,
                          bool& pangoItalic);
/// Whether fontconfig has the family itself or a substitute bound to it.
bool FamilyAvailable(const wxString& family);
/// Whether fontconfig has a font for Chinese text.
bool HasCjkFont();

} // namespace aquacommon::pdf
