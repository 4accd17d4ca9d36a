#pragma once
// Process-wide font registry of the PDF layer: font folders and font files
// registered under an alias. Fonts themselves are found through fontconfig.
#include <aquacommon/aquacommon_export.h>

#include <wx/string.h>

class AQUACOMMON_EXPORT PdfFontManager {
public:
    /// The one registry of the process.
    static PdfFontManager* GetFontManager();

    /// Adds a folder where RegisterFont looks for relative file names. Adding
    /// the same folder again changes nothing. False when it is no folder.
    bool AddSearchPath(const wxString& folder);

    /// Registers the face of a font file (absolute, or relative to a search
    /// folder) under aliasName; several faces (regular, bold) may share one
    /// alias, and PdfDocument::SetFont(alias, style) picks the face whose
    /// weight and slant fit the style. False when the file is not found or
    /// holds no font at fontIndex.
    bool RegisterFont(const wxString& fontFileName, const wxString& aliasName, int fontIndex = 0);

    /// True when aliasName (compared without letter case) has a registered face.
    bool IsRegistered(const wxString& aliasName) const;

    class Impl; ///< internal to the PDF layer
    Impl& GetImpl() { return *m_impl; }

private:
    PdfFontManager();
    ~PdfFontManager();
    Impl* m_impl;
};
