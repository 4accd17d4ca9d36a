#pragma once
// The host's translation interface for marked texts of the report XML.
#include <aquacommon/aquacommon_export.h>

#include <string>

/// Implemented by the host. Texts passed and returned are UTF-8.
class AQUACOMMON_EXPORT IPOParser {
public:
    virtual ~IPOParser();

    /// The translation of text into language; an empty result means there is
    /// none (the source text then stays). Called through a const reference,
    /// possibly while other const calls run.
    virtual std::string GetTranslation(const std::string& language, const std::string& text) const = 0;

    /// The same operation under its other name.
    std::string Translate(const std::string& language, const std::string& text) const {
        return GetTranslation(language, text);
    }
};
