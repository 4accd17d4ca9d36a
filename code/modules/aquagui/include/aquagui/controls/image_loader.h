#pragma once
// The GUI's icons and pictures: entries of the image archive "aquabase.zrc"
// (a zip file) in the application's data folder, loaded by their path inside
// the archive. Static only; GUI thread only. Every load opens and closes the
// archive anew; nothing is cached.
#include <aquagui/aquagui_export.h>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

class AQUAGUI_EXPORT ImageLoader {
public:
    ImageLoader() = delete;

    /// The folder that holds the image archive; empty until Init, which the
    /// host calls once at start-up. Read on every load.
    static wxString m_dataPath;

    static void Init(const wxString& dataPath);

    /// Loads the archive entry `name` into `image` with `type`. True only
    /// when this call loaded a valid image. A missing archive or entry, or a
    /// name holding '#' or ':' (which would address another archive or
    /// protocol), leaves the image as it was and returns false; an entry
    /// that is no image of that type leaves it invalid.
    static bool LoadImageResource(wxImage& image, const wxString& name, wxBitmapType type);
    /// PNG when the name ends with ".png" (case-sensitive), else XPM; an
    /// invalid image when loading fails.
    static wxImage LoadImageResource(const wxString& name);
    /// The loaded image as a bitmap at the screen's depth and scale 1, or
    /// the null bitmap when loading fails.
    static wxBitmap LoadBitmapResource(const wxString& name);
    /// A PNG image given as base64 text, as a bitmap; an invalid bitmap for
    /// text that is not strict base64 or data that is no PNG image.
    static wxBitmap FromBase64(const wxString& base64);
};
