#pragma once
// The host's filling of the placeholders in module message texts.
#include <aquacommon/aquacommon_export.h>

#include <string>

/// Implemented by the host and handed to the report in its configuration.
class AQUACOMMON_EXPORT MessageTextFormatter {
public:
    virtual ~MessageTextFormatter();
    /// The text to print for a translated message of the module (UTF-8),
    /// its placeholders "$(name)" or "$(name,qualifier)" filled in with the
    /// project's values in the given unit system.
    virtual std::string Format(const std::string& moduleType, const std::string& text,
                               const std::string& unitSystem) = 0;
};
