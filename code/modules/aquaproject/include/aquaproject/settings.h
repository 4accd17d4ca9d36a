#pragma once
// Catalogue settings turned into details of class "global", so that a
// default arrives with its type, unit, limits and range text.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_data.h>
#include <aquaproject/model_catalogue.h>

#include <aquadata/dbobjects.h>

#include <string>

/// Static only. The lookups never throw: a missing row or any failure while
/// reading or converting it gives a detail named "?" (IsOk() is false), which
/// keeps whatever had been set before the failure. Nothing is logged.
class AQUAPROJECT_EXPORT Settings {
public:
    Settings() = default;
    Settings& operator=(const Settings&) { return *this; }
    Settings& operator=(Settings&&) noexcept { return *this; }

    /// Note the order: value name, then regenerant id, resin, process id.
    static DetailData GetSetting(const std::string& moduleType, const std::string& valueName,
                                 const std::string& regenerantId, const std::string& resin,
                                 const std::string& processId);
    /// As GetSetting; the catalogue falls back to the general resin "-".
    static DetailData GetResinSettingD(const std::string& moduleType, const std::string& valueName,
                                       const std::string& regenerantId, const std::string& resin,
                                       const std::string& processId);
    static DetailData GetLiquidSetting(const std::string& moduleType, long liquidType, const std::string& valueName);

    /// Not found: the detail's name becomes "?" and nothing else changes.
    /// Otherwise type, unit, value (by type: "double" the leading number with
    /// '.'; "long" a whole number with leading blanks and sign, trailing text
    /// ignored; "string" the text; "bool" true for "true" or "1"; other types
    /// leave the value), range and both limits (which marks them set).
    /// A "long" default without a leading number throws std::invalid_argument,
    /// one outside 32 bits std::out_of_range; what was set before stays.
    static void SetDetail(DetailData& detail, Setting setting);
};
