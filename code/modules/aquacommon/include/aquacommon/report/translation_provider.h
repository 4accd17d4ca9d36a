#pragma once
// The host's translation of report texts into the printout language.
#include <aquacommon/aquacommon_export.h>

#include <string>

/// Implemented by the host; must outlive every report that uses it.
class AQUACOMMON_EXPORT ITranslationProvider {
public:
    virtual ~ITranslationProvider();
    /// The UTF-8 text in the printout language. An empty result means there
    /// is no translation; the report then keeps the source text.
    virtual std::string Translate(const std::string& text) const = 0;
};
