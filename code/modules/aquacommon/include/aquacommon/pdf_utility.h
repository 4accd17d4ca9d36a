#pragma once
// Locale-free number reading used by the report readers and the PDF layer.
#include <aquacommon/aquacommon_export.h>

#include <wx/string.h>

class AQUACOMMON_EXPORT wxPdfUtility {
public:
    wxPdfUtility() = delete;

    /// The leading number of the text, read with '.' as the decimal point
    /// whatever the locale: optional white space, an optional sign, digits
    /// with an optional fraction and exponent ("1e3", "-.5", "7.9mm" gives
    /// 7.9). Anything after the number is ignored; 0 when the text does not
    /// start with a number. Never throws.
    static double String2Double(const wxString& str);
};
